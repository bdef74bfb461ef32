// Property changes: the root background, the screen's resources, and the names, hints, protocols and colormap windows that clients change while managed.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Colorset.h"
#include "Tlocale.h"
#include "TEvent.h"

#include "add_window.h"
#include "borders.h"
#include "client_resources.h"
#include "colormaps.h"
#include "eventqueue.h"
#include "colorset.h"
#include "events.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "gnome.h"
#include "execcontext.h"
#include "focus.h"
#include "functions.h"
#include "icons.h"
#include "menus.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "window_setup.h"

namespace {

// Names are kept to this many characters.
const int MAX_WINDOW_NAME_LEN = 200;

// Values of the style's icon_override.
enum
{
	NO_ACTIVE_ICON_OVERRIDE = 0,
	ICON_OVERRIDE = 1
};

// A colorset that shows what lies beneath.
bool is_transparent_cs(int cs)
{
	return cs >= 0 && cs < nColorsets && Colorset[cs].pixmap == ParentRelative;
}

// The icons of iconified windows and the torn-off menus that show the root background follow a new one.
void redraw_root_transparent_windows(void)
{
	for (TarqWindow *t = Scr.TarqRoot.next; t != NULL; t = t->next)
	{
		if (t->flags.is_tear_off_menu)
			menu_redraw_transparent_tear_off_menu(t, True);
		if (!t->flags.is_iconified || t->flags.common.s.is_icon_suppressed)
			continue;
		bool is_hilite = (t == Scr.Hilite);
		int title_cs = is_hilite ? t->icon_title_cs_hi : t->icon_title_cs;
		int cs = (title_cs >= 0) ? title_cs : (is_hilite ? t->cs_hi : t->cs);
		bool draw_picture = t->icon_alphaPixmap != None ||
			(cs >= 0 && cs < nColorsets && Colorset[cs].icon_alpha_percent < 100) ||
			is_transparent_cs(t->icon_background_cs) ||
			(!t->flags.is_icon_shaped && t->icon_background_padding > 0);
		bool draw_title = is_transparent_cs(title_cs);
		if (draw_picture || draw_title)
			DrawIconWindow(t, draw_title, draw_picture, False, draw_picture, NULL);
	}
}

void handle_root_background_change(Atom atom)
{
	redraw_root_transparent_windows();
	if (atom == _XA_XROOTPMAP_ID)
		update_root_transparent_colorset(atom);
	BroadcastPropertyChange(1, 0, 0, "");
}

// Cuts a name to MAX_WINDOW_NAME_LEN characters of the locale's encoding, never inside a character.
void cut_name(char *name)
{
	size_t len = strlen(name);
	size_t pos = 0;

	mblen(NULL, 0);
	for (int count = 0; pos < len; count++)
	{
		if (count == MAX_WINDOW_NAME_LEN)
		{
			name[pos] = '\0';
			return;
		}
		int n = mblen(name + pos, len - pos);
		// a byte that starts no character counts as one
		pos += (n > 0) ? (size_t)n : 1;
	}
}

// Reads a name property into *ret (the default name when the read fails), as far as the cut keeps of it; false
// when it has no text.
bool read_name(Atom property, TarqWindow *fw, TlocaleNameString *ret)
{
	ret->name = (char *)NoName;
	ret->name_list = NULL;
	TlocaleGetNamePropertyStart(dpy, FW_W(fw), property, MAX_WINDOW_NAME_LEN, ret);
	if (ret->name == NULL)
	{
		ret->name = (char *)NoName;
		return false;
	}
	if (*ret->name == '\0')
	{
		TlocaleFreeNameProperty(ret);
		ret->name = (char *)NoName;
		return false;
	}
	if (ret->name != NoName)
		cut_name(ret->name);
	return true;
}

// Releases a name just read unless it is the default or the storage of the current one.
void release_new_name(TlocaleNameString *n, const TlocaleNameString *current)
{
	if (n->name != NoName && n->name != current->name)
		TlocaleFreeNameProperty(n);
}

void handle_name_change(TarqWindow *fw)
{
	TlocaleNameString new_name;

	if (!read_name(XA_WM_NAME, fw, &new_name))
		return;
	if (fw->name.name != NULL && strcmp(new_name.name, fw->name.name) == 0)
	{
		// an unchanged name changes nothing and is not announced again
		release_new_name(&new_name, &fw->name);
		return;
	}
	free_window_names(fw, True, False);
	fw->name = new_name;
	fw->flags.is_name_changed = 1;
	setup_visible_name(fw, False);
	BroadcastWindowIconNames(fw, True, False);
	if (!fw->flags.is_iconified)
		border_draw_decorations(fw, PART_TITLE, fw == Scr.Hilite, True, CLEAR_ALL, NULL, NULL);
	EWMH_SetVisibleName(fw, False);
	if (!fw->flags.was_icon_name_provided)
	{
		// the icon name follows the window name until the client gives one
		fw->icon_name.name = fw->name.name;
		fw->icon_name.name_list = NULL;
		setup_visible_name(fw, True);
		BroadcastWindowIconNames(fw, False, True);
		RedoIconName(fw);
	}
}

void handle_icon_name_change(TarqWindow *fw)
{
	TlocaleNameString new_name;

	bool has_text = read_name(XA_WM_ICON_NAME, fw, &new_name);
	if (has_text && fw->icon_name.name != NULL && strcmp(new_name.name, fw->icon_name.name) == 0)
	{
		release_new_name(&new_name, &fw->icon_name);
		return;
	}
	free_window_names(fw, False, True);
	if (has_text)
	{
		fw->icon_name = new_name;
		fw->flags.was_icon_name_provided = 1;
	}
	else
	{
		// without a text the window name serves
		fw->icon_name.name = fw->name.name;
		fw->icon_name.name_list = NULL;
		fw->flags.was_icon_name_provided = 0;
	}
	setup_visible_name(fw, True);
	BroadcastWindowIconNames(fw, False, True);
	RedoIconName(fw);
	EWMH_SetVisibleName(fw, True);
}

// Runs the complex function of that name for the window, as a client-window action.
void run_window_function(const exec_context_t *exc, TarqWindow *fw, const char *command)
{
	exec_context_changes_t ecc;
	ecc.w.fw = fw;
	ecc.w.wcontext = C_WINDOW;
	const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_FW | ECC_WCONTEXT);
	execute_function(NULL, exc2, (char *)command, 0);
	exc_destroy_context(exc2);
}

// Whether a change of the icon hints gives the window a new icon.
bool does_icon_change(const TarqWindow *fw, bool has_picture_hint_changed, bool has_window_hint_changed)
{
	if (fw->flags.use_ewmh_icon)
		return false;
	switch (fw->flags.common.s.icon_override)
	{
	case ICON_OVERRIDE:
		return false;
	case NO_ACTIVE_ICON_OVERRIDE:
		if (has_picture_hint_changed)
			return fw->flags.was_icon_hint_provided == 2 || fw->icon_bitmap_file == NULL ||
				is_default_icon_file(fw->icon_bitmap_file);
		return has_window_hint_changed;
	default:
		return true;
	}
}

void handle_hints_change(const exec_context_t *exc, TarqWindow *fw)
{
	long old_flags = 0;

	if (fw->wmhints != NULL)
	{
		old_flags = fw->wmhints->flags;
		XFree(fw->wmhints);
		fw->wmhints = NULL;
	}
	setup_wm_hints(fw);
	if (fw->wmhints == NULL)
		return;
	long new_flags = fw->wmhints->flags;
	bool has_picture_hint_changed = ((new_flags | old_flags) & IconPixmapHint) != 0;
	bool has_window_hint_changed = ((new_flags | old_flags) & IconWindowHint) != 0;
	if (has_window_hint_changed)
		fw->flags.use_ewmh_icon = 0;
	increase_icon_hint_count(fw);
	if ((has_picture_hint_changed || has_window_hint_changed) &&
		does_icon_change(fw, has_picture_hint_changed, has_window_hint_changed))
	{
		if (is_default_icon_file(fw->icon_bitmap_file))
			set_icon_file(fw, NULL);
		if (fw->icon_bitmap_file == NULL && !(new_flags & (IconPixmapHint | IconWindowHint)))
			set_icon_file(fw, Scr.DefaultIcon);
		fw->iconPixmap = None;
		ChangeIconPixmap(fw);
	}
	if ((new_flags & XUrgencyHint) && !(old_flags & XUrgencyHint))
		run_window_function(exc, fw, "Function UrgencyFunc");
	else if (!(new_flags & XUrgencyHint) && (old_flags & XUrgencyHint))
		run_window_function(exc, fw, "Function UrgencyDoneFunc");
}

} // namespace

// Only the last value of a property matters. A change that the server reported before tarq's last read of the
// property is already known; otherwise the read that follows gets the newest value and is noted with its
// serial. So a client that changes a property of its windows without pause costs one read, one redraw and one
// packet per window for all the changes queued meanwhile, and O(1) for each change, whatever the queue holds:
// the changes read after the note are dropped as they are read and never queued.
bool is_property_change_known(const XPropertyEvent *pe)
{
	if (tev_is_stale_property_change(pe))
	{
		return true;
	}
	tev_note_property_read(dpy, pe->window, pe->atom, NextRequest(dpy));
	return false;
}

bool is_tarq_client_property(Atom a)
{
	// What tarq writes on client windows and no handler reads back; the names are interned once, together (an
	// interning that failed is not tried again: this runs where no Xlib call may be made once the rule below is
	// in place).
	static std::vector<Atom> atoms;
	static bool is_interned = false;
	if (!is_interned)
	{
		is_interned = true;
		static const char *const names[] = {"_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_DESKTOP",
			"_NET_WM_ICON_VISIBLE_NAME", "_NET_WM_STATE", "_NET_WM_VISIBLE_NAME", "_WIN_AREA", "_WIN_LAYER",
			"_WIN_STATE", "_WIN_WORKSPACE"};
		const int n = (int)(sizeof(names) / sizeof(names[0]));
		atoms.resize(n);
		if (!XInternAtoms(dpy, const_cast<char **>(names), n, False, atoms.data()))
		{
			atoms.clear();
			return false;
		}
		std::sort(atoms.begin(), atoms.end());
	}
	return std::binary_search(atoms.begin(), atoms.end(), a);
}

namespace {

// The GNOME client list, whose changes on the root are handled (interned with the rule below).
Atom win_client_list = None;

} // namespace

void intern_property_change_rule_atoms(void)
{
	(void)is_tarq_client_property(None);
	win_client_list = XInternAtom(dpy, "_WIN_CLIENT_LIST", False);
}

bool is_property_change_of_no_use(const XPropertyEvent *pe)
{
	if (pe->window != Scr.Root)
		return is_tarq_client_property(pe->atom);
	// the root's: the backgrounds, the screen's resources and the client lists are handled below; the root
	// properties of tarq's are kept too (the lookup is a table's, no Xlib call)
	return pe->atom != _XA_XSETROOT_ID && pe->atom != _XA_XROOTPMAP_ID && pe->atom != win_client_list &&
		pe->atom != client_resources_screen_atom() &&
		ewmh_GetEwmhAtomByAtom(pe->atom, EWMH_ATOM_LIST_TARQ_ROOT) == nullptr;
}

void HandlePropertyNotify(const evh_args_t *ea)
{
	const exec_context_t *exc = ea->exc;
	const XPropertyEvent *pe = &exc->x.etrigger->xproperty;
	TarqWindow *fw = exc->w.fw;

	if (pe->window == Scr.Root && pe->state == PropertyNewValue &&
		(pe->atom == _XA_XSETROOT_ID || pe->atom == _XA_XROOTPMAP_ID))
	{
		// the new background is read when it is handled: one handling covers the changes queued meanwhile,
		// which a client setting backgrounds without pause makes faster than they can be handled one by one
		if (!is_property_change_known(pe))
			handle_root_background_change(pe->atom);
		return;
	}
	if (pe->window == Scr.Root && pe->atom == client_resources_screen_atom())
	{
		// read once for all the windows managed afterwards, and once for the changes queued meanwhile
		if (!is_property_change_known(pe))
			client_resources_screen_changed();
		return;
	}
	if (pe->window == Scr.Root)
	{
		EWMH_ClientListPropertyNotify(pe);
		GNOME_ClientListPropertyNotify(pe);
		return;
	}
	if (fw == NULL)
		return;
	// No round trip to see whether the client still exists: a read below fails for a vanished window, whose
	// DestroyNotify or UnmapNotify follows in the queue and unmanages it.
	int is_on_this_page = IsRectangleOnThisPage(&fw->g.frame, fw->Desk);
	switch (pe->atom)
	{
	case XA_WM_TRANSIENT_FOR:
		if (is_property_change_known(pe))
			break;
		if (setup_transientfor(fw))
			RaiseWindow(fw, False);
		break;
	case XA_WM_NAME:
		if (!fw->flags.has_ewmh_wm_name && !is_property_change_known(pe))
			handle_name_change(fw);
		break;
	case XA_WM_ICON_NAME:
		if (!fw->flags.has_ewmh_wm_icon_name && !is_property_change_known(pe))
			handle_icon_name_change(fw);
		break;
	case XA_WM_HINTS:
		if (!is_property_change_known(pe))
			handle_hints_change(exc, fw);
		break;
	case XA_WM_NORMAL_HINTS:
		// read when the next request with a position or size arrives
		fw->flags.has_new_wm_normal_hints = 1;
		break;
	default:
		if (pe->atom == _XA_WM_PROTOCOLS)
		{
			if (!is_property_change_known(pe))
				FetchWmProtocols(fw);
		}
		else if (pe->atom == _XA_WM_COLORMAP_WINDOWS)
		{
			if (!is_property_change_known(pe))
			{
				FetchWmColormapWindows(fw);
				ReInstallActiveColormap();
			}
		}
		else if (pe->atom == _XA_WM_STATE)
		{
			if (is_on_this_page && focus_is_focused(fw) && fw->flags.common.s.focus_policy.do_focus_enter)
				focus_force_refresh_focus(fw);
		}
		else
		{
			EWMH_ProcessPropertyNotify(exc);
		}
		break;
	}
}
