// Extended hints requests: client messages and watched property changes, the state handlers in their three modes, and the icon geometry hint.
#include <stdio.h>
#include <stdlib.h>

#include <X11/Xatom.h>
#include <X11/Xmd.h>

#include "PropertyBatch.h"
#include "TEvent.h"
#include "decorations.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "ewmh_icons.h"
#include "focus.h"
#include "functions.h"
#include "misc.h"
#include "move_resize.h"
#include "screen.h"
#include "stack.h"
#include "style.h"
#include "virtual.h"

namespace {

// Runs one command line on the window, as the user's own command would run.
void run_on(TarqWindow *fw, const char *action)
{
	execute_function_override_window(nullptr, nullptr, action, 0, fw);
}

bool allowed(int function, const TarqWindow *fw)
{
	return is_function_allowed(function, nullptr, fw, RQORIG_PROGRAM_US, False) != 0;
}

// The warning of a refused request: who asked (client window or 0, name or "(none)") and the request's values.
void warn_request(const char *func, TarqWindow *fw, const char *what)
{
	tarq_msg(WARN, func,
		"The application window (id %#lx)\n  \"%s\" %s\n  using an EWMH client message.\n    tarq is ignoring this "
		"request.\n",
		fw != nullptr ? (unsigned long)fw->wins.client : 0UL,
		(fw != nullptr && fw->name.name != nullptr) ? fw->name.name : "(none)", what);
	tarq_msg_report_app_and_makers();
}

long arg(const XEvent *ev, int i)
{
	return ev->xclient.data.l[i];
}

long clamp(long v, long lo, long hi)
{
	return v < lo ? lo : (v > hi ? hi : v);
}

// True when the event queued next is the same request again (window, type and every data word): a client that
// repeats a state change without pause then costs one change per run of repeats. Only a request that adds or
// removes says the same when repeated; a toggle does not.
bool is_repeated_at_once(const XEvent *ev)
{
	long action = ev->xclient.data.l[0];
	if ((action != 0 && action != 1) || QLength(dpy) == 0)
	{
		return false;
	}
	XEvent next;
	TPeekEvent(dpy, &next);
	const XClientMessageEvent &a = ev->xclient;
	const XClientMessageEvent &b = next.xclient;
	if (next.type != ClientMessage || b.window != a.window || b.message_type != a.message_type || b.format != a.format)
	{
		return false;
	}
	for (int i = 0; i < 5; i++)
	{
		if (a.data.l[i] != b.data.l[i])
		{
			return false;
		}
	}
	return true;
}

// The modes of a table handler: a live request, the fold of the initial hint into a style, or a question.
bool is_live(XEvent *ev)
{
	return ev != nullptr;
}

bool is_fold(XEvent *ev, window_style *style)
{
	return ev == nullptr && style != nullptr;
}

bool ignores_states(const window_style *style)
{
	return style->flags.common.s.do_ewmh_ignore_state_hints;
}

bool is_sticky_both(const TarqWindow *fw)
{
	return fw->flags.common.is_sticky_across_pages && fw->flags.common.is_sticky_across_desks;
}

void style_sticky(window_style *style)
{
	STYLE_RECORD(style, common.is_sticky_across_pages, 1);
	STYLE_RECORD(style, common.is_sticky_across_desks, 1);
}

// The shared fold of the state rows that record a two-bit init field: EWMHIgnoreStateHints clears the field,
// an examined field stays, otherwise has sets it to 2 (calling take) or to 1.
template <typename Take> void fold_init_field(window_style *style, unsigned long has, Take take, auto get, auto set)
{
	if (ignores_states(style))
	{
		set(0);
		return;
	}
	if (get() != 0)
	{
		return;
	}
	if (has)
	{
		take();
		set(2);
	}
	else
	{
		set(1);
	}
}

#define INIT_FIELD(fw, field) \
	[fw]() { return (int)(fw)->flags.field; }, [fw](int v) { (fw)->flags.field = (unsigned)v; }

// The layer rows (above, stays on top, below): only with the stacking hints.
int layer_state(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any, int hint_layer)
{
	if (is_live(ev))
	{
		if (!fw->flags.common.s.do_ewmh_use_stacking_hints)
		{
			return 0;
		}
		long a = arg(ev, 0);
		bool is_top = (hint_layer == Scr.TopLayer);
		bool is_beyond = is_top ? fw->layer < Scr.TopLayer : fw->layer > Scr.BottomLayer;
		if (is_beyond && (a == 1 || a == 2))
		{
			new_layer(fw, hint_layer);
		}
		else if (fw->layer == hint_layer && (a == 0 || a == 2))
		{
			new_layer(fw, Scr.DefaultLayer);
		}
		return 0;
	}
	if (is_fold(ev, style))
	{
		if (!style->flags.common.s.do_ewmh_use_stacking_hints)
		{
			return 0;
		}
		// a row the client did not ask for changes nothing: a later row (below after above) may still take
		// its layer, and ewmh_WMState marks a window that asked for none once all rows are seen
		if (!any)
		{
			return 0;
		}
		if (fw->ewmh_hint_layer == -1)
		{
			return 0;
		}
		fw->ewmh_hint_layer = hint_layer;
		STYLE_RECORD(style, use_layer, 1);
		style->layer = hint_layer;
		return 0;
	}
	if (hint_layer == Scr.TopLayer)
	{
		return any ? fw->ewmh_hint_layer == Scr.TopLayer : fw->layer >= Scr.TopLayer;
	}
	return any ? fw->ewmh_hint_layer == Scr.BottomLayer : fw->layer <= Scr.BottomLayer;
}

// The skip rows (pager, task bar): read only from the initial state, where either one keeps the window out of
// the window lists; get and set reach the row's own initial-state field.
int skip_list_state(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any, auto get, auto set)
{
	if (is_live(ev))
	{
		return 0;
	}
	if (is_fold(ev, style))
	{
		fold_init_field(
			style, any, [style]() { STYLE_RECORD(style, common.s.do_window_list_skip, 1); }, get, set);
		return 0;
	}
	return any ? get() == 2 : fw->flags.common.s.do_window_list_skip;
}

} // namespace

int ewmh_WMStateStaysOnTop(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	return layer_state(fw, ev, style, any, Scr.TopLayer);
}

int ewmh_WMStateStaysOnBottom(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	return layer_state(fw, ev, style, any, Scr.BottomLayer);
}

int ewmh_WMStateFullScreen(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		long a = arg(ev, 0);
		bool is_full = fw->flags.is_ewmh_fullscreen;
		bool want_full = a == 1 || (a == 2 && !is_full);
		// a request for the state the window is in changes nothing: full screen again would take the layer it
		// gave for the one to go back to, and leaving it while not in it would undo a maximize of the window's own
		if (want_full == is_full)
		{
			return 0;
		}
		if (want_full)
		{
			EWMH_fullscreen(fw);
		}
		else
		{
			if (fw->flags.has_ewmh_init_fullscreen_state == 2)
			{
				fw->flags.has_ewmh_init_fullscreen_state = 1;
			}
			run_on(fw, "Maximize off");
		}
		bool uses_hints = fw->flags.common.s.do_ewmh_use_stacking_hints;
		if (fw->flags.is_ewmh_fullscreen != uses_hints)
		{
			run_on(fw, "Raise");
		}
		return 0;
	}
	if (is_fold(ev, style))
	{
		fold_init_field(
			style, any, [fw]() { fw->flags.is_ewmh_fullscreen = 1; }, INIT_FIELD(fw, has_ewmh_init_fullscreen_state));
		return 0;
	}
	return fw->flags.is_ewmh_fullscreen;
}

int ewmh_WMStateHidden(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		long a = arg(ev, 0);
		if ((a == 2 && !fw->flags.is_iconified) || a == 1)
		{
			if (allowed(F_ICONIFY, fw))
			{
				run_on(fw, "Iconify on");
			}
		}
		else
		{
			run_on(fw, "Iconify off");
		}
		return 0;
	}
	if (is_fold(ev, style))
	{
		fold_init_field(
			style, any, [style]() { STYLE_RECORD(style, do_start_iconic, 1); },
			INIT_FIELD(fw, has_ewmh_init_hidden_state));
		return 0;
	}
	return any ? fw->flags.has_ewmh_init_hidden_state == 2 : fw->flags.is_iconified;
}

// The maximize rows answer a live request with a code for ewmh_WMState: 1 horizontal, 2 vertical, 4 off.
namespace {

// The axes (1 horizontal, 2 vertical) the window is maximized along as its state says; none while it is full screen,
// which is a maximize of its own.
int maximized_axes(const TarqWindow *fw)
{
	if (!fw->flags.is_maximized || fw->flags.is_ewmh_fullscreen)
	{
		return 0;
	}
	return (fw->flags.is_maximized_horiz ? 1 : 0) | (fw->flags.is_maximized_vert ? 2 : 0);
}

// The horizontal field as the fold of the initial state found it: both spellings of the row come to one field in
// one fold, and only a field not examined before is the client's (later folds read what tarq published).
int maxhoriz_before_fold = 0;

} // namespace

// The maximized states are published for the axes the window is maximized along, so that a client reads the
// state it can ask to change; the initial hint is the client's own.
int ewmh_WMStateMaxHoriz(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		return 1;
	}
	if (is_fold(ev, style))
	{
		// the two spellings both come here: the second cannot undo what the first found
		if (ignores_states(style))
		{
			fw->flags.has_ewmh_init_maxhoriz_state = 0;
		}
		else if (maxhoriz_before_fold == 0 && fw->flags.has_ewmh_init_maxhoriz_state != 2)
		{
			fw->flags.has_ewmh_init_maxhoriz_state = any ? 2 : 1;
		}
		return 0;
	}
	// given back, the client's own request holds only while the window is still maximized along the axis
	return (maximized_axes(fw) & 1) != 0 && (!any || fw->flags.has_ewmh_init_maxhoriz_state == 2);
}

int ewmh_WMStateMaxHorizOldName(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev) || is_fold(ev, style))
	{
		return ewmh_WMStateMaxHoriz(fw, ev, style, any);
	}
	return 0;
}

int ewmh_WMStateMaxVert(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		return 2;
	}
	if (is_fold(ev, style))
	{
		fold_init_field(style, any, []() {}, INIT_FIELD(fw, has_ewmh_init_maxvert_state));
		return 0;
	}
	return (maximized_axes(fw) & 2) != 0 && (!any || fw->flags.has_ewmh_init_maxvert_state == 2);
}

// Whether the client's WM_HINTS name a window group (read here: the initial state is folded before the window's
// hints are kept).
static bool has_window_group_hint(const TarqWindow *fw)
{
	XWMHints *h = TGetWMHints(dpy, fw->wins.client);
	bool has = h != nullptr && (h->flags & WindowGroupHint) && h->window_group != None && h->window_group != Scr.Root;
	if (h != nullptr)
	{
		XFree(h);
	}
	return has;
}

int ewmh_WMStateModal(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		// A dialog made modal (or no longer modal) after its map counts as one made so before: a transient
		// blocks its parent, a window of a group without a transient hint its group.
		long a = arg(ev, 0);
		bool can_be_modal = fw->flags.is_transient || window_group_of(fw) != None;
		bool want = (a == 1) || (a == 2 && !fw->flags.is_ewmh_modal);
		if ((a == 0 || a == 1 || a == 2) && (can_be_modal || !want) && want != (fw->flags.is_ewmh_modal != 0))
		{
			fw->flags.is_ewmh_modal = want ? 1 : 0;
			note_stacking_change(fw);
			EWMH_SetWMState(fw, False);
		}
		return 0;
	}
	if (is_fold(ev, style))
	{
		if (ignores_states(style))
		{
			fw->flags.has_ewmh_init_modal_state = 0;
			return 0;
		}
		if (fw->flags.has_ewmh_init_modal_state != 0)
		{
			return 0;
		}
		if (!any)
		{
			fw->flags.has_ewmh_init_modal_state = 1;
		}
		else if (fw->flags.is_transient)
		{
			fw->flags.is_ewmh_modal = 1;
			STYLE_RECORD(style, common.s.focus_policy.do_open_grabs_focus_transient, 1);
			fw->flags.has_ewmh_init_modal_state = 2;
		}
		else if (has_window_group_hint(fw))
		{
			// without a transient hint a modal dialog is modal for its window group
			fw->flags.is_ewmh_modal = 1;
			fw->flags.has_ewmh_init_modal_state = 2;
		}
		else
		{
			fw->flags.is_ewmh_modal = 0;
			if (!style->flags.common.s.focus_policy.do_open_grabs_focus_transient)
			{
				STYLE_RECORD(style, common.s.focus_policy.do_open_grabs_focus_transient, 0);
			}
		}
		return 0;
	}
	return any ? fw->flags.has_ewmh_init_modal_state == 2 : fw->flags.is_ewmh_modal;
}

int ewmh_WMStateShaded(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		long a = arg(ev, 0);
		if (!fw->flags.is_window_shaded && (a == 1 || a == 2))
		{
			run_on(fw, "Windowshade on");
		}
		else if (fw->flags.is_window_shaded && (a == 0 || a == 2))
		{
			run_on(fw, "Windowshade off");
		}
		return 0;
	}
	if (is_fold(ev, style))
	{
		fold_init_field(
			style, any,
			[fw]() {
				fw->flags.is_window_shaded = 1;
				fw->flags.shaded_dir = fw->flags.common.title_dir;
			},
			INIT_FIELD(fw, has_ewmh_init_shaded_state));
		return 0;
	}
	return any ? fw->flags.has_ewmh_init_shaded_state == 2 : fw->flags.is_window_shaded;
}

int ewmh_WMStateSkipPager(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	return skip_list_state(fw, ev, style, any, INIT_FIELD(fw, has_ewmh_init_skip_pager_state));
}

int ewmh_WMStateSkipTaskBar(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	return skip_list_state(fw, ev, style, any, INIT_FIELD(fw, has_ewmh_init_skip_taskbar_state));
}

int ewmh_WMStateSticky(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	if (is_live(ev))
	{
		long a = arg(ev, 0);
		if ((a == 2 && !is_sticky_both(fw)) || a == 1)
		{
			run_on(fw, "Stick on");
		}
		else
		{
			run_on(fw, "Stick off");
		}
		return 0;
	}
	if (is_fold(ev, style))
	{
		fold_init_field(style, any, [style]() { style_sticky(style); }, INIT_FIELD(fw, has_ewmh_init_sticky_state));
		return 0;
	}
	return any ? fw->flags.has_ewmh_init_sticky_state == 2 : is_sticky_both(fw);
}

// ---------------------------------------------------------------------------
// Requests addressed to the root.

int ewmh_CurrentDesktop(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	long d = arg(ev, 0);
	if (d < 0 || d > 0x7fffffff)
	{
		char what[96];
		snprintf(what, sizeof(what), "tried to switch to an invalid desktop (%ld)", d);
		warn_request("ewmh_CurrentDesktop", fw, what);
		return 0;
	}
	goto_desk((int)d);
	return 0;
}

int ewmh_DesktopGeometry(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	long w = arg(ev, 0);
	long h = arg(ev, 1);
	// Sizes beyond 0x7fffffff would give page counts that overflow the viewport's coordinates.
	long cols = (w >= 0 && w <= 0x7fffffff) ? w / Scr.MyDisplayWidth : 0;
	long rows = (h >= 0 && h <= 0x7fffffff) ? h / Scr.MyDisplayHeight : 0;
	if (cols < 1 || rows < 1)
	{
		char what[128];
		snprintf(what, sizeof(what), "tried to set an invalid desktop geometry (%ldx%ld)", w, h);
		warn_request("ewmh_DesktopGeometry", fw, what);
		return 0;
	}
	char action[64];
	snprintf(action, sizeof(action), "DesktopSize %ld %ld", cols, rows);
	run_on(nullptr, action);
	return 0;
}

int ewmh_DesktopViewPort(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	long x = arg(ev, 0);
	long y = arg(ev, 1);
	if (x < 0 || x > 0x7fffffff || y < 0 || y > 0x7fffffff)
	{
		char what[128];
		snprintf(what, sizeof(what), "tried to switch to an invalid page (%ldx%ld)", x, y);
		warn_request("ewmh_DesktopViewPort", fw, what);
		return 0;
	}
	MoveViewport((int)x, (int)y, True);
	return 0;
}

int ewmh_NumberOfDesktops(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	int n = (int)arg(ev, 0);
	if (n <= 0 || ((CARD32)n > ewmhc.MaxDesktops && ewmhc.MaxDesktops != 0))
	{
		char what[96];
		snprintf(what, sizeof(what), "tried to set an invalid number of desktops (%ld)", arg(ev, 0));
		warn_request("ewmh_NumberOfDesktops", fw, what);
		return 0;
	}
	ewmhc.NumberOfDesktops = (CARD32)n;
	EWMH_SetNumberOfDesktops();
	return 0;
}

// ---------------------------------------------------------------------------
// Requests about one client window.

int ewmh_ActiveWindow(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	run_on(fw, "EWMHActivateWindowFunc");
	return 0;
}

int ewmh_CloseWindow(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	if (allowed(F_CLOSE, fw))
	{
		run_on(fw, "Close");
	}
	return 0;
}

int ewmh_MoveResizeWindow(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	long flags = arg(ev, 0);
	int gravity = (int)(flags & 0xff);
	unsigned long mask = (unsigned long)((flags >> 8) & 0xf);
	bool is_resize = ((mask & CWWidth) && arg(ev, 3) != fw->g.normal.width) ||
		((mask & CWHeight) && arg(ev, 4) != fw->g.normal.height);
	if (!is_function_allowed(is_resize ? F_RESIZE : F_MOVE, nullptr, fw, RQORIG_PROGRAM, False))
	{
		return 0;
	}
	// The request is built as the server would deliver it: positions of 16 signed bits, sizes of 16 unsigned
	// bits; larger values from a client would overflow the frame arithmetic.
	XConfigureRequestEvent cre = {};
	cre.type = ConfigureRequest;
	cre.value_mask = mask;
	cre.x = (int)clamp(arg(ev, 1), -32768, 32767);
	cre.y = (int)clamp(arg(ev, 2), -32768, 32767);
	cre.width = (int)clamp(arg(ev, 3), 0, 65535);
	cre.height = (int)clamp(arg(ev, 4), 0, 65535);
	cre.window = ev->xclient.window;
	events_handle_configure_request(cre, fw, True, gravity);
	return 0;
}

int ewmh_RestackWindow(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	if (!fw->flags.common.s.do_ewmh_use_stacking_hints)
	{
		return 0;
	}
	XConfigureRequestEvent cre = {};
	cre.type = ConfigureRequest;
	cre.value_mask = CWSibling | CWStackMode;
	cre.above = (Window)arg(ev, 1);
	cre.detail = (int)arg(ev, 2);
	cre.window = ev->xclient.window;
	events_handle_configure_request(cre, fw, True, 0);
	return 0;
}

int ewmh_MoveResize(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	// the pointer position of a resize by its direction, in percent of the window: x, y
	static const int at[11][2] = {
		{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}, {-1, -1}, {100, 100}, {-1, -1}};
	long dir = arg(ev, 2);
	if (dir < 0 || dir > 10)
	{
		return 0;
	}
	bool is_move = (dir == 8 || dir == 10);
	if (!allowed(is_move ? F_MOVE : F_RESIZE, fw))
	{
		return 0;
	}
	// the pointer-driven forms come with a button held; the keyboard forms (9 and 10) wait for the keys, which
	// go to the focused window: a keyboard operation on another window is no user's, and it would take the
	// keyboard from the window the user types into
	bool needs_button = (dir != 9 && dir != 10);
	if (!needs_button && fw != get_focus_window())
	{
		return 0;
	}
	// either operation is the client's: it ends once no key or button has moved it for a while
	if (is_move)
	{
		move_resize_needs_button = needs_button;
		move_resize_is_client_request = true;
		run_on(fw, "Move");
		move_resize_needs_button = false;
		move_resize_is_client_request = false;
		return 0;
	}
	char warp[64];
	snprintf(warp, sizeof(warp), "WarpToWindow %i %i", at[dir][0], at[dir][1]);
	run_on(fw, warp);
	move_resize_needs_button = needs_button;
	move_resize_is_client_request = true;
	run_on(fw, "Resize");
	move_resize_needs_button = false;
	move_resize_is_client_request = false;
	return 0;
}


int ewmh_WMDesktop(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)any;
	if (is_live(ev))
	{
		long d = arg(ev, 0);
		if (d == -2 || d == -1)
		{
			run_on(fw, "Stick on");
			return 0;
		}
		if (d < 0)
		{
			char what[96];
			snprintf(what, sizeof(what), "tried to move to an invalid desk (%ld)", d);
			warn_request("ewmh_WMDesktop", fw, what);
			return 0;
		}
		if (fw->flags.common.is_sticky_across_pages || fw->flags.common.is_sticky_across_desks)
		{
			run_on(fw, "Stick off");
		}
		if (d != fw->Desk)
		{
			do_move_window_to_desk(fw, (int)d);
		}
		return 0;
	}
	if (style == nullptr)
	{
		return 0;
	}
	if (ignores_states(style))
	{
		fw->flags.has_ewmh_init_wm_desktop = 0;
		return 0;
	}
	if (fw->flags.has_ewmh_init_wm_desktop != 0)
	{
		return 0;
	}
	int size = 0;
	CARD32 *v = (CARD32 *)ewmh_AtomGetByName(fw->wins.client, "_NET_WM_DESKTOP", EWMH_ATOM_LIST_CLIENT_WIN, &size);
	if (v == nullptr)
	{
		fw->flags.has_ewmh_init_wm_desktop = 1;
		return 0;
	}
	CARD32 d = v[0];
	free(v);
	if (d == 0xFFFFFFFEu || d == 0xFFFFFFFFu)
	{
		style_sticky(style);
	}
	else if (d < 256)
	{
		STYLE_RECORD(style, use_start_on_desk, 1);
		style->start_desk = (int)d + 1;
	}
	fw->flags.has_ewmh_init_wm_desktop = 2;
	fw->ewmh_hint_desktop = d;
	return 0;
}

int ewmh_WMState(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)any;
	ewmh_atom *states = atom_list[EWMH_ATOM_LIST_WM_STATE - 1].list;
	if (is_live(ev))
	{
		// the next request does all this one would, with nothing in between
		if (is_repeated_at_once(ev))
		{
			return 0;
		}
		// the maximized rows answer the axis they name; each axis is added, removed or toggled on its own, so that
		// a client asking for one axis and then the other in two messages ends maximized along both
		int axes = 0;
		for (int i = 1; i <= 2; i++)
		{
			ewmh_atom *row = ewmh_GetEwmhAtomByAtom((Atom)arg(ev, i), EWMH_ATOM_LIST_WM_STATE);
			if (row != nullptr && row->action != nullptr)
			{
				axes |= row->action(fw, ev, nullptr, 0);
			}
		}
		int now = maximized_axes(fw);
		long a = arg(ev, 0);
		int want = a == 0 ? now & ~axes : a == 1 ? now | axes : a == 2 ? now ^ axes : now;
		if (axes == 0 || want == now || fw->flags.is_ewmh_fullscreen)
		{
			return 0;
		}
		if (want == 0)
		{
			run_on(fw, "Maximize off");
		}
		else if (allowed(F_MAXIMIZE, fw))
		{
			if (now != 0)
			{
				run_on(fw, "Maximize off");
			}
			char action[64];
			snprintf(action, sizeof(action), "Maximize on %i %i", (want & 1) ? 100 : 0, (want & 2) ? 100 : 0);
			run_on(fw, action);
		}
		return 0;
	}
	if (style == nullptr)
	{
		return 0;
	}
	int size = 0;
	CARD32 *have = (CARD32 *)ewmh_AtomGetByName(fw->wins.client, "_NET_WM_STATE", EWMH_ATOM_LIST_CLIENT_WIN, &size);
	int n = size / (int)sizeof(CARD32);
	maxhoriz_before_fold = fw->flags.has_ewmh_init_maxhoriz_state;
	for (ewmh_atom *row = states; row->name != nullptr; row++)
	{
		unsigned long has = 0;
		for (int i = 0; i < n; i++)
		{
			if (have[i] == (CARD32)row->atom)
			{
				has = 1;
			}
		}
		row->action(fw, nullptr, style, has);
	}
	free(have);
	if (style->flags.common.s.do_ewmh_use_stacking_hints && fw->ewmh_hint_layer == 0)
	{
		// examined: no layer row was asked for, and later looks at the style take none
		fw->ewmh_hint_layer = -1;
	}
	return 0;
}

int ewmh_WMIconGeometry(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)ev;
	(void)style;
	(void)any;
	int size = 0;
	CARD32 *v =
		(CARD32 *)ewmh_AtomGetByName(fw->wins.client, "_NET_WM_ICON_GEOMETRY", EWMH_ATOM_LIST_PROPERTY_NOTIFY, &size);
	if (v != nullptr && size < 4 * (int)sizeof(CARD32))
	{
		tarq_msg(WARN, "ewmh_WMIconGeometry",
			"The application window (id %#lx)\n  \"%s\" tried to set to an icon geometry via EWMH\n  but provided "
			"only %d of the 4 values required.\n    tarq is ignoring this request.\n",
			(unsigned long)fw->wins.client, fw->name.name != nullptr ? fw->name.name : "(none)",
			size / (int)sizeof(CARD32));
		tarq_msg_report_app_and_makers();
		free(v);
		v = nullptr;
	}
	if (v == nullptr)
	{
		fw->ewmh_icon_geometry = {0, 0, 0, 0};
		return 0;
	}
	fw->ewmh_icon_geometry.x = (int)(INT32)v[0];
	fw->ewmh_icon_geometry.y = (int)(INT32)v[1];
	fw->ewmh_icon_geometry.width = (int)v[2];
	fw->ewmh_icon_geometry.height = (int)v[3];
	free(v);
	return 0;
}

void EWMH_GetIconGeometry(TarqWindow *fw, rectangle *icon_rect)
{
	const rectangle &g = fw->ewmh_icon_geometry;
	if (!fw->flags.common.s.is_icon_suppressed)
	{
		return;
	}
	if (g.x == 0 && g.y == 0 && g.width == 0 && g.height == 0)
	{
		return;
	}
	*icon_rect = g;
}

Bool EWMH_ProcessClientMessage(const exec_context_t *exc)
{
	XEvent *ev = const_cast<XEvent *>(exc->x.etrigger);
	TarqWindow *fw = exc->w.fw;
	if (ev == nullptr || ev->type != ClientMessage)
	{
		return False;
	}
	ewmh_atom *row = ewmh_GetEwmhAtomByAtom(ev->xclient.message_type, EWMH_ATOM_LIST_CLIENT_ROOT);
	if (row != nullptr)
	{
		if (row->action != nullptr)
		{
			row->action(fw, ev, nullptr, 0);
		}
		return True;
	}
	row = ewmh_GetEwmhAtomByAtom(ev->xclient.message_type, EWMH_ATOM_LIST_CLIENT_WIN);
	if (row == nullptr || ev->xclient.window == None)
	{
		return False;
	}
	// Every request, move-resize and restack too, needs a managed window: others would let any client move
	// windows tarq does not manage (its own menus among them).
	if (fw == nullptr)
	{
		return False;
	}
	if (row->action != nullptr)
	{
		row->action(fw, ev, nullptr, 0);
	}
	return True;
}

void EWMH_ProcessPropertyNotify(const exec_context_t *exc)
{
	XEvent *ev = const_cast<XEvent *>(exc->x.etrigger);
	TarqWindow *fw = exc->w.fw;
	if (ev == nullptr || fw == nullptr)
	{
		return;
	}
	ewmh_atom *row = ewmh_GetEwmhAtomByAtom(ev->xproperty.atom, EWMH_ATOM_LIST_PROPERTY_NOTIFY);
	if (row == nullptr || row->action == nullptr)
	{
		return;
	}
	// only the newest value matters: one read for the changes the server reported before it
	if (is_property_change_known(&ev->xproperty))
	{
		return;
	}
	row->action(fw, ev, nullptr, 0);
}
