// Desks, pages and the viewport: switching desks, moving windows between desks, moving the viewport, the page
// and desk commands, edge paging with the pan frames and the screen layout commands.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Grab.h"
#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "TGettext.h"
#include "TScreen.h"
#include "gravity.h"
#include "vpacket.h"

#include "add_window.h"
#include "borders.h"
#include "builtin_defaults.h"
#include "builtins.h"
#include "eventqueue.h"
#include "events.h"
#include "ewmh.h"
#include "focus.h"
#include "frame.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "icons.h"
#include "misc.h"
#include "module_delivery.h"
#include "module_packets.h"
#include "move_resize.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"
#include "placement_memory.h"

namespace {

// Three separate memories for "prev": prev_desk for desk commands, prev_page_x and prev_page_y for
// page commands, and the prev_desk_and_page group for GotoDeskAndPage. A page move leaves
// prev_desk alone, and goto_desk leaves the page pair alone.
int prev_desk = 0;
int prev_desk_and_page_desk = 0;
int prev_desk_and_page_page_x = 0;
int prev_desk_and_page_page_y = 0;
int prev_page_x = 0;
int prev_page_y = 0;

// the grab context of the viewport drag
const int GRAB_CONTEXT_VIEWPORT_DRAG = 2;

// The thickness in pixels of the pan frames and of the zone in which HandlePaging reacts. Zero
// hides the frames and makes HandlePaging end its wait without moving.
int edge_thickness = 2;
int last_edge_thickness = 2;

void unmap_window(TarqWindow *t)
{
	// the unmap handler must not take tarq's own map or unmap for a withdrawal
	client_mask_without quiet(t, StructureNotifyMask);
	if (t->flags.is_iconified)
	{
		if (t->wins.icon_pixmap_w != None)
		{
			XUnmapWindow(dpy, t->wins.icon_pixmap_w);
		}
		if (t->wins.icon_title_w != None)
		{
			XUnmapWindow(dpy, t->wins.icon_title_w);
		}
	}
	else
	{
		// the parts keep their drawn backgrounds: the map on the desk's return draws only what changed meanwhile
		XUnmapWindow(dpy, t->wins.frame);
		if (!Scr.bo.do_enable_ewmh_iconic_state_workaround)
		{
			SetMapStateProp(t, IconicState);
		}
	}
}

void map_window(TarqWindow *t)
{
	if (t->flags.is_scheduled_for_destroy)
	{
		return;
	}
	// the unmap handler must not take tarq's own map or unmap for a withdrawal
	client_mask_without quiet(t, StructureNotifyMask);
	if (t->flags.is_iconified)
	{
		if (t->wins.icon_pixmap_w != None)
		{
			XMapWindow(dpy, t->wins.icon_pixmap_w);
		}
		if (t->wins.icon_title_w != None)
		{
			XMapWindow(dpy, t->wins.icon_title_w);
		}
	}
	else if (t->flags.is_mapped)
	{
		// A window that isn't marked as mapped stays hidden even when its desk comes back. For the
		// others the decorations are drawn for their present focus state before the frame is
		// mapped.
		border_draw_decorations(t, PART_ALL, (t == get_focus_window()) ? True : False, False, CLEAR_ALL, NULL, NULL);
		XMapWindow(dpy, t->wins.frame);
		XMapWindow(dpy, t->wins.parent);
		XMapSubwindows(dpy, t->wins.frame);
		if (!Scr.bo.do_enable_ewmh_iconic_state_workaround)
		{
			SetMapStateProp(t, NormalState);
		}
	}
}

// Windows that follow the shown desk instead of keeping their own: those sticky across desks and those whose
// icon is not on show. A transient iconified with its parent also shows no icon, but it belongs to its own desk:
// it must come back there with its family, not on whatever desk was shown meanwhile.
bool follows_shown_desk(const TarqWindow *t)
{
	return is_window_sticky_across_desks(t) || (t->flags.is_icon_unmapped && !t->flags.is_iconified_by_parent);
}

void UnmapDesk(int desk, int grab)
{
	TarqWindow *focus = get_focus_window();
	if (grab)
	{
		MyXGrabServer(dpy);
	}
	for (TarqWindow *t = get_prev_window_in_stack_ring(&Scr.TarqRoot); t != &Scr.TarqRoot;
		t = get_prev_window_in_stack_ring(t))
	{
		// Windows that follow the shown desk stay mapped through the switch. Their focus mark is
		// cleared, so MapDesk won't hand them a focus left over from an earlier desk.
		if (follows_shown_desk(t))
		{
			t->flags.is_focused_on_other_desk = 0;
			continue;
		}
		if (t->Desk != desk)
		{
			continue;
		}
		if (t == focus)
		{
			// The flag and FocusDesk together record which window had the focus on this desk.
			// MapDesk looks for the pair when the desk is shown again and gives the focus back.
			t->flags.is_focused_on_other_desk = 1;
			t->FocusDesk = desk;
			_DeleteFocus(True);
		}
		else
		{
			t->flags.is_focused_on_other_desk = 0;
		}
		unmap_window(t);
		t->flags.is_fully_visible = 0;
		t->flags.is_partially_visible = 0;
	}
	if (grab)
	{
		MyXUngrabServer(dpy);
	}
}

void MapDesk(int desk, int grab)
{
	TarqWindow *focus = get_focus_window();
	// A focused window that follows the shown desk keeps the focus through the switch. The window
	// remembered for the new desk, candidate, gets it only when there is no such window.
	TarqWindow *sticky_focus = nullptr;
	TarqWindow *candidate = nullptr;

	Scr.flags.is_map_desk_in_progress = 1;
	if (grab)
	{
		MyXGrabServer(dpy);
	}
	for (TarqWindow *t = get_next_window_in_stack_ring(&Scr.TarqRoot); t != &Scr.TarqRoot;
		t = get_next_window_in_stack_ring(t))
	{
		if (!follows_shown_desk(t))
		{
			if (t->Desk == desk)
			{
				map_window(t);
			}
			continue;
		}
		t->Desk = desk;
		placement_window_changed(t);
		// a window that follows the shown desk says so in its desk properties
		GNOME_SetDesk(t);
		GNOME_SetWinArea(t);
		if (t == focus)
		{
			sticky_focus = t;
		}
	}
	if (grab)
	{
		MyXUngrabServer(dpy);
	}
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		// Automatic placement is repeated only for sticky icons that are on show and haven't been
		// moved. It waits for the loop above, which has by then mapped the desk's windows and
		// given the following ones their new desk number.
		if (is_window_sticky_across_desks(t) && t->flags.is_iconified && !t->flags.is_icon_moved &&
			!t->flags.is_icon_unmapped)
		{
			AutoPlaceIcon(t, NULL, True);
		}
		if (t->flags.is_focused_on_other_desk && t->FocusDesk == desk)
		{
			// The mark is used up here. Should more than one window carry it for this desk, the
			// last one in the list becomes the candidate.
			t->flags.is_focused_on_other_desk = 0;
			candidate = t;
		}
	}
	if (sticky_focus == nullptr && candidate != nullptr)
	{
		if (candidate->flags.common.s.focus_policy.do_unfocus_leave)
		{
			_DeleteFocus(True);
		}
		else
		{
			_ReturnFocusWindow(candidate);
		}
	}
	Scr.flags.is_map_desk_in_progress = 0;
}

// One frame's rectangle as edges, read before anything moves.
struct edges
{
	// The right and bottom edges are inclusive: a frame at x 10 with width 100 runs from 10 to
	// 109.
	int left, top, right, bottom;
};

edges frame_edges(const TarqWindow *t)
{
	return {t->g.frame.x, t->g.frame.y, t->g.frame.x + t->g.frame.width - 1, t->g.frame.y + t->g.frame.height - 1};
}

void shift_window(TarqWindow *t, int deltax, int deltay)
{
	// For an iconified window both the icon and the hidden frame move, so the frame is in the
	// right place when the window is opened again.
	if (t->flags.is_iconified)
	{
		modify_icon_position(t, deltax, deltay);
		move_icon_to_position(t);
		broadcast_icon_geometry(t, False);
	}
	frame_setup_window(
		t, t->g.frame.x + deltax, t->g.frame.y + deltay, t->g.frame.width, t->g.frame.height, False);
}

void broadcast_new_page(void)
{
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	// VxMax and VyMax are the positions of the last page, so the page count is one more than the
	// quotient. With W = 1000 and VxMax = 2000 the packet reports 3 pages.
	BroadcastPacket(M_NEW_PAGE, 7, (long)Scr.Vx, (long)Scr.Vy, (long)Scr.CurrentDesk, (long)W, (long)H,
		(long)(Scr.VxMax / W + 1), (long)(Scr.VyMax / H + 1));
}

// The order left, right, top, bottom must match the show array and the switch in checkPanFrames,
// which use the same index.
PanFrame *const pan_frames_lrtb[] = {&Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameTop, &Scr.PanFrameBottom};

// HandlePaging's wait, kept between calls.
bool is_timestamp_valid = false;
// my_timestamp is the event time at which the wait began, my_last_timestamp the event time of the
// latest call. add_time counts the milliseconds slept while the event time stood still, because
// the event clock alone wouldn't show them.
Time my_timestamp = 0;
Time my_last_timestamp = 0;
int add_time = 0;
bool is_last_position_valid = false;
int last_x = 0;
int last_y = 0;

void end_wait(void)
{
	is_timestamp_valid = false;
	add_time = 0;
}

void query_root_pointer(int *x, int *y)
{
	Window root, child;
	int wx, wy;
	unsigned int mask;
	if (!TQueryPointer(dpy, Scr.Root, &root, &child, x, y, &wx, &wy, &mask))
	{
		*x = 0;
		*y = 0;
	}
}

bool in_edge_zone(int x, int y)
{
	int t = edge_thickness;
	// With a thickness of 2 and a width of 1000, x values up to 1 and from 998 on lie in the zone,
	// while 2 to 997 do not.
	return !(x >= t && x < Scr.MyDisplayWidth - t && y >= t && y < Scr.MyDisplayHeight - t);
}

// The page step and pointer target on one axis (the bounds rules of edge paging).
void page_step(int pos, int v, int vmax, int size, int warp, bool wrap, int *step, int *target)
{
	// Worked example with size 1000, vmax 2000, warp 1000 and the pointer at 1 on page position 0:
	// s = -1000 would pass the left end. Without wrap s becomes 0. With wrap it becomes -1000 +
	// 2000 + 1000 = 2000, the last page, and the target is 1 + 0 + 1000 = 1001, which HandlePaging
	// limits to the inner edge of the right zone.
	int t = edge_thickness;
	int s = 0;
	if (vmax != 0)
	{
		if (pos < t)
		{
			s = -warp;
		}
		else if (pos >= size - t)
		{
			s = warp;
		}
	}
	if (v + s < 0)
	{
		if (!wrap)
		{
			s = -v;
			*target = pos - s;
		}
		else
		{
			s = s + vmax + size;
			*target = pos + (s % size) + warp;
		}
	}
	else if (v + s > vmax)
	{
		if (!wrap)
		{
			s = vmax - v;
			*target = pos - s;
		}
		else
		{
			s = s - (vmax + size);
			*target = pos + (s % size) - warp;
		}
	}
	else
	{
		*target = pos - s;
	}
	*step = s;
}

void free_edge_command(char **c)
{
	free(*c);
	*c = nullptr;
}

void edge_command(const char *action, bool is_leave)
{
	const char *name = is_leave ? "EdgeLeaveCommand" : "EdgeCommand";
	char *rest = nullptr;
	direction_t dir = gravity_parse_dir_argument(action, &rest, DIR_NONE);
	auto slot = [is_leave](PanFrame *p) { return is_leave ? &p->command_leave : &p->command; };

	// An unknown word is reported and changes no command. No argument at all removes the commands
	// of all four edges.
	if (dir != DIR_N && dir != DIR_E && dir != DIR_S && dir != DIR_W)
	{
		if (action != nullptr && PeekToken(action, nullptr) != nullptr)
		{
			tarq_msg(ERR, name, is_leave ? "EdgeLeaveCommand [direction [function]]" : "EdgeCommand [direction [function]]");
		}
		else
		{
			free_edge_command(slot(&Scr.PanFrameTop));
			free_edge_command(slot(&Scr.PanFrameBottom));
			free_edge_command(slot(&Scr.PanFrameLeft));
			free_edge_command(slot(&Scr.PanFrameRight));
		}
		checkPanFrames();
		return;
	}
	// With a direction but no function, command stays null and the edge loses its command.
	// Otherwise the frame owns the copied text until free_edge_command releases it.
	char *command = nullptr;
	if (rest != nullptr && PeekToken(rest, nullptr) != nullptr)
	{
		command = strdup(rest);
	}
	PanFrame *p = (dir == DIR_N) ? &Scr.PanFrameTop
		: (dir == DIR_S)     ? &Scr.PanFrameBottom
		: (dir == DIR_W)     ? &Scr.PanFrameLeft
				     : &Scr.PanFrameRight;
	free_edge_command(slot(p));
	*slot(p) = command;
	// A command alone is enough to keep a frame mapped, so each change of one may show or hide a
	// frame.
	checkPanFrames();
}

// The new toggle state of a screen-layout switch, from a toggle argument against the present state.
int toggle_state(const char *action, int present)
{
	// -1 stands for no explicit on or off and inverts the present state. Other results are reduced
	// to 0 or 1, so callers can compare them with a normalized state.
	int state = ParseToggleArgument(action, NULL, -1, 0);
	return (state == -1) ? !present : (state != 0);
}

void mark_windows_for_update(void)
{
	// The work is left to flush_window_updates, which sets up icon boxes again and places icons
	// anew for every window when it sees the second flag.
	Scr.flags.do_need_window_update = 1;
	Scr.flags.has_xinerama_state_changed = 1;
}

} // namespace

int is_window_sticky_across_pages(const TarqWindow *fw)
{
	return fw->flags.common.is_sticky_across_pages ||
		(fw->flags.is_iconified && fw->flags.common.s.is_icon_sticky_across_pages);
}

int is_window_sticky_across_desks(const TarqWindow *fw)
{
	return fw->flags.common.is_sticky_across_desks ||
		(fw->flags.is_iconified && fw->flags.common.s.is_icon_sticky_across_desks);
}

int GetDeskNumber(char *action, int current_desk)
{
	int n[4];

	if (MatchToken(action, "prev"))
	{
		return prev_desk;
	}
	int count = GetIntegerArguments(action, NULL, n, 4);
	if (count <= 0)
	{
		return Scr.CurrentDesk;
	}
	// wide arithmetic: a desk counted from the current one may pass the int range, and clamps to it
	long long next = (long long)current_desk + n[0];
	// One number counts from the current desk. With two, a first number other than 0 does the same
	// and the second is ignored, while a 0 makes the second the desk itself: from desk 3, "1 5"
	// gives 4 and "0 5" gives 5.
	if (count == 1)
	{
		return SaturateInt(next);
	}
	if (count == 2)
	{
		return (n[0] == 0) ? n[1] : SaturateInt(next);
	}
	// Three numbers are a relative step and the two bounds. With four, the second is an absolute
	// desk that is used when the step is 0, and the bounds move one place on. The bounds may come
	// in either order.
	int a = (count == 3) ? n[1] : n[2];
	int b = (count == 3) ? n[2] : n[3];
	int lo = a < b ? a : b;
	int hi = a < b ? b : a;
	if (n[0] == 0)
	{
		// with three values the desk is a bound of its own range
		int d = n[1];
		return (count == 3) ? d : (d < lo ? lo : (d > hi ? hi : d));
	}
	long long d = next;
	// A step past one end comes in again at the other. With the range 0 to 3, a step of 1 from
	// desk 3 gives 4, which is above 3, and taking off the width of 4 gives desk 0.
	long long width = (long long)hi - lo + 1;
	if (d < lo)
	{
		d += width;
	}
	else if (d > hi)
	{
		d -= width;
	}
	return SaturateInt(d);
}

void goto_desk(int desk)
{
	if (desk == Scr.CurrentDesk)
	{
		return;
	}
	// The desk and page are recorded before anything changes, for a later "prev". CurrentDesk
	// changes between the unmapping and the mapping, so each half works with its own desk, and
	// modules and hints hear of the switch only when both are done.
	prev_desk = Scr.CurrentDesk;
	prev_desk_and_page_desk = Scr.CurrentDesk;
	prev_desk_and_page_page_x = Scr.Vx;
	prev_desk_and_page_page_y = Scr.Vy;
	UnmapDesk(Scr.CurrentDesk, 1);
	Scr.CurrentDesk = desk;
	MapDesk(desk, 1);
	focus_grab_buttons_all();
	BroadcastPacket(M_NEW_DESK, 1, (long)Scr.CurrentDesk);
	BroadcastRestackAllWindows();
	EWMH_SetCurrentDesktop();
	GNOME_SetCurrentDesk();
	GNOME_SetDeskCount();
}

void do_move_window_to_desk(TarqWindow *fw, int desk)
{
	if (fw == nullptr)
	{
		return;
	}
	if (!is_window_sticky_across_desks(fw))
	{
		// desk has to differ from the window's own desk. This branch hides a window of the shown
		// desk whatever the target is, so CMD_MoveToDesk compares the two before it calls.
		if (fw->Desk == Scr.CurrentDesk)
		{
			fw->Desk = desk;
			placement_window_changed(fw);
			if (fw == get_focus_window())
			{
				_DeleteFocus(True);
			}
			unmap_window(fw);
			fw->flags.is_fully_visible = 0;
			fw->flags.is_partially_visible = 0;
		}
		else if (desk == Scr.CurrentDesk)
		{
			fw->Desk = desk;
			placement_window_changed(fw);
			if (fw->flags.is_iconified)
			{
				// The icon gets its place while it is still unmapped, so it doesn't first appear
				// at an old position.
				AutoPlaceIcon(fw, NULL, True);
			}
			map_window(fw);
		}
		else
		{
			fw->Desk = desk;
			placement_window_changed(fw);
		}
		BroadcastConfig(M_CONFIGURE_WINDOW, fw);
	}
	focus_grab_buttons_on_layer(fw->layer);
	EWMH_SetWMDesktop(fw);
	GNOME_SetDesk(fw);
	GNOME_SetWinArea(fw);
}

const char *GetDesktopName(int desk)
{
	for (DesktopsInfo *d = Scr.Desktops ? Scr.Desktops->next : nullptr; d != nullptr; d = d->next)
	{
		if (d->desk == desk)
		{
			return d->name;
		}
	}
	return NULL;
}

void CMD_DesktopSize(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val[2];
	if (GetIntegerArguments(action, NULL, val, 2) != 2 && GetRectangleArguments(action, &val[0], &val[1]) != 2)
	{
		tarq_msg(ERR, "CMD_DesktopSize", "DesktopSize requires two arguments");
		return;
	}
	// Every window of the desk must stay within the X coordinate range from every page, so the desk is at
	// most that range wide and high.
	auto max_pages = [](int count, int size) {
		int most = (size > 0) ? (X_COORD_MAX + 1) / size : 1;
		most = (most < 1) ? 1 : most;
		return (count <= 0) ? 1 : (count > most ? most : count);
	};
	// VxMax is the left edge of the last page, not the width of the desk: 3 pages of 1000 pixels
	// give 2000, and a single page gives 0, which turns off paging along that axis.
	Scr.VxMax = (max_pages(val[0], Scr.MyDisplayWidth) - 1) * Scr.MyDisplayWidth;
	Scr.VyMax = (max_pages(val[1], Scr.MyDisplayHeight) - 1) * Scr.MyDisplayHeight;
	if (Scr.Vx > Scr.VxMax || Scr.Vy > Scr.VyMax)
	{
		// A smaller desk takes the viewport with it: it never shows what lies past the desk.
		MoveViewport(Scr.Vx > Scr.VxMax ? Scr.VxMax : Scr.Vx, Scr.Vy > Scr.VyMax ? Scr.VyMax : Scr.Vy, True);
	}
	broadcast_new_page();
	checkPanFrames();
	EWMH_SetDesktopGeometry();
	GNOME_SetAreaCount();
}

namespace {

// The desk chosen by the desk arguments of the command cmd, relative to current; false after a message when
// the text holds no desk arguments or a number past the range of desks (the saturated ends of int).
bool read_desk_arguments(const char *cmd, char *action, int current, int *desk)
{
	// Text without a token is not an error: GetDeskNumber then returns the shown desk, whatever
	// current is. "prev" skips the number checks because it holds no numbers.
	char *token = PeekToken(action, nullptr);
	if (token != nullptr && strcasecmp(token, "prev") != 0)
	{
		int n[4];
		int count = GetIntegerArguments(action, nullptr, n, 4);
		if (count <= 0)
		{
			tarq_msg(ERR, cmd, "%s: invalid desk arguments: %s", cmd, action);
			return false;
		}
		for (int i = 0; i < count; i++)
		{
			if (n[i] == INT_MIN || n[i] == INT_MAX)
			{
				tarq_msg(ERR, cmd, "%s: desk number out of range: %s", cmd, action);
				return false;
			}
		}
	}
	*desk = GetDeskNumber(action, current);
	if (*desk == INT_MIN || *desk == INT_MAX)
	{
		tarq_msg(ERR, cmd, "%s: desk number out of range: %s", cmd, action);
		return false;
	}
	return true;
}

} // namespace

void CMD_GotoDesk(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int desk;
	if (read_desk_arguments("GotoDesk", action, Scr.CurrentDesk, &desk))
	{
		goto_desk(desk);
	}
}

void CMD_Desk(F_CMD_ARGS)
{
	CMD_GotoDesk(cond_rc, exc, action);
}

void CMD_MoveToDesk(F_CMD_ARGS)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return;
	}
	int desk;
	if (!read_desk_arguments("MoveToDesk", action, fw->Desk, &desk))
	{
		return;
	}
	if (desk != fw->Desk)
	{
		do_move_window_to_desk(fw, desk);
	}
}

void CMD_DesktopName(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int desk;
	char *rest = nullptr;
	if (GetIntegerArguments(action, &rest, &desk, 1) != 1)
	{
		tarq_msg(ERR, "CMD_DesktopName", "First argument to DesktopName must be an integer: %s",
			action ? action : "");
		return;
	}
	bool has_name = rest != nullptr && *rest != '\0' && *rest != '\n';
	// Scr.Desktops is a head entry that names no desk and must exist. The list behind it is kept
	// in ascending desk order, which lets the search stop at the first number that isn't smaller
	// and insert there.
	DesktopsInfo *prev = Scr.Desktops;
	DesktopsInfo *d = Scr.Desktops->next;
	while (d != nullptr && d->desk < desk)
	{
		prev = d;
		d = d->next;
	}
	if (d != nullptr && d->desk == desk)
	{
		free(d->name);
		// A command without a name keeps the entry but leaves its name null, and GetDesktopName
		// then returns NULL as it does for an unknown desk. Modules are sent the default "Desk"
		// and the number instead.
		d->name = nullptr;
	}
	else
	{
		DesktopsInfo *n = (DesktopsInfo *)calloc(1, sizeof(DesktopsInfo));
		n->desk = desk;
		n->next = d;
		prev->next = n;
		d = n;
	}
	if (has_name)
	{
		CopyString(&d->name, rest);
	}
	if (!fTarqInStartup)
	{
		// The line is built from the untrimmed rest that it carries, so its length always fits.
		std::string line = "DesktopName " + std::to_string(desk) + " ";
		if (has_name)
		{
			line += rest;
		}
		else
		{
			char word[] = "Desk";
			line += std::string(TGettext(word)) + " " + std::to_string(desk);
		}
		BroadcastConfigInfoString(line.c_str());
	}
	// Names set during start-up are published too, so that pagers see the configured names.
	EWMH_SetDesktopNames();
}

void MoveViewport(int newx, int newy, Bool grab)
{
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;

	if (grab)
	{
		MyXGrabServer(dpy);
	}
	newx = newx > Scr.VxMax ? Scr.VxMax : newx;
	newy = newy > Scr.VyMax ? Scr.VyMax : newy;
	newx = newx < 0 ? 0 : newx;
	newy = newy < 0 ? 0 : newy;
	int deltax = Scr.Vx - newx;
	int deltay = Scr.Vy - newy;
	// The frames still hold positions relative to the old viewport, so the new page is expressed
	// in those terms. Going from Vx 0 to 1000 with W = 1000 gives deltax = -1000 and a page from
	// 1000 to 1999; a frame at 1200 lies on it and moves to 200.
	int PageLeft = -deltax;
	int PageTop = -deltay;
	int PageRight = W - deltax - 1;
	int PageBottom = H - deltay - 1;
	bool moved = deltax != 0 || deltay != 0;
	if (moved)
	{
		// The previous page is recorded only for a real move. A call that ends at the same place
		// would otherwise make "prev" point to the present page.
		prev_page_x = prev_desk_and_page_page_x = Scr.Vx;
		prev_page_y = prev_desk_and_page_page_y = Scr.Vy;
		prev_desk_and_page_desk = Scr.CurrentDesk;
	}
	Scr.Vx = newx;
	Scr.Vy = newy;
	if (moved)
	{
		broadcast_new_page();
		auto on_page = [&](const edges &e) {
			return e.right >= PageLeft && e.left <= PageRight && e.bottom >= PageTop && e.top <= PageBottom;
		};
		// The first pass brings in the windows that lie on the new page, the second goes round the
		// ring the other way and moves the rest out. is_viewport_moved marks what has been
		// handled, since a shifted frame can no longer be compared with the page bounds.
		for (TarqWindow *t = get_next_window_in_stack_ring(&Scr.TarqRoot); t != &Scr.TarqRoot;
			t = get_next_window_in_stack_ring(t))
		{
			edges e = frame_edges(t);
			if (is_window_sticky_across_pages(t) && !t->flags.is_viewport_moved)
			{
				// it keeps its place on the screen, so its place on the desk changes
				t->g.normal.x -= deltax;
				t->g.max.x -= deltax;
				t->g.normal.y -= deltay;
				t->g.max.y -= deltay;
				t->flags.is_viewport_moved = 1;
			}
			else if (on_page(e) && !t->flags.is_viewport_moved && !t->flags.is_window_being_moved_opaque)
			{
				t->flags.is_viewport_moved = 1;
				shift_window(t, deltax, deltay);
			}
		}
		for (TarqWindow *t = get_prev_window_in_stack_ring(&Scr.TarqRoot); t != &Scr.TarqRoot;
			t = get_prev_window_in_stack_ring(t))
		{
			if (!on_page(frame_edges(t)) && !t->flags.is_viewport_moved &&
				!t->flags.is_window_being_moved_opaque && !is_window_sticky_across_pages(t))
			{
				shift_window(t, deltax, deltay);
			}
		}
		for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
		{
			// The marks must all be cleared before the next call, which would otherwise skip these
			// windows.
			if (t->flags.is_viewport_moved)
			{
				t->flags.is_viewport_moved = 0;
				GNOME_SetWinArea(t);
			}
			if (is_window_sticky_across_pages(t) && t->flags.is_iconified && !t->flags.is_icon_moved &&
				!t->flags.is_icon_unmapped)
			{
				AutoPlaceIcon(t, NULL, True);
			}
		}
	}
	// Reaching or leaving an end of the desk changes which edges can still scroll, so the pan
	// frames are checked after each move.
	checkPanFrames();
	focus_grab_buttons_all();
	if (grab)
	{
		MyXUngrabServer(dpy);
	}
	EWMH_SetDesktopViewPort();
	GNOME_SetCurrentArea();
}

int get_page_arguments(char *action, int *page_x, int *page_y)
{
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	bool wrapx = false;
	bool wrapy = false;
	bool limitx = true;
	bool limity = true;
	char *token = nullptr;
	char *rest = action;

	for (;;)
	{
		char *next = nullptr;
		token = PeekToken(rest, &next);
		if (token == nullptr)
		{
			*page_x = Scr.Vx;
			*page_y = Scr.Vy;
			return 1;
		}
		if (strcasecmp(token, "prev") == 0)
		{
			*page_x = prev_page_x;
			*page_y = prev_page_y;
			return 1;
		}
		const char *word = token;
		bool invert = false;
		// Each exclamation mark inverts the option, so "!!wrapx" means the same as "wrapx".
		while (*word == '!')
		{
			invert = !invert;
			word++;
		}
		if (strcasecmp(word, "wrapx") == 0)
		{
			wrapx = !invert;
		}
		else if (strcasecmp(word, "wrapy") == 0)
		{
			wrapy = !invert;
		}
		else if (strcasecmp(word, "nodesklimitx") == 0)
		{
			limitx = invert;
		}
		else
		{
			break;
		}
		rest = next;
	}
	int val[2];
	int suffix[2];
	// page_x and page_y are read as well as written: on entry they hold the base for numbers with
	// the suffix w. CMD_GotoPage passes the present viewport for this purpose.
	if (GetSuffixedIntegerArguments(rest, NULL, val, 2, "pw", suffix) < 2)
	{
		return 0;
	}
	// Wide arithmetic: a page number times the screen size may pass the int range.
	auto position = [](int v, int suf, int size, int view, int base, int vmax) -> long long {
		long long p = (long long)v * size;
		switch (suf)
		{
		case 1:
			return p + view;
		case 2:
			return p + base;
		default:
			// Negative numbers without a suffix count from the last page. With W = 1000 and VxMax
			// = 2000, -1 gives -1000 + 1000 + 2000 = 2000, the last page.
			return (v >= 0) ? p : p + size + vmax;
		}
	};
	auto limit = [](long long p, bool limited, bool wrap, int view, int vmax, int size) -> int {
		if (!limited)
		{
			// a page off the desk still lies within the X coordinate range seen from the viewport
			long long lo = (long long)view + X_COORD_MIN;
			long long hi = (long long)view + X_COORD_MAX + 1 - size;
			return (int)(p < lo ? lo : (p > hi ? hi : p));
		}
		if (!wrap)
		{
			return (int)(p < 0 ? 0 : (p > vmax ? vmax : p));
		}
		// whole desk widths added while below 0, then taken while beyond the last page
		long long span = (long long)vmax + size;
		// The rounded-up division finds how many whole desk widths are needed. With vmax 2000 and
		// size 1000 the span is 3000: -1000 gains one span and becomes 2000, and 3000 loses one
		// and becomes 0.
		if (p < 0)
		{
			p += (-p + span - 1) / span * span;
		}
		if (p > vmax)
		{
			p -= (p - vmax + span - 1) / span * span;
		}
		return (int)p;
	};
	long long x = position(val[0], suffix[0], W, Scr.Vx, *page_x, Scr.VxMax);
	long long y = position(val[1], suffix[1], H, Scr.Vy, *page_y, Scr.VyMax);
	*page_x = limit(x, limitx, wrapx, Scr.Vx, Scr.VxMax, W);
	*page_y = limit(y, limity, wrapy, Scr.Vy, Scr.VyMax, H);
	return 1;
}

void CMD_GotoPage(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int x = Scr.Vx;
	int y = Scr.Vy;
	if (!get_page_arguments(action, &x, &y))
	{
		tarq_msg(ERR, "goto_page_func", "GotoPage: invalid arguments: %s", action ? action : "");
		return;
	}
	// With nodesklimitx the position may lie off the desk, so it is brought back to it here.
	x = x < 0 ? 0 : (x > Scr.VxMax ? Scr.VxMax : x);
	y = y < 0 ? 0 : (y > Scr.VyMax ? Scr.VyMax : y);
	MoveViewport(x, y, True);
}

void CMD_GotoDeskAndPage(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int desk;
	int x;
	int y;
	if (MatchToken(action, "prev"))
	{
		// The stored place is copied to locals first, because the code below overwrites it with
		// the present one. Repeating the command with "prev" therefore goes back and forth between
		// two places.
		desk = prev_desk_and_page_desk;
		x = prev_desk_and_page_page_x;
		y = prev_desk_and_page_page_y;
	}
	else
	{
		int val[3];
		if (GetIntegerArguments(action, NULL, val, 3) != 3)
		{
			tarq_msg(ERR, "GotoDeskAndPage", "GotoDeskAndPage: invalid arguments: %s", action ? action : "");
			return;
		}
		desk = val[0];
		x = SaturateInt((long long)val[1] * Scr.MyDisplayWidth);
		y = SaturateInt((long long)val[2] * Scr.MyDisplayHeight);
	}
	bool is_new_desk = desk != Scr.CurrentDesk;
	int old_desk = Scr.CurrentDesk;
	if (is_new_desk)
	{
		// The old desk is hidden before the viewport moves and the new one is mapped after it, so
		// the windows of both desks that don't follow the shown one are shifted while unmapped.
		UnmapDesk(Scr.CurrentDesk, 1);
	}
	prev_desk_and_page_page_x = Scr.Vx;
	prev_desk_and_page_page_y = Scr.Vy;
	MoveViewport(x, y, True);
	if (is_new_desk)
	{
		prev_desk = old_desk;
		prev_desk_and_page_desk = old_desk;
		Scr.CurrentDesk = desk;
		MapDesk(desk, 1);
		focus_grab_buttons_all();
		BroadcastPacket(M_NEW_DESK, 1, (long)desk);
		BroadcastRestackAllWindows();
	}
	else
	{
		BroadcastPacket(M_NEW_DESK, 1, (long)Scr.CurrentDesk);
	}
	EWMH_SetCurrentDesktop();
	GNOME_SetCurrentDesk();
	GNOME_SetDeskCount();
}

void scroll_position(int val1, int val2, int unit1, int unit2, int *px, int *py)
{
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	// Amounts of 100000 or more in either direction ask for wrapping and carry the real amount
	// times 1000. 100000 thus means 100 units with wrap, while 100 means the same distance without
	// it.
	bool large_x = val1 <= -100000 || val1 >= 100000;
	bool large_y = val2 <= -100000 || val2 >= 100000;
	int a = large_x ? val1 / 1000 : val1;
	int b = large_y ? val2 / 1000 : val2;
	// Wide arithmetic throughout: the amounts may pass the int range before the viewport clamps them.
	long long x = Scr.Vx + (long long)a * unit1 / 100;
	long long y = Scr.Vy + (long long)b * unit2 / 100;

	if (large_x && x > Scr.VxMax)
	{
		long long tw = (Scr.VxMax / W + 1) * W;
		// Past the right end the position wraps and moves down a page. With W = 1000, VxMax = 2000
		// and x = 3000, tw is 3000, x becomes 0 and y grows by H. If that passes the bottom, y
		// wraps to the top.
		x = x % tw;
		y += H * ((x - Scr.VxMax - 1) / tw + 1);
		if (y > Scr.VyMax)
		{
			y = y % ((Scr.VyMax / H + 1) * H);
		}
	}
	else if (large_x && x < 0)
	{
		// Past the left end the position goes to the last page and one page up, or to the bottom
		// page when it was already at the top.
		x = Scr.VxMax;
		y -= H;
		if (y < 0)
		{
			y = Scr.VyMax;
		}
	}
	if (large_y && y > Scr.VyMax)
	{
		long long th = (Scr.VyMax / H + 1) * H;
		y = y % th;
		x += W * ((y - Scr.VyMax - 1) / th + 1);
		if (x > Scr.VxMax)
		{
			x = x % ((Scr.VxMax / W + 1) * W);
		}
	}
	else if (large_y && y < 0)
	{
		y = Scr.VyMax;
		x -= W;
		if (x < 0)
		{
			x = Scr.VxMax;
		}
	}
	*px = SaturateInt(x);
	*py = SaturateInt(y);
}

namespace {

void __drag_viewport(const exec_context_t *exc, int scroll_speed)
{
	(void)exc;
	Window root, child;
	int x, y, wx, wy;
	unsigned int state;

	if (!GrabEm(CRS_MOVE, GRAB_CONTEXT_VIEWPORT_DRAG))
	{
		XBell(dpy, 0);
		return;
	}
	if (!TQueryPointer(dpy, Scr.Root, &root, &child, &x, &y, &wx, &wy, &state))
	{
		UngrabEm(GRAB_CONTEXT_VIEWPORT_DRAG);
		return;
	}
	MyXGrabKeyboard(dpy);
	// The buttons that were down when the drag began are kept, because pressing them must not end
	// it. Button 1 is tested with Button1Mask, and button 3 with that mask shifted by 2.
	unsigned int held = state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
	const long mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | EnterWindowMask | LeaveWindowMask |
		PointerMotionMask | ButtonMotionMask | ExposureMask;
	bool finished = false;
	while (!finished)
	{
		int old_x = x;
		int old_y = y;
		XEvent e;
		if (!modal_mask_event(mask, &e))
		{
			// the program is to end: the viewport stays where the drag has brought it
			break;
		}
		if (e.type == MotionNotify || e.type == EnterNotify || e.type == LeaveNotify)
		{
			// Waiting motion and crossing events are drained so that the viewport moves once for
			// the latest position instead of once per event. A button or key press stops the
			// draining and is handled below.
			while (XPending(dpy) > 0 &&
				TCheckMaskEvent(dpy,
					ButtonPressMask | KeyPressMask | EnterWindowMask | LeaveWindowMask | PointerMotionMask |
						ButtonMotionMask,
					&e))
			{
				if (e.type == ButtonPress || e.type == ButtonRelease || e.type == KeyPress)
				{
					break;
				}
			}
		}
		if (e.type == EnterNotify || e.type == LeaveNotify)
		{
			int rx, ry;
			if (TQueryPointer(dpy, Scr.Root, &root, &child, &rx, &ry, &wx, &wy, &state))
			{
				Time t = e.xcrossing.time;
				// Crossing events are turned into a motion event at the real pointer position, so
				// that the switch below needs only one case for movement.
				memset(&e, 0, sizeof(e));
				e.type = MotionNotify;
				e.xmotion.display = dpy;
				e.xmotion.window = Scr.Root;
				e.xmotion.root = Scr.Root;
				e.xmotion.x_root = rx;
				e.xmotion.y_root = ry;
				e.xmotion.state = state;
				e.xmotion.same_screen = True;
				e.xmotion.time = t;
				tev_fake_event(&e);
			}
		}
		if (e.type == KeyPress)
		{
			Keyboard_shortcuts(&e, NULL, NULL, NULL, ButtonRelease);
		}
		switch (e.type)
		{
		case KeyPress:
			if (XLookupKeysym(&e.xkey, 0) == XK_Escape)
			{
				// Escape ends the drag and cancels just the step of this turn. Moves already made
				// stay.
				finished = true;
				x = old_x;
				y = old_y;
			}
			break;
		case ButtonPress:
			if (e.xbutton.button >= 1 && e.xbutton.button <= 5 &&
				(held & (Button1Mask << (e.xbutton.button - 1))))
			{
				break;
			}
			x = e.xbutton.x_root;
			y = e.xbutton.y_root;
			finished = true;
			break;
		case ButtonRelease:
			x = e.xbutton.x_root;
			y = e.xbutton.y_root;
			finished = true;
			break;
		case MotionNotify:
			if (e.xmotion.same_screen)
			{
				x = e.xmotion.x_root;
				y = e.xmotion.y_root;
			}
			break;
		case Expose:
			dispatch_event(&e);
			break;
		default:
			break;
		}
		if (x != old_x || y != old_y)
		{
			// The viewport moves by the pointer's step times the speed, so a speed of -1 reverses
			// the direction. No server grab is asked for here.
			MoveViewport(Scr.Vx + scroll_speed * (x - old_x), Scr.Vy + scroll_speed * (y - old_y), False);
		}
		FlushAllMessageQueues();
	}
	UngrabEm(GRAB_CONTEXT_VIEWPORT_DRAG);
	MyXUngrabKeyboard(dpy);
	WaitForButtonsUp(True);
}

} // namespace

void CMD_Scroll(F_CMD_ARGS)
{
	(void)cond_rc;
	int val1, val2, unit1, unit2;
	if (GetTwoArguments(action, &val1, &val2, &unit1, &unit2) != 2)
	{
		int speed = MatchToken(action, "Reverse") ? -1 : 1;
		__drag_viewport(exc, speed);
		return;
	}
	int x, y;
	scroll_position(val1, val2, unit1, unit2, &x, &y);
	MoveViewport(x, y, True);
}

void initPanFrames(void)
{
	int saved = edge_thickness;
	if (edge_thickness == 0)
	{
		// X refuses windows of zero size, so the frames are created 2 pixels thick and the real
		// setting is restored at the end. checkPanFrames keeps them unmapped while the thickness
		// is 0.
		edge_thickness = 2;
	}
	int t = edge_thickness;
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	XSetWindowAttributes attr;
	attr.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
		LeaveWindowMask | VisibilityChangeMask;
	struct
	{
		PanFrame *p;
		int cursor;
		int x, y, w, h;
	} frames[] = {
		{&Scr.PanFrameTop, CRS_TOP_EDGE, 0, 0, W, t},
		{&Scr.PanFrameLeft, CRS_LEFT_EDGE, 0, 0, t, H},
		{&Scr.PanFrameRight, CRS_RIGHT_EDGE, W - t, 0, t, H},
		{&Scr.PanFrameBottom, CRS_BOTTOM_EDGE, 0, H - t, W, t},
	};
	// The frames are InputOnly: they show nothing and serve to receive pointer and key events at
	// the edges. They are created unmapped.
	for (const auto &f : frames)
	{
		attr.cursor = Scr.TarqCursors ? Scr.TarqCursors[f.cursor] : None;
		f.p->win = XCreateWindow(dpy, Scr.Root, f.x, f.y, (unsigned)f.w, (unsigned)f.h, 0, CopyFromParent,
			InputOnly, CopyFromParent, CWEventMask | CWCursor, &attr);
		f.p->isMapped = 0;
	}
	edge_thickness = saved;
}

void checkPanFrames(void)
{
	if (!Scr.flags.are_windows_captured)
	{
		return;
	}
	int t = edge_thickness;
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	bool show[4] = {true, true, true, true}; // left, right, top, bottom
	if (t == 0)
	{
		show[0] = show[1] = show[2] = show[3] = false;
	}
	// An axis without a scroll amount or with a single page needs no frames. Otherwise a frame is
	// dropped where the viewport has reached the end of the desk, unless that axis wraps.
	if (Scr.EdgeScrollX == 0 || Scr.VxMax == 0)
	{
		show[0] = show[1] = false;
	}
	if (Scr.EdgeScrollY == 0 || Scr.VyMax == 0)
	{
		show[2] = show[3] = false;
	}
	if (Scr.Vx == 0 && !Scr.flags.do_edge_wrap_x)
	{
		show[0] = false;
	}
	if (Scr.Vx == Scr.VxMax && !Scr.flags.do_edge_wrap_x)
	{
		show[1] = false;
	}
	if (Scr.Vy == 0 && !Scr.flags.do_edge_wrap_y)
	{
		show[2] = false;
	}
	if (Scr.Vy == Scr.VyMax && !Scr.flags.do_edge_wrap_y)
	{
		show[3] = false;
	}
	for (int i = 0; i < 4; i++)
	{
		PanFrame *p = pan_frames_lrtb[i];
		if (p->win == None)
		{
			// not created (yet)
			continue;
		}
		// An edge with a command keeps its frame even if no scrolling is possible there, because
		// the frame's events are what the command depends on. Only a thickness of 0 overrides
		// this.
		if (t != 0 && (p->command != nullptr || p->command_leave != nullptr))
		{
			show[i] = true;
		}
		if (!show[i])
		{
			if (p->isMapped)
			{
				XUnmapWindow(dpy, p->win);
				p->isMapped = 0;
			}
			continue;
		}
		if (t != last_edge_thickness)
		{
			switch (i)
			{
			case 0:
				XResizeWindow(dpy, p->win, (unsigned)t, (unsigned)H);
				break;
			case 1:
				XMoveResizeWindow(dpy, p->win, W - t, 0, (unsigned)t, (unsigned)H);
				break;
			case 2:
				XResizeWindow(dpy, p->win, (unsigned)W, (unsigned)t);
				break;
			default:
				XMoveResizeWindow(dpy, p->win, 0, H - t, (unsigned)W, (unsigned)t);
				break;
			}
		}
		if (!p->isMapped)
		{
			XMapRaised(dpy, p->win);
			p->isMapped = 1;
		}
	}
	last_edge_thickness = edge_thickness;
}

void raisePanFrames(void)
{
	Window windows[4];
	int n = 0;
	for (PanFrame *p : {&Scr.PanFrameTop, &Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameBottom})
	{
		if (p->isMapped && p->win != None)
		{
			windows[n++] = p->win;
		}
	}
	if (n > 0)
	{
		// XRestackWindows places the other windows directly below the first and leaves the first
		// where it is. Raising the first one beforehand therefore brings the whole group to the
		// top.
		XRaiseWindow(dpy, windows[0]);
	}
	if (n > 1)
	{
		XRestackWindows(dpy, windows, n);
	}
}

Bool is_pan_frame(Window w)
{
	// Frames that were not created yet have the id None, so None must be ruled out before the
	// comparison.
	return w != None && (w == Scr.PanFrameTop.win || w == Scr.PanFrameLeft.win || w == Scr.PanFrameRight.win ||
				    w == Scr.PanFrameBottom.win);
}

// The result is 1 when the viewport moved, 0 when it did not, and -1 when no wait is running and
// this call gives no reason to start one. delta_x and delta_y are always set, but xl and yt only
// with the result 1. Without fLoop each call sleeps once at most, and the wait goes on over
// repeated calls.
int HandlePaging(XEvent *pev, int HorWarpSize, int VertWarpSize, int *xl, int *yt, int *delta_x, int *delta_y,
	Bool Grab, Bool fLoop, Bool do_continue_previous, int delay)
{
	int t = edge_thickness;
	int W = Scr.MyDisplayWidth;
	int H = Scr.MyDisplayHeight;
	int x, y;

	*delta_x = 0;
	*delta_y = 0;
	if (!is_timestamp_valid && do_continue_previous)
	{
		return -1;
	}
	if (!is_timestamp_valid && pev != nullptr && pev->type == EnterNotify)
	{
		int ex = pev->xcrossing.x_root;
		int ey = pev->xcrossing.y_root;
		bool along_x = Scr.VxMax != 0 && (ex < t || ex >= W - t);
		bool along_y = Scr.VyMax != 0 && (ey < t || ey >= H - t);
		if (!along_x && !along_y)
		{
			return -1;
		}
	}
	if (delay < 0 || (HorWarpSize == 0 && VertWarpSize == 0) || (Scr.VxMax == 0 && Scr.VyMax == 0) || t == 0)
	{
		end_wait();
		return 0;
	}
	Time now = tev_get_evtime();
	if (!is_timestamp_valid || now < my_timestamp)
	{
		// a new wait, or one whose start lies after the present event time: (re)start it from now
		is_timestamp_valid = true;
		my_timestamp = now;
		is_last_position_valid = false;
		add_time = 0;
		last_x = -1;
		last_y = -1;
	}
	else if (my_last_timestamp != now)
	{
		// The event time has moved on and now covers the time slept before, so counting that again
		// would end the wait too early.
		add_time = 0;
	}
	my_last_timestamp = now;
	do
	{
		XEvent e;
		// A button event ends the wait, as does a pointer that leaves the edge zone. The event is
		// only peeked at and stays in the queue.
		if (TCheckPeekIfEvent(dpy, &e, test_button_event, NULL))
		{
			end_wait();
			return 0;
		}
		query_root_pointer(&x, &y);
		if (!in_edge_zone(x, y))
		{
			end_wait();
			return 0;
		}
		// Between calls, a pointer movement of more than 5 pixels on either axis restarts the
		// wait, so the page turns only for a pointer that rests at the edge.
		if (!fLoop && is_last_position_valid && (abs(x - last_x) > 5 || abs(y - last_y) > 5))
		{
			my_timestamp = tev_get_evtime();
			add_time = 0;
			last_x = x;
			last_y = y;
			return 0;
		}
		last_x = x;
		last_y = y;
		is_last_position_valid = true;
		usleep(10000);
		add_time += 10;
	} while (fLoop && (unsigned)(tev_get_evtime() - my_timestamp + add_time) < (unsigned)delay);
	if ((unsigned)(tev_get_evtime() - my_timestamp + add_time) < (unsigned)delay)
	{
		return 0;
	}
	query_root_pointer(&x, &y);
	int step_x, step_y, tx, ty;
	page_step(x, Scr.Vx, Scr.VxMax, W, HorWarpSize, Scr.flags.do_edge_wrap_x, &step_x, &tx);
	page_step(y, Scr.Vy, Scr.VyMax, H, VertWarpSize, Scr.flags.do_edge_wrap_y, &step_y, &ty);
	end_wait();
	if (step_x == 0 && step_y == 0)
	{
		return 0;
	}
	// The target is kept out of the edge zone. A pointer left inside it would start the next wait
	// at once and turn page after page.
	tx = tx < t ? t : (tx > W - t - 1 ? W - t - 1 : tx);
	ty = ty < t ? t : (ty > H - t - 1 ? H - t - 1 : ty);
	if (Grab)
	{
		MyXGrabServer(dpy);
	}
	switch_move_resize_grid(False);
	// The pointer is moved before the viewport, and its actual position is read back afterwards
	// for the caller.
	TWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, tx, ty);
	MoveViewport(Scr.Vx + step_x, Scr.Vy + step_y, False);
	query_root_pointer(xl, yt);
	if (Grab)
	{
		MyXUngrabServer(dpy);
	}
	*delta_x = step_x;
	*delta_y = step_y;
	return 1;
}

void CMD_EdgeScroll(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val1, val2, unit1, unit2;
	char *rest = nullptr;
	if (GetTwoArguments(action, &val1, &val2, &unit1, &unit2) != 2)
	{
		tarq_msg(ERR, "SetEdgeScroll", "EdgeScroll requires two arguments");
		return;
	}
	// Values from 1000 on, unless given with unit 100, ask for wrap and carry the amount times
	// 1000: 100000 becomes 100 with wrapping on. A smaller value turns wrapping off, and the
	// optional last word can turn it on again.
	if (val1 < 1000 || unit1 == 100)
	{
		Scr.flags.do_edge_wrap_x = 0;
	}
	else
	{
		val1 /= 1000;
		Scr.flags.do_edge_wrap_x = 1;
	}
	if (val2 < 1000 || unit2 == 100)
	{
		Scr.flags.do_edge_wrap_y = 0;
	}
	else
	{
		val2 /= 1000;
		Scr.flags.do_edge_wrap_y = 1;
	}
	// the token after the two values
	rest = action;
	char *token = nullptr;
	// The two amounts are skipped to reach the optional word. GetNextToken hands out allocated
	// copies, which are freed at once, while the word itself is only peeked at.
	rest = PeekToken(rest, nullptr) ? GetNextToken(rest, &token) : rest;
	free(token);
	token = nullptr;
	rest = (rest != nullptr && PeekToken(rest, nullptr)) ? GetNextToken(rest, &token) : rest;
	free(token);
	token = PeekToken(rest, nullptr);
	if (token != nullptr)
	{
		if (strcasecmp(token, "wrap") == 0)
		{
			Scr.flags.do_edge_wrap_x = 1;
			Scr.flags.do_edge_wrap_y = 1;
		}
		else if (strcasecmp(token, "wrapx") == 0)
		{
			Scr.flags.do_edge_wrap_x = 1;
		}
		else if (strcasecmp(token, "wrapy") == 0)
		{
			Scr.flags.do_edge_wrap_y = 1;
		}
	}
	// a step beyond the X coordinate range would only pass the desk (which fits in it) and overflow
	Scr.EdgeScrollX = x_coordinate(ApplyUnit(val1, unit1));
	Scr.EdgeScrollY = x_coordinate(ApplyUnit(val2, unit2));
	checkPanFrames();
}

void CMD_EdgeResistance(F_CMD_ARGS)
{
	(void)cond_rc;
	int val[3];
	int n = GetIntegerArguments(action, NULL, val, 3);
	// In the form with several values a delay of 10000 or more becomes -1, and HandlePaging never
	// turns a page for a negative delay.
	if (n >= 2 && val[0] >= 10000)
	{
		val[0] = -1;
	}
	if (n <= 0)
	{
		tarq_msg(ERR, "CMD_EdgeResistance", "EdgeResistance requires two or three arguments");
		return;
	}
	Scr.ScrollDelay = val[0];
	if (n == 1)
	{
		return;
	}
	char lines[3][99];
	// The old form is translated into three commands, which are first shown to the user and then
	// run. The first has a single number, so the nested call returns early and the translation
	// doesn't repeat itself.
	snprintf(lines[0], sizeof(lines[0]), "EdgeResistance %d", val[0]);
	snprintf(lines[1], sizeof(lines[1]), "Style * EdgeMoveDelay %d", val[0]);
	if (n == 2)
	{
		snprintf(lines[2], sizeof(lines[2]), "Style * EdgeMoveResistance %d", val[1]);
	}
	else
	{
		snprintf(lines[2], sizeof(lines[2]), "Style * EdgeMoveResistance %d %d", val[1], val[2]);
	}
	tarq_msg(OLD, "CMD_EdgeResistance",
		"The command EdgeResistance with three arguments is obsolete. Please use the following commands instead:");
	for (const char *line : lines)
	{
		tarq_msg(OLD, "", "%s", line);
	}
	for (const char *line : lines)
	{
		execute_function(cond_rc, exc, line, FUNC_DONT_EXPAND_COMMAND | FUNC_DONT_REPEAT);
	}
}

void CMD_EdgeThickness(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val;
	int n = GetIntegerArguments(action, NULL, &val, 1);
	if (n != 1)
	{
		tarq_msg(ERR, "setEdgeThickness", "EdgeThickness requires 1 numeric argument, found %d args", n);
		return;
	}
	if (val < 0 || val > 2)
	{
		tarq_msg(ERR, "setEdgeThickness", "EdgeThickness arg must be between 0 and 2, found %d", val);
		return;
	}
	// The value is a thickness in pixels, and checkPanFrames applies it to the frames at once.
	// With 0 they are all unmapped.
	edge_thickness = val;
	checkPanFrames();
}

void CMD_EdgeCommand(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	edge_command(action, false);
}

void CMD_EdgeLeaveCommand(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	edge_command(action, true);
}

void CMD_Xinerama(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int state = toggle_state(action, TScreenIsEnabled());
	// Nothing is sent or marked when the state stays the same, so repeating the command costs no
	// update pass.
	if (state != (TScreenIsEnabled() != 0))
	{
		mark_windows_for_update();
		TScreenOnOff(state);
		broadcast_xinerama_state();
	}
}

void CMD_XineramaPrimaryScreen(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	const char *spec = action ? action : "";
	while (*spec == ' ' || *spec == '\t')
	{
		spec++;
	}
	TScreenSetPrimaryScreen(TScreenGetScreenArgument(spec, 0));
	if (TScreenIsEnabled())
	{
		mark_windows_for_update();
	}
	broadcast_xinerama_state();
}

void CMD_XineramaSls(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int state = toggle_state(action, TScreenIsSLSEnabled());
	if (state == (TScreenIsSLSEnabled() != 0))
	{
		return;
	}
	// While screen support as a whole is off, this setting has no effect on the windows. It is
	// still stored and sent to the modules.
	if (TScreenIsEnabled())
	{
		mark_windows_for_update();
	}
	TScreenSLSOnOff(state);
	broadcast_xinerama_state();
}

void CMD_XineramaSlsSize(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int val[2];
	if (GetIntegerArguments(action, NULL, val, 2) != 2 && GetRectangleArguments(action, &val[0], &val[1]) != 2)
	{
		// Missing or malformed sizes fall back to a single screen of 1 by 1, so the command
		// without arguments resets the layout.
		val[0] = 1;
		val[1] = 1;
	}
	if (TScreenConfigureSLSSize(val[0], val[1]))
	{
		broadcast_xinerama_state();
	}
}

void CMD_XineramaSlsScreens(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int count = 0;
	char *rest = nullptr;
	// A count is used only when text for the screens follows it. Without a number, or with nothing
	// behind it, the count is 0 and no screens are described.
	if (GetIntegerArguments(action, &rest, &count, 1) != 1)
	{
		count = 0;
		rest = nullptr;
	}
	else if (rest == nullptr)
	{
		count = 0;
	}
	if (TScreenConfigureSLSScreens(count, rest))
	{
		broadcast_xinerama_state();
	}
}
