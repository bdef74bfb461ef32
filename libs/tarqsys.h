// Operating-system helpers: descriptor width, search paths, file stamps, temporary files, children, terminate-aware select.
#pragma once

#include <signal.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

// Change stamp of a file: (mtime << 13) + size; 0 when there is no such file.
typedef unsigned long FileStamp;

// Descriptors below this are the ones a select of the suite covers; it never exceeds
// FD_SETSIZE, since an fd_set holds no more. Set by tarqlib_init_max_fd().
extern int tarqlib_max_fd;
// Set to 1 by tarqSetTerminate; never cleared.
extern volatile sig_atomic_t isTerminated;

// sysconf(_SC_OPEN_MAX), at most 65536.
int GetFdWidth(void);
// tarqlib_max_fd = GetFdWidth(), capped at FD_SETSIZE.
void tarqlib_init_max_fd(void);
// buf (max + 1 bytes) = at most max characters of the system name; 0, or -1 (empty buf) on failure.
int getostype(char *buf, int max);
// The longest search path that setPath and prependPath make, in bytes.
#define MAX_SEARCH_PATH_LENGTH 65536
// *p_path = newpath trimmed and environment-expanded, its first '+' replaced by the old path, which is not
// expanded again. The old string is freed when free_old_path is non-zero. Returns 1, or 0 when the new path would
// be longer than MAX_SEARCH_PATH_LENGTH: *p_path then stays as it was.
int setPath(char **p_path, const char *newpath, int free_old_path);
// *p_path = dirs trimmed and environment-expanded (a '+' in them is only a character), a ':' and the old path as
// it is; freeing and result as for setPath.
int prependPath(char **p_path, const char *dirs, int free_old_path);
// New string: the first candidate along the ':'-separated pathlist that access(…, type) accepts, or NULL.
char *searchPath(const char *pathlist, const char *filename, const char *suffix, int type);
FileStamp getFileStamp(const char *name);
void setFileStamp(FileStamp *stamp, const char *name);
// Non-zero when the file's stamp differs from *stamp.
int isFileStampChanged(const FileStamp *stamp, const char *name);
// mkstemp: TEMPLATE ends in XXXXXX, replaced in place; the descriptor or -1.
int tarq_mkstemp(char *TEMPLATE);
// setpgid(0, 0).
int tarq_setpgrp(void);
// SIGCHLD handler: reaps every exited child.
void tarqReapChildren(int sig);
// Handler of the terminating signals: sets isTerminated and ends a waiting tarqSelect at once.
void tarqSetTerminate(int sig);
// select() that returns -1 with errno EINTR at once when isTerminated is or becomes set.
// nfds is capped at FD_SETSIZE.
int tarqSelect(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout);

// One call of a library opened at its first use: where its address goes, and its symbol.
struct tarq_library_call {
  void **slot;
  const char *symbol;
};
// Opens the library (its own dependencies answer the symbols it does not hold itself) and fills every slot;
// false, said on standard error as a warning of `who` that `what` are not shown, when the library or one of the
// symbols is missing.
bool tarq_open_library(const char *name, const tarq_library_call *calls, int n, const char *who, const char *what);
