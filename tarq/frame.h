// The frame engine and frame layout: moving and resizing a frame with its sub-windows, title and border layout, window-part lookup, hide windows and shaping.
#pragma once

#include <X11/Xlib.h>

#include "borders.h"
#include "tarq.h"

struct DecorFaceStyle;

// How a frame change runs; FRAME_MR_DONT_DRAW may be added to any of them.
typedef enum
{
	FRAME_MR_SETUP = 0,
	FRAME_MR_SETUP_BY_APP = 1,
	FRAME_MR_OPAQUE = 2,
	FRAME_MR_SHRINK = 3,
	FRAME_MR_SCROLL = 4,
	FRAME_MR_FORCE_SETUP = 5,
	FRAME_MR_FORCE_SETUP_NO_W = 6,
	FRAME_MR_DONT_DRAW = 128
} frame_move_resize_mode;

// X window gravities of the frame's parts during a change.
typedef struct
{
	int decor_grav;
	int title_grav;
	int lbutton_grav;
	int rbutton_grav;
	int parent_grav;
	int client_grav;
} frame_decor_gravities_type;

// Title and title-button rectangles of a title bar, relative to the frame; (-1, -1, 1, 1) for no room.
typedef struct
{
	rectangle title_g;
	rectangle button_g[10];
} frame_title_layout_t;

// Handle of one frame move or resize: created, optionally updated and run, then freed.
typedef struct mr_args_internal *frame_move_resize_args;

// The engine.
// known_client_g: the client's rectangle on the root where the caller knows it (a window being managed); the
// server is asked otherwise.
frame_move_resize_args frame_create_move_resize_args(TarqWindow *fw, int mr_mode, const rectangle *start_g,
	const rectangle *end_g, int anim_steps, int shade_dir, const rectangle *known_client_g = nullptr);
void frame_update_move_resize_args(frame_move_resize_args mr_args, const rectangle *end_g);
void frame_move_resize(TarqWindow *fw, frame_move_resize_args mr_args);
void frame_free_move_resize_args(TarqWindow *fw, frame_move_resize_args mr_args);
// The number of steps of a change: above 1 only for animated shading (anim_steps < 0: pixels per step).
int frame_count_anim_steps(int mode, const rectangle *delta_g, int anim_steps);
// The gravities of a change, per axis from the title's side, the mode and whether the frame moves.
void frame_get_resize_decor_gravities(frame_decor_gravities_type *ret_grav, int title_dir, int mode,
	const rectangle *delta_g);
// Creates the four hide windows on the root (start-up, and again when the frame holding them died).
void frame_init(void);
// To be called when a frame window was destroyed: recreates the hide windows if that frame held them.
void frame_destroyed_frame(Window frame_w);
// Reparents the hide windows into w (a frame, or the no-focus window between changes) at (-1, -1), on top.
void frame_reparent_hide_windows(Window w);
// 1 when w is one of the hide windows.
int is_frame_hide_window(Window w);
// Gravity bookkeeping: bit gravity 0 left alone, 1 set (stored first), 2 restored.
void frame_set_decor_gravities(TarqWindow *fw, const frame_decor_gravities_type *grav,
	int do_set1_restore2_bit_gravity);
void frame_restore_client_gravities(TarqWindow *fw);
// Slots of the gravities the frame engine keeps of its own sub-windows (TarqWindow::part_gravity).
const int GRAVITY_SLOT_PARENT = 0;
const int GRAVITY_SLOT_TITLE = 1;
const int GRAVITY_SLOT_BUTTONS = 2;
// Notes a parent, title or title button just made without a win gravity: it has NorthWest, the X default.
void frame_note_new_part(TarqWindow *fw, int slot, Window w);

// Layout.
void frame_get_titlebar_dimensions(TarqWindow *fw, const rectangle *frame_g, const rectangle *diff_g,
	frame_title_layout_t *title_layout);
void frame_get_titlebar_dimensions_only(TarqWindow *fw, const rectangle *frame_g, const size_borders *bs,
	rectangle *ret_titlebar_g);
int frame_get_titlebar_compression(TarqWindow *fw, const rectangle *frame_g);
// Side-bar geometry: x, y the corner sizes, width, height the lengths of the horizontal and vertical sides.
void frame_get_sidebar_geometry(TarqWindow *fw, const struct DecorFaceStyle *borderstyle, const rectangle *frame_g,
	rectangle *ret_g, int *ret_has_x_marks, int *ret_has_y_marks);
int frame_is_parent_hidden(TarqWindow *fw, const rectangle *frame_g);
// Lay out the title bar or the border for frame_g before the frame takes the size change diff_g. With the
// frame's present geometry old_g, a part that the change of size carries to its place by its gravity is left
// alone; without it (nullptr) every part is configured.
void frame_setup_titlebar(TarqWindow *fw, const rectangle *frame_g, int setup_parts, const rectangle *diff_g,
	const rectangle *old_g);
void frame_setup_border(TarqWindow *fw, const rectangle *frame_g, int setup_parts, const rectangle *diff_g,
	const rectangle *old_g);

// Moving and resizing a frame to a rectangle; the client gets one synthetic ConfigureNotify when it moved.
void frame_setup_window(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify);
void frame_setup_window_app_request(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify);
void frame_force_setup_window(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify);

// The context bits of the part of fw that X window w is; *ret_num the corner, side or button number, else -1.
int frame_window_id_to_context(TarqWindow *fw, Window w, int *ret_num);
// Shapes the frame after the client's bounding shape (shape_mode 0 clears it).
void frame_setup_shape(TarqWindow *fw, int w, int h, int shape_mode);
// Recomputes the frame after the effective border width changed with the client's shape.
void frame_reshape_border(TarqWindow *fw);

// The client's synthetic ConfigureNotify for frame rectangle (x, y, w, h); also to the frame with send_for_frame_too.
void SendConfigureNotify(TarqWindow *fw, int x, int y, int w, int h, int bw, Bool send_for_frame_too);
