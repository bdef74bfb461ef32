// Reading client hints into window records: size-hint sanitising and its warnings, protocols read anew, visible-name counters, transient-for checks.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "wm_screen.h"
#include "xserver.h"

#include "XUtil.h"
#include "add_window.h"
#include "execcontext.h"
#include "frame.h"
#include "geometry.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "window_setup.h"
#include "decor.h"
#include "style.h"

namespace {

Display *cdpy;

void wm_setup()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  tarq_test::default_display();
  dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  tarq_test::init_wm_screen(0);
  InitVariables();
  TShapeInit(dpy);
  frame_init();
  cdpy = XOpenDisplay(nullptr);
  ASSERT_NE(cdpy, nullptr);
}

// Standard error of the calls made while it lives.
struct StderrCapture {
  FILE *tmp = tmpfile();
  int saved = dup(2);
  StderrCapture()
  {
    fflush(stderr);
    dup2(fileno(tmp), 2);
  }
  std::string text()
  {
    fflush(stderr);
    dup2(saved, 2);
    std::string out;
    rewind(tmp);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), tmp)) > 0)
      out.append(buf, n);
    return out;
  }
  ~StderrCapture()
  {
    dup2(saved, 2);
    close(saved);
    fclose(tmp);
  }
};

// A record for a fresh client window of the client connection.
struct Client {
  Window w;
  TarqWindow *fw = nullptr;
  explicit Client(const char *name = "client")
  {
    w = XCreateSimpleWindow(cdpy, DefaultRootWindow(cdpy), 0, 0, 100, 100, 0, 0, 0);
    XStoreName(cdpy, w, name);
    XSync(cdpy, False);
    setup_window_structure(&fw, w, nullptr);
    fw->name.name = (char *)NoName;
  }
  ~Client()
  {
    forget_window_names(fw);
    forget_transient(fw);
    if (fw->prev)
      fw->prev->next = fw->next;
    if (fw->next)
      fw->next->prev = fw->prev;
    if (fw->visible_name != nullptr && fw->visible_name != fw->name.name && fw->visible_name != NoName)
      free(fw->visible_name);
    free(fw);
    XDestroyWindow(cdpy, w);
    XSync(cdpy, False);
  }
};

struct Hints : ::testing::Test {
  void SetUp() override { wm_setup(); }
};

// Sets sh as the client's size hints (none when it has no flags) and reads them into its record; the messages
// the reading printed.
std::string read_size_hints(Client &cl, XSizeHints sh)
{
  if (sh.flags)
    XSetWMNormalHints(cdpy, cl.w, &sh);
  XSync(cdpy, False);
  StderrCapture cap;
  GetWindowSizeHints(cl.fw);
  return cap.text();
}

} // namespace

TEST_F(Hints, SizeHintsAreMadeUsableAndBrokenOnesReported)
{
  struct Case {
    const char *what;
    long flags;
    int min_w, min_h, max_w, max_h, inc_w, inc_h, base_w, base_h;
    // expected
    int e_min_w, e_max_w, e_max_h, e_inc_w, e_base_w;
    long e_base_flag;
    const char *cause;
  } cases[] = {
    {"no hints", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 32767, 32767, 1, 0, 0, ""},
    {"fixed width may give increment 0", PMinSize | PMaxSize | PResizeInc, 50, 50, 50, 80, 0, 1, 0, 0, 50, 50, 80,
     1, 50, 0, ""},
    {"increment 0 on a free width", PMinSize | PMaxSize | PResizeInc, 50, 50, 60, 80, 0, 1, 0, 0, 50, 60, 80, 1,
     50, 0, "width_inc"},
    {"maximum below minimum", PMinSize | PMaxSize, 100, 10, 50, 100, 0, 0, 0, 0, 100, 32767, 100, 1, 100, 0,
     "max_width"},
    {"base above minimum drops the base flag", PMinSize | PBaseSize, 10, 10, 0, 0, 0, 0, 20, 5, 10, 32767, 32767,
     1, 20, 0, ""},
    {"negative base", PBaseSize, 0, 0, 0, 0, 0, 0, -3, 4, 1, 32767, 32767, 1, 0, PBaseSize, "base_width"},
    {"sizes and steps past the largest window", PMinSize | PMaxSize | PResizeInc, INT_MAX, 10, INT_MAX, INT_MAX,
     INT_MAX, 1, 0, 0, 32767, 32767, 32767, 1, 32767, 0, "min_width"},
    {"a step past the largest window is ignored", PResizeInc, 0, 0, 0, 0, 32768, 32768, 0, 0, 1, 32767, 32767, 1,
     0, 0, "width_inc"},
    {"a step of the largest window is kept", PResizeInc, 0, 0, 0, 0, 32767, 32767, 0, 0, 1, 32767, 32767, 32767, 0,
     0, ""},
    {"the largest int as no maximum", PMaxSize, 0, 0, INT_MAX, INT_MAX, 0, 0, 0, 0, 1, 32767, 32767, 1, 0, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Client cl;
    XSizeHints sh;
    memset(&sh, 0, sizeof(sh));
    sh.flags = c.flags;
    sh.min_width = c.min_w;
    sh.min_height = c.min_h;
    sh.max_width = c.max_w;
    sh.max_height = c.max_h;
    sh.width_inc = c.inc_w;
    sh.height_inc = c.inc_h;
    sh.base_width = c.base_w;
    sh.base_height = c.base_h;
    std::string err = read_size_hints(cl, sh);
    EXPECT_EQ(cl.fw->hints.min_width, c.e_min_w);
    EXPECT_EQ(cl.fw->hints.max_width, c.e_max_w);
    EXPECT_EQ(cl.fw->hints.max_height, c.e_max_h);
    EXPECT_EQ(cl.fw->hints.width_inc, c.e_inc_w);
    EXPECT_EQ(cl.fw->hints.base_width, c.e_base_w);
    EXPECT_EQ(cl.fw->hints.flags & PBaseSize, c.e_base_flag);
    EXPECT_EQ(cl.fw->hints.win_gravity, NorthWestGravity);
    if (*c.cause)
      EXPECT_NE(err.find(std::string("has broken size hints (") + c.cause + ")"), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

// A gravity outside NorthWest to Static is broken: Unmap handed on to the client's window would unmap it at each
// resize of its frame, and a value past Static is refused by the server.
TEST_F(Hints, GravitiesOutsideNorthWestToStaticAreBroken)
{
  struct Case {
    int gravity, expected;
    bool broken;
  } cases[] = {
      {NorthWestGravity, NorthWestGravity, false}, {SouthEastGravity, SouthEastGravity, false},
      {StaticGravity, StaticGravity, false},       {UnmapGravity, NorthWestGravity, true},
      {StaticGravity + 1, NorthWestGravity, true}, {-5, NorthWestGravity, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.gravity);
    Client cl;
    XSizeHints sh;
    memset(&sh, 0, sizeof(sh));
    sh.flags = PWinGravity;
    sh.win_gravity = c.gravity;
    std::string err = read_size_hints(cl, sh);
    EXPECT_EQ(cl.fw->hints.win_gravity, c.expected);
    if (c.broken)
      EXPECT_NE(err.find("has broken size hints (win_gravity)"), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

// Hints at the limits of int: constraining a size to them neither overflows nor leaves the window size range.
TEST_F(Hints, SizesAtTheLimitsOfIntConstrainWithinTheWindowRange)
{
  Client cl;
  XSizeHints sh;
  memset(&sh, 0, sizeof(sh));
  sh.flags = PMinSize | PMaxSize | PResizeInc | PBaseSize;
  sh.min_width = sh.min_height = INT_MAX;
  sh.max_width = sh.max_height = INT_MAX;
  sh.width_inc = sh.height_inc = INT_MAX;
  sh.base_width = sh.base_height = 2;
  // the style's limits of a window without a size style
  cl.fw->min_window_width = cl.fw->min_window_height = 0;
  cl.fw->max_window_width = cl.fw->max_window_height = 0x7fff;
  XSetWMNormalHints(cdpy, cl.w, &sh);
  XSync(cdpy, False);
  StderrCapture cap;
  GetWindowSizeHints(cl.fw);
  cap.text();
  for (int flags : {0, CSF_ROUND_UP}) {
    int w = 300, h = 200;
    constrain_size(cl.fw, nullptr, &w, &h, 0, 0, flags);
    EXPECT_GE(w, 1) << flags;
    EXPECT_LE(w, 32767 + 100) << flags;
    EXPECT_GE(h, 1) << flags;
    EXPECT_LE(h, 32767 + 100) << flags;
  }
}

TEST_F(Hints, AspectTermsAreScaledAndCrossedRatiosDropped)
{
  Client cl;
  XSizeHints sh;
  memset(&sh, 0, sizeof(sh));
  sh.flags = PAspect;
  sh.min_aspect.x = 200000;
  sh.min_aspect.y = 100000;
  sh.max_aspect.x = 300000;
  sh.max_aspect.y = 100000;
  XSetWMNormalHints(cdpy, cl.w, &sh);
  XSync(cdpy, False);
  GetWindowSizeHints(cl.fw);
  EXPECT_EQ(cl.fw->hints.min_aspect.x, 65536);
  EXPECT_EQ(cl.fw->hints.min_aspect.y, 32768);
  EXPECT_EQ(cl.fw->hints.max_aspect.x, 65536);
  EXPECT_EQ(cl.fw->hints.max_aspect.y, 21845);

  sh.min_aspect.x = 3;
  sh.min_aspect.y = 1;
  sh.max_aspect.x = 1;
  sh.max_aspect.y = 1;
  XSetWMNormalHints(cdpy, cl.w, &sh);
  XSync(cdpy, False);
  StderrCapture cap;
  GetWindowSizeHints(cl.fw);
  std::string err = cap.text();
  EXPECT_EQ(cl.fw->hints.flags & PAspect, 0);
  EXPECT_NE(err.find("has broken aspect ratio: 3/1 - 1/1"), std::string::npos) << err;
  EXPECT_NE(err.find("has broken size hints (aspect ratio)"), std::string::npos) << err;
}

// A client that drops WM_DELETE_WINDOW loses the flag (so Close destroys it instead of asking).
TEST_F(Hints, ProtocolsAreReadAnewEachTime)
{
  Client cl;
  Atom both[2] = {XInternAtom(cdpy, "WM_DELETE_WINDOW", False), XInternAtom(cdpy, "WM_TAKE_FOCUS", False)};
  XSetWMProtocols(cdpy, cl.w, both, 2);
  XSync(cdpy, False);
  FetchWmProtocols(cl.fw);
  EXPECT_EQ(cl.fw->flags.does_wm_delete_window, 1u);
  EXPECT_EQ(cl.fw->flags.does_wm_take_focus, 1u);
  EXPECT_EQ(cl.fw->focus_model, 2);
  XSetWMProtocols(cdpy, cl.w, both + 1, 1);
  XSync(cdpy, False);
  FetchWmProtocols(cl.fw);
  EXPECT_EQ(cl.fw->flags.does_wm_delete_window, 0u);
  EXPECT_EQ(cl.fw->flags.does_wm_take_focus, 1u);
}

TEST_F(Hints, NamesakesAreCountedAndShownWhenIndexed)
{
  std::vector<std::unique_ptr<Client>> cs;
  std::vector<std::string> shown, plain;
  for (int i = 0; i < 3; i++) {
    cs.push_back(std::make_unique<Client>());
    TarqWindow *fw = cs.back()->fw;
    TarqWindow *last = &Scr.TarqRoot;
    while (last->next)
      last = last->next;
    last->next = fw;
    fw->prev = last;
    fw->name.name = (char *)"T";
    fw->icon_name.name = nullptr;
    fw->flags.common.s.use_indexed_window_name = 1;
    setup_visible_name(fw, False);
    shown.push_back(fw->visible_name);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"T", "T (2)", "T (3)"}));
  // Without the option the counter is kept but not shown.
  TarqWindow *third = cs[2]->fw;
  third->flags.common.s.use_indexed_window_name = 0;
  setup_visible_name(third, False);
  EXPECT_STREQ(third->visible_name, "T");
  EXPECT_EQ(third->name_count, 2);
  for (auto &c : cs) {
    if (c->fw->visible_name != c->fw->name.name)
      free(c->fw->visible_name);
    c->fw->visible_name = nullptr;
    c->fw->name.name = (char *)NoName;
  }
}

// Numbers of equal names through a run of new windows, renames into and out of a text, icon names of
// their own and windows going: after each step, every listed window's visible window and icon name.
TEST_F(Hints, NamesakeNumbersFollowRenamesAndWindowsGoing)
{
  enum Op { ADD, RENAME, ICON, GONE };
  struct Step {
    Op op;
    int who;
    const char *text;
    std::vector<std::string> shown; // "name|icon" of the listed windows in list order
  } steps[] = {
    {ADD, 0, "T", {"T|T"}},
    {ADD, 1, "T", {"T|T", "T (2)|T (2)"}},
    {ADD, 2, "T", {"T|T", "T (2)|T (2)", "T (3)|T (3)"}},
    {GONE, 1, nullptr, {"T|T", "T (3)|T (3)"}},
    // the lowest free number is taken again
    {ADD, 3, "T", {"T|T", "T (3)|T (3)", "T (2)|T (2)"}},
    // the icon name that follows starts from the number it had, the window name from 0
    {RENAME, 2, "U", {"T|T", "U|U (3)", "T (2)|T (2)"}},
    {RENAME, 0, "U", {"U (2)|U (2)", "U|U (3)", "T (2)|T (2)"}},
    // an icon name of its own is numbered among window and icon names of that text; the numbers of
    // the windows left behind stay
    {ICON, 3, "U", {"U (2)|U (2)", "U|U (3)", "T (2)|U (4)"}},
    {RENAME, 3, "U", {"U (2)|U (2)", "U|U (3)", "U (4)|U (4)"}},
    {GONE, 2, nullptr, {"U (2)|U (2)", "U (4)|U (4)"}},
    {ADD, 4, "U", {"U (2)|U (2)", "U (4)|U (4)", "U|U"}},
    {ICON, 0, "V", {"U (2)|V", "U (4)|U (4)", "U|U"}},
    {RENAME, 4, "V", {"U (2)|V", "U (4)|U (4)", "V (2)|V (2)"}},
  };
  std::vector<std::unique_ptr<Client>> cs(5);
  std::vector<bool> own_icon(5, false);
  auto visible = [](TarqWindow *fw) {
    return std::string(fw->visible_name) + "|" + fw->visible_icon_name;
  };
  // the numbered texts are the only ones the window owns
  auto drop_visible = [](TarqWindow *fw, bool name, bool icon) {
    if (name && fw->visible_name != fw->name.name)
      free(fw->visible_name);
    if (icon && fw->visible_icon_name != fw->icon_name.name)
      free(fw->visible_icon_name);
    if (name)
      fw->visible_name = nullptr;
    if (icon)
      fw->visible_icon_name = nullptr;
  };
  for (const Step &st : steps) {
    SCOPED_TRACE(std::to_string(&st - steps));
    TarqWindow *fw = cs[st.who] ? cs[st.who]->fw : nullptr;
    switch (st.op) {
    case ADD: {
      cs[st.who] = std::make_unique<Client>();
      fw = cs[st.who]->fw;
      fw->flags.common.s.use_indexed_window_name = 1;
      fw->flags.common.s.use_indexed_icon_name = 1;
      fw->visible_name = fw->visible_icon_name = nullptr;
      TarqWindow *last = &Scr.TarqRoot;
      while (last->next)
        last = last->next;
      last->next = fw;
      fw->prev = last;
      [[fallthrough]];
    }
    case RENAME:
      drop_visible(fw, true, !own_icon[st.who]);
      // the order of a name change: the window name first, then the icon name that follows it
      fw->name.name = (char *)st.text;
      if (!own_icon[st.who])
        fw->icon_name.name = (char *)NoName;
      setup_visible_name(fw, False);
      if (!own_icon[st.who]) {
        fw->icon_name.name = fw->name.name;
        setup_visible_name(fw, True);
      }
      break;
    case ICON:
      drop_visible(fw, false, true);
      own_icon[st.who] = true;
      fw->icon_name.name = (char *)st.text;
      setup_visible_name(fw, True);
      break;
    case GONE:
      drop_visible(fw, true, true);
      fw->name.name = (char *)NoName;
      cs[st.who].reset();
      break;
    }
    std::vector<std::string> got;
    for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
      got.push_back(visible(t));
    EXPECT_EQ(got, st.shown);
  }
  for (auto &c : cs) {
    if (c) {
      drop_visible(c->fw, true, true);
      c->fw->name.name = (char *)NoName;
    }
  }
}

// Two thousand windows of one name are numbered 0 to 1999; with every other one gone, new windows of the name
// take the freed numbers from the lowest up, then the numbers past the highest; a name renamed to the text
// takes the lowest number left free, and a window name equal to the window's icon name starts from its own
// number, the icon name's not counting against it.
TEST_F(Hints, ManyNamesakesTakeTheLowestFreeNumbers)
{
  const int n = 2000;
  std::vector<std::unique_ptr<Client>> cs;
  auto add = [&cs](const char *text) {
    cs.push_back(std::make_unique<Client>());
    TarqWindow *fw = cs.back()->fw;
    fw->name.name = (char *)text;
    fw->icon_name.name = nullptr;
    setup_name_count(fw, False);
    return fw;
  };
  for (int i = 0; i < n; i++) {
    ASSERT_EQ(add("T")->name_count, i);
  }
  for (int i = 1; i < n; i += 2) {
    cs[i].reset();
  }
  for (int i = 0; i < n / 2 + 3; i++) {
    int want = (i < n / 2) ? 2 * i + 1 : n + (i - n / 2);
    ASSERT_EQ(add("T")->name_count, want) << i;
  }
  // the numbers now run 0 to n + 2 without a gap: freeing two in the middle
  cs[0].reset();
  cs[10].reset();
  TarqWindow *u = add("U");
  EXPECT_EQ(u->name_count, 0);
  u->name.name = (char *)"T";
  setup_name_count(u, False);
  EXPECT_EQ(u->name_count, 0) << "renamed into the text, the lowest free number";
  TarqWindow *v = add("V");
  v->icon_name.name = (char *)"T";
  setup_name_count(v, True);
  EXPECT_EQ(v->icon_name_count, 10) << "numbers below 10 are held, 10 is free again";
  v->name.name = (char *)"T";
  v->name_count = 10;
  setup_name_count(v, False);
  EXPECT_EQ(v->name_count, 10) << "the window's own icon name does not count against it";
  for (auto &c : cs) {
    if (c) {
      c->fw->name.name = (char *)NoName;
      c->fw->icon_name.name = nullptr;
    }
  }
}

TEST_F(Hints, TransientForSelfOrALoopMeansNoParent)
{
  Client a("a"), b("b");
  XSetTransientForHint(cdpy, a.w, a.w);
  XSync(cdpy, False);
  EXPECT_TRUE(setup_transientfor(a.fw));
  EXPECT_EQ(a.fw->flags.is_transient, 1u);
  EXPECT_EQ(a.fw->wins.transientfor, Scr.Root);

  // b is transient for a, a for b: the second check finds the loop.
  XSaveContext(dpy, a.w, TarqContext, (XPointer)a.fw);
  XSaveContext(dpy, b.w, TarqContext, (XPointer)b.fw);
  XSetTransientForHint(cdpy, b.w, a.w);
  XSetTransientForHint(cdpy, a.w, b.w);
  XSync(cdpy, False);
  setup_transientfor(b.fw);
  EXPECT_EQ(b.fw->wins.transientfor, a.w);
  setup_transientfor(a.fw);
  EXPECT_EQ(a.fw->wins.transientfor, Scr.Root);
  XDeleteContext(dpy, a.w, TarqContext);
  XDeleteContext(dpy, b.w, TarqContext);
}

// A chain of transients is taken up to ten thousand transients above the window's parent and refused beyond;
// a window in the middle that stops being transient cuts the chain, and the window refused before is taken.
TEST_F(Hints, TransientChainsAreBoundedAndFollowCuts)
{
  const int n = 10003;
  std::vector<std::unique_ptr<Client>> cs;
  for (int i = 0; i < n; i++) {
    cs.push_back(std::make_unique<Client>());
    Client &c = *cs.back();
    if (i > 0)
      XSetTransientForHint(cdpy, c.w, cs[i - 1]->w);
  }
  XSync(cdpy, False);
  for (auto &c : cs) {
    setup_transientfor(c->fw);
    XSaveContext(dpy, c->w, TarqContext, (XPointer)c->fw);
    note_context_change(c->w);
  }
  EXPECT_EQ(cs[n - 2]->fw->wins.transientfor, cs[n - 3]->w) << "ten thousand transients above the parent";
  EXPECT_EQ(cs[n - 1]->fw->wins.transientfor, Scr.Root) << "one more is refused";
  XDeleteProperty(cdpy, cs[n / 2]->w, XA_WM_TRANSIENT_FOR);
  XSync(cdpy, False);
  setup_transientfor(cs[n / 2]->fw);
  EXPECT_EQ(cs[n / 2]->fw->flags.is_transient, 0u);
  setup_transientfor(cs[n - 1]->fw);
  EXPECT_EQ(cs[n - 1]->fw->wins.transientfor, cs[n - 2]->w) << "the cut chain is short enough";
  for (auto &c : cs) {
    XDeleteContext(dpy, c->w, TarqContext);
    note_context_change(c->w);
  }
}

namespace {

// Error handler of the deferral test: a BadWindow on a frame already gone is what it looks for.
int quiet_errors(Display *, XErrorEvent *)
{
  return 0;
}

bool window_exists(Window w)
{
  XErrorHandler old = XSetErrorHandler(quiet_errors);
  XWindowAttributes wa;
  Status ok = XGetWindowAttributes(dpy, w, &wa);
  XSync(dpy, False);
  XSetErrorHandler(old);
  return ok != 0;
}

} // namespace

// While a complex function runs, an unmanaged window is hidden and unlisted at once but its record
// lives on until the main loop's clean-up; a second destroy meanwhile does nothing.
TEST_F(Hints, UnmanagingIsDeferredWhileAFunctionRuns)
{
  Window w = XCreateSimpleWindow(cdpy, DefaultRootWindow(cdpy), 10, 10, 100, 60, 1, 0, 0);
  // a position the user gave: the window is not placed (by hand) at all
  XSizeHints sh = {};
  sh.flags = USPosition;
  XSetWMNormalHints(cdpy, w, &sh);
  XSync(cdpy, False);
  exec_context_changes_t ecc = {};
  ecc.w.w = w;
  const exec_context_t *exc = exc_create_context(&ecc, ECC_W);
  initial_window_options_t opts = {};
  const char *cmd = nullptr;
  TarqWindow *fw = AddWindow(&cmd, exc, nullptr, &opts);
  exc_destroy_context(exc);
  ASSERT_NE(fw, nullptr);
  ASSERT_NE(fw, AW_UNMANAGED);
  EXPECT_EQ(cmd, nullptr);
  Window frame = fw->wins.frame;
  ASSERT_TRUE(check_if_tarq_window_exists(fw));

  Scr.flags.is_executing_complex_function = 1;
  destroy_window(fw);
  destroy_window(fw);
  XSync(dpy, False);
  EXPECT_FALSE(check_if_tarq_window_exists(fw));
  EXPECT_EQ(fw->flags.is_scheduled_for_destroy, 1u);
  EXPECT_TRUE(window_exists(frame));
  XWindowAttributes wa;
  XGetWindowAttributes(dpy, frame, &wa);
  EXPECT_EQ(wa.map_state, IsUnmapped);
  destroy_scheduled_windows();
  EXPECT_TRUE(window_exists(frame));

  // The client is given back before its frame goes, as the unmap handling does.
  XReparentWindow(dpy, w, Scr.Root, 0, 0);
  Scr.flags.is_executing_complex_function = 0;
  destroy_scheduled_windows();
  EXPECT_FALSE(window_exists(frame));
  EXPECT_EQ(Scr.flags.is_window_scheduled_for_destroy, 0u);
  XDestroyWindow(cdpy, w);
  XSync(cdpy, False);
}

// Motif decoration words take out the title buttons that stand for what they remove: the built-in decor
// flags button 1 as the menu, button 2 as maximize and button 4 as minimize.
TEST_F(Hints, MotifDecorationsTakeOutTheirTitleButtons)
{
  struct Case {
    const char *name;
    long decorations;
    short expected;
  } cases[] = {
      {"all", 1, 0x3ff},
      {"title and border only", 2 | 8, 0x3ff & ~0x1 & ~0x2 & ~0x8},
      {"menu kept", 2 | 8 | 16, 0x3ff & ~0x2 & ~0x8},
      {"everything but minimize", 1 | 32, 0x3ff & ~0x8},
  };
  for (const Case &c : cases) {
    Client cl;
    long hints[5] = {2, 0, c.decorations, 0, 0};
    window_style style;
    memset(&style, 0, sizeof(style));
    style.flags.has_mwm_decor = 1;
    cl.fw->decor = &Scr.DefaultDecor;
    cl.fw->mwm_hints = hints;
    short buttons = 0;
    SelectDecor(cl.fw, &style, &buttons);
    cl.fw->mwm_hints = nullptr;
    EXPECT_EQ(buttons, c.expected) << c.name;
  }
}
