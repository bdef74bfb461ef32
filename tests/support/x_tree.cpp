// Test helper: reading the window tree of a display.
#include "x_tree.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>

namespace tarq_test {

std::vector<Window> children_of(Display *d, Window w)
{
  Window root, parent, *kids = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &kids, &n))
    out.assign(kids, kids + n);
  if (kids)
    XFree(kids);
  return out;
}

Window viewable_top_level_named(Display *d, const std::string &name)
{
  Window found = 0;
  for (Window k : children_of(d, DefaultRootWindow(d))) {
    XClassHint ch;
    if (XGetClassHint(d, k, &ch)) {
      XWindowAttributes a;
      // Children come bottom to top and a later match overwrites an earlier one, so the topmost
      // match is returned.
      if (ch.res_name && name == ch.res_name && XGetWindowAttributes(d, k, &a) && a.map_state == IsViewable)
        found = k;
      XFree(ch.res_name);
      XFree(ch.res_class);
    }
  }
  return found;
}

std::string class_of(Display *d, Window w)
{
  XClassHint ch;
  std::string out;
  if (XGetClassHint(d, w, &ch)) {
    // Copied before Xlib's strings are freed below.
    out = ch.res_class ? ch.res_class : "";
    XFree(ch.res_name);
    XFree(ch.res_class);
  }
  return out;
}

std::string name_of(Display *d, Window w)
{
  char *name = nullptr;
  std::string out;
  if (XFetchName(d, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

Window parent_of(Display *d, Window w)
{
  // Stays None when the query fails, which is the result for a window that is gone.
  Window root, parent = None, *kids = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n) && kids)
    XFree(kids);
  return parent;
}

bool round_trips_until(Display *d, const std::function<bool()> &cond, int ms)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The time is checked only between rounds: a slow cond can overrun it, and with ms 0 cond is
  // never called.
  while (std::chrono::steady_clock::now() < end) {
    // False keeps queued events for the test instead of discarding them.
    XSync(d, False);
    if (cond())
      return true;
    struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    // Waits at most 10 ms, less when data arrives; nothing is read here, the next XSync does that.
    poll(&pfd, 1, 10);
  }
  return false;
}

} // namespace tarq_test
