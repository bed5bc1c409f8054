// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteManager.h"

#include "engine/EngineLogging.h"
#include "platform/KeyEventPoster.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"
#include "platform/ScriptRunner.h"
#include "platform/WindowSystem.h"

#include <optional>
#include <utility>

struct PasteManager::Keystroke
{
    quint16 virtualKey;
    quint64 flags;
    // How the log names it.
    QString name;
    QString script;
};

namespace {

// US-ANSI positions in the design's key numbering; Help sits where PC keyboards have Insert.
constexpr quint16 virtualKeyV = 9;
constexpr quint16 virtualKeyInsert = 114;
constexpr double restoreDelaySeconds = 2.0;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A terminal hands a line break to the program inside as Enter.
bool isTerminal(platform::WindowSystem::PasteTarget target)
{
    switch (target) {
    case platform::WindowSystem::PasteTarget::ClipboardTerminal:
    case platform::WindowSystem::PasteTarget::SelectionTerminal:
        return true;
    case platform::WindowSystem::PasteTarget::SelectionEditor: // an editor keeps its lines
    case platform::WindowSystem::PasteTarget::Ordinary:
        break;
    }
    return false;
}

// Each line break, also a CR LF pair, becomes one space.
QString onOneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        const bool lineBreak =
            (c >= u'\n' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
        line.append(lineBreak ? QChar(u' ') : QChar(c));
    }
    return line;
}

QString keystrokeScript(const char *keyLine)
{
    return QStringLiteral("tell application \"System Events\"\n    %1\nend tell")
        .arg(QLatin1String(keyLine));
}

} // namespace

const QString PasteManager::fallbackScript = keystrokeScript("key code 9 using command down");

PasteManager::PasteManager(platform::Pasteboard &pasteboard, platform::Pasteboard &primarySelection,
                           platform::KeyEventPoster &keyEventPoster,
                           platform::ScriptRunner &scriptRunner,
                           const platform::WindowSystem &windowSystem,
                           const platform::Permissions &permissions, platform::Scheduler &scheduler)
    : m_pasteboard(pasteboard), m_primarySelection(primarySelection),
      m_keyEventPoster(keyEventPoster), m_scriptRunner(scriptRunner), m_windowSystem(windowSystem),
      m_permissions(permissions), m_scheduler(scheduler)
{}

bool PasteManager::pasteText(const QString &text)
{
    // Only logged: a missing grant shows up as a paste that lands nowhere, not as a failure.
    qCInfo(lcPasteManager).noquote()
        << QStringLiteral("[PasteManager] pasteText called. AXIsProcessTrusted=%1, "
                          "CGPreflightPostEventAccess=%2")
               .arg(boolText(m_permissions.isProcessTrusted()),
                    boolText(m_permissions.preflightPostEventAccess()));

    using PasteTarget = platform::WindowSystem::PasteTarget;
    const PasteTarget target = m_windowSystem.focusedPasteTarget();
    const Keystroke keystroke = keystrokeFor(target);
    // Run by the shell before the user could read it otherwise; history and log keep the
    // transcript as it came.
    const QString pasted = isTerminal(target) ? onOneLine(text) : text;

    const std::optional<platform::PasteboardContents> previous =
        previousContents(m_pasteboard, m_readAhead);
    m_pasteboard.clearContents();
    m_pasteboard.setString(pasted);
    std::optional<platform::PasteboardContents> previousSelection;
    if (pastesPrimarySelection(target)) {
        previousSelection = previousContents(m_primarySelection, m_selectionReadAhead);
        m_primarySelection.clearContents();
        m_primarySelection.setString(pasted);
    }

    if (!postKeystroke(keystroke)) {
        qCCritical(lcPasteManager).noquote() << "[PasteManager] CGEvent creation failed";
        if (!runFallbackScript(keystroke)) {
            qCCritical(lcPasteManager).noquote()
                << QStringLiteral("[PasteManager] All paste methods failed. Text is on clipboard "
                                  "\u2014 user can Cmd+V manually");
            return false;
        }
    }

    if (previous)
        restoreLater(m_pasteboard, pasted, *previous);
    // What the user selected last is theirs to middle-click again, as their clipboard is.
    if (previousSelection)
        restoreLater(m_primarySelection, pasted, *previousSelection);
    return true;
}

PasteManager::Keystroke PasteManager::keystrokeFor(platform::WindowSystem::PasteTarget target)
{
    using platform::KeyEvent;
    switch (target) {
    case platform::WindowSystem::PasteTarget::ClipboardTerminal:
        return {virtualKeyV, KeyEvent::ControlFlag | KeyEvent::ShiftFlag,
                QStringLiteral("Ctrl+Shift+V"),
                keystrokeScript("key code 9 using {control down, shift down}")};
    case platform::WindowSystem::PasteTarget::SelectionTerminal:
    case platform::WindowSystem::PasteTarget::SelectionEditor:
        return {virtualKeyInsert, KeyEvent::ShiftFlag, QStringLiteral("Shift+Insert"),
                keystrokeScript("key code 114 using shift down")};
    case platform::WindowSystem::PasteTarget::Ordinary:
        break;
    }
    return {virtualKeyV, KeyEvent::CommandFlag, QStringLiteral("Cmd+V"), fallbackScript};
}

bool PasteManager::pastesPrimarySelection(platform::WindowSystem::PasteTarget target)
{
    return target == platform::WindowSystem::PasteTarget::SelectionTerminal ||
           target == platform::WindowSystem::PasteTarget::SelectionEditor;
}

void PasteManager::restoreLater(platform::Pasteboard &pasteboard, const QString &text,
                                const platform::PasteboardContents &previous)
{
    // The restore cannot be cancelled and runs even if more pastes follow; it gives the contents
    // back only when nobody replaced the transcript meanwhile. Asking whether the clipboard
    // still holds it may wait for another program that took it: the answer counts only while
    // nothing changed since the question.
    platform::Pasteboard *board = &pasteboard;
    m_scheduler.after(restoreDelaySeconds, [board, text, previous] {
        const qint64 asked = board->changeCount();
        board->readContents([board, text, previous,
                             asked](const std::optional<platform::PasteboardContents> &current) {
            if (!current || current->text() != text || board->changeCount() != asked)
                return;
            board->clearContents();
            board->setContents(previous);
        });
    });
}

void PasteManager::readPreviousContentsAhead()
{
    readAhead(m_pasteboard, m_readAhead);
    if (pastesPrimarySelection(m_windowSystem.focusedPasteTarget()))
        readAhead(m_primarySelection, m_selectionReadAhead);
    else
        m_selectionReadAhead.reset();
}

void PasteManager::readAhead(platform::Pasteboard &pasteboard,
                             std::shared_ptr<ReadAhead> &readAhead)
{
    const qint64 changeCount = pasteboard.changeCount();
    if (readAhead && readAhead->changeCount == changeCount)
        return;
    readAhead = std::make_shared<ReadAhead>();
    readAhead->changeCount = changeCount;
    // An answer that comes after the paste, or after a newer read began, has nobody to go to.
    pasteboard.readContents(
        [weak = std::weak_ptr(readAhead)](std::optional<platform::PasteboardContents> contents) {
            if (const std::shared_ptr<ReadAhead> read = weak.lock()) {
                read->done = true;
                read->contents = std::move(contents);
            }
        });
}

std::optional<platform::PasteboardContents>
PasteManager::previousContents(platform::Pasteboard &pasteboard,
                               std::shared_ptr<ReadAhead> &readAhead)
{
    std::shared_ptr<ReadAhead> read = std::exchange(readAhead, nullptr);
    // No read ahead of this clipboard as it stands: one answered at once (our own contents)
    // still counts; one that has to wait for another program does not hold up the paste.
    if (!read || read->changeCount != pasteboard.changeCount())
        PasteManager::readAhead(pasteboard, read);
    // Still unanswered: the owner kept us waiting, so nothing is put back.
    return read->done ? read->contents : std::nullopt;
}

bool PasteManager::postKeystroke(const Keystroke &keystroke)
{
    // Without a source the events are made without one; that is not an error.
    std::unique_ptr<platform::KeyEventSource> source = m_keyEventPoster.createSource();
    if (source)
        source->setLocalEventsFilterDuringSuppressionState(
            platform::KeyEventSource::PermitLocalMouseEvents |
                platform::KeyEventSource::PermitSystemDefinedEvents,
            platform::KeyEventSource::SuppressionInterval);

    std::optional<platform::KeyEvent> keyDown =
        m_keyEventPoster.createKeyboardEvent(source.get(), keystroke.virtualKey, true);
    if (!keyDown)
        return false;
    std::optional<platform::KeyEvent> keyUp =
        m_keyEventPoster.createKeyboardEvent(source.get(), keystroke.virtualKey, false);
    if (!keyUp)
        return false;

    // The whole flag word is replaced, so no other modifier takes part in the chord.
    keyDown->flags = keystroke.flags;
    keyUp->flags = keystroke.flags;
    m_keyEventPoster.post(*keyDown);
    m_keyEventPoster.post(*keyUp);
    qCInfo(lcPasteManager).noquote()
        << QStringLiteral("[PasteManager] CGEvent %1 posted via .cgSessionEventTap")
               .arg(keystroke.name);
    return true;
}

bool PasteManager::runFallbackScript(const Keystroke &keystroke)
{
    std::unique_ptr<platform::Script> script = m_scriptRunner.createScript(keystroke.script);
    if (!script) {
        qCInfo(lcPasteManager).noquote() << "[PasteManager] NSAppleScript creation failed";
        return false;
    }
    if (const std::optional<QString> error = script->execute()) {
        qCCritical(lcPasteManager).noquote()
            << QStringLiteral("[PasteManager] AppleScript failed: %1").arg(*error);
        return false;
    }
    qCInfo(lcPasteManager).noquote()
        << QStringLiteral("[PasteManager] %1 posted via AppleScript").arg(keystroke.name);
    return true;
}
