// Colormaps under the built tarq on an 8-bit PseudoColor server: the pointer over a client installs its own colormap, the root the default one.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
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

// Waits up to three seconds for cond, asked after a round trip each time.
bool until(Display *d, const std::function<bool()> &cond)
{
	for (int i = 0; i < 300; i++)
	{
		XSync(d, False);
		if (cond())
			return true;
		usleep(10000);
	}
	return false;
}

bool is_framed(Display *d, Window w)
{
	Window r, p, *kids = nullptr;
	unsigned int n = 0;
	XQueryTree(d, w, &r, &p, &kids, &n);
	XFree(kids);
	return p != r;
}

// tarq on an 8-bit PseudoColor server with the given configuration lines, started once "started" is echoed.
struct PseudoColorDesk
{
	tarq_test::XServer srv{{"-screen", "0", "1280x1024x8"}};
	Display *d = nullptr;
	std::string dir;
	std::unique_ptr<wmtest::WmProcess> wm;

	PseudoColorDesk(const char *tag, const std::string &config)
	{
		srv.make_current();
		d = XOpenDisplay(srv.display().c_str());
		dir = tarq_test::make_temp_dir(tag);
		tarq_test::write_file(dir + "/cfg", config + "AddToFunc StartFunction I Echo started\n");
		wm = std::make_unique<wmtest::WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", dir + "/cfg"},
			std::map<std::string, std::string>{{"TARQ_USERDIR", dir}});
	}
	~PseudoColorDesk()
	{
		if (d != nullptr)
			XCloseDisplay(d);
	}
	bool up()
	{
		return d != nullptr && wm->wait_stderr("[tarq][Echo]: started");
	}
};

TEST(WmColormaps, ThePointerBringsTheClientsColormap)
{
	PseudoColorDesk desk("tarq-cmap", "Style * CascadePlacement\n");
	ASSERT_TRUE(desk.up()) << desk.wm->err();
	Display *d = desk.d;
	wmtest::WmProcess &wm = *desk.wm;
	ASSERT_EQ(DefaultVisual(d, 0)->c_class, PseudoColor);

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
	ASSERT_TRUE(until(d, [&] { return is_framed(d, w); })) << wm.err();
	Window child;
	int cx = 0, cy = 0;
	XTranslateCoordinates(d, w, DefaultRootWindow(d), 100, 100, &cx, &cy, &child);
	tarq_test::run_capture("xdotool mousemove 5 5 mousemove " + std::to_string(cx) + " " + std::to_string(cy));
	EXPECT_TRUE(until(d, [&] { return installed(d, own); })) << wm.err();
	tarq_test::run_capture("xdotool mousemove 5 5");
	EXPECT_TRUE(until(d, [&] { return installed(d, DefaultColormap(d, 0)) && !installed(d, own); })) << wm.err();
	EXPECT_TRUE(wm.alive()) << wm.err();
}

} // namespace

namespace {

// A window whose colormaps were installed goes away while it has the focus; the next window mapped must not
// reinstall the colormaps of the freed record.
TEST(WmColormaps, AGoneWindowIsNotReinstalledForTheNextOne)
{
	PseudoColorDesk desk("tarq-cmap2", "Style * CascadePlacement, ClickToFocus\n");
	ASSERT_TRUE(desk.up()) << desk.wm->err();
	Display *d = desk.d;
	wmtest::WmProcess &wm = *desk.wm;
	auto framed = [&](Window w) { return until(d, [&] { return is_framed(d, w); }); };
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
}

} // namespace

namespace {

// With the colormap following the focus, a client names a subwindow with a colormap of its own in
// WM_COLORMAP_WINDOWS: the pointer in the subwindow installs its colormap, and leaving it for the client gives the
// client's back. Once the list no longer names the subwindow, its crossings install nothing; nor do those of a
// subwindow named by a window whose style leaves it unmanaged.
TEST(WmColormaps, SubwindowsNamedByTheClientFollowTheListItHasNow)
{
	PseudoColorDesk desk("tarq-cmap3",
		"Style * CascadePlacement\nStyle left-alone Unmanaged\nColormapFocus FollowsFocus\n");
	ASSERT_TRUE(desk.up()) << desk.wm->err();
	Display *d = desk.d;
	wmtest::WmProcess &wm = *desk.wm;
	Window root = DefaultRootWindow(d);
	auto framed = [&](Window w) { return is_framed(d, w); };
	// A top-level window at x, y with a colormap of its own and a subwindow with another one.
	auto client = [&](const char *name, int x, int y, Colormap top, Colormap inner, Window *sub) {
		XSetWindowAttributes a;
		a.colormap = top;
		a.background_pixel = 0;
		Window w = XCreateWindow(d, root, x, y, 300, 300, 0, CopyFromParent, InputOutput, CopyFromParent,
			CWColormap | CWBackPixel, &a);
		a.colormap = inner;
		*sub = XCreateWindow(d, w, 150, 150, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
			CWColormap | CWBackPixel, &a);
		XMapWindow(d, *sub);
		XStoreName(d, w, name);
		XSizeHints h = {};
		h.flags = USPosition;
		h.x = x;
		h.y = y;
		XSetWMNormalHints(d, w, &h);
		return w;
	};
	auto point = [&](Window in, int x, int y) {
		Window child;
		int rx = 0, ry = 0;
		XTranslateCoordinates(d, in, root, x, y, &rx, &ry, &child);
		return std::to_string(rx) + " " + std::to_string(ry);
	};
	// Once a window mapped now is framed, tarq has handled every crossing the pointer made before.
	int barriers = 0;
	auto handled_so_far = [&] {
		Window b = XCreateSimpleWindow(d, root, 900 + 10 * barriers++, 50, 50, 50, 0, 0, 0);
		XMapWindow(d, b);
		return until(d, [&] { return framed(b); });
	};
	auto only = [&](Colormap c) { return [&, c] { return installed(d, c); }; };

	Colormap top_map = XCreateColormap(d, root, DefaultVisual(d, 0), AllocNone);
	Colormap sub_map = XCreateColormap(d, root, DefaultVisual(d, 0), AllocNone);
	Window sub;
	Window w = client("named", 300, 300, top_map, sub_map, &sub);
	Window both[] = {w, sub};
	XSetWMColormapWindows(d, w, both, 2);
	XMapWindow(d, w);
	ASSERT_TRUE(until(d, [&] { return framed(w); })) << wm.err();
	const std::string on_client = point(w, 50, 50), on_sub = point(sub, 50, 50);

	// the client gets the focus and its colormaps first
	tarq_test::run_capture("xdotool mousemove 5 5 mousemove " + on_client);
	ASSERT_TRUE(until(d, only(top_map))) << wm.err();
	tarq_test::run_capture("xdotool mousemove " + on_sub);
	EXPECT_TRUE(until(d, only(sub_map))) << wm.err();
	tarq_test::run_capture("xdotool mousemove " + on_client);
	EXPECT_TRUE(until(d, only(top_map))) << wm.err();

	// the client's list now names only the client itself
	XSetWMColormapWindows(d, w, both, 1);
	XSync(d, False);
	tarq_test::run_capture("xdotool mousemove " + on_sub);
	ASSERT_TRUE(handled_so_far()) << wm.err();
	EXPECT_FALSE(installed(d, sub_map)) << "the subwindow's colormap came back after the list dropped it";
	tarq_test::run_capture("xdotool mousemove 5 5");

	// a window left unmanaged names its subwindow too; tarq keeps nothing of it
	Colormap alone_map = XCreateColormap(d, root, DefaultVisual(d, 0), AllocNone);
	Window alone_sub;
	Window alone = client("left-alone", 700, 500, alone_map, alone_map, &alone_sub);
	Window alone_list[] = {alone_sub, alone};
	XSetWMColormapWindows(d, alone, alone_list, 2);
	XMapWindow(d, alone);
	ASSERT_TRUE(handled_so_far()) << wm.err();
	EXPECT_FALSE(framed(alone));
	tarq_test::run_capture("xdotool mousemove " + point(alone_sub, 50, 50));
	ASSERT_TRUE(handled_so_far()) << wm.err();
	EXPECT_FALSE(installed(d, alone_map));
	tarq_test::run_capture("xdotool mousemove 5 5");

	XDestroyWindow(d, w);
	tarq_test::run_capture("xdotool mousemove " + on_sub + " mousemove 5 5");
	ASSERT_TRUE(handled_so_far()) << wm.err();
	EXPECT_TRUE(wm.alive()) << wm.err();
}

} // namespace
