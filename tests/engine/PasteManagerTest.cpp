// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PasteManager.h"

#include "support/FakeKeyEventPoster.h"
#include "support/FakePasteboard.h"
#include "support/FakePermissions.h"
#include "support/FakeScriptRunner.h"
#include "support/FakeWindowSystem.h"
#include "support/LogCapture.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class PasteManagerTest : public ::testing::Test
{
protected:
    FakePasteboard pasteboard;
    FakePasteboard primarySelection;
    FakeKeyEventPoster poster;
    FakeScriptRunner scripts;
    FakeWindowSystem windowSystem;
    FakePermissions permissions;
    VirtualScheduler scheduler;
    LogCapture log;
    // Members are built in the order they are declared, so every fake exists before `paste` is
    // handed references to them; gtest builds a fresh fixture for each test, so histories and the
    // log start empty.
    PasteManager paste{pasteboard,   primarySelection, poster,   scripts,
                       windowSystem, permissions,      scheduler};
};

TEST_F(PasteManagerTest, PostsCommandVAndRestoresThePreviousTextTwoSecondsLater)
{
    permissions.trusted = true;
    pasteboard.copyFromElsewhere(QStringLiteral("before"));

    EXPECT_TRUE(paste.pasteText(QStringLiteral("hello world")));

    EXPECT_EQ(pasteboard.history, QStringList({"clear", "set hello world"}));
    EXPECT_TRUE(primarySelection.history.isEmpty());
    EXPECT_EQ(poster.typed(), "[Cmd+V]");
    EXPECT_EQ(poster.lastFilterMask, 5);
    EXPECT_EQ(poster.lastSuppressionState, 0);
    // Both the key-down and the key-up were made with an event source; the source-less case below
    // expects two `false` entries instead.
    EXPECT_EQ(poster.eventsWithSource, QList<bool>({true, true}));
    EXPECT_TRUE(scripts.sources.isEmpty());
    EXPECT_EQ(log.lines(), QStringList({
                               "info: [PasteManager] pasteText called. AXIsProcessTrusted=true, "
                               "CGPreflightPostEventAccess=false",
                               "info: [PasteManager] CGEvent Cmd+V posted via .cgSessionEventTap",
                           }));

    // The restore fires at exactly 2 s: at 1.999 s the transcript is still on the clipboard, and 1
    // ms later the earlier text is written back as a new "set".
    scheduler.advance(1.999);
    EXPECT_EQ(pasteboard.string(), "hello world");
    scheduler.advance(0.001);
    EXPECT_EQ(pasteboard.string(), "before");
    EXPECT_EQ(pasteboard.history.last(), "set before");
}

TEST_F(PasteManagerTest, EachKindOfWindowGetsTheKeystrokeItPastesWith)
{
    using PasteTarget = platform::WindowSystem::PasteTarget;
    struct Case
    {
        PasteTarget target;
        QString keystroke;
        bool onPrimarySelection;
    };
    for (const Case &window : {
             Case{PasteTarget::Ordinary, QStringLiteral("[Cmd+V]"), false},
             Case{PasteTarget::ClipboardTerminal, QStringLiteral("[Ctrl+Shift+V]"), false},
             Case{PasteTarget::SelectionTerminal, QStringLiteral("[Shift+Insert]"), true},
             // gvim: Control+V would insert the next key literally.
             Case{PasteTarget::SelectionEditor, QStringLiteral("[Shift+Insert]"), true},
         }) {
        SCOPED_TRACE(window.keystroke.toStdString());
        // A fresh poster and selection for each case, so `typed()` and the selection show only
        // this case's paste; the shared clipboard is simply overwritten with "text" each round.
        FakeKeyEventPoster keys;
        FakePasteboard selection;
        PasteManager manager{pasteboard,   selection,   keys,     scripts,
                             windowSystem, permissions, scheduler};
        windowSystem.pasteTarget = window.target;

        EXPECT_TRUE(manager.pasteText(QStringLiteral("text")));

        EXPECT_EQ(keys.typed(), window.keystroke);
        EXPECT_EQ(pasteboard.string(), QStringLiteral("text"));
        // Only the two selection kinds also put the text on the primary selection; for the others
        // it stays empty, so `string()` gives nullopt there.
        EXPECT_EQ(selection.string(),
                  window.onPrimarySelection ? std::optional(QStringLiteral("text")) : std::nullopt);
    }
}

TEST_F(PasteManagerTest, RestoresOnlyWhenTheClipboardHeldTextAndStillHoldsTheTranscript)
{
    // Nothing before: the transcript stays and nothing is scheduled.
    EXPECT_TRUE(paste.pasteText(QStringLiteral("one")));
    // With no text on the clipboard before the paste, there is nothing to put back, so no restore
    // is scheduled at all.
    EXPECT_EQ(scheduler.pendingCount(), 0);

    // The user copies something else within the 2 s: left alone.
    pasteboard.copyFromElsewhere(QStringLiteral("mine"));
    EXPECT_TRUE(paste.pasteText(QStringLiteral("two")));
    // The restore compares the clipboard with "two" and finds "copied meanwhile", so it leaves the
    // user's copy in place.
    pasteboard.copyFromElsewhere(QStringLiteral("copied meanwhile"));
    scheduler.advance(2);
    EXPECT_EQ(pasteboard.string(), "copied meanwhile");

    // Only an image or files (no text) meanwhile: nothing to compare with, left alone.
    EXPECT_TRUE(paste.pasteText(QStringLiteral("three")));
    // nullopt stands for contents with no text flavour, which the restore cannot compare with the
    // transcript.
    pasteboard.copyFromElsewhere(std::nullopt);
    scheduler.advance(2);
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

// Timeline: "first" at 0 s schedules a restore of "original" for 2 s; "second" at 1 s takes
// "first" as its earlier text and schedules a restore of "first" for 3 s.
TEST_F(PasteManagerTest, TwoQuickPastesEndWithTheFirstTranscriptOnTheClipboard)
{
    pasteboard.copyFromElsewhere(QStringLiteral("original"));
    EXPECT_TRUE(paste.pasteText(QStringLiteral("first")));
    scheduler.advance(1);
    EXPECT_TRUE(paste.pasteText(QStringLiteral("second")));
    scheduler.advance(1); // the first restore finds "second" and does nothing
    EXPECT_EQ(pasteboard.string(), "second");
    scheduler.advance(1); // the second restore puts back what it found: "first"
    EXPECT_EQ(pasteboard.string(), "first");
}

// A line break reaching a terminal is an Enter for the shell inside, which would run what the
// server sent before the user has seen it.
TEST_F(PasteManagerTest, TerminalsGetEveryLineBreakAsASpaceOtherProgramsTheTextAsItIs)
{
    using PasteTarget = platform::WindowSystem::PasteTarget;
    // One sample of each break: LF, CRLF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR, vertical
    // tab and form feed; the tab is not a break.
    const QString transcript = QStringLiteral(
        "touch a\ntouch b\r\ntouch c\rtouch d\u0085touch e\u2028touch f\u2029touch g\x0b"
        "touch h\x0ci\tj");
    // Each break becomes exactly one space, CRLF included ("touch b\r\ntouch c" gives "touch b
    // touch c"), and the tab is kept.
    const QString oneLine =
        QStringLiteral("touch a touch b touch c touch d touch e touch f touch g touch h i\tj");
    pasteboard.copyFromElsewhere(QStringLiteral("before"));
    primarySelection.copyFromElsewhere(QStringLiteral("selected"));

    for (const PasteTarget target :
         {PasteTarget::ClipboardTerminal, PasteTarget::SelectionTerminal, PasteTarget::Ordinary}) {
        SCOPED_TRACE(int(target));
        windowSystem.pasteTarget = target;
        // Reading ahead again each round makes this round's restore bring back "before" and
        // "selected" rather than what the previous round left.
        paste.readPreviousContentsAhead();

        ASSERT_TRUE(paste.pasteText(transcript));

        const QString expected = target == PasteTarget::Ordinary ? transcript : oneLine;
        EXPECT_EQ(pasteboard.string(), expected);
        if (target == PasteTarget::SelectionTerminal)
            EXPECT_EQ(primarySelection.string(), expected);
        // What was there before still comes back over the pasted line.
        scheduler.advance(2);
        EXPECT_EQ(pasteboard.string(), QStringLiteral("before"));
        // The selection is written only in the SelectionTerminal round; there it is restored too,
        // and in the other rounds it was never touched.
        EXPECT_EQ(primarySelection.string(), QStringLiteral("selected"));
    }
}

// An image, a file list: the clipboard comes back with every flavour it held, and an owner that
// never answers holds up neither the paste nor anything else; its clipboard is not put back.
TEST_F(PasteManagerTest, EveryFlavourComesBackAndAnOwnerThatNeverAnswersHoldsNothingUp)
{
    // The PNG bytes carry an explicit length of 16 because of their embedded zero bytes; without
    // it, QByteArray would stop at the first one.
    const platform::PasteboardContents copied({
        {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {QStringLiteral("text/uri-list"), QByteArray("file:///home/user/report.pdf\r\n")},
        {QStringLiteral("x-special/gnome-copied-files"),
         QByteArray("copy\nfile:///home/user/report.pdf")},
    });
    pasteboard.copyFromElsewhere(copied);
    paste.readPreviousContentsAhead();
    EXPECT_TRUE(paste.pasteText(QStringLiteral("hello")));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("hello"));
    scheduler.advance(2);
    // The whole contents must match, not just a string, so every flavour is written back.
    EXPECT_EQ(pasteboard.contents(), copied);

    // From here on the owner leaves reads unanswered, so the read-ahead stays pending.
    pasteboard.ownerAnswers = false;
    pasteboard.copyFromElsewhere(copied);
    paste.readPreviousContentsAhead();
    ASSERT_EQ(pasteboard.pendingReads.size(), 1);

    EXPECT_TRUE(paste.pasteText(QStringLiteral("at once")));

    EXPECT_EQ(poster.typed(), QStringLiteral("[Cmd+V][Cmd+V]"));
    // The paste goes ahead without waiting and without starting a second read; one read is still
    // pending, and it is the read-ahead's.
    EXPECT_EQ(pasteboard.pendingReads.size(), 1) << "the paste asked the owner again";
    pasteboard.answerReads(); // too late: the transcript is what it hands over now
    // No restore is scheduled: the earlier contents were not in hand at paste time, and an answer
    // arriving afterwards does not schedule one.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(2);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("at once"));
}

TEST_F(PasteManagerTest, WithoutASourceTheEventsAreMadeWithoutOne)
{
    // When no event source can be made, the events are still made and posted without one; the
    // filter mask then stays at -1 and nothing critical is logged.
    poster.failSource = true;
    EXPECT_TRUE(paste.pasteText(QStringLiteral("x")));
    EXPECT_EQ(poster.typed(), "[Cmd+V]");
    EXPECT_EQ(poster.eventsWithSource, QList<bool>({false, false}));
    EXPECT_EQ(poster.lastFilterMask, -1);
    EXPECT_TRUE(log.lines("critical").isEmpty());
}

TEST_F(PasteManagerTest, FallsBackToTheScriptWhenAnEventCannotBeMade)
{
    pasteboard.copyFromElsewhere(QStringLiteral("before"));
    // The key-down succeeds but the key-up fails, so the pair is dropped as a whole and the script
    // path is taken.
    poster.failKeyUp = true;

    EXPECT_TRUE(paste.pasteText(QStringLiteral("text")));

    EXPECT_TRUE(poster.posted().isEmpty()); // the key-down already made is never posted
    EXPECT_EQ(scripts.sources,
              QStringList({"tell application \"System Events\"\n    key code 9 using command "
                           "down\nend tell"}));
    // 75 is the length of the script source expected just above, tying the constant to what the
    // runner received.
    EXPECT_EQ(PasteManager::fallbackScript.size(), 75);
    EXPECT_EQ(scripts.executions, 1);
    // `mid(1)` skips the opening "pasteText called" line, which every paste logs.
    EXPECT_EQ(log.lines().mid(1), QStringList({
                                      "critical: [PasteManager] CGEvent creation failed",
                                      "info: [PasteManager] Cmd+V posted via AppleScript",
                                  }));
    // A paste delivered by the script still schedules the usual 2 s restore.
    scheduler.advance(2);
    EXPECT_EQ(pasteboard.string(), "before");
}

TEST_F(PasteManagerTest, BothMethodsFailingLeavesTheTextOnTheClipboard)
{
    pasteboard.copyFromElsewhere(QStringLiteral("before"));
    poster.failKeyDown = true;
    // Both the event path (failing key-down) and the script path (an execution error) are made to
    // fail.
    scripts.executionError = QStringLiteral("Can't open display");

    EXPECT_FALSE(paste.pasteText(QStringLiteral("text")));

    EXPECT_EQ(
        log.lines("critical"),
        QStringList({
            "[PasteManager] CGEvent creation failed",
            "[PasteManager] AppleScript failed: Can't open display",
            "[PasteManager] All paste methods failed. Text is on clipboard \u2014 user can Cmd+V "
            "manually",
        }));
    // When every method fails, no restore is scheduled, so the transcript stays on the clipboard
    // for a manual paste, even after 5 s.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(5);
    EXPECT_EQ(pasteboard.string(), "text");
}

TEST_F(PasteManagerTest, ScriptCreationFailureIsLoggedAtInfoLevel)
{
    poster.failKeyDown = true;
    // When the script cannot even be created, it is never run, and that failure is logged at info
    // level while the final "all methods failed" line stays critical.
    scripts.failCreation = true;

    EXPECT_FALSE(paste.pasteText(QStringLiteral("text")));

    EXPECT_EQ(scripts.executions, 0);
    EXPECT_EQ(log.lines().mid(1), QStringList({
                                      "critical: [PasteManager] CGEvent creation failed",
                                      "info: [PasteManager] NSAppleScript creation failed",
                                      "critical: [PasteManager] All paste methods failed. Text is "
                                      "on clipboard \u2014 user can "
                                      "Cmd+V manually",
                                  }));
}

} // namespace
