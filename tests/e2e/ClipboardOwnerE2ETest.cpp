// SPDX-License-Identifier: GPL-3.0-or-later
// Another program owns the clipboard and never answers a request for it, as a hung program does.
// The program asks it what it holds while the user speaks, but nothing waits for the answer: the
// recording ends at the release and the transcript is pasted as always.
#include "DictationE2EFixture.h"

namespace {

class ClipboardOwnerE2ETest : public e2e::DictationE2EFixture
{
protected:
    // The clipboard's `flavour` as the text field's process reads it now (percent-encoded).
    QByteArray readClipboard(const QByteArray &flavour)
    {
        const QByteArray prefix = "DATA " + flavour + ' ';
        const auto answers = [&] {
            QByteArrayList found;
            for (const QByteArray &line : m_field.lines())
                if (line.startsWith(prefix))
                    found.append(line.mid(prefix.size()));
            return found;
        };
        const qsizetype before = answers().size();
        m_field.write("READ " + flavour);
        if (!testsupport::waitUntil([&] { return answers().size() > before; }))
            return {};
        return answers().back();
    }
};

TEST_F(ClipboardOwnerE2ETest, AnOwnerThatNeverAnswersHoldsUpNeitherTheReleaseNorThePaste)
{
    ASSERT_NO_FATAL_FAILURE(seedSettings());
    ASSERT_NO_FATAL_FAILURE(startTextField());
    ASSERT_NO_FATAL_FAILURE(startParlovox());
    ASSERT_NO_FATAL_FAILURE(focusTextField());
    // The text field's process owns the clipboard on a connection of its own and answers nothing
    // until told.
    m_field.write("HOLD text%2Fplain=copied%20before");
    ASSERT_TRUE(m_field.waitForLine("OWNED")) << qPrintable(m_field.output());

    pressShortcut();
    ASSERT_TRUE(m_field.waitForLine("ASKED TARGETS")) << qPrintable(m_parlovox.output());
    // Longer than the shortest recording kept.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !recordingLongerThan(e2e::kWavHeaderBytes + e2e::kRecordingBytesPerSecond)
                        .isEmpty();
        },
        10000))
        << qPrintable(m_parlovox.output());
    releaseShortcut();
    const QByteArray typed = "TEXT " + QUrl::toPercentEncoding(QString::fromUtf8(e2e::kTranscript));
    ASSERT_TRUE(m_field.waitForLine(typed, 15000))
        << qPrintable(m_field.output()) << "\nParlovox:\n"
        << qPrintable(m_parlovox.output());

    // The question is still open: had the program waited for the answer, it would have given up
    // on it before it could handle the release.
    m_field.write("ANSWER");
    EXPECT_TRUE(m_field.waitForLine("TAKEN TARGETS")) << qPrintable(m_field.output());
}

// What the user had copied in another program, an image and two files, is theirs again after the
// dictation, every flavour of it.
TEST_F(ClipboardOwnerE2ETest, AnImageAndAFileListCopiedBeforeAreBackAfterTheDictation)
{
    ASSERT_NO_FATAL_FAILURE(seedSettings());
    ASSERT_NO_FATAL_FAILURE(startTextField());
    ASSERT_NO_FATAL_FAILURE(startParlovox());
    ASSERT_NO_FATAL_FAILURE(focusTextField());
    QByteArray image("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 300000; ++i)
        image.append(char(i * 7 % 251));
    const QByteArray png = image.toPercentEncoding();
    const QByteArray files =
        QByteArray("file:///home/user/report.pdf\r\nfile:///home/user/photo.jpg\r\n")
            .toPercentEncoding();
    m_field.write("OWN image%2Fpng=" + png + " text%2Furi-list=" + files);
    ASSERT_TRUE(m_field.waitForLine("OWNED")) << qPrintable(m_field.output());

    ASSERT_NO_FATAL_FAILURE(makeSpeech());
    ASSERT_NO_FATAL_FAILURE(dictateIntoTextField());

    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return readClipboard("image%2Fpng") == png && readClipboard("text%2Furi-list") == files;
        },
        10000))
        << qPrintable(m_field.output().right(2000));
}

} // namespace
