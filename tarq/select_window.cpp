// Choosing the target window of a command: the pointer and keyboard grab with the command's cursor, Escape, and the checks on the clicked window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Bindings.h"
#include "Grab.h"
#include "TEvent.h"
#include "borders.h"
#include "eventqueue.h"
#include "events.h"
#include "functions.h"
#include "misc.h"
#include "screen.h"
#include "tarqsys.h"
#include "tarq.h"

// Grab context of the pointer grab while a window is chosen.
#define GRAB_NORMAL 2

namespace {

// The event that ended the last choice; the caller copies it into the context it derives.
XEvent e;

TarqWindow *record_of(Window w)
{
	XPointer data;

	if (w != None && XFindContext(dpy, w, TarqContext, &data) == 0)
	{
		return (TarqWindow *)data;
	}

	return NULL;
}

Window ewmh_desktop_client(void)
{
	return (Scr.EwmhDesktop != NULL) ? Scr.EwmhDesktop->wins.client : None;
}

// Gives up on the choice after storing what it found; the bell tells the user.
int refuse(exec_context_changes_t *ret_ecc, TarqWindow *fw, Window w)
{
	ret_ecc->w.fw = fw;
	ret_ecc->w.w = w;
	ret_ecc->w.wcontext = C_ROOT;
	XBell(dpy, 0);

	return 1;
}

// Waits for the next event of the choice while modules and scheduled commands are served, and windows that map
// meanwhile are framed and shown; false when the program is to end first.
bool next_choice_event(XEvent *ev)
{
	const long mask = ButtonPressMask | ButtonReleaseMask | ExposureMask | KeyPressMask | VisibilityChangeMask |
		ButtonMotionMask | PointerMotionMask;

	for (;;)
	{
		if (TCheckMaskEvent(dpy, mask, ev))
		{
			return true;
		}
		if (isTerminated)
		{
			return false;
		}
		// the look for a new window reads in what the connection holds: whatever it reads is looked at before
		// any wait
		int queued = QLength(dpy);
		XEvent map_ev;
		if (TCheckIfEvent(dpy, &map_ev, test_new_window_event, nullptr))
		{
			dispatch_event(&map_ev);
			continue;
		}
		if (QLength(dpy) > queued)
		{
			continue;
		}
		// the frames whose first drawing waited for the queue to empty are drawn before the wait, not when the
		// choice ends; their drawing may read events, so look again
		if (border_draw_put_off_frames())
		{
			continue;
		}
		wait_serving_modules();
	}
}

} // namespace

int ReadingStartupConfig = 0;

int refuse_choice_while_starting(const exec_context_changes_t *ecc, int do_allow_unmanaged, const char *command)
{
	unsigned long wcontext = ecc->w.wcontext;

	if (!ReadingStartupConfig || (wcontext == C_UNMANAGED && do_allow_unmanaged))
	{
		return 0;
	}
	// a context with its window needs no choice (at most the wait for a release)
	if (ecc->w.fw != NULL && wcontext != C_ROOT && wcontext != C_NO_CONTEXT && wcontext != C_EWMH_DESKTOP)
	{
		return 0;
	}
	if (!Scr.flags.are_functions_silent)
	{
		tarq_msg(ERR, command, "%s needs a window; none can be chosen while the configuration is read at start-up",
			command);
	}
	return 1;
}

int DeferExecution(exec_context_changes_t *ret_ecc, exec_context_change_mask_t *ret_mask, cursor_t cursor,
	int trigger_evtype, int do_allow_unmanaged)
{
	TarqWindow *fw = ret_ecc->w.fw;
	Window original_w = ret_ecc->w.w;
	unsigned long wcontext = ret_ecc->w.wcontext;
	int finish_event = (fw != NULL) ? ButtonRelease : ButtonPress;
	bool is_just_waiting_for_finish = false;
	bool is_finished = false;
	Window w;
	Window desktop_w = ewmh_desktop_client();

	if (wcontext == C_UNMANAGED && do_allow_unmanaged)
	{
		return 0;
	}
	if (fw != NULL && wcontext != C_ROOT && wcontext != C_NO_CONTEXT && wcontext != C_EWMH_DESKTOP)
	{
		if (trigger_evtype != ButtonPress)
		{
			return 0;
		}
		// the command runs on this window once the button that started it is up again
		is_just_waiting_for_finish = true;
		cursor = CRS_NONE;
	}
	if (Scr.flags.are_functions_silent)
	{
		return 1;
	}
	// the keyboard is taken before the cursor shows the choice: a key pressed as soon as it shows (Escape) would
	// otherwise reach the focused window
	MyXGrabKeyboard(dpy);
	if (!GrabEm(cursor, GRAB_NORMAL))
	{
		MyXUngrabKeyboard(dpy);
		XBell(dpy, 0);
		return 1;
	}
	while (!is_finished)
	{
		bool is_consumed = false;

		if (!next_choice_event(&e))
		{
			// a terminating or restarting signal ends the choice as Escape does, so that it
			// takes effect
			ret_ecc->x.etrigger = &e;
			*ret_mask |= ECC_ETRIGGER;
			UngrabEm(GRAB_NORMAL);
			MyXUngrabKeyboard(dpy);
			return 1;
		}
		if (e.type == KeyPress)
		{
			KeySym keysym = XLookupKeysym(&e.xkey, 0);

			if (keysym == XK_Escape)
			{
				ret_ecc->x.etrigger = &e;
				*ret_mask |= ECC_ETRIGGER;
				UngrabEm(GRAB_NORMAL);
				MyXUngrabKeyboard(dpy);
				return 1;
			}
			// movement keys warp the pointer, a confirming key becomes the finishing event
			Keyboard_shortcuts(&e, NULL, NULL, NULL, finish_event);
		}
		if (e.type == finish_event)
		{
			is_finished = true;
		}
		switch (e.type)
		{
		case KeyPress:
		case ButtonPress:
			if (e.type != finish_event)
			{
				original_w = e.xany.window;
			}
			is_consumed = true;
			break;
		case ButtonRelease:
			is_consumed = true;
			break;
		default:
			break;
		}
		if (!is_consumed)
		{
			// the screen stays alive while the user chooses
			dispatch_event(&e);
		}
	}
	MyXUngrabKeyboard(dpy);
	UngrabEm(GRAB_NORMAL);
	if (is_just_waiting_for_finish)
	{
		return 0;
	}

	ret_ecc->x.etrigger = &e;
	*ret_mask |= ECC_ETRIGGER | ECC_W | ECC_WCONTEXT;
	w = e.xany.window;
	// the pointer is grabbed on the root, so a click names the window under it as the subwindow
	if ((w == Scr.Root || w == Scr.NoFocusWin) && e.xbutton.subwindow != None)
	{
		w = e.xbutton.subwindow;
		e.xany.window = w;
	}
	if (w == Scr.Root || (desktop_w != None && w == desktop_w))
	{
		return refuse(ret_ecc, NULL, w);
	}
	*ret_mask |= ECC_FW;
	fw = record_of(w);
	if (fw == NULL)
	{
		return refuse(ret_ecc, NULL, w);
	}
	if (w == fw->wins.parent)
	{
		w = fw->wins.client;
	}
	if (original_w == fw->wins.parent)
	{
		original_w = fw->wins.client;
	}
	// press and release must happen on the same window; frame and client count as one
	if (original_w != None && original_w != Scr.Root && original_w != Scr.NoFocusWin &&
		(desktop_w == None || original_w != desktop_w) && w != original_w &&
		!((w == fw->wins.frame && original_w == fw->wins.client) ||
			(w == fw->wins.client && original_w == fw->wins.frame)))
	{
		return refuse(ret_ecc, fw, w);
	}
	if (fw == Scr.EwmhDesktop)
	{
		return refuse(ret_ecc, fw, w);
	}
	// handlers see the context that was clicked (title, icon, border...), as after a binding
	wcontext = (unsigned long)GetContext(NULL, fw, &e, &w);
	ret_ecc->w.fw = fw;
	ret_ecc->w.w = w;
	ret_ecc->w.wcontext = wcontext;

	return 0;
}

int __context_has_window(const exec_context_t *exc, execute_flags_t flags)
{
	if (exc->w.fw != NULL)
	{
		return 1;
	}
	if ((flags & FUNC_ALLOW_UNMANAGED) && exc->w.w != None)
	{
		return 1;
	}

	return 0;
}
