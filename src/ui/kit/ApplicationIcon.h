// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace ui {

// The program's own picture, for its windows' title bars, the task switcher and the About box:
// the white waveform on an emerald tile.
class ApplicationIcon final
{
public:
    static QIcon create();
};

} // namespace ui
