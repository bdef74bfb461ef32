// Stand-in for painting the title bar and the border until it is built: nothing is painted and it says so once per run.
#include "borders.h"
#include "stub_common.h"

void border_draw_titlebar(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts, int pressed_button,
	window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g, int has_focus)
{
	(void)cd;
	(void)fw;
	(void)pressed_parts;
	(void)pressed_button;
	(void)force_draw_parts;
	(void)clear_parts;
	(void)old_g;
	(void)new_g;
	(void)has_focus;
	static bool reported = false;
	if (!reported)
	{
		reported = true;
		stub_not_available("border_draw_titlebar");
	}
}

void border_draw_border_parts(common_decorations_type *cd, TarqWindow *fw, window_parts pressed_parts,
	window_parts force_draw_parts, clear_window_parts clear_parts, rectangle *old_g, rectangle *new_g, int has_focus)
{
	(void)cd;
	(void)fw;
	(void)pressed_parts;
	(void)force_draw_parts;
	(void)clear_parts;
	(void)old_g;
	(void)new_g;
	(void)has_focus;
	static bool reported = false;
	if (!reported)
	{
		reported = true;
		stub_not_available("border_draw_border_parts");
	}
}
