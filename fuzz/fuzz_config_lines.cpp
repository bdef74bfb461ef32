// Fuzz target: whole configuration lines through the command interpreter, as the configuration is read at start-up, with the commands that start programs, read files, quit or wait for the user stubbed at their edge.
#include <string>

#include <X11/Xlib.h>

#include "execcontext.h"
#include "functions.h"
#include "interpreter.h"
#include "screen.h"
#include "support.h"
#include "update.h"

namespace {

const exec_context_t *exc;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz_support::start_interpreter();
  exec_context_changes_t ecc = {};
  ecc.type = EXCT_INIT;
  ecc.w.wcontext = C_ROOT;
  exc = exc_create_context(&ecc, ECC_TYPE | ECC_WCONTEXT);
  return 0;
}

// The input is a piece of a configuration: each line is run in turn, as a configuration file's
// lines are at start-up (a window command finds no window to choose).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  size_t at = 0;
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos)
      nl = text.size();
    std::string line = text.substr(at, nl - at);
    execute_function(nullptr, exc, line.c_str(), 0);
    at = nl + 1;
  }
  flush_window_updates();
  fuzz_support::forget_definitions();
  // events of what the lines made are not this program's to handle
  XSync(dpy, True);
  return 0;
}
