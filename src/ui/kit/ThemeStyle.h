// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace ui {

// The desktop's own widget style, with two repairs: styles that draw the frame of a text field
// and of an unticked check box a little darker than the window lose it on a dark palette, where
// that is the colour of the field itself, so on a dark window those frames get a visible edge;
// and disabled texts as faint as many palettes make them are darkened (or lightened) to be read.
class ThemeStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Over the style the desktop would give the application.
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    // A disabled text in the palette's disabled colour, made readable where that colour is too
    // faint: a command the user cannot use now still tells what it is.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // The colour a disabled text of `role` is drawn in with `palette` (in its current group):
    // the palette's own, made readable on the button or window behind it.
    static QColor disabledTextColor(const QPalette &palette, QPalette::ColorRole role);

    // Puts it over the application's style, once.
    static void install();
};

} // namespace ui
