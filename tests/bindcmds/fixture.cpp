// Shared set-up of the binding and global-option tests: the window manager's globals on the binary's X server and running command lines.
#include <gtest/gtest.h>

#include "fixture.h"
#include "wm_lines.h"

#include "bindings.h"
#include "builtin_defaults.h"
#include "execcontext.h"
#include "functions.h"
#include "screen.h"
#include "wm_screen.h"
#include "xserver.h"

namespace bindcmds_test {

void ensure_wm_globals()
{
	static bool is_done = false;

	if (is_done)
	{
		return;
	}
	is_done = true;
	dpy = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	// Set after InitVariables so that these values stand whatever it stored. ClickTime is positive
	// because start-up counts as over; during start-up it is kept negated.
	Scr.ClickTime = 150;
	fTarqInStartup = 0;
	XSync(dpy, False);
}

std::string run_lines(const std::vector<std::string> &lines)
{
	ensure_wm_globals();
	return tarq_test::run_lines_of_type(lines, EXCT_NULL, nullptr, true);
}

std::string run_line(const std::string &line)
{
	return run_lines({line});
}

std::string error_line(const std::string &function, const std::string &text)
{
	return "[tarq][" + function + "]: <<ERROR>> " + text + "\n";
}

std::string warning_line(const std::string &function, const std::string &text)
{
	return "[tarq][" + function + "]: <<WARNING>> " + text + "\n";
}

void reset_bindings()
{
	ensure_wm_globals();
	while (Scr.AllBindings != nullptr)
	{
		Binding *b = Scr.AllBindings;

		activate_binding(b, (binding_t)b->type, 0);
		// The record is unlinked and its NextBinding cleared before the free, because
		// FreeBindingList takes a whole chain and would free the rest of the list too.
		Scr.AllBindings = b->NextBinding;
		b->NextBinding = nullptr;
		FreeBindingList(b);
	}
	// Run once the list is empty, so no binding is left whose grabs it would renew.
	run_line("IgnoreModifiers default");
	Scr.buttons2grab = 0;
	Scr.nr_left_buttons = 0;
	Scr.nr_right_buttons = 0;
	// Waits until the server has handled the ungrabs, so that a probe by another client sees them.
	XSync(dpy, False);
}

} // namespace bindcmds_test
