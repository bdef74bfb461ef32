// Picture tests' X set-up: shared servers of each kind started by the parent, and per-test children that set the library up on their own connection.
#pragma once

#include <gtest/gtest.h>

#include "in_child.h"
#include "pixels.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ColorTable.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "TRender.h"

namespace pictures_test {

enum class Server {
  Render24,   // 24-bit TrueColor with RENDER
  NoRender24, // 24-bit TrueColor without RENDER: the software path
  Pseudo8,    // 8-bit PseudoColor with RENDER
  NoRender8,  // 8-bit PseudoColor without RENDER
};

inline const std::string &server(Server kind)
{
  static std::map<Server, std::unique_ptr<tarq_test::XServer>> servers;
  auto &s = servers[kind];
  if (!s) {
    switch (kind) {
    case Server::Render24:
      s = std::make_unique<tarq_test::XServer>(std::vector<std::string>{"-screen", "0", "640x480x24"});
      break;
    case Server::NoRender24:
      s = std::make_unique<tarq_test::XServer>(
        std::vector<std::string>{"-screen", "0", "640x480x24", "-extension", "RENDER"});
      break;
    case Server::Pseudo8:
      s = std::make_unique<tarq_test::XServer>(std::vector<std::string>{"-screen", "0", "640x480x8"});
      break;
    case Server::NoRender8:
      s = std::make_unique<tarq_test::XServer>(
        std::vector<std::string>{"-screen", "0", "640x480x8", "-extension", "RENDER"});
      break;
    }
  }
  return s->display();
}

// Opens a connection to the server and starts the pictures library on it as a module does.
inline Display *open_library(Server kind)
{
  Display *dpy = XOpenDisplay(server(kind).c_str());
  if (dpy == nullptr)
    return nullptr;
  setenv("DISPLAY", server(kind).c_str(), 1);
  PictureInitCMap(dpy);
  TRenderInit(dpy);
  return dpy;
}

// Runs body in a forked child with the library started on a server of this kind. The server is
// started by the parent first, so that it outlives the child.
inline void with_library(Server kind, const std::function<void(Display *)> &body)
{
  server(kind);
  tarq_test::in_child([&] {
    Display *dpy = open_library(kind);
    ASSERT_NE(dpy, nullptr);
    body(dpy);
  });
}

inline Window root_of(Display *dpy)
{
  return DefaultRootWindow(dpy);
}

using tarq_test::pixel_at;
using tarq_test::rgb_at;

// A pixel of the colour 0xRRGGBB, allocated without the colour limit.
inline Pixel alloc_rgb(Display *dpy, uint32_t rgb)
{
  XColor c;
  c.red = (unsigned short)(((rgb >> 16) & 0xff) * 0x101);
  c.green = (unsigned short)(((rgb >> 8) & 0xff) * 0x101);
  c.blue = (unsigned short)((rgb & 0xff) * 0x101);
  c.flags = DoRed | DoGreen | DoBlue;
  PictureAllocColor(dpy, Pcmap, &c, 1);
  return c.pixel;
}

// A w x h pixmap of the library depth filled with one colour.
inline Pixmap solid_pixmap(Display *dpy, int w, int h, Pixel p)
{
  Pixmap pm = XCreatePixmap(dpy, root_of(dpy), w, h, Pdepth);
  GC gc = XCreateGC(dpy, pm, 0, nullptr);
  XSetForeground(dpy, gc, p);
  XFillRectangle(dpy, pm, gc, 0, 0, w, h);
  XFreeGC(dpy, gc);
  return pm;
}

// Load attributes with only this mask set.
inline TarqPictureAttributes attrs(unsigned mask = 0)
{
  TarqPictureAttributes fpa;
  memset(&fpa, 0, sizeof(fpa));
  fpa.mask = mask;
  return fpa;
}

// Sum of the table's use counts: what colours the program holds in a dynamic colour table.
inline unsigned long table_uses()
{
  unsigned long n = 0;
  for (int i = 0; i < PColorLimit; i++)
    n += Pct[i].alloc_count;
  return n;
}

} // namespace pictures_test
