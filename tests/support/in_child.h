// Test helper: runs a test body in a forked child, so that process-wide library state (set up once per program) starts fresh for each case.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cstdio>
#include <functional>
#include <string>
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
// expects a clean exit. Fork children from the parent, not from a child whose
// library state is already set up.
// The child may hand a text back to the parent (in_child_result).
inline std::string in_child_result(const std::function<std::string()> &body)
{
  std::string result;
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    XSetErrorHandler(child_detail::x_error);
    XSetIOErrorHandler(child_detail::x_io_error);
    const ::testing::TestResult *result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int parts_before = result->total_part_count();
    std::string out = body();
    for (size_t off = 0; off < out.size();) {
      ssize_t n = write(fds[1], out.data() + off, out.size() - off);
      if (n <= 0)
        break;
      off += (size_t)n;
    }
    close(fds[1]);
    // Only failures of this child count, not those the parent had before the fork.
    int failed = 0;
    for (int i = parts_before; i < result->total_part_count(); i++)
      if (result->GetTestPartResult(i).failed())
        failed = 1;
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check())
      failed = 2;
#endif
    fflush(stdout);
    fflush(stderr);
    _exit(failed);
  }
  close(fds[1]);
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;)
    result.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "test child died with status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "test child reported failures (see its output above)";
  return result;
}

inline void in_child(const std::function<void()> &body)
{
  in_child_result([&body] {
    body();
    return std::string();
  });
}

} // namespace tarq_test
