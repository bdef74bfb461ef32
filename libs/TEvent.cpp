// Event-reading wrappers: keep the current event, the one before it and the last timestamp for every program.
#include "TEvent.h"

#include "safemalloc.h"

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <unordered_map>
#include <vector>

#include <X11/Xlibint.h>

namespace {

struct tev_check_peek_args {
  Bool (*predicate)(Display *, XEvent *, XPointer);
  XPointer arg;
  XEvent event;
  int found;
};

XEvent tev_event;
XEvent tev_event_old;
Time tev_last_timestamp;

// A server clock that went back by more than this was reset or wrapped.
constexpr Time CLOCK_SKEW_MS = 30000;

void tev_update_timestamp(const XEvent *ev)
{
  Time t;

  switch (ev->type) {
  case KeyPress:
  case KeyRelease:
    t = ev->xkey.time;
    break;
  case ButtonPress:
  case ButtonRelease:
    t = ev->xbutton.time;
    break;
  case MotionNotify:
    t = ev->xmotion.time;
    break;
  case EnterNotify:
  case LeaveNotify:
    t = ev->xcrossing.time;
    break;
  case PropertyNotify:
    t = ev->xproperty.time;
    break;
  case SelectionClear:
    t = ev->xselectionclear.time;
    break;
  case SelectionRequest:
    t = ev->xselectionrequest.time;
    break;
  case SelectionNotify:
    t = ev->xselection.time;
    break;
  default:
    return;
  }
  // A client's selection events may carry CurrentTime, which is no time of the server's: taken as one, it
  // stamped the next focus change with CurrentTime.
  if (t == CurrentTime)
    return;
  // Unsigned comparison throughout: Time is unsigned and the server clock wraps.
  if (t > tev_last_timestamp || tev_last_timestamp - t > CLOCK_SKEW_MS)
    tev_last_timestamp = t;
}

// The counted kinds of queued events (tev_count_queued). An event of a counted type that the selector takes
// adds one as Xlib converts it from the wire into its queue, and takes one off as a wrapper removes it; an
// event removed around the wrappers leaves the count high, which only costs a search.
struct tev_queue_count {
  Bool (*wire)(Display *, XEvent *, xEvent *);
  Bool (*select)(const XEvent *);
  int queued;
  // the counts per window when key is set; a window with none queued has no entry
  Window (*key)(const XEvent *);
  std::unordered_map<Window, int> *by_window;
  // the window of the last event of the type that was queued or merged
  Window last_key;
  // with key set and a limit above 0: the events dropped because limit of them for their window were queued
  int limit;
  long dropped;
  // with total_limit above 0: the events dropped because total_limit of the type were queued, whatever their window
  int total_limit;
  long dropped_over_total;
  // with closing_key set: an event of another type that closes the limit, for the window closing_key names, was
  // queued after the window's events counted here, which then no longer count against the limit
  Window (*closing_key)(const XEvent *);
  std::unordered_map<Window, int> *before_close;
  // with observe set: sees each event of the type as it is converted
  void (*observe)(const XEvent *);
  // with is_dropped: the events of the type that drop takes (all without it) are never queued
  bool is_dropped;
  Bool (*drop)(const XEvent *);
  // with key set: the events that mergeable takes are merged into their window's last queued one
  Bool (*mergeable)(const XEvent *queued, const XEvent *next);
  std::unordered_map<Window, struct tev_merge> *merges;
  // with merges: the events that reorderable takes move to the end of the queue over their window's earlier one
  struct tev_reorder *reorder;
};

// The events merged into queued events of one window. While the window's last queued event is open, the window's
// later events that mergeable takes with it are not queued but counted in a chain of that event; one that it does
// not take is queued and is the open one, and a closing event closes it. An event leaving the queue is known by
// its bytes, as a search may take a window's events out of their order: its chain, if it has one, is kept for its
// handling to take, until the window's next event leaves.
struct tev_chain {
  XEvent event;
  long merged;
  XEvent last;
};
struct tev_merge {
  unsigned long queued = 0;     // the window's events in the queue
  bool is_open = false;         // the window's last queued event takes merges
  bool is_open_chained = false; // and the last chain is its own
  XEvent open_event;            // that event
  std::deque<tev_chain> chains; // of queued events, in the order of their events
  bool has_left_chain = false;  // the chain of the window's event that left last
  tev_chain left_chain;
};

// every event type on the wire, the extensions' too
constexpr int TEV_EVENT_TYPES = 128;

// The run of reorderable events at the end of the queue (tev_reorder_queued_per_window): where each is stored in
// Xlib's queue, in queue order, one for each window, with only events of the between types queued among them.
// Xlib converts an event into the place that will hold it in its queue, so that place stays the event's while it
// is queued; a run event that leaves the queue leaves the run.
struct tev_run_event {
  XEvent *place;
  Window w;
};
// At most this many windows in a run: moving an event up costs a copy for each later one.
constexpr size_t TEV_MAX_RUN = 256;
struct tev_reorder {
  Bool (*reorderable)(const XEvent *);
  bool between[TEV_EVENT_TYPES];
  std::vector<tev_run_event> run;
  // the queue serial (Xlib's count of the events it queued) the next event gets if it follows the run's last
  // one with only between events since: any other event makes the serial pass it
  unsigned long next_serial;
};
// the types reordered, and how many
int tev_reordered_type[TEV_EVENT_TYPES];
int tev_reordered_types;

Display *tev_counted_display;
// What is known of one window's property changes: each property read since a change, with the serial of the
// request that read it, and whether the last change of the window that was queued, of a property read before,
// is still queued (it will be handled, and its read will get the value of every change of that property that
// the server reports meanwhile).
struct tev_window_reads {
  std::vector<std::pair<Atom, unsigned long>> reads;
  bool is_change_queued = false;
  Atom queued_atom = None;
  unsigned long queued_serial = 0;
};
std::unordered_map<Window, tev_window_reads> tev_property_reads;

const unsigned long *tev_read_serial(const tev_window_reads &r, Atom atom)
{
  for (const auto &read : r.reads)
    if (read.first == atom)
      return &read.second;
  return nullptr;
}

// Whether a change that Xlib is converting is dropped: a read after it is noted already, or the window's last
// queued change is one of the same property that is still queued. A change of another property in between
// keeps the next one (its handling may change how this property's change is handled).
bool tev_is_change_dropped(const XPropertyEvent *pe)
{
  auto it = tev_property_reads.find(pe->window);
  if (it == tev_property_reads.end())
    return false;
  tev_window_reads &r = it->second;
  const unsigned long *read = tev_read_serial(r, pe->atom);
  if (read != nullptr && pe->serial < *read)
    return true;
  if (r.is_change_queued && r.queued_atom == pe->atom)
    return true;
  // a deletion holds nothing back: a new value behind it must be handled, where the deletion may not be
  r.is_change_queued = (read != nullptr && pe->state == PropertyNewValue);
  r.queued_atom = pe->atom;
  r.queued_serial = pe->serial;
  return false;
}

// A change that leaves the queue may be the one that later changes of its property were dropped behind: from
// now on they are queued again.
void tev_note_change_removed(const XEvent *ev)
{
  if (ev->type != PropertyNotify)
    return;
  auto it = tev_property_reads.find(ev->xproperty.window);
  if (it != tev_property_reads.end() && it->second.is_change_queued && it->second.queued_atom == ev->xproperty.atom &&
      it->second.queued_serial == ev->xproperty.serial)
    it->second.is_change_queued = false;
}
tev_queue_count tev_counts[TEV_EVENT_TYPES];
// a removal found nothing to take off: the counts no longer bound the queue
bool tev_counts_lost;
// for each type, the type whose limit its events close (tev_close_limit_on), 0 for none
int tev_closed_type[TEV_EVENT_TYPES];

// An event is queued: if its type closes the limit of another, the events of that type queued for its window
// so far are before it.
void tev_note_closing(const XEvent *re)
{
  int closed = tev_closed_type[re->type & 0x7f];
  if (closed == 0)
    return;
  tev_queue_count *c = &tev_counts[closed];
  Window w = c->closing_key(re);
  auto it = c->by_window->find(w);
  if (it != c->by_window->end())
    (*c->before_close)[w] = it->second;
  if (c->merges != nullptr) {
    auto m = c->merges->find(w);
    if (m != c->merges->end())
      m->second.is_open = false;
  }
  if (c->reorder != nullptr)
    c->reorder->run.clear();
}

tev_queue_count *tev_count_of(const XEvent *ev)
{
  int type = ev->type & 0x7f;
  if (type >= TEV_EVENT_TYPES || tev_counts[type].wire == nullptr)
    return nullptr;
  tev_queue_count *c = &tev_counts[type];
  return (c->select == nullptr || c->select(ev)) ? c : nullptr;
}

// Whether an event being converted is merged into the queued one its window's open chain is on.
bool tev_is_merged(tev_queue_count *c, Window w, const XEvent *re)
{
  auto it = c->merges->find(w);
  if (it == c->merges->end() || !it->second.is_open)
    return false;
  tev_merge &m = it->second;
  // one that is not merged is queued and opens a chain of its own
  if (!c->mergeable(&m.open_event, re) || tev_counts_lost)
    return false;
  if (!m.is_open_chained)
    m.chains.push_back(tev_chain{m.open_event, 0, XEvent{}});
  m.is_open_chained = true;
  m.chains.back().merged++;
  m.chains.back().last = *re;
  return true;
}

// An event of the window is queued: it is the open one.
void tev_note_merge_queued(tev_queue_count *c, Window w, const XEvent *re)
{
  tev_merge &m = (*c->merges)[w];
  m.queued++;
  m.is_open = !tev_counts_lost;
  m.is_open_chained = false;
  m.open_event = *re;
}

bool tev_is_same_event(const XEvent &a, const XEvent &b)
{
  return memcmp(&a, &b, sizeof(XEvent)) == 0;
}

// An event of the window has left the queue: if it is the window's event in the run, its place is no longer its.
void tev_note_run_left(tev_reorder *r, Window w, const XEvent *ev)
{
  for (auto it = r->run.begin(); it != r->run.end(); ++it) {
    if (it->w == w) {
      if (tev_is_same_event(*it->place, *ev))
        r->run.erase(it);
      return;
    }
  }
}

// An event of the window, ev, has left the queue: its chain is kept for its handling, a chain of an event that
// left before it and was not taken is forgotten, and the window's record goes once nothing of it is left.
void tev_note_merge_left(tev_queue_count *c, Window w, const XEvent *ev)
{
  auto it = c->merges->find(w);
  if (it == c->merges->end())
    return;
  tev_merge &m = it->second;
  m.has_left_chain = false;
  if (m.queued > 0)
    m.queued--;
  for (auto chain = m.chains.begin(); chain != m.chains.end(); ++chain) {
    if (tev_is_same_event(chain->event, *ev)) {
      if (m.is_open_chained && chain + 1 == m.chains.end())
        m.is_open_chained = false;
      m.left_chain = *chain;
      m.has_left_chain = true;
      m.chains.erase(chain);
      break;
    }
  }
  if (m.is_open && (m.queued == 0 || tev_is_same_event(m.open_event, *ev)))
    m.is_open = false;
  if (m.queued == 0 && m.chains.empty() && !m.has_left_chain)
    c->merges->erase(it);
}

// An event of the type that reorderable takes is being converted for w: when its run holds w's earlier one, that
// one leaves its place, the later ones of the run move up by one, and this one takes the last place, with the
// earlier one and those merged into it counted as merged into it. A move up changes no event's order with an
// event of another kind, and of those of the run, each window's last one keeps its order with the others'.
bool tev_is_moved_to_end(tev_queue_count *c, Display *display, Window w, const XEvent *re)
{
  tev_reorder &r = *c->reorder;
  if (r.run.empty())
    return false;
  if (tev_counts_lost || display->next_event_serial_num != r.next_serial) {
    r.run.clear();
    return false;
  }
  size_t i = 0;
  while (i < r.run.size() && r.run[i].w != w)
    i++;
  if (i == r.run.size())
    return false;
  tev_merge &m = (*c->merges)[w];
  long merged = 1;
  for (auto chain = m.chains.begin(); chain != m.chains.end(); ++chain) {
    if (tev_is_same_event(chain->event, *r.run[i].place)) {
      merged += chain->merged;
      m.chains.erase(chain);
      break;
    }
  }
  for (; i + 1 < r.run.size(); i++) {
    *r.run[i].place = *r.run[i + 1].place;
    r.run[i].w = r.run[i + 1].w;
  }
  *r.run.back().place = *re;
  r.run.back().w = w;
  m.chains.push_back(tev_chain{*re, merged, *re});
  m.is_open = true;
  m.is_open_chained = true;
  m.open_event = *re;
  return true;
}

// An event of a hooked type has been queued in place: it joins the run of its type's reordering, leaves a run
// open behind it, or ends the run.
void tev_note_queued_for_reorder(Display *display, tev_queue_count *c, XEvent *place)
{
  for (int k = 0; k < tev_reordered_types; k++) {
    tev_queue_count &of_type = tev_counts[tev_reordered_type[k]];
    tev_reorder &r = *of_type.reorder;
    // the serial Xlib gives the event it is queueing
    unsigned long serial = display->next_event_serial_num;
    if (&of_type == c && r.reorderable(place) && !tev_counts_lost) {
      if (serial != r.next_serial || r.run.size() >= TEV_MAX_RUN)
        r.run.clear();
      r.run.push_back(tev_run_event{place, c->key(place)});
      r.next_serial = serial + 1;
    } else if (!r.run.empty() && r.between[place->type & 0x7f] && serial == r.next_serial) {
      r.next_serial = serial + 1;
    } else {
      r.run.clear();
    }
  }
}

Bool tev_count_wire(Display *display, XEvent *re, xEvent *event)
{
  tev_queue_count *c = &tev_counts[event->u.u.type & 0x7f];
  // a display counted before the current one converts core events as Xlib does
  if (display != tev_counted_display || c->wire == nullptr)
    return _XWireToEvent(display, re, event);
  Bool rc = c->wire(display, re, event);
  if (rc && c->observe != nullptr)
    c->observe(re);
  if (rc && c->is_dropped && (c->drop == nullptr || c->drop(re)))
    return False;
  if (rc && re->type == PropertyNotify && tev_is_change_dropped(&re->xproperty))
    return False;
  if (rc && tev_count_of(re) != nullptr) {
    Window w = (c->key != nullptr) ? c->key(re) : None;
    if (c->merges != nullptr && tev_is_merged(c, w, re)) {
      c->last_key = w;
      return False;
    }
    if (c->reorder != nullptr && c->reorder->reorderable(re) && tev_is_moved_to_end(c, display, w, re)) {
      c->last_key = w;
      return False;
    }
    // a client naming a new window in each event would pass every bound per window
    if (c->total_limit > 0 && c->queued >= c->total_limit && !tev_counts_lost) {
      c->dropped_over_total++;
      return False;
    }
    if (c->key != nullptr) {
      int &of_window = (*c->by_window)[w];
      int before_close = 0;
      if (c->before_close != nullptr) {
        auto it = c->before_close->find(w);
        before_close = (it == c->before_close->end()) ? 0 : it->second;
      }
      // once the counts no longer match the queue, nothing is dropped on their word
      if (c->limit > 0 && of_window - before_close >= c->limit && !tev_counts_lost) {
        c->dropped++;
        return False;
      }
      of_window++;
      c->last_key = w;
      if (c->merges != nullptr)
        tev_note_merge_queued(c, w, re);
    }
    c->queued++;
  }
  if (rc) {
    tev_note_closing(re);
    if (tev_reordered_types > 0)
      tev_note_queued_for_reorder(display, c, re);
  }
  return rc;
}

// True when the counting of the type runs on display: a display opened where a counted one was freed has
// Xlib's own converter.
bool tev_is_counting(Display *display, int type)
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].wire == nullptr)
    return false;
  auto proc = XESetWireToEvent(display, type, tev_count_wire);
  if (proc == tev_count_wire)
    return true;
  XESetWireToEvent(display, type, proc);
  return false;
}

void tev_note_removed(Display *display, const XEvent *ev)
{
  if (display != tev_counted_display)
    return;
  tev_note_change_removed(ev);
  tev_queue_count *c = tev_count_of(ev);
  if (c == nullptr)
    return;
  if (c->queued > 0)
    c->queued--;
  else
    tev_counts_lost = true;
  if (c->key == nullptr)
    return;
  Window w = c->key(ev);
  if (c->reorder != nullptr)
    tev_note_run_left(c->reorder, w, ev);
  if (c->merges != nullptr)
    tev_note_merge_left(c, w, ev);
  if (c->before_close != nullptr) {
    // a window's events leave in the order they came: those before the closing event first
    auto closed = c->before_close->find(w);
    if (closed != c->before_close->end() && --closed->second <= 0)
      c->before_close->erase(closed);
  }
  auto it = c->by_window->find(w);
  if (it == c->by_window->end())
    tev_counts_lost = true;
  else if (--it->second == 0)
    c->by_window->erase(it);
}

// Shared tail of the read group: the event is already in tev_event.
void tev_after_read(Display *display, XEvent *event_return)
{
  tev_note_removed(display, &tev_event);
  *event_return = tev_event;
  tev_update_timestamp(&tev_event);
}

// Shared tail of the check group when Xlib found an event.
void tev_after_check(Display *display, const XEvent *found, XEvent *event_return)
{
  tev_note_removed(display, found);
  tev_event_old = tev_event;
  tev_event = *found;
  *event_return = tev_event;
  tev_update_timestamp(&tev_event);
}

Bool tev_check_peek_pred(Display *display, XEvent *event, XPointer arg)
{
  auto *cpa = (tev_check_peek_args *)arg;

  if (cpa->found)
    return False;
  cpa->found = cpa->predicate(display, event, cpa->arg) ? 1 : 0;
  if (cpa->found)
    cpa->event = *event;
  // Never remove anything: the whole queue stays as it was.
  return False;
}

} // namespace

int TNextEvent(Display *display, XEvent *event_return)
{
  tev_event_old = tev_event;
  int rc = XNextEvent(display, &tev_event);
  tev_after_read(display, event_return);
  return rc;
}

int TMaskEvent(Display *display, long event_mask, XEvent *event_return)
{
  tev_event_old = tev_event;
  int rc = XMaskEvent(display, event_mask, &tev_event);
  tev_after_read(display, event_return);
  return rc;
}

int TWindowEvent(Display *display, Window w, long event_mask, XEvent *event_return)
{
  tev_event_old = tev_event;
  int rc = XWindowEvent(display, w, event_mask, &tev_event);
  tev_after_read(display, event_return);
  return rc;
}

int TIfEvent(Display *display, XEvent *event_return,
             Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg)
{
  tev_event_old = tev_event;
  int rc = XIfEvent(display, &tev_event, predicate, arg);
  tev_after_read(display, event_return);
  return rc;
}

int TCheckIfEvent(Display *display, XEvent *event_return,
                  Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg)
{
  XEvent ev;
  int rc = XCheckIfEvent(display, &ev, predicate, arg);
  if (rc == True)
    tev_after_check(display, &ev, event_return);
  return rc;
}

int TCheckMaskEvent(Display *display, long event_mask, XEvent *event_return)
{
  XEvent ev;
  int rc = XCheckMaskEvent(display, event_mask, &ev);
  if (rc == True)
    tev_after_check(display, &ev, event_return);
  return rc;
}

int TCheckTypedEvent(Display *display, int event_type, XEvent *event_return)
{
  XEvent ev;
  int rc = XCheckTypedEvent(display, event_type, &ev);
  if (rc == True)
    tev_after_check(display, &ev, event_return);
  return rc;
}

int TCheckTypedWindowEvent(Display *display, Window w, int event_type, XEvent *event_return)
{
  XEvent ev;
  int rc = XCheckTypedWindowEvent(display, w, event_type, &ev);
  if (rc == True)
    tev_after_check(display, &ev, event_return);
  return rc;
}

int TCheckWindowEvent(Display *display, Window w, long event_mask, XEvent *event_return)
{
  XEvent ev;
  int rc = XCheckWindowEvent(display, w, event_mask, &ev);
  if (rc == True)
    tev_after_check(display, &ev, event_return);
  return rc;
}

int TCheckTypedEvents(Display *display, int event_type, void (*take)(const XEvent *, void *), void *arg)
{
  std::vector<XEvent> found;
  // the places of the events taken may be reused before each is handed on
  if (display == tev_counted_display && event_type > 1 && event_type < TEV_EVENT_TYPES &&
      tev_counts[event_type].reorder != nullptr)
    tev_counts[event_type].reorder->run.clear();
  XEventsQueued(display, QueuedAfterFlush);
  LockDisplay(display);
  _XQEvent *prev = nullptr;
  for (_XQEvent *qelt = display->head; qelt != nullptr;) {
    // a removed element goes to Xlib's free list, which reuses its link
    _XQEvent *next = qelt->next;
    if (qelt->event.type == event_type) {
      found.push_back(qelt->event);
      _XDeq(display, prev, qelt);
    } else {
      prev = qelt;
    }
    qelt = next;
  }
  UnlockDisplay(display);
  for (const XEvent &ev : found) {
    XEvent current;
    tev_after_check(display, &ev, &current);
    take(&current, arg);
  }
  return (int)found.size();
}

int TPeekEvent(Display *display, XEvent *event_return)
{
  int rc = XPeekEvent(display, event_return);
  if (rc == 1)
    tev_update_timestamp(event_return);
  return rc;
}

namespace {

// The first queued event that predicate takes, in a walk of what Xlib's queue holds now: removed when take is set.
int tev_check_queued(Display *display, XEvent *event_return, Bool (*predicate)(Display *, XEvent *, XPointer),
                     XPointer arg, bool take)
{
  XEvent found;
  bool is_found = false;
  LockDisplay(display);
  _XQEvent *prev = nullptr;
  for (_XQEvent *qelt = display->head; qelt != nullptr; prev = qelt, qelt = qelt->next) {
    if (predicate(display, &qelt->event, arg)) {
      found = qelt->event;
      is_found = true;
      if (take)
        _XDeq(display, prev, qelt);
      break;
    }
  }
  UnlockDisplay(display);
  if (!is_found)
    return 0;
  if (take) {
    tev_after_check(display, &found, event_return);
  } else {
    *event_return = found;
    tev_update_timestamp(event_return);
  }
  return 1;
}

} // namespace

int TCheckIfQueued(Display *display, XEvent *event_return, Bool (*predicate)(Display *, XEvent *, XPointer),
                   XPointer arg)
{
  return tev_check_queued(display, event_return, predicate, arg, true);
}

int TCheckPeekIfQueued(Display *display, XEvent *event_return, Bool (*predicate)(Display *, XEvent *, XPointer),
                       XPointer arg)
{
  return tev_check_queued(display, event_return, predicate, arg, false);
}

int TPeekIfEvent(Display *display, XEvent *event_return,
                 Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg)
{
  int rc = XPeekIfEvent(display, event_return, predicate, arg);
  if (rc == 1)
    tev_update_timestamp(event_return);
  return rc;
}

int TCheckPeekIfEvent(Display *display, XEvent *event_return,
                      Bool (*predicate)(Display *, XEvent *, XPointer), XPointer arg)
{
  tev_check_peek_args cpa;
  XEvent dummy;

  memset(&cpa, 0, sizeof(cpa));
  cpa.predicate = predicate;
  cpa.arg = arg;
  cpa.found = 0;
  XCheckIfEvent(display, &dummy, tev_check_peek_pred, (XPointer)&cpa);
  if (cpa.found == 1) {
    *event_return = cpa.event;
    tev_update_timestamp(event_return);
  }
  return cpa.found;
}

namespace {

void tev_forget_counts(void)
{
  tev_property_reads.clear();
  for (tev_queue_count &c : tev_counts) {
    delete c.by_window;
    delete c.merges;
    delete c.before_close;
    delete c.reorder;
  }
  tev_reordered_types = 0;
  memset(tev_counts, 0, sizeof(tev_counts));
  memset(tev_closed_type, 0, sizeof(tev_closed_type));
  tev_counts_lost = false;
  tev_counted_display = nullptr;
}

// The counts end with their display, so that a display opened later at the same address starts afresh.
int tev_close_counted_display(Display *display, XExtCodes *)
{
  if (display == tev_counted_display)
    tev_forget_counts();
  return 0;
}

} // namespace

void tev_count_queued(Display *display, int type, Bool (*select)(const XEvent *))
{
  if (type <= 1 || type >= TEV_EVENT_TYPES)
    return;
  if (display != tev_counted_display) {
    tev_forget_counts();
    tev_counted_display = display;
    XExtCodes *codes = XAddExtension(display);
    if (codes != nullptr)
      XESetCloseDisplay(display, codes->extension, tev_close_counted_display);
  }
  if (tev_counts[type].wire != nullptr)
    return;
  tev_counts[type].select = select;
  tev_counts[type].wire = XESetWireToEvent(display, type, tev_count_wire);
}

void tev_drop_events(Display *display, int type, Bool (*drop)(const XEvent *))
{
  // a type not counted yet is counted whole: what is dropped never reaches the count
  tev_count_queued(display, type, nullptr);
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES)
    return;
  tev_counts[type].is_dropped = true;
  tev_counts[type].drop = drop;
}

void tev_observe_events(Display *display, int type, void (*observe)(const XEvent *))
{
  tev_count_queued(display, type, nullptr);
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES)
    return;
  tev_counts[type].observe = observe;
}

int tev_queued_count(Display *display, int type)
{
  if (tev_counts_lost || !tev_is_counting(display, type))
    return -1;
  // what a queue search would also see: the events the server has sent so far
  XEventsQueued(display, QueuedAfterFlush);
  return tev_counts[type].queued;
}

void tev_count_queued_per_window(Display *display, int type, Window (*key)(const XEvent *))
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].wire == nullptr ||
      tev_counts[type].key != nullptr)
    return;
  tev_queue_count *c = &tev_counts[type];
  // events counted before they were kept per window would be missed by the windows' counts
  if (c->queued != 0)
    tev_counts_lost = true;
  c->by_window = new std::unordered_map<Window, int>;
  c->key = key;
}

int tev_queued_count_of(Display *display, int type, Window w)
{
  if (tev_queued_count(display, type) < 0 || tev_counts[type].key == nullptr)
    return -1;
  auto it = tev_counts[type].by_window->find(w);
  return (it == tev_counts[type].by_window->end()) ? 0 : it->second;
}

void tev_limit_queued_per_window(Display *display, int type, int limit)
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].key == nullptr)
    return;
  tev_counts[type].limit = limit;
}

void tev_merge_queued_per_window(Display *display, int type, Bool (*mergeable)(const XEvent *queued,
                                                                                const XEvent *next))
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].key == nullptr ||
      tev_counts[type].merges != nullptr)
    return;
  tev_counts[type].mergeable = mergeable;
  tev_counts[type].merges = new std::unordered_map<Window, tev_merge>;
}

void tev_reorder_queued_per_window(Display *display, int type, Bool (*reorderable)(const XEvent *),
                                   const int *between, int n_between)
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].merges == nullptr ||
      tev_counts[type].reorder != nullptr)
    return;
  auto *r = new tev_reorder{};
  r->reorderable = reorderable;
  for (int i = 0; i < n_between; i++)
    if (between[i] > 1 && between[i] < TEV_EVENT_TYPES && tev_counts[between[i]].wire != nullptr)
      r->between[between[i]] = true;
  tev_counts[type].reorder = r;
  tev_reordered_type[tev_reordered_types++] = type;
}

Window tev_last_queued_key(int type)
{
  return (type > 1 && type < TEV_EVENT_TYPES) ? tev_counts[type].last_key : None;
}

long tev_take_merged(Display *display, int type, Window w, XEvent *last)
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].merges == nullptr)
    return 0;
  auto *merges = tev_counts[type].merges;
  auto it = merges->find(w);
  // the chain of the event that left last, if it has one
  if (it == merges->end() || !it->second.has_left_chain)
    return 0;
  tev_merge &m = it->second;
  long n = m.left_chain.merged;
  *last = m.left_chain.last;
  m.has_left_chain = false;
  if (m.queued == 0 && m.chains.empty())
    merges->erase(it);
  return n;
}

void tev_close_limit_on(Display *display, int type, int closing_type, Window (*closing_key)(const XEvent *))
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].key == nullptr ||
      closing_type <= 1 || closing_type >= TEV_EVENT_TYPES || tev_counts[closing_type].wire == nullptr ||
      tev_closed_type[closing_type] != 0 || tev_counts[type].before_close != nullptr)
    return;
  tev_counts[type].closing_key = closing_key;
  tev_counts[type].before_close = new std::unordered_map<Window, int>;
  tev_closed_type[closing_type] = type;
}

void tev_limit_queued(Display *display, int type, int limit)
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].wire == nullptr)
    return;
  tev_counts[type].total_limit = limit;
}

namespace {

// Reads a drop counter of the type and sets it back to 0.
long tev_take_counter(int type, long tev_queue_count::*counter)
{
  if (type <= 1 || type >= TEV_EVENT_TYPES)
    return 0;
  long n = tev_counts[type].*counter;
  tev_counts[type].*counter = 0;
  return n;
}

} // namespace

long tev_take_dropped_count(int type)
{
  return tev_take_counter(type, &tev_queue_count::dropped);
}

long tev_take_dropped_over_total(int type)
{
  return tev_take_counter(type, &tev_queue_count::dropped_over_total);
}

void tev_note_none_queued_of(Display *display, int type, Window w)
{
  if (display != tev_counted_display || type <= 1 || type >= TEV_EVENT_TYPES || tev_counts[type].key == nullptr)
    return;
  tev_counts[type].by_window->erase(w);
  if (tev_counts[type].before_close != nullptr)
    tev_counts[type].before_close->erase(w);
  // what was merged into events that left around the wrappers has no handling to go with
  if (tev_counts[type].merges != nullptr)
    tev_counts[type].merges->erase(w);
}

void tev_note_property_read(Display *display, Window w, Atom atom, unsigned long serial)
{
  if (display != tev_counted_display)
    return;
  auto &reads = tev_property_reads[w].reads;
  for (auto &read : reads)
    if (read.first == atom) {
      read.second = serial;
      return;
    }
  reads.emplace_back(atom, serial);
}

bool tev_is_stale_property_change(const XPropertyEvent *pe)
{
  auto it = tev_property_reads.find(pe->window);
  if (it == tev_property_reads.end())
    return false;
  const unsigned long *read = tev_read_serial(it->second, pe->atom);
  return read != nullptr && pe->serial < *read;
}

void tev_forget_property_reads(Window w)
{
  tev_property_reads.erase(w);
}

int TPutBackEvent(Display *display, XEvent *event)
{
  int rc = XPutBackEvent(display, event);
  if (display == tev_counted_display) {
    tev_queue_count *c = tev_count_of(event);
    if (c != nullptr) {
      c->queued++;
      if (c->key != nullptr)
        (*c->by_window)[c->key(event)]++;
    }
  }
  tev_event = tev_event_old;
  return rc;
}

int TAllowEvents(Display *display, int event_mode, Time time)
{
  return XAllowEvents(display, event_mode, time);
}

int TEventsQueued(Display *display, int mode)
{
  return XEventsQueued(display, mode);
}

XTimeCoord *TGetMotionEvents(Display *display, Window w, Time start, Time stop, int *nevents_return)
{
  return XGetMotionEvents(display, w, start, stop, nevents_return);
}

int TPending(Display *display)
{
  return XPending(display);
}

void tev_release_queue_slots(Display *display)
{
  // Xlib keeps each slot of its queue for reuse once its event is taken, and frees them only when the display
  // closes: a backlog read at once (a flood while tarq was short of processor time) would hold its size for good
  LockDisplay(display);
  _XQEvent *slot = display->qfree;
  display->qfree = nullptr;
  UnlockDisplay(display);
  while (slot != nullptr) {
    _XQEvent *next = slot->next;
    Xfree(slot);
    slot = next;
  }
}

int TQLength(Display *display)
{
  return XQLength(display);
}

int TQueryPointer(Display *display, Window w, Window *root_return, Window *child_return,
                  int *root_x_return, int *root_y_return, int *win_x_return, int *win_y_return,
                  unsigned int *mask_return)
{
  return XQueryPointer(display, w, root_return, child_return, root_x_return, root_y_return,
                       win_x_return, win_y_return, mask_return);
}

int TSendEvent(Display *display, Window w, Bool propagate, long event_mask, XEvent *event_send)
{
  return XSendEvent(display, w, propagate, event_mask, event_send);
}

int TWarpPointer(Display *display, Window src_w, Window dest_w, int src_x, int src_y,
                 unsigned int src_width, unsigned int src_height, int dest_x, int dest_y)
{
  return XWarpPointer(display, src_w, dest_w, src_x, src_y, src_width, src_height, dest_x, dest_y);
}

int TWarpPointerUpdateEvpos(XEvent *ev, Display *display, Window src_w, Window dest_w,
                            int src_x, int src_y, unsigned int src_width,
                            unsigned int src_height, int dest_x, int dest_y)
{
  int rc = XWarpPointer(display, src_w, dest_w, src_x, src_y, src_width, src_height,
                        dest_x, dest_y);
  if (ev != nullptr && dest_w == DefaultRootWindow(display))
    tev_set_evpos(ev, dest_x, dest_y);
  return rc;
}

Time tev_get_evtime(void)
{
  return tev_last_timestamp;
}

void tev_get_last_event(XEvent *ev)
{
  *ev = tev_event;
}

void tev_copy_last_event(XEvent *dest)
{
  *dest = tev_event;
}

XEvent *tev_get_last_event_address(void)
{
  return &tev_event;
}

int tev_get_evpos_or_query(Display *dpy, Window w, const XEvent *e, int *ret_x, int *ret_y)
{
  int type = (e != nullptr) ? e->type : 0;

  switch (type) {
  case KeyPress:
  case KeyRelease:
    *ret_x = e->xkey.x_root;
    *ret_y = e->xkey.y_root;
    return 1;
  case ButtonPress:
  case ButtonRelease:
    *ret_x = e->xbutton.x_root;
    *ret_y = e->xbutton.y_root;
    return 1;
  case EnterNotify:
  case LeaveNotify:
    *ret_x = e->xcrossing.x_root;
    *ret_y = e->xcrossing.y_root;
    return 1;
  case MotionNotify:
    if (e->xmotion.same_screen == True) {
      *ret_x = e->xmotion.x_root;
      *ret_y = e->xmotion.y_root;
    } else {
      *ret_x = 0;
      *ret_y = 0;
    }
    return 1;
  default:
    break;
  }
  Window root, child;
  int wx, wy;
  unsigned int mask;
  int rc = TQueryPointer(dpy, w, &root, &child, ret_x, ret_y, &wx, &wy, &mask);
  if (rc == 0) {
    // The pointer is on another screen.
    *ret_x = 0;
    *ret_y = 0;
  }
  return rc;
}

int tev_set_evpos(XEvent *e, int x, int y)
{
  switch (e->type) {
  case KeyPress:
  case KeyRelease:
    e->xkey.x_root = x;
    e->xkey.y_root = y;
    return 1;
  case ButtonPress:
  case ButtonRelease:
    e->xbutton.x_root = x;
    e->xbutton.y_root = y;
    return 1;
  case MotionNotify:
    if (e->xmotion.same_screen == True) {
      e->xmotion.x_root = x;
      e->xmotion.y_root = y;
      return 1;
    }
    return 0;
  default:
    return 0;
  }
}

void tev_fake_event(XEvent *ev)
{
  tev_event_old = tev_event;
  tev_event = *ev;
}

void *tev_save_event(void)
{
  auto *ev = (XEvent *)safemalloc((int)sizeof(XEvent));
  *ev = tev_event;
  return ev;
}

void tev_restore_event(void *saved)
{
  tev_event = *(XEvent *)saved;
  free(saved);
}

void tev_make_null_event(XEvent *ev, Display *dpy)
{
  memset(ev, 0, sizeof(*ev));
  ev->xany.serial = tev_event.xany.serial;
  ev->xany.display = dpy;
}

void TFlushHeldRequests(Display *display)
{
  if (display->bufptr != display->buffer)
    XFlush(display);
}
