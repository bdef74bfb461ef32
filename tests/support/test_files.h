// Test helper: temporary directories removed at exit, small file writes, and process and line lists.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace tarq_test {

// A new directory under $TMPDIR (or /tmp) named <prefix>-XXXXXX; removed with its contents at exit.
std::string make_temp_dir(const std::string &prefix);
// Writes text to path, replacing what was there.
void write_file(const std::string &path, const std::string &text);
// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string &text);
// The direct children of a process, from /proc.
std::vector<pid_t> children_of(pid_t pid);

} // namespace tarq_test
