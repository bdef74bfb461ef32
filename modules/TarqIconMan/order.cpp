// Icon manager button order: where a window's button goes in its manager's sort order, inserting, removing and moving buttons, and the selection that stays on its slot.
#include "iconman.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "safemalloc.h"
#include "wild.h"

static const char *text_of(const char *s)
{
	return s ? s : "";
}

// The first rule whose patterns match gives the weight, so the order of weighted_sorts matters. A
// null pattern is skipped, not compared; when no rule matches the weight is 0.
int compute_weight(WinData *win)
{
	WinManager *man = win->manager;
	for (int i = 0; i < man->weighted_sorts_len; i++)
	{
		WeightedSort *ws = &man->weighted_sorts[i];
		if (ws->resname && !matchWildcards(ws->resname, text_of(win->resname)))
			continue;
		if (ws->classname && !matchWildcards(ws->classname, text_of(win->classname)))
			continue;
		if (ws->titlename && !matchWildcards(ws->titlename, text_of(win->titlename)))
			continue;
		if (ws->iconname && !matchWildcards(ws->iconname, text_of(win->iconname)))
			continue;
		return ws->weight;
	}
	return 0;
}

// Negative puts a before b. Under SortWeighted the smaller weight comes first, so 2 goes before 5,
// and equal weights fall back to a case-sensitive compare of the texts.
int compare_windows(SortType type, WinData *a, WinData *b)
{
	switch (type)
	{
	case SortId:
		return (int)(a->app_id - b->app_id);
	case SortName:
		return strcasecmp(text_of(a->display_string), text_of(b->display_string));
	case SortNameCase:
		return strcmp(text_of(a->display_string), text_of(b->display_string));
	case SortWeighted:
	{
		int wa = compute_weight(a), wb = compute_weight(b);
		if (wa != wb)
			return wa < wb ? -1 : 1;
		return strcmp(text_of(a->display_string), text_of(b->display_string));
	}
	default:
		ConsoleMessage("Internal error in compare_windows\n");
		return 0;
	}
}

// The window in slot i, null for an empty slot.
static WinData *slot_win(WinManager *man, int i)
{
	return man->buttons.buttons[i]->drawn_state.win;
}

int find_windows_spot(WinData *win)
{
	WinManager *man = win->manager;
	int n = man->buttons.num_windows;
	SortType type = man->sort;

	if (type == SortNone)
		return win->button ? win->button->index : n;
	if (win->button == nullptr)
	{
		// A window without a button goes before the first window that is not smaller, so it lands
		// ahead of its equals.
		int i = 0;
		while (i < n && slot_win(man, i) && compare_windows(type, win, slot_win(man, i)) > 0)
			i++;
		return i;
	}
	// A placed window leaves its slot only for a strictly smaller or larger neighbour; equal
	// windows do not trade places.
	int i = win->button->index;
	if (i > 0 && slot_win(man, i - 1) && compare_windows(type, win, slot_win(man, i - 1)) < 0)
	{
		int j = i - 1;
		while (j >= 0 && slot_win(man, j) && compare_windows(type, win, slot_win(man, j)) < 0)
			j--;
		return j + 1;
	}
	if (i == n - 1 || !slot_win(man, i + 1) || compare_windows(type, win, slot_win(man, i + 1)) <= 0)
		return i;
	int j = i + 1;
	while (j < n && slot_win(man, j) && compare_windows(type, win, slot_win(man, j)) > 0)
		j++;
	// The smaller windows passed over shift left into the vacated slot, hence j - 1. With "e" now
	// in slot 0 and "d", "f" in slots 1 and 2, j stops at 2 and the result is 1.
	return j - 1;
}

// The text pointer is dropped without a free, because after a move the neighbouring slot holds the
// same pointer. A slot that still owns its text must have it freed first.
void clear_button(Button *b)
{
	b->drawn_state.win = nullptr;
	b->drawn_state.dirty_flags = REDRAW_BUTTON;
	b->drawn_state.display_string = nullptr;
	b->drawn_state.ew = 0;
}

void move_window_buttons(WinManager *man, int start, int finish, int offset)
{
	int m = man->buttons.num_buttons;
	Button **bs = man->buttons.buttons;

	if (finish >= m || finish + offset >= m || start < 0 || start + offset < 0)
	{
		ConsoleMessage("Internal error in move_window_buttons\n");
		ConsoleMessage("\tn = %d, start = %d, finish = %d, offset = %d\n", m, start, finish, offset);
		return;
	}
	if (offset > 0)
	{
		// Copying from the top down keeps sources intact: slots 1 to 3 with offset 1 go 3 to 4, 2
		// to 3, 1 to 2, and then slot 1 is cleared.
		for (int i = finish; i >= start; i--)
		{
			bs[i + offset]->drawn_state = bs[i]->drawn_state;
			bs[i + offset]->drawn_state.dirty_flags = ALL_BUTTON_FLAGS;
			if (bs[i + offset]->drawn_state.win)
				bs[i + offset]->drawn_state.win->button = bs[i + offset];
		}
		for (int i = 0; i < offset && start + i <= finish + offset; i++)
			clear_button(bs[start + i]);
	}
	else if (offset < 0)
	{
		for (int i = start; i <= finish; i++)
		{
			bs[i + offset]->drawn_state = bs[i]->drawn_state;
			bs[i + offset]->drawn_state.dirty_flags = ALL_BUTTON_FLAGS;
			if (bs[i + offset]->drawn_state.win)
				bs[i + offset]->drawn_state.win->button = bs[i + offset];
		}
		for (int i = 0; i < -offset && finish - i >= 0; i++)
			clear_button(bs[finish - i]);
	}
}

// The slot gets its own copy of the text. The previous pointer is overwritten without a free, so
// the slot must already be cleared.
void set_window_button(WinData *win, int index)
{
	Button *b = win->manager->buttons.buttons[index];

	b->drawn_state.pic = win->pic;
	b->drawn_state.win = win;
	b->drawn_state.display_string = win->display_string ? safestrdup(win->display_string) : nullptr;
	b->drawn_state.iconified = win->iconified;
	b->drawn_state.state = win->state;
	b->drawn_state.dirty_flags = ALL_BUTTON_FLAGS;
	win->button = b;
}

int selected_button_in_man(WinManager *man)
{
	WinData *s = globals.select_win;
	if (s && s->button && s->manager == man)
		return s->button->index;
	return -1;
}

// A null button or an empty slot ends the selection. The old window loses its highlight only while
// it still has a button.
void move_highlight(WinManager *man, Button *b)
{
	WinData *s = globals.select_win;
	if (s && s->button)
	{
		del_win_state(s, SELECT_CONTEXT);
		s->manager->select_button = nullptr;
		draw_button(s->manager, s->button->index, 0);
	}
	if (b && b->drawn_state.win)
	{
		add_win_state(b->drawn_state.win, SELECT_CONTEXT);
		draw_button(man, b->index, 0);
		globals.select_win = b->drawn_state.win;
	}
	else
	{
		globals.select_win = nullptr;
	}
	man->select_button = b;
}

void insert_windows_button(WinData *win)
{
	if (win && win->button)
		return;
	if (win == nullptr || !win->complete || win->manager == nullptr)
	{
		ConsoleMessage("Internal error in insert_windows_button\n");
		ShutMeDown(1);
	}
	WinManager *man = win->manager;
	int s = selected_button_in_man(man);
	// The spot is looked up before the count grows, since the search takes num_windows as the end
	// of the row.
	int spot = find_windows_spot(win);
	increase_num_windows(&man->buttons, 1);
	// The last occupied slot is now num_windows - 2. With three windows and spot 1, slots 1 and 2
	// move to 2 and 3; at the end of the row the range is empty and the new slot is just cleared.
	move_window_buttons(man, spot, man->buttons.num_windows - 2, 1);
	set_window_button(win, spot);
	if (s >= 0)
		move_highlight(man, man->buttons.buttons[s]);
}

void delete_windows_button(WinData *win)
{
	WinManager *man = win->manager;
	int s = selected_button_in_man(man);
	int i = win->button->index;

	tips_cancel(man);
	Free(win->button->drawn_state.display_string);
	win->button->drawn_state.display_string = nullptr;
	move_window_buttons(man, i + 1, man->buttons.num_windows - 1, -1);
	increase_num_windows(&man->buttons, -1);
	win->button = nullptr;
	if (globals.focus_win == win)
		globals.focus_win = nullptr;
	// The selection goes to the window that has moved into slot s, or ends if that slot is now
	// empty.
	if (s >= 0)
		move_highlight(man, man->buttons.buttons[s]);
	// move_highlight skips a window without a button, so a selected window that is deleted has its
	// state reset here.
	win->state = PLAIN_CONTEXT;
}

void resort_windows_button(WinData *win)
{
	WinManager *man = win->manager;
	int s = selected_button_in_man(man);
	int newi = find_windows_spot(win);
	int old = win->button->index;

	if (newi == old)
		return;
	// The slot's own copy of the text moves with the window, not with the slots it passes.
	char *text = win->button->drawn_state.display_string;
	win->button->drawn_state.display_string = nullptr;
	if (newi < old)
		move_window_buttons(man, newi, old - 1, 1);
	else
		move_window_buttons(man, old + 1, newi, -1);
	Free(text);
	set_window_button(win, newi);
	if (s >= 0)
		move_highlight(man, man->buttons.buttons[s]);
}

void print_button_info(Button *)
{
}
