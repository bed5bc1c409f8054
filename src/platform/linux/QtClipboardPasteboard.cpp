// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtClipboardPasteboard.h"

#include "SelectionHandover.h"
#include "XcbSelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

#include <utility>

namespace platform::linux_impl {

namespace {

// An owner gets this long for each answer. A read still waiting holds up nobody, and what comes
// in after the paste it was read for is dropped.
constexpr std::chrono::milliseconds ownerPatience{10000};
// More than any copied photograph or document needs; a bigger clipboard is not put back.
constexpr qsizetype contentsSizeLimit = qsizetype(256) << 20;

QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

QtClipboardPasteboard::QtClipboardPasteboard(QClipboard::Mode mode,
                                             std::shared_ptr<SelectionHandover> handover)
    : m_mode(mode), m_handover(std::move(handover)), m_receiver(std::make_unique<QObject>())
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
    m_readers.clear(); // each is asked to stop and joined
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

void QtClipboardPasteboard::readContents(ContentsHandler done)
{
    QClipboard *board = clipboard();
    const bool ours =
        !board || QGuiApplication::platformName() != QLatin1String("xcb") ||
        (m_mode == QClipboard::Clipboard ? board->ownsClipboard() : board->ownsSelection());
    if (ours) {
        const PasteboardContents contents = ownContents();
        done(contents.isEmpty() ? std::nullopt : std::optional(contents));
        return;
    }

    m_readers.remove_if([](const Reader &reader) { return reader.finished->load(); });
    const QByteArray selection = m_mode == QClipboard::Clipboard ? "CLIPBOARD" : "PRIMARY";
    auto finished = std::make_shared<std::atomic_bool>(false);
    QObject *receiver = m_receiver.get();
    std::jthread thread([selection, finished, receiver,
                         done = std::move(done)](std::stop_token stop) mutable {
        std::optional<PasteboardContents> contents =
            XcbSelectionReader::read(selection, ownerPatience, contentsSizeLimit, stop);
        // Dropped with the receiver when the pasteboard is gone before the main thread gets it.
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), contents = std::move(contents)] { done(contents); },
            Qt::QueuedConnection);
        finished->store(true);
    });
    m_readers.push_back({std::move(finished), std::move(thread)});
}

bool QtClipboardPasteboard::setContents(const PasteboardContents &contents)
{
    QClipboard *board = clipboard();
    if (!board)
        return false;
    auto data = std::make_unique<QMimeData>();
    // Qt offers "text/plain" under the X text names as well, and every other name as it is.
    for (const PasteboardFlavour &flavour : contents.flavours())
        data->setData(flavour.name, flavour.data);
    ++m_changes;
    m_clearPending = false; // replaced in one change, as a text set does
    const QMimeData *offered = data.get();
    board->setMimeData(data.release(), m_mode);
    return board->mimeData(m_mode) == offered;
}

PasteboardContents QtClipboardPasteboard::ownContents() const
{
    QClipboard *board = clipboard();
    const QMimeData *data = board && !m_clearPending ? board->mimeData(m_mode) : nullptr;
    QList<PasteboardFlavour> flavours;
    if (!data)
        return {};
    for (const QString &format : data->formats()) {
        if (format == PasteboardContents::textFlavour)
            flavours.append({format, data->text().toUtf8()});
        else
            flavours.append({format, data->data(format)});
    }
    return PasteboardContents(std::move(flavours));
}

} // namespace platform::linux_impl
