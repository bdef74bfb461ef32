// $-variable expansion of command lines: function arguments, named variables, environment, old one-letter forms.
#pragma once

#include <stddef.h>

#include "condrc.h"
#include "execcontext.h"

// A new string holding input with its variables expanded; input is never written to.
// arguments: NULL or the 11 strings of the running complex function ($* and $0..$9).
// addto keeps positional variables for later; ismod keeps "$" + letter for modules.
char *expand_vars(const char *input, char **arguments, int addto, int ismod, cond_rc_t *cond_rc,
	const exec_context_t *exc);
// The value of one named variable (the text between "$[" and "]") written to output (when not NULL);
// returns its length, or -1 when it cannot be expanded.
int expand_vars_extended(const char *var_name, char *output, cond_rc_t *cond_rc, const exec_context_t *exc);
// The value of a positional range ("*", "n", "n-", "n-m") taken from argument_string, written to
// output (when not NULL); returns its length, or -1 when input is no range.
int expand_args_extended(const char *input, const char *argument_string, char *output);
// Parses a range ("*", "n", "n-", "n-m" with m >= n) into its bounds; 0 on success, -1 when it is none.
int __eae_parse_range(const char *input, int *lower, int *upper);
// Whether the lines now running held client text (a window's name, class or resource, a desk name,
// or a value taken from one): the line expanded last, or a line that runs it (a conditional command,
// a function call).  The interpreter begins each line and ends it with the mark begin gave, so that
// an inner line's client texts end with it.  A function's arguments that hold one of them expand as
// client text in its items.
bool expansion_had_client_text();
// kept_texts: NULL, or what running_client_texts gave for a line kept to run later (Schedule,
// Repeat), whose client texts it takes back when it runs.
size_t begin_client_text_line(const char *kept_texts = NULL);
void end_client_text_line(size_t mark);
// The client texts of the running lines as a new string, NULL when none.
char *running_client_texts();
// Records where the value just given to an environment variable came from: a value taken from
// client text expands quoted like client text from then on.
void note_env_origin(const char *name, bool is_client_text);
