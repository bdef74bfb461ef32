// Pictures: the reference-counted picture records and the process-wide cache of pictures loaded from files.
#include "Picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "tarqsys.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "PictureImageLoader.h"
#include "safemalloc.h"

TarqPicture *TarqPictureList = nullptr;

const char *PictureNamePathPart(const char *name)
{
  if (name != nullptr && name[0] == ':') {
    const char *second = strchr(name + 1, ':');
    if (second != nullptr)
      return second + 1;
  }
  return name;
}

namespace {

char *find_picture_file(char *ImagePath, char *name)
{
  return PictureFindImageFile(name, ImagePath, R_OK);
}

TarqPicture *make_pixmap_picture(char *name, Pixmap pixmap, Pixmap mask, Pixmap alpha, int width,
                                 int height, int nalloc_pixels, Pixel *alloc_pixels, int no_limit)
{
  TarqPicture *p = tarq_new(TarqPicture);
  p->count = 1;
  p->name = name;
  p->stamp = pixmap;
  p->fpa_mask = 0;
  p->picture = pixmap;
  p->mask = mask;
  p->alpha = alpha;
  p->width = width;
  p->height = height;
  p->depth = Pdepth;
  p->nalloc_pixels = nalloc_pixels;
  p->alloc_pixels = alloc_pixels;
  p->no_limit = no_limit;
  return p;
}

} // namespace

TarqPicture *PCacheTarqPicture(Display *dpy, Window win, char *ImagePath, char *name,
                               TarqPictureAttributes fpa)
{
  char *path = find_picture_file(ImagePath, name);
  if (path == nullptr)
    return nullptr;
  const char *file = PictureNamePathPart(path);
  for (TarqPicture *p = TarqPictureList; p != nullptr; p = p->next) {
    if (strcmp(p->name, path) == 0 && !isFileStampChanged(&p->stamp, file) &&
        p->fpa_mask == fpa.mask) {
      p->count++;
      free(path);
      return p;
    }
  }
  TarqPicture *p = PImageLoadTarqPictureFromFile(dpy, win, path, fpa);
  if (p == nullptr) {
    free(path);
    return nullptr;
  }
  p->next = TarqPictureList;
  TarqPictureList = p;
  return p;
}

TarqPicture *PGetTarqPicture(Display *dpy, Window win, char *ImagePath, char *name,
                             TarqPictureAttributes fpa)
{
  char *path = find_picture_file(ImagePath, name);
  if (path == nullptr)
    return nullptr;
  TarqPicture *p = PImageLoadTarqPictureFromFile(dpy, win, path, fpa);
  if (p == nullptr)
    free(path);
  return p;
}

void PDestroyTarqPicture(Display *dpy, TarqPicture *p)
{
  if (p == nullptr)
    return;
  if (p->count-- != 1)
    return;
  if (p->alloc_pixels != nullptr) {
    if (p->nalloc_pixels > 0)
      PictureFreeColors(dpy, Pcmap, p->alloc_pixels, p->nalloc_pixels, 0, p->no_limit);
    free(p->alloc_pixels);
  }
  free(p->name);
  if (p->picture != None)
    XFreePixmap(dpy, p->picture);
  if (p->mask != None)
    XFreePixmap(dpy, p->mask);
  if (p->alpha != None)
    XFreePixmap(dpy, p->alpha);
  for (TarqPicture **q = &TarqPictureList; *q != nullptr; q = &(*q)->next) {
    if (*q == p) {
      *q = p->next;
      break;
    }
  }
  free(p);
}

TarqPicture *PCloneTarqPicture(TarqPicture *pic)
{
  if (pic != nullptr)
    pic->count++;
  return pic;
}

TarqPicture *PLoadTarqPictureFromPixmap(Display *, Window, char *name, Pixmap pixmap,
                                        Pixmap mask, Pixmap alpha, int width, int height,
                                        int nalloc_pixels, Pixel *alloc_pixels, int no_limit)
{
  return make_pixmap_picture(name, pixmap, mask, alpha, width, height, nalloc_pixels,
                             alloc_pixels, no_limit);
}

TarqPicture *PCacheTarqPictureFromPixmap(Display *, Window, char *name, Pixmap pixmap,
                                         Pixmap mask, Pixmap alpha, int width, int height,
                                         int nalloc_pixels, Pixel *alloc_pixels, int no_limit)
{
  TarqPicture *p = make_pixmap_picture(name, pixmap, mask, alpha, width, height, nalloc_pixels,
                                       alloc_pixels, no_limit);
  p->next = TarqPictureList;
  TarqPictureList = p;
  return p;
}

void PFreeTarqPictureData(TarqPicture *p)
{
  if (p == nullptr)
    return;
  free(p->alloc_pixels);
  free(p->name);
  free(p);
}

void PicturePrintImageCache(int verbose)
{
  unsigned int count = 0, masks = 0, alphas = 0;
  int reuses = 0;

  fflush(stderr);
  fflush(stdout);
  fprintf(stderr, "tarq info on Image cache:\n");
  for (TarqPicture *p = TarqPictureList; p != nullptr; p = p->next) {
    int pixmaps = 1 + (p->mask != None) + (p->alpha != None);
    if (verbose > 0)
      fprintf(stderr, "Image: %s (%d pixmaps; used %d times)\n", p->name, pixmaps, (int)p->count);
    count++;
    reuses += (int)p->count - 1;
    masks += (p->mask != None);
    alphas += (p->alpha != None);
  }
  fprintf(stderr, "%u images in cache (%d reuses) (%u masks, %u alpha channels => %u pixmaps)\n",
          count, reuses, masks, alphas, count + masks + alphas);
  fflush(stderr);
}
