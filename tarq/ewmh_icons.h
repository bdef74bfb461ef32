// Client icons of the extended hints: reading _NET_WM_ICON into the window's pictures and donating tarq's own.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xmd.h>

#include "tarq.h"

// Chooses the entry of an icon list (size in bytes) nearest to the wanted size among those that fit wholly in the
// list; the first of equally near ones wins. Sets the index of its first pixel and its size, or all 0 when none fits.
void extract_wm_icon(const CARD32 *list, int size, int wanted_w, int wanted_h, int *start_best, int *best_w,
	int *best_h);
// Builds the mini icon (is_mini_icon) or the icon picture from the list, or from the client's _NET_WM_ICON when list
// is NULL; 1 on success.
int EWMH_SetIconFromWMIcon(TarqWindow *fw, CARD32 *list, int size, int is_mini_icon);
// The _NET_WM_ICON handler: a live change (ev) or the first read at window set-up.
int ewmh_WMIcon(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any);
// After tarq's icon and/or mini icon of the window changed: keeps the donated entries in step with the style.
void EWMH_DoUpdateWmIcon(TarqWindow *fw, int mini_icon, int icon);
// Removes the donated entries of the given kinds from the client's _NET_WM_ICON.
void EWMH_DeleteWmIcon(TarqWindow *fw, int mini_icon, int icon);
// Writes tarq's icon (or mini icon) of the window into its _NET_WM_ICON, keeping the donated entry of the other kind
// from orig_icon; returns the new list (the caller frees it) with *orig_size its byte size, or NULL with 0.
CARD32 *ewmh_SetWmIconFromPixmap(TarqWindow *fw, CARD32 *orig_icon, int *orig_size, int is_mini_icon);
