// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace ui {

// The keys a window answers as windows on a Linux desktop do. Enter and the keypad's Enter press
// the focused button, check box or segment: Qt's buttons take only Space outside a dialog. Escape
// closes the window, and so does the desktop's close shortcut (Ctrl+W) where asked for. Only keys
// the focused widget left unused count: a field or a recorder that takes Escape or Enter keeps
// it. Owned by the window.
class WindowKeys final : public QObject
{
public:
    enum class Closing { OnEscape, OnEscapeAndCloseShortcut };

    static void install(QWidget *window, Closing closing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowKeys(QWidget *window, Closing closing);
    bool pressFocusedButton(const QKeyEvent &key);
    bool closes(const QKeyEvent &key) const;

    QWidget *m_window;
    Closing m_closing;
};

} // namespace ui
