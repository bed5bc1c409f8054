// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace platform::linux_impl {

// Holds a paste keystroke back until the other programs have seen our latest claim of a
// selection. X tells every client that asked about a new selection owner (XFixes), and some of
// them (the GTK terminals among them) then ask the new owner which formats it offers and drop a
// paste keystroke that reaches them before they have the answer. So after a claim the keystroke
// waits until the X server has announced the change (our own notice comes in the same order as
// everyone's), then until the program holding the keyboard has asked us and been answered. How
// long it is waited for depends on what it did before: most programs ask only when they paste, and
// once one has not asked about a claim it is not waited for again until it does.
// On Qt's own X connection, whose events it watches without taking any; without X, or without
// XFixes, nothing waits.
class SelectionHandover final : public QObject, public QAbstractNativeEventFilter
{
public:
    SelectionHandover();
    ~SelectionHandover() override;

    // The program has just made itself the owner of `mode`'s selection.
    void claimed(QClipboard::Mode mode);
    // Runs `action` once every claim made so far has been seen: at once when none waits, never
    // when `context` is gone by then.
    void whenSeen(QObject *context, std::function<void()> action);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Claim
    {
        std::uint32_t selection;
        bool announced = false;
        bool asked = false;
    };
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> action;
    };

    std::uint32_t clientOf(std::uint32_t resource) const;
    void announced(std::uint32_t selection, std::uint32_t owner);
    void asked(std::uint32_t selection, std::uint32_t requestor);
    // The wait for the reader's question is over without one.
    void stopWaiting();
    // Settles on the next turn of the event loop, unless another claim comes first.
    void settleSoon();
    void settle();

    xcb_connection_t *m_connection = nullptr;
    std::uint8_t m_xfixesFirstEvent = 0;
    std::uint32_t m_clipboardAtom = 0;
    std::uint32_t m_clientMask = 0;
    std::uint32_t m_ownClient = 0;
    // The client of the window that held the keyboard at the last claim; 0 for none or our own.
    std::uint32_t m_readerClient = 0;
    // Clients seen asking about a claim of ours before any keystroke: they react to a new owner.
    QSet<std::uint32_t> m_askingClients;
    // Clients seen not asking about a claim of ours: they ask only when they paste.
    QSet<std::uint32_t> m_quietClients;
    // Whether the wait is for a reader known to ask.
    bool m_awaitingAsker = false;
    QList<Claim> m_claims;
    quint64 m_claimCount = 0;
    QList<Waiting> m_waiting;
    QTimer m_timer;
};

} // namespace platform::linux_impl
