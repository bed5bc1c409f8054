// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Paths.h"

namespace platform::linux_impl {

// The XDG locations: ~/.local/share for application support, and the recordings in
// "Parlovox/recordings" there, beside the retry queue's "pending" folder, so a recording survives
// a logout and moves into the queue by a rename. Earlier versions recorded into "parlovox" in
// $XDG_RUNTIME_DIR (/run/user/<uid> without it), or "parlovox-<uid>" in $TMPDIR or /tmp.
class StandardPaths final : public Paths
{
public:
    QString applicationSupportDirectory() const override;
    // Made 0700 when missing and narrowed to 0700 when wider; empty when the folder is not one
    // of ours (a link, a file, or another user's), so nothing is recorded where others can read.
    QString temporaryDirectory() const override;
    // Those of the folders earlier versions recorded into that are this user's own folders
    // (not links); none is created.
    QStringList earlierTemporaryDirectories() const override;
};

} // namespace platform::linux_impl
