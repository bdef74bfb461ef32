// Test client: an XDND target window that logs the messages it gets and accepts or rejects drops as told.
// Usage: xdnd_target X Y accept|reject|silent; prints "ready 0x<window>" once mapped, then one line per message.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
	if (argc < 4)
		return 2;
	Display *d = XOpenDisplay(nullptr);
	if (!d)
		return 2;
	setvbuf(stdout, nullptr, _IOLBF, 0);
	const char *mode = argv[3];
	Window root = DefaultRootWindow(d);
	XSetWindowAttributes a;
	a.override_redirect = True;
	a.background_pixel = WhitePixel(d, 0);
	Window w = XCreateWindow(d, root, atoi(argv[1]), atoi(argv[2]), 200, 200, 0, CopyFromParent, InputOutput,
		CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
	// WM_STATE makes it a client window for the source's search
	Atom wm_state = XInternAtom(d, "WM_STATE", False);
	long state[2] = {1, 0};
	XChangeProperty(d, w, wm_state, wm_state, 32, PropModeReplace, (unsigned char *)state, 2);
	Atom aware = XInternAtom(d, "XdndAware", False);
	long version = 5;
	XChangeProperty(d, w, aware, XA_ATOM, 32, PropModeReplace, (unsigned char *)&version, 1);
	Atom enter = XInternAtom(d, "XdndEnter", False), position = XInternAtom(d, "XdndPosition", False);
	Atom leave = XInternAtom(d, "XdndLeave", False), drop = XInternAtom(d, "XdndDrop", False);
	Atom status = XInternAtom(d, "XdndStatus", False), finished = XInternAtom(d, "XdndFinished", False);
	Atom selection = XInternAtom(d, "XdndSelection", False), uri = XInternAtom(d, "text/uri-list", False);
	Atom prop = XInternAtom(d, "TARGET_DROP", False);
	XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
	XMapWindow(d, w);
	for (;;)
	{
		XEvent ev;
		XNextEvent(d, &ev);
		if (ev.type == MapNotify)
		{
			printf("ready 0x%lx\n", w);
		}
		else if (ev.type == ClientMessage)
		{
			const long *l = ev.xclient.data.l;
			Window src = (Window)l[0];
			auto answer = [&](Atom type, long l1, long l4) {
				XEvent r;
				memset(&r, 0, sizeof(r));
				r.xclient.type = ClientMessage;
				r.xclient.window = src;
				r.xclient.message_type = type;
				r.xclient.format = 32;
				r.xclient.data.l[0] = (long)w;
				r.xclient.data.l[1] = l1;
				r.xclient.data.l[4] = l4;
				XSendEvent(d, src, False, NoEventMask, &r);
				XFlush(d);
			};
			if (ev.xclient.message_type == enter)
			{
				char *t = XGetAtomName(d, (Atom)l[2]);
				printf("enter version=%ld more=%ld type=%s t2=%ld t3=%ld\n", (unsigned long)l[1] >> 24, l[1] & 1,
					t, l[3], l[4]);
				XFree(t);
			}
			else if (ev.xclient.message_type == position)
			{
				char *act = l[4] ? XGetAtomName(d, (Atom)l[4]) : nullptr;
				printf("position %ld %ld %s\n", (l[2] >> 16) & 0xffff, l[2] & 0xffff, act ? act : "None");
				if (act)
					XFree(act);
				if (strcmp(mode, "silent") != 0)
				{
					bool ok = strcmp(mode, "accept") == 0;
					answer(status, ok ? 1 : 0, ok ? (long)XInternAtom(d, "XdndActionCopy", False) : 0);
				}
			}
			else if (ev.xclient.message_type == leave)
			{
				printf("leave\n");
			}
			else if (ev.xclient.message_type == drop)
			{
				printf("drop\n");
				XConvertSelection(d, selection, uri, prop, w, (Time)l[2]);
			}
		}
		else if (ev.type == SelectionNotify)
		{
			Atom type;
			int format;
			unsigned long n, after;
			unsigned char *data = nullptr;
			if (ev.xselection.property != None &&
				XGetWindowProperty(d, w, ev.xselection.property, 0, 65536, True, AnyPropertyType, &type, &format,
					&n, &after, &data) == Success && data)
			{
				char *tn = XGetAtomName(d, type);
				printf("data type=%s bytes=%lu text=%s last=%d\n", tn, n, (char *)data, n ? data[n - 1] : -1);
				XFree(tn);
				XFree(data);
			}
			else
			{
				printf("data none\n");
			}
			XEvent r;
			memset(&r, 0, sizeof(r));
			r.xclient.type = ClientMessage;
			r.xclient.message_type = finished;
			r.xclient.format = 32;
			r.xclient.data.l[0] = (long)w;
			Window owner = XGetSelectionOwner(d, selection);
			r.xclient.window = owner;
			XSendEvent(d, owner, False, NoEventMask, &r);
			XFlush(d);
		}
	}
}
