// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// A PulseAudio daemon of a test's own in `folder`, loading `modules` (lines of its start-up
// script) behind its socket; a test starts, freezes, kills and changes it under the program.
class PrivateAudioServer final
{
public:
    PrivateAudioServer(const QString &folder, const QByteArray &modules);
    ~PrivateAudioServer();

    QString socket() const;
    // Starts the daemon and waits until it answers; a failure is added to the running test.
    bool start();
    // Stops the server without ending it, as a server that hangs.
    void freeze(bool frozen);
    void kill();
    // Runs pactl against this server.
    bool control(const QStringList &arguments, QByteArray *output = nullptr);
    // Unloads the module whose arguments mention `text`, as unplugging its device does.
    bool unload(const QByteArray &text);

private:
    QString m_folder;
    QProcess m_daemon;
};

} // namespace testsupport
