// Window sliding and window-tree queries: animating a window between two rectangles, its top-level ancestor, the children that exactly cover it.
#pragma once

#include <X11/Xlib.h>

// Moves and resizes win from the start rectangle to the end rectangle (parent coordinates) in steps
// placements plus the last, waiting delay_ms (at most 10 s, none when negative) after each visible
// step but the last. ppctMovement, when given, holds one progress value per step before the last in
// place of the step number; do_sync waits for the server after every step; use_hints honours the
// window's minimum size and resize increments. The window ends mapped with the end size, or unmapped
// when the end rectangle has no area.
void SlideWindow(Display *dpy, Window win, int s_x, int s_y, int s_w, int s_h, int e_x, int e_y, int e_w, int e_h,
	int steps, int delay_ms, float *ppctMovement, int do_sync, int use_hints);

// The ancestor of child whose parent is the root window; 0 when child is 0, is itself a top-level
// window, or a tree query fails.
Window GetTopAncestorWindow(Display *dpy, Window child);

// The number of children of parent at 0,0 with parent's size, class InputOutput and (for each
// non-zero argument) the given depth, visual and colormap, listed in stacking order in
// *ret_children (free it with XFree; NULL when none). -1 when parent cannot be queried or does not
// match the arguments itself.
int GetEqualSizeChildren(Display *dpy, Window parent, int depth, VisualID visualid, Colormap colormap,
	Window **ret_children);
