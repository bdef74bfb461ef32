// Window identification: the table rows from prepared packets, and the module describing a window of the test's own.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <signal.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "wm_process.h"
#include "ident_list.h"
#include "pixels.h"
#include "vpacket.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

// Builds a window-configuration body. The CWP_ constants used here are byte offsets, so dividing
// by 8 turns them into an index of longs. With the 5 pixel borders and the title of 20, the
// 510x340 frame leaves a client area of 500x310, the numbers the row tests expect.
std::vector<unsigned long> packet_body(unsigned long client, unsigned long frame)
{
	// Fields not set below stay 0, and so do the flags apart from CWF_HAS_TITLE.
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	b[CWP_W / 8] = client;
	b[CWP_FRAME / 8] = frame;
	b[CWP_FRAME_X / 8] = 100;
	b[CWP_FRAME_Y / 8] = 50;
	b[CWP_FRAME_WIDTH / 8] = 510;
	b[CWP_FRAME_HEIGHT / 8] = 340;
	b[CWP_HINTS_BASE_WIDTH / 8] = 10;
	b[CWP_HINTS_BASE_HEIGHT / 8] = 4;
	b[CWP_ORIG_HINTS_WIDTH_INC / 8] = 10;
	b[CWP_ORIG_HINTS_HEIGHT_INC / 8] = 13;
	b[CWP_DESK / 8] = 1;
	b[CWP_LAYER / 8] = 2;
	b[CWP_HINTS_WIN_GRAVITY / 8] = 1;
	int16_t th = 20, bw = 5;
	// The title height and border width are 16 bits wide, so they are copied to their byte offset;
	// storing a whole long would overwrite the fields next to them.
	memcpy((char *)b.data() + CWP_TITLE_HEIGHT, &th, 2);
	memcpy((char *)b.data() + CWP_BORDER_WIDTH, &bw, 2);
	cwf_set((uint32_t *)((char *)b.data() + CWP_FLAGS), CWF_HAS_TITLE, 1);
	return b;
}

// Rows are looked up by label against a fixed 1280x1024 screen. The map sorts the labels and keeps
// the last value of a repeated one, so a check on order has to call MakeList itself. Indexing a
// label that is absent yields an empty string.
std::map<std::string, std::string> rows_of(const target_struct &t, const ClientFacts &c = {})
{
	std::map<std::string, std::string> m;
	for (auto &r : MakeList(t, c, 1280, 1024))
		m[r.first] = r.second;
	return m;
}

TEST(IdentRows, GeometryAndSizesFollowTitleAndGravity)
{
	target_struct t;
	auto b = packet_body(0x123, 0x456);
	target_from_packet(&t, b.data());
	auto m = rows_of(t);
	EXPECT_EQ(m["Window ID:"], "0x123");
	EXPECT_EQ(m["Width:"], "500");
	EXPECT_EQ(m["Height:"], "310");
	EXPECT_EQ(m["Geometry:"], "49x23+100+50") << "(500-10)/10, (310-4)/13";
	EXPECT_EQ(m["NoTitle:"], "No");
	EXPECT_EQ(m["Gravity:"], "NorthWest");
	EXPECT_EQ(m["Desk:"], "1");
	EXPECT_EQ(m["Layer:"], "2");

	// the title on the left comes off the width; east and south gravities count from the far edges
	cwf_set(t.flags, CWF_TITLE_DIR, 3);
	// The title's 20 pixels now come off the width: 510-10-20 is 480, and the height grows to
	// 340-10, or 330.
	t.title_dir = 3;
	t.gravity = 9;
	m = rows_of(t);
	EXPECT_EQ(m["Width:"], "480");
	EXPECT_EQ(m["Height:"], "330");
	// (480-10)/10 is 47 and (330-4)/13 rounds down to 25. The offsets run from the far edges:
	// 1280-100-510 is 670 and 1024-50-340 is 634.
	EXPECT_EQ(m["Geometry:"], "47x25-670-634");
	t.frame_x = 1280 - 510;
	// Gravity 6 measures x from the right edge but y still from the top, hence -0 beside +50.
	t.gravity = 6;
	EXPECT_EQ(rows_of(t)["Geometry:"], "47x25-0+50") << "flush with the right edge";
	t.gravity = 42;
	EXPECT_EQ(rows_of(t)["Gravity:"], "Unknown");

	// a raw increment of 0 counts as 1
	b[CWP_ORIG_HINTS_WIDTH_INC / 8] = 0;
	// A fresh target, because the title side, gravity and position of t were changed by hand
	// above. The width becomes (500-10)/1, or 490, while the height keeps its increment of 13.
	target_struct z;
	target_from_packet(&z, b.data());
	EXPECT_EQ(rows_of(z)["Geometry:"], "490x23+100+50");
}

TEST(IdentRows, FocusPolicyAspectTypeAndInitialState)
{
	// In these rows the policy follows input and take_focus together: both give Locally Active,
	// take_focus alone Globally Active, input alone Passive, neither No Input. The other two flags
	// show in the explanatory texts, which replace True/False or Present/Absent when the property
	// could not be read.
	struct {
		bool have_hints, input, protocols, take_focus;
		const char *policy, *input_text, *take_text;
	} cases[] = {
		{false, true, true, true, "Locally Active", "XWMHints missing", "Present"},
		{true, false, true, true, "Globally Active", "False", "Present"},
		{true, true, true, false, "Passive", "True", "Absent"},
		{true, false, false, false, "No Input", "False", "XGetWMProtocols failed"},
	};
	// No packet fills this target, so the checks up to the aspect part rest on its initial state,
	// such as the missing title behind "NoTitle: Yes".
	target_struct t;
	for (const auto &c : cases)
	{
		ClientFacts f;
		f.have_wm_hints = c.have_hints;
		f.input = c.input;
		f.protocols_read = c.protocols;
		f.take_focus = c.take_focus;
		auto m = rows_of(t, f);
		EXPECT_EQ(m["Focus Policy:"], c.policy);
		EXPECT_EQ(m["  - Input Field:"], c.input_text);
		EXPECT_EQ(m["  - WM_TAKE_FOCUS:"], c.take_text);
	}
	auto plain = rows_of(t);
	// Absence is tested with count, since indexing would insert the label and could not tell a
	// missing row from an empty one.
	EXPECT_EQ(plain.count("Minimum aspect ratio:"), 0u);
	EXPECT_EQ(plain.count("EWMH Window Type:"), 0u);
	EXPECT_EQ(plain.count("EWMH Init State:"), 0u);
	EXPECT_EQ(plain["NoTitle:"], "Yes");

	ClientFacts aspect;
	aspect.have_aspect = true;
	aspect.min_aspect_x = 1;
	aspect.min_aspect_y = 2;
	aspect.max_aspect_x = 3;
	aspect.max_aspect_y = 4;
	t.ewmh_window_type = 2;
	cwf_set(t.flags, CWF_HAS_EWMH_INIT_STICKY_STATE, 2);
	cwf_set(t.flags, CWF_HAS_EWMH_INIT_WM_DESKTOP, 2);
	cwf_set(t.flags, CWF_HAS_EWMH_INIT_HIDDEN_STATE, 1); // 1 does not count
	t.ewmh_hint_desktop = 3;
	t.ewmh_hint_layer = 6;
	auto m = rows_of(t, aspect);
	EXPECT_EQ(m["Minimum aspect ratio:"], "1/2");
	EXPECT_EQ(m["Maximum aspect ratio:"], "3/4");
	EXPECT_EQ(m["EWMH Window Type:"], "Dialog");
	// Layer 6 is reported as StaysOnTop and the hinted desk number follows StartOnDesk. The hidden
	// state has no word here because its flag holds 1 and not 2.
	EXPECT_EQ(m["EWMH Init State:"], "Sticky StaysOnTop StartOnDesk 3");
	// the rows keep their order
	auto rows = MakeList(t, aspect, 1280, 1024);
	EXPECT_EQ(rows.front().first, "Name:");
	EXPECT_EQ(rows[4].first, "Window ID:");
	EXPECT_EQ(rows.back().first, "EWMH Init State:");
}

struct Display1
{
	// A connection of the test's own, separate from the module's. Closing it also makes the server
	// destroy windows created through it, which is how the first run test gets rid of its client.
	Display *d;
	Display1()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
	}
	~Display1() { XCloseDisplay(d); }
	// The first window at or below w (depth first) of that class: under tarq the table sits in a frame.
	Window find_class(const std::string &cls, Window w = None)
	{
		// None stands for the root window. The class of w itself is not examined, just those of
		// the windows beneath it.
		if (w == None)
			w = DefaultRootWindow(d);
		Window r, p, *kids = nullptr, found = None;
		unsigned int n = 0;
		if (!XQueryTree(d, w, &r, &p, &kids, &n))
			return None;
		// A child is checked before its own subtree, and that subtree before the next sibling; the
		// loop stops at the first match.
		for (unsigned int i = 0; i < n && !found; i++)
		{
			XClassHint ch;
			// XGetClassHint allocates both strings for the caller, so they are freed whether or
			// not the class matched.
			if (XGetClassHint(d, kids[i], &ch))
			{
				if (cls == ch.res_class)
					found = kids[i];
				XFree(ch.res_name);
				XFree(ch.res_class);
			}
			if (!found)
				found = find_class(cls, kids[i]);
		}
		XFree(kids);
		return found;
	}
	// Polls cond by round trips, pausing on the connection between them; the time is only a guard.
	bool until(const std::function<bool()> &cond, int ms = 30000)
	{
		return tarq_test::round_trips_until(d, cond, ms);
	}
};

TEST(IdentRun, DescribesTheContextWindowInAFixedSizeTableAndEndsOnAClick)
{
	Display1 x;
	Window client = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 10, 10, 0, 0, 0);
	// The server must know the window before the module, on another connection, is given its id.
	XSync(x.d, False);
	fakewm::Module m(IDENT_PATH, {}, "ident.err", {{"LC_ALL", "C"}}, "", client);
	// The start-up messages are read one by one in the order the module sends them; the
	// configuration and the window list are sent as answers at the matching points.
	EXPECT_EQ(m.next_text(), "SET_MASK 1208777728");
	EXPECT_EQ(m.next_text(), "SET_MASK " + std::to_string(MX_PROPERTY_CHANGE));
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqIdent");
	m.config({"*TarqIdentMinimalLayer none"});
	EXPECT_EQ(m.next_text(), "Send_WindowList");
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	m.packet(M_CONFIGURE_WINDOW, packet_body(client, 0x5000));
	auto name = fakewm::text_body("the name", client);
	// The second word carries the same frame id as the configure packet, so both describe one
	// window. The id is made up; the geometry comes from the packet and not from the 10x10 client.
	name[1] = 0x5000;
	m.packet(M_WINDOW_NAME, name);
	m.packet(M_END_WINDOWLIST, {});
	// Once the list has ended, the module narrows its mask to configuration messages.
	EXPECT_EQ(m.next_text(), "SET_MASK " + std::to_string(M_CONFIG_INFO | M_SENDCONFIG));
	Window table = None;
	// The window can be found before it is mapped, so the wait also asks for it to be viewable.
	ASSERT_TRUE(x.until([&] {
		table = x.find_class("TarqIdent");
		XWindowAttributes a;
		return table != None && XGetWindowAttributes(x.d, table, &a) && a.map_state == IsViewable;
	}));
	XWindowAttributes a;
	XGetWindowAttributes(x.d, table, &a);
	XSizeHints h;
	long supplied = 0;
	ASSERT_TRUE(XGetWMNormalHints(x.d, table, &h, &supplied));
	// Minimum or base size and maximum equal to the actual size are what make the table fixed in
	// size.
	EXPECT_EQ(h.min_width, a.width);
	EXPECT_EQ(h.max_width, a.width);
	EXPECT_EQ(h.base_height, a.height);
	EXPECT_EQ(h.max_height, a.height);
	// a press alone does not end it; the release does
	tarq_test::run_capture("xdotool mousemove " + std::to_string(a.x + 5) + " " + std::to_string(a.y + 5) +
		" mousedown 1");
	EXPECT_TRUE(m.quiet_for(200));
	tarq_test::run_capture("xdotool mouseup 1");
	EXPECT_EQ(m.wait_exit(), 0);
}

// A colorset number the library refuses counts as none: the table is drawn on its default white background
// and still ends on a click.
TEST(IdentRun, ARefusedColorsetDrawsTheDefaultColours)
{
	Display1 x;
	Window client = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 10, 10, 0, 0, 0);
	XSync(x.d, False);
	std::string dir = tarq_test::make_temp_dir("tarq-ident");
	fakewm::Module m(IDENT_PATH, {}, dir + "/err", {{"LC_ALL", "C"}}, "", client);
	for (int i = 0; i < 3; i++)
		m.next_text();
	m.config({"*TarqIdentMinimalLayer none", "*TarqIdentColorset 10000"});
	m.next_text();
	m.next_text();
	m.packet(M_CONFIGURE_WINDOW, packet_body(client, 0x5000));
	m.packet(M_END_WINDOWLIST, {});
	Window table = None;
	XWindowAttributes a;
	ASSERT_TRUE(x.until([&] {
		table = x.find_class("TarqIdent");
		return table != None && XGetWindowAttributes(x.d, table, &a) && a.map_state == IsViewable;
	})) << m.err();
	// Reads a pixel near the bottom right corner and masks it to 24 bits, dropping whatever the
	// top byte holds.
	auto corner = [&] { return tarq_test::pixel_at(x.d, table, a.width - 2, a.height - 2) & 0xffffff; };
	// Polled, because a window can be viewable before its contents are drawn.
	EXPECT_TRUE(x.until([&] { return corner() == 0xffffff; })) << std::hex << corner() << "\n" << m.err();
	tarq_test::run_capture("xdotool mousemove " + std::to_string(a.x + 5) + " " + std::to_string(a.y + 5) +
		" click 1");
	EXPECT_EQ(m.wait_exit(), 0) << m.err();
	// The whole error text is compared, so any further message would fail the test too. The number
	// 10000 is the first one above the limit.
	EXPECT_EQ(m.err(), "[tarqlibs][AllocColorset]: ERROR -- colorset number 10000 is too big (the largest is 9999)\n");
	XDestroyWindow(x.d, client);
}

TEST(IdentRun, AnUnknownTargetEndsQuietlyAndAMissingProtocolIsRefused)
{
	Display1 x;
	fakewm::Module m(IDENT_PATH, {}, "ident_unknown.err", {}, "", 0x777);
	for (int i = 0; i < 3; i++)
		m.next_text();
	m.config({});
	m.next_text();
	m.next_text();
	// Neither id in this packet is 0x777, so the list ends without a match and the module exits
	// with 0, showing no table.
	m.packet(M_CONFIGURE_WINDOW, packet_body(0x1, 0x2));
	m.packet(M_END_WINDOWLIST, {});
	EXPECT_EQ(m.wait_exit(), 0);
	int status = 0;
	// Started by hand without a window manager's arguments; 2>&1 brings its error output into the
	// captured text.
	std::string out = tarq_test::run_capture(std::string(IDENT_PATH) + " 2>&1", &status);
	EXPECT_NE(out.find("TarqIdent Version "), std::string::npos);
	EXPECT_NE(out.find(" should only be executed by tarq!\n"), std::string::npos);
	EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(IdentRun, UnderTarqTheTableDescribesTheWindowItWasStartedFor)
{
	Display1 x;
	std::string dir = tarq_test::make_temp_dir("tarq-ident");
	tarq_test::write_file(dir + "/cfg", "Style * CascadePlacement\nStyle xlogo InitialMapCommand Module TarqIdent\n"
		"AddToFunc StartFunction I Echo started\n");
	wmtest::WmProcess wm({"-f", dir + "/cfg"}, {{"TARQ_USERDIR", dir}, {"LC_ALL", "C"}});
	// a window mapped after the start-up is a new one, which runs its initial command
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started")) << wm.err();
	pid_t logo = fork();
	if (logo == 0)
	{
		execlp("xlogo", "xlogo", "-geometry", "100x100+300+300", (char *)nullptr);
		// Reached if xlogo cannot be started. _exit keeps the forked copy from running the test
		// program's exit handlers or going on with the tests.
		_exit(127);
	}
	Window table = None;
	ASSERT_TRUE(x.until([&] { return (table = x.find_class("TarqIdent")) != None; }, 10000))
		<< wm.err();
	XSizeHints h;
	long supplied = 0;
	XWindowAttributes a;
	ASSERT_TRUE(x.until([&] {
		return XGetWindowAttributes(x.d, table, &a) && a.map_state == IsViewable &&
			XGetWMNormalHints(x.d, table, &h, &supplied);
	}));
	EXPECT_EQ(h.min_width, a.width);
	EXPECT_EQ(h.max_width, a.width);
	EXPECT_EQ(h.base_width, a.width);
	EXPECT_EQ(h.min_height, a.height);
	EXPECT_EQ(h.max_height, a.height);
	Window child;
	int rx = 0, ry = 0;
	// Under the window manager the table sits in a frame, so its own x and y are relative to that
	// frame. Translating the point 5,5 gives the root coordinates that the pointer needs.
	XTranslateCoordinates(x.d, table, DefaultRootWindow(x.d), 5, 5, &rx, &ry, &child);
	tarq_test::run_capture("xdotool mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " click 1");
	// The window manager started the module, so the test has no exit status to wait for and
	// watches for the window to vanish.
	EXPECT_TRUE(x.until([&] { return x.find_class("TarqIdent") == None; }, 5000)) << "a click ends it";
	kill(logo, SIGTERM);
	waitpid(logo, nullptr, 0);
	EXPECT_TRUE(wm.alive()) << wm.err();
}

} // namespace

namespace {

// The root's child (a frame) that holds w.
Window top_of(Display *d, Window w)
{
	// Climbs one parent at a time until the parent is the root. The window must lie below the
	// root: the root's own parent is None and would not end the climb properly.
	for (;;)
	{
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		if (!XQueryTree(d, w, &r, &p, &kids, &n))
			return None;
		XFree(kids);
		if (p == r)
			return w;
		w = p;
	}
}

// 1 when frame a stands above frame b among the root's children.
bool above(Display *d, Window a, Window b)
{
	Window r, p, *kids = nullptr;
	unsigned int n = 0;
	XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
	// XQueryTree lists children from bottom to top, so a larger index means higher in the stack. A
	// window that is not found keeps -1, which makes the answer false for either one.
	int ia = -1, ib = -1;
	for (unsigned int i = 0; i < n; i++)
	{
		if (kids[i] == a)
			ia = (int)i;
		if (kids[i] == b)
			ib = (int)i;
	}
	XFree(kids);
	return ia > ib && ib >= 0;
}

TEST(IdentRun, TheTableAsksForTheLayerOfItsWindowUnlessToldNot)
{
	// Each round has its own configuration directory and window manager; the rounds differ in the
	// MinimalLayer line alone.
	for (bool minimal_none : {false, true})
	{
		Display1 x;
		std::string dir = tarq_test::make_temp_dir("tarq-ident-layer");
		tarq_test::write_file(dir + "/cfg",
			std::string("Style * CascadePlacement\nStyle xlogo Layer 6, InitialMapCommand Module TarqIdent\n") +
				(minimal_none ? "*TarqIdentMinimalLayer none\n" : "") + "AddToFunc StartFunction I Echo started\n");
		wmtest::WmProcess wm({"-f", dir + "/cfg"}, {{"TARQ_USERDIR", dir}, {"LC_ALL", "C"}});
		ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started")) << wm.err();
		pid_t logo = fork();
		if (logo == 0)
		{
			execlp("xlogo", "xlogo", "-geometry", "100x100+300+300", (char *)nullptr);
			_exit(127);
		}
		Window table = None, client = None;
		ASSERT_TRUE(x.until([&] {
			table = x.find_class("TarqIdent");
			client = x.find_class("XLogo");
			XWindowAttributes a;
			return table != None && client != None && XGetWindowAttributes(x.d, table, &a) &&
				a.map_state == IsViewable;
		}, 10000)) << wm.err();
		// Stacking is compared between children of the root, so both windows are first traced to
		// their frames.
		Window tf = top_of(x.d, table), lf = top_of(x.d, client);
		if (minimal_none)
		{
			// only raised within its own layer, which is below the window's
			EXPECT_TRUE(x.until([&] { return above(x.d, lf, tf); })) << "layer 6 stays above the table";
		}
		else
		{
			EXPECT_TRUE(x.until([&] { return above(x.d, tf, lf); })) << "the table joins layer 6 on top";
		}
		kill(logo, SIGTERM);
		waitpid(logo, nullptr, 0);
		EXPECT_TRUE(wm.alive()) << wm.err();
	}
}

} // namespace
