// Cursors: the 25 cursors made at start-up, CursorStyle replacing one and re-applying them to the windows that show them, and the BusyCursor settings.
#include "cursor.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "ColorUtils.h"
#include "CursorNames.h"
#include "Parse.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "PictureImageLoader.h"
#include "Strings.h"
#include "functable.h"
#include "menus.h"
#include "misc.h"
#include "screen.h"
#include "tarq.h"

namespace {

Cursor cursors[CRS_MAX];

// The cursor-font glyph of every cursor, by cursor number.
const unsigned int default_cursors[CRS_MAX] = {
	/* CRS_NONE */ 0,
	/* CRS_POSITION */ XC_top_left_corner,
	/* CRS_TITLE */ XC_top_left_arrow,
	/* CRS_DEFAULT */ XC_top_left_arrow,
	/* CRS_SYS */ XC_hand2,
	/* CRS_MOVE */ XC_fleur,
	/* CRS_RESIZE */ XC_sizing,
	/* CRS_WAIT */ XC_watch,
	/* CRS_MENU */ XC_top_left_arrow,
	/* CRS_SELECT */ XC_crosshair,
	/* CRS_DESTROY */ XC_pirate,
	/* CRS_TOP */ XC_top_side,
	/* CRS_RIGHT */ XC_right_side,
	/* CRS_BOTTOM */ XC_bottom_side,
	/* CRS_LEFT */ XC_left_side,
	/* CRS_TOP_LEFT */ XC_top_left_corner,
	/* CRS_TOP_RIGHT */ XC_top_right_corner,
	/* CRS_BOTTOM_LEFT */ XC_bottom_left_corner,
	/* CRS_BOTTOM_RIGHT */ XC_bottom_right_corner,
	/* CRS_TOP_EDGE */ XC_top_side,
	/* CRS_RIGHT_EDGE */ XC_right_side,
	/* CRS_BOTTOM_EDGE */ XC_bottom_side,
	/* CRS_LEFT_EDGE */ XC_left_side,
	/* CRS_ROOT */ XC_left_ptr,
	/* CRS_STROKE */ XC_plus,
};

// The names CursorStyle accepts, in the order in which they are compared.
const struct
{
	const char *name;
	cursor_t cursor;
} cursor_style_names[] = {
	{"POSITION", CRS_POSITION},
	{"DEFAULT", CRS_DEFAULT},
	{"SYS", CRS_SYS},
	{"TITLE", CRS_TITLE},
	{"MOVE", CRS_MOVE},
	{"RESIZE", CRS_RESIZE},
	{"MENU", CRS_MENU},
	{"WAIT", CRS_WAIT},
	{"SELECT", CRS_SELECT},
	{"DESTROY", CRS_DESTROY},
	{"LEFT", CRS_LEFT},
	{"RIGHT", CRS_RIGHT},
	{"TOP", CRS_TOP},
	{"BOTTOM", CRS_BOTTOM},
	{"TOP_LEFT", CRS_TOP_LEFT},
	{"TOP_RIGHT", CRS_TOP_RIGHT},
	{"BOTTOM_LEFT", CRS_BOTTOM_LEFT},
	{"BOTTOM_RIGHT", CRS_BOTTOM_RIGHT},
	{"LEFT_EDGE", CRS_LEFT_EDGE},
	{"RIGHT_EDGE", CRS_RIGHT_EDGE},
	{"TOP_EDGE", CRS_TOP_EDGE},
	{"BOTTOM_EDGE", CRS_BOTTOM_EDGE},
	{"ROOT", CRS_ROOT},
	{"STROKE", CRS_STROKE},
};

// The operations BusyCursor switches, with their bits of Scr.BusyCursor.
const struct
{
	const char *keyword;
	int bits;
} busy_cursor_settings[] = {
	{"read", 1},
	{"wait", 2},
	{"modulesynchronous", 4},
	{"dynamicmenu", 8},
	{"*", 1 | 2 | 4 | 8},
};

cursor_t find_cursor_style_name(const char *name)
{
	for (const auto &row : cursor_style_names)
	{
		if (StrEquals(name, row.name))
		{
			return row.cursor;
		}
	}

	return CRS_NONE;
}

// A glyph number written in decimal, or -1 when the text is no number; *is_number tells which.
int decimal_glyph(const char *text, bool *is_number)
{
	int value = 0;
	int n = 0;

	n = ScanInteger(text, 10, &value);
	*is_number = (n > 0 && text[n] == 0);

	return *is_number ? value : -1;
}

// A 1x1 cursor: its single pixel is transparent ("none") or black ("tiny").
Cursor make_dot_cursor(int is_visible)
{
	Pixmap pm;
	GC gc;
	XGCValues gcv;
	XColor black = {};
	Cursor cursor;

	pm = XCreatePixmap(dpy, Scr.Root, 1, 1, 1);
	gcv.foreground = is_visible ? 1 : 0;
	gcv.function = GXcopy;
	gc = XCreateGC(dpy, pm, GCFunction | GCForeground, &gcv);
	XFillRectangle(dpy, pm, gc, 0, 0, 1, 1);
	XFreeGC(dpy, gc);
	cursor = XCreatePixmapCursor(dpy, pm, pm, &black, &black, 0, 0);
	XFreePixmap(dpy, pm);

	return cursor;
}

// Defines the changed cursors again on every window that shows them.
void apply_cursors(cursor_t changed)
{
	for (TarqWindow *fw = Scr.TarqRoot.next; fw != NULL; fw = fw->next)
	{
		if (!fw->flags.has_handles)
		{
			continue;
		}
		for (int i = 0; i < 4; i++)
		{
			SafeDefineCursor(fw->wins.corners[i], cursors[CRS_TOP_LEFT + i]);
			SafeDefineCursor(fw->wins.sides[i], cursors[CRS_TOP + i]);
		}
		// left buttons have even indexes, right buttons odd ones
		for (int i = 0; i < Scr.nr_left_buttons && 2 * i < 10; i++)
		{
			SafeDefineCursor(fw->wins.button_w[2 * i], cursors[CRS_SYS]);
		}
		for (int i = 0; i < Scr.nr_right_buttons && 2 * i + 1 < 10; i++)
		{
			SafeDefineCursor(fw->wins.button_w[2 * i + 1], cursors[CRS_SYS]);
		}
		SafeDefineCursor(fw->wins.title, cursors[CRS_TITLE]);
		if (changed == CRS_DEFAULT)
		{
			SafeDefineCursor(fw->wins.frame, cursors[CRS_DEFAULT]);
			SafeDefineCursor(fw->wins.parent, cursors[CRS_DEFAULT]);
			if (fw->flags.is_iconified)
			{
				if (!fw->flags.common.s.has_no_icon_title)
				{
					SafeDefineCursor(fw->wins.icon_title_w, cursors[CRS_DEFAULT]);
				}
				SafeDefineCursor(fw->wins.icon_pixmap_w, cursors[CRS_DEFAULT]);
			}
		}
	}
	SetMenuCursor(cursors[CRS_MENU]);
	SafeDefineCursor(Scr.PanFrameTop.win, cursors[CRS_TOP_EDGE]);
	SafeDefineCursor(Scr.PanFrameLeft.win, cursors[CRS_LEFT_EDGE]);
	SafeDefineCursor(Scr.PanFrameRight.win, cursors[CRS_RIGHT_EDGE]);
	SafeDefineCursor(Scr.PanFrameBottom.win, cursors[CRS_BOTTOM_EDGE]);
	if (changed == CRS_ROOT)
	{
		SafeDefineCursor(Scr.Root, cursors[CRS_ROOT]);
	}
}

// The new cursor that the rest of a CursorStyle line names; None after a reported failure.
Cursor parse_new_cursor(cursor_t index, char **paction)
{
	char *newcursor = NULL;
	Cursor cursor = None;
	bool is_number;
	int glyph;

	*paction = GetNextToken(*paction, &newcursor);
	if (newcursor == NULL)
	{
		return XCreateFontCursor(dpy, default_cursors[index]);
	}
	glyph = tarqCursorNameToIndex(newcursor);
	is_number = glyph != -1;
	if (!is_number)
	{
		glyph = decimal_glyph(newcursor, &is_number);
	}
	if (is_number)
	{
		if (glyph < 0 || glyph >= XC_num_glyphs || (glyph & 1) != 0)
		{
			tarq_msg(ERR, "CursorStyle", "Bad cursor number %s", newcursor);
			free(newcursor);
			return None;
		}
		cursor = XCreateFontCursor(dpy, (unsigned int)glyph);
	}
	else if (StrEquals(newcursor, "none") || StrEquals(newcursor, "tiny"))
	{
		cursor = make_dot_cursor(StrEquals(newcursor, "tiny"));
	}
	else
	{
		char *path = PictureFindImageFile(newcursor, NULL, R_OK);
		int hotspot[2] = {-1, -1};
		char *rest;

		if (path == NULL)
		{
			tarq_msg(ERR, "CursorStyle", "Cursor %s not found", newcursor);
			free(newcursor);
			return None;
		}
		if (GetIntegerArguments(*paction, &rest, hotspot, 2) == 2)
		{
			*paction = rest;
		}
		else
		{
			hotspot[0] = -1;
			hotspot[1] = -1;
		}
		cursor = PImageLoadCursorFromFile(dpy, Scr.Root, path, hotspot[0], hotspot[1]);
		free(path);
	}
	if (cursor == None)
	{
		tarq_msg(ERR, "CursorStyle", "Cannot load cursor: %s", newcursor);
	}
	free(newcursor);

	return cursor;
}

// Recolours the cursor when the line names both a foreground and a background colour.
void recolour_cursor(Cursor cursor, char *action)
{
	char *fore = NULL;
	char *back = NULL;

	action = GetNextToken(action, &fore);
	GetNextToken(action, &back);
	if (fore != NULL && back != NULL)
	{
		XColor colors[2] = {};
		Pixel pixels[2];

		pixels[0] = GetColor(fore);
		pixels[1] = GetColor(back);
		colors[0].pixel = pixels[0];
		colors[1].pixel = pixels[1];
		XQueryColors(dpy, Pcmap, colors, 2);
		XRecolorCursor(dpy, cursor, &colors[0], &colors[1]);
		// the cursor keeps the RGB values, not the colour cells.  A colour that could not be had comes
		// back as pixel 0 without being allocated, and freeing a cell this client does not hold is an X
		// error; an allocated pixel 0 merely keeps one more reference.
		for (Pixel p : pixels)
		{
			if (p != 0)
			{
				PictureFreeColors(dpy, Pcmap, &p, 1, 0, True);
			}
		}
	}
	free(fore);
	free(back);
}

} // namespace

Cursor *CreateStartupCursors(Display *disp)
{
	cursors[CRS_NONE] = None;
	cursors[CRS_DEFAULT] = XCreateFontCursor(disp, default_cursors[CRS_DEFAULT]);
	cursors[CRS_ROOT] = XCreateFontCursor(disp, default_cursors[CRS_ROOT]);
	return cursors;
}

void CreateOtherCursors(Display *disp)
{
	for (int i = 1; i < CRS_MAX; i++)
	{
		if (i != CRS_DEFAULT && i != CRS_ROOT)
		{
			cursors[i] = XCreateFontCursor(disp, default_cursors[i]);
		}
	}
}

Cursor *CreateCursors(Display *disp)
{
	CreateStartupCursors(disp);
	CreateOtherCursors(disp);
	return cursors;
}

void SafeDefineCursor(Window w, Cursor cursor)
{
	if (w != None)
	{
		XDefineCursor(dpy, w, cursor);
	}
}

void CMD_CursorStyle(F_CMD_ARGS)
{
	char *cname = NULL;
	cursor_t index;
	Cursor cursor;

	(void)cond_rc;
	(void)exc;
	action = GetNextToken(action, &cname);
	if (cname == NULL)
	{
		tarq_msg(ERR, "CursorStyle", "Bad cursor style");
		return;
	}
	index = find_cursor_style_name(cname);
	if (index == CRS_NONE)
	{
		tarq_msg(ERR, "CursorStyle", "Unknown cursor name %s", cname);
		free(cname);
		return;
	}
	free(cname);
	cursor = parse_new_cursor(index, &action);
	if (cursor == None)
	{
		return;
	}
	if (cursors[index] != None)
	{
		XFreeCursor(dpy, cursors[index]);
	}
	cursors[index] = cursor;
	recolour_cursor(cursor, action);
	apply_cursors(index);
}

void CMD_BusyCursor(F_CMD_ARGS)
{
	char *item = NULL;

	(void)cond_rc;
	(void)exc;
	while (action != NULL && *action != 0)
	{
		char *keyword = NULL;
		char *args;
		int flag;
		bool is_known = false;

		action = GetQuotedString(action, &item, ",", NULL, NULL, NULL);
		if (item == NULL)
		{
			break;
		}
		args = GetNextToken(item, &keyword);
		if (keyword == NULL)
		{
			free(item);
			break;
		}
		flag = ParseToggleArgument(args, NULL, -1, True);
		free(item);
		if (flag == -1)
		{
			tarq_msg(ERR, "BusyCursor", "error in boolean specification");
			free(keyword);
			break;
		}
		for (const auto &row : busy_cursor_settings)
		{
			if (StrEquals(keyword, row.keyword))
			{
				Scr.BusyCursor = flag ? (Scr.BusyCursor | row.bits) : (Scr.BusyCursor & ~row.bits);
				is_known = true;
				break;
			}
		}
		if (!is_known)
		{
			tarq_msg(ERR, "BusyCursor", "unknown context '%s'", keyword);
		}
		free(keyword);
	}
}
