// Window list item list: one item per window, keyed by client window id, in list order.
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "TarqWinList.h"
#include "safemalloc.h"

namespace {

Item *by_id(List *list, long id)
{
	for (Item *t = list->head; t; t = t->next)
		if (t->id == id)
			return t;
	return nullptr;
}

// Positions count from 0 at the head; a negative n or one past the tail gives nullptr, which the
// callers taking an index from outside turn into their own "none" value.
Item *by_index(List *list, int n)
{
	if (n < 0)
		return nullptr;
	Item *t = list->head;
	for (int i = 0; t && i < n; i++)
		t = t->next;
	return t;
}

// The offset counts bytes, not words. memcpy reads the value without relying on its alignment
// inside the packet.
long body_long(const unsigned long *body, int offset)
{
	long v;
	memcpy(&v, (const char *)body + offset, sizeof(v));
	return v;
}

} // namespace

uint32_t ItemFlag(const Item *item, cwf_field f)
{
	return cwf_get(item->flags, f);
}

void InitList(List *list)
{
	list->head = list->tail = nullptr;
	list->count = 0;
}

// New items go to the tail. window_packet appends a button at the same moment, which keeps an item
// and its button at the same index.
void AddItem(List *list, const unsigned long *body)
{
	Item *t = tarq_new(Item);
	t->id = (long)body[0];
	memcpy(t->flags, (const char *)body + CWP_FLAGS, sizeof(t->flags));
	t->desk = body_long(body, CWP_DESK);
	if (list->tail)
		list->tail->next = t;
	else
		list->head = t;
	list->tail = t;
	list->count++;
}

int FindItem(List *list, long id)
{
	int i = 0;
	for (Item *t = list->head; t; t = t->next, i++)
		if (t->id == id)
			return i;
	return -1;
}

int IsItemVisible(Item *item)
{
	// A sticky item passes the desk test but can still be hidden by the skip list test below.
	if (ShowCurrentDesk && item->desk != CurrentDesk && !ItemFlag(item, CWF_IS_STICKY_ACROSS_DESKS))
		return 0;
	if (UseSkipList && ItemFlag(item, CWF_DO_WINDOW_LIST_SKIP))
		return 0;
	return 1;
}

// Counts the visible items ahead of the match, giving the drawn row instead of the list index:
// with the second of three items hidden, the third yields 1 here but 2 from FindItem. The matched
// item's own visibility is not tested.
int FindItemVisible(List *list, long id)
{
	int v = 0;
	for (Item *t = list->head; t; t = t->next)
	{
		if (t->id == id)
			return v;
		if (IsItemVisible(t))
			v++;
	}
	return -1;
}

int UpdateItemName(List *list, long id, const char *string)
{
	Item *t = by_id(list, id);
	if (t == nullptr)
		return -1;
	UpdateString(&t->name, string);
	return FindItem(list, id);
}

// Returns 1 when the desk changed, 0 when it was already the same and -1 for an unknown id.
int UpdateItemDesk(List *list, const unsigned long *body)
{
	Item *t = by_id(list, (long)body[0]);
	if (t == nullptr)
		return -1;
	long desk = body_long(body, CWP_DESK);
	if (t->desk == desk)
		return 0;
	t->desk = desk;
	return 1;
}

int UpdateItemGSFRFlags(List *list, const unsigned long *body)
{
	Item *t = by_id(list, (long)body[0]);
	if (t == nullptr)
		return -1;
	memcpy(t->flags, (const char *)body + CWP_FLAGS, sizeof(t->flags));
	return 0;
}

// Returns the index the item had before removal, so that destroy_packet can remove the button in
// the same place.
int DeleteItem(List *list, long id)
{
	Item *prev = nullptr;
	int i = 0;
	for (Item *t = list->head; t; prev = t, t = t->next, i++)
	{
		if (t->id != id)
			continue;
		if (prev)
			prev->next = t->next;
		else
			list->head = t->next;
		// Removing the last item moves the tail back; for a sole item prev is null, so head and
		// tail both end up null.
		if (list->tail == t)
			list->tail = prev;
		FreeItem(t);
		list->count--;
		return i;
	}
	return -1;
}

// With A B C D and n = 2, FlipFocus moves one item and gives C A B D, while rotation gives C D A
// B. n must be at least 1, because both ways need the item before n.
void ReorderList(List *list, int n, int FlipFocus)
{
	if (n <= 0 || list->count < n + 1)
		return;
	Item *prev = by_index(list, n - 1);
	Item *t = prev->next;
	if (FlipFocus)
	{
		prev->next = t->next;
		if (list->tail == t)
			list->tail = prev;
		t->next = list->head;
		list->head = t;
		return;
	}
	// Rotation: n becomes the head, the former head follows the former tail.
	list->tail->next = list->head;
	list->head = t;
	list->tail = prev;
	prev->next = nullptr;
}

char *ItemName(List *list, int n)
{
	Item *t = by_index(list, n);
	return t ? t->name : nullptr;
}

// Hands out the list's own item, not a copy: iconify_packet changes the flags through it. The
// pointer is dead once DeleteItem or FreeList has run.
Item *ItemFlags(List *list, long id)
{
	return by_id(list, id);
}

long ItemDesk(List *list, long id)
{
	Item *t = by_id(list, id);
	return t ? t->desk : -1;
}

long ItemID(List *list, int n)
{
	Item *t = by_index(list, n);
	return t ? t->id : -1;
}

int ItemCount(List *list)
{
	return list->count;
}

int ItemCountVisible(List *list)
{
	int v = 0;
	for (Item *t = list->head; t; t = t->next)
		v += IsItemVisible(t);
	return v;
}

int IsItemIndexVisible(List *list, int n)
{
	Item *t = by_index(list, n);
	return t ? IsItemVisible(t) : 0;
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
		// The link is read first because FreeItem releases the memory that holds it.
		Item *next = t->next;
		FreeItem(t);
		t = next;
	}
	InitList(list);
}

void PrintList(List *list)
{
	ConsoleMessage("List of Items:\n");
	ConsoleMessage("   %10s %-15s %-15s %-15s %-15s Flgs\n", "ID", "Name", "I-Name", "R-Name", "R-Class");
	ConsoleMessage("   ---------- --------------- --------------- --------------- --------------- ----\n");
	for (Item *t = list->head; t; t = t->next)
	{
		ConsoleMessage("   %10ld %-15.15s ", t->id, t->name ? t->name : "<null>");
		const unsigned char *b = (const unsigned char *)t->flags;
		for (size_t i = 0; i < sizeof(t->flags); i++)
			ConsoleMessage("%x2", b[i]);
		ConsoleMessage("\n");
	}
}

// A null src keeps the old text. The copy of n + 1 bytes includes the terminating zero.
void UpdateString(char **dest, const char *src)
{
	if (src == nullptr)
		return;
	size_t n = strlen(src);
	*dest = (char *)saferealloc(*dest, (int)n + 1);
	memcpy(*dest, src, n + 1);
}

void ConsoleMessage(const char *, ...)
{
	// The dumps have no console to go to.
}
