// Preloaded into a window manager: counts its blocking replies (libX11's, and those of requests it sends through
// XCB) by the call that waited, in a mapped file.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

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

// XCB requests sent so far (the highest sequence number) and those whose replies a wait has already brought:
// every request sent before a wait is answered before the request waited for, so a wait for one of them later
// finds its reply already read and costs no round trip.
static unsigned long xcb_sent;
static unsigned long xcb_answered;

// Counts one wait under the function that the return address caller lies in, or under default_name when that
// one has no exported name (XCB's reply functions jump to the wait: the address is in the program's own code).
static void count_wait(void *caller, const char *default_name)
{
  if (counts != NULL) {
    Dl_info info;
    void *fn = (void *)default_name;
    const char *name = default_name;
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
}

Status _XReply(Display *dpy, xReply *rep, int extra, Bool discard)
{
  if (real_reply == NULL)
    real_reply = (Status(*)(Display *, xReply *, int, Bool))dlsym(RTLD_NEXT, "_XReply");
  count_wait(__builtin_return_address(0), "?");
  xcb_answered = xcb_sent;
  return real_reply(dpy, rep, extra, discard);
}

// The request functions of XCB send through these; libX11 writes its own requests directly.
static void note_sent(uint64_t sequence)
{
  if (sequence > xcb_sent)
    xcb_sent = sequence;
}

unsigned int xcb_send_request(xcb_connection_t *c, int flags, struct iovec *vector, const xcb_protocol_request_t *req)
{
  static unsigned int (*real)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *);
  if (real == NULL)
    real = (unsigned int (*)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *))dlsym(
        RTLD_NEXT, "xcb_send_request");
  unsigned int sequence = real(c, flags, vector, req);
  note_sent(sequence);
  return sequence;
}

uint64_t xcb_send_request64(xcb_connection_t *c, int flags, struct iovec *vector, const xcb_protocol_request_t *req)
{
  static uint64_t (*real)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *);
  if (real == NULL)
    real = (uint64_t(*)(xcb_connection_t *, int, struct iovec *, const xcb_protocol_request_t *))dlsym(
        RTLD_NEXT, "xcb_send_request64");
  uint64_t sequence = real(c, flags, vector, req);
  note_sent(sequence);
  return sequence;
}

// The reply functions of XCB wait here (libX11 waits in xcb_wait_for_reply64): a wait is a round trip unless an
// earlier wait already brought the reply.
void *xcb_wait_for_reply(xcb_connection_t *c, unsigned int request, xcb_generic_error_t **e)
{
  static void *(*real)(xcb_connection_t *, unsigned int, xcb_generic_error_t **);
  if (real == NULL)
    real = (void *(*)(xcb_connection_t *, unsigned int, xcb_generic_error_t **))dlsym(RTLD_NEXT,
                                                                                     "xcb_wait_for_reply");
  if (request > xcb_answered) {
    count_wait(__builtin_return_address(0), "xcb_wait_for_reply");
    xcb_answered = xcb_sent;
  }
  return real(c, request, e);
}
