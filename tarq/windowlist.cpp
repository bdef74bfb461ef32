// The WindowList command: collects, orders and filters the managed windows into a temporary menu and pops it up.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "Bindings.h"
#include "Parse.h"
#include "PictureBase.h"
#include "TGettext.h"
#include "TScreen.h"
#include "safemalloc.h"

#include "conditional.h"
#include "execcontext.h"
#include "focus.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "menuroot.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"
#include "windowlist.h"

namespace {

// Builds a temporary menu of managed windows and pops it up. CMD_WindowList takes condition flags
// and menu options off its argument, read_options turns the remaining words into a wl_settings
// through the wl_options table, windowlist_order arranges the windows, and add_window_items
// filters them and makes a label and an action for each. The comparison chosen for a sort travels
// through the file-wide pointer declared here, because qsort callbacks get no extra argument; it
// must be set before sorting, and two sorts cannot overlap. Menu actions name a window by its id,
// not by a pointer.
int (*compare)(const TarqWindow **a, const TarqWindow **b) = nullptr;

const char *text_or_empty(const char *s)
{
	return s != nullptr ? s : "";
}

// Ignores case and counts a missing name as empty, so windows without a name sort first and
// strcasecmp never meets null.
int names_compare(const char *a, const char *b)
{
	return strcasecmp(text_or_empty(a), text_or_empty(b));
}

// One call's settings: the option word and the values the options set.
struct wl_settings
{
	unsigned long flags = WL_DEFAULT_FLAGS;
	int desk = 0;
	int low_layer = 0;
	int high_layer = 0x7fffffff;
	// 0 leaves out windows marked to be skipped, 1 takes them in with the rest, 2 lists only them.
	int skiplist_mode = 0;
	// 0 means no limit.
	int max_label_width = 0;
	int use_hotkey = 1;
	int current_at_end = 0;
	int iconified_at_end = 0;
	// As the default, Meta_L gives way to a release key the menu style already has; see the test
	// in CMD_WindowList.
	std::string select_on_release = "Meta_L";
	bool has_select_on_release = true;
	std::string function;
	std::string default_action;
};

typedef void (*wl_option_handler_t)(wl_settings *s, char **rest);

// One option keyword: bits it clears, then bits it sets, then an optional handler for what is not a bit.
struct wl_option
{
	const char *keyword;
	// Applied before set, so a keyword can swap one choice for another, as Geometry does with
	// WL_SHOW_INFONOTGEO.
	unsigned long clear;
	unsigned long set;
	wl_option_handler_t handler;
};

// As a clear mask this empties the option word, so the Only options that use it also undo bits set
// by options before them; values kept outside the word, such as the layer range, survive.
const unsigned long WL_ALL = ~0UL;
const unsigned long WL_STICKY = WL_SHOW_STICKY_ACROSS_PAGES | WL_SHOW_STICKY_ACROSS_DESKS;

// The next token of the option list as a string, or false when the list has ended.
bool next_argument(char **rest, std::string *out)
{
	char *tok = nullptr;

	*rest = GetNextSimpleOption(*rest, &tok);
	if (tok == nullptr)
	{
		return false;
	}
	*out = tok;
	free(tok);
	return true;
}

// True when the text holds a decimal integer and nothing else.
// A number of the options, read as the shared parser reads it (saturated at the range of int), 0 for none.
int number_of(const char *s)
{
	int v = 0;

	ScanInteger(s, 10, &v);
	return v;
}

// The whole word has to be a number: 3 passes, while 3x and Icons leave text unread and fail.
// opt_layer relies on this to tell an upper layer from the next option.
bool is_integer(const char *s)
{
	char *end = nullptr;

	if (s == nullptr || *s == 0)
	{
		return false;
	}
	strtol(s, &end, 10);
	return *end == 0;
}

void opt_no_hotkeys(wl_settings *s, char **)
{
	s->use_hotkey = 0;
}

void opt_function(wl_settings *s, char **rest)
{
	std::string f;

	if (next_argument(rest, &f))
	{
		s->function = f;
	}
}

void opt_desk(wl_settings *s, char **rest)
{
	std::string n;

	if (next_argument(rest, &n))
	{
		s->flags &= ~WL_SHOW_ALLDESKS;
		s->desk = number_of(n.c_str());
	}
}

void opt_current_desk(wl_settings *s, char **)
{
	s->flags &= ~WL_SHOW_ALLDESKS;
	s->desk = Scr.CurrentDesk;
}

void opt_current_at_end(wl_settings *s, char **)
{
	s->current_at_end = 1;
}

void opt_iconified_at_end(wl_settings *s, char **)
{
	s->iconified_at_end = 1;
}

void opt_use_skip_list(wl_settings *s, char **)
{
	s->skiplist_mode = 1;
}

void opt_only_skip_list(wl_settings *s, char **)
{
	s->skiplist_mode = 2;
}

void opt_use_list_skip(wl_settings *s, char **)
{
	fprintf(stderr, "UseListSkip is deprecated. Please use \"UseSkipList\".\n");
	s->skiplist_mode = 1;
}

void opt_only_list_skip(wl_settings *s, char **)
{
	fprintf(stderr, "OnlyListSkip is deprecated. Please use \"OnlySkipList\".\n");
	s->skiplist_mode = 2;
}

// Lowers the upper bound only when it reaches the top layer: with a TopLayer of 6, a bound of 6 or
// more becomes 5 and a bound of 3 stays.
void opt_no_on_top(wl_settings *s, char **)
{
	if (s->high_layer >= Scr.TopLayer)
	{
		s->high_layer = Scr.TopLayer - 1;
	}
}

void opt_on_top(wl_settings *s, char **)
{
	if (s->high_layer < Scr.TopLayer)
	{
		s->high_layer = Scr.TopLayer;
	}
}

void opt_only_on_top(wl_settings *s, char **)
{
	s->high_layer = s->low_layer = Scr.TopLayer;
}

void opt_no_on_bottom(wl_settings *s, char **)
{
	if (s->low_layer <= Scr.BottomLayer)
	{
		s->low_layer = Scr.BottomLayer + 1;
	}
}

void opt_on_bottom(wl_settings *s, char **)
{
	if (s->low_layer > Scr.BottomLayer)
	{
		s->low_layer = Scr.BottomLayer;
	}
}

void opt_only_on_bottom(wl_settings *s, char **)
{
	s->high_layer = s->low_layer = Scr.BottomLayer;
}

// Takes one or two numbers by reading one token ahead. Layer 3 5 gives 3 to 5; in Layer 4 Icons
// both bounds are 4, and since rest moves on only for a number, Icons is still there as the next
// option.
void opt_layer(wl_settings *s, char **rest)
{
	std::string n;

	if (!next_argument(rest, &n))
	{
		return;
	}
	s->low_layer = s->high_layer = number_of(n.c_str());
	char *tok = nullptr;
	char *after = GetNextSimpleOption(*rest, &tok);

	if (tok != nullptr && is_integer(tok))
	{
		s->high_layer = number_of(tok);
		*rest = after;
	}
	free(tok);
}

void opt_select_on_release(wl_settings *s, char **rest)
{
	std::string key;

	// Without a key name the flag goes false, and the menu style's own release key stays in force.
	s->has_select_on_release = next_argument(rest, &key);
	s->select_on_release = key;
}

void opt_max_label_width(wl_settings *s, char **rest)
{
	std::string n;

	if (next_argument(rest, &n))
	{
		s->max_label_width = number_of(n.c_str());
		if (s->max_label_width < 1)
		{
			// 0 would mean no limit, so zero and negative widths become 1.
			s->max_label_width = 1;
		}
	}
}

// The WindowList options; keywords compare without regard to case.
const wl_option wl_options[] = {
	{"NoHotkeys", 0, 0, opt_no_hotkeys},
	{"Function", 0, 0, opt_function},
	{"Desk", 0, 0, opt_desk},
	{"CurrentDesk", 0, 0, opt_current_desk},
	{"NotAlphabetic", WL_SHOW_ALPHABETIC, 0, nullptr},
	{"Alphabetic", 0, WL_SHOW_ALPHABETIC, nullptr},
	{"SortByClass", 0, WL_SORT_BY_CLASS, nullptr},
	{"SortByResource", 0, WL_SORT_BY_RESOURCE, nullptr},
	{"ReverseOrder", 0, WL_SORT_REVERSE, nullptr},
	{"CurrentAtEnd", 0, 0, opt_current_at_end},
	{"IconifiedAtEnd", 0, 0, opt_iconified_at_end},
	{"NoDeskSort", 0, WL_NO_DESK_SORT, nullptr},
	{"ShowPage", 0, WL_SHOW_PAGE_X | WL_SHOW_PAGE_Y, nullptr},
	{"ShowPageX", 0, WL_SHOW_PAGE_X, nullptr},
	{"ShowPageY", 0, WL_SHOW_PAGE_Y, nullptr},
	{"ShowScreen", 0, WL_SHOW_SCREEN, nullptr},
	{"UseIconName", 0, WL_SHOW_ICONNAME, nullptr},
	{"NoGeometry", WL_SHOW_GEOMETRY | WL_SHOW_INFONOTGEO, 0, nullptr},
	{"NoGeometryWithInfo", WL_SHOW_GEOMETRY, WL_SHOW_INFONOTGEO, nullptr},
	{"Geometry", WL_SHOW_INFONOTGEO, WL_SHOW_GEOMETRY, nullptr},
	{"NoIcons", WL_SHOW_ICONIC, 0, nullptr},
	{"Icons", 0, WL_SHOW_ICONIC, nullptr},
	{"OnlyIcons", WL_ALL, WL_SHOW_ICONIC, nullptr},
	{"NoNormal", WL_SHOW_NORMAL, 0, nullptr},
	{"Normal", 0, WL_SHOW_NORMAL, nullptr},
	{"OnlyNormal", WL_ALL, WL_SHOW_NORMAL, nullptr},
	{"NoSticky", WL_STICKY, 0, nullptr},
	{"Sticky", 0, WL_STICKY, nullptr},
	{"OnlySticky", WL_ALL, WL_STICKY, nullptr},
	{"NoStickyPage", WL_SHOW_STICKY_ACROSS_PAGES, 0, nullptr},
	{"StickyPage", 0, WL_SHOW_STICKY_ACROSS_PAGES, nullptr},
	{"OnlyStickyPage", WL_ALL, WL_SHOW_STICKY_ACROSS_PAGES, nullptr},
	{"NoStickyDesk", WL_SHOW_STICKY_ACROSS_DESKS, 0, nullptr},
	{"StickyDesk", 0, WL_SHOW_STICKY_ACROSS_DESKS, nullptr},
	{"OnlyStickyDesk", WL_ALL, WL_SHOW_STICKY_ACROSS_DESKS, nullptr},
	{"UseSkipList", 0, 0, opt_use_skip_list},
	{"OnlySkipList", 0, 0, opt_only_skip_list},
	{"UseListSkip", 0, 0, opt_use_list_skip},
	{"OnlyListSkip", 0, 0, opt_only_list_skip},
	{"NoDeskNum", 0, WL_NO_DESK_NUM, nullptr},
	{"NoLayer", 0, WL_NO_LAYER, nullptr},
	{"NoCurrentDeskTitle", 0, WL_NO_CURRENT_DESK_TITLE, nullptr},
	{"TitleForAllDesks", 0, WL_TITLE_FOR_ALL_DESKS, nullptr},
	{"NoNumInDeskTitle", 0, WL_NO_NUM_IN_DESK_TITLE, nullptr},
	{"NoOnTop", 0, 0, opt_no_on_top},
	{"OnTop", 0, 0, opt_on_top},
	{"OnlyOnTop", 0, 0, opt_only_on_top},
	{"NoOnBottom", 0, 0, opt_no_on_bottom},
	{"OnBottom", 0, 0, opt_on_bottom},
	{"OnlyOnBottom", 0, 0, opt_only_on_bottom},
	{"Layer", 0, 0, opt_layer},
	{"SelectOnRelease", 0, 0, opt_select_on_release},
	{"MaxLabelWidth", 0, 0, opt_max_label_width},
};

const wl_option *find_option(const char *word)
{
	for (const wl_option &o : wl_options)
	{
		if (strcasecmp(o.keyword, word) == 0)
		{
			return &o;
		}
	}
	return nullptr;
}

// True when no further option follows (only blanks and commas are left).
bool is_last_word(const char *rest)
{
	if (rest == nullptr)
	{
		return true;
	}
	while (*rest == ',' || *rest == ' ' || *rest == '\t' || *rest == '\n')
	{
		rest++;
	}
	return *rest == 0;
}

// A word that matches no option is the default action if it ends the list, and an error otherwise.
// Icons Foo makes Foo the action; Foo Icons reports Foo and goes on with Icons.
void read_options(wl_settings *s, char *rest)
{
	std::string word;

	while (next_argument(&rest, &word))
	{
		const wl_option *o = find_option(word.c_str());

		if (o != nullptr)
		{
			s->flags = (s->flags & ~o->clear) | o->set;
			if (o->handler != nullptr)
			{
				o->handler(s, &rest);
			}
		}
		else if (is_last_word(rest))
		{
			s->default_action = word;
		}
		else
		{
			tarq_msg(ERR, "WindowList", "Unknown option '%s'", word.c_str());
		}
	}
}

// True when the window belongs in the list (the desk of the pass is tested by the caller).
bool is_listed(TarqWindow *t, const wl_settings &s, WindowConditionMask *mask)
{
	const int skip = t->flags.common.s.do_window_list_skip;

	if ((s.skiplist_mode == 0 && skip) || (s.skiplist_mode == 2 && !skip))
	{
		return false;
	}
	if (mask != nullptr && !MatchesConditionMask(t, mask))
	{
		return false;
	}
	// An iconified window that is also sticky must pass each of the tests that apply to it;
	// WL_SHOW_NORMAL is asked only of windows that are none of the three.
	const bool iconified = t->flags.is_iconified;
	const bool sticky_page = is_window_sticky_across_pages(t);
	const bool sticky_desk = is_window_sticky_across_desks(t);

	if (iconified && !(s.flags & WL_SHOW_ICONIC))
	{
		return false;
	}
	if (sticky_page && !(s.flags & WL_SHOW_STICKY_ACROSS_PAGES))
	{
		return false;
	}
	if (sticky_desk && !(s.flags & WL_SHOW_STICKY_ACROSS_DESKS))
	{
		return false;
	}
	if (!iconified && !sticky_page && !sticky_desk && !(s.flags & WL_SHOW_NORMAL))
	{
		return false;
	}
	const int layer = get_layer(t);

	return layer >= s.low_layer && layer <= s.high_layer;
}

// The length of the longest prefix of s within n bytes that ends at a character boundary (UTF-8 sequences are
// kept whole).
size_t cut_length(const char *s, size_t len, size_t n)
{
	if (len <= n)
	{
		return len;
	}
	// Steps back while the byte just past the cut is a UTF-8 continuation byte. For one plain
	// letter followed by a two-byte one and n 2, byte 2 is a continuation and byte 1 a lead byte,
	// so the cut falls at 1.
	size_t cut = n;

	while (cut > 0 && ((unsigned char)s[cut] & 0xc0) == 0x80)
	{
		cut--;
	}
	return cut;
}

std::string format_int(const char *fmt, int v)
{
	char buf[32];

	snprintf(buf, sizeof(buf), fmt, v);
	return buf;
}

void add_desk_title(MenuRoot *mr, int desk, unsigned long flags)
{
	char *title = get_desk_title(desk, flags, 0);

	AddToMenu(mr, title, (char *)"TITLE", 0, 0, 0);
	free(title);
}

// Adds the items of the listed windows, pass by pass.
void add_window_items(MenuRoot *mr, const std::vector<TarqWindow *> &list, const wl_settings &s,
	WindowConditionMask *mask)
{
	const char *function = s.function.empty() ? "WindowListFunc" : s.function.c_str();
	const bool by_desk = !(s.flags & WL_NO_DESK_SORT);
	std::vector<int> passes;

	if (!by_desk)
	{
		// A single pass whose number is not compared, because by_desk is false; the order of the
		// list then stands across desks.
		passes.push_back(0);
	}
	else if (s.flags & WL_SHOW_ALLDESKS)
	{
		if (!list.empty())
		{
			// One pass per desk from the lowest to the highest in use: windows on desks 0 and 3
			// give passes 0, 1, 2 and 3, and the empty ones add nothing.
			int lo = list[0]->Desk, hi = list[0]->Desk;

			for (TarqWindow *t : list)
			{
				lo = t->Desk < lo ? t->Desk : lo;
				hi = t->Desk > hi ? t->Desk : hi;
			}
			for (int d = lo; d <= hi; d++)
			{
				passes.push_back(d);
			}
		}
	}
	else
	{
		passes.push_back(s.desk);
	}
	const bool shows_column = (s.flags & (WL_SHOW_GEOMETRY | WL_SHOW_INFONOTGEO)) != 0;
	const bool titles = (s.flags & WL_TITLE_FOR_ALL_DESKS) != 0;
	bool is_first = true;
	int last_desk = 0;
	int n = 0;

	for (int desk : passes)
	{
		for (TarqWindow *t : list)
		{
			if ((by_desk && t->Desk != desk) || !is_listed(t, s, mask))
			{
				continue;
			}
			if (is_first)
			{
				if (titles)
				{
					add_desk_title(mr, t->Desk, s.flags);
				}
			}
			else if (t->Desk != last_desk)
			{
				if (titles)
				{
					add_desk_title(mr, t->Desk, s.flags);
				}
				else if (shows_column)
				{
					AddToMenu(mr, nullptr, nullptr, 0, 0, 0);
				}
			}
			is_first = false;
			// Follows added windows only, so a desk whose windows were all filtered out leaves no
			// title or separator.
			last_desk = t->Desk;
			const char hotkey = s.use_hotkey ? windowlist_hotkey(n) : 0;
			std::string label = windowlist_item_label(t, s.flags, s.max_label_width, hotkey);
			std::string action = windowlist_item_action(t->wins.client, function);

			n++;
			AddToMenu(mr, (char *)label.c_str(), (char *)action.c_str(), 0, 0, 0);
			// last is the item just added. It gets a clone in place of its first picture, so the
			// menu does not hold the window's own mini_icon pointer.
			if (t->mini_icon != nullptr && mr->s->last != nullptr)
			{
				MenuItem *mi = mr->s->last;

				PDestroyTarqPicture(dpy, mi->lpicture[0]);
				mi->lpicture[0] = PCloneTarqPicture(t->mini_icon);
			}
		}
	}
}

} // namespace

int visibleCompare(const TarqWindow **a, const TarqWindow **b)
{
	return names_compare((*a)->visible_name, (*b)->visible_name);
}

int iconCompare(const TarqWindow **a, const TarqWindow **b)
{
	return names_compare((*a)->visible_icon_name, (*b)->visible_icon_name);
}

// Windows of the same class fall back to the visible name, which keeps them in alphabetical order
// within the class.
int classCompare(const TarqWindow **a, const TarqWindow **b)
{
	int r = names_compare((*a)->class_.res_class, (*b)->class_.res_class);

	return r != 0 ? r : visibleCompare(a, b);
}

int classIconCompare(const TarqWindow **a, const TarqWindow **b)
{
	int r = names_compare((*a)->class_.res_class, (*b)->class_.res_class);

	return r != 0 ? r : iconCompare(a, b);
}

int resourceCompare(const TarqWindow **a, const TarqWindow **b)
{
	int r = names_compare((*a)->class_.res_class, (*b)->class_.res_class);

	if (r == 0)
	{
		r = names_compare((*a)->class_.res_name, (*b)->class_.res_name);
	}
	return r != 0 ? r : visibleCompare(a, b);
}

int resourceIconCompare(const TarqWindow **a, const TarqWindow **b)
{
	int r = names_compare((*a)->class_.res_class, (*b)->class_.res_class);

	if (r == 0)
	{
		r = names_compare((*a)->class_.res_name, (*b)->class_.res_name);
	}
	return r != 0 ? r : iconCompare(a, b);
}

int compareReverse(const TarqWindow **a, const TarqWindow **b)
{
	// Negating the result turns the order round and leaves equal names equal; with no comparison
	// set, everything counts as equal.
	return (compare == nullptr) ? 0 : -compare(a, b);
}

void windowlist_set_compare(int (*cmp)(const TarqWindow **, const TarqWindow **))
{
	compare = cmp;
}

// Takes the window list as it stands, rotates it around the focused window, then reverses or
// regroups it, and sorts last if asked. A sort therefore overrides the earlier arrangement, and
// qsort promises no order among equals.
std::vector<TarqWindow *> windowlist_order(TarqWindow *focus, unsigned long flags, int current_at_end,
	int iconified_at_end)
{
	std::vector<TarqWindow *> all;

	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		all.push_back(t);
	}
	if (all.empty())
	{
		return all;
	}
	// Stays 0 when focus is null or not in the list, so the walk then starts at the head.
	size_t start = 0;

	for (size_t i = 0; i < all.size(); i++)
	{
		if (all[i] == focus)
		{
			// With windows A, B, C, D and the focus on B, the walk is B, C, D, A; with
			// current_at_end it starts one later and gives C, D, A, B. The remainder wraps the
			// start to 0 when the focused window is last.
			start = current_at_end ? (i + 1) % all.size() : i;
		}
	}
	std::vector<TarqWindow *> walked;

	for (size_t i = 0; i < all.size(); i++)
	{
		walked.push_back(all[(start + i) % all.size()]);
	}
	std::vector<TarqWindow *> list;

	if (flags & WL_SORT_REVERSE)
	{
		// Reversal takes precedence: iconified_at_end is not looked at in this case.
		list.assign(walked.rbegin(), walked.rend());
	}
	else if (iconified_at_end)
	{
		std::vector<TarqWindow *> icons;

		for (TarqWindow *t : walked)
		{
			(t->flags.is_iconified ? icons : list).push_back(t);
		}
		TarqWindow *last = nullptr;

		// Keeps the icons from landing behind a focused window that was asked to be last. From C,
		// D, A, B with C iconified, B is set aside, C is appended and B goes back to the end,
		// giving D, A, C, B.
		if (current_at_end && !list.empty())
		{
			last = list.back();
			list.pop_back();
		}
		list.insert(list.end(), icons.begin(), icons.end());
		if (last != nullptr)
		{
			list.push_back(last);
		}
	}
	else
	{
		list = walked;
	}
	const bool use_icon = (flags & WL_SHOW_ICONNAME) != 0;
	int (*chosen)(const TarqWindow **, const TarqWindow **) = nullptr;

	if (flags & WL_SORT_BY_RESOURCE)
	{
		chosen = use_icon ? resourceIconCompare : resourceCompare;
	}
	else if (flags & WL_SORT_BY_CLASS)
	{
		chosen = use_icon ? classIconCompare : classCompare;
	}
	else if (flags & WL_SHOW_ALPHABETIC)
	{
		chosen = use_icon ? iconCompare : visibleCompare;
	}
	if (chosen != nullptr)
	{
		compare = chosen;
		if (flags & WL_SORT_REVERSE)
		{
			qsort(list.data(), list.size(), sizeof(TarqWindow *), [](const void *a, const void *b) {
				return compareReverse((const TarqWindow **)a, (const TarqWindow **)b);
			});
		}
		else
		{
			qsort(list.data(), list.size(), sizeof(TarqWindow *), [](const void *a, const void *b) {
				return compare((const TarqWindow **)a, (const TarqWindow **)b);
			});
		}
	}
	return list;
}

// Returns allocated text that the caller frees, also after a formatting failure. Desk 2 named Mail
// gives "2: Mail", or just "Mail" with WL_NO_NUM_IN_DESK_TITLE; an unnamed desk keeps its number
// either way. The column heading is added only to the top title, and only when geometry is shown.
char *get_desk_title(int desk, unsigned long flags, int is_top_title)
{
	const char *name = GetDesktopName(desk);
	const char *tail = (is_top_title && (flags & WL_SHOW_GEOMETRY)) ? TGettext((char *)"\tGeometry") : "";
	char *title = nullptr;
	int len;

	// sized from the formatted text: a long translation must not overrun a fixed reserve
	if (name != nullptr)
	{
		len = (flags & WL_NO_NUM_IN_DESK_TITLE) ? asprintf(&title, "%s%s", name, tail)
							: asprintf(&title, "%d: %s%s", desk, name, tail);
	}
	else
	{
		len = asprintf(&title, TGettext((char *)"Desk: %d%s"), desk, tail);
	}
	if (len < 0)
	{
		return safestrdup("");
	}
	return title;
}

// Digits come first and then letters, so item 10 gets A. After 36 items the keys start again at 0,
// and the extra addition keeps the index valid for negative numbers: -1 gives Z.
char windowlist_hotkey(int n)
{
	static const char keys[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
	const int count = (int)sizeof(keys) - 1;

	return keys[((n % count) + count) % count];
}

std::string windowlist_item_label(const TarqWindow *fw, unsigned long flags, int max_label_width, char hotkey)
{
	std::string label;
	const char *raw = (flags & WL_SHOW_ICONNAME) ? fw->visible_icon_name : fw->visible_name;
	std::string name = raw != nullptr ? raw : "NULL_NAME";
	const bool iconified = fw->flags.is_iconified;

	if (max_label_width > 0)
	{
		name.resize(cut_length(name.c_str(), name.size(), (size_t)max_label_width));
	}
	if (hotkey != 0)
	{
		label += '&';
		label += hotkey;
		label += ". ";
	}
	if (!(flags & WL_SHOW_INFONOTGEO))
	{
		label += name;
	}
	// With info instead of geometry and no hotkey the first column would be empty; a blank holds
	// its place before the tab.
	if (label.empty())
	{
		label.push_back(' ');
	}
	if (flags & WL_SHOW_INFONOTGEO)
	{
		label += '\t';
		if (!iconified && !(flags & WL_NO_DESK_NUM))
		{
			label += format_int("%d:", fw->Desk);
		}
		label += iconified ? "(" + name + ")" : name;
	}
	else if (flags & WL_SHOW_GEOMETRY)
	{
		size_borders b;
		const rectangle &g = fw->g.frame;
		// Sizes are shown in the client's resize units. An increment that is zero or negative
		// counts as 1, which also avoids a division by zero.
		const int winc = fw->hints.width_inc > 0 ? fw->hints.width_inc : 1;
		const int hinc = fw->hints.height_inc > 0 ? fw->hints.height_inc : 1;

		get_window_borders(fw, &b);
		label += '\t';
		if (iconified)
		{
			label += '(';
		}
		if (!(flags & WL_NO_DESK_NUM))
		{
			label += format_int("%d", fw->Desk);
		}
		if (flags & WL_SHOW_SCREEN)
		{
			// the monitor that holds the centre within the window's own page: monitors repeat on every page
			int cx = (Scr.Vx + g.x + g.width / 2) % Scr.MyDisplayWidth;
			int cy = (Scr.Vy + g.y + g.height / 2) % Scr.MyDisplayHeight;
			tscreen_scr_arg arg;

			// The remainder keeps the sign of its left operand, so a centre left of or above the
			// origin gives a negative value; adding the display size once brings it into the page.
			arg.xypos.x = cx < 0 ? cx + Scr.MyDisplayWidth : cx;
			arg.xypos.y = cy < 0 ? cy + Scr.MyDisplayHeight : cy;
			label += format_int("@%d", TScreenGetScrId(&arg, TSCREEN_XYPOS));
		}
		if (flags & WL_SHOW_PAGE_X)
		{
			label += format_int("+%d", (Scr.Vx + g.x + g.width / 2) / Scr.MyDisplayWidth);
		}
		if (flags & WL_SHOW_PAGE_Y)
		{
			label += format_int("+%d", (Scr.Vy + g.y + g.height / 2) / Scr.MyDisplayHeight);
		}
		if (!(flags & WL_NO_LAYER))
		{
			label += format_int("(%d)", get_layer(fw));
		}
		label += ':';
		// Borders and base size come off before dividing: a frame 660 wide with 10 of borders, a
		// base of 2 and an increment of 8 shows 81.
		label += format_int("%d", (g.width - b.total_size.width - fw->hints.base_width) / winc);
		label += format_int("x%d", (g.height - b.total_size.height - fw->hints.base_height) / hinc);
		label += format_int(g.x >= 0 ? "+%d" : "%d", g.x);
		label += format_int(g.y >= 0 ? "+%d" : "%d", g.y);
		if (is_window_sticky_across_pages(fw) || is_window_sticky_across_desks(fw))
		{
			label += " S";
		}
		if (iconified)
		{
			label += ')';
		}
	}
	return label;
}

// The id appears twice, once to choose the window and once as the function's argument: window 77
// with WindowListFunc gives "WindowId 77 WindowListFunc 77". The result is empty when formatting
// fails.
std::string windowlist_item_action(Window w, const char *function)
{
	char *s = nullptr;

	if (asprintf(&s, "WindowId %lu %s %lu", (unsigned long)w, function, (unsigned long)w) < 0)
	{
		return "";
	}
	std::string out = s;

	free(s);
	return out;
}

void CMD_WindowList(F_CMD_ARGS)
{
	wl_settings s;
	MenuOptions mops;
	WindowConditionMask mask;
	bool has_mask = false;
	char *rest = action;

	s.desk = Scr.CurrentDesk;
	memset(&mops, 0, sizeof(mops));
	if (action != nullptr && *action != 0)
	{
		char *flags = CreateFlagString(action, &rest);

		if (flags != nullptr)
		{
			DefaultConditionMask(&mask);
			mask.my_flags.use_circulate_hit = 1;
			mask.my_flags.use_circulate_hit_icon = 1;
			CreateConditionMask(flags, &mask);
			free(flags);
			has_mask = true;
		}
	}
	// an empty line still gives the default position and menu options
	rest = get_menu_options(rest, exc->w.w, exc->w.fw, nullptr, nullptr, nullptr, &mops);
	read_options(&s, rest);

	std::vector<TarqWindow *> list =
		windowlist_order(get_focus_window(), s.flags, s.current_at_end, s.iconified_at_end);
	char *top_title = get_desk_title(s.desk, s.flags, 1);
	MenuRoot *mr = NewMenuRoot(top_title);

	if (!(s.flags & WL_NO_CURRENT_DESK_TITLE))
	{
		AddToMenu(mr, top_title, (char *)"TITLE", 0, 0, 0);
	}
	add_window_items(mr, list, s, has_mask ? &mask : nullptr);
	// When no window matched and the desk title was turned off, the menu would have no items at
	// all, so the title is put in after all.
	if (mr->s->first == nullptr)
	{
		AddToMenu(mr, top_title, (char *)"TITLE", 0, 0, 0);
	}
	free(top_title);

	change_mr_menu_style(mr, (char *)"WindowList");
	MenuStyle *ms = mr->s->ms;
	// The release key lives in the menu style, which can outlast this menu, so it is changed just
	// for do_menu and put back afterwards.
	const KeyCode saved_key = ms->feel.select_on_release_key;

	// Meta_L does not displace a key the style already has; any other name does, and a name
	// unknown to X becomes 0, no key.
	if (s.has_select_on_release && !s.select_on_release.empty() &&
		(saved_key == 0 || strcasecmp(s.select_on_release.c_str(), "Meta_L") != 0))
	{
		KeySym ks = TarqStringToKeysym(dpy, s.select_on_release.c_str());

		ms->feel.select_on_release_key = (KeyCode)(ks != NoSymbol ? XKeysymToKeycode(dpy, ks) : 0);
	}

	MenuParameters mp;
	MenuReturn mret;
	char *ret_action = nullptr;
	const bool has_default = !s.default_action.empty();
	const exec_context_t *exc_clone = exc_clone_context(exc, nullptr, 0);

	memset(&mp, 0, sizeof(mp));
	memset(&mret, 0, sizeof(mret));
	mp.menu = mr;
	mp.pexc = &exc_clone;
	mp.pops = &mops;
	mp.ret_paction = &ret_action;
	mp.flags.has_default_action = has_default;
	mp.flags.is_sticky = 1;
	mp.flags.is_triggered_by_keypress =
		!has_default && exc->x.etrigger != nullptr && exc->x.etrigger->type == KeyPress;
	do_menu(&mp, &mret);
	ms->feel.select_on_release_key = saved_key;
	free(ret_action);
	DestroyMenu(mr, 0, 0);
	// Runs after the menu is gone but still with the cloned context, which is therefore destroyed
	// last.
	if (mret.rc == MENU_DOUBLE_CLICKED && has_default)
	{
		execute_function(cond_rc, exc_clone, s.default_action.c_str(), 0);
	}
	if (has_mask)
	{
		FreeConditionMask(&mask);
	}
	exc_destroy_context(exc_clone);
}
