// Swallow widget: starts a program and embeds its top-level window, found by name, in the script's main window.
#include "TarqScript.h"

#include "Colorset.h"
#include "Module.h"
#include "ColorUtils.h"
#include "safemalloc.h"
#include "tsm.h"
#include "vpacket.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

// Set once the window manager's start-up window list has ended: windows named in it existed before the script
// and are never caught.
int window_list_done;
// The windows this module reparented into its main window, by widget.
std::vector<std::pair<XObj *, Window>> embedded;
// The windows caught by their name, by widget, embedded or not yet.
std::vector<std::pair<XObj *, Window>> caught;

void set_colours(XObj *xobj)
{
  if (xobj->colorset < 0) {
    xobj->TabColor[1] = GetColor(xobj->forecolor);
    xobj->TabColor[0] = GetColor(xobj->backcolor);
    xobj->TabColor[3] = GetColor(xobj->hilicolor);
    xobj->TabColor[2] = GetColor(xobj->shadcolor);
  } else {
    AllocColorset(xobj->colorset);
    xobj->TabColor[1] = Colorset[xobj->colorset].fg;
    xobj->TabColor[0] = Colorset[xobj->colorset].bg;
    xobj->TabColor[3] = Colorset[xobj->colorset].hilite;
    xobj->TabColor[2] = Colorset[xobj->colorset].shadow;
  }
}

void CheckForHangon(XObj *xobj, unsigned long *body)
{
  const char *name = (const char *)&body[3];
  if (!window_list_done || !xobj->title || strcmp(name, xobj->title) != 0)
    return;
  xobj->win = (Window)body[0];
  caught.push_back({xobj, xobj->win});
  free(xobj->title);
  xobj->title = safestrdup("No window");
  XUnmapWindow(dpy, xobj->win);
  XSetWindowBorderWidth(dpy, xobj->win, 0);
}

// Tells the window manager which window now holds an embedded window.
void announce(Window win)
{
  Window parent = x11base->swallower_win ? x11base->swallower_win : x11base->win;
  char text[128];
  snprintf(text, sizeof(text), "PropertyChange %u %u %lu %lu", 2u, 1u, (unsigned long)win, (unsigned long)parent);
  SendText(fd, text, 0);
}

void swallow(XObj *xobj, unsigned long *body)
{
  if ((Window)body[0] != xobj->win)
    return;
  XReparentWindow(dpy, xobj->win, x11base->win, xobj->x, xobj->y);
  XResizeWindow(dpy, xobj->win, xobj->width, xobj->height);
  XMapWindow(dpy, xobj->win);
  // The window is in place before anyone hears of it.
  XSync(dpy, False);
  announce(xobj->win);
  tsm_proxy(dpy, xobj->win, getenv("SESSION_MANAGER"));
  auto it = std::find_if(embedded.begin(), embedded.end(), [&](auto &e) { return e.first == xobj; });
  if (it == embedded.end())
    embedded.push_back({xobj, xobj->win});
  else
    it->second = xobj->win;
}

void DrawRelief(XObj *xobj)
{
  if (xobj->value == 0)
    return;
  int x = xobj->x, y = xobj->y, w = xobj->width, h = xobj->height;
  unsigned long first = xobj->value == -1 ? xobj->TabColor[2] : xobj->TabColor[3];
  unsigned long second = xobj->value == -1 ? xobj->TabColor[3] : xobj->TabColor[2];
  XSetForeground(dpy, xobj->gc, first);
  XDrawLine(dpy, x11base->win, xobj->gc, x - 1, y - 1, x + w - 1, y - 1);
  XDrawLine(dpy, x11base->win, xobj->gc, x - 1, y - 1, x - 1, y + h - 1);
  XSetForeground(dpy, xobj->gc, second);
  XDrawLine(dpy, x11base->win, xobj->gc, x - 1, y + h, x + w, y + h);
  XDrawLine(dpy, x11base->win, xobj->gc, x + w, y - 1, x + w, y + h);
}

} // namespace

void InitSwallow(XObj *xobj)
{
  set_colours(xobj);
  xobj->gc = x11base->gc;
  xobj->win = XCreateWindow(dpy, *xobj->ParentWin, -1000, -1000, std::max(xobj->width, 1), std::max(xobj->height, 1),
                            0, CopyFromParent, InputOutput, CopyFromParent, 0, nullptr);
  xobj->height = std::max(xobj->height, 30);
  xobj->width = std::max(xobj->width, 30);
  if (!xobj->swallow) {
    fprintf(stderr, "Error\n");
    return;
  }
  // Sends the command as written, or through the session proxy's wrapper once the proxy runs.
  tsm_send_start_command(fd, x11base->TabArg[0], xobj->swallow);
}

void DestroySwallow(XObj *xobj)
{
  auto held = std::find_if(caught.begin(), caught.end(), [&](auto &e) { return e.first == xobj; });
  auto it = std::find_if(embedded.begin(), embedded.end(), [&](auto &e) { return e.first == xobj; });
  if (it == embedded.end() && held != caught.end()) {
    // Caught but never mapped into the main window: the program was started for the script and ends with it.
    XWindowAttributes attr;
    if (XGetWindowAttributes(dpy, held->second, &attr))
      XKillClient(dpy, held->second);
  }
  if (held != caught.end())
    caught.erase(held);
  if (it != embedded.end()) {
    // Only a window still held in the main window: the program may have gone and its id been reused.
    Window root, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, it->second, &root, &parent, &kids, &n) && parent == x11base->win)
      XKillClient(dpy, it->second);
    if (kids)
      XFree(kids);
    embedded.erase(it);
  }
  xobj->win = 0;
}

void SwallowParentChanged(void)
{
  for (const auto &e : embedded)
    announce(e.second);
}

void DrawSwallow(XObj *xobj, XEvent *) { DrawRelief(xobj); }
void EvtMouseSwallow(XObj *, XButtonEvent *) {}
void EvtKeySwallow(XObj *, XKeyEvent *) {}

void ProcessMsgSwallow(XObj *xobj, unsigned long type, unsigned long *body)
{
  switch (type) {
  case M_END_WINDOWLIST:
    window_list_done = 1;
    break;
  case M_WINDOW_NAME:
  case M_RES_CLASS:
  case M_RES_NAME:
    CheckForHangon(xobj, body);
    break;
  case M_MAP:
    swallow(xobj, body);
    break;
  default:
    break;
  }
}
