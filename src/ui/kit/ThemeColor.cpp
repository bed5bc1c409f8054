// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ThemeColor.h"

#include "ui/kit/Contrast.h"
#include "ui/kit/Theme.h"

namespace ui {

ThemeColor::ThemeColor(Emphasis emphasis)
    : m_role(QPalette::WindowText), m_opacity(Theme::opacity(emphasis))
{}

QColor ThemeColor::resolve(const QPalette &palette) const
{
    QColor color = m_fixed;
    if (m_role != QPalette::NoRole) {
        color = palette.color(m_role);
        color.setAlphaF(float(color.alphaF() * m_opacity));
    }
    // The design's colours and opacities are chosen for one light and one dark desktop; on any
    // other, and for the faint and the bright ones on either, they are lifted until they can be
    // read on the window.
    return Contrast::readable(color, palette.color(QPalette::Window));
}

} // namespace ui
