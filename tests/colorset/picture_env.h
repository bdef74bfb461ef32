// Test helper: sets up the drawing globals once per test binary on the shared 24-bit server.
#pragma once

#include "xserver.h"

#include "PictureBase.h"

#include <X11/Xlib.h>

namespace tarq_test {

// The display of the pictures library, set up as a module sets it up.
inline Display *picture_display()
{
  static Display *dpy = [] {
    Display *d = XOpenDisplay(default_display().c_str());
    if (d)
      PictureInitCMap(d);
    return d;
  }();
  return dpy;
}

} // namespace tarq_test
