// Tests of the script scanner: which token each text gives, line-start keywords, strings, numbers, lines.
#include <gtest/gtest.h>

#include "run_helper.h"

#include "scanner.h"

#include <string>

namespace {

// The tokens of a text, one word each: keywords by name, values as kind:value.
std::string tokens(const std::string &text)
{
  ScanFromBuffer((const unsigned char *)text.data(), text.size());
  std::string out;
  for (int t; (t = yylex()) != T_EOF;) {
    std::string one;
    switch (t) {
    case T_WORD: one = "word:" + yylval.str; break;
    case T_STR: one = "str:" + yylval.str; break;
    case T_VAR: one = "var:" + yylval.str; break;
    case T_NUMBER: one = "num:" + std::to_string(yylval.number); break;
    case T_FONT: one = yylval.has_str ? "font:" + yylval.str : "font:none"; break;
    case T_FUNC: one = "func:" + std::to_string(yylval.code); break;
    case T_OP: one = "op:" + std::to_string(yylval.code); break;
    case T_EQUAL: one = "="; break;
    case T_COLON: one = ":"; break;
    case T_LPAR: one = "("; break;
    case T_RPAR: one = ")"; break;
    case T_CASE: one = "case"; break;
    case T_DO: one = "loop-do"; break;
    case T_EXEC: one = "command-do"; break;
    default: one = TokenName(t); break;
    }
    out += (out.empty() ? "" : " ") + one;
  }
  return out;
}

} // namespace

TEST(ScriptScanner, TokensOfTexts)
{
  struct Case {
    const char *text, *want;
  } cases[] = {
      {"   WindowTitle {Hello}", "WindowTitle str:Hello"},
      {"x WindowTitle", "word:x word:WindowTitle"},
      {"Case  message of", "word:Case word:message word:of"},
      {"  Case message of", "case"},
      {"Case message\nof", "word:Case word:message word:of"},
      {"{a}b", "str:a word:b"},
      {"{}", "str:"},
      {"- + -5 - 5 007 +12", "num:0 num:0 num:-5 num:0 num:5 num:7 num:12"},
      {"12a 1.5 1-2 5: 1:", "word:12a word:1.5 word:1-2 word:5: word:1:"},
      {"$a=5", "var:a = num:5"},
      {"$a:b $ $$", "var:a:b word:$ var:$"},
      {"a#b", "word:a#b"},
      {"x # y z\ny", "word:x word:y"},
      {"Font \"a b\" c", "font:a b"},
      {"Fontx y", "font:y"},
      {"Font", "font:none"},
      {"x Font y", "word:x word:Font word:y"},
      {"ChangeSize\nSize", "Size Size"},
      {"SetX Set$x Begin#x SingleClic:", "word:SetX word:Set$x word:Begin#x word:SingleClic:"},
      {"if IF begin", "word:if word:IF word:begin"},
      {"Icon Left", "Icon Left"},
      {"x If", "word:x word:If"},
      {"1 : Begin", "num:1 : word:Begin"},
      {"Do x Do", "command-do word:x loop-do"},
      {"x SingleClic\nSingleClic", "word:x word:SingleClic SingleClic"},
      {"<>= === <= >= < > == =", "op:6 = op:3 = op:2 op:4 op:1 op:5 op:3 ="},
      {"(GetValue 1)(GetValuex)", "( func:1 num:1 ) ( word:GetValuex )"},
      {"ChangeWindowTitleFromArg ChangeWindowTitle", "ChangeWindowTitleFromArg word:ChangeWindowTitle"},
      {"End\r\n", "word:End\r"},
      {"5\r", "word:5\r"},
      {"a\tb", "word:a word:b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tokens(c.text), c.want) << "text: " << c.text;
}

// NUL bytes are word characters: they belong to the word around them.
TEST(ScriptScanner, NulIsAWordCharacter)
{
  EXPECT_EQ(tokens(std::string("a\0b c", 5)), std::string("word:a\0b word:c", 15));
}

// A string ended by its line's end swallows the newline: the counter does not count it, and the next line
// still starts at line start.
TEST(ScriptScanner, LineCounter)
{
  std::string text = "{abc\nSet\nx\n\ny";
  ScanFromBuffer((const unsigned char *)text.data(), text.size());
  std::vector<std::pair<std::string, int>> seen;
  for (int t; (t = yylex()) != T_EOF;)
    seen.push_back({t == T_STR || t == T_WORD ? yylval.str : TokenName(t), numligne});
  std::vector<std::pair<std::string, int>> want = {{"abc", 1}, {"Set", 1}, {"x", 2}, {"y", 4}};
  EXPECT_EQ(seen, want);
}

// Braces that start no string and stray closing braces are copied to standard output.
TEST(ScriptScanner, StrayBracesGoToStandardOutput)
{
  TqsResult r = run_tqs("", "WindowTitle {{a}\n}\nWindowTitle {b");
  EXPECT_EQ(r.out, "{}{");
  EXPECT_EQ(r.status, 1); // the last { starts no string, so the header lacks its operand
}
