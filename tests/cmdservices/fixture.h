// Shared set-up of the command-service tests: the window manager's globals on a private X server, running lines, a scheduler pass, window records and cursor shots.
#pragma once

#include "test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <X11/Xlib.h>

#include "condrc.h"
#include "execcontext.h"
#include "tarq.h"

namespace cmdservices_test {

// Opens the binary's X server as the window manager's display (once) and sets the globals the
// commands read: root, NoFocusWin, cursors (each named "crs-<n>" for XFixes), colormap, contexts.
void ensure_wm_globals();

// Runs the lines through execute_function with one return record in a context of the given type and
// window (none when fw is NULL); returns what was written to standard error meanwhile.
std::string run_lines(const std::vector<std::string> &lines, TarqWindow *fw = nullptr, cond_rc_t *rc = nullptr);
std::string run_line(const std::string &line, TarqWindow *fw = nullptr, cond_rc_t *rc = nullptr);

// The line tarq_msg writes for Echo, and for an error of the given function.
std::string echo_line(const std::string &text);
std::string error_line(const std::string &function, const std::string &text);

// Runs the scheduler as the event loop does (wait until the first command is due, run the due ones)
// until pred holds for the output so far, nothing is scheduled any more, or timeout_ms of wall time
// passed; returns the output of the passes.
std::string run_scheduler_until(const std::function<bool(const std::string &)> &pred, int timeout_ms = 5000);

// A window record with real X windows (a frame holding a parent holding the client, titled when
// with_handles, with sides, corners and two buttons then), registered in the window context and
// linked into the window list; the frame is left unmapped.  Freed (and unlinked) by destroy_record.
TarqWindow *make_record(const std::string &name, int x, int y, int width, int height, bool with_handles = false);
void destroy_record(TarqWindow *fw);

// What XFixes reports as the displayed cursor.
struct CursorShot
{
	int width = 0;
	int height = 0;
	int xhot = 0;
	int yhot = 0;
	std::string name;
	std::vector<unsigned long> pixels;
	bool operator==(const CursorShot &o) const
	{
		return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
	}
};
// The cursor shown with the pointer at (x, y) of the root window.
CursorShot cursor_at(int x, int y);
// The cursor shown over a window whose cursor is c.
CursorShot cursor_of(Cursor c);
// The glyph of the cursor font as it is shown.
CursorShot glyph_shot(unsigned int glyph);

// A process of its own that waits, on its own connection, until the displayed cursor is the one named
// cursor_name (the window manager grabbed the pointer with it, or defined it on the root under the
// pointer), then runs xdotool with args.  After five seconds without that cursor it acts anyway, so that
// a test fails instead of hanging.
class ActWhenCursorShows
{
public:
	ActWhenCursorShows(const std::string &cursor_name, const std::string &args);
	// Waits for the process; true when it saw the cursor before acting.
	bool saw_cursor();

private:
	pid_t pid_ = -1;
};

// A fresh empty directory, removed at exit, and a file written into it.
inline std::string make_temp_dir() { return tarq_test::make_temp_dir("cmdservices"); }
using tarq_test::write_file;

} // namespace cmdservices_test
