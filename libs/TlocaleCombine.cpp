// Combining characters: decomposition, canonical reordering and composition of UTF-8 text in UCS-2.
#include "TlocaleCombine.h"

#include "safemalloc.h"

#include <string.h>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Which characters have a row in a table, one bit per UCS-2 character: most text has no combining mark and
// nothing to decompose or compose, and a bit answers for it without a search.
struct char_bits
{
  unsigned char bits[65536 / 8];
  bool has(unsigned short c) const { return (bits[c >> 3] >> (c & 7)) & 1; }
  void set(unsigned short c) { bits[c >> 3] = (unsigned char)(bits[c >> 3] | (1u << (c & 7))); }
};

struct table_bits
{
  char_bits with_class;
  char_bits decomposing;
  char_bits composing_first;
  char_bits composing_second;
};

const table_bits &bits_of_tables()
{
  static const table_bits *t = [] {
    table_bits *b = new table_bits();
    for (int i = 0; i < combclass_table_size; i++)
      b->with_class.set(combclass_table[i].key);
    for (int i = 0; i < comb_table_size; i++)
    {
      b->decomposing.set(comb_table[i].key);
      b->composing_first.set(comb_table[i].first);
      b->composing_second.set(comb_table[i].second);
    }
    return b;
  }();
  return *t;
}

} // namespace

// Both tables are sorted by their key (the generator writes them so), and looked up by binary search.
int get_combining_class(unsigned short ch)
{
  if (!bits_of_tables().with_class.has(ch))
    return 0;
  const char_combclass_t *end = combclass_table + combclass_table_size;
  const char_combclass_t *row = std::lower_bound(combclass_table, end, ch,
      [](const char_combclass_t &r, unsigned short key) { return r.key < key; });
  return (row != end && row->key == ch) ? row->combclass : 0;
}

const char_comb_t *get_comb_entry_decomposed(unsigned short ch)
{
  if (!bits_of_tables().decomposing.has(ch))
    return NULL;
  const char_comb_t *end = comb_table + comb_table_size;
  const char_comb_t *row =
      std::lower_bound(comb_table, end, ch, [](const char_comb_t &r, unsigned short key) { return r.key < key; });
  return (row != end && row->key == ch) ? row : NULL;
}

// The composition table's rows ordered by their pair, made at the first composition; equal pairs keep the
// table's order, so the first row of a pair wins as it does in the table.
static const std::vector<const char_comb_t *> &comb_rows_by_pair()
{
  static const std::vector<const char_comb_t *> rows = [] {
    std::vector<const char_comb_t *> v;
    v.reserve(comb_table_size);
    for (int i = 0; i < comb_table_size; i++)
      v.push_back(&comb_table[i]);
    std::stable_sort(v.begin(), v.end(), [](const char_comb_t *a, const char_comb_t *b) {
      return a->first != b->first ? a->first < b->first : a->second < b->second;
    });
    return v;
  }();
  return rows;
}

unsigned short get_comb_entry_composed(unsigned short first, unsigned short second)
{
  const table_bits &bits = bits_of_tables();
  if (!bits.composing_first.has(first) || !bits.composing_second.has(second))
    return 0;
  const std::vector<const char_comb_t *> &rows = comb_rows_by_pair();
  auto row = std::lower_bound(rows.begin(), rows.end(), std::make_pair(first, second),
      [](const char_comb_t *r, const std::pair<unsigned short, unsigned short> &key) {
        return r->first != key.first ? r->first < key.first : r->second < key.second;
      });
  return (row != rows.end() && (*row)->first == first && (*row)->second == second) ? (*row)->key : 0;
}

static inline bool is_cont(unsigned char b)
{
  return b >= 0x80 && b <= 0xbf;
}

int convert_to_ucs2(const unsigned char *s, unsigned short *out, int len)
{
  int n = 0;
  int i = 0;
  while (i < len)
  {
    unsigned char b = s[i];
    if (b < 0x80)
    {
      out[n++] = b;
      i++;
    }
    else if (b >= 0xc0 && b <= 0xdf && i + 1 < len && is_cont(s[i + 1]))
    {
      unsigned short c = (unsigned short)(((b & 0x1f) << 6) | (s[i + 1] & 0x3f));
      out[n++] = (c < 0x80) ? REPLACEMENT_CHARACTER : c;
      i += 2;
    }
    else if (b >= 0xc0 && b <= 0xef && i + 2 < len && is_cont(s[i + 1]) && is_cont(s[i + 2]))
    {
      unsigned short c = (unsigned short)(((b & 0x0f) << 12) | ((s[i + 1] & 0x3f) << 6) | (s[i + 2] & 0x3f));
      out[n++] = (c < 0x800) ? REPLACEMENT_CHARACTER : c;
      i += 3;
    }
    else
    {
      out[n++] = REPLACEMENT_CHARACTER;
      i++;
    }
  }
  return n;
}

int convert_to_utf8(const unsigned short *in, unsigned char *out, int len)
{
  int n = 0;
  for (int i = 0; i < len; i++)
  {
    unsigned short c = in[i];
    if (c <= 0x7f)
    {
      out[n++] = (unsigned char)c;
    }
    else if (c <= 0x7ff)
    {
      out[n++] = (unsigned char)(0xc0 | (c >> 6));
      out[n++] = (unsigned char)(0x80 | (c & 0x3f));
    }
    else
    {
      out[n++] = (unsigned char)(0xe0 | (c >> 12));
      out[n++] = (unsigned char)(0x80 | ((c >> 6) & 0x3f));
      out[n++] = (unsigned char)(0x80 | (c & 0x3f));
    }
  }
  return n;
}

namespace {

// A character of the text being composed, with the index of the input character it came from.
struct pos_char
{
  unsigned short c;
  int pos;
};

} // namespace

int CombineChars(unsigned char *str_visual, int len, superimpose_char_t **comb_chars, int **l_to_v)
{
  if (len == 0)
    return 0;

  std::vector<unsigned short> ucs(len + 1);
  int in_chars = convert_to_ucs2(str_visual, ucs.data(), len);
  std::vector<pos_char> text(in_chars);
  for (int i = 0; i < in_chars; i++)
    text[i] = {ucs[i], i};

  // Decompose until nothing decomposes any more.
  for (bool changed = true; changed;)
  {
    changed = false;
    std::vector<pos_char> next;
    next.reserve(text.size() * 2);
    for (const pos_char &pc : text)
    {
      const char_comb_t *e = get_comb_entry_decomposed(pc.c);
      if (e)
      {
        next.push_back({e->first, pc.pos});
        next.push_back({e->second, pc.pos});
        changed = true;
      }
      else
      {
        next.push_back(pc);
      }
    }
    text.swap(next);
  }

  // Canonical order: a mark of lower class moves before a mark of higher class; characters of
  // class 0 and of the pseudo-classes stay where they are and nothing passes them. So each run of
  // marks is sorted by class, marks of equal class keeping their order (what swapping neighbours
  // until none is out of order gives, in n log n rather than n squared for a long run of marks).
  {
    std::vector<std::pair<int, pos_char>> run;
    for (size_t i = 0; i < text.size();)
    {
      if (get_combining_class(text[i].c) <= 0)
      {
        i++;
        continue;
      }
      size_t start = i;
      run.clear();
      for (; i < text.size(); i++)
      {
        int c = get_combining_class(text[i].c);
        if (c <= 0)
          break;
        run.push_back({c, text[i]});
      }
      std::stable_sort(run.begin(), run.end(),
          [](const std::pair<int, pos_char> &a, const std::pair<int, pos_char> &b) { return a.first < b.first; });
      for (size_t k = 0; k < run.size(); k++)
        text[start + k] = run[k].second;
    }
  }

  // Compose neighbours until a pass composes nothing.
  for (bool composed = true; composed;)
  {
    composed = false;
    std::vector<pos_char> next;
    next.reserve(text.size());
    size_t i = 0;
    for (; i + 1 < text.size(); i++)
    {
      unsigned short k = get_comb_entry_composed(text[i].c, text[i + 1].c);
      if (k)
      {
        next.push_back({k, text[i].pos});
        i++;
        composed = true;
      }
      else
      {
        next.push_back(text[i]);
      }
    }
    if (i < text.size())
      next.push_back(text[i]);
    text.swap(next);
  }

  // Keep characters of class 0; list the others for overlaying.
  std::vector<pos_char> kept;
  std::vector<superimpose_char_t> marks;
  for (const pos_char &pc : text)
  {
    if (get_combining_class(pc.c) == 0)
    {
      kept.push_back(pc);
    }
    else
    {
      superimpose_char_t m;
      m.position = kept.empty() ? 0 : (int)kept.size() - 1;
      m.c.byte1 = (unsigned char)(pc.c >> 8);
      m.c.byte2 = (unsigned char)(pc.c & 0xff);
      marks.push_back(m);
    }
  }

  std::vector<unsigned short> out(kept.size());
  for (size_t i = 0; i < kept.size(); i++)
    out[i] = kept[i].c;
  int out_len = convert_to_utf8(out.data(), str_visual, (int)out.size());
  str_visual[out_len] = 0;

  if (comb_chars)
  {
    superimpose_char_t *list = (superimpose_char_t *)safecalloc((int)marks.size() + 1, (int)sizeof(superimpose_char_t));
    for (size_t i = 0; i < marks.size(); i++)
      list[i] = marks[i];
    *comb_chars = list;
  }
  if (l_to_v)
  {
    int *map = (int *)safemalloc((in_chars + 1) * (int)sizeof(int));
    if (kept.empty())
    {
      for (int i = 0; i <= in_chars; i++)
        map[i] = 0;
    }
    else
    {
      int j = 0;
      for (size_t k = 0; k < kept.size() && j < in_chars; k++)
      {
        int take = (k + 1 < kept.size()) ? kept[k + 1].pos - kept[k].pos : in_chars - j;
        for (int t = 0; t < take && j < in_chars; t++)
          map[j++] = (int)k;
      }
      // Positions never go backwards, but should they, the rest belongs to the last character.
      while (j < in_chars)
        map[j++] = (int)kept.size() - 1;
      map[in_chars] = -1;
    }
    *l_to_v = map;
  }
  return out_len;
}
