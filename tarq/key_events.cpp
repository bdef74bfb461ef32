// Key press and release handling: key bindings run for the focused window or the one under the pointer, other keys go to the focused client.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "TEvent.h"
#include "bindings.h"
#include "events.h"
#include "execcontext.h"
#include "focus.h"
#include "functions.h"
#include "screen.h"

namespace {

// The class hint naming the root in binding lookups.
XClassHint root_class = {(char *)"root", (char *)"root"};

// Several keys with the same first keysym act alike: the key code of that keysym.
int normalised_keycode(unsigned int keycode)
{
	KeySym ks = XkbKeycodeToKeysym(dpy, (KeyCode)keycode, 0, 0);
	if (ks == NoSymbol)
		return (int)keycode;
	KeyCode kc = XKeysymToKeycode(dpy, ks);
	return kc != 0 ? (int)kc : (int)keycode;
}

// Sends a copy of the key event to the client window w.
void forward_key(const XEvent *e, Window w, int is_press)
{
	XEvent copy = *e;
	copy.xkey.window = w;
	TSendEvent(dpy, w, False, is_press ? KeyPressMask : KeyReleaseMask, &copy);
}

void __handle_key(const evh_args_t *ea, int is_press)
{
	const exec_context_t *exc = ea->exc;
	const XEvent *te = exc->x.etrigger;
	TarqWindow *fw = exc->w.fw;
	TarqWindow *sf = get_focus_window();

	PressedW = None;
	int kc = normalised_keycode(te->xkey.keycode);

	// The first set acts on the focused window, the second (PointerKey) on the event's window.
	const XClassHint *class1 = &root_class;
	const char *name1 = "root";
	int context1 = C_ROOT;
	if (sf != NULL)
	{
		class1 = &sf->class_;
		name1 = sf->name.name;
		context1 = (sf == fw) ? (int)exc->w.wcontext : (int)C_WINDOW;
	}
	const XClassHint *class2 = (fw != NULL) ? &fw->class_ : &root_class;
	const char *name2 = (fw != NULL) ? fw->name.name : "root";

	Bool is_second = False;
	char *action = CheckTwoBindings(&is_second, Scr.AllBindings, NULL, kc, te->xkey.state,
		GetUnusedModifiers(), context1, BIND_KEYPRESS, class1, name1, (int)exc->w.wcontext, BIND_PKEYPRESS,
		class2, name2);
	if (action != NULL)
	{
		if (is_press)
		{
			if (is_second)
			{
				execute_function(NULL, exc, action, 0);
			}
			else
			{
				exec_context_changes_t ecc;
				ecc.w.fw = sf;
				ecc.w.wcontext = (unsigned long)context1;
				const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_FW | ECC_WCONTEXT);
				execute_function(NULL, exc2, action, 0);
				exc_destroy_context(exc2);
			}
		}
	}
	else if (sf != NULL && te->xkey.window != sf->wins.client)
	{
		forward_key(te, sf->wins.client, is_press);
	}
	else if (fw != NULL && te->xkey.window != fw->wins.client)
	{
		forward_key(te, fw->wins.client, is_press);
	}
	XAllowEvents(dpy, AsyncKeyboard, CurrentTime);
}

} // namespace

void HandleKeyPress(const evh_args_t *ea)
{
	__handle_key(ea, 1);
}

void HandleKeyRelease(const evh_args_t *ea)
{
	__handle_key(ea, 0);
}
