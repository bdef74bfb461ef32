// Fuzz target: the window manager's $-expansion of command lines, with function arguments and a fixed window context.
#include <stdlib.h>
#include <string.h>

#include "expand.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  setenv("FUZZ_VAR", "value with $[w.name] in it", 1);
  fuzz_support::start_wm();
  fuzz_support::window_context();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  if (text.empty())
    return 0;
  // The first byte picks the mode: add-to, module and with or without arguments and window.
  unsigned mode = (unsigned char)text[0];
  const char *input = text.c_str() + 1;
  char all[] = "one \"two three\" four";
  char a1[] = "one", a2[] = "two three", a3[] = "four";
  char *args[11] = {all, a1, a2, a3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  cond_rc_t rc;
  condrc_init(&rc);
  rc.rc = (cond_rc_enum)((int)(mode >> 4 & 3) - 2);
  const exec_context_t *exc = (mode & 4) ? fuzz_support::window_context() : nullptr;
  char *out = expand_vars(input, (mode & 8) ? args : nullptr, mode & 1, (mode >> 1) & 1,
                          (mode & 64) ? &rc : nullptr, exc);
  free(out);

  // A range taken from the arguments, and its bounds.
  int lower, upper;
  if (__eae_parse_range(input, &lower, &upper) == 0 && (lower < 0 || upper < lower))
    abort();
  int n = expand_args_extended(input, all, nullptr);
  if (n >= 0) {
    std::string buf((size_t)n + 1, '\0');
    if (expand_args_extended(input, all, buf.data()) != n || strlen(buf.c_str()) > (size_t)n)
      abort();
  }
  n = expand_vars_extended(input, nullptr, &rc, exc);
  if (n >= 0) {
    std::string buf((size_t)n + 1, '\0');
    if (expand_vars_extended(input, buf.data(), &rc, exc) != n)
      abort();
  }
  return 0;
}
