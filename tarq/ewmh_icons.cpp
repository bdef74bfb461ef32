// Client icons of the extended hints: _NET_WM_ICON becomes the window's mini icon and icon picture, and tarq can
// write its own pictures of a window back into that property.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Colorset.h"
#include "Graphics.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureImageLoader.h"
#include "TRender.h"
#include "XUtil.h"
#include "safemalloc.h"

#include "borders.h"
#include "client_lists.h"
#include "ewmh_atoms.h"
#include "ewmh_icons.h"
#include "icon_windows.h"
#include "icons.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "window_setup.h"

namespace {

// The picture name of a mini icon made from the client's list.
char ewmh_mini_icon_name[] = "ewmh_mini_icon";

// Colours are asked of the server this many at a time.
const int COLOR_BATCH = 256;

// The wanted size steers which entry of a client's list is picked and is also the size that a too
// large one is scaled to. The maximum is the largest size used unscaled.
struct icon_target
{
	int wanted_w;
	int wanted_h;
	int max_w;
	int max_h;
};

// A 22 by 22 entry is used as it is, while 24 by 24 exceeds the width limit and is scaled to 16 by
// 16.
const icon_target mini_icon_target = {16, 16, 22, 100};
const icon_target icon_target_big = {56, 56, 100, 100};

// Returns the whole property with its size in bytes, or null; the caller frees it. An atom that is
// not interned yet is answered without asking the server.
CARD32 *read_wm_icon(TarqWindow *fw, int *size)
{
	ewmh_atom *a = get_ewmh_atom_by_name("_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY);
	if (a == nullptr || a->atom == None)
	{
		*size = 0;
		return nullptr;
	}
	return (CARD32 *)ewmh_AtomGetByName(FW_W(fw), "_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY, size);
}

// The items of the entry of the given size in the list (width, height and pixels), or an empty vector.
std::vector<CARD32> find_entry(const CARD32 *list, int size, int w, int h)
{
	std::vector<CARD32> out;
	// The size is in bytes, so 8 is just the width and height of one entry. The recorded sizes are
	// 0 when nothing was donated, which ends here too.
	if (list == nullptr || w <= 0 || h <= 0 || size < 8)
	{
		return out;
	}
	int start = 0;
	int bw = 0;
	int bh = 0;
	extract_wm_icon(list, size, w, h, &start, &bw, &bh);
	// extract_wm_icon returns the nearest entry, so the size must be compared to be sure it is the
	// one asked for.
	if (bw == w && bh == h)
	{
		// The start points at the first pixel; two items back are the width and height, which
		// belong to the copy.
		out.assign(list + start - 2, list + start + (size_t)w * (size_t)h);
	}
	return out;
}

// Takes over the pixmap it is given: the old one is freed and the caller keeps only the result.
// None passes through, so a missing mask or alpha needs no test at the call.
Pixmap stretch(Pixmap p, int w, int h, int depth, int new_w, int new_h, GC gc)
{
	if (p == None)
	{
		return None;
	}
	Pixmap s = CreateStretchPixmap(dpy, p, w, h, depth, new_w, new_h, gc);
	XFreePixmap(dpy, p);
	return s;
}

void free_pixmap(Pixmap p)
{
	if (p != None)
	{
		XFreePixmap(dpy, p);
	}
}

// The source picture of a donation.
struct donor
{
	Pixmap pixmap = None;
	Pixmap mask = None;
	Pixmap alpha = None;
	int width = 0;
	int height = 0;
	int depth = 0;
	// the pixmaps were made for the donation and are freed after it
	bool is_made = false;
};

// The window's icon as the icon chooser would make it, leaving the window's own icon fields as they were.
bool load_icon_donor(TarqWindow *fw, donor *d)
{
	// GetIconPicture writes its result into the window itself, so the fields are saved here, read
	// out as the donor and then put back.
	TarqWindow save = *fw;
	// Cleared first, so that the flag read below tells about the pixmaps of this load and not
	// about the window's existing icon.
	fw->flags.is_pixmap_ours = 0;
	GetIconPicture(fw, True);
	d->pixmap = fw->iconPixmap;
	d->mask = fw->icon_maskPixmap;
	d->alpha = fw->icon_alphaPixmap;
	d->width = fw->icon_g.picture_w_g.width;
	d->height = fw->icon_g.picture_w_g.height;
	d->depth = fw->iconDepth;
	d->is_made = fw->flags.is_pixmap_ours;
	if (fw->icon_nalloc_pixels > 0 && fw->icon_alloc_pixels != nullptr)
	{
		// the colours stay in use by the pixels read below only until the images are taken
		free(fw->icon_alloc_pixels);
	}
	fw->iconPixmap = save.iconPixmap;
	fw->icon_maskPixmap = save.icon_maskPixmap;
	fw->icon_alphaPixmap = save.icon_alphaPixmap;
	fw->icon_g = save.icon_g;
	fw->iconDepth = save.iconDepth;
	fw->icon_nalloc_pixels = save.icon_nalloc_pixels;
	fw->icon_alloc_pixels = save.icon_alloc_pixels;
	fw->icon_no_limit = save.icon_no_limit;
	fw->wins.icon_pixmap_w = save.wins.icon_pixmap_w;
	// Must come after is_made was read, as it brings back the old is_pixmap_ours.
	fw->flags = save.flags;
	window_list_skip_changed(fw);
	// Pixmaps may have been made even when this is false, so the caller releases the donor in both
	// cases.
	return d->pixmap != None && d->width > 0 && d->height > 0;
}

// The donor only borrows the pixmaps of the window's mini icon: is_made stays false and
// release_donor leaves them alone.
bool load_mini_icon_donor(TarqWindow *fw, donor *d)
{
	if (fw->mini_icon == nullptr || fw->mini_icon->picture == None)
	{
		return false;
	}
	d->pixmap = fw->mini_icon->picture;
	d->mask = fw->mini_icon->mask;
	d->alpha = fw->mini_icon->alpha;
	d->width = fw->mini_icon->width;
	d->height = fw->mini_icon->height;
	d->depth = fw->mini_icon->depth;
	return d->width > 0 && d->height > 0;
}

void release_donor(donor *d)
{
	if (d->is_made)
	{
		free_pixmap(d->pixmap);
		free_pixmap(d->mask);
		free_pixmap(d->alpha);
	}
}

XColor query_color(Pixel p)
{
	XColor c = {};
	c.pixel = p;
	XQueryColor(dpy, Pcmap, &c);
	return c;
}

CARD32 argb(unsigned alpha, const XColor &c)
{
	// X gives 16 bits per colour and the upper 8 are kept: alpha 0xff with red 0xffff and no green
	// or blue gives 0xffff0000.
	return (CARD32)alpha << 24 | (CARD32)(c.red >> 8) << 16 | (CARD32)(c.green >> 8) << 8 | (CARD32)(c.blue >> 8);
}

// The pixels of the donor as ARGB values, row after row.
void donor_pixels(TarqWindow *fw, const donor &d, XImage *image, XImage *mask, XImage *alpha, CARD32 *out)
{
	const int n = d.width * d.height;
	// A bitmap has no colours of its own: set bits take the window's foreground colour, the others
	// its background.
	if (d.depth == 1)
	{
		XColor fore = query_color(fw->colors.fore);
		XColor back = query_color(fw->colors.back);
		for (int i = 0; i < n; i++)
		{
			int x = i % d.width;
			int y = i / d.width;
			if (mask != nullptr && XGetPixel(mask, x, y) == 0)
			{
				out[i] = 0;
				continue;
			}
			out[i] = argb(0xff, XGetPixel(image, x, y) ? fore : back);
		}
		return;
	}
	XColor colors[COLOR_BATCH];
	unsigned alphas[COLOR_BATCH];
	for (int first = 0; first < n; first += COLOR_BATCH)
	{
		// 300 pixels make one batch of 256 and one of 44.
		int count = (n - first < COLOR_BATCH) ? n - first : COLOR_BATCH;
		int asked = 0;
		for (int k = 0; k < count; k++)
		{
			int x = (first + k) % d.width;
			int y = (first + k) / d.width;
			alphas[k] = alpha != nullptr ? (unsigned)(XGetPixel(alpha, x, y) & 0xff) : 0xff;
			// A pixel outside the mask is fully transparent whatever the alpha picture says.
			if (mask != nullptr && XGetPixel(mask, x, y) == 0)
			{
				alphas[k] = 0;
			}
			// Transparent pixels need no colour, so colors is filled without gaps and may hold
			// fewer items than the batch has pixels.
			if (alphas[k] != 0)
			{
				colors[asked].pixel = XGetPixel(image, x, y);
				asked++;
			}
		}
		if (asked > 0)
		{
			// One request for the batch replaces a round trip to the server for each pixel.
			XQueryColors(dpy, Pcmap, colors, asked);
		}
		int next = 0;
		for (int k = 0; k < count; k++)
		{
			// next moves on only for visible pixels, in the order they were asked: alphas 255, 0,
			// 128 use colors[0], nothing, colors[1]. Both loops must skip the same pixels.
			out[first + k] = (alphas[k] == 0) ? 0 : argb(alphas[k], colors[next++]);
		}
	}
}

XImage *get_image(Pixmap p, int w, int h)
{
	// Null stands both for no pixmap and for a failed read; the caller tells them apart by looking
	// at the pixmap.
	return p == None ? nullptr : XGetImage(dpy, p, 0, 0, w, h, AllPlanes, ZPixmap);
}

void destroy_image(XImage *i)
{
	if (i != nullptr)
	{
		XDestroyImage(i);
	}
}

// A size of 0 says that no entry of that kind is donated, and find_entry then finds none.
void reset_sizes(TarqWindow *fw, bool mini_icon, bool icon)
{
	if (mini_icon)
	{
		fw->ewmh_mini_icon_width = 0;
		fw->ewmh_mini_icon_height = 0;
	}
	if (icon)
	{
		fw->ewmh_icon_width = 0;
		fw->ewmh_icon_height = 0;
	}
}

} // namespace

// Walks the entries, each a width, a height and then width times height pixels, and picks the one
// closest in size to the wanted one. start_best becomes the index of its first pixel; a best size
// of 0 by 0 means that nothing usable was found.
void extract_wm_icon(const CARD32 *list, int size, int wanted_w, int wanted_h, int *start_best, int *best_w,
	int *best_h)
{
	// Counted in 64 bits: a client's width times height may not fit in an int, and such an entry never fits.
	const int64_t n = (size > 0) ? size / 4 : 0;
	int64_t best_distance = -1;

	*start_best = 0;
	*best_w = 0;
	*best_h = 0;
	if (list == nullptr)
	{
		return;
	}
	// An entry needs at least its two size items, so a list of fewer than two never enters the
	// loop.
	for (int64_t i = 0; i < n - 1;)
	{
		const int64_t w = list[i];
		const int64_t h = list[i + 1];
		// A side longer than the list cannot fit, and nothing after it can be found: the product of two
		// such sides may not even fit in 64 bits.
		if (w == 0 || h == 0 || w > n || h > n)
		{
			break;
		}
		const int64_t area = w * h;
		// The last pixel is at i + area + 1 and must lie inside the list: 16 by 16 at index 0
		// needs items up to 257, so at least 258 of them.
		if (i + area + 1 < n)
		{
			const int64_t dw = wanted_w - w;
			const int64_t dh = wanted_h - h;
			// The squared difference of the sides: for a wanted 16 by 16, an entry of 24 by 24
			// scores 128 and one of 32 by 32 scores 512, so the smaller is taken. On a tie the
			// earlier entry stays.
			const int64_t distance = dw * dw + dh * dh;
			if (best_distance < 0 || distance < best_distance)
			{
				best_distance = distance;
				*start_best = (int)(i + 2);
				*best_w = (int)w;
				*best_h = (int)h;
			}
		}
		// Steps over both size items and the pixels, from 0 to 258 after a 16 by 16 entry. A
		// cut-off entry moves i past the end and so finishes the loop.
		i += area + 2;
	}
}

// Makes the window's mini icon or icon from a client's list; 1 on success. A list passed in stays
// the caller's, while with null the property is read here and freed on every way out.
int EWMH_SetIconFromWMIcon(TarqWindow *fw, CARD32 *list, int size, int is_mini_icon)
{
	bool is_read_here = false;
	if (list == nullptr)
	{
		list = read_wm_icon(fw, &size);
		if (list == nullptr)
		{
			return 0;
		}
		is_read_here = true;
	}
	const icon_target &t = is_mini_icon ? mini_icon_target : icon_target_big;
	TarqPictureAttributes fpa = {};
	// The colorset number is checked against the table before it is used as an index; dithering is
	// for the big icon only.
	if (!is_mini_icon && fw->cs >= 0 && fw->cs < nColorsets && Colorset[fw->cs].do_dither_icon)
	{
		fpa.mask |= PICT_LOAD_DITHER;
	}
	int start = 0;
	int w = 0;
	int h = 0;
	extract_wm_icon(list, size, t.wanted_w, t.wanted_h, &start, &w, &h);
	if (w == 0 || h == 0)
	{
		if (is_read_here)
		{
			free(list);
		}
		return 0;
	}
	Pixmap pixmap = None;
	Pixmap mask = None;
	Pixmap alpha = None;
	int nalloc_pixels = 0;
	Pixel *alloc_pixels = nullptr;
	int no_limit = 0;
	int ok = PImageCreatePixmapFromArgbData(dpy, Scr.NoFocusWin, (uint32_t *)list, start, w, h, &pixmap, &mask,
		&alpha, &nalloc_pixels, &alloc_pixels, &no_limit, fpa);
	if (is_read_here)
	{
		// The pixmaps hold the picture by now, so the list is no longer needed, whether the call
		// succeeded or not.
		free(list);
	}
	if (!ok)
	{
		tarq_msg(ERR, "EWMH_SetIconFromWMIcon", "fail to create a pixmap");
		return 0;
	}
	// One side over its limit is enough, and the result then has exactly the wanted size: 128 by
	// 128 becomes 56 by 56 for the icon.
	if (w > t.max_w || h > t.max_h)
	{
		// Each of the three pixmaps has its own depth and needs a GC that fits it.
		pixmap = stretch(pixmap, w, h, Pdepth, t.wanted_w, t.wanted_h, Scr.TitleGC);
		mask = stretch(mask, w, h, 1, t.wanted_w, t.wanted_h, Scr.MonoGC);
		alpha = stretch(alpha, w, h, TRenderGetAlphaDepth(), t.wanted_w, t.wanted_h, Scr.AlphaGC);
		w = t.wanted_w;
		h = t.wanted_h;
	}
	if (is_mini_icon)
	{
		if (fw->flags.common.s.do_ewmh_mini_icon_override)
		{
			// the style's mini icon stays
			free_pixmap(pixmap);
			free_pixmap(mask);
			free_pixmap(alpha);
			free(alloc_pixels);
			return 1;
		}
		if (fw->mini_icon != nullptr)
		{
			// The old picture is given back before the pointer is replaced, or it would be lost.
			PDestroyTarqPicture(dpy, fw->mini_icon);
			fw->mini_icon = nullptr;
		}
		// The picture takes over the pixmaps and the colour array, so they are not freed here.
		fw->mini_icon = PCacheTarqPictureFromPixmap(dpy, Scr.NoFocusWin, safestrdup(ewmh_mini_icon_name), pixmap,
			mask, alpha, w, h, nalloc_pixels, alloc_pixels, no_limit);
		set_mini_icon_file(fw, ewmh_mini_icon_name);
		if (fw->mini_icon != nullptr)
		{
			BroadcastTarqPicture(M_MINI_ICON, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw, fw->mini_icon,
				ewmh_mini_icon_name);
			border_draw_decorations(fw, PART_ALL, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
		}
		return 1;
	}
	fw->iconPixmap = pixmap;
	fw->icon_maskPixmap = mask;
	fw->icon_alphaPixmap = alpha;
	fw->icon_alloc_pixels = alloc_pixels;
	fw->icon_nalloc_pixels = nalloc_pixels;
	fw->icon_no_limit = no_limit;
	fw->icon_g.picture_w_g.width = w;
	fw->icon_g.picture_w_g.height = h;
	fw->iconDepth = Pdepth;
	// Marks the pixmaps as made by tarq; load_icon_donor reads this flag to decide whether its
	// donor has to be freed.
	fw->flags.is_pixmap_ours = 1;
	if (TShapesSupported && mask != None)
	{
		fw->flags.is_icon_shaped = 1;
	}
	return 1;
}

// Writes tarq's own picture of the window into _NET_WM_ICON and returns the new list, which the
// caller frees. orig_size is a byte size both ways: that of orig_icon going in, that of the result
// coming out, and 0 together with null on failure. orig_icon is only read and may be null.
CARD32 *ewmh_SetWmIconFromPixmap(TarqWindow *fw, CARD32 *orig_icon, int *orig_size, int is_mini_icon)
{
	donor d;
	// Saved before it is zeroed, since the entry to keep is looked up with it further down.
	const int size = *orig_size;
	*orig_size = 0;
	if (!(is_mini_icon ? load_mini_icon_donor(fw, &d) : load_icon_donor(fw, &d)))
	{
		release_donor(&d);
		return nullptr;
	}
	// the entry donated for the other kind stays, everything else of the old list goes
	std::vector<CARD32> kept = is_mini_icon
		? find_entry(orig_icon, size, fw->ewmh_icon_width, fw->ewmh_icon_height)
		: find_entry(orig_icon, size, fw->ewmh_mini_icon_width, fw->ewmh_mini_icon_height);
	XImage *image = get_image(d.pixmap, d.width, d.height);
	XImage *mask = get_image(d.mask, d.width, d.height);
	XImage *alpha = get_image(d.alpha, d.width, d.height);
	// A missing image is an error only where there was a pixmap to read; an absent mask or alpha
	// is fine.
	if (image == nullptr || (d.mask != None && mask == nullptr) || (d.alpha != None && alpha == nullptr))
	{
		tarq_msg(ERR, "EWMH_SetWmIconFromPixmap", "cannot create XImage");
		destroy_image(image);
		destroy_image(mask);
		destroy_image(alpha);
		release_donor(&d);
		return nullptr;
	}
	// Counted in items: a kept 16 by 16 entry of 258, 2 for the new size and 2304 pixels of a 48
	// by 48 icon make 2564.
	const size_t count = kept.size() + 2 + (size_t)d.width * (size_t)d.height;
	CARD32 *list = (CARD32 *)safemalloc((int)(count * sizeof(CARD32)));
	if (!kept.empty())
	{
		memcpy(list, kept.data(), kept.size() * sizeof(CARD32));
	}
	CARD32 *entry = list + kept.size();
	entry[0] = (CARD32)d.width;
	entry[1] = (CARD32)d.height;
	donor_pixels(fw, d, image, mask, alpha, entry + 2);
	if (is_mini_icon)
	{
		// The recorded size is how this entry is found again when the other kind is donated or
		// this one is deleted.
		fw->ewmh_mini_icon_width = d.width;
		fw->ewmh_mini_icon_height = d.height;
	}
	else
	{
		fw->ewmh_icon_width = d.width;
		fw->ewmh_icon_height = d.height;
	}
	// The length is in items here, while the size handed back below is in bytes.
	ewmh_ChangeProperty(FW_W(fw), "_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY, (unsigned char *)list, (int)count);
	destroy_image(image);
	destroy_image(mask);
	destroy_image(alpha);
	release_donor(&d);
	*orig_size = (int)(count * sizeof(CARD32));
	return list;
}

// Handles the icon property at set-up (no event) and on live changes. has_ewmh_wm_icon_hint is 0
// while no icon is known, 1 when the client supplied one and 2 once tarq donated. A client's own
// icon is shown and not overwritten; otherwise the style decides what is donated.
int ewmh_WMIcon(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)style;
	(void)any;
	// tarq's own donation coming back
	if (ev != nullptr && fw->flags.has_ewmh_wm_icon_hint == 2)
	{
		return 0;
	}
	int size = 0;
	CARD32 *list = read_wm_icon(fw, &size);
	if (list != nullptr && fw->flags.has_ewmh_wm_icon_hint == 0)
	{
		fw->flags.has_ewmh_wm_icon_hint = 1;
	}
	// With the hint at 1 but the property gone this is false, so tarq may donate again.
	const bool is_client_own = list != nullptr && fw->flags.has_ewmh_wm_icon_hint == 1;
	CARD32 *donated = nullptr;
	int donated_size = 0;
	if (!is_client_own && fw->flags.common.s.do_ewmh_donate_icon)
	{
		// A copy, because the call overwrites it and the mini icon may still need the size of the
		// original list.
		donated_size = size;
		donated = ewmh_SetWmIconFromPixmap(fw, list, &donated_size, False);
		if (donated != nullptr)
		{
			fw->flags.has_ewmh_wm_icon_hint = 2;
		}
	}
	else if (is_client_own && ev != nullptr && fw->flags.use_ewmh_icon)
	{
		// Only for a live change: an icon already shown from the property has to be made again.
		ChangeIconPixmap(fw);
	}
	if (!is_client_own && fw->flags.common.s.do_ewmh_donate_mini_icon)
	{
		// The mini icon builds on the list just written, if there is one, so that the new icon
		// entry is kept beside it. Given the old list it would drop that entry.
		int mini_size = donated != nullptr ? donated_size : size;
		CARD32 *mini = ewmh_SetWmIconFromPixmap(fw, donated != nullptr ? donated : list, &mini_size, True);
		if (mini != nullptr)
		{
			fw->flags.has_ewmh_wm_icon_hint = 2;
			free(mini);
		}
	}
	else if (is_client_own && EWMH_SetIconFromWMIcon(fw, list, size, True))
	{
		fw->flags.has_ewmh_mini_icon = 1;
	}
	free(donated);
	free(list);
	return 0;
}

// Brings the donated entries in line with the style: for each kind the caller names, the entry is
// removed when donating is off and written afresh when it is on.
void EWMH_DoUpdateWmIcon(TarqWindow *fw, int mini_icon, int icon)
{
	// The property belongs to the client, so it is neither changed nor deleted.
	if (fw->flags.has_ewmh_wm_icon_hint == 1)
	{
		return;
	}
	const bool donate_mini = mini_icon && fw->flags.common.s.do_ewmh_donate_mini_icon;
	const bool donate_icon = icon && fw->flags.common.s.do_ewmh_donate_icon;
	if (mini_icon && !fw->flags.common.s.do_ewmh_donate_mini_icon)
	{
		// Both kinds are handed over together when both are off, which deletes the property
		// without reading it.
		EWMH_DeleteWmIcon(fw, True, icon && !fw->flags.common.s.do_ewmh_donate_icon);
	}
	else if (icon && !fw->flags.common.s.do_ewmh_donate_icon)
	{
		EWMH_DeleteWmIcon(fw, False, True);
	}
	if (!donate_mini && !donate_icon)
	{
		return;
	}
	int size = 0;
	// Read after the deletions above, so that the list no longer holds an entry that was just
	// removed.
	CARD32 *list = read_wm_icon(fw, &size);
	CARD32 *donated = nullptr;
	int donated_size = 0;
	if (donate_icon)
	{
		donated_size = size;
		donated = ewmh_SetWmIconFromPixmap(fw, list, &donated_size, False);
		if (donated != nullptr)
		{
			fw->flags.has_ewmh_wm_icon_hint = 2;
		}
	}
	if (donate_mini)
	{
		// As in ewmh_WMIcon, the icon goes first and the mini icon is added to its result.
		int mini_size = donated != nullptr ? donated_size : size;
		CARD32 *mini = ewmh_SetWmIconFromPixmap(fw, donated != nullptr ? donated : list, &mini_size, True);
		if (mini != nullptr)
		{
			fw->flags.has_ewmh_wm_icon_hint = 2;
			free(mini);
		}
	}
	free(donated);
	free(list);
}

// Removes one kind of donated entry, or both. For a single kind the other's entry is written back
// alone, and the property goes entirely when there is no such entry.
void EWMH_DeleteWmIcon(TarqWindow *fw, int mini_icon, int icon)
{
	if (mini_icon && icon)
	{
		ewmh_DeleteProperty(FW_W(fw), "_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY);
		reset_sizes(fw, true, true);
		return;
	}
	if (!mini_icon && !icon)
	{
		return;
	}
	int size = 0;
	CARD32 *list = read_wm_icon(fw, &size);
	if (list == nullptr)
	{
		return;
	}
	std::vector<CARD32> other = mini_icon ? find_entry(list, size, fw->ewmh_icon_width, fw->ewmh_icon_height)
					      : find_entry(list, size, fw->ewmh_mini_icon_width, fw->ewmh_mini_icon_height);
	if (!other.empty())
	{
		ewmh_ChangeProperty(FW_W(fw), "_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY, (unsigned char *)other.data(),
			(int)other.size());
	}
	else
	{
		ewmh_DeleteProperty(FW_W(fw), "_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY);
	}
	// Comes after find_entry, which needs the recorded size of the kind that stays; only the
	// removed kind is reset.
	reset_sizes(fw, mini_icon, icon);
	free(list);
}
