// The older _WIN_ hints: root and client properties, the style fold, client requests, the desktop button proxy and
// the GnomeShowDesks and GnomeButton commands.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Parse.h"
#include "PropertyBatch.h"
#include "TEvent.h"

#include "borders.h"
#include "client_lists.h"
#include "decorations.h"
#include "ewmh_atoms.h"
#include "execcontext.h"
#include "functable.h"
#include "functions.h"
#include "gnome.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "style.h"
#include "virtual.h"
#include "window_setup.h"

namespace {

// _WIN_STATE bits.
const unsigned WIN_STATE_STICKY = 0x1;
const unsigned WIN_STATE_SHADED = 0x20;
const unsigned WIN_STATE_FIXED_POSITION = 0x100;
// _WIN_HINTS bit.
const unsigned WIN_HINTS_SKIP_WINLIST = 0x2;

// The desk count set by GnomeShowDesks; the published count is never below it.
int gnome_max_desk = 1;
Window __button_proxy = None;

// The atoms of the few names used here, interned once each (Xlib's own cache of names is small and shared).
Atom atom(const char *name)
{
	struct known_atom
	{
		std::string name;
		Atom atom;
	};
	static std::vector<known_atom> known;
	for (const known_atom &k : known)
	{
		if (k.name == name)
		{
			return k.atom;
		}
	}
	Atom a = XInternAtom(dpy, name, False);
	if (a != None)
	{
		known.push_back({name, a});
	}
	return a;
}

void set_cardinals(Window w, const char *name, const long *values, int n)
{
	XChangeProperty(dpy, w, atom(name), XA_CARDINAL, 32, PropModeReplace, (const unsigned char *)values, n);
	PropertyBatchForget(w, atom(name));
}

void set_cardinal(Window w, const char *name, long value)
{
	set_cardinals(w, name, &value, 1);
}

// The property as a new array (CARD32 items for format 32), *size its byte size; NULL when absent. The caller frees.
void *AtomGet(Window win, Atom to_get, Atom type, int *size)
{
	return atom_get(win, to_get, type, size);
}

// The first item of a CARDINAL property of the client, or false when it has none.
bool get_first_cardinal(Window w, const char *name, CARD32 *value)
{
	int size = 0;
	CARD32 *items = (CARD32 *)AtomGet(w, atom(name), XA_CARDINAL, &size);
	if (items == nullptr)
	{
		return false;
	}
	bool ok = size >= 4;
	if (ok)
	{
		*value = items[0];
	}
	free(items);
	return ok;
}

TarqWindow *managed_window_of(Window client)
{
	TarqWindow *fw = nullptr;
	if (client == None || XFindContext(dpy, client, TarqContext, (XPointer *)&fw) != 0 || fw == nullptr)
	{
		return nullptr;
	}
	return FW_W(fw) == client ? fw : nullptr;
}

void warn_invalid(TarqWindow *fw, const char *kind, long v1, long v2, const char *property)
{
	tarq_msg(WARN, "GNOME_ProcessClientMessage",
		"The application window (id %#lx)\n  \"%s\" has requested an invalid %s (%ld, %ld)\n"
		"  using a %s client message.\n    tarq is ignoring this request.",
		fw != nullptr ? (unsigned long)FW_W(fw) : 0UL, fw != nullptr ? fw->name.name : "(none)", kind, v1, v2,
		property);
	tarq_msg_report_app_and_makers();
}

bool is_valid(int64_t v)
{
	return v >= 0 && v <= 0x7fffffff;
}

} // namespace

void GNOME_SetHints(TarqWindow *fw)
{
	long state = 0;
	if (fw->flags.common.is_sticky_across_pages && fw->flags.common.is_sticky_across_desks)
	{
		state |= WIN_STATE_STICKY;
	}
	if (fw->flags.is_window_shaded)
	{
		state |= WIN_STATE_SHADED;
	}
	if (!is_function_allowed(F_MOVE, nullptr, fw, RQORIG_PROGRAM_US, False))
	{
		state |= WIN_STATE_FIXED_POSITION;
	}
	set_cardinal(FW_W(fw), "_WIN_STATE", state);
}

namespace {

// The desk each window of the ring was last seen on, and how many windows each desk holds, so that a window's
// new desk updates the count without looking at every window.
struct DeskCounts
{
	std::unordered_map<const TarqWindow *, long> desk_of;
	std::map<long, int> windows_on;
};

DeskCounts &desk_counts()
{
	static DeskCounts counts;
	return counts;
}

void uncount(DeskCounts &dc, const TarqWindow *fw)
{
	auto d = dc.desk_of.find(fw);
	if (d == dc.desk_of.end())
	{
		return;
	}
	auto n = dc.windows_on.find(d->second);
	if (n != dc.windows_on.end() && --n->second == 0)
	{
		dc.windows_on.erase(n);
	}
	dc.desk_of.erase(d);
}

void count_on_desk(DeskCounts &dc, const TarqWindow *fw)
{
	uncount(dc, fw);
	dc.desk_of[fw] = fw->Desk;
	dc.windows_on[fw->Desk]++;
}

void publish_desk_count(void)
{
	// Counted in a long: a window may sit on the highest desk number an int holds.
	long n = Scr.CurrentDesk > 0 ? Scr.CurrentDesk : 0;
	const DeskCounts &dc = desk_counts();
	if (!dc.windows_on.empty() && dc.windows_on.rbegin()->first > n)
	{
		n = dc.windows_on.rbegin()->first;
	}
	n++;
	if (n < gnome_max_desk)
	{
		n = gnome_max_desk;
	}
	set_cardinal(Scr.Root, "_WIN_WORKSPACE_COUNT", n);
}

} // namespace

void GNOME_SetDeskCount(void)
{
	// the desks changed: every window of the ring is counted again
	DeskCounts &dc = desk_counts();
	dc.desk_of.clear();
	dc.windows_on.clear();
	for (TarqWindow *t = Scr.TarqRoot.stack_next; t != nullptr && t != &Scr.TarqRoot; t = t->stack_next)
	{
		count_on_desk(dc, t);
	}
	publish_desk_count();
}

void GNOME_NoteDesk(TarqWindow *fw)
{
	if (fw->stack_next != nullptr)
	{
		count_on_desk(desk_counts(), fw);
	}
}

void GNOME_ForgetDesk(TarqWindow *fw)
{
	uncount(desk_counts(), fw);
}

void GNOME_SetDesk(TarqWindow *fw)
{
	GNOME_NoteDesk(fw);
	if (fw->Desk >= gnome_max_desk)
	{
		publish_desk_count();
	}
	set_cardinal(FW_W(fw), "_WIN_WORKSPACE", fw->Desk);
}

void GNOME_SetLayer(TarqWindow *fw)
{
	set_cardinal(FW_W(fw), "_WIN_LAYER", fw->layer);
}

void GNOME_SetWinArea(TarqWindow *w)
{
	if (w->flags.common.s.do_window_list_skip)
	{
		return;
	}
	const int W = Scr.MyDisplayWidth;
	const int H = Scr.MyDisplayHeight;
	long area[2];
	if (IsRectangleOnThisPage(&w->g.frame, w->Desk))
	{
		area[0] = Scr.Vx / W;
		area[1] = Scr.Vy / H;
	}
	else
	{
		int x = w->g.frame.x + Scr.Vx;
		int y = w->g.frame.y + Scr.Vy;
		int col = x / W;
		int row = y / H;
		if (col < 0 && x + w->g.frame.width > 0)
		{
			col = 0;
		}
		if (row < 0 && y + w->g.frame.height > 0)
		{
			row = 0;
		}
		area[0] = col;
		area[1] = row;
	}
	set_cardinals(FW_W(w), "_WIN_AREA", area, 2);
}

void GNOME_SetAreaCount(void)
{
	const int W = Scr.MyDisplayWidth;
	const int H = Scr.MyDisplayHeight;
	long count[2] = {(Scr.VxMax + W) / W, (Scr.VyMax + H) / H};
	set_cardinals(Scr.Root, "_WIN_AREA_COUNT", count, 2);
}

void GNOME_SetCurrentArea(void)
{
	long area[2] = {Scr.Vx / Scr.MyDisplayWidth, Scr.Vy / Scr.MyDisplayHeight};
	set_cardinals(Scr.Root, "_WIN_AREA", area, 2);
}

void GNOME_SetCurrentDesk(void)
{
	if (Scr.CurrentDesk >= gnome_max_desk)
	{
		GNOME_SetDeskCount();
	}
	set_cardinal(Scr.Root, "_WIN_WORKSPACE", Scr.CurrentDesk);
	GNOME_SetCurrentArea();
}

void GNOME_SetDeskNames(void)
{
	char name[] = "GNOME Desktop";
	char *names[] = {name};
	XTextProperty text;
	if (XStringListToTextProperty(names, 1, &text) != 0)
	{
		XSetTextProperty(dpy, Scr.Root, &text, atom("_WIN_WORKSPACE_NAMES"));
		XFree(text.value);
	}
}

namespace {

published_list win_client_list;

} // namespace

namespace {

bool is_win_client_list_marked = false;

} // namespace

void GNOME_SetClientList(void)
{
	is_win_client_list_marked = true;
	GNOME_WriteClientList();
}

void GNOME_MarkClientList(void)
{
	is_win_client_list_marked = true;
}

void GNOME_WriteClientList(void)
{
	if (!is_win_client_list_marked)
	{
		return;
	}
	is_win_client_list_marked = false;
	size_t unchanged;
	const std::vector<long> &clients = window_list_unskipped_clients(&unchanged);
	publish_list(&win_client_list, Scr.Root, atom("_WIN_CLIENT_LIST"), XA_CARDINAL, clients, unchanged);
	window_list_unskipped_clients_written();
}

void GNOME_ClientListPropertyNotify(const XPropertyEvent *pe)
{
	if (pe->atom == atom("_WIN_CLIENT_LIST"))
	{
		published_list_property_notify(&win_client_list, pe);
	}
}

void GNOME_Init(void)
{
	static const char *const protocols[] = {"_WIN_LAYER", "_WIN_STATE", "_WIN_HINTS", "_WIN_WORKSPACE",
		"_WIN_WORKSPACE_COUNT", "_WIN_WORKSPACE_NAMES", "_WIN_CLIENT_LIST", "_WIN_DESKTOP_BUTTON_PROXY"};
	long atoms[sizeof(protocols) / sizeof(protocols[0])];
	for (size_t i = 0; i < sizeof(protocols) / sizeof(protocols[0]); i++)
	{
		atoms[i] = (long)atom(protocols[i]);
	}
	XChangeProperty(dpy, Scr.Root, atom("_WIN_PROTOCOLS"), XA_ATOM, 32, PropModeReplace,
		(const unsigned char *)atoms, (int)(sizeof(atoms) / sizeof(atoms[0])));

	__button_proxy = XCreateWindow(dpy, Scr.Root, -10, -10, 10, 10, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
	set_cardinal(Scr.Root, "_WIN_SUPPORTING_WM_CHECK", (long)__button_proxy);
	set_cardinal(__button_proxy, "_WIN_SUPPORTING_WM_CHECK", (long)__button_proxy);
	set_cardinal(Scr.Root, "_WIN_DESKTOP_BUTTON_PROXY", (long)__button_proxy);
	set_cardinal(__button_proxy, "_WIN_DESKTOP_BUTTON_PROXY", (long)__button_proxy);

	GNOME_SetDeskCount();
	GNOME_SetCurrentDesk();
	GNOME_SetDeskNames();
	GNOME_SetAreaCount();
	GNOME_SetCurrentArea();
	GNOME_SetClientList();
}

void GNOME_GetStyle(TarqWindow *fw, window_style *style)
{
	// without a display (styles looked up outside a session) there is no client to ask
	if (style->flags.common.s.do_ignore_gnome_hints || dpy == nullptr || FW_W(fw) == None)
	{
		return;
	}
	Window w = FW_W(fw);
	CARD32 v;
	if (get_first_cardinal(w, "_WIN_WORKSPACE", &v))
	{
		// the CARDINAL as the signed desk number it names, held to the desks a style can start on
		style->start_desk = style_start_number((INT32)v);
		style->flags.use_start_on_desk = 1;
		style->flag_mask.use_start_on_desk = 1;
	}
	if (get_first_cardinal(w, "_WIN_LAYER", &v))
	{
		int l = (int)v;
		style->layer = l;
		style->flags.use_layer = (l >= 0) ? 1 : 0;
		style->flag_mask.use_layer = 1;
	}
	if (get_first_cardinal(w, "_WIN_STATE", &v))
	{
		if (v & WIN_STATE_STICKY)
		{
			STYLE_RECORD(style, common.is_sticky_across_pages, 1);
			STYLE_RECORD(style, common.is_sticky_across_desks, 1);
		}
		if (v & WIN_STATE_FIXED_POSITION)
		{
			STYLE_RECORD(style, common.s.is_fixed, 1);
		}
	}
	if (get_first_cardinal(w, "_WIN_HINTS", &v) && (v & WIN_HINTS_SKIP_WINLIST))
	{
		STYLE_RECORD(style, common.s.do_window_list_skip, 1);
	}
}

void GNOME_HandlePropRequest(const exec_context_t *exc, unsigned propm, unsigned prop)
{
	const XEvent *ev = exc->x.etrigger;
	TarqWindow *fw = managed_window_of(ev != nullptr ? ev->xclient.window : None);
	if (fw == nullptr || fw->flags.common.s.do_ignore_gnome_hints)
	{
		return;
	}
	CARD32 old = 0;
	get_first_cardinal(FW_W(fw), "_WIN_STATE", &old);
	set_cardinal(FW_W(fw), "_WIN_STATE", (long)((old & ~propm) | (prop & propm)));
	if (propm & WIN_STATE_STICKY)
	{
		// run as a command, so that the hints, the decorations and the modules all follow
		execute_function_override_window(
			nullptr, nullptr, (prop & WIN_STATE_STICKY) ? "Stick on" : "Stick off", 0, fw);
	}
	if (propm & WIN_STATE_SHADED)
	{
		execute_function_override_window(
			nullptr, exc, (prop & WIN_STATE_SHADED) ? "WindowShade True" : "WindowShade False", 0, fw);
	}
}

namespace {

Bool request_area(const exec_context_t *, TarqWindow *fw, const long *l)
{
	// multiplied in 64 bits: a large page number must not wrap into a valid position
	int64_t x = (int64_t)l[0] * Scr.MyDisplayWidth;
	int64_t y = (int64_t)l[1] * Scr.MyDisplayHeight;
	if (is_valid(x) && is_valid(y))
	{
		MoveViewport((int)x, (int)y, True);
		return True;
	}
	warn_invalid(fw, "page", (long)x, (long)y, "_WIN_AREA");
	return False;
}

Bool request_workspace(const exec_context_t *, TarqWindow *fw, const long *l)
{
	if (is_valid(l[0]))
	{
		goto_desk((int)l[0]);
		return True;
	}
	warn_invalid(fw, "desk", l[0], 0, "_WIN_WORKSPACE");
	return False;
}

Bool request_layer(const exec_context_t *, TarqWindow *fw, const long *l)
{
	if (is_valid(l[0]))
	{
		new_layer(fw, (int)l[0]);
		return True;
	}
	warn_invalid(fw, "layer", l[0], 0, "_WIN_LAYER");
	return False;
}

Bool request_state(const exec_context_t *exc, TarqWindow *, const long *l)
{
	GNOME_HandlePropRequest(exc, (unsigned)l[0], (unsigned)l[1]);
	return True;
}

// The client requests, by message type.
const struct
{
	const char *message_type;
	// the request concerns a managed window and is ignored without one
	bool needs_window;
	Bool (*handle)(const exec_context_t *exc, TarqWindow *fw, const long *l);
} gnome_requests[] = {
	{"_WIN_AREA", false, request_area},
	{"_WIN_WORKSPACE", false, request_workspace},
	{"_WIN_LAYER", true, request_layer},
	{"_WIN_STATE", true, request_state},
};

} // namespace

int GNOME_DesktopMessageNames(const char **names, int max)
{
	int n = 0;
	for (const auto &r : gnome_requests)
	{
		if (!r.needs_window)
		{
			if (n < max)
			{
				names[n] = r.message_type;
			}
			n++;
		}
	}
	return n;
}

Bool GNOME_ProcessClientMessage(const exec_context_t *exc)
{
	const XEvent *ev = exc->x.etrigger;
	TarqWindow *fw = exc->w.fw;
	if (ev == nullptr || ev->type != ClientMessage)
	{
		return False;
	}
	if (fw != nullptr && fw->flags.common.s.do_ignore_gnome_hints)
	{
		return False;
	}
	for (const auto &r : gnome_requests)
	{
		if (ev->xclient.message_type == atom(r.message_type))
		{
			return (fw == nullptr && r.needs_window) ? False : r.handle(exc, fw, ev->xclient.data.l);
		}
	}
	return False;
}

void GNOME_ProxyButtonEvent(XEvent *ev)
{
	switch (ev->type)
	{
	case ButtonPress:
		XUngrabPointer(dpy, CurrentTime);
		TSendEvent(dpy, __button_proxy, False, SubstructureNotifyMask, ev);
		break;
	case ButtonRelease:
		TSendEvent(dpy, __button_proxy, False, SubstructureNotifyMask, ev);
		break;
	default:
		break;
	}
}

void CMD_GnomeShowDesks(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int n[2];
	if (GetIntegerArguments(action, nullptr, n, 2) != 1)
	{
		tarq_msg(ERR, "GnomeShowDesks", "requires one argument");
		return;
	}
	gnome_max_desk = n[0];
	set_cardinal(Scr.Root, "_WIN_WORKSPACE_COUNT", gnome_max_desk);
}

void CMD_GnomeButton(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)action;
	if (exc->x.etrigger == nullptr)
	{
		return;
	}
	XEvent copy = *exc->x.etrigger;
	GNOME_ProxyButtonEvent(&copy);
}
