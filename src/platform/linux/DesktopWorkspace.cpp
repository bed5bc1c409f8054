// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopWorkspace.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

// Messages below info level are off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcWorkspace, "parlovox.workspace", QtInfoMsg)

namespace platform::linux_impl {

namespace {

// One candidate: an executable name searched for on PATH, and the arguments that open its relevant
// pane.
struct SettingsProgram
{
    const char *program;
    QStringList arguments;
};

// In order of preference; the first one installed is used.
QList<SettingsProgram> soundSettingsPrograms()
{
    // Desktop-specific tools come first; pavucontrol, which does not depend on a desktop, comes
    // last.
    return {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"cinnamon-settings", {QStringLiteral("sound")}},
        {"kcmshell6", {QStringLiteral("kcm_pulseaudio")}},
        {"kcmshell5", {QStringLiteral("kcm_pulseaudio")}},
        {"mate-volume-control", {}},
        // Its input devices tab.
        {"pavucontrol", {QStringLiteral("--tab=4")}},
    };
}

QList<SettingsProgram> keyboardSettingsPrograms()
{
    return {
        {"gnome-control-center", {QStringLiteral("keyboard")}},
        {"cinnamon-settings", {QStringLiteral("keyboard")}},
        {"kcmshell6", {QStringLiteral("kcm_keyboard")}},
        {"kcmshell5", {QStringLiteral("kcm_keyboard")}},
        {"xfce4-keyboard-settings", {}},
        {"mate-keyboard-properties", {}},
        {"lxqt-config-input", {}},
    };
}

} // namespace

DesktopWorkspace::DesktopWorkspace(QString version) : m_version(std::move(version)) {}

DesktopWorkspace::~DesktopWorkspace()
{
    // An open dialog is deleted through the event loop. One the user already closed has deleted
    // itself, and the QPointer then reads null.
    if (m_about)
        m_about->deleteLater();
}

bool DesktopWorkspace::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopWorkspace::openInTextEditor(const QString &filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

bool DesktopWorkspace::openPrivacySettings(PrivacyPane pane)
{
    // Microphone access is the sound server's input devices; the other grants come with the
    // X session and keyboard set-up.
    const bool sound = pane == PrivacyPane::Microphone;
    // Microphone selects the sound programs; every other pane selects the keyboard programs.
    for (const SettingsProgram &candidate :
         sound ? soundSettingsPrograms() : keyboardSettingsPrograms()) {
        // An empty path means the program is not installed, so the next candidate is tried.
        const QString path = QStandardPaths::findExecutable(QLatin1String(candidate.program));
        if (path.isEmpty())
            continue;
        // True as soon as one starts, without waiting for it. One that is found but fails to start
        // is logged, and the search goes on.
        if (QProcess::startDetached(path, candidate.arguments))
            return true;
        qCCritical(lcWorkspace, "[Workspace] %s did not start", candidate.program);
    }
    // Reached when no candidate is installed or every installed one failed to start.
    qCInfo(lcWorkspace, "[Workspace] No %s settings program is installed",
           sound ? "sound" : "keyboard");
    return false;
}

void DesktopWorkspace::activateApplication()
{
    // Every visible top-level widget is raised and activated, except those flagged not to accept
    // focus.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            continue;
        window->raise();
        window->activateWindow();
    }
}

void DesktopWorkspace::showAboutPanel()
{
    // At most one About box exists: an open one is reused, otherwise a new one is made without a
    // parent.
    if (!m_about)
        m_about = new AboutDialog(m_version); // deletes itself on close
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void DesktopWorkspace::terminate()
{
    // Asks the event loop to end; this returns before the application actually quits.
    QCoreApplication::quit();
}

} // namespace platform::linux_impl
