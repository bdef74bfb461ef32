// Resizing windows: the Resize command at once to a given size or interactively with the pointer and keyboard,
// and ResizeMaximize and ResizeMoveMaximize, which make the resized geometry the maximized state.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "borders.h"
#include "builtins.h"
#include "colormaps.h"
#include "cursor.h"
#include "decorations.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "frame.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "misc.h"
#include "module_delivery.h"
#include "module_packets.h"
#include "move_args.h"
#include "move_feedback.h"
#include "move_resize.h"
#include "resize.h"
#include "screen.h"
#include "signals.h"
#include "virtual.h"
#include "window_setup.h"
#include "Grab.h"
#include "TEvent.h"
#include "tarqsys.h"
#include "gravity.h"
#include "vpacket.h"
#include "placement_memory.h"

namespace {

// The pointer grab context of interactive operations.
const int GRAB_NORMAL = 2;

// What the loop reads: keys, buttons, motion and exposures (and property changes while the window itself is
// resized).
const long RESIZE_EVMASK =
	KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | ExposureMask;
// What pointer motion is compressed over.
const long RESIZE_COMPRESS_MASK =
	ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | PointerMotionMask | ButtonMotionMask;

// The window-manager state that the set-up of an interactive resize changes, in the order it changes it, so that
// an early return and the end undo exactly what was done, in reverse order.
struct resize_setup
{
	TarqWindow *fw;
	int was_maximized;
	bool is_colormap_installed;
	bool is_pointer_grabbed;
	bool are_edge_wraps_saved;
	unsigned saved_wrap_x;
	unsigned saved_wrap_y;
	bool is_server_grabbed;
};

void redraw_title_buttons(TarqWindow *fw)
{
	border_draw_decorations(fw, PART_BUTTONS, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
}

void install_resize_colormap(void)
{
	if (Scr.bo.do_install_root_cmap)
	{
		InstallRootColormap();
	}
	else
	{
		InstallTarqColormap();
	}
}

void uninstall_resize_colormap(void)
{
	if (Scr.bo.do_install_root_cmap)
	{
		UninstallRootColormap();
	}
	else
	{
		UninstallTarqColormap();
	}
}

// Releases what the set-up holds, last taken first.
void undo_setup(resize_setup *s)
{
	if (s->is_server_grabbed)
	{
		MyXUngrabServer(dpy);
		s->is_server_grabbed = false;
	}
	if (s->are_edge_wraps_saved)
	{
		Scr.flags.do_edge_wrap_x = s->saved_wrap_x;
		Scr.flags.do_edge_wrap_y = s->saved_wrap_y;
		s->are_edge_wraps_saved = false;
	}
	if (s->is_pointer_grabbed)
	{
		UngrabEm(GRAB_NORMAL);
		s->is_pointer_grabbed = false;
	}
	if (s->is_colormap_installed)
	{
		uninstall_resize_colormap();
		s->is_colormap_installed = false;
	}
	if (s->was_maximized)
	{
		s->fw->flags.is_maximized = 1;
		redraw_title_buttons(s->fw);
	}
}

// The pointer position in frame coordinates from the triggering event, or queried; (0, 0) when neither works.
void pointer_in_frame(const exec_context_t *exc, Window frame, int *px, int *py)
{
	int rx, ry;
	Window child;
	*px = 0;
	*py = 0;
	if (!tev_get_evpos_or_query(dpy, Scr.Root, exc->x.etrigger, &rx, &ry) ||
		!XTranslateCoordinates(dpy, Scr.Root, frame, rx, ry, px, py, &child))
	{
		*px = 0;
		*py = 0;
	}
}

bool read_frame_geometry(Window w, rectangle *g)
{
	Window root;
	int x, y;
	unsigned int width, height, bw, depth;
	if (!XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth))
	{
		return false;
	}
	*g = {x, y, (int)width, (int)height};
	return true;
}

// The given-size resize: the point named by the client's window gravity stays in place; a shaded window keeps
// its shaded frame and takes the new size as its unshaded geometry.
int resize_to_size(TarqWindow *fw, const rectangle *start_g, int width, int height)
{
	fw->flags.is_maximized = 0;
	constrain_size(fw, nullptr, &width, &height, 0, 0, 0);
	rectangle new_g = *start_g;
	gravity_resize(fw->hints.win_gravity, &new_g, width - new_g.width, height - new_g.height);
	if (fw->flags.is_window_shaded)
	{
		rectangle shaded_g;
		get_absolute_geometry(&fw->g.normal, &new_g);
		get_shaded_geometry(fw, &shaded_g, &new_g);
		frame_setup_window(fw, shaded_g.x, shaded_g.y, shaded_g.width, shaded_g.height, False);
	}
	else
	{
		frame_setup_window(fw, new_g.x, new_g.y, new_g.width, new_g.height, False);
	}
	update_absolute_geometry(fw);
	maximize_adjust_offset(fw);
	GNOME_SetWinArea(fw);
	return 1;
}

// A shaded window cannot move the edge it is shaded against.
void clear_shaded_edge(const TarqWindow *fw, int *xmotion, int *ymotion)
{
	switch (fw->flags.shaded_dir)
	{
	case DIR_N:
	case DIR_NE:
	case DIR_NW:
		if (*ymotion == -1)
		{
			*ymotion = 0;
		}
		break;
	case DIR_S:
	case DIR_SE:
	case DIR_SW:
		if (*ymotion == 1)
		{
			*ymotion = 0;
		}
		break;
	default:
		break;
	}
	switch (fw->flags.shaded_dir)
	{
	case DIR_E:
	case DIR_NE:
	case DIR_SE:
		if (*xmotion == 1)
		{
			*xmotion = 0;
		}
		break;
	case DIR_W:
	case DIR_SW:
	case DIR_NW:
		if (*xmotion == -1)
		{
			*xmotion = 0;
		}
		break;
	default:
		break;
	}
}

// The edge that moves on one axis for the pointer at root (x2 is the pointer less the offset), and the new
// extent of drag on that axis; *pos and *size are drag's, o_pos and o_size orig's.
void step_axis(int root, int *off, int *motion, bool keep_motion, int o_pos, int o_size, int *pos, int *size)
{
	int x2 = root - *off;
	int candidate = root + *off;
	int edge;
	if (keep_motion)
	{
		edge = *motion;
	}
	else if (x2 <= o_pos || (*motion == 1 && x2 < o_pos + o_size - 1))
	{
		edge = 1;
	}
	else if (x2 >= o_pos + o_size - 1 || (*motion == -1 && x2 > o_pos))
	{
		edge = -1;
	}
	else
	{
		edge = 0;
	}
	if (edge == 1)
	{
		if (*motion != 1)
		{
			*off = -*off;
			candidate = x2;
			*motion = 1;
		}
		*pos = candidate;
		*size = o_pos + o_size - candidate;
	}
	else if (edge == -1)
	{
		if (*motion != -1)
		{
			*off = -*off;
			candidate = x2;
			*motion = -1;
		}
		*pos = o_pos;
		*size = candidate - o_pos + 1;
	}
}

} // namespace

void __resize_get_dir_from_window(int *ret_xmotion, int *ret_ymotion, TarqWindow *fw, Window context_w)
{
	if (context_w == Scr.Root || context_w == None)
	{
		return;
	}
	// sides north, east, south, west; corners north-west, north-east, south-west, south-east
	static const int side_motion[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
	static const int corner_motion[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
	for (int i = 0; i < 4; i++)
	{
		if (context_w == fw->wins.sides[i])
		{
			if (side_motion[i][0] != 0)
			{
				*ret_xmotion = side_motion[i][0];
			}
			if (side_motion[i][1] != 0)
			{
				*ret_ymotion = side_motion[i][1];
			}
			return;
		}
		if (context_w == fw->wins.corners[i])
		{
			*ret_xmotion = corner_motion[i][0];
			*ret_ymotion = corner_motion[i][1];
			return;
		}
	}
}

void __resize_get_dir_proximity(int *ret_xmotion, int *ret_ymotion, TarqWindow *fw, int x_off, int y_off, int px,
	int py)
{
	if (px < 0 || x_off < 0 || py < 0 || y_off < 0)
	{
		return;
	}
	int t = fw->boundary_width > 0 ? fw->boundary_width : 0;
	if (px < t)
	{
		*ret_xmotion = 1;
	}
	else if (x_off < t)
	{
		*ret_xmotion = -1;
	}
	if (py < t)
	{
		*ret_ymotion = 1;
	}
	else if (y_off < t)
	{
		*ret_ymotion = -1;
	}
}

void __resize_get_refpos(int *ret_x, int *ret_y, int xmotion, int ymotion, int w, int h, TarqWindow *fw)
{
	(void)fw;
	*ret_x = xmotion == 1 ? 0 : xmotion == -1 ? w - 1 : w / 2;
	*ret_y = ymotion == 1 ? 0 : ymotion == -1 ? h - 1 : h / 2;
}

void __resize_step(const exec_context_t *exc, int x_root, int y_root, int *x_off, int *y_off, rectangle *drag,
	const rectangle *orig, int *xmotionp, int *ymotionp, Bool do_resize_opaque, Bool is_direction_fixed)
{
	TarqWindow *fw = exc->w.fw;
	bool keep = is_direction_fixed && (*xmotionp != 0 || *ymotionp != 0);
	rectangle before = *drag;
	step_axis(x_root, x_off, xmotionp, keep, orig->x, orig->width, &drag->x, &drag->width);
	step_axis(y_root, y_off, ymotionp, keep, orig->y, orig->height, &drag->y, &drag->height);
	if (drag->x != before.x || drag->y != before.y || drag->width != before.width ||
		drag->height != before.height)
	{
		constrain_size(fw, exc->x.elast, &drag->width, &drag->height, *xmotionp, *ymotionp, CSF_ROUND_UP);
		if (*xmotionp == 1)
		{
			drag->x = orig->x + orig->width - drag->width;
		}
		if (*ymotionp == 1)
		{
			drag->y = orig->y + orig->height - drag->height;
		}
		if (do_resize_opaque)
		{
			frame_setup_window(fw, drag->x, drag->y, drag->width, drag->height, False);
		}
		else
		{
			draw_move_resize_grid(drag->x, drag->y, drag->width - 1, drag->height - 1);
		}
	}
	DisplaySize(fw, exc->x.elast, drag->width, drag->height, False, False);
}

int __resize_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return 0;
	}
	bad_window = None;
	Window ResizeWindow = FW_W_FRAME(fw);
	int px, py;
	client_operation_watch watch;
	watch.start(take_move_resize_is_client_request());
	if (take_move_resize_needs_button())
	{
		// the one query of the pointer tells its place and whether a button is held
		Window root, child;
		int rx, ry;
		unsigned int mask = 0;
		if (!TQueryPointer(dpy, ResizeWindow, &root, &child, &rx, &ry, &px, &py, &mask) ||
			!(mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)))
		{
			return 0;
		}
	}
	else
	{
		pointer_in_frame(exc, ResizeWindow, &px, &py);
	}
	if (!is_function_allowed(F_RESIZE, nullptr, fw, RQORIG_PROGRAM_US, False))
	{
		XBell(dpy, 0);
		return 0;
	}
	Bool do_resize_opaque = (fw->flags.is_mapped && !fw->flags.is_window_shaded &&
					fw->flags.common.s.do_resize_opaque)
		? True
		: False;
	long evmask = RESIZE_EVMASK | (do_resize_opaque ? PropertyChangeMask : 0);
	rectangle start_g = fw->g.frame;
	if (fw->flags.is_window_shaded)
	{
		get_unshaded_geometry(fw, &start_g);
	}
	size_borders b;
	get_window_borders(fw, &b);
	int width = start_g.width;
	int height = start_g.height;
	direction_t dir;
	int is_direction_fixed;
	int do_warp_to_border;
	if (GetResizeArguments(&action, fw->g.frame.x, fw->g.frame.y, fw->hints.base_width, fw->hints.base_height,
		    fw->hints.width_inc, fw->hints.height_inc, &b, &width, &height, &dir, &is_direction_fixed,
		    &do_warp_to_border) == 2)
	{
		return resize_to_size(fw, &start_g, width, height);
	}

	// the interactive resize: what a cancel gives back
	window_g g_backup = fw->g;
	int vx = Scr.Vx;
	int vy = Scr.Vy;
	resize_setup setup = {};
	setup.fw = fw;
	setup.was_maximized = fw->flags.is_maximized;
	fw->flags.is_maximized = 0;
	if (setup.was_maximized)
	{
		// the maximize button shows the state
		redraw_title_buttons(fw);
	}
	install_resize_colormap();
	setup.is_colormap_installed = true;
	if (!GrabEm(CRS_RESIZE, GRAB_NORMAL))
	{
		XBell(dpy, 0);
		undo_setup(&setup);
		return 0;
	}
	setup.is_pointer_grabbed = true;
	setup.saved_wrap_x = Scr.flags.do_edge_wrap_x;
	setup.saved_wrap_y = Scr.flags.do_edge_wrap_y;
	setup.are_edge_wraps_saved = true;
	Scr.flags.do_edge_wrap_x = 0;
	Scr.flags.do_edge_wrap_y = 0;
	if (!do_resize_opaque)
	{
		// other clients must not draw over the XOR outline
		MyXGrabServer(dpy);
		setup.is_server_grabbed = true;
	}
	rectangle drag;
	if (!read_frame_geometry(ResizeWindow, &drag))
	{
		undo_setup(&setup);
		return 0;
	}
	if (fw->flags.is_window_shaded)
	{
		fw->flags.is_maximized = setup.was_maximized;
		get_unshaded_geometry(fw, &drag);
		fw->flags.is_maximized = 0;
	}
	frame_move_resize_args mr_args = nullptr;
	if (do_resize_opaque)
	{
		mr_args = frame_create_move_resize_args(fw, FRAME_MR_OPAQUE, &drag, &drag, 0, DIR_NONE);
	}
	else
	{
		Scr.flags.is_wire_frame_displayed = 1;
	}
	MyXGrabKeyboard(dpy);

	rectangle orig = drag;
	int xmotion = 0;
	int ymotion = 0;
	if (!Scr.gs.do_hide_resize_window)
	{
		position_geometry_window(nullptr);
		XMapRaised(dpy, Scr.SizeWindow);
	}
	DisplaySize(fw, exc->x.elast, orig.width, orig.height, True, True);
	if (dir != DIR_NONE)
	{
		int gx, gy;
		gravity_get_offsets(gravity_dir_to_grav(dir), &gx, &gy);
		xmotion = -gx;
		ymotion = -gy;
	}
	if (xmotion == 0 && ymotion == 0)
	{
		__resize_get_dir_from_window(&xmotion, &ymotion, fw, PressedW);
	}
	bool is_title_press = PressedW != None && PressedW == fw->wins.title;
	for (int i = 0; i < 10 && !is_title_press; i++)
	{
		is_title_press = PressedW != None && PressedW == fw->wins.button_w[i];
	}
	if (PressedW != Scr.Root && xmotion == 0 && ymotion == 0 && !is_title_press)
	{
		__resize_get_dir_proximity(&xmotion, &ymotion, fw, orig.width - 1 - px, orig.height - 1 - py, px, py);
		if (xmotion != 0 || ymotion != 0)
		{
			do_warp_to_border = 1;
		}
	}
	int ref_x, ref_y;
	if (fw->flags.is_window_shaded)
	{
		clear_shaded_edge(fw, &xmotion, &ymotion);
		__resize_get_refpos(&ref_x, &ref_y, xmotion, ymotion, fw->g.frame.width, fw->g.frame.height, fw);
	}
	else
	{
		__resize_get_refpos(&ref_x, &ref_y, xmotion, ymotion, orig.width, orig.height, fw);
	}
	int x_off = 0;
	int y_off = 0;
	if (do_warp_to_border)
	{
		TWarpPointer(dpy, None, ResizeWindow, 0, 0, 0, 0, xmotion != 0 ? ref_x : px, ymotion != 0 ? ref_y : py);
		XFlush(dpy);
	}
	else
	{
		x_off = xmotion != 0 ? ref_x - px : 0;
		y_off = ymotion != 0 ? ref_y - py : 0;
	}
	if (!do_resize_opaque)
	{
		draw_move_resize_grid(drag.x, drag.y, drag.width - 1, drag.height - 1);
	}
	int stashed_x = -1;
	int stashed_y = -1;
	if (exc->x.etrigger != nullptr && exc->x.etrigger->type == KeyPress)
	{
		// the nearest edges jump to the pointer at once
		root_pointer_position(&stashed_x, &stashed_y);
		int zx = 0;
		int zy = 0;
		__resize_step(exc, stashed_x, stashed_y, &zx, &zy, &drag, &orig, &xmotion, &ymotion, do_resize_opaque,
			True);
	}

	bool is_finished = false;
	bool is_aborted = false;
	bool do_send_cn = false;
	bool fButtonAbort = false;
	int x_defect = 0;
	int y_defect = 0;
	XEvent ev = {};
	tev_get_last_event(&ev);
	while (!is_finished && bad_window != FW_W(fw))
	{
		bool fForceRedraw = false;
		int rc = 0;
		int x = 0;
		int y = 0;
		int delta_x = 0;
		int delta_y = 0;
		if (watch.is_idle())
		{
			// a client's operation that no one drives ends as Escape would end it
			is_aborted = true;
			do_send_cn = true;
			is_finished = true;
			continue;
		}
		bool have_event = false;
		while (rc != -1 && !isTerminated && !watch.is_idle() && !(have_event = TCheckMaskEvent(dpy, evmask, &ev)))
		{
			rc = HandlePaging(&ev, Scr.EdgeScrollX ? Scr.EdgeScrollX : Scr.MyDisplayWidth,
				Scr.EdgeScrollY ? Scr.EdgeScrollY : Scr.MyDisplayHeight, &x, &y, &delta_x, &delta_y, False,
				False, True, fw->edge_delay_ms_resize);
			if (rc == 1)
			{
				// the viewport moved: a motion at the new pointer position, with the paging's deltas
				ev = {};
				ev.type = MotionNotify;
				ev.xmotion.time = tev_get_evtime();
				ev.xmotion.x_root = x;
				ev.xmotion.y_root = y;
				ev.xmotion.same_screen = True;
				ev.xmotion.root = Scr.Root;
				fForceRedraw = true;
				break;
			}
		}
		if ((rc == -1 || isTerminated || (watch.is_idle() && !have_event && !fForceRedraw)) &&
			!modal_mask_event(evmask | EnterWindowMask | LeaveWindowMask, &ev, FW_W(fw), watch.deadline_ms()))
		{
			// the program is to end, the window is gone, or a client's operation is idle: the window keeps its
			// size as Escape would leave it
			is_aborted = true;
			do_send_cn = true;
			is_finished = true;
			continue;
		}
		if (!fForceRedraw && (ev.type == MotionNotify || ev.type == EnterNotify || ev.type == LeaveNotify))
		{
			// only the newest position counts; a press or release ends the run
			XEvent next;
			while (TCheckMaskEvent(dpy, RESIZE_COMPRESS_MASK, &next))
			{
				ev = next;
				if (ev.type == ButtonPress || ev.type == ButtonRelease || ev.type == KeyPress)
				{
					break;
				}
			}
			if (ev.type == EnterNotify || ev.type == LeaveNotify)
			{
				Window root, child;
				int rx = 0, ry = 0, wx, wy;
				unsigned int mask = 0;
				TQueryPointer(dpy, Scr.Root, &root, &child, &rx, &ry, &wx, &wy, &mask);
				XEvent motion = {};
				motion.type = MotionNotify;
				motion.xmotion.display = dpy;
				motion.xmotion.window = Scr.Root;
				motion.xmotion.root = Scr.Root;
				motion.xmotion.time = tev_get_evtime();
				motion.xmotion.x_root = rx;
				motion.xmotion.y_root = ry;
				motion.xmotion.x = rx;
				motion.xmotion.y = ry;
				motion.xmotion.state = mask;
				motion.xmotion.same_screen = True;
				ev = motion;
				tev_fake_event(&ev);
			}
		}
		watch.note(&ev);
		bool is_handled = true;
		if (ev.type == KeyPress)
		{
			Keyboard_shortcuts(&ev, fw, &x_defect, &y_defect, ButtonRelease);
			if (ev.type == ButtonRelease)
			{
				do_send_cn = true;
			}
		}
		switch (ev.type)
		{
		case KeyPress:
			if (XLookupKeysym(&ev.xkey, 0) == XK_Escape || fButtonAbort)
			{
				is_aborted = true;
				do_send_cn = true;
				is_finished = true;
			}
			break;
		case ButtonPress:
			if (ev.xbutton.button != Button1)
			{
				fButtonAbort = true;
				is_aborted = true;
				do_send_cn = true;
			}
			else
			{
				do_send_cn = true;
			}
			is_finished = true;
			break;
		case ButtonRelease:
			is_finished = true;
			if (ev.xbutton.same_screen)
			{
				// the motion to the release may not have been seen: the size is where the button went up
				__resize_step(exc, ev.xbutton.x_root, ev.xbutton.y_root, &x_off, &y_off, &drag, &orig, &xmotion,
					&ymotion, do_resize_opaque, is_direction_fixed);
			}
			break;
		case MotionNotify:
			if (!ev.xmotion.same_screen)
			{
				break;
			}
			if (!fForceRedraw)
			{
				x = ev.xmotion.x_root;
				y = ev.xmotion.y_root;
				__resize_step(exc, x, y, &x_off, &y_off, &drag, &orig, &xmotion, &ymotion, do_resize_opaque,
					is_direction_fixed);
				HandlePaging(&ev, Scr.EdgeScrollX ? Scr.EdgeScrollX : Scr.MyDisplayWidth,
					Scr.EdgeScrollY ? Scr.EdgeScrollY : Scr.MyDisplayHeight, &x, &y, &delta_x, &delta_y,
					False, False, False, fw->edge_delay_ms_resize);
			}
			if (delta_x != 0 || delta_y != 0)
			{
				// the fixed edges keep their place on the desk
				orig.x -= delta_x;
				orig.y -= delta_y;
				drag.x -= delta_x;
				drag.y -= delta_y;
				__resize_step(exc, x, y, &x_off, &y_off, &drag, &orig, &xmotion, &ymotion, do_resize_opaque,
					is_direction_fixed);
			}
			break;
		case PropertyNotify:
		{
			exec_context_changes_t ecc = {};
			ecc.x.etrigger = &ev;
			const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_ETRIGGER);
			evh_args_t ea = {exc2};
			HandlePropertyNotify(&ea);
			exc_destroy_context(exc2);
			break;
		}
		default:
			is_handled = false;
			if (!do_resize_opaque)
			{
				switch_move_resize_grid(False);
			}
			dispatch_event(&ev);
			if (!do_resize_opaque)
			{
				switch_move_resize_grid(True);
			}
			break;
		}
		if (is_handled && do_resize_opaque)
		{
			BroadcastConfig(M_CONFIGURE_WINDOW, fw);
			FlushAllMessageQueues();
		}
	}

	// destroyed, or withdrawn by its client: the frame goes with the window as the unmap handler gives it back
	bool is_destroyed = bad_window == FW_W(fw);
	if (!do_resize_opaque)
	{
		draw_move_resize_grid(0, 0, 0, 0);
	}
	if (!Scr.gs.do_hide_resize_window)
	{
		XUnmapWindow(dpy, Scr.SizeWindow);
	}
	if (is_aborted || is_destroyed)
	{
		if (stashed_x >= 0)
		{
			TWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, stashed_x, stashed_y);
		}
		if (setup.was_maximized)
		{
			fw->flags.is_maximized = 1;
		}
		if (do_resize_opaque)
		{
			int zx = 0;
			int zy = 0;
			int mx = 1;
			int my = 1;
			__resize_step(exc, orig.x, orig.y, &zx, &zy, &drag, &orig, &mx, &my, do_resize_opaque, True);
		}
		if (Scr.Vx != vx || Scr.Vy != vy)
		{
			MoveViewport(vx, vy, False);
		}
		fw->g = g_backup;
		placement_window_changed(fw);
		if (is_destroyed)
		{
			XUnmapWindow(dpy, FW_W_FRAME(fw));
			border_undraw_decorations(fw);
			XBell(dpy, 0);
		}
	}
	else
	{
		constrain_size(fw, &ev, &drag.width, &drag.height, xmotion, ymotion, CSF_ROUND_UP);
		rectangle new_g = drag;
		if (fw->flags.is_window_shaded)
		{
			get_shaded_geometry(fw, &new_g, &drag);
		}
		if (do_resize_opaque)
		{
			frame_update_move_resize_args(mr_args, &new_g);
		}
		else
		{
			frame_setup_window(fw, new_g.x, new_g.y, new_g.width, new_g.height, False);
		}
		if (fw->flags.is_window_shaded)
		{
			fw->g.normal.width = drag.width;
			fw->g.normal.height = drag.height;
		}
	}
	if (is_aborted && setup.was_maximized)
	{
		redraw_title_buttons(fw);
	}
	uninstall_resize_colormap();
	setup.is_colormap_installed = false;
	if (!do_resize_opaque)
	{
		discard_events(EnterWindowMask | LeaveWindowMask);
		Scr.flags.is_wire_frame_displayed = 0;
		MyXUngrabServer(dpy);
		setup.is_server_grabbed = false;
	}
	if (mr_args != nullptr)
	{
		frame_free_move_resize_args(fw, mr_args);
	}
	if (do_send_cn)
	{
		// a cancelled resize tells the starting rectangle
		const rectangle &g = is_aborted ? g_backup.frame : drag;
		SendConfigureNotify(fw, g.x, g.y, g.width, g.height, 0, True);
	}
	MyXUngrabKeyboard(dpy);
	WaitForButtonsUp(True);
	UngrabEm(GRAB_NORMAL);
	Scr.flags.do_edge_wrap_x = setup.saved_wrap_x;
	Scr.flags.do_edge_wrap_y = setup.saved_wrap_y;
	update_absolute_geometry(fw);
	maximize_adjust_offset(fw);
	GNOME_SetWinArea(fw);
	return is_aborted ? 0 : 1;
}

void CMD_Resize(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	if (fw != nullptr && fw->flags.is_ewmh_fullscreen)
	{
		CMD_ResizeMaximize(F_PASS_ARGS);
		return;
	}
	bool was_maximized = fw != nullptr && fw->flags.is_maximized;
	__resize_window(F_PASS_ARGS);
	// a resize ends a maximize, which the published state shows
	if (was_maximized && check_if_tarq_window_exists(fw) && !fw->flags.is_maximized)
	{
		EWMH_SetWMState(fw, False);
	}
}

namespace {

// After a resize that stored its result as the normal geometry: that result becomes the maximized geometry and
// the normal geometry from before comes back, so that a later unmaximize returns to it.
void maximize_resized(TarqWindow *fw, const rectangle *saved_normal)
{
	rectangle max_g = fw->g.normal;
	max_g.x -= Scr.Vx;
	max_g.y -= Scr.Vy;
	fw->g.normal = *saved_normal;
	maximize_tarq_window(fw, &max_g);
}

} // namespace

void CMD_ResizeMaximize(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return;
	}
	rectangle normal_g = fw->g.normal;
	if (__resize_window(F_PASS_ARGS) == 1)
	{
		maximize_resized(fw, &normal_g);
	}
	EWMH_SetWMState(fw, False);
}

void CMD_ResizeMoveMaximize(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return;
	}
	rectangle normal_g = fw->g.normal;
	if (resize_move_window(cond_rc, exc, action) == 1)
	{
		maximize_resized(fw, &normal_g);
	}
	EWMH_SetWMState(fw, False);
}
