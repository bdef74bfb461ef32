// Lockable queue of object pointers: while it is walked, removals only mark records and they are freed afterwards.
#include "queue.h"

#include "safemalloc.h"

#include <stdlib.h>

namespace {

tqueue_record *new_record(tqueue *fq, void *object)
{
  tqueue_record *rec = (tqueue_record *)safemalloc((int)sizeof(tqueue_record));
  rec->next = nullptr;
  rec->object = object;
  rec->is_scheduled_for_deletion = 0;
  rec->is_just_created = 0;
  if (fq->lock_level > 0) {
    // A walk in progress must not visit it.
    rec->is_just_created = 1;
    fq->flags.is_dirty = 1;
  }
  return rec;
}

void lock_queue(tqueue *fq)
{
  fq->lock_level++;
}

// Frees the records marked for deletion and forgets the just-created marks.
void cleanup_queue(tqueue *fq, destroy_tqueue_object_t destroy_func)
{
  tqueue_record *kept_first = nullptr;
  tqueue_record *kept_last = nullptr;
  tqueue_record *rec = fq->first;
  while (rec) {
    tqueue_record *next = rec->next;
    if (rec->is_scheduled_for_deletion) {
      if (destroy_func && rec->object)
        destroy_func(rec->object);
      free(rec);
    } else {
      rec->is_just_created = 0;
      rec->next = nullptr;
      if (kept_last)
        kept_last->next = rec;
      else
        kept_first = rec;
      kept_last = rec;
    }
    rec = next;
  }
  fq->first = kept_first;
  fq->last = kept_last;
  fq->flags.is_dirty = 0;
}

void unlock_queue(tqueue *fq, destroy_tqueue_object_t destroy_func)
{
  if (fq->lock_level == 0)
    return;
  if (fq->lock_level == 1 && fq->flags.is_dirty)
    cleanup_queue(fq, destroy_func);
  fq->lock_level--;
}

void operate_one(tqueue *fq, tqueue_record *rec, check_tqueue_object_t check_func,
                 operate_tqueue_object_t operate_func, void *operate_args)
{
  if (!rec || rec->is_scheduled_for_deletion)
    return;
  if (check_func && check_func(rec->object, operate_args) != 1)
    return;
  if (operate_func)
    operate_func(rec->object, operate_args);
  rec->is_scheduled_for_deletion = 1;
  fq->flags.is_dirty = 1;
}

} // namespace

void tqueue_init(tqueue *fq)
{
  fq->first = nullptr;
  fq->last = nullptr;
  fq->lock_level = 0;
  fq->flags.is_dirty = 0;
}

unsigned int tqueue_get_length(tqueue *fq)
{
  unsigned int n = 0;
  for (tqueue_record *rec = fq->first; rec; rec = rec->next) {
    if (!rec->is_scheduled_for_deletion)
      n++;
  }
  return n;
}

void tqueue_add_at_front(tqueue *fq, void *object)
{
  tqueue_record *rec = new_record(fq, object);
  rec->next = fq->first;
  fq->first = rec;
  if (!fq->last)
    fq->last = rec;
}

void tqueue_add_at_end(tqueue *fq, void *object)
{
  tqueue_record *rec = new_record(fq, object);
  if (fq->last)
    fq->last->next = rec;
  else
    fq->first = rec;
  fq->last = rec;
}

void tqueue_add_inside(tqueue *fq, void *object, cmp_objects_t cmp_objects, void *cmp_args)
{
  tqueue_record *prev = nullptr;
  tqueue_record *cur = fq->first;
  while (cur && cmp_objects(object, cur->object, cmp_args) >= 0) {
    prev = cur;
    cur = cur->next;
  }
  if (!cur) {
    tqueue_add_at_end(fq, object);
    return;
  }
  tqueue_record *rec = new_record(fq, object);
  rec->next = cur;
  if (prev)
    prev->next = rec;
  else
    fq->first = rec;
}

int tqueue_get_first(tqueue *fq, void **ret_object)
{
  for (tqueue_record *rec = fq->first; rec; rec = rec->next) {
    if (!rec->is_scheduled_for_deletion) {
      *ret_object = rec->object;
      return 1;
    }
  }
  return 0;
}

void tqueue_remove_or_operate_from_front(tqueue *fq, check_tqueue_object_t check_func,
                                         operate_tqueue_object_t operate_func, destroy_tqueue_object_t destroy_func,
                                         void *operate_args)
{
  tqueue_record *head = fq->first;
  if (fq->lock_level == 0 && !fq->flags.is_dirty && head && !head->is_scheduled_for_deletion && !check_func &&
      !operate_func) {
    // Nobody walks the queue and no callback can change it: the head is unlinked at once,
    // without a pass over the rest, so that emptying a long queue from the front costs its length.
    fq->first = head->next;
    if (fq->last == head)
      fq->last = nullptr;
    if (destroy_func && head->object)
      destroy_func(head->object);
    free(head);
    return;
  }
  lock_queue(fq);
  operate_one(fq, fq->first, check_func, operate_func, operate_args);
  unlock_queue(fq, destroy_func);
}

void tqueue_remove_or_operate_from_end(tqueue *fq, check_tqueue_object_t check_func,
                                       operate_tqueue_object_t operate_func, destroy_tqueue_object_t destroy_func,
                                       void *operate_args)
{
  lock_queue(fq);
  operate_one(fq, fq->last, check_func, operate_func, operate_args);
  unlock_queue(fq, destroy_func);
}

void tqueue_remove_or_operate_all(tqueue *fq, check_tqueue_object_t check_func, operate_tqueue_object_t operate_func,
                                  destroy_tqueue_object_t destroy_func, void *operate_args)
{
  if (!fq->first)
    return;
  lock_queue(fq);
  // Records stay linked while the queue is locked, so the walk survives callbacks
  // that add or remove records; next is read after the callback ran.
  for (tqueue_record *rec = fq->first; rec; rec = rec->next) {
    if (!rec->is_just_created)
      operate_one(fq, rec, check_func, operate_func, operate_args);
  }
  unlock_queue(fq, destroy_func);
}
