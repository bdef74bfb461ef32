// Colorset options computed inside the window manager core on a private 24-bit X server: colours, flags, pixmap kinds, messages and the junk list.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "ColorUtils.h"
#include "PictureBase.h"
#include "builtins.h"
#include "colorset.h"
#include "screen.h"
#include "style.h"
#include "wm_lines.h"
#include "wm_screen.h"
#include "wm_process.h"
#include "xserver.h"

namespace {

void ensure_core()
{
	static bool done = false;
	if (done)
		return;
	done = true;
	dpy = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	alloc_colorset(0);
}

std::string rgb(Pixel p)
{
	XColor c = {};
	c.pixel = p;
	XQueryColor(dpy, Pcmap, &c);
	char buf[32];
	snprintf(buf, sizeof(buf), "%04x/%04x/%04x", c.red, c.green, c.blue);
	return buf;
}

// Runs parse_colorset on a copy of line; returns what it wrote to standard error.
std::string parse(int n, const std::string &line)
{
	std::vector<char> buf(line.begin(), line.end());
	buf.push_back(0);
	testing::internal::CaptureStderr();
	parse_colorset(n, buf.data());
	fflush(stderr);
	return testing::internal::GetCapturedStderr();
}

TEST(WmColorset, NewRecordsHaveTheDefaults)
{
	ensure_core();
	int before = nColorsets;
	alloc_colorset(before + 4);
	ASSERT_EQ(nColorsets, before + 5);
	for (int i = before; i < nColorsets; i++)
	{
		const colorset_t &cs = Colorset[i];
		EXPECT_EQ(rgb(cs.fg), "0000/0000/0000");
		EXPECT_EQ(rgb(cs.bg), "bebe/bebe/bebe");
		EXPECT_EQ(cs.hilite, GetHilite(cs.bg));
		EXPECT_EQ(cs.shadow, GetShadow(cs.bg));
		EXPECT_EQ(cs.color_flags, 96u);
		EXPECT_EQ(cs.fg_alpha_percent, 100u);
		EXPECT_EQ(cs.icon_alpha_percent, 100u);
		EXPECT_EQ(cs.image_alpha_percent, 100);
		EXPECT_EQ(cs.pixmap, None);
		EXPECT_EQ(cs.fg_saved, cs.fg);
	}
	// The library's colour lookup makes full records through the hook.
	EXPECT_EQ(colorset_record_size, sizeof(colorset_t));
	Pixel p = GetColor("$[bg.cs40]");
	ASSERT_GE(nColorsets, 41);
	EXPECT_EQ(rgb(p), "bebe/bebe/bebe");
	EXPECT_EQ(Colorset[40].color_flags, 96u);
}

struct StepCase
{
	const char *name;
	std::vector<std::string> lines; // applied in order to a fresh colorset
	const char *fg;
	const char *bg;
	unsigned flags;
	const char *message; // expected on standard error by the last line ("" for nothing)
};

TEST(WmColorset, ColourOptionsAndTheirDerivedColours)
{
	ensure_core();
	const StepCase cases[] = {
		{"bg alone makes fg contrast", {"bg blue"}, "ffff/ffff/0000", "0000/0000/ffff", 32 | 2, ""},
		{"fg given stops the contrast", {"fg red, bg white"}, "ffff/0000/0000", "ffff/ffff/ffff", 1 | 2, ""},
		{"fg without colour is black", {"fg red", "fg"}, "0000/0000/0000", "bebe/bebe/bebe", 64, ""},
		{"bg without colour is white", {"bg"}, "0000/0000/0000", "ffff/ffff/ffff", 32, ""},
		{"later bg recomputes the contrast", {"bg white", "bg black"}, "ffff/ffff/ffff", "0000/0000/0000", 32 | 2, ""},
		{"fg contrast again", {"fg red, bg white", "fg contrast"}, "0000/0000/0000", "ffff/ffff/ffff", 32 | 2, ""},
		{"empty option ends the list", {"bg blue, , fg red"}, "ffff/ffff/0000", "0000/0000/ffff", 32 | 2, ""},
		{"bad keyword is reported, the rest applies", {"frob 1, bg red"}, "0000/ffff/ffff", "ffff/0000/0000",
			32 | 2, "[tarq][parse_colorset]: <<WARNING>> bad colorset pixmap specifier frob bg red\n"},
		{"tint needs a percent", {"Tint red"}, "0000/0000/0000", "bebe/bebe/bebe", 96 | 128,
			"[tarq][parse_colorset (tint)]: <<WARNING>> tint must have two arguments a color and an integer\n"},
		{"bgTint tints the background", {"bg black, bgTint white 50"}, "ffff/ffff/ffff", "7f7f/7f7f/7f7f",
			32 | 2 | 512, ""},
	};
	int n = nColorsets + 10;
	for (const StepCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		alloc_colorset(n);
		std::string err;
		for (const std::string &line : c.lines)
			err = parse(n, line);
		const colorset_t &cs = Colorset[n];
		EXPECT_EQ(rgb(cs.fg), c.fg);
		EXPECT_EQ(rgb(cs.bg), c.bg);
		EXPECT_EQ(cs.color_flags, c.flags);
		EXPECT_EQ(err, c.message);
		EXPECT_EQ(cs.hilite, GetHilite(cs.bg));
		EXPECT_EQ(cs.shadow, GetShadow(cs.bg));
		EXPECT_EQ(cs.fgsh, GetForeShadow(cs.fg, cs.bg));
		n++;
	}
}

TEST(WmColorset, GivenReliefColoursSurviveBackgroundChanges)
{
	ensure_core();
	int n = nColorsets + 3;
	parse(n, "hi red, sh green, fgsh blue");
	parse(n, "bg white");
	EXPECT_EQ(rgb(Colorset[n].hilite), "ffff/0000/0000");
	EXPECT_EQ(rgb(Colorset[n].shadow), "0000/ffff/0000");
	EXPECT_EQ(rgb(Colorset[n].fgsh), "0000/0000/ffff");
	parse(n, "hi");
	EXPECT_EQ(Colorset[n].hilite, GetHilite(Colorset[n].bg));
}

TEST(WmColorset, BackgroundKinds)
{
	ensure_core();
	struct
	{
		const char *line;
		unsigned type;
		bool has_pixmap;
	} cases[] = {
		{"VGradient 16 red blue", PIXMAP_STRETCH_Y, true},
		{"HGradient 16 red blue", PIXMAP_STRETCH_X, true},
		{"DGradient 16 red blue", PIXMAP_STRETCH, true},
		{"Transparent", PIXMAP_STRETCH, true},
		{"Plain", PIXMAP_TILED, false},
		// no root background yet: a plain colorset
		{"RootTransparent", PIXMAP_TILED, false},
	};
	int n = nColorsets + 2;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.line);
		EXPECT_EQ(parse(n, c.line), "");
		EXPECT_EQ(Colorset[n].pixmap_type, c.type);
		EXPECT_EQ(Colorset[n].pixmap != None, c.has_pixmap);
	}
	EXPECT_EQ(Colorset[n].is_maybe_root_transparent, 1);
	cleanup_colorsets();

	// The plain colorset takes the root background once _XROOTPMAP_ID names one.
	Pixmap root_pix = XCreatePixmap(dpy, Scr.Root, 32, 16, Pdepth);
	Atom prop = XInternAtom(dpy, "_XROOTPMAP_ID", False);
	XChangeProperty(dpy, Scr.Root, prop, XA_PIXMAP, 32, PropModeReplace, (unsigned char *)&root_pix, 1);
	update_root_transparent_colorset(prop);
	EXPECT_EQ(Colorset[n].pixmap, root_pix);
	EXPECT_EQ(Colorset[n].pixmap_type, (unsigned)PIXMAP_ROOT_TINTED);
	EXPECT_EQ(Colorset[n].width, 32u);
	EXPECT_EQ(Colorset[n].height, 16u);
	// A tint renders a copy of it (the root pixmap itself is never freed here).
	EXPECT_EQ(parse(n, "RootTransparent buffer, Tint red 50"), "");
	EXPECT_NE(Colorset[n].pixmap, root_pix);
	EXPECT_EQ(Colorset[n].pixmap_type, (unsigned)PIXMAP_ROOT_PLAIN);
	cleanup_colorsets();
	XDeleteProperty(dpy, Scr.Root, prop);
	XFreePixmap(dpy, root_pix);
	update_root_transparent_colorset(prop);
	EXPECT_EQ(Colorset[n].pixmap_type, (unsigned)PIXMAP_TILED);
}

TEST(WmColorset, AveragedBackgroundOfAGradient)
{
	ensure_core();
	int n = nColorsets + 2;
	// two colours only: the average of black and white
	parse(n, "HGradient 2 black white");
	EXPECT_EQ(rgb(Colorset[n].bg), "7f7f/7f7f/7f7f");
	EXPECT_EQ(rgb(Colorset[n].fg), "ffff/ffff/ffff");
	cleanup_colorsets();
}

// A replaced pixmap is not freed at once but queued; CleanupColorsets frees it.
TEST(WmColorset, ReplacedPixmapsWaitForTheCleanUp)
{
	ensure_core();
	int n = nColorsets + 2;
	parse(n, "VGradient 8 red blue");
	Pixmap old = Colorset[n].pixmap;
	ASSERT_NE(old, None);
	parse(n, "VGradient 8 green blue");
	EXPECT_NE(Colorset[n].pixmap, old);
	Window root;
	int x, y;
	unsigned w, h, bw, depth;
	EXPECT_TRUE(XGetGeometry(dpy, old, &root, &x, &y, &w, &h, &bw, &depth));
	tarq_test::run_lines_of_type({"CleanupColorsets"}, EXCT_NULL);
	XSync(dpy, False);
	// The test build makes X errors fatal: ask a second connection whether the pixmap is gone.
	Display *other = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(other, nullptr);
	auto *saved = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
	EXPECT_FALSE(XGetGeometry(other, old, &root, &x, &y, &w, &h, &bw, &depth));
	XSetErrorHandler(saved);
	XCloseDisplay(other);
}

// A picture with no colours given: the background is its average, the foreground contrasts; a
// replaced picture's pixmaps wait for the clean-up.
TEST(WmColorset, PictureBackgrounds)
{
	ensure_core();
	wmtest::TempDir dir;
	dir.write("two.xpm", "/* XPM */\nstatic char *two[] = {\n\"2 1 2 1\",\n\"r c #ff0000\",\n\"b c #0000ff\",\n"
						 "\"rb\"};\n");
	{
		static char bits[] = {0x01, 0x02};
		Pixmap bm = XCreateBitmapFromData(dpy, Scr.Root, bits, 2, 2);
		ASSERT_EQ(XWriteBitmapFile(dpy, (dir.path + "/dots.xbm").c_str(), bm, 2, 2, -1, -1), BitmapSuccess);
		XFreePixmap(dpy, bm);
	}
	int n = nColorsets + 2;
	EXPECT_EQ(parse(n, "Pixmap " + dir.path + "/two.xpm"), "");
	const colorset_t &cs = Colorset[n];
	EXPECT_EQ(cs.pixmap_type, (unsigned)PIXMAP_STRETCH);
	EXPECT_EQ(cs.width, 2u);
	EXPECT_EQ(cs.height, 1u);
	ASSERT_NE(cs.pixmap, None);
	EXPECT_EQ(rgb(cs.bg), "7f7f/0000/7f7f");
	EXPECT_EQ(rgb(cs.fg), "ffff/ffff/ffff");
	Pixmap old = cs.pixmap;

	// A bitmap is drawn in the colorset's colours.
	EXPECT_EQ(parse(n, "TiledPixmap " + dir.path + "/dots.xbm, fg red, bg blue"), "");
	EXPECT_EQ(cs.pixmap_type, (unsigned)PIXMAP_TILED);
	ASSERT_NE(cs.pixmap, None);
	XImage *im = XGetImage(dpy, cs.pixmap, 0, 0, 2, 2, AllPlanes, ZPixmap);
	ASSERT_NE(im, nullptr);
	EXPECT_EQ(XGetPixel(im, 0, 0), cs.fg);
	EXPECT_EQ(XGetPixel(im, 1, 0), cs.bg);
	XDestroyImage(im);
	// A tint of a bitmap background draws the bitmap again (in the tinted colours).
	static int errors;
	errors = 0;
	auto *saved = XSetErrorHandler([](Display *, XErrorEvent *) { errors++; return 0; });
	EXPECT_EQ(parse(n, "Tint green 50"), "");
	XSync(dpy, False);
	XSetErrorHandler(saved);
	EXPECT_EQ(errors, 0);
	ASSERT_NE(cs.pixmap, None);
	EXPECT_EQ(cs.pixmap_type, (unsigned)PIXMAP_TILED);
	Window root;
	int x, y;
	unsigned w, h, bw, depth;
	EXPECT_TRUE(XGetGeometry(dpy, old, &root, &x, &y, &w, &h, &bw, &depth)) << "still in the junk list";

	// A depth-1 picture is a shape; a picture of the drawing depth without a mask is refused as one.
	EXPECT_EQ(parse(n, "TiledShape " + dir.path + "/dots.xbm"), "");
	EXPECT_NE(cs.shape_mask, None);
	EXPECT_EQ(cs.shape_type, (unsigned)SHAPE_TILED);
	EXPECT_EQ(cs.shape_width, 2u);
	EXPECT_EQ(parse(n, "AspectShape " + dir.path + "/two.xpm"),
		"[tarq][parse_colorset(shape)]: <<ERROR>> shape pixmap must be of depth 1\n");
	EXPECT_EQ(cs.shape_mask, None);
	EXPECT_EQ(cs.shape_type, (unsigned)SHAPE_STRETCH_ASPECT);

	EXPECT_EQ(parse(n, "Pixmap " + dir.path + "/missing.xpm"),
		"[tarq][parse_colorset(pixmap)]: <<ERROR>> can't load picture " + dir.path + "/missing.xpm\n");
	EXPECT_EQ(cs.pixmap, None);
	cleanup_colorsets();
}

TEST(WmColorset, DefaultColourCommands)
{
	ensure_core();
	struct
	{
		const char *line;
		const char *fore;
		const char *back;
		int default_cs;
	} cases[] = {
		{"DefaultColors", "0000/0000/0000", "bebe/bebe/bebe", -1},
		{"DefaultColors red blue", "ffff/0000/0000", "0000/0000/ffff", -1},
		{"DefaultColors - white", "ffff/0000/0000", "ffff/ffff/ffff", -1},
		{"DefaultColorset 3", "ffff/0000/0000", "ffff/ffff/ffff", 3},
		{"DefaultColors green -", "0000/ffff/0000", "ffff/ffff/ffff", -1},
		{"DefaultColorset -7", "0000/ffff/0000", "ffff/ffff/ffff", -1},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.line);
		Scr.flags.do_need_window_update = 0;
		Scr.flags.has_default_color_changed = 0;
		EXPECT_EQ(tarq_test::run_lines_of_type({c.line}, EXCT_NULL), "");
		EXPECT_EQ(rgb(Scr.StdFore), c.fore);
		EXPECT_EQ(rgb(Scr.StdBack), c.back);
		EXPECT_EQ(Scr.StdHilite, GetHilite(Scr.StdBack));
		EXPECT_EQ(Scr.StdShadow, GetShadow(Scr.StdBack));
		EXPECT_EQ(Scr.DefaultColorset, c.default_cs);
		EXPECT_TRUE(Scr.flags.do_need_window_update);
		EXPECT_TRUE(Scr.flags.has_default_color_changed);
	}
	// The shared graphics contexts take the default colours.
	ApplyDefaultFontAndColors();
	ASSERT_NE(Scr.StdGC, nullptr);
	XGCValues v;
	XGetGCValues(dpy, Scr.StdGC, GCForeground | GCBackground, &v);
	EXPECT_EQ(v.foreground, Scr.StdFore);
	EXPECT_EQ(v.background, Scr.StdBack);
	XGetGCValues(dpy, Scr.StdReliefGC, GCForeground, &v);
	EXPECT_EQ(v.foreground, Scr.StdHilite);
	XGetGCValues(dpy, Scr.StdShadowGC, GCForeground, &v);
	EXPECT_EQ(v.foreground, Scr.StdShadow);
	tarq_test::run_lines_of_type({"Colorset 6 fg red, bg white", "DefaultColorset 6"}, EXCT_NULL);
	ApplyDefaultFontAndColors();
	XGetGCValues(dpy, Scr.StdGC, GCForeground | GCBackground, &v);
	EXPECT_EQ(rgb(v.foreground), "ffff/0000/0000");
	EXPECT_EQ(rgb(v.background), "ffff/ffff/ffff");
	tarq_test::run_lines_of_type({"DefaultColorset -1"}, EXCT_NULL);
}

// The old font and colour commands are refused inside a named decor, with their messages.
TEST(WmColorset, OldCommandsInsideADecor)
{
	ensure_core();
	tarq_test::run_lines_of_type({"AddToDecor Named"}, EXCT_NULL);
	struct
	{
		const char *line;
		const char *message;
	} cases[] = {
		{"HilightColor red blue",
			"[tarq][SetHiColor]: <<ERROR>> Decors do not support the HilightColor command anymore. Please use 'Style "
			"<stylename> HilightFore <forecolor>' and 'Style <stylename> HilightBack <backcolor>' instead. Sorry for "
			"the inconvenience.\n"},
		{"HilightColorset 3",
			"[tarq][SetHiColorset]: <<ERROR>> Decors do not support the HilightColorset command anymore. Please use "
			"'Style <stylename> HilightColorset <colorset>' instead. Sorry for the inconvenience.\n"},
		{"WindowFont fixed",
			"[tarq][LoadWindowFont]: <<ERROR>> Decors do not support the WindowFont command anymore. Please use "
			"'Style <stylename> Font <fontname>' instead.  Sorry for the inconvenience.\n"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.line);
		Scr.flags.do_need_window_update = 0;
		std::string err = tarq_test::run_lines_of_type({std::string("+ ") + c.line}, EXCT_NULL);
		EXPECT_NE(err.find(c.message), std::string::npos) << err;
		EXPECT_FALSE(Scr.flags.do_need_window_update);
	}
	Scr.cur_decor = nullptr;
	// Outside a decor they are styles for every window.
	Scr.flags.do_need_window_update = 0;
	EXPECT_EQ(tarq_test::run_lines_of_type({"HilightColorset 3"}, EXCT_NULL), "");
	EXPECT_TRUE(Scr.flags.do_need_window_update);
	EXPECT_EQ(style_list_last()->colorset_hi, 3);
	EXPECT_TRUE(style_list_last()->flags.use_colorset_hi);
}

} // namespace
