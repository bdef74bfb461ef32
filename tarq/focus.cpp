// Input focus: the one entry point that sets the focus under each window's policy, the window-list order, the focus after an unmap, the focus and raise click grabs, the focus queries and the Focus, FlipFocus and WarpToWindow commands.
#include <stdlib.h>

#include <unordered_set>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Grab.h"
#include "Parse.h"
#include "TEvent.h"
#include "XUtil.h"
#include "add_window.h"
#include "borders.h"
#include "client_lists.h"
#include "colormaps.h"
#include "focus.h"
#include "frame.h"
#include "functable.h"
#include "geometry.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"
#include "window_setup.h"

namespace {

TarqWindow *ScreenFocus = nullptr;
TarqWindow *LastScreenFocus = nullptr;
int lastFocusType = 0;

// The pointer grab context that commands bound to a click hold while they run.
const int GRAB_NORMAL = 2;
const int MOUSE_BUTTONS = 9;

const focus_policy_t *fpol_of(const TarqWindow *fw)
{
	return &fw->flags.common.s.focus_policy;
}

// The window whose focus is handed on as it goes: it never takes the focus in its parent's place.
const TarqWindow *leaving_window = nullptr;

// The window that takes the focus in fw's place: the modal dialog shown for it on its desk (transient for it or
// modal for its window group), or about to be shown (its map is under way), and that dialog's own, and so on;
// or fw itself. A window that a modal dialog blocks
// would take keys its program ignores.
TarqWindow *modal_focus_target(TarqWindow *fw)
{
	// a chain of dialogs cannot be longer than the windows there are; the bound holds a loop of them
	for (int steps = 0; fw != nullptr && steps < 1000; steps++)
	{
		TarqWindow *dialog = nullptr;
		std::vector<TarqWindow *> blocking = get_modal_transients(fw);
		for (TarqWindow *m : get_group_modal_dialogs(fw))
		{
			blocking.push_back(m);
		}
		for (TarqWindow *m : blocking)
		{
			if (m != leaving_window && (m->flags.is_mapped || m->flags.is_map_pending) && !m->flags.is_iconified &&
				m->Desk == fw->Desk)
			{
				dialog = m;
				break;
			}
		}
		if (dialog == nullptr)
		{
			break;
		}
		fw = dialog;
	}
	return fw;
}

// Puts fw at the front of the window list, or rotates the list so that fw comes first.
void update_windowlist(TarqWindow *fw, fpol_set_focus_by_t set_by, bool is_focus_by_flip_focus_cmd)
{
	lastFocusType = is_focus_by_flip_focus_cmd ? 1 : 0;
	if (fw == nullptr || fw == ScreenFocus || fw == &Scr.TarqRoot || fw->flags.is_scheduled_for_destroy)
	{
		return;
	}
	if (fw->prev == nullptr || Scr.TarqRoot.next == fw)
	{
		// not on the list, or already its first window
		return;
	}
	// the client lists show the order they were marked with
	flush_client_lists();
	window_list_to_front(
		fw, !is_focus_by_flip_focus_cmd && (fpol_of(fw)->do_sort_windowlist_by || set_by == FOCUS_SET_BY_FUNCTION));
}

bool is_visible_for_focus(const TarqWindow *fw)
{
	if (!fw->flags.is_iconified)
	{
		return IsRectangleOnThisPage(&fw->g.frame, fw->Desk);
	}
	rectangle g;
	return get_visible_icon_geometry(fw, &g) && IsRectangleOnThisPage(&g, fw->Desk);
}

void focus_no_window(void)
{
	XSetInputFocus(dpy, Scr.NoFocusWin, RevertToParent, CurrentTime);
	ScreenFocus = nullptr;
}

void focus_managed(Window w, TarqWindow *fw, const sftfwin_args_t *args)
{
	XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
	ScreenFocus = fw;
	if (args->do_allow_force_broadcast)
	{
		fw->flags.is_focus_change_broadcast_pending = 1;
	}
	Scr.UnknownWinFocused = None;
}

void set_focus_work(Window w, TarqWindow *fw, const sftfwin_args_t *args)
{
	if (fw != nullptr && !fpol_query_allow_user_focus(fpol_of(fw)))
	{
		if (fw->flags.does_wm_take_focus)
		{
			if (fpol_of(fw)->do_focus_by_program)
			{
				send_clientmessage(dpy, w, _XA_WM_TAKE_FOCUS, tev_get_evtime());
			}
			XFlush(dpy);
		}
		else
		{
			border_draw_decorations(fw, PART_ALL, False, False, CLEAR_ALL, nullptr, nullptr);
		}
		return;
	}
	if (fw != nullptr && fw->flags.does_wm_take_focus && fpol_of(fw)->do_focus_by_program)
	{
		send_clientmessage(dpy, w, _XA_WM_TAKE_FOCUS, tev_get_evtime());
	}
	if (fw != nullptr && args->set_by != FOCUS_SET_FORCE)
	{
		// a window that takes no input never takes the focus from a window of the current desk
		if (!fpol_of(fw)->is_lenient && !focus_does_accept_input_focus(fw) && ScreenFocus != nullptr &&
			ScreenFocus->Desk == Scr.CurrentDesk)
		{
			return;
		}
		if (!fpol_query_allow_set_focus(fpol_of(fw), args->set_by))
		{
			return;
		}
	}
	update_windowlist(fw, args->set_by, args->is_focus_by_flip_focus_cmd);
	if (fw == nullptr && !Scr.flags.is_pointer_on_this_screen)
	{
		// another screen owns the X focus
		TarqWindow *old = ScreenFocus;
		ScreenFocus = nullptr;
		focus_grab_buttons(old);
		return;
	}
	if (fw != nullptr && !args->do_forbid_warp && !is_visible_for_focus(fw))
	{
		fw = nullptr;
		w = Scr.NoFocusWin;
	}
	if (fw != nullptr && fw->flags.is_iconified)
	{
		if (fw->wins.icon_title_w != None)
		{
			w = fw->wins.icon_title_w;
		}
		if ((fw->wins.icon_title_w == None || fw->flags.was_icon_hint_provided) && fw->wins.icon_pixmap_w != None)
		{
			w = fw->wins.icon_pixmap_w;
		}
	}
	if (fw != nullptr && fpol_of(fw)->is_lenient)
	{
		focus_managed(w, fw, args);
	}
	else if (fw != nullptr && focus_does_accept_input_focus(fw))
	{
		if (w == Scr.StolenFocusWin && Scr.UnknownWinFocused != None)
		{
			// focus the no-focus window first, so that the next focus change is seen
			XSetInputFocus(dpy, Scr.NoFocusWin, RevertToParent, CurrentTime);
		}
		focus_managed(w, fw, args);
	}
	else if (fw != nullptr)
	{
		bool keeps_focus = ScreenFocus != nullptr && ScreenFocus->Desk == Scr.CurrentDesk;
		// A window told to take the focus does so with the message's time: focusing the no-focus window now
		// would come later and make the server refuse the client's own request. tarq's record follows the
		// window at once: the window losing the focus (a dialog going) must not be left holding it, which
		// would have the no-focus window focused after the message all the same.
		bool takes_focus = fw->flags.does_wm_take_focus && fpol_of(fw)->do_focus_by_program;
		if (takes_focus && !fw->flags.is_iconified)
		{
			ScreenFocus = fw;
			if (args->do_allow_force_broadcast)
			{
				fw->flags.is_focus_change_broadcast_pending = 1;
			}
			Scr.UnknownWinFocused = None;
		}
		else if (!keeps_focus && takes_focus)
		{
			ScreenFocus = nullptr;
		}
		else if (!keeps_focus)
		{
			focus_no_window();
		}
	}
	else
	{
		focus_no_window();
		Scr.UnknownWinFocused = None;
	}
	XFlush(dpy);
}

unsigned wanted_buttons(TarqWindow *fw, bool client_entered)
{
	unsigned wanted = Scr.buttons2grab;
	if (focus_query_grab_buttons(fw, client_entered))
	{
		wanted |= fpol_of(fw)->use_mouse_buttons;
	}
	return wanted & ((1u << MOUSE_BUTTONS) - 1);
}

void grab_buttons_work(TarqWindow *fw, bool client_entered)
{
	if (fw == nullptr || fw == &Scr.TarqRoot || fw->flags.is_scheduled_for_destroy || !fw->flags.is_mapped)
	{
		return;
	}
	unsigned wanted = wanted_buttons(fw, client_entered);
	if (wanted == fw->grabbed_buttons)
	{
		return;
	}
	// The grab keeps the button grabs of the parent together; none of them waits for an answer.
	MyXGrabServerUnsynced(dpy);
	for (int b = 1; b <= MOUSE_BUTTONS; b++)
	{
		unsigned bit = 1u << (b - 1);
		if ((wanted & bit) == (fw->grabbed_buttons & bit))
		{
			continue;
		}
		if (wanted & bit)
		{
			// the pointer freezes until the press handler decides whether the client sees the click
			XGrabButton(dpy, (unsigned)b, AnyModifier, fw->wins.parent, True, ButtonPressMask, GrabModeSync,
				GrabModeAsync, None, None);
			fw->grabbed_buttons |= bit;
		}
		else
		{
			XUngrabButton(dpy, (unsigned)b, AnyModifier, fw->wins.parent);
			fw->grabbed_buttons &= ~bit;
		}
	}
	MyXUngrabServer(dpy);
}

// The centre of what shows a window: the icon title (or picture) when iconified, else the frame.
bool window_centre(const TarqWindow *fw, int *x, int *y)
{
	rectangle g = fw->g.frame;
	if (fw->flags.is_iconified)
	{
		if (!get_visible_icon_title_geometry(fw, &g) && !get_visible_icon_picture_geometry(fw, &g))
		{
			return false;
		}
	}
	*x = g.x + g.width / 2;
	*y = g.y + g.height / 2;
	return true;
}

// The origin of the page that holds a point given relative to the viewport.
int page_of(int point, int viewport, int size)
{
	return ((point + viewport) / size) * size;
}

void activate_window_by_command(const exec_context_t *exc, char *action, bool is_focus_by_flip_focus_cmd)
{
	TarqWindow *fw = exc->w.fw;
	sftfwin_args_t args = {};
	args.do_allow_force_broadcast = 1;
	args.is_focus_by_flip_focus_cmd = is_focus_by_flip_focus_cmd ? 1 : 0;
	args.set_by = FOCUS_SET_BY_FUNCTION;
	if (fw == nullptr || !fpol_query_allow_set_focus(fpol_of(fw), FOCUS_SET_BY_FUNCTION))
	{
		UngrabEm(GRAB_NORMAL);
		if (fw != nullptr)
		{
			args.do_forbid_warp = 1;
			set_focus_to_fwin(FW_W(fw), fw, &args);
		}
		return;
	}
	bool do_not_warp = StrEquals(PeekToken(action, nullptr), "NoWarp");
	if (!do_not_warp)
	{
		if (fw->Desk != Scr.CurrentDesk)
		{
			goto_desk(fw->Desk);
		}
		int cx;
		int cy;
		if (window_centre(fw, &cx, &cy) &&
			(cx < 0 || cy < 0 || cx >= Scr.MyDisplayWidth || cy >= Scr.MyDisplayHeight))
		{
			MoveViewport(page_of(cx, Scr.Vx, Scr.MyDisplayWidth), page_of(cy, Scr.Vy, Scr.MyDisplayHeight), True);
		}
	}
	UngrabEm(GRAB_NORMAL);
	if (fw->Desk != Scr.CurrentDesk)
	{
		return;
	}
	TarqWindow *sf = ScreenFocus;
	args.do_forbid_warp = do_not_warp ? 1 : 0;
	set_focus_to_fwin(FW_W(fw), fw, &args);
	if (sf != ScreenFocus)
	{
		Scr.focus_in_pending_window = sf;
	}
}

void warp_to_tarq_window(const exec_context_t *exc, int warp_x, int x_unit, int warp_y, int y_unit)
{
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr || (fw->flags.is_iconified && fw->wins.icon_title_w == None))
	{
		return;
	}
	if (fw->Desk != Scr.CurrentDesk)
	{
		goto_desk(fw->Desk);
	}
	int cx = 0;
	int cy = 0;
	bool has_centre = window_centre(fw, &cx, &cy);
	if (has_centre)
	{
		int px = page_of(cx, Scr.Vx, Scr.MyDisplayWidth);
		int py = page_of(cy, Scr.Vy, Scr.MyDisplayHeight);
		if (px != Scr.Vx || py != Scr.Vy)
		{
			MoveViewport(px, py, True);
		}
	}
	int x = fw->g.frame.x;
	int y = fw->g.frame.y;
	if (fw->flags.is_iconified)
	{
		window_centre(fw, &x, &y);
	}
	else
	{
		warp_target_in_frame(&fw->g.frame, warp_x, x_unit, warp_y, y_unit, &x, &y);
	}
	TWarpPointerUpdateEvpos(exc->x.elast, dpy, None, Scr.Root, 0, 0, 0, 0, x, y);
	RaiseWindow(fw, False);
	const rectangle &g = fw->g.frame;
	if (g.x + g.width < 0 || g.y + g.height < 0 || g.x >= Scr.MyDisplayWidth || g.y >= Scr.MyDisplayHeight)
	{
		frame_setup_window(fw, 0, 0, g.width, g.height, False);
		TWarpPointerUpdateEvpos(exc->x.elast, dpy, None, Scr.Root, 0, 0, 0, 0, 2, 2);
	}
}

int warp_axis(int pos, int size, int value, int unit, int screen_size)
{
	// wide arithmetic, the target clamped to the X coordinate range: any value of the command line is valid
	long long p;
	if (unit == screen_size)
	{
		p = (value >= 0) ? pos + (long long)value * (size - 1) / 100 : pos + (long long)(size - 1) * (value + 100LL) / 100;
	}
	else
	{
		p = (value >= 0) ? (long long)pos + value : (long long)pos + size + value;
	}
	return x_coordinate(p);
}

} // namespace

void warp_target_in_frame(const rectangle *frame, int warp_x, int x_unit, int warp_y, int y_unit, int *ret_x,
	int *ret_y)
{
	*ret_x = warp_axis(frame->x, frame->width, warp_x, x_unit, Scr.MyDisplayWidth);
	*ret_y = warp_axis(frame->y, frame->height, warp_y, y_unit, Scr.MyDisplayHeight);
}

void set_focus_to_fwin(Window w, TarqWindow *fw, const sftfwin_args_t *args)
{
	TarqWindow *dialog = modal_focus_target(fw);
	if (dialog != fw)
	{
		fw = dialog;
		w = FW_W(dialog);
	}
	if (!args->do_force && fw == ScreenFocus)
	{
		focus_grab_buttons(fw);
		return;
	}
	TarqWindow *sf = ScreenFocus;
	set_focus_work(w, fw, args);
	focus_grab_buttons(fw);
	if (ScreenFocus != fw)
	{
		focus_grab_buttons(ScreenFocus);
	}
	// The window that lost the focus wants its focusing clicks back; the FocusIn handler does not see the
	// change any more, since the focus window is already the new one.
	if (sf != ScreenFocus && sf != fw)
	{
		focus_grab_buttons(sf);
	}
}

void _SetFocusWindow(TarqWindow *fw, Bool do_allow_force_broadcast, fpol_set_focus_by_t set_by,
	Bool client_entered)
{
	sftfwin_args_t args = {};
	args.do_allow_force_broadcast = do_allow_force_broadcast ? 1 : 0;
	args.do_force = 1;
	args.client_entered = client_entered ? 1 : 0;
	args.set_by = set_by;
	set_focus_to_fwin((fw != nullptr) ? FW_W(fw) : Scr.NoFocusWin, fw, &args);
}

void _ReturnFocusWindow(TarqWindow *fw)
{
	sftfwin_args_t args = {};
	args.do_allow_force_broadcast = 1;
	args.do_forbid_warp = 1;
	args.set_by = FOCUS_SET_FORCE;
	set_focus_to_fwin((fw != nullptr) ? FW_W(fw) : Scr.NoFocusWin, fw, &args);
}

void _DeleteFocus(Bool do_allow_force_broadcast)
{
	if (ScreenFocus == nullptr)
	{
		return;
	}
	sftfwin_args_t args = {};
	args.do_allow_force_broadcast = do_allow_force_broadcast ? 1 : 0;
	args.set_by = FOCUS_SET_FORCE;
	set_focus_to_fwin(Scr.NoFocusWin, nullptr, &args);
}

void _ForceDeleteFocus(void)
{
	sftfwin_args_t args = {};
	args.do_allow_force_broadcast = 1;
	args.do_force = 1;
	args.set_by = FOCUS_SET_FORCE;
	set_focus_to_fwin(Scr.NoFocusWin, nullptr, &args);
}

void restore_focus_after_unmap(const TarqWindow *cfw, Bool do_skip_marked_transients)
{
	TarqWindow *fw = const_cast<TarqWindow *>(cfw);
	if (focus_is_focused(fw))
	{
		const TarqWindow *was_leaving = leaving_window;
		leaving_window = fw;
		TarqWindow *set_focus_to = nullptr;
		TarqWindow *parent = get_transientfor_tarqwindow(fw);
		const focus_policy_t *fp = fpol_of(fw);
		if (parent != nullptr)
		{
			if (fp->do_close_releases_focus_transient && !fpol_of(parent)->do_override_release_focus &&
				parent->Desk == fw->Desk && !(do_skip_marked_transients && parent->flags.is_in_transient_subtree))
			{
				set_focus_to = parent;
			}
		}
		else if (fp->do_close_releases_focus)
		{
			for (TarqWindow *t = fw->next; t != nullptr; t = t->next)
			{
				const auto &s = t->flags.common.s;
				if (fpol_of(t)->do_override_release_focus || t->Desk != fw->Desk || s.do_circulate_skip ||
					(t->flags.is_iconified && (s.do_circulate_skip_icon || s.is_icon_suppressed)) ||
					(do_skip_marked_transients && t->flags.is_in_transient_subtree))
				{
					continue;
				}
				set_focus_to = t;
				break;
			}
		}
		if (set_focus_to != nullptr && set_focus_to != fw && set_focus_to->Desk == fw->Desk)
		{
			_SetFocusWindow(set_focus_to, True, FOCUS_SET_FORCE, False);
		}
		if (focus_is_focused(fw))
		{
			_DeleteFocus(True);
		}
		leaving_window = was_leaving;
	}
	if (colormap_win == fw)
	{
		// the colormaps of the window that now has the focus replace those of the window going away
		TarqWindow *focus = get_focus_window();
		InstallWindowColormaps(focus != fw ? focus : nullptr);
	}
	if (Scr.pushed_window == fw)
	{
		Scr.pushed_window = &Scr.TarqRoot;
	}
}

void refresh_focus(const TarqWindow *fw)
{
	if (focus_is_focused(fw) && fw->focus_model == 1)
	{
		focus_force_refresh_focus(fw);
	}
}

void focus_force_refresh_focus(const TarqWindow *fw)
{
	// A window that takes no input is never given the X focus by tarq (unless its style is lenient): it takes
	// it itself when told to, and tarq, not seeing this focus change, would not announce where the focus went.
	if (!fpol_of(fw)->is_lenient && !focus_does_accept_input_focus(fw))
	{
		return;
	}
	// the grab keeps the focus change and the selections around it together; nothing in it waits for an answer
	MyXGrabServerUnsynced(dpy);
	{
		client_mask_without quiet(fw, FocusChangeMask);
		XSetInputFocus(dpy, fw->wins.client, RevertToParent, CurrentTime);
	}
	MyXUngrabServer(dpy);
}

Bool focus_does_accept_input_focus(const TarqWindow *fw)
{
	return (fw == nullptr || fw->wmhints == nullptr || !(fw->wmhints->flags & InputHint) || fw->wmhints->input)
		? True
		: False;
}

Bool focus_is_focused(const TarqWindow *fw)
{
	return (fw != nullptr && fw == ScreenFocus) ? True : False;
}

TarqWindow *get_focus_window(void)
{
	return ScreenFocus;
}

void set_focus_window(TarqWindow *fw)
{
	ScreenFocus = fw;
}

TarqWindow *get_last_screen_focus_window(void)
{
	return LastScreenFocus;
}

void set_last_screen_focus_window(TarqWindow *fw)
{
	LastScreenFocus = fw;
}

void update_last_screen_focus_window(TarqWindow *fw)
{
	if (fw == LastScreenFocus)
	{
		LastScreenFocus = nullptr;
	}
}

Bool IsLastFocusSetByMouse(void)
{
	return lastFocusType ? True : False;
}

int focus_get_fpol_context_flag(const focus_policy_click_t *fpol_context, int context)
{
	if (context & (C_WINDOW | C_EWMH_DESKTOP))
	{
		return fpol_context->client;
	}
	if (context & C_ICON)
	{
		return fpol_context->icon;
	}
	return fpol_context->decor;
}

Bool focus_query_click_to_focus(TarqWindow *fw, int context)
{
	if (fw == nullptr)
	{
		return False;
	}
	return focus_get_fpol_context_flag(&fpol_of(fw)->do_focus_click, context) ? True : False;
}

Bool focus_query_click_to_raise(TarqWindow *fw, Bool is_focused, int context)
{
	if (fw == nullptr)
	{
		return False;
	}
	const focus_policy_t *fp = fpol_of(fw);
	return focus_get_fpol_context_flag(is_focused ? &fp->do_raise_focused_click : &fp->do_raise_unfocused_click,
		       context)
		? True
		: False;
}

Bool focus_query_open_grab_focus(TarqWindow *fw, TarqWindow *focus_win)
{
	focus_win = ScreenFocus;
	if (fw == nullptr || (focus_win != nullptr && fpol_of(focus_win)->do_override_grab_focus))
	{
		return False;
	}
	// the root always stands: asking the server about it would only cost a round trip
	if (fw->wins.transientfor != Scr.Root)
	{
		validate_transientfor(fw);
	}
	if (fw->flags.is_transient && fw->wins.transientfor != Scr.Root)
	{
		return (focus_win != nullptr && fpol_of(fw)->do_open_grabs_focus_transient &&
			       focus_win->wins.client == fw->wins.transientfor)
			? True
			: False;
	}
	return fpol_of(fw)->do_open_grabs_focus ? True : False;
}

Bool focus_query_close_release_focus(const TarqWindow *fw)
{
	if (!focus_is_focused(fw))
	{
		return False;
	}
	if (!fw->flags.is_transient)
	{
		return (fw->wins.transientfor == Scr.Root || fpol_of(fw)->do_close_releases_focus) ? True : False;
	}
	return fpol_of(fw)->do_close_releases_focus_transient ? True : False;
}

Bool focus_query_grab_buttons(TarqWindow *fw, Bool client_entered)
{
	(void)client_entered;
	if (fw->Desk != Scr.CurrentDesk || fw->flags.is_iconified)
	{
		return False;
	}
	bool is_focused = focus_is_focused(fw);
	if (!is_focused && focus_query_click_to_focus(fw, C_WINDOW))
	{
		return True;
	}
	// the policy first: the stacking question walks the windows above and may ask the server
	return (focus_query_click_to_raise(fw, is_focused, C_WINDOW) && !is_on_top_of_layer_and_above_unmanaged(fw))
		? True
		: False;
}

void focus_grab_buttons(TarqWindow *fw)
{
	grab_buttons_work(fw, false);
}

void focus_grab_buttons_client_entered(TarqWindow *fw)
{
	grab_buttons_work(fw, true);
}

void focus_grab_buttons_on_layer(int layer)
{
	for (TarqWindow *t = Scr.TarqRoot.stack_next; t != nullptr && t != &Scr.TarqRoot; t = t->stack_next)
	{
		if (t->layer == layer)
		{
			focus_grab_buttons(t);
			get_visible_window_or_icon_geometry(t, &t->grab_cover);
			t->grab_cover_desk = t->Desk;
			t->has_grab_cover = true;
		}
	}
}

namespace {

bool covers(const rectangle &r, int desk, const TarqWindow *t)
{
	if (t->Desk != desk || r.width <= 0 || r.height <= 0)
	{
		return false;
	}
	rectangle g;
	if (t->flags.is_iconified)
	{
		get_visible_window_or_icon_geometry(t, &g);
	}
	else
	{
		g = t->g.frame;
	}
	return intersect(g.x, g.y, g.width, g.height, r.x, r.y, r.width, r.height);
}

// The windows whose policy raises them on a click that does not focus them: with the focused window, the only
// ones whose click grabs depend on whether anything of their layer covers them (the others' grabs follow their
// policy and focus alone). A window's policy is set with its style only.
std::unordered_set<TarqWindow *> &stacking_grab_windows()
{
	static std::unordered_set<TarqWindow *> windows;
	return windows;
}

// Brings up to date the click grabs of the windows of the layer that either area covers and whose grabs depend
// on the stacking. The windows below the change are among them; one above it is only brought to the state it
// already has.
void grab_buttons_of_covered(int layer, const rectangle &was, int was_desk, const rectangle &now, int now_desk)
{
	auto refresh = [&](TarqWindow *t) {
		if (t->layer == layer && (covers(was, was_desk, t) || covers(now, now_desk, t)))
		{
			focus_grab_buttons(t);
		}
	};
	std::unordered_set<TarqWindow *> &windows = stacking_grab_windows();
	for (TarqWindow *t : windows)
	{
		refresh(t);
	}
	TarqWindow *focused = get_focus_window();
	if (focused != nullptr && focused != &Scr.TarqRoot && windows.count(focused) == 0)
	{
		refresh(focused);
	}
}

} // namespace

void focus_note_policy(TarqWindow *fw)
{
	if (!focus_query_click_to_focus(fw, C_WINDOW) && focus_query_click_to_raise(fw, False, C_WINDOW))
	{
		stacking_grab_windows().insert(fw);
	}
	else
	{
		stacking_grab_windows().erase(fw);
	}
}

void focus_forget_window(TarqWindow *fw)
{
	stacking_grab_windows().erase(fw);
}

void focus_grab_buttons_after_frame_change(TarqWindow *fw)
{
	// A window's click grabs depend on the windows above it in its layer that overlap it; those above fw do
	// not see fw at all, so only fw and the windows below it that it covered before or covers now can change.
	// A window new to the ring covered nothing before.
	rectangle now;
	get_visible_window_or_icon_geometry(fw, &now);
	rectangle was = {};
	int was_desk = fw->Desk;
	if (fw->has_grab_cover)
	{
		was = fw->grab_cover;
		was_desk = fw->grab_cover_desk;
	}
	focus_grab_buttons(fw);
	bool is_same = was_desk == fw->Desk && was.x == now.x && was.y == now.y && was.width == now.width &&
		was.height == now.height;
	// a window out of the stacking ring covers nothing
	if (!is_same && fw->stack_next != nullptr)
	{
		grab_buttons_of_covered(fw->layer, was, was_desk, now, fw->Desk);
	}
	fw->grab_cover = now;
	fw->grab_cover_desk = fw->Desk;
	fw->has_grab_cover = true;
}

void focus_grab_buttons_after_window_gone(TarqWindow *fw, TarqWindow *below)
{
	// Only the windows below fw can have counted it when their grabs were chosen: those it covered when
	// its grabs were last brought up to date or covers where it is now.
	rectangle now;
	get_visible_window_or_icon_geometry(fw, &now);
	rectangle was = fw->has_grab_cover ? fw->grab_cover : now;
	int was_desk = fw->has_grab_cover ? fw->grab_cover_desk : fw->Desk;
	if (below != nullptr)
	{
		grab_buttons_of_covered(fw->layer, was, was_desk, now, fw->Desk);
	}
}

void focus_grab_buttons_all(void)
{
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		focus_grab_buttons(t);
	}
}

void focus_grab_buttons_on_pointer_window(void)
{
	Window root;
	Window child;
	int rx, ry, wx, wy;
	unsigned int mask;
	if (!TQueryPointer(dpy, Scr.Root, &root, &child, &rx, &ry, &wx, &wy, &mask) || child == None)
	{
		return;
	}
	XPointer p = nullptr;
	if (XFindContext(dpy, child, TarqContext, &p) != 0 || p == nullptr)
	{
		return;
	}
	TarqWindow *fw = (TarqWindow *)p;
	if (fw->wins.frame == child)
	{
		focus_grab_buttons(fw);
	}
}

void CMD_Focus(F_CMD_ARGS)
{
	(void)cond_rc;
	activate_window_by_command(exc, action, false);
}

void CMD_FlipFocus(F_CMD_ARGS)
{
	(void)cond_rc;
	activate_window_by_command(exc, action, true);
}

void CMD_WarpToWindow(F_CMD_ARGS)
{
	(void)cond_rc;
	int val1;
	int val2;
	int unit1;
	int unit2;
	int n = GetTwoArguments(action, &val1, &val2, &unit1, &unit2);
	if (exc->w.wcontext & C_UNMANAGED)
	{
		int x = 0;
		int y = 0;
		if (n == 2)
		{
			Window root;
			int wx, wy;
			unsigned int ww, wh, bw, depth;
			if (!XGetGeometry(dpy, exc->w.w, &root, &wx, &wy, &ww, &wh, &bw, &depth))
			{
				return;
			}
			// wide arithmetic, the target clamped to the X coordinate range
			auto axis = [](int value, int unit, int screen, unsigned int size) {
				long long p = (unit == screen) ? (long long)value * ((int)size - 1) / 100 : value;
				p = (p < 0) ? p + size : p;
				return x_coordinate(p);
			};
			x = axis(val1, unit1, Scr.MyDisplayWidth, ww);
			y = axis(val2, unit2, Scr.MyDisplayHeight, wh);
		}
		TWarpPointerUpdateEvpos(exc->x.elast, dpy, None, exc->w.w, 0, 0, 0, 0, x, y);
		return;
	}
	if (n == 2)
	{
		warp_to_tarq_window(exc, val1, unit1, val2, unit2);
	}
	else
	{
		warp_to_tarq_window(exc, 0, 0, 0, 0);
	}
}
