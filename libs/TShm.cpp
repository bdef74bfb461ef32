// Client-side images in MIT-SHM shared memory with a transparent fallback to ordinary X images.
#include "TShm.h"

#include "PictureBase.h"
#include "safemalloc.h"

#include <X11/extensions/XShm.h>
#include <X11/Xproto.h>
#include <X11/extensions/shmproto.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>

static_assert(sizeof(TShmSegmentInfo) == sizeof(XShmSegmentInfo),
              "TShmSegmentInfo must have the layout of XShmSegmentInfo");

int TShmInitialized = 0;
int TShmImagesSupported = 0;
int TShmMajorOpCode = 0;
int TShmEventBase = 0;
int TShmErrorBase = 0;

void TShmInit(Display *dpy)
{
  if (TShmInitialized)
    return;
  TShmInitialized = 1;
  TShmImagesSupported =
      XQueryExtension(dpy, "MIT-SHM", &TShmMajorOpCode, &TShmEventBase, &TShmErrorBase) ? 1 : 0;
}

// The handler that TShmErrorHandler stood in for during an attach.
static int (*handler_before_attach)(Display *, XErrorEvent *) = nullptr;

int TShmErrorHandler(Display *dpy, XErrorEvent *event)
{
  // The attach's sync also brings in the errors of requests made before it: those are not the attach's, and go to
  // the handler that was in place. Only a refused attach turns shared memory off; the detach that follows it is
  // refused too, since nothing was attached.
  if (event->request_code != TShmMajorOpCode ||
      (event->minor_code != X_ShmAttach && event->minor_code != X_ShmDetach))
    return handler_before_attach != nullptr ? handler_before_attach(dpy, event) : 0;
  if (event->minor_code == X_ShmAttach)
    TShmImagesSupported = 0;
  return 0;
}

void TShmSafeCreateImage(Display *dpy, TImage *fim, Visual *visual, unsigned int depth,
                         int format, unsigned int width, unsigned int height)
{
  bool attached_mem = false;
  bool created_seg = false;
  auto *info = (TShmSegmentInfo *)safecalloc(1, (int)sizeof(TShmSegmentInfo));
  auto *xinfo = (XShmSegmentInfo *)info;

  fim->shminfo = info;
  fim->im = XShmCreateImage(dpy, visual, depth, format, nullptr, xinfo, width, height);
  if (fim->im != nullptr) {
    size_t size = (size_t)fim->im->bytes_per_line * (size_t)fim->im->height;
    info->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info->shmid != -1) {
      created_seg = true;
      void *addr = shmat(info->shmid, nullptr, 0);
      if (addr != (void *)-1) {
        attached_mem = true;
        info->shmaddr = (char *)addr;
        fim->im->data = (char *)addr;
        info->readOnly = False;
        // An error of the attach arrives through the handler, which switches
        // shared memory off for the whole process.
        int (*old_handler)(Display *, XErrorEvent *) = XSetErrorHandler(TShmErrorHandler);
        handler_before_attach = old_handler;
        Status ok = XShmAttach(dpy, xinfo);
        if (ok)
          XSync(dpy, False);
        if (ok && !TShmImagesSupported) {
          XShmDetach(dpy, xinfo);
          XSync(dpy, False);
        }
        XSetErrorHandler(old_handler);
        handler_before_attach = nullptr;
        if (ok && TShmImagesSupported) {
          // Both sides hold the segment now: marked for removal, it goes with the last detach, so a process
          // killed while it holds the image leaves none behind.
          shmctl(info->shmid, IPC_RMID, nullptr);
          return;
        }
      }
    }
  }
  // Giving up: undo what was made; the caller falls back to a plain image.
  if (fim->im != nullptr) {
    fim->im->data = nullptr;
    XDestroyImage(fim->im);
  }
  if (attached_mem)
    shmdt(info->shmaddr);
  if (created_seg)
    shmctl(info->shmid, IPC_RMID, nullptr);
  free(info);
  fim->im = nullptr;
  fim->shminfo = nullptr;
}

// Frees a shared image's XImage and segment; the TImage record stays, with both pointers null.
static void release_shared_image(Display *dpy, TImage *fim)
{
  XShmDetach(dpy, (XShmSegmentInfo *)fim->shminfo);
  fim->im->data = nullptr;
  XDestroyImage(fim->im);
  // the segment was marked for removal when it was made: it goes once the server has let go of it too
  shmdt(fim->shminfo->shmaddr);
  free(fim->shminfo);
  fim->im = nullptr;
  fim->shminfo = nullptr;
}

// A shared image or, when shared is false or the server refuses one, a plain image in client memory.
static TImage *create_image(Display *dpy, Visual *visual, unsigned int depth, int format,
                            unsigned int width, unsigned int height, bool shared)
{
  TShmInit(dpy);
  auto *fim = (TImage *)safecalloc(1, (int)sizeof(TImage));
  if (shared && TShmImagesSupported) {
    TShmSafeCreateImage(dpy, fim, visual, depth, format, width, height);
    if (fim->im != nullptr)
      return fim;
  }
  int pad = (Pdepth <= 8) ? 8 : (Pdepth <= 16) ? 16 : 32;
  fim->im = XCreateImage(dpy, visual, depth, ZPixmap, 0, nullptr, width, height, pad, 0);
  if (fim->im != nullptr) {
    size_t size = (size_t)fim->im->bytes_per_line * (size_t)fim->im->height;
    if (size <= (size_t)INT_MAX) {
      fim->im->data = (char *)safemalloc((int)size);
      return fim;
    }
    // Too large for one allocation: no image.
    XDestroyImage(fim->im);
  }
  free(fim);
  return nullptr;
}

TImage *TCreateTImage(Display *dpy, Visual *visual, unsigned int depth, int format,
                      unsigned int width, unsigned int height)
{
  return create_image(dpy, visual, depth, format, width, height, true);
}

// A shared segment costs a round trip to attach: below this many bytes sending the pixels in the request is the
// cheaper way.
static const size_t PUT_SHARED_MIN_BYTES = 1u << 20;

TImage *TCreatePutTImage(Display *dpy, Visual *visual, unsigned int depth, int format,
                         unsigned int width, unsigned int height)
{
  size_t bytes = (size_t)width * (size_t)height * (depth > 16 ? 4u : depth > 8 ? 2u : 1u);
  return create_image(dpy, visual, depth, format, width, height, bytes >= PUT_SHARED_MIN_BYTES);
}

TImage *TGetTImage(Display *dpy, Drawable d, Visual *visual, unsigned int depth, int x, int y,
                   unsigned int width, unsigned int height, unsigned long plane_mask,
                   int format)
{
  TShmInit(dpy);
  auto *fim = (TImage *)safecalloc(1, (int)sizeof(TImage));
  if (TShmImagesSupported) {
    TShmSafeCreateImage(dpy, fim, visual, depth, format, width, height);
    if (fim->im != nullptr) {
      if (XShmGetImage(dpy, d, fim->im, x, y, plane_mask))
        return fim;
      // The server refused the read (a rectangle outside the drawable, say): no shared
      // image, and the plain read below answers as the server does.
      release_shared_image(dpy, fim);
    }
  }
  fim->im = XGetImage(dpy, d, x, y, width, height, plane_mask, format);
  if (fim->im == nullptr) {
    free(fim);
    return nullptr;
  }
  return fim;
}

void TPutTImage(Display *dpy, Drawable d, GC gc, TImage *fim, int src_x, int src_y, int dest_x,
                int dest_y, unsigned int width, unsigned int height)
{
  if (fim->shminfo != nullptr)
    XShmPutImage(dpy, d, gc, fim->im, src_x, src_y, dest_x, dest_y, width, height, False);
  else
    XPutImage(dpy, d, gc, fim->im, src_x, src_y, dest_x, dest_y, width, height);
}

void TDestroyTImage(Display *dpy, TImage *fim)
{
  if (fim->shminfo != nullptr)
    release_shared_image(dpy, fim);
  else
    XDestroyImage(fim->im);
  free(fim);
}
