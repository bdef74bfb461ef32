// Stacking order and layers of managed windows: the stacking ring, raise, lower and restack announcements.
#pragma once

#include <vector>

#include <X11/Xlib.h>

#include "tarq.h"

// How a window moves inside its layer.
typedef enum
{
	SM_RAISE = 0,
	SM_LOWER = 1,
	SM_RESTACK = 2
} stack_mode_t;

// Mark mode of the transient marking that takes every transient, whatever the raise and lower styles say.
#define MARK_ALL_TRANSIENTS 3

// ---------------------------------------------------------------------------
// The ring: Scr.TarqRoot heads it, top of the screen first, sorted by layer.

// Start-up: the default layers 2, 4 and 6 and an empty ring.
void init_stack_and_layers(void);
// Unlinks t (both links become NULL); nothing for a window being destroyed.
void remove_window_from_stack_ring(TarqWindow *t);
// Links t directly below add_after_win; refused (with a message) when t is add_after_win or already below it.
void add_window_to_stack_ring_after(TarqWindow *t, TarqWindow *add_after_win);
// Splices the non-empty temporary ring headed by list_head directly below add_after_win, keeping its order.
void add_windowlist_to_stack_ring_after(TarqWindow *list_head, TarqWindow *add_after_win);
TarqWindow *get_next_window_in_stack_ring(const TarqWindow *t);
TarqWindow *get_prev_window_in_stack_ring(const TarqWindow *t);
int compare_window_layers(TarqWindow *t, TarqWindow *s);
int get_layer(const TarqWindow *t);
// Sets the layer number only; the window does not move in the ring.
void set_layer(TarqWindow *t, int layer);
void set_default_layer(TarqWindow *t, int layer);
// The managed window t is transient for, or NULL.
TarqWindow *get_transientfor_tarqwindow(TarqWindow *t);
// The first of n stamp numbers for climb_stamp that no window holds (every stamp is cleared when the numbers
// come round).
unsigned int take_window_stamps(unsigned int n);
// Files fw under the window its WM_TRANSIENT_FOR names, after that or its transient flag changed; with
// do_refile_only, only a window filed already (a window that went is not filed again).
void file_transient(TarqWindow *fw, bool do_refile_only);
// Drops fw from the index of transients, as it goes.
void forget_transient(TarqWindow *fw);
// To be called when a window id is filed with or taken from the window records' context.
void note_context_change(Window w);
// The stacking epoch: a count of the changes that can move what a raise or lower of a window in the ring does
// (its links, layers, transient relations, iconified states and stacking styles). A change to a window in the
// ring calls note_stacking_change; the ring's own links and the transient index count theirs themselves.
unsigned long stacking_epoch(void);
void note_stacking_change(const TarqWindow *fw);
// Whether fw is filed under the window its WM_TRANSIENT_FOR names now (or under none, as no transient).
bool is_filed_as_it_stands(const TarqWindow *fw);
// Whether a transient names fw's client or frame as the window it is transient for.
bool is_named_as_transient_for(const TarqWindow *fw);
// From t, the number of steps of the climb along the windows each WM_TRANSIENT_FOR names until one names no
// managed transient (0: t's own names none); limit + 1 when the climb is longer or goes round a loop.
int transient_climb_steps(TarqWindow *t, int limit);
// Whether a transient of t stands in t's layer.
bool has_transient_in_layer(TarqWindow *t);
// t's modal dialogs: the transients for t in the ring that hold the modal state, by client window.
std::vector<TarqWindow *> get_modal_transients(const TarqWindow *t);
// The window group t's WM_HINTS name (None without one, or for the root).
Window window_group_of(const TarqWindow *t);
// Files fw under the window group its WM_HINTS name, after they were read.
void file_window_group(TarqWindow *fw);
// Whether m is a dialog of its window group: a window of a group that no WM_TRANSIENT_FOR ties to a managed
// window, of the dialog type or modal.
bool is_group_dialog(TarqWindow *m);
// The modal dialogs of t's window group that block t: all but t itself, other modal windows and the windows
// t is a transient of, by client window.
std::vector<TarqWindow *> get_group_modal_dialogs(TarqWindow *t);
// The dialogs of t's window group that stay above t, when t is one of the group's main windows (neither a
// dialog of the group nor a transient), by client window.
std::vector<TarqWindow *> get_group_dialogs_above(TarqWindow *t);
// The sort keys of the transient marking: every key the marking set goes back to 0; t's key becomes key.
void clear_transient_keys(void);
void set_transient_key(TarqWindow *t, int key);
// The topmost window of t's chain of transient parents that stack with their transients.
TarqWindow *get_transientfor_top_tarqwindow(TarqWindow *t);
// Raises (or lowers, do_lower) a new window still at the top of the ring; 0 when something moved it there since.
int position_new_window_in_stack_ring(TarqWindow *t, Bool do_lower);
// Marks t and its transient subtree (flags.is_in_transient_subtree); a negative layer means every layer.
void mark_transient_subtree(TarqWindow *t, int layer, int mark_mode, Bool do_ignore_icons,
	Bool use_window_group_hint);
// What mark_transient_subtree(t, t's layer, SM_RAISE, True, False) would mark, asked one window at a time:
// start_subtree_query takes t; is_in_subtree_query(s) tells whether s belongs to t's subtree, climbing from s
// only as far as a window found in or out before (by climb_stamp; no marks are set). For a few questions
// about a large subtree.
void start_subtree_query(TarqWindow *t);
bool is_in_subtree_query(TarqWindow *s);
// Moves t's marked subtree (t itself only with do_include_target_window) to the end of the temporary ring
// list_head; the number of windows moved with their visible icon windows.
int collect_transients_recursive(TarqWindow *t, TarqWindow *list_head, int layer, stack_mode_t mode,
	Bool do_include_target_window);
// 1 when t's subtree already stands as a raise or lower would leave it.
Bool is_transient_subtree_straight(TarqWindow *t, int layer, stack_mode_t mode, Bool do_ignore_icons,
	Bool use_window_group_hint);
// Moves fw with its transient subtree to the top (higher layer) or bottom (lower layer) of another layer.
void new_layer(TarqWindow *fw, int layer);

// With -debug_stack_ring: compares the ring with itself and with the X order, reporting on standard error.
void verify_stack_ring_consistency(void);
// True when no window of the same layer on the same desk lies above fw and overlaps it.
Bool is_on_top_of_layer(TarqWindow *fw);
void dump_stack_ring(void);

// ---------------------------------------------------------------------------
// Raise, lower and restack.

void RaiseWindow(TarqWindow *t, Bool is_client_request);
void LowerWindow(TarqWindow *t, Bool is_client_request);
void RestackWindow(TarqWindow *t, Bool is_client_request);
void raise_or_lower_window(TarqWindow *t, stack_mode_t mode, Bool allow_recursion, Bool is_new_window,
	Bool is_client_request);
// Restacks in X the run of windows strictly between r and s (count windows with their icon windows, counted
// anew when below 1) and announces it (or the whole ring with do_broadcast_all).
void restack_window_list(TarqWindow *r, TarqWindow *s, int count, Bool do_broadcast_all, Bool do_lower);
// Restacks every frame in X in ring order and announces the whole ring.
void ResyncXStackingOrder(void);
// Marks the X order and the modules' order as owed a whole-ring resync; flush_stacking_resync does it once for
// every mark since the last flush.
void request_stacking_resync(void);
void flush_stacking_resync(void);
// Announces the run from s1 down to s2 (the ring head: from the top, to the bottom).
void BroadcastRestack(TarqWindow *s1, TarqWindow *s2);
void BroadcastRestackAllWindows(void);
void BroadcastRestackThisWindow(TarqWindow *t);
// The M_RESTACK packets (header included) that announce the n windows of the ring from s1 down.
std::vector<std::vector<unsigned long>> make_restack_packets(TarqWindow *s1, int n, Time t);
// TopIf, BottomIf and Opposite of a client's configure request; 1 when it restacked.
Bool HandleUnusualStackmodes(unsigned int stack_mode, TarqWindow *r, Window rw, TarqWindow *t, Window tw);
// Lifts t (with every ring window above it) over the unmanaged windows.
void raise_over_unmanaged(TarqWindow *t);
// 1 when no unmanaged window is above fw's frame; else 0 and the topmost such window in *umtop.
Bool is_above_unmanaged(TarqWindow *fw, Window *umtop);
Bool is_on_top_of_layer_ignore_rom(TarqWindow *fw);
Bool is_on_top_of_layer(TarqWindow *fw);
Bool is_on_top_of_layer_and_above_unmanaged(TarqWindow *fw);
// 1 when both windows are on one desk and their visible rectangles intersect.
Bool overlap(const TarqWindow *r, const TarqWindow *s);
Bool intersect(int x0, int y0, int w0, int h0, int x1, int y1, int w1, int h1);
