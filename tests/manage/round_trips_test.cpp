// The built tarq's blocking round trips to the X server while it manages a new window, counted by the bench's reply counter preloaded into it.
#include <gtest/gtest.h>

#include "client_window.h"
#include "test_files.h"
#include "wm_idle.h"
#include "wm_process.h"
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using wmtest::wm_state_of;
using tarq_test::XServer;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// The counter's file opens with the total of blocking waits.
long waits_so_far(const std::string &path)
{
  long total = -1;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    if (pread(fd, &total, sizeof(total), 0) != (ssize_t)sizeof(total))
      total = -1;
    close(fd);
  }
  return total;
}

// Maps a window with the usual hints of a client at x, y and returns it once tarq has set it to the normal state.
Window map_client(Display *d, int xy)
{
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), xy, xy, 200, 120, 1, 0, 0);
  XStoreName(d, w, "counted");
  XClassHint ch = {(char *)"counted", (char *)"TarqTest"};
  XSetClassHint(d, w, &ch);
  XSizeHints sh = {};
  sh.flags = USPosition | USSize;
  sh.x = sh.y = xy;
  sh.width = 200;
  sh.height = 120;
  XSetWMNormalHints(d, w, &sh);
  XWMHints wmh = {};
  wmh.flags = InputHint | StateHint;
  wmh.input = True;
  wmh.initial_state = NormalState;
  XSetWMHints(d, w, &wmh);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &del, 1);
  XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
  XMapWindow(d, w);
  XSync(d, False);
  EXPECT_EQ(wmtest::wait_wm_state(d, w, NormalState), NormalState);
  return w;
}

// The environment of a tarq whose waits are counted into the file counts.
std::map<std::string, std::string> counted_env(const TempDir &home, const std::string &counts)
{
  // the counter is not built with the sanitizer's runtime first in the list of libraries
  std::string asan = getenv("ASAN_OPTIONS") != nullptr ? getenv("ASAN_OPTIONS") : "";
  return {{"HOME", home.path},
          {"LD_PRELOAD", std::string(TARQ_BUILD_DIR) + "/bench/libtarq-reply-count.so"},
          {"REPLY_COUNT_FILE", counts},
          {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"}};
}

// Starts tarq with its waits counted into `counts` and frames with borders and titles; returns once its
// StartFunction has run.
std::unique_ptr<WmProcess> start_counted(Display *d, const TempDir &home, const std::string &counts)
{
  home.write("cfg", "Style * BorderWidth 5, HandleWidth 5, Title, CascadePlacement\n"
                   "AddToFunc StartFunction I Echo started\n");
  ManagerWatch watch{d, 0};
  auto wm = std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"}, counted_env(home, counts));
  EXPECT_NE(watch.wait_manager(), (Window)None) << wm->err();
  EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: started\n")) << wm->err();
  return wm;
}

// A private server and a home whose tarq counts its round trips into the file counts.
struct CountedSession
{
  XServer srv{{"-screen", "0", "1024x768x24"}};
  std::unique_ptr<Display, int (*)(Display *)> display{XOpenDisplay(srv.display().c_str()), XCloseDisplay};
  TempDir home;
  std::string counts = home.path + "/counts";
  std::unique_ptr<WmProcess> wm;

  WmProcess &start()
  {
    wm = start_counted(display.get(), home, counts);
    return *wm;
  }
};

// A window of the test's own, made with the usual hints and mapped before any window manager runs.
Window premapped_client(Display *d, int i)
{
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10 + 20 * i, 10 + 10 * i, 120, 80, 1, 0, 0);
  XStoreName(d, w, ("captured " + std::to_string(i)).c_str());
  XClassHint ch = {(char *)"captured", (char *)"TarqTest"};
  XSetClassHint(d, w, &ch);
  XSizeHints sh = {};
  sh.flags = PPosition | PSize;
  XSetWMNormalHints(d, w, &sh);
  XWMHints wmh = {};
  wmh.flags = InputHint;
  wmh.input = True;
  XSetWMHints(d, w, &wmh);
  XMapWindow(d, w);
  return w;
}


// The round trips of tarq's start-up until its StartFunction, with `normal` plain windows already mapped and
// a few of the other kinds the capture sorts out: an override-redirect window (left alone), a window left iconic
// by an earlier manager (taken in iconic) and a client's own icon window (not a window of its own).
long capture_cost(int normal)
{
  XServer srv{{"-screen", "0", "1024x768x24"}};
  std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(srv.display().c_str()), XCloseDisplay);
  Display *d = display.get();
  EXPECT_NE(d, nullptr);
  if (d == nullptr)
    return -1;
  Window root = DefaultRootWindow(d);
  std::vector<Window> plain;
  for (int i = 0; i < normal; i++)
    plain.push_back(premapped_client(d, i));
  XSetWindowAttributes attr = {};
  attr.override_redirect = True;
  Window menu = XCreateWindow(d, root, 500, 10, 50, 50, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect, &attr);
  XMapWindow(d, menu);
  Window iconic = XCreateSimpleWindow(d, root, 500, 100, 60, 40, 1, 0, 0);
  Atom wm_state = XInternAtom(d, "WM_STATE", False);
  long iconic_state[2] = {IconicState, None};
  XChangeProperty(d, iconic, wm_state, wm_state, 32, PropModeReplace, (unsigned char *)iconic_state, 2);
  Window owner = premapped_client(d, normal);
  Window icon = XCreateSimpleWindow(d, root, 600, 100, 32, 32, 0, 0, 0);
  XMapWindow(d, icon);
  XWMHints wmh = {};
  wmh.flags = InputHint | IconWindowHint;
  wmh.input = True;
  wmh.icon_window = icon;
  XSetWMHints(d, owner, &wmh);
  XSync(d, False);

  TempDir home;
  std::string counts = home.path + "/counts";
  std::unique_ptr<WmProcess> started = start_counted(d, home, counts);
  WmProcess &wm = *started;
  long cost = waits_so_far(counts);

  // what the capture made of each window
  for (Window w : plain) {
    EXPECT_NE(wmtest::top_of(d, w), w) << "not framed: 0x" << std::hex << w;
    EXPECT_EQ(wm_state_of(d, w), NormalState);
  }
  EXPECT_NE(wmtest::top_of(d, owner), owner);
  EXPECT_EQ(wmtest::parent_of(d, menu), root) << "an override-redirect window is left alone";
  EXPECT_EQ(wm_state_of(d, menu), -1);
  EXPECT_NE(wmtest::top_of(d, iconic), iconic) << "a window left iconic is taken in";
  EXPECT_EQ(wm_state_of(d, iconic), IconicState);
  EXPECT_EQ(wm_state_of(d, icon), -1) << "a client's icon window is not managed";
  EXPECT_TRUE(wm.alive()) << wm.err();
  return cost;
}

} // namespace

// Windows already there when tarq starts are taken in with at most three round trips each (nine when this
// was written): the capture asks for every window's attributes and hints in one batch, and the grabs nested in its
// own grab ask the server nothing.
TEST(RoundTrips, CapturingAWindowAtStartCostsAtMostThree)
{
  long few = capture_cost(2);
  long many = capture_cost(12);
  ASSERT_GE(few, 0);
  ASSERT_GE(many, 0);
  EXPECT_LE(many - few, 3 * 10) << few << " with 2 windows, " << many << " with 12";
}

// Mapping a window with the usual hints (name, class, size hints, WM_HINTS, protocols) costs tarq at most two
// round trips from the MapRequest until it is idle again (six when this was first counted, where there were 46,
// then three): its properties and shape are read in one batch with its attributes, the grab is synchronised by
// that read, the frame's set-up takes the client's place and bit gravity from what was read then, and the atoms
// it names are known after the first window; the other asks whether the client's window is still there.
TEST(RoundTrips, ManagingOneWindowCostsAtMostTwo)
{
  CountedSession session;
  Display *d = session.display.get();
  ASSERT_NE(d, nullptr);
  const std::string &counts = session.counts;
  WmProcess &wm = session.start();
  ASSERT_FALSE(::testing::Test::HasFailure());

  auto idle = [&]() { return manage_test::wait_wm_idle(d, wm); };
  // the first window also pays for what tarq asks once and then knows (atoms, colours): the second is counted
  long cost[2];
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(idle()) << wm.err();
    long before = waits_so_far(counts);
    ASSERT_GE(before, 0) << "no counts in " << counts;
    map_client(d, 40 + 100 * i);
    ASSERT_TRUE(idle()) << wm.err();
    cost[i] = waits_so_far(counts) - before;
  }
  EXPECT_LE(cost[1], 2) << "the first window cost " << cost[0];
  EXPECT_TRUE(wm.alive());
}

// Everything tarq does before it claims the root costs at most 22 round trips (56 when this was written): the
// atoms are interned in two batches, and the claim needs no wait before it to tell an earlier request's error from
// the refusal. A client holding the redirect makes tarq stop at its claim, so that the count ends there.
TEST(RoundTrips, StartingUpToTheRootRedirectCostsAtMostTwentyTwo)
{
  XServer srv{{"-screen", "0", "1024x768x24"}};
  std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(srv.display().c_str()), XCloseDisplay);
  Display *d = display.get();
  ASSERT_NE(d, nullptr);
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  TempDir home;
  home.write("cfg", "Style * CascadePlacement\n");
  std::string counts = home.path + "/counts";
  WmProcess wm({"-f", home.path + "/cfg"}, counted_env(home, counts));
  int status = wm.wait_exit();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << wm.err();
  ASSERT_NE(wm.err().find("[tarq][CatchRedirectError]: <<ERROR>> another WM is running\n"), std::string::npos)
    << wm.err();
  long cost = waits_so_far(counts);
  ASSERT_GE(cost, 0) << "no counts in " << counts;
  EXPECT_LE(cost, 22);
}

// What a managed window's client asks costs tarq only the round trips that ask what it cannot know: a resize after
// new size hints one, the hints (two when this was written: a synchronisation came first), a withdrawal three, the
// window's existence, which also synchronises the grab it is given back under, its hints for its gravity and the
// synchronisation before the grab ends (five when this was written).
TEST(RoundTrips, ClientRequestsOfAManagedWindowCostOnlyWhatTarqCannotKnow)
{
  CountedSession session;
  Display *d = session.display.get();
  ASSERT_NE(d, nullptr);
  const std::string &counts = session.counts;
  WmProcess &wm = session.start();
  ASSERT_FALSE(::testing::Test::HasFailure());
  auto idle = [&]() { return manage_test::wait_wm_idle(d, wm); };
  auto wait_width = [&](Window w, int width) {
    XEvent ev;
    do
      XWindowEvent(d, w, StructureNotifyMask, &ev);
    while (ev.type != ConfigureNotify || ev.xconfigure.width != width);
  };
  struct Request {
    const char *what;
    void (*send)(Display *, Window);
    void (*wait)(Display *, Window, decltype(wait_width) &);
    long most;
  };
  const Request requests[] = {
    {"a resize after new size hints",
     [](Display *d, Window w) {
       XSizeHints sh = {};
       sh.flags = PMinSize;
       sh.min_width = sh.min_height = 10;
       XSetWMNormalHints(d, w, &sh);
       XResizeWindow(d, w, 250, 150);
     },
     [](Display *, Window w, decltype(wait_width) &width) { width(w, 250); }, 1},
    {"a withdrawal",
     [](Display *d, Window w) { XWithdrawWindow(d, w, DefaultScreen(d)); },
     [](Display *d, Window w, decltype(wait_width) &) {
       EXPECT_EQ(wmtest::wait_wm_state(d, w, WithdrawnState), WithdrawnState);
     },
     3},
  };
  int i = 0;
  for (const Request &r : requests) {
    Window w = map_client(d, 40 + 100 * i++);
    ASSERT_TRUE(idle()) << wm.err();
    long before = waits_so_far(counts);
    ASSERT_GE(before, 0) << "no counts in " << counts;
    r.send(d, w);
    XSync(d, False);
    r.wait(d, w, wait_width);
    ASSERT_TRUE(idle()) << r.what << wm.err();
    EXPECT_LE(waits_so_far(counts) - before, r.most) << r.what;
  }
  EXPECT_TRUE(wm.alive()) << wm.err();
}
