// Pager mirror of the window manager: window, desk and viewport records kept up to date from module packets.
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <unordered_map>
#include <vector>

#include "ColorUtils.h"
#include "Colorset.h"
#include "Parse.h"
#include "tlist.h"
#include "Picture.h"
#include "Strings.h"
#include "TScreen.h"
#include "pager.h"
#include "safemalloc.h"

// Keeps a local copy of the window manager's windows and desks in step with the packets it sends.
// process_message picks a handler by packet type; the handler finds its record through
// window_index, changes the fields first, and then calls the drawing functions, which work from
// those fields. Records are owned by the list from Start to last_window, while window_index and
// view_index hold plain pointers into it, so a record has to leave both indexes before it is
// freed. The configured colours, when set, win over those in the packets.
PagerWindow *Start;
PagerWindow *FocusWin;
DeskInfo *Desks;
PagerStringList string_list;
ScreenInfo Scr;
// Colours of the last focus packet, kept so that list_focus can tell a change of colour from a
// repeat.
Pixel focus_pix, focus_fore_pix;
Pixel win_back_pix, win_fore_pix, win_hi_back_pix, win_hi_fore_pix;
// Nonzero when the matching pair of pixels above was configured; otherwise the colours come from
// the packets.
int win_pix_set, win_hi_pix_set;
// Decides which window id a background packet must carry to concern the pager, see
// list_property_change.
int Swallowed;
Window BalloonView;

namespace {

// A word, a sign-extended int, a 16-bit and a 32-bit field of a body at a byte offset.
unsigned long body_word(const unsigned long *body, int off)
{
	// Copying bytes instead of casting the pointer keeps the read valid at offsets that are not
	// aligned for the type.
	unsigned long v;
	memcpy(&v, (const char *)body + off, sizeof(v));
	return v;
}

int body_int(const unsigned long *body, int off)
{
	// The cut to int keeps the low 32 bits, so a word of 4294967295 and a word of -1 both read as
	// -1, and negative coordinates survive either way.
	return (int)(long)body_word(body, off);
}

unsigned body_u16(const unsigned long *body, int off)
{
	uint16_t v;
	memcpy(&v, (const char *)body + off, sizeof(v));
	return v;
}

// The list's last record and the record of each client window: a window coming or going in a burst of thousands
// is found and linked without a walk of the list.
PagerWindow *last_window;
std::unordered_map<Window, PagerWindow *> window_index;

// Looks up without operator[], which would insert an empty entry for an unknown window. NULL means
// no record, and the handlers treat that as a normal case.
PagerWindow *find_window(Window w)
{
	auto it = window_index.find(w);
	return it == window_index.end() ? NULL : it->second;
}

// The record of each miniature window, for the events on them.
std::unordered_map<Window, PagerWindow *> view_index;

void replace_string(char **s, const char *text)
{
	// A new record has NULL here, which free accepts. Clearing the pointer next means the freed
	// text can't be reached through the record.
	free(*s);
	*s = NULL;
	CopyString(s, text);
}

int is_set(const PagerWindow *t, cwf_field f)
{
	return cwf_get(t->flags, f) != 0;
}

// The shown rectangle of an iconified window: its icon, or hidden when there is none.
void take_icon_geometry(PagerWindow *t)
{
	t->x = t->icon_x;
	t->y = t->icon_y;
	t->width = t->icon_width;
	t->height = t->icon_height;
	// Reads the flags and icon fields, so both must be up to date before the call. A record that
	// has had no icon packet yet has size 0 from calloc and is therefore hidden.
	if (is_set(t, CWF_IS_ICON_SUPPRESSED) || t->icon_width == 0 || t->icon_height == 0)
	{
		// The lowest 16-bit coordinate, far outside the viewport; the size is left as it is.
		t->x = -32768;
		t->y = -32768;
	}
}

void take_frame_geometry(PagerWindow *t)
{
	t->x = t->frame_x;
	t->y = t->frame_y;
	t->width = t->frame_width;
	t->height = t->frame_height;
}

// Copies a configure body into the record. The shown rectangle is chosen last because that choice
// depends on the flags and frame fields copied before it.
void handle_config_win_package(PagerWindow *t, const unsigned long *cfg)
{
	Window w = body_word(cfg, CWP_W);
	// A fresh record has None here and takes the window id; a record that already belongs to
	// another window is left wholly unchanged.
	if (t->w != None && t->w != w)
	{
		fprintf(stderr, "%s: Error: Internal window list corrupt\n", MyName);
		return;
	}
	t->w = w;
	t->frame = body_word(cfg, CWP_FRAME);
	t->frame_x = body_int(cfg, CWP_FRAME_X);
	t->frame_y = body_int(cfg, CWP_FRAME_Y);
	t->frame_width = body_int(cfg, CWP_FRAME_WIDTH);
	t->frame_height = body_int(cfg, CWP_FRAME_HEIGHT);
	t->desk = body_int(cfg, CWP_DESK);
	t->title_height = (int)body_u16(cfg, CWP_TITLE_HEIGHT);
	t->border_width = (int)body_u16(cfg, CWP_BORDER_WIDTH);
	t->icon_w = body_word(cfg, CWP_ICON_W);
	t->icon_pixmap_w = body_word(cfg, CWP_ICON_PIXMAP_W);
	memcpy(t->flags, (const char *)cfg + CWP_FLAGS, sizeof(t->flags));
	memcpy(&t->allowed_actions, (const char *)cfg + CWP_ALLOWED_ACTIONS, sizeof(t->allowed_actions));
	if (win_pix_set)
	{
		t->text = win_fore_pix;
		t->back = win_back_pix;
	}
	else
	{
		t->text = body_word(cfg, CWP_TEXT_PIXEL);
		t->back = body_word(cfg, CWP_BACK_PIXEL);
	}
	if (is_set(t, CWF_IS_ICONIFIED))
	{
		// The body brings no icon geometry to this function, so the values of the last icon packet
		// are used again.
		take_icon_geometry(t);
	}
	else
	{
		take_frame_geometry(t);
	}
}

void list_add(const unsigned long *body)
{
	// A second record for the same window would leave the first one in the list with no index
	// entry leading to it.
	if (find_window(body[0]) != NULL)
	{
		return;
	}
	// Zeroed memory gives the record None for its windows and NULL for its strings, which the None
	// and free checks elsewhere rely on.
	PagerWindow *t = (PagerWindow *)calloc(1, sizeof(PagerWindow));
	if (t == NULL)
	{
		return;
	}
	list_append(Start, last_window, t);
	window_index[body[0]] = t;
	// The record must be filled before AddNewWindow, which gets nothing but the record to work
	// from.
	handle_config_win_package(t, body);
	AddNewWindow(t);
}

void list_configure(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		// An unknown window is added, so add and configure packets can share this handler and
		// arrive in either order.
		list_add(body);
		return;
	}
	// Saved first because the next call overwrites t->desk; a window that stays on its desk is
	// just moved or resized.
	int old_desk = t->desk;
	handle_config_win_package(t, body);
	if (t->desk == old_desk)
	{
		MoveResizePagerView(t, 0);
	}
	else
	{
		ChangeDeskForWindow(t, t->desk);
	}
}

void list_destroy(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	// The index entry, the list link and the views go before the memory does, as each of them
	// leads to this record. destroy_view also takes the views out of view_index.
	window_index.erase(body[0]);
	list_unlink(Start, last_window, t);
	destroy_view(&t->PagerView);
	destroy_view(&t->IconView);
	if (FocusWin == t)
	{
		// Without this the next focus packet would call Hilight on freed memory.
		FocusWin = NULL;
	}
	free(t->res_class);
	free(t->res_name);
	free(t->window_name);
	free(t->icon_name);
	free(t->window_label);
	free(t);
}

} // namespace

// Maps an event's window back to its record. The optional is_icon_view is written on success and
// left untouched when NULL is returned.
PagerWindow *window_of_view(Window view, int *is_icon_view)
{
	auto it = view_index.find(view);
	if (view == None || it == view_index.end())
	{
		return NULL;
	}
	if (is_icon_view != NULL)
	{
		*is_icon_view = it->second->IconView == view;
	}
	return it->second;
}

// Registers a miniature window so that window_of_view can find it; destroy_view is the counterpart
// that removes the entry.
void view_made(PagerWindow *t, Window view)
{
	if (view != None)
	{
		view_index[view] = t;
	}
}

// Takes the address of the field so that it can be reset to None, which makes a second call on the
// same field do nothing.
void destroy_view(Window *view)
{
	if (*view == None)
	{
		return;
	}
	view_index.erase(*view);
	XDestroyWindow(dpy, *view);
	*view = None;
}

namespace {

void list_focus(const unsigned long *body)
{
	Pixel back = win_hi_pix_set ? win_hi_back_pix : body[4];
	Pixel fore = win_hi_pix_set ? win_hi_fore_pix : body[3];
	int changed = (back != focus_pix || fore != focus_fore_pix);
	focus_pix = back;
	focus_fore_pix = fore;
	PagerWindow *t = find_window(body[0]);
	// Repeated focus on the same window is dropped unless the colours differ; then the window is
	// switched off and on again below to show them.
	if (t == FocusWin && !changed)
	{
		return;
	}
	if (FocusWin != NULL)
	{
		Hilight(FocusWin, 0);
	}
	// This is NULL when focus went to a window without a record, and then nothing stays
	// highlighted.
	FocusWin = t;
	if (FocusWin != NULL)
	{
		Hilight(FocusWin, 1);
	}
}

// Shows the label of the current desk as the pager window's names.
void name_pager_window(const char *name)
{
	// With Pdefault the root window stands in as Pager_w during start-up, and the root must not be
	// renamed.
	if (Scr.Pager_w != None && Scr.Pager_w != Scr.Root)
	{
		XStoreName(dpy, Scr.Pager_w, name);
		XSetIconName(dpy, Scr.Pager_w, name);
	}
}

// Loads the single desk record of follow mode from the settings of the new desk.
void reload_followed_desk(int old_desk, int new_desk)
{
	// Desks is indexed by desk number minus desk1, so moving the range first makes entry 0 stand
	// for the new desk.
	desk1 = desk2 = new_desk;
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		if (t->desk == old_desk || t->desk == new_desk)
		{
			// The window's own desk number hasn't changed; passing it again lets the views be
			// rebuilt against the moved range, for windows leaving view as well as those entering
			// it.
			ChangeDeskForWindow(t, t->desk);
		}
	}
	// FindDeskStrings yields the node before the wanted one, so item is NULL when the desk has no
	// settings of its own.
	PagerStringList *item = FindDeskStrings(new_desk)->next;
	free(Desks[0].label);
	if (item != NULL && item->label != NULL)
	{
		Desks[0].label = safestrdup(item->label);
	}
	else
	{
		// The longest text, "Desk -2147483648", takes 16 characters and the terminator, so 32 is
		// enough.
		char buf[32];
		snprintf(buf, sizeof(buf), "Desk %d", new_desk);
		Desks[0].label = safestrdup(buf);
	}
	name_pager_window(Desks[0].label);
	if (Desks[0].bgPixmap != NULL)
	{
		PDestroyTarqPicture(dpy, Desks[0].bgPixmap);
		Desks[0].bgPixmap = NULL;
	}
	free(Desks[0].Dcolor);
	Desks[0].Dcolor = NULL;

	int cs = item ? item->colorset : -1;
	int bcs = item ? item->ballooncolorset : -1;
	int hcs = item ? item->highcolorset : -1;
	// A negative colorset means none was given for this desk, and the global one is tried instead;
	// it may be negative too.
	if (cs < 0)
	{
		cs = globalcolorset;
	}
	Desks[0].colorset = cs;
	if (cs >= 0)
	{
		change_colorset(cs);
	}
	else if (Desks[0].w != None)
	{
		if (item != NULL && item->bgPixmap != NULL)
		{
			Desks[0].bgPixmap = item->bgPixmap;
			// Desks[0] now holds the picture alongside its first holder, so the count rises to
			// match the PDestroyTarqPicture call at the next desk change.
			Desks[0].bgPixmap->count++;
			XSetWindowBackgroundPixmap(dpy, Desks[0].w, Desks[0].bgPixmap->picture);
		}
		else if (item != NULL && item->Dcolor != NULL)
		{
			XSetWindowBackground(dpy, Desks[0].w, GetColor(item->Dcolor));
		}
		else if (PixmapBack != NULL)
		{
			Desks[0].bgPixmap = PixmapBack;
			PixmapBack->count++;
			XSetWindowBackgroundPixmap(dpy, Desks[0].w, PixmapBack->picture);
		}
		else
		{
			XSetWindowBackground(dpy, Desks[0].w, GetColor(PagerBack));
		}
	}
	// Stored as a separate copy even when a colorset is in use, because the next desk change frees
	// it.
	Desks[0].Dcolor = safestrdup((item != NULL && item->Dcolor != NULL) ? item->Dcolor : PagerBack);
	// The range tests come first so that Colorset is not indexed with a bad number. A
	// ParentRelative title keeps its see-through background.
	if ((cs < 0 || cs >= nColorsets || Colorset[cs].pixmap != ParentRelative) && Desks[0].title_w != None)
	{
		XSetWindowBackground(dpy, Desks[0].title_w, GetColor(Desks[0].Dcolor));
	}
	if (bcs < 0)
	{
		bcs = globalballooncolorset;
	}
	if (hcs < 0)
	{
		hcs = globalhighcolorset;
	}
	Desks[0].ballooncolorset = bcs;
	Desks[0].highcolorset = hcs;
	// Each distinct colorset is applied once: with desk 3, balloon 3 and highlight 5, set 3 was
	// done above and just 5 follows.
	if (bcs >= 0 && bcs != cs)
	{
		change_colorset(bcs);
	}
	if (hcs >= 0 && hcs != cs && hcs != bcs)
	{
		change_colorset(hcs);
	}
	if (Desks[0].w != None)
	{
		// Changing a background attribute doesn't repaint a window, so it is cleared to make the
		// new one visible.
		XClearWindow(dpy, Desks[0].w);
	}
	if (Desks[0].title_w != None)
	{
		XClearWindow(dpy, Desks[0].title_w);
	}
}

void change_desk(int new_desk)
{
	int old_desk = Scr.CurrentDesk;
	Scr.CurrentDesk = new_desk;
	// In follow mode the one desk record is reloaded; otherwise the records stay and the pager's
	// name alone changes.
	if (fAlwaysCurrentDesk && old_desk != new_desk)
	{
		reload_followed_desk(old_desk, new_desk);
	}
	else if (!fAlwaysCurrentDesk)
	{
		if (new_desk >= desk1 && new_desk <= desk2)
		{
			name_pager_window(Desks[new_desk - desk1].label);
		}
		else
		{
			char buf[32];
			snprintf(buf, sizeof(buf), "Desk %d", new_desk);
			name_pager_window(buf);
		}
	}
	MovePage(1);
	// In follow mode desk1 has already moved: going from desk 2 to 5 gives -3 for the old desk and
	// 0 for the new, so DrawGrid is handed indexes with no desk behind them.
	DrawGrid(old_desk - desk1, 1, None, NULL);
	DrawGrid(Scr.CurrentDesk - desk1, 1, None, NULL);
	MoveStickyWindow(0, 1);
	Hilight(FocusWin, 1);
}

void list_new_desk(const unsigned long *body)
{
	change_desk(body_int(body, 0));
}

void list_new_page(const unsigned long *body)
{
	Scr.Vx = body_int(body, 0);
	// Offsets are in bytes, so with eight-byte words 8 is word 1 and 40 is word 5. The viewport is
	// stored before change_desk, whose MovePage call should see the new position.
	Scr.Vy = body_int(body, 8);
	if (body_int(body, 16) != Scr.CurrentDesk)
	{
		change_desk(body_int(body, 16));
	}
	int across = body_int(body, 40);
	int down = body_int(body, 48);
	if (across != Scr.VxPages || down != Scr.VyPages)
	{
		// the counts held as a desktop size line holds them, keeping the viewport just read
		int vx = Scr.Vx;
		int vy = Scr.Vy;
		// Viewport and desk are settled before this, so ReConfigure works with the new page counts
		// and the position from the packet.
		pager_desktop_size(&Scr, across, down);
		Scr.Vx = vx;
		Scr.Vy = vy;
		ReConfigure();
	}
	MovePage(0);
	MoveStickyWindow(1, 0);
	Hilight(FocusWin, 1);
}

void list_raise(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	if (t->PagerView != None)
	{
		XRaiseWindow(dpy, t->PagerView);
	}
	if (t->IconView != None)
	{
		XRaiseWindow(dpy, t->IconView);
	}
}

void list_lower(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	if (t->PagerView != None)
	{
		XLowerWindow(dpy, t->PagerView);
	}
	// Lowered after the view so that the highlight of the current page ends up beneath it. The
	// range test guards the index: with desk1 2, desk 3 is entry 1.
	if (HilightDesks && t->desk >= desk1 && t->desk <= desk2 && Desks[t->desk - desk1].CPagerWin != None)
	{
		XLowerWindow(dpy, Desks[t->desk - desk1].CPagerWin);
	}
	if (t->IconView != None)
	{
		XLowerWindow(dpy, t->IconView);
	}
}

void list_iconify(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	t->frame = body[1];
	t->icon_x = body_int(body, 24);
	t->icon_y = body_int(body, 32);
	t->icon_width = body_int(body, 40);
	t->icon_height = body_int(body, 48);
	// Set for both packet types that lead here, so an icon location alone also marks the window as
	// iconified.
	cwf_set(t->flags, CWF_IS_ICONIFIED, 1);
	take_icon_geometry(t);
	if (t->w == Scr.Pager_w)
	{
		// The packet is about the pager itself, so balloons switch to the setting for its icon;
		// list_deiconify switches back.
		ShowBalloons = ShowIconBalloons;
	}
	MoveResizePagerView(t, 1);
}

void list_deiconify(const unsigned long *body, unsigned long size)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	cwf_set(t->flags, CWF_IS_ICONIFIED, 0);
	// The size counts four header words, so 15 means 11 body words, just enough for offset 80,
	// which is word 10. A shorter packet leaves the last known frame geometry in use.
	if (size > 14)
	{
		t->frame_x = body_int(body, 56);
		t->frame_y = body_int(body, 64);
		t->frame_width = body_int(body, 72);
		t->frame_height = body_int(body, 80);
	}
	take_frame_geometry(t);
	if (t->w == Scr.Pager_w)
	{
		ShowBalloons = ShowPagerBalloons;
	}
	MoveResizePagerView(t, 1);
}

// Both views of a record cleared with exposures, so that they are drawn again.
void refresh_views(PagerWindow *t)
{
	if (t->PagerView != None)
	{
		// A zero width and height reach to the window's edges, and True asks for the Expose event
		// that triggers the drawing.
		XClearArea(dpy, t->PagerView, 0, 0, 0, 0, True);
	}
	if (t->IconView != None)
	{
		XClearArea(dpy, t->IconView, 0, 0, 0, 0, True);
	}
}

int shows_mini_icon(const PagerWindow *t)
{
	return MiniIcons && t->mini_icon.picture != None;
}

void list_window_name(const unsigned long *body, unsigned long type)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	// The text follows three words of window ids and the like, in the same place as in the other
	// string packets.
	const char *text = (const char *)&body[3];
	switch (type)
	{
	case M_RES_CLASS:
		replace_string(&t->res_class, text);
		break;
	case M_RES_NAME:
		replace_string(&t->res_name, text);
		break;
	default:
		replace_string(&t->window_name, text);
		break;
	}
	// A view that shows a mini icon doesn't depend on the name, so it needs no redraw.
	if (smallFont != NULL && t->icon_name != NULL && !shows_mini_icon(t))
	{
		refresh_views(t);
	}
	// The None test matters because a record without views has None in both fields and would match
	// an unset BalloonView.
	if (ShowBalloons && BalloonView != None && (BalloonView == t->PagerView || BalloonView == t->IconView))
	{
		// Worked out before the balloon is unmapped, so that it doesn't depend on what unmapping
		// does to BalloonView.
		int is_icon_view = (BalloonView == t->IconView);
		UnmapBalloonWindow();
		MapBalloonWindow(t, is_icon_view);
	}
}

void list_icon_name(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	replace_string(&t->icon_name, (const char *)&body[3]);
	if (smallFont != NULL && t->icon_name != NULL && !shows_mini_icon(t))
	{
		refresh_views(t);
	}
}

void list_mini_icon(const unsigned long *body)
{
	PagerWindow *t = find_window(body[0]);
	if (t == NULL)
	{
		return;
	}
	// Plain ids and sizes are stored; list_destroy releases none of these pictures.
	t->mini_icon.width = (unsigned)body[3];
	t->mini_icon.height = (unsigned)body[4];
	t->mini_icon.depth = (unsigned)body[5];
	t->mini_icon.picture = body[6];
	t->mini_icon.mask = body[7];
	t->mini_icon.alpha = body[8];
	if (MiniIcons && t->mini_icon.picture != None)
	{
		refresh_views(t);
	}
}

void list_restack(const unsigned long *body, unsigned long size)
{
	// The size includes four header words and each window takes three body words, the first being
	// its id. A size of 10 leaves 6 words, so ids sit at 0 and 3.
	unsigned long words = size - 4;
	std::vector<Window> views;
	for (unsigned long i = 0; i < words; i += 3)
	{
		PagerWindow *t = find_window(body[i]);
		if (t != NULL && t->IconView != None)
		{
			views.push_back(t->IconView);
		}
	}
	if (!views.empty())
	{
		// XRestackWindows wants siblings listed from top to bottom, so icon views go in one call
		// and the views of each desk in another.
		XRestackWindows(dpy, views.data(), (int)views.size());
	}
	for (int d = 0; d < ndesks; d++)
	{
		views.clear();
		for (unsigned long i = 0; i < words; i += 3)
		{
			PagerWindow *t = find_window(body[i]);
			if (t != NULL && t->desk == desk1 + d && t->PagerView != None)
			{
				views.push_back(t->PagerView);
			}
		}
		if (!views.empty())
		{
			XRestackWindows(dpy, views.data(), (int)views.size());
		}
	}
}

// Runs once the window list is complete and puts the views in the real stacking order. XQueryTree
// lists children from bottom to top, so raising each in turn leaves the topmost window's views on
// top.
void list_end(void)
{
	Window root, parent, *children = NULL;
	unsigned n = 0;
	if (!XQueryTree(dpy, Scr.Root, &root, &parent, &children, &n))
	{
		return;
	}
	// The records shown by each frame or icon window, in the list's order, so that the root's children are matched
	// in one pass instead of a walk of the list for each.
	std::unordered_map<Window, std::vector<PagerWindow *>> shown_by;
	for (PagerWindow *t = Start; t != NULL; t = t->next)
	{
		const Window keys[] = {t->frame, t->icon_w, t->icon_pixmap_w};
		for (Window k : keys)
		{
			if (k == None)
			{
				continue;
			}
			std::vector<PagerWindow *> &v = shown_by[k];
			// One record's keys are added in a row, so comparing with the last entry is enough to
			// avoid a duplicate, as when icon_w equals icon_pixmap_w.
			if (v.empty() || v.back() != t)
			{
				v.push_back(t);
			}
		}
	}
	for (unsigned i = 0; i < n; i++)
	{
		auto it = shown_by.find(children[i]);
		if (it == shown_by.end())
		{
			continue;
		}
		for (PagerWindow *t : it->second)
		{
			if (t->PagerView != None)
			{
				XRaiseWindow(dpy, t->PagerView);
			}
			if (t->IconView != None)
			{
				XRaiseWindow(dpy, t->IconView);
			}
		}
	}
	if (children != NULL)
	{
		XFree(children);
	}
}

void list_config_info(const unsigned long *body)
{
	char *line = (char *)&body[3];
	char *rest;
	char *token = PeekToken(line, &rest);
	if (token == NULL)
	{
		return;
	}
	if (strcasecmp(token, "Colorset") == 0)
	{
		change_colorset(LoadColorset(rest));
	}
	else if (strcasecmp(token, "XineramaConfig") == 0)
	{
		TScreenConfigureModule(rest);
	}
	else if (strcasecmp(token, "DesktopName") == 0)
	{
		int desk;
		char *name;
		if (GetIntegerArguments(rest, &name, &desk, 1) != 1)
		{
			return;
		}
		SetDeskLabel(desk, name);
		// Follow mode has the single entry 0, so a label is redrawn there if it belongs to the
		// current desk.
		if (fAlwaysCurrentDesk)
		{
			if (desk == Scr.CurrentDesk)
			{
				DrawGrid(0, 1, None, NULL);
			}
		}
		else if (desk >= desk1 && desk <= desk2)
		{
			DrawGrid(desk - desk1, 1, None, NULL);
		}
	}
}

void list_property_change(const unsigned long *body)
{
	if (body[0] == PROPERTY_KIND_BACKGROUND)
	{
		// An unswallowed pager reacts to packets with window 0, a swallowed one to those naming
		// its own window.
		if ((!Swallowed && body[2] == 0) || (Swallowed && body[2] == Scr.Pager_w))
		{
			update_pr_transparent_windows();
		}
	}
	else if (body[0] == PROPERTY_KIND_SWALLOWED && body[2] == Scr.Pager_w)
	{
		Swallowed = (int)body[1];
	}
}

void list_reply(const unsigned long *body)
{
	if (strcmp((const char *)&body[3], "ScrollDone") == 0)
	{
		// Lets do_scroll send what piled up: if 5 and 7 were asked for while a scroll waited, the
		// next command carries 12.
		HandleScrollDone();
	}
}

} // namespace

// Runs one handler per packet. Types without a case are ignored, and the body is not kept after
// the call.
void process_message(TarqPacket *packet)
{
	const unsigned long *body = packet->body;
	switch (packet->type)
	{
	case M_NEW_PAGE:
		list_new_page(body);
		break;
	case M_NEW_DESK:
		list_new_desk(body);
		break;
	case M_RAISE_WINDOW:
		list_raise(body);
		break;
	case M_LOWER_WINDOW:
		list_lower(body);
		break;
	case M_FOCUS_CHANGE:
		list_focus(body);
		break;
	case M_DESTROY_WINDOW:
		list_destroy(body);
		break;
	case M_ICONIFY:
	case M_ICON_LOCATION:
		list_iconify(body);
		break;
	case M_DEICONIFY:
		list_deiconify(body, packet->size);
		break;
	case M_RES_CLASS:
	case M_RES_NAME:
	case M_VISIBLE_NAME:
		list_window_name(body, packet->type);
		break;
	case M_END_WINDOWLIST:
		list_end();
		break;
	case M_CONFIG_INFO:
		list_config_info(body);
		break;
	case M_MINI_ICON:
		list_mini_icon(body);
		break;
	case M_RESTACK:
		list_restack(body, packet->size);
		break;
	case M_ADD_WINDOW:
	case M_CONFIGURE_WINDOW:
		list_configure(body);
		break;
	case MX_VISIBLE_ICON_NAME:
		list_icon_name(body);
		break;
	case MX_PROPERTY_CHANGE:
		list_property_change(body);
		break;
	case MX_REPLY:
		list_reply(body);
		break;
	default:
		break;
	}
}
