// Tests of the forms of a Restart command line: each runs Done in a child process and reads what the executed program prints.
#include <gtest/gtest.h>

#include "xserver.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "quit.h"
#include "screen.h"
#include "startup.h"

namespace {

struct Child {
  pid_t pid;
  int out;
};

// Forks a child that restarts with command; the program it was "started" as is
// /bin/echo with the argument "fallback", so a restart of the running program
// prints "fallback".
Child start_restart(const std::string &display, const char *command)
{
  int p[2];
  if (pipe(p) != 0)
    abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(p[1], 1);
    dup2(p[1], 2);
    close(p[0]);
    close(p[1]);
    setenv("PATH", "/nonexistent", 1);
    static char prog[] = "/bin/echo", arg[] = "fallback";
    static char *args[] = {prog, arg, nullptr, nullptr, nullptr};
    g_argv = args;
    g_argc = 2;
    static char home[] = "/tmp";
    home_dir = home;
    dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr)
      _exit(2);
    Scr.screen = DefaultScreen(dpy);
    Scr.Root = DefaultRootWindow(dpy);
    Scr.NoFocusWin = XCreateSimpleWindow(dpy, Scr.Root, -10, -10, 10, 10, 0, 0, 0);
    InternUsefulAtoms();
    Done(1, command);
  }
  close(p[1]);
  return {pid, p[0]};
}

std::string finish(const Child &c)
{
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(c.out, buf, sizeof buf)) > 0)
    out.append(buf, n);
  close(c.out);
  waitpid(c.pid, nullptr, 0);
  return out;
}

bool contains(const std::string &text, const std::string &part)
{
  return text.find(part) != std::string::npos;
}

} // namespace

TEST(RestartCommand, FormsAndFallbacks)
{
  const std::string display = tarq_test::default_display();
  const struct {
    const char *command;
    std::vector<std::string> expect;
  } cases[] = {
    {nullptr, {"fallback\n"}},
    {"   ", {"fallback\n"}},
    {"/bin/echo one 'two  three' \"$TARQ_NO_SUCH_VAR\"x", {"one two  three x\n"}},
    {"--dont-preserve-state   /bin/echo kept", {"kept\n"}},
    {"--pass-args /bin/echo", {"fallback\n"}},
    {"--pass-args /bin/echo other", {"Restart --pass-args: single name expected. (restarting '/bin/echo' instead)",
                                     "fallback\n"}},
    {"/nonexistent/prog", {"Call of '/nonexistent/prog' failed! (restarting '/bin/echo' instead)",
                           "  system error description: No such file or directory", "fallback\n"}},
    {"tarq", {"`Restart tarq' might not do what you want, see the man page.\n\tUse Restart without parameters if "
              "you mean to restart the same WM.",
              "Call of 'tarq' failed! (restarting '/bin/echo' instead)", "fallback\n"}},
    {"'unclosed", {"Restart command parsing error in ('unclosed): [No closing single quote]", "fallback\n"}},
  };
  // The children run side by side: each one waits a second before it executes.
  std::vector<Child> children;
  for (const auto &c : cases)
    children.push_back(start_restart(display, c.command));
  for (size_t i = 0; i < children.size(); i++) {
    std::string out = finish(children[i]);
    const char *name = cases[i].command ? cases[i].command : "(none)";
    for (const auto &e : cases[i].expect)
      EXPECT_TRUE(contains(out, e)) << name << ": " << out;
    // The program executed printed its line last.
    const std::string &last = cases[i].expect.back();
    ASSERT_GE(out.size(), last.size()) << name << ": " << out;
    EXPECT_EQ(out.substr(out.size() - last.size()), last) << name << ": " << out;
  }
}
