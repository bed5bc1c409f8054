// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TranscriptionLogger;

// A recording whose outcome reached the transcription log must never be uploaded again, and one
// whose outcome did not must never be lost. Between the record and the removal of the file a kill
// would leave both, and the next start would transcribe the recording a second time. So the file
// is first renamed out of the recovery's reach, under a name that holds the log's length at that
// moment and a fingerprint of the very record about to be written there
// ("<recording>.release-<length>-<fingerprint>"), then the record is written, then the file
// removed. The next start settles a renamed recording by that name: the log holds its record at
// that length (the file goes), or it does not (the file gets its name back and is recovered like
// any other). A record could not be written: the file gets its name back at once and stays.
class RecordingRelease final
{
public:
    // Writes `record` (made by `logger`) to the log and removes the recording. Returns false and
    // leaves the recording where it was, under its own name, when the record could not be written.
    static bool logAndRemove(TranscriptionLogger &logger, const QString &recordingPath,
                             const QByteArray &record);

    struct Settled
    {
        // The names of the recordings removed because their record was logged.
        QStringList logged;
        // The paths of renamed recordings another user owns: left alone.
        QStringList foreign;
    };
    static Settled settle(const TranscriptionLogger &logger, const QString &folder);
};
