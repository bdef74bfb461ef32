// Pictures: the reference-counted picture record, its load and draw attributes, and the process-wide picture cache.
#pragma once

#include <X11/Xlib.h>

#include "Colorset.h"

// How a picture is loaded (passed by value; the whole mask is part of the cache key).
#define PICT_LOAD_NO_PIXEL_LIST 1  // keep no list of the allocated pixels
#define PICT_LOAD_NO_COLOR_LIMIT 2 // allocate colours without the colour limit
#define PICT_LOAD_NO_ALPHA 4       // no alpha pixmap: cut partial alpha into the mask
#define PICT_LOAD_DITHER 8         // dither through the image colour allocator
#define PICT_LOAD_TINT 16          // carried with tint and tint_percent; not read by any loader
#define PICT_LOAD_MONOCHROME 32    // depth-1 picture, no colour allocation

typedef struct
{
  unsigned mask : 6;
  XColor tint;
  int tint_percent;
} TarqPictureAttributes;

// How a picture is drawn (passed by pointer; null means no attributes).
#define PICT_DRAW_ADDED_ALPHA 1     // opacity = added_alpha_percent
#define PICT_DRAW_TINT 2            // tint strength and colour = tint_percent and tint
#define PICT_DRAW_DEST_IS_WINDOW 8  // the destination drawable is a window
#define PICT_DRAW_ICON_COLORSET 16  // opacity, tint strength and colour from the colorset's icon fields

typedef struct
{
  unsigned mask : 5;
  int added_alpha_percent;
  Pixel tint;
  int tint_percent;
  Pixel uniform_pixel;
  colorset_t *colorset;
} TarqRenderAttributes;

typedef struct TarqPictureThing
{
  struct TarqPictureThing *next;
  char *name;
  unsigned long stamp;
  unsigned long fpa_mask;
  Pixmap picture;
  Pixmap mask;
  Pixmap alpha;
  unsigned int depth;
  unsigned int width;
  unsigned int height;
  unsigned int count;
  Pixel *alloc_pixels;
  int nalloc_pixels;
  int no_limit;
} TarqPicture;

// The cache list, newest first; a record leaves it only when its last reference goes.
extern TarqPicture *TarqPictureList;

// A picture of the file called name (searched along ImagePath, null = the image path), shared
// through the cache: one more reference to an unchanged file loaded with the same mask.
TarqPicture *PCacheTarqPicture(Display *dpy, Window win, char *ImagePath, char *name,
                               TarqPictureAttributes fpa);
// A private picture of the file: count 1, never put in the cache.
TarqPicture *PGetTarqPicture(Display *dpy, Window win, char *ImagePath, char *name,
                             TarqPictureAttributes fpa);
// Drops one reference; the last one frees colours, pixmaps and record. Null is ignored.
void PDestroyTarqPicture(Display *dpy, TarqPicture *p);
// One more reference; null gives null.
TarqPicture *PCloneTarqPicture(TarqPicture *pic);
// Wraps pixmaps the caller made (ownership of name, pixmaps and pixel list passes to the record).
TarqPicture *PLoadTarqPictureFromPixmap(Display *dpy, Window win, char *name, Pixmap pixmap,
                                        Pixmap mask, Pixmap alpha, int width, int height,
                                        int nalloc_pixels, Pixel *alloc_pixels, int no_limit);
// The same, put at the front of the cache list (no lookup of an existing record).
TarqPicture *PCacheTarqPictureFromPixmap(Display *dpy, Window win, char *name, Pixmap pixmap,
                                         Pixmap mask, Pixmap alpha, int width, int height,
                                         int nalloc_pixels, Pixel *alloc_pixels, int no_limit);
// Frees the record, its name and its pixel list only; pixmaps and colours stay with the caller.
void PFreeTarqPictureData(TarqPicture *p);
// The PrintInfo "ImageCache" report on standard error.
void PicturePrintImageCache(int verbose);

// The path part of a found image name: the text after the second ':' of a name that starts with
// ':' and has a second ':', else the whole name.
const char *PictureNamePathPart(const char *name);
