// Synthetic input and strokes: FakeClick and FakeKeypress send made-up events, StrokeFunc runs the command of a drawn stroke.
#pragma once

#include <X11/Xlib.h>

#include "functions.h"

// Which event a fake-event script sends.
typedef enum
{
	FakeMouseEvent = 0,
	FakeKeyEvent = 1
} FakeEventType;

// The common body of FakeClick and FakeKeypress: runs the script of action.
void __fake_event(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, FakeEventType type);

// The key code of keysym and the modifiers needed to produce it; 1 on success, 0 when the keysym is on no key.
int TKeysymToKeycode(Display *dpy, KeySym keysym, unsigned *keycode, unsigned *modifiers);

// The stroke sequence written as in Stroke bindings with the N prefix: 1 and 7, 2 and 8, 3 and 9 swapped.
void stroke_sequence_to_numpad(const char *sequence, char *ret_numpad);
