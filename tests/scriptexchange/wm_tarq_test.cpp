// The script module's exchanges under the built window manager: a child script's message to its parent, and a
// swallowed program.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::count_of;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// Windows come and go while the test walks the tree: a vanished one is skipped.
int ignore_errors(Display *, XErrorEvent *) { return 0; }

// Each test gets its own temporary home and X connection. env() points HOME and TARQ_USERDIR at
// that home, so the window manager reads the scripts and cfg that the test writes there.
struct ExchangeUnderTarq : ::testing::Test {
  TempDir home;
  Display *d = nullptr;
  void SetUp() override
  {
    d = XOpenDisplay(tarq_test::default_display().c_str());
    // The handler is process-wide. Xlib's default one would exit the test on the first BadWindow;
    // with this one a failed request just returns zero and the caller goes on.
    XSetErrorHandler(ignore_errors);
  }
  void TearDown() override { XCloseDisplay(d); }
  std::map<std::string, std::string> env()
  {
    return {{"HOME", home.path}, {"TARQ_USERDIR", home.path}, {"LC_ALL", "C"}, {"SESSION_MANAGER", ""}};
  }
  // The windows under w (w included) whose WM_CLASS instance is name.
  void find(Window w, const std::string &name, std::vector<Window> *out)
  {
    // Xlib allocates both strings, so both are freed even when the name does not match.
    XClassHint ch;
    if (XGetClassHint(d, w, &ch)) {
      if (name == ch.res_name)
        out->push_back(w);
      XFree(ch.res_name);
      XFree(ch.res_class);
    }
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    // A window that vanished ends only its own branch; matches already in out stay.
    if (!XQueryTree(d, w, &root, &parent, &kids, &n))
      return;
    for (unsigned int i = 0; i < n; i++)
      find(kids[i], name, out);
    if (kids)
      XFree(kids);
  }
  Window parent_of(Window w)
  {
    // parent starts at 0, so a failed query returns 0, which equals no real window.
    Window root, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    XQueryTree(d, w, &root, &parent, &kids, &n);
    if (kids)
      XFree(kids);
    return parent;
  }
};

TEST_F(ExchangeUnderTarq, AChildsMessageReachesItsParentExactlyOnce)
{
  // Init keeps the launched child's handle in $c, and PeriodicTasks polls it. An empty poll gives
  // "No message" and echoes nothing, so each "got=" line stands for one received message.
  home.write("p.tqs", "WindowSize 60 60\nWindowPosition 0 0\nFont fixed\n"
                      "Init\nBegin\nSet $c = (LaunchScript {child.tqs ping})\nEnd\n"
                      "PeriodicTasks\nBegin\nSet $m = (ReceivFromScript $c)\n"
                      "If $m <> {No message} Then\nDo {Echo got=} $m\nEnd\n");
  // The child addresses its launcher as 0 and adds its first argument, so "ping" gives "hello from
  // ping".
  home.write("child.tqs", "WindowSize 60 60\nWindowPosition 0 0\nFont fixed\n"
                          "Init\nBegin\nSendToScript 0 {hello from } (GetScriptArgument 1)\nEnd\n");
  home.write("cfg", "Style * CascadePlacement\nModule TarqScript p.tqs\n");
  WmProcess wm({"-f", home.path + "/cfg"}, env());
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: got=hello from ping\n", 5000)) << wm.err();
  // Two more periodic runs find nothing more.
  EXPECT_FALSE(wm.wait_stderr("[tarq][Echo]: got=", 2500, 2)) << wm.err();
  wm.kill_now(SIGTERM);
  wm.wait_exit();
}

// Accepts every event, because the loops use events mainly as a wake-up and then look at the
// windows again.
bool any_event(const XEvent &, void *) { return true; }

TEST_F(ExchangeUnderTarq, ASwallowedProgramSitsInTheScriptWindowAndEndsWithIt)
{
  // This xclock runs before the window manager and has the same name, swx, as the one the script
  // starts. The script must take in its own and leave this one alone.
  pid_t old_clock = fork();
  if (old_clock == 0) {
    execlp("xclock", "xclock", "-name", "swx", "-geometry", "40x40+300+300", (char *)nullptr);
    // Reached only if execlp fails; _exit keeps the forked copy from running the test program's
    // exit handlers.
    _exit(127);
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  std::vector<Window> clocks;
  XEvent ev;
  while (clocks.empty() && wmtest::wait_event(d, &ev, any_event, nullptr, 5000))
    find(DefaultRootWindow(d), "swx", &clocks);
  ASSERT_EQ(clocks.size(), 1u);
  Window old_win = clocks[0];

  home.write("s.tqs", "WindowSize 100 100\nWindowPosition 0 0\nFont fixed\n"
                      "Widget 1\nProperty\nType SwallowExec\nTitle {swx}\nSwallowExec {Exec xclock -name swx}\n"
                      "Position 20 20\nSize 10 10\nMain\nCase message of\n9 :\nBegin\nQuit\nEnd\nEnd\n");
  // F5 sends message 9 to widget 1, whose case 9 runs Quit.
  home.write("cfg", "Style * CascadePlacement\nKey F5 A A SendToModule TarqScript SendString 1 9\nModule TarqScript s.tqs\n");
  WmProcess wm({"-f", home.path + "/cfg"}, env());
  // Waits for the new clock inside the script's window.
  Window script = 0, clock = 0;
  // Both clocks match swx, so the parent window tells them apart. The round limit ends the search
  // even if unrelated events keep arriving.
  for (int round = 0; !clock && round < 500; round++) {
    std::vector<Window> s, c;
    find(DefaultRootWindow(d), "s.tqs", &s);
    find(DefaultRootWindow(d), "swx", &c);
    for (Window w : c)
      if (!s.empty() && parent_of(w) == s[0]) {
        script = s[0];
        clock = w;
      }
    if (!clock && !wmtest::wait_event(d, &ev, any_event, nullptr, 5000))
      break;
    // The root's mask reports only its direct children, so changes inside the script window need a
    // selection of their own.
    if (!s.empty())
      XSelectInput(d, s[0], SubstructureNotifyMask);
  }
  ASSERT_TRUE(clock) << wm.err();
  // The script gives the window its place, size and border after it has taken it in: the test waits for them.
  XSelectInput(d, clock, StructureNotifyMask);
  // The script asks for 10 by 10, yet the clock is expected at 30 by 30, at 20,20 without a
  // border.
  const std::vector<int> want = {30, 30, 20, 20, 0, IsViewable};
  std::vector<int> seen;
  XWindowAttributes a;
  do {
    ASSERT_TRUE(XGetWindowAttributes(d, clock, &a));
    seen = {a.width, a.height, a.x, a.y, a.border_width, a.map_state};
  } while (seen != want && wmtest::wait_event(d, &ev, any_event, nullptr, 10000));
  EXPECT_EQ(seen, want);
  EXPECT_NE(parent_of(old_win), script);

  // Case 9 of the widget ends the script, which ends the embedded program and no other.
  XSelectInput(d, clock, StructureNotifyMask);
  // The server must have handled the selection before xdotool, on another connection, triggers the
  // quit; otherwise the DestroyNotify could be missed.
  XSync(d, False);
  ASSERT_EQ(system(("DISPLAY=" + tarq_test::default_display() + " xdotool key F5").c_str()), 0);
  bool destroyed = false;
  while (!destroyed && wmtest::wait_event(d, &ev, any_event, nullptr, 5000))
    destroyed = ev.type == DestroyNotify && ev.xdestroywindow.window == clock;
  EXPECT_TRUE(destroyed) << wm.err();
  // With WNOHANG, 0 means the child is still running; an ended one would give its pid.
  EXPECT_EQ(waitpid(old_clock, nullptr, WNOHANG), 0);
  ASSERT_TRUE(XGetWindowAttributes(d, old_win, &a));
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(count_of(wm.err(), "TarqScript"), 0) << wm.err();
  wm.kill_now(SIGTERM);
  wm.wait_exit();
  // The old clock is the test's own child, so it is ended and reaped here.
  kill(old_clock, SIGTERM);
  waitpid(old_clock, nullptr, 0);
}

} // namespace
