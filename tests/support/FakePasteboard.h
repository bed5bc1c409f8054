// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Pasteboard.h"

#include <QStringList>

namespace testsupport {

// An in-memory clipboard. `history` lists every change, e.g. "clear", "set hello". Reads of its
// contents are answered at once, unless `ownerAnswers` is false: then they wait in
// `pendingReads` for `answerReads`, as another program's clipboard would keep them waiting.
class FakePasteboard final : public platform::Pasteboard
{
public:
    std::optional<QString> string() const override
    {
        ++reads;
        return m_contents.text();
    }
    void clearContents() override
    {
        ++m_changes;
        m_contents = {};
        history.append(QStringLiteral("clear"));
    }
    bool setString(const QString &text) override
    {
        ++m_changes;
        m_contents = platform::PasteboardContents::fromText(text);
        history.append(QStringLiteral("set ") + text);
        return true;
    }
    void readContents(ContentsHandler done) override
    {
        ++reads;
        if (!ownerAnswers) {
            pendingReads.append(std::move(done));
            return;
        }
        done(current());
    }
    bool setContents(const platform::PasteboardContents &contents) override
    {
        ++m_changes;
        m_contents = contents;
        const std::optional<QString> text = contents.text();
        history.append(QStringLiteral("set ") +
                       (text && contents.flavours().size() == 1 ? *text : describe(contents)));
        return true;
    }

    // What another program copying would do: no history entry.
    void copyFromElsewhere(std::optional<QString> text)
    {
        copyFromElsewhere(text ? platform::PasteboardContents::fromText(*text)
                               : platform::PasteboardContents());
    }
    void copyFromElsewhere(platform::PasteboardContents contents)
    {
        ++m_changes;
        m_contents = std::move(contents);
    }
    qint64 changeCount() const override { return m_changes; }
    const platform::PasteboardContents &contents() const { return m_contents; }

    // The owner answers the reads that waited, with what the clipboard holds now.
    void answerReads()
    {
        const QList<ContentsHandler> waiting = std::exchange(pendingReads, {});
        for (const ContentsHandler &done : waiting)
            done(current());
    }

    static QString describe(const platform::PasteboardContents &contents)
    {
        QStringList names;
        for (const platform::PasteboardFlavour &flavour : contents.flavours())
            names.append(flavour.name);
        return names.join(QStringLiteral(", "));
    }

    QStringList history;
    // How often the contents were read (another program's clipboard answers slowly).
    mutable int reads = 0;
    bool ownerAnswers = true;
    QList<ContentsHandler> pendingReads;

private:
    std::optional<platform::PasteboardContents> current() const
    {
        return m_contents.isEmpty() ? std::nullopt : std::optional(m_contents);
    }

    platform::PasteboardContents m_contents;
    qint64 m_changes = 0;
};

} // namespace testsupport
