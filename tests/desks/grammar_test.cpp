// The desk and page argument grammars, the Scroll arithmetic and the atom-table lookups, without a display.
#include <gtest/gtest.h>

#include <string>

#include "ewmh_atoms.h"
#include "screen.h"
#include "virtual.h"

namespace {

// A 3x3 desk of 1000x800 pages with the viewport at (vx, vy).
void desk_3x3(int vx, int vy)
{
	Scr.MyDisplayWidth = 1000;
	Scr.MyDisplayHeight = 800;
	// The largest viewport origin, not the desk width: three columns of 1000 start at 0, 1000 and
	// 2000.
	Scr.VxMax = 2000;
	Scr.VyMax = 1600;
	Scr.Vx = vx;
	Scr.Vy = vy;
}

TEST(DeskGrammar, SelectsRelativeAbsoluteWrappedAndClampedDesks)
{
	// A non-zero first number counts from the current desk, and in "2 9" the 9 is ignored: 1 + 2 =
	// 3. A zero first takes the second number as the desk. Limits may come in either order.
	// Wrapping shifts by one span instead of taking a full modulo: from 10, "1 0 3" gives 11, less
	// the four desks 0 to 3, so 7.
	struct
	{
		const char *args;
		int current;
		int want;
	} cases[] = {
		{"1", 3, 4},
		{"-1", 0, -1},
		{"0 2", 5, 2},
		{"2 9", 1, 3},
		{"1 0 3", 3, 0},
		{"-1 0 3", 0, 3},
		{"1 3 0", 3, 0},
		{"0 2 0 3", 1, 2},
		{"0 7 0 3", 1, 3},
		{"0 -2 0 3", 1, 0},
		{"1 0 3", 10, 7},
		{"0 1 5", 2, 1},
		{"1 9 0 3", 3, 0},
		{"", 6, 6},
		{"junk", 6, 6},
		// counted from the current desk past the int range: clamped, never wrapped
		{"2147483647", 5, 2147483647},
		{"-2147483647", -5, -2147483647 - 1},
		{"99999999999 0", 1, 2147483647},
		{"1 -2147483648 2147483647", 2147483647, -2147483647 - 1},
		{"-1 -2147483648 2147483647", -2147483647 - 1, 2147483647},
	};
	for (const auto &c : cases)
	{
		// Kept equal to the desk passed in, because the rows without integers fall back on this
		// field and not on the argument.
		Scr.CurrentDesk = c.current;
		std::string args = c.args;
		EXPECT_EQ(GetDeskNumber(args.data(), c.current), c.want) << c.args << " from " << c.current;
	}
	// without integers the current desk is chosen, whatever desk the caller counts from
	Scr.CurrentDesk = 2;
	std::string none = "";
	EXPECT_EQ(GetDeskNumber(none.data(), 5), 2);
	// Scr is shared by the tests, so desk 2 must not leak into a later one.
	Scr.CurrentDesk = 0;
}

TEST(PageGrammar, ComputesPagePositions)
{
	struct
	{
		// Plain negative pages count from the far end, so -1 is 2000 and -2 is 1000. With wrapx,
		// page 4 is 4000, less the full desk width of 3000, which gives 1000.
		const char *args;
		int vx, vy;
		// Starting values of the in-out coordinates; the w suffix adds pages to them: 30 + 1 *
		// 1000 = 1030.
		int base_x, base_y;
		int ok;
		int want_x, want_y;
	} cases[] = {
		{"1 2", 0, 0, 0, 0, 1, 1000, 1600},
		{"-1 -1", 0, 0, 0, 0, 1, 2000, 1600},
		{"-2 0", 0, 0, 0, 0, 1, 1000, 0},
		{"1p 0p", 0, 0, 0, 0, 1, 1000, 0},
		{"1p 1p", 1000, 800, 0, 0, 1, 2000, 1600},
		{"5 0", 0, 0, 0, 0, 1, 2000, 0},
		{"wrapx 4 0", 0, 0, 0, 0, 1, 1000, 0},
		{"wrapx -5 0", 0, 0, 0, 0, 1, 1000, 0},
		{"WRAPY 0 4", 0, 0, 0, 0, 1, 0, 800},
		{"!wrapx 4 0", 0, 0, 0, 0, 1, 2000, 0},
		{"nodesklimitx 5 0", 0, 0, 0, 0, 1, 5000, 0},
		{"!nodesklimitx 5 0", 0, 0, 0, 0, 1, 2000, 0},
		{"1w 0w", 0, 0, 30, 40, 1, 1030, 40},
		{"", 1000, 800, 0, 0, 1, 1000, 800},
		{"wrapx", 1000, 0, 0, 0, 1, 1000, 0},
		{"3", 0, 0, 0, 0, 0, 0, 0},
		{"x y", 0, 0, 0, 0, 0, 0, 0},
	};
	for (const auto &c : cases)
	{
		desk_3x3(c.vx, c.vy);
		int x = c.base_x;
		int y = c.base_y;
		std::string args = c.args;
		ASSERT_EQ(get_page_arguments(args.data(), &x, &y), c.ok) << c.args;
		if (c.ok)
		{
			EXPECT_EQ(x, c.want_x) << c.args;
			EXPECT_EQ(y, c.want_y) << c.args;
		}
	}
}

TEST(ScrollArithmetic, WrapsLargeValuesAcrossRowsAndColumns)
{
	// A large value such as 100000 moves one page and carries over at a desk edge: from column
	// 2000 in row 0 it lands on column 0 of row 800. A plain 100 there gives 3000, unclamped.
	struct
	{
		const char *name;
		int vx, vy;
		int a, b;
		bool pixels;
		int want_x, want_y;
	} cases[] = {
		{"one screen right", 0, 0, 100, 0, false, 1000, 0},
		{"past the last column is left to the clamp", 2000, 0, 100, 0, false, 3000, 0},
		{"ten pixels", 0, 0, 10, 0, true, 10, 0},
		{"wrap to the next row", 2000, 0, 100000, 0, false, 0, 800},
		{"wrap from the last page to the first", 2000, 1600, 100000, 0, false, 0, 0},
		{"wrap back to the row above", 0, 800, -100000, 0, false, 2000, 0},
		{"wrap back from the top row to the bottom", 0, 0, -100000, 0, false, 2000, 1600},
		{"wrap down to the next column", 0, 1600, 0, 100000, false, 1000, 0},
		{"wrap up from the left column", 0, 0, 0, -100000, false, 2000, 1600},
		{"large within the desk", 0, 0, 100000, 0, false, 1000, 0},
	};
	for (const auto &c : cases)
	{
		desk_3x3(c.vx, c.vy);
		int x = 0;
		int y = 0;
		// The units are hundredths of the third and fourth arguments: 100 * 1000 / 100 is a page
		// of 1000, while a unit of 100 makes 10 mean ten pixels.
		scroll_position(c.a, c.b, c.pixels ? 100 : 1000, c.pixels ? 100 : 800, &x, &y);
		EXPECT_EQ(x, c.want_x) << c.name;
		EXPECT_EQ(y, c.want_y) << c.name;
	}
}

TEST(AtomTables, AreSortedAndFoundByNameInTheirOwnOrAnyTable)
{
	int total = 0;
	for (ewmh_atom_list *l = atom_list; l->list != nullptr; l++)
	{
		// The size counts the closing null name, so the last pair compared ends at size - 2; one
		// step further would build a std::string from null. The strict comparison also rules out
		// duplicates within a table.
		for (int i = 0; i + 2 < l->size; i++)
		{
			EXPECT_LT(std::string(l->list[i].name), std::string(l->list[i + 1].name));
		}
		EXPECT_EQ(l->list[l->size - 1].name, nullptr);
		total += l->size - 1;
	}
	// Counts entries over all tables without their terminators, so adding or removing a hint means
	// changing this number.
	EXPECT_EQ(total, 64);

	ewmh_atom *state = get_ewmh_atom_by_name("_NET_WM_STATE", EWMH_ATOM_LIST_ALL);
	ASSERT_NE(state, nullptr);
	// Pointer equality shows that both searches reach the same table entry, not merely an equal
	// name.
	EXPECT_EQ(state, get_ewmh_atom_by_name("_NET_WM_STATE", EWMH_ATOM_LIST_CLIENT_WIN));
	EXPECT_EQ(get_ewmh_atom_by_name("_NET_WM_STATE", EWMH_ATOM_LIST_WM_STATE), nullptr);
	EXPECT_EQ(get_ewmh_atom_by_name("_NET_NOT_A_HINT", EWMH_ATOM_LIST_ALL), nullptr);
	for (const char *name : {"_KDE_NET_SYSTEM_TRAY_WINDOWS", "_NET_WORKAREA", "_NET_WM_STATE_STICKY",
		     "_NET_CURRENT_DESKTOP", "_NET_WM_VISIBLE_NAME"})
	{
		ewmh_atom *a = get_ewmh_atom_by_name(name, EWMH_ATOM_LIST_ALL);
		ASSERT_NE(a, nullptr) << name;
		EXPECT_STREQ(a->name, name);
	}
}

} // namespace
