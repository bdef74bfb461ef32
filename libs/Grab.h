// Counted server, keyboard and key grabs: nested callers keep their grab until the outermost release.
#pragma once

#include <X11/Xlib.h>

// Nesting depth of server grabs; the server is grabbed while it is above 0.
extern int myxgrabcount;
// Nesting depth of keyboard grabs.
extern unsigned keyboard_grab_count;
// Outstanding key grabs that keep the keyboard grabbed.
extern unsigned key_grab_count;

// Grabs the server and synchronises on the first call; a nested call only counts up.
void MyXGrabServer(Display *disp);
// Grabs and counts as MyXGrabServer without its sync, for a caller that needs nothing read when it returns (the
// grab only keeps its requests together) or whose next request waits for an answer anyway.
void MyXGrabServerUnsynced(Display *disp);
// Counts down (never below 0); ungrabs and flushes when the count is 0; a nested release sends nothing.
void MyXUngrabServer(Display *disp);

// Counts up and grabs the keyboard on the default root window (asynchronous, CurrentTime).
void MyXGrabKeyboard(Display *dpy);
// Counts down; releases the keyboard once neither keyboard grabs nor key grabs remain.
void MyXUngrabKeyboard(Display *dpy);
// Counts one more key grab that holds the keyboard (sends nothing).
void MyXGrabKey(Display *disp);
// Drops one key grab and releases the keyboard when nothing holds it any more.
void MyXUngrabKey(Display *disp);
