// Move arguments: the position words of Move, AnimatedMove and fixed-position placement turned into a frame position.
#pragma once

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
