// Icon box pictures: icon files, borrowed application icon windows, copied icon pixmaps and their drawing.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>

#include "Grab.h"
#include "IconBox.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureImageLoader.h"
#include "gravity.h"
#include "Colorset.h"
#include "PictureGraphics.h"
#include "PictureColor.h"
#include "XUtil.h"

// Gives an icon box item its picture: CreatePictureWindow picks a source, which may be an icon
// file, a client's own icon window or a copy of a client's icon pixmap, and the loader for that
// source records size, depth, mask and the is_icon_ours and is_pixmap_ours flags in the item.
// DrawPicture later reads those fields to choose how to paint, and leaves borrowed windows alone.
// A size of zero after loading means there is no picture. HintsChanged repeats the pixmap step
// when a client changes its hints. The two access variables tell GetIconWindow whether the X
// server refused its request for button events.
extern int do_allow_bad_access, was_bad_access;

namespace {

// Clearing IconWindowHint along with the window keeps a later source choice from trying this
// window again. The zero size makes CreatePictureWindow return before it touches a picture window.
void forget_icon_window(icon_info *item)
{
	if (item->wmhints)
	{
		item->wmhints->icon_window = None;
		item->wmhints->flags &= ~IconWindowHint;
	}
	item->icon_pixmap_w = None;
	item->icon_maskPixmap = None;
	item->icon_w = item->icon_h = 0;
}

} // namespace

void release_item_colors(icon_info *item)
{
	// The pixels are given back to the server while a display is open; the array itself is freed
	// either way. Resetting pointer and count afterwards makes a second call do nothing.
	if (item->icon_alloc_pixels)
	{
		if (item->icon_nalloc_pixels > 0 && dpy)
		{
			PictureFreeColors(dpy, Pcmap, item->icon_alloc_pixels, item->icon_nalloc_pixels, 0,
				item->icon_no_limit);
		}
		free(item->icon_alloc_pixels);
	}
	item->icon_alloc_pixels = nullptr;
	item->icon_nalloc_pixels = 0;
	item->icon_no_limit = 0;
}

void GetIconFromFile(icon_info *item)
{
	// Zeroed first, so that each early return and a failed load leave the size that callers take
	// as "no picture".
	item->icon_w = item->icon_h = 0;
	if (!item->icon_file)
	{
		return;
	}
	char *path = PictureFindImageFile(item->icon_file, imagePath, R_OK);
	if (!path)
	{
		fprintf(stderr, "[TarqIconBox] cannot find %s on ImagePath %s\n", item->icon_file,
			imagePath ? imagePath : "");
		return;
	}
	TarqPictureAttributes fpa;
	memset(&fpa, 0, sizeof(fpa));
	int w = 0, h = 0, depth = 0;
	// The loader writes a new pixel array into the same item fields, so the old colours must be
	// released before the call or their pointer is lost.
	release_item_colors(item);
	if (PImageLoadPixmapFromFile(dpy, main_win, path, &item->iconPixmap, &item->icon_maskPixmap,
			&item->icon_alphaPixmap, &w, &h, &depth, &item->icon_nalloc_pixels, &item->icon_alloc_pixels,
			&item->icon_no_limit, fpa))
	{
		// The size is capped, not scaled: with max_icon_width 48, a 64 pixel wide image gets
		// icon_w 48 and DrawPicture shows its left 48 columns.
		item->icon_w = std::min(w, max_icon_width);
		item->icon_h = std::min(h, max_icon_height);
		item->icon_depth = depth;
		item->flags.is_icon_ours = 1;
		item->flags.is_pixmap_ours = 1;
	}
	else
	{
		fprintf(stderr, "[TarqIconBox] cannot load pixmap from file '%s'\n", path);
	}
	free(path);
}

void GetIconWindow(icon_info *item)
{
	// Needs non-null wmhints with IconWindowHint set, which CreatePictureWindow checks before
	// calling.
	Window iw = item->wmhints->icon_window;
	Window root;
	int x, y;
	unsigned int w, h, bw, depth;
	if (!XGetGeometry(dpy, iw, &root, &x, &y, &w, &h, &bw, &depth))
	{
		forget_icon_window(item);
		return;
	}
	item->icon_w = (int)w;
	item->icon_h = (int)h;
	item->icon_depth = (int)depth;
	item->icon_pixmap_w = iw;
	if (TShapesSupported && (item->wmhints->flags & IconMaskHint))
	{
		item->flags.is_icon_shaped = 1;
		item->icon_maskPixmap = item->wmhints->icon_mask;
	}
	// A borrowed window may also fill the relief area, since DrawPicture draws no relief on it.
	item->icon_w = std::min(item->icon_w, max_icon_width + icon_relief);
	item->icon_h = std::min(item->icon_h, max_icon_height + icon_relief);
	// Under a grab so that nothing else can happen to the window between taking it and finding out
	// whether another client already holds its button presses.
	MyXGrabServer(dpy);
	// X lets a single client select ButtonPress on a window and answers a second one with
	// BadAccess. That error arrives asynchronously, so XSync has to come before was_bad_access is
	// read and before bad access stops being tolerated.
	do_allow_bad_access = 1;
	XReparentWindow(dpy, iw, icon_win, 0, 0);
	XSetWindowBorderWidth(dpy, iw, 0);
	XSelectInput(dpy, iw, ExposureMask | EnterWindowMask | LeaveWindowMask | ButtonPressMask | ButtonReleaseMask);
	XSync(dpy, False);
	do_allow_bad_access = 0;
	if (!was_bad_access)
	{
		MyXUngrabServer(dpy);
		item->flags.is_icon_ours = 0;
		item->flags.is_pixmap_ours = 0;
		return;
	}
	// Another client holds the button presses, so the window goes back to the root. It is unmapped
	// before the move because XReparentWindow maps a mapped window again at its new place.
	XSelectInput(dpy, iw, NoEventMask);
	XUnmapWindow(dpy, iw);
	XReparentWindow(dpy, iw, Root, 0, 0);
	XUnmapWindow(dpy, iw);
	MyXUngrabServer(dpy);
	forget_icon_window(item);
	// Reset here so that this refusal is not taken for one of the next borrowed window.
	was_bad_access = 0;
}

void GetIconBitmap(icon_info *item)
{
	// From here on the item no longer uses an icon file. The pixmap ids are overwritten without
	// being freed, which is why HintsChanged frees iconPixmap before calling.
	free(item->icon_file);
	item->icon_file = nullptr;
	item->iconPixmap = item->icon_maskPixmap = item->icon_alphaPixmap = None;
	item->icon_w = item->icon_h = 0;
	Window root;
	int x, y;
	unsigned int w, h, bw, depth;
	// A bitmap or a pixmap of the box's own depth can be drawn; other depths are dropped together
	// with their hint, so the item is not offered this pixmap again.
	if (!XGetGeometry(dpy, item->wmhints->icon_pixmap, &root, &x, &y, &w, &h, &bw, &depth) ||
		(depth != 1 && depth != Pdepth))
	{
		item->wmhints->icon_pixmap = None;
		item->wmhints->flags &= ~IconPixmapHint;
		return;
	}
	item->icon_depth = (int)depth;
	if (TShapesSupported && (item->wmhints->flags & IconMaskHint))
	{
		item->flags.is_icon_shaped = 1;
		item->icon_maskPixmap = item->wmhints->icon_mask;
	}
	int cw = std::min((int)w, max_icon_width), ch = std::min((int)h, max_icon_height);
	// X rejects a pixmap with a zero side, so a zero limit leaves the item without a picture.
	if (cw <= 0 || ch <= 0)
	{
		return;
	}
	item->icon_w = cw;
	item->icon_h = ch;
	// The copy has the depth of the source because XCopyArea requires both drawables to match.
	item->iconPixmap = XCreatePixmap(dpy, Root, cw, ch, depth);
	GC gc = XCreateGC(dpy, item->iconPixmap, 0, nullptr);
	XCopyArea(dpy, item->wmhints->icon_pixmap, item->iconPixmap, gc, 0, 0, cw, ch, 0, 0);
	XFreeGC(dpy, gc);
	// Zero although the copy was created here: the flag steers drawing, and a full-depth copy then
	// goes through plain XCopyArea unless Pdefault is set.
	item->flags.is_pixmap_ours = 0;
	item->flags.is_icon_ours = 1;
}

// Finds the item's picture and makes its picture window (unmapped).
void CreatePictureWindow(icon_info *item, unsigned long back)
{
	if (max_icon_height == 0)
	{
		return;
	}
	// An item's own icon file wins over client hints, but a default icon yields to them. An item
	// marked DEFAULTICON therefore shows the client's window or pixmap if it has one, and falls
	// back to the file in the last branch.
	if (item->icon_file && !(item->extra_flags & DEFAULTICON))
	{
		GetIconFromFile(item);
	}
	else if (item->wmhints && (item->wmhints->flags & IconWindowHint))
	{
		GetIconWindow(item);
	}
	else if (item->wmhints && (item->wmhints->flags & IconPixmapHint))
	{
		GetIconBitmap(item);
	}
	else
	{
		GetIconFromFile(item);
	}
	if (item->icon_w == 0 && item->icon_h == 0)
	{
		return;
	}
	// A borrowed window is already in icon_pixmap_w; for the other sources one is made here.
	// AdjustIconWindow later gives it its real size and place.
	if (item->flags.is_icon_ours)
	{
		XSetWindowAttributes a;
		a.background_pixel = back;
		a.border_pixel = 0;
		a.colormap = Pcmap;
		a.event_mask = ExposureMask;
		item->icon_pixmap_w = XCreateWindow(dpy, icon_win, 0, 0, std::max(item->icon_w, max_icon_width),
			std::max(item->icon_h, max_icon_height), 0, Pdepth, InputOutput, Pvisual,
			CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
		XSelectInput(dpy, item->icon_pixmap_w,
			ExposureMask | EnterWindowMask | LeaveWindowMask | ButtonPressMask | ButtonReleaseMask);
	}
	if (TShapesSupported && item->icon_maskPixmap)
	{
		// The mask is shifted by half the relief to line up with the picture, which DrawPicture
		// paints at the same offset; a relief of 4 gives 2.
		int o = icon_relief / 2;
		XShapeCombineMask(dpy, item->icon_pixmap_w, ShapeBounding, o, o, item->icon_maskPixmap, ShapeSet);
	}
	if (TShapesSupported)
	{
		XSetWindowBackgroundPixmap(dpy, item->icon_pixmap_w, ParentRelative);
	}
}

void DrawPicture(icon_info *item, GC gc, XEvent *evp)
{
	if (!item->flags.is_icon_ours || !item->icon_pixmap_w)
	{
		return;
	}
	int r = icon_relief / 2;
	// AdjustIconWindow uses the same condition to size the window, so the two must change
	// together.
	bool rendered = item->icon_depth == 1 || item->flags.is_pixmap_ours || Pdefault;
	if (item->iconPixmap)
	{
		XRectangle area;
		bool visible = true;
		if (evp)
		{
			// Clips the picture to the exposed part. With r 2 and a 48 by 48 icon, an exposure of
			// 0,0 10x10 gives 2,2 8x8, which is read from 0,0 of the pixmap because r is
			// subtracted from the source position.
			visible = trect_get_intersection(r, r, item->icon_w, item->icon_h, evp->xexpose.x, evp->xexpose.y,
				evp->xexpose.width, evp->xexpose.height, &area);
		}
		else
		{
			area.x = (short)r;
			area.y = (short)r;
			area.width = (unsigned short)item->icon_w;
			area.height = (unsigned short)item->icon_h;
		}
		if (visible && area.width > 0 && area.height > 0)
		{
			if (rendered)
			{
				int cs = item == Hilite ? IconHicolorset : Iconcolorset;
				TarqRenderAttributes fra;
				memset(&fra, 0, sizeof(fra));
				fra.mask = PICT_DRAW_DEST_IS_WINDOW;
				if (cs >= 0)
				{
					fra.mask |= PICT_DRAW_ICON_COLORSET;
					fra.colorset = &Colorset[cs];
				}
				// a picture with transparency is drawn over a fresh background, not over its last copy
				if (item->icon_alphaPixmap || (cs >= 0 && Colorset[cs].icon_alpha_percent < 100))
				{
					if (evp)
					{
						XClearArea(dpy, item->icon_pixmap_w, area.x, area.y, area.width, area.height, False);
					}
					else
					{
						XClearWindow(dpy, item->icon_pixmap_w);
					}
				}
				PGraphicsRenderPixmaps(dpy, item->icon_pixmap_w, item->iconPixmap, item->icon_maskPixmap,
					item->icon_alphaPixmap, item->icon_depth, &fra, item->icon_pixmap_w, gc, None, None,
					area.x - r, area.y - r, area.width, area.height, area.x, area.y, area.width, area.height,
					False);
			}
			else
			{
				XCopyArea(dpy, item->iconPixmap, item->icon_pixmap_w, DefaultGC(dpy, screen), area.x - r,
					area.y - r, area.width, area.height, area.x, area.y);
			}
		}
	}
	if (!item->flags.is_icon_shaped && rendered)
	{
		// DrawIconRelief takes the far edge, not the size: 48 plus a relief of 4 is 52 pixels
		// wide, so 51 is passed.
		int w = item->icon_w > 0 ? item->icon_w : max_icon_width;
		int h = item->icon_h > 0 ? item->icon_h : max_icon_height;
		DrawIconRelief(item->icon_pixmap_w, w + icon_relief - 1, h + icon_relief - 1);
	}
}

int GetBackPixmap(Pixmap *out, GC gc)
{
	*out = None;
	// The caller owns the pixmap in out and must free it whenever it is not None, even if the
	// result is 0.
	if (!IconwinPixmapFile)
	{
		return 0;
	}
	char *path = PictureFindImageFile(IconwinPixmapFile, imagePath, R_OK);
	if (!path)
	{
		return 0;
	}
	TarqPictureAttributes fpa;
	memset(&fpa, 0, sizeof(fpa));
	fpa.mask = PICT_LOAD_NO_PIXEL_LIST | PICT_LOAD_NO_ALPHA | (Pdepth <= 8 ? PICT_LOAD_DITHER : 0);
	Pixmap pix = None;
	int w = 0, h = 0, depth = 0;
	if (!PImageLoadPixmapFromFile(dpy, main_win, path, &pix, nullptr, nullptr, &w, &h, &depth, nullptr, nullptr,
			nullptr, fpa))
	{
		fprintf(stderr, "[TarqIconBox] Problem creating pixmap from file: %s\n", path);
		free(path);
		return 0;
	}
	free(path);
	// A window background must have the window's depth, so a bitmap is expanded first: its set
	// bits take the foreground of gc, its clear bits the background.
	if (depth == 1 && Pdepth != 1)
	{
		Pixmap full = XCreatePixmap(dpy, main_win, w, h, Pdepth);
		XCopyPlane(dpy, pix, full, gc, 0, 0, w, h, 0, 0, 1);
		XFreePixmap(dpy, pix);
		pix = full;
	}
	*out = pix;
	return w != 0 && h != 0;
}

// A changed WM_HINTS of a client window: a new icon pixmap for items that use a default icon.
void HintsChanged(Window w)
{
	icon_info *item = FindItem(w);
	if (!item || !item->wmhints || !(item->extra_flags & DEFAULTICON))
	{
		return;
	}
	// The old hints are freed before new ones are read, and wmhints may be null from here on. If
	// no icon pixmap is announced, the picture already shown stays.
	XFree(item->wmhints);
	item->wmhints = XGetWMHints(dpy, w);
	if (!item->wmhints || !(item->wmhints->flags & IconPixmapHint))
	{
		return;
	}
	// The old shape is removed first, since the new hints may come without a mask and the window
	// would stay cut to the old outline.
	if (TShapesSupported && item->icon_maskPixmap && item->icon_pixmap_w)
	{
		XShapeCombineMask(dpy, item->icon_pixmap_w, ShapeBounding, 0, 0, None, ShapeSet);
	}
	if (item->iconPixmap)
	{
		XFreePixmap(dpy, item->iconPixmap);
	}
	GetIconBitmap(item);
	if (TShapesSupported && item->icon_maskPixmap && item->icon_pixmap_w)
	{
		XSync(dpy, False);
		XShapeCombineMask(dpy, item->icon_pixmap_w, ShapeBounding, icon_relief / 2, icon_relief / 2,
			item->icon_maskPixmap, ShapeSet);
	}
	// Counts the shown items ahead of this one by the same test as AdjustIconWindows, so the item
	// keeps its cell: with two shown before it, n is 2.
	int n = 0;
	for (icon_info *i = Head; i && i != item; i = i->next)
	{
		n += window_cond(i) && i->IconWin;
	}
	AdjustIconWindow(item, n);
	RedrawIcon(item, 1, nullptr);
}
