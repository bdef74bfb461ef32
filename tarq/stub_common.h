// Shared helper of the stand-ins for subsystems that are not built yet: reports a service that is not available.
#pragma once

#include "misc.h"

// Reports at the error level that the named service is not available yet.
static inline void stub_not_available(const char *func)
{
	tarq_msg(ERR, func, "not available yet");
}

// The same, once per run at each place it is used: for services called for every window.
#define STUB_NOT_AVAILABLE_ONCE(func) \
	do \
	{ \
		static bool said_; \
		if (!said_) \
		{ \
			said_ = true; \
			stub_not_available(func); \
		} \
	} while (0)
