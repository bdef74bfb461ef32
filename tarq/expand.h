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
// Whether the lines now running held client text (a window's name, class or resource, or a value
// taken from one): the line expanded last, or a line that runs it (a conditional command, a
// function call).  The interpreter takes a mark before a line and puts it back once the line is
// done, so that an inner line's client texts end with it.
bool expansion_had_client_text();
size_t expansion_client_text_mark();
void restore_expansion_client_text(size_t mark);
// Records a new argument of a complex function (is_kept) or its end: an argument that holds client
// text of the lines now running expands quoted like client text.
void note_function_argument(const char *argument, bool is_kept);
// Records where the value just given to an environment variable came from: a value taken from
// client text expands quoted like client text from then on.
void note_env_origin(const char *name, bool is_client_text);
