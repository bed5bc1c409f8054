// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteboardContents.h"

namespace platform {

const QString PasteboardContents::textFlavour = QStringLiteral("text/plain");

PasteboardContents PasteboardContents::fromText(const QString &text)
{
    // The text is stored as its UTF-8 bytes under "text/plain", and that is the only flavour these
    // contents hold; text() decodes those bytes back.
    return PasteboardContents({{textFlavour, text.toUtf8()}});
}

std::optional<QByteArray> PasteboardContents::data(const QString &name) const
{
    // This is a linear scan that returns the first match, so if a name appears twice, the earlier
    // flavour's bytes win.
    for (const PasteboardFlavour &flavour : m_flavours)
        if (flavour.name == name)
            return flavour.data;
    return std::nullopt;
}

std::optional<QString> PasteboardContents::text() const
{
    if (const std::optional<QByteArray> bytes = data(textFlavour))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

} // namespace platform
