// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/FittingScrollArea.h"

#include "ui/kit/ScreenFit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

namespace ui {

FittingScrollArea::FittingScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // No stop of its own in the keyboard's focus chain: Tab goes from control to control, and
    // the area scrolls each one into view as it takes the focus.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(content);
    // The window's own background shows through, as it did around the content alone.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

void FittingScrollArea::setRoom(const QSize &room)
{
    if (room == m_room)
        return;
    m_room = room;
    updateGeometry();
}

QSize FittingScrollArea::contentSize() const
{
    const QWidget *content = widget();
    if (!content)
        return {};
    QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    size = size.expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
    if (content->hasHeightForWidth())
        size.setHeight(qMax(size.height(), content->heightForWidth(size.width())));
    return size;
}

void FittingScrollArea::fitWindowInto(const QRect &available)
{
    QWidget *frameHolder = window();
    if (m_available.isNull() && frameHolder != this)
        frameHolder->installEventFilter(this);
    m_available = available;
    m_frame = ScreenFit::frameMargins(*frameHolder);
    setRoom(ScreenFit::room(available, m_frame));
    if (QLayout *layout = frameHolder->layout())
        layout->activate();
}

void FittingScrollArea::followFrame()
{
    QWidget *frameHolder = window();
    const QMargins frame = ScreenFit::frameMargins(*frameHolder);
    if (m_available.isNull() || frame == m_frame)
        return;
    m_frame = frame;
    setRoom(ScreenFit::room(m_available, m_frame));
    if (QLayout *layout = frameHolder->layout())
        layout->activate();
    const QRect placed(frameHolder->pos(), ScreenFit::frameSize(*frameHolder));
    if (!m_available.contains(placed))
        frameHolder->move(ScreenFit::inside(placed, m_available));
}

bool FittingScrollArea::scrolls() const
{
    const QSize content = contentSize();
    return m_room.isValid() &&
           (content.width() > m_room.width() || content.height() > m_room.height());
}

QSize FittingScrollArea::sizeHint() const
{
    QSize size = contentSize();
    if (!m_room.isValid())
        return size;
    // A scroll bar takes room across its direction, which may make the other one needed too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool tall = false;
    bool wide = false;
    for (int pass = 0; pass < 2; ++pass) {
        tall = size.height() + (wide ? bar : 0) > m_room.height();
        wide = size.width() + (tall ? bar : 0) > m_room.width();
    }
    size += QSize(tall ? bar : 0, wide ? bar : 0);
    return size.boundedTo(m_room);
}

QSize FittingScrollArea::minimumSizeHint() const
{
    return sizeHint();
}

bool FittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager has framed the window (or framed it anew): its real frame is known.
    if (watched == window() && event->type() == QEvent::Move)
        followFrame();
    // The content asks for another size: the window follows it, within the room.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FittingScrollArea::keyPressEvent(QKeyEvent *event)
{
    // A scroll area takes the arrow and page keys even with nothing to scroll; a window shown
    // whole leaves them to itself.
    if (!scrolls()) {
        event->ignore();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

bool FittingScrollArea::viewportEvent(QEvent *event)
{
    // A content without a layout of its own asks through the viewport.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}

} // namespace ui
