// Pointer crossing events: focus that follows the pointer, colormaps, edge commands and paging at the pan frames, enter and leave packets.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "TEvent.h"

#include "borders.h"
#include "builtin_defaults.h"
#include "colormaps.h"
#include "events.h"
#include "execcontext.h"
#include "focus.h"
#include "functions.h"
#include "icons.h"
#include "menus.h"
#include "module_packets.h"
#include "screen.h"
#include "vpacket.h"
#include "virtual.h"
#include "window_setup.h"

namespace {

// The window whose frame, client or icon the pointer left for a pointer grab: the EnterNotify of the
// ungrab that follows is ignored.
TarqWindow *xcrossing_last_grab_window = NULL;
// The first EnterNotify of an ungrab after start-up is ignored.
int is_initial_ungrab_pending = 1;

int is_icon_window_of(const TarqWindow *fw, Window w)
{
	return w != None && (w == fw->wins.icon_title_w || w == fw->wins.icon_pixmap_w);
}

int is_frame_or_icon_window_of(const TarqWindow *fw, Window w)
{
	return w == fw->wins.frame || is_icon_window_of(fw, w);
}

const PanFrame *pan_frame_of(Window w)
{
	const PanFrame *frames[] = {&Scr.PanFrameTop, &Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameBottom};

	for (const PanFrame *pf : frames)
		if (pf->win != None && pf->win == w)
			return pf;
	return NULL;
}

void broadcast_crossing(unsigned long type, const TarqWindow *fw)
{
	if (fw == NULL)
		BroadcastPacket(type, 3, (unsigned long)Scr.Root, 0UL, 0UL);
	else
		BroadcastPacket(type, 3, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw);
}

int does_unfocus_on_leave(const TarqWindow *fw)
{
	return fw != NULL && fw->flags.common.s.focus_policy.do_unfocus_leave;
}

// The stolen focus goes back while the unmanaged window that took it is still the recorded focus.
void refocus_if_stolen(const evh_args_t *ea, const TarqWindow *sf)
{
	if (Scr.UnknownWinFocused != None && sf != NULL && FW_W(sf) == Scr.StolenFocusWin)
		__refocus_stolen_focus_win(ea);
}

// Whether a LeaveNotify of w already queued says the pointer has left w again (a crossing of the pointer
// into a child does not count); that LeaveNotify is taken off the queue, as the entry and it cancel out.
bool has_left_again(Window w)
{
	XEvent d;
	auto is_leave = [](Display *, XEvent *e, XPointer arg) -> Bool {
		return e->type == LeaveNotify && e->xcrossing.window == *(Window *)arg &&
			e->xcrossing.mode == NotifyNormal && e->xcrossing.detail != NotifyInferior;
	};

	return TCheckIfEvent(dpy, &d, is_leave, (XPointer)&w) != 0;
}

void run_edge_command(const exec_context_t *exc, char *command)
{
	execute_function(NULL, exc, command, 0);
}

// The pointer entered the root: focus handling when it came back from another screen or from a window.
void enter_root(const evh_args_t *ea)
{
	TarqWindow *lf = get_last_screen_focus_window();

	if (!Scr.flags.is_pointer_on_this_screen)
	{
		Scr.flags.is_pointer_on_this_screen = 1;
		if (lf != NULL && lf != &Scr.TarqRoot && !does_unfocus_on_leave(lf))
			_SetFocusWindow(lf, True, FOCUS_SET_FORCE, False);
		else if (lf != &Scr.TarqRoot)
			_ForceDeleteFocus();
		set_last_screen_focus_window(NULL);
	}
	else
	{
		TarqWindow *sf = get_focus_window();
		if (sf == NULL || does_unfocus_on_leave(sf))
			_DeleteFocus(True);
		else
			refocus_if_stolen(ea, sf);
	}
	if (Scr.ColormapFocus == COLORMAP_FOLLOWS_MOUSE)
		InstallWindowColormaps(&Scr.TarqRoot);
	focus_grab_buttons(lf);
}

} // namespace

void HandleEnterNotify(const evh_args_t *ea)
{
	const exec_context_t *exc = ea->exc;
	const XCrossingEvent *ewp = &exc->x.etrigger->xcrossing;
	TarqWindow *fw = exc->w.fw;
	Window w = ewp->window;

	if (w == Scr.Root &&
		((ewp->detail == NotifyInferior && ewp->mode == NotifyNormal) || ewp->detail == NotifyNonlinearVirtual))
		broadcast_crossing(MX_ENTER_WINDOW, NULL);
	if (Scr.ColormapFocus == COLORMAP_FOLLOWS_MOUSE)
	{
		if (fw != NULL && !fw->flags.is_iconified && w == FW_W(fw))
			InstallWindowColormaps(fw);
		else
			InstallWindowColormaps(&Scr.TarqRoot);
	}
	else if (fw == NULL)
	{
		EnterSubWindowColormap(w);
	}
	if (Scr.flags.is_wire_frame_displayed)
		return;
	if (fw != NULL && w != FW_W_FRAME(fw) && w != fw->wins.parent && w != FW_W(fw) && !is_icon_window_of(fw, w))
		return;
	if (Scr.focus_in_pending_window != NULL)
	{
		focus_grab_buttons(fw);
		return;
	}
	int is_refresh_crossing = ewp->detail == NotifyNonlinearVirtual && !ewp->focus && ewp->subwindow != None;
	int is_tear_off_menu = fw != NULL && fw->flags.is_tear_off_menu && w == FW_W(fw);
	// an entry that a queued leave cancels is not handled; the queue is searched once per entry
	int may_have_left = !fTarqInStartup && !is_tear_off_menu;
	switch (ewp->mode)
	{
	case NotifyGrab:
		return;
	case NotifyNormal:
		if (is_refresh_crossing && fw != NULL)
		{
			// a refresh costs a server grab and round trips: a pointer warped to and fro without pause
			// would have one per entry
			if (may_have_left && has_left_again(w))
				return;
			may_have_left = 0;
			refresh_focus(fw);
		}
		break;
	case NotifyUngrab:
		if (is_initial_ungrab_pending)
		{
			is_initial_ungrab_pending = 0;
			xcrossing_last_grab_window = NULL;
			break;
		}
		if (is_refresh_crossing && fw != NULL)
			refresh_focus(fw);
		if (fw != NULL && fw == xcrossing_last_grab_window)
		{
			if (is_frame_or_icon_window_of(fw, w))
				xcrossing_last_grab_window = NULL;
			focus_grab_buttons(fw);
			return;
		}
		if (fw != NULL && !is_frame_or_icon_window_of(fw, w))
		{
			// the crossing of the parent or client caused by the ungrab
			focus_grab_buttons(fw);
			return;
		}
		break;
	default:
		break;
	}
	if (fw != NULL)
		is_initial_ungrab_pending = 0;
	if (may_have_left && has_left_again(w))
		return;
	if (w == Scr.Root)
	{
		enter_root(ea);
		return;
	}
	Scr.flags.is_pointer_on_this_screen = 1;
	const PanFrame *pf = pan_frame_of(w);
	if (pf != NULL)
	{
		refocus_if_stolen(ea, get_focus_window());
		if (pf->command == NULL || *pf->command == '\0')
		{
			XEvent copy = *exc->x.etrigger;
			int x = 0, y = 0, delta_x = 0, delta_y = 0;
			HandlePaging(&copy, Scr.EdgeScrollX, Scr.EdgeScrollY, &x, &y, &delta_x, &delta_y, True, True,
				False, Scr.ScrollDelay);
			return;
		}
		if (!(ewp->mode == NotifyUngrab && ewp->detail == NotifyAncestor))
			run_edge_command(exc, pf->command);
	}
	if (fw == NULL)
		return;
	if (Scr.EwmhDesktop != NULL && FW_W(Scr.EwmhDesktop) == FW_W(fw))
	{
		broadcast_crossing(MX_ENTER_WINDOW, NULL);
		return;
	}
	if (is_frame_or_icon_window_of(fw, w))
		broadcast_crossing(MX_ENTER_WINDOW, fw);
	TarqWindow *sf = get_focus_window();
	if (sf != fw && does_unfocus_on_leave(sf))
		_DeleteFocus(True);
	focus_grab_buttons(fw);
	if (fw->flags.common.s.focus_policy.do_focus_enter)
		_SetFocusWindow(fw, True, FOCUS_SET_BY_ENTER, False);
	else if (focus_is_focused(fw) && focus_does_accept_input_focus(fw))
		focus_force_refresh_focus(fw);
	else if (sf != fw)
		focus_grab_buttons(sf);
	refocus_if_stolen(ea, sf);
	if (fw->flags.is_iconified && ewp->mode == NotifyNormal && is_icon_window_of(fw, w) &&
		fw->wins.icon_pixmap_w != None)
	{
		fw->flags.is_icon_entered = 1;
		DrawIconWindow(fw, True, False, False, False, NULL);
	}
	if (is_tear_off_menu)
		menu_enter_tear_off_menu(exc);
}

void HandleLeaveNotify(const evh_args_t *ea)
{
	const exec_context_t *exc = ea->exc;
	const XCrossingEvent *lwp = &exc->x.etrigger->xcrossing;
	TarqWindow *fw = exc->w.fw;
	Window w = lwp->window;

	if (w == Scr.Root &&
		((lwp->detail == NotifyInferior && lwp->mode == NotifyNormal) || lwp->detail == NotifyNonlinearVirtual))
		broadcast_crossing(MX_LEAVE_WINDOW, NULL);
	if (Scr.flags.is_wire_frame_displayed)
		return;
	if (lwp->mode == NotifyNormal)
	{
		if (fw != NULL && fw->flags.is_iconified)
		{
			fw->flags.is_icon_entered = 0;
			DrawIconWindow(fw, True, False, False, False, NULL);
		}
		const PanFrame *pf = pan_frame_of(w);
		if (pf != NULL && pf->command_leave != NULL && *pf->command_leave != '\0')
			run_edge_command(exc, pf->command_leave);
		if (w != Scr.Root || Scr.NumberOfScreens == 1)
		{
			LeaveSubWindowColormap(w);
		}
		else if (lwp->detail != NotifyInferior)
		{
			// the pointer moves to another screen
			Scr.flags.is_pointer_on_this_screen = 0;
			TarqWindow *sf = get_focus_window();
			set_last_screen_focus_window(sf);
			if (sf != NULL)
				_DeleteFocus(True);
			if (Scr.Hilite != NULL)
				border_draw_decorations(Scr.Hilite, PART_ALL, False, True, CLEAR_ALL, NULL, NULL);
		}
		if (fw != NULL && is_frame_or_icon_window_of(fw, w))
			broadcast_crossing(MX_LEAVE_WINDOW, fw);
	}
	else if (lwp->mode == NotifyGrab && fw != NULL)
	{
		if (w == FW_W_FRAME(fw) || w == FW_W(fw) || is_icon_window_of(fw, w))
			xcrossing_last_grab_window = fw;
	}
}
