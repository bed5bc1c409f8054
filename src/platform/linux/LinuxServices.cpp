// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxServices.h"

#include "AppcastUpdater.h"
#include "BuildInfo.h"
#include "CanberraSoundPlayer.h"
#include "DesktopWorkspace.h"
#include "InstalledBundle.h"
#include "JsonFileUserDefaults.h"
#include "LinuxEventMonitors.h"
#include "LinuxPermissions.h"
#include "PulseAudioInput.h"
#include "PulseAudioServer.h"
#include "QtClipboardPasteboard.h"
#include "QtScheduler.h"
#include "QtUpdateDialog.h"
#include "SelectionHandover.h"
#include "SentryCrashReporter.h"
#include "StandardPaths.h"
#include "X11HotKeyService.h"
#include "X11Keyboard.h"
#include "X11WindowSystem.h"
#include "XTestKeyEventPoster.h"
#include "XdgAutostartLoginItem.h"
#include "XdotoolScriptRunner.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>

namespace platform::linux_impl {

// Fills each Services field. Objects handed to others are made first: paths before the crash
// reporter, and userDefaults, scheduler and workspace before the updater, which is given
// references to them.
std::unique_ptr<Services> createLinuxServices()
{
    auto services = std::make_unique<Services>();
    services->scheduler = std::make_unique<QtScheduler>();
    services->userDefaults =
        std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::defaultFilePath());
    services->bundle = std::make_unique<InstalledBundle>();
    services->paths = std::make_unique<StandardPaths>();
    services->crashReporter = std::make_unique<SentryCrashReporter>(
        services->paths->applicationSupportDirectory() + QStringLiteral("/Parlovox/crashes"),
        QStringLiteral("parlovox@" PARLOVOX_VERSION));
    services->workspace = std::make_unique<DesktopWorkspace>(QStringLiteral(PARLOVOX_VERSION));
    // A bundle without a feed entry leaves the updater with an empty URL rather than no updater.
    const std::optional<QJsonValue> feed = services->bundle->infoValue(QStringLiteral("SUFeedURL"));
    services->updater = std::make_unique<AppcastUpdater>(
        feed ? QUrl(feed->toString()) : QUrl(),
        AppcastUpdater::Installed{QStringLiteral(PARLOVOX_BUILD_NUMBER),
                                  QStringLiteral(PARLOVOX_VERSION)},
        *services->userDefaults, *services->scheduler, *services->workspace,
        std::make_unique<QtUpdateDialog>(), AppcastUpdater::Limits{});
    // One connection to the audio server serves recording and the microphone's status.
    const auto audioServer = std::make_shared<PulseAudioServer>();
    // The same server object goes to the permissions below, so the microphone status they report
    // is what this recorder's connection last heard, not a second connection's view.
    services->audioInput = std::make_unique<PulseAudioInput>(audioServer);
    services->soundPlayer = std::make_unique<CanberraSoundPlayer>();
    // A paste keystroke waits until the programs around have seen the text go on a clipboard.
    const auto handover = std::make_shared<SelectionHandover>();
    // Both pasteboards and the key poster share one handover, so a paste keystroke can wait on
    // text put on either the clipboard or the primary selection.
    services->pasteboard = std::make_unique<QtClipboardPasteboard>(QClipboard::Clipboard, handover);
    services->primarySelection =
        std::make_unique<QtClipboardPasteboard>(QClipboard::Selection, handover);
    services->keyEventPoster = std::make_unique<XTestKeyEventPoster>(handover);
    services->scriptRunner = std::make_unique<XdotoolScriptRunner>();
    // Hot keys, event monitors, keyboard and window system each get no shared object here;
    // whatever they share with one another is not arranged in this function.
    services->hotKeys = std::make_unique<X11HotKeyService>();
    services->eventMonitors = std::make_unique<LinuxEventMonitors>();
    services->keyboard = std::make_unique<X11Keyboard>();
    services->permissions = std::make_unique<LinuxPermissions>(audioServer);
    services->windowSystem = std::make_unique<X11WindowSystem>();
    // The executable's path comes from QCoreApplication, so this function is meant to run once the
    // application object exists; the autostart entry then launches that same file.
    services->loginItem =
        std::make_unique<XdgAutostartLoginItem>(XdgAutostartLoginItem::defaultAutostartDirectory(),
                                                QCoreApplication::applicationFilePath());
    return services;
}

} // namespace platform::linux_impl
