// Menu tests: style options and messages, item and name markers, instances, sizing, splitting and painting read back from a private X server.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ColorUtils.h"
#include "wm_lines.h"
#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"

#include "condrc.h"
#include "execcontext.h"
#include "functions.h"
#include "menuroot.h"
#include "screen.h"

#include "in_child.h"
#include "pixels.h"
#include "test_files.h"
#include "wm_screen.h"
#include "xserver.h"

namespace {

// Three uses have to agree on this text: run_lines creates the default style from it, the first
// test restores the default style with it, and CopyAndDestroy expects it word for word inside an
// error message.
const char default_style_line[] =
	"MenuStyle * tarq, Foreground black, Background grey, Greyed slategrey, MenuColorset, ActiveColorset, "
	"GreyedColorset";

// Sets up the display connection and the screen globals once per process. Later calls return at
// once, so tests and helpers can call it freely and in any order.
void ensure_globals()
{
	static bool is_done = false;
	static const char gray_bits[] = {0x02, 0x01};

	if (is_done)
	{
		return;
	}
	// Set before the work, so a failed XOpenDisplay is not tried again. The ASSERT below returns
	// from this function only, and the caller goes on.
	is_done = true;
	dpy = XOpenDisplay(tarq_test::default_display().c_str());
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	Scr.gray_bitmap = XCreateBitmapFromData(dpy, Scr.Root, gray_bits, 2, 2);
	XSync(dpy, False);
}

// Runs the lines through the interpreter; returns what was written to standard error.
std::string run_lines(const std::vector<std::string> &lines)
{
	exec_context_changes_t ecc = {};
	const exec_context_t *exc;

	// The connection must exist before the style lookup and before any line that allocates colours
	// or GCs.
	ensure_globals();
	// This depends on the current state, not on a run-once flag: the default style line runs only
	// while there is no default style, so changes a test makes to that style last until something
	// sets it back.
	if (menustyle_get_default_style() == nullptr)
	{
		// as the built-in default commands do before any configuration
		ecc.type = EXCT_NULL;
		exc = exc_create_context(&ecc, ECC_TYPE);
		execute_function(nullptr, exc, default_style_line, 0);
		exc_destroy_context(exc);
	}
	return tarq_test::run_lines_of_type(lines, EXCT_NULL);
}

// Convenience for one line; the returned text lets a test compare the message, or "" for silence,
// in the same expression.
std::string run_line(const std::string &line)
{
	return run_lines({line});
}

// A w x h XPM of one colour, written into the test's temporary directory.
std::string write_xpm(const std::string &name, int w, int h, const std::string &colour)
{
	// The directory is created on the first call and shared by all later ones, so pictures need
	// different file names or the later one overwrites the earlier.
	static const std::string dir = tarq_test::make_temp_dir("menus");
	// The header gives width, height, one colour and one character per pixel. For w = 4, h = 6 and
	// "red" it reads "4 6 1 1", then ". c red", followed by six rows of "....".
	std::string text = "/* XPM */\nstatic char *p[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
		" 1 1\",\n\". c " + colour + "\",\n";

	for (int y = 0; y < h; y++)
	{
		text += '"';
		text.append((size_t)w, '.');
		// Rows are separated by commas and the last one has none: with h = 6 the rows y = 0 to 4
		// end in a comma and y = 5 does not.
		text += (y + 1 < h) ? "\",\n" : "\"\n";
	}
	text += "};\n";
	std::string path = dir + "/" + name;
	tarq_test::write_file(path, text);
	return path;
}

// Builds the menu for the whole display and maps it, waiting for its first Expose.
void show_menu(MenuRoot *mr)
{
	MenuParameters mp = {};

	mp.menu = mr;
	update_menu(mr, &mp);
	// Exposure events must be selected before the window is mapped. Otherwise the first Expose
	// could be missed and the XWindowEvent below would block for good.
	XSelectInput(dpy, mr->d->window, ExposureMask);
	XMapRaised(dpy, mr->d->window);
	XEvent ev;
	XWindowEvent(dpy, mr->d->window, ExposureMask, &ev);
	// Drops the Expose events already waiting, so that they do not stay in the queue for later
	// tests. Nothing here paints the items; callers do that with paint_menu.
	while (XCheckWindowEvent(dpy, mr->d->window, ExposureMask, &ev))
	{
	}
}

void hide_menu(MenuRoot *mr)
{
	// XSync makes sure the window is really gone before the next test maps its own menu.
	XUnmapWindow(dpy, mr->d->window);
	XSync(dpy, False);
}

unsigned long pixel(MenuRoot *mr, int x, int y)
{
	// Waits until the server has carried out the drawing requests sent so far. The mask keeps the
	// low 24 bits, as colour() does, so the two results can be compared directly.
	XSync(dpy, False);
	return tarq_test::pixel_at(dpy, mr->d->window, x, y) & 0xffffff;
}

unsigned long colour(const char *name)
{
	return GetColor(name) & 0xffffff;
}

} // namespace

// Each expected text is the complete output of its line, so a message printed twice, or an extra
// one, fails the comparison as well.
TEST(MenuStyleMessages, ConfigLinesReportExactlyOnce)
{
	EXPECT_EQ(run_line("MenuStyle * PopupOffset"),
		"[tarq][NewMenuStyle]: <<ERROR>> PopupOffset requires one or two arguments\n");
	EXPECT_EQ(run_line("MenuStyle red blue grey fixed mwm"),
		"[tarq][menustyle_parse_old_style]: <<DEPRECATED>> The old MenuStyle snytax has been deprecated.  Use "
		"'MenuStyle * \"mwm\", Foreground \"red\", Background \"blue\", Greyed \"grey\", Font \"fixed\", "
		"\"AnimationOff\"' instead of 'MenuStyle red blue grey fixed mwm'\n\n");
	EXPECT_EQ(run_line("CopyMenuStyle * *"),
		"[tarq][CopyMenuStyle]: <<ERROR>> You cannot copy on the default menu style\n");
	EXPECT_EQ(run_line("AddToMenu M2 \"*/no/such.xpm*X\" Nop"),
		"[tarq][scanForPixmap]: <<WARNING>> Couldn't load image from /no/such.xpm\n");
	// the old syntax changed the default style, with the mwm preset and the named colours
	MenuStyle *def = menustyle_find("*");
	ASSERT_NE(def, nullptr);
	EXPECT_EQ(def, menustyle_get_default_style());
	// The two underlines come from the mwm preset named as fifth word, while the red foreground
	// comes from the first word of the line.
	EXPECT_EQ(def->look.TitleUnderlines, 2);
	EXPECT_EQ(def->look.MenuColors.fore & 0xffffff, colour("red"));
	// Puts the default style back. It is shared by the whole process, and menus in later tests use
	// it unless they are given another style.
	run_line(default_style_line);
}

// Runs one MenuStyle line per row and checks one number read from the resulting style. The second
// half applies several lines to a single style to see what a preset or a bad option leaves
// unchanged.
TEST(MenuStyleOptions, OptionRulesTable)
{
	struct row
	{
		const char *options;
		// Reads the checked value from the style. Some rows pack two fields into one number, so
		// that one expected value covers both.
		std::function<int(MenuStyle *)> value;
		int expected;
	};
	// Packed values: "PopupOffset 5" gives 5 * 1000 + 100 = 5100, so the percentage is 100 when
	// left out. "VerticalItemSpacing 3 -4" gives 3 * 10 - 4 = 26, whereas a lone 3 is not used and
	// leaves 1 above and 2 below, 12. "MenuColorset 3" gives 1 * 10 + 3 = 13. Values out of range
	// are replaced in different ways: -60 for the thickness is cut to 50 and sets the reversed
	// flag, but a BorderWidth of 51 leaves 2.
	const row rows[] = {
		{"Animation", [](MenuStyle *ms) { return (int)ms->feel.flags.is_animated; }, 1},
		{"!Animation", [](MenuStyle *ms) { return (int)ms->feel.flags.is_animated; }, 0},
		{"!!Animation", [](MenuStyle *ms) { return (int)ms->feel.flags.is_animated; }, 1},
		{"!AnimationOff", [](MenuStyle *ms) { return (int)ms->feel.flags.is_animated; }, 1},
		{"!PopdownImmediately", [](MenuStyle *ms) { return (int)ms->feel.flags.do_popdown_immediately; }, 1},
		{"PopupActiveArea 50", [](MenuStyle *ms) { return ms->feel.ActiveAreaPercent; }, 75},
		{"PopupActiveArea 51", [](MenuStyle *ms) { return ms->feel.ActiveAreaPercent; }, 51},
		{"Hilight3DThickness -60", [](MenuStyle *ms) { return (int)ms->look.ReliefThickness; }, 50},
		{"Hilight3DThickness -60", [](MenuStyle *ms) { return (int)ms->look.flags.is_item_relief_reversed; }, 1},
		{"Hilight3DThick, Hilight3DThickness", [](MenuStyle *ms) { return (int)ms->look.ReliefThickness; }, 2},
		{"PopupOffset 5", [](MenuStyle *ms) { return ms->feel.PopupOffsetAdd * 1000 + ms->feel.PopupOffsetPercent; },
			5100},
		{"PopupOffset -3 200", [](MenuStyle *ms) { return ms->feel.PopupOffsetPercent; }, 100},
		{"PopupDelay 1", [](MenuStyle *ms) { return ms->feel.PopupDelay10ms; }, 1},
		{"PopupDelay 0", [](MenuStyle *ms) { return ms->feel.PopupDelay10ms; }, 0},
		{"PopupDelay -5", [](MenuStyle *ms) { return ms->feel.PopupDelay10ms; }, 15},
		{"VerticalItemSpacing 3",
			[](MenuStyle *ms) { return ms->look.vertical_spacing.item_above * 10 + ms->look.vertical_spacing.item_below; },
			12},
		{"VerticalItemSpacing 3 -4",
			[](MenuStyle *ms) { return ms->look.vertical_spacing.item_above * 10 + ms->look.vertical_spacing.item_below; },
			26},
		{"BorderWidth 51", [](MenuStyle *ms) { return (int)ms->look.BorderWidth; }, 2},
		{"MenuColorset 3", [](MenuStyle *ms) { return ms->look.flags.has_menu_cset * 10 + ms->look.cset.menu; }, 13},
		{"MenuColorset 3, MenuColorset", [](MenuStyle *ms) { return (int)ms->look.flags.has_menu_cset; }, 0},
		// two commas end the line: the options after them are not applied
		{"BorderWidth 7,, BorderWidth 9", [](MenuStyle *ms) { return (int)ms->look.BorderWidth; }, 7},
		// a new style's first preset comes after the base values and the tarq preset
		{"mwm", [](MenuStyle *ms) { return ms->feel.PopupOffsetAdd; }, -3},
		{"win, PopupOffset 4", [](MenuStyle *ms) { return ms->feel.PopupOffsetAdd; }, 4},
		{"MouseWheel ScrollsMenu", [](MenuStyle *ms) { return (int)ms->feel.flags.mouse_wheel; }, 2},
		{"!MouseWheel", [](MenuStyle *ms) { return (int)ms->feel.flags.mouse_wheel; }, 0},
	};
	int n = 0;

	for (const row &r : rows)
	{
		// A fresh name for each row (opt0, opt1, ...) makes the line create a new style, so no row
		// sees the options of the row before.
		const std::string name = "opt" + std::to_string(n++);
		const std::string out = run_line("MenuStyle " + name + " " + r.options);
		MenuStyle *ms = menustyle_find(name.c_str());

		ASSERT_NE(ms, nullptr) << r.options;
		EXPECT_EQ(r.value(ms), r.expected) << r.options;
		// Out of range numbers are replaced silently: no row of the table may print a message.
		EXPECT_EQ(out, "") << r.options;
	}
	// a preset leaves colours and the title font alone
	run_line("MenuStyle keep Foreground red, HilightBack blue, TitleFont fixed");
	// Looked up in capitals although it was defined in small letters: style names are compared
	// without regard to case.
	MenuStyle *keep = menustyle_find("KEEP");
	ASSERT_NE(keep, nullptr);
	// The pointer is kept, not the font name, so the check below also notices a preset that loads
	// the same font again.
	TlocaleFont *title_font = keep->look.pTitleFont;
	run_line("MenuStyle keep mwm");
	EXPECT_EQ(keep->look.MenuColors.fore & 0xffffff, colour("red"));
	EXPECT_EQ(keep->look.flags.has_active_back, 1u);
	EXPECT_EQ(keep->look.pTitleFont, title_font);
	EXPECT_EQ(keep->look.flags.using_default_titlefont, 0u);
	// an unknown option is reported and the others still apply
	EXPECT_EQ(run_line("MenuStyle keep BorderWidth 4, NoSuchOption, Hilight3DOff"),
		"[tarq][NewMenuStyle]: <<ERROR>> unknown option 'NoSuchOption'\n");
	// The option before the unknown one and the option after it both took effect, so the error
	// does not end the line.
	EXPECT_EQ(keep->look.BorderWidth, 4);
	EXPECT_EQ(keep->look.ReliefThickness, 0);
	// a mistyped first option makes the line the old positional form, which needs five words
	EXPECT_EQ(run_line("MenuStyle keep NoSuchOption, BorderWidth 5"),
		"[tarq][menustyle_parse_old_style]: <<ERROR>> error in keep NoSuchOption, BorderWidth 5 style "
		"specification\n");
	// The line has only four words (keep, NoSuchOption, BorderWidth, 5), so it is rejected as a
	// whole and the width keeps the 4 set above.
	EXPECT_EQ(keep->look.BorderWidth, 4);
}

TEST(MenuStyleOptions, CopyAndDestroy)
{
	// The missing side picture gives a warning only. The options after it are still applied, which
	// the copy made next shows.
	EXPECT_EQ(run_line("MenuStyle orig SidePic /no/side.xpm, BorderWidth 9, ItemFormat %l, ActiveFore yellow, "
						"SubmenusLeft"),
		"[tarq][NewMenuStyle]: <<WARNING>> Couldn't find pixmap /no/side.xpm\n");
	EXPECT_EQ(run_line("CopyMenuStyle orig fresh"), "");
	MenuStyle *fresh = menustyle_find("fresh");
	ASSERT_NE(fresh, nullptr);
	// The values are read from the copy, not from orig: numbers, the format string, colours and
	// feel flags must all have been carried over.
	EXPECT_EQ(fresh->look.BorderWidth, 9);
	EXPECT_STREQ(fresh->feel.item_format, "%l");
	EXPECT_EQ(fresh->look.MenuActiveColors.fore & 0xffffff, colour("yellow"));
	EXPECT_EQ(fresh->feel.flags.use_left_submenus, 1u);
	// The copied style has its drawing GCs already, without a further MenuStyle line.
	EXPECT_NE(fresh->look.active_gcs.fore_gc, nullptr);
	// The names differ only in case, so source and target are one style and the copy is refused.
	EXPECT_EQ(run_line("CopyMenuStyle orig ORIG"),
		"[tarq][CopyMenuStyle]: <<ERROR>> orig and ORIG identify the same menu style\n");
	EXPECT_EQ(run_line("CopyMenuStyle nosuch x"), "[tarq][CopyMenuStyle]: <<ERROR>> nosuch: no such menu style\n");
	EXPECT_EQ(run_line("CopyMenuStyle orig a b"), "[tarq][CopyMenuStyle]: <<ERROR>> too many arguments\n");

	// a destroyed style's menus fall back to the default style
	run_lines({"AddToMenu usesfresh Item Nop", "ChangeMenuStyle fresh usesfresh"});
	MenuRoot *mr = menus_find_menu("usesfresh");
	ASSERT_NE(mr, nullptr);
	// Checked first so that the fallback below proves something: the menu really used the style
	// that is about to be destroyed.
	EXPECT_EQ(mr->s->ms, fresh);
	// Destroying a style that a menu still uses is allowed and silent. The local pointer fresh
	// must not be followed after this line.
	EXPECT_EQ(run_line("DestroyMenuStyle fresh"), "");
	EXPECT_EQ(menustyle_find("fresh"), nullptr);
	EXPECT_EQ(mr->s->ms, menustyle_get_default_style());
	EXPECT_EQ(run_line("DestroyMenuStyle *"),
		std::string("[tarq][DestroyMenuStyle]: <<ERROR>> cannot destroy default menu style. To reset the default "
					"menu style use\n  ") +
			default_style_line + "\n");
	EXPECT_EQ(run_line("DestroyMenuStyle"), "[tarq][DestroyMenuStyle]: <<ERROR>> needs one parameter\n");
}

// Calls the face parser directly, without a style around it. The same MenuFace is used throughout,
// so each text also has to replace whatever the previous one left there.
TEST(MenuStyleFaces, FaceTexts)
{
	// Zeroed because the parser works on the existing contents: "--" keeps them, and other texts
	// replace them.
	MenuFace face = {};

	ensure_globals();
	EXPECT_TRUE(menustyle_parse_face((char *)"Solid red", &face, 1));
	EXPECT_EQ(face.type, SolidMenu);
	// "--" keeps the face, an empty text removes it
	EXPECT_TRUE(menustyle_parse_face((char *)"-- whatever", &face, 1));
	EXPECT_EQ(face.type, SolidMenu);
	EXPECT_TRUE(menustyle_parse_face((char *)"", &face, 1));
	EXPECT_EQ(face.type, SimpleMenu);
	// The keyword is in small letters and is still recognised; its direction is stored as the
	// capital letter V.
	EXPECT_TRUE(menustyle_parse_face((char *)"vgradient 8 white black", &face, 1));
	EXPECT_EQ(face.type, GradientMenu);
	EXPECT_EQ(face.gradient_type, 'V');
	EXPECT_EQ(face.u.grad.npixels, 8);
	MenuFace copy = {};
	menustyle_copy_face(&copy, &face);
	EXPECT_EQ(copy.type, GradientMenu);
	// The copy has a colour array of its own. If both faces shared one, freeing the copy would
	// leave the original with a dangling pointer.
	EXPECT_NE(copy.u.grad.xcs, face.u.grad.xcs);
	menustyle_free_face(&copy);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(menustyle_parse_face((char *)"Bogus x", &face, 1));
	EXPECT_FALSE(menustyle_parse_face((char *)"Solid", &face, 1));
	// The last argument is 0 here, and the expected output below has no line for Pixmap: the call
	// fails without a message, unlike the two calls above with 1.
	EXPECT_FALSE(menustyle_parse_face((char *)"Pixmap", &face, 0));
	std::string out = testing::internal::GetCapturedStderr();
	// The face was a gradient before the three failing texts. After them it is the plain type, so
	// a rejected text does not keep the old face.
	EXPECT_EQ(face.type, SimpleMenu);
	EXPECT_EQ(out, "[tarq][menustyle_parse_face]: <<ERROR>> unknown style Bogus: Bogus x\n"
				   "[tarq][menustyle_parse_face]: <<ERROR>> no color given for Solid face type: Solid\n");
}

// Follows one style through two MenuStyle lines and reads its GCs back, to pin down which colours
// each GC set gets and which GCs the sets share.
TEST(MenuStyleGCs, HighlightSwitchesAndGreyedDefault)
{
	run_line("MenuStyle gcs Foreground blue, Background white, ActiveFore red, HilightBack green, HilightBackOff, "
			 "ActiveForeOff");
	MenuStyle *ms = menustyle_find("gcs");
	ASSERT_NE(ms, nullptr);
	XGCValues v;

	// with the highlighting switches off the selected item uses the normal colours
	XGetGCValues(dpy, ms->look.active_gcs.fore_gc, GCForeground | GCBackground, &v);
	EXPECT_EQ(v.foreground & 0xffffff, colour("blue"));
	EXPECT_EQ(v.background & 0xffffff, colour("white"));
	// without Greyed the greyed text is drawn in the menu background colour
	XGetGCValues(dpy, ms->look.stipple_gcs.fore_gc, GCForeground, &v);
	EXPECT_EQ(v.foreground & 0xffffff, colour("white"));
	GC before = ms->look.active_gcs.fore_gc;
	// Naming a colour for ActiveFore switches that highlighting on again after the earlier
	// ActiveForeOff, so the foreground goes from blue to red.
	run_line("MenuStyle gcs ActiveFore red");
	EXPECT_EQ(ms->look.active_gcs.fore_gc, before) << "GCs are changed in place";
	XGetGCValues(dpy, ms->look.active_gcs.fore_gc, GCForeground, &v);
	EXPECT_EQ(v.foreground & 0xffffff, colour("red"));
	// The stipple set borrows its background and shadow GCs from the inactive set. Code that
	// changes or frees one set has to take that sharing into account.
	EXPECT_EQ(ms->look.stipple_gcs.back_gc, ms->look.inactive_gcs.fore_gc);
	EXPECT_EQ(ms->look.stipple_gcs.shadow_gc, ms->look.inactive_gcs.shadow_gc);
	// The style has been computed more than once by now, and the list of derived colours must not
	// grow with each pass.
	EXPECT_LE(ms->derived_pixels.n, 4);
}

// The number of colour cells of the colormap still free.
static int free_colour_cells()
{
	// Sized for the largest request the search can make, 256 cells.
	std::vector<unsigned long> pixels(256);
	int lo = 0;
	int hi = 256;

	// Binary search for the largest request the server grants. Requests of lo cells are known to
	// succeed, and those above hi are taken to fail; the first try is (0 + 256 + 1) / 2 = 128.
	while (lo < hi)
	{
		// Rounded up so that the search ends: with lo = 0 and hi = 1 this tries 1, while rounding
		// down would try 0 for ever.
		const int n = (lo + hi + 1) / 2;

		if (XAllocColorCells(dpy, Pcmap, False, nullptr, 0, pixels.data(), (unsigned)n))
		{
			// Cells obtained by a probe go straight back, so measuring does not change the number
			// being measured.
			XFreeColors(dpy, Pcmap, pixels.data(), n, 0);
			lo = n;
		}
		else
		{
			hi = n - 1;
		}
	}
	return lo;
}

TEST(MenuStyleGCs, DerivedColoursAreGivenBackOnColourTableDisplays)
{
	// Must come before the body below. It marks the setup as done, so the ensure_globals call
	// inside run_line does not replace the display that the body opens.
	ensure_globals();
	tarq_test::in_child([] {
		// An 8 bit screen has a limited colour table, so a cell that is not given back shows up as
		// a smaller count. On a true colour screen nothing would be missed.
		tarq_test::XServer pseudo({"-screen", "0", "640x480x8"});

		dpy = XOpenDisplay(pseudo.display().c_str());
		ASSERT_NE(dpy, nullptr);
		tarq_test::init_wm_screen(0);
		// The measurement makes sense only with a colour table, so any other depth ends the body
		// here.
		ASSERT_EQ(Pdepth, 8u);
		// a font name no other test loads, so that the font cache holds none from the parent's server
		Scr.DefaultFont = TlocaleLoadFont(dpy, (char *)"6x13", (char *)"tarq");
		ASSERT_NE(Scr.DefaultFont, nullptr);
		// the default style, which stays, takes its colours first
		run_line("Nop");
		// Measured after the default style has its colours, so that any difference later is due to
		// the pseudo style alone.
		const int before = free_colour_cells();

		run_line("MenuStyle pseudo Background #204060, Foreground #a0b0c0");
		// Twenty passes are enough to tell a leak from normal use: one lost cell per pass would
		// cost 20, well above the 8 allowed below.
		for (int i = 0; i < 20; i++)
		{
			// each of these recomputes the style, deriving hilight and shadow from the background again
			run_line("MenuStyle pseudo Foreground #a0b0c0");
		}
		EXPECT_GE(free_colour_cells(), before - 8);
		run_line("DestroyMenuStyle pseudo");
		// Exact equality this time: once the style is destroyed, every cell it held must be free
		// again.
		EXPECT_EQ(free_colour_cells(), before);
		XCloseDisplay(dpy);
	});
}

// Feeds labels straight to AddToMenu and checks how they are split into columns, where the hotkey
// lands and what is reported. A hotkey exists in every row, either marked with & or chosen
// automatically.
TEST(MenuDefinitions, ItemLabelsTable)
{
	struct row
	{
		const char *label;
		const char *action;
		// Expected column texts after the markers are removed; nullptr means that the column must
		// be empty. EXPECT_STREQ accepts nullptr and matches it only with nullptr.
		const char *col0;
		const char *col1;
		// Column and character position of the hotkey, counted in the finished text: "Sa&ve"
		// becomes "Save" with offset 2, the v.
		int hotkey_column;
		int hotkey_offset;
		bool is_automatic;
		const char *messages;
	};
	// Cases worth knowing: "&&" is a plain ampersand and "A&" loses its trailing one, so both get
	// an automatic hotkey. In "Copy\t&Ctrl-C" the second column keeps its & because the first
	// column has text. In "%a%%b%x" the doubled percent sign belongs to the picture name, so the
	// name is "a%b" and only "x" is left as text.
	const row rows[] = {
		{"&File", "Nop", "File", nullptr, 0, 0, false, ""},
		{"Save && Quit", "Nop", "Save & Quit", nullptr, 0, 0, true, ""},
		{"Sa&ve", "Nop", "Save", nullptr, 0, 2, false, ""},
		{"A&", "Nop", "A", nullptr, 0, 0, true, ""},
		{"Copy\t&Ctrl-C", "Nop", "Copy", "&Ctrl-C", 0, 0, true, ""},
		{"\t&Paste", "Nop", nullptr, "Paste", 1, 0, false, ""},
		{"100%% sure", "Nop", "100% sure", nullptr, 0, 0, true, ""},
		{"%a%%b%x", "Nop", "x", nullptr, 0, 0, true, "[tarq][scanForPixmap]: <<WARNING>> Couldn't load image from a%b\n"},
		{"Tab\tin\tthe\tlast", "Nop", "Tab", "in", 0, 0, true, ""},
	};
	int n = 0;

	for (const row &r : rows)
	{
		const std::string name = "labels" + std::to_string(n++);
		MenuRoot *mr;

		ensure_globals();
		mr = NewMenuRoot(name.c_str());
		// Only AddToMenu is captured, so a warning is charged to the label that caused it.
		testing::internal::CaptureStderr();
		AddToMenu(mr, (char *)r.label, (char *)r.action, 1, 1, 0);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), r.messages) << r.label;
		MenuItem *mi = mr->s->first;
		ASSERT_NE(mi, nullptr) << r.label;
		EXPECT_STREQ(mi->label[0], r.col0) << r.label;
		EXPECT_STREQ(mi->label[1], r.col1) << r.label;
		EXPECT_EQ(mi->flags.has_hotkey, 1u) << r.label;
		EXPECT_EQ(mi->hotkey_column, r.hotkey_column) << r.label;
		EXPECT_EQ(mi->hotkey_coffset, r.hotkey_offset) << r.label;
		EXPECT_EQ(mi->flags.is_hotkey_automatic, r.is_automatic ? 1u : 0u) << r.label;
		EXPECT_TRUE(mi->flags.is_selectable) << r.label;
		DestroyMenu(mr, 0, 0);
	}
	MenuRoot *mr = NewMenuRoot("lastcol");
	AddToMenu(mr, (char *)"a\tb\tc\td", (char *)"Nop", 1, 1, 0);
	// Three columns at most: of the four pieces a, b, c and d the last two share the third column,
	// with the tab between them turned into a blank.
	EXPECT_STREQ(mr->s->first->label[2], "c d");
	DestroyMenu(mr, 0, 0);
}

TEST(MenuDefinitions, ItemKindsAndTitles)
{
	run_lines({"AddToMenu kinds", "+ \"\" TearMenuOff", "+ \"\" Title", "+", "+ Sub Popup Other",
		"+ Go Menu Other", "+ Head Title", "+ DynamicPopupAction   Echo hi  ", "+ Top Title top"});
	MenuRoot *mr = menus_find_menu("KINDS");
	ASSERT_NE(mr, nullptr);
	std::vector<MenuItem *> items;
	for (MenuItem *mi = mr->s->first; mi != nullptr; mi = mi->next)
	{
		items.push_back(mi);
	}
	// Eight "+" lines give seven items, because DynamicPopupAction only stores its action in the
	// menu. Top is added last but comes first through its "top" argument.
	ASSERT_EQ(items.size(), 7u);
	EXPECT_EQ(mr->s->items, 7);
	EXPECT_STREQ(items[0]->label[0], "Top");
	EXPECT_TRUE(items[0]->flags.is_title);
	EXPECT_TRUE(items[1]->flags.is_tear_off_bar);
	EXPECT_TRUE(items[1]->flags.is_selectable);
	EXPECT_TRUE(items[2]->flags.is_separator);
	// A title without text becomes a plain separator, just like an empty "+" line.
	EXPECT_FALSE(items[2]->flags.is_title);
	EXPECT_TRUE(items[3]->flags.is_separator);
	EXPECT_STREQ(items[3]->action, "Nop");
	// Popup sets both flags while Menu sets is_menu alone, so is_popup is what tells the two kinds
	// apart.
	EXPECT_TRUE(items[4]->flags.is_popup && items[4]->flags.is_menu);
	EXPECT_TRUE(items[5]->flags.is_menu && !items[5]->flags.is_popup);
	EXPECT_TRUE(items[6]->flags.is_title && !items[6]->flags.is_selectable);
	// The blanks before and after the action are removed; the one inside it stays.
	EXPECT_STREQ(mr->s->dynamic.popup_action, "Echo hi");
	// a title put at the top replaces the title that is already there
	run_line("+ NewTop Title top");
	EXPECT_STREQ(mr->s->first->label[0], "NewTop");
	// The other items are kept as they are; only the first was exchanged, so items[0] must not be
	// used from here on.
	EXPECT_EQ(mr->s->first->next, items[1]);
	EXPECT_EQ(mr->s->items, 7);
	// AddToMenu with only a name adds nothing, and "+" lines go on adding to it
	run_line("AddToMenu emptyone");
	EXPECT_EQ(menus_find_menu("emptyone")->s->items, 0);
}

TEST(MenuDefinitions, NameMarkersAndInstances)
{
	const std::string side = write_xpm("side.xpm", 4, 6, "red");

	// The parts between @ and between ^ are cut out of the name, which leaves "Tools" as the name
	// to search for.
	run_line("AddToMenu \"Tools@" + side + "@^red^\" Item Nop");
	MenuRoot *tools = menus_find_menu("Tools");
	ASSERT_NE(tools, nullptr);
	EXPECT_NE(tools->s->sidePic, nullptr);
	EXPECT_EQ(tools->s->flags.has_side_color, 1u);
	EXPECT_EQ(tools->s->sideColor & 0xffffff, colour("red"));
	// a second colour marker is plain text
	ensure_globals();
	MenuRoot *twice = NewMenuRoot("B^red^x^blue^");
	EXPECT_STREQ(twice->s->name, "Bx^blue^");
	DestroyMenu(twice, 0, 0);
	// A doubled @ stands for one literal @ and does not start a picture name.
	MenuRoot *at = NewMenuRoot("A@@B");
	EXPECT_STREQ(at->s->name, "A@B");
	EXPECT_EQ(menus_find_menu("a@b"), at);
	DestroyMenu(at, 0, 0);

	// ten instances at most; the principal's heir stays findable
	std::vector<MenuRoot *> copies;
	// Nine copies plus the original make ten instances sharing one menu, so the next request must
	// return nullptr.
	for (int i = 0; i < 9; i++)
	{
		MenuRoot *c = copy_menu_root(tools);
		ASSERT_NE(c, nullptr) << i;
		copies.push_back(c);
	}
	EXPECT_EQ(copy_menu_root(tools), nullptr);
	EXPECT_EQ(tools->s->copies, 10);
	// From here on tools must not be used. The shared part lives on, because nine copies still
	// need it.
	EXPECT_EQ(DestroyMenu(tools, 0, 0), 1);
	MenuRoot *heir = menus_find_menu("tools");
	ASSERT_NE(heir, nullptr);
	// One of the copies has become the principal and refers to itself; the loop below checks that
	// the rest were redirected to it as well.
	EXPECT_EQ(heir->d->original_menu, heir);
	for (MenuRoot *c : copies)
	{
		EXPECT_EQ(c->d->original_menu, heir);
	}
	EXPECT_EQ(heir->s->copies, 9);
	// Each pass destroys the current principal and looks up its successor. The loop ends when the
	// last instance has taken the name with it.
	while (heir != nullptr)
	{
		DestroyMenu(heir, 0, 0);
		heir = menus_find_menu("tools");
	}
}

TEST(MenuCommands, DestroyRecreateAndChangeStyle)
{
	// No menu "Two" is defined, so that the ChangeMenuStyle line below meets an unknown name
	// between two known ones.
	run_lines({"MenuStyle MyStyle", "AddToMenu One a Nop", "AddToMenu Three c Nop", "AddToMenu Keep x Nop",
		"+ y Nop"});
	MenuRoot *one = menus_find_menu("One");
	MenuRoot *three = menus_find_menu("Three");
	MenuStyle *mine = menustyle_find("MyStyle");
	ASSERT_TRUE(one && three && mine);
	EXPECT_EQ(run_line("ChangeMenuStyle MyStyle One Two Three"),
		"[tarq][ChangeMenuStyle]: <<ERROR>> cannot find menu Two\n");
	EXPECT_EQ(one->s->ms, mine);
	// The command stops at the first unknown menu: One, named before it, has changed, and Three,
	// named after it, has not.
	EXPECT_NE(three->s->ms, mine);
	EXPECT_EQ(run_line("ChangeMenuStyle"), "[tarq][ChangeMenuStyle]: <<ERROR>> needs at least two parameters\n");
	EXPECT_EQ(run_line("ChangeMenuStyle NoStyle One"), "[tarq][ChangeMenuStyle]: <<ERROR>> cannot find style NoStyle\n");

	// Set by hand to make the menu count as in use without showing it. It has to go back to 0
	// below, or the later DestroyMenu One would be refused too.
	one->s->usage_count = 1;
	EXPECT_EQ(run_line("AddToMenu One b Nop"), "[tarq][add_item_to_menu]: <<ERROR>> menu One is in use\n");
	EXPECT_EQ(run_line("DestroyMenu One"), "[tarq][DestroyMenu]: <<ERROR>> Menu One is in use\n");
	one->s->usage_count = 0;

	MenuRoot *keep = menus_find_menu("Keep");
	EXPECT_EQ(run_line("DestroyMenu recreate Keep"), "");
	// Recreating empties the menu but keeps the same MenuRoot, so pointers held elsewhere stay
	// good.
	EXPECT_EQ(menus_find_menu("Keep"), keep);
	EXPECT_EQ(keep->s->items, 0);
	EXPECT_EQ(keep->s->first, nullptr);
	// the "+" memory was cleared, so this line adds nothing anywhere
	run_line("+ z Nop");
	EXPECT_EQ(keep->s->items, 0);
	run_line("DestroyMenu recreate");
	EXPECT_EQ(run_line("DestroyMenu One"), "");
	EXPECT_EQ(menus_find_menu("One"), nullptr);
}

TEST(MenuSizing, FormatLayout)
{
	run_lines({"MenuStyle sizing", "AddToMenu seps \"\" Nop", "+ \"\" Nop", "ChangeMenuStyle sizing seps"});
	MenuRoot *seps = menus_find_menu("seps");
	ASSERT_NE(seps, nullptr);
	// The dimensions are filled in by make_menu, so the menu must be made before they are read.
	make_menu(seps, 0);
	// 2 x border width + 2 x relief thickness + 2
	EXPECT_EQ(seps->s->dim.width, 8);

	// with '%l%r' and a wide title the first column stays and the second takes the whole shortfall
	run_lines({"MenuStyle lr ItemFormat %l%r", "AddToMenu lrmenu \"A very wide title indeed\" Title",
		"+ \"a\tb\" Nop", "ChangeMenuStyle lr lrmenu"});
	MenuRoot *lr = menus_find_menu("lrmenu");
	ASSERT_NE(lr, nullptr);
	make_menu(lr, 0);
	// The first entry is the wide title; the item with two columns comes after it.
	MenuItem *mi = lr->s->first->next;
	TlocaleFont *font = lr->s->ms->look.pStdFont;
	// Text widths are measured with the style's own font, so the expected values hold for whatever
	// font the server provides.
	const int wa = TlocaleTextWidth(font, (char *)"a", 1);
	const int wb = TlocaleTextWidth(font, (char *)"b", 1);
	const int wt = TlocaleTextWidth(font, (char *)"A very wide title indeed", 24);
	// The shortfall: the room the title needs, including a relief of 1 on both sides, less the two
	// columns. If wt is 144 and both letters are 6 wide, d = 146 - 12 = 134.
	const int d = wt + 2 * 1 - (wa + wb);
	EXPECT_EQ(mi->label_offset[0], 2);
	// The second column ends at the inner edge of the right border: 2 + wa + d + wb equals wt + 4,
	// which is the menu width less 2.
	EXPECT_EQ(mi->label_offset[1], 2 + wa + d);
	EXPECT_EQ(lr->s->dim.width, wt + 2 + 4);
	EXPECT_TRUE(lr->s->first->flags.is_title_centered);

	// a gap larger than the screen counts as 0
	run_lines({"MenuStyle gap ItemFormat %5.9999l", "AddToMenu gapmenu abc Nop", "ChangeMenuStyle gap gapmenu"});
	MenuRoot *gap = menus_find_menu("gapmenu");
	make_menu(gap, 0);
	// The border of 2 and the gap of 5 before the text. The gap of 9999 after it must not show up
	// in the width below, which is 5 + text + two borders.
	EXPECT_EQ(gap->s->first->label_offset[0], 2 + 5);
	EXPECT_EQ(gap->s->dim.width, 5 + TlocaleTextWidth(font, (char *)"abc", 3) + 4);
}

TEST(MenuSizing, TallMenuSplitsAndOversizedPictureStays)
{
	ensure_globals();
	// Makes sure the default style exists, since run_line creates it if needed. The calls below go
	// directly to the menu functions and skip that step.
	run_line("MenuStyle *");
	// The backslash and the quote have to survive being written into the action of the "More..."
	// item and being read back from it.
	const char name[] = "Tall\\Menu\"q";
	// Measures the height of one item and the growth per further item, so the counts below fit any
	// font and screen size.
	MenuRoot *probe = NewMenuRoot("probe");
	AddToMenu(probe, (char *)"x", (char *)"Nop", 0, 1, 0);
	make_menu(probe, 0);
	const int one = probe->s->dim.height;
	AddToMenu(probe, (char *)"y", (char *)"Nop", 0, 1, 0);
	make_menu(probe, 0);
	const int per_item = probe->s->dim.height - one;
	DestroyMenu(probe, 0, 0);
	ASSERT_GT(per_item, 0);
	// the smallest count that is one item taller than the screen
	const int n = (Scr.MyDisplayHeight - one) / per_item + 2;

	MenuRoot *tall = NewMenuRoot(name);
	for (int i = 0; i < n; i++)
	{
		// The temporary string lives only until the end of this statement, so AddToMenu has to
		// keep a copy of the text.
		AddToMenu(tall, (char *)("item" + std::to_string(i)).c_str(), (char *)"Nop", 0, 1, 0);
	}
	testing::internal::CaptureStderr();
	make_menu(tall, 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	MenuRoot *cont = tall->d->continuation_menu;
	ASSERT_NE(cont, nullptr);
	EXPECT_STREQ(cont->s->name, "Tall\\Menu\"q$");
	EXPECT_LE(tall->s->dim.height, Scr.MyDisplayHeight);
	MenuItem *more = tall->s->last;
	EXPECT_TRUE(more->flags.is_continuation);
	EXPECT_STREQ(more->label[0], "More...");
	// The one extra entry is the "More..." item added at the split; no original item was lost or
	// doubled.
	EXPECT_EQ(tall->s->items + cont->s->items, n + 1);
	// the action names the part by a quoted name that the tokeniser gives back exactly
	char *word = nullptr;
	char *rest = GetNextToken(more->action, &word);
	EXPECT_STREQ(word, "Popup");
	// Each token is allocated for the caller, so it is freed before word is reused.
	free(word);
	GetNextToken(rest, &word);
	EXPECT_EQ(menus_find_menu(word), cont);
	free(word);
	// rebuilding joins the parts first
	tall->s->flags.is_updated = 1;
	make_menu(tall, 0);
	EXPECT_EQ(menus_find_menu("Tall\\Menu\"q$"), tall->d->continuation_menu);
	while (tall->d->continuation_menu != nullptr)
	{
		merge_continuation_menus(tall);
	}
	// Exactly the original number: joining the parts also removes the "More..." item.
	EXPECT_EQ(tall->s->items, n);
	DestroyMenu(tall, 0, 0);

	MenuRoot *split = NewMenuRoot("Split");
	for (int i = 0; i < n; i++)
	{
		AddToMenu(split, (char *)("item" + std::to_string(i)).c_str(), (char *)"Nop", 0, 1, 0);
	}
	make_menu(split, 0);
	ASSERT_NE(menus_find_menu("Split$"), nullptr);
	// "+" lines that went to the last part follow it into the joined menu when it is rebuilt
	run_line("AddToMenu Split late Nop");
	// The line names Split, yet the last part is remembered as the place for further "+" lines.
	EXPECT_EQ(Scr.last_added_item.item, (void *)menus_find_menu("Split$"));
	split->s->flags.is_updated = 1;
	merge_continuation_menus(split);
	// The remembered part disappears in the join, so the memory has to move to the joined menu;
	// otherwise the next "+" line would use a stale pointer.
	EXPECT_EQ(Scr.last_added_item.item, (void *)split);
	run_line("+ later Nop");
	EXPECT_STREQ(split->s->last->label[0], "later");
	make_menu(split, 0);

	// DestroyMenu recreate empties the first part and removes the continuation parts
	EXPECT_EQ(run_line("DestroyMenu recreate Split"), "");
	EXPECT_EQ(menus_find_menu("Split"), split);
	EXPECT_EQ(split->s->items, 0);
	EXPECT_EQ(split->d->continuation_menu, nullptr);
	EXPECT_EQ(menus_find_menu("Split$"), nullptr);

	// a picture taller than the screen cannot be split away: reported once, the menu stays tall
	const std::string big = write_xpm("big.xpm", 3, Scr.MyDisplayHeight + 20, "blue");
	std::string out = run_line("AddToMenu bigpic \"*" + big + "*\" Nop");
	// Adding the picture is silent. The size is checked only when the menu is made.
	EXPECT_EQ(out, "");
	MenuRoot *bp = menus_find_menu("bigpic");
	AddToMenu(bp, (char *)"after", (char *)"Nop", 0, 1, 0);
	testing::internal::CaptureStderr();
	make_menu(bp, 0);
	out = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "[tarq][size_menu_vertically]: <<ERROR>> Menu entry does not fit on screen\n");
	EXPECT_GT(bp->s->dim.height, Scr.MyDisplayHeight);
	// No continuation is created, although a second item follows the picture and could have been
	// moved away.
	EXPECT_EQ(bp->d->continuation_menu, nullptr);
}

// Checks on which pixel each colour band begins and ends, in one row of a menu whose width is
// fixed by the item format instead of by a font.
TEST(MenuPainting, HorizontalGradientBands)
{
	run_lines({"MenuStyle hgrad MenuFace HGradient 3 red blue, ItemFormat %96.0p", "AddToMenu hmenu \"\" Nop",
		"ChangeMenuStyle hgrad hmenu"});
	MenuRoot *mr = menus_find_menu("hmenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	// 96 for the item plus two borders of 2. The positions below are worked out for this width, so
	// another value ends the test here.
	ASSERT_EQ(mr->s->dim.width, 100);
	paint_menu(mr, nullptr, nullptr);
	XColor *xcs = mr->s->ms->look.face.u.grad.xcs;
	const int y = 3;
	// The first band reaches to x = 31, the second covers 32 to 64 and the third starts at 65;
	// both sides of each boundary are checked.
	EXPECT_EQ(pixel(mr, 2, y), xcs[0].pixel & 0xffffff);
	EXPECT_EQ(pixel(mr, 31, y), xcs[0].pixel & 0xffffff);
	EXPECT_EQ(pixel(mr, 32, y), xcs[1].pixel & 0xffffff);
	EXPECT_EQ(pixel(mr, 64, y), xcs[1].pixel & 0xffffff);
	EXPECT_EQ(pixel(mr, 65, y), xcs[2].pixel & 0xffffff);
	// Neighbouring bands must have different colours, or the boundary checks above would prove
	// nothing.
	EXPECT_NE(xcs[0].pixel, xcs[1].pixel);
	EXPECT_NE(xcs[1].pixel, xcs[2].pixel);
	hide_menu(mr);
}

TEST(MenuPainting, GreyedItemsUseTheStippleGC)
{
	run_lines({"MenuStyle grey Foreground black, Background white, Greyed red, ItemFormat %l",
		"AddToMenu greymenu MoveIt Move", "ChangeMenuStyle grey greymenu"});
	MenuRoot *mr = menus_find_menu("greymenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	TarqWindow fw;
	memset(&fw, 0, sizeof(fw));
	// A fixed window cannot be moved, which makes the Move item unavailable for it.
	fw.flags.common.s.is_fixed = 1;
	// a window the item's Move cannot act on
	fw.next = Scr.TarqRoot.next;
	// Puts the local record at the head of the window list. It must be taken out again before this
	// function returns, as it lives on the stack.
	Scr.TarqRoot.next = &fw;
	// Counts the pixels of one colour in the whole window. The exact number depends on the font,
	// so the checks only ask for more than 10 or for none.
	auto count_colour = [&](unsigned long c) {
		std::vector<unsigned long> px = tarq_test::pixels24(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height);
		int k = 0;
		for (unsigned long p : px)
		{
			k += (p == c);
		}
		return k;
	};
	// Cleared before each painting, so that the counts come from that painting alone.
	XClearWindow(dpy, mr->d->window);
	paint_menu(mr, nullptr, &fw);
	XSync(dpy, False);
	EXPECT_GT(count_colour(colour("red")), 10);
	EXPECT_EQ(count_colour(colour("black")), 0);
	// the menu of no window, or of the desktop record, greys nothing
	XClearWindow(dpy, mr->d->window);
	paint_menu(mr, nullptr, nullptr);
	XSync(dpy, False);
	EXPECT_EQ(count_colour(colour("red")), 0);
	EXPECT_GT(count_colour(colour("black")), 10);
	// The same window now plays the desktop record. It is reset before the record is unlinked, so
	// no global keeps a pointer to it.
	Scr.EwmhDesktop = &fw;
	XClearWindow(dpy, mr->d->window);
	paint_menu(mr, nullptr, &fw);
	XSync(dpy, False);
	EXPECT_EQ(count_colour(colour("red")), 0);
	Scr.EwmhDesktop = nullptr;
	Scr.TarqRoot.next = fw.next;
	hide_menu(mr);
}

TEST(MenuPainting, BorderOnlyExposeAndSidePicture)
{
	const std::string side = write_xpm("short.xpm", 6, 10, "green");

	run_lines({"MenuStyle side Background white, MenuFace Solid white, SidePic " + side, "AddToMenu sidemenu one Nop", "+ two Nop",
		"+ three Nop", "+ four Nop", "ChangeMenuStyle side sidemenu"});
	MenuRoot *mr = menus_find_menu("sidemenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	paint_menu(mr, nullptr, nullptr);
	const int bw = 2;
	const int w = mr->s->dim.width;
	const int h = mr->s->dim.height;
	const int sx = mr->s->dim.sidepic_x_offset;
	ASSERT_EQ(sx, bw);
	// The inside must be taller than the 10 pixel picture, or there would be no row above it to
	// check.
	ASSERT_GT(h - 2 * bw, 10);
	// the short picture sits on the bottom border
	EXPECT_EQ(pixel(mr, sx + 1, h - bw - 1), colour("green"));
	EXPECT_EQ(pixel(mr, sx + 1, h - bw - 10), colour("green"));
	EXPECT_NE(pixel(mr, sx + 1, h - bw - 11), colour("green"));

	// marks inside the menu and on the right border; an expose of the border restores only the border
	const unsigned long border_pixel = pixel(mr, w - 1, h / 2);
	XSetForeground(dpy, Scr.ScratchGC1, colour("magenta"));
	XFillRectangle(dpy, mr->d->window, Scr.ScratchGC1, w / 2, h / 2, 3, 3);
	XFillRectangle(dpy, mr->d->window, Scr.ScratchGC1, w - bw, h / 2, bw, 3);
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	// The event is filled in by hand and passed directly to the functions, which gives exact
	// control over the exposed rectangle.
	ev.type = Expose;
	ev.xexpose.window = mr->d->window;
	ev.xexpose.x = w - bw;
	ev.xexpose.y = h / 2;
	ev.xexpose.width = bw;
	ev.xexpose.height = 3;
	// The menu is found through the window in the event. The result 1 means that it was a menu's
	// window; the foreign window further down gives 0.
	EXPECT_EQ(menu_expose(&ev, nullptr), 1);
	EXPECT_EQ(pixel(mr, w - 1, h / 2), border_pixel);
	EXPECT_EQ(pixel(mr, w / 2 + 1, h / 2 + 1), colour("magenta"));
	// an expose of the inside repaints it
	ev.xexpose.x = w / 2;
	ev.xexpose.width = 3;
	paint_menu(mr, &ev, nullptr);
	EXPECT_NE(pixel(mr, w / 2 + 1, h / 2 + 1), colour("magenta"));
	XEvent other = ev;
	other.xexpose.window = Scr.NoFocusWin;
	EXPECT_EQ(menu_expose(&other, nullptr), 0);
	hide_menu(mr);
}

// A picture face without a menu colorset: an item selected and left again shows the picture once more, and an
// expose of one spot repaints the picture only there.
TEST(MenuPainting, APictureFaceIsRepaintedWhereAnItemWasSelected)
{
	const std::string pic = write_xpm("face.xpm", 400, 400, "green");

	run_lines({"MenuStyle pface Foreground black, Background white, MenuFace Pixmap " + pic + ", HilightBack red, "
		   "Hilight3DThin", "AddToMenu pmenu one Nop", "+ two Nop", "+ three Nop",
		"ChangeMenuStyle pface pmenu"});
	MenuRoot *mr = menus_find_menu("pmenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	paint_menu(mr, nullptr, nullptr);
	MenuItem *two = mr->s->first->next;
	// right of the text, inside the highlight and below its top bevel line
	const int x = mr->s->dim.hilight_x_offset + mr->s->dim.hilight_width - 4;
	const int y = two->y_offset + 2;
	// The picture has to be visible here before anything is selected, otherwise the comparisons
	// after the selection would mean nothing.
	ASSERT_EQ(pixel(mr, x, y), colour("green"));
	select_menu_item(mr, two, 1, nullptr);
	EXPECT_EQ(pixel(mr, x, y), colour("red"));
	select_menu_item(mr, two, 0, nullptr);
	EXPECT_EQ(pixel(mr, x, y), colour("green"));
	// The row of the bevel line needs its own check, since it lies outside the area sampled above.
	EXPECT_EQ(pixel(mr, x, two->y_offset), colour("green"));
	// an expose of one spot: the picture there, a mark elsewhere stays
	XSetForeground(dpy, Scr.ScratchGC1, colour("magenta"));
	// Two 3 x 3 marks, one at rows y to y + 2 inside the exposed spot and one at y + 6 to y + 8
	// outside it. The checks below read the centre of each.
	XFillRectangle(dpy, mr->d->window, Scr.ScratchGC1, x - 2, y, 3, 3);
	XFillRectangle(dpy, mr->d->window, Scr.ScratchGC1, x - 2, y + 6, 3, 3);
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = Expose;
	ev.xexpose.window = mr->d->window;
	ev.xexpose.x = x - 2;
	ev.xexpose.y = y;
	ev.xexpose.width = 3;
	ev.xexpose.height = 3;
	// Clears the spot as the server would before an Expose. The last argument, False, keeps it
	// from sending a real event.
	XClearArea(dpy, mr->d->window, x - 2, y, 3, 3, False);
	paint_menu(mr, &ev, nullptr);
	EXPECT_EQ(pixel(mr, x - 1, y + 1), colour("green"));
	EXPECT_EQ(pixel(mr, x - 1, y + 7), colour("magenta"));
	hide_menu(mr);
}

TEST(MenuPainting, SelectingRestoresGradientFromSavedArea)
{
	run_lines({"MenuStyle vgrad MenuFace VGradient 16 white black, Hilight3DThin", "AddToMenu vmenu one Nop",
		"+ two Nop", "ChangeMenuStyle vgrad vmenu"});
	MenuRoot *mr = menus_find_menu("vmenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	paint_menu(mr, nullptr, nullptr);
	XSync(dpy, False);
	// A snapshot of the entire window, so the comparison at the end also finds damage outside the
	// selected item.
	const std::vector<unsigned long> before =
		tarq_test::pixels24(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height);
	MenuItem *first = mr->s->first;
	select_menu_item(mr, first, 1, nullptr);
	EXPECT_EQ(mr->d->selected_item, first);
	// While an item is selected, the gradient behind it is kept in a pixmap; deselecting draws it
	// back and resets the field to None.
	EXPECT_NE(mr->d->stored_item.stored, (Pixmap)None);
	XSync(dpy, False);
	EXPECT_NE(tarq_test::pixels24(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height), before);
	select_menu_item(mr, first, 0, nullptr);
	XSync(dpy, False);
	EXPECT_EQ(mr->d->selected_item, nullptr);
	EXPECT_EQ(mr->d->stored_item.stored, (Pixmap)None);
	EXPECT_EQ(tarq_test::pixels24(dpy, mr->d->window, mr->s->dim.width, mr->s->dim.height), before);
	hide_menu(mr);
}

TEST(MenuPainting, HotkeyUnderlinesFollowTheStyle)
{
	// Both labels show the same text, so the & marker is the only difference. The relief is off,
	// which leaves no bevel lines to be counted as an underline.
	run_lines({"MenuStyle keys Foreground black, Background white, ItemFormat %l, Hilight3DOff",
		"AddToMenu keymenu &Abc Nop", "+ Abc Nop", "ChangeMenuStyle keys keymenu"});
	MenuRoot *mr = menus_find_menu("keymenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	// Counts black pixels below the first letter, in the row where the underline is expected, over
	// the width of an "A" less one.
	auto underline_pixels = [&](MenuItem *mi) {
		TlocaleFont *font = mr->s->ms->look.pStdFont;
		const int y = mi->y_offset + mr->s->dim.item_text_y_offset + 2;
		const int w = TlocaleTextWidth(font, (char *)"A", 1);
		int n = 0;

		for (int x = mi->label_offset[0]; x < mi->label_offset[0] + w - 1; x++)
		{
			n += pixel(mr, x, y) == colour("black");
		}
		return n;
	};
	MenuItem *explicit_key = mr->s->first;
	MenuItem *automatic_key = explicit_key->next;
	ASSERT_TRUE(automatic_key->flags.is_hotkey_automatic);
	paint_menu(mr, nullptr, nullptr);
	EXPECT_GT(underline_pixels(explicit_key), 2);
	EXPECT_EQ(underline_pixels(automatic_key), 0);
	// The style change needs no rebuild of the menu; the next painting already follows it.
	run_line("MenuStyle keys AutomaticHotkeys");
	XClearWindow(dpy, mr->d->window);
	paint_menu(mr, nullptr, nullptr);
	EXPECT_GT(underline_pixels(automatic_key), 2);
	hide_menu(mr);
}

TEST(MenuDefinitions, ColorsetChangesRecomputeTheirStyles)
{
	run_line("MenuStyle csets ActiveColorset 7, HilightBack, ActiveFore");
	MenuStyle *ms = menustyle_find("csets");
	ASSERT_NE(ms, nullptr);
	// Colorset 7 is written to directly below, so the table must reach that far.
	ASSERT_GT(nColorsets, 7);
	XGCValues v;
	// Writing to the table alone changes no GC. The style keeps its old colour until
	// UpdateMenuColorset is called with this number, and a call for colorset 6 must not touch it.
	Colorset[7].fg = GetColor("orange");
	XGetGCValues(dpy, ms->look.active_gcs.fore_gc, GCForeground, &v);
	EXPECT_NE(v.foreground & 0xffffff, colour("orange"));
	UpdateMenuColorset(6);
	XGetGCValues(dpy, ms->look.active_gcs.fore_gc, GCForeground, &v);
	EXPECT_NE(v.foreground & 0xffffff, colour("orange"));
	UpdateMenuColorset(7);
	XGetGCValues(dpy, ms->look.active_gcs.fore_gc, GCForeground, &v);
	EXPECT_EQ(v.foreground & 0xffffff, colour("orange"));
	// a tiled colorset pixmap tiles the highlight fill
	Pixmap tile = XCreatePixmap(dpy, Scr.Root, 4, 4, Pdepth);
	Colorset[7].pixmap = tile;
	Colorset[7].pixmap_type = PIXMAP_TILED;
	UpdateMenuColorset(7);
	XGetGCValues(dpy, ms->look.active_gcs.back_gc, GCFillStyle | GCTile, &v);
	EXPECT_EQ(v.fill_style, FillTiled);
	EXPECT_EQ(v.tile, tile);
	// Only the pixmap is cleared and the type stays PIXMAP_TILED: without a pixmap the fill has to
	// be solid. Updating the styles before XFreePixmap also means that none goes on tiling with
	// it.
	Colorset[7].pixmap = None;
	UpdateMenuColorset(7);
	XGetGCValues(dpy, ms->look.active_gcs.back_gc, GCFillStyle, &v);
	EXPECT_EQ(v.fill_style, FillSolid);
	XFreePixmap(dpy, tile);
}

TEST(MenuDefinitions, TornOffMenusGetAConnectionOfTheirOwn)
{
	run_line("AddToMenu torn one Nop");
	MenuRoot *mr = clone_menu(menus_find_menu("torn"));
	ASSERT_NE(mr, nullptr);
	EXPECT_EQ(mr->s->items, 1);
	// The second argument, 1, asks for a window created over a separate connection, kept in
	// create_dpy.
	make_menu(mr, 1);
	ASSERT_NE(mr->d->window, (Window)None);
	EXPECT_NE(mr->d->create_dpy, dpy);
	MenuRoot *found = nullptr;
	// Window contexts are stored per connection, so a search through the main one must not find
	// this menu.
	EXPECT_EQ(XFindContext(dpy, mr->d->window, MenuContext, (XPointer *)&found), XCNOENT);
	XMoveWindow(mr->d->create_dpy, mr->d->window, 30, 40);
	// Requests on two connections have no fixed order between them. The move must have been
	// carried out before the geometry is asked for, or the old position could come back.
	XSync(mr->d->create_dpy, False);
	Window root;
	int x;
	int y;
	int w;
	int h;
	int bw;
	int depth;
	EXPECT_EQ(menu_get_geometry(mr, &root, &x, &y, &w, &h, &bw, &depth), 1);
	EXPECT_EQ(w, mr->s->dim.width);
	EXPECT_EQ(x, 30);
	mr->d->dflags.is_tear_off_menu = 1;
	EXPECT_TRUE(menu_get_geometry(mr, &root, &x, &y, &w, &h, &bw, &depth));
	EXPECT_EQ(y, 40);
	// Saved now, because the menu record cannot be read after DestroyMenu.
	const Window win = mr->d->window;
	EXPECT_EQ(DestroyMenu(mr, 0, 0), 1);
	XWindowAttributes attr;
	testing::internal::CaptureStderr();
	// Asking about a destroyed window raises an X error, and Xlib's default handler would end the
	// process. This one ignores it, and passing nullptr afterwards restores the default.
	XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
	EXPECT_EQ(XGetWindowAttributes(dpy, win, &attr), 0) << "the window went with its menu";
	XSync(dpy, False);
	XSetErrorHandler(nullptr);
	testing::internal::GetCapturedStderr();
}

TEST(MenuPainting, TitleLinesAndTearOffDashes)
{
	run_lines({"MenuStyle lines Background white, TitleUnderlines2, ItemFormat %l", "AddToMenu linemenu a Nop",
		"+ Head Title", "+ b Nop", "ChangeMenuStyle lines linemenu", "MenuStyle dashes Background white, ItemFormat %27.0p",
		"AddToMenu dashmenu \"\" TearMenuOff", "ChangeMenuStyle dashes dashmenu"});
	MenuRoot *mr = menus_find_menu("linemenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	paint_menu(mr, nullptr, nullptr);
	XGCValues v;
	// The shadow colour is derived by the style, so it is read from the GC and not written down
	// here. The dashes menu has the same white background, and the value is used again for it.
	XGetGCValues(dpy, mr->s->ms->look.inactive_gcs.shadow_gc, GCForeground, &v);
	const unsigned long shadow = v.foreground & 0xffffff;
	MenuItem *title = mr->s->first->next;
	// Eight pixels in from the start of the text, away from the ends of the lines.
	const int x = mr->s->dim.item_text_x_offset + 8;
	const int y = title->y_offset;
	const int h = title->height;
	// a separator above the title (after the previous item's relief), two lines below it 2 pixels apart
	EXPECT_EQ(pixel(mr, x, y + 1), shadow);
	EXPECT_EQ(pixel(mr, x, y + h - 3), shadow);
	EXPECT_NE(pixel(mr, x, y + h - 2), shadow);
	EXPECT_EQ(pixel(mr, x, y + h - 1), shadow);
	hide_menu(mr);

	// a 23 pixel bar moves right by (23 mod 5) / 2 = 1 pixel
	MenuRoot *bar = menus_find_menu("dashmenu");
	ASSERT_NE(bar, nullptr);
	show_menu(bar);
	paint_menu(bar, nullptr, nullptr);
	MenuItem *mi = bar->s->first;
	ASSERT_TRUE(mi->flags.is_tear_off_bar);
	// The item is 27 wide and loses 2 pixels on each side: x1 is offset + 2 and x2 is offset + 24,
	// which makes 23 pixels.
	const int x1 = bar->s->dim.item_text_x_offset + 1 + 1;
	const int x2 = bar->s->dim.item_text_x_offset + bar->s->dim.item_width - 2 - 1;
	ASSERT_EQ(x2 - x1 + 1, 23);
	const int by = mi->y_offset + 1 + 1;
	// After the shift by 1 the first dash covers x1 + 1 to x1 + 5, the gap starts at x1 + 6 and
	// the next dash at x1 + 11, so the pattern repeats every 10 pixels.
	EXPECT_EQ(pixel(bar, x1, by), colour("white"));
	EXPECT_EQ(pixel(bar, x1 + 1, by), shadow);
	EXPECT_EQ(pixel(bar, x1 + 5, by), shadow);
	EXPECT_EQ(pixel(bar, x1 + 6, by), colour("white"));
	EXPECT_EQ(pixel(bar, x1 + 11, by), shadow);
	hide_menu(bar);
}

TEST(MenuPainting, SelectionHighlightAndBevel)
{
	run_lines({"MenuStyle sel Foreground black, Background white, HilightBack red, Hilight3DThin",
		"AddToMenu selmenu one Nop", "+ two Nop", "+ three Nop", "ChangeMenuStyle sel selmenu"});
	MenuRoot *mr = menus_find_menu("selmenu");
	ASSERT_NE(mr, nullptr);
	show_menu(mr);
	paint_menu(mr, nullptr, nullptr);
	MenuItem *two = mr->s->first->next;
	MenuItem *three = two->next;
	const MenuDimensions &dim = mr->s->dim;
	// right of the text, inside the highlight and below its top bevel line
	const int x = dim.hilight_x_offset + dim.hilight_width - 4;
	XGCValues v;
	XGetGCValues(dpy, mr->s->ms->look.active_gcs.hilight_gc, GCForeground, &v);
	// The bevel colour is computed by the style, so it is taken from the GC that draws it.
	const unsigned long bevel = v.foreground & 0xffffff;

	EXPECT_EQ(pixel(mr, x, two->y_offset + 2), colour("white"));
	select_menu_item(mr, two, 1, nullptr);
	EXPECT_EQ(mr->d->selected_item, two);
	EXPECT_EQ(pixel(mr, x, two->y_offset + 2), colour("red"));
	EXPECT_EQ(pixel(mr, x, two->y_offset), bevel);
	// Selecting another item directly must also take the highlight off the previous one, including
	// its bevel line; no separate call for that is made here.
	select_menu_item(mr, three, 1, nullptr);
	EXPECT_EQ(mr->d->selected_item, three);
	EXPECT_EQ(pixel(mr, x, two->y_offset + 2), colour("white"));
	EXPECT_EQ(pixel(mr, x, two->y_offset), colour("white"));
	EXPECT_EQ(pixel(mr, x, three->y_offset + 2), colour("red"));
	select_menu_item(mr, three, 0, nullptr);
	EXPECT_EQ(mr->d->selected_item, nullptr);
	EXPECT_EQ(pixel(mr, x, three->y_offset + 2), colour("white"));
	EXPECT_EQ(pixel(mr, x, three->y_offset), colour("white"));
	// a title is never selected
	run_line("AddToMenu selmenu Head Title");
	hide_menu(mr);
	// The title was added while the menu was shown. The flag makes show_menu build the menu again,
	// so that the new item gets its place before it is selected.
	mr->s->flags.is_updated = 1;
	show_menu(mr);
	select_menu_item(mr, mr->s->last, 1, nullptr);
	EXPECT_EQ(mr->d->selected_item, nullptr);
	hide_menu(mr);
}
