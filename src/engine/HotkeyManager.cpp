// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotkeyManager.h"

#include "GlobalShortcuts/HotKeyHandlers.h"
#include "GlobalShortcuts/ModuleContext.h"
#include "GlobalShortcuts/Name.h"
#include "GlobalShortcuts/Notifier.h"
#include "GlobalShortcuts/Shortcut.h"
#include "GlobalShortcuts/Storage.h"
#include "engine/AppState.h"
#include "engine/EngineLogging.h"
#include "platform/EventMonitors.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

HotkeyManager::HotkeyManager(AppState *appState, QObject *parent)
    : QObject(parent), m_appState(appState)
{}

HotkeyManager::~HotkeyManager() = default;

GlobalShortcuts::Name HotkeyManager::shortcutName()
{
    // A name is a value compared by its text; making it afresh is the same name every time.
    return GlobalShortcuts::Name(QStringLiteral("parlovox"));
}

void HotkeyManager::configure(bool useFnKey)
{
    // Names live in the shortcut module's context; without one there is no shortcut to use.
    const bool hasShortcutModule = GlobalShortcuts::ModuleContext::installed() != nullptr;
    // A recording started by a trigger ends at that trigger's release, whatever the setting
    // does meanwhile; the other trigger's hooks never bring that release.
    if (m_triggerHeld && useFnKey != m_usesFnKey)
        watchOwedRelease();
    m_usesFnKey = useFnKey;
    if (useFnKey) {
        // The recorded combination stays stored but no longer triggers anything.
        if (hasShortcutModule)
            GlobalShortcuts::disable(QList<GlobalShortcuts::Name>{shortcutName()});
        installFnMonitors();
        return;
    }
    removeFnMonitors();
    if (!hasShortcutModule) {
        qCCritical(lcHotkeyManager,
                   "[HotkeyManager] The shortcut module is not set up: no shortcut can trigger");
        return;
    }
    // A combination changed or cleared while held no longer brings its release either.
    connect(&GlobalShortcuts::ModuleContext::installed()->notifier(),
            &GlobalShortcuts::Notifier::shortcutByNameDidChange, this,
            &HotkeyManager::shortcutChanged, Qt::UniqueConnection);
    // Earlier switches to this mode left their handlers attached; AppState ignores a start
    // unless idle and a stop unless recording, so one press still makes one recording.
    const QPointer<HotkeyManager> self(this);
    GlobalShortcuts::onKeyDown(shortcutName(), [self] {
        if (!self || !self->m_appState)
            return;
        const std::optional<GlobalShortcuts::Shortcut> shortcut =
            GlobalShortcuts::getShortcut(shortcutName());
        self->triggerPressed(shortcut ? std::optional<quint16>(quint16(shortcut->carbonKeyCode()))
                                      : std::nullopt);
    });
    GlobalShortcuts::onKeyUp(shortcutName(), [self] {
        if (self && self->m_appState)
            self->triggerReleased();
    });
}

void HotkeyManager::triggerPressed(std::optional<quint16> keyCode)
{
    m_heldKeyCode = keyCode;
    setTriggerHeld(true);
    m_appState->startRecording();
}

void HotkeyManager::triggerReleased()
{
    m_owedReleasePending = false;
    m_owedRelease.reset();
    m_owedLocalRelease.reset();
    releaseHeldTrigger();
}

void HotkeyManager::releaseHeldTrigger()
{
    m_heldKeyCode.reset();
    setTriggerHeld(false);
    if (m_appState)
        m_appState->stopRecording();
}

void HotkeyManager::shortcutChanged(const GlobalShortcuts::Name &name)
{
    if (name == shortcutName() && m_triggerHeld && !m_usesFnKey)
        watchOwedRelease();
}

void HotkeyManager::watchOwedRelease()
{
    if (m_owedReleasePending)
        return;
    m_owedRelease.reset();
    m_owedLocalRelease.reset();
    platform::EventMonitors *monitors =
        m_appState ? m_appState->services().eventMonitors.get() : nullptr;
    const std::optional<quint16> keyCode = m_heldKeyCode;
    if (monitors && keyCode) {
        const QPointer<HotkeyManager> self(this);
        const platform::EventMask mask =
            flagsChangedMask | platform::eventMask(platform::Event::Type::keyUp);
        const auto released = [self, code = *keyCode](const platform::Event &event) {
            const bool isRelease =
                code == fnKeyCode
                    ? event.type == platform::Event::Type::flagsChanged &&
                          event.keyCode == fnKeyCode && (event.modifierFlags & functionFlag) == 0
                    : event.type == platform::Event::Type::keyUp && event.keyCode == code;
            if (self && self->m_owedReleasePending && isRelease)
                self->owedReleaseSeen();
        };
        m_owedRelease = monitors->addGlobalMonitor(mask, released);
        m_owedLocalRelease = monitors->addLocalMonitor(mask, [released](const auto &event) {
            released(event);
            return true;
        });
    }
    m_owedReleasePending = m_owedRelease || m_owedLocalRelease;
    // Nothing could watch for it: the recording ends now rather than never.
    if (!m_owedReleasePending)
        triggerReleased();
}

void HotkeyManager::owedReleaseSeen()
{
    m_owedReleasePending = false;
    // The monitor that saw it is still calling us: it is let go of on a later turn.
    const QPointer<HotkeyManager> self(this);
    m_appState->services().scheduler->after(0, [self] {
        if (self && !self->m_owedReleasePending) {
            self->m_owedRelease.reset();
            self->m_owedLocalRelease.reset();
        }
    });
    releaseHeldTrigger();
}

void HotkeyManager::installFnMonitors()
{
    // Either monitor present means the pair was installed (the global one may be unavailable).
    if (m_fnMonitor || m_fnLocalMonitor || !m_appState)
        return;
    platform::EventMonitors *monitors = m_appState->services().eventMonitors.get();
    if (!monitors)
        return;
    const QPointer<HotkeyManager> self(this);
    // Sees the key while another program is in front.
    m_fnMonitor =
        monitors->addGlobalMonitor(flagsChangedMask, [self](const platform::Event &event) {
            if (self)
                self->handleFnFlagsChanged(event);
        });
    // Sees it while the program itself is, and hands the event on to its windows.
    m_fnLocalMonitor =
        monitors->addLocalMonitor(flagsChangedMask, [self](const platform::Event &event) {
            if (self)
                self->handleFnFlagsChanged(event);
            return true;
        });
}

void HotkeyManager::removeFnMonitors()
{
    m_fnMonitor.reset();
    m_fnLocalMonitor.reset();
}

void HotkeyManager::handleFnFlagsChanged(const platform::Event &event)
{
    if (event.keyCode != fnKeyCode || !m_appState)
        return; // other modifier keys never trigger
    const bool pressed = (event.modifierFlags & functionFlag) != 0;
    // AppState is called on a later turn of the event loop, never inside the monitor itself.
    const QPointer<HotkeyManager> self(this);
    m_appState->services().scheduler->after(0, [self, pressed] {
        if (!self || !self->m_appState)
            return;
        if (pressed)
            self->triggerPressed(fnKeyCode);
        else
            self->triggerReleased();
    });
}

void HotkeyManager::setTriggerHeld(bool held)
{
    if (held == m_triggerHeld)
        return;
    m_triggerHeld = held;
    Q_EMIT triggerHeldChanged(held);
}
