// Icon manager logic without a display: filters, completeness, button order and selection, grid mapping, sizing, client areas and the configuration reader.
#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "iconman.h"

namespace {

// Lines the configuration reader takes instead of the window manager's.
std::vector<std::string> fed_lines;
size_t fed_next = 0;
std::string fed_current;

// Hands out the fed lines one at a time and then a null line with 0. Each line is copied into
// fed_current, so the reader may write into it. The pointer is good until the next call.
int feed_line(int *, char **line)
{
	if (fed_next >= fed_lines.size())
	{
		*line = nullptr;
		return 0;
	}
	fed_current = fed_lines[fed_next++];
	*line = &fed_current[0];
	return 1;
}

// The elements are freed but not the list itself, which is embedded in a manager or a local. The
// head is cleared so that the list can be filled or freed again.
void free_string_list(StringList *l)
{
	for (StringEl *e = l->list, *next; e; e = next)
	{
		next = e->next;
		free(e->string);
		free(e);
	}
	l->list = nullptr;
}

// The record leaves the table before its memory goes, so the table does not keep a pointer to it.
// It is handed to walk_hashtab and thus frees the record the walk is standing on.
void free_record(WinData *w)
{
	delete_win_hashtab(w);
	free_windata(w);
}

// The module's state from scratch, as at start-up before the configuration.
class IconManLogic : public ::testing::Test
{
protected:
	// Names come first, then the globals and the window table, and last the source of the
	// configuration lines. ModuleLen is the length of "*TarqIconMan": 11 letters and the star.
	// Several tests call this together with TearDown to get a fresh state for each case.
	void SetUp() override
	{
		MyName = (char *)"TarqIconMan";
		Module = (char *)"*TarqIconMan";
		ModuleLen = 12;
		init_globals();
		init_winlists();
		config_line_source = feed_line;
		fed_lines.clear();
		fed_next = 0;
	}
	void TearDown() override
	{
		// The selection is cleared before the window records are freed, since it points to one of
		// them. The managers follow, because the records refer to their buttons.
		globals.select_win = nullptr;
		walk_hashtab(free_record);
		for (int i = 0; globals.managers && i < globals.num_managers; i++)
		{
			WinManager *m = &globals.managers[i];
			// Options that were not set are null pointers here, and free accepts those.
			for (char *s : {m->titlename, m->iconname, m->formatstring, m->fontname, m->geometry_str,
					 m->button_geometry_str, m->AnimCommand, m->tips_fontname, m->tips_formatstring})
				free(s);
			for (int j = 0; j < NUM_CONTEXTS; j++)
			{
				free(m->backColorName[j]);
				free(m->foreColorName[j]);
			}
			free(m->tips_conf);
			free_string_list(&m->show);
			free_string_list(&m->dontshow);
			for (int j = 0; j < m->weighted_sorts_len; j++)
			{
				WeightedSort *w = &m->weighted_sorts[j];
				for (char *s : {w->resname, w->classname, w->titlename, w->iconname})
					free(s);
			}
			free(m->weighted_sorts);
			for (int j = 0; j < m->buttons.num_buttons; j++)
			{
				free(m->buttons.buttons[j]->drawn_state.display_string);
				free(m->buttons.buttons[j]);
			}
			free(m->buttons.buttons);
			for (Binding *b : m->bindings)
				while (b)
				{
					// The binding record alone is freed. A parsed action can hang from the records
					// of several managers, so it does not belong to one of them.
					Binding *next = b->NextBinding;
					free(b);
					b = next;
				}
		}
		free(globals.managers);
		// The loop above and this assignment make a second call harmless. That is needed because
		// tests call TearDown themselves and the framework calls it again at the end.
		globals.managers = nullptr;
	}

	// Reads the lines as the start-up configuration; what the reader printed.
	std::string configure(const std::vector<std::string> &lines)
	{
		// The lines replace those of an earlier call, but the managers do not: a second configure
		// in the same test works on the state that the first one left.
		fed_lines = lines;
		fed_next = 0;
		testing::internal::CaptureStderr();
		read_in_resources();
		return testing::internal::GetCapturedStderr();
	}

	WinManager *man(int i)
	{
		return &globals.managers[i];
	}

	// One manager showing every window, with the screen area 1280x1024, the format "%t" and the given sort.
	WinManager *one_manager(SortType sort = SortName)
	{
		// The fields are set directly, without the reader. format_depend therefore has to be kept
		// in step with the format by hand: "%t" uses the title alone.
		allocate_managers(1);
		WinManager *m = man(0);
		m->res = SHOW_GLOBAL;
		m->managed_g = {0, 0, 1280, 1024};
		m->sort = sort;
		copy_string(&m->formatstring, "%t");
		m->format_depend = TITLE_NAME;
		globals.desknum = 0;
		return m;
	}

	// A complete window named text in every name, at x, y 100x100 on desk 0, re-evaluated like after its packets.
	WinData *add_window(unsigned long id, const char *text, int x = 10, int y = 10, const char *cls = "XLogo")
	{
		WinData *w = id_to_win(id);
		for (char **f : {&w->titlename, &w->visible_name, &w->iconname, &w->visible_icon_name, &w->resname})
			copy_string(f, text);
		copy_string(&w->classname, cls);
		w->x = x;
		w->y = y;
		w->width = w->height = 100;
		w->desknum = 0;
		w->geometry_set = 1;
		// The order matters. A manager is looked for only when the window is complete, which takes
		// the geometry as well as the names, so completeness is worked out before check_in_window
		// places the button.
		check_win_complete(w);
		check_in_window(w);
		return w;
	}

	// The button texts of a manager in slot order.
	std::vector<std::string> slots(WinManager *m)
	{
		std::vector<std::string> out;
		for (int i = 0; i < m->buttons.num_windows; i++)
		{
			Button *b = m->buttons.buttons[i];
			// Slots and windows point at each other. Checking the way back here lets every test
			// that lists the slots notice a button left pointing at the wrong window. A missing
			// text is written as "(null)", since a std::string cannot be made from a null pointer.
			EXPECT_EQ(b->drawn_state.win->button, b) << "slot " << i;
			out.push_back(b->drawn_state.display_string ? b->drawn_state.display_string : "(null)");
		}
		return out;
	}
};

// ---------------------------------------------------------------------------
// Filters and completeness.

TEST_F(IconManLogic, NameFiltersAdmitAndExclude)
{
	// Exclusion is decided before admission, and an empty show list admits what is left. A pattern
	// without a type word is tried on all four names, while a typed one looks at its own name
	// alone. In the third case three names are "xclock", but the resource is "xlogo", so the
	// window is refused.
	struct Case
	{
		const char *name;
		std::vector<std::string> show, dontshow;
		const char *title, *icon, *res, *cls;
		int shown;
	} cases[] = {
		{"dontshow class beats a matching show", {"*"}, {"class=XTerm"}, "t", "i", "xterm", "XTerm", 0},
		{"show resource admits its resource", {"resource=xclock"}, {}, "t", "i", "xclock", "XClock", 1},
		{"show resource refuses others", {"resource=xclock"}, {}, "xclock", "xclock", "xlogo", "xclock", 0},
		{"empty show admits what is not excluded", {}, {"title=bad*"}, "good", "i", "r", "c", 1},
		{"a plain pattern matches any name (icon)", {"ic*"}, {}, "t", "icon", "r", "c", 1},
		{"a plain pattern matches any name (class)", {"XCl?ck"}, {}, "t", "i", "r", "XClock", 1},
		{"matching is case-sensitive", {"xclock"}, {}, "XClock", "XClock", "XClock", "XClock", 0},
		{"an unset name never matches", {"title=*"}, {}, nullptr, "i", "r", "c", 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		WinManager m = {};
		// The strings are taken by value because add_to_stringlist wants writable text.
		for (std::string s : c.show)
			add_to_stringlist(&m.show, &s[0]);
		for (std::string s : c.dontshow)
			add_to_stringlist(&m.dontshow, &s[0]);
		EXPECT_EQ(iconmanager_show(&m, c.title, c.icon, c.res, c.cls), c.shown);
		free_string_list(&m.show);
		free_string_list(&m.dontshow);
	}
}

TEST_F(IconManLogic, ABadTypeWordAddsNothing)
{
	WinManager m = {};
	std::string s = "colour=red";
	testing::internal::CaptureStderr();
	add_to_stringlist(&m.show, &s[0]);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarqIconMan: Bad element in show/dontshow list: colour\n");
	EXPECT_EQ(m.show.list, nullptr);
}

// Page and screen differ for a window that is sticky across pages: it counts as being on the page
// wherever its frame is, but on the screen only if the frame overlaps it. The NO_ forms are the
// exact opposites of the plain ones.
TEST_F(IconManLogic, ResolutionsJudgeDeskPageAndScreen)
{
	enum Place
	{
		ON_PAGE,
		OTHER_PAGE,
		TOUCHING,
		OTHER_DESK,
		STICKY_OTHER_PAGE,
		ICON_ON_PAGE, // frame on another page, visible icon on this one
		SUPPRESSED_ICON_ON_PAGE, // the same with the icon suppressed: the frame counts
	};
	struct Case
	{
		Resolution res;
		Place place;
		int shown;
	} cases[] = {
		{SHOW_GLOBAL, OTHER_DESK, 1},
		{SHOW_DESKTOP, OTHER_PAGE, 1},
		{SHOW_DESKTOP, OTHER_DESK, 0},
		{NO_SHOW_DESKTOP, OTHER_DESK, 1},
		{SHOW_PAGE, ON_PAGE, 1},
		{SHOW_PAGE, OTHER_PAGE, 0},
		{SHOW_PAGE, STICKY_OTHER_PAGE, 1},
		{NO_SHOW_PAGE, OTHER_PAGE, 1},
		{NO_SHOW_PAGE, STICKY_OTHER_PAGE, 0},
		{SHOW_PAGE, ICON_ON_PAGE, 1},
		{SHOW_PAGE, SUPPRESSED_ICON_ON_PAGE, 0},
		{SHOW_SCREEN, TOUCHING, 0},
		{SHOW_SCREEN, STICKY_OTHER_PAGE, 0},
		{NO_SHOW_SCREEN, TOUCHING, 1},
		{SHOW_SCREEN, OTHER_DESK, 0},
	};
	globals.desknum = 2;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "res " << c.res << " place " << c.place);
		WinManager m = {};
		m.res = c.res;
		m.managed_g = {0, 0, 1280, 1024};
		WinData w = {};
		w.desknum = 2;
		w.x = 100;
		w.y = 100;
		w.width = w.height = 50;
		switch (c.place)
		{
		case ON_PAGE:
			break;
		case OTHER_DESK:
			w.desknum = 3;
			break;
		case TOUCHING:
			// The screen covers x from 0 to 1279, so a frame starting at 1280 shares an edge with
			// it but no pixel, and does not count as on it.
			w.x = 1280;
			break;
		case STICKY_OTHER_PAGE:
			// The sticky case sets its flag and then falls through to the same off-page position
			// as the plain case, so the two differ in nothing else.
			cwf_set(w.flags.words, CWF_IS_STICKY_ACROSS_PAGES, 1);
			[[fallthrough]];
		case OTHER_PAGE:
			w.x = 1300;
			break;
		case SUPPRESSED_ICON_ON_PAGE:
			cwf_set(w.flags.words, CWF_IS_ICON_SUPPRESSED, 1);
			[[fallthrough]];
		case ICON_ON_PAGE:
			w.x = 1300;
			// For an iconified window the icon's rectangle is judged in place of the frame's. The
			// case above adds the suppressed flag, and then the frame at 1300 decides again.
			cwf_set(w.flags.words, CWF_IS_ICONIFIED, 1);
			w.icon_g = {10, 10, 64, 64};
			break;
		}
		EXPECT_EQ(check_resolution(&m, &w), c.shown);
	}
}

TEST_F(IconManLogic, AWindowIsCompleteOnlyWithAllItsNamesAndBelongsToTheFirstManagerThatTakesIt)
{
	allocate_managers(2);
	for (int i = 0; i < 2; i++)
		man(i)->res = SHOW_GLOBAL;
	WinData *w = id_to_win(5);
	copy_string(&w->resname, "r");
	copy_string(&w->classname, "c");
	copy_string(&w->titlename, "t");
	w->geometry_set = 1;
	EXPECT_EQ(check_win_complete(w), 0) << "no icon name yet";
	// Placing an incomplete window is a harmless no-op: its manager stays null until the last
	// needed name has arrived.
	check_in_window(w);
	EXPECT_EQ(w->manager, nullptr);
	copy_string(&w->iconname, "i");
	EXPECT_EQ(check_win_complete(w), 1) << "visible names are not needed";
	EXPECT_EQ(figure_win_manager(w), man(0)) << "both take it: the first wins";
	std::string s = "class=c";
	// The managers are asked in order. Once the first one excludes the class, the same window
	// falls to the second.
	add_to_stringlist(&man(0)->dontshow, &s[0]);
	EXPECT_EQ(figure_win_manager(w), man(1));
}

// ---------------------------------------------------------------------------
// Button order and selection.

TEST_F(IconManLogic, ByNameNewButtonsGoBeforeEqualOnes)
{
	// The comparison ignores case, which puts "C" after "b". For equal texts the new button goes
	// in front, so "B" lands before the older "b".
	WinManager *m = one_manager(SortName);
	add_window(1, "b");
	add_window(2, "C");
	add_window(3, "a");
	EXPECT_EQ(slots(m), (std::vector<std::string>{"a", "b", "C"}));
	add_window(4, "B");
	EXPECT_EQ(slots(m), (std::vector<std::string>{"a", "B", "b", "C"})) << "B goes before the b it equals";
}

TEST_F(IconManLogic, SortModesOrderTheButtons)
{
	struct Case
	{
		SortType sort;
		std::vector<std::string> expect;
	} cases[] = {
		{SortNameCase, {"Z", "a", "m"}},
		{SortNone, {"m", "a", "Z"}},
		{SortId, {"a", "Z", "m"}},
		{SortWeighted, {"Z", "m", "a"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.sort);
		// Each case starts from an empty table and fresh managers, otherwise the windows of the
		// previous sort mode would still be there.
		TearDown();
		SetUp();
		WinManager *m = one_manager(c.sort);
		// The class XTerm weighs 10, and the rule without any field matches the remaining windows
		// with 20. Lower weights come first, so m and Z stand before a. The literals can be used
		// here because the manager keeps its own copies, which TearDown frees.
		WeightedSort heavy = {};
		heavy.classname = (char *)"XTerm";
		heavy.weight = 10;
		add_weighted_sort(m, &heavy);
		WeightedSort rest = {};
		rest.weight = 20;
		add_weighted_sort(m, &rest);
		add_window(30, "m", 10, 10, "XTerm");
		add_window(10, "a");
		add_window(20, "Z", 10, 10, "XTerm");
		EXPECT_EQ(slots(m), c.expect);
	}
}

TEST_F(IconManLogic, RenamedButtonsMoveToTheirPlaceExceptUnsorted)
{
	WinManager *m = one_manager(SortName);
	add_window(1, "a");
	WinData *b = add_window(2, "b");
	add_window(3, "c");
	add_window(4, "d");
	// A rename has three steps: the name, then the text built from it, then the button's place.
	// Moving "b" to the end as "z" pulls c and d one slot forward, so these slots must be marked
	// for a full redraw.
	copy_string(&b->visible_name, "z");
	set_win_displaystring(b);
	resort_windows_button(b);
	EXPECT_EQ(slots(m), (std::vector<std::string>{"a", "c", "d", "z"}));
	for (int i = 1; i < 3; i++)
		EXPECT_EQ(m->buttons.buttons[i]->drawn_state.dirty_flags, ALL_BUTTON_FLAGS) << "moved slot " << i;
	copy_string(&b->visible_name, "0");
	set_win_displaystring(b);
	resort_windows_button(b);
	EXPECT_EQ(slots(m), (std::vector<std::string>{"0", "a", "c", "d"}));

	m->sort = SortNone;
	copy_string(&b->visible_name, "x");
	set_win_displaystring(b);
	resort_windows_button(b);
	// The slots still show the "0" that was drawn last, while the window's own display_string is
	// already "x". In an unsorted manager the rename changes the text but not the place.
	EXPECT_EQ(slots(m), (std::vector<std::string>{"0", "a", "c", "d"})) << "the text is redrawn on its slot";
	EXPECT_EQ(std::string(b->display_string), "x");
}

TEST_F(IconManLogic, TheSelectionStaysOnItsSlot)
{
	WinManager *m = one_manager(SortName);
	// A window that is up but not yet reparented draws nothing: the selection is only state here.
	m->window_up = 1;
	WinData *b = add_window(1, "b");
	WinData *c = add_window(2, "c");
	WinData *d = add_window(3, "d");
	// Selects slot 2, which holds d. The selection belongs to the slot under the pointer, so later
	// insertions and removals change which window is selected, and the states of the windows have
	// to follow.
	move_highlight(m, m->buttons.buttons[2]);
	EXPECT_EQ(globals.select_win, d);
	WinData *a = add_window(4, "a");
	EXPECT_EQ(slots(m), (std::vector<std::string>{"a", "b", "c", "d"}));
	EXPECT_EQ(globals.select_win, c) << "the pointer did not move: slot 2 is selected";
	EXPECT_EQ(c->state, SELECT_CONTEXT);
	EXPECT_EQ(d->state, PLAIN_CONTEXT);
	EXPECT_EQ(m->select_button, m->buttons.buttons[2]);

	delete_windows_button(a);
	EXPECT_EQ(globals.select_win, d) << "a removal in front moves the next window under the pointer";
	delete_windows_button(d);
	EXPECT_EQ(slots(m), (std::vector<std::string>{"b", "c"}));
	EXPECT_EQ(globals.select_win, nullptr) << "slot 2 is empty now";
	// The button of a slot that has become empty is kept without a window, and marked so that its
	// old picture gets cleared.
	EXPECT_EQ(m->buttons.buttons[2]->drawn_state.win, nullptr);
	EXPECT_EQ(m->buttons.buttons[2]->drawn_state.dirty_flags, REDRAW_BUTTON);
	EXPECT_EQ(b->button, m->buttons.buttons[0]);
	// free the two records whose buttons went, the others go with the table
	delete_win_hashtab(a);
	free_windata(a);
	delete_win_hashtab(d);
	free_windata(d);
}

TEST_F(IconManLogic, StatesCombineFocusSelectAndIcon)
{
	// Focus and selection combine into one state and can be taken away separately. What remains
	// without either depends on the window: an iconified one returns to the icon state and not to
	// the plain one.
	WinData w = {};
	w.state = PLAIN_CONTEXT;
	add_win_state(&w, FOCUS_CONTEXT);
	add_win_state(&w, SELECT_CONTEXT);
	EXPECT_EQ(w.state, FOCUS_SELECT_CONTEXT);
	del_win_state(&w, SELECT_CONTEXT);
	EXPECT_EQ(w.state, FOCUS_CONTEXT);
	w.iconified = 1;
	del_win_state(&w, FOCUS_CONTEXT);
	EXPECT_EQ(w.state, ICON_CONTEXT);
}

// "%%" gives one percent sign, an unknown letter stands for itself, and a lone percent sign at the
// end is dropped. A length of 0 means no limit. Any other length includes the closing zero byte,
// so 5 keeps the four characters "XTer".
TEST_F(IconManLogic, DisplayStringsFollowTheFormat)
{
	WinData w = {};
	w.classname = (char *)"XTerm";
	w.visible_icon_name = (char *)"bash";
	w.visible_name = (char *)"title";
	w.resname = (char *)"xterm";
	struct Case
	{
		const char *format;
		int len;
		const char *expect;
	} cases[] = {
		{"%c: %i", 0, "XTerm: bash"},
		{"%%t", 0, "%t"},
		{"%x", 0, "x"},
		{"%r %t%", 0, "xterm title"},
		{"%c: %i", 5, "XTer"},
		{"[%t]", 1025, "[title]"},
	};
	for (const Case &c : cases)
		EXPECT_STREQ(make_display_string(&w, c.format, c.len), c.expect) << c.format << " " << c.len;
}

// ---------------------------------------------------------------------------
// Grid mapping and sizing.

TEST_F(IconManLogic, FiveButtonsInThreeColumnsGrowingDownOrUp)
{
	WinManager *m = one_manager();
	m->geometry.cols = 3;
	m->geometry.rows = 2;
	// The window count is set directly and the six buttons have no windows behind them. The
	// mapping works with numbers alone, and the sixth button is there so that the grid has one for
	// its last box.
	m->buttons.num_windows = 5;
	set_num_buttons(&m->buttons, 6);
	Button **b = m->buttons.buttons;
	struct Case
	{
		int dir;
		std::vector<int> boxes;  // of buttons 0..4
		std::vector<int> index;  // of boxes 0..5
		int below0, above4;
	} cases[] = {
		{GROW_DOWN | GROW_VERT, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, -1}, 3, 1},
		{GROW_UP | GROW_VERT, {0, 1, 3, 4, 5}, {0, 1, -1, 2, 3, 4}, 2, 4},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.dir);
		m->geometry.dir = c.dir;
		for (int i = 0; i < 5; i++)
			EXPECT_EQ(index_to_box(m, i), c.boxes[i]) << "button " << i;
		for (int box = 0; box < 6; box++)
			EXPECT_EQ(box_to_index(m, box), c.index[box]) << "box " << box;
		EXPECT_EQ(button_below(m, b[0]), b[c.below0]);
		EXPECT_EQ(button_above(m, b[4]), b[c.above4]);
		// Moves to the side stay within a row. Growing down, button 2 is the last of its row and
		// button 3 the first of the next, so neither moves. Growing up, both are in the bottom row
		// and are neighbours.
		EXPECT_EQ(button_right(m, b[2]), (c.dir & GROW_UP) ? b[3] : b[2]) << "right of the row's last";
		EXPECT_EQ(button_left(m, b[3]), (c.dir & GROW_UP) ? b[2] : b[3]);
		EXPECT_EQ(button_next(m, b[4]), b[4]);
		EXPECT_EQ(button_prev(m, b[0]), b[0]);
	}
	m->geometry.boxwidth = 100;
	m->geometry.boxheight = 20;
	m->geometry.dir = GROW_UP | GROW_VERT;
	EXPECT_EQ(top_y_coord(m), 0);
	// x 250 is column 2 and y 5 is row 0, which is the empty box 2, so there is no button. At y 25
	// the row is 1 and the box 5, which holds button 4.
	EXPECT_EQ(xy_to_button(m, 250, 5), nullptr) << "the empty box right of the top row";
	EXPECT_EQ(xy_to_button(m, 250, 25), b[4]);
	m->buttons.num_windows = 2;
	EXPECT_EQ(top_y_coord(m), 20) << "one row in use, at the bottom";
}

TEST_F(IconManLogic, FiguredGeometries)
{
	// A vertical manager keeps its columns and adds rows: three windows give 3 * 30 = 90. A
	// horizontal one keeps its rows: five windows in two rows need three columns, 3 * 200 = 600. A
	// fixed one keeps its width and divides it: three windows in two rows need two columns of 600
	// / 2 = 300, unless a maximum makes the buttons narrower.
	struct Case
	{
		const char *name;
		int dir;
		unsigned rows, cols;
		int width, boxwidth, n, max_width, max_by_columns;
		unsigned expect_rows, expect_cols;
		int expect_width, expect_height, expect_boxwidth;
	} cases[] = {
		{"fixed 2 rows, 600 px, 3 windows, max 150", GROW_HORIZ | GROW_FIXED, 2, 1, 600, 200, 3, 150, 0, 2, 3, 600,
			60, 150},
		{"fixed without a maximum shares the width", GROW_HORIZ | GROW_FIXED, 2, 1, 600, 200, 3, 0, 0, 2, 2, 600, 60,
			300},
		{"fixed by columns: 600 / 4", GROW_HORIZ | GROW_FIXED, 1, 1, 600, 200, 3, 0, 4, 1, 3, 600, 30, 150},
		{"vertical: rows for the windows", GROW_VERT, 1, 1, 200, 200, 3, 0, 0, 3, 1, 200, 90, 200},
		{"an empty manager is sized for one window", GROW_VERT, 1, 2, 400, 200, 0, 0, 0, 1, 2, 400, 30, 200},
		{"horizontal: columns for the windows", GROW_HORIZ, 2, 1, 200, 200, 5, 0, 0, 2, 3, 600, 60, 200},
		{"a zero button width becomes 1", GROW_VERT, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 30, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		WinManager m = {};
		m.geometry.dir = c.dir;
		m.geometry.rows = c.rows;
		m.geometry.cols = c.cols;
		m.geometry.width = c.width;
		m.geometry.height = 60;
		m.geometry.boxwidth = c.boxwidth;
		m.geometry.boxheight = 30;
		m.buttons.num_windows = c.n;
		m.max_button_width = c.max_width;
		m.max_button_width_columns = c.max_by_columns;
		ManGeometry *g = figure_geometry(&m);
		EXPECT_EQ(g->rows, c.expect_rows);
		EXPECT_EQ(g->cols, c.expect_cols);
		EXPECT_EQ(g->width, c.expect_width);
		// The height follows from the rows for managers that are not fixed, so it is compared for
		// those alone.
		if (!(c.dir & GROW_FIXED))
		{
			EXPECT_EQ(g->height, c.expect_height);
		}
		EXPECT_EQ(g->boxwidth, c.expect_boxwidth);
	}
}

TEST_F(IconManLogic, AManagerGrowingUpOrLeftKeepsItsFarEdge)
{
	WinManager m = {};
	m.geometry = {};
	// The manager starts in the lower right corner of 1280x1024: 1080 + 200 = 1280 and 994 + 30 =
	// 1024. With three windows it is 90 high, and y becomes 1024 - 90 = 934. The southeast gravity
	// point is the full size, 200 and 90.
	m.geometry.dir = GROW_UP | GROW_LEFT | GROW_VERT;
	m.geometry.x = 1080;
	m.geometry.y = 994;
	m.geometry.rows = 1;
	m.geometry.cols = 1;
	m.geometry.width = 200;
	m.geometry.height = 30;
	m.geometry.boxwidth = 200;
	m.geometry.boxheight = 30;
	m.gravity = SouthEastGravity;
	m.buttons.num_windows = 3;
	size_manager(&m);
	EXPECT_EQ(m.geometry.height, 90);
	EXPECT_EQ(m.geometry.y, 934) << "the bottom edge stays";
	EXPECT_EQ(m.geometry.x, 1080);
	EXPECT_EQ(m.geometry.gravity_x, 200);
	EXPECT_EQ(m.geometry.gravity_y, 90);
	EXPECT_GE(m.buttons.num_buttons, 3);
	// This manager is a local that the fixture does not know, so its buttons are freed here.
	for (int i = 0; i < m.buttons.num_buttons; i++)
		free(m.buttons.buttons[i]);
	free(m.buttons.buttons);
}

TEST_F(IconManLogic, TheClientAreaLeavesOutBorderAndTitle)
{
	struct Case
	{
		unsigned dir;
		rectangle expect;
	} cases[] = {
		{0, {102, 72, 296, 176}},
		{1, {102, 52, 276, 196}},
		{2, {102, 52, 296, 176}},
		{3, {122, 52, 276, 196}},
	};
	for (const Case &c : cases)
	{
		std::vector<unsigned long> body(CWP_BODY_BYTES / sizeof(unsigned long), 0);
		char *p = (char *)body.data();
		unsigned long v[] = {100, 50, 300, 200};
		memcpy(p + CWP_FRAME_X, &v[0], 8);
		memcpy(p + CWP_FRAME_Y, &v[1], 8);
		memcpy(p + CWP_FRAME_WIDTH, &v[2], 8);
		memcpy(p + CWP_FRAME_HEIGHT, &v[3], 8);
		// Title height and border width are 16-bit fields, unlike the 8-byte frame values. Each is
		// copied in with its own size so that the neighbouring fields stay untouched.
		uint16_t th = 20, bw = 2;
		memcpy(p + CWP_TITLE_HEIGHT, &th, 2);
		memcpy(p + CWP_BORDER_WIDTH, &bw, 2);
		uint32_t flags[CWF_WORDS] = {};
		cwf_set(flags, CWF_TITLE_DIR, c.dir);
		memcpy(p + CWP_FLAGS, flags, sizeof(flags));
		WinData w = {};
		set_win_configuration(&w, body.data());
		EXPECT_EQ(std::vector<int>({w.real_g.x, w.real_g.y, w.real_g.width, w.real_g.height}),
			std::vector<int>({c.expect.x, c.expect.y, c.expect.width, c.expect.height}))
			<< "title direction " << c.dir;
		EXPECT_EQ(w.geometry_set, 1u);
	}
}

TEST_F(IconManLogic, TheIconifyAnimationCommandNamesBothRectangles)
{
	WinManager m = {};
	m.AnimCommand = (char *)"Echo ANIM";
	WinData w = {};
	w.x = 120;
	w.y = 10;
	w.width = w.height = 100;
	// The window's rectangle comes first when it is iconified and last when it is restored, so
	// that the animation runs the right way.
	EXPECT_EQ(anim_command_text(&m, &w, 1, 1080, 0, 200, 30, nullptr), "Echo ANIM 120 10 100 100 1080 0 200 30");
	EXPECT_EQ(anim_command_text(&m, &w, 0, 1080, 0, 200, 30, nullptr), "Echo ANIM 1080 0 200 30 120 10 100 100");
	// The holder covers x 1000 to 1150 and y 5 to 25. The button's x of 1080 lies inside and
	// stays, its y of 0 is moved to 5, and its size shrinks to 1 by 1.
	rectangle shaded = {1000, 5, 150, 20};
	EXPECT_EQ(anim_command_text(&m, &w, 1, 1080, 0, 200, 30, &shaded), "Echo ANIM 120 10 100 100 1080 5 1 1")
		<< "a shaded holder: the button is put into its client area";
	std::string long_cmd(1200, 'x');
	m.AnimCommand = &long_cmd[0];
	EXPECT_EQ(anim_command_text(&m, &w, 1, 1, 2, 3, 4, nullptr), long_cmd + " 120 10 100 100 1 2 3 4")
		<< "no fixed buffer";
}

// ---------------------------------------------------------------------------
// The database.

TEST_F(IconManLogic, TheTableKeepsBucketsInIdOrder)
{
	// The low byte of the id chooses the bucket: 0x100, 0x200 and 0x300 share bucket 0, and 0x1
	// goes to bucket 1. They are added out of order to show that a bucket is sorted on insertion.
	// 0x400 belongs to bucket 0 too, but is not there.
	for (unsigned long id : {0x300ul, 0x100ul, 0x200ul, 0x1ul})
		id_to_win(id);
	EXPECT_EQ(hash_bucket(0)->n, 3);
	EXPECT_EQ(hash_bucket(0)->head->app_id, 0x100ul);
	EXPECT_EQ(hash_bucket(0)->head->win_next->app_id, 0x200ul);
	EXPECT_EQ(hash_bucket(0)->tail->app_id, 0x300ul);
	EXPECT_EQ(find_win_hashtab(0x1), hash_bucket(1)->head);
	EXPECT_EQ(find_win_hashtab(0x400), nullptr);
	WinData *mid = find_win_hashtab(0x200);
	// Removing the middle record has to join its neighbours in both directions, which the last two
	// checks confirm.
	delete_win_hashtab(mid);
	free_windata(mid);
	EXPECT_EQ(hash_bucket(0)->n, 2);
	EXPECT_EQ(hash_bucket(0)->head->win_next, hash_bucket(0)->tail);
	EXPECT_EQ(hash_bucket(0)->tail->win_prev, hash_bucket(0)->head);
}

// ---------------------------------------------------------------------------
// Packets.

// A configuration packet body for a frame on desk 0.
std::vector<unsigned long> config_body(unsigned long id, long x, long y, long w, long h, bool sticky = false,
	bool icon_suppressed = false)
{
	std::vector<unsigned long> body(CWP_BODY_BYTES / sizeof(unsigned long), 0);
	char *p = (char *)body.data();
	// The values are signed, because a frame left of or above the current page has negative
	// coordinates. Desk, title and border stay zero.
	long v[] = {x, y, w, h};
	memcpy(p + CWP_W, &id, 8);
	memcpy(p + CWP_FRAME_X, &v[0], 8);
	memcpy(p + CWP_FRAME_Y, &v[1], 8);
	memcpy(p + CWP_FRAME_WIDTH, &v[2], 8);
	memcpy(p + CWP_FRAME_HEIGHT, &v[3], 8);
	uint32_t flags[CWF_WORDS] = {};
	cwf_set(flags, CWF_IS_STICKY_ACROSS_PAGES, sticky);
	cwf_set(flags, CWF_IS_ICON_SUPPRESSED, icon_suppressed);
	memcpy(p + CWP_FLAGS, flags, sizeof(flags));
	return body;
}

// A text packet body.
std::vector<unsigned long> name_body(unsigned long id, const std::string &text)
{
	std::vector<unsigned long> body = {id, 0, 0};
	// The text follows three leading words and is packed into 8-byte words. Eight zero bytes are
	// added first so that the terminator is included even when the length is a multiple of 8:
	// "aaa" takes one word, and a text of eight characters takes two.
	std::string t = text + std::string(8, '\0');
	for (size_t i = 0; i + 8 <= t.size(); i += 8)
	{
		unsigned long w;
		memcpy(&w, t.data() + i, 8);
		body.push_back(w);
	}
	return body;
}

class IconManPackets : public IconManLogic
{
protected:
	void SetUp() override
	{
		IconManLogic::SetUp();
		ASSERT_EQ(pipe(frames_), 0);
		// The write end stands in for the module's pipe to the window manager, so whatever it
		// sends can be read back from the other end by frames().
		tarq_fd[0] = frames_[1];
		one_manager();
		man(0)->res = SHOW_PAGE;
		globals.x = globals.y = 0;
	}
	void TearDown() override
	{
		// The descriptor is withdrawn from the module before it is closed, so that the rest of the
		// clean-up cannot write to a closed pipe. The base class goes last, since the window
		// records are still needed until then.
		tarq_fd[0] = -1;
		close(frames_[0]);
		close(frames_[1]);
		IconManLogic::TearDown();
	}
	void packet(unsigned long type, std::vector<unsigned long> body)
	{
		// The body is taken by value, which gives the handler writable memory, and its length is
		// passed in words.
		ProcessMessage(type, body.data(), (int)body.size());
	}
	// A window known from its packets: frame, names and visible names.
	WinData *window(unsigned long id, const char *name, long x, bool sticky = false)
	{
		// The configuration has to come first. The names follow in separate packets, and the
		// window is complete, and can get a button, once the four basic ones are in. The visible
		// names then replace the text on it.
		packet(M_ADD_WINDOW, config_body(id, x, 10, 100, 100, sticky));
		for (unsigned long t : {M_WINDOW_NAME, M_ICON_NAME, M_RES_CLASS, M_RES_NAME, M_VISIBLE_NAME})
			packet(t, name_body(id, name));
		packet(MX_VISIBLE_ICON_NAME, name_body(id, name));
		return find_win_hashtab(id);
	}
	// The texts of the frames the module wrote so far.
	std::vector<std::string> frames()
	{
		std::vector<std::string> out;
		for (;;)
		{
			struct pollfd pfd = {frames_[0], POLLIN, 0};
			// With no wait at all the loop ends as soon as the pipe is empty. Frames are consumed
			// by reading them, so each call returns what was written since the one before.
			if (poll(&pfd, 1, 0) != 1)
				return out;
			unsigned long head[2];
			EXPECT_EQ(read(frames_[0], head, sizeof(head)), (ssize_t)sizeof(head));
			std::string text(head[1], '\0');
			EXPECT_EQ(read(frames_[0], &text[0], head[1]), (ssize_t)head[1]);
			unsigned long cont;
			EXPECT_EQ(read(frames_[0], &cont, sizeof(cont)), (ssize_t)sizeof(cont));
			out.push_back(text);
		}
	}
	int frames_[2] = {-1, -1};
};

TEST_F(IconManPackets, IconifyPacketsAreAnsweredAndKeepOrTakeTheIconRectangle)
{
	WinData *w = window(7, "aaa", 10);
	ASSERT_NE(w->button, nullptr);
	// Words 3 to 6 are the icon's rectangle, 300 400 0 64. The de-iconify packet below has three
	// words and no such rectangle. Both kinds are answered with an unlock, which the window
	// manager waits for.
	packet(M_ICONIFY, {7, 0, 0, 300, 400, 0, 64});
	EXPECT_EQ(frames(), std::vector<std::string>{"NOP UNLOCK"});
	EXPECT_EQ(w->iconified, 1);
	EXPECT_EQ(std::vector<int>({w->icon_g.x, w->icon_g.y, w->icon_g.width, w->icon_g.height}),
		std::vector<int>({300, 400, 1, 64})) << "a width of 0 is stored as 1";
	packet(M_DEICONIFY, {7, 0, 0});
	EXPECT_EQ(frames(), std::vector<std::string>{"NOP UNLOCK"});
	EXPECT_EQ(w->iconified, 0);
	EXPECT_EQ(w->icon_g.x, 300) << "a de-iconify without an icon rectangle keeps the old one";
	EXPECT_EQ(w->icon_g.height, 64);
}

TEST_F(IconManPackets, APageChangeHoldsRedrawsUntilItsConfigurePackets)
{
	WinManager *m = man(0);
	// By desk, a page change leaves every window in the manager. All the buttons stay, and what is
	// tested is the wait for the configure packets alone.
	m->res = SHOW_DESKTOP;
	window(1, "a", 10);
	window(2, "b", 20);
	window(3, "c", 30);
	window(4, "s", 40, true);
	EXPECT_EQ(m->buttons.num_windows, 4);

	packet(M_NEW_PAGE, {0, 0, 0});
	EXPECT_EQ(m->we_are_drawing, 1) << "the same desk and page: nothing changes";

	// The manager stops drawing and counts the packets to come: four windows less the sticky one,
	// which does not move with the page. Each frame then reports its position relative to the new
	// page, 10 - 1280 for the first.
	packet(M_NEW_PAGE, {1280, 0, 0});
	EXPECT_EQ(m->we_are_drawing, 0);
	EXPECT_EQ(m->configures_expected, 3) << "the sticky window is not waited for";
	packet(M_CONFIGURE_WINDOW, config_body(1, 10 - 1280, 10, 100, 100));
	packet(M_CONFIGURE_WINDOW, config_body(2, 20 - 1280, 10, 100, 100));
	EXPECT_EQ(m->we_are_drawing, 0);
	packet(M_CONFIGURE_WINDOW, config_body(3, 30 - 1280, 10, 100, 100));
	EXPECT_EQ(m->we_are_drawing, 1) << "the third configure packet ends the wait";

	// By page, a window that leaves the manager ends the wait at once.
	m->res = SHOW_PAGE;
	// The view is now at page 1280, where the frames of windows 1 to 3 have negative positions.
	// With resolution by page they lose their buttons, and the sticky window is left.
	remanage_winlist();
	EXPECT_EQ(m->buttons.num_windows, 1);
	packet(M_NEW_PAGE, {0, 0, 0});
	EXPECT_EQ(m->we_are_drawing, 1) << "only the sticky window is on the page: drawn at once";
	// Window 1 comes back onto the page and gets its button again. The next page change therefore
	// has one moving window to wait for, and its configure packet both removes the button and ends
	// the wait.
	packet(M_CONFIGURE_WINDOW, config_body(1, 10, 10, 100, 100));
	packet(M_NEW_PAGE, {1280, 0, 0});
	EXPECT_EQ(m->we_are_drawing, 0);
	packet(M_CONFIGURE_WINDOW, config_body(1, 10 - 1280, 10, 100, 100));
	EXPECT_EQ(m->we_are_drawing, 1);
	EXPECT_EQ(m->buttons.num_windows, 1);
}

TEST_F(IconManPackets, FurtherFiltersOfAManager)
{
	WinManager *m = man(0);
	window(1, "a", 10);
	window(2, "b", 20);
	EXPECT_EQ(m->buttons.num_windows, 2);

	m->shownoiconic = 1;
	packet(M_ICONIFY, {1, 0, 0, 10, 10, 64, 64});
	EXPECT_EQ(find_win_hashtab(1)->button, nullptr) << "shownoicons: iconified, the button goes";
	packet(M_DEICONIFY, {1, 0, 0, 10, 10, 64, 64});
	EXPECT_NE(find_win_hashtab(1)->button, nullptr) << "and comes back with the window";
	m->shownoiconic = 0;

	m->showonlyiconic = 1;
	// Fields set directly have no effect until the windows are judged again. Packets do that for
	// their own window, but a changed option needs remanage_winlist for all of them.
	remanage_winlist();
	EXPECT_EQ(m->buttons.num_windows, 0);
	m->showonlyiconic = 0;

	m->showonlyfocused = 1;
	remanage_winlist();
	EXPECT_EQ(m->buttons.num_windows, 0);
	// A focus change concerns two windows, the one that gains the focus and the one that loses it.
	// The second change must therefore add "a" and also take away "b".
	packet(M_FOCUS_CHANGE, {2, 0, 0});
	EXPECT_EQ(slots(m), std::vector<std::string>{"b"});
	packet(M_FOCUS_CHANGE, {1, 0, 0});
	EXPECT_EQ(slots(m), std::vector<std::string>{"a"}) << "only the focused window";
	m->showonlyfocused = 0;

	// A transient and a window left out of window lists.
	std::vector<unsigned long> body = config_body(3, 30, 10, 100, 100);
	uint32_t flags[CWF_WORDS] = {};
	cwf_set(flags, CWF_IS_TRANSIENT, 1);
	memcpy((char *)body.data() + CWP_FLAGS, flags, sizeof(flags));
	packet(M_ADD_WINDOW, body);
	for (unsigned long t : {M_WINDOW_NAME, M_ICON_NAME, M_RES_CLASS, M_RES_NAME, M_VISIBLE_NAME})
		packet(t, name_body(3, "t"));
	EXPECT_EQ(find_win_hashtab(3)->button, nullptr);
	m->showtransient = 1;
	remanage_winlist();
	EXPECT_NE(find_win_hashtab(3)->button, nullptr);
	cwf_set(flags, CWF_IS_TRANSIENT, 0);
	// The transient flag is cleared and the skip flag set in the same words, so the configure
	// packet replaces the reason for leaving the window out. With showtransient already on, the
	// skip flag is what decides now.
	cwf_set(flags, CWF_DO_WINDOW_LIST_SKIP, 1);
	memcpy((char *)body.data() + CWP_FLAGS, flags, sizeof(flags));
	packet(M_CONFIGURE_WINDOW, body);
	EXPECT_EQ(find_win_hashtab(3)->button, nullptr) << "usewinlist leaves out what window lists skip";
	m->usewinlist = 0;
	remanage_winlist();
	EXPECT_NE(find_win_hashtab(3)->button, nullptr);
}

TEST_F(IconManPackets, NamesDestroysAndTheTable)
{
	WinData *w = window(9, "x", 10);
	// The address is remembered, not the text: an unchanged name must leave the stored string in
	// place instead of freeing it and making a copy.
	char *before = w->titlename;
	packet(M_WINDOW_NAME, name_body(9, "x"));
	EXPECT_EQ(w->titlename, before) << "the same name is not replaced";
	packet(M_VISIBLE_NAME, name_body(9, "zz"));
	EXPECT_STREQ(w->display_string, "zz");

	packet(M_DESTROY_WINDOW, {0x1234, 0, 0});
	EXPECT_EQ(find_win_hashtab(0x1234), nullptr);
	// 0x1234 falls into bucket 0x34. A count of 0 there shows that looking up the window to
	// destroy did not create a record for it.
	EXPECT_EQ(hash_bucket(0x34)->n, 0) << "a destroy of an unknown window leaves the table as it was";

	packet(M_FOCUS_CHANGE, {9, 0, 0});
	EXPECT_EQ(globals.focus_win, w);
	EXPECT_EQ(w->state, FOCUS_CONTEXT);
	// The record is freed by this packet, so the checks below use the table and the globals and no
	// longer the pointer w. The focus must be cleared too, or it would point to freed memory.
	packet(M_DESTROY_WINDOW, {9, 0, 0});
	EXPECT_EQ(find_win_hashtab(9), nullptr);
	EXPECT_EQ(globals.focus_win, nullptr);
	EXPECT_EQ(man(0)->buttons.num_windows, 0);
}

// ---------------------------------------------------------------------------
// The configuration reader.

TEST_F(IconManLogic, WithoutLinesOneManagerHasTheDefaults)
{
	// Lines for other modules and general settings are passed over without a message. One manager
	// exists even when no line asks for it, and format_depend is derived from the default format,
	// which uses class and icon name.
	EXPECT_EQ(configure({"*OtherModule font fixed", "ImagePath /x"}), "");
	ASSERT_EQ(globals.num_managers, 1);
	WinManager *m = man(0);
	EXPECT_EQ(m->magic, WIN_MANAGER_MAGIC);
	EXPECT_EQ(m->res, SHOW_PAGE);
	EXPECT_EQ(m->sort, SortName);
	EXPECT_STREQ(m->formatstring, "%c: %i");
	EXPECT_EQ(m->format_depend, CLASS_NAME | ICON_NAME);
	EXPECT_STREQ(m->titlename, "TarqIconMan");
	EXPECT_STREQ(m->iconname, "TarqIconMan");
	EXPECT_EQ(m->relief_thickness, 2);
	EXPECT_EQ(m->tips, 0);
	EXPECT_EQ(m->usewinlist, 1);
	EXPECT_EQ(m->colorsets[ICON_CONTEXT], -1);
	EXPECT_EQ(m->buttonState[FOCUS_CONTEXT], BUTTON_UP);
	EXPECT_EQ(m->buttonState[TITLE_CONTEXT], BUTTON_EDGEUP);
}

// Managers are numbered from 1 in the configuration and from 0 in the array, so "*2" changes
// man(1). A line without a number applies to all of them. A number that is too high is reported,
// and its option is then applied to all as well.
TEST_F(IconManLogic, ManagerNumbersChooseOneOrAll)
{
	struct Case
	{
		const char *name;
		std::vector<std::string> lines;
		std::vector<Resolution> res;
		std::string messages;
	} cases[] = {
		{"a number chooses its manager", {"*TarqIconMan nummanagers 3", "*TarqIconMan*2 resolution desk"},
			{SHOW_PAGE, SHOW_DESKTOP, SHOW_PAGE}, ""},
		{"a number beyond the managers chooses all", {"*TarqIconMan nummanagers 3", "*TarqIconMan*4 resolution desk"},
			{SHOW_DESKTOP, SHOW_DESKTOP, SHOW_DESKTOP},
			"TarqIconMan: Bad line: *TarqIconMan*4 resolution desk\nTarqIconMan: This is not a valid manager: 4.\n"},
		{"star and blank forms", {"*TarqIconMan NumManagers 2", "*TarqIconMan*1*resolution screen",
									 "*TarqIconMan 2 resolution !page"},
			{SHOW_SCREEN, NO_SHOW_PAGE}, ""},
		{"nummanagers after another option is refused", {"*TarqIconMan*font fixed", "*TarqIconMan nummanagers 2"},
			{SHOW_PAGE}, "TarqIconMan: Already have set the number of managers\n"},
		{"zero managers give one", {"*TarqIconMan nummanagers 0"}, {SHOW_PAGE},
			"TarqIconMan: Bad line: *TarqIconMan nummanagers 0\n"
			"TarqIconMan: You can't have zero managers. I'll give you one.\n"},
		{"a bad count", {"*TarqIconMan nummanagers two"}, {SHOW_PAGE},
			"TarqIconMan: This is not a number: two\nTarqIconMan: Bad line: *TarqIconMan nummanagers two\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		TearDown();
		SetUp();
		EXPECT_EQ(configure(c.lines), c.messages);
		ASSERT_EQ(globals.num_managers, (int)c.res.size());
		for (size_t i = 0; i < c.res.size(); i++)
			EXPECT_EQ(man((int)i)->res, c.res[i]) << "manager " << i + 1;
	}
}

TEST_F(IconManLogic, TransientLinesApplyOnlyInTransientMode)
{
	const std::vector<std::string> lines = {"*TarqIconMan nummanagers 2", "*TarqIconMan*transient title Foo",
		"*TarqIconMan*1 iconname Bar"};
	// The same lines are read in both modes. Normally the "transient" line is skipped and the
	// numbered one applies. In transient mode there is a single manager, and it takes the
	// "transient" line but not the one for manager 1.
	EXPECT_EQ(configure(lines), "");
	EXPECT_STREQ(man(0)->titlename, "TarqIconMan");
	EXPECT_STREQ(man(0)->iconname, "Bar");
	EXPECT_EQ(globals.num_managers, 2);
	TearDown();
	SetUp();
	globals.transient = 1;
	EXPECT_EQ(configure(lines), "");
	EXPECT_EQ(globals.num_managers, 1) << "nummanagers is ignored";
	EXPECT_STREQ(man(0)->titlename, "Foo");
	EXPECT_STREQ(man(0)->iconname, "TarqIconMan");
}

TEST_F(IconManLogic, OptionValuesAndTheirMessages)
{
	const std::string bad = "TarqIconMan: Bad line: ";
	struct Case
	{
		std::string line;
		std::string messages;
		// A plain function pointer is enough, since the lambdas capture nothing. Each one looks at
		// the manager after the line has been read, so a refused value can be told from one that
		// was stored.
		bool (*check)(WinManager *);
	} cases[] = {
		{"*TarqIconMan format %t (%c)", "",
			[](WinManager *m) { return !strcmp(m->formatstring, "%t") && m->format_depend == TITLE_NAME; }},
		{"*TarqIconMan format \"%t (%c)\"", "",
			[](WinManager *m) {
				// Quotes keep the blanks, so the class is part of the format here. In the line
				// without quotes the format ends at the first blank, and "%t" with the title alone
				// remains.
				return !strcmp(m->formatstring, "%t (%c)") && m->format_depend == (TITLE_NAME | CLASS_NAME);
			}},
		{"*TarqIconMan format 100%%", "", [](WinManager *m) { return m->format_depend == NO_NAME; }},
		{"*TarqIconMan format %x", "TarqIconMan: Bad format string: x\n",
			[](WinManager *m) { return !strcmp(m->formatstring, "%x"); }},
		{"*TarqIconMan format %i%", "TarqIconMan: Bad format string: \n",
			[](WinManager *m) { return m->format_depend == ICON_NAME; }},
		{"*TarqIconMan maxbuttonwidth", "", [](WinManager *m) { return m->max_button_width == 0; }},
		{"*TarqIconMan maxbuttonwidth abc",
			"TarqIconMan: This is not a number: abc\n" + bad + "*TarqIconMan maxbuttonwidth abc\n",
			[](WinManager *m) { return m->max_button_width == 7; }},
		{"*TarqIconMan maxbuttonwidthbycolumns 3", "",
			[](WinManager *m) { return m->max_button_width == 0 && m->max_button_width_columns == 3; }},
		{"*TarqIconMan sortweight 10 class=XTerm bogus title=*mail*",
			"TarqIconMan: Unknown sortweight field: bogus\n" + bad + "*TarqIconMan sortweight 10 class=XTerm bogus "
																   "title=*mail*\n",
			[](WinManager *m) {
				// The unknown word is reported and skipped, while the fields on both sides of it
				// are kept. One bad field does not discard the rule.
				return m->weighted_sorts_len == 1 && m->weighted_sorts[0].weight == 10 &&
					!strcmp(m->weighted_sorts[0].classname, "XTerm") &&
					!strcmp(m->weighted_sorts[0].titlename, "*mail*") && m->weighted_sorts[0].resname == nullptr;
			}},
		{"*TarqIconMan sort true",
			"TarqIconMan: TarqIconMan: sort option no longer takes true or false value\nPlease read the latest "
			"manpage\n",
			[](WinManager *m) { return m->sort == SortName; }},
		{"*TarqIconMan sort namewithcase", "", [](WinManager *m) { return m->sort == SortNameCase; }},
		{"*TarqIconMan sort", bad + "*TarqIconMan sort\nTarqIconMan: Need argument to sort\n",
			[](WinManager *m) { return m->sort == SortName; }},
		{"*TarqIconMan resolution everywhere",
			bad + "*TarqIconMan resolution everywhere\nTarqIconMan: What kind of resolution is this?\n",
			[](WinManager *m) { return m->res == SHOW_PAGE; }},
		{"*TarqIconMan reverse icon", "", [](WinManager *m) { return m->rev == REVERSE_ICON; }},
		{"*TarqIconMan followfocus maybe", bad + "*TarqIconMan followfocus maybe\nTarqIconMan: What is this: maybe?\n",
			[](WinManager *m) { return m->followFocus == 0; }},
		{"*TarqIconMan shownoicons", bad + "*TarqIconMan shownoicons\nTarqIconMan: Need argument to shownoicons\n",
			[](WinManager *m) { return m->shownoiconic == 0; }},
		{"*TarqIconMan showonlyfocused TRUE", "TarqIconMan: Show only focused to: 1\n",
			[](WinManager *m) { return m->showonlyfocused == 1; }},
		{"*TarqIconMan usewinlist false", "", [](WinManager *m) { return m->usewinlist == 0; }},
		{"*TarqIconMan drawicons always", "", [](WinManager *m) { return m->draw_icons == 2; }},
		{"*TarqIconMan font \"-misc-fixed-*\"  ", "", [](WinManager *m) { return !strcmp(m->fontname, "-misc-fixed-*"); }},
		{"*TarqIconMan reliefthickness -3", "", [](WinManager *m) { return m->relief_thickness == -3; }},
		{"*TarqIconMan NoIconAction \"Echo ANIM\"", "", [](WinManager *m) { return !strcmp(m->AnimCommand, "Echo ANIM"); }},
		{"*TarqIconMan dontshow class=XTerm \"title=a b\"", "",
			[](WinManager *m) {
				// New elements go to the front of the list, so the title pattern, which comes last
				// in the line, is its head.
				return m->dontshow.list && !strcmp(m->dontshow.list->string, "a b") &&
					m->dontshow.list->type == TITLE_NAME && m->dontshow.list->next->type == CLASS_NAME;
			}},
		{"*TarqIconMan show", bad + "*TarqIconMan show\n", [](WinManager *m) { return m->show.list == nullptr; }},
		{"*TarqIconMan ButtonGeometry 0x30", "",
			[](WinManager *m) { return !strcmp(m->button_geometry_str, "0x30"); }},
		{"*TarqIconMan geometry 10x10",
			"TarqIconMan: Geometry option no longer supported.\nTarqIconMan: Use ManagerGeometry and ButtonGeometry.\n",
			[](WinManager *m) { return m->geometry_str == nullptr; }},
		{"*TarqIconMan showtitle true", bad + "*TarqIconMan showtitle true\nTarqIconMan: showtitle is no longer an "
											  "option. Use format\n",
			[](WinManager *) { return true; }},
		{"*TarqIconMan Colorset 3", "",
			[](WinManager *m) { return m->colorsets[DEFAULT] == 3 && m->colorsets[TITLE_CONTEXT] == 3; }},
		{"*TarqIconMan action mouse 1 N Iconify",
			"TarqIconMan: Unknown function: Iconify\nTarqIconMan: No function defined\nTarqIconMan: Bad action: "
			"Iconify\nTarqIconMan: Offending line: *TarqIconMan action mouse 1 N Iconify\nTarqIconMan: Bad action\n",
			[](WinManager *m) { return m->bindings[MOUSE] && m->bindings[MOUSE]->NextBinding == nullptr; }},
		{"*TarqIconMan action wheel 1", bad + "*TarqIconMan action wheel 1\nTarqIconMan: This isn't a valid action name: wheel\n",
			[](WinManager *) { return true; }},
		{"*TarqIconMan action key", bad + "*TarqIconMan action key\nTarqIconMan: Need an action\n",
			[](WinManager *) { return true; }},
		{"*TarqIconMan -weird line", "", [](WinManager *) { return true; }},
		{"*TarqIconManager title x", bad + "*TarqIconManager title x\nTarqIconMan: Unknown option: *TarqIconManager\n",
			[](WinManager *m) { return !strcmp(m->titlename, "TarqIconMan"); }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.line);
		TearDown();
		SetUp();
		allocate_managers(1);
		// 7 is a marker. It tells "set to 0", which the option without a value does, from "left
		// alone", which happens for the text "abc". The manager is allocated beforehand so that
		// the value is there when the reader starts.
		man(0)->max_button_width = 7;
		EXPECT_EQ(configure({c.line}), c.messages);
		EXPECT_TRUE(c.check(man(0)));
	}
}

// A leading blank and a sign are accepted, but at least one digit is needed and nothing may follow
// the digits, not even a blank. For a refused text the value reads 0.
TEST_F(IconManLogic, NumbersAreWholeIntegers)
{
	struct Case
	{
		const char *text;
		int ok, value;
	} cases[] = {{"12", 1, 12}, {" -3", 1, -3}, {"+4", 1, 4}, {"", 0, 0}, {"-", 0, 0}, {"5 ", 0, 0}, {"1x", 0, 0}};
	for (const Case &c : cases)
	{
		int v = 0;
		EXPECT_EQ(extract_int(c.text, &v), c.ok) << c.text;
		EXPECT_EQ(v, c.value) << c.text;
	}
}

TEST_F(IconManLogic, RunTimeLinesChangeResolutionAndTips)
{
	configure({"*TarqIconMan nummanagers 2"});
	// The line is kept in a writable string, because the parser gets a plain char pointer into it.
	std::string line = "*TarqIconMan resolution !desk";
	process_dynamic_config_line(&line[0]);
	EXPECT_EQ(man(0)->res, NO_SHOW_DESKTOP);
	EXPECT_EQ(man(1)->res, NO_SHOW_DESKTOP);
	line = "*TarqIconMan 2 tips needed";
	process_dynamic_config_line(&line[0]);
	EXPECT_EQ(man(0)->tips, 0);
	EXPECT_EQ(man(1)->tips, 2);
	line = "*TarqIconMan 1 resolution global";
	process_dynamic_config_line(&line[0]);
	EXPECT_EQ(man(0)->res, SHOW_GLOBAL);
	EXPECT_EQ(man(1)->res, NO_SHOW_DESKTOP);

	// While the module runs, resolution and tips can be changed and other options are passed over
	// in silence. The same goes for a resolution without a value and for the form with a star
	// after the name. The checks after the loop confirm that none of these lines altered a
	// manager.
	struct Case
	{
		std::string line, messages;
	} cases[] = {
		{"*TarqIconMan resolution nowhere", "TarqIconMan: unknown resolution nowhere.\n"},
		{"*TarqIconMan tips often now", "TarqIconMan: Bad line: now\nTarqIconMan: What is this: often?\n"},
		{"*TarqIconMan font fixed", ""},
		{"*TarqIconMan resolution", ""},
		{"*TarqIconMan*resolution desk", ""},
	};
	for (Case &c : cases)
	{
		testing::internal::CaptureStderr();
		process_dynamic_config_line(&c.line[0]);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.line;
	}
	EXPECT_EQ(man(0)->res, SHOW_GLOBAL);
	EXPECT_EQ(man(1)->res, NO_SHOW_DESKTOP);
	EXPECT_EQ(man(0)->fontname, nullptr);
}

// ---------------------------------------------------------------------------
// Action language.

// The messages as the module prints them.
std::string said(std::initializer_list<const char *> lines)
{
	// Puts the module's prefix before each message. The callers supply the line ends, so a text
	// without one would run into the next prefix.
	std::string out;
	for (const char *l : lines)
		out += std::string("TarqIconMan: ") + l;
	return out;
}

// A parsed action as text: each function's name with its arguments.
std::string describe(Function *f)
{
	// Indexed with the base of a button argument, so the names must stay in the order of that
	// enumeration. Absolute buttons are written as their number instead.
	static const char *const bases[] = {"none", "select", "focus", "abs", "up", "down", "left", "right", "next",
		"prev"};
	std::string out;
	for (; f; f = f->next)
	{
		const char *name = "?";
		// A function is identified by comparing its pointer with the table of built-ins. One that
		// is not found there is shown as "?".
		for (int i = 0; i < num_builtins; i++)
			if (builtin_functions[i].func == f->func)
				name = builtin_functions[i].name;
		out += out.empty() ? "" : " ";
		out += name;
		for (int i = 0; i < f->numargs; i++)
		{
			BuiltinArg *a = &f->args[i];
			out += i == 0 ? "(" : ",";
			if (a->type == IntArg)
				out += std::to_string(a->value.int_value);
			else if (a->type == StringArg || a->type == JmpArg)
				out += std::string(a->type == JmpArg ? "@" : "") + a->value.string_value;
			else if (a->value.button_value.base == AbsoluteButton)
				out += std::to_string(a->value.button_value.offset);
			else
				out += bases[a->value.button_value.base];
		}
		out += f->numargs ? ")" : "";
	}
	return out;
}

TEST_F(IconManLogic, ActionsParseIntoFunctionsWithForwardJumps)
{
	MyName = (char *)"TarqIconMan";
	struct Case
	{
		// A label becomes the number of functions to skip and is no function itself. In the "skip"
		// case one function lies between, which gives 1, and "END" directly before its label gives
		// 0. Labels match regardless of case and must lie ahead, so a jump back drops the whole
		// list. An argument error keeps the functions before it, as with "select", but a missing
		// comma drops everything.
		std::string text, parsed, messages;
	} cases[] = {
		{"gotobutton next, select", "gotobutton(next) select", ""},
		{"gotobutton next , select", "gotobutton(next) select", ""},
		{"gotobutton next select", "", said({"Bad function list, comma expected\n"})},
		{"gotobutton, select", "", said({"gotobutton: too few arguments\n", "No function defined\n"})},
		{"select, gotobutton sideways, warp", "select",
			said({"Bad button: sideways\n", "gotobutton: too few arguments\n"})},
		{"bif select skip, sendcommand Iconify, label skip, warp", "bif(select,1) sendcommand(Iconify) warp", ""},
		{"bif next end, bifn prev END, label end", "bif(next,1) bifn(prev,0)", ""},
		{"label top, gotobutton up, jmp top", "",
			said({"Attempt to jump to non-existant label top; aborting function list.\n"})},
		{"jmp 2, quit, quit, refresh", "jmp(2) quit quit refresh", ""},
		{"GotoButton 3", "gotobutton(3)", ""},
		{"gotobutton -1, gotomanager Next", "gotobutton(-1) gotomanager(next)", ""},
		{"sendcommand \"Echo a, b\", print x", "sendcommand(Echo a, b) print(x)", ""},
		{"frobnicate, select", "", said({"Unknown function: frobnicate\n", "No function defined\n"})},
		{"print", "", said({"print: too few arguments\n", "No function defined\n"})},
		{"", "", said({"No function defined\n"})},
	};
	for (Case &c : cases)
	{
		testing::internal::CaptureStderr();
		Function *f = parse_function_list(&c.text[0]);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.text;
		EXPECT_EQ(describe(f), c.parsed) << c.text;
		EXPECT_EQ(f == nullptr, c.parsed.empty()) << c.text;
		free_function_list(f);
	}
}

TEST_F(IconManLogic, MouseAndSelectEntriesMakeBindings)
{
	struct Case
	{
		// An entry is one digit for the button, the modifier letters, and the action. "10" has a
		// digit too many and is refused as a whole. AnyModifier swallows the Shift given with it,
		// and "CM" joins two masks.
		std::string text;
		int button, modifier; // button -1: no binding
		std::string action, messages;
	} cases[] = {
		{"0 N sendcommand \"Silent Iconify\"", 0, 0, "sendcommand \"Silent Iconify\"", ""},
		{"1 SA sendcommand Raise", 1, AnyModifier, "sendcommand Raise",
			said({"Binding specified AnyModifier and other modifers too. Excess modifiers will be ignored.\n"})},
		{"3 CM select", 3, ControlMask | Mod1Mask, "select", ""},
		{"x N select", -1, 0, "", said({"Mouse binding: Syntax error\n"})},
		{"10 N select", -1, 0, "", said({"Mouse binding: Syntax error\n"})},
		{"1", -1, 0, "", said({"Mouse binding: Syntax error\n"})},
		{"2 C gotobutton next select", -1, 0, "",
			said({"Bad function list, comma expected\n", "Bad action: gotobutton next select\n"})},
	};
	for (Case &c : cases)
	{
		testing::internal::CaptureStderr();
		Binding *b = ParseMouseEntry(&c.text[0]);
		std::string out = testing::internal::GetCapturedStderr();
		// The messages are searched for and not compared, so other output around them does not
		// matter. For a valid entry the expected text is empty, which is found in whatever was
		// printed.
		EXPECT_NE(out.find(c.messages), std::string::npos) << c.text << ": " << out;
		ASSERT_EQ(b == nullptr, c.button < 0) << c.text;
		if (b == nullptr)
			continue;
		EXPECT_EQ(b->type, BIND_BUTTONPRESS);
		EXPECT_EQ(b->Button_Key, c.button) << c.text;
		EXPECT_EQ(b->Modifier, c.modifier) << c.text;
		EXPECT_STREQ(b->Action, c.action.c_str());
		EXPECT_NE(b->Action2, nullptr);
		free(b);
	}
	std::string text = "gotobutton next, select";
	// A select entry has neither button nor modifiers. It is stored as a key binding under the
	// name "select" with code 0, and its parsed action hangs from Action2 as for the mouse.
	Binding *s = ParseSimpleEntry(&text[0]);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->type, BIND_KEYPRESS);
	EXPECT_STREQ(s->key_name, "select");
	EXPECT_EQ(s->Button_Key, 0);
	EXPECT_EQ(describe((Function *)s->Action2), "gotobutton(next) select");
	free(s);
}

TEST_F(IconManLogic, ActionLinesGoInFrontOfEveryManagersOwnBindings)
{
	// Each line puts its binding at the head of the lists it applies to. Manager 2 therefore has
	// its own "print two" first, then the common "select", and last the built-in default. The
	// third action line cannot be parsed and must leave no binding behind.
	std::string out = configure({"*TarqIconMan nummanagers 3", "*TarqIconMan action mouse 1 N select",
		"*TarqIconMan 2 action mouse 3 N print two", "*TarqIconMan action mouse 1 N gotobutton next select"});
	EXPECT_EQ(out, said({"Bad function list, comma expected\n", "Bad action: gotobutton next select\n",
					   "Offending line: *TarqIconMan action mouse 1 N gotobutton next select\n", "Bad action\n"}));
	for (int i = 0; i < 3; i++)
	{
		Binding *b = man(i)->bindings[MOUSE];
		if (i == 1)
		{
			ASSERT_NE(b, nullptr);
			EXPECT_STREQ(b->Action, "print two");
			b = b->NextBinding;
		}
		ASSERT_NE(b, nullptr);
		EXPECT_STREQ(b->Action, "select") << "manager " << i;
		ASSERT_NE(b->NextBinding, nullptr);
		EXPECT_STREQ(b->NextBinding->Action, "sendcommand \"Silent Iconify\"") << "manager " << i;
		EXPECT_EQ(b->NextBinding->NextBinding, nullptr);
	}
	// Each manager has its own record because the records are linked into different lists, but the
	// parsed action in them is one shared object. Code that frees a binding has to respect that.
	EXPECT_EQ(man(0)->bindings[MOUSE]->Action2, man(2)->bindings[MOUSE]->Action2) << "one parsed action";
	EXPECT_NE(man(0)->bindings[MOUSE], man(2)->bindings[MOUSE]) << "own records";
}

// Runs actions on one manager showing aaa, bbb, ccc; what was printed.
class IconManActions : public IconManPackets
{
protected:
	void SetUp() override
	{
		IconManPackets::SetUp();
		// The inherited set-up filters by page. These tests need all three windows shown, so that
		// slots 0 to 2 are aaa, bbb and ccc. The frames written so far are read away at the end,
		// so that a test finds its own.
		man(0)->res = SHOW_GLOBAL;
		man(0)->window_up = 1;
		add_window(0x10, "aaa");
		add_window(0x20, "bbb");
		add_window(0x30, "ccc");
		frames();
	}
	// Runs text with slot sel selected (-1: none); the slot selected afterwards (-1: none).
	int run(std::string text, int sel, std::string *printed = nullptr)
	{
		// The action starts from the selected button as its current one. Functions move that
		// current button, and the selection follows only when "select" runs, so the returned slot
		// shows the result of the last select.
		move_highlight(man(0), sel < 0 ? nullptr : man(0)->buttons.buttons[sel]);
		testing::internal::CaptureStderr();
		execute_function(&text[0]);
		std::string out = testing::internal::GetCapturedStderr();
		// A caller that does not ask for the output expects none, so any message makes the test
		// fail.
		if (printed)
			*printed = out;
		else
			EXPECT_EQ(out, "") << text;
		return globals.select_win ? globals.select_win->button->index : -1;
	}
};

// Relative moves stop at the ends, but numbers wrap: with three buttons -1 is slot 2, and 4 is
// slot 1. A branch skips the given number of functions when its condition holds. From slot 1,
// "bifn next end" finds a next button and goes on to slot 2, while from slot 2 there is none and
// it jumps.
TEST_F(IconManActions, FunctionsMoveTestAndJumpOnTheCurrentButton)
{
	// A number as the condition of a branch counts as a truth value: 1 jumps and 0 does not. A
	// jump beyond the end simply ends the action. A search that finds nothing, or that starts
	// without a current button, leaves the selection as it was.
	struct Case
	{
		std::string text;
		int from, to;
	} cases[] = {
		{"gotobutton next, select", 0, 1},
		{"gotobutton next, select", 2, 2},
		{"gotobutton prev, select", 1, 0},
		{"gotobutton 0, select", 2, 0},
		{"gotobutton -1, select", 0, 2},
		{"gotobutton 4, select", 0, 1},
		{"gotobutton select, gotobutton next, select", 0, 1},
		{"gotobutton focus, select", 1, 1},
		{"bifn next end, gotobutton next, label end, select", 1, 2},
		{"bifn next end, gotobutton next, label end, select", 2, 2},
		{"bif prev 1, gotobutton 0, select", 2, 2},
		{"bif 1 2, gotobutton next, gotobutton next, select", 0, 0},
		{"bif 0 2, gotobutton next, gotobutton next, select", 0, 2},
		{"bif select 1, gotobutton -1, select", -1, 2},
		{"jmp 5, gotobutton next, select", 0, 0},
		{"jmp 1, gotobutton next, gotobutton next, select", 0, 1},
		{"gotobutton next, ret, select", 0, 0},
		{"searchforward b*, select", 0, 1},
		{"searchforward a*, select", 0, 0},
		{"searchforward zzz, select", 1, 1},
		{"searchback a*, select", 2, 0},
		{"searchforward *, select", -1, -1},
		{"gotomanager 0, select", 1, 1},
	};
	for (Case &c : cases)
		EXPECT_EQ(run(c.text, c.from), c.to) << c.text << " from " << c.from;
}

TEST_F(IconManActions, PrintsAndTheirMessages)
{
	std::string printed;
	// A printed text may have 250 characters, and 251 are refused. Errors found while running
	// affect their own function alone: after the negative jump "after" is still printed. The
	// missing comma is found when parsing, so nothing of that action runs.
	struct Case
	{
		std::string text, messages;
	} cases[] = {
		{"print " + std::string(250, 'x'), said({(std::string(250, 'x') + "\n").c_str()})},
		{"print " + std::string(251, 'x'), said({"String too long\n"})},
		{"jmp -1, print after", said({"Can't have a negative relative jump offset\n", "after\n"})},
		{"gotomanager select", said({"gotomanager: \"select\" or \"focus\" does not specify a manager\n"})},
		{"gotomanager up", said({"gotomanager: bad argument\n"})},
		{"printdebug, refresh", ""},
		{"print one two", said({"Bad function list, comma expected\n"})},
	};
	for (Case &c : cases)
	{
		run(c.text, 0, &printed);
		EXPECT_EQ(printed, c.messages) << c.text.substr(0, 40);
	}
}

TEST_F(IconManActions, SelectRunsTheSelectBindingInsideTheAction)
{
	// Selecting a button runs the manager's select binding in the middle of the outer action. The
	// outer one does not go on afterwards, so "after" is missing although slot 1 has been
	// selected. Without a select both prints of an action run.
	std::string out = configure({"*TarqIconMan action select print inner"});
	EXPECT_EQ(out, "");
	std::string printed;
	EXPECT_EQ(run("gotobutton next, select, print after", 0, &printed), 1);
	EXPECT_EQ(printed, said({"inner\n"})) << "the inner action ends the outer one";
	EXPECT_EQ(run("print before, print again", 0, &printed), 0);
	EXPECT_EQ(printed, said({"before\n", "again\n"}));
}

TEST_F(IconManActions, SendcommandSendsForTheCurrentWindowCutAtEveryComma)
{
	run("sendcommand Iconify", -1);
	EXPECT_EQ(frames(), std::vector<std::string>{}) << "no current window";
	Button **b = man(0)->buttons.buttons;
	// Nothing is drawn here, so the buttons get their sizes by hand. The two differ to show which
	// one the variables are taken from.
	b[0]->w = 200;
	b[0]->h = 30;
	b[1]->w = 150;
	b[1]->h = 20;
	// Slot 0 is selected while the current button moves to slot 1. The size comes from the
	// selected one, 200 by 30, even though the command is meant for the current one. The command
	// is cut at the comma despite the quotes, and the blank after the comma stays.
	run("gotobutton next, sendcommand \"Echo $width $height, Raise\"", 0);
	EXPECT_EQ(frames(), (std::vector<std::string>{"Echo 200 30", " Raise"})) << "the selected button's geometry";
	run("gotobutton 1, sendcommand \"Echo $width $height\"", -1);
	EXPECT_EQ(frames(), (std::vector<std::string>{"Echo 150 20"})) << "without a selection: the current button's";
	// The window of the command is the current button's, the frame's first word.
	std::string text = "gotobutton 2, sendcommand Iconify";
	// Run directly and not through run(), because frames() throws away the window word that is
	// checked here. 0x30 is the window in slot 2. The rest of the frame stays in the pipe, which
	// TearDown closes.
	execute_function(&text[0]);
	unsigned long head[2];
	ASSERT_EQ(read(frames_[0], head, sizeof(head)), (ssize_t)sizeof(head));
	EXPECT_EQ(head[0], 0x30ul);
}

// ---------------------------------------------------------------------------
// Looks of the button states and tooltip options.

TEST_F(IconManLogic, ButtonStatesColoursAndColorsets)
{
	// Writes the colours of the button states in the order of the contexts, with "-" for one that
	// was not set, so that a whole row can be compared as one text.
	auto names = [](WinManager *m, char **field) {
		std::string out;
		for (int i = 0; i < NUM_CONTEXTS; i++)
			out += std::string(i ? " " : "") + (m == nullptr || field[i] == nullptr ? "-" : field[i]);
		return out;
	};
	struct Case
	{
		// The general background fills the states that have no colour yet, which is why a second
		// one changes nothing. A colour given for one state replaces what is there. Both orders of
		// the first two cases thus end the same, with white for the plain state. The foreground
		// comes before the background in a state's line.
		std::vector<std::string> lines;
		std::string back, fore, messages;
	} cases[] = {
		{{"*TarqIconMan background red", "*TarqIconMan plainButton up black white"}, "red red red red white red red",
			"- - - - black - -", ""},
		{{"*TarqIconMan plainButton up black white", "*TarqIconMan background red"}, "red red red red white red red",
			"- - - - black - -", ""},
		{{"*TarqIconMan background red", "*TarqIconMan background blue", "*TarqIconMan foreground green"},
			"red red red red red red red", "green green green green green green green", ""},
		{{"*TarqIconMan focusButton sunkedge"}, "- - - - - - -", "- - - - - - -", ""},
		{{"*TarqIconMan iconButton down yellow navy extra"}, "- - - - - - navy", "- - - - - - yellow", ""},
		{{"*TarqIconMan plainButton wobbly black"}, "- - - - - - -", "- - - - - - -",
			said({"Bad line: *TarqIconMan plainButton wobbly black\n", "This isn't a valid button state: wobbly\n"})},
		{{"*TarqIconMan titlebutton"}, "- - - - - - -", "- - - - - - -",
			said({"Bad line: *TarqIconMan titlebutton\n", "Need argument to titlebutton\n"})},
	};
	for (Case &c : cases)
	{
		std::string out = configure(c.lines);
		EXPECT_EQ(out, c.messages) << c.lines[0];
		EXPECT_EQ(names(man(0), man(0)->backColorName), c.back) << c.lines[0];
		EXPECT_EQ(names(man(0), man(0)->foreColorName), c.fore) << c.lines[0];
		TearDown();
		SetUp();
	}

	configure({"*TarqIconMan focusButton sunkedge", "*TarqIconMan iconButton flat"});
	EXPECT_EQ(man(0)->buttonState[FOCUS_CONTEXT], BUTTON_EDGEDOWN);
	EXPECT_EQ(man(0)->buttonState[ICON_CONTEXT], BUTTON_FLAT);
	EXPECT_EQ(man(0)->buttonState[PLAIN_CONTEXT], contextDefaults[PLAIN_CONTEXT].state);
	TearDown();
	SetUp();

	// The general colorset is stored for the default and the title, the first and the sixth entry,
	// and the focus has its own 7. Colorset 7 needs room for the numbers 0 to 7, hence at least
	// eight.
	configure({"*TarqIconMan colorset 5", "*TarqIconMan focuscolorset 7"});
	EXPECT_EQ(std::vector<int>(man(0)->colorsets, man(0)->colorsets + NUM_CONTEXTS),
		(std::vector<int>{5, 7, -2, -2, -2, 5, -2}));
	EXPECT_GE(nColorsets, 8);
	EXPECT_EQ(configure({"*TarqIconMan iconcolorset x"}),
		said({"This is not a number: x\n", "Bad line: *TarqIconMan iconcolorset x\n"}));
}

TEST_F(IconManLogic, TooltipOptionsAndTheirMessages)
{
	const std::string bad = "TarqIconMan: Bad line: ";
	struct Case
	{
		// A single delay sets both values. Two are taken one after the other: if the second is bad
		// the first still counts and the second stays at its default of 300, but a bad first one
		// leaves both at 1000 and 300.
		std::string line, messages;
		bool (*check)(WinManager *);
	} cases[] = {
		{"*TarqIconMan tips needed", "", [](WinManager *m) { return m->tips == 2; }},
		{"*TarqIconMan tips", bad + "*TarqIconMan tips\n", [](WinManager *m) { return m->tips == 0; }},
		{"*TarqIconMan tips often", bad + "*TarqIconMan tips often\nTarqIconMan: What is this: often?\n",
			[](WinManager *m) { return m->tips == 0; }},
		{"*TarqIconMan tipsdelays 500", "",
			[](WinManager *m) { return m->tips_conf->delay == 500 && m->tips_conf->mapped_delay == 500; }},
		{"*TarqIconMan tipsdelays 500 -1", said({"No negative delay: -1\n"}) + bad + "*TarqIconMan tipsdelays 500 -1\n",
			[](WinManager *m) { return m->tips_conf->delay == 500 && m->tips_conf->mapped_delay == 300; }},
		{"*TarqIconMan tipsdelays -5 100", said({"No negative delay: -5\n"}) + bad + "*TarqIconMan tipsdelays -5 100\n",
			[](WinManager *m) { return m->tips_conf->delay == 1000 && m->tips_conf->mapped_delay == 300; }},
		{"*TarqIconMan tipsdelays 0 x", said({"This is not a number: x\n"}) + bad + "*TarqIconMan tipsdelays 0 x\n",
			[](WinManager *m) { return m->tips_conf->delay == 0 && m->tips_conf->mapped_delay == 300; }},
		{"*TarqIconMan tipsborderwidth -3", "", [](WinManager *m) { return m->tips_conf->border_width == 0; }},
		{"*TarqIconMan tipsoffsets 0 5",
			said({"A tips offset must be positive: 0\n"}) + bad + "*TarqIconMan tipsoffsets 0 5\n",
			[](WinManager *m) {
				// The offset 0 is refused and reading stops there, so the valid 5 after it is not
				// used either and both defaults remain.
				return m->tips_conf->placement_offset == 3 && m->tips_conf->justification_offset == 2;
			}},
		{"*TarqIconMan tipsoffsets 4 -1",
			said({"A tips offset must be positive: -1\n"}) + bad + "*TarqIconMan tipsoffsets 4 -1\n",
			[](WinManager *m) {
				// The first offset was already stored when the second one was refused, so just the
				// second keeps its default.
				return m->tips_conf->placement_offset == 4 && m->tips_conf->justification_offset == 2;
			}},
		{"*TarqIconMan tipscolorset -1", "", [](WinManager *m) { return m->tips_conf->colorset == -1; }},
		{"*TarqIconMan tipsplacement LeftRight", "",
			[](WinManager *m) { return m->tips_conf->placement == TTIPS_PLACEMENT_AUTO_LEFTRIGHT; }},
		{"*TarqIconMan tipsplacement sideways",
			bad + "*TarqIconMan tipsplacement sideways\nTarqIconMan: What is this: sideways?\n",
			[](WinManager *m) { return m->tips_conf->placement == TTIPS_PLACEMENT_AUTO_UPDOWN; }},
		{"*TarqIconMan tipsjustification rightdown", "",
			[](WinManager *m) { return m->tips_conf->justification == TTIPS_JUSTIFICATION_RIGHT_DOWN; }},
		{"*TarqIconMan tipsfont \"fixed\"  ", "", [](WinManager *m) { return !strcmp(m->tips_fontname, "fixed"); }},
		{"*TarqIconMan tipsformat", "", [](WinManager *m) { return !strcmp(m->tips_formatstring, ""); }},
		{"*TarqIconMan tipsformat \"%t (%c)\" x", "",
			[](WinManager *m) { return !strcmp(m->tips_formatstring, "%t (%c)"); }},
	};
	for (Case &c : cases)
	{
		EXPECT_EQ(configure({c.line}), c.messages) << c.line;
		EXPECT_TRUE(c.check(man(0))) << c.line;
		TearDown();
		SetUp();
	}
}

TEST_F(IconManLogic, TipTextsComeFromTheFormatOrTheLabel)
{
	WinManager *m = one_manager();
	m->window_up = 1;
	add_window(1, "aaa");
	Button *b = m->buttons.buttons[0];
	EXPECT_EQ(get_tips(m, b), nullptr) << "tips off";
	m->tips = 1;
	EXPECT_STREQ(get_tips(m, b), "aaa");
	EXPECT_EQ(get_tips(m, nullptr), nullptr);
	// The tip takes the first line of the format's text and cuts the blanks at both ends, so "
	// second" is lost. A null result means no tip, unlike the empty string that a format of blanks
	// gives further down.
	copy_string(&m->tips_formatstring, "  %t of %c \n second");
	EXPECT_STREQ(get_tips(m, b), "aaa of XLogo");
	// With "needed" a tip is shown when it says more than the label does. The label is "aaa" and
	// the tip "aaa of XLogo", so it is shown.
	m->tips = 2;
	EXPECT_STREQ(get_tips(m, b), "aaa of XLogo") << "needed: the format's text differs from the label";
	copy_string(&m->tips_formatstring, "   ");
	EXPECT_STREQ(get_tips(m, b), "") << "an empty text is still a tip";
}

// The label is cut to what the manager's width shows (200 / 6 + 2 - 1 characters); its tip has all of it.
TEST_F(IconManLogic, ATipHasTheWholeTextOfACutLabel)
{
	const std::string title = "Quarterly report draft - chapter 7, with all figures and tables.";
	WinManager *m = one_manager();
	m->window_up = 1;
	// With a font 6 wide, 200 / 6 is 33. Adding 2 gives a length of 35, and one of those is the
	// closing zero byte, so 34 characters of the title stay on the button.
	m->geometry.width = 200;
	m->fontwidth = 6;
	add_window(1, title.c_str());
	Button *b = m->buttons.buttons[0];
	ASSERT_STREQ(b->drawn_state.display_string, title.substr(0, 34).c_str());
	m->tips = 1;
	EXPECT_EQ(get_tips(m, b), title);
}

// With the default offsets of 3 and 2, the first case gives x = 1080 + 2 and y = 30 + 3. A tip
// that would leave the display changes to the other side of the item if it fits better there. For
// the item of 2200 pixels both sides are outside, the left one further, so it stays on the right.
// Along the item's edge the tip is pushed back onto the display.
TEST(TooltipPlacement, TipsStayNextToTheItemAndOnTheDisplay)
{
	struct Case
	{
		const char *what;
		ttips_placement_t placement;
		ttips_position_t justification;
		int box_x, box_w, box_h, ox, oy, width;
		int nx, ny;
	} cases[] = {
		{"upper half: below", TTIPS_PLACEMENT_AUTO_UPDOWN, TTIPS_JUSTIFICATION_LEFT_UP, 0, 200, 30, 1080, 0, 50,
			1082, 33},
		{"lower half: above", TTIPS_PLACEMENT_AUTO_UPDOWN, TTIPS_JUSTIFICATION_LEFT_UP, 0, 200, 30, 1080, 900, 50,
			1082, 881},
		{"left half: right", TTIPS_PLACEMENT_AUTO_LEFTRIGHT, TTIPS_JUSTIFICATION_LEFT_UP, 0, 200, 30, 100, 500, 50,
			304, 502},
		{"right side out: left", TTIPS_PLACEMENT_RIGHT, TTIPS_JUSTIFICATION_LEFT_UP, 0, 200, 30, 1080, 0, 50, 1024,
			2},
		{"right side out, left worse: stays", TTIPS_PLACEMENT_RIGHT, TTIPS_JUSTIFICATION_LEFT_UP, 0, 2200, 30, -1000,
			0, 100, 1204, 2},
		{"left side out: right", TTIPS_PLACEMENT_LEFT, TTIPS_JUSTIFICATION_LEFT_UP, 10, 100, 30, 0, 0, 50, 114, 2},
		{"vertical clamp", TTIPS_PLACEMENT_RIGHT, TTIPS_JUSTIFICATION_CENTER, 0, 10, 10, 0, 0, 50, 14, 2},
		{"above the top: below", TTIPS_PLACEMENT_UP, TTIPS_JUSTIFICATION_LEFT_UP, 0, 200, 30, 100, 0, 50, 102, 33},
		{"below the bottom: above", TTIPS_PLACEMENT_DOWN, TTIPS_JUSTIFICATION_LEFT_UP, 0, 200, 30, 100, 1000, 50,
			102, 981},
		{"left clamp", TTIPS_PLACEMENT_DOWN, TTIPS_JUSTIFICATION_CENTER, 0, 10, 30, 0, 0, 50, 2, 33},
		{"right clamp", TTIPS_PLACEMENT_DOWN, TTIPS_JUSTIFICATION_LEFT_UP, 0, 10, 30, 1270, 0, 50, 1226, 33},
		{"right-down alignment", TTIPS_PLACEMENT_DOWN, TTIPS_JUSTIFICATION_RIGHT_DOWN, 0, 200, 30, 100, 0, 50, 246,
			33},
	};
	for (const Case &c : cases)
	{
		ttips_config *conf = TTipsNewConfig();
		conf->placement = c.placement;
		conf->justification = c.justification;
		int nx, ny;
		// The item is at 0 within its window in y, the tip is 14 high, and the display is 1280 by
		// 1024. Each case has its own configuration, so the defaults not set above are fresh.
		TTipsComputePosition(conf, c.box_x, 0, c.box_w, c.box_h, c.ox, c.oy, c.width, 14, 1280, 1024, &nx, &ny);
		EXPECT_EQ(nx, c.nx) << c.what;
		EXPECT_EQ(ny, c.ny) << c.what;
		free(conf);
	}
}

} // namespace
