// Drawing globals of the pictures library (display, visual, depth, colormap, white and black), its start-up in modules and tools, and the image search path.
#pragma once

#include <X11/Xlib.h>

// A colormap pixel value (the same type as the X toolkit's).
typedef unsigned long Pixel;

// The display, visual, depth and colormap that every picture-library call uses.
extern Display *Pdpy;
extern Visual *Pvisual;
extern unsigned int Pdepth;
extern Colormap Pcmap;
// 1 when Pvisual, Pdepth and Pcmap are the screen's defaults.
extern int Pdefault;
// White and black of the current colormap.
extern Pixel PWhitePixel;
extern Pixel PBlackPixel;
// The program's own white and black, saved by PictureSaveTarqVisual.
extern Pixel TarqWhitePixel;
extern Pixel TarqBlackPixel;
// 1 = table colours are allocated on first use and freed when unused.
extern int PUseDynamicColors;

// Colour-limit options of the window manager's and tarq-root's command lines.
// A positive value means on, 0 off, a negative one "not given".
typedef struct {
  int color_limit;
  int strict;
  int allocate;
  int not_dynamic;
  int use_named_table;
} PictureColorLimitOption;

// Start-up in a module: visual and colormap from TARQ_VISUALID/TARQ_COLORMAP
// (else the screen's defaults), colour table from TARQ_COLORTABLE_TYPE.
void PictureInitCMap(Display *dpy);
// Start-up in a tool drawing on the root window: always the default visual.
void PictureInitCMapRoot(Display *dpy, int init_color_limit, PictureColorLimitOption *opt,
                         int use_my_color_limit, int init_dither);
void PictureSetupWhiteAndBlack(void);
void PictureSaveTarqVisual(void);
// Switch to the screen's default visual and back to the program's own set.
void PictureUseDefaultVisual(void);
void PictureUseTarqVisual(void);
Pixel PictureWhitePixel(void);
Pixel PictureBlackPixel(void);
// A GC for drawables of depth Pdepth; owned by the library, never freed by callers.
GC PictureDefaultGC(Display *dpy, Window win);

// The image search path: directories separated by ':'. Both setters go as setPath and prependPath go: 0 when the
// path would be too long and stays as it was.
int PictureSetImagePath(const char *newpath);
int PicturePrependImagePath(const char *dirs);
char *PictureGetImagePath(void);
// A new string naming the file found (with rendering options first when the
// name carried them after its last ':'), or null.
char *PictureFindImageFile(const char *icon, const char *pathlist, int type);
