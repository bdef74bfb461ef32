// Test helper: runs the built tarq binary as a child with piped output, and watches the X server for its claims.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include <X11/Xlib.h>

namespace wmtest {

// The built window manager.
std::string tarq_binary();

// A temporary directory, removed with its contents at the end.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  void write(const std::string &rel, const std::string &text, int mode = 0644) const;
};

// One tarq process: started by the constructor with the given arguments (argv[0] is
// the binary's path unless argv0 is given) and environment additions; standard
// output and error are collected as they come. The built binary runs unless another is named.
class WmProcess {
public:
  WmProcess(const std::vector<std::string> &args, const std::map<std::string, std::string> &env = {},
            const std::string &argv0 = "", const std::string &binary = "");
  ~WmProcess();
  WmProcess(const WmProcess &) = delete;
  WmProcess &operator=(const WmProcess &) = delete;

  pid_t pid() const { return pid_; }
  // Reads output until text has appeared count times on standard error; false on timeout or exit.
  bool wait_stderr(const std::string &text, int timeout_ms = 10000, int count = 1);
  // Waits for the process to end; its exit status (as from waitpid), or -1 on timeout.
  int wait_exit(int timeout_ms = 10000);
  bool alive();
  void kill_now(int sig);
  const std::string &out() { drain(0); return out_; }
  const std::string &err() { drain(0); return err_; }

private:
  // Reads what the pipes have, waiting at most timeout_ms for the first data.
  void drain(int timeout_ms);
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  int status_ = -1;
  std::string out_, err_;
};

// Counts the non-overlapping occurrences of needle in text; 0 for an empty needle.
int count_of(const std::string &text, const std::string &needle);

// The processor time a process has used so far (user and system) in clock ticks, from its /proc stat; -1 when
// unknown. Other work on the machine does not stretch it, as it stretches time on the clock.
long cpu_ticks(pid_t pid);

// Waits for an X event matching pred on d, up to timeout_ms; false on timeout.
bool wait_event(Display *d, XEvent *ev, bool (*pred)(const XEvent &, void *), void *arg, int timeout_ms);
// The window's WM_STATE, -1 when it has none.
long wm_state_of(Display *d, Window w);
// The window's WM_STATE once it is `want`, or the last value seen (-1 for none) when it is not within the time:
// the window's property changes are selected (besides what this connection already selects on it) and waited for.
long wait_wm_state(Display *d, Window w, long want, int timeout_ms = 10000);

// Watches screen's root for ICCCM MANAGER announcements of WM_S<screen>; made
// before the window manager starts, so that no announcement is missed.
class ManagerWatch {
public:
  ManagerWatch(Display *d, int screen);
  // The owner window of the next announcement (and its time in *when), or None on timeout.
  Window wait_manager(int timeout_ms = 10000, Time *when = nullptr);
  // Waits until window w is destroyed (w is selected for StructureNotify first).
  bool wait_destroyed(Window w, int timeout_ms = 10000);
  // The current owner of WM_S<screen>.
  Window owner();

private:
  Display *d_;
  Atom wm_s_;
};

// 1 when a pointer grab by this client fails because another client holds one.
bool pointer_grabbed_elsewhere(Display *d);
// Tries the grab (one round trip each, every 10 ms) until no other client holds the pointer.
bool wait_pointer_free(Display *d, int timeout_ms = 5000);
// Tries the grab the same way until another client holds the pointer: an operation that shows its feedback
// window before it takes the pointer is seen first by the window.
bool wait_pointer_grabbed_elsewhere(Display *d, int timeout_ms = 10000);

} // namespace wmtest
