// Panels: where a panel window opens and collapses, showing and hiding it by sliding, and following its map state.
#include "panel.h"

#include <stdio.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include "Grab.h"
#include "Module.h"
#include "SlideWindow.h"
#include "TScreen.h"
#include "bar.h"
#include "button_tree.h"

namespace {

int max0(int v)
{
	return v > 0 ? v : 0;
}

// The bar window's rectangle in root coordinates; false when it cannot be read.
bool bar_rectangle(int *x, int *y, int *w, int *h)
{
	Window root, child;
	int gx, gy;
	unsigned gw, gh, bw, depth;
	if (!XGetGeometry(Dpy, MyWindow, &root, &gx, &gy, &gw, &gh, &bw, &depth))
	{
		return false;
	}
	XTranslateCoordinates(Dpy, MyWindow, Root, 0, 0, x, y, &child);
	*w = (int)gw;
	*h = (int)gh;
	return true;
}

// A screen-sized rectangle beside the screen, on the side the panel comes from.
void screen_reference(char direction, int *x, int *y, int *w, int *h)
{
	*x = direction == 'l' ? dpw : direction == 'r' ? -dpw : 0;
	*y = direction == 'u' ? dph : direction == 'd' ? -dph : 0;
	*w = dpw;
	*h = dph;
}

// The normal hints of w read afresh (no flags when there are none), with extra flags added, written back.
void add_hint_flags(Window w, long flags, int gravity)
{
	XSizeHints hints;
	long supplied;
	hints.flags = 0;
	if (!XGetWMNormalHints(Dpy, w, &hints, &supplied))
	{
		hints.flags = 0;
	}
	hints.flags |= flags;
	if (flags & PWinGravity)
	{
		hints.win_gravity = gravity;
	}
	if (flags & USPosition)
	{
		TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &hints);
	}
	XSetWMNormalHints(Dpy, w, &hints);
}

// Maps a withdrawn panel out of sight and waits for it to be viewable; false (the button
// redrawn) when it vanished or did not show within the wait.
bool prepare_hidden_panel(button_info *b, Window pw)
{
	XWithdrawWindow(Dpy, pw, screen);
	add_hint_flags(pw, USPosition, 0);
	XWMHints wmh;
	wmh.flags = StateHint;
	wmh.initial_state = NormalState;
	XSetWMHints(Dpy, pw, &wmh);
	XMoveWindow(Dpy, pw, 32767, 32767);
	XMapWindow(Dpy, pw);
	XSync(Dpy, False);
	usleep(1000);
	for (int i = 0; i < 10; i++)
	{
		XWindowAttributes wa;
		if (!XGetWindowAttributes(Dpy, pw, &wa))
		{
			XUnmapWindow(Dpy, pw);
			XSync(Dpy, False);
			RedrawButton(b, 1, nullptr);
			return false;
		}
		if (wa.map_state == IsViewable)
		{
			return true;
		}
		XSync(Dpy, False);
		usleep(100000);
	}
	XUnmapWindow(Dpy, pw);
	XSync(Dpy, False);
	RedrawButton(b, 3, nullptr);
	return false;
}

// The borders of the frame the window manager put around the panel, by the button's settings.
void panel_frame_borders(button_info *b, Window pw, int *lb, int *tb, int *rb, int *bb)
{
	*lb = *tb = *rb = *bb = 0;
	if (b->panel_flags.ignore_lrborder && b->panel_flags.ignore_tbborder)
	{
		return;
	}
	Window anc = GetTopAncestorWindow(Dpy, pw);
	Window root, child;
	int ax, ay, gx, gy, px, py;
	unsigned aw, ah, abw, pww, pwh, pbw, depth;
	if (anc == None || !XGetGeometry(Dpy, anc, &root, &ax, &ay, &aw, &ah, &abw, &depth) ||
		!XGetGeometry(Dpy, pw, &root, &gx, &gy, &pww, &pwh, &pbw, &depth) ||
		!XTranslateCoordinates(Dpy, pw, anc, 0, 0, &px, &py, &child))
	{
		return;
	}
	if (!b->panel_flags.ignore_lrborder)
	{
		*lb = max0(px) + (int)abw;
		*rb = max0((int)aw + (int)abw - (px + (int)pww)) + (int)abw;
	}
	if (!b->panel_flags.ignore_tbborder)
	{
		*tb = max0(py) + (int)abw;
		*bb = max0((int)ah + (int)abw - (py + (int)pwh)) + (int)abw;
	}
}

} // namespace

void place_panel(int get_big, button_info *b, int lb, int tb, int rb, int bb, int rx, int ry, int rw, int rh, int *x,
	int *y, int *w, int *h)
{
	int ftb = 0, fbb = 0, flb = 0, frb = 0;
	if (b->panel_flags.buttons_tbborder)
	{
		ftb = button_tborder;
		fbb = button_bborder;
	}
	if (b->panel_flags.buttons_lrborder)
	{
		flb = button_lborder;
		frb = button_rborder;
	}
	int pw = (int)b->w, ph = (int)b->h;
	*x = *y = 0;
	if (b->relative_x)
	{
		*x = b->panel_flags.relative_x_pixel ? b->relative_x : b->relative_x * rw / 100;
	}
	if (b->relative_y)
	{
		*y = b->panel_flags.relative_y_pixel ? b->relative_y : b->relative_y * rh / 100;
	}
	switch (b->slide_direction)
	{
	case 'u':
	case 'd':
		switch (b->slide_position)
		{
		case 'c':
			*x += rx + (rw - pw - rb + lb + frb - flb) / 2;
			break;
		case 'l':
			*x += rx + lb - flb;
			break;
		case 'r':
			*x += rx + rw - pw - rb + frb;
			break;
		default:
			break;
		}
		*w = pw;
		if (b->slide_direction == 'u')
		{
			*y += get_big ? ry - ph - bb - ftb : ry - bb - ftb;
		}
		else
		{
			*y += ry + rh + tb + fbb;
		}
		*h = get_big ? ph : 0;
		break;
	case 'l':
	case 'r':
		switch (b->slide_position)
		{
		case 'c':
			*y += ry + (rh - ph + tb - bb + fbb - ftb) / 2;
			break;
		case 'l':
			*y += ry + tb - ftb;
			break;
		case 'r':
			*y += ry + rh - ph - bb + fbb;
			break;
		default:
			break;
		}
		*h = ph;
		if (b->slide_direction == 'l')
		{
			*x += get_big ? rx - pw - rb - flb : rx - rb - flb;
		}
		else
		{
			*x += rx + rw + lb + frb;
		}
		*w = get_big ? pw : 0;
		break;
	default:
		*w = pw;
		*h = ph;
		break;
	}
}

void GetPanelGeometry(int get_big, button_info *b, int lb, int tb, int rb, int bb, int *x, int *y, int *w, int *h)
{
	int rx = 0, ry = 0, rw = 0, rh = 0;
	switch (b->slide_context)
	{
	case 'b': {
		int bx, by, px, py, f;
		buttonInfo(b, &bx, &by, &px, &py, &f);
		Window child;
		XTranslateCoordinates(Dpy, MyWindow, Root, bx, by, &rx, &ry, &child);
		rw = buttonWidth(b);
		rh = buttonHeight(b);
		break;
	}
	case 'm':
		if (!bar_rectangle(&rx, &ry, &rw, &rh))
		{
			screen_reference(b->slide_direction, &rx, &ry, &rw, &rh);
		}
		break;
	default:
		screen_reference(b->slide_direction, &rx, &ry, &rw, &rh);
		break;
	}
	place_panel(get_big, b, lb, tb, rb, bb, rx, ry, rw, rh, x, y, w, h);
}

int panel_step_delay(int steps, int delay_ms)
{
	// The window manager drops a module that stops reading for too long: one slide blocks the bar
	// for the budget at most.
	if (steps > 0 && delay_ms > PANEL_SLIDE_BUDGET_MS / steps)
	{
		return PANEL_SLIDE_BUDGET_MS / steps;
	}
	return delay_ms;
}

void HandlePanelPress(button_info *b)
{
	Window pw = b->PanelWin;
	int steps = b->slide_steps;
	XWindowAttributes wa;
	bool shown = XGetWindowAttributes(Dpy, pw, &wa) && wa.map_state == IsViewable;
	// So that the window manager keeps the panel where the bar puts it.
	add_hint_flags(pw, PWinGravity, StaticGravity);
	bool measured = false;
	if (shown)
	{
		Window root, child;
		unsigned depth;
		if (XGetGeometry(Dpy, pw, &root, &b->x, &b->y, &b->w, &b->h, &b->bw, &depth))
		{
			XTranslateCoordinates(Dpy, pw, Root, 0, 0, &b->x, &b->y, &child);
			measured = true;
		}
	}
	if (!measured)
	{
		shown = false;
		if (!prepare_hidden_panel(b, pw))
		{
			return;
		}
	}

	MyXGrabServer(Dpy);
	int lb, tb, rb, bb;
	panel_frame_borders(b, pw, &lb, &tb, &rb, &bb);
	int sx, sy, sw, sh, ex, ey, ew, eh;
	GetPanelGeometry(shown, b, lb, tb, rb, bb, &sx, &sy, &sw, &sh);
	GetPanelGeometry(!shown, b, lb, tb, rb, bb, &ex, &ey, &ew, &eh);
	MyXUngrabServer(Dpy);
	if (shown && (b->x != sx || b->y != sy || (int)b->w != sw || (int)b->h != sh))
	{
		// Moved or resized by the user: it goes at once.
		steps = 0;
	}
	b->newflags.panel_mapped = !shown;
	// The desk move is relative: 0 keeps a panel that is not sticky on the desk it is on.
	char cmd[96];
	snprintf(cmd, sizeof(cmd), "Silent WindowId 0x%08x (!Sticky) MoveToDesk 0", (unsigned)pw);
	SendText(fd, cmd, pw);
	SlideWindow(Dpy, pw, sx, sy, sw, sh, ex, ey, ew, eh, steps, panel_step_delay(steps, b->slide_delay_ms), nullptr,
		b->panel_flags.smooth, !(b->swallow & SWALLOW_NO_HINTS));
	if (shown)
	{
		XUnmapWindow(Dpy, pw);
	}
	button_info *current = CurrentButton;
	CurrentButton = nullptr;
	RedrawButton(b, 3, nullptr);
	CurrentButton = current;
	XSync(Dpy, False);
	usleep(250000);
}

void handle_panel_map(XEvent *ev)
{
	Window w = ev->type == MapNotify ? ev->xmap.window : ev->xunmap.window;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (b->flags.b_Panel && b->PanelWin == w)
		{
			b->newflags.panel_mapped = ev->type == MapNotify;
			RedrawButton(b, 3, nullptr);
			return;
		}
	}
}
