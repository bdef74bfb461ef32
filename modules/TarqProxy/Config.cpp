// Proxy module configuration: options and their defaults, actions, slot tables, named groups and the record lookups.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "Bindings.h"
#include "Colorset.h"
#include "Module.h"
#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "Proxy.h"
#include "Strings.h"
#include "safemalloc.h"
#include "wild.h"

// Turns configuration text into the globals below and owns the lists of window records and named
// groups. parse_options installs the default actions, then passes a writable copy of each
// configuration line to parse_line, which hands the value to the action, slot, group or option
// code. Scalar options are overwritten by later lines, while group includes and excludes pile up.
// Slot tables grow together through ExpandSlots and share numSlots as their bound. Strings are
// heap copies released with free, records come from new, and free_all releases both and clears the
// pointers.
int cset_normal = 0, cset_select = 0, cset_iconified = 0;
char *font_name = nullptr, *small_font_name = nullptr, *ImagePath = nullptr;
int showMiniIcons = 1, enterSelect = 0, proxyMove = 0, proxyIconified = 0;
int proxyWidth = 180, proxyHeight = 60, proxySeparation = 10, undoLimit = 8;
proxy_showonly_t showOnly = PROXY_SHOWONLY_ALL;
int slotWidth = 16, slotHeight = 16, slotSpace = 4, groupSlot = 2, groupCount = 6;
// After set_action_defaults each entry holds its own heap string, which set_text replaces.
char *action_list[PROXY_ACTION_LAST];
// numSlots is the length of pictureArray and of each of the nine rows in slot_action_list, so it
// may change only when all of them do.
int numSlots = 0, miniIconSlot = 0;
TarqPicture **pictureArray = nullptr;
// Indexed as [button - 1][slot]; a null entry means no action was configured for that button on
// that slot.
char **slot_action_list[9];
const char *group_color[NUMBER_OF_GROUP_COLORS][2] = {
	{"#dddddd", "#777777"},
	{"#ffcccc", "#ff0000"},
	{"#ccffcc", "#00ff00"},
	{"#ccccff", "#0000ff"},
	{"#ffccff", "#ff00ff"},
	{"#ffffcc", "#ffff00"},
	{"#ccffff", "#00ffff"},
};

// firstProxy heads the list linked through next, and that list owns the records. The other
// pointers only refer into it, so a record must leave them before it is deleted.
ProxyWindow *firstProxy = nullptr, *lastProxy = nullptr, *selectProxy = nullptr, *startProxy = nullptr,
	    *enterProxy = nullptr;
// The window RotateIsolated falls back on when it is called with one that is not isolated or has
// no group.
ProxyWindow *last_rotation_instigator = nullptr;
// New groups are put at the head, so searches meet the group created last first.
ProxyGroup *firstProxyGroup = nullptr;

namespace {

// The words that name the actions after "Action", in the order of action_list.
struct ActionWord
{
	const char *word;
	int index;
};
// Click and ModifierRelease are absent because LinkAction handles them itself: one carries a
// button number, the other a modifier list.
const ActionWord action_words[] = {
	{"Select", PROXY_ACTION_SELECT},
	{"Show", PROXY_ACTION_SHOW},
	{"Hide", PROXY_ACTION_HIDE},
	{"Abort", PROXY_ACTION_ABORT},
	{"Mark", PROXY_ACTION_MARK},
	{"Unmark", PROXY_ACTION_UNMARK},
};

// The slot must hold null or a heap string, since the old value is freed. That happens before the
// copy, so text must not point into the old value.
void set_text(char **slot, const char *text)
{
	free(*slot);
	*slot = safestrdup(text);
}

// The first word of s (blank or tab separated) and the text after it with its leading blanks skipped.
std::string first_word(const char *s, const char **rest)
{
	while (*s == ' ' || *s == '\t')
	{
		s++;
	}
	const char *e = s;
	while (*e && *e != ' ' && *e != '\t' && *e != '\n')
	{
		e++;
	}
	// The word ends at a blank, a tab, a newline or the end of the text. Input that is empty or
	// starts with a newline gives an empty word, which callers use to detect a missing argument.
	std::string w(s, (size_t)(e - s));
	while (*e == ' ' || *e == '\t')
	{
		e++;
	}
	// Written last, after s has been read through, so a caller may pass the same variable as
	// source and result, as in first_word(rest, &rest).
	if (rest)
	{
		*rest = e;
	}
	return w;
}

// A decimal number at the start of value; false when there is none.
bool read_int(const char *value, int *out)
{
	// Text after the digits is ignored, so "16p" reads as 16. Without a number *out keeps its old
	// value, which int_keep relies on.
	return sscanf(value, "%d", out) == 1;
}

std::string trimmed(const char *value)
{
	std::string s(value);
	while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
	{
		s.pop_back();
	}
	return s;
}

int toggle(const char *value)
{
	return ParseToggleArgument(value, nullptr, 0, 1) == 1 ? 1 : 0;
}

// Option rows: a whole key, and what its value does.
typedef void (*option_fn)(const char *value);
struct OptionRow
{
	const char *key;
	// Gets the value with leading blanks skipped; parse_line passes an empty string, not null,
	// when there is no value.
	option_fn set;
};

// Numbers whose unparsable value is a fixed one.
void int_or(int *target, const char *value, int bad)
{
	// The fallback is not always the startup value: a Width of "abc" gives 15, although proxyWidth
	// starts at 180.
	if (!read_int(value, target))
	{
		*target = bad;
	}
}
// Numbers that stay unchanged when unparsable and take dflt when the value is empty.
void int_keep(int *target, const char *value, int dflt)
{
	if (*value == 0 || *value == '\n')
	{
		*target = dflt;
		return;
	}
	// The result is ignored on purpose: a failed read leaves *target alone, so "abc" keeps the
	// current number.
	read_int(value, target);
}

void set_font(char **target, const char *value)
{
	free(*target);
	*target = safestrdup(trimmed(value).c_str());
}

// parse_line compares the whole key without regard to case and stops at the first equal row. The
// lambdas capture nothing, which is what lets them convert to option_fn.
const OptionRow option_rows[] = {
	{"Colorset", [](const char *v) { int_or(&cset_normal, v, 0); }},
	{"SelectColorset", [](const char *v) { int_or(&cset_select, v, 0); }},
	{"IconifiedColorset", [](const char *v) { int_or(&cset_iconified, v, 0); }},
	{"Font", [](const char *v) { set_font(&font_name, v); }},
	{"SmallFont", [](const char *v) { set_font(&small_font_name, v); }},
	{"ShowMiniIcons", [](const char *v) { showMiniIcons = toggle(v); }},
	{"EnterSelect", [](const char *v) { enterSelect = toggle(v); }},
	{"ProxyMove", [](const char *v) { proxyMove = toggle(v); }},
	{"ProxyIconified", [](const char *v) { proxyIconified = toggle(v); }},
	{"Width", [](const char *v) { int_or(&proxyWidth, v, 15); }},
	{"Height", [](const char *v) { int_or(&proxyHeight, v, 10); }},
	{"Separation", [](const char *v) { int_or(&proxySeparation, v, 0); }},
	{"UndoLimit",
		[](const char *v) {
			int_or(&undoLimit, v, 8);
			// The ring is indexed modulo its size: below 1 it holds one entry, so nothing is undoable.
			if (undoLimit < 1)
			{
				undoLimit = 1;
			}
		}},
	{"ShowOnly",
		[](const char *v) {
			std::string s = trimmed(v);
			// The index of the matching word is cast to proxy_showonly_t, so this order must
			// follow the enum. An unknown word leaves showOnly as it was.
			const char *words[] = {"All", "Selected", "Covered", "Grouped"};
			for (int i = 0; i < 4; i++)
			{
				if (strcasecmp(s.c_str(), words[i]) == 0)
				{
					showOnly = (proxy_showonly_t)i;
				}
			}
		}},
	{"SlotWidth", [](const char *v) { int_or(&slotWidth, v, 16); }},
	{"SlotHeight", [](const char *v) { int_or(&slotHeight, v, 16); }},
	{"SlotSpace", [](const char *v) { int_or(&slotSpace, v, 4); }},
	{"GroupSlot", [](const char *v) { int_keep(&groupSlot, v, 2); }},
	{"GroupCount", [](const char *v) { int_keep(&groupCount, v, 6); }},
	{"SlotStyle",
		[](const char *v) {
			int slot;
			const char *rest;
			std::string num = first_word(v, &rest);
			// A negative slot is refused here because the number is used directly as an array
			// index below.
			if (!read_int(num.c_str(), &slot) || slot < 0)
			{
				return;
			}
			std::string style = first_word(rest, &rest);
			if (strcasecmp(style.c_str(), "Pixmap") == 0)
			{
				const char *q1 = strchr(rest, '"');
				const char *q2 = q1 ? strchr(q1 + 1, '"') : nullptr;
				// Without both quotes the line is dropped before the tables grow or the old
				// picture is released.
				if (!q2)
				{
					return;
				}
				// Growing first makes pictureArray[slot] exist; for SlotStyle 7 the tables need 8
				// entries.
				ExpandSlots(slot + 1);
				PDestroyTarqPicture(dpy, pictureArray[slot]);
				pictureArray[slot] = loadPicture(std::string(q1 + 1, (size_t)(q2 - q1 - 1)).c_str());
			}
			else if (strcasecmp(style.c_str(), "MiniIcon") == 0)
			{
				// Only the index is remembered; the tables are not grown for it.
				miniIconSlot = slot;
			}
		}},
	{"Group", [](const char *v) { ParseGroupLine(v); }},
};

// kinds is ordered raise, desk, drag, icon, the same order as kind_words in ParseGroupLine. Fields
// whose kind or hardness is not selected keep their value, so several directives can build up one
// set of flags.
void apply_follow(FollowFlags *f, bool kinds[4], bool soft, bool hard, proxy_follow_t value)
{
	unsigned v = (unsigned)value;
	if (kinds[0])
	{
		if (soft)
			f->soft_raise = v;
		if (hard)
			f->hard_raise = v;
	}
	if (kinds[1])
	{
		if (soft)
			f->soft_desk = v;
		if (hard)
			f->hard_desk = v;
	}
	if (kinds[2])
	{
		if (soft)
			f->soft_drag = v;
		if (hard)
			f->hard_drag = v;
	}
	if (kinds[3])
	{
		if (soft)
			f->soft_icon = v;
		if (hard)
			f->hard_icon = v;
	}
}

// Moves *word past the prefix only on a match, so a chain of calls eats a compound directive piece
// by piece.
bool strip_prefix(const char **word, const char *prefix)
{
	size_t n = strlen(prefix);
	if (strncasecmp(*word, prefix, n) == 0)
	{
		*word += n;
		return true;
	}
	return false;
}

void free_names(WindowName *n)
{
	while (n)
	{
		// The link must be read before the node that holds it is deleted.
		WindowName *next = n->next;
		free(n->name);
		delete n;
		n = next;
	}
}

} // namespace

// Zeroing makes names null, group 0 and flags off, which the rest of the code reads as "not set".
// The memset requires the type to stay plain data without members that have constructors.
ProxyWindow *new_ProxyWindow(void)
{
	ProxyWindow *p = new ProxyWindow;
	memset(p, 0, sizeof(*p));
	return p;
}

// Does not unlink the record or clear globals that point at it; the caller does both. Only the
// proxy window is destroyed, not the window it stands for.
void delete_ProxyWindow(ProxyWindow *p)
{
	if (!p)
	{
		return;
	}
	free(p->name);
	free(p->iconname);
	if (p->proxy && dpy)
	{
		XDestroyWindow(dpy, p->proxy);
	}
	delete p;
}

// Follow settings start as INHERIT, so a pattern defers to its group in Provokable until a
// directive sets it.
WindowName *new_WindowName(void)
{
	WindowName *n = new WindowName;
	memset(n, 0, sizeof(*n));
	FollowFlags *f = &n->flags;
	f->soft_raise = f->hard_raise = f->soft_desk = f->hard_desk = PROXY_FOLLOW_INHERIT;
	f->soft_drag = f->hard_drag = f->soft_icon = f->hard_icon = PROXY_FOLLOW_INHERIT;
	return n;
}

// Follow settings start as ON, so members follow each other unless told otherwise. The caller
// still has to set the name and link the group.
ProxyGroup *new_ProxyGroup(void)
{
	ProxyGroup *g = new ProxyGroup;
	memset(g, 0, sizeof(*g));
	FollowFlags *f = &g->flags;
	f->soft_raise = f->hard_raise = f->soft_desk = f->hard_desk = PROXY_FOLLOW_ON;
	f->soft_drag = f->hard_drag = f->soft_icon = f->hard_icon = PROXY_FOLLOW_ON;
	return g;
}

void set_action_defaults(void)
{
	for (int i = 0; i < PROXY_ACTION_LAST; i++)
	{
		free(action_list[i]);
		action_list[i] = nullptr;
	}
	// The old entries are null by now, so only these three get a specific action; the loop below
	// gives the rest "Nop".
	set_text(&action_list[PROXY_ACTION_SELECT], "WindowListFunc $[w.id]");
	// Click actions are stored from button 1 upwards, so + 0 is button 1 and + 2 is button 3.
	set_text(&action_list[PROXY_ACTION_CLICK + 0], "Raise");
	set_text(&action_list[PROXY_ACTION_CLICK + 2], "Lower");
	for (int i = 0; i < PROXY_ACTION_LAST; i++)
	{
		if (!action_list[i])
		{
			set_text(&action_list[i], "Nop");
		}
	}
}

// Only ever grows the tables; n is a count, so callers pass slot + 1.
void ExpandSlots(int n)
{
	if (numSlots >= n)
	{
		return;
	}
	pictureArray = (TarqPicture **)realloc(pictureArray, sizeof(TarqPicture *) * (size_t)n);
	for (int b = 0; b < 9; b++)
	{
		slot_action_list[b] = (char **)realloc(slot_action_list[b], sizeof(char *) * (size_t)n);
		for (int i = numSlots; i < n; i++)
		{
			// New entries must be null because set_text frees what it finds there.
			slot_action_list[b][i] = nullptr;
		}
	}
	for (int i = numSlots; i < n; i++)
	{
		pictureArray[i] = nullptr;
	}
	// Updated last, since both loops above start at the old count to clear just the new entries.
	numSlots = n;
}

void LinkAction(const char *value)
{
	const char *rest;
	std::string word = first_word(value, &rest);
	// A line without an action after its word (and modifiers) is ignored.
	if (word.empty() || trimmed(rest).empty())
	{
		return;
	}
	if (strncasecmp(word.c_str(), "Click", 5) == 0)
	{
		int b;
		// "Click3 Lower" reads b = 3 and stores "Lower" at PROXY_ACTION_CLICK + 2. The range check
		// keeps the index within the nine buttons.
		if (!read_int(word.c_str() + 5, &b) || b < 1 || b > 9)
		{
			return;
		}
		set_text(&action_list[PROXY_ACTION_CLICK + b - 1], trimmed(rest).c_str());
		return;
	}
	if (strcasecmp(word.c_str(), "ModifierRelease") == 0)
	{
		// The first word here is the modifier list and the remainder is the action; both must be
		// present before watched_modifiers changes.
		std::string mods = first_word(rest, &rest);
		if (mods.empty() || trimmed(rest).empty())
		{
			return;
		}
		int mask = 0;
		modifiers_string_to_modmask(mods.c_str(), &mask);
		watched_modifiers = mask;
		set_text(&action_list[PROXY_ACTION_MODIFIER_RELEASE], trimmed(rest).c_str());
		return;
	}
	for (const ActionWord &a : action_words)
	{
		if (strcasecmp(word.c_str(), a.word) == 0)
		{
			set_text(&action_list[a.index], trimmed(rest).c_str());
			return;
		}
	}
}

void LinkSlotAction(const char *value)
{
	const char *rest;
	std::string num = first_word(value, &rest);
	int slot;
	if (!read_int(num.c_str(), &slot) || slot < 0)
	{
		return;
	}
	std::string click = first_word(rest, &rest);
	int b;
	// The prefix test comes first so that + 5 stays inside the string. "2 Click1 Raise" passes and
	// ends up in slot_action_list[0][2].
	if (strncasecmp(click.c_str(), "Click", 5) != 0 || !read_int(click.c_str() + 5, &b) || b < 1 || b > 9 ||
		trimmed(rest).empty())
	{
		return;
	}
	// Done only after the whole line has been checked, so a rejected line never enlarges the
	// tables.
	ExpandSlots(slot + 1);
	set_text(&slot_action_list[b - 1][slot], trimmed(rest).c_str());
}

void ParseGroupLine(const char *value)
{
	// "name" directive ["pattern"]: a line without a quoted name or a directive is rejected.
	while (*value == ' ' || *value == '\t')
	{
		value++;
	}
	if (*value != '"')
	{
		return;
	}
	const char *q = strchr(value + 1, '"');
	if (!q)
	{
		return;
	}
	std::string name(value + 1, (size_t)(q - value - 1));
	const char *rest;
	std::string directive = first_word(q + 1, &rest);
	if (directive.empty())
	{
		return;
	}
	// Stays empty when no complete quoted text follows the directive; the follow directives then
	// apply to the whole group.
	std::string pattern;
	const char *p1 = strchr(rest, '"');
	const char *p2 = p1 ? strchr(p1 + 1, '"') : nullptr;
	if (p2)
	{
		pattern.assign(p1 + 1, (size_t)(p2 - p1 - 1));
	}
	// Creates the group if the name is new, so any directive can be the first to mention it.
	ProxyGroup *g = FindProxyGroup(name.c_str());
	const char *d = directive.c_str();
	if (strcasecmp(d, "IgnoreIDs") == 0)
	{
		g->flags.ignore_ids = 1;
	}
	else if (strcasecmp(d, "AutoInclude") == 0)
	{
		g->flags.auto_include = 1;
	}
	else if (strcasecmp(d, "AutoSoft") == 0)
	{
		// Soft joining only has meaning for windows that are let in automatically, so both flags
		// are set.
		g->flags.auto_include = 1;
		g->flags.auto_soft = 1;
	}
	else if (strcasecmp(d, "Isolated") == 0)
	{
		g->flags.isolated = 1;
	}
	else if (strcasecmp(d, "Include") == 0 || strcasecmp(d, "WeakInclude") == 0 ||
		 strcasecmp(d, "SoftInclude") == 0 || strcasecmp(d, "WeakSoftInclude") == 0)
	{
		WindowName *n = new_WindowName();
		n->name = safestrdup(pattern.c_str());
		// The two flags are independent: WeakSoftInclude sets both, WeakInclude only is_weak.
		n->flags.is_soft = strcasestr(d, "Soft") != nullptr;
		n->flags.is_weak = strncasecmp(d, "Weak", 4) == 0;
		// Prepending means that of two patterns matching one window, the one configured later is
		// found first and its flags count.
		n->next = g->includes;
		g->includes = n;
	}
	else if (strcasecmp(d, "Exclude") == 0)
	{
		WindowName *n = new_WindowName();
		n->name = safestrdup(pattern.c_str());
		n->next = g->excludes;
		g->excludes = n;
	}
	else
	{
		// The directive is read as optional No, Inherit, Soft or Hard, then a kind. "NoSoftRaise"
		// gives OFF, clears hard and leaves only the raise kind, so just soft_raise becomes OFF.
		proxy_follow_t setting = PROXY_FOLLOW_ON;
		bool soft = true, hard = true;
		bool kinds[4] = {true, true, true, true};
		if (strip_prefix(&d, "No"))
		{
			setting = PROXY_FOLLOW_OFF;
		}
		if (strip_prefix(&d, "Inherit"))
		{
			setting = PROXY_FOLLOW_INHERIT;
		}
		if (strip_prefix(&d, "Soft"))
		{
			hard = false;
		}
		if (strip_prefix(&d, "Hard"))
		{
			soft = false;
		}
		const char *kind_words[4] = {"Raise", "Desk", "Drag", "Icon"};
		for (int k = 0; k < 4; k++)
		{
			if (strip_prefix(&d, kind_words[k]))
			{
				for (int o = 0; o < 4; o++)
				{
					if (o != k)
					{
						kinds[o] = false;
					}
				}
			}
		}
		// The result is not needed: without a kind word all four kinds are still selected.
		strip_prefix(&d, "All");
		FollowFlags *target = &g->flags;
		if (!pattern.empty())
		{
			WindowName *n = FindWindowName(g->includes, pattern.c_str());
			// A setting for a pattern needs an include that already matches it, so the Include
			// line has to come earlier.
			if (!n)
			{
				return;
			}
			target = &n->flags;
		}
		apply_follow(target, kinds, soft, hard, setting);
	}
}

// Returns null without a display or name and when loading fails; a failure is also reported on
// stderr.
TarqPicture *loadPicture(const char *name)
{
	if (!name || !dpy)
	{
		return nullptr;
	}
	TarqPictureAttributes fpa;
	memset(&fpa, 0, sizeof(fpa));
	fpa.mask = PICT_LOAD_NO_COLOR_LIMIT;
	TarqPicture *p = PGetTarqPicture(dpy, RootWindow(dpy, screen), ImagePath, (char *)name, fpa);
	if (!p)
	{
		fprintf(stderr, "loadPixmap failed to load \"%s\"\n", name);
	}
	return p;
}

// Bare Colorset and ImagePath lines are taken first; other lines must yield a key for this module.
// The line has to be writable, because it is passed on as char *.
void parse_line(char *line)
{
	const char *rest;
	std::string word = first_word(line, &rest);
	if (strcasecmp(word.c_str(), "Colorset") == 0)
	{
		std::string r = rest;
		LoadColorset(&r[0]);
		return;
	}
	if (strcasecmp(word.c_str(), "ImagePath") == 0)
	{
		CopyString(&ImagePath, rest);
		return;
	}
	char *key = nullptr;
	char *value = GetModuleResource(line, &key, MyName);
	if (!key)
	{
		return;
	}
	const char *v = value ? value : "";
	while (*v == ' ' || *v == '\t')
	{
		v++;
	}
	if (strncasecmp(key, "Action", 6) == 0)
	{
		LinkAction(v);
	}
	else if (strncasecmp(key, "SlotAction", 10) == 0)
	{
		LinkSlotAction(v);
	}
	else
	{
		bool found = false;
		for (const OptionRow &row : option_rows)
		{
			if (strcasecmp(key, row.key) == 0)
			{
				row.set(v);
				found = true;
				break;
			}
		}
		if (!found)
		{
			fprintf(stderr, "Unknown: \"%s\"\n", trimmed(v).c_str());
		}
	}
	// The key belongs to this function and is released once the row or action code has run.
	free(key);
}

int parse_options(void)
{
	// Must precede the reading loop, or the defaults would wipe out configured actions.
	set_action_defaults();
	std::string match = std::string("*") + MyName;
	InitGetConfigLine(fd, &match[0]);
	char *line = nullptr;
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		// Parsing works on a private copy, leaving the reader's own buffer untouched.
		std::string copy = line;
		parse_line(&copy[0]);
	}
	return 1;
}

// Accepts either the proxy's own window or the window it represents, so callers that need to know
// which one compare afterwards, as ReadStack does.
ProxyWindow *FindProxy(Window w)
{
	for (ProxyWindow *p = firstProxy; p; p = p->next)
	{
		if (p->proxy == w || p->window == w)
		{
			return p;
		}
	}
	return nullptr;
}

// The list entries are the patterns and name is the text tested; a null name is tested as an empty
// one. The first match wins.
WindowName *FindWindowName(WindowName *list, const char *name)
{
	for (WindowName *n = list; n; n = n->next)
	{
		if (matchWildcards(n->name, name ? name : ""))
		{
			return n;
		}
	}
	return nullptr;
}

int MatchWindowName(WindowName *list, const char *name)
{
	return FindWindowName(list, name) ? 1 : 0;
}

// Never returns null: an unknown name, compared without regard to case, creates a group at the
// head of the list.
ProxyGroup *FindProxyGroup(const char *name)
{
	for (ProxyGroup *g = firstProxyGroup; g; g = g->next)
	{
		if (strcasecmp(g->name, name) == 0)
		{
			return g;
		}
	}
	ProxyGroup *g = new_ProxyGroup();
	g->name = safestrdup(name);
	g->next = firstProxyGroup;
	firstProxyGroup = g;
	return g;
}

// Looks at includes only; UpdateProxyGroup applies weak includes and excludes afterwards.
ProxyGroup *FindProxyGroupWithWindowName(const char *name)
{
	for (ProxyGroup *g = firstProxyGroup; g; g = g->next)
	{
		if (MatchWindowName(g->includes, name))
		{
			return g;
		}
	}
	return nullptr;
}

// Needs the display still open if proxy windows or pictures exist, because both are released
// through dpy.
void free_all(void)
{
	while (firstProxy)
	{
		ProxyWindow *n = firstProxy->next;
		delete_ProxyWindow(firstProxy);
		firstProxy = n;
	}
	// These pointed into the list just deleted and would dangle otherwise.
	lastProxy = selectProxy = startProxy = enterProxy = last_rotation_instigator = nullptr;
	while (firstProxyGroup)
	{
		ProxyGroup *n = firstProxyGroup->next;
		free_names(firstProxyGroup->includes);
		free_names(firstProxyGroup->excludes);
		free(firstProxyGroup->name);
		delete firstProxyGroup;
		firstProxyGroup = n;
	}
	for (int i = 0; i < PROXY_ACTION_LAST; i++)
	{
		free(action_list[i]);
		action_list[i] = nullptr;
	}
	for (int b = 0; b < 9; b++)
	{
		for (int i = 0; i < numSlots; i++)
		{
			free(slot_action_list[b][i]);
		}
		free(slot_action_list[b]);
		slot_action_list[b] = nullptr;
	}
	for (int i = 0; i < numSlots; i++)
	{
		PDestroyTarqPicture(dpy, pictureArray[i]);
	}
	free(pictureArray);
	pictureArray = nullptr;
	// Reset only after the loops that use it as their bound.
	numSlots = 0;
	free(font_name);
	free(small_font_name);
	free(ImagePath);
	font_name = small_font_name = ImagePath = nullptr;
}
