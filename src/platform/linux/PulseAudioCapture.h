// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct pa_context;
struct pa_stream;

namespace platform::linux_impl {

// One stream from the server's default input device, filled on the audio server's main loop
// thread and emptied by the recorder on the program's main thread. Every call holds the server's
// lock (PulseAudioServer::lock), the loop thread's own calls included.
class PulseAudioCapture final
{
public:
    // `arrived` runs on the loop thread, under the lock, when samples arrive with none waiting.
    PulseAudioCapture(int sampleRate, int channels, std::function<void()> arrived);
    ~PulseAudioCapture();
    PulseAudioCapture(const PulseAudioCapture &) = delete;
    PulseAudioCapture &operator=(const PulseAudioCapture &) = delete;

    enum class Phase { waiting, running, failed, ended };
    Phase phase() const { return m_phase; }
    // Why it never ran, once failed.
    QString failure() const { return m_failure; }

    // Connects the stream on `context`, to the default input device of the moment.
    void begin(pa_context *context);
    // It could not run at all: no server, no input device.
    void fail(const QString &reason);
    // The samples received since the previous call.
    QByteArray take() { return std::exchange(m_pending, {}); }
    // Disconnects the stream; nothing more arrives, and `arrived` is not called again.
    void end();

    static const QString didNotStart;

private:
    static void onState(pa_stream *stream, void *self);
    static void closeWhenReady(pa_stream *stream, void *);
    static void onRead(pa_stream *stream, size_t bytes, void *self);

    int m_sampleRate;
    int m_channels;
    std::function<void()> m_arrived;
    pa_stream *m_stream = nullptr;
    Phase m_phase = Phase::waiting;
    QString m_failure;
    QByteArray m_pending;
};

} // namespace platform::linux_impl
