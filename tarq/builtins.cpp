// Simple built-in commands (Echo, Nop, EscapeFunc) and the global options.
#include "builtins.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Parse.h"
#include "TlocaleIconv.h"
#include "builtin_defaults.h"
#include "ewmh.h"
#include "functable.h"
#include "misc.h"
#include "module_delivery.h"
#include "screen.h"
#include "ColorUtils.h"
#include "Colorset.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "colorset.h"
#include "menuroot.h"
#include "move_resize.h"

#include <vector>


void CMD_Echo(F_CMD_ARGS)
{
	size_t len;

	(void)cond_rc;
	(void)exc;
	if (action == NULL)
	{
		action = (char *)"";
	}
	len = strlen(action);
	if (len > 0 && action[len - 1] == '\n')
	{
		action[len - 1] = 0;
	}
	// the echo level prints its text as it is, never as a format
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
	tarq_msg(ECHO, "Echo", action);
#pragma GCC diagnostic pop
}

// Nop and EscapeFunc do nothing by themselves; Wait and the synchronous module wait look for
// bindings to EscapeFunc.
void CMD_Nop(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

void CMD_EscapeFunc(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
}

// Global options.

int cmsDelayDefault = 10;
float rgpctMovementDefault[ANIMATION_CURVE_SIZE] = {
	-.01f, 0, .01f, .03f, .08f, .18f, .3f, .45f, .6f, .75f, .85f, .9f, .94f, .97f, .99f, 1.0f};

namespace {

// The whole token as an integer or a floating-point number.
bool token_to_int(const char *token, int *value)
{
	int v = 0;

	if (token == nullptr || *token == 0)
	{
		return false;
	}
	int n = ScanInteger(token, 10, &v);
	if (n == 0 || token[n] != 0)
	{
		return false;
	}
	*value = v;

	return true;
}

bool token_to_float(const char *token, float *value)
{
	char *end;
	float v;

	if (token == nullptr || *token == 0)
	{
		return false;
	}
	v = strtof(token, &end);
	if (*end != 0)
	{
		return false;
	}
	*value = v;

	return true;
}

// How a bug option is applied: a bit of Scr.bo, or handed to the subsystem that owns it.
typedef enum
{
	BUGOPT_BIT,
	BUGOPT_EWMH,
	BUGOPT_TRANSLITERATE
} bugopt_kind_t;

typedef struct
{
	const char *name;
	bugopt_kind_t kind;
	int (*get)(void);
	void (*set)(int value);
} bugopt_row_t;

#define BUGOPT_BIT_ROW(name, member) \
	{ \
		name, BUGOPT_BIT, []() { return (int)Scr.bo.member; }, [](int v) { Scr.bo.member = v ? 1 : 0; } \
	}

const bugopt_row_t bug_options[] = {
	BUGOPT_BIT_ROW("FlickeringMoveWorkaround", do_disable_configure_notify),
	BUGOPT_BIT_ROW("MixedVisualWorkaround", do_install_root_cmap),
	BUGOPT_BIT_ROW("ModalityIsEvil", is_modality_evil),
	BUGOPT_BIT_ROW("RaiseOverNativeWindows", is_raise_hack_needed),
	BUGOPT_BIT_ROW("RaiseOverUnmanaged", do_raise_over_unmanaged),
	BUGOPT_BIT_ROW("FlickeringQtDialogsWorkaround", do_enable_flickering_qt_dialogs_workaround),
	BUGOPT_BIT_ROW("QtDragnDropWorkaround", do_enable_qt_drag_n_drop_workaround),
	{"EWMHIconicStateWorkaround", BUGOPT_EWMH, nullptr, nullptr},
	BUGOPT_BIT_ROW("DisplayNewWindowNames", do_display_new_window_names),
	BUGOPT_BIT_ROW("ExplainWindowPlacement", do_explain_window_placement),
	BUGOPT_BIT_ROW("DebugCRMotionMethod", do_debug_cr_motion_method),
	{"TransliterateUtf8", BUGOPT_TRANSLITERATE, nullptr, nullptr},
};

#undef BUGOPT_BIT_ROW

// Applies one option with its toggle value; false for an unknown name.
bool set_bug_option(char *name, int toggle)
{
	for (const auto &row : bug_options)
	{
		if (strcasecmp(name, row.name) != 0)
		{
			continue;
		}
		switch (row.kind)
		{
		case BUGOPT_BIT:
			// toggle -1 inverts, 0 and 1 set, anything else (no value) clears
			row.set((toggle == -1) ? !row.get() : (toggle == 1));
			if (Scr.bo.is_modality_evil && strcmp(row.name, "ModalityIsEvil") == 0)
			{
				SetMWM_INFO(Scr.NoFocusWin);
			}
			return true;
		case BUGOPT_EWMH:
			return EWMH_BugOpts(name, toggle) != 0;
		case BUGOPT_TRANSLITERATE:
			TiconvSetTransliterateUtf8(toggle);
			return true;
		}
	}

	return false;
}

// GlobalOpts options and what replaces them; a null replacement stands for "* " and the option as typed.
const struct
{
	const char *option;
	const char *command;
	const char *replacement;
} global_options[] = {
	{"WindowShadeShrinks", "Style", nullptr},
	{"WindowShadeScrolls", "Style", nullptr},
	{"SmartPlacementIsReallySmart", "Style", "* MinOverlapPlacement"},
	{"SmartPlacementIsNormal", "Style", "* TileCascadePlacement"},
	{"ClickToFocusDoesntPassClick", "Style", "* ClickToFocusPassesClickOff"},
	{"ClickToFocusPassesClick", "Style", "* ClickToFocusPassesClick"},
	{"ClickToFocusDoesntRaise", "Style", "* ClickToFocusRaisesOff"},
	{"ClickToFocusRaises", "Style", "* ClickToFocusRaises"},
	{"MouseFocusClickDoesntRaise", "Style", "* MouseFocusClickRaisesOff"},
	{"MouseFocusClickRaises", "Style", "* MouseFocusClickRaises"},
	{"NoStipledTitles", "Style", "* StippledTitleOff"},
	{"StipledTitles", "Style", "* StippledTitle"},
	{"CaptureHonorsStartsOnPage", "Style", nullptr},
	{"CaptureIgnoresStartsOnPage", "Style", nullptr},
	{"RecaptureHonorsStartsOnPage", "Style", nullptr},
	{"RecaptureIgnoresStartsOnPage", "Style", nullptr},
	{"ActivePlacementHonorsStartsOnPage", "Style", "* ManualPlacementHonorsStartsOnPage"},
	{"ActivePlacementIgnoresStartsOnPage", "Style", "* ManualPlacementIgnoresStartsOnPage"},
	{"RaiseOverNativeWindows", "BugOpts", "RaiseOverNativeWindows on"},
	{"IgnoreNativeWindows", "BugOpts", "RaiseOverNativeWindows off"},
};

} // namespace

bool global_option_replacement(const char *option, std::string *command, std::string *text)
{
	for (const auto &row : global_options)
	{
		if (strcasecmp(option, row.option) == 0)
		{
			*command = row.command;
			*text = (row.replacement != nullptr) ? row.replacement : std::string("* ") + option;
			return true;
		}
	}

	return false;
}

void CMD_ClickTime(F_CMD_ARGS)
{
	int val;

	(void)cond_rc;
	(void)exc;
	if (GetOptionalNumberArgument("ClickTime", action, &val) != 1)
	{
		val = 150;
	}
	else if (val < 0)
	{
		val = 0;
	}
	// start-up turns the negated value round when it ends
	Scr.ClickTime = fTarqInStartup ? -val : val;
}

void CMD_ColormapFocus(F_CMD_ARGS)
{
	char *token = PeekToken(action, nullptr);

	(void)cond_rc;
	(void)exc;
	if (token != nullptr && strcasecmp(token, "FollowsFocus") == 0)
	{
		Scr.ColormapFocus = 2;
	}
	else if (token != nullptr && strcasecmp(token, "FollowsMouse") == 0)
	{
		Scr.ColormapFocus = 1;
	}
	else
	{
		tarq_msg(ERR, "SetColormapFocus", "ColormapFocus requires 1 arg: FollowsFocus or FollowsMouse");
	}
}

void CMD_ModuleTimeout(F_CMD_ARGS)
{
	int val;

	(void)cond_rc;
	(void)exc;
	moduleTimeout = 30;
	if (GetIntegerArguments(action, nullptr, &val, 1) == 1 && val > 0)
	{
		moduleTimeout = val;
	}
	else if (PeekToken(action, nullptr) != nullptr)
	{
		// without an argument the default is meant; anything else is a mistake
		tarq_msg(ERR, "ModuleTimeout", "ModuleTimeout: bad timeout '%s', using %d seconds", action, moduleTimeout);
	}
}

void CMD_SetAnimation(F_CMD_ARGS)
{
	char *rest;
	char *token = PeekToken(action, &rest);
	int delay;
	int count = 0;
	float value = 0;

	(void)cond_rc;
	(void)exc;
	if (!token_to_int(token, &delay))
	{
		tarq_msg(ERR, "SetAnimation", "Improper milli-second delay as first argument");
		return;
	}
	if (delay > 500)
	{
		tarq_msg(WARN, "SetAnimation", "Using longer than .5 seconds as between frame animation delay");
	}
	cmsDelayDefault = delay;
	while ((token = PeekToken(rest, &rest)) != nullptr)
	{
		if (!token_to_float(token, &value))
		{
			tarq_msg(ERR, "SetAnimation", "Use fractional values ending in 1.0 as args 2 and on");
			return;
		}
		// the last entry of the table is kept for the end marker; values beyond are ignored
		if (count < ANIMATION_CURVE_SIZE - 1)
		{
			rgpctMovementDefault[count++] = value;
		}
	}
	if (count > 0 && rgpctMovementDefault[count - 1] != 1.0f)
	{
		rgpctMovementDefault[count] = 1.0f;
	}
}

void CMD_Emulate(F_CMD_ARGS)
{
	char *style = PeekToken(action, nullptr);

	(void)cond_rc;
	(void)exc;
	if (style == nullptr || strcasecmp(style, "tarq") == 0)
	{
		Scr.gs.do_emulate_mwm = 0;
		Scr.gs.do_emulate_win = 0;
	}
	else if (strcasecmp(style, "mwm") == 0)
	{
		Scr.gs.do_emulate_mwm = 1;
		Scr.gs.do_emulate_win = 0;
	}
	else if (strcasecmp(style, "win") == 0)
	{
		Scr.gs.do_emulate_mwm = 0;
		Scr.gs.do_emulate_win = 1;
	}
	else
	{
		tarq_msg(ERR, "Emulate", "Unknown style '%s'", style);
		return;
	}
	// every window is drawn again as after a change of the default font and colours
	Scr.flags.do_need_window_update = 1;
	Scr.flags.has_default_font_changed = 1;
	Scr.flags.has_default_color_changed = 1;
}

void CMD_BugOpts(F_CMD_ARGS)
{
	char *rest = action;

	(void)cond_rc;
	(void)exc;
	while (rest != nullptr && *rest != 0 && *rest != '\n')
	{
		char *option = nullptr;
		char *value_text = nullptr;
		char *name;
		int toggle;

		rest = GetNextFullOption(rest, &option);
		if (option == nullptr)
		{
			break;
		}
		name = PeekToken(option, &value_text);
		if (name == nullptr)
		{
			free(option);
			continue;
		}
		std::string opt_name = name;
		toggle = ParseToggleArgument(value_text, nullptr, 2, 0);
		if (!set_bug_option(opt_name.data(), toggle))
		{
			tarq_msg(ERR, "SetBugOptions", "Unknown Bug Option '%s'", opt_name.c_str());
		}
		free(option);
	}
}

void CMD_GlobalOpts(F_CMD_ARGS)
{
	char *rest = action;
	char *option = nullptr;

	tarq_msg(ERR, "SetGlobalOptions", "The GlobalOpts command is obsolete.");
	while ((rest = GetNextSimpleOption(rest, &option)), option != nullptr)
	{
		std::string command;
		std::string text;

		if (!global_option_replacement(option, &command, &text))
		{
			tarq_msg(ERR, "SetGlobalOptions", "Unknown Global Option '%s'", option);
		}
		else
		{
			if (command == "BugOpts")
			{
				CMD_BugOpts(cond_rc, exc, text.data());
			}
			else
			{
				// the style database takes the rewritten line through the interpreter
				execute_function(cond_rc, exc, (command + " " + text).c_str(), 0);
			}
			tarq_msg(ERR, "SetGlobalOptions", "Please replace 'GlobalOpts %s' with '%s %s'.", option,
				command.c_str(), text.c_str());
		}
		free(option);
		option = nullptr;
	}
}

void CMD_ColorLimit(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	tarq_msg(WARN, "ColorLimit", "ColorLimit is obsolete,\n\tuse the tarq -color-limit option");
}

// Default font, colours and icon: the commands record the change; the update pass applies it.

void CMD_DefaultFont(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	char *name = PeekToken(action, nullptr);
	TlocaleFont *font = TlocaleLoadFont(dpy, name, (char *)"tarq");
	if (font != nullptr && Scr.DefaultFont != nullptr && name != nullptr && *name != 0 &&
		(font->name == nullptr || strcmp(font->name, name) != 0))
	{
		// the library fell back to its own default font: the font asked for does not exist
		TlocaleUnloadFont(dpy, font);
		font = nullptr;
	}
	if (font == nullptr)
	{
		if (Scr.DefaultFont == nullptr)
		{
			// no font at all: nothing can be drawn
			exit(1);
		}
		return;
	}
	TlocaleFont *old = Scr.DefaultFont;
	Scr.DefaultFont = font;
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (t->flags.using_default_icon_font)
		{
			t->icon_font = font;
		}
		if (t->flags.using_default_window_font)
		{
			t->title_font = font;
			t->title_measure.font = nullptr;
		}
	}
	if (old != nullptr)
	{
		TlocaleUnloadFont(dpy, old);
	}
	Scr.flags.do_need_window_update = 1;
	Scr.flags.has_default_font_changed = 1;
}

void CMD_DefaultColors(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	char *fore = nullptr;
	char *back = nullptr;
	char *rest = GetNextToken(action, &fore);
	GetNextToken(rest, &back);
	const char *fg = fore != nullptr ? fore : "black";
	const char *bg = back != nullptr ? back : "gray";
	if (strcmp(fg, "-") != 0)
	{
		PictureFreeColors(dpy, Pcmap, &Scr.StdFore, 1, 0, True);
		Scr.StdFore = GetColor(fg);
	}
	if (strcmp(bg, "-") != 0)
	{
		Pixel old[3] = {Scr.StdBack, Scr.StdHilite, Scr.StdShadow};
		PictureFreeColors(dpy, Pcmap, old, 3, 0, True);
		Scr.StdBack = GetColor(bg);
		Scr.StdHilite = GetHilite(Scr.StdBack);
		Scr.StdShadow = GetShadow(Scr.StdBack);
	}
	free(fore);
	free(back);
	Scr.DefaultColorset = -1;
	Scr.flags.do_need_window_update = 1;
	Scr.flags.has_default_color_changed = 1;
}

void CMD_DefaultColorset(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int cset;
	if (GetOptionalNumberArgument("DefaultColorset", action, &cset) != 1)
	{
		return;
	}
	Scr.DefaultColorset = UseColorset(cset);
	Scr.flags.do_need_window_update = 1;
	Scr.flags.has_default_color_changed = 1;
}

void CMD_DefaultIcon(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	free(Scr.DefaultIcon);
	Scr.DefaultIcon = nullptr;
	GetNextToken(action, &Scr.DefaultIcon);
}

namespace
{

// True (after the message) while a named decor is being filled: the old commands no longer apply to decors.
bool refused_in_decor(const char *func, const char *text)
{
	if (Scr.cur_decor != nullptr && Scr.cur_decor != &Scr.DefaultDecor)
	{
		tarq_msg(ERR, func, "%s", text);
		return true;
	}
	return false;
}

void run_style_for_all(cond_rc_t *cond_rc, const exec_context_t *exc, const std::string &options)
{
	std::vector<char> line(options.begin(), options.end());
	line.push_back(0);
	CMD_Style(cond_rc, exc, line.data());
}

} // namespace

void CMD_HilightColor(F_CMD_ARGS)
{
	if (refused_in_decor("SetHiColor",
			"Decors do not support the HilightColor command anymore. Please use 'Style <stylename> HilightFore "
			"<forecolor>' and 'Style <stylename> HilightBack <backcolor>' instead. Sorry for the inconvenience."))
	{
		return;
	}
	char *fore = nullptr;
	char *back = nullptr;
	char *rest = GetNextToken(action, &fore);
	GetNextToken(rest, &back);
	if (fore != nullptr && back != nullptr)
	{
		run_style_for_all(cond_rc, exc, std::string("* HilightFore ") + fore + ", HilightBack " + back);
	}
	free(fore);
	free(back);
}

void CMD_HilightColorset(F_CMD_ARGS)
{
	if (refused_in_decor("SetHiColorset",
			"Decors do not support the HilightColorset command anymore. Please use 'Style <stylename> "
			"HilightColorset <colorset>' instead. Sorry for the inconvenience."))
	{
		return;
	}
	if (action != nullptr && *action != 0)
	{
		run_style_for_all(cond_rc, exc, std::string("* HilightColorset ") + action);
	}
}

void CMD_IconFont(F_CMD_ARGS)
{
	if (refused_in_decor("LoadIconFont",
			"Decors do not support the IconFont command anymore. Please use 'Style <stylename> IconFont "
			"<fontname>' instead.  Sorry for the inconvenience."))
	{
		return;
	}
	if (action != nullptr && *action != 0)
	{
		run_style_for_all(cond_rc, exc, std::string("* IconFont ") + action);
	}
}

void CMD_WindowFont(F_CMD_ARGS)
{
	if (refused_in_decor("LoadWindowFont",
			"Decors do not support the WindowFont command anymore. Please use 'Style <stylename> Font "
			"<fontname>' instead.  Sorry for the inconvenience."))
	{
		return;
	}
	if (action != nullptr && *action != 0)
	{
		run_style_for_all(cond_rc, exc, std::string("* Font ") + action);
	}
}

namespace
{

// Changes gc in place, or makes it on the hidden focus window.
void change_or_create_gc(GC *gc, unsigned long mask, XGCValues *values)
{
	if (*gc != nullptr)
	{
		XChangeGC(dpy, *gc, mask, values);
	}
	else
	{
		*gc = tarqlib_XCreateGC(dpy, Scr.NoFocusWin, mask, values);
	}
}

} // namespace

void ApplyDefaultFontAndColors(void)
{
	Pixel fore, back, hilite, shadow;
	if (Scr.DefaultColorset >= 0 && Scr.DefaultColorset < nColorsets)
	{
		const colorset_t &cs = Colorset[Scr.DefaultColorset];
		fore = cs.fg;
		back = cs.bg;
		hilite = cs.hilite;
		shadow = cs.shadow;
	}
	else
	{
		fore = Scr.StdFore;
		back = Scr.StdBack;
		hilite = Scr.StdHilite;
		shadow = Scr.StdShadow;
	}
	XGCValues gcv;
	unsigned long mask = GCFunction | GCLineWidth | GCForeground | GCBackground;
	gcv.function = GXcopy;
	gcv.line_width = 0;
	gcv.foreground = fore;
	gcv.background = back;
	if (Scr.DefaultFont != nullptr && Scr.DefaultFont->font != nullptr)
	{
		gcv.font = Scr.DefaultFont->font->fid;
		mask |= GCFont;
	}
	change_or_create_gc(&Scr.StdGC, mask, &gcv);
	mask = GCFunction | GCLineWidth | GCForeground;
	gcv.foreground = hilite;
	change_or_create_gc(&Scr.StdReliefGC, mask, &gcv);
	gcv.foreground = shadow;
	change_or_create_gc(&Scr.StdShadowGC, mask, &gcv);
	if (Scr.SizeWindow != None)
	{
		resize_geometry_window();
	}
	UpdateAllMenuStyles();
}
