// Icons of managed windows: iconify and de-iconify, the icon windows and WM_STATE.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

void SetMapStateProp(const TarqWindow *fw, int state);
void Iconify(TarqWindow *fw, initial_window_options_t *win_opts);
void DeIconify(TarqWindow *fw);
void ChangeIconPixmap(TarqWindow *fw);
void RedoIconName(TarqWindow *fw);
void DrawIconWindow(TarqWindow *fw, Bool draw_title, Bool draw_pixmap, Bool focus_change, Bool reset_bg,
	XEvent *pev);
// Forgets the window's icon windows and pictures (they are released by the caller).
void clear_icon(TarqWindow *fw);
// Chooses a new icon position for an iconified window from its icon boxes.
void AutoPlaceIcon(TarqWindow *t, initial_window_options_t *win_opts, Bool do_move_immediately);
// The number of icon windows (title, picture) an iconified window shows.
int get_visible_icon_window_count(const TarqWindow *fw);
