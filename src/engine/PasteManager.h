// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PasteboardContents.h"
#include "platform/WindowSystem.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class KeyEventPoster;
class Pasteboard;
class Permissions;
class Scheduler;
class ScriptRunner;
} // namespace platform

// Delivers a finished transcript into the application in front: the text goes on the clipboard,
// a synthetic paste chord follows (a scripted keystroke when the events cannot be made), and 2 s
// later what the clipboard held before comes back, every flavour of it, if the clipboard still
// holds the transcript. A terminal (or gvim) in front gets the keystroke it pastes with instead of
// the chord, and the transcript on one line: a line break there would be an Enter, running whatever
// the server sent. One that pastes the primary selection finds the text there too, and that
// selection comes back as the clipboard does.
// What to put back is read ahead of the paste: another program's clipboard answers only through
// that program, which can take long or never answer; what is not read by the paste is not put
// back. The platform services must outlive it and any pending restore.
class PasteManager final
{
public:
    // The source of the scripted fallback: a paste keystroke sent through "System Events".
    static const QString fallbackScript;

    PasteManager(platform::Pasteboard &pasteboard, platform::Pasteboard &primarySelection,
                 platform::KeyEventPoster &keyEventPoster, platform::ScriptRunner &scriptRunner,
                 const platform::WindowSystem &windowSystem,
                 const platform::Permissions &permissions, platform::Scheduler &scheduler);

    // True when the chord or the fallback reported success; false when both failed, in which
    // case the transcript stays on the clipboard. Main thread only; never throws.
    bool pasteText(const QString &text);
    // Starts reading the clipboard's contents, for the next paste to put back, and the primary
    // selection's when the focused window pastes from it; either is read again only if it
    // changed since the last call. The paste uses what was read by then.
    void readPreviousContentsAhead();
    // Whether the clipboard's contents read ahead have all come in.
    bool previousContentsRead() const { return m_readAhead && m_readAhead->done; }

private:
    // A keystroke that pastes, and the script that types it when no event can be made.
    struct Keystroke;

    static Keystroke keystrokeFor(platform::WindowSystem::PasteTarget target);
    // A read of one clipboard's contents, under way or done, and the clipboard's change count
    // when it started.
    // Whether the target's keystroke pastes the primary selection, which then holds the text too.
    static bool pastesPrimarySelection(platform::WindowSystem::PasteTarget target);
    struct ReadAhead
    {
        qint64 changeCount = 0;
        bool done = false;
        std::optional<platform::PasteboardContents> contents;
    };
    static void readAhead(platform::Pasteboard &pasteboard, std::shared_ptr<ReadAhead> &readAhead);
    // What `pasteboard` held before the paste, as far as it is known now: read ahead while it
    // stands unchanged, or answered at once.
    static std::optional<platform::PasteboardContents>
    previousContents(platform::Pasteboard &pasteboard, std::shared_ptr<ReadAhead> &readAhead);
    bool postKeystroke(const Keystroke &keystroke);
    bool runFallbackScript(const Keystroke &keystroke);
    void restoreLater(platform::Pasteboard &pasteboard, const QString &text,
                      const platform::PasteboardContents &previous);

    platform::Pasteboard &m_pasteboard;
    platform::Pasteboard &m_primarySelection;
    platform::KeyEventPoster &m_keyEventPoster;
    platform::ScriptRunner &m_scriptRunner;
    const platform::WindowSystem &m_windowSystem;
    const platform::Permissions &m_permissions;
    platform::Scheduler &m_scheduler;
    std::shared_ptr<ReadAhead> m_readAhead;
    std::shared_ptr<ReadAhead> m_selectionReadAhead;
};
