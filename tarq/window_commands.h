// Window and screen commands: closing windows, repainting, moving the pointer, user states and the bell.
#pragma once

#include <X11/Xlib.h>

// Makes the server send Expose events for everything under w by covering it for a moment with a
// window without background; with window_update set, pending window updates are applied meanwhile.
void refresh_window(Window w, int window_update);

// Where CursorMove puts the pointer and the viewport: from the pointer at (*x, *y) and the
// viewport at (*vx, *vy), moving by (dx, dy) pixels on a display of width x height with the
// largest viewport position (vx_max, vy_max).  Returns 0 when the pointer must not move
// (paging is off in a direction the move leaves the display).
int cursor_move_target(int *x, int *y, int *vx, int *vy, int dx, int dy, int width, int height, int vx_max,
	int vy_max, int edge_scroll_x, int edge_scroll_y);
