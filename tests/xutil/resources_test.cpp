// Tests of X resources and cursor names: merged server resources, configuration lines, command lines, lookups.
#include <gtest/gtest.h>

#include "xserver.h"

#include "CursorNames.h"
#include "XResource.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <string>

namespace {

std::string value_of(XrmDatabase db, const char *resource, const char *prefix)
{
  XrmValue v;
  v.size = 99;
  v.addr = (XPointer)"stale";
  if (!GetResourceString(db, resource, prefix, &v)) {
    EXPECT_EQ(v.size, 0u);
    EXPECT_EQ(v.addr, nullptr);
    return "<none>";
  }
  return std::string(v.addr);
}

TEST(XResources, ServerResourcesMergedWithXrdbAreFound)
{
  const std::string &display = tarq_test::default_display();
  int status = -1;
  tarq_test::run_capture("printf 'xterm.tarqstyle: Big\\nXterm.Desk: 3\\nemacs.tarqstyle:\\n' | xrdb -merge",
                         &status);
  ASSERT_EQ(status, 0);
  Display *dpy = XOpenDisplay(display.c_str()); // the resource string is read when the display opens
  ASSERT_NE(dpy, nullptr);
  XrmDatabase db = nullptr;
  MergeXResources(dpy, &db, False);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(value_of(db, "tarqstyle", "xterm"), "Big");
  EXPECT_EQ(value_of(db, "Tarqstyle", "Xterm"), "Big"); // first letters are lowered for the name
  EXPECT_EQ(value_of(db, "desk", "xterm"), "3");         // found through the class
  EXPECT_EQ(value_of(db, "tarqstyle", "emacs"), "<none>"); // an empty value is none
  EXPECT_EQ(value_of(db, "page", "xterm"), "<none>");

  // Without override the merge keeps entries already there.
  XrmDatabase mine = nullptr;
  XrmPutStringResource(&mine, "xterm.tarqstyle", "Mine");
  MergeXResources(dpy, &mine, False);
  EXPECT_EQ(value_of(mine, "tarqstyle", "xterm"), "Mine");
  MergeXResources(dpy, &mine, True);
  EXPECT_EQ(value_of(mine, "tarqstyle", "xterm"), "Big");

  XrmDestroyDatabase(mine);
  XrmDestroyDatabase(db);
  XCloseDisplay(dpy);
}

TEST(XResources, ConfigurationLinesBecomeResources)
{
  XrmInitialize();
  XrmDatabase db = nullptr;
  struct {
    const char *line;
    Bool stored;
  } cases[] = {
    {"*MyModBack blue", True},
    {"*mymodFore   dark red  \t", True},
    {"*MyMod blue", False},
    {"MyModBack blue", False},
    {"*OtherBack blue", False},
    {"*MyMod", False},
  };
  for (auto &c : cases)
    EXPECT_EQ(MergeConfigLineResource(&db, c.line, "MyMod", "."), c.stored) << c.line;
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(value_of(db, "back", "MyMod"), "blue");
  EXPECT_EQ(value_of(db, "Fore", "myMod"), "dark red");
  XrmDestroyDatabase(db);
}

TEST(XResources, CommandLineOptionsAreTakenOutOfArgv)
{
  XrmInitialize();
  XrmDatabase db = nullptr;
  static XrmOptionDescRec opts[] = {{(char *)"-xrm", nullptr, XrmoptionResArg, nullptr}};
  char a0[] = "xterm", a1[] = "-fg", a2[] = "red", a3[] = "-xrm", a4[] = "xterm.desk: 2", a5[] = "-e",
       a6[] = "top", a7[] = "-title", a8[] = "Top";
  char *argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, nullptr};
  int argc = 9;
  MergeCmdLineResources(&db, opts, 1, "xterm", &argc, argv, False);
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "-e");
  EXPECT_STREQ(argv[2], "top");
  EXPECT_EQ(value_of(db, "foreground", "xterm"), "red");
  EXPECT_EQ(value_of(db, "desk", "xterm"), "2");
  EXPECT_EQ(value_of(db, "title", "xterm"), "Top");
  XrmDestroyDatabase(db);

  // Without the defaults, -fg stays in argv; without a name nothing happens.
  db = nullptr;
  char b0[] = "xterm", b1[] = "-fg", b2[] = "red";
  char *bargv[] = {b0, b1, b2, nullptr};
  int bargc = 3;
  MergeCmdLineResources(&db, nullptr, 0, "xterm", &bargc, bargv, True);
  EXPECT_EQ(bargc, 3);
  MergeCmdLineResources(&db, nullptr, 0, nullptr, &bargc, bargv, False);
  EXPECT_EQ(bargc, 3);
  if (db)
    XrmDestroyDatabase(db);
}

TEST(CursorNames, NamesMapToCursorFontGlyphs)
{
  struct {
    const char *name;
    int glyph;
  } cases[] = {
    {"Fleur", 52}, {"X_cursor", 0}, {"x_cursor", 0},  {"xterm", 152},   {"arrow", 2},  {"watch", 150},
    {"LEFT_PTR", 68}, {"sizing", 120}, {"shuttle", -1}, {"", -1},         {"unknown", -1},
    {"sb_h_double_arrow", 108}, {"bottom_right_corner", 14},               // 19 characters
    {"bottom_right_corner_", -1}, {"abcdefghijklmnopqrstuvwxy", -1},      // 20 and 25 characters
  };
  for (auto &c : cases)
    EXPECT_EQ(tarqCursorNameToIndex(c.name), c.glyph) << c.name;
  EXPECT_EQ(tarqCursorNameToIndex(nullptr), -1);
}

} // namespace
