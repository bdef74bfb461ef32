// Proxy module logic without X: layout, order, options, follow directives, group membership, stamps and edge following.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Proxy.h"
#include "fake_wm.h"

namespace {

// Module state reset around each test; the commands the module sends are read from a pipe.
struct ProxyState : ::testing::Test
{
	int pipe_fds[2];
	void SetUp() override
	{
		ASSERT_EQ(pipe2(pipe_fds, O_NONBLOCK), 0);
		fd[0] = pipe_fds[1];
		fd[1] = -1;
		MyName = (char *)"TarqProxy";
		deskNumber = 0;
		focusWindow = 0;
		are_windows_shown = 0;
		proxyWidth = 180;
		proxyHeight = 60;
		proxySeparation = 10;
		undoLimit = 8;
		groupSlot = 2;
		groupCount = 6;
		showMiniIcons = 1;
		waiting_to_config = waiting_to_stamp = pending_do = 0;
		set_action_defaults();
	}
	void TearDown() override
	{
		free_all();
		free(stampQueue);
		stampQueue = nullptr;
		close(pipe_fds[0]);
		close(pipe_fds[1]);
	}
	ProxyWindow *add(Window w, int x, int y, int width, int height, int desk = 0)
	{
		ProxyWindow *p = new_ProxyWindow();
		p->window = w;
		p->x = x;
		p->y = y;
		p->w = width;
		p->h = height;
		p->goal_width = width;
		p->goal_height = height;
		p->desk = desk;
		p->proxyw = proxyWidth;
		p->proxyh = proxyHeight;
		p->next = firstProxy;
		if (firstProxy)
		{
			firstProxy->prev = p;
		}
		else
		{
			lastProxy = p;
		}
		firstProxy = p;
		return p;
	}
	void line(const std::string &l)
	{
		std::string s = l;
		parse_line(&s[0]);
	}
	// The windows of the frames last read by sent().
	std::vector<Window> sent_windows;
	// The texts of the command frames sent so far.
	std::vector<std::string> sent()
	{
		std::vector<std::string> out;
		sent_windows.clear();
		unsigned long head[2];
		while (read(pipe_fds[0], head, sizeof(head)) == (ssize_t)sizeof(head))
		{
			std::string t(head[1], '\0');
			EXPECT_EQ(read(pipe_fds[0], &t[0], head[1]), (ssize_t)head[1]);
			unsigned long cont;
			EXPECT_EQ(read(pipe_fds[0], &cont, sizeof(cont)), (ssize_t)sizeof(cont));
			out.push_back(t);
			sent_windows.push_back(head[0]);
		}
		return out;
	}
};

bool apart(ProxyWindow *a, ProxyWindow *b)
{
	return abs(a->proxyx - b->proxyx) >= proxyWidth + proxySeparation ||
		abs(a->proxyy - b->proxyy) >= proxyHeight + proxySeparation;
}

TEST_F(ProxyState, LayoutCentresProxiesAndPushesOverlapsApart)
{
	// Two equal frames: pushed apart vertically to exactly the separation.
	ProxyWindow *a = add(1, 100, 100, 400, 300);
	ProxyWindow *b = add(2, 100, 100, 400, 300);
	ReshuffleWindows();
	EXPECT_EQ(a->proxyx, 100 + (400 - 180) / 2);
	EXPECT_EQ(b->proxyx, a->proxyx);
	EXPECT_EQ(abs(a->proxyy - b->proxyy), 70);
	EXPECT_EQ(a->proxyy + b->proxyy, 2 * (100 + (300 - 60) / 2));
	// A window narrower than its proxy: the proxy sticks out by half the difference on each side.
	ProxyWindow *n = add(3, 1000, 500, 100, 20);
	ReshuffleWindows();
	EXPECT_EQ(n->proxyx, 1000 - 40);
	EXPECT_EQ(n->proxyy, 500 - 20);
	// Three stacked frames end apart from one another, however many passes that takes; other desks stay put.
	ProxyWindow *c = add(4, 100, 100, 400, 300);
	ProxyWindow *far = add(5, 100, 100, 400, 300, 1);
	ReshuffleWindows();
	EXPECT_TRUE(apart(a, b));
	EXPECT_TRUE(apart(a, c));
	EXPECT_TRUE(apart(b, c));
	EXPECT_EQ(far->proxyy, 100 + 120);
	// The displacement from the centred place is kept for later single moves.
	EXPECT_EQ(a->tweaky, a->proxyy - (100 + 120));
}

TEST_F(ProxyState, LayoutThatNeverSettlesStopsAtTheCap)
{
	// Records narrower than the Width option are never pushed far enough to stop colliding.
	ProxyWindow *a = add(1, 0, 0, 100, 100);
	ProxyWindow *b = add(2, 0, 0, 100, 100);
	a->proxyw = b->proxyw = 10;
	a->proxyh = b->proxyh = 10;
	for (ProxyWindow *p : {a, b})
	{
		RecenterProxy(p);
	}
	EXPECT_EQ(AdjustWindows(), PROXY_ADJUST_PASS_CAP);
}

TEST_F(ProxyState, SortOrdersByXThenYThenWindow)
{
	add(5, 0, 0, 0, 0)->proxyx = 50;
	ProxyWindow *p = add(4, 0, 0, 0, 0);
	p->proxyx = 10, p->proxyy = 30;
	p = add(3, 0, 0, 0, 0);
	p->proxyx = 10, p->proxyy = 20;
	p = add(9, 0, 0, 0, 0);
	p->proxyx = 10, p->proxyy = 20;
	add(1, 0, 0, 0, 0)->proxyx = 70;
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		if (q->window == 5 || q->window == 1)
		{
			q->proxyy = 0;
		}
	}
	SortProxies();
	std::vector<Window> order, back;
	for (ProxyWindow *q = firstProxy; q; q = q->next)
	{
		order.push_back(q->window);
	}
	for (ProxyWindow *q = lastProxy; q; q = q->prev)
	{
		back.insert(back.begin(), q->window);
	}
	EXPECT_EQ(order, (std::vector<Window>{3, 9, 4, 5, 1}));
	EXPECT_EQ(back, order);
}

TEST_F(ProxyState, OptionValuesAndTheirUnparsableForms)
{
	struct Case
	{
		const char *line;
		int *option;
		int before;
		int after;
	} cases[] = {
		{"*TarqProxyWidth abc", &proxyWidth, 180, 15},
		{"*TarqProxyWidth 200", &proxyWidth, 180, 200},
		{"*TarqProxyHeight x", &proxyHeight, 60, 10},
		{"*TarqProxySeparation abc", &proxySeparation, 10, 0},
		{"*TarqProxyGroupCount abc", &groupCount, 4, 4},
		{"*TarqProxyGroupCount", &groupCount, 4, 6},
		{"*TarqProxyGroupSlot zz", &groupSlot, 3, 3},
		{"*TarqProxyShowMiniIcons", &showMiniIcons, 1, 0},
		{"*TarqProxyShowMiniIcons yes", &showMiniIcons, 0, 1},
		{"*TarqProxyUndoLimit abc", &undoLimit, 3, 8},
		{"*TarqProxyUndoLimit 0", &undoLimit, 8, 1},
		{"*TarqProxyUndoLimit -4", &undoLimit, 8, 1},
		{"*TarqProxySlotSpace q", &slotSpace, 9, 4},
	};
	for (const Case &c : cases)
	{
		*c.option = c.before;
		line(c.line);
		EXPECT_EQ(*c.option, c.after) << c.line;
	}
	slotSpace = 4;
	line("*TarqProxyShowOnly covered");
	EXPECT_EQ(showOnly, PROXY_SHOWONLY_COVER);
	line("*TarqProxyShowOnly sometimes");
	EXPECT_EQ(showOnly, PROXY_SHOWONLY_COVER);
	showOnly = PROXY_SHOWONLY_ALL;
}

TEST_F(ProxyState, ActionAndSlotLines)
{
	EXPECT_STREQ(action_list[PROXY_ACTION_SELECT], "WindowListFunc $[w.id]");
	EXPECT_STREQ(action_list[PROXY_ACTION_CLICK + 2], "Lower");
	EXPECT_STREQ(action_list[PROXY_ACTION_ABORT], "Nop");
	line("*TarqProxyAction Click1 Iconify");
	line("*TarqProxyAction mark Exec echo marked");
	line("*TarqProxyAction Click10 Nothing");
	line("*TarqProxyAction Bogus Nothing");
	line("*TarqProxyAction");
	line("*TarqProxyAction Click3");
	line("*TarqProxyAction ModifierRelease M");
	EXPECT_STREQ(action_list[PROXY_ACTION_CLICK], "Iconify");
	EXPECT_STREQ(action_list[PROXY_ACTION_MARK], "Exec echo marked");
	EXPECT_STREQ(action_list[PROXY_ACTION_SELECT], "WindowListFunc $[w.id]");
	EXPECT_STREQ(action_list[PROXY_ACTION_CLICK + 2], "Lower");
	EXPECT_EQ(watched_modifiers, 0);
	line("*TarqProxySlotAction 2 Click3 Close");
	EXPECT_EQ(numSlots, 3);
	EXPECT_STREQ(slot_action_list[2][2], "Close");
	// Negative slots, a missing Click word and short lines are rejected.
	for (const char *bad : {"*TarqProxySlotAction -1 Click1 Close", "*TarqProxySlotAction 7 Press1 Close",
		     "*TarqProxySlotAction 7", "*TarqProxySlotAction 7 Click2", "*TarqProxySlotAction", "*TarqProxySlotStyle -2 MiniIcon",
		     "*TarqProxySlotStyle 6 Pixmap nofile"})
	{
		line(bad);
		EXPECT_EQ(numSlots, 3) << bad;
	}
	line("*TarqProxySlotStyle 3 MiniIcon");
	EXPECT_EQ(miniIconSlot, 3);
	line("*TarqProxySlotStyle 0 miniicon");
	EXPECT_EQ(miniIconSlot, 0);
}

// The eight follow settings of a group in the order soft/hard raise, desk, drag, icon.
std::string settings(const FollowFlags &f)
{
	std::string s;
	for (unsigned v : {(unsigned)f.soft_raise, (unsigned)f.hard_raise, (unsigned)f.soft_desk, (unsigned)f.hard_desk,
		     (unsigned)f.soft_drag, (unsigned)f.hard_drag, (unsigned)f.soft_icon, (unsigned)f.hard_icon})
	{
		s += "FNI"[v];
	}
	return s;
}

TEST_F(ProxyState, FollowDirectivesStripPrefixesInOrder)
{
	struct Case
	{
		const char *directive;
		const char *after; // starting from all Off
	} cases[] = {
		{"NoSoftRaise", "FFFFFFFF"},
		{"SoftRaise", "NFFFFFFF"},
		{"HardDesk", "FFFNFFFF"},
		{"InheritIcon", "FFFFFFII"},
		{"NoInheritDrag", "FFFFIIFF"},
		{"RaiseDesk", "FFFFFFFF"},
		{"SoftHardRaise", "FFFFFFFF"},
		{"Whatever", "NNNNNNNN"},
		{"All", "NNNNNNNN"},
		{"RaiseOnly", "NNFFFFFF"},
	};
	for (const Case &c : cases)
	{
		line("*TarqProxyGroup \"G\" NoAll");
		ProxyGroup *g = FindProxyGroup("G");
		ASSERT_EQ(settings(g->flags), "FFFFFFFF") << c.directive;
		line(std::string("*TarqProxyGroup \"G\" ") + c.directive);
		EXPECT_EQ(settings(g->flags), c.after) << c.directive;
	}
	// A directive with a pattern applies to the include entry that matches it, newest first.
	line("*TarqProxyGroup \"H\" Include \"x*\"");
	line("*TarqProxyGroup \"H\" SoftInclude \"xy*\"");
	line("*TarqProxyGroup \"H\" NoHardIcon \"xyz\"");
	line("*TarqProxyGroup \"H\" NoRaise \"nomatch\"");
	ProxyGroup *h = FindProxyGroup("h");
	EXPECT_EQ(settings(h->flags), "NNNNNNNN");
	EXPECT_EQ(settings(h->includes->flags), "IIIIIIIF");
	EXPECT_TRUE(h->includes->flags.is_soft);
	EXPECT_EQ(settings(h->includes->next->flags), "IIIIIIII");
	// Lines without a quoted name or without a directive make no group.
	int groups = 0;
	for (ProxyGroup *g = firstProxyGroup; g; g = g->next)
	{
		groups++;
	}
	for (const char *bad : {"*TarqProxyGroup K Include \"k\"", "*TarqProxyGroup \"K\"", "*TarqProxyGroup \"K",
		     "*TarqProxyGroup"})
	{
		line(bad);
	}
	int after = 0;
	for (ProxyGroup *g = firstProxyGroup; g; g = g->next)
	{
		after++;
	}
	EXPECT_EQ(after, groups);
}

TEST_F(ProxyState, MembershipByLeaderProcessAndNamedGroup)
{
	line("*TarqProxyGroup \"Term\" Include \"term*\"");
	line("*TarqProxyGroup \"Term\" Exclude \"termx\"");
	line("*TarqProxyGroup \"Weak\" WeakInclude \"weak*\"");
	line("*TarqProxyGroup \"Ids\" Include \"ids*\"");
	line("*TarqProxyGroup \"Ids\" IgnoreIDs");
	struct Rec
	{
		Window w;
		const char *name;
		int leader, pid, ppid, desk;
	} recs[] = {
		{1, "term-a", 100, 0, 0, 0},  {2, "term-b", 100, 0, 0, 0}, // one leader: one group
		{3, "weak-a", 100, 0, 0, 0},                                 // weak, and the leader's group does not include it
		{4, "term-c", 0, 500, 1, 0},  {5, "other", 0, 600, 500, 0}, // child process, name not included
		{6, "termx", 100, 0, 0, 0},                                  // excluded
		{7, "ids-1", 0, 0, 0, 0},     {8, "ids-2", 0, 0, 0, 0},     // grouped by name alone
		{9, "term-d", 300, 0, 0, 1},  {10, "term-e", 300, 0, 0, 1}, // another desk numbers from 1
		{11, "weak-b", 0, 0, 0, 0},                                  // weak and alone: nothing
	};
	for (const Rec &r : recs)
	{
		ProxyWindow *p = add(r.w, 0, 0, 10, 10, r.desk);
		p->name = strdup(r.name);
		p->leader = r.leader;
		p->pid = r.pid;
		p->ppid = r.ppid;
	}
	// Names arrive in window order, each followed by the pass over every record.
	for (const Rec &r : recs)
	{
		UpdateProxyGroup(FindProxy(r.w));
		UpdateProxyGroupForAll();
	}
	auto group = [](Window w) { return FindProxy(w)->group; };
	auto named = [](Window w) {
		ProxyGroup *g = FindProxy(w)->proxy_group;
		return std::string(g ? g->name : "-");
	};
	EXPECT_NE(group(1), 0);
	EXPECT_EQ(group(1), group(2));
	EXPECT_EQ(named(3), "-");
	EXPECT_EQ(named(4), "Term");
	EXPECT_EQ(named(5), "-");
	EXPECT_EQ(group(5), 0);
	EXPECT_EQ(named(6), "-");
	EXPECT_EQ(group(6), 0);
	EXPECT_NE(group(7), 0);
	EXPECT_EQ(group(7), group(8));
	EXPECT_NE(group(7), group(1));
	EXPECT_EQ(group(9), 1);
	EXPECT_EQ(group(10), 1);
	EXPECT_EQ(named(11), "-");
	EXPECT_EQ(FindUniqueGroup(1), 2);
	EXPECT_EQ(FindUniqueGroup(5), 1);
	// A window of the same process family as a named member joins it.
	ProxyWindow *child = add(12, 0, 0, 10, 10);
	child->name = strdup("term-child");
	child->pid = 501;
	child->ppid = 500;
	FindProxy(4)->group = 0;
	UpdateProxyGroup(child);
	EXPECT_EQ(named(12), "Term");
	EXPECT_NE(group(12), 0);
	EXPECT_EQ(group(12), group(4));
	// Provokable: a window in no group follows everything.
	EXPECT_EQ(Provokable(FindProxy(5), PROXY_PROVOKE_RAISE), 1);
}

TEST_F(ProxyState, StampRingKeepsNewestAndDropsRedo)
{
	AllocStamps();
	for (int i = 1; i <= 9; i++)
	{
		add((Window)i, i, i, 10, 10);
		StoreStamp((Window)i, i * 10, i * 10, 50, 50);
	}
	sent();
	std::vector<std::string> moves;
	for (int i = 0; i < 9; i++)
	{
		UndoStamp();
	}
	for (const std::string &t : sent())
	{
		if (t.rfind("ResizeMove", 0) == 0)
		{
			moves.push_back(t);
		}
	}
	ASSERT_EQ(moves.size(), 7u);
	EXPECT_EQ(moves.front(), "ResizeMove frame 50p 50p +90p +90p");
	EXPECT_EQ(moves.back(), "ResizeMove frame 50p 50p +30p +30p");
	// Redo goes forward to the geometry the undo left; a new stamp after an undo drops the redo entries.
	RedoStamp();
	EXPECT_EQ(sent(), (std::vector<std::string>{"ResizeMove frame 10p 10p +3p +3p", "SendToModule TarqProxy Resolve"}));
	StoreStamp(1, 5, 5, 20, 20);
	RedoStamp();
	EXPECT_TRUE(sent().empty());
	// Undo steps past an entry whose window has gone instead of sticking on it.
	StoreStamp(77, 1, 1, 20, 20);
	UndoStamp();
	EXPECT_EQ(sent(), (std::vector<std::string>{"ResizeMove frame 20p 20p +5p +5p", "SendToModule TarqProxy Resolve"}));
}

TEST_F(ProxyState, EdgeDragFollowsInWholeIncrements)
{
	ProxyWindow *leader = add(1, 0, 0, 100, 100);
	ProxyWindow *member = add(2, 100, 0, 100, 100);
	leader->group = member->group = 1;
	member->incx = 10;
	// The leader's right edge moves from 100 to 104, then 110: the member's left edge follows.
	CatchWindows(leader, 0, 100, 104);
	EXPECT_EQ(member->x, 104);
	EXPECT_EQ(member->goal_width, 96);
	EXPECT_EQ(member->w, 90); // shrinking takes whole increments down to the first size not above the goal
	member->x = 0, member->goal_width = 100, member->w = 100;
	// Now the member's right edge lies on the coordinate dragged: goal 104 keeps 100, goal 110 gives 110.
	CatchWindows(leader, 0, 100, 104);
	EXPECT_EQ(member->w, 100);
	EXPECT_EQ(member->goal_width, 104);
	CatchWindows(leader, 0, 104, 110);
	EXPECT_EQ(member->w, 110);
	// One pixel apart, nothing follows; an increment of 0 counts as 1.
	member->incx = 0;
	CatchWindows(leader, 0, 111, 130);
	EXPECT_EQ(member->w, 110);
	CatchWindows(leader, 0, 110, 113);
	EXPECT_EQ(member->w, 113);
	// While the proxies are shown, non-isolated groups do not follow.
	are_windows_shown = 1;
	CatchWindows(leader, 0, 113, 150);
	EXPECT_EQ(member->w, 113);
	are_windows_shown = 0;
	sent();
}

} // namespace

namespace {

TEST_F(ProxyState, IsolatedGroupsRotateAndKeepOneMemberVisible)
{
	// Three isolated members in list order w1, w2, w3; the visible one is given per row.
	struct Case
	{
		int visible; // 1-based
		int direction;
		Window expect;
	} cases[] = {
		{2, 1, 3},
		{3, 1, 1},
		{1, 1, 2},
		{2, -1, 1},
		{1, -1, 3},
	};
	for (const Case &c : cases)
	{
		free_all();
		ProxyWindow *w3 = add(3, 0, 0, 10, 10), *w2 = add(2, 0, 0, 10, 10), *w1 = add(1, 0, 0, 10, 10);
		ProxyWindow *all[] = {w1, w2, w3};
		for (int i = 0; i < 3; i++)
		{
			all[i]->group = 1;
			all[i]->flags.is_isolated = 1;
			all[i]->flags.is_iconified = i + 1 != c.visible;
		}
		sent();
		RotateIsolated(all[c.visible - 1], c.direction);
		std::vector<std::string> s = sent();
		ASSERT_EQ(s.size(), 1u) << c.visible << " " << c.direction;
		EXPECT_EQ(s[0], "Iconify Off");
		EXPECT_EQ(sent_windows[0], c.expect) << c.visible << " " << c.direction;
	}
	free_all();
	ProxyWindow *b = add(2, 0, 0, 10, 10), *a = add(1, 0, 0, 10, 10);
	a->group = b->group = 1;
	a->flags.is_isolated = b->flags.is_isolated = 1;
	b->flags.is_iconified = 1;
	startProxy = a;
	selectProxy = a;
	sent();
	// The visible member closes: the other one is de-iconified, and no reference to the gone record stays.
	DestroyWindow(1);
	EXPECT_EQ(firstProxy, b);
	EXPECT_EQ(b->prev, nullptr);
	EXPECT_EQ(lastProxy, b);
	EXPECT_EQ(startProxy, nullptr);
	EXPECT_EQ(selectProxy, nullptr);
	EXPECT_EQ(sent(), (std::vector<std::string>{"Iconify Off"}));
	EXPECT_EQ(sent_windows, (std::vector<Window>{2}));
}

} // namespace
