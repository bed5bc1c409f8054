// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ScreenFit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// A title bar and borders as most window managers draw them at a scale of 1; at larger scales
// they take fewer logical pixels, so this errs on the safe side.
constexpr QMargins kUnknownFrame(4, 32, 4, 4);

} // namespace

QMargins ScreenFit::frameMargins(const QWidget &window)
{
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QWindow *handle = window.windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    return known.isNull() ? kUnknownFrame : known;
}

QSize ScreenFit::room(const QRect &available, const QMargins &frame)
{
    return available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

QSize ScreenFit::frameSize(const QWidget &window)
{
    return window.size().grownBy(frameMargins(window));
}

QPoint ScreenFit::inside(const QRect &frame, const QRect &available)
{
    // Right and bottom edges first, so a window too large for the area ends at its top-left.
    const int x = qMax(available.left(), qMin(frame.x(), available.right() + 1 - frame.width()));
    const int y = qMax(available.top(), qMin(frame.y(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

QScreen *ScreenFit::pointerScreen()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace ui
