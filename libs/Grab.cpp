// Counted server, keyboard and key grabs: nested callers keep their grab until the outermost release.
#include "Grab.h"

int myxgrabcount = 0;
unsigned keyboard_grab_count = 0;
unsigned key_grab_count = 0;

void MyXGrabServer(Display *disp)
{
  if (myxgrabcount == 0) {
    XSync(disp, False);
    XGrabServer(disp);
  }
  XSync(disp, False);
  myxgrabcount++;
}

void MyXUngrabServer(Display *disp)
{
  if (myxgrabcount > 0)
    myxgrabcount--;
  if (myxgrabcount == 0)
    XUngrabServer(disp);
  XSync(disp, False);
}

void MyXGrabKeyboard(Display *dpy)
{
  keyboard_grab_count++;
  XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime);
}

// The keyboard stays grabbed while either counter holds it.
static void release_keyboard_if_free(Display *dpy)
{
  if (keyboard_grab_count == 0 && key_grab_count == 0)
    XUngrabKeyboard(dpy, CurrentTime);
}

void MyXUngrabKeyboard(Display *dpy)
{
  if (keyboard_grab_count > 0)
    keyboard_grab_count--;
  release_keyboard_if_free(dpy);
}

void MyXGrabKey(Display *)
{
  key_grab_count++;
}

void MyXUngrabKey(Display *disp)
{
  if (key_grab_count > 0) {
    key_grab_count--;
    release_keyboard_if_free(disp);
  }
}
