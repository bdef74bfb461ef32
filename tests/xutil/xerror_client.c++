// Test client: provokes X errors through a module-style error handler and misuses the temporary handler protocol.
#include "TRender.h"
#include "XError.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
#include <stdio.h>
#include <string.h>

static int module_handler(Display *dpy, XErrorEvent *error)
{
  PrintXErrorAndCoredump(dpy, error, "TestModule");
}

static int logging_handler(Display *dpy, XErrorEvent *error)
{
  terror_unexpected_error(dpy, error, "TestModule");
  fprintf(stderr, "logged error %d\n", error->error_code);
  return 0;
}

static int quiet_handler(Display *, XErrorEvent *)
{
  return 0;
}

int main(int argc, char **argv)
{
  if (argc < 2)
    return 2;
  const char *mode = argv[1];
  Display *dpy = XOpenDisplay(NULL);
  if (dpy == NULL)
    return 3;
  XID missing = XAllocID(dpy);
  printf("0x%lx\n", missing);
  fflush(stdout);
  if (strcmp(mode, "badwindow") == 0) {
    XSetErrorHandler(module_handler);
    XMapWindow(dpy, missing);
  } else if (strcmp(mode, "render") == 0) {
    TRenderInit(dpy);
    XSetErrorHandler(module_handler);
    XRenderFreePicture(dpy, missing);
  } else if (strcmp(mode, "unexpected") == 0) {
    XSetErrorHandler(logging_handler);
    XMapWindow(dpy, missing);
  } else if (strcmp(mode, "twice") == 0) {
    terror_set_temp_error_handler(quiet_handler);
    terror_set_temp_error_handler(quiet_handler);
  } else if (strcmp(mode, "reset") == 0) {
    terror_reset_temp_error_handler();
  } else if (strcmp(mode, "chain") == 0) {
    XErrorEvent ev;
    memset(&ev, 0, sizeof(ev));
    terror_call_next_error_handler(dpy, &ev);
  } else {
    return 2;
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return 0;
}
