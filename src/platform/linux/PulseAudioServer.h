// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <pulse/def.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/thread-mainloop.h>

namespace platform::linux_impl {

class PulseAudioCapture;

// The audio server (PulseAudio, or PipeWire speaking its protocol) as the program sees it: one
// connection on a main loop thread of its own, so nothing on the program's main thread ever waits
// for the server. A server that is not running, or goes away, is looked for again every second
// and at once whenever someone needs it; one that comes back is used as if it had always been
// there. What the main thread asks is answered from what the server said last.
class PulseAudioServer final
{
public:
    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;

    enum class Inputs { notHeardYet, none, some };
    // Whether the server listed an input device (a sink's monitor is none) when last heard; no
    // server counts as none. Never waits.
    Inputs inputs() const { return m_inputs.load(); }
    // Asks the server for its input devices now, connecting again when it was gone, and calls
    // `done` on the main thread with whether it lists one.
    void queryInputs(std::function<void(bool)> done);

    // Starts `capture` on the default input device of the moment, as soon as the server is
    // reachable; a capture that cannot start is told so.
    void start(const std::shared_ptr<PulseAudioCapture> &capture);

    // Calls of libpulse from another thread hold this lock; it is only ever held briefly.
    void lock();
    void unlock();

private:
    void reconnect();
    void connect();
    void dropContext();
    void scheduleTimer(pa_usec_t delay);
    void listInputs();
    void inputsListed(bool some);
    void connectionLost();
    void answerQueries(bool some);

    static void onContextState(pa_context *context, void *self);
    static void onSubscription(pa_context *, pa_subscription_event_type_t, uint32_t, void *self);
    static void onSourceInfo(pa_context *, const pa_source_info *info, int last, void *self);
    static void onTimer(pa_mainloop_api *api, pa_time_event *event, const timeval *, void *self);

    pa_threaded_mainloop *m_mainloop = nullptr;
    // Everything below belongs to the main loop thread, or to whoever holds the lock.
    pa_context *m_context = nullptr;
    // While connecting: the deadline; after a failure: the next attempt.
    pa_time_event *m_timer = nullptr;
    bool m_ready = false;
    bool m_failed = false;
    bool m_listing = false;
    bool m_listAgain = false;
    int m_inputsSeen = 0;
    std::vector<std::function<void(bool)>> m_inputQueries;
    std::vector<std::weak_ptr<PulseAudioCapture>> m_waitingCaptures;
    std::atomic<Inputs> m_inputs{Inputs::notHeardYet};
    // Answers are handed to the main thread through this object's event queue.
    QObject m_mainThread;
};

} // namespace platform::linux_impl
