// Growing a window against a list of window records without a display, and aligning a sticky window's
// rectangle with another page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maximize.h"
#include "screen.h"
#include "stick.h"

namespace {

// What an obstacle window is: where, on which desk and layer, and how it sticks or is iconified.
struct Obstacle
{
	rectangle g;
	int desk = 0;
	int layer = 4;
	bool sticky_pages = false;
	bool sticky_desks = false;
	// iconified with its icon (title only) at g; with no_icon the icon is not shown
	bool iconified = false;
	bool no_icon = false;
};

// A window list on a screen of the given size: the window being grown first, then the obstacles.
struct WindowList
{
	std::vector<std::unique_ptr<TarqWindow>> records;

	TarqWindow *add(const rectangle &g, int desk, int layer)
	{
		records.push_back(std::make_unique<TarqWindow>());
		TarqWindow *t = records.back().get();
		t->g.frame = g;
		t->Desk = desk;
		t->layer = layer;
		TarqWindow **link = &Scr.TarqRoot.next;
		while (*link != nullptr)
		{
			link = &(*link)->next;
		}
		*link = t;
		return t;
	}
	void add(const Obstacle &o)
	{
		TarqWindow *t = add(o.g, o.desk, o.layer);
		t->flags.common.is_sticky_across_pages = o.sticky_pages;
		t->flags.common.is_sticky_across_desks = o.sticky_desks;
		if (o.iconified)
		{
			t->flags.is_iconified = 1;
			t->flags.is_icon_unmapped = o.no_icon;
			t->icon_g.title_w_g = o.g;
			// the frame lies elsewhere: only the icon may stop the growing
			t->g.frame = {0, 0, 1280, 1024};
		}
	}
	WindowList(int screen_width, int screen_height)
	{
		Scr.TarqRoot.next = nullptr;
		Scr.MyDisplayWidth = screen_width;
		Scr.MyDisplayHeight = screen_height;
		Scr.Vx = 0;
		Scr.Vy = 0;
	}
	~WindowList()
	{
		Scr.TarqRoot.next = nullptr;
	}
};

// The grown window: 200x100 at (400, 400) on desk 0, layer 4.
const rectangle grown = {400, 400, 200, 100};

struct GrowCase
{
	const char *name;
	std::vector<Obstacle> obstacles;
	int layers[2];
	bool grow_low;
	bool grow_high;
	// the new position and size on the growing axis
	int want_pos;
	int want_size;
};

// Obstacles for growing the height; the width cases use the same rows with x and y exchanged.
const std::vector<GrowCase> grow_cases = {
	{"no obstacle: both borders", {}, {-1, -1}, true, true, 0, 1024},
	{"only up: the bottom stays", {}, {-1, -1}, true, false, 0, 500},
	{"only down: the top stays", {}, {-1, -1}, false, true, 400, 624},
	{"neither: nothing changes", {}, {-1, -1}, false, false, 400, 100},
	{"above and below stop it", {{{450, 100, 100, 50}}, {{500, 700, 300, 20}}}, {-1, -1}, true, true, 150, 550},
	{"the nearest of two above", {{{450, 100, 100, 50}}, {{300, 250, 150, 50}}}, {-1, -1}, true, true, 300, 724},
	{"touching the bottom edge exactly", {{{450, 300, 100, 100}}, {{450, 500, 100, 10}}}, {-1, -1}, true, true,
		400, 100},
	{"beside the window: ignored", {{{600, 100, 100, 50}}, {{300, 700, 100, 50}}}, {-1, -1}, true, true, 0, 1024},
	{"overlapping the window: ignored", {{{450, 450, 20, 20}}}, {-1, -1}, true, true, 0, 1024},
	{"another desk: ignored", {{{450, 100, 100, 50}, 1}}, {-1, -1}, true, true, 0, 1024},
	{"another desk, sticky across desks", {{{450, 100, 100, 50}, 1, 4, false, true}}, {-1, -1}, true, true, 150,
		874},
	{"below the layer range: ignored", {{{450, 100, 100, 50}, 0, 2}}, {3, 5}, true, true, 0, 1024},
	{"above the layer range: ignored", {{{450, 100, 100, 50}, 0, 6}}, {3, 5}, true, true, 0, 1024},
	{"within the layer range", {{{450, 100, 100, 50}, 0, 5}}, {3, 5}, true, true, 150, 874},
	{"no upper layer bound", {{{450, 100, 100, 50}, 0, 9}}, {3, -1}, true, true, 150, 874},
	{"two pages away, sticky across pages", {{{450 + 2560, 700 + 1024, 100, 50}, 0, 4, true}}, {-1, -1}, true,
		true, 0, 700},
	{"sticky panel below on the same page", {{{0, 1000, 1280, 24}, 0, 4, true}}, {-1, -1}, true, true, 0, 1000},
	{"sticky panel a page up", {{{0, -24, 1280, 24}, 0, 4, true}}, {-1, -1}, true, true, 0, 1000},
	{"a page away, not sticky: ignored", {{{450 + 1280, 700, 100, 50}}}, {-1, -1}, true, true, 0, 1024},
	{"beyond the border: the border holds", {{{450, 10, 100, 40}}}, {-1, -1}, true, true, 100, 924},
	{"an icon stops it", {{{450, 100, 100, 50}, 0, 4, false, false, true}}, {-1, -1}, true, true, 150, 874},
	{"an icon not shown: ignored", {{{450, 100, 100, 50}, 0, 4, false, false, true, true}}, {-1, -1}, true, true,
		0, 1024},
};

rectangle swapped(const rectangle &r)
{
	return {r.y, r.x, r.height, r.width};
}

// Height on a 1280x1024 screen between the borders 0 and 1024, except the row with the border at 100.
TEST(MaximizeGrow, Height)
{
	for (const GrowCase &c : grow_cases)
	{
		WindowList list(1280, 1024);
		TarqWindow *win = list.add(grown, 0, 4);
		for (const Obstacle &o : c.obstacles)
		{
			list.add(o);
		}
		int layers[2] = {c.layers[0], c.layers[1]};
		int top = std::string(c.name).find("border holds") != std::string::npos ? 100 : 0;
		int y = grown.y;
		int height = grown.height;
		MaximizeHeight(win, grown.width, grown.x, &height, &y, c.grow_low, c.grow_high, top, 1024, layers);
		EXPECT_EQ(y, c.want_pos) << c.name;
		EXPECT_EQ(height, c.want_size) << c.name;
	}
}

// The same rows with the axes exchanged, on a 1024x1280 screen: the window is 100x200 at (400, 400).
TEST(MaximizeGrow, Width)
{
	for (const GrowCase &c : grow_cases)
	{
		WindowList list(1024, 1280);
		rectangle g = swapped(grown);
		TarqWindow *win = list.add(g, 0, 4);
		for (Obstacle o : c.obstacles)
		{
			o.g = swapped(o.g);
			list.add(o);
		}
		int layers[2] = {c.layers[0], c.layers[1]};
		int left = std::string(c.name).find("border holds") != std::string::npos ? 100 : 0;
		int x = g.x;
		int width = g.width;
		MaximizeWidth(win, &width, &x, g.height, g.y, c.grow_low, c.grow_high, left, 1024, layers);
		EXPECT_EQ(x, c.want_pos) << c.name;
		EXPECT_EQ(width, c.want_size) << c.name;
	}
}

// Whole screen steps until the rectangle no longer lies wholly beyond the reference on each axis.
TEST(MaximizeGrow, StickyRectangleToSamePage)
{
	struct
	{
		const char *name;
		rectangle r;
		rectangle want;
	} cases[] = {
		{"already overlapping", {450, 100, 100, 50}, {450, 100, 100, 50}},
		{"two screens right", {450 + 2560, 100, 100, 50}, {450, 100, 100, 50}},
		{"one screen left and one down", {450 - 1280, 100 + 1024, 100, 50}, {450, 100, 100, 50}},
		{"left edge on the right edge moves", {600, 100, 100, 50}, {600 - 1280, 100, 100, 50}},
		{"right edge on the left edge moves", {300, 100, 100, 50}, {300 + 1280, 100, 100, 50}},
		{"overlapping across, three screens up", {450, 100 - 3 * 1024, 100, 50}, {450, 100, 100, 50}},
		{"wider step than the gap: stops past it", {1500, 100, 10, 50}, {220, 100, 10, 50}},
	};
	Scr.MyDisplayWidth = 1280;
	Scr.MyDisplayHeight = 1024;
	// the reference: (400, 400) to (600, 500)
	for (const auto &c : cases)
	{
		int x11 = c.r.x;
		int x12 = c.r.x + c.r.width;
		int y11 = c.r.y;
		int y12 = c.r.y + c.r.height;
		move_sticky_window_to_same_page(&x11, &x12, &y11, &y12, 400, 600, 0, 1024);
		EXPECT_EQ(x11, c.want.x) << c.name;
		EXPECT_EQ(x12, c.want.x + c.want.width) << c.name;
		EXPECT_EQ(y11, c.want.y) << c.name;
		EXPECT_EQ(y12, c.want.y + c.want.height) << c.name;
	}
}

} // namespace
