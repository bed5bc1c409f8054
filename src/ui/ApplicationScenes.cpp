// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ApplicationScenes.h"

#include "engine/AppState.h"
#include "ui/kit/ApplicationIcon.h"
#include "ui/kit/ScreenFit.h"
#include "ui/menubar/MenuBarExtra.h"
#include "ui/menubar/MenuBarWindow.h"
#include "ui/settings/InputTab.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>

namespace ui {

// The menu bar window is built in the initializer so the actions below can reach it; its settings
// callback and the menu bar extra's both lead to openSettings().
ApplicationScenes::ApplicationScenes(AppState &appState, UpdaterManager &updaterManager,
                                     std::function<void()> lateInit, QObject *parent)
    : QObject(parent), m_appState(appState), m_updaterManager(updaterManager),
      m_menuBarWindow(
          std::make_unique<MenuBarWindow>(appState, updaterManager, [this] { openSettings(); }))
{
    // Every window of the program, the About box among them, carries its picture.
    QApplication::setWindowIcon(ApplicationIcon::create());
    MenuBarExtra::Actions actions;
    // Toggles the window next to the icon's geometry that the menu bar extra passes in.
    actions.openWindow = [this](const QRect &iconGeometry) {
        m_menuBarWindow->toggleNear(iconGeometry);
    };
    actions.openSettings = [this] { openSettings(); };
    actions.lateInit = std::move(lateInit);
    m_menuBarExtra =
        std::make_unique<MenuBarExtra>(appState, updaterManager, std::move(actions), this);
}

ApplicationScenes::~ApplicationScenes() = default;

void ApplicationScenes::openSettings()
{
    // Made on the first call and kept, so later calls reuse the same window.
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsView>(
            m_appState, m_updaterManager, m_appState.services(),
            [this](QWidget *parent) { return new InputTab(m_appState, parent); });
        m_settingsWindow->setWindowTitle(tr("Parlovox Settings"));
    }
    // Placed on the pointer's screen only while hidden, so an open window is not moved; without
    // such a screen it keeps its position.
    if (!m_settingsWindow->isVisible()) {
        if (const QScreen *screen = ScreenFit::pointerScreen())
            m_settingsWindow->openOn(*screen);
    }
    // Shown, raised and activated on every call, so a window already open comes to the front.
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

} // namespace ui
