// Command files: running configuration files and command output line by line, and the current read file.
#pragma once

#include <stdio.h>

#include "condrc.h"
#include "execcontext.h"

// Finds (absolute; else user directory, data directory, working directory), opens and runs a command file.
// Returns 1 when it was run, 0 when it could not be opened or reads are nested too deeply.
int run_command_file(const char *filename, const exec_context_t *exc);
// Runs every line of an open stream with the given return record (may be NULL).
void run_command_stream(cond_rc_t *cond_rc, FILE *f, const exec_context_t *exc);
// The path of the file being read by the innermost Read, NULL when none.
const char *get_current_read_file(void);
// The directory of the current read file ("." when none, "" for a name without '/').
const char *get_current_read_dir(void);
// Enter and leave one level of nested reads; push returns 0 at the nesting limit.
int push_read_file(const char *file);
void pop_read_file(void);
