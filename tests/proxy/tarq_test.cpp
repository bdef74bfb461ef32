// The built proxy module under the built tarq on Xvfb: a proxy over a managed window, and the Select action on it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <stdlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

struct Session
{
	TempDir home;
	Display *d = nullptr;
	std::unique_ptr<WmProcess> wm;

	explicit Session(const std::string &lines)
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
		home.write("cfg", "Style * CascadePlacement\n"
				  "Key F5 A N SendToModule TarqProxy Show\n"
				  "Key F6 A N SendToModule TarqProxy Hide\n"
				  "Key F7 A N SendToModule TarqProxy Next\n" +
				lines + "Module TarqProxy\n");
		wm.reset(new WmProcess({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}}));
	}
	~Session()
	{
		EXPECT_TRUE(wm->alive()) << wm->err();
		wm.reset();
		XCloseDisplay(d);
	}
	bool until(const std::function<bool()> &cond, int seconds = 10)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end)
		{
			XSync(d, False);
			if (cond())
			{
				return true;
			}
			struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
			poll(&pfd, 1, 20);
		}
		return false;
	}
	// The child of the root that holds w.
	Window frame_of(Window w)
	{
		Window root = DefaultRootWindow(d);
		for (;;)
		{
			Window r, p = None, *kids = nullptr;
			unsigned int n = 0;
			if (!XQueryTree(d, w, &r, &p, &kids, &n))
			{
				return None;
			}
			if (kids)
			{
				XFree(kids);
			}
			if (p == root || p == None)
			{
				return w;
			}
			w = p;
		}
	}
	// A mapped client window, once the window manager has framed it.
	Window managed_client()
	{
		Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 300, 200, 0, 0, 0xffffff);
		XStoreName(d, w, "client");
		XMapWindow(d, w);
		until([&] { return frame_of(w) != w; });
		return w;
	}
	// The mapped override-redirect windows of the root of the given size.
	std::vector<Window> proxies()
	{
		std::vector<Window> out;
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
		for (unsigned int i = 0; i < n; i++)
		{
			XWindowAttributes a;
			if (XGetWindowAttributes(d, kids[i], &a) && a.override_redirect && a.map_state == IsViewable &&
				a.width == 180 && a.height == 60)
			{
				out.push_back(kids[i]);
			}
		}
		if (kids)
		{
			XFree(kids);
		}
		return out;
	}
	void key(const char *name)
	{
		std::string cmd = std::string("xdotool key ") + name;
		ASSERT_EQ(system(cmd.c_str()), 0);
	}
};

std::vector<std::string> files_in(const std::string &dir)
{
	std::vector<std::string> out;
	if (DIR *dp = opendir(dir.c_str()))
	{
		while (dirent *e = readdir(dp))
		{
			if (e->d_name[0] != '.')
			{
				out.push_back(e->d_name);
			}
		}
		closedir(dp);
	}
	return out;
}

TEST(ProxyUnderTarq, ProxyCentresOnTheFrameAndHideSelectsTheMarkedWindow)
{
	TempDir marks;
	Session s("*TarqProxyAction Select Exec touch " + marks.path + "/$[w.id]\n");
	Window w = s.managed_client();
	Window frame = s.frame_of(w);
	ASSERT_NE(frame, w) << s.wm->err();
	// Show is pressed until the module, started at the end of the start-up, shows the proxy: a Show while
	// shown changes nothing, and a window added while shown gets its proxy at once.
	std::vector<Window> shown;
	ASSERT_TRUE(s.until([&] {
		s.key("F5");
		shown = s.proxies();
		return shown.size() == 1;
	})) << s.wm->err();
	XWindowAttributes fa, pa;
	XGetWindowAttributes(s.d, frame, &fa);
	XGetWindowAttributes(s.d, shown[0], &pa);
	EXPECT_EQ(pa.x, fa.x + (fa.width + 2 * fa.border_width - 180) / 2);
	EXPECT_EQ(pa.y, fa.y + (fa.height + 2 * fa.border_width - 60) / 2);
	s.key("F7");
	s.key("F6");
	EXPECT_TRUE(s.until([&] { return s.proxies().empty(); }));
	std::vector<std::string> made;
	EXPECT_TRUE(s.until([&] { return (made = files_in(marks.path)).size() == 1; })) << s.wm->err();
	ASSERT_EQ(made.size(), 1u);
	EXPECT_EQ(strtoul(made[0].c_str(), nullptr, 16), w);
}

} // namespace
