// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardFocus.h"

#include <cstdlib>
#include <memory>

namespace platform::linux_impl {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

// The innermost window under the pointer, and the root window of the screen it is on.
struct PointerWindows
{
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t innermost = XCB_WINDOW_NONE;
};

PointerWindows windowsUnderPointer(xcb_connection_t *connection)
{
    const xcb_window_t firstRoot = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto pointer = reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, firstRoot), nullptr));
    if (pointer && pointer->root != firstRoot) // on another screen: ask its root
        pointer = reply(xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, pointer->root), nullptr));
    if (!pointer)
        return {};
    PointerWindows windows{pointer->root, XCB_WINDOW_NONE};
    // Each answer names the child of the window asked that holds the pointer.
    xcb_window_t child = pointer->child;
    for (int depth = 0; child != XCB_WINDOW_NONE && depth < 64; ++depth) {
        windows.innermost = child;
        pointer = reply(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, child), nullptr));
        child = pointer ? pointer->child : xcb_window_t(XCB_WINDOW_NONE);
    }
    return windows;
}

bool isRootWindow(xcb_connection_t *connection, xcb_window_t window)
{
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens))
        if (screens.data->root == window)
            return true;
    return false;
}

} // namespace

xcb_window_t keyboardFocusWindow(xcb_connection_t *connection)
{
    auto focus =
        reply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus)
        return XCB_WINDOW_NONE;
    if (focus->focus == XCB_WINDOW_NONE)
        return XCB_WINDOW_NONE;
    if (focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT && !isRootWindow(connection, focus->focus))
        return focus->focus;
    // Focused on a root window, keys go to the window under the pointer as well, when it is on
    // that root's screen.
    const PointerWindows pointer = windowsUnderPointer(connection);
    if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == pointer.root)
        return pointer.innermost;
    return XCB_WINDOW_NONE;
}

} // namespace platform::linux_impl
