// Decoration drawing: backgrounds, border parts, faces and the title-bar description of one draw.
#pragma once

#include "borders.h"
#include "frame.h"

// What to fill a rectangle with: a pixel, or a picture copied, tiled or stretched.
typedef struct
{
	struct
	{
		unsigned use_pixmap : 1;
	} flags;
	Pixel pixel;
	struct
	{
		Pixmap p;
		Pixmap shape;
		Pixmap alpha;
		int depth;
		TarqRenderAttributes fra;
		rectangle g;
		int stretch_w;
		int stretch_h;
		struct
		{
			unsigned is_tiled : 1;
			unsigned is_stretched : 1;
		} flags;
	} pixmap;
} pixmap_background_type;

// Fills dest_g of dest_pix (x, y the first pixel, width and height the exclusive far limits) with bg.
// The size of the pixmap CreateBackgroundPixmap makes of colorset cs for a width x height area: a picture stretched
// both ways or keeping its aspect is made at the area's size, the other kinds as GetWindowBackgroundPixmapSize says.
void border_get_background_pixmap_size(int cs, int width, int height, int *w, int *h);
void border_fill_pixmap_background(Pixmap dest_pix, rectangle *dest_g, pixmap_background_type *bg,
	common_decorations_type *cd);
// A new pixmap of decor_g's size at the screen depth; the caller frees it.
Pixmap border_create_decor_pixmap(common_decorations_type *cd, rectangle *decor_g);
// How much of a decoration len long at pos (on the root, along one axis) is made and drawn: of a frame drawn in
// part, up to the screen's far edge (1 when it lies wholly off the screen); else the whole length.
int border_drawn_length(int pos, int len, int screen_len, bool in_part);
// Gives w the background pixmap pix.
void border_set_part_background(Window w, Pixmap pix);
// The background of the piece part_g of the frame (relative_g: its position and the frame size); sets *free_bg_pixmap
// when the picture was made for the caller.
void border_get_border_background(pixmap_background_type *bg, common_decorations_type *cd, rectangle *part_g,
	rectangle *relative_g, int *free_bg_pixmap, Window w);
// Makes the frame-sized background of the border colorset once per draw.
void border_get_frame_pixmap(common_decorations_type *cd, rectangle *frame_g);
void border_get_border_gcs(draw_border_gcs *ret, common_decorations_type *cd, TarqWindow *fw, int do_hilight);
void border_draw_part_relief(border_relief_descr *br, rectangle *frame_g, rectangle *part_g, Pixmap dest_pix,
	int is_inverted);
void border_draw_x_mark(border_relief_descr *br, int x, int y, Pixmap dest_pix, int do_draw_shadow);
void border_draw_y_mark(border_relief_descr *br, int x, int y, Pixmap dest_pix, int do_draw_shadow);
void border_draw_part_marks(border_relief_descr *br, rectangle *part_g, window_parts part, Pixmap dest_pix);
void border_draw_one_border_part(common_decorations_type *cd, TarqWindow *fw, rectangle *sidebar_g,
	rectangle *frame_g, border_relief_descr *br, window_parts part, window_parts draw_handles, int is_inverted,
	int do_clear);
void border_draw_all_border_parts(common_decorations_type *cd, TarqWindow *fw, border_relief_descr *br,
	rectangle *frame_g, window_parts draw_parts, window_parts pressed_parts, int do_hilight, int do_clear);

// The title-bar description of one draw: geometry of the bar, title and buttons, states, text place, rotation.
typedef struct
{
	common_decorations_type *cd;
	rectangle frame_g;
	rectangle bar_g;
	rectangle left_buttons_g;
	rectangle right_buttons_g;
	frame_title_layout_t layout;
	frame_title_layout_t old_layout;
	border_titlebar_state tbstate;
	int length;
	// bytes of the visible name that are drawn: all of them, or a prefix that already passes the title's end
	int text_bytes;
	int offset;
	rectangle under_text_g;
	rectangle left_main_g;
	rectangle right_main_g;
	rectangle full_left_main_g;
	rectangle full_right_main_g;
	int left_end_length;
	int left_of_text_length;
	int right_end_length;
	int right_of_text_length;
	rotation_t draw_rotation;
	rotation_t restore_rotation;
	// while the title is drawn: the size of its pixmap, the part of the title inside the screen
	int title_drawn_w;
	int title_drawn_h;
	unsigned td_is_rotated : 1;
	unsigned has_been_saved : 1;
	unsigned has_vt : 1;
	unsigned has_an_upsidedown_rotation : 1;
} titlebar_descr;

// The title-bar parts due (PART_TITLE, PART_BUTTONS) and td's draw_bmask and max_bmask.
window_parts border_get_tb_parts_to_draw(TarqWindow *fw, titlebar_descr *td, rectangle *old_g, rectangle *new_g,
	window_parts force_draw_parts);
// Fills td for one draw; returns the title-bar parts due.
window_parts border_get_titlebar_descr(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	int pressed_button, window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g,
	rectangle *new_g, int do_hilight, titlebar_descr *ret_td);
// Draws face df into dest_pix over the area w_g (x, y its place in the frame).
void border_draw_decor_to_pixmap(TarqWindow *fw, Pixmap dest_pix, Window w, pixmap_background_type *solid_bg,
	rectangle *w_g, DecorFace *df, titlebar_descr *td, ButtonState bs, int use_title_style, int is_toggled,
	int left1right0);
void border_draw_vector_to_pixmap(Pixmap dest_pix, common_decorations_type *cd, int is_toggled,
	vector_coords *coords, rectangle *pixmap_g);
Pixmap border_create_root_transparent_pixmap(titlebar_descr *td, Window w, int width, int height, int cs);
void border_setup_use_title_style(TarqWindow *fw, titlebar_descr *td);
void border_setup_bar_pixmaps(titlebar_descr *td, dynamic_common_decorations *dcd, DecorFace *df, ButtonState bs);
Pixmap border_get_bar_pixmaps(dynamic_common_decorations *dcd, rectangle *bar_g, ButtonState bs, int cset,
	TarqPicture *mp_pic, int mp_part, int stretch, TarqPicture **mp_ret_pic);
void border_free_bar_pixmaps(dynamic_common_decorations *dcd);
// Turns the description for drawing a rotated title horizontally, or turns it back.
void border_rotate_titlebar_descr(TarqWindow *fw, titlebar_descr *td);

// MultiPixmap title faces: the layout of the parts around the text and their drawing.
void border_mp_get_titlebar_descr(TarqWindow *fw, titlebar_descr *td, DecorFace *df);
int border_mp_get_length(titlebar_descr *td, TarqPicture **pm, TarqAcs *acs, unsigned solid_flags, int part);
void border_mp_get_extreme_geometry(titlebar_descr *td, TarqPicture **pm, TarqAcs *acs, unsigned short sf,
	rectangle *left_of_text_g, rectangle *right_of_text_g, rectangle *left_end_g, rectangle *right_end_g);
int border_mp_get_use_title_style_parts_and_geometry(titlebar_descr *td, TarqPicture **pm, TarqAcs *acs,
	unsigned short sf, int is_left, rectangle *g, int *part);
void border_mp_render_into_pixmap(titlebar_descr *td, common_decorations_type *cd, TarqPicture **src, TarqAcs *acs,
	Pixel *pixels, unsigned short solid_flags, unsigned short stretch_flags, int part, Pixmap dest, Window w,
	rectangle *full_g, rectangle *title_g, ButtonState bs, rectangle *g);
void border_mp_draw_mp_titlebar(TarqWindow *fw, titlebar_descr *td, DecorFace *df, Pixmap dest_pix, Window w);
