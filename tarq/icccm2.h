// The ICCCM 2.0 manager selection WM_S<screen>: claiming it, replacement and selection events.
#pragma once

#include <X11/Xlib.h>

void SetupICCCM2(Bool replace_wm);
void CloseICCCM2(void);
void icccm2_handle_selection_request(const XEvent *e);
void icccm2_handle_selection_clear(void);
