// Swallowing programs' windows into the bar: starting them, taking the announced window, following it, giving it back at exit.
#pragma once

#include <X11/Xlib.h>

#include "TarqButtons.h"

// Set only while a window's event mask is changed to take it; the X error handler sets
// was_bad_access when that change was refused because another client redirects the window.
extern int do_allow_bad_access;
extern int was_bad_access;
// Set by the X error handler before it ends the module: the exit cleanup then sends no X request.
extern int ending_on_x_error;

// Asks the window manager to run the command action for button b, through the session proxy when one runs.
void exec_swallow(char *action, button_info *b);
// The window b holds: its panel window for a panel, else its swallowed window.
Window SwallowedWindow(button_info *b);
// Takes a queued DestroyNotify or UnmapNotify of b's window out of the queue; 1 when there was one.
int IsThereADestroyEvent(button_info *b);
// win's geometry with x, y in root coordinates, and its parent; 0 when win cannot be queried.
Window GetRealGeometry(Display *dpy, Window win, int *x, int *y, unsigned *w, unsigned *h, unsigned *bw,
	unsigned *depth);
// The name, class and resource packets: the first waiting button whose pattern matches finds its window.
void CheckForHangon(unsigned long *body);
// The map packet: the button that found the window takes it.
void swallow(unsigned long *body);
// The first end of the window list: starts the programs of the UseOld buttons whose window was not in it.
void SpawnSome();
// Property and destroy events of held windows.
void handle_swallowed_property(XEvent *ev);
void handle_swallowed_destroy(XEvent *ev);
// Gives the held windows back, closes or kills them, stops the proxy and releases the pictures.
void DeadPipeCleanup();
