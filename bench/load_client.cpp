// Load client for the window manager benchmark: maps many ICCCM windows and times how fast the manager keeps up.
//
// Usage: tarq-load-client [-n N] [--wm-pid PID] [--placed] [--quick] [--chain] [--pause] | --startup FILE
// Prints one "<figure> <value>" line per measured figure (milliseconds, microseconds, kilobytes), and "fault <text>"
// lines for anything the window manager did not do (a frame without title or buttons, a request never answered).
// --placed maps windows without a position of their own, for the manager's placement to place, once the manager
// is idle after its start; --quick measures
// only mapping and taking down (no title check, no move, resize or name storms), and the time the server then
// takes to answer the walk up the tree from every framed client; --chain makes each window of the burst a
// transient of the one before; --pause prints "pause" before and after the single maps and waits each time for a
// line on standard input (a profiler of the manager can be switched on for the single maps only).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Display *dpy;
Window root;
Atom wm_state, wm_protocols, wm_delete;
int faults;
long wm_pid;
bool wm_gone;
bool placed; // windows carry no position hints
bool chain;  // each window of the burst is a transient of the one before
bool pause_singles; // the single maps wait for a line on standard input before and after

// True while the window manager process runs (a zombie has ended).
bool wm_alive()
{
  if (wm_pid <= 0)
    return true;
  std::string path = "/proc/" + std::to_string(wm_pid) + "/stat";
  FILE *f = fopen(path.c_str(), "r");
  if (!f)
    return false;
  char buf[512];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  buf[n] = 0;
  fclose(f);
  const char *p = strrchr(buf, ')');
  return p && p[1] == ' ' && p[2] != 'Z' && p[2] != 'X';
}

double ms_since(Clock::time_point t0)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Client {
  Window w = None;
  bool reparented = false, normal = false, mapped = false;
  int want_w = 0, want_h = 0; // size asked by the last ConfigureRequest
  bool answered = true;
  bool managed() const { return reparented && normal && mapped; }
};

std::vector<Client> clients;
const char *startup_file = nullptr;
std::unordered_map<Window, size_t> index_of;

// Waits until some client holds SubstructureRedirect on the root: the window manager is up. The root's
// event masks of all clients tell it without taking the redirect even for a moment, which would make a
// window manager starting just then find another one running.
bool wait_for_manager(int timeout_ms)
{
  auto t0 = Clock::now();
  while (ms_since(t0) < timeout_ms) {
    XWindowAttributes attr;
    if (XGetWindowAttributes(dpy, root, &attr) && (attr.all_event_masks & SubstructureRedirectMask))
      return true;
    usleep(200);
  }
  return false;
}

long read_wm_state(Window w)
{
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  long state = -1;
  if (XGetWindowProperty(dpy, w, wm_state, 0, 2, False, wm_state, &type, &format, &n, &after, &data) == Success &&
      data) {
    if (n > 0 && format == 32)
      state = ((long *)data)[0];
    XFree(data);
  }
  return state;
}

void handle(const XEvent &ev)
{
  Window w = ev.xany.window;
  if (ev.type == ConfigureNotify)
    w = ev.xconfigure.window;
  auto it = index_of.find(w);
  if (it == index_of.end())
    return;
  Client &c = clients[it->second];
  switch (ev.type) {
  case ReparentNotify:
    c.reparented = ev.xreparent.parent != root;
    break;
  case MapNotify:
    c.mapped = true;
    break;
  case UnmapNotify:
    c.mapped = false;
    break;
  case PropertyNotify:
    if (ev.xproperty.atom == wm_state && ev.xproperty.state == PropertyNewValue)
      c.normal = read_wm_state(c.w) == NormalState;
    break;
  case ConfigureNotify:
    if (ev.xconfigure.width == c.want_w && ev.xconfigure.height == c.want_h)
      c.answered = true;
    break;
  }
}

// Handles events until done() holds or timeout_ms passes; false on timeout.
template <class Done> bool pump(Done done, int timeout_ms)
{
  auto t0 = Clock::now();
  XFlush(dpy);
  while (!done()) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      handle(ev);
    }
    if (done())
      break;
    double left = timeout_ms - ms_since(t0);
    if (left <= 0)
      return false;
    if (!wm_alive()) {
      wm_gone = true;
      return false;
    }
    int fd = ConnectionNumber(dpy);
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    timeval tv = {0, 50000};
    select(fd + 1, &fds, nullptr, nullptr, &tv);
  }
  return true;
}

size_t make_client(int i)
{
  int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
  int x = 20 + (i * 37) % std::max(1, sw - 300), y = 40 + (i * 23) % std::max(1, sh - 250);
  Client c;
  c.w = XCreateSimpleWindow(dpy, root, x, y, 200, 120, 1, BlackPixel(dpy, 0), WhitePixel(dpy, 0));
  std::string name = "load " + std::to_string(i);
  XStoreName(dpy, c.w, name.c_str());
  XClassHint ch = {(char *)"load", (char *)"TarqLoad"};
  XSetClassHint(dpy, c.w, &ch);
  XSizeHints sh_hints;
  memset(&sh_hints, 0, sizeof sh_hints);
  sh_hints.flags = placed ? PSize : USPosition | USSize;
  sh_hints.x = x;
  sh_hints.y = y;
  sh_hints.width = 200;
  sh_hints.height = 120;
  XSetWMNormalHints(dpy, c.w, &sh_hints);
  XWMHints wmh;
  wmh.flags = InputHint | StateHint;
  wmh.input = True;
  wmh.initial_state = NormalState;
  XSetWMHints(dpy, c.w, &wmh);
  XSetWMProtocols(dpy, c.w, &wm_delete, 1);
  if (chain && !clients.empty())
    XSetTransientForHint(dpy, c.w, clients.back().w);
  XSelectInput(dpy, c.w, StructureNotifyMask | PropertyChangeMask);
  clients.push_back(c);
  index_of[c.w] = clients.size() - 1;
  return clients.size() - 1;
}

Window parent_of(Window w)
{
  Window r, parent = None, *kids = nullptr;
  unsigned int n;
  if (XQueryTree(dpy, w, &r, &parent, &kids, &n) && kids)
    XFree(kids);
  return parent;
}

Window frame_of(Window w)
{
  for (Window p = parent_of(w); p != None && p != root; p = parent_of(w))
    w = p;
  return w;
}

// The number of windows below top other than skip and its descendants.
int count_below(Window top, Window skip)
{
  Window r, parent, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, top, &r, &parent, &kids, &n))
    return 0;
  int count = 0;
  for (unsigned int i = 0; i < n; i++)
    if (kids[i] != skip)
      count += 1 + count_below(kids[i], skip);
  if (kids)
    XFree(kids);
  return count;
}

// A frame whose windows (the client's aside) are fewer than a title and two buttons has no title bar drawn.
bool has_own_decor_windows(Window frame, Window client)
{
  // the client's own parent inside the frame holds nothing but the client
  Window holder = parent_of(client);
  int n = count_below(frame, client);
  if (holder != frame && holder != None)
    n -= 1;
  return n >= 3;
}

struct ProcTimes {
  long cpu_ticks = 0;
  long rss_kb = 0;
};

// The CPU time of the process's main thread in nanoseconds, as the scheduler counts it (finer than clock ticks).
long long cpu_ns(long pid)
{
  long long ns = -1;
  if (pid <= 0)
    return ns;
  std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
  if (FILE *f = fopen(path.c_str(), "r")) {
    if (fscanf(f, "%lld", &ns) != 1)
      ns = -1;
    fclose(f);
  }
  return ns;
}

ProcTimes read_proc(long pid)
{
  ProcTimes t;
  if (pid <= 0)
    return t;
  std::string base = "/proc/" + std::to_string(pid);
  if (FILE *f = fopen((base + "/stat").c_str(), "r")) {
    char buf[1024];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    buf[n] = 0;
    fclose(f);
    // fields after the command name, which is in parentheses and may hold spaces
    const char *p = strrchr(buf, ')');
    if (p) {
      long utime = 0, stime = 0;
      if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) == 2)
        t.cpu_ticks = utime + stime;
    }
  }
  if (FILE *f = fopen((base + "/status").c_str(), "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "VmRSS: %ld", &t.rss_kb) == 1)
        break;
    fclose(f);
  }
  return t;
}

void fault(const char *what, long count)
{
  printf("fault %s %ld\n", what, count);
  faults++;
}

// Waits until the window manager has worked off what the burst left it (its CPU time grows by less than a
// millisecond in 200 ms), so that the single maps measure themselves only.
void wait_idle(long pid)
{
  long long last = cpu_ns(pid);
  for (int tries = 0; last >= 0 && tries < 150; tries++) {
    usleep(200000);
    long long now = cpu_ns(pid);
    if (now - last < 1000000)
      return;
    last = now;
  }
}

} // namespace

// Start-up: says "ready" on standard output, waits until the window manager holds the redirect, then reads
// "<pid> <start>" from the file (the manager's pid and its start on the monotonic clock, in nanoseconds) and
// prints the time from that start to the redirect, and the manager's RSS once it is idle.
int measure_startup(const char *file)
{
  printf("ready\n");
  fflush(stdout);
  if (!wait_for_manager(20000)) {
    fprintf(stderr, "tarq-load-client: no window manager came up\n");
    return 1;
  }
  auto up = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  long pid = 0;
  long long start = 0;
  for (int tries = 0; tries < 20000 && pid == 0; tries++) {
    if (FILE *f = fopen(file, "r")) {
      if (fscanf(f, "%ld %lld", &pid, &start) != 2)
        pid = 0;
      fclose(f);
    }
    if (pid == 0)
      usleep(1000);
  }
  if (pid == 0)
    return 1;
  printf("startup_ms %.2f\n", (double)(up - start) / 1e6);
  // idle: a round trip the manager answers after its start-up has settled, then its RSS
  XSync(dpy, False);
  usleep(500000);
  printf("idle_rss_kb %ld\n", read_proc(pid).rss_kb);
  return 0;
}

int main(int argc, char **argv)
{
  int n = 200;
  bool quick = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-n") && i + 1 < argc)
      n = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--wm-pid") && i + 1 < argc)
      wm_pid = atol(argv[++i]);
    else if (!strcmp(argv[i], "--startup") && i + 1 < argc)
      startup_file = argv[++i];
    else if (!strcmp(argv[i], "--placed"))
      placed = true;
    else if (!strcmp(argv[i], "--quick"))
      quick = true;
    else if (!strcmp(argv[i], "--chain"))
      chain = true;
    else if (!strcmp(argv[i], "--pause"))
      pause_singles = true;
    else {
      fprintf(stderr, "usage: %s [-n N] [--wm-pid PID] [--placed] [--quick] [--chain] [--pause]\n", argv[0]);
      return 2;
    }
  }
  dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    fprintf(stderr, "tarq-load-client: cannot open the display\n");
    return 1;
  }
  root = DefaultRootWindow(dpy);
  if (startup_file != nullptr)
    return measure_startup(startup_file);
  wm_state = XInternAtom(dpy, "WM_STATE", False);
  wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  if (!wait_for_manager(20000)) {
    fprintf(stderr, "tarq-load-client: no window manager came up\n");
    return 1;
  }
  const int timeout = 120000;
  double ticks_ms = 1000.0 / sysconf(_SC_CLK_TCK);
  ProcTimes start = read_proc(wm_pid);

  // all N mapped at once; windows to be placed wait until the manager has started (a window mapped during its
  // start-up is taken in where it is)
  for (int i = 0; i < n; i++)
    make_client(i);
  XSync(dpy, False);
  if (placed)
    wait_idle(wm_pid);
  auto t0 = Clock::now();
  for (int i = 0; i < n; i++)
    XMapWindow(dpy, clients[i].w);
  auto all_managed = [] {
    return std::all_of(clients.begin(), clients.end(), [](const Client &c) { return c.managed(); });
  };
  // 10000 windows framed at once can take minutes
  if (!pump(all_managed, 5 * timeout))
    fault("unmanaged", std::count_if(clients.begin(), clients.end(), [](const Client &c) { return !c.managed(); }));
  if (wm_gone) {
    fault("window_manager_exited", 1);
    return 4;
  }
  printf("manage_ms %.1f\n", ms_since(t0));
  fflush(stdout);

  // every frame holds its title bar and buttons; the walk up from each client is timed: it waits for whatever
  // keeps the server busy once the windows are framed (modules drawing what the burst changed)
  auto t_walk = Clock::now();
  long bare = 0;
  std::vector<Window> frames;
  for (const Client &c : clients) {
    Window f = frame_of(c.w);
    frames.push_back(f);
    if (!quick && (f == c.w || !has_own_decor_windows(f, c.w)))
      bare++;
  }
  if (quick)
    printf("settle_ms %.1f\n", ms_since(t_walk));
  if (bare)
    fault("frames_without_title_and_buttons", bare);
  ProcTimes managed = read_proc(wm_pid);
  printf("rss_kb %ld\n", managed.rss_kb);

  // one window at a time with N managed, and the manager's CPU time for each
  std::vector<double> lat;
  wait_idle(wm_pid);
  auto hold = [] {
    if (!pause_singles)
      return;
    printf("pause\n");
    fflush(stdout);
    char line[64];
    if (!fgets(line, sizeof line, stdin))
      return;
  };
  hold();
  long long cpu0 = cpu_ns(wm_pid);
  chain = false;
  for (int i = 0; i < 20; i++) {
    size_t k = make_client(n + i);
    XSync(dpy, False);
    auto t1 = Clock::now();
    XMapWindow(dpy, clients[k].w);
    if (!pump([k] { return clients[k].managed(); }, timeout)) {
      fault(wm_gone ? "window_manager_exited" : "single_unmanaged", 1);
      if (wm_gone)
        return 4;
    }
    lat.push_back(ms_since(t1));
  }
  // what the maps left for the manager's idle moments (put-off drawing, the modules' answers) is theirs too
  wait_idle(wm_pid);
  long long cpu1 = cpu_ns(wm_pid);
  hold();
  std::sort(lat.begin(), lat.end());
  printf("map_latency_ms %.2f\n", (lat[9] + lat[10]) / 2);
  if (cpu0 >= 0 && cpu1 >= 0)
    printf("map_cpu_us %.1f\n", (double)(cpu1 - cpu0) / 20 / 1000);
  if (quick)
    goto take_down;
  {

  // move+resize storm: 10 rounds over 200 windows
  int storm = std::min<int>(200, (int)clients.size());
  auto all_answered = [storm] {
    for (int i = 0; i < storm; i++)
      if (!clients[i].answered)
        return false;
    return true;
  };
  t0 = Clock::now();
  for (int round = 1; round <= 10; round++)
    for (int i = 0; i < storm; i++) {
      Client &c = clients[i];
      c.want_w = 200 + round * 7 + i % 5;
      c.want_h = 120 + round * 5 + i % 3;
      c.answered = false;
      XMoveResizeWindow(dpy, c.w, 30 + (i * 41 + round * 13) % 700, 50 + (i * 29 + round * 11) % 500,
                        (unsigned)c.want_w, (unsigned)c.want_h);
    }
  if (!pump(all_answered, timeout)) {
    fault(wm_gone ? "window_manager_exited" : "configure_unanswered", 1);
    if (wm_gone)
      return 4;
  }
  printf("configure_ms %.1f\n", ms_since(t0));

  // WM_NAME storm: five new names for every window, then one ConfigureRequest the manager answers after them
  t0 = Clock::now();
  for (int round = 0; round < 5; round++)
    for (Client &c : clients) {
      std::string name = "renamed " + std::to_string(round) + " " + std::to_string(c.w);
      XStoreName(dpy, c.w, name.c_str());
    }
  Client &last = clients[0];
  last.want_w = 250;
  last.want_h = 170;
  last.answered = false;
  XResizeWindow(dpy, last.w, 250, 170);
  if (!pump([&last] { return last.answered; }, timeout)) {
    fault(wm_gone ? "window_manager_exited" : "names_unanswered", 1);
    if (wm_gone)
      return 4;
  }
  printf("names_ms %.1f\n", ms_since(t0));
  }

take_down:
  // destroy them all, until the manager has taken every frame away
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  std::unordered_map<Window, bool> pending;
  for (size_t i = 0; i < frames.size(); i++)
    if (frames[i] != clients[i].w)
      pending[frames[i]] = true;
  auto t_down = Clock::now();
  for (Client &c : clients)
    XDestroyWindow(dpy, c.w);
  XFlush(dpy);
  auto deadline = Clock::now() + std::chrono::milliseconds(5 * timeout);
  while (!pending.empty() && Clock::now() < deadline) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == DestroyNotify)
      pending.erase(ev.xdestroywindow.window);
  }
  if (!pending.empty())
    fault("frames_left", (long)pending.size());
  printf("destroy_ms %.1f\n", ms_since(t_down));

  ProcTimes end = read_proc(wm_pid);
  if (wm_pid > 0)
    printf("wm_cpu_ms %.0f\n", (end.cpu_ticks - start.cpu_ticks) * ticks_ms);
  XCloseDisplay(dpy);
  return faults ? 3 : 0;
}
