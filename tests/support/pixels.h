// Test helper: reads pixels of a drawable back from the server: raw, as 0xRRGGBB through the pictures library colormap, or as rows of 24-bit values.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "PictureBase.h"

namespace tarq_test {

inline unsigned long pixel_at(Display *dpy, Drawable d, int x, int y)
{
  XImage *im = XGetImage(dpy, d, x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long p = XGetPixel(im, 0, 0);
  XDestroyImage(im);
  return p;
}

// The 8-bit channels of a pixel of a drawable, looked up in the library colormap.
inline uint32_t rgb_at(Display *dpy, Drawable d, int x, int y)
{
  XColor c;
  c.pixel = pixel_at(dpy, d, x, y);
  XQueryColor(dpy, Pcmap, &c);
  return ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
}

// The w x h pixels of a drawable at (0, 0), row by row, each cut to its low 24 bits.
inline std::vector<unsigned long> pixels24(Display *dpy, Drawable d, int w, int h)
{
  XImage *im = XGetImage(dpy, d, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  std::vector<unsigned long> v;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      v.push_back(XGetPixel(im, x, y) & 0xffffff);
  XDestroyImage(im);
  return v;
}

} // namespace tarq_test
