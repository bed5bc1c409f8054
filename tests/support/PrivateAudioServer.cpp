// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PrivateAudioServer.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>

namespace testsupport {

// Writes the start-up script when the object is made, before any start: the native protocol on
// this folder's own socket with anonymous access, then the caller's module lines after it.
PrivateAudioServer::PrivateAudioServer(const QString &folder, const QByteArray &modules)
    : m_folder(folder)
{
    // The runtime folder becomes XDG_RUNTIME_DIR in start(), so it has to exist before the daemon
    // runs.
    QDir(folder).mkpath(QStringLiteral("runtime"));
    QFile config(folder + QStringLiteral("/pulse.pa"));
    config.open(QIODevice::WriteOnly);
    config.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                 socket().toUtf8() + "\n" + modules);
}

PrivateAudioServer::~PrivateAudioServer()
{
    // Resumes a frozen daemon, kills it and waits for it to finish, so the process ends with the
    // object.
    kill();
}

QString PrivateAudioServer::socket() const
{
    return m_folder + QStringLiteral("/pulse.socket");
}

bool PrivateAudioServer::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_RUNTIME_DIR point into the folder so the daemon keeps its files there;
    // PULSE_SERVER is dropped so the environment names no other server.
    env.insert(QStringLiteral("HOME"), m_folder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    // The desktop's own server holds the well-known session bus name, on which a second one
    // would give up at once: no session bus for this one (the X display would lead it to one).
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default script and -F loads pulse.pa instead; staying in the foreground lets
    // m_daemon track the process, and it never exits when idle.
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("-F"),
                    m_folder + QStringLiteral("/pulse.pa"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no")});
    // A started process is not yet serving: pactl info is retried for up to 5000 ms until the
    // socket answers, and the merged output explains a failure.
    const bool up = m_daemon.waitForStarted() &&
                    waitUntil([&] { return control({QStringLiteral("info")}); }, 5000);
    if (!up)
        ADD_FAILURE() << m_daemon.readAll().toStdString();
    return up;
}

void PrivateAudioServer::freeze(bool frozen)
{
    // SIGSTOP pauses the process so its clients get no answers until SIGCONT; with no process
    // running there is nothing to signal.
    if (m_daemon.state() != QProcess::NotRunning)
        ::kill(pid_t(m_daemon.processId()), frozen ? SIGSTOP : SIGCONT);
}

void PrivateAudioServer::kill()
{
    freeze(false);
    m_daemon.kill();
    m_daemon.waitForFinished();
}

bool PrivateAudioServer::control(const QStringList &arguments, QByteArray *output)
{
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Aims pactl at this server's socket rather than at whatever server the environment names.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket());
    pactl.setProcessEnvironment(env);
    pactl.start(QStringLiteral("pactl"), arguments);
    // Succeeds only when pactl ends normally within 3000 ms with exit code 0; its output is still
    // read after a failure.
    const bool done = pactl.waitForFinished(3000) && pactl.exitStatus() == QProcess::NormalExit &&
                      pactl.exitCode() == 0;
    if (output)
        *output = pactl.readAllStandardOutput();
    return done;
}

bool PrivateAudioServer::unload(const QByteArray &text)
{
    QByteArray modules;
    if (!control({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")},
                 &modules))
        return false;
    // Each line starts with the module index before a tab and the first line mentioning text wins:
    // with text "mic", a line "7\tmodule-null-sink\tsink_name=mic" unloads module 7. No match
    // returns false.
    for (const QByteArray &line : modules.split('\n'))
        if (line.contains(text))
            return control(
                {QStringLiteral("unload-module"), QString::fromUtf8(line.split('\t').value(0))});
    return false;
}

} // namespace testsupport
