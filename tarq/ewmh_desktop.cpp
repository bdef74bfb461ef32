// Extended window manager hints of the desktop: desk count, current desk, viewport, geometry, names, the
// active window, both client lists, the KDE tray list and the per-window desk and state.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client_lists.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "screen.h"
#include "TlocaleCharset.h"
#include "TlocaleIconv.h"

// Publishes the desktop's state as properties on the root window, and each client's desk and state
// on the client itself. The counts in ewmhc are shared: a setter that meets a desk beyond the
// published count has the count recomputed and published before it writes its own value. The two
// client lists are first marked as changed and then written together by one routine, which clears
// the marks. KDE tray windows are kept in a linked list, and the root property is rewritten from
// it after each addition or removal.
ewmhInfo ewmhc = {4, 0, 0, 0, {0, 0, 0, 0}};

namespace {

struct kst_item
{
	Window w;
	struct kst_item *next;
};

kst_item *ewmh_KstWinList = nullptr;

void set_kde_sys_tray(void)
{
	// Xlib takes 32-bit property data as an array of long, whatever the size of a long, hence the
	// copy into longs.
	std::vector<long> wins;
	for (kst_item *k = ewmh_KstWinList; k != nullptr; k = k->next)
	{
		wins.push_back((long)k->w);
	}
	ewmh_ChangeProperty(Scr.Root, "_KDE_NET_SYSTEM_TRAY_WINDOWS", EWMH_ATOM_LIST_TARQ_ROOT,
		(unsigned char *)wins.data(), (int)wins.size());
}

void add_kst_item(Window w)
{
	// The walk holds the address of the link, not the node, so an empty list and the end of a
	// longer one are handled alike. A window already listed is left where it is.
	kst_item **tail = &ewmh_KstWinList;
	while (*tail != nullptr)
	{
		if ((*tail)->w == w)
		{
			return;
		}
		tail = &(*tail)->next;
	}
	*tail = new kst_item{w, nullptr};
}

void delete_kst_item(Window w)
{
	for (kst_item **k = &ewmh_KstWinList; *k != nullptr; k = &(*k)->next)
	{
		if ((*k)->w == w)
		{
			// The link is moved past the node before the node is deleted, since its next pointer
			// is read for that.
			kst_item *gone = *k;
			*k = gone->next;
			delete gone;
			return;
		}
	}
}

void set_long(Window w, const char *name, ewmh_atom_list_name list, long v)
{
	// The address of the parameter itself serves as a one-item array.
	ewmh_ChangeProperty(w, name, list, (unsigned char *)&v, 1);
}

// The desktop count of the recount rules: never below the configured number, raised by windows and the
// current desk unless they lie past the maximum.
void recount_desktops(void)
{
	if (ewmhc.CurrentNumberOfDesktops < ewmhc.NumberOfDesktops)
	{
		ewmhc.CurrentNumberOfDesktops = ewmhc.NumberOfDesktops;
	}
	// A count above the configured number is checked again on each call, so that it can shrink
	// once the windows on the high desks are gone.
	if (ewmhc.CurrentNumberOfDesktops > ewmhc.NumberOfDesktops || ewmhc.NeedsToCheckDesk)
	{
		// With no window to count, check_desk gives -1, which becomes 0xFFFFFFFF here. Without a
		// maximum, d + 1 then wraps to 0 and the configured number wins; with a maximum the next
		// test sets d to 0.
		CARD32 d = (CARD32)check_desk();
		ewmhc.NeedsToCheckDesk = 0;
		if (d >= ewmhc.MaxDesktops && ewmhc.MaxDesktops != 0)
		{
			d = 0;
		}
		// Desks count from 0: with 4 configured and a window on desk 6, the count becomes 7.
		ewmhc.CurrentNumberOfDesktops = (d + 1 > ewmhc.NumberOfDesktops) ? d + 1 : ewmhc.NumberOfDesktops;
	}
	CARD32 cur = (CARD32)Scr.CurrentDesk;
	if (cur >= ewmhc.CurrentNumberOfDesktops && (cur < ewmhc.MaxDesktops || ewmhc.MaxDesktops == 0))
	{
		ewmhc.CurrentNumberOfDesktops = cur + 1;
	}
}

} // namespace

int check_desk(void)
{
	int d = -1;
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (!t->flags.common.is_sticky_across_desks && t->Desk > d)
		{
			d = t->Desk;
		}
	}
	return d;
}

void EWMH_SetNumberOfDesktops(void)
{
	recount_desktops();
	set_long(Scr.Root, "_NET_NUMBER_OF_DESKTOPS", EWMH_ATOM_LIST_CLIENT_ROOT, (long)ewmhc.CurrentNumberOfDesktops);
	// _NET_WORKAREA holds one rectangle per desktop, so it is written again after the count.
	ewmh_SetWorkArea();
}

void EWMH_SetCurrentDesktop(void)
{
	int d = Scr.CurrentDesk;
	// With a maximum of 4 only desks 0 to 3 are published; on any other desk the property keeps
	// its last value.
	if (d < 0 || ((CARD32)d >= ewmhc.MaxDesktops && ewmhc.MaxDesktops != 0))
	{
		return;
	}
	// The count goes out first, so that a client reading the new desk number does not find it
	// beyond the number of desktops.
	if ((CARD32)d >= ewmhc.CurrentNumberOfDesktops || ewmhc.NumberOfDesktops != ewmhc.CurrentNumberOfDesktops)
	{
		EWMH_SetNumberOfDesktops();
	}
	set_long(Scr.Root, "_NET_CURRENT_DESKTOP", EWMH_ATOM_LIST_CLIENT_ROOT, d);
}

void EWMH_SetDesktopViewPort(void)
{
	// Every desktop gets the same viewport, for at most 256 of them: 2 desktops at 1280,0 give
	// 1280, 0, 1280, 0.
	CARD32 n = ewmhc.NumberOfDesktops < 256 ? ewmhc.NumberOfDesktops : 256;
	std::vector<long> v;
	for (CARD32 i = 0; i < n; i++)
	{
		v.push_back(Scr.Vx);
		v.push_back(Scr.Vy);
	}
	ewmh_ChangeProperty(
		Scr.Root, "_NET_DESKTOP_VIEWPORT", EWMH_ATOM_LIST_CLIENT_ROOT, (unsigned char *)v.data(), (int)v.size());
}

void EWMH_SetDesktopGeometry(void)
{
	// The furthest scroll position plus one screen gives the full size: 2560 + 1280 makes 3840.
	long v[2] = {Scr.VxMax + Scr.MyDisplayWidth, Scr.VyMax + Scr.MyDisplayHeight};
	ewmh_ChangeProperty(Scr.Root, "_NET_DESKTOP_GEOMETRY", EWMH_ATOM_LIST_CLIENT_ROOT, (unsigned char *)v, 2);
}

void EWMH_SetActiveWindow(Window w)
{
	set_long(Scr.Root, "_NET_ACTIVE_WINDOW", EWMH_ATOM_LIST_CLIENT_WIN, (long)w);
}

void EWMH_SetWMDesktop(TarqWindow *fw)
{
	long desk;
	if (fw->flags.common.is_sticky_across_desks)
	{
		desk = 0xFFFFFFFF;
	}
	else
	{
		desk = fw->Desk;
		if (fw->Desk >= (int)ewmhc.CurrentNumberOfDesktops)
		{
			// The mark forces a recount that takes in this window's desk, and it runs before the
			// desk is written on the client.
			ewmhc.NeedsToCheckDesk = 1;
			EWMH_SetNumberOfDesktops();
		}
	}
	set_long(fw->wins.client, "_NET_WM_DESKTOP", EWMH_ATOM_LIST_CLIENT_WIN, desk);
}

void EWMH_SetWMState(TarqWindow *fw, int do_restore)
{
	std::vector<long> atoms;
	// The list names start with EWMH_ATOM_LIST_ALL at 0, which has no table, so a list's table
	// sits one place lower. A row without a name ends it.
	for (ewmh_atom *a = atom_list[EWMH_ATOM_LIST_WM_STATE - 1].list; a->name != nullptr; a++)
	{
		// Called without event and style, a handler only answers whether the state holds for the
		// window. Rows without a handler are left out.
		if (a->action != nullptr && a->action(fw, nullptr, nullptr, (unsigned long)do_restore))
		{
			atoms.push_back((long)a->atom);
		}
	}
	// A managed window with no state has an empty list: clients read a deleted property as unchanged (Qt then
	// still believes a restored window maximized). It is deleted only when the window is given back with none.
	if (atoms.empty() && do_restore)
	{
		ewmh_DeleteProperty(fw->wins.client, "_NET_WM_STATE", EWMH_ATOM_LIST_CLIENT_WIN);
	}
	else
	{
		ewmh_ChangeProperty(fw->wins.client, "_NET_WM_STATE", EWMH_ATOM_LIST_CLIENT_WIN,
			(unsigned char *)atoms.data(), (int)atoms.size());
	}
}

namespace {

published_list client_list;
published_list client_list_stacking;

void publish_root_list(published_list *pl, const char *name, const std::vector<long> &wins, size_t unchanged)
{
	ewmh_atom *a = get_ewmh_atom_by_name(name, EWMH_ATOM_LIST_TARQ_ROOT);
	// before start-up interns the atoms there is nothing to write under
	if (a != nullptr && a->atom != None)
	{
		publish_list(pl, Scr.Root, a->atom, a->atom_type, wins, unchanged);
	}
}

} // namespace

namespace {

// One mark per list lets several changes be gathered by EWMH_MarkClientLists and written once.
bool is_client_list_marked = false;
bool is_client_list_stacking_marked = false;

} // namespace

void EWMH_SetClientList(void)
{
	is_client_list_marked = true;
	EWMH_WriteClientLists();
}

void EWMH_SetClientListStacking(void)
{
	is_client_list_stacking_marked = true;
	EWMH_WriteClientLists();
}

void EWMH_MarkClientLists(void)
{
	is_client_list_marked = true;
	is_client_list_stacking_marked = true;
}

void EWMH_WriteClientLists(void)
{
	if (is_client_list_marked)
	{
		// Both lists take the same steps in this order: clear the mark, fetch the windows, publish
		// them, then tell the list's owner that they were written.
		is_client_list_marked = false;
		size_t unchanged;
		const std::vector<long> &wins = window_list_clients(&unchanged);
		publish_root_list(&client_list, "_NET_CLIENT_LIST", wins, unchanged);
		window_list_clients_written();
	}
	if (is_client_list_stacking_marked)
	{
		is_client_list_stacking_marked = false;
		// bottom-most first
		size_t unchanged;
		const std::vector<long> &wins = stacking_clients(&unchanged);
		publish_root_list(&client_list_stacking, "_NET_CLIENT_LIST_STACKING", wins, unchanged);
		stacking_clients_written();
	}
}

void EWMH_ClientListPropertyNotify(const XPropertyEvent *pe)
{
	ewmh_atom *a = ewmh_GetEwmhAtomByAtom(pe->atom, EWMH_ATOM_LIST_TARQ_ROOT);
	if (a == nullptr)
	{
		return;
	}
	if (strcmp(a->name, "_NET_CLIENT_LIST") == 0)
	{
		published_list_property_notify(&client_list, pe);
	}
	else if (strcmp(a->name, "_NET_CLIENT_LIST_STACKING") == 0)
	{
		published_list_property_notify(&client_list_stacking, pe);
	}
}

void EWMH_SetDesktopNames(void)
{
	if (Scr.Desktops == nullptr)
	{
		return;
	}
	// The first record is passed over, and so are those with a negative desk.
	DesktopsInfo *r = Scr.Desktops->next;
	while (r != nullptr && r->desk < 0)
	{
		r = r->next;
	}
	std::string out;
	int n = 0;
	// A name's place in the property is its desk number, so the run stops at the first gap: with
	// names for desks 0, 1 and 3 only the first two are published.
	for (; r != nullptr && r->desk == n && r->name != nullptr; r = r->next, n++)
	{
		char *utf8 = TiconvCharsetToUtf8(dpy, TlocaleCharsetGetDefaultCharset(dpy, nullptr), r->name,
			(unsigned)strlen(r->name));
		// A name that cannot be converted still adds its closing zero byte, so the names after it
		// keep their places.
		if (utf8 != nullptr)
		{
			out += utf8;
			// The result is freed only when it is not the desk's own string.
			if (utf8 != r->name)
			{
				free(utf8);
			}
		}
		out += '\0';
	}
	if (n == 0)
	{
		return;
	}
	ewmh_ChangeProperty(Scr.Root, "_NET_DESKTOP_NAMES", EWMH_ATOM_LIST_CLIENT_ROOT, (unsigned char *)out.data(),
		(int)out.size());
}

void ewmh_AddToKdeSysTray(TarqWindow *fw)
{
	int size = 0;
	void *val = ewmh_AtomGetByName(
		fw->wins.client, "_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR", EWMH_ATOM_LIST_FIXED_PROPERTY, &size);
	if (val == nullptr)
	{
		return;
	}
	// Only the presence of the property counts; its value is not looked at.
	free(val);
	if (EWMH_IsKdeSysTrayWindow(fw->wins.client))
	{
		return;
	}
	add_kst_item(fw->wins.client);
	set_kde_sys_tray();
}

Bool EWMH_IsKdeSysTrayWindow(Window w)
{
	for (kst_item *k = ewmh_KstWinList; k != nullptr; k = k->next)
	{
		if (k->w == w)
		{
			return True;
		}
	}
	return False;
}

void EWMH_ManageKdeSysTray(Window w, int type)
{
	if (!EWMH_IsKdeSysTrayWindow(w))
	{
		return;
	}
	switch (type)
	{
	case DestroyNotify:
		XSelectInput(dpy, w, NoEventMask);
		XFlush(dpy);
		delete_kst_item(w);
		set_kde_sys_tray();
		break;
	case UnmapNotify:
	case ReparentNotify:
		// This replaces the events selected on the window, keeping the structure events, so that
		// its DestroyNotify still arrives and takes it off the list.
		XSelectInput(dpy, w, StructureNotifyMask);
		XFlush(dpy);
		break;
	default:
		break;
	}
}
