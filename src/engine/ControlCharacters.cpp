// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ControlCharacters.h"

namespace {

bool isRemoved(char16_t c)
{
    if (c == u'\t' || c == u'\n')
        return false;
    // U+0085 lies in the C1 range but never gets here: the loop turns it into a line feed first.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString withoutControlCharacters(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == 0x85) {
            if (c == 0x85 || i + 1 == text.size() || text[i + 1] != u'\n')
                kept.append(u'\n');
            continue;
        }
        if (!isRemoved(c))
            kept.append(QChar(c));
    }
    return kept;
}
