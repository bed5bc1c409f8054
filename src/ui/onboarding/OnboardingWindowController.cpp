// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/onboarding/OnboardingWindowController.h"

#include "engine/AppState.h"
#include "engine/EngineLogging.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/WindowFade.h"
#include "ui/onboarding/OnboardingPanel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace ui {

// The screen provider is asked on every show() attempt and defaults to the primary screen.
OnboardingWindowController::OnboardingWindowController(AppState &appState, bool permissionsOnly)
    : m_appState(appState), m_permissionsOnly(permissionsOnly),
      m_screenProvider([] { return QGuiApplication::primaryScreen(); })
{}

OnboardingWindowController::~OnboardingWindowController()
{
    // Both connections go before the panel is handed off, so no later signal reaches a controller
    // being destroyed.
    disconnect(m_observation);
    disconnect(m_activationObserver);
    // Not ordered out here: a fade that is running ends first, then the window goes with it.
    WindowFade::deleteWhenDone(m_panel.release());
}

// The pointer is null until createPanel has run.
OnboardingPanel *OnboardingWindowController::panel() const
{
    return m_panel.get();
}

void OnboardingWindowController::createPanel()
{
    // A panel already there is handed to the fade helper rather than deleted here, so a fade under
    // way can end. The new one gets the same permissions-only flag.
    WindowFade::deleteWhenDone(m_panel.release());
    m_panel = std::make_unique<OnboardingPanel>(m_appState, m_permissionsOnly);
}

void OnboardingWindowController::startPermissionsOnlyObserver()
{
    // In permissions-only mode, the window closes once accessibility is granted. startObserving
    // instead waits for onboarding to be complete.
    startClosingObserver(&AppState::accessibilityGranted, &AppState::accessibilityGrantedChanged);
}

void OnboardingWindowController::startObserving()
{
    startClosingObserver(&AppState::onboardingComplete, &AppState::onboardingCompleteChanged);
}

// `watched` is the getter re-read on each check; `changed` is the signal that prompts a check.
void OnboardingWindowController::startClosingObserver(bool (AppState::*watched)() const,
                                                      void (AppState::*changed)())
{
    m_watched = watched;
    m_observation =
        connect(&m_appState, changed, this, &OnboardingWindowController::checkClosingCondition);
    // The first look comes after the current work, so the owner's show() has run by then.
    QMetaObject::invokeMethod(this, &OnboardingWindowController::checkClosingCondition,
                              Qt::QueuedConnection);
}

void OnboardingWindowController::checkClosingCondition()
{
    // With nothing watched, or once the window has closed and the connection is reset, both the
    // queued first check and later signals return here.
    if (!m_watched || !m_observation)
        return;
    // While the condition is false, the window stays and the next change signal checks again.
    if (!(m_appState.*m_watched)())
        return;
    // Closes once; the window stays with the controller until the owner lets it go.
    disconnect(m_observation);
    m_observation = {};
    dismiss();
}

void OnboardingWindowController::installActivationObserver()
{
    m_activationObserver = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                   [this](Qt::ApplicationState state) {
                                       // Only becoming active matters; going inactive or hidden is
                                       // ignored.
                                       if (state == Qt::ApplicationActive)
                                           activated();
                                   });
}

void OnboardingWindowController::activated()
{
    // No visible window means nothing to bring forward or refresh.
    if (!m_panel || !m_panel->isVisible())
        return;
    m_panel->raise();
    m_panel->activateWindow();
    platform::Permissions &permissions = *m_appState.services().permissions;
    // Both permissions are read again from the platform each time the app becomes active, so
    // anything granted while it was in the background shows up.
    m_appState.setAccessibilityGranted(permissions.isProcessTrusted());
    m_appState.setMicPermissionGranted(permissions.microphoneAuthorized());
}

void OnboardingWindowController::show(int retryCount)
{
    qCInfo(lcOnboarding, "[Onboarding] show() called (retry %d), panel: %s", retryCount,
           m_panel ? "exists" : "nil");
    // Without a panel (createPanel not yet called), nothing is shown and no retry is scheduled.
    if (!m_panel) {
        qCCritical(lcOnboarding, "[Onboarding] show() bailing — panel is nil");
        return;
    }
    if (QScreen *screen = m_screenProvider ? m_screenProvider() : nullptr) {
        const QRect visible = screen->availableGeometry();
        // A screen too small for the window (a large scale factor) gets all of it that fits;
        // the rest scrolls.
        m_panel->fitInto(visible);
        // Centring uses the frame size rather than the widget's size, so the window's decorations
        // are centred as well. For a 1920 × 1080 area and a 400 × 520 frame, the corner is (760,
        // 280).
        const QSize frame = ScreenFit::frameSize(*m_panel);
        const QRectF area(visible);
        const QPoint centred(qRound(area.center().x() - frame.width() * 0.5),
                             qRound(area.center().y() - frame.height() * 0.5));
        m_panel->move(ScreenFit::inside(QRect(centred, frame), visible));
        // The fade comes first; activation and the workspace request then bring the window and the
        // application forward.
        WindowFade::fadeIn(m_panel.get(), fadeInSeconds);
        m_panel->activateWindow();
        if (platform::Workspace *workspace = m_appState.services().workspace.get())
            workspace->activateApplication();
        const QRect shown = m_panel->frameGeometry();
        qCInfo(lcOnboarding, "[Onboarding] Panel shown, frame: (%d, %d, %d, %d)", shown.x(),
               shown.y(), shown.width(), shown.height());
        return;
    }
    // Attempts run from the caller's count up to maxRetries, each retryDelaySeconds apart. At the
    // limit, the window is never shown.
    if (retryCount >= maxRetries) {
        qCCritical(lcOnboarding,
                   "[Onboarding] show() gave up — NSScreen.main still nil after %d retries",
                   retryCount);
        return;
    }
    qCInfo(lcOnboarding, "[Onboarding] NSScreen.main nil, retrying in 0.5s (attempt %d)",
           retryCount + 1);
    // The guarded pointer lets a retry that fires after the controller is destroyed do nothing.
    QPointer<OnboardingWindowController> self(this);
    m_appState.services().scheduler->after(retryDelaySeconds, [self, retryCount] {
        if (self)
            self->show(retryCount + 1);
    });
}

void OnboardingWindowController::dismiss()
{
    // Only a visible panel fades out. The panel itself is kept until createPanel replaces it or
    // the controller is destroyed.
    if (m_panel && m_panel->isVisible())
        WindowFade::fadeOut(m_panel.get(), fadeOutSeconds);
}

std::unique_ptr<OnboardingPresenter> createOnboardingWindow(AppState &appState,
                                                            bool permissionsOnly)
{
    // Callers get the controller only through the presenter interface.
    return std::make_unique<OnboardingWindowController>(appState, permissionsOnly);
}

} // namespace ui
