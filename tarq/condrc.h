// Condition return record: the result a command leaves for conditional commands and complex functions.
#pragma once

typedef enum
{
	COND_RC_BREAK = -2,
	COND_RC_ERROR = -1,
	COND_RC_NO_MATCH = 0,
	COND_RC_OK = 1
} cond_rc_enum;

typedef struct
{
	cond_rc_enum rc;
	// complex-function levels a pending Break still has to end (-1: all of them)
	int break_levels;
} cond_rc_t;

// Resets a record to "OK, no Break pending".
static inline void condrc_init(cond_rc_t *cond_rc)
{
	cond_rc->rc = COND_RC_OK;
	cond_rc->break_levels = 0;
}
