// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseAudioCapture.h"

#include <pulse/context.h>
#include <pulse/stream.h>

#include <utility>

namespace platform::linux_impl {

namespace {

// 20 ms delivery periods: the first samples reach the file quickly and little is still in flight
// when the recording stops. The server buffers far more than this if the reader is late.
constexpr int periodMilliseconds = 20;

} // namespace

const QString PulseAudioCapture::didNotStart = QStringLiteral("The microphone did not start");

PulseAudioCapture::PulseAudioCapture(int sampleRate, int channels, std::function<void()> arrived)
    : m_sampleRate(sampleRate), m_channels(channels), m_arrived(std::move(arrived))
{}

PulseAudioCapture::~PulseAudioCapture()
{
    // The owner ends it under the server's lock first; a stream left here has no callbacks.
    if (m_stream)
        pa_stream_unref(m_stream);
}

void PulseAudioCapture::begin(pa_context *context)
{
    if (m_phase != Phase::waiting || m_stream)
        return;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = uint32_t(m_sampleRate);
    spec.channels = uint8_t(m_channels);
    m_stream = pa_stream_new(context, "Dictation", &spec, nullptr);
    if (!m_stream) {
        fail(didNotStart);
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseAudioCapture::onState, this);
    pa_stream_set_read_callback(m_stream, &PulseAudioCapture::onRead, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(pa_usec_to_bytes(periodMilliseconds * 1000, &spec));
    // No device named: the server's default input of this moment, not the one of an earlier press.
    if (pa_stream_connect_record(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        end();
}

void PulseAudioCapture::fail(const QString &reason)
{
    if (m_phase != Phase::waiting)
        return;
    m_phase = Phase::failed;
    m_failure = reason;
}

void PulseAudioCapture::end()
{
    m_arrived = nullptr;
    if (m_stream) {
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        if (pa_stream_get_state(m_stream) == PA_STREAM_CREATING) {
            // Not connected yet, so it cannot be disconnected yet: the context keeps it until it
            // is, and it is closed then, so the microphone is not left open for nobody.
            pa_stream_set_state_callback(m_stream, &PulseAudioCapture::closeWhenReady, nullptr);
        } else {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            if (pa_stream_get_state(m_stream) == PA_STREAM_READY)
                pa_stream_disconnect(m_stream);
        }
        pa_stream_unref(std::exchange(m_stream, nullptr));
    }
    if (m_phase == Phase::waiting)
        fail(didNotStart);
    else if (m_phase == Phase::running)
        m_phase = Phase::ended;
}

void PulseAudioCapture::onState(pa_stream *stream, void *self)
{
    auto *capture = static_cast<PulseAudioCapture *>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (capture->m_phase == Phase::waiting)
            capture->m_phase = Phase::running;
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // Before it ran: nothing to record from. After: what arrived is kept.
        capture->end();
        break;
    default:
        break;
    }
}

void PulseAudioCapture::closeWhenReady(pa_stream *stream, void *)
{
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
}

void PulseAudioCapture::onRead(pa_stream *stream, size_t, void *self)
{
    auto *capture = static_cast<PulseAudioCapture *>(self);
    const void *data = nullptr;
    size_t size = 0;
    const bool wasEmpty = capture->m_pending.isEmpty();
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
            return;
        // A hole (no data, a size) is audio the server lost: silence keeps the timing.
        if (data)
            capture->m_pending.append(static_cast<const char *>(data), qsizetype(size));
        else
            capture->m_pending.append(QByteArray(qsizetype(size), '\0'));
        pa_stream_drop(stream);
    }
    if (wasEmpty && !capture->m_pending.isEmpty() && capture->m_arrived)
        capture->m_arrived();
}

} // namespace platform::linux_impl
