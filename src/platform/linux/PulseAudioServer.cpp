// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseAudioServer.h"

#include "PulseAudioCapture.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QString>

#include <mutex>
#include <utility>

namespace platform::linux_impl {

namespace {

// While the server is away it is looked for again this often; a connection that has not come up
// after the longer time is given up and tried afresh (a server that hangs).
constexpr pa_usec_t retryInterval = 1000 * PA_USEC_PER_MSEC;
// The connect deadline and the retry share one timer slot, so at most one of them is pending at a
// time.
constexpr pa_usec_t connectDeadline = 5000 * PA_USEC_PER_MSEC;

const QString kNoMicrophone = QStringLiteral(
    "No microphone available: the audio server lists no input device, or no audio server is "
    "running");

} // namespace

// The connection is started under the lock and before the loop thread runs, so no state callback
// can see m_context or m_timer half set. If the loop cannot be created, m_mainloop stays null:
// lock does nothing, queries answer false and captures fail at once.
PulseAudioServer::PulseAudioServer() : m_mainloop(pa_threaded_mainloop_new())
{
    if (!m_mainloop)
        return;
    std::lock_guard locked(*this);
    connect();
    pa_threaded_mainloop_start(m_mainloop);
}

// Stopping the loop first means no callback can run while the timer and context are freed.
PulseAudioServer::~PulseAudioServer()
{
    if (!m_mainloop)
        return;
    // The loop thread is gone after this: what is left is freed without the lock.
    pa_threaded_mainloop_stop(m_mainloop);
    if (m_timer)
        pa_threaded_mainloop_get_api(m_mainloop)->time_free(m_timer);
    dropContext();
    pa_threaded_mainloop_free(m_mainloop);
}

// lock() and unlock() let std::lock_guard take this object. The loop thread holds the same lock
// while it runs callbacks, so every field they touch must be read or changed under it.
void PulseAudioServer::lock()
{
    if (m_mainloop)
        pa_threaded_mainloop_lock(m_mainloop);
}

void PulseAudioServer::unlock()
{
    if (m_mainloop)
        pa_threaded_mainloop_unlock(m_mainloop);
}

// Without a loop, the answer is false, still delivered through the queue. When connected, it lists
// the inputs again. While connecting, it waits for that connection's first listing. When failed or
// never connected, it reconnects now instead of waiting for the retry timer.
void PulseAudioServer::queryInputs(std::function<void(bool)> done)
{
    std::lock_guard locked(*this);
    m_inputQueries.push_back(std::move(done));
    if (!m_mainloop)
        answerQueries(false);
    else if (m_ready)
        listInputs();
    else if (!m_context || m_failed)
        reconnect();
}

void PulseAudioServer::start(const std::shared_ptr<PulseAudioCapture> &capture)
{
    std::lock_guard locked(*this);
    // The last answer is used only when no listing is in flight, since a listing under way may
    // change it. Otherwise the capture waits as a weak pointer, so a recorder that stops before
    // the answer simply drops out.
    if (m_ready && !m_listing && m_inputs != Inputs::notHeardYet) {
        if (m_inputs == Inputs::some)
            capture->begin(m_context);
        else
            capture->fail(kNoMicrophone);
        return;
    }
    if (!m_mainloop) {
        capture->fail(kNoMicrophone);
        return;
    }
    m_waitingCaptures.push_back(capture);
    if (!m_context || m_failed)
        reconnect();
}

void PulseAudioServer::reconnect()
{
    dropContext();
    connect();
}

void PulseAudioServer::connect()
{
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_mainloop);
    m_failed = false;
    m_context = pa_context_new(api, "Parlovox");
    if (!m_context) {
        connectionLost();
        return;
    }
    pa_context_set_state_callback(m_context, &PulseAudioServer::onContextState, this);
    // The deadline is armed before connecting. If READY has not come within five seconds, onTimer
    // calls connectionLost, which arms a one-second retry.
    scheduleTimer(connectDeadline);
    // Never spawned from here: a server the user stopped stays stopped until they start one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        connectionLost();
}

// Callbacks are cleared before the disconnect, so nothing from the dropped context reaches this
// object. m_failed is left as is; connect() resets it.
void PulseAudioServer::dropContext()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(std::exchange(m_context, nullptr));
    m_ready = m_listing = m_listAgain = false;
}

// A new timer replaces any pending one, so arming the retry also cancels the connect deadline.
void PulseAudioServer::scheduleTimer(pa_usec_t delay)
{
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_mainloop);
    if (m_timer)
        api->time_free(std::exchange(m_timer, nullptr));
    timeval due{};
    pa_gettimeofday(&due);
    pa_timeval_add(&due, delay);
    m_timer = api->time_new(api, &due, &PulseAudioServer::onTimer, this);
}

// Trace with no server: the connect fails, then connectionLost sets m_failed and arms one second.
// Here m_failed leads to a reconnect. With a context that is alive but still not ready at the
// deadline, the connection counts as lost.
void PulseAudioServer::onTimer(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                               void *self)
{
    auto *server = static_cast<PulseAudioServer *>(self);
    api->time_free(event);
    server->m_timer = nullptr;
    if (!server->m_context || server->m_failed)
        server->reconnect();
    else if (!server->m_ready)
        server->connectionLost();
}

void PulseAudioServer::onContextState(pa_context *context, void *self)
{
    auto *server = static_cast<PulseAudioServer *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        server->m_ready = true;
        if (server->m_timer) {
            pa_threaded_mainloop_get_api(server->m_mainloop)->time_free(server->m_timer);
            server->m_timer = nullptr;
        }
        // It subscribes to source and server events, so a device coming or going, or a new
        // default, starts a fresh count.
        pa_context_set_subscribe_callback(context, &PulseAudioServer::onSubscription, self);
        if (pa_operation *operation = pa_context_subscribe(
                context,
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr))
            pa_operation_unref(operation);
        server->listInputs();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        server->connectionLost();
        break;
    default:
        break;
    }
}

void PulseAudioServer::onSubscription(pa_context *, pa_subscription_event_type_t, uint32_t,
                                      void *self)
{
    // A device came or went, or the default changed: count again.
    static_cast<PulseAudioServer *>(self)->listInputs();
}

// Only one listing runs at a time. A request during one sets m_listAgain, and the listing is
// restarted when the current one ends, so the answer follows the latest change. If the request
// cannot be issued, no answer is given until a later listing.
void PulseAudioServer::listInputs()
{
    if (!m_ready)
        return;
    if (m_listing) {
        m_listAgain = true;
        return;
    }
    m_listing = true;
    m_inputsSeen = 0;
    if (pa_operation *operation =
            pa_context_get_source_info_list(m_context, &PulseAudioServer::onSourceInfo, this))
        pa_operation_unref(operation);
    else
        m_listing = false;
}

// Called once per source with last at 0, then once with last above 0 at the end, or below 0 on
// error; an error counts as no input. Example: one microphone and one monitor give m_inputsSeen 1,
// so inputs are some.
void PulseAudioServer::onSourceInfo(pa_context *, const pa_source_info *info, int last, void *self)
{
    auto *server = static_cast<PulseAudioServer *>(self);
    if (!last) {
        // A sink's monitor records what the speakers play: no microphone.
        if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            ++server->m_inputsSeen;
        return;
    }
    server->m_listing = false;
    if (std::exchange(server->m_listAgain, false)) {
        server->listInputs();
        return;
    }
    server->inputsListed(last > 0 && server->m_inputsSeen > 0);
}

// Waiting captures start on the current context, or fail together when no input was counted.
void PulseAudioServer::inputsListed(bool some)
{
    m_inputs = some ? Inputs::some : Inputs::none;
    answerQueries(some);
    for (const std::weak_ptr<PulseAudioCapture> &waiting : std::exchange(m_waitingCaptures, {})) {
        if (const std::shared_ptr<PulseAudioCapture> capture = waiting.lock()) {
            if (some)
                capture->begin(m_context);
            else
                capture->fail(kNoMicrophone);
        }
    }
}

// The m_failed guard stops a FAILED state arriving after a deadline-triggered loss from answering
// queries or failing captures twice.
void PulseAudioServer::connectionLost()
{
    if (m_failed)
        return;
    m_failed = true;
    m_ready = m_listing = m_listAgain = false;
    m_inputs = Inputs::none;
    answerQueries(false);
    for (const std::weak_ptr<PulseAudioCapture> &waiting : std::exchange(m_waitingCaptures, {})) {
        if (const std::shared_ptr<PulseAudioCapture> capture = waiting.lock())
            capture->fail(kNoMicrophone);
    }
    // The dead connection is let go of from the loop, not inside its own callback.
    if (m_mainloop)
        scheduleTimer(retryInterval);
}

// Every pending query is answered once and the list emptied. The answers run later on
// m_mainThread's thread, outside the loop's lock.
void PulseAudioServer::answerQueries(bool some)
{
    if (m_inputQueries.empty())
        return;
    QMetaObject::invokeMethod(
        &m_mainThread,
        [queries = std::exchange(m_inputQueries, {}), some] {
            for (const std::function<void(bool)> &done : queries)
                done(some);
        },
        Qt::QueuedConnection);
}

} // namespace platform::linux_impl
