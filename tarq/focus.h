// Input focus of managed windows: the one entry point that sets it, the focus queries of the event handlers, the click grabs and the Focus, FlipFocus and WarpToWindow commands.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "focus_policy.h"

// Arguments of a focus request.
typedef struct
{
	// mark the window so that its focus change is broadcast even when it had the focus before
	unsigned do_allow_force_broadcast : 1;
	// skip the test whether the window is visible on the current page
	unsigned do_forbid_warp : 1;
	// act even when the window already has the focus
	unsigned do_force : 1;
	unsigned is_focus_by_flip_focus_cmd : 1;
	unsigned client_entered : 1;
	fpol_set_focus_by_t set_by;
} sftfwin_args_t;

// Focuses X window w of record fw (NULL: the no-focus window) as the window's policy allows.
void set_focus_to_fwin(Window w, TarqWindow *fw, const sftfwin_args_t *args);
void _SetFocusWindow(TarqWindow *fw, Bool do_allow_force_broadcast, fpol_set_focus_by_t set_by,
	Bool client_entered);
void _ReturnFocusWindow(TarqWindow *fw);
// Focuses the no-focus window; nothing when no window has the focus.
void _DeleteFocus(Bool do_allow_force_broadcast);
void _ForceDeleteFocus(void);
// Before fw goes away: hands the focus to its transient parent or the next suitable window.
void restore_focus_after_unmap(const TarqWindow *fw, Bool do_skip_marked_transients);
void refresh_focus(const TarqWindow *fw);
void focus_force_refresh_focus(const TarqWindow *fw);
// 0 only when WM_HINTS say input False.
Bool focus_does_accept_input_focus(const TarqWindow *fw);
Bool focus_is_focused(const TarqWindow *fw);
TarqWindow *get_focus_window(void);
void set_focus_window(TarqWindow *fw);
TarqWindow *get_last_screen_focus_window(void);
void set_last_screen_focus_window(TarqWindow *fw);
// Forgets the window that had the focus when the pointer left the screen, when it is fw.
void update_last_screen_focus_window(TarqWindow *fw);
// 1 when the last focus change that passed the policy was made by FlipFocus.
Bool IsLastFocusSetByMouse(void);
// The client, decor or icon bit of a policy context record for a binding context.
int focus_get_fpol_context_flag(const focus_policy_click_t *fpol_context, int context);
Bool focus_query_click_to_focus(TarqWindow *fw, int context);
Bool focus_query_click_to_raise(TarqWindow *fw, Bool is_focused, int context);
Bool focus_query_open_grab_focus(TarqWindow *fw, TarqWindow *focus_win);
Bool focus_query_close_release_focus(const TarqWindow *fw);
// Whether fw's focusing and raising clicks must be grabbed.
Bool focus_query_grab_buttons(TarqWindow *fw, Bool client_entered);
// Brings the button grabs on fw's parent window up to date (bindings and focus or raise clicks).
void focus_grab_buttons(TarqWindow *fw);
void focus_grab_buttons_client_entered(TarqWindow *fw);
void focus_grab_buttons_on_layer(int layer);
// Notes fw's focus policy once its style has set it, and forgets fw when it goes: the click grabs that follow
// the stacking are looked for among the windows noted.
void focus_note_policy(TarqWindow *fw);
void focus_forget_window(TarqWindow *fw);
// Brings the click grabs up to date after fw moved or changed size: fw and the windows below it that it covers
// or covered.
void focus_grab_buttons_after_frame_change(TarqWindow *fw);
// Brings the click grabs up to date after fw left the stacking ring, where below was the window under it
// (nullptr: none to update).
void focus_grab_buttons_after_window_gone(TarqWindow *fw, TarqWindow *below);
void focus_grab_buttons_all(void);
void focus_grab_buttons_on_pointer_window(void);
// The pointer target of WarpToWindow inside a frame rectangle; a unit equal to the screen size means percent.
void warp_target_in_frame(const rectangle *frame, int warp_x, int x_unit, int warp_y, int y_unit, int *ret_x,
	int *ret_y);
