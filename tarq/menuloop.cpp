// Menus in use: do_menu, the modal menu loop with its selection and sub-menu stages, popping menus up and down, and the Menu and Popup commands.
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Grab.h"
#include "Parse.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "Strings.h"
#include "TEvent.h"
#include "tarqsys.h"
#include "TScreen.h"

#include "cursor.h"
#include "eventqueue.h"
#include "borders.h"
#include "events.h"
#include "expand.h"
#include "functions.h"
#include "geometry.h"
#include "menuroot.h"
#include "menus.h"
#include "move_resize.h"
#include "misc.h"
#include "repeat.h"
#include "screen.h"

// Services of the colormap code that menus use.
void InstallTarqColormap(void);
// pop_menu_up installs the colormap and pop_menu_down uninstalls it, so each menu put on the
// screen must be taken down exactly once.
void UninstallTarqColormap(void);

namespace {

// The grab numbers identify who holds a grab: GrabEm and the UngrabEm that ends it must be given
// the same one.
const int GRAB_MENU = 3;
const int GRAB_BUSYMENU = 5;
// A bit tested in Scr.BusyCursor: it asks for the wait cursor while a menu's dynamic actions run.
const int BUSY_DYNAMICMENU = 8;
const int MAX_MENU_COPIES = 10;
// A sub-menu that is shifted to stay on the screen leaves this many pixels of its parent uncovered
// where it can.
const int PARENT_MENU_FORCE_VISIBLE_WIDTH = 20;

// How a stage steers __menu_loop: NORMAL goes on to the next stage, LOOP drops the event and waits
// for another, END leaves the loop and runs mloop_exit.
typedef enum
{
	MENU_MLOOP_RET_NORMAL = 0,
	MENU_MLOOP_RET_LOOP = 1,
	MENU_MLOOP_RET_END = 2
} mloop_ret_code_t;

// These bits live for different times. mloop_get_event clears those that describe one event,
// mloop_get_mi_actions those that say what to do about an item, and the rest last until some stage
// changes them.
typedef struct
{
	unsigned do_popup_immediately : 1;
	unsigned do_popup_now : 1;
	unsigned do_popdown_now : 1;
	unsigned do_popup_and_warp : 1;
	unsigned do_force_reposition : 1;
	unsigned do_force_popup : 1;
	unsigned do_popdown : 1;
	unsigned do_popup : 1;
	unsigned do_menu : 1;
	unsigned do_recycle_event : 1;
	unsigned do_propagate_event_into_submenu : 1;
	unsigned has_mouse_moved : 1;
	unsigned is_off_menu_allowed : 1;
	unsigned is_key_press : 1;
	unsigned is_item_entered_by_key_press : 1;
	unsigned is_motion_faked : 1;
	unsigned is_popped_up_by_timeout : 1;
	unsigned is_pointer_in_active_item_area : 1;
	unsigned is_motion_first : 1;
	unsigned is_release_first : 1;
	unsigned is_submenu_mapped : 1;
	unsigned was_item_unposted : 1;
	unsigned is_button_release : 1;
} mloop_flags_t;

typedef struct
{
	// The sub-menu that belongs to the current item. When the selection moves on, it is handed to
	// mrPopdown and stays on the screen until that one is closed.
	MenuRoot *mrPopup;
	// A sub-menu still on the screen but due to close. If the pointer comes back to its item or
	// into it, it is taken back as mrPopup instead.
	MenuRoot *mrPopdown;
	mloop_flags_t mif;
	MenuItem *mi_with_popup;
	MenuItem *mi_wants_popup;
	// The item whose sub-menu was just closed by key. Timers and immediate popup do not reopen it
	// until another item of this menu is entered.
	MenuItem *miRemovedSubmenu;
} mloop_evh_input_t;

// What the last event pointed at: the item, the menu that holds it and the x inside that menu. The
// two counters measure the delays in ticks of about 10 ms.
typedef struct
{
	MenuItem *mi;
	MenuRoot *mrMi;
	int x_offset;
	int popdown_delay_10ms;
	int popup_delay_10ms;
} mloop_evh_data_t;

// Values taken once when the loop starts, against which double clicks and pointer movement are
// measured.
typedef struct
{
	int x_init;
	int y_init;
	Time t0;
	unsigned event_mask;
} mloop_static_info_t;

// Everything one loop keeps; the stages work on it.
struct mloop
{
	MenuParameters *pmp;
	MenuReturn *pmret;
	double_keypress *pdkp;
	mloop_evh_input_t in;
	mloop_evh_data_t med;
	mloop_static_info_t msi;
	MenuOptions mops;
	// Nonzero if the open sub-menu covers part of this menu, which must then be repainted when the
	// sub-menu closes. The value moves along when a sub-menu changes between mrPopup and
	// mrPopdown.
	int does_submenu_overlap;
	int does_popdown_submenu_overlap;
};

// Above zero while an action chosen from a menu runs. A menu opened by such an action is then not
// the outermost one: it neither grabs the keyboard again nor changes the saved start position.
int indirect_depth = 0;
// the client texts of the item whose action was handed back (NULL when none), which the action keeps
char *ret_action_client_texts = nullptr;
// Where the pointer was when the outermost menu was opened by key, so that do_menu can put it
// back; -1 if it was not opened by key.
int x_start = -1;
int y_start = -1;

MenuStyle *MST(MenuRoot *mr)
{
	return mr->s->ms;
}

XEvent *current_event(void)
{
	return tev_get_last_event_address();
}

TarqWindow *context_fw(MenuParameters *pmp)
{
	return (pmp->pexc != nullptr && *pmp->pexc != nullptr) ? (*pmp->pexc)->w.fw : nullptr;
}

// Callers may pass null for child and mask, but not for x and y. If the pointer can't be queried
// the result is position 0, 0, no child and no buttons.
void query_root_pointer(Window *child, int *x, int *y, unsigned *mask)
{
	Window root;
	Window c = None;
	int wx, wy;
	unsigned m = 0;

	if (!TQueryPointer(dpy, Scr.Root, &root, &c, x, y, &wx, &wy, &m))
	{
		*x = 0;
		*y = 0;
		c = None;
	}
	if (child != nullptr)
		*child = c;
	if (mask != nullptr)
		*mask = m;
}

// Returns 0 for a null menu or one without a window, and then leaves the outputs unset; callers
// have to test the result before using them.
int geometry_of(MenuRoot *mr, int *x, int *y, int *w, int *h)
{
	Window root;
	int bw, depth;

	if (mr == nullptr || mr->d->window == None)
		return 0;
	return menu_get_geometry(mr, &root, x, y, w, h, &bw, &depth);
}

// The background of such a menu depends on what lies behind it, so the code that moves menus has
// to refresh it as the position changes.
int has_transparent_colorset(MenuRoot *mr)
{
	MenuLook *l = &MST(mr)->look;

	if (!l->flags.has_menu_cset || l->cset.menu < 0)
		return 0;
	colorset_t *cs = &Colorset[l->cset.menu];
	return cs->pixmap == ParentRelative ||
		(cs->pixmap != None && (cs->pixmap_type == 5 || cs->pixmap_type == 6));
}

// Reuses the last event with a new type and time; its other fields are leftovers. That works
// because the motion stage asks the server for the pointer position and does not read the event's
// coordinates.
void fake_motion(XEvent *e)
{
	XEvent ev = *e;

	ev.type = MotionNotify;
	ev.xmotion.time = tev_get_evtime();
	tev_fake_event(&ev);
}

} // namespace

// ---------------------------------------------------------------------------
// Item areas, warps and lookups.

int pointer_in_active_item_area(int x_offset, MenuRoot *mr)
{
	MenuStyle *ms = MST(mr);
	// With 75 percent, an item area from 10 and width 100, the active part starts at 10 + 75 = 85.
	// With left sub-menus it is mirrored and ends at 10 + 100 - 75 = 35. At 100 percent or more
	// there is no active part.
	const float ratio = (float)ms->feel.ActiveAreaPercent / 100.0f;
	const int L = mr->s->dim.item_text_x_offset;
	const int W = mr->s->dim.item_width;

	if (ms->feel.ActiveAreaPercent >= 100)
		return 0;
	if (ms->feel.flags.use_left_submenus)
		return x_offset <= L + W - W * ratio;
	return x_offset >= L + W * ratio;
}

// Not the complement of the active area. With 75 percent, offset 10 and width 100 the passive part
// ends at 35, while the active one begins at 85; an x between them is in neither.
int pointer_in_passive_item_area(int x_offset, MenuRoot *mr)
{
	MenuStyle *ms = MST(mr);
	const float ratio = (float)ms->feel.ActiveAreaPercent / 100.0f;
	const int L = mr->s->dim.item_text_x_offset;
	const int W = mr->s->dim.item_width;

	if (ms->feel.ActiveAreaPercent >= 100)
		return 0;
	if (ms->feel.flags.use_left_submenus)
		return x_offset >= L + W * ratio;
	return x_offset <= L + W - W * ratio;
}

void warp_pointer_to_title(MenuRoot *mr)
{
	TWarpPointer(dpy, None, mr->d->window, 0, 0, 0, 0, menudim_middle_x_offset(&mr->s->dim),
		menuitem_middle_y_offset(mr->s->first, MST(mr)));
}

// Returns the item the pointer was sent to, or null for an empty menu. A null item means the last
// one. When skipping titles the search stops at the last item even if that is not selectable, so
// there is still a place to go.
MenuItem *warp_pointer_to_item(MenuRoot *mr, MenuItem *mi, int do_skip_title)
{
	if (do_skip_title)
	{
		while (mi != nullptr && mi->next != nullptr && (!mi->flags.is_selectable || mi->flags.is_tear_off_bar))
			mi = mi->next;
	}
	if (mi == nullptr)
		mi = mr->s->last;
	if (mi == nullptr)
		return nullptr;
	TWarpPointer(dpy, None, mr->d->window, 0, 0, 0, 0, menudim_middle_x_offset(&mr->s->dim),
		menuitem_middle_y_offset(mi, MST(mr)));
	return mi;
}

// Finds the item at a root position; a negative p_rx asks the server for the pointer instead and
// ignores p_child. The menu and the item are separate results: *pmr is set as soon as the point is
// inside a menu, even if null is returned because it is on the border or beside the items.
MenuItem *find_entry(MenuParameters *pmp, int *px_offset, MenuRoot **pmr, Window p_child, int p_rx, int p_ry)
{
	Window child = p_child;
	int rx = p_rx, ry = p_ry;
	MenuRoot *mr = nullptr;
	int x, y;
	Window dummy;

	if (px_offset != nullptr)
		*px_offset = 0;
	if (pmr != nullptr)
		*pmr = nullptr;
	if (p_rx < 0)
	{
		Window root;
		int wx, wy;
		unsigned mask;

		if (!TQueryPointer(dpy, Scr.Root, &root, &child, &rx, &ry, &wx, &wy, &mask))
			return nullptr;
	}
	// The root's child is the frame of a torn-off menu, but the menu is registered under its
	// client window, so the frame is exchanged before the lookup.
	if (pmp->tear_off_root_menu_window != nullptr && child == pmp->tear_off_root_menu_window->wins.frame)
		child = pmp->tear_off_root_menu_window->wins.client;
	if (child == None || XFindContext(dpy, child, MenuContext, (XPointer *)&mr) == XCNOENT || mr == nullptr)
		return nullptr;
	if (!XTranslateCoordinates(dpy, Scr.Root, child, rx, ry, &x, &y, &dummy))
		return nullptr;
	if (x < 0 || y < 0 || x >= mr->s->dim.width || y >= mr->s->dim.height)
		return nullptr;
	if (pmr != nullptr)
		*pmr = mr;
	const int r = MST(mr)->look.ReliefThickness;
	MenuItem *hit = nullptr;
	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		// The relief between two selectable items is shared, so no gap opens between them: with
		// relief 4, an item between two others answers from 2 rows above to 2 rows below its
		// height. A selectable item followed by no selectable one takes the full 4 below.
		const int a = (mi->prev != nullptr && mi->prev->flags.is_selectable) ? r / 2 : 0;
		int b = 0;

		if (mi->flags.is_selectable)
			b = (mi->next != nullptr && mi->next->flags.is_selectable) ? r / 2 : r;
		if (y >= mi->y_offset - a && y < mi->y_offset + mi->height + b)
		{
			hit = mi;
			break;
		}
	}
	if (hit == nullptr || x < mr->s->dim.item_text_x_offset ||
		x >= mr->s->dim.item_text_x_offset + mr->s->dim.item_width - 1)
		return nullptr;
	if (px_offset != nullptr)
		*px_offset = x;
	return hit;
}

// Matches both links that pop_menu_up sets. pop_menu_down does not clear them, so the menu found
// may be closed already; is_submenu_mapped therefore looks at the window too.
MenuRoot *seek_submenu_instance(MenuRoot *parent_menu, MenuItem *parent_item)
{
	for (MenuRoot *mr = Menus.all; mr != nullptr; mr = mr->d->next_menu)
	{
		if (mr->d->parent_menu == parent_menu && mr->d->parent_item == parent_item)
			return mr;
	}
	return nullptr;
}

int is_submenu_mapped(MenuRoot *parent_menu, MenuItem *parent_item)
{
	MenuRoot *mr = seek_submenu_instance(parent_menu, parent_item);
	XWindowAttributes wa;

	if (mr == nullptr || mr->d->window == None)
		return 0;
	if (!XGetWindowAttributes(dpy, mr->d->window, &wa))
		return 0;
	return wa.map_state == IsViewable;
}

// An instance already tied to this item comes first, because it may be a copy that the name would
// not lead to. Otherwise the second word of the action names the menu. Null means that there is no
// sub-menu yet, and mloop_do_popup may then have one made.
MenuRoot *mr_popup_for_mi(MenuRoot *mr, MenuItem *mi)
{
	if (mi == nullptr || !mi->flags.is_popup)
		return nullptr;
	MenuRoot *inst = seek_submenu_instance(mr, mi);
	if (inst != nullptr)
		return inst;
	char *name = PeekToken(SkipNTokens(mi->action, 1), nullptr);
	if (name == nullptr)
		return nullptr;
	return menus_find_menu(name);
}

// ---------------------------------------------------------------------------
// Sub-menu positions and overlap.

int get_left_popup_x_position(MenuRoot *mr, MenuRoot *submenu, int x)
{
	MenuStyle *ms = MST(mr);

	// Example with parent at x 500 and width 200, sub-menu width 150, offset 67 percent and no
	// added offset: 500 - 150 + 200 * 33 / 100 = 416. Without the left style the sub-menu only
	// overlaps the parent's border.
	if (ms->feel.flags.use_left_submenus)
		return x - ms->feel.PopupOffsetAdd - submenu->s->dim.width +
			mr->s->dim.width * (100 - ms->feel.PopupOffsetPercent) / 100;
	return x - submenu->s->dim.width + ms->look.BorderWidth;
}

int get_right_popup_x_position(MenuRoot *mr, MenuRoot *submenu, int x)
{
	MenuStyle *ms = MST(mr);

	(void)submenu;
	if (ms->feel.flags.use_left_submenus)
		return x + mr->s->dim.width - ms->look.BorderWidth;
	// With the parent at 500, width 200 and 67 percent the sub-menu starts at 500 + 134 = 634.
	return x + mr->s->dim.width * ms->feel.PopupOffsetPercent / 100 + ms->feel.PopupOffsetAdd;
}

// Works out where a sub-menu should open, before any fitting to the screen. A chain keeps its
// direction: a parent that itself opened to the left sends its sub-menu left as well, and one that
// opened to the right overrides the left style.
void get_prefered_popup_position(MenuRoot *mr, MenuRoot *submenu, int *px, int *py, int *pprefer_left_submenus)
{
	int mx, my, mw, mh;

	if (!geometry_of(mr, &mx, &my, &mw, &mh))
	{
		*px = 0;
		*py = 0;
		*pprefer_left_submenus = 0;
		tarq_msg(ERR, "get_prefered_popup_position", "can't get geometry of menu %s", mr->s->name);
		return;
	}
	*pprefer_left_submenus = mr->d->dflags.has_popped_up_left ||
		(MST(mr)->feel.flags.use_left_submenus && !mr->d->dflags.has_popped_up_right);
	*px = *pprefer_left_submenus ? get_left_popup_x_position(mr, submenu, mx)
								  : get_right_popup_x_position(mr, submenu, mx);
	if (mr->d->selected_item != nullptr)
		*py = my + mr->d->selected_item->y_offset - MST(mr)->look.BorderWidth + MST(mr)->look.ReliefThickness;
	else
		*py = my;
}

// Returns 0 for no overlap, otherwise the signed distance from the parent's x to the given x. The
// tolerances let the borders cover each other without counting as overlap.
int do_menus_overlap(MenuRoot *mr, int x, int y, int width, int height, int h_tolerance, int v_tolerance,
	int s_tolerance, int allow_popup_offset_tolerance)
{
	int px, py, pw, ph;

	if (mr == nullptr || !geometry_of(mr, &px, &py, &pw, &ph))
		return 0;
	MenuStyle *ms = MST(mr);
	// The part of the parent that the popup offset covers on purpose is taken out first. With 67
	// percent a parent 200 wide counts as 134, so a sub-menu placed at exactly that offset does
	// not count as overlapping.
	if (allow_popup_offset_tolerance)
	{
		if (ms->feel.PopupOffsetAdd < 0)
			s_tolerance = -ms->feel.PopupOffsetAdd;
		if (ms->feel.flags.use_left_submenus)
			px += pw * (100 - ms->feel.PopupOffsetPercent) / 100;
		else
			pw = (int)(pw * (ms->feel.PopupOffsetPercent / 100.0));
	}
	// For left sub-menus the sides change roles, so the tolerances for the two horizontal edges
	// are swapped.
	if (ms->feel.flags.use_left_submenus)
	{
		int t = h_tolerance;

		h_tolerance = s_tolerance;
		s_tolerance = t;
	}
	if (y < py + ph - v_tolerance && py < y + height - v_tolerance && x < px + pw - s_tolerance &&
		px < x + width - h_tolerance)
	{
		int d = x - px;

		// Equal x positions would give 0, which means no overlap; the extra step makes it -1.
		if (x <= px)
			d--;
		return d;
	}
	return 0;
}

// ---------------------------------------------------------------------------
// Popping up and down.

void get_menu_repaint_transparent_parameters(MenuRepaintTransparentParameters *pmrtp, MenuRoot *mr, TarqWindow *fw)
{
	pmrtp->mr = mr;
	pmrtp->fw = fw;
}

// Readies, places and maps a menu; returns 0 if nothing was opened. *pmenu may be changed to a
// freshly looked up menu or to a copy, so callers must go on with the changed pointer. On success
// the usage counts are raised and a later pop_menu_down is owed.
int pop_menu_up(MenuRoot **pmenu, MenuParameters *pmp, MenuRoot *parent_menu, MenuItem *parent_item,
	const exec_context_t **pexc, int x, int y, int prefer_left_submenu, int do_warp_to_item, MenuOptions *pops,
	int *ret_overlap, Window popdown_window)
{
	MenuRoot *mr = *pmenu;

	if (mr == nullptr || (mr->s->usage_count > 0 && mr->s->copies >= MAX_MENU_COPIES))
		return 0;
	if (mr->s->dynamic.popup_action != nullptr)
	{
		// The popup action may destroy or rebuild this very menu, so its usage, name and command
		// are copied before it runs.
		const int usage = mr->s->usage_count;
		std::string name = mr->s->name;
		// The action may open menus of its own, which would change the saved position hints; they
		// are put back afterwards.
		saved_pos_hints saved = last_saved_pos_hints;
		const bool busy = (Scr.BusyCursor & BUSY_DYNAMICMENU) != 0;
		char *cmd = strdup(mr->s->dynamic.popup_action);

		if (busy)
			GrabEm(CRS_WAIT, GRAB_BUSYMENU);
		__menu_execute_function(pexc, cmd);
		free(cmd);
		if (busy)
			UngrabEm(GRAB_BUSYMENU);
		last_saved_pos_hints = saved;
		// An unused menu may have been replaced, so the old pointer is dropped and the name looked
		// up again. A menu in use keeps its pointer.
		if (usage == 0)
		{
			mr = menus_find_menu(name.c_str());
			*pmenu = mr;
		}
	}
	if (mr == nullptr)
		return 0;
	update_menu(mr, pmp);
	if (mr->s->first == nullptr || mr->s->items == 0)
		return 0;
	// The action may also have closed the window the menu was opened for, so the window is checked
	// again before its geometry is used.
	TarqWindow *fw = (*pexc)->w.fw;
	if (fw != nullptr && !check_if_tarq_window_exists(fw))
		fw = nullptr;
	const int context = (int)(*pexc)->w.wcontext;
	// A menu has one window and can be shown once, so a second showing gets a copy with a window
	// of its own. pop_menu_down destroys copies again.
	if (mr->s->usage_count > 0)
	{
		MenuRoot *copy = copy_menu_root(mr);

		if (copy == nullptr)
			return 0;
		make_menu_window(copy, False);
		*pmenu = mr = copy;
	}
	const int w = mr->s->dim.width;
	const int h = mr->s->dim.height;
	// The hints can only be resolved here, after update_menu, since they need the final width and
	// height.
	const bool use_hints = pops->flags.has_poshints && !last_saved_pos_hints.flags.do_ignore_pos_hints;
	if (use_hints)
		get_xy_from_position_hints(&pops->pos_hints, w, h, prefer_left_submenu, &x, &y);
	mr->d->parent_menu = parent_menu;
	mr->d->parent_item = parent_item;
	mr->d->dflags.is_painted = 0;
	mr->d->dflags.is_left = 0;
	mr->d->dflags.is_right = 0;
	mr->d->dflags.is_up = 0;
	mr->d->dflags.is_down = 0;
	mr->d->xanimation = 0;
	InstallTarqColormap();
	// A first menu without hints, opened from a title button, is put against that button on the
	// side the title faces, not at the pointer.
	if (!pops->flags.has_poshints && fw != nullptr && parent_menu == nullptr && pmp->flags.is_first_root_menu)
	{
		rectangle g;

		if (get_title_button_geometry(fw, &g, context))
		{
			int gx = 0, gy = 0;
			const int cx = g.x + g.width / 2;
			const int cy = g.y + g.height / 2;
			get_title_gravity_factors(fw, &gx, &gy);
			if (gx == 1)
				x = g.x + g.width;
			else if (gx == -1)
				x = g.x - w;
			if (gy == 1)
				y = g.y + g.height;
			else if (gy == -1)
				y = g.y - h;
			// Along the other axis the menu is moved only if it starts before the button or
			// reaches past its end.
			if (gx == 0)
			{
				if (x < g.x)
					x = g.x;
				else if (x + w >= g.x + g.width)
					x = g.x + g.width - w;
			}
			if (gy == 0)
			{
				if (y < g.y)
					y = g.y;
				else if (y + h >= g.y + g.height)
					y = g.y + g.height - h;
			}
			tscreen_scr_arg arg;
			int sx, sy, sw, sh;
			arg.xypos.x = cx;
			arg.xypos.y = cy;
			// The middle of the button decides which screen the menu is kept on. If no screen is
			// found for it, the pointer position is used, and -1, -1 if that is unknown too.
			pops->pos_hints.has_screen_origin = 1;
			if (TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh))
			{
				pops->pos_hints.screen_origin_x = cx;
				pops->pos_hints.screen_origin_y = cy;
			}
			else
			{
				Window root, child;
				int px, py, wx, wy;
				unsigned mask;

				if (!TQueryPointer(dpy, Scr.Root, &root, &child, &px, &py, &wx, &wy, &mask))
					px = py = -1;
				pops->pos_hints.screen_origin_x = px;
				pops->pos_hints.screen_origin_y = py;
			}
		}
	}
	tscreen_scr_arg arg;
	int sx, sy, sw, sh;
	arg.xypos.x = pops->pos_hints.screen_origin_x;
	arg.xypos.y = pops->pos_hints.screen_origin_y;
	// Keeps the menu on the screen that holds the origin point. The same screen's rectangle is
	// read next, for choosing a side of the parent.
	TScreenClipToScreen(&arg, TSCREEN_XYPOS, &x, &y, w, h);
	arg.xypos.x = pops->pos_hints.screen_origin_x;
	arg.xypos.y = pops->pos_hints.screen_origin_y;
	TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
	int px, py, pw, ph;
	if (parent_menu != nullptr && geometry_of(parent_menu, &px, &py, &pw, &ph))
	{
		const int bw = MST(mr)->look.BorderWidth;
		const int bwp = MST(parent_menu)->look.BorderWidth;
		const int overlap = do_menus_overlap(parent_menu, x, y, w, h, bwp, bwp, bwp, True);

		// Side fitting is needed only if more than the wanted part of the parent is covered.
		// Relative position hints ask for their place explicitly, so there an overlap is accepted.
		if (overlap != 0 && !(pops->flags.has_poshints && pops->pos_hints.is_relative))
		{
			int left_x = get_left_popup_x_position(parent_menu, mr, px);
			int right_x = get_right_popup_x_position(parent_menu, mr, px);

			// A large popup offset could tear the two menus apart; the limit keeps the sub-menu
			// touching the parent's border.
			if (MST(mr)->feel.flags.use_left_submenus)
			{
				if (left_x + w < px + bwp)
					left_x = px + bwp - w;
			}
			else if (right_x > px + pw - bwp)
				right_x = px + pw - bwp;
			if (MST(mr)->feel.flags.is_animated)
			{
				// With animation the parent slides out of the way and the sub-menu stays. a_left
				// and a_right are the parent positions to either side of it; the preferred one is
				// taken if it is on the screen, then the other, then the screen edge.
				int a_left, a_right, end;

				if (MST(mr)->feel.flags.use_left_submenus)
				{
					a_right = (px - left_x < w) ? x + (px - left_x) : x + w - bw;
					a_left = x - pw;
				}
				else
				{
					a_left = (right_x - px < pw) ? x + (px - right_x) : x - pw + bw;
					a_right = x + w;
				}
				if (prefer_left_submenu)
					end = (a_right + pw <= sx + sw) ? a_right : (a_left >= sx) ? a_left : sx + sw - pw;
				else
					end = (a_left >= sx) ? a_left : (a_right + pw <= sx + sw) ? a_right : sx;
				if (end == a_left || end == 0)
				{
					mr->d->dflags.has_popped_up_right = 1;
					mr->d->dflags.has_popped_up_left = 0;
				}
				else
				{
					mr->d->dflags.has_popped_up_left = 1;
					mr->d->dflags.has_popped_up_right = 0;
				}
				// Added up over several slides, so that animated_move_back can undo the whole
				// distance at once.
				parent_menu->d->xanimation += end - px;
				MenuRepaintTransparentParameters mrtp;
				MenuRepaintTransparentParameters *pmrtp = nullptr;
				if (has_transparent_colorset(parent_menu))
				{
					get_menu_repaint_transparent_parameters(&mrtp, parent_menu, fw);
					pmrtp = &mrtp;
				}
				TarqWindow *torn = parent_menu->d->dflags.is_tear_off_menu ? pmp->tear_off_root_menu_window : nullptr;
				if (torn != nullptr)
				{
					// a torn-off parent slides as the window it is: record, client and modules follow the frame
					end += torn->g.frame.x - px;
					AnimatedMoveTarqWindow(torn, torn->wins.frame, torn->g.frame.x, torn->g.frame.y, end,
						torn->g.frame.y, True, -1, nullptr);
				}
				else
					AnimatedMoveOfWindow(parent_menu->d->window, px, py, end, py, True, -1, nullptr, pmrtp);
			}
			else if (!pops->flags.is_fixed)
			{
				const bool left_fits = left_x >= sx;
				const bool right_fits = right_x + w <= sx + sw;
				bool use_left;

				// If neither side fits, the one that sticks out less wins. On a screen from 0 to
				// 1000, a left position of -50 against a right end of 1030 compares -50 with -30,
				// so the right side is used.
				if (!left_fits && !right_fits)
					use_left = left_x > sx + sw - right_x - w;
				else
					use_left = left_fits && (prefer_left_submenu || !right_fits);
				x = use_left ? left_x : right_x;
				mr->d->dflags.has_popped_up_left = use_left;
				mr->d->dflags.has_popped_up_right = !use_left;
				if (x + w > sx + sw)
				{
					// Pushes the menu back by the amount it sticks out, but not so far that the
					// parent's first pixels vanish. Screen end 1000, parent at 700, sub-menu at
					// 834 and width 250: 84 too far, the limit is 720, so x becomes 750.
					const int c = x + w - (sx + sw);
					const int d = (pw >= PARENT_MENU_FORCE_VISIBLE_WIDTH) ? px + PARENT_MENU_FORCE_VISIBLE_WIDTH
																		  : px + pw;
					if (x - d >= c || x <= px)
						x -= c;
					else if (x > d)
						x = d;
				}
				if (x < sx)
				{
					// The same at the left edge: the menu moves right until it is on the screen,
					// or at most by the parent's width less the strip to keep visible.
					int c = pw - PARENT_MENU_FORCE_VISIBLE_WIDTH;

					if (c < 0)
						c = 0;
					if (sx - x > c)
						x += c;
					else
						x = sx;
				}
			}
		}
		else
		{
			mr->d->dflags.has_popped_up_left = prefer_left_submenu;
			mr->d->dflags.has_popped_up_right = !prefer_left_submenu;
		}
		// Records on which sides the sub-menu sticks out from its parent.
		// mloop_handle_action_without_mi uses this to tell whether a pointer leaving the parent
		// may be on its way to the sub-menu.
		mr->d->dflags.is_left = x < px;
		mr->d->dflags.is_right = x + w > px + pw;
		mr->d->dflags.is_up = y < py;
		mr->d->dflags.is_down = y + h > py + ph;
		// A sub-menu no wider than its parent shows on neither side; both are set so that leaving
		// to the left or right does not close it.
		if (!mr->d->dflags.is_left && !mr->d->dflags.is_right)
		{
			mr->d->dflags.is_left = 1;
			mr->d->dflags.is_right = 1;
		}
	}
	else
	{
		mr->d->dflags.has_popped_up_left = 0;
		mr->d->dflags.has_popped_up_right = 0;
	}
	long mask = ExposureMask | KeyPressMask | KeyReleaseMask;
	if (pmp->tear_off_root_menu_window != nullptr)
		mask = (parent_menu == nullptr) ? 0x28033 : 0x8023;
	XMoveWindow(dpy, mr->d->window, x, y);
	// The events are selected before the window is mapped, otherwise the first Expose could be
	// missed and the menu would stay blank.
	XSelectInput(dpy, mr->d->window, mask);
	XMapRaised(dpy, mr->d->window);
	// The old sub-menu goes only after the new one is mapped, so what lies below both does not
	// show in between.
	if (popdown_window != None)
		XUnmapWindow(dpy, popdown_window);
	XFlush(dpy);
	// Counted on the menu and on its style; pop_menu_down takes both back.
	mr->s->usage_count++;
	MST(mr)->usage_count++;
	// Measured with no tolerance: even a covered border has to be repainted when the sub-menu
	// closes.
	if (ret_overlap != nullptr)
		*ret_overlap = do_menus_overlap(parent_menu, x, y, w, h, 0, 0, 0, False) != 0;
	bool title_warp = false;
	if (!do_warp_to_item && parent_menu != nullptr)
	{
		MenuRoot *under = nullptr;
		MenuItem *mi = find_entry(pmp, nullptr, &under, None, -1, -1);

		// If the new menu came up under the pointer on an item other than the first, the pointer
		// can be moved to the title, so that this item is not selected by accident.
		if (mi != nullptr && under == mr && mi != mr->s->first && MST(mr)->feel.flags.do_warp_to_title)
			title_warp = true;
	}
	if (pops->flags.do_not_warp)
		title_warp = false;
	else if (pops->flags.do_warp_title)
		title_warp = true;
	if (use_hints && pops->flags.do_warp_title)
		title_warp = true;
	if (do_warp_to_item)
	{
		// With no item selected, the motion stage sees the item under the moved pointer as newly
		// entered and selects it.
		mr->d->selected_item = nullptr;
		warp_pointer_to_item(mr, mr->s->first, True);
	}
	else if (title_warp)
		warp_pointer_to_title(mr);
	return 1;
}

// The counterpart of pop_menu_up. A copy is destroyed and *pmr set to null, so callers must not
// use other pointers to the same menu afterwards.
void pop_menu_down(MenuRoot **pmr, MenuParameters *pmp)
{
	MenuRoot *mr = *pmr;

	(void)pmp;
	// Clears the painted mark too, so that a later showing paints the menu afresh.
	memset(&mr->d->dflags, 0, sizeof(mr->d->dflags));
	XUnmapWindow(dpy, mr->d->window);
	mr->s->usage_count--;
	MST(mr)->usage_count--;
	UninstallTarqColormap();
	XFlush(dpy);
	if (mr->d->selected_item != nullptr)
		select_menu_item(mr, mr->d->selected_item, False, nullptr);
	// The pointer and the count are reset along with the free, so a second popdown does not
	// release the colours twice.
	if (mr->d->stored_pixels.d_pixels != nullptr)
	{
		PictureFreeColors(dpy, Pcmap, mr->d->stored_pixels.d_pixels, mr->d->stored_pixels.d_npixels, 0, False);
		free(mr->d->stored_pixels.d_pixels);
		mr->d->stored_pixels.d_pixels = nullptr;
		mr->d->stored_pixels.d_npixels = 0;
	}
	if (mr->s->copies > 1)
	{
		DestroyMenu(mr, False, False);
		*pmr = nullptr;
	}
	else if (mr->s->dynamic.popdown_action != nullptr && pmp != nullptr && pmp->pexc != nullptr)
	{
		// Reached only if the menu is not destroyed as a copy. The command is duplicated because
		// running it may change the menu that holds it.
		saved_pos_hints saved = last_saved_pos_hints;
		char *cmd = strdup(mr->s->dynamic.popdown_action);

		__menu_execute_function(pmp->pexc, cmd);
		free(cmd);
		last_saved_pos_hints = saved;
	}
}

// Takes a sub-menu down and, if the flag says that it covered its parent, repaints the uncovered
// part. Callers that pass a flag of 0 get no repaint. The flag is 0 afterwards in both cases.
void pop_menu_down_and_repaint_parent(MenuRoot **pmr, int *fSubmenuOverlaps, MenuParameters *pmp)
{
	MenuRoot *mr = *pmr;
	MenuRoot *parent = mr->d->parent_menu;

	if (*fSubmenuOverlaps && parent != nullptr)
	{
		int mx, my, mw, mh, px, py, pw, ph;

		// The geometry has to be read before the popdown, which may destroy the menu. If it can't
		// be read, the whole parent is painted instead.
		if (!geometry_of(mr, &mx, &my, &mw, &mh) || !geometry_of(parent, &px, &py, &pw, &ph))
		{
			pop_menu_down(pmr, pmp);
			paint_menu(parent, nullptr, context_fw(pmp));
		}
		else
		{
			XEvent ev = {};
			int x = mx - px, width = mw, y = my - py, height = mh;

			pop_menu_down(pmr, pmp);
			// Cuts the rectangle down to the parent: sub-menu at 634 and width 150 over a parent
			// at 500 and width 200 gives x 134 and a width of 66.
			if (x < 0)
			{
				width += x;
				x = 0;
			}
			if (x + width > pw)
				width = pw - x;
			if (y < 0)
			{
				height += y;
				y = 0;
			}
			if (y + height > ph)
				height = ph - y;
			ev.type = Expose;
			ev.xexpose.display = dpy;
			ev.xexpose.window = parent->d->window;
			ev.xexpose.x = x;
			ev.xexpose.y = y;
			ev.xexpose.width = width;
			ev.xexpose.height = height;
			flush_accumulate_expose(parent->d->window, &ev);
			paint_menu(parent, &ev, context_fw(pmp));
		}
	}
	else
		pop_menu_down(pmr, pmp);
	*fSubmenuOverlaps = 0;
}

// Undoes the slides that made room for sub-menus: a menu moved from 500 to 420 has xanimation -80,
// and 420 + 80 is 500 again. If the geometry can't be read, the distance is kept for a later
// attempt.
void animated_move_back(MenuRoot *mr, int do_warp_pointer, TarqWindow *fw)
{
	int x, y, w, h;

	if (mr->d->xanimation == 0 || !geometry_of(mr, &x, &y, &w, &h))
		return;
	MenuRepaintTransparentParameters mrtp;
	MenuRepaintTransparentParameters *pmrtp = nullptr;
	if (has_transparent_colorset(mr))
	{
		get_menu_repaint_transparent_parameters(&mrtp, mr, fw);
		pmrtp = &mrtp;
	}
	AnimatedMoveOfWindow(mr->d->window, x, y, x - mr->d->xanimation, y, do_warp_pointer, -1, nullptr, pmrtp);
	mr->d->xanimation = 0;
}

void move_any_menu(MenuRoot *mr, MenuParameters *pmp, int endX, int endY)
{
	int x, y, w, h;

	if (mr->d->dflags.is_tear_off_menu && pmp->tear_off_root_menu_window != nullptr)
	{
		// one step of the window move, so that the record, the client and the modules hear of it
		TarqWindow *torn = pmp->tear_off_root_menu_window;
		float one_step[] = {1.0f};
		AnimatedMoveTarqWindow(torn, torn->wins.frame, torn->g.frame.x, torn->g.frame.y, endX, endY, False, 0,
			one_step);
		return;
	}
	// an unreadable geometry gives no start position: the menu stays where it is
	if (!geometry_of(mr, &x, &y, &w, &h) || (x == endX && y == endY))
		return;
	// The background is prepared before the move and repainted after it, because it depends on the
	// new position.
	if (has_transparent_colorset(mr))
	{
		MenuRepaintTransparentParameters mrtp;

		get_menu_repaint_transparent_parameters(&mrtp, mr, context_fw(pmp));
		update_transparent_menu_bg(&mrtp, x, y, endX, endY, endX, endY);
		XMoveWindow(dpy, mr->d->window, endX, endY);
		repaint_transparent_menu(&mrtp, False, endX, endY, endX, endY, True);
	}
	else
		XMoveWindow(dpy, mr->d->window, endX, endY);
}

// ---------------------------------------------------------------------------
// Executing a menu's command and double clicks.

void __menu_execute_function(const exec_context_t **pexc, char *action)
{
	exec_context_changes_t ecc;
	const exec_context_t *exc;
	// The window is remembered here because the command may destroy it. It is compared with the
	// list of living windows afterwards, not followed.
	TarqWindow *fw = (*pexc)->w.fw;

	ecc.w.w = (fw != nullptr && check_if_tarq_window_exists(fw)) ? fw->wins.client : None;
	exc = exc_clone_context(*pexc, &ecc, ECC_W);
	// The earlier value is restored, not zero, so that a menu action which runs another one stays
	// marked as executing after the inner one ends.
	const unsigned was_executing = Scr.flags.is_executing_menu_function;
	Scr.flags.is_executing_menu_function = 1;
	execute_function(nullptr, exc, action, FUNC_DONT_EXPAND_COMMAND);
	Scr.flags.is_executing_menu_function = was_executing;
	exc_destroy_context(exc);
	// The window died during the command. The caller's context is replaced by one without a
	// window, which is why a pointer to the context pointer is passed; later steps would otherwise
	// reach the dead window.
	if (fw != nullptr && !check_if_tarq_window_exists(fw))
	{
		ecc.w.fw = nullptr;
		ecc.w.w = None;
		ecc.w.wcontext = 0;
		exc = exc_clone_context(*pexc, &ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
		exc_destroy_context(*pexc);
		*pexc = exc;
	}
}

// Tells a quick release, without movement, after the menu opened. Sub-menus and key presses do not
// count, nor does a selectable first item when there is no default action to run, since that
// release is a normal choice.
int is_double_click(Time t0, MenuItem *mi, MenuParameters *pmp, MenuReturn *pmret, double_keypress *pdkp,
	int has_mouse_moved)
{
	(void)pmret;
	if (current_event()->type == KeyPress)
		return 0;
	// The unsigned difference stays right when the server time wraps around. With a limit of 450
	// ms, 449 still counts and 450 does not.
	if ((unsigned)(tev_get_evtime() - t0) >= (unsigned)MST(pmp->menu)->feel.DoubleClickTime)
		return 0;
	if (has_mouse_moved)
		return 0;
	if (!pmp->flags.has_default_action && mi != nullptr && mi == pmp->menu->s->first && mi->flags.is_selectable)
		return 0;
	if (pmp->flags.is_submenu)
		return 0;
	if (pmp->flags.is_invoked_by_key_press && pdkp->timestamp == 0)
		return 0;
	return 1;
}

// ---------------------------------------------------------------------------
// The modal loop.

int menu_delay_tick(int *counter, int delay_10ms)
{
	// The count is tested before it is raised: with a delay of 3 the fifth call is the first to
	// return 1. The counter is then held near the limit, so a delay that has run out is reported
	// again soon after.
	if ((*counter)++ >= delay_10ms + 1)
	{
		*counter = delay_10ms;
		return 1;
	}
	return 0;
}

namespace {

// Both shorthands need a local variable named ml. MENU is read anew at each use and so follows a
// change of pmp->menu.
#define MIF (ml->in.mif)
#define MENU (ml->pmp->menu)

void mloop_init(mloop *ml)
{
	// the menu serves its own events until it ends: new frames whose first drawing waits are drawn now
	border_draw_put_off_frames();
	memset(&ml->in, 0, sizeof(ml->in));
	// Makes the first round a faked motion, so that the item already under the pointer is selected
	// without waiting for a real event.
	MIF.do_force_reposition = 1;
	memset(&ml->med, 0, sizeof(ml->med));
	ml->msi.t0 = tev_get_evtime();
	ml->pmret->rc = MENU_NOP;
	memset(&ml->mops, 0, sizeof(ml->mops));
	query_root_pointer(nullptr, &ml->msi.x_init, &ml->msi.y_init, nullptr);
	ml->msi.event_mask = (ml->pmp->tear_off_root_menu_window != nullptr) ? 0x1a07f : 0x1a04f;
	ml->does_submenu_overlap = 0;
	ml->does_popdown_submenu_overlap = 0;
}

// Polls while a delay is running, in place of a blocking wait. It ends with a real event or with a
// faked motion whose marks tell the later stages that a popup or popdown is due.
void mloop_get_event_timeout_loop(mloop *ml)
{
	MenuStyle *ms = MST(MENU);
	XEvent e = *current_event();
	XEvent ev;

	for (;;)
	{
		bool popup_ran_out = false;
		bool popdown_ran_out = false;
		bool marked = false;

		// Real events come before timers. The local copy is not used; the caller reads the event
		// back through current_event.
		if (isTerminated || (TPending(dpy) && TCheckMaskEvent(dpy, ml->msi.event_mask, &ev)))
			return;
		if (ms->feel.PopupDelay10ms > 0)
			popup_ran_out = menu_delay_tick(&ml->med.popup_delay_10ms, ms->feel.PopupDelay10ms);
		// The popdown delay counts only while a sub-menu waits to be closed.
		if (ms->feel.PopdownDelay10ms > 0 && ml->in.mrPopdown != nullptr)
			popdown_ran_out = menu_delay_tick(&ml->med.popdown_delay_10ms, ms->feel.PopdownDelay10ms);
		// A popup whose delay has run out still waits for the old sub-menu's delay, unless there
		// is no old one, the item was entered by key or the style closes at once.
		if (MIF.do_force_popup ||
			(popup_ran_out && (popdown_ran_out || MIF.is_item_entered_by_key_press || ml->in.mrPopdown == nullptr ||
								  ms->feel.flags.do_popdown_immediately)))
		{
			MIF.do_popup_now = 1;
			MIF.do_force_popup = 0;
			marked = true;
			MIF.is_popped_up_by_timeout = 1;
			popdown_ran_out = true;
		}
		if ((ml->in.mrPopdown != nullptr || ml->in.mrPopup != nullptr) &&
			(popdown_ran_out || ms->feel.flags.do_popdown_immediately))
		{
			MenuRoot *m = (ml->in.mrPopdown != nullptr) ? ml->in.mrPopdown : ml->in.mrPopup;

			// If the pointer is back on the item the sub-menu belongs to, the sub-menu stays.
			if (m->d->parent_item != ml->med.mi)
			{
				MIF.do_popdown_now = 1;
				marked = true;
				// Closing and opening are joined in one step where possible: if the style opens at
				// once, if the pointer is in the active area, or if the popup delay is not the
				// longer one and both counters stand equal.
				if (ms->feel.flags.do_popup_immediately ||
					(!ms->feel.flags.do_popup_immediately && MIF.is_pointer_in_active_item_area) ||
					(!ms->feel.flags.do_popup_immediately && !ms->feel.flags.do_popdown_immediately &&
						ms->feel.PopupDelay10ms <= ms->feel.PopdownDelay10ms &&
						ml->med.popup_delay_10ms == ml->med.popdown_delay_10ms))
				{
					MIF.do_popup_now = 1;
					MIF.is_popped_up_by_timeout = 1;
				}
			}
		}
		// The item whose sub-menu was just closed by key is not reopened by a timer. A popdown
		// that is due at the same time still goes ahead.
		if (MIF.do_popup_now && ml->med.mi == ml->in.miRemovedSubmenu && !MIF.is_key_press)
		{
			MIF.do_popup_now = 0;
			MIF.do_force_popup = 0;
			MIF.is_popped_up_by_timeout = 0;
			marked = MIF.do_popdown_now;
		}
		if (marked)
		{
			fake_motion(&e);
			MIF.is_motion_faked = 1;
			return;
		}
		// 10 ms is the unit in which the style's delays are given, so one round is one tick.
		usleep(10000);
	}
}

// Matches a motion or button release that no button or key event is queued ahead of; arg points to a bool,
// false at the start of each scan, that records an input event passed over. Motion is compressed only up to
// the next input event: a release taken from behind its own press, as on a slow machine where the pointer
// move and the whole click are queued at once, would be handled first and the click lost.
Bool is_motion_ahead_of_input(Display *, XEvent *ev, XPointer arg)
{
	bool *is_input_passed = (bool *)arg;

	if (*is_input_passed)
		return False;
	switch (ev->type)
	{
	case MotionNotify:
	case ButtonRelease:
		return True;
	case ButtonPress:
	case KeyPress:
	case KeyRelease:
		*is_input_passed = true;
		return False;
	default:
		return False;
	}
}

// Makes one event current, trying the sources in a fixed order: an event handed down by the parent
// loop, one handed back by a sub-menu, a message for a torn-off menu, a forced reposition,
// exposures, and last the timer loop or a blocking wait.
mloop_ret_code_t mloop_get_event(mloop *ml)
{
	XEvent e = *current_event();
	MenuStyle *ms = MST(MENU);

	// Marks of the previous event; left set, a popup or key press would be acted on twice.
	MIF.do_popup_and_warp = 0;
	MIF.do_popup_now = 0;
	MIF.do_popdown_now = 0;
	MIF.do_propagate_event_into_submenu = 0;
	MIF.is_key_press = 0;
	MIF.is_button_release = 0;
	if (ml->pmp->event_propagate_to_submenu != nullptr)
	{
		// The handed-down event is used for one round; clearing the pointer makes the next round
		// read a new one.
		tev_fake_event(ml->pmp->event_propagate_to_submenu);
		ml->pmp->event_propagate_to_submenu = nullptr;
		e = *current_event();
	}
	else if (MIF.do_recycle_event)
	{
		MIF.is_popped_up_by_timeout = 0;
		MIF.do_recycle_event = 0;
		// The event came back from a sub-menu but is meant for a menu further up, so this loop
		// ends as well and passes it on.
		if (ml->pmret->target_menu != MENU)
		{
			ml->pmret->rc = MENU_PROPAGATE_EVENT;
			return MENU_MLOOP_RET_END;
		}
		if (e.type == KeyPress)
		{
			int x, y;
			unsigned mask;

			// The pointer may have been warped since the key was pressed, so the event gets the
			// present position and button state.
			query_root_pointer(nullptr, &x, &y, &mask);
			e.xkey.x_root = x;
			e.xkey.y_root = y;
			e.xkey.state = mask;
			tev_fake_event(&e);
			ml->med.mi = MENU->d->selected_item;
		}
	}
	else if (ml->pmp->tear_off_root_menu_window != nullptr &&
		TCheckTypedWindowEvent(dpy, ml->pmp->tear_off_root_menu_window->wins.parent, ClientMessage, &e))
	{
	}
	else if (MIF.do_force_reposition)
	{
		fake_motion(&e);
		e = *current_event();
		MIF.is_motion_faked = 1;
		MIF.do_force_reposition = 0;
		MIF.is_popped_up_by_timeout = 0;
	}
	else if (TCheckMaskEvent(dpy, ExposureMask, &e))
		MIF.is_popped_up_by_timeout = 0;
	else
	{
		const bool popdown_timer = ms->feel.PopdownDelay10ms > 0 && ml->in.mi_with_popup != nullptr &&
			ml->in.mi_with_popup != MENU->d->selected_item;
		const bool popup_timer =
			ms->feel.PopupDelay10ms > 0 && !MIF.is_popped_up_by_timeout && ml->in.mi_wants_popup != nullptr;

		// Polling is used only if something can run out; otherwise the loop blocks and uses no
		// processor time.
		if (MIF.do_force_popup || MIF.is_pointer_in_active_item_area || popdown_timer || popup_timer)
		{
			mloop_get_event_timeout_loop(ml);
			e = *current_event();
		}
		else
		{
			modal_mask_event(ml->msi.event_mask, &e);
			MIF.is_popped_up_by_timeout = 0;
		}
	}
	if (isTerminated)
	{
		// the program is to end: every open menu closes as on Escape
		ml->pmret->rc = MENU_ABORTED;
		return MENU_MLOOP_RET_END;
	}
	// Cleared after it has helped to choose the polling loop; mloop_wants_popup sets it again if
	// the pointer is still there.
	MIF.is_pointer_in_active_item_area = 0;
	// compress motion: only the latest pointer position counts
	if (e.type == MotionNotify)
	{
		bool is_input_passed = false;

		// The flag needs no reset between rounds: a scan that finds an event has passed no input
		// before it, and a scan that has passed input finds nothing and ends the loop.
		while (TCheckIfEvent(dpy, &e, is_motion_ahead_of_input, (XPointer)&is_input_passed))
		{
			// A release must be handled itself and not be replaced by a later motion.
			if (e.type == ButtonRelease)
				break;
		}
	}
	return MENU_MLOOP_RET_NORMAL;
}

// 0 posts or opens the sub-menu, 1 selects the item's own action, 2 ignores the choice, and other
// values close the menu; the switches on buttons and on keys both read it this way.
int popup_as_setting(MenuRoot *mr)
{
	return MST(mr)->feel.flags.do_popup_as;
}

// A zero timestamp means that no key press is waiting for its second half, so a later event is not
// taken for a double one.
mloop_ret_code_t end_clearing_timestamp(mloop *ml)
{
	ml->pdkp->timestamp = 0;
	return MENU_MLOOP_RET_END;
}

// Decides what a button release on no item, on a plain item or on a sub-menu item means. Posted is
// the state in which a sub-menu stays open after the button is up; the first part deals with
// releases that end it.
mloop_ret_code_t mloop_release_rules(mloop *ml, MenuRoot *mr_under)
{
	MIF.was_item_unposted = 0;
	if (ml->pmret->flags.is_menu_posted && mr_under != nullptr)
	{
		// Set by the sub-menu's loop when the release was on the item that opened it; the event
		// then arrives here and closes the posted state.
		if (ml->pmret->flags.do_unpost_submenu)
		{
			ml->pmret->flags.do_unpost_submenu = 0;
			ml->pmret->flags.is_menu_posted = 0;
			return MENU_MLOOP_RET_LOOP;
		}
		if (ml->med.mi != nullptr && ml->med.mrMi == MENU && ml->med.mi->flags.is_popup)
		{
		}
		else if (ml->med.mi != nullptr && ml->med.mi == ml->pmp->parent_item)
		{
			// The release is on this menu's own parent item, which belongs to the menu above; the
			// flag travels up in pmret together with the event.
			ml->pmret->flags.do_unpost_submenu = 1;
			ml->pmret->rc = MENU_PROPAGATE_EVENT;
			ml->pmret->target_menu = mr_under;
			return MENU_MLOOP_RET_END;
		}
		else if (mr_under != MENU && mr_under != ml->in.mrPopup)
		{
			ml->pmret->flags.is_menu_posted = 0;
			ml->pmret->rc = MENU_PROPAGATE_EVENT;
			ml->pmret->target_menu = mr_under;
			return MENU_MLOOP_RET_END;
		}
		else if (mr_under == ml->in.mrPopup)
		{
			// the release goes on through the rules and into the sub-menu's loop
			MIF.was_item_unposted = 1;
			MIF.do_propagate_event_into_submenu = 1;
		}
		else
			ml->pmret->flags.is_menu_posted = 0;
	}
	if (is_double_click(ml->msi.t0, ml->med.mi, ml->pmp, ml->pmret, ml->pdkp, MIF.has_mouse_moved))
	{
		ml->pmret->rc = MENU_DOUBLE_CLICKED;
		return MENU_MLOOP_RET_END;
	}
	// A release beside the items closes the menu.
	if (ml->med.mi == nullptr)
	{
		ml->pmret->rc = MENU_ABORTED;
		return end_clearing_timestamp(ml);
	}
	if (ml->med.mi->flags.is_popup)
	{
		switch (popup_as_setting(MENU))
		{
		case 0:
			if (MIF.was_item_unposted)
			{
				ml->pmret->flags.is_menu_posted = 0;
				ml->pmret->rc = MENU_UNPOST;
				ml->pmret->target_menu = nullptr;
				MIF.do_popup_now = 0;
			}
			else
			{
				ml->pmret->flags.is_menu_posted = 1;
				ml->pmret->rc = MENU_POST;
				// Left null because the sub-menu may not exist yet; mloop_handle_action_with_mi
				// fills it in after the popup.
				ml->pmret->target_menu = nullptr;
				MIF.do_popup_now = 1;
				// Another item's sub-menu is still open and has to give way to the new one.
				if ((ml->in.mrPopup != nullptr || ml->in.mrPopdown != nullptr) &&
					ml->med.mi != MENU->d->selected_item)
					MIF.do_popdown_now = 1;
			}
			return MENU_MLOOP_RET_NORMAL;
		case 1:
			ml->pmret->rc = MENU_SELECTED;
			return end_clearing_timestamp(ml);
		case 2:
			ml->pmret->rc = MENU_NOP;
			return MENU_MLOOP_RET_NORMAL;
		default:
			ml->pmret->rc = MENU_ABORTED;
			return end_clearing_timestamp(ml);
		}
	}
	ml->pmret->rc = MENU_SELECTED;
	return end_clearing_timestamp(ml);
}

// Runs menu_shortcuts for mr and folds the moving results into MENU_NEWITEM.
void run_shortcuts(mloop *ml, MenuRoot *mr, XEvent *e)
{
	int mx = 0, my = 0;

	menu_shortcuts(mr, ml->pmp, ml->pmret, e, &ml->med.mi, ml->pdkp, &mx, &my);
	if (ml->pmret->rc == MENU_NEWITEM_MOVEMENU)
	{
		move_any_menu(mr, ml->pmp, mx, my);
		ml->pmret->rc = MENU_NEWITEM;
	}
	else if (ml->pmret->rc == MENU_NEWITEM_FIND)
	{
		// The shortcut code leaves it to the pointer which item is meant, so the item is looked up
		// under it.
		ml->med.mi = find_entry(ml->pmp, &ml->med.x_offset, &ml->med.mrMi, None, -1, -1);
		ml->pmret->rc = MENU_NEWITEM;
	}
}

// Codes that leave the loop straight away. MENU_SELECTED is not among them, because a release on a
// sub-menu item still has to pass mloop_release_rules.
bool ends_loop(MenuRC rc)
{
	return rc == MENU_ABORTED || rc == MENU_DOUBLE_CLICKED || rc == MENU_POPDOWN || rc == MENU_TEAR_OFF ||
		rc == MENU_KILL_TEAR_OFF_MENU || rc == MENU_EXEC_CMD;
}

// Turns the current event into a result code in pmret->rc and a target in med.mi and med.mrMi; it
// opens and closes nothing itself. The action stages then work from these values.
mloop_ret_code_t mloop_handle_event(mloop *ml)
{
	XEvent *e = current_event();
	MenuRoot *mr_under = nullptr;

	ml->pmret->rc = MENU_NOP;
	switch (e->type)
	{
	case ButtonRelease:
	{
		MIF.is_button_release = 1;
		ml->med.mi = find_entry(ml->pmp, &ml->med.x_offset, &ml->med.mrMi, e->xbutton.subwindow, e->xbutton.x_root,
			e->xbutton.y_root);
		mr_under = ml->med.mrMi;
		// The first release after a sticky menu opens belongs to the click that opened it and is
		// swallowed once. If the pointer has really moved before, the user is dragging and the
		// release makes a choice.
		if (ml->pmp->flags.is_sticky && !MIF.is_motion_first)
		{
			MIF.is_release_first = 1;
			ml->pmp->flags.is_sticky = 0;
			return MENU_MLOOP_RET_LOOP;
		}
		// Outside the menus there is no item, so the release counts as selected with a null item,
		// which mloop_release_rules turns into MENU_ABORTED.
		if (mr_under != nullptr)
			run_shortcuts(ml, mr_under, e);
		else
			ml->pmret->rc = MENU_SELECTED;
		MenuRC rc = ml->pmret->rc;
		if (rc == MENU_NOP)
			return MENU_MLOOP_RET_LOOP;
		if (ends_loop(rc))
			return MENU_MLOOP_RET_END;
		if (rc == MENU_POPUP)
		{
			MIF.do_popup_and_warp = 1;
			rc = MENU_NEWITEM;
		}
		if (rc == MENU_NEWITEM)
		{
			ml->pmret->flags.is_menu_posted = 0;
			return MENU_MLOOP_RET_NORMAL;
		}
		if (rc == MENU_SELECTED)
			return mloop_release_rules(ml, mr_under);
		return end_clearing_timestamp(ml);
	}
	case ButtonPress:
		// A new press ends the sticky state, so that its release is no longer swallowed.
		ml->pmp->flags.is_sticky = 0;
		return MENU_MLOOP_RET_LOOP;
	case VisibilityNotify:
		return MENU_MLOOP_RET_LOOP;
	case KeyRelease:
		// Releasing this one key is handled like a key press, by falling through; other key
		// releases are dropped.
		if (e->xkey.keycode != MST(MENU)->feel.select_on_release_key)
			return MENU_MLOOP_RET_LOOP;
		/* fall through */
	case KeyPress:
	{
		MIF.is_key_press = 1;
		ml->med.x_offset = menudim_middle_x_offset(&MENU->s->dim);
		if (ml->pmret->flags.is_menu_posted)
		{
			MenuRoot *mr = nullptr;

			ml->pmret->flags.is_menu_posted = 0;
			// While a sub-menu is posted, a key belongs to the menu under the pointer; if that is
			// another one, this loop ends and hands the event over.
			find_entry(ml->pmp, nullptr, &mr, None, -1, -1);
			if (mr != nullptr && mr != MENU)
			{
				ml->pmret->rc = MENU_PROPAGATE_EVENT;
				ml->pmret->target_menu = mr;
				return MENU_MLOOP_RET_END;
			}
			ml->med.mi = MENU->d->selected_item;
			XEvent ev = *e;
			ev.xkey.x_root = ml->med.x_offset;
			ev.xkey.y_root = menuitem_middle_y_offset(ml->med.mi, MST(MENU));
			tev_fake_event(&ev);
			e = current_event();
		}
		run_shortcuts(ml, MENU, e);
		if (ml->pmret->rc != MENU_NOP)
			ml->pmret->flags.is_menu_posted = 0;
		switch (ml->pmret->rc)
		{
		case MENU_SELECTED:
			// A plain item ends the loop at once. For a sub-menu item the style setting decides,
			// as it does for a button release, but value 0 opens it and moves the pointer inside.
			if (ml->med.mi == nullptr || !ml->med.mi->flags.is_popup)
				return MENU_MLOOP_RET_END;
			switch (popup_as_setting(MENU))
			{
			case 0:
				ml->pmret->rc = MENU_POPUP;
				break;
			case 1:
				return MENU_MLOOP_RET_END;
			case 2:
				ml->pmret->rc = MENU_NOP;
				return MENU_MLOOP_RET_NORMAL;
			default:
				ml->pmret->rc = MENU_ABORTED;
				return MENU_MLOOP_RET_END;
			}
			break;
		case MENU_ABORTED:
		case MENU_DOUBLE_CLICKED:
		case MENU_POPDOWN:
		case MENU_TEAR_OFF:
		case MENU_KILL_TEAR_OFF_MENU:
		case MENU_EXEC_CMD:
			return MENU_MLOOP_RET_END;
		default:
			break;
		}
		if ((ml->pmret->rc == MENU_POPUP || ml->pmret->rc == MENU_NEWITEM) && ml->med.mrMi == nullptr)
			ml->med.mrMi = MENU;
		// The pointer follows the selection made by key; otherwise the next motion event would
		// select whatever lies under the old position.
		if (ml->pmret->rc == MENU_NEWITEM && ml->med.mi != nullptr)
			warp_pointer_to_item(ml->med.mrMi, ml->med.mi, False);
		if (ml->pmret->rc == MENU_POPUP && ml->med.mi != nullptr && ml->med.mi->flags.is_popup)
			MIF.do_popup_and_warp = 1;
		return MENU_MLOOP_RET_NORMAL;
	}
	case MotionNotify:
	{
		Window child = None;
		int px = 0, py = 0;
		bool queried = false;

		// Movement beyond the threshold is noted once and then stays noted, which rules out a
		// double click for the rest of this loop.
		if (!MIF.has_mouse_moved)
		{
			query_root_pointer(&child, &px, &py, nullptr);
			queried = true;
			if (abs(px - ml->msi.x_init) > Scr.MoveThreshold || abs(py - ml->msi.y_init) > Scr.MoveThreshold)
				MIF.has_mouse_moved = 1;
		}
		if (queried)
			ml->med.mi = find_entry(ml->pmp, &ml->med.x_offset, &ml->med.mrMi, child, px, py);
		else
			ml->med.mi = find_entry(ml->pmp, &ml->med.x_offset, &ml->med.mrMi, None, -1, -1);
		// While a sub-menu is posted, motion over other menus must not change the selection, so it
		// is treated as being on no item.
		if (ml->pmret->flags.is_menu_posted && ml->med.mrMi != ml->pmret->target_menu)
		{
			ml->med.mi = nullptr;
			ml->med.mrMi = nullptr;
		}
		// Records whether a real movement or a release came first, which tells dragging from
		// clicking; faked motions do not count.
		if (!MIF.is_release_first && !MIF.is_motion_faked && MIF.has_mouse_moved)
			MIF.is_motion_first = 1;
		MIF.is_motion_faked = 0;
		return MENU_MLOOP_RET_NORMAL;
	}
	case Expose:
		XFlush(dpy);
		// The loop takes exposures for other windows as well; those go to the normal dispatcher,
		// so that the windows do not stay blank.
		if (!menu_expose(e, context_fw(ml->pmp)))
			dispatch_event(e);
		return MENU_MLOOP_RET_LOOP;
	case ClientMessage:
		if (e->xclient.format == 32 && e->xclient.message_type == _XA_WM_PROTOCOLS &&
			(Atom)e->xclient.data.l[0] == _XA_WM_DELETE_WINDOW &&
			ml->pmp->tear_off_root_menu_window != nullptr &&
			e->xclient.window == ml->pmp->tear_off_root_menu_window->wins.parent)
		{
			ml->pmret->rc = MENU_KILL_TEAR_OFF_MENU;
			return MENU_MLOOP_RET_END;
		}
		return MENU_MLOOP_RET_NORMAL;
	case EnterNotify:
		return MENU_MLOOP_RET_NORMAL;
	case LeaveNotify:
		if (ml->pmp->tear_off_root_menu_window != nullptr)
		{
			MenuRoot *mr = nullptr;

			// Leaving one window for another menu of the chain also gives a LeaveNotify, so the
			// loop ends only if the pointer is in no menu.
			if (find_entry(ml->pmp, nullptr, &mr, None, -1, -1) == nullptr && mr == nullptr)
			{
				ml->pmret->rc = MENU_ABORTED;
				return MENU_MLOOP_RET_END;
			}
		}
		return MENU_MLOOP_RET_LOOP;
	case UnmapNotify:
		if (ml->pmp->tear_off_root_menu_window != nullptr &&
			e->xunmap.window == ml->pmp->tear_off_root_menu_window->wins.client)
		{
			ml->pmret->rc = MENU_KILL_TEAR_OFF_MENU;
			// The event is put back for the code that handles windows in general, which also has
			// to see the unmap.
			TPutBackEvent(dpy, e);
			return MENU_MLOOP_RET_END;
		}
		return MENU_MLOOP_RET_NORMAL;
	default:
		return MENU_MLOOP_RET_NORMAL;
	}
}

// Must follow the popdown of mrPopup: the menu may have been a copy and be gone, so each place in
// this loop that points to it is cleared.
void forget_submenu(mloop *ml)
{
	if (ml->in.mrPopdown == ml->in.mrPopup)
		ml->in.mrPopdown = nullptr;
	ml->in.mrPopup = nullptr;
	ml->in.mi_with_popup = nullptr;
	MENU->d->submenu_item = nullptr;
}

void mloop_select_item(mloop *ml)
{
	MIF.is_item_entered_by_key_press = MIF.is_key_press;
	ml->med.popup_delay_10ms = 0;
	if (MENU->d->selected_item != nullptr)
	{
		// The previous item's sub-menu is not closed here. It becomes the one waiting to close,
		// with a fresh delay, so that the pointer can cross other items on its way to it.
		if (ml->in.mrPopup != nullptr && ml->in.mrPopdown != ml->in.mrPopup)
		{
			ml->in.mrPopdown = ml->in.mrPopup;
			ml->med.popdown_delay_10ms = 0;
			ml->does_popdown_submenu_overlap = ml->does_submenu_overlap;
			ml->in.mrPopup = nullptr;
		}
		select_menu_item(MENU, MENU->d->selected_item, False, context_fw(ml->pmp));
	}
	select_menu_item(MENU, ml->med.mi, True, context_fw(ml->pmp));
}

// Decides whether the item's sub-menu should open now. Immediate popup, the active area and a
// timer that has run out each lead here, and mostly an older sub-menu still waiting to close holds
// the popup back.
void mloop_wants_popup(mloop *ml, MenuRoot *mrMiPopup)
{
	MenuStyle *ms = MST(MENU);
	bool now = false;

	ml->in.mi_wants_popup = ml->med.mi;
	if (MIF.do_popup_now)
		now = true;
	else if (ms->feel.flags.do_popup_immediately && ml->med.mi != ml->in.miRemovedSubmenu)
		now = MIF.is_key_press || ms->feel.flags.do_popdown_immediately || ml->in.mrPopdown == nullptr;
	else if (pointer_in_active_item_area(ml->med.x_offset, ml->med.mrMi))
	{
		now = MIF.is_key_press || ml->med.mi == ml->in.miRemovedSubmenu || ms->feel.flags.do_popdown_immediately ||
			ml->in.mrPopdown == nullptr;
		// Keeps the next round in the polling loop, where the delays can run out while the pointer
		// rests.
		if (!now)
			MIF.is_pointer_in_active_item_area = 1;
	}
	if (now)
	{
		ml->in.miRemovedSubmenu = nullptr;
		if (ml->in.mrPopup == nullptr || ml->in.mrPopup != mrMiPopup)
		{
			// Only a popup released by the timer loop is carried out in this round. Otherwise
			// do_force_popup sends the next round through the timer loop, which looks for waiting
			// events first and then returns a faked motion with do_popup_now set.
			if (MIF.do_popup_now)
				MIF.do_popup = 1;
			else
				MIF.do_force_popup = 1;
		}
		else if (MIF.do_popup_and_warp)
			warp_pointer_to_item(ml->in.mrPopup, ml->in.mrPopup->s->first, True);
	}
}

// Turns the target and the marks into up to three orders: do_popdown, do_popup and do_menu.
// mloop_handle_action_with_mi carries them out in that order, except that a popdown joined to a
// popup is done inside mloop_do_popup.
mloop_ret_code_t mloop_get_mi_actions(mloop *ml, MenuRoot *mrMiPopup)
{
	MIF.do_popdown = 0;
	MIF.do_popup = 0;
	MIF.do_menu = 0;
	MIF.is_submenu_mapped = 0;
	// The pointer is back on the item whose sub-menu was waiting to close, so the sub-menu is
	// kept.
	if (ml->in.mrPopup == nullptr && ml->in.mrPopdown != nullptr && ml->med.mi == ml->in.mrPopdown->d->parent_item)
	{
		ml->in.mrPopup = ml->in.mrPopdown;
		ml->in.mrPopdown = nullptr;
	}
	// The pointer is inside the open sub-menu, so that menu's own loop takes over.
	if (ml->in.mrPopup != nullptr && ml->med.mrMi == ml->in.mrPopup)
	{
		MIF.do_menu = 1;
		MIF.is_submenu_mapped = 1;
	}
	else if (ml->pmret->rc == MENU_POST)
	{
		if (ml->in.mrPopup == nullptr || ml->in.mrPopup != mrMiPopup)
			MIF.do_popup = 1;
		MIF.do_menu = 1;
		MIF.is_submenu_mapped = 1;
	}
	else if (MIF.do_popup_and_warp)
	{
		if (ml->in.mrPopup == nullptr || ml->in.mrPopup != mrMiPopup)
			MIF.do_popup = 1;
		else
		{
			// The sub-menu is open already; it is raised and entered, not opened again.
			XRaiseWindow(dpy, ml->in.mrPopup->d->window);
			warp_pointer_to_item(ml->in.mrPopup, ml->in.mrPopup->s->first, True);
			MIF.do_menu = 1;
			MIF.is_submenu_mapped = 1;
		}
	}
	else if (ml->med.mi->flags.is_popup && (ml->in.mrPopup == nullptr || ml->in.mrPopup != mrMiPopup))
		mloop_wants_popup(ml, mrMiPopup);
	if (MIF.do_popdown_now)
	{
		MIF.do_popdown = 1;
		MIF.do_popdown_now = 0;
	}
	else if (MIF.do_popup)
	{
		if (ml->in.mrPopup != nullptr && ml->in.mrPopup != mrMiPopup)
		{
			// The old sub-menu is closed in the same step in which the new one opens.
			MIF.do_popdown = 1;
			ml->in.mrPopdown = ml->in.mrPopup;
			ml->med.popdown_delay_10ms = 0;
			ml->does_popdown_submenu_overlap = ml->does_submenu_overlap;
		}
		else if (ml->in.mrPopdown != nullptr && ml->in.mrPopdown != mrMiPopup)
			MIF.do_popdown = 1;
		else if (ml->in.mrPopdown != nullptr && ml->in.mrPopdown == mrMiPopup)
		{
			// The wanted sub-menu is the one waiting to close, so it is taken back and neither
			// order remains.
			ml->in.mrPopup = ml->in.mrPopdown;
			ml->does_submenu_overlap = ml->does_popdown_submenu_overlap;
			ml->in.mrPopdown = nullptr;
			MIF.do_popup = 0;
			MIF.do_popdown = 0;
		}
	}
	return MENU_MLOOP_RET_NORMAL;
}

mloop_ret_code_t mloop_make_popup(mloop *ml)
{
	if (!is_submenu_mapped(MENU, ml->med.mi))
	{
		int x, y, prefer_left;

		update_menu(ml->in.mrPopup, ml->pmp);
		get_prefered_popup_position(MENU, ml->in.mrPopup, &x, &y, &prefer_left);
		// The old sub-menu's window is passed along and is unmapped once the new one is up. The
		// pointer to mrPopup may come back as a copy.
		pop_menu_up(&ml->in.mrPopup, ml->pmp, MENU, ml->med.mi, ml->pmp->pexc, x, y, prefer_left,
			MIF.do_popup_and_warp, &ml->mops, &ml->does_submenu_overlap,
			(ml->in.mrPopdown != nullptr) ? ml->in.mrPopdown->d->window : None);
		ml->in.mi_with_popup = ml->med.mi;
		ml->in.mi_wants_popup = nullptr;
		// A menu that was really opened has this menu as its parent; if not, the popup failed and
		// the loop ends with an error.
		if (ml->in.mrPopup == nullptr || ml->in.mrPopup->d->parent_menu != MENU)
		{
			ml->in.mrPopup = nullptr;
			ml->pmret->rc = MENU_ERROR;
			return MENU_MLOOP_RET_END;
		}
		MENU->d->submenu_item = ml->med.mi;
	}
	return MENU_MLOOP_RET_NORMAL;
}

void mloop_do_popdown(mloop *ml)
{
	if (ml->in.mrPopdown != nullptr)
	{
		// A local pointer is passed because the popdown may set it to null, while the old value is
		// still needed for the comparison below.
		MenuRoot *m = ml->in.mrPopdown;

		pop_menu_down_and_repaint_parent(&m, &ml->does_popdown_submenu_overlap, ml->pmp);
		ml->in.mi_with_popup = nullptr;
		MENU->d->submenu_item = nullptr;
		if (ml->in.mrPopup == ml->in.mrPopdown)
			ml->in.mrPopup = nullptr;
		ml->in.mrPopdown = nullptr;
	}
	MIF.do_popdown = 0;
}

mloop_ret_code_t mloop_do_popup(mloop *ml, MenuRoot **pmrMiPopup)
{
	// This menu is painted before anything opens on top of it, and exposures waiting for it are
	// dropped, since the full paint covers them.
	if (!MENU->d->dflags.is_painted)
	{
		flush_expose(MENU->d->window);
		paint_menu(MENU, nullptr, context_fw(ml->pmp));
	}
	get_popup_options(ml->pmp, ml->med.mi, &ml->mops);
	if (ml->med.mrMi == MENU && ml->med.mi->flags.is_popup && *pmrMiPopup == nullptr &&
		MENU->s->dynamic.missing_submenu_func != nullptr)
	{
		std::string cmd;
		char *name = PeekToken(SkipNTokens(ml->med.mi->action, 1), nullptr);
		const std::string menu_name = (name != nullptr) ? name : "";
		const char *func = MENU->s->dynamic.missing_submenu_func;
		if (functions_is_complex_function(func))
		{
			// Room for the worst case of quoting: each character escaped, two quotes and the end
			// mark. A name of 3 characters gets 3 * 2 + 3 = 9.
			std::string qf(strlen(func) * 2 + 3, '\0');
			std::string qm(menu_name.size() * 2 + 3, '\0');

			QuoteString(qf.data(), func);
			QuoteString(qm.data(), menu_name.c_str());
			cmd = std::string("Function ") + qf.c_str() + " " + qm.c_str();
		}
		else
			cmd = func;
		const bool busy = (Scr.BusyCursor & BUSY_DYNAMICMENU) != 0;
		if (busy)
			GrabEm(CRS_WAIT, GRAB_BUSYMENU);
		// The command goes through a char pointer that is not const, so it is copied into a
		// writable buffer with its own end mark.
		std::vector<char> buf(cmd.begin(), cmd.end());
		buf.push_back('\0');
		// the menu's name comes from the item, with the item's client texts
		size_t mark = begin_client_text_line(ml->med.mi->client_texts);
		__menu_execute_function(ml->pmp->pexc, buf.data());
		end_client_text_line(mark);
		if (busy)
			UngrabEm(GRAB_BUSYMENU);
		*pmrMiPopup = mr_popup_for_mi(MENU, ml->med.mi);
	}
	ml->in.mrPopup = *pmrMiPopup;
	// The menu still does not exist; the item stays selected, but there is no loop to run and
	// nothing that could stay posted.
	if (ml->in.mrPopup == nullptr)
	{
		MIF.do_menu = 0;
		ml->pmret->flags.is_menu_posted = 0;
	}
	else if (mloop_make_popup(ml) == MENU_MLOOP_RET_END)
		return MENU_MLOOP_RET_END;
	// The old sub-menu is taken down after the new one is up; if both are the same menu, it is
	// left open.
	if (MIF.do_popdown)
	{
		if (ml->in.mrPopdown != nullptr && ml->in.mrPopdown != ml->in.mrPopup)
		{
			if (ml->in.mi_with_popup == ml->in.mrPopdown->d->parent_item)
				ml->in.mi_with_popup = nullptr;
			MenuRoot *m = ml->in.mrPopdown;
			pop_menu_down_and_repaint_parent(&m, &ml->does_popdown_submenu_overlap, ml->pmp);
		}
		ml->in.mrPopdown = nullptr;
		MIF.do_popdown = 0;
	}
	if (ml->in.mrPopup != nullptr)
	{
		if (ml->in.mrPopup->d->parent_menu == MENU)
		{
			MenuRoot *mr = nullptr;
			// The new menu may have come up under the pointer, or the pointer may have been
			// warped, so the target is looked up again. Outside the menus the old item is kept.
			MenuItem *mi = find_entry(ml->pmp, &ml->med.x_offset, &mr, None, -1, -1);

			ml->med.mi = (mi != nullptr || mr != nullptr) ? mi : ml->med.mi;
			if (mr != nullptr)
				ml->med.mrMi = mr;
			if (mi != nullptr && mr == ml->in.mrPopup)
			{
				MIF.do_menu = 1;
				MIF.is_submenu_mapped = 1;
			}
		}
		else
		{
			MIF.do_menu = 0;
			MIF.do_popdown = 0;
			ml->in.mrPopup = nullptr;
		}
	}
	return MENU_MLOOP_RET_NORMAL;
}

// Runs the open sub-menu by calling do_menu again, with a loop of its own. pmret is shared by the
// chain, so a final result ends one level after another.
mloop_ret_code_t mloop_do_menu(mloop *ml)
{
	MenuParameters mp;
	XEvent ev;

	memset(&mp, 0, sizeof(mp));
	mp.menu = ml->in.mrPopup;
	mp.pexc = ml->pmp->pexc;
	mp.parent_menu = MENU;
	mp.parent_item = ml->med.mi;
	mp.tear_off_root_menu_window = ml->pmp->tear_off_root_menu_window;
	ml->in.mrPopup->d->dflags.is_tear_off_menu = 0;
	// Set if the menu is on the screen already. do_menu then neither pops it up nor down; this
	// loop stays in charge of closing it.
	mp.flags.is_already_mapped = MIF.is_submenu_mapped;
	mp.flags.is_submenu = 1;
	mp.flags.is_triggered_by_keypress = MIF.do_popup_and_warp;
	mp.pops = &ml->mops;
	mp.ret_paction = ml->pmp->ret_paction;
	mp.screen_origin_x = ml->pmp->screen_origin_x;
	mp.screen_origin_y = ml->pmp->screen_origin_y;
	if (MIF.do_propagate_event_into_submenu)
	{
		// The copy lives in this frame, which outlasts the nested call that reads it.
		ev = *current_event();
		mp.event_propagate_to_submenu = &ev;
	}
	do_menu(&mp, ml->pmret);
	MIF.do_propagate_event_into_submenu = 0;
	switch (ml->pmret->rc)
	{
	case MENU_PROPAGATE_EVENT:
		// The sub-menu gave the event back; the next round takes it again as the current event and
		// checks whom it is meant for.
		MIF.do_recycle_event = 1;
		return MENU_MLOOP_RET_LOOP;
	case MENU_DONE:
	case MENU_ABORTED:
	case MENU_SUBMENU_TORN_OFF:
		ml->pdkp->timestamp = 0;
		return MENU_MLOOP_RET_END;
	default:
		break;
	}
	if (MST(MENU)->feel.flags.do_unmap_submenu_on_popdown && ml->pmret->flags.is_key_press &&
		ml->in.mrPopup != nullptr)
	{
		// Remembering the item keeps the timers from reopening the sub-menu that a key has just
		// closed.
		ml->in.miRemovedSubmenu = ml->in.mrPopup->d->parent_item;
		MenuRoot *m = ml->in.mrPopup;
		pop_menu_down_and_repaint_parent(&m, &ml->does_submenu_overlap, ml->pmp);
		forget_submenu(ml);
	}
	if (ml->pmret->rc == MENU_POPDOWN)
	{
		ml->med.popup_delay_10ms = 0;
		// The next round gets a faked motion, so this menu finds the item under the pointer
		// without waiting.
		MIF.do_force_reposition = 1;
	}
	return MENU_MLOOP_RET_NORMAL;
}

mloop_ret_code_t mloop_handle_action_with_mi(mloop *ml)
{
	MenuRoot *mrMiPopup = nullptr;

	ml->pmret->flags.do_unpost_submenu = 0;
	MIF.is_off_menu_allowed = 0;
	// Entering another item of this menu lifts the block on the one whose sub-menu was closed by
	// key.
	if (ml->med.mrMi == MENU && ml->med.mi != ml->in.miRemovedSubmenu)
		ml->in.miRemovedSubmenu = nullptr;
	// The item is in a menu this loop does not run. For the direct parent a popdown is enough; for
	// a menu further away the event is passed on with its target.
	if (ml->med.mrMi != MENU && ml->med.mrMi != ml->in.mrPopup && ml->med.mrMi != ml->in.mrPopdown)
	{
		if (ml->med.mrMi == ml->pmp->parent_menu)
			ml->pmret->rc = MENU_POPDOWN;
		else
		{
			ml->pmret->rc = MENU_PROPAGATE_EVENT;
			ml->pmret->target_menu = ml->med.mrMi;
		}
		ml->pdkp->timestamp = 0;
		return MENU_MLOOP_RET_END;
	}
	if (ml->med.mrMi == MENU && ml->med.mi != MENU->d->selected_item)
		mloop_select_item(ml);
	else if (ml->med.mi != MENU->d->selected_item && ml->in.mrPopdown != nullptr && ml->med.mrMi == ml->in.mrPopdown)
	{
		// The pointer reached the sub-menu that was waiting to close. It is taken back, and the
		// selection returns to the item it belongs to.
		ml->med.mi = ml->in.mrPopdown->d->parent_item;
		ml->in.mrPopup = ml->in.mrPopdown;
		ml->in.mrPopdown = nullptr;
		ml->does_submenu_overlap = ml->does_popdown_submenu_overlap;
		select_menu_item(MENU, ml->med.mi, True, context_fw(ml->pmp));
	}
	mrMiPopup = mr_popup_for_mi(MENU, ml->med.mi);
	if (mloop_get_mi_actions(ml, mrMiPopup) == MENU_MLOOP_RET_END)
		return MENU_MLOOP_RET_END;
	if (MIF.do_popdown && !MIF.do_popup)
		mloop_do_popdown(ml);
	if (MIF.do_popup && mloop_do_popup(ml, &mrMiPopup) == MENU_MLOOP_RET_END)
		return MENU_MLOOP_RET_END;
	// The posted sub-menu is now known and recorded as the target; if none came up, nothing is
	// posted.
	if (ml->pmret->flags.is_menu_posted)
	{
		if (ml->in.mrPopup != nullptr && ml->pmret->target_menu == nullptr)
			ml->pmret->target_menu = ml->in.mrPopup;
		else if (ml->in.mrPopup == nullptr)
			ml->pmret->flags.is_menu_posted = 0;
	}
	if (MIF.do_menu)
	{
		mloop_ret_code_t r = mloop_do_menu(ml);

		if (r != MENU_MLOOP_RET_NORMAL)
			return r;
	}
	// The sub-menu had slid aside for a sub-menu of its own; with the pointer on an item outside
	// it, it goes back to its place.
	if (ml->in.mrPopup != nullptr && ml->in.mrPopup->d->xanimation != 0)
	{
		MenuRoot *mr = nullptr;
		MenuItem *mi = find_entry(ml->pmp, nullptr, &mr, None, -1, -1);

		if (mi != nullptr && (mi == MENU->d->selected_item || mr != MENU))
			animated_move_back(ml->in.mrPopup, False, context_fw(ml->pmp));
	}
	// The same for this menu: when the pointer enters its passive part, it slides back and takes
	// the pointer along, and a sub-menu waiting to close is closed.
	if (ml->in.mrPopup == nullptr && ml->pmp->parent_menu != nullptr && MENU->d->xanimation != 0 &&
		ml->med.mrMi != nullptr && pointer_in_passive_item_area(ml->med.x_offset, ml->med.mrMi))
	{
		animated_move_back(MENU, True, context_fw(ml->pmp));
		if (ml->in.mrPopdown != nullptr)
		{
			MenuRoot *m = ml->in.mrPopdown;
			pop_menu_down_and_repaint_parent(&m, &ml->does_popdown_submenu_overlap, ml->pmp);
			ml->in.mi_with_popup = nullptr;
			ml->in.mrPopdown = nullptr;
		}
		MIF.do_popdown = 0;
	}
	return MENU_MLOOP_RET_NORMAL;
}

mloop_ret_code_t mloop_handle_action_without_mi(mloop *ml)
{
	ml->pmret->flags.do_unpost_submenu = 0;
	// Nothing is deselected while a sub-menu is posted or the pointer has been found on its way to
	// one.
	if (MENU->d->selected_item == nullptr || MIF.is_off_menu_allowed || ml->pmret->flags.is_menu_posted)
		return MENU_MLOOP_RET_NORMAL;
	if (ml->in.mrPopup == nullptr)
	{
		select_menu_item(MENU, MENU->d->selected_item, False, context_fw(ml->pmp));
		return MENU_MLOOP_RET_NORMAL;
	}
	int x, y, mx, my, mw, mh;
	query_root_pointer(nullptr, &x, &y, nullptr);
	// without a readable geometry the sub-menu stays and the pointer is not taken as on its way to it
	if (!geometry_of(MENU, &mx, &my, &mw, &mh))
		return MENU_MLOOP_RET_NORMAL;
	MenuRootDynamic *sd = ml->in.mrPopup->d;
	// Leaving on a side where the sub-menu does not stick out means that the pointer is not
	// heading for it, so the item is deselected and the sub-menu closed. Leaving on the other
	// sides is allowed until an item is entered again.
	if ((x < mx && !sd->dflags.is_left) || (x > mx + mw && !sd->dflags.is_right) || (y < my && !sd->dflags.is_up) ||
		(y > my + mh && !sd->dflags.is_down))
	{
		select_menu_item(MENU, MENU->d->selected_item, False, context_fw(ml->pmp));
		MenuRoot *m = ml->in.mrPopup;
		pop_menu_down_and_repaint_parent(&m, &ml->does_submenu_overlap, ml->pmp);
		forget_submenu(ml);
	}
	else if (x < mx || x >= mx + mw || y < my || y >= my + mh)
		MIF.is_off_menu_allowed = 1;
	return MENU_MLOOP_RET_NORMAL;
}

// After leaving a sub-menu by key, the pointer goes back to the parent's selected item. If another
// menu lies over that spot, the parent is raised, except when this menu has slid aside.
void mloop_exit_warp_back(mloop *ml)
{
	MenuRoot *parent = ml->pmp->parent_menu;

	if (parent == nullptr || parent->d->selected_item == nullptr)
		return;
	warp_pointer_to_item(parent, parent->d->selected_item, False);
	MenuRoot *mr = nullptr;
	find_entry(ml->pmp, nullptr, &mr, None, -1, -1);
	if (mr != parent && MENU->d->xanimation == 0)
		XRaiseWindow(dpy, parent->d->window);
}

void mloop_exit_select_in_place(mloop *ml, MenuItem *mi, MenuOptions *pops)
{
	saved_pos_hints *s = &last_saved_pos_hints;
	MenuRoot *sub = mr_popup_for_mi(MENU, mi);
	int x, y, w, h;
	XWindowAttributes wa;

	s->flags.is_last_menu_pos_hints_valid = 1;
	s->pos_hints.x_offset = 0;
	s->pos_hints.x_factor = 0;
	s->pos_hints.context_x_factor = 0;
	s->pos_hints.y_factor = 0;
	s->pos_hints.is_relative = 0;
	s->pos_hints.is_menu_relative = 0;
	// Looks for the place in falling order of certainty: where the sub-menu is shown now, then the
	// item's own position hints, then where it would normally open. The menu opened by the action
	// can then appear there.
	if (sub != nullptr && sub->d->window != None && XGetWindowAttributes(dpy, sub->d->window, &wa) &&
		wa.map_state == IsViewable && geometry_of(sub, &x, &y, &w, &h))
	{
		s->pos_hints.x = x;
		s->pos_hints.y = y;
	}
	else if (pops->flags.has_poshints)
		s->pos_hints = pops->pos_hints;
	else if (sub != nullptr)
	{
		int prefer_left;

		get_prefered_popup_position(MENU, sub, &s->pos_hints.x, &s->pos_hints.y, &prefer_left);
	}
	if (pops->flags.do_warp_on_select)
		s->flags.do_warp_title = 1;
}

void mloop_exit_selected(mloop *ml)
{
	char **slot = ml->pmp->ret_paction;
	MenuItem *mi = ml->med.mi;

	if (slot == nullptr)
		return;
	// Texts left from an earlier choice that was not run; the slot and these texts must belong to
	// the same item.
	free(ret_action_client_texts);
	ret_action_client_texts = nullptr;
	// The command is already in the slot. do_menu frees it after running it, so it has to be a
	// heap copy.
	if (ml->pmret->rc == MENU_EXEC_CMD)
		*slot = (*slot != nullptr) ? strdup(*slot) : nullptr;
	else
	{
		free(*slot);
		*slot = (mi != nullptr && mi->action != nullptr) ? strdup(mi->action) : nullptr;
		if (*slot != nullptr && mi->client_texts != nullptr)
			ret_action_client_texts = strdup(mi->client_texts);
	}
	if (*slot != nullptr && mi != nullptr && mi->flags.is_popup)
	{
		MenuOptions mops;

		memset(&mops, 0, sizeof(mops));
		get_popup_options(ml->pmp, mi, &mops);
		if (mops.flags.do_select_in_place)
			mloop_exit_select_in_place(ml, mi, &mops);
		else
			last_saved_pos_hints.flags.do_ignore_pos_hints = 1;
		last_saved_pos_hints.pos_hints.screen_origin_x = ml->pmp->screen_origin_x;
		last_saved_pos_hints.pos_hints.screen_origin_y = ml->pmp->screen_origin_y;
	}
}

// Brings the loop to a defined end: closes both sub-menus, turns the result code into one that
// do_menu understands and clears the selection where the menu may stay open. The order matters,
// since a selection may first become a double click or a tear-off.
void mloop_exit(mloop *ml)
{
	MenuReturn *r = ml->pmret;

	if (ml->in.mrPopdown != nullptr)
	{
		// The flag is 0, so the parent is not repainted on closing.
		int no_repaint = 0;
		MenuRoot *m = ml->in.mrPopdown;

		if (ml->in.mrPopup == ml->in.mrPopdown)
			ml->in.mrPopup = nullptr;
		ml->in.mrPopdown = nullptr;
		pop_menu_down_and_repaint_parent(&m, &no_repaint, ml->pmp);
		MENU->d->submenu_item = nullptr;
	}
	if (r->rc == MENU_SELECTED &&
		is_double_click(ml->msi.t0, ml->med.mi, ml->pmp, r, ml->pdkp, MIF.has_mouse_moved))
		r->rc = MENU_DOUBLE_CLICKED;
	// The tear-off item has no action to hand back. On a menu that is torn off already it closes
	// the menu instead.
	if (r->rc == MENU_SELECTED && ml->med.mi != nullptr && ml->med.mi->func_type == F_TEARMENUOFF)
		r->rc = MENU->d->dflags.is_tear_off_menu ? MENU_KILL_TEAR_OFF_MENU : MENU_TEAR_OFF;
	bool deselect = false;
	switch (r->rc)
	{
	case MENU_DOUBLE_CLICKED:
	case MENU_POPDOWN:
	case MENU_PROPAGATE_EVENT:
		deselect = true;
		if ((MIF.is_key_press || (MIF.is_button_release && r->rc == MENU_POPDOWN)) && r->rc != MENU_DOUBLE_CLICKED)
		{
			// The outermost menu has no parent to return to, so leaving it by key closes it.
			if (!ml->pmp->flags.is_submenu)
				r->rc = MENU_ABORTED;
			mloop_exit_warp_back(ml);
		}
		break;
	case MENU_ABORTED:
	case MENU_TEAR_OFF:
	case MENU_KILL_TEAR_OFF_MENU:
		deselect = true;
		break;
	case MENU_SELECTED:
	case MENU_EXEC_CMD:
		mloop_exit_selected(ml);
		r->rc = MENU_DONE;
		break;
	default:
		break;
	}
	if (deselect && MENU->d->selected_item != nullptr)
		select_menu_item(MENU, MENU->d->selected_item, False, context_fw(ml->pmp));
	// The torn-off sub-menu was taken down by its own do_menu, so it must not be popped down a
	// second time here.
	if (r->rc == MENU_SUBMENU_TORN_OFF)
	{
		ml->in.mrPopup = nullptr;
		MENU->d->submenu_item = nullptr;
	}
	if (ml->in.mrPopup != nullptr)
	{
		int no_repaint = 0;
		MenuRoot *m = ml->in.mrPopup;

		ml->in.mrPopup = nullptr;
		pop_menu_down_and_repaint_parent(&m, &no_repaint, ml->pmp);
		MENU->d->submenu_item = nullptr;
	}
	r->flags.is_key_press = MIF.is_key_press;
}

#undef MIF
#undef MENU

// One round gets an event, turns it into an item or none, and acts on that: selecting, opening or
// closing a sub-menu, or running its loop. State passes between the stages only through the mloop
// record on this stack frame. mloop_exit runs however the loop ends.
void __menu_loop(MenuParameters *pmp, MenuReturn *pmret, double_keypress *pdkp)
{
	mloop ml;

	memset(&ml, 0, sizeof(ml));
	ml.pmp = pmp;
	ml.pmret = pmret;
	ml.pdkp = pdkp;
	mloop_init(&ml);
	for (;;)
	{
		mloop_ret_code_t r = mloop_get_event(&ml);

		if (r == MENU_MLOOP_RET_END)
			break;
		if (r == MENU_MLOOP_RET_LOOP)
			continue;
		r = mloop_handle_event(&ml);
		if (r == MENU_MLOOP_RET_END)
			break;
		if (r == MENU_MLOOP_RET_LOOP)
			continue;
		r = (ml.med.mi != nullptr) ? mloop_handle_action_with_mi(&ml) : mloop_handle_action_without_mi(&ml);
		if (r == MENU_MLOOP_RET_END)
			break;
		XFlush(dpy);
	}
	mloop_exit(&ml);
}

} // namespace

// ---------------------------------------------------------------------------
// One invocation.

void do_menu(MenuParameters *pmp, MenuReturn *pmret)
{
	const Time t0 = tev_get_evtime();
	double_keypress dkp_local = {};
	static double_keypress *pdkp_chain = nullptr;
	double_keypress *pdkp;
	bool has_grabbed = false;
	bool was_popped_up = false;
	int px, py;
	XEvent ev;

	pmret->rc = MENU_NOP;
	if (pmp->flags.is_sticky && !pmp->flags.is_submenu)
		TCheckTypedEvent(dpy, ButtonPress, &ev);
	if (pmp->menu == nullptr)
	{
		pmret->rc = MENU_ERROR;
		return;
	}
	// one double-key record serves the whole chain of sub-menus
	pdkp = (pmp->flags.is_submenu && pdkp_chain != nullptr) ? pdkp_chain : &dkp_local;
	// The record may lie on this stack frame, so the earlier pointer is put back on every return;
	// otherwise the chain would point to a frame that is gone.
	double_keypress *pdkp_saved = pdkp_chain;
	pdkp_chain = pdkp;
	const bool key_press = pmp->flags.is_triggered_by_keypress;
	query_root_pointer(nullptr, &px, &py, nullptr);
	if (!pmp->flags.is_submenu)
	{
		pmp->flags.is_invoked_by_key_press = key_press;
		pmp->flags.is_first_root_menu = (indirect_depth == 0);
	}
	else
		pmp->flags.is_first_root_menu = 0;
	// Only the outermost menu sets the start position and the screen origin; sub-menus get the
	// origin through their parameters.
	if (!pmp->flags.is_submenu && indirect_depth == 0)
	{
		x_start = key_press ? px : -1;
		y_start = key_press ? py : -1;
		pmp->screen_origin_x = pmp->pops->pos_hints.screen_origin_x;
		pmp->screen_origin_y = pmp->pops->pos_hints.screen_origin_y;
	}
	// Options that ask for or forbid the warp come first; without them a menu opened by key moves
	// the pointer onto an item.
	const int do_warp =
		pmp->pops->flags.do_warp_title ? 1 : pmp->pops->flags.do_not_warp ? 0 : (int)key_press;
	if (!pmp->flags.is_already_mapped)
	{
		int prefer_left = 0;
		int x, y;

		update_menu(pmp->menu, pmp);
		if (pmp->flags.is_submenu)
			get_prefered_popup_position(pmp->parent_menu, pmp->menu, &x, &y, &prefer_left);
		else
		{
			if (!GrabEm(CRS_MENU, GRAB_MENU))
			{
				XBell(dpy, 0);
				pmret->rc = MENU_ABORTED;
				pdkp_chain = pdkp_saved;
				return;
			}
			has_grabbed = true;
			tscreen_scr_arg arg;
			int sx, sy, sw, sh;
			arg.xypos.x = px;
			arg.xypos.y = py;
			TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
			// Puts the middle of the first item under the pointer: pointer x 400 and a middle at
			// 60 give 340. Only the left and top edges are checked here; pop_menu_up keeps the
			// whole menu on the screen.
			x = px - menudim_middle_x_offset(&pmp->menu->s->dim);
			y = py - menuitem_middle_y_offset(pmp->menu->s->first, MST(pmp->menu));
			if (x < sx)
				x = sx;
			if (y < sy)
				y = sy;
		}
		if (!pop_menu_up(&pmp->menu, pmp, pmp->parent_menu, nullptr, pmp->pexc, x, y, prefer_left, do_warp,
				pmp->pops, nullptr, None))
		{
			XBell(dpy, 0);
			if (has_grabbed)
				UngrabEm(GRAB_MENU);
			pmret->rc = MENU_ERROR;
			pdkp_chain = pdkp_saved;
			return;
		}
	}
	else
	{
		// The menu was opened by someone else, normally the parent's loop, which also closes it.
		was_popped_up = true;
		if (pmp->tear_off_root_menu_window != nullptr)
		{
			if (!GrabEm(CRS_MENU, GRAB_MENU))
			{
				XBell(dpy, 0);
				pmret->rc = MENU_ABORTED;
				pdkp_chain = pdkp_saved;
				return;
			}
			has_grabbed = true;
		}
		if (key_press)
			warp_pointer_to_item(pmp->menu, pmp->menu->s->first, True);
	}
	// A key double counts for the outermost menu only, so entering a sub-menu ends it.
	if (pmp->flags.is_submenu)
		pdkp->timestamp = 0;
	else
	{
		const XEvent *te = (*pmp->pexc)->x.etrigger;

		if (pmp->flags.is_triggered_by_keypress && te != nullptr)
		{
			pdkp->keystate = te->xkey.state;
			pdkp->keycode = te->xkey.keycode;
		}
		pdkp->timestamp = (key_press && pmp->flags.has_default_action) ? t0 : 0;
	}
	// The outermost menu takes the keyboard for the whole chain and gives it back at the end. The
	// early returns above come before this grab, so they do not have to undo it.
	if (!pmp->flags.is_submenu && indirect_depth == 0)
		MyXGrabKeyboard(dpy);
	bool repeat;
	// Runs once for a normal menu. A torn-off menu stays open after a choice and goes round again,
	// and takes the pointer grab anew each time.
	do
	{
		repeat = false;
		if (!has_grabbed && pmp->tear_off_root_menu_window != nullptr)
		{
			if (!GrabEm(CRS_MENU, GRAB_MENU))
			{
				XBell(dpy, 0);
				pmret->rc = MENU_ABORTED;
				break;
			}
			has_grabbed = true;
		}
		if (pmp->pops->flags.do_tear_off_immediately)
			pmret->rc = MENU_TEAR_OFF;
		else
		{
			if (!pmp->flags.is_submenu)
			{
				XSelectInput(dpy, Scr.NoFocusWin, 0x200003);
				XFlush(dpy);
			}
			__menu_loop(pmp, pmret, pdkp);
			if (!pmp->flags.is_submenu)
			{
				XSelectInput(dpy, Scr.NoFocusWin, 0x200003);
				XFlush(dpy);
			}
		}
		const bool is_tear_off = pmp->menu != nullptr && pmp->menu->d->dflags.is_tear_off_menu;
		bool do_popdown = true;
		switch (pmret->rc)
		{
		case MENU_TEAR_OFF:
			menu_tear_off(pmp->menu);
			// The menu is torn off first and taken down after, because the popdown can destroy it
			// if it is a copy.
			pop_menu_down(&pmp->menu, pmp);
			do_popdown = false;
			break;
		case MENU_SUBMENU_TORN_OFF:
			// The sub-menu now lives on by itself; the menus above it have nothing more to do and
			// close.
			pmret->rc = MENU_ABORTED;
			break;
		case MENU_KILL_TEAR_OFF_MENU:
			if (is_tear_off)
			{
				MenuParameters mp = *pmp;

				do_menu_close_tear_off_menu(pmp->menu, &mp);
				// The menu has been closed and may no longer be used; the tests for null below
				// depend on this.
				pmp->menu = nullptr;
				pmret->rc = MENU_ABORTED;
				do_popdown = false;
			}
			break;
		case MENU_DONE:
		case MENU_DOUBLE_CLICKED:
			if (is_tear_off)
			{
				repeat = true;
				do_popdown = false;
			}
			break;
		default:
			break;
		}
		// Closes only what this call opened: torn-off menus stay, and a menu that was already
		// mapped is left to its opener.
		if (do_popdown && !is_tear_off && !was_popped_up && pmp->menu != nullptr)
			pop_menu_down(&pmp->menu, pmp);
		XFlush(dpy);
		// A chain started and ended by key puts the pointer back where it was, and the current key
		// event gets the same position, so that the code after it sees both agree.
		if (!pmp->flags.is_submenu && x_start >= 0 && y_start >= 0 && pmret->flags.is_key_press &&
			pmret->rc != MENU_TEAR_OFF)
		{
			TWarpPointer(dpy, None, Scr.Root, 0, 0, Scr.MyDisplayWidth, Scr.MyDisplayHeight, x_start, y_start);
			if (current_event()->type == KeyPress)
			{
				XEvent e = *current_event();

				e.xkey.x_root = x_start;
				e.xkey.y_root = y_start;
				tev_fake_event(&e);
			}
		}
		// Tells the parent's loop to end and to forget this sub-menu without closing it again.
		if (pmret->rc == MENU_TEAR_OFF)
			pmret->rc = MENU_SUBMENU_TORN_OFF;
		pdkp->timestamp = 0;
		if (has_grabbed)
		{
			UngrabEm(GRAB_MENU);
			// The rest of a click must not reach the windows below once the grab is gone.
			WaitForButtonsUp(True);
			has_grabbed = false;
		}
		if (!pmp->flags.is_submenu)
		{
			// The action runs only at the outermost level, when the menus are down and the pointer
			// is released, so it can open menus or grab for itself.
			if (pmret->rc == MENU_DONE)
			{
				if (pmp->ret_paction != nullptr && *pmp->ret_paction != nullptr)
				{
					char *texts = ret_action_client_texts;
					size_t mark = begin_client_text_line(texts);

					// Taken over before the action runs, since a menu opened by it stores its own
					// texts in the same variable.
					ret_action_client_texts = nullptr;
					indirect_depth++;
					__menu_execute_function(pmp->pexc, *pmp->ret_paction);
					indirect_depth--;
					end_client_text_line(mark);
					free(texts);
					free(*pmp->ret_paction);
					*pmp->ret_paction = nullptr;
				}
				// The saved position was meant for a menu opened by this action and must not
				// affect a later one.
				last_saved_pos_hints.flags.do_ignore_pos_hints = 0;
				last_saved_pos_hints.flags.is_last_menu_pos_hints_valid = 0;
			}
			if (indirect_depth == 0)
			{
				last_saved_pos_hints.flags.do_ignore_pos_hints = 0;
				last_saved_pos_hints.flags.is_last_menu_pos_hints_valid = 0;
			}
		}
	} while (repeat);
	if (!pmp->flags.is_submenu && indirect_depth == 0)
		MyXUngrabKeyboard(dpy);
	pdkp_chain = pdkp_saved;
}

// ---------------------------------------------------------------------------
// The Menu and Popup commands.

void menu_func(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, Bool fStaysUp)
{
	MenuOptions mops;
	MenuReturn mret;
	MenuParameters mp;
	char *menu_name = nullptr;
	char *ret_action = nullptr;
	const Window w = exc->w.w;
	TarqWindow *const fw = exc->w.fw;

	memset(&mops, 0, sizeof(mops));
	memset(&mret, 0, sizeof(mret));
	// The name is a heap string that belongs to this function. It is freed on each way out, unless
	// set_repeat_data takes it over.
	char *rest = GetNextToken(action, &menu_name);
	if (menu_name == nullptr)
		return;
	rest = get_menu_options(rest, w, fw, nullptr, nullptr, nullptr, &mops);
	while (rest != nullptr && isspace((unsigned char)*rest))
		rest++;
	// What follows the name and the options is the default action, run on a double click. Blanks
	// alone count as none.
	char *default_action = (rest != nullptr && *rest != '\0') ? rest : nullptr;
	MenuRoot *menu = menus_find_menu(menu_name);
	if (menu == nullptr)
	{
		tarq_msg(ERR, "menu_func", "No such menu %s", menu_name);
		free(menu_name);
		return;
	}
	// On 0 the repeat data keeps the name, so the pointer is dropped here and the free at the end
	// does nothing.
	if (set_repeat_data(menu_name, fStaysUp ? REPEAT_MENU : REPEAT_POPUP, nullptr) == 0)
		menu_name = nullptr;
	memset(&mp, 0, sizeof(mp));
	mp.menu = menu;
	// Commands run from the menu may replace the context, so they work on a copy and the caller's
	// context stays as it is.
	const exec_context_t *exc_clone = exc_clone_context(exc, nullptr, 0);
	mp.pexc = &exc_clone;
	mp.pops = &mops;
	mp.ret_paction = &ret_action;
	mp.flags.has_default_action = (default_action != nullptr);
	mp.flags.is_sticky = fStaysUp ? 1 : 0;
	mp.flags.is_triggered_by_keypress = (exc->x.etrigger != nullptr && exc->x.etrigger->type == KeyPress);
	menu->d->dflags.is_tear_off_menu = 0;
	do_menu(&mp, &mret);
	// Uses the copy as well, since it may have been exchanged for one without the window if that
	// was closed meanwhile.
	if (mret.rc == MENU_DOUBLE_CLICKED && default_action != nullptr)
		execute_function(cond_rc, exc_clone, default_action, 0);
	free(ret_action);
	exc_destroy_context(exc_clone);
	free(menu_name);
}

// The menu is sticky: it stays up after the click that opened it.
void CMD_Menu(F_CMD_ARGS)
{
	menu_func(cond_rc, exc, action, True);
}

// The menu is not sticky, so the first release already makes a choice or closes it.
void CMD_Popup(F_CMD_ARGS)
{
	menu_func(cond_rc, exc, action, False);
}
