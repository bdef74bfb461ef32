// Shared set-up of the command-language tests: the window manager's globals on a private X server, running lines, capturing output.
#include "cmdlang_fixture.h"
#include "wm_lines.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <X11/Xlib.h>

#include "PictureBase.h"
#include "TScreen.h"
#include "cursor.h"
#include "functions.h"
#include "module_delivery.h"
#include "screen.h"
#include "bindings.h"
#include "tarqsys.h"
#include "userdir.h"
#include "startup.h"
#include "wm_screen.h"
#include "xserver.h"

namespace cmdlang_test {

// The flag is set before the display is opened, so set-up is tried once per process: if the ASSERT
// returns early, later calls come back at once without a second attempt.
void ensure_wm_globals()
{
	static bool is_done = false;
	struct sigaction sa;

	if (is_done)
	{
		return;
	}
	is_done = true;
	dpy = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	// as at the end of start-up
	Scr.ClickTime = 150;
	if (TarqContext == 0)
	{
		TarqContext = XUniqueContext();
	}
	memset(&sa, 0, sizeof(sa));
	// With a handler installed, a write to a pipe whose reader is gone fails with EPIPE instead of
	// ending the test process, and SA_RESTART resumes restartable system calls that the signal
	// interrupts.
	sa.sa_handler = DeadPipe;
	sa.sa_flags = SA_RESTART;
	sigaction(SIGPIPE, &sa, nullptr);
	// The directory name is a temporary string, so the global needs a heap copy that outlives this
	// statement.
	tarq_userdir = strdup(make_temp_dir().c_str());
	setenv("TARQ_USERDIR", tarq_userdir, 1);
}

std::string run_lines(const std::vector<std::string> &lines, exec_context_type_t type, cond_rc_t *rc)
{
	ensure_wm_globals();
	return tarq_test::run_lines_of_type(lines, type, rc);
}

std::string run_line(const std::string &line, exec_context_type_t type, cond_rc_t *rc)
{
	return run_lines({line}, type, rc);
}

std::string echo_line(const std::string &text)
{
	return "[tarq][Echo]: " + text + "\n";
}

void destroy_all_functions()
{
	// The loop takes the list head each time, so it ends only because DestroyFunction unlinks that
	// function.
	while (Scr.functions != nullptr)
	{
		TarqFunction *func = Scr.functions;

		func->use_depth = 0;
		DestroyFunction(func);
	}
	// The last added item may be one of the functions just destroyed, so the record is cleared
	// rather than left dangling.
	Scr.last_added_item.type = ADDED_NONE;
	Scr.last_added_item.item = nullptr;
}

} // namespace cmdlang_test
