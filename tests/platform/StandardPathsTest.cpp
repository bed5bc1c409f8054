// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::linux_impl::StandardPaths;

namespace {

// The owner's uid and permission bits, compared as one value so that a single expectation checks
// both.
struct Owner
{
    uid_t uid = 0;
    unsigned mode = 0;
    bool operator==(const Owner &) const = default;
};

// lstat does not follow links, so a symlink reports its own owner and mode, not those of its
// target.
Owner ownerOf(const QString &path)
{
    struct stat info = {};
    // A path that cannot be stat'ed gives uid -1 and mode 0, which never equals a real owner and
    // so fails any comparison with `mine`.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {uid_t(-1), 0};
    // Masking with 07777 keeps the permission, setuid and sticky bits but drops the file-type
    // bits, so 0700 compares equal for a directory.
    return {info.st_uid, unsigned(info.st_mode & 07777)};
}

} // namespace

TEST(StandardPaths, RecordingsLiveInAFolderOfThisUsersAloneAndNoOtherIsUsed)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.path() + QStringLiteral("/data");
    const QString runtime = root.path() + QStringLiteral("/run");
    const QString shared = root.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkdir(runtime) && QDir().mkdir(shared));
    // The runtime folder is private, like a session's; the shared one is world-writable with the
    // sticky bit, as /tmp is.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray previousTmp = qgetenv("TMPDIR");
    // Restores the three variables on every exit from the test, including an ASSERT that returns
    // early.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", previousData);
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        qputenv("TMPDIR", previousTmp);
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(shared));
    const Owner mine{::geteuid(), 0700};
    StandardPaths paths;

    // Beside the queue in the data folder, whatever the session offers, and closed again when an
    // earlier run left it open.
    const QString recordings = data + QStringLiteral("/Parlovox/recordings");
    EXPECT_EQ(paths.temporaryDirectory(), recordings);
    EXPECT_EQ(ownerOf(recordings), mine);
    // Loosening the folder to 0755 lets the next call show that it tightens the folder back to
    // 0700 and stays in the data folder with XDG_RUNTIME_DIR unset.
    ASSERT_EQ(::chmod(QFile::encodeName(recordings).constData(), 0755), 0);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(paths.temporaryDirectory(), recordings);
    EXPECT_EQ(ownerOf(recordings), mine);

    // The folders earlier versions recorded into are named only while they are this user's own
    // folders, and never made.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString inRuntime = runtime + QStringLiteral("/parlovox");
    const QString inShared = shared + QStringLiteral("/parlovox-") + QString::number(::geteuid());
    // Those of this test's (the machine's own runtime folder may hold one as well).
    const auto earlier = [&] {
        QStringList folders = paths.earlierTemporaryDirectories();
        // Only folders under this test's root are compared.
        folders.removeIf([&](const QString &folder) { return !folder.startsWith(root.path()); });
        return folders;
    };
    EXPECT_EQ(earlier(), QStringList());
    ASSERT_TRUE(QDir().mkdir(inRuntime) && QDir().mkdir(inShared));
    // Both folders exist and belong to this user, so both are listed, runtime first.
    EXPECT_EQ(earlier(), QStringList({inRuntime, inShared}));
    ASSERT_EQ(::chown(QFile::encodeName(inShared).constData(), 4242, 4242), 0);
    ASSERT_TRUE(QDir(inRuntime).removeRecursively());
    ASSERT_TRUE(QFile::link(recordings, inRuntime));
    // The foreign-owned shared folder and the runtime path, now a symlink, are both left out.
    EXPECT_EQ(earlier(), QStringList());

    // Planted by another user, or as a link to a folder elsewhere: refused, untouched.
    ASSERT_EQ(::chown(QFile::encodeName(recordings).constData(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(recordings).constData(), 0777), 0);
    // A foreign owner makes temporaryDirectory give an empty string; the check after it shows the
    // folder's owner and mode were not changed.
    EXPECT_EQ(paths.temporaryDirectory(), QString());
    EXPECT_EQ(ownerOf(recordings), (Owner{4242, 0777}));
    ASSERT_TRUE(QDir(recordings).removeRecursively());
    const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(elsewhere, recordings));
    // A link in place of the folder is refused as well, and its target keeps mode 0755.
    EXPECT_EQ(paths.temporaryDirectory(), QString());
    EXPECT_EQ(ownerOf(elsewhere), (Owner{::geteuid(), 0755}));
}
