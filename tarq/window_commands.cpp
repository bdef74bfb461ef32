// Window and screen commands: Delete, Destroy and Close, Refresh and RefreshWindow, CursorMove, State and Beep.
#include "window_commands.h"

#include <stdlib.h>

#include "Parse.h"
#include "TEvent.h"
#include "XUtil.h"
#include "add_window.h"
#include "decorations.h"
#include "eventqueue.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "misc.h"
#include "screen.h"
#include "update.h"
#include "virtual.h"

namespace {

bool client_exists(Window w)
{
	Window root;
	int x;
	int y;
	unsigned int width;
	unsigned int height;
	unsigned int bw;
	unsigned int depth;

	// XGetGeometry waits for the server's reply and returns 0 when the window is gone; the values
	// it fills in are not used.
	return XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth) != 0;
}

// Asks the torn-off menu to close, through its parent window.
void delete_tear_off_menu(TarqWindow *fw)
{
	send_clientmessage(dpy, fw->wins.parent, _XA_WM_DELETE_WINDOW, CurrentTime);
}

// Kills the client (when it still exists) and unmanages its window.
void destroy_client(TarqWindow *fw)
{
	// Naming a vanished window in XKillClient would raise an X error. Unmanaging follows in either
	// case, so a client that has already exited does not leave its frame behind.
	if (client_exists(fw->wins.client))
	{
		XKillClient(dpy, fw->wins.client);
	}
	destroy_window(fw);
	XFlush(dpy);
}

} // namespace

void CMD_Delete(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;

	(void)cond_rc;
	(void)action;
	if (fw == nullptr)
	{
		return;
	}
	// The final True lets has_mwm_override lift the limits in the window's functions mask, but
	// is_unclosable still refuses.
	if (!is_function_allowed(F_DELETE, nullptr, fw, RQORIG_PROGRAM_US, True))
	{
		XBell(dpy, 0);
		return;
	}
	// This comes before the protocol test because the message goes to the menu's parent window,
	// whatever its client supports.
	if (fw->flags.is_tear_off_menu)
	{
		delete_tear_off_menu(fw);
		return;
	}
	if (!fw->flags.does_wm_delete_window)
	{
		XBell(dpy, 0);
		XFlush(dpy);
		return;
	}
	send_clientmessage(dpy, fw->wins.client, _XA_WM_DELETE_WINDOW, CurrentTime);
}

void CMD_Destroy(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;

	(void)action;
	if (fw == nullptr)
	{
		return;
	}
	// A torn-off menu is asked to close, never killed here; CMD_Delete does its own permission
	// check.
	if (fw->flags.is_tear_off_menu)
	{
		CMD_Delete(F_PASS_ARGS);
		return;
	}
	if (!is_function_allowed(F_DESTROY, nullptr, fw, RQORIG_PROGRAM_US, True))
	{
		XBell(dpy, 0);
		return;
	}
	destroy_client(fw);
}

void CMD_Close(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;

	(void)action;
	if (fw == nullptr)
	{
		return;
	}
	if (fw->flags.is_tear_off_menu)
	{
		CMD_Delete(F_PASS_ARGS);
		return;
	}
	// Checked before choosing between asking and killing, so an unclosable window is spared both.
	if (!is_function_allowed(F_CLOSE, nullptr, fw, RQORIG_PROGRAM_US, True))
	{
		XBell(dpy, 0);
		return;
	}
	// only a client that takes part in the protocol is asked; any other is killed
	if (fw->flags.does_wm_delete_window)
	{
		send_clientmessage(dpy, fw->wins.client, _XA_WM_DELETE_WINDOW, CurrentTime);
		return;
	}
	destroy_client(fw);
}

void refresh_window(Window w, int window_update)
{
	XSetWindowAttributes attr;
	Window cover;

	attr.background_pixmap = None;
	// Keeps the map request from being redirected to the window manager when w is the root.
	attr.override_redirect = True;
	// Saved contents could be restored by the server without any Expose event, so neither form of
	// saving is requested.
	attr.save_under = False;
	attr.backing_store = NotUseful;
	// A new child starts on top of its siblings, so it also hides the other children of w.
	cover = XCreateWindow(dpy, w, 0, 0, (unsigned)Scr.MyDisplayWidth, (unsigned)Scr.MyDisplayHeight, 0,
		CopyFromParent, CopyFromParent, CopyFromParent,
		CWBackPixmap | CWOverrideRedirect | CWSaveUnder | CWBackingStore, &attr);
	XMapWindow(dpy, cover);
	if (window_update && Scr.flags.do_need_window_update)
	{
		flush_window_updates();
	}
	XDestroyWindow(dpy, cover);
	// Waits until the server has processed the destruction, so the resulting Expose events are
	// queued before they are handled.
	XSync(dpy, False);
	handle_all_expose();
}

void CMD_Refresh(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	refresh_window(Scr.Root, 1);
}

void CMD_RefreshWindow(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;

	(void)cond_rc;
	(void)action;
	if (fw == nullptr)
	{
		return;
	}
	refresh_window((exc->w.wcontext == C_ICON) ? fw->wins.icon_title_w : fw->wins.frame, 1);
}

namespace {

// One axis of CursorMove: pages crossed, the new viewport position clamped to the desk, and the
// pointer position on the new page.
void cursor_move_axis(int *pos, int *vpos, int size, int vmax)
{
	// Rounds down, where plain division would round towards zero: with size 1000, -1 and -1000
	// give page -1, and -1001 gives -2.
	int pages = (*pos >= 0) ? *pos / size : (*pos + 1) / size - 1;
	int newv = *vpos + pages * size;

	*pos -= pages * size;
	// What clamping takes from the viewport goes to the pointer, so *vpos + *pos stays the same.
	// With size 1000, viewport 300 and pointer -1, the page step gives -700 and 999, and clamping
	// gives 0 and 299. At the desk's edge the pointer can still end up outside the page.
	if (newv < 0)
	{
		*pos += newv;
		newv = 0;
	}
	else if (newv > vmax)
	{
		*pos += newv - vmax;
		newv = vmax;
	}
	*vpos = newv;
}

} // namespace

int cursor_move_target(int *x, int *y, int *vx, int *vy, int dx, int dy, int width, int height, int vx_max,
	int vy_max, int edge_scroll_x, int edge_scroll_y)
{
	*x += dx;
	*y += dy;
	cursor_move_axis(x, vx, width, vx_max);
	cursor_move_axis(y, vy, height, vy_max);
	if (edge_scroll_x == 0 && (*x >= width || *x + dx >= width))
	{
		return 0;
	}
	if (edge_scroll_y == 0 && (*y >= height || *y + dy >= height))
	{
		return 0;
	}

	return 1;
}

void CMD_CursorMove(F_CMD_ARGS)
{
	int val1;
	int val2;
	int unit1;
	int unit2;
	Window jroot;
	Window jchild;
	int x;
	int y;
	int jx;
	int jy;
	unsigned int jmask;

	(void)cond_rc;
	if (GetTwoArguments(action, &val1, &val2, &unit1, &unit2) != 2)
	{
		tarq_msg(ERR, "movecursor", "CursorMove needs 2 arguments");
		return;
	}
	if (!TQueryPointer(dpy, Scr.Root, &jroot, &jchild, &x, &y, &jx, &jy, &jmask))
	{
		return;
	}

	// a move beyond the X coordinate range only reaches the desk's edge (the desk fits in that range)
	int dx = x_coordinate(ApplyUnit(val1, unit1));
	int dy = x_coordinate(ApplyUnit(val2, unit2));
	int vx = Scr.Vx;
	int vy = Scr.Vy;

	// Works on copies, so Scr keeps the old viewport for the comparison below and for
	// MoveViewport.
	int moves = cursor_move_target(&x, &y, &vx, &vy, dx, dy, Scr.MyDisplayWidth, Scr.MyDisplayHeight, Scr.VxMax,
		Scr.VyMax, Scr.EdgeScrollX, Scr.EdgeScrollY);

	if ((vx != Scr.Vx && Scr.EdgeScrollX != 0) || (vy != Scr.Vy && Scr.EdgeScrollY != 0))
	{
		// Must precede the warp, since x and y are relative to the new page.
		MoveViewport(vx, vy, True);
	}
	if (!moves)
	{
		return;
	}
	TWarpPointerUpdateEvpos(exc->x.elast, dpy, None, Scr.Root, 0, 0, (unsigned)Scr.MyDisplayWidth,
		(unsigned)Scr.MyDisplayHeight, x, y);
}

void CMD_State(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	char *rest = nullptr;
	int n;
	int toggle;

	(void)cond_rc;
	if (fw == nullptr || GetIntegerArguments(action, &rest, &n, 1) != 1)
	{
		return;
	}
	// Keeps the shifts below within 32 bits; state 3, for example, has the mask 8.
	if (n < 0 || n > 31)
	{
		tarq_msg(ERR, "CMD_State", "Illegal state %d\n", n);
		return;
	}
	// Any result other than 1 or 0, including the -1 passed here, flips the bit.
	toggle = ParseToggleArgument(rest, nullptr, -1, 0);
	if (toggle == 1)
	{
		fw->flags.common.user_states |= (1u << n);
	}
	else if (toggle == 0)
	{
		fw->flags.common.user_states &= ~(1u << n);
	}
	else
	{
		fw->flags.common.user_states ^= (1u << n);
	}
}

// The bell only: colorset 11 is left as the user defined it.
void CMD_Beep(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	// A percentage of 0 rings at the keyboard's base volume.
	XBell(dpy, 0);
}
