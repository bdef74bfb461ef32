// Counted server, keyboard and key grabs: nested callers keep their grab until the outermost release.
#include "Grab.h"
#include "PropertyBatch.h"

int myxgrabcount = 0;
unsigned keyboard_grab_count = 0;
unsigned key_grab_count = 0;

// The outermost grab makes one round trip: once it returns, the server is grabbed and every event that came before
// the grab, and every error of an earlier request, has been read; callers look in the queue for what happened to a
// window meanwhile. A nested grab asks nothing: while tarq holds the server no other client's request is carried
// out, so all there is to learn since the outer grab's round trip comes from tarq's own requests, and a caller that
// needs their answers makes a request that waits for one.
void MyXGrabServer(Display *disp)
{
  if (myxgrabcount == 0) {
    XGrabServer(disp);
    TSync(disp);
  }
  myxgrabcount++;
}

// The same grab without the round trip: the server takes the requests after it together all the same, and a
// caller's next request that waits for an answer reads what came before the grab.
void MyXGrabServerUnsynced(Display *disp)
{
  if (myxgrabcount == 0)
    XGrabServer(disp);
  myxgrabcount++;
}

// The outermost release only needs to reach the server: nothing after it waits for an answer of the grab's
// requests (errors of bad windows are reported whenever they arrive), so it is flushed, not synchronised. A nested
// release sends nothing: the server stays held by the outer grab.
void MyXUngrabServer(Display *disp)
{
  if (myxgrabcount > 0)
    myxgrabcount--;
  if (myxgrabcount == 0) {
    XUngrabServer(disp);
    XFlush(disp);
  }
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
