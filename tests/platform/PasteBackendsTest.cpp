// SPDX-License-Identifier: GPL-3.0-or-later
// The paste backends without an X display: what the fallback script becomes, and how the XTEST
// poster and the clipboard behave where there is nothing to post to.
#include "platform/linux/QtClipboardPasteboard.h"
#include "platform/linux/TerminalWindowClasses.h"
#include "platform/linux/XTestKeyEventPoster.h"
#include "platform/linux/XdotoolScriptRunner.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

using platform::linux_impl::QtClipboardPasteboard;
using platform::linux_impl::XdotoolScriptRunner;
using platform::linux_impl::XTestKeyEventPoster;

// The runner turns only a System Events `key code … using …` block into an xdotool `key` argument
// list. Each modifier maps to its own name: command becomes ctrl and option becomes alt.
// `--clearmodifiers` leads every translation.
TEST(XdotoolScriptRunner, TranslatesSystemEventsKeystrokesAndRefusesAnythingElse)
{
    const QString paste = QStringLiteral(
        "tell application \"System Events\"\n    key code 9 using command down\nend tell");
    EXPECT_EQ(XdotoolScriptRunner::translate(paste),
              QStringList({"key", "--clearmodifiers", "ctrl+v"}));
    EXPECT_EQ(XdotoolScriptRunner::translate(
                  QStringLiteral("tell application \"System Events\"\n"
                                 "  key code 9 using {shift down, option down}\nend tell")),
              QStringList({"key", "--clearmodifiers", "shift+alt+v"}));

    // createScript yields a script only for sources that translate. Each refused case breaks one
    // condition: empty text, another application, an unknown key code, an unknown modifier, a
    // command other than a keystroke, or a missing `end tell`.
    XdotoolScriptRunner runner;
    EXPECT_NE(runner.createScript(paste), nullptr);
    for (const char *source : {
             "",
             "tell application \"Finder\"\n    key code 9 using command down\nend tell",
             "tell application \"System Events\"\n    key code 99 using command down\nend tell",
             "tell application \"System Events\"\n    key code 9 using hyper down\nend tell",
             "tell application \"System Events\"\n    do shell script \"rm -rf /\"\nend tell",
             "tell application \"System Events\"\n    key code 9 using command down",
         }) {
        // SCOPED_TRACE names the failing source, because every case in the loop is checked on the
        // same line.
        SCOPED_TRACE(source);
        EXPECT_EQ(runner.createScript(QString::fromUtf8(source)), nullptr);
    }
}

// Matching ignores case and accepts either the instance or the class name. A name only counts as a
// whole: "xterm-like" and "XTerminal" contain a terminal's name yet give Ordinary.
TEST(TerminalWindowClasses, EitherNameOfTheWindowClassInAnyCaseTellsHowTheWindowPastes)
{
    using PasteTarget = platform::WindowSystem::PasteTarget;
    // One row per window: the two WM_CLASS names as given, and the paste target they must yield.
    struct Window
    {
        const char *instance;
        const char *windowClass;
        PasteTarget target;
    };
    // The renamed rows each keep one recognisable name and prove that the other name is not
    // required; with both names empty the result is Ordinary.
    for (const Window &window : {
             // As the programs set them.
             Window{"xterm", "XTerm", PasteTarget::SelectionTerminal},
             Window{"xterm", "UXTerm", PasteTarget::SelectionTerminal},
             Window{"urxvt", "URxvt", PasteTarget::SelectionTerminal},
             Window{"gnome-terminal-server", "Gnome-terminal", PasteTarget::ClipboardTerminal},
             Window{"mate-terminal", "Mate-terminal", PasteTarget::ClipboardTerminal},
             Window{"Alacritty", "Alacritty", PasteTarget::ClipboardTerminal},
             Window{"st-256color", "st-256color", PasteTarget::ClipboardTerminal},
             Window{"gvim", "Gvim", PasteTarget::SelectionEditor},
             // Renamed by the user (xterm -name, -class): the other name still tells.
             Window{"work-shell", "XTerm", PasteTarget::SelectionTerminal},
             Window{"kitty", "Scratchpad", PasteTarget::ClipboardTerminal},
             Window{"KONSOLE", "", PasteTarget::ClipboardTerminal},
             Window{"", "KITTY", PasteTarget::ClipboardTerminal},
             // Everything else takes the usual chord, also a name a terminal's only contains.
             Window{"mousepad", "Mousepad", PasteTarget::Ordinary},
             Window{"Navigator", "firefox", PasteTarget::Ordinary},
             Window{"xterm-like", "XTerminal", PasteTarget::Ordinary},
             Window{"", "", PasteTarget::Ordinary},
         }) {
        SCOPED_TRACE(std::string(window.instance) + " / " + window.windowClass);
        EXPECT_EQ(
            platform::linux_impl::pasteTargetForWindowClass(window.instance, window.windowClass),
            window.target);
    }
}

TEST(XTestKeyEventPoster, MakesNoEventsWithoutAnXDisplay)
{
    // On xcb the poster would reach a real display, so the expectations of nullptr and nullopt
    // hold only on the offscreen platform.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs on the offscreen platform only";
    XTestKeyEventPoster poster;
    EXPECT_EQ(poster.createSource(), nullptr);
    // Without a source no keyboard event is built, even for a null source.
    EXPECT_EQ(poster.createKeyboardEvent(nullptr, 9, true), std::nullopt);
    // post must tolerate having nothing to send to; the test passes as long as it returns.
    poster.post(
        platform::KeyEvent{9, true, platform::KeyEvent::CommandFlag}); // no crash, no effect
}

TEST(QtClipboardPasteboard, KeepsPlainTextAndForgetsItWhenCleared)
{
    // Round trip through the Qt clipboard: setString reports success and string reads back the
    // same text.
    QtClipboardPasteboard pasteboard;
    EXPECT_TRUE(pasteboard.setString(QStringLiteral("some text")));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("some text"));
    pasteboard.clearContents();
    // After clearContents string gives nullopt, not an empty string, so callers can tell "nothing"
    // from "".
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

} // namespace
