// Colorsets: growth of the process's colorset array and the colorset text line in both directions.
#include "Colorset.h"

#include "safemalloc.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

// Holds the process's array of colorset records, grows it on demand, and turns one record into a
// line of hex text and back. AllocColorset is the default growth function behind
// colorset_alloc_func; UseColorset calls whichever function is set and then checks the number
// against nColorsets. Growing reallocates the array, so a colorset_t pointer taken before a growth
// must be fetched again afterwards.
colorset_t *Colorset = NULL;
int nColorsets = 0;

void (*colorset_alloc_func)(int n) = AllocColorset;
size_t colorset_record_size = sizeof(colorset_t);

// The buffer of DumpColorset; the longest line (every value 32 bits wide) is 132 characters.
static char csetbuf[256];

static void report_too_big(const char *func, unsigned long n)
{
  fprintf(stderr, "[tarqlibs][%s]: ERROR -- colorset number %lu is too big (the largest is %d)\n", func, n,
          MAX_COLORSETS - 1);
}

void AllocColorset(int n)
{
  if (n < nColorsets)
    return;
  if (n >= MAX_COLORSETS) {
    report_too_big("AllocColorset", (unsigned long)n);
    return;
  }
  size_t count = (size_t)n + 1;
  size_t bytes = count * sizeof(colorset_t);
  // Read before nColorsets changes and fixed for the whole loop: on an empty array a call for 3
  // zeroes records 0 to 3, and a later call for 5 copies record 0 into 4 and 5.
  int was_empty = (nColorsets == 0);
  Colorset = (colorset_t *)saferealloc(Colorset, (int)bytes);
  for (size_t i = (size_t)nColorsets; i < count; i++) {
    if (was_empty)
      memset(&Colorset[i], 0, sizeof(colorset_t));
    else
      Colorset[i] = Colorset[0];
  }
  nColorsets = (int)count;
}

int UseColorset(int n)
{
  if (n < 0)
    return -1;
  colorset_alloc_func(n);
  // A growth function that refuses n leaves nColorsets at or below it, which is how the refusal
  // shows here.
  return n < nColorsets ? n : -1;
}

colorset_t *colorset_get(int n)
{
  if (n < 0 || n >= nColorsets || !Colorset)
    return NULL;
  // Steps in bytes because a record may be larger than the colorset_t known here; plain indexing
  // would then land inside an earlier record.
  return (colorset_t *)((char *)Colorset + (size_t)n * colorset_record_size);
}

char *DumpColorset(int n, colorset_t *cs)
{
  // The values are hex without a prefix and LoadColorset reads them by position: fg_alpha_percent
  // stands before width here, although the record declares it later.
  snprintf(csetbuf, sizeof(csetbuf),
           "Colorset %x %lx %lx %lx %lx %lx %lx %lx %lx %lx %x %x %x %x %x %x %x %x %x %x %x", (unsigned)n, cs->fg,
           cs->bg, cs->hilite, cs->shadow, cs->fgsh, cs->tint, cs->icon_tint, cs->pixmap, cs->shape_mask,
           (unsigned)cs->fg_alpha_percent, (unsigned)cs->width, (unsigned)cs->height, (unsigned)cs->pixmap_type,
           (unsigned)cs->shape_width, (unsigned)cs->shape_height, (unsigned)cs->shape_type,
           (unsigned)cs->tint_percent, (unsigned)cs->do_dither_icon, (unsigned)cs->icon_tint_percent,
           (unsigned)cs->icon_alpha_percent);
  return csetbuf;
}

int LoadColorset(char *line)
{
  if (line == NULL)
    return -1;
  // Unsigned, so the text "-1" reads as 4294967295 and is caught by the limit check below.
  unsigned int n;
  int chars = 0;
  if (sscanf(line, "%x%n", &n, &chars) < 1)
    return -1;
  unsigned long fg, bg, hilite, shadow, fgsh, tint, icon_tint, pixmap, shape_mask;
  unsigned int fg_alpha, width, height, pixmap_type, shape_width, shape_height, shape_type, tint_percent,
    do_dither_icon, icon_tint_percent, icon_alpha_percent;
  int got = sscanf(line + chars, "%lx %lx %lx %lx %lx %lx %lx %lx %lx %x %x %x %x %x %x %x %x %x %x %x", &fg, &bg,
                   &hilite, &shadow, &fgsh, &tint, &icon_tint, &pixmap, &shape_mask, &fg_alpha, &width, &height,
                   &pixmap_type, &shape_width, &shape_height, &shape_type, &tint_percent, &do_dither_icon,
                   &icon_tint_percent, &icon_alpha_percent);
  if (got != 20)
    return -1;
  // A number that is no int (2^31 or more) or beyond the limit must not size the array.
  if (n > (unsigned)INT_MAX || n >= (unsigned)MAX_COLORSETS) {
    report_too_big("LoadColorset", n);
    return -1;
  }
  AllocColorset((int)n);
  colorset_t *cs = &Colorset[n];
  memset(cs, 0, sizeof(*cs));
  cs->fg = fg;
  cs->bg = bg;
  cs->hilite = hilite;
  cs->shadow = shadow;
  cs->fgsh = fgsh;
  cs->tint = tint;
  cs->icon_tint = icon_tint;
  cs->pixmap = pixmap;
  cs->shape_mask = shape_mask;
  // Only the low bits of each field's width are kept.
  cs->fg_alpha_percent = fg_alpha & 0x7f;
  cs->width = width & 0xfff;
  cs->height = height & 0xfff;
  cs->pixmap_type = pixmap_type & 0x7;
  cs->shape_width = shape_width & 0xfff;
  cs->shape_height = shape_height & 0xfff;
  cs->shape_type = shape_type & 0x3;
  cs->tint_percent = tint_percent & 0x7f;
  cs->do_dither_icon = do_dither_icon & 0x1;
  cs->icon_tint_percent = icon_tint_percent & 0x7f;
  cs->icon_alpha_percent = icon_alpha_percent & 0x7f;
  return (int)n;
}
