// Cursor names: the glyphs of the X cursor font by name, for the CursorStyle command and the modules.
#pragma once

// The cursor-font glyph number of a name (any case, as in the cursor-font header
// without the XC_ prefix), or -1 for unknown, empty or overlong names.
int tarqCursorNameToIndex(const char *cursor_name);
