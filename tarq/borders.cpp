// Border drawing: the rectangles of the border parts; the BorderStyle and ButtonState commands report that they are not available yet.
#include "borders.h"
#include "builtins.h"
#include "functable.h"

void border_get_part_geometry(TarqWindow *fw, window_parts part, const rectangle *sidebar_g, rectangle *ret_g,
	Window *ret_w)
{
	const rectangle &s = *sidebar_g;
	int bw = fw->boundary_width;
	*ret_w = None;
	switch (part)
	{
	case PART_BORDER_N:
		*ret_g = {s.x, 0, s.width, bw};
		*ret_w = fw->wins.sides[0];
		break;
	case PART_BORDER_E:
		*ret_g = {s.width + 2 * s.x - bw, s.y, bw, s.height};
		*ret_w = fw->wins.sides[1];
		break;
	case PART_BORDER_S:
		*ret_g = {s.x, s.height + 2 * s.y - bw, s.width, bw};
		*ret_w = fw->wins.sides[2];
		break;
	case PART_BORDER_W:
		*ret_g = {0, s.y, bw, s.height};
		*ret_w = fw->wins.sides[3];
		break;
	case PART_BORDER_NW:
		*ret_g = {0, 0, s.x, s.y};
		*ret_w = fw->wins.corners[0];
		break;
	case PART_BORDER_NE:
		*ret_g = {s.x + s.width, 0, s.x, s.y};
		*ret_w = fw->wins.corners[1];
		break;
	case PART_BORDER_SW:
		*ret_g = {0, s.y + s.height, s.x, s.y};
		*ret_w = fw->wins.corners[2];
		break;
	case PART_BORDER_SE:
		*ret_g = {s.x + s.width, s.y + s.height, s.x, s.y};
		*ret_w = fw->wins.corners[3];
		break;
	default:
		*ret_g = {0, 0, 0, 0};
		break;
	}
}

void CMD_BorderStyle(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "BorderStyle");
}

void CMD_ButtonState(F_CMD_ARGS)
{
	(void)exc;
	(void)action;
	cmd_not_available(cond_rc, "ButtonState");
}
