// Stand-in for the interactive window operations and desktop services not built yet: desks, the viewport, edge paging and pan frames; operations on windows are reported as not available.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include "screen.h"
#include "stub_common.h"
#include "move_resize.h"
#include "virtual.h"

void MoveViewport(int newx, int newy, Bool grab)
{
	(void)newx;
	(void)newy;
	(void)grab;
	STUB_NOT_AVAILABLE_ONCE("MoveViewport");
}

int HandlePaging(XEvent *pev, int HorWarpSize, int VertWarpSize, int *xl, int *yt, int *delta_x, int *delta_y,
	Bool Grab, Bool fLoop, Bool do_continue_previous, int delay)
{
	(void)pev;
	(void)HorWarpSize;
	(void)VertWarpSize;
	(void)xl;
	(void)yt;
	(void)Grab;
	(void)fLoop;
	(void)do_continue_previous;
	(void)delay;
	*delta_x = 0;
	*delta_y = 0;
	STUB_NOT_AVAILABLE_ONCE("HandlePaging");
	return 0;
}

void initPanFrames(void)
{
	STUB_NOT_AVAILABLE_ONCE("initPanFrames");
}

void checkPanFrames(void)
{
}

Bool is_pan_frame(Window w)
{
	return w != None && (w == Scr.PanFrameTop.win || w == Scr.PanFrameLeft.win || w == Scr.PanFrameRight.win ||
				    w == Scr.PanFrameBottom.win);
}

void resize_geometry_window(void)
{
	STUB_NOT_AVAILABLE_ONCE("resize_geometry_window");
}

// There is no interactive placement yet: nothing is bound, and the first placement binding of the run says so.
int placement_binding(int button, KeySym keysym, int modifier, char *action)
{
	static bool was_reported = false;

	(void)button;
	(void)keysym;
	(void)modifier;
	(void)action;
	if (!was_reported)
	{
		was_reported = true;
		STUB_NOT_AVAILABLE_ONCE("placement_binding");
	}
	return 1;
}

// There is no interactive move yet: it gives no position, so interactive placement falls through.
int __move_loop(const exec_context_t *exc, int XOffset, int YOffset, int Width, int Height, int *FinalX, int *FinalY,
	Bool do_move_opaque, int cursor)
{
	(void)exc;
	(void)XOffset;
	(void)YOffset;
	(void)Width;
	(void)Height;
	(void)FinalX;
	(void)FinalY;
	(void)do_move_opaque;
	(void)cursor;
	STUB_NOT_AVAILABLE_ONCE("__move_loop");
	return -1;
}

// Desks cannot be switched yet: the current desk stays.
void goto_desk(int desk)
{
	if (desk != Scr.CurrentDesk)
	{
		STUB_NOT_AVAILABLE_ONCE("goto_desk");
	}
}

void do_move_window_to_desk(TarqWindow *fw, int desk)
{
	(void)fw;
	(void)desk;
	STUB_NOT_AVAILABLE_ONCE("do_move_window_to_desk");
}

void __move_icon(TarqWindow *fw, int x, int y, int old_x, int old_y, Bool do_move_animated, Bool do_warp_pointer)
{
	(void)fw;
	(void)x;
	(void)y;
	(void)old_x;
	(void)old_y;
	(void)do_move_animated;
	(void)do_warp_pointer;
	STUB_NOT_AVAILABLE_ONCE("__move_icon");
}

#include "frame.h"

// No animation yet: the frame jumps to the end position in one step.
void AnimatedMoveTarqWindow(TarqWindow *fw, Window w, int startX, int startY, int endX, int endY,
	Bool fWarpPointerToo, int cmsDelay, float *ppctMovement)
{
	(void)w;
	(void)startX;
	(void)startY;
	(void)fWarpPointerToo;
	(void)cmsDelay;
	(void)ppctMovement;
	frame_setup_window(fw, endX, endY, fw->g.frame.width, fw->g.frame.height, True);
}

// There are no pan frames yet: nothing to raise.
void raisePanFrames(void)
{
}

// ---------------------------------------------------------------------------
// Stickiness, layers and refreshing, called by the style-update pass.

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

