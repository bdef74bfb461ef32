// The managed-window record: TarqWindow, its flag block window_flags and the options a window takes into management.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PictureBase.h"
#include "Picture.h"
#include "Tlocale.h"
#include "gravity.h"
#include "tlist.h"

struct TarqDecor;

// Title and button colours of a window.
typedef struct
{
	Pixel fore;
	Pixel back;
	Pixel hilight;
	Pixel shadow;
} color_quad;

// Frame, normal and maximized geometry of a window.
typedef struct
{
	rectangle frame;
	rectangle normal;
	rectangle max;
	size_rect max_defect;
	position max_offset;
} window_g;

// One click context of the focus policy.
typedef struct
{
	unsigned client : 1;
	unsigned decor : 1;
	unsigned icon : 1;
} focus_policy_click_t;

// How a window takes and gives the focus; part of the style-settable flags.
typedef struct
{
	focus_policy_click_t do_raise_focused_click;
	focus_policy_click_t do_raise_unfocused_click;
	focus_policy_click_t do_focus_click;
	struct
	{
		unsigned do_focus_enter : 1;
		unsigned do_unfocus_leave : 1;
		unsigned do_focus_by_program : 1;
		unsigned do_focus_by_function : 1;
		unsigned do_warp_pointer_on_focus_func : 1;
		unsigned is_lenient : 1;
		unsigned use_mouse_buttons : 9;
		unsigned use_modifiers : 8;
		unsigned do_pass_focus_click : 1;
		unsigned do_pass_raise_click : 1;
		unsigned do_ignore_focus_click_motion : 1;
		unsigned do_ignore_raise_click_motion : 1;
		unsigned do_allow_func_focus_click : 1;
		unsigned do_allow_func_raise_click : 1;
		unsigned do_open_grabs_focus : 1;
		unsigned do_open_grabs_focus_transient : 1;
		unsigned do_override_grab_focus : 1;
	};
	struct
	{
		unsigned do_close_releases_focus : 1;
		unsigned do_close_releases_focus_transient : 1;
		unsigned do_override_release_focus : 1;
		unsigned do_sort_windowlist_by : 1;
	};
} focus_policy_t;

// The style-settable flags shared by style entries and window records.
typedef struct
{
	unsigned is_sticky_across_pages : 1;
	unsigned is_sticky_across_desks : 1;
	unsigned has_icon_font : 1;
	unsigned has_no_border : 1;
	unsigned has_window_font : 1;
	unsigned title_dir : 2;
	unsigned user_states : 32;
	struct
	{
		unsigned do_circulate_skip : 1;
		unsigned do_circulate_skip_icon : 1;
		unsigned do_circulate_skip_shaded : 1;
		unsigned do_ewmh_donate_icon : 1;
		unsigned do_ewmh_donate_mini_icon : 1;
		unsigned do_ewmh_ignore_state_hints : 1;
		unsigned do_ewmh_ignore_strut_hints : 1;
		unsigned do_ewmh_mini_icon_override : 1;
		unsigned do_ewmh_use_stacking_hints : 1;
		unsigned do_ewmh_ignore_window_type : 1;
		unsigned do_iconify_window_groups : 1;
		unsigned do_ignore_gnome_hints : 1;
		unsigned do_ignore_icon_boxes : 1;
		unsigned do_ignore_restack : 1;
		unsigned do_use_window_group_hint : 1;
		unsigned do_lower_transient : 1;
		unsigned do_not_show_on_map : 1;
		unsigned do_raise_transient : 1;
		unsigned do_resize_opaque : 1;
		unsigned do_shrink_windowshade : 1;
		unsigned do_stack_transient_parent : 1;
		unsigned do_window_list_skip : 1;
		unsigned ewmh_maximize_mode : 2;
		unsigned has_depressable_border : 1;
		unsigned has_mwm_border : 1;
		unsigned has_mwm_buttons : 1;
		unsigned has_mwm_override : 1;
		unsigned has_no_icon_title : 1;
		unsigned has_override_size : 1;
		unsigned has_stippled_title : 1;
		unsigned has_stippled_icon_title : 1;
		unsigned has_no_sticky_stippled_title : 1;
		unsigned has_no_sticky_stippled_icon_title : 1;
		unsigned icon_override : 2;
		unsigned is_bottom_title_rotated : 1;
		unsigned is_fixed : 1;
		unsigned is_fixed_ppos : 1;
		unsigned is_uniconifiable : 1;
		unsigned is_unmaximizable : 1;
		unsigned is_unclosable : 1;
		unsigned is_maximize_fixed_size_disallowed : 1;
		unsigned is_icon_sticky_across_pages : 1;
		unsigned is_icon_sticky_across_desks : 1;
		unsigned is_icon_suppressed : 1;
		unsigned is_left_title_rotated_cw : 1;
		unsigned is_lenient : 1;
		unsigned is_size_fixed : 1;
		unsigned is_psize_fixed : 1;
		unsigned is_right_title_rotated_cw : 1;
		unsigned is_top_title_rotated : 1;
		unsigned use_icon_position_hint : 1;
		unsigned use_indexed_window_name : 1;
		unsigned use_indexed_icon_name : 1;
		unsigned windowshade_laziness : 2;
		unsigned use_title_decor_rotation : 1;
		focus_policy_t focus_policy;
	} s;
} common_flags_t;

// The flag block of a window record: the common flags, then the window's state bits.
typedef struct
{
	common_flags_t common;
	unsigned cr_motion_method : 2;
	unsigned was_cr_motion_method_detected : 1;
	unsigned does_wm_delete_window : 1;
	unsigned does_wm_take_focus : 1;
	unsigned do_force_next_cr : 1;
	unsigned do_force_next_pn : 1;
	unsigned do_iconify_after_map : 1;
	unsigned do_disable_constrain_size_fullscreen : 1;
	unsigned do_reuse_destroyed : 1;
	unsigned has_handles : 1;
	unsigned has_icon_changed : 1;
	unsigned has_title : 1;
	unsigned has_new_wm_normal_hints : 1;
	unsigned is_decor_changed : 1;
	unsigned is_iconify_pending : 1;
	unsigned is_focused_on_other_desk : 1;
	unsigned is_focus_change_broadcast_pending : 1;
	unsigned is_fully_visible : 1;
	unsigned is_iconified : 1;
	unsigned is_iconified_by_parent : 1;
	unsigned is_icon_entered : 1;
	unsigned is_icon_font_loaded : 1;
	unsigned is_icon_moved : 1;
	unsigned is_icon_ours : 1;
	unsigned is_icon_shaped : 1;
	unsigned is_icon_unmapped : 1;
	unsigned is_in_transient_subtree : 1;
	unsigned is_mapped : 1;
	unsigned is_map_pending : 1;
	unsigned is_maximized : 1;
	// the axes the last maximize filled: what _NET_WM_STATE reports while the window is maximized
	unsigned is_maximized_horiz : 1;
	unsigned is_maximized_vert : 1;
	unsigned is_name_changed : 1;
	unsigned is_partially_visible : 1;
	unsigned is_pixmap_ours : 1;
	unsigned is_placed_by_tarq : 1;
	unsigned is_scheduled_for_destroy : 1;
	unsigned is_scheduled_for_raise : 1;
	unsigned is_size_inc_set : 1;
	unsigned is_style_deleted : 1;
	unsigned is_tear_off_menu : 1;
	unsigned is_transient : 1;
	unsigned is_window_drawn_once : 1;
	unsigned is_viewport_moved : 1;
	unsigned is_window_being_moved_opaque : 1;
	unsigned is_window_font_loaded : 1;
	unsigned is_window_shaded : 1;
	unsigned used_title_dir_for_shading : 1;
	unsigned shaded_dir : 3;
	unsigned using_default_icon_font : 1;
	unsigned using_default_window_font : 1;
	unsigned was_icon_hint_provided : 2;
	unsigned was_icon_name_provided : 1;
	unsigned was_never_drawn : 1;
	unsigned has_ewmh_wm_name : 1;
	unsigned has_ewmh_wm_icon_name : 1;
	unsigned has_ewmh_wm_icon_hint : 2;
	unsigned has_ewmh_mini_icon : 1;
	unsigned has_ewmh_wm_pid : 1;
	unsigned use_ewmh_icon : 1;
	unsigned is_ewmh_modal : 1;
	unsigned is_ewmh_fullscreen : 1;
	unsigned has_ewmh_init_fullscreen_state : 2;
	unsigned has_ewmh_init_hidden_state : 2;
	unsigned has_ewmh_init_maxhoriz_state : 2;
	unsigned has_ewmh_init_maxvert_state : 2;
	unsigned has_ewmh_init_modal_state : 2;
	unsigned has_ewmh_init_shaded_state : 2;
	unsigned has_ewmh_init_skip_pager_state : 2;
	unsigned has_ewmh_init_skip_taskbar_state : 2;
	unsigned has_ewmh_init_sticky_state : 2;
	unsigned has_ewmh_init_wm_desktop : 2;
} window_flags;

// The actions a program may ask for on a window (allowed_actions of the configuration packet).
typedef struct
{
	unsigned is_movable : 1;
	unsigned is_deletable : 1;
	unsigned is_destroyable : 1;
	unsigned is_closable : 1;
	unsigned is_maximizable : 1;
	unsigned is_resizable : 1;
	unsigned is_iconifiable : 1;
} action_flags;

// Snapping of a window while it is moved; the style sets proximity and mode.
typedef struct
{
	int proximity;
	int mode;
	int types;
} snap_attraction_t;

// Weights of the overlap placement for the kinds of windows overlapped.
typedef struct
{
	float normal;
	float ontop;
	float icon;
	float sticky;
	float below;
	float strut;
} pl_penalty_struct;

// Weights of the percentage overlap placement.
typedef struct
{
	int p99;
	int p95;
	int p85;
	int p75;
} pl_percent_penalty_struct;

// Space a client reserves at the screen edges.
typedef struct
{
	int left;
	int right;
	int top;
	int bottom;
} ewmh_strut;

struct icon_boxes_struct;

// One managed client window.
typedef struct TarqWindow
{
	TlocaleNameString name;
	TlocaleNameString icon_name;
	char *visible_name;
	char *visible_icon_name;
	char *style_name;
	int name_count;
	int icon_name_count;
	struct TarqWindow *next;
	struct TarqWindow *prev;
	struct TarqWindow *stack_next;
	struct TarqWindow *stack_prev;
	// Whether the window is in the arrays that the root client lists are written from (client_lists.cpp): the
	// window list's and the stacking ring's, and the WindowListSkip it is listed with.
	bool is_in_window_list_array;
	bool is_in_stacking_array;
	bool is_listed_as_skipped;

	struct
	{
		Window frame;
		Window parent;
		Window client;
		Window title;
		Window button_w[10];
		Window sides[4];
		Window corners[4];
		Window icon_title_w;
		Window icon_pixmap_w;
		Window transientfor;
	} wins;

	window_flags flags;
	// What was last drawn of the decorations: one bit per title button or per window part.
	struct
	{
		unsigned buttons_drawn : 10;
		unsigned buttons_lit : 10;
		unsigned buttons_inverted : 10;
		unsigned buttons_toggled : 10;
		unsigned parts_drawn : 12;
		unsigned parts_lit : 12;
		unsigned parts_inverted : 12;
	} decor_state;
	// The first drawing of the decorations waits until the events read so far are handled.
	bool is_first_draw_put_off;
	// The win gravity the frame engine last gave its own sub-windows, by window: slot 0 the parent, 1 the
	// title, 2 to 11 the title buttons. A frame change sets only those that differ.
	struct
	{
		Window w[12];
		int grav[12];
	} part_gravity;
	int nr_left_buttons;
	int nr_right_buttons;
	struct TarqDecor *decor;
	int wShaped;
	short boundary_width;
	short unshaped_boundary_width;
	short corner_width;
	TlocaleFont *title_font;
	short title_text_offset;
	short title_length;
	short title_thickness;
	rotation_t title_text_rotation;
	// The title text's last measure: its width and the bytes of it that can show, good while the font, the
	// visible name (its storage and length) and the title length are those it was made for. Setting the title
	// font or the visible name forgets it (font null).
	struct
	{
		const TlocaleFont *font;
		const char *name;
		int name_bytes;
		int title_length;
		int width;
		int bytes;
	} title_measure;

	struct
	{
		rectangle picture_w_g;
		rectangle title_w_g;
		int title_text_width;
	} icon_g;
	short icon_border_width;
	int iconDepth;
	Pixmap iconPixmap;
	Pixmap icon_maskPixmap;
	Pixmap icon_alphaPixmap;
	int icon_nalloc_pixels;
	Pixel *icon_alloc_pixels;
	int icon_no_limit;
	TlocaleFont *icon_font;

	struct
	{
		int backing_store;
		int border_width;
		int depth;
		int bit_gravity;
		unsigned is_bit_gravity_stored : 1;
		// bit_gravity is the client's own, read with its attributes and not changed by tarq since
		unsigned is_bit_gravity_current : 1;
		Visual *visual;
		Colormap colormap;
	} attr_backup;

	XSizeHints hints;
	struct
	{
		int width_inc;
		int height_inc;
	} orig_hints;
	XWMHints *wmhints;
	XClassHint class_;
	int Desk;
	int FocusDesk;
	int DeIconifyDesk;
	// the mini icon file named by the style, or the name of the client's own mini icon (owned)
	char *mini_pixmap_file;
	TarqPicture *mini_icon;
	// the icon file named by the style or the default icon when the window took it (owned)
	char *icon_bitmap_file;
	window_g g;
	long *mwm_hints;
	int ol_hints;
	int functions;
	Window *cmap_windows;
	int number_cmap_windows;

	color_quad colors;
	color_quad hicolors;
	color_quad border_colors;
	color_quad border_hicolors;
	int cs;
	int cs_hi;
	int border_cs;
	int border_cs_hi;
	int icon_title_cs;
	int icon_title_cs_hi;
	int icon_background_cs;

	unsigned long buttons;
	struct icon_boxes_struct *IconBoxes;
	int default_layer;
	int layer;
	unsigned char min_icon_width;
	unsigned char max_icon_width;
	unsigned char min_icon_height;
	unsigned char max_icon_height;
	unsigned short icon_resize_type;
	unsigned char icon_background_padding;
	signed char icon_background_relief;
	signed char icon_title_relief;
	int min_window_width;
	int min_window_height;
	int max_window_width;
	int max_window_height;
	int shade_anim_steps;
	unsigned short grabbed_buttons;
	// where the window showed, and on which desk, when the click grabs of the windows below it last followed it
	rectangle grab_cover;
	int grab_cover_desk;
	bool has_grab_cover;
	// the map request gave the window the focus: its map notification does not give it again
	bool was_focused_at_map_request;
	// the client calls its window a dialog (_NET_WM_WINDOW_TYPE_DIALOG)
	bool is_dialog_type;
	snap_attraction_t snap_attraction;
	int snap_grid_x;
	int snap_grid_y;
	int edge_delay_ms_move;
	int edge_delay_ms_resize;
	int edge_resistance_move;
	int edge_resistance_xinerama_move;
	unsigned char focus_model;
	pl_penalty_struct pl_penalty;
	pl_percent_penalty_struct pl_percent_penalty;
	unsigned char placed_by_button;

	int ewmh_window_type;
	rectangle ewmh_icon_geometry;
	ewmh_strut strut;
	ewmh_strut dyn_strut;
	int ewmh_icon_height;
	int ewmh_icon_width;
	int ewmh_mini_icon_height;
	int ewmh_mini_icon_width;
	int ewmh_hint_layer;
	int ewmh_normal_layer;
	unsigned long ewmh_hint_desktop;
	// The maximize the window had when it went full screen (none: is_maximized 0), given back when it leaves it.
	struct
	{
		window_g g;
		unsigned is_maximized : 1;
		unsigned is_maximized_horiz : 1;
		unsigned is_maximized_vert : 1;
	} max_before_fullscreen;

	// Scratch space of the stacking code while it walks transient subtrees.
	struct
	{
		void *p;
		int i;
	} scratch;
	// The climb up a transient chain that last met this window (see raise_or_lower_work), or the subtree
	// question that last found it in or out (see is_in_subtree_query).
	unsigned int climb_stamp;
	// The transient parent found last, for this WM_TRANSIENT_FOR and generation of the transient index
	// (see get_transientfor_tarqwindow).
	struct
	{
		TarqWindow *window;
		Window transientfor;
		unsigned long generation;
	} transient_parent;
} TarqWindow;

// Options a window takes into management or iconification.
typedef struct
{
	long initial_state;
	struct
	{
		unsigned do_override_ppos : 1;
		unsigned is_iconified_by_parent : 1;
		unsigned is_menu : 1;
		unsigned is_recapture : 1;
		unsigned use_initial_icon_xy : 1;
	} flags;
	int initial_icon_x;
	int initial_icon_y;
	int default_icon_x;
	int default_icon_y;
} initial_window_options_t;

// Shared texts for a missing title, resource name and class; never freed.
extern const char NoName[];
extern const char NoResource[];
extern const char NoClass[];

// ---- The style records: identities, icon boxes, flag blocks and one entry of the style list. ----

// Who an entry selects: a name pattern or the client window id of one window; exactly one is set.
typedef struct
{
	char *name;
	XID window_id;
	struct
	{
		unsigned has_name : 1;
		unsigned has_window_id : 1;
	} flags;
} style_id_t;

// One icon box of a chain; the chain is owned by its style entry and held by windows (use_count).
typedef struct icon_boxes_struct
{
	struct icon_boxes_struct *next;
	unsigned int use_count;
	int IconBox[4];
	int IconScreen;
	short IconGrid[2];
	char IconSign[4];
	unsigned is_orphan : 1;
	unsigned IconFlags : 3;
} icon_boxes;

// One flag block of a style entry: option values (flags), or which bits were given (flag_mask),
// hold defaults only (flag_default) or changed (change_mask).
typedef struct
{
	common_flags_t common;
	unsigned do_decorate_transient : 1;
	unsigned placement_mode : 4;
	unsigned ewmh_placement_mode : 2;
	unsigned ws_cr_motion_method : 2;
	unsigned do_save_under : 1;
	unsigned do_start_iconic : 1;
	unsigned do_start_lowered : 1;
	unsigned do_start_shaded : 1;
	unsigned start_shaded_dir : 3;
	unsigned has_border_width : 1;
	unsigned has_color_back : 1;
	unsigned has_color_fore : 1;
	unsigned has_color_back_hi : 1;
	unsigned has_color_fore_hi : 1;
	unsigned has_decor : 1;
	unsigned has_edge_delay_ms_move : 1;
	unsigned has_edge_delay_ms_resize : 1;
	unsigned has_edge_resistance_move : 1;
	unsigned has_edge_resistance_xinerama_move : 1;
	unsigned has_handle_width : 1;
	unsigned has_icon : 1;
	unsigned has_icon_boxes : 1;
	unsigned has_icon_size_limits : 1;
	unsigned has_min_window_size : 1;
	unsigned has_max_window_size : 1;
	unsigned has_icon_background_padding : 1;
	unsigned has_icon_background_relief : 1;
	unsigned has_icon_title_relief : 1;
	unsigned has_window_shade_steps : 1;
	unsigned has_mini_icon : 1;
	unsigned has_mwm_decor : 1;
	unsigned has_mwm_functions : 1;
	unsigned has_no_handles : 1;
	unsigned has_no_title : 1;
	unsigned has_ol_decor : 1;
	unsigned has_snap_grid : 1;
	unsigned has_snap_attraction : 1;
	unsigned is_button_disabled : 10;
	unsigned is_unmanaged : 1;
	unsigned use_backing_store : 2;
	unsigned use_parent_relative : 1;
	unsigned use_colorset : 1;
	unsigned use_colorset_hi : 1;
	unsigned use_border_colorset : 1;
	unsigned use_border_colorset_hi : 1;
	unsigned use_icon_title_colorset : 1;
	unsigned use_icon_title_colorset_hi : 1;
	unsigned use_icon_background_colorset : 1;
	unsigned use_layer : 1;
	unsigned use_no_pposition : 1;
	unsigned use_no_usposition : 1;
	unsigned use_no_transient_pposition : 1;
	unsigned use_no_transient_usposition : 1;
	unsigned use_start_on_desk : 1;
	unsigned use_start_on_page_for_transient : 1;
	unsigned use_start_on_screen : 1;
	unsigned manual_placement_honors_starts_on_page : 1;
	unsigned um_placement_honors_starts_on_page : 1;
	unsigned capture_honors_starts_on_page : 1;
	unsigned recapture_honors_starts_on_page : 1;
	unsigned has_placement_penalty : 1;
	unsigned has_placement_percentage_penalty : 1;
	unsigned has_placement_position_string : 1;
	unsigned has_initial_map_command_string : 1;
} style_flags;

// One entry of the style list: an identity, the values its options gave and the four flag blocks.
typedef struct window_style
{
	struct window_style *next;
	struct window_style *prev;
	style_id_t id;
	char *icon_name;
	char *mini_icon_name;
	char *decor_name;
	unsigned min_icon_width : 8;
	unsigned max_icon_width : 8;
	unsigned min_icon_height : 8;
	unsigned max_icon_height : 8;
	unsigned icon_resize_type : 2;
	unsigned icon_background_padding : 8;
	signed icon_background_relief : 8;
	signed icon_title_relief : 8;
	char *icon_font;
	char *window_font;
	char *fore_color_name;
	char *back_color_name;
	char *fore_color_name_hi;
	char *back_color_name_hi;
	int colorset;
	int colorset_hi;
	int border_colorset;
	int border_colorset_hi;
	int icon_title_colorset;
	int icon_title_colorset_hi;
	int icon_background_colorset;
	short border_width;
	short handle_width;
	int layer;
	int start_desk;
	int start_page_x;
	int start_page_y;
	int start_screen;
	int min_window_width;
	int min_window_height;
	int max_window_width;
	int max_window_height;
	int shade_anim_steps;
	snap_attraction_t snap_attraction;
	int snap_grid_x;
	int snap_grid_y;
	int edge_delay_ms_move;
	int edge_delay_ms_resize;
	int edge_resistance_move;
	int edge_resistance_xinerama_move;
	struct icon_boxes_struct *icon_boxes;
	float norm_placement_penalty;
	pl_penalty_struct pl_penalty;
	pl_percent_penalty_struct pl_percent_penalty;
	char *pl_position_string;
	char *initial_map_command_string;
	style_flags flags;
	style_flags flag_default;
	style_flags flag_mask;
	style_flags change_mask;
	unsigned has_style_changed : 1;
} window_style;

// ---- End of the style records. ----
