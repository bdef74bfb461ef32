// Tests of the event queue utilities on a private X server: merged exposures and dropped property notifications.
#include <gtest/gtest.h>

#include "xserver.h"

#include <X11/Xlib.h>

#include "eventqueue.h"
#include "screen.h"

namespace {

void send_expose(Display *d, Window w, int x, int y, int width, int height)
{
  XEvent e = {};
  e.xexpose.type = Expose;
  e.xexpose.window = w;
  e.xexpose.x = x;
  e.xexpose.y = y;
  e.xexpose.width = width;
  e.xexpose.height = height;
  XSendEvent(d, w, False, 0, &e);
}

struct QueueFixture : ::testing::Test {
  tarq_test::XServer srv;
  Window w = None, other = None;
  // Other tests of this binary keep their connection in dpy.
  Display *saved_dpy = nullptr;
  void SetUp() override
  {
    saved_dpy = dpy;
    dpy = XOpenDisplay(srv.display().c_str());
    ASSERT_NE(dpy, nullptr);
    w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 50, 50, 0, 0, 0);
    other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 50, 50, 0, 0, 0);
    XSync(dpy, False);
  }
  void TearDown() override
  {
    XCloseDisplay(dpy);
    dpy = saved_dpy;
  }
};

} // namespace

TEST_F(QueueFixture, ExposuresMergeIntoBoundingBox)
{
  send_expose(dpy, w, 10, 10, 5, 5);
  send_expose(dpy, other, 40, 40, 5, 5);
  XSync(dpy, False);
  XEvent e = {};
  e.xexpose.type = Expose;
  e.xexpose.window = w;
  e.xexpose.width = 8;
  e.xexpose.height = 8;
  EXPECT_EQ(flush_accumulate_expose(w, &e), 1);
  EXPECT_EQ(e.xexpose.x, 0);
  EXPECT_EQ(e.xexpose.y, 0);
  EXPECT_EQ(e.xexpose.width, 15);
  EXPECT_EQ(e.xexpose.height, 15);
  // The other window's exposure stays queued.
  EXPECT_EQ(XPending(dpy), 1);
  EXPECT_EQ(flush_expose(other), 1);
  EXPECT_EQ(XPending(dpy), 0);
}

TEST_F(QueueFixture, PropertyNotifyOfOneAtomDropped)
{
  Atom a = XInternAtom(dpy, "TARQ_TEST_A", False), b = XInternAtom(dpy, "TARQ_TEST_B", False);
  XSelectInput(dpy, w, PropertyChangeMask);
  long v = 1;
  XChangeProperty(dpy, w, a, a, 32, PropModeReplace, (unsigned char *)&v, 1);
  XChangeProperty(dpy, w, b, b, 32, PropModeReplace, (unsigned char *)&v, 1);
  XChangeProperty(dpy, w, a, a, 32, PropModeReplace, (unsigned char *)&v, 1);
  // No sync here: the utility waits for the server itself.
  EXPECT_EQ(flush_property_notify(a, w), 2);
  ASSERT_EQ(XPending(dpy), 1);
  XEvent e;
  XNextEvent(dpy, &e);
  EXPECT_EQ(e.type, PropertyNotify);
  EXPECT_EQ(e.xproperty.atom, b);
}
