// Test helper: temporary directories removed at exit, small file writes, and process and line lists.
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarq_test {

namespace {

std::vector<std::string> &temp_dirs()
{
  static std::vector<std::string> dirs;
  return dirs;
}

void remove_temp_dirs()
{
  for (const auto &d : temp_dirs()) {
    // The error_code form does not throw, so a directory that cannot be removed does not stop the
    // rest.
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
  }
}

} // namespace

std::string make_temp_dir(const std::string &prefix)
{
  const char *base = getenv("TMPDIR");
  std::string templ = std::string((base != nullptr && *base != 0) ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own NUL.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (mkdtemp(buf.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return "/tmp";
  }
  // Registered after temp_dirs() has built its list: exit work runs in reverse order, so the
  // handler still finds the list alive.
  if (temp_dirs().empty())
    atexit(remove_temp_dirs);
  temp_dirs().push_back(buf.data());
  return std::string(buf.data());
}

void write_file(const std::string &path, const std::string &text)
{
  std::ofstream out(path);
  out << text;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string &text)
{
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l))
    out.push_back(l);
  return out;
}

std::vector<pid_t> children_of(pid_t pid)
{
  std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> out;
  pid_t c;
  while (f >> c)
    out.push_back(c);
  return out;
}

} // namespace tarq_test
