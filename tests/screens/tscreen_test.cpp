// Tests of the multi-screen layer: Xinerama and emulated screen lists, lookups, clipping, the "XineramaConfig" line, screen specs and geometry strings.
#include <gtest/gtest.h>

#include "in_child.h"
#include "xserver.h"

#include "TScreen.h"
#include "TEvent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using tarq_test::in_child;
using tarq_test::XServer;

namespace {

struct Rect {
  int x, y, w, h;
  // Field by field equality, so one EXPECT_EQ can check a whole rectangle instead of four separate
  // numbers.
  bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Lets a failed EXPECT_EQ print a rectangle as "1280,0 1280x1024". It sits in the same namespace
// as Rect because googletest finds the operator by argument-dependent lookup.
std::ostream &operator<<(std::ostream &os, const Rect &r)
{
  return os << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

// Fetches the rectangle of one screen selector. The call's own return value goes to rc when the
// caller passes one, since the rectangle alone can't tell a real screen from the whole-display
// fallback. The arg matters for selectors that need a position or an event.
Rect rect_of(tscreen_scr_t scr, int *rc = nullptr, tscreen_scr_arg *arg = nullptr)
{
  // Left uninitialised, so the values a test compares are the ones TScreenGetScrRect wrote.
  Rect r;
  int v = TScreenGetScrRect(arg, scr, &r.x, &r.y, &r.w, &r.h);
  if (rc)
    *rc = v;
  return r;
}

// One 2560x1024 server for the layout cases; each case runs in a fresh child
// process because the layer is set up once per process.
class ScreenLayout : public ::testing::Test {
protected:
  // The server is started once and shared by the cases. What a case changes in the layer stays in
  // its child process, so the next case still starts from a fresh layer on the same server.
  static void SetUpTestSuite() { server = std::make_unique<XServer>(std::vector<std::string>{"-screen", "0", "2560x1024x24"}); }
  // Ends the server with the suite instead of leaving it to the destruction of statics at program
  // exit.
  static void TearDownTestSuite() { server.reset(); }
  // The children call XOpenDisplay(nullptr), which picks the display from the environment, so the
  // shared server has to be made current before a case starts.
  void SetUp() override { server->make_current(); }

  // Opens the display, sets the layer up and makes two emulated 1280x1024
  // screens side by side (Xvfb places +xinerama heads all at 0,0).
  static Display *open_two_heads()
  {
    Display *dpy = XOpenDisplay(nullptr);
    TScreenInit(dpy);
    // Two columns and one row cut the 2560x1024 display into cells 2560 / 2 = 1280 wide and 1024
    // high: screen 0 at x 0 and screen 1 at x 1280. The numbers expected in the cases below rest
    // on this split.
    TScreenConfigureSLSSize(2, 1);
    TScreenSLSOnOff(True);
    TScreenOnOff(True);
    // Pins the primary screen to 0, which shows up as the second number of the configuration line.
    // Cases that need another primary set it after this helper returns.
    TScreenSetPrimaryScreen(0);
    return dpy;
  }

  static std::unique_ptr<XServer> server;
};
std::unique_ptr<XServer> ScreenLayout::server;

TEST_F(ScreenLayout, PointsAndNumbersFindTheirScreen)
{
  in_child([] {
    Display *dpy = open_two_heads();
    EXPECT_EQ(TScreenIsEnabled(), 1);
    tscreen_scr_arg arg;
    arg.xypos.x = 1500;
    arg.xypos.y = 10;
    // x 1500 lies in 1280..2559, the right-hand screen. The id is 2 although rect_of takes 1 for
    // that same screen: the ids returned here run one above the selectors, so the two can't be
    // swapped.
    EXPECT_EQ(TScreenGetScrId(&arg, TSCREEN_XYPOS), 2);
    // A negative coordinate counts back from the far edge of the display: -10 + 2560 = 2550, again
    // on the right-hand screen.
    arg.xypos.x = -10;
    EXPECT_EQ(TScreenGetScrId(&arg, TSCREEN_XYPOS), 2) << "-10 wraps to 2550";
    EXPECT_EQ(rect_of(1), (Rect{1280, 0, 1280, 1024}));
    int rc;
    EXPECT_EQ(rect_of(5, &rc), (Rect{0, 0, 2560, 1024}));
    EXPECT_EQ(rc, 0) << "an unknown screen gives the whole display and says so";
    // The global selector also returns 0, so a return of 0 with the full rectangle does not by
    // itself mean that the screen number was wrong.
    EXPECT_EQ(rect_of(TSCREEN_GLOBAL, &rc), (Rect{0, 0, 2560, 1024}));
    EXPECT_EQ(rc, 0);

    int x0, y0, x1, y1;
    // The window at 1400,100 lies on screen 1, so the result is that screen given as two corners,
    // not as a size. The right edge is 1280 + 1280 = 2560, one past the last pixel.
    TScreenGetResistanceRect(1400, 100, 200, 100, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 1280);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 2560);
    EXPECT_EQ(y1, 1024);

    int x = 10, y = 20;
    // From screen 1 to global coordinates adds the origin of screen 1: 10 + 1280 = 1290, while y
    // gains 0. Both values are changed in place.
    TScreenTranslateCoordinates(nullptr, 1, nullptr, TSCREEN_GLOBAL, &x, &y);
    EXPECT_EQ(x, 1290);
    EXPECT_EQ(y, 20);

    // Covers the columns 1180..1279, so it ends exactly where screen 1 begins and shares no pixel
    // with it.
    rectangle touching = {1180, 0, 100, 10};
    EXPECT_EQ(TScreenIsRectangleOnScreen(nullptr, 1, &touching), 0) << "touching edges do not count";
    EXPECT_EQ(TScreenIsRectangleOnScreen(nullptr, 0, &touching), 1);
    // One pixel wider reaches column 1280, the first of screen 1, and that is enough to count as
    // being on it.
    rectangle across = {1180, 0, 101, 10};
    EXPECT_EQ(TScreenIsRectangleOnScreen(nullptr, 1, &across), 1);
    XCloseDisplay(dpy);
  });
}

TEST_F(ScreenLayout, SupportOffGivesTheWholeDisplayEverywhere)
{
  in_child([] {
    Display *dpy = open_two_heads();
    // Switched off after the two screens were set up, so the case shows that the switch overrides
    // a layout that already exists.
    TScreenOnOff(False);
    EXPECT_EQ(TScreenIsEnabled(), 0);
    // Covers named selectors, both existing screens and a number beyond them. With support off
    // they all give the same rectangle.
    for (tscreen_scr_t s : std::vector<tscreen_scr_t>{TSCREEN_GLOBAL, TSCREEN_PRIMARY, TSCREEN_CURRENT, 0, 1, 5}) {
      int rc;
      EXPECT_EQ(rect_of(s, &rc), (Rect{0, 0, 2560, 1024})) << "selector " << s;
      // Here the return is 1 even for screen 5, whereas with support on an unknown screen returns
      // 0.
      EXPECT_EQ(rc, 1) << "selector " << s;
    }
    int x, y;
    unsigned int w, h;
    // The screen suffix is still parsed but adds no offset: x stays 10, where the two-screen
    // layout gives 1290.
    EXPECT_EQ(TScreenParseGeometry("+10+10@1", &x, &y, &w, &h), XValue | YValue);
    EXPECT_EQ(x, 10);
    // With support off -0 means the right edge of the display itself. With two screens the same
    // string gives -1280.
    EXPECT_EQ(TScreenParseGeometry("-0+0@0", &x, &y, &w, &h), XValue | YValue | XNegative);
    EXPECT_EQ(x, 0);
    XCloseDisplay(dpy);
  });
}

TEST_F(ScreenLayout, GeometryStringsCountFromTheNamedScreen)
{
  in_child([] {
    Display *dpy = open_two_heads();
    struct Row {
      const char *geometry;
      int mask;
      int x, y;
    };
    // TScreenParseGeometry keeps a negative offset relative to the display's far edge and shifts
    // it by the gap to the named screen's edge. Screen 0 ends at 1280 and the display at 2560, so
    // "-0+0@0" gives 1280 - 2560 = -1280. Vertically both screens end at 1024, so -20 stays -20.
    // Positive offsets gain the screen's origin: 10 + 1280 = 1290.
    const Row rows[] = {
        {"+10+10@1", XValue | YValue, 1290, 10},
        // The right edge of screen 1 is the display's right edge.
        {"-0+0@1", XValue | YValue | XNegative, 0, 0},
        {"-0+0@0", XValue | YValue | XNegative, -1280, 0},
        {"+10-20@1", XValue | YValue | YNegative, 1290, -20},
        {"+10+10@g", XValue | YValue, 10, 10},
        {"+10+10@7", XValue | YValue, 10, 10},
        // The largest screen number is a screen beyond those in use; a larger one is no number.
        {"1x1+10+10@2147483647", XValue | YValue | WidthValue | HeightValue, 10, 10},
        {"+10+10@99999999999", XValue | YValue, 10, 10},
    };
    for (const Row &r : rows) {
      // No row expects -1, so an output that the call failed to write shows up as a mismatch.
      int x = -1, y = -1;
      unsigned int w, h;
      EXPECT_EQ(TScreenParseGeometry(r.geometry, &x, &y, &w, &h), r.mask) << r.geometry;
      EXPECT_EQ(x, r.x) << r.geometry;
      EXPECT_EQ(y, r.y) << r.geometry;
    }

    XSizeHints hints;
    memset(&hints, 0, sizeof(hints));
    // PWinGravity is the flag that lets the call replace win_gravity. The later block clears it
    // and finds the gravity unchanged.
    hints.flags = PWinGravity;
    int x, y, w, h;
    // Unlike TScreenParseGeometry, this call turns negative offsets into absolute positions of the
    // window's top left corner: x = 1280 - 0 - 200 = 1080 and y = 1024 - 0 - 100 = 924. The last
    // argument names the fields the caller accepts, and ~0 accepts them all.
    int mask = TScreenGetGeometry("200x100-0-0@0", &x, &y, &w, &h, &hints, ~0);
    EXPECT_EQ(mask, XValue | YValue | WidthValue | HeightValue | XNegative | YNegative);
    EXPECT_EQ(x, 1080);
    EXPECT_EQ(y, 924);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // Both offsets were negative, so the window is anchored at its bottom right corner.
    EXPECT_EQ(hints.win_gravity, SouthEastGravity);
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_EQ(hints.x, 1080);

    memset(&hints, 0, sizeof(hints));
    hints.win_gravity = NorthWestGravity;
    // On screen 1 the right edge is at 2560, so x = 2560 - 200 = 2360.
    TScreenGetGeometry("200x100-0-0@1", &x, &y, &w, &h, &hints, ~0);
    EXPECT_EQ(x, 2360);
    EXPECT_EQ(hints.win_gravity, NorthWestGravity) << "hints without PWinGravity keep theirs";
    // Also covers a null hints pointer, which the call accepts; the position then comes back
    // through x and y alone.
    TScreenGetGeometry("+5+5@2147483647", &x, &y, &w, &h, nullptr, ~0);
    EXPECT_EQ(x, 5) << "a screen number beyond the screens uses the first screen";

    memset(&hints, 0, sizeof(hints));
    hints.flags = PSize;
    hints.width = 33;
    hints.height = 44;
    // A value no geometry would produce, used to see whether w and h are written. The string has
    // no size, and the 33x44 in the hints must not be copied into them either.
    w = h = -7;
    mask = TScreenGetGeometry("+5+5", &x, &y, &w, &h, &hints, ~0);
    EXPECT_EQ(mask, XValue | YValue);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(hints.x, 5);
    EXPECT_EQ(hints.y, 5);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    EXPECT_TRUE(hints.flags & USPosition);

    // A negative offset the caller did not ask for still counts from the
    // screen's right edge, but the width is not subtracted.
    memset(&hints, 0, sizeof(hints));
    // Only the position is accepted here. x = 1280 - 10 = 1270; with the width accepted as well it
    // would be 1170.
    mask = TScreenGetGeometry("100x50-10+0@0", &x, &y, &w, &h, nullptr, XValue | YValue);
    // The mask loses the size bits that the caller did not accept but keeps XNegative, which the
    // caller did not name. The sign therefore stays visible next to the absolute x.
    EXPECT_EQ(mask, XValue | YValue | XNegative);
    EXPECT_EQ(x, 1270);
    XCloseDisplay(dpy);
  });
}

TEST_F(ScreenLayout, ClippingAndCentring)
{
  in_child([] {
    Display *dpy = open_two_heads();
    int x = 1200, y = 900;
    // Moves the window by the least needed to fit and returns a gravity naming the edges it was
    // pushed against. Right: 1280 - 300 = 980. Bottom: 1024 - 200 = 824. Both edges were hit,
    // hence south-east.
    EXPECT_EQ(TScreenClipToScreen(nullptr, 0, &x, &y, 300, 200), SouthEastGravity);
    EXPECT_EQ(x, 980);
    EXPECT_EQ(y, 824);
    x = -50;
    y = 10;
    // Only the left edge is crossed. y 10 already fits and stays, and the vertical part of the
    // gravity is north when the bottom edge was not hit.
    EXPECT_EQ(TScreenClipToScreen(nullptr, 0, &x, &y, 300, 200), NorthWestGravity);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    x = 1200;
    y = 10;
    EXPECT_EQ(TScreenClipToScreen(nullptr, 0, &x, &y, 300, 200), NorthEastGravity);
    // Too wide: the left edge wins and the right mark is cleared.
    x = 1200;
    y = 900;
    // Fitting the right edge would need x = 1280 - 2000 = -720, which is then raised to 0. The
    // vertical part is judged on its own, so south remains.
    EXPECT_EQ(TScreenClipToScreen(nullptr, 0, &x, &y, 2000, 200), SouthWestGravity);
    EXPECT_EQ(x, 0);

    // Half of the free space on each axis, plus the screen's origin: (1280 - 280) / 2 = 500 and
    // (1024 - 24) / 2 = 500. The incoming x and y play no part.
    TScreenCenterOnScreen(nullptr, 1, &x, &y, 280, 24);
    EXPECT_EQ(x, 1280 + 500);
    EXPECT_EQ(y, 500);
    // A window larger than the screen would get a negative margin; it is placed at the screen's
    // top left corner instead, so its start stays visible.
    TScreenCenterOnScreen(nullptr, 1, &x, &y, 2000, 2000);
    EXPECT_EQ(x, 1280);
    EXPECT_EQ(y, 0);
    XCloseDisplay(dpy);
  });
}

TEST_F(ScreenLayout, PrimaryAndCurrentScreens)
{
  in_child([] {
    Display *dpy = open_two_heads();
    Window root = DefaultRootWindow(dpy);
    TScreenSetPrimaryScreen(1);
    EXPECT_EQ(rect_of(TSCREEN_PRIMARY), (Rect{1280, 0, 1280, 1024}));

    // With -2 the primary screen follows the pointer. It is worked out at each lookup: the two
    // checks below get different answers with no further call to set the primary.
    TScreenSetPrimaryScreen(-2);
    TWarpPointer(dpy, None, root, 0, 0, 0, 0, 2000, 10);
    // Xlib buffers requests. Waiting here makes sure that the server has moved the pointer before
    // the lookup asks where it is.
    XSync(dpy, False);
    EXPECT_EQ(rect_of(TSCREEN_PRIMARY).x, 1280);
    TWarpPointer(dpy, None, root, 0, 0, 0, 0, 10, 10);
    XSync(dpy, False);
    EXPECT_EQ(rect_of(TSCREEN_PRIMARY).x, 0);

    // The current screen comes from the argument's event and leaves the
    // position found in the argument.
    XEvent ev;
    memset(&ev, 0, sizeof(ev));
    // The pointer still rests at 10,10 on screen 0, so a result of 1280 can only come from this
    // event's root position.
    ev.type = ButtonPress;
    ev.xbutton.x_root = 1500;
    ev.xbutton.y_root = 7;
    tscreen_scr_arg arg;
    arg.mouse_ev = &ev;
    EXPECT_EQ(rect_of(TSCREEN_CURRENT, nullptr, &arg).x, 1280);
    EXPECT_EQ(arg.xypos.x, 1500);
    EXPECT_EQ(arg.xypos.y, 7);
    // Without an argument the lookup falls back to the real pointer, which is on screen 0.
    EXPECT_EQ(rect_of(TSCREEN_CURRENT).x, 0) << "no argument: the pointer is queried";

    // A primary number beyond the existing screens is accepted when set, and the lookup then
    // treats it like any unknown screen: whole display, return 0.
    TScreenSetPrimaryScreen(7);
    int rc;
    EXPECT_EQ(rect_of(TSCREEN_PRIMARY, &rc), (Rect{0, 0, 2560, 1024}));
    EXPECT_EQ(rc, 0);
    XCloseDisplay(dpy);
  });
}

TEST_F(ScreenLayout, ExplicitListsAndTheirConfigurationLine)
{
  // After the keyword come a leading support number, the primary screen, emulation on, and a flag
  // for an explicit list. With the flag at 1 a screen count follows, then x, y, width and height
  // of each screen. With the flag at 0 two numbers follow instead: columns and rows.
  const std::string line = "XineramaConfig 1 1 1 1 2 0 0 800 600 800 0 800 600";
  in_child([&line] {
    Display *dpy = open_two_heads();
    TScreenSetPrimaryScreen(1);
    // Returns 1 because 2x2 differs from the 2x1 set by the helper.
    EXPECT_EQ(TScreenConfigureSLSSize(2, 2), 1);
    EXPECT_STREQ(TScreenGetConfiguration(), "XineramaConfig 1 1 1 0 2 2");

    char geometries[] = "800x600+0+0 800x600+800+0";
    EXPECT_EQ(TScreenConfigureSLSScreens(2, geometries), 1);
    EXPECT_EQ(rect_of(0), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(rect_of(1), (Rect{800, 0, 800, 600}));
    EXPECT_EQ(TScreenGetConfiguration(), line);

    // The same two screens as plain numbers, four to a screen in the order x, y, width, height.
    // The call returns 1 although the resulting layout equals the one already set.
    char numbers[] = "0 0 800 600 800 0 800 600";
    EXPECT_EQ(TScreenConfigureSLSScreens(2, numbers), 1);
    EXPECT_EQ(TScreenGetConfiguration(), line);

    char bad_third[] = "800x600+0+0 800x600+800+0 0x600+0+0";
    EXPECT_EQ(TScreenConfigureSLSScreens(3, bad_third), 1);
    EXPECT_EQ(TScreenGetConfiguration(), line) << "a screen of width 0 ends the list";
    // A negative offset ends the list just as a zero width does, leaving the first screen alone
    // with a count of 1.
    char negative[] = "800x600+0+0 800x600-0+0";
    TScreenConfigureSLSScreens(2, negative);
    EXPECT_STREQ(TScreenGetConfiguration(), "XineramaConfig 1 1 1 1 1 0 0 800 600");
    char one[] = "100x100+0+0";
    EXPECT_EQ(TScreenConfigureSLSScreens(1, one), 0) << "one screen while a list exists";
    // A huge count with a short list reads what is there.
    char two[] = "800x600+0+0 800x600+800+0";
    // The count is an upper limit. Two screens are read, and two are written in the line.
    EXPECT_EQ(TScreenConfigureSLSScreens(2000000000, two), 1);
    EXPECT_EQ(TScreenGetConfiguration(), line);
    XCloseDisplay(dpy);
  });
  // A module reading the line builds the same layout.
  in_child([&line] {
    // A new process with no screens configured, so the layout found below can only come from the
    // line.
    Display *mdpy = XOpenDisplay(nullptr);
    TScreenInit(mdpy);
    // Drops the keyword and keeps the blank after it. The copy also provides a writable buffer,
    // leaving the shared line untouched.
    std::string args = line.substr(strlen("XineramaConfig"));
    TScreenConfigureModule(args.data());
    EXPECT_EQ(TScreenGetConfiguration(), line);
    EXPECT_EQ(rect_of(1), (Rect{800, 0, 800, 600}));
    XCloseDisplay(mdpy);
  });
}

TEST_F(ScreenLayout, LongScreenListNeverAnnouncesMoreScreensThanItLists)
{
  // The list is built in a child, so the text has to be handed back to the parent, which takes it
  // apart and passes it to a second child.
  const std::string line = tarq_test::in_child_result([] {
    Display *dpy = open_two_heads();
    std::string list;
    const int n = 120;
    // Offsets run from 1000 to 1119, so each screen takes 20 characters in the line, as in " 1000
    // 1000 1000 1000". All 120 would need 2400, far more than the line holds, so the list has to
    // be cut.
    for (int i = 0; i < n; i++)
      list += "1000x1000+" + std::to_string(1000 + i) + "+1000 ";
    EXPECT_EQ(TScreenConfigureSLSScreens(n, list.data()), 1);
    std::string written = TScreenGetConfiguration();
    XCloseDisplay(dpy);
    return written;
  });
  EXPECT_LE(line.size(), 999u);

  std::istringstream in(line);
  std::string keyword;
  std::vector<long> v;
  in >> keyword;
  for (long x; in >> x;)
    v.push_back(x);
  // Guards the access to v[4] below: the screen count is the fifth number, after the four leading
  // ones.
  ASSERT_GE(v.size(), 5u);
  long count = v[4];
  EXPECT_LT(count, 120);
  EXPECT_GT(count, 0);
  // Five leading numbers and four per screen. A count of 120 kept in front of a shortened list
  // would make a reader look for screens that aren't there.
  EXPECT_EQ((long)v.size(), 5 + 4 * count) << "the count must match the screens written";
  // The last number is a height. A line cut in the middle of a number would end in something like
  // 100 or 10.
  EXPECT_EQ(v.back(), 1000) << "the last screen is complete";

  in_child([&line, count] {
    Display *mdpy = XOpenDisplay(nullptr);
    TScreenInit(mdpy);
    std::string args = line.substr(strlen("XineramaConfig"));
    TScreenConfigureModule(args.data());
    EXPECT_EQ(TScreenGetConfiguration(), line);
    // Screen i was placed at x 1000 + i, so the last listed screen, index count - 1, proves that
    // the reader took the whole list.
    EXPECT_EQ(rect_of((int)count - 1).x, 1000 + (int)count - 1);
    XCloseDisplay(mdpy);
  });
}

TEST_F(ScreenLayout, MalformedModuleLinesAreIgnoredFromTheFirstMissingNumber)
{
  in_child([] {
    Display *dpy = open_two_heads();
    const std::string before = TScreenGetConfiguration();
    // Stops after three numbers, before the list flag. They match the values already set, so the
    // configuration line must come out the same.
    char short_line[] = " 1 0 1";
    TScreenConfigureModule(short_line);
    EXPECT_EQ(TScreenGetConfiguration(), before);
    // The list flag is 1 but no count follows, so the 2x1 grid and its flag of 0 stay. The
    // primary, read before the gap, is taken. The leading 0 does not change the 1 in the written
    // line.
    char no_count[] = " 0 1 1 1 x";
    TScreenConfigureModule(no_count);
    EXPECT_STREQ(TScreenGetConfiguration(), "XineramaConfig 1 1 1 0 2 1") << "only the primary changed";
    XCloseDisplay(dpy);
  });
}

TEST(ScreenGrid, CellsAreCutRowByRowAndClamped)
{
  XServer srv({"-screen", "0", "1600x1200x24"});
  in_child([] {
    Display *dpy = XOpenDisplay(nullptr);
    TScreenInit(dpy);
    TScreenSLSOnOff(True);
    EXPECT_EQ(TScreenConfigureSLSSize(2, 1), 1);
    EXPECT_EQ(rect_of(0), (Rect{0, 0, 800, 1200}));
    EXPECT_EQ(rect_of(1), (Rect{800, 0, 800, 1200}));
    // Setting the same size again returns 0: the return tells whether the grid changed.
    EXPECT_EQ(TScreenConfigureSLSSize(2, 1), 0);
    EXPECT_EQ(TScreenConfigureSLSSize(2, 2), 1);
    // Screens are numbered along a row first, so number 2 of a 2x2 grid is the first cell of the
    // second row, at y 1200 / 2 = 600.
    EXPECT_EQ(rect_of(2), (Rect{0, 600, 800, 600}));
    // Zero columns are raised to 1 and 5000 rows are cut to the display's 1200 pixels, so no
    // screen gets a height below one pixel. The last one, 1199, is exactly one pixel high.
    EXPECT_EQ(TScreenConfigureSLSSize(0, 5000), 1);
    EXPECT_STREQ(TScreenGetConfiguration(), "XineramaConfig 1 0 1 0 1 1200");
    EXPECT_EQ(rect_of(1199), (Rect{0, 1199, 1600, 1}));
    XCloseDisplay(dpy);
  });
}

TEST(XineramaServer, ConfigurationLineFollowsTheServer)
{
  struct Row {
    const char *what;
    std::vector<std::string> args;
    const char *line;
  };
  // The first number tells whether the server reported any heads. The final "1 1" is the emulated
  // grid and not a head count, which is why it stays the same with two heads.
  const Row rows[] = {
      {"RandR reports one head", {"-screen", "0", "1024x768x24"}, "XineramaConfig 1 0 0 0 1 1"},
      {"no RandR and no Xinerama", {"-screen", "0", "1024x768x24", "-extension", "RANDR"},
       "XineramaConfig 0 0 0 0 1 1"},
      {"+xinerama with two heads",
       {"+xinerama", "-screen", "0", "640x480x24", "-screen", "1", "320x240x24"},
       "XineramaConfig 1 0 0 0 1 1"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    XServer srv(r.args);
    in_child([&r] {
      Display *dpy = XOpenDisplay(nullptr);
      TScreenInit(dpy);
      EXPECT_STREQ(TScreenGetConfiguration(), r.line);
      // The layer lists exactly what the extension reports.
      int n = 0, ev, err;
      // Stays null, and n stays 0, when the extension is absent or inactive. The loop then has
      // nothing to compare and the XFree is skipped.
      XineramaScreenInfo *info = nullptr;
      if (XineramaQueryExtension(dpy, &ev, &err) && XineramaIsActive(dpy))
        info = XineramaQueryScreens(dpy, &n);
      // Support counts as enabled as soon as the server reports a head, even a single one.
      EXPECT_EQ(TScreenIsEnabled(), n > 0 ? 1 : 0);
      for (int i = 0; i < n; i++)
        EXPECT_EQ(rect_of(i), (Rect{info[i].x_org, info[i].y_org, info[i].width, info[i].height}));
      if (info)
        XFree(info);
      XCloseDisplay(dpy);
    });
  }
}

// Pure parsing: no display needed.
TEST(ScreenSpecs, LettersNumbersAndDefaults)
{
  struct Row {
    const char *spec;
    char def;
    tscreen_scr_t expected;
  };
  // Leading blanks are skipped, letters work in either case, and text after the digits is ignored.
  // An unknown letter, an empty or null string, or a number above 2147483647 gives the default.
  // Each default differs from what the text itself would give, so the rows show which of the two
  // was used.
  const Row rows[] = {
      {"  c", 'p', TSCREEN_CURRENT}, {"2", 'p', 2},          {"12abc", 'p', 12},
      {"x", 'p', TSCREEN_PRIMARY},   {nullptr, 'g', TSCREEN_GLOBAL}, {"G", 'p', TSCREEN_GLOBAL},
      {"w", 'g', TSCREEN_XYPOS},     {"", 'c', TSCREEN_CURRENT},
      {"2147483647", 'p', 2147483647}, {"2147483648", 'g', TSCREEN_GLOBAL},
      {"99999999999999999999999", 'c', TSCREEN_CURRENT},
  };
  for (const Row &r : rows)
    EXPECT_EQ(TScreenGetScreenArgument(r.spec, r.def), r.expected) << (r.spec ? r.spec : "(null)");
  // An unknown default falls back to the module's default screen.
  TScreenSetDefaultModuleScreen("1");
  // Neither the text nor the default letter is known here, which brings in the third choice, the
  // module's screen. It may be a number or a letter.
  EXPECT_EQ(TScreenGetScreenArgument("?", '?'), 1);
  // These calls run in the test process itself, so the last setting, "p", stays in force for tests
  // that follow in the same process.
  TScreenSetDefaultModuleScreen("p");
  EXPECT_EQ(TScreenGetScreenArgument("?", '?'), TSCREEN_PRIMARY);
}

TEST(ScreenSpecs, GeometryWithScreen)
{
  int x, y;
  unsigned int w, h;
  // 99 is no value the strings below can give, so it shows whether the screen was written at all.
  tscreen_scr_t scr = 99;
  EXPECT_EQ(TScreenParseGeometryWithScreen("100x200+10+20@1", &x, &y, &w, &h, &scr),
            XValue | YValue | WidthValue | HeightValue);
  EXPECT_EQ(scr, 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(h, 200u);
  EXPECT_EQ(TScreenParseGeometryWithScreen("100x200", &x, &y, &w, &h, &scr), WidthValue | HeightValue);
  // Without an "@" part the screen is still written: it goes from the 1 of the previous call to
  // the primary screen.
  EXPECT_EQ(scr, TSCREEN_PRIMARY);
  // A screen with no geometry is valid. The mask is 0 although the screen was set, so a mask of 0
  // does not mean that nothing was read.
  EXPECT_EQ(TScreenParseGeometryWithScreen("@g", &x, &y, &w, &h, &scr), 0);
  EXPECT_EQ(scr, TSCREEN_GLOBAL);
  scr = 99;
  EXPECT_EQ(TScreenParseGeometryWithScreen("", &x, &y, &w, &h, &scr), 0);
  EXPECT_EQ(TScreenParseGeometryWithScreen(nullptr, &x, &y, &w, &h, &scr), 0);
  EXPECT_EQ(scr, 99) << "an empty string leaves the screen alone";
}

// Geometry strings read as XParseGeometry reads them, except that no number wraps: each is held to what a window
// may have, offsets to X's coordinate range and sizes to 0 .. 32767.
TEST(ScreenSpecs, GeometryNumbersAreHeldToTheXRanges)
{
  struct Row {
    const char *text;
    int mask;
    int x, y;
    unsigned w, h;
  };
  const int all = XValue | YValue | WidthValue | HeightValue;
  // A sign before the number picks the edge, and a second sign belongs to the number: "+-40000"
  // has no XNegative and is held at -32768. "10x-5" has a height of -5, raised to 0. "-0" differs
  // from "+0" only in the mask. A string that breaks off or has text left over gives mask 0 and no
  // values.
  const Row rows[] = {
      {"100x200+10+20", all, 10, 20, 100, 200},
      {"=100X200-0-5", all | XNegative | YNegative, 0, -5, 100, 200},
      {"+65535-4294967295", XValue | YValue | YNegative, 32767, -32768, 0, 0},
      {"2147483648", WidthValue, 0, 0, 32767, 0},
      {"2147483647x99999999999999999999999+0+0", all, 0, 0, 32767, 32767},
      {"10x-5", WidthValue | HeightValue, 0, 0, 10, 0},
      {"-2147483648-2147483649", XValue | YValue | XNegative | YNegative, -32768, -32768, 0, 0},
      {"+-40000++40000", XValue | YValue, -32768, 32767, 0, 0},
      {"10x", 0, 0, 0, 0, 0},
      {"10x20+", 0, 0, 0, 0, 0},
      {"10x20+1+2junk", 0, 0, 0, 0, 0},
      {"x20", HeightValue, 0, 0, 0, 20},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    int x = 0, y = 0;
    unsigned int w = 0, h = 0;
    tscreen_scr_t scr = TSCREEN_GLOBAL;
    EXPECT_EQ(TScreenParseGeometryWithScreen(r.text, &x, &y, &w, &h, &scr), r.mask);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
    EXPECT_EQ(w, r.w);
    EXPECT_EQ(h, r.h);
    // within the ranges, the same as Xlib's reader
    if (r.w <= 10000 && r.h <= 10000 && r.x > -32768 && r.x < 32767 && r.y > -32768 && r.y < 32767 && r.mask != 0) {
      // Only the mask is compared with Xlib's. Rows whose numbers were held at a limit and rows
      // that were refused don't get here.
      int xx = 0, xy = 0;
      unsigned int xw = 0, xh = 0;
      EXPECT_EQ(XParseGeometry(r.text, &xx, &xy, &xw, &xh), r.mask);
    }
  }
}

TEST(ScreenSpecs, SpecToString)
{
  struct Row {
    tscreen_scr_t screen;
    int space;
    const char *text;
  };
  // The second number is the whole room, terminator included: 5 leaves "prim" and a room of 1
  // leaves just the empty string.
  const Row rows[] = {
      {TSCREEN_PRIMARY, 5, "prim"},         {7, 5, "7"},
      {TSCREEN_GLOBAL, 32, "global screen"}, {TSCREEN_CURRENT, 32, "current screen"},
      {TSCREEN_XYPOS, 32, "screen specified by xy"}, {TSCREEN_PRIMARY, 1, ""},
  };
  for (const Row &r : rows) {
    char buf[32];
    // Filled with a letter so that the terminator has to come from the call and not from a buffer
    // that happened to be zero.
    memset(buf, 'z', sizeof(buf));
    TScreenSpecToString(buf, r.space, r.screen);
    EXPECT_STREQ(buf, r.text);
  }
  char untouched[4] = "abc";
  // With no room at all there is no place even for a terminator, so the buffer must stay as it
  // was.
  TScreenSpecToString(untouched, 0, 1);
  EXPECT_STREQ(untouched, "abc");
}

TEST(ScreenSpecs, ScreenMarkerInSizeHints)
{
  XSizeHints hints;
  memset(&hints, 0, sizeof(hints));
  hints.x = 5;
  hints.y = 6;
  // Without USPosition there is no user position to carry the screen. The call then clears x and
  // y, and reading the hints back gives -1, meaning no screen.
  TScreenMangleScreenIntoUSPosHints(1, &hints);
  EXPECT_EQ(hints.x, 0);
  EXPECT_EQ(hints.y, 0);
  EXPECT_EQ(TScreenFetchMangledScreenFromUSPosHints(&hints), -1);
  hints.flags = USPosition;
  TScreenMangleScreenIntoUSPosHints(1, &hints);
  // x becomes a marker that tells a hidden screen from a real position; the screen itself can be
  // read back afterwards.
  EXPECT_EQ(hints.x, -32109);
  EXPECT_EQ(TScreenFetchMangledScreenFromUSPosHints(&hints), 1);
  TScreenMangleScreenIntoUSPosHints(TSCREEN_XYPOS, &hints);
  EXPECT_EQ(TScreenFetchMangledScreenFromUSPosHints(&hints), TSCREEN_XYPOS);
  // USPosition is still set, but with the marker gone x counts as an ordinary position and no
  // screen is found.
  hints.x = 12;
  EXPECT_EQ(TScreenFetchMangledScreenFromUSPosHints(&hints), -1);
}

} // namespace
