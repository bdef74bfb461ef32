// The built dock under the built tarq on Xvfb: start-up messages, the dock window's size, swallowing xclock, clicks that run commands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *dock_style = "Style * CascadePlacement\nStyle TarqWharf NoTitle, BorderWidth 0, HandleWidth 0\n";

std::string seven_buttons()
{
	std::string out;
	for (int i = 0; i < 7; i++)
	{
		out += "*TarqWharf b" + std::to_string(i) + " nil Exec true\n";
	}
	return out;
}

// tarq with the dock's lines and the module started last, on the binary's server.
struct Session
{
	TempDir home;
	Display *d = nullptr;
	std::unique_ptr<WmProcess> wm;

	explicit Session(const std::string &lines)
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		home.write("cfg", dock_style + lines + "Module TarqWharf\n");
		wm.reset(new WmProcess({"-f", home.path + "/cfg"}, {{"HOME", home.path}, {"TARQ_USERDIR", home.path}}));
	}
	~Session()
	{
		EXPECT_TRUE(wm->alive()) << wm->err();
		wm.reset();
		// The next session finds its dock by class: this one's must be gone first.
		EXPECT_TRUE(until([&] { return find_class(DefaultRootWindow(d), "TarqWharf") == None; }));
		XCloseDisplay(d);
	}
	// The first window below w (depth first) whose class is res_class.
	Window find_class(Window w, const std::string &res_class)
	{
		Window r, p, *kids = nullptr, found = None;
		unsigned int n = 0;
		if (!XQueryTree(d, w, &r, &p, &kids, &n))
		{
			return None;
		}
		for (unsigned int i = 0; i < n && !found; i++)
		{
			XClassHint ch;
			if (XGetClassHint(d, kids[i], &ch))
			{
				if (res_class == ch.res_class)
				{
					found = kids[i];
				}
				XFree(ch.res_name);
				XFree(ch.res_class);
			}
			if (!found)
			{
				found = find_class(kids[i], res_class);
			}
		}
		if (kids)
		{
			XFree(kids);
		}
		return found;
	}
	// The deadline only guards against a fault: every wait ends on the state it waits for.
	bool until(const std::function<bool()> &cond, int seconds = 30)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end)
		{
			XSync(d, False);
			if (cond())
			{
				return true;
			}
		}
		return false;
	}
	// The dock's window once it is viewable.
	Window dock()
	{
		Window w = None;
		until([&] {
			w = find_class(DefaultRootWindow(d), "TarqWharf");
			XWindowAttributes a;
			return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
		});
		return w;
	}
	std::string geometry(Window w)
	{
		Window r;
		int x = 0, y = 0;
		unsigned int ww = 0, hh = 0, bw, depth;
		XGetGeometry(d, w, &r, &x, &y, &ww, &hh, &bw, &depth);
		return std::to_string(ww) + "x" + std::to_string(hh) + "+" + std::to_string(x) + "+" + std::to_string(y);
	}
	std::string size(Window w)
	{
		std::string g = geometry(w);
		return g.substr(0, g.find('+'));
	}
	Window parent(Window w)
	{
		Window r, p = None, *kids = nullptr;
		unsigned int n = 0;
		XQueryTree(d, w, &r, &p, &kids, &n);
		if (kids)
		{
			XFree(kids);
		}
		return p;
	}
	std::string at(Window w, int x, int y)
	{
		Window child;
		int rx, ry;
		XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
		return std::to_string(rx) + " " + std::to_string(ry);
	}
};

TEST(DockUnderTarq, StartUpMessagesAndDockSizes)
{
	struct
	{
		const char *name;
		std::string lines;
		std::string message;
		std::string size;
	} cases[] = {
		{"no button line", "", "TarqWharf: No Buttons defined. Quitting\n", ""},
		{"an unknown option", "*TarqWharfBogus 1\n", "TarqWharf:invalid option *TarqWharfBogus 1", ""},
		{"seven buttons in a column", seven_buttons(), "", "64x448"},
		{"two columns", "*TarqWharfColumns 2\n" + seven_buttons(), "", "128x256"},
		{"three rows and two columns widen to three", "*TarqWharfRows 3\n*TarqWharfColumns 2\n" + seven_buttons(),
			"", "192x192"},
	};
	for (auto &c : cases)
	{
		Session s(c.lines);
		if (!c.message.empty())
		{
			EXPECT_TRUE(s.wm->wait_stderr(c.message)) << c.name << "\n" << s.wm->err();
		}
		if (!c.size.empty())
		{
			Window w = s.dock();
			ASSERT_NE(w, None) << c.name << "\n" << s.wm->err();
			EXPECT_EQ(s.size(w), c.size) << c.name;
		}
	}
}

// The pids below the window manager (its children and theirs) whose command name is comm.
std::vector<pid_t> processes_named(pid_t top, const std::string &comm)
{
	std::vector<pid_t> out;
	std::vector<pid_t> todo = {top};
	while (!todo.empty())
	{
		pid_t p = todo.back();
		todo.pop_back();
		for (pid_t c : tarq_test::children_of(p))
		{
			std::ifstream f("/proc/" + std::to_string(c) + "/comm");
			std::string name;
			f >> name;
			if (name == comm)
			{
				out.push_back(c);
			}
			todo.push_back(c);
		}
	}
	return out;
}

TEST(DockUnderTarq, SwallowsXclockAndClosesItWhenKilled)
{
	struct
	{
		const char *keyword;
		std::string geometry;
	} cases[] = {
		{"Swallow", "48x48+8+8"},
		{"MaxSwallow", "64x30+0+17"},
	};
	for (auto &c : cases)
	{
		Session s("Key F5 A A KillModule TarqWharf\n*TarqWharf clock nil " + std::string(c.keyword) +
			" \"xclock\" xclock -geometry 100x30\n");
		Window dock = s.dock();
		ASSERT_NE(dock, None) << s.wm->err();
		Window clock = None;
		ASSERT_TRUE(s.until([&] {
			clock = s.find_class(dock, "XClock");
			return clock != None && s.parent(clock) == dock && s.geometry(clock) == c.geometry;
		})) << c.keyword << " " << (clock ? s.geometry(clock) : "no clock") << "\n" << s.wm->err();
		EXPECT_EQ(processes_named(s.wm->pid(), "xclock").size(), 1u);
		tarq_test::run_capture("xdotool key F5");
		EXPECT_TRUE(s.until([&] { return processes_named(s.wm->pid(), "xclock").empty(); })) << c.keyword;
	}
}

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

TEST(DockUnderTarq, ClickRunsTheCommandOnlyWhenReleasedOverTheButton)
{
	TempDir out;
	Session s("*TarqWharf a nil Exec touch " + out.path + "/a\n*TarqWharf b nil Exec touch " + out.path + "/b\n");
	Window dock = s.dock();
	ASSERT_NE(dock, None) << s.wm->err();
	const std::string a = s.at(dock, 32, 32), b = s.at(dock, 32, 96), away = s.at(dock, 400, 32);
	// Pressed, the pointer left the dock and the button was released outside: nothing runs (b's command,
	// sent after it, is done first).
	tarq_test::run_capture("xdotool mousemove " + a + " mousedown 1 mousemove " + away + " mouseup 1");
	tarq_test::run_capture("xdotool mousemove " + b + " click 1");
	ASSERT_TRUE(s.until([&] { return exists(out.path + "/b"); })) << s.wm->err();
	EXPECT_FALSE(exists(out.path + "/a"));
	// Pressed, left and came back before the release: the command runs.
	tarq_test::run_capture("xdotool mousemove " + a + " mousedown 1 mousemove " + away + " mousemove " + a +
		" mouseup 1");
	EXPECT_TRUE(s.until([&] { return exists(out.path + "/a"); })) << s.wm->err();
}

} // namespace
