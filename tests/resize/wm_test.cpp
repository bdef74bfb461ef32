// Black-box runs of the built tarq on Xvfb with an xlogo client: Resize to given sizes, the interactive resize
// dragged by a corner with xdotool and cancelled by another button, and a refused pointer grab that leaves the
// window as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "../cmdserver/cmd_helpers.h"
#include "client_window.h"
#include "test_files.h"
#include "wm_session.h"

using wmtest::Geo;

namespace {

// A window id as the command lines take it.
std::string window_id(unsigned long v)
{
	return "0x" + wmtest::hex(v);
}

// The frame's place on the root and its size.
Geo frame_geometry(Display *d, Window frame)
{
	Window child;
	Geo g = wmtest::geometry_of(d, frame);
	XTranslateCoordinates(d, frame, DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
	return g;
}

struct Want
{
	Window w;
	int type;
	int width;
	int height;
	// only a ConfigureNotify sent by a client counts
	int synthetic;
};

// A MapNotify or UnmapNotify of a window other than w (the size window; w is the frame), or a ConfigureNotify of
// w with the size.
bool matches(const XEvent &e, void *arg)
{
	const Want *want = (const Want *)arg;
	if (e.type != want->type)
	{
		return false;
	}
	switch (e.type)
	{
	case MapNotify:
		return e.xmap.window != want->w;
	case UnmapNotify:
		return e.xunmap.window != want->w;
	case ConfigureNotify:
		return e.xconfigure.window == want->w && e.xconfigure.width == want->width &&
			e.xconfigure.height == want->height && (want->synthetic == 0 || e.xconfigure.send_event);
	default:
		return false;
	}
}

class WmResize : public wmtest::WmSession
{
protected:
	WmResize() : WmSession(PKTLOG_PATH)
	{
		park_x = 1200;
		park_y = 1000;
	}
	// Runs command lines (on the client, unless they start with a bang) and waits until tarq has run them.
	void run(const std::vector<std::string> &lines)
	{
		std::vector<std::string> all;
		for (const std::string &line : lines)
		{
			all.push_back(line[0] == '!' ? line.substr(1) : "WindowId " + window_id(client) + " " + line);
		}
		std::string mark = "done " + std::to_string(++runs);
		all.push_back("Echo " + mark);
		for (const std::string &line : all)
		{
			cmdtest::Result r = cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, line});
			ASSERT_EQ(r.status, 0) << line;
		}
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: " + mark + "\n")) << wm->err();
		XSync(display, False);
	}
	// Sends a command line on the client without waiting for it.
	void send(const std::string &line)
	{
		cmdtest::Result r =
			cmdtest::run(home.path, {cmdtest::client_path(), "-f", stem, "WindowId " + window_id(client) + " " + line});
		ASSERT_EQ(r.status, 0) << line;
	}
	// An xlogo with a 290x160 client (a 300x190 frame) at 100, 100, titled A.
	void xlogo()
	{
		client = WmSession::xlogo(100, 100, "A").client;
		ASSERT_NE(client, (Window)None);
		frame = clients.back().frame;
		ASSERT_NE(frame, client) << "framed: the client's parent is no longer the root";
		XSelectInput(display, frame, StructureNotifyMask);
		XSelectInput(display, client, StructureNotifyMask);
		XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
		XSync(display, False);
	}
	void wait_for(int type, int width = 0, int height = 0, Window w = None, int synthetic = 0)
	{
		Want want = {w != None ? w : frame, type, width, height, synthetic};
		XEvent ev;
		ASSERT_TRUE(wmtest::wait_event(display, &ev, matches, &want, 10000))
			<< "event " << type << " " << width << "x" << height << "\n" << wm->err();
	}
	// Forgets the events seen so far.
	void drain()
	{
		XSync(display, False);
		XEvent ev;
		while (XCheckMaskEvent(display, StructureNotifyMask | SubstructureNotifyMask, &ev))
		{
		}
	}
	void xdotool(const std::string &args)
	{
		int status = -1;
		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}

	Window client = None;
	Window frame = None;
};

// Each size form in turn from where the last one left the frame: client pixels (the borders added), frame pixels,
// the bottom-right corner's position, a relative width with the height kept; the top-left corner stays.
TEST_F(WmResize, GivenSizes)
{
	start("");
	xlogo();
	struct
	{
		const char *args;
		int width, height;
	} sizes[] = {
		{"100p 50p", 110, 80},
		{"frame 200p 150p", 200, 150},
		{"br 400p 400p", 301, 301},
		{"w+49p keep", 350, 301},
	};
	for (const auto &s : sizes)
	{
		run({std::string("Resize ") + s.args});
		Geo g = frame_geometry(display, frame);
		EXPECT_EQ(g.x, 100) << s.args;
		EXPECT_EQ(g.y, 100) << s.args;
		EXPECT_EQ(g.w, s.width) << s.args;
		EXPECT_EQ(g.h, s.height) << s.args;
		Geo c = wmtest::geometry_of(display, client);
		EXPECT_EQ(c.w, s.width - 10) << s.args;
		EXPECT_EQ(c.h, s.height - 30) << s.args;
	}
}

// A binding on the frame runs once its button is up again: a press on the bottom-right corner, a move of
// +50,+40 and the release start the resize with that corner at the pointer; a click of button 1 keeps the new
// frame, a click of button 2 cancels and gives the starting frame back.
TEST_F(WmResize, CornerDragAndCancel)
{
	start("Style * ResizeOpaque\nOpaqueMoveSize unlimited\nMouse 1 F A Resize\n");
	xlogo();
	struct
	{
		const char *name;
		const char *end;
		int width, height;
	} drags[] = {
		{"finished by button 1", "click 1", 350, 230},
		{"cancelled by button 2", "click 2", 300, 190},
	};
	for (const auto &d : drags)
	{
		xdotool("mousemove 395 285 mousedown 1 mousemove 445 325 mouseup 1");
		// the size window shows once the resize holds the pointer
		wait_for(MapNotify);
		wait_for(ConfigureNotify, 350, 230);
		xdotool(d.end);
		wait_for(UnmapNotify);
		run({});
		ASSERT_TRUE(wmtest::wait_pointer_free(display)) << d.name;
		Geo g = frame_geometry(display, frame);
		EXPECT_EQ(g.x, 100) << d.name;
		EXPECT_EQ(g.y, 100) << d.name;
		EXPECT_EQ(g.w, d.width) << d.name;
		EXPECT_EQ(g.h, d.height) << d.name;
		// the next drag starts from the starting frame
		run({"Resize frame 300p 190p"});
		drain();
	}
}

// A resize started without a button follows the pointer once it leaves the window. Escape cancels: the frame and
// the maximized state come back and the client is told its old size; Return finishes and tells the client its
// new size.
TEST_F(WmResize, KeysFinishAndCancel)
{
	start("Style * ResizeOpaque\n");
	xlogo();
	run({"ResizeMaximize frame 300p 190p"});
	struct
	{
		const char *name;
		const char *key;
		int width, height;
		const char *maximized;
	} runs[] = {
		{"Escape", "Escape", 300, 190, "Maximized"},
		{"Return", "Return", 401, 301, "!Maximized"},
	};
	for (const auto &r : runs)
	{
		drain();
		xdotool("mousemove 250 200");
		send("Resize");
		wait_for(MapNotify);
		xdotool("mousemove 500 400");
		wait_for(ConfigureNotify, 401, 301);
		xdotool(std::string("key ") + r.key);
		// the size window goes first, then the client hears its size
		wait_for(UnmapNotify);
		wait_for(ConfigureNotify, r.width - 10, r.height - 30, client, 1);
		std::string echo = std::string("state after ") + r.name;
		run({std::string("ThisWindow (") + r.maximized + ") Echo " + echo});
		EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: " + echo + "\n")) << r.name << wm->err();
		Geo g = frame_geometry(display, frame);
		EXPECT_EQ(g.x, 100) << r.name;
		EXPECT_EQ(g.y, 100) << r.name;
		EXPECT_EQ(g.w, r.width) << r.name;
		EXPECT_EQ(g.h, r.height) << r.name;
	}
}

// A shaded window resized to a size keeps its shaded frame at the new width and unshades to the new size.
TEST_F(WmResize, ShadedKeepsItsShade)
{
	start("");
	xlogo();
	run({"WindowShade on"});
	Geo shaded = frame_geometry(display, frame);
	run({"Resize 100p 50p"});
	Geo g = frame_geometry(display, frame);
	EXPECT_EQ(g.w, 110);
	EXPECT_EQ(g.h, shaded.h);
	EXPECT_EQ(g.x, 100);
	EXPECT_EQ(g.y, 100);
	run({"WindowShade off"});
	g = frame_geometry(display, frame);
	EXPECT_EQ(g.w, 110);
	EXPECT_EQ(g.h, 80);
}

// ResizeMaximize and ResizeMoveMaximize make the new frame the maximized state; a plain Resize ends it.
TEST_F(WmResize, ResizeAndMaximize)
{
	start("");
	xlogo();
	struct
	{
		const char *line;
		int x, y, width, height;
		const char *state;
	} steps[] = {
		{"ResizeMaximize 100p 50p", 100, 100, 110, 80, "Maximized"},
		{"ResizeMoveMaximize 200p 100p 20p 30p", 20, 30, 210, 130, "Maximized"},
		{"Resize frame 300p 190p", 20, 30, 300, 190, "!Maximized"},
	};
	for (const auto &st : steps)
	{
		std::string echo = std::string("after ") + st.line;
		run({st.line, std::string("ThisWindow (") + st.state + ") Echo " + echo});
		EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: " + echo + "\n", 2000)) << st.line;
		Geo g = frame_geometry(display, frame);
		EXPECT_EQ(g.x, st.x) << st.line;
		EXPECT_EQ(g.y, st.y) << st.line;
		EXPECT_EQ(g.w, st.width) << st.line;
		EXPECT_EQ(g.h, st.height) << st.line;
	}
}

// A client that goes away during a resize ends it: the frame is taken down and tarq carries on.
TEST_F(WmResize, ClientGoneMidResize)
{
	start("Style * ResizeOpaque\n");
	xlogo();
	xdotool("mousemove 250 200");
	send("Resize");
	wait_for(MapNotify);
	xdotool("mousemove 500 400");
	wait_for(ConfigureNotify, 401, 301);
	wmtest::Client &a = clients.back();
	kill(a.pid, SIGKILL);
	waitpid(a.pid, nullptr, 0);
	a.pid = -1;
	// the next steps find the client gone
	xdotool("mousemove 520 420 mousemove 540 440");
	wait_for(UnmapNotify);
	run({"!Echo still here"});
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: still here\n")) << wm->err();
}

// The viewport pages when the pointer reaches the screen edge during a resize: the fixed left edge keeps its
// place on the desk. Escape brings frame and viewport back; Return keeps both.
TEST_F(WmResize, PagingDuringResize)
{
	start("DesktopSize 2x1\nEdgeScroll 100 100\nStyle * ResizeOpaque, EdgeResizeDelay 0\n");
	xlogo();
	struct
	{
		const char *key;
		int x;
	} runs[] = {
		{"Escape", 100},
		{"Return", 100 - 1280},
	};
	for (const auto &r : runs)
	{
		drain();
		xdotool("mousemove 250 200");
		send("Resize");
		wait_for(MapNotify);
		xdotool("mousemove 1279 200");
		XEvent ev;
		auto paged = [](const XEvent &e, void *arg) {
			return e.type == ConfigureNotify && e.xconfigure.window == *(Window *)arg && e.xconfigure.x < 0;
		};
		ASSERT_TRUE(wmtest::wait_event(display, &ev, paged, &frame, 10000)) << r.key << wm->err();
		EXPECT_EQ(ev.xconfigure.x, 100 - 1280) << r.key;
		xdotool(std::string("key ") + r.key);
		wait_for(UnmapNotify);
		run({});
		Geo g = frame_geometry(display, frame);
		EXPECT_EQ(g.x, r.x) << r.key;
		EXPECT_EQ(g.y, 100) << r.key;
		if (r.x == 100)
		{
			EXPECT_EQ(g.w, 300) << r.key;
			EXPECT_EQ(g.h, 190) << r.key;
		}
	}
}

// While another client holds the pointer the interactive resize cannot start: the window keeps its size and
// its maximized state, and a resize afterwards works.
TEST_F(WmResize, RefusedGrabUndoesTheSetUp)
{
	start("");
	xlogo();
	run({"ResizeMaximize frame 400p 300p", "ThisWindow (Maximized) Echo maximized before"});
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: maximized before\n")) << wm->err();
	ASSERT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
			  GrabModeAsync, None, None, CurrentTime),
		GrabSuccess);
	XSync(display, False);
	run({"Resize", "ThisWindow (Maximized) Echo maximized after"});
	XUngrabPointer(display, CurrentTime);
	XSync(display, False);
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: maximized after\n", 2000)) << wm->err();
	Geo g = frame_geometry(display, frame);
	EXPECT_EQ(g.w, 400);
	EXPECT_EQ(g.h, 300);
	run({"Resize frame 200p 150p", "ThisWindow (!Maximized) Echo normal now"});
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: normal now\n")) << wm->err();
	g = frame_geometry(display, frame);
	EXPECT_EQ(g.w, 200);
	EXPECT_EQ(g.h, 150);
}

} // namespace
