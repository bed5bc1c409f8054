// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseAudioRecorder.h"

#include "PulseAudioCapture.h"
#include "PulseAudioServer.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace platform::linux_impl {

PulseAudioRecorder::PulseAudioRecorder(std::shared_ptr<PulseAudioServer> server, int sampleRate,
                                       int channels)
    : m_server(std::move(server)), m_sampleRate(sampleRate), m_channels(channels)
{}

PulseAudioRecorder::~PulseAudioRecorder()
{
    stop();
}

QString PulseAudioRecorder::openFile(const QString &path)
{
    if (!m_writer.open(path, m_sampleRate, m_channels, 16))
        return QStringLiteral("Cannot write the recording file %1: %2")
            .arg(path, m_writer.errorString());
    return {};
}

bool PulseAudioRecorder::prepareToRecord()
{
    return !m_finished && m_writer.isOpen();
}

bool PulseAudioRecorder::record()
{
    if (m_recording)
        return true;
    if (!prepareToRecord())
        return false;
    // Samples go to the file as they come, also while nobody reads the meter; the capture stops
    // calling before this recorder goes, and what was posted for a recorder gone is dropped.
    m_capture = std::make_shared<PulseAudioCapture>(m_sampleRate, m_channels, [this] {
        QMetaObject::invokeMethod(
            this, [this] { readAvailable(); }, Qt::QueuedConnection);
    });
    m_server->start(m_capture);
    m_sinceRecord.start();
    m_recording = true;
    // Known at once when the server is known to be away; otherwise at a later reading.
    readAvailable();
    return true;
}

void PulseAudioRecorder::stop()
{
    if (!m_recording)
        return;
    QByteArray rest;
    {
        std::lock_guard locked(*m_server);
        rest = m_capture->take();
        m_capture->end();
        // The stream belongs to the server's loop: it is let go of under the loop's lock.
        m_capture.reset();
    }
    consume(rest);
    m_recording = false;
    m_writer.finish();
    m_finished = true;
}

void PulseAudioRecorder::readAvailable()
{
    if (!m_recording || !m_capture)
        return;
    QByteArray bytes;
    {
        std::lock_guard locked(*m_server);
        bytes = m_capture->take();
        if (m_capture->phase() == PulseAudioCapture::Phase::failed && m_writeError.isEmpty())
            m_writeError = m_capture->failure();
        else if (m_capture->phase() == PulseAudioCapture::Phase::waiting &&
                 m_sinceRecord.hasExpired(startDeadlineMilliseconds) && m_writeError.isEmpty())
            m_writeError = PulseAudioCapture::didNotStart;
    }
    if (!bytes.isEmpty())
        consume(bytes);
}

void PulseAudioRecorder::consume(const QByteArray &bytes)
{
    // After a failed write the file has a hole: later audio appended to it would read as if
    // nothing had been lost.
    if (!m_writeError.isEmpty())
        return;
    if (!m_writer.append(bytes.constData(), bytes.size())) {
        m_writeError = m_writer.errorString();
        return;
    }
    if (!m_meteringEnabled)
        return;
    // Channel 0 only: with several channels, every channelCount-th sample.
    const int channels = std::max(1, m_channels);
    const QByteArray samples = m_meterCarry + bytes;
    const qint64 frameBytes = 2 * channels;
    const qint64 frames = samples.size() / frameBytes;
    for (qint64 i = 0; i < frames; ++i) {
        const double value =
            qFromLittleEndian<qint16>(samples.constData() + i * frameBytes) / 32768.0;
        m_sumOfSquares += value * value;
    }
    m_sampleCount += frames;
    m_meterCarry = samples.mid(frames * frameBytes);
}

void PulseAudioRecorder::updateMeters()
{
    readAvailable();
    if (!m_meteringEnabled) {
        m_power = silencePower;
        return;
    }
    // Between two audio periods nothing new may have arrived: keep showing the last value.
    if (m_sampleCount == 0)
        return;
    const double rms = std::sqrt(m_sumOfSquares / double(m_sampleCount));
    m_power = rms > 0 ? std::max(silencePower, float(20.0 * std::log10(rms))) : silencePower;
    m_sumOfSquares = 0;
    m_sampleCount = 0;
}

float PulseAudioRecorder::averagePower(int channel) const
{
    return channel == 0 ? m_power : silencePower;
}

} // namespace platform::linux_impl
