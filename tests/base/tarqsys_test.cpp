// Tests of the system helpers: search paths, file stamps, descriptor width, child reaping and terminate-aware select.
#include <gtest/gtest.h>

#include "owned_string.h"

#include "tarqsys.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>

namespace fs = std::filesystem;
using tarq_test::take;

namespace {

// A fresh directory for one test, removed afterwards.
class TempDir : public testing::Test {
protected:
  void SetUp() override
  {
    std::string tmpl = (fs::temp_directory_path() / "tarq-sys-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void touch(const std::string &rel, const std::string &content = "")
  {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << content;
  }
  std::string path(const std::string &rel) const { return (dir_ / rel).string(); }
  fs::path dir_;
};

} // namespace

TEST(SetPath, ExtendAndExpand)
{
  const char *old_home = getenv("HOME");
  std::string saved = old_home ? old_home : "";
  setenv("HOME", "/h", 1);
  struct Row {
    const char *old;
    const char *in;
    const char *out;
  } rows[] = {
    {"/a", "+:/b", "/a:/b"},
    {"/a", "/b:+", "/b:/a"},
    {"/a", "$HOME/x", "/h/x"},
    {"/a", "  /c:+:$HOME  ", "/c:/a:/h"},
    {"/a", "+:+", "/a:+"}, // only the first '+' is the old path
    {"", "+:/b", ":/b"},
  };
  for (const Row &r : rows) {
    char *path = strdup(r.old);
    setPath(&path, r.in, 1); // frees the old string (LeakSanitizer checks)
    EXPECT_EQ(take(path), r.out) << r.in;
  }
  // Without free_old_path the caller keeps the old string.
  char keep[] = "/k";
  char *path = keep;
  setPath(&path, "+:/z", 0);
  EXPECT_EQ(take(path), "/k:/z");
  EXPECT_STREQ(keep, "/k");
  if (old_home)
    setenv("HOME", saved.c_str(), 1);
}

// The old path goes in as it is: a '+' that it holds is only a character, so a path never takes itself in twice.
TEST(SetPath, PrependKeepsTheOldPathAsItIs)
{
  setenv("TARQ_SYS_DIR", "/e", 1);
  struct Row {
    const char *old;
    const char *dirs;
    const char *out;
  } rows[] = {
    {"/x", "/a:/b", "/a:/b:/x"},
    {"/a/x+b", "  x ", "x:/a/x+b"},
    {"/a+b", "$TARQ_SYS_DIR+", "/e+:/a+b"},
    {"", "/a", "/a:"},
  };
  for (const Row &r : rows) {
    char *path = strdup(r.old);
    EXPECT_EQ(prependPath(&path, r.dirs, 1), 1) << r.dirs;
    EXPECT_EQ(take(path), r.out) << r.dirs;
  }
  unsetenv("TARQ_SYS_DIR");
}

// A path longer than the bound is refused by either setter, and the old one stays; one at the bound is taken.
TEST(SetPath, PathsPastTheBoundAreRefused)
{
  const std::string dir(MAX_SEARCH_PATH_LENGTH / 2, 'd');
  struct Row {
    std::string old;
    std::string in;
    bool prepend;
    int rc;
  } rows[] = {
    {"/a", std::string(MAX_SEARCH_PATH_LENGTH, 'n'), false, 1},
    {"/a", std::string(MAX_SEARCH_PATH_LENGTH + 1, 'n'), false, 0},
    {dir, "+:" + dir, false, 0},
    {dir, "+" + dir, false, 1},
    {dir, dir, true, 0},
    {dir, dir.substr(1), true, 1},
  };
  for (const Row &r : rows) {
    char *path = strdup(r.old.c_str());
    char *before = path;
    int rc = r.prepend ? prependPath(&path, r.in.c_str(), 1) : setPath(&path, r.in.c_str(), 1);
    EXPECT_EQ(rc, r.rc) << r.in.size() << (r.prepend ? " prepended" : " set");
    if (rc == 0) {
      EXPECT_EQ(path, before);
      EXPECT_EQ(std::string(path), r.old);
    } else {
      EXPECT_EQ(strlen(path), (size_t)MAX_SEARCH_PATH_LENGTH);
    }
    free(path);
  }
}

TEST_F(TempDir, SearchPath)
{
  touch("one/foo");
  touch("two/bar.gz");
  touch("two/icon.png");
  touch("three/foo");
  std::string list = path("none") + ":" + path("one") + ":" + path("two") + ":" + path("three");

  EXPECT_EQ(take(searchPath(list.c_str(), "foo", nullptr, R_OK)), path("one") + "/foo");
  EXPECT_EQ(take(searchPath(list.c_str(), "bar", ".gz", R_OK)), path("two") + "/bar.gz");
  EXPECT_EQ(searchPath(list.c_str(), "bar", nullptr, R_OK), nullptr);
  EXPECT_EQ(searchPath(list.c_str(), "missing", ".gz", R_OK), nullptr);
  EXPECT_EQ(searchPath(list.c_str(), nullptr, nullptr, R_OK), nullptr);
  EXPECT_EQ(searchPath(list.c_str(), "", nullptr, R_OK), nullptr);

  // An element with ';' swaps the extension: icon.xpm is found as icon.png.
  std::string swap = path("one") + ":" + path("two") + ";.png";
  EXPECT_EQ(take(searchPath(swap.c_str(), "icon.xpm", nullptr, R_OK)), path("two") + "/icon.png");

  // An absolute name ignores the path list and the suffix.
  std::string abs = path("one/foo");
  EXPECT_EQ(take(searchPath("/nowhere", abs.c_str(), ".gz", R_OK)), abs);
  std::string abs_bar = path("two/bar");
  EXPECT_EQ(searchPath(list.c_str(), abs_bar.c_str(), ".gz", R_OK), nullptr);

  // No path list means the working directory.
  fs::path cwd = fs::current_path();
  fs::current_path(dir_ / "three");
  EXPECT_EQ(take(searchPath(nullptr, "foo", nullptr, R_OK)), "./foo");
  EXPECT_EQ(take(searchPath("", "foo", nullptr, R_OK)), "./foo");
  fs::current_path(cwd);
}

TEST_F(TempDir, FileStampFollowsTimeAndSize)
{
  EXPECT_EQ(getFileStamp(path("missing").c_str()), 0u);
  EXPECT_EQ(getFileStamp(nullptr), 0u);
  touch("f", "abc");
  std::string f = path("f");
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  FileStamp stamp;
  setFileStamp(&stamp, f.c_str());
  EXPECT_EQ(stamp, ((unsigned long)st.st_mtime << 13) + 3);
  EXPECT_FALSE(isFileStampChanged(&stamp, f.c_str()));

  // Same time, other size.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  std::ofstream(f) << "abcd";
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  EXPECT_TRUE(isFileStampChanged(&stamp, f.c_str()));
  setFileStamp(&stamp, f.c_str());

  // Same size, a new modification time.
  times[1].tv_sec += 10;
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  EXPECT_TRUE(isFileStampChanged(&stamp, f.c_str()));
  fs::remove(f);
  EXPECT_TRUE(isFileStampChanged(&stamp, f.c_str()));
}

TEST_F(TempDir, MkstempReplacesTheTemplate)
{
  std::string tmpl = path("tarqrcXXXXXX");
  int fd = tarq_mkstemp(tmpl.data());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(tmpl.find("XXXXXX"), std::string::npos);
  EXPECT_TRUE(fs::exists(tmpl));
  close(fd);
  std::string bad = path("no-x");
  EXPECT_EQ(tarq_mkstemp(bad.data()), -1);
}

TEST(GetOsType, CutToMax)
{
  struct utsname u;
  ASSERT_EQ(uname(&u), 0);
  char buf[4];
  EXPECT_EQ(getostype(buf, 3), 0);
  EXPECT_EQ(std::string(buf), std::string(u.sysname).substr(0, 3));
  char full[64];
  EXPECT_EQ(getostype(full, 63), 0);
  EXPECT_STREQ(full, u.sysname);
}

namespace {

// Raises the soft descriptor limit for one test and puts it back.
struct NofileLimit {
  struct rlimit saved;
  NofileLimit() { getrlimit(RLIMIT_NOFILE, &saved); }
  ~NofileLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
  bool raise_to(rlim_t n)
  {
    struct rlimit rl = {n, n > saved.rlim_max ? n : saved.rlim_max};
    return setrlimit(RLIMIT_NOFILE, &rl) == 0;
  }
};

} // namespace

TEST(FdWidth, CappedAt65536AndSelectWidthAtFdSetSize)
{
  NofileLimit limit;
  if (limit.raise_to(1048576)) {
    EXPECT_EQ(GetFdWidth(), 65536);
  }
  ASSERT_TRUE(limit.raise_to(limit.saved.rlim_max));
  long open_max = sysconf(_SC_OPEN_MAX);
  EXPECT_EQ(GetFdWidth(), open_max > 65536 ? 65536 : (int)open_max);

  tarqlib_init_max_fd();
  EXPECT_EQ(tarqlib_max_fd, GetFdWidth() < FD_SETSIZE ? GetFdWidth() : FD_SETSIZE);
}

// A select as wide as the descriptor table would read and write bits past the
// fd_set: with a descriptor open above FD_SETSIZE and those bits set, select
// would fail with EBADF or report it. The width is capped instead.
TEST(TarqSelect, WidthCappedAtFdSetSize)
{
  NofileLimit limit;
  if (!limit.raise_to(4096) && limit.saved.rlim_max <= 1500)
    GTEST_SKIP() << "cannot open a descriptor above FD_SETSIZE here";
  int high = dup2(0, 1500);
  ASSERT_EQ(high, 1500) << strerror(errno);
  struct {
    fd_set set;
    unsigned char beyond[4096 / 8];
  } wide;
  FD_ZERO(&wide.set);
  memset(wide.beyond, 0xff, sizeof wide.beyond);
  struct timeval tv = {0, 0};
  errno = 0;
  int r = tarqSelect(65536, &wide.set, nullptr, nullptr, &tv);
  int err = errno;
  close(high);
  EXPECT_EQ(r, 0) << strerror(err);
  for (unsigned char c : wide.beyond)
    ASSERT_EQ(c, 0xff);
}

TEST(TarqSelect, ReportsReadyDescriptors)
{
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  fd_set in;
  FD_ZERO(&in);
  FD_SET(fds[0], &in);
  struct timeval tv = {5, 0};
  EXPECT_EQ(tarqSelect(fds[0] + 1, &in, nullptr, nullptr, &tv), 1);
  EXPECT_TRUE(FD_ISSET(fds[0], &in));
  close(fds[0]);
  close(fds[1]);
}

namespace {

using Clock = std::chrono::steady_clock;

long ms_since(Clock::time_point t)
{
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// SIGTERM handled by tarqSetTerminate for one test; the flag is cleared again afterwards.
class Terminate : public testing::Test {
protected:
  void SetUp() override
  {
    struct sigaction sa = {};
    sa.sa_handler = tarqSetTerminate;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &sa, &saved_), 0);
    isTerminated = 0;
  }
  void TearDown() override
  {
    sigaction(SIGTERM, &saved_, nullptr);
    isTerminated = 0;
  }
  struct sigaction saved_;
};

} // namespace

TEST_F(Terminate, SignalDuringTheWaitEndsItAtOnce)
{
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  timer_t timer;
  struct sigevent sev = {};
  sev.sigev_notify = SIGEV_SIGNAL;
  sev.sigev_signo = SIGTERM;
  ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &sev, &timer), 0);
  struct itimerspec when = {};
  when.it_value.tv_nsec = 50 * 1000 * 1000;

  fd_set in;
  FD_ZERO(&in);
  FD_SET(fds[0], &in);
  struct timeval tv = {10, 0};
  Clock::time_point start = Clock::now();
  ASSERT_EQ(timer_settime(timer, 0, &when, nullptr), 0);
  errno = 0;
  int r = tarqSelect(fds[0] + 1, &in, nullptr, nullptr, &tv);
  int err = errno;
  long elapsed = ms_since(start);
  timer_delete(timer);
  close(fds[0]);
  close(fds[1]);

  EXPECT_EQ(r, -1);
  EXPECT_EQ(err, EINTR);
  EXPECT_EQ(isTerminated, 1);
  EXPECT_GE(elapsed, 45);
  EXPECT_LT(elapsed, 50 + 100);

  // The SIGTERM mask saved by the jump target is back: a second signal is delivered.
  isTerminated = 0;
  raise(SIGTERM);
  EXPECT_EQ(isTerminated, 1);
}

TEST_F(Terminate, FlagAlreadySetMeansNoWait)
{
  raise(SIGTERM);
  ASSERT_EQ(isTerminated, 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fd_set in;
  FD_ZERO(&in);
  FD_SET(fds[0], &in);
  struct timeval tv = {10, 0};
  Clock::time_point start = Clock::now();
  errno = 0;
  EXPECT_EQ(tarqSelect(fds[0] + 1, &in, nullptr, nullptr, &tv), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_LT(ms_since(start), 100);
  close(fds[0]);
  close(fds[1]);
}

TEST(Children, ReapCollectsExitedChildren)
{
  pid_t kids[3];
  for (pid_t &k : kids) {
    k = fork();
    ASSERT_GE(k, 0);
    if (k == 0)
      _exit(0);
  }
  // Wait until each has exited, without collecting it.
  for (pid_t k : kids) {
    siginfo_t info;
    ASSERT_EQ(waitid(P_PID, (id_t)k, &info, WEXITED | WNOWAIT), 0);
  }
  errno = 1234;
  tarqReapChildren(SIGCHLD);
  EXPECT_EQ(errno, 1234); // a handler leaves errno alone
  for (pid_t k : kids) {
    EXPECT_EQ(waitpid(k, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST(Children, SetpgrpMakesANewGroup)
{
  pid_t k = fork();
  ASSERT_GE(k, 0);
  if (k == 0)
    _exit(tarq_setpgrp() == 0 && getpgrp() == getpid() ? 0 : 1);
  int status;
  ASSERT_EQ(waitpid(k, &status, 0), k);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
