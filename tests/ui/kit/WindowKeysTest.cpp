// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard in each of the program's windows, as on any Linux desktop: Enter and the keypad's
// Enter press the focused button, Escape closes the window, Ctrl+W closes the settings window.
#include "ui/menubar/MenuBarFixture.h"

#include "ui/onboarding/OnboardingPanel.h"
#include "ui/onboarding/OnboardingPermissionsStep.h"
#include "ui/onboarding/OnboardingTryItStep.h"
#include "ui/onboarding/OnboardingWindowController.h"
#include "ui/onboarding/OnboardingWindowView.h"
#include "ui/settings/InputTab.h"
#include "ui/settings/SettingsView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Adds two helpers to the menu-bar fixture: one gives a widget the focus and presses a key on it,
// the other finds a widget by the text it shows.
class WindowKeysTest : public MenuBarFixture
{
protected:
    // Gives `widget` the focus as the Tab key would and presses `key` there.
    static void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // An ASSERT here returns only from this helper, not from the calling test; the failure is
        // still recorded, and the null widget is never used below.
        ASSERT_NE(widget, nullptr);
        widget->setFocus(Qt::TabFocusReason);
        // hasFocus stays false if the window is not active or the widget takes no focus, so the
        // key is never sent to a widget that does not hold the keyboard.
        ASSERT_TRUE(widget->hasFocus());
        QTest::keyClick(widget, key, modifiers);
    }
    // Returns the first child of type T, in findChildren's order, whose text() equals `text`, or
    // nullptr if none does; T needs a text() method.
    template <typename T> static T *withText(QWidget &window, const QString &text)
    {
        const auto all = window.findChildren<T *>();
        for (T *widget : all)
            if (widget->text() == text)
                return widget;
        return nullptr;
    }
};

TEST_F(WindowKeysTest, TrayWindowEnterPressesTheFocusedButtonAndEscapeCloses)
{
    createView();
    app->addToHistory(QStringLiteral("older"));
    app->addToHistory(QStringLiteral("newest"));
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // With two entries the card starts on the newest; Return on the focused older button steps
    // back one, to index 1.
    press(find(QStringLiteral("olderButton")), Qt::Key_Return);
    EXPECT_EQ(app->historyIndex(), 1);
    // Opening the settings closes the tray window, so it is shown again before the next key.
    press(find(QStringLiteral("settingsCommand")), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(settingsOpened, 1);

    window->showNear(QRect(100, 0, 24, 24));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Escape closes the window without pressing the focused newer button: the index is still 1.
    press(find(QStringLiteral("newerButton")), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app->historyIndex(), 1);
}

TEST_F(WindowKeysTest, SettingsEnterPressesTheFocusedControlEscapeAndCtrlWClose)
{
    create();
    ui::SettingsView settings(*app, *updaterManager, services,
                              [this](QWidget *parent) { return new ui::InputTab(*app, parent); });
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));

    auto *autoPaste =
        withText<QCheckBox>(settings, QStringLiteral("Auto-paste after transcription"));
    ASSERT_NE(autoPaste, nullptr);
    const bool before = app->autoPaste();
    // Return on a focused check box toggles it, and the toggle reaches the app's auto-paste
    // setting.
    press(autoPaste, Qt::Key_Return);
    EXPECT_EQ(app->autoPaste(), !before);
    auto *check = withText<QPushButton>(settings, QStringLiteral("Check"));
    // The keypad's Enter arrives as Key_Enter with the keypad modifier; the Check button disabling
    // itself shows the press reached it.
    press(check, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(check->isEnabled()) << "the probe did not start";
    EXPECT_TRUE(settings.isVisible());

    // A field keeps the Enter it uses; Escape it leaves to the window.
    auto *url = settings.findChild<QLineEdit *>();
    press(url, Qt::Key_Return);
    EXPECT_TRUE(settings.isVisible());
    press(url, Qt::Key_Escape);
    EXPECT_FALSE(settings.isVisible());

    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    // Ctrl+W closes the window even with the focus in a text field.
    press(settings.findChild<QLineEdit *>(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settings.isVisible());
}

TEST_F(WindowKeysTest, OnboardingEnterContinuesAndFinishesEscapeClosesUntilTheNextStart)
{
    create();
    // Builds the onboarding window the way the program does: panel, observers, then show. The
    // QPointer lets the test see whether the panel was deleted.
    const auto open = [this] {
        app->setOnboardingWindow(ui::createOnboardingWindow(*app, false));
        auto &controller = static_cast<ui::OnboardingWindowController &>(*app->onboardingWindow());
        controller.createPanel();
        controller.startObserving();
        controller.installActivationObserver();
        controller.show(0);
        return QPointer<ui::OnboardingPanel>(controller.panel());
    };

    QPointer<ui::OnboardingPanel> panel = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    press(panel->view()->permissionsStep()->mainButton(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !panel->isVisible(); }, 2000));
    // Escape only hides the panel: onboarding stays incomplete and its window object is kept.
    EXPECT_FALSE(app->onboardingComplete());
    EXPECT_NE(app->onboardingWindow(), nullptr);

    // Opened again, as the next start opens it while onboarding is not complete.
    app->setOnboardingWindow(nullptr);
    // The old controller was cleared first, so this is a new window on the permissions step.
    panel = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ui::OnboardingWindowView &view = *panel->view();
    press(view.permissionsStep()->mainButton(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return view.tryItStep() && view.permissionsStep()->isHidden(); }, 5000));
    // The next Enter finishes: the focus went on with the step.
    EXPECT_EQ(QApplication::focusWidget(), view.tryItStep()->finishButton());
    // The key goes to whatever holds the focus, without press(), so the test relies on the step
    // having moved the focus by itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(app->onboardingComplete());
    EXPECT_EQ(app->onboardingWindow(), nullptr);
}

} // namespace
