// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

namespace platform::linux_impl {

// The window that receives the keyboard now: the focus window, or, when the focus follows the
// pointer (PointerRoot: no window manager, or one that leaves the focus where the X server puts
// it), the innermost window under the pointer. XCB_WINDOW_NONE when the keyboard goes nowhere.
// One round trip; a few more when the focus follows the pointer.
xcb_window_t keyboardFocusWindow(xcb_connection_t *connection);

} // namespace platform::linux_impl
