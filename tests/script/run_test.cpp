// Tests of the interpreter through the driver's run: functions, assignment, comparisons, loops, signals.
#include <gtest/gtest.h>

#include "run_helper.h"

#include <string>

namespace {

// Runs an Init block made of the lines and a widget 2 (title "tt", values 42, -3, 99) whose case 7 does
// "Do sig" with its value; returns the Do lines.
std::string run_lines(const std::string &body, const std::vector<std::string> &args = {}, std::string *err = nullptr)
{
  // The body stands between Begin and End, so each of its lines must end with a newline. Widget 2
  // is there for the value functions and for signals.
  TqsResult r = run_tqs("--run",
                        "Init\nBegin\n" + body + "End\nWidget 2\nProperty\nType B\nPosition 0 0\nTitle {tt}\n"
                        "Value 42\nMinValue -3\nMaxValue 99\nMain\nCase message of\n7 :\nBegin\n"
                        "Do sig (GetValue 2)\nEnd\nEnd\n",
                        args);
  EXPECT_EQ(r.status, 0) << r.err;
  // A caller that passes no err expects silence, so any warning fails the test even where the
  // output is right.
  if (err)
    *err = r.err;
  else
    EXPECT_EQ(r.err, "");
  return r.out;
}

} // namespace

// The rows pin the edges of the functions: sums and products wrap at 32 bits, division cuts toward
// zero, dividing by zero gives 0, and positions or fields outside the text give an empty string.
// In the Parse rows each field starts with a four digit length, so field 2 of "0003abc0002de" is
// "de".
TEST(ScriptRun, Functions)
{
  struct Case {
    const char *call, *want;
  } cases[] = {
      {"(Add 2147483647 1)", "-2147483648"},
      {"(Mult 65536 65536)", "0"},
      {"(Div -7 2)", "-3"},
      {"(RemainderOfDiv -7 2)", "-1"},
      {"(RemainderOfDiv 7 -2)", "1"},
      {"(Div 5 0)", "0"},
      {"(RemainderOfDiv 5 0)", "0"},
      {"(Div $min -1)", "-2147483648"},
      {"(RemainderOfDiv $min -1)", "0"},
      {"(NumToHex 255 4)", "00FF"},
      {"(NumToHex 4096 2)", "1000"},
      {"(NumToHex -1 0)", "FFFFFFFF"},
      {"(HexToNum {0x1A})", "26"},
      {"(HexToNum {zz})", "0"},
      {"(HexToNum {#ff})", "255"},
      {"(HexToNum {FFFFFFFF})", "-1"},
      {"(StrCopy {hello} 0 2)", "he"},
      {"(StrCopy {hello} 4 2)", ""},
      {"(StrCopy {hello} 6 9)", ""},
      {"(StrCopy {abc} 2 10)", "bc"},
      {"(StrCopy {abcdef} 2 4)", "bcd"},
      {"(Parse {0003abc0002de} 2)", "de"},
      {"(Parse {0003abc0002de} 3)", ""},
      {"(Parse {0003abc0002de} 0)", ""},
      {"(Parse {0009abc} 1)", ""},
      {"(Parse {-001abc0002de} 2)", ""},
      {"(Parse {0003abc0002de000} 3)", ""},
      {"(GetScriptArgument 0)", "TarqScript"},
      {"(GetScriptArgument 1)", "one"},
      {"(GetScriptArgument 2)", ""},
      {"(GetScriptArgument 25)", ""},
      {"(GetValue 2) (GetMinValue 2) (GetMaxValue 2) (GetTitle 2)", "42-399tt"},
      {"(GetOutput {echo x} 1 1)", ""},
      {"(ReceivFromScript 1)", "No message"},
      {"(SendMsgAndGet {p} {m} 1)", "0"},
      {"(LaunchScript {s})", "-1"},
      {"(GetScriptFather)", "0"},
      {"(LastString)", ""},
      {"(Gettext {  hi  })", "hi"},
      {"(Add (Add 1 2) (Mult (Add 1 1) 3))", "9"},
      {"-", "0"},
      {"007", "7"},
      {"-99999", "-99999"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run_lines(std::string("Set $min = {-2147483648}\nDo ") + c.call + "\n", {"one"}), std::string(c.want) + "\n") << c.call;
}

TEST(ScriptRun, MissingWidgetWarns)
{
  std::string err;
  // A function asked about a widget that does not exist warns and yields empty text, and the
  // instruction goes on: only the x is left on the line.
  EXPECT_EQ(run_lines("Do (GetValue 3) (GetTitle 4) (GetFore 5) (GetMaxValue 6) x\n", {}, &err), "x\n");
  EXPECT_EQ(err, "[c.tqs][GetValue]: <<WARNING>> Widget 3 doesn't exist\n"
                 "[c.tqs][GetTitle]: <<WARNING>> Widget 4 doesn't exist\n"
                 "[c.tqs][GetFore]: <<WARNING>> Widget 5 doesn't exist\n"
                 "[c.tqs][GetMaxValue]: <<WARNING>> Widget 6 doesn't exist\n");
}

TEST(ScriptRun, AssignmentJoinsWithoutBlanks)
{
  // Set and Do join their operands with nothing between them, and only blanks inside braces
  // survive, as in "12 px". A Set without operands empties the variable, which the brackets make
  // visible.
  EXPECT_EQ(run_lines("Set $a = {a} 1 {b}\nDo $a\nSet $x = x\nSet $x = $x {y}\nDo $x\nSet $x =\nDo [ $x ]\n"
                      "Set $n = 12 { px}\nDo $n\n"),
            "a1b\nxy\n[]\n12 px\n");
}

// Equality compares text while the order operators compare numbers when both sides are numbers. So
// {5} and {05} are unequal, yet both <= and >= hold between them.
TEST(ScriptRun, Comparisons)
{
  struct Case {
    const char *cond;
    bool want;
  } cases[] = {
      {"{5} == {05}", false}, {"{5} <= {05}", true}, {"{5} >= {05}", true},   {"{5} <> {05}", true},
      {"abc < 1", true},      {"{ -7} < -6", true},  {"{12abc} == 12", false}, {"{12abc} > 11", true},
      {"2 > 2", false},       {"a == a", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run_lines(std::string("If ") + c.cond + " Then\nDo yes\nElse\nDo no\n"), c.want ? "yes\n" : "no\n")
        << c.cond;
  // Without Begin the If governs one instruction only, so the second Do runs although the
  // condition is false.
  EXPECT_EQ(run_lines("If 1 == 2 Then\nDo yes\nDo after\n"), "after\n");
}

// A For loop fixes its bounds and its passes before the first one, so changes the body makes to
// the variable or the bound do not alter the count. The last row would never end if the counter
// were stepped past 2147483647 and wrapped.
TEST(ScriptRun, Loops)
{
  struct Case {
    const char *name, *body, *want;
  } cases[] = {
      {"4 to 3 never runs and leaves the variable", "Set $i = x\nFor $i = 4 To 3 Do\nDo never\nDo $i\n", "x\n"},
      {"3 to 3 runs once", "For $i = 3 To 3 Do\nDo $i\n", "3\n"},
      {"the body's assignment does not change the passes",
       "For $i = 1 To 3 Do\nBegin\nDo $i\nSet $i = 10\nEnd\nDo $i\n", "1\n2\n3\n10\n"},
      {"the bounds are read once", "Set $e = 3\nFor $i = 1 To $e Do\nBegin\nSet $e = 1\nDo $i\nEnd\n",
       "1\n2\n3\n"},
      {"While tests again before each pass",
       "Set $w = 0\nWhile $w < 3 Do\nBegin\nSet $w = (Add $w 1)\nDo $w\nEnd\nDo end $w\n", "1\n2\n3\nend3\n"},
      {"a loop up to the largest number ends", "For $i = 2147483646 To 2147483647 Do\nDo $i\n",
       "2147483646\n2147483647\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run_lines(c.body), c.want) << c.name;
}

TEST(ScriptRun, SignalsRunCaseBlocks)
{
  // Only the first signal finds a block. Widget 2 has no case 8 and widget 9 does not exist, and
  // both are passed over without a message.
  EXPECT_EQ(run_lines("SendSignal 2 7\nSendSignal 2 8\nSendSignal 9 7\n"), "sig42\n");
}

// A signal chain that never ends nests blocks without limit: past 1000 they are skipped with one warning
// for the outermost block, and the script goes on.
TEST(ScriptRun, BlocksNestedTooDeep)
{
  // The block that starts the chain is level 1, which leaves 999 levels for case blocks, each
  // adding 1 to $n. The levels are released as the chain unwinds, so every new signal adds 999
  // again: 999, 1998, 2997.
  TqsResult r = run_tqs("--run", "Init\nBegin\nSet $n = 0\nSendSignal 1 1\nDo $n\nSendSignal 1 1\nDo $n\nEnd\n"
                                 "PeriodicTasks\nBegin\nSendSignal 1 1\nDo $n\nEnd\n"
                                 "Widget 1\nProperty\nType B\nPosition 0 0\nMain\nCase message of\n1 :\nBegin\n"
                                 "Set $n = (Add $n 1)\nSendSignal 1 1\nEnd\nEnd\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "999\n1998\n2997\n");
  // Init sends two chains but warns once, and PeriodicTasks, a new outermost block, warns once
  // more.
  EXPECT_EQ(r.err, "[c.tqs][ExecBloc]: <<WARNING>> blocks nested too deep\n"
                   "[c.tqs][ExecBloc]: <<WARNING>> blocks nested too deep\n");
}

TEST(ScriptRun, MainBlocksRunInOrder)
{
  // A script without Init and PeriodicTasks still runs its QuitFunc.
  TqsResult r = run_tqs("--run", "QuitFunc\nBegin\nDo q\nEnd\n");
  EXPECT_EQ(r.out, "q\n");
  r = run_tqs("--run", "Init\nBegin\nDo i\nQuit\nDo {after quit}\nEnd\nPeriodicTasks\nBegin\nDo p\nEnd\n"
                       "QuitFunc\nBegin\nDo q\nEnd\n");
  // Quit does nothing under the test host, so the rest of Init and the two later blocks still run.
  EXPECT_EQ(r.out, "i\nafter quit\np\nq\n");
}
