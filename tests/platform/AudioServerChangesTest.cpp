// SPDX-License-Identifier: GPL-3.0-or-later
// Records for real through an audio server of the test's own, which the test starts late, changes
// and kills under the recorder, as a user's desktop does when a headset is unplugged or the sound
// server is restarted.
#include "engine/AudioRecorder.h"
#include "platform/linux/CanberraSoundPlayer.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseAudioServer.h"
#include "platform/linux/QtScheduler.h"

#include "support/EventLoop.h"
#include "support/PrivateAudioServer.h"
#include "support/TempPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/types.h>

using platform::linux_impl::CanberraSoundPlayer;
using platform::linux_impl::LinuxPermissions;
using platform::linux_impl::PulseAudioInput;
using platform::linux_impl::PulseAudioServer;
using platform::linux_impl::QtScheduler;
using testsupport::PrivateAudioServer;
using testsupport::TempPaths;

namespace {

// Fails the test run when the main thread stops turning its event loop for seconds: a program
// waiting for the audio server would hang here rather than let the test see it.
class MainLoopWatchdog
{
public:
    MainLoopWatchdog()
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this] { m_lastBeat = now(); });
        m_beat.start(20);
        m_lastBeat = now();
        m_thread = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (now() - m_lastBeat > 4000) {
                    std::fputs("The main thread stopped for 4 s: it waits for the audio server\n",
                               stderr);
                    std::abort();
                }
            }
        });
    }
    ~MainLoopWatchdog()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    QTimer m_beat;
    std::atomic<qint64> m_lastBeat{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Two microphones, each fed by a sink of its own.
QByteArray twoMicrophones()
{
    QByteArray modules;
    for (const char *side : {"left", "right"})
        modules += QByteArray("load-module module-null-sink rate=16000 channels=1 sink_name=") +
                   side + "\nload-module module-remap-source source_name=" + side +
                   "_mic master=" + side + ".monitor\n";
    return modules + "set-default-source left_mic\n";
}

// 4 s of a loud 440 Hz tone.
QString writeTone(const QString &folder)
{
    const QString path = folder + QStringLiteral("/tone.wav");
    QByteArray samples;
    for (int i = 0; i < 4 * 16000; ++i) {
        const qint16 value = qint16(16000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        samples.append(reinterpret_cast<const char *>(&value), 2);
    }
    QByteArray header("RIFF....WAVEfmt ");
    const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    header += u32(16) + u16(1) + u16(1) + u32(16000) + u32(32000) + u16(2) + u16(16) + "data" +
              u32(quint32(samples.size()));
    header.replace(4, 4, u32(quint32(36 + samples.size())));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(header + samples);
    return path;
}

int peakOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll().mid(44);
    int peak = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(data.constData() + i))));
    return peak;
}

class AudioServerChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            GTEST_SKIP() << "needs pulseaudio";
        m_previousServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + m_server.socket().toUtf8());
        m_tone = writeTone(m_paths.root());
    }
    void TearDown() override
    {
        m_player.kill();
        m_player.waitForFinished();
        qputenv("PULSE_SERVER", m_previousServer);
    }

    bool askForMicrophone(LinuxPermissions &permissions)
    {
        std::optional<bool> answer;
        permissions.requestMicrophoneAccess([&](bool granted) { answer = granted; });
        return testsupport::waitUntil([&] { return answer.has_value(); }, 6000) && *answer;
    }

    // Holds the trigger while the tone plays into `sink`: the recording must catch it.
    int dictate(AudioRecorder &recorder, const QString &sink)
    {
        if (const std::optional<QString> failure = recorder.startRecording()) {
            ADD_FAILURE() << "the recording did not start: " << failure->toStdString();
            return -1;
        }
        m_player.start(
            QStringLiteral("paplay"),
            {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=") + sink, m_tone},
            QIODevice::ReadOnly);
        const QString path = recorder.currentPath().value_or(QString());
        testsupport::waitUntil([&] { return peakOf(path) > 8000; }, 6000);
        m_player.kill();
        m_player.waitForFinished();
        const std::optional<QString> file = recorder.stopRecording();
        return file ? peakOf(*file) : -1;
    }

    TempPaths m_paths;
    PrivateAudioServer m_server{m_paths.root(), twoMicrophones()};
    QByteArray m_previousServer;
    QString m_tone;
    QProcess m_player;
};

TEST_F(AudioServerChangesTest, EachPressRecordsFromTheDefaultMicrophoneOfTheMomentAndNothingWaits)
{
    MainLoopWatchdog watchdog;
    const auto audioServer = std::make_shared<PulseAudioServer>();
    PulseAudioInput input(audioServer);
    LinuxPermissions permissions(audioServer);
    QtScheduler scheduler;
    AudioRecorder recorder(input, scheduler, m_paths);

    // No audio server yet, as for a program started before it at login: a press says so at once.
    EXPECT_FALSE(askForMicrophone(permissions));
    EXPECT_FALSE(permissions.microphoneAuthorized());
    const std::optional<QString> refused = recorder.startRecording();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->startsWith(QStringLiteral("No microphone available")))
        << refused->toStdString();
    EXPECT_EQ(recorder.stopRecording(), std::nullopt);

    // The server starts: it is found without being asked, and used.
    ASSERT_TRUE(m_server.start());
    EXPECT_TRUE(testsupport::waitUntil([&] { return permissions.microphoneAuthorized(); }, 5000));
    EXPECT_GT(dictate(recorder, QStringLiteral("left")), 8000);

    // The default microphone unplugged between two dictations, and another one made the default.
    ASSERT_TRUE(m_server.unload("source_name=left_mic"));
    ASSERT_TRUE(
        m_server.control({QStringLiteral("set-default-source"), QStringLiteral("right_mic")}));
    EXPECT_GT(dictate(recorder, QStringLiteral("right")), 8000) << "from the microphone of now";
    EXPECT_TRUE(askForMicrophone(permissions));

    // Killed during a recording and started again under the program.
    ASSERT_FALSE(recorder.startRecording());
    m_server.kill();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !permissions.microphoneAuthorized(); }, 5000));
    EXPECT_NE(recorder.stopRecording(), std::nullopt) << "what was recorded is handed over";
    const std::optional<QString> whileAway = recorder.startRecording();
    ASSERT_TRUE(whileAway) << "a press while the server is away says so at once";
    recorder.stopRecording();
    ASSERT_TRUE(m_server.start());
    EXPECT_TRUE(askForMicrophone(permissions));
    EXPECT_GT(dictate(recorder, QStringLiteral("left")), 8000);
}

// A server that stops answering (stopped, or stuck) holds up neither a press nor its sounds, and
// a microphone that does not start is said to have not started.
TEST_F(AudioServerChangesTest, AServerThatHangsHoldsUpNeitherTheRecordingNorTheSounds)
{
    ASSERT_TRUE(m_server.start());
    MainLoopWatchdog watchdog;
    const auto audioServer = std::make_shared<PulseAudioServer>();
    PulseAudioInput input(audioServer);
    QtScheduler scheduler;
    AudioRecorder recorder(input, scheduler, m_paths);
    CanberraSoundPlayer player;
    const auto tick = player.soundNamed(QStringLiteral("Tink"));
    ASSERT_TRUE(tick) << "is sound-theme-freedesktop installed?";
    EXPECT_TRUE(tick->play());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return audioServer->inputs() == PulseAudioServer::Inputs::some; }, 5000));
    ASSERT_GT(dictate(recorder, QStringLiteral("left")), 8000);

    m_server.freeze(true);
    QString failure;
    recorder.setOnRecordingFailed([&](const QString &reason) { failure = reason; });
    tick->play();
    ASSERT_FALSE(recorder.startRecording());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !failure.isEmpty(); }, 5000))
        << "nobody is told that the microphone did not start";
    EXPECT_EQ(failure, QStringLiteral("The microphone did not start"));
    recorder.stopRecording();
    for (int press = 0; press < 3; ++press) {
        tick->stop();
        tick->play();
        recorder.startRecording();
        QDeadlineTimer held(100);
        while (!held.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        recorder.stopRecording();
    }
    m_server.freeze(false);
}

} // namespace
