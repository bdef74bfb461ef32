// Test helper: a client window of the test itself, mapped under the running window manager, with its frame and its events.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "wm_process.h"

namespace wmtest {

inline Window parent_of(Display *d, Window w)
{
  Window root, parent, *children = nullptr;
  unsigned int n;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return None;
  if (children)
    XFree(children);
  return parent;
}

// The outermost ancestor below the root: the frame of a managed window, the window itself otherwise.
inline Window top_of(Display *d, Window w)
{
  Window root = DefaultRootWindow(d);
  for (Window p = parent_of(d, w); p != None && p != root; p = parent_of(d, w))
    w = p;
  return w;
}

struct Geo {
  int x, y, w, h;
};

inline Geo geometry_of(Display *d, Window w)
{
  Window root;
  int x, y;
  unsigned int wd, ht, bw, depth;
  XGetGeometry(d, w, &root, &x, &y, &wd, &ht, &bw, &depth);
  return {x, y, (int)wd, (int)ht};
}

// A top-level window of the test's own connection with the given class and name, mapped and waited for
// until the window manager has framed it (or, when expect_frame is false, until it is mapped).
struct ClientWindow {
  Display *d;
  Window w = None;
  Window frame = None;

  ClientWindow(Display *dpy, const char *res_name, int x, int y, int width, int height, long event_mask,
               bool expect_frame = true)
    : d(dpy)
  {
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, (unsigned)width, (unsigned)height, 0, 0,
                            WhitePixel(d, DefaultScreen(d)));
    XClassHint ch = {(char *)res_name, (char *)res_name};
    XSetClassHint(d, w, &ch);
    XStoreName(d, w, res_name);
    XSizeHints sh;
    sh.flags = USPosition | PPosition;
    sh.x = x;
    sh.y = y;
    XSetWMNormalHints(d, w, &sh);
    XSelectInput(d, w, event_mask | StructureNotifyMask);
    XMapWindow(d, w);
    XFlush(d);
    XEvent ev;
    auto is_mapped = [](const XEvent &e, void *arg) {
      return e.type == MapNotify && e.xmap.window == *(Window *)arg;
    };
    mapped_ = wait_event(d, &ev, is_mapped, &w, 10000);
    frame = top_of(d, w);
    if (expect_frame && frame == w)
      mapped_ = false;
  }
  ~ClientWindow()
  {
    if (w != None)
      XDestroyWindow(d, w);
    XFlush(d);
  }
  ClientWindow(const ClientWindow &) = delete;
  ClientWindow &operator=(const ClientWindow &) = delete;
  bool ok() const { return mapped_; }

private:
  bool mapped_ = false;
};

} // namespace wmtest
