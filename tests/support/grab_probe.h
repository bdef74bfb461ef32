// Test helper: whether another client holds a passive key or button grab on a window, found by trying the same grab.
#pragma once

#include <X11/Xlib.h>

namespace wmtest {

namespace grab_probe_detail {

inline int &probe_error()
{
  static int error = 0;
  return error;
}

inline int note_error(Display *, XErrorEvent *ev)
{
  probe_error() = ev->error_code;
  return 0;
}

// Tries grab on d; true when it fails with BadAccess (another client holds it), else undoes it with ungrab.
template <typename G, typename U> bool held_elsewhere(Display *d, G grab, U ungrab)
{
  XSync(d, False);
  auto *old = XSetErrorHandler(note_error);
  probe_error() = 0;
  grab();
  XSync(d, False);
  bool held = probe_error() == BadAccess;
  if (!held) {
    ungrab();
    XSync(d, False);
  }
  XSetErrorHandler(old);
  return held;
}

} // namespace grab_probe_detail

// True when another client holds a passive grab of the key with exactly these modifiers on w (the root when None).
inline bool key_grabbed_elsewhere(Display *d, KeySym sym, unsigned mods, Window w = None)
{
  KeyCode code = XKeysymToKeycode(d, sym);
  if (w == None)
    w = DefaultRootWindow(d);
  return grab_probe_detail::held_elsewhere(
      d, [&] { XGrabKey(d, code, mods, w, True, GrabModeAsync, GrabModeAsync); },
      [&] { XUngrabKey(d, code, mods, w); });
}

// True when another client holds a passive grab of the button with any modifier on w.
inline bool button_grabbed_elsewhere(Display *d, unsigned button, Window w)
{
  return grab_probe_detail::held_elsewhere(
      d,
      [&] {
        XGrabButton(d, button, AnyModifier, w, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
      },
      [&] { XUngrabButton(d, button, AnyModifier, w); });
}

} // namespace wmtest
