// Pager command-line reading: transient flag, alias and the shown desk range.
#pragma once

// What the user's arguments of a pager ask for.
typedef struct
{
	int is_transient;  // "transient" or "-transient" came first
	const char *alias; // points into the arguments; NULL without an alias
	int follow;        // "*": one desk that follows the current desk
	int desk1, desk2;  // shown desks, desk1 <= desk2
} PagerArgs;

// 1 when every character is a decimal digit, a leading '-' allowed before more characters; "" counts as a number.
int pager_arg_is_number(const char *s);
// Reads the user's arguments (those after the six protocol arguments).
void pager_parse_args(int argc, char **argv, PagerArgs *out);
