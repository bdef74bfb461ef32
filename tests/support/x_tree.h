// Test helper: reading the window tree of a display (children in stacking order, top-level windows by class).
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace tarq_test {

// The children of w, bottom to top; none when the window is gone.
std::vector<Window> children_of(Display *d, Window w);
// The last viewable child of the root whose WM_CLASS instance is name, or 0.
Window viewable_top_level_named(Display *d, const std::string &name);
// The WM_CLASS class of w, empty when it has none.
std::string class_of(Display *d, Window w);
// The WM_NAME of w, empty when it has none.
std::string name_of(Display *d, Window w);
// The parent of w; None when the window is gone.
Window parent_of(Display *d, Window w);
// Checks cond after a round trip, again and again, until it holds; false after ms milliseconds, a guard against a
// hang. Between checks it waits a little on the connection, so that the checks leave the server to the clients.
bool round_trips_until(Display *d, const std::function<bool()> &cond, int ms = 30000);

} // namespace tarq_test
