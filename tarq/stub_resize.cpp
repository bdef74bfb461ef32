// Stand-ins for the size window's placement and text and for making a geometry the maximized state, which the
// resize commands use and which are not built yet.
#include <X11/Xlib.h>

#include "borders.h"
#include "frame.h"
#include "geometry.h"
#include "resize.h"
#include "screen.h"
#include "stub_common.h"

void position_geometry_window(const XEvent *eventp)
{
	(void)eventp;
}

void DisplaySize(const TarqWindow *tmp_win, const XEvent *eventp, int width, int height, int Init, int resetLast)
{
	(void)tmp_win;
	(void)eventp;
	(void)width;
	(void)height;
	(void)Init;
	(void)resetLast;
	STUB_NOT_AVAILABLE_ONCE("DisplaySize");
}

// Only what the resize commands need: the flag, the maximized rectangle and its offset, and the frame.
void maximize_tarq_window(TarqWindow *fw, rectangle *geometry)
{
	STUB_NOT_AVAILABLE_ONCE("maximize_tarq_window");
	fw->flags.is_maximized = 1;
	fw->g.max_defect = {0, 0};
	constrain_size(fw, nullptr, &geometry->width, &geometry->height, 0, 0, CSF_MAX_DEFECT);
	get_absolute_geometry(&fw->g.max, geometry);
	frame_setup_window(fw, geometry->x, geometry->y, geometry->width, geometry->height, True);
	border_draw_decorations(fw, PART_ALL, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
	update_absolute_geometry(fw);
	fw->g.max_offset.x = fw->g.normal.x - fw->g.max.x;
	fw->g.max_offset.y = fw->g.normal.y - fw->g.max.y;
}
