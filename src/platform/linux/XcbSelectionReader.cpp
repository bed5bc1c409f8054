// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbSelectionReader.h"

#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

// Frees the replies and events xcb hands out with malloc, so an Owned<T> releases each one on
// every return path, early ones included.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// Names the X protocol answers itself, or that ask the owner to act rather than to hand over
// data; and the text names that come back as one "text/plain", under which Qt offers them all
// again.
const QList<QByteArray> leftOut = {
    "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
    "INSERT_PROPERTY", "TEXT", "COMPOUND_TEXT", "UTF8_STRING", "STRING", "text/plain",
    // Qt's in-process image, which only Qt reads, beside the encoded images it also offers.
    "application/x-qt-image"};
// Text names in the order they are worth asking for; all but the last are UTF-8.
const QList<QByteArray> textNames = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                     "STRING"};

// Counted in 32-bit units, as xcb_get_property expects; takeProperty moves its offset on by length
// / 4 after each chunk.
constexpr quint32 chunkLongs = 1 << 20; // 4 MiB a request

// One private X connection with an input-only window that receives the owner's answers in a
// property; open() must succeed before owner(), targets() or convert() are used. m_read adds up
// across every conversion, so sizeLimit caps the whole read, not each flavour.
class Session
{
public:
    // done: data was read; refused: the owner declined or answered in an unusable format, and the
    // caller moves on; failed: timeout, stop request, lost connection or size overrun, which ends
    // the whole read.
    enum class Outcome { done, refused, failed };

    Session(std::chrono::milliseconds patience, qsizetype sizeLimit, std::stop_token stop)
        : m_patience(patience), m_sizeLimit(sizeLimit), m_stop(std::move(stop))
    {}
    // Also runs when open() failed, since xcb_connect returns a connection object to release even
    // when it reports an error.
    ~Session()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool open(const QByteArray &selection)
    {
        int screenNumber = 0;
        // A null display name means DISPLAY is used, and screenNumber receives its screen, e.g. 1
        // for ":0.1".
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // Walks the roots to that screen; when the setup lists fewer screens, rem reaches 0 and
        // open() fails.
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return false;
        m_window = xcb_generate_id(m_connection);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The 1×1 window is never mapped; it only names the requestor and holds the property. The
        // property-change mask is what makes readIncrementally receive a notify for each new
        // piece.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual,
                          XCB_CW_EVENT_MASK, &events);
        // Atoms are interned with only_if_exists false, so missing ones are created; a failed
        // reply leaves XCB_NONE and open() reports false.
        m_selection = atom(selection);
        m_property = atom("PARLOVOX_SELECTION");
        m_incr = atom("INCR");
        m_targets = atom("TARGETS");
        return m_selection && m_property && m_incr && m_targets;
    }

    xcb_window_t owner()
    {
        const Owned<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
        // XCB_NONE both when nobody owns the selection and when the request fails; read() returns
        // nothing in either case.
        return reply ? reply->owner : XCB_NONE;
    }

    // The names the owner offers, in its order, which tells the flavour it prefers.
    QList<std::pair<QByteArray, xcb_atom_t>> targets(Outcome &outcome)
    {
        QList<std::pair<QByteArray, xcb_atom_t>> named;
        QByteArray list;
        // The TARGETS answer is a list of atoms; convert() accepts it only in format 32.
        outcome = convert(m_targets, list);
        if (outcome != Outcome::done)
            return named;
        QList<xcb_get_atom_name_cookie_t> cookies;
        QList<xcb_atom_t> atoms;
        // Each atom takes 4 bytes and a trailing partial one is dropped: 22 bytes give 5 atoms.
        // All name requests go out before any reply is awaited, so they cost one round trip.
        for (qsizetype at = 0; at + 4 <= list.size(); at += 4) {
            atoms.append(*reinterpret_cast<const xcb_atom_t *>(list.constData() + at));
            cookies.append(xcb_get_atom_name(m_connection, atoms.back()));
        }
        for (qsizetype i = 0; i < cookies.size(); ++i) {
            const Owned<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(m_connection, cookies[i], nullptr));
            // Atoms whose name cannot be fetched are dropped, so the list may be shorter than the
            // owner's.
            if (reply)
                named.append({QByteArray(xcb_get_atom_name_name(reply.get()),
                                         xcb_get_atom_name_name_length(reply.get())),
                              atoms[i]});
        }
        return named;
    }

    // Asks the owner for `target` and reads its answer, piece by piece when it comes in pieces.
    // Only 8-bit data counts: other formats carry atoms or ids of the owner's resources.
    Outcome convert(xcb_atom_t target, QByteArray &data)
    {
        xcb_convert_selection(m_connection, m_window, m_selection, target, m_property,
                              XCB_CURRENT_TIME);
        // The request must leave before waiting, or the owner would never see it.
        xcb_flush(m_connection);
        const Owned<xcb_generic_event_t> event = waitFor([&](const xcb_generic_event_t *e) {
            // Owners deliver SelectionNotify with SendEvent, which sets the high bit of
            // response_type; masking with 0x7f accepts those.
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t *>(e)->requestor == m_window;
        });
        if (!event)
            return Outcome::failed;
        // A None property is the owner refusing this target.
        if (reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property ==
            XCB_NONE)
            return Outcome::refused;
        xcb_atom_t type = XCB_NONE;
        quint8 format = 0;
        if (!takeProperty(data, type, format))
            return Outcome::failed;
        // An INCR type announces pieces; takeProperty has already deleted the property, which is
        // the owner's signal to send the first one.
        if (type == m_incr)
            return readIncrementally(data);
        if (target == m_targets)
            return format == 32 ? Outcome::done : Outcome::refused;
        return format == 8 ? Outcome::done : Outcome::refused;
    }

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, name.size(), name.constData()),
            nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    template <typename Predicate> Owned<xcb_generic_event_t> waitFor(Predicate matches)
    {
        // The deadline starts anew on each call, so `patience` bounds each single answer, not the
        // whole read; 2000 ms allows up to 40 polls of 50 ms.
        const Clock::time_point deadline = Clock::now() + m_patience;
        for (;;) {
            while (xcb_generic_event_t *next = xcb_poll_for_event(m_connection)) {
                Owned<xcb_generic_event_t> event(next);
                if (matches(event.get()))
                    return event;
            }
            // Checked after the queue is drained, so an answer already queued is still taken.
            if (xcb_connection_has_error(m_connection) || m_stop.stop_requested())
                return nullptr;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return nullptr;
            // Short slices, so a stop request is seen soon.
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::min<qint64>(left.count(), 50)));
        }
    }

    // Reads our property whole and deletes it, which tells an owner sending in pieces to go on.
    bool takeProperty(QByteArray &data, xcb_atom_t &type, quint8 &format)
    {
        data.clear();
        for (quint32 offset = 0;;) {
            const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, false, m_window, m_property,
                                 XCB_GET_PROPERTY_TYPE_ANY, offset, chunkLongs),
                nullptr));
            if (!reply)
                return false;
            type = reply->type;
            format = reply->format;
            const int length = xcb_get_property_value_length(reply.get());
            data.append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
            // Counts earlier takes plus what this one has so far. With a 10 MiB limit and 8 MiB
            // already read, a 3 MiB property fails on its first chunk.
            if (m_read + data.size() > m_sizeLimit)
                return false;
            if (reply->bytes_after == 0)
                break;
            offset += quint32(length) / 4;
        }
        m_read += data.size();
        // For a piecewise transfer this deletion is the acknowledgement that lets the owner write
        // the next piece.
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        return true;
    }

    // Only new-value notifies count; the delete notifies that takeProperty causes are passed over.
    // An empty piece ends the transfer, and its format may come back as 0.
    Outcome readIncrementally(QByteArray &data)
    {
        data.clear();
        for (;;) {
            const Owned<xcb_generic_event_t> event = waitFor([&](const xcb_generic_event_t *e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(e);
                return notify->window == m_window && notify->atom == m_property &&
                       notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event)
                return Outcome::failed;
            QByteArray piece;
            xcb_atom_t type = XCB_NONE;
            quint8 format = 0;
            if (!takeProperty(piece, type, format))
                return Outcome::failed;
            if (piece.isEmpty())
                return format == 8 || format == 0 ? Outcome::done : Outcome::refused;
            data.append(piece);
        }
    }

    std::chrono::milliseconds m_patience;
    qsizetype m_sizeLimit;
    qsizetype m_read = 0;
    std::stop_token m_stop;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
};

} // namespace

std::optional<PasteboardContents> XcbSelectionReader::read(const QByteArray &selection,
                                                           std::chrono::milliseconds patience,
                                                           qsizetype sizeLimit,
                                                           std::stop_token stop)
{
    Session session(patience, sizeLimit, std::move(stop));
    // Order matters: open, check for an owner, fetch the targets, then text, then the other
    // flavours.
    if (!session.open(selection) || session.owner() == XCB_NONE)
        return std::nullopt;
    Session::Outcome outcome;
    const QList<std::pair<QByteArray, xcb_atom_t>> targets = session.targets(outcome);
    if (outcome != Session::Outcome::done)
        return std::nullopt;
    // Gives the first atom listed under a name; the second loop compares against it so that a name
    // the owner lists twice is converted once.
    const auto atomOf = [&](const QByteArray &name) -> std::optional<xcb_atom_t> {
        for (const auto &[targetName, atom] : targets)
            if (targetName == name)
                return atom;
        return std::nullopt;
    };

    QList<PasteboardFlavour> flavours;
    // Tries the text names in textNames order and keeps the first one delivered; a refusal tries
    // the next, a failure ends the read. STRING is Latin-1 and is re-encoded as UTF-8, the rest
    // are taken as UTF-8.
    for (const QByteArray &name : textNames) {
        const std::optional<xcb_atom_t> target = atomOf(name);
        if (!target)
            continue;
        QByteArray data;
        outcome = session.convert(*target, data);
        if (outcome == Session::Outcome::failed)
            return std::nullopt;
        if (outcome == Session::Outcome::refused)
            continue;
        const QString text = name == "STRING" ? QString::fromLatin1(data) : QString::fromUtf8(data);
        flavours.append({PasteboardContents::textFlavour, text.toUtf8()});
        break;
    }
    // The remaining targets in the owner's order; refused ones are skipped without ending the
    // read.
    for (const auto &[name, target] : targets) {
        if (leftOut.contains(name) || atomOf(name) != target)
            continue;
        QByteArray data;
        outcome = session.convert(target, data);
        if (outcome == Session::Outcome::failed)
            return std::nullopt;
        if (outcome == Session::Outcome::done)
            flavours.append({QString::fromLatin1(name), data});
    }
    // Nothing when the owner delivered no flavour at all.
    if (flavours.isEmpty())
        return std::nullopt;
    return PasteboardContents(std::move(flavours));
}

} // namespace platform::linux_impl
