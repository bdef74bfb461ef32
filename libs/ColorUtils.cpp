// Colour utilities: colour names (with colorset references) to pixels, shadow, highlight, text-shadow and tint colours, pixel references.
#include "ColorUtils.h"

#include "Colorset.h"
#include "Parse.h"
#include "PictureColor.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <string>
#include <unordered_map>

namespace {

// The record returned by the functions whose names end in Color.
XColor color;

// The colorset-reference prefixes; the index selects fg, bg, hilite or shadow.
const char *const colorset_names[] = {"$[fg.cs", "$[bg.cs", "$[hilight.cs", "$[shadow.cs", NULL};

// The server's answers that are the same every time: the colour of a pixel in a colormap whose cells never
// change (the static visual classes) and the colour a name stands for. Each window's style asks the same few,
// so each is asked once; a new colormap starts afresh.
struct known_colours
{
  Colormap cmap = None;
  std::unordered_map<unsigned long, XColor> pixels;
  std::unordered_map<std::string, XColor> names;
} known;

// Answers kept at most, so that many distinct colours do not grow the process.
constexpr size_t max_known_colours = 1024;

known_colours &known_for_colormap()
{
  if (known.cmap != Pcmap) {
    known.pixels.clear();
    known.names.clear();
    known.cmap = Pcmap;
  }
  return known;
}

// A pixel that names a cell of a colormap of Pvisual whose cells never change.
bool is_static_pixel(unsigned long pixel)
{
  if (Pvisual == NULL)
    return false;
  switch (Pvisual->c_class) {
  case TrueColor:
    return (pixel & ~(Pvisual->red_mask | Pvisual->green_mask | Pvisual->blue_mask)) == 0;
  case StaticColor:
  case StaticGray:
    return pixel < (unsigned long)Pvisual->map_entries;
  default:
    return false;
  }
}

// XQueryColor on Pcmap.
void query_colour(XColor *c)
{
  if (!is_static_pixel(c->pixel)) {
    XQueryColor(Pdpy, Pcmap, c);
    return;
  }
  known_colours &k = known_for_colormap();
  auto at = k.pixels.find(c->pixel);
  if (at != k.pixels.end()) {
    *c = at->second;
    return;
  }
  XQueryColor(Pdpy, Pcmap, c);
  if (k.pixels.size() < max_known_colours)
    k.pixels[c->pixel] = *c;
}

// XParseColor on Pcmap.
Status parse_colour(const char *name, XColor *c)
{
  known_colours &k = known_for_colormap();
  auto at = k.names.find(name);
  if (at != k.names.end()) {
    *c = at->second;
    return 1;
  }
  Status ok = XParseColor(Pdpy, Pcmap, name, c);
  if (ok && k.names.size() < max_known_colours)
    k.names[name] = *c;
  return ok;
}

// Brightness 2 red + 3 green + blue below this is dark, above the other bound light.
constexpr int dark_brightness = 58980;
constexpr int light_brightness = 334220;

Pixel colorset_member(const colorset_t *cs, int index)
{
  switch (index) {
  case 0:
    return cs->fg;
  case 1:
    return cs->bg;
  case 2:
    return cs->hilite;
  default:
    return cs->shadow;
  }
}

// Allocates the colour; when it came out as the background itself (possible with a
// colour table), takes the table's neighbour in the given direction instead.
Pixel alloc_distinct(XColor *c, Pixel background, int direction)
{
  PictureAllocColor(Pdpy, Pcmap, c, True);
  if (c->pixel == background)
    c->pixel = PictureGetNextColor(c->pixel, direction);
  return c->pixel;
}

} // namespace

void color_mult(unsigned short *red, unsigned short *green, unsigned short *blue, double k)
{
  if (*red == *green && *red == *blue) {
    double v = k * (double)*red;
    if (v > 65535.0)
      v = 65535.0;
    *red = *green = *blue = (unsigned short)v;
    return;
  }

  unsigned short *pmax, *pmid, *pmin;
  if (*red >= *green) {
    if (*red >= *blue) {
      pmax = red;
      if (*green >= *blue) {
        pmid = green;
        pmin = blue;
      } else {
        pmid = blue;
        pmin = green;
      }
    } else {
      pmax = blue;
      pmid = red;
      pmin = green;
    }
  } else if (*green >= *blue) {
    pmax = green;
    if (*red >= *blue) {
      pmid = red;
      pmin = blue;
    } else {
      pmid = blue;
      pmin = red;
    }
  } else {
    pmax = blue;
    pmid = green;
    pmin = red;
  }

  const double full = 65535.0, half = 65535.0 / 2;
  double max = *pmax, mid = *pmid, min = *pmin;
  double p = (mid - min) / (max - min);
  double l = (max + min) / 2;
  double s = (l <= half) ? (max - min) / (max + min) : (max - min) / (2 * full - max - min);

  l = fmin(l * k, full);
  s = fmin(s * k, 1.0);
  double new_max = (l <= half) ? l * (1 + s) : s * full + l - s * l;
  double new_min = 2 * l - new_max;
  double new_mid = new_min + p * (new_max - new_min);
  *pmax = (unsigned short)new_max;
  *pmin = (unsigned short)new_min;
  *pmid = (unsigned short)new_mid;
}

void tarqlib_shadow_or_hilite_rgb(XColor *c, float light, float dark, float factor)
{
  int brightness = 2 * c->red + 3 * c->green + c->blue;
  unsigned short *channels[] = {&c->red, &c->green, &c->blue};
  if (brightness < dark_brightness) {
    for (unsigned short *ch : channels)
      *ch = (unsigned short)(65535.0f - ((float)(65535 - *ch) * dark + 50.0f) / 100.0f);
  } else if (brightness > light_brightness) {
    for (unsigned short *ch : channels)
      *ch = (unsigned short)(((float)*ch * light + 50.0f) / 100.0f);
  } else {
    color_mult(&c->red, &c->green, &c->blue, factor);
  }
}

XColor *GetShadowOrHiliteColor(Pixel background, float light, float dark, float factor)
{
  color.pixel = background;
  query_colour(&color);
  tarqlib_shadow_or_hilite_rgb(&color, light, dark, factor);
  return &color;
}

XColor *GetShadowColor(Pixel background)
{
  return GetShadowOrHiliteColor(background, 55.0f, 70.0f, 0.5f);
}

XColor *GetHiliteColor(Pixel background)
{
  return GetShadowOrHiliteColor(background, 80.0f, 50.0f, 1.4f);
}

XColor *GetForeShadowColor(Pixel foreground, Pixel background)
{
  XColor bg;
  color.pixel = foreground;
  query_colour(&color);
  bg.pixel = background;
  query_colour(&bg);
  unsigned short *fgc[] = {&color.red, &color.green, &color.blue};
  unsigned short bgc[] = {bg.red, bg.green, bg.blue};
  for (int i = 0; i < 3; i++) {
    float f = *fgc[i], g = bgc[i];
    if (f - g > -8192.0f && f - g < 8192.0f) {
      *fgc[i] = 0;
      continue;
    }
    // A quarter of the difference toward the text when it is darker, beyond the
    // background away from it when it is lighter.
    int v = (int)((5.0f * g - f) / 4.0f);
    if (f < g || v < 0)
      v = (int)((3.0f * g + f) / 4.0f);
    *fgc[i] = (unsigned short)v;
  }
  return &color;
}

XColor *GetTintedColor(Pixel in, Pixel tint, int percent)
{
  XColor tc;
  color.pixel = in;
  query_colour(&color);
  tc.pixel = tint;
  query_colour(&tc);
  color.red = (unsigned short)((percent * tc.red + (100 - percent) * color.red) / 100);
  color.green = (unsigned short)((percent * tc.green + (100 - percent) * color.green) / 100);
  color.blue = (unsigned short)((percent * tc.blue + (100 - percent) * color.blue) / 100);
  return &color;
}

Pixel GetShadow(Pixel background)
{
  return alloc_distinct(GetShadowColor(background), background, 1);
}

Pixel GetHilite(Pixel background)
{
  return alloc_distinct(GetHiliteColor(background), background, -1);
}

Pixel GetForeShadow(Pixel foreground, Pixel background)
{
  return alloc_distinct(GetForeShadowColor(foreground, background), background, 1);
}

Pixel GetTintedPixel(Pixel in, Pixel tint, int percent)
{
  XColor *c = GetTintedColor(in, tint, percent);
  PictureAllocColor(Pdpy, Pcmap, c, True);
  return c->pixel;
}

int pixel_to_color_string(Display *dpy, Colormap cmap, Pixel pixel, char *output, int use_hash)
{
  XColor c;
  c.pixel = pixel;
  XQueryColor(dpy, cmap, &c);
  if (use_hash)
    return sprintf(output, "#%04x%04x%04x", c.red, c.green, c.blue);
  return sprintf(output, "rgb:%04x/%04x/%04x", c.red, c.green, c.blue);
}

Pixel GetSimpleColor(const char *name)
{
  XColor c;

  if (name != NULL && strncasecmp(name, "rgb:", 4) == 0) {
    int slashes = 0;
    for (const char *p = name + 4; *p; p++)
      slashes += (*p == '/');
    if (slashes != 2) {
      fprintf(stderr, "Illegal RGB format \"%s\"\n", name);
      return 0;
    }
  }
  memset(&c, 0, sizeof(c));
  if (name == NULL || !parse_colour(name, &c)) {
    fprintf(stderr, "Cannot parse color \"%s\"\n", name ? name : "<blank>");
    return 0;
  }
  if (!PictureAllocColor(Pdpy, Pcmap, &c, True)) {
    fprintf(stderr, "Cannot allocate color \"%s\"\n", name);
    return 0;
  }
  return c.pixel;
}

Pixel GetColor(const char *name)
{
  char *rest = NULL;
  int which = GetTokenIndex(name, colorset_names, -1, &rest);
  if (which < 0)
    return GetSimpleColor(name);

  // A decimal number without leading zeros, and below the colorset limit: it comes from
  // configuration text and must not size the colorset array beyond reason.
  int n = 0;
  int digits = 0;
  bool valid = isdigit((unsigned char)rest[0]) && !(rest[0] == '0' && isdigit((unsigned char)rest[1]));
  for (const char *p = rest; valid && isdigit((unsigned char)*p); p++, digits++) {
    n = n * 10 + (*p - '0');
    if (n >= MAX_COLORSETS)
      valid = false;
  }
  if (!valid) {
    fprintf(stderr, "Invalid colorset number in color '%s'\n", name);
    return 0;
  }
  const char *after = rest + digits;
  if (*after != ']') {
    fprintf(stderr, "No closing brace after '%d' in color '%s'\n", n, name);
    return 0;
  }
  if (after[1] != 0) {
    fprintf(stderr, "Trailing characters after brace in color '%s'\n", name);
    return 0;
  }

  colorset_t *cs = colorset_get(UseColorset(n));
  if (cs == NULL) {
    fprintf(stderr, "Invalid colorset number in color '%s'\n", name);
    return 0;
  }
  XColor c;
  c.pixel = colorset_member(cs, which);
  query_colour(&c);
  if (!PictureAllocColor(Pdpy, Pcmap, &c, True)) {
    fprintf(stderr, "Cannot allocate color %d from colorset %d\n", which, n);
    return 0;
  }
  return c.pixel;
}

Pixel tarqlib_clone_color(Pixel p)
{
  XColor c;
  c.pixel = p;
  query_colour(&c);
  if (!PictureAllocColor(Pdpy, Pcmap, &c, True)) {
    fprintf(stderr, "Cannot allocate clone Pixel %d\n", (int)p);
    return 0;
  }
  return c.pixel;
}

void tarqlib_free_colors(Display *dpy, Pixel *pixels, int n, int no_limit)
{
  for (int i = 0; i < n; i++) {
    if (pixels[i] != 0)
      PictureFreeColors(dpy, Pcmap, &pixels[i], 1, 0, no_limit);
  }
}

void tarqlib_copy_color(Display *dpy, Pixel *dst_color, Pixel *src_color, int do_free_dest, int do_copy_src)
{
  if (do_free_dest)
    tarqlib_free_colors(dpy, dst_color, 1, True);
  if (do_copy_src)
    *dst_color = tarqlib_clone_color(*src_color);
}
