// Menu records: menu styles and faces, menus and their items, sizing and painting parameters, and the menu services.
#pragma once

#include <X11/Xlib.h>

#include "Picture.h"
#include "Tlocale.h"
#include "condrc.h"
#include "execcontext.h"
#include "tarq.h"

// ---------------------------------------------------------------------------
// Faces and drawing resources.

typedef enum
{
	SimpleMenu = 0,
	GradientMenu = 1,
	PixmapMenu = 2,
	TiledPixmapMenu = 3,
	SolidMenu = 4
} MenuFaceType;

typedef struct MenuFace
{
	union
	{
		TarqPicture *p;
		Pixel back;
		struct
		{
			int npixels;
			XColor *xcs;
			int do_dither;
		} grad;
	} u;
	MenuFaceType type;
	char gradient_type;
} MenuFace;

typedef struct
{
	GC fore_gc;
	GC back_gc;
	GC hilight_gc;
	GC shadow_gc;
} gc_quad_t;

typedef struct
{
	Pixel fore;
	Pixel back;
} ColorPair;

// ---------------------------------------------------------------------------
// Menu styles.

typedef struct MenuLook
{
	MenuFace face;
	struct
	{
		unsigned do_hilight_back : 1;
		unsigned do_hilight_fore : 1;
		unsigned has_active_fore : 1;
		unsigned has_active_back : 1;
		unsigned has_stipple_fore : 1;
		unsigned has_long_separators : 1;
		unsigned has_triangle_relief : 1;
		unsigned has_side_color : 1;
		unsigned has_menu_cset : 1;
		unsigned has_active_cset : 1;
		unsigned has_greyed_cset : 1;
		unsigned is_item_relief_reversed : 1;
		unsigned using_default_font : 1;
		unsigned triangles_use_fore : 1;
		unsigned has_title_cset : 1;
		unsigned do_hilight_title_back : 1;
		unsigned using_default_titlefont : 1;
	} flags;
	unsigned char ReliefThickness;
	unsigned char TitleUnderlines;
	unsigned char BorderWidth;
	struct
	{
		signed char item_above;
		signed char item_below;
		signed char title_above;
		signed char title_below;
	} vertical_spacing;
	struct
	{
		unsigned char top;
		unsigned char bottom;
	} vertical_margins;
	struct
	{
		int menu;
		int active;
		int greyed;
		int title;
	} cset;
	TarqPicture *side_picture;
	Pixel side_color;
	gc_quad_t inactive_gcs;
	gc_quad_t active_gcs;
	gc_quad_t stipple_gcs;
	gc_quad_t title_gcs;
	ColorPair MenuColors;
	ColorPair MenuActiveColors;
	ColorPair MenuStippleColors;
	TlocaleFont *pStdFont;
	TlocaleFont *pTitleFont;
} MenuLook;

typedef struct MenuFeel
{
	struct
	{
		unsigned is_animated : 1;
		unsigned do_popdown_immediately : 1;
		unsigned do_popup_immediately : 1;
		unsigned do_popup_as : 2;
		unsigned do_warp_to_title : 1;
		unsigned do_unmap_submenu_on_popdown : 1;
		unsigned use_left_submenus : 1;
		unsigned use_automatic_hotkeys : 1;
		unsigned mouse_wheel : 2;
		unsigned scroll_off_page : 1;
	} flags;
	int PopdownDelay10ms;
	int PopupOffsetPercent;
	int ActiveAreaPercent;
	int PopupOffsetAdd;
	int PopupDelay10ms;
	int DoubleClickTime;
	char *item_format;
	KeyCode select_on_release_key;
} MenuFeel;

typedef struct MenuStyle
{
	char *name;
	struct MenuStyle *next_style;
	int usage_count;
	MenuLook look;
	MenuFeel feel;
	struct
	{
		unsigned is_updated : 1;
	} flags;
	// the hilight and shadow pixels menustyle_update allocated, given back by the next update and with the style
	struct
	{
		Pixel pixels[4];
		int n;
	} derived_pixels;
} MenuStyle;

// ---------------------------------------------------------------------------
// Menus and items.

typedef struct MenuItem
{
	struct MenuItem *next;
	struct MenuItem *prev;
	char *label[3];
	int label_offset[3];
	int label_strlen[3];
	TarqPicture *picture;
	TarqPicture *lpicture[2];
	int y_offset;
	int height;
	char *action;
	// the client texts of the line that added the item (NULL when none), which its action keeps
	char *client_texts;
	short func_type;
	int hotkey_coffset;
	char hotkey_column;
	struct
	{
		unsigned is_continuation : 1;
		unsigned is_separator : 1;
		unsigned is_tear_off_bar : 1;
		unsigned is_title : 1;
		unsigned is_title_centered : 1;
		unsigned is_popup : 1;
		unsigned is_menu : 1;
		unsigned has_text : 1;
		unsigned has_picture : 1;
		unsigned has_hotkey : 1;
		unsigned is_hotkey_automatic : 1;
		unsigned is_selectable : 1;
		unsigned was_deselected : 1;
	} flags;
} MenuItem;

typedef struct MenuDimensions
{
	int width;
	int height;
	int item_width;
	int sidepic_x_offset;
	int icon_x_offset[2];
	int triangle_x_offset;
	int item_text_x_offset;
	int item_text_y_offset;
	int hilight_x_offset;
	int hilight_width;
	int screen_width;
	int screen_height;
} MenuDimensions;

struct MenuRoot;

typedef struct MenuRootStatic
{
	MenuItem *first;
	MenuItem *last;
	int copies;
	int usage_count;
	char *name;
	MenuDimensions dim;
	int items;
	TarqPicture *sidePic;
	Pixel sideColor;
	int used_mini_icons;
	MenuStyle *ms;
	struct
	{
		unsigned has_side_color : 1;
		unsigned is_left_triangle : 1;
		unsigned is_updated : 1;
	} flags;
	struct
	{
		char *popup_action;
		char *popdown_action;
		char *missing_submenu_func;
	} dynamic;
} MenuRootStatic;

typedef struct MenuRootDynamic
{
	struct MenuRoot *original_menu;
	struct MenuRoot *next_menu;
	struct MenuRoot *continuation_menu;
	struct MenuRoot *parent_menu;
	MenuItem *parent_item;
	Display *create_dpy;
	Window window;
	MenuItem *selected_item;
	MenuItem *submenu_item;
	int xanimation;
	struct
	{
		unsigned is_background_set : 1;
		unsigned is_destroyed : 1;
		unsigned is_left : 1;
		unsigned is_right : 1;
		unsigned is_up : 1;
		unsigned is_down : 1;
		unsigned is_painted : 1;
		unsigned is_tear_off_menu : 1;
		unsigned has_popped_up_left : 1;
		unsigned has_popped_up_right : 1;
	} dflags;
	struct
	{
		Pixmap stored;
		int width;
		int height;
		int y;
	} stored_item;
	struct
	{
		Pixel *d_pixels;
		int d_npixels;
	} stored_pixels;
} MenuRootDynamic;

typedef struct MenuRoot
{
	MenuRootStatic *s;
	MenuRootDynamic *d;
} MenuRoot;

typedef struct
{
	MenuRoot *all;
	int n_destroyed_menus;
} MenuInfo;

extern MenuInfo Menus;

// ---------------------------------------------------------------------------
// Invocation records: results, options and position hints, parameters.

typedef enum
{
	MENU_ERROR = -1,
	MENU_NOP = 0,
	MENU_DONE = 1,
	MENU_ABORTED = 2,
	MENU_SUBMENU_DONE = 3,
	MENU_DOUBLE_CLICKED = 4,
	MENU_POPUP = 5,
	MENU_POPDOWN = 6,
	MENU_SELECTED = 7,
	MENU_NEWITEM = 8,
	MENU_NEWITEM_MOVEMENU = 9,
	MENU_NEWITEM_FIND = 10,
	MENU_POST = 11,
	MENU_UNPOST = 12,
	MENU_TEAR_OFF = 13,
	MENU_SUBMENU_TORN_OFF = 14,
	MENU_KILL_TEAR_OFF_MENU = 15,
	MENU_EXEC_CMD = 16,
	MENU_PROPAGATE_EVENT = 17
} MenuRC;

typedef struct MenuReturn
{
	MenuRC rc;
	struct MenuRoot *target_menu;
	struct
	{
		unsigned do_unpost_submenu : 1;
		unsigned is_first_item_selected : 1;
		unsigned is_key_press : 1;
		unsigned is_menu_posted : 1;
	} flags;
} MenuReturn;

typedef struct MenuPosHints
{
	int x;
	int y;
	int x_offset;
	int menu_width;
	float x_factor;
	float context_x_factor;
	float y_factor;
	int screen_origin_x;
	int screen_origin_y;
	int is_relative;
	int is_menu_relative;
	int has_screen_origin;
} MenuPosHints;

typedef struct MenuOptions
{
	MenuPosHints pos_hints;
	struct
	{
		unsigned do_not_warp : 1;
		unsigned do_warp_on_select : 1;
		unsigned do_warp_title : 1;
		unsigned do_select_in_place : 1;
		unsigned do_tear_off_immediately : 1;
		unsigned has_poshints : 1;
		unsigned is_fixed : 1;
	} flags;
} MenuOptions;

typedef struct saved_pos_hints
{
	struct
	{
		unsigned is_last_menu_pos_hints_valid : 1;
		unsigned do_ignore_pos_hints : 1;
		unsigned do_warp_title : 1;
	} flags;
	MenuPosHints pos_hints;
} saved_pos_hints;

extern saved_pos_hints last_saved_pos_hints;

typedef struct double_keypress
{
	unsigned keystate;
	unsigned keycode;
	Time timestamp;
} double_keypress;

// One invocation of a menu (see do_menu); the definition and painting code read menu, the screen
// origin and tear_off_root_menu_window.
typedef struct MenuParameters
{
	MenuRoot *menu;
	MenuRoot *parent_menu;
	MenuItem *parent_item;
	const exec_context_t **pexc;
	TarqWindow *tear_off_root_menu_window;
	char **ret_paction;
	XEvent *event_propagate_to_submenu;
	MenuOptions *pops;
	int screen_origin_x;
	int screen_origin_y;
	struct
	{
		unsigned has_default_action : 1;
		unsigned is_already_mapped : 1;
		unsigned is_first_root_menu : 1;
		unsigned is_invoked_by_key_press : 1;
		unsigned is_sticky : 1;
		unsigned is_submenu : 1;
		unsigned is_triggered_by_keypress : 1;
	} flags;
} MenuParameters;

// Marker tables of labels and menu names.
typedef enum
{
	SCTX_MENU_ROOT = 0,
	SCTX_MENU_ITEM = 1
} string_context_type_t;

typedef struct
{
	string_context_type_t type;
	union
	{
		MenuRoot *menu_root;
		MenuItem *menu_item;
	} u;
} string_context_t;

typedef struct
{
	char delimiter;
	int (*string_handler)(char *text, char delimiter, string_context_t *context);
} string_def_t;

// ---------------------------------------------------------------------------
// Sizing and painting parameters.

typedef struct
{
	int label_width[3];
	int icon_width[2];
	int picture_width;
	int triangle_width;
	int title_width;
} MenuItemPartSizesT;

typedef struct
{
	MenuRoot *menu;
	int used_item_labels;
	int used_mini_icons;
	struct
	{
		int sidepic_width;
		MenuItemPartSizesT i;
	} max;
	struct
	{
		unsigned is_popup_indicator_used : 1;
	} flags;
} MenuSizingParameters;

typedef struct MenuPaintItemParameters
{
	MenuStyle *ms;
	Window w;
	MenuItem *selected_item;
	MenuDimensions *dim;
	TarqWindow *fw;
	XEvent *ev;
	int used_mini_icons;
	MenuRoot *cb_mr;
	int (*cb_reset_bg)(MenuRoot *mr, XEvent *pevent);
	struct
	{
		unsigned is_first_item : 1;
		unsigned is_left_triangle : 1;
	} flags;
} MenuPaintItemParameters;

typedef struct
{
	MenuRoot *mr;
	TarqWindow *fw;
} MenuRepaintTransparentParameters;

// ---------------------------------------------------------------------------
// Menu styles (menustyle.cpp).

// Creates or changes the style named by the first token of action; NULL on a missing name.
MenuStyle *menustyle_parse_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
// The deprecated positional syntax: fore back greyed font preset [anim], always for style "*".
MenuStyle *menustyle_parse_old_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
// Index of the option word in the option table (case ignored), -1 when absent.
int menustyle_get_styleopt_index(const char *option);
MenuStyle *menustyle_get_default_style(void);
MenuStyle *menustyle_find(const char *name);
void menustyle_copy(MenuStyle *origms, MenuStyle *destms);
void menustyle_free(MenuStyle *ms);
// Recomputes fonts, derived colours and the GCs of a style (GCs are made once, then changed).
void menustyle_update(MenuStyle *ms);
int menustyle_parse_face(char *s, MenuFace *mf, int verbose);
void menustyle_free_face(MenuFace *mf);
void menustyle_copy_face(MenuFace *destmf, MenuFace *origmf);
// Two integers into above/below when both are read and in range, else the defaults.
void parse_vertical_spacing_line(char *args, signed char *above, signed char *below, int above_default,
	int below_default);
void parse_vertical_margins_line(char *args, unsigned char *top, unsigned char *bottom, int top_default,
	int bottom_default);
// The item font of new styles: the screen's default font.
TlocaleFont *menu_default_font(void);

// ---------------------------------------------------------------------------
// Menu definitions (menus.cpp).

void menus_init(void);
MenuRoot *menus_find_menu(const char *name);
MenuRoot *FollowMenuContinuations(MenuRoot *mr, MenuRoot **pmrPrior);
MenuRoot *NewMenuRoot(const char *name);
void AddToMenu(MenuRoot *mr, char *item, char *action, int fPixmapsOk, int fNoPlus, int is_continuation_item);
void add_another_menu_item(char *action);
MenuItem *menuitem_create(void);
void menuitem_free(MenuItem *mi);
MenuItem *menuitem_clone(MenuItem *mi);
void append_item_to_menu(MenuRoot *mr, MenuItem *mi, int do_replace_title);
void unlink_item_from_menu(MenuRoot *mr, MenuItem *mi);
void clone_menu_item_list(MenuRoot *dest_mr, MenuRoot *src_mr);
MenuRoot *copy_menu_root(MenuRoot *mr);
MenuRoot *clone_menu(MenuRoot *mr);
int DestroyMenu(MenuRoot *mr, int do_recreate, int is_command_request);
void merge_continuation_menus(MenuRoot *mr);
void make_menu(MenuRoot *mr, int is_tear_off);
void update_menu(MenuRoot *mr, MenuParameters *pmp);
void change_mr_menu_style(MenuRoot *mr, char *stylename);
void menus_remove_style_from_menus(MenuStyle *ms);
void SetMenuCursor(Cursor cursor);
void UpdateAllMenuStyles(void);
void UpdateMenuColorset(int cset);
// The marker scanner over a label or name, in place (see the marker tables).
void scanForStrings(char *instring, const string_def_t *defs, string_context_t *context);
// The "&" hotkey of one label column, in place.
void scanForHotkeys(MenuItem *mi, int column);

// ---------------------------------------------------------------------------
// Sizing (menudim.cpp).

void calculate_item_sizes(MenuSizingParameters *msp);
void size_menu_horizontally(MenuSizingParameters *msp);
int size_menu_vertically(MenuSizingParameters *msp);
int calc_normal_item_height(MenuSizingParameters *msp, MenuItem *mi);
int calc_more_item_height(MenuSizingParameters *msp);
void make_menu_window(MenuRoot *mr, int is_tear_off);

// ---------------------------------------------------------------------------
// Painting (menugeometry.cpp and menuitem.cpp).

void paint_menu(MenuRoot *mr, XEvent *pevent, TarqWindow *fw);
void select_menu_item(MenuRoot *mr, MenuItem *mi, int select, TarqWindow *fw);
int menu_expose(XEvent *event, TarqWindow *fw);
void get_menu_paint_item_parameters(MenuPaintItemParameters *mpip, MenuRoot *mr, MenuItem *mi, TarqWindow *fw,
	XEvent *pevent, int do_redraw_menu_border);
void paint_side_pic(MenuRoot *mr, XEvent *pevent);
int paint_menu_gradient_background(MenuRoot *mr, XEvent *pevent);
int paint_menu_pixmap_background(MenuRoot *mr, XEvent *pevent);
void clear_expose_menu_area(Window win, XEvent *e);
// Slides a window that is no managed frame (a menu or an icon window) along the animation curve, carrying the
// pointer when asked (the move code).
void AnimatedMoveOfWindow(Window w, int startX, int startY, int endX, int endY, Bool fWarpPointerToo, int cmsDelay,
	float *ppctMovement, MenuRepaintTransparentParameters *pmrtp);
void update_transparent_menu_bg(MenuRepaintTransparentParameters *prtm, int current_x, int current_y, int step_x,
	int step_y, int end_x, int end_y);
void repaint_transparent_menu(MenuRepaintTransparentParameters *prtm, int first, int x, int y, int end_x, int end_y,
	int is_bg_set);
int menu_get_geometry(MenuRoot *mr, Window *root_return, int *x_return, int *y_return, int *width_return,
	int *height_return, int *border_width_return, int *depth_return);
int menu_get_outer_geometry(MenuRoot *mr, MenuParameters *pmp, Window *root_return, int *x_return, int *y_return,
	int *width_return, int *height_return, int *border_width_return, int *depth_return);
int menudim_middle_x_offset(MenuDimensions *mdim);

void menuitem_paint(MenuItem *mi, MenuPaintItemParameters *mpip);
void menuitem_get_size(MenuItem *mi, MenuItemPartSizesT *mipst, TlocaleFont *font, int do_reverse_icon_order);
int menuitem_middle_y_offset(MenuItem *mi, MenuStyle *ms);
void clear_menu_item_background(MenuPaintItemParameters *mpip, int x, int y, int w, int h);
void draw_separator(Window w, GC TopGC, GC BottomGC, int x1, int y, int x2);
void draw_tear_off_bar(Window w, GC TopGC, GC BottomGC, int x1, int y, int x2);
void draw_highlight_background(MenuPaintItemParameters *mpip, int x, int y, int width, int height, colorset_t *cs,
	GC gc);

// ---------------------------------------------------------------------------
// Positions and options (menuposition.cpp).

// f moved 0.005 away from zero, then truncated toward zero.
int float_to_int_with_tolerance(float f);
char *get_menu_options(char *action, Window w, TarqWindow *fw, XEvent *e, MenuRoot *mr, MenuItem *mi,
	MenuOptions *pops);
void get_popup_options(MenuParameters *pmp, MenuItem *mi, MenuOptions *pops);
void get_xy_from_position_hints(MenuPosHints *ph, int width, int height, int do_reverse_x, int *ret_x, int *ret_y);
char *get_one_menu_position_argument(char *action, int x, int w, int *pFinalX, int *x_offset, float *width_factor,
	float *context_width_factor, int *is_menu_relative);

// ---------------------------------------------------------------------------
// Invocation, loop, sub-menus (menuloop.cpp).

void do_menu(MenuParameters *pmp, MenuReturn *pmret);
void __menu_execute_function(const exec_context_t **pexc, char *action);
int is_double_click(Time t0, MenuItem *mi, MenuParameters *pmp, MenuReturn *pmret, double_keypress *pdkp,
	int has_mouse_moved);
void menu_func(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, Bool fStaysUp);
int pointer_in_active_item_area(int x_offset, MenuRoot *mr);
int pointer_in_passive_item_area(int x_offset, MenuRoot *mr);
void warp_pointer_to_title(MenuRoot *mr);
MenuItem *warp_pointer_to_item(MenuRoot *mr, MenuItem *mi, int do_skip_title);
MenuItem *find_entry(MenuParameters *pmp, int *px_offset, MenuRoot **pmr, Window p_child, int p_rx, int p_ry);
MenuRoot *seek_submenu_instance(MenuRoot *parent_menu, MenuItem *parent_item);
int is_submenu_mapped(MenuRoot *parent_menu, MenuItem *parent_item);
MenuRoot *mr_popup_for_mi(MenuRoot *mr, MenuItem *mi);
int get_left_popup_x_position(MenuRoot *mr, MenuRoot *submenu, int x);
int get_right_popup_x_position(MenuRoot *mr, MenuRoot *submenu, int x);
void get_prefered_popup_position(MenuRoot *mr, MenuRoot *submenu, int *px, int *py, int *pprefer_left_submenus);
int do_menus_overlap(MenuRoot *mr, int x, int y, int width, int height, int h_tolerance, int v_tolerance,
	int s_tolerance, int allow_popup_offset_tolerance);
int pop_menu_up(MenuRoot **pmenu, MenuParameters *pmp, MenuRoot *parent_menu, MenuItem *parent_item,
	const exec_context_t **pexc, int x, int y, int prefer_left_submenu, int do_warp_to_item, MenuOptions *pops,
	int *ret_overlap, Window popdown_window);
void pop_menu_down(MenuRoot **pmr, MenuParameters *pmp);
void pop_menu_down_and_repaint_parent(MenuRoot **pmr, int *fSubmenuOverlaps, MenuParameters *pmp);
void get_menu_repaint_transparent_parameters(MenuRepaintTransparentParameters *pmrtp, MenuRoot *mr, TarqWindow *fw);
void animated_move_back(MenuRoot *mr, int do_warp_pointer, TarqWindow *fw);
void move_any_menu(MenuRoot *mr, MenuParameters *pmp, int endX, int endY);
// One 10 ms tick of a pop-up or pop-down delay counter; 1 when the delay ran out (the counter then starts
// again from the delay, so it runs out again two ticks later).
int menu_delay_tick(int *counter, int delay_10ms);

// ---------------------------------------------------------------------------
// Torn-off menus (menu_tearoff.cpp).

// Tears a copy off the menu: a private style, the leading title as the window's name, a window of its own
// connection handed to the window manager as a client's map request.
void menu_tear_off(MenuRoot *mr_to_copy);
// Removes the leading title (after separators and tear-off bars) unless it is the last item; its label
// columns joined by blanks, to be freed by the caller, or NULL when nothing was removed.
char *menu_strip_tear_off_title(MenuRoot *mr);
// Pops the torn-off copy down and frees its private style and the copy.
void do_menu_close_tear_off_menu(MenuRoot *mr, MenuParameters *pmp);

// ---------------------------------------------------------------------------
// Menu bindings and shortcuts (menubindings.cpp).

typedef enum
{
	SA_NONE = 0,
	SA_ENTER,
	SA_LEAVE,
	SA_MOVE_ITEMS,
	SA_FIRST,
	SA_LAST,
	SA_CONTINUE,
	SA_WARPBACK,
	SA_SELECT,
	SA_TEAROFF,
	SA_ABORT,
	SA_SCROLL,
	SA_EXEC_CMD
} menu_shortcut_action;

struct Binding;
struct Binding *menu_binding_is_mouse(XEvent *event, int context);
struct Binding *menu_binding_is_key(XEvent *event, int context);
void parse_menu_action(MenuRoot *mr, const char *action, menu_shortcut_action *saction, int *items_to_move,
	int *do_skip_section, char **ret_cmd);
int get_selectable_item_index(MenuRoot *mr, MenuItem *mi_target, int *ret_sections);
int get_selectable_item_count(MenuRoot *mr, int *ret_sections);
MenuItem *get_selectable_item_from_index(MenuRoot *mr, int index);
MenuItem *get_selectable_item_from_section(MenuRoot *mr, int section);
void menu_shortcuts(MenuRoot *mr, MenuParameters *pmp, MenuReturn *pmret, XEvent *event, MenuItem **pmi_current,
	double_keypress *pdkp, int *ret_menu_x, int *ret_menu_y);
