// Desks, pages and the viewport: moving the viewport, edge paging and the pan frames at the screen edges.
#pragma once

#include <X11/Xlib.h>

struct TarqWindow;

// Moves the viewport (clamped to the desk), shifting every window that does not stick to the screen.
void MoveViewport(int newx, int newy, Bool grab);
// Edge paging: 1 when the viewport moved, 0 when not (yet), -1 when the event offers nothing to page for.
int HandlePaging(XEvent *pev, int HorWarpSize, int VertWarpSize, int *xl, int *yt, int *delta_x, int *delta_y,
	Bool Grab, Bool fLoop, Bool do_continue_previous, int delay);
void initPanFrames(void);
// Maps, unmaps and resizes the pan frames to match the edge settings and the viewport.
void checkPanFrames(void);
Bool is_pan_frame(Window w);
// Raises the pan frames above every other window.
void raisePanFrames(void);
// The name given to a desk with DesktopName, NULL when it has none.
const char *GetDesktopName(int desk);
// Makes desk the current desk; nothing when it is the current one.
void goto_desk(int desk);
// Moves a window that is not sticky across desks to another desk.
void do_move_window_to_desk(TarqWindow *fw, int desk);
// The desk chosen by desk arguments ("prev", d, 0 n, d a b, 0 n a b ...) relative to current_desk.
int GetDeskNumber(char *action, int current_desk);
// The desk position of the page chosen by page arguments; *page_x, *page_y hold the base position on entry.
// 1 on success, 0 for invalid arguments.
int get_page_arguments(char *action, int *page_x, int *page_y);
// The viewport position Scroll asks for with two values and their units (large values wrap).
void scroll_position(int val1, int val2, int unit1, int unit2, int *px, int *py);
// 1 when the window (or its icon, when iconified) sticks across pages / desks.
int is_window_sticky_across_pages(const TarqWindow *fw);
int is_window_sticky_across_desks(const TarqWindow *fw);
