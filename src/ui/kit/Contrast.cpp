// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Contrast.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double linear(float channel)
{
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// A little above the minimum, so rounding to 8-bit channels and the antialiased edges of the
// glyphs never leave a text just under it.
constexpr double margin = 0.1;

} // namespace

double Contrast::ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Contrast::over(const QColor &color, const QColor &background)
{
    const QColor top = color.toRgb();
    const QColor bottom = background.toRgb();
    const float alpha = top.alphaF();
    const auto mix = [alpha](float t, float b) { return t * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor Contrast::readable(const QColor &text, const QColor &background, double minimum)
{
    if (!text.isValid() || !background.isValid())
        return text;
    const QColor behind = over(background, Qt::white);
    const double wanted = minimum + margin;
    const auto enough = [&](const QColor &color) {
        return ratio(over(color, behind), behind) >= wanted;
    };
    if (enough(text))
        return text;
    QColor color = text.toRgb();
    // A secondary or tertiary text is the window's text at an opacity: more of it first.
    for (float alpha = color.alphaF(); alpha < 1; alpha = std::min(1.0f, alpha + 0.01f)) {
        color.setAlphaF(alpha);
        if (enough(color))
            return color;
    }
    color.setAlphaF(1);
    if (enough(color))
        return color;
    // The same hue and saturation, moved away from the background.
    const bool darken = ratio(Qt::black, behind) >= ratio(Qt::white, behind);
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    color.getHslF(&hue, &saturation, &lightness, &alpha);
    while (darken ? lightness > 0 : lightness < 1) {
        lightness = std::clamp(lightness + (darken ? -0.005f : 0.005f), 0.0f, 1.0f);
        color = QColor::fromHslF(hue, saturation, lightness);
        if (enough(color))
            break;
    }
    return color;
}

} // namespace ui
