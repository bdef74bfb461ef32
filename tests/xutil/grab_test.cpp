// Tests of counted grabs: nested server and keyboard grabs keep the server or keyboard until the outermost release.
#include <gtest/gtest.h>

#include "xserver.h"

#include "Grab.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CountedGrabs : public ::testing::Test {
protected:
  void SetUp() override
  {
    dpy = XOpenDisplay(tarq_test::default_display().c_str());
    other = XOpenDisplay(tarq_test::default_display().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override
  {
    XCloseDisplay(other);
    XCloseDisplay(dpy);
  }
  // Whether another client can take the keyboard at this moment.
  bool keyboard_free()
  {
    XSync(dpy, False);
    int status = XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess)
      XUngrabKeyboard(other, CurrentTime);
    XSync(other, False);
    return status == GrabSuccess;
  }
  Display *dpy = nullptr;
  Display *other = nullptr;
};

// Starts a client in a child process that makes one round trip and reports on a pipe;
// returns the read end. While the server is grabbed the round trip cannot complete.
int start_round_trip(const std::string &display)
{
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Display *d = XOpenDisplay(display.c_str());
    if (d) {
      XSync(d, False);
      ssize_t n = write(fds[1], "x", 1);
      (void)n;
    }
    _exit(0);
  }
  close(fds[1]);
  return fds[0];
}

bool arrives_within(int fd, int ms)
{
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

TEST_F(CountedGrabs, NestedServerGrabsReleaseOnlyAtTheOutermostUngrab)
{
  MyXGrabServer(dpy);
  // Inside the outer grab nothing else runs on the server: the nested grab and release send no request at all.
  unsigned long next = NextRequest(dpy);
  MyXGrabServer(dpy);
  EXPECT_EQ(myxgrabcount, 2);
  MyXUngrabServer(dpy);
  EXPECT_EQ(myxgrabcount, 1);
  EXPECT_EQ(NextRequest(dpy), next);

  // A client that connects now is held back by the grab that is still in force.
  int fd = start_round_trip(tarq_test::default_display());
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(arrives_within(fd, 300));
  MyXUngrabServer(dpy);
  EXPECT_EQ(myxgrabcount, 0);
  EXPECT_TRUE(arrives_within(fd, 10000));
  close(fd);
  wait(nullptr);

  MyXUngrabServer(dpy); // one too many: the count stays at 0
  EXPECT_EQ(myxgrabcount, 0);
  fd = start_round_trip(tarq_test::default_display());
  EXPECT_TRUE(arrives_within(fd, 10000));
  close(fd);
  wait(nullptr);
}

TEST_F(CountedGrabs, KeyboardStaysGrabbedWhileAnyCounterHoldsIt)
{
  MyXGrabKeyboard(dpy);
  MyXGrabKeyboard(dpy);
  MyXUngrabKeyboard(dpy);
  EXPECT_FALSE(keyboard_free());
  MyXUngrabKeyboard(dpy);
  EXPECT_TRUE(keyboard_free());

  MyXGrabKeyboard(dpy);
  MyXGrabKey(dpy);
  MyXUngrabKeyboard(dpy);
  MyXUngrabKeyboard(dpy); // below zero: stays at 0
  EXPECT_EQ(keyboard_grab_count, 0u);
  EXPECT_FALSE(keyboard_free());
  MyXUngrabKey(dpy);
  EXPECT_EQ(key_grab_count, 0u);
  EXPECT_TRUE(keyboard_free());
  MyXUngrabKey(dpy); // nothing to release
  EXPECT_EQ(key_grab_count, 0u);
}

} // namespace
