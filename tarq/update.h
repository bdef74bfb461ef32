// Applying pending style, decor, font, colour and binding changes to the managed windows, in one fixed order.
#pragma once

#include "tarq.h"
#include "style_change.h"

// Applies all pending style changes to all windows (the main loop calls it when do_need_window_update is set).
void flush_window_updates(void);
// Applies the flagged changes to t; pstyle is its freshly merged style, focus_w the window focused before.
void apply_window_updates(TarqWindow *t, update_win *flags, window_style *pstyle, TarqWindow *focus_w);
// Copies t into old_t and sets t's style and decorations up again (buttons: the new title buttons).
void init_style(TarqWindow *old_t, TarqWindow *t, window_style *pstyle, short *pbuttons);
