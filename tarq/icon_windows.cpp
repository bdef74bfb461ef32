// The icon windows of iconified windows: the picture sources, the picture and title windows and their drawing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <unistd.h>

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
#include "TScreen.h"
#include "Tlocale.h"

#include "bindings.h"
#include "cursor.h"
#include "geometry.h"
#include "icon_windows.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "stack.h"
#include "virtual.h"
#include "ewmh_icons.h"

namespace
{

const long icon_event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
	LeaveWindowMask | ExposureMask | VisibilityChangeMask | FocusChangeMask;

const char *window_name(const TarqWindow *fw)
{
	return fw->name.name != nullptr ? fw->name.name : "";
}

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
		fw->icon_maskPixmap = fw->wmhints->icon_mask;
		fw->flags.is_icon_shaped = 1;
	}
}

// A client's icon window must be a window of the client's own: not the root, not one of ours, not another
// managed client's.
bool is_acceptable_icon_window(Window w)
{
	XPointer p;
	return w != None && w != Scr.Root && XFindContext(dpy, w, TarqContext, &p) != 0;
}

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
	fw->icon_g.picture_w_g.width = (int)(width + 2 * bw);
	fw->icon_g.picture_w_g.height = (int)(height + 2 * bw);
	fw->wins.icon_pixmap_w = w;
	take_icon_mask(fw);
	XReparentWindow(dpy, w, Scr.Root, 0, 0);
	fw->flags.is_icon_ours = 0;
}

void GetIconFromFile(TarqWindow *fw)
{
	TarqPictureAttributes fpa = {};
	if (fw->cs >= 0 && Colorset != nullptr && Colorset[fw->cs].do_dither_icon)
	{
		fpa.mask |= PICT_LOAD_DITHER;
	}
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
	fw->flags.is_pixmap_ours = 1;
	if (fw->icon_maskPixmap != None)
	{
		fw->flags.is_icon_shaped = 1;
	}
	free(path);
}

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
	fw->flags.is_pixmap_ours = 0;
}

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
		XSetWindowBackgroundPixmap(dpy, w, ParentRelative);
	}
	else if (Scr.DefaultColorset >= 0 && Colorset != nullptr)
	{
		SetWindowBackground(dpy, w, g.width, g.height, &Colorset[Scr.DefaultColorset], Pdepth, Scr.StdGC, False);
	}
}

void register_icon_window(TarqWindow *fw, Window w)
{
	XSaveContext(dpy, w, TarqContext, (XPointer)fw);
	XDefineCursor(dpy, w, Scr.TarqCursors[CRS_DEFAULT]);
	GrabAllWindowKeysAndButtons(dpy, w, Scr.AllBindings, C_ICON, GetUnusedModifiers(), None, True);
	XWindowChanges xwc;
	xwc.sibling = fw->wins.frame;
	xwc.stack_mode = Below;
	XConfigureWindow(dpy, w, CWSibling | CWStackMode, &xwc);
}

Window create_icon_child(const rectangle &r)
{
	XSetWindowAttributes attributes;
	attributes.background_pixel = Scr.StdBack;
	attributes.border_pixel = 0;
	attributes.colormap = Pcmap;
	attributes.cursor = Scr.TarqCursors[CRS_DEFAULT];
	attributes.event_mask = icon_event_mask;
	return XCreateWindow(dpy, Scr.Root, r.x, r.y, r.width > 0 ? r.width : 1, r.height > 0 ? r.height : 1, 0,
		(int)Pdepth, InputOutput, Pvisual, CWBackPixel | CWBorderPixel | CWEventMask | CWColormap | CWCursor,
		&attributes);
}

bool is_stippled_title(const TarqWindow *fw)
{
	const auto &s = fw->flags.common.s;
	bool sticky = fw->flags.common.is_sticky_across_pages || fw->flags.common.is_sticky_across_desks ||
		s.is_icon_sticky_across_pages || s.is_icon_sticky_across_desks;
	return (sticky && !s.has_no_sticky_stippled_icon_title) || s.has_stippled_icon_title;
}

// The title rectangle to show: widened to the whole name while the pointer is on the icon, kept on the screen
// under the pointer; as wide as the picture otherwise. min_text_x is the least text offset.
rectangle icon_title_layout(const TarqWindow *fw, int *min_text_x)
{
	int r = abs(fw->icon_title_relief);
	const rectangle &p = fw->icon_g.picture_w_g;
	rectangle t = fw->icon_g.title_w_g;
	bool has_picture = fw->wins.icon_pixmap_w != None && p.width > 0;
	t.height = (fw->icon_font != nullptr ? fw->icon_font->height : 0) + 2 * r;
	*min_text_x = 1 + r;
	if (has_picture)
	{
		t.x = p.x;
		t.width = p.width;
	}
	if (fw->flags.is_icon_entered && has_picture)
	{
		int min_x = 4 + r + (is_stippled_title(fw) ? 3 + 1 : 0);
		int want = fw->icon_g.title_text_width + 2 * min_x;
		if (want > p.width)
		{
			*min_text_x = min_x;
			t.width = want;
			t.x = p.x - (want - p.width) / 2;
			int sx, sy, sw, sh;
			TScreenGetScrRect(nullptr, TSCREEN_CURRENT, &sx, &sy, &sw, &sh);
			if (t.x < sx)
			{
				t.x = sx;
			}
			else if (t.x + t.width > sx + sw)
			{
				t.x = sx + sw - t.width;
			}
		}
	}
	return t;
}

void draw_icon_title(TarqWindow *fw, bool has_focus)
{
	Window w = fw->wins.icon_title_w;
	if (w == None)
	{
		return;
	}
	int min_text_x;
	rectangle g = icon_title_layout(fw, &min_text_x);
	fw->icon_g.title_w_g = g;
	if (g.width <= 0 || g.height <= 0)
	{
		return;
	}
	int title_cs = has_focus ? fw->icon_title_cs_hi : fw->icon_title_cs;
	color_quad c = has_focus ? fw->hicolors : fw->colors;
	if (title_cs >= 0 && Colorset != nullptr)
	{
		c.fore = Colorset[title_cs].fg;
		c.back = Colorset[title_cs].bg;
		c.hilight = Colorset[title_cs].hilite;
		c.shadow = Colorset[title_cs].shadow;
	}
	int r = abs(fw->icon_title_relief);
	XMoveResizeWindow(dpy, w, g.x, g.y, g.width, g.height);
	if (title_cs >= 0 && Colorset != nullptr)
	{
		SetWindowBackground(dpy, w, g.width, g.height, &Colorset[title_cs], Pdepth, Scr.TitleGC, False);
	}
	else
	{
		XSetWindowBackground(dpy, w, c.back);
	}
	XClearWindow(dpy, w);
	if (fw->icon_font != nullptr && fw->visible_icon_name != nullptr)
	{
		XGCValues gcv;
		gcv.foreground = c.fore;
		gcv.background = c.back;
		XChangeGC(dpy, Scr.TitleGC, GCForeground | GCBackground, &gcv);
		TlocaleWinString fstr = {};
		fstr.str = fw->visible_icon_name;
		fstr.win = w;
		fstr.gc = Scr.TitleGC;
		int x = (g.width - fw->icon_g.title_text_width) / 2;
		fstr.x = x < min_text_x ? min_text_x : x;
		fstr.y = r + fw->icon_font->ascent;
		TlocaleDrawString(dpy, fw->icon_font, &fstr, 0);
	}
	if (r > 0)
	{
		XGCValues gcv;
		gcv.foreground = fw->icon_title_relief > 0 ? c.hilight : c.shadow;
		XChangeGC(dpy, Scr.ScratchGC1, GCForeground, &gcv);
		gcv.foreground = fw->icon_title_relief > 0 ? c.shadow : c.hilight;
		XChangeGC(dpy, Scr.ScratchGC2, GCForeground, &gcv);
		for (int i = 0; i < r; i++)
		{
			XDrawLine(dpy, w, Scr.ScratchGC1, i, i, g.width - 1 - i, i);
			XDrawLine(dpy, w, Scr.ScratchGC1, i, i, i, g.height - 1 - i);
			XDrawLine(dpy, w, Scr.ScratchGC2, i, g.height - 1 - i, g.width - 1 - i, g.height - 1 - i);
			XDrawLine(dpy, w, Scr.ScratchGC2, g.width - 1 - i, i, g.width - 1 - i, g.height - 1 - i);
		}
	}
}

void draw_icon_picture(TarqWindow *fw, bool has_focus)
{
	Window w = fw->wins.icon_pixmap_w;
	if (w == None || !fw->flags.is_icon_ours || fw->iconPixmap == None)
	{
		return;
	}
	const rectangle &g = fw->icon_g.picture_w_g;
	if (!is_self_drawn(fw))
	{
		XCopyArea(dpy, fw->iconPixmap, w, DefaultGC(dpy, (int)Scr.screen), 0, 0, g.width, g.height, 0, 0);
		return;
	}
	XClearWindow(dpy, w);
	int o = abs(fw->icon_background_relief) + fw->icon_background_padding;
	int cs = has_focus ? fw->cs_hi : fw->cs;
	TarqRenderAttributes fra = {};
	fra.mask = PICT_DRAW_DEST_IS_WINDOW;
	if (cs >= 0 && Colorset != nullptr)
	{
		fra.mask |= PICT_DRAW_ICON_COLORSET;
		fra.colorset = &Colorset[cs];
	}
	const color_quad &c = has_focus ? fw->hicolors : fw->colors;
	XGCValues gcv;
	gcv.foreground = c.fore;
	gcv.background = c.back;
	XChangeGC(dpy, Scr.TitleGC, GCForeground | GCBackground, &gcv);
	PGraphicsRenderPixmaps(dpy, Scr.NoFocusWin, fw->iconPixmap, fw->icon_maskPixmap, fw->icon_alphaPixmap,
		fw->iconDepth, &fra, w, Scr.TitleGC, Scr.MonoGC, Scr.AlphaGC, 0, 0, g.width - 2 * o, g.height - 2 * o, o,
		o, g.width - 2 * o, g.height - 2 * o, False);
	int r = abs(fw->icon_background_relief);
	if (r > 0 && !(fw->flags.is_icon_shaped && fw->icon_background_cs < 0))
	{
		gcv.foreground = fw->icon_background_relief > 0 ? c.hilight : c.shadow;
		XChangeGC(dpy, Scr.ScratchGC1, GCForeground, &gcv);
		gcv.foreground = fw->icon_background_relief > 0 ? c.shadow : c.hilight;
		XChangeGC(dpy, Scr.ScratchGC2, GCForeground, &gcv);
		for (int i = 0; i < r; i++)
		{
			XDrawLine(dpy, w, Scr.ScratchGC1, i, i, g.width - 1 - i, i);
			XDrawLine(dpy, w, Scr.ScratchGC1, i, i, i, g.height - 1 - i);
			XDrawLine(dpy, w, Scr.ScratchGC2, i, g.height - 1 - i, g.width - 1 - i, g.height - 1 - i);
			XDrawLine(dpy, w, Scr.ScratchGC2, g.width - 1 - i, i, g.width - 1 - i, g.height - 1 - i);
		}
	}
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
	GC gc = XCreateGC(dpy, icon, 0, nullptr);
	Pixmap scaled = None;
	if (sw != width || sh != height)
	{
		scaled = CreateStretchPixmap(dpy, icon, width, height, depth, sw, sh, gc);
	}
	Pixmap result;
	if (resize_type == 2)
	{
		result = scaled != None ? scaled : icon;
	}
	else
	{
		result = XCreatePixmap(dpy, icon, newWidth, newHeight, depth);
		XSetForeground(dpy, gc, 0);
		XFillRectangle(dpy, result, gc, 0, 0, newWidth, newHeight);
		Pixmap src = scaled != None ? scaled : icon;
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
	int nw = g.width < fw->min_icon_width ? fw->min_icon_width : (g.width > fw->max_icon_width ? fw->max_icon_width : g.width);
	int nh = g.height < fw->min_icon_height ? fw->min_icon_height
						 : (g.height > fw->max_icon_height ? fw->max_icon_height : g.height);
	if (nw == g.width && nh == g.height)
	{
		return;
	}
	Bool force_centering = fw->icon_background_cs < 0 && fw->icon_maskPixmap == None;
	Bool free_old = fw->flags.is_pixmap_ours;
	int type = fw->icon_resize_type;
	int nrx, nry, mx, my;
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

void icon_fit_layout(int width, int height, int new_width, int new_height, Bool force_centering, int resize_type,
	int *ret_width, int *ret_height, int *nrx, int *nry)
{
	int w = width;
	int h = height;
	*nrx = 0;
	*nry = 0;
	switch (resize_type)
	{
	case 1:
		if (w < new_width || h < new_height)
		{
			w = w > new_width ? w : new_width;
			h = h > new_height ? h : new_height;
		}
		break;
	case 2:
		*ret_width = new_width;
		*ret_height = new_height;
		return;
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

void GetIconPicture(TarqWindow *fw, Bool no_icon_window)
{
	int order[4];
	XWMHints *h = fw->wmhints;
	icon_source_order(fw->flags.common.s.icon_override, h != nullptr && (h->flags & IconPixmapHint),
		fw->flags.was_icon_hint_provided,
		Scr.DefaultIcon != nullptr && fw->icon_bitmap_file == Scr.DefaultIcon, order);
	fw->icon_g.picture_w_g.width = 0;
	fw->icon_g.picture_w_g.height = 0;
	fw->iconPixmap = None;
	fw->icon_maskPixmap = None;
	fw->icon_alphaPixmap = None;
	fw->wins.icon_pixmap_w = None;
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
		fw->icon_g.title_w_g.width = fw->icon_g.title_text_width + 2 * (r + 1) + (sticky ? 8 : 0);
	}
}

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

void CreateIconWindow(TarqWindow *fw, int def_x, int def_y)
{
	Window old_title_w = fw->wins.icon_title_w;
	Window old_picture_w = fw->flags.is_icon_ours ? fw->wins.icon_pixmap_w : None;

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
			XDeleteContext(dpy, old_title_w, TarqContext);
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
		XDestroyWindow(dpy, old_picture_w);
	}
	if (fw->flags.is_icon_shaped && fw->icon_maskPixmap != None && fw->wins.icon_pixmap_w != None &&
		fw->icon_background_cs < 0)
	{
		int o = fw->flags.is_icon_ours ? abs(fw->icon_background_relief) + fw->icon_background_padding : 0;
		XShapeCombineMask(dpy, fw->wins.icon_pixmap_w, ShapeBounding, o, o, fw->icon_maskPixmap, ShapeSet);
	}
}

void DrawIconWindow(TarqWindow *fw, Bool draw_title, Bool draw_pixmap, Bool focus_change, Bool reset_bg,
	XEvent *pev)
{
	(void)focus_change;
	(void)reset_bg;
	(void)pev;
	if (fw == nullptr || fw->flags.common.s.is_icon_suppressed)
	{
		return;
	}
	bool has_focus = Scr.Hilite == fw;
	if (draw_title)
	{
		draw_icon_title(fw, has_focus);
	}
	if (draw_pixmap)
	{
		draw_icon_picture(fw, has_focus);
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
	XFlush(dpy);
}

void ChangeIconPixmap(TarqWindow *fw)
{
	if (!fw->flags.is_iconified)
	{
		fw->flags.has_icon_changed = 1;
		return;
	}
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
	DrawIconWindow(fw, False, True, False, False, nullptr);
}

void RedoIconName(TarqWindow *fw)
{
	if (fw->flags.common.s.is_icon_suppressed || fw->wins.icon_title_w == None)
	{
		return;
	}
	setup_icon_title_size(fw);
	if (fw->flags.is_iconified)
	{
		DrawIconWindow(fw, True, False, False, False, nullptr);
		XClearArea(dpy, fw->wins.icon_title_w, 0, 0, 0, 0, True);
	}
}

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
	if (fw->flags.is_icon_moved)
	{
		fw->icon_g.picture_w_g.x = p.x;
		fw->icon_g.picture_w_g.y = p.y;
		fw->icon_g.title_w_g.x = t.x;
		fw->icon_g.title_w_g.y = t.y;
	}
}

int get_visible_icon_window_count(const TarqWindow *fw)
{
	if (fw == nullptr || !fw->flags.is_iconified || fw->flags.common.s.is_icon_suppressed)
	{
		return 0;
	}
	return (fw->wins.icon_pixmap_w != None ? 1 : 0) + (fw->wins.icon_title_w != None ? 1 : 0);
}
