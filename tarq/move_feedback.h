// The XOR outline of interactive moves and resizes, drawn on the root window.
#pragma once

#include <X11/Xlib.h>

// Fills rects (room for 5) with the outline of the rectangle: up to three nested frames and the lines at the
// thirds of the inner area. Returns the count.
int get_outline_rects(XRectangle *rects, int x, int y, int width, int height);
// Moves the outline to the rectangle in one request; a width or height of 0 removes it.
void draw_move_resize_grid(int x, int y, int width, int height);
// 0 hides the outline keeping its place (forgets it when already hidden); 1 shows it again.
void switch_move_resize_grid(int state);
