// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

namespace x11test {

// Another program's clipboard, owned on an X connection of its own and served by hand, so a test
// decides when it answers: at once, or only when told (an owner that hangs); what is bigger than
// 64 KiB it sends in pieces (INCR), as big owners do. Reports on `say`:
// "OWNED", "ASKED <target>" for each request, "TAKEN <target>" once the requestor has read an
// answer (deleted the property it was given).
class SelectionOwner final
{
public:
    using Flavours = QList<std::pair<QByteArray, QByteArray>>;

    explicit SelectionOwner(std::function<void(const QByteArray &)> say);
    ~SelectionOwner();

    // Takes CLIPBOARD with `flavours`; answers requests only if `answering`.
    void own(Flavours flavours, bool answering);
    // Answers the requests held so far, and every later one at once.
    void answer();
    // Asks the clipboard's owner for `target`, as a program pasting it would, and waits up to 3 s
    // for the answer; nothing when it refused or did not answer.
    std::optional<QByteArray> read(const QByteArray &target);

private:
    void readEvents();
    void respond(const xcb_selection_request_event_t &request);
    void sendPiece(const std::pair<xcb_window_t, xcb_atom_t> &key);
    xcb_atom_t atom(const QByteArray &name);
    QByteArray name(xcb_atom_t atom);

    std::function<void(const QByteArray &)> m_say;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targets = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Flavours m_flavours;
    bool m_answering = true;
    QList<xcb_selection_request_event_t> m_held;
    // Answers not read yet: requestor window and property -> target name.
    QHash<std::pair<xcb_window_t, xcb_atom_t>, QByteArray> m_given;
    // Big answers under way, sent in pieces.
    struct Pieces
    {
        xcb_atom_t target = 0;
        QByteArray data;
        qsizetype sent = 0;
    };
    QHash<std::pair<xcb_window_t, xcb_atom_t>, Pieces> m_pieces;
};

} // namespace x11test
