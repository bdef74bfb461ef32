// Resizing a window's frame: the given-size and interactive resize, one step of the interactive resize, and the
// feedback and maximize services that the resize commands use.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"
#include "execcontext.h"
#include "tarq.h"

// Resizes the window of the context to the size of the arguments at once, or interactively when they give no
// whole size. 1 when the window was resized, 0 when the resize was refused, failed or was cancelled.
int __resize_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);

// The edges that a press on the frame part context_w moves (1 left or top, -1 right or bottom); unset axes and
// any window that is no side or corner leave the motions alone.
void __resize_get_dir_from_window(int *ret_xmotion, int *ret_ymotion, TarqWindow *fw, Window context_w);
// The edges that a pointer at px, py inside the frame moves by its closeness to the border; x_off and y_off are
// its distances to the right and bottom edges. Nothing outside the frame.
void __resize_get_dir_proximity(int *ret_xmotion, int *ret_ymotion, TarqWindow *fw, int x_off, int y_off, int px,
	int py);
// The reference point of the moving edges inside a w x h frame: 0, size - 1, or size / 2 for an axis that
// does not move.
void __resize_get_refpos(int *ret_x, int *ret_y, int xmotion, int ymotion, int w, int h, TarqWindow *fw);
// One step of the interactive resize for the pointer at x_root, y_root: chooses the moving edges (switching to
// the opposite edge when the pointer crosses the window, unless the direction is fixed), builds drag from orig,
// constrains it and shows it (the frame itself when opaque, else the outline) with its size.
void __resize_step(const exec_context_t *exc, int x_root, int y_root, int *x_off, int *y_off, rectangle *drag,
	const rectangle *orig, int *xmotionp, int *ymotionp, Bool do_resize_opaque, Bool is_direction_fixed);

