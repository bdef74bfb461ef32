// Map, unmap, destroy and reparent events: taking windows into management when they map, giving them back when withdrawn.
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "add_window.h"
#include "borders.h"
#include "builtin_defaults.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "focus.h"
#include "functions.h"
#include "gnome.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "startup.h"
#include "window_setup.h"

#include "Grab.h"
#include "PropertyBatch.h"
#include "TEvent.h"

namespace {

constexpr long FRAME_MASK = SubstructureRedirectMask | VisibilityChangeMask | EnterWindowMask | LeaveWindowMask;

// The windows of a frame (with the client and the icon windows) whose queued events go with it.
struct frame_windows
{
	Window ids[25];
	int count;
};

// The requests, visibility changes and crossings that the frame's windows report (what FRAME_MASK selects). No
// Xlib call here: this runs inside the queue search.
Bool test_frame_event_of(Display *, XEvent *e, XPointer arg)
{
	switch (e->type)
	{
	case MapRequest:
	case ConfigureRequest:
	case CirculateRequest:
	case VisibilityNotify:
	case EnterNotify:
	case LeaveNotify:
		break;
	default:
		return False;
	}
	const frame_windows *fws = (const frame_windows *)arg;
	for (int i = 0; i < fws->count; i++)
	{
		if (e->xany.window == fws->ids[i])
		{
			return True;
		}
	}
	return False;
}

// Drops the queued events that the window's frame reported, before the frame goes. The other windows' events
// stay: a map or configure request of another client queued meanwhile must still be served.
void discard_frame_events(const TarqWindow *fw)
{
	frame_windows fws = {};
	auto add = [&fws](Window w) {
		if (w != None && fws.count < (int)(sizeof(fws.ids) / sizeof(fws.ids[0])))
		{
			fws.ids[fws.count++] = w;
		}
	};
	add(fw->wins.frame);
	add(fw->wins.parent);
	add(fw->wins.client);
	add(fw->wins.title);
	for (Window w : fw->wins.button_w)
	{
		add(w);
	}
	for (Window w : fw->wins.sides)
	{
		add(w);
	}
	for (Window w : fw->wins.corners)
	{
		add(w);
	}
	add(fw->wins.icon_title_w);
	add(fw->wins.icon_pixmap_w);
	XEvent ev;
	TSync(dpy);
	while (TCheckIfEvent(dpy, &ev, test_frame_event_of, (XPointer)&fws))
	{
	}
}

// A withdrawal queued before the window was managed: the client must see WM_STATE go all the same.
void answer_early_withdrawal(Window w)
{
	Atom type;
	int format;
	unsigned long nitems, after;
	unsigned char *data = nullptr;
	if (XGetWindowProperty(dpy, w, _XA_WM_STATE, 0, 3, False, _XA_WM_STATE, &type, &format, &nitems, &after,
			&data) != Success)
	{
		return;
	}
	if (data != nullptr)
	{
		XFree(data);
		XDeleteProperty(dpy, w, _XA_WM_STATE);
		return;
	}
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	ev.xproperty.type = PropertyNotify;
	ev.xproperty.display = dpy;
	ev.xproperty.window = w;
	ev.xproperty.atom = _XA_WM_STATE;
	ev.xproperty.time = tev_get_evtime();
	ev.xproperty.state = PropertyDelete;
	TSendEvent(dpy, w, True, PropertyChangeMask, &ev);
}

// A synthetic map or unmap notification for the client's own window.
void send_fake_map_unmap_notify(const TarqWindow *fw, int event_type)
{
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = event_type;
	ev.xany.display = dpy;
	ev.xmap.event = FW_W(fw);
	ev.xmap.window = FW_W(fw);
	if (event_type == MapNotify)
	{
		ev.xmap.override_redirect = False;
	}
	else
	{
		ev.xunmap.from_configure = False;
	}
	TSendEvent(dpy, FW_W(fw), False, StructureNotifyMask, &ev);
}

} // namespace

void fake_map_unmap_notify(const TarqWindow *fw, int event_type)
{
	{
		// the notification is the client's: tarq's own selection of its structure events is left out meanwhile
		client_mask_without quiet(fw, StructureNotifyMask);
		send_fake_map_unmap_notify(fw, event_type);
	}
	XFlush(dpy);
}

void HandleMapRequest(const evh_args_t *ea)
{
	// Only the server redirects a client's own map. One sent by a client asks for nothing: it could have tarq
	// manage and map another client's window that its owner keeps unmapped, and sent without pause it would
	// cost a round trip each, faster than they are served.
	if (ea->exc->x.etrigger->xany.send_event)
		return;
	// A window whose destruction is queued is gone: asking the server about it would only cost a round trip,
	// one for each window of a client that creates, maps and destroys them without pause.
	if (is_destruction_queued(ea->exc->x.etrigger->xmaprequest.window))
		return;
	if (fTarqInStartup)
	{
		// The capture at the end of start-up manages it.
		XMapWindow(dpy, ea->exc->w.w);
		return;
	}
	HandleMapRequestKeepRaised(ea, None, nullptr, nullptr);
}

void HandleMapRequestKeepRaised(const evh_args_t *ea, Window KeepRaised, TarqWindow *ReuseWin,
	initial_window_options_t *win_opts)
{
	const exec_context_t *exc = ea->exc;
	initial_window_options_t win_opts_bak;
	if (win_opts == nullptr)
	{
		memset(&win_opts_bak, 0, sizeof(win_opts_bak));
		win_opts = &win_opts_bak;
	}
	Window w = exc->w.w;
	TarqWindow *fw = ReuseWin;
	if (ReuseWin == nullptr)
	{
		if (XFindContext(dpy, w, TarqContext, (XPointer *)&fw) != 0)
		{
			fw = nullptr;
		}
		if (fw != nullptr && fw->flags.is_map_pending)
		{
			return;
		}
	}
	if (fw == nullptr && EWMH_IsKdeSysTrayWindow(w))
	{
		return;
	}
	if (!win_opts->flags.do_override_ppos)
	{
		XFlush(dpy);
	}
	bool is_new = false;
	char *initial_map_command = nullptr;
	// set once a command, an iconify or a de-iconify ran, any of which may have unmanaged the window
	bool may_be_gone = false;
	if (fw == nullptr || fw->flags.do_reuse_destroyed)
	{
		check_if_event_args args;
		memset(&args, 0, sizeof(args));
		args.w = w;
		args.do_return_true = True;
		XEvent dummy;
		if (may_hold_withdrawal())
		{
			TCheckIfEvent(dpy, &dummy, test_withdraw_request, (XPointer)&args);
		}
		if (args.ret_does_match)
		{
			answer_early_withdrawal(w);
			return;
		}
		const char *cmd = nullptr;
		fw = AddWindow(&cmd, exc, ReuseWin, win_opts);
		initial_map_command = (char *)cmd;
		if (fw == nullptr)
		{
			return;
		}
		if (fw == AW_UNMANAGED)
		{
			XMapWindow(dpy, w);
			return;
		}
		is_new = true;
	}
	bool on_this_page = IsRectangleOnThisPage(&fw->g.frame, fw->Desk);
	if (KeepRaised != None)
	{
		XRaiseWindow(dpy, KeepRaised);
	}
	// an iconify or deiconify here changes the state the extended hints publish
	bool is_iconic_changed = false;
	if (fw->flags.is_iconified)
	{
		DeIconify(fw);
		may_be_gone = true;
		is_iconic_changed = true;
	}
	else if (fw->flags.is_mapped)
	{
		fake_map_unmap_notify(fw, MapNotify);
	}
	else
	{
		long state = (fw->wmhints != nullptr && (fw->wmhints->flags & StateHint)) ? fw->wmhints->initial_state
																				: NormalState;
		if (win_opts->initial_state != 0)
		{
			state = win_opts->initial_state;
		}
		if (state != IconicState)
		{
			// The grab keeps the maps and the state property together; nothing in it waits for an answer.
			MyXGrabServerUnsynced(dpy);
			if (fw->Desk == Scr.CurrentDesk)
			{
				fw->flags.is_map_pending = 1;
				XMapWindow(dpy, FW_W_FRAME(fw));
				XMapWindow(dpy, FW_W(fw));
				SetMapStateProp(fw, NormalState);
				if (!Scr.flags.is_map_desk_in_progress && on_this_page &&
					focus_query_open_grab_focus(fw, get_focus_window()))
				{
					_SetFocusWindow(fw, True, FOCUS_SET_FORCE, False);
					fw->was_focused_at_map_request = true;
				}
				else
				{
					focus_grab_buttons(get_focus_window());
				}
			}
			else
			{
				// A window on a desk not shown is iconic, as a desk switch leaves it: a restart that takes
				// such a window in again keeps the state its client saw before.
				XMapWindow(dpy, FW_W(fw));
				SetMapStateProp(fw, Scr.bo.do_enable_ewmh_iconic_state_workaround ? NormalState : IconicState);
			}
			// The grab goes first: an initial command that moves or waits must not freeze other clients.
			MyXUngrabServer(dpy);
			if (initial_map_command != nullptr && !Restarting && Scr.flags.are_windows_captured)
			{
				execute_function_override_window(nullptr, exc, initial_map_command, 0, fw);
				may_be_gone = true;
			}
		}
		else
		{
			if (is_new)
			{
				fake_map_unmap_notify(fw, MapNotify);
				fake_map_unmap_notify(fw, UnmapNotify);
			}
			TarqWindow *parent = get_transientfor_tarqwindow(fw);
			if (win_opts->flags.is_iconified_by_parent || (parent != nullptr && parent->flags.is_iconified))
			{
				win_opts->flags.is_iconified_by_parent = 0;
				fw->flags.is_iconified_by_parent = 1;
			}
			if (fw->flags.common.s.use_icon_position_hint && fw->wmhints != nullptr &&
				(fw->wmhints->flags & IconPositionHint))
			{
				win_opts->default_icon_x = fw->wmhints->icon_x;
				win_opts->default_icon_y = fw->wmhints->icon_y;
			}
			Iconify(fw, win_opts);
			may_be_gone = true;
			is_iconic_changed = true;
		}
	}
	free(initial_map_command);
	if (may_be_gone && !check_if_tarq_window_exists(fw))
	{
		// The initial command may have unmanaged the window.
		return;
	}
	if (is_iconic_changed)
	{
		EWMH_SetWMState(fw, 0);
	}
	if (fw->flags.is_window_shaded)
	{
		BroadcastPacket(M_WINDOWSHADE, 3, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw);
	}
	if (get_focus_window() != nullptr)
	{
		focus_grab_buttons(get_focus_window());
	}
	if (win_opts->flags.is_menu)
	{
		fw->flags.is_mapped = 1;
		fw->flags.is_map_pending = 0;
	}
	EWMH_SetClientList();
	EWMH_SetClientListStacking();
	GNOME_SetClientList();
}

void HandleMapNotify(const evh_args_t *ea)
{
	const XEvent *te = ea->exc->x.etrigger;
	TarqWindow *fw = ea->exc->w.fw;
	if (fw == nullptr)
	{
		if (te->xmap.override_redirect && te->xmap.window != Scr.NoFocusWin)
		{
			XSelectInput(dpy, te->xmap.window, FocusChangeMask);
			XFlush(dpy);
			Scr.UnknownWinFocused = te->xmap.window;
		}
		return;
	}
	if (te->xmap.window == FW_W_FRAME(fw))
	{
		XSelectInput(dpy, FW_W_FRAME(fw), FRAME_MASK);
		XFlush(dpy);
	}
	// Only the client's own notification maps and draws the window: the frame reports its first map to itself
	// too (it selects its structure events until it is up), and going on for it would map, announce and draw
	// the window a second time.
	if (te->xmap.event != te->xmap.window || te->xmap.window != FW_W(fw))
	{
		return;
	}
	fw->flags.is_map_pending = 0;
	if (fw->flags.is_iconify_pending)
	{
		return;
	}
	bool on_this_page = IsRectangleOnThisPage(&fw->g.frame, fw->Desk);
	// The grab only keeps the frame's mapping and drawing together: nothing here waits for what the server knows.
	MyXGrabServerUnsynced(dpy);
	if (fw->wins.icon_title_w != None)
	{
		XUnmapWindow(dpy, fw->wins.icon_title_w);
	}
	if (fw->wins.icon_pixmap_w != None)
	{
		XUnmapWindow(dpy, fw->wins.icon_pixmap_w);
	}
	XMapSubwindows(dpy, FW_W_FRAME(fw));
	if (fw->Desk == Scr.CurrentDesk)
	{
		XMapWindow(dpy, FW_W_FRAME(fw));
	}
	BroadcastPacket(fw->flags.is_iconified ? M_DEICONIFY : M_MAP, 3, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw);
	// A window that took the focus at its map request is not given it again: a window mapped meanwhile (a
	// dialog mapped right after its parent) may have taken it since, and would lose it to the second grant.
	bool was_focused = fw->was_focused_at_map_request;
	fw->was_focused_at_map_request = false;
	if (!was_focused && on_this_page && focus_query_open_grab_focus(fw, get_focus_window()))
	{
		_SetFocusWindow(fw, True, FOCUS_SET_FORCE, False);
	}
	border_draw_decorations(fw, PART_ALL, fw == get_focus_window(), True, CLEAR_ALL, nullptr, nullptr);
	MyXUngrabServer(dpy);
	fw->flags.is_mapped = 1;
	if (fw->flags.is_iconified)
	{
		note_stacking_change(fw);
	}
	fw->flags.is_iconified = 0;
	fw->flags.is_icon_unmapped = 0;
	if (fw->flags.do_iconify_after_map)
	{
		initial_window_options_t win_opts;
		memset(&win_opts, 0, sizeof(win_opts));
		Iconify(fw, &win_opts);
		fw->flags.do_iconify_after_map = 0;
		EWMH_SetWMState(fw, 0);
	}
	focus_grab_buttons_after_frame_change(fw);
}

void HandleUnmapNotify(const evh_args_t *ea)
{
	const XEvent *te = ea->exc->x.etrigger;
	TarqWindow *fw = ea->exc->w.fw;
	Window window = te->xunmap.window;
	bool counts = te->xunmap.event == window || (te->xany.send_event && te->xunmap.event == Scr.Root);
	bool found_by_window = false;
	if (fw == nullptr)
	{
		if (XFindContext(dpy, window, TarqContext, (XPointer *)&fw) != 0 || fw == nullptr)
		{
			return;
		}
		found_by_window = true;
	}
	if (window == FW_W_FRAME(fw))
	{
		fw->flags.is_iconify_pending = 0;
		return;
	}
	if (!counts)
	{
		return;
	}
	if (found_by_window)
	{
		check_if_event_args args;
		memset(&args, 0, sizeof(args));
		args.w = window;
		args.do_return_true = False;
		XEvent dummy;
		TCheckIfEvent(dpy, &dummy, test_map_request, (XPointer)&args);
		if (!args.ret_does_match)
		{
			XUnmapWindow(dpy, window);
		}
	}
	if (fw == Scr.Hilite)
	{
		Scr.Hilite = nullptr;
	}
	bool must_return_focus = focus_query_close_release_focus(fw);
	restore_focus_after_unmap(fw, False);
	if (!fw->flags.is_mapped && !fw->flags.is_iconified)
	{
		// The window manager unmapped it itself.
		return;
	}
	XEvent dummy;
	Window junk;
	int jx, jy;
	bool remembered_map = false;
	XEvent map_ev;
	// The grab goes first and the question whether the window still exists synchronises it: one round trip
	// answers both, and the events queued after it are all those the server sent before the grab.
	MyXGrabServerUnsynced(dpy);
	if (TCheckTypedWindowEvent(dpy, window, DestroyNotify, &dummy) ||
		!XTranslateCoordinates(dpy, window, Scr.Root, 0, 0, &jx, &jy, &junk))
	{
		MyXUngrabServer(dpy);
	}
	else
	{
		SetMapStateProp(fw, WithdrawnState);
		EWMH_RestoreInitialStates(fw, te->type);
		if (TCheckTypedWindowEvent(dpy, window, ReparentNotify, &dummy))
		{
			if (fw->attr_backup.border_width != 0)
			{
				XSetWindowBorderWidth(dpy, window, fw->attr_backup.border_width);
			}
			if (!fw->flags.common.s.is_icon_suppressed && fw->wmhints != nullptr &&
				(fw->wmhints->flags & IconWindowHint))
			{
				XUnmapWindow(dpy, fw->wmhints->icon_window);
			}
		}
		else
		{
			RestoreWithdrawnLocation(fw, False, Scr.Root);
		}
		if (!fw->flags.is_tear_off_menu)
		{
			XRemoveFromSaveSet(dpy, window);
			XSelectInput(dpy, window, NoEventMask);
		}
		TSync(dpy);
		MyXUngrabServer(dpy);
		// (through the wrappers, which keep the count of the window's map requests, keeping the unmap current)
		void *saved = tev_save_event();
		if (TCheckTypedWindowEvent(dpy, fw->wins.parent, MapRequest, &map_ev))
		{
			remembered_map = true;
		}
		tev_restore_event(saved);
	}
	destroy_window(fw);
	if (must_return_focus)
	{
		CoerceEnterNotifyOnCurrentWindow();
	}
	EWMH_ManageKdeSysTray(window, UnmapNotify);
	EWMH_WindowDestroyed();
	GNOME_MarkClientList();
	if (remembered_map)
	{
		map_ev.xmaprequest.window = window;
		map_ev.xmaprequest.parent = Scr.Root;
		dispatch_event(&map_ev);
	}
}

void HandleDestroyNotify(const evh_args_t *ea)
{
	destroy_window(ea->exc->w.fw);
	EWMH_ManageKdeSysTray(ea->exc->x.etrigger->xdestroywindow.window, DestroyNotify);
	EWMH_WindowDestroyed();
	GNOME_MarkClientList();
}

void HandleReparentNotify(const evh_args_t *ea)
{
	TarqWindow *fw = ea->exc->w.fw;
	const XReparentEvent &re = ea->exc->x.etrigger->xreparent;
	if (fw == nullptr || re.parent == Scr.Root || re.parent == FW_W_FRAME(fw) || re.parent == fw->wins.parent)
	{
		return;
	}
	SetMapStateProp(fw, WithdrawnState);
	EWMH_RestoreInitialStates(fw, ReparentNotify);
	if (fw->flags.is_tear_off_menu)
	{
		XSelectInput(dpy, re.window, KeyPressMask | KeyReleaseMask | ExposureMask);
	}
	else
	{
		XRemoveFromSaveSet(dpy, re.window);
		XSelectInput(dpy, re.window, NoEventMask);
	}
	discard_frame_events(fw);
	destroy_window(fw);
	EWMH_ManageKdeSysTray(re.window, ReparentNotify);
	EWMH_WindowDestroyed();
}
