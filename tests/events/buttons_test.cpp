// Mouse bindings on the root, the title and the client window, clicks replayed to the application, and the pointer left free.
#include "events_fixture.h"

using events_test::run;
using events_test::Session;
using wmtest::ClientWindow;

namespace {

bool wait_button_press(Display *d, Window w)
{
  XEvent ev;
  auto pred = [](const XEvent &e, void *arg) {
    return e.type == ButtonPress && e.xbutton.window == *(Window *)arg;
  };
  return wmtest::wait_event(d, &ev, pred, &w, 5000);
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
