// The feedback of interactive moves and resizes: the XOR outline on the root window and the size window.
#pragma once

#include <X11/Xlib.h>

struct TarqWindow;

// Fills rects (room for 5) with the outline of the rectangle: up to three nested frames and the lines at the
// thirds of the inner area. Returns the count.
int get_outline_rects(XRectangle *rects, int x, int y, int width, int height);
// Moves the outline to the rectangle in one request; a width or height of 0 removes it.
void draw_move_resize_grid(int x, int y, int width, int height);
// 0 hides the outline keeping its place (forgets it when already hidden); 1 shows it again.
void switch_move_resize_grid(int state);
// Places the size window on the screen of the event (null: of the pointer): centred with MWM emulation,
// else at the screen's top-left corner. Moves it only when its place changed.
void position_geometry_window(const XEvent *eventp);
// Shows a frame position relative to the screen that holds it; Init clears the whole window first.
void DisplayPosition(const TarqWindow *tmp_win, const XEvent *eventp, int x, int y, int Init);
// Shows a frame size as client size increments; an unchanged size is not drawn again unless resetLast.
void DisplaySize(const TarqWindow *tmp_win, const XEvent *eventp, int width, int height, int Init, int resetLast);
// The texts of the size window: a position with signs in four left-aligned columns, a size in increments
// right- and left-aligned around the x. buf has room for 32 characters.
void format_position_text(char *buf, int x, int y);
void format_size_text(char *buf, int width, int height);
