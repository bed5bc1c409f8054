// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Shortcut.h"
#include "GlobalShortcuts/Key.h"
#include "GlobalShortcuts/KeyToCharacter.h"
#include "GlobalShortcuts/Localization.h"
#include "GlobalShortcuts/ModuleContext.h"
#include "GlobalShortcuts/SpecialKey.h"
#include "platform/Event.h"
#include "support/FixedLayoutKeyboard.h"
#include "support/MemoryUserDefaults.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace GlobalShortcuts;
using platform::Event;

namespace {

class ShortcutTest : public ::testing::Test
{
protected:
    testsupport::MemoryUserDefaults m_defaults;
    testsupport::FixedLayoutKeyboard m_keyboard = testsupport::FixedLayoutKeyboard::usAnsi();
    // The context is built from the two members above it, which are declared, and so constructed,
    // first.
    ModuleContext m_context{m_defaults, &m_keyboard};
};

// Builds a bare event with only the three fields that Shortcut::fromEvent reads in these tests.
Event keyEvent(Event::Type type, quint16 keyCode, ModifierFlags flags)
{
    Event event;
    event.type = type;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

TEST(ShortcutValues, ConstructorsKeepOnlyTheFiveKnownModifiers)
{
    // Caps lock (0x400) and right control (0x8000) are Carbon bits the module does not keep.
    const Shortcut fromCarbon(0, 0x1000 | 0x400 | 0x8000);
    EXPECT_EQ(fromCarbon.carbonKeyCode(), 0);
    EXPECT_EQ(fromCarbon.carbonModifiers(), 0x1000);

    const Shortcut fromFlags(Key::k, CocoaFlag::control | CocoaFlag::capsLock |
                                         CocoaFlag::numericPad | CocoaFlag::function | 0xFF);
    EXPECT_EQ(fromFlags.carbonKeyCode(), 40);
    // Control and function survive as 0x1000 | 0x20000. Caps lock, numeric pad and the low bits
    // 0xFF are dropped.
    EXPECT_EQ(fromFlags.carbonModifiers(), 0x1000 | 0x20000);
    EXPECT_EQ(fromFlags.modifiers(), CocoaFlag::control | CocoaFlag::function);
}

TEST(ShortcutValues, ModifierNumberingsMapRowByRow)
{
    EXPECT_EQ(carbonFromCocoa(CocoaFlag::command), 0x100);
    EXPECT_EQ(carbonFromCocoa(CocoaFlag::shift), 0x200);
    EXPECT_EQ(carbonFromCocoa(CocoaFlag::option), 0x800);
    EXPECT_EQ(carbonFromCocoa(CocoaFlag::control), 0x1000);
    EXPECT_EQ(carbonFromCocoa(CocoaFlag::function), 0x20000);
    EXPECT_EQ(cocoaFromCarbon(0x100 | 0x200 | 0x800 | 0x1000 | 0x20000),
              ModifierFlags(0x40000 | 0x80000 | 0x20000 | 0x100000 | 0x800000));
    // Carbon bits outside the five known ones map to nothing, and so do the extra Cocoa flags the
    // other way.
    EXPECT_EQ(cocoaFromCarbon(0x400 | 0x2000 | 0x4000 | 0x8000), 0u);
    EXPECT_EQ(carbonFromCocoa(CocoaFlag::capsLock | CocoaFlag::numericPad | CocoaFlag::help), 0);
}

TEST(ShortcutValues, EventsGiveShortcutsWithoutTheFunctionModifier)
{
    const auto down = Shortcut::fromEvent(
        keyEvent(Event::Type::keyDown, 96,
                 CocoaFlag::command | CocoaFlag::function | CocoaFlag::numericPad));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->carbonKeyCode(), 96);
    // Function and numeric pad are both dropped, so command alone gives 0x100.
    EXPECT_EQ(down->carbonModifiers(), 0x100);

    // A key-up also gives a shortcut. A modifier change and a mouse event give none.
    EXPECT_TRUE(Shortcut::fromEvent(keyEvent(Event::Type::keyUp, 96, 0)));
    EXPECT_FALSE(Shortcut::fromEvent(keyEvent(Event::Type::flagsChanged, 63, CocoaFlag::function)));
    EXPECT_FALSE(Shortcut::fromEvent(keyEvent(Event::Type::leftMouseUp, 0, 0)));
}

TEST(ShortcutValues, DifferentModifiersMakeDifferentSetMembers)
{
    QSet<Shortcut> set{Shortcut(40, 0x100), Shortcut(40, 0x200), Shortcut(40, 0x100)};
    EXPECT_EQ(set.size(), 2);
    // Built from Key::k and shift, the value equals Shortcut(40, 0x200). Set membership uses
    // equality and hashing over both code and modifiers.
    EXPECT_TRUE(set.contains(Shortcut(Key::k, CocoaFlag::shift)));
}

TEST(ShortcutValues, NamedKeysAndSpecialKeyTables)
{
    QSet<qint64> codes;
    int count = 0;
#define COUNT_KEY(name, code)                                                                      \
    ++count;                                                                                       \
    codes.insert(Key::name.rawValue);
    // The macro expands once per named key, counting names and collecting raw values.
    GLOBALSHORTCUTS_NAMED_KEYS(COUNT_KEY)
#undef COUNT_KEY
    EXPECT_EQ(count, 113);
    EXPECT_EQ(codes.size(), 113); // no two names share a position
    EXPECT_EQ(Key::a.rawValue, 0);
    EXPECT_EQ(Key::s.rawValue, 1);
    EXPECT_EQ(Key::f20.rawValue, 90);

    EXPECT_EQ(keyToSpecialKey().size(), 53);
    EXPECT_EQ(functionKeys().size(), 35);
    EXPECT_TRUE(functionKeys().contains(u'\uF704'));
    EXPECT_TRUE(functionKeys().contains(u'\uF726'));
    EXPECT_EQ(functionKeyCharacter(SpecialKey::f20), u'\uF717');
}

TEST(ShortcutJson, EncodesExactlyTheTwoMembersInOrder)
{
    // 0x1800 is 6144 in decimal: control plus option. The key code is written first, then the
    // modifiers, with nothing else.
    EXPECT_EQ(Shortcut(40, 0x1800).toJson(),
              QByteArray(R"({"carbonKeyCode":40,"carbonModifiers":6144})"));
}

TEST(ShortcutJson, DecodesWithoutNormalising)
{
    // 1024 is 0x400, the caps lock bit that the constructor would strip. Decoding keeps it.
    const auto decoded = Shortcut::fromJson(R"({"carbonModifiers":1024,"carbonKeyCode":0})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->carbonModifiers(), 0x400);
    EXPECT_NE(*decoded, Shortcut(0, 0x400)); // the constructor would have dropped the bit
    const auto roundTrip = Shortcut::fromJson(Shortcut(122, 0x20000).toJson());
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(*roundTrip, Shortcut(122, 0x20000));
    // Members the type does not know are ignored; integral numbers written as 1.0 are integers.
    EXPECT_TRUE(Shortcut::fromJson(R"({"carbonKeyCode":1.0,"carbonModifiers":0,"extra":"x"})"));
}

TEST(ShortcutJson, RejectsAnythingThatIsNotTwoIntegers)
{
    // Rejected in turn: empty text, bare scalars, an array, a missing member, a string, a
    // fraction, a boolean, a number too large for an integer, and an unclosed object.
    for (const char *text : {"", "0", "false", "[40, 256]", "{\"carbonKeyCode\":40}",
                             "{\"carbonKeyCode\":40,\"carbonModifiers\":\"256\"}",
                             "{\"carbonKeyCode\":40.5,\"carbonModifiers\":256}",
                             "{\"carbonKeyCode\":true,\"carbonModifiers\":256}",
                             "{\"carbonKeyCode\":1e30,\"carbonModifiers\":256}",
                             "{\"carbonKeyCode\":40,\"carbonModifiers\":256"})
        EXPECT_FALSE(Shortcut::fromJson(text)) << text;
}

// As a Linux desktop writes a shortcut, in Qt's words and order: no Mac key symbols, which no
// keyboard here carries.
TEST_F(ShortcutTest, DescriptionNamesTheModifiersAsLinuxDoesThenTheKey)
{
    // The words come out in a fixed order, Super, Ctrl, Alt, Shift, Fn, whatever order the flags
    // are given in.
    EXPECT_EQ(Shortcut(Key::k, CocoaFlag::function | CocoaFlag::command | CocoaFlag::shift |
                                   CocoaFlag::option | CocoaFlag::control)
                  .description(),
              QStringLiteral("Super+Ctrl+Alt+Shift+Fn+K"));
    EXPECT_EQ(Shortcut(Key::k, CocoaFlag::control | CocoaFlag::option).description(),
              QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(Shortcut(Key::a, CocoaFlag::command | CocoaFlag::shift).description(),
              QStringLiteral("Super+Shift+A"));
    EXPECT_EQ(Shortcut(Key::space, CocoaFlag::control | CocoaFlag::option).description(),
              QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(Shortcut(Key::f12, 0).description(), QStringLiteral("F12"));
    EXPECT_EQ(Shortcut(Key::return_, CocoaFlag::control).description(),
              QStringLiteral("Ctrl+Return"));
    EXPECT_EQ(Shortcut(Key::leftArrow, CocoaFlag::option).description(),
              QStringLiteral("Alt+Left"));
    EXPECT_EQ(Shortcut(Key::escape, 0).description(), QStringLiteral("Esc"));
    // Keypad keys are prefixed with "Num+", so Enter on the keypad shows as "Num+Enter".
    EXPECT_EQ(Shortcut(Key::keypad5, 0).description(), QStringLiteral("Num+5"));
    EXPECT_EQ(Shortcut(Key::keypadEnter, CocoaFlag::shift).description(),
              QStringLiteral("Shift+Num+Enter"));
    EXPECT_EQ(Shortcut(Key::help, 0).description(), QStringLiteral("Help"));
}

TEST_F(ShortcutTest, DescriptionFollowsTheLayout)
{
    m_keyboard.setText(0, QStringLiteral("q")); // AZERTY-like: the "a" position types q
    EXPECT_EQ(Shortcut(Key::a, CocoaFlag::command).description(), QStringLiteral("Super+Q"));
    m_keyboard.setDeadKey(0);
    // A dead key at that position gives the replacement character U+FFFD.
    EXPECT_EQ(Shortcut(Key::a, 0).description(), QStringLiteral("\uFFFD"));
    m_keyboard.setText(0, QStringLiteral("\u00E9"));
    // The layout's lower-case e with acute is shown capitalised as U+00C9.
    EXPECT_EQ(Shortcut(Key::a, 0).description(), QStringLiteral("\u00C9"));
}

TEST(ShortcutValues, WordCapitalisationTitleCasesEveryWord)
{
    // A translation of the space key's name may have more than one word.
    EXPECT_EQ(capitalized(QStringLiteral("barra ESPACIADORA")),
              QStringLiteral("Barra Espaciadora"));
    // Title case, not upper case: the digraph dz with caron shows as Dz, not DZ.
    EXPECT_EQ(capitalized(QStringLiteral("\u01C6")), QStringLiteral("\u01C5"));
    // A letter outside the Basic Multilingual Plane, stored as a surrogate pair, is title-cased as
    // one code point.
    EXPECT_EQ(capitalized(QStringLiteral("\U00010428")), QStringLiteral("\U00010400"));
}

TEST_F(ShortcutTest, KeyToCharacterWantsExactlyOneGrapheme)
{
    m_keyboard.setText(0, QStringLiteral("ab"));
    EXPECT_FALSE(keyToCharacter(0));
    m_keyboard.setText(0, QStringLiteral("e\u0301")); // one grapheme of two code points
    // Two code points forming one grapheme are accepted; two graphemes ("ab") and empty text are
    // not.
    EXPECT_EQ(keyToCharacter(0), QStringLiteral("e\u0301"));
    m_keyboard.setText(0, QString());
    EXPECT_FALSE(keyToCharacter(0));
    // Special keys are never translated, even where the layout has text for them.
    m_keyboard.setText(Key::space.rawValue, QStringLiteral(" "));
    const int before = m_keyboard.lookups();
    EXPECT_FALSE(keyToCharacter(Key::space.rawValue));
    // The lookup counter does not move, so the layout is never asked about the space key.
    EXPECT_EQ(m_keyboard.lookups(), before);
    EXPECT_FALSE(keyToCharacter(-1));
    // Codes below zero or above the 16-bit range give no character.
    EXPECT_FALSE(keyToCharacter(0x10000));
}

TEST_F(ShortcutTest, MenuKeyEquivalents)
{
    // A keypad key has no menu key equivalent. F3 gives its function-key character, and Return
    // gives the U+21A9 arrow.
    EXPECT_FALSE(Shortcut(Key::keypad5, 0).nsMenuItemKeyEquivalent());
    EXPECT_EQ(Shortcut(Key::f3, 0).nsMenuItemKeyEquivalent(), QStringLiteral("\uF706"));
    EXPECT_EQ(Shortcut(Key::space, 0).nsMenuItemKeyEquivalent(), QStringLiteral(" "));
    EXPECT_EQ(Shortcut(Key::return_, 0).nsMenuItemKeyEquivalent(), QStringLiteral("\u21A9"));
    // A character key shows as typed, not capitalised.
    EXPECT_EQ(Shortcut(Key::q, CocoaFlag::command | CocoaFlag::shift).nsMenuItemKeyEquivalent(),
              QStringLiteral("q"));
    m_keyboard.setDeadKey(Key::q.rawValue);
    // A dead key at the key's position leaves no equivalent.
    EXPECT_FALSE(Shortcut(Key::q, 0).nsMenuItemKeyEquivalent());
}

TEST_F(ShortcutTest, KeySequences)
{
    EXPECT_EQ(Shortcut(Key::a, CocoaFlag::command | CocoaFlag::shift).toKeySequence(),
              QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_A));
    EXPECT_EQ(Shortcut(Key::comma, CocoaFlag::control | CocoaFlag::option).toKeySequence(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Comma));
    // The function flag does not appear in the Qt sequence.
    EXPECT_EQ(Shortcut(Key::f5, CocoaFlag::function).toKeySequence(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Shortcut(Key::deleteForward, 0).toKeySequence(), QKeySequence(Qt::Key_Delete));
    // Keypad Enter has no Qt sequence, and neither does a character key whose position is a dead
    // key.
    EXPECT_FALSE(Shortcut(Key::keypadEnter, 0).toKeySequence());
    m_keyboard.setDeadKey(Key::a.rawValue);
    EXPECT_FALSE(Shortcut(Key::a, CocoaFlag::command).toKeySequence());
}

TEST(ShortcutValues, SandboxFlagNeedsOnlyTheVariableToExistAndIsReadOnce)
{
    // Only this test reads the flag in this program, so its first use is here.
    qputenv("APP_SANDBOX_CONTAINER_ID", QByteArray());
    // The variable only has to exist. The result is cached on this first read, so unsetting it
    // afterwards does not change it.
    EXPECT_TRUE(isSandboxed());
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
    EXPECT_TRUE(isSandboxed());
}

TEST(ShortcutValues, WithoutAKeyboardNoKeyHasACharacter)
{
    testsupport::MemoryUserDefaults defaults;
    ModuleContext context(defaults);
    EXPECT_FALSE(keyToCharacter(0));
    // With no keyboard in the context, character keys describe as U+FFFD, while special keys such
    // as Tab keep their names.
    EXPECT_EQ(Shortcut(Key::a, 0).description(), QStringLiteral("\uFFFD"));
    EXPECT_EQ(Shortcut(Key::tab, 0).description(), QStringLiteral("Tab"));
}

} // namespace
