// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModifierFlags.h"

#include <QStringList>
#include <Qt>

namespace GlobalShortcuts {

// The two numberings and their conversion are the platform layer's; the module names them too.
using platform::ModifierFlags;
namespace CocoaFlag = platform::CocoaFlag;
namespace CarbonModifier = platform::CarbonModifier;
using platform::carbonFromCocoa;
using platform::cocoaFromCarbon;

// The names of the set modifiers as a Linux desktop writes them on its keys and in its key
// sequences, in Qt's order: Super (command), Ctrl, Alt (option), Shift, then Fn; empty for none.
QStringList modifierNames(ModifierFlags flags);

// Cocoa flags to Qt keyboard modifiers, for key sequences shown or matched by Qt: control to
// Control, option to Alt, shift to Shift, command to Meta (the Super key that recorded X11
// combinations use for command), numeric pad to Keypad. Qt has no caps-lock or Fn modifier, so
// those two are dropped with every other flag.
Qt::KeyboardModifiers toEventModifiers(ModifierFlags flags);

} // namespace GlobalShortcuts
