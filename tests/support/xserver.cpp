// Test helper: starts private Xvfb servers by -displayfd and kills them by pid when the binary ends.
#include "xserver.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tarq_test {

namespace {

// Servers still alive, killed by the exit handler if a test forgot or crashed out of a fixture.
std::vector<pid_t> &live_servers()
{
  // Never destroyed: the exit handler and the destructors of static servers
  // (default_display) run after ordinary static destructors.
  static auto *v = new std::vector<pid_t>;
  return *v;
}

void kill_live_servers()
{
  for (pid_t p : live_servers()) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
  live_servers().clear();
}

void register_exit_handler()
{
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(kill_live_servers); });
}

} // namespace

XServer::XServer(std::vector<std::string> args)
{
  register_exit_handler();
  int fds[2];
  if (pipe(fds) != 0)
    throw std::runtime_error("pipe failed");
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The server dies with the test binary even when the binary is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> argv_s = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-noreset"};
    bool has_screen = false;
    for (auto &a : args)
      if (a == "-screen")
        has_screen = true;
    if (!has_screen)
      argv_s.insert(argv_s.end(), {"-screen", "0", "1280x1024x24"});
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : argv_s)
      argv.push_back(s.data());
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      if (!getenv("TARQ_TEST_XVFB_VERBOSE")) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
    }
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  live_servers().push_back(pid_);

  std::string num;
  for (;;) {
    struct pollfd p = {fds[0], POLLIN, 0};
    int r = poll(&p, 1, 30000);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      break;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || c == '\n')
      break;
    num.push_back(c);
  }
  close(fds[0]);
  if (num.empty()) {
    stop();
    throw std::runtime_error("Xvfb did not report a display (is it installed?)");
  }
  display_ = ":" + num;
  // The number is written once the server listens; a round trip proves it.
  Display *d = XOpenDisplay(display_.c_str());
  if (!d) {
    stop();
    throw std::runtime_error("cannot open Xvfb display " + display_);
  }
  XCloseDisplay(d);
  make_current();
}

XServer::~XServer()
{
  stop();
}

void XServer::make_current() const
{
  setenv("DISPLAY", display_.c_str(), 1);
}

void XServer::stop()
{
  if (pid_ <= 0)
    return;
  auto &live = live_servers();
  if (std::find(live.begin(), live.end(), pid_) == live.end()) {
    // Already killed and reaped by the exit handler.
    pid_ = -1;
    return;
  }
  kill(pid_, SIGTERM);
  int st;
  // Xvfb ends within milliseconds of SIGTERM; fall back to SIGKILL if it hangs.
  for (int i = 0; i < 200; i++) {
    if (waitpid(pid_, &st, WNOHANG) == pid_)
      goto done;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &st, 0);
done:
  auto &v = live_servers();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == pid_) {
      v.erase(it);
      break;
    }
  pid_ = -1;
}

const std::string &default_display()
{
  static std::unique_ptr<XServer> server;
  if (!server)
    server = std::make_unique<XServer>();
  server->make_current();
  return server->display();
}

std::string run_capture(const std::string &cmdline, int *status)
{
  std::string out;
  FILE *f = popen(cmdline.c_str(), "r");
  if (!f) {
    if (status)
      *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  int st = pclose(f);
  if (status)
    *status = st;
  return out;
}

} // namespace tarq_test
