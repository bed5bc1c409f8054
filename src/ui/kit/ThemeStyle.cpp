// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ThemeStyle.h"

#include "ui/kit/Contrast.h"
#include "ui/kit/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace ui {

namespace {

// A window lightness below 128 (of 0–255) counts as dark; for example, #303030 has lightness 48.
bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

ThemeStyle::ThemeStyle() = default;

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    // The base style draws first, and the extra edge goes over its result.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Only an unticked box qualifies: ticked and partly ticked boxes are left as the style drew
    // them.
    const bool uncheckedBox = element == PE_IndicatorCheckBox && (option->state & State_Off) != 0;
    // Some styles draw a field's frame inside its panel without asking for the frame element.
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    const bool fieldFrame = element == PE_FrameLineEdit ||
                            (element == PE_PanelLineEdit && frame && frame->lineWidth > 0);
    // Focused fields and boxes keep the style's own focus frame, and light palettes are left
    // untouched.
    if (!(uncheckedBox || fieldFrame) || !isDark(option->palette) ||
        (option->state & State_HasFocus) != 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor edge = Theme::foreground(option->palette, Emphasis::Tertiary);
    // A disabled control gets its edge at half the alpha.
    if (!(option->state & State_Enabled))
        edge.setAlphaF(edge.alphaF() / 2);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(Qt::NoBrush);
    // The rectangle is inset by half a pixel, so the 1-pixel pen lies on pixel centres and stays
    // within option->rect.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

void ThemeStyle::drawItemText(QPainter *painter, const QRect &rect, int flags,
                              const QPalette &palette, bool enabled, const QString &text,
                              QPalette::ColorRole textRole) const
{
    // Enabled texts, and calls that name no role, pass through unchanged.
    if (enabled || textRole == QPalette::NoRole) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    QPalette readable = palette;
    // Only the palette's current colour group is replaced, on a copy, so the caller's palette is
    // not altered.
    readable.setColor(palette.currentColorGroup(), textRole, disabledTextColor(palette, textRole));
    QProxyStyle::drawItemText(painter, rect, flags, readable, enabled, text, textRole);
}

QColor ThemeStyle::disabledTextColor(const QPalette &palette, QPalette::ColorRole role)
{
    if (role != QPalette::ButtonText)
        return Contrast::readable(palette.color(role), palette.color(QPalette::Window));
    // A button's label lies on its face, which styles shade around the palette's button colour:
    // Fusion draws a disabled one about 40 % lighter, others a little darker.
    const QColor button = palette.color(QPalette::Button);
    QColor text = palette.color(role);
    // The colour is made readable against the darker, plain and lighter button faces in turn, each
    // pass starting from the previous result.
    for (const QColor &face : {button.darker(115), button, button.lighter(140)})
        text = Contrast::readable(text, face);
    return text;
}

void ThemeStyle::install()
{
    // If the current style is already a ThemeStyle, a second call does nothing, so no proxy is
    // stacked on another.
    if (!qobject_cast<ThemeStyle *>(QApplication::style()))
        QApplication::setStyle(new ThemeStyle);
}

} // namespace ui
