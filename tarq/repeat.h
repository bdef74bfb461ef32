// Repeat: the store of the last command line and the last menu, replayed by the Repeat command.
#pragma once

#include "functions.h"

typedef enum
{
	REPEAT_NONE = 0,
	REPEAT_COMMAND,
	REPEAT_MENU,
	REPEAT_POPUP,
	REPEAT_PAGE,
	REPEAT_DESK,
	REPEAT_DESK_AND_PAGE,
	REPEAT_TARQ_WINDOW
} repeat_t;

// Offers data (allocated by the caller) to the store; 0 when the store took it, 1 when the caller frees it.
int set_repeat_data(void *data, repeat_t type, const func_t *builtin);
