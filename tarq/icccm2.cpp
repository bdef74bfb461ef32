// ICCCM 2.0 manager selection WM_S<screen>: claiming and replacing, answering conversions, quitting when replaced.
#include <cstdio>
#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "icccm2.h"

#include "TEvent.h"

#include "misc.h"
#include "quit.h"
#include "screen.h"

Atom _XA_WM_SX;
Atom _XA_MANAGER;
Atom _XA_ATOM_PAIR;
Atom _XA_WM_COLORMAP_NOTIFY;
Time managing_since;

static Atom conversion_targets[4];
static long icccm_version[] = {2, 0};

// The no-focus window's normal event mask.
static const long no_focus_win_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;

void SetupICCCM2(int replace_wm)
{
	char wm_sx[32];
	Window running_wm_win;
	XEvent xev;

	snprintf(wm_sx, sizeof(wm_sx), "WM_S%lu", Scr.screen);
	// One batch, one wait for all the replies.
	const char *names[] = {wm_sx, "MANAGER", "ATOM_PAIR", "TARGETS", "MULTIPLE", "TIMESTAMP", "VERSION",
	                       "WM_COLORMAP_NOTIFY"};
	Atom *const atoms[] = {&_XA_WM_SX, &_XA_MANAGER, &_XA_ATOM_PAIR, &conversion_targets[0], &conversion_targets[1],
	                       &conversion_targets[2], &conversion_targets[3], &_XA_WM_COLORMAP_NOTIFY};
	constexpr int n = sizeof(names) / sizeof(names[0]);
	static_assert(n == sizeof(atoms) / sizeof(atoms[0]));
	Atom got[n] = {};
	XInternAtoms(dpy, const_cast<char **>(names), n, False, got);
	for (int i = 0; i < n; i++)
		*atoms[i] = got[i];

	running_wm_win = XGetSelectionOwner(dpy, _XA_WM_SX);
	if (running_wm_win != None)
	{
		if (!replace_wm)
		{
			tarq_msg(ERR, "SetupICCCM2", "another ICCCM 2.0 compliant WM is running, try -replace");
			exit(1);
		}
		// Select before taking ownership, so that the old owner's destruction cannot be missed.
		XSetWindowAttributes attr;
		attr.event_mask = StructureNotifyMask;
		XChangeWindowAttributes(dpy, running_wm_win, CWEventMask, &attr);
	}

	managing_since = get_server_time();
	XSetSelectionOwner(dpy, _XA_WM_SX, Scr.NoFocusWin, managing_since);
	if (XGetSelectionOwner(dpy, _XA_WM_SX) != Scr.NoFocusWin)
	{
		tarq_msg(ERR, "SetupICCCM2", "failed to acquire selection ownership");
		exit(1);
	}

	xev.xclient.type = ClientMessage;
	xev.xclient.serial = 0;
	xev.xclient.send_event = True;
	xev.xclient.display = dpy;
	xev.xclient.window = Scr.Root;
	xev.xclient.message_type = _XA_MANAGER;
	xev.xclient.format = 32;
	xev.xclient.data.l[0] = managing_since;
	xev.xclient.data.l[1] = _XA_WM_SX;
	xev.xclient.data.l[2] = Scr.NoFocusWin;
	xev.xclient.data.l[3] = 0;
	xev.xclient.data.l[4] = 0;
	TSendEvent(dpy, Scr.Root, False, StructureNotifyMask, &xev);

	if (running_wm_win != None)
	{
		// A conforming old owner destroys its window once it has lost the selection.
		do
			TWindowEvent(dpy, running_wm_win, StructureNotifyMask, &xev);
		while (xev.type != DestroyNotify);
	}
	XSelectInput(dpy, Scr.NoFocusWin, no_focus_win_mask);
}

void CloseICCCM2(void)
{
	XSelectInput(dpy, Scr.Root, 0);
	XFlush(dpy);
}

int convertProperty(Window w, Atom target, Atom property)
{
	if (target == conversion_targets[0])
		XChangeProperty(dpy, w, property, XA_ATOM, 32, PropModeReplace, (unsigned char *)conversion_targets, 4);
	else if (target == conversion_targets[2])
	{
		long since = managing_since;
		XChangeProperty(dpy, w, property, XA_INTEGER, 32, PropModeReplace, (unsigned char *)&since, 1);
	}
	else if (target == conversion_targets[3])
		XChangeProperty(dpy, w, property, XA_INTEGER, 32, PropModeReplace, (unsigned char *)icccm_version, 2);
	else
		return 0;
	// the answer that follows flushes it
	return 1;
}

void icccm2_handle_selection_request(const XEvent *e)
{
	XSelectionRequestEvent ev = e->xselectionrequest;
	XEvent reply;

	reply.xselection.type = SelectionNotify;
	reply.xselection.serial = 0;
	reply.xselection.send_event = True;
	reply.xselection.display = dpy;
	reply.xselection.requestor = ev.requestor;
	reply.xselection.selection = ev.selection;
	reply.xselection.target = ev.target;
	reply.xselection.property = None;
	reply.xselection.time = ev.time;

	if (ev.target == conversion_targets[1])
	{
		if (ev.property != None)
		{
			Atom type = None;
			int format = 0;
			unsigned long n_atoms = 0, bytes_after;
			unsigned char *data = NULL;

			if (XGetWindowProperty(dpy, ev.requestor, ev.property, 0, 256, False, _XA_ATOM_PAIR, &type, &format,
			                       &n_atoms, &bytes_after, &data) != Success)
				n_atoms = 0;
			if (type != _XA_ATOM_PAIR || format != 32)
				n_atoms = 0;
			// Format 32 data comes as longs, one per atom.
			Atom *pairs = (Atom *)data;
			for (unsigned long i = 0; i + 1 < n_atoms; i += 2)
				if (!convertProperty(ev.requestor, pairs[i], pairs[i + 1]))
					pairs[i + 1] = None;
			XChangeProperty(dpy, ev.requestor, ev.property, _XA_ATOM_PAIR, 32, PropModeReplace, data,
			                (int)n_atoms);
			if (data != NULL)
				XFree(data);
			reply.xselection.property = ev.property;
		}
	}
	else
	{
		if (ev.property == None)
			ev.property = ev.target;
		if (convertProperty(ev.requestor, ev.target, ev.property))
			reply.xselection.property = ev.property;
	}
	TSendEvent(dpy, ev.requestor, False, 0, &reply);
	XFlush(dpy);
}

void icccm2_handle_selection_clear(void)
{
	Done(0, NULL);
}
