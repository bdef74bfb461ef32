// Colour utilities: colour names (with colorset references) to pixels, shadow, highlight, text-shadow and tint colours, pixel references.
#pragma once

#include <X11/Xlib.h>

#include "PictureBase.h"

// Every allocation here is made without the colour limit and is one more reference
// to the pixel, to be freed once by its holder. Failures are reported on standard
// error and give pixel 0.

// An X colour name, "#" hex or "rgb:" form, or a colorset reference "$[fg.cs<n>]"
// ("bg", "hilight", "shadow" likewise) giving a new reference to that colour of
// colorset n (which is made to exist).
Pixel GetColor(const char *name);
// An X colour name, "#" hex or "rgb:" form.
Pixel GetSimpleColor(const char *name);
// The relief colours of a background, and the colour of the shadow of text in
// foreground drawn on background.
Pixel GetShadow(Pixel background);
Pixel GetHilite(Pixel background);
Pixel GetForeShadow(Pixel foreground, Pixel background);
// in moved percent toward tint.
Pixel GetTintedPixel(Pixel in, Pixel tint, int percent);

// The same colours without allocation, in one static record that the next call of
// any of these overwrites; only its RGB values are meaningful.
XColor *GetShadowColor(Pixel background);
XColor *GetHiliteColor(Pixel background);
XColor *GetForeShadowColor(Pixel foreground, Pixel background);
XColor *GetTintedColor(Pixel in, Pixel tint, int percent);
// The common rule of shadow and highlight: dark backgrounds are lightened by dark
// percent, light ones scaled to light percent, the others' lightness and saturation
// multiplied by factor.
XColor *GetShadowOrHiliteColor(Pixel background, float light, float dark, float factor);
// That rule applied in place to the channels of c (no server involved).
void tarqlib_shadow_or_hilite_rgb(XColor *c, float light, float dark, float factor);
// Scales the lightness and saturation of a colour by k, keeping its hue.
void color_mult(unsigned short *red, unsigned short *green, unsigned short *blue, double k);

// Writes "#rrrrggggbbbb" (use_hash) or "rgb:rrrr/gggg/bbbb" into output (19 bytes at
// least); returns the number of characters written.
int pixel_to_color_string(Display *dpy, Colormap cmap, Pixel pixel, char *output, int use_hash);

// Another reference to p's colour.
Pixel tarqlib_clone_color(Pixel p);
// Frees the n pixels one by one; 0 entries mean no colour and are skipped.
void tarqlib_free_colors(Display *dpy, Pixel *pixels, int n, int no_limit);
// Pixel assignment with references: frees *dst_color first when do_free_dest, then
// makes it a new reference to *src_color when do_copy_src.
void tarqlib_copy_color(Display *dpy, Pixel *dst_color, Pixel *src_color, int do_free_dest, int do_copy_src);
