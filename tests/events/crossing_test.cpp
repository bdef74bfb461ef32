// Pointer crossings, client messages and shape changes as clients and modules see them: enter and leave packets, relayed messages, shaped frames.
#include "events_fixture.h"

#include <X11/extensions/shape.h>

using events_test::run;
using events_test::Session;
using wmtest::ClientWindow;

namespace {

const unsigned long MX_ENTER_WINDOW = 0x80000002;
const unsigned long MX_LEAVE_WINDOW = 0x80000004;

void send_message(Display *d, Window dest, Window w, Atom type)
{
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  XSendEvent(d, dest, False, NoEventMask, &ev);
  XFlush(d);
}

} // namespace

// The pointer entering a frame announces the window, leaving it announces the window again, and coming back to
// the root from the window announces the root.
TEST(EventsCrossing, EnterAndLeaveAreAnnounced)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  run("xdotool mousemove 5 5");
  ClientWindow c(s.d, "crossed", 200, 150, 300, 200, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  wmtest::Geo fg = wmtest::geometry_of(s.d, c.frame);

  run("xdotool mousemove " + std::to_string(fg.x + 100) + " " + std::to_string(fg.y + 100));
  ASSERT_TRUE(s.wait_packet(MX_ENTER_WINDOW, c.w)) << s.err();
  run("xdotool mousemove 5 5");
  ASSERT_TRUE(s.wait_packet(MX_LEAVE_WINDOW, c.w)) << s.err();
  Window root = DefaultRootWindow(s.d);
  ASSERT_TRUE(s.wait_packet(MX_ENTER_WINDOW, root)) << s.err();

  auto enter = s.packets_of(MX_ENTER_WINDOW);
  auto leave = s.packets_of(MX_LEAVE_WINDOW);
  int window_enters = 0;
  for (auto &p : enter)
    if (p.body[0] == c.w) {
      window_enters++;
      EXPECT_EQ(p.body[1], c.frame);
    }
  EXPECT_EQ(window_enters, 1) << s.err();
  for (auto &p : leave) {
    if (p.body[0] == c.w) {
      EXPECT_EQ(p.body[1], c.frame);
    }
  }
  EXPECT_EQ(enter.back().body, (std::vector<unsigned long>{root, 0, 0})) << s.err();
  EXPECT_TRUE(s.wm->alive());
}

// A message the manager receives on a window's frame goes on to the client; one that names the client
// window itself is not sent to it again.
TEST(EventsClientMessage, MessagesOnFramesAreRelayedToTheClient)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "messaged", 200, 150, 300, 200, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  Atom first = XInternAtom(s.d, "TARQ_TEST_FIRST", False);
  Atom named = XInternAtom(s.d, "TARQ_TEST_NAMED", False);
  Atom last = XInternAtom(s.d, "TARQ_TEST_LAST", False);

  send_message(s.d, c.frame, c.frame, first);
  send_message(s.d, c.frame, c.w, named);
  send_message(s.d, c.frame, c.frame, last);
  std::vector<Atom> got;
  XEvent ev;
  auto pred = [](const XEvent &e, void *arg) {
    if (e.type != ClientMessage)
      return false;
    auto *v = (std::pair<Atom, std::vector<Atom> *> *)arg;
    v->second->push_back(e.xclient.message_type);
    EXPECT_EQ(e.xclient.window, e.xany.window);
    return e.xclient.message_type == v->first;
  };
  std::pair<Atom, std::vector<Atom> *> arg{last, &got};
  ASSERT_TRUE(wmtest::wait_event(s.d, &ev, pred, &arg, 5000)) << s.err();
  EXPECT_EQ(got, (std::vector<Atom>{first, last}));
  EXPECT_EQ(ev.xclient.window, c.w);
  EXPECT_TRUE(s.wm->alive());
}

// A client that shapes its window after it is managed gets a frame shaped around it.
TEST(EventsShape, AClientsNewShapeShapesItsFrame)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "shaped", 200, 150, 300, 200, 0);
  ASSERT_TRUE(c.ok()) << s.err();
  auto frame_is_shaped = [&] {
    int b_shaped = 0, c_shaped, xb, yb, xc, yc;
    unsigned int wb, hb, wc, hc;
    XShapeQueryExtents(s.d, c.frame, &b_shaped, &xb, &yb, &wb, &hb, &c_shaped, &xc, &yc, &wc, &hc);
    return b_shaped != 0;
  };
  ASSERT_FALSE(frame_is_shaped());
  XSelectInput(s.d, c.frame, StructureNotifyMask);
  XShapeSelectInput(s.d, c.frame, ShapeNotifyMask);
  XRectangle r = {0, 0, 100, 100};
  XShapeCombineRectangles(s.d, c.w, ShapeBounding, 0, 0, &r, 1, ShapeSet, Unsorted);
  XFlush(s.d);
  int shape_base, shape_error;
  ASSERT_TRUE(XShapeQueryExtension(s.d, &shape_base, &shape_error));
  XEvent ev;
  struct Arg {
    int type;
    Window frame;
  } arg{shape_base + ShapeNotify, c.frame};
  auto pred = [](const XEvent &e, void *a) {
    Arg *k = (Arg *)a;
    return e.type == k->type && ((const XShapeEvent &)e).window == k->frame &&
           ((const XShapeEvent &)e).kind == ShapeBounding;
  };
  ASSERT_TRUE(wmtest::wait_event(s.d, &ev, pred, &arg, 5000)) << s.err();
  EXPECT_TRUE(frame_is_shaped());
  EXPECT_TRUE(s.wm->alive());
}
