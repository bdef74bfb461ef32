// The built tarq on Xvfb changing a frame for its client's requests: which sub-windows of the frame change, what the client and the modules are told, how the frame looks after.
#include <gtest/gtest.h>

#include "client_window.h"
#include "event_lines.h"
#include "pixels.h"
#include "vpacket.h"
#include "wm_session.h"
#include "wm_waits.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The borders of the session's frames: 5 on every side and a title of 20 above.
const int left_border = 5;
const int top_border = 25;
const int bottom_border = 5;

class FrameChanges : public wmtest::WmSession
{
protected:
	FrameChanges() : WmSession(PKTLOG_PATH) {}

	// Every window keeps the look of an unfocused one, so that frames can be compared pixel by pixel.
	void start_frames()
	{
		start("Style * MoveByProgramMethod UseGravity, NeverFocus\n");
	}

	// The events reported to the watched windows until tarq has answered the marker's next move.
	std::vector<XEvent> events_until_marker(const wmtest::Client &marker, const std::vector<Window> &watched)
	{
		int x = 900 + 3 * ++marker_moves;
		std::vector<XEvent> events;
		bool answered = configure_test::events_until_marker(display, watched, marker.client, x, 600,
			x + left_border, 600 + top_border, &events);
		EXPECT_TRUE(answered) << wm->err();
		return events;
	}

	// The words of a window's configure packets after the client, frame and record words, one packet a line.
	std::vector<std::string> configure_packets_of(const wmtest::Client &c)
	{
		std::vector<std::string> out;
		for (const std::string &body : packets(M_CONFIGURE_WINDOW))
		{
			if (body.compare(0, head_of(c).size(), head_of(c)) == 0)
			{
				out.push_back(body.substr(body.find(' ', head_of(c).size()) + 1));
			}
		}
		return out;
	}

	int marker_moves = 0;
};

// The pixels of a frame of a client of width x height.
std::vector<unsigned long> frame_pixels(Display *d, Window frame, int width, int height)
{
	return tarq_test::pixels24(d, frame, width + 2 * left_border, height + top_border + bottom_border);
}

// What the sub-windows of a frame went through, by kind of event; a configure counts once per window, and the
// moves by gravity that a change of the frame's size makes are not counted.
std::map<std::string, int> sub_window_changes(const std::vector<XEvent> &events, Window frame)
{
	static const std::map<int, std::string> kinds = {{ConfigureNotify, "configured"}, {ReparentNotify, "reparented"},
		{MapNotify, "mapped"}, {UnmapNotify, "unmapped"}, {CreateNotify, "created"}, {DestroyNotify, "destroyed"}};
	std::map<std::string, int> changes;
	std::vector<Window> configured;
	for (const XEvent &e : events)
	{
		if (e.xany.window != frame || !kinds.count(e.type))
		{
			continue;
		}
		if (e.type == ConfigureNotify)
		{
			if (std::find(configured.begin(), configured.end(), e.xconfigure.window) != configured.end())
			{
				continue;
			}
			configured.push_back(e.xconfigure.window);
		}
		changes[kinds.at(e.type)]++;
	}
	return changes;
}

} // namespace

// A move changes nothing inside the frame and leaves it looking as it did; a resize configures the parts whose
// size changes (the title and the sides along the change, the client's parent) and nothing else, the rest is
// carried by its gravity; the frame then looks like a new frame of that size, and like the old one when the
// size comes back.
TEST_F(FrameChanges, AChangeConfiguresOnlyThePartsWhoseSizeChanges)
{
	start_frames();
	wmtest::Client &c = own_window("framed", 40, 40, [](Window) {});
	wmtest::Client &marker = own_window("marker", 900, 600, [](Window) {});
	// a frame made at the size the client gets below, with the same title
	wmtest::Client &twin = own_window("framed", 520, 40, [this](Window w) { XResizeWindow(display, w, 340, 190); });
	XSelectInput(display, marker.client, StructureNotifyMask);
	XSelectInput(display, c.frame, SubstructureNotifyMask);
	events_until_marker(marker, {});
	const std::vector<unsigned long> first = frame_pixels(display, c.frame, 290, 160);
	const std::vector<unsigned long> twin_look = frame_pixels(display, twin.frame, 340, 190);

	struct Step
	{
		const char *what;
		int x, y, width, height;
		std::map<std::string, int> changes;
		const std::vector<unsigned long> *look;
	} steps[] = {
		{"a move", 70, 60, 290, 160, {}, &first},
		{"wider", 70, 60, 340, 160, {{"configured", 4}}, nullptr},
		{"taller", 70, 60, 340, 190, {{"configured", 3}}, &twin_look},
		{"moved, narrower and lower", 40, 40, 290, 160, {{"configured", 6}}, &first},
	};
	for (const Step &step : steps)
	{
		XMoveResizeWindow(display, c.client, step.x, step.y, (unsigned)step.width, (unsigned)step.height);
		EXPECT_EQ(sub_window_changes(events_until_marker(marker, {c.frame}), c.frame), step.changes) << step.what;
		wmtest::Geo g = wmtest::geometry_of(display, c.frame);
		EXPECT_EQ(g.x, step.x) << step.what;
		EXPECT_EQ(g.w, step.width + 2 * left_border) << step.what;
		if (step.look != nullptr)
		{
			EXPECT_TRUE(frame_pixels(display, c.frame, step.width, step.height) == *step.look) << step.what;
		}
	}
	EXPECT_TRUE(wm->alive());
}

// A scenario of moves, resizes and both, and a request that changes nothing: the client's events and the
// configure packets a module gets are those tarq sent when it still rebuilt the whole frame for each request.
TEST_F(FrameChanges, TheClientAndTheModulesAreToldWhatTheyWereTold)
{
	start_frames();
	wmtest::Client &c = own_window("logged", 40, 40, [](Window) {});
	wmtest::Client &marker = own_window("marker", 900, 600, [](Window) {});
	XSelectInput(display, marker.client, StructureNotifyMask);
	XSelectInput(display, c.client, StructureNotifyMask | PropertyChangeMask);
	events_until_marker(marker, {});

	// frame x, y, width, height, then the words no step changes; the request that changes nothing sends none
	const std::string same = " 0 4 0 0 1 1 1 1 1 1 7fff 7fff 0 0 1 d3d3d3 696969 0 0 0 50014 0 0 0 200e019a00000000 "
							 "4028220840000000 2aaaa800800a3000 be000000";
	struct Step
	{
		int x, y, width, height;
		std::vector<std::string> events;
		std::string told;
	} steps[] = {
		{100, 80, 290, 160, {"ConfigureNotify synthetic 105,105 290x160 bw 0", "PropertyNotify _WIN_AREA"},
			"64 50 12c be"},
		{100, 80, 350, 160, {"ConfigureNotify 0,0 350x160 bw 0", "PropertyNotify _WIN_AREA"}, "64 50 168 be"},
		{130, 90, 300, 200, {"ConfigureNotify 0,0 300x200 bw 0", "PropertyNotify _WIN_AREA"}, "82 5a 136 e6"},
		{130, 90, 300, 120, {"ConfigureNotify 0,0 300x120 bw 0", "PropertyNotify _WIN_AREA"}, "82 5a 136 96"},
		{130, 90, 300, 120, {"ConfigureNotify synthetic 135,115 300x120 bw 0"}, ""},
		{20, 30, 300, 120, {"ConfigureNotify synthetic 25,55 300x120 bw 0", "PropertyNotify _WIN_AREA"},
			"14 1e 136 96"},
	};
	// the words that open the window's packets (client, frame, record), from its add packet, logged before the
	// map packet the window's set-up waited for
	std::string record;
	for (const std::string &body : packets(M_ADD_WINDOW))
	{
		if (body.compare(0, head_of(c).size(), head_of(c)) == 0)
		{
			record = body.substr(0, body.find(' ', head_of(c).size()));
		}
	}
	ASSERT_FALSE(record.empty()) << wm->err();
	std::vector<std::string> want;
	for (const Step &step : steps)
	{
		XMoveResizeWindow(display, c.client, step.x, step.y, (unsigned)step.width, (unsigned)step.height);
		std::vector<std::string> lines;
		for (const XEvent &e : events_until_marker(marker, {c.client}))
		{
			lines.push_back(configure_test::event_line(display, e));
		}
		EXPECT_EQ(lines, step.events) << step.x << "," << step.y << " " << step.width << "x" << step.height;
		if (step.told.empty())
		{
			continue;
		}
		// the module has read this step's packet before the next step: a configure packet still queued for a
		// module gives way to a later one of the same window
		want.push_back(step.told + same);
		ASSERT_TRUE(logged(M_CONFIGURE_WINDOW, record + " " + want.back())) << step.told << wm->err();
	}

	std::vector<std::string> told = configure_packets_of(c);
	ASSERT_GE(told.size(), want.size());
	told.erase(told.begin(), told.end() - (long)want.size());
	EXPECT_EQ(told, want);
	EXPECT_TRUE(wm->alive());
}

// A burst of moves queued at once with a restack between: the modules hear the restack and the frame's one
// change in the order tarq serves them, a stacking part folded into the burst before the burst's geometry and
// a request that only restacks after it.
TEST_F(FrameChanges, ABurstTellsTheModulesItsRestackInItsPlace)
{
	start_frames();
	wmtest::Client &a = own_window("burst-a", 40, 40, [](Window) {});
	wmtest::Client &b = own_window("burst-b", 100, 80, [](Window) {});
	wmtest::Client &marker = own_window("marker", 900, 600, [](Window) {});
	XSelectInput(display, marker.client, StructureNotifyMask);
	const std::string raised = "type " + wmtest::hex(M_RAISE_WINDOW);
	struct Case
	{
		const char *name;
		bool folded_restack;
		// where the burst ends
		int x;
		std::vector<std::string> told;
	} cases[] = {
		{"a move with a stacking mode", true, 200, {raised, "configure c8 32"}},
		{"a restack alone", false, 300, {"configure 12c 32", raised}},
	};
	for (const Case &k : cases)
	{
		// a starts each case below b
		XRaiseWindow(display, b.client);
		events_until_marker(marker, {});
		size_t from = wm->err().size();
		XGrabServer(display);
		for (int i = 0; i < 3; i++)
		{
			XMoveWindow(display, a.client, k.x - 100 + i, 50);
		}
		XWindowChanges xwc;
		xwc.x = k.x - 50;
		xwc.y = 50;
		xwc.sibling = b.client;
		xwc.stack_mode = Above;
		XReconfigureWMWindow(display, a.client, DefaultScreen(display),
			(k.folded_restack ? CWX | CWY : 0) | CWSibling | CWStackMode, &xwc);
		for (int i = 0; i < 3; i++)
		{
			XMoveWindow(display, a.client, k.x - 2 + i, 50);
		}
		XSync(display, False);
		XUngrabServer(display);
		events_until_marker(marker, {});
		// a packet still queued for a module gives way in its place to a later one of the same window, so the
		// marker's move can be logged before the burst: wait for the burst's own last packets, its configure at
		// the end and as many raises as it sends
		const std::string raise_of_a = "Log: pkt type=" + wmtest::hex(M_RAISE_WINDOW) + " size=7 body=" + head_of(a);
		int raises = (int)std::count(k.told.begin(), k.told.end(), raised);
		for (size_t at = wm->err().find(raise_of_a); at != std::string::npos && at < from;
			 at = wm->err().find(raise_of_a, at + 1))
		{
			raises++;
		}
		ASSERT_NE(wmtest::wait_last_packet(*wm, M_CONFIGURE_WINDOW, a.client,
					  [&k](const wmtest::LoggedPacket &p) {
						  return p.body.size() > 4 && p.body[3] == (unsigned long)k.x && p.body[4] == 50;
					  })
					  .type,
			0UL)
			<< k.name << wm->err();
		ASSERT_TRUE(wm->wait_stderr(raise_of_a, 10000, raises)) << k.name << wm->err();
		// the packets of a since the burst, consecutive configures as one (a configure packet still queued for a
		// module gives way to a later one)
		std::string err = wm->err().substr(from);
		std::vector<std::string> told;
		const std::string configure = "Log: pkt type=" + wmtest::hex(M_CONFIGURE_WINDOW) + " ";
		for (size_t at = err.find("Log: pkt type="); at != std::string::npos; at = err.find("Log: pkt type=", at + 1))
		{
			std::string line = err.substr(at, err.find('\n', at) - at);
			std::string body = line.substr(line.find("body=") + 5);
			if (body.compare(0, head_of(a).size(), head_of(a)) != 0)
			{
				continue;
			}
			if (line.compare(0, configure.size(), configure) != 0)
			{
				std::string type = line.substr(14, line.find(' ', 14) - 14);
				told.push_back("type " + type);
				continue;
			}
			// the frame position after the client, frame and record words
			std::istringstream words(body);
			std::string w, x, y;
			words >> w >> w >> w >> x >> y;
			if (!told.empty() && told.back().compare(0, 10, "configure ") == 0)
			{
				told.pop_back();
			}
			told.push_back("configure " + x + " " + y);
		}
		EXPECT_EQ(told, k.told) << k.name << err;
	}
	EXPECT_TRUE(wm->alive());
}
