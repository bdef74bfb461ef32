// Swallowing programs' windows into the bar: starting them, taking the announced window, following it, giving it back at exit.
#include "swallow.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <string>

#include "Grab.h"
#include "Module.h"
#include "Picture.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TEvent.h"
#include "Tlocale.h"
#include "XUtil.h"
#include "bar.h"
#include "button_tree.h"
#include "tsm.h"
#include "wild.h"

int do_allow_bad_access = 0;
int was_bad_access = 0;
int ending_on_x_error = 0;

namespace {

unsigned state_of(button_info *b)
{
	return b->swallow & SWALLOW_STATE;
}

void set_state(button_info *b, unsigned state)
{
	b->swallow = (b->swallow & ~(unsigned)SWALLOW_STATE) | state;
}

bool is_module(button_info *b)
{
	return (b->swallow & SWALLOW_MODULE) != 0;
}

Bool DestroyedWindow(Display *, XEvent *e, XPointer a)
{
	Window w = (Window)a;
	if (e->xany.window != w)
	{
		return False;
	}
	return (e->type == DestroyNotify && e->xdestroywindow.window == w) ||
		(e->type == UnmapNotify && e->xunmap.window == w);
}

// The button's title becomes the window's name (empty without one).
void take_title(button_info *b, Window w)
{
	TlocaleNameString name;
	name.name = nullptr;
	name.name_list = nullptr;
	TlocaleGetNameProperty(XGetWMName, Dpy, w, &name);
	if (b->flags.b_Title)
	{
		free(b->title);
	}
	b->title = nullptr;
	CopyString(&b->title, name.name ? name.name : "");
	b->flags.b_Title = 1;
	if (name.name)
	{
		TlocaleFreeNameProperty(&name);
	}
}

// The command of b expanded as at start-up, and started again.
void respawn(button_info *b)
{
	char *text = module_expand_action(Dpy, screen, b->spawn, nullptr, UberButton->c->fore, UberButton->c->back);
	if (text)
	{
		exec_swallow(text, b);
		free(text);
	}
}

// Puts w into the bar's save-set. Under a reparenting window manager the nearest ancestor the
// bar did not create is the frame around the bar, which goes when the bar goes: where the server
// can, the window returns to the root instead.
void add_to_save_set(Window w)
{
	static int to_root = -1;
	if (to_root < 0)
	{
		int event_base, error_base, major = 0, minor = 0;
		to_root = XFixesQueryExtension(Dpy, &event_base, &error_base) && XFixesQueryVersion(Dpy, &major, &minor) &&
			major >= 1;
	}
	if (to_root)
	{
		XFixesChangeSaveSet(Dpy, w, SetModeInsert, SaveSetRoot, SaveSetMap);
	}
	else
	{
		XAddToSaveSet(Dpy, w);
	}
}

Window holder_window()
{
	return swallowed && swallower_win ? swallower_win : MyWindow;
}

// Reparents the taken window into the bar and sizes it to its button.
void take_window(button_info *b, Window w)
{
	MyXGrabServer(Dpy);
	do_allow_bad_access = 1;
	XSelectInput(Dpy, w, PropertyChangeMask | SubstructureNotifyMask | ResizeRedirectMask | StructureNotifyMask);
	XSync(Dpy, False);
	do_allow_bad_access = 0;
	if (was_bad_access)
	{
		// Another client already redirects this window's resizing: wait for the next one.
		was_bad_access = 0;
		set_state(b, 1);
		b->flags.b_Hangon = 1;
		MyXUngrabServer(Dpy);
		return;
	}
	if (!b->flags.b_ActionIgnoresClientWindow && b->action)
	{
		for (int i = 0; i < NUMBER_OF_ACTIONS; i++)
		{
			if (!b->action[i])
			{
				continue;
			}
			XGrabButton(Dpy, (unsigned)i, 0, w, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
				GrabModeAsync, None, None);
			if (i == 0)
			{
				break;
			}
		}
	}
	XUnmapWindow(Dpy, w);
	XReparentWindow(Dpy, w, MyWindow, -32768, -32768);
	// In the save-set the window survives the bar: a killed or crashed bar gives it back to the root.
	add_to_save_set(w);
	tsm_proxy(Dpy, w, getenv("SESSION_MANAGER"));
	XSync(Dpy, False);
	MyXUngrabServer(Dpy);
	XSync(Dpy, False);
	usleep(50000);
	set_state(b, 3);
	if (buttonSwallow(b) & SWALLOW_USE_TITLE)
	{
		take_title(b, w);
	}
	MakeButton(b);
	XMapWindow(Dpy, w);
	XSync(Dpy, False);
	if (is_module(b))
	{
		char cmd[128];
		snprintf(cmd, sizeof(cmd), "PropertyChange %u %u %lu %lu", 2u, 1u, (unsigned long)w,
			(unsigned long)holder_window());
		SendText(fd, cmd, 0);
	}
	else if (b->flags.b_Colorset)
	{
		usleep(250000);
		XSync(Dpy, False);
		change_swallowed_window_colorset(b, 1);
	}
	if (TShapesSupported && UberButton->c->flags.b_TransBack)
	{
		SetTransparentBackground(UberButton, Width, Height);
		XShapeSelectInput(Dpy, w, ShapeNotifyMask);
	}
	RedrawButton(b, 3, nullptr);
}

// Gives a held window back to the root at the place and size it had when it was found.
void give_back(button_info *b, Window w)
{
	if (is_module(b))
	{
		char cmd[96];
		snprintf(cmd, sizeof(cmd), "PropertyChange %u %u %lu", 2u, 0u, (unsigned long)w);
		SendText(fd, cmd, 0);
	}
	tsm_proxy(Dpy, w, nullptr);
	// Sized while it is still the bar's child: once on the root, its configure requests go to the
	// window manager, which may take the window before it has answered them.
	XResizeWindow(Dpy, w, b->w, b->h);
	XSetWindowBorderWidth(Dpy, w, b->bw);
	XReparentWindow(Dpy, w, Root, b->x, b->y);
	XMoveWindow(Dpy, w, b->x, b->y);
	if (b->flags.b_Panel)
	{
		XMapWindow(Dpy, w);
	}
	else
	{
		XRemoveFromSaveSet(Dpy, w);
	}
}

} // namespace

// With a session manager named in the environment the command only reaches the user's complex
// function TSMExecFuncWithSessionManagment: without that function nothing is started.
void exec_swallow(char *action, button_info *b)
{
	(void)b;
	if (!action)
	{
		return;
	}
	tsm_send_start_command(fd, MyName, action);
}

Window SwallowedWindow(button_info *b)
{
	return b->flags.b_Panel ? b->PanelWin : b->IconWin;
}

int IsThereADestroyEvent(button_info *b)
{
	XEvent ev;
	return TCheckIfEvent(Dpy, &ev, DestroyedWindow, (XPointer)SwallowedWindow(b)) ? 1 : 0;
}

Window GetRealGeometry(Display *dpy, Window win, int *x, int *y, unsigned *w, unsigned *h, unsigned *bw,
	unsigned *depth)
{
	Window root;
	if (!XGetGeometry(dpy, win, &root, x, y, w, h, bw, depth))
	{
		return None;
	}
	Window child;
	// The origin of win itself, in root coordinates.
	XTranslateCoordinates(dpy, win, root, 0, 0, x, y, &child);
	Window parent, *children = nullptr;
	unsigned n;
	if (!XQueryTree(dpy, win, &root, &parent, &children, &n))
	{
		return None;
	}
	if (children)
	{
		XFree(children);
	}
	return parent;
}

// Any window whose name, class or resource name matches is taken (and closed or killed at exit),
// so patterns should name the program's window specifically.
void CheckForHangon(unsigned long *body)
{
	Window w = (Window)body[0];
	const char *text = (const char *)&body[3];
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (b->flags.b_Hangon && b->hangon && matchWildcards(b->hangon, text))
		{
			if (state_of(b) == 1)
			{
				unsigned depth;
				Window parent = GetRealGeometry(Dpy, w, &b->x, &b->y, &b->w, &b->h, &b->bw, &depth);
				if (parent == None)
				{
					// Gone already (a late notice about a destroyed window): no map packet
					// will come for it, so the button goes on waiting for the next one.
					return;
				}
				set_state(b, 2);
				if (b->flags.b_Panel)
				{
					b->PanelWin = w;
				}
				else
				{
					b->IconWin = w;
				}
				b->flags.b_Hangon = 0;
				b->IconWinParent = parent;
				// An already mapped window sends no map packet.
				if (buttonSwallow(b) & SWALLOW_USE_OLD)
				{
					swallow(body);
				}
			}
			else
			{
				// The window an Exec action waited for has come: the press ends.
				b->flags.b_Hangon = 0;
				free(b->hangon);
				b->hangon = nullptr;
				RedrawButton(b, 3, nullptr);
			}
			return;
		}
		unsigned s = state_of(b);
		if ((s == 2 || s == 3) && SwallowedWindow(b) == w)
		{
			// A window already taken serves no other button.
			return;
		}
	}
}

void swallow(unsigned long *body)
{
	Window w = (Window)body[0];
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (state_of(b) == 2 && SwallowedWindow(b) == w)
		{
			break;
		}
	}
	if (!b)
	{
		return;
	}
	unsigned depth;
	Window parent = GetRealGeometry(Dpy, w, &b->x, &b->y, &b->w, &b->h, &b->bw, &depth);
	if (parent == None)
	{
		fprintf(stderr, "%s: Window 0x%lx (\"%s\") disappeared before swallow complete\n", MyName,
			(unsigned long)w, b->hangon ? b->hangon : "");
		b->flags.b_Hangon = 0;
		b->flags.b_Swallow = 0;
		b->flags.b_Panel = 0;
		set_state(b, 0);
		return;
	}
	if (parent != b->IconWinParent)
	{
		fprintf(stderr, "%s: Window 0x%lx (\"%s\") was grabbed by someone else (window 0x%lx)\n", MyName,
			(unsigned long)w, b->hangon ? b->hangon : "", (unsigned long)parent);
		SendText(fd, "Send_WindowList", 0);
		set_state(b, 1);
		b->flags.b_Hangon = 1;
		return;
	}
	if (b->flags.b_Swallow)
	{
		take_window(b, w);
	}
	else if (b->flags.b_Panel)
	{
		set_state(b, 3);
		XSelectInput(Dpy, w, StructureNotifyMask);
		XWithdrawWindow(Dpy, w, screen);
		b->newflags.panel_mapped = 0;
	}
}

void SpawnSome()
{
	static bool done = false;
	if (done)
	{
		return;
	}
	done = true;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (state_of(b) == 1 && b->flags.b_Hangon && (buttonSwallow(b) & SWALLOW_USE_OLD) && b->spawn)
		{
			respawn(b);
		}
	}
}

void handle_swallowed_property(XEvent *ev)
{
	Window w = ev->xproperty.window;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (state_of(b) != 3 || SwallowedWindow(b) != w)
		{
			continue;
		}
		unsigned sw = buttonSwallow(b);
		if (ev->xproperty.atom == XA_WM_NAME && (sw & SWALLOW_USE_TITLE))
		{
			take_title(b, w);
			MakeButton(b);
		}
		else if (ev->xproperty.atom == XA_WM_NORMAL_HINTS && !(sw & SWALLOW_NO_HINTS))
		{
			if (!b->hints)
			{
				b->hints = XAllocSizeHints();
			}
			long supplied;
			if (!XGetWMNormalHints(Dpy, w, b->hints, &supplied))
			{
				b->hints->flags = 0;
			}
			MakeButton(b);
			if (TShapesSupported && UberButton->c->flags.b_TransBack)
			{
				SetTransparentBackground(UberButton, Width, Height);
			}
		}
		RedrawButton(b, 3, nullptr);
	}
}

void handle_swallowed_destroy(XEvent *ev)
{
	Window w = ev->xdestroywindow.window;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		if (state_of(b) == 3 && SwallowedWindow(b) == w)
		{
			break;
		}
	}
	if (!b)
	{
		return;
	}
	set_state(b, 0);
	if (b->flags.b_Panel)
	{
		b->PanelWin = None;
	}
	else
	{
		b->IconWin = None;
	}
	bool panel = b->newflags.is_panel;
	if ((buttonSwallow(b) & SWALLOW_RESPAWN) && b->hangon && b->spawn)
	{
		if (panel && is_transient)
		{
			exit(0);
		}
		set_state(b, 1);
		b->flags.b_Hangon = 1;
		if (panel)
		{
			b->flags.b_Panel = 1;
			b->newflags.panel_mapped = 0;
		}
		else
		{
			b->flags.b_Swallow = 1;
		}
		respawn(b);
		RedrawButton(b, 1, nullptr);
		if (is_transient_panel)
		{
			XWithdrawWindow(Dpy, MyWindow, screen);
		}
	}
	else if (b->newflags.do_swallow_new && b->hangon && b->spawn && !panel)
	{
		// Nothing is started: the next window whose name matches is taken.
		set_state(b, 1);
		b->flags.b_Swallow = 1;
		b->flags.b_Hangon = 1;
		RedrawButton(b, 1, nullptr);
		if (is_transient_panel)
		{
			XWithdrawWindow(Dpy, MyWindow, screen);
		}
	}
	else
	{
		b->flags.b_Swallow = 0;
		b->flags.b_Panel = 0;
		RedrawButton(b, 3, nullptr);
	}
}

void DeadPipeCleanup()
{
	if (ending_on_x_error || !UberButton || !Dpy)
	{
		// After a fatal X error the connection is not to be used again: the save-set gives the held
		// windows back when it closes.
		tsm_close();
		return;
	}
	signal(SIGPIPE, SIG_IGN);
	MyXGrabServer(Dpy);
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 0))
	{
		Window w = SwallowedWindow(b);
		if (state_of(b) != 3 || w == None || IsThereADestroyEvent(b))
		{
			continue;
		}
		unsigned sw = buttonSwallow(b);
		if (sw & SWALLOW_NO_CLOSE)
		{
			give_back(b, w);
		}
		else if (sw & SWALLOW_KILL)
		{
			XKillClient(Dpy, w);
		}
		else
		{
			send_clientmessage(Dpy, w, _XA_WM_DEL_WIN, CurrentTime);
		}
	}
	XSync(Dpy, False);
	MyXUngrabServer(Dpy);
	tsm_close();

	u = UberButton;
	i = -1;
	while (NextButton(&u, &b, &i, 1))
	{
		TarqPicture **pics[] = {&b->icon, &b->activeicon, &b->pressicon, &b->backicon};
		for (TarqPicture **p : pics)
		{
			if (*p)
			{
				PDestroyTarqPicture(Dpy, *p);
				*p = nullptr;
			}
		}
		if (b->flags.b_Container && b->c->backicon && b->c->flags.b_IconBack && !b->c->flags.b_TransBack)
		{
			PDestroyTarqPicture(Dpy, b->c->backicon);
			b->c->backicon = nullptr;
		}
	}
}
