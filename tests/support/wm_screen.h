// Test helper for binaries linking the window manager: the screen state start-up sets before anything runs.
#pragma once

#include <string.h>

#include <X11/Xlib.h>

#include "PictureBase.h"
#include "TScreen.h"
#include "cursor.h"
#include "screen.h"
#include "tarqsys.h"

namespace tarq_test {

// With dpy already open: the descriptor width, the screen and root, colours, the screen layer,
// the atoms, the cursors and the hidden focus window (selecting no_focus_events on it), as
// start-up makes them. The caller runs InitVariables afterwards.
inline void init_wm_screen(long no_focus_events)
{
  tarqlib_init_max_fd();
  Scr.screen = (unsigned long)DefaultScreen(dpy);
  Scr.NumberOfScreens = ScreenCount(dpy);
  Scr.pscreen = ScreenOfDisplay(dpy, Scr.screen);
  Scr.Root = RootWindow(dpy, Scr.screen);
  PictureInitCMap(dpy);
  TScreenInit(dpy);
  InternUsefulAtoms();
  Scr.TarqCursors = CreateCursors(dpy);
  XSetWindowAttributes attr;
  memset(&attr, 0, sizeof(attr));
  attr.override_redirect = True;
  attr.event_mask = no_focus_events;
  Scr.NoFocusWin = XCreateWindow(dpy, Scr.Root, -10, -10, 10, 10, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWEventMask, &attr);
}

} // namespace tarq_test
