// Window geometry: borders, gravity conversions, shaded and unshaded frames, title geometry, pages, size constraints and icon geometry of managed windows.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

// The range of a window position and size in the X protocol (16-bit coordinates; sizes as the size hints
// allow at most). Positions and sizes from command lines are clamped to it so that a window's record and
// the server always agree.
constexpr int X_COORD_MIN = -32768;
constexpr int X_COORD_MAX = 32767;
constexpr int X_SIZE_MAX = 32767;

// v clamped to the X coordinate range.
inline int x_coordinate(long long v)
{
	return (int)(v < X_COORD_MIN ? X_COORD_MIN : (v > X_COORD_MAX ? X_COORD_MAX : v));
}

// Flags of constrain_size.
#define CSF_ROUND_UP 1
#define CSF_MAX_DEFECT 2

// Border sizes of the frame with (get_window_borders) and without (..._no_title) the title thickness.
void get_window_borders(const TarqWindow *fw, size_borders *borders);
void get_window_borders_no_title(const TarqWindow *fw, size_borders *borders);
// Sets the border width in use: 0 for a shaped client, used_width otherwise; both 0 for used_width <= 0.
void set_window_border_size(TarqWindow *fw, int used_width);
// 1 when no border is wider than one pixel.
Bool is_window_border_minimal(const TarqWindow *fw);

// The client's reference point (the frame pixel the gravity names) and size from a frame rectangle.
void gravity_get_naked_geometry(int gravity, const TarqWindow *fw, rectangle *dest_g, const rectangle *orig_g);
// The frame rectangle around a client rectangle, grown around the gravity's reference point.
void gravity_add_decoration(int gravity, const TarqWindow *fw, rectangle *dest_g, const rectangle *orig_g);
// The top-left position of a rectangle given by its gravity's reference point (with or without the client's border).
void gravity_translate_to_northwest_geometry(int gravity, const TarqWindow *fw, rectangle *dest_g,
	const rectangle *orig_g);
void gravity_translate_to_northwest_geometry_no_bw(int gravity, const TarqWindow *fw, rectangle *dest_g,
	const rectangle *orig_g);

// Absolute desktop coordinates to viewport-relative ones and back.
void get_relative_geometry(rectangle *rel_g, const rectangle *abs_g);
void get_absolute_geometry(rectangle *abs_g, const rectangle *rel_g);
// Stores g.frame into g.normal (or g.max when maximized); a shaded window keeps the unshaded extent.
void update_absolute_geometry(TarqWindow *fw);
// Sets g.frame from g.normal (or g.max), shaded when the window is shaded.
void update_relative_geometry(TarqWindow *fw);
// The frame rectangle as if not shaded; True when the window is shaded.
Bool get_unshaded_geometry(TarqWindow *fw, rectangle *ret_g);
// The shaded rectangle of an unshaded one, in the window's shading direction or a given one.
Bool get_shaded_geometry(TarqWindow *fw, rectangle *small_g, const rectangle *big_g);
Bool get_shaded_geometry_with_dir(TarqWindow *fw, rectangle *small_g, const rectangle *big_g, direction_t shade_dir);
// Position of the client inside the parent of a shaded window.
void get_shaded_client_window_pos(TarqWindow *fw, rectangle *ret_g);
// The client rectangle of the unshaded frame.
void get_client_geometry(TarqWindow *fw, rectangle *ret_g);
// The title bar within the frame; the frame size is passed in ret_g's width and height (<= 0: g.frame's).
void get_title_geometry(const TarqWindow *fw, rectangle *ret_g);
// The direction pointing from the title into the window.
void get_title_gravity_factors(const TarqWindow *fw, int *ret_fx, int *ret_fy);
// 1 and the root-relative rectangle of the title (C_TITLE) or of the lowest title button of context.
int get_title_button_geometry(TarqWindow *fw, rectangle *ret_g, int context);
// Title thickness and text baseline offset from the title font and the decor; sets title_text_rotation.
void get_title_font_size_and_offset(TarqWindow *fw, direction_t title_dir, Bool is_left_title_rotated_cw,
	Bool is_right_title_rotated_cw, Bool is_top_title_rotated, Bool is_bottom_title_rotated, int *size,
	int *offset);
// Keeps the normal rectangle of a maximized window within a screen of the maximized one.
void maximize_adjust_offset(TarqWindow *fw);
// Origin (viewport-relative) of the page that holds the centre of r, or of the window's frame.
void get_page_offset_rectangle(int *ret_page_x, int *ret_page_y, const rectangle *r);
void get_page_offset(int *ret_page_x, int *ret_page_y, const TarqWindow *fw);
// 0, 0 when the frame is on the current page of its desk, else as get_page_offset.
void get_page_offset_check_visible(int *ret_page_x, int *ret_page_y, const TarqWindow *fw);

// Constrains a frame size (in and out) by the client's size hints and the style's limits.
void constrain_size(TarqWindow *fw, const XEvent *e, int *widthp, int *heightp, int xmotion, int ymotion, int flags);
// Constrains the size of a frame rectangle, keeping the gravity's reference point in place.
void gravity_constrain_size(int gravity, TarqWindow *t, rectangle *rect, int flags);

// Icon geometry: each reader fills ret_g and returns 1, or zeroes it and returns 0.
int get_visible_icon_title_geometry(const TarqWindow *fw, rectangle *ret_g);
int get_icon_title_geometry(const TarqWindow *fw, rectangle *ret_g);
int get_visible_icon_picture_geometry(const TarqWindow *fw, rectangle *ret_g);
int get_icon_picture_geometry(const TarqWindow *fw, rectangle *ret_g);
// The visible icon (picture extended by the title, or the title alone) of an iconified window whose icon is mapped.
int get_visible_icon_geometry(const TarqWindow *fw, rectangle *ret_g);
// The stored icon rectangle, visible or not (zeros when there is none).
void get_icon_geometry(const TarqWindow *fw, rectangle *ret_g);
// The visible icon of an iconified window, else g.frame (and 1).
int get_visible_window_or_icon_geometry(const TarqWindow *fw, rectangle *ret_g);
// Puts a rectangle of ret_g's size at the frame corner chosen by the title direction.
void get_icon_corner(const TarqWindow *fw, rectangle *ret_g);
void set_icon_position(TarqWindow *fw, int x, int y);
void modify_icon_position(TarqWindow *fw, int dx, int dy);
void set_icon_picture_size(TarqWindow *fw, int w, int h);
void resize_icon_title_height(TarqWindow *fw, int dh);
// Moves the icon windows to their stored positions and redraws those that show what lies beneath.
void move_icon_to_position(TarqWindow *fw);
// Tells the modules where the icon is (M_ICON_LOCATION); do_force sends the stored geometry of an unmapped icon.
void broadcast_icon_geometry(TarqWindow *fw, Bool do_force);
