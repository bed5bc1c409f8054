// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RecordingRelease.h"

#include "engine/TranscriptionLogger.h"
#include "platform/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

const QString kSuffix = QStringLiteral(".release-");

// rename(2) within one folder: QFile::rename would fall back to a copy on any failure.
bool renameInPlace(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Enough of the record's hash that a record of another recording at the same length (a log
// written meanwhile by another run) is never taken for this one's.
QString fingerprint(const QByteArray &record)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(record, QCryptographicHash::Sha256).left(8).toHex());
}

} // namespace

bool RecordingRelease::logAndRemove(TranscriptionLogger &logger, const QString &recordingPath,
                                    const QByteArray &record)
{
    const QString released = recordingPath + kSuffix + QString::number(logger.length()) +
                             QLatin1Char('-') + fingerprint(record);
    const bool renamed = renameInPlace(recordingPath, released);
    if (!logger.write(record)) {
        // The log is the proof of delivery: without the record the recording is not delivered.
        if (renamed)
            renameInPlace(released, recordingPath);
        return false;
    }
    // A failure is ignored: the next start settles a renamed recording all the same.
    QFile::remove(renamed ? released : recordingPath);
    return true;
}

RecordingRelease::Settled RecordingRelease::settle(const TranscriptionLogger &logger,
                                                   const QString &folder)
{
    // An earlier version named a renamed recording by the length alone.
    static const QRegularExpression releasedName(
        QStringLiteral("^(.+)%1(\\d{1,18})(?:-([0-9a-f]{16}))?$")
            .arg(QRegularExpression::escape(kSuffix)));
    Settled settled;
    // Without a folder of our own there is nothing to settle, and an empty path would be the
    // working directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return settled;
    QDir directory(folder);
    const QStringList names = directory.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = releasedName.match(name);
        if (!match.hasMatch())
            continue;
        // Checked first: what another user put here is neither removed nor renamed.
        if (!platform::PrivateFiles::isOwnEntry(directory.filePath(name))) {
            settled.foreign.append(directory.filePath(name));
            continue;
        }
        const QString recording = match.captured(1);
        const QByteArray record = logger.recordAt(match.captured(2).toLongLong());
        const bool logged = !record.isEmpty() && (match.captured(3).isEmpty() ||
                                                  fingerprint(record) == match.captured(3));
        if (logged) {
            if (directory.remove(name))
                settled.logged.append(recording);
        } else if (!QFileInfo::exists(directory.filePath(recording))) {
            renameInPlace(directory.filePath(name), directory.filePath(recording));
        }
    }
    return settled;
}
