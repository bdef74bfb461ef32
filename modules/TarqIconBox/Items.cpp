// Icon box item list: the records of known windows, the filter, updates from packets, icon file choice and sorting.
#include <stdlib.h>
#include <string.h>

#include "IconBox.h"
#include "safemalloc.h"
#include "wild.h"

// Keeps the records of the windows the box knows in one doubly linked list from Head to Tail.
// Packets add, update and delete records by client window id, window_cond decides which of them
// are shown, and num_icons counts those. SortItem reorders the list by relinking, so pointers to
// items stay valid, while DeleteItem, and LookInList when it returns 0, free the item.
icon_info *Head, *Tail;
int num_icons;

namespace {

uint32_t flag(const icon_info *item, cwf_field f)
{
	return cwf_get(item->flags.words, f);
}

// Missing names compare as empty texts.
int namecmp(const char *a, const char *b)
{
	return strcmp(a ? a : "", b ? b : "");
}

void unlink_item(icon_info *item)
{
	if (item->prev)
	{
		item->prev->next = item->next;
	}
	else
	{
		Head = item->next;
	}
	if (item->next)
	{
		item->next->prev = item->prev;
	}
	else
	{
		Tail = item->prev;
	}
	item->next = item->prev = nullptr;
}

int has_class_hint(Window w)
{
	if (!dpy)
	{
		return 0;
	}
	XClassHint ch = {nullptr, nullptr};
	if (!XGetClassHint(dpy, w, &ch))
	{
		return 0;
	}
	XFree(ch.res_name);
	XFree(ch.res_class);
	return 1;
}

} // namespace

// The answer depends on the item's flags, its desk, CurrentDesk and the settings, so it can change
// without the item being touched and is asked anew each time.
int window_cond(icon_info *item)
{
	if (!flag(item, CWF_IS_ICON_SUPPRESSED))
	{
		return 0;
	}
	if ((local_flags & CURRENT_ONLY) && !flag(item, CWF_IS_STICKY_ACROSS_DESKS) && item->desk != CurrentDesk)
	{
		return 0;
	}
	if (UseSkipList && flag(item, CWF_DO_WINDOW_LIST_SKIP))
	{
		return 0;
	}
	return 1;
}

icon_info *FindItem(Window id)
{
	for (icon_info *i = Head; i; i = i->next)
	{
		if (i->id == id)
		{
			return i;
		}
	}
	return nullptr;
}

icon_info *Search(Window w)
{
	for (icon_info *i = Head; i; i = i->next)
	{
		// w is tested because items without windows hold 0 in these fields, and a search for 0
		// would find them.
		if (w && (i->IconWin == w || i->icon_pixmap_w == w))
		{
			return i;
		}
	}
	return nullptr;
}

// Returns 1 only if the new item is shown. 0 means either refused (the box itself, a transient, a
// known id or another item's icon window) or recorded but filtered out, so it does not prove that
// nothing was added.
int AddItem(const unsigned long *body)
{
	Window w = body[CWP_W / 8];
	uint32_t words[CWF_WORDS];
	memcpy(words, (const char *)body + CWP_FLAGS, sizeof(words));
	if ((main_win && w == main_win) || cwf_get(words, CWF_IS_TRANSIENT))
	{
		return 0;
	}
	for (icon_info *i = Head; i; i = i->next)
	{
		if (i->id == w)
		{
			return 0;
		}
		if (i->wmhints && (i->wmhints->flags & IconWindowHint) && i->wmhints->icon_window == w)
		{
			return 0;
		}
	}
	icon_info *item = (icon_info *)safecalloc(1, sizeof(icon_info));
	item->desk = (long)body[CWP_DESK / 8];
	item->id = w;
	item->extra_flags = DEFAULTICON;
	memcpy(item->flags.words, words, sizeof(words));
	item->flags.is_iconified = cwf_get(words, CWF_IS_ICONIFIED);
	item->flags.is_icon_ours = 1;
	item->flags.is_pixmap_ours = 1;
	item->prev = Tail;
	if (Tail)
	{
		Tail->next = item;
	}
	else
	{
		Head = item;
	}
	Tail = item;
	if (window_cond(item))
	{
		num_icons++;
		return 1;
	}
	return 0;
}

int DeleteItem(Window id)
{
	icon_info *item = FindItem(id);
	if (!item)
	{
		return 0;
	}
	// Asked while the item still exists, so that num_icons drops only for an item that passes the
	// filter.
	if (window_cond(item))
	{
		num_icons--;
	}
	if (Hilite == item)
	{
		Hilite = nullptr;
	}
	if (dpy)
	{
		if (item->flags.is_icon_ours && item->icon_pixmap_w)
		{
			XDestroyWindow(dpy, item->icon_pixmap_w);
		}
		if (item->IconWin)
		{
			XDestroyWindow(dpy, item->IconWin);
		}
	}
	unlink_item(item);
	freeitem(item, 1);
	return 1;
}

icon_info *UpdateItem(unsigned long type, Window id, const char *text)
{
	icon_info *item = FindItem(id);
	if (!item)
	{
		return nullptr;
	}
	char **field = nullptr;
	switch (type)
	{
	case M_RES_CLASS:
		field = &item->res_class;
		// The text alone is no proof, since a client may really use "NoClass" as its class. The
		// flag is set only if no class hint can be read, and itemcmp then sorts by it.
		if (sortby == SORT_RESCLASS && strcmp(text, "NoClass") == 0 && !has_class_hint(id))
		{
			item->extra_flags |= NOCLASS;
		}
		break;
	case M_RES_NAME:
		field = &item->res_name;
		if (sortby == SORT_RESNAME && strcmp(text, "NoResource") == 0 && !has_class_hint(id))
		{
			item->extra_flags |= NONAME;
		}
		break;
	case M_ICON_FILE:
		field = &item->icon_file;
		item->extra_flags &= ~DEFAULTICON;
		break;
	case M_VISIBLE_NAME:
		field = &item->window_name;
		break;
	case MX_VISIBLE_ICON_NAME:
		field = &item->name;
		break;
	default:
		return item;
	}
	free(*field);
	*field = strdup(text);
	return item;
}

icon_info *SetFlag(Window id, unsigned long type)
{
	icon_info *item = FindItem(id);
	if (item)
	{
		item->flags.is_iconified = (type == M_ICONIFY);
	}
	return item;
}

// Chooses the icon file: a matching pattern beats the window's own file, which beats the default.
// The file name "-" removes the item, and after a return of 0 the caller's pointer is no longer
// valid.
int LookInList(icon_info *item)
{
	if (!IconListHead)
	{
		if ((item->extra_flags & DEFAULTICON) && TarqDefaultIcon)
		{
			free(item->icon_file);
			item->icon_file = strdup(TarqDefaultIcon);
		}
	}
	else
	{
		int is_default = 1;
		const char *chosen = nullptr;
		for (icon_pattern *p = IconListHead; p; p = p->next)
		{
			if (p == DefaultIcon)
			{
				is_default = 1;
			}
			const char *texts[3] = {item->res_class, item->res_name, item->window_name};
			for (const char *t : texts)
			{
				if (matchWildcards(p->name, t))
				{
					// The last match wins: with "X*" and then "XTerm" as patterns, class XTerm
					// gets the file of the second. Reaching DefaultIcon's entry sets is_default
					// again, so earlier matches no longer count.
					chosen = p->iconfile;
					if (p != DefaultIcon)
					{
						is_default = 0;
					}
				}
			}
		}
		if (!is_default)
		{
			free(item->icon_file);
			item->icon_file = strdup(chosen);
			item->extra_flags &= ~DEFAULTICON;
		}
		else if (item->extra_flags & DEFAULTICON)
		{
			const char *f = DefaultIcon ? DefaultIcon->iconfile : TarqDefaultIcon;
			if (f)
			{
				free(item->icon_file);
				item->icon_file = strdup(f);
			}
		}
	}
	if (item->icon_file && strcmp(item->icon_file, "-") == 0)
	{
		DeleteItem(item->id);
		return 0;
	}
	return 1;
}

int itemcmp(icon_info *a, icon_info *b)
{
	if (!a || !b)
	{
		return (a ? 1 : 0) - (b ? 1 : 0);
	}
	int ca = window_cond(a), cb = window_cond(b);
	if (!ca || !cb)
	{
		// Hidden items sort before shown ones and are equal among themselves.
		return ca - cb;
	}
	int r = 0;
	switch (sortby)
	{
	case SORT_WINDOWNAME:
		r = namecmp(a->window_name, b->window_name);
		break;
	case SORT_RESCLASS:
		if ((a->extra_flags & NOCLASS) || (b->extra_flags & NOCLASS))
		{
			// Gives -1 if only a lacks a class, so such items come first. If both lack one, the
			// result is 0 and the icon name decides.
			r = ((b->extra_flags & NOCLASS) ? 1 : 0) - ((a->extra_flags & NOCLASS) ? 1 : 0);
		}
		else
		{
			r = namecmp(a->res_class, b->res_class);
		}
		break;
	case SORT_RESNAME:
		if ((a->extra_flags & NONAME) || (b->extra_flags & NONAME))
		{
			r = ((b->extra_flags & NONAME) ? 1 : 0) - ((a->extra_flags & NONAME) ? 1 : 0);
		}
		else
		{
			r = namecmp(a->res_name, b->res_name);
		}
		break;
	default:
		break;
	}
	return r != 0 ? r : namecmp(a->name, b->name);
}

icon_info *MinItem(icon_info *start)
{
	icon_info *min = start;
	for (icon_info *i = start ? start->next : nullptr; i; i = i->next)
	{
		if (itemcmp(i, min) < 0)
		{
			min = i;
		}
	}
	return min;
}

// Exchanges the places of two items in the list.
static void exchange(icon_info *a, icon_info *b)
{
	// Needs a to come before b in the list. Neighbours are relinked separately, because the
	// general steps below would make each point to itself.
	if (a->next == b)
	{
		icon_info *p = a->prev, *n = b->next;
		b->prev = p;
		b->next = a;
		a->prev = b;
		a->next = n;
		(p ? p->next : Head) = b;
		(n ? n->prev : Tail) = a;
		return;
	}
	icon_info *ap = a->prev, *an = a->next, *bp = b->prev, *bn = b->next;
	b->prev = ap;
	b->next = an;
	a->prev = bp;
	a->next = bn;
	(ap ? ap->next : Head) = b;
	an->prev = b;
	bp->next = a;
	(bn ? bn->prev : Tail) = a;
}

int SortItem(icon_info *hint)
{
	if (!Head)
	{
		return 0;
	}
	if (hint && itemcmp(hint->prev, hint) <= 0 && itemcmp(hint->next, hint) >= 0)
	{
		return 0;
	}
	icon_info *cur = Head;
	while (cur && cur->next)
	{
		icon_info *min = MinItem(cur);
		if (min == cur)
		{
			cur = cur->next;
			continue;
		}
		icon_info *after = cur->next;
		exchange(cur, min);
		// With C A B, the first exchange gives A C B and cur becomes A, already the minimum. The
		// walk goes on to C, exchanges it with B and ends with A B C.
		cur = after;
	}
	return 1;
}

// Releases the record but not its place in the list, so unlink_item must run first. With d equal
// to 0 a client's icon window also goes back to the root.
void freeitem(icon_info *item, int d)
{
	if (!item)
	{
		return;
	}
	if (dpy && !item->flags.is_icon_ours && item->icon_pixmap_w)
	{
		if (max_icon_height != 0)
		{
			XUnmapWindow(dpy, item->icon_pixmap_w);
		}
		if (d == 0)
		{
			XReparentWindow(dpy, item->icon_pixmap_w, Root, 0, 0);
		}
	}
	free(item->action);
	free(item->name);
	free(item->window_name);
	free(item->res_class);
	free(item->res_name);
	free(item->icon_file);
	if (dpy)
	{
		if (item->iconPixmap)
		{
			XFreePixmap(dpy, item->iconPixmap);
		}
		// When the hints name an icon pixmap or window, the mask is the client's and is not freed.
		// wmhints is read here, so it is released only further down.
		bool client_owns = item->wmhints && (item->wmhints->flags & (IconPixmapHint | IconWindowHint));
		if (item->icon_maskPixmap && !client_owns)
		{
			XFreePixmap(dpy, item->icon_maskPixmap);
		}
		if (item->icon_alphaPixmap)
		{
			XFreePixmap(dpy, item->icon_alphaPixmap);
		}
	}
	release_item_colors(item);
	if (item->wmhints)
	{
		XFree(item->wmhints);
	}
	free(item);
}
