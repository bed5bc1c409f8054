// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanberraSoundPlayer.h"

#include <QStandardPaths>

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::linux_impl {

// The requests for libcanberra, carried out in order on the player's own thread.
class CanberraSoundPlayer::Requests
{
public:
    // A server that hangs holds the thread: what it has not done by then is mostly moot, and the
    // newest requests are the ones worth keeping.
    static constexpr std::size_t mostWaiting = 16;

    void post(std::function<void()> request)
    {
        {
            std::lock_guard locked(m_mutex);
            if (m_waiting.size() >= mostWaiting)
                m_waiting.pop_front();
            m_waiting.push_back(std::move(request));
        }
        m_wake.notify_one();
    }

    void run()
    {
        std::unique_lock locked(m_mutex);
        for (;;) {
            m_wake.wait(locked, [this] { return m_closing || !m_waiting.empty(); });
            if (m_waiting.empty())
                break;
            const std::function<void()> request = std::move(m_waiting.front());
            m_waiting.pop_front();
            locked.unlock();
            request();
            locked.lock();
        }
        m_finished = true;
        m_done.notify_all();
    }

    // Asks the thread to finish what is waiting; whether it did so within `patience`.
    bool close(std::chrono::milliseconds patience)
    {
        std::unique_lock locked(m_mutex);
        m_closing = true;
        m_wake.notify_one();
        return m_done.wait_for(locked, patience, [this] { return m_finished; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_waiting;
    bool m_closing = false;
    bool m_finished = false;
};

namespace {

class CanberraSound final : public SoundPlayer::Sound
{
public:
    CanberraSound(ca_context *context, std::shared_ptr<CanberraSoundPlayer::Requests> requests,
                  quint32 id, QByteArray eventId, QByteArray name)
        : m_context(context), m_requests(std::move(requests)), m_id(id),
          m_eventId(std::move(eventId)), m_name(std::move(name))
    {}

    void stop() override
    {
        if (m_context)
            m_requests->post([context = m_context, id = m_id] { ca_context_cancel(context, id); });
    }

    bool play() override
    {
        if (!m_context)
            return false;
        m_requests->post([context = m_context, id = m_id, eventId = m_eventId, name = m_name] {
            ca_context_play(context, id, CA_PROP_EVENT_ID, eventId.constData(),
                            CA_PROP_EVENT_DESCRIPTION, name.constData(),
                            CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
        });
        return true;
    }

private:
    ca_context *m_context;
    std::shared_ptr<CanberraSoundPlayer::Requests> m_requests;
    quint32 m_id;
    QByteArray m_eventId;
    QByteArray m_name;
};

// The freedesktop theme is the fallback of every sound theme, so a name resolves when its event
// exists there.
bool themeHasEvent(const QString &eventId)
{
    for (const char *extension : {".oga", ".ogg", ".wav"}) {
        const QString file =
            QStringLiteral("sounds/freedesktop/stereo/") + eventId + QLatin1String(extension);
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, file).isEmpty())
            return true;
    }
    return false;
}

} // namespace

CanberraSoundPlayer::CanberraSoundPlayer() : m_requests(std::make_shared<Requests>())
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Parlovox", CA_PROP_APPLICATION_ID,
                            "parlovox", nullptr);
    std::thread([requests = m_requests] { requests->run(); }).detach();
}

// The context is deliberately not destroyed. With libcanberra's ALSA driver (machines without
// libcanberra-pulse), destroying it while a sound still plays unloads the driver under the audio
// plugin's thread and the process crashes moments later. The player lives as long as the process,
// which reclaims the context at exit. Its thread finishes what is waiting first, unless a hung
// server holds it: quitting does not wait for that.
CanberraSoundPlayer::~CanberraSoundPlayer()
{
    if (m_context)
        m_requests->close(std::chrono::milliseconds(500));
}

QString CanberraSoundPlayer::eventIdFor(const QString &name)
{
    // The start tick plays just before the microphone opens; a short one stays out of the
    // recording.
    static const QHash<QString, QString> events = {
        {QStringLiteral("Tink"), QStringLiteral("audio-volume-change")},
        {QStringLiteral("Glass"), QStringLiteral("complete")},
        {QStringLiteral("Basso"), QStringLiteral("dialog-warning")},
    };
    return events.value(name);
}

std::unique_ptr<SoundPlayer::Sound> CanberraSoundPlayer::soundNamed(const QString &name)
{
    const QString eventId = eventIdFor(name);
    if (eventId.isEmpty() || !themeHasEvent(eventId))
        return nullptr;
    return std::make_unique<CanberraSound>(m_context, m_requests, m_nextId++, eventId.toUtf8(),
                                           name.toUtf8());
}

} // namespace platform::linux_impl
