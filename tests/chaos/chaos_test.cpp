// tarq under a minute of hostile clients: it stays the running window manager, clean of sanitizer findings, and still manages.
#include <gtest/gtest.h>

#include "wm_process.h"
#include "wm_session.h"
#include "wm_waits.h"
#include "x_tree.h"
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using wmtest::wait_managed;
using wmtest::wm_state_of;
using tarq_test::XServer;
using tarq_test::class_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const unsigned long chaos_seed = 20261227;
const char *const chaos_seconds = "55";

// A client's pointer move or resize request starts an interactive move or resize, which waits for a user (and
// an outline grabs the server): the test has no user, so its windows may not be moved or resized by hand.
const char *const config = "Style * CascadePlacement, FixedPosition, FixedSize\n"
                           "Mouse 1 1 A Close\n"
                           "Mouse 1 2 A Maximize\n"
                           "Mouse 1 4 A Iconify\n";

Window parent_of(Display *d, Window w)
{
  Window root, parent = None, *children = nullptr;
  unsigned int n;
  if (XQueryTree(d, w, &root, &parent, &children, &n) && children)
    XFree(children);
  return parent;
}

// Runs the hostile client to its end, reading tarq's output meanwhile so that tarq never blocks on a full pipe;
// returns the client's standard output.
std::string run_chaos(WmProcess &wm, const std::string &outfile)
{
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    std::string seed = std::to_string(chaos_seed);
    execl(CHAOS_CLIENT_PATH, CHAOS_CLIENT_PATH, seed.c_str(), chaos_seconds, (char *)nullptr);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    wm.wait_stderr("\x01never printed\x01", 200);
    if (!wm.alive()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  std::ifstream in(outfile);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// tarq's processor time so far (user and system) in ms; -1 when unknown.
long cpu_ms(pid_t pid)
{
  long ticks = wmtest::cpu_ticks(pid);
  return ticks < 0 ? -1 : ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// The processor time tarq may spend on the way to framing a window while a flood goes on. A tarq that keeps up
// with the flood reaches the window's map request after the little the flood has queued (tens of ms on an idle
// machine); one that falls behind works through a queue that grows for as long as the flood lasts. Time on the
// clock is no measure of that: on a busy machine tarq waits for a processor, not for its work. Its processor
// time grows too, more slowly, while it reads the flood and the busy server is late with the map request
// (nearly 2 s once under six other stormed servers and stress), hence the room.
const long flood_framing_cpu_ms = 5000;

// What framing a new window cost: whether it was framed, the time it took and the processor time tarq spent
// meanwhile.
struct Framing {
  bool framed = false;
  long wall_ms = 0;
  long cpu_ms = 0;
};

// Maps a new window and waits until it is framed with WM_STATE Normal, up to timeout_ms.
Framing sentinel_framing(Display *d, pid_t wm, int timeout_ms)
{
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 300, 200, 0, 0, 0xffffff);
  XStoreName(d, w, "sentinel");
  XClassHint ch = {(char *)"sentinel", (char *)"Sentinel"};
  XSetClassHint(d, w, &ch);
  XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
  XSync(d, False);
  Framing f;
  long cpu0 = cpu_ms(wm);
  auto t0 = std::chrono::steady_clock::now();
  XMapWindow(d, w);
  XFlush(d);
  auto elapsed = [&] {
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
        .count();
  };
  auto any = [](const XEvent &e, void *arg) { return e.xany.window == *(Window *)arg; };
  while (elapsed() < timeout_ms) {
    if (parent_of(d, w) != DefaultRootWindow(d) && wm_state_of(d, w) == NormalState) {
      f.framed = true;
      break;
    }
    XEvent ev;
    wmtest::wait_event(d, &ev, any, &w, std::max(1L, timeout_ms - elapsed()));
  }
  f.wall_ms = elapsed();
  f.cpu_ms = cpu_ms(wm) - cpu0;
  return f;
}

// The end of tarq's output, where a fatal finding is: short of the hostile names it echoes.
std::string tail_of(const std::string &err)
{
  return err.size() > 6000 ? err.substr(err.size() - 6000) : err;
}

// tarq's resident memory in kB (field VmRSS or VmHWM of its status), -1 when unknown.
long memory_kb(pid_t pid, const char *field)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(std::string(field) + ":", 0) == 0)
      return atol(line.c_str() + strlen(field) + 1);
  return -1;
}

// The test's own connection, closed at the end of the test whatever fails.
struct Connection {
  Display *d;
  explicit Connection(const std::string &name) : d(XOpenDisplay(name.c_str())) {}
  ~Connection()
  {
    if (d)
      XCloseDisplay(d);
  }
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;
};

} // namespace

// The storm: windows that vanish mid-management, absurd hints and names, transient loops, bogus icons and
// messages, windows taken away, a server grab by a client that dies. Afterwards tarq still holds the manager
// selection, manages a new window, and exits on SIGTERM with no sanitizer finding and no unexpected X error.
TEST(Chaos, HostileClientsLeaveTarqManaging)
{
  XServer srv{{"-screen", "0", "1280x1024x24"}};
  Connection conn(srv.display());
  Display *d = conn.d;
  ASSERT_NE(d, nullptr);
  TempDir home;
  home.write("cfg", config);
  ManagerWatch watch{d, 0};
  WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
  Window owner = watch.wait_manager();
  ASSERT_NE(owner, (Window)None) << tail_of(wm.err());
  // read in the optimised build only, where the heap's return is checked
  [[maybe_unused]] long before = memory_kb(wm.pid(), "VmRSS");

  printf("chaos seed %lu\n", chaos_seed);
  std::string out = run_chaos(wm, home.path + "/chaos.out");
  printf("chaos client: %s", out.c_str());
  fflush(stdout);
  EXPECT_NE(out.find("actions "), std::string::npos) << "the chaos client did not finish: " << out;
  ASSERT_TRUE(wm.alive()) << tail_of(wm.err());
  EXPECT_EQ(watch.owner(), owner);
  // a tarq stuck after the storm never frames it; a busy machine may take seconds to
  EXPECT_TRUE(sentinel_framing(d, wm.pid(), 30000).framed) << tail_of(wm.err());
#if !defined(__SANITIZE_ADDRESS__)
  // With the storm's windows gone, the heap they took goes back to the system once tarq is idle (the sanitizer
  // keeps freed memory for itself).
  long after = 0;
  auto t0 = std::chrono::steady_clock::now();
  while ((after = memory_kb(wm.pid(), "VmRSS")) > 3 * before &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
    XEvent ev;
    wmtest::wait_event(d, &ev, [](const XEvent &, void *) { return false; }, nullptr, 100);
  }
  printf("tarq memory: %ld kB before the storm, %ld kB after\n", before, after);
  EXPECT_LE(after, 3 * before);
#endif

  wm.kill_now(SIGTERM);
  int status = wm.wait_exit(20000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << tail_of(wm.err());
  std::string err = wm.err();
  for (const char *finding : {"AddressSanitizer", "LeakSanitizer", "runtime error", "internal error"}) {
    size_t at = err.find(finding);
    EXPECT_EQ(at, std::string::npos) << finding << "\n" << err.substr(at == std::string::npos ? 0 : at, 6000);
  }
}

namespace {

// tarq on a fresh server for one reproduction, with the test's own connection.
struct Session {
  XServer srv{{"-screen", "0", "1280x1024x24"}};
  Connection conn{srv.display()};
  Display *d = conn.d;
  TempDir home;
  ManagerWatch watch{d, 0};
  std::unique_ptr<WmProcess> wm;
  bool started = false;
  explicit Session(const char *cfg = config)
  {
    home.write("cfg", cfg);
    wm = std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"},
                                     std::map<std::string, std::string>{{"HOME", home.path}});
    started = watch.wait_manager() != None;
  }
};

Window mapped_window(Display *d, int x, int y)
{
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 300, 200, 0, 0, 0xffffff);
  XSizeHints sh;
  sh.flags = USPosition;
  sh.x = x;
  sh.y = y;
  XSetWMNormalHints(d, w, &sh);
  XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}


} // namespace

// The window with the colormap focus (the pointer is in it) is destroyed; the next window mapped makes tarq
// install the focus's colormaps again, which must not read the record of the window that is gone.
TEST(ChaosFindings, ColormapFocusOfADestroyedWindowIsForgotten)
{
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window a = mapped_window(s.d, 100, 100);
  ASSERT_TRUE(wait_managed(s.d, a)) << tail_of(s.wm->err());
  XWarpPointer(s.d, None, a, 0, 0, 0, 0, 150, 100);
  // a window managed after the warp shows that tarq has seen the pointer enter
  Window later = mapped_window(s.d, 700, 500);
  ASSERT_TRUE(wait_managed(s.d, later)) << tail_of(s.wm->err());
  XDestroyWindow(s.d, a);
  Window b = mapped_window(s.d, 600, 100);
  EXPECT_TRUE(wait_managed(s.d, b)) << tail_of(s.wm->err());
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// Windows whose WM_CLASS is a long run of bytes of any kind with no terminating zero: tarq looks up no
// resource by such a name (the resource manager reads past its own tables on some) and manages them all.
TEST(ChaosFindings, ClassNamesOfAnyBytesAreManaged)
{
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  std::vector<Window> windows;
  std::mt19937 rng(7);
  for (int i = 0; i < 60; i++) {
    Window w = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 10 * i, 8 * i, 100, 80, 0, 0, 0xffffff);
    // letters with bytes of every kind among them: separators, wildcards, blanks, bytes outside ASCII
    std::string junk(300, 'x');
    for (size_t k = 0; k < junk.size(); k += 1 + rng() % 40)
      junk[k] = (char)(1 + rng() % 255);
    XChangeProperty(s.d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace, (unsigned char *)junk.data(),
                    (int)junk.size());
    XSelectInput(s.d, w, StructureNotifyMask | PropertyChangeMask);
    XMapWindow(s.d, w);
    windows.push_back(w);
  }
  XSync(s.d, False);
  for (Window w : windows)
    EXPECT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// A window at (x, y) whose WM_COMMAND holds the words, mapped.
Window command_window(Display *d, const std::vector<std::string> &words, int x = 100, int y = 100)
{
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 300, 200, 0, 0, 0xffffff);
  XSizeHints sh;
  sh.flags = USPosition;
  sh.x = x;
  sh.y = y;
  XSetWMNormalHints(d, w, &sh);
  // each word with its terminating zero (XSetCommand sets nothing for a long command)
  std::string command;
  for (const std::string &word : words)
    command += word + '\0';
  XChangeProperty(d, w, XA_WM_COMMAND, XA_STRING, 8, PropModeReplace, (const unsigned char *)command.data(),
                  (int)command.size());
  XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

// The desk tarq has put a managed window on, -1 when it has not said.
long desk_of(Display *d, Window w)
{
  std::vector<long> desk = wmtest::cardinals(d, w, "_NET_WM_DESKTOP");
  return desk.empty() ? -1 : desk[0];
}

// tarq is alive, frames a new window within a second of its processor time, and has had no sanitizer finding.
void expect_serving(Session &s, const std::string &moment)
{
  Framing f = sentinel_framing(s.d, s.wm->pid(), 30000);
  printf("%s: framed in %ld ms, tarq %ld ms\n", moment.c_str(), f.wall_ms, f.cpu_ms);
  EXPECT_TRUE(f.framed) << moment << tail_of(s.wm->err());
  EXPECT_LT(f.cpu_ms, 1000) << moment << ": framed after " << f.wall_ms << " ms";
  EXPECT_TRUE(s.wm->alive()) << moment << tail_of(s.wm->err());
  const std::string &err = s.wm->err();
  for (const char *finding : {"AddressSanitizer", "runtime error"})
    EXPECT_EQ(err.find(finding), std::string::npos) << moment << tail_of(err);
}

void set_screen_resources(Display *d, const std::string &text)
{
  XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "SCREEN_RESOURCES", False), XA_STRING, 8, PropModeReplace,
                  (const unsigned char *)text.data(), (int)text.size());
  XSync(d, False);
}

// Resource lines as a large xrdb output has them, for other programs, up to about bytes.
std::string resource_filler(size_t bytes)
{
  std::string text;
  for (int i = 0; text.size() < bytes; i++)
    text += "*resource" + std::to_string(i) + ": value " + std::to_string(i) + "\n";
  return text;
}

} // namespace

// Windows whose program (the first word of WM_COMMAND) is no name a resource lookup can take: of more than a
// hundred dot-separated parts (the resource manager's list of parts on its stack overflowed), long, with
// wildcards, blanks or bytes outside ASCII. tarq looks up no resource under such a name, manages them all, and
// frames a window of another client at once; a plain name keeps its resources.
TEST(ChaosFindings, ProgramNamesOfAnyFormAreManaged)
{
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  // a window taken in by the start-up's capture on a desk not shown is iconic: these come later
  ASSERT_TRUE(wmtest::wait_startup_complete(s.d)) << tail_of(s.wm->err());
  std::string parts;
  for (int i = 0; i < 1000; i++)
    parts += (i ? "." : "") + std::string(1, (char)('a' + i % 26));
  const std::string names[] = {parts.substr(0, 201), parts, std::string(100000, 'n'), "*", "?.desk", "a b",
                               "\xe4\xf6.\xfc", "", "xterm.desk"};
  for (const std::string &name : names) {
    SCOPED_TRACE(name.substr(0, 20));
    Window w = command_window(s.d, {name, "-xrm", "*desk: 0"});
    EXPECT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
    ASSERT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
    expect_serving(s, "after a program named " + name.substr(0, 20));
  }
  Window plain = command_window(s.d, {"probe", "-xrm", "probe.desk: 1"});
  EXPECT_TRUE(wait_managed(s.d, plain)) << tail_of(s.wm->err());
  EXPECT_EQ(desk_of(s.d, plain), 1);
  expect_serving(s, "after a plain name");
}

// The screen's resources are read once for all the windows managed after a change of them, outside any server
// grab: a megabyte of them (xrdb writes a tenth of it for a large desktop), which cost every new window seconds
// of a frozen display, costs a new window nothing, and a change takes effect for the next window. A value longer
// than the bound is refused with a message, and so is its every resource.
TEST(ChaosFindings, ScreenResourcesAreReadOncePerChange)
{
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  // a window taken in by the start-up's capture on a desk not shown is iconic: these come later
  ASSERT_TRUE(wmtest::wait_startup_complete(s.d)) << tail_of(s.wm->err());
  const size_t bound = 1 << 20;
  std::string filler = resource_filler(bound - 4096);
  set_screen_resources(s.d, filler + "probe.desk: 1\n");
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  for (int i = 0; i < 3; i++) {
    Window w = command_window(s.d, {"probe", "-xrm", "other.desk: 0"}, 100 + 10 * i, 100);
    EXPECT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
    EXPECT_EQ(desk_of(s.d, w), 1);
    expect_serving(s, "window " + std::to_string(i) + " with a megabyte of screen resources");
  }
  set_screen_resources(s.d, "probe.desk: 2\n");
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  Window changed = command_window(s.d, {"probe"});
  EXPECT_TRUE(wait_managed(s.d, changed)) << tail_of(s.wm->err());
  EXPECT_EQ(desk_of(s.d, changed), 2);

  std::string over = "probe.desk: 3\n" + filler;
  over += std::string(bound + 1 - over.size(), '\n');
  set_screen_resources(s.d, over);
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  Window refused = command_window(s.d, {"probe"});
  EXPECT_TRUE(wait_managed(s.d, refused)) << tail_of(s.wm->err());
  EXPECT_EQ(desk_of(s.d, refused), 2);
  EXPECT_TRUE(s.wm->wait_stderr("the root's SCREEN_RESOURCES holds 1048577 bytes, more than 1048576: its resources "
                                "are not used",
                                10000))
      << tail_of(s.wm->err());
  expect_serving(s, "after screen resources over the bound");

  XDeleteProperty(s.d, DefaultRootWindow(s.d), XInternAtom(s.d, "SCREEN_RESOURCES", False));
  set_screen_resources(s.d, "probe.desk: 0\n");
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  Window back = command_window(s.d, {"probe"});
  EXPECT_TRUE(wait_managed(s.d, back)) << tail_of(s.wm->err());
  EXPECT_EQ(desk_of(s.d, back), 0);
  expect_serving(s, "after the screen resources changed again");
}

// The server's resources, as the display gives them when tarq starts, win over the screen's of the same name,
// and a value longer than the bound is refused with a message, as the screen's is.
TEST(ChaosFindings, ServerResourcesWinAndAreBounded)
{
  for (bool over : {false, true}) {
    SCOPED_TRACE(over ? "over the bound" : "within it");
    XServer srv{{"-screen", "0", "1280x1024x24"}};
    Connection conn(srv.display());
    Display *d = conn.d;
    ASSERT_NE(d, nullptr);
    std::string text = "probe.desk: 1\n";
    if (over)
      text += resource_filler(1 << 20);
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    (const unsigned char *)text.data(), (int)text.size());
    set_screen_resources(d, "probe.desk: 2\n");
    TempDir home;
    home.write("cfg", config);
    ManagerWatch watch{d, 0};
    WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
    ASSERT_NE(watch.wait_manager(), (Window)None) << tail_of(wm.err());
    // a window taken in by the start-up's capture on a desk not shown is iconic: this one comes later
    ASSERT_TRUE(wmtest::wait_startup_complete(d)) << tail_of(wm.err());
    Window w = command_window(d, {"probe"});
    EXPECT_TRUE(wait_managed(d, w)) << tail_of(wm.err());
    EXPECT_EQ(desk_of(d, w), over ? 2 : 1);
    if (over) {
      EXPECT_TRUE(wm.wait_stderr("the root's RESOURCE_MANAGER holds " + std::to_string(text.size()) +
                                 " bytes, more than 1048576: its resources are not used"))
          << tail_of(wm.err());
    }
    EXPECT_TRUE(wm.alive()) << tail_of(wm.err());
  }
}

// Resource lines are read as text, never as directives: an include that a client's command line or the root's
// resources name is not followed. A client named a pipe that no one writes (tarq waited for a writer under the
// server grab, and every client with it) or a file of its choosing.
TEST(ChaosFindings, IncludesThatClientsNameAreNotFollowed)
{
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  std::string pipe = s.home.path + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  s.home.write("included", "probe.desk: 5\n");
  for (const std::string &file : {s.home.path + "/included", pipe}) {
    std::string include = "#include \"" + file + "\"";
    SCOPED_TRACE(include);
    Window w = command_window(s.d, {"probe", "-xrm", include});
    EXPECT_TRUE(wait_managed(s.d, w, 10000)) << tail_of(s.wm->err());
    EXPECT_EQ(desk_of(s.d, w), 0);
    expect_serving(s, "after a command line with " + include);
    set_screen_resources(s.d, include + "\n");
    ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
    Window v = command_window(s.d, {"probe"});
    EXPECT_TRUE(wait_managed(s.d, v, 10000)) << tail_of(s.wm->err());
    EXPECT_EQ(desk_of(s.d, v), 0);
    expect_serving(s, "after screen resources with " + include);
  }
}

// Each window's program name and resource lines were kept by the resource manager for good: a window with a
// long program name, or with a long resource name on its command line, left hundreds of kilobytes behind. A
// name that a lookup cannot take is not looked up, and only lines that a lookup under the program's name may
// match are stored, so tarq's memory returns near where it was after a hundred such windows. The bound is the
// optimised build's.
TEST(ChaosFindings, ProgramNamesLeaveNoMemoryBehind)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory for itself";
#endif
  struct Case {
    const char *what;
    std::vector<std::string> (*words)(int i);
  };
  const Case cases[] = {
      {"long program names",
       [](int i) { return std::vector<std::string>{std::to_string(i) + std::string(200000, 'p')}; }},
      {"long resource names",
       [](int i) {
         return std::vector<std::string>{"probe", "-xrm", std::to_string(i) + std::string(200000, 'r') + ".desk: 0"};
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ASSERT_TRUE(s.started) << tail_of(s.wm->err());
    ASSERT_TRUE(wait_managed(s.d, command_window(s.d, {"first"}))) << tail_of(s.wm->err());
    long before = memory_kb(s.wm->pid(), "VmRSS");
    ASSERT_GT(before, 0);
    for (int i = 0; i < 100; i++) {
      Window w = command_window(s.d, c.words(i));
      ASSERT_TRUE(wait_managed(s.d, w)) << i << tail_of(s.wm->err());
      XDestroyWindow(s.d, w);
    }
    expect_serving(s, std::string("after a hundred windows with ") + c.what);
    long after = 0;
    auto t0 = std::chrono::steady_clock::now();
    // the memory goes back when tarq is idle, within a second or so: wait for it, with a guard
    while ((after = memory_kb(s.wm->pid(), "VmRSS")) > before + 10 * 1024 &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      XEvent ev;
      wmtest::wait_event(s.d, &ev, [](const XEvent &, void *) { return false; }, nullptr, 100);
    }
    printf("tarq memory: %ld kB before the windows with %s, %ld kB after\n", before, c.what, after);
    EXPECT_LT(after, before + 10 * 1024);
  }
}

namespace {

// Starts a client of its own connection in a child process, which runs flood on it until it is killed.
template <typename Flood> pid_t start_flood(const std::string &display, Flood flood)
{
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    Display *d = XOpenDisplay(display.c_str());
    if (d == nullptr)
      _exit(1);
    flood(d);
    _exit(0);
  }
  return pid;
}

// A client that renames the windows in turn as fast as the server takes it, until it is killed.
pid_t start_name_flood(const std::string &display, const std::vector<Window> &windows)
{
  return start_flood(display, [&](Display *d) {
    for (unsigned long i = 0;; i++) {
      std::string name = "flood " + std::to_string(i);
      XStoreName(d, windows[i % windows.size()], name.c_str());
    }
  });
}

// Waits until count events that match have arrived on the watching connection, each within timeout_ms.
bool seen_events(Display *watch, bool (*match)(const XEvent &, void *), void *arg, int count, int timeout_ms)
{
  XEvent ev;
  for (int seen = 0; seen < count; seen++)
    if (!wmtest::wait_event(watch, &ev, match, arg, timeout_ms))
      return false;
  return true;
}

// A match for seen_events: an event of the type arg points to.
bool is_of_type(const XEvent &e, void *arg)
{
  return e.type == *(int *)arg;
}

// A new window is framed while a flood goes on, within the processor time a flood allows; the line printed
// names the moment.
void expect_framed_during_flood(Session &s, const std::string &moment)
{
  Framing f = sentinel_framing(s.d, s.wm->pid(), 30000);
  printf("%s: framed in %ld ms, tarq %ld ms\n", moment.c_str(), f.wall_ms, f.cpu_ms);
  EXPECT_TRUE(f.framed) << tail_of(s.wm->err());
  EXPECT_LT(f.cpu_ms, flood_framing_cpu_ms) << "framed after " << f.wall_ms << " ms";
}

// While a flood goes on, waits for 2000 and then 20000 events of the type on window w (selected by mask on a
// connection of its own), and each time a new window is framed as expect_framed_during_flood says; what names
// the events in the line printed.
void expect_framed_as_events_come(Session &s, Window w, long mask, int type, const std::string &what)
{
  for (int count : {2000, 20000}) {
    Connection watch(s.srv.display());
    XSelectInput(watch.d, w, mask);
    XSync(watch.d, False);
    EXPECT_TRUE(seen_events(watch.d, is_of_type, &type, count, 20000)) << what;
    expect_framed_during_flood(s, "after " + std::to_string(count) + " " + what);
  }
}

// What tarq's memory may grow by over a flood: the faults these tests guard against cost hundreds of
// megabytes to gigabytes, and a busy machine's tarq, keeping up, has reached tens of megabytes.
constexpr long flood_memory_bound_mb = 128;

// Ends the flooding client; tarq's memory never grew by bound_mb over what it was before the flood.
void expect_memory_bounded_after_flood(Session &s, pid_t flood, long before, long bound_mb = flood_memory_bound_mb)
{
  kill(flood, SIGKILL);
  waitpid(flood, nullptr, 0);
  long hwm = memory_kb(s.wm->pid(), "VmHWM");
  printf("tarq memory: %ld kB before the flood, high-water mark %ld kB\n", before, hwm);
  EXPECT_LT(hwm, before + bound_mb * 1024);
}

// Waits until window w has had count WM_NAME changes, seen on a connection of its own.
bool names_changed(const std::string &display, Window w, int count, int timeout_ms)
{
  Connection watch(display);
  XSelectInput(watch.d, w, PropertyChangeMask);
  XSync(watch.d, False);
  auto is_name = [](const XEvent &e, void *) { return e.type == PropertyNotify && e.xproperty.atom == XA_WM_NAME; };
  return seen_events(watch.d, is_name, nullptr, count, timeout_ms);
}

} // namespace

// One client renames its windows as fast as it can: tarq queues no name change that a read of that name
// will cover, so a window of another client is framed while the flood goes on within a second of tarq's
// processor time, and after it, and tarq's memory stays bounded. The bound is the optimised build's.
TEST(ChaosFindings, NameFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  std::vector<Window> flooded;
  for (int i = 0; i < 20; i++)
    flooded.push_back(mapped_window(s.d, 20 * i, 15 * i));
  for (Window w : flooded)
    ASSERT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_name_flood(s.srv.display(), flooded);
  ASSERT_GT(flood, 0);
  for (int names : {2000, 10000}) {
    EXPECT_TRUE(names_changed(s.srv.display(), flooded[0], names, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(names) + " names");
  }
  // the changes a read makes stale never take a place in the queue
  expect_memory_bounded_after_flood(s, flood, before);
  Window b = mapped_window(s.d, 600, 100);
  EXPECT_TRUE(wait_managed(s.d, b)) << tail_of(s.wm->err());
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// A client that writes a root property as fast as the server takes it (a pixmap of its own, two in turn),
// until it is killed.
pid_t start_root_flood(const std::string &display, const char *atom_name)
{
  return start_flood(display, [&](Display *d) {
    Window root = DefaultRootWindow(d);
    Atom atom = XInternAtom(d, atom_name, False);
    int depth = DefaultDepth(d, DefaultScreen(d));
    Pixmap pix[2] = {XCreatePixmap(d, root, 8, 8, depth), XCreatePixmap(d, root, 8, 8, depth)};
    for (unsigned long i = 0;; i++)
      XChangeProperty(d, root, atom, XA_PIXMAP, 32, PropModeReplace, (unsigned char *)&pix[i % 2], 1);
  });
}

// Waits until window w (the root for None) has had count changes of the property, seen on a connection of its
// own.
bool property_changed(const std::string &display, Window w, const char *name, int count, int timeout_ms)
{
  Connection watch(display);
  Atom atom = XInternAtom(watch.d, name, False);
  XSelectInput(watch.d, w != None ? w : DefaultRootWindow(watch.d), PropertyChangeMask);
  XSync(watch.d, False);
  auto is_change = [](const XEvent &e, void *arg) {
    return e.type == PropertyNotify && e.xproperty.atom == *(Atom *)arg;
  };
  return seen_events(watch.d, is_change, &atom, count, timeout_ms);
}

} // namespace

// A client sets a root property as fast as the server takes it: a root background, which tarq reads and follows
// with a root-transparent colorset, the background setter's own property, or one tarq has no use for. Each
// handling covers the changes queued meanwhile, and the changes of no use are never queued, so a window of
// another client is framed while the flood goes on and tarq's memory stays bounded. The bound is the optimised
// build's.
TEST(ChaosFindings, RootPropertyFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  for (const char *atom : {"_XROOTPMAP_ID", "_XSETROOT_ID", "_TARQ_TEST_NOISE"}) {
    SCOPED_TRACE(atom);
    Session s("Style * CascadePlacement\nColorset 1 RootTransparent\nStyle * Colorset 1\n");
    ASSERT_TRUE(s.started) << tail_of(s.wm->err());
    for (int i = 0; i < 5; i++)
      ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 20 * i, 15 * i))) << tail_of(s.wm->err());
    long before = memory_kb(s.wm->pid(), "VmRSS");
    pid_t flood = start_root_flood(s.srv.display(), atom);
    ASSERT_GT(flood, 0);
    for (int changes : {2000, 20000}) {
      EXPECT_TRUE(property_changed(s.srv.display(), None, atom, changes, 20000));
      expect_framed_during_flood(s, std::string(atom) + " after " + std::to_string(changes) + " changes");
    }
    expect_memory_bounded_after_flood(s, flood, before);
    EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
  }
}

// A client sets the screen's resources as fast as the server takes them, a hundred kilobytes each time (what
// xrdb writes for a large desktop): each reading covers the changes queued meanwhile, so a window of another
// client is framed while the flood goes on and tarq's memory stays bounded. The bound is the optimised build's.
TEST(ChaosFindings, ScreenResourcesFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  for (int i = 0; i < 5; i++)
    ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 20 * i, 15 * i))) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  std::string texts[2] = {resource_filler(100000) + "probe.desk: 0\n", resource_filler(100000) + "probe.desk: 1\n"};
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (unsigned long i = 0;; i++)
      set_screen_resources(d, texts[i % 2]);
  });
  ASSERT_GT(flood, 0);
  for (int changes : {200, 2000}) {
    EXPECT_TRUE(property_changed(s.srv.display(), None, "SCREEN_RESOURCES", changes, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(changes) + " changes");
  }
  expect_memory_bounded_after_flood(s, flood, before);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// The four modules that mirror every window, on two desks of four pages, and nothing that waits for a user;
// activation requests do what the installed desktop does with them.
const char *const flood_config = "Style * CascadePlacement, FixedPosition, FixedSize\n"
                                 "DesktopSize 2x2\n"
                                 "AddToFunc EWMHActivateWindowFunc\n"
                                 "+ I Iconify off\n"
                                 "+ I Focus\n"
                                 "+ I Raise\n"
                                 "*TarqButtons: Rows 1\n"
                                 "*TarqButtons: (Title one, Action Nop)\n"
                                 "Module TarqPager 0 1\n"
                                 "Module TarqButtons\n"
                                 "Module TarqTaskBar\n"
                                 "Module TarqIconMan\n";


// The classes of the client windows that tarq has framed (a frame's descendants down to depth levels).
void framed_classes(Display *d, Window w, int depth, std::vector<std::string> *out)
{
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return;
  for (unsigned int i = 0; i < n; i++) {
    std::string cls = class_of(d, children[i]);
    if (!cls.empty())
      out->push_back(cls);
    else if (depth > 0)
      framed_classes(d, children[i], depth - 1, out);
  }
  if (children)
    XFree(children);
}

bool modules_framed(Display *d)
{
  std::vector<std::string> classes;
  framed_classes(d, DefaultRootWindow(d), 3, &classes);
  for (const char *cls : {"TarqPager", "TarqButtons", "TarqTaskBar", "TarqIconMan"})
    if (std::find(classes.begin(), classes.end(), cls) == classes.end())
      return false;
  return true;
}

// tarq with the four modules up, on a fresh server; the flood client is started by flood().
struct FloodSession {
  XServer srv{{"-screen", "0", "1280x1024x24"}};
  Connection conn{srv.display()};
  Display *d = conn.d;
  TempDir home;
  std::unique_ptr<WmProcess> wm;
  pid_t flooder = -1;

  // true when tarq runs and every module has its window framed
  bool start()
  {
    home.write("cfg", flood_config);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    wm = std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"},
                                     std::map<std::string, std::string>{{"HOME", home.path}});
    auto t0 = std::chrono::steady_clock::now();
    auto any = [](const XEvent &, void *) { return true; };
    bool up = false;
    while (!(up = modules_framed(d)) && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20)) {
      XEvent ev;
      wmtest::wait_event(d, &ev, any, nullptr, 200);
      wm->err();
    }
    XSelectInput(d, DefaultRootWindow(d), NoEventMask);
    XSync(d, False);
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
    }
    return up;
  }
  // Starts clients flooding connections for the given time.
  void flood(int clients, int seconds)
  {
    fflush(stdout);
    flooder = fork();
    if (flooder == 0) {
      int fd = open((home.path + "/flood.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      setenv("DISPLAY", srv.display().c_str(), 1);
      std::string seed = std::to_string(chaos_seed), secs = std::to_string(seconds), n = std::to_string(clients);
      execl(CHAOS_CLIENT_PATH, CHAOS_CLIENT_PATH, seed.c_str(), secs.c_str(), "flood", n.c_str(), (char *)nullptr);
      _exit(127);
    }
  }
  bool flooding()
  {
    return flooder > 0 && waitpid(flooder, nullptr, WNOHANG) == 0;
  }
  // Waits for the flood to end, reading tarq's output meanwhile; true when the flood client reported.
  bool flood_ended()
  {
    while (flooding())
      if (!wm->wait_stderr("\x01never printed\x01", 200) && !wm->alive())
        break;
    if (flooding()) {
      kill(flooder, SIGKILL);
      waitpid(flooder, nullptr, 0);
    }
    flooder = -1;
    std::ifstream in(home.path + "/flood.out");
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("actions ") != std::string::npos;
  }
  ~FloodSession()
  {
    if (flooder > 0) {
      kill(flooder, SIGKILL);
      waitpid(flooder, nullptr, 0);
    }
  }
};

// Waits until count windows more have been created on the server: the flood is under way.
bool windows_created(const std::string &display, int count, int timeout_ms)
{
  Connection watch(display);
  XSelectInput(watch.d, DefaultRootWindow(watch.d), SubstructureNotifyMask);
  XSync(watch.d, False);
  auto created = [](const XEvent &e, void *) { return e.type == CreateNotify; };
  XEvent ev;
  for (int seen = 0; seen < count; seen++)
    if (!wmtest::wait_event(watch.d, &ev, created, nullptr, timeout_ms))
      return false;
  return true;
}


} // namespace

// Several clients map, unmap, configure, rename, message and destroy their windows without pause while a pager,
// a button bar, a task bar and an icon manager mirror them: tarq keeps up, so a window of another client is
// framed within a second of tarq's processor time while the flood goes on and after it, and no module is
// dropped for falling behind. The bound is the optimised build's.
TEST(ChaosFindings, MixedFloodWithModulesDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  FloodSession s;
  ASSERT_TRUE(s.start()) << tail_of(s.wm->err());
  auto flood_start = std::chrono::steady_clock::now();
  s.flood(4, 20);
  int rounds = 0;
  for (; rounds < 4; rounds++) {
    // The flood lasts 20 s by the clock: on a busy machine the rounds before can take that long, and then no
    // more windows come; while the flood goes on, 500 windows come in well under 10 s.
    if (!windows_created(s.srv.display(), 500, 10000)) {
      EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - flood_start).count(), 20.0)
          << rounds << ": the flood went on, and tarq held it up";
      break;
    }
    int round = rounds;
    Framing f = sentinel_framing(s.d, s.wm->pid(), 30000);
    EXPECT_TRUE(f.framed) << round << tail_of(s.wm->err());
    EXPECT_LT(f.cpu_ms, flood_framing_cpu_ms) << round << ": framed after " << f.wall_ms << " ms";
  }
  EXPECT_GE(rounds, 1) << "no window was framed while the flood went on";
  EXPECT_TRUE(s.flood_ended());
  Framing after = sentinel_framing(s.d, s.wm->pid(), 30000);
  EXPECT_TRUE(after.framed) << tail_of(s.wm->err());
  EXPECT_LT(after.cpu_ms, flood_framing_cpu_ms) << "framed after " << after.wall_ms << " ms";
  EXPECT_TRUE(modules_framed(s.d));
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
  const std::string &err = s.wm->err();
  size_t dropped = err.find("reads no packets");
  EXPECT_EQ(dropped, std::string::npos) << err.substr(err.rfind('\n', dropped) + 1, 200);
}

// What tarq holds for a flood (events read and not yet handled, packets for the modules) is bounded by the
// windows, not by the events: its memory stays under a bound for the whole flood.
TEST(ChaosFindings, MixedFloodKeepsMemoryBounded)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory for itself";
#endif
  FloodSession s;
  ASSERT_TRUE(s.start()) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  ASSERT_GT(before, 0);
  s.flood(4, 20);
  long peak = 0;
  while (s.flooding() && windows_created(s.srv.display(), 200, 10000))
    peak = std::max(peak, memory_kb(s.wm->pid(), "VmRSS"));
  EXPECT_TRUE(s.flood_ended());
  long hwm = memory_kb(s.wm->pid(), "VmHWM");
  printf("tarq memory: %ld kB before the flood, %ld kB at most during it (high-water mark %ld kB)\n", before, peak,
         hwm);
  EXPECT_LT(hwm, before + flood_memory_bound_mb * 1024);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// The chaos client's lines read as they come, each within a guard.
struct ClientLines {
  pid_t pid = -1;
  int fd = -1;
  std::string buffered;

  // Starts the chaos client with the given arguments after the seed, its standard output on a pipe.
  explicit ClientLines(const std::string &display, const std::vector<std::string> &args)
  {
    int fds[2];
    if (pipe(fds) != 0)
      return;
    fflush(stdout);
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      setenv("DISPLAY", display.c_str(), 1);
      std::vector<std::string> all = {CHAOS_CLIENT_PATH, std::to_string(chaos_seed)};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char *> argv;
      for (std::string &a : all)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(CHAOS_CLIENT_PATH, argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd = fds[0];
  }
  // The next line that begins with prefix; false at the end of the output or after timeout_ms.
  bool next(const std::string &prefix, int timeout_ms, std::string *line = nullptr)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t nl;
      while ((nl = buffered.find('\n')) != std::string::npos) {
        std::string l = buffered.substr(0, nl);
        buffered.erase(0, nl + 1);
        if (l.rfind(prefix, 0) == 0) {
          if (line)
            *line = l;
          return true;
        }
      }
      int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                     .count();
      if (left <= 0)
        return false;
      fd_set in;
      FD_ZERO(&in);
      FD_SET(fd, &in);
      struct timeval tv = {left / 1000, (left % 1000) * 1000};
      if (select(fd + 1, &in, nullptr, nullptr, &tv) <= 0)
        continue;
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0)
        return false;
      buffered.append(buf, (size_t)n);
    }
  }
  ~ClientLines()
  {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (fd >= 0)
      close(fd);
  }
  ClientLines(const ClientLines &) = delete;
  ClientLines &operator=(const ClientLines &) = delete;
};

// Full-screen requests take effect: the windows may be resized by their clients.
const char *const state_config = "Style * CascadePlacement\n";

} // namespace

// A client asks a thousand times a second for the full-screen and above state that its window already has. A
// request that the next queued one repeats costs nothing, so the flood takes little of tarq's time and builds no
// backlog: a window of another client is framed all through the flood and after it for little of tarq's processor
// time. The bounds are the optimised build's.
TEST(ChaosFindings, RepeatedStateRequestsDelayNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s(state_config);
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  ClientLines flood(s.srv.display(), {"12", "state", "1000"});
  ASSERT_TRUE(flood.next("managed", 10000)) << tail_of(s.wm->err());
  long cpu0 = cpu_ms(s.wm->pid());
  for (int round = 1; round <= 5; round++) {
    ASSERT_TRUE(flood.next("sent " + std::to_string(2000 * round), 10000)) << round;
    Framing f = sentinel_framing(s.d, s.wm->pid(), 30000);
    EXPECT_TRUE(f.framed) << round << tail_of(s.wm->err());
    EXPECT_LT(f.cpu_ms, flood_framing_cpu_ms) << round << " after " << f.wall_ms << " ms";
  }
  ASSERT_TRUE(flood.next("actions ", 20000));
  // Measured in processor time, which other work on the machine does not stretch: carrying out every one of the
  // 12000 requests took tarq about 3.5 s, a flood whose repeats cost nothing under 1 s.
  long cpu = cpu_ms(s.wm->pid()) - cpu0;
  printf("tarq processor time over the flood: %ld ms\n", cpu);
  EXPECT_LT(cpu, 2500);
  Framing after = sentinel_framing(s.d, s.wm->pid(), 30000);
  EXPECT_TRUE(after.framed) << tail_of(s.wm->err());
  EXPECT_LT(after.cpu_ms, flood_framing_cpu_ms) << after.wall_ms << " ms";
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// A window whose name is 16 MB long is managed and goes: tarq keeps a cut copy of the name only, and the heap
// the reading took goes back to the system once tarq is idle, so its memory returns near where it was.
TEST(ChaosFindings, AHugeNameLeavesNoMemoryBehind)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory for itself";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window first = mapped_window(s.d, 10, 10);
  ASSERT_TRUE(wait_managed(s.d, first)) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  ASSERT_GT(before, 0);
  // as long as one request may carry: 16 MB less the request header
  std::string huge((16 << 20) - 4096, 'n');
  for (Atom prop : {XA_WM_NAME, XInternAtom(s.d, "_NET_WM_NAME", False)}) {
    Window w = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 100, 100, 300, 200, 0, 0, 0xffffff);
    XChangeProperty(s.d, w, prop, prop == XA_WM_NAME ? XA_STRING : XInternAtom(s.d, "UTF8_STRING", False), 8,
                    PropModeReplace, (const unsigned char *)huge.data(), (int)huge.size());
    XSelectInput(s.d, w, StructureNotifyMask | PropertyChangeMask);
    XMapWindow(s.d, w);
    XSync(s.d, False);
    // tarq reads the whole name from the server, which a busy machine makes slow
    ASSERT_TRUE(wait_managed(s.d, w, 60000)) << tail_of(s.wm->err());
    XDestroyWindow(s.d, w);
    XSync(s.d, False);
  }
  // the sentinel is framed once the huge windows are handled and gone
  ASSERT_TRUE(sentinel_framing(s.d, s.wm->pid(), 60000).framed) << tail_of(s.wm->err());
  long after = 0;
  auto t0 = std::chrono::steady_clock::now();
  // the memory goes back when tarq is idle, within a second or so: wait for it, with a guard
  while ((after = memory_kb(s.wm->pid(), "VmRSS")) > 3 * before &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
    XEvent ev;
    wmtest::wait_event(s.d, &ev, [](const XEvent &, void *) { return false; }, nullptr, 100);
  }
  printf("tarq memory: %ld kB before the huge names, %ld kB after\n", before, after);
  EXPECT_LE(after, 3 * before);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// A window id no client of the test's server has: the range of the 255th connection.
Window made_up_window(unsigned long i)
{
  return 0x1fe00000 + (i & 0xfffff);
}

// A client that sends one kind of request to the window manager as fast as the server takes it, its first
// argument alternating between two values, until it is killed.
pid_t start_message_flood(const std::string &display, Window about, const char *type, long first[2], long second,
                          bool made_up = false)
{
  return start_flood(display, [&](Display *d) {
    Window root = DefaultRootWindow(d);
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = about == None ? root : about;
    ev.xclient.message_type = XInternAtom(d, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[1] = second;
    for (unsigned long i = 0;; i++) {
      ev.xclient.data.l[0] = first[i % 2];
      if (made_up)
        ev.xclient.window = made_up_window(i);
      XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
  });
}

// Waits until count events of the type have been sent to the root, seen on a connection of its own.
bool sent_to_root(const std::string &display, int type, int count, int timeout_ms)
{
  Connection watch(display);
  XSelectInput(watch.d, DefaultRootWindow(watch.d), SubstructureNotifyMask);
  XSync(watch.d, False);
  return seen_events(watch.d, is_of_type, &type, count, timeout_ms);
}

} // namespace

// A client sends requests that cost tarq far more than they cost the client (a desk switch, a state toggle, a
// new number of desks) as fast as the server takes them: tarq keeps so many of them queued for a window and drops
// the rest, says so, and a window of another client is framed while the flood goes on, within a second of tarq's
// processor time, with tarq's memory bounded. The same holds when each message names a new window that does not
// exist (made_up): a desk switch acts on the desktop whatever the window, and a frame's extents asked for a window
// tarq does not manage cost a question to the server. It holds too when tarq comes back from a stop to the backlog
// the server kept for it meanwhile, where each message that costs a question (those frame extents, a maximize
// toggle reading the client's bit gravity) would wait behind all of it. The bound is the optimised build's.
TEST(ChaosFindings, MessageFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  struct Case {
    const char *type;
    bool is_about_window;
    long first[2];
    const char *second;
    bool made_up = false;
    // messages sent while tarq is stopped, after the flood has gone on for a while (none: not stopped; a tarq
    // that serves the flood with server grabs may be stopped holding one, which stops every client)
    int sent_while_stopped = 0;
  };
  const Case cases[] = {
      {"_NET_CURRENT_DESKTOP", false, {0, 1}, nullptr},
      {"_NET_NUMBER_OF_DESKTOPS", false, {2, 3}, nullptr},
      {"_NET_DESKTOP_VIEWPORT", false, {0, 1280}, nullptr},
      {"_NET_WM_STATE", true, {2, 2}, "_NET_WM_STATE_MAXIMIZED_VERT", false, 20000},
      {"_NET_WM_DESKTOP", true, {0, 1}, nullptr},
      {"_NET_REQUEST_FRAME_EXTENTS", true, {0, 0}, nullptr},
      {"_NET_REQUEST_FRAME_EXTENTS", true, {0, 0}, nullptr, true, 20000},
      {"_NET_CURRENT_DESKTOP", true, {0, 1}, nullptr, true},
  };
  for (const Case &c : cases) {
    std::string what = std::string(c.type) + (c.second ? std::string(" ") + c.second : "") +
                       (c.made_up ? " naming made-up windows" : "");
    SCOPED_TRACE(what);
    Session s("Style * CascadePlacement\nDesktopSize 2x2\n");
    ASSERT_TRUE(s.started) << tail_of(s.wm->err());
    Window w = None;
    for (int i = 0; i < 5; i++) {
      w = mapped_window(s.d, 20 * i, 15 * i);
      ASSERT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
    }
    long before = memory_kb(s.wm->pid(), "VmRSS");
    long first[2] = {c.first[0], c.first[1]};
    long second = c.second ? (long)XInternAtom(s.d, c.second, False) : 0;
    pid_t flood = start_message_flood(s.srv.display(), c.is_about_window ? w : None, c.type, first, second, c.made_up);
    ASSERT_GT(flood, 0);
    // a flood that costs tarq a question to the server for each message grows what tarq reads ahead of each
    // answer, and only a long flood shows whether that stays bounded
    std::vector<int> counts = {2000, 20000};
    if (c.made_up)
      counts.push_back(200000);
    for (int messages : counts) {
      EXPECT_TRUE(sent_to_root(s.srv.display(), ClientMessage, messages, 20000));
      expect_framed_during_flood(s, what + " after " + std::to_string(messages) + " messages");
    }
    if (c.sent_while_stopped != 0) {
      // a tarq short of processor time finds the server's backlog waiting: the answer to its next question
      // comes after all of it, and it reads as much while it waits
      kill(s.wm->pid(), SIGSTOP);
      EXPECT_TRUE(sent_to_root(s.srv.display(), ClientMessage, c.sent_while_stopped, 20000));
      kill(s.wm->pid(), SIGCONT);
      expect_framed_during_flood(s, what + " after " + std::to_string(c.sent_while_stopped) +
                                        " messages sent while tarq was stopped");
    }
    EXPECT_TRUE(s.wm->wait_stderr("client messages dropped: 64 were already waiting for their window", 10000))
        << tail_of(s.wm->err());
    expect_memory_bounded_after_flood(s, flood, before);
    EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
  }
}

// A client sends map requests of its own making for a window of another client that is kept unmapped, once and
// then as fast as the server takes them: only the server redirects a map, so tarq neither manages that window
// nor falls behind, and a window of a third client is framed while the flood goes on, with tarq's memory
// bounded. The bound is the optimised build's.
TEST(ChaosFindings, MapRequestsSentByClientsAreIgnored)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window kept = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 10, 10, 100, 100, 0, 0, 0);
  XSync(s.d, False);
  Connection other(s.srv.display());
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xmaprequest.type = MapRequest;
  ev.xmaprequest.parent = DefaultRootWindow(s.d);
  ev.xmaprequest.window = kept;
  XSendEvent(other.d, DefaultRootWindow(other.d), False, SubstructureRedirectMask, &ev);
  XSync(other.d, False);
  // a window mapped after the request shows that tarq has served it
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 400, 300))) << tail_of(s.wm->err());
  EXPECT_EQ(parent_of(s.d, kept), DefaultRootWindow(s.d));
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(s.d, kept, &wa));
  EXPECT_EQ(wa.map_state, IsUnmapped);

  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (;;)
      XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  });
  ASSERT_GT(flood, 0);
  for (int requests : {2000, 20000}) {
    EXPECT_TRUE(sent_to_root(s.srv.display(), MapRequest, requests, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(requests) + " requests");
  }
  expect_memory_bounded_after_flood(s, flood, before);
  EXPECT_EQ(parent_of(s.d, kept), DefaultRootWindow(s.d));
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// The top-level window of w's frame: its ancestor just below the root.
Window frame_of(Display *d, Window w)
{
  Window root = DefaultRootWindow(d);
  for (Window p = parent_of(d, w); p != None && p != root; p = parent_of(d, w))
    w = p;
  return w;
}

bool is_bounding_shaped(Display *d, Window w)
{
  Bool bounding = False, clip = False;
  int x, y;
  unsigned int width, height;
  XShapeQueryExtents(d, w, &bounding, &x, &y, &width, &height, &clip, &x, &y, &width, &height);
  return bounding;
}

// Waits until window w's shape has changed count times, seen on a connection of its own.
bool shape_changed(const std::string &display, Window w, int count, int timeout_ms)
{
  Connection watch(display);
  int shape_notify = 0, error_base = 0;
  if (!XShapeQueryExtension(watch.d, &shape_notify, &error_base))
    return false;
  XShapeSelectInput(watch.d, w, ShapeNotifyMask);
  XSync(watch.d, False);
  return seen_events(watch.d, is_of_type, &shape_notify, count, timeout_ms);
}

} // namespace

// A client reshapes its window as fast as the server takes it: the changes that arrive while one is queued are
// merged into it, so a window of another client is framed while the flood goes on, with tarq's memory bounded,
// and the frame follows the client's last shape, shaped or not. The bound is the optimised build's.
TEST(ChaosFindings, ShapeFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window shaped = mapped_window(s.d, 100, 100);
  ASSERT_TRUE(wait_managed(s.d, shaped)) << tail_of(s.wm->err());
  // sees the flood's last change, which takes the shape away
  Connection watch(s.srv.display());
  int shape_notify = 0, error_base = 0;
  ASSERT_TRUE(XShapeQueryExtension(watch.d, &shape_notify, &error_base));
  XShapeSelectInput(watch.d, shaped, ShapeNotifyMask);
  XSync(watch.d, False);
  const int flood_changes = 200000;
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (int i = 0; i < flood_changes; i++) {
      XRectangle r = {0, 0, (unsigned short)(i % 2 ? 100 : 200), 100};
      XShapeCombineRectangles(d, shaped, ShapeBounding, 0, 0, &r, 1, ShapeSet, Unsorted);
    }
    XShapeCombineMask(d, shaped, ShapeBounding, 0, 0, None, ShapeSet);
    XSync(d, False);
    pause();
  });
  ASSERT_GT(flood, 0);
  for (int changes : {2000, 20000}) {
    EXPECT_TRUE(shape_changed(s.srv.display(), shaped, changes, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(changes) + " changes");
  }
  auto is_unshaping = [](const XEvent &e, void *arg) {
    return e.type == *(int *)arg && !((const XShapeEvent &)e).shaped;
  };
  ASSERT_TRUE(seen_events(watch.d, is_unshaping, &shape_notify, 1, 60000));
  expect_memory_bounded_after_flood(s, flood, before);
  // a window managed after the flood's end shows that tarq has handled its changes: the frame has lost its shape
  // with the client, also when the flood's last change was merged into an earlier one still queued
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 600, 200))) << tail_of(s.wm->err());
  EXPECT_FALSE(is_bounding_shaped(s.d, frame_of(s.d, shaped)));
  // and takes one again with it
  XRectangle r = {0, 0, 150, 100};
  XShapeCombineRectangles(s.d, shaped, ShapeBounding, 0, 0, &r, 1, ShapeSet, Unsorted);
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 600, 300))) << tail_of(s.wm->err());
  EXPECT_TRUE(is_bounding_shaped(s.d, frame_of(s.d, shaped)));
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// A client gives its window one colormap and another as fast as the server takes it: each handling folds in the
// changes queued when it starts and no more, so a window of another client is framed while the flood goes on,
// with tarq's memory bounded. The bound is the optimised build's.
TEST(ChaosFindings, ColormapFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window w = mapped_window(s.d, 100, 100);
  ASSERT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
  Visual *visual = DefaultVisual(s.d, DefaultScreen(s.d));
  Colormap colormaps[2] = {XCreateColormap(s.d, w, visual, AllocNone), XCreateColormap(s.d, w, visual, AllocNone)};
  XSync(s.d, False);
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (unsigned long i = 0;; i++)
      XSetWindowColormap(d, w, colormaps[i % 2]);
  });
  ASSERT_GT(flood, 0);
  auto is_colormap_change = [](const XEvent &e, void *) { return e.type == ColormapNotify; };
  for (int changes : {2000, 20000}) {
    Connection watch(s.srv.display());
    XSelectInput(watch.d, w, ColormapChangeMask);
    XSync(watch.d, False);
    EXPECT_TRUE(seen_events(watch.d, is_colormap_change, nullptr, changes, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(changes) + " changes");
  }
  expect_memory_bounded_after_flood(s, flood, before);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// A client asking for border widths of its window without pause: other clients' windows are framed meanwhile
// and tarq's memory stays bounded; a burst of requests is answered, and the width last asked is the one the window
// has when tarq gives it back.
TEST(ChaosFindings, BorderWidthFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window w = mapped_window(s.d, 100, 100);
  ASSERT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (unsigned int i = 0;; i++)
      XSetWindowBorderWidth(d, w, 1 + i % 2);
  });
  ASSERT_GT(flood, 0);
  auto is_answer = [](const XEvent &e, void *) { return e.type == ConfigureNotify && e.xconfigure.send_event; };
  for (int answers : {2000, 20000}) {
    Connection watch(s.srv.display());
    XSelectInput(watch.d, w, StructureNotifyMask);
    XSync(watch.d, False);
    EXPECT_TRUE(seen_events(watch.d, is_answer, nullptr, answers, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(answers) + " answers");
  }
  // each answer is written at once; on a busy machine, with tarq keeping up, its high-water mark has reached
  // 58 MB over the size before, where a queue that takes every request grew by gigabytes in seconds
  expect_memory_bounded_after_flood(s, flood, before);

  // a burst: the requests merged are answered with the one they were merged into, after the last of them
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  Connection burst(s.srv.display());
  XSelectInput(burst.d, w, StructureNotifyMask);
  const int requests = 5000;
  for (int i = 0; i < requests; i++)
    XSetWindowBorderWidth(burst.d, w, 1 + i % 5);
  ASSERT_TRUE(wmtest::wait_wm_served(burst.d)) << tail_of(s.wm->err());
  int answers = 0;
  for (XEvent e; XCheckIfEvent(burst.d, &e,
                               [](Display *, XEvent *e, XPointer) -> Bool {
                                 return e->type == ConfigureNotify && e->xconfigure.send_event;
                               },
                               nullptr);)
    answers++;
  printf("%d requests, %d answers\n", requests, answers);
  EXPECT_GE(answers, 1);
  EXPECT_LE(answers, requests);
  s.wm->kill_now(SIGTERM);
  EXPECT_EQ(s.wm->wait_exit(10000), 0) << tail_of(s.wm->err());
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(s.d, w, &wa));
  EXPECT_EQ(wa.border_width, 5);
}

namespace {

Window active_window(Display *d)
{
  std::vector<long> a = wmtest::cardinals(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return a.empty() ? None : (Window)a[0];
}

} // namespace

namespace {

// What a window's configure requests show: its frame's geometry and whether the frame is above another's.
struct FrameState {
  int x = 0, y = 0;
  unsigned int width = 0, height = 0;
  bool is_above_other = false;
  bool operator==(const FrameState &o) const
  {
    return x == o.x && y == o.y && width == o.width && height == o.height && is_above_other == o.is_above_other;
  }
};

FrameState frame_state(Display *d, Window w, Window other)
{
  FrameState f;
  Window frame = frame_of(d, w), other_frame = frame_of(d, other), root, parent, *children = nullptr;
  unsigned int n = 0, border, depth;
  XGetGeometry(d, frame, &root, &f.x, &f.y, &f.width, &f.height, &border, &depth);
  if (XQueryTree(d, root, &root, &parent, &children, &n) && children) {
    for (unsigned int i = 0; i < n; i++) {
      if (children[i] == other_frame)
        f.is_above_other = false;
      if (children[i] == frame)
        f.is_above_other = true;
    }
    XFree(children);
  }
  return f;
}

// Sends count requests of a case while tarq is stopped, so that it finds them queued together.
template <typename Request> void send_while_stopped(Session &s, Window w, unsigned int count, Request request)
{
  kill(s.wm->pid(), SIGSTOP);
  for (unsigned int i = 0; i < count; i++)
    request(s.d, w, i);
  XSync(s.d, False);
  kill(s.wm->pid(), SIGCONT);
}

} // namespace

// A client moves, resizes or restacks its window, or raises two in turn, as fast as the server takes it: a window's
// request that does all that the one queued before it would is merged into that one, and a raise replaces the
// window's earlier one while only raises came between, so a window of another client is framed while the
// flood goes on, within a second of tarq's processor time, and tarq's memory stays bounded. Requests that tarq
// finds queued together end as the last of them alone would, a larger maximum size between two resizes holds for
// the second, and of two windows raised in turn the one raised last ends on top. The bound is the optimised
// build's.
TEST(ChaosFindings, ConfigureFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  struct Case {
    const char *what;
    void (*request)(Display *d, Window w, Window other, unsigned int i);
  };
  const Case cases[] = {
      {"moves", [](Display *d, Window w, Window, unsigned int i) { XMoveWindow(d, w, 100 + (int)(i % 64), 100); }},
      {"resizes", [](Display *d, Window w, Window, unsigned int i) { XResizeWindow(d, w, 300 + i % 64, 200); }},
      {"raises and lowers",
       [](Display *d, Window w, Window, unsigned int i) { i % 2 ? XRaiseWindow(d, w) : XLowerWindow(d, w); }},
      {"raises of two windows in turn",
       [](Display *d, Window w, Window other, unsigned int i) { XRaiseWindow(d, i % 2 ? other : w); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Session s("Style * CascadePlacement\n");
    ASSERT_TRUE(s.started) << tail_of(s.wm->err());
    Window w = mapped_window(s.d, 100, 100);
    Window other = mapped_window(s.d, 200, 150);
    ASSERT_TRUE(wait_managed(s.d, w) && wait_managed(s.d, other)) << tail_of(s.wm->err());
    // the pointer over both windows: restacking them brings crossings among the requests
    XWarpPointer(s.d, None, DefaultRootWindow(s.d), 0, 0, 0, 0, 300, 220);
    long before = memory_kb(s.wm->pid(), "VmRSS");
    pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
      for (unsigned int i = 0;; i++)
        c.request(d, w, other, i);
    });
    ASSERT_GT(flood, 0);
    expect_framed_as_events_come(s, w, StructureNotifyMask, ConfigureNotify, c.what);
    // as for border widths: in CI's busy run the moves reached 39 MB over the size before while tarq kept up,
    // where a queue that takes every request grew by gigabytes in seconds
    expect_memory_bounded_after_flood(s, flood, before);

    // the last request alone, then the first, then all of them found queued together
    const unsigned int requests = 1000;
    c.request(s.d, w, other, requests - 1);
    ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
    FrameState last = frame_state(s.d, w, other);
    c.request(s.d, w, other, 0);
    ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
    ASSERT_FALSE(frame_state(s.d, w, other) == last);
    send_while_stopped(s, w, requests, [&](Display *d, Window w, unsigned int i) { c.request(d, w, other, i); });
    ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
    EXPECT_TRUE(frame_state(s.d, w, other) == last);
    EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
  }

  Session s("Style * CascadePlacement\n");
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window w = mapped_window(s.d, 100, 100);
  Window other = mapped_window(s.d, 200, 150);
  ASSERT_TRUE(wait_managed(s.d, w) && wait_managed(s.d, other)) << tail_of(s.wm->err());
  unsigned int width_before = frame_state(s.d, w, other).width;
  XSizeHints hints = {};
  hints.flags = PMaxSize;
  hints.max_width = 320;
  hints.max_height = 400;
  XSetWMNormalHints(s.d, w, &hints);
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  send_while_stopped(s, w, 1, [&](Display *d, Window w, unsigned int) {
    XResizeWindow(d, w, 350, 200);
    hints.max_width = 400;
    XSetWMNormalHints(d, w, &hints);
    XResizeWindow(d, w, 390, 200);
  });
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(s.d, w, &wa));
  EXPECT_EQ(wa.width, 390) << "frame width before " << width_before;

  // raises of two windows in turn: the one raised last ends on top
  XRaiseWindow(s.d, other);
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  ASSERT_FALSE(frame_state(s.d, w, other).is_above_other);
  send_while_stopped(s, w, 1001,
                     [other](Display *d, Window w, unsigned int i) { XRaiseWindow(d, i % 2 ? other : w); });
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  EXPECT_TRUE(frame_state(s.d, w, other).is_above_other);
}

// A client sends focus events of its own making for its window: only the server tells where the focus is, so
// tarq's active window stays where the focus went, and a stream of them neither delays the framing of another
// client's window nor grows tarq's memory.
TEST(ChaosFindings, FocusEventsSentByClientsAreIgnored)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  Window a = mapped_window(s.d, 100, 100);
  Window b = mapped_window(s.d, 500, 100);
  ASSERT_TRUE(wait_managed(s.d, a) && wait_managed(s.d, b)) << tail_of(s.wm->err());
  auto send_focus = [](Display *d, Window w, int type) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xfocus.type = type;
    ev.xfocus.window = w;
    ev.xfocus.mode = NotifyNormal;
    ev.xfocus.detail = NotifyNonlinear;
    XSendEvent(d, w, False, FocusChangeMask, &ev);
  };
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (;;) {
      send_focus(d, a, FocusOut);
      send_focus(d, b, FocusIn);
    }
  });
  ASSERT_GT(flood, 0);
  expect_framed_as_events_come(s, b, FocusChangeMask, FocusIn, "focus events");
  expect_memory_bounded_after_flood(s, flood, before);

  // the focus is given to a; the events that say it went to b change nothing
  XSetInputFocus(s.d, a, RevertToPointerRoot, CurrentTime);
  XSync(s.d, False);
  ASSERT_TRUE(tarq_test::round_trips_until(s.d, [&] { return active_window(s.d) == a; }, 10000))
      << tail_of(s.wm->err());
  send_focus(s.d, a, FocusOut);
  send_focus(s.d, b, FocusIn);
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  EXPECT_EQ(active_window(s.d), a);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// A client warps the pointer between two windows without pause while the focus follows the mouse: an entry
// that the queue says the pointer has left again costs tarq nothing (a focus refresh is a server grab and
// round trips), so a window of another client is framed while it goes on, tarq's memory stays bounded,
// and the focus ends in the window where the pointer comes to rest.
TEST(ChaosFindings, PointerWarpFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s("Style * CascadePlacement, MouseFocus\n");
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  // away from the top left, where the windows framed meanwhile are placed
  Window a = mapped_window(s.d, 600, 700);
  Window b = mapped_window(s.d, 950, 700);
  ASSERT_TRUE(wait_managed(s.d, a) && wait_managed(s.d, b)) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (;;) {
      XWarpPointer(d, None, a, 0, 0, 0, 0, 150, 100);
      XWarpPointer(d, None, b, 0, 0, 0, 0, 150, 100);
    }
  });
  ASSERT_GT(flood, 0);
  expect_framed_as_events_come(s, a, EnterWindowMask, EnterNotify, "entries");
  expect_memory_bounded_after_flood(s, flood, before);

  auto frame_under_pointer = [&] {
    Window root, child = None;
    int rx, ry, x, y;
    unsigned int mask;
    XQueryPointer(s.d, DefaultRootWindow(s.d), &root, &child, &rx, &ry, &x, &y, &mask);
    return child;
  };
  auto focus_under_pointer = [&] {
    Window active = active_window(s.d);
    return active != None && frame_of(s.d, active) == frame_under_pointer();
  };
  using wmtest::hex;
  EXPECT_TRUE(tarq_test::round_trips_until(s.d, focus_under_pointer, 10000))
      << "active window " << hex(active_window(s.d)) << " in frame " << hex(frame_of(s.d, active_window(s.d)))
      << ", frame under the pointer " << hex(frame_under_pointer()) << " (A's " << hex(frame_of(s.d, a)) << ", B's "
      << hex(frame_of(s.d, b)) << ")\n"
      << tail_of(s.wm->err());
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// A client asks for a conversion of tarq's selection without pause: tarq keeps so many questions of one
// requestor queued and drops the rest, so a window of another client is framed while it goes on, tarq's
// memory stays bounded, and another client's question is answered afterwards. On a busy machine tarq's
// high-water mark has reached 17 MB over the size before while it kept up: hence the bound of memory, far
// below the gigabytes of a queue that takes every question.
TEST(ChaosFindings, SelectionQuestionFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  // a window framed shows that start-up is over
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 100, 100))) << tail_of(s.wm->err());
  Window requestor = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), -10, -10, 1, 1, 0, 0, 0);
  XSync(s.d, False);
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    Atom wm_s = XInternAtom(d, "WM_S0", False);
    Atom timestamp = XInternAtom(d, "TIMESTAMP", False);
    for (;;)
      XConvertSelection(d, wm_s, timestamp, timestamp, requestor, CurrentTime);
  });
  ASSERT_GT(flood, 0);
  expect_framed_as_events_come(s, requestor, PropertyChangeMask, PropertyNotify, "answers");
  expect_memory_bounded_after_flood(s, flood, before);
  EXPECT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// A client maps and unmaps its window without pause: each map is a request to tarq while the window stays
// unmapped, and one queued asks for all the later ones ask, so tarq keeps one for the window and a window of
// another client is framed while the flood goes on, with tarq's memory bounded; the window is managed when it
// is mapped afterwards. A withdrawal between two maps keeps the second: the window ends managed. The bound is
// the optimised build's; the memory's leaves room for a busy machine, as the selection flood's does.
TEST(ChaosFindings, MapFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time bound is for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  // a window framed shows that start-up is over
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 100, 100))) << tail_of(s.wm->err());
  Window w = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 600, 600, 200, 100, 0, 0, 0xffffff);
  XSync(s.d, False);
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [&](Display *d) {
    for (;;) {
      XMapWindow(d, w);
      XUnmapWindow(d, w);
    }
  });
  ASSERT_GT(flood, 0);
  for (int changes : {100, 1000}) {
    EXPECT_TRUE(property_changed(s.srv.display(), w, "WM_STATE", changes, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(changes) + " changes of its state");
  }
  expect_memory_bounded_after_flood(s, flood, before);
  XMapWindow(s.d, w);
  EXPECT_TRUE(wait_managed(s.d, w)) << tail_of(s.wm->err());

  // map, withdraw and map again, all read by tarq at once
  Window v = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 300, 600, 200, 100, 0, 0, 0xffffff);
  XMapWindow(s.d, v);
  XWithdrawWindow(s.d, v, DefaultScreen(s.d));
  XMapWindow(s.d, v);
  XFlush(s.d);
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
  EXPECT_NE(parent_of(s.d, v), DefaultRootWindow(s.d));
  EXPECT_EQ(wm_state_of(s.d, v), NormalState);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// Waits until the memory tarq holds (VmRSS) is at most bound_kb, up to timeout_ms, a new window framed each
// 200 ms meanwhile (tarq gives freed heap back once it goes idle after handling events); the last reading.
long memory_settled(Session &s, long bound_kb, int timeout_ms)
{
  long now = memory_kb(s.wm->pid(), "VmRSS");
  auto t0 = std::chrono::steady_clock::now();
  while (now > bound_kb && std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(timeout_ms)) {
    XEvent ev;
    wmtest::wait_event(s.d, &ev, [](const XEvent &, void *) { return false; }, nullptr, 200);
    now = memory_kb(s.wm->pid(), "VmRSS");
  }
  return now;
}

} // namespace

namespace {

// Creates, maps and destroys count windows one after another (without end when count is negative), then waits
// until the server has carried it all out.
void create_map_destroy(Display *d, long count)
{
  for (long i = 0; count < 0 || i < count; i++) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 50, 50, 0, 0, 0);
    XMapWindow(d, w);
    XDestroyWindow(d, w);
  }
  XSync(d, False);
}

} // namespace

// A client creates, maps and destroys windows without pause: a map request whose window's destruction is
// queued behind it asks tarq for nothing (each would cost a round trip to learn that the window is gone, and
// every other client's windows waited behind them), and what the flood queues is bounded meanwhile, so a
// window of another client is framed while it goes on and tarq's memory comes back to what it was. Before,
// 200,000 windows delayed every other window by seconds, grew tarq by a hundred megabytes for good and reached a
// high-water mark of gigabytes. A tarq that falls behind on a busy machine reads what the server kept for it at
// once, and its high-water mark has reached 85 MB: the high-water mark has the bound of every flood, and the
// memory after it that of its own. The bounds are the optimised build's.
TEST(ChaosFindings, CreateMapDestroyFloodDelaysNoOtherClient)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time and memory bounds are for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  // a window framed shows that start-up is over
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 100, 100))) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  pid_t flood = start_flood(s.srv.display(), [](Display *d) { create_map_destroy(d, -1); });
  ASSERT_GT(flood, 0);
  for (int windows : {20000, 200000}) {
    EXPECT_TRUE(windows_created(s.srv.display(), windows, 20000));
    expect_framed_during_flood(s, "after " + std::to_string(windows) + " windows");
  }
  expect_memory_bounded_after_flood(s, flood, before);
  Framing after = sentinel_framing(s.d, s.wm->pid(), 30000);
  EXPECT_TRUE(after.framed) << tail_of(s.wm->err());
  EXPECT_LT(after.cpu_ms, 1000) << "framed after the flood in " << after.wall_ms << " ms";
  long settled = memory_settled(s, before + 10 * 1024, 10000);
  printf("tarq memory: %ld kB before the flood, %ld kB after it\n", before, settled);
  EXPECT_LT(settled, before + 10 * 1024);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

// The same flood while tarq is stopped: when it goes on, it reads the whole backlog that the server kept for it
// at its first wait, a map request and a destruction for each window, and Xlib's queue is as long as that for a
// moment. Once the flood is over, tarq frames a new window at once and its memory comes back to what it was.
TEST(ChaosFindings, CreateMapDestroyFloodWhileStoppedLeavesNoMemoryBehind)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time and memory bounds are for the optimised build";
#endif
  Session s;
  ASSERT_TRUE(s.started) << tail_of(s.wm->err());
  ASSERT_TRUE(wait_managed(s.d, mapped_window(s.d, 100, 100))) << tail_of(s.wm->err());
  long before = memory_kb(s.wm->pid(), "VmRSS");
  kill(s.wm->pid(), SIGSTOP);
  // so many windows and no more, whatever the machine's load: the backlog, and what its reading leaves, are
  // the same in every run
  pid_t flood = start_flood(s.srv.display(), [](Display *d) { create_map_destroy(d, 200000); });
  ASSERT_GT(flood, 0);
  int status = -1;
  waitpid(flood, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  kill(s.wm->pid(), SIGCONT);
  Framing after = sentinel_framing(s.d, s.wm->pid(), 30000);
  EXPECT_TRUE(after.framed) << tail_of(s.wm->err());
  printf("after 200000 windows made while tarq was stopped: framed in %ld ms, tarq %ld ms\n", after.wall_ms,
         after.cpu_ms);
  long settled = memory_settled(s, before + 10 * 1024, 10000);
  printf("tarq memory: %ld kB before the flood, high-water mark %ld kB, %ld kB after it\n", before,
         memory_kb(s.wm->pid(), "VmHWM"), settled);
  EXPECT_LT(settled, before + 10 * 1024);
  EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
}

namespace {

// Asks tarq, as a client does, for a move or resize of w in the direction, the pointer at the root's origin.
void send_move_resize(Display *d, Window w, long direction)
{
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[2] = direction;
  ev.xclient.data.l[4] = 1;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XSync(d, False);
}

// Maps a new window and waits until it is framed, up to timeout_ms, pressing and releasing Shift (which moves
// nothing) every 200 ms meanwhile: a keyboard operation that keys keep going would hold the framing for good.
bool framed_while_keys_come(Session &s, int timeout_ms)
{
  Window w = XCreateSimpleWindow(s.d, DefaultRootWindow(s.d), 100, 100, 300, 200, 0, 0, 0xffffff);
  XMapWindow(s.d, w);
  XSync(s.d, False);
  KeyCode shift = XKeysymToKeycode(s.d, XK_Shift_L);
  auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(timeout_ms)) {
    if (parent_of(s.d, w) != DefaultRootWindow(s.d) && wm_state_of(s.d, w) == NormalState)
      return true;
    XTestFakeKeyEvent(s.d, shift, True, CurrentTime);
    XTestFakeKeyEvent(s.d, shift, False, CurrentTime);
    XEvent ev;
    wmtest::wait_event(s.d, &ev, [](const XEvent &, void *) { return false; }, nullptr, 200);
  }
  return false;
}

} // namespace

// A client asks for a move or resize of its window by keyboard (directions 10 and 9), which grabs the keyboard
// and holds every other window unframed until a key ends it. One asked for a window without the focus is
// refused: the keys go to the focused window, and a new window is framed while keys come. One for the focused
// window that no key or button moves ends after 5 s as Escape would: the window is where it was, the keyboard
// (and the server, which an outline holds) is free, and the window mapped meanwhile is framed. The opaque
// cases come first: an outline that is never ended holds the server, and every request of the test with it.
TEST(ChaosFindings, KeyboardMoveRequestsHoldNoOtherClient)
{
  struct Case {
    long direction;
    const char *config;
  } cases[] = {
      {10, "Style * CascadePlacement\nOpaqueMoveSize unlimited\n"},
      {9, "Style * CascadePlacement, ResizeOpaque\n"},
      {10, "Style * CascadePlacement\nOpaqueMoveSize 0\n"},
      {9, "Style * CascadePlacement, ResizeOutline\n"},
  };
  for (const Case &c : cases) {
    long direction = c.direction;
    SCOPED_TRACE(c.config);
    SCOPED_TRACE(direction);
    Session s(c.config);
    ASSERT_TRUE(s.started) << tail_of(s.wm->err());
    Window focused = mapped_window(s.d, 100, 100);
    Window other = mapped_window(s.d, 600, 100);
    ASSERT_TRUE(wait_managed(s.d, focused) && wait_managed(s.d, other)) << tail_of(s.wm->err());
    auto give_focus = [&] {
      XSetInputFocus(s.d, focused, RevertToPointerRoot, CurrentTime);
      XSync(s.d, False);
      return tarq_test::round_trips_until(s.d, [&] { return active_window(s.d) == focused; }, 10000);
    };
    ASSERT_TRUE(give_focus()) << tail_of(s.wm->err());

    send_move_resize(s.d, other, direction);
    EXPECT_TRUE(framed_while_keys_come(s, 10000)) << "a keyboard operation of a window without the focus";

    // (the window framed may have taken the focus)
    ASSERT_TRUE(give_focus()) << tail_of(s.wm->err());
    Window root;
    int x0, y0, x1, y1;
    unsigned int w0, h0, w1, h1, border, depth;
    ASSERT_TRUE(XGetGeometry(s.d, frame_of(s.d, focused), &root, &x0, &y0, &w0, &h0, &border, &depth));
    Connection watch(s.srv.display());
    XSelectInput(watch.d, DefaultRootWindow(watch.d), SubstructureNotifyMask);
    XSync(watch.d, False);
    auto asked = std::chrono::steady_clock::now();
    send_move_resize(s.d, focused, direction);
    // the operation shows its size or position window, tarq's own child of the root, as it starts
    auto is_root_child_map = [](const XEvent &e, void *) {
      return e.type == MapNotify && e.xmap.event == DefaultRootWindow(e.xmap.display);
    };
    XEvent shown;
    ASSERT_TRUE(wmtest::wait_event(watch.d, &shown, is_root_child_map, nullptr, 10000)) << tail_of(s.wm->err());
    Framing f = sentinel_framing(s.d, s.wm->pid(), 30000);
    // (an outline holds the server, and the new window's creation with it)
    long since_asked =
        (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
    printf("direction %ld: a window mapped meanwhile framed in %ld ms, %ld ms after the request\n", direction,
           f.wall_ms, since_asked);
    EXPECT_TRUE(f.framed) << tail_of(s.wm->err());
    ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << tail_of(s.wm->err());
    ASSERT_TRUE(XGetGeometry(s.d, frame_of(s.d, focused), &root, &x1, &y1, &w1, &h1, &border, &depth));
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(h1, h0);
    EXPECT_EQ(XGrabKeyboard(s.d, DefaultRootWindow(s.d), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XUngrabKeyboard(s.d, CurrentTime);
    EXPECT_TRUE(s.wm->alive()) << tail_of(s.wm->err());
  }
}
