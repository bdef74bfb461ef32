// Border drawing: the names of frame parts, the rectangles of the border parts and the drawing entry points.
#pragma once

#include <X11/Xlib.h>

#include "decorface.h"
#include "tarq.h"

// Frame parts, one bit each; the eight border bits are also the order in which border parts are drawn.
typedef enum
{
	PART_NONE = 0,
	PART_BORDER_N = 1,
	PART_BORDER_S = 2,
	PART_BORDER_E = 4,
	PART_BORDER_W = 8,
	PART_BORDER_NW = 16,
	PART_BORDER_NE = 32,
	PART_BORDER_SW = 64,
	PART_BORDER_SE = 128,
	PART_TITLE = 256,
	PART_BUTTONS = 512,
	PART_X_HANDLES = 1024,
	PART_Y_HANDLES = 2048,
	PART_SIDES = 15,
	PART_CORNERS = 240,
	PART_FRAME = 255,
	PART_TITLEBAR = 768,
	PART_HANDLES = 3072,
	PART_ALL = 4095
} window_parts;

// Which part windows are cleared after their background was set.
typedef enum
{
	CLEAR_NONE = 0,
	CLEAR_FRAME = 1,
	CLEAR_TITLE = 2,
	CLEAR_BUTTONS = 4,
	CLEAR_ALL = 7
} clear_window_parts;

// The rectangle of one border part within the frame, from the side-bar geometry, and its window.
void border_get_part_geometry(TarqWindow *fw, window_parts part, const rectangle *sidebar_g, rectangle *ret_g,
	Window *ret_w);
// Draws draw_parts of the frame for new_g (NULL: g.frame) after a change from old_g (NULL: the same).
void border_draw_decorations(TarqWindow *fw, window_parts draw_parts, int has_focus, int do_force,
	clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g);
// Draws the frames whose first drawing waited while more events were queued: a burst of new windows has each
// drawn once, in the state it ends in, instead of focused as it comes and again when the next one takes the focus.
// True when there were any.
bool border_draw_put_off_frames(void);
// The parts whose faces show the root background and must be drawn again after a move.
unsigned border_get_transparent_decorations_part(TarqWindow *fw);
// Whether a frame of this size has decorations drawn only in part, so that moving it must draw them anew.
bool border_is_drawn_in_part(int width, int height);

// Drawing state of a button or the title from whether it is pressed, drawn focused and toggled.
ButtonState border_flags_to_button_state(int is_pressed, int is_lit, int is_toggled);
// 1 when the window shows title button index button in its toggled states.
int is_button_toggled(TarqWindow *fw, int button);
// The decor's border face for the focused (has_focus 1) or the unfocused state.
DecorFace *border_get_border_style(TarqWindow *fw, int has_focus);
// 1 when the title face or a shown button's face of the current state is drawn over the border style.
int border_is_using_border_style(TarqWindow *fw, int has_focus);
// The frame parts a context names.
int border_context_to_parts(int context);
// Index 0..9 of the lowest title-button bit of context, or -1.
int get_button_number(int context);

// The pressed, lit and toggled buttons and the states of the buttons and the title for one draw of the title bar.
typedef struct
{
	unsigned pressed_bmask : 10;
	unsigned lit_bmask : 10;
	unsigned toggled_bmask : 10;
	unsigned clear_bmask : 10;
	unsigned draw_bmask : 10;
	unsigned max_bmask : 10;
	ButtonState bstate[NUMBER_OF_TITLE_BUTTONS];
	unsigned is_title_pressed : 1;
	unsigned is_title_lit : 1;
	unsigned do_clear_title : 1;
	ButtonState tstate;
} border_titlebar_state;

void border_get_titlebar_descr_state(TarqWindow *fw, window_parts pressed_parts, int pressed_button,
	clear_window_parts clear_parts, int do_hilight, border_titlebar_state *tbstate);
// Forgets what was drawn, so that the next draw draws everything.
void border_undraw_decorations(TarqWindow *fw);
// Draws every part again, focused when the window is Scr.Hilite.
void border_redraw_decorations(TarqWindow *fw);

// One entry of the whole-bar background cache: a bar-sized pixmap of a Colorset face or of a MultiPixmap part.
typedef struct
{
	Pixmap p;
	TarqPicture *mp_created_pic;
	int cs;
	TarqPicture *mp_pic;
	int mp_part;
	int created;
} bar_pixmap;

// The cache entries of one drawing state: count 0 not prepared, -1 prepared and empty.
typedef struct
{
	int count;
	bar_pixmap *bps;
} bar_bs_pixmaps;

// Pixmaps made during one draw and freed at its end.
typedef struct
{
	Pixmap frame_pixmap;
	bar_bs_pixmaps bar_pixmaps[BS_MaxButtonState + 1];
} dynamic_common_decorations;

// Colours, GCs and backgrounds shared by the steps of one draw of one window.
typedef struct
{
	int relief_width;
	GC relief_gc;
	GC shadow_gc;
	Pixel fore_color;
	Pixel back_color;
	int cs;
	int border_cs;
	int bg_border_cs;
	Pixmap back_pixmap;
	XSetWindowAttributes attributes;
	unsigned long valuemask;
	Pixmap texture_pixmap;
	int texture_pixmap_width;
	int texture_pixmap_height;
	XSetWindowAttributes notex_attributes;
	unsigned long notex_valuemask;
	dynamic_common_decorations dynamic_cd;
} common_decorations_type;

// Fills cd (zeroed by the caller) for drawing the border (is_border 1) or the title bar of t.
void get_common_decorations(common_decorations_type *cd, TarqWindow *t, window_parts draw_parts, int has_focus,
	int is_border, int do_change_gcs);
// Draws the title and buttons of the title bar.
void border_draw_titlebar(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts, int pressed_button,
	window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g, int has_focus);
// Draws the border sides and corners.
void border_draw_border_parts(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g, int has_focus);

// Widths of the seven relief layers of a border, outermost first, and what is left to trim to fit.
typedef struct
{
	int w_dout;
	int w_hiout;
	int w_trout;
	int w_c;
	int w_trin;
	int w_shin;
	int w_din;
	int sum;
	int trim;
	unsigned is_flat : 1;
} border_relief_size_descr;

// Where and how large the handle marks are.
typedef struct
{
	int offset_tl;
	int offset_br;
	int thickness;
	int length;
	unsigned has_x_marks : 1;
	unsigned has_y_marks : 1;
} border_marks_descr;

// The GCs of one border draw.
typedef struct
{
	GC relief;
	GC shadow;
	GC transparent;
} draw_border_gcs;

// One border draw: side-bar geometry, relief layers, marks and GCs.
typedef struct
{
	rectangle sidebar_g;
	border_relief_size_descr relief;
	border_marks_descr marks;
	draw_border_gcs gcs;
} border_relief_descr;

// The relief layers for the focused (do_hilight 1) or unfocused border face of fw.
void border_get_border_relief_size_descr(border_relief_size_descr *ret_size_descr, TarqWindow *fw, int do_hilight);
void border_fetch_mwm_layout(TarqWindow *fw, DecorFaceStyle *borderstyle, border_relief_size_descr *ret);
void border_fetch_tarq_layout(TarqWindow *fw, DecorFaceStyle *borderstyle, border_relief_size_descr *ret);
void check_remove_inset(DecorFaceStyle *borderstyle, border_relief_size_descr *ret);
void trim_border_layout(TarqWindow *fw, DecorFaceStyle *borderstyle, border_relief_size_descr *ret);
// The handle marks from the relief layers and the common relief width.
void border_get_border_marks_descr(common_decorations_type *cd, border_relief_descr *br, TarqWindow *fw);

// The border parts due to be drawn for new_g after old_g (NULL: the current frame); fills the side bar and mark flags of br.
window_parts border_get_parts_and_pos_to_draw(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	window_parts force_draw_parts, rectangle *old_g, rectangle *new_g, int do_hilight, border_relief_descr *br);
// The border parts whose picture changes when the side bar goes from old_sidebar_g to new_sidebar_g.
window_parts border_get_changed_border_parts(TarqWindow *fw, rectangle *old_sidebar_g, rectangle *new_sidebar_g, int cs);

