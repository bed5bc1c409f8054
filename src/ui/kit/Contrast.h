// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace ui {

// How readable a text is against what lies behind it, and the nearest colour that is.
class Contrast final
{
public:
    // What every text must reach against its background: 4.5 to 1, the ratio at which people with
    // low vision still read body text.
    static constexpr double minimumForText = 4.5;

    // The contrast ratio of two colours, 1 (the same) to 21 (black on white); both taken as opaque.
    static double ratio(const QColor &a, const QColor &b);
    // What `color` looks like drawn over the opaque `background`.
    static QColor over(const QColor &color, const QColor &background);
    // `text` as close to itself as it can stay while reaching `minimum` against `background`: a
    // faint text is made more opaque first; a colour still too weak keeps its hue and grows darker
    // on a light background, lighter on a dark one. An invalid colour stays invalid.
    static QColor readable(const QColor &text, const QColor &background,
                           double minimum = minimumForText);
};

} // namespace ui
