// Shared set-up of the fuzz targets: quiet output, a private X server and the window manager's globals on it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "execcontext.h"

namespace fuzz_support {

// The input as NUL-terminated text cut at its first NUL, as the parsers read it.
inline std::string text_of(const uint8_t *data, size_t size)
{
  std::string text((const char *)data, size);
  return std::string(text.c_str());
}

// Starts a private X server (once per process) and opens a connection to it with the pictures
// library set up on it.
struct _XDisplay *start_display();

// Starts a private X server, opens it as the window manager's display and sets the screen
// state, variables and context the command language reads (once per process).
void start_wm();

} // namespace fuzz_support

namespace fuzz_support {

// A window record with real frame and client windows on the server, a name, class and resource,
// and an execution context that names it (made on first use; needs start_wm).
const exec_context_t *window_context();

} // namespace fuzz_support
