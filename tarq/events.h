// X event dispatch of the window manager: the event handler arguments, the window-part lookup of an event and the pressed frame part.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "stub_cmdlang.h"

// The argument of every X event handler.
typedef struct
{
	const exec_context_t *exc;
} evh_args_t;

// The frame part on which the current mouse button went down; 0 when none.
extern Window PressedW;

// The window-part context bit that event e refers to; t is the record the
// caller found for the event window (or NULL).  *ret_fw (when given) gets the
// record finally chosen, *w the X window finally chosen.
int GetContext(TarqWindow **ret_fw, TarqWindow *t, const XEvent *e, Window *w);
