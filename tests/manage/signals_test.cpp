// Termination signals while tarq runs a modal loop (placement under a server grab, move, resize, a menu): it ends the loop, gives the windows back and exits.
#include <gtest/gtest.h>

#include "test_files.h"
#include "wm_process.h"
#include "wm_session.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <csignal>
#include <set>
#include <cstring>
#include <string>
#include <sys/wait.h>

using tarq_test::XServer;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *const base_config = "Style * BorderWidth 5, HandleWidth 5, NoTitle\nStyle * CascadePlacement\n";

// A client window of ours watched for structure events; positioned ones say so (USPosition), the others give
// no position at all.
Window make_client(Display *d, int x, int y, const char *name, bool positioned)
{
  XSetWindowAttributes a;
  a.event_mask = StructureNotifyMask;
  Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, 150, 100, 1, CopyFromParent, InputOutput,
                             CopyFromParent, CWEventMask, &a);
  XSizeHints sh;
  memset(&sh, 0, sizeof(sh));
  if (positioned) {
    sh.flags = USPosition;
    sh.x = x;
    sh.y = y;
  }
  XSetWMNormalHints(d, win, &sh);
  XStoreName(d, win, name);
  XClassHint ch = {(char *)name, (char *)"TarqTest"};
  XSetClassHint(d, win, &ch);
  XMapWindow(d, win);
  XSync(d, False);
  return win;
}

bool reparented_into_frame(const XEvent &e, void *arg)
{
  const Window w = *(Window *)arg;
  return e.type == ReparentNotify && e.xreparent.window == w &&
         e.xreparent.parent != DefaultRootWindow(e.xany.display);
}

// The windows still to come back to the root; true once the last of them has.
struct GivenBack {
  std::set<Window> waiting;
};

bool all_given_back(const XEvent &e, void *arg)
{
  auto *g = (GivenBack *)arg;
  if (e.type == ReparentNotify && e.xreparent.parent == DefaultRootWindow(e.xany.display))
    g->waiting.erase(e.xreparent.window);
  return g->waiting.empty();
}

// The cursor shown changed: every modal loop grabs the pointer with a cursor of its own.
bool cursor_changed(const XEvent &e, void *arg)
{
  return e.type == *(int *)arg + XFixesCursorNotify;
}

// The display of one case, closed however the case ends.
struct Connection {
  Display *d;
  explicit Connection(const std::string &name) : d(XOpenDisplay(name.c_str())) {}
  ~Connection()
  {
    if (d != nullptr)
      XCloseDisplay(d);
  }
};

struct LoopCase {
  const char *loop;
  const char *style;
  bool positioned;
};

} // namespace

// SIGTERM while each modal loop waits for the pointer: the loop ends, every client is given back to the root
// (mapped) within a second, and tarq exits with status 0. The placement case holds the server grab meanwhile.
TEST(TerminationDuringModalLoop, EndsTheLoopAndGivesTheWindowsBack)
{
  const LoopCase cases[] = {
      {"interactive placement", "Style loop ManualPlacement\n", false},
      {"move", "Style loop InitialMapCommand Move\n", true},
      {"resize", "Style loop InitialMapCommand Resize\n", true},
      {"menu", "Style loop InitialMapCommand Menu MenuTarqRoot\n", true},
  };
  for (const LoopCase &c : cases) {
    SCOPED_TRACE(c.loop);
    XServer srv{{"-screen", "0", "1024x768x24"}};
    Connection conn(srv.display());
    Display *d = conn.d;
    ASSERT_NE(d, nullptr);
    int fixes_event = 0, fixes_error = 0;
    ASSERT_TRUE(XFixesQueryExtension(d, &fixes_event, &fixes_error));
    TempDir home;
    ManagerWatch watch{d, 0};
    home.write("cfg", std::string(base_config) + c.style);
    WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
    ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();

    // a window framed and the start-up grab (with its watch cursor) released: start-up is over
    Window other = make_client(d, 600, 400, "other", true);
    XEvent e;
    ASSERT_TRUE(wmtest::wait_event(d, &e, reparented_into_frame, &other, 10000)) << wm.err();
    ASSERT_TRUE(wmtest::wait_pointer_free(d, 10000)) << wm.err();
    int major = 4, minor = 0;
    XFixesQueryVersion(d, &major, &minor);
    XFixesSelectCursorInput(d, DefaultRootWindow(d), XFixesDisplayCursorNotifyMask);
    XSync(d, False);
    while (XPending(d) > 0)
      XNextEvent(d, &e);

    Window loop = make_client(d, 100, 100, "loop", c.positioned);
    ASSERT_TRUE(wmtest::wait_event(d, &e, cursor_changed, &fixes_event, 10000)) << wm.err();
    wm.kill_now(SIGTERM);
    GivenBack back{{other, loop}};
    EXPECT_TRUE(wmtest::wait_event(d, &e, all_given_back, &back, 1000))
        << back.waiting.size() << " windows not given back within a second, first "
        << (back.waiting.empty() ? "" : (*back.waiting.begin() == loop ? "loop" : "other"));
    int status = wm.wait_exit(10000);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << wm.err();
    if (status < 0) {
      // still in the loop, holding its grabs: nothing more to look at
      wm.kill_now(SIGKILL);
      wm.wait_exit();
      continue;
    }
    for (Window w : {other, loop}) {
      EXPECT_EQ(wmtest::parent_of(d, w), DefaultRootWindow(d));
      XWindowAttributes wa;
      ASSERT_TRUE(XGetWindowAttributes(d, w, &wa));
      EXPECT_EQ(wa.map_state, IsViewable);
    }
  }
}
