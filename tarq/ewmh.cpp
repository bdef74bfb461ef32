// Extended window manager hints core: the nine atom tables, lookups, property routines, start-up and exit.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "ewmh.h"
#include "ewmh_atoms.h"
#include "ewmh_icons.h"
#include "screen.h"
#include "safemalloc.h"
#include "PropertyBatch.h"

Atom XA_UTF8_STRING = None;

namespace {

// Atom types: 0 stands for UTF8_STRING until start-up interns it.
#define CARD XA_CARDINAL
#define WIN XA_WINDOW
#define ATOM XA_ATOM
#define UTF8 0

ewmh_atom ewmh_atom_client_root[] = {
	{"_NET_CURRENT_DESKTOP", None, CARD, ewmh_CurrentDesktop},
	{"_NET_DESKTOP_GEOMETRY", None, CARD, ewmh_DesktopGeometry},
	{"_NET_DESKTOP_NAMES", None, UTF8, nullptr},
	{"_NET_DESKTOP_VIEWPORT", None, CARD, ewmh_DesktopViewPort},
	{"_NET_NUMBER_OF_DESKTOPS", None, CARD, ewmh_NumberOfDesktops},
	{"_NET_REQUEST_FRAME_EXTENTS", None, WIN, ewmh_RequestFrameExtents},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_client_win[] = {
	{"_NET_ACTIVE_WINDOW", None, WIN, ewmh_ActiveWindow},
	{"_NET_CLOSE_WINDOW", None, WIN, ewmh_CloseWindow},
	{"_NET_MOVERESIZE_WINDOW", None, WIN, ewmh_MoveResizeWindow},
	{"_NET_RESTACK_WINDOW", None, WIN, ewmh_RestackWindow},
	{"_NET_WM_DESKTOP", None, CARD, ewmh_WMDesktop},
	{"_NET_WM_MOVERESIZE", None, WIN, ewmh_MoveResize},
	{"_NET_WM_STATE", None, ATOM, ewmh_WMState},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_wm_state[] = {
	{"_NET_WM_STATE_ABOVE", None, ATOM, ewmh_WMStateStaysOnTop},
	{"_NET_WM_STATE_BELOW", None, ATOM, ewmh_WMStateStaysOnBottom},
	{"_NET_WM_STATE_FULLSCREEN", None, ATOM, ewmh_WMStateFullScreen},
	{"_NET_WM_STATE_HIDDEN", None, ATOM, ewmh_WMStateHidden},
	{"_NET_WM_STATE_MAXIMIZED_HORIZ", None, ATOM, ewmh_WMStateMaxHorizOldName},
	{"_NET_WM_STATE_MAXIMIZED_HORZ", None, ATOM, ewmh_WMStateMaxHoriz},
	{"_NET_WM_STATE_MAXIMIZED_VERT", None, ATOM, ewmh_WMStateMaxVert},
	{"_NET_WM_STATE_MODAL", None, ATOM, ewmh_WMStateModal},
	{"_NET_WM_STATE_SHADED", None, ATOM, ewmh_WMStateShaded},
	{"_NET_WM_STATE_SKIP_PAGER", None, ATOM, ewmh_WMStateSkipPager},
	{"_NET_WM_STATE_SKIP_TASKBAR", None, ATOM, ewmh_WMStateSkipTaskBar},
	{"_NET_WM_STATE_STAYS_ON_TOP", None, ATOM, ewmh_WMStateStaysOnTop},
	{"_NET_WM_STATE_STICKY", None, ATOM, ewmh_WMStateSticky},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_allowed_actions[] = {
	{"_NET_WM_ACTION_CHANGE_DESKTOP", None, ATOM, ewmh_AllowsYes},
	{"_NET_WM_ACTION_CLOSE", None, ATOM, ewmh_AllowsClose},
	{"_NET_WM_ACTION_FULLSCREEN", None, ATOM, ewmh_AllowsFullScreen},
	{"_NET_WM_ACTION_MAXIMIZE_HORZ", None, ATOM, ewmh_AllowsMaximize},
	{"_NET_WM_ACTION_MAXIMIZE_VERT", None, ATOM, ewmh_AllowsMaximize},
	{"_NET_WM_ACTION_MINIMIZE", None, ATOM, ewmh_AllowsMinimize},
	{"_NET_WM_ACTION_MOVE", None, ATOM, ewmh_AllowsMove},
	{"_NET_WM_ACTION_RESIZE", None, ATOM, ewmh_AllowsResize},
	{"_NET_WM_ACTION_SHADE", None, ATOM, ewmh_AllowsYes},
	{"_NET_WM_ACTION_STICK", None, ATOM, ewmh_AllowsYes},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_window_type[] = {
	{"_NET_WM_WINDOW_TYPE_DESKTOP", None, ATOM, ewmh_HandleDesktop},
	{"_NET_WM_WINDOW_TYPE_DIALOG", None, ATOM, ewmh_HandleDialog},
	{"_NET_WM_WINDOW_TYPE_DOCK", None, ATOM, ewmh_HandleDock},
	{"_NET_WM_WINDOW_TYPE_MENU", None, ATOM, ewmh_HandleMenu},
	{"_NET_WM_WINDOW_TYPE_NORMAL", None, ATOM, ewmh_HandleNormal},
	{"_NET_WM_WINDOW_TYPE_SPLASH", None, ATOM, ewmh_HandleSplash},
	{"_NET_WM_WINDOW_TYPE_TOOLBAR", None, ATOM, ewmh_HandleToolBar},
	{nullptr, 0, 0, nullptr},
};

// _NET_WM_PID is read with AnyPropertyType: clients write it as CARDINAL.
ewmh_atom ewmh_atom_fixed_property[] = {
	{"_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR", None, WIN, nullptr},
	{"_NET_WM_HANDLED_ICON", None, ATOM, nullptr},
	{"_NET_WM_PID", None, ATOM, nullptr},
	{"_NET_WM_WINDOW_TYPE", None, ATOM, nullptr},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_property_notify[] = {
	{"_NET_WM_ICON", None, CARD, ewmh_WMIcon},
	{"_NET_WM_ICON_GEOMETRY", None, CARD, ewmh_WMIconGeometry},
	{"_NET_WM_ICON_NAME", None, UTF8, EWMH_WMIconName},
	{"_NET_WM_NAME", None, UTF8, EWMH_WMName},
	{"_NET_WM_STRUT", None, CARD, ewmh_WMStrut},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_tarq_root[] = {
	{"_KDE_NET_SYSTEM_TRAY_WINDOWS", None, WIN, nullptr},
	{"_NET_CLIENT_LIST", None, WIN, nullptr},
	{"_NET_CLIENT_LIST_STACKING", None, WIN, nullptr},
	{"_NET_SUPPORTED", None, ATOM, nullptr},
	{"_NET_SUPPORTING_WM_CHECK", None, WIN, nullptr},
	{"_NET_VIRTUAL_ROOTS", None, WIN, nullptr},
	{"_NET_WORKAREA", None, CARD, nullptr},
	{nullptr, 0, 0, nullptr},
};

ewmh_atom ewmh_atom_tarq_win[] = {
	{"_KDE_NET_WM_FRAME_STRUT", None, CARD, nullptr},
	{"_NET_FRAME_EXTENTS", None, CARD, nullptr},
	{"_NET_WM_ALLOWED_ACTIONS", None, ATOM, nullptr},
	{"_NET_WM_ICON_VISIBLE_NAME", None, UTF8, nullptr},
	{"_NET_WM_VISIBLE_NAME", None, UTF8, nullptr},
	{nullptr, 0, 0, nullptr},
};

#undef CARD
#undef WIN
#undef ATOM
#undef UTF8

template <size_t N> constexpr int rows(const ewmh_atom (&)[N])
{
	return (int)N;
}

// Interns the atoms of every list in one round trip; returns how many there are.
int set_all_atoms(ewmh_atom_list *lists)
{
	std::vector<ewmh_atom *> all;
	std::vector<char *> names;
	for (ewmh_atom_list *l = lists; l->list != nullptr; l++)
	{
		for (ewmh_atom *a = l->list; a->name != nullptr; a++)
		{
			all.push_back(a);
			names.push_back((char *)a->name);
		}
	}
	std::vector<Atom> atoms(all.size(), None);
	// A failed intern leaves None, as the single requests did.
	XInternAtoms(dpy, names.data(), (int)names.size(), False, atoms.data());
	for (size_t i = 0; i < all.size(); i++)
	{
		all[i]->atom = atoms[i];
		if (all[i]->atom_type == 0)
		{
			all[i]->atom_type = XA_UTF8_STRING;
		}
	}
	return (int)all.size();
}

void set_net_supported(int count)
{
	std::vector<long> atoms;
	atoms.reserve(count);
	for (ewmh_atom_list *l = atom_list; l->list != nullptr; l++)
	{
		for (ewmh_atom *a = l->list; a->name != nullptr; a++)
		{
			atoms.push_back((long)a->atom);
		}
	}
	ewmh_ChangeProperty(Scr.Root, "_NET_SUPPORTED", EWMH_ATOM_LIST_TARQ_ROOT, (unsigned char *)atoms.data(),
		(int)atoms.size());
}

void clean_up(void)
{
	ewmh_ChangeProperty(Scr.Root, "_KDE_NET_SYSTEM_TRAY_WINDOWS", EWMH_ATOM_LIST_TARQ_ROOT, nullptr, 0);
}

ewmh_atom *search_list(ewmh_atom_list *l, const char *name)
{
	int lo = 0;
	int hi = l->size - 2;
	while (lo <= hi)
	{
		int mid = (lo + hi) / 2;
		int c = strcmp(name, l->list[mid].name);
		if (c == 0)
		{
			return &l->list[mid];
		}
		if (c < 0)
		{
			hi = mid - 1;
		}
		else
		{
			lo = mid + 1;
		}
	}
	return nullptr;
}

} // namespace

ewmh_atom_list atom_list[] = {
	{EWMH_ATOM_LIST_CLIENT_ROOT, ewmh_atom_client_root, rows(ewmh_atom_client_root)},
	{EWMH_ATOM_LIST_CLIENT_WIN, ewmh_atom_client_win, rows(ewmh_atom_client_win)},
	{EWMH_ATOM_LIST_WM_STATE, ewmh_atom_wm_state, rows(ewmh_atom_wm_state)},
	{EWMH_ATOM_LIST_ALLOWED_ACTIONS, ewmh_atom_allowed_actions, rows(ewmh_atom_allowed_actions)},
	{EWMH_ATOM_LIST_WINDOW_TYPE, ewmh_atom_window_type, rows(ewmh_atom_window_type)},
	{EWMH_ATOM_LIST_FIXED_PROPERTY, ewmh_atom_fixed_property, rows(ewmh_atom_fixed_property)},
	{EWMH_ATOM_LIST_PROPERTY_NOTIFY, ewmh_atom_property_notify, rows(ewmh_atom_property_notify)},
	{EWMH_ATOM_LIST_TARQ_ROOT, ewmh_atom_tarq_root, rows(ewmh_atom_tarq_root)},
	{EWMH_ATOM_LIST_TARQ_WIN, ewmh_atom_tarq_win, rows(ewmh_atom_tarq_win)},
	{EWMH_ATOM_LIST_END, nullptr, 0},
};

ewmh_atom *get_ewmh_atom_by_name(const char *atom_name, ewmh_atom_list_name list_name)
{
	if (atom_name == nullptr)
	{
		return nullptr;
	}
	for (ewmh_atom_list *l = atom_list; l->list != nullptr; l++)
	{
		if (list_name != EWMH_ATOM_LIST_ALL && l->name != list_name)
		{
			continue;
		}
		ewmh_atom *a = search_list(l, atom_name);
		if (a != nullptr || list_name != EWMH_ATOM_LIST_ALL)
		{
			return a;
		}
	}
	return nullptr;
}

ewmh_atom *ewmh_GetEwmhAtomByAtom(Atom atom, ewmh_atom_list_name list_name)
{
	for (ewmh_atom_list *l = atom_list; l->list != nullptr; l++)
	{
		if (list_name != EWMH_ATOM_LIST_ALL && l->name != list_name)
		{
			continue;
		}
		for (ewmh_atom *a = l->list; a->name != nullptr; a++)
		{
			if (a->atom == atom)
			{
				return a;
			}
		}
		if (list_name != EWMH_ATOM_LIST_ALL)
		{
			return nullptr;
		}
	}
	return nullptr;
}

int EWMH_DesktopMessageNames(const char **names, int max)
{
	int n = 0;
	for (const ewmh_atom *a = ewmh_atom_client_root; a->name != nullptr; a++, n++)
	{
		if (n < max)
		{
			names[n] = a->name;
		}
	}
	return n;
}

int atom_size(int format)
{
	return format == 32 ? (int)sizeof(long) : format >> 3;
}

void ewmh_ChangeProperty(Window w, const char *atom_name, ewmh_atom_list_name list, unsigned char *data, int length)
{
	ewmh_atom *a = get_ewmh_atom_by_name(atom_name, list);
	// before start-up interns the atoms there is nothing to write under
	if (a == nullptr || a->atom == None)
	{
		return;
	}
	int format = (a->atom_type == XA_UTF8_STRING) ? 8 : 32;
	std::vector<long> wide;
	if (format == 32 && sizeof(long) != sizeof(CARD32) && strcmp(atom_name, "_NET_WM_ICON") == 0)
	{
		const CARD32 *items = (const CARD32 *)data;
		wide.assign(items, items + length);
		data = (unsigned char *)wide.data();
	}
	XChangeProperty(dpy, w, a->atom, a->atom_type, format, PropModeReplace, data, length);
	PropertyBatchForget(w, a->atom);
}

void ewmh_DeleteProperty(Window w, const char *atom_name, ewmh_atom_list_name list)
{
	ewmh_atom *a = get_ewmh_atom_by_name(atom_name, list);
	if (a != nullptr && a->atom != None)
	{
		XDeleteProperty(dpy, w, a->atom);
		PropertyBatchForget(w, a->atom);
	}
}

long atom_get_limit(Atom to_get)
{
	ewmh_atom *a = ewmh_GetEwmhAtomByAtom(to_get, EWMH_ATOM_LIST_ALL);
	if (a != nullptr && strcmp(a->name, "_NET_WM_ICON") == 0)
	{
		// the server counts lengths in 32-bit units
		return 16L * 1024 * 1024 / 4;
	}
	if (a != nullptr && a->atom_type == XA_UTF8_STRING)
	{
		return 64L * 1024 / 4;
	}
	return 1024;
}

int atom_get_format(Atom type)
{
	return (type == XA_UTF8_STRING || type == XA_STRING) ? 8 : 32;
}

void *atom_get(Window win, Atom to_get, Atom type, int *size)
{
	*size = 0;
	// A property longer than its bound counts as absent, so that a client cannot make tarq read without end; one
	// of another format than its kind counts as absent too: a CARDINAL of one byte read as a 32-bit item would
	// be read past its end.
	int format = atom_get_format(type);
	unsigned long num_ret = 0;
	unsigned char *prop =
		TGetCheckedProperty(dpy, win, to_get, type, format, 1, atom_get_limit(to_get), true, &num_ret);
	if (prop == nullptr)
	{
		return nullptr;
	}
	void *data = nullptr;
	if (format == 32)
	{
		CARD32 *items = (CARD32 *)safemalloc((int)(num_ret * sizeof(CARD32)));
		const long *longs = (const long *)prop;
		for (unsigned long i = 0; i < num_ret; i++)
		{
			items[i] = (CARD32)longs[i];
		}
		data = items;
	}
	else
	{
		data = safemalloc((int)num_ret);
		memcpy(data, prop, num_ret);
	}
	*size = (int)(num_ret * format / 8);
	XFree(prop);
	return data;
}

void *ewmh_AtomGetByName(Window win, const char *atom_name, ewmh_atom_list_name list, int *size)
{
	ewmh_atom *a = get_ewmh_atom_by_name(atom_name, list);
	// before start-up interns the atoms there is nothing to read under
	if (a == nullptr || a->atom == None)
	{
		*size = 0;
		return nullptr;
	}
	Atom type = a->atom_type;
	if (strcmp(atom_name, "_NET_WM_PID") == 0)
	{
		type = AnyPropertyType;
	}
	return atom_get(win, a->atom, type, size);
}

void EWMH_Init(void)
{
	XA_UTF8_STRING = XInternAtom(dpy, "UTF8_STRING", False);
	set_net_supported(set_all_atoms(atom_list));

	long check = (long)Scr.NoFocusWin;
	ewmh_ChangeProperty(Scr.Root, "_NET_SUPPORTING_WM_CHECK", EWMH_ATOM_LIST_TARQ_ROOT, (unsigned char *)&check, 1);
	ewmh_ChangeProperty(
		Scr.NoFocusWin, "_NET_SUPPORTING_WM_CHECK", EWMH_ATOM_LIST_TARQ_ROOT, (unsigned char *)&check, 1);

	XClassHint class_hints;
	char res_name[] = "tarq";
	char res_class[] = "TARQ";
	class_hints.res_name = res_name;
	class_hints.res_class = res_class;
	XSetClassHint(dpy, Scr.NoFocusWin, &class_hints);
	XTextProperty text;
	char *names[] = {res_name};
	if (XStringListToTextProperty(names, 1, &text) != 0)
	{
		XSetWMName(dpy, Scr.NoFocusWin, &text);
		XFree(text.value);
	}
	ewmh_ChangeProperty(
		Scr.NoFocusWin, "_NET_WM_NAME", EWMH_ATOM_LIST_PROPERTY_NOTIFY, (unsigned char *)res_class, 4);

	clean_up();

	EWMH_SetDesktopNames();
	EWMH_SetCurrentDesktop();
	EWMH_SetNumberOfDesktops();
	EWMH_SetDesktopViewPort();
	EWMH_SetDesktopGeometry();
	EWMH_SetClientList();
	EWMH_SetClientListStacking();
	ewmh_ComputeAndSetWorkArea();
}

void EWMH_ExitStuff(void)
{
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		EWMH_RestoreInitialStates(t, 0);
	}
}

void ewmh_check_wm_pid(TarqWindow *fw)
{
	int size = 0;

	fw->ewmh_window_type = 0;
	void *pid = ewmh_AtomGetByName(fw->wins.client, "_NET_WM_PID", EWMH_ATOM_LIST_FIXED_PROPERTY, &size);
	if (pid == nullptr)
	{
		return;
	}
	free(pid);
	fw->flags.has_ewmh_wm_pid = 1;
	if (fw->flags.cr_motion_method == 0)
	{
		fw->flags.cr_motion_method = 1;
		fw->flags.was_cr_motion_method_detected = 1;
	}
}
