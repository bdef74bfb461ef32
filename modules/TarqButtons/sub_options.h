// Button bar sub-option lists: Title justification, Back, BoxSize, Swallow, Panel (with Position) and Container defaults.
#pragma once

#include "TarqButtons.h"

// Each reader starts just after the list's '(' and leaves *ss behind its ')'.
// 1 when Icon was given.
int ParseBack(char **ss);
// One word, not a list: Dumb, Fixed or Smart; another word is left unread.
void ParseBoxSize(char **ss, flags_type *flags);
void ParseTitle(char **ss, unsigned char *justify, unsigned char *mask);
// b (may be NULL) receives the do_swallow_new changes.
void ParseSwallow(char **ss, unsigned *swallow, unsigned *mask, button_info *b);
void ParsePanel(char **ss, unsigned *swallow, unsigned *mask, char *direction, int *steps, int *delay,
	panel_flags_type *panel_flags, int *indicator_size, int *relative_x, int *relative_y, char *position,
	char *context);
// The defaults of container button b.
void ParseContainer(char **ss, button_info *b);
