// The built tarq on Xvfb answering configure requests of windows it does not manage.
#include <gtest/gtest.h>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

#include <X11/Xlib.h>

using tarq_test::XServer;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// The children of the root, bottom first.
std::vector<Window> stacking(Display *d)
{
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
  std::vector<Window> v(children, children + n);
  if (children)
    XFree(children);
  return v;
}

int index_of(const std::vector<Window> &v, Window w)
{
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == w)
      return (int)i;
  return -1;
}

} // namespace

// An unmapped window's request is redirected to the manager: the geometry and border width are obeyed,
// the restacking above its sibling is not.
TEST(Configure, UnmanagedWindowsGetTheirGeometryButNoRestacking)
{
  XServer srv{{"-screen", "0", "640x480x24"}};
  Display *d = XOpenDisplay(srv.display().c_str());
  ASSERT_NE(d, nullptr);
  TempDir home;
  ManagerWatch watch{d, 0};
  home.write("cfg", "Style * CascadePlacement\nAddToFunc StartFunction I Echo started\n");
  WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n")) << wm.err();

  Window low = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 50, 40, 1, 0, 0);
  Window high = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 50, 40, 1, 0, 0);
  XSelectInput(d, low, StructureNotifyMask);
  XWindowChanges xwc;
  xwc.x = 33;
  xwc.y = 44;
  xwc.width = 120;
  xwc.height = 90;
  xwc.border_width = 3;
  xwc.sibling = high;
  xwc.stack_mode = Above;
  XConfigureWindow(d, low, CWX | CWY | CWWidth | CWHeight | CWBorderWidth | CWSibling | CWStackMode, &xwc);
  XFlush(d);

  XEvent ev;
  auto is_configure = [](const XEvent &e, void *) { return e.type == ConfigureNotify; };
  ASSERT_TRUE(wmtest::wait_event(d, &ev, is_configure, nullptr, 5000)) << wm.err();
  EXPECT_FALSE(ev.xconfigure.send_event);
  EXPECT_EQ(ev.xconfigure.x, 33);
  EXPECT_EQ(ev.xconfigure.y, 44);
  EXPECT_EQ(ev.xconfigure.width, 120);
  EXPECT_EQ(ev.xconfigure.height, 90);
  EXPECT_EQ(ev.xconfigure.border_width, 3);
  std::vector<Window> order = stacking(d);
  EXPECT_LT(index_of(order, low), index_of(order, high));
  EXPECT_TRUE(wm.alive());
  XCloseDisplay(d);
}
