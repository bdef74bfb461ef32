// The pager window on a real server: size, position and hints, and the command lines that clicks, drags and keys send.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "xserver.h"

namespace {

using V = std::vector<std::string>;

struct PagerWindow : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("pagerwin");
	Display *d = nullptr;

	void SetUp() override
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		ASSERT_NE(d, nullptr);
	}
	void TearDown() override
	{
		// The server drops an ended pager's window when it sees the connection close: wait for that.
		auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (pager() != None && std::chrono::steady_clock::now() < end_at)
		{
			XSync(d, False);
		}
		EXPECT_EQ(pager(), None);
		XCloseDisplay(d);
	}

	// The mapped top-level window of class TarqPager, None when there is none.
	Window pager()
	{
		Window root, parent, *kids = nullptr;
		unsigned n = 0;
		Window found = None;
		if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n))
		{
			for (unsigned i = 0; i < n && found == None; i++)
			{
				XClassHint ch;
				XWindowAttributes wa;
				if (XGetClassHint(d, kids[i], &ch))
				{
					if (std::string(ch.res_class) == "TarqPager" && XGetWindowAttributes(d, kids[i], &wa) &&
						wa.map_state == IsViewable)
					{
						found = kids[i];
					}
					XFree(ch.res_name);
					XFree(ch.res_class);
				}
			}
			XFree(kids);
		}
		return found;
	}

	// Starts a pager with the configuration lines and waits until its window is viewable and its start-up done.
	Window start(fakewm::Module &m, const V &lines)
	{
		for (int i = 0; i < 3; i++)
		{
			m.next_text();
		}
		m.config(lines);
		EXPECT_EQ(m.next_text(), "Send_WindowList");
		EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
		auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		Window w = None;
		while (w == None && std::chrono::steady_clock::now() < end_at)
		{
			XSync(d, False);
			w = pager();
		}
		return w;
	}

	// Runs xdotool with the arguments.
	void xdotool(const std::string &args)
	{
		int status = 0;
		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}

	// The frames the module sends within a short quiet period after an action.
	V frames(fakewm::Module &m, size_t count)
	{
		V got;
		while (got.size() < count)
		{
			std::string t = m.next_text(3000);
			if (t.empty())
			{
				break;
			}
			got.push_back(t);
		}
		return got;
	}
};

const V four_desks_bottom_right = {"*TarqPagerFont none", "*TarqPagerGeometry -0-0"};

TEST_F(PagerWindow, SizePositionAndHints)
{
	fakewm::Module m(std::string(TARQ_BUILD_DIR) + "/modules/TarqPager", {"0", "3"}, dir + "/err");
	Window w = start(m, four_desks_bottom_right);
	ASSERT_NE(w, None);
	XWindowAttributes wa;
	ASSERT_TRUE(XGetWindowAttributes(d, w, &wa));
	EXPECT_EQ(wa.width, 491);
	EXPECT_EQ(wa.height, 98);
	EXPECT_EQ(wa.x, 789);
	EXPECT_EQ(wa.y, 926);
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(d, w, &hints, &supplied));
	EXPECT_EQ(hints.width_inc, 12);
	EXPECT_EQ(hints.height_inc, 3);
	EXPECT_EQ(hints.base_width, 11);
	EXPECT_EQ(hints.base_height, 2);
	EXPECT_EQ(hints.win_gravity, SouthEastGravity);
	EXPECT_TRUE(hints.flags & USPosition);
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerWindow, ConfiguredSizes)
{
	struct Case
	{
		V args, lines;
		int w, h;
	} cases[] = {
		{{"0", "3"}, {"*TarqPagerFont none", "*TarqPagerGeometry 300x100"}, 299, 98},
		{{"0", "3"}, {"*TarqPagerFont none", "*TarqPagerColumns 3"}, 368, 197},
		{{"2"}, {"*TarqPagerFont none", "*TarqPagerDeskTopScale 16"}, 242, 194},
		// A scale below 1 is refused like an unreadable number: the default scale stays.
		{{"2"}, {"*TarqPagerFont none", "*TarqPagerDeskTopScale 0"}, 122, 98},
		{{"2"}, {"*TarqPagerFont none", "*TarqPagerDeskTopScale -3"}, 122, 98},
		{{"2"}, {"*TarqPagerFont none", "DesktopSize 0 0"}, 40, 32},
	};
	for (const Case &c : cases)
	{
		fakewm::Module m(std::string(TARQ_BUILD_DIR) + "/modules/TarqPager", c.args, dir + "/err");
		Window w = start(m, c.lines);
		ASSERT_NE(w, None);
		XWindowAttributes wa;
		ASSERT_TRUE(XGetWindowAttributes(d, w, &wa));
		EXPECT_EQ(wa.width, c.w) << c.lines[1];
		EXPECT_EQ(wa.height, c.h) << c.lines[1];
		EXPECT_EQ(m.end(), 0);
		auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (pager() != None && std::chrono::steady_clock::now() < end_at)
		{
			XSync(d, False);
		}
	}
}

TEST_F(PagerWindow, ClicksSwitchDesksAndPages)
{
	fakewm::Module m(std::string(TARQ_BUILD_DIR) + "/modules/TarqPager", {"0", "3"}, dir + "/err");
	Window w = start(m, four_desks_bottom_right);
	ASSERT_NE(w, None);
	std::string id = std::to_string(w);
	// A viewport drag from the first page: the press scrolls at once, the motion waits for the reply, the release sends the rest.
	xdotool("mousemove --window " + id + " 61 49 mousedown 3");
	EXPECT_EQ(frames(m, 2), (V{"Scroll 1290p 1034p", "Send_Reply ScrollDone"}));
	xdotool("mousemove --window " + id + " 101 81");
	EXPECT_TRUE(m.quiet_for(200)) << "no second scroll while the first is unanswered";
	xdotool("mouseup 3");
	EXPECT_EQ(frames(m, 2), (V{"Scroll 1259p 1003p", "Send_Reply ScrollDone"}));
	// The same drag again, now held back by replies: only the exact reply text releases the distance.
	m.packet(MX_REPLY, fakewm::text_body("ScrollDone"));
	m.packet(MX_REPLY, fakewm::text_body("ScrollDone"));
	xdotool("mousemove --window " + id + " 61 49 mousedown 3");
	EXPECT_EQ(frames(m, 2), (V{"Scroll 1290p 1034p", "Send_Reply ScrollDone"}));
	xdotool("mousemove --window " + id + " 101 81");
	EXPECT_TRUE(m.quiet_for(200));
	m.packet(MX_REPLY, fakewm::text_body("scrolldone"));
	EXPECT_TRUE(m.quiet_for(200)) << "another reply text is ignored";
	m.packet(MX_REPLY, fakewm::text_body("ScrollDone"));
	EXPECT_EQ(frames(m, 2), (V{"Scroll 1259p 1003p", "Send_Reply ScrollDone"}));
	xdotool("mouseup 3");
	EXPECT_TRUE(m.quiet_for(200)) << "nothing left to send at the release";
	xdotool("mousemove --window " + id + " 256 10 click 1");
	EXPECT_EQ(frames(m, 1), V{"GotoDeskAndPage 2 0 0"});
	xdotool("mousemove --window " + id + " 346 50 click 1");
	EXPECT_EQ(frames(m, 1), V{"GotoDeskAndPage 2 2 1"});
	xdotool("mousemove --window " + id + " 20 10 click 2");
	EXPECT_EQ(frames(m, 1), V{"GotoPage 0 0"});
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerWindow, LabelStripSwitchesDeskOnly)
{
	fakewm::Module m(std::string(TARQ_BUILD_DIR) + "/modules/TarqPager", {"0", "3"}, dir + "/err");
	Window w = start(m, {"*TarqPagerGeometry -0-0"});
	ASSERT_NE(w, None);
	xdotool("mousemove --window " + std::to_string(w) + " 374 2 click 1");
	EXPECT_EQ(frames(m, 1), V{"GotoDesk 0 3"});
	EXPECT_EQ(m.end(), 0);
}

TEST_F(PagerWindow, TransientPagerActsOnceAndEnds)
{
	std::string path = std::string(TARQ_BUILD_DIR) + "/modules/TarqPager";
	xdotool("mousemove 400 400");
	{
		fakewm::Module m(path, {"transient", "0", "3"}, dir + "/err");
		Window w = start(m, four_desks_bottom_right);
		ASSERT_NE(w, None);
		XWindowAttributes wa;
		ASSERT_TRUE(XGetWindowAttributes(d, w, &wa));
		EXPECT_EQ(wa.x, 400);
		EXPECT_EQ(wa.y, 400);
		xdotool("key Left");
		EXPECT_EQ(frames(m, 1), V{"Scroll -100 0"});
		xdotool("key Escape");
		EXPECT_EQ(m.wait_exit(), 0);
		EXPECT_TRUE(m.quiet_for(100));
		m.end();
	}
	{
		fakewm::Module m(path, {"transient", "0", "3"}, dir + "/err2");
		Window w = start(m, four_desks_bottom_right);
		ASSERT_NE(w, None);
		// The first release belongs to the button that started the pager: without a press before it, it does nothing.
		xdotool("mouseup 1");
		EXPECT_TRUE(m.quiet_for(200));
		xdotool("mousemove --window " + std::to_string(w) + " 256 10 click 1");
		EXPECT_EQ(frames(m, 1), V{"GotoDeskAndPage 2 0 0"});
		EXPECT_EQ(m.wait_exit(), 0);
		m.end();
	}
}

} // namespace

namespace {

// The window's name once it is the given one (polled on round trips, bounded).
std::string wait_name(Display *d, Window w, const std::string &want)
{
	auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	std::string got;
	while (std::chrono::steady_clock::now() < end_at)
	{
		XSync(d, False);
		char *name = nullptr;
		got = "(none)";
		if (XFetchName(d, w, &name) && name != nullptr)
		{
			got = name;
			XFree(name);
		}
		if (got == want)
		{
			break;
		}
	}
	return got;
}

TEST_F(PagerWindow, ViewportDragScrollsWhateverTheFirstShownDesk)
{
	fakewm::Module m(std::string(TARQ_BUILD_DIR) + "/modules/TarqPager", {"1", "3"}, dir + "/err");
	Window w = start(m, {"*TarqPagerFont none"});
	ASSERT_NE(w, None);
	m.packet(M_NEW_DESK, {1});
	ASSERT_EQ(wait_name(d, w, "Desk 1"), "Desk 1");
	std::string id = std::to_string(w);
	xdotool("mousemove --window " + id + " 61 49 mousedown 3");
	EXPECT_EQ(frames(m, 2), (V{"Scroll 1290p 1034p", "Send_Reply ScrollDone"}));
	xdotool("mouseup 3");
	EXPECT_TRUE(m.quiet_for(200));
	// A press on a desk that is not the current one scrolls as well (held back: the first scroll is unanswered),
	// then switches to that desk; the release sends the held distance.
	xdotool("mousemove --window " + id + " 184 49 mousedown 3");
	EXPECT_EQ(frames(m, 1), V{"GotoDesk 0 2"});
	xdotool("mouseup 3");
	EXPECT_EQ(frames(m, 2), (V{"Scroll 1290p 1034p", "Send_Reply ScrollDone"}));
	EXPECT_EQ(m.end(), 0);
}

} // namespace
