// Tests of the event wrappers: the current and previous event, the timestamp rules, queue searches and pointer positions.
#include <gtest/gtest.h>

#include "xserver.h"

#include "TEvent.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One connection and one window of our own on the binary's server; synthetic
// events sent with an empty mask go to the window's creator, that is to us.
class EventTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    tarq_test::default_display();
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XSync(dpy, True);
  }
  void TearDown() override
  {
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
  }

  XEvent make(int type, Time t = 0)
  {
    XEvent ev;
    memset(&ev, 0, sizeof(ev));
    ev.type = type;
    ev.xany.window = win;
    ev.xany.display = dpy;
    switch (type) {
    case KeyPress:
    case KeyRelease:
      ev.xkey.time = t;
      ev.xkey.root = DefaultRootWindow(dpy);
      ev.xkey.same_screen = True;
      break;
    case ButtonPress:
    case ButtonRelease:
      ev.xbutton.time = t;
      ev.xbutton.root = DefaultRootWindow(dpy);
      ev.xbutton.same_screen = True;
      break;
    case MotionNotify:
      ev.xmotion.time = t;
      ev.xmotion.same_screen = True;
      break;
    case EnterNotify:
    case LeaveNotify:
      ev.xcrossing.time = t;
      break;
    case PropertyNotify:
      ev.xproperty.time = t;
      ev.xproperty.atom = XA_WM_NAME;
      break;
    case SelectionClear:
      ev.xselectionclear.time = t;
      break;
    case SelectionRequest:
      ev.xselectionrequest.owner = win;
      ev.xselectionrequest.time = t;
      break;
    case SelectionNotify:
      ev.xselection.requestor = win;
      ev.xselection.time = t;
      break;
    case ClientMessage:
      ev.xclient.format = 32;
      ev.xclient.message_type = XA_STRING;
      break;
    default:
      break;
    }
    return ev;
  }

  // Sends the event to our own window and reads it back through TNextEvent.
  XEvent round_trip(XEvent ev)
  {
    TSendEvent(dpy, win, False, 0, &ev);
    XEvent got;
    TNextEvent(dpy, &got);
    return got;
  }

  void queue_client_messages(int n)
  {
    for (int i = 0; i < n; i++) {
      XEvent ev = make(ClientMessage);
      ev.xclient.data.l[0] = i;
      TSendEvent(dpy, win, False, 0, &ev);
    }
    XSync(dpy, False);
  }

  Display *dpy = nullptr;
  Window win = None;
};

TEST_F(EventTest, TimestampMovesForwardAndJumpsBackOnlyAfterThirtySeconds)
{
  struct Row {
    const char *what;
    Time sent;
    Time expected;
  };
  const Row rows[] = {
      {"first time", 100000, 100000},
      {"20000 earlier is a late event", 80000, 100000},
      {"equal time", 100000, 100000},
      {"30000 earlier is still late", 70000, 100000},
      {"30001 earlier means a reset clock", 69999, 69999},
      {"later time", 100001, 100001},
      {"CurrentTime, as a client's selection request may carry, is no time of the server's", CurrentTime, 100001},
      {"near the 32-bit wrap", 4294967000UL, 4294967000UL},
      {"after the wrap", 500, 500},
  };
  for (const Row &r : rows) {
    XEvent got = round_trip(make(ButtonPress, r.sent));
    EXPECT_EQ(got.xbutton.time, r.sent) << r.what;
    EXPECT_EQ(tev_get_evtime(), r.expected) << r.what;
  }
}

TEST_F(EventTest, OnlyTimedEventTypesMoveTheTimestamp)
{
  struct Row {
    int type;
    bool timed;
  };
  const Row rows[] = {
      {KeyPress, true},        {KeyRelease, true},     {ButtonPress, true},
      {ButtonRelease, true},   {MotionNotify, true},   {EnterNotify, true},
      {LeaveNotify, true},     {PropertyNotify, true}, {SelectionClear, true},
      {SelectionRequest, true}, {SelectionNotify, true}, {Expose, false},
      {MapRequest, false},     {ClientMessage, false}, {ConfigureNotify, false},
  };
  Time t = 1000000;
  for (const Row &r : rows) {
    Time before = tev_get_evtime();
    t += 1000;
    XEvent got = round_trip(make(r.type, t));
    EXPECT_EQ(got.type, r.type);
    // Every event read becomes the current event, timed or not.
    EXPECT_EQ(tev_get_last_event_address()->type, r.type);
    EXPECT_EQ(tev_get_evtime(), r.timed ? t : before) << "event type " << r.type;
  }
}

TEST_F(EventTest, FailedCheckLeavesEverythingUntouched)
{
  XEvent current = round_trip(make(KeyPress, 5000000));
  XEvent ret;
  memset(&ret, 0xab, sizeof(ret));
  XEvent untouched = ret;
  Time t = tev_get_evtime();

  EXPECT_EQ(TCheckTypedWindowEvent(dpy, win, ButtonPress, &ret), False);
  EXPECT_EQ(memcmp(&ret, &untouched, sizeof(ret)), 0);
  EXPECT_EQ(TCheckMaskEvent(dpy, ButtonPressMask, &ret), False);
  EXPECT_EQ(memcmp(&ret, &untouched, sizeof(ret)), 0);
  EXPECT_EQ(tev_get_evtime(), t);
  XEvent now;
  tev_get_last_event(&now);
  EXPECT_EQ(memcmp(&now, &current, sizeof(now)), 0);
  // The previous event is untouched too: putting back restores the one
  // before the last real read.
}

TEST_F(EventTest, CheckFindsAndMakesCurrent)
{
  XEvent ev = make(ClientMessage);
  ev.xclient.data.l[0] = 42;
  TSendEvent(dpy, win, False, 0, &ev);
  XSync(dpy, False);
  XEvent got;
  ASSERT_EQ(TCheckTypedWindowEvent(dpy, win, ClientMessage, &got), True);
  EXPECT_EQ(got.xclient.data.l[0], 42);
  EXPECT_EQ(tev_get_last_event_address()->xclient.data.l[0], 42);
}

// Taking every event of a type in one pass: they come in queue order, the last is current, the other events
// stay queued in their order, and nothing else is removed.
TEST_F(EventTest, CheckTypedEventsTakesEveryEventOfTheTypeInOrder)
{
  const std::vector<int> queued = {ClientMessage, PropertyNotify, ClientMessage, PropertyNotify, PropertyNotify,
                                   ClientMessage};
  for (size_t i = 0; i < queued.size(); i++) {
    XEvent ev = make(queued[i]);
    if (queued[i] == ClientMessage)
      ev.xclient.data.l[0] = (long)i;
    else
      ev.xproperty.state = (int)i;
    TSendEvent(dpy, win, False, 0, &ev);
  }
  XSync(dpy, False);
  std::vector<int> taken;
  int n = TCheckTypedEvents(
      dpy, PropertyNotify, [](const XEvent *e, void *arg) { ((std::vector<int> *)arg)->push_back(e->xproperty.state); },
      &taken);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(taken, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(tev_get_last_event_address()->xproperty.state, 4);
  std::vector<long> left;
  XEvent ev;
  while (XPending(dpy) > 0) {
    TNextEvent(dpy, &ev);
    ASSERT_EQ(ev.type, ClientMessage);
    left.push_back(ev.xclient.data.l[0]);
  }
  EXPECT_EQ(left, (std::vector<long>{0, 2, 5}));
  EXPECT_EQ(TCheckTypedEvents(dpy, PropertyNotify, [](const XEvent *, void *) {}, nullptr), 0);
}

struct PredState {
  int calls = 0;
  long match = -1;
};

Bool count_and_match(Display *, XEvent *ev, XPointer arg)
{
  auto *st = (PredState *)arg;
  st->calls++;
  return (ev->type == ClientMessage && ev->xclient.data.l[0] == st->match) ? True : False;
}

TEST_F(EventTest, CheckPeekIfSeesEventsUpToTheFirstMatchAndRemovesNothing)
{
  queue_client_messages(5);
  ASSERT_EQ(TQLength(dpy), 5);
  XEvent before;
  tev_get_last_event(&before);

  PredState st;
  st.match = 2;
  XEvent got;
  EXPECT_EQ(TCheckPeekIfEvent(dpy, &got, count_and_match, (XPointer)&st), 1);
  EXPECT_EQ(got.xclient.data.l[0], 2);
  EXPECT_EQ(st.calls, 3);
  EXPECT_EQ(TQLength(dpy), 5);
  XEvent after;
  tev_get_last_event(&after);
  EXPECT_EQ(memcmp(&before, &after, sizeof(after)), 0) << "the current event must not change";

  PredState none;
  none.match = 99;
  EXPECT_EQ(TCheckPeekIfEvent(dpy, &got, count_and_match, (XPointer)&none), 0);
  EXPECT_EQ(none.calls, 5);
  EXPECT_EQ(TQLength(dpy), 5);

  // The queue is intact and in order.
  for (long i = 0; i < 5; i++) {
    TNextEvent(dpy, &got);
    EXPECT_EQ(got.xclient.data.l[0], i);
  }
}

TEST_F(EventTest, PutBackRestoresTheEventBeforeTheRead)
{
  XEvent a = make(ButtonPress, 7);
  a.xbutton.button = 3;
  tev_fake_event(&a);
  queue_client_messages(1);
  XEvent b;
  TNextEvent(dpy, &b);
  ASSERT_EQ(tev_get_last_event_address()->type, ClientMessage);
  TPutBackEvent(dpy, &b);
  EXPECT_EQ(tev_get_last_event_address()->type, ButtonPress);
  EXPECT_EQ(tev_get_last_event_address()->xbutton.button, 3u);
  XEvent again;
  TNextEvent(dpy, &again);
  EXPECT_EQ(again.type, ClientMessage);
}

TEST_F(EventTest, FakeEventDoesNotMoveTime)
{
  round_trip(make(KeyPress, 9000000));
  XEvent f = make(KeyPress, 9500000);
  tev_fake_event(&f);
  EXPECT_EQ(tev_get_evtime(), 9000000u);
  EXPECT_EQ(tev_get_last_event_address()->xkey.time, 9500000u);
}

TEST_F(EventTest, SaveAndRestoreBracketOtherReads)
{
  XEvent a = make(KeyRelease, 1);
  a.xkey.keycode = 38;
  tev_fake_event(&a);
  void *saved = tev_save_event();
  queue_client_messages(2);
  XEvent tmp;
  TNextEvent(dpy, &tmp);
  TNextEvent(dpy, &tmp);
  tev_restore_event(saved);
  EXPECT_EQ(tev_get_last_event_address()->type, KeyRelease);
  EXPECT_EQ(tev_get_last_event_address()->xkey.keycode, 38u);
}

TEST_F(EventTest, PositionFromEventsOrFromAPointerQuery)
{
  Window root = DefaultRootWindow(dpy);
  TWarpPointer(dpy, None, root, 0, 0, 0, 0, 123, 45);
  XSync(dpy, False);
  int x = -1, y = -1;

  XEvent key = make(KeyPress, 1);
  key.xkey.x_root = 10;
  key.xkey.y_root = 20;
  EXPECT_EQ(tev_get_evpos_or_query(dpy, root, &key, &x, &y), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  XEvent cross = make(EnterNotify, 1);
  cross.xcrossing.x_root = 30;
  cross.xcrossing.y_root = 40;
  EXPECT_EQ(tev_get_evpos_or_query(dpy, root, &cross, &x, &y), 1);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);

  // A motion on another screen answers 0,0 without asking the server: a
  // null display would crash any query.
  XEvent motion = make(MotionNotify, 1);
  motion.xmotion.same_screen = False;
  motion.xmotion.x_root = 99;
  EXPECT_EQ(tev_get_evpos_or_query(nullptr, root, &motion, &x, &y), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  EXPECT_EQ(tev_get_evpos_or_query(dpy, root, nullptr, &x, &y), 1);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  XEvent mapreq = make(MapRequest);
  x = y = -1;
  EXPECT_EQ(tev_get_evpos_or_query(dpy, root, &mapreq, &x, &y), 1);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

TEST_F(EventTest, SetEvposOnlyForKeyButtonAndSameScreenMotion)
{
  struct Row {
    int type;
    bool same_screen;
    int expected;
  };
  const Row rows[] = {
      {KeyPress, true, 1},       {KeyRelease, true, 1},   {ButtonPress, true, 1},
      {ButtonRelease, true, 1},  {MotionNotify, true, 1}, {MotionNotify, false, 0},
      {EnterNotify, true, 0},    {LeaveNotify, true, 0},  {Expose, true, 0},
  };
  for (const Row &r : rows) {
    XEvent ev = make(r.type, 1);
    if (r.type == MotionNotify)
      ev.xmotion.same_screen = r.same_screen ? True : False;
    XEvent orig = ev;
    EXPECT_EQ(tev_set_evpos(&ev, 300, 400), r.expected) << "type " << r.type;
    if (r.expected) {
      int x, y;
      tev_get_evpos_or_query(dpy, DefaultRootWindow(dpy), &ev, &x, &y);
      EXPECT_EQ(x, 300);
      EXPECT_EQ(y, 400);
    } else {
      EXPECT_EQ(memcmp(&ev, &orig, sizeof(ev)), 0) << "type " << r.type;
    }
  }
}

TEST_F(EventTest, WarpRecordsThePositionOnlyForTheRootWindow)
{
  Window root = DefaultRootWindow(dpy);
  XMapWindow(dpy, win);
  XSync(dpy, False);

  XEvent ev = make(ButtonPress, 1);
  ev.xbutton.x_root = 1;
  ev.xbutton.y_root = 2;
  TWarpPointerUpdateEvpos(&ev, dpy, None, win, 0, 0, 0, 0, 5, 5);
  EXPECT_EQ(ev.xbutton.x_root, 1);
  EXPECT_EQ(ev.xbutton.y_root, 2);

  TWarpPointerUpdateEvpos(&ev, dpy, None, root, 0, 0, 0, 0, 200, 210);
  EXPECT_EQ(ev.xbutton.x_root, 200);
  EXPECT_EQ(ev.xbutton.y_root, 210);
  int x, y;
  tev_get_evpos_or_query(dpy, root, nullptr, &x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 210);
  // A null event is allowed: the warp still happens.
  TWarpPointerUpdateEvpos(nullptr, dpy, None, root, 0, 0, 0, 0, 7, 8);
  tev_get_evpos_or_query(dpy, root, nullptr, &x, &y);
  EXPECT_EQ(x, 7);
}

TEST_F(EventTest, NullEventKeepsOnlySerialAndDisplay)
{
  XEvent cur = make(KeyPress, 1);
  cur.xany.serial = 4711;
  tev_fake_event(&cur);
  XEvent ev;
  memset(&ev, 0x5a, sizeof(ev));
  tev_make_null_event(&ev, dpy);
  XEvent expected;
  memset(&expected, 0, sizeof(expected));
  expected.xany.serial = 4711;
  expected.xany.display = dpy;
  EXPECT_EQ(memcmp(&ev, &expected, sizeof(ev)), 0);
}

} // namespace

namespace {

Bool is_name_change(const XEvent *e)
{
  return e->xproperty.atom == XA_WM_NAME;
}

Bool is_name_change_pred(Display *, XEvent *e, XPointer)
{
  return e->type == PropertyNotify && is_name_change(e);
}

} // namespace

// The count of queued events follows every way the wrappers add and remove them, takes only what the selector
// takes, never falls below the queue when an event leaves around the wrappers, and gives up (-1) once a removal
// finds nothing counted.
TEST_F(EventTest, QueuedCountsFollowTheWrappers)
{
  enum Op { SendName, SendIconName, Next, CheckTyped, CheckIfName, PutBack, RawNext, RawPutBack };
  struct Step {
    Op op;
    int count;
  };
  const std::vector<Step> steps = {
      {SendName, 1}, {SendIconName, 1}, {SendName, 2}, {Next, 1}, {CheckTyped, 1}, {PutBack, 2},
      {CheckIfName, 1}, {Next, 0}, {SendName, 1}, {RawNext, 1}, {SendIconName, 1}, {Next, 1},
      {RawPutBack, 1}, {Next, 0}, {RawPutBack, 0}, {Next, -1},
  };
  EXPECT_EQ(tev_queued_count(dpy, PropertyNotify), -1) << "not counted yet";
  tev_count_queued(dpy, PropertyNotify, is_name_change);
  EXPECT_EQ(tev_queued_count(dpy, ClientMessage), -1) << "a type not counted";
  XEvent name = make(PropertyNotify);
  XEvent icon_name = make(PropertyNotify);
  icon_name.xproperty.atom = XA_WM_ICON_NAME;
  XEvent ev;
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
    case SendName:
    case SendIconName:
      TSendEvent(dpy, win, False, 0, steps[i].op == SendName ? &name : &icon_name);
      XSync(dpy, False);
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    case CheckTyped:
      ASSERT_TRUE(TCheckTypedEvent(dpy, PropertyNotify, &ev)) << i;
      break;
    case CheckIfName:
      ASSERT_TRUE(TCheckIfEvent(dpy, &ev, is_name_change_pred, nullptr)) << i;
      break;
    case PutBack:
      TPutBackEvent(dpy, &name);
      break;
    case RawNext:
      XNextEvent(dpy, &ev);
      break;
    case RawPutBack:
      XPutBackEvent(dpy, &name);
      break;
    }
    EXPECT_EQ(tev_queued_count(dpy, PropertyNotify), steps[i].count) << "step " << i;
  }
}

namespace {

Bool is_primary_message(const XEvent *e)
{
  return e->xclient.message_type == XA_PRIMARY;
}

Window message_window(const XEvent *e)
{
  return e->xclient.window;
}

} // namespace

// The counts per window follow the same adds and removals as the count of the type, each for its own window,
// take only what the selector takes, start again from 0 when a search found none of a window, and give up (-1)
// once a removal finds nothing counted for its window.
TEST_F(EventTest, QueuedCountsPerWindowFollowTheWrappers)
{
  Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  enum Op { SendWin, SendOther, SendUnselected, Next, CheckTypedOther, PutBackWin, RawNext, NoneOfWin, RawPutBack };
  struct Step {
    Op op;
    int win_count, other_count;
  };
  const std::vector<Step> steps = {
      {SendWin, 1, 0}, {SendOther, 1, 1}, {SendUnselected, 1, 1}, {SendWin, 2, 1}, {Next, 1, 1},
      {CheckTypedOther, 1, 0}, {PutBackWin, 2, 0}, {Next, 1, 0}, {Next, 1, 0}, {Next, 0, 0},
      {SendWin, 1, 0}, {RawNext, 1, 0}, {NoneOfWin, 0, 0}, {SendOther, 0, 1}, {RawPutBack, 0, 1},
      {Next, -1, -1},
  };
  EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, win), -1) << "not counted yet";
  tev_count_queued(dpy, ClientMessage, is_primary_message);
  EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, win), -1) << "not counted per window yet";
  tev_count_queued_per_window(dpy, ClientMessage, message_window);
  XEvent counted = make(ClientMessage);
  counted.xclient.message_type = XA_PRIMARY;
  counted.xclient.format = 32;
  XEvent to_other = counted;
  to_other.xclient.window = other;
  XEvent unselected = counted;
  unselected.xclient.message_type = XA_SECONDARY;
  XEvent ev;
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
    case SendWin:
      TSendEvent(dpy, win, False, 0, &counted);
      XSync(dpy, False);
      break;
    case SendOther:
      TSendEvent(dpy, other, False, 0, &to_other);
      XSync(dpy, False);
      break;
    case SendUnselected:
      TSendEvent(dpy, win, False, 0, &unselected);
      XSync(dpy, False);
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    case CheckTypedOther:
      ASSERT_TRUE(TCheckTypedWindowEvent(dpy, other, ClientMessage, &ev)) << i;
      break;
    case PutBackWin:
      TPutBackEvent(dpy, &counted);
      break;
    case RawNext:
      XNextEvent(dpy, &ev);
      break;
    case NoneOfWin:
      tev_note_none_queued_of(dpy, ClientMessage, win);
      break;
    case RawPutBack:
      XPutBackEvent(dpy, &counted);
      break;
    }
    EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, win), steps[i].win_count) << "step " << i;
    EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, other), steps[i].other_count) << "step " << i;
  }
  XDestroyWindow(dpy, other);
}

// With a bound, an event of a counted kind that finds the bound's number of its window's already queued is
// dropped as it arrives and counted as dropped; each window has its own room, a removal makes room again, what
// the selector leaves out is never bounded, and nothing is dropped once the counts no longer match the queue.
TEST_F(EventTest, EventsBeyondTheBoundOfTheirWindowAreDropped)
{
  Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  enum Op { SendWin, SendOther, SendUnselected, Next, RawPutBack };
  struct Step {
    Op op;
    int win_count, other_count;
    long dropped;
  };
  const std::vector<Step> steps = {
      {SendWin, 1, 0, 0},   {SendWin, 2, 0, 0},   {SendWin, 2, 0, 1}, {SendOther, 2, 1, 0},
      {SendOther, 2, 2, 0}, {SendOther, 2, 2, 1}, {SendUnselected, 2, 2, 0}, {SendUnselected, 2, 2, 0},
      {Next, 1, 2, 0},      {SendWin, 2, 2, 0},   {SendWin, 2, 2, 1},
      // the queue in order: win, other, other, two unselected, win
      {Next, 1, 2, 0},      {Next, 1, 1, 0},      {Next, 1, 0, 0},    {Next, 1, 0, 0},
      {Next, 1, 0, 0},      {Next, 0, 0, 0},
      // an event put back around the wrappers: its removal finds its window's count short, after which the
      // counts give up and bound nothing
      {RawPutBack, 0, 0, 0}, {Next, -1, -1, 0},  {SendWin, -1, -1, 0}, {SendWin, -1, -1, 0},
      {SendWin, -1, -1, 0},
  };
  tev_count_queued(dpy, ClientMessage, is_primary_message);
  tev_count_queued_per_window(dpy, ClientMessage, message_window);
  tev_limit_queued_per_window(dpy, ClientMessage, 2);
  XEvent counted = make(ClientMessage);
  counted.xclient.message_type = XA_PRIMARY;
  counted.xclient.format = 32;
  XEvent to_other = counted;
  to_other.xclient.window = other;
  XEvent unselected = counted;
  unselected.xclient.message_type = XA_SECONDARY;
  XEvent ev;
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
    case SendWin:
      TSendEvent(dpy, win, False, 0, &counted);
      break;
    case SendOther:
      TSendEvent(dpy, other, False, 0, &to_other);
      break;
    case SendUnselected:
      TSendEvent(dpy, win, False, 0, &unselected);
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    case RawPutBack:
      XPutBackEvent(dpy, &counted);
      break;
    }
    XSync(dpy, False);
    EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, win), steps[i].win_count) << "step " << i;
    EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, other), steps[i].other_count) << "step " << i;
    EXPECT_EQ(tev_take_dropped_count(ClientMessage), steps[i].dropped) << "step " << i;
  }
  EXPECT_EQ(XEventsQueued(dpy, QueuedAlready), 3) << "nothing dropped once the counts gave up";
  XDestroyWindow(dpy, other);
}

// With a bound of the whole queue as well, an event that finds the bound's number of its type queued is dropped
// whatever window it names, and counted apart from the drops of the bound per window; a removal makes room, and
// what the selector leaves out is never bounded.
TEST_F(EventTest, EventsBeyondTheBoundOfTheWholeQueueAreDropped)
{
  Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  Window third = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  enum Op { SendWin, SendOther, SendThird, SendUnselected, Next };
  struct Step {
    Op op;
    int queued;
    long dropped_of_window, dropped_over_total;
  };
  const std::vector<Step> steps = {
      {SendWin, 1, 0, 0},   {SendWin, 2, 0, 0},        {SendWin, 2, 1, 0}, {SendOther, 3, 0, 0},
      {SendThird, 3, 0, 1}, {SendOther, 3, 0, 1},      {SendUnselected, 3, 0, 0},
      // the queue: win, win, other, unselected
      {Next, 2, 0, 0},      {SendThird, 3, 0, 0},      {SendThird, 3, 0, 1},
  };
  tev_count_queued(dpy, ClientMessage, is_primary_message);
  tev_count_queued_per_window(dpy, ClientMessage, message_window);
  tev_limit_queued_per_window(dpy, ClientMessage, 2);
  tev_limit_queued(dpy, ClientMessage, 3);
  XEvent counted = make(ClientMessage);
  counted.xclient.message_type = XA_PRIMARY;
  counted.xclient.format = 32;
  XEvent unselected = counted;
  unselected.xclient.message_type = XA_SECONDARY;
  XEvent ev;
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
    case SendWin:
      TSendEvent(dpy, win, False, 0, &counted);
      break;
    case SendOther:
      counted.xclient.window = other;
      TSendEvent(dpy, other, False, 0, &counted);
      counted.xclient.window = win;
      break;
    case SendThird:
      counted.xclient.window = third;
      TSendEvent(dpy, third, False, 0, &counted);
      counted.xclient.window = win;
      break;
    case SendUnselected:
      TSendEvent(dpy, win, False, 0, &unselected);
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    }
    XSync(dpy, False);
    EXPECT_EQ(tev_queued_count(dpy, ClientMessage), steps[i].queued) << "step " << i;
    EXPECT_EQ(tev_take_dropped_count(ClientMessage), steps[i].dropped_of_window) << "step " << i;
    EXPECT_EQ(tev_take_dropped_over_total(ClientMessage), steps[i].dropped_over_total) << "step " << i;
  }
  EXPECT_EQ(XEventsQueued(dpy, QueuedAlready), 4);
  XDestroyWindow(dpy, third);
  XDestroyWindow(dpy, other);
}

namespace {

Window unmapped_window(const XEvent *e)
{
  return e->xunmap.window;
}

} // namespace

// With a closing type, an event of that type for a window makes the window's events queued before it leave the
// bound: the window's next event is queued though the bound's number of them are, and the bound holds again
// after it; a closing event of another window changes nothing for this one.
TEST_F(EventTest, AClosingEventMakesRoomBeyondTheBoundOfItsWindow)
{
  Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  enum Op { SendWin, CloseWin, CloseOther, Next };
  struct Step {
    Op op;
    int win_count;
    long dropped;
  };
  const std::vector<Step> steps = {
      {SendWin, 1, 0}, {SendWin, 1, 1}, {CloseOther, 1, 0}, {SendWin, 1, 1}, {CloseWin, 1, 0},
      {SendWin, 2, 0}, {SendWin, 2, 1},
      // the queue: message, other's unmap, unmap, message
      {Next, 1, 0},    {SendWin, 1, 1}, {Next, 1, 0},       {Next, 1, 0},    {Next, 0, 0},
      {SendWin, 1, 0}, {SendWin, 1, 1},
  };
  tev_count_queued(dpy, UnmapNotify, nullptr);
  tev_count_queued(dpy, ClientMessage, is_primary_message);
  tev_count_queued_per_window(dpy, ClientMessage, message_window);
  tev_limit_queued_per_window(dpy, ClientMessage, 1);
  tev_close_limit_on(dpy, ClientMessage, UnmapNotify, unmapped_window);
  XEvent counted = make(ClientMessage);
  counted.xclient.message_type = XA_PRIMARY;
  counted.xclient.format = 32;
  XEvent unmap = make(UnmapNotify);
  XEvent ev;
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
    case SendWin:
      TSendEvent(dpy, win, False, 0, &counted);
      break;
    case CloseWin:
      unmap.xunmap.window = win;
      TSendEvent(dpy, win, False, 0, &unmap);
      break;
    case CloseOther:
      unmap.xunmap.window = other;
      TSendEvent(dpy, win, False, 0, &unmap);
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    }
    XSync(dpy, False);
    EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, win), steps[i].win_count) << "step " << i;
    EXPECT_EQ(tev_take_dropped_count(ClientMessage), steps[i].dropped) << "step " << i;
  }
  XDestroyWindow(dpy, other);
}

namespace {

Bool is_message_of_primary(const XEvent *e)
{
  return e->xclient.message_type == XA_PRIMARY ? True : False;
}

Bool both_of_primary(const XEvent *queued, const XEvent *next)
{
  return is_message_of_primary(queued) && is_message_of_primary(next);
}

} // namespace

// With merging, an event is merged into its window's last queued event when the merge rule takes the two (here
// both messages of PRIMARY); one that it does not take is queued and starts a chain of its own. The handling of
// an event gets what was merged into it (how many, the last of them) once, after it left the queue; a chain whose
// event left untaken is forgotten as the next event of the window leaves; an event that a search takes before
// earlier ones keeps its own chain; a closing event of the window closes its chain; other windows have their own chains, and nothing is merged once the counts no longer match the
// queue.
TEST_F(EventTest, EventsOfAWindowAreMergedIntoTheLastQueuedOneTheRuleTakes)
{
  Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  enum Op { Merge, Other, MergeToOther, Close, Next, NextOf, Take, TakeOther, RawPutBack };
  struct Step {
    Op op;
    long value;     // the message's number (Merge, MergeToOther), or the last merged one a take gives
    int win_count;  // the queued count of win after the step
    long taken;     // how many a take gives
  };
  const std::vector<Step> steps = {
      {Merge, 1, 1, 0},      {Merge, 2, 1, 0},        {Merge, 3, 1, 0},
      {MergeToOther, 10, 1, 0}, {MergeToOther, 11, 1, 0},
      // a message of another kind closes the chain on 1; the next one of PRIMARY opens one
      {Other, 0, 2, 0},      {Merge, 4, 3, 0},        {Merge, 5, 3, 0},
      // a take before the event left gives nothing
      {Take, 0, 3, 0},
      // the queue in order: 1 (2 and 3 merged), 10 (11 merged), the other kind, 4 (5 merged)
      {Next, 0, 2, 0},       {Take, 3, 2, 2},         {Take, 0, 2, 0},
      {Next, 0, 2, 0},       {TakeOther, 11, 2, 1},
      {Next, 0, 1, 0},       {Take, 0, 1, 0},
      {Next, 0, 0, 0},       {Take, 5, 0, 1},
      // 6 leaves with 7 merged into it and is not taken: 7 is forgotten when 8 leaves
      {Merge, 6, 1, 0},      {Merge, 7, 1, 0},        {Next, 0, 0, 0},
      {Merge, 8, 1, 0},      {Next, 0, 0, 0},         {Take, 0, 0, 0},
      {Merge, 9, 1, 0},      {Merge, 10, 1, 0},       {Next, 0, 0, 0},          {Take, 10, 0, 1},
      // the window's unmap closes the chain on 13; 15 starts one after it
      {Merge, 13, 1, 0},     {Merge, 14, 1, 0},       {Close, 0, 1, 0},         {Merge, 15, 2, 0},
      {Merge, 16, 2, 0},     {Next, 0, 1, 0},         {Take, 14, 1, 1},         {Next, 0, 1, 0},
      {Next, 0, 0, 0},       {Take, 16, 0, 1},
      // a search takes 19 before 17 and the other kind: each gets its own chain
      {Merge, 17, 1, 0},     {Merge, 18, 1, 0},       {Other, 0, 2, 0},         {Merge, 19, 3, 0},
      {Merge, 20, 3, 0},     {NextOf, 19, 2, 0},      {Take, 20, 2, 1},         {Next, 0, 1, 0},
      {Take, 18, 1, 1},      {Next, 0, 0, 0},         {Take, 0, 0, 0},
      // an event put back around the wrappers: once its removal finds the counts short, nothing is merged
      {RawPutBack, 0, 0, 0}, {Next, 0, -1, 0},        {Merge, 11, -1, 0},       {Merge, 12, -1, 0},
  };
  tev_count_queued(dpy, ClientMessage, nullptr);
  tev_count_queued_per_window(dpy, ClientMessage, message_window);
  tev_merge_queued_per_window(dpy, ClientMessage, both_of_primary);
  tev_count_queued(dpy, UnmapNotify, nullptr);
  tev_close_limit_on(dpy, ClientMessage, UnmapNotify, unmapped_window);
  XEvent message = make(ClientMessage);
  XEvent unmap = make(UnmapNotify);
  unmap.xunmap.window = win;
  message.xclient.message_type = XA_PRIMARY;
  message.xclient.format = 32;
  XEvent ev, last;
  for (size_t i = 0; i < steps.size(); i++) {
    const Step &step = steps[i];
    long taken = 0;
    last.xclient.data.l[0] = 0;
    XEvent m = message;
    m.xclient.data.l[0] = step.value;
    switch (step.op) {
    case Merge:
      TSendEvent(dpy, win, False, 0, &m);
      break;
    case Other:
      m.xclient.message_type = XA_SECONDARY;
      TSendEvent(dpy, win, False, 0, &m);
      break;
    case MergeToOther:
      m.xclient.window = other;
      TSendEvent(dpy, other, False, 0, &m);
      break;
    case Close:
      TSendEvent(dpy, win, False, 0, &unmap);
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    case NextOf:
      TCheckIfEvent(dpy, &ev,
                    [](Display *, XEvent *e, XPointer arg) -> Bool {
                      return e->type == ClientMessage && e->xclient.data.l[0] == *(long *)arg;
                    },
                    (XPointer)&step.value);
      break;
    case Take:
      taken = tev_take_merged(dpy, ClientMessage, win, &last);
      break;
    case TakeOther:
      taken = tev_take_merged(dpy, ClientMessage, other, &last);
      break;
    case RawPutBack:
      XPutBackEvent(dpy, &message);
      break;
    }
    XSync(dpy, False);
    EXPECT_EQ(tev_queued_count_of(dpy, ClientMessage, win), step.win_count) << "step " << i;
    EXPECT_EQ(taken, step.taken) << "step " << i;
    if (step.op == Take || step.op == TakeOther) {
      EXPECT_EQ(taken > 0 ? last.xclient.data.l[0] : 0, step.value) << "step " << i;
    }
  }
  EXPECT_EQ(XEventsQueued(dpy, QueuedAlready), 2) << "nothing merged once the counts gave up";
  XDestroyWindow(dpy, other);
}

namespace {

// merged only while no other window's message came between
Bool both_of_primary_in_turn(const XEvent *queued, const XEvent *next)
{
  return both_of_primary(queued, next) && tev_last_queued_key(ClientMessage) == next->xclient.window;
}

} // namespace

// With reordering, a window's event that the rule takes replaces the window's earlier one while only such events
// and events of the between types were queued after it: the later ones move up, the new one takes the last place
// and counts the earlier one (and what was merged into it) as merged. Any other event ends that, as does an event
// leaving the queue from the middle of them, and a search.
TEST_F(EventTest, ARepeatedEventOfAWindowReplacesItsEarlierOneWhileOnlySuchEventsCameBetween)
{
  Window b = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  Window c = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  tev_count_queued(dpy, ClientMessage, nullptr);
  tev_count_queued_per_window(dpy, ClientMessage, message_window);
  tev_merge_queued_per_window(dpy, ClientMessage, both_of_primary_in_turn);
  tev_count_queued(dpy, PropertyNotify, nullptr);
  const int between[] = {PropertyNotify};
  tev_reorder_queued_per_window(dpy, ClientMessage, is_message_of_primary, between, 1);
  auto send = [&](Window w, long value, Atom type = XA_PRIMARY) {
    XEvent m = make(ClientMessage);
    m.xclient.window = w;
    m.xclient.message_type = type;
    m.xclient.format = 32;
    m.xclient.data.l[0] = value;
    TSendEvent(dpy, w, False, 0, &m);
  };
  auto property_change = [&](long value) {
    XEvent p = make(PropertyNotify);
    p.xproperty.atom = (Atom)value;
    TSendEvent(dpy, win, False, 0, &p);
  };
  struct Out {
    int type;
    Window w;
    long value;  // the message's number, or the property's atom
    long merged; // what the handling of a message takes
  };
  auto expect_queue = [&](const std::vector<Out> &want, const char *what) {
    XSync(dpy, False);
    ASSERT_EQ(XEventsQueued(dpy, QueuedAlready), (int)want.size()) << what;
    for (size_t i = 0; i < want.size(); i++) {
      XEvent ev, last;
      TNextEvent(dpy, &ev);
      ASSERT_EQ(ev.type, want[i].type) << what << ", event " << i;
      if (ev.type == PropertyNotify) {
        EXPECT_EQ((long)ev.xproperty.atom, want[i].value) << what << ", event " << i;
        continue;
      }
      EXPECT_EQ(ev.xclient.window, want[i].w) << what << ", event " << i;
      EXPECT_EQ(ev.xclient.data.l[0], want[i].value) << what << ", event " << i;
      EXPECT_EQ(tev_take_merged(dpy, ClientMessage, want[i].w, &last), want[i].merged) << what << ", event " << i;
    }
  };

  // three windows in turn, twice, with property changes between: one place for each window, in the order of
  // their last messages, before the property changes; 8 follows 7 of its window and is merged into it
  send(win, 1);
  send(b, 2);
  send(c, 3);
  property_change(100);
  send(win, 4);
  send(b, 5);
  property_change(101);
  send(win, 6);
  send(c, 7);
  send(c, 8);
  expect_queue({{ClientMessage, b, 5, 1},
                {ClientMessage, win, 6, 2},
                {ClientMessage, c, 7, 2},
                {PropertyNotify, None, 100, 0},
                {PropertyNotify, None, 101, 0}},
               "in turn");

  // a message of another kind ends the run: the window's next one is queued after it
  send(win, 1);
  send(b, 2);
  send(win, 3, XA_SECONDARY);
  send(b, 4);
  send(win, 5);
  expect_queue({{ClientMessage, win, 1, 0},
                {ClientMessage, b, 2, 0},
                {ClientMessage, win, 3, 0},
                {ClientMessage, b, 4, 0},
                {ClientMessage, win, 5, 0}},
               "another kind between");

  // a window's message taken from the middle of the run leaves it; the others still move
  send(win, 1);
  send(b, 2);
  send(c, 3);
  XSync(dpy, False);
  XEvent ev;
  ASSERT_TRUE(TCheckTypedWindowEvent(dpy, b, ClientMessage, &ev));
  send(win, 4);
  send(b, 5);
  expect_queue({{ClientMessage, c, 3, 0}, {ClientMessage, win, 4, 1}, {ClientMessage, b, 5, 0}},
               "one taken from the middle");
  XDestroyWindow(dpy, b);
  XDestroyWindow(dpy, c);
}

// The events that a drop rule takes never reach the queue nor its count; the others keep their places and are
// counted as the type's counting says.
TEST_F(EventTest, DroppedEventsAreNeverQueued)
{
  tev_count_queued(dpy, ClientMessage, nullptr);
  tev_drop_events(dpy, ClientMessage, is_message_of_primary);
  XEvent message = make(ClientMessage);
  message.xclient.format = 32;
  for (Atom type : {XA_PRIMARY, XA_SECONDARY, XA_PRIMARY}) {
    message.xclient.message_type = type;
    TSendEvent(dpy, win, False, 0, &message);
  }
  XSync(dpy, False);
  ASSERT_EQ(XEventsQueued(dpy, QueuedAlready), 1);
  EXPECT_EQ(tev_queued_count(dpy, ClientMessage), 1);
  XEvent ev;
  TNextEvent(dpy, &ev);
  EXPECT_EQ(ev.xclient.message_type, XA_SECONDARY);
  EXPECT_EQ(tev_queued_count(dpy, ClientMessage), 0);
  // a type dropped whole is counted with nothing ever queued
  tev_drop_events(dpy, PropertyNotify, nullptr);
  XChangeProperty(dpy, win, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char *)"x", 1);
  XSelectInput(dpy, win, PropertyChangeMask);
  XChangeProperty(dpy, win, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char *)"y", 1);
  XSync(dpy, False);
  EXPECT_EQ(XEventsQueued(dpy, QueuedAlready), 0);
  EXPECT_EQ(tev_queued_count(dpy, PropertyNotify), 0);
}

namespace {

Bool any_event(const XEvent *)
{
  return True;
}

// The queued property changes, a letter for each: N a name, n a name deleted, I an icon name, H hints.
Bool note_change(Display *, XEvent *e, XPointer arg)
{
  std::string *letters = (std::string *)arg;
  if (e->xproperty.atom == XA_WM_NAME)
    *letters += e->xproperty.state == PropertyDelete ? 'n' : 'N';
  else
    *letters += e->xproperty.atom == XA_WM_ICON_NAME ? 'I' : 'H';
  return False;
}

std::string queued_changes(Display *dpy)
{
  std::string letters;
  XEvent unused;
  TCheckPeekIfEvent(dpy, &unused, note_change, (XPointer)&letters);
  return letters;
}

} // namespace

// Real changes of the window's properties, with reads noted: a change that the server reported before a noted
// read, or one of a read property while the window's last queued change is a new value of that property still
// queued, never reaches the queue; a change of another property in between, the queued change leaving the queue
// by any wrapper, a property never read, a window whose reads are forgotten and a new value behind a queued
// deletion keep their changes.
TEST_F(EventTest, ChangesOfAReadPropertyAreDroppedWhileTheirNewestIsQueued)
{
  enum Op { Name, DeleteName, IconName, Hints, NoteNameRead, NoteIconRead, NameBeforeRead, Next, CheckTyped, Forget };
  struct Step {
    Op op;
    const char *queued;
  };
  const std::vector<Step> steps = {
      {Name, "N"}, // nothing read yet: queued
      {Name, "NN"},
      {Next, "N"},
      {Next, ""},
      {NoteNameRead, ""},
      {Name, "N"}, // after the read: queued, and the next ones wait behind it
      {Name, "N"},
      {Name, "N"},
      {Hints, "NH"}, // never read: always queued, and the next name is queued after it
      {Hints, "NHH"},
      {Name, "NHHN"},
      {Name, "NHHN"},
      {Next, "HHN"}, // the first name leaves: the last queued one still holds the others back
      {Name, "HHN"},
      {Next, "HN"},
      {Next, "N"},
      {CheckTyped, ""}, // the last queued name left: the next change is queued again
      {Name, "N"},
      {NameBeforeRead, "N"}, // reported before a read noted meanwhile: dropped
      {NoteIconRead, "N"},
      {IconName, "NI"}, // another property read: its change ends the hold on the names
      {Name, "NIN"},
      {IconName, "NINI"},
      {IconName, "NINI"},
      {Forget, "NINI"},
      {IconName, "NINII"},
      {IconName, "NINIII"},
      {NoteNameRead, "NINIII"},
      {DeleteName, "NINIIIn"}, // a deletion holds nothing back: the new value after it is queued
      {Name, "NINIIInN"},
      {DeleteName, "NINIIInN"}, // the queued new value's read finds the name gone
      {Name, "NINIIInN"},
  };
  tev_count_queued(dpy, PropertyNotify, any_event);
  XSelectInput(dpy, win, PropertyChangeMask);
  XSync(dpy, False);
  XEvent ev;
  auto change = [&](Atom atom) {
    XChangeProperty(dpy, win, atom, XA_STRING, 8, PropModeReplace, (const unsigned char *)"x", 1);
  };
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
    case Name:
      change(XA_WM_NAME);
      break;
    case DeleteName:
      XDeleteProperty(dpy, win, XA_WM_NAME);
      break;
    case IconName:
      change(XA_WM_ICON_NAME);
      break;
    case Hints:
      change(XA_WM_HINTS);
      break;
    case NoteNameRead:
      tev_note_property_read(dpy, win, XA_WM_NAME, NextRequest(dpy));
      break;
    case NoteIconRead:
      tev_note_property_read(dpy, win, XA_WM_ICON_NAME, NextRequest(dpy));
      break;
    case NameBeforeRead:
      // the server reports the change before the read noted here is sent
      change(XA_WM_NAME);
      tev_note_property_read(dpy, win, XA_WM_NAME, NextRequest(dpy));
      break;
    case Next:
      TNextEvent(dpy, &ev);
      break;
    case CheckTyped:
      ASSERT_TRUE(TCheckTypedEvent(dpy, PropertyNotify, &ev)) << i;
      break;
    case Forget:
      tev_forget_property_reads(win);
      break;
    }
    XSync(dpy, False);
    EXPECT_EQ(queued_changes(dpy), steps[i].queued) << "step " << i;
    EXPECT_EQ(tev_queued_count(dpy, PropertyNotify), (int)strlen(steps[i].queued)) << "step " << i;
  }
}
