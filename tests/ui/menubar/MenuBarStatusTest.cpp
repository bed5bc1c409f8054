// SPDX-License-Identifier: GPL-3.0-or-later
// The tray window's two variants, its warnings, the pending-retry row and the state row.
#include "ui/menubar/MenuBarFixture.h"

#include "ui/kit/BorderlessButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/IconLabel.h"
#include "ui/kit/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using ui::NamedColor;
using ui::Theme;

// Each helper looks widgets up by object name in the view that createView builds, so the tests
// call createView before using any of them.
class MenuBarStatus : public MenuBarFixture
{
protected:
    // The sections of the normal variant's top that are on screen, top to bottom.
    QStringList shownStatusSections() const
    {
        QStringList names;
        // The sections are the siblings of serverStatusRow. The walk goes through its parent's
        // layout in layout order, so the list reads top to bottom. Items without a widget, such as
        // spacers or nested layouts, are skipped.
        const QLayout *layout = find(QStringLiteral("serverStatusRow"))->parentWidget()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            const QWidget *widget = layout->itemAt(i)->widget();
            // Hidden widgets are left out, measured against the view. Any Divider is reported as
            // "divider" instead of by its object name, so an expected list can name dividers that
            // have no name.
            if (widget && widget->isVisibleTo(view))
                names.append(qobject_cast<const ui::Divider *>(widget) ? QStringLiteral("divider")
                                                                       : widget->objectName());
        }
        return names;
    }
    QString pendingText() const
    {
        // This reads the first IconLabel that findChild returns under the row, which holds the
        // pending-count wording.
        return find(QStringLiteral("pendingRetryRow"))->findChild<ui::IconLabel *>()->text();
    }
    void queueRecording(const QString &name)
    {
        // Writes a 64-byte file of zeros under the temporary directory and queues it with a server
        // error as its reason. Each call adds one entry, which the pending-row test counts on.
        const QString path = paths->temporaryDirectory() + QLatin1Char('/') + name;
        writeFile(path, QByteArray(64, '\0'));
        app->retryQueueManager()->enqueue(path, QStringLiteral("Server error 503: busy"));
    }
};

// The setup variant replaces the normal one while a permission is missing. Finish Setup stays
// disabled until both permissions are granted. Once clicked, it marks onboarding complete and
// swaps the variants.
TEST_F(MenuBarStatus, SetupVariantFollowsThePermissionsAndFinishSetupSwitchesToTheNormalOne)
{
    permissions->trusted = false;
    createView(false);
    // Accessibility is marked as not granted on the app as well as on the permissions fake, so the
    // view starts from the denied state.
    app->setAccessibilityGranted(false);
    EXPECT_TRUE(shows(QStringLiteral("setupVariant")));
    EXPECT_FALSE(shows(QStringLiteral("normalVariant")));

    // Only the microphone granted: its row is done, Accessibility still asks.
    const auto *microphone = find(QStringLiteral("setupMicrophoneSection"));
    const auto *accessibility = find(QStringLiteral("setupAccessibilitySection"));
    // A hidden grant button marks the microphone row as done, while the accessibility row still
    // offers its button.
    EXPECT_FALSE(microphone->findChild<ui::BorderlessButton *>()->isVisibleTo(view));
    EXPECT_TRUE(accessibility->findChild<ui::BorderlessButton *>()->isVisibleTo(view));
    EXPECT_TRUE(shows(QStringLiteral("accessibilityHint")));
    EXPECT_FALSE(shows(QStringLiteral("allPermissionsGranted")));
    // Finish Setup is disabled while either permission is missing.
    EXPECT_FALSE(find(QStringLiteral("finishSetup"))->isEnabled());
    render(QStringLiteral("menubar-setup-microphone-granted"));

    // Clicking the accessibility button asks the permissions fake for exactly one trust prompt.
    accessibility->findChild<ui::BorderlessButton *>()->click();
    EXPECT_EQ(permissions->trustPrompts, 1);
    // The setup variant has no keyboard shortcut for Quit.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    // A shortcut's button acts a moment after the key; give it that moment.
    EXPECT_FALSE(testsupport::waitUntil([this] { return !workspace->requests.isEmpty(); }, 300))
        << qPrintable(workspace->requests.join('|'));

    // The grant arrives through the permission poll.
    app->setAccessibilityGranted(true);
    EXPECT_TRUE(shows(QStringLiteral("allPermissionsGranted")));
    // ASSERT rather than EXPECT, because clicking a disabled finish button below would do nothing
    // and every later check would fail for that reason alone.
    ASSERT_TRUE(find(QStringLiteral("finishSetup"))->isEnabled());
    render(QStringLiteral("menubar-setup-all-granted"));

    find<QPushButton>(QStringLiteral("finishSetup"))->click();
    EXPECT_TRUE(app->onboardingComplete());
    EXPECT_FALSE(shows(QStringLiteral("setupVariant")));
    EXPECT_TRUE(shows(QStringLiteral("normalVariant")));
}

// A refused microphone request keeps the grant button on offer. Each click also asks the workspace
// to activate the program, whatever the answer, so two clicks leave two requests.
TEST_F(MenuBarStatus, GrantingTheMicrophoneStoresTheAnswerAndBringsTheProgramForward)
{
    permissions->microphone = false;
    permissions->trusted = false;
    createView(false);
    ASSERT_FALSE(app->micPermissionGranted());
    ASSERT_FALSE(app->accessibilityGranted());
    auto *grant =
        find(QStringLiteral("setupMicrophoneSection"))->findChild<ui::BorderlessButton *>();
    // Both rows still ask, and neither says "Granted".
    for (const QString &section :
         {QStringLiteral("setupMicrophoneSection"), QStringLiteral("setupAccessibilitySection")}) {
        EXPECT_TRUE(find(section)->findChild<ui::BorderlessButton *>()->isVisibleTo(view))
            << qPrintable(section);
        // No label in either section may be both visible and reading "Granted".
        for (const QLabel *label : find(section)->findChildren<QLabel *>()) {
            EXPECT_FALSE(label->text() == QStringLiteral("Granted") && label->isVisibleTo(view))
                << qPrintable(section);
        }
    }
    EXPECT_FALSE(shows(QStringLiteral("allPermissionsGranted")));
    render(QStringLiteral("menubar-setup-nothing-granted"));

    // Refused: the request stays on offer, and the program still comes forward.
    grant->click();
    // The click only opens a request; answerMicrophoneRequests resolves it. Here the answer is a
    // refusal, so the permission stays off.
    permissions->answerMicrophoneRequests(false);
    EXPECT_FALSE(app->micPermissionGranted());
    // The one request so far is the "activate" from the first click, made even though the answer
    // was a refusal.
    EXPECT_EQ(workspace->requests, QStringList{QStringLiteral("activate")});
    EXPECT_TRUE(grant->isVisibleTo(view));

    grant->click();
    permissions->answerMicrophoneRequests(true);
    EXPECT_TRUE(app->micPermissionGranted());
    // The second click adds a second request. With the grant in, the button hides.
    EXPECT_EQ(workspace->requests.size(), 2);
    EXPECT_FALSE(grant->isVisibleTo(view));
}

// Warnings sit below the server row's divider in a fixed order: accessibility, Fn key, microphone.
// That order differs from the order in which the test sets them, since the microphone is set
// before the Fn key.
TEST_F(MenuBarStatus, WarningsAppearInTheirOrderEachWithItsDividerAndOpenTheDesktopSettings)
{
    createView();
    // With no warnings, only the server row and its divider show, and the server reads offline.
    EXPECT_EQ(shownStatusSections(),
              (QStringList{QStringLiteral("serverStatusRow"), QStringLiteral("divider")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("serverStatusText"))->text(),
              QStringLiteral("Server offline"));

    app->setAccessibilityGranted(false);
    app->setMicPermissionGranted(false);
    app->setFnKeyConflict(true);
    app->setServerReachable(true);
    EXPECT_EQ(shownStatusSections(),
              (QStringList{QStringLiteral("serverStatusRow"), QStringLiteral("divider"),
                           QStringLiteral("accessibilityWarning"), QStringLiteral("fnKeyWarning"),
                           QStringLiteral("microphoneWarning")}));
    // Each warning carries exactly one Divider of its own.
    for (const char *warning : {"accessibilityWarning", "fnKeyWarning", "microphoneWarning"})
        EXPECT_EQ(find(QLatin1String(warning))->findChildren<ui::Divider *>().size(), 1) << warning;
    EXPECT_EQ(find<QLabel>(QStringLiteral("serverStatusText"))->text(),
              QStringLiteral("Server connected"));
    render(QStringLiteral("menubar-all-warnings"));

    // Opened, the settings take the window's place; with nothing to open the window stays and
    // says so under the link.
    const QString links[] = {QStringLiteral("openAccessibilitySettings"),
                             QStringLiteral("openMicrophoneSettings")};
    // The window is shown again on every pass because a successful link hides it. While the
    // workspace answers yes, no failure label may appear.
    for (const QString &link : links) {
        window->showNear(QRect(100, 0, 24, 24));
        settle();
        find<ui::BorderlessButton>(link)->click();
        EXPECT_FALSE(window->isVisible()) << link.toStdString();
        EXPECT_FALSE(shows(link + QStringLiteral("Failure")));
    }
    // With the workspace now reporting failure, both links are clicked in one showing. The window
    // stays visible and each link's failure label names the missing program.
    workspace->answer = false;
    window->showNear(QRect(100, 0, 24, 24));
    settle();
    for (const QString &link : links)
        find<ui::BorderlessButton>(link)->click();
    EXPECT_TRUE(window->isVisible());
    // Four requests in all: two from the succeeding loop and two from the failing clicks. Each is
    // "privacy" followed by the pane name.
    EXPECT_EQ(workspace->requests, (QStringList{QStringLiteral("privacy Accessibility"),
                                                QStringLiteral("privacy Microphone"),
                                                QStringLiteral("privacy Accessibility"),
                                                QStringLiteral("privacy Microphone")}));
    EXPECT_TRUE(shows(QStringLiteral("openAccessibilitySettingsFailure")));
    EXPECT_EQ(find<ui::ElidedLabel>(QStringLiteral("openAccessibilitySettingsFailure"))->fullText(),
              QStringLiteral("No keyboard settings program is installed"));
    EXPECT_TRUE(shows(QStringLiteral("openMicrophoneSettingsFailure")));
    EXPECT_EQ(find<ui::ElidedLabel>(QStringLiteral("openMicrophoneSettingsFailure"))->fullText(),
              QStringLiteral("No sound settings program is installed"));
    render(QStringLiteral("menubar-no-settings-program"));

    // Granting both permissions drops their warnings, leaving the Fn key warning alone under the
    // divider.
    app->setAccessibilityGranted(true);
    app->setMicPermissionGranted(true);
    EXPECT_EQ(shownStatusSections(),
              (QStringList{QStringLiteral("serverStatusRow"), QStringLiteral("divider"),
                           QStringLiteral("fnKeyWarning")}));
}

TEST_F(MenuBarStatus, TheStateRowSaysWhatALinuxUserDoesForTheMicrophoneAndForPasting)
{
    permissions->microphone = false;
    createView();
    // The lambda finds the label on every call, so each check reads the label as it is at that
    // moment.
    const auto errorText = [this] {
        return find<ui::IconLabel>(QStringLiteral("errorLabel"))->text();
    };
    // Recording without the microphone puts the state row into an error with the Linux wording.
    app->startRecording();
    ASSERT_TRUE(shows(QStringLiteral("errorLabel")));
    EXPECT_EQ(
        errorText(),
        QStringLiteral("Microphone access required — connect or enable an audio input device"));
    render(QStringLiteral("menubar-microphone-required"));

    app->setMicPermissionGranted(true);
    // One transcription reply is queued for the dictation. The key fake fails key-down and the
    // script fake fails with a display error, so the paste that follows the transcript fails.
    server.enqueue(testsupport::HttpReply::json(200, R"({"text":"hi"})"), "/inference");
    keys->failKeyDown = true;
    scripts->executionError = QStringLiteral("Can't open display");
    dictate(1.0);
    // The window makes way for the paste, which goes once the focus has had its moment to move.
    ASSERT_TRUE(testsupport::waitUntil([this] { return !window->isVisible(); }));
    // Advancing the virtual scheduler by 0.5 s lets the delayed paste run. The test then waits for
    // the app to settle before reopening the window.
    scheduler->advance(0.5);
    ASSERT_TRUE(waitUntilSettled());
    // The user opens the window again to see why no text came.
    window->showNear(QRect(100, 0, 24, 24));
    EXPECT_EQ(errorText(),
              QStringLiteral("Paste failed — use an X11 session with the XTEST extension"));
    render(QStringLiteral("menubar-paste-failed"));
}

// The pending row appears and counts as entries are queued. It hides again once a retry run has
// emptied the queue.
TEST_F(MenuBarStatus, PendingRowFollowsTheQueueThroughEnqueueAndARetryRun)
{
    createView();
    EXPECT_FALSE(shows(QStringLiteral("pendingRetryRow")));

    // No event is processed in between: the row follows the queue's change signal.
    queueRecording(QStringLiteral("one.wav"));
    // Checked at once, with no event processing, so the row must have updated inside enqueue's
    // change signal.
    ASSERT_TRUE(shows(QStringLiteral("pendingRetryRow")));
    EXPECT_EQ(pendingText(), QStringLiteral("1 recording pending retry"));
    queueRecording(QStringLiteral("two.wav"));
    // At two entries the wording turns plural.
    EXPECT_EQ(pendingText(), QStringLiteral("2 recordings pending retry"));
    // The pending row is the last of the shown sections.
    EXPECT_EQ(shownStatusSections().last(), QStringLiteral("pendingRetryRow"));
    render(QStringLiteral("menubar-pending-retries"));

    // One reply for each queued recording, so the run succeeds for both and leaves the queue
    // empty.
    server.enqueue(testsupport::HttpReply::json(200, R"({"text":"first"})"), "/inference");
    server.enqueue(testsupport::HttpReply::json(200, R"({"text":"second"})"), "/inference");
    app->retryQueueManager()->processQueue();
    ASSERT_TRUE(
        testsupport::waitUntil([this] { return !app->retryQueueManager()->isProcessing(); }));
    EXPECT_FALSE(shows(QStringLiteral("pendingRetryRow")));
}

TEST_F(MenuBarStatus, StateRowShowsEachStateAndCutsAnErrorAtTwoLinesAsWritten)
{
    createView();
    // With a paste to come the focused window would make way for it once recording ends.
    app->setAutoPaste(false);
    EXPECT_TRUE(shows(QStringLiteral("idleLabel")));

    app->setState(RecordingState::recording());
    // Entering the recording state starts the fade on the state row.
    EXPECT_TRUE(ui::FadeAnimation::isRunning(find(QStringLiteral("stateRow"))));
    EXPECT_TRUE(shows(QStringLiteral("recordingLabel")));
    EXPECT_FALSE(shows(QStringLiteral("idleLabel")));
    render(QStringLiteral("menubar-recording"));

    app->setState(RecordingState::processing());
    EXPECT_TRUE(shows(QStringLiteral("processingRow")));
    EXPECT_FALSE(shows(QStringLiteral("recordingLabel")));
    render(QStringLiteral("menubar-processing"));

    // Only a change of state animates the row.
    app->setServerReachable(true);
    // A server reachability change leaves the state row's fade stopped.
    EXPECT_FALSE(ui::FadeAnimation::isRunning(find(QStringLiteral("stateRow"))));

    // Server texts may look like markup or like a translation key: both are shown as they are.
    const QString message = QStringLiteral(
        "Server error 502: <b>Bad gateway</b> from the upstream proxy while it was waiting for "
        "the speech model to answer the request of this recording, which took far too long");
    app->setState(RecordingState::error(message));
    const auto *error = find<ui::IconLabel>(QStringLiteral("errorLabel"));
    ASSERT_TRUE(shows(QStringLiteral("errorLabel")));
    // The test settles the layout first so that shownLines reflects the label's laid-out width.
    settle();
    EXPECT_EQ(error->text(), message);
    // The message is cut to exactly two lines. The first line keeps the literal "<b>" because the
    // label uses plain text, and the last line ends with the ellipsis U+2026.
    const QStringList lines = error->textLabel()->shownLines();
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Server error 502: <b>")));
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << qPrintable(lines.last());
    EXPECT_EQ(error->textLabel()->textFormat(), Qt::PlainText);
    // The error symbol uses the theme's red, resolved against the label's own palette.
    EXPECT_EQ(error->symbolColor(),
              ui::ThemeColor(Theme::color(NamedColor::Red)).resolve(error->palette()));
    render(QStringLiteral("menubar-error"));
}

} // namespace
