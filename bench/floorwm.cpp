// The benchmark's frame floor: a window manager that builds the shipped desktop's frame of 15 windows around each
// mapped window and draws nothing, so that the server's share of a frame is told apart from tarq's own.
//
// Like nullwm it takes the redirect on the root, frames every window that asks to be mapped (with WM_STATE, which
// the load client waits for), passes configure requests on and takes the frame away on unmap or destroy; its frame
// is the default desktop's: a frame with the parent that holds the client, a title, one button on the left and
// three on the right, four sides and four corners, of the same sizes, gravities, event masks, cursors and stacking,
// all mapped, with no background and nothing drawn in them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <cstring>
#include <unordered_map>

#include "bench_wm.h"

namespace {

// The default desktop's decoration: side width, title height, corner length, title buttons on each side.
const int border = 5, title_h = 20, corner = border + title_h;
const int left_buttons = 1, right_buttons = 3;
enum { n_parts = 14 }; // below the frame, bottom to top: 4 sides, 4 corners, title, 4 buttons, parent

Display *dpy;
Window root;
Atom wm_state;
Cursor cursors[11]; // default, title, button, then those of the sides and corners in the order of the parts

struct framed
{
  Window frame;
  Window part[n_parts];
  int x, y, w, h; // the client's place and size
};
std::unordered_map<Window, framed> frame_of; // by client

struct part_geometry
{
  int x, y, w, h, gravity;
};

// The parts of a frame holding a client of w by h, bottom to top, as the default desktop lays them out.
void layout(int w, int h, part_geometry *g)
{
  int fw = w + 2 * border, fh = h + 2 * border + title_h;
  int side_w = fw - 2 * corner, side_h = fh - 2 * corner;
  auto at_least_1 = [](int v) { return v < 1 ? 1 : v; };
  g[0] = {0, corner, border, at_least_1(side_h), NorthWestGravity};          // west side
  g[1] = {corner, fh - border, at_least_1(side_w), border, SouthWestGravity}; // south
  g[2] = {fw - border, corner, border, at_least_1(side_h), NorthEastGravity}; // east
  g[3] = {corner, 0, at_least_1(side_w), border, NorthWestGravity};          // north
  g[4] = {fw - corner, fh - corner, corner, corner, SouthEastGravity};
  g[5] = {0, fh - corner, corner, corner, SouthWestGravity};
  g[6] = {fw - corner, 0, corner, corner, NorthEastGravity};
  g[7] = {0, 0, corner, corner, NorthWestGravity};
  int title_x = border + left_buttons * title_h;
  int title_w = fw - 2 * border - (left_buttons + right_buttons) * title_h;
  g[8] = {title_x, border, at_least_1(title_w), title_h, NorthWestGravity};
  // the right buttons from the outermost in, then the left one
  for (int i = 0; i < right_buttons; i++)
    g[9 + i] = {fw - border - (i + 1) * title_h, border, title_h, title_h, NorthEastGravity};
  g[9 + right_buttons] = {border, border, title_h, title_h, NorthWestGravity};
  g[13] = {border, border + title_h, at_least_1(w), at_least_1(h), NorthWestGravity}; // parent
}

void frame(Window w)
{
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a))
    return;
  framed f;
  f.x = a.x;
  f.y = a.y;
  f.w = a.width;
  f.h = a.height;
  XSetWindowAttributes attr;
  memset(&attr, 0, sizeof attr);
  attr.cursor = cursors[0];
  attr.backing_store = NotUseful;
  attr.background_pixmap = None;
  attr.event_mask =
    SubstructureRedirectMask | StructureNotifyMask | VisibilityChangeMask | EnterWindowMask | LeaveWindowMask;
  const unsigned long base = CWCursor | CWEventMask | CWSaveUnder | CWBackingStore | CWBackPixmap;
  f.frame = XCreateWindow(dpy, root, a.x, a.y, (unsigned)(a.width + 2 * border),
                          (unsigned)(a.height + 2 * border + title_h), 0, CopyFromParent, InputOutput,
                          CopyFromParent, base, &attr);
  part_geometry g[n_parts];
  layout(a.width, a.height, g);
  attr.colormap = DefaultColormap(dpy, DefaultScreen(dpy));
  for (int i = 0; i < n_parts; i++) {
    unsigned long mask = base | CWColormap | CWBorderPixel | CWWinGravity;
    attr.win_gravity = g[i].gravity;
    if (i < 8) {
      attr.event_mask = ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
      attr.cursor = cursors[3 + i];
    } else if (i < 13) {
      attr.event_mask = OwnerGrabButtonMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
      attr.cursor = cursors[i == 8 ? 1 : 2];
    } else {
      mask = base;
      attr.event_mask = SubstructureRedirectMask;
      attr.cursor = cursors[0];
    }
    f.part[i] = XCreateWindow(dpy, f.frame, g[i].x, g[i].y, (unsigned)g[i].w, (unsigned)g[i].h, 0, CopyFromParent,
                              InputOutput, CopyFromParent, mask, &attr);
  }
  // what the desktop selects on a client, which also tells the floor of its unmap and destruction
  XSelectInput(dpy, w,
               ColormapChangeMask | PropertyChangeMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask |
                 LeaveWindowMask);
  XAddToSaveSet(dpy, w);
  XSetWindowBorderWidth(dpy, w, 0);
  XReparentWindow(dpy, w, f.part[13], 0, 0);
  XMapSubwindows(dpy, f.frame);
  XMapWindow(dpy, w);
  XMapWindow(dpy, f.frame);
  long state[2] = {NormalState, None};
  XChangeProperty(dpy, w, wm_state, wm_state, 32, PropModeReplace, (unsigned char *)state, 2);
  frame_of[w] = f;
}

bool is_framed(Window w)
{
  return frame_of.count(w) != 0;
}

void unframe(Window w, bool destroyed)
{
  bench_wm::unframe(dpy, frame_of, w, destroyed);
}

// The client's own unmap notification (the one to its frame's parent is not selected).
bool is_clients_unmap(const XUnmapEvent &e)
{
  return e.event == e.window;
}

// The frame takes the position, its parts the new size, the client its size.
void configure(const XConfigureRequestEvent &r)
{
  XWindowChanges c = bench_wm::changes_of(r);
  auto it = frame_of.find(r.window);
  if (it == frame_of.end()) {
    XConfigureWindow(dpy, r.window, (unsigned)r.value_mask, &c);
    return;
  }
  framed &f = it->second;
  if (r.value_mask & CWX)
    f.x = r.x;
  if (r.value_mask & CWY)
    f.y = r.y;
  bool resized = false;
  if ((r.value_mask & CWWidth) && r.width != f.w) {
    f.w = r.width;
    resized = true;
  }
  if ((r.value_mask & CWHeight) && r.height != f.h) {
    f.h = r.height;
    resized = true;
  }
  XWindowChanges fc;
  fc.x = f.x;
  fc.y = f.y;
  fc.width = f.w + 2 * border;
  fc.height = f.h + 2 * border + title_h;
  XConfigureWindow(dpy, f.frame, CWX | CWY | (resized ? CWWidth | CWHeight : 0), &fc);
  if (resized) {
    part_geometry g[n_parts];
    layout(f.w, f.h, g);
    for (int i = 0; i < n_parts; i++) {
      XWindowChanges pc;
      pc.x = g[i].x;
      pc.y = g[i].y;
      pc.width = g[i].w;
      pc.height = g[i].h;
      XConfigureWindow(dpy, f.part[i], CWX | CWY | CWWidth | CWHeight, &pc);
    }
    c.width = f.w;
    c.height = f.h;
    XConfigureWindow(dpy, r.window, CWWidth | CWHeight, &c);
  }
}

} // namespace

int main()
{
  dpy = bench_wm::open_display("floorwm");
  if (!dpy)
    return 1;
  root = DefaultRootWindow(dpy);
  wm_state = XInternAtom(dpy, "WM_STATE", False);
  const unsigned shapes[11] = {XC_top_left_arrow,   XC_top_left_arrow,     XC_hand2,
                               XC_left_side,        XC_bottom_side,        XC_right_side,
                               XC_top_side,         XC_bottom_right_corner, XC_bottom_left_corner,
                               XC_top_right_corner, XC_top_left_corner};
  for (int i = 0; i < 11; i++)
    cursors[i] = XCreateFontCursor(dpy, shapes[i]);
  if (!bench_wm::take_root(dpy))
    return 1;
  bench_wm::run(dpy, {is_framed, frame, configure, is_clients_unmap, unframe});
}
