// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtClipboardPasteboard.h"

#include "SelectionHandover.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace platform::linux_impl {

namespace {

QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

QtClipboardPasteboard::QtClipboardPasteboard(QClipboard::Mode mode,
                                             std::shared_ptr<SelectionHandover> handover)
    : m_mode(mode), m_handover(std::move(handover))
{
    if (QClipboard *board = clipboard())
        m_watch = QObject::connect(board, &QClipboard::changed, [this](QClipboard::Mode changed) {
            if (changed == m_mode)
                ++m_changes;
        });
}

QtClipboardPasteboard::~QtClipboardPasteboard()
{
    QObject::disconnect(m_watch);
}

std::optional<QString> QtClipboardPasteboard::string() const
{
    QClipboard *board = clipboard();
    if (!board || m_clearPending)
        return std::nullopt;
    const QMimeData *data = board->mimeData(m_mode);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboardPasteboard::clearContents()
{
    ++m_changes; // Qt tells of our own changes only on a later turn of the event loop
    QClipboard *board = clipboard();
    if (!board)
        return;
    // Other programs are told of every change of owner. Told of none and then of us at once, a
    // GTK program asks only about the first and takes the clipboard for empty, so it ignores a
    // paste keystroke. The clipboard is given up on the next turn of the event loop, unless a
    // text set meanwhile replaces what it held in one change.
    m_clearPending = true;
    QMetaObject::invokeMethod(
        &m_pendingClear,
        [this, board] {
            if (std::exchange(m_clearPending, false))
                board->clear(m_mode);
        },
        Qt::QueuedConnection);
}

bool QtClipboardPasteboard::setString(const QString &text)
{
    QClipboard *board = clipboard();
    if (!board)
        return false;
    ++m_changes;
    m_clearPending = false;
    board->setText(text, m_mode);
    if (m_handover)
        m_handover->claimed(m_mode);
    return board->text(m_mode) == text;
}

} // namespace platform::linux_impl
