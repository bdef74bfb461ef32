// Test helper: turns a string the library allocated into a std::string and frees it.
#pragma once

#include <cstdlib>
#include <string>

namespace tarq_test {

// The text of s ("<null>" for a null pointer); s is freed.
inline std::string take(char *s)
{
  std::string r = s ? s : "<null>";
  free(s);
  return r;
}

} // namespace tarq_test
