// The per-desk background module under a test window manager: directives and their reports, the matcher over desk and page changes, and the backgrounds it draws.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "Colorset.h"
#include "fake_wm.h"
#include "pixels.h"
#include "rootbg_support.h"

namespace {

std::string module_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqBacker";
}

struct Backer : ::testing::Test
{
	std::string dir;
	Display *dpy = nullptr;

	void SetUp() override
	{
		rootbg::server().make_current();
		dir = tarq_test::make_temp_dir("backer");
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
		// In place before the module starts: an unsent selection would miss a change made meanwhile.
		XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
		XSync(dpy, False);
	}
	void TearDown() override
	{
		XCloseDisplay(dpy);
	}
	// Answers the configuration request with lines and expects the start-up frames.
	void start(fakewm::Module &m, const std::vector<std::string> &lines)
	{
		EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqBacker");
		m.config(lines);
		EXPECT_EQ(m.next_text(), "SET_MASK 135004163");
		EXPECT_EQ(m.next_text(), "Send_WindowList");
		EXPECT_EQ(m.next_text(), "NOP FINISHED STARTUP");
	}
	void desk(fakewm::Module &m, long d)
	{
		m.packet(M_NEW_DESK, {(unsigned long)d});
	}
	void page(fakewm::Module &m, long vx, long vy, long d)
	{
		m.packet(M_NEW_PAGE, {(unsigned long)vx, (unsigned long)vy, (unsigned long)d, 3, 3});
	}
	void live(fakewm::Module &m, const std::string &line)
	{
		m.packet(M_CONFIG_INFO, fakewm::text_body(line));
	}
	unsigned long root_rgb()
	{
		return tarq_test::pixels24(dpy, DefaultRootWindow(dpy), 9, 9).back();
	}
	// The next publish of the module's background, then the root's colour.
	unsigned long applied(const char *published = "_XSETROOT_ID")
	{
		EXPECT_TRUE(rootbg::wait_root_property(dpy, published)) << published;
		return root_rgb();
	}
};

TEST_F(Backer, LastMatchingDirectiveWinsForWhatChanged)
{
	fakewm::Module m(module_path(), {}, dir + "/err");
	start(m, {
		"*TarqBackerCommand (Desk 1) one-red",
		"*TarqBackerCommand (desk 1) one-blue",
		"*TarqBackerCommand (Page 1 1) page11",
		"*TarqBackerCommand (Desk *, Page 0 *) col0",
		"*TarqBackerCommand plain",
		"*TarqBackerCommand (Desk 3, Other \"x,y\", ) a,b",
		"*TarqBackerDesk 2",
	});
	struct Step
	{
		const char *what;
		char kind; // 'd' desk packet, 'p' page packet, 'l' live line
		long a, b, c;
		const char *line;
		std::vector<std::string> frames;
	};
	// The screen is 1280x1024. A step that should send nothing is shown by the next step's frames coming first.
	const Step steps[] = {
		{"the initial packet considers every directive", 'd', 0, 0, 0, "", {"plain"}},
		{"the page packet after it changes nothing", 'p', 0, 0, 0, "", {}},
		{"page (1,1) by whole-number division; only page-sensitive ones", 'p', 1920, 1024, 0, "", {"page11"}},
		{"desk 1: the later of two desk-1 directives", 'd', 1, 0, 0, "", {"one-blue"}},
		{"column 0 of any desk on a page change", 'p', 0, 1024, 1, "", {"col0"}},
		{"a desk change: column 0 still matches, desk 3 comes later; split at the comma", 'd', 3, 0, 0, "", {"a", "b"}},
		{"an unknown live line reports and applies the current match again", 'l', 0, 0, 0, "*TarqBackerBogus", {"a", "b"}},
		{"any other live line applies again too", 'l', 0, 0, 0, "*OtherModuleLine 1", {"a", "b"}},
		{"a new live directive is appended and wins", 'l', 0, 0, 0, "*TarqBackerDesk 3 last", {"last"}},
		{"desk 2 has an empty command: nothing sent", 'd', 2, 0, 0, "", {}},
		{"desk 0 column 0 again", 'p', 0, 0, 0, "", {"col0"}},
	};
	for (const Step &s : steps)
	{
		SCOPED_TRACE(s.what);
		if (s.kind == 'd')
		{
			desk(m, s.a);
		}
		else if (s.kind == 'p')
		{
			page(m, s.a, s.b, s.c);
		}
		else
		{
			live(m, s.line);
		}
		for (const std::string &f : s.frames)
		{
			EXPECT_EQ(m.next_text(), f);
		}
	}
	EXPECT_TRUE(m.quiet_for(200));
	EXPECT_EQ(m.end(), 0);
	EXPECT_EQ(m.err(), "[tarq][TarqBacker]: <<ERROR>> Unknown directive: Bogus\n");
}

TEST_F(Backer, BadDirectivesAreReportedAndDropped)
{
	fakewm::Module m(module_path(), {}, dir + "/err");
	start(m, {"*TarqBackerCommand mark"});
	desk(m, 0);
	EXPECT_EQ(m.next_text(), "mark");
	struct Case
	{
		const char *line;
		const char *report;
	};
	const Case cases[] = {
		{"*TarqBackerBogus", "[tarq][TarqBacker]: <<ERROR>> Unknown directive: Bogus\n"},
		{"*TarqBackerCommand (Desk 0 x", "[tarq][TarqBacker]: <<ERROR>> Syntax error: no closing brace\n"},
		{"*TarqBackerCommand (Desk) x", "[tarq][TarqBacker]: <<ERROR>> Desk option requires a value\n"},
		{"*TarqBackerDesk", "[tarq][TarqBacker]: <<ERROR>> Desk option requires a value\n"},
		{"*TarqBackerCommand (Page 1) x", "[tarq][TarqBacker]: <<ERROR>> Page option requires 2 values\n"},
		{"*TarqBackerDesk 0 -solid nosuchcolour", "TarqBacker:  unknown color \"nosuchcolour\"\n"},
		{"*TarqBackerDesk * colorset -2", "[tarq][TarqBacker]: <<ERROR>> Invalid colorset number: -2\n"},
		{"*TarqBackerCommand colorset 10000", "[tarq][TarqBacker]: <<ERROR>> Invalid colorset number: 10000\n"},
	};
	std::string expected;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.line);
		live(m, c.line);
		// The dropped directive does not win: the earlier one is applied again.
		EXPECT_EQ(m.next_text(), "mark");
		expected += c.report;
		EXPECT_EQ(m.err(), expected);
	}
	// A termination signal ends the module while it waits for a packet.
	kill(m.pid, SIGTERM);
	EXPECT_EQ(m.wait_exit(), 0);
}

TEST_F(Backer, SolidBackgroundsFollowTheHandshake)
{
	{
		fakewm::Module m(module_path(), {}, dir + "/err");
		start(m, {"*TarqBackerDesk 0 -solid red", "*TarqBackerDesk 1 -solid", "*TarqBackerDesk 2 -solid blue"});
		desk(m, 0);
		EXPECT_EQ(applied(), 0xFF0000u);
		EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XSETROOT_ID"), 0);
		desk(m, 1);
		EXPECT_EQ(applied(), 0x000000u) << "-solid without a colour is black";
		EXPECT_EQ(m.end(), 0);
	}
	{
		fakewm::Module m(module_path(), {}, dir + "/err");
		start(m, {"*TarqBackerRetainPixmap", "*TarqBackerDesk 0 -solid green", "*TarqBackerDesk 1 -solid #0000ff"});
		desk(m, 0);
		EXPECT_EQ(applied("_XROOTPMAP_ID"), 0x00FF00u);
		long p = rootbg::root_pixmap_prop(dpy, "_XROOTPMAP_ID");
		EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "ESETROOT_PMAP_ID"), p);
		unsigned w = 0, h = 0;
		ASSERT_TRUE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h));
		EXPECT_EQ(w * 100 + h, 101u) << "a 1x1 pixmap";
		EXPECT_EQ(tarq_test::pixels24(dpy, (Drawable)p, 1, 1)[0], 0x00FF00u);
		// The next background kills the retained one.
		desk(m, 1);
		EXPECT_EQ(applied("_XROOTPMAP_ID"), 0x0000FFu);
		EXPECT_FALSE(rootbg::drawable_size(dpy, (unsigned long)p, &w, &h));
		EXPECT_EQ(m.end(), 0);
		EXPECT_EQ(m.err(), "");
	}
}

// A colorset line of the window manager: colorset n with background bg, and a pixmap when given.
std::string colorset_line(int n, unsigned long bg, Pixmap pixmap = None)
{
	colorset_t cs = {};
	cs.bg = bg;
	cs.pixmap = pixmap;
	return DumpColorset(n, &cs);
}

// The new values of a root property waiting in the queue, all read.
int pending_new_values(Display *dpy, const char *name)
{
	XSync(dpy, False);
	Atom a = XInternAtom(dpy, name, False);
	int n = 0;
	while (XPending(dpy))
	{
		XEvent ev;
		XNextEvent(dpy, &ev);
		n += ev.type == PropertyNotify && ev.xproperty.atom == a && ev.xproperty.state == PropertyNewValue;
	}
	return n;
}

TEST_F(Backer, ColorsetBackgroundsAndTheirChanges)
{
	fakewm::Module m(module_path(), {}, dir + "/err");
	start(m, {colorset_line(3, 0x00ff00), colorset_line(5, 0, ParentRelative), "*TarqBackerDesk 0 colorset 3",
			 "*TarqBackerDesk 1 -solid red", "*TarqBackerDesk 2 barrier", "*TarqBackerDesk 3 colorset 5"});
	desk(m, 0);
	EXPECT_EQ(applied(), 0x00FF00u);
	// A change of the colorset that shows redraws it.
	live(m, colorset_line(3, 0x0000ff));
	EXPECT_EQ(applied(), 0x0000FFu);
	desk(m, 1);
	EXPECT_EQ(applied(), 0xFF0000u);
	// While a solid background shows, a colorset change does nothing.
	live(m, colorset_line(3, 0x00ff00));
	desk(m, 2);
	EXPECT_EQ(m.next_text(), "barrier");
	EXPECT_EQ(pending_new_values(dpy, "_XSETROOT_ID"), 0);
	EXPECT_EQ(root_rgb(), 0xFF0000u);

	// A transparent colorset is refused before the handshake: no property is touched.
	desk(m, 3);
	desk(m, 2);
	EXPECT_EQ(m.next_text(), "barrier");
	XSync(dpy, False);
	EXPECT_EQ(XPending(dpy), 0);
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XSETROOT_ID"), 0);
	EXPECT_EQ(root_rgb(), 0xFF0000u);
	EXPECT_EQ(m.end(), 0);
	EXPECT_EQ(m.err(), "[tarq][TarqBacker]: <<ERROR>> You cannot use a transparent colorset as background!\n");
}

TEST_F(Backer, ColorsetOnAnotherDepthIsRefused)
{
	XVisualInfo vi;
	ASSERT_TRUE(XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &vi));
	Colormap cmap = XCreateColormap(dpy, DefaultRootWindow(dpy), vi.visual, AllocNone);
	XSync(dpy, False);
	char visual_id[32], cmap_id[32];
	snprintf(visual_id, sizeof(visual_id), "%lx", vi.visualid);
	snprintf(cmap_id, sizeof(cmap_id), "%lx", cmap);
	rootbg::set_root_pixmap_prop(dpy, "_XSETROOT_ID", 0);
	fakewm::Module m(module_path(), {}, dir + "/err", {{"TARQ_VISUALID", visual_id}, {"TARQ_COLORMAP", cmap_id}});
	start(m, {colorset_line(3, 0x00ff00), "*TarqBackerDesk 0 colorset 3", "*TarqBackerDesk 1 barrier"});
	pending_new_values(dpy, "_XSETROOT_ID");
	desk(m, 0);
	desk(m, 1);
	EXPECT_EQ(m.next_text(), "barrier");
	XSync(dpy, False);
	EXPECT_EQ(XPending(dpy), 0) << "no root property was touched";
	EXPECT_EQ(rootbg::root_pixmap_prop(dpy, "_XSETROOT_ID"), 0);
	EXPECT_EQ(m.end(), 0);
	EXPECT_EQ(m.err(), "[tarq][TarqBacker]: <<ERROR>> You cannot use a colorset background if\n"
			   "the tarq depth is not equal to the root depth!\n");
	XFreeColormap(dpy, cmap);
}

} // namespace
