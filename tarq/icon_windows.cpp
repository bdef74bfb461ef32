// The icon windows of iconified windows: the picture sources, the picture and title windows and their drawing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Bindings.h"
#include "Colorset.h"
#include "ColorsetBackground.h"
#include "Picture.h"
#include "PictureGraphics.h"
#include "PictureImageLoader.h"
#include "Graphics.h"
#include "TRender.h"
#include "PictureBase.h"
#include "TEvent.h"
#include "TScreen.h"
#include "XUtil.h"
#include "Tlocale.h"

#include "bindings.h"
#include "colormaps.h"
#include "cursor.h"
#include "eventqueue.h"
#include "geometry.h"
#include "icon_windows.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "window_setup.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"
#include "ewmh_icons.h"

namespace
{

// Selected both on the icon windows made here and on a client's own icon window, so clicks,
// crossings and exposures of either kind reach the same handlers.
const long icon_event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
	LeaveWindowMask | ExposureMask | VisibilityChangeMask | FocusChangeMask;

// Gives an empty string for a nameless window, so the result can go straight to a %s in the error
// messages.
const char *window_name(const TarqWindow *fw)
{
	return fw->name.name != nullptr ? fw->name.name : "";
}

// Forgets one bad icon hint in our copy of the client's hints. Both the flag bit and the resource
// id go, so a later pass through GetIconPicture does not try the same broken resource again; the
// property on the client's window is not touched.
void drop_hint(TarqWindow *fw, long flag)
{
	if (fw->wmhints != nullptr)
	{
		fw->wmhints->flags &= ~flag;
		if (flag == IconWindowHint)
		{
			fw->wmhints->icon_window = None;
		}
		else if (flag == IconPixmapHint)
		{
			fw->wmhints->icon_pixmap = None;
		}
	}
}

// The client's icon mask, when it names a bitmap that exists: a mask that is not one is ignored, as the shape
// requests would fail on it.
void take_icon_mask(TarqWindow *fw)
{
	if (fw->wmhints != nullptr && (fw->wmhints->flags & IconMaskHint) && fw->wmhints->icon_mask != None)
	{
		Window root;
		int x, y;
		unsigned int w, h, bw, depth;
		if (!XGetGeometry(dpy, fw->wmhints->icon_mask, &root, &x, &y, &w, &h, &bw, &depth) || depth != 1)
		{
			return;
		}
		// The mask stays the client's pixmap here; only the id is borrowed.
		fw->icon_maskPixmap = fw->wmhints->icon_mask;
		fw->flags.is_icon_shaped = 1;
	}
}

// A client's icon window must be a window of the client's own: not the root, not one of ours, not another
// managed client's.
bool is_acceptable_icon_window(Window w)
{
	XPointer p;
	// XFindContext returns 0 when it finds an entry, so a nonzero result means that no managed
	// window is registered under this id.
	return w != None && w != Scr.Root && XFindContext(dpy, w, TarqContext, &p) != 0;
}

// Adopts the window named in the client's hints as the picture window. The caller must have
// checked that wmhints is set. On failure the picture size stays 0, which lets GetIconPicture go
// on to the next source.
void GetIconWindow(TarqWindow *fw)
{
	Window w = fw->wmhints->icon_window;
	Window root;
	int x, y;
	unsigned int width, height, bw, depth;

	if (!is_acceptable_icon_window(w) || XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth) == 0)
	{
		tarq_msg(ERR, "GetIconWindow", "Window '%s' has a bad icon window! Ignoring icon window.",
			window_name(fw));
		drop_hint(fw, IconWindowHint);
		return;
	}
	fw->icon_border_width = (short)bw;
	// X reports the size without the border, so the border is added on both sides: a 48 pixel wide
	// window with a border of 2 takes up 52.
	fw->icon_g.picture_w_g.width = (int)(width + 2 * bw);
	fw->icon_g.picture_w_g.height = (int)(height + 2 * bw);
	fw->wins.icon_pixmap_w = w;
	take_icon_mask(fw);
	// The icon has to be a child of the root to be placed in root coordinates and stacked against
	// the frame.
	XReparentWindow(dpy, w, Scr.Root, 0, 0);
	// From here on the client draws the picture; this flag keeps the resizing, background and
	// drawing code off the window.
	fw->flags.is_icon_ours = 0;
}

// Loads the configured image file into pixmaps of our own. A file that is not found leaves the
// picture size at 0 without a message, so the next source gets its turn; a file that is found but
// fails to load is reported.
void GetIconFromFile(TarqWindow *fw)
{
	TarqPictureAttributes fpa = {};
	if (fw->cs >= 0 && Colorset != nullptr && Colorset[fw->cs].do_dither_icon)
	{
		fpa.mask |= PICT_LOAD_DITHER;
	}
	// The path returned is ours to free, which both ways out below do.
	char *path = PictureFindImageFile(fw->icon_bitmap_file, nullptr, R_OK);
	if (path == nullptr)
	{
		return;
	}
	int width = 0;
	int height = 0;
	int depth = 0;
	if (!PImageLoadPixmapFromFile(dpy, Scr.NoFocusWin, path, &fw->iconPixmap, &fw->icon_maskPixmap,
		    &fw->icon_alphaPixmap, &width, &height, &depth, &fw->icon_nalloc_pixels, &fw->icon_alloc_pixels,
		    &fw->icon_no_limit, fpa))
	{
		tarq_msg(ERR, "GetIconFromFile", "Failed to load %s", path);
		free(path);
		return;
	}
	fw->icon_g.picture_w_g.width = width;
	fw->icon_g.picture_w_g.height = height;
	fw->iconDepth = depth;
	// Marks the pixmaps as ours, which lets fit_icon_picture free them once it has made resized
	// copies.
	fw->flags.is_pixmap_ours = 1;
	if (fw->icon_maskPixmap != None)
	{
		fw->flags.is_icon_shaped = 1;
	}
	free(path);
}

// Takes the pixmap named in the client's hints. The caller must have checked that wmhints is set.
// As in GetIconWindow, a rejected pixmap leaves the size at 0 and its hint dropped.
void GetIconBitmap(TarqWindow *fw)
{
	Pixmap p = fw->wmhints->icon_pixmap;
	Window root;
	int x, y;
	unsigned int width, height, bw, depth;

	if (XGetGeometry(dpy, p, &root, &x, &y, &width, &height, &bw, &depth) == 0)
	{
		tarq_msg(ERR, "GetIconBitmap", "Window '%s' has a bad icon pixmap! Ignoring icon.", window_name(fw));
		drop_hint(fw, IconPixmapHint);
		return;
	}
	int default_depth = DefaultDepth(dpy, (int)Scr.screen);
	// Only three depths can be drawn later: a bitmap, the depth of our own visual and the default
	// depth of the screen.
	if (depth != 1 && depth != Pdepth && (int)depth != default_depth)
	{
		tarq_msg(ERR, "GetIconBitmap",
			"Window '%s' has a bad icon bitmap depth %d (should be 1, %d or %d)! Ignoring icon bitmap.",
			window_name(fw), (int)depth, (int)Pdepth, default_depth);
		drop_hint(fw, IconPixmapHint);
		return;
	}
	fw->iconPixmap = p;
	fw->iconDepth = (int)depth;
	fw->icon_g.picture_w_g.width = (int)width;
	fw->icon_g.picture_w_g.height = (int)height;
	take_icon_mask(fw);
	// The pixmap belongs to the client, so resizing must not free it.
	fw->flags.is_pixmap_ours = 0;
}

// Tells whether the picture is rendered by us with relief and padding around it. CreateIconWindow
// adds that margin, set_icon_pixmap_background paints behind it and DrawIconPixmapWindow shifts
// the picture by it, each on this same test; changing it in one place only would misplace the
// picture.
bool is_self_drawn(const TarqWindow *fw)
{
	return Pvisual == DefaultVisual(dpy, (int)Scr.screen) || fw->iconDepth == 1 || fw->iconDepth == (int)Pdepth ||
		fw->flags.is_pixmap_ours;
}

// The picture window's background behind a self-drawn picture: the icon background colorset, else what lies
// beneath, else the default colorset.
void set_icon_pixmap_background(TarqWindow *fw)
{
	Window w = fw->wins.icon_pixmap_w;
	if (w == None || fw->icon_g.picture_w_g.width <= 0 || !is_self_drawn(fw))
	{
		return;
	}
	const rectangle &g = fw->icon_g.picture_w_g;
	if (fw->icon_background_cs >= 0 && Colorset != nullptr)
	{
		SetWindowBackground(dpy, w, g.width, g.height, &Colorset[fw->icon_background_cs], Pdepth, Scr.StdGC, False);
	}
	else if ((int)Pdepth == DefaultDepth(dpy, (int)Scr.screen))
	{
		// ParentRelative needs the window and its parent to have the same depth, or the server
		// answers with BadMatch; hence the depth test before it.
		XSetWindowBackgroundPixmap(dpy, w, ParentRelative);
	}
	else if (Scr.DefaultColorset >= 0 && Colorset != nullptr)
	{
		SetWindowBackground(dpy, w, g.width, g.height, &Colorset[Scr.DefaultColorset], Pdepth, Scr.StdGC, False);
	}
}

// Makes a new icon window known to the event code and binds it. The context entry is what leads
// from an event on the window back to fw.
void register_icon_window(TarqWindow *fw, Window w)
{
	XSaveContext(dpy, w, TarqContext, (XPointer)fw);
	note_context_change(w);
	XDefineCursor(dpy, w, Scr.TarqCursors[CRS_DEFAULT]);
	GrabAllWindowKeysAndButtons(dpy, w, Scr.AllBindings, C_ICON, GetUnusedModifiers(), None, True);
	XWindowChanges xwc;
	xwc.sibling = fw->wins.frame;
	// Puts the icon window directly below the window's own frame. A sibling in a configure request
	// must share the parent, which holds as the icon windows are children of the root.
	xwc.stack_mode = Below;
	XConfigureWindow(dpy, w, CWSibling | CWStackMode, &xwc);
}

// Creates a window for the title or the picture, left unmapped. A width or height of 0 would be a
// BadValue error, so an empty rectangle becomes 1 x 1 until its real size is known.
Window create_icon_child(const rectangle &r)
{
	XSetWindowAttributes attributes;
	attributes.background_pixel = Scr.StdBack;
	// The border pixel and the colormap must be given explicitly: when the visual differs from the
	// parent's, inheriting them makes the creation fail with BadMatch.
	attributes.border_pixel = 0;
	attributes.colormap = Pcmap;
	attributes.cursor = Scr.TarqCursors[CRS_DEFAULT];
	attributes.event_mask = icon_event_mask;
	return XCreateWindow(dpy, Scr.Root, r.x, r.y, r.width > 0 ? r.width : 1, r.height > 0 ? r.height : 1, 0,
		(int)Pdepth, InputOutput, Pvisual, CWBackPixel | CWBorderPixel | CWEventMask | CWColormap | CWCursor,
		&attributes);
}

// A negative number means that no colorset is set; the upper bound guards against a number for
// which no colorset has been allocated.
bool cs_valid(int cs)
{
	return cs >= 0 && cs < nColorsets && Colorset != nullptr;
}

bool is_stippled_title(const TarqWindow *fw)
{
	const auto &s = fw->flags.common.s;
	bool sticky = fw->flags.common.is_sticky_across_pages || fw->flags.common.is_sticky_across_desks ||
		s.is_icon_sticky_across_pages || s.is_icon_sticky_across_desks;
	// The opt-out cancels only the stipples that come from being sticky; a style that asks for a
	// stippled title gets one either way.
	return (sticky && !s.has_no_sticky_stippled_icon_title) || s.has_stippled_icon_title;
}

// Where the title goes and how its text is spaced.
struct title_layout
{
	rectangle g;
	// space between the text and the relief or the stipples, and the least text offset
	int gap;
	int min_text_x;
	// the width of the stipples when the expanded title fixes it, else 0
	int stipple_width;
};

// The title rectangle to show: widened to the whole name while the pointer is on the icon, kept on the screen
// under the pointer; as wide as the picture otherwise.
title_layout icon_title_layout(const TarqWindow *fw, bool is_stippled)
{
	// The sign of the relief only says raised or sunken; its size is the line thickness, so layout
	// works with the absolute value.
	int r = abs(fw->icon_title_relief);
	const rectangle &p = fw->icon_g.picture_w_g;
	title_layout l;
	l.g = fw->icon_g.title_w_g;
	l.g.height = (fw->icon_font != nullptr ? fw->icon_font->height : 0) + 2 * r;
	// An icon without a picture has no width to follow, so its title keeps the width that
	// setup_icon_title_size gave it.
	bool has_picture = fw->wins.icon_pixmap_w != None && p.width > 0;
	if (fw->flags.is_icon_entered && has_picture)
	{
		const int stipple_width = 3;
		l.gap = 4;
		// Room on each side for the relief, the gap and, when stippled, the 3 pixel lines plus one
		// more. With a relief of 2 that is 4 + 2 + 4 = 10.
		l.min_text_x = l.gap + r + (is_stippled ? stipple_width + 1 : 0);
		int want = fw->icon_g.title_text_width + 2 * l.min_text_x;
		// Only a name that does not fit is expanded. With a text of 100 and margins of 10 the
		// title wants 120; over a picture 48 wide at x = 100 it starts at 100 - 72 / 2 = 64,
		// centred on the picture.
		if (want > p.width)
		{
			l.stipple_width = is_stippled ? stipple_width : 0;
			l.g.width = want;
			l.g.x = p.x - (want - p.width) / 2;
			int sx, sy, sw, sh;
			TScreenGetScrRect(nullptr, TSCREEN_CURRENT, &sx, &sy, &sw, &sh);
			if (l.g.x < sx)
			{
				l.g.x = sx;
			}
			else if (l.g.x + l.g.width > sx + sw)
			{
				l.g.x = sx + sw - l.g.width;
			}
			return l;
		}
	}
	l.gap = 1;
	l.min_text_x = 1 + r;
	l.stipple_width = 0;
	if (has_picture)
	{
		l.g.x = p.x;
		l.g.width = p.width;
	}
	return l;
}

// A raised relief of line width |relief| around w x h, sunken when relief is 0 or below.
void relieve(Drawable d, int x, int y, int w, int h, int relief, GC relief_gc, GC shadow_gc)
{
	int lw = abs(relief);
	if (lw == 0)
	{
		return;
	}
	if (relief > 0)
	{
		do_relieve_rectangle(dpy, d, x, y, w - 1, h - 1, relief_gc, shadow_gc, lw, False);
	}
	else
	{
		do_relieve_rectangle(dpy, d, x, y, w - 1, h - 1, shadow_gc, relief_gc, lw, False);
	}
}

// The part of area inside the Expose event's rectangle; false when they do not meet.
bool clip_to_event(rectangle *area, const XEvent *pev)
{
	if (pev == nullptr)
	{
		return area->width > 0 && area->height > 0;
	}
	// Works on edges rather than sizes. An area of 48 x 48 at (5, 5) and an exposed 20 x 20 at
	// (40, 0) meet from x 40 to 53 and y 5 to 20, giving 13 x 15 at (40, 5).
	int x1 = std::max(area->x, pev->xexpose.x);
	int y1 = std::max(area->y, pev->xexpose.y);
	int x2 = std::min(area->x + area->width, pev->xexpose.x + pev->xexpose.width);
	int y2 = std::min(area->y + area->height, pev->xexpose.y + pev->xexpose.height);
	// Rectangles that merely touch do not meet. The area is left unchanged in that case, and an
	// area that was empty to begin with ends here too.
	if (x2 <= x1 || y2 <= y1)
	{
		return false;
	}
	*area = {x1, y1, x2 - x1, y2 - y1};
	return true;
}

// Draws the title: in full without an event (or when its rectangle changed), else only what the Expose event
// uncovered. Stippled titles carry short relief lines on both sides of the text.
void DrawIconTitleWindow(TarqWindow *fw, XEvent *pev, Pixel back, GC shadow_gc, GC relief_gc, int cs, int title_cs)
{
	Window w = fw->wins.icon_title_w;
	int r = abs(fw->icon_title_relief);
	bool is_stippled = is_stippled_title(fw);
	title_layout l = icon_title_layout(fw, is_stippled);
	rectangle &g = fw->icon_g.title_w_g;
	// The layout does not alter y, so only the other three are compared. The stored geometry is
	// updated in place, and dropping the event turns a partial redraw into a full one, since the
	// old contents no longer fit.
	if (l.g.width != g.width || l.g.x != g.x || l.g.height != g.height)
	{
		g.x = l.g.x;
		g.width = l.g.width;
		g.height = l.g.height;
		pev = nullptr;
	}
	if (g.width <= 0 || g.height <= 0)
	{
		return;
	}
	if (pev == nullptr)
	{
		XMoveResizeWindow(dpy, w, g.x, g.y, g.width, g.height);
	}
	// The background is set before anything is cleared, because clearing paints with the
	// background the window has at that moment.
	if (cs_valid(title_cs))
	{
		SetWindowBackground(dpy, w, g.width, g.height, &Colorset[title_cs], Pdepth, Scr.TitleGC, False);
	}
	else
	{
		XSetWindowBackground(dpy, w, back);
	}

	int text_width = fw->icon_g.title_text_width;
	// Centres the text but keeps a name too long for the title at the least offset, so that its
	// beginning stays readable.
	int text_x = std::max((g.width - text_width) / 2, l.min_text_x);
	int stipple_width = l.stipple_width;
	int clip_width = g.width - text_x;
	if (is_stippled)
	{
		if (stipple_width == 0)
		{
			// The stipples fill what the text leaves free. For a title 48 wide, a text of 30, a
			// relief of 2 and a gap of 1 this gives (48 - 6 - 30 + 1) / 2 = 6 pixels on each side,
			// and text_x stays at 9. A long name still leaves 3.
			stipple_width = std::max((g.width - 2 * (r + l.gap) - text_width + 1) / 2, 3);
		}
		text_x = std::max(text_x, r + stipple_width + l.gap);
		// The text is held to the space between the two stipples, and to 1 pixel at least so that
		// the clip rectangle is not empty.
		clip_width = std::max(g.width - 2 * text_x, 1);
	}

	if (pev == nullptr)
	{
		XClearWindow(dpy, w);
	}
	else
	{
		// the server cleared the exposed area with the background the window had: the look may have changed
		XClearArea(dpy, w, pev->xexpose.x, pev->xexpose.y, pev->xexpose.width, pev->xexpose.height, False);
		// Both margins are cleared whole, not just where exposed, as the stipples are drawn again
		// in full below. text_x is at least 1 here; a width of 0 would make XClearArea clear up to
		// the right edge.
		XClearArea(dpy, w, 0, 0, text_x, g.height, False);
		if (is_stippled)
		{
			XClearArea(dpy, w, g.width - text_x, 0, text_x, g.height, False);
		}
	}

	rectangle text_area = {text_x, 0, clip_width, g.height};
	// A plain title drawn in full needs no clipping: the window's edge cuts the text. A stippled
	// one does, or a long name would run into the stipples on the right.
	bool do_clip = pev != nullptr || is_stippled;
	if (fw->icon_font != nullptr && fw->visible_icon_name != nullptr && (!do_clip || clip_to_event(&text_area, pev)))
	{
		TlocaleWinString fstr = {};
		fstr.str = fw->visible_icon_name;
		fstr.win = w;
		fstr.gc = Scr.TitleGC;
		fstr.x = text_x;
		fstr.y = r + fw->icon_font->ascent;
		// Without a title colorset the text falls back on the colorset of the icon itself.
		int text_cs = cs_valid(title_cs) ? title_cs : cs;
		if (cs_valid(text_cs))
		{
			fstr.colorset = &Colorset[text_cs];
			fstr.flags.has_colorset = 1;
		}
		Region region = nullptr;
		if (do_clip)
		{
			XRectangle xr = {(short)text_area.x, (short)text_area.y, (unsigned short)text_area.width,
				(unsigned short)text_area.height};
			XSetClipRectangles(dpy, Scr.TitleGC, 0, 0, &xr, 1, Unsorted);
			// The same rectangle is set on the GC and handed over as a region. The region has to
			// outlive the draw call, as fstr points to it.
			region = XCreateRegion();
			XUnionRectWithRegion(&xr, region, region);
			fstr.clip_region = region;
			fstr.flags.has_clip_region = 1;
		}
		TlocaleDrawString(dpy, fw->icon_font, &fstr, 0);
		if (region != nullptr)
		{
			// TitleGC is shared, also with the picture's rendering, so a clip left on it would cut
			// off later drawing elsewhere.
			XSetClipMask(dpy, Scr.TitleGC, None);
			XDestroyRegion(region);
		}
	}

	// The relief comes after the text, so that text reaching the edge does not cover it.
	relieve(w, 0, 0, g.width, g.height, fw->icon_title_relief, relief_gc, shadow_gc);
	if (is_stippled)
	{
		int font_height = fw->icon_font != nullptr ? fw->icon_font->height : 0;
		// The number of lines grows with the font and stays odd. A height of 12 gives e = 1 and
		// one line; 14 gives e = 3 and lines at -5, -1 and +3 from the middle. Without a font e is
		// -1 and the loop does not run.
		int e = ((font_height + 2) / 8) * 2 - 1;
		for (int y = g.height / 2 - 2 * e + 1; y <= 2 * e + g.height / 2 - 3; y += 4)
		{
			for (int x : {r, g.width - r - stipple_width})
			{
				relieve(w, x, y, stipple_width, 2, fw->icon_title_relief > 0 ? 1 : -1, relief_gc, shadow_gc);
			}
		}
	}
}

// Draws the picture: in full without an event, else only what the Expose event uncovered.
void DrawIconPixmapWindow(TarqWindow *fw, Bool reset_bg, XEvent *pev, GC shadow_gc, GC relief_gc, int cs,
	const color_quad &c)
{
	Window w = fw->wins.icon_pixmap_w;
	const rectangle &g = fw->icon_g.picture_w_g;
	bool is_cleared = false;
	if (pev == nullptr)
	{
		XMoveWindow(dpy, w, g.x, g.y);
	}
	// A client's own icon window is only moved; its contents are the client's to draw.
	if (!fw->flags.is_icon_ours || fw->iconPixmap == None)
	{
		return;
	}
	bool self_drawn = is_self_drawn(fw);
	if (reset_bg && self_drawn)
	{
		set_icon_pixmap_background(fw);
		XClearWindow(dpy, w);
		// Remembered so that the picture's area is not cleared a second time before blending.
		is_cleared = true;
	}
	if (!self_drawn)
	{
		rectangle area = {0, 0, g.width, g.height};
		if (clip_to_event(&area, pev))
		{
			// through the counted pair, so that the colormap remembered as installed stays true
			if (Scr.bo.do_install_root_cmap)
			{
				InstallRootColormap();
			}
			XCopyArea(dpy, fw->iconPixmap, w, DefaultGC(dpy, (int)Scr.screen), area.x, area.y, area.width,
				area.height, area.x, area.y);
			if (Scr.bo.do_install_root_cmap)
			{
				UninstallRootColormap();
			}
		}
		return;
	}
	// The margin is the one CreateIconWindow added: with a relief of 2 and a padding of 3 a 48 x
	// 48 picture sits at (5, 5) in a 58 x 58 window.
	int o = abs(fw->icon_background_relief) + fw->icon_background_padding;
	rectangle area = {o, o, g.width - 2 * o, g.height - 2 * o};
	if (clip_to_event(&area, pev))
	{
		TarqRenderAttributes fra = {};
		fra.mask = PICT_DRAW_DEST_IS_WINDOW;
		if (cs_valid(cs))
		{
			fra.mask |= PICT_DRAW_ICON_COLORSET;
			fra.colorset = &Colorset[cs];
		}
		// A translucent picture is blended with what is already in the window. Drawn over its own
		// earlier image it would grow denser with each redraw, so the background is restored
		// first.
		bool has_alpha = fw->icon_alphaPixmap != None || (cs_valid(cs) && Colorset[cs].icon_alpha_percent < 100);
		if (has_alpha && !is_cleared)
		{
			XClearArea(dpy, w, area.x, area.y, area.width, area.height, False);
		}
		XGCValues gcv;
		// These colours matter to a picture of depth 1, which has no colours of its own.
		gcv.foreground = c.fore;
		gcv.background = c.back;
		XChangeGC(dpy, Scr.TitleGC, GCForeground | GCBackground, &gcv);
		// The area is in window coordinates; taking off the margin gives the matching position in
		// the pixmap.
		PGraphicsRenderPixmaps(dpy, Scr.NoFocusWin, fw->iconPixmap, fw->icon_maskPixmap, fw->icon_alphaPixmap,
			fw->iconDepth, &fra, w, Scr.TitleGC, Scr.MonoGC, Scr.AlphaGC, area.x - o, area.y - o, area.width,
			area.height, area.x, area.y, area.width, area.height, False);
	}
	// A shaped picture without a background colorset has its window cut to the mask, so a
	// rectangular relief would show only in fragments.
	if (!(fw->flags.is_icon_shaped && fw->icon_background_cs < 0))
	{
		relieve(w, 0, 0, g.width, g.height, fw->icon_background_relief, relief_gc, shadow_gc);
	}
}

// The colours and colorsets of the icon in one focus state.
struct icon_look
{
	color_quad c;
	int title_cs;
	int cs;
};

// Collects the colours for one focus state. DrawIconWindow asks for both states, to draw with one
// and to compare it with the other.
icon_look look_of(const TarqWindow *fw, bool has_focus)
{
	icon_look l;
	l.title_cs = has_focus ? fw->icon_title_cs_hi : fw->icon_title_cs;
	l.cs = has_focus ? fw->cs_hi : fw->cs;
	l.c = has_focus ? fw->hicolors : fw->colors;
	// A title colorset overrides all four colours, and these also reach the picture: its bitmap
	// colours and its relief are taken from the same set.
	if (cs_valid(l.title_cs))
	{
		const colorset_t &t = Colorset[l.title_cs];
		l.c.fore = t.fg;
		l.c.back = t.bg;
		l.c.hilight = t.hilite;
		l.c.shadow = t.shadow;
	}
	return l;
}

// Whether the picture looks different in the two focus states, so that a focus change must redraw it.
bool picture_looks_differ(const TarqWindow *fw, const icon_look &a, const icon_look &b)
{
	if (Pdepth < 2)
	{
		return true;
	}
	// Foreground and background show only in a bitmap; a coloured picture looks the same whatever
	// they are.
	if (fw->iconDepth == 1 && (a.c.fore != b.c.fore || a.c.back != b.c.back))
	{
		return true;
	}
	// The highlight and shadow are used for the relief around the picture, so they count only
	// where such a relief can be drawn.
	if (!fw->flags.is_icon_shaped && is_self_drawn(fw) && (a.c.hilight != b.c.hilight || a.c.shadow != b.c.shadow))
	{
		return true;
	}
	if (a.cs == b.cs)
	{
		return false;
	}
	bool va = cs_valid(a.cs);
	bool vb = cs_valid(b.cs);
	if (va && vb)
	{
		const colorset_t &x = Colorset[a.cs];
		const colorset_t &y = Colorset[b.cs];
		// The tint colour is compared only when some tint is applied, since at 0 percent it has no
		// effect.
		return x.icon_alpha_percent != y.icon_alpha_percent || x.icon_tint_percent != y.icon_tint_percent ||
			(x.icon_tint_percent > 0 && x.icon_tint != y.icon_tint);
	}
	if (va || vb)
	{
		const colorset_t &x = Colorset[va ? a.cs : b.cs];
		// A colorset on one side only still changes nothing when it is fully opaque and untinted:
		// the picture then looks as it does without a colorset.
		return x.icon_alpha_percent < 100 || x.icon_tint_percent != 0;
	}
	return false;
}

// The Expose event to draw icon window w with: the handler's own when it is for w; for another window a pending
// one of w, merged with the others queued; none (*draw false) when nothing of w is exposed.
XEvent *expose_for(Window w, XEvent *pev, XEvent *pending, bool *draw)
{
	*draw = true;
	// The whole window is about to be drawn, which makes exposures already queued for it
	// redundant.
	if (pev == nullptr)
	{
		flush_expose(w);
		return nullptr;
	}
	if (pev->xany.window == w)
	{
		return pev;
	}
	// One event on the title or the picture thus serves both windows: an exposure waiting for the
	// other one is taken from the queue and drawn in the same call.
	if (TCheckTypedWindowEvent(dpy, w, Expose, pending))
	{
		flush_accumulate_expose(w, pending);
		return pending;
	}
	*draw = false;
	return nullptr;
}

// Fits one pixmap of the picture into the new size (see icon_fit_layout); returns the new pixmap, or icon itself
// when nothing changed.
Pixmap SetIconPixmapSize(Pixmap icon, int width, int height, int depth, int newWidth, int newHeight,
	Bool force_centering, int resize_type, int *nrx, int *nry, Bool freeOldPixmap)
{
	*nrx = 0;
	*nry = 0;
	if (newWidth == 0 || newHeight == 0 || icon == None)
	{
		return icon;
	}
	int sw, sh;
	icon_fit_layout(width, height, newWidth, newHeight, force_centering, resize_type, &sw, &sh, nrx, nry);
	// The icon may be a client's drawable that is gone by now: the GC and the result are made on pixmaps of
	// ours, so that only the reads of the icon can fail (a BadDrawable, which is expected), never the GC.
	Pixmap gc_base = XCreatePixmap(dpy, Scr.Root, 1, 1, (unsigned)depth);
	GC gc = XCreateGC(dpy, gc_base, 0, nullptr);
	XFreePixmap(dpy, gc_base);
	Pixmap scaled = None;
	// Stretching is skipped when the layout keeps the size; the picture is then only padded or
	// cropped.
	if (sw != width || sh != height)
	{
		scaled = CreateStretchPixmap(dpy, icon, width, height, depth, sw, sh, gc);
	}
	Pixmap result;
	if (resize_type == 2)
	{
		// Stretching to the exact size needs no padding, so the scaled pixmap is handed out itself
		// and must not be freed here.
		result = scaled != None ? scaled : icon;
	}
	else
	{
		result = XCreatePixmap(dpy, Scr.Root, newWidth, newHeight, depth);
		// The new pixmap starts with undefined contents. Filling it with 0 makes the padding of a
		// mask or an alpha channel transparent.
		XSetForeground(dpy, gc, 0);
		XFillRectangle(dpy, result, gc, 0, 0, newWidth, newHeight);
		Pixmap src = scaled != None ? scaled : icon;
		// A negative offset means cropping. A 64 pixel wide picture in 48 has an offset of -8, so
		// copying starts at source column 8 and lands at column 0; the server drops what reaches
		// past the right edge.
		int src_x = *nrx < 0 ? -*nrx : 0;
		int src_y = *nry < 0 ? -*nry : 0;
		XCopyArea(dpy, src, result, gc, src_x, src_y, sw - src_x, sh - src_y, *nrx > 0 ? *nrx : 0,
			*nry > 0 ? *nry : 0);
		if (scaled != None)
		{
			XFreePixmap(dpy, scaled);
		}
	}
	XFreeGC(dpy, gc);
	// When the icon itself is the result it must survive, as the caller goes on using it.
	if (freeOldPixmap && result != icon)
	{
		XFreePixmap(dpy, icon);
	}
	return result;
}

// Fits our picture into the style's icon size limits.
void fit_icon_picture(TarqWindow *fw)
{
	rectangle &g = fw->icon_g.picture_w_g;
	if (!fw->flags.is_icon_ours || g.width <= 0 || g.height <= 0 || fw->iconPixmap == None)
	{
		return;
	}
	// The lower limit is tested first, so it wins if the limits cross. With limits of 32 and 48 a
	// width of 20 becomes 32, 64 becomes 48 and 40 stays.
	int nw = g.width < fw->min_icon_width ? fw->min_icon_width : (g.width > fw->max_icon_width ? fw->max_icon_width : g.width);
	int nh = g.height < fw->min_icon_height ? fw->min_icon_height
						 : (g.height > fw->max_icon_height ? fw->max_icon_height : g.height);
	if (nw == g.width && nh == g.height)
	{
		return;
	}
	Bool force_centering = fw->icon_background_cs < 0 && fw->icon_maskPixmap == None;
	// Read before is_pixmap_ours changes below: a client's pixmaps must be copied without being
	// freed.
	Bool free_old = fw->flags.is_pixmap_ours;
	int type = fw->icon_resize_type;
	int nrx, nry, mx, my;
	// The picture, mask and alpha channel go through the same layout so that they stay aligned.
	// All three calls need the old size, which is why g is updated only at the end.
	fw->iconPixmap = SetIconPixmapSize(fw->iconPixmap, g.width, g.height, fw->iconDepth, nw, nh, force_centering,
		type, &nrx, &nry, free_old);
	if (fw->icon_maskPixmap != None)
	{
		fw->icon_maskPixmap = SetIconPixmapSize(fw->icon_maskPixmap, g.width, g.height, 1, nw, nh,
			force_centering, type, &mx, &my, free_old);
	}
	if (fw->icon_alphaPixmap != None)
	{
		fw->icon_alphaPixmap = SetIconPixmapSize(fw->icon_alphaPixmap, g.width, g.height, TRenderGetAlphaDepth(),
			nw, nh, force_centering, type, &mx, &my, free_old);
	}
	// An unmasked colour picture that got padding receives a mask of its own, or the padding would
	// show as a band of pixel 0. A 32 x 32 picture centred in 48 x 48 gets a square of ones at (8,
	// 8).
	if (fw->icon_maskPixmap == None && (nrx > 0 || nry > 0) && fw->iconDepth > 1)
	{
		int sw, sh, ox, oy;
		icon_fit_layout(g.width, g.height, nw, nh, force_centering, type, &sw, &sh, &ox, &oy);
		fw->icon_maskPixmap = XCreatePixmap(dpy, Scr.Root, nw, nh, 1);
		XSetForeground(dpy, Scr.MonoGC, 0);
		XFillRectangle(dpy, fw->icon_maskPixmap, Scr.MonoGC, 0, 0, nw, nh);
		XSetForeground(dpy, Scr.MonoGC, 1);
		XFillRectangle(dpy, fw->icon_maskPixmap, Scr.MonoGC, nrx, nry, sw, sh);
		fw->flags.is_icon_shaped = 1;
	}
	// The resized pictures are copies of our own: they are freed with the icon, not left on the server.
	fw->flags.is_pixmap_ours = 1;
	g.width = nw;
	g.height = nh;
}

} // namespace

// Works out the scaled size and the offset of the picture in the new box; a negative offset crops.
// Without centring, a picture lower than the box stands on its bottom edge: 32 x 32 in 48 x 48
// lands at (8, 16), or at (8, 8) when centred.
void icon_fit_layout(int width, int height, int new_width, int new_height, Bool force_centering, int resize_type,
	int *ret_width, int *ret_height, int *nrx, int *nry)
{
	int w = width;
	int h = height;
	*nrx = 0;
	*nry = 0;
	switch (resize_type)
	{
	// Only enlarges, each direction by itself: 32 x 64 in 48 x 48 becomes 48 x 64 with a vertical
	// offset of -8, so 8 rows are cut off at the top and at the bottom.
	case 1:
		if (w < new_width || h < new_height)
		{
			w = w > new_width ? w : new_width;
			h = h > new_height ? h : new_height;
		}
		break;
	// Stretches to the box in both directions, so the offsets stay 0 and the proportions may
	// change.
	case 2:
		*ret_width = new_width;
		*ret_height = new_height;
		return;
	// Only shrinks, each direction by itself: 64 x 32 in 48 x 48 becomes 48 x 32.
	case 3:
		if (w > new_width || h > new_height)
		{
			w = w < new_width ? w : new_width;
			h = h < new_height ? h : new_height;
		}
		break;
	default:
		break;
	}
	*ret_width = w;
	*ret_height = h;
	*nrx = (new_width - w) / 2;
	*nry = (new_height > h && !force_centering) ? new_height - h : (new_height - h) / 2;
}

// Ranks the four picture sources; the orders differ only in where the configured file stands. An
// override of 1 puts it first, while 2 or more, a pixmap hint marked 2 or the default icon file
// puts it last. Otherwise it comes just before the client's pixmap.
void icon_source_order(int icon_override, Bool has_icon_pixmap_hint, int was_icon_hint_provided,
	Bool is_default_icon_file, int order[4])
{
	static const int file_first[4] = {ICON_SRC_FILE, ICON_SRC_CLIENT_WINDOW, ICON_SRC_EWMH, ICON_SRC_CLIENT_PIXMAP};
	static const int file_last[4] = {ICON_SRC_CLIENT_WINDOW, ICON_SRC_EWMH, ICON_SRC_CLIENT_PIXMAP, ICON_SRC_FILE};
	static const int file_third[4] = {ICON_SRC_CLIENT_WINDOW, ICON_SRC_EWMH, ICON_SRC_FILE, ICON_SRC_CLIENT_PIXMAP};
	const int *o = file_third;
	if (icon_override == 1)
	{
		o = file_first;
	}
	else if (icon_override >= 2 || (has_icon_pixmap_hint && was_icon_hint_provided == 2) || is_default_icon_file)
	{
		o = file_last;
	}
	memcpy(order, o, sizeof(file_first));
}

// Tries the sources in order until one yields a size. The caller must first set is_icon_ours and
// clear is_pixmap_ours and is_icon_shaped, because a source changes only the flags that concern
// it.
void GetIconPicture(TarqWindow *fw, Bool no_icon_window)
{
	int order[4];
	XWMHints *h = fw->wmhints;
	icon_source_order(fw->flags.common.s.icon_override, h != nullptr && (h->flags & IconPixmapHint),
		fw->flags.was_icon_hint_provided,
		is_default_icon_file(fw->icon_bitmap_file), order);
	fw->icon_g.picture_w_g.width = 0;
	fw->icon_g.picture_w_g.height = 0;
	fw->iconPixmap = None;
	fw->icon_maskPixmap = None;
	fw->icon_alphaPixmap = None;
	fw->wins.icon_pixmap_w = None;
	// A size other than 0 is the sign of success, which is why a failing source has to leave both
	// dimensions alone.
	for (int i = 0; i < 4 && fw->icon_g.picture_w_g.width == 0 && fw->icon_g.picture_w_g.height == 0; i++)
	{
		h = fw->wmhints;
		switch (order[i])
		{
		case ICON_SRC_FILE:
			if (fw->icon_bitmap_file != nullptr)
			{
				GetIconFromFile(fw);
			}
			break;
		case ICON_SRC_CLIENT_WINDOW:
			if (!no_icon_window && h != nullptr && (h->flags & IconWindowHint))
			{
				GetIconWindow(fw);
			}
			break;
		case ICON_SRC_EWMH:
			if (fw->flags.has_ewmh_wm_icon_hint == 1 && EWMH_SetIconFromWMIcon(fw, nullptr, 0, 0))
			{
				fw->flags.use_ewmh_icon = 1;
			}
			break;
		case ICON_SRC_CLIENT_PIXMAP:
			if (h != nullptr && (h->flags & IconPixmapHint))
			{
				GetIconBitmap(fw);
			}
			break;
		}
	}
}

// Measures the title for the current name, font and picture. It must run after the picture has its
// final width, as the title takes that width over; the window itself is not touched.
void setup_icon_title_size(TarqWindow *fw)
{
	if (fw->flags.common.s.has_no_icon_title)
	{
		fw->icon_g.title_text_width = 0;
		fw->icon_g.title_w_g.width = 0;
		fw->icon_g.title_w_g.height = 0;
		return;
	}
	int r = abs(fw->icon_title_relief);
	const char *name = fw->visible_icon_name != nullptr ? fw->visible_icon_name : "";
	fw->icon_g.title_text_width =
		fw->icon_font != nullptr ? TlocaleTextWidth(fw->icon_font, (char *)name, (int)strlen(name)) : 0;
	fw->icon_g.title_w_g.height = (fw->icon_font != nullptr ? fw->icon_font->height : 0) + 2 * r;
	if (fw->icon_g.picture_w_g.width > 0)
	{
		fw->icon_g.title_w_g.width = fw->icon_g.picture_w_g.width;
	}
	else
	{
		const auto &s = fw->flags.common.s;
		bool sticky = fw->flags.common.is_sticky_across_pages || fw->flags.common.is_sticky_across_desks || s.is_icon_sticky_across_pages ||
			s.is_icon_sticky_across_desks;
		// The extra 8 pixels make room for stipples. With a text of 50 and a relief of 2 the width
		// is 50 + 6 + 8 = 64, which DrawIconTitleWindow splits into 4 pixel stipples on both sides
		// with the text unclipped between them.
		fw->icon_g.title_w_g.width = fw->icon_g.title_text_width + 2 * (r + 1) + (sticky ? 8 : 0);
	}
}

// Resets the sizes but keeps both positions, so an icon measured anew can stay where it was.
void clear_icon_dimensions(TarqWindow *fw)
{
	rectangle p = fw->icon_g.picture_w_g;
	rectangle t = fw->icon_g.title_w_g;
	fw->icon_g.picture_w_g = {};
	fw->icon_g.title_w_g = {};
	fw->icon_g.title_text_width = 0;
	fw->icon_g.picture_w_g.x = p.x;
	fw->icon_g.picture_w_g.y = p.y;
	fw->icon_g.title_w_g.x = t.x;
	fw->icon_g.title_w_g.y = t.y;
}

// Builds or rebuilds the icon: picks and fits the picture, measures, places, then creates the
// windows or reuses old ones. The sequence matters, since each stage reads the sizes left by the
// one before. Nothing is mapped here; that is up to the caller.
void CreateIconWindow(TarqWindow *fw, int def_x, int def_y)
{
	// The old windows and the shaped state are noted first, because the resets below overwrite the
	// fields they come from.
	Window old_title_w = fw->wins.icon_title_w;
	Window old_picture_w = fw->flags.is_icon_ours ? fw->wins.icon_pixmap_w : None;
	bool was_shaped = fw->flags.is_icon_shaped;

	if (!fw->flags.is_icon_ours && fw->wins.icon_pixmap_w != None)
	{
		XUnmapWindow(dpy, fw->wins.icon_pixmap_w);
	}
	fw->flags.is_icon_ours = 1;
	fw->flags.is_pixmap_ours = 0;
	fw->flags.is_icon_shaped = 0;
	fw->wins.icon_pixmap_w = None;
	fw->iconPixmap = None;
	fw->iconDepth = 0;
	if (fw->flags.common.s.is_icon_suppressed)
	{
		return;
	}
	GetIconPicture(fw, False);
	fit_icon_picture(fw);
	// Tested after the fitting, which can turn a client's pixmap into a copy of ours and so change
	// the answer. The margin comes on top of the size limits: those bound the picture alone.
	if (fw->flags.is_icon_ours && fw->icon_g.picture_w_g.height > 0 && is_self_drawn(fw))
	{
		int grow = 2 * abs(fw->icon_background_relief) + 2 * fw->icon_background_padding;
		fw->icon_g.picture_w_g.width += grow;
		fw->icon_g.picture_w_g.height += grow;
	}
	setup_icon_title_size(fw);
	set_icon_position(fw, def_x, def_y);

	if (fw->flags.common.s.has_no_icon_title)
	{
		if (old_title_w != None)
		{
			// The context entry goes before the window does, so that no lookup by this id can
			// still lead to fw. The old picture window below is treated the same way.
			XDeleteContext(dpy, old_title_w, TarqContext);
			note_context_change(old_title_w);
			XDestroyWindow(dpy, old_title_w);
		}
		fw->wins.icon_title_w = None;
	}
	else if (old_title_w != None)
	{
		const rectangle &g = fw->icon_g.title_w_g;
		XMoveResizeWindow(dpy, old_title_w, g.x, g.y, g.width > 0 ? g.width : 1, g.height > 0 ? g.height : 1);
	}
	else
	{
		fw->wins.icon_title_w = create_icon_child(fw->icon_g.title_w_g);
		register_icon_window(fw, fw->wins.icon_title_w);
	}

	if (fw->wins.icon_title_w != None && Scr.DefaultColorset >= 0 && Colorset != nullptr)
	{
		SetWindowBackground(dpy, fw->wins.icon_title_w, fw->icon_g.title_w_g.width, fw->icon_g.title_w_g.height,
			&Colorset[Scr.DefaultColorset], Pdepth, Scr.StdGC, False);
	}

	bool reused_picture = false;
	if (fw->flags.is_icon_ours && fw->icon_g.picture_w_g.width > 0 && fw->icon_g.picture_w_g.height > 0)
	{
		const rectangle &g = fw->icon_g.picture_w_g;
		if (old_picture_w != None)
		{
			// A reused window keeps its context entry, grabs and stacking, so it is only moved and
			// resized, not registered again.
			fw->wins.icon_pixmap_w = old_picture_w;
			XMoveResizeWindow(dpy, old_picture_w, g.x, g.y, g.width, g.height);
			reused_picture = true;
		}
		else
		{
			fw->wins.icon_pixmap_w = create_icon_child(g);
			register_icon_window(fw, fw->wins.icon_pixmap_w);
		}
		set_icon_pixmap_background(fw);
	}
	else if (fw->wins.icon_pixmap_w != None)
	{
		// the client's own icon window
		XSetWindowAttributes attributes;
		attributes.event_mask = icon_event_mask;
		XChangeWindowAttributes(dpy, fw->wins.icon_pixmap_w, CWEventMask, &attributes);
		XMoveWindow(dpy, fw->wins.icon_pixmap_w, fw->icon_g.picture_w_g.x, fw->icon_g.picture_w_g.y);
		register_icon_window(fw, fw->wins.icon_pixmap_w);
	}
	if (old_picture_w != None && !reused_picture)
	{
		XDeleteContext(dpy, old_picture_w, TarqContext);
		note_context_change(old_picture_w);
		XDestroyWindow(dpy, old_picture_w);
		// The outline went with the destroyed window, so there is none left to reset.
		was_shaped = false;
	}
	if (!TShapesSupported || fw->wins.icon_pixmap_w == None)
	{
		return;
	}
	if (fw->flags.is_icon_shaped && fw->icon_maskPixmap != None && fw->icon_background_cs < 0)
	{
		// The mask covers the picture without its margin and is shifted by the same offset the
		// picture is drawn at.
		int o = fw->flags.is_icon_ours ? abs(fw->icon_background_relief) + fw->icon_background_padding : 0;
		XShapeCombineMask(dpy, fw->wins.icon_pixmap_w, ShapeBounding, o, o, fw->icon_maskPixmap, ShapeSet);
	}
	else if (was_shaped && reused_picture)
	{
		// the window kept from a shaped picture would keep its old outline
		XRectangle r = {0, 0, (unsigned short)fw->icon_g.picture_w_g.width,
			(unsigned short)fw->icon_g.picture_w_g.height};
		XShapeCombineRectangles(dpy, fw->wins.icon_pixmap_w, ShapeBounding, 0, 0, &r, 1, ShapeSet, Unsorted);
	}
}

// Entry point for drawing an icon. Without an event the chosen parts are drawn in full; with one,
// each part is limited to what is exposed. The stacking is set on each call that gets past the
// early returns, even when neither part was drawn.
void DrawIconWindow(TarqWindow *fw, Bool draw_title, Bool draw_pixmap, Bool focus_change, Bool reset_bg,
	XEvent *pev)
{
	if (fw == nullptr || fw->flags.common.s.is_icon_suppressed)
	{
		return;
	}
	// Exposures of a window on another desk are ignored; a direct call without an event still
	// draws.
	if (pev != nullptr && fw->Desk != Scr.CurrentDesk)
	{
		return;
	}
	bool has_focus = Scr.Hilite == fw;
	icon_look look = look_of(fw, has_focus);
	icon_look other = look_of(fw, !has_focus);
	GC relief_gc = Scr.StdReliefGC;
	GC shadow_gc = Scr.StdShadowGC;
	if (Pdepth > 1 || has_focus)
	{
		relief_gc = Pdepth > 1 ? Scr.ScratchGC1 : Scr.ScratchGC2;
		shadow_gc = Scr.ScratchGC2;
		XSetForeground(dpy, relief_gc, look.c.hilight);
		XSetForeground(dpy, shadow_gc, look.c.shadow);
	}
	if (fw->icon_font != nullptr)
	{
		NewFontAndColor(fw->icon_font, look.c.fore, look.c.back);
	}

	XEvent pending;
	bool draw;
	// The title has to be drawn before the picture: the picture's background colorset may recolour
	// the very scratch GCs that the title's relief uses.
	if (draw_title && fw->wins.icon_title_w != None)
	{
		XEvent *e = expose_for(fw->wins.icon_title_w, pev, &pending, &draw);
		if (draw)
		{
			DrawIconTitleWindow(fw, e, look.c.back, shadow_gc, relief_gc, look.cs, look.title_cs);
		}
	}
	// On a focus change the picture is skipped when both states look alike, which saves a needless
	// redraw.
	if (draw_pixmap && fw->wins.icon_pixmap_w != None && (!focus_change || picture_looks_differ(fw, look, other)))
	{
		bool is_plain_bitmap = fw->iconDepth == 1 && fw->icon_background_padding == 0 &&
			fw->icon_maskPixmap == None && fw->icon_alphaPixmap == None;
		if (cs_valid(fw->icon_background_cs) && !is_plain_bitmap)
		{
			// the relief of the picture's background in the colours of its colorset, on GCs of our own
			relief_gc = Scr.ScratchGC1;
			shadow_gc = Scr.ScratchGC2;
			XSetForeground(dpy, relief_gc, Colorset[fw->icon_background_cs].hilite);
			XSetForeground(dpy, shadow_gc, Colorset[fw->icon_background_cs].shadow);
		}
		XEvent *e = expose_for(fw->wins.icon_pixmap_w, pev, &pending, &draw);
		if (draw)
		{
			DrawIconPixmapWindow(fw, reset_bg, e, shadow_gc, relief_gc, look.cs, look.c);
		}
	}
	// the title under the pointer shows above everything; other icons stay below their frames
	if (fw->flags.is_icon_entered)
	{
		if (fw->wins.icon_title_w != None)
		{
			XRaiseWindow(dpy, fw->wins.icon_title_w);
			raisePanFrames();
		}
	}
	else
	{
		XWindowChanges xwc;
		xwc.sibling = fw->wins.frame;
		xwc.stack_mode = Below;
		for (Window w : {fw->wins.icon_title_w, fw->wins.icon_pixmap_w})
		{
			if (w != None)
			{
				XConfigureWindow(dpy, w, CWSibling | CWStackMode, &xwc);
			}
		}
	}
	// Sends the requests out at once instead of leaving them in the output buffer until the next
	// round trip or event read.
	XFlush(dpy);
}

// Rebuilds the icon after its picture has changed. For a window that is not iconified the work is
// only noted in has_icon_changed.
void ChangeIconPixmap(TarqWindow *fw)
{
	if (!fw->flags.is_iconified)
	{
		fw->flags.has_icon_changed = 1;
		return;
	}
	// The iconified state is lifted while the windows are rebuilt and placed, and put back just
	// for the configure broadcast, so that its receivers see the window as iconified. It must be
	// set again before returning.
	fw->flags.is_iconified = 0;
	fw->flags.is_icon_unmapped = 0;
	rectangle g;
	get_icon_geometry(fw, &g);
	CreateIconWindow(fw, g.x, g.y);
	broadcast_icon_geometry(fw, False);
	fw->flags.is_iconified = 1;
	BroadcastConfig(M_CONFIGURE_WINDOW, fw);
	fw->flags.is_iconified = 0;
	if (!fw->flags.common.s.is_icon_suppressed)
	{
		LowerWindow(fw, 0);
		AutoPlaceIcon(fw, nullptr, True);
		if (fw->Desk == Scr.CurrentDesk)
		{
			if (fw->wins.icon_title_w != None)
			{
				XMapWindow(dpy, fw->wins.icon_title_w);
			}
			if (fw->wins.icon_pixmap_w != None)
			{
				XMapWindow(dpy, fw->wins.icon_pixmap_w);
			}
		}
	}
	fw->flags.is_iconified = 1;
	// Only the picture is drawn directly; a title mapped above gets an Expose event of its own.
	DrawIconWindow(fw, False, True, False, False, nullptr);
}

// Fits the title to a changed name. While the window is not iconified only the sizes are updated,
// as there is nothing on display to redraw.
void RedoIconName(TarqWindow *fw)
{
	if (fw->flags.common.s.is_icon_suppressed || fw->wins.icon_title_w == None)
	{
		return;
	}
	setup_icon_title_size(fw);
	if (fw->flags.is_iconified)
	{
		// Passing no event makes this a full draw, which also moves and resizes the title window
		// to the new layout.
		DrawIconWindow(fw, True, False, False, False, nullptr);
		// A width and height of 0 stand for the whole window, and the last argument asks for an
		// Expose event, so the title is drawn once more from the event loop.
		XClearArea(dpy, fw->wins.icon_title_w, 0, 0, 0, 0, True);
	}
}

// Only forgets the icon's windows, pixmaps and allocated colours; it frees none of them. A caller
// that still owns them must release them first, as their ids and the pixel list are gone
// afterwards.
void clear_icon(TarqWindow *fw)
{
	fw->wins.icon_title_w = None;
	fw->wins.icon_pixmap_w = None;
	fw->flags.is_pixmap_ours = 0;
	fw->flags.is_icon_ours = 0;
	fw->iconPixmap = None;
	fw->icon_maskPixmap = None;
	fw->icon_alphaPixmap = None;
	fw->icon_nalloc_pixels = 0;
	fw->icon_alloc_pixels = nullptr;
	fw->icon_no_limit = 0;
	rectangle p = fw->icon_g.picture_w_g;
	rectangle t = fw->icon_g.title_w_g;
	fw->icon_g.picture_w_g = {};
	fw->icon_g.title_w_g = {};
	fw->icon_g.title_text_width = 0;
	// A position the user chose by moving the icon survives; otherwise it returns to 0 with the
	// sizes.
	if (fw->flags.is_icon_moved)
	{
		fw->icon_g.picture_w_g.x = p.x;
		fw->icon_g.picture_w_g.y = p.y;
		fw->icon_g.title_w_g.x = t.x;
		fw->icon_g.title_w_g.y = t.y;
	}
}

// Counts the windows the icon consists of, from 0 to 2. It goes by the window's state and ids and
// does not ask the server whether they are mapped.
int get_visible_icon_window_count(const TarqWindow *fw)
{
	if (fw == nullptr || !fw->flags.is_iconified || fw->flags.common.s.is_icon_suppressed)
	{
		return 0;
	}
	return (fw->wins.icon_pixmap_w != None ? 1 : 0) + (fw->wins.icon_title_w != None ? 1 : 0);
}
