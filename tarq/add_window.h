// Managing and unmanaging client windows: making the window record, reading the client's hints, capture and give-back.
#pragma once

#include <X11/Xlib.h>

#include "tarq.h"
#include "functions.h"

// Result of AddWindow for a window whose style says it is not managed.
#define AW_UNMANAGED ((TarqWindow *)1)

// Makes the record for client window w into *pfw: a new zeroed one, or ReuseWin emptied in place keeping
// its desk, shading, placement and initial extended-hint states.
void setup_window_structure(TarqWindow **pfw, Window w, TarqWindow *ReuseWin);
// Removes the client window's context entry only while it still points at fw.
void delete_client_context(TarqWindow *fw);
// The event mask the window manager selects on a managed client window, for as long as it manages it.
long client_event_mask(const TarqWindow *fw);
// Selects a managed client's event mask without some events while tarq does what would send it them (maps or
// unmaps it itself, sends it a notification of its own, gives it the focus), and the whole mask again when it
// goes. The mask is tarq's own selection, known without asking the server; for a client already gone both
// selections fail with BadWindow, which the error handler takes as the window being gone. The selections go out
// with the next flush, in the order they were made.
struct client_mask_without
{
	Window w;
	long mask;
	client_mask_without(const TarqWindow *fw, long without);
	~client_mask_without();
	client_mask_without(const client_mask_without &) = delete;
	client_mask_without &operator=(const client_mask_without &) = delete;
};
// The frame borders window w would get if it were managed now, from its hints and its style (all 0 for a
// window that would not be framed); false when w is gone.
bool predict_window_borders(Window w, size_borders *b);
TarqWindow *AddWindow(const char **ret_initial_map_command, const exec_context_t *exc, TarqWindow *ReuseWin,
	initial_window_options_t *win_opts);
void destroy_window(TarqWindow *fw);
void destroy_scheduled_windows(void);
void CaptureAllWindows(const exec_context_t *exc, int is_recapture);
void Reborder(void);
void RestoreWithdrawnLocation(TarqWindow *tmp, Bool is_restart_or_recapture, Window parent);
int setup_transientfor(TarqWindow *fw);
void setup_wm_hints(TarqWindow *fw);
void increase_icon_hint_count(TarqWindow *fw);
void free_window_names(TarqWindow *tmp, Bool nukename, Bool nukeicon);
void setup_visible_name(TarqWindow *fw, Bool is_icon);
void FetchWmProtocols(TarqWindow *tmp);
void GetWindowSizeHints(TarqWindow *fw);
