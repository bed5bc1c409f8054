// SPDX-License-Identifier: GPL-3.0-or-later
#include "SelectionOwner.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cstdlib>
#include <poll.h>

namespace x11test {

namespace {

// Answers longer than this go out in INCR pieces of this size: 200 KiB (204800 bytes) are
// announced and then sent as 65536, 65536, 65536 and 8192 bytes, followed by an empty piece.
constexpr qsizetype pieceSize = 64 * 1024;

} // namespace

// A null display name connects to the default display on a connection of its own, so the server
// treats this owner as a client separate from the program under test.
SelectionOwner::SelectionOwner(std::function<void(const QByteArray &)> say)
    : m_say(std::move(say)), m_connection(xcb_connect(nullptr, nullptr))
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // A 1x1 input-only window is enough, because it is used only to own CLIPBOARD and to receive
    // conversions in read().
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    m_clipboard = atom("CLIPBOARD");
    m_targets = atom("TARGETS");
    // The notifier runs readEvents from the Qt event loop whenever the connection's socket has
    // data, so requests are served without the test polling.
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

SelectionOwner::~SelectionOwner()
{
    // The notifier goes first so that it never watches the descriptor that xcb_disconnect closes.
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

void SelectionOwner::own(Flavours flavours, bool answering)
{
    m_flavours = std::move(flavours);
    m_answering = answering;
    // Setting the owner has no reply, so ownership is confirmed by asking the server back, and
    // that round trip also flushes the request.
    xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
    const auto cookie = xcb_get_selection_owner(m_connection, m_clipboard);
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(m_connection, cookie, nullptr);
    const bool owned = reply && reply->owner == m_window;
    std::free(reply);
    m_say(owned ? "OWNED" : "NOT OWNED");
    // Waiting for the reply may already have pulled events into xcb's queue, and the socket
    // notifier would not fire for those.
    readEvents(); // any that came in with the reply
}

void SelectionOwner::answer()
{
    m_answering = true;
    // std::exchange empties the held list before it is answered, so each held request is answered
    // once, in the order it arrived.
    for (const xcb_selection_request_event_t &request : std::exchange(m_held, {}))
        respond(request);
    readEvents();
}

std::optional<QByteArray> SelectionOwner::read(const QByteArray &target)
{
    const xcb_atom_t property = atom("PARLOVOX_TEST_READ");
    // The owner's own window is the requestor, and the answer lands in its PARLOVOX_TEST_READ
    // property.
    xcb_convert_selection(m_connection, m_window, m_clipboard, atom(target), property,
                          XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        // Events are polled by hand, with at most 50 ms of waiting each turn, until the 3 s
        // deadline; events other than SelectionNotify are freed and dropped.
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, 50);
            continue;
        }
        // The mask clears the bit the server sets on events sent by another client, so a notify
        // that an owner sends still matches.
        const bool answered = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        const bool refused =
            answered &&
            reinterpret_cast<xcb_selection_notify_event_t *>(event)->property == XCB_NONE;
        std::free(event);
        if (refused)
            return std::nullopt;
        if (!answered)
            continue;
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, true, m_window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                                   nullptr);
        std::optional<QByteArray> data;
        if (reply)
            data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        std::free(reply);
        return data;
    }
    return std::nullopt;
}

void SelectionOwner::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
            m_say("ASKED " + name(request.target));
            if (m_answering)
                respond(request);
            else
                m_held.append(request);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            const auto key = std::pair(notify->window, notify->atom);
            // A deleted property that is part of an INCR transfer means the previous piece was
            // taken, so the next one is sent; for a plain answer it means the answer was read, so
            // TAKEN is reported and the entry is dropped.
            if (notify->state == XCB_PROPERTY_DELETE && m_pieces.contains(key))
                sendPiece(key);
            else if (notify->state == XCB_PROPERTY_DELETE && m_given.contains(key))
                m_say("TAKEN " + m_given.take(key));
        }
        std::free(event);
    }
    xcb_flush(m_connection);
}

void SelectionOwner::respond(const xcb_selection_request_event_t &request)
{
    // Requestors that give no property get the answer in a property named after the target, as the
    // ICCCM convention has it.
    xcb_atom_t property = request.property ? request.property : request.target;
    const QByteArray target = name(request.target);
    // To see the requestor delete what it was given.
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The event mask is set for this connection only, and it replaces whatever mask this
    // connection had on the requestor's window.
    xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
    if (request.target == m_targets) {
        // The TARGETS answer lists TARGETS itself, then each flavour's name, as 32-bit atoms.
        QList<xcb_atom_t> atoms{m_targets};
        for (const auto &flavour : m_flavours)
            atoms.append(atom(flavour.first));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_ATOM, 32, atoms.size(), atoms.constData());
    } else {
        const auto found =
            std::find_if(m_flavours.cbegin(), m_flavours.cend(),
                         [&](const auto &flavour) { return flavour.first == target; });
        if (found == m_flavours.cend()) {
            // A target with no flavour is refused by notifying with property None.
            property = XCB_NONE;
        } else if (found->second.size() > pieceSize) {
            // As big owners do: announced with its size, then sent piece by piece, each once the
            // requestor has taken the one before.
            const quint32 size = found->second.size();
            // The announcement's value is the total size; nothing more is sent until the requestor
            // deletes it, and that deletion triggers the first sendPiece.
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                atom("INCR"), 32, 1, &size);
            m_pieces.insert({request.requestor, property}, {request.target, found->second, 0});
        } else {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target, 8, found->second.size(), found->second.constData());
            m_given.insert({request.requestor, property}, target);
        }
    }
    // The TARGETS answer is tracked as well, so reading it is reported as "TAKEN TARGETS".
    if (request.target == m_targets)
        m_given.insert({request.requestor, property}, target);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // With an empty mask, send_event delivers the notify to the client that created the requestor
    // window.
    xcb_send_event(m_connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(m_connection);
}

void SelectionOwner::sendPiece(const std::pair<xcb_window_t, xcb_atom_t> &key)
{
    // Only called after a contains() check, so operator[] finds an existing entry.
    Pieces &pieces = m_pieces[key];
    const QByteArray piece = pieces.data.mid(pieces.sent, pieceSize);
    // For 150000 bytes the pieces are 65536, 65536, 18928 and then an empty piece once sent
    // reaches the end.
    pieces.sent += piece.size();
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, key.first, key.second, pieces.target,
                        8, piece.size(), piece.constData());
    // The empty piece ends it.
    if (piece.isEmpty())
        m_say("TAKEN " + name(m_pieces.take(key).target));
}

xcb_atom_t SelectionOwner::atom(const QByteArray &name)
{
    // only_if_exists is false, so the atom is created if needed; a failed reply gives XCB_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, name.size(), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

QByteArray SelectionOwner::name(xcb_atom_t atom)
{
    // On an error the name comes back empty.
    xcb_get_atom_name_reply_t *reply =
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
    QByteArray name;
    if (reply)
        name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

} // namespace x11test
