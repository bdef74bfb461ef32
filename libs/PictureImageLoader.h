// Image loaders: XPM, SVG and PNG files to ARGB data, ARGB data to pixmaps, bitmaps, cursors and built-in XPM data.
#pragma once

#include <X11/Xlib.h>
#include <stdint.h>

#include "Picture.h"
#include "TShm.h"

// One row of the loader table: the file extension (three lower-case letters) and its reader.
// A reader fills a new heap array of width x height pixels 0xAARRGGBB (not premultiplied)
// and returns 1, or returns 0 and prints nothing.
typedef struct
{
  const char *extension;
  int (*func)(Display *dpy, char *path, uint32_t **argb_data, int *width, int *height);
} PImageLoader;

// Largest width or height accepted from a file or a client; pixmap coordinates are 16-bit.
#define PIMAGE_MAX_DIMENSION 32767

// Most pixels a picture may have (8192 x 8192, 256 MB of ARGB): larger ones cost seconds to convert
// and draw and more memory than a pixmap of the server is worth, whoever made the file.
#ifndef PIMAGE_MAX_PIXELS
#define PIMAGE_MAX_PIXELS (1LL << 26)
#endif

// 1 when a width x height image is worth allocating: both sides in 1..PIMAGE_MAX_DIMENSION and at
// most PIMAGE_MAX_PIXELS pixels (computed in 64 bits); else 0.
int PImageCheckSize(long long width, long long height);

int PImageLoadArgbDataFromFile(Display *dpy, char *path, uint32_t **argb_data, int *width,
                               int *height);
int PImageLoadXpm(Display *dpy, char *path, uint32_t **argb_data, int *width, int *height);
int PImageLoadSvg(Display *dpy, char *path, uint32_t **argb_data, int *width, int *height);
int PImageLoadPng(Display *dpy, char *path, uint32_t **argb_data, int *width, int *height);

// Converts width x height pixels beginning at element start of data. mask and alpha may be null
// (not wanted); outputs not produced are left as they were (callers set them to None first).
int PImageCreatePixmapFromArgbData(Display *dpy, Window win, uint32_t *data, int start, int width,
                                   int height, Pixmap *pixmap, Pixmap *mask, Pixmap *alpha,
                                   int *nalloc_pixels, Pixel **alloc_pixels, int *no_limit,
                                   TarqPictureAttributes fpa);
// A new pixmap of the image's size and depth holding the image.
Pixmap PImageCreatePixmapFromTImage(Display *dpy, Window win, TImage *fim);
// An image file (or an X bitmap file) to pixmaps; mask, alpha, nalloc_pixels and alloc_pixels may be null.
int PImageLoadPixmapFromFile(Display *dpy, Window win, char *path, Pixmap *pixmap, Pixmap *mask,
                             Pixmap *alpha, int *width, int *height, int *depth,
                             int *nalloc_pixels, Pixel **alloc_pixels, int *no_limit,
                             TarqPictureAttributes fpa);
// A found image name to a new picture record with count 1; the record takes ownership of path.
TarqPicture *PImageLoadTarqPictureFromFile(Display *dpy, Window win, char *path,
                                           TarqPictureAttributes fpa);
Cursor PImageLoadCursorFromFile(Display *dpy, Window win, char *path, int x_hot, int y_hot);
// A pixmap and mask from compiled-in XPM data; color_limit is accepted and not used.
int PImageLoadPixmapFromXpmData(Display *dpy, Window win, int color_limit, char **data,
                                Pixmap *pixmap, Pixmap *mask, int *width, int *height, int *depth);
