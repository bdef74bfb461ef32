// Window list parts in this process: item and button lists, row lookup, truncation, options and iconify packets.
#include <gtest/gtest.h>

#include <poll.h>
#include <string.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "TarqWinList.h"
#include "xserver.h"

namespace {

char module_prefix[] = "*TarqWinList";

// A configure packet body for window w.
std::vector<unsigned long> window_body(unsigned long w, long desk = 0, bool skip = false, bool suppressed = false)
{
	std::vector<unsigned long> body(CWP_BODY_BYTES / sizeof(unsigned long), 0);
	body[0] = w;
	memcpy((char *)body.data() + CWP_DESK, &desk, sizeof(desk));
	uint32_t *fl = (uint32_t *)((char *)body.data() + CWP_FLAGS);
	cwf_set(fl, CWF_DO_WINDOW_LIST_SKIP, skip ? 1 : 0);
	cwf_set(fl, CWF_IS_ICON_SUPPRESSED, suppressed ? 1 : 0);
	return body;
}

std::vector<unsigned long> name_body(unsigned long w, const std::string &text)
{
	std::vector<unsigned long> body(3 + text.size() / 8 + 1, 0);
	body[0] = w;
	memcpy(&body[3], text.data(), text.size());
	return body;
}

std::vector<long> item_ids()
{
	std::vector<long> ids;
	for (Item *t = windows.head; t; t = t->next)
		ids.push_back(t->id);
	return ids;
}

std::vector<std::string> button_titles()
{
	std::vector<std::string> titles;
	for (Button *b = buttons.head; b; b = b->next)
		titles.push_back(b->title ? b->title : "");
	return titles;
}

class WinListParts : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		ASSERT_NE(dpy, nullptr);
		tlib_init_graphics(dpy);
		screen = DefaultScreen(dpy);
		Root = RootWindow(dpy, screen);
		ButtonFont = TlocaleLoadFont(dpy, (char *)"fixed", module_prefix);
		ASSERT_NE(ButtonFont, nullptr);
		Module = module_prefix;
		Clength = (int)strlen(Module);
	}
	static void TearDownTestSuite()
	{
		TlocaleUnloadFont(dpy, ButtonFont);
		XCloseDisplay(dpy);
		dpy = nullptr;
	}
	void SetUp() override
	{
		ASSERT_EQ(pipe(fds_), 0);
		Tarq_fd[0] = fds_[1];
		UseSkipList = ShowCurrentDesk = UseIconNames = TruncateLeft = Follow = 0;
		CurrentDesk = 0;
		WindowState = 0;
		win = None;
		InitList(&windows);
		InitArray(&buttons, 0, 0, 100, 15, 2);
	}
	void TearDown() override
	{
		FreeList(&windows);
		FreeAllButtons(&buttons);
		close(fds_[0]);
		close(fds_[1]);
	}
	void add(unsigned long w, const std::string &name, bool skip = false)
	{
		std::vector<unsigned long> body = window_body(w, 0, skip);
		ProcessMessage(M_ADD_WINDOW, body.data(), (int)body.size());
		std::vector<unsigned long> nb = name_body(w, name);
		ProcessMessage(M_VISIBLE_NAME, nb.data(), (int)nb.size());
	}
	// The command texts the module wrote so far.
	std::vector<std::string> sent()
	{
		std::vector<std::string> texts;
		struct pollfd pfd = {fds_[0], POLLIN, 0};
		while (poll(&pfd, 1, 0) > 0)
		{
			unsigned long head[2];
			if (read(fds_[0], head, sizeof(head)) != (ssize_t)sizeof(head))
				break;
			std::string t(head[1], '\0');
			EXPECT_EQ(read(fds_[0], t.data(), head[1]), (ssize_t)head[1]);
			unsigned long cont;
			EXPECT_EQ(read(fds_[0], &cont, sizeof(cont)), (ssize_t)sizeof(cont));
			texts.push_back(t);
		}
		return texts;
	}
	int fds_[2];
};

TEST_F(WinListParts, ItemsAndButtonsReorderTogether)
{
	struct Case
	{
		int n, flip;
		std::vector<long> ids;
		std::vector<std::string> titles;
	} cases[] = {
		{2, 1, {3, 1, 2, 4}, {"C", "A", "B", "D"}},
		{2, 0, {3, 4, 1, 2}, {"C", "D", "A", "B"}},
		{3, 1, {4, 1, 2, 3}, {"D", "A", "B", "C"}},
		{0, 1, {1, 2, 3, 4}, {"A", "B", "C", "D"}},
		{4, 0, {1, 2, 3, 4}, {"A", "B", "C", "D"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE("n " + std::to_string(c.n) + " flip " + std::to_string(c.flip));
		FreeList(&windows);
		FreeAllButtons(&buttons);
		const char *names[] = {"A", "B", "C", "D"};
		for (int i = 0; i < 4; i++)
			add((unsigned long)(i + 1), names[i]);
		ReorderList(&windows, c.n, c.flip);
		ReorderButtons(&buttons, c.n, c.flip);
		EXPECT_EQ(item_ids(), c.ids);
		EXPECT_EQ(button_titles(), c.titles);
		// The tails stay right: a new window goes last in both lists.
		add(9, "E");
		EXPECT_EQ(item_ids().back(), 9);
		EXPECT_EQ(button_titles().back(), "E");
		EXPECT_EQ(FindItem(&windows, 9), 4);
	}
}

TEST_F(WinListParts, RowsCountOnlyVisibleButtons)
{
	UseSkipList = 1;
	for (int i = 0; i < 5; i++)
		add((unsigned long)(10 + i), std::string(1, (char)('a' + i)), i == 1 || i == 3);
	int pitch = buttons.h + 1;
	EXPECT_EQ(WhichButton(&buttons, 5, pitch + 2), 2);
	EXPECT_EQ(WhichButton(&buttons, 5, 3 * pitch + 2), -1);
	EXPECT_EQ(WhichButton(&buttons, 5, -3), 0) << "a y just above the column is row 0";
	EXPECT_EQ(WhichButton(&buttons, 101, 2), -1);
	EXPECT_EQ(ItemCountVisible(&windows), 3);
	EXPECT_EQ(FindItemVisible(&windows, 14), 2);
	add(20, "last");
	EXPECT_EQ(FindItemVisible(&windows, 20), 3);
	EXPECT_EQ(FindItemVisible(&windows, 99), -1);
}

TEST_F(WinListParts, DeletingKeepsHeadAndTail)
{
	add(1, "A");
	add(2, "B");
	EXPECT_EQ(DeleteItem(&windows, 7), -1);
	EXPECT_EQ(DeleteItem(&windows, 1), 0);
	EXPECT_EQ(DeleteItem(&windows, 2), 0);
	EXPECT_EQ(windows.head, nullptr);
	EXPECT_EQ(windows.tail, nullptr);
	EXPECT_EQ(ItemCount(&windows), 0);
}

TEST_F(WinListParts, TruncationKeepsOneByteOnTheRightAndMayEmptyOnTheLeft)
{
	AddButton(&buttons, "abcdefgh", nullptr, 1);
	Button *b = buttons.head;
	const char *text;
	// fixed is 6 pixels a character: offset 2 + 6 n + 2 * 2 + 2 fits in 30 for n = 3.
	EXPECT_EQ(TruncatedText(b, 2, 30, &text), 3);
	EXPECT_EQ(std::string(text, 3), "abc");
	EXPECT_EQ(TruncatedText(b, 2, 5, &text), 1);
	EXPECT_EQ(text[0], 'a');
	TruncateLeft = 1;
	EXPECT_EQ(TruncatedText(b, 2, 30, &text), 3);
	EXPECT_STREQ(text, "fgh");
	EXPECT_EQ(b->truncatewidth, 30);
	EXPECT_EQ(TruncatedText(b, 2, 5, &text), 0);
	EXPECT_STREQ(text, "");
	// A new title drops the cached start.
	UpdateButton(&buttons, 0, "0123456789", -1);
	EXPECT_EQ(b->truncatewidth, 0);
	EXPECT_EQ(TruncatedText(b, 2, 30, &text), 3);
	EXPECT_STREQ(text, "789");
	EXPECT_EQ(TruncatedText(b, 2, 100, &text), 10);
}

TEST_F(WinListParts, ColourOptionsFollowTheMarkers)
{
	ParseConfigLine((char *)"*TarqWinListIconFore red");
	ParseConfigLine((char *)"*TarqWinListFore blue");
	EXPECT_EQ(colorset[0], -1);
	EXPECT_EQ(colorset[1], -1);
	ParseConfigLine((char *)"*TarqWinListColorset 3");
	EXPECT_EQ(colorset[0], 3);
	ParseConfigLine((char *)"*TarqWinListIconBack green");
	EXPECT_EQ(colorset[1], 3) << "the icon state takes state 0's colorset";
	ParseConfigLine((char *)"*TarqWinListFocusColorset 4");
	EXPECT_EQ(colorset[2], 4);
	EXPECT_EQ(colorset[3], 4);
	ParseConfigLine((char *)"*TarqWinListBack white");
	EXPECT_EQ(colorset[0], -1);
	EXPECT_EQ(colorset[1], 3) << "an icon colorset was given after the icon background";
	ParseConfigLine((char *)"*TarqWinListColorset -5");
	EXPECT_EQ(colorset[0], -1);
}

TEST_F(WinListParts, ActionsAndTextOptions)
{
	ParseConfigLine((char *)"*TarqWinListAction click3 Close");
	EXPECT_STREQ(ClickAction[2], "Close");
	ParseConfigLine((char *)"*TarqWinListAction Click0 Beep");
	ParseConfigLine((char *)"*TarqWinListAction Click10 Beep");
	for (int i = 0; i < 9; i++)
		EXPECT_STRNE(ClickAction[i] ? ClickAction[i] : "", "Beep") << i;
	ParseConfigLine((char *)"*TarqWinListAction Enter Focus");
	EXPECT_STREQ(EnterAction, "Focus");
	std::string long_line = "*TarqWinListNoIconAction " + std::string(1000, 'x');
	ParseConfigLine(long_line.data());
	EXPECT_EQ(strlen(NoIconAction), 900u);
	ParseConfigLine((char *)"*tarqwinlistminwidth 200");
	EXPECT_EQ(MinWidth, 200);
	ParseConfigLine((char *)"*TarqWinListMinWidth 0");
	ParseConfigLine((char *)"*OtherMinWidth 300");
	EXPECT_EQ(MinWidth, 0);
}

TEST_F(WinListParts, IconifyAnimatesOnlyWithAFrameRectangleAndAlwaysUnlocks)
{
	win = XCreateSimpleWindow(dpy, Root, 100, 200, 88, 40, 0, 0, 0);
	buttonheight = 20;
	win_width = 88;
	ParseConfigLine((char *)"*TarqWinListNoIconAction Echo wl-anim");
	std::vector<unsigned long> body = window_body(5, 0, false, true);
	ProcessMessage(M_ADD_WINDOW, body.data(), (int)body.size());
	std::vector<unsigned long> other = window_body(6, 0, false, true);
	ProcessMessage(M_ADD_WINDOW, other.data(), (int)other.size());
	std::vector<unsigned long> nb = name_body(6, "six");
	ProcessMessage(M_VISIBLE_NAME, nb.data(), (int)nb.size());

	std::vector<unsigned long> ic = {6, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40};
	ProcessMessage(M_ICONIFY, ic.data(), (int)ic.size());
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo wl-anim 10 20 30 40 100 220 88 20", "NOP UNLOCK"}));
	EXPECT_EQ(button_titles()[1], "(six)");
	EXPECT_EQ(buttons.head->next->set & 1, 1);
	ProcessMessage(M_ICONIFY, ic.data(), (int)ic.size());
	EXPECT_EQ(sent(), (std::vector<std::string>{"NOP UNLOCK"})) << "already iconified";
	ProcessMessage(M_DEICONIFY, ic.data(), (int)ic.size());
	EXPECT_EQ(sent(), (std::vector<std::string>{"Echo wl-anim 100 220 88 20 10 20 30 40", "NOP UNLOCK"}));
	EXPECT_EQ(button_titles()[1], "six");

	// A short packet carries no frame: no animation. A window without a name gets "()".
	std::vector<unsigned long> short_ic = {5, 0, 0, 0, 0, 0, 0};
	ProcessMessage(M_ICONIFY, short_ic.data(), (int)short_ic.size());
	EXPECT_EQ(sent(), (std::vector<std::string>{"NOP UNLOCK"}));
	EXPECT_EQ(button_titles()[0], "()");
	std::vector<unsigned long> unknown = {77, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
	ProcessMessage(M_DEICONIFY, unknown.data(), (int)unknown.size());
	EXPECT_EQ(sent(), (std::vector<std::string>{"NOP UNLOCK"}));
	XDestroyWindow(dpy, win);
	win = None;
}

TEST_F(WinListParts, NameKindFollowsUseIconNames)
{
	add(1, "name");
	std::vector<unsigned long> ib = name_body(1, "icon");
	ProcessMessage(MX_VISIBLE_ICON_NAME, ib.data(), (int)ib.size());
	EXPECT_STREQ(ItemName(&windows, 0), "name");
	UseIconNames = 1;
	ProcessMessage(MX_VISIBLE_ICON_NAME, ib.data(), (int)ib.size());
	EXPECT_STREQ(ItemName(&windows, 0), "icon");
	EXPECT_EQ(button_titles()[0], "icon");
}

TEST_F(WinListParts, FocusMovesTheMarkAndWithFollowTheRows)
{
	add(1, "A");
	add(2, "B");
	add(3, "C");
	std::vector<unsigned long> focus = {2, 0, 0};
	ProcessMessage(M_FOCUS_CHANGE, focus.data(), 3);
	EXPECT_EQ(find_n(&buttons, 1)->set, 2);
	EXPECT_EQ(find_n(&buttons, 1)->up, 0) << "the focused row is drawn pressed";
	EXPECT_EQ(item_ids(), (std::vector<long>{1, 2, 3}));
	// Before the window exists, with FollowWindowList, the rows move with the items.
	Follow = 1;
	focus = {3, 0, 1};
	ProcessMessage(M_FOCUS_CHANGE, focus.data(), 3);
	EXPECT_EQ(item_ids(), (std::vector<long>{3, 1, 2}));
	EXPECT_EQ(button_titles(), (std::vector<std::string>{"C", "A", "B"}));
	EXPECT_EQ(buttons.head->set, 2);
	EXPECT_EQ(find_n(&buttons, 2)->set, 0);
	EXPECT_EQ(find_n(&buttons, 2)->up, 1);
	// Focus on a window the list does not hold clears every mark.
	focus = {99, 0, 0};
	ProcessMessage(M_FOCUS_CHANGE, focus.data(), 3);
	for (Button *b = buttons.head; b; b = b->next)
		EXPECT_EQ(b->set, 0);
}

TEST_F(WinListParts, SizeFollowsVisibleRowsAndWidthBounds)
{
	buttonheight = 20;
	int min_width = MinWidth, max_width = MaxWidth;
	// fixed: "abc" 18 + 8 + "()" 12 + 2; the nameless window counts for the height only.
	add(1, "abc");
	std::vector<unsigned long> nameless = window_body(2, 1);
	ProcessMessage(M_ADD_WINDOW, nameless.data(), (int)nameless.size());
	struct Case
	{
		int show_current_desk, min, max;
		long desk;
		int width, height;
	} cases[] = {
		{0, 0, 10000, 0, 40, 40},
		{0, 300, 200, 0, 200, 40},
		{0, 100, 10000, 0, 100, 40},
		{1, 0, 10000, 0, 40, 20},
		{1, 0, 10000, 1, 0, 20},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		ShowCurrentDesk = c.show_current_desk;
		MinWidth = c.min;
		MaxWidth = c.max;
		std::vector<unsigned long> desk = {(unsigned long)c.desk};
		ProcessMessage(M_NEW_DESK, desk.data(), 1);
		win_width = win_height = 5;
		AdjustWindow(0);
		EXPECT_EQ(win_width, c.width > 0 ? c.width : 5);
		EXPECT_EQ(win_height, c.height);
		EXPECT_EQ(buttons.w, c.width);
	}
	MinWidth = min_width;
	MaxWidth = max_width;
}

} // namespace
