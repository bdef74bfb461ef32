// Pager X event dispatch, scroll flow control, and the desk, page and scroll commands that clicks and drags send.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdio.h>

#include "Module.h"
#include "TEvent.h"
#include "pager.h"

int MyVx, MyVy;

void discard_events(int event_type, Window w, XEvent *last_ev)
{
	XEvent ev;
	XSync(dpy, False);
	while (TCheckTypedWindowEvent(dpy, w, event_type, &ev))
	{
		if (last_ev != NULL)
		{
			*last_ev = ev;
		}
	}
}

// ---------------------------------------------------------------------------
// Desk and page switching.

void SwitchToDesk(int Desk)
{
	char command[64];
	snprintf(command, sizeof(command), "GotoDesk 0 %d", Desk + desk1);
	SendText(fd, command, 0);
}

namespace {

// The page column and row under (x, y) in a view of ww x wh showing a whole desk; false for a view laid out empty,
// where the page cannot be computed.
bool page_under(int x, int y, int ww, int wh, int *vx, int *vy)
{
	if (ww <= 0 || wh <= 0)
	{
		return false;
	}
	*vx = (int)((long)x * Scr.VWidth / ((long)ww * Scr.MyDisplayWidth));
	*vy = (int)((long)y * Scr.VHeight / ((long)wh * Scr.MyDisplayHeight));
	return true;
}

// The pointer position relative to w (the query's result is not tested, as the position is used anyway).
void pointer_in(Window w, int *x, int *y)
{
	Window root, child;
	int rx, ry;
	unsigned mask;
	*x = *y = 0;
	TQueryPointer(dpy, w, &root, &child, &rx, &ry, x, y, &mask);
}

} // namespace

void SwitchToDeskAndPage(int Desk, XEvent *Event)
{
	int vx, vy;
	if (!page_under(Event->xbutton.x, Event->xbutton.y, desk_w, desk_h, &vx, &vy))
	{
		return;
	}
	char command[96];
	if (Desk + desk1 == Scr.CurrentDesk)
	{
		vx = vx < 0 ? 0 : vx;
		vy = vy < 0 ? 0 : vy;
		if (vx * Scr.MyDisplayWidth > Scr.VxMax)
		{
			vx = Scr.VxMax / Scr.MyDisplayWidth;
		}
		if (vy * Scr.MyDisplayHeight > Scr.VyMax)
		{
			vy = Scr.VyMax / Scr.MyDisplayHeight;
		}
		snprintf(command, sizeof(command), "GotoPage %d %d", vx, vy);
	}
	else
	{
		Scr.Vx = vx * Scr.MyDisplayWidth;
		Scr.Vy = vy * Scr.MyDisplayHeight;
		snprintf(command, sizeof(command), "GotoDeskAndPage %d %d %d", Desk + desk1, vx, vy);
	}
	SendText(fd, command, 0);
}

void IconSwitchPage(XEvent *Event)
{
	int vx, vy;
	if (!page_under(Event->xbutton.x, Event->xbutton.y, icon_w, icon_h, &vx, &vy))
	{
		return;
	}
	char command[64];
	snprintf(command, sizeof(command), "GotoPage %d %d", vx, vy);
	SendText(fd, command, 0);
}

void Scroll(int window_w, int window_h, int x, int y, int Desk, int do_scroll_icon)
{
	(void)do_scroll_icon;
	if (Desk >= 0 && Desk + desk1 != Scr.CurrentDesk)
	{
		return;
	}
	int adjx = desk_w / (Scr.VxMax / Scr.MyDisplayWidth + 1);
	int adjy = desk_h / (Scr.VyMax / Scr.MyDisplayHeight + 1);
	x -= adjx / 2;
	y -= adjy / 2;
	x = x < 0 ? 0 : x;
	y = y < 0 ? 0 : y;
	if (x > window_w - adjx)
	{
		x = window_w - adjx;
	}
	if (y > window_h - adjy)
	{
		y = window_h - adjy;
	}
	int sx = window_w != 0 ? (int)((long)x * Scr.VWidth / window_w) - MyVx : 0;
	int sy = window_h != 0 ? (int)((long)y * Scr.VHeight / window_h) - MyVy : 0;
	if (sx == 0 && sy == 0)
	{
		return;
	}
	do_scroll(sx, sy, 0, 0);
	MyVx += sx;
	MyVy += sy;
	MyVx = MyVx < 0 ? 0 : MyVx;
	MyVy = MyVy < 0 ? 0 : MyVy;
}

// ---------------------------------------------------------------------------
// Event dispatch.

int TarqErrorHandler(Display *d, XErrorEvent *ev)
{
	(void)d;
	(void)ev;
	error_occured = 1;
	return 0;
}

XRectangle get_expose_bound(XEvent *Event)
{
	int x1 = Event->xexpose.x, y1 = Event->xexpose.y;
	int x2 = x1 + Event->xexpose.width, y2 = y1 + Event->xexpose.height;
	Window w = Event->xexpose.window;
	while (TCheckTypedWindowEvent(dpy, w, Expose, Event))
	{
		x1 = x1 < Event->xexpose.x ? x1 : Event->xexpose.x;
		y1 = y1 < Event->xexpose.y ? y1 : Event->xexpose.y;
		int ex2 = Event->xexpose.x + Event->xexpose.width, ey2 = Event->xexpose.y + Event->xexpose.height;
		x2 = x2 > ex2 ? x2 : ex2;
		y2 = y2 > ey2 ? y2 : ey2;
	}
	XRectangle r = {(short)x1, (short)y1, (unsigned short)(x2 - x1), (unsigned short)(y2 - y1)};
	return r;
}

void HandleEnterNotify(XEvent *Event)
{
	if (!ShowBalloons && !do_focus_on_enter)
	{
		return;
	}
	int is_icon_view = 0;
	PagerWindow *t = window_of_view(Event->xcrossing.window, &is_icon_view);
	if (t == NULL)
	{
		return;
	}
	if (ShowBalloons)
	{
		MapBalloonWindow(t, is_icon_view);
	}
	if (do_focus_on_enter)
	{
		SendText(fd, "Silent FlipFocus NoWarp", t->w);
	}
}

namespace {

bool desks_hidden;

// While the pager is wholly covered, its desks are unmapped: nothing of them can be seen, and the server then
// revalidates no miniature when a window above the pager goes or one of its thousands of miniatures is destroyed
// (each of those walked every miniature of the desk). Mapped again as soon as any of the pager shows, the desks
// and their miniatures are exposed and drawn as after any exposure.
void hide_desks(bool hide)
{
	if (hide == desks_hidden)
	{
		return;
	}
	desks_hidden = hide;
	for (int i = 0; i < ndesks; i++)
	{
		if (Desks[i].w == None)
		{
			continue;
		}
		if (hide)
		{
			XUnmapWindow(dpy, Desks[i].w);
		}
		else
		{
			XMapWindow(dpy, Desks[i].w);
		}
	}
}

} // namespace

void HandleExpose(XEvent *Event)
{
	Window ew = Event->xexpose.window;
	for (int i = 0; i < ndesks; i++)
	{
		if (ew == Desks[i].w || ew == Desks[i].title_w)
		{
			XRectangle r = get_expose_bound(Event);
			DrawGrid(i, 0, ew, &r);
			return;
		}
	}
	if (ew == Scr.balloon_w && ew != None)
	{
		DrawInBalloonWindow(Scr.balloon_desk);
		return;
	}
	if (ew == icon_win)
	{
		DrawIconGrid(0);
	}
	int is_icon_view = 0;
	PagerWindow *t = window_of_view(ew, &is_icon_view);
	if (t != NULL && !is_icon_view)
	{
		LabelWindow(t);
		PictureWindow(t);
		BorderWindow(t);
	}
	else if (t != NULL)
	{
		LabelIconWindow(t);
		PictureIconWindow(t);
		BorderIconWindow(t);
	}
	discard_events(Expose, ew, NULL);
}

namespace {

// Scroll arguments of a viewport drag: the press and every icon-window step follow the current desk whatever
// the first shown desk is, so the pager scrolls in every desk range.
int current_desk_index()
{
	return Scr.CurrentDesk - desk1;
}

void handle_key(XEvent *Event)
{
	char buf[1];
	KeySym keysym;
	XLookupString(&Event->xkey, buf, sizeof(buf), &keysym, NULL);
	const char *command = NULL;
	switch (keysym)
	{
	case XK_Left:
		command = "Scroll -100 0";
		break;
	case XK_Up:
		command = "Scroll 0 -100";
		break;
	case XK_Right:
		command = "Scroll 100 0";
		break;
	case XK_Down:
		command = "Scroll 0 100";
		break;
	default:
		ExitPager();
		return;
	}
	SendText(fd, command, 0);
}

void handle_press(XEvent *Event)
{
	do_ignore_next_button_release = 0;
	if (ShowBalloons)
	{
		UnmapBalloonWindow();
	}
	unsigned button = Event->xbutton.button;
	if ((button == Button2 || (button == Button3 && (Event->xbutton.state & Mod1Mask))) &&
		Event->xbutton.subwindow != None)
	{
		MoveWindow(Event);
		return;
	}
	if (button != Button3)
	{
		return;
	}
	MyVx = Scr.Vx;
	MyVy = Scr.Vy;
	for (int i = 0; i < ndesks; i++)
	{
		if (Event->xbutton.window == Desks[i].w)
		{
			int x, y;
			pointer_in(Desks[i].w, &x, &y);
			Scroll(desk_w, desk_h, x, y, current_desk_index(), 0);
			if (Scr.CurrentDesk != i + desk1)
			{
				SwitchToDesk(i);
			}
			break;
		}
	}
	if (Event->xbutton.window == icon_win)
	{
		int x, y;
		pointer_in(icon_win, &x, &y);
		Scroll(icon_w, icon_h, x, y, -1, 1);
	}
}

void handle_release(XEvent *Event)
{
	if (do_ignore_next_button_release)
	{
		do_ignore_next_button_release = 0;
		return;
	}
	unsigned button = Event->xbutton.button;
	Window w = Event->xbutton.window;
	if (button == Button3)
	{
		for (int i = 0; i < ndesks; i++)
		{
			if (w == Desks[i].w)
			{
				int x, y;
				pointer_in(Desks[i].w, &x, &y);
				Scroll(desk_w, desk_h, x, y, i, 0);
			}
		}
		if (w == icon_win)
		{
			int x, y;
			pointer_in(icon_win, &x, &y);
			Scroll(icon_w, icon_h, x, y, -1, 1);
		}
		do_scroll(0, 0, 1, 0);
	}
	else if (button == Button1 || button == Button2)
	{
		for (int i = 0; i < ndesks; i++)
		{
			if (w == Desks[i].w)
			{
				SwitchToDeskAndPage(i, Event);
			}
			else if (w == Desks[i].title_w)
			{
				SwitchToDesk(i);
			}
		}
		if (w == icon_win)
		{
			IconSwitchPage(Event);
		}
	}
	if (is_transient)
	{
		ExitPager();
	}
}

void handle_motion(XEvent *Event)
{
	do_ignore_next_button_release = 0;
	while (TCheckMaskEvent(dpy, PointerMotionMask | ButtonMotionMask, Event))
	{
	}
	if (!(Event->xmotion.state & Button3Mask))
	{
		return;
	}
	Window w = Event->xmotion.window;
	for (int i = 0; i < ndesks; i++)
	{
		if (w == Desks[i].w)
		{
			int x, y;
			pointer_in(Desks[i].w, &x, &y);
			Scroll(desk_w, desk_h, x, y, i, 0);
		}
	}
	if (w == icon_win)
	{
		int x, y;
		pointer_in(icon_win, &x, &y);
		Scroll(icon_w, icon_h, x, y, -1, 1);
	}
}

} // namespace

void DispatchEvent(XEvent *Event)
{
	switch (Event->type)
	{
	case KeyPress:
		if (is_transient)
		{
			handle_key(Event);
		}
		break;
	case ButtonPress:
		handle_press(Event);
		break;
	case ButtonRelease:
		handle_release(Event);
		break;
	case MotionNotify:
		handle_motion(Event);
		break;
	case EnterNotify:
		HandleEnterNotify(Event);
		break;
	case LeaveNotify:
		if (ShowBalloons)
		{
			UnmapBalloonWindow();
		}
		break;
	case Expose:
		HandleExpose(Event);
		break;
	case ConfigureNotify:
	{
		Window w = Event->xconfigure.window;
		discard_events(ConfigureNotify, w, Event);
		if (w != icon_win)
		{
			discard_events(Expose, w, NULL);
			ReConfigure();
		}
		break;
	}
	case VisibilityNotify:
		if (Event->xvisibility.window == Scr.Pager_w && Scr.Pager_w != Scr.Root)
		{
			hide_desks(Event->xvisibility.state == VisibilityFullyObscured);
		}
		break;
	case ClientMessage:
		if (Event->xclient.format == 32 && (Atom)Event->xclient.data.l[0] == wm_del_win)
		{
			ExitPager();
		}
		break;
	default:
		break;
	}
}
