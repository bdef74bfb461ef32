// Fuzz target: the form module's description language (its configuration lines), the layout made from it and the expansion of its buttons' commands with the values of its fields.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "TarqForm.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // without a display, as the module's own logic tests run it; what it sends goes nowhere
  dpy = nullptr;
  MyName = const_cast<char *>("F");
  Channel[0] = open("/dev/null", O_WRONLY | O_CLOEXEC);
  Channel[1] = -1;
  if (Channel[0] < 0)
    abort();
  ResetForm();
  return 0;
}

// Each line of the input is a line of the form's description, given without the "*F" prefix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // the text up to its first NUL, as the module reads a line
  std::string text((const char *)data, size);
  text = text.c_str();
  size_t at = 0;
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos)
      nl = text.size();
    std::string line = "*F" + text.substr(at, nl - at);
    ParseConfigLine(&line[0]);
    at = nl + 1;
  }
  Restart();
  LayoutForm();
  // Every button's commands expanded as a press would send them; the sending itself (a shell for
  // a '!' command) is left out.
  for (Item *it = root_item_ptr; it != nullptr; it = it->next)
    if (it->type == I_BUTTON)
      for (const std::string &cmd : it->commands)
        ParseCommand(cmd.c_str());
  ResetForm();
  return 0;
}
