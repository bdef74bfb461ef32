// Key, mouse and stroke bindings of the window manager: the binding commands, their grabs, the title-button counts, the ignored modifiers and the listing.
#pragma once

#include <X11/Xlib.h>

#include "Bindings.h"
#include "functions.h"

// Key, PointerKey, Mouse and Stroke: parses the line into the global list and grabs the new bindings.
void binding_cmd(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, binding_t type);
// Parses one binding line, removes what it replaces and adds the new records at the head of *pblist.
// Returns how many records were added: 0 for a removal, an error, or a binding handed on to the menu
// system or the placement code. Messages are left out when is_silent, except two (the empty line and
// the AnyModifier warning).
int ParseBinding(Display *dpy, Binding **pblist, char *tline, binding_t type, int *nr_left_buttons,
	int *nr_right_buttons, unsigned short *buttons_grabbed, int is_silent);
// Grabs (do_grab 1) or ungrabs (0) what the binding needs on the root, the frames, the icons and the
// extended-hints desktop; the windows only once start-up is complete. For an ungrab, 1 tells that a
// global grab was removed.
int activate_binding(Binding *binding, binding_t type, int do_grab);
// Recomputes *buttons_grabbed (bit b-1: button b bound in the window or desktop context) from the list;
// returns the union of the contexts that name title buttons.
int bind_get_bound_button_contexts(Binding **pblist, unsigned short *buttons_grabbed);
// Raises the title-button counts to the highest buttons of contexts (with do_set, sets them to it when
// some button is named); a change asks the window update pass to rebuild the title bars.
void update_nr_buttons(int contexts, int *nr_left_buttons, int *nr_right_buttons, int do_set);
// Lists every binding on standard error for PrintInfo.
void print_bindings(void);

// The modifiers that bindings ignore (Lock at start).
unsigned GetUnusedModifiers(void);
// in_modifiers without the ignored modifiers.
unsigned MaskUsedModifiers(unsigned in_modifiers);
