// The style list services the core calls: simplifying the list and clearing its change marks.
#pragma once

// One simplification pass over the style list; sets Scr.flags.do_need_style_list_update
// to whether it changed anything.
void simplify_style_list(void);
// Clears the change marks of every style entry.
void reset_style_changes(void);
