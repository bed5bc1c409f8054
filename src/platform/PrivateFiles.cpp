// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Read, write and execute for the owner only (0700). narrow() also uses this as a mask on files,
// which keeps only their owner bits.
constexpr QFileDevice::Permissions folderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Only ever narrower: a file the user made read-only stays read-only.
bool narrow(const QFileInfo &entry)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions current = entry.permissions();
    // With no group or other bit set, the entry is left untouched and counts as narrowed.
    if (!(current & others))
        return true;
    // Masking only removes bits: 0644 becomes 0600, and a read-only 0444 becomes 0400, never
    // writable.
    return QFile::setPermissions(entry.filePath(), current & folderPermissions);
}

} // namespace

bool PrivateFiles::narrowFolder(const QString &path)
{
    const QFileInfo folder(path);
    // setPermissions follows links: a link could point it at anything.
    if (folder.isSymLink() || !folder.isDir())
        return true;
    bool narrowed = narrow(folder);
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries)
        narrowed = narrow(entry) && narrowed;
    return narrowed;
}

bool PrivateFiles::isOwnEntry(const QString &path)
{
    struct stat info = {};
    // lstat looks at the entry itself, and a missing entry gives false. The owner is compared with
    // the effective user id.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == ::geteuid();
}

bool PrivateFiles::makeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    // This walks up from the cleaned absolute path, collecting each missing ancestor outermost
    // first. It stops at the first existing one, or at the root, whose parent is itself.
    for (QString next = folder; !QFileInfo::exists(next);) {
        missing.prepend(next);
        const QString parent = QFileInfo(next).path();
        if (parent == next)
            break;
        next = parent;
    }
    // Made with the mode at once: a folder created 0755 and tightened later is open meanwhile.
    for (const QString &created : std::as_const(missing))
        QDir().mkdir(created, folderPermissions);
    // This also tightens a folder that already existed.
    return QFileInfo(folder).isDir() && QFile::setPermissions(folder, folderPermissions);
}

} // namespace platform
