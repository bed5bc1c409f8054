// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/HotKeyHandlers.h"
#include "GlobalShortcuts/ModuleContext.h"
#include "ParlovoxApp.h"
#include "engine/EngineLogging.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/TerminationSignalQuitter.h"
#include "ui/kit/DialogPresenter.h"
#include "ui/kit/ThemeStyle.h"

#include <QApplication>

#include <cstdio>

using platform::linux_impl::InstanceLock;

namespace {

// False when another copy holds the lock: that copy would have its files cleaned up under it.
bool mayRun(const InstanceLock &lock, const QString &path, const char *heldElsewhereMessage)
{
    if (lock.status() == InstanceLock::Status::heldElsewhere) {
        std::fputs(heldElsewhereMessage, stderr);
        std::fflush(stderr);
        qCCritical(lcApp, "[App] Another Parlovox holds %s; exiting", qUtf8Printable(path));
        return false;
    }
    if (lock.status() == InstanceLock::Status::unavailable)
        qCCritical(lcApp, "[App] Cannot lock %s (%s); starting without the single-copy check",
                   qUtf8Printable(path), qUtf8Printable(lock.errorString()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything is read or written: a second copy would clean up the first one's files.
    const QString lockPath = InstanceLock::defaultFilePath();
    const InstanceLock instanceLock(lockPath);
    if (!mayRun(instanceLock, lockPath, "Parlovox is already running in this session.\n"))
        return 1;
    // The recordings folder is the user's, whatever the session: a copy started in another
    // session would recover the recordings this one is making and uploading.
    const QString userLockPath = InstanceLock::userFilePath();
    const InstanceLock userLock(userLockPath);
    if (!mayRun(userLock, userLockPath, "Parlovox is already running in another session.\n"))
        return 1;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlovox"));
    QApplication::setOrganizationName(QStringLiteral("Parlovox"));
    QApplication::setQuitOnLastWindowClosed(false);
    ui::ThemeStyle::install();

    auto services = platform::linux_impl::createLinuxServices();
    // Declared after the services, so they go first at exit.
    GlobalShortcuts::ModuleContext shortcuts(*services);
    GlobalShortcuts::HotKeyHandlers hotKeyHandlers(shortcuts, *services->hotKeys);
    // The recorder's alerts go through the windows' dialog seam like every other alert.
    shortcuts.setAlertPresenter(&ui::DialogPresenter::presentRecorderAlert);
    ParlovoxApp parlovox(*services);
    parlovox.showScenes();
    platform::linux_impl::TerminationSignalQuitter quitOnSignal;
    return QApplication::exec();
}
