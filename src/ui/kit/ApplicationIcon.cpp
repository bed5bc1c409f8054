// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ApplicationIcon.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QPainter>
#include <QPixmap>

namespace ui {

QIcon ApplicationIcon::create()
{
    QIcon icon;
    // Drawn at each size window managers and dialogs ask for, rather than scaled.
    for (const int pixels : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge of the tile inside the pixmap.
        const QRectF tile = QRectF(0, 0, pixels, pixels).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor emerald = Theme::color(NamedColor::Emerald);
        QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
        fill.setColorAt(0, emerald.lighter(110));
        fill.setColorAt(1, emerald.darker(125));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Corner radius is 22% of the size: 3.52 at 16 pixels, 56.32 at 256.
        painter.drawRoundedRect(tile, pixels * 0.22, pixels * 0.22);
        // The symbol is drawn 16% in from each side; at 128 pixels that is 20.48, which leaves a
        // box about 87 wide.
        const double inset = pixels * 0.16;
        Symbols::paint(painter, tile.adjusted(inset, inset, -inset, -inset),
                       QStringLiteral("waveform"), Qt::white);
        // The painter is ended before the pixmap is handed to the icon, while nothing paints on it
        // any more.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ui
