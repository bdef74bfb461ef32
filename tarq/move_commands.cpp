// The move commands: Move, AnimatedMove, MoveToPage and MoveToScreen put a window or its icon at a computed
// place (Move without a position follows the pointer); the animated move slides a window along a curve of
// fractions, telling the client and the modules every step.
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "borders.h"
#include "builtins.h"
#include "decorations.h"
#include "ewmh.h"
#include "focus.h"
#include "frame.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "menuroot.h"
#include "misc.h"
#include "module_delivery.h"
#include "module_packets.h"
#include "move_args.h"
#include "move_resize.h"
#include "screen.h"
#include "virtual.h"
#include "window_setup.h"
#include "Grab.h"
#include "Parse.h"
#include "TEvent.h"
#include "TScreen.h"
#include "gravity.h"
#include "vpacket.h"
#include "placement_memory.h"

namespace {

// F_MOVE is asked with the origin RQORIG_PROGRAM_US; resize_move_window asks for F_RESIZE with the
// same origin, so both rights are judged alike.
bool is_move_allowed(const TarqWindow *fw)
{
	return is_function_allowed(F_MOVE, nullptr, fw, RQORIG_PROGRAM_US, False) != 0;
}

// True when a key or button press or a button release is queued; it is taken off the queue.
bool take_interrupting_event(void)
{
	// XCheckMaskEvent never waits, so polling between steps does not stall the slide. Pointer
	// motion is not in the mask and therefore does not end it.
	XEvent ev;
	return XCheckMaskEvent(dpy, KeyPressMask | ButtonPressMask | ButtonReleaseMask, &ev) != 0;
}

} // namespace

// Asks the X server, not the window record. The position is relative to the parent window. For
// None or a failed request it returns false and leaves the four results untouched. None is tested
// first because a request on it would raise an X error.
bool window_geometry(Window w, int *x, int *y, int *width, int *height)
{
	Window root;
	int gx, gy;
	unsigned int gw, gh, bw, depth;
	if (w == None || !XGetGeometry(dpy, w, &root, &gx, &gy, &gw, &gh, &bw, &depth))
	{
		return false;
	}
	*x = gx;
	*y = gy;
	*width = (int)gw;
	*height = (int)gh;
	return true;
}

// Each curve entry is a fraction of the whole way, not of the previous step: from 100 to 300 a
// fraction of 0.25 gives 150. A null curve or a negative delay selects the default. The curve
// needs ANIMATION_CURVE_SIZE entries unless 1.0 comes earlier, since that value ends the loop.
void AnimatedMoveAnyWindow(TarqWindow *fw, Window w, int startX, int startY, int endX, int endY, Bool fWarpPointerToo,
	int cmsDelay, float *ppctMovement)
{
	if (fw != nullptr && !is_move_allowed(fw))
	{
		return;
	}
	if (ppctMovement == nullptr)
	{
		ppctMovement = rgpctMovementDefault;
	}
	if (cmsDelay < 0)
	{
		cmsDelay = cmsDelayDefault;
	}
	// A negative start means "where the window is now", for each axis on its own, so a start left
	// of or above the root origin is also read from the server.
	if (startX < 0 || startY < 0)
	{
		int x, y, width, height;
		if (!window_geometry(w, &x, &y, &width, &height))
		{
			XBell(dpy, 0);
			return;
		}
		if (startX < 0)
		{
			startX = x;
		}
		if (startY < 0)
		{
			startY = y;
		}
	}
	int deltaX = endX - startX;
	int deltaY = endY - startY;
	// Leaves before the keyboard is grabbed, so nothing has to be undone.
	if (deltaX == 0 && deltaY == 0)
	{
		return;
	}
	bool is_frame = fw != nullptr && w == FW_W_FRAME(fw);
	unsigned draw_parts = is_frame ? border_get_transparent_decorations_part(fw) : 0;
	// From here on every way out of the loop is a break, so the ungrab below is reached. A return
	// added inside the loop would leave the keyboard grabbed.
	MyXGrabKeyboard(dpy);
	int lastX = startX;
	int lastY = startY;
	bool interrupted = false;
	for (int i = 0; i < ANIMATION_CURVE_SIZE; i++)
	{
		float f = interrupted ? 1.0f : ppctMovement[i];
		// single precision, truncated toward zero: the curve's steps land where they always have
		int currentX = interrupted ? endX : (int)((float)startX + (float)deltaX * f);
		int currentY = interrupted ? endY : (int)((float)startY + (float)deltaY * f);
		// Neighbouring fractions can truncate to the same pixel. Such a step sends nothing and
		// does not sleep, but the test for the end of the curve still runs.
		if (currentX != lastX || currentY != lastY)
		{
			XMoveWindow(dpy, w, currentX, currentY);
			if (is_frame && border_is_drawn_in_part(fw->g.frame.width, fw->g.frame.height))
			{
				// only the part inside the screen is drawn, and the step brings other parts in
				rectangle g = {currentX, currentY, fw->g.frame.width, fw->g.frame.height};
				// The target rectangle is passed explicitly because fw->g.frame still holds the
				// previous step here.
				border_draw_decorations(fw, PART_ALL, fw == get_focus_window(), True, CLEAR_ALL, nullptr, &g);
			}
			else if (draw_parts != 0)
			{
				border_draw_decorations(fw, (window_parts)draw_parts, fw == get_focus_window(), True,
					CLEAR_ALL, nullptr, nullptr);
			}
			if (fWarpPointerToo)
			{
				Window root, child;
				int px, py, wx, wy;
				unsigned int mask;
				// The pointer is shifted by this step's distance and so keeps its place relative
				// to the window. The query fails when the pointer is on another X screen; it is
				// then put at the window's corner.
				if (XQueryPointer(dpy, Scr.Root, &root, &child, &px, &py, &wx, &wy, &mask))
				{
					px += currentX - lastX;
					py += currentY - lastY;
				}
				else
				{
					px = currentX;
					py = currentY;
				}
				TWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, px, py);
			}
			if (fw != nullptr && !fw->flags.is_window_shaded && !Scr.bo.do_disable_configure_notify)
			{
				SendConfigureNotify(fw, currentX, currentY, fw->g.frame.width, fw->g.frame.height, 0, False);
			}
			// Without the flush the requests could stay in the output buffer during the sleep and
			// the steps would not be seen.
			XFlush(dpy);
			if (fw != nullptr)
			{
				// The record is brought up to date before the broadcast, which is given only fw.
				fw->g.frame.x = currentX;
				fw->g.frame.y = currentY;
				placement_window_changed(fw);
				update_absolute_geometry(fw);
				maximize_adjust_offset(fw);
				BroadcastConfig(M_CONFIGURE_WINDOW, fw);
				FlushAllMessageQueues();
			}
			lastX = currentX;
			lastY = currentY;
			if (interrupted)
			{
				break;
			}
			usleep((useconds_t)cmsDelay * 1000);
			if (take_interrupting_event())
			{
				// the press ends the slide: the next pass jumps to the end as a step of its own, so that the
				// record, the client and the modules hear of the place the window is left at
				interrupted = true;
				// Cancels the loop's increment. After a press on the last curve entry the loop
				// would otherwise end before the closing step to endX, endY.
				i--;
				continue;
			}
		}
		// Also ends an interrupted slide whose window already stood at the end, as f is then 1.0
		// and no move was needed.
		if (f == 1.0f)
		{
			break;
		}
	}
	MyXUngrabKeyboard(dpy);
	XFlush(dpy);
	if (fw != nullptr)
	{
		GNOME_SetWinArea(fw);
	}
}

// A window that is no managed frame (a menu or an icon window) slides without a window record; menus pass no
// repaint parameters yet.
void AnimatedMoveOfWindow(Window w, int startX, int startY, int endX, int endY, Bool fWarpPointerToo, int cmsDelay,
	float *ppctMovement, MenuRepaintTransparentParameters *pmrtp)
{
	(void)pmrtp;
	// Without a record there is no permission check, no notice to a client or module and no stored
	// geometry to change.
	AnimatedMoveAnyWindow(nullptr, w, startX, startY, endX, endY, fWarpPointerToo, cmsDelay, ppctMovement);
}

void AnimatedMoveTarqWindow(TarqWindow *fw, Window w, int startX, int startY, int endX, int endY,
	Bool fWarpPointerToo, int cmsDelay, float *ppctMovement)
{
	AnimatedMoveAnyWindow(fw, w, startX, startY, endX, endY, fWarpPointerToo, cmsDelay, ppctMovement);
}

// The common body of the move commands: mode 0 moves to the position of the arguments, 1 to a page, 2 to a
// screen.
void __move_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int do_animate, int mode)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr || !is_move_allowed(fw))
	{
		return;
	}
	Window w = FW_W_FRAME(fw);
	if (fw->flags.is_iconified)
	{
		if (fw->wins.icon_pixmap_w != None)
		{
			w = fw->wins.icon_pixmap_w;
			XUnmapWindow(dpy, fw->wins.icon_title_w);
		}
		else if (fw->wins.icon_title_w != None || mode == 0)
		{
			// In mode 0 this can store None; window_geometry then fails and the command ends. In
			// modes 1 and 2 a window without icon windows keeps w as its frame, which is moved
			// instead.
			w = fw->wins.icon_title_w;
		}
	}
	int x, y, width, height;
	if (!window_geometry(w, &x, &y, &width, &height))
	{
		return;
	}
	if (mode == 1 && fw->flags.common.is_sticky_across_pages)
	{
		return;
	}
	int FinalX = x;
	int FinalY = y;
	if (mode == 1)
	{
		do_animate = 0;
		rectangle r = {x, y, width, height};
		rectangle abs_g;
		get_absolute_geometry(&abs_g, &r);
		int page_x, page_y;
		get_page_offset_rectangle(&page_x, &page_y, &abs_g);
		// The offsets go in as those of the page the window is on; if the arguments cannot be
		// read, the page now in view is used.
		if (!get_page_arguments(action, &page_x, &page_y))
		{
			page_x = Scr.Vx;
			page_y = Scr.Vy;
		}
		// wrapped into the page, not shifted: an axis on which the window overlaps the page stays
		rectangle page = {page_x - Scr.Vx, page_y - Scr.Vy, Scr.MyDisplayWidth, Scr.MyDisplayHeight};
		// The page is expressed relative to the view: with Scr.Vx at 1000 and page_x at 2000 its
		// left edge is 1000, the place just right of a display 1000 wide.
		tarqrect_move_into_rectangle(&r, &page);
		FinalX = r.x;
		FinalY = r.y;
	}
	else if (mode == 2)
	{
		do_animate = 0;
		tscreen_scr_arg arg;
		arg.mouse_ev = nullptr;
		tscreen_scr_t screen = TScreenGetScreenArgument(action, TSCREEN_SPEC_CURRENT);
		rectangle r = {x, y, width, height};
		rectangle page = {0, 0, Scr.MyDisplayWidth, Scr.MyDisplayHeight};
		rectangle s;
		TScreenGetScrRect(&arg, screen, &s.x, &s.y, &s.width, &s.height);
		// The window is first brought into the page in view and only then into the chosen screen,
		// which is a part of that page.
		tarqrect_move_into_rectangle(&r, &page);
		tarqrect_move_into_rectangle(&r, &s);
		FinalX = r.x;
		FinalY = r.y;
	}
	int fWarp = 0;
	if (mode == 0)
	{
		int fPointer = 0;
		// FinalX and FinalY go in as the current position. Unless both coordinates are read, or
		// when the pointer word was given, the move becomes interactive.
		int n = GetMoveArguments(&action, width, height, &FinalX, &FinalY, &fWarp, &fPointer, True);
		if (n != 2 || fPointer)
		{
			InteractiveMove(&w, exc, &FinalX, &FinalY, fPointer);
		}
		else if (fw->flags.is_iconified)
		{
			fw->flags.is_icon_moved = 1;
		}
	}
	if (w == FW_W_FRAME(fw))
	{
		// The distance is taken before the animation, which overwrites fw->g.frame at each step;
		// computed later it would come out as 0 and the stored geometry would stay behind.
		int dx = FinalX - fw->g.frame.x;
		int dy = FinalY - fw->g.frame.y;
		if (do_animate)
		{
			AnimatedMoveTarqWindow(fw, w, -1, -1, FinalX, FinalY, fWarp, -1, nullptr);
		}
		// Needed after an animation too: a curve that does not reach 1.0 leaves the window short
		// of its goal.
		frame_setup_window(fw, FinalX, FinalY, fw->g.frame.width, fw->g.frame.height, True);
		if (fWarp && !do_animate)
		{
			// With no destination window the warp is relative. The animated move has already
			// carried the pointer along, so a second warp would shift it twice.
			TWarpPointer(dpy, None, None, 0, 0, 0, 0, FinalX - x, FinalY - y);
		}
		// Only the geometry in force is shifted, by the distance the frame moved: from 100 to 150
		// turns a stored x of 20 into 70. A maximized window keeps its normal place.
		rectangle *stored = fw->flags.is_maximized ? &fw->g.max : &fw->g.normal;
		stored->x += dx;
		stored->y += dy;
		update_absolute_geometry(fw);
		maximize_adjust_offset(fw);
		XFlush(dpy);
		GNOME_SetWinArea(fw);
	}
	else
	{
		__move_icon(fw, FinalX, FinalY, x, y, do_animate, fWarp);
		XFlush(dpy);
	}
	focus_grab_buttons_on_layer(fw->layer);
}

// The icon's new position is recorded and announced first, so the title and picture rectangles
// read afterwards already describe the goal. Only one window slides, the picture if there is one,
// else the title; move_icon_to_position then places the icon.
void __move_icon(TarqWindow *fw, int x, int y, int old_x, int old_y, Bool do_move_animated, Bool do_warp_pointer)
{
	set_icon_position(fw, x, y);
	broadcast_icon_geometry(fw, False);
	rectangle gt, gp;
	int has_title = get_visible_icon_title_geometry(fw, &gt);
	int has_picture = get_visible_icon_picture_geometry(fw, &gp);
	Window w;
	if (has_picture)
	{
		w = fw->wins.icon_pixmap_w;
	}
	else if (has_title)
	{
		w = fw->wins.icon_title_w;
	}
	else
	{
		// With neither part visible there is no window to move, but the new position has been
		// recorded and broadcast.
		return;
	}
	if (do_move_animated)
	{
		rectangle &to = has_picture ? gp : gt;
		AnimatedMoveOfWindow(w, -1, -1, to.x, to.y, do_warp_pointer, -1, nullptr, nullptr);
		// The slide has already taken the pointer along.
		do_warp_pointer = False;
	}
	// moved as a drag moves it: a see-through background shows what lies behind the new place
	move_icon_to_position(fw);
	if (has_picture)
	{
		// On another desk the icon windows are left unmapped, so that moving an icon does not make
		// it appear here.
		if (fw->Desk == Scr.CurrentDesk)
		{
			XMapWindow(dpy, fw->wins.icon_pixmap_w);
			if (has_title)
			{
				XMapWindow(dpy, fw->wins.icon_title_w);
			}
		}
	}
	if (do_warp_pointer)
	{
		TWarpPointer(dpy, None, None, 0, 0, 0, 0, x - old_x, y - old_y);
	}
}

// Needs the right to move as well as to resize. Returns 1 once the new geometry is applied, and 0
// when refused, when the frame cannot be measured or when fewer than four values are read; in
// those cases the window is unchanged.
int resize_move_window(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr || !is_move_allowed(fw) ||
		!is_function_allowed(F_RESIZE, nullptr, fw, RQORIG_PROGRAM_US, True))
	{
		return 0;
	}
	int x, y, width, height;
	if (!window_geometry(FW_W_FRAME(fw), &x, &y, &width, &height))
	{
		XBell(dpy, 0);
		return 0;
	}
	int FinalX = x;
	int FinalY = y;
	int FinalW = width;
	int FinalH = height;
	size_borders b;
	get_window_borders(fw, &b);
	int fWarp = 0;
	int fPointer = 0;
	if (GetResizeMoveArguments(&action, fw->hints.base_width, fw->hints.base_height, fw->hints.width_inc,
		    fw->hints.height_inc, &b, &FinalX, &FinalY, &FinalW, &FinalH, &fWarp, &fPointer) < 4)
	{
		return 0;
	}
	if (fw->flags.is_maximized)
	{
		fw->flags.is_maximized = 0;
		border_draw_decorations(fw, PART_BUTTONS, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
	}
	int dx = FinalX - fw->g.frame.x;
	int dy = FinalY - fw->g.frame.y;
	// Adjusts the requested size in place, so it has to come before either call that applies it.
	constrain_size(fw, nullptr, &FinalW, &FinalH, 0, 0, 0);
	if (fw->flags.is_window_shaded)
	{
		// A shaded window keeps its present frame height; only its place and width change.
		frame_setup_window(fw, FinalX, FinalY, FinalW, fw->g.frame.height, False);
	}
	else
	{
		frame_setup_window(fw, FinalX, FinalY, FinalW, FinalH, True);
	}
	if (fWarp)
	{
		TWarpPointer(dpy, None, None, 0, 0, 0, 0, FinalX - x, FinalY - y);
	}
	fw->g.normal.x += dx;
	fw->g.normal.y += dy;
	update_absolute_geometry(fw);
	maximize_adjust_offset(fw);
	XFlush(dpy);
	GNOME_SetWinArea(fw);
	return 1;
}

void CMD_ResizeMove(F_CMD_ARGS)
{
	if (exc->w.fw != nullptr && exc->w.fw->flags.is_ewmh_fullscreen)
	{
		CMD_ResizeMoveMaximize(F_PASS_ARGS);
		return;
	}
	TarqWindow *fw = exc->w.fw;
	// Noted beforehand because resize_move_window clears the flag.
	bool was_maximized = fw != nullptr && fw->flags.is_maximized;
	resize_move_window(cond_rc, exc, action);
	// the resize ends a maximize, which the published state shows
	if (was_maximized && check_if_tarq_window_exists(fw) && !fw->flags.is_maximized)
	{
		EWMH_SetWMState(fw, False);
	}
}

void CMD_Move(F_CMD_ARGS)
{
	__move_window(cond_rc, exc, action, 0, 0);
}

void CMD_AnimatedMove(F_CMD_ARGS)
{
	__move_window(cond_rc, exc, action, 1, 0);
}

void CMD_MoveToPage(F_CMD_ARGS)
{
	__move_window(cond_rc, exc, action, 0, 1);
}

void CMD_MoveToScreen(F_CMD_ARGS)
{
	__move_window(cond_rc, exc, action, 0, 2);
}

void CMD_MoveThreshold(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val = 0;
	// A missing or negative number gives 3; 0 is accepted as it is.
	if (GetOptionalNumberArgument("MoveThreshold", action, &val) < 1 || val < 0)
	{
		val = 3;
	}
	Scr.MoveThreshold = val;
}

void CMD_OpaqueMoveSize(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val;
	if (GetIntegerArguments(action, nullptr, &val, 1) < 1)
	{
		char *rest;
		char *word = PeekToken(action, &rest);
		// Reached only when no number could be read. The word is compared without regard to case
		// and on its first nine letters; other words, or none, give 5.
		val = (word != nullptr && strncasecmp(word, "unlimited", 9) == 0) ? -1 : 5;
	}
	Scr.OpaqueSize = val;
}
