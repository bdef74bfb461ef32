// Fuzz target: bytes compiled as a script, checked for well-formed codes, then run over the headless host.
#include "headless_host.h"

#include "Instructions.h"
#include "script.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>

// Supplied by the libFuzzer runtime. LLVMFuzzerCustomMutator falls back on it for whatever it does
// not handle itself.
extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t max_size);

namespace {

// Instructions and loop passes one input may run, and the longest text a variable may reach: endless loops,
// signal chains and texts that double at every pass stop there.
const long work_budget = 20000;
// Applies to each variable on its own, not to their sum. It is tested between steps, so one
// instruction can still carry a text past it before the run stops.
const size_t text_budget = 4096;
// Set once per input in LLVMFuzzerTestOneInput and counted down by step, so the three blocks of a
// script share one budget.
long work_left;

// The host's hook during a run: 1 lets the script go on, 0 stops it.
int step(void)
{
  // With a budget of 20000, the 20000th call brings the count to 0 and still passes; the next one
  // makes it -1 and stops.
  if (--work_left < 0)
    return 0;
  for (const std::string &v : TabVVar)
    if (v.size() > text_budget)
      return 0;
  return 1;
}

// NumToHex fills its text to the width it is given, up to 2 GB: wider requests yield the empty text here.
ScriptFuncHandler num_to_hex;
// Stands in for the real handler in TabFunc. It evaluates both arguments on a copy of the index to
// learn the width, then either hands over to the real handler or skips the call.
char *bounded_num_to_hex(int *Ix, int64_t *TabArg)
{
  int at = *Ix;
  ++at;
  free(CalcArg(TabArg, &at));
  ++at;
  char *width = CalcArg(TabArg, &at);
  // A width of exactly 4096 still goes to the real handler; 4097 does not.
  bool wide = ScriptNumber(width) > (int)text_budget;
  free(width);
  // *Ix has not moved yet, so the real handler starts at its own first argument and evaluates both
  // again.
  if (!wide)
    return num_to_hex(Ix, TabArg);
  *Ix = at;
  // A heap copy, like the texts from CalcArg that are freed above; a literal could not be freed.
  return strdup("");
}

const char *const dictionary[] = {
    "\nWidget ", "\nProperty\n", "\nMain\n", "\nCase message of\n", "\nEnd\n", "\nBegin\n", "\nInit\n",
    "\nPeriodicTasks\n", "\nQuitFunc\n", "\nType ", "\nPosition ", "\nSize ", "\nTitle ", "\nLocaleTitle ",
    "\nValue ", "\nMinValue ", "\nMaxValue ", "\nFlags ", "\nFont ", "\nIcon ", "\nColorset ",
    "\nForeColor ", "\nBackColor ", "\nShadowColor ", "\nHilightColor ", "\nSwallowExec ", "\nWindowTitle ",
    "\nWindowLocaleTitle ", "\nWindowSize ", "\nWindowPosition ", "\nUseGettext ", "\nDo ", "\nSet ",
    "\nIf ", "\nFor ", "\nWhile ", "\nSendSignal ", "\nQuit", "\nKey ", "\nHideWidget ", "\nShowWidget ",
    "\nChangeValue ", "\nChangeMaxValue ", "\nChangeMinValue ", "\nChangePosition ", "\nChangeSize ",
    "\nChangeTitle ", "\nChangeLocaleTitle ", "\nChangeIcon ", "\nChangeFont ", "\nChangeForeColor ",
    "\nChangeBackColor ", "\nChangeColorset ", "\nWarpPointer ", "\nWriteToFile ", "\nSendToScript ",
    "\nChangeWindowTitle ", "\nChangeWindowTitleFromArg ", "\nSingleClic", "\nDoubleClic",
    " Then", " Else", " To ", " Do", " Hidden", " NoFocus", " NoReliefString", " Center", " Left", " Right",
    "(GetValue ", "(GetTitle ", "(GetOutput ", "(NumToHex ", "(HexToNum ", "(Add ", "(Mult ", "(Div ",
    "(StrCopy ", "(LaunchScript ", "(GetScriptFather)", "(ReceivFromScript ", "(RemainderOfDiv ",
    "(GetTime)", "(GetScriptArgument ", "(GetFore ", "(GetBack ", "(GetHilight ", "(GetShadow ",
    "(GetMinValue ", "(GetMaxValue ", "(GetPid)", "(SendMsgAndGet ", "(Parse ", "(LastString)",
    "(Gettext ", "(", ")", "{", "}", ":", "=", "<", "<=", "==", ">=", ">", "<>", "$", "$$", "$a", "#",
    "-99999", "-100000", "-150000", "2147483648", "\r\n", "" /* a NUL byte */,
};
const int dictionary_size = (int)(sizeof(dictionary) / sizeof(dictionary[0]));

// Well-formed scripts: widgets with cases, nested If, For and While, nested calls, long lists.
struct Generator {
  // The standard fixes this engine's sequence, so a seed gives the same picks with any library.
  std::mt19937 rng;
  std::string out;
  int max_id = 1;

  explicit Generator(unsigned seed) : rng(seed) {}
  // Yields 0 to n - 1; n must be above zero, as it is the divisor.
  int pick(int n) { return (int)(rng() % (unsigned)n); }

  std::string number()
  {
    static const char *const edge[] = {"0", "-1", "-99999", "2147483647", "007", "-", "+", "1000", "65536"};
    // Two times in three a small number from -2 to 9, otherwise an edge case, some of which are no
    // proper numbers.
    return pick(3) ? std::to_string(pick(12) - 2) : edge[pick(9)];
  }
  // Only $a to $e, so that separate instructions often meet on the same variable.
  std::string variable() { return "$" + std::string(1, (char)('a' + pick(5))); }
  std::string text() { return "{" + std::string(pick(3) ? "t" : "") + std::to_string(pick(100)) + "}"; }

  std::string call(int depth)
  {
    static const char *const names[] = {"GetValue", "GetTitle", "GetOutput", "NumToHex", "HexToNum", "Add",
                                        "Mult", "Div", "StrCopy", "LaunchScript", "GetScriptFather",
                                        "ReceivFromScript", "RemainderOfDiv", "GetTime", "GetScriptArgument",
                                        "GetFore", "GetBack", "GetHilight", "GetShadow", "GetMinValue",
                                        "GetMaxValue", "GetPid", "SendMsgAndGet", "Parse", "LastString",
                                        "Gettext"};
    // Runs parallel to names, one letter per argument: entry 2 is GetOutput with "tnn", which may
    // give "(GetOutput {t5} 3 $a)". A new function needs an entry at the same place in both, and
    // pick(26) raised.
    static const char *const kinds[] = {"n", "n", "tnn", "nn", "t", "nn", "nn", "nn", "tnn", "t", "", "n", "nn",
                                        "", "n", "n", "n", "n", "n", "n", "n", "", "ttn", "tn", "", "t"};
    int f = pick(26);
    std::string s = std::string("(") + names[f];
    for (const char *k = kinds[f]; *k; k++)
      s += " " + arg(*k, depth + 1);
    return s + ")";
  }

  std::string arg(char kind, int depth)
  {
    // Calls are drawn only below depth 5, and call passes depth + 1 on, so at most five calls nest
    // and the recursion ends. A variable or a call may take the place of any kind.
    int r = pick(depth < 5 ? 4 : 3);
    if (r == 3)
      return call(depth);
    if (r == 2)
      return variable();
    switch (kind) {
    case 'n': return number();
    case 'w': return "w" + std::to_string(pick(10));
    case 't': return text();
    default: return pick(2) ? number() : text();
    }
  }

  std::string list()
  {
    std::string s;
    // Three times in four 0 to 3 items, otherwise 0 to 39. An empty list is possible and leaves
    // the instruction without arguments.
    for (int n = pick(4) ? pick(4) : pick(40); n > 0; n--)
      s += " " + arg('a', 0);
    return s;
  }

  std::string op()
  {
    static const char *const ops[] = {"<", "<=", "==", ">=", ">", "<>"};
    return ops[pick(6)];
  }

  void body(int depth)
  {
    if (pick(2)) {
      out += "Begin\n";
      instructions(depth);
      out += "End\n";
    } else {
      // A bare body may not be an If: an Else after it could then belong to either of two Ifs.
      instruction(depth, false);
    }
  }

  void instruction(int depth, bool if_allowed)
  {
    // From depth 12 on only the eight simple instructions are left, which ends the nesting of
    // blocks.
    int r = pick(depth < 12 ? 12 : 8);
    switch (r) {
    case 0: out += "Do" + list() + "\n"; return;
    case 1: out += "Set " + variable() + " =" + list() + "\n"; return;
    case 2: out += "SendSignal " + arg('n', 0) + " " + arg('n', 0) + "\n"; return;
    case 3: out += "ChangeValue " + arg('n', 0) + " " + arg('n', 0) + "\n"; return;
    case 4: out += "Key " + arg('w', 0) + " " + arg('w', 0) + " " + arg('n', 0) + " " + arg('n', 0) + list() + "\n";
      return;
    case 5: out += "ChangeTitle " + arg('n', 0) + " " + arg('t', 0) + "\n"; return;
    case 6: out += "Quit\n"; return;
    case 7: out += "WriteToFile " + arg('w', 0) + list() + "\n"; return;
    case 8:
    case 9:
      // Without if_allowed, 8 and 9 become a For, so a For is then three times as likely.
      if (if_allowed) {
        out += "If " + arg('a', 0) + " " + op() + " " + arg('a', 0) + " Then\n";
        body(depth + 1);
        if (pick(2)) {
          out += "Else\n";
          body(depth + 1);
        }
        return;
      }
      [[fallthrough]];
    case 10:
      out += "For " + variable() + " = " + arg('a', 0) + " To " + arg('a', 0) + " Do\n";
      body(depth + 1);
      return;
    default:
      out += "While " + arg('a', 0) + " " + op() + " " + arg('a', 0) + " Do\n";
      body(depth + 1);
      return;
    }
  }

  void instructions(int depth)
  {
    for (int n = pick(4); n > 0; n--)
      instruction(depth, true);
  }

  std::string script()
  {
    if (pick(2))
      out += "WindowTitle " + text() + "\nWindowSize 100 100\n";
    if (pick(2))
      out += "Colorset " + std::to_string(pick(3)) + "\n";
    for (const char *b : {"Init", "PeriodicTasks", "QuitFunc"})
      if (pick(2)) {
        out += std::string(b) + "\nBegin\n";
        instructions(0);
        out += "End\n";
      }
    for (int w = pick(4); w > 0; w--) {
      // Ids count up from 1, so no two widgets of a script share one.
      out += "Widget " + std::to_string(max_id++) + "\nProperty\nType PushButton\nPosition 0 0\n";
      if (pick(2))
        out += "Title " + text() + "\nValue " + number() + "\n";
      if (pick(3) == 0) {
        out += "End\n";
        continue;
      }
      out += "Main\nCase message of\n";
      for (int c = pick(3); c > 0; c--) {
        static const char *const labels[] = {"SingleClic", "DoubleClic", "1", "2", "-1"};
        out += std::string(labels[pick(5)]) + " :\nBegin\n";
        instructions(0);
        out += "End\n";
      }
      out += "End\n";
    }
    return out;
  }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // Compile messages, stray characters and Do lines are the script's output, not findings; the sanitizers
  // write their reports straight to the error descriptor.
  stdout = fopen("/dev/null", "w");
  stderr = fopen("/dev/null", "w");
  // Static, because the host is used for inputs long after this function has returned.
  static char arg1[] = "one";
  static char *args[] = {arg1};
  HeadlessHostSetup(nullptr, 1, args);
  headless_host.step = step;
  script_host = &headless_host;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // Only a script that compiled without error must pass the check of its codes. One with errors is
  // still run, as far as it was compiled, unless the result is COMPILE_EXIT.
  int r = CompileScript("fuzz", data, size);
  if (r == COMPILE_OK && CheckCompiledScript() != 0)
    abort();
  if (r != COMPILE_EXIT) {
    work_left = work_budget;
    InitCom();
    // Must follow InitCom and relies on it to put the real handler back in the table: saving the
    // wrapper left by the previous input would make it call itself without end.
    num_to_hex = TabFunc[4];
    TabFunc[4] = bounded_num_to_hex;
    ExecBloc(scriptprop->initbloc);
    ExecBloc(scriptprop->periodictasks);
    ExecBloc(scriptprop->quitfunc);
  }
  // Done for every result, COMPILE_EXIT included, as the next input is compiled in the same
  // process.
  FreeScript();
  return 0;
}

// Of eight choices, one replaces the input with a generated script, two insert a dictionary word
// and five leave it to libFuzzer. The size returned never exceeds max_size on the first two paths.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size, unsigned int seed)
{
  std::mt19937 rng(seed);
  int choice = (int)(rng() % 8);
  if (choice == 0) {
    std::string s = Generator(seed).script();
    // A longer script is cut at max_size, possibly in the middle of a word.
    size_t n = s.size() < max_size ? s.size() : max_size;
    memcpy(data, s.data(), n);
    return n;
  }
  if (choice <= 2) {
    const char *word = dictionary[rng() % (unsigned)dictionary_size];
    size_t len = word[0] ? strlen(word) : 1;
    // A word that does not fit is dropped, and libFuzzer's own mutation is used instead.
    if (size + len <= max_size) {
      size_t at = size ? rng() % (unsigned)(size + 1) : 0;
      // The tail moves first, with memmove as the ranges may overlap. With size 10, at 4 and a
      // word of 3, bytes 4 to 9 go to 7 to 12, the word fills 4 to 6, and 13 is returned.
      memmove(data + at + len, data + at, size - at);
      memcpy(data + at, word, len);
      return size + len;
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}
