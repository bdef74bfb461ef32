// Black-box runs of the built tarq on Xvfb: command line, start-up, claiming the screen, per-screen processes, signals.
#include <gtest/gtest.h>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tarq_test::XServer;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

using tarq_test::children_of;
using tarq_test::lines_of;

namespace {

const std::string short_usage_line =
  " [-d display] [-f cfgfile] [-c cmd] [-s [screen_num]] [-I vis-id | -C vis-class] [-l colors [-L|A|S|P] ...] "
  "[-r] [OTHER OPTIONS] ...\n";

std::string short_usage(const std::string &argv0)
{
  return "usage: " + argv0 + short_usage_line + "Try '" + argv0 + " --help' for more information.\n";
}

int exit_code(int status)
{
  return (status >= 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

std::string cmdline_of(pid_t pid)
{
  std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline");
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int socket_count(pid_t pid)
{
  std::string out = tarq_test::run_capture("ls -l /proc/" + std::to_string(pid) + "/fd 2>/dev/null");
  return count_of(out, "socket:");
}

// A home without any configuration, for a start with the built-in defaults only.
struct WmFixture : ::testing::Test {
  TempDir home;
  std::map<std::string, std::string> env() const { return {{"HOME", home.path}}; }
};

} // namespace

TEST(WmCommandLine, VersionTexts)
{
  WmProcess p({"-V"});
  ASSERT_EQ(exit_code(p.wait_exit()), 0);
  std::vector<std::string> lines = lines_of(p.out());
  ASSERT_EQ(lines.size(), 6u) << p.out();
  // "tarq <release> compiled on <date> at <time>"
  EXPECT_EQ(lines[0].rfind("tarq ", 0), 0u) << lines[0];
  size_t on = lines[0].find(" compiled on "), at = lines[0].find(" at ");
  ASSERT_NE(on, std::string::npos) << lines[0];
  ASSERT_NE(at, std::string::npos) << lines[0];
  EXPECT_EQ(std::string(__DATE__).size(), at - on - strlen(" compiled on ")) << lines[0];
  EXPECT_EQ(lines[0].size() - at - strlen(" at "), 8u) << lines[0];
  // The optional features come in their fixed order, separated by ", ".
  const std::string head = "with support for: ";
  ASSERT_EQ(lines[1].rfind(head, 0), 0u) << lines[1];
  const std::vector<std::string> order = {"ReadLine", "RPlay",    "Stroke",  "XPM",     "PNG",
                                          "SVG",      "Shape",    "XShm",    "SM",      "Xinerama",
                                          "XRender",  "XCursor",  "XFT",     "NLS"};
  std::string support = lines[1].substr(head.size());
  size_t pos = 0;
  std::stringstream ss(support);
  std::string name;
  while (std::getline(ss, name, ',')) {
    if (!name.empty() && name[0] == ' ')
      name.erase(0, 1);
    while (pos < order.size() && order[pos] != name)
      pos++;
    ASSERT_LT(pos, order.size()) << "out of order or unknown: " << name;
  }
  EXPECT_NE(support.find("XPM, PNG, SVG, Shape, XShm, SM, Xinerama, XRender, XCursor, XFT, NLS"), std::string::npos);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(p.err(), "");
}

// Bad options print the short usage with the name the program was started by.
TEST(WmCommandLine, BadOptionsGiveShortUsage)
{
  const std::string argv0 = "my-tarq";
  const struct {
    std::vector<std::string> args;
    std::string extra;
  } cases[] = {
    {{"-bogus"}, "invalid option -- -bogus\n"},
    {{"-D", "--weird"}, "invalid option -- --weird\n"},
    {{"-d"}, ""},
    {{"-C", "s"}, ""},
    {{"-s", "x1"}, ""},
    {{"-I", "zz"}, ""},
  };
  for (const auto &c : cases) {
    WmProcess p(c.args, {}, argv0);
    EXPECT_EQ(exit_code(p.wait_exit()), 1) << c.args[0];
    EXPECT_EQ(p.err(), short_usage(argv0) + c.extra) << c.args[0];
  }
}

TEST(WmCommandLine, HelpGivesLongUsage)
{
  WmProcess p({"--help"}, {}, "tarq-x");
  ASSERT_EQ(exit_code(p.wait_exit()), 0);
  EXPECT_EQ(p.err(), "usage: tarq-x" + short_usage_line +
                       " -A:           allocate palette\n"
                       " -c cmd:       preprocess configuration file with <cmd>\n"
                       " -C vis-class: use visual class <vis-class>\n"
                       " -d display:   run tarq on <display>\n"
                       " -D:           enable debug output\n"
                       " -f cfgfile:   read configuration from <cfgfile>\n"
                       " -F file:      used internally for session management\n"
                       " -h, -?:       print this help message\n"
                       " -i client-id: used internally for session management\n"
                       " -I vis-id:    use visual <vis-id>\n"
                       " -l colors:    try to use no more than <colors> colors\n"
                       " -L:           strict color limit\n"
                       " -P:           visual palette\n"
                       " -r:           replace running window manager\n"
                       " -s [screen]:  manage a single screen\n"
                       " -S:           static palette\n"
                       " -V:           print version information\n"
                       "Try 'man tarq' for more information.\n");
}

TEST(WmCommandLine, DisplayWithoutServer)
{
  WmProcess p({"-d", ":4242"});
  EXPECT_EQ(exit_code(p.wait_exit()), 1);
  EXPECT_EQ(p.err(), "[tarq][main]: <<ERROR>> can't open display :4242\n");
}

// No configuration anywhere: the search list is reported, the user directory is
// made private, and the window manager runs on with its built-in defaults.
TEST_F(WmFixture, NoConfigurationReportsSearchListAndRuns)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  WmProcess wm({}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("Cannot read startup config file")) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("system.tarq2rc\n", 10000, 2)) << wm.err();
  const std::string h = home.path, data = TARQ_DATADIR;
  const std::string head = "[tarq][main]: <<ERROR>> Cannot read startup config file, tried: \n";
  std::string err = wm.err();
  size_t start = err.find(head);
  ASSERT_NE(start, std::string::npos) << err;
  std::vector<std::string> tried = lines_of(err.substr(start + head.size()));
  ASSERT_GE(tried.size(), 7u);
  EXPECT_EQ(tried[0], "\t" + h + "/.tarq/config");
  EXPECT_EQ(tried[1], "\t" + data + "/config");
  EXPECT_EQ(tried[2], "\t" + h + "/.tarq/.tarq2rc");
  EXPECT_EQ(tried[3], "\t" + h + "/.tarq2rc");
  EXPECT_EQ(tried[4], "\t" + data + "/.tarq2rc");
  EXPECT_EQ(tried[5], "\t" + data + "/system.tarq2rc");
  // The system configuration directory is a build setting of its own.
  EXPECT_EQ(tried[6].rfind("\t/", 0), 0u) << tried[6];
  EXPECT_EQ(tried[6].substr(tried[6].size() - 15), "/system.tarq2rc");
  struct stat st;
  ASSERT_EQ(stat((h + "/.tarq").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(wm.alive()) << wm.err();
  XCloseDisplay(d);
}

// A descriptor tarq inherits is closed at start: the pipe it held ends for the other side as soon as tarq runs.
TEST_F(WmFixture, InheritedDescriptorsAreClosedAtStart)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  WmProcess wm({}, env());
  close(p[1]);
  struct pollfd pfd = {p[0], POLLIN, 0};
  ASSERT_EQ(poll(&pfd, 1, 20000), 1) << wm.err();
  char c;
  EXPECT_EQ(read(p[0], &c, 1), 0);
  close(p[0]);
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  EXPECT_TRUE(wm.alive()) << wm.err();
  XCloseDisplay(d);
}

// Whether the process has a library of that name mapped.
bool maps_library(pid_t pid, const std::string &library)
{
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos)
      return true;
  return false;
}

// The anti-aliased fonts' library is loaded by the first such font: a start with core fonts only carries none of
// it.
TEST_F(WmFixture, TheXftLibraryIsLoadedAtTheFirstXftFont)
{
  for (bool xft : {false, true}) {
    XServer srv;
    Display *d = XOpenDisplay(srv.display().c_str());
    ManagerWatch watch(d, 0);
    std::vector<std::string> args = {"-c", "AddToFunc StartFunction I Echo started"};
    if (xft)
      args.insert(args.end(), {"-c", "DefaultFont xft:DejaVu Sans:size=10"});
    WmProcess wm(args, env());
    ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
    ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started\n")) << wm.err();
    EXPECT_EQ(maps_library(wm.pid(), "libXft"), xft) << (xft ? "with" : "without") << " an Xft font";
    EXPECT_EQ(maps_library(wm.pid(), "libfontconfig"), xft);
    EXPECT_TRUE(wm.alive()) << wm.err();
    XCloseDisplay(d);
  }
}

// -f and -c run in command-line order, through Read for the files, instead of the search list.
TEST_F(WmFixture, ConfigCommandsRunInOrder)
{
  XServer srv;
  home.write("a", "Echo from-a\n");
  home.write("b", "Echo from-b\nAddToFunc InitFunction I Echo init-done\n");
  WmProcess wm({"-f", home.path + "/a", "-c", "Echo from-x", "-f", home.path + "/b"}, env());
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: init-done\n")) << wm.err();
  std::string err = wm.err();
  size_t a = err.find("[tarq][Echo]: from-a\n"), x = err.find("[tarq][Echo]: from-x\n"),
         b = err.find("[tarq][Echo]: from-b\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(x, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, x);
  EXPECT_LT(x, b);
  EXPECT_EQ(count_of(err, "Cannot read startup config file"), 0);
}

// The eleventh -f is reported once and dropped; the first ten run.
TEST_F(WmFixture, AtMostTenConfigCommands)
{
  XServer srv;
  std::vector<std::string> args;
  for (int i = 0; i <= 10; i++) {
    std::string name = "f";
    name += std::to_string(i);
    home.write(name, "Echo file-" + std::to_string(i) + ".\n" +
                       (i == 9 ? "AddToFunc InitFunction I Echo init-done\n" : ""));
    args.push_back("-f");
    args.push_back(home.path + "/" + name);
  }
  WmProcess wm(args, env());
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: init-done\n")) << wm.err();
  std::string err = wm.err();
  EXPECT_EQ(count_of(err, "[tarq][main]: <<ERROR>> only 10 -f and -cmd parms allowed!\n"), 1);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(count_of(err, "[tarq][Echo]: file-" + std::to_string(i) + ".\n"), 1) << i;
  EXPECT_EQ(count_of(err, "[tarq][Echo]: file-10.\n"), 0);
}

// A second instance leaves the first alone; -replace takes the screen over.
TEST_F(WmFixture, SecondInstanceAndReplace)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  WmProcess first({}, env());
  Window first_owner = watch.wait_manager();
  ASSERT_NE(first_owner, (Window)None) << first.err();

  WmProcess second({}, env());
  EXPECT_EQ(exit_code(second.wait_exit()), 1);
  EXPECT_NE(second.err().find("[tarq][SetupICCCM2]: <<ERROR>> another ICCCM 2.0 compliant WM is running, try "
                              "-replace\n"),
            std::string::npos)
    << second.err();
  EXPECT_TRUE(first.alive());
  EXPECT_EQ(watch.owner(), first_owner);

  WmProcess third({"-replace"}, env());
  Window third_owner = watch.wait_manager();
  ASSERT_NE(third_owner, (Window)None) << third.err();
  EXPECT_NE(third_owner, first_owner);
  EXPECT_EQ(exit_code(first.wait_exit()), 0) << first.err();
  EXPECT_TRUE(watch.wait_destroyed(first_owner));
  EXPECT_EQ(watch.owner(), third_owner);
  ASSERT_TRUE(third.alive()) << third.err();
  XCloseDisplay(d);
}

// A window manager that does not take the manager selection still holds the root.
TEST_F(WmFixture, RootAlreadyRedirected)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  WmProcess wm({}, env());
  EXPECT_EQ(exit_code(wm.wait_exit()), 1);
  EXPECT_NE(wm.err().find("[tarq][CatchRedirectError]: <<ERROR>> another WM is running\n"), std::string::npos)
    << wm.err();
  XCloseDisplay(d);
}

// One process per screen, each naming its screen in its messages and holding
// only its own connection: killing the first process frees its screen at once.
TEST_F(WmFixture, OneProcessPerScreen)
{
  XServer srv({"-screen", "0", "640x480x24", "-screen", "1", "640x480x24"});
  Display *d0 = XOpenDisplay(srv.display().c_str());
  Display *d1 = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch0(d0, 0), watch1(d1, 1);
  WmProcess wm({"-c", "Echo hello-screen"}, env());
  Window owner0 = watch0.wait_manager();
  Window owner1 = watch1.wait_manager();
  ASSERT_NE(owner0, (Window)None) << wm.err();
  ASSERT_NE(owner1, (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq.0][Echo]: hello-screen\n")) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq.1][Echo]: hello-screen\n")) << wm.err();

  std::vector<pid_t> kids = children_of(wm.pid());
  ASSERT_EQ(kids.size(), 1u);
  pid_t child = kids[0];
  // Each process holds one socket: its own X connection.
  EXPECT_EQ(socket_count(wm.pid()), 1);
  EXPECT_EQ(socket_count(child), 1);

  wm.kill_now(SIGKILL);
  EXPECT_TRUE(watch0.wait_destroyed(owner0));
  EXPECT_EQ(watch1.owner(), owner1);
  kill(child, SIGTERM);
  EXPECT_TRUE(watch1.wait_destroyed(owner1));
  XCloseDisplay(d0);
  XCloseDisplay(d1);
}

// SIGUSR1 re-executes the same process with "-s" appended; the start functions
// run in order, RestartFunction after the restart.
TEST_F(WmFixture, RestartKeepsPidAndRunsRestartFunction)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  home.write("cfg", "AddToFunc StartFunction I Echo start-fn\n"
                    "AddToFunc InitFunction I Echo init-fn\n"
                    "AddToFunc RestartFunction I Echo restart-fn\n"
                    "AddToFunc ExitFunction I Echo exit-fn\n");
  const std::string cfg = home.path + "/cfg";
  WmProcess wm({"-f", cfg}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: init-fn\n")) << wm.err();
  EXPECT_LT(wm.err().find("[tarq][Echo]: start-fn\n"), wm.err().find("[tarq][Echo]: init-fn\n"));

  wm.kill_now(SIGUSR1);
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: restart-fn\n")) << wm.err();
  std::string err = wm.err();
  EXPECT_EQ(count_of(err, "[tarq][Echo]: exit-fn\n"), 1);
  EXPECT_EQ(count_of(err, "[tarq][Echo]: start-fn\n"), 2);
  EXPECT_EQ(count_of(err, "[tarq][Echo]: init-fn\n"), 1);
  EXPECT_LT(err.rfind("[tarq][Echo]: start-fn\n"), err.find("[tarq][Echo]: restart-fn\n"));
  EXPECT_TRUE(wm.alive());
  EXPECT_EQ(cmdline_of(wm.pid()), wmtest::tarq_binary() + std::string("\0-f\0", 4) + cfg + std::string("\0-s\0", 4));
  // The restart mark on the root is gone once the new instance has read it.
  Atom wm_desktop = XInternAtom(d, "WM_DESKTOP", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  XGetWindowProperty(d, DefaultRootWindow(d), wm_desktop, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                     &data);
  EXPECT_EQ(type, (Atom)None);
  if (data)
    XFree(data);
  XCloseDisplay(d);
}

TEST_F(WmFixture, TermQuitsWithStatusZero)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  home.write("cfg", "AddToFunc InitFunction I Echo init-fn\nAddToFunc ExitFunction I Echo exit-fn\n");
  WmProcess wm({"-f", home.path + "/cfg"}, env());
  Window owner = watch.wait_manager();
  ASSERT_NE(owner, (Window)None) << wm.err();
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: init-fn\n")) << wm.err();
  wm.kill_now(SIGTERM);
  EXPECT_EQ(exit_code(wm.wait_exit()), 0) << wm.err();
  EXPECT_EQ(count_of(wm.err(), "[tarq][Echo]: exit-fn\n"), 1);
  EXPECT_TRUE(watch.wait_destroyed(owner));
  XCloseDisplay(d);
}

namespace {

// Asks the owner of WM_S0 to convert to target into property on req; the reply's property.
Atom convert(Display *d, Window req, Atom target, Atom property)
{
  XConvertSelection(d, XInternAtom(d, "WM_S0", False), target, property, req, CurrentTime);
  XEvent ev;
  auto pred = [](const XEvent &e, void *a) { return e.type == SelectionNotify && e.xselection.requestor == *(Window *)a; };
  if (!wmtest::wait_event(d, &ev, pred, &req, 10000))
    return (Atom)-1;
  return ev.xselection.property;
}

std::vector<long> property_of(Display *d, Window w, Atom property, Atom *type)
{
  Atom t = None;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, &t, &format, &n, &after, &data) == Success &&
      data) {
    out.assign((long *)data, (long *)data + n);
    XFree(data);
  }
  *type = t;
  return out;
}

} // namespace

// The manager selection answers TARGETS, TIMESTAMP, VERSION and MULTIPLE, and refuses the rest.
TEST_F(WmFixture, ManagerSelectionConversions)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  WmProcess wm({}, env());
  Time since = 0;
  ASSERT_NE(watch.wait_manager(10000, &since), (Window)None) << wm.err();
  ASSERT_NE(since, (Time)CurrentTime);
  Window req = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  auto atom = [d](const char *n) { return XInternAtom(d, n, False); };
  Atom type;

  EXPECT_EQ(convert(d, req, atom("TARGETS"), atom("P_T")), atom("P_T"));
  EXPECT_EQ(property_of(d, req, atom("P_T"), &type),
            (std::vector<long>{(long)atom("TARGETS"), (long)atom("MULTIPLE"), (long)atom("TIMESTAMP"),
                               (long)atom("VERSION")}));
  EXPECT_EQ(type, XA_ATOM);

  EXPECT_EQ(convert(d, req, atom("VERSION"), atom("P_V")), atom("P_V"));
  EXPECT_EQ(property_of(d, req, atom("P_V"), &type), (std::vector<long>{2, 0}));
  EXPECT_EQ(type, XA_INTEGER);

  // A requestor of the older conventions names no property: the target is used.
  EXPECT_EQ(convert(d, req, atom("TIMESTAMP"), None), atom("TIMESTAMP"));
  EXPECT_EQ(property_of(d, req, atom("TIMESTAMP"), &type), (std::vector<long>{(long)since}));

  EXPECT_EQ(convert(d, req, atom("STRING"), atom("P_S")), (Atom)None);
  EXPECT_TRUE(property_of(d, req, atom("P_S"), &type).empty());

  long pairs[] = {(long)atom("TIMESTAMP"), (long)atom("P1"), (long)atom("STRING"), (long)atom("P2"),
                  (long)atom("MULTIPLE"), (long)atom("P3"), (long)atom("VERSION")};
  XChangeProperty(d, req, atom("P_M"), atom("ATOM_PAIR"), 32, PropModeReplace, (unsigned char *)pairs, 7);
  EXPECT_EQ(convert(d, req, atom("MULTIPLE"), atom("P_M")), atom("P_M"));
  EXPECT_EQ(property_of(d, req, atom("P_M"), &type),
            (std::vector<long>{(long)atom("TIMESTAMP"), (long)atom("P1"), (long)atom("STRING"), 0,
                               (long)atom("MULTIPLE"), 0, (long)atom("VERSION")}));
  EXPECT_EQ(type, atom("ATOM_PAIR"));
  EXPECT_EQ(property_of(d, req, atom("P1"), &type), (std::vector<long>{(long)since}));
  EXPECT_TRUE(property_of(d, req, atom("P2"), &type).empty());
  EXPECT_TRUE(wm.alive());
  XCloseDisplay(d);
}

// WM_DESKTOP on the root at start marks a restart: RestartFunction runs, and the mark is removed.
TEST_F(WmFixture, RootDesktopMarkMeansRestart)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  Atom wm_desktop = XInternAtom(d, "WM_DESKTOP", False);
  long desk = 0;
  XChangeProperty(d, DefaultRootWindow(d), wm_desktop, wm_desktop, 32, PropModeReplace, (unsigned char *)&desk, 1);
  XSync(d, False);
  home.write("cfg", "AddToFunc InitFunction I Echo init-fn\nAddToFunc RestartFunction I Echo restart-fn\n");
  WmProcess wm({"-f", home.path + "/cfg"}, env());
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: restart-fn\n")) << wm.err();
  EXPECT_EQ(count_of(wm.err(), "[tarq][Echo]: init-fn\n"), 0);
  Atom type;
  EXPECT_TRUE(property_of(d, DefaultRootWindow(d), wm_desktop, &type).empty());
  EXPECT_EQ(type, (Atom)None);
  XCloseDisplay(d);
}

// -s with a number manages only that screen, without per-screen processes; -s alone the display's default screen,
// and so does -s with a screen the display does not have, after saying so.
TEST_F(WmFixture, SingleScreenOption)
{
  XServer srv({"-screen", "0", "640x480x24", "-screen", "1", "640x480x24"});
  const std::string no_screen =
    "][main]: <<ERROR>> can't open display " + srv.display() + ".99999, single screen number 99999 maybe not correct\n";
  const struct {
    std::vector<std::string> args;
    int managed, other;
    const char *head;
    std::string error;
  } cases[] = {
    {{"-s", "1", "-c", "Echo single"}, 1, 0, "[tarq.1][Echo]: single\n", ""},
    {{"-s", "-c", "Echo single"}, 0, 1, "[tarq.0][Echo]: single\n", ""},
    {{"-s", "99999", "-c", "Echo single"}, 0, 1, "[tarq.0][Echo]: single\n", no_screen},
  };
  for (const auto &c : cases) {
    Display *d = XOpenDisplay(srv.display().c_str());
    ManagerWatch watch(d, c.managed);
    WmProcess wm(c.args, env());
    Window owner = watch.wait_manager();
    ASSERT_NE(owner, (Window)None) << wm.err();
    ASSERT_TRUE(wm.wait_stderr(c.head)) << wm.err();
    if (!c.error.empty()) {
      EXPECT_EQ(count_of(wm.err(), c.error), 1) << wm.err();
    }
    EXPECT_TRUE(children_of(wm.pid()).empty());
    Atom other = XInternAtom(d, ("WM_S" + std::to_string(c.other)).c_str(), False);
    EXPECT_EQ(XGetSelectionOwner(d, other), (Window)None);
    wm.kill_now(SIGTERM);
    EXPECT_EQ(exit_code(wm.wait_exit()), 0) << wm.err();
    XCloseDisplay(d);
  }
}

// -C picks a visual class and -I a visual id (in hex or decimal); a visual of its
// own gets a colormap of its own. The owner of the manager selection is the
// window manager's no-focus window, made with that visual and colormap.
TEST_F(WmFixture, VisualChoice)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  XVisualInfo templ;
  templ.screen = 0;
  templ.c_class = DirectColor;
  int n = 0;
  XVisualInfo *vi = XGetVisualInfo(d, VisualScreenMask | VisualClassMask, &templ, &n);
  ASSERT_GT(n, 0);
  VisualID direct = vi[0].visualid;
  XFree(vi);
  char hex[32];
  snprintf(hex, sizeof hex, "0x%lx", direct);
  const struct {
    std::vector<std::string> args;
    int visual_class;
    VisualID id;
    bool own_colormap;
  } cases[] = {
    {{}, TrueColor, XVisualIDFromVisual(DefaultVisual(d, 0)), false},
    {{"-C", "t"}, TrueColor, 0, true},
    {{"-C", "DirectColor"}, DirectColor, 0, true},
    {{"-I", hex}, DirectColor, direct, true},
    {{"-I", std::to_string(direct)}, DirectColor, direct, true},
    // The id is read as far as it goes; text behind it does not matter.
    {{"-I", std::string(hex) + "junk"}, DirectColor, direct, true},
  };
  for (const auto &c : cases) {
    ManagerWatch watch(d, 0);
    WmProcess wm(c.args, env());
    Window owner = watch.wait_manager();
    ASSERT_NE(owner, (Window)None) << wm.err();
    XWindowAttributes attr;
    ASSERT_TRUE(XGetWindowAttributes(d, owner, &attr));
    EXPECT_EQ(attr.visual->c_class, c.visual_class) << (c.args.empty() ? "" : c.args[1]);
    if (c.id) {
      EXPECT_EQ(XVisualIDFromVisual(attr.visual), c.id);
    }
    EXPECT_EQ(attr.colormap != DefaultColormap(d, 0), c.own_colormap) << (c.args.empty() ? "" : c.args[1]);
    wm.kill_now(SIGTERM);
    EXPECT_EQ(exit_code(wm.wait_exit()), 0) << wm.err();
    watch.wait_destroyed(owner);
  }
  XCloseDisplay(d);
}

// A lost X connection ends the window manager with status 1, without touching the dead connection again.
TEST_F(WmFixture, LostServerEndsWithStatusOne)
{
  XServer srv;
  Display *d = XOpenDisplay(srv.display().c_str());
  ManagerWatch watch(d, 0);
  WmProcess wm({}, env());
  ASSERT_NE(watch.wait_manager(), (Window)None) << wm.err();
  XCloseDisplay(d);
  srv.stop();
  EXPECT_EQ(exit_code(wm.wait_exit()), 1) << wm.err();
}

// A window command without a window waits for a click (here from the start function: while the
// configuration is read no choice is made); meanwhile the modules are served, and a terminating signal
// ends the choice and then the window manager.
TEST_F(WmFixture, WindowChoiceServesModulesAndEndsOnSigterm)
{
  XServer srv;
  // one command frame: window 0, 13 text bytes, the text, continue 1; then read until tarq ends
  home.write("echo_module",
             "#!/bin/sh\n"
             "printf '\\000\\000\\000\\000\\000\\000\\000\\000\\015\\000\\000\\000\\000\\000\\000\\000"
             "Echo served-x\\001\\000\\000\\000\\000\\000\\000\\000' >&$1\n"
             "exec cat <&$2 >/dev/null\n",
             0755);
  // the start function starts the module and then a function that needs a window
  home.write("config", "AddToFunc Choose I Delete\nAddToFunc StartFunction\n+ I Module " + home.path +
                           "/echo_module\n+ I Choose\n+ I Echo after-choice\n");
  WmProcess wm({"-f", home.path + "/config"}, env());
  ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: served-x\n")) << wm.err();
  // the start function still waits for the choice
  EXPECT_EQ(count_of(wm.err(), "[tarq][Echo]: after-choice\n"), 0) << wm.err();
  EXPECT_TRUE(wm.alive());
  auto t0 = std::chrono::steady_clock::now();
  wm.kill_now(SIGTERM);
  int status = wm.wait_exit(5000);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(exit_code(status), 0) << wm.err();
  EXPECT_LT(took, 1.0);
}


namespace {

// The output counter the tests rely on: non-overlapping occurrences, and none for an empty text, which would
// otherwise be found at every position.
TEST(WmTestHelpers, CountOf)
{
  struct {
    const char *text, *needle;
    int want;
  } cases[] = {{"a-b-c", "-", 2}, {"aaaa", "aa", 2}, {"abc", "", 0}, {"", "", 0}, {"", "x", 0}, {"xyz", "xyz", 1}};
  for (const auto &c : cases)
    EXPECT_EQ(count_of(c.text, c.needle), c.want) << "'" << c.text << "' '" << c.needle << "'";
}

} // namespace
