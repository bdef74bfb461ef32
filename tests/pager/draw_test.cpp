// Pager drawing on a real server: desk layout after a resize, miniatures and their desks, drags into commands,
// balloons, the icon name and colorsets; and the drop mapping, label formats and balloon placement alone.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "pager.h"
#include "pager_label.h"
#include "pager_layout.h"
#include "pixels.h"
#include "test_files.h"
#include "x_tree.h"
#include "xserver.h"

namespace {

using V = std::vector<std::string>;

TEST(PagerDrop, InverseMapping)
{
	struct Case
	{
		int p, win, n, vsize, page, view, ok, want;
	} cases[] = {
		// Desk pixel (50, 30) of a 122x98 desk with 3x3 pages of 1280x1024: the boundary pixels are taken out.
		{50, 122, 2, 3840, 1280, 0, 1, 1568},
		{30, 98, 2, 3072, 1024, 0, 1, 960},
		// Relative to a viewport on the second page.
		{50, 122, 2, 3840, 1280, 1280, 1, 288},
		// A window with no room for its pages maps nothing.
		{1, 2, 2, 3840, 1280, 0, 0, -7},
		{0, 0, 0, 1280, 1280, 0, 0, -7},
	};
	for (const Case &c : cases)
	{
		int got = -7;
		EXPECT_EQ(pager_unmap(c.p, c.win, c.n, c.vsize, c.page, c.view, &got), c.ok) << c.p << " in " << c.win;
		EXPECT_EQ(got, c.want) << c.p << " in " << c.win;
	}
	// Forward and back agree on page starts.
	EXPECT_EQ(pager_map(1568, 122, 2, 3840, 1280), 50);
}

TEST(PagerLabel, FormatExpansion)
{
	PagerWindow t;
	memset(&t, 0, sizeof(t));
	t.window_name = (char *)"xterm";
	t.res_class = (char *)"XTerm";
	t.icon_name = (char *)"";
	struct Case
	{
		const char *fmt, *want;
	} cases[] = {
		{"%t (%c)", "xterm (XTerm)"}, {"%z", ""}, {"100%", "100%"}, {"%%", "%"}, {"%i%r<", "<"}, {"", ""},
	};
	for (const Case &c : cases)
	{
		char *got = GetBalloonLabel(&t, c.fmt);
		EXPECT_STREQ(got, c.want) << c.fmt;
		free(got);
	}
}

TEST(PagerBalloon, Placement)
{
	struct Case
	{
		const char *what;
		int ox, oy, vw, vh, width, height, yoffset, rx, ry;
	} cases[] = {
		{"centred, two pixels below", 500, 500, 40, 30, 20, 15, 3, 509, 532},
		{"above with a negative offset", 500, 500, 40, 30, 20, 15, -3, 509, 481},
		{"at the bottom: mirrored above", 500, 1000, 40, 20, 20, 15, 3, 509, 981},
		{"at the top: mirrored below", 500, 10, 40, 20, 20, 15, -30, 509, 59},
		{"off the right: pulled in", 1270, 500, 20, 20, 50, 15, 3, 1226, 522},
		{"off the left: starts at 2", 0, 500, 20, 20, 50, 15, 3, 2, 522},
	};
	for (const Case &c : cases)
	{
		int rx, ry;
		pager_balloon_place(c.ox, c.oy, c.vw, c.vh, c.width, c.height, 1, c.yoffset, 1280, 1024, &rx, &ry);
		EXPECT_EQ(rx, c.rx) << c.what;
		EXPECT_EQ(ry, c.ry) << c.what;
	}
}

// A window configuration body: client w on desk, frame at x, y of size width x height, movable, maybe sticky.
std::vector<unsigned long> window_body(Window w, int desk, int x, int y, int width, int height, bool sticky = false)
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	auto put = [&](int off, long v) { memcpy((char *)b.data() + off, &v, sizeof(v)); };
	put(CWP_W, (long)w);
	put(CWP_FRAME, (long)w + 1);
	put(CWP_FRAME_X, x);
	put(CWP_FRAME_Y, y);
	put(CWP_FRAME_WIDTH, width);
	put(CWP_FRAME_HEIGHT, height);
	put(CWP_DESK, desk);
	uint32_t flags[CWF_WORDS] = {};
	cwf_set(flags, CWF_IS_STICKY_ACROSS_DESKS, sticky ? 1 : 0);
	memcpy((char *)b.data() + CWP_FLAGS, flags, sizeof(flags));
	uint32_t actions = CWA_IS_MOVABLE;
	memcpy((char *)b.data() + CWP_ALLOWED_ACTIONS, &actions, sizeof(actions));
	return b;
}

struct PagerDraw : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("pagerdraw");
	Display *d = nullptr;

	void SetUp() override
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		ASSERT_NE(d, nullptr);
	}
	void TearDown() override
	{
		auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (pager() != None && std::chrono::steady_clock::now() < end_at)
		{
			XSync(d, False);
		}
		XCloseDisplay(d);
	}

	std::vector<Window> children(Window w)
	{
		return tarq_test::children_of(d, w);
	}

	Window pager()
	{
		for (Window k : children(DefaultRootWindow(d)))
		{
			XClassHint ch;
			XWindowAttributes wa;
			if (!XGetClassHint(d, k, &ch))
			{
				continue;
			}
			bool ours = std::string(ch.res_class) == "TarqPager";
			XFree(ch.res_name);
			XFree(ch.res_class);
			if (ours && XGetWindowAttributes(d, k, &wa) && wa.map_state == IsViewable)
			{
				return k;
			}
		}
		return None;
	}

	Window start(fakewm::Module &m, const V &lines)
	{
		for (int i = 0; i < 3; i++)
		{
			m.next_text();
		}
		m.config(lines);
		EXPECT_EQ(m.next_text(), "Send_WindowList");
		EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
		return wait_for([&] { return pager() != None; }) ? pager() : None;
	}

	// Polls on round trips until the condition holds (bounded); whether it did.
	bool wait_for(const std::function<bool()> &ok)
	{
		auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (std::chrono::steady_clock::now() < end_at)
		{
			XSync(d, False);
			if (ok())
			{
				return true;
			}
		}
		return false;
	}

	// The desk window of desk index i (the only child of the i-th label window).
	Window desk(Window p, size_t i)
	{
		auto labels = children(p);
		if (i >= labels.size())
		{
			return None;
		}
		auto k = children(labels[i]);
		return k.size() == 1 ? k[0] : None;
	}

	std::string geometry(Window w)
	{
		Window root;
		int x, y;
		unsigned gw, gh, bw, depth;
		if (!XGetGeometry(d, w, &root, &x, &y, &gw, &gh, &bw, &depth))
		{
			return "gone";
		}
		return std::to_string(gw) + "x" + std::to_string(gh) + (x >= 0 ? "+" : "") + std::to_string(x) +
			(y >= 0 ? "+" : "") + std::to_string(y);
	}

	// Geometries of a desk window's children after its page highlight (the first child).
	V minis(Window deskw)
	{
		V out;
		auto k = children(deskw);
		for (size_t i = 1; i < k.size(); i++)
		{
			out.push_back(geometry(k[i]));
		}
		return out;
	}

	void xdotool(const std::string &args)
	{
		int status = 0;
		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}

	V frames(fakewm::Module &m, size_t count)
	{
		V got;
		while (got.size() < count)
		{
			std::string t = m.next_text(3000);
			if (t.empty() || t == "(none)")
			{
				break;
			}
			got.push_back(t);
		}
		return got;
	}

	std::string icon_name(Window w)
	{
		char *name = nullptr;
		std::string got = "(none)";
		if (XGetIconName(d, w, &name) && name != nullptr)
		{
			got = name;
			XFree(name);
		}
		return got;
	}
};

// The window manager's line for colorset 5 with the background pixel bg (hex) on a true-colour screen.
std::string colorset_line(const std::string &bg)
{
	return "Colorset 5 0 " + bg + " ffffff 5f5f5f 0 0 0 0 0 64 0 0 0 0 0 0 0 0 0 64";
}

const std::string pager_path = std::string(TARQ_BUILD_DIR) + "/modules/TarqPager";
const V bottom_right = {"*TarqPagerFont none", "*TarqPagerGeometry -0-0"};

TEST_F(PagerDraw, MiniaturesFollowTheirDesk)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 1280, 1024));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"41x33+0+0"}; })) << minis(desk(p, 0)).size();
	Window mini = children(desk(p, 0)).back();
	m.packet(M_CONFIGURE_WINDOW, window_body(0x400001, 2, 0, 0, 1280, 1024));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 2)) == V{"41x33+0+0"}; }));
	EXPECT_EQ(minis(desk(p, 0)), V{});
	// The same X window is re-parented, not made again.
	EXPECT_EQ(children(desk(p, 2)).back(), mini);
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerDraw, DragsBecomeCommands)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 200, 200));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"7x7+0+0"}; }));
	std::string id = std::to_string(p);
	// Onto another desk: the drop is mapped back past the page boundary pixels.
	xdotool("mousemove --window " + id + " 3 3 mousedown 2 mousemove --window " + id +
		" 100 20 mousemove --window " + id + " 299 33 mouseup 2");
	EXPECT_EQ(frames(m, 3), (V{"Silent MoveToDesk 0 2", "Silent Move +1568p +960p", "Silent Raise"}));
	EXPECT_TRUE(m.quiet_for(200)) << "no focus command for a window on another desk";
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 2)).size() == 1; }));
	// Back from desk 2 onto the current desk (lifted one boundary pixel right of its naive place): moved first, then its desk changes, then it gets the focus.
	m.packet(M_CONFIGURE_WINDOW, window_body(0x400001, 2, 1568, 960, 200, 200));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 2)) == V{"8x8+49+30"}; })) << minis(desk(p, 2))[0];
	xdotool("mousemove --window " + id + " 298 33 mousedown 2 mousemove --window " + id +
		" 200 20 mousemove --window " + id + " 13 13 mouseup 2");
	EXPECT_EQ(frames(m, 4), (V{"Silent Move +352p +320p", "Silent Raise", "Silent MoveToDesk 0 0",
								"Silent FlipFocus NoWarp"}));
	// A click without motion moves nothing and puts the miniature back.
	m.packet(M_CONFIGURE_WINDOW, window_body(0x400001, 0, 0, 0, 200, 200));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"7x7+0+0"}; }));
	xdotool("mousemove --window " + id + " 3 3 click 2");
	EXPECT_EQ(frames(m, 2), (V{"Silent Raise", "Silent FlipFocus NoWarp"}));
	EXPECT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"7x7+0+0"}; }));
	// Out of the pager: handed over to the window manager.
	xdotool("mousemove --window " + id + " 3 3 mousedown 2 mousemove --window " + id +
		" 20 20 mousemove --window " + id + " 20 -20");
	EXPECT_EQ(frames(m, 2), (V{"Silent Raise", "Silent Move Pointer"}));
	xdotool("mouseup 2");
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerDraw, BalloonUnderTheMiniature)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	V lines = bottom_right;
	lines.push_back("*TarqPagerBalloons");
	Window p = start(m, lines);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 200, 200));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"7x7+0+0"}; }));
	xdotool("mousemove 0 0");
	xdotool("mousemove --window " + std::to_string(p) + " 3 3");
	Window balloon = None;
	XWindowAttributes wa;
	ASSERT_TRUE(wait_for([&] {
		for (Window k : children(DefaultRootWindow(d)))
		{
			if (XGetWindowAttributes(d, k, &wa) && wa.override_redirect && wa.map_state == IsViewable)
			{
				balloon = k;
				return true;
			}
		}
		return false;
	}));
	XWindowAttributes pa;
	ASSERT_TRUE(XGetWindowAttributes(d, p, &pa));
	EXPECT_EQ(wa.y, 935);
	// Centred: the middle of the outer balloon is the middle of the miniature.
	EXPECT_EQ(wa.x, pa.x + 7 / 2 - wa.width / 2 - wa.border_width);
	xdotool("mousemove 0 0");
	EXPECT_TRUE(wait_for([&] { return XGetWindowAttributes(d, balloon, &wa) && wa.map_state == IsUnmapped; }));
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerDraw, IconNameNamesTheDesk)
{
	fakewm::Module m(pager_path, {"0", "1"}, dir + "/err");
	Window p = start(m, {"*TarqPagerLabel 1 Mail"});
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	EXPECT_TRUE(wait_for([&] { return icon_name(p) == "Desk 0"; })) << icon_name(p);
	m.packet(M_NEW_DESK, {1});
	EXPECT_TRUE(wait_for([&] { return icon_name(p) == "Mail"; })) << icon_name(p);
	m.packet(M_NEW_DESK, {3});
	EXPECT_TRUE(wait_for([&] { return icon_name(p) == "GotoDesk 3"; })) << icon_name(p);
	EXPECT_EQ(m.end(), 0);
}

// The current desk's label shows in the highlight's colours on the highlight, whether the labels are shaped to it
// or not: with the default colours white text on black.
TEST_F(PagerDraw, TheCurrentDesksLabelIsReadable)
{
	for (const char *shape : {"*TarqPagerNoShapeLabels", "*TarqPagerShapeLabels"})
	{
		SCOPED_TRACE(shape);
		fakewm::Module m(pager_path, {"0", "1"}, dir + "/err");
		Window p = start(m, {"*TarqPagerFont fixed", "*TarqPagerGeometry -0-0", shape});
		ASSERT_NE(p, None);
		for (unsigned long desk : {0ul, 1ul})
		{
			m.packet(M_NEW_DESK, {desk});
			Window label = children(p).at(desk);
			XWindowAttributes wa;
			ASSERT_TRUE(XGetWindowAttributes(d, label, &wa));
			// fixed: 13 pixels high, the strip 2 more
			auto count = [&](unsigned long rgb) {
				int n = 0;
				for (unsigned long px : tarq_test::pixels24(d, label, wa.width, 15))
					n += px == rgb;
				return n;
			};
			// the strip mostly the black highlight, the text in white on it
			EXPECT_TRUE(wait_for([&] { return count(0x000000) > count(0xffffff) && count(0xffffff) > 0; }))
				<< "desk " << desk << ": black " << count(0x000000) << ", white " << count(0xffffff);
		}
		EXPECT_EQ(m.end(), 0);
	}
}

TEST_F(PagerDraw, ResizeLaysOutAgain)
{
	fakewm::Module m(pager_path, {"0", "1"}, dir + "/err");
	Window p = start(m, {"*TarqPagerFont none"});
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	xdotool("windowsize " + std::to_string(p) + " 301 100");
	// the last of the layout's changes: the desks are resized one after the other, and the second one's could
	// still be on its way when the first showed
	auto first_child = [&](Window w) {
		std::vector<Window> k = children(w);
		return k.empty() ? std::string() : geometry(k[0]);
	};
	ASSERT_TRUE(wait_for([&] {
		return geometry(desk(p, 0)) == "149x98-1-1" && geometry(desk(p, 1)) == "149x98-1-1" &&
		       first_child(desk(p, 0)) == "49x32+0+0" && first_child(desk(p, 1)) == "49x32-32768-32768";
	})) << geometry(desk(p, 0)) << " " << geometry(desk(p, 1));
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(d, p, &hints, &supplied));
	EXPECT_EQ(hints.width_inc, 6);
	EXPECT_EQ(hints.height_inc, 3);
	EXPECT_EQ(hints.base_width, 5);
	EXPECT_EQ(hints.base_height, 2);
	EXPECT_EQ(hints.min_width, 5);
	EXPECT_EQ(hints.min_height, 2);
	EXPECT_EQ(geometry(desk(p, 1)), "149x98-1-1");
	EXPECT_EQ(geometry(children(desk(p, 0))[0]), "49x32+0+0");
	EXPECT_EQ(geometry(children(desk(p, 1))[0]), "49x32-32768-32768");
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerDraw, ColorsetChangesRepaint)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	m.next_text();
	m.next_text();
	m.next_text();
	m.config({"*TarqPagerFont none", "*TarqPagerGeometry -0-0", colorset_line("ff0000"), "*TarqPagerColorset * 5"});
	EXPECT_EQ(m.next_text(), "Send_WindowList");
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	ASSERT_TRUE(wait_for([&] { return pager() != None; }));
	Window p = pager();
	EXPECT_TRUE(wait_for([&] { return tarq_test::pixel_at(d, p, 60, 50) == 0xff0000; }))
		<< std::hex << tarq_test::pixel_at(d, p, 60, 50);
	m.packet(M_CONFIG_INFO, fakewm::text_body(colorset_line("0000ff")));
	EXPECT_TRUE(wait_for([&] { return tarq_test::pixel_at(d, p, 60, 50) == 0x0000ff; }))
		<< std::hex << tarq_test::pixel_at(d, p, 60, 50);
	EXPECT_EQ(m.end(), 0);
}


TEST_F(PagerDraw, MiniaturesStackAsTheWindows)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 400, 400));
	m.packet(M_ADD_WINDOW, window_body(0x500001, 0, 100, 100, 400, 400));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)).size() == 2; }));
	auto kids = children(desk(p, 0));
	Window a = kids[1], b = kids[2];
	// Restack packets list the windows top first; the desk window's children run bottom first.
	m.packet(M_RESTACK, {0x400001, 0x400002, 0, 0x500001, 0x500002, 0});
	EXPECT_TRUE(wait_for([&] { return children(desk(p, 0)) == std::vector<Window>{kids[0], b, a}; }));
	m.packet(M_RESTACK, {0x500001, 0x500002, 0, 0x400001, 0x400002, 0});
	EXPECT_TRUE(wait_for([&] { return children(desk(p, 0)) == std::vector<Window>{kids[0], a, b}; }));
	EXPECT_EQ(m.end(), 0);
}

// The miniature of a frame on the one page of a 1280x1024 desk shown 41x33.
std::string mini_geometry(int x, int y, int width, int height)
{
	int px, py, pw, ph;
	pager_calc_axis(0, x, width, 1280, 1280, 41, 3, &px, &pw);
	pager_calc_axis(0, y, height, 1024, 1024, 33, 3, &py, &ph);
	return std::to_string(pw) + "x" + std::to_string(ph) + "+" + std::to_string(px) + "+" + std::to_string(py);
}

// A burst of windows, some of them gone again before the pager is drawn: the desk shows the miniatures of those
// left, bottom first in the order the windows came, each where its window is, and one added after the last went
// goes on top.
TEST_F(PagerDraw, ABurstOfWindowsLeavesTheMiniaturesInTheirOrderAndPlaces)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	V want;
	// 64-pixel steps are two pixels of the 41x33 desk view: every window of the 20 x 10 grid has a place of its own
	for (int i = 0; i < 200; i++)
	{
		Window w = 0x400000 + 0x10 * (Window)i;
		m.packet(M_ADD_WINDOW, window_body(w, 0, (i % 20) * 64, (i / 20) * 64, 64, 64));
		if (i % 3 == 1)
			m.packet(M_DESTROY_WINDOW, {w, w + 1, 0});
	}
	m.packet(M_ADD_WINDOW, window_body(0x900000, 0, 640, 512, 128, 128));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)).size() == 134; })) << minis(desk(p, 0)).size();
	V got = minis(desk(p, 0));
	std::vector<std::string> expect;
	for (int i = 0; i < 200; i++)
	{
		if (i % 3 == 1)
			continue;
		expect.push_back(mini_geometry((i % 20) * 64, (i / 20) * 64, 64, 64));
	}
	expect.push_back(mini_geometry(640, 512, 128, 128));
	EXPECT_EQ(got, expect);
	EXPECT_EQ(m.end(), 0);
}

// The pointer entering a miniature focuses its window, also when the miniature was made again for a window that
// went to a desk not shown and came back, and among windows gone.
TEST_F(PagerDraw, EnteringAMiniatureFocusesItsWindowAfterItsMiniatureWasMadeAgain)
{
	// the pointer away from where the pager comes, so that only the moves below enter its miniatures
	xdotool("mousemove 0 0");
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	V lines = bottom_right;
	lines.push_back("*TarqPagerSloppyFocus");
	Window p = start(m, lines);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 200, 200));
	m.packet(M_ADD_WINDOW, window_body(0x500001, 0, 0, 512, 200, 200));
	m.packet(M_ADD_WINDOW, window_body(0x600001, 0, 640, 512, 200, 200));
	m.packet(M_CONFIGURE_WINDOW, window_body(0x400001, 9, 0, 0, 200, 200));
	m.packet(M_DESTROY_WINDOW, {0x500001, 0x500002, 0});
	m.packet(M_CONFIGURE_WINDOW, window_body(0x400001, 0, 0, 0, 200, 200));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"7x7+20+16", "7x7+0+0"}; })) << minis(desk(p, 0)).size();
	struct Case
	{
		const char *what;
		int x, y; // in the pager window
		unsigned long window;
	} cases[] = {
		{"the window whose miniature was made again", 3, 3, 0x400001},
		{"a window beside one gone", 23, 19, 0x600001},
	};
	for (const Case &c : cases)
	{
		xdotool("mousemove 0 0");
		xdotool("mousemove --window " + std::to_string(p) + " " + std::to_string(c.x) + " " + std::to_string(c.y));
		fakewm::Frame f;
		ASSERT_TRUE(m.next(&f)) << c.what;
		EXPECT_EQ(f.text, "Silent FlipFocus NoWarp") << c.what;
		EXPECT_EQ(f.window, c.window) << c.what;
	}
	xdotool("mousemove 0 0");
	EXPECT_EQ(m.end(), 0);
}

// What the screen shows of the pager p: its pixels read from the root.
std::vector<unsigned long> shown(Display *d, Window p)
{
	Window root;
	int x, y;
	unsigned w, h, bw, depth;
	std::vector<unsigned long> out;
	if (!XGetGeometry(d, p, &root, &x, &y, &w, &h, &bw, &depth))
	{
		return out;
	}
	XImage *img = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
	if (img == nullptr)
	{
		return out;
	}
	for (unsigned r = 0; r < h; r++)
	{
		for (unsigned c = 0; c < w; c++)
		{
			out.push_back(XGetPixel(img, (int)c, (int)r) & 0xffffff);
		}
	}
	XDestroyImage(img);
	return out;
}

int map_state(Display *d, Window w)
{
	XWindowAttributes wa;
	return XGetWindowAttributes(d, w, &wa) ? wa.map_state : -1;
}

// A pager that is wholly covered takes its desks down, and windows that come, go and move meanwhile change nothing
// that shows; once any of it shows, its desks are up again and it shows what a pager that was never covered
// shows after the same packets. A pager only half covered keeps its desks up.
TEST_F(PagerDraw, ACoveredPagerShowsWhatChangedMeanwhileOnceUncovered)
{
	fakewm::Module covered(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(covered, {"*TarqPagerFont none", "*TarqPagerGeometry +0+0"});
	ASSERT_NE(p, None);
	fakewm::Module seen(pager_path, {"0", "3"}, dir + "/err2");
	Window q = None;
	for (int i = 0; i < 3; i++)
	{
		seen.next_text();
	}
	seen.config({"*TarqPagerFont none", "*TarqPagerGeometry +0+300"});
	EXPECT_EQ(seen.next_text(), "Send_WindowList");
	EXPECT_EQ(seen.next_text(), "NOP FINISHED STARTUP");
	ASSERT_TRUE(wait_for([&] {
		for (Window k : children(DefaultRootWindow(d)))
		{
			if (k != p && map_state(d, k) == IsViewable && geometry(k).find("+0+300") != std::string::npos)
			{
				q = k;
			}
		}
		return q != None;
	}));
	auto both = [&](unsigned long type, const std::vector<unsigned long> &body) {
		covered.packet(type, body);
		seen.packet(type, body);
	};
	both(M_NEW_DESK, {0});
	for (int i = 0; i < 6; i++)
	{
		both(M_ADD_WINDOW, window_body(0x400000 + 0x10 * (Window)i, 0, i * 200, i * 150, 300, 300));
	}
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)).size() == 6 && minis(desk(q, 0)).size() == 6; }));
	ASSERT_TRUE(wait_for([&] { return shown(d, p) == shown(d, q); }));
	Window root;
	int px, py;
	unsigned pw, ph, bw, depth;
	ASSERT_TRUE(XGetGeometry(d, p, &root, &px, &py, &pw, &ph, &bw, &depth));
	XSetWindowAttributes attr;
	attr.override_redirect = True;
	attr.background_pixel = 0x00ff00;
	struct Case
	{
		const char *what;
		int x, y;
		unsigned w, h;
		int desks_under; // the desks' map state while covered
	} cases[] = {
		{"half covered", px + (int)pw / 2, py, pw, ph, IsViewable},
		{"wholly covered", px - 5, py - 5, pw + 10, ph + 10, IsUnmapped},
	};
	int round = 0;
	for (const Case &c : cases)
	{
		Window cover = XCreateWindow(d, DefaultRootWindow(d), c.x, c.y, c.w, c.h, 0, CopyFromParent, InputOutput,
			CopyFromParent, CWOverrideRedirect | CWBackPixel, &attr);
		XMapRaised(d, cover);
		if (c.desks_under == IsUnmapped)
		{
			EXPECT_TRUE(wait_for([&] { return map_state(d, desk(p, 0)) == IsUnmapped; })) << c.what;
		}
		// gone, moved and come while covered
		Window gone = 0x400000 + 0x10 * (Window)round;
		both(M_DESTROY_WINDOW, {gone, gone + 1, 0});
		both(M_CONFIGURE_WINDOW, window_body(0x400050, 0, 40 + 300 * round, 500, 300, 300));
		both(M_ADD_WINDOW, window_body(0x600000 + 0x10 * (Window)round, 0, 600, 100 + 200 * round, 400, 300));
		ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == minis(desk(q, 0)); })) << c.what;
		EXPECT_EQ(map_state(d, desk(p, 0)), c.desks_under) << c.what;
		XDestroyWindow(d, cover);
		EXPECT_TRUE(wait_for([&] { return map_state(d, desk(p, 0)) == IsViewable && shown(d, p) == shown(d, q); }))
			<< c.what;
		round++;
	}
	EXPECT_EQ(seen.end(), 0);
	EXPECT_EQ(covered.end(), 0);
}

TEST_F(PagerDraw, DropWithoutRoomForThePagesMovesNothing)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 3840, 3072));
	// 2 x 2 pixels per desk cannot show 3 x 3 pages with their boundary pixels.
	xdotool("windowsize " + std::to_string(p) + " 11 2");
	ASSERT_TRUE(wait_for([&] { return geometry(desk(p, 0)) == "2x2-1-1"; })) << geometry(desk(p, 0));
	V before = minis(desk(p, 0));
	ASSERT_EQ(before, V{"3x3+0+0"});
	std::string id = std::to_string(p);
	xdotool("mousemove --window " + id + " 0 0 mousedown 2 mousemove --window " + id +
		" 1 1 mousemove --window " + id + " 5 1 mouseup 2");
	EXPECT_TRUE(m.quiet_for(300));
	EXPECT_TRUE(wait_for([&] { return minis(desk(p, 0)) == before; })) << minis(desk(p, 0)).size();
	EXPECT_EQ(m.end(), 0);
}


TEST_F(PagerDraw, FocusHighlightsTheMiniature)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	auto body = window_body(0x400001, 0, 0, 0, 1280, 1024);
	unsigned long green = 0x00ff00;
	memcpy((char *)body.data() + CWP_BACK_PIXEL, &green, sizeof(green));
	m.packet(M_ADD_WINDOW, body);
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"41x33+0+0"}; }));
	Window mini = children(desk(p, 0)).back();
	EXPECT_TRUE(wait_for([&] { return tarq_test::pixel_at(d, mini, 20, 16) == 0x00ff00; }));
	// The focus packet brings the highlight colours; losing the focus gives the window its own colour back.
	m.packet(M_FOCUS_CHANGE, {0x400001, 0x400002, 0, 0xffffff, 0xff00ff});
	EXPECT_TRUE(wait_for([&] { return tarq_test::pixel_at(d, mini, 20, 16) == 0xff00ff; }))
		<< std::hex << tarq_test::pixel_at(d, mini, 20, 16);
	m.packet(M_FOCUS_CHANGE, {0, 0, 0, 0xffffff, 0xff00ff});
	EXPECT_TRUE(wait_for([&] { return tarq_test::pixel_at(d, mini, 20, 16) == 0x00ff00; }));
	// The flat border is drawn black around it.
	EXPECT_TRUE(wait_for([&] { return tarq_test::pixel_at(d, mini, 0, 16) == 0x000000; }));
	EXPECT_EQ(m.end(), 0);
}


TEST_F(PagerDraw, StickyWindowDropStaysOnTheScreen)
{
	fakewm::Module m(pager_path, {"0", "3"}, dir + "/err");
	Window p = start(m, bottom_right);
	ASSERT_NE(p, None);
	m.packet(M_NEW_DESK, {0});
	m.packet(M_ADD_WINDOW, window_body(0x400001, 0, 0, 0, 200, 200, true));
	ASSERT_TRUE(wait_for([&] { return minis(desk(p, 0)) == V{"7x7+0+0"}; }));
	std::string id = std::to_string(p);
	// Dropped over desk 2 at 1568,960: it stays on the current desk, 16 pixels inside the screen's right edge.
	xdotool("mousemove --window " + id + " 3 3 mousedown 2 mousemove --window " + id +
		" 100 20 mousemove --window " + id + " 299 33 mouseup 2");
	EXPECT_EQ(frames(m, 3), (V{"Silent Move +1264p +960p", "Silent Raise", "Silent FlipFocus NoWarp"}));
	EXPECT_TRUE(wait_for([&] { return minis(desk(p, 0)).size() == 1 && minis(desk(p, 2)).empty(); }));
	EXPECT_EQ(m.end(), 0);
}

} // namespace
