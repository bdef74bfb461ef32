// The choice of a _NET_WM_ICON entry by size: nearest wins, the first of equals, and only entries that fit whole.
#include <gtest/gtest.h>

#include <vector>

#include "ewmh_icons.h"

namespace {

// An icon list made of entries; an entry's pixel count may be cut short to make a truncated list.
struct Entry
{
	CARD32 w;
	CARD32 h;
	long pixels; // -1: w * h
};

std::vector<CARD32> make_list(const std::vector<Entry> &entries)
{
	std::vector<CARD32> list;
	for (const Entry &e : entries)
	{
		list.push_back(e.w);
		list.push_back(e.h);
		long n = e.pixels < 0 ? (long)e.w * (long)e.h : e.pixels;
		list.insert(list.end(), (size_t)n, 0xff00ff00u);
	}
	return list;
}

struct Case
{
	const char *what;
	std::vector<Entry> entries;
	int wanted_w;
	int wanted_h;
	int start; // expected pixel index of the chosen entry, 0 when none
	int w;
	int h;
};

TEST(IconChoice, NearestWholeEntry)
{
	const std::vector<Case> cases = {
		{"mini icon of three sizes", {{16, 16, -1}, {32, 32, -1}, {48, 48, -1}}, 16, 16, 2, 16, 16},
		{"icon of three sizes", {{16, 16, -1}, {32, 32, -1}, {48, 48, -1}}, 56, 56, 2 + 258 + 1026, 48, 48},
		{"only a large entry", {{128, 128, -1}}, 16, 16, 2, 128, 128},
		{"tie: the first wins", {{10, 10, -1}, {22, 22, -1}}, 16, 16, 2, 10, 10},
		{"tie the other way round", {{22, 22, -1}, {10, 10, -1}}, 16, 16, 2, 22, 22},
		{"truncated last entry is never taken", {{48, 48, -1}, {16, 16, 255}}, 16, 16, 2, 48, 48},
		{"only a truncated entry", {{16, 16, 100}}, 16, 16, 0, 0, 0},
		{"an empty entry ends the walk", {{0, 0, 0}, {16, 16, -1}}, 16, 16, 0, 0, 0},
		// the 32-bit product of 65537 x 65535 wraps to -1: it must not pass for an entry that fits
		{"product beyond 32 bits", {{65537, 65535, 4}, {16, 16, -1}}, 16, 16, 0, 0, 0},
		{"65536 x 65536 in a short list", {{65536, 65536, 3}}, 16, 16, 0, 0, 0},
		{"header only", {{16, 16, 0}}, 16, 16, 0, 0, 0},
		// sides near 2^32: their product does not fit in 64 bits either
		{"product beyond 64 bits", {{0xffff8000u, 0xffffffffu, 4}, {16, 16, -1}}, 16, 16, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		std::vector<CARD32> list = make_list(c.entries);
		int start = -1;
		int w = -1;
		int h = -1;
		extract_wm_icon(list.data(), (int)(list.size() * 4), c.wanted_w, c.wanted_h, &start, &w, &h);
		EXPECT_EQ(start, c.start) << c.what;
		EXPECT_EQ(w, c.w) << c.what;
		EXPECT_EQ(h, c.h) << c.what;
	}
}

// Sizes that are no whole number of items, or too short for one header, choose nothing.
TEST(IconChoice, ShortLists)
{
	const CARD32 one_pixel[] = {1, 1, 0xffffffffu};
	const struct
	{
		int size;
		int w;
	} cases[] = {{0, 0}, {4, 0}, {8, 0}, {11, 0}, {12, 1}};
	for (const auto &c : cases)
	{
		int start = -1;
		int w = -1;
		int h = -1;
		extract_wm_icon(one_pixel, c.size, 16, 16, &start, &w, &h);
		EXPECT_EQ(w, c.w) << "size " << c.size;
		EXPECT_EQ(start, c.w ? 2 : 0) << "size " << c.size;
	}
	int start = -1, w = -1, h = -1;
	extract_wm_icon(nullptr, 100, 16, 16, &start, &w, &h);
	EXPECT_EQ(w, 0);
}

} // namespace
