// Test helper for binaries linking the window manager: runs command lines through the interpreter in one context and returns what they wrote to standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "condrc.h"
#include "execcontext.h"
#include "functions.h"
#include "screen.h"

namespace tarq_test {

// Runs the lines in a context made from ecc and mask; with rc the last condition code is handed back.
// With do_sync the server is synchronised before standard error is read, so X error reports of the lines
// are included (not in a forked child, which must leave the parent's connection alone).
inline std::string run_lines_in_context(const std::vector<std::string> &lines, exec_context_changes_t ecc,
	exec_context_change_mask_t mask, cond_rc_t *rc = nullptr, bool do_sync = false)
{
	cond_rc_t local_rc;

	condrc_init(&local_rc);
	const exec_context_t *exc = exc_create_context(&ecc, mask);
	testing::internal::CaptureStderr();
	for (const auto &line : lines)
	{
		execute_function(&local_rc, exc, line.c_str(), 0);
	}
	if (do_sync && dpy != nullptr)
	{
		XSync(dpy, False);
	}
	std::string out = testing::internal::GetCapturedStderr();
	exc_destroy_context(exc);
	if (rc != nullptr)
	{
		*rc = local_rc;
	}
	return out;
}

// The same in a context of the given type alone.
inline std::string run_lines_of_type(const std::vector<std::string> &lines, exec_context_type_t type,
	cond_rc_t *rc = nullptr, bool do_sync = false)
{
	exec_context_changes_t ecc = {};

	ecc.type = type;
	return run_lines_in_context(lines, ecc, ECC_TYPE, rc, do_sync);
}

} // namespace tarq_test
