// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace ui {

// Keeps a window on its screen: how much of the screen's area free of panels a window may take,
// and where it goes so that all of it, title bar included, lies there. A large desktop font or a
// scale factor can make a window's content larger than a small screen.
class ScreenFit final
{
public:
    // The frame the window manager puts around `window`; before the window has been shown once
    // (the frame is not known yet), room for a title bar and thin borders.
    static QMargins frameMargins(const QWidget &window);
    // The most a window's content may take of `available` when the window manager frames it
    // with `frame`.
    static QSize room(const QRect &available, const QMargins &frame);
    // `window`'s size with its frame.
    static QSize frameSize(const QWidget &window);
    // Where a window whose frame would lie at `frame` goes instead (its frame's top-left, as
    // QWidget::move takes it): moved the least distance so that it lies within `available`. A
    // window larger than the area keeps its title bar and left edge on it.
    static QPoint inside(const QRect &frame, const QRect &available);
    // The screen the user works on: the one under the mouse pointer, else the primary one.
    static QScreen *pointerScreen();
};

} // namespace ui
