// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/BorderlessButton.h"

#include "ui/kit/Symbols.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {

// kSpacing is the gap between the symbol and the text; kPadding is the margin on every side.
constexpr int kSpacing = 4;
constexpr int kPadding = 1;

} // namespace

BorderlessButton::BorderlessButton(const QString &symbol, const QString &text, TextStyle style,
                                   QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setFont(Theme::font(style));
    setText(text);
    // A click must not move keyboard focus away from what the user was selecting.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

BorderlessButton *BorderlessButton::link(const QString &text, TextStyle style, QWidget *parent)
{
    auto *button = new BorderlessButton(QString(), text, style, parent);
    button->setColor(ThemeColor(QPalette::Link));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

BorderlessButton *BorderlessButton::symbolOnly(const QString &symbol, int pixelSize,
                                               const ThemeColor &color, QWidget *parent)
{
    auto *button = new BorderlessButton(symbol, QString(), TextStyle::Body, parent);
    // The glyph size is set before setColor, whose update() then repaints with both values in
    // place.
    button->m_glyphPixelSize = pixelSize;
    // An invalid colour becomes no colour, so currentColor falls back to the primary text colour.
    button->setColor(color.isValid() ? std::optional<ThemeColor>(color) : std::nullopt);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void BorderlessButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    // The symbol's width is part of sizeHint, so the layout must ask for the size again.
    updateGeometry();
    update();
}

void BorderlessButton::setColor(std::optional<ThemeColor> color)
{
    m_color = std::move(color);
    update();
}

QColor BorderlessButton::currentColor() const
{
    // Fainter than an enabled command, yet still to be read.
    if (!isEnabled())
        return ThemeColor(Emphasis::Tertiary).resolve(palette());
    QColor color = m_color.value_or(Emphasis::Primary).resolve(palette());
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    return color;
}

QFont BorderlessButton::glyphFont() const
{
    // With no size set, the glyph is 1.25 × the text's pixel size; 13 gives 16.25, rounded to 16.
    return Symbols::font(m_glyphPixelSize > 0 ? m_glyphPixelSize
                                              : qRound(font().pixelSize() * 1.25));
}

QSize BorderlessButton::sizeHint() const
{
    const QFontMetrics textMetrics(font());
    int width = 0;
    // Height comes from the text only when there is a text; the glyph's height is its pixel size.
    int height = text().isEmpty() ? 0 : textMetrics.height();
    if (!m_symbol.isEmpty()) {
        const QFontMetrics glyphMetrics(glyphFont());
        width += glyphMetrics.horizontalAdvance(Symbols::text(m_symbol));
        height = qMax(height, glyphFont().pixelSize());
    }
    if (!text().isEmpty())
        width += (width > 0 ? kSpacing : 0) + textMetrics.horizontalAdvance(text());
    // A 16-wide symbol, the spacing of 4 and a 40-wide text give 60, plus 1 padding on each side:
    // 62.
    return QSize(width + 2 * kPadding, height + 2 * kPadding);
}

void BorderlessButton::focusInEvent(QFocusEvent *event)
{
    // Only Tab and Backtab count as keyboard focus; a click or a window's first focus does not
    // draw the ring.
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void BorderlessButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void BorderlessButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (hasFocus() && m_keyboardFocus) {
        QColor ring = Theme::accent(palette());
        ring.setAlphaF(0.5f);
        painter.setPen(ring);
        // The ring covers the whole widget, padding included, inset by half a pixel so its line
        // falls on whole pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    const QColor color = currentColor();
    int x = area.left();
    if (!m_symbol.isEmpty()) {
        const QFont glyph = glyphFont();
        const int advance = QFontMetrics(glyph).horizontalAdvance(Symbols::text(m_symbol));
        painter.setFont(glyph);
        painter.setPen(color);
        painter.drawText(QRect(x, area.top(), advance, area.height()), Qt::AlignCenter,
                         Symbols::text(m_symbol));
        // The text starts after the symbol's advance and the spacing, the same steps sizeHint
        // adds.
        x += advance + kSpacing;
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(color);
        // The text gets the area's remaining width up to its right edge, on one line.
        painter.drawText(QRect(x, area.top(), area.right() - x + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
}

} // namespace ui
