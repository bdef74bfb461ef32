// The script module's exchanges under a test window manager: child scripts, messages between scripts, command
// output, named pipes, section files and the swallow widget.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "xserver.h"

namespace {

const std::string module_path = std::string(TARQ_BUILD_DIR) + "/modules/TarqScript";
// The literal is split because a hex escape takes all hex digits that follow: written in one
// piece, the 10 would be read as part of the byte. The names of launched scripts are this string
// and a number in hex.
const std::string top = "\xa1" "10TarqScript";

std::string slurp(const std::string &path)
{
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Each test has a directory of its own, which the module gets as home and user directory. Scripts,
// pipes, section files and error logs therefore never mix between tests.
struct Exchange : ::testing::Test {
  std::string dir = tarq_test::make_temp_dir("scriptexchange");

  // Writes the script and starts the module on it by its bare name, followed by the arguments in
  // more. Standard error goes to a file per script name, so that a parent and a child can run side
  // by side.
  std::unique_ptr<fakewm::Module> start(const std::string &name, const std::string &text,
                                        std::vector<std::string> more = {})
  {
    tarq_test::default_display();
    tarq_test::write_file(dir + "/" + name, text);
    std::vector<std::string> args = {name};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<fakewm::Module>(
        module_path, args, dir + "/err-" + name,
        std::map<std::string, std::string>{
            {"LC_ALL", "C"}, {"TARQ_USERDIR", dir}, {"HOME", dir}, {"SESSION_MANAGER", "(unset)"}},
        "TarqScript");
  }
  // Answers the start-up requests; the frames sent up to the end of start-up.
  std::vector<std::string> until_started(fakewm::Module &m)
  {
    // The requests are expected in this exact order, and the window list is asked for only after
    // the configuration has been answered, here with no lines.
    EXPECT_EQ(m.next_text(), "SET_MASK 139293698");
    EXPECT_EQ(m.next_text(), "SET_MASK 18446744071562067976");
    EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqScript");
    m.config({});
    EXPECT_EQ(m.next_text(), "Send_WindowList");
    std::vector<std::string> got;
    // Whatever the Init block sends arrives before the end of start-up and is collected here. The
    // loop also stops at "(none)", so a module that falls silent cannot hold it forever.
    for (std::string t = m.next_text(); t != "NOP FINISHED STARTUP" && t != "(none)"; t = m.next_text())
      got.push_back(t);
    return got;
  }
};

// The header lines shared by most scripts here; each test appends its own blocks.
const std::string window = "WindowSize 100 100\nWindowPosition 0 0\nFont fixed\n";

TEST_F(Exchange, LaunchedChildrenGetDistinctNamesNumbersAndALimit)
{
  std::string long_word(100, 'w');
  // Children are numbered from 2. The overlong command is refused with -1 and uses up no number,
  // so the next launch still gets 3. The loop then takes 4 to 99, and one launch more is over the
  // limit.
  auto m = start("c.tqs", window + "Init\nBegin\nDo (LaunchScript {child.tqs a b})\n"
                                   "Do {long } (LaunchScript {" + long_word + "})\n"
                                   "Do (LaunchScript {child.tqs})\nDo {father } (GetScriptFather)\n"
                                   "For $i = 1 To 96 Do\nSet $r = (LaunchScript {c.tqs})\n"
                                   "Do {last } $r\nDo {over } (LaunchScript {c.tqs})\nEnd\n");
  std::vector<std::string> got = until_started(*m);
  // Six frames come before the loop, the loop sends one per launch, and the "last" and "over"
  // lines follow. Refused launches send no command.
  ASSERT_EQ(got.size(), 6u + 96 + 2);
  EXPECT_EQ(got[0], "TarqScript child.tqs " + top + "10 a b");
  EXPECT_EQ(got[1], "2");
  EXPECT_EQ(got[2], "long -1");
  // The first child has not taken its name yet: the second gets the next one, with a blank for no arguments.
  EXPECT_EQ(got[3], "TarqScript child.tqs " + top + "11 ");
  EXPECT_EQ(got[4], "3");
  EXPECT_EQ(got[5], "father 0");
  EXPECT_EQ(got[6], "TarqScript c.tqs " + top + "12 ");
  // The name counts in hex while the returned number is decimal: the loop's first child has 12,
  // and 95 further on is 71, since 18 + 95 = 113 = 0x71.
  EXPECT_EQ(got[5 + 96], "TarqScript c.tqs " + top + "71 ");
  EXPECT_EQ(got[6 + 96], "last 99");
  EXPECT_EQ(got[7 + 96], "over -1");
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "[c.tqs][LaunchScript]: too long command 128 chars max 1000\n"
                      "[c.tqs][LaunchScript]: Too many launched script\n");
}

TEST_F(Exchange, CommandOutputLinesWordsAndTheOneCommandCache)
{
  struct Case {
    const char *command, *line, *word, *want;
  } cases[] = {
      {"printf 'a b\\nc d\\n'", "2", "-1", "c d"},
      {"printf 'a b\\nc d\\n'", "2", "2", "d"},
      {"printf 'a b\\nc d\\n'", "1", "3", ""},
      {"printf 'a b\\nc d\\n'", "5", "-1", ""},
      {"printf 'a b\\nc d\\n'", "0", "0", "a"},
      {"printf 'x\\ty z\\n'", "1", "1", "x"},
      {"printf 'x\\ty z\\n'", "1", "2", "z"},
      {"printf '\\n  second  line\\n'", "2", "2", "line"},
      {"printf '\\n  second  line\\n'", "1", "-1", ""},
  };
  std::string body;
  // The brackets make an empty answer visible as "[]".
  for (const Case &c : cases)
    body += std::string("Do {[} (GetOutput {") + c.command + "} " + c.line + " " + c.word + ") {]}\n";
  // The shell replaces $$ with its process id, so equal answers prove that the command ran only
  // once. The third command differs by one blank, which is enough to miss the cache and run again
  // under another id.
  body += "Set $a = (GetOutput {echo $$} 1 1)\nSet $b = (GetOutput {echo $$} 1 1)\n"
          "Set $c = (GetOutput {echo  $$} 1 1)\nIf $a == $b Then\nDo {same}\nIf $a <> $c Then\nDo {other}\n";
  auto m = start("c.tqs", window + "Init\nBegin\n" + body + "End\n");
  std::vector<std::string> got = until_started(*m);
  ASSERT_EQ(got.size(), sizeof(cases) / sizeof(cases[0]) + 2);
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    EXPECT_EQ(got[i], std::string("[") + cases[i].want + "]") << cases[i].command << " " << cases[i].line << " "
                                                               << cases[i].word;
  EXPECT_EQ(got[got.size() - 2], "same");
  EXPECT_EQ(got.back(), "other");
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "");
}

// Reads a pipe to its end.
std::string read_all(const std::string &path)
{
  // Opening a pipe for reading waits until a writer opens it, and read returns 0 once the writers
  // have closed. A path that cannot be opened gives an empty string.
  int f = open(path.c_str(), O_RDONLY);
  std::string got;
  char buf[256];
  ssize_t n;
  while (f >= 0 && (n = read(f, buf, sizeof(buf))) > 0)
    got.append(buf, (size_t)n);
  if (f >= 0)
    close(f);
  return got;
}

TEST_F(Exchange, NamedPipesCarryTheMessageAndTheAnswerAndNothingElseIsWritten)
{
  // Only x gets a pipe for the answer as well, because only its request asks for one with the
  // final 1.
  for (const char *n : {"x", "y"}) {
    ASSERT_EQ(mkfifo((dir + "/.tmp-com-in-" + n).c_str(), 0600), 0);
  }
  ASSERT_EQ(mkfifo((dir + "/.tmp-com-out-x").c_str(), 0600), 0);
  // A plain file and a link to a plain file stand where pipes are expected. The module must refuse
  // both and leave the contents alone, which is checked at the end.
  tarq_test::write_file(dir + "/.tmp-com-in-w", "file\n");
  tarq_test::write_file(dir + "/target", "target\n");
  ASSERT_EQ(symlink((dir + "/target").c_str(), (dir + "/.tmp-com-in-v").c_str()), 0);
  std::string got_x, got_y;
  // The peer needs its own thread, since opening either end of a pipe waits for the other. Its
  // order of x in, x out, y in must follow the order of the script's requests, or the two would
  // wait for each other.
  std::thread peer([&] {
    got_x = read_all(dir + "/.tmp-com-in-x");
    int f = open((dir + "/.tmp-com-out-x").c_str(), O_WRONLY);
    // The answer ends at its first NUL, so the script sees "answer" without "junk". Eleven bytes
    // are written, as sizeof also counts the closing NUL of the literal.
    static const char answer[] = "answer\0junk";
    EXPECT_EQ(write(f, answer, sizeof(answer) - 1), (ssize_t)sizeof(answer) - 1);
    close(f);
    got_y = read_all(dir + "/.tmp-com-in-y");
  });
  // With a final 0 a delivered message returns 1, and a failed one returns 0. The names "../x" and
  // the empty name are refused without a warning, unlike w and v, which reach the opening of the
  // pipe and fail there.
  auto m = start("c.tqs", window + "Init\nBegin\nDo {x=} (SendMsgAndGet {x} {ping} 1)\n"
                                   "Do {y=} (SendMsgAndGet {y} {pong} 0)\nDo {w=} (SendMsgAndGet {w} {hi} 1)\n"
                                   "Do {v=} (SendMsgAndGet {v} {hi} 0)\nDo {s=} (SendMsgAndGet {../x} {hi} 0)\n"
                                   "Do {e=} (SendMsgAndGet {} {hi} 0)\nEnd\n");
  std::vector<std::string> got = until_started(*m);
  // got_x and got_y are written by the thread and may be read only after this join.
  peer.join();
  EXPECT_EQ(got, (std::vector<std::string>{"x=answer", "y=1", "w=0", "v=0", "s=0", "e=0"}));
  EXPECT_EQ(got_x, "ping");
  EXPECT_EQ(got_y, "pong");
  EXPECT_EQ(slurp(dir + "/.tmp-com-in-w"), "file\n");
  EXPECT_EQ(slurp(dir + "/target"), "target\n");
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "[c.tqs][GetMsgAndGet]: <<WARNING>> cannot open the in fifo " + dir + "/.tmp-com-in-w\n" +
                          "[c.tqs][GetMsgAndGet]: <<WARNING>> cannot open the in fifo " + dir + "/.tmp-com-in-v\n");
}

TEST_F(Exchange, SectionFilesGrowWithinARunAndAreReplacedByTheNext)
{
  // f and nodir/f are relative names, which end up in the user directory, while the link is given
  // by its absolute path. f is written in Init and again in QuitFunc to show that one run keeps
  // adding to its own section.
  const std::string script = window + "Init\nBegin\nWriteToFile f {one}\nWriteToFile /" + dir.substr(1) +
                             "/link {in} { link}\nWriteToFile nodir/f {x}\nEnd\nQuitFunc\nBegin\nWriteToFile f {two}\nEnd\n";
  std::string big(40000, 'x');
  // Text that was there before the first run must survive both runs, also in a file much larger
  // than the section.
  tarq_test::write_file(dir + "/f", "keep me\n");
  tarq_test::write_file(dir + "/real", big + "\n");
  chmod((dir + "/real").c_str(), 0640);
  ASSERT_EQ(symlink("real", (dir + "/link").c_str()), 0);
  std::string pids[2];
  // The second run has another process id. Its section must take the place of the first one, so
  // after either run the file holds exactly one section, marked with the current id.
  for (int run = 0; run < 2; run++) {
    auto m = start("c.tqs", script);
    until_started(*m);
    pids[run] = std::to_string(m->pid);
    // The module has to end before the files are read, because QuitFunc writes the line "two" only
    // then.
    EXPECT_EQ(m->end(), 0);
    EXPECT_EQ(m->err(), "[c.tqs][WriteToFile]: Unable to open file " + dir + "/nodir/f\n");
    EXPECT_EQ(slurp(dir + "/f"), "keep me\n\n#c.tqs," + pids[run] + "\none\ntwo\n#end\n\n") << "run " << run;
    // (compared whole, shown by its end: the file is large)
    std::string real = slurp(dir + "/real");
    EXPECT_TRUE(real == big + "\n\n#c.tqs," + pids[run] + "\nin link\n#end\n\n")
        << "run " << run << ": " << real.size() << " bytes ending " << real.substr(real.size() > 60 ? real.size() - 60 : 0);
  }
  struct stat st;
  // The write must go through the link into its target: the link is still a link, and the target
  // keeps its mode 0640.
  ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat((dir + "/real").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Exchange, AChildScriptsMessageReachesItsParentOnce)
{
  // The first launched child has number 2, which is the number the parent polls. PeriodicTasks
  // runs again and again, so the condition keeps idle rounds from sending a line.
  auto parent = start("p.tqs", window + "Init\nBegin\nSet $c = (LaunchScript {child.tqs ping})\nEnd\n"
                                        "PeriodicTasks\nBegin\nSet $m = (ReceivFromScript 2)\n"
                                        "If $m <> {No message} Then\nDo {got=} $m\nEnd\n");
  std::vector<std::string> got = until_started(*parent);
  // The launch reaches the test as a command and nothing more, so the test starts the child
  // itself.
  ASSERT_EQ(got, (std::vector<std::string>{"TarqScript child.tqs " + top + "10 ping"}));
  // The child gets the name and the argument from the launch command, as a window manager would
  // pass them. Script 0 is the parent, and argument 1 is "ping".
  auto child = start("child.tqs", window + "Init\nBegin\nSendToScript 0 {hello from } (GetScriptArgument 1)\nEnd\n",
                     {top + "10", "ping"});
  until_started(*child);
  EXPECT_EQ(parent->next_text(5000), "got=hello from ping");
  // Further polls must find nothing: a fetched message is gone.
  EXPECT_TRUE(parent->quiet_for(2500));
  EXPECT_EQ(child->end(), 0);
  EXPECT_EQ(parent->end(), 0);
  EXPECT_EQ(parent->err(), "");
  EXPECT_EQ(child->err(), "");
}

TEST_F(Exchange, TheQueueHoldsFortyMessagesFetchedInOrderAndOnlyFromKnownScripts)
{
  // The script sends to itself as number 1. Messages m1 to m40 fill the queue, so m41 is refused,
  // and so is the one to script 7, which gives the two warnings. Two single fetches and 38 in the
  // loop empty the queue in order, ending with m40.
  auto m = start("c.tqs", window + "Init\nBegin\nFor $i = 1 To 41 Do\nSendToScript 1 {m} $i\n"
                                   "SendToScript 7 {nobody}\nDo {first } (ReceivFromScript 1)\n"
                                   "Do {second } (ReceivFromScript 1)\nFor $i = 3 To 40 Do\n"
                                   "Set $r = (ReceivFromScript 1)\nDo {last } $r\n"
                                   "Do {empty } (ReceivFromScript 1)\nDo {range } (ReceivFromScript 99)\n"
                                   "Do {unset } (ReceivFromScript 5)\nEnd\n");
  EXPECT_EQ(until_started(*m), (std::vector<std::string>{"first m1", "second m2", "last m40", "empty No message",
                                                          "range No message", "unset No message"}));
  EXPECT_EQ(m->end(), 0);
  EXPECT_EQ(m->err(), "[c.tqs][SendToScript]: Too many messages sended\n"
                      "[c.tqs][SendToScript]: Too many messages sended\n");
}

// An xclock of the test's own, its window found by its resource name.
struct Clock {
  // Positive only while the program has not been waited for; ended() sets it back to -1.
  pid_t pid = -1;
  Window win = 0;
  Display *d;
  Clock(Display *dpy, const std::string &name) : d(dpy)
  {
    pid = fork();
    if (pid == 0) {
      execlp("xclock", "xclock", "-name", name.c_str(), "-geometry", "50x50+200+200", (char *)nullptr);
      _exit(127);
    }
    // Asks for news of the root window's children, so that the clock is noticed when it is mapped.
    // The selection is withdrawn below, which keeps later windows from filling the event queue.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    for (auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !win && std::chrono::steady_clock::now() < end_at;) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == MapNotify) {
        XClassHint ch;
        // The call gives 0 for a window without a class hint. Otherwise both strings belong to the
        // caller, whether the name matches or not.
        if (XGetClassHint(d, ev.xmap.window, &ch)) {
          if (name == ch.res_name)
            win = ev.xmap.window;
          XFree(ch.res_name);
          XFree(ch.res_class);
        }
      }
    }
    XSelectInput(d, DefaultRootWindow(d), 0);
  }
  // Waits up to ms for the program's end; true when it ended.
  bool ended(int ms)
  {
    for (auto end_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);;) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        // The process has been collected, so its id may be given to another one; clearing it keeps
        // the destructor from signalling that.
        pid = -1;
        return true;
      }
      // Tested after the waitpid, so even a wait of 0 ms looks at the program once.
      if (std::chrono::steady_clock::now() > end_at)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Clock()
  {
    // Stops a clock that the module has left alive and collects it, so that no window stays behind
    // for the next test.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST_F(Exchange, TheSwallowWidgetEmbedsANewWindowAndKillsItAtTheEnd)
{
  Display *d = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_TRUE(d);
  {
    // This clock has the same name as the one to be swallowed but exists earlier. It is the
    // control: it must be neither embedded nor killed.
    Clock old_clock(d, "swx");
    ASSERT_TRUE(old_clock.win);
    // Widget 1 waits for a window named swx and can be told to quit by message 9. Widget 2 has no
    // command, so start-up sends a single Exec line.
    auto m = start("c.tqs", "WindowSize 100 100\nWindowPosition 0 0\nFont fixed\n"
                            "Widget 1\nProperty\nType SwallowExec\nTitle {swx}\nSwallowExec {Exec xclock -name swx}\n"
                            "Position 20 20\nSize 10 10\nValue -1\nMain\nCase message of\n9 :\nBegin\nQuit\nEnd\nEnd\n"
                            "Widget 2\nProperty\nType SwallowExec\nTitle {nothing}\nPosition 60 60\nEnd\n");
    EXPECT_EQ(until_started(*m), (std::vector<std::string>{"Exec xclock -name swx"}));
    // The window existed before the script: named in the window list, it is left alone.
    m->packet(M_RES_NAME, fakewm::text_body("swx", old_clock.win));
    // The end of the list divides old windows from new ones: a matching name that arrives after it
    // is taken.
    m->packet(M_END_WINDOWLIST, {});
    Clock clock(d, "swx");
    ASSERT_TRUE(clock.win);
    // A name that matches no title must not claim the window; the resource name in the next packet
    // does.
    m->packet(M_WINDOW_NAME, fakewm::text_body("other", clock.win));
    m->packet(M_RES_NAME, fakewm::text_body("swx", clock.win));
    // Mapping the old window must have no effect. If it were embedded, the next frame would
    // announce it instead of the new clock.
    m->packet(M_MAP, {old_clock.win, 0, 0});
    m->packet(M_MAP, {clock.win, 0, 0});
    fakewm::Frame f;
    ASSERT_TRUE(m->next(&f));
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    // The parent is read from the server because the test does not know the script window's id. It
    // is what the announcement must name as holder.
    ASSERT_TRUE(XQueryTree(d, clock.win, &root, &parent, &kids, &n));
    if (kids)
      XFree(kids);
    EXPECT_EQ(f.text, "PropertyChange 2 1 " + std::to_string(clock.win) + " " + std::to_string(parent));
    EXPECT_EQ(f.window, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, clock.win, &a));
    // The embedded window sits at the widget's position without a border. It is expected at 30 by
    // 30 although the script asks for 10 by 10.
    EXPECT_EQ((std::vector<int>{a.width, a.height, a.x, a.y, a.border_width, a.map_state}),
              (std::vector<int>{30, 30, 20, 20, 0, IsViewable}));
    Window old_parent;
    ASSERT_TRUE(XQueryTree(d, old_clock.win, &root, &old_parent, &kids, &n));
    if (kids)
      XFree(kids);
    EXPECT_EQ(old_parent, root);
    // Being a child of the root would mean that nothing was embedded, and the comparison with the
    // announcement could not tell.
    EXPECT_NE(parent, root);
    // The script window swallowed in turn: the embedded window is announced with the new holder, then again
    // with the script window when it is let go.
    for (const char *holder : {"12345", ""}) {
      std::vector<unsigned long> body = fakewm::text_body(holder);
      body[0] = 2;
      body[1] = *holder ? 1 : 0;
      body[2] = parent;
      m->packet(MX_PROPERTY_CHANGE, body);
      EXPECT_EQ(m->next_text(), "PropertyChange 2 1 " + std::to_string(clock.win) + " " +
                                    (*holder ? std::string(holder) : std::to_string(parent)));
    }
    // Sends message 9 to widget 1, whose case block runs Quit, so the script ends by itself and
    // takes the embedded window with it.
    m->packet(M_STRING, fakewm::text_body("SendString 1 9"));
    EXPECT_EQ(m->wait_exit(), 0);
    EXPECT_TRUE(clock.ended(5000));
    // The old clock gets a short time in which a mistaken kill would show, and must still be
    // mapped after it.
    EXPECT_FALSE(old_clock.ended(200));
    ASSERT_TRUE(XGetWindowAttributes(d, old_clock.win, &a));
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(m->err(), "Error\n");
  }
  // The clocks use this connection, so the inner block has to end and destroy them before it is
  // closed.
  XCloseDisplay(d);
}

// A window caught by its name but never mapped into the script window is killed at the end all the same.
TEST_F(Exchange, ACaughtWindowNeverEmbeddedIsKilledAtTheEnd)
{
  Display *d = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_TRUE(d);
  {
    auto m = start("c.tqs", "WindowSize 100 100\nWindowPosition 0 0\nFont fixed\n"
                            "Widget 1\nProperty\nType SwallowExec\nTitle {swy}\nSwallowExec {Exec xclock -name swy}\n"
                            "Position 20 20\nSize 10 10\nMain\nCase message of\n9 :\nBegin\nQuit\nEnd\nEnd\n");
    EXPECT_EQ(until_started(*m), (std::vector<std::string>{"Exec xclock -name swy"}));
    // Sent before the clock starts, so that its window counts as new when its name arrives.
    m->packet(M_END_WINDOWLIST, {});
    Clock clock(d, "swy");
    ASSERT_TRUE(clock.win);
    // The name alone makes the window the widget's own. No map packet follows, so the module never
    // moves it into the script window.
    m->packet(M_RES_NAME, fakewm::text_body("swy", clock.win));
    m->packet(M_STRING, fakewm::text_body("SendString 1 9"));
    EXPECT_EQ(m->wait_exit(), 0);
    // The clock can only have been ended by the module, as its destructor has not run yet.
    EXPECT_TRUE(clock.ended(5000));
  }
  XCloseDisplay(d);
}

} // namespace
