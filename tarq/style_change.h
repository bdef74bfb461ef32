// Style change detection: what a changed style asks of each window (update_win), marking styles by colorsets, and a window's colours from its style.
#pragma once

#include "tarq.h"

// The requests of the update pass for one window, one bit each.
typedef struct
{
	unsigned do_broadcast_focus : 1;
	unsigned do_redecorate : 1;
	unsigned do_redecorate_transient : 1;
	unsigned do_redraw_decoration : 1;
	unsigned do_redraw_icon : 1;
	unsigned do_refresh : 1;
	unsigned do_resize_window : 1;
	unsigned do_setup_focus_policy : 1;
	unsigned do_setup_frame : 1;
	unsigned do_update_cr_motion_method : 1;
	unsigned do_update_ewmh_allowed_actions : 1;
	unsigned do_update_ewmh_icon : 1;
	unsigned do_update_ewmh_mini_icon : 1;
	unsigned do_update_ewmh_stacking_hints : 1;
	unsigned do_update_ewmh_state_hints : 1;
	unsigned do_update_frame_attributes : 1;
	unsigned do_update_gnome_styles : 1;
	unsigned do_update_icon : 1;
	unsigned do_update_icon_background_cs : 1;
	unsigned do_update_icon_boxes : 1;
	unsigned do_update_icon_font : 1;
	unsigned do_update_icon_placement : 1;
	unsigned do_update_icon_size_limits : 1;
	unsigned do_update_icon_title : 1;
	unsigned do_update_icon_title_cs : 1;
	unsigned do_update_icon_title_cs_hi : 1;
	unsigned do_update_mini_icon : 1;
	unsigned do_update_layer : 1;
	unsigned do_update_modules_flags : 1;
	unsigned do_update_placement_penalty : 1;
	unsigned do_update_rotated_title : 1;
	unsigned do_update_stick : 1;
	unsigned do_update_stick_icon : 1;
	unsigned do_update_title_dir : 1;
	unsigned do_update_title_text_dir : 1;
	unsigned do_update_visible_icon_name : 1;
	unsigned do_update_visible_window_name : 1;
	unsigned do_update_window_color : 1;
	unsigned do_update_window_color_hi : 1;
	unsigned do_update_window_font : 1;
	unsigned do_update_window_font_height : 1;
	unsigned do_update_window_grabs : 1;
	unsigned do_update_working_area : 1;
} update_win;

// The requests that the changed options of a merged style (its change_mask, and for a few
// requests the new value) make for a window with the given flags. Pure: no X, no globals.
void style_change_requests(const window_style *style, const window_flags *wflags, update_win *flags);

// Merges t's style into ret_style and fills flags (zeroed by the caller) with what changed for t;
// brings t's style-settable bits up to date, keeping its own where the style did not change.
void check_window_style_change(TarqWindow *t, update_win *flags, window_style *ret_style);
// Marks the style entries that use the colorset.
void update_style_colorset(int colorset);

// A window's colours and colorsets from its merged style.
void update_window_color_style(TarqWindow *fw, window_style *pstyle);
void update_window_color_hi_style(TarqWindow *fw, window_style *pstyle);
void update_icon_title_cs_style(TarqWindow *fw, window_style *pstyle);
void update_icon_title_cs_hi_style(TarqWindow *fw, window_style *pstyle);
void update_icon_background_cs_style(TarqWindow *fw, window_style *pstyle);
