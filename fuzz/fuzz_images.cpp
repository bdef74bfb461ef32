// Fuzz target: picture files (XPM, PNG, SVG with its rendering options, X bitmaps) through the image loaders, from bytes held in memory.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include <X11/Xlib.h>

#include "Picture.h"
#include "PictureBase.h"
#include "PictureImageLoader.h"
#include "support.h"

namespace {

Display *d;
Window win;
// The file the loaders read: a memory file named through /proc, so that every input stays in
// memory and the loaders see a regular file.
int fd = -1;
std::string path;

void check_size(int width, int height)
{
  if (!PImageCheckSize(width, height))
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  d = fuzz_support::start_display();
  win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  fd = memfd_create("fuzz-image", 0);
  if (fd < 0)
    abort();
  path = "/proc/self/fd/" + std::to_string(fd);
  return 0;
}

// The first byte picks the loader (XPM, SVG, PNG, any of them by content, or the whole chain to a
// pixmap with its bitmap fallback); for SVG the text up to the first newline after it is the
// rendering options (":options:file").
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  unsigned mode = data[0] % 5;
  const uint8_t *body = data + 1;
  size_t body_size = size - 1;
  std::string name = path;
  if (mode == 1) {
    const uint8_t *nl = (const uint8_t *)memchr(body, '\n', body_size);
    if (nl != nullptr) {
      std::string options((const char *)body, (size_t)(nl - body));
      if (options.find(':') == std::string::npos && options.find('\0') == std::string::npos)
        name = ":" + options + ":" + path;
      body_size -= (size_t)(nl + 1 - body);
      body = nl + 1;
    }
  }
  if (ftruncate(fd, 0) != 0 || pwrite(fd, body, body_size, 0) != (ssize_t)body_size)
    abort();

  uint32_t *argb = nullptr;
  int width = 0, height = 0;
  int ok = 0;
  switch (mode) {
  case 0:
    ok = PImageLoadXpm(d, name.data(), &argb, &width, &height);
    break;
  case 1:
    ok = PImageLoadSvg(d, name.data(), &argb, &width, &height);
    break;
  case 2:
    ok = PImageLoadPng(d, name.data(), &argb, &width, &height);
    break;
  case 3:
    ok = PImageLoadArgbDataFromFile(d, name.data(), &argb, &width, &height);
    break;
  default: {
    TarqPictureAttributes fpa;
    memset(&fpa, 0, sizeof(fpa));
    fpa.mask = (body_size & 1) ? PICT_LOAD_MONOCHROME : 0;
    // a picture made from a file takes the allocated path as its name
    char *owned = strdup(name.c_str());
    TarqPicture *p = PImageLoadTarqPictureFromFile(d, win, owned, fpa);
    if (p == nullptr)
      free(owned);
    else {
      check_size(p->width, p->height);
      PDestroyTarqPicture(d, p);
    }
    XSync(d, True);
    return 0;
  }
  }
  if (ok) {
    // what a loader returns holds every pixel: the first and last of each row can be read (the
    // sanitizer finds a short array there, at a cost that does not grow with the width)
    check_size(width, height);
    uint32_t sum = 0;
    for (long long row = 0; row < height; row++)
      sum += argb[row * width] + argb[row * width + width - 1];
    if (sum == 1)
      XFlush(d);
    free(argb);
  }
  return 0;
}

// Allocation stacks are unwound in full, through the image libraries that have no frame pointers,
// so that the leak suppressions can name the library function an allocation was made under.
extern "C" const char *__asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
