// Doubly linked list of object pointers; the list does not own its objects.
#include "tlist.h"

#include "safemalloc.h"

#include <stdlib.h>

namespace {

tlist *new_node(void *object)
{
  // safemalloc does not clear the block, so every field is set here.
  tlist *node = (tlist *)safemalloc((int)sizeof(tlist));
  node->object = object;
  node->next = nullptr;
  node->prev = nullptr;
  return node;
}

} // namespace

tlist *tlist_append_obj(tlist *list, void *object)
{
  tlist *node = new_node(object);
  if (!list)
    return node;
  // The walk to the tail makes each append linear in the length of the list.
  tlist *t = list;
  while (t->next)
    t = t->next;
  t->next = node;
  node->prev = t;
  return list;
}

tlist *tlist_prepend_obj(tlist *list, void *object)
{
  tlist *node = new_node(object);
  if (!list)
    return node;
  node->next = list;
  // list may be a node in the middle: linking to its old predecessor as well is what lets
  // tlist_insert_obj use this function.
  node->prev = list->prev;
  if (list->prev)
    list->prev->next = node;
  list->prev = node;
  return node;
}

tlist *tlist_insert_obj(tlist *list, void *object, int position)
{
  if (position == 0)
    return tlist_prepend_obj(list, object);
  if (position < 0)
    return tlist_append_obj(list, object);
  // In A B C, position 1 stops at B and gives A X B C; position 3 runs off the end and appends.
  tlist *t = list;
  for (int i = 0; t && i < position; i++)
    t = t->next;
  if (!t)
    return tlist_append_obj(list, object);
  tlist_prepend_obj(t, object);
  return list;
}

tlist *tlist_remove_obj(tlist *list, void *object)
{
  tlist *t = list;
  while (t && t->object != object)
    t = t->next;
  if (!t)
    return list;
  if (t->prev)
    t->prev->next = t->next;
  if (t->next)
    t->next->prev = t->prev;
  // Removing the first node moves the head, so callers must store the returned pointer.
  if (t == list)
    list = t->next;
  free(t);
  return list;
}

tlist *tlist_free_list(tlist *list)
{
  while (list) {
    // Read before the node is freed.
    tlist *next = list->next;
    free(list);
    list = next;
  }
  return nullptr;
}
