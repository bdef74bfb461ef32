// Tests of X resources and cursor names: merged server resources, configuration lines, command lines, lookups.
#include <gtest/gtest.h>

#include "xserver.h"

#include "CursorNames.h"
#include "XResource.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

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

// The names a lookup takes as one part; a name it cannot take is not looked up at all, even where a loose entry
// would match any name. Xlib splits a name at its dots into a list of fixed length on its stack: a name of more
// parts than that overflowed it.
TEST(XResources, LookupsTakePlainNamesOnly)
{
  struct {
    std::string name;
    bool plain;
  } cases[] = {
    {"xterm", true},         {"XTerm", true},       {"/usr/bin/xterm", true}, {"a-b_c+1", true},
    {std::string(256, 'n'), true},                  {std::string(257, 'n'), false},
    {"", false},             {"a.b", false},        {"a*b", false},           {"a?b", false},
    {"a b", false},          {"a\tb", false},       {"a\nb", false},          {"caf\xc3\xa9", false},
    {"\x7f", false},
  };
  for (auto &c : cases)
    EXPECT_EQ(IsPlainResourceName(c.name.c_str()), c.plain) << c.name.substr(0, 20);
  EXPECT_FALSE(IsPlainResourceName(nullptr));

  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase("*desk: 1\n?.page: 2\n");
  std::string parts;
  for (int i = 0; i < 150; i++)
    parts += "p.";
  parts += "p";
  for (const std::string &prefix : {parts, std::string(300, 'n'), std::string("a b"), std::string("x*")})
    EXPECT_EQ(value_of(db, "desk", prefix.c_str()), "<none>") << prefix.substr(0, 20);
  EXPECT_EQ(value_of(db, "desk.page", "xterm"), "<none>");
  EXPECT_EQ(value_of(db, "desk", "xterm"), "1");
  EXPECT_EQ(value_of(db, "page", std::string(256, 'n').c_str()), "2");
  XrmDestroyDatabase(db);
}

namespace {

const char *const lookups[] = {"tarqstyle", "desk", "page", "tarqscreen"};
const int n_lookups = 4;

// The number the next name that Xlib keeps will take: it numbers them in turn, and has no name for a number it
// has not given yet.
long quarks_made()
{
  static XrmQuark next = 1;
  while (XrmQuarkToString(next) != nullptr)
    next++;
  return (long)next;
}

} // namespace

// Of a resource text, the lines that a lookup of a resource under one name may match are kept as text: looked up
// under any name, the lines kept give what the whole text does, and reading them puts nothing into Xlib's tables.
// Comments and directives are dropped: an include names a file of the user's, never one that a client names.
TEST(XResources, ResourceLinesKeepWhatLookupsMatch)
{
  XrmInitialize();
  const std::string text = "! a comment: xterm.desk: 7\n"
                           "xterm.desk: 1\n"
                           "XTerm*vt100.background: black\n"
                           "XTerm*vt100.desk: 9\n"
                           "*Page: 0 1 2\n"
                           "  emacs . desk : 5\n"
                           "emacs.desk\t: 3\n"
                           "Emacs*Tarqstyle:   Editor  \\\n"
                           "  Wide\n"
                           "desk: 8\n"
                           ".?.tarqscreen: c\n"
                           "xterm.?: any\n"
                           "xterm.desk: 2\n"
                           "xterm.desk 4\n"
                           "xterm..page: 3 4\n"
                           "a.b: c\\\n"
                           "xterm.tarqstyle: Cont\n"
                           "*desk: 6";
  ResourceLines rl;
  long before = quarks_made();
  ResourceLinesRead(&rl, text.c_str(), text.size(), lookups, n_lookups);
  EXPECT_EQ(quarks_made(), before);
  static int kept = 0; // a new name at each run of the test
  XrmStringToQuark(("tarq-test-a-name-kept-" + std::to_string(++kept)).c_str());
  EXPECT_EQ(quarks_made(), before + 1);
  // xterm.desk twice, emacs.desk, Emacs*Tarqstyle, *Page, .?.tarqscreen, xterm.?, xterm..page, *desk
  EXPECT_EQ(rl.lines.size(), 8u);
  XrmDatabase whole = XrmGetStringDatabase(text.c_str());
  for (const char *name : {"xterm", "XTerm", "emacs", "Emacs", "other", "/usr/bin/xterm"}) {
    XrmDatabase db = nullptr;
    ResourceLinesMerge(&rl, &db, name);
    for (const char *resource : lookups)
      EXPECT_EQ(value_of(db, resource, name), value_of(whole, resource, name)) << name << "." << resource;
    if (db)
      XrmDestroyDatabase(db);
  }
  XrmDatabase db = nullptr;
  ResourceLinesMerge(&rl, &db, "xterm");
  EXPECT_EQ(value_of(db, "desk", "xterm"), "2");
  EXPECT_EQ(value_of(db, "page", "xterm"), "3 4");
  EXPECT_EQ(value_of(db, "tarqstyle", "emacs"), "<none>");
  XrmDestroyDatabase(db);
  db = nullptr;
  ResourceLinesMerge(&rl, &db, "emacs");
  EXPECT_EQ(value_of(db, "tarqstyle", "emacs"), "Editor    Wide");
  EXPECT_EQ(value_of(db, "desk", "emacs"), "3");
  XrmDestroyDatabase(db);
  XrmDestroyDatabase(whole);

  // a name that is not plain gets nothing
  db = nullptr;
  ResourceLinesMerge(&rl, &db, "a.b");
  EXPECT_EQ(db, nullptr);

  char file[] = "/tmp/tarq-resources-XXXXXX";
  int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  FILE *f = fdopen(fd, "w");
  fputs("xterm.tarqstyle: Included\n", f);
  fclose(f);
  std::string with_include = "#include \"" + std::string(file) + "\"\n  #include \"" + file + "\"\nxterm.desk: 1\n";
  ResourceLinesRead(&rl, with_include.c_str(), with_include.size(), lookups, n_lookups);
  EXPECT_EQ(rl.lines.size(), 1u);
  db = nullptr;
  ResourceLinesMerge(&rl, &db, "xterm");
  EXPECT_EQ(value_of(db, "tarqstyle", "xterm"), "<none>");
  EXPECT_EQ(value_of(db, "desk", "xterm"), "1");
  XrmDestroyDatabase(db);
  unlink(file);

  // the text ends at its length or its first zero
  ResourceLinesRead(&rl, "*desk: 1\0*page: 2", 17, lookups, n_lookups);
  EXPECT_EQ(rl.lines.size(), 1u);
  ResourceLinesRead(&rl, "*desk: 1\n*page: 2", 8, lookups, n_lookups);
  EXPECT_EQ(rl.lines.size(), 1u);
  ResourceLinesRead(&rl, nullptr, 0, lookups, n_lookups);
  EXPECT_TRUE(rl.lines.empty());
}

// A client's resource line is stored only when it can match nothing but a lookup under the client's name: so no
// text of the client's but that name goes into Xlib's tables, which keep it for good, and no directive is
// followed.
TEST(XResources, ClientResourceLinesNameOnlyTheirLookups)
{
  struct {
    const char *line;
    bool kept;
  } cases[] = {
    {"xterm.desk: 1", true},
    {"Xterm.Desk: 1", true},
    {"  xterm*tarqstyle :  Big", true},
    {"*page: 0 1", true},
    {"?.page: 0 1", true},
    {"*?: 1", true},
    {"xterm.?: 1", true},
    {".xterm.desk: 1", true},
    {"other.desk: 1", false},
    {"xterm.foreground: red", false},
    {"desk: 1", false},
    {"xterm.vt100.desk: 1", false},
    {"*xterm*desk*page: 1", false},
    {"xterm.desk 1", false},
    {"xterm.: 1", false},
    {"x term.desk: 1", false},
    {"#include \"/etc/passwd\"", false},
    {"! xterm.desk: 1", false},
    {"xterm.desk: 1\nlong.name: 2", false},
    {"", false},
  };
  for (auto &c : cases)
    EXPECT_EQ(IsResourceLineFor(c.line, "xterm", lookups, n_lookups), c.kept) << c.line;
  EXPECT_FALSE(IsResourceLineFor("a.b.desk: 1", "a.b", lookups, n_lookups));
  EXPECT_FALSE(IsResourceLineFor(nullptr, "xterm", lookups, n_lookups));

  XrmInitialize();
  static XrmOptionDescRec opts[] = {
    {(char *)"-workspacf", (char *)"*junk", XrmoptionSepArg, nullptr},
    {(char *)"-workspace", (char *)"*desk", XrmoptionSepArg, nullptr},
    {(char *)"-xrn", nullptr, XrmoptionResArg, nullptr},
    {(char *)"-xrm", nullptr, XrmoptionResArg, nullptr},
  };
  std::string long_name(100000, 'q');
  std::string long_line = long_name + ".desk: 9";
  std::string long_value = "xterm.tarqscreen: " + long_name;
  std::vector<std::string> words = {"xterm", "-xrm", "xterm.page: 1 2", "-xrn", long_line, "-xr", "-xrm",
                                    "-xrm", "*desk: 3", "-xrm", long_value, "-workspace", "-xrm", "-xrm"};
  std::vector<char *> argv;
  for (std::string &w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  // the names of what is stored, made once
  XrmDatabase db = nullptr;
  MergeClientCmdLineResources(&db, opts, 4, "xterm", (int)words.size(), argv.data(), lookups, n_lookups);
  for (const char *resource : lookups)
    value_of(db, resource, "xterm");
  XrmDestroyDatabase(db);

  db = nullptr;
  long before = quarks_made();
  MergeClientCmdLineResources(&db, opts, 4, "xterm", (int)words.size(), argv.data(), lookups, n_lookups);
  EXPECT_EQ(value_of(db, "page", "xterm"), "1 2");
  EXPECT_EQ(value_of(db, "desk", "xterm"), "-xrm"); // the value of -workspace
  EXPECT_EQ(value_of(db, "tarqscreen", "xterm"), long_name);
  EXPECT_EQ(quarks_made(), before);
  EXPECT_EQ(words[4], long_line); // argv is left as it was
  XrmDestroyDatabase(db);

  // -workspace as the last word takes nothing; a name that is not plain stores nothing
  db = nullptr;
  MergeClientCmdLineResources(&db, opts, 4, "a.b", (int)words.size(), argv.data(), lookups, n_lookups);
  EXPECT_EQ(db, nullptr);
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
