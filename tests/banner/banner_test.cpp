// Splash banner and colorset shim: the banner's window, timeout and click, and the shim's Colorset commands and unlocks.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <string>

#include "fake_wm.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

struct Screen
{
	Display *d;
	Screen()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
	}
	~Screen() { XCloseDisplay(d); }
	Window named(const std::string &name)
	{
		Window r, p, *kids = nullptr, found = None;
		unsigned int n = 0;
		XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
		for (unsigned int i = 0; i < n && !found; i++)
		{
			char *nm = nullptr;
			if (XFetchName(d, kids[i], &nm) && nm)
			{
				if (name == nm)
					found = kids[i];
				XFree(nm);
			}
		}
		XFree(kids);
		return found;
	}
	bool until(const std::function<bool()> &cond, int ms = 3000)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
		while (std::chrono::steady_clock::now() < end)
		{
			XSync(d, False);
			if (cond())
				return true;
		}
		return false;
	}
};

void start_banner(fakewm::Module &m, const std::vector<std::string> &config)
{
	EXPECT_EQ(m.next_text(), "SET_MASK 786432");
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqBanner");
	m.config(config);
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
}

TEST(Banner, BuiltInPictureCentredUntilTheTimeout)
{
	Screen s;
	auto started = std::chrono::steady_clock::now();
	fakewm::Module m(MODULES_DIR "/TarqBanner", {}, "banner.err");
	start_banner(m, {"*TarqBannerNoDecor", "*TarqBannerTimeout 1"});
	Window w = None;
	ASSERT_TRUE(s.until([&] { return (w = s.named("TarqBanner")) != None; }));
	XWindowAttributes a;
	ASSERT_TRUE(s.until([&] { return XGetWindowAttributes(s.d, w, &a) && a.map_state == IsViewable; }));
	EXPECT_EQ(a.width, 436);
	EXPECT_EQ(a.height, 157);
	EXPECT_EQ(a.x, (DisplayWidth(s.d, 0) - 436) / 2);
	EXPECT_EQ(a.y, (DisplayHeight(s.d, 0) - 157) / 2);
	EXPECT_TRUE(a.override_redirect);
	XSizeHints h;
	long supplied = 0;
	ASSERT_TRUE(XGetWMNormalHints(s.d, w, &h, &supplied));
	EXPECT_EQ(h.flags, 0x373);
	EXPECT_EQ(h.min_width, 436);
	EXPECT_EQ(h.max_height, 157);
	EXPECT_EQ(m.wait_exit(4000), 0);
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
	EXPECT_GE(secs, 0.9) << "shown for its timeout";
	XSync(s.d, False);
	EXPECT_EQ(s.named("TarqBanner"), (Window)None);
	EXPECT_EQ(m.err(), "");
}

TEST(Banner, AClickEndsItAtOnceAndAMissingImageFallsBackToTheBuiltInOne)
{
	Screen s;
	fakewm::Module m(MODULES_DIR "/TarqBanner", {"no-such-image.xpm"}, "banner_click.err");
	start_banner(m, {"*TarqBannerNoDecor", "*TarqBannerTimeout 30", "*TarqBannerPixmap other.xpm"});
	Window w = None;
	XWindowAttributes a;
	ASSERT_TRUE(s.until([&] {
		return (w = s.named("TarqBanner")) != None && XGetWindowAttributes(s.d, w, &a) &&
			a.map_state == IsViewable;
	}));
	EXPECT_EQ(a.width, 436);
	tarq_test::run_capture("xdotool mousemove " + std::to_string(a.x + 10) + " " + std::to_string(a.y + 10) +
		" click 1");
	EXPECT_EQ(m.wait_exit(2000), 0);
	EXPECT_EQ(m.err(), "TarqBanner: ERROR finding image file in ImagePath\n");
}

TEST(Theme, ColorsetLinesBecomeCommandsAndEveryPacketIsUnlocked)
{
	fakewm::Module m(MODULES_DIR "/TarqTheme", {}, "theme.err");
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqTheme");
	EXPECT_EQ(m.next_text(), "SET_MASK 139198464");
	m.config({"*TarqThemeColorset 7 bg red", "ImagePath /x", "Colorset 3 fg blue", "*TarqThemeReadWriteColors"});
	EXPECT_EQ(m.next_text(), "Colorset  7 bg red") << "the rest keeps its blank";
	EXPECT_EQ(m.next_text(), "ReadWriteColors");
	EXPECT_EQ(m.next_text(), "SET_SYNC_MASK 4456448");
	EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	m.packet(M_STRING, fakewm::text_body("Colorset 9 bg green"));
	EXPECT_EQ(m.next_text(), "Colorset  9 bg green");
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_STRING, fakewm::text_body("Frob"));
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	// the window manager's own colorset broadcasts are left alone, later module lines are taken
	m.packet(M_CONFIG_INFO, fakewm::text_body("Colorset 7 bg red"));
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_CONFIG_INFO, fakewm::text_body("*TarqThemeColorset 1 fg white"));
	EXPECT_EQ(m.next_text(), "Colorset  1 fg white");
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_NEW_DESK, {1});
	EXPECT_TRUE(m.quiet_for(200)) << "other packets get no answer";
	EXPECT_EQ(m.end(), 0);
	EXPECT_EQ(m.err(), "TarqTheme is obsolete, see the Colorset section of the tarq(1) man page\n");
}

} // namespace
