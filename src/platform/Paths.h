// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the program keeps its files. Callers append their own "Parlovox" folder.
class Paths
{
public:
    virtual ~Paths() = default;

    // The per-user application-support root (for example ~/.local/share).
    virtual QString applicationSupportDirectory() const = 0;
    // The folder recordings are written to and kept in until delivered: the same at every start
    // and surviving the end of a session, so a recording is never left where the next start
    // does not look or where the system empties it.
    virtual QString temporaryDirectory() const = 0;
    // Folders an earlier version recorded into, that may still hold its recordings: only those
    // that exist and belong to this user. None by default.
    virtual QStringList earlierTemporaryDirectories() const { return {}; }
};

} // namespace platform
