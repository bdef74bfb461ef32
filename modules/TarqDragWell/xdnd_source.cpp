// XDND drag source: the drag state machine, and the loop that feeds it pointer events, answers and the data request.
#include "xdnd_source.h"

#include "PropertyBatch.h"

#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>

#include <X11/Xatom.h>

#include "Target.h"
#include "XError.h"

XdndAtoms xdndAtoms;

namespace {

// Set by the error handler when a window of the drag vanished.
bool xdnd_bad_window;

void out(DragSource *ds, Atom type, long l0, long l1, long l2, long l3, long l4)
{
	ds->outbox.push_back({ds->dropTargWin, type, {l0, l1, l2, l3, l4}});
}

void send_enter(DragSource *ds)
{
	long types[3] = {(long)None, (long)None, (long)None};
	for (size_t i = 0; i < 3 && i < ds->types.size(); i++)
	{
		types[i] = (long)ds->types[i];
	}
	long l1 = ((long)(ds->targetVersion & 0xff) << 24) | (ds->types.size() > 3 ? 1 : 0);
	out(ds, ds->atomSel.xdndEnter, (long)ds->dragSrcWin, l1, types[0], types[1], types[2]);
}

void send_position(DragSource *ds, int x, int y, Time t, Atom action)
{
	out(ds, ds->atomSel.xdndPosition, (long)ds->dragSrcWin, 0, ((long)(x & 0xffff) << 16) | (y & 0xffff), (long)t,
		(long)action);
}

void send_leave(DragSource *ds)
{
	out(ds, ds->atomSel.xdndLeave, (long)ds->dragSrcWin, 0, 0, 0, 0);
}

void send_drop(DragSource *ds, Time t)
{
	out(ds, ds->atomSel.xdndDrop, (long)ds->dragSrcWin, 0, (long)t, 0, 0);
	ds->dropSent = true;
}

} // namespace

int cursorInRect(const DragSource *ds, int x, int y)
{
	return ds->rx < x && x < ds->rx + ds->w && ds->ry < y && y < ds->ry + ds->h;
}

void xdnd_motion(DragSource *ds, bool same_child, Window client, int client_version, int x, int y, Time t)
{
	if (!same_child)
	{
		if (ds->state & XDND_OVER_TARGET)
		{
			send_leave(ds);
		}
		// what a status of the old target said does not hold for the next one
		ds->state = 0;
		ds->dropTargWin = client;
		if (client == None || client_version < 0)
		{
			return;
		}
		ds->targetVersion = client_version;
		ds->state |= XDND_OVER_TARGET;
		send_enter(ds);
		ds->cachexRoot = (short)x;
		ds->cacheyRoot = (short)y;
		send_position(ds, x, y, t, ds->action);
		ds->state |= XDND_STATUS_WAIT;
		return;
	}
	if (!(ds->state & XDND_OVER_TARGET))
	{
		return;
	}
	ds->cachexRoot = (short)x;
	ds->cacheyRoot = (short)y;
	if (ds->state & XDND_STATUS_WAIT)
	{
		ds->lastTime = t;
		ds->state |= XDND_POSITION_PENDING;
		return;
	}
	if (!(ds->state & XDND_WANT_ALL_POSITIONS) && cursorInRect(ds, x, y))
	{
		return;
	}
	send_position(ds, x, y, t, ds->action);
	ds->state |= XDND_STATUS_WAIT;
}

void xdnd_release(DragSource *ds, int x, int y, Time t)
{
	if (!(ds->state & XDND_OVER_TARGET))
	{
		ds->done = true;
		return;
	}
	// A release while a status is on its way waits for it, also before the first one: a quick drag would
	// otherwise always be abandoned.
	if (ds->state & XDND_STATUS_WAIT)
	{
		ds->cachexRoot = (short)x;
		ds->cacheyRoot = (short)y;
		ds->lastTime = t;
		ds->state |= XDND_DROP_PENDING;
	}
	else if (!(ds->state & XDND_GOT_STATUS))
	{
		send_leave(ds);
		ds->done = true;
	}
	else if (ds->state & XDND_ACCEPTED)
	{
		send_drop(ds, CurrentTime);
	}
	else
	{
		send_leave(ds);
		ds->done = true;
	}
}

void xdndSrcReceiveStatus(DragSource *ds, const long l[5])
{
	if ((Window)l[0] != ds->dropTargWin || ds->dropTargWin == None)
	{
		return;
	}
	ds->state |= XDND_GOT_STATUS;
	ds->state = (l[1] & 1) ? (ds->state | XDND_ACCEPTED) : (ds->state & ~XDND_ACCEPTED);
	ds->state = (l[1] & 2) ? (ds->state | XDND_WANT_ALL_POSITIONS) : (ds->state & ~XDND_WANT_ALL_POSITIONS);
	ds->rx = (short)(l[2] >> 16);
	ds->ry = (short)(l[2] & 0xffff);
	ds->w = (short)(l[3] >> 16);
	ds->h = (short)(l[3] & 0xffff);
	if (ds->state & XDND_DROP_PENDING)
	{
		ds->state &= ~(XDND_STATUS_WAIT | XDND_POSITION_PENDING);
		if ((ds->state & XDND_ACCEPTED) && (Atom)l[4] != None)
		{
			ds->state &= ~XDND_DROP_PENDING;
			send_drop(ds, ds->lastTime);
		}
		else
		{
			send_leave(ds);
			ds->done = true;
		}
		return;
	}
	if ((ds->state & XDND_POSITION_PENDING) && (ds->state & XDND_STATUS_WAIT))
	{
		ds->state &= ~XDND_STATUS_WAIT;
		if ((ds->state & XDND_WANT_ALL_POSITIONS) || !cursorInRect(ds, ds->cachexRoot, ds->cacheyRoot))
		{
			ds->state |= XDND_STATUS_WAIT;
			send_position(ds, ds->cachexRoot, ds->cacheyRoot, ds->lastTime, (Atom)l[4]);
		}
		ds->state &= ~XDND_POSITION_PENDING;
		return;
	}
	ds->state &= ~XDND_STATUS_WAIT;
}

void xdnd_finished(DragSource *ds, const long l[5])
{
	if ((Window)l[0] == ds->dropTargWin)
	{
		ds->state = 0;
	}
	ds->done = true;
}

void xdnd_give_up(DragSource *ds)
{
	if ((ds->state & XDND_OVER_TARGET) && !ds->dropSent)
	{
		send_leave(ds);
	}
	ds->done = true;
}

// ---------------------------------------------------------------------------
// On the display.

namespace {

int xdndErrorHandler(Display *dpy, XErrorEvent *e)
{
	if (e->error_code == BadWindow)
	{
		// a target that went away ends the drag, not the module
		xdnd_bad_window = true;
		return 0;
	}
	terror_unexpected_error(dpy, e, "TarqDragWell");
	return 0;
}

void xdndCursorInit(Display *dpy, Window root)
{
	XColor black, white;
	int scr = DefaultScreen(dpy);
	black.pixel = BlackPixel(dpy, scr);
	white.pixel = WhitePixel(dpy, scr);
	XQueryColor(dpy, DefaultColormap(dpy, scr), &black);
	XQueryColor(dpy, DefaultColormap(dpy, scr), &white);
	for (XdndCursor *c = xdndCursors; c->w; c++)
	{
		Pixmap image = XCreateBitmapFromData(dpy, root, (const char *)c->imageData, c->w, c->h);
		Pixmap mask = XCreateBitmapFromData(dpy, root, (const char *)c->maskData, c->w, c->h);
		c->cursor = XCreatePixmapCursor(dpy, image, mask, &black, &white, c->x, c->y);
		XFreePixmap(dpy, image);
		XFreePixmap(dpy, mask);
		c->action = XInternAtom(dpy, c->actionStr, False);
	}
}

void flush_outbox(DragSource *ds)
{
	for (const XdndOut &o : ds->outbox)
	{
		if (o.target == None)
		{
			continue;
		}
		if (o.type == ds->atomSel.xdndDrop)
		{
			XSetSelectionOwner(ds->display, ds->atomSel.xdndSelection, ds->dragSrcWin, CurrentTime);
		}
		XEvent ev;
		memset(&ev, 0, sizeof(ev));
		ev.xclient.type = ClientMessage;
		ev.xclient.display = ds->display;
		ev.xclient.window = o.target;
		ev.xclient.message_type = o.type;
		ev.xclient.format = 32;
		for (int i = 0; i < 5; i++)
		{
			ev.xclient.data.l[i] = o.l[i];
		}
		XSendEvent(ds->display, o.target, False, NoEventMask, &ev);
	}
	ds->outbox.clear();
	XFlush(ds->display);
}

// The data request: the data with its final zero byte, under the requested type, into the property the requestor
// named on its own window. Toolkits ask from a selection window of their own, not from the drop window, so any
// requestor is answered once the drop went out (before it, only the target under the pointer).
void answer_selection_request(DragSource *ds, const XSelectionRequestEvent &req, const std::string &data)
{
	if (req.selection != ds->atomSel.xdndSelection || (!ds->dropSent && req.requestor != ds->dropTargWin))
	{
		return;
	}
	Atom property = req.property != None ? req.property : req.target;
	ds->dropTargProperty = property;
	XChangeProperty(ds->display, req.requestor, property, req.target, 8, PropModeReplace,
		(const unsigned char *)data.c_str(), (int)data.size() + 1);
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	ev.xselection.type = SelectionNotify;
	ev.xselection.display = ds->display;
	ev.xselection.requestor = req.requestor;
	ev.xselection.selection = req.selection;
	ev.xselection.target = req.target;
	ev.xselection.property = property;
	ev.xselection.time = req.time;
	XSendEvent(ds->display, req.requestor, False, NoEventMask, &ev);
	XFlush(ds->display);
}

// The next event, waiting at most until deadline_ms (a monotonic time; 0: no limit); false on timeout.
bool next_event(Display *dpy, XEvent *ev, long long deadline_ms)
{
	for (;;)
	{
		if (XPending(dpy))
		{
			XNextEvent(dpy, ev);
			return true;
		}
		struct timeval tv, *tvp = nullptr;
		if (deadline_ms)
		{
			struct timespec now;
			clock_gettime(CLOCK_MONOTONIC, &now);
			long long left = deadline_ms - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
			if (left <= 0)
			{
				return false;
			}
			tv.tv_sec = left / 1000;
			tv.tv_usec = (left % 1000) * 1000;
			tvp = &tv;
		}
		fd_set in;
		FD_ZERO(&in);
		FD_SET(ConnectionNumber(dpy), &in);
		select(ConnectionNumber(dpy) + 1, &in, nullptr, nullptr, tvp);
	}
}

long long now_ms(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void send_back_release(Display *dpy, XEvent *ev)
{
	XSendEvent(dpy, ev->xbutton.window, False, ButtonReleaseMask, ev);
	XFlush(dpy);
}

} // namespace

void xdndInit(Display *dpy, Window root)
{
	xdndCursorInit(dpy, root);
	const char *names[16] = {"XdndAware", "XdndEnter", "XdndLeave", "XdndStatus", "XdndSelection", "XdndPosition",
		"XdndDrop", "XdndFinished", "XdndActionCopy", "XdndActionMove", "XdndActionLink", "XdndActionAsk",
		"XdndActionPrivate", "XdndTypeList", "XdndActionList", "XdndActionDescription"};
	Atom atoms[16];
	XInternAtoms(dpy, (char **)names, 16, False, atoms);
	memcpy(&xdndAtoms, atoms, sizeof(atoms));
	XSetErrorHandler(xdndErrorHandler);
}

void dragSrcInit(DragSource *ds, Display *dpy, Window root, Window srcwin)
{
	ds->display = dpy;
	ds->rootWindow = root;
	ds->dragSrcWin = srcwin;
	ds->cursors = xdndCursors;
	ds->atomSel = xdndAtoms;
	ds->state = 0;
}

int xdndSrcQueryDndAware(DragSource *ds, Window window, int *version, Atom *)
{
	unsigned long n = 0;
	unsigned char *data =
		TGetCheckedProperty(ds->display, window, ds->atomSel.xdndAware, XA_ATOM, 32, 1, 0x8000000L, false, &n);
	int ok = 0;
	if (data)
	{
		long theirs = ((long *)data)[0];
		*version = theirs < ds->version ? (int)theirs : ds->version;
		ok = 1;
	}
	if (data)
	{
		XFree(data);
	}
	return ok;
}

void xdndSrcDoDrag(DragSource *ds, Window srcwin, Atom action, const Atom *typelist, const std::string &data)
{
	Display *dpy = ds->display;
	ds->dragSrcWin = srcwin;
	ds->action = action;
	ds->types.clear();
	for (const Atom *t = typelist; t && *t != None; t++)
	{
		ds->types.push_back(*t);
	}
	ds->state = 0;
	ds->done = false;
	ds->dropSent = false;
	ds->dropTargWin = None;
	ds->outbox.clear();
	xdnd_bad_window = false;
	if (ds->dragHalo == 0)
	{
		ds->dragHalo = 4.0f;
	}
	// the drag starts only once the pointer has left the halo around its first motion
	XEvent ev;
	bool have_start = false;
	int sx = 0, sy = 0;
	for (;;)
	{
		XMaskEvent(dpy, ButtonReleaseMask | PointerMotionMask | ButtonMotionMask, &ev);
		if (ev.type == ButtonRelease)
		{
			send_back_release(dpy, &ev);
			return;
		}
		if (ev.type != MotionNotify)
		{
			continue;
		}
		if (!have_start)
		{
			have_start = true;
			sx = ev.xmotion.x_root;
			sy = ev.xmotion.y_root;
			continue;
		}
		float dx = (float)(ev.xmotion.x_root - sx), dy = (float)(ev.xmotion.y_root - sy);
		if (dx * dx + dy * dy > ds->dragHalo * ds->dragHalo)
		{
			break;
		}
	}
	XGrabPointer(dpy, ds->rootWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
			ButtonMotionMask, GrabModeAsync, GrabModeAsync, None, ds->cursors[0].cursor, CurrentTime);
	// The first motion seen decides the first target: when the pointer has already reached a target by the
	// time the drag starts, taking the window under it as the last one seen would never enter that target.
	Window root_r, last_child = None;
	int rx, ry, wx, wy;
	unsigned int mask;
	long long deadline = 0;
	bool grabbed = true;
	while (!ds->done && !xdnd_bad_window)
	{
		XAllowEvents(dpy, SyncPointer, CurrentTime);
		if (!next_event(dpy, &ev, deadline))
		{
			// released, and the target stopped answering
			xdnd_give_up(ds);
			flush_outbox(ds);
			break;
		}
		switch (ev.type)
		{
		case MotionNotify:
		{
			if (!grabbed)
			{
				break;
			}
			Window child = None;
			if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root_r, &child, &rx, &ry, &wx, &wy, &mask))
			{
				rx = ry = 0;
				child = None;
			}
			bool same = child == last_child;
			Window client = None;
			int version = -1;
			if (!same)
			{
				last_child = child;
				if (child != None)
				{
					client = tarqlib_client_window(dpy, child);
					if (client != None && !xdndSrcQueryDndAware(ds, client, &version, nullptr))
					{
						version = -1;
					}
				}
			}
			xdnd_motion(ds, same, client, version, rx, ry, ev.xmotion.time);
			break;
		}
		case ButtonRelease:
			xdnd_release(ds, ev.xbutton.x_root, ev.xbutton.y_root, ev.xbutton.time);
			XUngrabPointer(dpy, CurrentTime);
			grabbed = false;
			deadline = now_ms() + 5000;
			break;
		case SelectionRequest:
			answer_selection_request(ds, ev.xselectionrequest, data);
			break;
		case ClientMessage:
			if (ev.xclient.format != 32)
			{
				// the drag's messages carry 32-bit words: another format's words are no values of the target
				break;
			}
			if (ev.xclient.message_type == ds->atomSel.xdndStatus)
			{
				xdndSrcReceiveStatus(ds, ev.xclient.data.l);
			}
			else if (ev.xclient.message_type == ds->atomSel.xdndFinished)
			{
				xdnd_finished(ds, ev.xclient.data.l);
			}
			else
			{
				fprintf(stderr, "xdndDrag:Unknown client message in dragSource\n");
			}
			break;
		default:
			break;
		}
		flush_outbox(ds);
	}
	if (grabbed)
	{
		XUngrabPointer(dpy, CurrentTime);
	}
	XFlush(dpy);
	ds->state = 0;
}
