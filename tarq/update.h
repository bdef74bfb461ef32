// Applying pending style, decor, font, colour and binding changes to the managed windows.
#pragma once

void flush_window_updates(void);
