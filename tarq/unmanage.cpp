// Unmanaging windows (deferred while functions run), giving clients back at their place, and capturing existing windows at start-up and on Recapture.
#include <stdlib.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <vector>

#include "add_window.h"
#include "builtin_defaults.h"
#include "builtins.h"
#include "client_lists.h"
#include "colormaps.h"
#include "cursor.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "focus.h"
#include "frame.h"
#include "frame_windows.h"
#include "functable.h"
#include "geometry.h"
#include "gnome.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "style.h"
#include "window_setup.h"

#include "Grab.h"
#include "Picture.h"
#include "PropertyBatch.h"
#include "TEvent.h"
#include "tlist.h"

// Takes windows out of management and brings them in again. destroy_window unlinks and announces a
// window once; while a function runs it only hides the window and queues the record, and
// destroy_scheduled_windows calls it again later to free the rest. RestoreWithdrawnLocation takes
// a client out of its frame, both for Reborder and for a recapture. A recapture strips the record
// with do_reuse_destroyed set and sends the client through the map request handling again.
// CaptureAllWindows takes in existing windows the first time and recaptures managed ones after
// that.
void adjust_tarq_internal_windows(TarqWindow *fw)
{
	if (fw == Scr.Hilite)
	{
		Scr.Hilite = nullptr;
	}
	if (get_last_screen_focus_window() == fw)
	{
		set_last_screen_focus_window(nullptr);
	}
	restore_focus_after_unmap(fw, False);
	frame_destroyed_frame(FW_W_FRAME(fw));
	if (FW_W(fw) == Scr.StolenFocusWin)
	{
		Scr.StolenFocusWin = None;
	}
	if (fw == Scr.focus_in_pending_window)
	{
		Scr.focus_in_pending_window = nullptr;
	}
	if (fw == Scr.cascade_window)
	{
		Scr.cascade_window = nullptr;
	}
}

namespace {

void hide_icon_windows(TarqWindow *fw)
{
	if (fw->wins.icon_title_w != None)
	{
		XUnmapWindow(dpy, fw->wins.icon_title_w);
	}
	if (fw->wins.icon_pixmap_w != None)
	{
		XUnmapWindow(dpy, fw->wins.icon_pixmap_w);
	}
}

// Called once while a window goes, guarded by is_scheduled_for_destroy. The window's ids must
// still be in the record, and the pointers to it in Scr are cleared before the modules are told.
void announce_destroy(TarqWindow *fw)
{
	adjust_tarq_internal_windows(fw);
	BroadcastPacket(M_DESTROY_WINDOW, 3, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw);
	EWMH_DestroyWindow(fw);
}

} // namespace

void destroy_window(TarqWindow *fw)
{
	if (fw == nullptr)
	{
		return;
	}
	// The windows below it whose click grabs may have counted it; a window already scheduled left the
	// ring, and the others' grabs were brought up to date, then.
	TarqWindow *below = fw->flags.is_scheduled_for_destroy ? nullptr : fw->stack_next;
	// A recapture keeps the style set for this window id, because the same window comes straight
	// back.
	if (!fw->flags.is_scheduled_for_destroy && !fw->flags.do_reuse_destroyed)
	{
		style_id_t s_id;
		memset(&s_id, 0, sizeof(s_id));
		s_id.flags.has_window_id = 1;
		s_id.window_id = FW_W(fw);
		style_destroy_style(s_id);
	}
	// The second call for a queued window must skip this, as it left these lists the first time.
	if (!fw->flags.is_scheduled_for_destroy)
	{
		window_list_remove(fw);
		remove_window_from_stack_ring(fw);
		forget_window_names(fw);
		tev_forget_property_reads(FW_W(fw));
		forget_transient(fw);
		GNOME_ForgetDesk(fw);
	}
	// A running function may still hold the record: it is hidden and announced now, freed later.
	if ((Scr.flags.is_executing_complex_function || Scr.flags.is_executing_menu_function) &&
		!fw->flags.do_reuse_destroyed)
	{
		// Already hidden, announced and queued: queueing it twice would free the record twice.
		if (fw->flags.is_scheduled_for_destroy)
		{
			return;
		}
		fw->flags.is_scheduled_for_destroy = 1;
		Scr.flags.is_window_scheduled_for_destroy = 1;
		delete_client_context(fw);
		XFlush(dpy);
		if (fw->flags.is_iconified)
		{
			hide_icon_windows(fw);
		}
		else
		{
			XUnmapWindow(dpy, FW_W_FRAME(fw));
		}
		announce_destroy(fw);
		focus_grab_buttons_after_window_gone(fw, below);
		Scr.TWScheduledForDestroy = tlist_append_obj(Scr.TWScheduledForDestroy, fw);
		return;
	}
	// The requests go out with the next packets to the modules, which the server takes first, or when the event
	// loop has handled what it read: a flush for each window that went made a burst of thousands of windows
	// going thousands of writes for tarq and as many wake-ups for the server.
	XUnmapWindow(dpy, FW_W_FRAME(fw));
	if (!fw->flags.is_scheduled_for_destroy)
	{
		fw->flags.is_scheduled_for_destroy = 1;
		announce_destroy(fw);
	}
	focus_grab_buttons_after_window_gone(fw, below);
	destroy_auxiliary_windows(fw, True);
	destroy_icon_boxes(fw);
	destroy_icon(fw);
	free_window_names(fw, True, True);
	free(fw->style_name);
	fw->style_name = nullptr;
	// The NoResource and NoClass constants do not come from Xlib and must not be freed. Putting
	// them back leaves no dangling pointer in a record that is reused.
	if (fw->class_.res_name != NoResource && fw->class_.res_name != nullptr)
	{
		XFree(fw->class_.res_name);
	}
	fw->class_.res_name = (char *)NoResource;
	if (fw->class_.res_class != NoClass && fw->class_.res_class != nullptr)
	{
		XFree(fw->class_.res_class);
	}
	fw->class_.res_class = (char *)NoClass;
	if (fw->mwm_hints != nullptr)
	{
		XFree(fw->mwm_hints);
		fw->mwm_hints = nullptr;
	}
	destroy_window_font(fw);
	destroy_icon_font(fw);
	destroy_mini_icon(fw);
	if (fw->wmhints != nullptr)
	{
		XFree(fw->wmhints);
		fw->wmhints = nullptr;
	}
	if (fw->cmap_windows != nullptr)
	{
		XFree(fw->cmap_windows);
		fw->cmap_windows = nullptr;
	}
	colormap_forget_window(fw);
	focus_forget_window(fw);
	// With do_reuse_destroyed the caller goes on using the record, so it is emptied but kept.
	if (!fw->flags.do_reuse_destroyed)
	{
		free(fw);
	}
}

void destroy_scheduled_windows(void)
{
	// While a function runs, destroy_window would return at once for these records and the loop
	// would drop them from the queue unfreed.
	if (Scr.flags.is_executing_complex_function || Scr.flags.is_executing_menu_function ||
		!Scr.flags.is_window_scheduled_for_destroy)
	{
		return;
	}
	// The queue is detached first: a window queued during the loop lands in a new list, which the
	// flag at the end then reports.
	tlist *list = Scr.TWScheduledForDestroy;
	Scr.TWScheduledForDestroy = nullptr;
	for (tlist *t = list; t != nullptr;)
	{
		tlist *next = t->next;
		destroy_window((TarqWindow *)t->object);
		free(t);
		t = next;
	}
	Scr.flags.is_window_scheduled_for_destroy = Scr.TWScheduledForDestroy != nullptr;
}

// Works out where the client stands without decorations, from its unshaded frame and its gravity,
// and reparents it there with its former border width. Unless this is a restart or recapture, it
// is also pulled onto the visible page.
void RestoreWithdrawnLocation(TarqWindow *fw, Bool is_restart_or_recapture, Window parent)
{
	if (fw == nullptr)
	{
		return;
	}
	GetWindowSizeHints(fw);
	fw->flags.has_new_wm_normal_hints = 0;
	rectangle naked_g, unshaded_g;
	get_unshaded_geometry(fw, &unshaded_g);
	gravity_get_naked_geometry(fw->hints.win_gravity, fw, &naked_g, &unshaded_g);
	gravity_translate_to_northwest_geometry(fw->hints.win_gravity, fw, &naked_g, &naked_g);
	XWindowChanges xwc;
	xwc.x = naked_g.x;
	xwc.y = naked_g.y;
	xwc.width = naked_g.width;
	xwc.height = naked_g.height;
	xwc.border_width = fw->attr_backup.border_width;
	unsigned int mask = CWX | CWY | CWWidth | CWHeight | CWBorderWidth;
	if (!is_restart_or_recapture)
	{
		// A window off the screen comes back on the visible page at the same offset within its page.
		int dw = Scr.MyDisplayWidth, dh = Scr.MyDisplayHeight;
		int w2 = fw->g.frame.width / 2, h2 = fw->g.frame.height / 2;
		if (xwc.x < 0 || xwc.y < 0 || xwc.x >= dw || xwc.y >= dh)
		{
			// Up to half the frame may hang over an edge before a coordinate is changed. On a
			// screen 1000 wide with a frame of 200, -50 stays and 2300 becomes 300; -1950 becomes
			// -950, since % keeps the sign, and then 50.
			if (xwc.x < -w2 || xwc.x > dw - w2)
			{
				xwc.x = xwc.x % dw;
				if (xwc.x < -w2)
				{
					xwc.x += dw;
				}
			}
			if (xwc.y < -h2 || xwc.y > dh - h2)
			{
				xwc.y = xwc.y % dh;
				if (xwc.y < -h2)
				{
					xwc.y += dh;
				}
			}
		}
	}
	XSetWindowAttributes xswa;
	xswa.backing_store = fw->attr_backup.backing_store;
	XChangeWindowAttributes(dpy, FW_W(fw), CWBackingStore, &xswa);
	XReparentWindow(dpy, FW_W(fw), parent != None ? parent : Scr.Root, xwc.x, xwc.y);
	if (fw->flags.is_iconified && !fw->flags.common.s.is_icon_suppressed)
	{
		hide_icon_windows(fw);
	}
	XConfigureWindow(dpy, FW_W(fw), mask, &xwc);
	if (!is_restart_or_recapture)
	{
		XFlush(dpy);
	}
}

void Reborder(void)
{
	MyXGrabServer(dpy);
	InstallWindowColormaps(&Scr.TarqRoot);
	// Goes from the bottom of the stack upwards: a reparented window lands on top of its siblings,
	// so the clients end up in the order they had.
	for (TarqWindow *fw = get_prev_window_in_stack_ring(&Scr.TarqRoot); fw != nullptr && fw != &Scr.TarqRoot;
		 fw = get_prev_window_in_stack_ring(fw))
	{
		// Clients on other desks are mapped and marked as normal, so that they do not stay hidden;
		// iconified ones are left unmapped.
		if (!fw->flags.is_iconified && fw->Desk != Scr.CurrentDesk)
		{
			XMapWindow(dpy, FW_W(fw));
			SetMapStateProp(fw, NormalState);
		}
		// Given back like a withdrawn window: one on another page comes back on the visible one, where
		// the next window manager's user can reach it. A restart has saved the real positions before.
		RestoreWithdrawnLocation(fw, False, Scr.Root);
		// The frame may go only now that the client is out of it, as destroying a window takes its
		// children along.
		XUnmapWindow(dpy, FW_W_FRAME(fw));
		XDestroyWindow(dpy, FW_W_FRAME(fw));
	}
	MyXUngrabServer(dpy);
	XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
	XFlush(dpy);
}

// ---------------------------------------------------------------------------
// Capture.

namespace {

// What the capture knows of a child of the root: its attributes and its WM_STATE.
struct capture_probe
{
	bool has_attributes;
	bool is_override_redirect;
	int map_state;
	long wm_state; // DontCareState when the window has none
};

// Decides from a probe whether a child is a window to manage; an override-redirect window gets its focus changes
// selected (its focus is followed, though it is never managed).
int is_mapped_not_override(Window w, const capture_probe &probe, initial_window_options_t *win_opts)
{
	win_opts->initial_state = probe.wm_state;
	if (probe.is_override_redirect)
	{
		XSelectInput(dpy, w, FocusChangeMask);
		XFlush(dpy);
	}
	// An unmapped window counts only when its WM_STATE is iconic, since the client behind an icon
	// is unmapped and still has to be managed.
	return !probe.is_override_redirect && (probe.map_state != IsUnmapped || probe.wm_state == IconicState);
}

long read_wm_state(Window w)
{
	long state = DontCareState;
	unsigned long nitems = 0;
	unsigned char *data = TGetCheckedProperty(dpy, w, _XA_WM_STATE, _XA_WM_STATE, 32, 1, 3, false, &nitems);
	if (data != nullptr)
	{
		// Xlib hands out 32 bit property items as longs; the first one is the state.
		state = *(long *)data;
		XFree(data);
	}
	return state;
}

} // namespace

// Makes the same decision as CaptureAllWindows, but asks the server about this window alone. A
// window that is gone, or Scr.NoFocusWin, gives 0 and leaves initial_state at DontCareState.
int MappedNotOverride(Window w, initial_window_options_t *win_opts)
{
	win_opts->initial_state = DontCareState;
	if (w == Scr.NoFocusWin)
	{
		return 0;
	}
	XWindowAttributes wa;
	if (!XGetWindowAttributes(dpy, w, &wa))
	{
		return 0;
	}
	capture_probe probe = {true, wa.override_redirect != 0, wa.map_state, read_wm_state(w)};
	return is_mapped_not_override(w, probe, win_opts);
}

// Covers the screen with hide_win and makes parent_win, which stays unmapped, to hold clients
// during a recapture. Both are kept between calls, so repeating a call with the same do_hide
// changes nothing and just hands them out.
void hide_screen(int do_hide, Window *ret_hide_win, Window *ret_parent_win)
{
	static int is_hidden = 0;
	static Window hide_win = None;
	static Window parent_win = None;

	if (do_hide != is_hidden)
	{
		is_hidden = do_hide;
		if (do_hide)
		{
			XSetWindowAttributes xswa;
			unsigned long mask = CWCursor | CWSaveUnder | CWOverrideRedirect | CWBackingStore | CWBackPixmap;
			xswa.override_redirect = True;
			xswa.cursor = Scr.TarqCursors[CRS_WAIT];
			xswa.backing_store = NotUseful;
			xswa.save_under = False;
			// With no background the server paints nothing, so the old picture of the screen stays
			// while windows are rebuilt beneath.
			xswa.background_pixmap = None;
			hide_win = XCreateWindow(dpy, Scr.Root, 0, 0, Scr.MyDisplayWidth, Scr.MyDisplayHeight, 0, Pdepth,
				InputOutput, Pvisual, mask, &xswa);
			if (hide_win != None)
			{
				parent_win = XCreateWindow(dpy, Scr.Root, 0, 0, Scr.MyDisplayWidth, Scr.MyDisplayHeight, 0,
					CopyFromParent, InputOutput, CopyFromParent, mask, &xswa);
				if (parent_win != None)
				{
					XMapWindow(dpy, hide_win);
					XFlush(dpy);
				}
				else
				{
					XDestroyWindow(dpy, hide_win);
					hide_win = None;
				}
			}
		}
		else
		{
			if (hide_win != None)
			{
				XDestroyWindow(dpy, hide_win);
			}
			if (parent_win != None)
			{
				// This destroys anything still inside, so the clients must have been taken out
				// again by now.
				XDestroyWindow(dpy, parent_win);
			}
			XFlush(dpy);
			hide_win = None;
			parent_win = None;
		}
	}
	if (ret_hide_win != nullptr)
	{
		*ret_hide_win = hide_win;
	}
	if (ret_parent_win != nullptr)
	{
		*ret_parent_win = parent_win;
	}
}

namespace {

// Runs the map request handling as if w had asked to be mapped. The cloned context points to the
// caller's event, which has to last until this returns.
void handle_map_request_for(const exec_context_t *exc, const XEvent *ev, Window w, Window keep_raised,
	TarqWindow *reuse, initial_window_options_t *opts)
{
	exec_context_changes_t ecc;
	ecc.x.etrigger = (XEvent *)ev;
	ecc.w.fw = nullptr;
	ecc.w.w = w;
	ecc.w.wcontext = C_ROOT;
	const exec_context_t *exc2 =
		exc_clone_context(exc, &ecc, ECC_ETRIGGER | ECC_FW | ECC_W | ECC_WCONTEXT);
	evh_args_t ea;
	ea.exc = exc2;
	HandleMapRequestKeepRaised(&ea, keep_raised, reuse, opts);
	exc_destroy_context(exc2);
}

} // namespace

// Tears one managed window down and manages it afresh in the same record, carrying over its icon
// state. parent_win holds the client in between; None means the root.
void CaptureOneWindow(const exec_context_t *exc, TarqWindow *fw, Window window, Window keep_on_top_win,
	Window parent_win, int is_recapture)
{
	if (fw == nullptr || fw->flags.is_scheduled_for_destroy)
	{
		return;
	}
	MyXGrabServer(dpy);
	Window root;
	int x, y;
	unsigned int width, height, bw, depth;
	TarqWindow *found;
	// XGetGeometry returns 0 if the client is gone, whereas XFindContext returns 0 on success.
	if (XGetGeometry(dpy, FW_W(fw), &root, &x, &y, &width, &height, &bw, &depth) != 0 &&
		XFindContext(dpy, window, TarqContext, (XPointer *)&found) == 0 && found != nullptr)
	{
		fw = found;
		bool was_mapped = fw->flags.is_mapped;
		initial_window_options_t win_opts;
		memset(&win_opts, 0, sizeof(win_opts));
		win_opts.flags.do_override_ppos = 1;
		win_opts.flags.is_recapture = 1;
		if (fw->flags.is_iconified)
		{
			win_opts.initial_state = IconicState;
			win_opts.flags.is_iconified_by_parent = fw->flags.is_iconified_by_parent;
		}
		else
		{
			win_opts.initial_state = NormalState;
			if (fw->Desk != Scr.CurrentDesk)
			{
				SetMapStateProp(fw, NormalState);
			}
		}
		long data = fw->Desk;
		XChangeProperty(dpy, FW_W(fw), _XA_WM_DESKTOP, _XA_WM_DESKTOP, 32, PropModeReplace,
			(unsigned char *)&data, 1);
		// Ends the selection of the client's own events before it is moved, so that its
		// reparenting is not reported back through them.
		XSelectInput(dpy, FW_W(fw), NoEventMask);
		Window w = FW_W(fw);
		XUnmapWindow(dpy, FW_W_FRAME(fw));
		RestoreWithdrawnLocation(fw, is_recapture, parent_win);
		// Makes destroy_window finish at once even inside a running function, and keeps the record
		// allocated for the reads and the handler below.
		fw->flags.do_reuse_destroyed = 1;
		destroy_window(fw);
		win_opts.flags.is_menu = is_recapture && fw->flags.is_tear_off_menu;
		XEvent ev;
		tev_make_null_event(&ev, dpy);
		ev.type = MapRequest;
		ev.xmaprequest.window = w;
		ev.xmaprequest.parent = Scr.Root;
		handle_map_request_for(exc, &ev, w, keep_on_top_win, fw, &win_opts);
		// The handling may have given the window up, so the record is touched only if it is still
		// known. Outside start-up it then gets back the mapped state it had before.
		if (check_if_tarq_window_exists(fw) && !fTarqInStartup)
		{
			fw->flags.is_map_pending = 0;
			fw->flags.is_mapped = was_mapped;
		}
	}
	MyXUngrabServer(dpy);
}

// The first capture asks for everything, strikes out icon windows, decides, and only then manages.
// Deciding for all children before managing one keeps the handling of one window from changing
// what is known of the next.
void CaptureAllWindows(const exec_context_t *exc, int is_recapture)
{
	Window root, parent;
	Window *children = nullptr;
	unsigned int nchildren = 0;

	flush_stacking_resync();
	MyXGrabServer(dpy);
	if (!XQueryTree(dpy, Scr.Root, &root, &parent, &children, &nchildren))
	{
		MyXUngrabServer(dpy);
		return;
	}
	note_top_level_windows(children, nchildren);
	if (!Scr.flags.are_windows_captured)
	{
		// Every child's hints, WM_STATE and attributes are asked at once, before any is managed: under the grab
		// only tarq itself changes them, and a child gone meanwhile fails to be added as it would fail here.
		std::vector<property_batch_row> rows;
		rows.reserve(2 * (size_t)nchildren);
		for (unsigned int i = 0; i < nchildren; i++)
		{
			rows.push_back({children[i], XA_WM_HINTS, 9});
			rows.push_back({children[i], _XA_WM_STATE, 3});
		}
		PropertyBatchSend(dpy, rows.data(), (int)rows.size());
		xcb_connection_t *c = XGetXCBConnection(dpy);
		std::vector<xcb_get_window_attributes_cookie_t> attr_cookies(nchildren);
		for (unsigned int i = 0; i < nchildren; i++)
		{
			// Only sends the request; the replies are collected further down, which saves a round
			// trip for each child.
			attr_cookies[i] = xcb_get_window_attributes(c, (xcb_window_t)children[i]);
		}
		// Icon windows that clients made for their own icons are not windows of their own.
		for (unsigned int i = 0; i < nchildren; i++)
		{
			XWMHints *h = children[i] != None ? TGetWMHints(dpy, children[i]) : nullptr;
			if (h == nullptr)
			{
				continue;
			}
			if (h->flags & IconWindowHint)
			{
				for (unsigned int j = 0; j < nchildren; j++)
				{
					if (children[j] == h->icon_window)
					{
						// Struck out in place, so that the indexes still match attr_cookies.
						children[j] = None;
						break;
					}
				}
			}
			XFree(h);
		}
		std::vector<capture_probe> probes(nchildren);
		for (unsigned int i = 0; i < nchildren; i++)
		{
			// Each cookie is redeemed, also for struck-out children, since an unclaimed reply
			// would stay in memory. A child gone meanwhile gives null.
			xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, attr_cookies[i], nullptr);
			capture_probe &p = probes[i];
			p.has_attributes = a != nullptr;
			p.is_override_redirect = a != nullptr && a->override_redirect;
			p.map_state = a != nullptr ? a->map_state : IsUnmapped;
			p.wm_state = children[i] != None && a != nullptr ? read_wm_state(children[i]) : DontCareState;
			free(a);
		}
		std::vector<initial_window_options_t> options(nchildren);
		std::vector<bool> is_taken(nchildren, false);
		for (unsigned int i = 0; i < nchildren; i++)
		{
			// Each child starts from fresh options: what one child's handling set must not carry over.
			initial_window_options_t &win_opts = options[i];
			memset(&win_opts, 0, sizeof(win_opts));
			win_opts.flags.do_override_ppos = 1;
			win_opts.flags.is_recapture = 1;
			win_opts.initial_state = DontCareState;
			// The order matters: is_mapped_not_override selects events on override-redirect
			// windows, so it must not run for the windows excluded before it.
			is_taken[i] = children[i] != None && children[i] != Scr.NoFocusWin && probes[i].has_attributes &&
				is_mapped_not_override(children[i], probes[i], &win_opts);
		}
		PropertyBatchDrop();
		for (unsigned int i = 0; i < nchildren; i++)
		{
			if (!is_taken[i])
			{
				continue;
			}
			XUnmapWindow(dpy, children[i]);
			XEvent ev;
			memset(&ev, 0, sizeof(ev));
			ev.type = MapRequest;
			ev.xmaprequest.display = dpy;
			ev.xmaprequest.window = children[i];
			ev.xmaprequest.parent = Scr.Root;
			handle_map_request_for(exc, &ev, children[i], None, nullptr, &options[i]);
		}
		// From now on a call recaptures managed windows and no longer takes in unmanaged ones.
		Scr.flags.are_windows_captured = 1;
	}
	else
	{
		TarqWindow *focus = get_focus_window();
		// The focus is remembered by client window and looked up again in the list, since its
		// record may not come through the recapture.
		Window focus_w = focus != nullptr ? FW_W(focus) : None;
		Window keep_on_top_win, parent_win;
		hide_screen(1, &keep_on_top_win, &parent_win);
		for (unsigned int i = 0; i < nchildren; i++)
		{
			TarqWindow *fw;
			// The children were listed before the loop, so frames made during it are not visited;
			// children without a record are left alone.
			if (XFindContext(dpy, children[i], TarqContext, (XPointer *)&fw) == 0 && fw != nullptr)
			{
				CaptureOneWindow(exc, fw, children[i], keep_on_top_win, parent_win, is_recapture);
			}
		}
		hide_screen(0, nullptr, nullptr);
		if (focus_w != None)
		{
			for (TarqWindow *fw = Scr.TarqRoot.next; fw != nullptr; fw = fw->next)
			{
				if (FW_W(fw) == focus_w)
				{
					_SetFocusWindow(fw, True, FOCUS_SET_FORCE, False);
					break;
				}
			}
		}
	}
	if (children != nullptr)
	{
		XFree(children);
	}
	MyXUngrabServer(dpy);
}

namespace {

void do_recapture(cond_rc_t *cond_rc, const exec_context_t *exc, int fSingle)
{
	(void)cond_rc;
	MyXGrabServer(dpy);
	if (fSingle)
	{
		TarqWindow *fw = exc->w.fw;
		if (fw != nullptr)
		{
			CaptureOneWindow(exc, fw, FW_W(fw), None, None, 1);
		}
	}
	else
	{
		CaptureAllWindows(exc, 1);
	}
	// Input that arrived during the rebuild was meant for windows that have since changed, so a
	// frozen pointer is released and the queued button, motion and key events are thrown away.
	XAllowEvents(dpy, AsyncPointer, CurrentTime);
	discard_events(ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | KeyPressMask |
		KeyReleaseMask);
	verify_stack_ring_consistency();
	MyXUngrabServer(dpy);
}

} // namespace

void CMD_Recapture(F_CMD_ARGS)
{
	(void)action;
	do_recapture(cond_rc, exc, 0);
}

void CMD_RecaptureWindow(F_CMD_ARGS)
{
	(void)action;
	do_recapture(cond_rc, exc, 1);
}
