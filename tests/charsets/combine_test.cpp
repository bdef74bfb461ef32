// Tests of combining characters: the generated Unicode 3.2 tables and CombineChars.
#include <gtest/gtest.h>

#include "xserver.h"

#include "TlocaleCombine.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <string>
#include <vector>

namespace {

// Encodes code points up to 0xFFFF, since each is cut to 16 bits. Such a character takes at most
// three bytes, which sets the buffer size; the string is then cut to the count returned. For
// {0x65, 0x301} the buffer has 7 bytes and 3 remain.
std::string utf8(std::initializer_list<unsigned> cps)
{
  std::vector<unsigned short> u;
  for (unsigned c : cps)
    u.push_back((unsigned short)c);
  std::string s(u.size() * 3 + 1, '\0');
  int n = convert_to_utf8(u.data(), (unsigned char *)s.data(), (int)u.size());
  s.resize(n);
  return s;
}

std::vector<unsigned> ucs(const std::string &s)
{
  // One unit per input byte is enough, because no byte yields more than one character; even the
  // four bytes of an unsupported character give four question marks.
  std::vector<unsigned short> u(s.size() + 1);
  int n = convert_to_ucs2((const unsigned char *)s.data(), u.data(), (int)s.size());
  return std::vector<unsigned>(u.begin(), u.begin() + n);
}

// Result of one CombineChars call in comparable form: the remaining text, the marks taken out as
// pairs of text position and code, the map with its closing -1, and the new length in bytes.
struct Combined
{
  std::vector<unsigned> text;
  std::vector<std::pair<int, unsigned>> marks;
  std::vector<int> map;
  int len;
};

// CombineChars rewrites its buffer in place and ends it with a zero byte, so it gets a copy with
// one byte to spare. The marks and the map belong to the caller and are freed here. The input must
// not be empty, as both pointers would then stay null and the loops below read through them.
Combined combine(const std::string &in)
{
  std::string buf = in;
  buf.push_back('\0');
  superimpose_char_t *marks = nullptr;
  int *map = nullptr;
  Combined r;
  r.len = CombineChars((unsigned char *)buf.data(), (int)in.size(), &marks, &map);
  EXPECT_EQ(buf[r.len], '\0');
  r.text = ucs(buf.substr(0, r.len));
  // A mark with both bytes zero ends the list. byte1 is the high byte, so 0x03 and 0x01 give
  // 0x301.
  for (superimpose_char_t *m = marks; m->c.byte1 || m->c.byte2; m++)
    r.marks.push_back({m->position, (unsigned)(m->c.byte1 << 8 | m->c.byte2)});
  for (int *p = map;; p++)
  {
    r.map.push_back(*p);
    if (*p == -1)
      break;
  }
  free(marks);
  free(map);
  return r;
}

} // namespace

TEST(CombineTables, CountsAndOrderFollowUnicode32)
{
  ASSERT_EQ(combclass_table_size, 623);
  ASSERT_EQ(comb_table_size, 993);
  int mn = 0, mc = 0, me = 0;
  for (int i = 0; i < combclass_table_size; i++)
  {
    if (i)
    {
      // The strict comparison rules out duplicate keys as well as wrong order.
      EXPECT_LT(combclass_table[i - 1].key, combclass_table[i].key);
    }
    // Marks whose Unicode combining class is 0 are stored with a negative number for their
    // category: -1 for Mn, -2 for Mc, -3 for Me. A stored 0 could not be told from the answer for
    // a character without a row. The three counts add up to 326, which leaves 297 rows with a real
    // class.
    int c = combclass_table[i].combclass;
    mn += c == -1;
    mc += c == -2;
    me += c == -3;
    EXPECT_TRUE(c >= -3 && c <= 240 && c != 0);
  }
  EXPECT_EQ(mn, 199);
  EXPECT_EQ(mc, 117);
  EXPECT_EQ(me, 10);
  EXPECT_EQ(combclass_table[0].key, 0x0300);
  EXPECT_EQ(combclass_table[combclass_table_size - 1].key, 0xFE23);
  for (int i = 1; i < comb_table_size; i++)
    EXPECT_LT(comb_table[i - 1].key, comb_table[i].key);
  EXPECT_EQ(comb_table[0].key, 0x00C0);
  EXPECT_EQ(comb_table[0].first, 0x0041);
  EXPECT_EQ(comb_table[0].second, 0x0300);
  EXPECT_EQ(comb_table[comb_table_size - 1].key, 0xFEFB);
  // Category of 3.2, not of today's database.
  EXPECT_EQ(get_combining_class(0x06DE), -3);
  EXPECT_EQ(get_combining_class(0x17B4), -2);
  EXPECT_EQ(get_combining_class(0x1885), 0);
  EXPECT_EQ(get_combining_class(0x0E31), -1);
  EXPECT_EQ(get_combining_class(0x0301), 230);
  EXPECT_EQ(get_combining_class(0x0041), 0);
  EXPECT_EQ(get_comb_entry_composed(0x0644, 0x0627), 0xFEFB);
  EXPECT_EQ(get_comb_entry_decomposed(0x0041), nullptr);
}

// The look-ups find every row of both tables, by its code point and by its pair, and nothing else.
TEST(CombineTables, LookUpsFindEveryRowAndNothingElse)
{
  // These arrays hold the expected answer for every 16-bit code, with 0 and null where a table has
  // no row, so the loop below also catches false hits.
  std::vector<int> cls(0x10000, 0);
  std::vector<const char_comb_t *> row(0x10000, nullptr);
  for (int i = 0; i < combclass_table_size; i++)
    cls[combclass_table[i].key] = combclass_table[i].combclass;
  for (int i = 0; i < comb_table_size; i++)
  {
    row[comb_table[i].key] = &comb_table[i];
    // This holds only while no two rows share a pair, since a pair can give back just one key.
    EXPECT_EQ(get_comb_entry_composed(comb_table[i].first, comb_table[i].second), comb_table[i].key);
  }
  // The counter is an int because a 16-bit one would wrap to 0 and never reach 0x10000.
  for (int ch = 0; ch < 0x10000; ch++)
  {
    ASSERT_EQ(get_combining_class((unsigned short)ch), cls[ch]) << std::hex << ch;
    ASSERT_EQ(get_comb_entry_decomposed((unsigned short)ch), row[ch]) << std::hex << ch;
  }
  EXPECT_EQ(get_comb_entry_composed(0x0041, 0x0041), 0);
  EXPECT_EQ(get_comb_entry_composed(0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(get_comb_entry_composed(0, 0), 0);
}

TEST(CombineTables, GeneratorReproducesTheCommittedFile)
{
  int status = -1;
  std::string out = tarq_test::run_capture(
    "python3 -c 'import unicodedata; unicodedata.ucd_3_2_0' 2>/dev/null && echo yes", &status);
  if (out.find("yes") == std::string::npos)
    GTEST_SKIP() << "python3 with the Unicode 3.2 database is not available";
  std::string cmd = std::string(TARQ_SOURCE_DIR) + "/tools/gen-combining --check " + TARQ_SOURCE_DIR +
                    "/libs/TlocaleCombineTables.cpp 2>&1; echo rc=$?";
  // The appended echo puts the exit status of the tool into the captured text, where the last
  // check looks for it.
  out = tarq_test::run_capture(cmd);
  EXPECT_NE(out.find("combclass_table: 623 rows, comb_table: 993 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
}

TEST(CombineChars, Cases)
{
  struct Case
  {
    const char *name;
    std::string in;
    std::vector<unsigned> text;
    std::vector<std::pair<int, unsigned>> marks;
  };
  // In "reordered then composed", U+0323 has class 220 and moves ahead of U+0301 with 230. It
  // composes with 0x61 to 0x1EA1, and U+0301 is left as a mark at position 0. A leading mark goes
  // to the first letter after it. The literal "a\xff" "b" is split because the hex escape would
  // otherwise swallow the b.
  std::vector<Case> cases = {
    {"e acute composes", utf8({0x65, 0x301}), {0xE9}, {}},
    {"precomposed stays", utf8({0xE9}), {0xE9}, {}},
    {"reordered then composed", utf8({0x61, 0x301, 0x323}), {0x1EA1}, {{0, 0x301}}},
    {"no precomposed form", utf8({0x71, 0x301}), {0x71}, {{0, 0x301}}},
    {"leading mark", utf8({0x301, 0x61, 0x62}), {0x61, 0x62}, {{0, 0x301}}},
    {"mark on second letter", utf8({0x61, 0x71, 0x301}), {0x61, 0x71}, {{1, 0x301}}},
    {"lam-alef stays", utf8({0xFEFB}), {0xFEFB}, {}},
    {"lam-alef madda", utf8({0xFEF5}), {0xFEFB}, {{0, 0x653}}},
    {"thai mark taken out", utf8({0xE01, 0xE31, 0xE02}), {0xE01, 0xE02}, {{0, 0xE31}}},
    {"byte ff", std::string("a\xff" "b"), {0x61, 0x3F, 0x62}, {}},
    {"four-byte character", std::string("\xf0\x9f\x98\x80"), {0x3F, 0x3F, 0x3F, 0x3F}, {}},
    {"overlong two-byte", std::string("\xc1\x81"), {0x3F}, {}},
    {"truncated sequence", std::string("x\xe2\x82"), {0x78, 0x3F, 0x3F}, {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Combined r = combine(c.in);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.marks, c.marks);
    EXPECT_LE(r.len, (int)c.in.size());
  }
}

// Marks are ordered by class within their run, marks of equal class keeping their order, and a letter ends a
// run; a run as long as a hostile window name (tens of thousands of marks) comes out in the same order.
TEST(CombineChars, MarksOfARunAreOrderedByClassStably)
{
  // U+0301 and U+0300 are of class 230, U+0316 of class 220; nothing composes with q or r
  Combined r = combine(utf8({0x71, 0x301, 0x316, 0x300, 0x72, 0x300, 0x316}));
  EXPECT_EQ(r.text, (std::vector<unsigned>{0x71, 0x72}));
  // In the first run 0x316 moves to the front, while 0x301 and 0x300 keep their order. The letter
  // 0x72 starts a new run, so its marks are sorted apart, at position 1.
  EXPECT_EQ(r.marks, (std::vector<std::pair<int, unsigned>>{{0, 0x316}, {0, 0x301}, {0, 0x300}, {1, 0x316},
                                                             {1, 0x300}}));
  std::vector<unsigned> long_run = {0x71};
  for (int i = 0; i < 20000; i++)
  {
    // 0x300 and 0x301 share a class, so their uneven mix shows whether a sort kept the input
    // order.
    long_run.push_back(i % 4 == 0 ? 0x300 : 0x301);
    long_run.push_back(0x316);
  }
  std::string in = utf8({});
  {
    std::vector<unsigned short> u(long_run.begin(), long_run.end());
    in.assign(u.size() * 3, '\0');
    in.resize((size_t)convert_to_utf8(u.data(), (unsigned char *)in.data(), (int)u.size()));
  }
  // processor time, not wall time, so that a busy machine does not count: swapping neighbours took over 20 s
  clock_t start = clock();
  r = combine(in);
  EXPECT_LT((double)(clock() - start) / CLOCKS_PER_SEC, 5.0);
  ASSERT_EQ(r.text, (std::vector<unsigned>{0x71}));
  // The size is asserted first because the loops index up to 39999. The 20000 marks of class 220
  // come first, then the others in input order.
  ASSERT_EQ(r.marks.size(), 40000u);
  for (size_t i = 0; i < 20000; i++)
    ASSERT_EQ(r.marks[i].second, 0x316u) << i;
  for (size_t i = 0; i < 20000; i++)
    ASSERT_EQ(r.marks[20000 + i].second, i % 4 == 0 ? 0x300u : 0x301u) << i;
}

TEST(CombineChars, MapFromInputToComposedPositions)
{
  Combined r = combine(utf8({0x65, 0x301}));
  EXPECT_EQ(r.len, 2);
  // The map has one entry per input character, not per byte: the letter and its accent both lead
  // to position 0. The length is 2 because U+00E9 takes two bytes.
  EXPECT_EQ(r.map, (std::vector<int>{0, 0, -1}));

  r = combine(utf8({0x61, 0x65, 0x301, 0x62}));
  EXPECT_EQ(r.text, (std::vector<unsigned>{0x61, 0xE9, 0x62}));
  EXPECT_EQ(r.map, (std::vector<int>{0, 1, 1, 2, -1}));

  // Only marks: nothing is kept and every entry is 0.
  std::string only = utf8({0x301, 0x302});
  // The combine helper does not fit this input, since it reads the map until -1 and the entry
  // after the two marks is 0 here. Null for the marks shows that a caller may decline them.
  std::string buf = only + '\0';
  int *map = nullptr;
  EXPECT_EQ(CombineChars((unsigned char *)buf.data(), (int)only.size(), nullptr, &map), 0);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], 0);
  EXPECT_EQ(map[2], 0);
  free(map);
}

TEST(CombineChars, EmptyInputTouchesNothing)
{
  char buf[] = "abc";
  superimpose_char_t *marks = nullptr;
  int *map = nullptr;
  EXPECT_EQ(CombineChars((unsigned char *)buf, 0, &marks, &map), 0);
  // With length 0 neither pointer is written, so a caller has to set both to null beforehand if it
  // frees them afterwards.
  EXPECT_EQ(marks, nullptr);
  EXPECT_EQ(map, nullptr);
  EXPECT_STREQ(buf, "abc");
}
