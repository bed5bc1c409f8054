// SPDX-License-Identifier: GPL-3.0-or-later
#include "SelectionHandover.h"

#include "KeyboardFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::linux_impl {

namespace {

// The server announces a claim within a millisecond; this only ends a wait for a notice that
// does not come (another client took the selection back at once).
constexpr int announcementTimeoutMs = 50;
// A program that reacts to a new owner asks within a fraction of a millisecond when idle, later
// when busy (still showing the last paste, for instance). One seen asking before is waited for so
// long at most; one not seen yet, for a shorter while, once: most programs ask only when they
// paste, and are not waited for again.
constexpr int askerPatienceMs = 250;
constexpr int firstContactPatienceMs = 100;

xcb_connection_t *qtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

std::uint32_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const std::uint32_t atom = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

SelectionHandover::SelectionHandover()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SelectionHandover::stopWaiting);
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return;
    // Qt itself watches both selections' owners through XFixes on this connection.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    m_connection = connection;
    m_xfixesFirstEvent = xfixes->first_event;
    m_clipboardAtom = internAtom(connection, "CLIPBOARD");
    const xcb_setup_t *setup = xcb_get_setup(connection);
    m_clientMask = ~setup->resource_id_mask;
    m_ownClient = setup->resource_id_base & m_clientMask;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

SelectionHandover::~SelectionHandover()
{
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::uint32_t SelectionHandover::clientOf(std::uint32_t resource) const
{
    return resource & m_clientMask;
}

void SelectionHandover::claimed(QClipboard::Mode mode)
{
    if (!m_connection || (mode != QClipboard::Clipboard && mode != QClipboard::Selection))
        return;
    // Whoever holds the keyboard now is who the keystroke goes to.
    const xcb_window_t focus = keyboardFocusWindow(m_connection);
    m_readerClient =
        focus == XCB_WINDOW_NONE || clientOf(focus) == m_ownClient ? 0 : clientOf(focus);
    ++m_claimCount;
    m_claims.append(
        Claim{mode == QClipboard::Clipboard ? m_clipboardAtom : std::uint32_t(XCB_ATOM_PRIMARY)});
    m_timer.start(announcementTimeoutMs);
}

void SelectionHandover::whenSeen(QObject *context, std::function<void()> action)
{
    if (m_claims.isEmpty()) {
        if (context)
            action();
        return;
    }
    m_waiting.append({context, std::move(action)});
}

bool SelectionHandover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_claims.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        announced(notify->selection, notify->owner);
    } else if (type == XCB_SELECTION_REQUEST) {
        const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
        asked(request->selection, request->requestor);
    }
    return false; // Qt handles every event as before
}

void SelectionHandover::announced(std::uint32_t selection, std::uint32_t owner)
{
    if (clientOf(owner) != m_ownClient)
        return;
    // Each of our claims brings one notice, in order.
    for (Claim &claim : m_claims) {
        if (claim.selection == selection && !claim.announced) {
            claim.announced = true;
            break;
        }
    }
    for (const Claim &claim : std::as_const(m_claims))
        if (!claim.announced)
            return;
    if (m_readerClient == 0 || m_quietClients.contains(m_readerClient)) {
        settleSoon();
        return;
    }
    m_awaitingAsker = m_askingClients.contains(m_readerClient);
    m_timer.start(m_awaitingAsker ? askerPatienceMs : firstContactPatienceMs);
}

void SelectionHandover::asked(std::uint32_t selection, std::uint32_t requestor)
{
    const bool aboutAClaim = std::any_of(m_claims.cbegin(), m_claims.cend(),
                                         [&](const Claim &c) { return c.selection == selection; });
    if (!aboutAClaim || clientOf(requestor) == m_ownClient)
        return;
    // Before our keystroke: it reacted to the change of owner itself.
    m_askingClients.insert(clientOf(requestor));
    m_quietClients.remove(clientOf(requestor));
    if (m_readerClient == 0 || clientOf(requestor) != m_readerClient)
        return;
    // A program asks once for each new owner it is told of: a question may still be about an
    // earlier claim of ours (the clipboard put back just before), which the reader has not
    // finished with the latest one.
    for (qsizetype i = 0; i < m_claims.size(); ++i) {
        Claim &claim = m_claims[i];
        if (claim.selection != selection || claim.asked)
            continue;
        claim.asked = true;
        const bool latest =
            std::none_of(m_claims.cbegin() + i + 1, m_claims.cend(),
                         [&](const Claim &later) { return later.selection == selection; });
        // Qt answers the request once this filter returns; the keystroke follows the answer.
        if (latest)
            settleSoon();
        return;
    }
}

void SelectionHandover::settleSoon()
{
    // A claim made meanwhile waits on its own.
    QMetaObject::invokeMethod(
        this,
        [this, claims = m_claimCount] {
            if (claims == m_claimCount)
                settle();
        },
        Qt::QueuedConnection);
}

void SelectionHandover::stopWaiting()
{
    // A reader that did not ask this time may have asked before only to paste: it is met as a new
    // one next time. One met for the first time that did not ask asks only to paste.
    if (m_awaitingAsker)
        m_askingClients.remove(m_readerClient);
    else if (m_readerClient != 0)
        m_quietClients.insert(m_readerClient);
    settle();
}

void SelectionHandover::settle()
{
    m_timer.stop();
    m_awaitingAsker = false;
    m_claims.clear();
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &entry : waiting)
        if (entry.context)
            entry.action();
}

} // namespace platform::linux_impl
