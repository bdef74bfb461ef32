// Decoration hints and allowed functions of managed windows: who asks for an operation and whether the window permits it.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

// Who asks for a window operation.
typedef enum
{
	RQORIG_PROGRAM = 0,
	RQORIG_PROGRAM_US = 1,
	RQORIG_MODULE_INPUT = 2,
	RQORIG_TARQ_USER = 3
} request_origin_t;

// Non-zero when the window's style and its Motif function hints allow the command (by command id) on it.
int is_function_allowed(int function, char *action_string, const TarqWindow *t,
	request_origin_t request_origin, Bool is_override_allowed);
