// Iconifying and de-iconifying windows with their transients, WM_STATE, and the "Iconify" command.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "Parse.h"
#include "TEvent.h"
#include "vpacket.h"

#include "borders.h"
#include "builtins.h"
#include "decorations.h"
#include "ewmh.h"
#include "focus.h"
#include "focus_policy.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "icon_windows.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "placement_memory.h"

// Iconify hides a window and its transients but gives an icon only to the window it was called
// for; DeIconify climbs back to the member that iconified the family and shows all of it. Both
// mark the family with is_in_transient_subtree, then walk the window list, handling marked windows
// and clearing each mark as they go. is_iconified_by_parent links the two: it is set on members
// hidden along with another window and steers the climb back. Neither function writes the EWMH
// state of the window it was asked for, so CMD_Iconify does that after each call.
void SetMapStateProp(const TarqWindow *fw, int state)
{
	// Xlib takes format 32 property data as an array of longs, even where a long has 64 bits, so
	// these must not become 32-bit integers.
	unsigned long data[2];
	data[0] = (unsigned long)state;
	data[1] = fw->wins.icon_title_w;
	XChangeProperty(dpy, fw->wins.client, _XA_WM_STATE, _XA_WM_STATE, 32, PropModeReplace,
		(unsigned char *)data, 2);
}

namespace
{

// Marks fw and every transient of it (iconified members too), following window groups.
void mark_family(TarqWindow *fw)
{
	mark_transient_subtree(fw, -1, 3, 0, 1);
}

// Unmaps a client without the manager taking the unmap for a withdrawal.
void unmap_client_quietly(TarqWindow *t, long event_mask)
{
	// Without StructureNotifyMask the server sends no UnmapNotify for this selection; the full
	// mask must be back right after the unmap, or later withdrawals by the client would be missed.
	XSelectInput(dpy, t->wins.client, event_mask & ~StructureNotifyMask);
	XUnmapWindow(dpy, t->wins.client);
	XSelectInput(dpy, t->wins.client, event_mask);
}

// The icon rectangle modules are told about: the client's own icon geometry where it gives one.
void packet_icon_geometry(TarqWindow *t, rectangle *g)
{
	// The manager's own rectangle goes in first, so g is filled even when the client gives none.
	get_icon_geometry(t, g);
	EWMH_GetIconGeometry(t, g);
}

} // namespace

// Works in two stages: the loop hides the family, then the rest makes, places and maps the icon of
// fw. win_opts must not be null, as the second stage reads it.
void Iconify(TarqWindow *fw, initial_window_options_t *win_opts)
{
	XWindowAttributes winattrs;

	if (fw == nullptr || !XGetWindowAttributes(dpy, fw->wins.client, &winattrs))
	{
		return;
	}
	// The server already shows the window, so the pending flag is merely out of date and must not
	// delay the iconifying.
	if (winattrs.map_state == IsViewable && fw->flags.is_map_pending)
	{
		fw->flags.is_map_pending = 0;
	}
	if (fw->flags.is_map_pending)
	{
		// The window is not viewable yet, so the request is only noted. A DeIconify that arrives
		// while the map is still pending clears the note again.
		fw->flags.do_iconify_after_map = 1;
		return;
	}
	long event_mask = winattrs.your_event_mask;

	mark_family(fw);
	TarqWindow *sf = get_focus_window();
	if (sf != nullptr && sf->flags.is_in_transient_subtree)
	{
		restore_focus_after_unmap(sf, 1);
		// The loop below picks windows by their marks, so they are set afresh after the focus
		// call.
		mark_family(fw);
	}
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (t != fw && !t->flags.is_in_transient_subtree)
		{
			continue;
		}
		t->flags.is_in_transient_subtree = 0;
		t->flags.is_icon_entered = 0;
		t->flags.is_mapped = 0;
		unmap_client_quietly(t, event_mask);
		XUnmapWindow(dpy, t->wins.frame);
		border_undraw_decorations(t);
		if (t->wins.icon_title_w != None)
		{
			XUnmapWindow(dpy, t->wins.icon_title_w);
		}
		if (t->wins.icon_pixmap_w != None)
		{
			XUnmapWindow(dpy, t->wins.icon_pixmap_w);
		}
		SetMapStateProp(t, IconicState);
		border_draw_decorations(t, PART_ALL, 0, 0, CLEAR_ALL, nullptr, nullptr);
		// True for transients, and for fw itself when it was already iconified by its parent.
		// These windows get no icon of their own.
		if (t != fw || fw->flags.is_iconified_by_parent)
		{
			t->flags.is_iconified = 1;
			placement_window_changed(t);
			note_stacking_change(t);
			t->flags.is_icon_unmapped = 1;
			t->flags.is_iconified_by_parent = 1;
			rectangle g;
			get_icon_geometry(t, &g);
			// Members report a fixed -32768 for both coordinates, with only the size taken from g;
			// the packet for fw below carries a real position and the frame geometry too.
			BroadcastPacket(M_ICONIFY, 7, (long)t->wins.client, (long)t->wins.frame, (long)t, (long)-32768,
				(long)-32768, (long)g.width, (long)g.height);
			BroadcastConfig(M_CONFIGURE_WINDOW, t);
			// the caller rewrites the state of the window it iconified; the family's others are hidden too
			EWMH_SetWMState(t, 0);
		}
		else
		{
			t->flags.is_iconify_pending = 1;
		}
	}
	if (fw->flags.is_iconified_by_parent)
	{
		return;
	}

	bool has_place = fw->flags.is_icon_moved || win_opts->flags.use_initial_icon_xy;
	if (fw->wins.icon_title_w == None || fw->flags.has_icon_changed)
	{
		// Later sources override earlier ones: with a default of 300,200, an icon moved to 50,60
		// stays there, but an initial position of 10,20 from win_opts wins over both.
		int x = win_opts->default_icon_x;
		int y = win_opts->default_icon_y;
		if (has_place)
		{
			rectangle g;
			get_icon_geometry(fw, &g);
			x = g.x;
			y = g.y;
			if (win_opts->flags.use_initial_icon_xy)
			{
				x = win_opts->initial_icon_x;
				y = win_opts->initial_icon_y;
			}
		}
		CreateIconWindow(fw, x, y);
		fw->flags.has_icon_changed = 0;
	}
	else if (fw->wins.icon_pixmap_w == None)
	{
		// The title window is reused, but its stored sizes may have been zeroed by an earlier
		// pass, so they are computed again before the icon is placed.
		setup_icon_title_size(fw);
	}
	// Both conditions are needed. CMD_Iconify leaves initial_state zero, which is WithdrawnState,
	// so the command goes through AutoPlaceIcon even for an icon that was moved.
	bool is_placed_already = win_opts->initial_state == IconicState && has_place;
	if (!is_placed_already)
	{
		AutoPlaceIcon(fw, win_opts, 1);
	}
	if (fw->flags.common.s.has_no_icon_title && fw->wins.icon_pixmap_w == None)
	{
		// With neither title nor picture there is nothing to show, so the sizes go to zero before
		// the icon geometry is broadcast.
		clear_icon_dimensions(fw);
	}
	// The state was written before the first icon was made: name the icon title window now.
	SetMapStateProp(fw, IconicState);
	fw->flags.is_iconified = 1;
	placement_window_changed(fw);
	note_stacking_change(fw);
	fw->flags.is_icon_unmapped = 0;
	{
		rectangle g;
		packet_icon_geometry(fw, &g);
		BroadcastPacket(M_ICONIFY, 11, (long)fw->wins.client, (long)fw->wins.frame, (long)fw, (long)g.x,
			(long)g.y, (long)g.width, (long)g.height, (long)fw->g.frame.x, (long)fw->g.frame.y,
			(long)fw->g.frame.width, (long)fw->g.frame.height);
		BroadcastConfig(M_CONFIGURE_WINDOW, fw);
	}
	if (!is_placed_already)
	{
		LowerWindow(fw, 0);
	}
	if (fw->flags.common.is_sticky_across_desks || fw->flags.common.s.is_icon_sticky_across_desks)
	{
		// Moving the window to the current desk first lets the desk test below succeed, so a
		// sticky icon is mapped here.
		fw->Desk = Scr.CurrentDesk;
		placement_window_changed(fw);
		GNOME_NoteDesk(fw);
	}
	if (fw->Desk == Scr.CurrentDesk)
	{
		if (fw->wins.icon_title_w != None)
		{
			XMapWindow(dpy, fw->wins.icon_title_w);
		}
		if (fw->wins.icon_pixmap_w != None)
		{
			XMapWindow(dpy, fw->wins.icon_pixmap_w);
		}
	}
	focus_grab_buttons_on_layer(fw->layer);
}

void DeIconify(TarqWindow *fw)
{
	// Taken before _DeleteFocus can drop the focus, so the end of the function still knows which
	// window had it.
	TarqWindow *sf = get_focus_window();
	XWindowAttributes winattrs;

	if (fw == nullptr || !XGetWindowAttributes(dpy, fw->wins.client, &winattrs))
	{
		return;
	}
	if (winattrs.map_state == IsViewable && fw->flags.is_map_pending)
	{
		fw->flags.is_map_pending = 0;
	}
	else if (fw->flags.is_map_pending)
	{
		// The window was never iconified, only waiting to be: cancelling the note is enough and
		// the map goes on.
		fw->flags.do_iconify_after_map = 0;
		return;
	}
	TarqWindow *asked = fw;
	// If A was iconified itself and took its transient B and B's transient C along, a call for C
	// climbs to B and then stops at A. The whole family is shown from A, while asked still names
	// C.
	while (fw->flags.is_iconified_by_parent)
	{
		TarqWindow *parent = get_transientfor_tarqwindow(fw);
		if (parent == nullptr || parent == fw || !parent->flags.is_iconified_by_parent)
		{
			// the climb ends at a member that iconified the family itself
			if (parent != nullptr && parent != fw && parent->flags.is_iconified)
			{
				fw = parent;
			}
			break;
		}
		fw = parent;
	}
	fw->flags.is_iconified_by_parent = 0;
	if (fw == sf)
	{
		_DeleteFocus(1);
	}
	mark_family(fw);
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (t != fw && !t->flags.is_in_transient_subtree)
		{
			continue;
		}
		t->flags.is_in_transient_subtree = 0;
		t->flags.is_mapped = 1;
		t->flags.is_iconified_by_parent = 0;
		if (Scr.Hilite == t)
		{
			border_draw_decorations(t, PART_ALL, 0, 1, CLEAR_ALL, nullptr, nullptr);
		}
		if (t->wins.icon_pixmap_w != None)
		{
			XUnmapWindow(dpy, t->wins.icon_pixmap_w);
		}
		if (t->wins.icon_title_w != None)
		{
			XUnmapWindow(dpy, t->wins.icon_title_w);
		}
		XFlush(dpy);
		// The client is mapped inside its still unmapped frame, so it becomes viewable only once
		// the frame is mapped below. On another desk the frame stays unmapped and the window
		// hidden.
		XMapWindow(dpy, t->wins.client);
		if (t->Desk == Scr.CurrentDesk)
		{
			rectangle r;
			get_icon_geometry(t, &r);
			update_absolute_geometry(t);
			// An icon on the visible page whose frame lies elsewhere would open out of sight, so
			// the frame keeps its offset within its page but moves to this one. With a display
			// width of 1920, an x of 2000 becomes 80.
			if (IsRectangleOnThisPage(&r, t->Desk) && !IsRectangleOnThisPage(&t->g.frame, t->Desk))
			{
				int x = t->g.frame.x;
				int y = t->g.frame.y;
				t->g.frame.x = x - truncate_to_multiple(x, Scr.MyDisplayWidth);
				t->g.frame.y = y - truncate_to_multiple(y, Scr.MyDisplayHeight);
				placement_window_changed(t);
				XMoveWindow(dpy, t->wins.frame, t->g.frame.x, t->g.frame.y);
				update_absolute_geometry(t);
				maximize_adjust_offset(t);
			}
		}
		if (t->flags.common.s.has_no_icon_title && t->wins.icon_pixmap_w == None)
		{
			// This clears the positions as well as the sizes, so it must come after the page test
			// above, which reads the icon geometry.
			t->icon_g.picture_w_g = {};
			t->icon_g.title_w_g = {};
			t->icon_g.title_text_width = 0;
		}
		rectangle g;
		packet_icon_geometry(t, &g);
		if (t == fw)
		{
			BroadcastPacket(M_DEICONIFY, 11, (long)t->wins.client, (long)t->wins.frame, (long)t, (long)g.x,
				(long)g.y, (long)g.width, (long)g.height, (long)t->g.frame.x, (long)t->g.frame.y,
				(long)t->g.frame.width, (long)t->g.frame.height);
		}
		else
		{
			BroadcastPacket(M_DEICONIFY, 7, (long)t->wins.client, (long)t->wins.frame, (long)t, (long)g.x,
				(long)g.y, (long)g.width, (long)g.height);
		}
		XMapWindow(dpy, t->wins.parent);
		if (t->Desk == Scr.CurrentDesk)
		{
			XMapWindow(dpy, t->wins.frame);
			t->flags.is_map_pending = 1;
		}
		SetMapStateProp(t, NormalState);
		t->flags.is_iconified = 0;
		note_stacking_change(t);
		t->flags.is_icon_unmapped = 0;
		t->flags.is_icon_entered = 0;
		TarqWindow *old_hilite = Scr.Hilite;
		// Scr.Hilite is borrowed for this one drawing call and then put back, so the highlighted
		// window does not change.
		Scr.Hilite = t;
		border_draw_decorations(t, PART_ALL, t == sf ? 1 : 0, 1, CLEAR_ALL, nullptr, nullptr);
		Scr.Hilite = old_hilite;
		if (t != asked)
		{
			// the caller rewrites the state of the window it asked for; the rest of the family shows again
			EWMH_SetWMState(t, 0);
		}
	}
	RaiseWindow(fw, 0);
	const focus_policy_t &fp = fw->flags.common.s.focus_policy;
	if (fw == sf)
	{
		// The focus was deleted above, so it is forced back here. With do_unfocus_leave set it is
		// not, and the branch below is not tried either.
		if (!fp.do_unfocus_leave)
		{
			_SetFocusWindow(fw, 1, FOCUS_SET_FORCE, 0);
		}
	}
	else if (fp.do_sort_windowlist_by)
	{
		_SetFocusWindow(fw, 1, FOCUS_SET_FORCE, 0);
	}
	focus_grab_buttons_on_layer(fw->layer);
	GNOME_SetWinArea(fw);
}

void CMD_Iconify(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	// Here -1 means undecided, 1 iconify and 0 de-iconify.
	int toggle = ParseToggleArgument(action, nullptr, -1, 0);

	(void)cond_rc;
	if (fw == nullptr)
	{
		return;
	}
	if (toggle == -1)
	{
		int n;
		if (GetIntegerArguments(action, nullptr, &n, 1) > 0)
		{
			// A positive number iconifies and a negative one de-iconifies; 0 stays undecided and
			// so toggles below.
			toggle = n > 0 ? 1 : (n < 0 ? 0 : -1);
		}
	}
	if (toggle == -1)
	{
		toggle = fw->flags.is_iconified ? 0 : 1;
	}
	if (fw->flags.is_iconified)
	{
		// A request to iconify a window that is already iconified does nothing.
		if (toggle == 0)
		{
			DeIconify(fw);
			EWMH_SetWMState(fw, 0);
		}
		return;
	}
	if (toggle != 1)
	{
		return;
	}
	// Only iconifying is checked for permission; the de-iconify path has returned before this.
	if (!is_function_allowed(F_ICONIFY, nullptr, fw, RQORIG_PROGRAM, 1))
	{
		XBell(dpy, 0);
		return;
	}
	// Zeroing turns use_initial_icon_xy off, so the pointer position filled in next serves as the
	// default place of the icon.
	initial_window_options_t win_opts = {};
	tev_get_evpos_or_query(dpy, Scr.Root, nullptr, &win_opts.default_icon_x, &win_opts.default_icon_y);
	Iconify(fw, &win_opts);
	EWMH_SetWMState(fw, 0);
}
