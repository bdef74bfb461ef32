// Button press and release: focus and raise clicks, mouse and stroke bindings, and replaying clicks to the application.
#include <string.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "TEvent.h"

#include "bindings.h"
#include "borders.h"
#include "cursor.h"
#include "eventqueue.h"
#include "events.h"
#include "execcontext.h"
#include "focus.h"
#include "focus_policy.h"
#include "frame.h"
#include "functions.h"
#include "gnome.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"

#ifdef HAVE_STROKE
extern "C" {
#include <stroke.h>
}
#endif

Window PressedW = None;

namespace {

// The grab context of a press that arrived through a passive grab.
const int GRAB_PASSIVE = 6;

// Up to 20 stroke digits and the terminator.
#define STROKE_SEQUENCE_SIZE 21

// The outcome of the focus and raise decision of a click.
typedef struct
{
	unsigned do_forbid_function : 1;
	unsigned do_focus : 1;
	unsigned do_swallow_click : 1;
	unsigned do_raise : 1;
} hfrc_ret_t;

const unsigned int all_buttons_mask = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// Lets the frozen click go on to the window it was meant for.
void replay_click(void)
{
	XAllowEvents(dpy, ReplayPointer, CurrentTime);
	XFlush(dpy);
}

Bool __predicate_button_click(Display *, XEvent *e, XPointer)
{
	return (e->type == ButtonPress || e->type == ButtonRelease) ? True : False;
}

// 1 when the pointer moved MoveThreshold pixels from (x0, y0) (or left the screen) while a button is held.
int __test_for_motion(int x0, int y0)
{
	for (;;)
	{
		Window root, child;
		int x, y, wx, wy;
		unsigned int mask;
		XEvent e;

		if (!TQueryPointer(dpy, Scr.Root, &root, &child, &x, &y, &wx, &wy, &mask))
			return 1;
		if (!(mask & all_buttons_mask))
			return 0;
		if (x - x0 >= Scr.MoveThreshold || x0 - x >= Scr.MoveThreshold || y - y0 >= Scr.MoveThreshold ||
			y0 - y >= Scr.MoveThreshold)
			return 1;
		if (TCheckPeekIfEvent(dpy, &e, __predicate_button_click, NULL))
			return 0;
		usleep(20000);
	}
}

void __handle_bpress_stroke(void)
{
#ifdef HAVE_STROKE
	stroke_init();
#endif
	send_motion = 1;
}

const char *name_of(const TarqWindow *fw)
{
	return fw->name.name;
}

int __is_bpress_window_handled(const exec_context_t *exc)
{
	const XButtonEvent *be = &exc->x.etrigger->xbutton;
	TarqWindow *fw = exc->w.fw;

	if (fw == NULL)
		return ((be->window == Scr.Root && be->subwindow == None) || is_pan_frame(be->window)) ? 1 : 0;
	Window w = (be->subwindow != None && be->window != fw->wins.client) ? be->subwindow : be->window;
	if (is_frame_hide_window(w) || w == fw->wins.frame)
		return 0;
	Window root;
	int x, y;
	unsigned int width, height, bw, depth;
	return XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth) ? 1 : 0;
}

void __handle_bpress_on_unmanaged(void)
{
	replay_click();
}

// Root clicks without a binding go to the desktop's button proxy.
void proxy_button_event(const XEvent *te)
{
	XEvent copy = *te;
	GNOME_ProxyButtonEvent(&copy);
}

int is_client_click(int context)
{
	return context == C_WINDOW || context == C_EWMH_DESKTOP;
}

void __check_click_to_focus_or_raise(hfrc_ret_t *ret, const exec_context_t *exc)
{
	TarqWindow *fw = exc->w.fw;
	const XButtonEvent *be = &exc->x.etrigger->xbutton;
	const focus_policy_t *fpol = &fw->flags.common.s.focus_policy;
	int context = (int)exc->w.wcontext;

	Bool is_focused = focus_is_focused(fw);
	int is_client = is_client_click(context);
	ret->do_focus = focus_query_click_to_focus(fw, context) ? 1 : 0;
	// a window that takes the focus only by itself gets the chance to do so on a client click
	if (is_client && !ret->do_focus && !is_focused && fpol->do_focus_by_program &&
		!fpol_query_allow_user_focus(fpol))
		ret->do_focus = 1;
	if (is_focused)
		ret->do_focus = 0;
	ret->do_raise = focus_query_click_to_raise(fw, is_focused, context) ? 1 : 0;
	if (ret->do_raise && is_on_top_of_layer_and_above_unmanaged(fw))
		ret->do_raise = 0;
	if ((ret->do_focus && fpol->do_ignore_focus_click_motion) ||
		(ret->do_raise && fpol->do_ignore_raise_click_motion))
	{
		// the pointer must not stay frozen while the motion is watched
		replay_click();
		if (__test_for_motion(be->x_root, be->y_root))
		{
			// the press starts a drag, not a focus or raise click
			ret->do_focus = 0;
			ret->do_raise = 0;
		}
	}
	if (ret->do_focus || ret->do_raise)
	{
		if (!((ret->do_focus && fpol->do_allow_func_focus_click) ||
			    (ret->do_raise && fpol->do_allow_func_raise_click)))
			ret->do_forbid_function = 1;
		if (!((ret->do_focus && fpol->do_pass_focus_click) || (ret->do_raise && fpol->do_pass_raise_click)))
			ret->do_swallow_click = 1;
	}
}

void __handle_focus_raise_click(hfrc_ret_t *ret, const exec_context_t *exc)
{
	memset(ret, 0, sizeof(*ret));
	TarqWindow *fw = exc->w.fw;
	if (fw == NULL)
		return;
	const XButtonEvent *be = &exc->x.etrigger->xbutton;
	const focus_policy_t *fpol = &fw->flags.common.s.focus_policy;
	if (fpol->use_mouse_buttons != 0 && be->button >= 1 && !(fpol->use_mouse_buttons & (1u << (be->button - 1))))
		return;
	if (fpol->use_modifiers != 255 &&
		MaskUsedModifiers(fpol->use_modifiers) != MaskUsedModifiers(be->state))
		return;
	__check_click_to_focus_or_raise(ret, exc);
}

// Returns whether the window has the focus after the click.
Bool __handle_click_to_focus(const exec_context_t *exc)
{
	TarqWindow *fw = exc->w.fw;
	int context = (int)exc->w.wcontext;
	fpol_set_focus_by_t reason;

	if (is_client_click(context))
		reason = FOCUS_SET_BY_CLICK_CLIENT;
	else if (context == C_ICON)
		reason = FOCUS_SET_BY_CLICK_ICON;
	else
		reason = FOCUS_SET_BY_CLICK_DECOR;
	_SetFocusWindow(fw, True, reason, False);
	focus_grab_buttons(fw);
	Bool is_focused = focus_is_focused(fw);
	if (is_focused && !fw->flags.is_iconified)
		border_draw_decorations(fw, PART_ALL, True, True, CLEAR_ALL, NULL, NULL);
	return is_focused;
}

Bool __handle_click_to_raise(const exec_context_t *exc)
{
	TarqWindow *fw = exc->w.fw;

	return focus_query_click_to_raise(fw, focus_is_focused(fw), C_WINDOW);
}

// Runs the bound command of a press on a managed window; 1 when it waited for the buttons to be released.
int __handle_bpress_action(const exec_context_t *exc, char *action)
{
	TarqWindow *fw = exc->w.fw;
	int context = (int)exc->w.wcontext;
	int rc = 0;

	if (action == NULL || *action == '\0')
	{
		PressedW = None;
		return 0;
	}
	// the pressed part shows pressed while its command runs
	window_parts parts = (window_parts)border_context_to_parts(context);
	Bool do_force = (parts & (PART_TITLE | PART_BUTTONS)) ? True : False;
	if (fw != NULL)
		border_draw_decorations(fw, parts, fw == Scr.Hilite, do_force, CLEAR_ALL, NULL, NULL);
	if (fw != NULL && fw->flags.is_iconified)
		XAllowEvents(dpy, AsyncPointer, CurrentTime);
	execute_function(NULL, exc, action, 0);
	if (context != C_WINDOW && context != C_NO_CONTEXT)
	{
		WaitForButtonsUp(True);
		rc = 1;
	}
	PressedW = None;
	// the command may have destroyed the window
	if (fw != NULL && check_if_tarq_window_exists(fw))
		border_draw_decorations(fw, parts, fw == Scr.Hilite, do_force, CLEAR_ALL, NULL, NULL);
	return rc;
}

void __handle_bpress_on_root(const exec_context_t *exc)
{
	const XEvent *te = exc->x.etrigger;

	PressedW = None;
	__handle_bpress_stroke();
	char *action = CheckBinding(Scr.AllBindings, NULL, (int)te->xbutton.button, te->xbutton.state,
		GetUnusedModifiers(), C_ROOT, BIND_BUTTONPRESS, NULL, NULL);
	if (action != NULL && *action != '\0')
	{
		exec_context_changes_t ecc;
		ecc.w.wcontext = C_ROOT;
		const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_WCONTEXT);
		execute_function(NULL, exc2, action, 0);
		exc_destroy_context(exc2);
		WaitForButtonsUp(True);
	}
	else
	{
		// root clicks without a binding go to the desktop's button proxy
		proxy_button_event(te);
	}
}

void __handle_bpress_on_managed(const exec_context_t *exc)
{
	TarqWindow *fw = exc->w.fw;
	const XEvent *te = exc->x.etrigger;
	hfrc_ret_t f;

	__handle_focus_raise_click(&f, exc);
	PressedW = f.do_forbid_function ? None : exc->w.w;
	if (f.do_focus && !__handle_click_to_focus(exc))
	{
		// the window did not take the focus: the application gets the click
		f.do_swallow_click = 0;
	}
	// raised only after the bound command has run
	if (f.do_raise && __handle_click_to_raise(exc))
	{
		// a raise that waits: a stacking of the window on the way cancels it
		fw->flags.is_scheduled_for_raise = 1;
		note_stacking_change(fw);
	}
	if (!f.do_forbid_function)
	{
		__handle_bpress_stroke();
		char *action = CheckBinding(Scr.AllBindings, NULL, (int)te->xbutton.button, te->xbutton.state,
			GetUnusedModifiers(), (int)exc->w.wcontext, BIND_BUTTONPRESS, &fw->class_, name_of(fw));
		if (__handle_bpress_action(exc, action))
			f.do_swallow_click = 1;
	}
	if (check_if_tarq_window_exists(fw) && fw->flags.is_scheduled_for_raise)
	{
		RaiseWindow(fw, False);
		fw->flags.is_scheduled_for_raise = 0;
	}
	if (!f.do_swallow_click)
		replay_click();
	else if (f.do_focus || f.do_raise)
		WaitForButtonsUp(True);
}

} // namespace

void HandleButtonPress(const evh_args_t *ea)
{
	GrabEm(CRS_NONE, GRAB_PASSIVE);
	if (!__is_bpress_window_handled(ea->exc))
		__handle_bpress_on_unmanaged();
	else if (ea->exc->w.fw != NULL)
		__handle_bpress_on_managed(ea->exc);
	else
		__handle_bpress_on_root(ea->exc);
	UngrabEm(GRAB_PASSIVE);
}

void HandleButtonRelease(const evh_args_t *ea)
{
	const exec_context_t *exc = ea->exc;
	const XEvent *te = exc->x.etrigger;
	TarqWindow *fw = exc->w.fw;
	char sequence[STROKE_SEQUENCE_SIZE];

	send_motion = 0;
	sequence[0] = '\0';
#ifdef HAVE_STROKE
	stroke_trans(sequence);
#endif
	unsigned int button = te->xbutton.button;
	unsigned int state = te->xbutton.state;
	if (button >= 1 && button <= 5)
		state &= ~(Button1Mask << (button - 1));
	char *action = CheckBinding(Scr.AllBindings, sequence, (int)button, state, GetUnusedModifiers(),
		(int)exc->w.wcontext, BIND_STROKE, (fw != NULL) ? &fw->class_ : NULL, (fw != NULL) ? name_of(fw) : NULL);
	if (action != NULL && *action != '\0')
	{
		execute_function(NULL, exc, action, 0);
		WaitForButtonsUp(True);
	}
	else if (te->xbutton.window == Scr.Root)
	{
		proxy_button_event(te);
	}
}

void HandleMotionNotify(const evh_args_t *ea)
{
	(void)ea;
#ifdef HAVE_STROKE
	if (send_motion)
		stroke_record(ea->exc->x.etrigger->xmotion.x, ea->exc->x.etrigger->xmotion.y);
#endif
}
