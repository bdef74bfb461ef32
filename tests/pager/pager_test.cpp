// The pager under a test window manager: start-up frames, refused starts, and desk labels kept from the configuration and desk packets.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "wm_waits.h"
#include "xserver.h"

namespace {

std::string module_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqPager";
}

// The top-level window whose class is TarqPager (None when there is none yet).
Window find_pager(Display *d)
{
	Window root, parent, *kids = nullptr;
	unsigned n = 0;
	Window found = None;
	if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n))
	{
		for (unsigned i = 0; i < n && found == None; i++)
		{
			XClassHint ch;
			if (XGetClassHint(d, kids[i], &ch))
			{
				if (std::string(ch.res_class) == "TarqPager")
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

std::string window_name(Display *d, Window w)
{
	char *name = nullptr;
	std::string s = "(none)";
	if (XFetchName(d, w, &name) && name != nullptr)
	{
		s = name;
		XFree(name);
	}
	return s;
}

struct Pager : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("pager");
	Display *d = nullptr;

	void SetUp() override
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		ASSERT_NE(d, nullptr);
	}
	void TearDown() override
	{
		if (d)
		{
			// The server drops an ended pager's window only when it sees the connection close: wait for that, so
			// that the next test cannot find this window.
			auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
			while (find_pager(d) != None && std::chrono::steady_clock::now() < end_at)
			{
				XSync(d, False);
			}
			EXPECT_EQ(find_pager(d), None);
			XCloseDisplay(d);
		}
	}

	// Runs the start-up up to its last frame, answering the configuration request with lines.
	std::vector<std::string> start(fakewm::Module &m, const std::vector<std::string> &lines)
	{
		std::vector<std::string> got;
		for (int i = 0; i < 3; i++)
		{
			got.push_back(m.next_text());
		}
		m.config(lines);
		got.push_back(m.next_text());
		got.push_back(m.next_text());
		return got;
	}

	// The pager's window once it exists, watched for property changes; every query is a round trip.
	Window pager_window()
	{
		auto end_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		Window w = None;
		while (w == None && std::chrono::steady_clock::now() < end_at)
		{
			XSync(d, False);
			w = find_pager(d);
		}
		if (w != None)
		{
			XSelectInput(d, w, PropertyChangeMask);
			XSync(d, False);
		}
		return w;
	}

	// Waits until the window's name is want; false (with the name it has) when it is not within the time.
	testing::AssertionResult name_becomes(Window w, const std::string &want)
	{
		if (wmtest::wait_property_text(d, w, "WM_NAME", want))
		{
			return testing::AssertionSuccess();
		}
		return testing::AssertionFailure() << "the name is " << window_name(d, w) << ", not " << want;
	}
};

TEST_F(Pager, StartupFramesInOrderAndEndOnClosedPipe)
{
	fakewm::Module m(module_path(), {}, dir + "/err");
	EXPECT_EQ(start(m, {}), (std::vector<std::string>{"SET_MASK 1955394523", "SET_MASK 18446744071562067993",
				  "Send_ConfigInfo *TarqPager", "Send_WindowList", "NOP FINISHED STARTUP"}));
	Window w = pager_window();
	ASSERT_NE(w, None);
	EXPECT_TRUE(name_becomes(w, "Desk 0"));
	EXPECT_EQ(m.end(), 0);
}

TEST_F(Pager, AliasSelectsItsConfigurationLines)
{
	fakewm::Module m(module_path(), {"Left", "0", "2"}, dir + "/err");
	auto got = start(m, {"*LeftLabel 0 Here", "*TarqPagerLabel 0 Elsewhere"});
	EXPECT_EQ(got[2], "Send_ConfigInfo *Left");
	Window w = pager_window();
	ASSERT_NE(w, None);
	m.packet(M_NEW_DESK, {0});
	EXPECT_TRUE(name_becomes(w, "Here"));
	EXPECT_EQ(m.end(), 0);
}

TEST_F(Pager, RangeModeNamesTheCurrentDesk)
{
	fakewm::Module m(module_path(), {"0", "1"}, dir + "/err");
	start(m, {"*TarqPagerLabel 1 Mail", "DesktopName 0 ignored-then", "*TarqPagerLabel 0 Desk 0"});
	Window w = pager_window();
	ASSERT_NE(w, None);
	EXPECT_TRUE(name_becomes(w, "Tarq Pager"));
	m.packet(M_NEW_DESK, {0});
	EXPECT_TRUE(name_becomes(w, "Desk"));
	m.packet(M_NEW_DESK, {1});
	EXPECT_TRUE(name_becomes(w, "Mail"));
	m.packet(M_NEW_DESK, {3});
	EXPECT_TRUE(name_becomes(w, "Desk 3"));
	// A desk name arriving later relabels a shown desk.
	m.packet(M_CONFIG_INFO, fakewm::text_body("DesktopName 0 Start"));
	m.packet(M_NEW_DESK, {0});
	EXPECT_TRUE(name_becomes(w, "Start"));
	EXPECT_EQ(m.end(), 0);
}

TEST_F(Pager, FollowModeKeepsLabelsPerDesk)
{
	fakewm::Module m(module_path(), {"*"}, dir + "/err");
	start(m, {"*TarqPagerLabel 4 Four", "*TarqPagerLabel * Zero"});
	Window w = pager_window();
	ASSERT_NE(w, None);
	EXPECT_TRUE(name_becomes(w, "Zero"));
	m.packet(M_NEW_DESK, {4});
	EXPECT_TRUE(name_becomes(w, "Four"));
	m.packet(M_NEW_DESK, {2});
	EXPECT_TRUE(name_becomes(w, "Desk 2"));
	m.packet(M_NEW_DESK, {0});
	EXPECT_TRUE(name_becomes(w, "Zero"));
	EXPECT_EQ(m.end(), 0);
}

TEST_F(Pager, RefusedStarts)
{
	int status = 0;
	std::string out = tarq_test::run_capture(module_path() + " 2>&1", &status);
	EXPECT_EQ(out, "TarqPager Version " TARQ_VERSION " should only be executed by tarq!\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
	// Started to listen only: no pipe to read from, so the pager cannot mirror anything.
	out = tarq_test::run_capture(module_path() + " 1 -1 none 0 0 Left 2>&1", &status);
	EXPECT_EQ(out, "Left: no pipe to read packets from, exiting\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

} // namespace
