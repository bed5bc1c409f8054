// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ProminentButton.h"

#include "ui/kit/Contrast.h"
#include "ui/kit/Theme.h"

#include <QApplication>

namespace ui {

ProminentButton::ProminentButton(const QString &title, const QColor &tint, int labelSize, Size size,
                                 QWidget *parent)
    : QPushButton(title, parent)
{
    QFont label = Theme::font(TextStyle::Body);
    label.setPixelSize(Theme::scaled(labelSize));
    label.setWeight(QFont::DemiBold);
    setFont(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const bool large = size == Size::Large;
    // The label is white on the tint: the tint grows as much darker as white needs to be read
    // on it, on a light desktop and on a dark one alike.
    const QColor fill = Contrast::readable(tint, Qt::white);
    Theme::follow(this, QStringLiteral("ui.ProminentButton.colors"), [this, fill, large] {
        // Disabled, the button is a faint grey of the window's text under a label still readable
        // on it, so the user sees what it will do once it can.
        // The sheet below rewrites the button's own palette; the window's is the parent's.
        const QPalette colors =
            parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
        const QColor window = colors.color(QPalette::Window);
        const QColor disabledFill =
            Contrast::over(Theme::foreground(colors, Emphasis::Quaternary), window);
        const QColor disabledText =
            Contrast::readable(Theme::foreground(colors, Emphasis::Secondary), disabledFill);
        const QString sheet =
            QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: %3px; padding: %4; }"
                           "QPushButton:pressed { background: %2; }"
                           "QPushButton:disabled { background: %5; color: %6; }")
                .arg(fill.name(), fill.darker(115).name(), large ? "6" : "5",
                     large ? "8px 12px" : "4px 10px", disabledFill.name(),
                     disabledText.name(QColor::HexArgb));
        // A style sheet set again polishes the button again, which changes its palette.
        if (styleSheet() != sheet)
            setStyleSheet(sheet);
    });
}

} // namespace ui
