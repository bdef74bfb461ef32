// Stand-in for the interactive window operations and desktop services until that subsystem is built: layers, an empty stacking ring and no focus; operations on windows are reported as not available.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "screen.h"
#include "stub_common.h"
#include "bindings.h"
#include "events.h"
#include "focus.h"
#include "icons.h"
#include "move_resize.h"
#include "stack.h"
#include "virtual.h"

namespace {

TarqWindow *focus_window = nullptr;
TarqWindow *last_screen_focus_window = nullptr;

} // namespace

void init_stack_and_layers(void)
{
	Scr.BottomLayer = 2;
	Scr.DefaultLayer = 4;
	Scr.TopLayer = 6;
	Scr.TarqRoot.stack_next = &Scr.TarqRoot;
	Scr.TarqRoot.stack_prev = &Scr.TarqRoot;
}

void remove_window_from_stack_ring(TarqWindow *t)
{
	if (t->stack_next != nullptr && t->stack_prev != nullptr)
	{
		t->stack_prev->stack_next = t->stack_next;
		t->stack_next->stack_prev = t->stack_prev;
	}
	t->stack_next = nullptr;
	t->stack_prev = nullptr;
}

void add_window_to_stack_ring_after(TarqWindow *t, TarqWindow *add_after_win)
{
	t->stack_next = add_after_win->stack_next;
	t->stack_prev = add_after_win;
	add_after_win->stack_next->stack_prev = t;
	add_after_win->stack_next = t;
}

TarqWindow *get_prev_window_in_stack_ring(const TarqWindow *t)
{
	return t->stack_prev;
}

TarqWindow *get_next_window_in_stack_ring(const TarqWindow *t)
{
	return t->stack_next;
}

int position_new_window_in_stack_ring(TarqWindow *t, Bool do_lower)
{
	if (t->stack_prev != &Scr.TarqRoot)
	{
		return 0;
	}
	// Layers are not built yet: the frame goes to the top or the bottom of everything.
	if (do_lower)
	{
		remove_window_from_stack_ring(t);
		add_window_to_stack_ring_after(t, Scr.TarqRoot.stack_prev);
		XLowerWindow(dpy, t->wins.frame);
	}
	else
	{
		XRaiseWindow(dpy, t->wins.frame);
	}
	return 1;
}

void verify_stack_ring_consistency(void)
{
}

void RaiseWindow(TarqWindow *t, Bool is_client_request)
{
	(void)t;
	(void)is_client_request;
	STUB_NOT_AVAILABLE_ONCE("RaiseWindow");
}

void LowerWindow(TarqWindow *t, Bool is_client_request)
{
	(void)t;
	(void)is_client_request;
	STUB_NOT_AVAILABLE_ONCE("LowerWindow");
}

Bool HandleUnusualStackmodes(unsigned int stack_mode, TarqWindow *r, Window rw, TarqWindow *t, Window tw)
{
	(void)stack_mode;
	(void)r;
	(void)rw;
	(void)t;
	(void)tw;
	STUB_NOT_AVAILABLE_ONCE("HandleUnusualStackmodes");
	return False;
}

int compare_window_layers(TarqWindow *t, TarqWindow *s)
{
	return t->layer - s->layer;
}

Bool is_on_top_of_layer_and_above_unmanaged(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("is_on_top_of_layer_and_above_unmanaged");
	return True;
}

void BroadcastRestackThisWindow(TarqWindow *t)
{
	(void)t;
	STUB_NOT_AVAILABLE_ONCE("BroadcastRestackThisWindow");
}

TarqWindow *get_transientfor_tarqwindow(TarqWindow *t)
{
	(void)t;
	STUB_NOT_AVAILABLE_ONCE("get_transientfor_tarqwindow");
	return nullptr;
}

void SetMapStateProp(const TarqWindow *fw, int state)
{
	unsigned long data[2];
	data[0] = (unsigned long)state;
	data[1] = fw->wins.icon_title_w;
	XChangeProperty(dpy, fw->wins.client, _XA_WM_STATE, _XA_WM_STATE, 32, PropModeReplace,
		(unsigned char *)data, 2);
}

void Iconify(TarqWindow *fw, initial_window_options_t *win_opts)
{
	(void)fw;
	(void)win_opts;
	STUB_NOT_AVAILABLE_ONCE("Iconify");
}

void clear_icon(TarqWindow *fw)
{
	fw->wins.icon_title_w = None;
	fw->wins.icon_pixmap_w = None;
	fw->iconPixmap = None;
	fw->icon_maskPixmap = None;
	fw->icon_alphaPixmap = None;
	fw->flags.is_pixmap_ours = 0;
	fw->flags.is_icon_ours = 0;
}

void DeIconify(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("DeIconify");
}

void ChangeIconPixmap(TarqWindow *fw)
{
	if (!fw->flags.is_iconified)
	{
		fw->flags.has_icon_changed = 1;
		return;
	}
	STUB_NOT_AVAILABLE_ONCE("ChangeIconPixmap");
}

void RedoIconName(TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("RedoIconName");
}

void DrawIconWindow(TarqWindow *fw, Bool draw_title, Bool draw_pixmap, Bool focus_change, Bool reset_bg,
	XEvent *pev)
{
	(void)fw;
	(void)draw_title;
	(void)draw_pixmap;
	(void)focus_change;
	(void)reset_bg;
	(void)pev;
	STUB_NOT_AVAILABLE_ONCE("DrawIconWindow");
}

void _SetFocusWindow(TarqWindow *fw, Bool do_allow_force_broadcast, fpol_set_focus_by_t set_by,
	Bool client_entered)
{
	(void)fw;
	(void)do_allow_force_broadcast;
	(void)set_by;
	(void)client_entered;
	STUB_NOT_AVAILABLE_ONCE("_SetFocusWindow");
}

void _DeleteFocus(Bool do_allow_force_broadcast)
{
	(void)do_allow_force_broadcast;
	_ForceDeleteFocus();
}

void _ForceDeleteFocus(void)
{
	XSetInputFocus(dpy, Scr.NoFocusWin, RevertToParent, CurrentTime);
	focus_window = nullptr;
}

void refresh_focus(const TarqWindow *fw)
{
	(void)fw;
}

void focus_force_refresh_focus(const TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("focus_force_refresh_focus");
}

Bool focus_does_accept_input_focus(const TarqWindow *fw)
{
	return (fw->wmhints == nullptr || !(fw->wmhints->flags & InputHint) || fw->wmhints->input) ? True : False;
}

Bool focus_is_focused(const TarqWindow *fw)
{
	return fw != nullptr && fw == focus_window;
}

TarqWindow *get_focus_window(void)
{
	return focus_window;
}

void set_focus_window(TarqWindow *fw)
{
	focus_window = fw;
}

TarqWindow *get_last_screen_focus_window(void)
{
	return last_screen_focus_window;
}

void set_last_screen_focus_window(TarqWindow *fw)
{
	last_screen_focus_window = fw;
}

Bool IsLastFocusSetByMouse(void)
{
	return False;
}

Bool focus_query_click_to_focus(TarqWindow *fw, int context)
{
	(void)fw;
	(void)context;
	STUB_NOT_AVAILABLE_ONCE("focus_query_click_to_focus");
	return False;
}

Bool focus_query_click_to_raise(TarqWindow *fw, Bool is_focused, int context)
{
	(void)fw;
	(void)is_focused;
	(void)context;
	STUB_NOT_AVAILABLE_ONCE("focus_query_click_to_raise");
	return False;
}

Bool focus_query_open_grab_focus(TarqWindow *fw, TarqWindow *focus_win)
{
	(void)fw;
	(void)focus_win;
	STUB_NOT_AVAILABLE_ONCE("focus_query_open_grab_focus");
	return False;
}

Bool focus_query_close_release_focus(const TarqWindow *fw)
{
	(void)fw;
	STUB_NOT_AVAILABLE_ONCE("focus_query_close_release_focus");
	return False;
}

void restore_focus_after_unmap(const TarqWindow *fw, Bool do_skip_marked_transients)
{
	(void)do_skip_marked_transients;
	if (focus_is_focused(fw))
	{
		_DeleteFocus(True);
	}
}

// Without the focus policies, only the buttons of window-context mouse bindings are grabbed on the parent:
// synchronously, so that the press handler decides whether the click reaches the application, once for
// every combination of the ignored modifiers.
void focus_grab_buttons(TarqWindow *fw)
{
	if (fw == nullptr || fw->wins.parent == None)
	{
		return;
	}
	const int nr_buttons = 8;
	unsigned int grab_buttons = Scr.buttons2grab & ((1u << nr_buttons) - 1);
	if (grab_buttons == fw->grabbed_buttons)
	{
		return;
	}
	unsigned int ignored = GetUnusedModifiers();
	for (int i = 0; i < nr_buttons; i++)
	{
		unsigned int bit = 1u << i;
		if ((grab_buttons & bit) == (fw->grabbed_buttons & bit))
		{
			continue;
		}
		if (!(grab_buttons & bit))
		{
			XUngrabButton(dpy, (unsigned int)(i + 1), AnyModifier, fw->wins.parent);
			continue;
		}
		// every subset of the ignored modifiers
		unsigned int mods = 0;
		do
		{
			XGrabButton(dpy, (unsigned int)(i + 1), mods, fw->wins.parent, True, ButtonPressMask, GrabModeSync,
				GrabModeAsync, None, None);
			mods = (mods - ignored) & ignored;
		} while (mods != 0);
	}
	fw->grabbed_buttons = (unsigned char)grab_buttons;
}

void focus_grab_buttons_on_layer(int layer)
{
	(void)layer;
	STUB_NOT_AVAILABLE_ONCE("focus_grab_buttons_on_layer");
}

void MoveViewport(int newx, int newy, Bool grab)
{
	(void)newx;
	(void)newy;
	(void)grab;
	STUB_NOT_AVAILABLE_ONCE("MoveViewport");
}

int HandlePaging(XEvent *pev, int HorWarpSize, int VertWarpSize, int *xl, int *yt, int *delta_x, int *delta_y,
	Bool Grab, Bool fLoop, Bool do_continue_previous, int delay)
{
	(void)pev;
	(void)HorWarpSize;
	(void)VertWarpSize;
	(void)xl;
	(void)yt;
	(void)Grab;
	(void)fLoop;
	(void)do_continue_previous;
	(void)delay;
	*delta_x = 0;
	*delta_y = 0;
	STUB_NOT_AVAILABLE_ONCE("HandlePaging");
	return 0;
}

void initPanFrames(void)
{
	STUB_NOT_AVAILABLE_ONCE("initPanFrames");
}

void checkPanFrames(void)
{
}

Bool is_pan_frame(Window w)
{
	return w != None && (w == Scr.PanFrameTop.win || w == Scr.PanFrameLeft.win || w == Scr.PanFrameRight.win ||
				    w == Scr.PanFrameBottom.win);
}

void resize_geometry_window(void)
{
	STUB_NOT_AVAILABLE_ONCE("resize_geometry_window");
}

// There is no interactive placement yet: nothing is bound, and the first placement binding of the run says so.
int placement_binding(int button, KeySym keysym, int modifier, char *action)
{
	static bool was_reported = false;

	(void)button;
	(void)keysym;
	(void)modifier;
	(void)action;
	if (!was_reported)
	{
		was_reported = true;
		STUB_NOT_AVAILABLE_ONCE("placement_binding");
	}
	return 1;
}

// Root-transparent colorsets are not rebuilt yet when the root background changes.
void update_root_transparent_colorset(void)
{
	STUB_NOT_AVAILABLE_ONCE("update_root_transparent_colorset");
}
