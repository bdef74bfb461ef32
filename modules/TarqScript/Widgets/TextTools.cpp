// Text helpers of the widget kinds that need no display: item fields, character and byte offsets, text-field editing, hit tests.
#include "TarqScript.h"

#include "safemalloc.h"

#include <stdlib.h>
#include <string.h>

int getByteOffsetBoundsCheck(TlocaleFont *flf, const char *str, int coffset)
{
  // Both ends are settled here, so the locale function is asked only about positions strictly
  // inside the text and the result stays within 0..strlen(str).
  if (coffset <= 0)
    return 0;
  if (coffset >= TlocaleStringCharLength(flf, str))
    return (int)strlen(str);
  return TlocaleStringCharToByteOffset(flf, str, coffset);
}

int getCharOffsetBoundsCheck(TlocaleFont *flf, const char *str, int offset)
{
  // The end is tested first, so an empty string gives its length, 0, for every offset.
  if (offset >= (int)strlen(str))
    return TlocaleStringCharLength(flf, str);
  if (offset <= 0)
    return 0;
  return TlocaleStringByteToCharOffset(flf, str, offset);
}

int CountOption(const char *str)
{
  // Counts fields, not bars: "a|b|c" gives 3, and a null or empty string still counts as one
  // field.
  int n = 1;
  for (const char *p = str; p && *p; p++)
    if (*p == '|')
      n++;
  return n;
}

char *GetMenuTitle(const char *str, int id)
{
  // Fields are numbered from 1: id 2 of "a|b|c" gives "b", and an id past the last field gives an
  // empty string. The result is always a new string that the caller frees.
  const char *p = str ? str : "";
  for (int field = 1; field < id && *p; field++) {
    const char *bar = strchr(p, '|');
    p = bar ? bar + 1 : p + strlen(p);
  }
  if (id > 1 && !*p && CountOption(str) < id)
    return safestrdup("");
  size_t n = strcspn(p, "|");
  char *r = (char *)safemalloc((int)n + 1);
  memcpy(r, p, n);
  r[n] = 0;
  return r;
}

int InsertText(XObj *xobj, const char *str, int n)
{
  if (n < 0)
    n = 0;
  // With title "abcd", value 2 and str "XY", the tail "cd" and its terminator move from byte 2 to
  // byte 4 and the result is 4. The title may move in memory, so str must not point into it and
  // older pointers to it are stale.
  int p = getByteOffsetBoundsCheck(xobj->Ffont, xobj->title, xobj->value);
  size_t len = strlen(xobj->title);
  char *t = (char *)saferealloc(xobj->title, (int)(len + (size_t)n + 1));
  memmove(t + p + n, t + p, len - (size_t)p + 1);
  memcpy(t + p, str, (size_t)n);
  xobj->title = t;
  return getCharOffsetBoundsCheck(xobj->Ffont, t, p + n);
}

char *GetText(XObj *xobj, int end)
{
  // Either end may come first. The caller owns the copy.
  int a = getByteOffsetBoundsCheck(xobj->Ffont, xobj->title, xobj->value);
  int b = getByteOffsetBoundsCheck(xobj->Ffont, xobj->title, end);
  if (a > b) {
    int t = a;
    a = b;
    b = t;
  }
  char *r = (char *)safemalloc(b - a + 1);
  memcpy(r, xobj->title + a, (size_t)(b - a));
  r[b - a] = 0;
  return r;
}

// Drops the selection of the first text field, other than skip, that shows one.
static void unselect_first_text_field(XObj **table, int count, XObj *skip)
{
  for (int i = 0; i < count; i++) {
    XObj *o = table[i];
    if (o == nullptr || o == skip || o->TypeWidget != KIND_TEXTFIELD || o->value2 == o->value)
      continue;
    // The selection is collapsed before the redraw because the drawing handler reads value2. The
    // return then ends the search, so one call changes at most one field.
    o->value2 = o->value;
    if (o->DrawObj)
      o->DrawObj(o, nullptr);
    return;
  }
}

void UnselectAllTextField(XObj **table)
{
  unselect_first_text_field(table, nbwidgets, nullptr);
}

void SelectOneTextField(XObj *xobj)
{
  unselect_first_text_field(tabxobj, nbwidgets, xobj);
}

int PtInRect(XPoint p, XRectangle r)
{
  // Both edges count as inside: x = 10 with width 5 accepts 10 to 15.
  return p.x >= r.x && p.x <= r.x + (int)r.width && p.y >= r.y && p.y <= r.y + (int)r.height;
}
