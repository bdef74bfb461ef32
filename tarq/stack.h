// Stacking order and layers of managed windows: the stacking ring, raise, lower and restack announcements.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"

void init_stack_and_layers(void);
void remove_window_from_stack_ring(TarqWindow *t);
void add_window_to_stack_ring_after(TarqWindow *t, TarqWindow *add_after_win);
TarqWindow *get_prev_window_in_stack_ring(const TarqWindow *t);
void RaiseWindow(TarqWindow *t, Bool is_client_request);
void LowerWindow(TarqWindow *t, Bool is_client_request);
Bool HandleUnusualStackmodes(unsigned int stack_mode, TarqWindow *r, Window rw, TarqWindow *t, Window tw);
int compare_window_layers(TarqWindow *t, TarqWindow *s);
Bool is_on_top_of_layer_and_above_unmanaged(TarqWindow *fw);
void BroadcastRestackThisWindow(TarqWindow *t);
TarqWindow *get_transientfor_tarqwindow(TarqWindow *t);
TarqWindow *get_next_window_in_stack_ring(const TarqWindow *t);
// Raises (or lowers, do_lower) a new window still at the top of the ring; 0 when something moved it there since.
int position_new_window_in_stack_ring(TarqWindow *t, Bool do_lower);
void verify_stack_ring_consistency(void);
// True when no window of the same layer on the same desk lies above fw and overlaps it.
Bool is_on_top_of_layer(TarqWindow *fw);
