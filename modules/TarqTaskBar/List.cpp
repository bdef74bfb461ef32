// Task bar item list: one item per window, in creation order, looked up by window and by number through its indexes.
#include <stdlib.h>
#include <string.h>

#include "TarqTaskBar.h"
#include "safemalloc.h"

namespace {

// Remembers the windows the bar knows about in a linked list and two indexes, one by window id and
// one by item number. Lookups go through the indexes, while the linked list carries the order and
// is what FreeList walks. AddItem and DeleteItem change the list, its count and both indexes
// together, so the four must stay in step. InitList comes before the first AddItem. A lookup that
// misses gives -1, 0 or a null pointer, so callers test for that rather than assume an item.
Item *by_id(List *list, long id)
{
	return index_first(list->by_id, id);
}

// The oldest item holding number i.
Item *by_number(List *list, int i)
{
	return index_first(list->by_number, i);
}

// A null source empties the picture instead of keeping the old one. Ids are copied as plain
// values; nothing is created or freed on the X server here.
void copy_picture(TarqPicture *dst, const TarqPicture *src)
{
	if (src == nullptr)
	{
		dst->picture = dst->mask = dst->alpha = None;
		dst->width = dst->height = dst->depth = 0;
		return;
	}
	dst->picture = src->picture;
	dst->mask = src->mask;
	dst->alpha = src->alpha;
	dst->width = src->width;
	dst->height = src->height;
	dst->depth = src->depth;
}

} // namespace

uint32_t ItemFlag(const Item *item, cwf_field f)
{
	return cwf_get(item->flags, f);
}

// Drops links and index entries without freeing items, so a list that still holds items goes
// through FreeList.
void InitList(List *list)
{
	list->head = list->tail = nullptr;
	list->count = 0;
	list->by_id.clear();
	list->by_number.clear();
}

// Does not look for an id or number already present. configure_packet looks the window up first
// and takes the number from next_item_number.
void AddItem(List *list, long id, const uint32_t *flags, long Desk, int count)
{
	Item *t = tarq_new(Item);
	t->id = id;
	memcpy(t->flags, flags, sizeof(t->flags));
	t->Desk = Desk;
	t->count = count;
	list_append(list->head, list->tail, t);
	list->count++;
	index_add(list->by_id, id, t);
	index_add(list->by_number, count, t);
}

int FindItem(List *list, long id)
{
	Item *t = by_id(list, id);
	return t ? t->count : -1;
}

Item *ItemOfWindow(List *list, long id)
{
	return by_id(list, id);
}

int UpdateItemName(List *list, long id, const char *string)
{
	Item *t = by_id(list, id);
	if (t == nullptr)
		return -1;
	UpdateString(&t->name, string);
	return t->count;
}

int UpdateItemIconifiedFlag(List *list, long id, int iconified)
{
	Item *t = by_id(list, id);
	if (t == nullptr)
		return -1;
	cwf_set(t->flags, CWF_IS_ICONIFIED, iconified ? 1 : 0);
	return t->count;
}

// Overwrites all stored flags, so a caller that needs the old ones compares before calling this.
int UpdateItemGSFRFlags(List *list, const unsigned long *body)
{
	Item *t = by_id(list, (long)body[0]);
	if (t == nullptr)
		return -1;
	memcpy(t->flags, (const char *)body + CWP_FLAGS, sizeof(t->flags));
	return t->count;
}

int UpdateItemIndexDesk(List *list, int i, long desk)
{
	Item *t = by_number(list, i);
	if (t == nullptr)
		return -1;
	t->Desk = desk;
	return t->count;
}

int UpdateItemIndexGeometry(List *list, int i, const rectangle *new_g)
{
	Item *t = by_number(list, i);
	if (t == nullptr)
		return -1;
	t->win_g = *new_g;
	return t->count;
}

void UpdateItemPicture(List *list, int i, const TarqPicture *p)
{
	Item *t = by_number(list, i);
	if (t != nullptr)
		copy_picture(&t->p, p);
}

int DeleteItem(List *list, long id)
{
	Item *t = by_id(list, id);
	if (t == nullptr)
		return -1;
	list_unlink(list->head, list->tail, t);
	index_remove(list->by_id, id, t);
	index_remove(list->by_number, t->count, t);
	// The number is read before FreeItem ends the life of t; the caller uses it to take the button
	// off the bar.
	int n = t->count;
	FreeItem(t);
	list->count--;
	return n;
}

void FreeItem(Item *ptr)
{
	if (ptr == nullptr)
		return;
	free(ptr->name);
	free(ptr);
}

void FreeList(List *list)
{
	Item *t = list->head;
	while (t)
	{
		// The link is read before the item holding it is freed.
		Item *next = t->next;
		FreeItem(t);
		t = next;
	}
	InitList(list);
}

char *ItemName(List *list, int i)
{
	Item *t = by_number(list, i);
	return t ? t->name : nullptr;
}

long ItemID(List *list, int i)
{
	Item *t = by_number(list, i);
	return t ? t->id : -1;
}

int IsItemIconified(List *list, long id)
{
	Item *t = by_id(list, id);
	return t ? (int)ItemFlag(t, CWF_IS_ICONIFIED) : -1;
}

int IsItemIndexIconified(List *list, int i)
{
	Item *t = by_number(list, i);
	return t ? (int)ItemFlag(t, CWF_IS_ICONIFIED) : -1;
}

int IsItemIndexSticky(List *list, int i)
{
	Item *t = by_number(list, i);
	if (t == nullptr)
		return -1;
	if (ItemFlag(t, CWF_IS_STICKY_ACROSS_DESKS))
		return 1;
	// A sticky icon counts only while the window is iconified.
	return (ItemFlag(t, CWF_IS_ICONIFIED) && ItemFlag(t, CWF_IS_ICON_STICKY_ACROSS_DESKS)) ? 1 : 0;
}

int IsItemIndexSkipWindowList(List *list, int i)
{
	Item *t = by_number(list, i);
	return t ? (int)ItemFlag(t, CWF_DO_WINDOW_LIST_SKIP) : -1;
}

int IsItemIndexIconSuppressed(List *list, int i)
{
	Item *t = by_number(list, i);
	return t ? (int)ItemFlag(t, CWF_IS_ICON_SUPPRESSED) : -1;
}

// Returns 1 when the item exists; on 0 the caller's *Desk is left untouched.
int GetDeskNumber(List *list, int i, long *Desk)
{
	Item *t = by_number(list, i);
	if (t == nullptr)
		return 0;
	*Desk = t->Desk;
	return 1;
}

// Hands out a pointer into the item, which is valid until that item is deleted.
int GetItemGeometry(List *list, int i, rectangle **r)
{
	Item *t = by_number(list, i);
	if (t == nullptr)
		return 0;
	*r = &t->win_g;
	return 1;
}

TarqPicture *GetItemPicture(List *list, int i)
{
	Item *t = by_number(list, i);
	return t ? &t->p : nullptr;
}

int ItemCount(List *list)
{
	return list->count;
}
