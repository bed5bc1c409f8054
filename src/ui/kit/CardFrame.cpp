// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/CardFrame.h"

#include "ui/kit/Contrast.h"
#include "ui/kit/Theme.h"

#include <QApplication>

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

// The border is half a pixel wide.
constexpr qreal kBorderWidth = 0.5;

} // namespace

CardFrame::CardFrame(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius)
{
    // followFill is handed to Theme::follow under this key, so the card's window colour is derived
    // by the same routine that setColors uses.
    Theme::follow(this, QStringLiteral("ui.CardFrame.fill"), [this] { followFill(); });
}

void CardFrame::setColors(const QColor &fill, const QColor &border)
{
    // Equal colours change nothing, so there is no recomputing and no repaint.
    if (m_fill == fill && m_border == border)
        return;
    m_fill = fill;
    m_border = border;
    // A new fill changes what lies behind the card's texts, so their window colour is worked out
    // again before the repaint.
    followFill();
    update();
}

void CardFrame::followFill()
{
    // The window around the card: the parent's, as this widget's own role is set below.
    const QPalette around =
        parentWidget() && !isWindow() ? parentWidget()->palette() : QApplication::palette(this);
    // A translucent fill is mixed by its alpha over the window around the card. Half-transparent
    // white over black gives a mid grey, the colour texts on the card are really read against.
    const QColor behind = Contrast::over(m_fill.isValid() ? m_fill : controlBackground(around),
                                         around.color(QPalette::Window));
    QPalette own = palette();
    // An equal colour already set leaves the palette alone, so no palette change is sent for
    // nothing.
    if (own.isBrushSet(QPalette::Active, QPalette::Window) && own.color(QPalette::Window) == behind)
        return;
    own.setColor(QPalette::Window, behind);
    setPalette(own);
}

QColor CardFrame::controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor CardFrame::separator(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    // The separator is the window's text colour at 15% opacity.
    color.setAlphaF(0.15f);
    return color;
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(outer, m_radius, m_radius);
    painter.fillPath(shape, m_fill.isValid() ? m_fill : controlBackground(palette()));
    // Stroked along the inside, so the border never reaches past the fill's edge.
    const qreal inset = kBorderWidth / 2;
    QPainterPath border;
    // The radius shrinks by the same inset, so the inner curve runs parallel to the fill's; a
    // radius of 10 gives 9.75.
    border.addRoundedRect(outer.adjusted(inset, inset, -inset, -inset), m_radius - inset,
                          m_radius - inset);
    painter.setPen(QPen(m_border.isValid() ? m_border : separator(palette()), kBorderWidth));
    painter.drawPath(border);
}

} // namespace ui
