// Test helper: a private Xvfb server per test binary, started with -displayfd and killed by pid at exit.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace tarq_test {

// One Xvfb process. The constructor starts it with the given extra arguments
// (for example {"-screen", "0", "1280x1024x8", "-extension", "RENDER"} or
// {"+xinerama", "-screen", "0", "640x480x24", "-screen", "1", "640x480x24"}),
// waits until the server has written its display number and can be opened,
// and sets DISPLAY for this process. The destructor kills the server.
class XServer {
public:
  explicit XServer(std::vector<std::string> args = {});
  ~XServer();
  XServer(const XServer &) = delete;
  XServer &operator=(const XServer &) = delete;

  // ":<n>", the name to pass to XOpenDisplay or to set in DISPLAY.
  const std::string &display() const { return display_; }
  pid_t pid() const { return pid_; }
  // Sets DISPLAY to this server (the constructor already did once).
  void make_current() const;
  // Stops the server now; safe to call twice.
  void stop();

private:
  pid_t pid_ = -1;
  std::string display_;
};

// The binary's shared default server (1280x1024x24), started on first use and
// killed at exit. Returns its display name and sets DISPLAY.
const std::string &default_display();

// Runs a shell command line with DISPLAY set, returns its standard output;
// *status (when given) receives the exit status as from waitpid.
std::string run_capture(const std::string &cmdline, int *status = nullptr);

} // namespace tarq_test
