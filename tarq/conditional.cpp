// Conditional commands: the bracketed condition of a line, window conditions, the window selection commands, Test with its conditions, TestRc and Break.
#include "conditional.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"
#include "builtins.h"
#include "TEvent.h"
#include "client_lists.h"
#include "functable.h"
#include "decorations.h"
#include "execcontext.h"
#include "focus.h"
#include "functions.h"
#include "geometry.h"
#include "gravity.h"
#include "misc.h"
#include "safemalloc.h"
#include "screen.h"
#include "stack.h"
#include "style.h"
#include "TScreen.h"
#include "tarqsys.h"
#include "virtual.h"
#include "wild.h"

// Conditions in brackets decide here whether the rest of a line runs as a command.
// CreateFlagString cuts off the bracket text and hands back the remainder; Test and TestRc
// evaluate that text at once, while the window commands turn it into a WindowConditionMask that
// MatchesConditionMask holds against windows. Such a mask goes through DefaultConditionMask,
// CreateConditionMask and FreeConditionMask in this order. The outcome is left in cond_rc, which
// may be null. The window commands differ in how they pick windows: by walking the window list,
// from the context or the pointer, by id, or by position through direction_choose_candidate.
char *CreateFlagString(const char *string, char **restptr)
{
	const char *c;
	const char *start;
	char closeopt;
	char *retval;

	if (string == NULL)
	{
		*restptr = NULL;
		return NULL;
	}
	c = SkipSpaces(string, NULL, 0);
	// A NULL result has two meanings, told apart by *restptr: if it is set, the line has no
	// condition; if it is NULL, there is nothing to run.
	if (*c != '(' && *c != '[')
	{
		*restptr = (char *)c;
		return NULL;
	}
	// The bracket kinds do not pair with each other: after ( a ] is ordinary text.
	closeopt = (*c == '(') ? ')' : ']';
	start = ++c;
	while (*c != 0 && *c != closeopt)
	{
		// Steps over a quoted stretch as a unit, so a closing bracket within quotes does not end
		// the condition.
		c = SkipQuote(c, NULL, NULL, NULL);
	}
	if (*c == 0)
	{
		tarq_msg(ERR, "CreateFlagString", "Conditionals require closing parenthesis");
		*restptr = NULL;
		return NULL;
	}
	// The caller frees this copy, whereas *restptr points into string and lives as long as that
	// text.
	retval = (char *)safemalloc((int)(c - start) + 1);
	memcpy(retval, start, c - start);
	retval[c - start] = 0;
	*restptr = (char *)c + 1;

	return retval;
}

// ---- Test ----

// A version string as major * 1000000 + minor * 1000 + patch; -1 unless it has three numbers.
// Each number is read as atoi reads it, held to the range of an int, and the sum is formed in a
// wider type, so that a long version is compared rather than overflowing.
static long long ver(const char *str)
{
	long long parts[3];
	int i;

	for (i = 0; i < 3; i++)
	{
		char *token = NULL;

		str = DoGetNextToken(str, &token, NULL, ".", NULL);
		if (token == NULL)
		{
			return -1;
		}
		parts[i] = strtoll(token, NULL, 10);
		parts[i] = parts[i] > INT_MAX ? INT_MAX : (parts[i] < INT_MIN ? INT_MIN : parts[i]);
		free(token);
	}

	// For example 2.6.9 gives 2000000 + 6000 + 9 = 2006009, so comparing the numbers orders the
	// versions as long as minor and patch stay below 1000.
	return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

// Compares the running version (left) with version by the operator.
static int match_version(const char *version, const char *op)
{
	// -2 means not computed yet. It differs from the -1 of a failed ver, so TARQ_VERSION is split
	// once and the result is reused.
	static long long running_version = -2;
	long long v;

	if (running_version == -2)
	{
		running_version = ver(TARQ_VERSION);
	}
	v = ver(version);
	// An unreadable version gives 0 with a message; CMD_Test sees this as no match rather than as
	// an error.
	if (v < 0)
	{
		fprintf(stderr, "match_version: Invalid version: %s\n", version);
		return 0;
	}
	if (strcmp(op, ">=") == 0)
	{
		return running_version >= v;
	}
	if (strcmp(op, ">") == 0)
	{
		return running_version > v;
	}
	if (strcmp(op, "<=") == 0)
	{
		return running_version <= v;
	}
	if (strcmp(op, "<") == 0)
	{
		return running_version < v;
	}
	if (strcmp(op, "==") == 0)
	{
		return running_version == v;
	}
	if (strcmp(op, "!=") == 0)
	{
		return running_version != v;
	}
	fprintf(stderr, "match_version: Invalid operator: %s\n", op);

	return 0;
}

// The file tests x, r, w, f (type is the access mode) and i (im set: searched on the image path).
static int cond_check_access(const char *file, int type, int im)
{
	const char *path;
	char *full;

	if (file == NULL || *file == 0)
	{
		return 0;
	}
	if (file[0] == '/')
	{
		return access(file, type) == 0;
	}
	// A relative name is looked up on a search path for x and i. For r, w and f there is no path,
	// so these match absolute names only.
	if (type == X_OK)
	{
		path = getenv("PATH");
	}
	else if (im)
	{
		path = PictureGetImagePath();
	}
	else
	{
		return 0;
	}
	if (path == NULL || *path == 0)
	{
		return 0;
	}
	full = searchPath(path, file, NULL, type);
	if (full == NULL)
	{
		return 0;
	}
	free(full);

	return 1;
}

// The pan frame of a screen edge direction; NULL for diagonals and the centre.
static PanFrame *__edge_pan_frame(direction_t dir)
{
	switch (dir)
	{
	case DIR_N:
		return &Scr.PanFrameTop;
	case DIR_E:
		return &Scr.PanFrameRight;
	case DIR_S:
		return &Scr.PanFrameBottom;
	case DIR_W:
		return &Scr.PanFrameLeft;
	default:
		return NULL;
	}
}

// EdgeIsActive (has_pointer 0) and EdgeHasPointer (1): reads an optional direction or "Any" from
// *pcond, consuming it only when it is one.
static int __test_edge(char **pcond, bool has_pointer, int *error)
{
	PanFrame *frames[4] = {&Scr.PanFrameTop, &Scr.PanFrameLeft, &Scr.PanFrameRight, &Scr.PanFrameBottom};
	PanFrame *pf = NULL;
	char *word = NULL;
	char *rest = GetNextSimpleOption(*pcond, &word);
	int i;

	// rest is stored in *pcond only if the word proves to be a direction or Any. Otherwise *pcond
	// stays put and CMD_Test reads the word as its next condition.
	if (word != NULL)
	{
		direction_t dir = gravity_parse_dir_argument(word, NULL, DIR_NONE);

		if (dir != DIR_NONE)
		{
			*pcond = rest;
			pf = __edge_pan_frame(dir);
			// Corners and the centre are directions without a pan frame, so they end the Test with
			// an error.
			if (pf == NULL)
			{
				*error = 1;
				free(word);
				return 0;
			}
		}
		else if (StrEquals(word, "Any"))
		{
			*pcond = rest;
		}
		free(word);
	}
	if (!has_pointer)
	{
		if (pf != NULL)
		{
			return pf->isMapped != 0;
		}
		for (i = 0; i < 4; i++)
		{
			if (frames[i]->isMapped)
			{
				return 1;
			}
		}
		return 0;
	}
	{
		Window jroot;
		Window child = None;
		int jx;
		int jy;
		unsigned int jmask;

		// The coordinates are not needed, so the same two variables take both pairs; the child
		// window under the pointer decides.
		if (!TQueryPointer(dpy, Scr.Root, &jroot, &child, &jx, &jy, &jx, &jy, &jmask))
		{
			return 0;
		}
		if (child == None || !is_pan_frame(child))
		{
			return 0;
		}
		// Without a direction, or with Any, pf is NULL and whichever pan frame holds the pointer
		// will do.
		return (pf == NULL || pf->win == child);
	}
}

// Conditions are joined by "and": they are evaluated from left to right and the loop stops at the
// first that fails or is in error. Without a bracket flags is NULL, the loop is skipped and match
// stays 1, so the command runs.
void CMD_Test(F_CMD_ARGS)
{
	char *restofline;
	char *flags;
	char *cond;
	int match = 1;
	int error = 0;

	flags = CreateFlagString(action, &restofline);
	if (restofline == NULL)
	{
		// the condition lacks its closing bracket (reported): nothing to run
		if (cond_rc != NULL)
		{
			cond_rc->rc = COND_RC_ERROR;
		}
		return;
	}
	cond = flags;
	while (cond != NULL)
	{
		char *flag = NULL;
		char *word;
		bool is_negated = false;

		cond = GetNextSimpleOption(cond, &flag);
		if (flag == NULL)
		{
			break;
		}
		// word moves past the ! while flag keeps the address that has to be freed.
		word = flag;
		if (*word == '!')
		{
			is_negated = true;
			word++;
		}
		if (StrEquals(word, "True"))
		{
			match = 1;
		}
		else if (StrEquals(word, "False"))
		{
			match = 0;
		}
		else if (StrEquals(word, "Version"))
		{
			char *first = NULL;

			cond = GetNextSimpleOption(cond, &first);
			if (first == NULL)
			{
				error = 1;
			}
			else
			{
				char *second = NULL;
				char *tmp = GetNextSimpleOption(cond, &second);

				if (second != NULL)
				{
					// operator, then version
					cond = tmp;
					match = match_version(second, first);
					free(second);
				}
				else
				{
					// A single word is a wildcard pattern for the running version, so 2.6.* would
					// accept 2.6.9.
					match = matchWildcards(first, TARQ_VERSION);
				}
				free(first);
			}
		}
		else if (StrEquals(word, "Start"))
		{
			// Start is the union of Init and Restart, as Exit below is that of Quit and ToRestart.
			match = (exc->type == EXCT_INIT || exc->type == EXCT_RESTART);
		}
		else if (StrEquals(word, "Init"))
		{
			match = (exc->type == EXCT_INIT);
		}
		else if (StrEquals(word, "Restart"))
		{
			match = (exc->type == EXCT_RESTART);
		}
		else if (StrEquals(word, "Exit"))
		{
			match = (exc->type == EXCT_QUIT || exc->type == EXCT_TORESTART);
		}
		else if (StrEquals(word, "Quit"))
		{
			match = (exc->type == EXCT_QUIT);
		}
		else if (StrEquals(word, "ToRestart"))
		{
			match = (exc->type == EXCT_TORESTART);
		}
		else if (StrEquals(word, "x") || StrEquals(word, "r") || StrEquals(word, "w") ||
			StrEquals(word, "f") || StrEquals(word, "i"))
		{
			char *file = NULL;
			int type;
			int im = 0;

			// Both letter cases are listed, so the mode does not depend on how the word was typed.
			// The default branch is left for i, which tests for reading.
			switch (word[0])
			{
			case 'x':
			case 'X':
				type = X_OK;
				break;
			case 'r':
			case 'R':
				type = R_OK;
				break;
			case 'w':
			case 'W':
				type = W_OK;
				break;
			case 'f':
			case 'F':
				type = F_OK;
				break;
			default:
				type = R_OK;
				im = 1;
				break;
			}
			cond = GetNextSimpleOption(cond, &file);
			if (file == NULL)
			{
				error = 1;
			}
			else
			{
				match = cond_check_access(file, type, im);
				free(file);
			}
		}
		else if (StrEquals(word, "EnvIsSet"))
		{
			char *var = NULL;

			cond = GetNextSimpleOption(cond, &var);
			if (var == NULL)
			{
				error = 1;
			}
			else
			{
				match = (getenv(var) != NULL);
				free(var);
			}
		}
		else if (StrEquals(word, "EnvMatch"))
		{
			char *var = NULL;
			char *pattern = NULL;

			cond = GetNextSimpleOption(cond, &var);
			if (var != NULL)
			{
				// p keeps the place before the pattern is read, because afterwards a missing
				// pattern and an empty quoted one both show as NULL; the quote mark at p tells
				// them apart.
				const char *p = (cond != NULL) ? SkipSpaces(cond, NULL, 0) : NULL;

				cond = GetNextSimpleOption(cond, &pattern);
				// the tokeniser gives no token for a quoted empty text: that is the empty pattern
				if (pattern == NULL && p != NULL && (*p == '"' || *p == '\'' || *p == '`'))
				{
					pattern = safestrdup("");
				}
			}
			if (var == NULL || pattern == NULL)
			{
				error = 1;
			}
			else
			{
				const char *value = getenv(var);

				// An unset variable is matched as empty text, so this condition cannot tell it
				// from an empty one; EnvIsSet can.
				match = matchWildcards(pattern, (value != NULL) ? value : "");
			}
			free(var);
			free(pattern);
		}
		else if (StrEquals(word, "EdgeIsActive"))
		{
			match = __test_edge(&cond, false, &error);
		}
		else if (StrEquals(word, "EdgeHasPointer"))
		{
			match = __test_edge(&cond, true, &error);
		}
		else
		{
			fprintf(stderr, "Unrecognised condition \"%s\" in Test command.\n", word);
			error = 1;
		}
		// The ! turns match round but leaves error alone, so a malformed condition stays an error
		// when negated.
		if (is_negated)
		{
			match = !match;
		}
		free(flag);
		if (error || !match)
		{
			break;
		}
	}
	free(flags);
	if (!error && match)
	{
		execute_function(cond_rc, exc, restofline, 0);
	}
	if (cond_rc != NULL)
	{
		// Stored after the command has run, so the code tells how the condition came out and
		// replaces what the command left there.
		cond_rc->rc = error ? COND_RC_ERROR : (match ? COND_RC_OK : COND_RC_NO_MATCH);
	}
}

// ---- TestRc and Break ----

// Reads the value of a TestRc condition (with an optional '!'); *is_negated tells about the '!'.
static cond_rc_enum __rc_value(const char *text, bool *is_negated)
{
	static const struct
	{
		const char *word;
		cond_rc_enum value;
	} values[] = {
		{"1", COND_RC_OK},
		{"match", COND_RC_OK},
		{"0", COND_RC_NO_MATCH},
		{"nomatch", COND_RC_NO_MATCH},
		{"-1", COND_RC_ERROR},
		{"error", COND_RC_ERROR},
		{"-2", COND_RC_BREAK},
		{"break", COND_RC_BREAK},
	};
	// The bracket text still has its blanks, so for ( !match ) both ends are trimmed before the !
	// is looked for.
	std::string s(SkipSpaces(text, NULL, 0));

	while (!s.empty() && isspace((unsigned char)s.back()))
	{
		s.pop_back();
	}
	*is_negated = false;
	if (!s.empty() && s[0] == '!')
	{
		*is_negated = true;
		s.erase(0, 1);
	}
	for (const auto &v : values)
	{
		if (StrEquals(s.c_str(), v.word))
		{
			return v.value;
		}
	}
	fprintf(stderr, "Unrecognised condition \"%s\" in TestRc command.\n", s.c_str());

	return COND_RC_NO_MATCH;
}

// Whether the return code matches the condition of action; *ret_rest gets the command after it
// (NULL when the condition lacks its closing bracket).
static int __rc_matches_rcstring_consume(char **ret_rest, cond_rc_t *cond_rc, char *action)
{
	char *flags = CreateFlagString(action, ret_rest);
	// With no bracket the value stays COND_RC_NO_MATCH, so a bare TestRc runs its command when the
	// stored result is no match.
	cond_rc_enum value = COND_RC_NO_MATCH;
	bool is_negated = false;
	int is_match;

	if (flags != NULL)
	{
		value = __rc_value(flags, &is_negated);
		free(flags);
	}
	is_match = (cond_rc->rc == value);

	// The comparison is flipped when ! was given: for (!match) and a stored no match, is_match is
	// 0 and is_negated is 1, so the result is 1.
	return is_match != (int)is_negated;
}

void CMD_TestRc(F_CMD_ARGS)
{
	char *rest;

	if (cond_rc == NULL)
	{
		return;
	}
	// The test of rest is needed: with a missing bracket the value is the no-match default, which
	// can still equal the stored code.
	if (__rc_matches_rcstring_consume(&rest, cond_rc, action) && rest != NULL)
	{
		execute_function(cond_rc, exc, rest, 0);
	}
}

void CMD_Break(F_CMD_ARGS)
{
	int levels;

	(void)exc;
	if (cond_rc == NULL)
	{
		return;
	}
	// A missing number, or one below 1, is stored as -1; Break 2 stores 2.
	if (GetIntegerArguments(action, NULL, &levels, 1) != 1 || levels < 1)
	{
		levels = -1;
	}
	cond_rc->break_levels = levels;
	cond_rc->rc = COND_RC_BREAK;
}

// ---- window conditions ----

void DefaultConditionMask(WindowConditionMask *mask)
{
	// A zero flag_mask asks for no flag, and -2 is a layer that neither layer check in
	// MatchesConditionMask acts on. CreateConditionMask adds to what it finds, so it relies on
	// this start.
	memset(mask, 0, sizeof(*mask));
	mask->layer = -2;
}

namespace {

// A flag of window_flags that a condition keyword sets in flags and counts in flag_mask.
typedef void (*cond_flag_setter_t)(window_flags *f, unsigned value);

// A lambda without captures converts to a plain function pointer. Assigning through it works for
// bit-fields too, which have no address that a table could hold.
#define COND_FLAG(member) [](window_flags *f, unsigned v) { f->member = v; }

// What a condition keyword does with the mask: set flags, or one of the special cases.
typedef enum
{
	CK_FLAGS,
	CK_ACCEPTS_FOCUS,
	CK_FOCUSED,
	CK_HAS_POINTER,
	CK_OVERLAPPED,
	CK_PLACED_BY_BUTTON,
	CK_PLACED_BY_BUTTON3,
	CK_CURRENT_DESK,
	CK_CURRENT_PAGE,
	CK_CURRENT_GLOBAL_PAGE,
	CK_CURRENT_PAGE_ANY_DESK,
	CK_CURRENT_GLOBAL_PAGE_ANY_DESK,
	CK_ANY_SCREEN,
	CK_CIRCULATE_HIT,
	CK_CIRCULATE_HIT_ICON,
	CK_CIRCULATE_HIT_SHADED,
	CK_STATE,
	CK_LAYER
} cond_kind_t;

// One keyword: up to two flags it sets (to "on", or to "not on" with invert).
typedef struct
{
	const char *keyword;
	cond_kind_t kind;
	cond_flag_setter_t flag1;
	cond_flag_setter_t flag2;
	// For keywords that say the opposite of their flag: Iconifiable asks for is_uniconifiable to
	// be 0, !Iconifiable for it to be 1.
	bool invert;
} cond_keyword_t;

// The first row whose keyword equals the word wins. Words without a row become name conditions, so
// adding a keyword takes that word away from window names.
const cond_keyword_t cond_keywords[] = {
	{"AcceptsFocus", CK_ACCEPTS_FOCUS, nullptr, nullptr, false},
	{"Focused", CK_FOCUSED, nullptr, nullptr, false},
	{"HasPointer", CK_HAS_POINTER, nullptr, nullptr, false},
	{"Iconic", CK_FLAGS, COND_FLAG(is_iconified), nullptr, false},
	{"Visible", CK_FLAGS, COND_FLAG(is_partially_visible), nullptr, false},
	{"Raised", CK_FLAGS, COND_FLAG(is_fully_visible), nullptr, false},
	{"Overlapped", CK_OVERLAPPED, nullptr, nullptr, false},
	{"PlacedByButton", CK_PLACED_BY_BUTTON, nullptr, nullptr, false},
	{"PlacedByButton3", CK_PLACED_BY_BUTTON3, nullptr, nullptr, false},
	{"Sticky", CK_FLAGS, COND_FLAG(common.is_sticky_across_pages), COND_FLAG(common.is_sticky_across_desks), false},
	{"StickyAcrossPages", CK_FLAGS, COND_FLAG(common.is_sticky_across_pages), nullptr, false},
	{"StickyAcrossDesks", CK_FLAGS, COND_FLAG(common.is_sticky_across_desks), nullptr, false},
	{"StickyIcon", CK_FLAGS, COND_FLAG(common.s.is_icon_sticky_across_pages),
		COND_FLAG(common.s.is_icon_sticky_across_desks), false},
	{"StickyAcrossPagesIcon", CK_FLAGS, COND_FLAG(common.s.is_icon_sticky_across_pages), nullptr, false},
	{"StickyAcrossDesksIcon", CK_FLAGS, COND_FLAG(common.s.is_icon_sticky_across_desks), nullptr, false},
	{"Maximized", CK_FLAGS, COND_FLAG(is_maximized), nullptr, false},
	{"FixedSize", CK_FLAGS, COND_FLAG(common.s.is_size_fixed), nullptr, false},
	{"FixedPosition", CK_FLAGS, COND_FLAG(common.s.is_fixed), nullptr, false},
	{"HasHandles", CK_FLAGS, COND_FLAG(has_handles), nullptr, false},
	{"Iconifiable", CK_FLAGS, COND_FLAG(common.s.is_uniconifiable), nullptr, true},
	{"Maximizable", CK_FLAGS, COND_FLAG(common.s.is_unmaximizable), nullptr, true},
	{"Closable", CK_FLAGS, COND_FLAG(common.s.is_unclosable), nullptr, true},
	{"Shaded", CK_FLAGS, COND_FLAG(is_window_shaded), nullptr, false},
	{"Transient", CK_FLAGS, COND_FLAG(is_transient), nullptr, false},
	{"PlacedByTarq", CK_FLAGS, COND_FLAG(is_placed_by_tarq), nullptr, false},
	{"CurrentDesk", CK_CURRENT_DESK, nullptr, nullptr, false},
	{"CurrentPage", CK_CURRENT_PAGE, nullptr, nullptr, false},
	{"CurrentGlobalPage", CK_CURRENT_GLOBAL_PAGE, nullptr, nullptr, false},
	{"CurrentPageAnyDesk", CK_CURRENT_PAGE_ANY_DESK, nullptr, nullptr, false},
	{"CurrentScreen", CK_CURRENT_PAGE_ANY_DESK, nullptr, nullptr, false},
	{"CurrentGlobalPageAnyDesk", CK_CURRENT_GLOBAL_PAGE_ANY_DESK, nullptr, nullptr, false},
	{"AnyScreen", CK_ANY_SCREEN, nullptr, nullptr, false},
	{"CirculateHit", CK_CIRCULATE_HIT, nullptr, nullptr, false},
	{"CirculateHitIcon", CK_CIRCULATE_HIT_ICON, nullptr, nullptr, false},
	{"CirculateHitShaded", CK_CIRCULATE_HIT_SHADED, nullptr, nullptr, false},
	{"State", CK_STATE, nullptr, nullptr, false},
	{"Layer", CK_LAYER, nullptr, nullptr, false},
};

#undef COND_FLAG

// Reads the optional decimal number at the start of *rest (blanks skipped, characters after the
// digits ignored) without consuming it; false when there is none.
bool peek_condition_number(char *rest, int *value)
{
	const char *p;
	char *end;
	long v;

	if (rest == nullptr)
	{
		return false;
	}
	p = SkipSpaces(rest, nullptr, 0);
	v = strtol(p, &end, 10);
	// strtol leaves end at p when it finds no digits, which sets a real 0 apart from no number.
	if (end == p)
	{
		return false;
	}
	*value = (v > INT_MAX) ? INT_MAX : ((v < INT_MIN) ? INT_MIN : (int)v);

	return true;
}

// Skips the word that holds an accepted number.
void consume_condition_word(char **rest)
{
	// Reading and consuming are separate steps so that the caller can check the range first. The
	// whole word goes: 3x counts as 3 and the x is dropped with it.
	PeekToken(*rest, rest);
}

// Pushes a name word, split at '|' into alternatives that point into one copy of the word.
void add_name_condition(WindowConditionMask *mask, const char *word, int invert)
{
	// Example: a|b|c is cut in place into three strings and listed as c, b, a. A window passes
	// this node if one of them matches or, with invert, if none does.
	struct name_condition *nc = (struct name_condition *)safemalloc(sizeof(*nc));
	char *copy = safestrdup(word);
	char *p = copy;

	nc->invert = invert;
	nc->namelist = nullptr;
	// the first alternative (the start of the copy) ends up last in the list and owns the copy
	for (;;)
	{
		struct namelist *nl = (struct namelist *)safemalloc(sizeof(*nl));
		char *bar = strchr(p, '|');

		nl->name = p;
		nl->next = nc->namelist;
		nc->namelist = nl;
		if (bar == nullptr)
		{
			break;
		}
		*bar = 0;
		p = bar + 1;
	}
	nc->next = mask->name_condition;
	mask->name_condition = nc;
}

// The button bits of a PlacedByButton condition: n 1..9 selects one, anything else all nine.
void add_placed_by_button(WindowConditionMask *mask, int bits, bool on, const char *keyword)
{
	if (on)
	{
		// A window carries a single placing button, so two different ones cannot both be met.
		// After button 1 both masks hold 1; button 3 brings bits 4, and 1 & ~4 = 1 triggers the
		// warning.
		if ((mask->placed_by_button_mask & mask->placed_by_button_set_mask & ~bits) != 0)
		{
			tarq_msg(WARN, keyword, "Condition always False.");
		}
		mask->placed_by_button_mask |= bits;
	}
	else
	{
		mask->placed_by_button_mask &= ~bits;
	}
	// Marks the buttons that were mentioned, wanted or not; while it is 0, MatchesConditionMask
	// skips the button check.
	mask->placed_by_button_set_mask |= bits;
}

// Applies one keyword (rest: the rest of the option, advanced past an accepted argument); false
// when word is no keyword.
bool apply_condition_keyword(WindowConditionMask *mask, const char *word, bool on, char **rest)
{
	const cond_keyword_t *row = nullptr;
	auto &m = mask->my_flags;
	int n;

	for (const auto &k : cond_keywords)
	{
		if (StrEquals(word, k.keyword))
		{
			row = &k;
			break;
		}
	}
	if (row == nullptr)
	{
		return false;
	}
	switch (row->kind)
	{
	case CK_FLAGS:
	{
		// flags holds the wanted value, and flag_mask gets 1 in either case to mark the flag as
		// asked for. A repeated keyword overwrites the value, so the last one counts.
		unsigned value = (row->invert ? !on : on) ? 1 : 0;

		row->flag1(&mask->flags, value);
		row->flag1(&mask->flag_mask, 1);
		if (row->flag2 != nullptr)
		{
			row->flag2(&mask->flags, value);
			row->flag2(&mask->flag_mask, 1);
		}
		break;
	}
	case CK_ACCEPTS_FOCUS:
		m.do_accept_focus = on;
		m.use_do_accept_focus = 1;
		break;
	case CK_FOCUSED:
		// Three states: 0 is not asked, 1 must have the focus, 2 must not have it. needs_pointer
		// works alike.
		m.needs_focus = on ? 1 : 2;
		break;
	case CK_HAS_POINTER:
		m.needs_pointer = on ? 1 : 2;
		break;
	case CK_OVERLAPPED:
		m.needs_overlapped = on;
		m.do_check_overlapped = 1;
		break;
	case CK_PLACED_BY_BUTTON:
		if (peek_condition_number(*rest, &n) && n >= 1 && n <= 9)
		{
			consume_condition_word(rest);
			// Button n is bit n - 1, so 3 becomes 1 << 2 = 4, the same bit that PlacedByButton3
			// sets.
			add_placed_by_button(mask, 1 << (n - 1), on, "PlacedByButton");
		}
		else
		{
			add_placed_by_button(mask, 511, on, "PlacedByButton");
		}
		break;
	case CK_PLACED_BY_BUTTON3:
		add_placed_by_button(mask, 1 << 2, on, "PlacedByButton3");
		break;
	case CK_CURRENT_DESK:
		// The wanted answer and the fact of being asked are kept apart, because a wanted 0 (from
		// !CurrentDesk) differs from no condition. The other desk and page keywords do the same.
		m.needs_current_desk = on;
		m.do_check_desk = 1;
		break;
	case CK_CURRENT_PAGE:
		m.needs_current_desk_and_page = on;
		m.do_check_desk_and_page = 1;
		break;
	case CK_CURRENT_GLOBAL_PAGE:
		m.needs_current_desk_and_global_page = on;
		m.do_check_desk_and_global_page = 1;
		break;
	case CK_CURRENT_PAGE_ANY_DESK:
		m.needs_current_page = on;
		m.do_check_page = 1;
		break;
	case CK_CURRENT_GLOBAL_PAGE_ANY_DESK:
		m.needs_current_global_page = on;
		m.do_check_global_page = 1;
		break;
	case CK_ANY_SCREEN:
		m.do_not_check_screen = on;
		break;
	case CK_CIRCULATE_HIT:
		m.use_circulate_hit = on;
		break;
	case CK_CIRCULATE_HIT_ICON:
		m.use_circulate_hit_icon = on;
		break;
	case CK_CIRCULATE_HIT_SHADED:
		m.use_circulate_hit_shaded = on;
		break;
	case CK_STATE:
		// without an accepted number the next word stays a condition of its own
		if (peek_condition_number(*rest, &n) && n >= 0 && n <= 31)
		{
			consume_condition_word(rest);
			// State 3 sets 8 in both flags and flag_mask; !State 5 sets 32 in flag_mask alone. The
			// unsigned 1u keeps the shift defined for n = 31.
			if (on)
			{
				mask->flags.common.user_states |= (1u << n);
			}
			else
			{
				mask->flags.common.user_states &= ~(1u << n);
			}
			mask->flag_mask.common.user_states |= (1u << n);
		}
		break;
	case CK_LAYER:
		if (peek_condition_number(*rest, &n))
		{
			consume_condition_word(rest);
			// A number from 0 up is compared directly, -1 stands for the layer of the focused
			// window, and -2 switches the check off, which a negative number in the text also
			// does.
			mask->layer = (n < 0) ? -2 : n;
		}
		else
		{
			mask->layer = -1;
		}
		m.needs_same_layer = on;
		break;
	}

	return true;
}

} // namespace

// Adds the conditions in flags to a mask that DefaultConditionMask has prepared; NULL text adds
// nothing. The outer loop takes one option at a time and the inner loop its words, since a keyword
// may be followed by its argument or, in the old style, by another condition.
void CreateConditionMask(char *flags, WindowConditionMask *mask)
{
	char *opts = flags;

	if (flags == nullptr)
	{
		return;
	}
	for (;;)
	{
		char *option = nullptr;
		char *rest;
		char *cond;

		opts = GetNextFullOption(opts, &option);
		if (option == nullptr)
		{
			break;
		}
		cond = PeekToken(option, &rest);
		while (cond != nullptr)
		{
			// the token buffer is shared with the argument readers
			std::string word = cond;
			bool on = true;

			if (!word.empty() && word[0] == '!')
			{
				on = false;
				word.erase(0, 1);
			}
			if (!apply_condition_keyword(mask, word.c_str(), on, &rest))
			{
				add_name_condition(mask, word.c_str(), on ? 0 : 1);
			}
			// apply_condition_keyword has moved rest past an argument it accepted, so what is left
			// here is another condition.
			if (rest == nullptr || *SkipSpaces(rest, nullptr, 0) == 0)
			{
				break;
			}
			tarq_msg(OLD, "CreateConditionMask", "Use comma instead of whitespace to separate conditions");
			cond = PeekToken(rest, &rest);
		}
		free(option);
		if (opts == nullptr || *opts == 0)
		{
			break;
		}
	}
}

// Frees the name lists but not the mask itself, which the callers keep on the stack. The head is
// cleared at the end, so a second call finds nothing to free.
void FreeConditionMask(WindowConditionMask *mask)
{
	struct name_condition *nc = mask->name_condition;

	while (nc != nullptr)
	{
		// The links are read before the nodes are freed, as they cannot be used afterwards.
		struct name_condition *next_nc = nc->next;
		struct namelist *nl = nc->namelist;

		while (nl != nullptr)
		{
			struct namelist *next_nl = nl->next;

			// the last node points at the start of the word's copy
			if (next_nl == nullptr)
			{
				free(nl->name);
			}
			free(nl);
			nl = next_nl;
		}
		free(nc);
		nc = next_nc;
	}
	mask->name_condition = nullptr;
}

namespace {

// The permission keywords: the required style bit must agree with what the window allows.
bool permissions_match(TarqWindow *fw, const WindowConditionMask *mask)
{
	// The flags say what is forbidden and allowed() what is permitted, so equal values contradict
	// each other. FixedSize wants 1: a window that may be resized gives 1 == 1 and is refused.
	// Iconifiable wants is_uniconifiable 0: a window that may not be iconified gives 0 == 0 and is
	// refused.
	const auto &want = mask->flags.common.s;
	const auto &counted = mask->flag_mask.common.s;
	auto allowed = [fw](int function) {
		return is_function_allowed(function, nullptr, fw, RQORIG_PROGRAM_US, False) != 0;
	};

	if (counted.is_size_fixed && want.is_size_fixed == allowed(F_RESIZE))
	{
		return false;
	}
	if (counted.is_fixed && want.is_fixed == allowed(F_MOVE))
	{
		return false;
	}
	if (counted.is_uniconifiable && want.is_uniconifiable == allowed(F_ICONIFY))
	{
		return false;
	}
	if (counted.is_unmaximizable && want.is_unmaximizable == allowed(F_MAXIMIZE))
	{
		return false;
	}
	if (counted.is_unclosable)
	{
		// Three functions can close a window, and one that is permitted is enough to make it
		// closable.
		bool any = allowed(F_CLOSE) || allowed(F_DELETE) || allowed(F_DESTROY);

		if (want.is_unclosable == any)
		{
			return false;
		}
	}

	return true;
}

// Works out where the window lies as far as the mask asks for it, then compares with the wanted
// answers. Desk and page together are negated as a whole, so !CurrentPage accepts a window that
// fails either part. Where a page condition and its global counterpart are both set, the global
// one is not looked at.
bool desk_and_page_match(TarqWindow *fw, const WindowConditionMask *mask)
{
	const auto &m = mask->my_flags;
	bool on_desk = true;
	bool on_page = true;
	bool on_global_page = true;

	if (m.do_check_desk || m.do_check_desk_and_page || m.do_check_desk_and_global_page)
	{
		on_desk = (fw->Desk == Scr.CurrentDesk);
	}
	if (m.do_check_page || m.do_check_desk_and_page)
	{
		// With TScreen enabled the current screen takes the place of the page, unless AnyScreen
		// was given. The global variants further down measure against the whole page regardless.
		if (TScreenIsEnabled() && !m.do_not_check_screen)
		{
			on_page = TScreenIsRectangleOnScreen(nullptr, TSCREEN_CURRENT, &fw->g.frame) != 0;
		}
		else
		{
			on_page = IsRectangleOnThisPage(&fw->g.frame, Scr.CurrentDesk) != 0;
		}
	}
	if (m.do_check_global_page || m.do_check_desk_and_global_page)
	{
		on_global_page = IsRectangleOnThisPage(&fw->g.frame, Scr.CurrentDesk) != 0;
	}
	if (m.do_check_desk_and_page)
	{
		// A window on the current desk but another page gives true && false = false: CurrentPage
		// refuses it, !CurrentPage lets it pass.
		if ((on_desk && on_page) != (bool)m.needs_current_desk_and_page)
		{
			return false;
		}
	}
	else if (m.do_check_desk_and_global_page)
	{
		if ((on_desk && on_global_page) != (bool)m.needs_current_desk_and_global_page)
		{
			return false;
		}
	}
	if (m.do_check_desk && on_desk != (bool)m.needs_current_desk)
	{
		return false;
	}
	if (m.do_check_page)
	{
		if (on_page != (bool)m.needs_current_page)
		{
			return false;
		}
	}
	else if (m.do_check_global_page && on_global_page != (bool)m.needs_current_global_page)
	{
		return false;
	}

	return true;
}

// One matching name is enough, and a name that is null is passed over, so a window without a class
// can still match by its title.
bool name_matches(const char *pattern, const TarqWindow *fw)
{
	const char *names[] = {fw->name.name, fw->icon_name.name, fw->class_.res_class, fw->class_.res_name};

	for (const char *n : names)
	{
		if (n != nullptr && matchWildcards(pattern, n))
		{
			return true;
		}
	}

	return false;
}

} // namespace

// A window is accepted if no check refuses it, so the conditions are joined by "and". A check that
// the mask does not ask for is passed, except that the circulate-skip styles and the rule for
// iconified transients apply by default.
int MatchesConditionMask(TarqWindow *fw, WindowConditionMask *mask)
{
	const auto &m = mask->my_flags;
	const auto &style = fw->flags.common.s;

	if (!permissions_match(fw, mask))
	{
		return 0;
	}
	// Only the bits marked in flag_mask are compared; the others may have either value.
	if (!blockcmpmask((char *)&fw->flags, (char *)&mask->flags, (char *)&mask->flag_mask, sizeof(fw->flags)))
	{
		return 0;
	}
	// Windows styled to be skipped are refused unless the mask lifts this. The icon and shaded
	// styles count just while the window is in that state.
	if (style.do_circulate_skip && !m.use_circulate_hit)
	{
		return 0;
	}
	if (fw->flags.is_iconified && style.do_circulate_skip_icon && !m.use_circulate_hit_icon)
	{
		return 0;
	}
	if (fw->flags.is_window_shaded && style.do_circulate_skip_shaded && !m.use_circulate_hit_shaded)
	{
		return 0;
	}
	// No keyword lifts this rule: a transient that was iconified by its parent is refused even
	// with the circulate-hit bits set.
	if (fw->flags.is_iconified && fw->flags.is_transient && fw->flags.is_iconified_by_parent)
	{
		return 0;
	}
	if (!desk_and_page_match(fw, mask))
	{
		return 0;
	}
	for (const struct name_condition *nc = mask->name_condition; nc != nullptr; nc = nc->next)
	{
		bool is_match = false;

		for (const struct namelist *nl = nc->namelist; nl != nullptr && !is_match; nl = nl->next)
		{
			is_match = name_matches(nl->name, fw);
		}
		// Refuses when both sides agree: no match for a plain name, or a match for a negated one.
		// So a, b needs both patterns to match, while a|b needs one.
		if (is_match == (nc->invert != 0))
		{
			return 0;
		}
	}
	if (mask->layer == -1)
	{
		TarqWindow *focused = get_focus_window();

		// Without a focused window there is no layer to compare with, and the condition passes,
		// negated or not.
		if (focused != nullptr && (fw->layer == focused->layer) != (bool)m.needs_same_layer)
		{
			return 0;
		}
	}
	else if (mask->layer >= 0 && (fw->layer == mask->layer) != (bool)m.needs_same_layer)
	{
		return 0;
	}
	if (mask->placed_by_button_set_mask != 0)
	{
		int b = fw->placed_by_button;
		// A button outside 1 to 9 has no bit. The range test also guards the shift, which for
		// button 0 would be by -1.
		int bit = (b >= 1 && b <= 9) ? (1 << (b - 1)) : 0;

		if ((mask->placed_by_button_mask & mask->placed_by_button_set_mask) !=
			(bit & mask->placed_by_button_set_mask))
		{
			return 0;
		}
	}
	// With State 3 and !State 5 the wanted value is 8 and the mask is 8 + 32 = 40. A window with
	// states 9 gives 9 & 40 = 8 and passes; one with states 40 gives 40 and is refused.
	if (mask->flags.common.user_states != (fw->flags.common.user_states & mask->flag_mask.common.user_states))
	{
		return 0;
	}
	if (m.use_do_accept_focus)
	{
		const auto &fp = style.focus_policy;
		// A lenient policy makes up for a window that does not accept the focus itself, but not
		// for a policy that rules out focusing by function.
		bool accepts = fp.do_focus_by_function && (focus_does_accept_input_focus(fw) || fp.is_lenient);

		if (accepts != (bool)m.do_accept_focus)
		{
			return 0;
		}
	}
	// With needs_focus 2 the focused window gives true != false and is refused, while other
	// windows pass.
	if (m.needs_focus != 0 && (fw == get_focus_window()) != (m.needs_focus == 1))
	{
		return 0;
	}
	if (m.needs_pointer != 0 && (fw == get_pointer_tarq_window()) != (m.needs_pointer == 1))
	{
		return 0;
	}
	if (m.do_check_overlapped && (!is_on_top_of_layer(fw)) != (bool)m.needs_overlapped)
	{
		return 0;
	}

	return 1;
}

// ---- window selection commands ----

namespace {

// The condition of action parsed into mask (with the circulate-hit bits set first when asked);
// *restofline as from CreateFlagString.
void parse_condition(char *action, char **restofline, WindowConditionMask *mask, bool use_circulate_hits)
{
	char *flags = CreateFlagString(action, restofline);

	// Done even when there is no condition, so mask is ready for matching and for
	// FreeConditionMask whatever CreateFlagString returned.
	DefaultConditionMask(mask);
	if (use_circulate_hits)
	{
		// Set before the text is read, so that a !CirculateHit in the condition can still clear
		// it.
		mask->my_flags.use_circulate_hit = 1;
		mask->my_flags.use_circulate_hit_icon = 1;
		mask->my_flags.use_circulate_hit_shaded = 1;
	}
	CreateConditionMask(flags, mask);
	free(flags);
}

void set_rc(cond_rc_t *cond_rc, cond_rc_enum rc)
{
	if (cond_rc != nullptr)
	{
		cond_rc->rc = rc;
	}
}


} // namespace

// With Direction 0 the focused window is the sole candidate; otherwise the search starts at the
// neighbour of sf, or of the focused window when sf is null. Returns null when nothing matches.
// *restofline is set in either case, and running it is left to the caller.
TarqWindow *Circulate(TarqWindow *sf, char *action, int Direction, char **restofline)
{
	WindowConditionMask mask;
	TarqWindow *fw;
	TarqWindow *found = nullptr;

	parse_condition(action, restofline, &mask, Direction == 0);
	if (sf == nullptr || Direction == 0)
	{
		sf = get_focus_window();
	}
	if (sf != nullptr)
	{
		fw = (Direction > 0) ? sf->prev : ((Direction < 0) ? sf->next : sf);
	}
	else if (Direction == 0)
	{
		FreeConditionMask(&mask);
		return nullptr;
	}
	else
	{
		fw = nullptr;
	}
	// The first pass goes from the start to one end of the list, the next over the whole list from
	// the other end. The starting window is thus reached after the others, and if it alone
	// matches, it is found again.
	for (int pass = 0; pass < 3 && found == nullptr; pass++)
	{
		// Both null and the root record end a pass, so the root is not offered as a match.
		while (fw != nullptr && fw != &Scr.TarqRoot)
		{
			if (MatchesConditionMask(fw, &mask))
			{
				found = fw;
				break;
			}
			if (Direction == 0)
			{
				break;
			}
			fw = (Direction > 0) ? fw->prev : fw->next;
		}
		if (found != nullptr || Direction == 0)
		{
			break;
		}
		// wrap around: Next continues at the tail, Prev at the head
		fw = (Direction > 0) ? window_list_last() : Scr.TarqRoot.next;
	}
	FreeConditionMask(&mask);

	return found;
}

namespace {

// The switches tell the commands apart. do_use_found puts the found window into the context of the
// command; do_exec_on_match 0 reverses the rule, so that the command runs when no window was
// found.
void circulate_cmd(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int new_context, int circ_dir,
	int do_use_found, int do_exec_on_match)
{
	char *restofline = nullptr;
	TarqWindow *found = Circulate(exc->w.fw, action, circ_dir, &restofline);

	// set before the command runs, so that the command's own result replaces it
	set_rc(cond_rc, (found != nullptr) ? COND_RC_OK : COND_RC_NO_MATCH);
	if (restofline == nullptr || (found != nullptr) != (do_exec_on_match != 0))
	{
		return;
	}
	exec_context_changes_t ecc = {};

	ecc.w.fw = do_use_found ? found : nullptr;
	ecc.w.w = (found != nullptr) ? found->wins.client : None;
	ecc.w.wcontext = new_context;
	// The ECC bits name the members of ecc that replace those of exc. exc itself is const and
	// stays as it was; the clone is destroyed once the command has run.
	const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
	execute_function(cond_rc, exc2, restofline, (found != nullptr) ? FUNC_DONT_DEFER : 0);
	exc_destroy_context(exc2);
}

void select_cmd(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	TarqWindow *fw = exc->w.fw;
	WindowConditionMask mask;
	char *restofline = nullptr;

	// The desktop window is refused like a missing one. This comes before parsing, so the early
	// return has no mask to free.
	if (fw == nullptr || (Scr.EwmhDesktop != nullptr && fw->wins.client == Scr.EwmhDesktop->wins.client))
	{
		set_rc(cond_rc, COND_RC_ERROR);
		return;
	}
	parse_condition(action, &restofline, &mask, true);
	if (MatchesConditionMask(fw, &mask) && restofline != nullptr)
	{
		// Stored before the command runs, as in circulate_cmd, so that a code set by the command
		// survives.
		set_rc(cond_rc, COND_RC_OK);
		execute_function_override_wcontext(cond_rc, exc, restofline, 0, C_WINDOW);
	}
	else
	{
		set_rc(cond_rc, COND_RC_NO_MATCH);
	}
	FreeConditionMask(&mask);
}

} // namespace

void CMD_Next(F_CMD_ARGS)
{
	// Direction 1 follows the prev links, so Next walks the window list backwards and Prev, with
	// -1, walks it forwards.
	circulate_cmd(cond_rc, exc, action, C_WINDOW, 1, 1, 1);
}

void CMD_Prev(F_CMD_ARGS)
{
	circulate_cmd(cond_rc, exc, action, C_WINDOW, -1, 1, 1);
}

void CMD_Current(F_CMD_ARGS)
{
	circulate_cmd(cond_rc, exc, action, C_WINDOW, 0, 1, 1);
}

void CMD_Any(F_CMD_ARGS)
{
	// A match merely permits the command, which runs once in the caller's context kind and without
	// the found window as its window.
	circulate_cmd(cond_rc, exc, action, (int)exc->w.wcontext, 1, 0, 1);
}

void CMD_None(F_CMD_ARGS)
{
	circulate_cmd(cond_rc, exc, action, C_ROOT, 1, 0, 0);
	if (cond_rc != nullptr)
	{
		// circulate_cmd reports whether a window was found, but None succeeds when there is none,
		// so the two codes are swapped. Error and break codes are left alone.
		if (cond_rc->rc == COND_RC_NO_MATCH)
		{
			cond_rc->rc = COND_RC_OK;
		}
		else if (cond_rc->rc == COND_RC_OK)
		{
			cond_rc->rc = COND_RC_NO_MATCH;
		}
	}
}

void CMD_ThisWindow(F_CMD_ARGS)
{
	select_cmd(F_PASS_ARGS);
}

void CMD_Pick(F_CMD_ARGS)
{
	select_cmd(F_PASS_ARGS);
}

void CMD_PointerWindow(F_CMD_ARGS)
{
	exec_context_changes_t ecc = {};

	// This may be null, which select_cmd turns into COND_RC_ERROR.
	ecc.w.fw = get_pointer_tarq_window();
	const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_FW);
	select_cmd(cond_rc, exc2, action);
	exc_destroy_context(exc2);
}

void CMD_All(F_CMD_ARGS)
{
	WindowConditionMask mask;
	char *restofline = nullptr;
	bool do_reverse = false;
	bool use_stack = false;
	int count = 0;
	int matched = 0;

	// Reverse and UseStack may come in either order; the first other word ends the options and
	// starts the condition or the command.
	for (;;)
	{
		char *rest = nullptr;
		char *token = PeekToken(action, &rest);

		// an option that is the last text of the line is the command
		if (token == nullptr || rest == nullptr || *SkipSpaces(rest, nullptr, 0) == 0)
		{
			break;
		}
		if (StrEquals(token, "Reverse"))
		{
			do_reverse = true;
		}
		else if (StrEquals(token, "UseStack"))
		{
			use_stack = true;
		}
		else
		{
			break;
		}
		action = rest;
	}
	parse_condition(action, &restofline, &mask, true);
	// The length of the window list sizes the vector and limits how many windows are taken from
	// the stacking list.
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		count++;
	}
	// the windows are collected first: the command may close or restack them
	std::vector<TarqWindow *> windows;
	windows.reserve(count);
	if (use_stack)
	{
		for (TarqWindow *t = Scr.TarqRoot.stack_next; t != nullptr && t != &Scr.TarqRoot; t = t->stack_next)
		{
			if ((int)windows.size() < count && MatchesConditionMask(t, &mask))
			{
				windows.push_back(t);
			}
		}
	}
	else
	{
		for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
		{
			if (MatchesConditionMask(t, &mask))
			{
				windows.push_back(t);
			}
		}
	}
	FreeConditionMask(&mask);
	matched = (int)windows.size();
	if (restofline != nullptr)
	{
		for (int i = 0; i < matched; i++)
		{
			// With three matches, Reverse visits the indices 2, 1, 0.
			TarqWindow *t = windows[do_reverse ? matched - 1 - i : i];

			// an earlier command may have closed this window (and its record is gone)
			if (!check_if_tarq_window_exists(t))
			{
				continue;
			}
			execute_function_override_window(cond_rc, exc, restofline, 0, t);
		}
	}
	// A break code is kept. Other codes give way to whether something matched, as counted before
	// the commands ran, even if those windows have gone since.
	if (cond_rc != nullptr && cond_rc->rc != COND_RC_BREAK)
	{
		cond_rc->rc = (matched > 0) ? COND_RC_OK : COND_RC_NO_MATCH;
	}
}

// A managed id runs the command on its window record if the condition allows it. The root window,
// or an id without a record, runs it with the bare X window once the server confirms that it
// exists. The local mask is filled in the branch for ids alone, so it is freed there on each way
// out.
void CMD_WindowId(F_CMD_ARGS)
{
	char *token = nullptr;
	char *rest = GetNextToken(action, &token);
	char *restofline;

	// without a token the id is 0, which no window has
	if (rest == nullptr)
	{
		// CreateFlagString then gets text instead of NULL, so a NULL restofline can mean nothing
		// but a missing bracket.
		rest = (char *)"";
	}
	restofline = rest;
	TarqWindow *t;
	Window w;
	bool has_condition = false;
	WindowConditionMask mask;

	if (token != nullptr && StrEquals(token, "root"))
	{
		int screen = (int)Scr.screen;
		int n;
		char *after = nullptr;

		if (GetIntegerArguments(rest, &after, &n, 1) == 1)
		{
			rest = after;
			// A number that names no screen of the display selects screen 0.
			screen = (n < 0 || n >= ScreenCount(dpy)) ? 0 : n;
		}
		restofline = rest;
		w = XRootWindow(dpy, screen);
		if (w == None)
		{
			free(token);
			set_rc(cond_rc, COND_RC_ERROR);
			return;
		}
	}
	else
	{
		// Base 0 takes decimal, octal and hexadecimal, so 0x1a is 26; text that is no number gives
		// 0.
		w = (token != nullptr) ? (Window)strtol(token, nullptr, 0) : (Window)0;
		char *flags = CreateFlagString(rest, &restofline);

		if (flags != nullptr || restofline == nullptr)
		{
			has_condition = true;
		}
		DefaultConditionMask(&mask);
		mask.my_flags.use_circulate_hit = 1;
		mask.my_flags.use_circulate_hit_icon = 1;
		mask.my_flags.use_circulate_hit_shaded = 1;
		CreateConditionMask(flags, &mask);
		free(flags);
		if (restofline == nullptr)
		{
			// a condition without its closing bracket: nothing to run
			free(token);
			FreeConditionMask(&mask);
			set_rc(cond_rc, COND_RC_NO_MATCH);
			return;
		}
		for (t = Scr.TarqRoot.next; t != nullptr; t = t->next)
		{
			if (t->wins.client == w)
			{
				break;
			}
		}
		if (t != nullptr)
		{
			if (has_condition && !MatchesConditionMask(t, &mask))
			{
				set_rc(cond_rc, COND_RC_NO_MATCH);
			}
			else
			{
				set_rc(cond_rc, COND_RC_OK);
				execute_function_override_window(cond_rc, exc, restofline, 0, t);
			}
			FreeConditionMask(&mask);
			free(token);
			return;
		}
		FreeConditionMask(&mask);
		// The conditions are tested on a window record, which this id does not have, so asking for
		// one is an error rather than no match.
		if (has_condition)
		{
			free(token);
			set_rc(cond_rc, COND_RC_ERROR);
			return;
		}
	}
	free(token);
	{
		Window root;
		int x;
		int y;
		unsigned int width;
		unsigned int height;
		unsigned int bw;
		unsigned int depth;

		// Asked just to learn whether the window exists: a zero result means it does not, and the
		// geometry is dropped.
		if (!XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth))
		{
			set_rc(cond_rc, COND_RC_ERROR);
			return;
		}
	}
	set_rc(cond_rc, COND_RC_OK);
	exec_context_changes_t ecc = {};

	ecc.w.fw = nullptr;
	ecc.w.w = w;
	ecc.w.wcontext = C_UNMANAGED;
	const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_FW | ECC_W | ECC_WCONTEXT);
	execute_function(cond_rc, exc2, restofline, FUNC_IS_UNMANAGED);
	exc_destroy_context(exc2);
}

void CMD_NoWindow(F_CMD_ARGS)
{
	// The null window replaces the one in the context, so the command runs as if no window had
	// been chosen.
	execute_function_override_window(cond_rc, exc, action, 0, nullptr);
}

// ---- choosing a neighbour: Direction and ScanForWindow ----

int direction_choose_candidate(const direction_candidate_t *candidates, int n, direction_t dir, int is_scan,
	int is_right_handed)
{
	int best = -1;
	int best_score = -1;
	int worst_score = -1;
	int best_cross = 0;
	bool has_ahead = false;

	// cx and cy are offsets from the reference point, with y growing downwards. distance is how
	// far a candidate lies in the direction, offset how far to the side, and cross the side with
	// its sign, used to order ties. Direction weighs distance and offset together; a scan goes by
	// distance and wraps round. If nothing qualifies, best stays -1.
	for (int i = 0; i < n; i++)
	{
		int cx = candidates[i].cx;
		int cy = candidates[i].cy;
		int cross = 0;
		int offset = 0;
		int distance = 0;
		bool is_forward = false;
		int score;

		if (dir >= DIR_NE && dir <= DIR_NW)
		{
			// the diagonals are the axes of the plane turned by 45 degrees
			int tx = cx + cy;
			// Example: 3 to the right and 3 up is (3, -3), which turns into (0, -6), straight
			// ahead in the DIR_N case that DIR_NE shares.
			int ty = cy - cx;

			cx = tx;
			cy = ty;
		}
		switch (dir)
		{
		case DIR_N:
		case DIR_NE:
			cross = -cx;
			offset = abs(cx);
			distance = -cy;
			break;
		case DIR_S:
		case DIR_SW:
			cross = -cx;
			offset = abs(cx);
			distance = cy;
			// Tells that distance grows with the coordinate here; the tie rules of a scan use it
			// to choose which way cross runs.
			is_forward = true;
			break;
		case DIR_E:
		case DIR_SE:
			cross = cy;
			offset = abs(cy);
			distance = cx;
			is_forward = true;
			break;
		case DIR_W:
		case DIR_NW:
			cross = cy;
			offset = abs(cy);
			distance = -cx;
			break;
		default:
			offset = 0;
			// The squares are formed as float because int products of large offsets could
			// overflow. With offset 0, this distance alone decides.
			distance = (int)sqrtf((float)cx * (float)cx + (float)cy * (float)cy);
			break;
		}
		if (!is_scan)
		{
			// Windows behind or level with the reference are no candidates; the centre, having no
			// front, accepts distance 0.
			if (distance < 0 || (distance == 0 && dir != DIR_C))
			{
				continue;
			}
			// For DIR_N, (10, -50) scores 50 + 10 = 60. (40, -30) is nearer but lies more to the
			// side than ahead, so it gets 70 + 1000000 and wins only when the cone is empty.
			score = distance + offset;
			if (offset > distance)
			{
				// outside the 90-degree cone of the direction
				score += 1000000;
			}
			// On equal scores the earlier candidate stays, except for DIR_C, where the later one
			// takes over.
			if (best < 0 || score < best_score || (dir == DIR_C && score == best_score))
			{
				best = i;
				best_score = score;
			}
			continue;
		}
		score = distance;
		if (!is_right_handed)
		{
			cross = -cross;
		}
		// Decides ties in distance. For DIR_N with is_right_handed, cross is -cx: a candidate at
		// cx 10 (-10) replaces one at cx 30 (-30), so a row is entered at its left end.
		bool is_ordered = (is_forward == (cross < best_cross));

		// While no window is ahead, the most negative distance is kept: a scan that has run off
		// one edge resumes at the opposite one. Once has_ahead is set, windows behind no longer
		// count.
		if (distance < 0 && !has_ahead)
		{
			// wrap-around: the window farthest behind
			if (score < worst_score || (score == worst_score && is_ordered))
			{
				best = i;
				worst_score = score;
				best_cross = cross;
			}
			continue;
		}
		// Of the windows level with the reference, one side counts as already visited. For DIR_N
		// with is_right_handed, cx 20 has cross -20 and stays, cx -20 has cross 20 and is dropped,
		// so repeated scans move along the row instead of going back and forth.
		if (score == 0 && dir != DIR_C && is_forward == (cross < 0))
		{
			continue;
		}
		// The first window ahead replaces a wrap-around choice whatever its score; after that the
		// nearest wins.
		if (distance >= 0 && (!has_ahead || score < best_score || (score == best_score && is_ordered)))
		{
			best = i;
			best_score = score;
			best_cross = cross;
			has_ahead = true;
		}
	}

	return best;
}

namespace {

// The direction named by the next word of *action (consumed when it is one); *word gets the word.
direction_t read_direction(char **action, std::string *word)
{
	// The word is fetched without consuming it, so that the caller can quote it in an error
	// message if it is no direction.
	char *token = PeekToken(*action, nullptr);

	*word = (token != nullptr) ? token : "";

	return gravity_parse_dir_argument(*action, action, DIR_NONE);
}

// Reads FromPointer, the direction, the minor direction of a scan and the condition, in this
// order. It then measures the centres of the matching windows from the reference point, lets
// direction_choose_candidate pick one and runs the command on it. Bad directions return before the
// mask is built, so they leave nothing to free.
void direction_cmd(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int is_scan)
{
	TarqWindow *ref = exc->w.fw;
	bool from_pointer = false;
	std::string word;
	direction_t dir;
	direction_t minor = DIR_NONE;
	int is_right_handed = 0;
	char *token = PeekToken(action, nullptr);

	if (token != nullptr && StrEquals(token, "FromPointer"))
	{
		from_pointer = true;
		PeekToken(action, &action);
	}
	dir = read_direction(&action, &word);
	if ((int)dir < 0 || (int)dir > DIR_C)
	{
		tarq_msg(ERR, "Direction", "Invalid direction %s", word.c_str());
		set_rc(cond_rc, COND_RC_ERROR);
		return;
	}
	if (is_scan)
	{
		if (PeekToken(action, nullptr) == nullptr)
		{
			tarq_msg(ERR, "Direction", "Missing minor direction %s", "");
			set_rc(cond_rc, COND_RC_ERROR);
			return;
		}
		minor = read_direction(&action, &word);
		// The minor direction must be of the same kind as the main one, straight or diagonal, and
		// at a right angle to it. An even difference means the same or the opposite direction and
		// is refused.
		if ((int)minor < 0 || (int)minor > DIR_NW || ((int)minor >= DIR_NE) != ((int)dir >= DIR_NE) ||
			((int)minor - (int)dir) % 2 == 0)
		{
			tarq_msg(ERR, "Direction", "Invalid minor direction %s", word.c_str());
			set_rc(cond_rc, COND_RC_ERROR);
			return;
		}
		// A difference of 1 is the next direction in the order of the four values, and -3 is the
		// same step across their end; 3 and -1 are the other hand.
		is_right_handed = ((int)minor - (int)dir == 1 || (int)minor - (int)dir == -3);
	}

	WindowConditionMask mask;
	char *restofline = nullptr;

	// With false, windows styled to be skipped are not searched unless the condition has
	// CirculateHit or its variants.
	parse_condition(action, &restofline, &mask, false);
	if (restofline == nullptr)
	{
		FreeConditionMask(&mask);
		set_rc(cond_rc, COND_RC_NO_MATCH);
		return;
	}

	int ref_x = 0;
	int ref_y = 0;

	if (ref != nullptr && !from_pointer)
	{
		rectangle g;

		get_visible_window_or_icon_geometry(ref, &g);
		ref_x = g.x + g.width / 2;
		ref_y = g.y + g.height / 2;
	}
	else
	{
		Window jroot;
		Window jchild;
		int jx;
		int jy;
		unsigned int jmask;

		// If the query fails, the root's origin serves as the reference point and the search still
		// goes on.
		if (!TQueryPointer(dpy, Scr.Root, &jroot, &jchild, &ref_x, &ref_y, &jx, &jy, &jmask))
		{
			ref_x = 0;
			ref_y = 0;
		}
	}

	std::vector<TarqWindow *> windows;
	std::vector<direction_candidate_t> centres;

	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		rectangle g;

		// The context window is left out even with FromPointer, where it is not the reference
		// point.
		if (t == ref || !MatchesConditionMask(t, &mask))
		{
			continue;
		}
		get_visible_window_or_icon_geometry(t, &g);
		windows.push_back(t);
		// Both vectors grow together, so the index chosen among the centres also finds the window.
		centres.push_back({g.x + g.width / 2 - ref_x, g.y + g.height / 2 - ref_y});
	}
	FreeConditionMask(&mask);

	int best = direction_choose_candidate(centres.data(), (int)centres.size(), dir, is_scan, is_right_handed);

	if (best < 0)
	{
		set_rc(cond_rc, COND_RC_NO_MATCH);
		return;
	}
	set_rc(cond_rc, COND_RC_OK);
	execute_function_override_window(cond_rc, exc, restofline, 0, windows[best]);
}

} // namespace

void CMD_Direction(F_CMD_ARGS)
{
	direction_cmd(cond_rc, exc, action, 0);
}

void CMD_ScanForWindow(F_CMD_ARGS)
{
	direction_cmd(cond_rc, exc, action, 1);
}
