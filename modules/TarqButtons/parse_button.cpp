// Button bar button definitions: the option list and the positional form of one button line, Container and End.
#include "parse_button.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Colorset.h"
#include "Module.h"
#include "Parse.h"
#include "actions.h"
#include "button_tree.h"
#include "config.h"
#include "safemalloc.h"
#include "sub_options.h"
#include "swallow.h"

namespace {

// What an option tells the list reader.
enum option_result
{
	OPTION_NEXT,     // go on with the next item
	OPTION_END_LINE, // the rest of the line is ignored
};

// uberb is the caller's pointer to the current container, so Container and End decide through it
// where the next line's button goes. b is the button being filled, and it is null once End has
// freed it.
struct parse_state
{
	button_info **uberb;
	button_info *b;
};

// A word that is present, not empty and not "-"; otherwise the word is freed and NULL returned.
char *usable_word(char *word)
{
	if (word && *word && strcmp(word, "-") != 0)
	{
		return word;
	}
	free(word);
	return nullptr;
}

// Takes ownership of value, which may be null, and frees the old string, so a repeated option on
// one line keeps the last word without leaking the first. value must not be the pointer already
// stored in the field.
void replace(char **field, char *value)
{
	free(*field);
	*field = value;
}

// Icon, ActiveIcon and PressIcon: a file name, refused on a swallowing button. True when stored.
bool icon_word(button_info *b, char **s, char **file, const char *refused, const char *missing)
{
	// The word is read before the swallow check, so that a refused file name is still consumed and
	// the list reader does not take it for the next option.
	char *word = usable_word(seekright(s));
	if (!word)
	{
		fprintf(stderr, missing, MyName);
		return false;
	}
	if (b->flags.b_Swallow)
	{
		fprintf(stderr, refused, MyName);
		free(word);
		return false;
	}
	replace(file, word);
	return true;
}

// ActiveTitle and PressTitle: a title without justification. True when stored.
bool state_title(char **s, char **title, const char *no_justify, const char *missing)
{
	*s = trimleft(*s);
	if (**s == '(')
	{
		fprintf(stderr, no_justify, MyName);
	}
	char *word = usable_word(seekright(s));
	if (!word)
	{
		fprintf(stderr, missing, MyName);
		return false;
	}
	replace(title, word);
	return true;
}

// Colorset, ActiveColorset, PressColorset: true with *n set when a number came.
bool colorset_number(char **s, int *n)
{
	// The callers store the result straight in the flag bit, so a colorset option without a number
	// clears a flag set earlier on the line.
	if (!read_int(s, n))
	{
		return false;
	}
	*n = UseColorset(*n);
	return true;
}

// A new size-hints record unless the button's own word ignores hints.
void give_hints(button_info *b)
{
	if (!(b->swallow & SWALLOW_NO_HINTS))
	{
		// The old record goes first: Swallow or Panel given twice for one button would otherwise
		// leak it.
		free(b->hints);
		b->hints = (XSizeHints *)safemalloc((int)sizeof(XSizeHints));
	}
}

// ParseBack decides whether the word names a picture (b_IconBack) or a colour. The word itself
// follows the parenthesised part, and RecursiveLoadData resolves it later.
option_result opt_back(parse_state &st, char **s)
{
	button_info *b = st.b;
	*s = trimleft(*s);
	if (**s == '(')
	{
		(*s)++;
		if (ParseBack(s))
		{
			b->flags.b_IconBack = 1;
		}
	}
	char *word = seekright(s);
	if (word)
	{
		replace(&b->back, word);
		b->flags.b_Back = 1;
	}
	else
	{
		// Without a word both flags go, including the picture flag that the parenthesised part may
		// just have set.
		b->flags.b_IconBack = 0;
		b->flags.b_Back = 0;
	}
	return OPTION_NEXT;
}

option_result opt_fore(parse_state &st, char **s)
{
	char *word = seekright(s);
	replace(&st.b->fore, word);
	// A missing word stores null and clears the flag together, so code that tests b_Fore first
	// does not read a null colour name.
	st.b->flags.b_Fore = word != nullptr;
	return OPTION_NEXT;
}

option_result opt_font(parse_state &st, char **s)
{
	replace(&st.b->font_string, my_get_font(s));
	st.b->flags.b_Font = 1;
	return OPTION_NEXT;
}

option_result opt_title(parse_state &st, char **s)
{
	button_info *b = st.b;
	*s = trimleft(*s);
	if (**s == '(')
	{
		(*s)++;
		// Both values restart from zero, so a second Title with parentheses replaces the first
		// one's justification instead of adding to it. The result is kept even when the title word
		// then turns out to be missing.
		b->justify = 0;
		b->justify_mask = 0;
		ParseTitle(s, &b->justify, &b->justify_mask);
		if (b->justify_mask)
		{
			b->flags.b_Justify = 1;
		}
	}
	char *word = usable_word(seekright(s));
	if (!word)
	{
		fprintf(stderr, "%s: Missing title argument\n", MyName);
		return OPTION_NEXT;
	}
	replace(&b->title, word);
	b->flags.b_Title = 1;
	return OPTION_NEXT;
}

option_result opt_icon(parse_state &st, char **s)
{
	if (icon_word(st.b, s, &st.b->icon_file,
		    "%s: a button can not have an icon and a swallowed window at the same time. Ignoring icon\n",
		    "%s: Missing Icon argument\n"))
	{
		st.b->flags.b_Icon = 1;
	}
	return OPTION_NEXT;
}

option_result opt_frame(parse_state &st, char **s)
{
	int f;
	if (!read_int(s, &f))
	{
		fprintf(stderr, "%s: Illegal frame argument\n", MyName);
		return OPTION_NEXT;
	}
	// The sign is kept as part of the setting. Size calculations take the absolute value, so -2
	// and 2 need the same room.
	st.b->framew = (signed char)f;
	st.b->flags.b_Frame = 1;
	return OPTION_NEXT;
}

option_result opt_padding(parse_state &st, char **s)
{
	int x, y;
	if (!read_int(s, &x))
	{
		fprintf(stderr, "%s: Illegal padding argument\n", MyName);
		return OPTION_NEXT;
	}
	// One number serves both directions, and a second replaces the vertical one: "Padding 4" gives
	// 4 and 4, "Padding 4 2" gives 4 across and 2 down.
	st.b->xpad = st.b->ypad = (unsigned char)x;
	st.b->flags.b_Padding = 1;
	if (read_int(s, &y))
	{
		st.b->ypad = (unsigned char)y;
	}
	return OPTION_NEXT;
}

// Swallow and Panel in the option list: sub-options, the window name and the command, started now.
option_result swallow_or_panel(parse_state &st, char **s, bool panel)
{
	button_info *b = st.b;
	*s = trimleft(*s);
	if (panel)
	{
		// Defaults come before the sub-options, which can then override them. Unchanged, the panel
		// slides up, centred, from its own button in 12 steps of 5 ms. That is 60 ms in all, far
		// below the slide budget, so panel_step_delay leaves the delay alone.
		b->swallow = b->swallow_mask = SWALLOW_RESPAWN;
		b->slide_direction = 'u';
		b->slide_position = 'c';
		b->slide_context = 'b';
		b->relative_x = b->relative_y = 0;
		b->slide_steps = 12;
		b->slide_delay_ms = 5;
	}
	else
	{
		b->swallow = b->swallow_mask = 0;
	}
	if (**s == '(')
	{
		(*s)++;
		if (panel)
		{
			ParsePanel(s, &b->swallow, &b->swallow_mask, &b->slide_direction, &b->slide_steps,
				&b->slide_delay_ms, &b->panel_flags, &b->indicator_size, &b->relative_x, &b->relative_y,
				&b->slide_position, &b->slide_context);
		}
		else
		{
			ParseSwallow(s, &b->swallow, &b->swallow_mask, b);
		}
	}
	// Both words are taken before either is checked, so an error leaves the cursor behind the
	// whole option. The command is optional, but without a window name it is freed and the button
	// stays neither swallowing nor panel.
	char *hangon = seekright(s);
	char *command = seekright(s);
	if (!hangon)
	{
		fprintf(stderr, "%s: Missing swallow argument\n", MyName);
		free(command);
		return OPTION_NEXT;
	}
	replace(&b->hangon, hangon);
	if (panel)
	{
		b->flags.b_Panel = 1;
		b->flags.b_Hangon = 1;
		b->newflags.is_panel = 1;
		b->newflags.panel_mapped = 0;
	}
	else
	{
		// The counterpart of the refusal in icon_word: there the swallow came first and the icon
		// is dropped, here the icon came first and loses. A panel button keeps its icon.
		if (b->flags.b_Icon)
		{
			fprintf(stderr,
				"%s: a button can not have an icon and a swallowed window at the same time. Ignoring icon\n",
				MyName);
			b->flags.b_Icon = 0;
		}
		b->flags.b_Swallow = 1;
		b->flags.b_Hangon = 1;
	}
	b->swallow |= 1;
	give_hints(b);
	if (command)
	{
		// The expanded text serves only to start the program. The button keeps the command as
		// written in spawn, and when the expansion yields nothing, spawn stays as it was.
		char *text = module_expand_action(Dpy, screen, command, nullptr, UberButton->c->fore, UberButton->c->back);
		if (text)
		{
			// With SWALLOW_USE_OLD nothing is started here, but the command is still remembered in
			// spawn.
			if (!(buttonSwallow(b) & SWALLOW_USE_OLD))
			{
				exec_swallow(text, b);
			}
			replace(&b->spawn, command);
			free(text);
		}
		else
		{
			free(command);
		}
	}
	// Guesses that the command is a module when the sub-options did not settle it, which the mask
	// records. The comparison ignores case and looks at the start only, so "Module X" and "TarqX"
	// both count.
	if (!panel && !(b->swallow_mask & SWALLOW_MODULE) && b->spawn &&
		(strncasecmp(b->spawn, "module", 6) == 0 || strncasecmp(b->spawn, "tarq", 4) == 0))
	{
		b->swallow |= SWALLOW_MODULE;
	}
	return OPTION_NEXT;
}

option_result opt_swallow(parse_state &st, char **s)
{
	return swallow_or_panel(st, s, false);
}

option_result opt_panel(parse_state &st, char **s)
{
	return swallow_or_panel(st, s, true);
}

option_result opt_actionignoresclientwindow(parse_state &st, char **)
{
	st.b->flags.b_ActionIgnoresClientWindow = 1;
	return OPTION_NEXT;
}

option_result opt_actiononpress(parse_state &st, char **)
{
	st.b->flags.b_ActionOnPress = 1;
	return OPTION_NEXT;
}

option_result opt_container(parse_state &st, char **s)
{
	// From here on new lines add their buttons to this container, while the remaining options on
	// this line still apply to the container button itself, since st.b does not change.
	MakeContainer(st.b);
	*st.uberb = st.b;
	*s = trimleft(*s);
	if (**s == '(')
	{
		(*s)++;
		ParseContainer(s, st.b);
	}
	return OPTION_NEXT;
}

option_result opt_end(parse_state &st, char **)
{
	// ParseButton has already appended a button for the End line, and that placeholder is taken
	// out again. With three buttons in the container, End's own sits in slot 3 with the count at
	// 4; the count returns to 3 and slot 3 becomes null.
	button_info *b = st.b;
	button_info *ub = b->parent;
	ub->c->num_buttons--;
	ub->c->buttons[ub->c->num_buttons] = nullptr;
	// True when Container stood earlier on the same line: the current container would then be the
	// button about to be freed.
	if (*st.uberb == b)
	{
		*st.uberb = ub;
	}
	free_button(b);
	st.b = nullptr;
	// A container without a parent is the bar itself, so there is nothing to close and the
	// configuration is rejected.
	if (!ub->parent)
	{
		fprintf(stderr, "%s: Unmatched END in config file\n", MyName);
		exit(1);
	}
	*st.uberb = ub->parent;
	// The closed container records that the one around it has a colorset or a picture background,
	// its own or inherited. This is read at End, so it reflects what the outer container holds at
	// that moment.
	container_info *pc = ub->parent->c;
	if (pc->flags.b_Colorset || pc->flags.b_ColorsetParent)
	{
		ub->c->flags.b_ColorsetParent = 1;
	}
	if (pc->flags.b_IconBack || pc->flags.b_IconParent)
	{
		ub->c->flags.b_IconParent = 1;
	}
	// st.b is null now. Any further option or the positional form would write through it, so the
	// rest of the line must not be read.
	return OPTION_END_LINE;
}

option_result opt_nosize(parse_state &st, char **)
{
	// Zero with b_Size set is not the same as no size: RecursiveLoadData then ignores icon and
	// title and counts padding and frame alone. Padding 2 and frame 1 leave 2 * (2 + 1) = 6
	// pixels.
	st.b->minx = st.b->miny = 0;
	st.b->flags.b_Size = 1;
	return OPTION_NEXT;
}

option_result opt_size(parse_state &st, char **s)
{
	int x, y;
	// Both numbers must come before anything is stored, so a lone width leaves an earlier size in
	// force.
	if (read_int(s, &x) && read_int(s, &y))
	{
		st.b->minx = (unsigned)x;
		st.b->miny = (unsigned)y;
		st.b->flags.b_Size = 1;
	}
	else
	{
		fprintf(stderr, "%s: Illegal size arguments\n", MyName);
	}
	return OPTION_NEXT;
}

option_result opt_left(parse_state &st, char **)
{
	// Left and Right clear each other, and Center is the state with both off, so the last of the
	// three on the line wins.
	st.b->flags.b_Left = 1;
	st.b->flags.b_Right = 0;
	return OPTION_NEXT;
}

option_result opt_right(parse_state &st, char **)
{
	st.b->flags.b_Right = 1;
	st.b->flags.b_Left = 0;
	return OPTION_NEXT;
}

option_result opt_center(parse_state &st, char **)
{
	st.b->flags.b_Left = 0;
	st.b->flags.b_Right = 0;
	return OPTION_NEXT;
}

option_result opt_colorset(parse_state &st, char **s)
{
	st.b->flags.b_Colorset = colorset_number(s, &st.b->colorset);
	return OPTION_NEXT;
}

option_result opt_action(parse_state &st, char **s)
{
	*s = trimleft(*s);
	// Slot 0 stands for any mouse button and applies when no parenthesised number is given.
	int mouse = 0;
	bool parsed = true;
	if (**s == '(')
	{
		(*s)++;
		if (strncasecmp(*s, "mouse", 5) != 0)
		{
			fprintf(stderr, "%s: Couldn't parse action\n", MyName);
		}
		for (int i = 0; i < 5 && **s; i++)
		{
			(*s)++;
		}
		read_int(s, &mouse);
		// Whatever stands between the number and the closing parenthesis is skipped. Without a
		// closing parenthesis the cursor goes to the end of the line and no action text is left.
		char *close = strchr(*s, ')');
		*s = close ? close + 1 : *s + strlen(*s);
		// The slots hold mouse buttons 0 to 9 only: another number drops the action.
		if (mouse < 0 || mouse >= NUMBER_OF_ACTIONS)
		{
			fprintf(stderr, "%s: Couldn't parse action\n", MyName);
			parsed = false;
		}
	}
	char *action = nullptr;
	*s = GetQuotedString(*s, &action, ",)", nullptr, "(", ")");
	if (action)
	{
		// Blanks between the action and the comma or parenthesis that ends it would otherwise
		// become part of the command.
		size_t len = strlen(action);
		while (len > 0 && isspace((unsigned char)action[len - 1]))
		{
			action[--len] = 0;
		}
		// A rejected mouse number still lets the action text be read and freed, so the list goes
		// on at the next option.
		if (parsed)
		{
			AddButtonAction(st.b, mouse, action);
		}
		free(action);
	}
	return OPTION_NEXT;
}

option_result opt_id(parse_state &st, char **s)
{
	*s = trimleft(*s);
	char delim = 0;
	char *word = nullptr;
	char *rest = DoGetNextToken(*s, &word, nullptr, ",)", &delim);
	if (rest)
	{
		*s = rest;
		// The ')' that ended the word ends the list.
		if (delim == ')')
		{
			(*s)--;
		}
	}
	if (!word)
	{
		fprintf(stderr, "%s: Missing id argument\n", MyName);
		return OPTION_NEXT;
	}
	if (!isalpha((unsigned char)word[0]))
	{
		fprintf(stderr, "%s: Incorrect id '%s' ignored\n", MyName, word);
		free(word);
		return OPTION_NEXT;
	}
	replace(&st.b->id, word);
	st.b->flags.b_Id = 1;
	return OPTION_NEXT;
}

option_result opt_activeicon(parse_state &st, char **s)
{
	if (icon_word(st.b, s, &st.b->active_icon_file,
		    "%s: a button can not have a ActiveIcon and a swallowed window at the same time. Ignoring "
		    "ActiveIcon.\n",
		    "%s: Missing ActiveIcon argument\n"))
	{
		st.b->flags.b_ActiveIcon = 1;
	}
	return OPTION_NEXT;
}

option_result opt_activetitle(parse_state &st, char **s)
{
	if (state_title(s, &st.b->activeTitle, "%s: justification not allowed for ActiveTitle.\n",
		    "%s: Missing ActiveTitle argument\n"))
	{
		st.b->flags.b_ActiveTitle = 1;
	}
	return OPTION_NEXT;
}

option_result opt_pressicon(parse_state &st, char **s)
{
	if (icon_word(st.b, s, &st.b->press_icon_file,
		    "%s: a button can not have a PressIcon and a swallowed window at the same time. Ignoring "
		    "PressIcon.\n",
		    "%s: Missing PressIcon argument\n"))
	{
		st.b->flags.b_PressIcon = 1;
	}
	return OPTION_NEXT;
}

option_result opt_presstitle(parse_state &st, char **s)
{
	if (state_title(s, &st.b->pressTitle, "%s: justification not allowed for PressTitle.\n",
		    "%s: Missing PressTitle argument\n"))
	{
		st.b->flags.b_PressTitle = 1;
	}
	return OPTION_NEXT;
}

option_result opt_activecolorset(parse_state &st, char **s)
{
	st.b->flags.b_ActiveColorset = colorset_number(s, &st.b->activeColorset);
	return OPTION_NEXT;
}

option_result opt_presscolorset(parse_state &st, char **s)
{
	st.b->flags.b_PressColorset = colorset_number(s, &st.b->pressColorset);
	return OPTION_NEXT;
}

option_result opt_top(parse_state &st, char **)
{
	st.b->flags.b_Top = 1;
	return OPTION_NEXT;
}

// One option keyword and its reader. The handler gets the cursor just behind the keyword and must
// move it past its own arguments, because option_list continues from wherever it is left.
struct button_option
{
	const char *keyword;
	option_result (*handler)(parse_state &st, char **s);
};

// Matched by prefix in this order; the two longer "action..." words stand before "action" and win.
const button_option button_options[] = {
	{"back", opt_back},
	{"fore", opt_fore},
	{"font", opt_font},
	{"title", opt_title},
	{"icon", opt_icon},
	{"frame", opt_frame},
	{"padding", opt_padding},
	{"swallow", opt_swallow},
	{"panel", opt_panel},
	{"actionignoresclientwindow", opt_actionignoresclientwindow},
	{"actiononpress", opt_actiononpress},
	{"container", opt_container},
	{"end", opt_end},
	{"nosize", opt_nosize},
	{"size", opt_size},
	{"left", opt_left},
	{"right", opt_right},
	{"center", opt_center},
	{"colorset", opt_colorset},
	{"action", opt_action},
	{"id", opt_id},
	{"activeicon", opt_activeicon},
	{"activetitle", opt_activetitle},
	{"pressicon", opt_pressicon},
	{"presstitle", opt_presstitle},
	{"activecolorset", opt_activecolorset},
	{"presscolorset", opt_presscolorset},
	{"top", opt_top},
};
const int NUMBER_OF_BUTTON_OPTIONS = (int)(sizeof(button_options) / sizeof(button_options[0]));

// A geometry word in the list: cells spanned and a fixed position.
void geometry_item(button_info *b, char **s)
{
	char *word = seekright(s);
	int x = 0, y = 0;
	unsigned width = 0, height = 0;
	int flags = XParseGeometry(word ? word : "", &x, &y, &width, &height);
	free(word);
	// Parts that are absent keep their values: "2x1" sets the span alone, "+3+0" the position
	// alone. "-0-1" gives BPosX -1 and BPosY -2, the last column and the last row but one.
	if (flags & WidthValue)
	{
		b->BWidth = width;
	}
	if (flags & HeightValue)
	{
		b->BHeight = height;
	}
	// Positions from the right or bottom edge are stored as -1 - distance, so -0 is -1 (the last
	// column or row). The parser gives a negative offset as a negative number: its size is the distance, taken
	// in long long, since the size of INT_MIN is no int, and held to the int range.
	if (flags & XValue)
	{
		b->BPosX = (flags & XNegative) ? SaturateInt(-1LL - llabs(x)) : x;
		b->flags.b_PosFixed = 1;
	}
	if (flags & YValue)
	{
		b->BPosY = (flags & YNegative) ? SaturateInt(-1LL - llabs(y)) : y;
		b->flags.b_PosFixed = 1;
	}
}

// The option list after '('; false when the rest of the line is to be ignored.
bool option_list(parse_state &st, char **ss)
{
	// Filled on the first call and kept. The extra last entry stays null, as static storage starts
	// zeroed, and ends the list for GetTokenIndex. Indexes match button_options, so k selects the
	// handler directly.
	static const char *keywords[NUMBER_OF_BUTTON_OPTIONS + 1];
	if (!keywords[0])
	{
		for (int i = 0; i < NUMBER_OF_BUTTON_OPTIONS; i++)
		{
			keywords[i] = button_options[i].keyword;
		}
	}
	char *s = *ss;
	while (*s && *s != ')')
	{
		s = trimleft(s);
		// Commas are optional separators: several in a row, or one before the closing parenthesis,
		// are skipped without a message.
		if (*s == ',')
		{
			s = trimleft(s + 1);
			continue;
		}
		if (!*s || *s == ')')
		{
			break;
		}
		if (isdigit((unsigned char)*s) || *s == '+' || *s == '-')
		{
			geometry_item(st.b, &s);
		}
		else
		{
			char *rest;
			int k = GetTokenIndex(s, keywords, -1, &rest);
			if (k < 0)
			{
				char *word = seekright(&s);
				fprintf(stderr, "%s: Illegal button option \"%s\"\n", MyName, word ? word : "");
				free(word);
			}
			else
			{
				s = rest;
				if (button_options[k].handler(st, &s) == OPTION_END_LINE)
				{
					// *ss is left as it was, since the caller drops the rest of the line.
					return false;
				}
			}
		}
		s = trimleft(s);
	}
	if (*s == ')')
	{
		s = trimleft(s + 1);
	}
	*ss = s;
	return true;
}

// Title, icon, then an old-style swallow or panel, or else an action for any mouse button.
void positional_form(button_info *b, char *s)
{
	// The first word is taken as the title position even when the option list already set a title;
	// it is then thrown away. Otherwise it would shift into the icon's place. The same holds for
	// the icon word below.
	char *word = seekright(&s);
	if (!b->flags.b_Title)
	{
		word = usable_word(word);
		if (word)
		{
			replace(&b->title, word);
			b->flags.b_Title = 1;
		}
	}
	else
	{
		free(word);
	}
	word = seekright(&s);
	if (!b->flags.b_Icon)
	{
		word = usable_word(word);
		if (word)
		{
			replace(&b->icon_file, word);
			b->flags.b_Icon = 1;
		}
	}
	else
	{
		free(word);
	}
	s = trimleft(s);
	bool swallow = strncasecmp(s, "swallow", 7) == 0;
	bool panel = !swallow && strncasecmp(s, "panel", 5) == 0;
	if (!swallow && !panel)
	{
		if (*s)
		{
			// The rest of the line goes in whole, blanks and commas included, unlike an action in
			// the option list, which ends at a separator.
			AddButtonAction(b, 0, s);
		}
		return;
	}
	if (b->flags.b_Swallow || b->flags.b_Panel)
	{
		fprintf(stderr, "%s: Illegal with both old and new swallow!\n", MyName);
		exit(1);
	}
	s += swallow ? 7 : 5;
	// The longer spellings "SwallowModule" and "PanelModule" are accepted and treated like the
	// short ones.
	if (strncasecmp(s, "module", 6) == 0)
	{
		s += 6;
	}
	char *hangon = seekright(&s);
	replace(&b->hangon, hangon ? hangon : safestrdup(""));
	if (swallow)
	{
		b->flags.b_Swallow = 1;
	}
	else
	{
		b->flags.b_Panel = 1;
	}
	b->flags.b_Hangon = 1;
	b->swallow |= 1;
	give_hints(b);
	s = trimleft(s);
	if (*s)
	{
		// This form's command goes out as written, without $-expansion.
		if (!(buttonSwallow(b) & SWALLOW_USE_OLD))
		{
			SendText(fd, s, 0);
		}
		replace(&b->spawn, safestrdup(s));
	}
}

} // namespace

void ParseButton(button_info **uberb, char *s)
{
	button_info *ub = *uberb;
	// The new button takes the next free slot: num_buttons is both its index and, after the
	// increment, the new count. ub stays the container it was added to even if Container on this
	// line changes *uberb.
	parse_state st = {uberb, alloc_button(ub, ub->c->num_buttons)};
	ub->c->num_buttons++;
	s = trimleft(s);
	if (*s == '(')
	{
		s++;
		if (!option_list(st, &s))
		{
			return;
		}
	}
	positional_form(st.b, s);
}
