// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on a 1366 × 768 screen at the scale factors 1.5 and 2 (910 × 512 and 683 × 384
// logical pixels), at the desktop's usual font and a large one: each window lies inside the
// screen, and what it has no room for scrolls into reach.
#include "ui/UiFixture.h"

#include "ui/LayoutChecks.h"
#include "ui/kit/FittingScrollArea.h"
#include "ui/kit/ScreenFit.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/MenuBarWindow.h"
#include "ui/onboarding/OnboardingPanel.h"
#include "ui/onboarding/OnboardingWindowController.h"
#include "ui/settings/InputTab.h"
#include "ui/settings/SettingsView.h"

#include "engine/RetryQueueManager.h"

#include <QAbstractButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>

namespace {

class ScaledScreens : public UiFixture
{
protected:
    // The frame of `window` as the window manager will draw it lies on `screen`'s free area.
    static void expectInside(const QWidget &window, const QScreen &screen)
    {
        const QRect frame(window.pos(), ui::ScreenFit::frameSize(window));
        EXPECT_TRUE(screen.availableGeometry().contains(frame))
            << qPrintable(window.windowTitle()) << " at " << frame.x() << "," << frame.y() << " "
            << frame.width() << "×" << frame.height();
    }
    // Every button shown in `area` can be scrolled into full view; returns how many there are.
    static int expectEveryButtonReachable(ui::FittingScrollArea &area)
    {
        QWidget &content = *area.widget();
        int reached = 0;
        for (QAbstractButton *button : content.findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(&content))
                continue;
            area.ensureWidgetVisible(button, 0, 0);
            const QRect inView(button->mapTo(area.viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(area.viewport()->rect().contains(inView))
                << qPrintable(button->text()) << qPrintable(button->objectName());
            ++reached;
        }
        area.verticalScrollBar()->setValue(0);
        area.horizontalScrollBar()->setValue(0);
        return reached;
    }
    static QString name(const QScreen &screen, int points)
    {
        return QStringLiteral("%1-%2pt").arg(screen.name()).arg(points);
    }
};

TEST_F(ScaledScreens, EveryWindowLiesInsideTheScreenAndScrollsWhatItHasNoRoomFor)
{
    permissions->microphone = false;
    permissions->trusted = false;
    defaults->setString(QStringLiteral("serverURL"), server.url());
    // The tray window at its tallest: every warning, and the history.
    defaults->setBool(QStringLiteral("onboardingComplete"), true);
    create();
    app->setFnKeyConflict(true);
    for (int i = 0; i < 3; ++i)
        app->addToHistory(QStringLiteral("A transcript long enough to take the three lines the "
                                         "tray window gives it, number %1.")
                              .arg(i));
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    for (const int points : {10, 14}) {
        const testsupport::DesktopFont desktopFont(points);
        for (QScreen *screen : screens) {
            SCOPED_TRACE(qPrintable(name(*screen, points)));
            ASSERT_GT(screen->devicePixelRatio(), 1.4);

            // Onboarding, centred on its screen.
            app->setOnboardingWindow(ui::createOnboardingWindow(*app, false));
            auto &onboarding =
                static_cast<ui::OnboardingWindowController &>(*app->onboardingWindow());
            onboarding.createPanel();
            onboarding.setScreenProvider([screen] { return screen; });
            onboarding.show(0);
            ui::OnboardingPanel &panel = *onboarding.panel();
            settleLayouts();
            testsupport::saveRender(panel,
                                    QStringLiteral("scaled-onboarding-") + name(*screen, points));
            expectInside(panel, *screen);
            EXPECT_GT(expectEveryButtonReachable(*panel.scrollArea()), 0);
            EXPECT_EQ(testsupport::cutWidgets(panel).join(u'\n').toStdString(), "");
            app->setOnboardingWindow(nullptr);

            // Settings, every tab.
            ui::SettingsView settings(*app, *updaterManager, services, [this](QWidget *parent) {
                return new ui::InputTab(*app, parent);
            });
            settings.openOn(*screen);
            settings.show();
            settleLayouts();
            testsupport::saveRender(settings,
                                    QStringLiteral("scaled-settings-") + name(*screen, points));
            expectInside(settings, *screen);
            int settingsButtons = 0;
            for (int tab = 0; tab < settings.tabs().count(); ++tab) {
                settings.tabs().setCurrentIndex(tab);
                settleLayouts();
                settingsButtons += expectEveryButtonReachable(settings.scrollArea());
            }
            EXPECT_GT(settingsButtons, 0);
            EXPECT_EQ(testsupport::cutWidgets(settings).join(u'\n').toStdString(), "");

            // The tray window, everything it can show at once, under an icon in the corner.
            ui::MenuBarWindow tray(*app, *updaterManager, [] {});
            const QRect available = screen->availableGeometry();
            tray.showNear(QRect(available.right() - 24, available.top(), 24, 24));
            settleLayouts();
            testsupport::saveRender(tray, QStringLiteral("scaled-tray-") + name(*screen, points));
            expectInside(tray, *screen);
            EXPECT_GT(expectEveryButtonReachable(tray.scrollArea()), 0);
            EXPECT_EQ(testsupport::cutWidgets(tray).join(u'\n').toStdString(), "");
        }
    }
}

} // namespace
