// Shared set-up of the command-language tests: the window manager's globals on a private X server, running lines, capturing output.
#pragma once

#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "condrc.h"
#include "execcontext.h"

namespace cmdlang_test {

// Opens the binary's X server as the window manager's display (once) and sets the globals the
// interpreter reads: root, screen size, cursors, user directory.
void ensure_wm_globals();

// Runs each line through execute_function with one shared return record in a new context of the
// given type; returns everything written to standard error meanwhile.  *rc (when given) gets the
// final return record.
std::string run_lines(const std::vector<std::string> &lines, exec_context_type_t type = EXCT_NULL,
	cond_rc_t *rc = nullptr);
std::string run_line(const std::string &line, exec_context_type_t type = EXCT_NULL, cond_rc_t *rc = nullptr);

// The message line tarq_msg writes for Echo.
std::string echo_line(const std::string &text);

// A fresh empty directory under the test's temporary area.
inline std::string make_temp_dir() { return tarq_test::make_temp_dir("cmdlang"); }
using tarq_test::write_file;

// A client text as a command line gets it: every control character turned into a blank.
inline std::string as_passed(std::string text)
{
	for (char &c : text)
	{
		if ((unsigned char)c < 0x20 || c == 0x7f)
		{
			c = ' ';
		}
	}
	return text;
}

// Removes every complex function, so that tests do not see each other's definitions.
void destroy_all_functions();

} // namespace cmdlang_test
