// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PasteboardContents.h"

#include <QByteArray>

#include <chrono>
#include <optional>
#include <stop_token>

namespace platform::linux_impl {

// Reads every flavour an X selection holds through a connection of its own, so that whatever
// the selection's owner does (answer slowly, never, or hand over megabytes piece by piece) only
// the thread that reads waits for it. Text flavours come back as one "text/plain" in UTF-8; the
// names X itself answers (the list of targets, time stamps, pixmaps and windows) are left out.
class XcbSelectionReader final
{
public:
    // Blocks until everything is read; for a thread of its own. Nothing when the selection has
    // no owner or no display is reachable, when the owner keeps any answer longer than
    // `patience`, when everything together grows beyond `sizeLimit` bytes, or once `stop` is
    // requested.
    static std::optional<PasteboardContents> read(const QByteArray &selection,
                                                  std::chrono::milliseconds patience,
                                                  qsizetype sizeLimit, std::stop_token stop);
};

} // namespace platform::linux_impl
