// Shared set-up of the fuzz targets: a private X server and the window manager's globals on it.
#include "support.h"

#include <stdlib.h>
#include <string.h>

#include "PictureBase.h"
#include "execcontext.h"
#include "functions.h"
#include "screen.h"
#include "tarq.h"
#include "wm_screen.h"
#include "xserver.h"

namespace fuzz_support {

namespace {

// The server lives as long as the process; the helper kills it at exit.
const std::string &server_display()
{
  static tarq_test::XServer *server =
    new tarq_test::XServer({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  return server->display();
}

} // namespace

Display *start_display()
{
  // start_display and start_wm each keep a connection of their own to the one server, so what is
  // freed or flushed on one leaves the other alone.
  static Display *d = nullptr;
  if (d == nullptr) {
    d = XOpenDisplay(server_display().c_str());
    if (d == nullptr)
      abort();
    PictureInitCMap(d);
  }
  return d;
}

void start_wm()
{
  static bool is_done = false;
  if (is_done)
    return;
  // Marked before the work begins, so a nested call returns at once.
  is_done = true;
  dpy = XOpenDisplay(server_display().c_str());
  if (dpy == nullptr)
    abort();
  tarq_test::init_wm_screen(0);
  InitVariables();
  Scr.ClickTime = 150;
  // An existing context is kept, because entries saved under it could not be found through a new
  // one.
  if (TarqContext == 0)
    TarqContext = XUniqueContext();
}

const exec_context_t *window_context()
{
  static const exec_context_t *exc = nullptr;
  if (exc != nullptr)
    return exc;
  // Static because the context created below is handed its address and outlives this call.
  static TarqWindow fw;
  memset(&fw, 0, sizeof(fw));
  fw.wins.frame = XCreateSimpleWindow(dpy, Scr.Root, 10, 20, 300, 200, 0, 0, 0);
  // The offsets leave 25 pixels above the client and 5 on the other sides: 5 + 290 + 5 = 300 and
  // 25 + 170 + 5 = 200.
  fw.wins.parent = XCreateSimpleWindow(dpy, fw.wins.frame, 5, 25, 290, 170, 0, 0, 0);
  fw.wins.client = XCreateSimpleWindow(dpy, fw.wins.parent, 0, 0, 290, 170, 0, 0, 0);
  XMapWindow(dpy, fw.wins.client);
  XMapWindow(dpy, fw.wins.parent);
  XMapWindow(dpy, fw.wins.frame);
  XSync(dpy, False);
  // The names are string literals, so nothing may write to them or free them.
  fw.name.name = (char *)"fuzz 'window' \"$name\"";
  fw.icon_name.name = (char *)"icon";
  fw.visible_name = (char *)"visible (2)";
  fw.class_.res_class = (char *)"FuzzClass";
  fw.class_.res_name = (char *)"fuzz-resource";
  fw.Desk = 3;
  fw.layer = 4;
  // Repeats the numbers given to XCreateSimpleWindow for the frame; change both together.
  fw.g.frame.x = 10;
  fw.g.frame.y = 20;
  fw.g.frame.width = 300;
  fw.g.frame.height = 200;
  exec_context_changes_t ecc = {};
  ecc.w.fw = &fw;
  ecc.w.w = fw.wins.client;
  ecc.w.wcontext = C_WINDOW;
  exc = exc_create_context(&ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
  return exc;
}

} // namespace fuzz_support
