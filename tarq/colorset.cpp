// Colorsets of the window manager: the Colorset command, computing pixels and pixmaps, root transparency, and freeing replaced pixmaps later.
#include "colorset.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>

#include <string>
#include <vector>

#include "ColorUtils.h"
#include "Gradient.h"
#include "Graphics.h"
#include "Parse.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "PictureGraphics.h"
#include "Grab.h"
#include "builtins.h"
#include "decor.h"
#include "execcontext.h"
#include "functable.h"
#include "functions.h"
#include "misc.h"
#include "module_packets.h"
#include "safemalloc.h"
#include "screen.h"

namespace
{

// The root background as last read; neither pixmap is ever freed here.
struct
{
	// None while the root window names no usable pixmap; update_root_pixmap sets it on each read.
	Pixmap pixmap;
	// The pixmap that was current before the last root change. Colorsets may still hold it until
	// they are parsed again, so it has to stay recognisable as not theirs.
	Pixmap old_pixmap;
	// Both sizes are 0 when there is no pixmap. Root transparent colorsets copy them, and
	// average_background compares them with the real geometry before it reads the image.
	int width;
	int height;
} root_pic;

// Pixmaps that modules may still draw with, newest first.
struct junk_t
{
	junk_t *prev;
	// The list takes over this pixmap: whoever put it here must not free it or keep it as its own.
	Pixmap pixmap;
};
junk_t *junk;
// Set from the first add_to_junk until cleanup_colorsets has emptied the list, so that one
// scheduled run serves all pixmaps added in between.
int cleanup_scheduled;

GC cs_gc;

// The library finds colorsets through these hooks, so colour names such as $[fg.cs3] make full records.
const bool hooks_installed = (colorset_alloc_func = alloc_colorset, colorset_record_size = sizeof(colorset_t), true);

// Creates the shared GC on first use and hands out the same one afterwards. A user that sets a
// clip mask has to reset it to None, or the next drawing through this GC is clipped too; the
// colours are set anew before each use that needs them.
GC get_gc(void)
{
	if (cs_gc == None)
	{
		cs_gc = tarqlib_XCreateGC(dpy, Scr.NoFocusWin, 0, nullptr);
	}
	return cs_gc;
}

void free_pixel(Pixel *p)
{
	PictureFreeColors(dpy, Pcmap, p, 1, 0, True);
}

// Stores a new pixel; returns whether it differs from the old one (which is released).
bool set_pixel(Pixel *dest, Pixel value)
{
	// The caller has already obtained the new pixel when the old one is released here. Naming the
	// same colour twice therefore gives back one of the two allocations and returns false.
	Pixel old = *dest;
	free_pixel(&old);
	*dest = value;
	return old != value;
}

// Tells whether a pixmap is borrowed from the root window. The test for None is needed because
// both fields of root_pic can be None, and an empty colorset would otherwise match them.
bool is_root_pixmap(Pixmap p)
{
	return p != None && (p == root_pic.pixmap || p == root_pic.old_pixmap);
}

// Empties the background of a colorset. With do_free_args the description goes as well (file name,
// gradient, type, root transparency), which is right when an option replaces the background;
// without it the description stays, so that a reload can build the same background again.
void free_colorset_background(colorset_t *cs, bool do_free_args)
{
	if (cs->picture != nullptr)
	{
		// A colorset normally draws into its own copy, so that copy is given up separately. If the
		// pixmap is the picture's own, releasing the picture takes care of it.
		if (cs->picture->picture != cs->pixmap && cs->pixmap != None)
		{
			add_to_junk(cs->pixmap);
		}
		SafeDestroyPicture(dpy, cs->picture);
		cs->picture = nullptr;
		cs->pixmap = None;
		// The alpha pixmap was borrowed from the picture in parse_pixmap. It is only forgotten
		// here; reaching the general case below would release it a second time.
		cs->alpha_pixmap = None;
	}
	// Reached with a pixmap for gradients and root backgrounds. ParentRelative is a constant and
	// not a pixmap, and a root pixmap belongs to another client, so neither may be put on the junk
	// list.
	if (cs->pixmap != None && cs->pixmap != ParentRelative && !is_root_pixmap(cs->pixmap))
	{
		add_to_junk(cs->pixmap);
	}
	cs->pixmap = None;
	if (cs->mask != None)
	{
		add_to_junk(cs->mask);
		cs->mask = None;
	}
	if (cs->alpha_pixmap != None)
	{
		add_to_junk(cs->alpha_pixmap);
		cs->alpha_pixmap = None;
	}
	// The colours a gradient allocated, as recorded by CreateGradientPixmapFromString.
	if (cs->pixels != nullptr)
	{
		if (cs->nalloc_pixels > 0)
		{
			PictureFreeColors(dpy, Pcmap, cs->pixels, cs->nalloc_pixels, 0, False);
		}
		free(cs->pixels);
		cs->pixels = nullptr;
		cs->nalloc_pixels = 0;
	}
	if (do_free_args)
	{
		free(cs->pixmap_args);
		cs->pixmap_args = nullptr;
		free(cs->gradient_args);
		cs->gradient_args = nullptr;
		cs->is_maybe_root_transparent = 0;
		cs->pixmap_type = 0;
	}
}

// The keywords of the Colorset options; each row names the family of the option.
enum cs_opt_t
{
	CSO_FG,
	CSO_BG,
	CSO_HI,
	CSO_SH,
	CSO_FGSH,
	CSO_FG_ALPHA,
	CSO_PIXMAP,
	CSO_TILED_PIXMAP,
	CSO_ASPECT_PIXMAP,
	CSO_SHAPE,
	CSO_TILED_SHAPE,
	CSO_ASPECT_SHAPE,
	CSO_PLAIN,
	CSO_NO_SHAPE,
	CSO_TRANSPARENT,
	CSO_ROOT_TRANSPARENT,
	CSO_TINT,
	CSO_NO_TINT,
	CSO_FG_TINT,
	CSO_BG_TINT,
	CSO_DITHER,
	CSO_NO_DITHER,
	CSO_ALPHA,
	CSO_DITHER_ICON,
	CSO_NO_DITHER_ICON,
	CSO_ICON_TINT,
	CSO_NO_ICON_TINT,
	CSO_ICON_ALPHA,
};

struct cs_keyword_t
{
	const char *keyword;
	cs_opt_t opt;
};

// Several spellings lead to one option, and case is ignored. Gradients are not listed: their first
// letter varies, so read_options recognises them after the lookup has failed.
const cs_keyword_t csetopts[] = {
	{"Foreground", CSO_FG},
	{"Fore", CSO_FG},
	{"fg", CSO_FG},
	{"Background", CSO_BG},
	{"Back", CSO_BG},
	{"bg", CSO_BG},
	{"Hilight", CSO_HI},
	{"Hilite", CSO_HI},
	{"hi", CSO_HI},
	{"Shadow", CSO_SH},
	{"Shade", CSO_SH},
	{"sh", CSO_SH},
	{"fgsh", CSO_FGSH},
	{"fg_alpha", CSO_FG_ALPHA},
	{"fgAlpha", CSO_FG_ALPHA},
	{"Pixmap", CSO_PIXMAP},
	{"TiledPixmap", CSO_TILED_PIXMAP},
	{"AspectPixmap", CSO_ASPECT_PIXMAP},
	{"Shape", CSO_SHAPE},
	{"TiledShape", CSO_TILED_SHAPE},
	{"AspectShape", CSO_ASPECT_SHAPE},
	{"Plain", CSO_PLAIN},
	{"NoShape", CSO_NO_SHAPE},
	{"Transparent", CSO_TRANSPARENT},
	{"RootTransparent", CSO_ROOT_TRANSPARENT},
	{"Tint", CSO_TINT},
	{"PixmapTint", CSO_TINT},
	{"ImageTint", CSO_TINT},
	{"TintMask", CSO_TINT},
	{"NoTint", CSO_NO_TINT},
	{"fgTint", CSO_FG_TINT},
	{"bgTint", CSO_BG_TINT},
	{"Dither", CSO_DITHER},
	{"NoDither", CSO_NO_DITHER},
	{"Alpha", CSO_ALPHA},
	{"PixmapAlpha", CSO_ALPHA},
	{"ImageAlpha", CSO_ALPHA},
	{"DitherIcon", CSO_DITHER_ICON},
	{"NoDitherIcon", CSO_NO_DITHER_ICON},
	{"IconTint", CSO_ICON_TINT},
	{"NoIconTint", CSO_NO_ICON_TINT},
	{"IconAlpha", CSO_ICON_ALPHA},
};

const cs_keyword_t *find_keyword(const char *word)
{
	for (const cs_keyword_t &row : csetopts)
	{
		if (strcasecmp(row.keyword, word) == 0)
		{
			return &row;
		}
	}
	return nullptr;
}

// What one call of parse_colorset has changed, and the colour names it was given.
struct cs_change_t
{
	// The names live only for one call; between calls a colorset keeps just the pixel and the
	// flags. An empty name means the option was absent or had no colour, and compute_colorset then
	// uses a default or derived colour where it has to set the pixel.
	std::string fg, bg, hi, sh, fgsh, tint, fg_tint, bg_tint, icon_tint;
	// The flags up to has_image_alpha_changed say what was named or recomputed and decide which
	// later steps run. They may be set although the resulting colour is the same as before.
	bool has_fg_changed = false;
	bool has_bg_changed = false;
	bool has_hi_changed = false;
	bool has_sh_changed = false;
	bool has_fgsh_changed = false;
	bool has_fg_alpha_changed = false;
	bool has_pixmap_changed = false;
	bool has_shape_changed = false;
	bool has_tint_changed = false;
	bool has_fg_tint_changed = false;
	bool has_bg_tint_changed = false;
	bool has_icon_tint_changed = false;
	bool has_image_alpha_changed = false;
	// Set only when a pixel value really differs; together with the pixmap, shape, alpha and icon
	// flags it decides whether the modules are told.
	bool has_pixel_changed = false;
	bool has_icon_pixels_changed = false;
	// Asks for the background to be built again from the stored arguments, once all options have
	// been read.
	bool do_reload = false;
	int tint_percent = 0;
	int fg_tint_percent = 0;
	int bg_tint_percent = 0;
	int icon_tint_percent = 0;
};

// Limits to 0..100: -5 becomes 0 and 150 becomes 100.
int clamp_percent(int v)
{
	return v < 0 ? 0 : v > 100 ? 100 : v;
}

// Without a number the result is 100, so a bare "Alpha" makes the image fully opaque again.
int read_percent(const char *args)
{
	int v;
	if (GetIntegerArguments(args, nullptr, &v, 1) < 1)
	{
		return 100;
	}
	return clamp_percent(v);
}

// Reads one colour token into name: with a colour the flag is set, without one it is cleared.
// Returns the text after the colour.
const char *read_colour(const char *args, std::string *name, colorset_t *cs, unsigned flag)
{
	char *tok = nullptr;
	const char *rest = GetNextToken(args, &tok);
	if (tok != nullptr)
	{
		*name = tok;
		cs->color_flags |= flag;
		free(tok);
	}
	else
	{
		name->clear();
		cs->color_flags &= ~flag;
	}
	return rest;
}

// A colour with a percent: returns true when the tint changed (its percent in *percent).
bool parse_simple_tint(colorset_t *cs, const char *args, std::string *name, unsigned flag, const char *optname,
	int *percent)
{
	const char *rest = read_colour(args, name, cs, flag);
	*percent = 0;
	// No colour is a valid request: it reports a change with percent 0, which switches the tint
	// off.
	if (name->empty())
	{
		return true;
	}
	int v;
	// A colour without a percent is refused. On false the caller leaves its stored percent and its
	// change flag alone.
	if (GetIntegerArguments(rest, nullptr, &v, 1) < 1)
	{
		tarq_msg(WARN, "parse_colorset (tint)", "%s must have two arguments a color and an integer", optname);
		return false;
	}
	*percent = clamp_percent(v);
	return true;
}

void parse_shape(colorset_t *cs, const char *args, int type)
{
	// The old shape goes first, so a missing name, a failed load or an unsuitable picture leaves
	// the colorset without a shape.
	if (cs->shape_mask != None)
	{
		add_to_junk(cs->shape_mask);
		cs->shape_mask = None;
	}
	cs->shape_type = type;
	char *name = nullptr;
	GetNextToken(args, &name);
	if (name == nullptr)
	{
		return;
	}
	TarqPictureAttributes fpa = {};
	fpa.mask = PICT_LOAD_NO_ALPHA;
	TarqPicture *pic = PCacheTarqPicture(dpy, Scr.NoFocusWin, nullptr, name, fpa);
	if (pic == nullptr)
	{
		tarq_msg(ERR, "parse_colorset(shape)", "can't load picture %s", name);
		free(name);
		return;
	}
	free(name);
	// Either kind of picture supplies one bit per pixel: a bitmap is the shape itself, while for a
	// deeper picture its mask is used.
	if (pic->depth == 1 || pic->mask != None)
	{
		Pixmap src = pic->mask != None ? pic->mask : pic->picture;
		cs->shape_width = pic->width;
		cs->shape_height = pic->height;
		// The colorset gets a copy of its own, because the cached picture is released at the end
		// of this function.
		cs->shape_mask = XCreatePixmap(dpy, src, pic->width, pic->height, 1);
		// X demands a GC of the same depth as the drawable, so the shared GC for full-depth
		// pixmaps can't be used on this one-bit pixmap.
		GC gc1 = XCreateGC(dpy, cs->shape_mask, 0, nullptr);
		XCopyArea(dpy, src, cs->shape_mask, gc1, 0, 0, pic->width, pic->height, 0, 0);
		XFreeGC(dpy, gc1);
	}
	else
	{
		tarq_msg(ERR, "parse_colorset(shape)", "shape pixmap must be of depth 1");
	}
	SafeDestroyPicture(dpy, pic);
}

// Loads the picture named in pixmap_args and prepares a pixmap from it. It expects
// free_colorset_background to have run, since it overwrites picture, pixmap and mask without
// releasing them. After a failed load these stay empty, and the later steps treat the colorset as
// having no pixmap.
void parse_pixmap(colorset_t *cs)
{
	TarqPictureAttributes fpa = {};
	fpa.mask = cs->dither ? PICT_LOAD_DITHER : 0;
	cs->picture = PCacheTarqPicture(dpy, Scr.NoFocusWin, nullptr, cs->pixmap_args, fpa);
	if (cs->picture == nullptr)
	{
		tarq_msg(ERR, "parse_colorset(pixmap)", "can't load picture %s", cs->pixmap_args);
		return;
	}
	TarqPicture *pic = cs->picture;
	cs->width = pic->width;
	cs->height = pic->height;
	// Borrowed: the picture keeps ownership of its alpha pixmap.
	cs->alpha_pixmap = pic->alpha;
	if (pic->depth != Pdepth)
	{
		// a bitmap: drawn in the colorset's colours once they are known
		cs->pixmap = None;
		return;
	}
	GC gc = get_gc();
	// Draws into a separate pixmap, so that the cached picture stays untouched and can serve as
	// the source when tint or alpha change later.
	cs->pixmap = XCreatePixmap(dpy, Scr.NoFocusWin, pic->width, pic->height, Pdepth);
	XSetForeground(dpy, gc, cs->bg);
	XFillRectangle(dpy, cs->pixmap, gc, 0, 0, pic->width, pic->height);
	// With the mask as clip, pixels outside the picture's mask keep the background colour filled
	// in above. The clip is removed right after the copy because the GC is shared.
	XSetClipMask(dpy, gc, pic->mask);
	XCopyArea(dpy, pic->picture, cs->pixmap, gc, 0, 0, pic->width, pic->height, 0, 0);
	XSetClipMask(dpy, gc, None);
	if (pic->mask != None)
	{
		cs->mask = XCreatePixmap(dpy, Scr.NoFocusWin, pic->width, pic->height, 1);
		GC gc1 = XCreateGC(dpy, cs->mask, 0, nullptr);
		// The colorset's mask is the inverse of the picture's: a drawn pixel, 1 in the picture's
		// mask, becomes 0 here. average_background relies on this and skips the pixels whose bit
		// is not 0.
		XSetFunction(dpy, gc1, GXcopyInverted);
		XCopyArea(dpy, pic->mask, cs->mask, gc1, 0, 0, pic->width, pic->height, 0, 0);
		XFreeGC(dpy, gc1);
	}
}

// The average colour of the background where the colorset's mask lets it show; false when no
// pixel could be read. The server grab taken for the root background is released on every path.
bool average_background(colorset_t *cs, Pixel *ret)
{
	Pixmap src = None;
	// The loaded picture is preferred to cs->pixmap, which may already be tinted or blended with
	// the very background colour that is being computed.
	if (cs->picture != nullptr)
	{
		src = cs->picture->picture;
	}
	else if (cs->pixmap != ParentRelative)
	{
		src = cs->pixmap;
	}
	if (src == None || cs->width == 0 || cs->height == 0)
	{
		return false;
	}
	bool grabbed = false;
	// The root pixmap belongs to another client, which could free or replace it at any moment. The
	// grab holds other clients off between the size check and XGetImage; a size that no longer
	// matches the stored one would make the read go outside the pixmap.
	if (src == root_pic.pixmap)
	{
		MyXGrabServer(dpy);
		grabbed = true;
		Window root;
		int x, y;
		unsigned int w, h, bw, depth;
		if (!XGetGeometry(dpy, src, &root, &x, &y, &w, &h, &bw, &depth) || w != cs->width || h != cs->height)
		{
			src = None;
		}
	}
	XImage *image = nullptr;
	XImage *mask_image = nullptr;
	if (src != None)
	{
		image = XGetImage(dpy, src, 0, 0, cs->width, cs->height, AllPlanes, ZPixmap);
		if (image != nullptr && cs->mask != None)
		{
			mask_image = XGetImage(dpy, cs->mask, 0, 0, cs->width, cs->height, AllPlanes, ZPixmap);
		}
	}
	// The image is now in local memory, so the grab ends before the long loop over the pixels.
	if (grabbed)
	{
		MyXUngrabServer(dpy);
	}
	if (image == nullptr)
	{
		return false;
	}
	// The sums need more than 32 bits: 1920 x 1080 white pixels add up to 2073600 * 65535, about
	// 136 billion per channel.
	unsigned long long red = 0, green = 0, blue = 0, count = 0;
	std::vector<XColor> batch;
	batch.reserve(256);
	// Asks for the colours of up to 256 pixels in one request, since a round trip per pixel would
	// be very slow. An image of 100 x 100 without a mask takes 40 requests: 39 full ones and one
	// with the last 16 pixels. An empty batch does nothing.
	auto flush = [&]() {
		if (batch.empty())
			return;
		XQueryColors(dpy, Pcmap, batch.data(), (int)batch.size());
		for (const XColor &c : batch)
		{
			red += c.red;
			green += c.green;
			blue += c.blue;
		}
		count += batch.size();
		batch.clear();
	};
	for (unsigned int y = 0; y < cs->height; y++)
	{
		for (unsigned int x = 0; x < cs->width; x++)
		{
			if (mask_image != nullptr && XGetPixel(mask_image, (int)x, (int)y) != 0)
			{
				continue;
			}
			XColor c = {};
			c.pixel = XGetPixel(image, (int)x, (int)y);
			batch.push_back(c);
			if (batch.size() == 256)
			{
				flush();
			}
		}
	}
	// Takes in the last, partly filled batch.
	flush();
	XDestroyImage(image);
	if (mask_image != nullptr)
	{
		XDestroyImage(mask_image);
	}
	// Happens when the mask excludes every pixel; the division below would then be by zero.
	if (count == 0)
	{
		return false;
	}
	XColor avg = {};
	avg.red = (unsigned short)(red / count);
	avg.green = (unsigned short)(green / count);
	avg.blue = (unsigned short)(blue / count);
	avg.flags = DoRed | DoGreen | DoBlue;
	// Allocates the averaged colour; the caller stores the pixel with set_pixel, which releases it
	// when it is replaced.
	PictureAllocColor(dpy, Pcmap, &avg, True);
	*ret = avg.pixel;
	return true;
}

// Black or white per channel, whichever stands out against the background.
Pixel contrast_of(Pixel bg)
{
	XColor c = {};
	c.pixel = bg;
	XQueryColor(dpy, Pcmap, &c);
	// Each channel goes to the opposite end on its own, so the result need not be black or white.
	// A background of red 0xffff, green 0x9000 and blue 0x2000 gives 0, 0, 0xffff, which is blue.
	c.red = c.red > 0x7fff ? 0 : 0xffff;
	c.green = c.green > 0x7fff ? 0 : 0xffff;
	c.blue = c.blue > 0x7fff ? 0 : 0xffff;
	c.flags = DoRed | DoGreen | DoBlue;
	PictureAllocColor(dpy, Pcmap, &c, True);
	return c.pixel;
}

Pixel named_or(const std::string &name, const char *fallback)
{
	return GetColor(name.empty() ? fallback : name.c_str());
}

// Both types count as root transparent: PIXMAP_ROOT_TINTED while the colorset uses the root pixmap
// itself, PIXMAP_ROOT_PLAIN once step 13 of compute_colorset has replaced it with a rendered copy.
bool is_root_transparent_type(const colorset_t *cs)
{
	return cs->pixmap_type == PIXMAP_ROOT_TINTED || cs->pixmap_type == PIXMAP_ROOT_PLAIN;
}

// Reads the options; stops at an option that holds no word.
void read_options(int n, colorset_t *cs, char *line, cs_change_t *ch)
{
	// Options are applied from left to right. Percents, flags, shapes and the description of the
	// background go into the colorset at once, while colours and pixmaps are only noted in ch. The
	// work in compute_colorset is thus done once, with all options known.
	const char *rest = line;
	while (rest != nullptr && *rest != 0)
	{
		char *option = nullptr;
		rest = GetNextFullOption(rest, &option);
		if (option == nullptr)
		{
			break;
		}
		char *word = nullptr;
		const char *args = GetNextToken(option, &word);
		if (word == nullptr)
		{
			free(option);
			break;
		}
		if (args == nullptr)
		{
			args = "";
		}
		const cs_keyword_t *kw = find_keyword(word);
		if (kw == nullptr)
		{
			size_t len = strlen(word);
			// One letter for the type plus the eight letters of "Gradient" make nine, as in
			// "VGradient". The letter may be of either case. An unsupported type is passed over
			// without a message, and the old background stays.
			if (len == 9 && strcasecmp(word + 1, "Gradient") == 0)
			{
				char type = (char)toupper((unsigned char)word[0]);
				if (IsGradientTypeSupported(type))
				{
					ch->has_pixmap_changed = true;
					// Has to come before the new type and arguments are stored, because it frees
					// the arguments and resets pixmap_type.
					free_colorset_background(cs, true);
					cs->gradient_type = type;
					cs->gradient_args = safestrdup(args);
					ch->do_reload = true;
					// A vertical gradient varies only along y and is stretched that way, a
					// horizontal one only along x; the others are stretched in both directions.
					cs->pixmap_type = type == 'V' ? PIXMAP_STRETCH_Y : type == 'H' ? PIXMAP_STRETCH_X : PIXMAP_STRETCH;
				}
			}
			else
			{
				tarq_msg(WARN, "parse_colorset", "bad colorset pixmap specifier %s %s", word,
					rest != nullptr ? SkipSpaces(rest, nullptr, 0) : "");
			}
			free(word);
			free(option);
			continue;
		}
		switch (kw->opt)
		{
		case CSO_FG: {
			char *tok = PeekToken(args, nullptr);
			if (tok != nullptr && strcasecmp(tok, "contrast") == 0)
			{
				// "contrast" and a supplied colour exclude each other, so each form clears the
				// flag of the other. "Foreground" without a colour clears both, which makes the
				// foreground black.
				cs->color_flags = (cs->color_flags | CS_FG_CONTRAST) & ~CS_FG_SUPPLIED;
				ch->fg.clear();
			}
			else
			{
				read_colour(args, &ch->fg, cs, CS_FG_SUPPLIED);
				cs->color_flags &= ~CS_FG_CONTRAST;
			}
			ch->has_fg_changed = true;
			break;
		}
		case CSO_BG: {
			char *tok = PeekToken(args, nullptr);
			if (tok != nullptr && strcasecmp(tok, "average") == 0)
			{
				// Works like "contrast" above: average and a supplied colour exclude each other,
				// and with neither the background becomes white.
				cs->color_flags = (cs->color_flags | CS_BG_AVERAGE) & ~CS_BG_SUPPLIED;
				ch->bg.clear();
			}
			else
			{
				read_colour(args, &ch->bg, cs, CS_BG_SUPPLIED);
				cs->color_flags &= ~CS_BG_AVERAGE;
			}
			ch->has_bg_changed = true;
			break;
		}
		case CSO_HI:
			read_colour(args, &ch->hi, cs, CS_HI_SUPPLIED);
			ch->has_hi_changed = true;
			break;
		case CSO_SH:
			read_colour(args, &ch->sh, cs, CS_SH_SUPPLIED);
			ch->has_sh_changed = true;
			break;
		case CSO_FGSH:
			read_colour(args, &ch->fgsh, cs, CS_FGSH_SUPPLIED);
			ch->has_fgsh_changed = true;
			break;
		case CSO_FG_ALPHA: {
			int v = read_percent(args);
			// A repeated value is not counted as a change, so it doesn't cause a message to the
			// modules.
			if ((int)cs->fg_alpha_percent != v)
			{
				cs->fg_alpha_percent = v;
				ch->has_fg_alpha_changed = true;
			}
			break;
		}
		case CSO_PIXMAP:
		case CSO_TILED_PIXMAP:
		case CSO_ASPECT_PIXMAP: {
			ch->has_pixmap_changed = true;
			free_colorset_background(cs, true);
			char *name = nullptr;
			GetNextToken(args, &name);
			if (name != nullptr)
			{
				// The colorset takes over the token; free_colorset_background frees it. Without a
				// name the background has already been removed and nothing is loaded.
				cs->pixmap_args = name;
				cs->gradient_type = 0;
				ch->do_reload = true;
				cs->pixmap_type = kw->opt == CSO_TILED_PIXMAP ? PIXMAP_TILED
					: kw->opt == CSO_ASPECT_PIXMAP           ? PIXMAP_STRETCH_ASPECT
															 : PIXMAP_STRETCH;
			}
			break;
		}
		case CSO_SHAPE:
		case CSO_TILED_SHAPE:
		case CSO_ASPECT_SHAPE:
			ch->has_shape_changed = true;
			// Unlike a pixmap, a shape depends on no colour, so it is loaded at once and not in
			// compute_colorset.
			parse_shape(cs, args,
				kw->opt == CSO_TILED_SHAPE ? SHAPE_TILED
					: kw->opt == CSO_ASPECT_SHAPE ? SHAPE_STRETCH_ASPECT
												  : SHAPE_STRETCH);
			break;
		case CSO_PLAIN:
			ch->has_pixmap_changed = true;
			// Dropping the arguments too keeps a later Dither or Tint option from bringing the old
			// background back.
			free_colorset_background(cs, true);
			break;
		case CSO_NO_SHAPE:
			ch->has_shape_changed = true;
			if (cs->shape_mask != None)
			{
				add_to_junk(cs->shape_mask);
				cs->shape_mask = None;
			}
			break;
		case CSO_TRANSPARENT:
			// X accepts ParentRelative only between windows of equal depth, so this is refused
			// when the window manager draws in another depth than the root window.
			if (Pdepth != (unsigned)DefaultDepth(dpy, Scr.screen))
			{
				tarq_msg(ERR, "parse_colorset", "can't do Transparent when root_depth!=tarq_depth");
				break;
			}
			ch->has_pixmap_changed = true;
			free_colorset_background(cs, true);
			cs->pixmap = ParentRelative;
			cs->pixmap_type = PIXMAP_STRETCH;
			break;
		case CSO_ROOT_TRANSPARENT: {
			if (Pdepth != (unsigned)DefaultDepth(dpy, Scr.screen))
			{
				tarq_msg(ERR, "parse_colorset", "can't do RootTransparent when root_depth!=tarq_depth");
				break;
			}
			// Must come before the assignments below, since it clears is_maybe_root_transparent
			// and pixmap_type.
			free_colorset_background(cs, true);
			ch->has_pixmap_changed = true;
			cs->pixmap_type = PIXMAP_ROOT_TINTED;
			ch->do_reload = true;
			char *tok = PeekToken(args, nullptr);
			// With "buffer" step 13 may render a tinted or blended copy of the root pixmap;
			// without it the colorset keeps the root pixmap as it is.
			cs->allows_buffered_transparency = tok != nullptr && strcasecmp(tok, "buffer") == 0;
			// Marks the colorset for update_root_transparent_colorset, which parses it again when
			// the root background changes. The mark survives a reload, even one that finds no root
			// pixmap.
			cs->is_maybe_root_transparent = 1;
			break;
		}
		case CSO_TINT:
			if (parse_simple_tint(cs, args, &ch->tint, CS_TINT_SUPPLIED, "tint", &ch->tint_percent))
			{
				ch->has_tint_changed = true;
				cs->tint_percent = ch->tint_percent;
			}
			break;
		case CSO_NO_TINT:
			ch->has_tint_changed = true;
			cs->tint_percent = 0;
			cs->color_flags &= ~CS_TINT_SUPPLIED;
			ch->tint.clear();
			break;
		case CSO_FG_TINT:
			if (parse_simple_tint(cs, args, &ch->fg_tint, CS_FG_TINT_SUPPLIED, "fgTint", &ch->fg_tint_percent))
			{
				ch->has_fg_tint_changed = true;
				cs->fg_tint_percent = ch->fg_tint_percent;
			}
			break;
		case CSO_BG_TINT:
			if (parse_simple_tint(cs, args, &ch->bg_tint, CS_BG_TINT_SUPPLIED, "bgTint", &ch->bg_tint_percent))
			{
				ch->has_bg_tint_changed = true;
				cs->bg_tint_percent = ch->bg_tint_percent;
			}
			break;
		case CSO_DITHER:
		case CSO_NO_DITHER:
			cs->dither = kw->opt == CSO_DITHER;
			// Dithering takes effect only while a picture or gradient is being made, so an
			// existing one has to be built again. Other backgrounds need no work.
			if (cs->pixmap_args != nullptr || cs->gradient_args != nullptr)
			{
				ch->has_pixmap_changed = true;
				ch->do_reload = true;
			}
			break;
		case CSO_ALPHA: {
			int v = read_percent(args);
			if (cs->image_alpha_percent != v)
			{
				cs->image_alpha_percent = (short)v;
				ch->has_image_alpha_changed = true;
			}
			break;
		}
		case CSO_DITHER_ICON:
		case CSO_NO_DITHER_ICON:
			cs->do_dither_icon = kw->opt == CSO_DITHER_ICON;
			break;
		case CSO_ICON_TINT:
			if (parse_simple_tint(
					cs, args, &ch->icon_tint, CS_ICON_TINT_SUPPLIED, "IconTint", &ch->icon_tint_percent))
			{
				ch->has_icon_tint_changed = true;
				cs->icon_tint_percent = ch->icon_tint_percent;
				ch->has_icon_pixels_changed = true;
			}
			break;
		case CSO_NO_ICON_TINT:
			ch->has_icon_tint_changed = true;
			if (cs->icon_tint_percent != 0)
			{
				ch->has_icon_pixels_changed = true;
			}
			cs->icon_tint_percent = 0;
			break;
		case CSO_ICON_ALPHA: {
			int v = read_percent(args);
			if ((int)cs->icon_alpha_percent != v)
			{
				cs->icon_alpha_percent = v;
				ch->has_icon_pixels_changed = true;
			}
			break;
		}
		}
		(void)n;
		free(word);
		free(option);
	}
}

// The steps after the options: reloads, averaging, derived colours, bitmaps, rendering.
void compute_colorset(int n, colorset_t *cs, cs_change_t *ch)
{
	// The order of the steps matters. The background image comes before the averaged background
	// colour, the background before its tint, and the tinted background before the foreground
	// contrast and relief colours. Each step sets flags in ch that make the dependent later steps
	// run.
	GC gc = get_gc();
	// 1. tint colour
	if (ch->has_tint_changed)
	{
		ch->has_pixel_changed |= set_pixel(&cs->tint, named_or(ch->tint, "black"));
	}
	// 2. a gradient depends on the tint, the image alpha and an averaged background
	if (cs->gradient_args != nullptr &&
		(ch->has_tint_changed || ch->has_image_alpha_changed ||
			(ch->has_bg_changed && (cs->color_flags & CS_BG_AVERAGE) && cs->tint_percent > 0)))
	{
		// A gradient has no untouched source image: step 13 replaces its pixmap with the rendered
		// one. Without a reload a new tint would be laid over the old tint.
		ch->do_reload = true;
	}
	// 3. only the rendering changed
	if (!ch->do_reload &&
		(ch->has_tint_changed || ch->has_image_alpha_changed || (ch->has_bg_changed && cs->alpha_pixmap != None)))
	{
		// The pixmap may be a copy that was already rendered, so rendering starts again from the
		// root pixmap.
		if (is_root_transparent_type(cs))
		{
			ch->do_reload = true;
		}
		else if (cs->picture != nullptr && cs->pixmap != None && cs->picture->depth != Pdepth)
		{
			// a bitmap is drawn again from its picture below
			ch->has_pixmap_changed = true;
		}
		else if (cs->picture != nullptr && cs->pixmap != None)
		{
			// Puts the original picture back over the earlier rendering, so that tint and alpha
			// are applied to clean pixels in step 13 and don't add up.
			XSetClipMask(dpy, gc, cs->picture->mask);
			XCopyArea(dpy, cs->picture->picture, cs->pixmap, gc, 0, 0, cs->width, cs->height, 0, 0);
			XSetClipMask(dpy, gc, None);
			ch->has_pixmap_changed = true;
		}
	}
	// 4. reload
	if (ch->do_reload)
	{
		// Keeps the arguments and the type, from which the branches below rebuild the background.
		free_colorset_background(cs, false);
		ch->has_pixmap_changed = true;
		if (is_root_transparent_type(cs))
		{
			if (root_pic.pixmap != None)
			{
				// The root pixmap is used directly and not copied; is_root_pixmap keeps it from
				// being freed with the colorset's own pixmaps.
				cs->pixmap = root_pic.pixmap;
				cs->width = root_pic.width;
				cs->height = root_pic.height;
				cs->pixmap_type = PIXMAP_ROOT_TINTED;
			}
			else
			{
				// No root background is known, so the colorset is left without a pixmap. Once a
				// background is announced, parsing the option again restores the type.
				cs->pixmap_type = PIXMAP_TILED;
				cs->pixmap = None;
			}
		}
		else if (cs->pixmap_args != nullptr)
		{
			parse_pixmap(cs);
		}
		else if (cs->gradient_args != nullptr)
		{
			int w = 0, h = 0;
			// The colours the gradient allocates are kept in pixels and nalloc_pixels, so that
			// they can be released together with the pixmap.
			cs->pixmap = CreateGradientPixmapFromString(dpy, Scr.NoFocusWin, gc, cs->gradient_type, cs->gradient_args,
				&w, &h, &cs->pixels, &cs->nalloc_pixels, cs->dither);
			cs->width = w;
			cs->height = h;
		}
	}
	// 5. a picture of another depth is a bitmap
	bool is_bitmap = cs->picture != nullptr && cs->picture->depth != Pdepth;
	// 6. background
	if (ch->has_bg_changed ||
		(ch->has_pixmap_changed && (cs->color_flags & CS_BG_AVERAGE) && cs->pixmap != None &&
			cs->pixmap != ParentRelative && !is_bitmap))
	{
		if (cs->color_flags & CS_BG_AVERAGE)
		{
			Pixel avg;
			if (average_background(cs, &avg))
			{
				ch->has_pixel_changed |= set_pixel(&cs->bg, avg);
			}
			else
			{
				// Nothing to average, for example in a colorset without a pixmap or with a
				// transparent one.
				ch->has_pixel_changed |= set_pixel(&cs->bg, GetColor("white"));
			}
			// An average may be recomputed only because the pixmap changed. Marking the background
			// as changed lets the colours that depend on it follow.
			ch->has_bg_changed = true;
		}
		else if ((cs->color_flags & CS_BG_SUPPLIED) && !ch->bg.empty())
		{
			ch->has_pixel_changed |= set_pixel(&cs->bg, GetColor(ch->bg.c_str()));
		}
		else if (ch->has_bg_changed)
		{
			ch->has_pixel_changed |= set_pixel(&cs->bg, GetColor("white"));
			ch->has_bg_changed = true;
		}
		if (ch->has_bg_changed)
		{
			// Remembers the colour before tinting. Tints start from it, so changing bgTint from 50
			// to 30 percent gives 30 percent of the original and not a tint upon a tint.
			cs->bg_saved = cs->bg;
		}
	}
	// 7. background tint
	if (ch->has_bg_tint_changed && !ch->bg_tint.empty() && cs->bg_tint_percent > 0)
	{
		set_pixel(&cs->bg_tint, GetColor(ch->bg_tint.c_str()));
	}
	if (ch->has_bg_tint_changed || (ch->has_bg_changed && cs->bg_tint_percent > 0))
	{
		// A percent of 0 brings back the untinted colour.
		Pixel p = cs->bg_tint_percent == 0 ? cs->bg_saved : GetTintedPixel(cs->bg_saved, cs->bg_tint, cs->bg_tint_percent);
		if (p != cs->bg)
		{
			// Assigned without releasing the old pixel: bg_saved can hold the same one, and later
			// tints still start from it.
			cs->bg = p;
			ch->has_bg_changed = true;
			ch->has_pixel_changed = true;
		}
	}
	// 8. foreground tint colour
	if (ch->has_fg_tint_changed && !ch->fg_tint.empty() && cs->fg_tint_percent > 0)
	{
		set_pixel(&cs->fg_tint, GetColor(ch->fg_tint.c_str()));
	}
	// 9. foreground
	if (ch->has_fg_changed || (ch->has_bg_changed && (cs->color_flags & CS_FG_CONTRAST)))
	{
		Pixel p;
		if (cs->color_flags & CS_FG_CONTRAST)
		{
			// Uses the background after its tint, so the contrast is measured against the colour
			// that is really shown.
			p = contrast_of(cs->bg);
		}
		else if ((cs->color_flags & CS_FG_SUPPLIED) && !ch->fg.empty())
		{
			p = GetColor(ch->fg.c_str());
		}
		else
		{
			p = GetColor("black");
		}
		if (set_pixel(&cs->fg, p))
		{
			ch->has_fg_changed = true;
			ch->has_pixel_changed = true;
		}
		// The untinted foreground, with the same role as bg_saved.
		cs->fg_saved = cs->fg;
	}
	// 10. foreground tint
	if (ch->has_fg_tint_changed || (ch->has_fg_changed && cs->fg_tint_percent > 0))
	{
		Pixel p = cs->fg_tint_percent == 0 ? cs->fg_saved : GetTintedPixel(cs->fg_saved, cs->fg_tint, cs->fg_tint_percent);
		if (p != cs->fg)
		{
			cs->fg = p;
			ch->has_fg_changed = true;
			ch->has_pixel_changed = true;
		}
	}
	// 11. relief and shadow colours
	if (ch->has_hi_changed || (ch->has_bg_changed && !(cs->color_flags & CS_HI_SUPPLIED)))
	{
		// A supplied highlight is kept when the background changes. Giving the option without a
		// colour clears its flag, and the highlight is derived from the background again.
		Pixel p = (cs->color_flags & CS_HI_SUPPLIED) && !ch->hi.empty() ? GetColor(ch->hi.c_str()) : GetHilite(cs->bg);
		ch->has_pixel_changed |= set_pixel(&cs->hilite, p);
	}
	if (ch->has_sh_changed || (ch->has_bg_changed && !(cs->color_flags & CS_SH_SUPPLIED)))
	{
		Pixel p = (cs->color_flags & CS_SH_SUPPLIED) && !ch->sh.empty() ? GetColor(ch->sh.c_str()) : GetShadow(cs->bg);
		ch->has_pixel_changed |= set_pixel(&cs->shadow, p);
	}
	if (ch->has_fgsh_changed || ((ch->has_fg_changed || ch->has_bg_changed) && !(cs->color_flags & CS_FGSH_SUPPLIED)))
	{
		// Depends on both colours, so it is derived again when either of them changes, unless it
		// was supplied.
		Pixel p = (cs->color_flags & CS_FGSH_SUPPLIED) && !ch->fgsh.empty() ? GetColor(ch->fgsh.c_str())
																			: GetForeShadow(cs->fg, cs->bg);
		ch->has_pixel_changed |= set_pixel(&cs->fgsh, p);
	}
	// 12. a bitmap is drawn in the colorset's colours
	if (is_bitmap && (ch->has_pixmap_changed || ch->has_bg_changed))
	{
		// The picture itself stays as the source; only the copy drawn in the previous colours is
		// given up.
		if (cs->pixmap != None)
		{
			add_to_junk(cs->pixmap);
		}
		cs->pixmap = XCreatePixmap(dpy, Scr.NoFocusWin, cs->width, cs->height, Pdepth);
		XSetForeground(dpy, gc, cs->fg);
		XSetBackground(dpy, gc, cs->bg);
		// Set bits are drawn in the foreground and clear bits in the background colour, which is
		// why this waits until both are final.
		XCopyPlane(dpy, cs->picture->picture, cs->pixmap, gc, 0, 0, cs->width, cs->height, 0, 0, 1);
		ch->has_pixmap_changed = true;
	}
	// 13. rendering with mask, alpha, image alpha and tint
	bool unbuffered_root = is_root_transparent_type(cs) && !cs->allows_buffered_transparency;
	// Rendering is skipped when it would change nothing: an image without mask and alpha, at image
	// alpha 100 and tint 0, is used as it is. An unbuffered root pixmap is left alone too.
	if (cs->pixmap != None && cs->pixmap != ParentRelative && !unbuffered_root &&
		(cs->mask != None || cs->alpha_pixmap != None || cs->image_alpha_percent < 100 || cs->tint_percent > 0) &&
		(ch->has_pixmap_changed || ch->has_bg_changed || ch->has_image_alpha_changed || ch->has_tint_changed) &&
		cs->width > 0 && cs->height > 0)
	{
		Pixmap old = cs->pixmap;
		Pixmap fresh = XCreatePixmap(dpy, Scr.NoFocusWin, cs->width, cs->height, Pdepth);
		// The background colour is laid down first; it shows wherever the image is masked out or
		// not fully opaque.
		XSetForeground(dpy, gc, cs->bg);
		XFillRectangle(dpy, fresh, gc, 0, 0, cs->width, cs->height);
		TarqRenderAttributes fra = {};
		fra.mask = PICT_DRAW_ADDED_ALPHA | PICT_DRAW_TINT;
		fra.added_alpha_percent = cs->image_alpha_percent;
		fra.tint = cs->tint;
		fra.tint_percent = cs->tint_percent;
		// the picture's own mask still tells where the background shows through
		Pixmap src_mask = cs->picture != nullptr ? cs->picture->mask : None;
		PGraphicsRenderPixmaps(dpy, Scr.NoFocusWin, old, src_mask, cs->alpha_pixmap, Pdepth, &fra, fresh, gc,
			Scr.MonoGC, Scr.AlphaGC, 0, 0, cs->width, cs->height, 0, 0, cs->width, cs->height, False);
		// The source is given up only if the colorset owns it, which is not so for a root pixmap
		// or the pixmap inside the cached picture.
		if (!is_root_pixmap(old) && (cs->picture == nullptr || old != cs->picture->picture))
		{
			add_to_junk(old);
		}
		cs->pixmap = fresh;
		ch->has_pixmap_changed = true;
		if (is_root_transparent_type(cs))
		{
			// From here on the colorset holds its own copy and not the root pixmap.
			cs->pixmap_type = PIXMAP_ROOT_PLAIN;
		}
	}
	// 14. icon tint
	if (ch->has_icon_tint_changed)
	{
		// Without a name the tint colour falls back to black.
		if (set_pixel(&cs->icon_tint, named_or(ch->icon_tint, "black")))
		{
			ch->has_icon_pixels_changed = true;
		}
	}
	// 15. tell the modules, only when something they draw with is different: an option that repeats a
	// colour marks it changed but leaves its pixel as it was
	XSync(dpy, False);
	// The sync above makes the server process the new pixmaps before modules, which have
	// connections of their own, learn of them.
	if (ch->has_pixel_changed || ch->has_pixmap_changed || ch->has_shape_changed || ch->has_fg_alpha_changed ||
		ch->has_icon_pixels_changed)
	{
		BroadcastColorset(n);
	}
}

const unsigned char stipples[3][4] = {
	{0x0a, 0x05, 0x0a, 0x05},
	{0x08, 0x02, 0x08, 0x02},
	{0x01, 0x02, 0x04, 0x08},
};

void set_defaults(int n, colorset_t *cs)
{
	// Null pointers and None pixmaps are what free_colorset_background takes as nothing to
	// release, so a fresh record can go through any option.
	memset(cs, 0, sizeof(*cs));
	// Until the user names colours, the background follows the pixmap and the foreground follows
	// the background.
	cs->color_flags = CS_FG_CONTRAST | CS_BG_AVERAGE;
	cs->fg_alpha_percent = 100;
	cs->icon_alpha_percent = 100;
	cs->image_alpha_percent = 100;
	if (dpy == nullptr)
	{
		// without a display (the command parsers run alone) a record has no pixels yet
		return;
	}
	if (PictureUseBWOnly())
	{
		cs->fg = GetColor("black");
		cs->bg = GetColor("white");
		cs->hilite = GetColor("white");
		cs->shadow = GetColor("black");
		cs->fgsh = GetColor("white");
		// Colorsets take the patterns in turn, so neighbouring numbers can be told apart without
		// colours: number 4 uses index 4 % 3 = 1.
		cs->pixmap = XCreatePixmapFromBitmapData(
			dpy, Scr.NoFocusWin, (char *)stipples[n % 3], 4, 4, cs->fg, cs->bg, Pdepth);
		cs->width = 4;
		cs->height = 4;
		cs->pixmap_type = PIXMAP_TILED;
	}
	else
	{
		cs->fg = GetColor("black");
		cs->bg = GetColor("gray");
		cs->hilite = GetHilite(cs->bg);
		cs->shadow = GetShadow(cs->bg);
		cs->fgsh = GetForeShadow(cs->fg, cs->bg);
	}
	cs->tint = GetColor("black");
	cs->icon_tint = GetColor("black");
	cs->fg_tint = GetColor("black");
	cs->bg_tint = GetColor("black");
	// The saved colours must match from the start, because a tint given without a new foreground
	// or background begins with them.
	cs->fg_saved = cs->fg;
	cs->bg_saved = cs->bg;
	cs->dither = PictureDitherByDefault();
}

} // namespace

// Makes sure the records 0 to n exist, filling any gap with defaults. With two records and n = 5
// the store grows to six, and numbers 2 to 5 are set up. A number already covered, or a negative
// one, changes nothing.
void alloc_colorset(int n)
{
	(void)hooks_installed;
	if (n < nColorsets)
	{
		return;
	}
	if (n >= MAX_COLORSETS)
	{
		tarq_msg(ERR, "alloc_colorset", "colorset number %d is too big (the largest is %d)", n, MAX_COLORSETS - 1);
		return;
	}
	// The array may move, so a pointer to a colorset taken before this call must not be used after
	// it.
	Colorset = (colorset_t *)saferealloc(Colorset, (int)(sizeof(colorset_t) * (size_t)(n + 1)));
	memset(&Colorset[nColorsets], 0, sizeof(colorset_t) * (size_t)(n + 1 - nColorsets));
	// Reads the root background when the store begins with number 0, so that root transparent
	// colorsets find it.
	if (n == 0 && dpy != nullptr)
	{
		update_root_pixmap(None);
	}
	for (int i = nColorsets; i <= n; i++)
	{
		set_defaults(i, &Colorset[i]);
		// Counted one at a time, after the record has its defaults, so nColorsets covers only
		// records that are set up.
		nColorsets++;
	}
}

void parse_colorset(int n, char *line)
{
	alloc_colorset(n);
	// Also catches a number alloc_colorset has refused as too big.
	if (n < 0 || n >= nColorsets)
	{
		return;
	}
	cs_change_t ch;
	// Taken only after the allocation, which may have moved the array.
	colorset_t *cs = &Colorset[n];
	read_options(n, cs, line, &ch);
	compute_colorset(n, &Colorset[n], &ch);
}

// Reads the root pixmap's id from the given property, or from _XROOTPMAP_ID when prop is None, and
// stores it with its size. Anything unusable ends as None with size 0.
void update_root_pixmap(Atom prop)
{
	static Atom a_rootpix = None;
	if (a_rootpix == None)
	{
		a_rootpix = XInternAtom(dpy, "_XROOTPMAP_ID", False);
	}
	XSync(dpy, False);
	Atom type;
	int format;
	unsigned long nitems, after;
	unsigned char *data = nullptr;
	Pixmap pix = None;
	if (XGetWindowProperty(dpy, Scr.Root, prop != None ? prop : a_rootpix, 0, 1, False, XA_PIXMAP, &type, &format,
			&nitems, &after, &data) == Success &&
		data != nullptr)
	{
		if (type == XA_PIXMAP && format == 32 && nitems == 1 && after == 0)
		{
			// Xlib returns items of format 32 as unsigned long, even where that type has 64 bits,
			// hence the cast.
			pix = (Pixmap) * (unsigned long *)data;
		}
	}
	if (data != nullptr)
	{
		XFree(data);
	}
	root_pic.width = 0;
	root_pic.height = 0;
	if (pix != None)
	{
		Window root;
		int x, y;
		unsigned int w, h, bw, depth;
		// The property can outlive the pixmap it names. If the server no longer knows it, it is
		// treated as absent.
		if (XGetGeometry(dpy, pix, &root, &x, &y, &w, &h, &bw, &depth))
		{
			root_pic.width = (int)w;
			root_pic.height = (int)h;
		}
		else
		{
			pix = None;
		}
	}
	root_pic.pixmap = pix;
}

void update_root_transparent_colorset(Atom prop)
{
	// Saved before the new value is read. While the loop below replaces the backgrounds, colorsets
	// still hold this pixmap, and free_colorset_background must recognise it to avoid freeing
	// another client's pixmap.
	root_pic.old_pixmap = root_pic.pixmap;
	update_root_pixmap(prop);
	for (int i = 0; i < nColorsets; i++)
	{
		if (Colorset[i].is_maybe_root_transparent)
		{
			char text[32];
			// Parsing RootTransparent sets the buffer flag anew, so the option has to repeat
			// "buffer" for a colorset that had it.
			snprintf(text, sizeof(text), "%s",
				Colorset[i].allows_buffered_transparency ? "RootTransparent buffer" : "RootTransparent");
			parse_colorset(i, text);
			update_tarq_colorset(i);
		}
	}
}

// Takes ownership of a pixmap and frees it later, because modules may still be drawing with it.
// Callers pass only pixmaps that are not None and not borrowed.
void add_to_junk(Pixmap pixmap)
{
	junk_t *j = (junk_t *)safemalloc(sizeof(junk_t));
	j->prev = junk;
	j->pixmap = pixmap;
	junk = j;
	// Only the first pixmap after a cleanup schedules a run; replacing ten backgrounds in a row
	// leads to one CleanupColorsets.
	if (!cleanup_scheduled)
	{
		const exec_context_t *exc = exc_create_null_context();
		execute_function(nullptr, exc, "Schedule 3000 CleanupColorsets", 0);
		exc_destroy_context(exc);
		cleanup_scheduled = 1;
	}
}

void cleanup_colorsets(void)
{
	while (junk != nullptr)
	{
		junk_t *j = junk;
		// The list moves on before the entry is freed, as the link is part of that memory.
		junk = j->prev;
		XFreePixmap(dpy, j->pixmap);
		free(j);
	}
	// Lets the next pixmap schedule a new run.
	cleanup_scheduled = 0;
}

void SafeDestroyPicture(Display *display, TarqPicture *picture)
{
	if (picture == nullptr)
	{
		return;
	}
	// Only the last holder may give up the pixmaps; while the cache shares the picture with
	// others, the call below just ends this use. Each pixmap moved to the junk list is set to
	// None, so that destroying the picture doesn't free it at once.
	if (picture->count == 1)
	{
		if (picture->picture != None)
		{
			add_to_junk(picture->picture);
			picture->picture = None;
		}
		if (picture->mask != None)
		{
			add_to_junk(picture->mask);
			picture->mask = None;
		}
		if (picture->alpha != None)
		{
			add_to_junk(picture->alpha);
			picture->alpha = None;
		}
	}
	PDestroyTarqPicture(display, picture);
}

void CMD_Colorset(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	int n;
	char *rest = nullptr;
	// A missing or negative number is refused before anything is allocated.
	if (GetIntegerArguments(action, &rest, &n, 1) != 1 || n < 0)
	{
		tarq_msg(ERR, "Colorset", "Colorset: bad colorset number: %s", action ? action : "");
		return;
	}
	if (UseColorset(n) < 0)
	{
		// a number past the store: the allocation has said so
		return;
	}
	parse_colorset(n, rest != nullptr ? rest : (char *)"");
	// Comes after the parsing, so that the window manager's own users of the colorset see the
	// finished colours and pixmaps.
	update_tarq_colorset(n);
}

void CMD_ReadWriteColors(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	tarq_msg(WARN, "CMD_ReadWriteColors", "ReadWriteColors is obsolete");
}

void CMD_CleanupColorsets(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	// Normally reached through the Schedule command that add_to_junk issues. Running it earlier
	// frees the waiting pixmaps at once; with an empty list it only resets the schedule flag.
	cleanup_colorsets();
}
