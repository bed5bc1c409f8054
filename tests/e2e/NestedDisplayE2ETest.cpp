// SPDX-License-Identifier: GPL-3.0-or-later
// The program on desktops of other kinds, each an X server nested in the test display (Xephyr)
// and typed at through its window there: one without a window manager, where the keys go to the
// window under the pointer, and one without XTEST, where no paste can be made.
#include "DictationE2EFixture.h"

#include <QTemporaryDir>

namespace {

using namespace e2e;

constexpr quint8 keyV = 55;

// An X server shown in a window of the test display. Keys typed at the test display while that
// window has the focus reach the nested server as a keyboard's would.
class NestedDisplay
{
public:
    ~NestedDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
    }

    // Starts it with `options` (no window manager runs inside).
    bool start(const QStringList &options)
    {
        const QString number = m_dir.filePath(QStringLiteral("display"));
        QStringList arguments{
            QStringLiteral("-c"),
            QStringLiteral("exec Xephyr -displayfd 3 -screen 800x600 -ac -nolisten tcp \"$@\" "
                           "3>'%1'")
                .arg(number),
            QStringLiteral("sh")};
        m_server.start(QStringLiteral("sh"), arguments + options);
        if (!testsupport::waitUntil(
                [&] {
                    QFile file(number);
                    return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
                },
                10000))
            return false;
        QFile file(number);
        file.open(QIODevice::ReadOnly);
        m_name = QLatin1Char(':') + QString::fromLatin1(file.readAll().trimmed());
        return true;
    }

    QProcessEnvironment environment(QProcessEnvironment base) const
    {
        base.insert(QStringLiteral("DISPLAY"), m_name);
        return base;
    }

    // Runs xdotool on the nested display; its output, or nothing when it failed.
    std::optional<QString> xdotool(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(5000) || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    // Gives its window on the test display the keyboard.
    static bool takeKeyboard()
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--sync"),
                                  QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                  QStringLiteral("Xephyr"), QStringLiteral("windowactivate"),
                                  QStringLiteral("--sync")}) == 0;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_name;
};

class NestedDisplayE2ETest : public DictationE2EFixture
{
protected:
    void SetUp() override
    {
        DictationE2EFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(seedSettings());
        // A key held on the test display repeats into the nested server as releases and presses
        // (the outer server's repeats are no longer marked as such there): the shortcut would be
        // let go and pressed again while held, however long the machine takes to record.
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("off")}),
            0);
        m_repeatOff = true;
        // Each dictation is short: a fifth of a second.
        QFile file(home(QStringLiteral(".config/Parlovox/defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
        settings.insert(QStringLiteral("minimumRecordingDuration"), 0.1);
        file.resize(0);
        file.write(QJsonDocument(settings).toJson());
    }
    void TearDown() override
    {
        if (m_repeatOff)
            QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("on")});
        DictationE2EFixture::TearDown();
    }

    void startProgram()
    {
        ASSERT_TRUE(m_parlovox.start(QStringLiteral(PARLOVOX_PROGRAM), {},
                                     m_display.environment(freshEnvironment())));
        ASSERT_TRUE(m_parlovox.waitForLine("[AppState] onboardingComplete: true", 20000))
            << qPrintable(m_parlovox.output());
        // Warmed up (a short clip, then deleted), with its next recording prepared: a header
        // alone, which grows once the shortcut is pressed.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const QFileInfoList files =
                    QDir(home(QStringLiteral(".local/share/Parlovox/recordings")))
                        .entryInfoList({QStringLiteral("parlovox-*.wav")}, QDir::Files);
                return files.size() == 1 && files.front().size() == kWavHeaderBytes;
            },
            10000))
            << qPrintable(m_parlovox.output());
        ASSERT_TRUE(NestedDisplay::takeKeyboard());
    }

    // Holds the shortcut over a fifth of a second of recording; the server's answer is the
    // transcript.
    void dictate()
    {
        pressShortcut();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return !recordingLongerThan(kWavHeaderBytes + kRecordingBytesPerSecond / 5)
                            .isEmpty();
            },
            10000))
            << qPrintable(m_parlovox.output());
        releaseShortcut();
    }

    NestedDisplay m_display;
    bool m_repeatOff = false;
};

TEST_F(NestedDisplayE2ETest, WithoutAWindowManagerTheTerminalUnderThePointerGetsTheText)
{
    ASSERT_TRUE(m_display.start({}));
    // A terminal whose program writes down every byte it gets.
    const QString typed = m_scratch.filePath(QStringLiteral("typed"));
    const QString prompt = m_scratch.filePath(QStringLiteral("prompt.sh"));
    QFile script(prompt);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nstty -icanon -echo\nexec cat > '" + typed.toLocal8Bit() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess terminal;
    terminal.setProcessEnvironment(m_display.environment(QProcessEnvironment::systemEnvironment()));
    terminal.start(QStringLiteral("xterm"), {QStringLiteral("-e"), prompt});
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(typed); }, 10000));
    const std::optional<QString> window = m_display.xdotool(
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--class"), QStringLiteral("XTerm")});
    ASSERT_TRUE(window);
    // Nobody sets the focus: it follows the pointer.
    ASSERT_TRUE(m_display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
                                   QStringLiteral("40"), QStringLiteral("40")}));
    ASSERT_NO_FATAL_FAILURE(startProgram());

    ASSERT_NO_FATAL_FAILURE(dictate());

    const auto arrived = [&] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(testsupport::waitUntil([&] { return arrived() == kTranscript; }, 15000))
        << "typed: " << arrived().toHex(' ').constData() << "\n"
        << qPrintable(m_parlovox.output());
    terminal.terminate();
    terminal.waitForFinished(3000);
}

TEST_F(NestedDisplayE2ETest, WithoutXtestThePasteFailsAndTheTranscriptStaysOnTheClipboard)
{
    ASSERT_TRUE(m_display.start({QStringLiteral("-extension"), QStringLiteral("XTEST")}));
    ASSERT_TRUE(m_field.start(QStringLiteral(PARLOVOX_PASTE_TARGET), {},
                              m_display.environment(QProcessEnvironment::systemEnvironment())));
    ASSERT_TRUE(m_field.waitForLine("WINDOW ")) << qPrintable(m_field.output());
    const QString field = QString::fromLatin1(m_field.lineContaining("WINDOW ").mid(7));
    ASSERT_TRUE(
        m_display.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), field}));
    ASSERT_TRUE(m_field.waitForLine("FOCUS"));
    // What a paste that went through would put back 2 s later.
    m_field.write("COPY what the user had copied");
    ASSERT_TRUE(m_field.waitForLine("COPIED"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // Nothing was updated: the session simply cannot paste, which no permissions window fixes.
    EXPECT_TRUE(m_parlovox.lineContaining("Accessibility stale").isEmpty())
        << qPrintable(m_parlovox.output());

    ASSERT_NO_FATAL_FAILURE(dictate());

    ASSERT_TRUE(m_parlovox.waitForLine("[PasteManager] All paste methods failed", 15000))
        << qPrintable(m_parlovox.output());
    EXPECT_TRUE(m_parlovox.lineContaining("posted via").isEmpty())
        << qPrintable(m_parlovox.output());
    // Past the moment a restore would come, the user pastes the transcript by hand.
    testsupport::waitUntil([] { return false; }, 2500);
    m_keyboard.key(controlLeft, true);
    m_keyboard.tap(keyV);
    m_keyboard.key(controlLeft, false);
    EXPECT_TRUE(
        m_field.waitForLine("TEXT " + QUrl::toPercentEncoding(QString::fromUtf8(kTranscript))))
        << qPrintable(m_field.output());
    EXPECT_TRUE(m_parlovox.lineContaining("Accessibility stale").isEmpty());
}

} // namespace
