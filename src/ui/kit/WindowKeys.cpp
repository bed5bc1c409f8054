// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/WindowKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace ui {

WindowKeys::WindowKeys(QWidget *window, Closing closing)
    : QObject(window), m_window(window), m_closing(closing)
{
    // A key the focused widget does not take travels up to the window, where this sees it.
    window->installEventFilter(this);
}

void WindowKeys::install(QWidget *window, Closing closing)
{
    new WindowKeys(window, closing);
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_window->isWindow() || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (pressFocusedButton(key))
        return true;
    if (closes(key)) {
        m_window->close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowKeys::pressFocusedButton(const QKeyEvent &key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (!enter || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(m_window->focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    // A held Enter presses once, as a held Space does.
    if (!key.isAutoRepeat())
        button->click();
    return true;
}

bool WindowKeys::closes(const QKeyEvent &key) const
{
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier)
        return true;
    // Ctrl+W also where the desktop's style names only Ctrl+F4.
    return m_closing == Closing::OnEscapeAndCloseShortcut &&
           (key.matches(QKeySequence::Close) ||
            key.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_W));
}

} // namespace ui
