// Sticky windows: sticking across pages and desks, and aligning a sticky window's rectangle with another page.
#pragma once

#include "condrc.h"
#include "execcontext.h"
#include "tarq.h"

// Moves the rectangle (x11, x12) x (y11, y12) by whole screen widths and heights until it no longer lies wholly
// right of / left of (below / above) the reference extent (x21, x22) x (y21, y22).
void move_sticky_window_to_same_page(int *x11, int *x12, int *y11, int *y12, int x21, int x22, int y21, int y22);

// Make the context window sticky (toggle 1), not sticky (0) or the opposite (-1) across pages or desks;
// 1 when its state changed. A window that becomes sticky is brought to the current page or desk first.
int stick_across_pages(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle);
int stick_across_desks(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle);

// Changes stickiness across desks, then across pages; when anything changed, redraws the title bar (unless
// do_not_draw) and tells the modules and the hints (unless do_silently).
void handle_stick(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle_page, int toggle_desk,
	int do_not_draw, int do_silently);
void handle_stick_across_pages(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle,
	int do_not_draw, int do_silently);
void handle_stick_across_desks(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle,
	int do_not_draw, int do_silently);
