// Tests of window targeting: pointer steering by keys with edge defects, picking a window, finding client windows.
#include <poll.h>
#include <gtest/gtest.h>

#include "xserver.h"

#include "Target.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace {

class Targeting : public ::testing::Test {
protected:
  // The keypad keys of this keymap give their cursor symbols in column 0; spare keycodes
  // carry the digit symbols there, as keyboards without that keypad layer do.
  static void SetUpTestSuite()
  {
    tarq_test::default_display();
    int status = -1;
    tarq_test::run_capture("xmodmap -e 'keycode 93 = KP_7' -e 'keycode 97 = KP_3' -e 'keycode 103 = KP_6'", &status);
    ASSERT_EQ(status, 0);
  }
  void SetUp() override
  {
    dpy = XOpenDisplay(tarq_test::default_display().c_str());
    ASSERT_NE(dpy, nullptr);
    root = DefaultRootWindow(dpy);
  }
  void TearDown() override { XCloseDisplay(dpy); }
  void warp(int x, int y)
  {
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
    XSync(dpy, False);
  }
  void pointer(int *x, int *y)
  {
    Window r, c;
    int wx, wy;
    unsigned int m;
    XQueryPointer(dpy, root, &r, &c, x, y, &wx, &wy, &m);
  }
  XEvent key(KeySym sym, unsigned int state)
  {
    XEvent ev = {};
    ev.xkey.type = KeyPress;
    ev.xkey.display = dpy;
    ev.xkey.window = root;
    ev.xkey.root = root;
    ev.xkey.keycode = XKeysymToKeycode(dpy, sym);
    ev.xkey.state = state;
    ev.xkey.same_screen = True;
    pointer(&ev.xkey.x_root, &ev.xkey.y_root);
    ev.xkey.x = ev.xkey.x_root;
    ev.xkey.y = ev.xkey.y_root;
    return ev;
  }
  Display *dpy = nullptr;
  Window root = None;
};

TEST_F(Targeting, KeysMoveThePointerBySteps)
{
  struct {
    KeySym sym;
    unsigned int state;
    int step;
    int dx, dy;
  } cases[] = {
    {XK_Left, ShiftMask, 2, -100, 0},
    {XK_Left, ControlMask, 2, -1, 0},
    {XK_Left, 0, 2, -5, 0},
    {XK_h, ShiftMask | ControlMask, 2, -100, 0},
    {XK_f, 0, 12, 12, 0},
    {XK_KP_6, 0, 5, 5, 0},
    {XK_Up, 0, 7, 0, -7},
    {XK_n, 0, 5, 0, 5},
    {XK_KP_7, 0, 5, -5, -5},
    {XK_KP_3, ControlMask, 50, 1, 1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(XKeysymToString(c.sym));
    warp(500, 400);
    XEvent ev = key(c.sym, c.state);
    tarqlib_keyboard_shortcuts(dpy, 0, &ev, c.step, c.step, nullptr, nullptr, ButtonPress);
    int x, y;
    pointer(&x, &y);
    EXPECT_EQ(x, 500 + c.dx);
    EXPECT_EQ(y, 400 + c.dy);
    EXPECT_EQ(ev.type, MotionNotify);
    EXPECT_EQ(ev.xmotion.x_root, 500 + c.dx);
    EXPECT_EQ(ev.xmotion.y_root, 400 + c.dy);
    EXPECT_EQ(ev.xmotion.x, 500 + c.dx);
  }
}

TEST_F(Targeting, SelectEscapeAndOtherKeys)
{
  warp(300, 300);
  for (KeySym sym : {XK_space, XK_Return, XK_KP_Enter}) {
    XEvent ev = key(sym, 0);
    tarqlib_keyboard_shortcuts(dpy, 0, &ev, 5, 5, nullptr, nullptr, ButtonRelease);
    EXPECT_EQ(ev.type, ButtonRelease) << XKeysymToString(sym);
  }
  XEvent esc = key(XK_Escape, 0);
  esc.type = KeyRelease;
  tarqlib_keyboard_shortcuts(dpy, 0, &esc, 5, 5, nullptr, nullptr, ButtonRelease);
  EXPECT_EQ(esc.type, KeyPress);
  EXPECT_EQ(esc.xkey.keycode, XKeysymToKeycode(dpy, XK_Escape));
  for (KeySym sym : {XK_x, XK_KP_5}) {
    XEvent ev = key(sym, 0);
    tarqlib_keyboard_shortcuts(dpy, 0, &ev, 5, 5, nullptr, nullptr, ButtonRelease);
    EXPECT_EQ(ev.type, KeyPress);
  }
  int x, y;
  pointer(&x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 300);
}

TEST_F(Targeting, PushingAgainstAnEdgeIsPaidBackFirst)
{
  int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0);
  warp(0, 100);
  int xd = 0, yd = 0;
  for (int i = 0; i < 3; i++) {
    XEvent ev = key(XK_Left, 0);
    tarqlib_keyboard_shortcuts(dpy, 0, &ev, 5, 5, &xd, &yd, ButtonPress);
  }
  int x, y;
  pointer(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(xd, -15);
  XEvent right = key(XK_Right, 0);
  tarqlib_keyboard_shortcuts(dpy, 0, &right, 5, 5, &xd, &yd, ButtonPress);
  pointer(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(xd, -10);
  EXPECT_EQ(right.xmotion.x_root, 0);

  // A move that overshoots is cut at the edge; the rest goes into the counter.
  warp(w - 3, h - 2);
  xd = yd = 0;
  XEvent diag = key(XK_KP_3, 0);
  tarqlib_keyboard_shortcuts(dpy, 0, &diag, 5, 5, &xd, &yd, ButtonPress);
  pointer(&x, &y);
  EXPECT_EQ(x, w - 1);
  EXPECT_EQ(y, h - 1);
  EXPECT_EQ(xd, 3);
  EXPECT_EQ(yd, 4);
  XEvent back = key(XK_Left, 0);
  tarqlib_keyboard_shortcuts(dpy, 0, &back, 5, 5, &xd, &yd, ButtonPress);
  pointer(&x, &y);
  EXPECT_EQ(x, w - 3);
  EXPECT_EQ(xd, 0);
  // Without counters the pointer just stops at the edge.
  warp(2, 2);
  XEvent up = key(XK_Up, ShiftMask);
  tarqlib_keyboard_shortcuts(dpy, 0, &up, 5, 5, nullptr, nullptr, ButtonPress);
  pointer(&x, &y);
  EXPECT_EQ(y, 0);
}

// Runs the picker in a child process and drives it from here once its pointer grab
// is in force; returns the picked window as the child reports it.
Window pick(Display *dpy, const std::vector<std::string> &before, const std::vector<std::string> &after,
            int return_subwindow)
{
  const std::string display = tarq_test::default_display();
  for (auto &cmd : before)
    tarq_test::run_capture(cmd);
  int fds[2];
  if (pipe(fds) != 0)
    return (Window)-1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Display *d = XOpenDisplay(display.c_str());
    Window w = (Window)-1;
    if (d)
      tarqlib_get_target_window(d, 0, "Picker", &w, return_subwindow);
    ssize_t n = write(fds[1], &w, sizeof(w));
    (void)n;
    _exit(0);
  }
  close(fds[1]);
  // The child's grab is in force when ours is refused. Between two tries the pointer is left free for a
  // while (the child's pipe is watched meanwhile): a test descheduled while it holds its own grab must not use
  // up the child's few tries of its grab.
  for (;;) {
    int status = XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                              None, None, CurrentTime);
    if (status != GrabSuccess)
      break;
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
    struct pollfd pfd = {fds[0], POLLIN, 0};
    if (poll(&pfd, 1, 20) > 0)
      break;
  }
  for (auto &cmd : after)
    tarq_test::run_capture(cmd);
  Window w = (Window)-1;
  ssize_t n = read(fds[0], &w, sizeof(w));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(n, (ssize_t)sizeof(w));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return w;
}

TEST_F(Targeting, PickingByMouseAndKeyboard)
{
  Window top = XCreateSimpleWindow(dpy, root, 100, 100, 200, 200, 0, 0, 0);
  XMapWindow(dpy, top);
  XSync(dpy, False);

  EXPECT_EQ(pick(dpy, {"xdotool mousemove 150 150"}, {"xdotool click 1"}, 1), top);
  EXPECT_EQ(pick(dpy, {"xdotool mousemove 150 150"}, {"xdotool click 1"}, 0), root);
  EXPECT_EQ(pick(dpy, {"xdotool mousemove 20 20"}, {"xdotool click 3"}, 1), root); // nothing under the pointer
  // Keys steer the pointer onto the window, Return selects it.
  EXPECT_EQ(pick(dpy, {"xdotool mousemove 90 150"}, {"xdotool keydown Shift_L key Right keyup Shift_L", "xdotool key Return"}, 1), top);
  EXPECT_EQ(pick(dpy, {"xdotool mousemove 150 150"}, {"xdotool key Escape"}, 1), (Window)None);
  // The release of a key pressed before the pick started does not select.
  EXPECT_EQ(pick(dpy, {"xdotool mousemove 150 150", "xdotool keydown Return"},
                 {"xdotool keyup Return", "xdotool key Escape"}, 1),
            (Window)None);
  XDestroyWindow(dpy, top);
  XSync(dpy, False);
}

TEST_F(Targeting, ClientWindowIsTheFirstWithWmStateDepthFirst)
{
  Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
  auto make = [&](Window parent) { return XCreateSimpleWindow(dpy, parent, 0, 0, 10, 10, 0, 0, 0); };
  auto mark = [&](Window w) {
    long state[2] = {NormalState, None};
    XChangeProperty(dpy, w, wm_state, wm_state, 32, PropModeReplace, (unsigned char *)state, 2);
  };
  Window frame = make(root);
  Window a = make(frame), b = make(frame); // a is below b in the stacking order
  Window a_child = make(a), b_client = b;
  mark(b_client);
  mark(a_child);
  XSync(dpy, False);
  EXPECT_EQ(tarqlib_client_window(dpy, frame), a_child); // depth first: a's subtree comes before b
  EXPECT_EQ(tarqlib_client_window(dpy, b_client), b_client);
  EXPECT_EQ(tarqlib_client_window(dpy, make(root)), (Window)None);
  XDestroyWindow(dpy, frame);
  XSync(dpy, False);
}

} // namespace
