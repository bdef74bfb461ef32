// Extended hints of one managed window: window types and initial hints folded into its style, set-up, allowed actions, full screen, release and destruction.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <X11/Xmd.h>

#include "TScreen.h"
#include "decor.h"
#include "decorations.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "ewmh_icons.h"
#include "functions.h"
#include "geometry.h"
#include "misc.h"
#include "safemalloc.h"
#include "screen.h"
#include "stack.h"
#include "style.h"

namespace {

// Turns the extended hints of a window into style and state. EWMH_GetStyle runs first, folding
// state, desktop and window type into a style; EWMH_WindowInit later publishes tarq's view as
// properties and reads struts and icon. The ewmh_Allows and ewmh_Handle functions share one
// callback signature, because the atom tables reach them through their action pointer.
// Scr.EwmhDesktop and ewmhc.NeedsToCheckDesk are shared state: EWMH_DestroyWindow updates them for
// the window that goes, and EWMH_WindowDestroyed then refreshes the global properties.
void run_on(TarqWindow *fw, const char *action)
{
	execute_function_override_window(nullptr, nullptr, action, 0, fw);
}

// Asks with the origin RQORIG_PROGRAM_US and no function context, so the answer concerns this
// window alone; any nonzero result becomes true.
bool allowed(int function, const TarqWindow *fw, Bool is_override_allowed = False)
{
	return is_function_allowed(function, nullptr, fw, RQORIG_PROGRAM_US, is_override_allowed) != 0;
}

// Full screen is carried out as one move, resize and maximize, so all three must be permitted.
// Only the resize question permits an override, so a window whose plain resize is refused by
// ewmh_AllowsResize may still be able to fill the screen.
bool may_fill_screen(const TarqWindow *fw)
{
	return allowed(F_MAXIMIZE, fw) && allowed(F_MOVE, fw) && allowed(F_RESIZE, fw, True);
}

void style_sticky(window_style *style)
{
	STYLE_RECORD(style, common.is_sticky_across_pages, 1);
	STYLE_RECORD(style, common.is_sticky_across_desks, 1);
}

void style_skip_lists(window_style *style)
{
	STYLE_RECORD(style, common.s.do_window_list_skip, 1);
	STYLE_RECORD(style, common.s.do_circulate_skip, 1);
}

// Bare: no title, no border, no handles.
void style_bare(window_style *style)
{
	// The width of 0 is paired with its has_ flag, so it counts as a chosen width and not as one
	// left unset.
	STYLE_RECORD(style, has_border_width, 1);
	style->border_width = 0;
	STYLE_RECORD(style, has_handle_width, 1);
	style->handle_width = 0;
	STYLE_RECORD(style, has_no_title, 1);
}

// Never focused by the pointer, a click or a command.
void style_unfocused_by_user(window_style *style)
{
	STYLE_RECORD(style, common.s.focus_policy.is_lenient, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_focus_enter, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_unfocus_leave, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_focus_click.client, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_focus_click.decor, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_focus_click.icon, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_focus_by_function, 0);
}

// A null name matches nothing, so callers can pass names a window never set.
bool is_named(const char *s, const char *want)
{
	return s != nullptr && strcmp(s, want) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Allowed actions.

int ewmh_AllowsYes(TarqWindow *, XEvent *, window_style *, unsigned long)
{
	return 1;
}

int ewmh_AllowsClose(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	return allowed(F_CLOSE, fw);
}

int ewmh_AllowsFullScreen(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	return may_fill_screen(fw);
}

int ewmh_AllowsMinimize(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	return allowed(F_ICONIFY, fw);
}

int ewmh_AllowsMaximize(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	return allowed(F_MAXIMIZE, fw);
}

int ewmh_AllowsMove(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	return allowed(F_MOVE, fw);
}

int ewmh_AllowsResize(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	return allowed(F_RESIZE, fw);
}

void EWMH_SetAllowedActions(TarqWindow *fw)
{
	std::vector<long> atoms;
	// The table ends at a row with a null name. Rows without an action are skipped, and the others
	// are put to this window as a yes or no question.
	for (ewmh_atom *a = atom_list[EWMH_ATOM_LIST_ALLOWED_ACTIONS - 1].list; a->name != nullptr; a++)
	{
		if (a->action != nullptr && a->action(fw, nullptr, nullptr, 0))
		{
			// Xlib takes 32-bit property items as an array of long, even where long has 64 bits,
			// hence the widening.
			atoms.push_back((long)a->atom);
		}
	}
	// With nothing allowed the property is removed, so no older list stays on the client.
	if (atoms.empty())
	{
		ewmh_DeleteProperty(fw->wins.client, "_NET_WM_ALLOWED_ACTIONS", EWMH_ATOM_LIST_TARQ_WIN);
		return;
	}
	ewmh_ChangeProperty(fw->wins.client, "_NET_WM_ALLOWED_ACTIONS", EWMH_ATOM_LIST_TARQ_WIN,
		(unsigned char *)atoms.data(), (int)atoms.size());
}

// ---------------------------------------------------------------------------
// Window types.

int ewmh_HandleDesktop(TarqWindow *fw, XEvent *, window_style *style, unsigned long)
{
	fw->ewmh_window_type = 1;
	// Client ids are compared, so handling the same desktop window again gives no warning.
	if (Scr.EwmhDesktop != nullptr && Scr.EwmhDesktop->wins.client != fw->wins.client)
	{
		tarq_msg(WARN, "ewmh_HandleDesktop", "A Desktop application (0x%lx) already runs! This can cause problems\n",
			(unsigned long)Scr.EwmhDesktop->wins.client);
	}
	// The latest desktop window takes the slot even after the warning. An earlier one is not
	// remembered, so the slot becomes null when this one is destroyed.
	Scr.EwmhDesktop = fw;

	STYLE_RECORD(style, use_layer, 1);
	style->layer = 0;
	style_sticky(style);
	STYLE_RECORD(style, common.s.is_fixed, 1);
	style_skip_lists(style);
	STYLE_RECORD(style, common.s.is_uniconifiable, 1);
	STYLE_RECORD(style, common.s.is_unmaximizable, 1);
	style_bare(style);
	// A click may focus the desktop, but the four raise switches below are 0, so neither focused
	// nor unfocused clicks raise it.
	STYLE_RECORD(style, common.s.focus_policy.do_focus_click.client, 1);
	STYLE_RECORD(style, common.s.focus_policy.do_open_grabs_focus, 1);
	STYLE_RECORD(style, common.s.focus_policy.do_pass_focus_click, 1);
	STYLE_RECORD(style, common.s.focus_policy.do_pass_raise_click, 1);
	STYLE_RECORD(style, common.s.focus_policy.do_raise_focused_click.client, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_raise_unfocused_click.client, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_raise_focused_click.decor, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_raise_unfocused_click.decor, 0);
	return 1;
}

int ewmh_HandleDialog(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	fw->ewmh_window_type = 2;
	// The style stays untouched; a dialog is only marked on the window itself.
	fw->is_dialog_type = true;
	return 0;
}

int ewmh_HandleDock(TarqWindow *fw, XEvent *, window_style *style, unsigned long)
{
	fw->ewmh_window_type = 3;
	style_sticky(style);
	style_skip_lists(style);
	STYLE_RECORD(style, common.s.is_uniconifiable, 1);
	STYLE_RECORD(style, common.s.is_unmaximizable, 1);
	// a panel or tray is shown bare where it put itself (placement leaves it alone)
	style_bare(style);
	// a dock goes on top only when no state hint chose a layer
	if (fw->ewmh_hint_layer == -1)
	{
		// The hint layer is recorded even when stacking hints are not honoured; only the style's
		// layer differs between the two branches below.
		fw->ewmh_hint_layer = Scr.TopLayer;
		if (style->flags.common.s.do_ewmh_use_stacking_hints)
		{
			STYLE_RECORD(style, use_layer, 1);
			style->layer = Scr.TopLayer;
		}
		else if (!style->change_mask.use_layer)
		{
			// Without stacking hints a layer the style already names is kept, and only a style
			// that names none gets the default.
			STYLE_RECORD(style, use_layer, 1);
			style->layer = Scr.DefaultLayer;
		}
	}
	return 1;
}

int ewmh_HandleMenu(TarqWindow *fw, XEvent *, window_style *style, unsigned long)
{
	fw->ewmh_window_type = 4;
	style_skip_lists(style);
	// Focus requested by a program stays as the style has it, unlike for a splash screen.
	style_unfocused_by_user(style);
	return 1;
}

int ewmh_HandleNormal(TarqWindow *fw, XEvent *, window_style *, unsigned long)
{
	fw->ewmh_window_type = 5;
	return 0;
}

// A splash screen is shown bare in the middle of the screen (where the user's -geometry does not put it), is
// never focused, by tarq or by a click, a key or a command, and stays out of task bars, pagers, window lists and
// Alt-Tab: it only tells that a program is starting.
int ewmh_HandleSplash(TarqWindow *fw, XEvent *, window_style *style, unsigned long)
{
	fw->ewmh_window_type = 7;
	style_bare(style);
	style_skip_lists(style);
	STYLE_RECORD(style, placement_mode, 8);
	// The style owns this string: the old one is freed before it is replaced, and the new one must
	// be a heap copy because a later pass frees it in turn.
	free(style->pl_position_string);
	style->pl_position_string = safestrdup("Center");
	STYLE_RECORD(style, has_placement_position_string, 1);
	STYLE_RECORD(style, use_no_pposition, 1);
	style_unfocused_by_user(style);
	STYLE_RECORD(style, common.s.focus_policy.do_focus_by_program, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_open_grabs_focus, 0);
	STYLE_RECORD(style, common.s.focus_policy.do_open_grabs_focus_transient, 0);
	return 1;
}

int ewmh_HandleToolBar(TarqWindow *fw, XEvent *, window_style *style, unsigned long)
{
	// Unlike a dock, a tool bar keeps its title and borders, may be iconified, and gets no layer
	// here.
	fw->ewmh_window_type = 6;
	style_sticky(style);
	style_skip_lists(style);
	return 1;
}

void ewmh_HandleWindowType(TarqWindow *fw, window_style *style)
{
	// Both fields are reset before any early return, so a type that is now ignored or absent
	// leaves no trace of the former one on the window.
	fw->ewmh_window_type = 0;
	fw->is_dialog_type = false;
	if (style->flags.common.s.do_ewmh_ignore_window_type)
	{
		return;
	}
	int size = 0;
	CARD32 *types =
		(CARD32 *)ewmh_AtomGetByName(fw->wins.client, "_NET_WM_WINDOW_TYPE", EWMH_ATOM_LIST_FIXED_PROPERTY, &size);
	if (types == nullptr)
	{
		return;
	}
	// The size is in bytes: 12 bytes give three types, and fewer than 4 give none, so the loop is
	// skipped.
	int n = size / (int)sizeof(CARD32);
	for (int i = 0; i < n; i++)
	{
		// Types are tried in the client's order and the first one known to the table wins; unknown
		// ones before it are passed over.
		ewmh_atom *row = ewmh_GetEwmhAtomByAtom((Atom)types[i], EWMH_ATOM_LIST_WINDOW_TYPE);
		if (row != nullptr)
		{
			// The action is called unchecked, so each row of the window type list needs one. Its
			// return value is not used.
			row->action(fw, nullptr, style, 0);
			break;
		}
	}
	free(types);
}

void EWMH_GetStyle(TarqWindow *fw, window_style *style)
{
	// while the window is full screen its layer is full screen's, and so is the _WIN_LAYER tarq published,
	// which the style reads back: neither is the layer to go back to
	if (style->flags.use_layer && !fw->flags.is_ewmh_fullscreen)
	{
		// Taken before the calls below, which may put another layer into the style: a dock's top
		// layer must not become its normal layer.
		fw->ewmh_normal_layer = style->layer;
	}
	else if (fw->ewmh_normal_layer == 0)
	{
		// 0 stands for no layer recorded yet.
		fw->ewmh_normal_layer = Scr.DefaultLayer;
	}
	// State hints go before the window type, because ewmh_HandleDock picks a layer only if
	// ewmh_hint_layer is still -1.
	ewmh_WMState(fw, nullptr, style, 0);
	ewmh_WMDesktop(fw, nullptr, style, 0);
	ewmh_HandleWindowType(fw, style);
}

// ---------------------------------------------------------------------------
// Set-up, release and destruction.

int ksmserver_workarround(TarqWindow *fw)
{
	// All four names must match, so that an ordinary window sharing just one or two of them keeps
	// its layer.
	if (!is_named(fw->name.name, "ksmserver") || !is_named(fw->class_.res_class, "ksmserver") ||
		!is_named(fw->icon_name.name, "ksmserver") || !is_named(fw->class_.res_name, "unnamed"))
	{
		return 0;
	}
	new_layer(fw, fw->flags.is_transient ? Scr.TopLayer + 2 : Scr.TopLayer + 1);
	return 1;
}

void EWMH_WindowInit(TarqWindow *fw)
{
	EWMH_SetWMState(fw, 0);
	EWMH_SetWMDesktop(fw);
	EWMH_SetAllowedActions(fw);
	// The null event makes ewmh_WMStrut zero both struts before reading the property.
	ewmh_WMStrut(fw, nullptr, nullptr, 0);
	ewmh_WMIconGeometry(fw, nullptr, nullptr, 0);
	ewmh_AddToKdeSysTray(fw);
	// EWMH_SetFrameStrut passes over system tray windows, so it follows the call that may add this
	// one to the tray.
	EWMH_SetFrameStrut(fw);
	// The desktop window needs neither the layer special case nor an icon.
	if (Scr.EwmhDesktop != nullptr && Scr.EwmhDesktop->wins.client == fw->wins.client)
	{
		return;
	}
	if (ksmserver_workarround(fw))
	{
		return;
	}
	ewmh_WMIcon(fw, nullptr, nullptr, 0);
	ewmh_check_wm_pid(fw);
}

void EWMH_RestoreInitialStates(TarqWindow *fw, int event_type)
{
	(void)event_type;
	EWMH_SetWMState(fw, 1);
	if (fw->flags.has_ewmh_init_wm_desktop == 2)
	{
		// Copied into a long because the property call reads a long for each 32-bit item.
		long d = (long)fw->ewmh_hint_desktop;
		ewmh_ChangeProperty(fw->wins.client, "_NET_WM_DESKTOP", EWMH_ATOM_LIST_CLIENT_WIN, (unsigned char *)&d, 1);
	}
	else
	{
		ewmh_DeleteProperty(fw->wins.client, "_NET_WM_DESKTOP", EWMH_ATOM_LIST_CLIENT_WIN);
	}
	if (fw->flags.has_ewmh_wm_icon_hint == 2)
	{
		EWMH_DeleteWmIcon(fw, True, True);
	}
}

void EWMH_DestroyWindow(TarqWindow *fw)
{
	// The strut set holds plain pointers, so the window must leave it before it is freed;
	// otherwise the next work area computation would read a dead window.
	ewmh_ForgetStruts(fw);
	if (Scr.EwmhDesktop != nullptr && Scr.EwmhDesktop->wins.client == fw->wins.client)
	{
		Scr.EwmhDesktop = nullptr;
	}
	// The cast makes a negative desk a huge number, so it also asks for a recount. With 4
	// desktops, desks 0 to 3 do not, while 4 or -1 do.
	if ((CARD32)fw->Desk >= ewmhc.NumberOfDesktops)
	{
		ewmhc.NeedsToCheckDesk = 1;
	}
}

void EWMH_WindowDestroyed(void)
{
	EWMH_MarkClientLists();
	if (ewmhc.NeedsToCheckDesk)
	{
		EWMH_SetNumberOfDesktops();
	}
	// The window's struts were dropped in EWMH_DestroyWindow, so an edge it alone reserved returns
	// to both work areas here.
	ewmh_ComputeAndSetWorkArea();
	ewmh_HandleDynamicWorkArea();
}

// ---------------------------------------------------------------------------
// Full screen.

void EWMH_fullscreen(TarqWindow *fw)
{
	if (!may_fill_screen(fw))
	{
		return;
	}
	if (fw->flags.is_iconified)
	{
		// Iconified and shaded states are undone first, so that the geometry saved below is that
		// of the open window.
		run_on(fw, "Iconify off");
	}
	if (fw->flags.is_window_shaded)
	{
		int steps = fw->shade_anim_steps;
		// With no animation steps the window unshades at once; the user's setting is put back
		// afterwards.
		fw->shade_anim_steps = 0;
		run_on(fw, "WindowShade off");
		fw->shade_anim_steps = steps;
	}
	// full screen is a maximize of its own: the window's maximize, if it has one, is kept for when it leaves
	fw->max_before_fullscreen.g = fw->g;
	// Saved before the maximize command below changes these flags.
	fw->max_before_fullscreen.is_maximized = fw->flags.is_maximized;
	fw->max_before_fullscreen.is_maximized_horiz = fw->flags.is_maximized_horiz;
	fw->max_before_fullscreen.is_maximized_vert = fw->flags.is_maximized_vert;
	fw->flags.is_ewmh_fullscreen = 1;
	// Runs after the full screen flag is set and before the borders are measured, so the offsets
	// below use the borders the window now has.
	apply_decor_change(fw);

	tscreen_scr_arg sarg;
	// The frame's centre chooses the monitor: a frame at x 1800 and 400 wide has its centre at
	// 2000, on the right one of two monitors 1920 wide.
	sarg.xypos.x = fw->g.frame.x + fw->g.frame.width / 2;
	sarg.xypos.y = fw->g.frame.y + fw->g.frame.height / 2;
	int sx, sy, sw, sh;
	TScreenGetScrRect(&sarg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
	size_borders b;
	get_window_borders(fw, &b);
	int page_x, page_y;
	get_page_offset_check_visible(&page_x, &page_y, fw);
	char cmd[128];
	// The position is shifted by the top left borders, so they fall outside the monitor and the
	// client starts at its corner. With sx 1920, page_x 0 and a border of 4 the x part is +1916p.
	snprintf(cmd, sizeof(cmd), "ResizeMoveMaximize %dp %dp +%dp +%dp", sw, sh, sx + page_x - b.top_left.width,
		sy + page_y - b.top_left.height);
	if (fw->flags.common.s.do_ewmh_use_stacking_hints)
	{
		// The normal layer is held across new_layer and written back, so the top layer is not
		// taken for the one to return to.
		int normal = fw->ewmh_normal_layer;
		new_layer(fw, Scr.TopLayer);
		fw->ewmh_normal_layer = (normal != 0) ? normal : Scr.DefaultLayer;
	}
	// Size constraints are lifted for this one command only, so the window can take the monitor's
	// exact size.
	fw->flags.do_disable_constrain_size_fullscreen = 1;
	run_on(fw, cmd);
	fw->flags.do_disable_constrain_size_fullscreen = 0;
}
