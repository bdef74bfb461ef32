// Menu styles: the style list, the MenuStyle option language and presets, copying and freeing styles, menu faces and the style GCs.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include <X11/Xlib.h>

#include "Bindings.h"
#include "ColorUtils.h"
#include "Gradient.h"
#include "Graphics.h"
#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "Strings.h"
#include "safemalloc.h"

#include "colorset.h"
#include "functable.h"
#include "menuroot.h"
#include "misc.h"
#include "screen.h"

namespace {

// Head of the singly linked style list that menustyle_find walks and menustyle_parse_style appends
// to. The first style ever parsed becomes the head, whatever its name. CMD_DestroyMenuStyle
// refuses to destroy it, so once set it stays valid and later styles always have a predecessor in
// the list.
MenuStyle *default_menu_style = nullptr;

// Option codes in table order; the table below maps the option words onto them.
enum styleopt_t
{
	// A new option needs a code here, a row in styleopt_table, a case in apply_option and a new
	// count in the static_assert below. apply_option reads the code from the row, so the option's
	// behaviour follows the row and not the numeric value of the code.
	SO_TARQ,
	SO_MWM,
	SO_WIN,
	SO_FOREGROUND,
	SO_BACKGROUND,
	SO_GREYED,
	SO_HILIGHT_BACK,
	SO_HILIGHT_BACK_OFF,
	SO_ACTIVE_FORE,
	SO_ACTIVE_FORE_OFF,
	SO_HILIGHT_3D_THICK,
	SO_HILIGHT_3D_THIN,
	SO_HILIGHT_3D_OFF,
	SO_ANIMATION,
	SO_ANIMATION_OFF,
	SO_FONT,
	SO_MENU_FACE,
	SO_POPUP_DELAY,
	SO_POPUP_OFFSET,
	SO_TITLE_WARP,
	SO_TITLE_WARP_OFF,
	SO_TITLE_UNDERLINES_0,
	SO_TITLE_UNDERLINES_1,
	SO_TITLE_UNDERLINES_2,
	SO_SEPARATORS_LONG,
	SO_SEPARATORS_SHORT,
	SO_TRIANGLES_SOLID,
	SO_TRIANGLES_RELIEF,
	SO_POPUP_IMMEDIATELY,
	SO_POPUP_DELAYED,
	SO_DOUBLE_CLICK_TIME,
	SO_SIDE_PIC,
	SO_SIDE_COLOR,
	SO_POPUP_AS_ROOTMENU,
	SO_POPUP_AS_SUBMENU,
	SO_REMOVE_SUBMENUS,
	SO_HOLD_SUBMENUS,
	SO_SUBMENUS_RIGHT,
	SO_SUBMENUS_LEFT,
	SO_BORDER_WIDTH,
	SO_HILIGHT_3D_THICKNESS,
	SO_ITEM_FORMAT,
	SO_AUTOMATIC_HOTKEYS,
	SO_AUTOMATIC_HOTKEYS_OFF,
	SO_VERTICAL_ITEM_SPACING,
	SO_VERTICAL_TITLE_SPACING,
	SO_MENU_COLORSET,
	SO_ACTIVE_COLORSET,
	SO_GREYED_COLORSET,
	SO_SELECT_ON_RELEASE,
	SO_POPDOWN_IMMEDIATELY,
	SO_POPDOWN_DELAYED,
	SO_POPDOWN_DELAY,
	SO_POPUP_ACTIVE_AREA,
	SO_POPUP_IGNORE,
	SO_POPUP_CLOSE,
	SO_MOUSE_WHEEL,
	SO_SCROLL_OFF_PAGE,
	SO_TRIANGLES_USE_FORE,
	SO_TITLE_COLORSET,
	SO_HILIGHT_TITLE_BACK,
	SO_TITLE_FONT,
	SO_VERTICAL_MARGINS
};

struct styleopt_row
{
	const char *word;
	styleopt_t code;
	// the option changes colours, colorsets or fonts: the style's GCs are recomputed afterwards
	bool changes_gcs;
};

const styleopt_row styleopt_table[] = {
	{"tarq", SO_TARQ, true},
	{"mwm", SO_MWM, true},
	{"win", SO_WIN, true},
	{"Foreground", SO_FOREGROUND, true},
	{"Background", SO_BACKGROUND, true},
	{"Greyed", SO_GREYED, true},
	{"HilightBack", SO_HILIGHT_BACK, true},
	{"HilightBackOff", SO_HILIGHT_BACK_OFF, true},
	{"ActiveFore", SO_ACTIVE_FORE, true},
	{"ActiveForeOff", SO_ACTIVE_FORE_OFF, true},
	{"Hilight3DThick", SO_HILIGHT_3D_THICK, false},
	{"Hilight3DThin", SO_HILIGHT_3D_THIN, false},
	{"Hilight3DOff", SO_HILIGHT_3D_OFF, false},
	{"Animation", SO_ANIMATION, false},
	{"AnimationOff", SO_ANIMATION_OFF, false},
	{"Font", SO_FONT, true},
	{"MenuFace", SO_MENU_FACE, false},
	{"PopupDelay", SO_POPUP_DELAY, false},
	{"PopupOffset", SO_POPUP_OFFSET, false},
	{"TitleWarp", SO_TITLE_WARP, false},
	{"TitleWarpOff", SO_TITLE_WARP_OFF, false},
	{"TitleUnderlines0", SO_TITLE_UNDERLINES_0, false},
	{"TitleUnderlines1", SO_TITLE_UNDERLINES_1, false},
	{"TitleUnderlines2", SO_TITLE_UNDERLINES_2, false},
	{"SeparatorsLong", SO_SEPARATORS_LONG, false},
	{"SeparatorsShort", SO_SEPARATORS_SHORT, false},
	{"TrianglesSolid", SO_TRIANGLES_SOLID, false},
	{"TrianglesRelief", SO_TRIANGLES_RELIEF, false},
	{"PopupImmediately", SO_POPUP_IMMEDIATELY, false},
	{"PopupDelayed", SO_POPUP_DELAYED, false},
	{"DoubleClickTime", SO_DOUBLE_CLICK_TIME, false},
	{"SidePic", SO_SIDE_PIC, false},
	{"SideColor", SO_SIDE_COLOR, false},
	{"PopupAsRootmenu", SO_POPUP_AS_ROOTMENU, false},
	{"PopupAsSubmenu", SO_POPUP_AS_SUBMENU, false},
	{"RemoveSubmenus", SO_REMOVE_SUBMENUS, false},
	{"HoldSubmenus", SO_HOLD_SUBMENUS, false},
	{"SubmenusRight", SO_SUBMENUS_RIGHT, false},
	{"SubmenusLeft", SO_SUBMENUS_LEFT, false},
	{"BorderWidth", SO_BORDER_WIDTH, false},
	{"Hilight3DThickness", SO_HILIGHT_3D_THICKNESS, false},
	{"ItemFormat", SO_ITEM_FORMAT, false},
	{"AutomaticHotkeys", SO_AUTOMATIC_HOTKEYS, false},
	{"AutomaticHotkeysOff", SO_AUTOMATIC_HOTKEYS_OFF, false},
	{"VerticalItemSpacing", SO_VERTICAL_ITEM_SPACING, false},
	{"VerticalTitleSpacing", SO_VERTICAL_TITLE_SPACING, false},
	{"MenuColorset", SO_MENU_COLORSET, true},
	{"ActiveColorset", SO_ACTIVE_COLORSET, true},
	{"GreyedColorset", SO_GREYED_COLORSET, true},
	{"SelectOnRelease", SO_SELECT_ON_RELEASE, false},
	{"PopdownImmediately", SO_POPDOWN_IMMEDIATELY, false},
	{"PopdownDelayed", SO_POPDOWN_DELAYED, false},
	{"PopdownDelay", SO_POPDOWN_DELAY, false},
	{"PopupActiveArea", SO_POPUP_ACTIVE_AREA, false},
	{"PopupIgnore", SO_POPUP_IGNORE, false},
	{"PopupClose", SO_POPUP_CLOSE, false},
	{"MouseWheel", SO_MOUSE_WHEEL, false},
	{"ScrollOffPage", SO_SCROLL_OFF_PAGE, false},
	{"TrianglesUseFore", SO_TRIANGLES_USE_FORE, false},
	{"TitleColorset", SO_TITLE_COLORSET, true},
	{"HilightTitleBack", SO_HILIGHT_TITLE_BACK, true},
	{"TitleFont", SO_TITLE_FONT, true},
	{"VerticalMargins", SO_VERTICAL_MARGINS, false},
};
constexpr int n_styleopts = (int)(sizeof(styleopt_table) / sizeof(styleopt_table[0]));
// Changing the number of rows stops the build until the count is revised. The check sees the count
// alone: a row with the wrong code or a code without a case in apply_option still compiles.
static_assert(n_styleopts == 63, "the option language has 63 words");

// What each preset sets; every preset then sets the common values of apply_preset.
struct preset_row
{
	// The preset rows below are filled by position, so reordering or inserting a field silently
	// shifts their values.
	int popup_offset_percent;
	int popup_offset_add;
	bool do_popup_immediately;
	bool do_warp_to_title;
	bool do_unmap_submenu_on_popdown;
	int relief_thickness;
	int title_underlines;
	bool has_long_separators;
	bool has_triangle_relief;
	bool do_hilight;
};

// Read by position: offset 67 percent plus 0, delayed popup, pointer warped to the title, submenus
// kept on popdown, relief 1, one title underline, short separators, relief triangles, no
// highlighting.
const preset_row preset_tarq = {67, 0, false, true, false, 1, 1, false, true, false};
const preset_row preset_mwm = {100, -3, true, false, false, 2, 2, true, true, false};
// The one preset that turns highlighting on; its do_hilight value drives both the back and the
// fore switch in apply_preset. It makes up for this with a relief thickness of 0.
const preset_row preset_win = {100, -5, true, false, true, 0, 1, false, false, true};

// Serves as the hint shown when someone tries to destroy the default style. The three colorset
// options carry no number, which set_colorset treats as "none", so the line also drops the
// colorsets.
const char default_style_line[] =
	"MenuStyle * tarq, Foreground black, Background grey, Greyed slategrey, MenuColorset, ActiveColorset, "
	"GreyedColorset";

// Gives back one allocated colour. For optional colours the matching has_ flag must be checked
// first, because without it the field is a mere copy of another colour that the style still owns.
void free_pixel(Pixel *p)
{
	tarqlib_free_colors(dpy, p, 1, True);
}

TarqPictureAttributes menu_picture_attributes()
{
	TarqPictureAttributes fpa;

	// Clearing the whole record leaves every attribute off except dithering, which is asked for on
	// displays of 8 bits or less, where colours are scarce.
	memset(&fpa, 0, sizeof(fpa));
	fpa.mask = (Pdepth <= 8) ? PICT_LOAD_DITHER : 0;
	return fpa;
}

// Used for side pictures and pixmap faces alike. Each successful call is paired with one
// PDestroyTarqPicture, so two styles showing the same picture each load it by name. Callers test
// for null, which means the picture was not found.
TarqPicture *load_menu_picture(char *name)
{
	return PCacheTarqPicture(dpy, Scr.NoFocusWin, nullptr, name, menu_picture_attributes());
}

// Unloads the item font when the style loaded it itself; the shared default font is merely
// forgotten. The pointer is null afterwards, so the caller must set a new font and
// using_default_font before the style is used again.
void release_item_font(MenuStyle *ms)
{
	if (ms->look.pStdFont != nullptr && !ms->look.flags.using_default_font)
	{
		TlocaleUnloadFont(dpy, ms->look.pStdFont);
	}
	ms->look.pStdFont = nullptr;
}

void release_title_font(MenuStyle *ms)
{
	// With using_default_titlefont set, pTitleFont is the same pointer as pStdFont. Unloading it
	// here would release the item font a second time.
	if (ms->look.pTitleFont != nullptr && !ms->look.flags.using_default_titlefont)
	{
		TlocaleUnloadFont(dpy, ms->look.pTitleFont);
	}
	ms->look.pTitleFont = nullptr;
}

// The pixels menustyle_update allocated itself (derived hilight and shadow colours).
void free_derived_pixels(MenuStyle *ms)
{
	// Resetting the count makes a repeated call harmless and lets the next update fill the array
	// from the start.
	tarqlib_free_colors(dpy, ms->derived_pixels.pixels, ms->derived_pixels.n, True);
	ms->derived_pixels.n = 0;
}

// Records a pixel for free_derived_pixels and hands it straight back, so it can wrap the
// allocating call. One menustyle_update stores at most four pixels: hilight and shadow for the
// normal and for the active colours.
Pixel keep_derived_pixel(MenuStyle *ms, Pixel p)
{
	if (ms->derived_pixels.n < (int)(sizeof(ms->derived_pixels.pixels) / sizeof(Pixel)))
	{
		ms->derived_pixels.pixels[ms->derived_pixels.n++] = p;
	}
	return p;
}

// Base values for a record that has just been zeroed. This must run before the first preset,
// because apply_preset frees the face and the item font: the face type and using_default_font set
// here tell it that there is nothing to release.
void set_new_style_values(MenuStyle *ms)
{
	// The two main colours are allocated from the start and have no has_ flag. That is why
	// Foreground, Background and menustyle_free can give them back without asking.
	ms->look.MenuColors.back = GetColor("gray");
	ms->look.MenuColors.fore = GetColor("black");
	ms->look.pStdFont = menu_default_font();
	ms->look.flags.using_default_font = 1;
	ms->look.flags.using_default_titlefont = 1;
	ms->look.face.type = SimpleMenu;
	ms->look.flags.has_active_fore = 0;
	ms->look.flags.has_active_back = 0;
	ms->feel.flags.do_popup_as = 0;
	ms->feel.DoubleClickTime = 450;
	// Delays are held in units of 10 ms, so 15 stands for 150 ms, the same value delay_10ms falls
	// back to.
	ms->feel.PopupDelay10ms = 15;
	ms->feel.PopdownDelay10ms = 15;
	ms->feel.flags.mouse_wheel = 3;
	ms->feel.flags.scroll_off_page = 1;
	ms->look.flags.do_hilight_title_back = 0;
}

// Resets a style to a preset plus the values common to all presets. Main and active colours given
// earlier survive, but the font, face, side picture, side colour and the menu, active and greyed
// colorsets are dropped. A preset therefore belongs at the start of an option list: "Font x, mwm"
// loses the font, "mwm, Font x" keeps it.
void apply_preset(MenuStyle *ms, const preset_row &p)
{
	ms->feel.PopupOffsetPercent = p.popup_offset_percent;
	ms->feel.PopupOffsetAdd = p.popup_offset_add;
	ms->feel.flags.do_popup_immediately = p.do_popup_immediately;
	ms->feel.flags.do_warp_to_title = p.do_warp_to_title;
	ms->feel.flags.do_unmap_submenu_on_popdown = p.do_unmap_submenu_on_popdown;
	ms->look.ReliefThickness = (unsigned char)p.relief_thickness;
	ms->look.TitleUnderlines = (unsigned char)p.title_underlines;
	ms->look.flags.has_long_separators = p.has_long_separators;
	ms->look.flags.has_triangle_relief = p.has_triangle_relief;
	ms->look.flags.do_hilight_back = p.do_hilight;
	ms->look.flags.do_hilight_fore = p.do_hilight;

	ms->look.vertical_margins.top = 0;
	ms->look.vertical_margins.bottom = 0;
	ms->look.flags.has_menu_cset = 0;
	ms->look.flags.has_active_cset = 0;
	ms->look.flags.has_greyed_cset = 0;
	ms->look.cset.menu = 0;
	ms->look.cset.active = 0;
	ms->look.cset.greyed = 0;
	ms->look.BorderWidth = 2;
	ms->feel.ActiveAreaPercent = 75;
	ms->look.vertical_spacing.item_above = 1;
	ms->look.vertical_spacing.item_below = 2;
	ms->look.vertical_spacing.title_above = 1;
	ms->look.vertical_spacing.title_below = 2;
	ms->feel.flags.use_left_submenus = 0;
	ms->feel.flags.is_animated = 0;
	ms->feel.flags.use_automatic_hotkeys = 0;
	// The old face, font, colour and picture are released before their fields are reset, since the
	// fields hold the references needed to release them.
	menustyle_free_face(&ms->look.face);
	release_item_font(ms);
	ms->look.pStdFont = menu_default_font();
	ms->look.flags.using_default_font = 1;
	if (ms->look.flags.has_side_color)
	{
		free_pixel(&ms->look.side_color);
		ms->look.flags.has_side_color = 0;
	}
	if (ms->look.side_picture != nullptr)
	{
		PDestroyTarqPicture(dpy, ms->look.side_picture);
		ms->look.side_picture = nullptr;
	}
}

// HilightBack and ActiveFore: an optional explicit colour and the highlighting switch.
void set_active_colour(Pixel *colour, int *has_colour, int *do_hilight, const char *word, int on)
{
	// The old explicit colour is returned before the new one is stored. Without has_colour the
	// pixel is a copy of the menu's main colour and must not be freed here.
	if (*has_colour)
	{
		free_pixel(colour);
	}
	// Three outcomes: a word with on set gives an explicit colour; on without a word keeps
	// highlighting but lets menustyle_update fill in the main colour; off drops the colour and
	// ignores any word.
	if (word != nullptr && on)
	{
		*colour = GetColor(word);
		*has_colour = 1;
	}
	else
	{
		*has_colour = 0;
	}
	*do_hilight = on;
}

// MenuColorset, ActiveColorset, GreyedColorset, TitleColorset; a refused number is none.
void set_colorset(char *args, int *has_cset, int *cset)
{
	int n;

	// UseColorset replaces n with the number to use, and a negative result counts as refused. A
	// missing number, as in a bare "MenuColorset", takes the same path and switches the colorset
	// off.
	if (GetIntegerArguments(args, nullptr, &n, 1) == 1 && (n = UseColorset(n)) >= 0)
	{
		*has_cset = 1;
		*cset = n;
	}
	else
	{
		*has_cset = 0;
		*cset = 0;
	}
}

// Font and TitleFont: returns false (nothing changed) when the named font cannot be loaded.
bool load_style_font(const char *word, TlocaleFont **font)
{
	*font = nullptr;
	// Success with a null font means "use the default". The callers tell this from a failed load
	// by the return value, and on failure they leave the present font alone.
	if (word == nullptr)
	{
		return true;
	}
	*font = TlocaleLoadFont(dpy, (char *)word, (char *)"tarq");
	if (*font == nullptr)
	{
		tarq_msg(ERR, "NewMenuStyle", "Couldn't load font '%s'\n", word);
		return false;
	}
	return true;
}

int delay_10ms(char *args)
{
	int n;

	if (GetIntegerArguments(args, nullptr, &n, 1) == 1 && n >= 0)
	{
		// Rounds up so that a short but nonzero delay does not become 0: 1 gives 1, 150 gives 15
		// and 151 gives 16, while 0 stays 0. A missing or negative number gives the 150 ms
		// default.
		return (n + 9) / 10;
	}
	return 15;
}

// Applies one option to the record; sets *has_gc_changed for the options that need new GCs.
void apply_option(MenuStyle *ms, int index, int on, char *arg1, char *args, bool *has_gc_changed)
{
	int n;
	int vals[2];
	// The helpers for colours and colorsets write through int pointers, so the style's flags are
	// copied into these locals and stored back after the call.
	int flag;
	int flag2;

	if (styleopt_table[index].changes_gcs)
	{
		*has_gc_changed = true;
	}
	switch (styleopt_table[index].code)
	{
	case SO_TARQ:
		apply_preset(ms, preset_tarq);
		break;
	case SO_MWM:
		apply_preset(ms, preset_mwm);
		break;
	case SO_WIN:
		apply_preset(ms, preset_win);
		break;
	case SO_FOREGROUND:
		// The old pixel goes back first; GetColor then always supplies a new owned one, from the
		// argument or the default name, so the field never stays without an allocated colour.
		free_pixel(&ms->look.MenuColors.fore);
		ms->look.MenuColors.fore = GetColor(arg1 ? arg1 : "black");
		break;
	case SO_BACKGROUND:
		free_pixel(&ms->look.MenuColors.back);
		ms->look.MenuColors.back = GetColor(arg1 ? arg1 : "gray");
		break;
	case SO_GREYED:
		if (ms->look.flags.has_stipple_fore)
		{
			free_pixel(&ms->look.MenuStippleColors.fore);
		}
		if (arg1 != nullptr)
		{
			ms->look.MenuStippleColors.fore = GetColor(arg1);
			ms->look.flags.has_stipple_fore = 1;
		}
		else
		{
			// Without the flag, menustyle_update fills the greyed foreground with the menu
			// background, and nobody may free that copy.
			ms->look.flags.has_stipple_fore = 0;
		}
		break;
	case SO_HILIGHT_BACK_OFF:
		// The Off word is the plain word with on inverted. "HilightBackOff" arrives with on 1 and
		// turns highlighting off; "!HilightBackOff" arrives with 0, becomes 1 and acts like
		// "HilightBack".
		on = !on;
		/* fall through */
	case SO_HILIGHT_BACK:
		flag = ms->look.flags.has_active_back;
		flag2 = ms->look.flags.do_hilight_back;
		set_active_colour(&ms->look.MenuActiveColors.back, &flag, &flag2, arg1, on);
		ms->look.flags.has_active_back = flag;
		ms->look.flags.do_hilight_back = flag2;
		break;
	case SO_ACTIVE_FORE_OFF:
		on = !on;
		/* fall through */
	case SO_ACTIVE_FORE:
		flag = ms->look.flags.has_active_fore;
		flag2 = ms->look.flags.do_hilight_fore;
		set_active_colour(&ms->look.MenuActiveColors.fore, &flag, &flag2, arg1, on);
		ms->look.flags.has_active_fore = flag;
		ms->look.flags.do_hilight_fore = flag2;
		break;
	case SO_HILIGHT_3D_THICK:
		ms->look.ReliefThickness = 2;
		break;
	case SO_HILIGHT_3D_THIN:
		ms->look.ReliefThickness = 1;
		break;
	case SO_HILIGHT_3D_OFF:
		ms->look.ReliefThickness = 0;
		break;
	case SO_ANIMATION:
		ms->feel.flags.is_animated = on;
		break;
	case SO_ANIMATION_OFF:
		ms->feel.flags.is_animated = !on;
		break;
	case SO_FONT: {
		TlocaleFont *font;

		// The new font is loaded before the old one is released, so a wrong font name leaves the
		// style with the font it had.
		if (!load_style_font(arg1, &font))
		{
			break;
		}
		// If the title font is the default one, pTitleFont still points to the font released here.
		// The table marks Font as changing GCs, so menustyle_update runs at the end of the option
		// list and points it at the new item font.
		release_item_font(ms);
		if (font == nullptr)
		{
			ms->look.pStdFont = menu_default_font();
			ms->look.flags.using_default_font = 1;
		}
		else
		{
			ms->look.pStdFont = font;
			ms->look.flags.using_default_font = 0;
		}
		break;
	}
	case SO_TITLE_FONT: {
		TlocaleFont *font;

		if (!load_style_font(arg1, &font))
		{
			break;
		}
		release_title_font(ms);
		if (font == nullptr)
		{
			ms->look.pTitleFont = ms->look.pStdFont;
			ms->look.flags.using_default_titlefont = 1;
		}
		else
		{
			ms->look.pTitleFont = font;
			ms->look.flags.using_default_titlefont = 0;
		}
		break;
	}
	case SO_MENU_FACE: {
		char *text = args;

		while (text != nullptr && (*text == ' ' || *text == '\t'))
		{
			text++;
		}
		// A face may need several words, such as a gradient with its colours, so the whole
		// argument text is passed on and not just arg1. A face that cannot be parsed is reported
		// there and leaves the plain menu face.
		menustyle_parse_face(text, &ms->look.face, 1);
		break;
	}
	case SO_POPUP_DELAY:
		ms->feel.PopupDelay10ms = delay_10ms(args);
		break;
	case SO_POPDOWN_DELAY:
		ms->feel.PopdownDelay10ms = delay_10ms(args);
		break;
	case SO_POPUP_OFFSET:
		n = GetIntegerArguments(args, nullptr, vals, 2);
		if (n < 1)
		{
			tarq_msg(ERR, "NewMenuStyle", "PopupOffset requires one or two arguments");
			break;
		}
		// an offset beyond the X coordinate range only overflows the menu position
		ms->feel.PopupOffsetAdd = (vals[0] < -32767) ? -32767 : (vals[0] > 32767) ? 32767 : vals[0];
		// The percentage is optional, and one outside 0 to 100 counts as missing: "PopupOffset 10
		// 150" gives an offset of 10 with 100 percent.
		ms->feel.PopupOffsetPercent = (n == 2 && vals[1] >= 0 && vals[1] <= 100) ? vals[1] : 100;
		break;
	case SO_TITLE_WARP:
		ms->feel.flags.do_warp_to_title = on;
		break;
	case SO_TITLE_WARP_OFF:
		ms->feel.flags.do_warp_to_title = !on;
		break;
	case SO_TITLE_UNDERLINES_0:
		ms->look.TitleUnderlines = 0;
		break;
	case SO_TITLE_UNDERLINES_1:
		ms->look.TitleUnderlines = 1;
		break;
	case SO_TITLE_UNDERLINES_2:
		ms->look.TitleUnderlines = 2;
		break;
	case SO_SEPARATORS_LONG:
		ms->look.flags.has_long_separators = on;
		break;
	case SO_SEPARATORS_SHORT:
		ms->look.flags.has_long_separators = !on;
		break;
	case SO_TRIANGLES_SOLID:
		ms->look.flags.has_triangle_relief = !on;
		break;
	case SO_TRIANGLES_RELIEF:
		ms->look.flags.has_triangle_relief = on;
		break;
	case SO_POPUP_IMMEDIATELY:
		ms->feel.flags.do_popup_immediately = on;
		break;
	case SO_POPUP_DELAYED:
		ms->feel.flags.do_popup_immediately = !on;
		break;
	case SO_DOUBLE_CLICK_TIME:
		ms->feel.DoubleClickTime = (GetIntegerArguments(args, nullptr, &n, 1) == 1 && n >= 0) ? n : 450;
		break;
	case SO_SIDE_PIC:
		if (ms->look.side_picture != nullptr)
		{
			PDestroyTarqPicture(dpy, ms->look.side_picture);
			// Cleared before the new picture is loaded, so that a bare "SidePic" leaves no pointer
			// to the destroyed picture.
			ms->look.side_picture = nullptr;
		}
		if (arg1 != nullptr)
		{
			ms->look.side_picture = load_menu_picture(arg1);
			if (ms->look.side_picture == nullptr)
			{
				tarq_msg(WARN, "NewMenuStyle", "Couldn't find pixmap %s", arg1);
			}
		}
		break;
	case SO_SIDE_COLOR:
		if (ms->look.flags.has_side_color)
		{
			free_pixel(&ms->look.side_color);
			ms->look.flags.has_side_color = 0;
		}
		if (arg1 != nullptr)
		{
			ms->look.side_color = GetColor(arg1);
			ms->look.flags.has_side_color = 1;
		}
		break;
	case SO_POPUP_AS_ROOTMENU:
		// do_popup_as holds one of four codes shared by these options: 0 submenu, 1 root menu, 2
		// ignore, 3 close. The last option given wins, and a leading "!" has no effect on them.
		ms->feel.flags.do_popup_as = 1;
		break;
	case SO_POPUP_AS_SUBMENU:
		ms->feel.flags.do_popup_as = 0;
		break;
	case SO_POPUP_IGNORE:
		ms->feel.flags.do_popup_as = 2;
		break;
	case SO_POPUP_CLOSE:
		ms->feel.flags.do_popup_as = 3;
		break;
	case SO_REMOVE_SUBMENUS:
		ms->feel.flags.do_unmap_submenu_on_popdown = on;
		break;
	case SO_HOLD_SUBMENUS:
		ms->feel.flags.do_unmap_submenu_on_popdown = !on;
		break;
	case SO_SUBMENUS_RIGHT:
		ms->feel.flags.use_left_submenus = !on;
		break;
	case SO_SUBMENUS_LEFT:
		ms->feel.flags.use_left_submenus = on;
		break;
	case SO_BORDER_WIDTH:
		ms->look.BorderWidth =
			(unsigned char)((GetIntegerArguments(args, nullptr, &n, 1) == 1 && n >= 0 && n <= 50) ? n : 2);
		break;
	case SO_HILIGHT_3D_THICKNESS:
		// Without a number neither the thickness nor the reversal changes, unlike BorderWidth,
		// which falls back to 2.
		if (GetIntegerArguments(args, nullptr, &n, 1) != 1)
		{
			break;
		}
		// The sign chooses the direction of the item relief and the size its thickness: -3 gives a
		// reversed relief of 3, and 60 is cut to 50, which fits the unsigned char.
		if (n < 0)
		{
			ms->look.flags.is_item_relief_reversed = 1;
			n = -n;
		}
		else
		{
			ms->look.flags.is_item_relief_reversed = 0;
		}
		ms->look.ReliefThickness = (unsigned char)(n > 50 ? 50 : n);
		break;
	case SO_ITEM_FORMAT:
		free(ms->feel.item_format);
		// arg1 is freed by menustyle_parse_style after this call, so the style keeps its own copy.
		// It is a single token, so a format containing blanks has to be quoted.
		ms->feel.item_format = arg1 ? safestrdup(arg1) : nullptr;
		break;
	case SO_AUTOMATIC_HOTKEYS:
		ms->feel.flags.use_automatic_hotkeys = on;
		break;
	case SO_AUTOMATIC_HOTKEYS_OFF:
		ms->feel.flags.use_automatic_hotkeys = !on;
		break;
	case SO_VERTICAL_ITEM_SPACING:
		parse_vertical_spacing_line(args, &ms->look.vertical_spacing.item_above,
			&ms->look.vertical_spacing.item_below, 1, 2);
		break;
	case SO_VERTICAL_TITLE_SPACING:
		parse_vertical_spacing_line(args, &ms->look.vertical_spacing.title_above,
			&ms->look.vertical_spacing.title_below, 1, 2);
		break;
	case SO_VERTICAL_MARGINS:
		parse_vertical_margins_line(args, &ms->look.vertical_margins.top, &ms->look.vertical_margins.bottom, 0,
			0);
		break;
	case SO_MENU_COLORSET:
		flag = ms->look.flags.has_menu_cset;
		set_colorset(args, &flag, &ms->look.cset.menu);
		ms->look.flags.has_menu_cset = flag;
		break;
	case SO_ACTIVE_COLORSET:
		flag = ms->look.flags.has_active_cset;
		set_colorset(args, &flag, &ms->look.cset.active);
		ms->look.flags.has_active_cset = flag;
		break;
	case SO_GREYED_COLORSET:
		flag = ms->look.flags.has_greyed_cset;
		set_colorset(args, &flag, &ms->look.cset.greyed);
		ms->look.flags.has_greyed_cset = flag;
		break;
	case SO_TITLE_COLORSET:
		flag = ms->look.flags.has_title_cset;
		set_colorset(args, &flag, &ms->look.cset.title);
		ms->look.flags.has_title_cset = flag;
		break;
	case SO_SELECT_ON_RELEASE:
		// Cleared first, so a bare option switches the feature off. An unknown key name, or a key
		// that is not on the keyboard, also ends as 0, the value Xlib uses for no keycode.
		ms->feel.select_on_release_key = 0;
		if (arg1 != nullptr)
		{
			KeySym ks = TarqStringToKeysym(dpy, arg1);

			ms->feel.select_on_release_key = (KeyCode)(ks ? XKeysymToKeycode(dpy, ks) : 0);
		}
		break;
	case SO_POPDOWN_IMMEDIATELY:
		ms->feel.flags.do_popdown_immediately = 1;
		break;
	case SO_POPDOWN_DELAYED:
		ms->feel.flags.do_popdown_immediately = 0;
		break;
	case SO_POPUP_ACTIVE_AREA:
		ms->feel.ActiveAreaPercent =
			(GetIntegerArguments(args, nullptr, &n, 1) == 1 && n >= 51 && n <= 100) ? n : 75;
		break;
	case SO_MOUSE_WHEEL:
		if (arg1 == nullptr)
		{
			// Without an argument the option is a plain switch: on selects mode 3, ScrollsPointer,
			// and "!MouseWheel" selects mode 0, ActivatesItem.
			ms->feel.flags.mouse_wheel = on ? 3 : 0;
		}
		else
		{
			// The position in this list is the number stored in mouse_wheel, so "ScrollsMenu"
			// stores 2. Reordering the words would change the meaning of the stored value. An
			// unknown word is reported and treated as 3.
			static const char *const modes[] = {"ActivatesItem", "ScrollsMenuBackwards", "ScrollsMenu",
				"ScrollsPointer", nullptr};
			int mode = GetTokenIndex(arg1, modes, 0, nullptr);

			if (mode < 0)
			{
				tarq_msg(ERR, "NewMenuStyle", "unknown argument to MouseWheel '%s'", arg1);
				mode = 3;
			}
			ms->feel.flags.mouse_wheel = (unsigned)mode;
		}
		break;
	case SO_SCROLL_OFF_PAGE:
		ms->feel.flags.scroll_off_page = on;
		break;
	case SO_TRIANGLES_USE_FORE:
		ms->look.flags.triangles_use_fore = on;
		break;
	case SO_HILIGHT_TITLE_BACK:
		ms->look.flags.do_hilight_title_back = on;
		break;
	}
}

// Changes an existing GC in place, so the fields that share it stay valid through an update.
// XChangeGC touches just the components named in the mask; a component set by an earlier update
// and left out now keeps its old value.
void change_or_make_gc(GC *gc, unsigned long gcm, XGCValues *gcv)
{
	if (*gc != nullptr)
	{
		XChangeGC(dpy, *gc, gcm, gcv);
	}
	else
	{
		*gc = tarqlib_XCreateGC(dpy, Scr.NoFocusWin, gcm, gcv);
	}
}

// The four colours one group of GCs is built from. The initialisers below rely on this field
// order.
struct colour_quad_t
{
	Pixel fore;
	Pixel back;
	Pixel hilight;
	Pixel shadow;
};

// These pixels belong to the colorset, so they are not recorded in derived_pixels and the style
// does not free them.
colour_quad_t cset_quad(int cset)
{
	colorset_t *cs = &Colorset[cset];

	return {cs->fg, cs->bg, cs->hilite, cs->shadow};
}

// Completes a foreground and background pair with relief colours computed from the background. At
// a depth of 2 or less there is too little room for computed shades, and white and black are used.
// Both relief pixels are recorded with the style so that the next update or menustyle_free gives
// them back.
colour_quad_t derived_quad(MenuStyle *ms, Pixel fore, Pixel back)
{
	colour_quad_t q;

	q.fore = fore;
	q.back = back;
	if (Pdepth > 2)
	{
		q.hilight = keep_derived_pixel(ms, GetHilite(back));
		q.shadow = keep_derived_pixel(ms, GetShadow(back));
	}
	else
	{
		q.hilight = keep_derived_pixel(ms, GetColor("white"));
		q.shadow = keep_derived_pixel(ms, GetColor("black"));
	}
	return q;
}

// Adds the font to the GC values and mask. With no core font the mask bit is taken out, because
// the font field then holds no usable id and passing it to the server would be an error.
void set_gc_font(XGCValues *gcv, unsigned long *gcm, TlocaleFont *font)
{
	if (font != nullptr && font->font != nullptr)
	{
		gcv->font = font->font->fid;
		*gcm |= GCFont;
	}
	else
	{
		*gcm &= ~(unsigned long)GCFont;
	}
}

// The tile rule of the active and title background GCs: a tiled colorset pixmap tiles the fill.
void make_back_gc(GC *gc, unsigned long gcm, XGCValues gcv, int has_cset, int cset)
{
	// Just a real pixmap can serve as a tile: None and ParentRelative are special values and not
	// pixmaps. Colorset pixmaps of a type other than tiled fall back to the solid colour. The
	// values are passed by copy, so the fill settings do not reach the GCs made afterwards.
	if (has_cset && Colorset[cset].pixmap != None && Colorset[cset].pixmap != ParentRelative &&
		Colorset[cset].pixmap_type == PIXMAP_TILED)
	{
		gcv.fill_style = FillTiled;
		gcv.tile = Colorset[cset].pixmap;
		gcm |= GCFillStyle | GCTile;
	}
	else
	{
		// The solid style is set explicitly because the GC may exist already: after a switch from
		// a tiled colorset to a plain colour it would otherwise go on tiling.
		gcv.fill_style = FillSolid;
		gcm |= GCFillStyle;
	}
	change_or_make_gc(gc, gcm, &gcv);
}

// Leaves the two colours in *gcv, so each later use of the same record must set its own pair.
void make_quad_gc(GC *gc, unsigned long gcm, XGCValues *gcv, Pixel fg, Pixel bg)
{
	gcv->foreground = fg;
	gcv->background = bg;
	change_or_make_gc(gc, gcm, gcv);
}

} // namespace

// Gives the font shared by all styles without one of their own. Such styles set
// using_default_font, which stops release_item_font from unloading it. The result can be null when
// no font loads; set_gc_font then leaves the font out, and the next call here tries again.
TlocaleFont *menu_default_font(void)
{
	// Seam until the DefaultFont command is built: start-up leaves Scr.DefaultFont unset, so menus
	// fall back to the font library's default font, loaded once and kept for the process.
	static TlocaleFont *fallback_font = nullptr;

	if (Scr.DefaultFont != nullptr)
	{
		return Scr.DefaultFont;
	}
	if (fallback_font == nullptr)
	{
		fallback_font = TlocaleLoadFont(dpy, nullptr, (char *)"tarq");
	}
	return fallback_font;
}

// Returns the row in styleopt_table, not the option code, or -1 for an unknown or null word. Case
// is ignored. A leading "!" must be stripped by the caller.
int menustyle_get_styleopt_index(const char *option)
{
	if (option == nullptr)
	{
		return -1;
	}
	for (int i = 0; i < n_styleopts; i++)
	{
		if (strcasecmp(option, styleopt_table[i].word) == 0)
		{
			return i;
		}
	}
	return -1;
}

MenuStyle *menustyle_get_default_style(void)
{
	return default_menu_style;
}

MenuStyle *menustyle_find(const char *name)
{
	for (MenuStyle *ms = default_menu_style; ms != nullptr; ms = ms->next_style)
	{
		if (StrEquals(ms->name, name))
		{
			return ms;
		}
	}
	return nullptr;
}

// The two numbers are taken or refused as a pair: "5" alone or "5 101" sets both defaults and does
// not keep the valid 5. The limit of 100 either way fits a signed char.
void parse_vertical_spacing_line(char *args, signed char *above, signed char *below, int above_default,
	int below_default)
{
	int val[2];

	if (GetIntegerArguments(args, nullptr, val, 2) == 2 && val[0] >= -100 && val[0] <= 100 && val[1] >= -100 &&
		val[1] <= 100)
	{
		*above = (signed char)val[0];
		*below = (signed char)val[1];
	}
	else
	{
		*above = (signed char)above_default;
		*below = (signed char)below_default;
	}
}

// Works like parse_vertical_spacing_line, but margins run from 0 to 50 and cannot be negative, as
// the targets are unsigned.
void parse_vertical_margins_line(char *args, unsigned char *top, unsigned char *bottom, int top_default,
	int bottom_default)
{
	int val[2];

	if (GetIntegerArguments(args, nullptr, val, 2) == 2 && val[0] >= 0 && val[0] <= 50 && val[1] >= 0 &&
		val[1] <= 50)
	{
		*top = (unsigned char)val[0];
		*bottom = (unsigned char)val[1];
	}
	else
	{
		*top = (unsigned char)top_default;
		*bottom = (unsigned char)bottom_default;
	}
}

// Creates or changes the style named by the first token and applies the comma-separated options
// after it in order. The work is done on a temporary record that is then stored in the list.
// Returns null when the name is missing; a style in use is reported and returned unchanged, so a
// non-null result does not prove that the options were applied.
MenuStyle *menustyle_parse_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	char *name = nullptr;
	char *option_text;
	MenuStyle *found;
	MenuStyle *tmpms;
	bool is_initialised;
	bool has_gc_changed = false;
	const int tarq_index = menustyle_get_styleopt_index("tarq");

	(void)cond_rc;
	(void)exc;
	option_text = GetNextToken(action, &name);
	if (name == nullptr)
	{
		tarq_msg(ERR, "NewMenuStyle", "error in %s style specification", action ? action : "");
		return nullptr;
	}
	found = menustyle_find(name);
	if (found != nullptr && found->usage_count != 0)
	{
		tarq_msg(ERR, "NewMenuStyle", "menu style %s is in use", name);
		free(name);
		return found;
	}
	tmpms = (MenuStyle *)safemalloc(sizeof(MenuStyle));
	if (found != nullptr)
	{
		// This is a shallow copy: both records now point to the same fonts, colours, pictures and
		// GCs. Options release and replace them through tmpms, so found must not be used until the
		// record is copied back, and no path may leave the function in between.
		memcpy(tmpms, found, sizeof(MenuStyle));
		free(name);
		is_initialised = true;
	}
	else
	{
		memset(tmpms, 0, sizeof(MenuStyle));
		// The new style takes over the name string, which is therefore not freed here;
		// menustyle_free does that.
		tmpms->name = name;
		is_initialised = false;
	}
	tmpms->flags.is_updated = 1;

	// A new style makes one extra pass that consumes no text but sets the base values and the tarq
	// preset. So a line with a bare name still yields a complete style, and the user's options are
	// applied on top of the preset.
	while (!is_initialised || (option_text != nullptr && *option_text != 0))
	{
		char *optstring = nullptr;
		char *option = nullptr;
		char *args = nullptr;
		char *arg1 = nullptr;
		char *poption;
		int on = 1;
		int index;

		if (!is_initialised)
		{
			set_new_style_values(tmpms);
			has_gc_changed = true;
			apply_option(tmpms, tarq_index, 1, nullptr, nullptr, &has_gc_changed);
			is_initialised = true;
			continue;
		}
		option_text = GetQuotedString(option_text, &optstring, ",", nullptr, nullptr, nullptr);
		args = GetNextToken(optstring, &option);
		// An empty option, such as the one between two commas, ends the list; options after it are
		// not read.
		if (option == nullptr)
		{
			free(optstring);
			break;
		}
		GetNextToken(args, &arg1);
		// Each "!" flips the switch, so "!Animation" arrives with on 0 and "!!Animation" with on
		// 1.
		for (poption = option; *poption == '!'; poption++)
		{
			on = !on;
		}
		index = menustyle_get_styleopt_index(poption);
		if (index < 0)
		{
			tarq_msg(ERR, "NewMenuStyle", "unknown option '%s'", poption);
		}
		else
		{
			apply_option(tmpms, index, on, arg1, args, &has_gc_changed);
		}
		free(arg1);
		free(option);
		free(optstring);
	}
	// Options such as BorderWidth leave the GCs as they are, so the update is skipped when no
	// option in the line needed it. A new style always gets here with the flag set, because its
	// GCs do not exist yet.
	if (has_gc_changed)
	{
		menustyle_update(tmpms);
	}
	if (default_menu_style == nullptr)
	{
		default_menu_style = tmpms;
		return tmpms;
	}
	if (found != nullptr)
	{
		// The existing record is overwritten in place so that its address, and with it the links
		// from the list, stays valid. next_style and name come back unchanged with the copy.
		// Freeing tmpms then releases just the record, as its resources belong to found again.
		memcpy(found, tmpms, sizeof(MenuStyle));
		free(tmpms);
		return found;
	}
	MenuStyle *last = default_menu_style;

	while (last->next_style != nullptr)
	{
		last = last->next_style;
	}
	last->next_style = tmpms;
	tmpms->next_style = nullptr;
	return tmpms;
}

// Handles the positional syntax: foreground, background, greyed colour, font, preset and an
// optional "anim". It rewrites the line as options for the style "*" and passes it to
// menustyle_parse_style. Returns null when one of the five required words is missing.
MenuStyle *menustyle_parse_old_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	char *fore = nullptr;
	char *back = nullptr;
	char *stipple = nullptr;
	char *font = nullptr;
	char *style = nullptr;
	char *animated = nullptr;
	char *rest;
	MenuStyle *ms = nullptr;

	rest = GetNextToken(action, &fore);
	rest = GetNextToken(rest, &back);
	rest = GetNextToken(rest, &stipple);
	rest = GetNextToken(rest, &font);
	rest = GetNextToken(rest, &style);
	GetNextToken(rest, &animated);
	if (fore == nullptr || back == nullptr || stipple == nullptr || font == nullptr || style == nullptr)
	{
		tarq_msg(ERR, "menustyle_parse_old_style", "error in %s style specification", action);
	}
	else
	{
		const char *anim = (animated != nullptr && strcasecmp(animated, "anim") == 0) ? "Animation" : "AnimationOff";
		// The preset comes first because apply_preset would otherwise reset the font and
		// animation. With black, grey, slategrey, fixed and mwm the line becomes: * "mwm",
		// Foreground "black", Background "grey", Greyed "slategrey", Font "fixed", "AnimationOff".
		// The quotes keep words with blanks or commas whole.
		std::string line = std::string("* \"") + style + "\", Foreground \"" + fore + "\", Background \"" + back +
			"\", Greyed \"" + stipple + "\", Font \"" + font + "\", \"" + anim + "\"";

		tarq_msg(OLD, "menustyle_parse_old_style",
			"The old MenuStyle snytax has been deprecated.  Use 'MenuStyle %s' instead of 'MenuStyle %s'\n",
			line.c_str(), action);
		ms = menustyle_parse_style(cond_rc, exc, line.data());
	}
	free(fore);
	free(back);
	free(stipple);
	free(font);
	free(style);
	free(animated);
	return ms;
}

// Chooses between the two syntaxes by the word after the first token. In "MenuStyle * mwm" that
// word is a known option, so the new parser runs; in "MenuStyle black grey slategrey fixed mwm" it
// is "grey", which is not, so the line goes to the old one. A bare style name counts as new
// syntax.
void CMD_MenuStyle(F_CMD_ARGS)
{
	char *option = nullptr;
	char *poption;
	char *rest = SkipNTokens(action, 1);

	GetNextSimpleOption(rest, &option);
	poption = option;
	// The negation is skipped for the lookup alone; without this, "MenuStyle * !Animation" would
	// be taken for the old syntax.
	while (poption != nullptr && *poption == '!')
	{
		poption++;
	}
	if (option != nullptr && menustyle_get_styleopt_index(poption) == -1)
	{
		menustyle_parse_old_style(cond_rc, exc, action);
	}
	else
	{
		menustyle_parse_style(cond_rc, exc, action);
	}
	free(option);
}

// Gives destms the look and feel of origms while it keeps its own name, list link, usage count,
// GCs and derived pixels. The two must be different styles and destms must not be in use;
// CMD_CopyMenuStyle checks both, and this function does not.
void menustyle_copy(MenuStyle *origms, MenuStyle *destms)
{
	MenuLook *o = &origms->look;
	MenuLook *d = &destms->look;

	tarqlib_copy_color(dpy, &d->MenuColors.fore, &o->MenuColors.fore, True, True);
	tarqlib_copy_color(dpy, &d->MenuColors.back, &o->MenuColors.back, True, True);
	// The call needs the old has_ flag of the destination as well as that of the source, so the
	// flag is overwritten after it. The same order holds for the active colours and the side
	// colour below.
	tarqlib_copy_color(dpy, &d->MenuStippleColors.fore, &o->MenuStippleColors.fore, d->flags.has_stipple_fore,
		o->flags.has_stipple_fore);
	d->MenuStippleColors.back = o->MenuStippleColors.back;
	d->flags.has_stipple_fore = o->flags.has_stipple_fore;
	tarqlib_copy_color(dpy, &d->MenuActiveColors.back, &o->MenuActiveColors.back, d->flags.has_active_back,
		o->flags.has_active_back);
	d->flags.has_active_back = o->flags.has_active_back;
	d->flags.do_hilight_back = o->flags.do_hilight_back;
	tarqlib_copy_color(dpy, &d->MenuActiveColors.fore, &o->MenuActiveColors.fore, d->flags.has_active_fore,
		o->flags.has_active_fore);
	d->flags.has_active_fore = o->flags.has_active_fore;
	d->flags.do_hilight_fore = o->flags.do_hilight_fore;
	d->ReliefThickness = o->ReliefThickness;
	destms->feel.flags.is_animated = origms->feel.flags.is_animated;

	// fonts are loaded again by name so that each style holds its own reference
	release_item_font(destms);
	if (o->flags.using_default_font || o->pStdFont == nullptr)
	{
		d->pStdFont = menu_default_font();
		d->flags.using_default_font = 1;
	}
	else
	{
		d->pStdFont = TlocaleLoadFont(dpy, o->pStdFont->name, (char *)"tarq");
		d->flags.using_default_font = d->pStdFont == nullptr;
		if (d->pStdFont == nullptr)
		{
			d->pStdFont = menu_default_font();
			tarq_msg(ERR, "CopyMenuStyle", "Couldn't load font '%s' use Default Font\n", o->pStdFont->name);
		}
	}
	// The title font follows the item font because it falls back to the new pStdFont. Until this
	// call pTitleFont may still point to the item font released above, which is harmless as
	// using_default_titlefont keeps it from being unloaded.
	release_title_font(destms);
	if (o->flags.using_default_titlefont || o->pTitleFont == nullptr)
	{
		d->pTitleFont = d->pStdFont;
		d->flags.using_default_titlefont = 1;
	}
	else
	{
		d->pTitleFont = TlocaleLoadFont(dpy, o->pTitleFont->name, (char *)"tarq");
		d->flags.using_default_titlefont = d->pTitleFont == nullptr;
		if (d->pTitleFont == nullptr)
		{
			d->pTitleFont = d->pStdFont;
			tarq_msg(ERR, "CopyMenuStyle", "Couldn't load font '%s' use Default Font\n", o->pTitleFont->name);
		}
	}

	menustyle_copy_face(&d->face, &o->face);

	destms->feel.PopupDelay10ms = origms->feel.PopupDelay10ms;
	destms->feel.PopupOffsetPercent = origms->feel.PopupOffsetPercent;
	destms->feel.ActiveAreaPercent = origms->feel.ActiveAreaPercent;
	destms->feel.PopupOffsetAdd = origms->feel.PopupOffsetAdd;
	destms->feel.flags.do_warp_to_title = origms->feel.flags.do_warp_to_title;
	d->TitleUnderlines = o->TitleUnderlines;
	d->flags.has_long_separators = o->flags.has_long_separators;
	d->flags.has_triangle_relief = o->flags.has_triangle_relief;
	destms->feel.flags.do_popup_immediately = origms->feel.flags.do_popup_immediately;
	destms->feel.DoubleClickTime = origms->feel.DoubleClickTime;
	d->vertical_margins = o->vertical_margins;

	if (d->side_picture != nullptr)
	{
		PDestroyTarqPicture(dpy, d->side_picture);
		d->side_picture = nullptr;
	}
	if (o->side_picture != nullptr)
	{
		// Loaded by name and not shared by pointer, so that either style can destroy its picture
		// without affecting the other.
		d->side_picture = load_menu_picture(o->side_picture->name);
	}
	tarqlib_copy_color(dpy, &d->side_color, &o->side_color, d->flags.has_side_color, o->flags.has_side_color);
	d->flags.has_side_color = o->flags.has_side_color;

	destms->feel.flags.do_popup_as = origms->feel.flags.do_popup_as;
	destms->feel.flags.do_unmap_submenu_on_popdown = origms->feel.flags.do_unmap_submenu_on_popdown;
	destms->feel.flags.use_left_submenus = origms->feel.flags.use_left_submenus;
	d->BorderWidth = o->BorderWidth;
	d->flags.is_item_relief_reversed = o->flags.is_item_relief_reversed;
	free(destms->feel.item_format);
	destms->feel.item_format = origms->feel.item_format ? safestrdup(origms->feel.item_format) : nullptr;
	destms->feel.flags.use_automatic_hotkeys = origms->feel.flags.use_automatic_hotkeys;
	d->vertical_spacing = o->vertical_spacing;
	d->flags.has_menu_cset = o->flags.has_menu_cset;
	d->cset.menu = o->cset.menu;
	d->flags.has_active_cset = o->flags.has_active_cset;
	d->cset.active = o->cset.active;
	d->flags.has_greyed_cset = o->flags.has_greyed_cset;
	d->cset.greyed = o->cset.greyed;
	d->flags.has_title_cset = o->flags.has_title_cset;
	d->cset.title = o->cset.title;
	destms->feel.select_on_release_key = origms->feel.select_on_release_key;
	destms->feel.flags.do_popdown_immediately = origms->feel.flags.do_popdown_immediately;
	destms->feel.PopdownDelay10ms = origms->feel.PopdownDelay10ms;
	destms->feel.flags.mouse_wheel = origms->feel.flags.mouse_wheel;
	destms->feel.flags.scroll_off_page = origms->feel.flags.scroll_off_page;
	d->flags.triangles_use_fore = o->flags.triangles_use_fore;
	d->flags.do_hilight_title_back = o->flags.do_hilight_title_back;

	// The GCs are not copied. They are rebuilt here from the new colours, fonts and colorsets,
	// which also fills in the colours that have no has_ flag.
	menustyle_update(destms);
}

void CMD_CopyMenuStyle(F_CMD_ARGS)
{
	char *origname = nullptr;
	char *destname = nullptr;
	char *rest;
	MenuStyle *origms;
	MenuStyle *destms;

	(void)cond_rc;
	(void)exc;
	rest = GetNextToken(action, &origname);
	if (origname == nullptr)
	{
		tarq_msg(ERR, "CopyMenuStyle", "need two arguments");
		return;
	}
	origms = menustyle_find(origname);
	if (origms == nullptr)
	{
		tarq_msg(ERR, "CopyMenuStyle", "%s: no such menu style", origname);
		free(origname);
		return;
	}
	rest = GetNextToken(rest, &destname);
	if (destname == nullptr)
	{
		tarq_msg(ERR, "CopyMenuStyle", "need two arguments");
		free(origname);
		return;
	}
	if (rest != nullptr && *rest != 0)
	{
		tarq_msg(ERR, "CopyMenuStyle", "too many arguments");
		free(origname);
		free(destname);
		return;
	}
	destms = menustyle_find(destname);
	if (destms == nullptr)
	{
		std::string line = std::string("\"") + destname + "\"";

		// A missing destination is first created as a complete style with the tarq preset, so that
		// menustyle_copy finds valid resources to release. The null context arguments are fine
		// because menustyle_parse_style ignores both.
		destms = menustyle_parse_style(nullptr, nullptr, line.data());
		if (destms == nullptr)
		{
			tarq_msg(ERR, "CopyMenuStyle", "impossible to create %s menu style", destname);
			free(origname);
			free(destname);
			return;
		}
	}
	if (strcasecmp("*", destname) == 0)
	{
		tarq_msg(ERR, "CopyMenuStyle", "You cannot copy on the default menu style");
	}
	else if (strcasecmp(origms->name, destname) == 0)
	{
		// Copying a style onto itself would release its font, face and picture before they are
		// read as the source.
		tarq_msg(ERR, "CopyMenuStyle", "%s and %s identify the same menu style", origms->name, destname);
	}
	else if (destms->usage_count != 0)
	{
		tarq_msg(ERR, "CopyMenuStyle", "menu style %s is in use", destname);
	}
	else
	{
		menustyle_copy(origms, destms);
	}
	free(origname);
	free(destname);
}

// Releases all that the style owns, takes it out of the list and frees the record. Apart from null
// it checks nothing: the caller must make sure that the style is not in use, that no menu refers
// to it and that it is not the list head.
void menustyle_free(MenuStyle *ms)
{
	MenuLook *l;
	// Holds the GCs that menustyle_update creates. The inactive back GC and the stipple back,
	// hilight and shadow GCs are aliases of inactive ones and are left out, since listing them
	// would free the same GC twice. A newly created GC must be added here.
	GC distinct[12];

	if (ms == nullptr)
	{
		return;
	}
	l = &ms->look;
	menustyle_free_face(&l->face);
	distinct[0] = l->inactive_gcs.fore_gc;
	distinct[1] = l->inactive_gcs.hilight_gc;
	distinct[2] = l->inactive_gcs.shadow_gc;
	distinct[3] = l->active_gcs.fore_gc;
	distinct[4] = l->active_gcs.back_gc;
	distinct[5] = l->active_gcs.hilight_gc;
	distinct[6] = l->active_gcs.shadow_gc;
	distinct[7] = l->stipple_gcs.fore_gc;
	distinct[8] = l->title_gcs.fore_gc;
	distinct[9] = l->title_gcs.back_gc;
	distinct[10] = l->title_gcs.hilight_gc;
	distinct[11] = l->title_gcs.shadow_gc;
	for (GC gc : distinct)
	{
		if (gc != nullptr)
		{
			XFreeGC(dpy, gc);
		}
	}
	if (l->side_picture != nullptr)
	{
		PDestroyTarqPicture(dpy, l->side_picture);
	}
	if (l->flags.has_side_color)
	{
		free_pixel(&l->side_color);
	}
	release_item_font(ms);
	release_title_font(ms);
	free(ms->feel.item_format);
	free_pixel(&l->MenuColors.back);
	free_pixel(&l->MenuColors.fore);
	if (l->flags.has_stipple_fore)
	{
		free_pixel(&l->MenuStippleColors.fore);
	}
	if (l->flags.has_active_back)
	{
		free_pixel(&l->MenuActiveColors.back);
	}
	if (l->flags.has_active_fore)
	{
		free_pixel(&l->MenuActiveColors.fore);
	}
	free_derived_pixels(ms);
	// Unlinking reads ms->next_style, so it comes before the record is freed. A style that is not
	// in the list finds no predecessor and is simply freed.
	for (MenuStyle *before = default_menu_style; before != nullptr; before = before->next_style)
	{
		if (before->next_style == ms)
		{
			before->next_style = ms->next_style;
			break;
		}
	}
	free(ms->name);
	free(ms);
}

void CMD_DestroyMenuStyle(F_CMD_ARGS)
{
	char *name = nullptr;
	MenuStyle *ms;

	(void)cond_rc;
	(void)exc;
	GetNextToken(action, &name);
	if (name == nullptr)
	{
		tarq_msg(ERR, "DestroyMenuStyle", "needs one parameter");
		return;
	}
	ms = menustyle_find(name);
	// An unknown name is passed over without a message.
	if (ms == nullptr)
	{
	}
	else if (ms == menustyle_get_default_style())
	{
		tarq_msg(ERR, "DestroyMenuStyle",
			"cannot destroy default menu style. To reset the default menu style use\n  %s", default_style_line);
	}
	else if (ms->usage_count != 0)
	{
		tarq_msg(ERR, "DestroyMenuStyle", "menu style %s is in use", name);
	}
	else
	{
		// The menus have to let go of the style while the record still exists; after
		// menustyle_free their pointers would lead to freed memory.
		menus_remove_style_from_menus(ms);
		menustyle_free(ms);
	}
	free(name);
}

// Brings everything that depends on the style's settings up to date: default fonts, colours that
// follow others, derived relief colours and all GCs. It can run repeatedly, since pixels of the
// last run are freed and existing GCs are changed in place. A style in use is refused with a
// message and stays as it was.
void menustyle_update(MenuStyle *ms)
{
	MenuLook *l = &ms->look;
	XGCValues gcv;
	unsigned long gcm;
	colour_quad_t normal;
	colour_quad_t active;
	colour_quad_t greyed;
	colour_quad_t title;

	if (ms->usage_count != 0)
	{
		tarq_msg(ERR, "menustyle_update", "menu style %s is in use", ms->name);
		return;
	}
	ms->flags.is_updated = 1;
	// Default fonts are looked up anew each time. The item font must come first because the title
	// font borrows its pointer.
	if (l->flags.using_default_font)
	{
		l->pStdFont = menu_default_font();
	}
	if (l->flags.using_default_titlefont)
	{
		l->pTitleFont = l->pStdFont;
	}
	// Colours without an explicit value follow the main ones. These are copies without ownership,
	// which is why the has_ flags stay 0. They must be filled in before the colour groups below
	// are computed from them.
	if (!l->flags.has_active_fore)
	{
		l->MenuActiveColors.fore = l->MenuColors.fore;
	}
	if (!l->flags.has_active_back)
	{
		l->MenuActiveColors.back = l->MenuColors.back;
	}
	if (!l->flags.has_stipple_fore)
	{
		l->MenuStippleColors.fore = l->MenuColors.back;
	}
	l->MenuStippleColors.back = l->MenuColors.back;

	// the derived colours of the last update are given back before new ones are taken
	free_derived_pixels(ms);
	normal = l->flags.has_menu_cset ? cset_quad(l->cset.menu)
					: derived_quad(ms, l->MenuColors.fore, l->MenuColors.back);
	active = l->flags.has_active_cset ? cset_quad(l->cset.active)
					  : derived_quad(ms, l->MenuActiveColors.fore, l->MenuActiveColors.back);
	if (l->flags.has_greyed_cset)
	{
		greyed = cset_quad(l->cset.greyed);
	}
	else
	{
		// Relief colours are 0 because nothing reads them: the greyed hilight and shadow GCs are
		// shared with the inactive group.
		greyed = {l->MenuStippleColors.fore, l->MenuStippleColors.back, 0, 0};
	}
	title = l->flags.has_title_cset ? cset_quad(l->cset.title) : normal;
	// The switches overrule the colours: with highlighting off, even an active colorset gives way
	// to the normal colours here. The relief pair goes with the background, as it was derived to
	// match it.
	if (!l->flags.do_hilight_fore)
	{
		active.fore = normal.fore;
	}
	if (!l->flags.do_hilight_back)
	{
		active.back = normal.back;
		active.hilight = normal.hilight;
		active.shadow = normal.shadow;
	}
	if (!l->flags.do_hilight_title_back)
	{
		title = normal;
	}

	memset(&gcv, 0, sizeof(gcv));
	gcv.function = GXcopy;
	gcv.line_width = 0;
	gcm = GCFunction | GCForeground | GCBackground | GCLineWidth;
	// item and greyed GCs carry the item font, title GCs the title font (core text uses its GC's font)
	set_gc_font(&gcv, &gcm, l->pStdFont);
	make_quad_gc(&l->inactive_gcs.fore_gc, gcm, &gcv, normal.fore, normal.back);
	l->inactive_gcs.back_gc = l->inactive_gcs.fore_gc;
	make_quad_gc(&l->inactive_gcs.hilight_gc, gcm, &gcv, normal.hilight, normal.shadow);
	make_quad_gc(&l->inactive_gcs.shadow_gc, gcm, &gcv, normal.shadow, normal.hilight);
	make_quad_gc(&l->active_gcs.fore_gc, gcm, &gcv, active.fore, active.back);
	// A background GC is used for filling, which paints with the foreground colour, so the pair is
	// swapped.
	gcv.foreground = active.back;
	gcv.background = active.fore;
	make_back_gc(&l->active_gcs.back_gc, gcm, gcv, l->flags.has_active_cset, l->cset.active);
	make_quad_gc(&l->active_gcs.hilight_gc, gcm, &gcv, active.hilight, active.shadow);
	make_quad_gc(&l->active_gcs.shadow_gc, gcm, &gcv, active.shadow, active.hilight);

	// The title GCs work on copies, so the item font stays in gcv and gcm for the greyed GC made
	// at the end.
	unsigned long title_gcm = gcm;
	XGCValues title_gcv = gcv;

	set_gc_font(&title_gcv, &title_gcm, l->pTitleFont);
	make_quad_gc(&l->title_gcs.fore_gc, title_gcm, &title_gcv, title.fore, title.back);
	title_gcv.foreground = title.back;
	title_gcv.background = title.fore;
	make_back_gc(&l->title_gcs.back_gc, title_gcm, title_gcv, l->flags.has_title_cset, l->cset.title);
	make_quad_gc(&l->title_gcs.hilight_gc, title_gcm, &title_gcv, title.hilight, title.shadow);
	make_quad_gc(&l->title_gcs.shadow_gc, title_gcm, &title_gcv, title.shadow, title.hilight);

	l->stipple_gcs.shadow_gc = l->inactive_gcs.shadow_gc;
	// On a one-bit display there is no grey, so greyed items are drawn through a stipple pattern.
	// The mask is widened this late so that the pattern affects the greyed foreground GC alone.
	if (Pdepth < 2)
	{
		gcv.fill_style = FillStippled;
		gcv.stipple = Scr.gray_bitmap;
		gcm |= GCStipple | GCFillStyle;
		gcv.foreground = title.shadow;
		gcv.background = title.hilight;
		l->stipple_gcs.hilight_gc = l->inactive_gcs.shadow_gc;
	}
	else
	{
		gcv.foreground = greyed.fore;
		gcv.background = greyed.back;
		l->stipple_gcs.hilight_gc = l->inactive_gcs.hilight_gc;
	}
	change_or_make_gc(&l->stipple_gcs.fore_gc, gcm, &gcv);
	l->stipple_gcs.back_gc = l->inactive_gcs.back_gc;
}

// Releases what the face holds, where type tells which member of u is in use. The face ends as
// SimpleMenu, so a second call does nothing and the caller can fill in a new face at once.
void menustyle_free_face(MenuFace *mf)
{
	switch (mf->type)
	{
	case GradientMenu:
		if (Pdepth <= 8 && !mf->u.grad.do_dither && mf->u.grad.npixels > 0)
		{
			Pixel *p = (Pixel *)safemalloc(mf->u.grad.npixels * (int)sizeof(Pixel));

			for (int i = 0; i < mf->u.grad.npixels; i++)
			{
				p[i] = mf->u.grad.xcs[i].pixel;
			}
			PictureFreeColors(dpy, Pcmap, p, mf->u.grad.npixels, 0, False);
			free(p);
		}
		free(mf->u.grad.xcs);
		mf->u.grad.xcs = nullptr;
		mf->u.grad.npixels = 0;
		break;
	case SolidMenu:
		tarqlib_free_colors(dpy, &mf->u.back, 1, True);
		break;
	case PixmapMenu:
	case TiledPixmapMenu:
		PDestroyTarqPicture(dpy, mf->u.p);
		mf->u.p = nullptr;
		break;
	case SimpleMenu:
		break;
	}
	mf->type = SimpleMenu;
}

// Sets the face from a type word and its arguments; returns 1 on success and 0 on failure. The old
// face is released before the new one is read, so after a failure the face is plain and not the
// previous one. With verbose 0 the errors are not reported.
int menustyle_parse_face(char *s, MenuFace *mf, int verbose)
{
	char *token = nullptr;
	char *rest;
	int result = 1;

	rest = GetNextToken(s, &token);
	// A word starting with "--" is accepted and keeps the present face, which is why the test
	// comes before the release.
	if (token != nullptr && strncmp(token, "--", 2) == 0)
	{
		free(token);
		return 1;
	}
	menustyle_free_face(mf);
	// No text at all is a valid request for the plain face.
	if (token == nullptr)
	{
		return 1;
	}
	if (strcasecmp(token, "Solid") == 0)
	{
		char *colour = nullptr;

		GetNextToken(rest, &colour);
		if (colour != nullptr)
		{
			mf->u.back = GetColor(colour);
			mf->type = SolidMenu;
			free(colour);
		}
		else
		{
			if (verbose)
			{
				tarq_msg(ERR, "menustyle_parse_face", "no color given for Solid face type: %s", s);
			}
			result = 0;
		}
	}
	else if (strlen(token) > 1 && strcasecmp(token + 1, "Gradient") == 0)
	{
		char **names = nullptr;
		int *perc = nullptr;
		int nsegs = 0;
		int npixels;
		XColor *xcs;
		int do_dither;

		result = 0;
		if (IsGradientTypeSupported(token[0]))
		{
			npixels = ParseGradient(rest, nullptr, &names, &perc, &nsegs);
			if (npixels > 0)
			{
				do_dither = Pdepth <= 8;
				xcs = AllocAllGradientColors(names, perc, nsegs, npixels, do_dither);
				if (xcs != nullptr)
				{
					mf->u.grad.xcs = xcs;
					mf->u.grad.npixels = npixels;
					mf->u.grad.do_dither = do_dither;
					mf->gradient_type = (char)toupper((unsigned char)token[0]);
					mf->type = GradientMenu;
					// The type is set once the colours exist, so a failure at any earlier step
					// leaves SimpleMenu and nothing to release. The result starts as 0 for the
					// same reason.
					result = 1;
				}
			}
		}
	}
	else if (strcasecmp(token, "Pixmap") == 0 || strcasecmp(token, "TiledPixmap") == 0)
	{
		char *name = nullptr;

		GetNextToken(rest, &name);
		if (name != nullptr)
		{
			// A failed load leaves the type at SimpleMenu, so menustyle_free_face does not try to
			// destroy a picture that is not there.
			mf->u.p = load_menu_picture(name);
			if (mf->u.p != nullptr)
			{
				mf->type = (strcasecmp(token, "TiledPixmap") == 0) ? TiledPixmapMenu : PixmapMenu;
			}
			else
			{
				if (verbose)
				{
					tarq_msg(ERR, "menustyle_parse_face", "couldn't load pixmap %s", name);
				}
				result = 0;
			}
			free(name);
		}
		else
		{
			if (verbose)
			{
				tarq_msg(ERR, "menustyle_parse_face", "missing pixmap name for style %s", token);
			}
			result = 0;
		}
	}
	else
	{
		if (verbose)
		{
			tarq_msg(ERR, "menustyle_parse_face", "unknown style %s: %s", token, s);
		}
		result = 0;
	}
	free(token);
	return result;
}

// Makes an independent copy of a face, so that either one can be freed alone. Both arguments must
// be different faces, because the destination is released first and a source that is the same face
// would then read as SimpleMenu.
void menustyle_copy_face(MenuFace *destmf, MenuFace *origmf)
{
	menustyle_free_face(destmf);
	switch (origmf->type)
	{
	case SolidMenu:
		tarqlib_copy_color(dpy, &destmf->u.back, &origmf->u.back, False, True);
		destmf->type = SolidMenu;
		break;
	case GradientMenu:
		// The colour array is duplicated because menustyle_free_face frees it for each face. The
		// pixels are cloned as well, entry by entry, so that the copy does not lean on the colours
		// of the original.
		destmf->u.grad.xcs = (XColor *)safemalloc(origmf->u.grad.npixels * (int)sizeof(XColor));
		memcpy(destmf->u.grad.xcs, origmf->u.grad.xcs, origmf->u.grad.npixels * sizeof(XColor));
		for (int i = 0; i < origmf->u.grad.npixels; i++)
		{
			destmf->u.grad.xcs[i].pixel = tarqlib_clone_color(origmf->u.grad.xcs[i].pixel);
		}
		destmf->u.grad.npixels = origmf->u.grad.npixels;
		destmf->u.grad.do_dither = origmf->u.grad.do_dither;
		destmf->gradient_type = origmf->gradient_type;
		destmf->type = GradientMenu;
		break;
	case PixmapMenu:
	case TiledPixmapMenu:
		destmf->u.p = nullptr;
		if (origmf->u.p != nullptr)
		{
			destmf->u.p = load_menu_picture(origmf->u.p->name);
		}
		destmf->type = origmf->type;
		break;
	case SimpleMenu:
		break;
	}
}
