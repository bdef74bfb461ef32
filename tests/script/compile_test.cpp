// Tests of the script compiler through the driver's dump: argument codes, blocks, variables and constants.
#include <gtest/gtest.h>

#include "run_helper.h"
#include "test_files.h"

#include <string>
#include <vector>

namespace {

// What the dump prints when a script sets no property: -1 for the position and the colorset, 0 for
// the size and "none" for each text. Texts that are set appear in braces, so a script's own "none"
// would look different.
const char *empty_header = "header x=-1 y=-1 width=0 height=0 colorset=-1 title=none font=none icon=none fore=none "
                           "back=none shadow=none hilight=none\n";

// The dump of an Init block holding the given lines, from its "init" line on.
std::string init_dump(const std::string &body)
{
  // The body is put directly before "End", so it must finish with a newline. The checks on status
  // and error output run inside this helper, which means each caller also tests that its script
  // compiles without a message.
  TqsResult r = run_tqs("--dump", "Init\nBegin\n" + body + "End\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  size_t at = r.out.find("init\n");
  // Cuts off the header line. If there is no init block the full output is returned, so the failed
  // comparison shows what was dumped instead.
  return at == std::string::npos ? r.out : r.out.substr(at);
}

// The widget and case lines of a dump.
std::string widget_lines(const std::string &dump)
{
  std::string out;
  // Header and variable lines are dropped, so the expected text need not repeat them. Block and
  // instruction lines stay because they belong to the cases.
  for (const std::string &l : tarq_test::lines_of(dump))
    if (l.rfind("header", 0) != 0 && l.rfind("var", 0) != 0)
      out += l + "\n";
  return out;
}

} // namespace

TEST(ScriptCompile, EmptyFileCompiles)
{
  TqsResult r = run_tqs("--dump", "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, empty_header);
}

TEST(ScriptCompile, InstructionCodes)
{
  struct Case {
    const char *name, *body, *want;
  } cases[] = {
      {"nested calls in prefix order", "Set $a = (Add 1 (Mult 2 3))\n",
       "init\n  block nbinstr=0\n    instr 11 nbarg=6: 0 -149994 200001 -149993 200002 200003\n"
       "var 0 name={a} value={}\n"},
      {"If without Else", "If $a == 1 Then\nQuit\n",
       "init\n  block nbinstr=0\n    instr 14 nbarg=5: 0 -249997 200001 block none\n      block nbinstr=0\n"
       "        instr 13 nbarg=0:\nvar 0 name={a} value={}\n"},
      {"Quit and a bare Do", "Quit\nDo\n",
       "init\n  block nbinstr=1\n    instr 13 nbarg=0:\n    instr 1 nbarg=0:\n"},
      {"equal constants are not shared", "Set $a = {x} {x}\n",
       "init\n  block nbinstr=0\n    instr 11 nbarg=3: 0 1 2\n"
       "var 0 name={a} value={}\nvar 1 name={} value={x}\nvar 2 name={} value={x}\n"},
      {"one index per variable name, case-sensitive", "Set $a = 1\nSet $A = 2\nSet $a = $A\n",
       "init\n  block nbinstr=2\n    instr 11 nbarg=2: 0 200001\n    instr 11 nbarg=2: 1 200002\n"
       "    instr 11 nbarg=2: 0 1\nvar 0 name={a} value={}\nvar 1 name={A} value={}\n"},
      {"Set with nothing after =", "Set $x =\n",
       "init\n  block nbinstr=0\n    instr 11 nbarg=1: 0\nvar 0 name={x} value={}\n"},
      {"click values at line start, words elsewhere", "Do\nSingleClic\nDoubleClic SingleClic\n",
       "init\n  block nbinstr=0\n    instr 1 nbarg=3: 199999 199998 0\nvar 0 name={} value={SingleClic}\n"},
      {"numbers at the edges of the encoding", "Do -99999 0 2147483647\n",
       "init\n  block nbinstr=0\n    instr 1 nbarg=3: 100001 200000 2147683647\n"},
      {"Position, Size, Title and Icon in a block are commands", "Position 1 2 3\nSize 1 2 3\nTitle 1 {t}\nIcon 1 i\n",
       "init\n  block nbinstr=3\n    instr 5 nbarg=3: 200001 200002 200003\n"
       "    instr 6 nbarg=3: 200001 200002 200003\n    instr 8 nbarg=2: 200001 0\n"
       "    instr 7 nbarg=2: 200001 1\nvar 0 name={} value={t}\nvar 1 name={} value={i}\n"},
      {"If and Else with one instruction each", "If $a == 1 Then\nSet $b = 2\nElse\nSet $b = 3\n",
       "init\n  block nbinstr=0\n    instr 14 nbarg=5: 0 -249997 200001 block block\n"
       "      block nbinstr=0\n        instr 11 nbarg=2: 1 200002\n"
       "      block nbinstr=0\n        instr 11 nbarg=2: 1 200003\n"
       "var 0 name={a} value={}\nvar 1 name={b} value={}\n"},
      {"For and While bodies, an empty Begin End",
       "For $i = 1 To (GetValue 2) Do\nWhile $i <> 3 Do\nBegin\nEnd\n",
       "init\n  block nbinstr=0\n    instr 15 nbarg=5: 0 200001 -149999 200002 block\n"
       "      block nbinstr=0\n        instr 16 nbarg=4: 0 -249994 200003 block\n"
       "          block nbinstr=-1\nvar 0 name={i} value={}\n"},
      {"Key opens five positions", "Key $k C 1 2 {a} b (GetPid)\n",
       "init\n  block nbinstr=0\n    instr 25 nbarg=7: 0 1 200001 200002 2 3 -149978\n"
       "var 0 name={k} value={}\nvar 1 name={} value={C}\nvar 2 name={} value={a}\nvar 3 name={} value={b}\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(init_dump(c.body), c.want) << c.name;
}

// Long lists and deep nesting go past the parser's first stack sizes.
TEST(ScriptCompile, StacksGrow)
{
  std::string list, want;
  // Builds the script text and the expected codes side by side: the number i must come out as
  // 200000 + i, for example 29 as 200029.
  for (int i = 0; i < 30; i++) {
    list.append(" ").append(std::to_string(i));
    want.append(" ").append(std::to_string(200000 + i));
  }
  // Six calls inside one another. The count of 17 is made of a, b, 1 and 1, then six pairs of a
  // call code and its first number, then the final 7: 4 + 12 + 1.
  std::string calls = "Key a b 1 1 (Add 1 (Add 2 (Add 3 (Add 4 (Add 5 (Add 6 7))))))";
  std::string nested;
  for (int i = 0; i < 12; i++)
    nested += "If 1 == 1 Then\nBegin\n";
  // The twelve "End" lines below close the "Begin" of each level; the "If" itself takes none.
  nested += "Quit\n";
  for (int i = 0; i < 12; i++)
    nested += "End\n";
  std::string dump = init_dump("Do" + list + "\n" + calls + "\n" + nested);
  EXPECT_NE(dump.find("instr 1 nbarg=30:" + want + "\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("instr 25 nbarg=17: 0 1 200001 200001 -149994 200001 -149994 200002"), std::string::npos);
  // Each level indents the dump by two steps, one for the block and one for its instruction.
  // Starting from two steps in the init block, that makes 2 + 12 * 2 = 26. The leading newline
  // makes the match exact, so a missing level would be noticed.
  EXPECT_NE(dump.find("\n" + std::string(2 * 26, ' ') + "instr 13 nbarg=0:\n"), std::string::npos) << dump;
}

TEST(ScriptCompile, HeaderProperties)
{
  struct Case {
    const char *name, *script, *want;
  } cases[] = {
      {"sizes, title, icon, font",
       "WindowTitle {T}\nWindowSize 10 20\nWindowPosition 3 4\nIcon a.png\nFont \"x y\" z\n",
       "header x=3 y=4 width=10 height=20 colorset=-1 title={T} font={x y} icon={a.png} fore=none back=none "
       "shadow=none hilight=none\n"},
      {"a colorset after a colour wins", "ForeColor {red}\nColorset 3\n",
       "header x=-1 y=-1 width=0 height=0 colorset=3 title=none font=none icon=none fore={red} back=none "
       "shadow=none hilight=none\n"},
      {"a colour after a colorset cancels it", "Colorset 3\nHilightColor {red}\nShadowColor {s}\nBackColor {b}\n",
       "header x=-1 y=-1 width=0 height=0 colorset=-1 title=none font=none icon=none fore=none back={b} "
       "shadow={s} hilight={red}\n"},
      {"the last value wins; shared keywords", "WindowTitle {a}\nWindowTitle {b}\nChangeIcon i\nFont\n",
       "header x=-1 y=-1 width=0 height=0 colorset=-1 title={b} font=none icon={i} fore=none back=none "
       "shadow=none hilight=none\n"},
  };
  for (const Case &c : cases) {
    TqsResult r = run_tqs("--dump", c.script);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.want) << c.name;
  }
}

// A colorset number the library refuses counts as none.
TEST(ScriptCompile, RefusedColorsetIsNone)
{
  // 10000 is refused and 9999 is accepted, so the two stand on either side of the limit. The
  // refused number is tried both in the header and in a widget, as each has a colorset of its own.
  // The script still compiles with status 0.
  TqsResult r = run_tqs("--dump", "Colorset 10000\nWidget 1\nProperty\nType B\nPosition 0 0\nColorset 10000\n"
                                  "End\nWidget 2\nProperty\nType B\nPosition 0 0\nColorset 9999\nEnd\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("header x=-1 y=-1 width=0 height=0 colorset=-1 "), std::string::npos);
  EXPECT_NE(r.out.find("widget 0 id=1 x=0 y=0 width=0 height=0 value=0 min=0 max=0 colorset=-1 "), std::string::npos);
  EXPECT_NE(r.out.find("widget 1 id=2 x=0 y=0 width=0 height=0 value=0 min=0 max=0 colorset=9999 "), std::string::npos);
}

TEST(ScriptCompile, WidgetDeclarations)
{
  // The widget ids 7, 3 and 4 are out of order on purpose of the check: widgets are dumped by
  // position in the script, and the id is kept as a plain value. Cases likewise stay in script
  // order.
  TqsResult r = run_tqs("--dump",
                        "Widget 7\nProperty\nType ItemDraw\nChangePosition 10 20\nSize 30 40\nValue 5\nMinValue -1\n"
                        "MaxValue 9\nTitle {t}\nSwallowExec {xterm}\nIcon i.png\nForeColor {f}\nColorset 2\n"
                        "Font fixed\nFlags Hidden NoReliefString NoFocus Right Center\nEnd\n"
                        "Widget 3\nProperty\nPosition 0 0\nType PushButton\nForeColor {f}\nMain\nCase message of\nEnd\n"
                        "Widget 4\nProperty\nPosition 0 0\nType PushButton\nMain\nCase message of\n"
                        "SingleClic :\nBegin\nEnd\n-5 :\nBegin\nQuit\nEnd\nDoubleClic :\nBegin\nEnd\n1 :\nBegin\nEnd\n"
                        "End\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // As with nbinstr, the number after "cases" is the index of the last one: 3 for four cases. A
  // widget without Main and one whose Main has no case both give "-1 noblocks". SingleClic and
  // DoubleClic appear as -1 and -2, the same values that a block encodes as 199999 and 199998.
  EXPECT_EQ(widget_lines(r.out),
            "widget 0 id=7 x=10 y=20 width=30 height=40 value=5 min=-1 max=9 colorset=2 flags=1,1,1,1,0 type={ItemDraw} "
            "title={t} swallow={xterm} icon={i.png} font={fixed} fore={f} back=none shadow=none hilight=none\n"
            "cases -1 noblocks\n"
            "widget 1 id=3 x=0 y=0 width=0 height=0 value=0 min=0 max=0 colorset=-1 flags=0,0,0,0,0 type={PushButton} "
            "title=none swallow=none icon=none font=none fore={f} back=none shadow=none hilight=none\n"
            "cases -1 noblocks\n"
            "widget 2 id=4 x=0 y=0 width=0 height=0 value=0 min=0 max=0 colorset=-1 flags=0,0,0,0,0 type={PushButton} "
            "title=none swallow=none icon=none font=none fore=none back=none shadow=none hilight=none\n"
            "cases 3\ncase -1\n  block nbinstr=-1\ncase -5\n  block nbinstr=0\n    instr 13 nbarg=0:\n"
            "case -2\n  block nbinstr=-1\ncase 1\n  block nbinstr=-1\n");
}
