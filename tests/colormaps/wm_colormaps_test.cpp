// Colormaps under the built tarq on an 8-bit PseudoColor server: the pointer over a client installs its own colormap, the root the default one.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

bool installed(Display *d, Colormap c)
{
	int n = 0;
	Colormap *list = XListInstalledColormaps(d, DefaultRootWindow(d), &n);
	bool found = false;
	for (int i = 0; i < n; i++)
		found = found || list[i] == c;
	XFree(list);
	return found;
}

TEST(WmColormaps, ThePointerBringsTheClientsColormap)
{
	tarq_test::XServer srv{{"-screen", "0", "1280x1024x8"}};
	srv.make_current();
	Display *d = XOpenDisplay(srv.display().c_str());
	ASSERT_NE(d, nullptr);
	ASSERT_EQ(DefaultVisual(d, 0)->c_class, PseudoColor);
	std::string dir = tarq_test::make_temp_dir("tarq-cmap");
	tarq_test::write_file(dir + "/cfg", "Style * CascadePlacement\nAddToFunc StartFunction I Echo started\n");
	wmtest::WmProcess wm({"-d", srv.display(), "-f", dir + "/cfg"}, {{"TARQ_USERDIR", dir}});
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started")) << wm.err();

	Colormap own = XCreateColormap(d, DefaultRootWindow(d), DefaultVisual(d, 0), AllocNone);
	XSetWindowAttributes a;
	a.colormap = own;
	a.background_pixel = 0;
	Window w = XCreateWindow(d, DefaultRootWindow(d), 300, 300, 200, 200, 0, CopyFromParent, InputOutput,
		CopyFromParent, CWColormap | CWBackPixel, &a);
	XSizeHints h = {};
	h.flags = USPosition;
	h.x = 300;
	h.y = 300;
	XSetWMNormalHints(d, w, &h);
	XMapWindow(d, w);
	XSync(d, False);
	auto until = [&](const std::function<bool()> &cond) {
		for (int i = 0; i < 300; i++)
		{
			XSync(d, False);
			if (cond())
				return true;
			usleep(10000);
		}
		return false;
	};
	// framed: its parent is no longer the root
	ASSERT_TRUE(until([&] {
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		XQueryTree(d, w, &r, &p, &kids, &n);
		XFree(kids);
		return p != r;
	})) << wm.err();
	Window child;
	int cx = 0, cy = 0;
	XTranslateCoordinates(d, w, DefaultRootWindow(d), 100, 100, &cx, &cy, &child);
	tarq_test::run_capture("xdotool mousemove 5 5 mousemove " + std::to_string(cx) + " " + std::to_string(cy));
	EXPECT_TRUE(until([&] { return installed(d, own); })) << wm.err();
	tarq_test::run_capture("xdotool mousemove 5 5");
	EXPECT_TRUE(until([&] { return installed(d, DefaultColormap(d, 0)) && !installed(d, own); })) << wm.err();
	EXPECT_TRUE(wm.alive()) << wm.err();
	XCloseDisplay(d);
}

} // namespace

namespace {

// A window whose colormaps were installed goes away while it has the focus; the next window mapped must not
// reinstall the colormaps of the freed record.
TEST(WmColormaps, AGoneWindowIsNotReinstalledForTheNextOne)
{
	tarq_test::XServer srv{{"-screen", "0", "1280x1024x8"}};
	srv.make_current();
	Display *d = XOpenDisplay(srv.display().c_str());
	ASSERT_NE(d, nullptr);
	std::string dir = tarq_test::make_temp_dir("tarq-cmap2");
	tarq_test::write_file(dir + "/cfg", "Style * CascadePlacement, ClickToFocus\nAddToFunc StartFunction I Echo started\n");
	wmtest::WmProcess wm({"-d", srv.display(), "-f", dir + "/cfg"}, {{"TARQ_USERDIR", dir}});
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: started")) << wm.err();
	auto framed = [&](Window w) {
		for (int i = 0; i < 300; i++)
		{
			Window r, p, *kids = nullptr;
			unsigned int n = 0;
			XQueryTree(d, w, &r, &p, &kids, &n);
			XFree(kids);
			if (p != r)
				return true;
			usleep(10000);
		}
		return false;
	};
	auto client = [&](int x) {
		Colormap own = XCreateColormap(d, DefaultRootWindow(d), DefaultVisual(d, 0), AllocNone);
		XSetWindowAttributes a;
		a.colormap = own;
		Window w = XCreateWindow(d, DefaultRootWindow(d), x, 300, 200, 200, 0, CopyFromParent, InputOutput,
			CopyFromParent, CWColormap, &a);
		XSizeHints h = {};
		h.flags = USPosition;
		h.x = x;
		h.y = 300;
		XSetWMNormalHints(d, w, &h);
		XMapWindow(d, w);
		XSync(d, False);
		return w;
	};
	Window first = client(100);
	ASSERT_TRUE(framed(first)) << wm.err();
	tarq_test::run_capture("xdotool mousemove 200 400 click 1");
	XSync(d, False);
	XDestroyWindow(d, first);
	XSync(d, False);
	for (int i = 0; i < 5; i++)
	{
		Window next = client(500 + i * 10);
		EXPECT_TRUE(framed(next)) << wm.err();
	}
	EXPECT_TRUE(wm.alive()) << wm.err();
	XCloseDisplay(d);
}

} // namespace
