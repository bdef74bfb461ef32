// The built animation module under a test window manager on Xvfb: start-up order, menus, dialog, unlocks, timing and the save file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <arpa/inet.h>
#include <string.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "test_files.h"
#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

const unsigned long kMask = M_ICONIFY | M_DEICONIFY | M_CONFIG_INFO | M_STRING | M_SENDCONFIG;
// Packets of these three types are answered with NOP UNLOCK. Configuration lines are in kMask but
// not here, so the tests send them with packet() and read no answer.
const unsigned long kSync = M_ICONIFY | M_DEICONIFY | M_STRING;

// A file that cannot be opened gives an empty list, so callers assert the line count before they
// compare.
Lines golden(const std::string &file)
{
	std::ifstream f(std::string(TARQ_SOURCE_DIR) + "/tests/animate/" + file);
	Lines l;
	for (std::string s; std::getline(f, s);)
	{
		l.push_back(s);
	}
	return l;
}

// A missing file reads as an empty string, the same as an empty one.
std::string slurp(const std::string &path)
{
	std::ifstream f(path);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// An iconify or de-iconify packet body: three window words, the icon rectangle, the frame rectangle.
std::vector<unsigned long> iconify_body(long ix, long iy, long iw, long ih, long x, long y, long w, long h)
{
	// Negative coordinates travel as their wrapped unsigned values, so -10000 keeps its bit
	// pattern in the packet word.
	return {0x100, 0x200, 0, (unsigned long)ix, (unsigned long)iy, (unsigned long)iw, (unsigned long)ih,
		(unsigned long)x, (unsigned long)y, (unsigned long)w, (unsigned long)h};
}

struct Animate : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("animate");
	std::string display = tarq_test::default_display();

	// Plays the window manager's side of the start-up and returns the module ready for packets.
	// The first argument, if given, replaces TarqAnimate in the names the module reads and asks
	// for; frames receives what came after the configuration.
	std::unique_ptr<fakewm::Module> start(const Lines &config, const std::vector<std::string> &args = {},
		Lines *frames = nullptr)
	{
		auto m = std::make_unique<fakewm::Module>(ANIMATE_PATH, args, dir + "/err",
			std::map<std::string, std::string>{{"TARQ_USERDIR", dir}});
		std::string name = args.empty() ? "TarqAnimate" : args[0];
		Lines got;
		got.push_back(m->next_text());
		got.push_back(m->next_text());
		EXPECT_EQ(got, (Lines{"read ." + name + " Quiet", "Send_ConfigInfo *" + name}));
		m->config(config);
		got.clear();
		// Stops right after the SET_NOGRAB_MASK frame, the last of the start-up, so that later
		// frames are left for the test. The text (none) ends the loop when no frame comes.
		for (std::string t = m->next_text(); t != "(none)"; t = m->next_text())
		{
			got.push_back(t);
			if (t.rfind("SET_NOGRAB_MASK", 0) == 0)
			{
				break;
			}
		}
		if (frames)
		{
			*frames = got;
		}
		// ASSERT macros cannot be used in a function that returns a value, so this only records
		// the failure and the next test keeps the indexes in range.
		EXPECT_GE(got.size(), 5u);
		if (got.size() >= 5)
		{
			EXPECT_EQ(got[0], "SET_MASK " + std::to_string(kMask));
			EXPECT_EQ(got[1], "Nop");
			// Counted from the end because the number of menu frames between the first two and the
			// last three varies.
			EXPECT_EQ(got[got.size() - 3], "NOP FINISHED STARTUP");
			EXPECT_EQ(got[got.size() - 2], "SET_SYNC_MASK " + std::to_string(kSync));
			EXPECT_EQ(got[got.size() - 1], "SET_NOGRAB_MASK " + std::to_string(kSync));
		}
		return m;
	}
	// Sends a packet and waits for the unlock; the time it took.
	Clock::duration unlocked(fakewm::Module &m, unsigned long type, const std::vector<unsigned long> &body)
	{
		// The clock is read before the packet goes out, so the time covers all the module's work
		// on it and lower bounds on pauses hold.
		auto t0 = Clock::now();
		m.packet(type, body);
		EXPECT_EQ(m.next_text(10000), "NOP UNLOCK");
		return Clock::now() - t0;
	}
	Clock::duration say(fakewm::Module &m, const std::string &text)
	{
		return unlocked(m, M_STRING, fakewm::text_body(text));
	}
};

TEST(AnimateOutside, StartedWithoutTheWindowManagerOrItsDisplay)
{
	struct Case
	{
		// Four arguments are refused as a start from outside, five get as far as opening the
		// display, and a sixth becomes the name that begins the message.
		const char *env, *args, *message;
	} cases[] = {
		{"", "", "TarqAnimate Version " TARQ_VERSION " should only be executed by tarq!\n"},
		{"", "1 2 3 0", "TarqAnimate Version " TARQ_VERSION " should only be executed by tarq!\n"},
		{"DISPLAY=:none ", "1 2 /dev/null 0 0", "TarqAnimate: can not open display\n"},
		{"DISPLAY=:none ", "1 2 /dev/null 0 0 MyAnim", "MyAnim: can not open display\n"},
	};
	for (const Case &c : cases)
	{
		int status = 0;
		std::string out = tarq_test::run_capture(std::string(c.env) + ANIMATE_PATH + " " + c.args + " 2>&1 </dev/null",
			&status);
		EXPECT_EQ(out, c.message) << c.args;
		// A death by signal fails here too, since WEXITSTATUS means something only after a normal
		// exit.
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.args;
	}
}

TEST_F(Animate, StartUpSendsTheMenuTreeAndCustomSendsTheDialogForTheAlias)
{
	Lines frames;
	auto m = start({"*MyAnimEffect None"}, {"MyAnim"}, &frames);
	// Drops the two leading and three closing frames that start() has checked; with the 69 menu
	// lines expected, 74 frames came in all.
	Lines menu(frames.begin() + 2, frames.end() - 3);
	Lines want = golden("menu_MyAnim.golden");
	ASSERT_EQ(want.size(), 69u);
	EXPECT_EQ(menu, want);

	m->packet(M_CONFIG_INFO, fakewm::text_body("*MyAnimCustom"));
	Lines form;
	// The dialog is 53 configuration lines and then the Module command that opens it. The golden
	// file holds only the 53, so the command is checked and popped first.
	for (int i = 0; i < 54; i++)
	{
		form.push_back(m->next_text());
	}
	EXPECT_EQ(form.back(), "Module TarqForm FormMyAnim");
	form.pop_back();
	Lines want_form = golden("form_MyAnim.golden");
	ASSERT_EQ(want_form.size(), 53u);
	EXPECT_EQ(form, want_form) << "effect None: every choice off; no colour: Black^White";

	// The current effect's choice is on, and the colour and values are the current ones.
	for (const char *l : {"*MyAnimEffect zoom3d", "*MyAnimColor SteelBlue", "*MyAnimTwist 2", "*MyAnimCustom"})
	{
		m->packet(M_CONFIG_INFO, fakewm::text_body(l));
	}
	form.clear();
	for (int i = 0; i < 54; i++)
	{
		form.push_back(m->next_text());
	}
	EXPECT_EQ(form[9], "*FormMyAnimChoice RANDOM RANDOM off \"Random\"");
	// The effect was given as zoom3d and is shown under the name Frame3d, so both names select the
	// same choice.
	EXPECT_EQ(form[12], "*FormMyAnimChoice FRAME3D FRAME3D on \"Frame3d\"");
	EXPECT_EQ(form[22], "*FormMyAnimInput        Twists 10 \"2.000000\"");
	EXPECT_EQ(form[31], "*FormMyAnimInput        Color 20 \"SteelBlue\"");
	EXPECT_TRUE(m->quiet_for(200)) << "configuration lines are not unlocked";
	EXPECT_EQ(m->end(), 0);
}

TEST_F(Animate, EveryIconifyDeiconifyAndStringPacketIsUnlocked)
{
	auto m = start({"*TarqAnimateEffect Frame", "*TarqAnimateIterations 2"});
	unlocked(*m, M_ICONIFY, iconify_body(900, 700, 64, 64, 100, 100, 400, 300));
	unlocked(*m, M_DEICONIFY, iconify_body(900, 700, 64, 64, 100, 100, 400, 300));
	// Seven words end after the icon rectangle, with no frame rectangle to animate to or from; the
	// answer is still due.
	unlocked(*m, M_DEICONIFY, {0x100, 0x200, 0, 900, 700, 64, 64}); // the short form draws nothing
	unlocked(*m, M_ICONIFY, iconify_body(-10000, -10000, 64, 64, 100, 100, 400, 300));
	unlocked(*m, M_DEICONIFY, iconify_body(900, 700, 0, 64, 100, 100, 400, 300));
	// One number short of the two rectangles that animate takes.
	say(*m, "animate 1 2 3 4 5 6 7");
	say(*m, "");
	say(*m, "pause");
	// Sent between pause and play: a paused module must still answer.
	unlocked(*m, M_ICONIFY, iconify_body(900, 700, 64, 64, 100, 100, 400, 300));
	say(*m, "nonsense play");
	unlocked(*m, M_STRING, {0, 0}); // too short for a text
	// The error text is compared as a whole, so this shows that none of the odd packets above
	// wrote anything before pop adds its one line.
	EXPECT_EQ(m->err(), "");
	say(*m, "pop");
	EXPECT_EQ(m->err(), "TarqAnimate: Got pop without push, ignored\n");
	// Stop swaps the menu for one that can start the module again, then the module exits by
	// itself, hence wait_exit() and not end().
	m->packet(M_CONFIG_INFO, fakewm::text_body("*TarqAnimateStop"));
	EXPECT_EQ(m->next_text(), "DestroyMenu MenuTarqAnimate");
	EXPECT_EQ(m->next_text(), "AddToMenu MenuTarqAnimate \"TarqAnimate\" Title");
	EXPECT_EQ(m->next_text(), "AddToMenu MenuTarqAnimate \"&0. Start TarqAnimate\" Module TarqAnimate");
	EXPECT_EQ(m->wait_exit(), 0);
}

TEST_F(Animate, SavedSettingsAndAStoredStopAtStartUp)
{
	// The Save line stored from an earlier run writes the settings read up to it; the stored Stop does not stop.
	auto m = start({"*TarqAnimateIterations 9", "*TarqAnimateSave", "*TarqAnimateStop", "*TarqAnimateWidth 2"});
	// Iterations 9 precedes the Save line and is written; Width 2 follows it, so the file still
	// has the default 0.
	EXPECT_EQ(slurp(dir + "/.TarqAnimate"), "# This file was created by TarqAnimate\n\n"
											"*TarqAnimate: Effect Twist\n"
											"*TarqAnimate: Iterations 9\n"
											"*TarqAnimate: Width 0\n"
											"*TarqAnimate: Twist 0.500000\n"
											"*TarqAnimate: Delay 1\n");
	// An answer here proves that the module outlived the stored Stop.
	say(*m, "animate 10 10 100 100 500 500 20 20");
	for (const char *l : {"*TarqAnimateEffect zoom", "*TarqAnimateColor red", "*TarqAnimateDelay -5",
			 "*TarqAnimateTwist .25", "*TarqAnimateSave"})
	{
		m->packet(M_CONFIG_INFO, fakewm::text_body(l));
	}
	say(*m, "play"); // a round trip: the lines before it are done
	// Width is now 2 from the start-up lines, zoom is written as Frame, .25 with six decimals, and
	// a Color line appears only once a colour is set.
	EXPECT_EQ(slurp(dir + "/.TarqAnimate"), "# This file was created by TarqAnimate\n\n"
											"*TarqAnimate: Effect Frame\n"
											"*TarqAnimate: Iterations 9\n"
											"*TarqAnimate: Width 2\n"
											"*TarqAnimate: Twist 0.250000\n"
											"*TarqAnimate: Delay -5\n"
											"*TarqAnimate: Color red\n");
	EXPECT_EQ(m->err(), "");
	EXPECT_EQ(m->end(), 0);
}

TEST_F(Animate, EffectNoneStopsAfterTheFirstVisibleAnimation)
{
	auto m = start({"*TarqAnimateEffect None"});
	// Both rectangles lie beyond the right edge of the screen, so nothing is visible and the
	// module stays.
	unlocked(*m, M_ICONIFY, iconify_body(5000, 5000, 64, 64, 6000, 10, 400, 300));
	EXPECT_TRUE(m->quiet_for(100));
	// The unlock comes before the menu frames of the stop, so the window manager is released
	// first.
	unlocked(*m, M_ICONIFY, iconify_body(900, 700, 64, 64, 100, 100, 400, 300));
	EXPECT_EQ(m->next_text(), "DestroyMenu MenuTarqAnimate");
	m->next_text();
	m->next_text();
	EXPECT_EQ(m->wait_exit(), 0);
}

// The root's pixels.
std::vector<unsigned long> root_pixels(Display *d)
{
	// The rectangle must lie inside the root window or XGetImage fails, so the test display has to
	// be at least 1024 by 800.
	XImage *im = XGetImage(d, DefaultRootWindow(d), 0, 0, 1024, 800, AllPlanes, ZPixmap);
	std::vector<unsigned long> px;
	for (int y = 0; y < im->height; y += 1)
	{
		for (int x = 0; x < im->width; x++)
		{
			px.push_back(XGetPixel(im, x, y));
		}
	}
	XDestroyImage(im);
	return px;
}

TEST_F(Animate, AnimationsHoldTheUnlockForTheirPausesBoundedAndLeaveTheRootAsItWas)
{
	Display *d = XOpenDisplay(display.c_str());
	ASSERT_NE(d, nullptr);
	auto before = root_pixels(d);
	auto m = start({"*TarqAnimateEffect Frame", "*TarqAnimateDelay 100"});
	auto t = say(*m, "animate 100 100 400 300 900 700 64 64");
	// The default of 12 iterations with a pause of 100 ms each gives 1200 ms.
	EXPECT_GE(t, std::chrono::milliseconds(1200));
	EXPECT_EQ(root_pixels(d), before) << "every outline is erased again";
	t = unlocked(*m, M_ICONIFY, iconify_body(900, 700, 64, 64, 100, 100, 400, 300));
	EXPECT_GE(t, std::chrono::milliseconds(1200));

	struct Case
	{
		const char *effect;
		const char *delay;
		int iterations;
		// Two pauses of 3000 ms would take 6000; with the second cut to about 2000 the total is
		// near 5000, inside 4900 to 6000. A negative delay does not pause, so those cases end
		// within a second.
		int min_ms, max_ms;
	} cases[] = {
		{"Lines", "-5", 12, 0, 1000},
		{"Twist", "-5", 12, 0, 1000},
		{"Frame3D", "3000", 2, 4900, 6000}, // the second pause is shortened to fit 5 s
	};
	for (const Case &c : cases)
	{
		// One module runs all the cases and keeps its settings, so each case sets all four values
		// anew.
		for (const std::string &l : {std::string("*TarqAnimateEffect ") + c.effect,
				 std::string("*TarqAnimateDelay ") + c.delay,
				 "*TarqAnimateIterations " + std::to_string(c.iterations), std::string("*TarqAnimateWidth 3")})
		{
			m->packet(M_CONFIG_INFO, fakewm::text_body(l));
		}
		auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
			say(*m, "animate 100 100 400 300 900 700 64 64"))
					  .count();
		EXPECT_GE(ms, c.min_ms) << c.effect;
		EXPECT_LT(ms, c.max_ms) << c.effect;
		EXPECT_EQ(root_pixels(d), before) << c.effect;
	}
	EXPECT_EQ(m->err(), "");
	EXPECT_EQ(m->end(), 0);
	XCloseDisplay(d);
}

// Non-black pixels of the framebuffer file a server started with -fbdir keeps (an image file of
// 32-bit pixels after a header and a colour table).
long lit_pixels(const std::string &file)
{
	std::string img = slurp(file);
	// The header is at least 25 words of 4 bytes. A shorter file gives -1, which keeps an
	// unwritten file apart from an all-black screen.
	if (img.size() < 100)
	{
		return -1;
	}
	auto field = [&](int i) {
		uint32_t v;
		memcpy(&v, img.data() + 4 * i, 4);
		// Header words are stored big-endian.
		return (long)ntohl(v);
	};
	// Pixels start after the header and 12 bytes for each colour entry. Rows advance by the stored
	// bytes per line, not the width: at 2560 a line, pixel (100, 100) is 256400 bytes past the
	// offset.
	long offset = field(0) + field(19) * 12, bpl = field(12), w = field(4), h = field(5);
	long lit = 0;
	for (long y = 0; y < h; y++)
	{
		for (long x = 0; x < w; x++)
		{
			uint32_t px;
			memcpy(&px, img.data() + offset + y * bpl + 4 * x, 4);
			lit += (px & 0xffffff) != 0;
		}
	}
	return lit;
}

TEST_F(Animate, TheOutlineShowsWhileTheGrabHoldsOtherClients)
{
	// A server of its own, with a black root, so that any lit pixel comes from the module. Its
	// framebuffer file can be read without a request, which the module's grab would hold up.
	tarq_test::XServer fb({"-screen", "0", "640x480x24", "-br", "-fbdir", dir});
	Display *d = XOpenDisplay(fb.display().c_str());
	ASSERT_NE(d, nullptr);
	std::string file = dir + "/Xvfb_screen0";
	ASSERT_EQ(lit_pixels(file), 0);
	Lines frames;
	auto m = std::make_unique<fakewm::Module>(ANIMATE_PATH, std::vector<std::string>{}, dir + "/err",
		std::map<std::string, std::string>{{"TARQ_USERDIR", dir}, {"DISPLAY", fb.display()}});
	EXPECT_EQ(m->next_text(), "read .TarqAnimate Quiet");
	m->next_text();
	m->config({"*TarqAnimateEffect Frame", "*TarqAnimateDelay 100"});
	while (m->next_text().rfind("SET_NOGRAB_MASK", 0) != 0)
	{
	}
	auto t0 = Clock::now();
	// Sent without waiting for the unlock, since by then the outlines are gone.
	m->packet(M_STRING, fakewm::text_body("animate 100 100 400 300 500 400 64 64"));
	long seen = 0;
	// Both -1 and 0 keep the loop looking, for two seconds at most.
	while (seen <= 0 && Clock::now() - t0 < std::chrono::seconds(2))
	{
		seen = lit_pixels(file);
	}
	EXPECT_GT(seen, 100) << "an outline is drawn";
	// This client's request waits for the grab to end; by then every outline is erased.
	XImage *im = XGetImage(d, DefaultRootWindow(d), 0, 0, 640, 480, AllPlanes, ZPixmap);
	// The 12 pauses of 100 ms take 1200; the bound leaves 100 ms of slack.
	EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(1100));
	long lit = 0;
	for (int y = 0; y < 480; y++)
	{
		for (int x = 0; x < 640; x++)
		{
			lit += XGetPixel(im, x, y) != 0;
		}
	}
	XDestroyImage(im);
	EXPECT_EQ(lit, 0);
	EXPECT_EQ(m->next_text(), "NOP UNLOCK");
	EXPECT_EQ(lit_pixels(file), 0);
	EXPECT_EQ(m->end(), 0);
	XCloseDisplay(d);
}

} // namespace
