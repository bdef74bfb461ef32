// Operating-system helpers: descriptor width, search paths, file stamps, temporary files, children, terminate-aware select.
#include "tarqsys.h"

#include "Strings.h"
#include "envvar.h"
#include "safemalloc.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <string>

// Gathers small system wrappers that share little state. tarqlib_max_fd stays at FD_SETSIZE until
// tarqlib_init_max_fd lowers it to the process limit. The path functions build a new string first
// and swap it in through replace_path, so a refused path leaves the old one in place.
// tarqSetTerminate and tarqSelect work as a pair through isTerminated, canJump and deadJump.
int tarqlib_max_fd = FD_SETSIZE;
volatile sig_atomic_t isTerminated = 0;

namespace {

// 1 exactly while tarqSelect may be left by a jump from the terminate handler.
volatile sig_atomic_t canJump = 0;
sigjmp_buf deadJump;

} // namespace

int GetFdWidth(void)
{
  long width = sysconf(_SC_OPEN_MAX);
  // sysconf gives -1 when there is no fixed limit, so that case gets the cap as well.
  if (width < 0 || width > 65536)
    width = 65536;
  return (int)width;
}

void tarqlib_init_max_fd(void)
{
  // An fd_set holds FD_SETSIZE descriptors; select over more would write past it.
  int width = GetFdWidth();
  tarqlib_max_fd = width < FD_SETSIZE ? width : FD_SETSIZE;
}

int getostype(char *buf, int max)
{
  struct utsname u;
  // Written before max is looked at, so buf needs at least one byte even when max is 0.
  buf[0] = 0;
  if (uname(&u) < 0)
    return -1;
  // strncat adds its terminator after the max characters: "Linux" with max 5 fills 6 bytes.
  if (max > 0)
    strncat(buf, u.sysname, (size_t)max);
  return 0;
}

namespace {

// Takes result as the new path when it is short enough; frees it otherwise.
int replace_path(char **p_path, char *result, int free_old_path)
{
  // result is owned here from the call on: it is either stored or freed. free accepts the null
  // case.
  if (result == nullptr || strlen(result) > MAX_SEARCH_PATH_LENGTH) {
    free(result);
    return 0;
  }
  if (free_old_path)
    free(*p_path);
  *p_path = result;
  return 1;
}

} // namespace

int setPath(char **p_path, const char *newpath, int free_old_path)
{
  if (!newpath)
    return 1;
  char *stripped = stripcpy(newpath);
  const char *old = *p_path ? *p_path : "";
  // The '+' is looked for before expansion, so when the given text has none, one brought in by a
  // variable stays an ordinary character.
  bool extend = strchr(stripped, '+') != nullptr;
  char *expanded = envDupExpand(stripped, extend ? (int)strlen(old) : 0);
  free(stripped);
  char *result = expanded;
  char *plus = (extend && expanded != nullptr) ? strchr(expanded, '+') : nullptr;
  if (plus) {
    // With the old path "/a:/b", "+:/c" becomes "/a:/b:/c". Only the first '+' is replaced, and
    // the copy is complete before replace_path may free the old string.
    std::string joined(expanded, (size_t)(plus - expanded));
    if (joined.size() + strlen(old) + strlen(plus + 1) > MAX_SEARCH_PATH_LENGTH) {
      free(expanded);
      return 0;
    }
    joined += old;
    joined += plus + 1;
    result = safestrdup(joined.c_str());
    free(expanded);
  }
  return replace_path(p_path, result, free_old_path);
}

int prependPath(char **p_path, const char *dirs, int free_old_path)
{
  if (!dirs)
    return 1;
  char *stripped = stripcpy(dirs);
  char *expanded = envDupExpand(stripped, 0);
  free(stripped);
  if (expanded == nullptr)
    return 0;
  const char *old = *p_path ? *p_path : "";
  // The 1 counts the ':' put between the two parts.
  if (strlen(expanded) + 1 + strlen(old) > MAX_SEARCH_PATH_LENGTH) {
    free(expanded);
    return 0;
  }
  std::string joined(expanded);
  free(expanded);
  joined += ':';
  joined += old;
  return replace_path(p_path, safestrdup(joined.c_str()), free_old_path);
}

char *searchPath(const char *pathlist, const char *filename, const char *suffix, int type)
{
  if (!filename || !*filename)
    return nullptr;
  if (!pathlist || !*pathlist)
    pathlist = ".";
  if (filename[0] == '/')
    return access(filename, type) == 0 ? safestrdup(filename) : nullptr;

  // The stem is the name without its last extension, for path elements that bring their own
  // ending.
  std::string stem(filename);
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos)
    stem.resize(dot);

  const char *elem = pathlist;
  for (;;) {
    const char *colon = strchr(elem, ':');
    std::string dir = colon ? std::string(elem, (size_t)(colon - elem)) : std::string(elem);
    std::string candidate;
    // An element "dir;ending" replaces the extension: "/icons;.xpm" with the file name "foo.png"
    // tries "/icons/foo.xpm", while plain "/icons" tries "/icons/foo.png". The suffix is then
    // tried on top of either.
    size_t semi = dir.find(';');
    if (semi != std::string::npos)
      candidate = dir.substr(0, semi) + "/" + stem + dir.substr(semi + 1);
    else
      candidate = dir + "/" + filename;
    if (access(candidate.c_str(), type) == 0)
      return safestrdup(candidate.c_str());
    if (suffix && *suffix) {
      candidate += suffix;
      if (access(candidate.c_str(), type) == 0)
        return safestrdup(candidate.c_str());
    }
    if (!colon)
      break;
    elem = colon + 1;
  }
  return nullptr;
}

FileStamp getFileStamp(const char *name)
{
  struct stat st;
  if (!name || stat(name, &st) != 0)
    return 0;
  // A time of 2 and a size of 5 give 2 * 8192 + 5 = 16389.
  return ((FileStamp)st.st_mtime << 13) + (FileStamp)st.st_size;
}

void setFileStamp(FileStamp *stamp, const char *name)
{
  *stamp = getFileStamp(name);
}

int isFileStampChanged(const FileStamp *stamp, const char *name)
{
  // A missing file has stamp 0, so its removal or first appearance counts as a change, while a
  // file missing both times does not.
  return *stamp != getFileStamp(name);
}

int tarq_mkstemp(char *TEMPLATE)
{
  return mkstemp(TEMPLATE);
}

int tarq_setpgrp(void)
{
  return setpgid(0, 0);
}

void tarqReapChildren(int sig)
{
  (void)sig;
  // waitpid changes errno, and the interrupted code may be about to read it.
  int saved_errno = errno;
  // Several exits can arrive as one SIGCHLD, so the loop goes on until no exited child is left;
  // WNOHANG keeps it from waiting for running ones.
  while (waitpid(-1, nullptr, WNOHANG) > 0)
    ;
  errno = saved_errno;
}

void tarqSetTerminate(int sig)
{
  (void)sig;
  isTerminated = 1;
  if (canJump) {
    // Cleared before the jump, so a second signal cannot jump again.
    canJump = 0;
    siglongjmp(deadJump, 1);
  }
}

int tarqSelect(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout)
{
  // volatile because it may change between sigsetjmp and the jump back; a plain local would then
  // have an indeterminate value.
  volatile int iRet = -1;
  if (nfds > FD_SETSIZE)
    nfds = FD_SETSIZE;
  // Covers the case where isTerminated is already set and select is skipped.
  errno = EINTR;
  // The handler jumps back here when a terminate signal arrives while select
  // waits: checking the flag and then calling select would leave a window in
  // which a signal does not end the wait.
  if (sigsetjmp(deadJump, 1) == 0) {
    // Must precede the flag test: a signal before this line is seen by the test, and one after it
    // jumps.
    canJump = 1;
    if (!isTerminated)
      iRet = select(nfds, readfds, writefds, exceptfds, timeout);
    canJump = 0;
  } else {
    errno = EINTR;
  }
  return iRet;
}

bool tarq_open_library(const char *name, const tarq_library_call *calls, int n, const char *who, const char *what)
{
  // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
  // load and not a later call.
  void *h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    fprintf(stderr, "[tarqlibs][%s]: WARNING -- cannot load %s, %s are not shown: %s\n", who, name, what, dlerror());
    return false;
  }
  for (int i = 0; i < n; i++) {
    *calls[i].slot = dlsym(h, calls[i].symbol);
    if (*calls[i].slot == nullptr) {
      fprintf(stderr, "[tarqlibs][%s]: WARNING -- %s lacks %s, %s are not shown\n", who, name, calls[i].symbol, what);
      dlclose(h);
      return false;
    }
  }
  // The handle is left open on success, because the slots point into the library.
  return true;
}
