// Title and button styles: reading the faces of title-bar and button states and the button flags.
#pragma once

#include <X11/Xlib.h>

#include "condrc.h"
#include "decorface.h"
#include "execcontext.h"

struct TarqDecor;

// The group of states a state name selects (state s is in it when (s & *mask) == *value); 0 for an unknown name.
int button_state_group(const char *name, int *mask, int *value);
// Reads one [state] face or [state] (face) item into tb; the text after ")" for a parenthesised face, else NULL.
char *ReadTitleButton(char *s, TitleButton *tb, Bool append, int button);
// TitleStyle (do_add 0) and AddTitleStyle (do_add 1).
void do_title_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int do_add);
// ButtonStyle (do_add 0) and AddButtonStyle (do_add 1).
void do_button_style(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, int do_add);
// Apply a button flag to tb (multi 0), the left buttons (1), the right buttons (2) or all ten (3).
void SetMWMButtonFlag(mwm_flags flag, int multi, int set, struct TarqDecor *decor, TitleButton *tb);
void SetLayerButtonFlag(int layer, int multi, int set, struct TarqDecor *decor, TitleButton *tb);
