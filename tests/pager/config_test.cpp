// Pager configuration reading and the window records kept from packets, run on the pager's own reading code in a child.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fake_wm.h"
#include "Module.h"
#include "in_child.h"
#include "pager.h"
#include "xserver.h"

// The process state the pager's start-up would own.
char *MyName;
int x_fd;
int fd_width;
Display *dpy;
int desk1, desk2, ndesks;
char fAlwaysCurrentDesk;
int is_transient;
int do_ignore_next_button_release;
int error_occured;

namespace {

void put_packet(int wfd, unsigned long type, const std::vector<unsigned long> &body)
{
	std::vector<unsigned long> w = {START_FLAG, type, 4 + body.size(), 0};
	w.insert(w.end(), body.begin(), body.end());
	ASSERT_EQ(write(wfd, w.data(), w.size() * 8), (ssize_t)(w.size() * 8));
}

// Sets up desks first..last (follow mode for "*"), reads the lines as the configuration, then runs check.
std::string configured(int first, int last, bool follow, const std::vector<std::string> &lines,
	const std::function<std::string()> &check)
{
	return tarq_test::in_child_result([&]() -> std::string {
		dpy = XOpenDisplay(nullptr);
		if (dpy == nullptr)
		{
			return "no display";
		}
		tlib_init_graphics(dpy);
		Scr.screen = (unsigned long)DefaultScreen(dpy);
		Scr.Root = DefaultRootWindow(dpy);
		MyName = (char *)"TarqPager";
		fAlwaysCurrentDesk = follow;
		desk1 = first;
		desk2 = last;
		ndesks = last - first + 1;
		Desks = (DeskInfo *)calloc((size_t)ndesks, sizeof(DeskInfo));
		for (int i = 0; i < ndesks; i++)
		{
			Desks[i].label = strdup(("Desk " + std::to_string(first + i)).c_str());
			Desks[i].colorset = Desks[i].highcolorset = Desks[i].ballooncolorset = -1;
		}
		int to_wm[2], from_wm[2];
		if (pipe(to_wm) != 0 || pipe(from_wm) != 0)
		{
			return "no pipe";
		}
		fd[0] = to_wm[1];
		fd[1] = from_wm[0];
		for (const std::string &l : lines)
		{
			put_packet(from_wm[1], M_CONFIG_INFO, fakewm::text_body(l));
		}
		put_packet(from_wm[1], M_END_CONFIG_INFO, {});
		ParseOptions();
		std::string out = check();
		XCloseDisplay(dpy);
		return out;
	});
}

std::string labels()
{
	std::string s;
	for (int i = 0; i < ndesks; i++)
	{
		s += std::string(i ? "|" : "") + Desks[i].label;
	}
	return s;
}

TEST(PagerConfig, Settings)
{
	tarq_test::default_display();
	struct Case
	{
		const char *what;
		std::vector<std::string> lines;
		std::function<std::string()> check;
		std::string want;
	} cases[] = {
		{"MoveThreshold: the pager's own value wins in either order; negatives",
			{"MoveThreshold 9", "*TarqPagerMoveThreshold 5", "MoveThreshold 7"},
			[] { return std::to_string(MoveThreshold); }, "5"},
		{"general MoveThreshold negative gives 3", {"MoveThreshold -4"}, [] { return std::to_string(MoveThreshold); },
			"3"},
		{"pager MoveThreshold negative is ignored", {"*TarqPagerMoveThreshold -2", "MoveThreshold 8"},
			[] { return std::to_string(MoveThreshold); }, "8"},
		{"Balloons without a kind", {"*TarqPagerBalloons"},
			[] { return std::to_string(ShowBalloons) + std::to_string(ShowPagerBalloons) + std::to_string(ShowIconBalloons); },
			"111"},
		{"Balloons Icon", {"*TarqPagerBalloons Icon"},
			[] { return std::to_string(ShowBalloons) + std::to_string(ShowPagerBalloons) + std::to_string(ShowIconBalloons); },
			"101"},
		{"Balloons pagerwindows", {"*TarqPagerBalloons pagerwindows"},
			[] { return std::to_string(ShowBalloons) + std::to_string(ShowPagerBalloons) + std::to_string(ShowIconBalloons); },
			"110"},
		{"WindowBorderWidth 2", {"*TarqPagerWindowBorderWidth 2"}, [] { return std::to_string(MinSize); }, "5"},
		{"Font none hides labels", {"*TarqPagerFont none"},
			[] { return std::to_string(uselabel) + (font_string ? "font" : "nofont"); }, "0nofont"},
		{"SmallFont none keeps labels", {"*TarqPagerSmallFont NONE"},
			[] { return std::to_string(uselabel) + (smallFont ? "font" : "nofont"); }, "1nofont"},
		{"quoted font", {"*TarqPagerFont \"fixed\""}, [] { return std::string(font_string ? font_string : "-"); },
			"fixed"},
		{"DesktopSize 0 0 is one page", {"DesktopSize 0 0"},
			[] { return std::to_string(Scr.VxMax) + "," + std::to_string(Scr.VyMax) + "," + std::to_string(Scr.VxPages); },
			"0,0,1"},
		{"DesktopSize with one number keeps the other", {"DesktopSize 4"},
			[] { return std::to_string(Scr.VxPages) + "x" + std::to_string(Scr.VyPages); }, "4x3"},
		{"DesktopSize past the X coordinates is held to them (1280x1024 pages)",
			{"DesktopSize 2147483647 99999999999"},
			[] {
				return std::to_string(Scr.VxPages) + "x" + std::to_string(Scr.VyPages) + " " +
					std::to_string(Scr.VWidth) + "x" + std::to_string(Scr.VHeight);
			},
			"25x32 32000x32768"},
		{"labels: '*' is desk 0, other text desk1, unshown desks dropped",
			{"*TarqPagerLabel * Zero", "*TarqPagerLabel x First", "*TarqPagerLabel 9 Gone", "DesktopName 2 Two"},
			labels, "First|Desk 1|Two"},
		{"Colorset '*' sets every desk; a colorset that is no number is 0",
			{"*TarqPagerColorset * 4", "*TarqPagerHilightColorset 1 x"},
			[] {
				return std::to_string(Desks[0].colorset) + std::to_string(Desks[2].colorset) +
					std::to_string(Desks[1].highcolorset) + std::to_string(Desks[0].highcolorset);
			},
			"440-1"},
		{"unknown keywords and other modules' lines are skipped", {"*TarqPagerNoSuchThing 3", "*OtherRows 4"},
			[] { return std::to_string(Rows); }, "-1"},
		{"Rows that is no number keeps the old value", {"*TarqPagerRows 2", "*TarqPagerRows two"},
			[] { return std::to_string(Rows); }, "2"},
		{"Geometry with negative x", {"*TarqPagerGeometry 200x50-5+7"},
			[] {
				return std::to_string(window_w) + "x" + std::to_string(window_h) + " " + std::to_string(window_x) + "," +
					std::to_string(window_y) + " " + std::to_string(xneg) + std::to_string(yneg) +
					std::to_string(usposition);
			},
			"200x50 -5,7 101"},
		{"IconGeometry without a position sets none", {"*TarqPagerIconGeometry 40x30"},
			[] { return std::to_string(icon_w) + "x" + std::to_string(icon_h) + " " + std::to_string(icon_x); },
			"40x30 -10000"},
		{"WindowColors takes four colours", {"*TarqPagerWindowColors a b c d"},
			[] {
				return std::string(WindowFore ? WindowFore : "-") + (WindowBack ? WindowBack : "-") +
					(WindowHiFore ? WindowHiFore : "-") +
					(WindowHiBack ? WindowHiBack : "-");
			},
			"abcd"},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(configured(0, 2, false, c.lines, c.check), c.want) << c.what;
	}
}

TEST(PagerConfig, FollowModeKeepsDeskSettingsUntilTheirDeskIsCurrent)
{
	tarq_test::default_display();
	std::string got = configured(0, 0, true, {"*TarqPagerLabel 4 Four", "*TarqPagerLabel 0 Zero",
		"*TarqPagerColorset 4 6", "*TarqPagerColorset * 2"}, [] {
		PagerStringList *four = FindDeskStrings(4)->next;
		return std::string(Desks[0].label) + " " + (four ? std::string(four->label) : "none") + " " +
			std::to_string(four ? four->colorset : -9) + " " + std::to_string(globalcolorset) + " " +
			std::to_string(Desks[0].colorset);
	});
	EXPECT_EQ(got, "Zero Four 6 2 2");
}

} // namespace

namespace {

// A window configuration body: client w on desk, frame at x, y of size width x height.
std::vector<unsigned long> config_body(Window w, int desk, int x, int y, int width, int height, bool iconified = false,
	bool icon_suppressed = false)
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	auto put = [&](int off, long v) { memcpy((char *)b.data() + off, &v, sizeof(v)); };
	put(CWP_W, (long)w);
	put(CWP_FRAME, (long)w + 1);
	put(CWP_FRAME_X, x);
	put(CWP_FRAME_Y, y);
	put(CWP_FRAME_WIDTH, width);
	put(CWP_FRAME_HEIGHT, height);
	put(CWP_DESK, desk);
	uint32_t flags[CWF_WORDS] = {};
	cwf_set(flags, CWF_IS_ICONIFIED, iconified ? 1 : 0);
	cwf_set(flags, CWF_IS_ICON_SUPPRESSED, icon_suppressed ? 1 : 0);
	memcpy((char *)b.data() + CWP_FLAGS, flags, sizeof(flags));
	return b;
}

void feed(unsigned long type, const std::vector<unsigned long> &body)
{
	static TarqPacket p;
	memset(&p, 0, sizeof(p));
	p.start_pattern = START_FLAG;
	p.type = type;
	p.size = 4 + body.size();
	memcpy(p.body, body.data(), body.size() * sizeof(unsigned long));
	process_message(&p);
}

std::string rect(Window w)
{
	for (PagerWindow *t = Start; t != nullptr; t = t->next)
	{
		if (t->w == w)
		{
			return std::to_string(t->x) + "," + std::to_string(t->y) + " " + std::to_string(t->width) + "x" +
				std::to_string(t->height) + " d" + std::to_string(t->desk);
		}
	}
	return "none";
}

TEST(PagerRecords, WindowPackets)
{
	tarq_test::default_display();
	std::string got = configured(0, 2, false, {}, [] {
		std::string s;
		feed(M_ADD_WINDOW, config_body(0x100, 1, 10, 20, 300, 200));
		s += rect(0x100) + ";";
		feed(M_CONFIGURE_WINDOW, config_body(0x100, 2, 15, 25, 310, 210));
		s += rect(0x100) + ";";
		// Iconified with its icon given, then with the icon suppressed.
		feed(M_ICONIFY, {0x100, 0x101, 0, 1000, 900, 48, 48});
		s += rect(0x100) + ";";
		feed(M_CONFIGURE_WINDOW, config_body(0x100, 2, 15, 25, 310, 210, true, true));
		s += rect(0x100) + ";";
		// A three-word de-iconify keeps the frame geometry, an eleven-word one replaces it.
		feed(M_DEICONIFY, {0x100, 0x101, 0});
		s += rect(0x100) + ";";
		feed(M_ICON_LOCATION, {0x100, 0x101, 0, 5, 6, 0, 48});
		s += rect(0x100) + ";";
		feed(M_DEICONIFY, {0x100, 0x101, 0, 0, 0, 0, 0, 40, 50, 60, 70});
		s += rect(0x100) + ";";
		feed(M_VISIBLE_NAME, fakewm::text_body("  term  ", 0x100));
		feed(M_RES_CLASS, fakewm::text_body("XTerm", 0x100));
		feed(MX_VISIBLE_ICON_NAME, fakewm::text_body("icon", 0x100));
		s += std::string(Start->window_name) + "/" + Start->res_class + "/" + Start->icon_name + ";";
		feed(M_ADD_WINDOW, config_body(0x200, 0, 0, 0, 1, 1));
		feed(M_FOCUS_CHANGE, {0x200, 0x201, 1, 7, 8});
		s += std::string(FocusWin && FocusWin->w == 0x200 ? "focus" : "nofocus") + ";";
		feed(M_DESTROY_WINDOW, {0x200, 0x201, 0});
		s += std::string(FocusWin ? "focus" : "nofocus") + " " + rect(0x200) + " " + rect(0x100) + ";";
		feed(M_RAISE_WINDOW, {0x999, 0, 0}); // unknown windows are ignored
		return s;
	});
	EXPECT_EQ(got, "10,20 300x200 d1;15,25 310x210 d2;1000,900 48x48 d2;-32768,-32768 48x48 d2;"
				   "15,25 310x210 d2;-32768,-32768 0x48 d2;40,50 60x70 d2;term/XTerm/icon;focus;"
				   "nofocus none 40,50 60x70 d2;");
}

// Windows come and go in a random order, as in a burst: the list runs both ways in the order they came, a
// configure reaches the record of its window, a second add of a window updates it as a configure does instead of
// making a second record, and a window added after the last one went goes last.
TEST(PagerRecords, BurstsKeepTheListInTheOrderTheWindowsCame)
{
	tarq_test::default_display();
	std::string got = configured(0, 2, false, {}, [] {
		std::vector<Window> model;
		unsigned seed = 777;
		auto next = [&seed](unsigned n) {
			seed = seed * 1103515245u + 12345u;
			return (seed >> 16) % n;
		};
		Window next_w = 0x400000;
		for (int step = 0; step < 3000; step++)
		{
			unsigned op = next(10);
			if (op < 6 || model.empty())
			{
				Window w = next_w++;
				feed(M_ADD_WINDOW, config_body(w, 0, step, 0, 10, 10));
				model.push_back(w);
			}
			else if (op < 9)
			{
				size_t k = op == 8 ? model.size() - 1 : next((unsigned)model.size());
				feed(M_DESTROY_WINDOW, {model[k], model[k] + 1, 0});
				model.erase(model.begin() + (long)k);
			}
			else
			{
				Window w = model[next((unsigned)model.size())];
				feed(M_CONFIGURE_WINDOW, config_body(w, 1, step, 5, 20, 20));
				if (rect(w) != std::to_string(step) + ",5 20x20 d1")
					return "configure at step " + std::to_string(step) + " reached " + rect(w);
				feed(M_ADD_WINDOW, config_body(w, 2, step, 0, 1, 1));
				if (rect(w) != std::to_string(step) + ",0 1x1 d2")
					return "a second add at step " + std::to_string(step) + " reached " + rect(w);
			}
			feed(M_DESTROY_WINDOW, {0x999, 0x99a, 0}); // unknown windows are ignored
		}
		std::string s;
		size_t k = 0;
		PagerWindow *last = nullptr;
		for (PagerWindow *t = Start; t != nullptr; last = t, t = t->next, k++)
		{
			if (k >= model.size() || t->w != model[k] || t->prev != last)
				return "record " + std::to_string(k) + " out of order";
		}
		if (k != model.size() || model.size() < 500)
			return std::to_string(k) + " records for " + std::to_string(model.size()) + " windows";
		feed(M_DESTROY_WINDOW, {model.back(), model.back() + 1, 0});
		feed(M_ADD_WINDOW, config_body(0x900000, 0, 1, 2, 3, 4));
		last = nullptr;
		for (PagerWindow *t = Start; t != nullptr; t = t->next)
			last = t;
		s += rect(0x900000) + " " + (last && last->w == 0x900000 ? "last" : "not last") + ";";
		while (Start != nullptr)
			feed(M_DESTROY_WINDOW, {Start->w, Start->w + 1, 0});
		feed(M_ADD_WINDOW, config_body(0x910000, 0, 0, 0, 5, 5));
		s += std::string(Start && Start->w == 0x910000 && Start->next == nullptr ? "alone" : "not alone");
		return s;
	});
	EXPECT_EQ(got, "1,2 3x4 d0 last;alone");
}

TEST(PagerRecords, DeskAndViewportPackets)
{
	tarq_test::default_display();
	std::string got = configured(0, 2, false, {"*TarqPagerLabel 1 Mail"}, [] {
		std::string s;
		feed(M_NEW_PAGE, {1280, 2048, 1, 1280, 1024, 4, 3});
		s += std::to_string(Scr.Vx) + "," + std::to_string(Scr.Vy) + " d" + std::to_string(Scr.CurrentDesk) + " " +
			std::to_string(Scr.VWidth) + "x" + std::to_string(Scr.VHeight) + " max " + std::to_string(Scr.VxMax) + ";";
		feed(M_CONFIG_INFO, fakewm::text_body("DesktopName 2 Web"));
		feed(M_CONFIG_INFO, fakewm::text_body("DesktopName 7 Hidden"));
		s += labels();
		return s;
	});
	EXPECT_EQ(got, "1280,2048 d1 5120x3072 max 3840;Desk 0|Mail|Web");
}

} // namespace
