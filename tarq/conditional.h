// Conditions in front of commands: cutting the bracketed condition out of a line, window condition masks; Test, TestRc and Break.
#pragma once

#include "gravity.h"
#include "tarq.h"

// A new string with the text between the brackets of a leading "(...)" or "[...]" (quotes kept),
// or NULL when the line has none.  *restptr gets the text after the closing bracket (the line,
// after leading white space, when there is no bracket; NULL when the closing bracket is missing).
char *CreateFlagString(const char *string, char **restptr);

// One '|'-separated alternative of a name word; every node points into one copy of the word,
// which belongs to the last node of the list.
struct namelist
{
	char *name;
	struct namelist *next;
};

// One name word of a condition: its alternatives, last first.
struct name_condition
{
	int invert;
	struct namelist *namelist;
	struct name_condition *next;
};

// A parsed window condition; lives on the stack of the command that uses it.
typedef struct
{
	struct
	{
		unsigned do_accept_focus : 1;
		unsigned do_check_desk : 1;
		unsigned do_check_desk_and_global_page : 1;
		unsigned do_check_desk_and_page : 1;
		unsigned do_check_global_page : 1;
		unsigned do_check_overlapped : 1;
		unsigned do_check_page : 1;
		unsigned do_not_check_screen : 1;
		unsigned needs_current_desk : 1;
		unsigned needs_current_desk_and_global_page : 1;
		unsigned needs_current_desk_and_page : 1;
		unsigned needs_current_global_page : 1;
		unsigned needs_current_page : 1;
		unsigned needs_focus : 2;
		unsigned needs_overlapped : 2;
		unsigned needs_pointer : 2;
		unsigned needs_same_layer : 1;
		unsigned use_circulate_hit : 1;
		unsigned use_circulate_hit_icon : 1;
		unsigned use_circulate_hit_shaded : 1;
		unsigned use_do_accept_focus : 1;
	} my_flags;
	window_flags flags;
	window_flags flag_mask;
	struct name_condition *name_condition;
	// -2 no layer test, -1 the focused window's layer, else a layer number
	int layer;
	int placed_by_button_mask;
	int placed_by_button_set_mask;
} WindowConditionMask;

// The mask that tests only the CirculateSkip styles and iconified transients.
void DefaultConditionMask(WindowConditionMask *mask);
// Adds the conditions of flags (from CreateFlagString; NULL adds nothing) to mask.
void CreateConditionMask(char *flags, WindowConditionMask *mask);
// 1 when fw satisfies every condition of mask.
int MatchesConditionMask(TarqWindow *fw, WindowConditionMask *mask);
// Frees the name lists of mask (not the mask itself).
void FreeConditionMask(WindowConditionMask *mask);

// The window-list walk of Next (Direction > 0), Prev (< 0) and Current (0) from sf: the first
// matching window or NULL; *restofline gets the command after the condition.
TarqWindow *Circulate(TarqWindow *sf, char *action, int Direction, char **restofline);

// A candidate of Direction and ScanForWindow: the centre of its visible rectangle relative to the
// reference point (y grows downwards).
typedef struct
{
	int cx;
	int cy;
} direction_candidate_t;

// The index of the candidate Direction (is_scan 0) or ScanForWindow (is_scan 1, with the minor
// direction's handedness) chooses among n candidates in window-list order, or -1.
int direction_choose_candidate(const direction_candidate_t *candidates, int n, direction_t dir, int is_scan,
	int is_right_handed);
