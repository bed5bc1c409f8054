// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioInput.h"
#include "platform/WavFileWriter.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

namespace platform::linux_impl {

class PulseAudioCapture;
class PulseAudioServer;

// One recording from the audio server into one WAV file. The microphone is only open between
// record() and stop(), so it is not held while the next recording waits prepared, and it is the
// default input of the moment of record(), not of the preparation. Opening it never waits for the
// server: a microphone that does not start is reported through writeError() moments later.
class PulseAudioRecorder final : public QObject, public AudioInput::Recorder
{
public:
    PulseAudioRecorder(std::shared_ptr<PulseAudioServer> server, int sampleRate, int channels);
    ~PulseAudioRecorder() override;

    // Creates the file with an empty WAV header; the error text, or empty on success.
    QString openFile(const QString &path);

    void setMeteringEnabled(bool enabled) override { m_meteringEnabled = enabled; }
    bool prepareToRecord() override;
    bool record() override;
    void stop() override;
    bool isRecording() const override { return m_recording; }
    QString writeError() const override { return m_writeError; }
    void updateMeters() override;
    float averagePower(int channel) const override;

    // A microphone that has not started after this long counts as one that did not start: the
    // server is stuck, and the user must not speak into nothing.
    static constexpr qint64 startDeadlineMilliseconds = 2000;
    // Floor of the meter: what exact silence reads as.
    static constexpr float silencePower = -160.0f;

private:
    void readAvailable();
    void consume(const QByteArray &bytes);

    std::shared_ptr<PulseAudioServer> m_server;
    int m_sampleRate;
    int m_channels;
    std::shared_ptr<PulseAudioCapture> m_capture;
    QElapsedTimer m_sinceRecord;
    WavFileWriter m_writer;
    bool m_recording = false;
    bool m_finished = false;
    bool m_meteringEnabled = false;
    QString m_writeError;
    // Samples since the previous updateMeters(), as a sum of squares over full scale.
    double m_sumOfSquares = 0;
    qint64 m_sampleCount = 0;
    QByteArray m_meterCarry;
    float m_power = silencePower;
};

} // namespace platform::linux_impl
