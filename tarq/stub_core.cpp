// Stand-in for the parts of the event loop and signal handling that the module server uses until they are built: the window-part lookup of an event, PressedW and resetting signals in children.
#include <signal.h>

#include <X11/Xlib.h>

#include "screen.h"
#include "events.h"
#include "frame.h"
#include "signals.h"

// Works out which managed window an X event belongs to and which part of it was hit, and resets
// signal handling.
Window PressedW = None;

namespace {

TarqWindow *record_of(Window w)
{
	XPointer data;
	// XFindContext returns 0 when it finds an entry.
	if (w != None && XFindContext(dpy, w, TarqContext, &data) == 0)
	{
		return (TarqWindow *)data;
	}
	return nullptr;
}

} // namespace

// For key and button events it descends from the reported window towards the client; otherwise the
// event window decides. Without a record, t stays as passed in.
int GetContext(TarqWindow **ret_fw, TarqWindow *t, const XEvent *e, Window *w)
{
	Window win = e->xany.window;
	Window subw = None;
	int x = 0;
	int y = 0;
	Window junk;
	// These are types 2 to 5. Key and button events share the layout of the fields read here, so
	// xkey serves both.
	bool is_key_or_button = e->type >= KeyPress && e->type <= ButtonRelease;
	if (is_key_or_button)
	{
		x = e->xkey.x;
		y = e->xkey.y;
		subw = e->xkey.subwindow;
		if ((e->type == KeyPress || e->type == KeyRelease) && win == Scr.Root && subw != None)
		{
			win = subw;
			XTranslateCoordinates(dpy, Scr.Root, win, x, y, &x, &y, &subw);
			if (TarqWindow *r = record_of(win))
			{
				t = r;
			}
		}
		if (t != nullptr && win == t->wins.frame && subw != None)
		{
			win = subw;
			// The call also returns the child under the point, which gives the next level down.
			XTranslateCoordinates(dpy, t->wins.frame, win, x, y, &x, &y, &subw);
			if (win == t->wins.parent)
			{
				Window child = subw;
				if (child != None)
				{
					win = child;
					XTranslateCoordinates(dpy, t->wins.parent, win, x, y, &x, &y, &junk);
				}
			}
		}
	}
	else if (TarqWindow *r = record_of(win))
	{
		t = r;
	}
	if (ret_fw != nullptr)
	{
		*ret_fw = t;
	}
	if (t == nullptr)
	{
		// *w is left untouched on this path.
		return C_ROOT;
	}
	*w = win;
	if (win == Scr.NoFocusWin)
	{
		return C_ROOT;
	}
	if (subw != None && win == t->wins.parent)
	{
		*w = subw;
	}
	if (*w == Scr.Root)
	{
		return C_ROOT;
	}
	return frame_window_id_to_context(t, *w, nullptr);
}

void tarq_deinstall_signals(void)
{
	const int sigs[] = {SIGCHLD, SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM, SIGUSR1};
	for (int sig : sigs)
	{
		// An ignored signal would stay ignored across exec.
		signal(sig, SIG_DFL);
	}
}
