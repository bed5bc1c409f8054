// SPDX-License-Identifier: GPL-3.0-or-later
// Another program owns the clipboard and never answers a request for it, as a hung program does.
// The program asks it what it holds while the user speaks, but nothing waits for the answer: the
// recording ends at the release and the transcript is pasted as always.
#include "DictationE2EFixture.h"

namespace {

class ClipboardOwnerE2ETest : public e2e::DictationE2EFixture
{
};

TEST_F(ClipboardOwnerE2ETest, AnOwnerThatNeverAnswersHoldsUpNeitherTheReleaseNorThePaste)
{
    ASSERT_NO_FATAL_FAILURE(seedSettings());
    ASSERT_NO_FATAL_FAILURE(startTextField());
    ASSERT_TRUE(m_parlovox.start(QStringLiteral(PARLOVOX_PROGRAM), {}, freshEnvironment()));
    ASSERT_TRUE(m_parlovox.waitForLine("[AppState] onboardingComplete: true", 20000))
        << qPrintable(m_parlovox.output());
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

} // namespace
