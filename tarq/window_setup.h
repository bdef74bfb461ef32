// Setting up managed windows from their clients' hints and their styles: names, hints, decoration choice, per-window settings.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "functions.h"

#define FW_W(fw) ((fw)->wins.client)
#define FW_W_FRAME(fw) ((fw)->wins.frame)

extern const char NoName[];
extern const char NoResource[];
extern const char NoClass[];

// Names, class and per-client resources.
void setup_window_name(TarqWindow *fw);
void setup_class_and_resource(TarqWindow *fw);
void __add_window_handle_x_resources(TarqWindow *fw);
void setup_name_count(TarqWindow *fw, Bool is_icon);
// Drops a window that leaves the window list from the index used to number equal names.
void forget_window_names(TarqWindow *fw);
// Focus model from WM_HINTS input and WM_TAKE_FOCUS: 0 none, 1 input, 2 both, 3 take-focus only.
void set_focus_model(TarqWindow *fw);
int validate_transientfor(TarqWindow *fw);

// Decoration hints.
void GetMwmHints(TarqWindow *t);
void GetOlHints(TarqWindow *t);
void SelectDecor(TarqWindow *t, window_style *pstyle, short *buttons);

// Per-window settings from the merged style.
void setup_style_and_decor(TarqWindow *fw, window_style *pstyle, short *buttons);
void setup_window_font(TarqWindow *fw, window_style *pstyle, Bool do_destroy);
void destroy_window_font(TarqWindow *fw);
void setup_title_geometry(TarqWindow *fw, window_style *pstyle);
void setup_icon_font(TarqWindow *fw, window_style *pstyle, Bool do_destroy);
void destroy_icon_font(TarqWindow *fw);
void setup_icon_size_limits(TarqWindow *fw, window_style *pstyle);
void setup_icon_background_parameters(TarqWindow *fw, window_style *pstyle);
void setup_icon_title_parameters(TarqWindow *fw, window_style *pstyle);
void setup_numeric_vals(TarqWindow *fw, window_style *pstyle);
void setup_frame_size_limits(TarqWindow *fw, window_style *pstyle);
void setup_placement_penalty(TarqWindow *fw, window_style *pstyle);
void setup_layer(TarqWindow *fw, window_style *pstyle);
void setup_icon_boxes(TarqWindow *fw, window_style *pstyle);
void destroy_icon_boxes(TarqWindow *fw);
void setup_mini_icon(TarqWindow *fw, window_style *pstyle);
void destroy_mini_icon(TarqWindow *fw);
void broadcast_mini_icon(TarqWindow *fw);
// The window's mini icon file becomes a copy of name (none for null), freeing the one it had.
void set_mini_icon_file(TarqWindow *fw, const char *name);
void setup_icon(TarqWindow *fw, window_style *pstyle);
void destroy_icon(TarqWindow *fw);
// The window's icon file becomes a copy of name (none for null), freeing the one it had.
void set_icon_file(TarqWindow *fw, const char *name);
// Whether file names the current default icon: modules told of the default need no icon file of the window.
bool is_default_icon_file(const char *file);
void setup_key_and_button_grabs(TarqWindow *fw);

// Places a new or captured window: attr_g gets the frame position; non-zero asks for an interactive resize.
int setup_window_placement(TarqWindow *fw, window_style *pstyle, rectangle *attr_g,
	initial_window_options_t *win_opts, int mode);
#define PLACE_INITIAL 0
#define PLACE_AGAIN 1

// Unmanaging and capture.
void adjust_tarq_internal_windows(TarqWindow *fw);
void CaptureOneWindow(const exec_context_t *exc, TarqWindow *fw, Window window, Window keep_on_top_win,
	Window parent_win, int is_recapture);
void hide_screen(int do_hide, Window *ret_hide_win, Window *ret_parent_win);
int MappedNotOverride(Window w, initial_window_options_t *win_opts);
