// ICCCM 2.0 manager selection WM_S<screen>: claiming and replacing, answering conversions, quitting when replaced.
#pragma once

#include <X11/Xlib.h>

extern Atom _XA_WM_SX;
extern Atom _XA_MANAGER;
extern Atom _XA_ATOM_PAIR;
extern Atom _XA_WM_COLORMAP_NOTIFY;
// The server time at which this window manager took the selection.
extern Time managing_since;

// Claims the selection on Scr.NoFocusWin; with replace_wm takes it over from a
// running window manager and waits until its owner window is gone. Ends the
// process (status 1) when the selection is owned and replace_wm is 0, or when
// ownership cannot be confirmed.
void SetupICCCM2(int replace_wm);
// Stops selecting events on the root so that the next window manager can claim it.
void CloseICCCM2(void);
// Converts the selection to target into property on w; 1 when converted, 0 when not supported.
int convertProperty(Window w, Atom target, Atom property);
// Answers one SelectionRequest for the manager selection.
void icccm2_handle_selection_request(const XEvent *e);
// Another window manager took the selection: quit.
void icccm2_handle_selection_clear(void);
