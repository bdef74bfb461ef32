// The icon-box grid search and the order of the icon picture sources, without X.
#include <gtest/gtest.h>

#include <vector>

#include "icon_placement.h"
#include "icon_windows.h"

namespace {

struct Icon
{
	int x, y, w, h;
};

// Free when no icon of the list comes within 3 pixels of a w x h icon at x, y.
auto free_among(const std::vector<Icon> &icons, int w, int h)
{
	return [icons, w, h](int x, int y) {
		for (const Icon &o : icons)
		{
			if (o.x < x + w + 3 && o.x + o.w + 3 > x && o.y < y + h + 3 && o.y + o.h + 3 > y)
			{
				return false;
			}
		}
		return true;
	};
}

icon_search_box box(int l, int t, int r, int b, unsigned fill, rectangle screen, short grid = 80)
{
	icon_search_box s = {};
	s.IconBox[0] = l;
	s.IconBox[1] = t;
	s.IconBox[2] = r;
	s.IconBox[3] = b;
	s.IconGrid[0] = grid;
	s.IconGrid[1] = grid;
	s.IconFlags = fill;
	s.screen = screen;
	return s;
}

const rectangle left_screen = {0, 0, 1280, 1024};
const rectangle right_screen = {1280, 0, 1280, 1024};

// The default box fills columns from the top; fill bits reverse the axes; '-' signs count from the far edge;
// an icon larger than its box stays at the box start; the page offset moves everything.
TEST(IconBoxSearch, FillOrders)
{
	struct
	{
		const char *what;
		icon_search_box b;
		std::vector<Icon> taken;
		int base_x, base_y;
		int want_x, want_y;
	} cases[] = {
		{"first place", box(0, 0, 1280, 1024, 4, left_screen), {}, 0, 0, 0, 0},
		{"below the first icon", box(0, 0, 1280, 1024, 4, left_screen), {{0, 0, 64, 40}}, 0, 0, 0, 80},
		{"rows when not columns first", box(0, 0, 1280, 1024, 0, left_screen), {{0, 0, 64, 40}}, 0, 0, 80, 0},
		{"next column when the first is full", box(0, 0, 1280, 160, 4, left_screen),
			{{0, 0, 64, 40}, {0, 80, 64, 40}}, 0, 0, 80, 0},
		{"bottom right upwards", box(0, 0, 1280, 1024, 1 | 2 | 4, left_screen), {}, 0, 0, 1280 - 64, 1024 - 40},
		{"bottom right, then up", box(0, 0, 1280, 1024, 1 | 2 | 4, left_screen), {{1216, 984, 64, 40}}, 0, 0,
			1216, 1024 - 40 - 80},
		{"icon larger than the box", box(10, 10, 40, 30, 4, left_screen), {}, 0, 0, 10, 10},
		{"on the page to the right", box(0, 0, 1280, 1024, 4, left_screen), {}, 1280, 0, 1280, 0},
	};
	for (const auto &c : cases)
	{
		int x = -1, y = -1;
		ASSERT_EQ(icon_box_search(&c.b, 1, c.base_x, c.base_y, 64, 40, left_screen, free_among(c.taken, 64, 40),
				  &x, &y),
			1)
			<< c.what;
		EXPECT_EQ(x, c.want_x) << c.what;
		EXPECT_EQ(y, c.want_y) << c.what;
	}
}

TEST(IconBoxSearch, SignsCountFromTheFarEdge)
{
	icon_search_box b = box(-200, -100, 0, 0, 0, left_screen);
	b.IconSign[0] = '-';
	b.IconSign[1] = '-';
	b.IconSign[2] = '-';
	b.IconSign[3] = '-';
	int x, y;
	ASSERT_EQ(icon_box_search(&b, 1, 0, 0, 64, 40, left_screen, free_among({}, 64, 40), &x, &y), 1);
	EXPECT_EQ(x, 1080);
	EXPECT_EQ(y, 924);
}

// With two screens: a free place on the window's screen wins; a free place in a box on another screen is taken
// only when no later box has one, and then that place, not the occupied last one examined.
TEST(IconBoxSearch, TwoScreens)
{
	std::vector<Icon> full_left = {{0, 0, 1200, 1024}};
	int x, y;

	icon_search_box other_then_own[] = {box(0, 0, 1280, 1024, 4, right_screen), box(0, 0, 1280, 1024, 4, left_screen)};
	ASSERT_EQ(icon_box_search(other_then_own, 2, 0, 0, 64, 40, left_screen, free_among({}, 64, 40), &x, &y), 1);
	EXPECT_EQ(x, 0) << "the box on the window's screen";
	EXPECT_EQ(y, 0);

	ASSERT_EQ(icon_box_search(other_then_own, 2, 0, 0, 64, 40, left_screen, free_among(full_left, 64, 40), &x, &y), 1);
	EXPECT_EQ(x, 1280) << "the remembered place on the other screen";
	EXPECT_EQ(y, 0);

	std::vector<Icon> everything = {{0, 0, 2560, 1024}};
	EXPECT_EQ(icon_box_search(other_then_own, 2, 0, 0, 64, 40, left_screen, free_among(everything, 64, 40), &x, &y),
		0)
		<< "no room anywhere";
}

TEST(IconPicture, SourceOrder)
{
	const std::vector<int> file_first = {ICON_SRC_FILE, ICON_SRC_CLIENT_WINDOW, ICON_SRC_EWMH, ICON_SRC_CLIENT_PIXMAP};
	const std::vector<int> file_last = {ICON_SRC_CLIENT_WINDOW, ICON_SRC_EWMH, ICON_SRC_CLIENT_PIXMAP, ICON_SRC_FILE};
	const std::vector<int> file_third = {ICON_SRC_CLIENT_WINDOW, ICON_SRC_EWMH, ICON_SRC_FILE, ICON_SRC_CLIENT_PIXMAP};
	struct
	{
		int override_setting;
		Bool has_pixmap;
		int hint_provided;
		Bool default_file;
		const std::vector<int> &want;
	} cases[] = {
		{1, True, 2, True, file_first},
		{2, False, 0, False, file_last},
		{3, False, 0, False, file_last},
		{0, True, 2, False, file_last},
		{0, False, 2, False, file_third},
		{0, True, 1, False, file_third},
		{0, False, 0, True, file_last},
		{0, False, 0, False, file_third},
	};
	for (const auto &c : cases)
	{
		int order[4];
		icon_source_order(c.override_setting, c.has_pixmap, c.hint_provided, c.default_file, order);
		EXPECT_EQ(std::vector<int>(order, order + 4), c.want)
			<< c.override_setting << " " << c.has_pixmap << " " << c.hint_provided << " " << c.default_file;
	}
}

// Pictures fitted into IconSize 32 32 48 48: a small picture sits at the bottom centre (a mask or background
// colorset keeps it there), centred otherwise; the resize types scale it; a large untyped one is cropped centred.
TEST(IconPicture, FitIntoIconSize)
{
	struct
	{
		const char *what;
		int w, h, new_w, new_h;
		Bool force_centering;
		int type;
		int want_w, want_h, want_x, want_y;
	} cases[] = {
		{"bottom centre", 16, 16, 32, 32, False, 0, 16, 16, 8, 16},
		{"forced centring", 16, 16, 32, 32, True, 0, 16, 16, 8, 8},
		{"Stretched", 16, 16, 32, 32, False, 1, 32, 32, 0, 0},
		{"Adjusted", 16, 16, 32, 32, False, 2, 32, 32, 0, 0},
		{"Shrunk", 64, 64, 48, 48, True, 3, 48, 48, 0, 0},
		{"cropped", 64, 64, 48, 48, True, 0, 64, 64, -8, -8},
		{"Shrunk leaves a small picture", 16, 16, 32, 32, True, 3, 16, 16, 8, 8},
		{"Stretched keeps the larger side", 40, 16, 32, 32, False, 1, 40, 32, -4, 0},
	};
	for (const auto &c : cases)
	{
		int w, h, x, y;
		icon_fit_layout(c.w, c.h, c.new_w, c.new_h, c.force_centering, c.type, &w, &h, &x, &y);
		EXPECT_EQ(std::vector<int>({w, h, x, y}), std::vector<int>({c.want_w, c.want_h, c.want_x, c.want_y}))
			<< c.what;
	}
}

} // namespace
