// Preloaded into a window manager: counts libX11's blocking replies by the Xlib call that waited, in a mapped file.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#define SLOTS 128

struct slot {
  void *fn;
  long n;
  char name[48];
};

struct counts {
  long total;
  struct slot slot[SLOTS];
};

static struct counts *counts;
static Status (*real_reply)(Display *, xReply *, int, Bool);

// The file named by REPLY_COUNT_FILE holds the counts; children of the process are not counted.
__attribute__((constructor)) static void reply_count_init(void)
{
  const char *path = getenv("REPLY_COUNT_FILE");
  unsetenv("LD_PRELOAD");
  if (path == NULL)
    return;
  int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, sizeof(struct counts)) != 0)
    return;
  void *p = mmap(NULL, sizeof(struct counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p != MAP_FAILED)
    counts = p;
}

Status _XReply(Display *dpy, xReply *rep, int extra, Bool discard)
{
  if (real_reply == NULL)
    real_reply = (Status(*)(Display *, xReply *, int, Bool))dlsym(RTLD_NEXT, "_XReply");
  if (counts != NULL) {
    Dl_info info;
    void *caller = __builtin_return_address(0);
    void *fn = (void *)1;
    const char *name = "?";
    if (dladdr(caller, &info) && info.dli_sname != NULL) {
      fn = info.dli_saddr;
      name = info.dli_sname;
    }
    counts->total++;
    for (int i = 0; i < SLOTS; i++) {
      if (counts->slot[i].fn == fn || counts->slot[i].fn == NULL) {
        if (counts->slot[i].fn == NULL) {
          counts->slot[i].fn = fn;
          strncpy(counts->slot[i].name, name, sizeof(counts->slot[i].name) - 1);
        }
        counts->slot[i].n++;
        break;
      }
    }
  }
  return real_reply(dpy, rep, extra, discard);
}
