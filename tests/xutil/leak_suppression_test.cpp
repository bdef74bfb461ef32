// Tests of the leak suppressions: the libraries' own caches stay quiet, memory our code received from Xlib and lost is reported.
#include <gtest/gtest.h>

#include "xserver.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <sanitizer/lsan_interface.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Only a build with the leak checker has anything to test.
#if defined(__SANITIZE_ADDRESS__)

namespace {

// Reachable from here for the leak checker: what a program keeps for its lifetime.
Display *kept_display = nullptr;
XftFont *kept_font = nullptr;
Window kept_window = None;

// Runs body in a child, then the leak check with the suppressions the test run loaded; true
// when the check found a leak.
bool child_leaks(const std::function<void()> &body)
{
  pid_t pid = fork();
  if (pid == 0) {
    body();
    // Overwrite the stack the body used, so that no stale copy of a lost pointer keeps it.
    volatile char scrub[16384];
    memset((char *)scrub, 0, sizeof scrub);
    _exit(__lsan_do_recoverable_leak_check() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

void open_with_named_window()
{
  kept_display = XOpenDisplay(tarq_test::default_display().c_str());
  ASSERT_NE(kept_display, nullptr);
  kept_window = XCreateSimpleWindow(kept_display, DefaultRootWindow(kept_display), 0, 0, 10, 10, 0, 0, 0);
  XStoreName(kept_display, kept_window, "a window name");
  XSync(kept_display, False);
}

__attribute__((noinline)) void lose_fetched_name()
{
  char *name = nullptr;
  XFetchName(kept_display, kept_window, &name);
  ASSERT_NE(name, nullptr);
  // Not given back with XFree.
}

__attribute__((noinline)) void lose_property_data()
{
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  XGetWindowProperty(kept_display, kept_window, XA_WM_NAME, 0, 64, False, AnyPropertyType, &type, &format, &n,
                     &after, &data);
  ASSERT_NE(data, nullptr);
}

} // namespace

TEST(LeakSuppressions, LibraryCachesStayQuiet)
{
  EXPECT_FALSE(child_leaks([] {
    open_with_named_window();
    kept_font = XftFontOpenName(kept_display, DefaultScreen(kept_display), "Sans-12");
    ASSERT_NE(kept_font, nullptr);
    char *name = nullptr;
    XFetchName(kept_display, kept_window, &name);
    XFree(name);
  }));
}

TEST(LeakSuppressions, XlibDataOurCodeLosesIsReported)
{
  for (void (*lose)() : {lose_fetched_name, lose_property_data}) {
    EXPECT_TRUE(child_leaks([lose] {
      open_with_named_window();
      kept_font = XftFontOpenName(kept_display, DefaultScreen(kept_display), "Sans-12");
      lose();
    }));
  }
}

#endif
