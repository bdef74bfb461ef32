// The built icon manager under the built tarq on a private Xvfb, listing real clients.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pixels.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// Each test starts a private X server, runs tarq on a written config and launches xlogo or xclock
// clients, then judges the icon manager by its window geometry, properties, pixels and tarq's
// stderr. The tests read X state through their own display connection, send input with xdotool,
// and poll with wait_for because tarq, the module and the clients all act asynchronously. The
// order matters: start() comes first since its config binds the keys or starts the module, and
// most tests bring the clients up before F6 starts the manager. Expected sizes come from 200x30
// buttons on a 1280 pixel wide screen.
const std::string common_styles = "Style * CascadePlacement, NoPPosition\n"
								  "Style * !Title, !Borders, BorderWidth 0, HandleWidth 0\n"
								  "Style TarqIconMan Sticky\n"
								  "DesktopSize 3x3\n";

class IconManUnderTarq : public ::testing::Test
{
protected:
	void SetUp() override
	{
		d = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(d, nullptr);
		// Creating, mapping or moving a top-level window now makes this connection readable, which
		// is what wakes the poll in wait_for.
		XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
	}
	void TearDown() override
	{
		for (pid_t p : clients)
		{
			// Every client is signalled and reaped while tarq still runs, so no child process
			// outlives its test.
			kill(p, SIGTERM);
			waitpid(p, nullptr, 0);
		}
		// wm is still null when the test ended before start(); the stderr text has to be read
		// before reset() drops the process object.
		if (wm)
		{
			EXPECT_EQ(wm->err().find("Failed to read descriptor from"), std::string::npos) << wm->err();
		}
		wm.reset();
		XCloseDisplay(d);
	}
	void start(const std::string &config)
	{
		home.write("config", config);
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", home.path + "/config"},
			std::map<std::string, std::string>{{"HOME", home.path}});
		// The wait relies on the config ending in "Echo configured": once that text appears, the
		// lines before it have been read. A config without it runs into the failure here.
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: configured")) << wm->err();
	}
	// Starts a client program with its arguments; its pid.
	pid_t client(const std::vector<std::string> &argv)
	{
		pid_t pid = fork();
		if (pid == 0)
		{
			// The pointers refer to the strings in argv, which stay alive until execvp replaces
			// the process; execvp needs the closing null pointer.
			std::vector<char *> a;
			for (const std::string &s : argv)
				a.push_back((char *)s.c_str());
			a.push_back(nullptr);
			execvp(a[0], a.data());
			// Reached only when execvp fails. _exit skips the exit handlers and stdio buffers
			// copied from the test process, which must not run or be flushed twice.
			_exit(127);
		}
		clients.push_back(pid);
		return pid;
	}
	// Ends one client in mid-test. The pid must come from client() and still be in the list; it is
	// taken out so that TearDown does not signal a number the system may have given to another
	// process.
	void end_client(pid_t pid)
	{
		kill(pid, SIGTERM);
		waitpid(pid, nullptr, 0);
		clients.erase(std::find(clients.begin(), clients.end(), pid));
	}
	// Waits on X events (new, mapped, resized windows) until pred holds; the 30 s only guard against a hang.
	bool wait_for(const std::function<bool()> &pred)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		for (;;)
		{
			// XSync sends pending requests and collects the events that have arrived. The events
			// are thrown away: they only wake the loop, and pred looks at the current state
			// itself.
			XSync(d, False);
			while (XPending(d))
			{
				XEvent ev;
				XNextEvent(d, &ev);
			}
			if (pred())
				return true;
			// The deadline is checked after pred, so a condition that became true during a slow
			// last round still counts.
			if (std::chrono::steady_clock::now() > end)
				return false;
			struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
			// The 50 ms limit matters because some changes, such as drawn pixels, send no selected
			// event, and because X calls inside pred may already have moved events from the socket
			// into Xlib's queue, where poll can't see them.
			poll(&pfd, 1, 50);
		}
	}
	// Every window of the class under the root, frames searched too; StructureNotify is selected on each.
	std::vector<Window> of_class(const std::string &cls, Window top = None)
	{
		std::vector<Window> found;
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		if (top == None)
			top = DefaultRootWindow(d);
		if (!XQueryTree(d, top, &r, &p, &kids, &n))
			return found;
		for (unsigned int i = 0; i < n; i++)
		{
			XClassHint ch;
			if (XGetClassHint(d, kids[i], &ch))
			{
				if (cls == ch.res_class)
				{
					// The root's selection covers only its direct children, so a client inside a
					// frame needs its own to report a resize. Selecting the same mask again on
					// later calls changes nothing.
					XSelectInput(d, kids[i], StructureNotifyMask);
					found.push_back(kids[i]);
				}
				XFree(ch.res_name);
				XFree(ch.res_class);
			}
			// The search goes on below a match as well, and results follow the stacking order of
			// XQueryTree, not the order of creation.
			for (Window w : of_class(cls, kids[i]))
				found.push_back(w);
		}
		if (kids)
			XFree(kids);
		return found;
	}
	// Width and height without the border. An unreadable window gives an empty vector, which never
	// equals an expected pair, so callers can compare without a separate check.
	std::vector<int> size(Window w)
	{
		XWindowAttributes a;
		if (!XGetWindowAttributes(d, w, &a))
			return {};
		return {a.width, a.height};
	}
	std::vector<int> root_geometry(Window w)
	{
		XWindowAttributes a;
		Window child;
		int x, y;
		if (!XGetWindowAttributes(d, w, &a))
			return {};
		// Translating the window's own 0, 0 gives the root position of its inside corner, past any
		// border; the x and y in the attributes would be relative to the parent.
		XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
		return {x, y, a.width, a.height};
	}
	// The root position of the top-level window holding w (its frame) and the size of w itself. The frame is
	// what tarq places; where the window sits inside it after it asked to move follows tarq's handling of
	// configure requests, which the fake window manager checks instead.
	std::vector<int> framed_geometry(Window w)
	{
		Window top = w, r, p, *kids = nullptr;
		unsigned int n;
		// Climbs until the parent is the root. For a window without a frame the first query
		// already stops the loop, and top stays w.
		while (XQueryTree(d, top, &r, &p, &kids, &n) && p != r)
		{
			if (kids)
				XFree(kids);
			// Cleared after freeing so that a failing next query can't lead to a second free below
			// the loop.
			kids = nullptr;
			top = p;
		}
		if (kids)
			XFree(kids);
		std::vector<int> f = root_geometry(top), g = size(w);
		if (f.size() != 4 || g.size() != 2)
			return {};
		return {f[0], f[1], g[0], g[1]};
	}
	// The WM_NAME text, or an empty string when there is none; it is copied before Xlib's buffer
	// is freed.
	std::string name(Window w)
	{
		char *n = nullptr;
		std::string s = XFetchName(d, w, &n) && n ? n : "";
		if (n)
			XFree(n);
		return s;
	}

	// Declared first and therefore destroyed last, so the server outlasts the process object and
	// the temporary home.
	tarq_test::XServer srv;
	Display *d = nullptr;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
	std::vector<pid_t> clients;
};

// One column with as many rows as needed, against the top right corner: x is 1280 - 200 = 1080,
// and three clients make 3 * 30 = 90 pixels of height. DontShow keeps the manager's own window
// from adding a row.
const std::string column_lines = "*TarqIconMan: ButtonGeometry 200x30\n"
								 "*TarqIconMan: ManagerGeometry 1x0-0+0\n"
								 "*TarqIconMan: Format %t\n"
								 "*TarqIconMan: DontShow class=TarqIconMan\n";

TEST_F(IconManUnderTarq, ListsTheClientsInOneColumn)
{
	start(common_styles + "*TarqIconMan: Resolution global\n" + column_lines +
		"Key F6 A N Module TarqIconMan\nEcho configured\n");
	client({"xlogo", "-title", "bbb", "-geometry", "100x100+10+10"});
	client({"xlogo", "-title", "aaa", "-geometry", "100x100+120+10"});
	pid_t ccc = client({"xlogo", "-title", "ccc", "-geometry", "100x100+230+10"});
	ASSERT_TRUE(wait_for([&] { return of_class("XLogo").size() == 3; }));
	// Started once the clients are there, the manager opens at its final size in its corner.
	tarq_test::run_capture("xdotool key F6");
	Window m = None;
	// m is looked up afresh in each round, since the window may not exist yet or may not have its
	// final place.
	ASSERT_TRUE(wait_for([&] {
		std::vector<Window> w = of_class("TarqIconMan");
		m = w.empty() ? None : w[0];
		return m != None && framed_geometry(m) == std::vector<int>({1080, 0, 200, 90});
	})) << wm->err() << testing::PrintToString(framed_geometry(m));
	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(d, m, &ch));
	EXPECT_STREQ(ch.res_name, "TarqIconMan");
	XFree(ch.res_name);
	XFree(ch.res_class);
	EXPECT_EQ(name(m), "TarqIconMan");

	end_client(ccc);
	// Two rows are left: 2 * 30 = 60.
	EXPECT_TRUE(wait_for([&] { return size(m) == std::vector<int>({200, 60}); })) << wm->err();
	EXPECT_TRUE(wm->alive());
	// The module's own messages start with this prefix, so its absence means that none was logged.
	EXPECT_EQ(wm->err().find("TarqIconMan:"), std::string::npos) << wm->err();
}

TEST_F(IconManUnderTarq, ByPageUntilARunTimeLineShowsAll)
{
	// There is no Resolution line at the start; F5 sends it to the running module later. The
	// manager also starts before any client here, so its first size is not checked.
	start(common_styles + column_lines + "Module TarqIconMan\n" +
		"Key F5 A N *TarqIconMan: Resolution global\nEcho configured\n");
	Window m = None;
	ASSERT_TRUE(wait_for([&] {
		std::vector<Window> w = of_class("TarqIconMan");
		m = w.empty() ? None : w[0];
		return m != None;
	})) << wm->err();
	client({"xlogo", "-title", "aaa", "-geometry", "100x100+10+10"});
	// x 1300 is past the 1280 pixel screen, which puts bbb on the next page to the right;
	// DesktopSize 3x3 provides that page.
	client({"xlogo", "-title", "bbb", "-geometry", "100x100+1300+10"});
	ASSERT_TRUE(wait_for([&] { return of_class("XLogo").size() == 2; }));
	EXPECT_TRUE(wait_for([&] { return size(m) == std::vector<int>({200, 30}); })) << "bbb is on another page";
	tarq_test::run_capture("xdotool key F5");
	EXPECT_TRUE(wait_for([&] { return size(m) == std::vector<int>({200, 60}); })) << wm->err();
	EXPECT_TRUE(wm->alive());
	EXPECT_EQ(wm->err().find("TarqIconMan:"), std::string::npos) << wm->err();
}

TEST_F(IconManUnderTarq, TwoManagersAndABadManagerNumber)
{
	// Both managers share the button size but have their own corner and class filter: two xlogos
	// give 60 pixels at y 0, one xclock gives 30 at y 200. Number 3 exceeds NumManagers.
	start(common_styles +
		"*TarqIconMan: NumManagers 2\n"
		"*TarqIconMan: Resolution global\n"
		"*TarqIconMan: ButtonGeometry 200x30\n"
		"*TarqIconMan: 1 ManagerGeometry 1x0-0+0\n"
		"*TarqIconMan: 2 ManagerGeometry 1x0-0+200\n"
		"*TarqIconMan: 1 Show class=XLogo\n"
		"*TarqIconMan: 2 Show class=XClock\n"
		"*TarqIconMan: 3 Title Bad\n"
		"Key F6 A N Module TarqIconMan\nEcho configured\n");
	client({"xlogo", "-geometry", "100x100+10+10"});
	client({"xlogo", "-geometry", "100x100+120+10"});
	client({"xclock", "-geometry", "100x100+230+10"});
	ASSERT_TRUE(wait_for([&] { return of_class("XLogo").size() == 2 && of_class("XClock").size() == 1; }));
	tarq_test::run_capture("xdotool key F6");
	std::vector<Window> ms;
	ASSERT_TRUE(wait_for([&] {
		ms = of_class("TarqIconMan");
		if (ms.size() != 2)
			return false;
		std::vector<int> a = framed_geometry(ms[0]), b = framed_geometry(ms[1]);
		// The windows come in stacking order, so they are sorted by y before being compared.
		if (a[1] > b[1])
			std::swap(a, b);
		return a == std::vector<int>({1080, 0, 200, 60}) && b == std::vector<int>({1080, 200, 200, 30});
	})) << wm->err() << testing::PrintToString(framed_geometry(ms[0])) << testing::PrintToString(framed_geometry(ms[1]));
	// The line for manager 3 is reported, yet its title is expected on both existing managers.
	for (Window w : ms)
		EXPECT_EQ(name(w), "Bad");
	EXPECT_TRUE(wm->wait_stderr("TarqIconMan: This is not a valid manager: 3.")) << wm->err();
	EXPECT_TRUE(wm->alive());
}

// Managers at the right edge listing aaa, bbb and ccc in slots 0 to 2 at y 0, 30 and 60, started with the
// extra option lines; the manager's window.
class IconManActionsUnderTarq : public IconManUnderTarq
{
protected:
	// Returns None when the clients or the manager don't appear in time, so callers must check the
	// result before using it. The third title can be replaced to test long names.
	Window start_listing(const std::string &extra, const std::string &third = "ccc")
	{
		start(common_styles + "*TarqIconMan: Resolution global\n" + column_lines + extra +
			"Key F6 A N Module TarqIconMan\nEcho configured\n");
		// bbb starts before aaa, so the order of starting differs from the order of the slots.
		for (const std::string &t : {std::string("bbb"), std::string("aaa"), third})
			client({"xlogo", "-title", t, "-geometry", "100x100+10+10"});
		if (!wait_for([&] { return of_class("XLogo").size() == 3; }))
			return None;
		tarq_test::run_capture("xdotool key F6");
		Window m = None;
		// Placed and sized is not yet shown: clicks and pixel reads need the window viewable.
		bool shown = wait_for([&] {
			std::vector<Window> w = of_class("TarqIconMan");
			m = w.empty() ? None : w[0];
			XWindowAttributes a;
			return m != None && framed_geometry(m) == std::vector<int>({1080, 0, 200, 90}) &&
				XGetWindowAttributes(d, m, &a) && a.map_state == IsViewable;
		});
		return shown ? m : None;
	}
	// Takes coordinates inside the manager. Only x needs an offset, as the manager's top is at
	// root y 0: click(3, 100, 45) presses at 1180, 45, in the second row.
	void click(int button, int x, int y)
	{
		tarq_test::run_capture("xdotool mousemove " + std::to_string(1080 + x) + " " + std::to_string(y) +
			" click " + std::to_string(button));
	}
	// The viewable top-level windows that carry the tooltip window type.
	std::vector<Window> shown_tips()
	{
		std::vector<Window> out;
		Atom type_atom = XInternAtom(d, "_NET_UM_WINDOW_TYPE", False);
		Atom tips = XInternAtom(d, "_NET_UM_WINDOW_TYPE_TOOLTIPS", False);
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		// Direct children of the root are enough, because the tips are override-redirect windows
		// and get no frame.
		XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
		for (unsigned int i = 0; i < n; i++)
		{
			XWindowAttributes a;
			if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable)
				continue;
			Atom type;
			int format;
			unsigned long cnt, after;
			unsigned char *data = nullptr;
			// Asks for one 32-bit item. Xlib hands such items over as longs, which is why the data
			// is read as an Atom and not as a 32-bit integer.
			if (XGetWindowProperty(d, kids[i], type_atom, 0, 1, False, XA_ATOM, &type, &format, &cnt, &after,
					&data) == Success && data && cnt == 1 && ((Atom *)data)[0] == tips)
				out.push_back(kids[i]);
			if (data)
				XFree(data);
		}
		if (kids)
			XFree(kids);
		return out;
	}
	// The window id stored in the _NET_UM_FOR property of w, or None when the property is absent
	// or empty.
	Window um_for(Window w)
	{
		Atom a = XInternAtom(d, "_NET_UM_FOR", False), type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		Window v = None;
		if (XGetWindowProperty(d, w, a, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
			data && n == 1)
			v = (Window)((long *)data)[0];
		if (data)
			XFree(data);
		return v;
	}
};

// Iconifying is checked under the fake window manager (module_test): tarq does not iconify yet.
TEST_F(IconManActionsUnderTarq, ALaterMouseBindingSendsItsCommandWithTheButtonsGeometry)
{
	Window m = start_listing("*TarqIconMan: Action Mouse 3 N sendcommand \"Echo $left $top $width $height\"\n");
	ASSERT_NE(m, None) << wm->err();
	click(3, 100, 45);
	// y 45 falls in slot 1, which covers 30 to 59, so the variables give that button's root
	// geometry and not the whole manager's.
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: 1080 30 200 30")) << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_F(IconManActionsUnderTarq, ABadActionIsReportedWithItsLine)
{
	Window m = start_listing("*TarqIconMan: Action Mouse 1 N gotobutton next select\n");
	ASSERT_NE(m, None) << wm->err();
	// The missing comma before "select" yields four messages, each awaited in turn. The manager is
	// already up and listing, so a bad binding does not stop it.
	for (const char *msg : {"TarqIconMan: Bad function list, comma expected\n",
			 "TarqIconMan: Bad action: gotobutton next select\n",
			 "TarqIconMan: Offending line: *TarqIconManAction Mouse 1 N gotobutton next select\n",
			 "TarqIconMan: Bad action\n"})
		EXPECT_TRUE(wm->wait_stderr(msg)) << msg << "\n" << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_F(IconManActionsUnderTarq, TipsShowAfterTheirDelayNextToTheButton)
{
	Window m = start_listing("*TarqIconMan: Tips always\n*TarqIconMan: TipsDelays 300 100\n");
	ASSERT_NE(m, None) << wm->err();
	// Taken before xdotool runs, so a slow xdotool can only lengthen the measured time and never
	// make the lower bound fail.
	auto moved = std::chrono::steady_clock::now();
	tarq_test::run_capture("xdotool mousemove 1180 15");
	std::vector<Window> tips;
	ASSERT_TRUE(wait_for([&] { return (tips = shown_tips()).size() == 1; })) << wm->err();
	auto waited = std::chrono::steady_clock::now() - moved;
	EXPECT_GE(waited, std::chrono::milliseconds(300)) << "shown before its delay";
	Window tip = tips[0];
	XWindowAttributes a;
	ASSERT_TRUE(XGetWindowAttributes(d, tip, &a));
	EXPECT_TRUE(a.override_redirect);
	EXPECT_EQ(a.border_width, 1);
	EXPECT_EQ(um_for(tip), m);
	// Positions are those of the inside corner. With the 1 pixel border the tip's outer corner is
	// at 1082, 33, which is 3 pixels below the first button's end at 30.
	EXPECT_EQ(root_geometry(tip)[0], 1083);
	EXPECT_EQ(root_geometry(tip)[1], 34);

	moved = std::chrono::steady_clock::now();
	tarq_test::run_capture("xdotool mousemove 1180 45");
	// The same tip window has to move one row down, from 34 to 64. The second TipsDelays number,
	// 100, applies now that a tip is already showing.
	EXPECT_TRUE(wait_for([&] {
		std::vector<int> g = root_geometry(tip);
		return shown_tips().size() == 1 && g[0] == 1083 && g[1] == 64;
	})) << wm->err();
	EXPECT_GE(std::chrono::steady_clock::now() - moved, std::chrono::milliseconds(100));

	tarq_test::run_capture("xdotool mousemove 500 500");
	EXPECT_TRUE(wait_for([&] { return shown_tips().empty(); })) << wm->err();
	EXPECT_TRUE(wm->alive());
}

// Tips only where needed. A title that grows while the manager is up is cut to the button's width in its label;
// its tip has the whole text. A label that fits gets no tip.
TEST_F(IconManActionsUnderTarq, ATipShowsTheWholeTextOfACutLabel)
{
	// 63 characters at 6 pixels make 378, far wider than the 200 pixel button. The text must hold
	// no single quote, since it is quoted that way in the shell command below.
	const std::string title = "ccc quarterly report draft - chapter 7, with figures and tables";
	Window m = start_listing("*TarqIconMan: Font fixed\n*TarqIconMan: Tips needed\n*TarqIconMan: TipsDelays 0 0\n"
							 "*TarqIconMan: TipsFont fixed\n");
	ASSERT_NE(m, None) << wm->err();
	int status = 0;
	tarq_test::run_capture("xdotool search --name '^ccc$' set_window --name '" + title + "'", &status);
	ASSERT_EQ(status, 0);
	// Each motion over the button asks for its tip again, until the renamed label's tip shows; fixed has 6 pixels
	// a character.
	int x = 1180;
	std::vector<Window> tips;
	EXPECT_TRUE(wait_for([&] {
		// Alternates between two x positions, because moving the pointer to where it already is
		// produces no motion event.
		x = x == 1180 ? 1181 : 1180;
		tarq_test::run_capture("xdotool mousemove " + std::to_string(x) + " 75");
		tips = shown_tips();
		// The width check passes over a tip that still shows a shorter text.
		return tips.size() == 1 && root_geometry(tips[0])[2] >= 6 * (int)title.size();
	})) << (tips.empty() ? 0 : root_geometry(tips[0])[2]) << "\n" << wm->err();
	tarq_test::run_capture("xdotool mousemove 1180 15");
	EXPECT_TRUE(wait_for([&] { return shown_tips().empty(); })) << "no tip for a label that fits";
	EXPECT_TRUE(wm->alive());
}

// Negative numbers and those the library refuses (reported by it) are no colorset.
class IconManNoColorset : public IconManActionsUnderTarq, public testing::WithParamInterface<const char *>
{
};

TEST_P(IconManNoColorset, DrawsWithTheDefaultColours)
{
	Window m = start_listing(std::string("*TarqIconMan: Colorset ") + GetParam() + "\n");
	ASSERT_NE(m, None) << wm->err();
	// Placed is not yet shown: the window is read once it is viewable.
	auto pixel = [&](int y) {
		XWindowAttributes a;
		// An unviewable window gives ~0ul, which no colour masked to 24 bits can equal, so
		// wait_for simply tries again.
		return XGetWindowAttributes(d, m, &a) && a.map_state == IsViewable
			? tarq_test::pixel_at(d, m, 190, y) & 0xffffff
			: ~0ul;
	};
	for (int k = 0; k < 3; k++)
		EXPECT_TRUE(wait_for([&] { return pixel(15 + 30 * k) == 0xbebebe; }))
			<< k << " " << std::hex << pixel(15 + 30 * k);
	EXPECT_TRUE(wm->alive());
	EXPECT_EQ(wm->err().find("TarqIconMan:"), std::string::npos) << wm->err();
	// In a build with AddressSanitizer, a colorset number used as an index outside its table would
	// be reported here.
	EXPECT_EQ(wm->err().find("AddressSanitizer"), std::string::npos) << wm->err();
}

// Each value runs as its own test, with a fresh server and tarq.
INSTANTIATE_TEST_SUITE_P(Numbers, IconManNoColorset, testing::Values("-1", "10000"));

TEST_F(IconManActionsUnderTarq, NeededTipsShowOnlyForCutTexts)
{
	// The third title is 63 characters long and doesn't fit its button, while aaa does; y 75 below
	// is in the third row and y 15 in the first.
	Window m = start_listing("*TarqIconMan: Tips needed\n*TarqIconMan: TipsDelays 0\n", "ccc" + std::string(60, 'x'));
	ASSERT_NE(m, None) << wm->err();
	tarq_test::run_capture("xdotool mousemove 1180 75");
	EXPECT_TRUE(wait_for([&] { return shown_tips().size() == 1; })) << "the cut text of ccc... " << wm->err();
	tarq_test::run_capture("xdotool mousemove 1180 15");
	EXPECT_TRUE(wait_for([&] { return shown_tips().empty(); })) << "aaa fits: its request cancels the tip";
	EXPECT_TRUE(wm->alive());
}

} // namespace
