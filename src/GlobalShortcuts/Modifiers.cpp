// SPDX-License-Identifier: GPL-3.0-or-later
#include "Modifiers.h"

#include <QCoreApplication>

namespace GlobalShortcuts {

namespace {

struct NameRow
{
    ModifierFlags cocoa;
    const char *context;
    const char *name;
};

// Qt's own words and order for the keys it knows, so a shortcut reads as Qt shows any other
// (translations included); Qt writes Meta for the key that the keyboard's own key names and most
// desktops call Super.
constexpr NameRow nameRows[] = {
    {CocoaFlag::command, "GlobalShortcuts", QT_TRANSLATE_NOOP("GlobalShortcuts", "Super")},
    {CocoaFlag::control, "QShortcut", QT_TRANSLATE_NOOP("QShortcut", "Ctrl")},
    {CocoaFlag::option, "QShortcut", QT_TRANSLATE_NOOP("QShortcut", "Alt")},
    {CocoaFlag::shift, "QShortcut", QT_TRANSLATE_NOOP("QShortcut", "Shift")},
    {CocoaFlag::function, "GlobalShortcuts", QT_TRANSLATE_NOOP("GlobalShortcuts", "Fn")},
};

} // namespace

QStringList modifierNames(ModifierFlags flags)
{
    QStringList names;
    for (const NameRow &row : nameRows) {
        if (flags & row.cocoa)
            names << QCoreApplication::translate(row.context, row.name);
    }
    return names;
}

Qt::KeyboardModifiers toEventModifiers(ModifierFlags flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & CocoaFlag::command)
        modifiers |= Qt::MetaModifier;
    if (flags & CocoaFlag::control)
        modifiers |= Qt::ControlModifier;
    if (flags & CocoaFlag::numericPad)
        modifiers |= Qt::KeypadModifier;
    if (flags & CocoaFlag::option)
        modifiers |= Qt::AltModifier;
    if (flags & CocoaFlag::shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

} // namespace GlobalShortcuts
