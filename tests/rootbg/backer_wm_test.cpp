// The per-desk background module started by tarq: its configured background is on the root once the window manager has started it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

#include "pixels.h"
#include "rootbg_support.h"
#include "wm_process.h"

namespace {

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
		XSync(dpy, True);
		wmtest::TempDir home;
		home.write("cfg", std::string("Style * CascadePlacement\n") + c.lines + "Module TarqBacker\n");
		wmtest::WmProcess wm({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
		ASSERT_TRUE(rootbg::wait_root_property(dpy, c.published, 10000)) << wm.err();
		EXPECT_EQ(tarq_test::pixels24(dpy, DefaultRootWindow(dpy), 1, 1)[0], c.rgb);
		long p = rootbg::root_pixmap_prop(dpy, c.published);
		if (std::string(c.published) == "_XROOTPMAP_ID")
		{
			unsigned w = 0, h = 0;
			ASSERT_TRUE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h));
			EXPECT_EQ(w * 100 + h, 101u);
			EXPECT_EQ(tarq_test::pixels24(dpy, (Drawable)p, 1, 1)[0], c.rgb);
		}
		else
		{
			EXPECT_EQ(p, 0);
		}
		EXPECT_TRUE(wm.alive()) << wm.err();
		wm.kill_now(SIGTERM);
		wm.wait_exit();
		XSelectInput(dpy, DefaultRootWindow(dpy), NoEventMask);
	}
	XCloseDisplay(dpy);
}

} // namespace
