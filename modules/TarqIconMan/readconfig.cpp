// Icon manager configuration: the line scanner, the choice of managers per line, the manager options and the lines that change a running manager.
#include "iconman.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Colorset.h"
#include "Parse.h"
#include "Strings.h"
#include "TScreen.h"
#include "safemalloc.h"

// Returns 0 once GetConfigLine hands back a null line, which ends the reading.
static int default_line_source(int *fd, char **line)
{
	GetConfigLine(fd, line);
	return *line != nullptr;
}

// The source of lines can be replaced. A replacement returns 0 or a null line at the end, and its
// lines must be writable, because GetConfigLineWrapper cuts off the newline in place.
int (*config_line_source)(int *fd, char **line) = default_line_source;

// Scanner state: the current line (NULs are written into it to end words), the position and the kind of read that may come next.
static char *buffer = nullptr;
// Points into buffer, so it and the words handed out are valid only until the next READ_LINE frees
// that buffer.
static char *cur_pos = nullptr;
static int status = READ_LINE;
// A copy for messages, needed because the scanner cuts up its buffer; text past 79 characters is
// dropped.
static char current_line[80];

// The terminating NUL counts as white here. A loop that skips blanks must use isblank_char
// instead, or it would run past the end of the string.
int iswhite(char c)
{
	return c == '\0' || c == ' ' || c == '\t';
}

static int isblank_char(char c)
{
	return c == ' ' || c == '\t';
}

void skip_space(char **pos)
{
	while (isblank_char(**pos))
		(*pos)++;
}

// Cuts trailing blanks in place but keeps the first character, so a text of blanks alone shrinks
// to one blank, not to an empty string.
void trim(char *text)
{
	size_t n = strlen(text);
	while (n > 1 && isblank_char(text[n - 1]))
		text[--n] = '\0';
}

void save_current_line(const char *line)
{
	size_t i = 0;
	for (; line && line[i] && line[i] != '\n' && i < sizeof(current_line) - 1; i++)
		current_line[i] = line[i];
	current_line[i] = '\0';
}

// Passes shared settings to their libraries on the way through and still returns those lines;
// read_next_cmd then drops lines that do not start with the module's name.
int GetConfigLineWrapper(int *fd, char **line)
{
	if (!config_line_source(fd, line) || *line == nullptr)
		return 0;
	char *p = *line;
	if (strncasecmp(p, "Colorset", 8) == 0)
	{
		LoadColorset(p + 8);
	}
	else if (strncasecmp(p, "XineramaConfig", 14) == 0)
	{
		TScreenConfigureModule(p + 14);
	}
	else if (strncasecmp(p, "IgnoreModifiers", 15) == 0)
	{
		// The number is looked for after the 15 letters and one separator. The length test keeps p
		// + 16 within the string when the word stands alone, and mods_unused then keeps its value.
		if (strlen(p) > 15)
			sscanf(p + 16, "%d", &mods_unused);
	}
	char *nl = strchr(p, '\n');
	if (nl)
		*nl = '\0';
	return 1;
}

// Hands out a line piece by piece, with status saying which kind may follow. If "*2*sort name"
// follows the module name, the option reads give "2" and "sort" and the argument read gives
// "name"; a further argument read gives null. Callers thus see a missing word and the end of a
// line alike, as null.
char *read_next_cmd(ReadOption kind)
{
	char *retstring = nullptr;

	// A kind that shares no bit with status is refused. Handlers ask for READ_REST_OF_LINE while
	// status is READ_ARG, so those two values have to overlap.
	if (kind != READ_LINE && (kind & status) == 0)
		return nullptr;
	switch (kind)
	{
	case READ_LINE:
		for (;;)
		{
			char *line;
			if (!GetConfigLineWrapper(tarq_fd, &line))
				return nullptr;
			// The scanner writes into its line: keep a copy of its own.
			free(buffer);
			buffer = safestrdup(line);
			char *p = buffer;
			skip_space(&p);
			if (strncasecmp(p, Module, ModuleLen) != 0)
				continue;
			retstring = p;
			cur_pos = p + ModuleLen;
			if (*cur_pos == '*')
				cur_pos++;
			skip_space(&cur_pos);
			// Without a letter or digit here the next option read returns null, and
			// read_in_resources goes on to the next line.
			status = isalnum((unsigned char)*cur_pos) ? READ_OPTION : READ_LINE;
			break;
		}
		break;
	case READ_OPTION:
	{
		retstring = cur_pos;
		while (*cur_pos && *cur_pos != '*' && !isblank_char(*cur_pos))
			cur_pos++;
		char *end = cur_pos;
		if (*cur_pos == '*')
			cur_pos++;
		// Blanks are skipped before the NUL is written at end. When the word ended at a blank,
		// cur_pos still equals end, and a NUL written first would stop the skip and lose the rest
		// of the line.
		skip_space(&cur_pos);
		*end = '\0';
		if (*cur_pos == '\0')
			status = READ_LINE;
		else if (isdigit((unsigned char)*retstring) || strcasecmp(retstring, "transient") == 0)
			status = READ_OPTION;
		else
			status = READ_ARG;
		break;
	}
	case READ_ARG:
	{
		retstring = cur_pos;
		while (*cur_pos && !isblank_char(*cur_pos))
			cur_pos++;
		char *end = cur_pos;
		// As for options, the skip has to come before the NUL that ends the word.
		skip_space(&cur_pos);
		status = *cur_pos ? READ_ARG : READ_LINE;
		*end = '\0';
		break;
	}
	case READ_REST_OF_LINE:
		status = READ_LINE;
		retstring = cur_pos;
		break;
	}
	// An empty piece is reported as null, so callers need just one test.
	if (retstring && *retstring == '\0')
		return nullptr;
	return retstring;
}

// Accepts leading blanks, one sign and then digits up to the end: "-12" gives -12, while "12a",
// "-" and "" return 0 and leave *value untouched.
int extract_int(const char *text, int *value)
{
	const char *p = text;
	int sign = 1;

	while (*p == ' ' || *p == '\t')
		p++;
	if (*p == '-' || *p == '+')
	{
		if (*p == '-')
			sign = -1;
		p++;
	}
	if (*p == '\0')
		return 0;
	for (const char *q = p; *q; q++)
	{
		if (*q < '0' || *q > '9')
			return 0;
	}
	*value = sign * atoi(p);
	return 1;
}

// Tells which window names a format uses, as flags added to NO_NAME: "%t: %i" gives TITLE_NAME and
// ICON_NAME. "%%" adds nothing, and an unknown letter is reported and skipped.
int parse_format_dependencies(const char *format)
{
	int flags = NO_NAME;

	for (const char *p = format; *p; p++)
	{
		if (*p != '%')
			continue;
		p++;
		switch (*p)
		{
		case 't':
			flags |= TITLE_NAME;
			break;
		case 'i':
			flags |= ICON_NAME;
			break;
		case 'r':
			flags |= RESOURCE_NAME;
			break;
		case 'c':
			flags |= CLASS_NAME;
			break;
		case '%':
			break;
		default:
			ConsoleMessage("Bad format string: %s\n", p);
			break;
		}
		// A format ending in a lone % leaves p on the terminator, and the loop's own p++ would
		// step past it.
		if (*p == '\0')
			break;
	}
	return flags;
}

// Appends a copy of the rule, so the caller keeps its own strings and must free them. Rules stay
// in the order they are added, which matters because compute_weight takes the first match.
void add_weighted_sort(WinManager *man, WeightedSort *pattern)
{
	if (man->weighted_sorts_len == man->weighted_sorts_size)
	{
		man->weighted_sorts_size += 16;
		man->weighted_sorts = (WeightedSort *)saferealloc(man->weighted_sorts,
			(int)sizeof(WeightedSort) * man->weighted_sorts_size);
	}
	WeightedSort *w = &man->weighted_sorts[man->weighted_sorts_len];
	// The grown memory is not cleared, and a pattern left out must be null, which compute_weight
	// takes as no condition.
	memset(w, 0, sizeof(*w));
	if (pattern->resname)
		copy_string(&w->resname, pattern->resname);
	if (pattern->classname)
		copy_string(&w->classname, pattern->classname);
	if (pattern->titlename)
		copy_string(&w->titlename, pattern->titlename);
	if (pattern->iconname)
		copy_string(&w->iconname, pattern->iconname);
	w->weight = pattern->weight;
	man->weighted_sorts_len++;
}

// Sets the string only when there is none yet and returns the one in force, which may be the older
// one.
char *conditional_copy_string(char **target, const char *value)
{
	if (*target == nullptr)
		*target = safestrdup(value);
	return *target;
}

// ---------------------------------------------------------------------------
// Options of the manager proper.

static void bad_line(void)
{
	ConsoleMessage("Bad line: %s\n", current_line);
}

// Applies f to the chosen manager, or to every manager for -1.
template <class F> static void for_managers(int manager, F f)
{
	if (manager >= 0)
	{
		// The index is used as it is, so callers must have checked it against num_managers.
		f(&globals.managers[manager]);
		return;
	}
	for (int i = 0; i < globals.num_managers; i++)
		f(&globals.managers[i]);
}

// One word that must be "true" or "false"; -1 after the messages.
static int read_boolean(const char *option)
{
	// Callers store nothing on -1, so a bad word leaves the option as it was.
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		ConsoleMessage("Need argument to %s\n", option);
		return -1;
	}
	if (strcasecmp(p, "true") == 0)
		return 1;
	if (strcasecmp(p, "false") == 0)
		return 0;
	bad_line();
	ConsoleMessage("What is this: %s?\n", p);
	return -1;
}

// One word compared with a list of values; its index, or -1 after the bad-line message (and need/what message).
static int read_choice(const char *const *words, int n, const char *need, const char *what)
{
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		if (need)
			ConsoleMessage("Need argument to %s\n", need);
		return -1;
	}
	// Several callers cast this index straight to an enum, so their word lists must keep the order
	// of the enum's values.
	for (int i = 0; i < n; i++)
	{
		if (strcasecmp(p, words[i]) == 0)
			return i;
	}
	bad_line();
	if (what)
		ConsoleMessage("%s", what);
	else
		ConsoleMessage("What is this: %s?\n", p);
	return -1;
}

// The first token of the rest of the line (quotes group, a comma ends it); a new string or null.
static char *read_token(void)
{
	char *rest = read_next_cmd(READ_REST_OF_LINE);
	char *tok = nullptr;
	DoGetNextToken(rest ? rest : "", &tok, nullptr, ",", nullptr);
	// A missing token becomes an empty string, so callers can copy and free the result without a
	// null test.
	if (tok == nullptr)
		tok = safestrdup("");
	return tok;
}

// Shared by the configuration option and the running-manager line. The position is cast to
// Resolution, so the order must follow that enum.
static const char *const resolution_words[] = {"global", "desk", "page", "screen", "!desk", "!page", "!screen"};

// The manager is a zero-based index or -1 for all of them. The option is the word as written,
// which lets one handler serve several keywords.
typedef void (*option_handler)(int manager, const char *option);

static void opt_action(int manager, const char *)
{
	// The position in this list is compared with SELECT and MOUSE and indexes bindings, so the
	// order must match those constants.
	static const char *const actions[] = {"select", "mouse", "key"};
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		return;
	}
	int which = -1;
	for (int i = 0; i < 3; i++)
	{
		if (strcasecmp(p, actions[i]) == 0)
			which = i;
	}
	if (which < 0)
	{
		bad_line();
		ConsoleMessage("This isn't a valid action name: %s\n", p);
		return;
	}
	char *rest = read_next_cmd(READ_REST_OF_LINE);
	if (rest == nullptr)
	{
		bad_line();
		ConsoleMessage("Need an action\n");
		return;
	}
	// The parsers read the untouched rest of the line, and a null result drops the whole line
	// before a manager is changed.
	Binding *b = which == SELECT ? ParseSimpleEntry(rest) : which == MOUSE ? ParseMouseEntry(rest)
										 : ParseKeyEntry(rest);
	if (b == nullptr)
	{
		ConsoleMessage("Offending line: %s\n", current_line);
		ConsoleMessage("Bad action\n");
		return;
	}
	// Each manager gets its own records (a key gives a chain of them); they share the parsed action.
	for_managers(manager, [&](WinManager *man) {
		// tail points at the link to fill next, so the copied chain keeps the order of the parsed
		// one without a special case for its first record.
		Binding *head = nullptr, **tail = &head;
		for (Binding *r = b; r; r = r->NextBinding)
		{
			Binding *copy = tarq_new(Binding);
			*copy = *r;
			copy->NextBinding = nullptr;
			*tail = copy;
			tail = &copy->NextBinding;
		}
		add_to_binding(&man->bindings[which], head);
	});
	// Just the parsed records are freed. What they point to must stay, because the managers'
	// copies now use it.
	while (b)
	{
		Binding *next = b->NextBinding;
		free(b);
		b = next;
	}
}

static void opt_string_word(int manager, const char *option)
{
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		return;
	}
	for_managers(manager, [&](WinManager *man) {
		// The table sends two keywords here, so a word other than "buttongeometry" means the
		// manager's geometry.
		copy_string(strcasecmp(option, "buttongeometry") == 0 ? &man->button_geometry_str : &man->geometry_str, p);
	});
}

static void opt_maxbuttonwidth(int manager, const char *option)
{
	int n = 0;
	// A missing number is accepted and counts as 0; a word that is not a number drops the line.
	char *p = read_next_cmd(READ_ARG);
	if (p != nullptr && !extract_int(p, &n))
	{
		ConsoleMessage("This is not a number: %s\n", p);
		bad_line();
		return;
	}
	int by_columns = strcasecmp(option, "maxbuttonwidthbycolumns") == 0;
	for_managers(manager, [&](WinManager *man) {
		// The two limits exclude each other, so setting one clears the other:
		// "maxbuttonwidthbycolumns 3" stores width 0 and columns 3.
		man->max_button_width = by_columns ? 0 : n;
		man->max_button_width_columns = by_columns ? n : 0;
	});
}

static void opt_show(int manager, const char *option)
{
	char *rest = read_next_cmd(READ_REST_OF_LINE);
	char *tok = nullptr;
	rest = GetNextToken(rest ? rest : "", &tok);
	if (tok == nullptr)
	{
		bad_line();
		return;
	}
	int dont = strcasecmp(option, "dontshow") == 0;
	// Takes one pattern per round until the line runs out, so a single line can add several. Each
	// token is freed after the managers have had their copies.
	while (tok != nullptr)
	{
		for_managers(manager, [&](WinManager *man) {
			// add_to_stringlist writes into its text: each manager gets its own copy.
			std::string s = tok;
			add_to_stringlist(dont ? &man->dontshow : &man->show, &s[0]);
		});
		free(tok);
		tok = nullptr;
		rest = GetNextToken(rest, &tok);
	}
}

static void opt_drawicons(int manager, const char *)
{
	// The position is the stored value: 0 for false, 1 for true, 2 for always.
	static const char *const words[] = {"false", "true", "always"};
	int v = read_choice(words, 3, "drawicons", nullptr);
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->draw_icons = v; });
}

// The boolean options: keyword and the field they set.
static const struct
{
	const char *keyword;
	// A pointer to member lets one loop set whichever field the keyword names; the fields have to
	// be unsigned char for that.
	unsigned char WinManager::*field;
} boolean_options[] = {
	{"followfocus", &WinManager::followFocus},
	{"showtransient", &WinManager::showtransient},
	{"showonlyfocused", &WinManager::showonlyfocused},
	{"showonlyicons", &WinManager::showonlyiconic},
	{"shownoicons", &WinManager::shownoiconic},
	{"usewinlist", &WinManager::usewinlist},
};

static void opt_boolean(int manager, const char *option)
{
	// A keyword that option_table sends here must also be in boolean_options, or the loop ends
	// without reading the argument or giving a message.
	for (const auto &o : boolean_options)
	{
		if (strcasecmp(option, o.keyword) != 0)
			continue;
		int v = read_boolean(o.keyword);
		if (v < 0)
			return;
		if (strcasecmp(o.keyword, "showonlyfocused") == 0)
			ConsoleMessage("Show only focused to: %d\n", v);
		for_managers(manager, [&](WinManager *man) { man->*o.field = (unsigned char)v; });
		return;
	}
}

static void opt_shape(int manager, const char *)
{
	int v = read_boolean("shape");
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->shaped = v; });
}

// A font name (the rest of the line, quotes removed) into the named field of each manager.
static void set_font_name(int manager, char *WinManager::*field)
{
	char *rest = read_next_cmd(READ_REST_OF_LINE);
	if (rest == nullptr)
	{
		bad_line();
		return;
	}
	// Blanks at the end of the line would otherwise count as part of the font name.
	trim(rest);
	for_managers(manager, [&](WinManager *man) {
		// The old name is freed and the field nulled before the new one is written, so no stale
		// pointer is left in it.
		Free(man->*field);
		man->*field = nullptr;
		CopyStringWithQuotes(&(man->*field), rest);
	});
}

static void opt_font(int manager, const char *)
{
	set_font_name(manager, &WinManager::fontname);
}

static void opt_format(int manager, const char *)
{
	char *tok = read_token();
	// The flags are worked out once and stored with the format they describe. The two must change
	// together, or the manager would depend on names its format no longer shows.
	int depend = parse_format_dependencies(tok);
	for_managers(manager, [&](WinManager *man) {
		copy_string(&man->formatstring, tok);
		man->format_depend = depend;
	});
	free(tok);
}

static void opt_token_string(int manager, const char *option)
{
	char *tok = read_token();
	for_managers(manager, [&](WinManager *man) {
		// Two keywords are tested by name and the rest go to AnimCommand, so a new keyword sent
		// here needs a test of its own.
		char **field = strcasecmp(option, "title") == 0 ? &man->titlename
			: strcasecmp(option, "iconname") == 0       ? &man->iconname
														: &man->AnimCommand;
		copy_string(field, tok);
	});
	free(tok);
}

static void opt_resolution(int manager, const char *)
{
	int v = read_choice(resolution_words, 7, nullptr, "What kind of resolution is this?\n");
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->res = (Resolution)v; });
}

static void opt_reverse(int manager, const char *)
{
	static const char *const words[] = {"none", "icon", "normal"};
	int v = read_choice(words, 3, nullptr, "What kind of reverse is this?\n");
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->rev = (Reverse)v; });
}

static void opt_sort(int manager, const char *)
{
	static const char *const words[] = {"none", "id", "name", "namewithcase", "weighted"};
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		ConsoleMessage("Need argument to sort\n");
		return;
	}
	// These old values get a message of their own and leave the sort order unchanged.
	if (strcasecmp(p, "true") == 0 || strcasecmp(p, "false") == 0)
	{
		ConsoleMessage("TarqIconMan: sort option no longer takes true or false value\n"
					   "Please read the latest manpage\n");
		return;
	}
	for (int i = 0; i < 5; i++)
	{
		// The position in words becomes the SortType, so "weighted", at 4, has to be the fifth
		// value of that enum.
		if (strcasecmp(p, words[i]) == 0)
		{
			for_managers(manager, [&](WinManager *man) { man->sort = (SortType)i; });
			return;
		}
	}
	bad_line();
	ConsoleMessage("What is this: %s?\n", p);
}

static void opt_sortweight(int manager, const char *)
{
	// The fields start as null because a condition that is not given must stay null. "sortweight 5
	// class=XTerm" thus makes a rule of weight 5 that looks at the class alone.
	WeightedSort ws = {};
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		return;
	}
	if (!extract_int(p, &ws.weight))
	{
		ConsoleMessage("This is not a number: %s\n", p);
		bad_line();
		return;
	}
	static const struct
	{
		const char *prefix;
		char *WeightedSort::*field;
	} fields[] = {
		{"resource=", &WeightedSort::resname},
		{"class=", &WeightedSort::classname},
		{"title=", &WeightedSort::titlename},
		{"icon=", &WeightedSort::iconname},
	};
	// Conditions are separated by blanks, so a pattern cannot contain one. If a field is repeated,
	// the last value counts.
	while ((p = read_next_cmd(READ_ARG)) != nullptr)
	{
		bool known = false;
		for (const auto &f : fields)
		{
			size_t n = strlen(f.prefix);
			if (strncasecmp(p, f.prefix, n) == 0)
			{
				copy_string(&(ws.*f.field), p + n);
				known = true;
				break;
			}
		}
		// An unknown condition is reported but does not drop the rule, which is still added with
		// the conditions that were understood.
		if (!known)
		{
			ConsoleMessage("Unknown sortweight field: %s\n", p);
			bad_line();
		}
	}
	for_managers(manager, [&](WinManager *man) { add_weighted_sort(man, &ws); });
	// add_weighted_sort made copies for the managers, so these strings belong to this function and
	// end here.
	Free(ws.resname);
	Free(ws.classname);
	Free(ws.titlename);
	Free(ws.iconname);
}

static void opt_reliefthickness(int manager, const char *)
{
	int n;
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		return;
	}
	if (!extract_int(p, &n))
	{
		ConsoleMessage("This is not a number: %s\n", p);
		bad_line();
		return;
	}
	for_managers(manager, [&](WinManager *man) { man->relief_thickness = n; });
}

static void opt_geometry(int, const char *)
{
	// The keyword stays in the table so that an old configuration gets this advice and not the
	// unknown-option message.
	ConsoleMessage("Geometry option no longer supported.\n");
	ConsoleMessage("Use ManagerGeometry and ButtonGeometry.\n");
}

static void opt_showtitle(int, const char *)
{
	bad_line();
	ConsoleMessage("showtitle is no longer an option. Use format\n");
}

// ---------------------------------------------------------------------------
// Colours, colorsets, reliefs and tooltips.

void handle_button_config(int manager, int context, char *option)
{
	// The position is cast to ButtonState, so the words must follow the order of that enum.
	static const char *const states[] = {"flat", "up", "down", "raisededge", "sunkedge"};
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		ConsoleMessage("Need argument to %s\n", option);
		return;
	}
	int state = -1;
	for (int i = 0; i < 5; i++)
		if (strcasecmp(p, states[i]) == 0)
			state = i;
	if (state < 0)
	{
		bad_line();
		ConsoleMessage("This isn't a valid button state: %s\n", p);
		return;
	}
	// The state is stored before the colours are read, as both colours are optional: "up white"
	// sets the state and the foreground and leaves the background name alone.
	for_managers(manager, [&](WinManager *man) { man->buttonState[context] = (ButtonState)state; });
	p = read_next_cmd(READ_ARG);
	if (p == nullptr)
		return;
	for_managers(manager, [&](WinManager *man) { copy_string(&man->foreColorName[context], p); });
	p = read_next_cmd(READ_ARG);
	if (p == nullptr)
		return;
	for_managers(manager, [&](WinManager *man) { copy_string(&man->backColorName[context], p); });
}

static void opt_button_state(int manager, const char *option)
{
	static const struct
	{
		const char *keyword;
		Contexts context;
	} rows[] = {{"plainbutton", PLAIN_CONTEXT}, {"focusbutton", FOCUS_CONTEXT}, {"selectbutton", SELECT_CONTEXT},
		{"focusandselectbutton", FOCUS_SELECT_CONTEXT}, {"titlebutton", TITLE_CONTEXT},
		{"iconbutton", ICON_CONTEXT}};
	// The comparison ignores case, so the mixed spelling of these keywords in option_table does
	// not matter.
	for (const auto &r : rows)
		if (strcasecmp(option, r.keyword) == 0)
			handle_button_config(manager, r.context, (char *)option);
}

// "background" and "foreground" only fill the contexts that have no colour name yet.
static void opt_fill_colour(int manager, const char *option)
{
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		return;
	}
	bool back = strcasecmp(option, "background") == 0;
	for_managers(manager, [&](WinManager *man) {
		for (int i = 0; i < NUM_CONTEXTS; i++)
		{
			char **name = back ? &man->backColorName[i] : &man->foreColorName[i];
			// The order of lines matters: a name set earlier by a button line is kept, and a
			// second "background" line changes nothing where the first one filled the gap.
			if (*name == nullptr)
				copy_string(name, p);
		}
	});
}

// One number of an option; 0 after the messages.
static int read_number(int *n)
{
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
	{
		bad_line();
		return 0;
	}
	if (!extract_int(p, n))
	{
		ConsoleMessage("This is not a number: %s\n", p);
		bad_line();
		return 0;
	}
	return 1;
}

static void opt_colorset(int manager, const char *option)
{
	static const struct
	{
		const char *keyword;
		Contexts context;
	} rows[] = {{"focuscolorset", FOCUS_CONTEXT}, {"selectcolorset", SELECT_CONTEXT},
		{"focusandselectcolorset", FOCUS_SELECT_CONTEXT}, {"plaincolorset", PLAIN_CONTEXT},
		{"titlecolorset", TITLE_CONTEXT}, {"iconcolorset", ICON_CONTEXT}};
	int n;
	if (!read_number(&n))
		return;
	n = UseColorset(n);
	if (strcasecmp(option, "colorset") == 0)
	{
		// The manager's colorset; the button contexts follow it until they get their own.
		for_managers(manager, [&](WinManager *man) {
			// This also wipes colorsets given earlier: "focuscolorset 5" followed by "colorset 3"
			// leaves the focus context at -2. The specific lines therefore have to come after the
			// general one.
			for (int i = 0; i < NUM_CONTEXTS; i++)
				man->colorsets[i] = -2;
			// These entries are set after the loop because it has just reset the title's context
			// to -2.
			man->colorsets[DEFAULT] = n;
			man->colorsets[TITLE_CONTEXT] = n;
		});
	}
	else
	{
		for (const auto &r : rows)
			if (strcasecmp(option, r.keyword) == 0)
				for_managers(manager, [&](WinManager *man) { man->colorsets[r.context] = n; });
	}
}

// The position is the stored tips mode. process_dynamic_config_line has its own list of these
// words, and the two must keep the same order.
static const char *const tips_words[] = {"false", "always", "needed"};

static void opt_tips(int manager, const char *)
{
	int v = read_choice(tips_words, 3, nullptr, nullptr);
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->tips = v; });
}

static void opt_tipsfont(int manager, const char *)
{
	set_font_name(manager, &WinManager::tips_fontname);
}

static void opt_tipsformat(int manager, const char *)
{
	char *tok = read_token();
	for_managers(manager, [&](WinManager *man) { copy_string(&man->tips_formatstring, tok); });
	free(tok);
}

static void opt_tipscolorset(int manager, const char *)
{
	int n;
	if (!read_number(&n))
		return;
	n = UseColorset(n);
	for_managers(manager, [&](WinManager *man) { man->tips_conf->colorset = n; });
}

// The next number, at least min: 1; -1 when there is none; 0 after the messages (complaint for one below min).
static int read_number_at_least(int *n, int min, const char *complaint)
{
	char *p = read_next_cmd(READ_ARG);
	if (p == nullptr)
		return -1;
	if (!extract_int(p, n))
	{
		ConsoleMessage("This is not a number: %s\n", p);
		bad_line();
		return 0;
	}
	if (*n < min)
	{
		// The complaint serves as the format and gets the word as written, so it needs exactly one
		// %s.
		ConsoleMessage(complaint, p);
		bad_line();
		return 0;
	}
	return 1;
}

// A delay of tipsdelays: 1 with a number of 0 or more, -1 without one, else 0 after the messages.
static int read_delay(int *n)
{
	return read_number_at_least(n, 0, "No negative delay: %s\n");
}

static void opt_tipsdelays(int manager, const char *)
{
	int delay, mapped;
	int got = read_delay(&delay);
	if (got < 0)
		bad_line();
	if (got <= 0)
		return;
	// The second delay is optional. "500" sets both to 500 and "500 200" sets 500 and 200, while
	// "500 x" gives messages, stores the 500 and leaves the mapped delay as it was.
	got = read_delay(&mapped);
	if (got < 0)
		mapped = delay;
	for_managers(manager, [&](WinManager *man) {
		man->tips_conf->delay = (unsigned long)delay;
		if (got != 0)
			man->tips_conf->mapped_delay = (unsigned long)mapped;
	});
}

static void opt_tipsborderwidth(int manager, const char *)
{
	int n;
	if (!read_number(&n))
		return;
	// A negative width is stored as 0 without a message.
	for_managers(manager, [&](WinManager *man) { man->tips_conf->border_width = n < 0 ? 0 : n; });
}

// A tips offset: 1 with a number of 1 or more, else 0 after the messages.
static int read_offset(int *n)
{
	int got = read_number_at_least(n, 1, "A tips offset must be positive: %s\n");
	// Here a missing number is an error too, so it gets the bad-line message and the result is
	// just 1 or 0.
	if (got < 0)
		bad_line();
	return got > 0;
}

static void opt_tipsoffsets(int manager, const char *)
{
	int n;
	if (!read_offset(&n))
		return;
	// The first offset is stored before the second is read, so "tipsoffsets 3" sets the placement
	// offset to 3 and then reports a bad line.
	for_managers(manager, [&](WinManager *man) { man->tips_conf->placement_offset = (unsigned)n; });
	if (!read_offset(&n))
		return;
	for_managers(manager, [&](WinManager *man) { man->tips_conf->justification_offset = (unsigned)n; });
}

static void opt_tipsplacement(int manager, const char *)
{
	// Both this list and the one for the justification are cast by position to the tooltip enums,
	// so new words must follow the enum's order.
	static const char *const words[] = {"up", "down", "left", "right", "updown", "leftright"};
	int v = read_choice(words, 6, nullptr, nullptr);
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->tips_conf->placement = (ttips_placement_t)v; });
}

static void opt_tipsjustification(int manager, const char *)
{
	static const char *const words[] = {"center", "leftup", "rightdown"};
	int v = read_choice(words, 3, nullptr, nullptr);
	if (v >= 0)
		for_managers(manager, [&](WinManager *man) { man->tips_conf->justification = (ttips_position_t)v; });
}

static const struct
{
	// Searched from the top without regard to case, and the first match is taken, so the order and
	// the capitals here have no effect as long as the keywords differ.
	const char *keyword;
	option_handler handler;
} option_table[] = {
	{"action", opt_action},
	{"background", opt_fill_colour},
	{"colorset", opt_colorset},
	{"focusandselectButton", opt_button_state},
	{"focusandselectcolorset", opt_colorset},
	{"focusButton", opt_button_state},
	{"focuscolorset", opt_colorset},
	{"foreground", opt_fill_colour},
	{"iconButton", opt_button_state},
	{"iconcolorset", opt_colorset},
	{"plainButton", opt_button_state},
	{"plaincolorset", opt_colorset},
	{"selectButton", opt_button_state},
	{"selectcolorset", opt_colorset},
	{"tips", opt_tips},
	{"tipsborderwidth", opt_tipsborderwidth},
	{"tipscolorset", opt_tipscolorset},
	{"tipsdelays", opt_tipsdelays},
	{"tipsfont", opt_tipsfont},
	{"tipsformat", opt_tipsformat},
	{"tipsjustification", opt_tipsjustification},
	{"tipsoffsets", opt_tipsoffsets},
	{"tipsplacement", opt_tipsplacement},
	{"titlebutton", opt_button_state},
	{"titlecolorset", opt_colorset},
	{"buttongeometry", opt_string_word},
	{"dontshow", opt_show},
	{"drawicons", opt_drawicons},
	{"followfocus", opt_boolean},
	{"font", opt_font},
	{"format", opt_format},
	{"geometry", opt_geometry},
	{"iconname", opt_token_string},
	{"managergeometry", opt_string_word},
	{"maxbuttonwidth", opt_maxbuttonwidth},
	{"maxbuttonwidthbycolumns", opt_maxbuttonwidth},
	{"NoIconAction", opt_token_string},
	{"reliefthickness", opt_reliefthickness},
	{"resolution", opt_resolution},
	{"reverse", opt_reverse},
	{"shape", opt_shape},
	{"show", opt_show},
	{"showonlyfocused", opt_boolean},
	{"showonlyicons", opt_boolean},
	{"shownoicons", opt_boolean},
	{"showtitle", opt_showtitle},
	{"showtransient", opt_boolean},
	{"sort", opt_sort},
	{"sortweight", opt_sortweight},
	{"title", opt_token_string},
	{"usewinlist", opt_boolean},
};

static void read_nummanagers(void)
{
	char *p = read_next_cmd(READ_ARG);
	int n;
	if (p == nullptr)
	{
		bad_line();
		return;
	}
	if (!extract_int(p, &n))
	{
		ConsoleMessage("This is not a number: %s\n", p);
		bad_line();
		return;
	}
	// Zero and negative numbers both end up as one manager, so the later code has at least one to
	// work on.
	if (n > 0)
	{
		allocate_managers(n);
	}
	else
	{
		bad_line();
		ConsoleMessage("You can't have zero managers. I'll give you one.\n");
		allocate_managers(1);
	}
}

void read_in_resources(void)
{
	char *p;

	// The setup belongs to the default source; a replaced one is used as it stands.
	if (config_line_source == default_line_source)
		InitGetConfigLine(tarq_fd, Module);
	status = READ_LINE;
	while ((p = read_next_cmd(READ_LINE)) != nullptr)
	{
		// The copy is taken before the first word is cut off, so messages can show the line as
		// written.
		save_current_line(p);
		char *option = read_next_cmd(READ_OPTION);
		if (option == nullptr)
			continue;
		if (strcasecmp(option, "nummanagers") == 0)
		{
			if (!globals.transient)
				read_nummanagers();
			continue;
		}
		// The handlers write straight into the managers, so one must exist by now. The first other
		// option makes a single manager if no nummanagers line came before it.
		if (globals.managers == nullptr)
			allocate_managers(1);
		// Counted from 1 here, with 0 for no number given. After the decrement below, "2*sort
		// name" goes to index 1 and "sort name" gets -1, which means all managers.
		int manager = 0;
		if (isdigit((unsigned char)option[0]))
		{
			// A transient run skips the lines meant for a numbered manager, just as a normal run
			// skips the transient lines below.
			if (globals.transient)
				continue;
			if (!extract_int(option, &manager) || manager < 1 || manager > globals.num_managers)
			{
				bad_line();
				ConsoleMessage("This is not a valid manager: %s.\n", option);
				// After the message the option is still carried out, for all managers.
				manager = 0;
			}
			option = read_next_cmd(READ_OPTION);
			if (option == nullptr)
			{
				bad_line();
				continue;
			}
		}
		if (strcasecmp(option, "transient") == 0)
		{
			if (!globals.transient)
				continue;
			// Becomes index 0 after the decrement, the first manager of a transient run.
			manager = 1;
			option = read_next_cmd(READ_OPTION);
			if (option == nullptr)
			{
				bad_line();
				continue;
			}
		}
		manager--;
		bool found = false;
		for (const auto &o : option_table)
		{
			if (strcasecmp(option, o.keyword) == 0)
			{
				o.handler(manager, option);
				found = true;
				break;
			}
		}
		if (!found)
		{
			bad_line();
			ConsoleMessage("Unknown option: %s\n", p);
		}
	}
	// Covers a configuration without a line for this module, so the caller gets at least one
	// manager.
	if (globals.managers == nullptr)
		allocate_managers(1);
}

// ---------------------------------------------------------------------------
// Lines that reach a running manager.

void process_dynamic_config_line(char *line)
{
	char *tok = nullptr;
	char *rest;
	// Stays -1, meaning all managers, when the line has no number or one out of range: with three
	// managers "2" gives index 1, and "7" still reaches all three.
	int manager = -1;

	if (globals.transient)
		return;
	// The module's name is skipped without a test, so the caller must pass a line that starts with
	// it.
	rest = GetNextToken(line + ModuleLen, &tok);
	if (tok != nullptr && isdigit((unsigned char)tok[0]))
	{
		int n;
		if (extract_int(tok, &n) && n >= 1 && n <= globals.num_managers)
			manager = n - 1;
		free(tok);
		tok = nullptr;
		rest = GetNextToken(rest, &tok);
	}
	// Only "resolution" and "tips" are acted on below; other options are ignored without a
	// message.
	if (tok == nullptr)
		return;
	char *value = nullptr;
	if (strcasecmp(tok, "resolution") == 0)
	{
		rest = GetNextToken(rest, &value);
		if (value != nullptr)
		{
			int v = -1;
			for (int i = 0; i < 7; i++)
			{
				if (strcasecmp(value, resolution_words[i]) == 0)
					v = i;
			}
			if (v < 0)
			{
				fprintf(stderr, "%s: unknown resolution %s.\n", MyName, value);
			}
			else
			{
				for_managers(manager, [&](WinManager *man) { man->res = (Resolution)v; });
				// Called after the new resolution is stored in the managers, so that the windows
				// are gone through again under the new value.
				remanage_winlist();
			}
		}
	}
	else if (strcasecmp(tok, "tips") == 0)
	{
		rest = GetNextToken(rest, &value);
		if (value != nullptr)
		{
			static const char *const words[] = {"false", "always", "needed"};
			int v = -1;
			for (int i = 0; i < 3; i++)
			{
				if (strcasecmp(value, words[i]) == 0)
					v = i;
			}
			if (v < 0)
			{
				ConsoleMessage("Bad line: %s\n", rest ? rest : "");
				ConsoleMessage("What is this: %s?\n", value);
			}
			else
			{
				for_managers(manager, [&](WinManager *man) {
					man->tips = v;
					// Cancels the tooltip that belongs to the old mode, so it does not outlast the
					// change.
					tips_cancel(man);
				});
			}
		}
	}
	// Both tokens belong to this function. value is still null when the option was unknown or had
	// no argument, which free accepts.
	free(value);
	free(tok);
}
