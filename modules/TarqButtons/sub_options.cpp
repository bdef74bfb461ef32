// Button bar sub-option lists: Title justification, Back, BoxSize, Swallow, Panel (with Position) and Container defaults.
#include "sub_options.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include "Colorset.h"
#include "Parse.h"
#include "config.h"
#include "safemalloc.h"

namespace {

// Walks a list up to its ')': each item is matched by prefix against keys and carried out by
// carry(index, &text); an unknown item's word is reported with message and dropped.
template <typename Carry> void read_list(char **ss, const char *const *keys, const char *message, Carry carry)
{
	// The work is done on a local copy, and the caller's pointer moves once at the end. A carry
	// that reads arguments gets &s, so whatever it consumes is skipped here too.
	char *s = *ss;
	while (*s && *s != ')')
	{
		s = trimleft(s);
		// Commas are separators that may be repeated or left out: "kill,,respawn" and "kill
		// respawn" both give two items.
		if (*s == ',')
		{
			s++;
			continue;
		}
		// Trimming may have run onto the end of the text or the ')', as in "kill )", which the
		// loop condition saw before the blanks were removed.
		if (!*s || *s == ')')
		{
			break;
		}
		char *rest;
		int k = GetTokenIndex(s, keys, -1, &rest);
		if (k < 0)
		{
			char *word = seekright(&s);
			fprintf(stderr, message, MyName, word ? word : "");
			free(word);
			continue;
		}
		// Step past the keyword before calling carry, which expects its arguments at the start of
		// the text.
		s = rest;
		carry(k, &s);
	}
	// A list that ends without ')' is accepted; the pointer then stays on the terminating zero.
	if (*s == ')')
	{
		s++;
	}
	*ss = s;
}

// Sets or clears bit in value; the bit is marked as given in mask either way.
void put_bit(unsigned *value, unsigned *mask, unsigned bit, bool set)
{
	if (set)
	{
		*value |= bit;
	}
	else
	{
		*value &= ~bit;
	}
	*mask |= bit;
}

// Ties an option word to one bit and the value it gives that bit. Opposite words share a bit, so
// "hints" clears what "nohints" sets, and through put_bit both mark it in the mask as given.
struct swallow_word
{
	const char *keyword;
	unsigned bit;
	bool set;
};

// The option words shared by Swallow and Panel lists, in list order.
const swallow_word swallow_words[] = {
	{"nohints", SWALLOW_NO_HINTS, true},
	{"hints", SWALLOW_NO_HINTS, false},
	{"nokill", SWALLOW_KILL, false},
	{"kill", SWALLOW_KILL, true},
	{"noclose", SWALLOW_NO_CLOSE, true},
	{"close", SWALLOW_NO_CLOSE, false},
	{"respawn", SWALLOW_RESPAWN, true},
	{"norespawn", SWALLOW_RESPAWN, false},
	{"useold", SWALLOW_USE_OLD, true},
	{"noold", SWALLOW_USE_OLD, false},
	{"usetitle", SWALLOW_USE_TITLE, true},
	{"notitle", SWALLOW_USE_TITLE, false},
	{"tarqmodule", SWALLOW_MODULE, true},
	{"notarqmodule", SWALLOW_MODULE, false},
};
// Panel lists take the first 12 entries of swallow_words, which leaves out the tarqmodule pair. A
// word meant for both lists must go before that pair, and this count must grow with it.
const int PANEL_SWALLOW_WORDS = 12;

} // namespace

int ParseBack(char **ss)
{
	static const char *const keys[] = {"icon", nullptr};
	int result = 0;
	read_list(ss, keys, "%s: Illegal back option \"%s\"\n", [&](int, char **) {
		fprintf(stderr, "%s: Back(Icon) not supported yet\n", MyName);
		result = 1;
	});
	return result;
}

void ParseBoxSize(char **ss, flags_type *flags)
{
	static const char *const keys[] = {"dumb", "fixed", "smart", nullptr};
	int index;
	char *rest = GetNextTokenIndex(*ss, keys, 0, &index);
	switch (index)
	{
	case 0:
		// Dumb is the state with both bits clear; Fixed and Smart each clear the other's bit, so a
		// later BoxSize fully replaces an earlier one.
		flags->b_SizeFixed = 0;
		flags->b_SizeSmart = 0;
		break;
	case 1:
		flags->b_SizeFixed = 1;
		flags->b_SizeSmart = 0;
		break;
	case 2:
		flags->b_SizeSmart = 1;
		flags->b_SizeFixed = 0;
		break;
	// *ss stays on the unknown word while the flags fall back to Dumb. Within a container list,
	// read_list therefore meets the same word again as its next item.
	default:
		flags->b_SizeFixed = 0;
		flags->b_SizeSmart = 0;
		fprintf(stderr, "%s: Illegal boxsize option \"%s\"\n", MyName, *ss);
		return;
	}
	*ss = rest;
}

void ParseTitle(char **ss, unsigned char *justify, unsigned char *mask)
{
	static const char *const keys[] = {"left", "right", "center", "side", nullptr};
	read_list(ss, keys, "%s: Illegal title option \"%s\"\n", [&](int k, char **) {
		switch (k)
		{
		// The old placement is cleared before the new one goes in, so the last word wins: "Left,
		// Right" ends with 2.
		case 0:
		case 1:
		case 2:
			// left 0, right 2, center 1
			*justify = (unsigned char)((*justify & ~JUSTIFY_HORIZONTAL) | (k == 0 ? 0 : k == 1 ? 2 : 1));
			*mask |= JUSTIFY_HORIZONTAL;
			break;
		case 3:
			*justify = (unsigned char)((*justify | JUSTIFY_SIDE) & ~JUSTIFY_HORIZONTAL);
			*mask |= JUSTIFY_SIDE;
			break;
		}
	});
}

void ParseSwallow(char **ss, unsigned *swallow, unsigned *mask, button_info *b)
{
	// Two slots beyond the table: one for "swallownew", and one that stays null, as static storage
	// starts zeroed, to end the list.
	static const char *keys[sizeof(swallow_words) / sizeof(swallow_words[0]) + 2];
	const int nwords = (int)(sizeof(swallow_words) / sizeof(swallow_words[0]));
	// The first slot doubles as the "already filled" mark, so the table is copied on the first
	// call and reused afterwards.
	if (!keys[0])
	{
		for (int i = 0; i < nwords; i++)
		{
			keys[i] = swallow_words[i].keyword;
		}
		keys[nwords] = "swallownew";
	}
	read_list(ss, keys, "%s: Illegal Swallow option \"%s\"\n", [&](int k, char **) {
		// This index lies one past the end of swallow_words, so it must be handled before the
		// table is read below.
		if (k == nwords)
		{
			// Respawn has to be off here because handle_swallowed_destroy tests it before
			// do_swallow_new and would start the program again.
			put_bit(swallow, mask, SWALLOW_RESPAWN, false);
			if (b)
			{
				b->newflags.do_swallow_new = 1;
			}
			return;
		}
		put_bit(swallow, mask, swallow_words[k].bit, swallow_words[k].set);
		// Either respawn or norespawn cancels an earlier swallownew, so the last of these words
		// decides.
		if (swallow_words[k].bit == SWALLOW_RESPAWN && b)
		{
			b->newflags.do_swallow_new = 0;
		}
	});
}

namespace {

// An integer in C notation (decimal, 0x hexadecimal, leading-0 octal, optional sign); nothing consumed when none.
bool read_any_base(char **s, int *value)
{
	char *end;
	long v = strtol(*s, &end, 0);
	// strtol leaves end at the start when it finds no number; *s and *value are then untouched, so
	// the caller can try the same text as a word.
	if (end == *s)
	{
		return false;
	}
	*value = (int)v;
	*s = end;
	return true;
}

// The Position item of a Panel list: numbers and placement words up to the next ',' or ')'.
void parse_position(char **ss, panel_flags_type *panel_flags, int *relative_x, int *relative_y, char *position,
	char *context)
{
	static const char *const keys[] = {
		"button", "module", "root", "center", "left", "top", "right", "bottom", "noplr", "noptb", "mlr", "mtb",
		nullptr,
	};
	*relative_x = 0;
	*relative_y = 0;
	char *s = *ss;
	for (;;)
	{
		s = trimleft(s);
		// The delimiter is left unread: read_list needs the ',' or ')' to go on or to finish.
		if (!*s || *s == ',' || *s == ')')
		{
			break;
		}
		if (isdigit((unsigned char)*s) || *s == '+' || *s == '-')
		{
			// For "10p -5", x becomes 10 and is marked as pixels, while y becomes -5 without the
			// mark.
			if (read_any_base(&s, relative_x) && (*s == 'p' || *s == 'P'))
			{
				panel_flags->relative_x_pixel = 1;
				s++;
			}
			s = trimleft(s);
			// The second number is optional: "10 left" keeps y at the 0 set above and goes on to
			// the word.
			if (read_any_base(&s, relative_y) && (*s == 'p' || *s == 'P'))
			{
				panel_flags->relative_y_pixel = 1;
				s++;
			}
			s = trimleft(s);
			// The item may end right after the numbers, and a delimiter must not reach the keyword
			// lookup, where it would count as an unknown option.
			if (!*s || *s == ',' || *s == ')')
			{
				break;
			}
		}
		char *rest;
		switch (GetTokenIndex(s, keys, -1, &rest))
		{
		case 0:
			*context = 'b';
			break;
		case 1:
			*context = 'm';
			break;
		case 2:
			*context = 'r';
			break;
		case 3:
			*position = 'c';
			break;
		// Left and top store the same letter, as do right and bottom, so the caller cannot tell
		// the two words of a pair apart.
		case 4:
		case 5:
			*position = 'l';
			break;
		case 6:
		case 7:
			*position = 'r';
			break;
		case 8:
			panel_flags->ignore_lrborder = 1;
			break;
		case 9:
			panel_flags->ignore_tbborder = 1;
			break;
		case 10:
			panel_flags->buttons_lrborder = 1;
			break;
		case 11:
			panel_flags->buttons_tbborder = 1;
			break;
		default: {
			char *word = seekright(&s);
			if (word)
			{
				fprintf(stderr, "%s: Illegal Panel position option %s\n", MyName, word);
				free(word);
			}
			// The ',' or ')' that ended the word ends the Position item.
			if (terminator == ',' || terminator == ')')
			{
				s--;
			}
			// Goes back to the outer loop without the assignment below, as seekright has already
			// moved s past the bad word.
			continue;
		}
		}
		s = rest;
	}
	*ss = s;
}

} // namespace

void ParsePanel(char **ss, unsigned *swallow, unsigned *mask, char *direction, int *steps, int *delay,
	panel_flags_type *panel_flags, int *indicator_size, int *relative_x, int *relative_y, char *position,
	char *context)
{
	// Room for the 12 shared words, the 10 panel words and the closing null, which is never
	// written.
	static const char *keys[PANEL_SWALLOW_WORDS + 11];
	if (!keys[0])
	{
		for (int i = 0; i < PANEL_SWALLOW_WORDS; i++)
		{
			keys[i] = swallow_words[i].keyword;
		}
		const char *const rest[] = {"up", "down", "left", "right", "steps", "delay", "smooth", "noborder",
			"indicator", "position"};
		for (int i = 0; i < 10; i++)
		{
			keys[PANEL_SWALLOW_WORDS + i] = rest[i];
		}
	}
	read_list(ss, keys, "%s: Illegal Panel option \"%s\"\n", [&](int k, char **s) {
		if (k < PANEL_SWALLOW_WORDS)
		{
			put_bit(swallow, mask, swallow_words[k].bit, swallow_words[k].set);
			return;
		}
		int n;
		// The cases follow the order of the panel words above: "steps" has index 16, so it arrives
		// as case 4. Both must change together.
		switch (k - PANEL_SWALLOW_WORDS)
		{
		case 0:
			*direction = 'u';
			break;
		case 1:
			*direction = 'd';
			break;
		case 2:
			*direction = 'l';
			break;
		case 3:
			*direction = 'r';
			break;
		case 4:
			read_int(s, steps);
			break;
		case 5:
			read_int(s, delay);
			break;
		case 6:
			panel_flags->smooth = 1;
			break;
		// Same effect as giving both noplr and noptb in the Position item.
		case 7:
			panel_flags->ignore_lrborder = 1;
			panel_flags->ignore_tbborder = 1;
			break;
		case 8:
			panel_flags->panel_indicator = 1;
			*indicator_size = 0;
			// Without a number, or with one outside 0 to 100, the indicator stays on with size 0:
			// "indicator 150" gives 0.
			if (read_int(s, &n) && n >= 0 && n <= 100)
			{
				*indicator_size = n;
			}
			break;
		case 9:
			// Position takes every word up to the next comma, so a panel option after it needs
			// one: in "position left smooth" the last word is reported as an illegal position
			// option.
			parse_position(s, panel_flags, relative_x, relative_y, position, context);
			break;
		}
	});
}

namespace {

// Back of a button or a container: an optional '(' list, then the colour word.
void parse_back_option(char **ss, char **back, flags_type *flags)
{
	char *s = trimleft(*ss);
	if (*s == '(')
	{
		s++;
		if (ParseBack(&s))
		{
			flags->b_IconBack = 1;
		}
	}
	char *word = seekright(&s);
	if (word)
	{
		// The new word replaces the old string, which is freed here; *back owns what seekright
		// returned.
		free(*back);
		*back = word;
		flags->b_Back = 1;
	}
	else
	{
		// Without a colour word even a given Icon is dropped, and the old string stays in *back
		// with its flag cleared.
		flags->b_IconBack = 0;
		flags->b_Back = 0;
	}
	*ss = s;
}

// Padding of a button or a container: one number for both, a second for the vertical.
void parse_padding_option(char **s, unsigned char *xpad, unsigned char *ypad, flags_type *flags)
{
	int x, y;
	// A missing first number leaves both paddings and the flag as they were. Otherwise "4" gives 4
	// and 4, and "4 2" gives 4 across and 2 down.
	if (!read_int(s, &x))
	{
		fprintf(stderr, "%s: Illegal padding argument\n", MyName);
		return;
	}
	*xpad = *ypad = (unsigned char)x;
	flags->b_Padding = 1;
	if (read_int(s, &y))
	{
		*ypad = (unsigned char)y;
	}
}

} // namespace

void ParseContainer(char **ss, button_info *b)
{
	static const char *const keys[] = {
		"columns", "rows", "font", "frame", "back", "fore", "padding", "title", "swallow", "nosize", "size",
		"boxsize", "colorset", nullptr,
	};
	// The button's container data must already exist, since it is used without a test.
	container_info *c = b->c;
	read_list(ss, keys, "%s: Illegal container option \"%s\"\n", [&](int k, char **s) {
		int n, m;
		char *word;
		switch (k)
		{
		case 0:
			// A missing number and anything below 2 give 1, so the count is at least 1; rows
			// follow the same rule.
			c->num_columns = read_int(s, &n) && n > 1 ? n : 1;
			break;
		case 1:
			c->num_rows = read_int(s, &n) && n > 1 ? n : 1;
			break;
		case 2:
			free(c->font_string);
			c->font_string = my_get_font(s);
			c->flags.b_Font = 1;
			break;
		case 3:
			// Without a number the width is 0, yet the frame still counts as given.
			c->framew = read_int(s, &n) ? (signed char)n : 0;
			c->flags.b_Frame = 1;
			break;
		case 4:
			parse_back_option(s, &c->back, &c->flags);
			break;
		case 5:
			word = seekright(s);
			free(c->fore);
			c->fore = word;
			// Unlike Back, a missing word also drops the old string: the pointer becomes null and
			// the flag is cleared.
			c->flags.b_Fore = word != nullptr;
			break;
		case 6:
			parse_padding_option(s, &c->xpad, &c->ypad, &c->flags);
			break;
		case 7:
			*s = trimleft(*s);
			if (**s != '(')
			{
				fprintf(stderr, "%s: Illegal title in container options\n", MyName);
				free(seekright(s));
				break;
			}
			(*s)++;
			// Starting from zero makes a second Title replace the first one instead of adding to
			// it.
			c->justify = 0;
			c->justify_mask = 0;
			ParseTitle(s, &c->justify, &c->justify_mask);
			// The flag follows the mask, so a list without a known word counts as no Title at all.
			c->flags.b_Justify = c->justify_mask != 0;
			break;
		case 8:
			*s = trimleft(*s);
			// The first accepted Swallow stays in force; this test comes before the reset below so
			// that a repeated one cannot erase it.
			if (c->flags.b_Swallow || c->flags.b_Panel)
			{
				fprintf(stderr, "%s: Multiple Swallow or Panel options are not allowed in a single button\n", MyName);
				free(seekright(s));
				break;
			}
			if (**s != '(')
			{
				fprintf(stderr, "%s: Illegal swallow or panel in container options\n", MyName);
				free(seekright(s));
				break;
			}
			(*s)++;
			c->swallow = 0;
			c->swallow_mask = 0;
			// The option bits go to the container's defaults, but swallownew and respawn change
			// the flag in the button itself.
			ParseSwallow(s, &c->swallow, &c->swallow_mask, b);
			c->flags.b_Swallow = c->swallow_mask != 0;
			break;
		case 9:
			// An explicit 0 by 0 that is marked as given, unlike a size that was never set.
			c->minx = c->miny = 0;
			c->flags.b_Size = 1;
			break;
		case 10:
			// Both numbers are read into locals first, so a lone one changes neither minimum.
			if (read_int(s, &n) && read_int(s, &m))
			{
				c->minx = (unsigned)n;
				c->miny = (unsigned)m;
				c->flags.b_Size = 1;
			}
			else
			{
				fprintf(stderr, "%s: Illegal size arguments\n", MyName);
			}
			break;
		case 11:
			ParseBoxSize(s, &c->flags);
			break;
		case 12:
			if (read_int(s, &n))
			{
				c->colorset = UseColorset(n);
				c->flags.b_Colorset = 1;
			}
			else
			{
				// Colorset without a number turns the option off again; the stored number is left
				// alone.
				c->flags.b_Colorset = 0;
			}
			break;
		}
	});
}
