// SPDX-License-Identifier: GPL-3.0-or-later
// The tray window's history card, its copy button and the command list.
#include "ui/menubar/MenuBarFixture.h"

#include "engine/TranscriptionLogger.h"
#include "ui/kit/BorderlessButton.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Theme.h"

#include <QLabel>
#include <QTest>

namespace {

using ui::NamedColor;
using ui::Theme;

// Looks up the card's parts by object name through the fixture's find().
class MenuBarHistory : public MenuBarFixture
{
protected:
    ui::BorderlessButton *button(const QString &name) const
    {
        return find<ui::BorderlessButton>(name);
    }
    // The counter reads "position/total", with 1 as the newest entry.
    QString counter() const { return find<QLabel>(QStringLiteral("historyCounter"))->text(); }
    ui::ElidedLabel *transcript() const
    {
        return find<ui::ElidedLabel>(QStringLiteral("transcript"));
    }
};

// An empty history hides the card and its divider. A single entry shows the card but hides the
// arrows and the counter, since there is nothing to step through.
TEST_F(MenuBarHistory, CardStepsThroughTheHistoryAndJumpsToANewTranscript)
{
    createView();
    EXPECT_FALSE(shows(QStringLiteral("historyCard")));
    EXPECT_FALSE(shows(QStringLiteral("historyDivider")));

    app->addToHistory(QStringLiteral("first words"));
    ASSERT_TRUE(shows(QStringLiteral("historyCard")));
    EXPECT_TRUE(shows(QStringLiteral("historyDivider")));
    EXPECT_FALSE(shows(QStringLiteral("olderButton")));
    EXPECT_FALSE(shows(QStringLiteral("historyCounter")));
    EXPECT_FALSE(shows(QStringLiteral("newerButton")));
    EXPECT_EQ(transcript()->fullText(), QStringLiteral("first words"));

    app->addToHistory(QStringLiteral("second words"));
    EXPECT_EQ(counter(), QStringLiteral("1/2"));
    EXPECT_TRUE(button(QStringLiteral("olderButton"))->isEnabled());
    // At the newest entry only "older" can be pressed; at the oldest only "newer".
    EXPECT_FALSE(button(QStringLiteral("newerButton"))->isEnabled());
    button(QStringLiteral("olderButton"))->click();
    EXPECT_EQ(counter(), QStringLiteral("2/2"));
    EXPECT_EQ(transcript()->fullText(), QStringLiteral("first words"));
    EXPECT_FALSE(button(QStringLiteral("olderButton"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("newerButton"))->isEnabled());

    // A new transcript comes into view at once, even while an older one is shown.
    app->addToHistory(QStringLiteral("third words"));
    EXPECT_EQ(counter(), QStringLiteral("1/3"));
    EXPECT_EQ(transcript()->fullText(), QStringLiteral("third words"));

    // 48 more entries make 51. After 49 steps back the counter reads 50/50 and shows "second
    // words", so only the 50 newest are kept and "first words" was dropped.
    for (int i = 4; i <= 51; ++i)
        app->addToHistory(QStringLiteral("words %1").arg(i));
    for (int i = 0; i < 49; ++i)
        button(QStringLiteral("olderButton"))->click();
    EXPECT_EQ(counter(), QStringLiteral("50/50"));
    EXPECT_FALSE(button(QStringLiteral("olderButton"))->isEnabled());
    EXPECT_EQ(transcript()->fullText(), QStringLiteral("second words"));
    render(QStringLiteral("menubar-history-50"));
}

// A label given the width it asks for keeps a short text on one line, whatever fraction of a
// pixel the text's width ends in.
TEST(ElidedLabel, GivenTheWidthItAsksForAShortTextStaysOnOneLine)
{
    // Each text is tried at pixel sizes 9 to 16, so its width ends on a different fraction of a
    // pixel each time.
    const QStringList texts{
        QStringLiteral("Accessibility restored!"), QStringLiteral("All permissions granted!"),
        QStringLiteral("Microphone access required"), QStringLiteral("3 recordings pending retry")};
    for (int pixelSize = 9; pixelSize <= 16; ++pixelSize) {
        for (const QString &text : texts) {
            ui::ElidedLabel label;
            QFont font = label.font();
            font.setPixelSize(pixelSize);
            label.setFont(font);
            // Wrapped first, as in a window not laid out yet.
            label.resize(20, 20);
            label.setFullText(text);
            label.show();
            // Shown first at 20 by 20, the label wraps; resized to its own size hint it must
            // unwrap to exactly one line, so the lines joined by '|' equal the text.
            label.resize(label.sizeHint());
            EXPECT_EQ(label.shownLines().join(QLatin1Char('|')).toStdString(), text.toStdString())
                << pixelSize;
        }
    }
}

TEST_F(MenuBarHistory, LongTranscriptIsCutAtThreeLinesAndCopiedWhole)
{
    createView();
    // The angle brackets would be read as markup in rich text; the plain-text check below keeps
    // them as they are.
    const QString text = QStringLiteral(
        "This is a long dictation about the <quarterly> plan: we move the release to March, "
        "keep the beta open for two more weeks, write to every tester about the new build and "
        "ask the support team to collect what users say about the paste delay.");
    app->addToHistory(text);
    settle();
    const QStringList lines = transcript()->shownLines();
    // The label cuts the text at three lines and ends the last with an ellipsis (U+2026).
    ASSERT_EQ(lines.size(), 3) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(transcript()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(transcript()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    render(QStringLiteral("menubar-long-transcript"));

    // An older clipboard entry is set first. The copy clears it and then sets the full, uncut
    // transcript, as the recorded history shows.
    pasteboard->copyFromElsewhere(QStringLiteral("older clipboard"));
    ui::BorderlessButton *copy = button(QStringLiteral("copyButton"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    copy->click();
    EXPECT_EQ(pasteboard->history,
              (QStringList{QStringLiteral("clear"), QStringLiteral("set ") + text}));
    EXPECT_EQ(pasteboard->string(), text);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied!"));
    EXPECT_EQ(copy->symbol(), QStringLiteral("checkmark.circle.fill"));
    // After a copy the button shows "Copied!", a check mark and the theme's green.
    EXPECT_EQ(copy->currentColor(),
              ui::ThemeColor(Theme::color(NamedColor::Green)).resolve(copy->palette()));
    render(QStringLiteral("menubar-copied"));

    // A second press does not extend the first: the label turns back 1.5 s after the first.
    scheduler->advance(1.0);
    copy->click();
    scheduler->advance(0.49);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied!"));
    scheduler->advance(0.02);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(copy->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(copy->currentColor(),
              ui::ThemeColor(ui::Emphasis::Secondary).resolve(copy->palette()));
    // A second later it is still "Copy": no turn-back was left pending from the second click.
    scheduler->advance(1.0);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
}

TEST_F(MenuBarHistory, CommandsReachTheDesktopAndTheUpdateEntryFollowsTheUpdater)
{
    createView();
    // The commands are read in the order they appear in the list.
    QStringList texts;
    for (const char *name :
         {"openLog", "updateCommand", "settingsCommand", "aboutCommand", "quitCommand"})
        texts.append(buttonText(QLatin1String(name)));
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Open Transcription Log"),
                           QStringLiteral("Check for Updates…"), QStringLiteral("Settings…"),
                           QStringLiteral("About Parlovox"), QStringLiteral("Quit Parlovox")}));
    ui::BorderlessButton *update = button(QStringLiteral("updateCommand"));
    EXPECT_TRUE(update->isEnabled());
    render(QStringLiteral("menubar-idle"));

    // When a check finds an update, the update entry changes its text and symbol, turns blue, and
    // starts a new check when pressed.
    updater->finishCheck(true);
    ASSERT_TRUE(testsupport::waitUntil([this] { return updaterManager->updateAvailable(); }));
    EXPECT_EQ(update->text(), QStringLiteral("Update Available — Install Now"));
    EXPECT_EQ(update->symbol(), QStringLiteral("arrow.down.circle.fill"));
    EXPECT_EQ(update->currentColor(),
              ui::ThemeColor(Theme::color(NamedColor::Blue)).resolve(update->palette()));
    update->click();
    EXPECT_EQ(updater->calls.last(), QStringLiteral("check"));
    render(QStringLiteral("menubar-update-available"));
    // The entry can be pressed only while the updater can check.
    updater->setCanCheck(false);
    EXPECT_FALSE(update->isEnabled());

    // Each of the log, settings and About commands sends one dismissal, three in all. The desktop
    // requests are checked in the order they arrived.
    int dismissals = 0;
    QObject::connect(view, &ui::MenuBarView::dismissRequested, [&] { ++dismissals; });
    button(QStringLiteral("openLog"))->click();
    button(QStringLiteral("settingsCommand"))->click();
    button(QStringLiteral("aboutCommand"))->click();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(dismissals, 3);
    EXPECT_EQ(workspace->requests,
              (QStringList{QStringLiteral("editor ") + app->logger().logPath(),
                           QStringLiteral("activate"), QStringLiteral("activate"),
                           QStringLiteral("about")}));

    // Each of those closed the window; Quit's shortcut works while it is open.
    EXPECT_FALSE(window->isVisible());
    window->showNear(QRect(100, 0, 24, 24));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Cleared so that only Quit's request is compared below.
    workspace->requests.clear();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    // A shortcut presses its button visibly, for a moment, before it acts.
    EXPECT_TRUE(testsupport::waitUntil([this] { return !workspace->requests.isEmpty(); }, 1000));
    EXPECT_EQ(workspace->requests, QStringList{QStringLiteral("terminate")});
}

} // namespace
