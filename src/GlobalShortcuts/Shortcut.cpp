// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shortcut.h"

#include "GlobalShortcuts/KeyToCharacter.h"
#include "GlobalShortcuts/Localization.h"
#include "GlobalShortcuts/Name.h"
#include "GlobalShortcuts/SpecialKey.h"
#include "GlobalShortcuts/Storage.h"
#include "platform/Event.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cmath>

namespace GlobalShortcuts {

namespace {

// Member names of the stored JSON form, shared by toJson and fromJson so that writing and reading
// stay in step.
const QString keyCodeMember = QStringLiteral("carbonKeyCode");
const QString modifiersMember = QStringLiteral("carbonModifiers");

// The Carbon mask round-tripped through the Cocoa flags; both public constructors pass their mask
// through it, while fromJson does not.
qint64 normalized(qint64 carbonModifiers)
{
    return carbonFromCocoa(cocoaFromCarbon(carbonModifiers));
}

// A JSON number that is an exact 64-bit integer (1 and 1.0 are; 1.5, "1" and true are not).
std::optional<qint64> integerMember(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    if (!value.isDouble())
        return std::nullopt;
    // When Qt holds the number as an integer it is returned directly, so large integers never pass
    // through a double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    // Otherwise the double must be finite, whole and in range: 1.0 gives 1, 1.5 fails the trunc
    // test, and 1e19 fails the upper bound.
    const double d = value.toDouble();
    // 2^63 itself does not fit, hence the strict upper bound.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

} // namespace

Shortcut::Shortcut(qint64 carbonKeyCode, qint64 carbonModifiers)
    : m_carbonKeyCode(carbonKeyCode), m_carbonModifiers(normalized(carbonModifiers))
{}

Shortcut::Shortcut(Key key, ModifierFlags modifiers)
    : m_carbonKeyCode(key.rawValue), m_carbonModifiers(normalized(carbonFromCocoa(modifiers)))
{}

std::optional<Shortcut> Shortcut::fromEvent(const platform::Event &event)
{
    if (event.type != platform::Event::Type::keyDown && event.type != platform::Event::Type::keyUp)
        return std::nullopt;
    // The function flag is cleared first; the Cocoa constructor then normalises the rest of the
    // mask like any other.
    return Shortcut(Key(qint64(event.keyCode)), event.modifierFlags & ~CocoaFlag::function);
}

std::optional<Shortcut> Shortcut::fromName(const Name &name)
{
    // Only a lookup in storage; whether what is stored is valid is decided there.
    return getShortcut(name);
}

QByteArray Shortcut::toJson() const
{
    // QJsonDocument writes members sorted by name, which is also the order they are declared in.
    QJsonObject object;
    object.insert(keyCodeMember, m_carbonKeyCode);
    object.insert(modifiersMember, m_carbonModifiers);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Shortcut> Shortcut::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto keyCode = integerMember(object, keyCodeMember);
    const auto modifiers = integerMember(object, modifiersMember);
    if (!keyCode || !modifiers)
        return std::nullopt;
    // The Raw constructor keeps the mask exactly as stored, so if the stored mask carried other
    // bits, the result can compare unequal to the same key built by a public constructor.
    return Shortcut(Raw{}, *keyCode, *modifiers);
}

QString Shortcut::description() const
{
    QString keyText;
    // A special key takes its display name; any other key takes its character, capitalised, or
    // U+FFFD when there is none. Modifier names come first, for example "Ctrl+Alt+Space".
    if (const auto special = specialKeyForKeyCode(m_carbonKeyCode))
        keyText = displayText(*special);
    else
        keyText = capitalized(keyToCharacter(m_carbonKeyCode).value_or(QStringLiteral("\uFFFD")));
    return (modifierNames(modifiers()) << keyText).join(QLatin1Char('+'));
}

std::optional<QString> Shortcut::nsMenuItemKeyEquivalent() const
{
    // Special keys use their menu text; other keys return keyToCharacter unchanged, so a key with
    // no character gives none.
    if (const auto special = specialKeyForKeyCode(m_carbonKeyCode))
        return menuKeyEquivalent(*special);
    return keyToCharacter(m_carbonKeyCode);
}

std::optional<QKeySequence> Shortcut::toKeySequence() const
{
    int qtKey = 0;
    if (const auto special = specialKeyForKeyCode(m_carbonKeyCode)) {
        const auto equivalent = keyEquivalent(*special);
        // A special key with no Qt equivalent, which covers the keypad keys, makes the whole
        // sequence none.
        if (!equivalent)
            return std::nullopt;
        qtKey = *equivalent;
    } else {
        const auto character = keyToCharacter(m_carbonKeyCode);
        if (!character)
            return std::nullopt;
        // Qt names a character key by its upper-case code point (Key_A is 'A', Key_Comma ',').
        QList<uint> upper = character->toUpper().toUcs4();
        // When upper-casing yields more than one code point (German sharp s becomes "SS"), the
        // character's own code point is used instead; an empty result gives key 0 through
        // value(0).
        if (upper.size() != 1)
            upper = character->toUcs4();
        qtKey = int(upper.value(0));
    }
    return QKeySequence(QKeyCombination(toEventModifiers(modifiers()), Qt::Key(qtKey)));
}

size_t qHash(const Shortcut &shortcut, size_t seed) noexcept
{
    // Hashes the same two fields that operator== compares, so equal shortcuts always hash equally.
    return qHashMulti(seed, shortcut.carbonKeyCode(), shortcut.carbonModifiers());
}

} // namespace GlobalShortcuts
