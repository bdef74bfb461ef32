// Tests of the small X services: the Shape probe, WM_PROTOCOLS client messages and the subwindow of events.
#include <gtest/gtest.h>

#include "xserver.h"

#include "XUtil.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

// Checks small X helpers by comparing them with an independent source: the Shape probe with
// XQueryExtension, a sent client message with what a second connection receives, and the subwindow
// lookup with hand-built events that need no server. The tests share no state and can run in any
// order.
TEST(XUtil, ShapeProbeFindsTheExtensionAndItsEventBase)
{
  Display *dpy = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_NE(dpy, nullptr);
  int op, ev, err;
  ASSERT_TRUE(XQueryExtension(dpy, "SHAPE", &op, &ev, &err));
  TShapeInit(dpy);
  EXPECT_TRUE(TShapesSupported);
  EXPECT_EQ(TShapeEventBase, ev);
  EXPECT_EQ(TShapeErrorBase, err);
  XCloseDisplay(dpy);
}

TEST(XUtil, ClientMessageCarriesProtocolAndTime)
{
  Display *client = XOpenDisplay(tarq_test::default_display().c_str());
  Display *wm = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_NE(client, nullptr);
  ASSERT_NE(wm, nullptr);
  Window w = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 10, 10, 0, 0, 0);
  // Requests on different connections have no fixed order between them, so the window must exist
  // on the server before the other connection names it.
  XSync(client, False);
  Atom del = XInternAtom(wm, "WM_DELETE_WINDOW", False);
  send_clientmessage(wm, w, del, 123456);
  XSync(wm, False);
  XEvent ev;
  // Blocks until a ClientMessage arrives and leaves other events queued; a message that never came
  // would hang the test here.
  XIfEvent(
    client, &ev, [](Display *, XEvent *e, XPointer) -> Bool { return e->type == ClientMessage; }, nullptr);
  EXPECT_EQ(ev.xclient.window, w);
  // Atoms are common to all clients of a server, so an id interned on one connection can be
  // compared with one from the other.
  EXPECT_EQ(ev.xclient.message_type, XInternAtom(client, "WM_PROTOCOLS", False));
  EXPECT_EQ(ev.xclient.format, 32);
  EXPECT_EQ((Atom)ev.xclient.data.l[0], del);
  EXPECT_EQ(ev.xclient.data.l[1], 123456);
  EXPECT_TRUE(ev.xclient.send_event);
  XCloseDisplay(wm);
  XCloseDisplay(client);
}

TEST(XUtil, SubwindowOnlyOfPointerAndKeyEvents)
{
  struct {
    int type;
    Window want;
  } cases[] = {
    {KeyPress, 42},     {KeyRelease, 42},  {ButtonPress, 42}, {ButtonRelease, 42},
    {MotionNotify, 42}, {EnterNotify, 42}, {LeaveNotify, 42}, {PropertyNotify, None},
    {Expose, None},     {MapRequest, None},
  };
  for (auto &c : cases) {
    XEvent ev = {};
    ev.type = c.type;
    switch (c.type) {
    case KeyPress:
    case KeyRelease:
      ev.xkey.subwindow = 42;
      break;
    case ButtonPress:
    case ButtonRelease:
      ev.xbutton.subwindow = 42;
      break;
    case MotionNotify:
      ev.xmotion.subwindow = 42;
      break;
    case EnterNotify:
    case LeaveNotify:
      ev.xcrossing.subwindow = 42;
      break;
    default:
      // Whatever lies where the pointer events keep their subwindow is not one.
      ev.xkey.subwindow = 42;
      break;
    }
    // The display is null in these calls, so the answer has to come from the event alone.
    EXPECT_EQ(GetSubwindowFromEvent(nullptr, &ev), c.want) << c.type;
  }
  EXPECT_EQ(GetSubwindowFromEvent(nullptr, nullptr), (Window)None);
}

} // namespace
