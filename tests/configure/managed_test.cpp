// The built tarq on Xvfb answering configure requests of the windows it manages: frame geometry, merged bursts and synthetic answers.
#include <gtest/gtest.h>

#include "client_window.h"
#include "event_lines.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <signal.h>
#include <string>
#include <vector>

using tarq_test::XServer;
using wmtest::ClientWindow;
using wmtest::cpu_ticks;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// Borders of the frames below: 5 on every side, and a title of 20 above.
const int left_border = 5;
const int top_border = 25;
const char *const frame_config = "Style * BorderWidth 5, HandleWidth 5\n"
                                 "TitleStyle Height 20\n"
                                 "Style * CascadePlacement\n";

struct Session {
  XServer srv{{"-screen", "0", "800x600x24"}};
  Display *d = nullptr;
  TempDir home;
  std::unique_ptr<WmProcess> wm;

  explicit Session(const std::string &config)
  {
    d = XOpenDisplay(srv.display().c_str());
    ManagerWatch watch{d, 0};
    home.write("cfg", std::string(frame_config) + config + "AddToFunc StartFunction I Echo started\n");
    wm = std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"},
                                     std::map<std::string, std::string>{{"HOME", home.path}});
    started = watch.wait_manager() != None && wm->wait_stderr("[tarq][Echo]: started\n");
  }
  ~Session()
  {
    if (d)
      XCloseDisplay(d);
  }
  bool started = false;
};

// Every ConfigureNotify that arrives until one for window `until` at (ux, uy) with the given
// send_event flag has come (that one included).
std::vector<XConfigureEvent> configures_until(Display *d, Window until, int ux, int uy, bool synthetic)
{
  std::vector<XConfigureEvent> seen;
  struct Want {
    Window w;
    int x, y;
    bool synthetic;
    std::vector<XConfigureEvent> *seen;
  } want{until, ux, uy, synthetic, &seen};
  XEvent ev;
  auto pred = [](const XEvent &e, void *arg) {
    Want *wa = (Want *)arg;
    if (e.type != ConfigureNotify)
      return false;
    wa->seen->push_back(e.xconfigure);
    return e.xconfigure.window == wa->w && e.xconfigure.x == wa->x && e.xconfigure.y == wa->y &&
           (bool)e.xconfigure.send_event == wa->synthetic;
  };
  if (!wmtest::wait_event(d, &ev, pred, &want, 5000))
    seen.clear();
  return seen;
}

int count_configures(const std::vector<XConfigureEvent> &v, Window w, int x, int y, bool synthetic)
{
  int n = 0;
  for (const auto &c : v)
    if (c.window == w && c.x == x && c.y == y && (bool)c.send_event == synthetic)
      n++;
  return n;
}

} // namespace

// A request for a border width alone is not carried out (the frame shows no client border): the client is told
// the geometry it has, once, and its window keeps no border of its own.
TEST(ConfigureManaged, ABorderWidthAloneIsAnsweredWithTheGeometryItHas)
{
  Session s("");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow c(s.d, "border", 40, 40, 200, 100, 0);
  ASSERT_TRUE(c.ok()) << s.wm->err();

  XSetWindowBorderWidth(s.d, c.w, 7);
  // a resize after it ends the count: the server tells the client its new width
  XResizeWindow(s.d, c.w, 210, 100);
  XFlush(s.d);
  std::vector<XConfigureEvent> answers;
  XEvent ev;
  auto pred = [](const XEvent &e, void *arg) {
    auto *seen = (std::vector<XConfigureEvent> *)arg;
    if (e.type == ConfigureNotify && e.xconfigure.send_event)
      seen->push_back(e.xconfigure);
    return e.type == ConfigureNotify && !e.xconfigure.send_event && e.xconfigure.width == 210;
  };
  ASSERT_TRUE(wmtest::wait_event(s.d, &ev, pred, &answers, 5000)) << s.wm->err();
  ASSERT_EQ(answers.size(), 1u);
  const XConfigureEvent &a = answers[0];
  EXPECT_EQ(a.window, c.w);
  EXPECT_EQ(a.x, 40 + left_border);
  EXPECT_EQ(a.y, 40 + top_border);
  EXPECT_EQ(a.width, 200);
  EXPECT_EQ(a.height, 100);
  EXPECT_EQ(a.border_width, 0);
  EXPECT_EQ(a.above, c.frame);
  Window root;
  int x, y;
  unsigned int w, h, bw, depth;
  ASSERT_TRUE(XGetGeometry(s.d, c.w, &root, &x, &y, &w, &h, &bw, &depth));
  EXPECT_EQ(bw, 0u);
  EXPECT_TRUE(s.wm->alive());
}

// Under UseGravity a north-west client names its frame's corner: a move gets exactly one synthetic answer that
// gives the client area (frame plus borders) and size; a resize changes the frame by the request and the client
// sees its new size.
TEST(ConfigureManaged, MovesAndResizesAreAnsweredWithTheClientGeometry)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow c(s.d, "mover", 40, 40, 200, 100, 0);
  ASSERT_TRUE(c.ok()) << s.wm->err();

  XSelectInput(s.d, c.frame, StructureNotifyMask);
  XMoveResizeWindow(s.d, c.w, 100, 80, 200, 100);
  XFlush(s.d);
  ASSERT_FALSE(configures_until(s.d, c.w, 100 + left_border, 80 + top_border, true).empty()) << s.wm->err();
  // The next request, answered after the first one's answers, ends the count.
  XMoveWindow(s.d, c.w, 150, 90);
  XFlush(s.d);
  auto seen = configures_until(s.d, c.w, 150 + left_border, 90 + top_border, true);
  ASSERT_FALSE(seen.empty()) << s.wm->err();
  EXPECT_EQ(count_configures(seen, c.w, 100 + left_border, 80 + top_border, true), 0);
  EXPECT_EQ(count_configures(seen, c.frame, 150, 90, false), 1);
  for (const auto &e : seen)
    if (e.send_event && e.window == c.w) {
      EXPECT_EQ(e.width, 200);
      EXPECT_EQ(e.height, 100);
      EXPECT_EQ(e.above, c.frame);
    }

  // A request that changes nothing is still answered once, with the current geometry.
  XMoveWindow(s.d, c.w, 150, 90);
  XFlush(s.d);
  ASSERT_FALSE(configures_until(s.d, c.w, 150 + left_border, 90 + top_border, true).empty()) << s.wm->err();

  // A resize changes the frame around the client, which sees its new size from the server.
  XResizeWindow(s.d, c.w, 300, 150);
  XFlush(s.d);
  seen = configures_until(s.d, c.frame, 150, 90, false);
  ASSERT_FALSE(seen.empty()) << s.wm->err();
  EXPECT_EQ(seen.back().width, 300 + 2 * left_border);
  EXPECT_EQ(seen.back().height, 150 + top_border + 5);
  wmtest::Geo cg = wmtest::geometry_of(s.d, c.w);
  EXPECT_EQ(cg.w, 300);
  EXPECT_EQ(cg.h, 150);
  EXPECT_TRUE(s.wm->alive());
}

// Three moves queued at once are one frame move and three synthetic answers, all with the last position.
TEST(ConfigureManaged, AQueuedBurstOfMovesIsOneFrameChange)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow c(s.d, "burst", 40, 40, 200, 100, 0);
  ASSERT_TRUE(c.ok()) << s.wm->err();
  XSelectInput(s.d, c.frame, StructureNotifyMask);

  // Under the server grab the manager sees all three requests queued before it can answer the first.
  XGrabServer(s.d);
  XMoveWindow(s.d, c.w, 110, 60);
  XMoveWindow(s.d, c.w, 120, 70);
  XMoveWindow(s.d, c.w, 130, 80);
  XSync(s.d, False);
  XUngrabServer(s.d);
  XFlush(s.d);
  auto seen = configures_until(s.d, c.w, 130 + left_border, 80 + top_border, true);
  ASSERT_FALSE(seen.empty()) << s.wm->err();
  // The next request, answered after the burst's answers, ends the count.
  XMoveWindow(s.d, c.w, 300, 200);
  XFlush(s.d);
  auto rest = configures_until(s.d, c.w, 300 + left_border, 200 + top_border, true);
  ASSERT_FALSE(rest.empty()) << s.wm->err();
  seen.insert(seen.end(), rest.begin(), rest.end());
  EXPECT_EQ(count_configures(seen, c.frame, 130, 80, false), 1);
  EXPECT_EQ(count_configures(seen, c.frame, 110, 60, false) + count_configures(seen, c.frame, 120, 70, false), 0);
  EXPECT_EQ(count_configures(seen, c.w, 130 + left_border, 80 + top_border, true), 3);
  EXPECT_TRUE(s.wm->alive());
}

// A style that forbids programs to move or to resize a window drops that part of a request, and the client is
// told the geometry it has.
TEST(ConfigureManaged, ForbiddenPartsOfARequestAreDroppedAndAnswered)
{
  struct Case {
    const char *style;
    int want_x, want_w;
  } cases[] = {
      {"Style * FixedPPosition\n", 40, 300},
      {"Style * FixedPSize\n", 150, 200},
  };
  for (const Case &k : cases) {
    Session s(std::string("Style * MoveByProgramMethod UseGravity\n") + k.style);
    ASSERT_TRUE(s.started) << s.wm->err();
    ClientWindow c(s.d, "fixed", 40, 40, 200, 100, 0);
    ASSERT_TRUE(c.ok()) << s.wm->err();
    XMoveResizeWindow(s.d, c.w, 150, 40, 300, 100);
    XFlush(s.d);
    auto seen = configures_until(s.d, c.w, k.want_x + left_border, 40 + top_border, true);
    ASSERT_FALSE(seen.empty()) << k.style << s.wm->err();
    EXPECT_EQ(seen.back().width, k.want_w) << k.style;
    wmtest::Geo fg = wmtest::geometry_of(s.d, c.frame);
    EXPECT_EQ(fg.x, k.want_x) << k.style;
    EXPECT_EQ(fg.w, k.want_w + 2 * left_border) << k.style;
    EXPECT_TRUE(s.wm->alive());
  }
}

// New size hints queued between two requests end the merging: each request moves the frame.
TEST(ConfigureManaged, QueuedSizeHintsEndTheMerging)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow c(s.d, "hinted", 40, 40, 200, 100, 0);
  ASSERT_TRUE(c.ok()) << s.wm->err();
  XSelectInput(s.d, c.frame, StructureNotifyMask);

  XGrabServer(s.d);
  XMoveWindow(s.d, c.w, 110, 60);
  XSizeHints sh;
  sh.flags = PMinSize;
  sh.min_width = 20;
  sh.min_height = 20;
  XSetWMNormalHints(s.d, c.w, &sh);
  XMoveWindow(s.d, c.w, 130, 80);
  XSync(s.d, False);
  XUngrabServer(s.d);
  XFlush(s.d);
  auto seen = configures_until(s.d, c.w, 130 + left_border, 80 + top_border, true);
  ASSERT_FALSE(seen.empty()) << s.wm->err();
  EXPECT_EQ(count_configures(seen, c.frame, 110, 60, false), 1);
  EXPECT_EQ(count_configures(seen, c.frame, 130, 80, false), 1);
  EXPECT_TRUE(s.wm->alive());
}

// A client whose size hints announce an absurd limit (a maximum of one pixel, a minimum of 30000) gets the
// limit relaxed when it asks for a size, instead of being locked at it.
TEST(ConfigureManaged, AbsurdSizeLimitsAreRelaxedOnRequest)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  struct Case {
    const char *name;
    long flags;
    int min_w, min_h, max_w, max_h;
  } cases[] = {
      {"maximum of one", PMaxSize, 0, 0, 1, 1},
      {"minimum of 30000", PMinSize, 30000, 30000, 0, 0},
  };
  for (const Case &k : cases) {
    Window w = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 40, 40, 100, 80, 0, 0, 0);
    XSizeHints sh = {};
    sh.flags = k.flags | USPosition;
    sh.x = sh.y = 40;
    sh.min_width = k.min_w;
    sh.min_height = k.min_h;
    sh.max_width = k.max_w;
    sh.max_height = k.max_h;
    XSetWMNormalHints(s.d, w, &sh);
    XSelectInput(s.d, w, StructureNotifyMask);
    XMapWindow(s.d, w);
    XEvent ev;
    auto is_mapped = [](const XEvent &e, void *arg) { return e.type == MapNotify && e.xmap.window == *(Window *)arg; };
    ASSERT_TRUE(wmtest::wait_event(s.d, &ev, is_mapped, &w, 5000)) << k.name << s.wm->err();
    Window frame = wmtest::top_of(s.d, w);
    XSelectInput(s.d, frame, StructureNotifyMask);
    XResizeWindow(s.d, w, 300, 200);
    XFlush(s.d);
    auto is_resized = [](const XEvent &e, void *arg) {
      return e.type == ConfigureNotify && e.xconfigure.window == *(Window *)arg && !e.xconfigure.send_event &&
             e.xconfigure.width == 300 + 2 * left_border;
    };
    ASSERT_TRUE(wmtest::wait_event(s.d, &ev, is_resized, &frame, 5000)) << k.name << s.wm->err();
    EXPECT_EQ(ev.xconfigure.height, 200 + top_border + 5) << k.name;
    XDestroyWindow(s.d, w);
  }
  EXPECT_TRUE(s.wm->alive());
}

// A request to stack a window above another one of its layer restacks the frames; under IgnoreRestack the
// request is still answered, but nothing moves.
TEST(ConfigureManaged, RestackingAboveASiblingFollowsTheStyle)
{
  struct Case {
    const char *style;
    bool restacks;
  } cases[] = {{"", true}, {"Style * IgnoreRestack\n", false}};
  for (const Case &k : cases) {
    Session s(std::string("Style * MoveByProgramMethod UseGravity\n") + k.style);
    ASSERT_TRUE(s.started) << s.wm->err();
    ClientWindow low(s.d, "low", 40, 40, 200, 100, 0);
    ClientWindow high(s.d, "high", 100, 80, 200, 100, 0);
    ASSERT_TRUE(low.ok() && high.ok()) << s.wm->err();
    // the frames in their stacking order, bottom first
    auto below = [&](Window a, Window b) {
      Window root, parent, *children = nullptr;
      unsigned int n = 0;
      XQueryTree(s.d, DefaultRootWindow(s.d), &root, &parent, &children, &n);
      int ia = -1, ib = -1;
      for (unsigned int i = 0; i < n; i++) {
        if (children[i] == a)
          ia = (int)i;
        if (children[i] == b)
          ib = (int)i;
      }
      if (children)
        XFree(children);
      return ia >= 0 && ib >= 0 && ia < ib;
    };
    ASSERT_TRUE(below(low.frame, high.frame)) << k.style;
    XWindowChanges xwc;
    xwc.sibling = high.w;
    xwc.stack_mode = Above;
    // the sibling is no sibling of the client: the request goes to the manager as a synthetic one
    XReconfigureWMWindow(s.d, low.w, DefaultScreen(s.d), CWSibling | CWStackMode, &xwc);
    XFlush(s.d);
    wmtest::Geo g = wmtest::geometry_of(s.d, low.frame);
    if (k.restacks) {
      ASSERT_FALSE(configures_until(s.d, low.w, g.x + left_border, g.y + top_border, true).empty()) << k.style;
      EXPECT_TRUE(below(high.frame, low.frame)) << k.style;
    } else {
      // the next request shows that the ignored one has been handled
      XMoveWindow(s.d, low.w, g.x + 10, g.y);
      XFlush(s.d);
      ASSERT_FALSE(configures_until(s.d, low.w, g.x + 10 + left_border, g.y + top_border, true).empty());
      EXPECT_TRUE(below(low.frame, high.frame)) << k.style;
    }
    EXPECT_TRUE(s.wm->alive());
  }
}

// The motion method of AutoDetect: a client that asks for its frame's own position on both axes gives
// positions by its gravity, one that asks for its client area's position gives its top-left corner.
TEST(ConfigureManaged, AutoDetectReadsTheClientsFirstMove)
{
  Session s("BugOpts DebugCRMotionMethod on\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow grav(s.d, "grav", 40, 40, 200, 100, 0);
  ClientWindow trad(s.d, "trad", 300, 300, 200, 100, 0);
  ASSERT_TRUE(grav.ok() && trad.ok()) << s.wm->err();
  wmtest::Geo g1 = wmtest::geometry_of(s.d, grav.frame);
  wmtest::Geo g2 = wmtest::geometry_of(s.d, trad.frame);

  XMoveWindow(s.d, grav.w, g1.x, g1.y);
  XMoveWindow(s.d, trad.w, g2.x + left_border, g2.y + top_border);
  XFlush(s.d);
  ASSERT_TRUE(s.wm->wait_stderr("+++ travelling traditional")) << s.wm->err();
  ASSERT_TRUE(s.wm->wait_stderr("+++ travelling icccm")) << s.wm->err();
  // From now on the traditional client's positions are its client area's.
  XMoveWindow(s.d, trad.w, 410, 320);
  XFlush(s.d);
  ASSERT_FALSE(configures_until(s.d, trad.w, 410, 320, true).empty()) << s.wm->err();
  wmtest::Geo now = wmtest::geometry_of(s.d, trad.frame);
  EXPECT_EQ(now.x, 410 - left_border);
  EXPECT_EQ(now.y, 320 - top_border);
  EXPECT_TRUE(s.wm->alive());
}

// A window that the style leaves unmanaged is configured as asked, after it is mapped too.
TEST(ConfigureManaged, StyleUnmanagedWindowsAreConfiguredAsAsked)
{
  Session s("Style xlogo Unmanaged\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow c(s.d, "xlogo", 40, 40, 200, 100, 0, false);
  ASSERT_TRUE(c.ok()) << s.wm->err();
  ASSERT_EQ(c.frame, c.w);
  XMoveResizeWindow(s.d, c.w, 70, 90, 150, 60);
  XFlush(s.d);
  auto seen = configures_until(s.d, c.w, 70, 90, false);
  ASSERT_FALSE(seen.empty()) << s.wm->err();
  EXPECT_EQ(seen.back().width, 150);
  EXPECT_EQ(seen.back().height, 60);
  EXPECT_TRUE(s.wm->alive());
}

namespace {

// The lines of the events of window w until tarq answers a move of window marker to (mx, my).
std::vector<std::string> events_until_marker(Display *d, Window w, Window marker, int mx, int my)
{
  std::vector<XEvent> events;
  bool answered =
      configure_test::events_until_marker(d, {w}, marker, mx, my, mx + left_border, my + top_border, &events);
  std::vector<std::string> lines;
  for (const XEvent &e : events)
    lines.push_back(configure_test::event_line(d, e));
  if (!answered)
    lines.push_back("no answer to the marker");
  return lines;
}

} // namespace

// What a client sees of its moves and resizes, event by event: tarq asks the server less while it answers
// them (no shape, geometry or sync queries, no re-read of what it wrote itself), and the client's events stay
// those it always got, in the same order.
TEST(ConfigureManaged, TheClientsEventsOfMovesAndResizesStayTheSame)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow c(s.d, "logged", 40, 40, 200, 100, 0);
  ClientWindow marker(s.d, "marker", 500, 300, 50, 50, 0);
  ASSERT_TRUE(c.ok() && marker.ok()) << s.wm->err();
  XSelectInput(s.d, c.w, StructureNotifyMask | PropertyChangeMask);
  XSelectInput(s.d, marker.w, StructureNotifyMask);
  ASSERT_EQ(events_until_marker(s.d, c.w, marker.w, 500, 310), std::vector<std::string>{}) << s.wm->err();

  struct Step {
    int x, y, width, height;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      // a move alone: the frame moves, the client gets the answer
      {100, 80, 200, 100, {"ConfigureNotify synthetic 105,105 200x100 bw 0", "PropertyNotify _WIN_AREA"}},
      // a move and a resize: the server's ConfigureNotify of the new size is the answer
      {120, 90, 260, 140, {"ConfigureNotify 0,0 260x140 bw 0", "PropertyNotify _WIN_AREA"}},
      // a resize alone
      {120, 90, 180, 120, {"ConfigureNotify 0,0 180x120 bw 0", "PropertyNotify _WIN_AREA"}},
      // nothing changes: answered all the same
      {120, 90, 180, 120, {"ConfigureNotify synthetic 125,115 180x120 bw 0"}},
  };
  int n = 0;
  for (const Step &step : steps) {
    XMoveResizeWindow(s.d, c.w, step.x, step.y, (unsigned)step.width, (unsigned)step.height);
    EXPECT_EQ(events_until_marker(s.d, c.w, marker.w, 500 + 3 * ++n, 310), step.events)
        << "request " << step.x << "," << step.y << " " << step.width << "x" << step.height;
  }
  EXPECT_TRUE(s.wm->alive());
}

// Each window of a burst asks for one move while a long run of other events is queued behind the requests: a
// request with no later one of its window queued costs tarq about what the events behind it cost, not a search
// through all of them per request.
TEST(ConfigureManaged, ALongQueueBehindABurstCostsNoSearchPerRequest)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  const int window_count = 500;
  const int noise_count = 60000;
  std::vector<std::unique_ptr<ClientWindow>> windows;
  for (int i = 0; i < window_count; i++) {
    windows.push_back(std::make_unique<ClientWindow>(s.d, "queued", 10 + i, 10, 40, 30, 0));
    ASSERT_TRUE(windows.back()->ok()) << i << s.wm->err();
  }
  ClientWindow marker(s.d, "marker", 600, 400, 50, 50, 0);
  ASSERT_TRUE(marker.ok()) << s.wm->err();
  XSelectInput(s.d, marker.w, StructureNotifyMask);
  Atom noise = XInternAtom(s.d, "TARQ_TEST_NOISE", False);
  Window root = DefaultRootWindow(s.d);
  int round = 0;
  // tarq's CPU ticks for one burst: the moves and the noise when asked, until the marker's move is answered
  auto burst = [&](bool with_moves, bool with_noise) {
    long before = cpu_ticks(s.wm->pid());
    // tarq is stopped while the burst is sent, so that it finds the whole burst and the noise queued
    kill(s.wm->pid(), SIGSTOP);
    round++;
    if (with_moves)
      for (int i = 0; i < window_count; i++)
        XMoveWindow(s.d, windows[(size_t)i]->w, 10 + i, 20 + round);
    long v = 0;
    for (int i = 0; i < (with_noise ? noise_count : 0); i++)
      XChangeProperty(s.d, root, noise, XA_CARDINAL, 32, PropModeReplace, (unsigned char *)&v, 1);
    XSync(s.d, False);
    kill(s.wm->pid(), SIGCONT);
    // nothing but the answer comes while tarq works through the whole burst: a sanitizer build on a machine busy
    // with twice its cores in tests took more than 5 s for one
    std::vector<XEvent> events;
    bool answered = configure_test::events_until_marker(s.d, {}, marker.w, 600, 400 + round, 600 + left_border,
                                                        400 + round + top_border, &events, 60000);
    return answered ? cpu_ticks(s.wm->pid()) - before : -1;
  };
  // each kind of burst three times in turn, and the least of each: other work on a busy machine only adds
  // processor time (cache misses, a slower clock), so the least is the nearest to the burst's own cost
  long noise_only = LONG_MAX, moves_only = LONG_MAX, with_moves = LONG_MAX;
  for (int i = 0; i < 3; i++) {
    long noise = burst(false, true), moves = burst(true, false), both = burst(true, true);
    ASSERT_GE(noise, 0) << s.wm->err();
    ASSERT_GE(moves, 0) << s.wm->err();
    ASSERT_GE(both, 0) << s.wm->err();
    noise_only = std::min(noise_only, noise);
    moves_only = std::min(moves_only, moves);
    with_moves = std::min(with_moves, both);
  }
  // Together they cost what each costs alone; a search of the queue per request costs several times the noise on
  // its own. The room is the sum again, for the ticks' coarseness and a busy machine.
  long alone = noise_only + moves_only;
  EXPECT_LE(with_moves, 2 * alone + 3) << "noise alone " << noise_only << " ticks, moves alone " << moves_only;
  // every window is where its request put it
  for (int i = 0; i < window_count; i++) {
    wmtest::Geo g = wmtest::geometry_of(s.d, windows[(size_t)i]->frame);
    EXPECT_EQ(g.x, 10 + i) << i;
    EXPECT_EQ(g.y, 20 + round) << i;
  }
  EXPECT_TRUE(s.wm->alive());
}

// Bursts of requests queued at once, as tarq merges them: the later requests of a window fold into the first
// one it reads, each folded request is answered with the final geometry, a stacking part is served when its
// request is folded, and what ends a burst (another kind of request, a window that goes) ends it as before.
TEST(ConfigureManaged, QueuedBurstsEndWhereTheyEndedAndAreAnsweredAsBefore)
{
  Session s("Style * MoveByProgramMethod UseGravity\n");
  ASSERT_TRUE(s.started) << s.wm->err();
  ClientWindow marker(s.d, "marker", 600, 400, 50, 50, 0);
  ASSERT_TRUE(marker.ok()) << s.wm->err();
  XSelectInput(s.d, marker.w, StructureNotifyMask);
  enum Op { MoveA, MoveB, ResizeA, MoveAAboveB, RaiseA, DestroyB, UnmapA };
  struct Req {
    Op op;
    int x, y;
  };
  // a run of equal events
  struct Run {
    int count;
    const char *line;
  };
  struct Case {
    const char *name;
    std::vector<Req> burst;
    // the events of a and of b, in runs of equal lines
    std::vector<Run> a_events, b_events;
    // a's frame position and client width at the end; -1 when a is gone
    int a_x, a_y, a_w;
  };
  auto moves = [](Op op, int n, int x0) {
    std::vector<Req> r;
    for (int i = 0; i < n; i++)
      r.push_back({op, x0 + i, 50 + i});
    return r;
  };
  auto join = [](std::vector<std::vector<Req>> parts) {
    std::vector<Req> r;
    for (auto &p : parts)
      r.insert(r.end(), p.begin(), p.end());
    return r;
  };
  auto interleaved = [](int n) {
    std::vector<Req> r;
    for (int i = 0; i < n; i++) {
      r.push_back({MoveA, 100 + i, 60 + i});
      r.push_back({MoveB, 300 + i, 260 + i});
    }
    return r;
  };
  const char *const at_207 = "ConfigureNotify synthetic 207,77 200x100 bw 0";
  const char *const unmapped = "event 18";
  const Case cases[] = {
      // every request of the burst is answered once, with the final geometry
      {"many moves of one window", moves(MoveA, 40, 100), {{40, "ConfigureNotify synthetic 144,114 200x100 bw 0"}},
       {}, 139, 89, 200},
      {"two windows in turn",
       interleaved(20),
       {{20, "ConfigureNotify synthetic 124,104 200x100 bw 0"}},
       {{20, "ConfigureNotify synthetic 324,304 200x100 bw 0"}},
       119, 79, 200},
      // a resize between moves ends the merging on both sides
      {"moves and resizes",
       join({moves(MoveA, 3, 100), {{ResizeA, 260, 90}}, moves(MoveA, 3, 200)}),
       {{3, "ConfigureNotify synthetic 107,77 200x100 bw 0"},
        {1, "ConfigureNotify 0,0 260x90 bw 0"},
        {3, "ConfigureNotify synthetic 207,77 260x90 bw 0"}},
       {}, 202, 52, 260},
      // the stacking part of a folded request is served, and answered, when it is folded in
      {"a move with a stacking mode between",
       join({moves(MoveA, 3, 100), {{MoveAAboveB, 150, 70}}, moves(MoveA, 3, 200)}),
       {{1, "ConfigureNotify synthetic 45,65 200x100 bw 0"}, {7, at_207}},
       {}, 202, 52, 200},
      // a request that only restacks is no part of the burst and is answered after it
      {"a restack alone between", join({moves(MoveA, 3, 100), {{RaiseA, 0, 0}}, moves(MoveA, 3, 200)}), {{7, at_207}},
       {}, 202, 52, 200},
      {"the other window goes between",
       join({moves(MoveA, 3, 100), {{MoveB, 300, 300}, {DestroyB, 0, 0}}, moves(MoveA, 3, 200)}),
       {{6, at_207}},
       {{1, unmapped}, {1, "event 17"}},
       202, 52, 200},
      // the moves queued after the window's withdrawal are folded in before it is given back (reparented)
      {"the window goes between",
       join({moves(MoveA, 3, 100), {{UnmapA, 0, 0}}, moves(MoveA, 3, 200)}),
       {{1, unmapped}, {6, at_207}, {1, "event 21"}},
       {}, -1, -1, -1},
  };
  auto expand = [](const std::vector<Run> &runs) {
    std::vector<std::string> lines;
    for (const Run &r : runs)
      lines.insert(lines.end(), (size_t)r.count, r.line);
    return lines;
  };
  int round = 0;
  // the events of the watched windows until tarq has answered the marker's next move
  auto until_marker = [&](const std::vector<Window> &watched, std::vector<XEvent> *events) {
    round++;
    return configure_test::events_until_marker(s.d, watched, marker.w, 600, 400 + round, 600 + left_border,
                                               400 + round + top_border, events);
  };
  for (const Case &k : cases) {
    ClientWindow a(s.d, "burst-a", 40, 40, 200, 100, 0);
    ClientWindow b(s.d, "burst-b", 300, 200, 200, 100, 0);
    ASSERT_TRUE(a.ok() && b.ok()) << k.name << s.wm->err();
    XSelectInput(s.d, a.w, StructureNotifyMask);
    XSelectInput(s.d, b.w, StructureNotifyMask);
    std::vector<XEvent> events;
    ASSERT_TRUE(until_marker({}, &events)) << k.name << s.wm->err();
    XGrabServer(s.d);
    for (const Req &r : k.burst) {
      XWindowChanges xwc;
      switch (r.op) {
      case MoveA:
        XMoveWindow(s.d, a.w, r.x, r.y);
        break;
      case MoveB:
        XMoveWindow(s.d, b.w, r.x, r.y);
        break;
      case ResizeA:
        XResizeWindow(s.d, a.w, (unsigned)r.x, (unsigned)r.y);
        break;
      case MoveAAboveB:
        xwc.x = r.x;
        xwc.y = r.y;
        xwc.sibling = b.w;
        xwc.stack_mode = Above;
        XReconfigureWMWindow(s.d, a.w, DefaultScreen(s.d), CWX | CWY | CWSibling | CWStackMode, &xwc);
        break;
      case RaiseA:
        XRaiseWindow(s.d, a.w);
        break;
      case DestroyB:
        XDestroyWindow(s.d, b.w);
        break;
      case UnmapA:
        XUnmapWindow(s.d, a.w);
        break;
      }
    }
    XSync(s.d, False);
    XUngrabServer(s.d);
    events.clear();
    ASSERT_TRUE(until_marker({a.w, b.w}, &events)) << k.name << s.wm->err();
    std::vector<std::string> a_lines, b_lines;
    for (const XEvent &e : events)
      (e.xany.window == a.w ? a_lines : b_lines).push_back(configure_test::event_line(s.d, e));
    for (const Req &r : k.burst)
      if (r.op == DestroyB)
        b.w = None;
    EXPECT_EQ(a_lines, expand(k.a_events)) << k.name;
    EXPECT_EQ(b_lines, expand(k.b_events)) << k.name;
    if (k.a_x >= 0) {
      wmtest::Geo g = wmtest::geometry_of(s.d, a.frame);
      EXPECT_EQ(g.x, k.a_x) << k.name;
      EXPECT_EQ(g.y, k.a_y) << k.name;
      EXPECT_EQ(g.w, k.a_w + 2 * left_border) << k.name;
    }
  }
  EXPECT_TRUE(s.wm->alive());
}
