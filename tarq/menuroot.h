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

// What the menu invocation hands to the menu code; the members read by the definition and
// painting code are here, the invocation adds its own.
typedef struct MenuParameters
{
	MenuRoot *menu;
	int screen_origin_x;
	int screen_origin_y;
	TarqWindow *tear_off_root_menu_window;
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
