// Menu definitions: the menu list, items and their label markers and hotkeys, instances, destruction, rebuilding and style changes.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ColorUtils.h"
#include "ColorsetBackground.h"
#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TScreen.h"
#include "safemalloc.h"

#include "builtins.h"
#include "expand.h"
#include "functable.h"
#include "functions.h"
#include "menuroot.h"
#include "menus.h"
#include "misc.h"
#include "screen.h"

// Builds, finds, copies, rebuilds and destroys menus, which hang on the list headed here. A menu
// pairs a static record, shared by its instances and counted by copies, with a dynamic record per
// instance for its window and links. Definition lines pass through the marker scanner and the
// hotkey scanner to become items, and changes set is_updated. The rebuild comes later, in
// update_menu, which calls make_menu to join continuation parts, size the items and make the
// window. Adding items, rebuilding and restyling are refused while usage_count is above zero,
// since the item list is then in use.
MenuInfo Menus;

namespace {

// Counts the principal instance too: copy_menu_root refuses once ten instances share one static
// record.
constexpr int MAX_MENU_COPIES = 10;

TarqPictureAttributes plain_picture_attributes()
{
	TarqPictureAttributes fpa;

	memset(&fpa, 0, sizeof(fpa));
	return fpa;
}

// Marker handler for pictures. Returning 0 means the slot is already taken, and scanForStrings
// then leaves the marked text in the label; returning 1 removes it. An item holds one '*' picture
// and two '%' icons, a menu one side picture.
int scan_for_pixmap(char *text, char delimiter, string_context_t *context)
{
	TarqPicture *p;

	if (context->type == SCTX_MENU_ITEM)
	{
		MenuItem *mi = context->u.menu_item;

		if (delimiter == '*' && mi->picture != nullptr)
		{
			return 0;
		}
		if (delimiter == '%' && mi->lpicture[0] != nullptr && mi->lpicture[1] != nullptr)
		{
			return 0;
		}
	}
	else if (context->u.menu_root->s->sidePic != nullptr)
	{
		return 0;
	}
	p = PCacheTarqPicture(dpy, Scr.NoFocusWin, nullptr, text, plain_picture_attributes());
	if (p == nullptr)
	{
		tarq_msg(WARN, "scanForPixmap", "Couldn't load image from %s", text);
		// A picture that fails to load still returns 1, so the marker vanishes from the label
		// instead of showing as a file name.
		return 1;
	}
	if (context->type == SCTX_MENU_ITEM)
	{
		MenuItem *mi = context->u.menu_item;

		if (delimiter == '*')
		{
			mi->picture = p;
		}
		else
		{
			// The first '%' marker fills slot 0 and the second slot 1; a third was turned away
			// above.
			mi->lpicture[mi->lpicture[0] == nullptr ? 0 : 1] = p;
		}
		mi->flags.has_picture = 1;
	}
	else
	{
		context->u.menu_root->s->sidePic = p;
	}
	return 1;
}

// Handles '^' in menu names, where the context is a menu root. The first colour wins: a later
// marker returns 0 and stays in the name as text.
int scan_for_color(char *text, char delimiter, string_context_t *context)
{
	MenuRoot *mr = context->u.menu_root;

	(void)delimiter;
	if (mr->s->flags.has_side_color)
	{
		return 0;
	}
	mr->s->sideColor = GetColor(text);
	mr->s->flags.has_side_color = 1;
	return 1;
}

// The entry with delimiter 0 ends the table; scanForStrings stops its search there.
const string_def_t item_label_markers[] = {
	{'*', scan_for_pixmap},
	{'%', scan_for_pixmap},
	{0, nullptr},
};

const string_def_t menu_name_markers[] = {
	{'@', scan_for_pixmap},
	{'^', scan_for_color},
	{0, nullptr},
};

void link_menu_front(MenuRoot *mr)
{
	mr->d->next_menu = Menus.all;
	Menus.all = mr;
}

// Walks pointers to the links rather than the menus, so removing the head needs no special case.
// Returns false when the menu is not listed, as for a result of clone_menu that was not linked.
bool unlink_menu(MenuRoot *mr)
{
	for (MenuRoot **pp = &Menus.all; *pp != nullptr; pp = &(*pp)->d->next_menu)
	{
		if (*pp == mr)
		{
			*pp = mr->d->next_menu;
			mr->d->next_menu = nullptr;
			return true;
		}
	}
	return false;
}

bool is_in_menu_list(MenuRoot *mr)
{
	for (MenuRoot *m = Menus.all; m != nullptr; m = m->d->next_menu)
	{
		if (m == mr)
		{
			return true;
		}
	}
	return false;
}

void free_item_list(MenuRoot *mr)
{
	MenuItem *mi = mr->s->first;

	while (mi != nullptr)
	{
		// The successor must be read before menuitem_free releases the item that holds it.
		MenuItem *next = mi->next;

		menuitem_free(mi);
		mi = next;
	}
	mr->s->first = nullptr;
	mr->s->last = nullptr;
	mr->s->items = 0;
}

// Accepts a null word as no match, so callers can pass a token that was absent from the line.
bool is_word(const char *s, const char *word)
{
	return s != nullptr && strcasecmp(s, word) == 0;
}

} // namespace

// Zeroes the record without freeing anything, so it has to run before the first menu is created;
// menus linked earlier would be lost.
void menus_init(void)
{
	memset(&Menus, 0, sizeof(Menus));
}

// Matches principal instances only, those whose original_menu is themselves, so further instances
// sharing the name are passed over. New menus are linked at the front, so of two with equal names
// the newer is found. Returns null for a null name.
MenuRoot *menus_find_menu(const char *name)
{
	if (name == nullptr)
	{
		return nullptr;
	}
	for (MenuRoot *mr = Menus.all; mr != nullptr; mr = mr->d->next_menu)
	{
		if (!mr->d->dflags.is_destroyed && mr->d->original_menu == mr && mr->s->name != nullptr &&
			StrEquals(mr->s->name, name))
		{
			return mr;
		}
	}
	return nullptr;
}

// Returns the last part of a continuation chain, and through pmrPrior the part before it, which is
// null when the menu has no continuation.
MenuRoot *FollowMenuContinuations(MenuRoot *mr, MenuRoot **pmrPrior)
{
	MenuRoot *prior = nullptr;

	if (mr == nullptr)
	{
		if (pmrPrior)
		{
			*pmrPrior = nullptr;
		}
		return nullptr;
	}
	while (mr->d->continuation_menu != nullptr)
	{
		prior = mr;
		mr = mr->d->continuation_menu;
	}
	if (pmrPrior)
	{
		*pmrPrior = prior;
	}
	return mr;
}

// Edits the string in place and only ever shortens it, so the buffer needs no spare room. With the
// item markers, "Open%open.xpm%" hands "open.xpm" to the handler and leaves "Open", while "50**"
// becomes "50*".
void scanForStrings(char *instring, const string_def_t *defs, string_context_t *context)
{
	char *s = instring;

	while (*s != 0)
	{
		const string_def_t *def = nullptr;

		for (const string_def_t *d = defs; d->delimiter != 0; d++)
		{
			if (d->delimiter == *s)
			{
				def = d;
				break;
			}
		}
		if (def == nullptr)
		{
			s++;
			continue;
		}
		const char delim = *s;

		if (s[1] == delim)
		{
			// a doubled delimiter outside a marked text is one literal character
			memmove(s, s + 1, strlen(s + 1) + 1);
			s++;
			continue;
		}
		std::string text;
		char *p = s + 1;
		bool is_closed = false;

		while (*p != 0)
		{
			if (*p == delim)
			{
				// Inside a marked text a doubled delimiter is one literal character: "%a%%b%" is a
				// single marker with the text "a%b". Two icons therefore need something between
				// their markers.
				if (p[1] == delim)
				{
					text += delim;
					p += 2;
					continue;
				}
				is_closed = true;
				break;
			}
			text += *p;
			p++;
		}
		// Without a closing delimiter the character is ordinary text, and scanning goes on right
		// behind it.
		if (!is_closed)
		{
			s++;
			continue;
		}
		if (def->string_handler(text.data(), delim, context))
		{
			// s stays put, because the text that followed the marker has moved to this position
			// and still has to be scanned.
			memmove(s, p + 1, strlen(p + 1) + 1);
		}
		else
		{
			s = p + 1;
		}
	}
}

// Takes the first single '&' as the hotkey mark and removes it; the offset then points at the
// hotkey character. "E&xit" becomes "Exit" with offset 1. A doubled '&' collapses to one literal
// character and the search continues behind it.
void scanForHotkeys(MenuItem *mi, int column)
{
	char *txt = mi->label[column];

	if (txt == nullptr)
	{
		return;
	}
	for (char *s = txt; *s != 0; s++)
	{
		if (*s != '&')
		{
			continue;
		}
		if (s[1] == '&')
		{
			memmove(s, s + 1, strlen(s + 1) + 1);
			continue;
		}
		mi->hotkey_coffset = (int)(s - txt);
		mi->hotkey_column = (char)column;
		// An '&' at the end of the label marks no character, so it is removed without giving a
		// hotkey.
		mi->flags.has_hotkey = s[1] != 0;
		mi->flags.is_hotkey_automatic = 0;
		memmove(s, s + 1, strlen(s + 1) + 1);
		return;
	}
}

MenuItem *menuitem_create(void)
{
	MenuItem *mi = (MenuItem *)safemalloc(sizeof(MenuItem));

	memset(mi, 0, sizeof(MenuItem));
	return mi;
}

// Frees the item and the strings and pictures it owns, but does not touch its neighbours. The
// caller must have unlinked it, or be discarding the whole list.
void menuitem_free(MenuItem *mi)
{
	if (mi == nullptr)
	{
		return;
	}
	for (char *&l : mi->label)
	{
		free(l);
	}
	free(mi->action);
	free(mi->client_texts);
	PDestroyTarqPicture(dpy, mi->picture);
	PDestroyTarqPicture(dpy, mi->lpicture[0]);
	PDestroyTarqPicture(dpy, mi->lpicture[1]);
	free(mi);
}

MenuItem *menuitem_clone(MenuItem *mi)
{
	MenuItem *c = menuitem_create();

	// The raw copy brings over sizes, flags and offsets but also the owned pointers. Each of those
	// is replaced below by a duplicate; one left shared would be freed twice, once with each item.
	memcpy(c, mi, sizeof(MenuItem));
	c->next = nullptr;
	c->prev = nullptr;
	c->flags.was_deselected = 0;
	c->action = mi->action ? safestrdup(mi->action) : nullptr;
	c->client_texts = mi->client_texts ? safestrdup(mi->client_texts) : nullptr;
	for (int i = 0; i < 3; i++)
	{
		c->label[i] = mi->label[i] ? safestrdup(mi->label[i]) : nullptr;
	}
	c->picture = PCloneTarqPicture(mi->picture);
	c->lpicture[0] = PCloneTarqPicture(mi->lpicture[0]);
	c->lpicture[1] = PCloneTarqPicture(mi->lpicture[1]);
	return c;
}

// Links the item but does not count it: callers add one to items themselves. With do_replace_title
// the item goes to the front, taking the place of a leading title if there is one.
void append_item_to_menu(MenuRoot *mr, MenuItem *mi, int do_replace_title)
{
	MenuRootStatic *s = mr->s;

	if (s->first == nullptr)
	{
		s->first = mi;
		s->last = mi;
		mi->next = nullptr;
		mi->prev = nullptr;
		return;
	}
	if (do_replace_title)
	{
		MenuItem *old = s->first;

		if (old->flags.is_title)
		{
			mi->next = old->next;
			if (old->next != nullptr)
			{
				old->next->prev = mi;
			}
			else
			{
				s->last = mi;
			}
			menuitem_free(old);
			// Balances the caller's increment: a menu of 3 items drops to 2 here and is back at 3
			// once the new title is counted.
			s->items--;
		}
		else
		{
			mi->next = old;
			old->prev = mi;
		}
		mi->prev = nullptr;
		s->first = mi;
		return;
	}
	mi->prev = s->last;
	mi->next = nullptr;
	s->last->next = mi;
	s->last = mi;
}

// Unlike append_item_to_menu this adjusts the item count itself. The item is not freed and belongs
// to the caller afterwards.
void unlink_item_from_menu(MenuRoot *mr, MenuItem *mi)
{
	if (mi->prev != nullptr)
	{
		mi->prev->next = mi->next;
	}
	else
	{
		mr->s->first = mi->next;
	}
	if (mi->next != nullptr)
	{
		mi->next->prev = mi->prev;
	}
	else
	{
		mr->s->last = mi->prev;
	}
	mi->next = nullptr;
	mi->prev = nullptr;
	mr->s->items--;
}

// Flattens a menu and its continuation parts into one list. The items leading from one part to the
// next are skipped, since the destination has no parts to lead to.
void clone_menu_item_list(MenuRoot *dest_mr, MenuRoot *src_mr)
{
	for (MenuRoot *part = src_mr; part != nullptr; part = part->d->continuation_menu)
	{
		for (MenuItem *mi = part->s->first; mi != nullptr; mi = mi->next)
		{
			if (mi->flags.is_continuation)
			{
				continue;
			}
			append_item_to_menu(dest_mr, menuitem_clone(mi), 0);
			dest_mr->s->items++;
		}
	}
}

// Turns one definition line into an item, or into a dynamic action of the menu. Does nothing for a
// menu in use. With fNoPlus a wholly empty line adds nothing; without it, such a line becomes a
// separator with the action Nop.
void AddToMenu(MenuRoot *mr, char *item, char *action, int fPixmapsOk, int fNoPlus, int is_continuation_item)
{
	char *token = nullptr;
	char *option = nullptr;
	char *rest;
	MenuItem *mi;
	int do_replace_title = 0;
	string_context_t ctx;
	short func_type = 0;

	if (mr == nullptr || mr->s->usage_count > 0)
	{
		return;
	}
	if (fNoPlus && (item == nullptr || *item == 0) && (action == nullptr || *action == 0))
	{
		return;
	}
	if (item == nullptr)
	{
		item = (char *)"";
	}
	// These three labels, in any letter case, set a property of the menu and add no item. A new
	// value replaces the old one, and an empty or blank action clears it.
	if (is_word(item, "DynamicPopupAction") || is_word(item, "DynamicPopdownAction") ||
		is_word(item, "MissingSubmenuFunction"))
	{
		char **target = is_word(item, "DynamicPopupAction")	  ? &mr->s->dynamic.popup_action
			: is_word(item, "DynamicPopdownAction") ? &mr->s->dynamic.popdown_action
								: &mr->s->dynamic.missing_submenu_func;

		free(*target);
		*target = (action != nullptr && *action != 0) ? stripcpy(action) : nullptr;
		if (*target != nullptr && **target == 0)
		{
			free(*target);
			*target = nullptr;
		}
		return;
	}
	if (action == nullptr || *action == 0)
	{
		action = (char *)"Nop";
	}
	rest = GetNextToken(action, &token);
	GetNextToken(rest, &option);
	mi = menuitem_create();
	// A "title top" action puts the item at the front of a menu that already has items, replacing
	// a title found there. In an empty menu it is appended like any other.
	if (mr->s->first != nullptr && is_word(token, "title") && is_word(option, "top"))
	{
		do_replace_title = 1;
	}
	free(token);
	free(option);
	append_item_to_menu(mr, mi, do_replace_title);
	mi->action = stripcpy(action);
	// The item owns this string, and menuitem_free releases it.
	mi->client_texts = running_client_texts();

	// cut the label into three columns at tabs; the last column takes the rest with tabs as spaces
	std::string label(item);
	std::string columns[3];
	size_t pos = 0;

	for (int i = 0; i < 3; i++)
	{
		// Once a column has taken the rest of the label, pos is one past its size, which ends the
		// loop. "Open\tCtrl+O\tx\ty" gives "Open", "Ctrl+O" and "x y", the last after its tab is
		// turned into a space.
		if (pos > label.size())
		{
			break;
		}
		size_t tab = (i < 2) ? label.find('\t', pos) : std::string::npos;

		if (tab == std::string::npos)
		{
			columns[i] = label.substr(pos);
			pos = label.size() + 1;
		}
		else
		{
			columns[i] = label.substr(pos, tab - pos);
			pos = tab + 1;
		}
	}
	for (char &c : columns[2])
	{
		if (c == '\t')
		{
			c = ' ';
		}
	}
	ctx.type = SCTX_MENU_ITEM;
	ctx.u.menu_item = mi;
	for (int i = 0; i < 3; i++)
	{
		if (columns[i].empty())
		{
			continue;
		}
		mi->label[i] = safestrdup(columns[i].c_str());
		if (fPixmapsOk)
		{
			// Markers go before the hotkey search, so an '&' within a picture name is not taken
			// for a hotkey and the offset counts characters of the final label.
			scanForStrings(mi->label[i], item_label_markers, &ctx);
		}
		if (!mi->flags.has_hotkey)
		{
			scanForHotkeys(mi, i);
			// With no '&' hotkey, the first column with text left lends its first character as an
			// automatic one. has_hotkey is then set, so later columns are not searched and an '&'
			// in them stays as text.
			if (!mi->flags.has_hotkey && *mi->label[i] != 0)
			{
				mi->hotkey_coffset = 0;
				mi->hotkey_column = (char)i;
				mi->flags.has_hotkey = 1;
				mi->flags.is_hotkey_automatic = 1;
			}
		}
		// A column that held nothing but markers is empty by now. It is dropped, so a label is
		// either null or has at least one character.
		if (*mi->label[i] == 0)
		{
			free(mi->label[i]);
			mi->label[i] = nullptr;
		}
		else
		{
			mi->flags.has_text = 1;
		}
		mi->label_strlen[i] = mi->label[i] ? (int)strlen(mi->label[i]) : 0;
	}
	mi->flags.is_continuation = is_continuation_item ? 1 : 0;
	find_func_t(mi->action, &func_type, nullptr);
	mi->func_type = func_type;
	switch (func_type)
	{
	case F_POPUP:
		mi->flags.is_popup = 1;
		mi->flags.is_menu = 1;
		break;
	case F_MENU:
	case F_WINDOWLIST:
		mi->flags.is_menu = 1;
		break;
	case F_TITLE:
		mi->flags.is_title = 1;
		break;
	default:
		break;
	}
	// An item with neither text nor picture is drawn as a line, whatever its action: a tear-off
	// bar for F_TEARMENUOFF, otherwise a separator. This also covers a title without a label, and
	// a label that was just a picture that failed to load.
	if (!mi->flags.has_text && !mi->flags.has_picture)
	{
		if (func_type == F_TEARMENUOFF)
		{
			mi->flags.is_tear_off_bar = 1;
			mi->flags.is_separator = 0;
		}
		else
		{
			mi->flags.is_separator = 1;
			mi->flags.is_tear_off_bar = 0;
		}
		mi->flags.is_title = 0;
	}
	mi->flags.is_selectable =
		(mi->flags.has_text || mi->flags.has_picture || mi->flags.is_tear_off_bar) && !mi->flags.is_title;
	mr->s->items++;
	mr->s->flags.is_updated = 1;
}

void add_another_menu_item(char *action)
{
	MenuRoot *mr;
	char *label = nullptr;
	char *rest;

	if (Scr.last_added_item.type != ADDED_MENU)
	{
		return;
	}
	// "+" lines go to the last continuation part, so that new items follow those already there.
	mr = FollowMenuContinuations((MenuRoot *)Scr.last_added_item.item, nullptr);
	if (mr == nullptr)
	{
		return;
	}
	if (mr->s->usage_count > 0)
	{
		tarq_msg(ERR, "add_another_menu_item", "menu is in use");
		return;
	}
	rest = GetNextToken(action, &label);
	AddToMenu(mr, label, rest, 1, 0, 0);
	free(label);
}

MenuRoot *NewMenuRoot(const char *name)
{
	MenuRoot *mr = (MenuRoot *)safemalloc(sizeof(MenuRoot));
	string_context_t ctx;

	mr->s = (MenuRootStatic *)safemalloc(sizeof(MenuRootStatic));
	mr->d = (MenuRootDynamic *)safemalloc(sizeof(MenuRootDynamic));
	memset(mr->s, 0, sizeof(MenuRootStatic));
	memset(mr->d, 0, sizeof(MenuRootDynamic));
	mr->s->name = safestrdup(name ? name : "");
	ctx.type = SCTX_MENU_ROOT;
	ctx.u.menu_root = mr;
	scanForStrings(mr->s->name, menu_name_markers, &ctx);
	mr->s->ms = menustyle_get_default_style();
	mr->d->original_menu = mr;
	mr->s->copies = 1;
	mr->s->flags.is_updated = 1;
	mr->d->window = None;
	link_menu_front(mr);
	return mr;
}

// Makes another instance of the same menu: items, name and sizes are shared through the static
// record, while window and selection are its own. Returns null for a null menu or at the copy
// limit. Use clone_menu for independent items.
MenuRoot *copy_menu_root(MenuRoot *mr)
{
	MenuRoot *tmp;

	if (mr == nullptr || mr->s->copies >= MAX_MENU_COPIES)
	{
		return nullptr;
	}
	tmp = (MenuRoot *)safemalloc(sizeof(MenuRoot));
	tmp->d = (MenuRootDynamic *)safemalloc(sizeof(MenuRootDynamic));
	memset(tmp->d, 0, sizeof(MenuRootDynamic));
	tmp->s = mr->s;
	mr->s->copies++;
	tmp->d->original_menu = mr->d->original_menu;
	tmp->d->continuation_menu = mr->d->continuation_menu;
	// Linked directly behind its source, so the walks over the menu list reach it as well.
	tmp->d->next_menu = mr->d->next_menu;
	mr->d->next_menu = tmp;
	tmp->d->window = None;
	return tmp;
}

// Makes an independent menu with its own items, name, picture and colour; just the style pointer
// is shared. The result is not linked into the menu list and its original_menu stays null, so
// menus_find_menu does not see it. The pop-up and pop-down actions are left out.
MenuRoot *clone_menu(MenuRoot *mr)
{
	MenuRoot *clone = (MenuRoot *)safemalloc(sizeof(MenuRoot));

	clone->d = (MenuRootDynamic *)safemalloc(sizeof(MenuRootDynamic));
	memset(clone->d, 0, sizeof(MenuRootDynamic));
	clone->s = (MenuRootStatic *)safemalloc(sizeof(MenuRootStatic));
	memcpy(clone->s, mr->s, sizeof(MenuRootStatic));
	clone->s->name = safestrdup(mr->s->name ? mr->s->name : "");
	clone->s->copies = 1;
	clone->s->usage_count = 0;
	clone->s->dynamic.popup_action = nullptr;
	clone->s->dynamic.popdown_action = nullptr;
	clone->s->dynamic.missing_submenu_func =
		mr->s->dynamic.missing_submenu_func ? safestrdup(mr->s->dynamic.missing_submenu_func) : nullptr;
	if (mr->s->flags.has_side_color)
	{
		clone->s->sideColor = tarqlib_clone_color(mr->s->sideColor);
	}
	clone->s->sidePic = PCloneTarqPicture(mr->s->sidePic);
	clone->s->first = nullptr;
	clone->s->last = nullptr;
	clone->s->items = 0;
	clone_menu_item_list(clone, mr);
	return clone;
}

// Removes one instance, and the shared static record with the last one. Returns 0 for a null or
// refused menu, otherwise 1. After 1 the pointer is dead, unless do_recreate was set and this was
// the last instance: then the emptied menu stays listed under its name.
int DestroyMenu(MenuRoot *mr, int do_recreate, int is_command_request)
{
	bool is_listed;

	if (mr == nullptr)
	{
		return 0;
	}
	// A menu in use may still lose a surplus instance when the request is internal, but never its
	// last one, and a command is refused outright.
	if (mr->s->usage_count > 0 && (is_command_request || mr->s->copies == 1))
	{
		tarq_msg(ERR, "DestroyMenu", "Menu %s is in use", mr->s->name);
		return 0;
	}
	is_listed = is_in_menu_list(mr);
	if (is_listed && mr->s->copies > 1 && mr->d->original_menu == mr)
	{
		MenuRoot *heir = nullptr;

		// the first other instance becomes the principal one, so the menu stays findable by name
		for (MenuRoot *m = Menus.all; m != nullptr && heir == nullptr; m = m->d->next_menu)
		{
			if (m != mr && m->d->original_menu == mr)
			{
				heir = m;
			}
		}
		// The heir's own original_menu is changed here too, to itself, which is what
		// menus_find_menu takes as the mark of the principal instance.
		for (MenuRoot *m = Menus.all; m != nullptr; m = m->d->next_menu)
		{
			if (m != mr && m->d->original_menu == mr)
			{
				m->d->original_menu = heir;
			}
		}
	}
	mr->s->copies--;
	if (mr->d->stored_item.stored != None)
	{
		XFreePixmap(dpy, mr->d->stored_item.stored);
		// Cleared as well as freed, because the recreate path below keeps this dynamic record in
		// use.
		memset(&mr->d->stored_item, 0, sizeof(mr->d->stored_item));
	}
	if (mr->s->copies == 0)
	{
		free_item_list(mr);
		if (do_recreate)
		{
			// The emptied menu counts as one instance again. Pointers to the freed items and to
			// related menus are reset, while the window, name, side picture and dynamic actions
			// are kept.
			mr->s->copies = 1;
			mr->d->selected_item = nullptr;
			mr->d->continuation_menu = nullptr;
			mr->d->parent_menu = nullptr;
			mr->d->parent_item = nullptr;
			mr->s->flags.is_updated = 1;
			return 1;
		}
	}
	if (is_listed)
	{
		unlink_menu(mr);
	}
	if (Scr.last_added_item.type == ADDED_MENU && Scr.last_added_item.item == mr)
	{
		// a following "+" line must not reach a freed menu
		set_last_added_item(ADDED_NONE, nullptr);
	}
	if (mr->d->window != None)
	{
		// A window made on a connection of its own is destroyed through it, and the connection is
		// then closed. The context entry is removed through the main connection.
		Display *d = mr->d->create_dpy ? mr->d->create_dpy : dpy;

		XDeleteContext(dpy, mr->d->window, MenuContext);
		XDestroyWindow(d, mr->d->window);
		XFlush(d);
		XFlush(dpy);
		if (d != dpy)
		{
			XCloseDisplay(d);
		}
		mr->d->window = None;
	}
	if (mr->s->copies == 0)
	{
		free(mr->s->dynamic.popup_action);
		free(mr->s->dynamic.popdown_action);
		free(mr->s->dynamic.missing_submenu_func);
		free(mr->s->name);
		PDestroyTarqPicture(dpy, mr->s->sidePic);
		if (mr->s->flags.has_side_color)
		{
			tarqlib_free_colors(dpy, &mr->s->sideColor, 1, True);
		}
		free(mr->s);
	}
	free(mr->d);
	free(mr);
	return 1;
}

// Undoes a split into continuation parts: the items of each part move back to the first one, and
// the emptied part is destroyed. The item leading to the next part is removed first, or it would
// end up in the middle of the list.
void merge_continuation_menus(MenuRoot *mr)
{
	while (mr->d->continuation_menu != nullptr)
	{
		MenuRoot *cont = mr->d->continuation_menu;
		MenuItem *more = mr->s->last;

		if (more != nullptr && more->flags.is_continuation)
		{
			unlink_item_from_menu(mr, more);
			menuitem_free(more);
		}
		if (cont->s->first != nullptr)
		{
			if (mr->s->last != nullptr)
			{
				mr->s->last->next = cont->s->first;
				cont->s->first->prev = mr->s->last;
			}
			else
			{
				mr->s->first = cont->s->first;
			}
			mr->s->last = cont->s->last;
			mr->s->items += cont->s->items;
		}
		// The items now belong to the joined menu. Emptying the part's list keeps DestroyMenu from
		// freeing them, and detaching its continuation leaves the next part to the following pass.
		cont->s->first = nullptr;
		cont->s->last = nullptr;
		cont->s->items = 0;
		mr->d->continuation_menu = cont->d->continuation_menu;
		cont->d->continuation_menu = nullptr;
		if (Scr.last_added_item.type == ADDED_MENU && Scr.last_added_item.item == cont)
		{
			// "+" lines that went to the last part now go to the joined menu
			set_last_added_item(ADDED_MENU, mr);
		}
		// Comes after the last-added record is redirected; DestroyMenu would otherwise reset that
		// record, and later "+" lines would be ignored.
		DestroyMenu(cont, 0, 0);
	}
}

// Rebuilds sizes and window from the item list. For a menu in use it returns at once and leaves a
// pending is_updated set, so a later update_menu can try again.
void make_menu(MenuRoot *mr, int is_tear_off)
{
	MenuSizingParameters msp;

	if (mr->s->usage_count > 0)
	{
		return;
	}
	merge_continuation_menus(mr);
	if (mr->s->dim.screen_width == 0 || mr->s->dim.screen_height == 0)
	{
		// a menu built before any pop-up is sized for the whole display
		mr->s->dim.screen_width = Scr.MyDisplayWidth;
		mr->s->dim.screen_height = Scr.MyDisplayHeight;
	}
	do
	{
		// Each pass measures from zero; maxima left from the previous pass would count items no
		// longer in the menu.
		memset(&msp, 0, sizeof(msp));
		msp.menu = mr;
		calculate_item_sizes(&msp);
		size_menu_horizontally(&msp);
	} while (size_menu_vertically(&msp));
	mr->s->used_mini_icons = msp.used_mini_icons;
	mr->d->xanimation = 0;
	memset(&mr->d->dflags, 0, sizeof(mr->d->dflags));
	make_menu_window(mr, is_tear_off);
	mr->s->flags.is_updated = 0;
}

void update_menu(MenuRoot *mr, MenuParameters *pmp)
{
	tscreen_scr_arg arg;
	int sx;
	int sy;
	int sw;
	int sh;
	bool is_resized = false;

	// The style's flag is handed on to every listed menu using that style before it is cleared.
	// Otherwise just the first menu popped up after a style change would be rebuilt.
	if (mr->s->ms != nullptr && mr->s->ms->flags.is_updated)
	{
		for (MenuRoot *m = Menus.all; m != nullptr; m = m->d->next_menu)
		{
			if (m->s->ms == mr->s->ms)
			{
				m->s->flags.is_updated = 1;
			}
		}
		mr->s->ms->flags.is_updated = 0;
	}
	arg.xypos.x = pmp->screen_origin_x;
	arg.xypos.y = pmp->screen_origin_y;
	TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
	if (sw != mr->s->dim.screen_width || sh != mr->s->dim.screen_height)
	{
		mr->s->dim.screen_width = sw;
		mr->s->dim.screen_height = sh;
		is_resized = true;
	}
	if (mr->s->flags.is_updated || is_resized)
	{
		make_menu(mr, 0);
	}
}

// An unknown style name is ignored without a message. The menu is only marked here; the new style
// takes effect at the next rebuild.
void change_mr_menu_style(MenuRoot *mr, char *stylename)
{
	MenuStyle *ms = menustyle_find(stylename);

	if (ms == nullptr)
	{
		return;
	}
	if (mr->s->usage_count != 0)
	{
		tarq_msg(ERR, "ChangeMenuStyle", "menu %s is in use", mr->s->name);
		return;
	}
	mr->s->ms = ms;
	mr->s->flags.is_updated = 1;
}

// Moves listed menus off a style that is going away, so none keeps a pointer to it once it is
// freed.
void menus_remove_style_from_menus(MenuStyle *ms)
{
	for (MenuRoot *mr = Menus.all; mr != nullptr; mr = mr->d->next_menu)
	{
		if (mr->s->ms == ms)
		{
			mr->s->ms = menustyle_get_default_style();
			mr->s->flags.is_updated = 1;
		}
	}
}

void SetMenuCursor(Cursor cursor)
{
	for (MenuRoot *mr = Menus.all; mr != nullptr; mr = mr->d->next_menu)
	{
		if (mr->d->window != None)
		{
			Display *d = mr->d->create_dpy ? mr->d->create_dpy : dpy;

			XDefineCursor(d, mr->d->window, cursor);
		}
	}
}

// The walk begins at the default style and follows next_style, so it relies on the default style
// heading the chain.
void UpdateAllMenuStyles(void)
{
	for (MenuStyle *ms = menustyle_get_default_style(); ms != nullptr; ms = ms->next_style)
	{
		menustyle_update(ms);
	}
}

void UpdateMenuColorset(int cset)
{
	for (MenuStyle *ms = menustyle_get_default_style(); ms != nullptr; ms = ms->next_style)
	{
		const MenuLook *l = &ms->look;

		if ((l->flags.has_menu_cset && l->cset.menu == cset) || (l->flags.has_active_cset && l->cset.active == cset) ||
			(l->flags.has_greyed_cset && l->cset.greyed == cset) || (l->flags.has_title_cset && l->cset.title == cset))
		{
			menustyle_update(ms);
		}
	}
	// Torn-off menus stay on screen and are redrawn at once. Their windows are managed as clients,
	// so the menu is looked up through the context stored for the client window.
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		MenuRoot *mr;
		MenuStyle *ms;

		if (!t->flags.is_tear_off_menu ||
			XFindContext(dpy, t->wins.client, MenuContext, (XPointer *)&mr) == XCNOENT)
		{
			continue;
		}
		ms = mr->s->ms;
		if (ms->look.flags.has_menu_cset && ms->look.cset.menu == cset)
		{
			SetWindowBackground(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height, &Colorset[cset], Pdepth,
				ms->look.inactive_gcs.fore_gc, True);
		}
		else if ((ms->look.flags.has_active_cset && ms->look.cset.active == cset) ||
			(ms->look.flags.has_greyed_cset && ms->look.cset.greyed == cset))
		{
			paint_menu(mr, nullptr, nullptr);
		}
	}
}
