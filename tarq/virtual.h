// Desks, pages and the viewport: moving the viewport, edge paging and the pan frames at the screen edges.
#pragma once

#include <X11/Xlib.h>

void MoveViewport(int newx, int newy, Bool grab);
int HandlePaging(XEvent *pev, int HorWarpSize, int VertWarpSize, int *xl, int *yt, int *delta_x, int *delta_y,
	Bool Grab, Bool fLoop, Bool do_continue_previous, int delay);
void initPanFrames(void);
void checkPanFrames(void);
Bool is_pan_frame(Window w);
// The name given to a desk with DesktopName, NULL when it has none.
const char *GetDesktopName(int desk);
// Switches to the desk; nothing when it is the current one.
void goto_desk(int desk);
struct TarqWindow;
// Moves a window that is not sticky across desks to another desk.
void do_move_window_to_desk(TarqWindow *fw, int desk);
// Makes desk the current desk.
void goto_desk(int desk);
// Raises the pan frames above every other window.
void raisePanFrames(void);
