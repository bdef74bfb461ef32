// Render extension layer: the probe, the picture formats, the cached shade and tint pictures, and tinting and alpha composition on the server.
#pragma once

#include <X11/Xlib.h>

#include "PictureBase.h"

typedef unsigned long TRenderPicture;

typedef struct {
  unsigned short red;
  unsigned short green;
  unsigned short blue;
  unsigned short alpha;
} TRenderColor;

// The extension's picture attributes record.
typedef struct {
  int repeat;
  TRenderPicture alpha_map;
  int alpha_x_origin;
  int alpha_y_origin;
  int clip_x_origin;
  int clip_y_origin;
  Pixmap clip_mask;
  Bool graphics_exposures;
  int subwindow_mode;
  int poly_edge;
  int poly_mode;
  Atom dither;
  Bool component_alpha;
} TRenderPictureAttributes;

// Composition operators used by the library.
#define TRenderPictOpSrc 1
#define TRenderPictOpOver 3
#define TRenderPictOpAtopReverse 6

void TRenderInit(Display *dpy);
int TRenderGetExtensionSupported(void);
int TRenderGetMajorOpCode(void);
int TRenderGetErrorCodeBase(void);
// Depth of pixmaps that hold an alpha channel (0: none).
int TRenderGetAlphaDepth(void);
// Copies the name of a RENDER error into msg and returns 1; 0 for other codes.
int TRenderGetErrorText(int code, char *msg);
void TRenderVisualInit(Display *dpy);
int TRenderCompositeAndCheck(Display *dpy, int op, TRenderPicture src, TRenderPicture alpha,
                             TRenderPicture dest, int x, int y, int a_x, int a_y, int d_x,
                             int d_y, int d_w, int d_h);
TRenderPicture TRenderCreateShadePicture(Display *dpy, Window win, int alpha_percent);
int TRenderTintPicture(Display *dpy, Window win, Pixel tint, int tint_percent,
                       TRenderPicture dest_picture, int dest_x, int dest_y, int dest_w,
                       int dest_h);
// 1 when done, 0 when the caller must tint in software.
int TRenderTintRectangle(Display *dpy, Window win, Pixmap mask, Pixel tint, int tint_percent,
                         Drawable d, int dest_x, int dest_y, int dest_w, int dest_h);
// Draws a pixmap with its mask or alpha, an added opacity and a tint; 1 when
// composed, 0 when the caller must draw another way.
int TRenderRender(Display *dpy, Window win, Pixmap pixmap, Pixmap mask, Pixmap alpha, int depth,
                  int added_alpha_percent, Pixel tint, int tint_percent, Drawable d, GC gc,
                  GC alpha_gc, int src_x, int src_y, int src_w, int src_h, int dest_x,
                  int dest_y, int dest_w, int dest_h, int do_repeat);
