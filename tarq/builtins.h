// Simple built-in commands, and the report of commands that are not available yet.
#pragma once

#include "functions.h"

struct TarqDecor;

// Reports at the error level that a command is not available yet; the command fails (cond_rc may be NULL).
void cmd_not_available(cond_rc_t *cond_rc, const char *command);
// Runs a command line while decor is the decor being defined.
void AddToDecor(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, struct TarqDecor *decor);
