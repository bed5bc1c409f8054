// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PasteboardContents.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform {

// A clipboard of the desktop (the general clipboard, or the primary selection some programs
// paste from).
class Pasteboard
{
public:
    using ContentsHandler = std::function<void(std::optional<PasteboardContents>)>;

    virtual ~Pasteboard() = default;

    // The clipboard's current plain text; empty when it holds no text flavour (nothing, or only
    // an image or files).
    virtual std::optional<QString> string() const = 0;
    // Drops every flavour the clipboard holds.
    virtual void clearContents() = 0;
    // Makes `text` the clipboard's plain text and keeps offering it to other programs; true when
    // the clipboard took it.
    virtual bool setString(const QString &text) = 0;
    // Grows whenever the clipboard's contents change, by us or by another program; a text read
    // earlier is still the clipboard's while the count stands.
    virtual qint64 changeCount() const = 0;

    // Reads every flavour the clipboard holds without making the caller wait for the program
    // that owns it. `done` runs on the caller's thread, before this returns when nobody else
    // needs asking, later otherwise, and never once the pasteboard is gone; it gets nothing
    // when the clipboard is empty or its owner did not hand everything over in time.
    virtual void readContents(ContentsHandler done) = 0;
    // Makes `contents` the clipboard's, every flavour as it was read, and keeps offering them to
    // other programs; true when the clipboard took them.
    virtual bool setContents(const PasteboardContents &contents) = 0;
};

} // namespace platform
