// Lockable queue of object pointers: while it is walked, removals only mark records and they are freed afterwards.
#pragma once

typedef struct tqueue_record {
  struct tqueue_record *next;
  void *object;
  unsigned int is_scheduled_for_deletion;
  unsigned int is_just_created;
} tqueue_record;

typedef struct {
  tqueue_record *first;
  tqueue_record *last;
  unsigned int lock_level;
  struct {
    unsigned is_dirty : 1;
  } flags;
} tqueue;

// Returns 1 to select the object.
typedef int (*check_tqueue_object_t)(void *object, void *operate_args);
// Applied to a selected object just before its record is marked for deletion.
typedef void (*operate_tqueue_object_t)(void *object, void *operate_args);
// Frees the object of a record when the record is freed.
typedef void (*destroy_tqueue_object_t)(void *object);
// Ordering for tqueue_add_inside: < 0 when object1 goes before object2.
typedef int (*cmp_objects_t)(void *object1, void *object2, void *cmp_args);

void tqueue_init(tqueue *fq);
// Number of records not scheduled for deletion.
unsigned int tqueue_get_length(tqueue *fq);
void tqueue_add_at_front(tqueue *fq, void *object);
void tqueue_add_at_end(tqueue *fq, void *object);
// Before the first record whose object compares greater, else at the end.
void tqueue_add_inside(tqueue *fq, void *object, cmp_objects_t cmp_objects, void *cmp_args);
// *ret_object = object of the first live record; 1, or 0 when there is none.
int tqueue_get_first(tqueue *fq, void **ret_object);
// Removes (after operate_func) the first record when check_func selects it (or is null).
void tqueue_remove_or_operate_from_front(tqueue *fq, check_tqueue_object_t check_func,
                                         operate_tqueue_object_t operate_func, destroy_tqueue_object_t destroy_func,
                                         void *operate_args);
// The same on the last record.
void tqueue_remove_or_operate_from_end(tqueue *fq, check_tqueue_object_t check_func,
                                       operate_tqueue_object_t operate_func, destroy_tqueue_object_t destroy_func,
                                       void *operate_args);
// The same on every record present when the walk starts; records added by the callbacks wait for a later walk.
void tqueue_remove_or_operate_all(tqueue *fq, check_tqueue_object_t check_func, operate_tqueue_object_t operate_func,
                                  destroy_tqueue_object_t destroy_func, void *operate_args);
