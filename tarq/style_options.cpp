// Style option parser: negation, the focus prefix, one table of option keywords and the sub-parsers of their arguments.
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Parse.h"
#include "TScreen.h"
#include "gravity.h"
#include "safemalloc.h"

#include "colorset.h"
#include "ewmh.h"
#include "misc.h"
#include "screen.h"
#include "style.h"

namespace {

// Parses one style option at a time and records its value in a window_style.
// style_parse_one_style_option strips negation, adds the command's prefix and routes the keyword
// to the focus policy parser, the style_options table or, for words starting with e, to
// EWMH_CMD_Style. Table handlers share an opt_ctx, move its rest past the arguments they use, and
// mark each setting as set and changed next to its value. What is left in rest goes back to the
// option loop, which warns about it, so a handler must consume exactly what it understood.
const char parser_name[] = "style_parse_one_style_option";
const char cmd_style_name[] = "CMD_Style";

// Start values for parse_penalties. Arguments overwrite them from the front, so a shorter list
// keeps the defaults for the others.
const pl_penalty_struct default_pl_penalty = {1.0f, 5.0f, 10.0f, 1.0f, 0.05f, 50.0f};
const pl_percent_penalty_struct default_pl_percent_penalty = {12, 6, 4, 1};

// What one option branch works on.
struct opt_ctx
{
	char *token;
	// Moves forward as a handler consumes arguments. Its final value is returned to the caller as
	// the unconsumed text.
	char *rest;
	// 1 for a plain option, 0 when an odd number of "!" stood before it.
	int on;
	window_style *ps;
	// Points at the caller's pointer, because IconBox must be able to change which box the next
	// IconGrid or IconFill works on.
	icon_boxes **cur_ib;
};

// Handlers return nothing, so a known keyword with a bad argument counts as found. The handler has
// to report the bad argument itself, or leave it in rest to be warned about.
typedef void (*opt_handler)(opt_ctx &a);

// The next token of the option's rest as a new string (NULL when there is none); consumed.
char *take_token(opt_ctx &a)
{
	char *token = nullptr;

	a.rest = GetNextToken(a.rest, &token);

	return token;
}

// Replaces an owned text.
void set_text(char **field, char *text)
{
	// The field takes ownership of text. A null text simply clears the field, which the Font and
	// UseDecor rows rely on when no name is given.
	free(*field);
	*field = text;
}

// Reads one integer; 1 when there was one, which is consumed. A word that is no number stays, so that the
// option loop reports it as an unconsumed argument instead of dropping it in silence.
int read_int(opt_ctx &a, int *value)
{
	char *after = a.rest;
	// Advances a copy of the pointer, so a.rest stays where it was when no number is read. Callers
	// with a default put it into value before the call.
	int n = GetIntegerArguments(a.rest, &after, value, 1);

	if (n == 1)
	{
		a.rest = after;
	}
	return n;
}

// A colorset option: the number (default -1, a negative or refused one is -1) and its use_* marker.
int read_colorset(opt_ctx &a, int *field)
{
	int n = -1;

	read_int(a, &n);
	// The number passes through UseColorset before it is stored, so the field and the returned
	// marker are both based on what that call gave back.
	n = UseColorset(n);
	*field = n;

	return (n >= 0) ? 1 : 0;
}

// The rest of the option text, verbatim, as a new string; consumed.
char *take_all(opt_ctx &a)
{
	// Gives an empty string rather than null when there is no text, so the owning field is set
	// either way.
	char *text = safestrdup(a.rest != nullptr ? a.rest : "");

	if (a.rest != nullptr)
	{
		// Leaves rest on the terminator, so the option loop finds nothing to warn about.
		a.rest += strlen(a.rest);
	}

	return text;
}

int clamp(int v, int lo, int hi)
{
	return (v < lo) ? lo : (v > hi) ? hi : v;
}

// The single-bit placement options change one bit of placement_mode and mark only that bit.
void placement_bit(window_style *ps, unsigned bit, bool is_set)
{
	// Lets single options build up a mode: starting from 0, SMARTPLACEMENT gives 1 and
	// RANDOMPLACEMENT then gives 5, the value that TileCascadePlacement sets at once.
	if (is_set)
	{
		ps->flags.placement_mode |= bit;
	}
	else
	{
		ps->flags.placement_mode &= ~bit;
	}
	// The bit is marked for clearing as well as for setting, because a cleared bit is a choice of
	// the option and not a missing value.
	ps->flag_mask.placement_mode |= bit;
	ps->change_mask.placement_mode |= bit;
}

// A colour name option; false (after the error) when the name is missing.
bool color_option(opt_ctx &a, char **field, const char *error_func, const char *error_text)
{
	char *name = take_token(a);

	if (name == nullptr)
	{
		// Returns before the field is touched, so a colour named earlier in the same entry stays.
		tarq_msg(ERR, error_func, "%s", error_text);
		return false;
	}
	set_text(field, name);

	return true;
}

void parse_color(opt_ctx &a)
{
	window_style *ps = a.ps;
	char *fore = nullptr;
	// The first token is read with the usual separators just to see whether it starts with rgb:,
	// since the two kinds of colour need different splitting at slashes.
	char *after = GetNextToken(a.rest, &fore);
	char delim = 0;

	if (fore == nullptr)
	{
		tarq_msg(ERR, parser_name, "Color Style requires a color argument");
		return;
	}
	if (strncasecmp(fore, "rgb:", 4) == 0)
	{
		// An rgb: colour holds three "/" of its own; a fourth one separates the background.
		int n = 0;
		char *p;

		// Counting starts after the prefix, and the third slash found ends the colour. With
		// rgb:ff/00/00/blue, fore is cut before the last slash and becomes rgb:ff/00/00.
		for (p = fore + 4; *p != 0; p++)
		{
			if (*p == '/' && ++n == 3)
			{
				break;
			}
		}
		if (n == 3)
		{
			// fore is a copy, so the same slash has to be found again in the original text to know
			// where the background starts.
			char *q = a.rest;

			*p = 0;
			for (n = 0; *q != 0; q++)
			{
				if (*q == '/' && ++n == 3)
				{
					break;
				}
			}
			after = q;
			// No delimiter has been consumed on this path: after points at the slash itself, and
			// the zero makes the code below step over it.
			delim = 0;
		}
	}
	else
	{
		free(fore);
		// Reads the name again with comma and slash as extra separators, so that red/blue splits
		// into two colours. The first copy is freed because fore is overwritten.
		after = DoGetNextToken(a.rest, &fore, nullptr, ",/", &delim);
	}
	set_text(&ps->fore_color_name, fore);
	STYLE_RECORD(ps, has_color_fore, 1);
	// Colour names have no effect while a colorset is in use, so naming a colour must switch the
	// colorset off.
	STYLE_RECORD(ps, use_colorset, 0);
	// When a slash already ended the foreground there is nothing to step over. Otherwise blanks
	// and one slash may still stand before the background, as in "red / blue".
	if (delim != '/' && after != nullptr)
	{
		while (*after != 0 && *after != ',' && *after != '/' && (*after == ' ' || *after == '\t'))
		{
			after++;
		}
		if (*after == '/')
		{
			after++;
		}
	}
	char *back = nullptr;

	a.rest = GetNextToken(after, &back);
	// The foreground is already recorded at this point, so a lone colour still takes effect
	// alongside the message.
	if (back == nullptr)
	{
		tarq_msg(ERR, parser_name, "Color Style called with incomplete color argument.");
		return;
	}
	set_text(&ps->back_color_name, back);
	STYLE_RECORD(ps, has_color_back, 1);
}

void parse_min_max_window_size(opt_ctx &a, bool is_max)
{
	window_style *ps = a.ps;
	int v1;
	int v2;
	int u1;
	int u2;
	int w;
	int h;
	char *tok = PeekToken(a.rest, nullptr);
	// A size may be written as one word such as 100x200 or as two words. The form decides how many
	// tokens are skipped once the values are read.
	bool is_pair = (tok != nullptr && strchr(tok, 'x') != nullptr);

	if (GetTwoArguments(a.rest, &v1, &v2, &u1, &u2) != 2)
	{
		// Without two usable values the limit becomes the widest one, 0 or 32767. rest is not
		// moved, so a bad word is left for the option loop to report.
		w = h = is_max ? 32767 : 0;
	}
	else
	{
		a.rest = SkipNTokens(a.rest, is_pair ? 1 : 2);
		w = ApplyUnit(v1, u1);
		h = ApplyUnit(v2, u2);
	}
	if (is_max)
	{
		// After the units are applied, a maximum of 50 is raised to 100, while 0, a negative value
		// or one above 32767 becomes 32767.
		w = (w <= 0 || w > 32767) ? 32767 : (w < 100) ? 100 : w;
		h = (h <= 0 || h > 32767) ? 32767 : (h < 100) ? 100 : h;
		ps->max_window_width = w;
		ps->max_window_height = h;
		STYLE_RECORD(ps, has_max_window_size, 1);
	}
	else
	{
		// no larger than a window can be
		ps->min_window_width = (w < 0) ? 0 : (w > 32767) ? 32767 : w;
		// Minimum sizes have no floor of 100: a negative value becomes 0 and anything larger than
		// 32767 is cut to that.
		ps->min_window_height = (h < 0) ? 0 : (h > 32767) ? 32767 : h;
		STYLE_RECORD(ps, has_min_window_size, 1);
	}
}

void parse_penalties(opt_ctx &a)
{
	float p[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
	int n = 0;
	bool is_bad = false;
	char *orig = a.rest;

	// A negated option or one without arguments skips the reading and ends with the defaults.
	// Arguments after a negated option stay in rest.
	if (a.on && a.rest != nullptr && PeekToken(a.rest, nullptr) != nullptr)
	{
		n = sscanf(a.rest, "%f %f %f %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
		// sscanf returns EOF, a negative number, when the text ends before the first conversion,
		// and n is used as a count below.
		n = (n < 0) ? 0 : n;
		for (int i = 0; i < n; i++)
		{
			// sscanf does not tell where it stopped, so one token is skipped for each number it
			// read.
			PeekToken(a.rest, &a.rest);
			is_bad |= (p[i] < 0.0f);
		}
	}
	if (is_bad)
	{
		// A single negative value rejects the whole option after its arguments were consumed, and
		// the style keeps the penalties it had.
		tarq_msg(ERR, parser_name, "Bad argument to MinOverlapPlacementPenalties: %s", orig);
		return;
	}
	pl_penalty_struct *pp = &a.ps->pl_penalty;
	// Maps argument positions to fields. The order of this list is the order in which the user
	// writes the penalties.
	float *fields[] = {&pp->normal, &pp->ontop, &pp->icon, &pp->sticky, &pp->below, &pp->strut};

	*pp = default_pl_penalty;
	for (int i = 0; i < n; i++)
	{
		*fields[i] = p[i];
	}
	STYLE_RECORD(a.ps, has_placement_penalty, 1);
}

void parse_percent_penalties(opt_ctx &a)
{
	int p[4] = {-1, -1, -1, -1};
	int n = 0;
	bool is_bad = false;
	char *orig = a.rest;

	if (a.on && a.rest != nullptr && PeekToken(a.rest, nullptr) != nullptr)
	{
		// Unlike the sscanf in parse_penalties, this call moves rest itself, so the loop below
		// just checks the signs.
		n = GetIntegerArguments(a.rest, &a.rest, p, 4);
		for (int i = 0; i < n; i++)
		{
			is_bad |= (p[i] < 0);
		}
	}
	if (is_bad)
	{
		tarq_msg(ERR, parser_name, "Bad argument to MinOverlapPercentPlacementPenalties: %s", orig);
		return;
	}
	pl_percent_penalty_struct *pp = &a.ps->pl_percent_penalty;
	// The arguments come in the order 99, 95, 85, 75. A call with two numbers replaces p99 and p95
	// and keeps the defaults for p85 and p75.
	int *fields[] = {&pp->p99, &pp->p95, &pp->p85, &pp->p75};

	*pp = default_pl_percent_penalty;
	for (int i = 0; i < n; i++)
	{
		*fields[i] = p[i];
	}
	STYLE_RECORD(a.ps, has_placement_percentage_penalty, 1);
}

void parse_start_shaded(opt_ctx &a)
{
	char *token = take_token(a);

	if (token != nullptr)
	{
		int dir = gravity_parse_dir_argument(token, nullptr, DIR_NONE);

		// Compass directions are accepted as 0 to 7. Other results, including the DIR_NONE passed
		// as the default, lead to the message and leave the stored direction alone.
		if (dir >= 0 && dir <= 7)
		{
			a.ps->flags.start_shaded_dir = (unsigned)dir;
		}
		else
		{
			tarq_msg(ERR, parser_name, "Option: %s is not valid with StartShaded", token);
		}
		free(token);
	}
	else
	{
		a.ps->flags.start_shaded_dir = 0;
	}
	// Recorded after a bad direction too, so the window still starts shaded, with the direction
	// already in the style.
	STYLE_RECORD(a.ps, do_start_shaded, a.on);
}

void parse_starts_on_desk(opt_ctx &a)
{
	int desk;

	// Passing a null pointer for the rest keeps a.rest in place, so the message below can show the
	// rejected text. The number is consumed separately.
	if (GetIntegerArguments(a.rest, nullptr, &desk, 1) == 1)
	{
		PeekToken(a.rest, &a.rest);
		a.ps->start_desk = style_start_number(desk);
		STYLE_RECORD(a.ps, use_start_on_desk, 1);
	}
	else
	{
		tarq_msg(ERR, parser_name, "bad StartsOnDesk arg: %s", a.rest != nullptr ? a.rest : "");
	}
}

void parse_starts_on_page(opt_ctx &a)
{
	int v[3];
	char *orig = a.rest;
	int n = GetIntegerArguments(a.rest, &a.rest, v, 3);

	if (n == 0)
	{
		tarq_msg(ERR, parser_name, "bad StartsOnPage args: %s", orig != nullptr ? orig : "");
		return;
	}
	// One number is a desk, two are a page, and three are a desk followed by a page. With "1 2 0"
	// the style stores desk 2, page x 3 and page y 1, since style_start_number adds one to numbers
	// from zero up.
	if (n == 1 || n == 3)
	{
		a.ps->start_desk = style_start_number(v[0]);
	}
	if (n == 3)
	{
		a.ps->start_page_x = style_start_number(v[1]);
		a.ps->start_page_y = style_start_number(v[2]);
	}
	else if (n == 2)
	{
		a.ps->start_page_x = style_start_number(v[0]);
		a.ps->start_page_y = style_start_number(v[1]);
	}
	// The same flag covers a page without a desk. In that case start_desk is not written and keeps
	// its earlier value.
	STYLE_RECORD(a.ps, use_start_on_desk, 1);
}

void parse_layer(opt_ctx &a)
{
	int n = -1;

	// An explicit negative number is reported, while Layer without a number quietly withdraws the
	// layer through the branch below.
	if (read_int(a, &n) == 1 && n < 0)
	{
		tarq_msg(ERR, parser_name, "Layer must be positive or zero.");
	}
	if (n < 0)
	{
		a.ps->layer = -9;
		STYLE_RECORD(a.ps, use_layer, 0);
	}
	else
	{
		a.ps->layer = n;
		STYLE_RECORD(a.ps, use_layer, 1);
	}
}

void parse_snap_attraction(opt_ctx &a)
{
	int proximity = 0;
	// 3 is the value of All in the table below, so a bare distance attracts to the same things as
	// the word All.
	int mode = 3;
	int n;

	if (read_int(a, &n) == 1)
	{
		if (n >= 0)
		{
			proximity = n;
		}
		// With a distance of 0 no words are read, and any that follow stay in rest. A negative
		// distance keeps proximity at 0 but still reads the words.
		if (n != 0)
		{
			static const struct
			{
				const char *word;
				int kind;
			} kinds[] = {{"All", 3}, {"None", 0}, {"SameType", 4}, {"Icons", 2}, {"Windows", 1}};
			static const struct
			{
				const char *word;
				int bit;
			} screens[] = {{"Screen", 8}, {"ScreenWindows", 16}, {"ScreenIcons", 32}, {"ScreenAll", 64}};
			char *word = take_token(a);

			for (const auto &k : kinds)
			{
				if (word != nullptr && strcasecmp(word, k.word) == 0)
				{
					mode = k.kind;
					free(word);
					// The next word is fetched only after a match. Otherwise the same word goes on
					// to the screen table, which makes the first word optional.
					word = take_token(a);
					break;
				}
			}
			for (const auto &s : screens)
			{
				if (word != nullptr && strcasecmp(word, s.word) == 0)
				{
					// The screen values are separate bits above the kinds, so adding combines
					// them: "10 SameType Screen" gives 4 + 8 = 12, and "10 Screen" gives 3 + 8 =
					// 11.
					mode += s.bit;
					break;
				}
			}
			free(word);
		}
	}
	a.ps->snap_attraction.proximity = proximity;
	a.ps->snap_attraction.mode = mode;
	STYLE_RECORD(a.ps, has_snap_attraction, 1);
}

void parse_snap_grid(opt_ctx &a)
{
	int v[2];

	// Both numbers are needed; with one or none the grid becomes 1 by 1, whatever was read.
	if (GetIntegerArguments(a.rest, &a.rest, v, 2) < 2)
	{
		v[0] = v[1] = 1;
	}
	// Negative steps become 1, while 0 is stored as given.
	a.ps->snap_grid_x = (v[0] < 0) ? 1 : v[0];
	a.ps->snap_grid_y = (v[1] < 0) ? 1 : v[1];
	STYLE_RECORD(a.ps, has_snap_grid, 1);
}

void parse_edge_move_resistance(opt_ctx &a)
{
	int v[2] = {0, 0};
	int n = GetIntegerArguments(a.rest, &a.rest, v, 2);

	if (n == 0)
	{
		v[0] = v[1] = 0;
	}
	else if (n == 1)
	{
		v[1] = 0;
	}
	a.ps->edge_resistance_move = (v[0] < 0) ? 0 : v[0];
	a.ps->edge_resistance_xinerama_move = (v[1] < 0) ? 0 : v[1];
	// The two flags follow the count of numbers. With one number the first resistance is set and
	// the second is recorded as not given; with none both are withdrawn.
	STYLE_RECORD(a.ps, has_edge_resistance_move, (n >= 1) ? 1 : 0);
	STYLE_RECORD(a.ps, has_edge_resistance_xinerama_move, (n == 2) ? 1 : 0);
}

void parse_state(opt_ctx &a)
{
	int n;

	// The range keeps the shift below within a 32 bit unsigned value. The text is not consumed
	// yet, so the message can still show it.
	if (GetIntegerArguments(a.rest, nullptr, &n, 1) == 1 && n >= 0 && n <= 31)
	{
		unsigned bit = 1u << n;

		PeekToken(a.rest, &a.rest);
		if (a.on)
		{
			a.ps->flags.common.user_states |= bit;
		}
		else
		{
			a.ps->flags.common.user_states &= ~bit;
		}
		// Marks just the named state, so State 3 touches the bit with value 8 and leaves the other
		// states of the style undecided.
		a.ps->flag_mask.common.user_states |= bit;
		a.ps->change_mask.common.user_states |= bit;
	}
	else
	{
		tarq_msg(ERR, parser_name, "bad State arg: %s", a.rest != nullptr ? a.rest : "");
	}
}

void parse_use_style(opt_ctx &a)
{
	char *name = take_token(a);
	bool is_found = false;

	if (name == nullptr)
	{
		tarq_msg(ERR, parser_name, "UseStyle needs an argument");
		return;
	}
	for (window_style *s = style_list_first(); s != nullptr; s = s->next)
	{
		// Compares the whole name without regard to case and does not treat it as a pattern, so a
		// style called "*" is found only by asking for "*".
		if (s->id.flags.has_name && s->id.name != nullptr && strcasecmp(s->id.name, name) == 0)
		{
			// The search goes on after a match, because several entries in the list can have the
			// same name; they are merged in list order. The entry being built by __style_command
			// is not in the list yet, so it cannot be merged into itself.
			merge_styles(a.ps, s, 1);
			is_found = true;
		}
	}
	if (!is_found)
	{
		tarq_msg(ERR, parser_name, "UseStyle: %s style not found", name);
	}
	free(name);
}

void parse_move_by_program_method(opt_ctx &a)
{
	// The position of a word is the value stored in ws_cr_motion_method, so the order must not
	// change. With no known word the value is 0, the same as AutoDetect.
	static const char *const methods[] = {"AutoDetect", "UseGravity", "IgnoreGravity", nullptr};
	char *next;
	int index = GetTokenIndex(a.rest, methods, 0, &next);

	if (index >= 0)
	{
		a.rest = next;
	}
	STYLE_RECORD(a.ps, ws_cr_motion_method, (index >= 0) ? index : 0);
}

void parse_icon_relief(opt_ctx &a, bool is_title)
{
	int n = 2;

	// The preset 2 is the relief of an option without a number. Negative values down to -50 are
	// allowed, unlike for the padding, which starts at 0.
	read_int(a, &n);
	n = clamp(n, -50, 50);
	if (is_title)
	{
		a.ps->icon_title_relief = n;
		STYLE_RECORD(a.ps, has_icon_title_relief, 1);
	}
	else
	{
		a.ps->icon_background_relief = n;
		STYLE_RECORD(a.ps, has_icon_background_relief, 1);
	}
}

// The old whole-policy keywords.
void old_policy(opt_ctx &a, int policy)
{
	style_set_old_focus_policy(a.ps, policy);
}

void record_sticky(window_style *ps, int v)
{
	STYLE_RECORD(ps, common.is_sticky_across_pages, v);
	STYLE_RECORD(ps, common.is_sticky_across_desks, v);
}

void record_sticky_icon(window_style *ps, int v)
{
	STYLE_RECORD(ps, common.s.is_icon_sticky_across_pages, v);
	STYLE_RECORD(ps, common.s.is_icon_sticky_across_desks, v);
}

// Shortens the member path for the focus rows. It works inside STYLE_RECORD because the macro
// takes a member path as its argument, and it is undefined again after the table.
#define FP common.s.focus_policy
// Builds a table row from a keyword and a statement. The lambda captures nothing, so it converts
// to a plain opt_handler, and the variadic part lets the statement contain commas.
#define ROW(kw, ...) {kw, [](opt_ctx &a) { (void)a; __VA_ARGS__; }}
// For options that store one value. Opposite keywords share a member and pass a.on or !a.on, so
// "!Title" and "NOTITLE" both set has_no_title. Rows with a constant value ignore negation.
#define BIT(kw, field, value) ROW(kw, STYLE_RECORD(a.ps, field, (value)))
// A short number stored in the style, with its has-flag set when the number was there.
#define SHORT_ROW(kw, member, flag) \
	ROW(kw, { \
		int n; \
		int has = read_int(a, &n); \
		if (has) \
		{ \
			a.ps->member = (short)n; \
		} \
		STYLE_RECORD(a.ps, flag, has); \
	})

// A width in pixels: stored like a short number, and a number no width can be is reported.
#define WIDTH_ROW(kw, member, flag) \
	ROW(kw, { \
		int n; \
		int has = read_int(a, &n); \
		if (has) \
		{ \
			if (n < 0 || n > SHRT_MAX) \
			{ \
				tarq_msg(ERR, parser_name, "%s needs a width from 0 to %d: %d", kw, SHRT_MAX, n); \
			} \
			a.ps->member = (short)n; \
		} \
		STYLE_RECORD(a.ps, flag, has); \
	})

// Every option keyword with its branch; matched as a whole word without regard to case.
const struct
{
	const char *keyword;
	opt_handler handle;
} style_options[] = {
	// Decoration and title.
	BIT("Title", has_no_title, !a.on),
	BIT("NOTITLE", has_no_title, a.on),
	BIT("TitleAtTop", common.title_dir, 0),
	BIT("TitleAtRight", common.title_dir, 1),
	BIT("TitleAtBottom", common.title_dir, 2),
	BIT("TitleAtLeft", common.title_dir, 3),
	BIT("TopTitleRotated", common.s.is_top_title_rotated, a.on),
	BIT("TopTitleNotRotated", common.s.is_top_title_rotated, !a.on),
	BIT("BottomTitleRotated", common.s.is_bottom_title_rotated, a.on),
	BIT("BottomTitleNotRotated", common.s.is_bottom_title_rotated, !a.on),
	BIT("LeftTitleRotatedCW", common.s.is_left_title_rotated_cw, a.on),
	BIT("LeftTitleRotatedCCW", common.s.is_left_title_rotated_cw, !a.on),
	BIT("RightTitleRotatedCW", common.s.is_right_title_rotated_cw, a.on),
	BIT("RightTitleRotatedCCW", common.s.is_right_title_rotated_cw, !a.on),
	BIT("UseTitleDecorRotation", common.s.use_title_decor_rotation, a.on),
	BIT("StippledTitle", common.s.has_stippled_title, a.on),
	BIT("StippledTitleOff", common.s.has_stippled_title, !a.on),
	BIT("StickyStippledTitle", common.s.has_no_sticky_stippled_title, !a.on),
	BIT("IndexedWindowName", common.s.use_indexed_window_name, a.on),
	BIT("ExactWindowName", common.s.use_indexed_window_name, !a.on),
	ROW("UseDecor", {
		char *name = take_token(a);
		set_text(&a.ps->decor_name, name);
		STYLE_RECORD(a.ps, has_decor, name != nullptr);
	}),
	BIT("MwmDecor", has_mwm_decor, a.on),
	BIT("NODECORHINT", has_mwm_decor, !a.on),
	BIT("MwmFunctions", has_mwm_functions, a.on),
	BIT("NOFUNCHINT", has_mwm_functions, !a.on),
	BIT("MwmBorder", common.s.has_mwm_border, a.on),
	BIT("TARQBORDER", common.s.has_mwm_border, !a.on),
	BIT("MwmButtons", common.s.has_mwm_buttons, a.on),
	BIT("TARQBUTTONS", common.s.has_mwm_buttons, !a.on),
	BIT("HintOverride", common.s.has_mwm_override, a.on),
	BIT("NOOVERRIDE", common.s.has_mwm_override, !a.on),
	BIT("OLDECOR", has_ol_decor, a.on),
	BIT("NOOLDECOR", has_ol_decor, !a.on),
	BIT("DecorateTransient", do_decorate_transient, a.on),
	BIT("NakedTransient", do_decorate_transient, !a.on),
	BIT("DepressableBorder", common.s.has_depressable_border, a.on),
	BIT("FirmBorder", common.s.has_depressable_border, !a.on),
	ROW("Button", a.rest = style_parse_button_style(a.ps, a.rest, a.on)),
	ROW("NoButton", a.rest = style_parse_button_style(a.ps, a.rest, !a.on)),

	// Borders and handles.
	WIDTH_ROW("BorderWidth", border_width, has_border_width),
	WIDTH_ROW("HandleWidth", handle_width, has_handle_width),
	BIT("Handles", has_no_handles, !a.on),
	BIT("NOHANDLES", has_no_handles, a.on),
	BIT("Borders", common.has_no_border, !a.on),

	// Colours, colorsets, fonts and frame attributes.
	ROW("ForeColor", if (color_option(a, &a.ps->fore_color_name, parser_name, "ForeColor Style needs color argument")) {
		STYLE_RECORD(a.ps, has_color_fore, 1);
		// Needed for the same reason as in parse_color: a colorset left in use would hide the
		// named colour.
		STYLE_RECORD(a.ps, use_colorset, 0);
	}),
	ROW("BackColor", if (color_option(a, &a.ps->back_color_name, "style_parse_on_estyle_option", "Style BackColor requires color argument")) {
		STYLE_RECORD(a.ps, has_color_back, 1);
		STYLE_RECORD(a.ps, use_colorset, 0);
	}),
	ROW("Color", parse_color(a)),
	ROW("HilightFore", if (color_option(a, &a.ps->fore_color_name_hi, parser_name, "HilightFore Style needs color argument")) {
		STYLE_RECORD(a.ps, has_color_fore_hi, 1);
		STYLE_RECORD(a.ps, use_colorset_hi, 0);
	}),
	ROW("HilightBack", if (color_option(a, &a.ps->back_color_name_hi, parser_name, "HilightBack Style needs color argument")) {
		STYLE_RECORD(a.ps, has_color_back_hi, 1);
		STYLE_RECORD(a.ps, use_colorset_hi, 0);
	}),
	ROW("ColorSet", STYLE_RECORD(a.ps, use_colorset, read_colorset(a, &a.ps->colorset))),
	ROW("HilightColorset", STYLE_RECORD(a.ps, use_colorset_hi, read_colorset(a, &a.ps->colorset_hi))),
	ROW("BorderColorset", STYLE_RECORD(a.ps, use_border_colorset, read_colorset(a, &a.ps->border_colorset))),
	ROW("HilightBorderColorset",
		STYLE_RECORD(a.ps, use_border_colorset_hi, read_colorset(a, &a.ps->border_colorset_hi))),
	ROW("Font", {
		char *name = take_token(a);
		set_text(&a.ps->window_font, name);
		STYLE_RECORD(a.ps, common.has_window_font, name != nullptr);
	}),
	BIT("BackingStore", use_backing_store, 1),
	BIT("BackingStoreOff", use_backing_store, 2),
	BIT("BackingStoreWindowDefault", use_backing_store, 0),
	BIT("SaveUnder", do_save_under, a.on),
	BIT("SaveUnderOff", do_save_under, !a.on),
	BIT("ParentalRelativity", use_parent_relative, a.on),
	BIT("Opacity", use_parent_relative, !a.on),

	// Placement.
	BIT("ManualPlacement", placement_mode, 0),
	BIT("TileManualPlacement", placement_mode, 1),
	BIT("MinOverlapPercentPlacement", placement_mode, 3),
	BIT("CascadePlacement", placement_mode, 4),
	BIT("TileCascadePlacement", placement_mode, 5),
	BIT("MinOverlapPlacement", placement_mode, 7),
	ROW("PositionPlacement", {
		STYLE_RECORD(a.ps, placement_mode, 8);
		set_text(&a.ps->pl_position_string, take_all(a));
		STYLE_RECORD(a.ps, has_placement_position_string, 1);
	}),
	ROW("SMARTPLACEMENT", placement_bit(a.ps, 1, true)),
	ROW("DumbPlacement", placement_bit(a.ps, 1, false)),
	ROW("CLEVERPLACEMENT", placement_bit(a.ps, 2, true)),
	ROW("CleverPlacementOff", placement_bit(a.ps, 2, false)),
	ROW("RANDOMPLACEMENT", placement_bit(a.ps, 4, true)),
	ROW("ACTIVEPLACEMENT", placement_bit(a.ps, 4, false)),
	BIT("ManualPlacementHonorsStartsOnPage", manual_placement_honors_starts_on_page, a.on),
	BIT("ManualPlacementIgnoresStartsOnPage", manual_placement_honors_starts_on_page, !a.on),
	BIT("ACTIVEPLACEMENTHONORSSTARTSONPAGE", manual_placement_honors_starts_on_page, a.on),
	BIT("ACTIVEPLACEMENTIGNORESSTARTSONPAGE", manual_placement_honors_starts_on_page, !a.on),
	BIT("CaptureHonorsStartsOnPage", capture_honors_starts_on_page, a.on),
	BIT("CaptureIgnoresStartsonPage", capture_honors_starts_on_page, !a.on),
	BIT("RECAPTUREHONORSSTARTSONPAGE", recapture_honors_starts_on_page, a.on),
	BIT("RECAPTUREIGNORESSTARTSONPAGE", recapture_honors_starts_on_page, !a.on),
	BIT("NoPPosition", use_no_pposition, a.on),
	BIT("UsePPosition", use_no_pposition, !a.on),
	BIT("NoUSPosition", use_no_usposition, a.on),
	BIT("UseUSPosition", use_no_usposition, !a.on),
	BIT("NoTransientPPosition", use_no_transient_pposition, a.on),
	BIT("UseTransientPPosition", use_no_transient_pposition, !a.on),
	BIT("NoTransientUSPosition", use_no_transient_usposition, a.on),
	BIT("UseTransientUSPosition", use_no_transient_usposition, !a.on),
	ROW("MinOverlapPlacementPenalties", parse_penalties(a)),
	ROW("MinOverlapPercentPlacementPenalties", parse_percent_penalties(a)),

	// Start states.
	BIT("StartIconic", do_start_iconic, a.on),
	BIT("StartNormal", do_start_iconic, !a.on),
	BIT("STARTSLOWERED", do_start_lowered, a.on),
	BIT("STARTSRAISED", do_start_lowered, !a.on),
	ROW("StartShaded", parse_start_shaded(a)),
	ROW("STARTSONDESK", parse_starts_on_desk(a)),
	ROW("STARTSONPAGE", parse_starts_on_page(a)),
	BIT("STARTSONPAGEINCLUDESTRANSIENTS", use_start_on_page_for_transient, a.on),
	BIT("STARTSONPAGEIGNORESTRANSIENTS", use_start_on_page_for_transient, !a.on),
	ROW("StartsOnScreen", {
		char *token = PeekToken(a.rest, nullptr);
		if (token != nullptr)
		{
			a.ps->start_screen = TScreenGetScreenArgument(token, 'c');
			// Consumed once the screen has been worked out from token, which is a peeked pointer
			// and not a copy.
			PeekToken(a.rest, &a.rest);
		}
		STYLE_RECORD(a.ps, use_start_on_screen, token != nullptr);
	}),
	BIT("STARTSANYWHERE", use_start_on_desk, 0),
	BIT("SkipMapping", common.s.do_not_show_on_map, a.on),
	BIT("ShowMapping", common.s.do_not_show_on_map, !a.on),
	ROW("InitialMapCommand", {
		set_text(&a.ps->initial_map_command_string, take_all(a));
		a.ps->flags.has_initial_map_command_string = a.on;
		a.ps->flag_mask.has_initial_map_command_string = a.on;
		a.ps->change_mask.has_initial_map_command_string = 1;
	}),

	// Stacking and layers.
	ROW("Layer", parse_layer(a)),
	ROW("StaysOnTop", {
		a.ps->layer = a.on ? Scr.TopLayer : Scr.DefaultLayer;
		STYLE_RECORD(a.ps, use_layer, 1);
	}),
	ROW("StaysOnBottom", {
		a.ps->layer = a.on ? Scr.BottomLayer : Scr.DefaultLayer;
		STYLE_RECORD(a.ps, use_layer, 1);
	}),
	ROW("StaysPut", {
		a.ps->layer = Scr.DefaultLayer;
		STYLE_RECORD(a.ps, use_layer, 1);
	}),
	BIT("RAISETRANSIENT", common.s.do_raise_transient, a.on),
	BIT("DONTRAISETRANSIENT", common.s.do_raise_transient, !a.on),
	BIT("LOWERTRANSIENT", common.s.do_lower_transient, a.on),
	BIT("DONTLOWERTRANSIENT", common.s.do_lower_transient, !a.on),
	BIT("StackTransientParent", common.s.do_stack_transient_parent, a.on),
	BIT("DontStackTransientParent", common.s.do_stack_transient_parent, !a.on),
	BIT("AllowRestack", common.s.do_ignore_restack, !a.on),
	BIT("IgnoreRestack", common.s.do_ignore_restack, a.on),

	// Sizes and positions.
	ROW("MinWindowSize", parse_min_max_window_size(a, false)),
	ROW("MaxWindowSize", parse_min_max_window_size(a, true)),
	BIT("FixedPosition", common.s.is_fixed, a.on),
	BIT("FixedUSPosition", common.s.is_fixed, a.on),
	BIT("VariablePosition", common.s.is_fixed, !a.on),
	BIT("VariableUSPosition", common.s.is_fixed, !a.on),
	BIT("FixedPPosition", common.s.is_fixed_ppos, a.on),
	BIT("VariablePPosition", common.s.is_fixed_ppos, !a.on),
	BIT("FixedSize", common.s.is_size_fixed, a.on),
	BIT("FixedUSSize", common.s.is_size_fixed, a.on),
	BIT("VariableSize", common.s.is_size_fixed, !a.on),
	BIT("VariableUSSize", common.s.is_size_fixed, !a.on),
	BIT("FixedPSize", common.s.is_psize_fixed, a.on),
	BIT("VariablePSize", common.s.is_psize_fixed, !a.on),
	BIT("RESIZEHINTOVERRIDE", common.s.has_override_size, a.on),
	BIT("NORESIZEOVERRIDE", common.s.has_override_size, !a.on),
	BIT("NORESIZEHINTOVERRIDE", common.s.has_override_size, !a.on),
	BIT("AllowMaximizeFixedSize", common.s.is_maximize_fixed_size_disallowed, !a.on),
	ROW("MoveByProgramMethod", parse_move_by_program_method(a)),

	// Window-manager behaviour.
	ROW("Sticky", record_sticky(a.ps, a.on)),
	ROW("Slippery", record_sticky(a.ps, !a.on)),
	BIT("StickyAcrossPages", common.is_sticky_across_pages, a.on),
	BIT("StickyAcrossDesks", common.is_sticky_across_desks, a.on),
	BIT("Closable", common.s.is_unclosable, !a.on),
	BIT("Iconifiable", common.s.is_uniconifiable, !a.on),
	BIT("Maximizable", common.s.is_unmaximizable, !a.on),
	BIT("CirculateSkip", common.s.do_circulate_skip, a.on),
	BIT("CirculateHit", common.s.do_circulate_skip, !a.on),
	BIT("CirculateSkipIcon", common.s.do_circulate_skip_icon, a.on),
	BIT("CirculateHitIcon", common.s.do_circulate_skip_icon, !a.on),
	BIT("CirculateSkipShaded", common.s.do_circulate_skip_shaded, a.on),
	BIT("CirculateHitShaded", common.s.do_circulate_skip_shaded, !a.on),
	BIT("WindowListSkip", common.s.do_window_list_skip, a.on),
	BIT("WindowListHit", common.s.do_window_list_skip, !a.on),
	BIT("IconifyWindowGroups", common.s.do_iconify_window_groups, a.on),
	BIT("IconifyWindowGroupsOff", common.s.do_iconify_window_groups, !a.on),
	BIT("KeepWindowGroupsOnDesk", common.s.do_use_window_group_hint, a.on),
	BIT("ScatterWindowGroups", common.s.do_use_window_group_hint, !a.on),
	BIT("ResizeOpaque", common.s.do_resize_opaque, a.on),
	BIT("ResizeOutline", common.s.do_resize_opaque, !a.on),
	BIT("WindowShadeShrinks", common.s.do_shrink_windowshade, a.on),
	BIT("WindowShadeScrolls", common.s.do_shrink_windowshade, !a.on),
	BIT("WindowShadeLazy", common.s.windowshade_laziness, 0),
	BIT("WindowShadeAlwaysLazy", common.s.windowshade_laziness, 1),
	BIT("WindowShadeBusy", common.s.windowshade_laziness, 2),
	ROW("WindowShadeSteps", {
		int n;
		int unit = 0;
		if (GetOnePercentArgument(a.rest, &n, &unit) == 1)
		{
			// The sign keeps the two units apart in one field: 25 with unit 100 is stored as -25,
			// and with another unit as 25.
			a.ps->shade_anim_steps = (unit == 100) ? -n : n;
			PeekToken(a.rest, &a.rest);
		}
		else
		{
			a.ps->shade_anim_steps = 0;
		}
		STYLE_RECORD(a.ps, has_window_shade_steps, 1);
	}),
	ROW("SnapAttraction", parse_snap_attraction(a)),
	ROW("SnapGrid", parse_snap_grid(a)),
	ROW("EdgeMoveResistance", parse_edge_move_resistance(a)),
	SHORT_ROW("EdgeMoveDelay", edge_delay_ms_move, has_edge_delay_ms_move),
	SHORT_ROW("EdgeResizeDelay", edge_delay_ms_resize, has_edge_delay_ms_resize),
	ROW("State", parse_state(a)),
	BIT("Unmanaged", is_unmanaged, a.on),
	ROW("UseStyle", parse_use_style(a)),
	BIT("GNOMEIgnoreHints", common.s.do_ignore_gnome_hints, a.on),
	BIT("GNOMEUseHints", common.s.do_ignore_gnome_hints, !a.on),

	// Older focus options.
	ROW("ClickToFocusPassesClick", {
		STYLE_RECORD(a.ps, FP.do_pass_focus_click, a.on);
		STYLE_RECORD(a.ps, FP.do_pass_raise_click, a.on);
	}),
	ROW("ClickToFocusPassesClickOff", {
		STYLE_RECORD(a.ps, FP.do_pass_focus_click, !a.on);
		STYLE_RECORD(a.ps, FP.do_pass_raise_click, !a.on);
	}),
	ROW("ClickToFocusRaises", {
		STYLE_RECORD(a.ps, FP.do_raise_focused_click.client, a.on);
		STYLE_RECORD(a.ps, FP.do_raise_unfocused_click.client, a.on);
	}),
	ROW("ClickToFocusRaisesOff", {
		STYLE_RECORD(a.ps, FP.do_raise_focused_click.client, !a.on);
		STYLE_RECORD(a.ps, FP.do_raise_unfocused_click.client, !a.on);
	}),
	ROW("MouseFocusClickRaises", {
		STYLE_RECORD(a.ps, FP.do_raise_focused_click.client, a.on);
		STYLE_RECORD(a.ps, FP.do_raise_unfocused_click.client, a.on);
	}),
	ROW("MouseFocusClickRaisesOff", {
		STYLE_RECORD(a.ps, FP.do_raise_focused_click.client, !a.on);
		STYLE_RECORD(a.ps, FP.do_raise_unfocused_click.client, !a.on);
	}),
	BIT("GrabFocus", FP.do_open_grabs_focus, a.on),
	BIT("GrabFocusOff", FP.do_open_grabs_focus, !a.on),
	BIT("GrabFocusTransient", FP.do_open_grabs_focus_transient, a.on),
	BIT("GrabFocusTransientOff", FP.do_open_grabs_focus_transient, !a.on),
	BIT("Lenience", FP.is_lenient, a.on),
	BIT("NOLENIENCE", FP.is_lenient, !a.on),
	ROW("ClickToFocus", old_policy(a, 0)),
	ROW("MouseFocus", old_policy(a, 1)),
	ROW("FocusFollowsMouse", old_policy(a, 1)),
	ROW("SloppyFocus", old_policy(a, 2)),
	ROW("NeverFocus", old_policy(a, 3)),

	// Icons.
	ROW("Icon", {
		if (a.on)
		{
			char *name = take_token(a);
			set_text(&a.ps->icon_name, name);
			STYLE_RECORD(a.ps, has_icon, name != nullptr);
			// Naming an icon also lifts an earlier suppression, so the last of Icon and NOICON in
			// an entry decides.
			STYLE_RECORD(a.ps, common.s.is_icon_suppressed, 0);
		}
		else
		{
			// "!Icon" suppresses the icon without reading a name, and an icon name stored earlier
			// stays in the entry.
			STYLE_RECORD(a.ps, common.s.is_icon_suppressed, 1);
		}
	}),
	BIT("NOICON", common.s.is_icon_suppressed, a.on),
	ROW("MiniIcon", {
		char *name = take_token(a);
		if (name == nullptr)
		{
			// Without a name the earlier mini icon stays, in contrast to Icon and IconFont, which
			// clear their text and withdraw the flag.
			tarq_msg(ERR, parser_name, "MiniIcon Style requires an Argument");
		}
		else
		{
			set_text(&a.ps->mini_icon_name, name);
			STYLE_RECORD(a.ps, has_mini_icon, 1);
		}
	}),
	ROW("IconFont", {
		char *name = take_token(a);
		set_text(&a.ps->icon_font, name);
		STYLE_RECORD(a.ps, common.has_icon_font, name != nullptr);
	}),
	BIT("IconTitle", common.s.has_no_icon_title, !a.on),
	BIT("NoIconTitle", common.s.has_no_icon_title, a.on),
	BIT("IndexedIconName", common.s.use_indexed_icon_name, a.on),
	BIT("ExactIconName", common.s.use_indexed_icon_name, !a.on),
	BIT("StippledIconTitle", common.s.has_stippled_icon_title, a.on),
	BIT("StickyStippledIconTitle", common.s.has_no_sticky_stippled_icon_title, !a.on),
	ROW("IconTitleColorset",
		STYLE_RECORD(a.ps, use_icon_title_colorset, read_colorset(a, &a.ps->icon_title_colorset))),
	ROW("HilightIconTitleColorset",
		STYLE_RECORD(a.ps, use_icon_title_colorset_hi, read_colorset(a, &a.ps->icon_title_colorset_hi))),
	ROW("IconBackgroundColorset",
		STYLE_RECORD(a.ps, use_icon_background_colorset, read_colorset(a, &a.ps->icon_background_colorset))),
	ROW("IconTitleRelief", parse_icon_relief(a, true)),
	ROW("IconBackgroundRelief", parse_icon_relief(a, false)),
	ROW("IconBackgroundPadding", {
		int n = 0;
		read_int(a, &n);
		a.ps->icon_background_padding = (unsigned)clamp(n, 0, 50);
		STYLE_RECORD(a.ps, has_icon_background_padding, 1);
	}),
	BIT("IconOverride", common.s.icon_override, 1),
	BIT("NoActiveIconOverride", common.s.icon_override, 0),
	BIT("NoIconOverride", common.s.icon_override, 2),
	BIT("UseIconPosition", common.s.use_icon_position_hint, a.on),
	BIT("NoIconPosition", common.s.use_icon_position_hint, !a.on),
	ROW("StickyIcon", record_sticky_icon(a.ps, a.on)),
	ROW("SlipperyIcon", record_sticky_icon(a.ps, !a.on)),
	BIT("StickyAcrossPagesIcon", common.s.is_icon_sticky_across_pages, a.on),
	BIT("StickyAcrossDesksIcon", common.s.is_icon_sticky_across_desks, a.on),
	ROW("IconSize", a.rest = style_parse_icon_size_style(a.token, a.rest, a.ps)),
	ROW("IconBox", a.rest = style_parse_icon_box_style(a.cur_ib, a.token, a.rest, a.ps)),
	ROW("ICONGRID", a.rest = style_parse_icon_grid_style(a.token, a.rest, a.ps, *a.cur_ib)),
	ROW("ICONFILL", a.rest = style_parse_icon_fill_style(a.token, a.rest, a.ps, *a.cur_ib)),
};

#undef SHORT_ROW
#undef WIDTH_ROW
#undef BIT
#undef ROW
#undef FP

} // namespace

char *style_parse_button_style(window_style *ps, char *button_string, int on)
{
	// The preset stays out of range, so a missing number ends in the message below.
	int button = -1;
	char *rest = button_string;

	GetIntegerArguments(button_string, &rest, &button, 1);
	// Button 0 is another way to write button 10, which uses the highest of the ten bits.
	if (button == 0)
	{
		button = 10;
	}
	if (button < 1 || button > 10)
	{
		tarq_msg(ERR, cmd_style_name, "Button and NoButton styles require an argument");
		return rest;
	}
	// Buttons count from 1 and bits from 0: button 3 has the value 4 and button 10 the value 512.
	unsigned bit = 1u << (button - 1);

	if (on)
	{
		// The style stores disabled buttons, so enabling clears the bit. The NoButton row passes
		// the opposite of on, which makes "!NoButton 3" enable button 3.
		ps->flags.is_button_disabled &= ~bit;
	}
	else
	{
		ps->flags.is_button_disabled |= bit;
	}
	// Marks a single button, so the options of an entry can set buttons one by one without
	// deciding the rest.
	ps->flag_mask.is_button_disabled |= bit;
	ps->change_mask.is_button_disabled |= bit;

	return rest;
}

int style_parse_one_style_option(char *token, char *rest, char **ret_rest, char *prefix, window_style *ps,
	icon_boxes **cur_ib)
{
	int found = 1;
	int on = 1;
	char *prefixed = nullptr;
	icon_boxes *own_ib = nullptr;

	if (cur_ib == nullptr)
	{
		// A caller without a current box still lets IconGrid and IconFill report that one is missing.
		cur_ib = &own_ib;
	}

	while (*token == '!')
	{
		// Each mark flips the sense, so "!!Title" means the same as Title.
		on = !on;
		token++;
	}
	// Negation marks are already gone here, so with the prefix FP, "!Lenient" becomes FPLenient
	// with on at 0. A token that starts with the prefix in either case is left alone.
	if (prefix != nullptr && *prefix != 0 && strncasecmp(token, prefix, strlen(prefix)) != 0)
	{
		// Copied to the heap because the concatenated text is not owned here. a.token points at
		// this copy, so it is freed after the handlers have run.
		prefixed = safestrdup(CatString3(prefix, token, nullptr));
		token = prefixed;
	}

	opt_ctx a = {token, rest, on, ps, cur_ib};
	char initial = (char)tolower((unsigned char)token[0]);

	// Catches an empty token as well, for instance when the option was nothing but "!".
	if (initial < 'a' || initial > 'z')
	{
		found = 0;
	}
	else if (initial == 'f' && tolower((unsigned char)token[1]) == 'p')
	{
		// Words starting with fp go to the policy parser alone; a miss there is not looked up in
		// the table. The three pointers are the values, the mask of set options and the mask of
		// changed ones.
		focus_policy_t *f = &ps->flags.common.s.focus_policy;
		focus_policy_t *m = &ps->flag_mask.common.s.focus_policy;
		focus_policy_t *c = &ps->change_mask.common.s.focus_policy;

		found = style_parse_focus_policy_style(token + 2, a.rest, &a.rest, !on, f, m, c);
	}
	else
	{
		found = 0;
		for (const auto &row : style_options)
		{
			// Whole words are compared, so the order of the rows does not matter as long as a
			// keyword appears once.
			if (strcasecmp(token, row.keyword) == 0)
			{
				row.handle(a);
				found = 1;
				break;
			}
		}
		// A fallback for words that the table does not know. rest is not passed on, so these
		// options take no arguments from it.
		if (!found && initial == 'e')
		{
			found = EWMH_CMD_Style(token, ps, on);
		}
	}
	if (ret_rest != nullptr)
	{
		*ret_rest = a.rest;
	}
	free(prefixed);

	return found;
}

namespace {

// The focus-policy keywords, in index order.
const char *const fpol_optlist[] = {"SortWindowlistByFocus", "FocusClickButtons", "FocusClickModifiers",
	"ClickRaisesFocused", "ClickDecorRaisesFocused", "ClickIconRaisesFocused", "ClickRaisesUnfocused",
	"ClickDecorRaisesUnfocused", "ClickIconRaisesUnfocused", "ClickToFocus", "ClickDecorToFocus", "ClickIconToFocus",
	"EnterToFocus", "LeaveToUnfocus", "FocusByProgram", "FocusByFunction", "FocusByFunctionWarpPointer", "Lenient",
	"PassFocusClick", "PassRaiseClick", "IgnoreFocusClickMotion", "IgnoreRaiseClickMotion", "AllowFocusClickFunction",
	"AllowRaiseClickFunction", "GrabFocus", "GrabFocusTransient", "OverrideGrabFocus", "ReleaseFocus",
	"ReleaseFocusTransient", "OverrideReleaseFocus", nullptr};

// Sets one single-bit option (index 3 and up) of the policy p to v.
void fpol_set_bit(focus_policy_t *p, int index, unsigned v)
{
	// The case numbers are positions in fpol_optlist: 3 is ClickRaisesFocused and 29 is
	// OverrideReleaseFocus. Inserting a keyword in the list means renumbering the cases here and
	// in style_parse_focus_policy_style.
	switch (index)
	{
	case 3: p->do_raise_focused_click.client = v; break;
	case 4: p->do_raise_focused_click.decor = v; break;
	case 5: p->do_raise_focused_click.icon = v; break;
	case 6: p->do_raise_unfocused_click.client = v; break;
	case 7: p->do_raise_unfocused_click.decor = v; break;
	case 8: p->do_raise_unfocused_click.icon = v; break;
	case 9: p->do_focus_click.client = v; break;
	case 10: p->do_focus_click.decor = v; break;
	case 11: p->do_focus_click.icon = v; break;
	case 12: p->do_focus_enter = v; break;
	case 13: p->do_unfocus_leave = v; break;
	case 14: p->do_focus_by_program = v; break;
	case 15: p->do_focus_by_function = v; break;
	case 16: p->do_warp_pointer_on_focus_func = v; break;
	case 17: p->is_lenient = v; break;
	case 18: p->do_pass_focus_click = v; break;
	case 19: p->do_pass_raise_click = v; break;
	case 20: p->do_ignore_focus_click_motion = v; break;
	case 21: p->do_ignore_raise_click_motion = v; break;
	case 22: p->do_allow_func_focus_click = v; break;
	case 23: p->do_allow_func_raise_click = v; break;
	case 24: p->do_open_grabs_focus = v; break;
	case 25: p->do_open_grabs_focus_transient = v; break;
	case 26: p->do_override_grab_focus = v; break;
	case 27: p->do_close_releases_focus = v; break;
	case 28: p->do_close_releases_focus_transient = v; break;
	case 29: p->do_override_release_focus = v; break;
	}
}

} // namespace

// option comes without its FP prefix. f receives the value, while m and c receive ones in the same
// place to mark the option as set and as changed. The return value is 0 for an unknown keyword or
// one that cannot be negated, which the option loop reports as a bad option.
int style_parse_focus_policy_style(char *option, char *rest, char **ret_rest, int is_reversed, focus_policy_t *f,
	focus_policy_t *m, focus_policy_t *c)
{
	unsigned val = is_reversed ? 0 : 1;
	int index;
	char *token = nullptr;

	if (ret_rest != nullptr)
	{
		*ret_rest = rest;
	}
	index = GetTokenIndex(option, fpol_optlist, 0, nullptr);
	if (index < 0)
	{
		return 0;
	}
	switch (index)
	{
	case 0:
		// The stored value runs against the sense of the keyword: the plain option gives 0 and the
		// negated one gives 1.
		f->do_sort_windowlist_by = is_reversed ? 1 : 0;
		m->do_sort_windowlist_by = 1;
		c->do_sort_windowlist_by = 1;
		return 1;
	case 1:
	{
		// A list of buttons has no opposite, so the negated form is refused before any argument is
		// consumed.
		if (is_reversed)
		{
			return 0;
		}
		unsigned buttons = 0;
		char *after = GetNextToken(rest, &token);

		if (ret_rest != nullptr)
		{
			*ret_rest = after;
		}
		if (token == nullptr)
		{
			// Without an argument the buttons are 1 to 3, which are the three lowest bits.
			buttons = 7;
		}
		else
		{
			char *p;

			for (p = token; isdigit((unsigned char)*p); p++)
			{
				// Digits add up in any order: "13" gives 1 + 4 = 5. A 0 anywhere turns on all nine
				// buttons.
				buttons |= (*p == '0') ? 0x1ffu : 1u << (*p - '1');
			}
			if (*p != 0)
			{
				tarq_msg(ERR, "style_parse_focus_policy_style", "illegal mouse button '%c'", *p);
				// One bad character discards the digits before it and gives the same result as no
				// argument.
				buttons = 7;
			}
			free(token);
		}
		f->use_mouse_buttons = buttons & 0x1ffu;
		// The whole field is marked, not just the buttons named, because the option replaces the
		// complete set. The modifiers below follow the same rule.
		m->use_mouse_buttons = 0x1ff;
		c->use_mouse_buttons = 0x1ff;
		return 1;
	}
	case 2:
	{
		if (is_reversed)
		{
			return 0;
		}
		int mods = 0;
		char *after = GetNextToken(rest, &token);

		if (ret_rest != nullptr)
		{
			*ret_rest = after;
		}
		// A missing word and a word that cannot be read both end as no modifiers.
		if (token == nullptr || modifiers_string_to_modmask(token, &mods) != 0)
		{
			mods = 0;
		}
		free(token);
		// Bit 15 is AnyModifier in X. It lies outside the eight bits that are stored, so it is
		// turned into all eight modifiers before the cut below.
		if (mods & (1 << 15))
		{
			mods = 255;
		}
		f->use_modifiers = (unsigned)mods & 0xffu;
		m->use_modifiers = 0xff;
		c->use_modifiers = 0xff;
		return 1;
	}
	default:
		// The same setter writes the value and both marks, so the three policies cannot disagree
		// about which member a keyword belongs to.
		fpol_set_bit(f, index, val);
		fpol_set_bit(m, index, 1);
		fpol_set_bit(c, index, 1);
		return 1;
	}
}

// Expresses one of the four old policies through the single focus options. Some bits are set as if
// the user had written them, the others are defaults that give way to explicit options. policy is
// 0 for click, 1 for mouse, 2 for sloppy and 3 for never.
void style_set_old_focus_policy(window_style *ps, int policy)
{
	focus_policy_t *f = &ps->flags.common.s.focus_policy;
	focus_policy_t *m = &ps->flag_mask.common.s.focus_policy;
	focus_policy_t *d = &ps->flag_default.common.s.focus_policy;
	focus_policy_t *c = &ps->change_mask.common.s.focus_policy;
	// Explicit: enter, leave, client/decor/icon click, by function.
	static const unsigned explicit_bits[4][6] = {
		{0, 0, 1, 1, 1, 1},
		{1, 1, 0, 0, 0, 1},
		{1, 0, 0, 0, 0, 1},
		{0, 0, 0, 0, 0, 0},
	};
	// Masking with 3 keeps the index inside the four rows. Row 2 differs from row 1 in one place:
	// leaving the window does not take the focus away.
	const unsigned *e = explicit_bits[policy & 3];

	STYLE_RECORD(ps, common.s.focus_policy.do_focus_enter, e[0]);
	STYLE_RECORD(ps, common.s.focus_policy.do_unfocus_leave, e[1]);
	STYLE_RECORD(ps, common.s.focus_policy.do_focus_click.client, e[2]);
	STYLE_RECORD(ps, common.s.focus_policy.do_focus_click.decor, e[3]);
	STYLE_RECORD(ps, common.s.focus_policy.do_focus_click.icon, e[4]);
	STYLE_RECORD(ps, common.s.focus_policy.do_focus_by_function, e[5]);

	// Defaults, only where no explicit option of the entry set the bit.
	static const unsigned defaults[4][13] = {
		{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
		{1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0},
		{1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0},
		{1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},
	};
	const unsigned *v = defaults[policy & 3];
// i is the column of the defaults row. The bit is noted in the default mask and not in m, so a
// later old policy keyword in the same entry can still replace it.
#define DEFAULT_BIT(i, field) \
	do \
	{ \
		if (!m->field) \
		{ \
			f->field = v[i]; \
			d->field = 1; \
			c->field = 1; \
		} \
	} while (0)
	DEFAULT_BIT(0, do_focus_by_program);
	// An example of a default giving way: after "!FPGrabFocus, ClickToFocus" the bit stays 0,
	// because m already has it, although row 0 holds a 1 in this column.
	DEFAULT_BIT(1, do_open_grabs_focus);
	DEFAULT_BIT(2, do_close_releases_focus);
	DEFAULT_BIT(3, do_raise_focused_click.client);
	DEFAULT_BIT(4, do_raise_unfocused_click.client);
	DEFAULT_BIT(5, do_raise_focused_click.decor);
	DEFAULT_BIT(6, do_raise_unfocused_click.decor);
	DEFAULT_BIT(7, do_pass_focus_click);
	DEFAULT_BIT(8, do_pass_raise_click);
	DEFAULT_BIT(9, do_allow_func_focus_click);
	DEFAULT_BIT(10, do_allow_func_raise_click);
	DEFAULT_BIT(11, do_warp_pointer_on_focus_func);
	// Under every old policy focusing moves the window to the front of the window list.
	DEFAULT_BIT(12, do_sort_windowlist_by);
#undef DEFAULT_BIT
}

int Get_TBLR(char *token, unsigned char *IconFill)
{
	static const struct
	{
		const char *word;
		// Bit value 4 marks a vertical word and the two low bits tell the direction: left 0, right
		// 2, top 0 and bottom 1. style_parse_icon_fill_style depends on this split.
		unsigned char code;
	} words[] = {{"B", 5}, {"BOT", 5}, {"BOTTOM", 5}, {"T", 4}, {"TOP", 4}, {"R", 2}, {"RGT", 2}, {"RIGHT", 2},
		{"L", 0}, {"LFT", 0}, {"LEFT", 0}};

	// A null token matches nothing and gives 0. IconFill is written on a match only, so the caller
	// must not use it after a 0.
	for (const auto &w : words)
	{
		if (token != nullptr && strcasecmp(token, w.word) == 0)
		{
			*IconFill = w.code;
			return 1;
		}
	}

	return 0;
}

char *style_parse_icon_size_style(char *option, char *rest, window_style *ps)
{
	static const char *const types[] = {"Stretched", "Adjusted", "Shrunk", nullptr};
	int vals[4];
	int index = GetTokenIndex(PeekToken(rest, nullptr), types, 0, nullptr);

	(void)option;
	if (index >= 0)
	{
		PeekToken(rest, &rest);
	}
	// Shifts the index so that 0 means no type word; Stretched is 1, Adjusted 2 and Shrunk 3.
	ps->icon_resize_type = (unsigned)(index + 1);
	int n = GetIntegerArguments(rest, &rest, vals, 4);

	switch (n)
	{
	case 0:
		vals[0] = vals[1] = vals[2] = vals[3] = -1;
		break;
	case 2:
		// Two numbers fix the size: minimum and maximum become the same, so "32 32" allows 32 by
		// 32 alone.
		vals[2] = vals[0];
		vals[3] = vals[1];
		break;
	case 4:
		break;
	default:
		tarq_msg(ERR, cmd_style_name, "IconSize requires exactly 0, 2 or 4 numerical arguments");
		return rest;
	}
	for (int i = 0; i < 4; i++)
	{
		// -1 is let through as a way to leave a limit open. Other values outside 0 to 255 are
		// reported and then treated the same way.
		if (vals[i] != -1 && (vals[i] < 0 || vals[i] > 255))
		{
			tarq_msg(ERR, cmd_style_name, "IconSize dimension (%d) not in valid range (%d-%d)", vals[i], 0, 255);
			vals[i] = -1;
		}
		if (vals[i] == -1)
		{
			// The first two values are minimums and open to 0, the last two are maximums and open
			// to 255. "16 -1 48 300" ends as 16 by 0 up to 48 by 255, with a message about 300.
			vals[i] = (i < 2) ? 0 : 255;
		}
	}
	ps->min_icon_width = (unsigned)vals[0];
	ps->min_icon_height = (unsigned)vals[1];
	ps->max_icon_width = (unsigned)vals[2];
	ps->max_icon_height = (unsigned)vals[3];
	STYLE_RECORD(ps, has_icon_size_limits, 1);

	return rest;
}

char *style_parse_icon_box_style(icon_boxes **ret_ib, char *option, char *rest, window_style *ps)
{
	char *token = PeekToken(rest, nullptr);
	bool is_none = (token != nullptr && strcasecmp(token, "none") == 0);

	(void)option;
	// Both an empty option and "none" drop the entry's boxes. They differ in do_ignore_icon_boxes,
	// which is set for "none" and cleared for the empty form.
	if (token == nullptr || is_none)
	{
		PeekToken(rest, &rest);
		if (ps->flags.has_icon_boxes)
		{
			remove_icon_boxes_from_style(ps);
		}
		else
		{
			free_icon_boxes(ps->icon_boxes);
			// Reset along with the caller's current box, so neither refers to freed boxes and a
			// following IconGrid reports that a box is missing.
			ps->icon_boxes = nullptr;
		}
		*ret_ib = nullptr;
		STYLE_RECORD(ps, common.s.do_ignore_icon_boxes, is_none);
		STYLE_RECORD(ps, has_icon_boxes, 0);
		return rest;
	}

	icon_boxes *ib = (icon_boxes *)safecalloc(1, sizeof(icon_boxes));
	bool has_screen = false;
	bool is_dropped = false;
	int vals[4];

	// Starting values for a box given without a screen and without IconGrid: no particular screen
	// and a grid of 3 by 3.
	ib->IconScreen = -1;
	ib->IconGrid[0] = 3;
	ib->IconGrid[1] = 3;
	if (strcasecmp(token, "screen") == 0)
	{
		char *scr = nullptr;

		PeekToken(rest, &rest);
		rest = GetNextToken(rest, &scr);
		ib->IconScreen = TScreenGetScreenArgument(scr, 'p');
		free(scr);
		has_screen = true;
	}
	// Counts the numbers without consuming them, because the loop below needs the tokens
	// themselves to look at their signs.
	if (GetIntegerArguments(rest, nullptr, vals, 4) == 4)
	{
		for (int i = 0; i < 4; i++)
		{
			char *t = PeekToken(rest, &rest);

			ib->IconBox[i] = clamp(vals[i], -32768, 32767);
			// The sign is kept apart from the number because "-0" and "0" have the same value but
			// not the same text.
			if (t != nullptr && t[0] == '-')
			{
				ib->IconSign[i] = '-';
			}
		}
	}
	else if (has_screen)
	{
		token = PeekToken(rest, nullptr);
		tarq_msg(ERR, cmd_style_name, "IconBox requires 4 numbers if screen is given! Invalid: <%s>.",
			token != nullptr ? token : "");
		is_dropped = true;
	}
	else
	{
		token = PeekToken(rest, nullptr);
		// A token of up to 23 characters plus its terminator fits the buffer below, so this test
		// is what allows the plain strcpy.
		if (token == nullptr || strlen(token) >= 24)
		{
			// too long for any geometry: reported like any other text that is none
			tarq_msg(ERR, cmd_style_name, "IconBox requires 4 numbers or geometry! Invalid string <%s>.",
				token != nullptr ? token : "");
			PeekToken(rest, &rest);
			is_dropped = true;
		}
		else
		{
			char geometry[24];
			int x = 0;
			int y = 0;
			unsigned int width = 0;
			unsigned int height = 0;
			tscreen_scr_t screen = -1;

			// Copied before the next PeekToken call, since token points into a buffer that the
			// tokeniser uses again.
			strcpy(geometry, token);
			PeekToken(rest, &rest);
			int mask = TScreenParseGeometryWithScreen(geometry, &x, &y, &width, &height, &screen);

			ib->IconScreen = screen;
			if (width == 0 || !(mask & WidthValue))
			{
				tarq_msg(ERR, cmd_style_name, "IconBox requires 4 numbers or geometry! Invalid string <%s>.",
					geometry);
				is_dropped = true;
			}
			else
			{
				ib->IconBox[0] = x;
				ib->IconBox[1] = y;
				if (mask & XNegative)
				{
					// For a negative offset the box is laid out back from the far edge. With x at
					// -10 and a width of 80 the left side is -92, and the right side, set below,
					// is -12.
					ib->IconBox[0] = x - (int)width - 2;
					ib->IconSign[0] = '-';
					ib->IconSign[2] = '-';
				}
				if (mask & YNegative)
				{
					ib->IconBox[1] = y - (int)height - 2;
					ib->IconSign[1] = '-';
					ib->IconSign[3] = '-';
				}
				ib->IconBox[2] = ib->IconBox[0] + (int)width;
				ib->IconBox[3] = ib->IconBox[1] + (int)height;
			}
		}
	}
	if (is_dropped)
	{
		free(ib);
	}
	else
	{
		// Within one command the new box goes right after the current one, which keeps boxes in
		// the order they were written.
		if (ps->icon_boxes != nullptr && *ret_ib != nullptr)
		{
			ib->next = (*ret_ib)->next;
			(*ret_ib)->next = ib;
		}
		else if (ps->icon_boxes != nullptr)
		{
			// The entry has boxes but the caller has no current one, so the new box goes to the
			// end of the chain.
			icon_boxes *last = ps->icon_boxes;

			while (last->next != nullptr)
			{
				last = last->next;
			}
			last->next = ib;
		}
		else
		{
			ps->icon_boxes = ib;
		}
		*ret_ib = ib;
	}
	// Reached for a dropped box too. has_icon_boxes then reflects whether the entry still has
	// boxes from before.
	STYLE_RECORD(ps, common.s.do_ignore_icon_boxes, 0);
	STYLE_RECORD(ps, has_icon_boxes, ps->icon_boxes != nullptr);

	return rest;
}

char *style_parse_icon_grid_style(char *option, char *rest, window_style *ps, icon_boxes *ib)
{
	// Zeroed because the message below prints both values even when fewer than two numbers were
	// read.
	int vals[2] = {0, 0};

	(void)option;
	(void)ps;
	if (ib == nullptr)
	{
		tarq_msg(ERR, cmd_style_name, "IconGrid must follow an IconBox in same Style command");
		return rest;
	}
	int n = GetIntegerArguments(rest, &rest, vals, 2);

	if (n == 2 && vals[0] > 0 && vals[1] > 0)
	{
		ib->IconGrid[0] = (short)vals[0];
		ib->IconGrid[1] = (short)vals[1];
	}
	else
	{
		tarq_msg(ERR, cmd_style_name, "IconGrid needs 2 numbers > 0. Got %d numbers. x=%d y=%d!", n, vals[0],
			vals[1]);
		// A bad grid resets the box to the starting 3 by 3 instead of keeping a grid set by an
		// earlier IconGrid.
		ib->IconGrid[0] = 3;
		ib->IconGrid[1] = 3;
	}

	return rest;
}

char *style_parse_icon_fill_style(char *option, char *rest, window_style *ps, icon_boxes *ib)
{
	unsigned char codes[2];

	(void)option;
	(void)ps;
	if (ib == nullptr)
	{
		tarq_msg(ERR, cmd_style_name, "IconFill must follow an IconBox in same Style command");
		return rest;
	}
	// both words are the option's, also when the first is bad: the second is not read as the next option
	char *tokens[2] = {nullptr, nullptr};
	rest = GetNextToken(rest, &tokens[0]);
	rest = GetNextToken(rest, &tokens[1]);
	for (int i = 0; i < 2; i++)
	{
		if (!Get_TBLR(tokens[i], &codes[i]))
		{
			tarq_msg(ERR, cmd_style_name, "IconFill must be followed by T|B|R|L, found %s.",
				tokens[i] != nullptr ? tokens[i] : "(none)");
			free(tokens[0]);
			free(tokens[1]);
			return rest;
		}
	}
	free(tokens[0]);
	free(tokens[1]);
	// The bit with value 4 tells vertical from horizontal, so equal bits mean two words on the
	// same axis, such as T and B. The flags stay untouched then.
	if ((codes[0] & 4) == (codes[1] & 4))
	{
		tarq_msg(ERR, cmd_style_name, "IconFill must specify a horizontal and vertical direction.");
		return rest;
	}
	// The first word contributes all three bits and the second just its direction, so the bit with
	// value 4 also records that the vertical word came first. "B R" adds 5 and 2, giving 7, while
	// "R B" adds 2 and 1, giving 3.
	ib->IconFlags |= (codes[0] & 7u);
	ib->IconFlags |= (codes[1] & 3u);

	return rest;
}

int style_start_number(long long n)
{
	// Clamping below INT_MAX leaves room for the one added next, so the result fits an int.
	n = n < (long long)INT_MIN + 1 ? (long long)INT_MIN + 1 : (n > (long long)INT_MAX - 1 ? (long long)INT_MAX - 1 : n);
	// Numbers from zero up move by one and negative ones stay: 0 becomes 1, 3 becomes 4 and -2
	// stays -2. The result is never 0, so a start field still at the 0 of a fresh entry can be
	// told from one that was given.
	return (int)(n >= 0 ? n + 1 : n);
}
