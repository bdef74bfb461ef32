// Key bindings by the focused window, and the focus packets that follow focus changes between clients.
#include "events_fixture.h"

#include <X11/keysym.h>

#include <unistd.h>
#include <vector>

using events_test::run;
using events_test::Session;
using wmtest::ClientWindow;

namespace {

const unsigned long M_FOCUS_CHANGE = 0x40;

// Focuses w and waits until the module has heard a focus change to it (count times in all).
bool focus_and_wait(Session &s, Window w, int count)
{
  run("xdotool windowfocus --sync " + std::to_string(w));
  return s.wait_packet(M_FOCUS_CHANGE, w, count);
}

// Asks the server (a round trip every 10 ms) until w has the input focus.
bool wait_input_focus(Display *d, Window w)
{
  for (int i = 0; i < 500; i++) {
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    if (focus == w)
      return true;
    usleep(10000);
  }
  return false;
}

} // namespace

// A key bound anywhere runs anywhere; a window-context key runs with the focus in the client, one restricted to
// another window's name does not, and the marker pressed last shows that every earlier key was handled.
TEST(EventsKeys, WindowBindingsFollowTheFocusedWindow)
{
  Session s("Key F12 A N Echo any\n"
            "Key F11 W N Echo win\n"
            "Key (NoSuch) F10 W N Echo no\n"
            "Key F9 A N Echo marker\n");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "typed", 200, 150, 300, 200, KeyPressMask);
  ASSERT_TRUE(c.ok()) << s.err();

  run("xdotool key F12");
  ASSERT_TRUE(focus_and_wait(s, c.w, 1)) << s.err();
  run("xdotool key F11 F10 F12 F9");
  ASSERT_TRUE(s.wm->wait_stderr("[tarq][Echo]: marker\n")) << s.err();
  std::string err = s.err();
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: any\n"), 2) << err;
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: win\n"), 1) << err;
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: no\n"), 0) << err;
  // The unbound key reached the focused client, as a synthetic event; the bound ones did not.
  XSync(s.d, False);
  int f10 = 0, bound = 0;
  for (XEvent ev; XCheckTypedWindowEvent(s.d, c.w, KeyPress, &ev);) {
    KeySym ks = XLookupKeysym(&ev.xkey, 0);
    if (ks == XK_F10 && ev.xkey.send_event)
      f10++;
    if (ks == XK_F11 || ks == XK_F12)
      bound++;
  }
  EXPECT_EQ(f10, 1);
  EXPECT_EQ(bound, 0);
  EXPECT_TRUE(s.wm->alive());
}

// Every change of the focused client is announced once with its client and frame; the focus coming back to a
// client from its own subwindow is no change and announces nothing.
TEST(EventsFocus, EachFocusChangeIsAnnouncedOnce)
{
  Session s("");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow a(s.d, "first", 50, 50, 200, 150, 0);
  ClientWindow b(s.d, "second", 400, 300, 200, 150, 0);
  ASSERT_TRUE(a.ok() && b.ok()) << s.err();
  Window inner = XCreateSimpleWindow(s.d, a.w, 10, 10, 50, 50, 0, 0, 0);
  XMapWindow(s.d, inner);
  XSync(s.d, False);

  // A newly mapped window may take the focus: let that settle and be announced before counting.
  if (wait_input_focus(s.d, b.w)) {
    ASSERT_TRUE(s.wait_packet(M_FOCUS_CHANGE, b.w, 1)) << s.err();
  }
  auto count_for = [&](Window w) {
    int n = 0;
    for (auto &p : s.packets_of(M_FOCUS_CHANGE))
      if (p.body.size() >= 2 && p.body[0] == w)
        n++;
    return n;
  };
  size_t base = s.packets_of(M_FOCUS_CHANGE).size();
  int a0 = count_for(a.w), b0 = count_for(b.w);

  ASSERT_TRUE(focus_and_wait(s, a.w, a0 + 1)) << s.err();
  ASSERT_TRUE(focus_and_wait(s, b.w, b0 + 1)) << s.err();
  ASSERT_TRUE(focus_and_wait(s, a.w, a0 + 2)) << s.err();
  run("xdotool windowfocus --sync " + std::to_string(inner));
  run("xdotool windowfocus --sync " + std::to_string(a.w));
  ASSERT_TRUE(focus_and_wait(s, b.w, b0 + 2)) << s.err();

  std::vector<std::pair<Window, Window>> seen;
  auto all = s.packets_of(M_FOCUS_CHANGE);
  for (size_t i = base; i < all.size(); i++)
    if (all[i].body.size() >= 2 && (all[i].body[0] == a.w || all[i].body[0] == b.w))
      seen.emplace_back(all[i].body[0], all[i].body[1]);
  std::vector<std::pair<Window, Window>> want = {{a.w, a.frame}, {b.w, b.frame}, {a.w, a.frame}, {b.w, b.frame}};
  EXPECT_EQ(seen, want) << s.err();
  EXPECT_TRUE(s.wm->alive());
}

// An unmanaged window that takes the focus is announced with no frame (unless the workaround for flickering Qt
// dialogs keeps quiet about it); when it loses the focus again, the focus goes back to the client that had it,
// and that is announced.
TEST(EventsFocus, AFocusStolenByAnUnmanagedWindowIsGivenBack)
{
  struct Case {
    const char *option;
    bool announces_popup;
  } cases[] = {{"off", true}, {"on", false}};
  for (const Case &k : cases) {
    Session s(std::string("BugOpts FlickeringQtDialogsWorkaround ") + k.option + "\n");
    ASSERT_TRUE(s.started()) << s.err();
    // the pointer stays on the root, away from both windows
    run("xdotool mousemove 5 5");
    ClientWindow a(s.d, "owner", 50, 50, 200, 150, 0);
    ASSERT_TRUE(a.ok()) << s.err();
    XSetWindowAttributes attr;
    attr.override_redirect = True;
    Window popup = XCreateWindow(s.d, DefaultRootWindow(s.d), 600, 450, 80, 60, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect, &attr);
    XSelectInput(s.d, popup, StructureNotifyMask);
    XMapWindow(s.d, popup);
    XEvent ev;
    auto is_mapped = [](const XEvent &e, void *arg) {
      return e.type == MapNotify && e.xmap.window == *(Window *)arg;
    };
    ASSERT_TRUE(wmtest::wait_event(s.d, &ev, is_mapped, &popup, 5000));

    // the manager has seen the popup mapped before it sees this focus change
    ASSERT_TRUE(focus_and_wait(s, a.w, 1)) << s.err();
    run("xdotool windowfocus --sync " + std::to_string(popup));
    XUnmapWindow(s.d, popup);
    XFlush(s.d);
    ASSERT_TRUE(s.wait_packet(M_FOCUS_CHANGE, a.w, 2)) << k.option << "\n" << s.err();

    std::vector<std::pair<Window, Window>> seen;
    for (auto &p : s.packets_of(M_FOCUS_CHANGE))
      if (p.body.size() >= 2 && (p.body[0] == a.w || p.body[0] == popup))
        seen.emplace_back(p.body[0], p.body[1]);
    std::vector<std::pair<Window, Window>> want = {{a.w, a.frame}, {a.w, a.frame}};
    if (k.announces_popup)
      want.insert(want.begin() + 1, {popup, None});
    EXPECT_EQ(seen, want) << k.option << "\n" << s.err();
    EXPECT_TRUE(wait_input_focus(s.d, a.w)) << k.option;
    EXPECT_TRUE(s.wm->alive());
  }
}
