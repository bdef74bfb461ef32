// Button tree: inherited settings, cell tiling, allocation and the walks, on trees built in memory.
#include <gtest/gtest.h>

#include <string.h>

#include "buttons_fixture.h"
#include "layout.h"

namespace {

// A button appended to container ub, as the parser does.
button_info *add(button_info *ub)
{
	// The current count serves as the index of the new slot and is raised only after the
	// allocation, because alloc_button leaves num_buttons to its caller.
	button_info *b = alloc_button(ub, ub->c->num_buttons);
	ub->c->num_buttons++;
	return b;
}

// Lays out ub and gives its grid a pixel size.
void lay_out(button_info *ub, int width, int height)
{
	// A fresh button has n = -1. The position lookups and the walk back out of a container depend
	// on n, so a test that uses either must call this after adding its buttons.
	ShuffleButtons(ub);
	NumberButtons(ub);
	// Only the grid of ub gets a size. A nested container needs its own width and height set
	// separately.
	ub->c->width = width;
	ub->c->height = height;
}

} // namespace

TEST_F(ButtonsTest, ThreeColumnsOverOneHundredPixelsTileWithoutGaps)
{
	UberButton->c->num_columns = 3;
	UberButton->c->num_rows = 1;
	button_info *b[3] = {add(UberButton), add(UberButton), add(UberButton)};
	lay_out(UberButton, 100, 30);
	// The cell edges lie at i * 100 / 3, rounded down: 0, 33, 66 and 100. A width is the distance
	// to the next edge, so the last column gets the spare pixel; three equal widths of 33 would
	// leave it uncovered.
	const int x[3] = {0, 33, 66}, width[3] = {33, 33, 34};
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(buttonXPos(b[i], b[i]->n), x[i]) << i;
		EXPECT_EQ(buttonWidth(b[i]), width[i]) << i;
	}
	// A two-cell button spans exactly its neighbours' pixels.
	b[1]->BWidth = 2;
	// From its left edge at 33 to the grid's end at 100, which is 33 + 34. BWidth changes after
	// the layout, so the button stays in column 1.
	EXPECT_EQ(buttonWidth(b[1]), 67);
}

TEST_F(ButtonsTest, FrameAndPaddingOfContainersAndTheirButtons)
{
	button_info *box = add(UberButton);
	MakeContainer(box);
	// The flag makes the 0 an explicit setting. Without it the buttons inside would go on to the
	// root's padding of 2 and 4.
	box->c->flags.b_Padding = 1;
	box->c->xpad = box->c->ypad = 0;
	box->c->flags.b_Frame = 1;
	box->c->framew = 0;
	button_info *inner = add(box);
	button_info *plain = add(UberButton);
	button_info *swallowing = add(UberButton);
	// Swallowing changes only the padding fallback, to 0 instead of the root's 2 and 4. The frame
	// of 2 is still inherited.
	swallowing->flags.b_Swallow = 1;

	struct
	{
		const char *name;
		button_info *b;
		int xpad, ypad, frame;
	} cases[] = {
		{"button in a container with padding 0 0 and frame 0", inner, 0, 0, 0},
		{"container without its own padding and frame", box, 0, 0, 0},
		{"plain button takes the root's defaults", plain, 2, 4, 2},
		{"swallowing button without its own padding", swallowing, 0, 0, 2},
	};
	for (auto &c : cases)
	{
		EXPECT_EQ(buttonXPad(c.b), c.xpad) << c.name;
		EXPECT_EQ(buttonYPad(c.b), c.ypad) << c.name;
		EXPECT_EQ(buttonFrameSigned(c.b), c.frame) << c.name;
		int x, y, px, py, f;
		// The combined lookup must agree with the single ones above. Its x and y go unchecked,
		// since nothing has been laid out here.
		buttonInfo(c.b, &x, &y, &px, &py, &f);
		EXPECT_EQ(px, c.xpad) << c.name;
		EXPECT_EQ(py, c.ypad) << c.name;
		EXPECT_EQ(f, c.frame) << c.name;
	}
}

TEST_F(ButtonsTest, SunkenFrameKeepsItsSignButTheInsideUsesItsSize)
{
	UberButton->c->framew = -3;
	UberButton->c->num_columns = 1;
	button_info *b = add(UberButton);
	lay_out(UberButton, 50, 40);
	EXPECT_EQ(buttonFrameSigned(b), -3);
	int x, y, width, height;
	// The frame counts by its absolute value on both sides, as does the padding of 2 and 4: the
	// inside starts at 5, 7 and measures 40 x 26.
	GetInternalSize(b, &x, &y, &width, &height);
	EXPECT_EQ(x, 3 + 2);
	EXPECT_EQ(y, 3 + 4);
	EXPECT_EQ(width, 50 - 2 * 2 - 2 * 3);
	EXPECT_EQ(height, 40 - 2 * 4 - 2 * 3);
	// A cell smaller than its frame and padding still has an inside of 1 x 1.
	UberButton->c->width = 4;
	// The plain sum would be 4 - 4 - 6 = -6, which is raised to 1.
	GetInternalSize(b, &x, &y, &width, &height);
	EXPECT_EQ(width, 1);
}

TEST_F(ButtonsTest, PointerOverAndPressedColorsetsComeFromTheRootOnly)
{
	button_info *box = add(UberButton);
	MakeContainer(box);
	box->c->flags.b_ActiveColorset = 1;
	box->c->activeColorset = 7;
	box->c->flags.b_Colorset = 1;
	box->c->colorset = 5;
	button_info *b = add(box);

	EXPECT_EQ(buttonColorset(b), 5);
	ActiveButton = b;
	EXPECT_EQ(buttonColorset(b), 5) << "the intermediate container's pointer-over colorset is not used";
	UberButton->c->flags.b_ActiveColorset = 1;
	UberButton->c->activeColorset = 3;
	// The root's 3 now wins over the inherited default 5, while the container's 7 is still passed
	// over. The button's own setting, tried next, beats both.
	EXPECT_EQ(buttonColorset(b), 3);
	b->flags.b_ActiveColorset = 1;
	b->activeColorset = 9;
	EXPECT_EQ(buttonColorset(b), 9);
	ActiveButton = nullptr;

	// While waiting for a window only the pressed colorsets count.
	b->flags.b_Hangon = 1;
	// No pressed colorset is set yet, so the lookup falls back to the container's default 5 and
	// ignores the pointer-over values 9 and 3.
	EXPECT_EQ(buttonColorset(b), 5);
	UberButton->c->flags.b_PressColorset = 1;
	UberButton->c->pressColorset = 4;
	EXPECT_EQ(buttonColorset(b), 4);
	// A container's own default colorset; nothing anywhere gives -1.
	EXPECT_EQ(buttonColorset(box), 5);
	box->c->flags.b_Colorset = 0;
	b->flags.b_Hangon = 0;
	EXPECT_EQ(buttonColorset(b), -1);
}

TEST_F(ButtonsTest, SwallowAndJustifyMergeBitByBitFromTheNearestLevel)
{
	button_info *outer = add(UberButton);
	MakeContainer(outer);
	outer->c->flags.b_Swallow = 1;
	outer->c->swallow = SWALLOW_NO_HINTS | SWALLOW_KILL;
	// The mask names the bits a level decides, and the value says how. A bit set in the mask but
	// clear in the value is an explicit "off" that stops the search for that bit.
	outer->c->swallow_mask = SWALLOW_NO_HINTS | SWALLOW_KILL;
	button_info *inner = add(outer);
	MakeContainer(inner);
	inner->c->flags.b_Swallow = 1;
	inner->c->swallow = 0;
	// Only the kill bit is decided here, as off. The no-hints bit stays open and is taken from the
	// outer container.
	inner->c->swallow_mask = SWALLOW_KILL;
	button_info *b = add(inner);
	b->flags.b_Swallow = 1;
	b->swallow = 1;
	b->swallow_mask = 0;

	EXPECT_EQ(buttonSwallow(b), 1 | SWALLOW_NO_HINTS) << "kill from the nearer container, nohints from the farther";
	b->swallow_mask = SWALLOW_NO_HINTS; // an explicit "hints"
	EXPECT_EQ(buttonSwallow(b), 1);
	EXPECT_EQ(buttonSwallowCount(b), 1);

	EXPECT_EQ(buttonJustify(b), 1) << "centred when nobody says otherwise";
	outer->c->flags.b_Justify = 1;
	outer->c->justify = 2 | JUSTIFY_SIDE;
	outer->c->justify_mask = 7;
	b->flags.b_Justify = 1;
	b->justify = 0;
	// Mask 3 claims the two low bits with value 0, which hides the container's 2. Of the
	// container's mask 7 only the remaining bit still gets through.
	b->justify_mask = 3;
	EXPECT_EQ(buttonJustify(b), JUSTIFY_SIDE) << "own left justification, the side bit from the container";
}

TEST_F(ButtonsTest, BackgroundButtonIsTheNearestThatPaintsItsOwn)
{
	button_info *box = add(UberButton);
	MakeContainer(box);
	box->c->flags.b_IconParent = 1;
	button_info *b = add(box);
	b->flags.b_Swallow = 1;
	button_info *found = nullptr;
	EXPECT_EQ(buttonBackgroundButton(b, &found), 0) << "the root's background shows through";
	box->c->flags.b_Colorset = 1;
	EXPECT_EQ(buttonBackgroundButton(b, &found), 1);
	EXPECT_EQ(found, box);
	b->flags.b_Colorset = 1;
	// The button's own colorset now ends the search at once. A caller that needs only the answer
	// may pass null for the result.
	EXPECT_EQ(buttonBackgroundButton(b, nullptr), 1);
}

TEST_F(ButtonsTest, GridGrowsInStepsOfThirtyTwoAndRefusesADoubleAllocation)
{
	alloc_buttonlist(UberButton, 0);
	EXPECT_EQ(UberButton->c->allocated_buttons, 32);
	button_info *keep = alloc_button(UberButton, 3);
	// Asking for 32 when there are 32 slots already grows the list to 64, so index 32 fits. The
	// old entries must survive the move and the new slots must be null.
	alloc_buttonlist(UberButton, 32);
	EXPECT_EQ(UberButton->c->allocated_buttons, 64);
	EXPECT_EQ(UberButton->c->buttons[3], keep);
	EXPECT_EQ(UberButton->c->buttons[40], nullptr);
	EXPECT_EQ(keep->framew, 1);
	EXPECT_EQ(keep->n, -1);
	// alloc_button was called directly, so the count is set by hand to bring slot 3 into the used
	// range.
	UberButton->c->num_buttons = 4;
	// The exit happens in a child process, so the test program itself goes on.
	EXPECT_EXIT(alloc_button(UberButton, 3), ::testing::ExitedWithCode(2),
		"TarqButtons: Allocated button twice, report bug twice\n");
}

TEST_F(ButtonsTest, WalkReturnsLeavesDepthFirstAndSkipsEmptyContainers)
{
	button_info *a = add(UberButton);
	button_info *box = add(UberButton);
	MakeContainer(box);
	button_info *empty = add(box);
	MakeContainer(empty);
	button_info *c = add(box);
	button_info *d = add(UberButton);
	lay_out(UberButton, 100, 100);

	std::vector<button_info *> leaves, all;
	button_info *ub = UberButton, *b;
	int i = -1;
	// The walk keeps its whole state in ub, b and i, and starts from the root with i = -1. With a
	// last argument of 0 it yields leaves only; with 1 it also yields each container, ahead of its
	// contents.
	while (NextButton(&ub, &b, &i, 0))
	{
		leaves.push_back(b);
	}
	EXPECT_EQ(leaves, (std::vector<button_info *>{a, c, d}));
	EXPECT_EQ(b, nullptr);
	ub = UberButton;
	i = -1;
	while (NextButton(&ub, &b, &i, 1))
	{
		all.push_back(b);
	}
	EXPECT_EQ(all, (std::vector<button_info *>{a, box, empty, c, d}));

	// A container whose number does not lead back into its parent.
	box->n = 99;
	ub = UberButton;
	i = -1;
	// On leaving box the walk uses box->n to find its place in the root again. The earlier walks
	// succeeded because the layout had set that number.
	EXPECT_EXIT(
		{
			while (NextButton(&ub, &b, &i, 0))
			{
			}
		},
		::testing::ExitedWithCode(2), "TarqButtons: BUG: Couldn't return to uberbutton\n");
}

TEST_F(ButtonsTest, HitTestingBySpannedCellAndPixel)
{
	UberButton->c->num_columns = 3;
	UberButton->c->num_rows = 2;
	UberButton->c->flags.b_SizeFixed = 1;
	button_info *wide = add(UberButton);
	wide->BWidth = 2;
	wide->BHeight = 2;
	button_info *box = add(UberButton);
	MakeContainer(box);
	button_info *inner = add(box);
	// Cells are 30 x 30 pixels. The wide button covers cells 0, 1, 3 and 4, the container sits in
	// cell 2, and cell 5 stays empty.
	lay_out(UberButton, 90, 60);
	box->c->width = 30;
	box->c->height = 30;

	EXPECT_EQ(button_belongs_to(UberButton, 4), 0) << "cell 4 lies under the 2 x 2 button";
	EXPECT_EQ(button_belongs_to(UberButton, 5), -1) << "empty cell";
	EXPECT_EQ(button_belongs_to(UberButton, 6), -1) << "beyond the grid";
	EXPECT_EQ(get_xy_button(UberButton, 1, 1), wide);
	// The row comes before the column: row 0, column 2 is cell 2.
	EXPECT_EQ(get_xy_button(UberButton, 0, 2), box);
	EXPECT_EQ(select_button(UberButton, 45, 45), wide);
	// 75 / 30 gives column 2 and 10 / 30 gives row 0, so the container is hit and the search goes
	// on into its own grid.
	EXPECT_EQ(select_button(UberButton, 75, 10), inner);
	EXPECT_EQ(select_button(UberButton, 75, 45), UberButton) << "empty cell answers with the container";
	// Inside the container's frame and padding the container itself is hit.
	box->flags.b_Frame = 1;
	box->framew = 2;
	// The container starts at x = 60. One pixel in lies on its 2-pixel frame, while three pixels
	// in is past it and reaches the inner button.
	EXPECT_EQ(select_button(UberButton, 61, 1), box);
	EXPECT_EQ(select_button(UberButton, 63, 3), inner);
}

TEST_F(ButtonsTest, TitleAndIconFollowTheButtonsState)
{
	button_info *b = add(UberButton);
	b->flags.b_Title = b->flags.b_ActiveTitle = b->flags.b_PressTitle = 1;
	b->title = strdup("normal");
	b->activeTitle = strdup("over");
	b->pressTitle = strdup("pressed");
	b->flags.b_Icon = 1;
	b->flags.b_PressIcon = 1;
	TarqPicture icon = {}, press = {};
	b->icon = &icon;
	b->pressicon = &press;

	EXPECT_STREQ(buttonTitle(b), "normal");
	EXPECT_EQ(buttonIcon(b), &icon);
	ActiveButton = b;
	EXPECT_STREQ(buttonTitle(b), "over");
	EXPECT_EQ(buttonIcon(b), &icon) << "no pointer-over icon: the normal one";
	EXPECT_EQ(iconFlagSet(b), 1);
	ActiveButton = nullptr;
	CurrentButton = b;
	EXPECT_STREQ(buttonTitle(b), "pressed");
	EXPECT_EQ(buttonIcon(b), &press);
	CurrentButton = nullptr;
	// Waiting for a window shows the pressed look whatever the pointer does.
	b->flags.b_Hangon = 1;
	ActiveButton = b;
	// ActiveButton is set, yet "over" is not chosen: waiting takes precedence over the pointer.
	EXPECT_STREQ(buttonTitle(b), "pressed");
	EXPECT_EQ(buttonIcon(b), &press);
	b->flags.b_Icon = 0;
	b->flags.b_PressIcon = 0;
	EXPECT_EQ(iconFlagSet(b), 0);
	b->flags.b_Title = 0;
	b->flags.b_PressTitle = 0;
	// The pointer-over title is still set and the pointer is still on the button, but a waiting
	// button does not fall back to it.
	EXPECT_EQ(buttonTitle(b), nullptr);
	// Both pictures live on this test's stack, so the button must not keep pointing at them once
	// the test returns.
	b->icon = b->pressicon = nullptr;
	ActiveButton = nullptr;
}
