// What the benchmark's plain window managers share: taking the root, reporting X errors and the event loop.
#pragma once

#include <X11/Xlib.h>

#include <unordered_map>

namespace bench_wm {

// Opens the display as the window manager NAME, which starts each of its messages; nullptr, said, if it cannot.
Display *open_display(const char *name);

// Takes the redirect on the root and from then on reports X errors; false, said, if another window manager has it.
bool take_root(Display *dpy);

// The change a configure request asks for, as its value mask selects from it.
XWindowChanges changes_of(const XConfigureRequestEvent &r);

// What a window manager does on each event the loop hands on.
struct handlers
{
  bool (*is_framed)(Window client);
  void (*frame)(Window client);
  void (*configure)(const XConfigureRequestEvent &r);
  bool (*is_clients_unmap)(const XUnmapEvent &e); // whether the notification is the client's own
  void (*unframe)(Window client, bool destroyed);
};

// Maps a framed window again or frames a new one, and passes configure requests, unmaps and destructions on.
[[noreturn]] void run(Display *dpy, const handlers &h);

// Gives a client in FRAME_OF back to the root where it stood (unless it is destroyed) and destroys its frame.
template <class Framed>
void unframe(Display *dpy, std::unordered_map<Window, Framed> &frame_of, Window w, bool destroyed)
{
  auto it = frame_of.find(w);
  if (it == frame_of.end())
    return;
  if (!destroyed) {
    XReparentWindow(dpy, w, DefaultRootWindow(dpy), it->second.x, it->second.y);
    XRemoveFromSaveSet(dpy, w);
  }
  XDestroyWindow(dpy, it->second.frame);
  frame_of.erase(it);
}

} // namespace bench_wm
