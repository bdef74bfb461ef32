// Pager layout arithmetic (grid, hints, sizes, miniature rectangles) and scroll flow control, without X.
#include <gtest/gtest.h>

#include <string.h>

#include <climits>
#include <unistd.h>

#include <string>
#include <vector>

#include "fake_wm.h"
#include "pager_layout.h"

// The descriptor pair the scroll flow control writes its commands to.
int fd[2] = {-1, -1};
void do_scroll(int sx, int sy, int do_send_message, int is_message_recieved);
void HandleScrollDone(void);

namespace {

// In rows and columns, -1 leaves the number unset; a want_w or want_h of 0 asks for no size, so
// the scale decides.
struct LayoutCase
{
	const char *what;
	int ndesks, rows, columns, label_h, vscale, want_w, want_h;
	int want_rows, want_columns, window_w, window_h, desk_w, desk_h;
};

// Worked numbers: at scale 32 a desk is 3840 / 32 = 120 pixels plus one line between each pair of
// its 3 pages, so 122. Four desks in a row add 3 separators: 4 * 122 + 3 = 491. An asked width of
// 300 leaves 74 per desk (72 for pages, 2 for lines), so the window shrinks to 4 * 74 + 3 = 299.
TEST(PagerLayout, GridHintsAndSizes)
{
	// A 1280x1024 screen, 3x3 pages: a desk of 3840x3072 pixels.
	const LayoutCase cases[] = {
		{"4 desks, scale 32", 4, -1, -1, 0, 32, 0, 0, 1, 4, 491, 98, 122, 98},
		{"Columns 3", 4, -1, 3, 0, 32, 0, 0, 2, 3, 368, 197, 122, 98},
		{"one desk at scale 16", 1, -1, -1, 0, 16, 0, 0, 1, 1, 242, 194, 242, 194},
		{"300x100 asked on 4 desks", 4, -1, -1, 0, 32, 300, 100, 1, 4, 299, 98, 74, 98},
		{"2 desks resized to 301x100", 2, 1, 2, 0, 32, 301, 100, 1, 2, 299, 98, 149, 98},
		{"one desk with labels", 1, -1, -1, 15, 32, 0, 0, 1, 1, 122, 113, 122, 98},
		{"Rows 0", 4, 0, -1, 0, 32, 0, 0, 1, 4, 491, 98, 122, 98},
		{"Rows 3 Columns 1 too few", 4, 3, 1, 0, 32, 0, 0, 4, 1, 122, 395, 122, 98},
	};
	for (const LayoutCase &c : cases)
	{
		PagerLayoutIn in = {c.ndesks, c.rows, c.columns, c.label_h, 3, 3, 3840, 3072, (unsigned)c.vscale, c.want_w,
			c.want_h};
		PagerLayout out;
		pager_layout(&in, &out);
		EXPECT_EQ(out.rows, c.want_rows) << c.what;
		EXPECT_EQ(out.columns, c.want_columns) << c.what;
		EXPECT_EQ(out.window_w, c.window_w) << c.what;
		EXPECT_EQ(out.window_h, c.window_h) << c.what;
		EXPECT_EQ(out.desk_w, c.desk_w) << c.what;
		EXPECT_EQ(out.desk_h, c.desk_h) << c.what;
	}
	// The increments keep pages whole: one step widens each of the 12 page columns by a pixel, and
	// the base is the lines alone, 4 * 2 + 3 = 11. The unasked size fits this: 11 + 40 * 12 = 491.
	PagerLayoutIn in = {4, -1, -1, 0, 3, 3, 3840, 3072, 32, 0, 0};
	PagerLayout out;
	pager_layout(&in, &out);
	EXPECT_EQ(out.width_inc, 12);
	EXPECT_EQ(out.height_inc, 3);
	EXPECT_EQ(out.base_width, 11);
	EXPECT_EQ(out.base_height, 2);
}

// The start rounds down and the end rounds up: at view 1280 a page runs from 40.7 to 81.3, giving
// position 40 and size 42. Results thinner than 3 pixels are widened to 3.
TEST(PagerLayout, MiniatureAxis)
{
	struct Case
	{
		const char *what;
		int view, pos, size, win;
		int want_pos, want_size;
	} cases[] = {
		{"one page in a 122 wide desk", 0, 0, 1280, 122, 0, 41},
		{"whole desk", 0, 0, 3840, 122, 0, 122},
		{"viewport offset", 1280, 0, 1280, 122, 40, 42},
		{"one pixel at a page's right edge stays in its page", 0, 1279, 1, 122, 37, 3},
		{"one pixel at the left", 0, 0, 1, 122, 0, 3},
		{"wider than a page and thin in the view is widened, not moved", 0, 1270, 20, 12, 3, 3},
	};
	for (const Case &c : cases)
	{
		int p, s;
		pager_calc_axis(c.view, c.pos, c.size, 3840, 1280, c.win, 3, &p, &s);
		EXPECT_EQ(p, c.want_pos) << c.what;
		EXPECT_EQ(s, c.want_size) << c.what;
	}
}

// A client's window may give any place and size an int holds (extreme size hints, a frame moved far off the
// desk): the miniature is placed without overflow, shows what part of the desk the window covers, and stays in
// a band around the desk window that fits an X request.
TEST(PagerLayout, MiniatureAxisOfExtremeGeometry)
{
	enum Shows
	{
		LEFT_OF_DESK,
		RIGHT_OF_DESK,
		WHOLE_DESK,
		ON_DESK
	};
	struct Case
	{
		const char *what;
		int view, pos, size, vsize, page, win;
		Shows shows;
	} cases[] = {
		{"far right", 0, INT_MAX - 10, 10, 3840, 1280, 122, RIGHT_OF_DESK},
		{"far left", 0, INT_MIN + 1, 10, 3840, 1280, 122, LEFT_OF_DESK},
		{"viewport and place add past an int", INT_MAX, INT_MAX, 100, 3840, 1280, 122, RIGHT_OF_DESK},
		{"as wide as an int", 0, 0, INT_MAX, 3840, 1280, 122, WHOLE_DESK},
		{"from far left to far right", 0, INT_MIN / 2, INT_MAX, 3840, 1280, 122, WHOLE_DESK},
		{"the widest pager window", 0, 1000, 100, 3840, 1280, 65535, ON_DESK},
		{"as wide as an int on the widest pager", INT_MIN, INT_MAX, INT_MAX, 3840, 1280, 65535, WHOLE_DESK},
		{"a desk of one pixel", 0, 5, 5, 1, 1, 122, RIGHT_OF_DESK},
	};
	for (const Case &c : cases)
	{
		// The size starts at -7 so that a call that leaves it unwritten fails the minimum size
		// check.
		int p = -7, s = -7;
		pager_calc_axis(c.view, c.pos, c.size, c.vsize, c.page, c.win, 3, &p, &s);
		long long band = (long long)c.win + 3 + 1;
		// The sum is taken in long long so that a wrong, huge result fails the check instead of
		// overflowing an int.
		long long end = (long long)p + s;
		EXPECT_GE(s, 3) << c.what;
		EXPECT_GE(p, -band) << c.what;
		EXPECT_LE(end, c.win + band + 3) << c.what;
		switch (c.shows)
		{
		case LEFT_OF_DESK:
			EXPECT_LE(end, 0) << c.what;
			break;
		case RIGHT_OF_DESK:
			EXPECT_GE(p, c.win) << c.what;
			break;
		case WHOLE_DESK:
			EXPECT_LE(p, 0) << c.what;
			EXPECT_GE(end, c.win) << c.what;
			break;
		case ON_DESK:
			EXPECT_GT(p, 0) << c.what;
			EXPECT_LT(end, c.win) << c.what;
			break;
		}
	}
	// the viewport's place in the desk window, forward and back
	EXPECT_EQ(pager_map(INT_MAX, 122, 2, 3840, 1280), 32767);
	// Results are limited to the signed 16-bit range, which is what X protocol coordinates hold.
	EXPECT_EQ(pager_map(INT_MIN, 122, 2, 3840, 1280), -32768);
}

// The texts of the command frames written so far.
std::vector<std::string> frames(int rfd)
{
	std::vector<std::string> got;
	for (;;)
	{
		// The zero timeout only collects what is already in the pipe, so an empty result means
		// nothing was sent.
		struct pollfd pfd = {rfd, POLLIN, 0};
		if (poll(&pfd, 1, 0) <= 0)
		{
			return got;
		}
		// A frame is two longs, the second being the text length, then the text without a
		// terminator, then one more long. All of it must be read, or the next frame would start at
		// the wrong place.
		unsigned long head[2];
		if (!fakewm::read_exact(rfd, (char *)head, sizeof(head), 1000))
		{
			return got;
		}
		std::string text(head[1], '\0');
		unsigned long cont;
		if (!fakewm::read_exact(rfd, text.data(), text.size(), 1000) ||
			!fakewm::read_exact(rfd, (char *)&cont, sizeof(cont), 1000))
		{
			return got;
		}
		got.push_back(text);
	}
}

TEST(PagerScroll, OneRequestInFlightDistancesAddUp)
{
	int p[2];
	ASSERT_EQ(pipe(p), 0);
	// Commands go out through fd[0], so it takes the pipe's write end.
	fd[0] = p[1];
	using V = std::vector<std::string>;
	// The first step goes out at once; the next two wait and are summed, 20 + 30 = 50, until the
	// reply.
	do_scroll(10, 0, 0, 0);
	do_scroll(20, 0, 0, 0);
	do_scroll(30, 0, 0, 0);
	EXPECT_EQ(frames(p[0]), (V{"Scroll 10p 0p", "Send_Reply ScrollDone"}));
	HandleScrollDone();
	EXPECT_EQ(frames(p[0]), (V{"Scroll 50p 0p", "Send_Reply ScrollDone"}));
	HandleScrollDone();
	EXPECT_EQ(frames(p[0]), V{}) << "a reply with nothing pending sends nothing";
	// One reply more than there were requests.
	HandleScrollDone();
	do_scroll(0, 0, 0, 0);
	EXPECT_EQ(frames(p[0]), V{}) << "a step of nothing sends nothing";
	do_scroll(5, -7, 0, 0);
	EXPECT_EQ(frames(p[0]), (V{"Scroll 5p -7p", "Send_Reply ScrollDone"}))
		<< "stray replies did not leave a negative count";
	do_scroll(3, 3, 0, 0);
	// The request for 5, -7 is still unanswered, so 3, 3 is held until the third argument forces
	// it out.
	do_scroll(0, 0, 1, 0);
	EXPECT_EQ(frames(p[0]), (V{"Scroll 3p 3p", "Send_Reply ScrollDone"})) << "a drag end sends without waiting";
	// Two requests are now unanswered; two replies bring the count back to zero, as it outlives
	// this test.
	HandleScrollDone();
	HandleScrollDone();
	close(p[0]);
	close(p[1]);
	fd[0] = -1;
}

} // namespace
