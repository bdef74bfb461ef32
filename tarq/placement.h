// Placement: the reason record, the argument and result records of the placement algorithms, and the driver's steps.
#pragma once

#include "tarq.h"
#include "execcontext.h"
#include "gravity.h"

// ---- Algorithms ----

// A rating of a candidate position: 0 or more (lower is better); negative: no position or not allowed.
typedef float pl_penalty_t;

typedef enum
{
	PL_LOOP_END = 0,
	PL_LOOP_CONT = 1
} pl_loop_rc_t;

// Penalty tables that replace the windows' own for the rating of one candidate (both null unless set).
typedef struct
{
	const pl_penalty_struct *pp;
	const pl_percent_penalty_struct *ppp;
} pl_scratch_t;

typedef struct
{
	position best_p;
	pl_penalty_t best_penalty;
	struct
	{
		unsigned do_resize_too : 1;
	} flags;
} pl_ret_t;

struct pl_algo_t;
struct pl_reason_t;

// What the algorithms work on; they change only place_g, place_p2 and scratch.
typedef struct
{
	const struct pl_algo_t *algo;
	const exec_context_t *exc;
	const window_style *style;
	struct pl_reason_t *reason;
	TarqWindow *place_fw;
	pl_scratch_t *scratch;
	rectangle place_g;
	position place_p2;
	rectangle screen_g;
	position page_p1;
	position page_p2;
	position pdelta_p;
	struct
	{
		unsigned use_percent : 1;
		unsigned use_ewmh_dynamic_working_areapercent : 1;
		unsigned do_honor_starts_on_page : 1;
	} flags;
} pl_arg_t;

// One algorithm: get_pos_simple, the three functions of a step-by-step search, or a whole search.
typedef struct pl_algo_t
{
	pl_penalty_t (*get_pos_simple)(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg);
	pl_loop_rc_t (*get_first_pos)(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg);
	pl_loop_rc_t (*get_next_pos)(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg, position hint_p);
	pl_penalty_t (*get_pos_penalty)(position *ret_hint_p, pl_ret_t *ret, const pl_arg_t *arg);
	// Sets ret->best_p and ret->best_penalty; ret->best_p holds the page's corner on entry.
	void (*search)(pl_ret_t *ret, pl_arg_t *arg);
} pl_algo_t;

extern const pl_algo_t position_placement_algo;
extern const pl_algo_t cascade_placement_algo;
extern const pl_algo_t manual_placement_algo;
extern const pl_algo_t smart_placement_algo;
extern const pl_algo_t minoverlap_placement_algo;

extern const pl_penalty_struct default_pl_penalty;
extern const pl_percent_penalty_struct default_pl_percent_penalty;

// Runs arg->algo; 0 when a position was found (ret->best_penalty >= 0), else -1.
int placement_loop(pl_ret_t *ret, pl_arg_t *arg);

pl_penalty_t __pl_position_get_pos_simple(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg);
pl_penalty_t __pl_cascade_get_pos_simple(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg);
pl_penalty_t __pl_manual_get_pos_simple(position *ret_p, pl_ret_t *ret, const pl_arg_t *arg);
// The overlap searches: the least overlap, and (Smart) the first place without any.
void __pl_minoverlap_search(pl_ret_t *ret, pl_arg_t *arg);
void __pl_smart_search(pl_ret_t *ret, pl_arg_t *arg);
// The penalty for the candidate overlapping other_fw, whose rectangle (frame or icon) is other_g.
pl_penalty_t __pl_minoverlap_get_avoidance_penalty(const pl_arg_t *arg, TarqWindow *other_fw, const rectangle *other_g);

// ---- Driver ----

// PLACE_INITIAL (a new or captured window) or PLACE_AGAIN (the PlaceAgain command), see window_setup.h.
typedef int placement_mode_t;

typedef enum
{
	PR_POS_NORMAL = 0,
	PR_POS_IGNORE_PPOS,
	PR_POS_USE_PPOS,
	PR_POS_IGNORE_USPOS,
	PR_POS_USE_USPOS,
	PR_POS_PLACE_AGAIN,
	PR_POS_CAPTURE,
	PR_POS_USPOS_OVERRIDE_SOS
} preason_pos_t;

typedef enum
{
	PR_SCREEN_CURRENT = 0,
	PR_SCREEN_STYLE,
	PR_SCREEN_X_RESOURCE_TARQSCREEN,
	PR_SCREEN_IGNORE_CAPTURE
} preason_screen_t;

typedef enum
{
	PR_PAGE_CURRENT = 0,
	PR_PAGE_STYLE,
	PR_PAGE_X_RESOURCE_PAGE,
	PR_PAGE_IGNORE_CAPTURE,
	PR_PAGE_IGNORE_INVALID,
	PR_PAGE_STICKY
} preason_page_t;

typedef enum
{
	PR_DESK_CURRENT = 0,
	PR_DESK_STYLE,
	PR_DESK_X_RESOURCE_DESK,
	PR_DESK_X_RESOURCE_PAGE,
	PR_DESK_CAPTURE,
	PR_DESK_STICKY,
	PR_DESK_WINDOW_GROUP_LEADER,
	PR_DESK_WINDOW_GROUP_MEMBER,
	PR_DESK_TRANSIENT,
	PR_DESK_XPROP_XA_WM_DESKTOP
} preason_desk_t;

// Why each choice of one placement was made.
typedef struct pl_reason_t
{
	struct
	{
		preason_pos_t reason;
		int x;
		int y;
		int algo;
		const char *pl_position_string;
		unsigned do_not_manual_icon_placement : 1;
		unsigned do_adjust_off_screen : 1;
		unsigned do_adjust_off_page : 1;
		unsigned is_pl_position_string_invalid : 1;
		unsigned has_manual_failed : 1;
		unsigned has_placement_failed : 1;
	} pos;
	struct
	{
		preason_screen_t reason;
		int screen;
		rectangle g;
		unsigned was_modified_by_ewmh_workingarea : 1;
	} screen;
	struct
	{
		preason_page_t reason;
		int px;
		int py;
		unsigned do_switch_page : 1;
		unsigned do_honor_starts_on_page : 1;
		unsigned do_ignore_starts_on_page : 1;
	} page;
	struct
	{
		preason_desk_t reason;
		preason_desk_t sod_reason;
		int desk;
		unsigned do_switch_desk : 1;
	} desk;
} pl_reason_t;

// The driver's decisions for one placement.
typedef struct
{
	unsigned do_forbid_manual_placement : 1;
	unsigned do_honor_starts_on_page : 1;
	unsigned do_honor_starts_on_screen : 1;
	unsigned do_not_use_wm_placement : 1;
} pl_flags_t;

// Start values from the merged style; desk and page are one above their value when 0 or more, 0 for none.
typedef struct
{
	int desk;
	int page_x;
	int page_y;
	int screen;
} pl_start_style_t;

// Applies the client's command-line resources (desk, page, tarqscreen) to the window's style copy.
void __place_handle_x_resources(TarqWindow *fw, window_style *pstyle, pl_reason_t *reason);
// Decides whether the client's position is used and whether manual placement is forbidden.
void __place_get_placement_flags(pl_flags_t *ret_flags, TarqWindow *fw, window_style *pstyle,
	initial_window_options_t *win_opts, int mode, pl_reason_t *reason);
// Runs the chain of algorithms of the style's placement mode; returns the interactive resize request.
int __place_get_wm_pos(const exec_context_t *exc, window_style *pstyle, rectangle *attr_g, pl_flags_t flags,
	rectangle screen_g, pl_start_style_t start_style, int mode, initial_window_options_t *win_opts,
	pl_reason_t *reason, int pdeltax, int pdeltay);
// Writes the explanation of a placement into buf (at most size - 1 characters and a terminating zero).
void __explain_placement_text(char *buf, size_t size, TarqWindow *fw, const pl_reason_t *reason);
// Prints the explanation of a placement as one INFO message.
void __explain_placement(TarqWindow *fw, const pl_reason_t *reason);
