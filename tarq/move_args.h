// Move arguments: the position words of Move, AnimatedMove and fixed-position placement turned into a frame position.
#pragma once

#include "gravity.h"

// The unit letter at the start of suffix: 'p' stores 1.0, 'w' stores wfactor (both return 1, the letter
// consumed); anything else stores sfactor and returns 0.
int ParsePositionArgumentSuffix(float *ret_factor, char *suffix, float wfactor, float sfactor);
// val * factor rounded half away from zero.
int __get_shift(int val, float factor);
// Parses one coordinate word; 0 (and *pFinalPos untouched) for a null or empty word, else 1.
int GetOnePositionArgument(char *s1, int window_pos, int window_size, int *pFinalPos, float sfactor, int screen_size,
	int screen_pos, int is_x);
// Parses a whole position for a w x h frame from *paction; *pFinalX, *pFinalY hold the current position on
// entry. fWarp and fPointer may be null (their words are then not recognised); fKeep allows "keep".
// Returns the number of coordinates read; *paction is left after the words consumed.
int GetMoveArguments(char **paction, int w, int h, int *pFinalX, int *pFinalY, int *fWarp, int *fPointer, int fKeep);

// Parses one size word into *ret_size (the current frame size on entry); add_size turns a client size into a
// frame size. The word loses its unit letter. 1 when the word was understood.
int ParseOneResizeArgument(char *arg, int scr_size, int base_size, int size_inc, int add_size, int *ret_size);
// Parses a resize size ("br" corner, options, two size words) for a frame at x, y; 2 on success, else 0.
int GetResizeArguments(char **paction, int x, int y, int w_base, int h_base, int w_inc, int h_inc, size_borders *sb,
	int *pFinalW, int *pFinalH, direction_t *ret_dir, int *is_direction_fixed, int *do_warp_to_border);
// A size followed by a position; 4 on success, else 0.
int GetResizeMoveArguments(char **paction, int w_base, int h_base, int w_inc, int h_inc, size_borders *sb,
	int *pFinalX, int *pFinalY, int *pFinalW, int *pFinalH, int *fWarp, int *fPointer);
