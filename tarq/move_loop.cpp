// The buttons that finish an interactive move or hand placement, chosen by the bindings of the placement
// context.
#include <string.h>
#include <strings.h>

#include <X11/Xlib.h>

#include "misc.h"
#include "move_resize.h"

int move_drag_finish_button_mask = 0x1fc;
int move_interactive_finish_button_mask = 0x1fd;

int placement_binding(int button, KeySym keysym, int modifier, char *action)
{
	if (keysym != 0)
	{
		tarq_msg(ERR, "placement_binding", "sorry, placement keybindings not allowed. yet.");
		return 1;
	}
	if (modifier != 0)
	{
		tarq_msg(ERR, "placement_binding", "sorry, placement binding modifiers not allowed. yet.");
		return 1;
	}
	int bit;
	if (button == 0)
	{
		bit = 511;
	}
	else if (button >= 1 && button <= 9)
	{
		bit = 1 << (button - 1);
	}
	else
	{
		bit = 0;
	}
	const char *a = (action != nullptr) ? action : "";
	if (strcasecmp(a, "PlaceWindow") == 0)
	{
		move_drag_finish_button_mask |= bit;
		move_interactive_finish_button_mask |= bit;
	}
	else if (strcasecmp(a, "PlaceWindowDrag") == 0)
	{
		move_drag_finish_button_mask |= bit;
	}
	else if (strcasecmp(a, "PlaceWindowInteractive") == 0)
	{
		move_interactive_finish_button_mask |= bit;
	}
	else if (strcmp(a, "-") == 0 || strcasecmp(a, "CancelPlacement") == 0)
	{
		move_drag_finish_button_mask &= ~bit;
		move_interactive_finish_button_mask &= ~bit;
	}
	else if (strcasecmp(a, "CancelPlacementDrag") == 0)
	{
		move_drag_finish_button_mask &= ~bit;
	}
	else if (strcasecmp(a, "CancelPlacementInteractive") == 0)
	{
		move_interactive_finish_button_mask &= ~bit;
	}
	else
	{
		tarq_msg(ERR, "placement_binding", "invalid action %s", a);
	}
	return 0;
}
