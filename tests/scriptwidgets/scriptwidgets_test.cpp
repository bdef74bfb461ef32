// Script widgets under a test window manager on a private X server: sizes, text editing and selections, list, sliders, spinner, menus, item drawing and gauges.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "pixels.h"
#include "test_files.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string module_path = std::string(TARQ_BUILD_DIR) + "/modules/TarqScript";

struct Conn {
  Display *d;
  Conn() : d(XOpenDisplay(tarq_test::default_display().c_str())) {}
  ~Conn() { XCloseDisplay(d); }
};

struct ScriptWidgets : ::testing::Test {
  std::string dir = tarq_test::make_temp_dir("scriptwidgets");
  Conn x;

  // Starts the script under the test window manager and reads its start-up frames; Init's lines land in *init.
  std::unique_ptr<fakewm::Module> run(const std::string &name, const std::string &text,
                                      std::vector<std::string> *init = nullptr,
                                      std::map<std::string, std::string> env = {})
  {
    tarq_test::default_display();
    tarq_test::write_file(dir + "/" + name, text);
    env["LC_ALL"] = "C";
    env["TARQ_USERDIR"] = dir;
    auto m = std::make_unique<fakewm::Module>(module_path, std::vector<std::string>{name}, dir + "/err-" + name, env,
                                              "TarqScript");
    EXPECT_EQ(m->next_text(), "SET_MASK 139293698");
    EXPECT_EQ(m->next_text(), "SET_MASK 18446744071562067976");
    EXPECT_EQ(m->next_text(), "Send_ConfigInfo *TarqScript");
    m->config({});
    EXPECT_EQ(m->next_text(), "Send_WindowList");
    for (std::string t = m->next_text(); t != "NOP FINISHED STARTUP" && t != "(none)"; t = m->next_text())
      if (init)
        init->push_back(t);
    return m;
  }
  Window find(const std::string &name) { return tarq_test::viewable_top_level_named(x.d, name); }
  std::vector<Window> children(Window w) { return tarq_test::children_of(x.d, w); }
  static std::string geometry(Display *d, Window w)
  {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" +
           std::to_string(a.y);
  }
  template <typename Pred> bool wait_event(Pred pred, int timeout_ms = 5000)
  {
    auto end_at = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      while (XPending(x.d)) {
        XEvent ev;
        XNextEvent(x.d, &ev);
        if (pred(ev))
          return true;
      }
      int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end_at - Clock::now()).count();
      if (left <= 0)
        return false;
      struct pollfd pfd = {ConnectionNumber(x.d), POLLIN, 0};
      poll(&pfd, 1, left);
    }
  }
  // Waits for an override-redirect window of the client that made sibling to be mapped; returns it.
  Window wait_override_map(Window sibling)
  {
    Window w = 0;
    unsigned long client = sibling & ~0x1fffffUL;
    wait_event([&](XEvent &ev) {
      if (ev.type == MapNotify && ev.xmap.override_redirect && (ev.xmap.window & ~0x1fffffUL) == client)
        w = ev.xmap.window;
      return w != 0;
    });
    return w;
  }
  // Makes a window of the test own PRIMARY (the server orders this before any later input).
  Window own_primary()
  {
    Window owner = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x.d, XA_PRIMARY, owner, CurrentTime);
    XSync(x.d, False);
    return owner;
  }
  // Answers the next request for PRIMARY with text as STRING.
  bool serve_primary(const std::string &text)
  {
    return wait_event([&](XEvent &ev) {
      if (ev.type != SelectionRequest)
        return false;
      XSelectionRequestEvent &req = ev.xselectionrequest;
      XEvent reply = {};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = req.requestor;
      reply.xselection.selection = req.selection;
      reply.xselection.target = req.target;
      reply.xselection.time = req.time;
      reply.xselection.property = req.property;
      XChangeProperty(x.d, req.requestor, req.property, XA_STRING, 8, PropModeReplace,
                      (const unsigned char *)text.data(), (int)text.size());
      XSendEvent(x.d, req.requestor, False, 0, &reply);
      XFlush(x.d);
      return true;
    });
  }
  // The pointer's root position, read when the server has the module's earlier requests (a warp among them)
  // done: round trips until it leaves (x, y); false after 30 s, a guard against a hang.
  bool wait_pointer_leaves(int x0, int y0)
  {
    auto end_at = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end_at) {
      Window r, c;
      int rx = x0, ry = y0, wx, wy;
      unsigned mask;
      XQueryPointer(x.d, DefaultRootWindow(x.d), &r, &c, &rx, &ry, &wx, &wy, &mask);
      if (rx != x0 || ry != y0)
        return true;
      struct pollfd pfd = {ConnectionNumber(x.d), POLLIN, 0};
      poll(&pfd, 1, 10);
    }
    return false;
  }
  static long cpu_ticks(pid_t pid)
  {
    std::string stat = tarq_test::run_capture("cat /proc/" + std::to_string(pid) + "/stat");
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
      if (i == 14)
        utime = std::stol(field);
      if (i == 15)
        stime = std::stol(field);
    }
    return utime + stime;
  }
  void sh(const std::string &cmd)
  {
    int st = 0;
    tarq_test::run_capture(cmd, &st);
    ASSERT_EQ(st, 0) << cmd;
  }
};

std::string widget(int id, const std::string &type, const std::string &props, const std::string &single = "")
{
  std::string s = "Widget " + std::to_string(id) + "\nProperty\nType " + type + "\n" + props;
  if (single.empty())
    return s + "End\n";
  return s + "Main\nCase message of\nSingleClic :\nBegin\nDo " + single + "\nEnd\nEnd\n";
}

TEST_F(ScriptWidgets, SizesFollowEachKindsRules)
{
  struct Row {
    std::string type, props, geometry;
  } rows[] = {
      {"TextField", "Position 0 0\nSize 50 5\nTitle {abcdefgh}\n", "88x23+0+0"},
      {"HScrollBar", "Position 0 30\nSize 50 5\nMinValue 0\nMaxValue 100\n", "50x56+0+30"},
      {"VScrollBar", "Position 60 30\nSize 5 50\nMinValue -5\nMaxValue 1000\n", "78x56+60+30"},
      {"MiniScroll", "Position 150 30\nSize 80 80\n", "19x34+150+30"},
      {"List", "Position 0 100\nSize 50 50\n", "108x62+0+100"},
      {"Menu", "Position 100 100\nTitle {File|Open|Quit}\n", "30x17+2+2"},
      {"Menu", "Position 100 100\nTitle {Edit|Undo}\n", "30x17+36+2"},
      {"Rectangle", "Position 120 100\nSize 40 40\n", "40x40+-1000+-1000"},
      {"PopupMenu", "Position 120 150\nSize 5 5\nTitle {One|Three}\n", "64x25+120+150"},
      {"HDipstick", "Position 0 170\nSize 10 5\n", "30x11+0+170"},
      {"VDipstick", "Position 40 170\nSize 5 5\n", "11x30+40+170"},
      {"ItemDraw", "Position 60 170\nSize 1 1\nTitle {Hi}\n", "14x15+60+170"},
  };
  std::string script = "WindowSize 240 220\nWindowPosition 0 0\nFont fixed\n";
  std::vector<std::string> want;
  int id = 1;
  for (const Row &r : rows) {
    script += widget(id++, r.type, r.props);
    want.push_back(r.geometry);
  }
  auto m = run("sizes.tqs", script);
  Window w = find("sizes.tqs");
  ASSERT_NE(w, 0u);
  std::vector<std::string> got;
  for (Window c : children(w))
    got.push_back(geometry(x.d, c));
  EXPECT_EQ(got, want);
  EXPECT_EQ(m->end(), 0);
}

TEST_F(ScriptWidgets, TextFieldEditsPastesAndExportsSelections)
{
  auto m = run("text.tqs", "WindowSize 240 60\nWindowPosition 0 0\nFont fixed\n" +
                               widget(1, "TextField", "Position 10 10\nSize 200 0\nTitle {abcdefg}\n",
                                      "(GetTitle 1) {,} (GetValue 1)"),
               nullptr, {{"TARQSCRIPT_TRACE", "1"}});
  Window w = find("text.tqs");
  ASSERT_NE(w, 0u);
  // Button 2 asks the owner of PRIMARY and pastes at the cursor.
  own_primary();
  sh("xdotool mousemove 50 20 click 2");
  ASSERT_TRUE(serve_primary("XY"));
  EXPECT_EQ(m->next_text(), "XYabcdefg,2");
  // Typing at the end and deleting report every edit.
  sh("xdotool mousemove 200 20 click 1 key d");
  EXPECT_EQ(m->next_text(), "XYabcdefgd,10");
  sh("xdotool key BackSpace");
  EXPECT_EQ(m->next_text(), "XYabcdefg,9");
  // Button 1 at x 28 puts the cursor at 2, button 3 at x 46 selects up to 5: no message, and the three characters
  // go to the cut buffers and PRIMARY. (The pointer stays still during each press, so the positions are exact.)
  XSelectInput(x.d, DefaultRootWindow(x.d), PropertyChangeMask);
  XSync(x.d, True);
  sh("xdotool mousemove 28 20 click 1 mousemove 46 20 click 3");
  ASSERT_TRUE(wait_event([](XEvent &ev) { return ev.type == PropertyNotify && ev.xproperty.atom == XA_CUT_BUFFER7; }));
  for (int i = 0; i < 8; i++) {
    int n = 0;
    char *s = XFetchBuffer(x.d, &n, i);
    EXPECT_EQ(std::string(s ? s : "", n), "abc") << "cut buffer " << i;
    XFree(s);
  }
  EXPECT_TRUE(m->quiet_for(200));
  EXPECT_EQ(XGetSelectionOwner(x.d, XA_PRIMARY), w);
  EXPECT_EQ(tarq_test::run_capture("xclip -o -selection primary -t STRING"), std::string("abc", 4));
  // Only STRING is offered: a request for UTF8_STRING is answered without a property.
  Window asker = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(x.d, XA_PRIMARY, XInternAtom(x.d, "UTF8_STRING", False), XInternAtom(x.d, "GOT", False), asker,
                    CurrentTime);
  XFlush(x.d);
  Atom answer = 1;
  ASSERT_TRUE(wait_event([&](XEvent &ev) {
    if (ev.type == SelectionNotify)
      answer = ev.xselection.property;
    return ev.type == SelectionNotify;
  }));
  EXPECT_EQ(answer, (Atom)None);
  // Once another client owns PRIMARY, button 2 pastes its text, not the old selection.
  own_primary();
  sh("xdotool mousemove 200 20 click 1 click 2");
  ASSERT_TRUE(serve_primary("ZZ"));
  EXPECT_EQ(m->next_text(), "XYabcdefgZZ,11");
  // Return edits nothing; Left then typing inserts before the last character.
  sh("xdotool key Return key Left key q");
  EXPECT_EQ(m->next_text(), "XYabcdefgZqZ,11");
  EXPECT_EQ(m->end(), 0);
  std::string err = m->err();
  EXPECT_NE(err.find("DrawTextField: value 0 value2 0 value3 0\n"), std::string::npos);
  EXPECT_NE(err.find("Current size: 9\n"), std::string::npos);
}

TEST_F(ScriptWidgets, TextFieldTracesOnlyOnRequestAndPastesAfterASilentOwner)
{
  auto m = run("text2.tqs", "WindowSize 240 60\nWindowPosition 0 0\nFont fixed\n" +
                                widget(1, "TextField", "Position 10 10\nSize 200 0\nTitle {ab}\n",
                                       "(GetTitle 1) {,} (GetValue 1)"));
  ASSERT_NE(find("text2.tqs"), 0u);
  // An owner that never answers: the paste gives up after a second and pastes nothing (the clipboard is empty).
  own_primary();
  auto t0 = Clock::now();
  sh("xdotool mousemove 50 20 click 2 key x");
  EXPECT_EQ(m->next_text(), "xab,1");
  double waited = std::chrono::duration<double>(Clock::now() - t0).count();
  EXPECT_GT(waited, 0.9);
  EXPECT_LT(waited, 3.0);
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "");
}

TEST_F(ScriptWidgets, ListKeysScrollAndMoveThePointer)
{
  std::string items = "i1|i2|i3|i4|i5|i6|i7|i8|i9|i10";
  auto m = run("list.tqs", "WindowSize 200 220\nWindowPosition 0 0\nFont fixed\n" +
                               widget(1, "List", "Position 10 10\nSize 150 72\nTitle {" + items + "}\n",
                                      "(GetValue 1) {,} (GetMinValue 1)") +
                               widget(2, "List", "Position 10 100\nSize 150 100\nTitle {red|green|blue}\n",
                                      "{three } (GetValue 2)"));
  ASSERT_NE(find("list.tqs"), 0u);
  // The pointer stays on the first row; keys scroll, clicks report.
  sh("xdotool mousemove 30 23 key End click 1");
  EXPECT_EQ(m->next_text(), "7,7");
  sh("xdotool key Home key Next click 1");
  EXPECT_EQ(m->next_text(), "5,5");
  sh("xdotool key Next click 1");
  EXPECT_EQ(m->next_text(), "7,7") << "the last page stops at the largest first item";
  sh("xdotool click 1");
  EXPECT_EQ(m->next_text(), "7,7");
  // At the end of the list Down moves the pointer one row instead. The module warps it when it reads the key: the
  // click waits for the pointer to have moved, else it could reach the server first and land on the old row.
  sh("xdotool key Down");
  ASSERT_TRUE(wait_pointer_leaves(30, 23));
  sh("xdotool click 1");
  EXPECT_EQ(m->next_text(), "8,7");
  // Prior goes back a page; Return picks the row under the pointer.
  sh("xdotool key Prior key Return");
  EXPECT_EQ(m->next_text(), "4,3");
  // A row past the last item selects nothing and still reports.
  sh("xdotool mousemove 30 165 click 1");
  EXPECT_EQ(m->next_text(), "three 0");
  sh("xdotool mousemove 30 115 click 1");
  EXPECT_EQ(m->next_text(), "three 1");
  EXPECT_EQ(m->end(), 0);
}

TEST_F(ScriptWidgets, SlidersMapPressesAndKeysAndTheSpinnerWraps)
{
  auto m = run("slide.tqs", "WindowSize 300 160\nWindowPosition 0 0\nFont fixed\n" +
                                widget(1, "HScrollBar", "Position 10 10\nSize 136 0\nMinValue 0\nMaxValue 100\n",
                                       "{h } (GetValue 1)") +
                                widget(2, "MiniScroll", "Position 200 10\nMinValue 10\nMaxValue 1\nValue 10\n",
                                       "{m } (GetValue 2)") +
                                widget(3, "VScrollBar", "Position 230 10\nSize 0 136\nMinValue 0\nMaxValue 100\n",
                                       "{v } (GetValue 3)") +
                                "Init\nBegin\nChangeMaxValue 4 0\nChangeSize 5 30 56\nEnd\n" +
                                widget(4, "HScrollBar", "Position 10 80\nSize 136 0\nMinValue 0\nMaxValue 100\n",
                                       "{empty range } (GetValue 4)") +
                                widget(5, "HScrollBar", "Position 160 80\nSize 60 0\nMinValue 0\nMaxValue 100\n",
                                       "{no travel } (GetValue 5)"));
  ASSERT_NE(find("slide.tqs"), 0u);
  struct Press {
    int x, y;
    std::string want;
  } presses[] = {
      {15, 38, "h 0"}, {140, 38, "h 100"}, {75, 38, "h 50"}, {259, 25, "v 100"}, {259, 145, "v 0"}, {259, 75, "v 50"},
  };
  for (const Press &p : presses) {
    sh("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    EXPECT_EQ(m->next_text(), p.want) << p.x << "," << p.y;
  }
  sh("xdotool key Up");
  EXPECT_EQ(m->next_text(), "v 51");
  sh("xdotool mousemove 75 38 key Left");
  EXPECT_EQ(m->next_text(), "h 49");
  // A drag reports each new value once: one pixel past the minimum still maps to 0.
  sh("xdotool mousemove 25 38 mousedown 1");
  EXPECT_EQ(m->next_text(), "h 0");
  sh("xdotool mousemove 26 38");
  sh("xdotool mousemove 27 38");
  EXPECT_EQ(m->next_text(), "h 1");
  sh("xdotool mousemove 24 38");
  EXPECT_EQ(m->next_text(), "h 0");
  sh("xdotool mousemove 20 38 mouseup 1");
  sh("xdotool key Left");
  EXPECT_TRUE(m->quiet_for(300)) << "Left at the minimum";
  // A slider whose range or travel was made empty changes no value.
  sh("xdotool mousemove 75 108 click 1 key Right mousemove 170 108 click 1");
  EXPECT_TRUE(m->quiet_for(300));
  // The spinner runs 1..10 and wraps.
  sh("xdotool mousemove 209 27 key Up");
  EXPECT_EQ(m->next_text(), "m 1");
  sh("xdotool key Down");
  EXPECT_EQ(m->next_text(), "m 10");
  // A held arrow steps on a timer that sleeps.
  sh("xdotool mousemove 209 15 mousedown 1");
  long before = cpu_ticks(m->pid);
  auto until = Clock::now() + std::chrono::seconds(2);
  int steps = 0;
  while (Clock::now() < until) {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (m->quiet_for(left > 0 ? left : 0))
      break;
    m->next_text();
    steps++;
  }
  EXPECT_LT(cpu_ticks(m->pid) - before, 40) << "ticks of 10 ms in two seconds";
  EXPECT_GT(steps, 8);
  sh("xdotool mouseup 1");
  EXPECT_EQ(m->end(), 0);
}

TEST_F(ScriptWidgets, MenusOpenPullDownsAndReportChoices)
{
  std::vector<std::string> init;
  auto m = run("menu.tqs", "WindowSize 200 120\nWindowPosition 0 0\nFont fixed\n"
                           "Init\nBegin\nDo {p } (GetValue 2)\nEnd\n"
                           "Widget 1\nProperty\nType Menu\nPosition 0 0\nTitle {File|Open|Quit}\nMain\nCase message of\n"
                           "SingleClic :\nBegin\nDo {m } (GetValue 1)\nEnd\n5 :\nBegin\nDo {after } (GetValue 1)\n"
                           "End\nEnd\n" +
                               widget(2, "PopupMenu", "Position 100 60\nTitle {One|Two|Three}\nValue 9\n",
                                      "{p } (GetValue 2)") +
                               widget(3, "Menu", "Position 0 0\nTitle {Edit}\n", "{e } (GetValue 3)"),
               &init);
  EXPECT_EQ(init, std::vector<std::string>{"p 3"});
  Window main = find("menu.tqs");
  ASSERT_NE(main, 0u) << m->err();
  XSelectInput(x.d, DefaultRootWindow(x.d), SubstructureNotifyMask);
  XSync(x.d, True);
  // A quick click leaves the pull-down open; the next press picks Quit.
  sh("xdotool mousemove 15 10 click 1");
  Window pd = wait_override_map(main);
  ASSERT_NE(pd, 0u);
  EXPECT_EQ(geometry(x.d, pd), "39x46+2+19");
  sh("xdotool mousemove 20 53 click 1");
  EXPECT_EQ(m->next_text(), "m 2");
  m->packet(M_STRING, fakewm::text_body("SendString 1 5"));
  EXPECT_EQ(m->next_text(), "after 0");
  // Escape closes without a choice.
  sh("xdotool mousemove 15 10 click 1");
  ASSERT_NE(wait_override_map(main), 0u);
  sh("xdotool key Escape");
  ASSERT_TRUE(wait_event([](XEvent &ev) { return ev.type == DestroyNotify; }));
  EXPECT_TRUE(m->quiet_for(200));
  // Held longer than 300 ms, the release chooses.
  sh("xdotool mousemove 15 10 mousedown 1 sleep 0.5 mousemove 20 30 mouseup 1");
  EXPECT_EQ(m->next_text(), "m 1");
  // A label without items ignores presses.
  sh("xdotool mousemove 40 10 click 1");
  EXPECT_TRUE(m->quiet_for(300));
  // The option button opens with its choice over itself: the top row is One.
  XSync(x.d, True);
  sh("xdotool mousemove 110 70 click 1");
  Window pp = wait_override_map(main);
  ASSERT_NE(pp, 0u);
  EXPECT_EQ(geometry(x.d, pp), "64x69+100+14");
  sh("xdotool mousemove 110 25 click 1");
  EXPECT_EQ(m->next_text(), "p 1");
  EXPECT_EQ(m->end(), 0);
}

TEST_F(ScriptWidgets, ItemDrawReportsPositionsAndGaugesFillTheirLevel)
{
  std::vector<std::string> init;
  auto m = run("item.tqs", "WindowSize 200 120\nWindowPosition 0 0\nFont fixed\n"
                           "Init\nBegin\nDo (GetMinValue 1) {,} (GetMaxValue 1)\nEnd\n" +
                               widget(1, "ItemDraw", "Position 10 10\nTitle {Hi}\n",
                                      "(GetMinValue 1) {,} (GetMaxValue 1)") +
                               widget(2, "HDipstick",
                                      "Position 10 40\nSize 104 20\nMinValue 0\nMaxValue 100\nValue 50\n"
                                      "ForeColor {red}\n") +
                               widget(3, "VDipstick", "Position 130 40\nSize 20 60\n") +
                               widget(4, "HDipstick", "Position 10 70\nSize 104 20\nMinValue 5\nMaxValue 5\n"
                                                      "Value 5\nForeColor {red}\n") +
                               widget(5, "Rectangle", "Position 160 40\nSize 30 30\nShadowColor {blue}\n"
                                                      "HilightColor {green}\nFlags Hidden\n"),
               &init);
  Window w = find("item.tqs");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(init, std::vector<std::string>{"-1,-1"});
  sh("xdotool mousemove 13 14 click 1");
  EXPECT_EQ(m->next_text(), "3,4");
  // Left moves the pointer one pixel; Return reports where it is.
  sh("xdotool key Left key Return");
  EXPECT_EQ(m->next_text(), "2,4");
  std::vector<Window> kids = children(w);
  ASSERT_EQ(kids.size(), 5u);
  auto red = [&](Window d) {
    int n = 0;
    for (unsigned long p : tarq_test::pixels24(x.d, d, 104, 20))
      n += p == 0xff0000;
    return n;
  };
  EXPECT_EQ(red(kids[1]), 552);
  EXPECT_EQ(red(kids[3]), 0) << "an empty range fills nothing";
  // The hidden rectangle's groove is still drawn on the main window.
  EXPECT_EQ(tarq_test::pixel_at(x.d, w, 160, 40) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(tarq_test::pixel_at(x.d, w, 161, 41) & 0xffffff, 0x00ff00u);
  EXPECT_EQ(m->end(), 0);
}

} // namespace
