// Window targeting: picking a window with a crosshair pointer, steering the pointer with keys, finding client windows.
#include "Target.h"

#include "Grab.h"
#include "TEvent.h"
#include "XUtil.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace {

// Cuts a move along one axis so that the pointer stays within 0 .. limit - 1; returns
// the amount cut off (negative below 0, positive beyond the limit).
int clip_move(int pos, int *move, int limit)
{
  // With limit 1920, pos 1915 and move 10 give target 1925, so move becomes 4 and 6 is returned.
  // At the other edge, pos 3 and move -10 leave -3 and return -7.
  int target = pos + *move;
  if (target < 0) {
    *move = -pos;
    return target;
  }
  if (target >= limit) {
    *move = limit - 1 - pos;
    return target - (limit - 1);
  }
  return 0;
}

// After pushing against an edge the pointer stays there until the user has moved back
// by as much as the overshoot.
void pay_defect(int *defect, int *move, int overshoot)
{
  // Without a counter the move is clipped but nothing has to be paid back.
  if (defect == NULL)
    return;
  *defect += overshoot;
  // Only a move away from the pushed edge pays. With a defect of 6, a move of -10 becomes -4 and
  // clears the defect; a move of -4 becomes 0 and leaves a defect of 2.
  if (*defect > 0 && *move < 0) {
    int pay = (*defect < -*move) ? *defect : -*move;
    *defect -= pay;
    *move += pay;
  } else if (*defect < 0 && *move > 0) {
    int pay = (-*defect < *move) ? -*defect : *move;
    *defect += pay;
    *move -= pay;
  }
}

void sleep_ms(long ms)
{
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep stores the remaining time in ts, so the next
  // round sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0)
    ;
}

Bool has_wm_state(Display *dpy, Window w, Atom wm_state)
{
  Atom type = None;
  int format;
  unsigned long nitems, bytes_after;
  unsigned char *data = NULL;
  // The zero length asks for no contents, because only the existence of the property matters: a
  // missing one is reported with type None.
  if (XGetWindowProperty(dpy, w, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &nitems, &bytes_after,
                         &data) != Success)
    return False;
  // Xlib may return an allocated buffer even for a zero-length read.
  if (data != NULL)
    XFree(data);
  return type != None;
}

// Tests only windows below w, never w itself, so the caller has to check its starting window
// first.
Window find_client_below(Display *dpy, Window w, Atom wm_state)
{
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  Window found = None;

  if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
    return None;
  for (unsigned int i = 0; i < n && found == None; i++) {
    // A child is tested before its own descendants, so the outermost match on a branch wins and
    // ends the whole search.
    if (has_wm_state(dpy, children[i], wm_state))
      found = children[i];
    else
      found = find_client_below(dpy, children[i], wm_state);
  }
  if (children != NULL)
    XFree(children);
  return found;
}

} // namespace

void tarqlib_keyboard_shortcuts(Display *dpy, int screen, XEvent *Event, int x_move_size, int y_move_size,
                                int *x_defect, int *y_defect, int ReturnEvent)
{
  int x_move = 0, y_move = 0;

  if (x_move_size < 5)
    x_move_size = 5;
  if (y_move_size < 5)
    y_move_size = 5;
  if (Event->xkey.state & ControlMask)
    x_move_size = y_move_size = 1;
  // Tested after Control, so holding both gives steps of 100.
  if (Event->xkey.state & ShiftMask)
    x_move_size = y_move_size = 100;

  // Index 0 is the unshifted keysym, so Shift+h still matches XK_h and can select the large step.
  KeySym keysym = XLookupKeysym(&Event->xkey, 0);
  switch (keysym) {
  case XK_h:
  case XK_b:
  case XK_Left:
  case XK_KP_4:
    x_move = -x_move_size;
    break;
  case XK_l:
  case XK_f:
  case XK_Right:
  case XK_KP_6:
    x_move = x_move_size;
    break;
  case XK_k:
  case XK_p:
  case XK_Up:
  case XK_KP_8:
    y_move = -y_move_size;
    break;
  case XK_j:
  case XK_n:
  case XK_Down:
  case XK_KP_2:
    y_move = y_move_size;
    break;
  case XK_KP_7:
    x_move = -x_move_size;
    y_move = -y_move_size;
    break;
  case XK_KP_9:
    x_move = x_move_size;
    y_move = -y_move_size;
    break;
  case XK_KP_1:
    x_move = -x_move_size;
    y_move = y_move_size;
    break;
  case XK_KP_3:
    x_move = x_move_size;
    y_move = y_move_size;
    break;
  case XK_space:
  case XK_Return:
  case XK_KP_Enter:
    Event->type = ReturnEvent;
    break;
  case XK_Escape:
    // A release of Escape is turned into a press too, so the caller needs to test for only one
    // form.
    Event->type = KeyPress;
    Event->xkey.keycode = XKeysymToKeycode(dpy, XK_Escape);
    break;
  default:
    break;
  }
  // Select, Escape and unknown keys end here, without moving the pointer.
  if (x_move == 0 && y_move == 0)
    return;

  Window root = RootWindow(dpy, screen);
  Window junk_root;
  int x_root, y_root, junk;
  unsigned int junk_mask;
  // The move starts from the pointer's current position, not from the coordinates in the event.
  // The query also overwrites the event's window.
  if (!TQueryPointer(dpy, root, &junk_root, &Event->xany.window, &x_root, &y_root, &junk, &junk, &junk_mask))
    return;

  int x_over = clip_move(x_root, &x_move, DisplayWidth(dpy, DefaultScreen(dpy)));
  int y_over = clip_move(y_root, &y_move, DisplayHeight(dpy, DefaultScreen(dpy)));
  // Clipping comes first because its overshoot feeds the defect. On a 1920 wide display, a step of
  // 10 from 1915 moves 4 and records 6; the next step of 10 to the left then moves only 4.
  pay_defect(x_defect, &x_move, x_over);
  pay_defect(y_defect, &y_move, y_over);
  if (x_move != 0 || y_move != 0)
    TWarpPointer(dpy, None, root, 0, 0, 0, 0, x_root + x_move, y_root + y_move);

  // Key and motion events share the position members.
  Event->type = MotionNotify;
  // These are the clipped and paid moves, possibly 0, so the event agrees with the warp.
  Event->xmotion.x += x_move;
  Event->xmotion.y += y_move;
  Event->xmotion.x_root += x_move;
  Event->xmotion.y_root += y_move;
}

void tarqlib_get_target_window(Display *dpy, int screen, const char *MyName, Window *app_win,
                               int return_subwindow)
{
  Window root = RootWindow(dpy, screen);
  Cursor cursor = XCreateFontCursor(dpy, XC_crosshair);
  int status = GrabNotViewable;

  for (int attempt = 0; attempt < 10; attempt++) {
    status = XGrabPointer(dpy, root, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, root,
                          cursor, CurrentTime);
    // Only these two results can pass when another client lets go, so they are retried, up to ten
    // times with 10 ms pauses; others end the loop at once.
    if (status != AlreadyGrabbed && status != GrabFrozen)
      break;
    sleep_ms(10);
  }
  if (status != GrabSuccess) {
    fprintf(stderr, "%s: Couldn't grab the cursor!\n", MyName);
    exit(1);
  }
  MyXGrabKeyboard(dpy);

  XEvent event;
  int key_presses = 0, button_presses = 0;
  bool finished = false, selected = false;
  while (!finished) {
    TMaskEvent(dpy, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask, &event);
    switch (event.type) {
    case KeyPress:
      key_presses++;
      break;
    case ButtonPress:
      button_presses++;
      break;
    case KeyRelease: {
      // The release of the key that started the selection comes before any press.
      if (key_presses == 0)
        break;
      KeySym keysym = XLookupKeysym(&event.xkey, 0);
      if (keysym == XK_Escape) {
        finished = true;
      } else if (keysym == XK_space || keysym == XK_Return || keysym == XK_KP_Enter) {
        finished = selected = true;
      } else {
        // The select keys were handled above, so the ReturnEvent of 0 is never stored. The
        // rewritten event is local and is replaced by the next one read.
        tarqlib_keyboard_shortcuts(dpy, screen, &event, 5, 5, NULL, NULL, 0);
      }
      break;
    }
    case ButtonRelease:
      // A release without a press seen here belongs to a click made before the grab and must not
      // select.
      if (button_presses > 0)
        finished = selected = true;
      break;
    default:
      break;
    }
  }

  MyXUngrabKeyboard(dpy);
  XUngrabPointer(dpy, CurrentTime);
  XFreeCursor(dpy, cursor);
  // Makes the server process the ungrabs before the caller goes on.
  XSync(dpy, False);

  if (!selected) {
    *app_win = None;
    return;
  }
  *app_win = event.xany.window;
  Window sub = GetSubwindowFromEvent(dpy, &event);
  if (return_subwindow && sub != None)
    *app_win = sub;
}

Window tarqlib_client_window(Display *dpy, Window input)
{
  Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
  // The search below starts at the children, so input has to be tested here.
  if (has_wm_state(dpy, input, wm_state))
    return input;
  return find_client_below(dpy, input, wm_state);
}
