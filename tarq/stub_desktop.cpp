// Stand-ins for the window operations not built yet: stickiness; it reports that it is not available.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "screen.h"
#include "stub_common.h"
#include "move_resize.h"
#include "virtual.h"

// ---------------------------------------------------------------------------
// Stickiness, called by the style-update pass.

#include "functions.h"

void handle_stick(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int toggle_page, int toggle_desk,
	int do_not_draw, int do_silently)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	(void)toggle_page;
	(void)toggle_desk;
	(void)do_not_draw;
	(void)do_silently;
	STUB_NOT_AVAILABLE_ONCE("handle_stick");
}

