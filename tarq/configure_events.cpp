// Configure requests of clients: frame geometry from client coordinates, merged bursts, restacking, icons, unmanaged windows and the synthetic answers.
#include <stdarg.h>
#include <stdio.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "PropertyBatch.h"
#include "TEvent.h"
#include "XUtil.h"
#include "gravity.h"

#include "add_window.h"
#include "decorations.h"
#include "eventqueue.h"
#include "events.h"
#include "execcontext.h"
#include "frame.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "screen.h"
#include "stack.h"

namespace {

// The bits of a request that change a window's geometry.
const unsigned long geometry_bits = CWX | CWY | CWWidth | CWHeight | CWBorderWidth;
// The most requests merged into one as they came that still make a burst, which the handling of a request brings
// in whole with a round trip and answers one by one; more are a flood.
constexpr long MAX_SYNCED_BURST = 256;

// Values of cr_motion_method.
enum
{
	CR_MOTION_METHOD_AUTO = 0,
	CR_MOTION_METHOD_USE_GRAV = 1,
	CR_MOTION_METHOD_STATIC_GRAV = 2
};

// Sizes at or above this (with the borders) are ignored.
const int max_request_size = 65500;

// Writes a motion-method detection message when the DebugCRMotionMethod option is on.
__attribute__((format(printf, 1, 2))) void cdim_debug(const char *fmt, ...)
{
	if (!Scr.bo.do_debug_cr_motion_method)
		return;
	va_list ap;
	va_start(ap, fmt);
	vfprintf(stderr, fmt, ap);
	va_end(ap);
}

const char *visible_name_of(const TarqWindow *fw)
{
	return fw->visible_name != NULL ? fw->visible_name : "";
}

void __handle_cr_on_unmanaged(const XConfigureRequestEvent *cre)
{
	XWindowChanges xwc;

	xwc.x = cre->x;
	xwc.y = cre->y;
	xwc.width = cre->width;
	xwc.height = cre->height;
	xwc.border_width = cre->border_width;
	// A window nobody manages gets its geometry as asked; its stacking requests are dropped.
	XConfigureWindow(dpy, cre->window, (unsigned int)(cre->value_mask & geometry_bits), &xwc);
}

void __handle_cr_on_icon(const XConfigureRequestEvent *cre, TarqWindow *fw)
{
	XWindowChanges xwc;
	rectangle g;

	if (cre->window == fw->wins.icon_pixmap_w)
	{
		if (cre->value_mask & CWBorderWidth)
			fw->icon_border_width = (short)cre->border_width;
		if ((cre->value_mask & (CWWidth | CWHeight)) == (CWWidth | CWHeight))
			set_icon_picture_size(fw, cre->width + 2 * fw->icon_border_width,
				cre->height + 2 * fw->icon_border_width);
	}
	set_icon_position(fw, cre->x, cre->y);
	broadcast_icon_geometry(fw, False);
	xwc.x = cre->x;
	xwc.y = cre->y;
	xwc.width = cre->width;
	xwc.height = cre->height;
	XConfigureWindow(dpy, cre->window, (unsigned int)(cre->value_mask & (CWX | CWY | CWWidth | CWHeight)), &xwc);
	unsigned int pos_mask = (unsigned int)(cre->value_mask & (CWX | CWY));
	if (cre->window != fw->wins.icon_pixmap_w && fw->wins.icon_pixmap_w != None)
	{
		get_icon_picture_geometry(fw, &g);
		xwc.x = g.x;
		xwc.y = g.y;
		XConfigureWindow(dpy, fw->wins.icon_pixmap_w, pos_mask, &xwc);
	}
	if (fw->wins.icon_title_w != None)
	{
		get_icon_title_geometry(fw, &g);
		xwc.x = g.x;
		xwc.y = g.y;
		XConfigureWindow(dpy, fw->wins.icon_title_w, pos_mask, &xwc);
	}
}

// The frame position a request gives when the client means its own top-left corner.
void __cr_get_static_position(rectangle *ret_g, const TarqWindow *fw, const XConfigureRequestEvent *cre,
	const size_borders *b)
{
	ret_g->x = (cre->value_mask & CWX) ? cre->x - b->top_left.width : fw->g.frame.x;
	ret_g->y = (cre->value_mask & CWY) ? cre->y - b->top_left.height : fw->g.frame.y;
}

// The frame position a request gives when the client means the reference point of its window gravity.
void __cr_get_grav_position(rectangle *ret_g, const TarqWindow *fw, const XConfigureRequestEvent *cre,
	const size_borders *b)
{
	int gx, gy;

	gravity_get_offsets(fw->hints.win_gravity, &gx, &gy);
	ret_g->x = (cre->value_mask & CWX) ? cre->x - ((gx + 1) * b->total_size.width) / 2 : fw->g.frame.x;
	ret_g->y = (cre->value_mask & CWY) ? cre->y - ((gy + 1) * b->total_size.height) / 2 : fw->g.frame.y;
}

void set_motion_method(TarqWindow *fw, unsigned int method)
{
	fw->flags.cr_motion_method = method;
	fw->flags.was_cr_motion_method_detected = 1;
}

// Guesses from a request whether the client gives positions by its gravity (icccm) or as its top-left corner.
void __cr_detect_icccm_move(const XConfigureRequestEvent *cre, TarqWindow *fw, const size_borders *b)
{
	const char *name = visible_name_of(fw);

	if (fw->flags.cr_motion_method != CR_MOTION_METHOD_AUTO)
	{
		cdim_debug("_cdim: --- already detected (pid %d) %p '%s'\n", (int)fw->flags.has_ewmh_wm_pid, (void *)fw,
			name);
		return;
	}
	if (fw->flags.has_ewmh_wm_pid)
	{
		set_motion_method(fw, CR_MOTION_METHOD_USE_GRAV);
		cdim_debug("_cdim: +++ has ewmh_wm_pid: icccm %p '%s'\n", (void *)fw, name);
		return;
	}
	if (fw->ewmh_window_type != 0)
	{
		set_motion_method(fw, CR_MOTION_METHOD_USE_GRAV);
		cdim_debug("_cdim: +++ has ewmh_window_type: icccm %p '%s'\n", (void *)fw, name);
		return;
	}
	if (fw->wShaped)
	{
		cdim_debug("_cdim: --- shaped window %p '%s'\n", (void *)fw, name);
		return;
	}
	if (fw->hints.win_gravity == StaticGravity)
	{
		cdim_debug("_cdim: --- using StaticGravity %p '%s'\n", (void *)fw, name);
		return;
	}
	if (!(cre->value_mask & (CWX | CWY)))
	{
		cdim_debug("_cdim: --- not moved %p '%s'\n", (void *)fw, name);
		return;
	}
	rectangle grav_g = fw->g.frame;
	rectangle static_g = fw->g.frame;
	__cr_get_grav_position(&grav_g, fw, cre, b);
	__cr_get_static_position(&static_g, fw, cre, b);
	// An axis on which both readings agree tells nothing.
	bool has_x = (cre->value_mask & CWX) && grav_g.x != static_g.x;
	bool has_y = (cre->value_mask & CWY) && grav_g.y != static_g.y;
	if (!has_x && !has_y)
	{
		cdim_debug("_cdim: --- not moved %p '%s'\n", (void *)fw, name);
		return;
	}
	int dgx = grav_g.x - fw->g.frame.x;
	int dgy = grav_g.y - fw->g.frame.y;
	int dsx = static_g.x - fw->g.frame.x;
	int dsy = static_g.y - fw->g.frame.y;
	cdim_debug("s %3d/%3d %2d/%2d, g %3d/%3d %2d/%2d: ", static_g.x, static_g.y, dsx, dsy, grav_g.x, grav_g.y, dgx,
		dgy);

	// A full-screen request puts the client area exactly on the screen.
	if ((cre->value_mask & (CWX | CWY)) == (CWX | CWY) && cre->width == Scr.MyDisplayWidth &&
		cre->height == Scr.MyDisplayHeight)
	{
		if (grav_g.x == -b->top_left.width && grav_g.y == -b->top_left.height)
		{
			set_motion_method(fw, CR_MOTION_METHOD_USE_GRAV);
			cdim_debug("+++ fullscreen icccm %p '%s'\n", (void *)fw, name);
			return;
		}
		if (static_g.x == -b->top_left.width && static_g.y == -b->top_left.height)
		{
			set_motion_method(fw, CR_MOTION_METHOD_STATIC_GRAV);
			cdim_debug("+++ fullscreen traditional %p '%s'\n", (void *)fw, name);
			return;
		}
	}
	// A client that asks for the position it has already travels with its own reading.
	if (has_x && has_y)
	{
		if (dgx == 0 && dgy == 0 && dsx != 0 && dsy != 0)
		{
			set_motion_method(fw, CR_MOTION_METHOD_USE_GRAV);
			cdim_debug("+++ travelling icccm %p '%s'\n", (void *)fw, name);
			return;
		}
		if (dsx == 0 && dsy == 0 && dgx != 0 && dgy != 0)
		{
			set_motion_method(fw, CR_MOTION_METHOD_STATIC_GRAV);
			cdim_debug("+++ travelling traditional %p '%s'\n", (void *)fw, name);
			return;
		}
	}
	// A frame that touches a screen border with one reading only.
	int w = (cre->value_mask & CWWidth) ? cre->width + b->total_size.width : fw->g.frame.width;
	int h = (cre->value_mask & CWHeight) ? cre->height + b->total_size.height : fw->g.frame.height;
	int mx = 0;
	int my = 0;
	if (has_x)
	{
		if (static_g.x == 0 || static_g.x + w == Scr.MyDisplayWidth)
			mx = CR_MOTION_METHOD_STATIC_GRAV;
		else if (grav_g.x == 0 || grav_g.x + w == Scr.MyDisplayWidth)
			mx = CR_MOTION_METHOD_USE_GRAV;
	}
	if (has_y)
	{
		if (static_g.y == 0 || static_g.y + h == Scr.MyDisplayHeight)
			my = CR_MOTION_METHOD_STATIC_GRAV;
		else if (grav_g.y == 0 || grav_g.y + h == Scr.MyDisplayHeight)
			my = CR_MOTION_METHOD_USE_GRAV;
	}
	int m = (mx != 0) ? mx : my;
	if (m == 0 || (my != 0 && my != m))
	{
		cdim_debug("--- not detected %p '%s'\n", (void *)fw, name);
		return;
	}
	set_motion_method(fw, (unsigned int)m);
	cdim_debug("+++ near border %s %p '%s'\n", (m == CR_MOTION_METHOD_USE_GRAV) ? "icccm" : "traditional",
		(void *)fw, name);
}

// Folds the queued move and resize requests of the window into cre, so that a burst gets one frame
// change; returns how many were folded in (with those merged into them as they came).
long __merge_cr_moveresize(const evh_args_t *ea, XConfigureRequestEvent *cre, TarqWindow *fw)
{
	long cn_count = 0;
	check_if_event_args args;
	XEvent e;

	(void)fw;
	args.w = cre->window;
	args.do_return_true = True;
	args.do_return_true_cr = True;
	args.cr_value_mask = geometry_bits;
	for (;;)
	{
		// the counts of queued events answer at once for a window with no request queued, new size hints or not:
		// a burst of windows fills the queue that the search would walk to its end
		if (!may_hold_resizing_request(cre->window))
			break;
		args.ret_does_match = False;
		args.ret_type = 0;
		// (the count read what the server sent: the search walks what is queued)
		TCheckPeekIfQueued(dpy, &e, test_resizing_event, (XPointer)&args);
		if (!args.ret_does_match)
		{
			note_no_resizing_event(cre->window);
			break;
		}
		// new size hints come before the next request is read
		if (args.ret_type == PropertyNotify)
			break;
		unsigned long next_mask = e.xconfigurerequest.value_mask;
		unsigned long common = cre->value_mask & next_mask;
		unsigned long all = cre->value_mask | next_mask;
		// one request moves along an axis, the other resizes along it
		if ((all & (CWX | CWWidth)) == (CWX | CWWidth) && !(common & (CWX | CWWidth)))
			break;
		if ((all & (CWY | CWHeight)) == (CWY | CWHeight) && !(common & (CWY | CWHeight)))
			break;
		if (!TCheckIfQueued(dpy, &e, test_resizing_event, (XPointer)&args))
			break;
		XConfigureRequestEvent *next = &e.xconfigurerequest;
		// (those merged into it as they came are answered as __handle_configure_request answers them)
		long merged = take_merged_requests(next);
		if (merged <= MAX_SYNCED_BURST)
			cn_count += merged;
		next_mask = next->value_mask;
		// the stacking part of the folded request is served on its own
		next->value_mask &= ~geometry_bits;
		exec_context_changes_t ecc;
		ecc.x.etrigger = &e;
		evh_args_t ea2;
		ea2.exc = exc_clone_context(ea->exc, &ecc, ECC_ETRIGGER);
		HandleConfigureRequest(&ea2);
		exc_destroy_context(ea2.exc);

		if (next_mask & CWX)
			cre->x = next->x;
		if (next_mask & CWY)
			cre->y = next->y;
		if (next_mask & CWWidth)
			cre->width = next->width;
		if (next_mask & CWHeight)
			cre->height = next->height;
		if (next_mask & CWBorderWidth)
			cre->border_width = next->border_width;
		cre->value_mask |= next_mask & geometry_bits;
		cn_count++;
	}
	return cn_count;
}

// Moves and resizes the frame as the client asks; returns the number of requests folded into this one. merged:
// how many later requests of the window were merged into this one as they came.
long __handle_cr_on_client(int *ret_do_send, XConfigureRequestEvent *cre, const evh_args_t *ea, TarqWindow *fw,
	Bool force, int force_gravity, long merged)
{
	if (!(cre->value_mask & (CWX | CWY | CWWidth | CWHeight)))
	{
		// A border width alone is kept for the give-back but never shown: the client is told the geometry it
		// has, since its request was not carried out as asked.
		if (cre->value_mask & CWBorderWidth)
		{
			fw->attr_backup.border_width = cre->border_width;
			*ret_do_send = 1;
		}
		return 0;
	}
	size_borders b;
	get_window_borders(fw, &b);
	long cn_count = 0;
	if (ea != NULL && fw->flags.cr_motion_method != CR_MOTION_METHOD_AUTO)
	{
		// A burst the client sent at once is merged only when it is all in the queue: the sync brings in what
		// the server reported before it (the one round trip of a request, where the merging needs it). Not when
		// more requests were merged into this one as they came than a burst holds: the client sends faster than
		// tarq serves, and each sync would read all that the server holds for tarq before it goes on.
		if (merged <= MAX_SYNCED_BURST)
			TSync(dpy);
		cn_count = __merge_cr_moveresize(ea, cre, fw);
	}
	if (fw->flags.has_new_wm_normal_hints)
	{
		GetWindowSizeHints(fw);
		fw->flags.has_new_wm_normal_hints = 0;
	}
	// Clients that announce absurd limits get them relaxed instead of being locked.
	if (!fw->flags.common.s.has_override_size)
	{
		if ((fw->hints.flags & PMaxSize) && fw->hints.max_height <= 1 && fw->hints.max_height < cre->height)
		{
			fw->hints.max_height = 32767;
			cre->value_mask |= CWHeight;
		}
		if ((fw->hints.flags & PMaxSize) && fw->hints.max_width <= 1 && fw->hints.max_width < cre->width)
		{
			fw->hints.max_width = 32767;
			cre->value_mask |= CWWidth;
		}
		if ((fw->hints.flags & PMinSize) && fw->hints.min_width >= 30000 && fw->hints.min_width > cre->width)
		{
			fw->hints.min_width = 1;
			cre->value_mask |= CWWidth;
		}
		if ((fw->hints.flags & PMinSize) && fw->hints.min_height >= 30000 && fw->hints.min_height > cre->height)
		{
			fw->hints.min_height = 1;
			cre->value_mask |= CWHeight;
		}
	}
	if (fw->flags.is_window_shaded || !is_function_allowed(F_MOVE, NULL, fw, RQORIG_PROGRAM, False))
	{
		cre->value_mask &= ~(CWX | CWY);
		*ret_do_send = 1;
	}
	if (fw->flags.is_maximized || !is_function_allowed(F_RESIZE, NULL, fw, RQORIG_PROGRAM, False))
	{
		cre->value_mask &= ~(CWWidth | CWHeight);
		*ret_do_send = 1;
	}
	// the frame never shows a client border; it is restored when the window is given back
	if (cre->value_mask & CWBorderWidth)
		fw->attr_backup.border_width = cre->border_width;
	if (!force && fw->flags.cr_motion_method == CR_MOTION_METHOD_AUTO)
		__cr_detect_icccm_move(cre, fw, &b);

	int gravity = (force_gravity > ForgetGravity && force_gravity <= StaticGravity) ? force_gravity
											: fw->hints.win_gravity;
	rectangle current_g;
	if (fw->flags.is_window_shaded)
	{
		get_unshaded_geometry(fw, &current_g);
		int dir = gravity_override_dir(gravity_grav_to_dir(gravity), (int)fw->flags.shaded_dir);
		gravity = gravity_dir_to_grav(dir);
	}
	else
	{
		current_g = fw->g.frame;
	}

	int dx = 0, dy = 0, dw = 0, dh = 0;
	if (cre->value_mask & (CWX | CWY))
	{
		if ((!force && fw->flags.cr_motion_method != CR_MOTION_METHOD_USE_GRAV) || gravity == StaticGravity)
		{
			if (cre->value_mask & CWX)
				dx = cre->x - current_g.x - b.top_left.width;
			if (cre->value_mask & CWY)
				dy = cre->y - current_g.y - b.top_left.height;
		}
		else
		{
			int gx, gy;
			gravity_get_offsets(gravity, &gx, &gy);
			if (cre->value_mask & CWX)
				dx = cre->x - ((gx + 1) * b.total_size.width) / 2 - current_g.x;
			if (cre->value_mask & CWY)
				dy = cre->y - ((gy + 1) * b.total_size.height) / 2 - current_g.y;
		}
	}
	if (cre->value_mask & CWHeight)
	{
		if (cre->height < max_request_size - b.total_size.height)
		{
			dh = cre->height + b.total_size.height - current_g.height;
		}
		else
		{
			dh = 0;
			*ret_do_send = 1;
		}
	}
	if (cre->value_mask & CWWidth)
	{
		if (cre->width < max_request_size - b.total_size.width)
		{
			dw = cre->width + b.total_size.width - current_g.width;
		}
		else
		{
			dw = 0;
			*ret_do_send = 1;
		}
	}
	int cw = current_g.width + dw;
	int ch = current_g.height + dh;
	int want_w = cw;
	int want_h = ch;
	constrain_size(fw, NULL, &cw, &ch, 0, 0, CSF_MAX_DEFECT);
	dw += cw - want_w;
	dh += ch - want_h;

	rectangle new_g = current_g;
	if (cre->value_mask & CWX)
	{
		new_g.x = current_g.x + dx;
		new_g.width = current_g.width + dw;
	}
	else if (dw != 0)
	{
		gravity_resize(gravity, &new_g, dw, 0);
	}
	if (cre->value_mask & CWY)
	{
		new_g.y = current_g.y + dy;
		new_g.height = current_g.height + dh;
	}
	else if (dh != 0)
	{
		gravity_resize(gravity, &new_g, 0, dh);
	}

	if (tarqrect_rectangles_equal(&new_g, &current_g))
	{
		// the client is told its geometry although nothing changed
		*ret_do_send = 1;
	}
	else
	{
		if (fw->flags.is_window_shaded)
		{
			rectangle abs_g;
			get_absolute_geometry(&abs_g, &new_g);
			fw->g.normal = abs_g;
			get_shaded_geometry(fw, &new_g, &new_g);
		}
		frame_setup_window_app_request(fw, new_g.x, new_g.y, new_g.width, new_g.height, False);
		update_absolute_geometry(fw);
		maximize_adjust_offset(fw);
		GNOME_SetWinArea(fw);
	}
	fw->flags.do_force_next_cr = 0;
	fw->flags.do_force_next_pn = 0;
	return cn_count;
}

TarqWindow *record_of(Window w)
{
	XPointer p = NULL;

	if (w == None || XFindContext(dpy, w, TarqContext, &p) != 0)
		return NULL;
	return (TarqWindow *)p;
}

void restack_icon_below_frame(const TarqWindow *fw)
{
	XWindowChanges xwc;

	xwc.sibling = fw->wins.frame;
	xwc.stack_mode = Below;
	if (fw->wins.icon_title_w != None)
		XConfigureWindow(dpy, fw->wins.icon_title_w, CWSibling | CWStackMode, &xwc);
	if (fw->wins.icon_pixmap_w != None)
		XConfigureWindow(dpy, fw->wins.icon_pixmap_w, CWSibling | CWStackMode, &xwc);
}

void __handle_cr_restack(int *ret_do_send, const XConfigureRequestEvent *cre, TarqWindow *fw)
{
	TarqWindow *other = NULL;

	if (cre->value_mask & CWSibling)
	{
		other = record_of(cre->above);
		if (other == fw)
			other = NULL;
	}
	if (cre->detail == TopIf || cre->detail == BottomIf || cre->detail == Opposite)
	{
		HandleUnusualStackmodes((unsigned int)cre->detail, fw, cre->window, other, cre->above);
	}
	else if (other == NULL || compare_window_layers(other, fw) != 0)
	{
		// relative to a window of another layer, the window only moves within its own layer
		if (cre->detail == Above)
			RaiseWindow(fw, True);
		else if (cre->detail == Below)
			LowerWindow(fw, True);
	}
	else
	{
		XWindowChanges xwc;
		xwc.sibling = other->wins.frame;
		xwc.stack_mode = cre->detail;
		XConfigureWindow(dpy, fw->wins.frame, CWSibling | CWStackMode, &xwc);
		restack_icon_below_frame(fw);
		if (cre->detail == Below)
			restack_icon_below_frame(other);
		remove_window_from_stack_ring(fw);
		if (cre->detail == Above)
			add_window_to_stack_ring_after(fw, get_prev_window_in_stack_ring(other));
		else
			add_window_to_stack_ring_after(fw, other);
		BroadcastRestackThisWindow(fw);
	}
	*ret_do_send = 1;
}

// merged: how many requests of the window were merged into this one as they came (they ask for the same).
void __handle_configure_request(XConfigureRequestEvent cre, const evh_args_t *ea, TarqWindow *fw, Bool force,
	int force_gravity, long merged)
{
	int do_send = 0;
	long cn_count = 0;

	if (fw == NULL)
	{
		__handle_cr_on_unmanaged(&cre);
		return;
	}
	if (cre.window == fw->wins.icon_title_w || cre.window == fw->wins.icon_pixmap_w)
		__handle_cr_on_icon(&cre, fw);
	// the client's bounding shape is known: read when it is managed, followed through ShapeNotify
	if (cre.window == fw->wins.client)
		cn_count = __handle_cr_on_client(&do_send, &cre, ea, fw, force, force_gravity, merged);
	if ((cre.value_mask & CWStackMode) && (!fw->flags.common.s.do_ignore_restack || force))
		__handle_cr_restack(&do_send, &cre, fw);
	if (cn_count == 0 && do_send)
		cn_count = 1;
	else if (cn_count > 0)
		do_send = 1;
	// and each request of a burst merged into this one as it came (a frame change answers this one itself); a
	// flood's are answered with this one, as answering each would cost more than the client's request
	if (merged > 0 && merged <= MAX_SYNCED_BURST)
	{
		cn_count += merged;
		do_send = 1;
	}
	// one answer per request folded into this one
	for (long i = 0; i < cn_count; i++)
		SendConfigureNotify(fw, fw->g.frame.x, fw->g.frame.y, fw->g.frame.width, fw->g.frame.height, 0, True);
	if (do_send)
		XFlush(dpy);
}

} // namespace

void HandleConfigureRequest(const evh_args_t *ea)
{
	XConfigureRequestEvent cre = ea->exc->x.etrigger->xconfigurerequest;
	long merged = take_merged_requests(&cre);

	__handle_configure_request(cre, ea, record_of(cre.window), False, 0, merged);
}

void events_handle_configure_request(XConfigureRequestEvent cre, TarqWindow *fw, Bool force, int force_gravity)
{
	__handle_configure_request(cre, NULL, fw, force, force_gravity, 0);
}
