// Interactive move and resize: the geometry feedback window and the placement bindings.
#pragma once

#include <X11/Xlib.h>

void resize_geometry_window(void);

// Takes a binding in the placement context: the buttons that finish an interactive placement. Returns 1
// when the binding is refused.
int placement_binding(int button, KeySym keysym, int modifier, char *action);
