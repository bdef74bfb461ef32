// Wait: windows mapped by real clients, patterns on name, class and resource, keys bound to EscapeFunc, the events handled meanwhile, the busy cursor and the pointer grab.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "Bindings.h"
#include "cursor.h"
#include "fixture.h"
#include "misc.h"
#include "safemalloc.h"
#include "screen.h"
#include "xserver.h"

using cmdservices_test::ActWhenCursorShows;
using cmdservices_test::run_line;

namespace {

// Grab context of the normal pointer grab.
constexpr int grab_normal = 2;

// Top-level windows of another client with a window record each, as if managed: the record's frame and
// client are the client's window.
class Clients
{
public:
	Clients()
	{
		d_ = XOpenDisplay(tarq_test::default_display().c_str());
	}
	~Clients()
	{
		for (TarqWindow *fw : records_)
		{
			XDeleteContext(dpy, fw->wins.frame, TarqContext);
			free(fw->name.name);
			free(fw->class_.res_name);
			free(fw->class_.res_class);
			free(fw);
		}
		XCloseDisplay(d_);
	}
	Window add(const std::string &name, bool with_record = true)
	{
		Window w = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 10, 10, 50, 50, 0, 0, 0);

		XStoreName(d_, w, name.c_str());
		XSync(d_, False);
		if (with_record)
		{
			TarqWindow *fw = tarq_new(TarqWindow);

			fw->wins.frame = w;
			fw->wins.client = w;
			fw->name.name = safestrdup(name.c_str());
			fw->class_.res_name = safestrdup((name + "-resource").c_str());
			fw->class_.res_class = safestrdup((name + "-class").c_str());
			XSaveContext(dpy, w, TarqContext, (XPointer)fw);
			records_.push_back(fw);
		}
		return w;
	}
	// Asks for the windows to be mapped, in order; the requests reach the window manager's queue.
	void map(const std::vector<Window> &windows)
	{
		for (Window w : windows)
		{
			XMapWindow(d_, w);
		}
		XSync(d_, False);
	}
	bool is_mapped(Window w)
	{
		XWindowAttributes attr;

		return XGetWindowAttributes(d_, w, &attr) && attr.map_state != IsUnmapped;
	}

private:
	Display *d_ = nullptr;
	std::vector<TarqWindow *> records_;
};

class Wait : public testing::Test
{
protected:
	void SetUp() override
	{
		cmdservices_test::ensure_wm_globals();
		// Windows without a record of these tests are left unmanaged, mapped on the root as they are.
		run_line("Style WaitTarget Unmanaged");
		run_line("Style WaitXterm Unmanaged");
		// as a window manager: map requests come to us, map notices on the root too
		XSelectInput(dpy, Scr.Root, SubstructureRedirectMask | SubstructureNotifyMask | KeyPressMask);
		XSync(dpy, True);
	}
	void TearDown() override
	{
		XUngrabKey(dpy, AnyKey, AnyModifier, Scr.Root);
		XSelectInput(dpy, Scr.Root, NoEventMask);
		FreeBindingList(Scr.AllBindings);
		Scr.AllBindings = nullptr;
		XSync(dpy, True);
	}
	// The window of the next map notice on the root still queued, None when there is none.
	static Window next_queued_map()
	{
		XEvent e;

		XSync(dpy, False);
		return XCheckTypedWindowEvent(dpy, Scr.Root, MapNotify, &e) ? e.xmap.window : None;
	}
	// Binds a key on the root (context root) to action and grabs it there.
	static void bind_key(KeySym keysym, const char *action)
	{
		ASSERT_GT(AddBinding(dpy, &Scr.AllBindings, BIND_KEYPRESS, nullptr, 0, keysym, XKeysymToString(keysym), 0,
				  C_ROOT, action, nullptr, nullptr),
			0);
		XGrabKey(dpy, XKeysymToKeycode(dpy, keysym), AnyModifier, Scr.Root, True, GrabModeAsync, GrabModeAsync);
		XSync(dpy, False);
	}
};

} // namespace

TEST_F(Wait, APatternMatchesTheNameTheClassOrTheResource)
{
	const struct
	{
		const char *line;
		const char *target;
	} cases[] = {
		{"Wait WaitTarget", "WaitTarget"},
		{"Wait Wait*Tar?et", "WaitTarget"},
		{"Wait WaitTarget-class", "WaitTarget"},
		{"Wait \"WaitTarget-resource\"", "WaitTarget"},
		// case counts, and a name with blanks needs no quotes
		{"Wait waittarget", "waittarget"},
		{"Wait  My Target  ", "My Target"},
	};

	for (const auto &c : cases)
	{
		Clients clients;
		Window unmanaged = clients.add("WaitTarget", false);
		Window other = clients.add("Other");
		Window before = clients.add(std::string(c.target) == "waittarget" ? "WaitTarget" : "Before");
		Window target = clients.add(c.target);
		Window after = clients.add("After");

		clients.map({unmanaged, other, before, target, after});
		EXPECT_EQ(run_line(c.line), "") << c.line;
		// the requests were served while waiting, and the wait ended at the target's map
		EXPECT_TRUE(clients.is_mapped(target)) << c.line;
		EXPECT_TRUE(clients.is_mapped(after)) << c.line;
		EXPECT_EQ(next_queued_map(), after) << c.line;
		XSync(dpy, True);
	}
}

TEST_F(Wait, WithoutAPatternTheFirstMappedWindowEndsIt)
{
	// xterm asks to be mapped; only our handling of its request lets it appear
	pid_t pid = fork();
	if (pid == 0)
	{
		execlp("xterm", "xterm", "-T", "WaitXterm", "-e", "sleep", "30", (char *)nullptr);
		_exit(127);
	}
	ASSERT_GT(pid, 0);
	EXPECT_EQ(run_line("Wait"), "");

	// the window that mapped is xterm's
	Window root_ret;
	Window parent;
	Window *children = nullptr;
	unsigned int n = 0;
	bool is_found = false;
	XQueryTree(dpy, Scr.Root, &root_ret, &parent, &children, &n);
	for (unsigned int i = 0; i < n; i++)
	{
		char *name = nullptr;
		XWindowAttributes attr;

		if (XFetchName(dpy, children[i], &name) && name != nullptr)
		{
			is_found |= std::string(name) == "WaitXterm" && XGetWindowAttributes(dpy, children[i], &attr) &&
				attr.map_state == IsViewable;
			XFree(name);
		}
	}
	if (children != nullptr)
	{
		XFree(children);
	}
	EXPECT_TRUE(is_found);
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
}

TEST_F(Wait, AKeyBoundToEscapeFuncEndsItOtherKeysDoNot)
{
	Clients clients;
	Window target = clients.add("NeverWaitedFor");

	bind_key(XK_F8, "Echo other key");
	bind_key(XK_F9, "EscapeFunc");
	tarq_test::run_capture("xdotool key F8");
	clients.map({target});
	tarq_test::run_capture("xdotool key F9");
	XSync(dpy, False);
	// F8 is dispatched (its binding runs) without ending the wait: the map request queued after F8 was served
	EXPECT_EQ(run_line("Wait NoSuchWindow"), "[tarq][Echo]: other key\n");
	EXPECT_TRUE(clients.is_mapped(target));
}

TEST_F(Wait, TheBusyCursorShowsWhileWaitingAndTheGrabComesBack)
{
	// a still cursor of our own: the theme's watch may be animated, whose frames carry no name
	run_line("CursorStyle WAIT tiny");
	XFixesSetCursorName(dpy, Scr.TarqCursors[CRS_WAIT], "crs-wait");
	bind_key(XK_F9, "EscapeFunc");
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 5, 1015);
	ASSERT_TRUE(GrabEm(CRS_NONE, grab_normal));
	XSync(dpy, False);

	run_line("BusyCursor Wait on");
	{
		ActWhenCursorShows child("crs-wait", "key F9");
		EXPECT_EQ(run_line("Wait NoSuchWindow"), "");
		EXPECT_TRUE(child.saw_cursor());
	}
	run_line("BusyCursor Wait off");
	run_line("CursorStyle WAIT");
	// the root cursor is back, and so is the grab that Wait released
	EXPECT_EQ(cmdservices_test::cursor_at(5, 1015), cmdservices_test::cursor_of(Scr.TarqCursors[CRS_ROOT]));
	Display *d = XOpenDisplay(tarq_test::default_display().c_str());
	EXPECT_EQ(XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
			  None, CurrentTime),
		AlreadyGrabbed);
	XCloseDisplay(d);
	EXPECT_TRUE(UngrabEm(grab_normal));
}
