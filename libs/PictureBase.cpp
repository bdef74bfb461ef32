// Drawing globals of the pictures library, its start-up in modules and tools, the default-visual switch and the image search path.
#include "PictureBase.h"

#include "ColorTable.h"
#include "Graphics.h"
#include "safemalloc.h"
#include "tarqsys.h"

#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

Display *Pdpy = nullptr;
Visual *Pvisual = nullptr;
unsigned int Pdepth = 0;
Colormap Pcmap = None;
int Pdefault = 0;
Pixel PWhitePixel = 0;
Pixel PBlackPixel = 0;
Pixel TarqWhitePixel = 0;
Pixel TarqBlackPixel = 0;
int PUseDynamicColors = 0;

namespace {

Visual *TarqVisual = nullptr;
unsigned int TarqDepth = 0;
Colormap TarqCmap = None;

// The built-in path is a constant; only values made by setPath are freed.
char *imagePath = const_cast<char *>("/usr/include/X11/bitmaps:/usr/include/X11/pixmaps");
bool imagePathIsBuiltin = true;

GC private_default_gc = nullptr;

// Reads a hexadecimal id as the window manager writes it ("%lx").
bool read_hex_env(const char *name, unsigned long *value)
{
  const char *s = getenv(name);
  if (s == nullptr || *s == 0)
    return false;
  return sscanf(s, "%lx", value) == 1;
}

void use_default_screen_visual(void)
{
  int scr = DefaultScreen(Pdpy);
  Pvisual = DefaultVisual(Pdpy, scr);
  Pdepth = (unsigned int)DefaultDepth(Pdpy, scr);
  Pcmap = DefaultColormap(Pdpy, scr);
}

} // namespace

void PictureInitCMap(Display *dpy)
{
  unsigned long visualid;
  bool have_visual = false;

  Pdpy = dpy;
  if (read_hex_env("TARQ_VISUALID", &visualid)) {
    XVisualInfo tmpl;
    int n = 0;
    tmpl.visualid = visualid;
    XVisualInfo *vi = XGetVisualInfo(Pdpy, VisualIDMask, &tmpl, &n);
    unsigned long cmap;
    // A visual id naming no visual of this display, or a missing colormap,
    // leaves the module on the screen's defaults rather than drawing with
    // a visual and colormap that do not belong together.
    if (vi != nullptr && n > 0 && read_hex_env("TARQ_COLORMAP", &cmap)) {
      Pvisual = vi[0].visual;
      Pdepth = (unsigned int)vi[0].depth;
      Pcmap = (Colormap)cmap;
      Pdefault = 0;
      have_visual = true;
    }
    if (vi != nullptr)
      XFree(vi);
  }
  if (!have_visual) {
    use_default_screen_visual();
    Pdefault = 1;
  }
  PictureSetupWhiteAndBlack();
  PictureSaveTarqVisual();
  PUseDynamicColors = 0;
  PictureInitColors(1, 1, nullptr, 0, 1);
}

void PictureInitCMapRoot(Display *dpy, int init_color_limit, PictureColorLimitOption *opt,
                         int use_my_color_limit, int init_dither)
{
  Pdpy = dpy;
  use_default_screen_visual();
  Pdefault = 1;
  PictureSetupWhiteAndBlack();
  PictureSaveTarqVisual();
  PictureInitColors(1, init_color_limit, opt, use_my_color_limit, init_dither);
}

void PictureSetupWhiteAndBlack(void)
{
  if (Pdefault) {
    PWhitePixel = WhitePixel(Pdpy, DefaultScreen(Pdpy));
    PBlackPixel = BlackPixel(Pdpy, DefaultScreen(Pdpy));
    return;
  }
  XColor c;
  c.flags = DoRed | DoGreen | DoBlue;
  c.red = c.green = c.blue = 65535;
  // A colormap that cannot give white keeps pixel 0 for it, black the same.
  PWhitePixel = XAllocColor(Pdpy, Pcmap, &c) ? c.pixel : 0;
  c.flags = DoRed | DoGreen | DoBlue;
  c.red = c.green = c.blue = 0;
  PBlackPixel = XAllocColor(Pdpy, Pcmap, &c) ? c.pixel : 0;
}

void PictureSaveTarqVisual(void)
{
  TarqVisual = Pvisual;
  TarqDepth = Pdepth;
  TarqCmap = Pcmap;
  TarqWhitePixel = PWhitePixel;
  TarqBlackPixel = PBlackPixel;
}

void PictureUseDefaultVisual(void)
{
  use_default_screen_visual();
  PWhitePixel = WhitePixel(Pdpy, DefaultScreen(Pdpy));
  PBlackPixel = BlackPixel(Pdpy, DefaultScreen(Pdpy));
}

void PictureUseTarqVisual(void)
{
  Pvisual = TarqVisual;
  Pdepth = TarqDepth;
  Pcmap = TarqCmap;
  PWhitePixel = TarqWhitePixel;
  PBlackPixel = TarqBlackPixel;
}

Pixel PictureWhitePixel(void)
{
  return PWhitePixel;
}

Pixel PictureBlackPixel(void)
{
  return PBlackPixel;
}

GC PictureDefaultGC(Display *dpy, Window win)
{
  if (Pdepth == (unsigned int)DefaultDepth(dpy, DefaultScreen(dpy)))
    return DefaultGC(dpy, DefaultScreen(dpy));
  if (private_default_gc == nullptr) {
    XGCValues xgcv;
    xgcv.foreground = PictureBlackPixel();
    xgcv.background = PictureWhitePixel();
    private_default_gc = tarqlib_XCreateGC(dpy, win, GCForeground | GCBackground, &xgcv);
  }
  return private_default_gc;
}

int PictureSetImagePath(const char *newpath)
{
  if (!setPath(&imagePath, newpath, imagePathIsBuiltin ? 0 : 1))
    return 0;
  imagePathIsBuiltin = false;
  return 1;
}

int PicturePrependImagePath(const char *dirs)
{
  if (!prependPath(&imagePath, dirs, imagePathIsBuiltin ? 0 : 1))
    return 0;
  imagePathIsBuiltin = false;
  return 1;
}

char *PictureGetImagePath(void)
{
  return imagePath;
}

char *PictureFindImageFile(const char *icon, const char *pathlist, int type)
{
  if (icon == nullptr)
    return nullptr;
  if (pathlist == nullptr)
    pathlist = imagePath;
  char *full = searchPath(pathlist, icon, ".gz", type);
  if (full != nullptr)
    return full;
  const char *colon = strrchr(icon, ':');
  if (colon == nullptr)
    return nullptr;
  // The name is file name, then the rendering options from the last ':' on.
  size_t namelen = (size_t)(colon - icon);
  char *name = (char *)safemalloc((int)namelen + 1);
  memcpy(name, icon, namelen);
  name[namelen] = 0;
  full = searchPath(pathlist, name, ".gz", type);
  free(name);
  if (full == nullptr)
    return nullptr;
  size_t optlen = strlen(colon);
  size_t fulllen = strlen(full);
  char *ret = (char *)safemalloc((int)(optlen + 1 + fulllen + 1));
  memcpy(ret, colon, optlen);
  ret[optlen] = ':';
  memcpy(ret + optlen + 1, full, fulllen + 1);
  free(full);
  return ret;
}
