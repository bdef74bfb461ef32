// Mouse bindings on the root, the title and the client window, clicks replayed to the application, the pointer left free, and the wait for a held button.
#include "events_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

#include "x_tree.h"

using events_test::run;
using events_test::Session;
using wmtest::ClientWindow;
using wmtest::cpu_ticks;

namespace {

bool wait_button_press(Display *d, Window w)
{
  XEvent ev;
  auto pred = [](const XEvent &e, void *arg) {
    return e.type == ButtonPress && e.xbutton.window == *(Window *)arg;
  };
  return wmtest::wait_event(d, &ev, pred, &w, 5000);
}

// A viewable window of the class below a frame of the root, or None.
Window framed_viewable_of_class(Display *d, const char *cls)
{
  for (Window frame : tarq_test::children_of(d, DefaultRootWindow(d))) {
    std::vector<Window> stack = {frame};
    while (!stack.empty()) {
      Window w = stack.back();
      stack.pop_back();
      XClassHint ch;
      if (w != frame && XGetClassHint(d, w, &ch)) {
        bool found = strcmp(ch.res_class, cls) == 0;
        XFree(ch.res_name);
        XFree(ch.res_class);
        XWindowAttributes a;
        if (found && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
          return w;
      }
      for (Window c : tarq_test::children_of(d, w))
        stack.push_back(c);
    }
  }
  return None;
}

} // namespace

// Each click runs the binding of the part it lands on once; a click in the client also reaches the client,
// and after every click another client can grab the pointer (no click leaves it frozen).
TEST(EventsButtons, BindingsRunByContextAndClientClicksAreReplayed)
{
  Session s("Mouse 1 R A Echo root\n"
            "Mouse 1 T A Echo title\n"
            "Mouse 1 W A Echo win\n");
  ASSERT_TRUE(s.started()) << s.err();
  ClientWindow c(s.d, "clicked", 200, 150, 300, 200, ButtonPressMask);
  ASSERT_TRUE(c.ok()) << s.err();
  wmtest::Geo fg = wmtest::geometry_of(s.d, c.frame);

  struct Case {
    const char *name;
    int x, y;
    const char *echo;
  } cases[] = {
      {"root", 20, 20, "[tarq][Echo]: root\n"},
      {"title", fg.x + 60, fg.y + 15, "[tarq][Echo]: title\n"},
      {"client", fg.x + 100, fg.y + 100, "[tarq][Echo]: win\n"},
  };
  for (const Case &k : cases) {
    run("xdotool mousemove " + std::to_string(k.x) + " " + std::to_string(k.y) + " click 1");
    EXPECT_TRUE(s.wm->wait_stderr(k.echo)) << k.name << "\n" << s.err();
    EXPECT_TRUE(wmtest::wait_pointer_free(s.d)) << k.name;
  }
  EXPECT_TRUE(wait_button_press(s.d, c.w)) << "the client click was not replayed";
  std::string err = s.err();
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: root\n"), 1) << err;
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: title\n"), 1) << err;
  EXPECT_EQ(wmtest::count_of(err, "[tarq][Echo]: win\n"), 1) << err;
  EXPECT_TRUE(s.wm->alive());
}

// A stroke drawn with a button held on the root runs the stroke binding of its digit sequence on the release.
TEST(EventsButtons, AStrokeOnTheRootRunsItsBinding)
{
  // without the built-in root menu, the press on the root runs nothing and records the stroke
  Session s("Mouse 1 R A -\n"
            "Stroke 456 1 R N Echo stroke-456\n"
            "Stroke 258 1 R N Echo stroke-258\n");
  ASSERT_TRUE(s.started()) << s.err();
  std::string moves = "xdotool mousemove 100 300 mousedown 1";
  for (int x = 104; x <= 700; x += 4)
    moves += " mousemove " + std::to_string(x) + " 300";
  run(moves + " mouseup 1");
  ASSERT_TRUE(s.wm->wait_stderr("[tarq][Echo]: stroke-456\n")) << s.err();
  EXPECT_EQ(wmtest::count_of(s.err(), "[tarq][Echo]: stroke-258\n"), 0);
  EXPECT_TRUE(wmtest::wait_pointer_free(s.d));
  EXPECT_TRUE(s.wm->alive());
}

// A root binding that starts a transient pager: while the button is still held tarq serves the pager, which reads
// its configuration and gets its window managed and shown; and tarq sleeps while it waits for the release.
TEST(EventsButtons, WhileAButtonIsHeldModulesAreServedAndTarqSleeps)
{
  Session s("Mouse 1 R A Module TarqPager transient 0 1\n"
            "*TarqPager: Font none\n");
  ASSERT_TRUE(s.started()) << s.err();
  run("xdotool mousemove 400 300 mousedown 1");
  EXPECT_TRUE(tarq_test::round_trips_until(s.d, [&] { return framed_viewable_of_class(s.d, "TarqPager") != None; },
                                           10000))
      << s.err();
  Window root, child;
  int rx, ry, wx, wy;
  unsigned int mask = 0;
  XQueryPointer(s.d, DefaultRootWindow(s.d), &root, &child, &rx, &ry, &wx, &wy, &mask);
  EXPECT_TRUE(mask & Button1Mask) << "shown before the release";
  // What tarq uses while the button stays held, over a measured half second; a poll of the pointer would take a
  // good part of a processor.
  long before = cpu_ticks(s.wm->pid());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long used = cpu_ticks(s.wm->pid()) - before;
  long ticks_per_s = sysconf(_SC_CLK_TCK);
  EXPECT_LE(used * 1000 / ticks_per_s, 30) << "milliseconds of CPU in 500 while the button is held";
  // However long the button was held, the pager stays once it is released, takes the pointer and handles the next
  // click: on its second desk it switches there and ends.
  run("xdotool mouseup 1");
  // The click waits for the pager to hold the pointer: until tarq has read the release, its own grab of the wait
  // stays, and a click meanwhile goes to tarq and never reaches the pager. Tarq answers only once out of the wait,
  // which it leaves letting the pointer go; the grab then seen is the pager's.
  ASSERT_TRUE(wmtest::wait_wm_served(s.d)) << s.err();
  ASSERT_TRUE(wmtest::wait_pointer_grabbed_elsewhere(s.d)) << "the pager did not take the pointer\n" << s.err();
  Window pager = framed_viewable_of_class(s.d, "TarqPager");
  ASSERT_NE(pager, None) << s.err();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(s.d, pager, &a));
  int px, py;
  XTranslateCoordinates(s.d, pager, DefaultRootWindow(s.d), 0, 0, &px, &py, &child);
  run("xdotool mousemove " + std::to_string(px + a.width * 3 / 4) + " " + std::to_string(py + a.height / 2) +
      " click 1");
  Atom current = XInternAtom(s.d, "_NET_CURRENT_DESKTOP", False);
  EXPECT_TRUE(tarq_test::round_trips_until(s.d, [&] {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    long desk = -1;
    if (XGetWindowProperty(s.d, DefaultRootWindow(s.d), current, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == Success && data && n == 1)
      desk = ((long *)data)[0];
    if (data)
      XFree(data);
    return desk == 1;
  }, 10000)) << s.err();
  EXPECT_EQ(s.err().find("could not grab pointer"), std::string::npos) << s.err();
  EXPECT_TRUE(s.wm->alive()) << s.err();
}
