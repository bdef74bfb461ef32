// Input focus of managed windows and the focus policy queries.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "focus_policy.h"


void _SetFocusWindow(TarqWindow *fw, Bool do_allow_force_broadcast, fpol_set_focus_by_t set_by,
	Bool client_entered);
void _DeleteFocus(Bool do_allow_force_broadcast);
void _ForceDeleteFocus(void);
void refresh_focus(const TarqWindow *fw);
void focus_force_refresh_focus(const TarqWindow *fw);
Bool focus_does_accept_input_focus(const TarqWindow *fw);
Bool focus_is_focused(const TarqWindow *fw);
TarqWindow *get_focus_window(void);
void set_focus_window(TarqWindow *fw);
TarqWindow *get_last_screen_focus_window(void);
void set_last_screen_focus_window(TarqWindow *fw);
Bool IsLastFocusSetByMouse(void);
Bool focus_query_click_to_focus(TarqWindow *fw, int context);
Bool focus_query_click_to_raise(TarqWindow *fw, Bool is_focused, int context);
Bool focus_query_open_grab_focus(TarqWindow *fw, TarqWindow *focus_win);
Bool focus_query_close_release_focus(const TarqWindow *fw);
void restore_focus_after_unmap(const TarqWindow *fw, Bool do_skip_marked_transients);
void focus_grab_buttons(TarqWindow *fw);
void focus_grab_buttons_on_layer(int layer);
