// Keyboard focus events: the bookkeeping after every focus change (decorations, focus packet, active window) and taking back a focus an unmanaged window stole.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ColorUtils.h"
#include "TEvent.h"
#include "borders.h"
#include "colormaps.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "execcontext.h"
#include "focus.h"
#include "focus_policy.h"
#include "module_packets.h"
#include "screen.h"
#include "vpacket.h"

namespace {

// The client and frame windows of the last focus packet.
Window last_focus_w = None;
// None after the no-focus window or an unmanaged window took the focus. The next focus change then
// counts as new whatever its windows are.
Window last_focus_fw = None;
int was_nothing_ever_focused = 1;

// Does nothing under other colormap policies. The root's colormaps stand in when no window is
// highlighted or the highlighted one is iconified.
void install_focus_colormaps(void)
{
	if (Scr.ColormapFocus != COLORMAP_FOLLOWS_FOCUS)
		return;
	if (Scr.Hilite != NULL && !Scr.Hilite->flags.is_iconified)
		InstallWindowColormaps(Scr.Hilite);
	else
		InstallWindowColormaps(&Scr.TarqRoot);
}

} // namespace

void __refocus_stolen_focus_win(const evh_args_t *ea)
{
	Window w = Scr.StolenFocusWin;
	XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
	// The triggering FocusOut serves as template for a FocusIn on w, so the usual bookkeeping runs
	// through dispatch_event.
	XEvent e = *ea->exc->x.etrigger;
	e.type = FocusIn;
	e.xfocus.window = w;
	// HandleFocusIn ignores events with detail NotifyPointer, so a copied one would lose the
	// refocus.
	if (e.xfocus.detail == NotifyPointer)
		e.xfocus.detail = NotifyNonlinear;
	// Cleared before the dispatch, so that the handlers it runs don't find the ended theft still
	// recorded.
	Scr.UnknownWinFocused = None;
	Scr.StolenFocusWin = None;
	dispatch_event(&e);
}

void HandleFocusIn(const evh_args_t *ea)
{
	// Read before set_focus_window below replaces it: it is the window to give a stolen focus back
	// to, and its grabs are compared at the end.
	TarqWindow *old = get_focus_window();
	Scr.focus_in_pending_window = NULL;

	const XEvent &d = *ea->exc->x.etrigger;
	// only the server says where the focus went: one that a client sent tells nothing
	Window focus_w = (d.xfocus.detail != NotifyPointer && !d.xany.send_event) ? d.xfocus.window : None;
	// the focus goes where the last queued FocusIn takes it; the others are read and dropped
	if (may_hold_event_of_type(FocusIn))
	{
		TCheckTypedEvents(
			dpy, FocusIn,
			[](const XEvent *e, void *arg) {
				// Each accepted event overwrites the previous one. With a trigger for A, then B
				// and a NotifyPointer event for C queued, focus_w ends as B.
				if (e->xfocus.detail != NotifyPointer && !e->xany.send_event)
					*(Window *)arg = e->xfocus.window;
			},
			&focus_w);
	}
	if (focus_w == None)
		return;

	TarqWindow *fw = NULL;
	XPointer p = NULL;
	// A nonzero result leaves fw NULL, which below means the no-focus window or an unmanaged one.
	if (XFindContext(dpy, focus_w, TarqContext, &p) == 0)
		fw = (TarqWindow *)p;
	Scr.UnknownWinFocused = None;

	Window client_w = None;
	Window frame_w = None;
	Pixel fc = 0;
	Pixel bc = 0;
	int is_pending = 0;
	int is_qt_workaround = 0;
	if (fw != NULL)
	{
		const focus_policy_t *fpol = &fw->flags.common.s.focus_policy;
		// Already highlighted and reported, with no broadcast requested. After an unmanaged window
		// had the focus, last_focus_fw is None and the full path runs.
		if (fw == Scr.Hilite && last_focus_fw != None && !fw->flags.is_focus_change_broadcast_pending &&
			!fpol_query_allow_user_focus(fpol))
			return;
		// Saved before the flag is cleared, because it forces the packet below even when client
		// and frame are unchanged.
		is_pending = fw->flags.is_focus_change_broadcast_pending;
		fw->flags.is_focus_change_broadcast_pending = 0;
		if (fw != Scr.Hilite && fpol_query_allow_user_focus(fpol))
			border_draw_decorations(fw, PART_ALL, 1, 1, CLEAR_ALL, NULL, NULL);
		client_w = fw->wins.client;
		frame_w = fw->wins.frame;
		fc = fw->hicolors.fore;
		bc = fw->hicolors.back;
		set_focus_window(fw);
		install_focus_colormaps();
	}
	else
	{
		int is_stolen = 0;
		if (focus_w != Scr.NoFocusWin)
		{
			is_stolen = 1;
			Scr.UnknownWinFocused = focus_w;
			// HandleFocusOut gives the focus back to this window; None means there is nobody to
			// return it to.
			Scr.StolenFocusWin = (old != NULL) ? old->wins.client : None;
			client_w = focus_w;
			frame_w = None;
		}
		// With the workaround on, the decorations stay as they are and no packet goes out, yet the
		// last focus windows are still recorded.
		is_qt_workaround = is_stolen && Scr.bo.do_enable_flickering_qt_dialogs_workaround;
		if (!is_qt_workaround)
		{
			if (Scr.Hilite != NULL)
				border_draw_decorations(Scr.Hilite, PART_ALL, 0, 1, CLEAR_ALL, NULL, NULL);
			install_focus_colormaps();
		}
		if (is_stolen)
		{
			fc = GetColor("black");
			bc = GetColor("gray");
		}
	}

	if (was_nothing_ever_focused || last_focus_fw == None || client_w != last_focus_w ||
		frame_w != last_focus_fw || is_pending)
	{
		if (!is_qt_workaround)
		{
			BroadcastPacket(M_FOCUS_CHANGE, 5, (long)client_w, (long)frame_w, (long)IsLastFocusSetByMouse(),
				(long)fc, (long)bc);
			EWMH_SetActiveWindow(client_w);
		}
		last_focus_w = client_w;
		last_focus_fw = frame_w;
		was_nothing_ever_focused = 0;
	}

	TarqWindow *now = get_focus_window();
	// Gaining or losing the focus can change which clicks must be grabbed, so both windows are
	// updated.
	if (now != old)
	{
		focus_grab_buttons(now);
		focus_grab_buttons(old);
	}
}

void HandleFocusOut(const evh_args_t *ea)
{
	// Acts only when the unmanaged window itself loses the focus, as told by the server and not by
	// a client's event.
	if (Scr.UnknownWinFocused != None && Scr.StolenFocusWin != None && !ea->exc->x.etrigger->xany.send_event &&
		ea->exc->x.etrigger->xfocus.window == Scr.UnknownWinFocused)
		__refocus_stolen_focus_win(ea);
}
