// The script module under a test window manager on a private X server: start-up frames, exits, the main window, buttons and commands.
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
#include "test_files.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string module_path = std::string(TARQ_BUILD_DIR) + "/modules/TarqScript";

// The test's own connection, to read windows back.
struct Conn {
  Display *d;
  Conn() : d(XOpenDisplay(tarq_test::default_display().c_str())) {}
  ~Conn() { XCloseDisplay(d); }
};

struct ScriptHost : ::testing::Test {
  std::string dir = tarq_test::make_temp_dir("scripthost");
  Conn x;

  // Starts the script text as file name under the test window manager.
  std::unique_ptr<fakewm::Module> start(const std::string &name, const std::string &text,
                                        std::vector<std::string> more = {})
  {
    tarq_test::default_display();
    tarq_test::write_file(dir + "/" + name, text);
    std::vector<std::string> args = {name};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<fakewm::Module>(module_path, args, dir + "/err-" + name,
                                            std::map<std::string, std::string>{{"LC_ALL", "C"}, {"TARQ_USERDIR", dir}},
                                            "TarqScript");
  }
  // Reads the start-up frames up to the configuration request and answers it.
  void configure(fakewm::Module &m, const std::vector<std::string> &lines = {})
  {
    EXPECT_EQ(m.next_text(), "SET_MASK 139293698");
    EXPECT_EQ(m.next_text(), "SET_MASK 18446744071562067976");
    EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqScript");
    m.config(lines);
    EXPECT_EQ(m.next_text(), "Send_WindowList");
  }
  // The frames up to the end of start-up.
  std::vector<std::string> until_started(fakewm::Module &m)
  {
    std::vector<std::string> got;
    for (std::string t = m.next_text(); t != "NOP FINISHED STARTUP" && t != "(none)"; t = m.next_text())
      got.push_back(t);
    return got;
  }
  std::unique_ptr<fakewm::Module> run(const std::string &name, const std::string &text)
  {
    auto m = start(name, text);
    configure(*m);
    until_started(*m);
    return m;
  }
  // The top-level window whose WM_CLASS instance is name.
  Window find(const std::string &name) { return tarq_test::viewable_top_level_named(x.d, name); }
  std::vector<Window> children(Window w) { return tarq_test::children_of(x.d, w); }
  static std::string geometry(Display *d, Window w)
  {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" +
           std::to_string(a.y) + (a.map_state == IsUnmapped ? " unmapped" : "");
  }
  // Waits up to timeout_ms for an event of the test connection that pred accepts.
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
  // Processor time of a process in clock ticks.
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

const std::string button_script = "WindowTitle {b}\nWindowSize 200 100\nWindowPosition 0 0\nFont fixed\n"
                                  "Widget 1\nProperty\nType PushButton\nPosition 10 10\nSize 100 30\n"
                                  "Title {Go|Now|Later}\nMain\nCase message of\nSingleClic :\nBegin\n"
                                  "Do {v } (GetValue 1)\nEnd\n1 :\nBegin\nDo {after } (GetValue 1)\nEnd\nEnd\n"
                                  "Widget 2\nProperty\nType CheckBox\nPosition 10 60\nTitle {Bold}\nMain\n"
                                  "Case message of\nSingleClic :\nBegin\nDo {c } (GetValue 2)\nEnd\nEnd\n"
                                  "Widget 3\nProperty\nType RadioButton\nPosition 100 60\nTitle {Red}\nMain\n"
                                  "Case message of\nSingleClic :\nBegin\nDo {r } (GetValue 3)\nEnd\nEnd\n";

TEST_F(ScriptHost, StartupFramesDoLimitAndClosedPipe)
{
  std::string longest(998 - 2, 'a');
  // Times are taken from what the module cannot have done earlier, never from when the test happened to read
  // a frame: a busy machine delays the test's reads by any amount.
  auto started = Clock::now();
  auto m = start("c1.tqs", "WindowSize 50 50\nWindowPosition 0 0\nInit\nBegin\nDo {hello}\nDo {x } {" + longest +
                               "}\nDo {x } {" + longest + "b}\nEnd\nPeriodicTasks\nBegin\nDo tick\nEnd\n"
                               "QuitFunc\nBegin\nDo bye\nQuit\nDo {after quit}\nEnd\n");
  configure(*m);
  fakewm::Frame f;
  ASSERT_TRUE(m->next(&f));
  EXPECT_EQ(f.text, "hello");
  EXPECT_EQ(f.window, 0u);
  EXPECT_EQ(f.cont, 1u);
  EXPECT_EQ(m->next_text(), "x " + longest) << "998 characters are sent";
  EXPECT_EQ(m->next_text(), "NOP FINISHED STARTUP") << "999 are not";
  // PeriodicTasks once a second: the second tick comes no sooner than two seconds after the module started
  // (a module that ticked on every turn of its loop would have sent thousands), and the ticks keep coming.
  // The 10 ms allow for the module's wall clock against the test's steady one.
  EXPECT_EQ(m->next_text(60000), "tick");
  EXPECT_EQ(m->next_text(60000), "tick");
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - started).count(), 2.0 - 0.01);
  // A closed pipe runs QuitFunc (whose Quit ends that block) and ends with 0, two seconds after it saw the pipe
  // close at the soonest.
  auto closed = Clock::now();
  close(m->to_module);
  m->to_module = -1;
  EXPECT_EQ(m->next_text(60000), "bye");
  EXPECT_EQ(m->wait_exit(60000), 0);
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - closed).count(), 2.0 - 0.01);
  EXPECT_EQ(m->err(), "[c1.tqs][Do]: too long command 999 chars max 998\n");
}

TEST_F(ScriptHost, StartFailuresEndWithStatusOne)
{
  {
    tarq_test::write_file(dir + "/none", "");
    fakewm::Module m(module_path, {}, dir + "/err5", {{"LC_ALL", "C"}}, "TarqScript");
    // The fake window manager always gives six arguments: a shell start gives five.
    int st = 0;
    std::string out = tarq_test::run_capture(module_path + " 1 2 3 4 2>&1", &st);
    EXPECT_EQ(out, "TarqScript must be started by Tarq.\n");
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_EQ(m.wait_exit(), 1);
    EXPECT_EQ(m.err(), "TarqScript requires the script's name or path.\n");
  }
  {
    fakewm::Module m(module_path, {"x.tqs"}, dir + "/errx", {{"LC_ALL", "C"}, {"TARQ_USERDIR", dir}}, "TarqScript");
    configure(m);
    EXPECT_EQ(m.wait_exit(), 1);
    EXPECT_EQ(m.err(), "[TarqScript][ReadConfig]: <<ERROR>> Can't open the script x.tqs\n");
  }
  {
    auto m = start("c3.tqs", "WindowSize 50 50\nWidget 1\nProperty\nType Button\nPosition 0 0\nEnd\n");
    configure(*m);
    EXPECT_EQ(m->wait_exit(), 1);
    EXPECT_EQ(m->err(), "Item Button unknow\n");
  }
  {
    // An unknown kind after a good widget ends the module the same way.
    auto m = start("c4.tqs", "WindowSize 50 50\nWidget 1\nProperty\nType PushButton\nPosition 0 0\nEnd\n"
                             "Widget 2\nProperty\nType Bogus\nPosition 0 0\nEnd\n");
    configure(*m);
    EXPECT_EQ(m->wait_exit(), 1);
    EXPECT_EQ(m->err(), "Item Bogus unknow\n");
  }
}

TEST_F(ScriptHost, MainWindowAndButtonSizes)
{
  auto m = run("c5.tqs", "WindowTitle {five}\nWindowSize 120 90\nWindowPosition 0 0\nFont fixed\n"
                         "Widget 1\nProperty\nType PushButton\nPosition 0 0\nSize 20 10\nTitle {Apply}\nEnd\n"
                         "Widget 2\nProperty\nType RadioButton\nPosition 0 30\nSize 90 40\nTitle {Red}\nEnd\n"
                         "Widget 3\nProperty\nType CheckBox\nPosition 0 50\nTitle {Bold}\nEnd\n"
                         "Widget 4\nProperty\nType CheckBox\nPosition 60 50\nTitle {H}\nFlags Hidden\nEnd\n");
  Window w = find("c5.tqs");
  ASSERT_NE(w, 0u);
  XClassHint ch;
  ASSERT_TRUE(XGetClassHint(x.d, w, &ch));
  EXPECT_STREQ(ch.res_class, "TarqScript");
  XFree(ch.res_name);
  XFree(ch.res_class);
  XSizeHints hints;
  long supplied;
  ASSERT_TRUE(XGetWMNormalHints(x.d, w, &hints, &supplied));
  EXPECT_EQ(hints.min_width, 120);
  EXPECT_EQ(hints.max_width, 120);
  EXPECT_EQ(hints.min_height, 90);
  EXPECT_EQ(hints.max_height, 90);
  EXPECT_TRUE(hints.flags & PPosition);
  std::vector<std::string> got;
  for (Window c : children(w))
    got.push_back(geometry(x.d, c));
  EXPECT_EQ(got, (std::vector<std::string>{"46x25+0+0", "38x18+0+30", "54x18+0+50", "36x18+60+50 unmapped"}));
  EXPECT_EQ(m->end(), 0);

  // An empty script is valid: its window is 1 x 1 and has no program position.
  auto e = run("c6.tqs", "");
  Window ew = find("c6.tqs");
  ASSERT_NE(ew, 0u);
  EXPECT_EQ(geometry(x.d, ew).substr(0, 3), "1x1");
  ASSERT_TRUE(XGetWMNormalHints(x.d, ew, &hints, &supplied));
  EXPECT_FALSE(hints.flags & PPosition);
  EXPECT_EQ(e->end(), 0);
}

TEST_F(ScriptHost, ButtonClicksKeysAndPopup)
{
  auto m = run("c7.tqs", button_script);
  ASSERT_NE(find("c7.tqs"), 0u);
  // A click on the push button: value 1 while SingleClic runs, 0 afterwards.
  sh("xdotool mousemove 50 25 click 1");
  EXPECT_EQ(m->next_text(), "v 1");
  sh("xdotool mousemove 195 95");
  // The Init-less script sends nothing else: SendSignal-free reading of the value afterwards.
  // A press dragged off the button sends nothing.
  sh("xdotool mousemove 50 25 mousedown 1 mousemove 150 90 mouseup 1");
  EXPECT_TRUE(m->quiet_for(300));
  // Button 3 opens the pop-up under the button; the release on Later gives 2.
  XSelectInput(x.d, DefaultRootWindow(x.d), SubstructureNotifyMask);
  XSync(x.d, True);
  sh("xdotool mousemove 50 25 mousedown 3");
  Window popup = 0;
  while (!popup) {
    XEvent ev;
    XNextEvent(x.d, &ev);
    if (ev.type == MapNotify && ev.xmap.override_redirect)
      popup = ev.xmap.window;
  }
  EXPECT_EQ(geometry(x.d, popup), "59x46+10+40");
  // The held button costs little processor time.
  long before = cpu_ticks(m->pid);
  EXPECT_TRUE(m->quiet_for(1000));
  EXPECT_LT(cpu_ticks(m->pid) - before, 20) << "ticks of 10 ms in one second";
  sh("xdotool mousemove 30 75 mouseup 3");
  EXPECT_EQ(m->next_text(), "v 2");
  // Return over the button.
  sh("xdotool mousemove 50 25 key Return");
  EXPECT_EQ(m->next_text(), "v 1");
  // The check box toggles, the radio button stays set.
  sh("xdotool mousemove 15 65 click 1");
  EXPECT_EQ(m->next_text(), "c 1");
  sh("xdotool click 1");
  EXPECT_EQ(m->next_text(), "c 0");
  sh("xdotool mousemove 105 65 click 1");
  EXPECT_EQ(m->next_text(), "r 1");
  sh("xdotool click 1");
  EXPECT_EQ(m->next_text(), "r 1");
  EXPECT_EQ(m->end(), 0);
}

TEST_F(ScriptHost, RelayedTextsKeyBindingsAndWarnings)
{
  auto m = run("c8.tqs", "WindowTitle {Old Title}\nWindowSize 200 100\nWindowPosition 0 0\nFont fixed\n"
                         "Init\nBegin\nKey Return N 1 7 {bound text}\nEnd\n"
                         "Widget 1\nProperty\nType PushButton\nPosition 10 10\nSize 100 30\nTitle {Go}\nMain\n"
                         "Case message of\nSingleClic :\nBegin\nDo click\nEnd\n7 :\nBegin\nDo {a } (LastString)\n"
                         "End\n7 :\nBegin\nDo {b } (LastString)\nEnd\nEnd\n");
  Window w = find("c8.tqs");
  ASSERT_NE(w, 0u);
  sh("xdotool mousemove 50 25 key Return");
  EXPECT_EQ(m->next_text(), "a bound text");
  EXPECT_EQ(m->next_text(), "b bound text");
  sh("xdotool key Caps_Lock key Return key Caps_Lock");
  EXPECT_EQ(m->next_text(), "a bound text");
  EXPECT_EQ(m->next_text(), "b bound text");
  m->packet(M_STRING, fakewm::text_body("SendString 1 7   hello world  "));
  EXPECT_EQ(m->next_text(), "a hello world");
  EXPECT_EQ(m->next_text(), "b hello world");
  for (const char *t : {"SendString 0 7", "SendString 9 7", "SendString 1", "Frob 1"})
    m->packet(M_STRING, fakewm::text_body(t));
  m->packet(M_STRING, fakewm::text_body("ChangeWindowTitle New \"old title\""));
  m->packet(M_STRING, fakewm::text_body("SendString 1 7"));
  EXPECT_EQ(m->next_text(), "a ");
  EXPECT_EQ(m->next_text(), "b ");
  char *name = nullptr;
  ASSERT_TRUE(XFetchName(x.d, w, &name));
  EXPECT_STREQ(name, "New");
  XFree(name);
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "[c8.tqs][SendString]: <<WARNING>> Widget id out of range: 0\n"
                      "[c8.tqs][SendString]: <<WARNING>> no Widget 9\n"
                      "[c8.tqs][SendString]: <<WARNING>> Syntax Error: 1\n"
                      "[TarqScript][SendMsgAndString]: <<ERROR>> Unknown SendToModule command: Frob\n");
}

TEST_F(ScriptHost, ValueCommandsAndBadSizes)
{
  auto m = start("c9.tqs", "WindowSize 200 100\nWindowPosition 0 0\nFont fixed\n"
                           "Init\nBegin\nDo (GetFore 1) { } (GetBack 1)\nChangeMaxValue 1 50\nDo (GetValue 1)\n"
                           "ChangeMinValue 1 60\nDo (GetValue 1)\nChangeValue 1 1000\nDo (GetValue 1)\n"
                           "ChangeSize 1 0 0\nChangeValue 0 1\nChangeTitle 5 {x}\n"
                           "Do done\nEnd\n"
                           "Widget 1\nProperty\nType RadioButton\nPosition 0 0\nValue 80\nMinValue 0\n"
                           "MaxValue 100\nForeColor {red}\nTitle {R}\nEnd\n");
  configure(*m);
  EXPECT_EQ(until_started(*m), (std::vector<std::string>{"ff0000 d9d9d9", "50", "60", "1000", "done"}));
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "[c9.tqs][ChangeValue]: <<WARNING>> Widget 0 doesn't exist\n"
                      "[c9.tqs][ChangeTitle]: <<WARNING>> Widget 5 doesn't exist\n");
}

TEST_F(ScriptHost, TheLastColourOptionDecidesAboutTheColorset)
{
  const std::string colorset = "Colorset 3 0000ff 00ff00 ffffff 0 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 0";
  struct Case {
    std::vector<std::string> lines;
    std::string colours;
  } cases[] = {
      {{colorset, "*TarqScriptDefaultColorset 3", "*TarqScriptDefaultFore red"}, "ff0000 d9d9d9"},
      {{colorset, "*TarqScriptDefaultFore red", "*TarqScriptDefaultColorset 3"}, "0000ff 00ff00"},
  };
  for (const Case &c : cases) {
    auto m = start("o.tqs", "WindowSize 60 30\nWindowPosition 0 0\nInit\nBegin\nDo (GetFore 1) { } (GetBack 1)\n"
                            "End\nWidget 1\nProperty\nType CheckBox\nPosition 0 0\nTitle {x}\nEnd\n");
    configure(*m, c.lines);
    EXPECT_EQ(until_started(*m), std::vector<std::string>{c.colours}) << c.lines[2];
    EXPECT_EQ(m->end(), 0);
  }
}

TEST_F(ScriptHost, ColorsetLinesRecolourTheirWidgets)
{
  auto m = start("p.tqs", "WindowSize 60 60\nWindowPosition 0 0\nColorset 4\n"
                          "Widget 1\nProperty\nType CheckBox\nPosition 0 0\nTitle {a}\nColorset 4\nMain\n"
                          "Case message of\n5 :\nBegin\nDo (GetBack 1) { } (GetBack 2) { } (GetBack 3)\nEnd\nEnd\n"
                          "Widget 2\nProperty\nType CheckBox\nPosition 0 20\nTitle {b}\nColorset 5\nEnd\n"
                          "Widget 3\nProperty\nType CheckBox\nPosition 0 40\nTitle {c}\nEnd\n");
  configure(*m);
  until_started(*m);
  m->packet(M_CONFIG_INFO, fakewm::text_body("Colorset 4 0 00ff00 0 0 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 0"));
  m->packet(M_CONFIG_INFO, fakewm::text_body("Colorset 5 0 0000ff 0 0 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 0"));
  m->packet(M_STRING, fakewm::text_body("SendString 1 5"));
  // Widget 3 names no colours and takes the main window's colorset.
  EXPECT_EQ(m->next_text(), "00ff00 0000ff 00ff00");
  EXPECT_EQ(m->end(), 0);
}

TEST_F(ScriptHost, TopLevelScriptsTakeDistinctNames)
{
  auto a = run("n1.tqs", "WindowSize 10 10\n");
  auto b = run("n2.tqs", "WindowSize 10 10\n");
  std::string first = std::string("\xa1") + "10TarqScript", second = std::string("\xa1") + "11TarqScript";
  EXPECT_EQ(XGetSelectionOwner(x.d, XInternAtom(x.d, first.c_str(), False)), find("n1.tqs"));
  EXPECT_EQ(XGetSelectionOwner(x.d, XInternAtom(x.d, second.c_str(), False)), find("n2.tqs"));
  EXPECT_EQ(a->end(), 0);
  EXPECT_EQ(b->end(), 0);
}

TEST_F(ScriptHost, TabMovesThePointerAndTheWindowManagerClosesTheWindow)
{
  auto m = run("d1.tqs", "WindowSize 200 100\nWindowPosition 0 0\nFont fixed\n"
                         "QuitFunc\nBegin\nDo {quit func}\nEnd\n"
                         "Widget 1\nProperty\nType PushButton\nPosition 10 10\nSize 60 30\nTitle {A}\nEnd\n"
                         "Widget 2\nProperty\nType PushButton\nPosition 100 10\nSize 40 30\nTitle {B}\n"
                         "Flags NoFocus\nEnd\n"
                         "Widget 3\nProperty\nType CheckBox\nPosition 10 60\nTitle {C}\nEnd\n");
  Window w = find("d1.tqs");
  ASSERT_NE(w, 0u);
  XSelectInput(x.d, DefaultRootWindow(x.d), PointerMotionMask);
  XSync(x.d, True);
  auto warped_to = [&](int rx, int ry) {
    return wait_event([&](XEvent &ev) { return ev.type == MotionNotify && ev.xmotion.x_root == rx &&
                                               ev.xmotion.y_root == ry; });
  };
  // From the bare window Tab goes to the first widget, then past the NoFocus one to the check box, then round.
  sh("xdotool mousemove 180 90 key Tab");
  EXPECT_TRUE(warped_to(10 + 30, 10 + 10));
  sh("xdotool key Tab");
  EXPECT_TRUE(warped_to(10 + 18, 60 + 10));
  sh("xdotool key Tab");
  EXPECT_TRUE(warped_to(10 + 30, 10 + 10));
  sh("xdotool key shift+Tab");
  EXPECT_TRUE(warped_to(10 + 18, 60 + 10));

  // The window manager's close message runs QuitFunc and ends the module at once.
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(x.d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(x.d, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(x.d, w, False, 0, &ev);
  XFlush(x.d);
  EXPECT_EQ(m->next_text(), "quit func");
  auto t0 = Clock::now();
  EXPECT_EQ(m->wait_exit(), 0);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 1.0);
}

TEST_F(ScriptHost, ChildrenInheritNeitherPipesNorDisplay)
{
  auto m = run("d2.tqs", "WindowSize 10 10\n");
  std::string proc = "/proc/" + std::to_string(m->pid);
  // The two pipe descriptors are the module's arguments 1 and 2; the X connection is its one socket.
  std::string cmdline = tarq_test::run_capture("tr '\\0' ' ' < " + proc + "/cmdline");
  std::istringstream words(cmdline);
  std::string argv0, to_wm, from_wm;
  words >> argv0 >> to_wm >> from_wm;
  std::vector<std::string> own = {to_wm, from_wm};
  std::istringstream sockets(tarq_test::run_capture("cd " + proc + "/fd && for f in *; do case $(readlink $f) in "
                                                    "socket:*) echo $f;; esac; done"));
  for (std::string f; sockets >> f;)
    own.push_back(f);
  ASSERT_EQ(own.size(), 3u);
  for (const std::string &n : own) {
    std::string info = tarq_test::run_capture("cat " + proc + "/fdinfo/" + n);
    size_t at = info.find("flags:");
    ASSERT_NE(at, std::string::npos) << n;
    unsigned long flags = std::stoul(info.substr(at + 6), nullptr, 8);
    EXPECT_TRUE(flags & 02000000) << "descriptor " << n << " lacks close-on-exec";
  }
  EXPECT_EQ(m->end(), 0);
}

} // namespace
