// SPDX-License-Identifier: GPL-3.0-or-later
// What a paste does to the text and to the clipboard around it, for real: a terminal's shell runs
// nothing the server sent, an editor keeps its lines, another program's image and file list come
// back, and a program that owns the clipboard but never answers holds nothing up.
#include "engine/PasteManager.h"
#include "platform/linux/QtClipboardPasteboard.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/XTestKeyEventPoster.h"
#include "platform/linux/XdotoolScriptRunner.h"

#include "PasteTargetProcess.h"
#include "XTestClient.h"
#include "support/EventLoop.h"
#include "support/FakePermissions.h"
#include "support/VirtualScheduler.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using PasteTarget = platform::WindowSystem::PasteTarget;

constexpr quint8 keyReturn = 36;

class PasteContentsX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
    }

    platform::linux_impl::QtClipboardPasteboard pasteboard;
    platform::linux_impl::QtClipboardPasteboard primarySelection{QClipboard::Selection};
    platform::linux_impl::XTestKeyEventPoster keyEventPoster;
    platform::linux_impl::XdotoolScriptRunner scriptRunner;
    platform::linux_impl::X11WindowSystem windowSystem;
    testsupport::FakePermissions permissions;
    testsupport::VirtualScheduler scheduler;
    PasteManager paste{pasteboard,   primarySelection, keyEventPoster, scriptRunner,
                       windowSystem, permissions,      scheduler};
};

QByteArray pngImage()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

TEST_F(PasteContentsX11Test, AShellInATerminalRunsNoLineOfATranscriptAnEditorKeepsItsLines)
{
    // Every kind of line break between the words: had one reached dash as an Enter, it would
    // have run "echo one" at once and the rest as commands of their own.
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("shell.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\ncd '" + folder.path().toLocal8Bit() +
               "' && touch ready && exec dash -i\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess terminal;
    // The terminal's log holds what the shell echoed: the pasted line, once it is there.
    const QString screen = folder.filePath(QStringLiteral("screen.log"));
    terminal.start(QStringLiteral("xterm"), {QStringLiteral("-l"), QStringLiteral("-lf"), screen,
                                             QStringLiteral("-e"), script});
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QFile::exists(folder.filePath(QStringLiteral("ready"))); }, 10000));
    QProcess focus;
    focus.start(QStringLiteral("xdotool"),
                {"search", "--sync", "--onlyvisible", "--class", "XTerm", "windowfocus", "--sync"});
    ASSERT_TRUE(focus.waitForFinished(5000) && focus.exitCode() == 0);
    ASSERT_EQ(windowSystem.focusedPasteTarget(), PasteTarget::SelectionTerminal);

    ASSERT_TRUE(paste.pasteText(
        QStringLiteral("echo one\ntwo\r\nthree\rfour\u0085five\u2028six\u2029seven > out")));
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray line = "echo one two three four five six seven > out";
    EXPECT_TRUE(testsupport::waitUntil([&] { return contents(screen).contains(line); }))
        << contents(screen).toStdString();
    x11test::XTestClient keyboard;
    keyboard.tap(keyReturn); // the user's own Enter, once they have read the line

    const QString out = folder.filePath(QStringLiteral("out"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return contents(out) == "one two three four five six seven\n";
    })) << contents(out).toStdString();
    terminal.terminate();
    terminal.waitForFinished(3000);

    x11test::PasteTargetProcess editor;
    ASSERT_TRUE(editor.start({QStringLiteral("--lines")}));
    ASSERT_EQ(windowSystem.focusedPasteTarget(), PasteTarget::Ordinary);
    ASSERT_TRUE(paste.pasteText(QStringLiteral("line one\nline two")));
    EXPECT_TRUE(editor.waitForText(QStringLiteral("line one\nline two")))
        << editor.text().toStdString();
}

TEST_F(PasteContentsX11Test, AnotherProgramsImageAndFileListComeBackAfterThePaste)
{
    x11test::PasteTargetProcess target;
    ASSERT_TRUE(target.start());
    const QByteArray image = pngImage();
    const QByteArray files = "file:///home/user/report.pdf\r\nfile:///home/user/photo.jpg\r\n";
    const qint64 before = pasteboard.changeCount();
    ASSERT_TRUE(target.own({{"image/png", image}, {"text/uri-list", files}}, true));
    // Long before the user speaks, the news of the copy has reached us.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pasteboard.changeCount() != before; }));
    paste.readPreviousContentsAhead();
    ASSERT_TRUE(testsupport::waitUntil([&] { return paste.previousContentsRead(); }));

    const QString transcript = QStringLiteral("Über den Wolken");
    ASSERT_TRUE(paste.pasteText(transcript));
    ASSERT_TRUE(target.waitForText(transcript)) << target.text().toStdString();
    scheduler.advance(2);

    EXPECT_EQ(target.read(QStringLiteral("image/png")), image);
    EXPECT_EQ(target.read(QStringLiteral("text/uri-list")), files);
}

TEST_F(PasteContentsX11Test, AnOwnerThatNeverAnswersHoldsUpNeitherThePasteNorTheProgram)
{
    x11test::PasteTargetProcess target;
    ASSERT_TRUE(target.start());
    const qint64 before = pasteboard.changeCount();
    ASSERT_TRUE(target.own({{"text/plain", "held back"}, {"image/png", pngImage()}}, false));
    ASSERT_TRUE(testsupport::waitUntil([&] { return pasteboard.changeCount() != before; }));

    paste.readPreviousContentsAhead();
    ASSERT_TRUE(target.waitFor("ASKED TARGETS"));
    const QString transcript = QStringLiteral("pasted at once");
    ASSERT_TRUE(paste.pasteText(transcript));
    ASSERT_TRUE(target.waitForText(transcript)) << target.text().toStdString();

    // The question is still open after the paste, on a connection of its own: an answer now is
    // still taken. Had the program waited for it, it would have given up long before.
    target.answer();
    EXPECT_TRUE(target.waitFor("TAKEN TARGETS"));
    // Come too late, it is not put back.
    scheduler.advance(2);
    EXPECT_EQ(pasteboard.string(), transcript);
}

} // namespace
