// Shared set-up of the command-service tests: the window manager's globals on a private X server, running lines, a scheduler pass, window records and cursor shots.
#include "fixture.h"
#include "wm_lines.h"
#include "frame.h"
#include "XUtil.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "PictureBase.h"
#include "TScreen.h"
#include "builtin_defaults.h"
#include "cursor.h"
#include "events.h"
#include "functions.h"
#include "misc.h"
#include "module_delivery.h"
#include "safemalloc.h"
#include "schedule.h"
#include "startup.h"
#include "screen.h"
#include "tarqsys.h"
#include "userdir.h"
#include "wm_screen.h"
#include "xserver.h"

namespace {

// The cursor shots compare the cursor shown with a glyph's own: the glyphs are the server's core ones, not those
// of an installed theme, whose busy cursor is animated and shows another frame from one moment to the next (the
// frame-part test failed 6 in 40 runs with the usual desktop theme). The search path is read at the first cursor.
[[maybe_unused]] const int core_cursors = setenv("XCURSOR_PATH", "/nonexistent", 1);

} // namespace

namespace cmdservices_test {

namespace {

// The spot where cursor_of shows a cursor: away from every window the tests make.
constexpr int shot_x = 1200;
// Together with shot_x this is the top left corner of a 20 by 20 window. cursor_of reads the
// cursor at its middle, (1210, 960).
constexpr int shot_y = 950;


// Creates and maps a plain coloured window. With override_redirect the server maps it directly
// instead of asking a window manager. It becomes viewable only once all its ancestors are mapped,
// which make_record relies on. Width and height must be at least 1.
Window make_child(Window parent, int x, int y, int width, int height, unsigned long bg)
{
	XSetWindowAttributes attr = {};
	Window w;

	attr.background_pixel = bg;
	attr.override_redirect = True;
	w = XCreateWindow(dpy, parent, x, y, (unsigned)width, (unsigned)height, 0, CopyFromParent, InputOutput,
		CopyFromParent, CWBackPixel | CWOverrideRedirect, &attr);
	XMapWindow(dpy, w);

	return w;
}

} // namespace

// Sets up the process-wide state once; later calls return at once, so helpers may call this
// freely. The flag is set before the work, so a set-up stopped by a failed ASSERT is not tried
// again.
void ensure_wm_globals()
{
	static bool is_done = false;
	int event_base;
	int error_base;
	struct sigaction sa;

	if (is_done)
	{
		return;
	}
	is_done = true;
	dpy = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(dpy, nullptr);
	int major = 4;
	int minor = 0;
	ASSERT_TRUE(XFixesQueryExtension(dpy, &event_base, &error_base));
	// the server takes the naming of cursors only from clients that told it their version
	ASSERT_TRUE(XFixesQueryVersion(dpy, &major, &minor));
	tarq_test::init_wm_screen(0);
	x_fd = ConnectionNumber(dpy);
	// Gives the cursors names such as "crs-5". The server hands these out again: cursor_at stores
	// them in the shot, and ActWhenCursorShows can wait for one. The cursors must exist by now.
	for (int i = 1; i < CRS_MAX; i++)
	{
		XFixesSetCursorName(dpy, Scr.TarqCursors[i], ("crs-" + std::to_string(i)).c_str());
	}
	InitVariables();
	InitEventHandlerJumpTable();
	// windows asking to be mapped are managed, as start-up makes that possible
	TShapeInit(dpy);
	frame_init();
	// as at the end of start-up, which releases the start-up pointer grab
	Scr.ClickTime = 150;
	UngrabEm(1);
	fTarqInStartup = 0;
	memset(&sa, 0, sizeof(sa));
	// Without a handler, writing to a pipe whose reader has gone would end the whole test process.
	// SA_RESTART lets interrupted calls that support it carry on.
	sa.sa_handler = DeadPipe;
	sa.sa_flags = SA_RESTART;
	sigaction(SIGPIPE, &sa, nullptr);
	// The temporary string dies at the end of this statement, so the global needs a copy of its
	// own.
	tarq_userdir = strdup(make_temp_dir().c_str());
	setenv("TARQ_USERDIR", tarq_userdir, 1);
	XSync(dpy, False);
}

// Runs the lines in an execution context built here. Without a window only the type is given; with
// one, the mask also marks the window fields as filled, so a bit and its field must be set
// together.
std::string run_lines(const std::vector<std::string> &lines, TarqWindow *fw, cond_rc_t *rc)
{
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = ECC_TYPE;

	ensure_wm_globals();
	ecc.type = EXCT_NULL;
	if (fw != nullptr)
	{
		ecc.w.fw = fw;
		ecc.w.w = fw->wins.client;
		ecc.w.wcontext = C_WINDOW;
		mask |= ECC_FW | ECC_W | ECC_WCONTEXT;
	}
	return tarq_test::run_lines_in_context(lines, ecc, mask, rc);
}

std::string run_line(const std::string &line, TarqWindow *fw, cond_rc_t *rc)
{
	return run_lines({line}, fw, rc);
}

std::string echo_line(const std::string &text)
{
	return "[tarq][Echo]: " + text + "\n";
}

// Builds the expected error text: "CursorStyle" and "Bad cursor style" give "[tarq][CursorStyle]:
// <<ERROR>> Bad cursor style" and a newline.
std::string error_line(const std::string &function, const std::string &text)
{
	return "[tarq][" + function + "]: <<ERROR>> " + text + "\n";
}

// Runs due commands until the predicate accepts the collected output, the queue is empty or the
// time is up. The output is returned in all three cases, so the caller must check it. The time is
// looked at only between passes: with a limit of 100 ms, a command due in 1000 ms is still waited
// for.
std::string run_scheduler_until(const std::function<bool(const std::string &)> &pred, int timeout_ms)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	std::string out;

	while (!pred(out) && std::chrono::steady_clock::now() < end)
	{
		int ms = squeue_get_next_ms();

		// Nothing is queued, so waiting longer could not add any output.
		if (ms < 0)
		{
			break;
		}
		if (ms > 0)
		{
			// the event loop's wait, bounded by the first due command
			struct timeval tv = {ms / 1000, (ms % 1000) * 1000};

			select(0, nullptr, nullptr, nullptr, &tv);
		}
		// Captures one pass at a time and appends it, so the predicate sees everything since the
		// start.
		testing::internal::CaptureStderr();
		squeue_execute();
		out += testing::internal::GetCapturedStderr();
	}

	return out;
}

// Builds a window record without going through the window manager's own mapping. With handles the
// border is 10 and the title 20 high: a 200 by 150 frame holds a client of 180 by 110 at (10, 30).
// Without them the client fills the frame. destroy_record releases the result.
TarqWindow *make_record(const std::string &name, int x, int y, int width, int height, bool with_handles)
{
	const int b = with_handles ? 10 : 0;
	const int th = with_handles ? 20 : 0;
	TarqWindow *fw = tarq_new(TarqWindow);
	std::vector<Window> all;

	ensure_wm_globals();
	fw->wins.frame = make_child(Scr.Root, x, y, width, height, 0x808080);
	// Only the frame is unmapped again. Its children stay mapped, so a test shows the whole window
	// by mapping the frame.
	XUnmapWindow(dpy, fw->wins.frame);
	fw->wins.parent = make_child(fw->wins.frame, b, b + th, width - 2 * b, height - 2 * b - th, 0x404040);
	fw->wins.client = make_child(fw->wins.parent, 0, 0, width - 2 * b, height - 2 * b - th, 0xffffff);
	all = {fw->wins.frame, fw->wins.parent, fw->wins.client};
	if (with_handles)
	{
		fw->flags.has_handles = 1;
		fw->flags.has_title = 1;
		fw->wins.title = make_child(fw->wins.frame, b, b, width - 2 * b, th, 0x0000ff);
		// left button 1 and right button 2, on top of the title
		fw->wins.button_w[0] = make_child(fw->wins.frame, b, b, th, th, 0x00ff00);
		// For a frame 200 wide this starts at 170 and ends at 190, where the right border begins.
		fw->wins.button_w[1] = make_child(fw->wins.frame, width - b - th, b, th, th, 0x00ff00);
		// The corners are stored as top left, top right, bottom left, bottom right, and the sides
		// below as top, right, bottom, left. The sides fill the gaps between the corners without
		// overlapping them.
		fw->wins.corners[0] = make_child(fw->wins.frame, 0, 0, b, b, 0xff0000);
		fw->wins.corners[1] = make_child(fw->wins.frame, width - b, 0, b, b, 0xff0000);
		fw->wins.corners[2] = make_child(fw->wins.frame, 0, height - b, b, b, 0xff0000);
		fw->wins.corners[3] = make_child(fw->wins.frame, width - b, height - b, b, b, 0xff0000);
		fw->wins.sides[0] = make_child(fw->wins.frame, b, 0, width - 2 * b, b, 0xffff00);
		fw->wins.sides[1] = make_child(fw->wins.frame, width - b, b, b, height - 2 * b, 0xffff00);
		fw->wins.sides[2] = make_child(fw->wins.frame, b, height - b, width - 2 * b, b, 0xffff00);
		fw->wins.sides[3] = make_child(fw->wins.frame, 0, b, b, height - 2 * b, 0xffff00);
		all.insert(all.end(), {fw->wins.title, fw->wins.button_w[0], fw->wins.button_w[1]});
		all.insert(all.end(), std::begin(fw->wins.corners), std::end(fw->wins.corners));
		all.insert(all.end(), std::begin(fw->wins.sides), std::end(fw->wins.sides));
	}
	// Lets code that only has a window ID find the record. Icon windows that a test adds later are
	// not registered here.
	for (Window w : all)
	{
		XSaveContext(dpy, w, TarqContext, (XPointer)fw);
	}
	// The names are separate heap copies because destroy_record frees each of them.
	fw->name.name = safestrdup(name.c_str());
	fw->class_.res_name = safestrdup((name + "-resource").c_str());
	fw->class_.res_class = safestrdup((name + "-class").c_str());
	fw->g.frame = {x, y, width, height};
	// Links the record in right behind the list head Scr.TarqRoot, so the newest record comes
	// first.
	fw->next = Scr.TarqRoot.next;
	fw->prev = &Scr.TarqRoot;
	if (Scr.TarqRoot.next != nullptr)
	{
		Scr.TarqRoot.next->prev = fw;
	}
	Scr.TarqRoot.next = fw;
	XSync(dpy, False);

	return fw;
}

// Undoes make_record: takes the record off the list, removes the context entries, then destroys
// windows and memory. The caller's pointer is invalid afterwards.
void destroy_record(TarqWindow *fw)
{
	if (fw->prev != nullptr)
	{
		fw->prev->next = fw->next;
	}
	if (fw->next != nullptr)
	{
		fw->next->prev = fw->prev;
	}
	// The icon windows are included although make_record never registers them; deleting a missing
	// entry just returns an error code.
	for (Window w : {fw->wins.frame, fw->wins.parent, fw->wins.client, fw->wins.title, fw->wins.button_w[0],
		     fw->wins.button_w[1], fw->wins.corners[0], fw->wins.corners[1], fw->wins.corners[2],
		     fw->wins.corners[3], fw->wins.sides[0], fw->wins.sides[1], fw->wins.sides[2], fw->wins.sides[3],
		     fw->wins.icon_title_w, fw->wins.icon_pixmap_w})
	{
		if (w != None)
		{
			XDeleteContext(dpy, w, TarqContext);
		}
	}
	// This destroys all windows inside the frame too. The icon windows are separate windows
	// outside it and need their own calls below.
	XDestroyWindow(dpy, fw->wins.frame);
	for (Window w : {fw->wins.icon_title_w, fw->wins.icon_pixmap_w})
	{
		if (w != None)
		{
			XDestroyWindow(dpy, w);
		}
	}
	XSync(dpy, False);
	free(fw->name.name);
	free(fw->class_.res_name);
	free(fw->class_.res_class);
	free(fw);
}

// Moves the real pointer to the spot and reads the cursor shown there. If the server gives no
// image, a failure is recorded and an empty shot returned.
CursorShot cursor_at(int x, int y)
{
	CursorShot shot;
	XFixesCursorImage *img;

	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, x, y);
	XSync(dpy, False);
	img = XFixesGetCursorImage(dpy);
	if (img == nullptr)
	{
		ADD_FAILURE() << "no cursor image";
		return shot;
	}
	shot.width = img->width;
	shot.height = img->height;
	shot.xhot = img->xhot;
	shot.yhot = img->yhot;
	shot.name = (img->name != nullptr) ? img->name : "";
	// The pixels lie row by row, so a 6 by 4 cursor has 24 and index 2 is the third of the top
	// row. Each is a 32-bit ARGB value in an unsigned long. They are copied because the image is
	// freed next.
	shot.pixels.assign(img->pixels, img->pixels + (size_t)img->width * img->height);
	XFree(img);

	return shot;
}

// Shows the cursor on a short-lived input-only window and reads it there, so a cursor can be
// examined without giving it to any window of the test.
CursorShot cursor_of(Cursor c)
{
	XSetWindowAttributes attr = {};
	Window w;
	CursorShot shot;

	attr.cursor = c;
	attr.override_redirect = True;
	w = XCreateWindow(dpy, Scr.Root, shot_x, shot_y, 20, 20, 0, CopyFromParent, InputOnly, CopyFromParent,
		CWCursor | CWOverrideRedirect, &attr);
	XMapRaised(dpy, w);
	shot = cursor_at(shot_x + 10, shot_y + 10);
	XDestroyWindow(dpy, w);
	XSync(dpy, False);

	return shot;
}

// Gives the reference image for a font glyph. The shot holds copies, so the cursor can be freed at
// once.
CursorShot glyph_shot(unsigned int glyph)
{
	Cursor c = XCreateFontCursor(dpy, glyph);
	CursorShot shot = cursor_of(c);

	XFreeCursor(dpy, c);

	return shot;
}

namespace {

// Waits in the forked child for the named cursor, then runs xdotool. Returns 0 if the cursor came
// and the command worked, 2 if it did not come within five seconds, 3 if the set-up failed and 4
// if the command failed.
int run_cursor_child(int ready_fd, const std::string &cursor_name, const std::string &args)
{
	// The child opens a connection of its own, as two processes must not share the one inherited
	// from the parent.
	Display *d = XOpenDisplay(nullptr);
	int event_base;
	int error_base;
	int major = 4;
	int minor = 0;
	int rc = 2;
	std::string cmd = "xdotool " + args;

	// cursor events are sent only to clients that told the server their version
	if (d == nullptr || !XFixesQueryExtension(d, &event_base, &error_base) || !XFixesQueryVersion(d, &major, &minor))
	{
		return 3;
	}
	Atom name = XInternAtom(d, cursor_name.c_str(), False);
	XFixesSelectCursorInput(d, DefaultRootWindow(d), XFixesDisplayCursorNotifyMask);
	XSync(d, False);
	// Sent only after XSync, so the server already reports cursor changes when the parent goes on.
	if (write(ready_fd, "r", 1) != 1)
	{
		return 3;
	}
	// the deadline holds even while other cursors come and go (an animated one shows frame after frame)
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	for (;;)
	{
		struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
		XEvent ev;
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());

		// XPending comes first because events that Xlib has already read no longer make the socket
		// readable, and poll alone would miss them.
		if (left.count() <= 0 || (XPending(d) == 0 && poll(&pfd, 1, (int)left.count()) <= 0))
		{
			break;
		}
		XNextEvent(d, &ev);
		if (ev.type == event_base + XFixesCursorNotify && ((XFixesCursorNotifyEvent *)&ev)->cursor_name == name)
		{
			rc = 0;
			break;
		}
	}
	// Also runs after a timeout, so a test that waits for this input does not hang. Its failure
	// replaces either earlier result.
	if (system(cmd.c_str()) != 0)
	{
		rc = 4;
	}
	XCloseDisplay(d);
	return rc;
}

} // namespace

ActWhenCursorShows::ActWhenCursorShows(const std::string &cursor_name, const std::string &args)
{
	int fds[2];
	char c = 0;

	EXPECT_EQ(pipe(fds), 0);
	// Empties the buffer before the fork, or the child could write the same text a second time.
	fflush(stderr);
	pid_ = fork();
	if (pid_ == 0)
	{
		close(fds[0]);
		_exit(run_cursor_child(fds[1], cursor_name, args));
	}
	// With the parent's write end closed, a child that dies early makes the read below return 0
	// instead of blocking forever.
	close(fds[1]);
	EXPECT_EQ(read(fds[0], &c, 1), 1);
	close(fds[0]);
}

// Blocks until the child has finished, including its xdotool command. Call it once per object, as
// a child can be waited for only once.
bool ActWhenCursorShows::saw_cursor()
{
	int status = 0;

	waitpid(pid_, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


} // namespace cmdservices_test
