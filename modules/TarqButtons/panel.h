// Panels: where a panel window opens and collapses, showing and hiding it by sliding, and following its map state.
#pragma once

#include <X11/Xlib.h>

#include "TarqButtons.h"

// The longest time one slide may block the bar, in milliseconds.
#define PANEL_SLIDE_BUDGET_MS 5000

// The root rectangle of b's panel open (get_big 1) or collapsed (0), against the reference
// rectangle rx, ry, rw, rh, with the panel frame's borders lb, tb, rb, bb.
void place_panel(int get_big, button_info *b, int lb, int tb, int rb, int bb, int rx, int ry, int rw, int rh, int *x,
	int *y, int *w, int *h);
// The same against b's reference rectangle: its button, the bar window or the screen.
void GetPanelGeometry(int get_big, button_info *b, int lb, int tb, int rb, int bb, int *x, int *y, int *w, int *h);
// The per-step delay of a slide: delay_ms, shortened so that steps steps stay within the budget.
int panel_step_delay(int steps, int delay_ms);
// Shows b's hidden panel or hides its shown one.
void HandlePanelPress(button_info *b);
// Map and unmap events of panel windows.
void handle_panel_map(XEvent *ev);
