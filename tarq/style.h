// The style list services the core calls: simplifying the list, clearing its change marks and listing it.
#pragma once

// One simplification pass over the style list; sets Scr.flags.do_need_style_list_update
// to whether it changed anything.
void simplify_style_list(void);
// Clears the change marks of every style entry.
void reset_style_changes(void);
// Lists the style entries on standard error for PrintInfo (verbosity as given to that command).
void print_styles(int verbose);
