// Test helper of the configure tests: one text line per event a client window gets, for logs compared whole.
#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "wm_process.h"

namespace configure_test {

// Type, synthetic or not, and the geometry or the property of one event.
inline std::string event_line(Display *d, const XEvent &e)
{
  char buf[200];
  switch (e.type) {
  case ConfigureNotify:
    snprintf(buf, sizeof(buf), "ConfigureNotify%s %d,%d %dx%d bw %d", e.xconfigure.send_event ? " synthetic" : "",
             e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height, e.xconfigure.border_width);
    return buf;
  case PropertyNotify: {
    char *name = XGetAtomName(d, e.xproperty.atom);
    std::string line = std::string("PropertyNotify ") + (name ? name : "?") +
                       (e.xproperty.state == PropertyDelete ? " deleted" : "");
    XFree(name);
    return line;
  }
  default:
    snprintf(buf, sizeof(buf), "event %d%s", e.type, e.xany.send_event ? " synthetic" : "");
    return buf;
  }
}

// The events reported to the watched windows until tarq answers a move of the client window marker to
// (mx, my) with a synthetic ConfigureNotify at (ax, ay): tarq takes requests in turn, so by then it has done all
// it does for the requests made before. False when the answer does not come: no event for guard_ms.
inline bool events_until_marker(Display *d, const std::vector<Window> &watched, Window marker, int mx, int my,
                                int ax, int ay, std::vector<XEvent> *events, int guard_ms = 5000)
{
  XMoveWindow(d, marker, mx, my);
  XFlush(d);
  struct Watch {
    const std::vector<Window> *watched;
    Window marker;
  } watch{&watched, marker};
  auto pred = [](const XEvent &e, void *arg) {
    Watch *wa = (Watch *)arg;
    return e.xany.window == wa->marker ||
           std::find(wa->watched->begin(), wa->watched->end(), e.xany.window) != wa->watched->end();
  };
  XEvent ev;
  while (wmtest::wait_event(d, &ev, pred, &watch, guard_ms)) {
    if (ev.xany.window != marker)
      events->push_back(ev);
    else if (ev.type == ConfigureNotify && ev.xconfigure.send_event && ev.xconfigure.x == ax &&
             ev.xconfigure.y == ay)
      return true;
  }
  return false;
}

} // namespace configure_test
