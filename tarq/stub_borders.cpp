// Stand-in for the decoration drawing until it is built: drawing does nothing and says so once per run.
#include "borders.h"
#include "stub_common.h"

void border_draw_decorations(TarqWindow *fw, window_parts draw_parts, int has_focus, int do_force,
	clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g)
{
	(void)fw;
	(void)draw_parts;
	(void)has_focus;
	(void)do_force;
	(void)clear_parts;
	(void)old_g;
	(void)new_g;
	static bool reported = false;
	if (!reported)
	{
		reported = true;
		stub_not_available("border_draw_decorations");
	}
}
