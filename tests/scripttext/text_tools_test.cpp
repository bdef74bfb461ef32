// Script widgets' text helpers: item fields, character and byte offsets in one- and multi-byte fonts, text-field insertion and extraction, hit tests.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "TarqScript.h"
#include "TlocaleCharset.h"
#include "safemalloc.h"

// The widget table the text-field helpers walk; the module's own lives in its main file.
XObj *tabxobj[1000];
// Set to 3 only while the unselect test has widgets in the table, then back to 0.
int nbwidgets;

namespace {

// utf8.fc points at the charset inside the same object, so a copied Fonts would still refer to the
// original's charset. Each test keeps its Fonts alive as long as the fields that use it.
struct Fonts {
  TlocaleCharset utf8_charset{};
  TlocaleFont single{};
  TlocaleFont utf8{};
  Fonts()
  {
    utf8_charset.encoding_type = TLC_ENCODING_TYPE_UTF_8;
    utf8.fc = &utf8_charset;
  }
};

// Copies the malloc'd result into a string and frees it, so a failing comparison leaks nothing.
std::string field(const char *text, int n)
{
  char *f = GetMenuTitle(text, n);
  std::string r = f;
  free(f);
  return r;
}

TEST(ScriptText, MenuFieldsAndCounts)
{
  // Fields count from 1, and 0 also gives the first. Adjacent bars enclose an empty field, so
  // "a||b" has b as field 3; a number past the last field gives an empty string.
  struct {
    const char *text;
    int n;
    const char *want;
  } cases[] = {
      {"Open|Save|Quit", 2, "Save"}, {"Open|Save|Quit", 4, ""},  {"Open|Save|Quit", 0, "Open"},
      {"Open|Save|Quit", 1, "Open"}, {"Open|Save|Quit", 3, "Quit"}, {"|a", 1, ""},
      {"|a", 2, "a"},                {"a||b", 2, ""},              {"a||b", 3, "b"},
      {"a|", 2, ""},                 {"", 1, ""},                  {"", 5, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(field(c.text, c.n), c.want) << c.text << " field " << c.n;
  // The count is the bars plus one: "a||" gives 3, and empty text still counts as one field.
  EXPECT_EQ(CountOption("Open|Save|Quit"), 3);
  EXPECT_EQ(CountOption(""), 1);
  EXPECT_EQ(CountOption("a||"), 3);
}

TEST(ScriptText, OffsetsAreBoundedByTheText)
{
  Fonts f;
  // Bytes: a at 0, e-acute at 1 and 2, z at 3. Character offset 2 is therefore byte offset 3.
  const char *u = "a\xc3\xa9z"; // a, e-acute (two bytes), z
  struct {
    TlocaleFont *font;
    const char *text;
    int chars_in, bytes_out;
  } to_bytes[] = {
      {&f.single, "abc", 0, 0}, {&f.single, "abc", 2, 2}, {&f.single, "abc", 9, 3}, {&f.single, "abc", -1, 0},
      {&f.utf8, u, 1, 1},       {&f.utf8, u, 2, 3},       {&f.utf8, u, 3, 4},       {&f.utf8, u, 7, 4},
  };
  for (const auto &c : to_bytes)
    EXPECT_EQ(getByteOffsetBoundsCheck(c.font, c.text, c.chars_in), c.bytes_out) << c.text << " " << c.chars_in;
  struct {
    TlocaleFont *font;
    const char *text;
    int bytes_in, chars_out;
  } to_chars[] = {
      {&f.single, "abc", 2, 2}, {&f.single, "abc", 3, 3}, {&f.single, "abc", 40, 3},
      {&f.utf8, u, 1, 1},       {&f.utf8, u, 3, 2},       {&f.utf8, u, 4, 3},       {&f.utf8, u, 99, 3},
  };
  for (const auto &c : to_chars)
    EXPECT_EQ(getCharOffsetBoundsCheck(c.font, c.text, c.bytes_in), c.chars_out) << c.text << " " << c.bytes_in;
}

// The title is a heap copy that the caller frees through o.title, since an insertion may replace
// the pointer. Equal value and value2 mean an empty selection.
XObj text_field(TlocaleFont *font, const char *title, int cursor)
{
  XObj o{};
  o.TypeWidget = KIND_TEXTFIELD;
  o.Ffont = font;
  o.title = safestrdup(title);
  o.value = cursor;
  o.value2 = cursor;
  return o;
}

TEST(ScriptText, InsertAndExtractCountCharactersNotBytes)
{
  Fonts f;
  XObj o = text_field(&f.utf8, "a\xc3\xa9z", 2); // cursor before z
  // The length argument is in bytes, the result in characters: cursor 2 plus 2 inserted gives 4.
  EXPECT_EQ(InsertText(&o, "\xc3\xbcx", 3), 4);   // u-umlaut and x: two characters, three bytes
  EXPECT_STREQ(o.title, "a\xc3\xa9\xc3\xbcxz");
  EXPECT_EQ(o.value, 2) << "the caller moves the cursor";
  // The other end of the range is o.value, still 2, so this takes characters 2 and 3.
  char *t = GetText(&o, 4);
  EXPECT_STREQ(t, "\xc3\xbcx");
  free(t);
  t = GetText(&o, 0); // positions taken in increasing order
  EXPECT_STREQ(t, "a\xc3\xa9");
  free(t);
  free(o.title);

  XObj past = text_field(&f.single, "abc", 10);
  EXPECT_EQ(InsertText(&past, "de", 2), 5) << "a cursor past the end appends";
  EXPECT_STREQ(past.title, "abcde");
  free(past.title);
}

int redraws;
void count_redraw(XObj *, XEvent *) { redraws++; }

TEST(ScriptText, OnlyTheFirstSelectedTextFieldIsUnselected)
{
  Fonts f;
  // The button's value and value2 differ as well, so only its type keeps it from being taken for a
  // selected field.
  XObj a = text_field(&f.single, "one", 1), b = text_field(&f.single, "two", 0), button{};
  a.value2 = 3;
  b.value2 = 2;
  a.DrawObj = b.DrawObj = count_redraw;
  button.TypeWidget = KIND_PUSHBUTTON;
  button.value = 1;
  XObj *table[] = {&button, &a, &b};
  memcpy(tabxobj, table, sizeof(table));
  nbwidgets = 3;
  redraws = 0;
  UnselectAllTextField(tabxobj);
  EXPECT_EQ(a.value2, 1);
  EXPECT_EQ(b.value2, 2);
  EXPECT_EQ(redraws, 1);
  // Gives a a selection again (1 to 0), so that it is skipped for being the argument, not for
  // having nothing selected.
  a.value2 = 0;
  SelectOneTextField(&a); // skips a, so b loses its selection
  EXPECT_EQ(a.value2, 0);
  EXPECT_EQ(b.value2, 0);
  EXPECT_EQ(redraws, 2);
  // The table still holds pointers to this test's locals; a zero count keeps later walks off them.
  nbwidgets = 0;
  free(a.title);
  free(b.title);
}

TEST(ScriptText, PointInRectangleIncludesTheFarEdges)
{
  // The far edges are x 10 + 100 = 110 and y 10 + 20 = 30, both still inside; 111 and 31 are out.
  XRectangle r = {10, 10, 100, 20};
  struct {
    short x, y;
    int in;
  } cases[] = {{110, 20, 1}, {111, 20, 0}, {10, 10, 1}, {9, 10, 0}, {50, 30, 1}, {50, 31, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(PtInRect(XPoint{c.x, c.y}, r), c.in) << c.x << "," << c.y;
}

} // namespace
