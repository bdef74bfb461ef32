// Tests of the private X server helper: the screen, depth and extension choices reach the server.
// gtest comes before Xlib: Xlib defines macros (None, Bool) that clash with gtest names.
#include <gtest/gtest.h>

#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <cstdlib>
#include <signal.h>

using tarq_test::XServer;

namespace {

bool has_extension(Display *d, const char *name)
{
  // XQueryExtension writes all three codes through these pointers, so they are needed even though
  // only the presence result is used.
  int op, ev, err;
  return XQueryExtension(d, name, &op, &ev, &err);
}

} // namespace

TEST(XServerHelper, DepthEightAndNoRender)
{
  XServer srv({"-screen", "0", "640x480x8", "-extension", "RENDER"});
  ASSERT_STREQ(getenv("DISPLAY"), srv.display().c_str());
  // A null name makes Xlib read DISPLAY, which the assertion above has just tied to this server.
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(DefaultDepth(d, 0), 8);
  EXPECT_EQ(DisplayWidth(d, 0), 640);
  EXPECT_FALSE(has_extension(d, "RENDER"));
  XCloseDisplay(d);
}

TEST(XServerHelper, XineramaWithTwoScreens)
{
  XServer srv({"+xinerama", "-screen", "0", "640x480x24", "-screen", "1", "320x240x24"});
  Display *d = XOpenDisplay(srv.display().c_str());
  ASSERT_NE(d, nullptr);
  int n = 0;
  XineramaScreenInfo *info = XineramaQueryScreens(d, &n);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(n, 2);
  // Entry 1 must be the second -screen, 320 wide; entry 0 is 640.
  EXPECT_EQ(info[1].width, 320);
  XFree(info);
  XCloseDisplay(d);
}

TEST(XServerHelper, TwoServersAtOnceAndStopKills)
{
  XServer a;
  XServer b;
  EXPECT_NE(a.display(), b.display());
  pid_t pid = a.pid();
  a.stop();
  // Signal 0 only probes for the pid. A zombie would still answer, so stop() must leave the
  // process reaped, not merely dead.
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_EQ(getenv("DISPLAY"), b.display());
}

TEST(XServerHelper, DefaultDisplayIsShared)
{
  const std::string &d1 = tarq_test::default_display();
  const std::string &d2 = tarq_test::default_display();
  // Compares addresses, so equal text in two separate strings would fail.
  EXPECT_EQ(&d1, &d2);
  int st = 0;
  // grep -c counts matching lines, so the "1" below is one line of xdpyinfo output, not the number
  // of screens.
  std::string out = tarq_test::run_capture("xdpyinfo | grep -c 'number of screens'", &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out, "1\n");
}
