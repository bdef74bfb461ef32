// Test helper: runs a test body in a forked child, so that process-wide library state (set up once per program) starts fresh for each case.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tarq_test {

namespace child_detail {

inline int x_error(Display *, XErrorEvent *ev)
{
  fprintf(stderr, "unexpected X error %d (request %d.%d) in test child\n", ev->error_code,
          ev->request_code, ev->minor_code);
  fflush(stderr);
  _exit(3);
}

inline int x_io_error(Display *)
{
  fprintf(stderr, "X connection lost in test child\n");
  fflush(stderr);
  _exit(4);
}

} // namespace child_detail

// Forks; the child runs body (gtest assertions work there and print as usual)
// and ends with _exit, never running the parent's exit handlers (which would
// stop the parent's servers). Unexpected X errors end the child. The parent
// expects a clean exit.
inline void in_child(const std::function<void()> &body)
{
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    XSetErrorHandler(child_detail::x_error);
    XSetIOErrorHandler(child_detail::x_io_error);
    body();
    int failed = ::testing::Test::HasFailure() ? 1 : 0;
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check())
      failed = 2;
#endif
    fflush(stdout);
    fflush(stderr);
    _exit(failed);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "test child died with status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "test child reported failures (see its output above)";
}

} // namespace tarq_test
