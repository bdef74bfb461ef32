// The benchmark's floor: a window manager that only frames each mapped window in a plain window and gives it back.
//
// It takes the redirect on the root, puts every window that asks to be mapped into a frame of its size and maps
// both (with WM_STATE, which the load client waits for), passes configure requests on, and on unmap or destroy
// takes the frame away again.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unordered_map>

#include "bench_wm.h"

namespace {

Display *dpy;
Window root;
Atom wm_state;
struct framed
{
  Window frame;
  int x, y;
};
std::unordered_map<Window, framed> frame_of; // by client

void frame(Window w)
{
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a))
    return;
  Window f = XCreateSimpleWindow(dpy, root, a.x, a.y, (unsigned)a.width, (unsigned)a.height, 0, 0, 0);
  XSelectInput(dpy, f, SubstructureNotifyMask | SubstructureRedirectMask);
  XAddToSaveSet(dpy, w);
  XReparentWindow(dpy, w, f, 0, 0);
  XMapWindow(dpy, w);
  XMapWindow(dpy, f);
  long state[2] = {NormalState, None};
  XChangeProperty(dpy, w, wm_state, wm_state, 32, PropModeReplace, (unsigned char *)state, 2);
  frame_of[w] = {f, a.x, a.y};
}

bool is_framed(Window w)
{
  return frame_of.count(w) != 0;
}

void unframe(Window w, bool destroyed)
{
  bench_wm::unframe(dpy, frame_of, w, destroyed);
}

// The frame takes the position and stacking, the client the size.
void configure(const XConfigureRequestEvent &r)
{
  XWindowChanges c = bench_wm::changes_of(r);
  auto it = frame_of.find(r.window);
  if (it == frame_of.end()) {
    XConfigureWindow(dpy, r.window, (unsigned)r.value_mask, &c);
    return;
  }
  XConfigureWindow(dpy, it->second.frame, (unsigned)(r.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
  if (r.value_mask & CWX)
    it->second.x = r.x;
  if (r.value_mask & CWY)
    it->second.y = r.y;
  c.x = 0;
  c.y = 0;
  XConfigureWindow(dpy, r.window, (unsigned)(r.value_mask & (CWWidth | CWHeight | CWBorderWidth)), &c);
}

// The unmaps frames report of their clients, not those the root reports of frames.
bool is_clients_unmap(const XUnmapEvent &e)
{
  return e.event != root;
}

} // namespace

int main()
{
  dpy = bench_wm::open_display("nullwm");
  if (!dpy)
    return 1;
  root = DefaultRootWindow(dpy);
  wm_state = XInternAtom(dpy, "WM_STATE", False);
  if (!bench_wm::take_root(dpy))
    return 1;
  bench_wm::run(dpy, {is_framed, frame, configure, is_clients_unmap, unframe});
}
