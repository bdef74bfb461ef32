// Tests of shared-memory images: the MIT-SHM path, the plain fallback, a failing attach, and that no segment outlives its image.
#include <gtest/gtest.h>

#include "in_child.h"
#include "xserver.h"

#include "PictureBase.h"
#include "TShm.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tarq_test::in_child;
using tarq_test::in_child_result;
using tarq_test::XServer;

namespace {

// The System V segments that name pid as their creator: id and mode.
std::map<long, long> segments_created_by(pid_t pid)
{
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);
  std::map<long, long> segments;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string mode;
    long key, shmid, size, cpid;
    f >> key >> shmid >> mode >> size >> cpid;
    if (cpid == pid)
      segments[shmid] = std::stol(mode, nullptr, 8);
  }
  return segments;
}

std::set<long> segments_of_this_pid()
{
  std::set<long> ids;
  for (const auto &[id, mode] : segments_created_by(getpid()))
    ids.insert(id);
  return ids;
}

// Segments of a process that had this pid before: one killed before it removed a segment leaves it behind, and
// pids come round again on a busy machine.
std::set<long> earlier_segments;

// System V segments created by this process that still exist.
int own_segments()
{
  int n = 0;
  for (long id : segments_of_this_pid())
    n += earlier_segments.count(id) == 0;
  return n;
}

Display *start()
{
  earlier_segments = segments_of_this_pid();
  unsetenv("TARQ_VISUALID");
  unsetenv("TARQ_COLORTABLE_TYPE");
  unsetenv("TARQ_COLORLIMIT");
  Display *dpy = XOpenDisplay(nullptr);
  PictureInitCMap(dpy);
  return dpy;
}

// Puts a gradient through a TImage into a pixmap, reads it back through
// another TImage and through a plain XGetImage, and describes what happened.
std::string round_trip(Display *dpy, bool expect_shared)
{
  const int w = 37, h = 19;
  Window root = DefaultRootWindow(dpy);
  Pixmap p = XCreatePixmap(dpy, root, w, h, Pdepth);
  TImage *img = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, w, h);
  EXPECT_NE(img, nullptr);
  if (!img)
    return "";
  EXPECT_EQ(img->shminfo != nullptr, expect_shared);
  if (expect_shared) {
    EXPECT_EQ(own_segments(), 1);
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      XPutPixel(img->im, x, y, (unsigned long)((x * 7 + y * 13) & 0xff) * 0x010101);
  TPutTImage(dpy, p, DefaultGC(dpy, DefaultScreen(dpy)), img, 0, 0, 0, 0, w, h);
  TDestroyTImage(dpy, img);

  TImage *back = TGetTImage(dpy, p, Pvisual, Pdepth, 0, 0, w, h, AllPlanes, ZPixmap);
  EXPECT_NE(back, nullptr);
  if (!back)
    return "";
  EXPECT_EQ(back->shminfo != nullptr, expect_shared);
  XImage *plain = XGetImage(dpy, p, 0, 0, w, h, AllPlanes, ZPixmap);
  std::string out;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned long v = XGetPixel(back->im, x, y);
      EXPECT_EQ(v, XGetPixel(plain, x, y)) << x << "," << y;
      out += std::to_string(v) + " ";
    }
  XDestroyImage(plain);
  TDestroyTImage(dpy, back);
  XFreePixmap(dpy, p);
  XSync(dpy, False);
  EXPECT_EQ(own_segments(), 0) << "no segment outlives its image";
  return out;
}

TEST(SharedImages, SameImagesWithAndWithoutSharedMemory)
{
  for (const char *screen : {"64x64x24", "64x64x8"}) {
    SCOPED_TRACE(screen);
    std::string shared, plain;
    {
      XServer srv({"-screen", "0", screen});
      shared = in_child_result([] {
        Display *dpy = start();
        std::string out = round_trip(dpy, true);
        EXPECT_EQ(TShmImagesSupported, 1);
        XCloseDisplay(dpy);
        return out;
      });
    }
    {
      XServer srv({"-screen", "0", screen, "-extension", "MIT-SHM"});
      plain = in_child_result([] {
        Display *dpy = start();
        std::string out = round_trip(dpy, false);
        EXPECT_EQ(TShmImagesSupported, 0);
        XCloseDisplay(dpy);
        return out;
      });
    }
    EXPECT_FALSE(shared.empty());
    EXPECT_EQ(shared, plain);
  }
}

TEST(SharedImages, PlainImagesAtDepthEight)
{
  XServer srv({"-screen", "0", "64x64x8", "-extension", "MIT-SHM"});
  in_child([] {
    Display *dpy = start();
    TImage *img = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, 13, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->shminfo, nullptr);
    EXPECT_EQ(img->im->bitmap_pad, 8);
    EXPECT_EQ(img->im->bytes_per_line, 13);
    TDestroyTImage(dpy, img);
    round_trip(dpy, false);
    XCloseDisplay(dpy);
  });
}

int x_errors;

// A process that ends while it holds a shared image, killed say, leaves no segment behind: the segment is marked
// for removal as soon as the server holds it, so that it goes with the last detach.
TEST(SharedImages, AProcessThatDiesHoldingAnImageLeavesNoSegment)
{
  XServer srv({"-screen", "0", "64x64x24"});
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Display *dpy = start();
    TImage *img = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, 40, 30);
    // ends at once, as a killed process does: no image destroyed, no connection closed
    _exit(img != nullptr && img->shminfo != nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no shared image was made";
  // a segment the server may still hold shows as marked for removal (SHM_DEST in its mode) until it lets go
  std::vector<long> left;
  for (const auto &[id, mode] : segments_created_by(child))
    if ((mode & SHM_DEST) == 0)
      left.push_back(id);
  for (long id : left)
    shmctl((int)id, IPC_RMID, nullptr);
  EXPECT_TRUE(left.empty()) << left.size() << " segments left by the dead process";
}

// A rectangle that reaches past the drawable's edge cannot be read: with or without shared memory the server
// refuses it, no image comes back and no segment is left; shared memory stays on for the next read.
TEST(SharedImages, ARectanglePastTheEdgeGivesNoImage)
{
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "MIT-SHM" : "plain");
    std::vector<std::string> args = {"-screen", "0", "64x64x24"};
    if (!shared) {
      args.push_back("-extension");
      args.push_back("MIT-SHM");
    }
    XServer srv(args);
    in_child([shared] {
      Display *dpy = start();
      x_errors = 0;
      XSetErrorHandler([](Display *, XErrorEvent *) {
        x_errors++;
        return 0;
      });
      Pixmap p = XCreatePixmap(dpy, DefaultRootWindow(dpy), 20, 10, Pdepth);
      TImage *past = TGetTImage(dpy, p, Pvisual, Pdepth, 0, 0, 30, 10, AllPlanes, ZPixmap);
      EXPECT_EQ(past, nullptr);
      if (past != nullptr)
        TDestroyTImage(dpy, past);
      XSync(dpy, False);
      EXPECT_GE(x_errors, 1);
      EXPECT_EQ(own_segments(), 0);
      TImage *inside = TGetTImage(dpy, p, Pvisual, Pdepth, 0, 0, 20, 10, AllPlanes, ZPixmap);
      ASSERT_NE(inside, nullptr);
      EXPECT_EQ(inside->shminfo != nullptr, shared);
      TDestroyTImage(dpy, inside);
      XFreePixmap(dpy, p);
      XCloseDisplay(dpy);
    });
  }
}

// An error of an earlier request that the attach's sync brings in is not the attach's: it goes to the handler in
// place, with its own request, and the image is shared. It turned shared memory off for the whole process, and
// the handler never saw it.
std::vector<int> x_error_requests;

TEST(SharedImages, AnErrorOfAnotherRequestLeavesSharedMemoryOn)
{
  XServer srv({"-screen", "0", "64x64x24"});
  in_child([] {
    Display *dpy = start();
    XSetErrorHandler([](Display *, XErrorEvent *e) {
      x_error_requests.push_back(e->request_code);
      return 0;
    });
    // the extension's probe is a round trip of its own
    TShmInit(dpy);
    Window gone = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(dpy, gone);
    XSync(dpy, False);
    // unflushed: the server answers it while the image is made
    XMapWindow(dpy, gone);
    TImage *img = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, 8, 8);
    XSync(dpy, False);
    EXPECT_EQ(x_error_requests, std::vector<int>{X_MapWindow});
    ASSERT_NE(img, nullptr);
    EXPECT_NE(img->shminfo, nullptr);
    EXPECT_EQ(TShmImagesSupported, 1);
    TDestroyTImage(dpy, img);
    round_trip(dpy, true);
    XCloseDisplay(dpy);
  });
}

// A server that cannot reach our segments (a separate IPC namespace stands in
// for a remote display) refuses the attach: that image and every later one
// are plain, nothing is printed and the segment is removed.
TEST(SharedImages, FailedAttachFallsBackForGood)
{
  if (system("unshare -i true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "cannot make an IPC namespace here";
  char dir[] = "/tmp/tarq-xvfb-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string old_path = getenv("PATH");
  std::string real;
  std::istringstream dirs(old_path);
  for (std::string d; real.empty() && std::getline(dirs, d, ':');)
    if (access((d + "/Xvfb").c_str(), X_OK) == 0)
      real = d + "/Xvfb";
  ASSERT_FALSE(real.empty());
  std::string wrapper = std::string(dir) + "/Xvfb";
  {
    std::ofstream f(wrapper);
    f << "#!/bin/sh\nexec unshare -i " << real << " \"$@\"\n";
  }
  chmod(wrapper.c_str(), 0700);
  setenv("PATH", (std::string(dir) + ":" + old_path).c_str(), 1);
  std::unique_ptr<XServer> srv;
  try {
    srv = std::make_unique<XServer>(std::vector<std::string>{"-screen", "0", "64x64x24"});
  } catch (...) {
  }
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_NE(srv, nullptr);
  srv->make_current();

  in_child([] {
    Display *dpy = start();
    char path[] = "/tmp/tarq-shm-err-XXXXXX";
    int fd = mkstemp(path);
    fflush(stderr);
    int saved = dup(2);
    dup2(fd, 2);
    TImage *img = TCreateTImage(dpy, Pvisual, Pdepth, ZPixmap, 8, 8);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    struct stat st;
    fstat(fd, &st);
    close(fd);
    unlink(path);
    EXPECT_EQ(st.st_size, 0) << "no message";
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->shminfo, nullptr);
    EXPECT_EQ(TShmImagesSupported, 0);
    EXPECT_EQ(own_segments(), 0);
    TDestroyTImage(dpy, img);
    round_trip(dpy, false);
    XCloseDisplay(dpy);
  });
  srv.reset();
  std::string rm = "rm -rf " + std::string(dir);
  EXPECT_EQ(system(rm.c_str()), 0);
}

} // namespace
