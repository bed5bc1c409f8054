// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpecialKey.h"

#include "GlobalShortcuts/Key.h"
#include "GlobalShortcuts/Localization.h"

#include <QKeySequence>

namespace GlobalShortcuts {

namespace {

// Menu key equivalents for function keys are consecutive characters counted from this one;
// functionKeyCharacter and functionKeys both count from it.
constexpr char16_t firstFunctionKey = u'\uF704'; // F1; F2 is one more, and so on up to F35

// One row per special key, pairing it with its Carbon key code taken from Key's constants.
struct SpecialKeyRow
{
    SpecialKey key;
    qint64 keyCode;
};

// The only source of keyToSpecialKey's lookup: a special key left out here is never found from a
// key code, and if two rows shared a key code the later row would replace the earlier in the hash.
constexpr SpecialKeyRow specialKeyRows[] = {
    {SpecialKey::return_, Key::return_.rawValue},
    {SpecialKey::delete_, Key::delete_.rawValue},
    {SpecialKey::deleteForward, Key::deleteForward.rawValue},
    {SpecialKey::end, Key::end.rawValue},
    {SpecialKey::escape, Key::escape.rawValue},
    {SpecialKey::help, Key::help.rawValue},
    {SpecialKey::home, Key::home.rawValue},
    {SpecialKey::space, Key::space.rawValue},
    {SpecialKey::tab, Key::tab.rawValue},
    {SpecialKey::pageUp, Key::pageUp.rawValue},
    {SpecialKey::pageDown, Key::pageDown.rawValue},
    {SpecialKey::upArrow, Key::upArrow.rawValue},
    {SpecialKey::rightArrow, Key::rightArrow.rawValue},
    {SpecialKey::downArrow, Key::downArrow.rawValue},
    {SpecialKey::leftArrow, Key::leftArrow.rawValue},
    {SpecialKey::f1, Key::f1.rawValue},
    {SpecialKey::f2, Key::f2.rawValue},
    {SpecialKey::f3, Key::f3.rawValue},
    {SpecialKey::f4, Key::f4.rawValue},
    {SpecialKey::f5, Key::f5.rawValue},
    {SpecialKey::f6, Key::f6.rawValue},
    {SpecialKey::f7, Key::f7.rawValue},
    {SpecialKey::f8, Key::f8.rawValue},
    {SpecialKey::f9, Key::f9.rawValue},
    {SpecialKey::f10, Key::f10.rawValue},
    {SpecialKey::f11, Key::f11.rawValue},
    {SpecialKey::f12, Key::f12.rawValue},
    {SpecialKey::f13, Key::f13.rawValue},
    {SpecialKey::f14, Key::f14.rawValue},
    {SpecialKey::f15, Key::f15.rawValue},
    {SpecialKey::f16, Key::f16.rawValue},
    {SpecialKey::f17, Key::f17.rawValue},
    {SpecialKey::f18, Key::f18.rawValue},
    {SpecialKey::f19, Key::f19.rawValue},
    {SpecialKey::f20, Key::f20.rawValue},
    {SpecialKey::keypad0, Key::keypad0.rawValue},
    {SpecialKey::keypad1, Key::keypad1.rawValue},
    {SpecialKey::keypad2, Key::keypad2.rawValue},
    {SpecialKey::keypad3, Key::keypad3.rawValue},
    {SpecialKey::keypad4, Key::keypad4.rawValue},
    {SpecialKey::keypad5, Key::keypad5.rawValue},
    {SpecialKey::keypad6, Key::keypad6.rawValue},
    {SpecialKey::keypad7, Key::keypad7.rawValue},
    {SpecialKey::keypad8, Key::keypad8.rawValue},
    {SpecialKey::keypad9, Key::keypad9.rawValue},
    {SpecialKey::keypadClear, Key::keypadClear.rawValue},
    {SpecialKey::keypadDecimal, Key::keypadDecimal.rawValue},
    {SpecialKey::keypadDivide, Key::keypadDivide.rawValue},
    {SpecialKey::keypadEnter, Key::keypadEnter.rawValue},
    {SpecialKey::keypadEquals, Key::keypadEquals.rawValue},
    {SpecialKey::keypadMinus, Key::keypadMinus.rawValue},
    {SpecialKey::keypadMultiply, Key::keypadMultiply.rawValue},
    {SpecialKey::keypadPlus, Key::keypadPlus.rawValue},
};

// Relies on f1 to f20 being consecutive in the enum, as do the offsets in functionKeyCharacter and
// keyEquivalent; F1 to F20 are the only function keys with a key code in the table.
bool isFunctionKey(SpecialKey key)
{
    return key >= SpecialKey::f1 && key <= SpecialKey::f20;
}

// Relies on the keypad keys being the last enumerators, from keypad0 on; any key added after them
// would count as a keypad key.
bool isKeypadKey(SpecialKey key)
{
    return key >= SpecialKey::keypad0;
}

// The Qt key of a keypad key (with the keypad modifier, Qt's key sequences tell it apart).
Qt::Key keypadKey(SpecialKey key)
{
    // keypad0 to keypad9 map by offset onto Qt's digit keys, so keypad7 gives Key_0 + 7, which is
    // Key_7. The only caller passes keypad keys only, so the default branch stands for keypadPlus.
    if (key >= SpecialKey::keypad0 && key <= SpecialKey::keypad9)
        return Qt::Key(Qt::Key_0 + (int(key) - int(SpecialKey::keypad0)));
    switch (key) {
    case SpecialKey::keypadClear:
        return Qt::Key_Clear;
    case SpecialKey::keypadDecimal:
        return Qt::Key_Period;
    case SpecialKey::keypadDivide:
        return Qt::Key_Slash;
    case SpecialKey::keypadEnter:
        return Qt::Key_Enter;
    case SpecialKey::keypadEquals:
        return Qt::Key_Equal;
    case SpecialKey::keypadMinus:
        return Qt::Key_Minus;
    case SpecialKey::keypadMultiply:
        return Qt::Key_Asterisk;
    default:
        return Qt::Key_Plus;
    }
}

// The symbol a menu shows for a key that is neither a function key, space nor a keypad key.
QString menuSymbol(SpecialKey key)
{
    // Keys with no symbol here, such as space, the function keys and the keypad keys, get an empty
    // string; menuKeyEquivalent handles those before it calls this.
    switch (key) {
    case SpecialKey::return_:
        return QStringLiteral("\u21A9");
    case SpecialKey::delete_:
        return QStringLiteral("\u232B");
    case SpecialKey::deleteForward:
        return QStringLiteral("\u2326");
    case SpecialKey::end:
        return QStringLiteral("\u2198");
    case SpecialKey::escape:
        return QStringLiteral("\u238B");
    case SpecialKey::help:
        return QStringLiteral("?\u20DD");
    case SpecialKey::home:
        return QStringLiteral("\u2196");
    case SpecialKey::tab:
        return QStringLiteral("\u21E5");
    case SpecialKey::pageUp:
        return QStringLiteral("\u21DE");
    case SpecialKey::pageDown:
        return QStringLiteral("\u21DF");
    case SpecialKey::upArrow:
        return QStringLiteral("\u2191");
    case SpecialKey::rightArrow:
        return QStringLiteral("\u2192");
    case SpecialKey::downArrow:
        return QStringLiteral("\u2193");
    case SpecialKey::leftArrow:
        return QStringLiteral("\u2190");
    default:
        return QString();
    }
}

} // namespace

const QHash<qint64, SpecialKey> &keyToSpecialKey()
{
    // Built from the rows once, on the first call, and shared by every later call.
    static const QHash<qint64, SpecialKey> table = [] {
        QHash<qint64, SpecialKey> t;
        for (const SpecialKeyRow &row : specialKeyRows)
            t.insert(row.keyCode, row.key);
        return t;
    }();
    return table;
}

std::optional<SpecialKey> specialKeyForKeyCode(qint64 carbonKeyCode)
{
    const auto &table = keyToSpecialKey();
    // An unknown code gives none, and Shortcut then treats the key as a character key.
    const auto it = table.constFind(carbonKeyCode);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<char16_t> functionKeyCharacter(SpecialKey key)
{
    if (!isFunctionKey(key))
        return std::nullopt;
    // F1 gives the first character and each later function key one more, so F5 is four past it.
    return char16_t(firstFunctionKey + (int(key) - int(SpecialKey::f1)));
}

QString displayText(SpecialKey key)
{
    // Space alone takes its name from the module's localisation, capitalised, rather than from Qt.
    if (key == SpecialKey::space)
        return capitalized(localized("space_key"));
    // Qt's name of the key, as its own key sequences show it: "Return", "PgUp", "Left", "F5",
    // and a keypad key with "Num+" before it.
    if (isKeypadKey(key))
        return QKeySequence(Qt::KeypadModifier | keypadKey(key)).toString(QKeySequence::NativeText);
    // Every other key is named by Qt from its Qt key; a key that has none gets an empty string.
    const auto qtKey = keyEquivalent(key);
    return qtKey ? QKeySequence(*qtKey).toString(QKeySequence::NativeText) : QString();
}

std::optional<QString> menuKeyEquivalent(SpecialKey key)
{
    // Keypad keys have no menu key equivalent; function keys get their character, space a plain
    // space, and the rest their menu symbol.
    if (isKeypadKey(key))
        return std::nullopt;
    if (const auto character = functionKeyCharacter(key))
        return QString(QChar(*character));
    if (key == SpecialKey::space)
        return QStringLiteral(" ");
    return menuSymbol(key);
}

std::optional<Qt::Key> keyEquivalent(SpecialKey key)
{
    // Keypad keys give none, so toKeySequence gives none for them; F1 to F20 map by offset onto
    // Key_F1 onwards, so f12 gives Key_F12.
    if (isKeypadKey(key))
        return std::nullopt;
    if (isFunctionKey(key))
        return Qt::Key(Qt::Key_F1 + (int(key) - int(SpecialKey::f1)));
    switch (key) {
    case SpecialKey::return_:
        return Qt::Key_Return;
    case SpecialKey::delete_:
        return Qt::Key_Backspace;
    case SpecialKey::deleteForward:
        return Qt::Key_Delete;
    case SpecialKey::end:
        return Qt::Key_End;
    case SpecialKey::escape:
        return Qt::Key_Escape;
    case SpecialKey::help:
        return Qt::Key_Help;
    case SpecialKey::home:
        return Qt::Key_Home;
    case SpecialKey::space:
        return Qt::Key_Space;
    case SpecialKey::tab:
        return Qt::Key_Tab;
    case SpecialKey::pageUp:
        return Qt::Key_PageUp;
    case SpecialKey::pageDown:
        return Qt::Key_PageDown;
    case SpecialKey::upArrow:
        return Qt::Key_Up;
    case SpecialKey::rightArrow:
        return Qt::Key_Right;
    case SpecialKey::downArrow:
        return Qt::Key_Down;
    case SpecialKey::leftArrow:
        return Qt::Key_Left;
    default:
        return std::nullopt;
    }
}

const QSet<char16_t> &functionKeys()
{
    // All 35 characters from F1's onward, built once; this reaches F35 even though only F1 to F20
    // have a key code in the table.
    static const QSet<char16_t> keys = [] {
        QSet<char16_t> s;
        for (int i = 0; i < 35; ++i)
            s.insert(char16_t(firstFunctionKey + i));
        return s;
    }();
    return keys;
}

} // namespace GlobalShortcuts
