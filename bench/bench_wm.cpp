// The benchmark's plain window managers' shared start, error reports and event loop.
#include "bench_wm.h"

#include <cstdio>

namespace bench_wm {

namespace {

const char *wm_name = "";

// A window gone meanwhile is no fault of the window manager; anything else is reported.
int on_error(Display *d, XErrorEvent *e)
{
  // Destroying a mapped client sends UnmapNotify before DestroyNotify, so unframe can still
  // reparent a window that no longer exists; the BadWindow from that is expected.
  if (e->error_code == BadWindow)
    return 0;
  char text[128];
  XGetErrorText(d, e->error_code, text, sizeof text);
  fprintf(stderr, "%s: %s (request %d)\n", wm_name, text, e->request_code);
  return 0;
}

bool redirect_taken;
int on_redirect_error(Display *, XErrorEvent *)
{
  redirect_taken = true;
  return 0;
}

} // namespace

Display *open_display(const char *name)
{
  // Only the pointer is kept, so the string must outlive every later message; both managers pass
  // literals.
  wm_name = name;
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy)
    fprintf(stderr, "%s: cannot open the display\n", wm_name);
  return dpy;
}

bool take_root(Display *dpy)
{
  XSetErrorHandler(on_redirect_error);
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask);
  // Errors arrive asynchronously: the round trip makes a refusal of the redirect reach
  // on_redirect_error before the flag is read.
  XSync(dpy, False);
  if (redirect_taken) {
    fprintf(stderr, "%s: another window manager is running\n", wm_name);
    return false;
  }
  XSetErrorHandler(on_error);
  return true;
}

XWindowChanges changes_of(const XConfigureRequestEvent &r)
{
  XWindowChanges c;
  c.x = r.x;
  c.y = r.y;
  c.width = r.width;
  c.height = r.height;
  c.border_width = r.border_width;
  // The event calls the sibling "above" and the stack mode "detail". Fields are copied whether
  // requested or not, so callers must pass a mask along with the result.
  c.sibling = r.above;
  c.stack_mode = r.detail;
  return c;
}

void run(Display *dpy, const handlers &h)
{
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    switch (ev.type) {
    case MapRequest:
      // Framing a client twice would overwrite its entry in frame_of and lose track of the first
      // frame.
      if (h.is_framed(ev.xmaprequest.window))
        XMapWindow(dpy, ev.xmaprequest.window);
      else
        h.frame(ev.xmaprequest.window);
      break;
    case ConfigureRequest:
      h.configure(ev.xconfigurerequest);
      break;
    case UnmapNotify:
      if (h.is_clients_unmap(ev.xunmap))
        h.unframe(ev.xunmap.window, false);
      break;
    case DestroyNotify:
      // Destroyed frames and clients already unframed by their unmap may arrive here too; unframe
      // ignores windows without an entry.
      h.unframe(ev.xdestroywindow.window, true);
      break;
    default:
      break;
    }
  }
}

} // namespace bench_wm
