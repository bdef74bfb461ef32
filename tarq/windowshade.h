// Window shading: what WindowShade does for a window's state and the command's arguments.
#pragma once

#include "gravity.h"

// What WindowShade does: nothing, shade (or reshade) towards dir, or unshade.
typedef enum
{
	SHADE_NOTHING = 0,
	SHADE_SHADE = 1,
	SHADE_UNSHADE = 2
} shade_action_t;

// The decision of WindowShade for a window (shaded or not, towards shaded_dir; the last shading used
// the title direction) and the arguments after the optional "shadeagain"; *ret_dir gets the
// direction to shade towards, *ret_has_dir whether the arguments named one.
shade_action_t windowshade_decide(int is_shaded, direction_t shaded_dir, int used_title_dir, direction_t title_dir,
	const char *args, direction_t *ret_dir, int *ret_has_dir);
