// Black-box runs of the built tarq on Xvfb: colorset variables, the Colorset line a module receives, and the delayed freeing of replaced pixmaps.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <stdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pixels.h"
#include "wm_process.h"
#include "wm_session.h"
#include "wm_waits.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

class WmColorsets : public testing::Test
{
protected:
	void SetUp() override
	{
		display = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(display, nullptr);
	}
	void TearDown() override
	{
		XCloseDisplay(display);
	}
	// Starts tarq with the lines after a placement style (a mapped window is not placed by hand).
	void start(const std::string &config)
	{
		home.write("config", "Style * CascadePlacement\n" + config);
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", home.path + "/config"},
			std::map<std::string, std::string>{{"HOME", home.path}, {"PKTLOG_FD", "2"}});
	}
	// Whether the pixmap still exists on the server (asked with one round trip).
	bool pixmap_exists(Pixmap p)
	{
		auto *saved = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
		Window root;
		int x, y;
		unsigned w, h, bw, depth;
		bool ok = XGetGeometry(display, p, &root, &x, &y, &w, &h, &bw, &depth) != 0;
		XSetErrorHandler(saved);
		return ok;
	}

	tarq_test::XServer srv;
	Display *display = nullptr;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
};

// The pixmap word of the last "Colorset <n> " line in the log text.
Pixmap pixmap_of_last_line(const std::string &err, const std::string &n)
{
	size_t at = err.rfind("text=Colorset " + n + " ");
	if (at == std::string::npos)
		return None;
	unsigned long v[9] = {};
	unsigned num;
	if (sscanf(err.c_str() + at, "text=Colorset %x %lx %lx %lx %lx %lx %lx %lx %lx", &num, &v[0], &v[1], &v[2], &v[3],
			&v[4], &v[5], &v[6], &v[7]) != 9)
		return None;
	return (Pixmap)v[7];
}

TEST_F(WmColorsets, VariablesAndTheModulesLine)
{
	home.write("script", "Colorset 5 bg blue\nEcho $[fg.cs5] $[bg.cs5] $[bg.cs3] $[fg.cs05]\n");
	start("Module " PKTLOG_PATH " Log " + home.path + "/script\n");
	ASSERT_TRUE(wm->wait_stderr(
		"[tarq][Echo]: rgb:ffff/ffff/0000 rgb:0000/0000/ffff rgb:bebe/bebe/bebe $[fg.cs05]"))
		<< wm->err();
	// the module logs on its own, possibly after tarq's echo
	EXPECT_TRUE(wm->wait_stderr("text=Colorset 5 ")) << wm->err();
	EXPECT_TRUE(wm->alive());
}

TEST_F(WmColorsets, ReplacedPixmapLivesUntilTheScheduledCleanUp)
{
	home.write("red.xpm", "/* XPM */\nstatic char *red[] = {\n\"2 2 1 1\",\n\"r c #ff0000\",\n\"rr\",\n\"rr\"};\n");
	home.write("blue.xpm", "/* XPM */\nstatic char *blue[] = {\n\"2 2 1 1\",\n\"b c #0000ff\",\n\"bb\",\n\"bb\"};\n");
	home.write("script", "Colorset 7 Pixmap " + home.path + "/red.xpm\nColorset 7 Pixmap " + home.path +
			"/blue.xpm\nEcho replaced\n");
	start("Module " PKTLOG_PATH " Log " + home.path + "/script\n");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: replaced")) << wm->err();
	ASSERT_TRUE(wm->wait_stderr("text=Colorset 7 ", 10000, 2)) << wm->err();
	std::string err = wm->err();
	size_t second = err.rfind("text=Colorset 7 ");
	Pixmap old = pixmap_of_last_line(err.substr(0, second), "7");
	Pixmap fresh = pixmap_of_last_line(err, "7");
	ASSERT_NE(old, None) << err;
	ASSERT_NE(fresh, old);
	timespec start_time;
	clock_gettime(CLOCK_MONOTONIC, &start_time);
	auto elapsed_ms = [&]() {
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		return (now.tv_sec - start_time.tv_sec) * 1000 + (now.tv_nsec - start_time.tv_nsec) / 1000000;
	};
	// Still there a second later.
	while (elapsed_ms() < 1000)
		wm->wait_stderr("never printed", 100);
	EXPECT_TRUE(pixmap_exists(old));
	// Gone once the clean-up scheduled three seconds after the replacement has run.
	while (elapsed_ms() < 4000)
		wm->wait_stderr("never printed", 100);
	EXPECT_FALSE(pixmap_exists(old));
	EXPECT_TRUE(pixmap_exists(fresh));
	EXPECT_TRUE(wm->alive());
}

// An option that repeats a colour the colorset already has changes no pixel, so no line goes to the modules;
// each colorset below gets one line for its first option only.
TEST_F(WmColorsets, ARepeatedColourSendsNoLine)
{
	struct Row
	{
		const char *first, *repeat;
	} rows[] = {
		{"bg blue", "Background blue"},
		{"fg red", "fg red"},
		{"Hilight red", "hi red"},
		{"Shadow red", "sh red"},
		{"fgsh red", "fgsh red"},
		{"IconAlpha 50", "IconAlpha 50"},
	};
	std::string script;
	for (size_t i = 0; i < std::size(rows); i++)
	{
		std::string n = std::to_string(i + 1);
		script += "Colorset " + n + " " + rows[i].first + "\nColorset " + n + " " + rows[i].repeat + "\n";
	}
	home.write("script", script + "Colorset 9 bg green\n");
	start("Module " PKTLOG_PATH " Log " + home.path + "/script\n");
	ASSERT_TRUE(wm->wait_stderr("text=Colorset 9 ")) << wm->err();
	for (size_t i = 0; i < std::size(rows); i++)
		EXPECT_EQ(wmtest::count_of(wm->err(), "text=Colorset " + std::to_string(i + 1) + " "), 1)
			<< rows[i].first << " then " << rows[i].repeat << "\n" << wm->err();
	EXPECT_TRUE(wm->alive());
}

// Colorset numbers the colorset store refuses count as none wherever tarq reads one, in the configuration and
// again at run time from a module: tarq reports each, lives on and draws a window (unfocused and focused), its
// icon and a menu in the default colours.
TEST_F(WmColorsets, ARefusedNumberCountsAsNone)
{
	const std::string too_big =
		"[tarq][alloc_colorset]: <<ERROR>> colorset number 10000 is too big (the largest is 9999)\n";
	// Each line and how often the number is reported: a decor face is read once per button state, twice.
	struct Row
	{
		const char *line;
		int reports;
	} rows[] = {
		{"MenuStyle * MenuColorset 10000", 2},
		{"MenuStyle * ActiveColorset 10000", 2},
		{"MenuStyle * GreyedColorset 10000", 2},
		{"MenuStyle * TitleColorset 10000", 2},
		{"Style * Colorset 10000", 2},
		{"Style * HilightColorset 10000", 2},
		{"Style * BorderColorset 10000", 2},
		{"Style * HilightBorderColorset 10000", 2},
		{"Style * IconTitleColorset 10000", 2},
		{"Style * HilightIconTitleColorset 10000", 2},
		{"Style * IconBackgroundColorset 10000", 2},
		{"DefaultColorset 10000", 2},
		{"ButtonStyle 1 Colorset 10000", 16},
		{"TitleStyle Colorset 10000", 16},
		{"TitleStyle MultiPixmap Main Colorset 10000", 2},
		{"Colorset 10000 fg red", 2},
	};
	XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
	auto *saved = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
	for (const Row &row : rows)
	{
		const std::string line = row.line;
		SCOPED_TRACE(line);
		home.write("script", line + "\nEcho ran\n");
		start(line + "\nStyle XLogo Icon, IconBox 600 600 900 900\n"
			"AddToMenu M \"A title far wider than its items\" Title\n+ \"One\" Nop\n+ \"Two\" Nop\nKey F5 A N Menu M\n"
			"Key F6 A N All (XLogo) Iconify\nKey F7 A N All (XLogo) Focus\n"
			"Module " PKTLOG_PATH " Log " +
			home.path + "/script\n");
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: ran")) << wm->err();
		XSync(display, True);
		pid_t logo = fork();
		if (logo == 0)
		{
			execlp("xlogo", "xlogo", "-geometry", "100x100+50+50", (char *)nullptr);
			_exit(127);
		}
		// the frame, then the menu: the next windows mapped on the root that can be seen (the screen's edge
		// windows, mapped at the end of start-up, may come after the module's line has run)
		auto mapped = [](const XEvent &ev, void *) { return ev.type == MapNotify; };
		XEvent ev;
		auto next_mapped = [&]() -> Window {
			while (wmtest::wait_event(display, &ev, mapped, nullptr, 10000))
			{
				XWindowAttributes a;
				if (XGetWindowAttributes(display, ev.xmap.window, &a) && a.c_class == InputOutput)
					return ev.xmap.window;
			}
			return None;
		};
		Window frame = next_mapped();
		ASSERT_NE(frame, None) << wm->err();
		tarq_test::run_capture("xdotool key F5");
		Window menu = next_mapped();
		ASSERT_NE(menu, None) << wm->err();
		// Each read is a round trip, for at most 5 s; a window gone with a dead tarq reads as no pixel.
		auto becomes = [&](Window w, int x, int y, unsigned long want) {
			auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
			while (std::chrono::steady_clock::now() < end)
			{
				XImage *im = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
				if (im == nullptr)
					return false;
				unsigned long p = XGetPixel(im, 0, 0) & 0xffffff;
				XDestroyImage(im);
				if (p == want)
					return true;
			}
			return false;
		};
		// the frame's border and title, and the menu, in the default colours. The points are off the text, whose
		// place and size follow the font the locale chooses: left of the centred window title, and in the last
		// item's row right of its short label, below the wide menu title.
		Window root_return;
		int menu_x, menu_y;
		unsigned menu_w = 0, menu_h = 0, menu_bw, menu_depth;
		ASSERT_TRUE(
			XGetGeometry(display, menu, &root_return, &menu_x, &menu_y, &menu_w, &menu_h, &menu_bw, &menu_depth));
		EXPECT_TRUE(becomes(frame, 2, 2, 0x939393));
		EXPECT_TRUE(becomes(frame, 20, 10, 0x696969));
		EXPECT_TRUE(becomes(menu, menu_w / 2, menu_h - 8, 0xbebebe));
		EXPECT_TRUE(becomes(menu, menu_w - 12, menu_h - 8, 0xbebebe));
		// The menu closing under the pointer moves it onto the root, which takes the focus away; tarq sees that
		// crossing before a key pressed once the menu is gone, not before one pressed while it still shows.
		tarq_test::run_capture("xdotool key Escape");
		auto unmapped = [](const XEvent &ev, void *menu) {
			return ev.type == UnmapNotify && ev.xunmap.window == *(Window *)menu;
		};
		ASSERT_TRUE(wmtest::wait_event(display, &ev, unmapped, &menu, 10000)) << wm->err();
		tarq_test::run_capture("xdotool key F7");
		// focused: the highlight colours
		EXPECT_TRUE(becomes(frame, 2, 2, 0xffffff));
		EXPECT_TRUE(becomes(frame, 20, 10, 0xbebebe));
		tarq_test::run_capture("xdotool key F6");
		Window icon = next_mapped();
		ASSERT_NE(icon, None) << wm->err();
		EXPECT_TRUE(becomes(icon, 10, 10, 0x696969));
		EXPECT_EQ(wmtest::count_of(wm->err(), too_big), row.reports) << wm->err();
		EXPECT_TRUE(wm->alive()) << wm->err();
		// The client goes first, while tarq still frames it: once tarq has taken the frame away, the server has
		// done with the client. A client killed after tarq would leave its window on the root, given back by the
		// server, for the next row's tarq to take in while it vanishes: its frame would be the next window mapped.
		kill(logo, SIGTERM);
		waitpid(logo, nullptr, 0);
		auto destroyed = [](const XEvent &ev, void *w) {
			return ev.type == DestroyNotify && ev.xdestroywindow.window == *(Window *)w;
		};
		EXPECT_TRUE(wmtest::wait_event(display, &ev, destroyed, &frame, 10000)) << wm->err();
		wm.reset();
	}
	XSetErrorHandler(saved);
}

// Averaging a root background that can no longer be read lets go of the server grab it took.
TEST_F(WmColorsets, AveragingAVanishedRootBackgroundReleasesTheServer)
{
	Pixmap root_pix = XCreatePixmap(display, DefaultRootWindow(display), 64, 64, DefaultDepth(display, 0));
	Atom prop = XInternAtom(display, "_XROOTPMAP_ID", False);
	XChangeProperty(display, DefaultRootWindow(display), prop, XA_PIXMAP, 32, PropModeReplace,
		(unsigned char *)&root_pix, 1);
	XSync(display, False);
	home.write("script", "@wait 20000000\nColorset 5 bg average\nEcho averaged\n");
	start("Colorset 5 RootTransparent\nModule " PKTLOG_PATH " Log " + home.path + "/script\n");
	ASSERT_TRUE(wm->wait_stderr("Log: started")) << wm->err();
	XFreePixmap(display, root_pix);
	Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 40, 40, 0, 0, 0);
	XMapWindow(display, w);
	XSync(display, False);
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: averaged")) << wm->err();
	int status = -1;
	tarq_test::run_capture("timeout 5 xprop -root -len 0 _XROOTPMAP_ID >/dev/null", &status);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a client still gets answers";
	EXPECT_TRUE(wm->alive());
}

// Title buttons whose faces are colorset pictures with an opacity, one stretched and one keeping its aspect, look
// the same on servers without RENDER, with and without MIT-SHM, as with RENDER, and draw without an X error: the
// picture is computed from a pixmap made at the button's size, not from a rectangle of the picture's size.
TEST(ColorsetFaceOpacity, TheSamePictureWithoutRender)
{
	TempDir files;
	// 120 x 50: red on the left half, blue on the right
	std::string xpm = "/* XPM */\nstatic char *big[] = {\n\"120 50 2 1\",\n\"r c #ff0000\",\n\"b c #0000ff\",\n";
	for (int y = 0; y < 50; y++)
	{
		xpm += "\"" + std::string(60, 'r') + std::string(60, 'b') + "\",\n";
	}
	files.write("big.xpm", xpm + "};\n");
	const std::string config = "Style * CascadePlacement\n"
				   "Colorset 13 fg black, bg grey, AspectPixmap " + files.path + "/big.xpm\n"
				   "Colorset 15 fg black, bg grey, Pixmap " + files.path + "/big.xpm\n"
				   "TitleStyle Height 40 -- Flat\n"
				   "ButtonStyle 2 AllNormal Colorset 13 60 -- Flat\n"
				   "ButtonStyle 4 AllNormal Colorset 15 60 -- Flat\n"
				   "Mouse 1 2 A Close\nMouse 1 4 A Maximize\n";
	const std::vector<std::vector<std::string>> servers = {
		{}, {"-extension", "RENDER"}, {"-extension", "RENDER", "-extension", "MIT-SHM"}};
	std::vector<std::vector<unsigned long>> pictures;
	for (const auto &extra : servers)
	{
		std::string name = extra.empty() ? "RENDER" : extra.size() == 2 ? "no RENDER" : "no RENDER, no MIT-SHM";
		SCOPED_TRACE(name);
		std::vector<std::string> args = {"-screen", "0", "640x480x24"};
		args.insert(args.end(), extra.begin(), extra.end());
		tarq_test::XServer srv(args);
		Display *d = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(d, nullptr);
		TempDir home;
		home.write("config", config);
		WmProcess wm({"-d", srv.display(), "-f", home.path + "/config"}, {{"HOME", home.path}});
		Window c = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 300, 200, 0, 0, WhitePixel(d, 0));
		XMapWindow(d, c);
		ASSERT_TRUE(wmtest::wait_managed(d, c)) << wm.err();
		ASSERT_TRUE(wmtest::wait_wm_served(d)) << wm.err();
		Window frame = wmtest::top_of(d, c);
		// the two buttons, left to right: maximize (button 4), then close (button 2) at the edge
		std::vector<std::pair<int, Window>> buttons;
		Window root, parent, *kids = nullptr;
		unsigned n = 0;
		XQueryTree(d, frame, &root, &parent, &kids, &n);
		for (unsigned i = 0; i < n; i++)
		{
			XWindowAttributes a;
			if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.width == 40 && a.height == 40)
			{
				buttons.push_back({a.x, kids[i]});
			}
		}
		XFree(kids);
		std::sort(buttons.begin(), buttons.end());
		ASSERT_EQ(buttons.size(), 2u) << wm.err();
		std::vector<unsigned long> picture;
		for (const auto &b : buttons)
		{
			std::vector<unsigned long> px = tarq_test::pixels24(d, b.second, 40, 40);
			picture.insert(picture.end(), px.begin(), px.end());
		}
		pictures.push_back(picture);
		// each button shows both halves of the picture, red left of blue, blended with the grey title
		for (int b = 0; b < 2; b++)
		{
			unsigned long left = picture[b * 1600 + 20 * 40 + 5], right = picture[b * 1600 + 20 * 40 + 34];
			EXPECT_GT(left >> 16 & 0xff, left & 0xff) << "button " << b << std::hex << " " << left;
			EXPECT_GT(right & 0xff, right >> 16 & 0xff) << "button " << b << std::hex << " " << right;
		}
		// the same picture as with RENDER, but for rounding
		int off = 0;
		for (size_t i = 0; i < picture.size(); i++)
		{
			for (int shift : {0, 8, 16})
			{
				int a = (int)(picture[i] >> shift & 0xff), r = (int)(pictures[0][i] >> shift & 0xff);
				off += std::abs(a - r) > 2;
			}
		}
		EXPECT_EQ(off, 0);
		EXPECT_TRUE(wm.alive());
		// no X error (the test build ends tarq at one; a normal build reports every draw)
		EXPECT_EQ(wm.err().find("TarqErrorHandler"), std::string::npos) << wm.err();
		XCloseDisplay(d);
	}
}

} // namespace
