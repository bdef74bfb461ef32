// The built window list under the built tarq on a private Xvfb: where tarq puts its frame as the list grows.
#include <gtest/gtest.h>

#include <string.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_files.h"
#include "x_tree.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

// The frame's outer rectangle on the screen: x, y, right edge, bottom edge.
struct Outer
{
	int x, y, right, bottom;
};

struct ListUnderTarq
{
	Display *d = nullptr;
	std::string dir = tarq_test::make_temp_dir("winlist-wm");
	std::unique_ptr<wmtest::WmProcess> wm;
	explicit ListUnderTarq(const std::string &lines)
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		tarq_test::write_file(dir + "/cfg", "Style * CascadePlacement\n" + lines +
			"AddToFunc StartFunction I Module TarqWinList\n+ I Echo started\n");
		wm = std::make_unique<wmtest::WmProcess>(std::vector<std::string>{"-f", dir + "/cfg"},
			std::map<std::string, std::string>{{"TARQ_USERDIR", dir}});
	}
	~ListUnderTarq()
	{
		wm.reset();
		XCloseDisplay(d);
	}
	bool until(const std::function<bool()> &cond)
	{
		return tarq_test::round_trips_until(d, cond);
	}
	// The list's window once tarq has framed it, else None.
	Window list()
	{
		for (Window frame : tarq_test::children_of(d, DefaultRootWindow(d)))
		{
			std::vector<Window> stack = {frame};
			while (!stack.empty())
			{
				Window w = stack.back();
				stack.pop_back();
				XClassHint ch;
				if (w != frame && XGetClassHint(d, w, &ch))
				{
					bool found = strcmp(ch.res_class, "TarqWinList") == 0;
					XFree(ch.res_name);
					XFree(ch.res_class);
					if (found)
						return w;
				}
				for (Window c : tarq_test::children_of(d, w))
					stack.push_back(c);
			}
		}
		return None;
	}
	Outer outer_of_top_level(Window w)
	{
		Window root = DefaultRootWindow(d);
		for (Window p; (p = tarq_test::parent_of(d, w)) != root && p != None;)
			w = p;
		Window r;
		int x = 0, y = 0;
		unsigned int gw = 0, gh = 0, bw = 0, depth;
		XGetGeometry(d, w, &r, &x, &y, &gw, &gh, &bw, &depth);
		return {x, y, x + (int)(gw + 2 * bw), y + (int)(gh + 2 * bw)};
	}
	int height(Window w)
	{
		XWindowAttributes a = {};
		XGetWindowAttributes(d, w, &a);
		return a.height;
	}
	void client(const std::string &name)
	{
		Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 100, 100, 0, 0, 0);
		XStoreName(d, w, name.c_str());
		XMapWindow(d, w);
	}
};

// Placed at -0-0, the list's frame sits in the screen's bottom-right corner and stays there as rows are added: tarq
// keeps the corner of the gravity the list's size hints name.
TEST(WinListUnderTarq, AtMinusZeroMinusZeroTheFrameKeepsTheCornerAsRowsAreAdded)
{
	ListUnderTarq t("*TarqWinList: Geometry -0-0\n*TarqWinList: Font fixed\n");
	ASSERT_TRUE(t.wm->wait_stderr("[tarq][Echo]: started")) << t.wm->err();
	t.client("first");
	Window list = None;
	auto in_corner = [&] {
		Outer o = t.outer_of_top_level(list);
		return o.right == 1280 && o.bottom == 1024;
	};
	ASSERT_TRUE(t.until([&] { return (list = t.list()) != None && t.height(list) > 0 && in_corner(); }))
		<< t.wm->err();
	int rows_before = t.height(list);
	t.client("second window with a longer name");
	t.client("third");
	EXPECT_TRUE(t.until([&] { return t.height(list) >= rows_before + 40 && in_corner(); }))
		<< "height " << t.height(list) << ", frame to " << t.outer_of_top_level(list).right << ","
		<< t.outer_of_top_level(list).bottom;
	EXPECT_TRUE(t.wm->alive()) << t.wm->err();
}

} // namespace
