// Window shading: the WindowShade decision, its animation through the frame engine and announcements, and WindowShadeAnimate.
#include "windowshade.h"

#include <stdlib.h>

#include <string>

#include "Parse.h"
#include "Strings.h"
#include "borders.h"
#include "ewmh.h"
#include "focus.h"
#include "frame.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "gnome.h"
#include "misc.h"
#include "module_delivery.h"
#include "module_packets.h"
#include "screen.h"

// Reads the arguments left to right: an optional "shadeagain", then "Last" or a direction, and a
// toggle word or number only if no direction resulted. For a window shaded towards DIR_N, naming
// north gives SHADE_UNSHADE, while naming south gives SHADE_UNSHADE alone but SHADE_SHADE after
// "shadeagain".
shade_action_t windowshade_decide(int is_shaded, direction_t shaded_dir, int used_title_dir, direction_t title_dir,
	const char *args, direction_t *ret_dir, int *ret_has_dir)
{
	char *rest = (char *)args;
	int is_shade_again = 0;
	int has_dir;
	int shade;
	direction_t dir = DIR_NONE;
	char *token = PeekToken(rest, nullptr);

	if (token != nullptr && StrEquals(token, "shadeagain"))
	{
		is_shade_again = 1;
		PeekToken(rest, &rest);
		token = PeekToken(rest, nullptr);
	}
	if (token != nullptr && StrEquals(token, "Last"))
	{
		PeekToken(rest, &rest);
		// If the last shading took the title direction, "Last" names no direction and falls
		// through to the toggle branch, which takes title_dir afresh.
		dir = used_title_dir ? DIR_NONE : shaded_dir;
	}
	else
	{
		char *after = rest;

		dir = gravity_parse_dir_argument(rest, &after, DIR_NONE);
		// The centre is no shading direction. It counts as none and rest is not advanced, so the
		// toggle parsing below sees the same word again.
		if (dir == DIR_C)
		{
			dir = DIR_NONE;
		}
		if (dir != DIR_NONE)
		{
			rest = after;
		}
	}
	if (dir >= DIR_N && dir <= DIR_NW)
	{
		has_dir = 1;
		shade = !(is_shaded && shaded_dir == dir);
	}
	else
	{
		int toggle = ParseToggleArgument(rest, nullptr, -1, 0);
		int n;

		has_dir = 0;
		shade = -1;
		if (toggle == 0 || toggle == 1)
		{
			shade = toggle;
		}
		else if (PeekToken(rest, nullptr) != nullptr && !StrEquals(PeekToken(rest, nullptr), "toggle") &&
			GetIntegerArguments(rest, nullptr, &n, 1) == 1)
		{
			// In the numeric form 1 shades and 2 unshades; any other number that gets here leaves
			// -1 and toggles.
			shade = (n == 1) ? 1 : ((n == 2) ? 0 : -1);
		}
		if (shade == -1)
		{
			shade = !is_shaded;
		}
		if (!is_shaded && shade)
		{
			dir = title_dir;
		}
		else if (is_shaded && !shade)
		{
			dir = shaded_dir;
		}
		else
		{
			dir = DIR_NONE;
		}
	}
	*ret_dir = dir;
	*ret_has_dir = has_dir;
	if (!is_shaded && !shade)
	{
		return SHADE_NOTHING;
	}
	if (is_shaded && shade)
	{
		// only another direction gets here: unshade, or reshade with shadeagain
		if (!has_dir)
		{
			return SHADE_NOTHING;
		}
		return is_shade_again ? SHADE_SHADE : SHADE_UNSHADE;
	}

	return shade ? SHADE_SHADE : SHADE_UNSHADE;
}

// Takes the decision first, then animates from the current frame to the target, and announces the
// result only once the new state is stored.
void CMD_WindowShade(F_CMD_ARGS)
{
	TarqWindow *fw = exc->w.fw;
	direction_t dir;
	int has_dir;
	rectangle start_g;
	rectangle end_g;

	(void)cond_rc;
	if (fw == nullptr || fw->flags.is_iconified || fw->flags.is_ewmh_fullscreen)
	{
		return;
	}
	shade_action_t what = windowshade_decide(fw->flags.is_window_shaded, (direction_t)fw->flags.shaded_dir,
		fw->flags.used_title_dir_for_shading, (direction_t)fw->flags.common.title_dir, action, &dir, &has_dir);
	if (what == SHADE_NOTHING)
	{
		return;
	}
	int shade = (what == SHADE_SHADE);

	if (shade)
	{
		// Written only when shading, so the value survives an unshade for a later "Last" to
		// consult.
		fw->flags.used_title_dir_for_shading = !has_dir;
	}
	start_g = fw->g.frame;
	// Starts from the unshaded geometry even when the window is already shaded, so a reshade is
	// computed from the full size and not from the shaded strip.
	get_unshaded_geometry(fw, &end_g);
	if (shade)
	{
		rectangle big_g = end_g;

		get_shaded_geometry_with_dir(fw, &end_g, &big_g, dir);
	}
	frame_move_resize_args mr_args = frame_create_move_resize_args(fw,
		fw->flags.common.s.do_shrink_windowshade ? FRAME_MR_SHRINK : FRAME_MR_SCROLL, &start_g, &end_g,
		fw->shade_anim_steps, dir);
	frame_move_resize(fw, mr_args);
	fw->flags.is_window_shaded = shade;
	if (shade)
	{
		// Kept on unshading, which lets "Last" shade an open window the same way again.
		fw->flags.shaded_dir = dir;
	}
	// the engine's finish stores the geometry with the new shading state
	frame_free_move_resize_args(fw, mr_args);
	border_draw_decorations(fw, PART_TITLEBAR, (fw == get_focus_window()), 0, CLEAR_BUTTONS, nullptr, nullptr);
	BroadcastConfig(M_CONFIGURE_WINDOW, fw);
	BroadcastPacket(shade ? M_WINDOWSHADE : M_DEWINDOWSHADE, 3, (long)fw->wins.client, (long)fw->wins.frame,
		(long)fw);
	FlushAllMessageQueues();
	XFlush(dpy);
	EWMH_SetWMState(fw, False);
	GNOME_SetHints(fw);
	GNOME_SetWinArea(fw);
}

void CMD_WindowShadeAnimate(F_CMD_ARGS)
{
	// A null action becomes an empty string, so the trimming and the message below need no null
	// check.
	std::string steps = (action != nullptr) ? action : "";

	while (!steps.empty() && (steps.back() == '\n' || steps.back() == ' '))
	{
		steps.pop_back();
	}
	tarq_msg(ERR, "CMD_WindowShadeAnimate",
		"The WindowShadeAnimate command is obsolete. Please use 'Style * WindowShadeSteps %s' instead.",
		steps.c_str());
	// The joined string is a temporary that lives until the call returns.
	CMD_Style(cond_rc, exc, (char *)("* WindowShadeSteps " + steps).c_str());
}
