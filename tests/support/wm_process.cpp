// Test helper: runs the built tarq binary as a child with piped output, and watches the X server for its claims.
#include "wm_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wmtest {

namespace {

long now_ms()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::string tarq_binary()
{
  return std::string(TARQ_BUILD_DIR) + "/tarq/tarq";
}

TempDir::TempDir()
{
  char tmpl[] = "/tmp/wmtest-XXXXXX";
  path = mkdtemp(tmpl);
}

TempDir::~TempDir()
{
  std::string cmd = "rm -rf '" + path + "'";
  if (system(cmd.c_str()) != 0)
    fprintf(stderr, "could not remove %s\n", path.c_str());
}

void TempDir::write(const std::string &rel, const std::string &text, int mode) const
{
  std::string full = path + "/" + rel;
  std::ofstream(full) << text;
  // Sets the mode exactly, whatever the umask made of it at creation.
  chmod(full.c_str(), mode);
}

WmProcess::WmProcess(const std::vector<std::string> &args, const std::map<std::string, std::string> &env,
                     const std::string &argv0, const std::string &binary)
{
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0)
    abort();
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Kills the child when the parent dies, and stays in force across execv. The getppid check
    // covers a parent that died before this call took effect.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (auto &[k, v] : env)
      setenv(k.c_str(), v.c_str(), 1);
    std::string bin = binary.empty() ? tarq_binary() : binary;
    std::vector<std::string> argv_s = {argv0.empty() ? bin : argv0};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argv_s)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
  // drain reads until nothing is left, which would block on an open but empty pipe without this.
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

WmProcess::~WmProcess()
{
  // alive() reaps a child that has already ended, so the kill and the blocking wait reach only one
  // still running.
  if (alive()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(out_fd_);
  close(err_fd_);
}

// Data or a hang-up on either pipe ends the wait; then each is read until read gives 0 (end of
// file) or -1 (empty for now). The text is appended, so out_ and err_ keep what came earlier.
void WmProcess::drain(int timeout_ms)
{
  struct pollfd p[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (poll(p, 2, timeout_ms) <= 0)
    return;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_fd_, buf, sizeof buf)) > 0)
    out_.append(buf, n);
  while ((n = read(err_fd_, buf, sizeof buf)) > 0)
    err_.append(buf, n);
}

// Reaps the child once it has ended and keeps the result in status_, since waitpid delivers it
// only once; -1 there means not reaped yet.
bool WmProcess::alive()
{
  if (status_ != -1)
    return false;
  int st;
  if (waitpid(pid_, &st, WNOHANG) == pid_) {
    status_ = st;
    return false;
  }
  return true;
}

// Counts over all standard error since the start, so a text seen earlier matches at once; to wait
// for a further one, pass a higher count.
bool WmProcess::wait_stderr(const std::string &text, int timeout_ms, int count)
{
  long end = now_ms() + timeout_ms;
  for (;;) {
    drain(0);
    if (count_of(err_, text) >= count)
      return true;
    long left = end - now_ms();
    if (left <= 0)
      return false;
    if (!alive()) {
      // The child may have written between the last drain and its end, so the rest of the pipe is
      // read before giving up.
      drain(0);
      return count_of(err_, text) >= count;
    }
    // Wakes on output; checks for the child's end every 50 ms.
    drain((int)std::min(left, 50L));
  }
}

// Draining while waiting keeps a child with much output from blocking on a full pipe. The result
// is the raw wait status: exit code 1 comes back as 256, to be read with WEXITSTATUS.
int WmProcess::wait_exit(int timeout_ms)
{
  long end = now_ms() + timeout_ms;
  while (alive()) {
    if (now_ms() >= end)
      return -1;
    drain(20);
  }
  drain(0);
  return status_;
}

void WmProcess::kill_now(int sig)
{
  kill(pid_, sig);
}

long cpu_ticks(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // the fields after the name in parentheses, which may hold spaces: state is field 3, utime 14, stime 15
  size_t end = stat.rfind(')');
  if (end == std::string::npos)
    return -1;
  // Skips ") ": for "7 (a b) S 1 ..." the rest starts at S, field 3. The loop then eats fields 3
  // to 13, leaving utime next.
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  for (int i = 3; i <= 13 && fields >> field; i++) {
  }
  long utime = -1, stime = -1;
  fields >> utime >> stime;
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

int count_of(const std::string &text, const std::string &needle)
{
  // an empty needle would be found at every position without moving on
  if (needle.empty())
    return 0;
  int n = 0;
  // The search resumes behind the whole match: "aa" in "aaaa" counts 2, not 3.
  for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + needle.size()))
    n++;
  return n;
}

long wm_state_of(Display *d, Window w)
{
  Atom a = XInternAtom(d, "WM_STATE", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  long state = -1;
  if (XGetWindowProperty(d, w, a, 0, 2, False, a, &type, &format, &n, &after, &data) == Success && data) {
    if (n > 0)
      state = ((long *)data)[0];
    XFree(data);
  }
  return state;
}

long wait_wm_state(Display *d, Window w, long want, int timeout_ms)
{
  XWindowAttributes wa;
  // XSelectInput replaces this connection's mask on the window, so the old one is read and kept.
  // Selecting before the first look at the state means a change in between is queued, not lost.
  long mask = XGetWindowAttributes(d, w, &wa) ? wa.your_event_mask : 0;
  XSelectInput(d, w, mask | PropertyChangeMask);
  XSync(d, False);
  struct Changed {
    Window w;
    Atom a;
  } changed = {w, XInternAtom(d, "WM_STATE", False)};
  auto is_change = [](const XEvent &e, void *arg) {
    const Changed *x = (const Changed *)arg;
    return e.type == PropertyNotify && e.xproperty.window == x->w && e.xproperty.atom == x->a;
  };
  for (;;) {
    long seen = wm_state_of(d, w);
    XEvent ev;
    if (seen == want || !wait_event(d, &ev, is_change, &changed, timeout_ms))
      return seen;
  }
}

// Events that do not match are taken off the queue and dropped, so a later wait cannot find them.
// The queue is checked before the deadline, so a timeout of 0 still looks at what has arrived.
bool wait_event(Display *d, XEvent *ev, bool (*pred)(const XEvent &, void *), void *arg, int timeout_ms)
{
  long end = now_ms() + timeout_ms;
  for (;;) {
    while (XPending(d)) {
      XNextEvent(d, ev);
      if (pred(*ev, arg))
        return true;
    }
    long left = end - now_ms();
    if (left <= 0)
      return false;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, (int)left);
  }
}

ManagerWatch::ManagerWatch(Display *d, int screen) : d_(d)
{
  std::string name = "WM_S" + std::to_string(screen);
  wm_s_ = XInternAtom(d, name.c_str(), False);
  XSelectInput(d, RootWindow(d, screen), StructureNotifyMask);
  XSync(d, False);
}

Window ManagerWatch::wait_manager(int timeout_ms, Time *when)
{
  XEvent ev;
  Atom manager = XInternAtom(d_, "MANAGER", False);
  struct Want {
    Atom manager, wm_s;
  } want = {manager, wm_s_};
  // The message carries the time in l[0], the selection atom in l[1] and the owner in l[2]; the
  // atom check passes over managers of other selections.
  auto pred = [](const XEvent &e, void *a) {
    Want *w = (Want *)a;
    return e.type == ClientMessage && e.xclient.message_type == w->manager &&
           (Atom)e.xclient.data.l[1] == w->wm_s;
  };
  if (!wait_event(d_, &ev, pred, &want, timeout_ms))
    return None;
  if (when)
    *when = (Time)ev.xclient.data.l[0];
  return (Window)ev.xclient.data.l[2];
}

static int ignore_errors(Display *, XErrorEvent *)
{
  return 0;
}

bool ManagerWatch::wait_destroyed(Window w, int timeout_ms)
{
  // The window may already be gone, so errors are ignored here. Selecting before asking leaves no
  // gap: either the attributes call fails, or the DestroyNotify is still to come.
  XErrorHandler old = XSetErrorHandler(ignore_errors);
  XSelectInput(d_, w, StructureNotifyMask);
  XWindowAttributes attr;
  bool exists = XGetWindowAttributes(d_, w, &attr);
  XSync(d_, False);
  XSetErrorHandler(old);
  if (!exists)
    return true;
  XEvent ev;
  auto pred = [](const XEvent &e, void *a) {
    return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)a;
  };
  return wait_event(d_, &ev, pred, &w, timeout_ms);
}

Window ManagerWatch::owner()
{
  return XGetSelectionOwner(d_, wm_s_);
}

// A grab that succeeds is released at once, even if this connection held one before. Other
// failures, such as GrabFrozen, count as not held.
bool pointer_grabbed_elsewhere(Display *d)
{
  int r = XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (r == GrabSuccess)
    XUngrabPointer(d, CurrentTime);
  XSync(d, False);
  return r == AlreadyGrabbed;
}

bool wait_pointer_free(Display *d, int timeout_ms)
{
  long end = now_ms() + timeout_ms;
  // Probes before looking at the clock, so a timeout of 0 still tries once.
  while (pointer_grabbed_elsewhere(d)) {
    if (now_ms() >= end)
      return false;
    usleep(10000);
  }
  return true;
}

bool wait_pointer_grabbed_elsewhere(Display *d, int timeout_ms)
{
  long end = now_ms() + timeout_ms;
  while (!pointer_grabbed_elsewhere(d)) {
    if (now_ms() >= end)
      return false;
    usleep(10000);
  }
  return true;
}

} // namespace wmtest
