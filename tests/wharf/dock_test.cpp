// The built dock on Xvfb with the test as its window manager: start-up frames, windows, clicks, folders, withdrawing, swallowing, gradients.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "vpacket.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

const std::string wharf = WHARF_PATH;

struct Geom
{
	int x, y, w, h;
	bool operator==(const Geom &o) const
	{
		return x == o.x && y == o.y && w == o.w && h == o.h;
	}
};

std::ostream &operator<<(std::ostream &os, const Geom &g)
{
	return os << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

// The test's own connection: finds the dock's windows and waits on them by round trips.
struct Screen
{
	Display *d;
	Screen()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
	}
	~Screen()
	{
		XCloseDisplay(d);
	}
	Window root() const
	{
		return DefaultRootWindow(d);
	}
	std::vector<Window> children(Window w)
	{
		return tarq_test::children_of(d, w);
	}
	Window parent(Window w)
	{
		Window r, p = None, *kids = nullptr;
		unsigned int n = 0;
		XQueryTree(d, w, &r, &p, &kids, &n);
		if (kids)
		{
			XFree(kids);
		}
		return p;
	}
	bool viewable(Window w)
	{
		XWindowAttributes a;
		return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
	}
	Geom geom(Window w)
	{
		Window r;
		int x = 0, y = 0;
		unsigned int ww = 0, hh = 0, bw, depth;
		XGetGeometry(d, w, &r, &x, &y, &ww, &hh, &bw, &depth);
		return {x, y, (int)ww, (int)hh};
	}
	// Top-level windows named "TarqWharf": with_class selects the dock, without it its folders.
	std::vector<Window> named(bool with_class)
	{
		std::vector<Window> out;
		for (Window w : children(root()))
		{
			char *name = nullptr;
			if (!XFetchName(d, w, &name) || !name)
			{
				continue;
			}
			bool ours = std::string(name) == "TarqWharf";
			XFree(name);
			XClassHint ch;
			bool has_class = XGetClassHint(d, w, &ch);
			if (has_class)
			{
				ours = ours && std::string(ch.res_class) == "TarqWharf";
				XFree(ch.res_name);
				XFree(ch.res_class);
			}
			if (ours && has_class == with_class)
			{
				out.push_back(w);
			}
		}
		return out;
	}
	// The deadline only guards against a fault: every wait ends on the state it waits for.
	bool until(const std::function<bool()> &cond, int seconds = 30)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end)
		{
			XSync(d, False);
			if (cond())
			{
				return true;
			}
		}
		return false;
	}
	void pointer(const std::string &xdotool_args)
	{
		tarq_test::run_capture("xdotool " + xdotool_args);
	}
};

// A dock started by the test with the lines; its frames up to the end of its start-up and its window once viewable.
struct Dock
{
	Screen &s;
	fakewm::Module m;
	std::vector<std::string> startup;
	Window win = None;

	Dock(Screen &scr, const std::vector<std::string> &lines, const std::string &err)
	    : s(scr), m(wharf, {}, err)
	{
		startup.push_back(m.next_text());
		startup.push_back(m.next_text());
		m.config(lines);
		while (startup.size() < 20)
		{
			startup.push_back(m.next_text());
			if (startup.back() == "NOP FINISHED STARTUP" || startup.back() == "(none)")
			{
				break;
			}
		}
		s.until([&] {
			std::vector<Window> w = s.named(true);
			win = w.size() == 1 && s.viewable(w[0]) ? w[0] : None;
			return win != None;
		});
		EXPECT_NE(win, None) << ::testing::PrintToString(startup) << m.err();
	}
	~Dock()
	{
		m.end();
		// The next dock is found by its name: this one's windows must be gone first.
		s.until([&] { return s.named(true).empty() && s.named(false).empty(); });
	}
	Window button(size_t i)
	{
		std::vector<Window> kids = s.children(win);
		return i < kids.size() ? kids[i] : None;
	}
	// Root position of a point of the dock window.
	std::string at(int x, int y)
	{
		Window child;
		int rx, ry;
		XTranslateCoordinates(s.d, win, s.root(), x, y, &rx, &ry, &child);
		return std::to_string(rx) + " " + std::to_string(ry);
	}
};

std::vector<std::string> buttons(int n, const std::string &action = "Exec true")
{
	std::vector<std::string> out;
	for (int i = 0; i < n; i++)
	{
		out.push_back("*TarqWharf b" + std::to_string(i) + " nil " + action);
	}
	return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

TEST(DockRun, StartUpFramesHintsAndExits)
{
	Screen s;
	{
		Dock dock(s, std::vector<std::string>{"*TarqWharfGeometry -0-0 ", "*TarqWharf clock nil Swallow \"dockclock\" xlogo -name x"} +
				buttons(2),
			"dock_start.err");
		EXPECT_EQ(dock.startup, (std::vector<std::string>{"SET_MASK 135099394", "Send_ConfigInfo *TarqWharf",
						"Exec xlogo -name x", "Send_WindowList", "NOP FINISHED STARTUP"}));
		XSizeHints h;
		long supplied;
		ASSERT_TRUE(XGetWMNormalHints(s.d, dock.win, &h, &supplied));
		EXPECT_EQ(h.flags, PResizeInc | PBaseSize | PWinGravity | USPosition);
		EXPECT_EQ(h.win_gravity, SouthEastGravity);
		EXPECT_EQ(h.width_inc, 64);
		EXPECT_EQ(dock.s.geom(dock.win), (Geom{1280 - 64, 1024 - 192, 64, 192}));
		Atom *protocols = nullptr;
		int n = 0;
		ASSERT_TRUE(XGetWMProtocols(s.d, dock.win, &protocols, &n));
		ASSERT_EQ(n, 1);
		Atom del = protocols[0];
		XFree(protocols);
		EXPECT_EQ(del, XInternAtom(s.d, "WM_DELETE_WINDOW", False));
		// The window manager's close request ends the dock with status 0.
		XClientMessageEvent ev = {};
		ev.type = ClientMessage;
		ev.window = dock.win;
		ev.message_type = XInternAtom(s.d, "WM_PROTOCOLS", False);
		ev.format = 32;
		ev.data.l[0] = (long)del;
		XSendEvent(s.d, dock.win, False, 0, (XEvent *)&ev);
		XFlush(s.d);
		EXPECT_EQ(dock.m.wait_exit(), 0);
		EXPECT_EQ(dock.m.err(), "");
	}
	struct
	{
		const char *name;
		std::vector<std::string> lines;
		int status;
		std::string err;
	} ends[] = {
		{"no button line", {"*TarqWharfRows 2"}, 0, "TarqWharf: No Buttons defined. Quitting\n"},
		{"only a folder's buttons", {"*TarqWharf ~Folder"}, 0, "TarqWharf: No Buttons defined. Quitting\n"},
		{"an unknown option", {"*TarqWharfBogus 1"}, 0,
			"TarqWharf:invalid option *TarqWharfBogus 1\nTarqWharf: No Buttons defined. Quitting\n"},
	};
	for (auto &c : ends)
	{
		fakewm::Module m(wharf, {}, "dock_end.err");
		m.next_text();
		m.next_text();
		m.config(c.lines);
		EXPECT_EQ(m.wait_exit(), c.status) << c.name;
		EXPECT_EQ(m.err(), c.err) << c.name;
	}
	fakewm::Module eight(wharf, {"Alias", "extra"}, "dock_args.err");
	EXPECT_EQ(eight.wait_exit(), 1);
	EXPECT_EQ(eight.err(), std::string("TarqWharf Version ") + TARQ_VERSION + " should only be executed by Tarq!\n");
	int st = 0;
	tarq_test::run_capture(wharf + " 1 2 3 4 2>/dev/null", &st);
	EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
}

TEST(DockRun, GridLargerThanTheButtonTables)
{
	Screen s;
	// 400 cells for three buttons: the cells past the buttons hold none, and no record past the tables is read.
	Dock dock(s, std::vector<std::string>{"*TarqWharfRows 20", "*TarqWharfColumns 20"} + buttons(3, "Exec cell"),
		"dock_grid.err");
	EXPECT_EQ(s.geom(dock.win), (Geom{0, 0, 1280, 1280}));
	dock.m.packet(M_END_WINDOWLIST, {});
	dock.m.packet(M_NEW_DESK, {1});
	s.pointer("mousemove " + dock.at(600, 600) + " click 1 mousemove " + dock.at(160, 32) + " click 1");
	EXPECT_EQ(dock.m.next_text(), "Exec cell");
	EXPECT_EQ(dock.m.end(), 0);
	EXPECT_EQ(dock.m.err(), "");
}

TEST(DockRun, PictureBackgroundFallsBackToSolid)
{
	Screen s;
	Dock dock(s, std::vector<std::string>{"*TarqWharfTextureType 128", "*TarqWharfBgColor #102030"} + buttons(1),
		"dock_pixmap.err");
	EXPECT_EQ(dock.m.err(), "TarqWharf: No Button background pixmap defined.Using default\n");
	Window b = dock.button(0);
	ASSERT_TRUE(s.until([&] { return s.geom(b) == (Geom{0, 0, 64, 64}); }));
	XImage *im = XGetImage(s.d, b, 0, 0, 64, 64, AllPlanes, ZPixmap);
	ASSERT_NE(im, nullptr);
	EXPECT_EQ(XGetPixel(im, 20, 20) & 0xffffff, 0x102030u);
	XDestroyImage(im);
}

TEST(DockRun, ReleaseOverThePressedButtonRunsItsAction)
{
	Screen s;
	Dock dock(s, {"*TarqWharfGeometry +100+100", "*TarqWharfFullPush", "*TarqWharf a nil Exec first",
					 "*TarqWharf b nil Exec second", "*TarqWharf c nil Exec \"third\" xterm"},
		"dock_click.err");
	const std::string a = dock.at(32, 32), b = dock.at(32, 96), c = dock.at(32, 160), out = dock.at(300, 32);
	// Held: the pressed button's window shrinks by two pixels at the top and left.
	s.pointer("mousemove " + a + " mousedown 1");
	Window first = dock.button(0);
	EXPECT_TRUE(s.until([&] { return s.geom(first) == (Geom{2, 2, 62, 62}); })) << s.geom(first);
	// Left and released outside: nothing; released over another button: nothing.
	s.pointer("mousemove " + out + " mouseup 1");
	EXPECT_TRUE(s.until([&] { return s.geom(first) == (Geom{0, 0, 64, 64}); })) << s.geom(first);
	s.pointer("mousemove " + a + " mousedown 1 mousemove " + b + " mouseup 1");
	// Left and come back before the release: the action runs.
	s.pointer("mousemove " + b + " mousedown 1 mousemove " + out + " mousemove " + b + " mouseup 1");
	EXPECT_EQ(dock.m.next_text(), "Exec second");
	s.pointer("mousemove " + a + " click 1");
	EXPECT_EQ(dock.m.next_text(), "Exec first");
	// The other buttons do nothing.
	s.pointer("mousemove " + a + " click 3 mousemove " + c + " click 1");
	EXPECT_EQ(dock.m.next_text(), "Exec \"third\" xterm");
}

// Folders and the withdrawn dock end where they should, with or without their sliding animation.
class Animated : public ::testing::TestWithParam<std::vector<std::string>>
{
};

INSTANTIATE_TEST_SUITE_P(DockRun, Animated,
	::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"*TarqWharfAnimate", "*TarqWharfAnimateMain"}));

TEST_P(Animated, FoldersOpenBesideTheDockOneAtATime)
{
	Screen s;
	Dock dock(s, GetParam() + std::vector<std::string>{"*TarqWharfGeometry -0+0", "*TarqWharf one nil Folder",
							  "*TarqWharf a nil Exec a", "*TarqWharf b nil Exec b", "*TarqWharf ~Folder",
							  "*TarqWharf two nil Folder", "*TarqWharf c nil Exec c", "*TarqWharf d nil Exec d",
							  "*TarqWharf ~Folder"},
		"dock_folder.err");
	std::vector<Window> folders = s.named(false);
	ASSERT_EQ(folders.size(), 2u);
	// The folders were made in order: the first one's buttons are a and b.
	Window one = folders[0], two = folders[1];
	EXPECT_FALSE(s.viewable(one));
	s.pointer("mousemove " + dock.at(32, 32) + " click 1");
	ASSERT_TRUE(s.until([&] { return s.viewable(one); }));
	EXPECT_EQ(s.geom(one), (Geom{1086, 0, 128, 64}));
	s.pointer("mousemove " + dock.at(32, 96) + " click 1");
	ASSERT_TRUE(s.until([&] { return s.viewable(two) && !s.viewable(one); }));
	EXPECT_EQ(s.geom(two), (Geom{1086, 64, 128, 64}));
	// Position 0 holds the folder's last line; its click runs and closes the folder.
	s.pointer("mousemove 1100 90 click 1");
	EXPECT_EQ(dock.m.next_text(), "Exec d");
	EXPECT_TRUE(s.until([&] { return !s.viewable(two); }));
	// A second click on a folder's button closes it again.
	s.pointer("mousemove " + dock.at(32, 32) + " click 1");
	ASSERT_TRUE(s.until([&] { return s.viewable(one); }));
	s.pointer("mousemove " + dock.at(32, 32) + " click 1");
	EXPECT_TRUE(s.until([&] { return !s.viewable(one); }));
}

TEST(DockRun, FolderPlaceFollowsTheDocksShapeAndScreenHalf)
{
	Screen s;
	using Lines = std::vector<std::string>;
	const Lines folder = {"*TarqWharf f nil Folder", "*TarqWharf a nil Exec a",
		"*TarqWharf b nil Exec b", "*TarqWharf ~Folder"};
	struct
	{
		const char *name;
		std::vector<std::string> lines;
		Geom want;
	} cases[] = {
		{"a column at the left: a row to the right", Lines{"*TarqWharfGeometry +0+0"} + folder + buttons(1),
			{65, 0, 128, 64}},
		{"a row at the top: a column below", Lines{"*TarqWharfGeometry +0+0", "*TarqWharfColumns 2"} + folder + buttons(1),
			{0, 64, 64, 128}},
		{"a row at the bottom: a column above", Lines{"*TarqWharfGeometry +0-0", "*TarqWharfColumns 2"} + folder +
				buttons(1),
			{0, 1024 - 64 - 128, 64, 128}},
		{"one button, Columns last: a row to the right, a pixel up", Lines{"*TarqWharfGeometry +0+0"} + folder,
			{65, -1, 128, 64}},
		{"one button, Rows last: a column below", Lines{"*TarqWharfGeometry +0+0", "*TarqWharfRows 1"} + folder,
			{0, 66, 64, 128}},
		{"one button at the bottom, Rows last: a column above", Lines{"*TarqWharfGeometry +0-0", "*TarqWharfRows 1"} + folder,
			{0, 1024 - 64 - 128 - 2, 64, 128}},
	};
	for (auto &c : cases)
	{
		Dock dock(s, c.lines, "dock_place.err");
		std::vector<Window> folders = s.named(false);
		ASSERT_EQ(folders.size(), 1u) << c.name;
		s.pointer("mousemove " + dock.at(32, 32) + " click 1");
		EXPECT_TRUE(s.until([&] { return s.viewable(folders[0]) && s.geom(folders[0]) == c.want; }))
			<< c.name << ": " << s.geom(folders[0]);
	}
}

TEST_P(Animated, MiddleClickWithdrawsToACornerAndRestores)
{
	Screen s;
	Dock dock(s, GetParam() + std::vector<std::string>{"*TarqWharfGeometry +0+0"} + buttons(7), "dock_withdraw.err");
	s.pointer("mousemove " + dock.at(32, 300) + " click 2");
	EXPECT_TRUE(s.until([&] { return s.geom(dock.win) == (Geom{0, 960, 64, 64}); })) << s.geom(dock.win);
	s.pointer("mousemove " + dock.at(32, 32) + " click 2");
	EXPECT_TRUE(s.until([&] { return s.geom(dock.win) == (Geom{0, 0, 64, 448}); })) << s.geom(dock.win);
}

TEST(DockRun, HorizontalGradientBackground)
{
	Screen s;
	Dock dock(s,
		std::vector<std::string>{"*TarqWharfTextureType 2", "*TarqWharfTextureColor black white",
			"*TarqWharfMaxColors 16"} +
			buttons(3),
		"dock_gradient.err");
	for (size_t i = 0; i < 3; i++)
	{
		Window b = dock.button(i);
		ASSERT_TRUE(s.until([&] { return s.geom(b) == (Geom{0, 64 * (int)i, 64, 64}); })) << i;
		XImage *im = XGetImage(s.d, b, 0, 0, 64, 64, AllPlanes, ZPixmap);
		ASSERT_NE(im, nullptr);
		for (int y = 4; y < 12; y++)
		{
			EXPECT_EQ(XGetPixel(im, 10, y) & 0xffffff, y < 8 ? 0x0f0f0fu : 0x1f1f1fu) << "button " << i << " row " << y;
		}
		XDestroyImage(im);
	}
}

// The low 24 bits of a pixel of a 64 x 64 dock button; 1 (no colour drawn here) while the button cannot be read.
unsigned long button_pixel(Display *d, Window b, int x, int y)
{
	XImage *im = XGetImage(d, b, 0, 0, 64, 64, AllPlanes, ZPixmap);
	unsigned long p = im ? XGetPixel(im, x, y) & 0xffffff : 1;
	if (im)
	{
		XDestroyImage(im);
	}
	return p;
}

// A colorset line as the window manager sends it: number, background and shadow given, the rest plain.
std::string colorset_line(int n, unsigned long bg, unsigned long shadow)
{
	char buf[200];
	snprintf(buf, sizeof(buf), "Colorset %x 0 %lx ffffff %lx 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 64", (unsigned)n, bg,
		shadow);
	return buf;
}

TEST(DockRun, ColorsetChangesRepaintOnlyTheDocksOwn)
{
	Screen s;
	Dock dock(s, std::vector<std::string>{colorset_line(5, 0x405060, 0x010203), "*TarqWharfColorset 5"} + buttons(2),
		"dock_colorset.err");
	Window b = dock.button(1);
	auto pixel = [&](int x, int y) { return button_pixel(s.d, b, x, y); };
	ASSERT_TRUE(s.until([&] { return s.geom(b) == (Geom{0, 64, 64, 64}) && pixel(20, 20) == 0x405060; }));
	EXPECT_EQ(pixel(20, 63), 0x010203u) << "the outline's shadow from the colorset";
	dock.m.packet(M_CONFIG_INFO, fakewm::text_body(colorset_line(4, 0xff0000, 0)));
	dock.m.packet(M_CONFIG_INFO, fakewm::text_body(colorset_line(5, 0x102030, 0x040506)));
	EXPECT_TRUE(s.until([&] { return pixel(20, 20) == 0x102030 && pixel(20, 63) == 0x040506; }))
		<< std::hex << pixel(20, 20);
	dock.m.packet(M_CONFIG_INFO, fakewm::text_body(colorset_line(4, 0x00ff00, 0)));
	// A round trip through the dock: a click answered after the line was read.
	s.pointer("mousemove " + dock.at(32, 32) + " click 1");
	EXPECT_EQ(dock.m.next_text(), "Exec true");
	EXPECT_EQ(pixel(20, 20), 0x102030u);
}

// A colorset number the library refuses counts as none: the button is drawn in the plain default background
// (black, as without the line).
TEST(DockRun, ARefusedColorsetDrawsThePlainBackground)
{
	Screen s;
	Dock dock(s, std::vector<std::string>{"*TarqWharfColorset 10000"} + buttons(1), "dock_refused.err");
	Window b = dock.button(0);
	auto pixel = [&](int x, int y) { return button_pixel(s.d, b, x, y); };
	EXPECT_TRUE(s.until([&] { return s.geom(b) == (Geom{0, 0, 64, 64}) && pixel(20, 20) == 0; }))
		<< std::hex << pixel(20, 20) << dock.m.err();
	EXPECT_EQ(dock.m.err(),
		"[tarqlibs][AllocColorset]: ERROR -- colorset number 10000 is too big (the largest is 9999)\n");
	dock.m.packet(M_END_WINDOWLIST, {});
	EXPECT_EQ(dock.m.end(), 0);
}

TEST(DockRun, BrokenCommandPipeEndsTheDockNormally)
{
	Screen s;
	Dock dock(s, buttons(1), "dock_pipe.err");
	close(dock.m.from_module);
	dock.m.from_module = -1;
	s.pointer("mousemove " + dock.at(32, 32) + " click 1");
	EXPECT_EQ(dock.m.wait_exit(), 0) << "ended by SIGPIPE instead of through its own end";
}

// An XPM picture whose pixel (x, y) is the colour letter pick(x, y) returns: r red, g green, b blue, . transparent.
std::string xpm(int w, int h, const std::function<char(int, int)> &pick)
{
	std::string t = "/* XPM */\nstatic char *p[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
		" 4 1\",\n\"r c #ff0000\",\n\"g c #00ff00\",\n\"b c #0000ff\",\n\". c None\",\n";
	for (int y = 0; y < h; y++)
	{
		t += "\"";
		for (int x = 0; x < w; x++)
		{
			t += pick(x, y);
		}
		t += y + 1 < h ? "\",\n" : "\"};\n";
	}
	return t;
}

TEST(DockRun, PicturesAndIcons)
{
	Screen s;
	std::string dir = tarq_test::make_temp_dir("wharf-pictures");
	tarq_test::write_file(dir + "/red48.xpm", xpm(48, 48, [](int, int) { return 'r'; }));
	tarq_test::write_file(dir + "/wide.xpm", xpm(100, 80, [](int x, int) { return x < 64 ? 'r' : 'b'; }));
	tarq_test::write_file(dir + "/bits.xbm",
		"#define bits_width 8\n#define bits_height 8\nstatic unsigned char bits_bits[] = {\n"
		"0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff};\n");
	tarq_test::write_file(dir + "/big.xpm", xpm(100, 100, [](int x, int y) { return x < 10 && y < 10 ? 'g' : 'b'; }));
	tarq_test::write_file(dir + "/blue40.xpm", xpm(40, 40, [](int, int) { return 'b'; }));
	tarq_test::write_file(dir + "/green20.xpm", xpm(20, 20, [](int, int) { return 'g'; }));
	tarq_test::write_file(dir + "/dot10.xpm",
		xpm(10, 10, [](int x, int y) { return x >= 2 && x < 8 && y >= 2 && y < 8 ? 'r' : '.'; }));
	struct
	{
		const char *name;
		std::vector<std::string> lines;
		Geom second_button;
		std::vector<std::array<int, 2>> points;
		std::vector<unsigned long> want;
	} cases[] = {
		{"a 48 x 48 background makes 48 x 48 buttons", {"*TarqWharfTextureType 128", "*TarqWharfPixmap red48.xpm"},
			{0, 48, 48, 48}, {{20, 20}}, {0xff0000}},
		{"a large background with ForceSize is cut to its top-left 64 x 64",
			{"*TarqWharfTextureType 128", "*TarqWharfPixmap wide.xpm", "*TarqWharfForceSize"}, {0, 64, 64, 64},
			{{20, 20}, {55, 20}}, {0xff0000, 0xff0000}},
		{"without ForceSize the background's size is the button's",
			{"*TarqWharfTextureType 128", "*TarqWharfPixmap wide.xpm"}, {0, 80, 100, 80}, {{20, 20}, {80, 20}},
			{0xff0000, 0x0000ff}},
		{"a one-bit background is refused for the solid colour",
			{"*TarqWharfTextureType 128", "*TarqWharfPixmap bits.xbm", "*TarqWharfBgColor #123456"}, {0, 64, 64, 64},
			{{20, 20}}, {0x123456}},
		{"an icon larger than the button shows its top-left part at the origin",
			{"*TarqWharfBgColor black", "*TarqWharf big big.xpm Exec true"}, {0, 64, 64, 64}, {{5, 5}, {30, 30}},
			{0x00ff00, 0x0000ff}},
		{"three icons centred over each other, the last on top",
			{"*TarqWharfBgColor black", "*TarqWharfNoBorder", "*TarqWharf three blue40.xpm,green20.xpm,dot10.xpm Exec true"},
			{0, 64, 64, 64}, {{5, 5}, {12, 12}, {22, 22}, {28, 28}, {31, 31}, {51, 51}, {52, 52}},
			{0x000000, 0x0000ff, 0x00ff00, 0x00ff00, 0xff0000, 0x0000ff, 0x000000}},
	};
	for (auto &c : cases)
	{
		std::vector<std::string> lines = {"ImagePath " + dir};
		lines.insert(lines.end(), c.lines.begin(), c.lines.end());
		bool has_icons = c.lines.back().rfind("*TarqWharf ", 0) == 0;
		if (!has_icons)
		{
			lines.push_back("*TarqWharf first nil Exec true");
		}
		lines.push_back("*TarqWharf second nil Exec true");
		Dock dock(s, lines, "dock_pictures.err");
		EXPECT_EQ(dock.m.err(), "") << c.name;
		Window second = dock.button(1);
		EXPECT_TRUE(s.until([&] { return s.geom(second) == c.second_button; })) << c.name << " " << s.geom(second);
		Window first = dock.button(0);
		Geom g = s.geom(first);
		XImage *im = XGetImage(s.d, first, 0, 0, (unsigned)g.w, (unsigned)g.h, AllPlanes, ZPixmap);
		ASSERT_NE(im, nullptr) << c.name;
		for (size_t i = 0; i < c.points.size(); i++)
		{
			EXPECT_EQ(XGetPixel(im, c.points[i][0], c.points[i][1]) & 0xffffff, c.want[i])
				<< c.name << " at " << c.points[i][0] << "," << c.points[i][1];
		}
		XDestroyImage(im);
	}
}

// A client window of the test's own with a name, to be reported to the dock.
Window client(Screen &s, const char *name, int w, int h, long events = 0)
{
	Window c = XCreateSimpleWindow(s.d, s.root(), 0, 0, (unsigned)w, (unsigned)h, 0, 0, 0);
	XStoreName(s.d, c, name);
	XSelectInput(s.d, c, events);
	XMapWindow(s.d, c);
	XSync(s.d, False);
	return c;
}

bool got_delete(Screen &s, Window w)
{
	XEvent ev;
	while (XCheckTypedWindowEvent(s.d, w, ClientMessage, &ev))
	{
		if ((Atom)ev.xclient.data.l[0] == XInternAtom(s.d, "WM_DELETE_WINDOW", False))
		{
			return true;
		}
	}
	return false;
}

TEST(DockRun, SwallowsMappedWindowsAndClosesThemAtTheEnd)
{
	Screen s;
	Window mod = client(s, "modwin", 30, 30);
	Window big = client(s, "bigwin", 100, 30, ButtonPressMask);
	Window other = client(s, "otherwin", 100, 30);
	Window late = client(s, "latewin", 20, 20);
	{
		Dock dock(s, {"*TarqWharf m nil Swallow \"modwin\" Module TarqX", "*TarqWharf big nil MaxSwallow \"bigwin\" true",
						 "*TarqWharf o nil Swallow \"otherwin\" true", "*TarqWharf o nil Exec clicked",
						 "*TarqWharf l nil Swallow \"latewin\" true"},
			"dock_swallow.err");
		EXPECT_EQ(dock.startup, (std::vector<std::string>{"SET_MASK 135099394", "Send_ConfigInfo *TarqWharf",
						"Module TarqX", "Exec true", "Exec true", "Exec true", "Send_WindowList",
						"NOP FINISHED STARTUP"}));
		dock.m.packet(M_WINDOW_NAME, fakewm::text_body("modwin", mod));
		dock.m.packet(M_RES_CLASS, fakewm::text_body("bigwin", big));
		dock.m.packet(M_RES_NAME, fakewm::text_body("otherwin", other));
		// A window reported by name but never mapped after that stays where it is.
		dock.m.packet(M_WINDOW_NAME, fakewm::text_body("latewin", late));
		dock.m.packet(M_END_WINDOWLIST, {});
		for (Window w : {mod, big, other})
		{
			dock.m.packet(M_MAP, {w, 0, 0});
		}
		ASSERT_TRUE(s.until([&] { return s.parent(other) == dock.win && s.parent(big) == dock.win; }));
		EXPECT_TRUE(s.until([&] { return s.geom(big) == (Geom{0, 64 + 17, 64, 30}); })) << s.geom(big);
		EXPECT_TRUE(s.until([&] { return s.geom(other) == (Geom{8, 128 + 8, 48, 48}); })) << s.geom(other);
		EXPECT_EQ(s.parent(late), s.root());
		// A swallowed button with an action takes the clicks; one without leaves them to the application.
		s.pointer("mousemove " + dock.at(32, 150) + " click 1");
		EXPECT_EQ(dock.m.next_text(), "Exec clicked");
		s.pointer("mousemove " + dock.at(32, 96) + " click 1");
		XEvent ev;
		EXPECT_TRUE(s.until([&] { return XCheckTypedWindowEvent(s.d, big, ButtonPress, &ev); }));
		EXPECT_EQ(dock.m.end(), 0);
	}
	EXPECT_TRUE(s.until([&] { return got_delete(s, other); }));
	EXPECT_TRUE(got_delete(s, big));
	EXPECT_FALSE(got_delete(s, mod)) << "a module is not asked to close";
	EXPECT_FALSE(got_delete(s, late));
	// The swallowed windows went with the dock's window; the one left out is still there.
	EXPECT_TRUE(s.viewable(late));
	XDestroyWindow(s.d, late);
}

// The dock's closing messages are still unread by the server when the dock's connection ends and the
// server has an event for it: the server then drops the connection with what it had not read, so a
// dock that ends without waiting for the server loses them and the application lives on.
TEST(DockRun, ClosesTheSwallowedWindowEvenWhenTheServerReadsItsLastRequestsLate)
{
	Screen s;
	Window app = client(s, "appwin", 100, 30);
	Dock dock(s, {"*TarqWharf a nil Swallow \"appwin\" true"}, "dock_late.err");
	dock.m.packet(M_WINDOW_NAME, fakewm::text_body("appwin", app));
	dock.m.packet(M_END_WINDOWLIST, {});
	dock.m.packet(M_MAP, {app, 0, 0});
	ASSERT_TRUE(s.until([&] { return s.parent(app) == dock.win; })) << dock.m.err();
	// While the test holds the server, the server reads nothing from the dock.
	XGrabServer(s.d);
	XSync(s.d, False);
	close(dock.m.to_module);
	dock.m.to_module = -1;
	// A dock that waits for the server cannot end before the grab is released; the wait is for one
	// that ends without waiting.
	dock.m.wait_exit(2000);
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	ev.xclient.type = ClientMessage;
	ev.xclient.window = dock.win;
	ev.xclient.message_type = XInternAtom(s.d, "TARQ_TEST_NOTHING", False);
	ev.xclient.format = 32;
	XSendEvent(s.d, dock.win, False, 0, &ev);
	XUngrabServer(s.d);
	XSync(s.d, False);
	EXPECT_TRUE(s.until([&] { return got_delete(s, app); }));
	EXPECT_EQ(dock.m.wait_exit(), 0) << dock.m.err();
}

} // namespace
