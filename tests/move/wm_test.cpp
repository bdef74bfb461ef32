// Black-box runs of the built tarq on Xvfb with xlogo clients: where Move puts a frame for the position words, the
// configure packets of each AnimatedMove step, ResizeMove, MoveToPage and MoveToScreen, and drags with the
// pointer (driven by xdotool) that end, are cancelled or are broken off by the client's end.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "../cmdserver/cmd_helpers.h"
#include "test_files.h"
#include "wm_session.h"
#include "x_tree.h"

using wmtest::Client;
using wmtest::hex;

namespace {

struct Point
{
	int x;
	int y;
};

// The position of w relative to the root.
Point root_position(Display *d, Window w)
{
	Window child;
	Point p = {0, 0};
	XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
	return p;
}

class WmMove : public wmtest::WmSession
{
protected:
	WmMove() : WmSession(PKTLOG_PATH)
	{
		park_x = 1200;
		park_y = 1000;
	}
	// Runs command lines for the client through a packet-logging module and waits until they are done.
	void run(const std::vector<std::string> &lines)
	{
		WmSession::run(for_client(lines));
		XSync(display, False);
	}
	// Hands the lines to tarq and returns at once; the text tarq echoes when they are done.
	std::string send(const std::vector<std::string> &lines) { return WmSession::send(for_client(lines)); }
	// The lines as lines run for the client titled A.
	static std::vector<std::string> for_client(const std::vector<std::string> &lines)
	{
		std::vector<std::string> out;
		for (const std::string &line : lines)
		{
			out.push_back("A: " + line);
		}
		return out;
	}
	// An xlogo with a 290x160 client (a 300x190 frame) at x, y, titled A.
	void xlogo(int x, int y)
	{
		client = WmSession::xlogo(x, y, "A").client;
		ASSERT_NE(client, (Window)None);
		frame = clients.back().frame;
		// the add packet starts with the client, the frame and the window record
		const std::string &err = wm->err();
		size_t at = err.find("Log: pkt type=10000 size=7 body=" + hex(client) + " ");
		ASSERT_NE(at, std::string::npos) << err;
		std::istringstream words(err.substr(err.find("body=", at) + 5));
		std::string w;
		words >> w >> w >> record;
	}
	// The frame positions of the configure packets logged for the client, in order.
	std::vector<Point> configured()
	{
		std::vector<Point> out;
		std::string prefix = "Log: pkt type=40000000 ";
		const std::string &err = wm->err();
		for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at + 1))
		{
			size_t body = err.find("body=", at) + 5;
			std::istringstream words(err.substr(body, err.find('\n', at) - body));
			std::string w[5];
			for (std::string &word : w)
			{
				words >> word;
			}
			if (strtoul(w[0].c_str(), nullptr, 16) == client)
			{
				out.push_back({(int)strtol(w[3].c_str(), nullptr, 16), (int)strtol(w[4].c_str(), nullptr, 16)});
			}
		}
		return out;
	}

	// The log text of a configure packet for the frame at p.
	std::string configure_text(Point p)
	{
		return "body=" + hex(client) + " " + hex(frame) + " " + record + " " + hex((unsigned)p.x) + " " +
			hex((unsigned)p.y) + " ";
	}
	// How many configure packets for the frame at p the packet log holds.
	int logged_at(Point p)
	{
		int n = 0;
		for (const Point &q : configured())
		{
			n += (q.x == p.x && q.y == p.y);
		}
		return n;
	}
	// Runs the lines and waits until the packet log holds one more configure packet for p: the modules write
	// their logs on their own, after tarq has finished the lines, and the module that runs the lines logs the
	// packets too.
	void run_until_configured(const std::vector<std::string> &lines, Point p)
	{
		std::string text = configure_text(p);
		int seen = logged_at(p);
		run(lines);
		for (;;)
		{
			// counted before the check, so that a packet logged in between ends the wait at once
			int now = wmtest::count_of(wm->err(), text);
			if (logged_at(p) > seen)
			{
				break;
			}
			ASSERT_TRUE(wm->wait_stderr(text, 10000, now + 1)) << text << wm->err();
		}
	}

	// Runs xdotool with the arguments; it has sent its input when it returns.
	void xdo(const std::string &args)
	{
		int status = -1;
		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}
	// Watches the root's children (the frames and the size window), the client and the cursor shown from now on.
	void watch()
	{
		int error_base, major = 4, minor = 0;
		ASSERT_TRUE(XFixesQueryExtension(display, &fixes_event, &error_base));
		XFixesQueryVersion(display, &major, &minor);
		XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
		XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
		XSelectInput(display, client, StructureNotifyMask);
		XSync(display, False);
		XEvent e;
		while (XPending(display) > 0)
		{
			XNextEvent(display, &e);
		}
		seen.clear();
	}
	// Puts the pointer at x, y; the events it caused are in seen when it returns. Returns seen's size.
	size_t point_at(int x, int y)
	{
		xdo("mousemove " + std::to_string(x) + " " + std::to_string(y));
		XSync(display, False);
		while (XPending(display) > 0)
		{
			XEvent e;
			XNextEvent(display, &e);
			seen.push_back(e);
		}
		return seen.size();
	}
	// Presses (args) with the pointer resting on the title; returns when the move has begun: it grabs the
	// pointer with the move cursor, the first change of cursor since the pointer came to rest.
	int begin_move(int x, int y, const std::string &args)
	{
		size_t from = point_at(x, y);
		xdo(args);
		int at = wait_seen(from, [this](const XEvent &e) { return e.type == fixes_event + XFixesCursorNotify; });
		EXPECT_GE(at, 0) << "the move cursor shows";
		return at;
	}
	// Whether the size window was mapped between the indexes.
	bool size_window_mapped(size_t from, size_t to)
	{
		for (size_t i = from; i < to && i < seen.size(); i++)
		{
			if (is_size_window_map(seen[i]))
			{
				return true;
			}
		}
		return false;
	}
	// The index of the first event from index from on that matches, waiting for more as needed; -1 on timeout.
	int wait_seen(size_t from, const std::function<bool(const XEvent &)> &pred)
	{
		for (;;)
		{
			for (size_t i = from; i < seen.size(); i++)
			{
				if (pred(seen[i]))
				{
					return (int)i;
				}
			}
			from = seen.size();
			XEvent e;
			if (!wmtest::wait_event(display, &e,
				    [](const XEvent &ev, void *all) {
					    static_cast<std::vector<XEvent> *>(all)->push_back(ev);
					    return true;
				    },
				    &seen, 10000))
			{
				return -1;
			}
		}
	}
	// A window of the root other than the frame mapped from index from on: during a move, the size window.
	bool is_size_window_map(const XEvent &e)
	{
		return e.type == MapNotify && e.xmap.event == DefaultRootWindow(display) && e.xmap.window != frame;
	}
	int wait_size_window_mapped(size_t from)
	{
		return wait_seen(from, [this](const XEvent &e) { return is_size_window_map(e); });
	}
	int wait_unmapped(size_t from, Window w)
	{
		return wait_seen(from, [w](const XEvent &e) { return e.type == UnmapNotify && e.xunmap.window == w; });
	}
	// How many configure packets for the frame at p the log holds.
	int packets_at(Point p) { return wmtest::count_of(wm->err(), configure_text(p)); }
	// Waits until the log holds more than before configure packets for the frame at p.
	void wait_configured(Point p, int before)
	{
		std::string text = configure_text(p);
		ASSERT_TRUE(wm->wait_stderr(text, 10000, before + 1)) << text << wm->err();
	}

	std::vector<XEvent> seen;
	int fixes_event = 0;
	Window client = None;
	Window frame = None;
	std::string record;
};

// Each position word form, in turn from where the last one left the frame: percentages of the display less
// percentages of the window, edges counted from the right and bottom, offsets from the window's own place,
// "keep"; the client stays inside the frame at the border and title offset.
TEST_F(WmMove, PositionWords)
{
	start("");
	xlogo(100, 100);
	ASSERT_EQ(root_position(display, frame).x, 100);
	struct
	{
		const char *args;
		Point want;
	} moves[] = {
		{"50-50w 50-50w", {490, 417}},
		{"-0 -0", {980, 834}},
		{"w+10p w-5p", {990, 829}},
		{"keep 10p", {990, 10}},
		{"0 0", {0, 0}},
	};
	for (const auto &m : moves)
	{
		run_until_configured({std::string("Move ") + m.args}, m.want);
		Point f = root_position(display, frame);
		Point c = root_position(display, client);
		EXPECT_EQ(f.x, m.want.x) << m.args;
		EXPECT_EQ(f.y, m.want.y) << m.args;
		EXPECT_EQ(c.x, m.want.x + 5) << m.args;
		EXPECT_EQ(c.y, m.want.y + 25) << m.args;
		std::vector<Point> last = configured();
		ASSERT_FALSE(last.empty()) << m.args;
		EXPECT_EQ(last.back().x, m.want.x) << m.args;
		EXPECT_EQ(last.back().y, m.want.y) << m.args;
	}
}

// The slide follows the default curve in single precision: one configure packet per distinct step, the first a
// step backwards; a slide to the window's own place sends nothing.
TEST_F(WmMove, AnimatedMoveSteps)
{
	start("");
	xlogo(100, 100);
	size_t before = configured().size();
	run_until_configured({"AnimatedMove 200p keep"}, {200, 100});
	std::vector<Point> steps = configured();
	steps.erase(steps.begin(), steps.begin() + (long)before);
	// a packet of the window's arrival may still come in late, before the slide's first step
	while (!steps.empty() && steps.front().x == 100)
	{
		steps.erase(steps.begin());
	}
	const int want[] = {99, 100, 101, 103, 108, 118, 130, 145, 160, 175, 185, 190, 194, 197, 199, 200};
	ASSERT_GE(steps.size(), sizeof(want) / sizeof(want[0]));
	for (size_t i = 0; i < sizeof(want) / sizeof(want[0]); i++)
	{
		EXPECT_EQ(steps[i].x, want[i]) << "step " << i;
		EXPECT_EQ(steps[i].y, 100) << "step " << i;
	}
	EXPECT_EQ(root_position(display, frame).x, 200);

	// a slide to the window's own place, then a plain move as a marker: no step lies between
	before = configured().size();
	run({"AnimatedMove 200p 100p"});
	run_until_configured({"Move 300p 100p"}, {300, 100});
	std::vector<Point> after = configured();
	for (size_t i = before; i < after.size(); i++)
	{
		EXPECT_TRUE(after[i].x == 200 || after[i].x == 300) << "no steps for a slide that goes nowhere: " << after[i].x;
	}
}

// A key press ends a slide: the window jumps to the end as a step of its own, so that the modules hear of the
// place and the record holds it; a relative move afterwards starts from there. PlaceAgain's slide has no final
// move of its own after the slide to hide a record left behind.
TEST_F(WmMove, AKeyPressEndsASlideAtItsEnd)
{
	start("SetAnimation 300\nStyle A PositionPlacement 700p 100p\n");
	xlogo(100, 100);
	const int first = packets_at({94, 100});
	const int at_end = packets_at({700, 100});
	send({"PlaceAgain Anim"});
	// the slide has grabbed the keyboard and made its first step (a step back, 1 % of the way)
	wait_configured({94, 100}, first);
	xdo("key space");
	wait_configured({700, 100}, at_end);
	run_until_configured({"Move w+10p keep"}, {710, 100});
	EXPECT_EQ(root_position(display, frame).x, 710);
}

// ResizeMove sets the client size (the frame larger by the borders) and the frame position for the new size at
// once; a line without a whole position changes nothing.
TEST_F(WmMove, ResizeMoveSizeAndPlace)
{
	start("");
	xlogo(100, 100);
	run({"ResizeMove 100p 50p -0 10p"});
	XWindowAttributes a;
	XGetWindowAttributes(display, client, &a);
	EXPECT_EQ(a.width, 100);
	EXPECT_EQ(a.height, 50);
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 1280 - 110);
	EXPECT_EQ(f.y, 10);
	run({"ResizeMove 200p 200p 0p"});
	XGetWindowAttributes(display, client, &a);
	EXPECT_EQ(a.width, 100);
	EXPECT_EQ(root_position(display, frame).x, 1170);
}

// Positions and sizes past what X can hold clamp to its range (16-bit coordinates, sizes up to 32767), so
// that the window record (the configure packet) and the server always agree; an upper-case unit is no unit.
TEST_F(WmMove, MoveAndResizePastTheXRange)
{
	start("");
	xlogo(100, 100);
	struct
	{
		const char *line;
		int x, y, w, h; // the frame; -1: whatever the size constraints make of it
	} rows[] = {
		{"Move 2147483647p 2147483647p", 32767, 32767, 300, 190},
		{"Move 100p 100p", 100, 100, 300, 190},
		{"Move 40000p 40000p", 32767, 32767, 300, 190},
		{"Move -40000p -40000p", -32768, -32768, 300, 190},
		{"Move 99999999999 w+99999999999p", 32767, 32767, 300, 190},
		{"Move 100p 100p", 100, 100, 300, 190},
		{"Resize 100p 100p", 100, 100, 110, 130},
		{"Resize 2147483647 2147483647", 100, 100, -1, -1},
		{"Resize 100p 100p", 100, 100, 110, 130},
		{"Resize 99999999999p w+2147483647p", 100, 100, -1, -1},
		{"Resize 50P 10P", 100, 100, 640 + 10, 102 + 30},
	};
	for (const auto &r : rows)
	{
		SCOPED_TRACE(r.line);
		run({r.line});
		XWindowAttributes a;
		ASSERT_TRUE(XGetWindowAttributes(display, frame, &a));
		EXPECT_EQ(a.x, r.x);
		EXPECT_EQ(a.y, r.y);
		if (r.w >= 0)
		{
			EXPECT_EQ(a.width, r.w);
			EXPECT_EQ(a.height, r.h);
		}
		else
		{
			EXPECT_GT(a.width, 1280);
			EXPECT_GT(a.height, 1024);
			EXPECT_LE(a.width, 32767);
			EXPECT_LE(a.height, 32767);
		}
		// the record as the modules hear it, in the packet logged last for this frame
		std::string text = "body=" + hex(client) + " " + hex(frame) + " " + record + " " +
			hex((unsigned long)(long)a.x) + " " + hex((unsigned long)(long)a.y) + " " + hex((unsigned)a.width) +
			" " + hex((unsigned)a.height) + " ";
		// waits, packet by packet, until the last configure packet logged for this frame tells this geometry
		const std::string head = "Log: pkt type=40000000 size=";
		std::string mine = "body=" + hex(client) + " " + hex(frame) + " ";
		auto last_tells = [&] {
			const std::string &err = wm->err();
			size_t last = std::string::npos;
			for (size_t at = err.find(head); at != std::string::npos; at = err.find(head, at + 1))
			{
				if (err.substr(at, err.find('\n', at) - at).find(mine) != std::string::npos)
				{
					last = at;
				}
			}
			return last != std::string::npos && err.substr(last, err.find('\n', last) - last).find(text) != std::string::npos;
		};
		for (;;)
		{
			// counted before the check, so that a packet logged in between ends the wait at once
			int now = wmtest::count_of(wm->err(), head);
			if (last_tells())
			{
				break;
			}
			ASSERT_TRUE(wm->wait_stderr(head, 10000, now + 1)) << text << wm->err();
		}
	}
}

// MoveToScreen brings a frame off the display back onto it by wrapping; one that overlaps the screen stays.
TEST_F(WmMove, MoveToScreenWraps)
{
	start("");
	xlogo(100, 100);
	run({"Move 1380p 200p", "MoveToScreen"});
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 100);
	EXPECT_EQ(f.y, 200);
	run({"Move 1000p 200p", "MoveToScreen"});
	f = root_position(display, frame);
	EXPECT_EQ(f.x, 1000) << "a window overlapping the screen stays";
}

// The old snapping commands say what to use instead and run it; an image that cannot be found for the outline
// is reported and leaves the outline drawable.
TEST_F(WmMove, SettingsMessages)
{
	start("");
	xlogo(100, 100);
	run({"SnapGrid 10 10", "SnapAttraction 5 Windows", "XorPixmap nosuch.xpm", "XorPixmap", "HideGeometryWindow move"});
	const std::string &err = wm->err();
	for (const char *line : {
		     "[tarq][CMD_SnapGrid]: <<DEPRECATED>> The command SnapGrid is obsolete. Please use the following "
		     "command instead:\n",
		     "[tarq][]: <<DEPRECATED>> Style * SnapGrid 10 10\n",
		     "[tarq][CMD_SnapAttraction]: <<DEPRECATED>> The command SnapAttraction is obsolete. Please use the "
		     "following command instead:\n",
		     "[tarq][]: <<DEPRECATED>> Style * SnapAttraction 5 Windows\n",
		     "[tarq][SetXORPixmap]: <<ERROR>> Can't find pixmap nosuch.xpm\n",
	     })
	{
		EXPECT_NE(err.find(line), std::string::npos) << line << err;
	}
	for (const char *cmd : {"SnapGrid", "SnapAttraction", "XorPixmap", "XorValue", "HideGeometryWindow"})
	{
		EXPECT_EQ(err.find(std::string("[tarq][") + cmd + "]: <<ERROR>> not available yet"), std::string::npos)
			<< cmd;
	}
}

// MoveToPage wraps the frame into the page on each axis on which it lies wholly outside the page, and leaves it
// on an axis on which it overlaps; unreadable page words mean the current page.
TEST_F(WmMove, MoveToPageWraps)
{
	start("DesktopSize 2x2\n");
	xlogo(100, 100);
	struct
	{
		const char *line;
		Point want;
	} moves[] = {
		{"MoveToPage 1 0", {1380, 100}},
		{"MoveToPage 0 0", {100, 100}},
		{"Move 1000p 100p", {1000, 100}},
		{"MoveToPage 1 0", {1000, 100}},
		{"MoveToPage 0 1", {1000, 1124}},
		{"MoveToPage nonsense", {1000, 100}},
	};
	for (const auto &m : moves)
	{
		run({m.line});
		Point f = root_position(display, frame);
		EXPECT_EQ(f.x, m.want.x) << m.line;
		EXPECT_EQ(f.y, m.want.y) << m.line;
	}
	EXPECT_EQ(wm->err().find("[tarq][MoveToPage]: <<ERROR>> not available yet"), std::string::npos);
}

// Moving an iconified window moves its icon (the modules hear where it is) and leaves the frame where it was.
TEST_F(WmMove, MoveOfAnIconMovesTheIcon)
{
	start("");
	xlogo(100, 100);
	run({"Iconify on"});
	run({"Move 500p 400p"});
	std::string located = "Log: pkt type=8000 size=11 body=" + hex(client) + " " + hex(frame) + " " + record + " 1f4 190 ";
	EXPECT_TRUE(wm->wait_stderr(located)) << wm->err();
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 100);
	EXPECT_EQ(f.y, 100);
	// the icon's own window stands there
	Window root, parent, *children = nullptr;
	unsigned int n = 0;
	ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n));
	bool found = false;
	for (unsigned int i = 0; i < n; i++)
	{
		XWindowAttributes a;
		if (children[i] != frame && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
			a.x == 500 && a.y == 400)
		{
			found = true;
		}
	}
	if (children)
	{
		XFree(children);
	}
	EXPECT_TRUE(found) << "an icon window at 500,400";
}

// "Move pointer" from a module line puts the frame's corner at the pointer and follows it until a key or click
// ends the move: arrow keys step 5 pixels (the increments of xlogo are smaller), Shift 100, Return ends it.
TEST_F(WmMove, MovePointerWithKeys)
{
	start("OpaqueMoveSize unlimited\n");
	xlogo(100, 100);
	watch();
	size_t from = point_at(600, 500);
	std::string mark = send({"Move pointer"});
	ASSERT_GE(wait_seen(from, [this](const XEvent &e) { return e.type == fixes_event + XFixesCursorNotify; }), 0)
		<< "the move cursor shows";
	xdo("key Right Right Down shift+Right");
	wait_configured({710, 505}, 0);
	xdo("key Return");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: " + mark + "\n")) << wm->err();
	XSync(display, False);
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 710);
	EXPECT_EQ(f.y, 505);
}

// A window command bound straight to a press on the title waits for the release before it runs; a function's
// immediate item runs at the press, so that the move is a drag.
const char *const drag_config = "OpaqueMoveSize unlimited\nAddToFunc DragMove I Move\nMouse 1 T A DragMove\n";

// Move bound straight to the title runs after the click: the frame follows the pointer until the next click.
TEST_F(WmMove, ClickStartsAndEndsAMove)
{
	start("OpaqueMoveSize unlimited\nMouse 1 T A Move\n");
	xlogo(100, 100);
	watch();
	int begun = begin_move(250, 115, "click 1");
	ASSERT_GE(begun, 0);
	EXPECT_TRUE(size_window_mapped(0, (size_t)begun + 1));
	int before = packets_at({150, 150});
	xdo("mousemove 300 165");
	wait_configured({150, 150}, before);
	xdo("mousemove 350 215 click 1");
	run({});
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 200);
	EXPECT_EQ(f.y, 200);
}

// A drag on the title moves the frame with the pointer, the size window shown meanwhile, and every step tells
// the client (a synthetic ConfigureNotify) and the modules (a configure packet); Escape before the release
// puts the frame back; a press of button 3 ends the drag where the pointer is.
TEST_F(WmMove, DragEscapeAndButton3)
{
	start(drag_config);
	xlogo(100, 100);
	watch();

	int begun = begin_move(250, 115, "mousedown 1");
	ASSERT_GE(begun, 0);
	int mapped = wait_size_window_mapped(0);
	ASSERT_GE(mapped, 0) << "the size window shows during the drag";
	EXPECT_LT(mapped, begun) << "before the move begins";
	Window size_window = seen[(size_t)mapped].xmap.window;
	int before = packets_at({150, 150});
	xdo("mousemove 300 165");
	wait_configured({150, 150}, before);
	EXPECT_GE(wait_seen(0,
			  [this](const XEvent &e) {
				  return e.type == ConfigureNotify && e.xconfigure.send_event &&
					  e.xconfigure.window == client && e.xconfigure.x == 155 && e.xconfigure.y == 175;
			  }),
		0)
		<< "the client hears of the step";
	xdo("mousemove 350 215 mouseup 1");
	ASSERT_GE(wait_unmapped((size_t)mapped, size_window), 0);
	run({});
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 200);
	EXPECT_EQ(f.y, 200);
	EXPECT_EQ(root_position(display, client).x, 205);

	// Escape: the frame followed the pointer, then goes back
	ASSERT_GE(begin_move(250, 215, "mousedown 1"), 0);
	before = packets_at({250, 250});
	xdo("mousemove 300 265");
	wait_configured({250, 250}, before);
	EXPECT_EQ(root_position(display, frame).x, 250);
	xdo("key Escape mouseup 1");
	run({});
	f = root_position(display, frame);
	EXPECT_EQ(f.x, 200) << "Escape puts the frame back";
	EXPECT_EQ(f.y, 200);

	// button 3 during the drag ends it at the pointer
	ASSERT_GE(begin_move(250, 215, "mousedown 1"), 0);
	before = packets_at({250, 250});
	xdo("mousemove 300 265");
	wait_configured({250, 250}, before);
	xdo("mousemove 350 315 click 3 mouseup 1");
	run({});
	f = root_position(display, frame);
	EXPECT_EQ(f.x, 300);
	EXPECT_EQ(f.y, 300);
	std::vector<Point> last = configured();
	ASSERT_FALSE(last.empty());
	EXPECT_EQ(last.back().x, 300);
	EXPECT_EQ(last.back().y, 300);
}

// The window's snap grid applies to every step of a drag: from (250,115) over (257,122) to (264,130) the
// frame lands on (110,110), then (110,120); with HideGeometryWindow move no size window shows.
TEST_F(WmMove, DragSnapsToTheGridWithoutSizeWindow)
{
	start(std::string(drag_config) + "Style A SnapGrid 10 10\nHideGeometryWindow move\n");
	xlogo(100, 100);
	watch();
	ASSERT_GE(begin_move(250, 115, "mousedown 1"), 0);
	int before = packets_at({110, 110});
	xdo("mousemove 257 122");
	wait_configured({110, 110}, before);
	before = packets_at({110, 120});
	xdo("mousemove 264 130 mouseup 1");
	wait_configured({110, 120}, before);
	run({});
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 110);
	EXPECT_EQ(f.y, 120);
	point_at(264, 130);
	EXPECT_FALSE(size_window_mapped(0, seen.size()));
}

// A drag against the display edge pages the viewport; Escape then puts both the viewport and the frame back.
TEST_F(WmMove, EscapeAfterPagingRestoresTheViewport)
{
	start(std::string(drag_config) + "DesktopSize 2x2\n");
	xlogo(100, 100);
	watch();
	const std::string page = "Log: pkt type=1 size=11 body=";
	const std::string home_page = page + "0 0 ";
	int pages = wmtest::count_of(wm->err(), page);
	ASSERT_GE(begin_move(250, 115, "mousedown 1"), 0);
	xdo("mousemove 1279 115");
	ASSERT_TRUE(wm->wait_stderr(page, 10000, pages + 1)) << "the viewport moves" << wm->err();
	const std::string &err = wm->err();
	size_t at = err.find(page);
	for (int i = 0; i < pages; i++)
	{
		at = err.find(page, at + 1);
	}
	EXPECT_NE(err.compare(at, home_page.size(), home_page), 0) << "a page away from the first";
	int homes = wmtest::count_of(wm->err(), home_page);
	xdo("key Escape mouseup 1");
	run({});
	EXPECT_TRUE(wm->wait_stderr(home_page, 10000, homes + 1)) << "the viewport is back" << wm->err();
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, 100);
	EXPECT_EQ(f.y, 100);
}

// A client that goes away during a drag breaks the move off at once, with the button still held: the frame is
// unmapped; after the release the window is forgotten and tarq goes on.
TEST_F(WmMove, ClientDestroyedDuringDrag)
{
	start(drag_config);
	xlogo(100, 100);
	watch();
	ASSERT_GE(begin_move(250, 115, "mousedown 1"), 0);
	int before = packets_at({150, 150});
	xdo("mousemove 300 165");
	wait_configured({150, 150}, before);
	Client &a = clients.back();
	kill(a.pid, SIGKILL);
	waitpid(a.pid, nullptr, 0);
	a.pid = -1;
	ASSERT_GE(wait_seen(0, [this](const XEvent &e) { return e.type == DestroyNotify && e.xdestroywindow.window == client; }),
		0);
	xdo("mousemove 350 215");
	EXPECT_GE(wait_unmapped(0, frame), 0) << "the frame is unmapped before the button is released";
	xdo("mouseup 1");
	run({});
	EXPECT_GE(wait_seen(0, [this](const XEvent &e) { return e.type == DestroyNotify && e.xdestroywindow.window == frame; }),
		0)
		<< "the window is forgotten";
}

// Escape during a drag of a frame larger than the screen puts the frame back drawn as it was drawn there before
// the drag: the drag draws it where the pointer takes it, and only the part on the screen is drawn.
TEST_F(WmMove, EscapePutsAFrameLargerThanTheScreenBackAsItWasDrawn)
{
	start(std::string(drag_config) + "TitleStyle HGradient 16 red blue\nHideGeometryWindow move\n");
	Client &a = own_window("A", -200, 100, [&](Window w) { XResizeWindow(display, w, 4000, 160); });
	client = a.client;
	frame = a.frame;
	Point start_at = root_position(display, frame);
	watch();
	auto screen = [&] {
		XImage *im = XGetImage(display, DefaultRootWindow(display), 0, 0, 1280, 1024, AllPlanes, ZPixmap);
		std::vector<unsigned long> v;
		for (int y = 0; y < 1024; y++)
		{
			for (int x = 0; x < 1280; x++)
			{
				v.push_back(XGetPixel(im, x, y));
			}
		}
		XDestroyImage(im);
		return v;
	};
	// the frame as it is drawn with the pointer on its title, before the press
	point_at(600, start_at.y + 10);
	run({});
	const std::vector<unsigned long> before = screen();
	ASSERT_GE(begin_move(600, start_at.y + 10, "mousedown 1"), 0);
	// to the right: the drawn part ends nearer the frame's left edge than it must where the frame was
	xdo("mousemove 900 " + std::to_string(start_at.y + 10));
	ASSERT_TRUE(tarq_test::round_trips_until(display, [&] { return root_position(display, frame).x != start_at.x; },
		10000))
		<< "the frame follows the pointer";
	xdo("key Escape mouseup 1");
	run({});
	Point f = root_position(display, frame);
	EXPECT_EQ(f.x, start_at.x) << "Escape puts the frame back";
	EXPECT_EQ(f.y, start_at.y);
	const std::vector<unsigned long> after = screen();
	size_t differ = 0;
	for (size_t i = 0; i < before.size(); i++)
	{
		differ += before[i] != after[i];
	}
	EXPECT_EQ(differ, 0u) << "pixels of the frame put back differ from the frame before the drag";
}

} // namespace
