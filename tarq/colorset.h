// The window manager's colorsets: growing the array of full records, the Colorset options, the root background and the delayed freeing of replaced pixmaps.
#pragma once

#include <X11/Xlib.h>

#include "Colorset.h"
#include "Picture.h"

// Bits of colorset_t.color_flags: which colours were given, and the two automatic colours.
#define CS_FG_SUPPLIED 0x1
#define CS_BG_SUPPLIED 0x2
#define CS_HI_SUPPLIED 0x4
#define CS_SH_SUPPLIED 0x8
#define CS_FGSH_SUPPLIED 0x10
#define CS_FG_CONTRAST 0x20
#define CS_BG_AVERAGE 0x40
#define CS_TINT_SUPPLIED 0x80
#define CS_FG_TINT_SUPPLIED 0x100
#define CS_BG_TINT_SUPPLIED 0x200
#define CS_ICON_TINT_SUPPLIED 0x400

// Makes colorset n exist (numbers below nColorsets are left alone); colorset 0 exists from start-up.
void alloc_colorset(int n);
// Applies the comma-separated options of line to colorset n and tells the modules when it changed.
void parse_colorset(int n, char *line);
// Follows a change of the root property prop (_XROOTPMAP_ID) with the root-transparent colorsets.
void update_root_transparent_colorset(Atom prop);
// Reads the root background pixmap from prop (None: _XROOTPMAP_ID).
void update_root_pixmap(Atom prop);
// Queues a pixmap to be freed by the next CleanupColorsets, scheduled 3 s after the first one.
void add_to_junk(Pixmap pixmap);
// Frees every queued pixmap now.
void cleanup_colorsets(void);
// Releases a picture; its last release hands the pixmaps to the junk list instead of freeing them.
void SafeDestroyPicture(Display *dpy, TarqPicture *picture);
