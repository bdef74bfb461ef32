// The WindowList command: a temporary menu of the managed windows, its option word, sorts, desk titles and item labels.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "tarq.h"

// Bits of the WindowList option word.
enum
{
	WL_SHOW_GEOMETRY = 1UL << 0,
	WL_SHOW_ALLDESKS = 1UL << 1,
	WL_SHOW_NORMAL = 1UL << 2,
	WL_SHOW_ICONIC = 1UL << 3,
	WL_SHOW_STICKY_ACROSS_PAGES = 1UL << 4,
	WL_SHOW_STICKY_ACROSS_DESKS = 1UL << 5,
	WL_NO_DESK_SORT = 1UL << 6,
	WL_SHOW_ICONNAME = 1UL << 7,
	WL_SHOW_ALPHABETIC = 1UL << 8,
	WL_SHOW_INFONOTGEO = 1UL << 9,
	WL_NO_DESK_NUM = 1UL << 10,
	WL_NO_CURRENT_DESK_TITLE = 1UL << 11,
	WL_TITLE_FOR_ALL_DESKS = 1UL << 12,
	WL_NO_NUM_IN_DESK_TITLE = 1UL << 13,
	WL_SHOW_SCREEN = 1UL << 14,
	WL_SHOW_PAGE_X = 1UL << 15,
	WL_SHOW_PAGE_Y = 1UL << 16,
	WL_NO_LAYER = 1UL << 17,
	WL_SORT_BY_CLASS = 1UL << 18,
	WL_SORT_BY_RESOURCE = 1UL << 19,
	WL_SORT_REVERSE = 1UL << 20
};

// The option word before any option is read.
#define WL_DEFAULT_FLAGS                                                                                     \
	(WL_SHOW_GEOMETRY | WL_SHOW_ALLDESKS | WL_SHOW_NORMAL | WL_SHOW_ICONIC | WL_SHOW_STICKY_ACROSS_PAGES | \
		WL_SHOW_STICKY_ACROSS_DESKS)

// The title of a desk in the list, to be freed by the caller; the top title carries the "Geometry" column
// when the geometry column is shown.
char *get_desk_title(int desk, unsigned long flags, int is_top_title);

// The sort functions of the list (negative, zero or positive, as qsort expects); names compare without regard
// to case.
int visibleCompare(const TarqWindow **a, const TarqWindow **b);
int iconCompare(const TarqWindow **a, const TarqWindow **b);
int classCompare(const TarqWindow **a, const TarqWindow **b);
int classIconCompare(const TarqWindow **a, const TarqWindow **b);
int resourceCompare(const TarqWindow **a, const TarqWindow **b);
int resourceIconCompare(const TarqWindow **a, const TarqWindow **b);
// The chosen sort (see windowlist_set_compare), negated.
int compareReverse(const TarqWindow **a, const TarqWindow **b);
void windowlist_set_compare(int (*cmp)(const TarqWindow **a, const TarqWindow **b));

// The managed windows in list order: from focus (or, with current_at_end, from the one after it; from the
// first without focus) around the list once, then reversed (ReverseOrder) or with the iconified ones after the
// others, then sorted as the option word asks.
std::vector<TarqWindow *> windowlist_order(TarqWindow *focus, unsigned long flags, int current_at_end,
	int iconified_at_end);

// The generated hotkey of the n-th listed window (counted from 0): 0 to 9, A to Z, then 0 again.
char windowlist_hotkey(int n);
// The label of one window's item: the "&" hotkey (hotkey 0: none), the name cut to max_label_width bytes (0: no
// limit) at a character boundary, and the information or geometry column after a tab, as the option word asks.
std::string windowlist_item_label(const TarqWindow *fw, unsigned long flags, int max_label_width, char hotkey);
// The command of one window's item: "WindowId <id> <function> <id>".
std::string windowlist_item_action(Window w, const char *function);
