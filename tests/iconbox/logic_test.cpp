// Icon box logic without X: configuration lines, icon file choice, sorting, cell positions, scrolling and actions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/keysym.h>

#include "IconBox.h"
#include "xserver.h"

namespace {

// Puts the settings and the item list back to their start-up values.
void reset()
{
	// The module keeps its name as a writable char pointer, so the text lives in a static array
	// that outlasts the call.
	static char name[] = "TarqIconBox";
	MyName = name;
	dpy = nullptr;
	// Depends on DeleteItem taking the head out of the list, otherwise the loop would not end. It
	// runs before num_icons and Hilite are set, so whatever the deletions do to them is
	// overwritten.
	while (Head)
	{
		DeleteItem(Head->id);
	}
	num_icons = 0;
	Hilite = nullptr;
	num_columns = 6;
	num_rows = 1;
	max_icon_width = max_icon_height = 48;
	icon_relief = 4;
	redraw_flag = 3;
	interval = 8;
	margin1 = 8;
	margin2 = 6;
	Lines = 6;
	bar_width = 9;
	primary = DIR_LEFT;
	secondary = DIR_BOTTOM;
	local_flags = 0;
	UseSkipList = 0;
	sortby = SORT_NONE;
	while (IconListHead)
	{
		// The next pointer is read before the node is freed. The tail and the default entry point
		// into this same list, so they are cleared together with it.
		icon_pattern *p = IconListHead;
		IconListHead = p->next;
		free(p->name);
		free(p->iconfile);
		free(p);
	}
	IconListTail = DefaultIcon = nullptr;
	while (MouseActions)
	{
		mouse_action *m = MouseActions;
		MouseActions = m->next;
		free(m->action);
		free(m);
	}
	CurrentDesk = 0;
	font_height = 13;
	icon_win_width = icon_win_height = 100;
	icon_win_x = icon_win_y = 0;
}

// ParseConfigLine takes a writable string, so it is given a copy that lives for this call.
void line(const std::string &l)
{
	std::string copy = l;
	ParseConfigLine(&copy[0]);
}

// A window configuration packet body for window w.
std::vector<unsigned long> window_body(Window w, bool suppressed = true, bool skip = false, long desk = 0)
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	b[CWP_W / 8] = w;
	b[CWP_DESK / 8] = (unsigned long)desk;
	uint32_t *words = (uint32_t *)((char *)b.data() + CWP_FLAGS);
	cwf_set(words, CWF_IS_ICON_SUPPRESSED, suppressed);
	cwf_set(words, CWF_DO_WINDOW_LIST_SKIP, skip);
	return b;
}

// Feeds an item the way packets do: first the configuration, then one update for each name that is
// not null. A null name stands for one that has not arrived. The result is looked up again and is
// null when AddItem did not keep the window.
icon_info *add(Window w, const char *cls, const char *res, const char *icon_name, bool suppressed = true)
{
	AddItem(window_body(w, suppressed).data());
	if (cls)
	{
		UpdateItem(M_RES_CLASS, w, cls);
	}
	if (res)
	{
		UpdateItem(M_RES_NAME, w, res);
	}
	if (icon_name)
	{
		UpdateItem(MX_VISIBLE_ICON_NAME, w, icon_name);
	}
	return FindItem(w);
}

std::vector<Window> order()
{
	std::vector<Window> v;
	for (icon_info *i = Head; i; i = i->next)
	{
		v.push_back(i->id);
		// Besides collecting the ids this checks the backward links: each successor must point
		// back to its predecessor, and the last item must be the tail.
		EXPECT_EQ(i->next ? i->next->prev : Tail, i);
	}
	return v;
}

TEST(IconBoxConfig, ValuesAreClampedAndDerived)
{
	reset();
	line("*TarqIconBoxSBWidth 3");
	line("*TarqIconBoxLines 0");
	line("*TarqIconBoxFrameWidth -1 2");
	line("*TarqIconBoxPadding -4");
	line("*TarqIconBoxSortIcons");
	line("*TarqIconBoxHideSC Vertical");
	EXPECT_EQ(bar_width, 5);
	EXPECT_EQ(Lines, 1);
	EXPECT_EQ(margin1, 0);
	EXPECT_EQ(margin2, 2);
	EXPECT_EQ(interval, 0);
	EXPECT_EQ(sortby, SORT_ICONNAME);
	EXPECT_EQ(local_flags, HIDE_V);

	reset();
	// A height of 0 means titles without pictures. The relief of 4 is then folded into the width,
	// 64 + 4 = 68, and becomes 0 itself, so the cell without the interval is 68 wide as well.
	line("*TarqIconBoxMaxIconSize 64x0");
	EXPECT_EQ(max_icon_width, 68);
	EXPECT_EQ(max_icon_height, 0);
	EXPECT_EQ(icon_relief, 0);
	EXPECT_EQ(redraw_flag, 2);
	ComputeSizes();
	EXPECT_EQ(UWidth - interval, 68);
	reset();
	// Without the "x" part only the width changes: the height keeps 48 and the relief stays a
	// separate 4.
	line("*TarqIconBoxMaxIconSize 64");
	EXPECT_EQ(max_icon_width, 64);
	EXPECT_EQ(max_icon_height, 48);
	EXPECT_EQ(icon_relief, 4);
}

TEST(IconBoxConfig, KeywordsArePrefixesInTableOrder)
{
	reset();
	// The keyword matches regardless of case. A geometry without offsets leaves geom_x at its
	// marker value of -100000.
	line("*tarqiconboxgeometry 5x2");
	EXPECT_EQ(num_columns, 5);
	EXPECT_EQ(num_rows, 2);
	EXPECT_EQ(geom_x, -100000);
	line("*TarqIconBoxPlacement Top Right");
	EXPECT_EQ(primary, DIR_TOP);
	EXPECT_EQ(secondary, DIR_RIGHT);
	line("*TarqIconBoxPlacement Sideways");
	EXPECT_EQ(primary, DIR_TOP);
	// An unknown keyword falls to the pattern row; without a quoted pattern it adds nothing.
	line("*TarqIconBoxBogus 3");
	EXPECT_EQ(IconListHead, nullptr);
	line("*TarqIconBox \"XTerm\" xterm.xpm extra");
	// A pattern without its closing quote is dropped. The "*" pattern on the next line has no file
	// name and is stored with an empty one as the default entry, so the list ends up with two
	// entries.
	line("*TarqIconBox \"open");
	line("*TarqIconBox \"*\"");
	ASSERT_NE(IconListHead, nullptr);
	EXPECT_STREQ(IconListHead->name, "XTerm");
	EXPECT_STREQ(IconListHead->iconfile, "xterm.xpm");
	ASSERT_EQ(DefaultIcon, IconListHead->next);
	EXPECT_STREQ(DefaultIcon->iconfile, "");
	EXPECT_EQ(DefaultIcon->next, nullptr);
}

TEST(IconBoxConfig, MouseBindingsGoInFront)
{
	reset();
	// reset() leaves this flag alone, so it is cleared here to show that the DoubleClick line sets
	// it. New bindings go to the front: the line read last is at the head. Button 12 is stored as
	// -1, and the blanks after Iconify are cut.
	have_double_click = 0;
	line("*TarqIconBoxMouse 1 Click Iconify  ");
	line("*TarqIconBoxMouse 12 DoubleClick Raise");
	line("*TarqIconBoxMouse 0 Hold Nop");
	ASSERT_NE(MouseActions, nullptr);
	EXPECT_EQ(MouseActions->mouse, 0);
	EXPECT_EQ(MouseActions->type, 0);
	EXPECT_EQ(MouseActions->next->mouse, -1);
	EXPECT_EQ(MouseActions->next->type, 2);
	EXPECT_STREQ(MouseActions->next->next->action, "Iconify");
	EXPECT_EQ(have_double_click, 1);
}

TEST(IconBoxConfig, KeyBindingsForEveryKeyCodeOfTheKeysym)
{
	reset();
	tarq_test::default_display();
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	// Two key codes carrying the same unshifted keysym both get the binding.
	int min_kc, max_kc, per;
	XDisplayKeycodes(dpy, &min_kc, &max_kc);
	// The mapping of the highest key code is borrowed to carry F5 as a second key. Its unshifted
	// keysym is saved and put back below, since the change affects the whole X server.
	KeySym *map = XGetKeyboardMapping(dpy, (KeyCode)max_kc, 1, &per);
	KeySym saved = map[0];
	KeySym f5 = XK_F5;
	XChangeKeyboardMapping(dpy, max_kc, 1, &f5, 1);
	XSync(dpy, False);
	KeyActions = nullptr;
	line("*TarqIconBoxKey F5 Next, Raise  ");
	line("*TarqIconBoxKey NoSuchKeyName Raise");
	int n = 0;
	bool has_max = false;
	for (key_action *k = KeyActions; k; k = k->next)
	{
		n++;
		EXPECT_STREQ(k->action, "Next, Raise");
		has_max |= k->keycode == max_kc;
	}
	EXPECT_GE(n, 2);
	EXPECT_TRUE(has_max);
	XChangeKeyboardMapping(dpy, max_kc, 1, &saved, 1);
	XFree(map);
	// The entries made from one line share a single name and a single action string. Both are
	// freed once through the head, and then the nodes one by one.
	if (KeyActions)
	{
		free(KeyActions->name);
		free(KeyActions->action);
	}
	while (KeyActions)
	{
		key_action *k = KeyActions;
		KeyActions = k->next;
		free(k);
	}
	XCloseDisplay(dpy);
	dpy = nullptr;
}

// The patterns are tried in configuration order and a later match replaces an earlier one. A "*"
// entry gives way to the window manager's own file, as in the third case, whereas a matching name
// pattern such as "xte*" beats it, as in the fourth. Without a match or an own file the name stays
// null.
TEST(IconBoxItems, LastMatchingPatternWinsAndStarResets)
{
	struct Case
	{
		std::vector<std::string> lines;
		const char *own_file; // the window manager's icon file for the window, or none
		const char *want;
	} cases[] = {
		{{"*TarqIconBox \"*\" star.xpm", "*TarqIconBox \"XTerm\" xterm.xpm"}, nullptr, "xterm.xpm"},
		{{"*TarqIconBox \"XTerm\" xterm.xpm", "*TarqIconBox \"*\" star.xpm"}, nullptr, "star.xpm"},
		{{"*TarqIconBox \"XTerm\" xterm.xpm", "*TarqIconBox \"*\" star.xpm"}, "own.xpm", "own.xpm"},
		{{"*TarqIconBox \"xte*\" res.xpm"}, "own.xpm", "res.xpm"},
		{{"*TarqIconBox \"Other\" o.xpm"}, nullptr, nullptr},
	};
	for (const Case &c : cases)
	{
		reset();
		for (const std::string &l : c.lines)
		{
			line(l);
		}
		icon_info *item = add(1, "XTerm", nullptr, nullptr);
		if (c.own_file)
		{
			UpdateItem(M_ICON_FILE, 1, c.own_file);
		}
		UpdateItem(M_RES_NAME, 1, "xterm");
		EXPECT_EQ(LookInList(item), 1);
		EXPECT_STREQ(item->icon_file, c.want) << c.lines[0];
	}
}

TEST(IconBoxItems, DashFileRemovesTheItem)
{
	reset();
	line("*TarqIconBox \"XTerm\" -");
	icon_info *item = add(1, "XTerm", "xterm", nullptr);
	// The item is made the highlighted one so that its removal also has to clear that pointer.
	Hilite = item;
	EXPECT_EQ(num_icons, 1);
	EXPECT_EQ(LookInList(item), 0);
	EXPECT_EQ(FindItem(1), nullptr);
	EXPECT_EQ(num_icons, 0);
	EXPECT_EQ(Hilite, nullptr);
	// A later add packet for the window makes a new item that the pattern removes again.
	add(1, "XTerm", "xterm", nullptr);
	EXPECT_EQ(LookInList(FindItem(1)), 0);
	EXPECT_EQ(Head, nullptr);
}

TEST(IconBoxItems, AddSkipsKnownTransientAndIconWindows)
{
	reset();
	EXPECT_EQ(AddItem(window_body(1).data()), 1);
	EXPECT_EQ(AddItem(window_body(1).data()), 0);
	std::vector<unsigned long> t = window_body(2);
	cwf_set((uint32_t *)((char *)t.data() + CWP_FLAGS), CWF_IS_TRANSIENT, 1);
	EXPECT_EQ(AddItem(t.data()), 0);
	XWMHints *h = (XWMHints *)calloc(1, sizeof(XWMHints));
	h->flags = IconWindowHint;
	// Window 1 names window 3 as its icon window, so 3 must not become an item of its own. Window
	// 4 is stored but not counted, which gives two items in the list and a num_icons of 1.
	h->icon_window = 3;
	FindItem(1)->wmhints = h;
	EXPECT_EQ(AddItem(window_body(3).data()), 0);
	EXPECT_EQ(AddItem(window_body(4, false).data()), 0); // kept, but not shown
	EXPECT_EQ(order(), (std::vector<Window>{1, 4}));
	EXPECT_EQ(num_icons, 1);
}

TEST(IconBoxItems, SortPutsHiddenAndNamelessFirst)
{
	reset();
	sortby = SORT_RESCLASS;
	add(1, "Beta", "b", "b");
	add(2, "Alpha", "a", "a");
	add(3, "Zed", "z", "z", false); // hidden by the filter
	add(4, "NoClass", "n", "n");
	FindItem(4)->extra_flags |= NOCLASS; // set by UpdateItem when the window has no class hint
	add(5, nullptr, nullptr, nullptr); // names not arrived yet compare as empty
	EXPECT_EQ(SortItem(nullptr), 1);
	EXPECT_EQ(order(), (std::vector<Window>{3, 4, 5, 2, 1}));
	// A hint already in its place leaves the list alone; one at the end always sorts.
	EXPECT_EQ(SortItem(FindItem(2)), 0);
	EXPECT_EQ(SortItem(Tail), 1);

	reset();
	sortby = SORT_ICONNAME;
	for (Window w = 1; w <= 6; w++)
	{
		// The names run backwards: window 1 gets 'e', window 5 gets 'a', and window 6 gets the
		// character just before 'a'. Sorting by icon name must therefore reverse the list.
		add(w, "C", "r", std::string(1, (char)('f' - w)).c_str());
	}
	SortItem(nullptr);
	EXPECT_EQ(order(), (std::vector<Window>{6, 5, 4, 3, 2, 1}));
}

TEST(IconBoxLayout, CellPositionsForEveryDirectionPair)
{
	reset();
	Lines = 2;
	icon_win_width = 500;
	icon_win_height = 400;
	// w = 52, h = 52, t = 52 + 4 + 13 + 2 = 71, interval 8.
	struct Case
	{
		int p, s, n, x, y;
	} cases[] = {
		{DIR_LEFT, DIR_BOTTOM, 3, 8 + 60, 400 - 2 * 79},
		{DIR_LEFT, DIR_TOP, 3, 8 + 60, 8 + 79},
		{DIR_RIGHT, DIR_BOTTOM, 2, 500 - 60, 400 - 2 * 79},
		{DIR_RIGHT, DIR_TOP, 1, 500 - 120, 8},
		{DIR_TOP, DIR_RIGHT, 3, 500 - 120, 8 + 79},
		{DIR_TOP, DIR_LEFT, 2, 8 + 60, 8},
		{DIR_BOTTOM, DIR_RIGHT, 1, 500 - 60, 400 - 2 * 79},
		{DIR_BOTTOM, DIR_LEFT, 3, 8 + 60, 400 - 2 * 79},
		{DIR_LEFT, DIR_RIGHT, 3, 8 + 60, 0},
		{DIR_TOP, DIR_BOTTOM, 3, 0, 8 + 79},
	};
	for (const Case &c : cases)
	{
		primary = c.p;
		secondary = c.s;
		int x, y;
		CellPosition(c.n, &x, &y);
		EXPECT_EQ(x, c.x) << c.p << " " << c.s << " " << c.n;
		EXPECT_EQ(y, c.y) << c.p << " " << c.s << " " << c.n;
	}
}

TEST(IconBoxLayout, AreaSizeAndScrollClamps)
{
	reset();
	ComputeSizes();
	EXPECT_EQ(main_width, 406);
	EXPECT_EQ(main_height, 125);
	Lines = 10; // wider than the six visible columns even without icons
	int dx, dy;
	// The area grows from the preset 100 to 10 * 60 + 7 = 607, and dx reports the difference of
	// 507. Scrolling is held between 0 and the area minus the view. The height equals the view's,
	// so there is no room to scroll vertically.
	GetIconwinSize(&dx, &dy);
	EXPECT_EQ(icon_win_width, 60 * 10 + 7);
	EXPECT_EQ(icon_win_height, Height);
	EXPECT_EQ(dx, 607 - 100);
	HScroll(10000);
	EXPECT_EQ(icon_win_x, 607 - Width);
	HScroll(-5);
	EXPECT_EQ(icon_win_x, 0);
	VScroll(30);
	EXPECT_EQ(icon_win_y, 0);
}

// Reads the command frames a pipe holds now.
std::vector<std::string> frames(int rfd)
{
	std::vector<std::string> out;
	struct pollfd p = {rfd, POLLIN, 0};
	// A zero timeout ends the loop once the pipe is empty. A frame is the window id, the text's
	// length, the text and a closing word, and the tests send with window 7.
	while (poll(&p, 1, 0) > 0)
	{
		unsigned long head[2], cont;
		if (read(rfd, head, sizeof(head)) != sizeof(head))
		{
			break;
		}
		std::string t(head[1], '\0');
		EXPECT_EQ(read(rfd, &t[0], t.size()), (ssize_t)t.size());
		EXPECT_EQ(read(rfd, &cont, sizeof(cont)), (ssize_t)sizeof(cont));
		EXPECT_EQ(head[0], 7u);
		out.push_back(t);
	}
	return out;
}

TEST(IconBoxActions, OnlyWholeWordsActInTheBox)
{
	reset();
	ComputeSizes();
	Lines = 20;
	int dx, dy;
	GetIconwinSize(&dx, &dy);
	int p[2];
	ASSERT_EQ(pipe(p), 0);
	int fds[2] = {p[1], -1};
	// A piece that is exactly one of the box's own words is carried out here, whatever its case
	// and surrounding blanks. "UpdateDecor" and "Rightmost" merely begin with such a word and go
	// out as frames, as does Next with arguments. The one visible effect is that of "right": the
	// view moves by one cell.
	MySendTarqPipe(fds, "UpdateDecor, Prev,Up ,Next (xterm) Focus, right ,Rightmost", 7);
	EXPECT_EQ(frames(p[0]), (std::vector<std::string>{"UpdateDecor", "Next (xterm) Focus", "Rightmost"}));
	EXPECT_EQ(icon_win_x, UWidth);
	// A piece over the frame limit is refused, not cut.
	MySendTarqPipe(fds, (std::string(1001, 'x') + ",Nop").c_str(), 7);
	EXPECT_EQ(frames(p[0]), (std::vector<std::string>{"Nop"}));
	close(p[0]);
	close(p[1]);
}

TEST(IconBoxActions, NextAndPrevWrapAndScrollIntoView)
{
	reset();
	Next(); // empty box: nothing
	EXPECT_EQ(Hilite, nullptr);
	primary = DIR_LEFT;
	secondary = DIR_TOP;
	Lines = 20;
	ComputeSizes();
	int dx, dy;
	for (Window w = 1; w <= 10; w++)
	{
		add(w, "C", "r", "n");
	}
	GetIconwinSize(&dx, &dy);
	int n = 0;
	for (icon_info *i = Head; i; i = i->next)
	{
		CellPosition(n++, &i->x, &i->y);
	}
	Next();
	EXPECT_EQ(Hilite, Head);
	Prev();
	EXPECT_EQ(Hilite, Tail);
	// The last cell's corner (x = 548) is right of the view: scrolled until it shows.
	EXPECT_GE(Tail->x, icon_win_x);
	EXPECT_LE(Tail->x, icon_win_x + Width);
	EXPECT_EQ(icon_win_x % UWidth, 0);
	Next();
	EXPECT_EQ(Hilite, Head);
	EXPECT_EQ(icon_win_x, 0);
}

} // namespace
