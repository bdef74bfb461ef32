// Pager dragging: a miniature follows the pointer across the desks, and the drop becomes window-manager commands.
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "Module.h"
#include "TEvent.h"
#include "pager.h"
#include "pager_draw.h"
#include "pager_layout.h"

namespace {

// Lets the user drag a window's miniature and turns the result into commands for the window
// manager. MoveWindow handles the desk views and passes icon views on to IconMoveWindow; both run
// drag_loop, which leaves the last pointer position and the outcome in a DragState. If the pointer
// left the pager, the window manager takes over the move. Otherwise the drop point is mapped back
// to desktop pixels, bounded and sent with SendText, while the miniature is moved or reparented to
// match.
bool is_set(const PagerWindow *t, cwf_field f)
{
	return cwf_get(t->flags, f) != 0;
}

bool desk_sticky(const PagerWindow *t)
{
	return is_set(t, CWF_IS_STICKY_ACROSS_DESKS) ||
		(is_set(t, CWF_IS_ICONIFIED) && is_set(t, CWF_IS_ICON_STICKY_ACROSS_DESKS));
}

bool movable(const PagerWindow *t)
{
	return (t->allowed_actions & CWA_IS_MOVABLE) != 0;
}

int iabs(int v)
{
	return v < 0 ? -v : v;
}

// The drag loop shared by both kinds of drag: reads events until the release or until the pointer leaves
// (bounds w x h, 5 pixels of slack). translate turns an event position into the window the bounds are of.
struct DragState
{
	// x and y are the last pointer position, xi and yi that of the first motion event.
	int x = 0, y = 0, xi = 0, yi = 0;
	// moved stays 0 for a plain click; keep_moving means the pointer left the bounds with the
	// button still down.
	int moved = 0, keep_moving = 0;
};

// x1 and y1 are where the view was grabbed; subtracting them keeps that point under the pointer.
// move_before_test only chooses the order of the move and the bounds test; the view is moved
// either way.
void drag_loop(XEvent *Event, Window view, int x1, int y1, int bound_w, int bound_h, bool translate,
	bool move_before_test, DragState *s)
{
	int finished = 0;
	while (!finished)
	{
		// Expose events are taken too, so uncovered parts are repainted while the drag runs.
		TMaskEvent(dpy, ButtonReleaseMask | ButtonMotionMask | ExposureMask, Event);
		if (Event->type == MotionNotify || Event->type == ButtonRelease)
		{
			int ex = Event->type == MotionNotify ? Event->xmotion.x : Event->xbutton.x;
			int ey = Event->type == MotionNotify ? Event->xmotion.y : Event->xbutton.y;
			if (translate)
			{
				Window child;
				XTranslateCoordinates(dpy, Event->xany.window, Scr.Pager_w, ex, ey, &s->x, &s->y, &child);
			}
			else
			{
				s->x = ex;
				s->y = ey;
			}
			// A release ends the drag wherever it happens; the bounds are tested only for motion.
			if (Event->type == ButtonRelease)
			{
				XMoveWindow(dpy, view, s->x - x1, s->y - y1);
				finished = 1;
				continue;
			}
			if (!s->moved)
			{
				s->xi = s->x;
				s->yi = s->y;
				s->moved = 1;
			}
			if (move_before_test)
			{
				XMoveWindow(dpy, view, s->x - x1, s->y - y1);
			}
			// With a width of 200, x 205 still counts as inside and 206 as outside.
			if (s->x < -5 || s->y < -5 || s->x > bound_w + 5 || s->y > bound_h + 5)
			{
				s->keep_moving = 1;
				finished = 1;
			}
			if (!move_before_test)
			{
				XMoveWindow(dpy, view, s->x - x1, s->y - y1);
			}
		}
		else if (Event->type == Expose)
		{
			HandleExpose(Event);
		}
	}
	// Both directions must stay under the threshold for a click: at 3, a shift of 2 and 2 is a
	// click, 3 and 0 a move.
	if (s->moved && iabs(s->x - s->xi) < MoveThreshold && iabs(s->y - s->yi) < MoveThreshold)
	{
		s->moved = 0;
	}
}

void hand_over(void)
{
	Window r, c;
	int rx, ry, wx, wy;
	unsigned mask;
	TQueryPointer(dpy, Scr.Root, &r, &c, &rx, &ry, &wx, &wy, &mask);
	// The grab must be gone before the caller sends "Move Pointer", or the window manager could
	// not take the pointer; XSync waits until the server has handled it.
	XUngrabPointer(dpy, CurrentTime);
	XSync(dpy, False);
}

// Keeps a dropped window on the desk, and a desk-sticky one on the screen with 16 pixels showing.
void bound_drop(const PagerWindow *t, int fw, int fh, int *x, int *y)
{
	// x and y count from the current page, so Vx and Vy are added for each comparison. With VWidth
	// 5760 and Vx 1920, an x of 4000 lies past the desk and becomes 3839.
	if (*x + fw + Scr.Vx < 0)
	{
		*x = -Scr.Vx - fw;
	}
	if (*y + fh + Scr.Vy < 0)
	{
		*y = -Scr.Vy - fh;
	}
	if (*x + Scr.Vx >= Scr.VWidth)
	{
		*x = Scr.VWidth - Scr.Vx - 1;
	}
	if (*y + Scr.Vy >= Scr.VHeight)
	{
		*y = Scr.VHeight - Scr.Vy - 1;
	}
	// A sticky window shows on whichever page is current, so it is held to the screen: on a 1920
	// wide display x is at most 1904.
	if (desk_sticky(t))
	{
		if (*x > Scr.MyDisplayWidth - 16)
		{
			*x = Scr.MyDisplayWidth - 16;
		}
		if (*y > Scr.MyDisplayHeight - 16)
		{
			*y = Scr.MyDisplayHeight - 16;
		}
		if (*x < 16 - t->width)
		{
			*x = 16 - t->width;
		}
		if (*y < 16 - t->height)
		{
			*y = 16 - t->height;
		}
	}
}

void send_move(const PagerWindow *t, int x, int y)
{
	char buf[64];
	// The plus sign is always written, so -5 becomes "+-5p": five pixels beyond the left edge, not
	// a distance from the right one.
	snprintf(buf, sizeof(buf), "Silent Move +%dp +%dp", x, y);
	SendText(fd, buf, t->w);
	XSync(dpy, False);
}

void send_to_desk(PagerWindow *t, int desk)
{
	char buf[64];
	snprintf(buf, sizeof(buf), "Silent MoveToDesk 0 %d", desk);
	SendText(fd, buf, t->w);
	// Recorded at once, so the code after the call already sees the new desk.
	t->desk = desk;
}

void flip_focus(const PagerWindow *t)
{
	XSync(dpy, False);
	// Pauses 5 milliseconds between the two syncs, before the focus request follows the earlier
	// commands.
	usleep(5000);
	XSync(dpy, False);
	SendText(fd, "Silent FlipFocus NoWarp", t->w);
}

} // namespace

void MoveWindow(XEvent *Event)
{
	Window sub = Event->xbutton.subwindow;
	int is_icon_view = 0;
	PagerWindow *t = window_of_view(sub, &is_icon_view);
	if (t == NULL || is_icon_view)
	{
		if (t != NULL)
		{
			IconMoveWindow(Event, t);
		}
		return;
	}
	// A window on a desk the pager does not show has no cell in the grid and cannot be dragged.
	int index = t->desk - desk1;
	if (!movable(t) || index < 0 || index >= ndesks)
	{
		return;
	}
	// n and m count the boundaries between pages: three pages across give n 2.
	int n = Scr.VxMax / Scr.MyDisplayWidth, m = Scr.VyMax / Scr.MyDisplayHeight;
	int wx = pager_map(Scr.Vx + t->x, desk_w, n, Scr.VWidth, Scr.MyDisplayWidth);
	int wy = pager_map(Scr.Vy + t->y, desk_h, m, Scr.VHeight, Scr.MyDisplayHeight);
	// Shifts from the desk's cell to the whole pager. With 3 columns and desk_w 100, index 4 is
	// column 1 of row 1 and adds 101 to wx.
	wx += (desk_w + 1) * (index % Columns);
	wy += label_h + (desk_h + label_h + 1) * (index / Columns);
	if (LabelsBelow)
	{
		wy -= label_h;
	}
	// Inside its desk window the view would be clipped at the edge; as a child of the pager window
	// it can cross desks.
	XReparentWindow(dpy, t->PagerView, Scr.Pager_w, wx, wy);
	XRaiseWindow(dpy, t->PagerView);
	Window child;
	int x1, y1;
	XTranslateCoordinates(dpy, Event->xany.window, t->PagerView, Event->xbutton.x, Event->xbutton.y, &x1, &y1,
		&child);
	DragState s;
	drag_loop(Event, t->PagerView, x1, y1, window_w, window_h, true, false, &s);
	if (s.keep_moving)
	{
		int cur = Scr.CurrentDesk;
		// The view goes to the current desk, where the window is about to be moved; if the pager
		// does not show that desk, the view has no place and is destroyed.
		if (cur >= desk1 && cur <= desk2)
		{
			XReparentWindow(dpy, t->PagerView, Desks[cur - desk1].w, 0, 0);
		}
		else
		{
			destroy_view(&t->PagerView);
		}
		hand_over();
		if (t->desk != cur)
		{
			SendText(fd, "Silent MoveToDesk", t->w);
			t->desk = cur;
		}
		SendText(fd, "Silent Raise", t->w);
		SendText(fd, "Silent Move Pointer", t->w);
		return;
	}
	// Each cell is one pixel wider than its desk: with desk_w 100, x 205 is column 2.
	int col = s.x / (desk_w + 1);
	int row = s.y / (desk_h + label_h + 1);
	col = col < 0 ? 0 : (col > Columns - 1 ? Columns - 1 : col);
	row = row < 0 ? 0 : (row > Rows - 1 ? Rows - 1 : row);
	int NewDesk = col + row * Columns;
	while (NewDesk < 0)
	{
		NewDesk += Columns;
		if (NewDesk >= ndesks)
		{
			NewDesk = 0;
		}
	}
	// The last row may be incomplete: with 5 desks in 3 columns, a drop in the empty cell 5 goes
	// one row up to desk 2.
	while (NewDesk >= ndesks)
	{
		NewDesk -= Columns;
		if (NewDesk < 0)
		{
			NewDesk = ndesks - 1;
		}
	}
	int x2, y2;
	// The miniature's corner, not the pointer, decides the position, so x1 and y1 are taken off
	// before the conversion.
	XTranslateCoordinates(dpy, Scr.Pager_w, Desks[NewDesk].w, s.x - x1, s.y - y1, &x2, &y2, &child);
	int x = 0, y = 0;
	// A pager too small to hold its pages has no desktop position for the drop: put the miniature back.
	if (!pager_unmap(x2, desk_w, n, Scr.VWidth, Scr.MyDisplayWidth, Scr.Vx, &x) ||
		!pager_unmap(y2, desk_h, m, Scr.VHeight, Scr.MyDisplayHeight, Scr.Vy, &y))
	{
		XReparentWindow(dpy, t->PagerView, Desks[index].w, t->pager_view_x, t->pager_view_y);
		MoveResizePagerView(t, 1);
		return;
	}
	bound_drop(t, t->frame_width, t->frame_height, &x, &y);
	if (desk_sticky(t))
	{
		NewDesk = Scr.CurrentDesk - desk1;
	}
	int do_switch_desk_later = 0;
	if (NewDesk + desk1 != t->desk)
	{
		if (desk_sticky(t))
		{
			NewDesk = Scr.CurrentDesk - desk1;
			if (t->desk != Scr.CurrentDesk)
			{
				ChangeDeskForWindow(t, Scr.CurrentDesk);
			}
		}
		else if (NewDesk + desk1 == Scr.CurrentDesk)
		{
			// The desk change waits until the move has been sent, so the window reaches the
			// current desk at its new position.
			do_switch_desk_later = 1;
		}
		else
		{
			send_to_desk(t, NewDesk + desk1);
		}
	}
	if (NewDesk >= 0 && NewDesk < ndesks && t->PagerView != None)
	{
		XReparentWindow(dpy, t->PagerView, Desks[NewDesk].w, x2, y2);
		// With a delayed change the old desk number stays until send_to_desk records the new one
		// below.
		if (!do_switch_desk_later)
		{
			t->desk = NewDesk + desk1;
		}
		// Zero sizes mean the whole window, and True asks for an Expose event, which gets the view
		// redrawn.
		XClearArea(dpy, t->PagerView, 0, 0, 0, 0, True);
		if (s.moved)
		{
			send_move(t, x, y);
		}
		else
		{
			// A click sends no move; the view is just put back where its window belongs.
			MoveResizePagerView(t, 1);
		}
		SendText(fd, "Silent Raise", t->w);
	}
	if (do_switch_desk_later)
	{
		send_to_desk(t, NewDesk + desk1);
	}
	if (t->desk == Scr.CurrentDesk)
	{
		flip_focus(t);
	}
	if (is_transient)
	{
		ExitPager();
	}
}

// The icon window shows a single desk, so there is no reparenting and no choice of desk. Event
// positions are used as they arrive, without translation, and an undecorated click or drop ends in
// raise and focus commands.
void IconMoveWindow(XEvent *Event, PagerWindow *t)
{
	if (t == NULL || !movable(t))
	{
		return;
	}
	XRaiseWindow(dpy, t->IconView);
	Window child;
	int x1, y1;
	XTranslateCoordinates(dpy, Event->xany.window, t->IconView, Event->xbutton.x, Event->xbutton.y, &x1, &y1,
		&child);
	DragState s;
	drag_loop(Event, t->IconView, x1, y1, icon_w, icon_h, false, true, &s);
	if (s.keep_moving)
	{
		hand_over();
		SendText(fd, "Silent Raise", t->w);
		SendText(fd, "Silent Move Pointer", t->w);
	}
	else
	{
		int n = Scr.VxMax / Scr.MyDisplayWidth, m = Scr.VyMax / Scr.MyDisplayHeight;
		int x = 0, y = 0;
		// An icon window too small to hold its pages: the miniature goes back and nothing is sent.
		if (!pager_unmap(s.x - x1, icon_w, n, Scr.VWidth, Scr.MyDisplayWidth, Scr.Vx, &x) ||
			!pager_unmap(s.y - y1, icon_h, m, Scr.VHeight, Scr.MyDisplayHeight, Scr.Vy, &y))
		{
			MoveResizePagerView(t, 1);
			return;
		}
		// Bounded by the icon's size, where MoveWindow uses the frame's.
		bound_drop(t, t->icon_width, t->icon_height, &x, &y);
		if (s.moved)
		{
			send_move(t, x, y);
		}
		else
		{
			MoveResizePagerView(t, 1);
		}
		SendText(fd, "Silent Raise", t->w);
		SendText(fd, "Silent FlipFocus NoWarp", t->w);
	}
	if (is_transient)
	{
		ExitPager();
	}
}
