// Task bar arithmetic without X: slot widths, row layout, hit tests, radio states, the item list and item numbers.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "TarqTaskBar.h"

namespace {

struct ArrayFixture : ::testing::Test
{
	ButtonArray a;
	void SetUp() override
	{
		NRows = 1;
		RowHeight = 21;
		button_width = 180;
		StartAndLaunchButtonsWidth = 0;
		InitArray(&a, 0, 0, 1280, 21, 180);
	}
	void TearDown() override
	{
		FreeAllButtons(&a);
	}
	void add(int n, int count_from = 0)
	{
		for (int i = 0; i < n; i++)
			AddButton(&a, "w", nullptr, 0, count_from + i, 0);
	}
};

TEST_F(ArrayFixture, SlotWidthFollowsCountRowsAndLimits)
{
	struct Case
	{
		const char *name;
		int w, rows, count, bwidth, expect;
	} cases[] = {
		{"no buttons: the whole width, lowered to ButtonWidth", 1280, 1, 0, 180, 180},
		{"no buttons, wide ButtonWidth", 1000, 1, 0, 5000, 1000},
		{"one row: w / count", 1280, 1, 10, 180, 128},
		{"one row, few buttons: lowered to ButtonWidth", 1280, 1, 3, 180, 180},
		{"two rows: w / (count / rows + 1)", 1000, 2, 9, 500, 200},
		{"three rows, count below rows", 900, 3, 2, 1000, 900},
		{"many buttons: raised to 32", 1280, 1, 100, 180, 32},
		{"ButtonWidth below 32 still gives 32", 1280, 1, 2, 10, 32},
	};
	for (const Case &c : cases)
	{
		FreeAllButtons(&a);
		InitArray(&a, 0, 0, c.w, 21, 0);
		NRows = c.rows;
		button_width = c.bwidth;
		add(c.count);
		ArrangeButtonArray(&a);
		EXPECT_EQ(a.tw, c.expect) << c.name;
	}
}

TEST_F(ArrayFixture, RowsWrapUpToNRowsThenRunPastTheEdge)
{
	// 120 pixels, slots of 32 (120 / (7 / 2 + 1) = 30, raised): three fit in row 1, row 2 takes the rest.
	InitArray(&a, 10, 0, 120, 21, 0);
	NRows = 2;
	button_width = 40;
	add(7);
	ASSERT_EQ(a.tw, 32);
	struct
	{
		int n, x, y;
	} expect[] = {{0, 10, 0}, {1, 42, 0}, {2, 74, 0}, {3, 10, 23}, {4, 42, 23}, {5, 74, 23}, {6, 106, 23}};
	for (auto &e : expect)
	{
		int x, y;
		ButtonCoordinates(&a, e.n, &x, &y);
		EXPECT_EQ(x, e.x) << "button " << e.n;
		EXPECT_EQ(y, e.y) << "button " << e.n;
	}
	// The hit test follows the same layout.
	EXPECT_EQ(WhichButton(&a, 15, 30), 3);
	EXPECT_EQ(WhichButton(&a, 110, 30), 6);
	EXPECT_EQ(WhichButton(&a, 110, 5), -1);
}

TEST_F(ArrayFixture, HitReachesTwMinusThreeThenAGap)
{
	add(3);
	ASSERT_EQ(a.tw, 180);
	struct
	{
		int x, y, expect;
	} cases[] = {
		{0, 0, 0}, {177, 10, 0}, {178, 10, -1}, {179, 10, -1}, {180, 10, 1},
		{357, 21, 1}, {357, 22, -1}, {360, 5, 2}, {600, 5, -1}, {-1, 5, -1},
	};
	for (auto &c : cases)
		EXPECT_EQ(WhichButton(&a, c.x, c.y), c.expect) << c.x << "," << c.y;
	int bx = -7, by = -7, trunc = -7;
	char *name = (char *)"unchanged";
	EXPECT_EQ(LocateButton(&a, 181, 3, &bx, &by, &name, &trunc), 1);
	EXPECT_EQ(bx, 180);
	EXPECT_EQ(by, 0);
	EXPECT_STREQ(name, "w");
	// Left of the array nothing is touched.
	FreeAllButtons(&a);
	InitArray(&a, 50, 0, 100, 21, 40);
	bx = -7;
	EXPECT_EQ(LocateButton(&a, 10, 3, &bx, &by, &name, &trunc), -1);
	EXPECT_EQ(bx, -7);
}

TEST_F(ArrayFixture, RadioStatesRemovalAndMarks)
{
	add(3);
	RadioButton(&a, 1, 2);
	UpdateButton(&a, 2, nullptr, 1);
	EXPECT_EQ(find_n(&a, 1)->state, 2);
	EXPECT_EQ(find_n(&a, 2)->state, 1);
	RadioButton(&a, 0, 1);
	EXPECT_EQ(find_n(&a, 0)->state, 1);
	EXPECT_EQ(find_n(&a, 1)->state, 0);
	EXPECT_EQ(find_n(&a, 2)->state, 0);
	RadioButton(&a, -1, 0);
	for (Button *b = a.head; b; b = b->next)
		EXPECT_EQ(b->state, 0);

	for (Button *b = a.head; b; b = b->next)
	{
		b->needsupdate = 0;
		b->marks_seen = a.marks;
	}
	RemoveButton(&a, 0);
	EXPECT_EQ(a.count, 2);
	EXPECT_EQ(a.tw, 180);
	for (Button *b = a.head; b; b = b->next)
		EXPECT_TRUE(ButtonNeedsUpdate(&a, b)) << "remaining buttons are redrawn in their new places";
	RemoveButton(&a, 42);
	EXPECT_EQ(a.count, 2);
	EXPECT_EQ(UpdateButton(&a, 42, "x", 1), -1);
	EXPECT_EQ(find_n(&a, -1), nullptr);
	EXPECT_EQ(ButtonNew(nullptr, nullptr, 0, 0), nullptr);
}

// The focus moving among buttons added lit, pressed by an update, removed while lit and sharing a number: each
// change leaves the states a walk over every button would, and marks for redrawing exactly the buttons of the
// new number and those it turned back to 0.
TEST_F(ArrayFixture, RadioMarksOnlyWhatChanges)
{
	add(4);
	AddButton(&a, "lit from the start", nullptr, 1, 4, 0);
	AddButton(&a, "a second of number 2", nullptr, 0, 2, 0);
	auto states = [this] {
		std::string s;
		for (Button *b = a.head; b; b = b->next)
			s += (char)('0' + b->state);
		return s;
	};
	auto marked = [this] {
		std::string s;
		for (Button *b = a.head; b; b = b->next)
		{
			s += b->needsupdate ? 'x' : '.';
			b->needsupdate = 0;
		}
		return s;
	};
	marked();
	struct Step
	{
		const char *what;
		int butnum, state, pressed; // pressed: a number UpdateButton presses before the focus change (-1 none)
		const char *states, *marked;
	} steps[] = {
		{"focus on 1 takes the lit 4 back to 0", 1, 2, -1, "020000", ".x..x."},
		{"focus on 2 reaches both buttons of 2", 2, 2, -1, "002002", ".xx..x"},
		{"focus on 2 again marks only its own", 2, 2, -1, "002002", "..x..x"},
		{"a pressed 3 goes back to 0 with the focus", 0, 2, 3, "200000", "x.xx.x"},
		{"no focus", -1, 0, -1, "000000", "x....."},
		{"no focus again marks nothing", -1, 0, -1, "000000", "......"},
	};
	for (const Step &s : steps)
	{
		if (s.pressed >= 0)
			UpdateButton(&a, s.pressed, nullptr, 1);
		RadioButton(&a, s.butnum, s.state);
		EXPECT_EQ(states(), s.states) << s.what;
		EXPECT_EQ(marked(), s.marked) << s.what;
	}
	// a lit button removed is no longer looked at
	RadioButton(&a, 3, 2);
	RemoveButton(&a, 3);
	UpdateButton(&a, 1, nullptr, 1);
	RadioButton(&a, -1, 0);
	EXPECT_EQ(states(), "00000");
}

uint32_t no_flags[CWF_WORDS];

TEST(ItemList, DeletionKeepsTheTailAndOrder)
{
	List l;
	InitList(&l);
	AddItem(&l, 0x100, no_flags, 0, 0);
	AddItem(&l, 0x200, no_flags, 0, 1);
	AddItem(&l, 0x300, no_flags, 0, 2);
	EXPECT_EQ(DeleteItem(&l, 0x300), 2);
	EXPECT_EQ(l.tail->id, 0x200);
	AddItem(&l, 0x400, no_flags, 0, 3);
	EXPECT_EQ(l.head->next->next->id, 0x400);
	EXPECT_EQ(DeleteItem(&l, 0x999), -1);
	EXPECT_EQ(DeleteItem(&l, 0x100), 0);
	EXPECT_EQ(DeleteItem(&l, 0x200), 1);
	EXPECT_EQ(DeleteItem(&l, 0x400), 3);
	EXPECT_EQ(l.head, nullptr);
	EXPECT_EQ(l.tail, nullptr);
	EXPECT_EQ(ItemCount(&l), 0);
	EXPECT_EQ(DeleteItem(&l, 0x100), -1);
	AddItem(&l, 0x500, no_flags, 0, 4);
	EXPECT_EQ(l.head, l.tail);
	// Lookups by number answer for the oldest item holding it.
	AddItem(&l, 0x600, no_flags, 0, 4);
	EXPECT_EQ(ItemID(&l, 4), 0x500);
	EXPECT_EQ(UpdateItemName(&l, 0x600, "a much longer name than before"), 4);
	EXPECT_EQ(UpdateItemName(&l, 0x600, nullptr), 4);
	EXPECT_STREQ(l.tail->name, "a much longer name than before");
	FreeList(&l);
	EXPECT_EQ(ItemCount(&l), 0);
}

TEST(ItemList, IconStickinessCountsOnlyWhenIconified)
{
	List l;
	InitList(&l);
	uint32_t f[CWF_WORDS] = {};
	cwf_set(f, CWF_IS_ICON_STICKY_ACROSS_DESKS, 1);
	AddItem(&l, 1, f, 0, 0);
	uint32_t g[CWF_WORDS] = {};
	cwf_set(g, CWF_IS_STICKY_ACROSS_DESKS, 1);
	AddItem(&l, 2, g, 0, 1);
	EXPECT_EQ(IsItemIndexSticky(&l, 0), 0);
	EXPECT_EQ(UpdateItemIconifiedFlag(&l, 1, 5), 0);
	EXPECT_EQ(IsItemIndexIconified(&l, 0), 1);
	EXPECT_EQ(IsItemIndexSticky(&l, 0), 1);
	EXPECT_EQ(IsItemIndexSticky(&l, 1), 1);
	EXPECT_EQ(IsItemIndexSticky(&l, 7), -1);
	UpdateItemIconifiedFlag(&l, 1, 0);
	EXPECT_EQ(IsItemIndexSticky(&l, 0), 0);
	EXPECT_EQ(UpdateItemIconifiedFlag(&l, 9, 1), -1);
	TarqPicture p = {};
	p.picture = 5;
	p.width = 16;
	UpdateItemPicture(&l, 0, &p);
	EXPECT_EQ(GetItemPicture(&l, 0)->picture, 5u);
	UpdateItemPicture(&l, 0, nullptr);
	EXPECT_EQ(GetItemPicture(&l, 0)->picture, 0u);
	EXPECT_EQ(GetItemPicture(&l, 0)->width, 0u);
	FreeList(&l);
}

// Items and buttons come and go in a random order, with numbers held twice as after the counter wrapped: every lookup
// by window and by number answers as a walk of the list in its order would, and the order itself is kept.
TEST(ItemList, LookupsAnswerAsTheListInItsOrderThroughAdditionsAndRemovals)
{
	struct Model
	{
		long id;
		int number;
	};
	List l;
	InitList(&l);
	ButtonArray a;
	InitArray(&a, 0, 0, 1280, 21, 180);
	std::vector<Model> items;                       // in creation order
	std::vector<std::pair<int, std::string>> shown; // buttons: number and title, in array order
	unsigned seed = 12345;
	auto next = [&seed](unsigned n) {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 16) % n;
	};
	long next_id = 0x400000;
	for (int step = 0; step < 4000; step++)
	{
		unsigned op = next(10);
		if (op < 5 || items.empty())
		{
			// numbers from a small range, so that some are held by two items and two buttons at once
			int number = (int)next(300);
			long id = next_id++;
			AddItem(&l, id, no_flags, 0, number);
			items.push_back({id, number});
			std::string title = "t" + std::to_string(step);
			AddButton(&a, title.c_str(), nullptr, 0, number, 0);
			shown.push_back({number, title});
		}
		else if (op < 8)
		{
			size_t k = next((unsigned)items.size());
			Model gone = items[k];
			items.erase(items.begin() + (long)k);
			ASSERT_EQ(DeleteItem(&l, gone.id), gone.number) << "step " << step;
			RemoveButton(&a, gone.number);
			for (size_t j = 0; j < shown.size(); j++)
				if (shown[j].first == gone.number)
				{
					shown.erase(shown.begin() + (long)j);
					break;
				}
		}
		else
		{
			// a window gone already, or never there
			EXPECT_EQ(DeleteItem(&l, 0x100 + (long)next(50)), -1);
			EXPECT_EQ(FindItem(&l, next_id + 5), -1);
		}
		ASSERT_EQ(ItemCount(&l), (int)items.size());
		ASSERT_EQ(a.count, (int)shown.size());
		for (int probe = 0; probe < 3 && !items.empty(); probe++)
		{
			const Model &m = items[next((unsigned)items.size())];
			ASSERT_EQ(FindItem(&l, m.id), m.number) << "step " << step;
			long oldest = -1;
			for (const Model &o : items)
				if (o.number == m.number)
				{
					oldest = o.id;
					break;
				}
			ASSERT_EQ(ItemID(&l, m.number), oldest) << "step " << step;
			const char *first = nullptr;
			for (auto &b : shown)
				if (b.first == m.number)
				{
					first = b.second.c_str();
					break;
				}
			Button *b = find_n(&a, m.number);
			ASSERT_EQ(b == nullptr, first == nullptr) << "step " << step;
			if (b)
			{
				ASSERT_STREQ(b->title, first) << "step " << step;
			}
		}
	}
	// the lists run both ways in the model's order, and their ends are right
	size_t k = 0;
	for (Item *t = l.head; t; t = t->next, k++)
	{
		ASSERT_LT(k, items.size());
		EXPECT_EQ(t->id, items[k].id);
		EXPECT_EQ(t->prev ? t->prev->next : l.head, t);
	}
	EXPECT_EQ(k, items.size());
	EXPECT_EQ(l.tail ? l.tail->id : -1, items.empty() ? -1 : items.back().id);
	k = 0;
	for (Button *b = a.head; b; b = b->next, k++)
	{
		ASSERT_LT(k, shown.size());
		EXPECT_EQ(b->title, shown[k].second);
		EXPECT_EQ(b->prev ? b->prev->next : a.head, b);
	}
	EXPECT_EQ(k, shown.size());
	// a button added now goes after the last one
	AddButton(&a, "last", nullptr, 0, 7777, 0);
	EXPECT_STREQ(a.tail->title, "last");
	EXPECT_EQ(find_n(&a, 7777), a.tail);
	FreeList(&l);
	FreeAllButtons(&a);
	EXPECT_EQ(find_n(&a, 7777), nullptr);
	EXPECT_EQ(FindItem(&l, items.empty() ? 0 : items[0].id), -1);
}

// A window configuration packet body for a client window.
std::vector<unsigned long> add_window_body(unsigned long w)
{
	std::vector<unsigned long> body(CWP_BODY_BYTES / 8, 0);
	body[0] = w;
	body[CWP_FRAME_WIDTH / 8] = 100;
	body[CWP_FRAME_HEIGHT / 8] = 100;
	return body;
}

// The task bar's add-window packet for each window in turn, as the window manager sends them.
static void add_windows(std::initializer_list<unsigned long> ids)
{
	for (unsigned long id : ids)
	{
		auto body = add_window_body(id);
		ProcessMessage(M_ADD_WINDOW, body.data(), (int)body.size());
	}
}

TEST(ItemNumbers, WrapAfter10000AndSkipNumbersInUse)
{
	InitList(&windows);
	InitArray(&buttons, 0, 0, 1000, 21, 180);
	AddItem(&windows, 0x10, no_flags, 0, 0);
	AddItem(&windows, 0x11, no_flags, 0, 1);
	Count = 9999;
	add_windows({0x20, 0x21, 0x22});
	EXPECT_EQ(FindItem(&windows, 0x20), 9999);
	EXPECT_EQ(FindItem(&windows, 0x21), 10000);
	EXPECT_EQ(FindItem(&windows, 0x22), 2) << "0 and 1 are still held after the wrap";
	FreeList(&windows);

	// More windows than numbers: with every number held a new window takes the one after the counter's, and a
	// number given up is found again.
	for (int n = 0; n <= 10000; n++)
		AddItem(&windows, 0x1000 + n, no_flags, 0, n);
	Count = 9999;
	add_windows({0x30, 0x31, 0x32});
	EXPECT_EQ(FindItem(&windows, 0x30), 10000);
	EXPECT_EQ(FindItem(&windows, 0x31), 0);
	EXPECT_EQ(FindItem(&windows, 0x32), 1);
	EXPECT_EQ(DeleteItem(&windows, 0x1000 + 7), 7);
	add_windows({0x33});
	EXPECT_EQ(FindItem(&windows, 0x33), 7);
	add_windows({0x34});
	EXPECT_EQ(FindItem(&windows, 0x34), 9) << "7 is held again, the counter went on from 8";
	FreeList(&windows);
	FreeAllButtons(&buttons);
	Count = 0;
}

TEST(UpdateString, NullKeepsTheStoredText)
{
	char *s = nullptr;
	UpdateString(&s, "first");
	UpdateString(&s, nullptr);
	EXPECT_STREQ(s, "first");
	UpdateString(&s, "a longer second text");
	EXPECT_STREQ(s, "a longer second text");
	free(s);
}

} // namespace
