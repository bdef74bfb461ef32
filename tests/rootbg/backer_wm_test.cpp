// The per-desk background module started by tarq: its configured background is on the root once the window manager has started it, and live lines reach it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

#include "../cmdserver/cmd_helpers.h"
#include "pixels.h"
#include "rootbg_support.h"
#include "wm_process.h"

namespace {

// Starts the window manager with a written configuration and watches the root window over a
// separate X connection. Each test selects property events before the start, waits for the module
// to publish its background, then reads the root's pixels and compares the colour. One test covers
// start-up with and without a retained pixmap. The other sends lines through the command client
// while the module runs and follows the colour until the last line has taken effect.
TEST(BackerWm, ConfiguredBackgroundAtStart)
{
	rootbg::server().make_current();
	Display *dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	struct Case
	{
		const char *lines;
		const char *published;
		unsigned long rgb;
	};
	const Case cases[] = {
		{"*TarqBackerDesk 0 -solid red\n", "_XSETROOT_ID", 0xFF0000},
		{"*TarqBackerRetainPixmap\n*TarqBackerDesk 0 -solid green\n", "_XROOTPMAP_ID", 0x00FF00},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.lines);
		XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
		// True discards the events already queued, so a publish from the previous case cannot
		// satisfy the wait below.
		XSync(dpy, True);
		wmtest::TempDir home;
		home.write("cfg", std::string("Style * CascadePlacement\n") + c.lines + "Module TarqBacker\n");
		wmtest::WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
		ASSERT_TRUE(rootbg::wait_root_property(dpy, c.published)) << wm.err();
		EXPECT_EQ(tarq_test::pixels24(dpy, DefaultRootWindow(dpy), 1, 1)[0], c.rgb);
		long p = rootbg::root_pixmap_prop(dpy, c.published);
		if (std::string(c.published) == "_XROOTPMAP_ID")
		{
			unsigned w = 0, h = 0;
			ASSERT_TRUE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h));
			// Folds both sizes into one number: 1 * 100 + 1 = 101 stands for a 1x1 pixmap.
			EXPECT_EQ(w * 100 + h, 101u);
			EXPECT_EQ(tarq_test::pixels24(dpy, (Drawable)p, 1, 1)[0], c.rgb);
		}
		else
		{
			// Without retention the property is present but holds 0, while a missing property
			// would read as -1.
			EXPECT_EQ(p, 0);
		}
		EXPECT_TRUE(wm.alive()) << wm.err();
		wm.kill_now(SIGTERM);
		wm.wait_exit();
		XSelectInput(dpy, DefaultRootWindow(dpy), NoEventMask);
	}
	XCloseDisplay(dpy);
}

TEST(BackerWm, LiveLinesReachTheModule)
{
	rootbg::server().make_current();
	Display *dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
	XSync(dpy, False);
	wmtest::TempDir home;
	std::string stem = home.path + "/fifo";
	home.write("cfg", "Style * CascadePlacement\n*TarqBackerDesk 0 -solid red\nModule TarqBacker\n"
			  "Module TarqCommandS " + stem + "\n");
	wmtest::WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
	ASSERT_TRUE(rootbg::wait_root_property(dpy, "_XSETROOT_ID")) << wm.err();
	EXPECT_EQ(tarq_test::pixels24(dpy, DefaultRootWindow(dpy), 1, 1)[0], 0xFF0000u);
	// The client finds the command server through this file, so it must exist before the first
	// line is sent.
	ASSERT_TRUE(cmdtest::wait_for_file(stem + "C")) << wm.err();
	for (const char *line : {"*TarqBackerBogus", "*TarqBackerDesk 0 -solid blue"})
	{
		cmdtest::Result r = cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, line});
		EXPECT_EQ(r.status, 0) << line;
	}
	EXPECT_TRUE(wm.wait_stderr("[tarq][TarqBacker]: <<ERROR>> Unknown directive: Bogus\n")) << wm.err();
	// Every live line applies the matching background again (the bad one red); the last one is blue.
	unsigned long rgb = 0;
	// The colour decides, not a count of events: the root may already be blue when the publish for
	// the bad line is read. If no further event comes before the timeout, the loop ends and the
	// check below reports the last colour.
	while (rgb != 0x0000FFu && rootbg::wait_root_property(dpy, "_XSETROOT_ID"))
	{
		rgb = tarq_test::pixels24(dpy, DefaultRootWindow(dpy), 1, 1)[0];
	}
	EXPECT_EQ(rgb, 0x0000FFu) << wm.err();
	EXPECT_TRUE(wm.alive()) << wm.err();
	XCloseDisplay(dpy);
}

} // namespace
