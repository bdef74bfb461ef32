// Tests of the object list and of the lockable queue with deferred deletion.
#include <gtest/gtest.h>

#include "queue.h"
#include "tlist.h"

#include <string>
#include <vector>

namespace {

int objs[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The list as a string of object numbers, checking the back links on the way.
std::string list_str(tlist *l)
{
  std::string s;
  tlist *prev = nullptr;
  for (; l; l = l->next) {
    EXPECT_EQ(l->prev, prev);
    s += std::to_string(*(int *)l->object);
    prev = l;
  }
  return s;
}

tlist *make_list(std::initializer_list<int> items)
{
  tlist *l = nullptr;
  for (int i : items)
    l = tlist_append_obj(l, &objs[i]);
  return l;
}

std::string queue_str(tqueue *q)
{
  std::string s;
  for (tqueue_record *r = q->first; r; r = r->next) {
    s += std::to_string(*(int *)r->object);
    if (r->is_scheduled_for_deletion)
      s += "d";
    if (r->is_just_created)
      s += "n";
  }
  return s;
}

} // namespace

TEST(TList, InsertPositions)
{
  struct Row {
    int position;
    const char *result;
  } rows[] = {
    {0, "912"}, {1, "192"}, {2, "129"}, {5, "129"}, {-1, "129"},
  };
  for (const Row &r : rows) {
    tlist *l = make_list({1, 2});
    l = tlist_insert_obj(l, &objs[9], r.position);
    EXPECT_EQ(list_str(l), r.result) << "position " << r.position;
    tlist_free_list(l);
  }
  tlist *l = tlist_insert_obj(nullptr, &objs[4], 3);
  EXPECT_EQ(list_str(l), "4");
  tlist_free_list(l);
}

TEST(TList, PrependLinksAfterPredecessor)
{
  tlist *l = make_list({1, 2, 3});
  tlist *n = tlist_prepend_obj(l->next->next, &objs[9]); // before 3
  EXPECT_EQ(*(int *)n->object, 9);
  EXPECT_EQ(list_str(l), "1293");
  tlist *head = tlist_prepend_obj(l, &objs[0]);
  EXPECT_EQ(list_str(head), "01293");
  EXPECT_EQ(tlist_free_list(head), nullptr);
}

TEST(TList, Remove)
{
  tlist *l = make_list({1, 2, 1, 3});
  l = tlist_remove_obj(l, &objs[1]);
  EXPECT_EQ(list_str(l), "213");
  l = tlist_remove_obj(l, &objs[7]);
  EXPECT_EQ(list_str(l), "213");
  l = tlist_remove_obj(l, &objs[3]);
  EXPECT_EQ(list_str(l), "21");
  l = tlist_remove_obj(l, &objs[1]);
  l = tlist_remove_obj(l, &objs[2]);
  EXPECT_EQ(l, nullptr);
  EXPECT_EQ(tlist_remove_obj(nullptr, &objs[1]), nullptr);
}

TEST(TQueue, AddAndLength)
{
  tqueue q;
  tqueue_init(&q);
  EXPECT_EQ(tqueue_get_length(&q), 0u);
  void *o = nullptr;
  EXPECT_EQ(tqueue_get_first(&q, &o), 0);
  tqueue_add_at_front(&q, &objs[1]);
  tqueue_add_at_end(&q, &objs[2]);
  tqueue_add_at_front(&q, &objs[0]);
  EXPECT_EQ(queue_str(&q), "012");
  EXPECT_EQ(*(int *)q.last->object, 2);
  EXPECT_EQ(tqueue_get_length(&q), 3u);
  EXPECT_EQ(tqueue_get_first(&q, &o), 1);
  EXPECT_EQ(o, &objs[0]);
  tqueue_remove_or_operate_all(&q, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(q.first, nullptr);
  EXPECT_EQ(q.last, nullptr);
}

TEST(TQueue, AddInsideKeepsInsertionOrderOfEquals)
{
  struct Num {
    int v;
    int id;
  } items[] = {{3, 0}, {5, 1}, {7, 2}, {5, 3}, {1, 4}, {9, 5}};
  auto cmp = [](void *a, void *b, void *) { return ((Num *)a)->v - ((Num *)b)->v; };
  tqueue q;
  tqueue_init(&q);
  for (Num &n : items)
    tqueue_add_inside(&q, &n, cmp, nullptr);
  std::string order;
  for (tqueue_record *r = q.first; r; r = r->next)
    order += std::to_string(((Num *)r->object)->id);
  EXPECT_EQ(order, "401325"); // 1, 3, 5, 5 (new after old), 7, 9
  EXPECT_EQ(((Num *)q.last->object)->id, 5);
  tqueue_remove_or_operate_all(&q, nullptr, nullptr, nullptr, nullptr);
}

namespace {

struct Walk {
  tqueue *q;
  std::vector<int> seen;
  int added = 0;
};

void add_while_walking(void *obj, void *args)
{
  Walk *w = (Walk *)args;
  w->seen.push_back(*(int *)obj);
  if (w->added++ == 0) {
    tqueue_add_at_end(w->q, &objs[8]);
    tqueue_add_at_front(w->q, &objs[9]);
  }
}

int select_odd(void *obj, void *)
{
  return *(int *)obj % 2;
}

std::vector<int> destroyed;

void note_destroyed(void *obj)
{
  destroyed.push_back(*(int *)obj);
}

} // namespace

TEST(TQueue, RecordsAddedDuringAWalkWaitForTheNextWalk)
{
  tqueue q;
  tqueue_init(&q);
  tqueue_add_at_end(&q, &objs[1]);
  tqueue_add_at_end(&q, &objs[2]);
  Walk w{&q, {}};
  tqueue_remove_or_operate_all(&q, nullptr, add_while_walking, nullptr, &w);
  EXPECT_EQ(w.seen, (std::vector<int>{1, 2}));
  // The new records are ordinary now, the walked ones are gone.
  EXPECT_EQ(queue_str(&q), "98");
  EXPECT_EQ(q.lock_level, 0u);
  EXPECT_EQ(q.flags.is_dirty, 0u);
  w.seen.clear();
  tqueue_remove_or_operate_all(&q, nullptr, add_while_walking, nullptr, &w);
  EXPECT_EQ(w.seen, (std::vector<int>{9, 8}));
  EXPECT_EQ(q.first, nullptr);
}

namespace {

struct Nested {
  tqueue *q;
  std::string during;
};

// Removes the front record from inside a walk: it is only marked until the walk ends.
void remove_front_inside(void *, void *args)
{
  Nested *n = (Nested *)args;
  tqueue_remove_or_operate_from_front(n->q, nullptr, nullptr, nullptr, nullptr);
  n->during = queue_str(n->q);
}

} // namespace

TEST(TQueue, RemovalInsideAWalkIsDeferred)
{
  tqueue q;
  tqueue_init(&q);
  tqueue_add_at_end(&q, &objs[1]);
  tqueue_add_at_end(&q, &objs[2]);
  tqueue_add_at_end(&q, &objs[4]);
  Nested n{&q, {}};
  auto only_two = [](void *o, void *) { return *(int *)o == 2 ? 1 : 0; };
  destroyed.clear();
  tqueue_remove_or_operate_all(&q, only_two, remove_front_inside, note_destroyed, &n);
  // The front record is marked, not freed; the walked one is marked right after its callback.
  EXPECT_EQ(n.during, "1d24");
  EXPECT_EQ(queue_str(&q), "4");
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
  tqueue_remove_or_operate_all(&q, nullptr, nullptr, nullptr, nullptr);
}

TEST(TQueue, CheckOperateAndDestroy)
{
  tqueue q;
  tqueue_init(&q);
  for (int i : {1, 2, 3, 4, 5})
    tqueue_add_at_end(&q, &objs[i]);
  destroyed.clear();
  std::vector<int> operated;
  auto record = [](void *o, void *args) { ((std::vector<int> *)args)->push_back(*(int *)o); };
  tqueue_remove_or_operate_all(&q, select_odd, record, note_destroyed, &operated);
  EXPECT_EQ(operated, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(queue_str(&q), "24");
  EXPECT_EQ(*(int *)q.last->object, 4);

  // The front record is not selected: nothing happens.
  tqueue_remove_or_operate_from_front(&q, select_odd, nullptr, note_destroyed, nullptr);
  EXPECT_EQ(queue_str(&q), "24");
  // Without callbacks the front record is removed; the object is not destroyed.
  destroyed.clear();
  tqueue_remove_or_operate_from_front(&q, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(queue_str(&q), "4");
  tqueue_remove_or_operate_from_end(&q, nullptr, nullptr, note_destroyed, nullptr);
  EXPECT_EQ(destroyed, (std::vector<int>{4}));
  EXPECT_EQ(q.first, nullptr);
  EXPECT_EQ(q.last, nullptr);
  tqueue_remove_or_operate_from_end(&q, nullptr, nullptr, nullptr, nullptr);
}

namespace {

struct Probe {
  tqueue *q;
  int calls = 0;
  int first = -1;
  int has_first = -1;
  unsigned length = 0;
};

void probe(Probe *p)
{
  void *o = nullptr;
  p->has_first = tqueue_get_first(p->q, &o);
  p->first = o ? *(int *)o : -1;
  p->length = tqueue_get_length(p->q);
}

// On the second record: the first one is already marked.
void probe_second(void *, void *args)
{
  Probe *p = (Probe *)args;
  if (++p->calls == 2)
    probe(p);
}

// On the second record: also remove the last one (only marked, the queue is
// locked), so every record is scheduled for deletion.
void mark_last_then_probe(void *, void *args)
{
  Probe *p = (Probe *)args;
  if (++p->calls == 2) {
    tqueue_remove_or_operate_from_end(p->q, nullptr, nullptr, nullptr, nullptr);
    probe(p);
  }
}

} // namespace

TEST(TQueue, GetFirstSkipsRecordsScheduledForDeletion)
{
  tqueue q;
  tqueue_init(&q);
  for (int i : {1, 2, 3})
    tqueue_add_at_end(&q, &objs[i]);
  Probe p{&q};
  tqueue_remove_or_operate_all(&q, nullptr, probe_second, nullptr, &p);
  EXPECT_EQ(p.has_first, 1);
  EXPECT_EQ(p.first, 2);
  EXPECT_EQ(p.length, 2u);
  EXPECT_EQ(q.first, nullptr);

  tqueue_add_at_end(&q, &objs[1]);
  tqueue_add_at_end(&q, &objs[2]);
  Probe p2{&q};
  tqueue_remove_or_operate_all(&q, nullptr, mark_last_then_probe, nullptr, &p2);
  EXPECT_EQ(p2.has_first, 0);
  EXPECT_EQ(p2.length, 0u);
  EXPECT_EQ(q.first, nullptr);
}
