// Button bar logic without X: per-cell needs, held-window placement, title cutting, the desk-button look and button ids.
#include <gtest/gtest.h>

#include "bar.h"
#include "buttons_fixture.h"
#include "layout.h"

namespace {

// Each character is 10 pixels wide.
int ten_per_char(void *, const char *, int len)
{
	return 10 * len;
}

} // namespace

TEST_F(ButtonsTest, CellNeedIsTheButtonsSizeSharedOverItsCells)
{
	struct
	{
		const char *grid, *line;
		// Worked through for the last row: 40 + 2 * 3 padding + 2 * 2 frame is 50, shared over two
		// columns gives 25, and 20 + 2 * 1 + 2 * 2 over one row gives 26. The negative frame takes
		// as much room as a positive one.
		int want_x, want_y;
	} cases[] = {
		{"Columns 1", "(Size 40 20, Frame 0, Padding 0 0)", 40, 20},
		{"Columns 2", "(2x1, Size 40 20, Frame 0, Padding 0 0)", 20, 20},
		{"Rows 2", "(1x2, Size 40 20, Frame 0, Padding 0 0)", 40, 10},
		{"Columns 2", "(2x1, Size 40 20, Frame -2, Padding 3 1)", 25, 26},
	};
	for (auto &c : cases)
	{
		// Parsed lines add buttons to the root, so without a fresh one button(0) would still be
		// the first case's button.
		reset();
		EXPECT_EQ(parse({c.grid, c.line}), "") << c.line;
		ShuffleButtons(UberButton);
		NumberButtons(UberButton);
		int maxx = 0, maxy = 0;
		RecursiveLoadData(button(0), &maxx, &maxy);
		EXPECT_EQ(maxx, c.want_x) << c.line;
		EXPECT_EQ(maxy, c.want_y) << c.line;
	}
}

TEST_F(ButtonsTest, HeldWindowsAreFittedToTheirHintsAndCentred)
{
	struct
	{
		const char *name;
		int flags, base_w, inc_w;
		int w, h;
		// A width of 57 with base 4 and increment 10 holds 4 + 5 * 10 = 54. The 3 pixels left over
		// are halved as integers, so x moves by 1.
		int want_w, want_x;
	} cases[] = {
		{"increment 10, base 4", PResizeInc | PBaseSize, 4, 10, 57, 30, 54, 1},
		{"no hints", 0, 0, 0, 57, 30, 57, 0},
	};
	parse({"(Title A)"});
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);
	button_info *b = button(0);
	for (auto &c : cases)
	{
		XSizeHints hints;
		memset(&hints, 0, sizeof(hints));
		hints.flags = c.flags;
		hints.base_width = c.base_w;
		hints.width_inc = c.inc_w;
		// Steps of one pixel keep the full height of 30, which leaves the width as the dimension
		// under test.
		hints.height_inc = 1;
		int x = 0, y = 0;
		place_swallowed(b, &hints, &x, &y, c.w, c.h);
		EXPECT_EQ(b->icon_w, c.want_w) << c.name;
		EXPECT_EQ(x, c.want_x) << c.name;
		EXPECT_EQ(b->icon_h, c.h) << c.name;
	}
}

TEST_F(ButtonsTest, LongTitlesLoseTheirFrontWhenRightJustifiedElseTheirEnd)
{
	struct
	{
		const char *text;
		int right, avail;
		// At 10 pixels a character, 35 pixels hold three: the first three, or with right set the
		// last three, from index 3. In 5 pixels nothing fits, and the right-justified start
		// becomes 6, the end of the text.
		int want_start, want_len;
	} cases[] = {
		{"abcdef", 0, 60, 0, 6},
		{"abcdef", 0, 35, 0, 3},
		{"abcdef", 1, 35, 3, 3},
		{"abcdef", 1, 5, 6, 0},
		{"", 0, 0, 0, 0},
	};
	for (auto &c : cases)
	{
		int start, len;
		cut_title(c.text, c.right, c.avail, ten_per_char, nullptr, &start, &len);
		EXPECT_EQ(start, c.want_start) << c.text << " " << c.avail;
		EXPECT_EQ(len, c.want_len) << c.text << " " << c.avail;
	}
}

TEST_F(ButtonsTest, DeskButtonsLookPressedOnTheirDesk)
{
	struct
	{
		const char *action;
		// The first number must be 0 for the second to name a desk. With "GotoDesk 1 3", or one
		// number alone, the result is 0 even where the desk matches.
		int desk, want;
	} cases[] = {
		{"GotoDesk 0 3", 3, 1},
		{"GotoDesk 0 3", 0, 0},
		{"GotoDesk 1 3", 3, 0},
		{"gotodesk 0 3", 3, 1},
		{"Desk 0 2", 2, 1},
		{"GotoDeskAndPage 2 0 0", 2, 1},
		{"GotoDeskAndPage 2 0 0", 0, 0},
		{"GotoDesk 3", 3, 0},
		{"Exec xterm", 0, 0},
	};
	for (auto &c : cases)
	{
		reset();
		parse({std::string("(Title A, Action `") + c.action + "`)"});
		EXPECT_EQ(button_goes_to_desk(button(0), c.desk), c.want) << c.action << " on desk " << c.desk;
	}
	reset();
	// The plain action fills slot 0 and is no desk command, so the match has to come from the slot
	// of mouse button 2.
	parse({"(Title A, Action Exec xterm, Action (Mouse 2) `GotoDesk 0 1`)"});
	EXPECT_EQ(button_goes_to_desk(button(0), 1), 1) << "the first desk action of 0 to 3 decides";
}

TEST_F(ButtonsTest, ButtonIdsByPositionNumberAndName)
{
	parse({"Columns 2", "(Id first, Title A)", "(Container)", "(Id inner, Title B)", "(End)", "(Id First, Title C)"});
	ShuffleButtons(UberButton);
	NumberButtons(UberButton);
	// Taken after the layout, when the index is a grid cell: with two columns the container sits
	// in cell 1. Plain numbers count differently, as "1" finds the button inside the container and
	// not the container.
	button_info *container = button(1);
	button_info *inner = container->c->buttons[0];
	struct
	{
		const char *text;
		button_info *want;
		// A null rest means that what remains of the line is not checked.
		const char *message, *rest;
	} cases[] = {
		{"+0+0 Title X", button(0), "", "Title X"},
		{"+1+0", container, "", nullptr},
		{"+1", nullptr, "Bar: Illegal button position '+1'\n", nullptr},
		{"+-1+0", nullptr, "Bar: Button column/row must not be negative\n", nullptr},
		{"+5+5", nullptr, "Bar: Button at column 5 row 5 not found\n", nullptr},
		{"1 x", inner, "", "x"},
		{"7", nullptr, "Bar: Button number 7 not found\n", nullptr},
		{"FIRST", button(0), "", nullptr},
		{"inner", inner, "", nullptr},
		{"nosuch Title X", nullptr, "Bar: Button id 'nosuch' does not exist\n", nullptr},
		{"%x", nullptr, "Bar: Invalid button id '%x' specified\n", nullptr},
		{"", nullptr, "Bar: No button id specified\n", nullptr},
	};
	// The messages begin with this global name. The fixture does not reset it or silent, so both
	// are put back at the end for the tests that follow.
	char *saved = MyName;
	MyName = (char *)"Bar";
	for (auto &c : cases)
	{
		std::string text = c.text;
		char *line = &text[0];
		::testing::internal::CaptureStderr();
		button_info *got = parse_button_id(&line);
		EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.text;
		EXPECT_EQ(got, c.want) << c.text;
		if (c.rest)
		{
			ASSERT_NE(line, nullptr);
			EXPECT_STREQ(line, c.rest) << c.text;
		}
	}
	silent = 1;
	::testing::internal::CaptureStderr();
	std::string text = "nosuch";
	char *line = &text[0];
	EXPECT_EQ(parse_button_id(&line), nullptr);
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "Silent keeps the messages back";
	silent = 0;
	MyName = saved;
}
