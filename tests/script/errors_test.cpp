// Tests of the compile messages and statuses: widget ids, missing properties, limits, syntax errors.
#include <gtest/gtest.h>

#include "run_helper.h"

#include <string>

namespace {

const std::string button = "Property\nType B\nPosition 0 0\nEnd\n";

std::string many_variables(int n)
{
  std::string s = "Init\nBegin\nSet $v0 =";
  // Counting starts at 1 because $v0, the target of the assignment, is already the first variable.
  for (int i = 1; i < n; i++)
    s.append(" $v").append(std::to_string(i));
  return s + "\nEnd\n";
}

} // namespace

// Each row compiles one script without running it and compares the whole of standard error, so an
// extra message fails as surely as a missing one. Rows with status 0 pin the accepted side of a
// limit: 5120 variables pass and 5121 do not, and a label may be a number that an instruction may
// not hold.
TEST(ScriptErrors, MessagesAndStatus)
{
  struct Case {
    const char *name;
    std::string script, err;
    int status;
  } cases[] = {
      {"id 0", "WindowTitle {a}\nWidget 0\n" + button, "[c.tqs] Line 2: Choose item id between 1 and 1000\n\n", 1},
      {"id 1001", "Widget 1001\n" + button, "[c.tqs] Line 1: Choose item id between 1 and 1000\n\n", 1},
      {"id used twice", "Widget 5\n" + button + "Widget 6\n" + button + "Widget 5\n" + button,
       "Line 11: item id 5 already used:\n", 1},
      {"type without position", "Widget 5\nProperty\nType B\n\nMain\n", "[c.tqs] Line 5: No position for object\n", 1},
      {"neither type nor position", "Widget 5\nProperty\nEnd\n", "[c.tqs] Line 3: No position for object\n", 1},
      {"position without type", "Widget 5\nProperty\nPosition 1 1\nEnd\n", "[c.tqs] Line 4: No type for object\n", 1},
      {"5120 variables pass", many_variables(5120), "", 0},
      {"5121 variables", many_variables(5121), "[c.tqs] Line 3: too many variables (>5120)\n", 1},
      {"Init after a widget", "Widget 1\n" + button + "Init\nBegin\nEnd\n", "[c.tqs] Line 6: syntax error\n", 1},
      {"PeriodicTasks after QuitFunc", "QuitFunc\nBegin\nEnd\nPeriodicTasks\nBegin\nEnd\n",
       "[c.tqs] Line 4: syntax error\n", 1},
      {"a string where a number is due", "Init\nBegin\nChangeValue 1 {5}\nEnd\n", "[c.tqs] Line 3: syntax error\n", 1},
      {"a word where a string is due", "Widget 1\nProperty\nTitle Hello\n", "[c.tqs] Line 3: syntax error\n", 1},
      {"a string where a word is due", "Icon {a b.png}\n", "[c.tqs] Line 1: syntax error\n", 1},
      {"a number where a word is due", "Init\nBegin\nKey 1 C 1 1 {x}\nEnd\n", "[c.tqs] Line 3: syntax error\n", 1},
      {"a lone If as then-body", "Init\nBegin\nIf 1 == 1 Then\nIf 2 == 2 Then\nQuit\nEnd\n",
       "[c.tqs] Line 4: syntax error\n", 1},
      {"the loop Do on the next line", "Init\nBegin\nFor $i = 1 To 3\nDo\nQuit\nEnd\n",
       "[c.tqs] Line 4: syntax error\n", 1},
      {"a keyword joined to a word", "Init\nBegin\nSetX\nEnd\n", "[c.tqs] Line 3: syntax error\n", 1},
      {"Begin after a label on its line", "Widget 1\nProperty\nType B\nPosition 0 0\nMain\nCase message of\n1 : Begin\n",
       "[c.tqs] Line 7: syntax error\n", 1},
      {"parentheses without a function", "Init\nBegin\nDo (1)\nEnd\n", "[c.tqs] Line 3: syntax error\n", 1},
      {"a call missing an argument", "Init\nBegin\nDo (Add 1)\nEnd\n", "[c.tqs] Line 3: syntax error\n", 1},
      {"CRLF lines", "WindowTitle {a}\r\nWindowSize 1 1\r\n", "[c.tqs] Line 1: syntax error\n", 1},
      {"an unterminated string makes later lines read one low", "WindowTitle {abc\nWindowSize 1 1\nx\n",
       "[c.tqs] Line 2: syntax error\n", 1},
      {"too large a number anywhere", "WindowSize 2147483648 1\n",
       "[c.tqs] Line 1: number out of range: 2147483648\n", 1},
      {"too large a number after a text operand", "Widget 1\nProperty\nType B 2147483648\n",
       "[c.tqs] Line 3: number out of range: 2147483648\n", 1},
      {"a number below the encoding in an instruction", "Init\nBegin\nDo -99999\nSet $a = -100000\nEnd\n",
       "[c.tqs] Line 4: number out of range: -100000\n", 1},
      {"a large negative label is no instruction", "Widget 1\nProperty\nType B\nPosition 0 0\nMain\n"
       "Case message of\n-2147483648 :\nBegin\nEnd\nEnd\n", "", 0},
      {"an empty file", "", "", 0},
      {"UseGettext without a path", "UseGettext\n", "UseGettext!\n", 0},
  };
  for (const Case &c : cases) {
    // The empty mode passes no option to the driver, so nothing is dumped or run and the status
    // comes from the compile alone.
    TqsResult r = run_tqs("", c.script);
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

// Table indexes above 100000 would decode as numbers.
TEST(ScriptErrors, TooManyConstants)
{
  std::string s = "Init\nBegin\n";
  for (int line = 0; line < 1000; line++) {
    s += "Do";
    for (int i = 0; i < 100; i++)
      s += " w";
    s += "\n";
  }
  // One more word takes index 100000, the last that is allowed.
  TqsResult ok = run_tqs("--dump", s + "Do w\nEnd\n");
  EXPECT_EQ(ok.status, 0) << ok.err;
  // Constants sit in the same table as variables, with an empty name, so the dump shows the last
  // one as a var line.
  EXPECT_NE(ok.out.find("\nvar 100000 name={} value={w}\n"), std::string::npos);
  TqsResult r = run_tqs("", s + "Do w w\nEnd\n");
  EXPECT_EQ(r.err, "[c.tqs] Line 1003: too many constants\n");
  EXPECT_EQ(r.status, 1);
}

// Nesting far beyond any script ends the parse as the parser's stack running out.
TEST(ScriptErrors, NestingTooDeep)
{
  // The calls are well formed, so only their depth can fail. Each "(Add 1 " gives the first
  // operand and leaves the second to the next call.
  std::string calls = "Init\nBegin\nDo ";
  for (int i = 0; i < 1100; i++)
    calls += "(Add 1 ";
  // The last 1 completes the innermost call, and 1100 closing parentheses match the 1100 opened
  // ones.
  calls += "1" + std::string(1100, ')') + "\nEnd\n";
  TqsResult r = run_tqs("", calls);
  EXPECT_EQ(r.err, "[c.tqs] Line 3: memory exhausted\n");
  // Status 2 sets this apart from syntax errors and exceeded limits, which give 1.
  EXPECT_EQ(r.status, 2);
}
