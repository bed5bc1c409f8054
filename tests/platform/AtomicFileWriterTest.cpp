// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

std::string readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// No file of this process may grow past `limit` bytes while the object lives: the system then
// writes what fits and refuses the rest, a short write that sets no error, as on a disk that
// fills up during the write.
class NearlyFullDisk final
{
public:
    explicit NearlyFullDisk(rlim_t limit) : m_previousSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        struct rlimit nearlyFull = m_previous;
        nearlyFull.rlim_cur = limit;
        m_armed = ::setrlimit(RLIMIT_FSIZE, &nearlyFull) == 0;
    }
    ~NearlyFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }
    NearlyFullDisk(const NearlyFullDisk &) = delete;
    NearlyFullDisk &operator=(const NearlyFullDisk &) = delete;

    bool armed() const { return m_armed; }

private:
    struct rlimit m_previous = {};
    void (*m_previousSignal)(int);
    bool m_armed = false;
};

TEST(AtomicFileWriter, AWriteTheDiskCutsShortFailsAndLeavesEveryFileAsItWas)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.jsonl"));
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    const QString entry = dir.filePath(QStringLiteral("entry.json"));
    const QByteArray firstLine = "{\"text\":\"first\"}\n";
    const QByteArray oldSettings = "{\"autoPaste\":true}";
    // Larger than Qt's write buffer, so even a buffered file hands it to the system in one go.
    const QByteArray bytes(64 * 1024, 'x');
    const platform::AtomicFileWriter writer;
    ASSERT_EQ(writer.append(log, firstLine), std::nullopt);
    ASSERT_EQ(writer.replace(settings, oldSettings), std::nullopt);

    std::optional<QString> appended;
    std::optional<QString> replaced;
    std::optional<QString> created;
    {
        NearlyFullDisk disk(firstLine.size() + 100);
        ASSERT_TRUE(disk.armed());
        appended = writer.append(log, bytes);
        replaced = writer.replace(settings, bytes);
        created = writer.create(entry, bytes);
    }

    // Each gets out what fits under the limit: 100 bytes after the log's first line, as many as
    // the limit from the start of a temporary file.
    const auto shortWrite = [&bytes](qsizetype written) {
        return QStringLiteral("Only %1 of %2 bytes written").arg(written).arg(bytes.size());
    };
    EXPECT_EQ(appended, shortWrite(100));
    EXPECT_EQ(readFile(log), firstLine.toStdString()) << "what got out is cut off again";
    EXPECT_EQ(replaced, shortWrite(firstLine.size() + 100));
    EXPECT_EQ(readFile(settings), oldSettings.toStdString());
    EXPECT_EQ(created, shortWrite(firstLine.size() + 100));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::Files | QDir::Hidden, QDir::Name)
                  .join(QLatin1Char(' '))
                  .toStdString(),
              "log.jsonl settings.json")
        << "no temporary file is left behind";
}

} // namespace
