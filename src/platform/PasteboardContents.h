// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// One flavour of what a clipboard holds: a MIME type (or another name its owner offers it under)
// and its bytes. Text is always "text/plain" in UTF-8, whatever name the owner used.
struct PasteboardFlavour
{
    QString name;
    QByteArray data;

    friend bool operator==(const PasteboardFlavour &, const PasteboardFlavour &) = default;
};

// Everything a clipboard held, in the order its owner offered it.
class PasteboardContents
{
public:
    static const QString textFlavour;

    PasteboardContents() = default;
    explicit PasteboardContents(QList<PasteboardFlavour> flavours) : m_flavours(std::move(flavours))
    {}
    static PasteboardContents fromText(const QString &text);

    const QList<PasteboardFlavour> &flavours() const { return m_flavours; }
    bool isEmpty() const { return m_flavours.isEmpty(); }
    // The bytes of the flavour called `name`; nothing when there is none.
    std::optional<QByteArray> data(const QString &name) const;
    // The plain text; nothing when the contents have no text flavour.
    std::optional<QString> text() const;

    friend bool operator==(const PasteboardContents &, const PasteboardContents &) = default;

private:
    QList<PasteboardFlavour> m_flavours;
};

} // namespace platform
