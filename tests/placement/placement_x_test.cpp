// Placement on a real server: tarq places xlogo and small clients of ours and explains how, for each placement style.
#include <gtest/gtest.h>

#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using tarq_test::XServer;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace
{
const char *const base_config = "Style * BorderWidth 5, HandleWidth 5, NoPPosition\n"
								"TitleStyle Height 20\n"
								"BugOpts ExplainWindowPlacement on\n"
								"AddToFunc StartFunction I Echo started\n";
const char *const explain_head = "[tarq][__explain_placement]: ";

// A client program, ended at the end of the test.
struct Program
{
	pid_t pid = -1;
	explicit Program(const std::vector<std::string> &args)
	{
		std::vector<char *> argv;
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
			pid = -1;
	}
	~Program()
	{
		if (pid > 0)
		{
			kill(pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
	}
};

struct Geo
{
	int x, y, w, h;
	bool operator==(const Geo &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream &operator<<(std::ostream &os, const Geo &g)
{
	return os << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

bool any_event(const XEvent &, void *)
{
	return true;
}

struct Placed : ::testing::Test
{
	XServer srv{{"-screen", "0", "1280x1024x24"}};
	Display *d = XOpenDisplay(srv.display().c_str());
	TempDir home;
	ManagerWatch watch{d, 0};
	std::unique_ptr<WmProcess> wm;

	~Placed() override { XCloseDisplay(d); }

	void start(const std::string &extra)
	{
		home.write("cfg", std::string(base_config) + extra);
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-f", home.path + "/cfg"},
			std::map<std::string, std::string>{{"HOME", home.path}});
		ASSERT_NE(watch.wait_manager(), (Window)None) << wm->err();
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: started")) << wm->err();
	}

	// The n-th explanation (from 1), up to the next message.
	std::string explanation(int n)
	{
		EXPECT_TRUE(wm->wait_stderr(explain_head, 10000, n)) << wm->err();
		const std::string &err = wm->err();
		size_t at = std::string::npos;
		for (int i = 0, from = 0; i < n; i++, from = (int)at + 1)
		{
			at = err.find(explain_head, from);
			if (at == std::string::npos)
				return "";
		}
		size_t end = err.find("\n[tarq][", at + 1);
		return err.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
	}

	// The client window named by an explanation.
	static Window client_of(const std::string &text)
	{
		size_t at = text.find("placed new window 0x");
		return at == std::string::npos ? None : (Window)strtoul(text.c_str() + at + 18, nullptr, 16);
	}

	Window top_of(Window w)
	{
		Window root, parent, *children = nullptr;
		unsigned int n;
		while (XQueryTree(d, w, &root, &parent, &children, &n))
		{
			if (children)
				XFree(children);
			if (parent == root || parent == None)
				return w;
			w = parent;
		}
		return w;
	}

	// Waits until the client says it is in the Normal state, then reads its frame.
	Geo frame_of(Window client)
	{
		XSelectInput(d, client, PropertyChangeMask | StructureNotifyMask);
		if (wmtest::wait_wm_state(d, client, NormalState, 30000) == NormalState)
		{
			Window root;
			int x, y;
			unsigned int w, h, bw, depth;
			XGetGeometry(d, top_of(client), &root, &x, &y, &w, &h, &bw, &depth);
			return {x, y, (int)w, (int)h};
		}
		ADD_FAILURE() << "client 0x" << std::hex << client << " never became normal";
		return {-1, -1, -1, -1};
	}

	// The frame once it has the wanted geometry, waiting on its configure events; the last one seen otherwise.
	Geo frame_becomes(Window client, const Geo &want)
	{
		Geo g = frame_of(client);
		Window frame = top_of(client);
		XSelectInput(d, frame, StructureNotifyMask);
		// Sent now, while the frame is there: a request left in the buffer when the frame already has the
		// geometry went out only as the test closed its display, after it had ended the client, and tarq may
		// have destroyed the frame by then.
		XSync(d, False);
		for (int i = 0; i < 200 && !(g == want); i++)
		{
			Window root;
			int x, y;
			unsigned int w, h, bw, depth;
			XGetGeometry(d, frame, &root, &x, &y, &w, &h, &bw, &depth);
			g = {x, y, (int)w, (int)h};
			XEvent e;
			if (!(g == want) && !wmtest::wait_event(d, &e, any_event, nullptr, 10000))
				break;
		}
		return g;
	}

	// A client of ours without position hints, with what a tool cannot set.
	Window hint_client(long wm_desktop, bool iconic, Window group = None, Window transient_for = None)
	{
		Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
		XSizeHints sh;
		memset(&sh, 0, sizeof(sh));
		XSetWMNormalHints(d, w, &sh);
		XStoreName(d, w, "hints");
		if (wm_desktop >= 0)
		{
			Atom a = XInternAtom(d, "WM_DESKTOP", False);
			XChangeProperty(d, w, a, a, 32, PropModeReplace, (unsigned char *)&wm_desktop, 1);
		}
		if (iconic || group != None)
		{
			XWMHints wmh;
			memset(&wmh, 0, sizeof(wmh));
			wmh.flags = (iconic ? StateHint : 0) | (group != None ? WindowGroupHint : 0);
			wmh.initial_state = IconicState;
			wmh.window_group = group;
			XSetWMHints(d, w, &wmh);
		}
		if (transient_for != None)
			XSetTransientForHint(d, w, transient_for);
		XMapWindow(d, w);
		XSync(d, False);
		return w;
	}
};

bool has_line(const std::string &text, const std::string &line)
{
	return text.find("\n" + line + "\n") != std::string::npos;
}

} // namespace

// Each xlogo is one cascade step further on; the first is already one step in from the page corner.
TEST_F(Placed, CascadeStepsFromThePageCorner)
{
	start("Style * CascadePlacement\n");
	std::vector<Geo> frames;
	std::vector<std::unique_ptr<Program>> clients;
	for (int i = 1; i <= 3; i++)
	{
		clients.push_back(std::make_unique<Program>(std::vector<std::string>{"xlogo"}));
		std::string text = explanation(i);
		EXPECT_TRUE(has_line(text, "    placement method: Cascade")) << text;
		frames.push_back(frame_of(client_of(text)));
	}
	// The pseudo window heading the list steps by 20 and twice down; the xlogo frames by their 20 pixel title.
	std::vector<Geo> want = {{20, 40, 110, 130}, {40, 80, 110, 130}, {60, 120, 110, 130}};
	EXPECT_EQ(frames, want);
	EXPECT_TRUE(wm->alive());
}

// MinOverlap puts the second xlogo right beside the first, and both explanations give the whole story.
TEST_F(Placed, MinOverlapPlacesSideBySide)
{
	start("Style * MinOverlapPlacement\n");
	Program one({"xlogo"});
	std::string first = explanation(1);
	Geo g1 = frame_of(client_of(first));
	Program two({"xlogo"});
	std::string second = explanation(2);
	Geo g2 = frame_of(client_of(second));
	EXPECT_EQ(g1, (Geo{0, 0, 110, 130}));
	EXPECT_EQ(g2, (Geo{110, 0, 110, 130}));
	for (const std::string &text : {first, second})
	{
		EXPECT_EQ(text.rfind(std::string(explain_head) + "placed new window 0x", 0), 0u) << text;
		EXPECT_TRUE(has_line(text, "  initial size 110x130")) << text;
		EXPECT_TRUE(has_line(text, "  desk 0 (current desk)")) << text;
		EXPECT_TRUE(has_line(text, "  current page")) << text;
		EXPECT_TRUE(has_line(text, "    placement method: MinOverlap")) << text;
	}
	EXPECT_TRUE(has_line(second, "  position 110 0, placed by tarq (ignored program specified position)") ||
		has_line(second, "  position 110 0, placed by tarq (normal placement)"))
		<< second;
	EXPECT_TRUE(wm->alive());
}

TEST_F(Placed, PositionCenterCentresTheFrame)
{
	start("Style * PositionPlacement Center\n");
	Program logo({"xlogo"});
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "    placement method: Position args: 50-50w 50-50w")) << text;
	EXPECT_EQ(frame_of(client_of(text)), (Geo{585, 447, 110, 130}));
}

// The client's WM_DESKTOP chooses the desk and is taken off the client in the same request.
TEST_F(Placed, WmDesktopPropertyIsReadAndRemoved)
{
	start("Style * CascadePlacement\n");
	Window w = hint_client(2, false);
	std::string text = explanation(1);
	EXPECT_EQ(client_of(text), w);
	EXPECT_TRUE(has_line(text, "  desk 2 (specified by _XA_WM_DESKTOP property)")) << text;
	char id[32];
	snprintf(id, sizeof(id), "0x%lx", w);
	std::string out = tarq_test::run_capture(std::string("xprop -id ") + id + " WM_DESKTOP");
	EXPECT_EQ(out, "WM_DESKTOP:  not found.\n");
	EXPECT_TRUE(wm->alive());
}

TEST_F(Placed, PageResourceGivesDeskAndPage)
{
	start("Style * CascadePlacement\n");
	Program logo({"xlogo", "-xrm", "*page: 0 1 2"});
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "  desk 0 (specified by 'page' X resource)")) << text;
	EXPECT_TRUE(has_line(text, "  page 1 2 (specified by style)")) << text;
	EXPECT_TRUE(has_line(text, "    (switched to page)")) << text;
	EXPECT_TRUE(wm->alive());
}

// The client's command line may name the desk with -workspace and the screen with a resource.
TEST_F(Placed, WorkspaceOptionAndScreenResource)
{
	start("Style * CascadePlacement\n");
	Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
	char *argv[] = {(char *)"hints", (char *)"-workspace", (char *)"0"};
	XSetCommand(d, w, argv, 3);
	XMapWindow(d, w);
	XSync(d, False);
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "  desk 0 (specified by 'desk' X resource)")) << text;
	EXPECT_TRUE(has_line(text, "  current page")) << text;
	Program logo({"xlogo", "-xrm", "*tarqscreen: g"});
	text = explanation(2);
	EXPECT_NE(text.find(": 0 0 1280x1024 (specified by 'tarqscreen' X resource)\n"), std::string::npos) << text;
	EXPECT_TRUE(has_line(text, "  desk 0 (current desk)")) << text;
	EXPECT_TRUE(wm->alive());
}

// A manual placement that cannot grab the pointer (another client holds it) fails and the frame goes to the
// corner; an iconic start is cascaded instead of being placed by hand.
TEST_F(Placed, ManualPlacementFallsBack)
{
	start("Style * ManualPlacement\n");
	ASSERT_TRUE(wmtest::wait_pointer_free(d)) << "the start-up grab ends";
	ASSERT_EQ(XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
			  None, CurrentTime),
		GrabSuccess);
	Window plain = hint_client(-1, false);
	std::string text = explanation(1);
	EXPECT_EQ(client_of(text), plain);
	EXPECT_TRUE(has_line(text, "    placement method: Manual")) << text;
	EXPECT_TRUE(has_line(text, "    (manual placement failed)")) << text;
	EXPECT_EQ(frame_of(plain), (Geo{0, 0, 110, 130}));
	hint_client(-1, true);
	text = explanation(2);
	EXPECT_TRUE(has_line(text, "    placement method: Cascade")) << text;
	EXPECT_TRUE(has_line(text, "    (icon not placed manually)")) << text;
	EXPECT_TRUE(wm->alive());
}

// PlaceAgain runs the window's placement once more: a cascaded window takes the next cascade step.
TEST_F(Placed, PlaceAgainCascadesOnceMore)
{
	start("Style * CascadePlacement\nStyle xlogo InitialMapCommand PlaceAgain\n");
	Program logo({"xlogo"});
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "  position 20 40, placed by tarq (normal placement)")) << text;
	text = explanation(2);
	EXPECT_TRUE(has_line(text, "  position 40 80, placed by tarq (by PlaceAgain command)")) << text;
	Window client = client_of(text);
	EXPECT_EQ(frame_becomes(client, {40, 80, 110, 130}), (Geo{40, 80, 110, 130}));
	EXPECT_TRUE(wm->alive());
}

// Under the mouse near the bottom-right corner, the frame is pulled back to end on the screen's edges.
TEST_F(Placed, UnderMouseStaysOnTheScreen)
{
	start("Style * PositionPlacement UnderMouse\n");
	int status = -1;
	tarq_test::run_capture("xdotool mousemove 1270 1020", &status);
	ASSERT_EQ(status, 0);
	Program logo({"xlogo"});
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "    placement method: Position args: m-50w m-50w")) << text;
	EXPECT_EQ(frame_of(client_of(text)), (Geo{1170, 894, 110, 130}));
}

// A start page with SkipMapping cannot be honoured by manual placement: one warning, the current page.
TEST_F(Placed, StartPageWithSkipMappingAndManualPlacementWarns)
{
	start("Style * ManualPlacement, StartsOnPage 1 1, SkipMapping\n");
	// the pointer held by another client: the placement does not wait for the user
	ASSERT_TRUE(wmtest::wait_pointer_free(d)) << "the start-up grab ends";
	ASSERT_EQ(XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
			  None, CurrentTime),
		GrabSuccess);
	hint_client(-1, false);
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "  page 1 1 (specified by style)")) << text;
	EXPECT_TRUE(has_line(text, "    (possibly ignored StartsOnPage)")) << text;
	EXPECT_EQ(count_of(wm->err(), "[tarq][__place_window]: <<WARNING>> invalid style combination used: "
								  "StartsOnPage/StartsOnDesk and SkipMapping don't work with ManualPlacement and "
								  "TileManualPlacement. Putting window on current page, please use another "
								  "placement style or ActivePlacementHonorsStartsOnPage.\n"),
		1)
		<< wm->err();
	EXPECT_TRUE(wm->alive());
}

// A window that was there before start-up keeps its place; the start page is ignored for it.
TEST_F(Placed, CapturedWindowIgnoresStartPage)
{
	Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 60, 100, 100, 0, 0, 0);
	XMapWindow(d, w);
	XSync(d, False);
	start("Style * CascadePlacement, StartsOnPage 1 1, CaptureIgnoresStartsOnPage\n");
	std::string text = explanation(1);
	EXPECT_EQ(client_of(text), w);
	EXPECT_TRUE(has_line(text, "  desk 0 (window was (re)captured)")) << text;
	EXPECT_TRUE(has_line(text, "  page 1 1 (specified by style)")) << text;
	EXPECT_TRUE(has_line(text, "    (possibly ignored StartsOnPage)")) << text;
	EXPECT_TRUE(has_line(text, "  position 50 60  (window was (re)captured)")) << text;
	EXPECT_EQ(frame_of(w), (Geo{50, 60, 110, 130}));
}

// Group members and transients go to the desk of the window they belong to.
TEST_F(Placed, GroupMembersAndTransientsFollowTheirWindow)
{
	start("Style * CascadePlacement, KeepWindowGroupsOnDesk\n");
	Window leader = hint_client(2, false);
	EXPECT_TRUE(has_line(explanation(1), "  desk 2 (specified by _XA_WM_DESKTOP property)"));
	hint_client(-1, false, leader);
	std::string text = explanation(2);
	EXPECT_TRUE(has_line(text, "  desk 2 (same desk as window group leader)")) << text;
	hint_client(-1, false, None, leader);
	text = explanation(3);
	EXPECT_TRUE(has_line(text, "  desk 2 (transient window placed on same desk as parent)")) << text;
	EXPECT_TRUE(wm->alive());
}

// A window that skips mapping goes to its start page without moving the viewport: the cascade runs on
// that page, and a position of the client's own is folded into it.
TEST_F(Placed, SkipMappingWindowsArePlacedOnTheirStartPage)
{
	start("Style * CascadePlacement, StartsOnPage 1 1, SkipMapping\n");
	hint_client(-1, false);
	std::string text = explanation(1);
	EXPECT_TRUE(has_line(text, "  page 1 1 (specified by style)")) << text;
	EXPECT_EQ(text.find("(switched to page)"), std::string::npos) << text;
	EXPECT_TRUE(has_line(text, "  position 1300 1064, placed by tarq (normal placement)")) << text;
	Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 50, 100, 100, 0, 0, 0);
	XSizeHints sh;
	memset(&sh, 0, sizeof(sh));
	sh.flags = USPosition;
	sh.x = 100;
	sh.y = 50;
	XSetWMNormalHints(d, w, &sh);
	XMapWindow(d, w);
	XSync(d, False);
	text = explanation(2);
	EXPECT_TRUE(has_line(text, "  position 1380 1074  (used user specified position)")) << text;
	EXPECT_TRUE(has_line(text, "    (adjusted to force window on page)")) << text;
	EXPECT_TRUE(wm->alive());
}
