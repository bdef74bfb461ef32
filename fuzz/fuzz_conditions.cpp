// Fuzz target: conditions in front of commands (the bracket cut out of a line, Test and TestRc) with a fixed window context.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "conditional.h"
#include "functable.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  setenv("FUZZ_VAR", "value", 1);
  fuzz_support::start_wm();
  fuzz_support::window_context();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);

  char *rest = nullptr;
  char *flags = CreateFlagString(text.c_str(), &rest);
  if (rest != nullptr && (rest < text.c_str() || rest > text.c_str() + text.size()))
    abort();
  free(flags);

  // The condition alone, with nothing after its bracket: no command ever runs, whatever the
  // text holds.
  std::string cond;
  for (char c : text)
    if (c != ')' && c != ']' && c != '\n')
      cond += c;
  const exec_context_t *exc = fuzz_support::window_context();
  for (const char *open_close : {"()", "[]"}) {
    std::string line = std::string(1, open_close[0]) + cond + open_close[1];
    cond_rc_t rc;
    condrc_init(&rc);
    CMD_Test(&rc, exc, line.data());
    rc.rc = (cond_rc_enum)((int)(text.size() & 3) - 2);
    CMD_TestRc(&rc, exc, line.data());
  }
  return 0;
}
