// Hostile X client for the chaos test: for a given time, with a given seed, does what misbehaving clients do.
//
// Usage: tarq-chaos-client SEED SECONDS [flood CLIENTS | state RATE | watch PERIOD]
// Prints "seed <n>" first and "actions <n>" at the end. Its own X errors (it asks for absurd things) are ignored.
// With "state", one window asks RATE times a second to be fullscreen and above (the same request each time),
// without waiting for any answer; it prints "managed" once its window is framed, before the first request, and
// "sent <n>" after every thousand requests.
// With "watch", it is a well-behaved client instead: every PERIOD seconds it maps a window with full hints and
// prints "framed <ms>" when the window manager has framed it (reparented, WM_STATE set) or "unframed" when it
// has not within 20 s; the window goes again before the next.
// With "flood", CLIENTS connections of its own churn a few windows each: maps, unmaps, configure requests, name
// and other property changes, client messages and destroys, a hundred at a time, waiting between (at most half
// a second) only until the window manager has answered a resize of a window of its own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

Display *dpy;
Window root;
std::mt19937 rng;
std::vector<Window> alive; // windows of ours that may still exist

int ignore_errors(Display *, XErrorEvent *)
{
  return 0;
}

int pick(int lo, int hi)
{
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

Atom atom(const char *name)
{
  return XInternAtom(dpy, name, False);
}

long absurd()
{
  static const long values[] = {0, -1, -32768, 32767, 65535, 1, 2147483647L, -2147483647L - 1};
  return values[pick(0, 7)];
}

Window any_ours()
{
  return alive.empty() ? root : alive[(size_t)pick(0, (int)alive.size() - 1)];
}

Window new_window(bool map = true)
{
  Window w = XCreateSimpleWindow(dpy, root, pick(-50, 1200), pick(-50, 900), (unsigned)pick(1, 400),
                                 (unsigned)pick(1, 300), (unsigned)pick(0, 3), 0, 0xffffff);
  XStoreName(dpy, w, "chaos");
  XClassHint ch = {(char *)"chaos", (char *)"Chaos"};
  XSetClassHint(dpy, w, &ch);
  // The close requests it sends itself then ask it politely instead of killing its connection.
  Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, w, &del, 1);
  if (map)
    XMapWindow(dpy, w);
  alive.push_back(w);
  if (alive.size() > 60) {
    XDestroyWindow(dpy, alive.front());
    alive.erase(alive.begin());
  }
  return w;
}

void forget(Window w)
{
  for (size_t i = 0; i < alive.size(); i++)
    if (alive[i] == w) {
      alive.erase(alive.begin() + (long)i);
      return;
    }
}

void set_size_hints(Window w)
{
  XSizeHints h;
  memset(&h, 0, sizeof h);
  h.flags = PMinSize | PMaxSize | PResizeInc | PAspect | PBaseSize | PWinGravity | (pick(0, 1) ? USPosition : 0);
  h.min_width = (int)absurd();
  h.min_height = (int)absurd();
  h.max_width = (int)absurd();
  h.max_height = (int)absurd();
  h.width_inc = (int)absurd();
  h.height_inc = (int)absurd();
  h.min_aspect.x = (int)absurd();
  h.min_aspect.y = (int)absurd();
  h.max_aspect.x = (int)absurd();
  h.max_aspect.y = (int)absurd();
  h.base_width = (int)absurd();
  h.base_height = (int)absurd();
  h.win_gravity = pick(-3, 20);
  XSetWMNormalHints(dpy, w, &h);
}

void set_names(Window w)
{
  std::string big((size_t)pick(1, 65536), 'x');
  for (size_t i = 0; i < big.size(); i += (size_t)pick(1, 50))
    big[i] = (char)pick(1, 255); // invalid UTF-8 sequences and control bytes among the letters
  Atom utf8 = atom("UTF8_STRING");
  const char *props[] = {"WM_NAME", "WM_ICON_NAME", "_NET_WM_NAME", "_NET_WM_ICON_NAME"};
  Atom prop = atom(props[pick(0, 3)]);
  Atom type = pick(0, 2) == 0 ? XA_STRING : pick(0, 1) ? utf8 : atom("COMPOUND_TEXT");
  int format = pick(0, 4) == 0 ? 32 : pick(0, 1) ? 16 : 8;
  // Xlib reads format-32 data as longs
  int n = (int)(big.size() / (format == 32 ? sizeof(long) : (size_t)format / 8));
  XChangeProperty(dpy, w, prop, type, format, PropModeReplace, (unsigned char *)big.data(), n);
  if (pick(0, 2) == 0) { // a class with no terminating zero and nothing after it
    XChangeProperty(dpy, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace, (unsigned char *)big.data(),
                    (int)std::min<size_t>(big.size(), 300));
  }
}

void set_transients(Window w)
{
  Window other = any_ours();
  switch (pick(0, 2)) {
  case 0:
    XSetTransientForHint(dpy, w, w); // itself
    break;
  case 1: // a loop of two
    XSetTransientForHint(dpy, w, other);
    XSetTransientForHint(dpy, other, w);
    break;
  default: {
    long bogus = absurd();
    XChangeProperty(dpy, w, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace, (unsigned char *)&bogus, 1);
  }
  }
}

void set_wm_hints(Window w)
{
  XWMHints h;
  memset(&h, 0, sizeof h);
  h.flags = AllHints | XUrgencyHint;
  h.input = pick(0, 1);
  h.initial_state = pick(-1, 5);
  h.icon_pixmap = (Pixmap)(pick(0, 1) ? absurd() : (long)any_ours()); // not a pixmap
  h.icon_window = (Window)(pick(0, 1) ? absurd() : (long)w);
  h.icon_x = (int)absurd();
  h.icon_y = (int)absurd();
  h.icon_mask = (Pixmap)absurd();
  h.window_group = (XID)(pick(0, 1) ? absurd() : (long)any_ours());
  XSetWMHints(dpy, w, &h);
  if (pick(0, 1)) { // too short to be a WM_HINTS
    long two[2] = {0xff, 5};
    XChangeProperty(dpy, w, XA_WM_HINTS, XA_WM_HINTS, 32, PropModeReplace, (unsigned char *)two, 2);
  }
  if (pick(0, 1)) {
    long icon[6] = {absurd(), absurd(), 1, 2, 3, 4}; // _NET_WM_ICON claiming a size it does not have
    XChangeProperty(dpy, w, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace, (unsigned char *)icon, 6);
  }
}

void absurd_configure(Window w)
{
  XWindowChanges c;
  c.x = (int)absurd();
  c.y = (int)absurd();
  c.width = pick(0, 1) ? 32767 : pick(1, 3);
  c.height = pick(0, 1) ? 32767 : pick(1, 3);
  c.border_width = pick(0, 1) ? 0 : 1000;
  c.sibling = (Window)(pick(0, 1) ? absurd() : (long)any_ours());
  c.stack_mode = pick(0, 4);
  unsigned mask = (unsigned)pick(1, 127);
  if (!(mask & CWSibling) || pick(0, 1))
    mask &= ~(unsigned)CWSibling;
  XConfigureWindow(dpy, w, mask, &c);
}

void send_message(Window to, Window about)
{
  static const char *names[] = {"_NET_WM_STATE", "WM_CHANGE_STATE", "_NET_ACTIVE_WINDOW", "_NET_CLOSE_WINDOW",
                                "_NET_MOVERESIZE_WINDOW", "_NET_WM_MOVERESIZE", "_NET_CURRENT_DESKTOP",
                                "_NET_WM_DESKTOP", "_NET_RESTACK_WINDOW", "_NET_REQUEST_FRAME_EXTENTS",
                                "WM_PROTOCOLS", "_NET_NUMBER_OF_DESKTOPS", "_NET_DESKTOP_VIEWPORT",
                                "_NET_SHOWING_DESKTOP", "_WIN_STATE", "_WIN_LAYER", "_WIN_WORKSPACE"};
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = about;
  ev.xclient.message_type = pick(0, 9) == 0 ? (Atom)pick(1, 2000) : atom(names[pick(0, 16)]);
  ev.xclient.format = pick(0, 5) == 0 ? 8 : 32;
  for (int i = 0; i < 5; i++)
    ev.xclient.data.l[i] = pick(0, 2) == 0 ? (long)any_ours() : absurd();
  XSendEvent(dpy, to, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// A connection of its own that makes a few windows, maybe grabs the server, and dies without a word.
void vanishing_client(bool grab)
{
  XFlush(dpy);
  pid_t pid = fork();
  if (pid == 0) {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      _exit(0);
    if (grab)
      XGrabServer(d);
    for (int i = 0; i < 3; i++) {
      Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10 * i, 10 * i, 50, 50, 0, 0, 0);
      XMapWindow(d, w);
    }
    XFlush(d);
    _exit(0); // the server closes the connection: its windows and its grab go with it
  }
  if (pid > 0)
    waitpid(pid, nullptr, 0);
}

int action()
{
  int kind = pick(0, 12);
  switch (kind) {
  case 0: { // mapped, then gone while the manager is at it
    Window w = new_window();
    XSync(dpy, False);
    if (pick(0, 1)) {
      XDestroyWindow(dpy, w);
      forget(w);
    } else {
      XUnmapWindow(dpy, w);
    }
    break;
  }
  case 1: {
    Window w = new_window(false);
    set_size_hints(w);
    XMapWindow(dpy, w);
    break;
  }
  case 2:
    set_size_hints(any_ours());
    break;
  case 3:
    set_names(any_ours());
    break;
  case 4: {
    Window w = new_window(false);
    set_transients(w);
    XMapWindow(dpy, w);
    break;
  }
  case 5: {
    Window w = new_window(false);
    set_wm_hints(w);
    XMapWindow(dpy, w);
    break;
  }
  case 6:
    absurd_configure(any_ours());
    break;
  case 7: { // reparented away from under the manager into a window of our own
    Window holder = new_window();
    Window w = any_ours();
    if (w != holder && w != root) {
      XReparentWindow(dpy, w, holder, pick(0, 20), pick(0, 20));
      if (pick(0, 1))
        XReparentWindow(dpy, w, root, pick(0, 500), pick(0, 500));
    }
    break;
  }
  case 8:
    send_message(root, pick(0, 3) == 0 ? (Window)absurd() : any_ours());
    break;
  case 9:
    send_message(any_ours(), any_ours());
    break;
  case 10:
    vanishing_client(pick(0, 2) == 0);
    break;
  case 11: { // withdrawn and mapped again, iconic and back
    Window w = any_ours();
    if (pick(0, 1))
      XWithdrawWindow(dpy, w, 0);
    else
      XIconifyWindow(dpy, w, 0);
    XMapWindow(dpy, w);
    break;
  }
  default: { // a mixture on one new window
    Window w = new_window(false);
    set_size_hints(w);
    set_names(w);
    set_wm_hints(w);
    set_transients(w);
    XMapWindow(dpy, w);
    absurd_configure(w);
    break;
  }
  }
  return kind;
}

// A well-behaved window of ours: a resize of it is answered once the window manager has handled everything
// sent before, so waiting for the answer keeps the storm at the pace the manager can take.
Window probe;
int probe_round;

Bool is_probe_answer(Display *, XEvent *ev, XPointer arg)
{
  return ev->type == ConfigureNotify && ev->xconfigure.window == probe && ev->xconfigure.width == *(int *)arg;
}

void wait_for_manager()
{
  int width = 100 + (++probe_round % 2);
  XResizeWindow(dpy, probe, (unsigned)width, 100);
  XFlush(dpy);
  auto t0 = std::chrono::steady_clock::now();
  XEvent ev;
  while (!XCheckIfEvent(dpy, &ev, is_probe_answer, (XPointer)&width)) {
    if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(5))
      return;
    usleep(1000);
  }
}

// One flooding connection: at most a few windows of its own, each action picked at random and none waited for.
struct Flooder {
  Display *d;
  Window root;
  std::vector<Window> windows;
  unsigned long count = 0;
  Window probe = None;
  int probe_width = 100;

  static Bool is_answer(Display *, XEvent *ev, XPointer arg)
  {
    Flooder *f = (Flooder *)arg;
    return ev->type == ConfigureNotify && ev->xconfigure.window == f->probe && ev->xconfigure.width == f->probe_width;
  }

  // A hundred actions, then the wait for the answer to a resize of the probe.
  void burst()
  {
    for (int i = 0; i < 100; i++)
      act();
    probe_width = probe_width == 100 ? 101 : 100;
    XResizeWindow(d, probe, (unsigned)probe_width, 100);
    XFlush(d);
    auto t0 = std::chrono::steady_clock::now();
    XEvent ev;
    while (!XCheckIfEvent(d, &ev, is_answer, (XPointer)this) &&
           std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(500)) {
      fd_set in;
      FD_ZERO(&in);
      FD_SET(ConnectionNumber(d), &in);
      struct timeval tv = {0, 10000};
      select(ConnectionNumber(d) + 1, &in, nullptr, nullptr, &tv);
    }
  }

  Window some() { return windows.empty() ? None : windows[(size_t)pick(0, (int)windows.size() - 1)]; }

  void make()
  {
    if (windows.size() >= 6) {
      XDestroyWindow(d, windows.front());
      windows.erase(windows.begin());
    }
    Window w = XCreateSimpleWindow(d, root, pick(0, 1000), pick(0, 800), (unsigned)pick(50, 300),
                                   (unsigned)pick(50, 200), 0, 0, 0xffffff);
    XStoreName(d, w, "flood");
    XClassHint ch = {(char *)"flood", (char *)"Flood"};
    XSetClassHint(d, w, &ch);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &del, 1);
    XMapWindow(d, w);
    windows.push_back(w);
  }

  void text(Window w, const char *prop, const char *type)
  {
    std::string t = "flood " + std::to_string(count);
    XChangeProperty(d, w, XInternAtom(d, prop, False), XInternAtom(d, type, False), 8, PropModeReplace,
                    (unsigned char *)t.data(), (int)t.size());
  }

  void message(Window w)
  {
    static const char *names[] = {"_NET_WM_STATE", "_NET_ACTIVE_WINDOW", "_NET_WM_DESKTOP",
                                  "_NET_RESTACK_WINDOW", "_NET_REQUEST_FRAME_EXTENTS", "_CHAOS_MESSAGE"};
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, names[pick(0, 5)], False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = pick(0, 2);
    ev.xclient.data.l[1] = (long)XInternAtom(d, pick(0, 1) ? "_NET_WM_STATE_STICKY" : "_NET_WM_STATE_ABOVE", False);
    ev.xclient.data.l[2] = pick(0, 1);
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }

  void act()
  {
    count++;
    Window w = some();
    int kind = w == None ? 0 : pick(0, 19);
    switch (kind) {
    case 0:
      make();
      break;
    case 1:
      XUnmapWindow(d, w);
      break;
    case 2:
      XMapWindow(d, w);
      break;
    case 3:
      XWithdrawWindow(d, w, DefaultScreen(d));
      XMapWindow(d, w);
      break;
    case 4:
      XDestroyWindow(d, w);
      windows.erase(std::find(windows.begin(), windows.end(), w));
      break;
    case 5:
    case 6:
    case 7:
      XMoveResizeWindow(d, w, pick(0, 1000), pick(0, 800), (unsigned)pick(50, 300), (unsigned)pick(50, 200));
      break;
    case 8:
      XRaiseWindow(d, w);
      break;
    case 9:
    case 10:
      text(w, "WM_NAME", "STRING");
      break;
    case 11:
    case 12:
      text(w, "_NET_WM_NAME", "UTF8_STRING");
      break;
    case 13:
      text(w, "WM_ICON_NAME", "STRING");
      break;
    case 14: {
      XWMHints h;
      memset(&h, 0, sizeof h);
      h.flags = InputHint | (pick(0, 1) ? XUrgencyHint : 0);
      h.input = True;
      XSetWMHints(d, w, &h);
      break;
    }
    case 15: {
      XSizeHints h;
      memset(&h, 0, sizeof h);
      h.flags = PMinSize;
      h.min_width = pick(1, 40);
      h.min_height = pick(1, 40);
      XSetWMNormalHints(d, w, &h);
      break;
    }
    case 16:
      text(w, "_CHAOS_PROPERTY", "STRING");
      break;
    default:
      message(w);
      break;
    }
  }
};

// Runs CLIENTS flooding connections for the given time; the sum of their actions.
long flood(int clients, double seconds)
{
  std::vector<pid_t> pids;
  std::vector<int> pipes;
  for (int c = 0; c < clients; c++) {
    int fds[2];
    if (pipe(fds) != 0)
      break;
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      rng.seed((unsigned)(rng() + (unsigned)c));
      Flooder f;
      f.d = XOpenDisplay(nullptr);
      if (!f.d)
        _exit(1);
      f.root = DefaultRootWindow(f.d);
      f.probe = XCreateSimpleWindow(f.d, f.root, 0, 0, 100, 100, 0, 0, 0xffffff);
      XSelectInput(f.d, f.probe, StructureNotifyMask);
      XMapWindow(f.d, f.probe);
      auto t0 = std::chrono::steady_clock::now();
      while (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds)
        f.burst();
      XCloseDisplay(f.d);
      ssize_t n = write(fds[1], &f.count, sizeof f.count);
      _exit(n == (ssize_t)sizeof f.count ? 0 : 1);
    }
    close(fds[1]);
    pids.push_back(pid);
    pipes.push_back(fds[0]);
  }
  long total = 0;
  for (size_t i = 0; i < pids.size(); i++) {
    unsigned long n = 0;
    if (read(pipes[i], &n, sizeof n) == (ssize_t)sizeof n)
      total += (long)n;
    close(pipes[i]);
    waitpid(pids[i], nullptr, 0);
  }
  return total;
}

// One window that repeats the same fullscreen and above request rate times a second; the requests sent.
long state_flood(int rate, double seconds)
{
  Window w = XCreateSimpleWindow(dpy, root, 10, 10, 300, 200, 0, 0, 0xffffff);
  XStoreName(dpy, w, "state flood");
  XSelectInput(dpy, w, StructureNotifyMask);
  XMapWindow(dpy, w);
  XEvent ev;
  do
    XWindowEvent(dpy, w, StructureNotifyMask, &ev);
  while (ev.type != ReparentNotify);
  printf("managed\n");
  fflush(stdout);
  XClientMessageEvent m;
  memset(&m, 0, sizeof m);
  m.type = ClientMessage;
  m.window = w;
  m.message_type = atom("_NET_WM_STATE");
  m.format = 32;
  m.data.l[0] = 1; // add
  m.data.l[1] = (long)atom("_NET_WM_STATE_FULLSCREEN");
  m.data.l[2] = (long)atom("_NET_WM_STATE_ABOVE");
  m.data.l[3] = 1;
  long sent = 0;
  const int batch = 10;
  auto t0 = std::chrono::steady_clock::now();
  for (;;) {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (now >= seconds)
      break;
    long due = (long)(now * rate);
    if (sent >= due) {
      usleep((useconds_t)(1e6 * batch / rate / 2));
      continue;
    }
    for (int i = 0; i < batch; i++) {
      XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, (XEvent *)&m);
      if (++sent % 1000 == 0) {
        XFlush(dpy);
        printf("sent %ld\n", sent);
        fflush(stdout);
      }
    }
    XFlush(dpy);
  }
  XDestroyWindow(dpy, w);
  XSync(dpy, False);
  return sent;
}

// The WM_STATE of w, -1 when it has none.
long wm_state_of(Window w)
{
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  long state = -1;
  if (XGetWindowProperty(dpy, w, atom("WM_STATE"), 0, 2, False, AnyPropertyType, &type, &format, &n, &after,
                         &data) == Success &&
      data && format == 32 && n >= 1)
    state = ((long *)data)[0];
  if (data)
    XFree(data);
  return state;
}

// Maps a well-behaved window every period seconds and reports how long its framing took; the windows mapped.
long watch(double period, double seconds)
{
  long mapped = 0;
  auto t0 = std::chrono::steady_clock::now();
  auto since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  };
  while (since(t0) < seconds) {
    auto due = t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(period * (double)(mapped + 1)));
    while (std::chrono::steady_clock::now() < due)
      usleep(10000);
    Window w = XCreateSimpleWindow(dpy, root, 100, 100, 300, 200, 0, 0, 0xffffff);
    XStoreName(dpy, w, "watched");
    XClassHint ch = {(char *)"watched", (char *)"Watched"};
    XSetClassHint(dpy, w, &ch);
    XSizeHints sh;
    memset(&sh, 0, sizeof sh);
    sh.flags = USPosition | PMinSize;
    sh.x = 100;
    sh.y = 100;
    sh.min_width = 10;
    sh.min_height = 10;
    XSetWMNormalHints(dpy, w, &sh);
    XWMHints wh;
    memset(&wh, 0, sizeof wh);
    wh.flags = InputHint | StateHint;
    wh.input = True;
    wh.initial_state = NormalState;
    XSetWMHints(dpy, w, &wh);
    XSelectInput(dpy, w, StructureNotifyMask | PropertyChangeMask);
    XSync(dpy, False);
    auto t_map = std::chrono::steady_clock::now();
    XMapWindow(dpy, w);
    XFlush(dpy);
    mapped++;
    bool reparented = false;
    bool framed = false;
    while (!framed && since(t_map) < 20) {
      XEvent ev;
      while (XCheckWindowEvent(dpy, w, StructureNotifyMask | PropertyChangeMask, &ev))
        if (ev.type == ReparentNotify)
          reparented = ev.xreparent.parent != root;
      // the storm may switch the desk meanwhile, and a window of another desk is announced iconic
      long state = wm_state_of(w);
      framed = reparented && (state == NormalState || state == IconicState);
      if (!framed) {
        fd_set in;
        FD_ZERO(&in);
        FD_SET(ConnectionNumber(dpy), &in);
        struct timeval tv = {0, 10000};
        select(ConnectionNumber(dpy) + 1, &in, nullptr, nullptr, &tv);
      }
    }
    if (framed)
      printf("framed %.1f\n", 1000 * since(t_map));
    else
      printf("unframed\n");
    fflush(stdout);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
  }
  return mapped;
}

} // namespace

int main(int argc, char **argv)
{
  bool is_flood = argc == 5 && strcmp(argv[3], "flood") == 0;
  bool is_state = argc == 5 && strcmp(argv[3], "state") == 0;
  bool is_watch = argc == 5 && strcmp(argv[3], "watch") == 0;
  if (argc != 3 && !is_flood && !is_state && !is_watch) {
    fprintf(stderr, "usage: %s SEED SECONDS [flood CLIENTS | state RATE | watch PERIOD]\n", argv[0]);
    return 2;
  }
  unsigned long seed = strtoul(argv[1], nullptr, 10);
  double seconds = atof(argv[2]);
  rng.seed((unsigned)seed);
  printf("seed %lu\n", seed);
  fflush(stdout);
  XSetErrorHandler(ignore_errors);
  if (is_flood) {
    printf("actions %ld\n", flood(atoi(argv[4]), seconds));
    return 0;
  }
  dpy = XOpenDisplay(nullptr);
  if (!dpy)
    return 1;
  root = DefaultRootWindow(dpy);
  if (is_state || is_watch) {
    long n = is_state ? state_flood(atoi(argv[4]), seconds) : watch(atof(argv[4]), seconds);
    printf("actions %ld\n", n);
    XCloseDisplay(dpy);
    return 0;
  }
  probe = XCreateSimpleWindow(dpy, root, 0, 0, 100, 100, 0, 0, 0xffffff);
  Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, probe, &del, 1);
  XSelectInput(dpy, probe, StructureNotifyMask);
  XMapWindow(dpy, probe);
  long actions = 0;
  auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds) {
    action();
    actions++;
    // let the manager catch up now and then so that the storm stays a storm, not a queue
    if (actions % 20 == 0)
      wait_for_manager();
  }
  for (Window w : alive)
    XDestroyWindow(dpy, w);
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  printf("actions %ld\n", actions);
  return 0;
}
