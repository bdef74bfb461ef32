// Window-list items without a display: labels with their information and geometry columns, hotkeys, actions,
// desk titles, the sorts and the order of the listed windows.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen.h"
#include "tarq.h"
#include "windowlist.h"

namespace {

// A window of 100 x 50 size increments (6 x 13 pixels, base 4 x 2) in a frame with 5-pixel borders and a
// 20-pixel title, at (-5, 20) on desk 1, layer 4.
struct FakeWindow
{
	TarqWindow fw;
	std::string name = "Term";
	std::string icon = "term-icon";

	FakeWindow()
	{
		memset(&fw, 0, sizeof(fw));
		fw.boundary_width = 5;
		fw.flags.has_title = 1;
		fw.flags.common.title_dir = DIR_N;
		fw.title_thickness = 20;
		fw.hints.base_width = 4;
		fw.hints.base_height = 2;
		fw.hints.width_inc = 6;
		fw.hints.height_inc = 13;
		fw.g.frame.x = -5;
		fw.g.frame.y = 20;
		fw.g.frame.width = 10 + 4 + 100 * 6;
		fw.g.frame.height = 30 + 2 + 50 * 13;
		fw.Desk = 1;
		fw.layer = 4;
		point_names();
	}
	void point_names()
	{
		fw.visible_name = (char *)name.c_str();
		fw.visible_icon_name = (char *)icon.c_str();
	}
};

const unsigned long geometry = WL_DEFAULT_FLAGS;

struct LabelCase
{
	const char *what;
	unsigned long flags;
	int max_label_width;
	char hotkey;
	void (*adjust)(FakeWindow *w);
	const char *label;
};

void iconify(FakeWindow *w)
{
	w->fw.flags.is_iconified = 1;
}

void stick(FakeWindow *w)
{
	w->fw.flags.common.is_sticky_across_desks = 1;
}

void no_name(FakeWindow *w)
{
	w->fw.visible_name = nullptr;
}

void star_name(FakeWindow *w)
{
	w->name = "*/no/such.xpm*T";
	w->point_names();
}

void utf8_name(FakeWindow *w)
{
	// "Ä" and "ö" are two bytes each
	w->name = "\xc3\x84\xc3\xb6x";
	w->point_names();
}

void far_right(FakeWindow *w)
{
	w->fw.g.frame.x = 1280 + 10;
	w->fw.g.frame.y = -1;
}

TEST(WindowListLabels, ColumnsFollowTheOptionWord)
{
	const LabelCase cases[] = {
		{"default geometry column", geometry, 0, '0', nullptr, "&0. Term\t1(4):100x50-5+20"},
		{"no hotkey", geometry, 0, 0, nullptr, "Term\t1(4):100x50-5+20"},
		{"no desk number, no layer", geometry | WL_NO_DESK_NUM | WL_NO_LAYER, 0, 'A', nullptr,
			"&A. Term\t:100x50-5+20"},
		{"iconified in parentheses", geometry, 0, '3', iconify, "&3. Term\t(1(4):100x50-5+20)"},
		{"sticky marked", geometry, 0, '3', stick, "&3. Term\t1(4):100x50-5+20 S"},
		{"pages from the centre", geometry | WL_SHOW_PAGE_X | WL_SHOW_PAGE_Y, 0, 0, far_right,
			"Term\t1+1+0(4):100x50+1290-1"},
		{"icon name", geometry | WL_SHOW_ICONNAME, 0, 0, nullptr, "term-icon\t1(4):100x50-5+20"},
		{"no column", WL_SHOW_ALLDESKS, 0, '0', nullptr, "&0. Term"},
		{"information column", WL_SHOW_INFONOTGEO, 0, '0', nullptr, "&0. \t1:Term"},
		{"information of an icon", WL_SHOW_INFONOTGEO, 0, '0', iconify, "&0. \t(Term)"},
		{"information without hotkey", WL_SHOW_INFONOTGEO | WL_NO_DESK_NUM, 0, 0, nullptr, " \tTerm"},
		{"missing name", 0, 0, '1', no_name, "&1. NULL_NAME"},
		{"cut to the width", 0, 2, '1', nullptr, "&1. Te"},
		{"cut keeps whole characters", 0, 3, 0, utf8_name, "\xc3\x84"},
		{"cut inside the first character", 0, 1, 0, utf8_name, " "},
		{"picture markers stay text", 0, 0, 0, star_name, "*/no/such.xpm*T"},
	};
	Scr.MyDisplayWidth = 1280;
	Scr.MyDisplayHeight = 1024;
	for (const LabelCase &c : cases)
	{
		FakeWindow w;

		if (c.adjust != nullptr)
		{
			c.adjust(&w);
		}
		EXPECT_EQ(windowlist_item_label(&w.fw, c.flags, c.max_label_width, c.hotkey), c.label) << c.what;
	}
}

TEST(WindowListLabels, HotkeysRunThroughDigitsAndLettersAndAround)
{
	EXPECT_EQ(windowlist_hotkey(0), '0');
	EXPECT_EQ(windowlist_hotkey(9), '9');
	EXPECT_EQ(windowlist_hotkey(10), 'A');
	EXPECT_EQ(windowlist_hotkey(35), 'Z');
	// the 37th listed window
	EXPECT_EQ(windowlist_hotkey(36), '0');
	EXPECT_EQ(windowlist_hotkey(37), '1');
}

TEST(WindowListLabels, ItemRunsTheFunctionOnItsWindow)
{
	EXPECT_EQ(windowlist_item_action(123, "MyFunc"), "WindowId 123 MyFunc 123");
	EXPECT_EQ(windowlist_item_action(0x400001, "WindowListFunc"), "WindowId 4194305 WindowListFunc 4194305");
}

struct TitleCase
{
	const char *what;
	int desk;
	unsigned long flags;
	int is_top;
	const char *title;
};

TEST(WindowListTitles, NamedAndNumberedDesks)
{
	static char work[] = "Work";
	static std::string long_name(300, 'n');
	DesktopsInfo head = {};
	DesktopsInfo named = {};
	DesktopsInfo far = {};

	named.desk = 1;
	named.name = work;
	far.desk = 7;
	far.name = (char *)long_name.c_str();
	head.next = &named;
	named.next = &far;
	Scr.Desktops = &head;
	const std::string far_title = "7: " + long_name + "\tGeometry";
	const TitleCase cases[] = {
		{"top title with the geometry column", 1, WL_DEFAULT_FLAGS, 1, "1: Work\tGeometry"},
		{"desk title", 1, WL_DEFAULT_FLAGS, 0, "1: Work"},
		{"without number", 1, WL_DEFAULT_FLAGS | WL_NO_NUM_IN_DESK_TITLE, 1, "Work\tGeometry"},
		{"top title without geometry", 1, WL_SHOW_ALLDESKS, 1, "1: Work"},
		{"unnamed desk", 3, WL_DEFAULT_FLAGS, 1, "Desk: 3\tGeometry"},
		{"unnamed desk title", 3, WL_DEFAULT_FLAGS | WL_NO_NUM_IN_DESK_TITLE, 0, "Desk: 3"},
		{"a long name is not cut", 7, WL_DEFAULT_FLAGS, 1, far_title.c_str()},
	};
	for (const TitleCase &c : cases)
	{
		char *t = get_desk_title(c.desk, c.flags, c.is_top);

		EXPECT_STREQ(t, c.title) << c.what;
		free(t);
	}
	Scr.Desktops = nullptr;
}

// Windows named by class, resource and names, sorted by each function and by its reverse.
TEST(WindowListSorts, KeysInOrderWithoutCase)
{
	struct Named
	{
		const char *res_class, *res_name, *name, *icon;
	};
	const Named named[] = {
		{"XTerm", "xterm", "beta", "z"},
		{"xterm", "xterm", "Alpha", "y"},
		{"XLogo", "xlogo", "gamma", "x"},
		{"XTerm", "uxterm", "delta", "w"},
	};
	std::vector<TarqWindow> store(4);
	std::vector<const TarqWindow *> list;

	for (size_t i = 0; i < store.size(); i++)
	{
		memset(&store[i], 0, sizeof(TarqWindow));
		store[i].class_.res_class = (char *)named[i].res_class;
		store[i].class_.res_name = (char *)named[i].res_name;
		store[i].visible_name = (char *)named[i].name;
		store[i].visible_icon_name = (char *)named[i].icon;
		list.push_back(&store[i]);
	}
	auto sorted = [&](int (*cmp)(const TarqWindow **, const TarqWindow **), bool reverse) {
		std::vector<const TarqWindow *> l = list;

		windowlist_set_compare(cmp);
		std::sort(l.begin(), l.end(), [&](const TarqWindow *a, const TarqWindow *b) {
			return (reverse ? compareReverse(&a, &b) : cmp(&a, &b)) < 0;
		});
		std::string out;
		for (const TarqWindow *t : l)
		{
			out += std::string(t->visible_name) + " ";
		}
		return out;
	};
	EXPECT_EQ(sorted(visibleCompare, false), "Alpha beta delta gamma ");
	EXPECT_EQ(sorted(visibleCompare, true), "gamma delta beta Alpha ");
	EXPECT_EQ(sorted(iconCompare, false), "delta gamma Alpha beta ");
	EXPECT_EQ(sorted(classCompare, false), "gamma Alpha beta delta ");
	EXPECT_EQ(sorted(classIconCompare, false), "gamma delta Alpha beta ");
	EXPECT_EQ(sorted(resourceCompare, false), "gamma delta Alpha beta ");
	EXPECT_EQ(sorted(resourceCompare, true), "beta Alpha delta gamma ");
	EXPECT_EQ(sorted(resourceIconCompare, false), "gamma delta Alpha beta ");
}

struct OrderCase
{
	const char *what;
	int focus; // index into the list, -1: no focus
	unsigned long flags;
	int current_at_end;
	int iconified_at_end;
	const char *order;
};

// Five managed windows in list order; the second and the fifth are iconified.
TEST(WindowListOrder, FromTheFocusedWindowAroundTheList)
{
	const char *const names[] = {"delta", "alpha", "echo", "bravo", "charlie"};
	const OrderCase cases[] = {
		{"from the focused window", 2, 0, 0, 0, "echo bravo charlie delta alpha"},
		{"without focus from the first", -1, 0, 0, 0, "delta alpha echo bravo charlie"},
		{"focused window last", 2, 0, 1, 0, "bravo charlie delta alpha echo"},
		{"focused last window: from the first", 4, 0, 1, 0, "delta alpha echo bravo charlie"},
		{"reversed", 2, WL_SORT_REVERSE, 0, 0, "alpha delta charlie bravo echo"},
		{"iconified after the others", 2, 0, 0, 1, "echo bravo delta charlie alpha"},
		{"iconified after the others, focused very last", 2, 0, 1, 1, "bravo delta charlie alpha echo"},
		{"reversing wins over iconified at end", 2, WL_SORT_REVERSE, 0, 1, "alpha delta charlie bravo echo"},
		{"alphabetic", 2, WL_SHOW_ALPHABETIC, 0, 0, "alpha bravo charlie delta echo"},
		{"alphabetic reversed", 2, WL_SHOW_ALPHABETIC | WL_SORT_REVERSE, 0, 0, "echo delta charlie bravo alpha"},
	};
	std::vector<TarqWindow> store(5);

	for (size_t i = 0; i < store.size(); i++)
	{
		memset(&store[i], 0, sizeof(TarqWindow));
		store[i].visible_name = (char *)names[i];
		store[i].flags.is_iconified = (i == 1 || i == 4);
		store[i].next = (i + 1 < store.size()) ? &store[i + 1] : nullptr;
	}
	TarqWindow *saved = Scr.TarqRoot.next;
	Scr.TarqRoot.next = &store[0];
	for (const OrderCase &c : cases)
	{
		TarqWindow *focus = c.focus >= 0 ? &store[(size_t)c.focus] : nullptr;
		std::string got;

		for (TarqWindow *t : windowlist_order(focus, c.flags, c.current_at_end, c.iconified_at_end))
		{
			got += std::string(got.empty() ? "" : " ") + t->visible_name;
		}
		EXPECT_EQ(got, c.order) << c.what;
	}
	Scr.TarqRoot.next = saved;
}

} // namespace
