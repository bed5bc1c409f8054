// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QScrollArea>

namespace ui {

// A window's whole content, shown at its own size where the screen leaves room for it and
// scrolled where it does not: as large as the content, never larger than the room it is given,
// with a scroll bar beside or under the content in the direction it must scroll. A window whose
// layout keeps it at its content's size (QLayout::SetFixedSize) follows it.
class FittingScrollArea final : public QScrollArea
{
    Q_OBJECT

public:
    explicit FittingScrollArea(QWidget *content, QWidget *parent = nullptr);

    // The most the area may show; an invalid size leaves it unbounded.
    void setRoom(const QSize &room);
    QSize room() const { return m_room; }
    // Whether the content is larger than the room, so part of it is scrolled out of sight.
    bool scrolls() const;
    // Gives the area the room the window holding it has in `available` (a screen's area free of
    // panels) with the window manager's frame around it. Until the window has been framed the
    // frame is guessed; once it is known the room follows, and a window that then reaches out of
    // the area is moved back into it.
    void fitWindowInto(const QRect &available);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QSize contentSize() const;
    void followFrame();

    QSize m_room;
    // Where the window is to fit, and the frame its room was worked out with.
    QRect m_available;
    QMargins m_frame;
};

} // namespace ui
