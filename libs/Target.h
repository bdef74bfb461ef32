// Window targeting: picking a window with a crosshair pointer, steering the pointer with keys, finding client windows.
#pragma once

#include <X11/Xlib.h>

// Turns a key event of an interactive operation into pointer motion (the event
// becomes a MotionNotify and the pointer is warped), into the caller's select event
// ReturnEvent (space, Return, KP_Enter) or into an Escape KeyPress. Steps below 5
// become 5; Control makes them 1, Shift 100. x_defect and y_defect (optional) count how
// far the user pushed against a screen edge, to be paid back before moving again.
void tarqlib_keyboard_shortcuts(Display *dpy, int screen, XEvent *Event, int x_move_size, int y_move_size,
                                int *x_defect, int *y_defect, int ReturnEvent);

// Lets the user pick a window by mouse or keyboard and stores it in *app_win (None
// when cancelled with Escape); with return_subwindow, the top-level window under the
// pointer when there is one. Ends the program when the pointer cannot be grabbed.
void tarqlib_get_target_window(Display *dpy, int screen, const char *MyName, Window *app_win,
                               int return_subwindow);

// input when it has WM_STATE, else the first descendant (depth first, in stacking
// order from XQueryTree) that has it, else None.
Window tarqlib_client_window(Display *dpy, Window input);
