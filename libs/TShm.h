// Client-side images that live in MIT-SHM shared memory when the server offers it, and in ordinary X images otherwise.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The layout of the MIT-SHM client library's segment record.
typedef struct {
  unsigned long shmseg;
  int shmid;
  char *shmaddr;
  int readOnly;
} TShmSegmentInfo;

// An X image with its pixels in a shared segment (shminfo set) or in client memory.
typedef struct {
  XImage *im;
  TShmSegmentInfo *shminfo;
} TImage;

// Probes the extension once per process.
void TShmInit(Display *dpy);
// Process state: the probe has run; shared-memory images are in use (cleared
// for good when an attach fails); the extension's numbers.
extern int TShmInitialized;
extern int TShmImagesSupported;
extern int TShmMajorOpCode;
extern int TShmEventBase;
extern int TShmErrorBase;

// The X error handler installed during an attach: an error of the attach turns shared memory off; the errors of
// other requests go to the handler it stands in for.
int TShmErrorHandler(Display *dpy, XErrorEvent *event);
TImage *TCreateTImage(Display *dpy, Visual *visual, unsigned int depth, int format,
                      unsigned int width, unsigned int height);
// An image filled once and put once: shared memory only for a large one, since a shared segment's attach is a
// round trip; the pixels put are the same either way.
TImage *TCreatePutTImage(Display *dpy, Visual *visual, unsigned int depth, int format,
                         unsigned int width, unsigned int height);
TImage *TGetTImage(Display *dpy, Drawable d, Visual *visual, unsigned int depth, int x, int y,
                   unsigned int width, unsigned int height, unsigned long plane_mask,
                   int format);
void TPutTImage(Display *dpy, Drawable d, GC gc, TImage *fim, int src_x, int src_y, int dest_x,
                int dest_y, unsigned int width, unsigned int height);
void TDestroyTImage(Display *dpy, TImage *fim);
// The shared-memory attempt: on return fim->im is a shared image or null.
void TShmSafeCreateImage(Display *dpy, TImage *fim, Visual *visual, unsigned int depth,
                         int format, unsigned int width, unsigned int height);
