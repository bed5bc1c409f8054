// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QMetaObject>
#include <QObject>

#include <memory>

#include <atomic>
#include <list>
#include <memory>
#include <thread>

class QObject;

namespace platform::linux_impl {

class SelectionHandover;

// One of the desktop's selections through QClipboard: CLIPBOARD, or PRIMARY (what was last
// selected, pasted by a middle click and by some terminals' Shift+Insert). What we set is served
// by our own event loop for as long as the program runs and nobody else takes the selection.
// Another program's contents are read on threads of their own, each with its own X connection:
// Qt would wait for the owner on the main thread, up to seconds for each question.
class QtClipboardPasteboard final : public Pasteboard
{
public:
    // `handover` hears of each text set, so a paste keystroke can wait until others have seen it.
    explicit QtClipboardPasteboard(QClipboard::Mode mode = QClipboard::Clipboard,
                                   std::shared_ptr<SelectionHandover> handover = nullptr);
    ~QtClipboardPasteboard() override;

    std::optional<QString> string() const override;
    void clearContents() override;
    bool setString(const QString &text) override;
    // Counts Qt's change notifications, which on X11 also report another program taking the
    // selection (XFixes).
    qint64 changeCount() const override { return m_changes; }
    void readContents(ContentsHandler done) override;
    bool setContents(const PasteboardContents &contents) override;

private:
    struct Reader
    {
        std::shared_ptr<std::atomic_bool> finished;
        std::jthread thread;
    };

    // What our own selection holds, read without asking anyone.
    PasteboardContents ownContents() const;

    QClipboard::Mode m_mode;
    std::shared_ptr<SelectionHandover> m_handover;
    qint64 m_changes = 0;
    QMetaObject::Connection m_watch;
    // Results reach the main thread through it; declared before the readers, so they are
    // stopped and joined before it goes and takes undelivered results with it.
    std::unique_ptr<QObject> m_receiver;
    std::list<Reader> m_readers;
    // A clear not yet made (see clearContents); the object is gone with this one, and so is the
    // clear.
    bool m_clearPending = false;
    QObject m_pendingClear;
};

} // namespace platform::linux_impl
