// Test helpers of the text library tests: capture of standard error and output, and runs in a forked child.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace text_test {

inline std::string read_all(int fd)
{
  std::string out;
  char buf[4096];
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    out.append(buf, (size_t)n);
  return out;
}

// Runs fn with the descriptor `which` (1 or 2) sent to a temporary file; returns what was written.
inline std::string capture_fd(int which, const std::function<void()> &fn)
{
  fflush(stdout);
  fflush(stderr);
  char name[] = "/tmp/tarq-capture-XXXXXX";
  int tmp = mkstemp(name);
  unlink(name);
  int saved = dup(which);
  dup2(tmp, which);
  fn();
  fflush(stdout);
  fflush(stderr);
  dup2(saved, which);
  close(saved);
  std::string out = read_all(tmp);
  close(tmp);
  return out;
}

inline std::string capture_stderr(const std::function<void()> &fn)
{
  return capture_fd(2, fn);
}

inline std::string capture_stdout(const std::function<void()> &fn)
{
  return capture_fd(1, fn);
}

struct ChildResult
{
  std::string out; // what fn returned
  std::string err; // what the child wrote to standard error
  int status = -1;
};

// Runs fn in a forked child, so that process-wide state set up once per program starts afresh.
// The child's leaks are checked before it ends; a child that does not end cleanly is a failure.
inline ChildResult run_in_child(const std::function<std::string()> &fn)
{
  ChildResult r;
  char oname[] = "/tmp/tarq-child-out-XXXXXX";
  char ename[] = "/tmp/tarq-child-err-XXXXXX";
  int ofd = mkstemp(oname);
  int efd = mkstemp(ename);
  unlink(oname);
  unlink(ename);
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0)
  {
    dup2(efd, 2);
    std::string s = fn();
    fflush(stderr);
    if (write(ofd, s.data(), s.size()) < 0)
      _exit(2);
    int rc = 0;
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check())
      rc = 3;
#endif
    _exit(rc);
  }
  waitpid(pid, &r.status, 0);
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << "child ended with status " << r.status;
  r.out = read_all(ofd);
  r.err = read_all(efd);
  close(ofd);
  close(efd);
  return r;
}

} // namespace text_test
