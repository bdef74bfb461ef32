// Test helper: reading the window tree of a display (children in stacking order, top-level windows by class).
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace tarq_test {

// The children of w, bottom to top; none when the window is gone.
std::vector<Window> children_of(Display *d, Window w);
// The last viewable child of the root whose WM_CLASS instance is name, or 0.
Window viewable_top_level_named(Display *d, const std::string &name);

} // namespace tarq_test
