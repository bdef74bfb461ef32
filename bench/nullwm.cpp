// The benchmark's floor: a window manager that only frames each mapped window in a plain window and gives it back.
//
// It takes the redirect on the root, puts every window that asks to be mapped into a frame of its size and maps
// both (with WM_STATE, which the load client waits for), passes configure requests on, and on unmap or destroy
// takes the frame away again.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <unordered_map>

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

// A window gone meanwhile is no fault of the floor; anything else is reported.
int on_error(Display *d, XErrorEvent *e)
{
  if (e->error_code == BadWindow)
    return 0;
  char text[128];
  XGetErrorText(d, e->error_code, text, sizeof text);
  fprintf(stderr, "nullwm: %s (request %d)\n", text, e->request_code);
  return 0;
}

bool redirect_taken;
int on_redirect_error(Display *, XErrorEvent *)
{
  redirect_taken = true;
  return 0;
}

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

void unframe(Window w, bool destroyed)
{
  auto it = frame_of.find(w);
  if (it == frame_of.end())
    return;
  if (!destroyed) {
    XReparentWindow(dpy, w, root, it->second.x, it->second.y);
    XRemoveFromSaveSet(dpy, w);
  }
  XDestroyWindow(dpy, it->second.frame);
  frame_of.erase(it);
}

} // namespace

int main()
{
  dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    fprintf(stderr, "nullwm: cannot open the display\n");
    return 1;
  }
  root = DefaultRootWindow(dpy);
  wm_state = XInternAtom(dpy, "WM_STATE", False);
  XSetErrorHandler(on_redirect_error);
  XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(dpy, False);
  if (redirect_taken) {
    fprintf(stderr, "nullwm: another window manager is running\n");
    return 1;
  }
  XSetErrorHandler(on_error);
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    switch (ev.type) {
    case MapRequest:
      if (frame_of.count(ev.xmaprequest.window))
        XMapWindow(dpy, ev.xmaprequest.window);
      else
        frame(ev.xmaprequest.window);
      break;
    case ConfigureRequest: {
      const XConfigureRequestEvent &r = ev.xconfigurerequest;
      XWindowChanges c;
      c.x = r.x;
      c.y = r.y;
      c.width = r.width;
      c.height = r.height;
      c.border_width = r.border_width;
      c.sibling = r.above;
      c.stack_mode = r.detail;
      auto it = frame_of.find(r.window);
      if (it == frame_of.end()) {
        XConfigureWindow(dpy, r.window, (unsigned)r.value_mask, &c);
        break;
      }
      // The frame takes the position and stacking, the client the size.
      XConfigureWindow(dpy, it->second.frame, (unsigned)(r.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
      if (r.value_mask & CWX)
        it->second.x = r.x;
      if (r.value_mask & CWY)
        it->second.y = r.y;
      c.x = 0;
      c.y = 0;
      XConfigureWindow(dpy, r.window, (unsigned)(r.value_mask & (CWWidth | CWHeight | CWBorderWidth)), &c);
      break;
    }
    case UnmapNotify:
      if (ev.xunmap.event != root)
        unframe(ev.xunmap.window, false);
      break;
    case DestroyNotify:
      unframe(ev.xdestroywindow.window, true);
      break;
    default:
      break;
    }
  }
}
