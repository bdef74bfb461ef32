// Passive grabs of bindings on the X server: every combination of the ignored modifiers, renewal by IgnoreModifiers, replacement and removal, and the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "bindings.h"
#include "fixture.h"
#include "screen.h"
#include "xserver.h"

using bindcmds_test::error_line;
using bindcmds_test::reset_bindings;
using bindcmds_test::run_line;
using bindcmds_test::run_lines;

namespace {

int probe_error = 0;

int note_error(Display *, XErrorEvent *ev)
{
	probe_error = ev->error_code;
	return 0;
}

// A second client that finds out which key and button grabs the window manager holds on the root:
// a passive grab of the same key and modifiers by another client fails with BadAccess.
class GrabProbe
{
public:
	GrabProbe() : d_(XOpenDisplay(tarq_test::default_display().c_str()))
	{
	}
	~GrabProbe()
	{
		XCloseDisplay(d_);
	}
	bool holds_key(KeySym sym, unsigned mods)
	{
		KeyCode code = XKeysymToKeycode(d_, sym);
		Window root = DefaultRootWindow(d_);

		return attempt([&]() { XGrabKey(d_, code, mods, root, True, GrabModeAsync, GrabModeAsync); },
			[&]() { XUngrabKey(d_, code, mods, root); });
	}
	bool holds_button(unsigned button, unsigned mods)
	{
		Window root = DefaultRootWindow(d_);

		return attempt([&]() {
			XGrabButton(d_, button, mods, root, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
		}, [&]() { XUngrabButton(d_, button, mods, root); });
	}

private:
	template <typename G, typename U> bool attempt(G grab, U ungrab)
	{
		XSync(dpy, False);
		XSync(d_, False);
		auto *old = XSetErrorHandler(note_error);
		probe_error = 0;
		grab();
		XSync(d_, False);
		bool held = (probe_error == BadAccess);
		if (!held)
		{
			ungrab();
			XSync(d_, False);
		}
		XSetErrorHandler(old);
		return held;
	}
	Display *d_;
};

class Grabs : public testing::Test
{
protected:
	void SetUp() override
	{
		reset_bindings();
	}
	void TearDown() override
	{
		reset_bindings();
	}
	// Which of the four combinations of Lock and Mod2 the window manager holds for F12 without other modifiers.
	std::vector<bool> f12_grabs()
	{
		return {probe.holds_key(XK_F12, 0), probe.holds_key(XK_F12, LockMask), probe.holds_key(XK_F12, Mod2Mask),
			probe.holds_key(XK_F12, LockMask | Mod2Mask)};
	}
	GrabProbe probe;
};

// A binding is grabbed with every combination of the ignored modifiers; IgnoreModifiers renews the
// grabs of the bindings already made for its new set; removal ungrabs.
TEST_F(Grabs, KeyGrabsFollowTheIgnoredModifiers)
{
	const std::vector<bool> none = {false, false, false, false};
	const std::vector<bool> lock = {true, true, false, false};
	const std::vector<bool> lock_numlock = {true, true, true, true};

	EXPECT_EQ(f12_grabs(), none);
	EXPECT_EQ(run_line("Key F12 A N Echo key"), "");
	EXPECT_EQ(f12_grabs(), lock);
	// made before: renewed for the new set
	run_line("IgnoreModifiers L2");
	EXPECT_EQ(GetUnusedModifiers(), (unsigned)(LockMask | Mod2Mask));
	EXPECT_EQ(f12_grabs(), lock_numlock);
	run_line("IgnoreModifiers");
	EXPECT_EQ(GetUnusedModifiers(), 0u);
	EXPECT_EQ(f12_grabs(), (std::vector<bool>{true, false, false, false}));
	run_line("IgnoreModifiers default");
	EXPECT_EQ(f12_grabs(), lock);
	run_line("Key F12 A N -");
	EXPECT_EQ(f12_grabs(), none);

	// made after
	run_line("IgnoreModifiers L2");
	run_line("Key F12 A N Echo key");
	EXPECT_EQ(f12_grabs(), lock_numlock);
	EXPECT_FALSE(probe.holds_key(XK_F12, ShiftMask));
	EXPECT_FALSE(probe.holds_key(XK_F12, ControlMask | Mod2Mask));
	run_line("Key F12 A N -");
	EXPECT_EQ(f12_grabs(), none);
}

// Grabs on the root: PointerKey and context all; a replaced binding keeps the grab; removing one of
// two global bindings of a key grabs the other again.
TEST_F(Grabs, RootGrabsReplacementAndRebind)
{
	run_lines({"Key F12 R N Echo root", "PointerKey F11 R N Echo pointer", "Mouse 3 A C Echo mouse",
		"Mouse 2 R N Echo root"});
	EXPECT_FALSE(probe.holds_key(XK_F12, 0));
	EXPECT_TRUE(probe.holds_key(XK_F11, 0));
	EXPECT_TRUE(probe.holds_button(3, ControlMask));
	EXPECT_TRUE(probe.holds_button(3, ControlMask | LockMask));
	EXPECT_FALSE(probe.holds_button(2, 0));

	run_line("Key F10 A N Echo first");
	run_line("Key F10 A N Echo second");
	EXPECT_TRUE(probe.holds_key(XK_F10, 0));
	EXPECT_TRUE(probe.holds_key(XK_F10, LockMask));

	// two global bindings on the same key and modifiers, told apart by window name: removing one
	// ungrabs the key, the other is grabbed again
	run_line("Key (xterm) F9 A N Echo xterm");
	run_line("Key F9 A N Echo all");
	EXPECT_TRUE(probe.holds_key(XK_F9, 0));
	run_line("Key F9 A N -");
	EXPECT_TRUE(probe.holds_key(XK_F9, 0));
	EXPECT_TRUE(probe.holds_key(XK_F9, LockMask));
	run_line("Key (xterm) F9 A N -");
	EXPECT_FALSE(probe.holds_key(XK_F9, 0));

	run_line("Mouse 3 A C -");
	EXPECT_FALSE(probe.holds_button(3, ControlMask));
}

// IgnoreModifiers: unknown letters are reported and the known ones apply; a change is announced to
// modules and asks the window update pass to grab the buttons again.
TEST_F(Grabs, IgnoreModifiersLetters)
{
	Scr.flags.has_mouse_binding_changed = 0;
	std::string out = run_line("IgnoreModifiers L2X rest of line");
	EXPECT_EQ(out, "charmap_string_to_mask: bad modifier x\n" +
			       error_line("ignore_modifiers", "illegal modifier in line rest of line\n"));
	EXPECT_EQ(GetUnusedModifiers(), (unsigned)(LockMask | Mod2Mask));
	EXPECT_EQ(MaskUsedModifiers(ShiftMask | LockMask | Mod2Mask | Mod4Mask), (unsigned)(ShiftMask | Mod4Mask));
	EXPECT_EQ(Scr.flags.has_mouse_binding_changed, 1u);
	Scr.flags.has_mouse_binding_changed = 0;
	run_line("IgnoreModifiers 2l");
	EXPECT_EQ(Scr.flags.has_mouse_binding_changed, 0u);
}

// The listing: one line per record, letters spelled out, ignored modifiers left out.
TEST_F(Grabs, PrintInfoBindings)
{
	run_lines({"Mouse 7 R A Nop", "Key F12 W SL Echo key", "Stroke (xterm) N789 0 A N Nop", "PointerKey F11 R N",
		"Mouse 1 1 N Nop"});
	std::string out = run_line("PrintInfo Bindings");

	EXPECT_EQ(out, "Current list of bindings:\n\n"
		       "Mouse\t1\t1\tN\tNop\n"
		       "PointerKey\tF11\tR\tN\t\n"
		       "Stroke (xterm)\t123\t0\tA\tN\tNop\n"
		       "Key\tF12\tW\tS\tEcho key\n"
		       "Mouse\t7\tR\tA\tNop\n");
}

} // namespace
