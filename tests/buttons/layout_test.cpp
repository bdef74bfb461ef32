// Button grid layout: grid sizes, fixed and flowing placement, the fatal contradictions, and the size-hint rule.
#include <gtest/gtest.h>

#include "buttons_fixture.h"
#include "layout.h"

namespace {

// What the layout reads from a button, set directly without configuration text. Spans are counted
// in cells, and x and y matter only when fixed is set.
struct spec_button
{
	unsigned width, height;
	bool fixed;
	int x, y; // the stored position of a fixed button (negative counts from the far edge)
};

// Fills the root with the buttons and lays it out.
void build(const std::vector<spec_button> &buttons, int rows, int columns, bool size_fixed = false,
	bool smart = false)
{
	container_info *c = UberButton->c;
	c->num_rows = rows;
	c->num_columns = columns;
	c->flags.b_SizeFixed = size_fixed;
	c->flags.b_SizeSmart = smart;
	for (const spec_button &s : buttons)
	{
		// The old count is the new button's index, so the count goes up only after the call.
		button_info *b = alloc_button(UberButton, c->num_buttons);
		c->num_buttons++;
		b->BWidth = s.width;
		b->BHeight = s.height;
		b->flags.b_PosFixed = s.fixed;
		b->BPosX = s.x;
		b->BPosY = s.y;
	}
	// The layout rewrites the counts and the array: num_buttons becomes rows times columns, and
	// buttons is then indexed by cell, row * columns + column, with null entries where no button
	// starts. Code after build must not index it by definition order.
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);
}

std::vector<spec_button> ones(int n)
{
	return std::vector<spec_button>(n, spec_button{1, 1, false, 0, 0});
}

} // namespace

TEST_F(ButtonsTest, GridSizeFromTheButtonsAndTheUsersCounts)
{
	struct
	{
		const char *name;
		std::vector<spec_button> buttons;
		int rows, columns;
		bool size_fixed;
		// Seven cells in two fixed rows need 7 / 2 rounded up, 4 columns. In the unfixed 3 x 3
		// grid the columns stay and the rows drop to 4 / 3 rounded up, 2.
		int want_rows, want_columns;
	} cases[] = {
		{"5 buttons, nothing given", ones(5), 0, 0, false, 2, 3},
		{"4 buttons in 4 columns", ones(4), 0, 4, false, 1, 4},
		{"7 cells in 2 fixed rows", {{2, 1, false, 0, 0}, {2, 1, false, 0, 0}, {3, 1, false, 0, 0}}, 2, 0, true, 2, 4},
		{"3 x 3 for 4 buttons shrinks", ones(4), 3, 3, false, 2, 3},
		{"fixed 3 x 3 for 4 buttons stays", ones(4), 3, 3, true, 3, 3},
		{"negative counts are worked out", ones(5), -2, -3, false, 2, 3},
		{"an empty container keeps one cell", {}, 0, 0, false, 1, 1},
		{"an empty container with columns keeps one row", {}, 0, 3, false, 1, 3},
	};
	for (auto &c : cases)
	{
		build(c.buttons, c.rows, c.columns, c.size_fixed);
		EXPECT_EQ(UberButton->c->num_rows, c.want_rows) << c.name;
		EXPECT_EQ(UberButton->c->num_columns, c.want_columns) << c.name;
		EXPECT_EQ(UberButton->c->num_buttons, c.want_rows * c.want_columns) << c.name;
		// The next build adds to whatever root it finds, so each case leaves a fresh one behind.
		reset();
	}
}

TEST_F(ButtonsTest, PlacementFollowsSpansFixedPositionsAndTheCarriedCursor)
{
	struct
	{
		const char *name;
		std::vector<spec_button> buttons;
		int rows, columns;
		// Entry i is the cell where button i starts. A position of -1 with width 2 in 6 columns
		// ends at the last column, so it starts at 6 - 2 = 4. The tall button in the 2 x 2 grid
		// covers cells 0 and 2, which sends the others to 1 and 3.
		std::vector<int> cells;
	} cases[] = {
		{"fixed at -1 of width 2 in 6 columns", {{2, 1, true, -1, 0}}, 1, 6, {4}},
		{"-0-0 is the last cell", {{1, 1, true, -1, -1}, {1, 1, false, 0, 0}}, 2, 2, {3, 0}},
		{"a 1 x 1 after a full row starts the next", {{3, 1, false, 0, 0}, {1, 1, false, 0, 0}}, 2, 3, {0, 3}},
		{"a 2-wide button skips a one-cell rest", {{1, 1, false, 0, 0}, {1, 1, false, 0, 0}, {2, 1, false, 0, 0}}, 2, 3,
			{0, 1, 3}},
		{"flowing buttons go around a fixed one", {{1, 1, true, 1, 0}, {1, 1, false, 0, 0}, {1, 1, false, 0, 0}}, 1, 3,
			{1, 0, 2}},
		{"a tall button leaves the cells it covers", {{1, 2, false, 0, 0}, {1, 1, false, 0, 0}, {1, 1, false, 0, 0}}, 2,
			2, {0, 1, 3}},
	};
	for (auto &c : cases)
	{
		// The grid size is fixed here; otherwise unused rows could be dropped and the cell numbers
		// would no longer fit the table.
		build(c.buttons, c.rows, c.columns, true);
		std::vector<button_info *> defined;
		for (int k = 0; k < UberButton->c->num_buttons; k++)
		{
			// A button that spans several cells is entered in its top-left one alone, and the
			// others stay null. Counting the entries therefore shows up a button stored twice or
			// lost.
			if (UberButton->c->buttons[k])
			{
				defined.push_back(UberButton->c->buttons[k]);
			}
		}
		// Back to definition order: the cells were asked for by the definition index.
		std::vector<int> got;
		for (size_t i = 0; i < c.cells.size(); i++)
		{
			button_info *at = UberButton->c->buttons[c.cells[i]];
			ASSERT_NE(at, nullptr) << c.name << " cell " << c.cells[i];
			// The number given after the layout has to equal the cell index, so the button found
			// in cell 4 must carry 4.
			got.push_back(at->n);
		}
		EXPECT_EQ(got, c.cells) << c.name;
		EXPECT_EQ(defined.size(), c.cells.size()) << c.name << ": exactly one grid entry per button";
		reset();
	}
}

TEST_F(ButtonsTest, SmartGridGrowsWhereAPlainOneEndsTheModule)
{
	// The 2-wide button moves the cursor to a row below the one-row grid before it is placed.
	const std::vector<spec_button> below = {{1, 1, false, 0, 0}, {1, 1, false, 0, 0}, {2, 1, false, 0, 0}};
	build(below, 1, 2, true, true);
	EXPECT_EQ(UberButton->c->num_rows, 2);
	// The first two buttons fill row 0, so the wide one starts row 1, which is cell 1 * 2 + 0 = 2.
	EXPECT_EQ(UberButton->c->buttons[2]->n, 2);
	reset();

	// A button taller than the grid makes it at least as tall, and it may grow further.
	build({{1, 1, false, 0, 0}, {1, 1, false, 0, 0}, {1, 3, false, 0, 0}}, 1, 2, true, true);
	// The height of 3 first raises the grid to three rows. The button starts in row 1 and covers
	// rows 1 to 3, so a fourth is needed.
	EXPECT_EQ(UberButton->c->num_rows, 4);
	EXPECT_EQ(UberButton->c->buttons[2]->BHeight, 3u);
	reset();

	// The statement of an exit test runs in a child process, so the root of this process stays
	// empty.
	EXPECT_EXIT(build(below, 1, 2, true), ::testing::ExitedWithCode(1),
		"TarqButtons: Button out of vertical range. Quitting.\nButton=2 num_rows=1 BPosY=0\n");
}

TEST_F(ButtonsTest, OverlappingFixedButtonsEndTheModule)
{
	// The flowing button is defined first, yet the clash is reported for button 2 with button 1:
	// fixed buttons claim their cells before flowing ones are placed.
	EXPECT_EXIT(build({{1, 1, false, 0, 0}, {1, 1, true, 0, 0}, {1, 1, true, 0, 0}}, 0, 0),
		::testing::ExitedWithCode(1), "TarqButtons: Overlapping fixed buttons. Quitting.\nButton=2, x=0, y=0\n");
}

TEST_F(ButtonsTest, AGridBeyondTheIntRangeEndsTheModule)
{
	// 100000 * 100000 cells is above the int maximum of 2147483647. The next call reaches the same
	// limit through the given counts, 70000 * 70000.
	EXPECT_EXIT(build({{100000, 100000, false, 0, 0}}, 0, 0), ::testing::ExitedWithCode(1),
		"TarqButtons: Too many buttons, integer overflow\n");
	EXPECT_EXIT(build({{1, 1, false, 0, 0}}, 70000, 70000, true), ::testing::ExitedWithCode(1),
		"TarqButtons: Too many buttons, integer overflow\n");
}

TEST_F(ButtonsTest, TooWideAndTooTallButtonsAreCutAndTheLayoutGoesOn)
{
	::testing::internal::CaptureStderr();
	build({{4, 1, true, 1, 0}, {1, 3, true, 0, 0}}, 2, 3, true);
	std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "TarqButtons: Button too wide. giving up\nButton=1 num_columns=3 bwidth=4 w=1\n"
		       "TarqButtons: Button too tall. Giving up\nButton=0 num_rows=2 bheight=3 h=0\n");
	// Index 1 is the cell of the button defined first. Starting in column 1 of 3, it has room for
	// 2 of its 4 columns; the tall one in cell 0 keeps 2 of its 3 rows.
	EXPECT_EQ(UberButton->c->buttons[1]->BWidth, 2u);
	EXPECT_EQ(UberButton->c->buttons[0]->BHeight, 2u);
}

TEST_F(ButtonsTest, ConstrainSizeFollowsTheHints)
{
	struct
	{
		const char *name;
		long flags;
		int min_w, min_h, base_w, base_h, max_w, max_h, inc_w, inc_h;
		int min_ax, min_ay, max_ax, max_ay;
		// Increments count from the base: 4 + 3 * 8 = 28 is the largest step within 30, and
		// without a base 1 + 9 * 10 = 91 within 95. For the 1:1 aspect, 40 x 60 would grow to 60
		// wide, but a maximum of 50 forbids that, so the height drops to 40.
		int w, h, want_w, want_h;
	} cases[] = {
		{"increments of 10 from the 1 x 1 base", PResizeInc, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0, 95, 95, 91, 91},
		{"no hints leave the size", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 95, 37, 95, 37},
		{"clamped to minimum and maximum", PMinSize | PMaxSize, 50, 50, 0, 0, 60, 60, 0, 0, 0, 0, 0, 0, 10, 99, 50,
			60},
		{"base with increments", PBaseSize | PResizeInc, 0, 0, 4, 4, 0, 0, 8, 8, 0, 0, 0, 0, 30, 30, 28, 28},
		{"too narrow for 1:1 grows", PAspect, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 40, 60, 60, 60},
		{"too wide for 1:1 grows in height", PAspect, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 60, 40, 60, 60},
		{"no room to grow: the height shrinks", PAspect | PMaxSize, 0, 0, 0, 0, 50, 100, 0, 0, 1, 1, 1, 1, 40, 60, 40,
			40},
		{"a zero increment counts as 1", PResizeInc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33, 44, 33, 44},
	};
	for (auto &c : cases)
	{
		XSizeHints hints = {};
		hints.flags = c.flags;
		hints.min_width = c.min_w;
		hints.min_height = c.min_h;
		hints.base_width = c.base_w;
		hints.base_height = c.base_h;
		hints.max_width = c.max_w;
		hints.max_height = c.max_h;
		hints.width_inc = c.inc_w;
		hints.height_inc = c.inc_h;
		hints.min_aspect.x = c.min_ax;
		hints.min_aspect.y = c.min_ay;
		hints.max_aspect.x = c.max_ax;
		hints.max_aspect.y = c.max_ay;
		int w = c.w, h = c.h;
		ConstrainSize(&hints, &w, &h);
		EXPECT_EQ(w, c.want_w) << c.name;
		EXPECT_EQ(h, c.want_h) << c.name;
	}
}
