// Doubly linked lists: of object pointers (the list does not own its objects), and of records linked through their own prev and next.
#pragma once

typedef struct _tlist {
  void *object;
  struct _tlist *next;
  struct _tlist *prev;
} tlist;

// Each returns the (possibly new) first node; NULL is the empty list.
tlist *tlist_append_obj(tlist *list, void *object);
// A new node just before the node list; returns the new node.
tlist *tlist_prepend_obj(tlist *list, void *object);
// The new node gets the 0-based index position (negative or past the end: appended).
tlist *tlist_insert_obj(tlist *list, void *object, int position);
// Unlinks and frees the first node holding object.
tlist *tlist_remove_obj(tlist *list, void *object);
// Frees every node (not the objects); returns NULL.
tlist *tlist_free_list(tlist *list);

// Puts a record at the tail of a list linked both ways through its prev and next, held by its head and tail.
template <typename T> void list_append(T *&head, T *&tail, T *record)
{
	record->next = nullptr;
	record->prev = tail;
	if (tail)
		tail->next = record;
	else
		head = record;
	tail = record;
}

// Takes a record out of a list linked both ways through its prev and next, held by its head and tail.
template <typename T> void list_unlink(T *&head, T *&tail, T *record)
{
	if (record->prev)
		record->prev->next = record->next;
	else
		head = record->next;
	if (record->next)
		record->next->prev = record->prev;
	else
		tail = record->prev;
}
