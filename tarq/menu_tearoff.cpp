// Torn-off menus: a private copy of a menu with a window of its own connection, managed like a client window.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Colorset.h"
#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "safemalloc.h"

#include "eventqueue.h"
#include "events.h"
#include "execcontext.h"
#include "menuroot.h"
#include "menus.h"
#include "misc.h"
#include "screen.h"

namespace {

// The copies alive: they belong to no menu list, only to their windows, until those are closed. The list is
// never destroyed, so that the copies stay reachable up to the very end of the program.
std::vector<MenuRoot *> &torn_off_copies = *new std::vector<MenuRoot *>;

MenuRoot *menu_of_window(Window w)
{
	MenuRoot *mr = nullptr;

	if (w == None || XFindContext(dpy, w, MenuContext, (XPointer *)&mr) == XCNOENT)
	{
		return nullptr;
	}
	return mr;
}

// A context without window: menus run their commands on the window they pick themselves.
const exec_context_t *context_without_window(const exec_context_t *exc)
{
	exec_context_changes_t ecc;

	memset(&ecc, 0, sizeof(ecc));
	ecc.w.fw = nullptr;
	ecc.w.w = None;
	ecc.w.wcontext = C_ROOT;
	if (exc == nullptr)
	{
		return exc_create_context(&ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
	}
	return exc_clone_context(exc, &ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
}

// The hints and names the window manager reads when it manages the copy's window.
void set_window_properties(MenuRoot *copy, const char *name, bool has_position, int x, int y)
{
	Display *d = copy->d->create_dpy != nullptr ? copy->d->create_dpy : dpy;
	const Window w = copy->d->window;
	XTextProperty text;
	char *names[1] = {(char *)name};
	XSizeHints sizes;
	XClassHint classes;
	XWMHints wm;
	Atom protocols[1] = {_XA_WM_DELETE_WINDOW};

	memset(&sizes, 0, sizeof(sizes));
	sizes.flags = PMinSize | PMaxSize | PBaseSize;
	if (has_position)
	{
		sizes.flags |= PPosition;
		sizes.x = x;
		sizes.y = y;
	}
	sizes.min_width = sizes.max_width = copy->s->dim.width;
	sizes.min_height = sizes.max_height = copy->s->dim.height;
	sizes.base_width = 0;
	sizes.base_height = 0;
	classes.res_name = (char *)name;
	classes.res_class = (char *)"tarq_menu";
	memset(&text, 0, sizeof(text));
	if (XStringListToTextProperty(names, 1, &text) == 0)
	{
		text.value = nullptr;
	}
	XSetWMProperties(d, w, text.value != nullptr ? &text : nullptr, text.value != nullptr ? &text : nullptr, nullptr,
		0, &sizes, nullptr, &classes);
	if (text.value != nullptr)
	{
		XFree(text.value);
	}
	memset(&wm, 0, sizeof(wm));
	wm.flags = InputHint;
	wm.input = False;
	XSetWMHints(d, w, &wm);
	XSetWMProtocols(d, w, protocols, 1);
	// the window manager reads these on its own connection: they must have reached the server first
	XSync(d, False);
}

// Manages the copy's window as the map-request handler does for a client that maps its window.
void manage_copy(MenuRoot *copy)
{
	XEvent ev;
	exec_context_changes_t ecc;
	initial_window_options_t opts;
	evh_args_t ea;

	memset(&ev, 0, sizeof(ev));
	ev.xmaprequest.type = MapRequest;
	ev.xmaprequest.send_event = True;
	ev.xmaprequest.display = dpy;
	ev.xmaprequest.parent = Scr.Root;
	ev.xmaprequest.window = copy->d->window;
	tev_fake_event(&ev);
	memset(&ecc, 0, sizeof(ecc));
	ecc.type = EXCT_NULL;
	ecc.x.etrigger = &ev;
	ecc.w.fw = nullptr;
	ecc.w.w = copy->d->window;
	ecc.w.wcontext = C_ROOT;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_ETRIGGER | ECC_FW | ECC_W | ECC_WCONTEXT);

	memset(&opts, 0, sizeof(opts));
	opts.flags.is_menu = 1;
	ea.exc = exc;
	HandleMapRequestKeepRaised(&ea, None, nullptr, &opts);
	exc_destroy_context(exc);
}

} // namespace

char *menu_strip_tear_off_title(MenuRoot *mr)
{
	MenuItem *mi = mr->s->first;

	while (mi != nullptr && (mi->flags.is_separator || mi->flags.is_tear_off_bar))
	{
		mi = mi->next;
	}
	if (mi == nullptr || !mi->flags.is_title || !mi->flags.has_text || mi->next == nullptr)
	{
		return nullptr;
	}
	std::string name;

	for (const char *label : mi->label)
	{
		if (label != nullptr)
		{
			name += label;
			name += ' ';
		}
	}
	if (name.empty())
	{
		return nullptr;
	}
	name.pop_back();
	unlink_item_from_menu(mr, mi);
	menuitem_free(mi);
	return safestrdup(name.c_str());
}

void menu_tear_off(MenuRoot *mr_to_copy)
{
	if (mr_to_copy->d->window != None)
	{
		discard_window_events(mr_to_copy->d->window, SubstructureNotifyMask);
	}
	MenuRoot *copy = clone_menu(mr_to_copy);
	char style_name[32];

	// the copy's address is unique among the records alive, so the style name is unique while the copy lives
	snprintf(style_name, sizeof(style_name), "%lu", (unsigned long)(uintptr_t)copy);
	MenuStyle *ms = menustyle_parse_style(nullptr, nullptr, style_name);
	if (ms == nullptr)
	{
		tarq_msg(ERR, "menu_tear_off", "impossible to create %s menu style", style_name);
		DestroyMenu(copy, 0, 0);
		return;
	}
	menustyle_copy(mr_to_copy->s->ms, ms);
	copy->s->ms = ms;
	ms->usage_count = 0;

	char *title = menu_strip_tear_off_title(copy);
	std::string name = title != nullptr ? title : (copy->s->name != nullptr ? copy->s->name : "");

	free(title);
	for (char &c : name)
	{
		if (c == '\t')
		{
			c = ' ';
		}
	}
	make_menu(copy, 1);
	if (copy->d->create_dpy != dpy)
	{
		// the window of the own connection is found from its id like every menu window
		XSaveContext(dpy, copy->d->window, MenuContext, (XPointer)copy);
	}

	Window root;
	int x = 0, y = 0, width, height, bw, depth;
	const bool has_position =
		menu_get_geometry(mr_to_copy, &root, &x, &y, &width, &height, &bw, &depth) != 0;

	if (has_position)
	{
		XMoveWindow(copy->d->create_dpy != nullptr ? copy->d->create_dpy : dpy, copy->d->window, x, y);
	}
	set_window_properties(copy, name.c_str(), has_position, x, y);
	torn_off_copies.push_back(copy);
	manage_copy(copy);
}

void menu_enter_tear_off_menu(const exec_context_t *exc)
{
	TarqWindow *fw = exc->w.fw;
	MenuRoot *mr = (fw != nullptr) ? menu_of_window(fw->wins.client) : nullptr;

	if (mr == nullptr)
	{
		return;
	}
	const exec_context_t *exc2 = context_without_window(exc);
	MenuParameters mp;
	MenuOptions mops;
	MenuReturn mret;
	char *ret_action = nullptr;

	memset(&mp, 0, sizeof(mp));
	memset(&mops, 0, sizeof(mops));
	memset(&mret, 0, sizeof(mret));
	mp.menu = mr;
	mp.pexc = &exc2;
	mp.tear_off_root_menu_window = fw;
	mp.pops = &mops;
	mp.ret_paction = &ret_action;
	mp.flags.is_already_mapped = 1;
	mr->d->dflags.is_tear_off_menu = 1;
	do_menu(&mp, &mret);
	free(ret_action);
	exc_destroy_context(exc2);
}

void menu_close_tear_off_menu(TarqWindow *fw)
{
	MenuRoot *mr = (fw != nullptr) ? menu_of_window(fw->wins.client) : nullptr;

	if (mr == nullptr)
	{
		return;
	}
	const exec_context_t *exc = context_without_window(nullptr);
	MenuParameters mp;

	memset(&mp, 0, sizeof(mp));
	mp.menu = mr;
	mp.pexc = &exc;
	do_menu_close_tear_off_menu(mr, &mp);
	exc_destroy_context(exc);
}

void do_menu_close_tear_off_menu(MenuRoot *mr, MenuParameters *pmp)
{
	MenuStyle *ms = mr->s->ms;

	torn_off_copies.erase(std::remove(torn_off_copies.begin(), torn_off_copies.end(), mr), torn_off_copies.end());
	pop_menu_down(&mr, pmp);
	menustyle_free(ms);
	if (mr != nullptr)
	{
		mr->s->ms = menustyle_get_default_style();
		DestroyMenu(mr, 0, 0);
	}
}

int menu_redraw_transparent_tear_off_menu(TarqWindow *fw, Bool pr_only)
{
	MenuRoot *mr = (fw != nullptr && fw->flags.is_tear_off_menu) ? menu_of_window(fw->wins.client) : nullptr;

	if (mr == nullptr)
	{
		return 0;
	}
	MenuStyle *ms = mr->s->ms;

	if (!ms->look.flags.has_menu_cset || ms->look.cset.menu < 0)
	{
		return 0;
	}
	colorset_t *cs = &Colorset[ms->look.cset.menu];
	const bool is_parent_relative = cs->pixmap == ParentRelative;
	const bool is_root_transparent =
		cs->pixmap != None && (cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN);

	if (!is_parent_relative && !is_root_transparent)
	{
		return 0;
	}
	if (pr_only && !is_parent_relative)
	{
		return 0;
	}
	return UpdateBackgroundTransparency(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height, cs, Pdepth,
		ms->look.inactive_gcs.fore_gc, True);
}
