// The style list: entries, identities, merging, lookup and simplification, the option parser and the style commands.
#pragma once

#include "tarq.h"

// Records an option: the field of flags takes value and all its bits are set in flag_mask and
// change_mask (a multi-bit field is replaced as a whole).
#define STYLE_RECORD(ps, field, value) \
	do \
	{ \
		(ps)->flags.field = (value); \
		(ps)->flag_mask.field = 0; \
		(ps)->flag_mask.field--; \
		(ps)->change_mask.field = 0; \
		(ps)->change_mask.field--; \
	} while (0)

// Byte-wise operations over flag blocks (the style code passes sizeof(style_flags)).
// dest = blk1 | blk2; 1 when a result bit is set.
int blockor(char *dest, char *blk1, char *blk2, int length);
// dest = blk1 & blk2; 1 when a result bit is set.
int blockand(char *dest, char *blk1, char *blk2, int length);
// dest = blk1 & ~blk2; 1 when a result bit is set.
int blockunmask(char *dest, char *blk1, char *blk2, int length);
// 1 when every bit of sub is set in super.
int blockissubset(char *sub, char *super, int length);
// 1 when some bit is set in both blocks.
int blocksintersect(char *blk1, char *blk2, int length);
// 1 when blk1 & mask equals blk2 & mask.
int blockcmpmask(char *blk1, char *blk2, char *mask, int length);

// 1 when both identities name the same pattern (case counts) or the same window id.
int style_ids_are_equal(style_id_t *a, style_id_t *b);
int style_id_equals_id(window_style *s, style_id_t *id);
int styles_have_same_id(window_style *s, window_style *t);
// Whether the identity selects the window: a pattern against class, resource, visible name,
// name and tarqstyle name, or the client window id.
int fw_match_style_id(TarqWindow *fw, style_id_t s_id);
// 0 only when both entries name different window ids.
int one_fw_can_match_both_ids(window_style *s, window_style *t);

// Folds add_style into merged_style; in copy mode (1) the merged entry gets its own texts and boxes.
void merge_styles(window_style *merged_style, window_style *add_style, int do_free_src_and_alloc_copy);
// Frees every owned text and the icon boxes of the entry (not the record).
void free_style(window_style *style);
// Takes back from the entry the options of mask that it sets explicitly.
void free_style_mask(window_style *style, style_flags *mask);
// Drops the default bits that an explicit option of the entry also set.
void cleanup_style_defaults(window_style *style);
void remove_icon_boxes_from_style(window_style *pstyle);
void copy_icon_boxes(icon_boxes **pdest, icon_boxes *src);
// Frees a chain; records still held by windows are only marked orphan.
void free_icon_boxes(icon_boxes *ib);

// The list (all_styles to last_style_in_list, in definition order).
window_style *style_list_first(void);
window_style *style_list_last(void);
void add_style_to_list(window_style *new_style);
void remove_style_from_list(window_style *style, int do_free_style);
int remove_all_of_style_from_list(style_id_t style_id);
// Removes the entries of an identity and marks the windows it selects for a full style update.
void style_destroy_style(style_id_t s_id);
// One simplification pass over the style list; sets Scr.flags.do_need_style_list_update
// to whether it changed anything.
void simplify_style_list(void);
// The effective style of a window.  The result shares the entries' texts and boxes, except
// pl_position_string and initial_map_command_string, which are copies the caller owns and
// frees with free_looked_up_style.
void lookup_style(TarqWindow *fw, window_style *styles);
// A start desk or page number n as a style holds it: n + 1 when n is 0 or more, so that 0 means none given, else
// n. Numbers from clients and commands are first held to INT_MIN + 1 .. INT_MAX - 1, so that the stored number and
// the number it gives back (one less) both fit an int.
int style_start_number(long long n);
// Frees the two text copies a lookup made and clears their pointers.
void free_looked_up_style(window_style *styles);
// Clears the change marks of every style entry.
void reset_style_changes(void);

// Option parser: recognises and records one option; 1 when recognised.
int style_parse_one_style_option(char *token, char *rest, char **ret_rest, char *prefix, window_style *ps,
	icon_boxes **cur_ib);
char *style_parse_button_style(window_style *ps, char *button_string, int on);
int style_parse_focus_policy_style(char *option, char *rest, char **ret_rest, int is_reversed, focus_policy_t *f,
	focus_policy_t *m, focus_policy_t *c);
void style_set_old_focus_policy(window_style *ps, int policy);
char *style_parse_icon_size_style(char *option, char *rest, window_style *ps);
char *style_parse_icon_box_style(icon_boxes **ret_ib, char *option, char *rest, window_style *ps);
char *style_parse_icon_grid_style(char *option, char *rest, window_style *ps, icon_boxes *ib);
char *style_parse_icon_fill_style(char *option, char *rest, window_style *ps, icon_boxes *ib);
int Get_TBLR(char *token, unsigned char *IconFill);

// The option loop of a style command.
void parse_and_set_window_style(char *action, char *prefix, window_style *ps);
// Lists the style entries on standard error for PrintInfo (verbosity as given to that command).
void print_styles(int verbose);
