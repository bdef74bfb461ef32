// The built tarq on Xvfb managing real client windows: framing, capture, give-back on quit and crash, restart, hints and names.
#include <gtest/gtest.h>

#include "test_files.h"
#include "wm_idle.h"
#include "wm_process.h"
#include "wm_waits.h"
#include "x_tree.h"
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstring>
#include <string>
#include <tuple>
#include <sys/wait.h>
#include <vector>

using wmtest::wm_state_of;
using tarq_test::XServer;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *const base_config = "Style * BorderWidth 5, HandleWidth 5, NoTitle\nStyle * CascadePlacement\n";

int exit_code(int status)
{
  return (status >= 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

Window parent_of(Display *d, Window w)
{
  Window root, parent, *children = nullptr;
  unsigned int n;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return None;
  if (children)
    XFree(children);
  return parent;
}

// The outermost ancestor below the root: the frame of a managed window, the window itself otherwise.
Window top_of(Display *d, Window w)
{
  Window root = DefaultRootWindow(d);
  for (Window p = parent_of(d, w); p != None && p != root; p = parent_of(d, w))
    w = p;
  return w;
}

struct Geo {
  int x, y, w, h, bw;
};

Geo geometry_of(Display *d, Window w)
{
  Window root;
  int x, y;
  unsigned int wd, ht, bw, depth;
  XGetGeometry(d, w, &root, &x, &y, &wd, &ht, &bw, &depth);
  return {x, y, (int)wd, (int)ht, (int)bw};
}

// Absolute position of the window's inside corner.
std::pair<int, int> absolute_of(Display *d, Window w)
{
  int x, y;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

bool any_event(const XEvent &, void *)
{
  return true;
}

// Marks a frame so that a new frame can be told from it even when the server gives it the same id.
void mark_old(Display *d, Window frame)
{
  Atom a = XInternAtom(d, "TARQ_TEST_OLD_FRAME", False);
  long one = 1;
  XChangeProperty(d, frame, a, XA_CARDINAL, 32, PropModeReplace, (unsigned char *)&one, 1);
  XSync(d, False);
}

bool is_marked_old(Display *d, Window frame)
{
  Atom a = XInternAtom(d, "TARQ_TEST_OLD_FRAME", False);
  int n = 0;
  Atom *props = XListProperties(d, frame, &n);
  bool found = false;
  for (int i = 0; i < n; i++)
    found = found || props[i] == a;
  if (props)
    XFree(props);
  return found;
}

// Waits, looking again at each event our windows get, until w is in an unmarked frame and its
// WM_STATE says Normal.
bool wait_managed(Display *d, Window w)
{
  for (int i = 0; i < 200; i++) {
    XSync(d, False);
    Window f = top_of(d, w);
    if (f != w && !is_marked_old(d, f) && wm_state_of(d, w) == NormalState)
      return true;
    XEvent e;
    if (!wmtest::wait_event(d, &e, any_event, nullptr, 10000))
      return false;
  }
  return false;
}

// A client window of ours: given size and position (USPosition), border 1, watched for structure events.
Window make_client(Display *d, int x, int y, int w, int h, const char *name, bool map = true)
{
  XSetWindowAttributes a;
  a.event_mask = StructureNotifyMask | PropertyChangeMask;
  Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, w, h, 1, CopyFromParent, InputOutput, CopyFromParent,
                             CWEventMask, &a);
  XSizeHints sh;
  memset(&sh, 0, sizeof(sh));
  sh.flags = USPosition | USSize;
  sh.x = x;
  sh.y = y;
  XSetWMNormalHints(d, win, &sh);
  XStoreName(d, win, name);
  XClassHint ch = {(char *)name, (char *)"TarqTest"};
  XSetClassHint(d, win, &ch);
  if (map)
    XMapWindow(d, win);
  XSync(d, False);
  return win;
}

struct Managed : ::testing::Test {
  XServer srv{{"-screen", "0", "1024x768x24"}};
  Display *d = XOpenDisplay(srv.display().c_str());
  TempDir home;
  ManagerWatch watch{d, 0};

  std::map<std::string, std::string> env() const { return {{"HOME", home.path}}; }
  std::string config(const std::string &extra = "")
  {
    home.write("cfg", std::string(base_config) + extra);
    return home.path + "/cfg";
  }
  ~Managed() override { XCloseDisplay(d); }
};

} // namespace

// A window mapped after start-up and one that existed before are framed around the client, an
// override-redirect window is left alone; kill -9 leaves every client mapped on the root (save-set).
TEST_F(Managed, WindowsAreFramedAndSurviveACrash)
{
  Window before = make_client(d, 50, 60, 200, 100, "before");
  XSetWindowAttributes ora;
  ora.override_redirect = True;
  Window popup = XCreateWindow(d, DefaultRootWindow(d), 10, 10, 30, 30, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect, &ora);
  XMapWindow(d, popup);
  XSync(d, False);
  WmProcess wm({"-f", config()}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wait_managed(d, before)) << wm.err();
  Window after = make_client(d, 100, 100, 290, 160, "after");
  ASSERT_TRUE(wait_managed(d, after)) << wm.err();
  XSync(d, False);

  Window frame = top_of(d, after);
  ASSERT_NE(frame, after);
  Geo fg = geometry_of(d, frame);
  EXPECT_EQ(fg.x, 100);
  EXPECT_EQ(fg.y, 100);
  EXPECT_EQ(fg.w, 300);
  EXPECT_EQ(fg.h, 170);
  EXPECT_EQ(absolute_of(d, after), std::make_pair(105, 105));
  EXPECT_EQ(geometry_of(d, after).bw, 0);
  EXPECT_EQ(wm_state_of(d, after), NormalState);
  // The window that existed before is captured where its client was, its own border taken into account.
  Window frame0 = top_of(d, before);
  ASSERT_NE(frame0, before);
  EXPECT_EQ(geometry_of(d, frame0).w, 210);
  EXPECT_EQ(wm_state_of(d, before), NormalState);
  EXPECT_EQ(parent_of(d, popup), DefaultRootWindow(d));

  wm.kill_now(SIGKILL);
  wm.wait_exit();
  // The server gives the windows back once it has seen the connection close, which the exit does not wait for.
  for (Window w : {before, after}) {
    EXPECT_TRUE(tarq_test::round_trips_until(d, [&] { return parent_of(d, w) == DefaultRootWindow(d); }));
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(d, w, &wa));
    EXPECT_EQ(wa.map_state, IsViewable);
  }
}

// Quitting (SIGTERM) gives every client back at its place with its border width and exits 0; a restart keeps the
// process and frames every window again with frame and client where they were.
TEST_F(Managed, QuitAndRestartGiveWindowsBackWhereTheyWere)
{
  WmProcess wm({"-f", config()}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  Window a = make_client(d, 100, 100, 290, 160, "a");
  Window b = make_client(d, 400, 300, 120, 80, "b");
  ASSERT_TRUE(wait_managed(d, a)) << wm.err();
  ASSERT_TRUE(wait_managed(d, b)) << wm.err();
  auto abs_a = absolute_of(d, a), abs_b = absolute_of(d, b);
  Geo frame_a = geometry_of(d, top_of(d, a));
  mark_old(d, top_of(d, a));
  mark_old(d, top_of(d, b));

  pid_t pid = wm.pid();
  wm.kill_now(SIGUSR1);
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  // Given back to the root, then framed again by the new instance.
  ASSERT_TRUE(wait_managed(d, a)) << wm.err();
  ASSERT_TRUE(wait_managed(d, b)) << wm.err();
  EXPECT_EQ(wm.pid(), pid);
  EXPECT_TRUE(wm.alive());
  EXPECT_NE(top_of(d, a), a);
  EXPECT_EQ(absolute_of(d, a), abs_a);
  EXPECT_EQ(absolute_of(d, b), abs_b);
  Geo again = geometry_of(d, top_of(d, a));
  EXPECT_EQ(again.x, frame_a.x);
  EXPECT_EQ(again.y, frame_a.y);

  wm.kill_now(SIGTERM);
  EXPECT_EQ(exit_code(wm.wait_exit()), 0) << wm.err();
  XSync(d, False);
  for (auto [w, x, y] : {std::tuple{a, 100, 100}, std::tuple{b, 400, 300}}) {
    EXPECT_EQ(parent_of(d, w), DefaultRootWindow(d));
    Geo g = geometry_of(d, w);
    EXPECT_EQ(g.x, x);
    EXPECT_EQ(g.y, y);
    EXPECT_EQ(g.bw, 1);
  }
}

// Windows on other pages: a restart brings each back on its own page, quitting gives it back on the visible
// screen at the same offset within its page, where the user of the next window manager can reach it.
TEST_F(Managed, WindowsOnOtherPagesComeBackOnTheScreenAtQuit)
{
  WmProcess wm({"-f", config("DesktopSize 3x2\n")}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  struct Row {
    const char *name;
    int x, y;         // where the client was made: on page (0,0), (1,0), (2,1) and (1,1)
    int quit_x, quit_y; // where it is given back at quit
  } rows[] = {
    {"p00", 100, 100, 100, 100},
    {"p10", 1024 + 200, 150, 200, 150},
    {"p21", 2048 + 300, 768 + 50, 300, 50},
    {"p11", 1024 + 10, 768 + 20, 10, 20},
  };
  std::vector<Window> wins;
  for (const Row &r : rows) {
    wins.push_back(make_client(d, r.x, r.y, 120, 80, r.name));
    ASSERT_TRUE(wait_managed(d, wins.back())) << r.name << wm.err();
  }
  std::vector<std::pair<int, int>> placed;
  for (Window w : wins)
    placed.push_back(absolute_of(d, w));
  for (Window w : wins)
    mark_old(d, top_of(d, w));

  pid_t pid = wm.pid();
  wm.kill_now(SIGUSR1);
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  for (size_t i = 0; i < wins.size(); i++) {
    ASSERT_TRUE(wait_managed(d, wins[i])) << rows[i].name << wm.err();
    EXPECT_EQ(absolute_of(d, wins[i]), placed[i]) << rows[i].name;
  }
  EXPECT_EQ(wm.pid(), pid);

  wm.kill_now(SIGTERM);
  EXPECT_EQ(exit_code(wm.wait_exit()), 0) << wm.err();
  XSync(d, False);
  for (size_t i = 0; i < wins.size(); i++) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(parent_of(d, wins[i]), DefaultRootWindow(d));
    Geo g = geometry_of(d, wins[i]);
    EXPECT_EQ(g.x, rows[i].quit_x);
    EXPECT_EQ(g.y, rows[i].quit_y);
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(d, wins[i], &wa));
    EXPECT_EQ(wa.map_state, IsViewable);
  }
}

// A withdrawn window goes back to the root with WM_STATE Withdrawn and its frame gone; a client that
// dies right after mapping leaves no frame behind.
TEST_F(Managed, WithdrawnAndVanishedWindowsLeaveNoFrame)
{
  WmProcess wm({"-f", config()}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  Window a = make_client(d, 120, 130, 200, 100, "a");
  ASSERT_TRUE(wait_managed(d, a)) << wm.err();
  XWithdrawWindow(d, a, DefaultScreen(d));
  XSync(d, False);
  for (int i = 0; i < 200 && wm_state_of(d, a) != WithdrawnState; i++) {
    XEvent e;
    ASSERT_TRUE(wmtest::wait_event(d, &e, any_event, nullptr, 10000)) << wm.err();
  }
  EXPECT_EQ(wm_state_of(d, a), WithdrawnState);
  EXPECT_EQ(parent_of(d, a), DefaultRootWindow(d));
  Geo g = geometry_of(d, a);
  EXPECT_EQ(g.x, 120);
  EXPECT_EQ(g.y, 130);
  EXPECT_EQ(g.bw, 1);

  // A second connection maps a window and closes at once: its window dies during or before management.
  Display *d2 = XOpenDisplay(srv.display().c_str());
  make_client(d2, 10, 10, 50, 50, "gone");
  XCloseDisplay(d2);
  // The manager is still answering, and the root holds only frames of living clients.
  Window b = make_client(d, 300, 300, 80, 80, "b");
  ASSERT_TRUE(wait_managed(d, b)) << wm.err();
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  ASSERT_TRUE(XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n));
  int frames = 0;
  for (unsigned int i = 0; i < n; i++) {
    Window r2, p2, *c2 = nullptr;
    unsigned int n2 = 0;
    XWindowAttributes wa;
    XGetWindowAttributes(d, children[i], &wa);
    if (XQueryTree(d, children[i], &r2, &p2, &c2, &n2) && n2 > 0 && !wa.override_redirect &&
        wa.map_state == IsViewable)
      frames++;
    if (c2)
      XFree(c2);
  }
  if (children)
    XFree(children);
  // b's frame (a is back on the root and has no children of its own).
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(wm.alive());
}

// A client takes its iconic window away into a window of its own (no unmap comes first, it is unmapped) while
// other requests wait in tarq's queue behind that: the frame's own events go with the frame, but another
// window's resize request and a new window's map request are still served (they were dropped with every queued
// request of any window).
TEST_F(Managed, AWindowTakenAwayLeavesTheOtherRequestsQueuedBehindItServed)
{
  WmProcess wm({"-f", config()}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  Window a = make_client(d, 120, 130, 200, 100, "a");
  Window b = make_client(d, 400, 130, 100, 100, "b");
  ASSERT_TRUE(wait_managed(d, a)) << wm.err();
  ASSERT_TRUE(wait_managed(d, b)) << wm.err();
  XIconifyWindow(d, b, DefaultScreen(d));
  ASSERT_TRUE(tarq_test::round_trips_until(d, [&] { return wm_state_of(d, b) == IconicState; })) << wm.err();
  XSetWindowAttributes oa;
  oa.override_redirect = True;
  Window holder = XCreateWindow(d, DefaultRootWindow(d), 600, 400, 150, 150, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect, &oa);
  XMapWindow(d, holder);
  XSync(d, False);
  // tarq is stopped while the three are sent, so that it finds them queued together
  kill(wm.pid(), SIGSTOP);
  XReparentWindow(d, b, holder, 0, 0);
  XResizeWindow(d, a, 250, 120);
  Window c = make_client(d, 300, 400, 90, 60, "c");
  XSync(d, False);
  kill(wm.pid(), SIGCONT);
  ASSERT_TRUE(wait_managed(d, c)) << wm.err();
  EXPECT_TRUE(tarq_test::round_trips_until(d, [&] { return geometry_of(d, a).w == 250; })) << wm.err();
  EXPECT_EQ(geometry_of(d, a).w, 250);
  EXPECT_EQ(geometry_of(d, a).h, 120);
  EXPECT_EQ(parent_of(d, b), holder);
  EXPECT_EQ(wm_state_of(d, b), WithdrawnState);
  EXPECT_TRUE(wm.alive());
}

// Broken size hints are reported and worked around, transient-for loops do not hang the manager, and
// a window whose style says Unmanaged stays unframed, named by DisplayNewWindowNames.
TEST_F(Managed, HintsAreCheckedAndUnmanagedWindowsAreLeftAlone)
{
  WmProcess wm({"-f", config("BugOpts DisplayNewWindowNames on\nStyle loner Unmanaged\n")}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();

  Window broken = make_client(d, 10, 10, 120, 60, "broken", false);
  XSizeHints sh;
  memset(&sh, 0, sizeof(sh));
  sh.flags = USPosition | PMinSize | PMaxSize;
  sh.x = sh.y = 10;
  sh.min_width = 100;
  sh.min_height = 10;
  sh.max_width = 50;
  sh.max_height = 100;
  XSetWMNormalHints(d, broken, &sh);
  XMapWindow(d, broken);
  XSync(d, False);
  ASSERT_TRUE(wait_managed(d, broken)) << wm.err();
  EXPECT_TRUE(wm.wait_stderr("has broken size hints (max_width)")) << wm.err();

  Window self = make_client(d, 200, 10, 60, 60, "self", false);
  XSetTransientForHint(d, self, self);
  Window p = make_client(d, 300, 10, 60, 60, "p", false);
  Window q = make_client(d, 400, 10, 60, 60, "q", false);
  XSetTransientForHint(d, p, q);
  XSetTransientForHint(d, q, p);
  for (Window w : {self, p, q})
    XMapWindow(d, w);
  XSync(d, False);
  for (Window w : {self, p, q})
    EXPECT_TRUE(wait_managed(d, w)) << wm.err();

  Window loner = make_client(d, 500, 500, 70, 40, "loner");
  ASSERT_TRUE(wm.wait_stderr("new window is unmanaged:\n  name:      loner\n  icon name: (unknown)\n"
                             "  resource:  loner\n  class:     TarqTest")) << wm.err();
  XSync(d, False);
  XWindowAttributes wa;
  for (int i = 0; i < 200; i++) {
    XGetWindowAttributes(d, loner, &wa);
    if (wa.map_state == IsViewable)
      break;
    XEvent e;
    ASSERT_TRUE(wmtest::wait_event(d, &e, any_event, nullptr, 10000));
  }
  EXPECT_EQ(wa.map_state, IsViewable);
  EXPECT_EQ(parent_of(d, loner), DefaultRootWindow(d));
  EXPECT_EQ(count_of(wm.err(), "new window:\n  name:      broken\n"), 1) << wm.err();
}

// A 32-bit ARGB client gets a frame of its own depth.
TEST_F(Managed, AnArgbClientGetsADepth32Frame)
{
  XVisualInfo vi;
  ASSERT_TRUE(XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &vi));
  WmProcess wm({"-f", config()}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  XSetWindowAttributes a;
  a.colormap = XCreateColormap(d, DefaultRootWindow(d), vi.visual, AllocNone);
  a.border_pixel = 0;
  a.background_pixel = 0;
  a.event_mask = StructureNotifyMask | PropertyChangeMask;
  Window w = XCreateWindow(d, DefaultRootWindow(d), 20, 20, 100, 80, 0, 32, InputOutput, vi.visual,
                           CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &a);
  XSizeHints sh;
  memset(&sh, 0, sizeof(sh));
  sh.flags = USPosition;
  XSetWMNormalHints(d, w, &sh);
  XMapWindow(d, w);
  XSync(d, False);
  ASSERT_TRUE(wait_managed(d, w)) << wm.err();
  XWindowAttributes fa;
  ASSERT_TRUE(XGetWindowAttributes(d, top_of(d, w), &fa));
  EXPECT_EQ(fa.depth, 32);
  EXPECT_EQ(absolute_of(d, w), std::make_pair(25, 25));
}

// Windows that give no position are cascaded: each frame a step right of and below the one before.
TEST_F(Managed, WindowsWithoutAPositionAreCascaded)
{
  WmProcess wm({"-f", config()}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  // A positioned window managed from its map request shows that start-up capture is over.
  ASSERT_TRUE(wait_managed(d, make_client(d, 600, 400, 50, 50, "placed"))) << wm.err();
  std::vector<Geo> frames;
  for (const char *name : {"one", "two", "three"}) {
    Window w = make_client(d, 0, 0, 120, 80, name, false);
    XSizeHints sh;
    memset(&sh, 0, sizeof(sh));
    XSetWMNormalHints(d, w, &sh);
    XMapWindow(d, w);
    ASSERT_TRUE(wait_managed(d, w)) << wm.err();
    frames.push_back(geometry_of(d, top_of(d, w)));
  }
  // The first steps from the root's default of 20; the next by the border width, twice down under a top title.
  std::vector<std::pair<int, int>> want = {{20, 40}, {25, 50}, {30, 60}};
  for (size_t i = 0; i < frames.size(); i++)
    EXPECT_EQ(std::make_pair(frames[i].x, frames[i].y), want[i]) << "window " << i;
}

// A new client keeps the bit gravity it was mapped with, its size and no border, and sits inside the borders, the
// title bar taking its side: tarq sets up the frame from what it read when it took the window.
TEST_F(Managed, ANewClientKeepsItsBitGravityAndSitsInsideTheBorders)
{
  WmProcess wm({"-f", config("Style top Title\nStyle left Title, TitleAtLeft\nStyle bottom Title, TitleAtBottom\n"
                             "Style right Title, TitleAtRight\n")},
               env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  const struct {
    const char *name;
    int bit_gravity;
    int title_side; // 0 top, 1 right, 2 bottom, 3 left, -1 none
  } rows[] = {
      {"plain", StaticGravity, -1},     {"top", ForgetGravity, 0},  {"right", NorthWestGravity, 1},
      {"bottom", SouthEastGravity, 2}, {"left", CenterGravity, 3},
  };
  for (const auto &r : rows) {
    Window w = make_client(d, 100, 100, 210, 130, r.name, false);
    XSetWindowAttributes a;
    a.bit_gravity = r.bit_gravity;
    XChangeWindowAttributes(d, w, CWBitGravity, &a);
    XMapWindow(d, w);
    ASSERT_TRUE(wait_managed(d, w)) << r.name << wm.err();
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(d, w, &wa));
    EXPECT_EQ(wa.bit_gravity, r.bit_gravity) << r.name;
    EXPECT_EQ(std::make_tuple(wa.width, wa.height, wa.border_width), std::make_tuple(210, 130, 0)) << r.name;
    Window frame = top_of(d, w);
    Geo fg = geometry_of(d, frame);
    auto [cx, cy] = absolute_of(d, w);
    int room[4] = {cy - fg.y, fg.x + fg.w - cx - wa.width, fg.y + fg.h - cy - wa.height, cx - fg.x};
    for (int side = 0; side < 4; side++) {
      if (side == r.title_side)
        EXPECT_GT(room[side], 5) << r.name << " side " << side;
      else
        EXPECT_EQ(room[side], 5) << r.name << " side " << side;
    }
  }
}

// Frames managed in a burst are drawn whole without any exposure from outside: a window covering them all and
// taken away again makes tarq draw every part once more, and nothing changes.
TEST_F(Managed, FramesManagedInABurstAreDrawnWhole)
{
  WmProcess wm({"-f", config("Style * Title, BorderWidth 6, HandleWidth 6, Colorset 0\n"
                             "Colorset 0 fg #ffff00, bg #2040a0\n")},
               env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  // tarq draws a frame after it has set WM_STATE, and the drawing may still wait in its output when it has read
  // the next event: the screen is read once the server has run what tarq sent and tarq has served its exposures
  auto idle = [&]() { return wmtest::wait_wm_served(d); };
  std::vector<Window> clients;
  for (int i = 0; i < 12; i++) {
    Window w = make_client(d, 20 + 70 * (i % 4), 20 + 160 * (i / 4), 120, 60, ("burst" + std::to_string(i)).c_str(),
                           false);
    XSetWindowBackground(d, w, WhitePixel(d, DefaultScreen(d)));
    clients.push_back(w);
  }
  for (Window w : clients)
    XMapWindow(d, w);
  XSync(d, False);
  for (Window w : clients)
    ASSERT_TRUE(wait_managed(d, w)) << wm.err();
  ASSERT_TRUE(idle()) << wm.err();
  XImage *before = XGetImage(d, DefaultRootWindow(d), 0, 0, 400, 520, AllPlanes, ZPixmap);
  ASSERT_NE(before, nullptr);

  XSetWindowAttributes a;
  a.override_redirect = True;
  a.background_pixel = BlackPixel(d, DefaultScreen(d));
  Window cover = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 400, 520, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(d, cover);
  XSync(d, False);
  XDestroyWindow(d, cover);
  XSync(d, False);
  ASSERT_TRUE(idle()) << wm.err();
  XImage *after = XGetImage(d, DefaultRootWindow(d), 0, 0, 400, 520, AllPlanes, ZPixmap);
  ASSERT_NE(after, nullptr);
  int differ = 0;
  for (int y = 0; y < 520; y++)
    for (int x = 0; x < 400; x++)
      differ += XGetPixel(before, x, y) != XGetPixel(after, x, y);
  EXPECT_EQ(differ, 0);
  // the frames' own colours are there: the title bars and borders were drawn
  int drawn = 0;
  for (int y = 0; y < 520; y++)
    for (int x = 0; x < 400; x++)
      drawn += XGetPixel(before, x, y) == 0x2040a0;
  EXPECT_GT(drawn, 12 * 2 * (120 + 60) * 6 / 2);
  XDestroyImage(before);
  XDestroyImage(after);
}

// A burst of new windows that each take the focus as they come ends with every frame drawn in the state it ends
// in: the focused window's frame in the highlight colours, every other one's in its own, none left half drawn.
TEST_F(Managed, ABurstOfWindowsTakingTheFocusInTurnShowsOnlyTheLastFocused)
{
  WmProcess wm({"-f", config("Style * Title, BorderWidth 6, HandleWidth 6, Colorset 0, HilightColorset 1\n"
                             "Style * ClickToFocus, GrabFocus\n"
                             "Colorset 0 fg #ffff00, bg #2040a0\nColorset 1 fg #000000, bg #a04020\n")},
               env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  std::vector<Window> clients;
  for (int i = 0; i < 12; i++)
    clients.push_back(make_client(d, 20 + 180 * (i % 4), 20 + 200 * (i / 4), 120, 60,
                                  ("focusburst" + std::to_string(i)).c_str(), false));
  for (Window w : clients)
    XMapWindow(d, w);
  XSync(d, False);
  for (Window w : clients)
    ASSERT_TRUE(wait_managed(d, w)) << wm.err();
  ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm.err();
  Window focus;
  int revert;
  XGetInputFocus(d, &focus, &revert);
  ASSERT_EQ(focus, clients.back()) << wm.err();
  // the pixels of each frame in the normal and the highlight background
  for (Window w : clients) {
    Window frame = top_of(d, w);
    Geo g = geometry_of(d, frame);
    XImage *im = XGetImage(d, frame, 0, 0, (unsigned)g.w, (unsigned)g.h, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    int normal = 0, lit = 0;
    for (int y = 0; y < g.h; y++)
      for (int x = 0; x < g.w; x++) {
        unsigned long p = XGetPixel(im, x, y) & 0xffffff;
        normal += p == 0x2040a0;
        lit += p == 0xa04020;
      }
    XDestroyImage(im);
    // the border's inner background band alone holds more than a side's length of pixels
    int shown = w == focus ? lit : normal;
    EXPECT_GT(shown, 2 * (g.w + g.h)) << "frame of " << (w == focus ? "the focused" : "an unfocused") << " window";
    EXPECT_EQ(w == focus ? normal : lit, 0) << "frame of " << (w == focus ? "the focused" : "an unfocused") << " window";
  }
}
