// Waits until the tarq under test has handled every event sent before the call: it refuses a desktop change in order.
#pragma once

#include "wm_process.h"

#include <X11/Xlib.h>

#include <string>

namespace manage_test {

// tarq handles events in order: once it has refused a desktop change sent now, everything before is handled too.
// Each call sends a desktop of its own, so that one refusal is not taken for another's. tarq may still hold the
// requests of the events before the first refusal while it serves the next queued event; it sends them before
// it handles that event, so a second refusal follows them.
inline bool wait_wm_idle(Display *d, wmtest::WmProcess &wm)
{
  static long barriers = 0;
  for (int i = 0; i < 2; i++) {
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = DefaultRootWindow(d);
    ev.xclient.message_type = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = -1000 - ++barriers;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(d, False);
    if (!wm.wait_stderr("tried to switch to an invalid desktop (" + std::to_string(ev.xclient.data.l[0]) + ")"))
      return false;
  }
  XSync(d, False);
  return true;
}

} // namespace manage_test
