// Stand-in declarations of the window manager process (the version line, event dispatch) until that code lands.
#pragma once

#include <X11/Xlib.h>

// The version line built at start-up.
extern char *Tarq_VersionInfo;

// Runs the normal handler of an event.
void dispatch_event(XEvent *e);
// Handles every queued Expose event at once.
void handle_all_expose(void);
