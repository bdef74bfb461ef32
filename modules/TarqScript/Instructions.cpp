// Interpreter of compiled scripts: decodes argument codes, runs blocks, assignment, conditions, loops, functions.
#include "Instructions.h"

#include "safemalloc.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

ScriptComHandler TabCom[29];
ScriptFuncHandler TabFunc[27];
ScriptCompHandler TabComp[7];

namespace {

const int max_block_nesting = 1000;
int exec_depth;
bool depth_warned;
bool stopping; // the host's step hook asked to end the running blocks

bool keep_going()
{
  if (stopping)
    return false;
  if (script_host && script_host->step && !script_host->step())
    stopping = true;
  return !stopping;
}

// Decodes the next argument of a function: the cursor moves onto it first.
char *next_arg(int *Ix, int64_t *TabArg)
{
  ++*Ix;
  return CalcArg(TabArg, Ix);
}

int next_number(int *Ix, int64_t *TabArg)
{
  char *s = next_arg(Ix, TabArg);
  int n = ScriptNumber(s);
  free(s);
  return n;
}

char *trimmed_copy(const char *s)
{
  while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
    s++;
  size_t n = strcspn(s, "\n");
  while (n > 0 && (s[n - 1] == ' ' || (s[n - 1] >= '\t' && s[n - 1] <= '\r')))
    n--;
  char *out = (char *)safemalloc((int)n + 1);
  memcpy(out, s, n);
  out[n] = 0;
  return out;
}

void set_variable(int64_t index, const char *value) { TabVVar[(size_t)index] = value; }

// --- Commands of the interpreter itself.

void SetVar(int NbArg, int64_t *TabArg)
{
  std::string value;
  for (int i = 1; i < NbArg; i++) {
    char *s = CalcArg(TabArg, &i);
    value += s;
    free(s);
  }
  set_variable(TabArg[0], value.c_str());
}

void IfThen(int NbArg, int64_t *TabArg)
{
  char *ops[2] = {nullptr, nullptr};
  int nops = 0, k = 0;
  for (int i = 0; i < NbArg - 2; i++) {
    if (TabArg[i] < -200000) {
      k = (int)(TabArg[i] - COMPARISON_BASE);
      continue;
    }
    char *s = CalcArg(TabArg, &i);
    if (nops < 2)
      ops[nops++] = s;
    else
      free(s);
  }
  if (TabComp[k](ops[0], ops[1]))
    ExecBloc(code_block(TabArg[NbArg - 2]));
  else
    ExecBloc(code_block(TabArg[NbArg - 1]));
  free(ops[0]);
  free(ops[1]);
}

void Loop(int NbArg, int64_t *TabArg)
{
  int i = 1;
  char *first = CalcArg(TabArg, &i);
  i++;
  char *last = CalcArg(TabArg, &i);
  // The bounds are read once; a 64-bit counter ends even at the largest end value.
  long long start = ScriptNumber(first), end = ScriptNumber(last);
  free(first);
  free(last);
  Bloc *body = code_block(TabArg[NbArg - 1]);
  for (long long c = start; c <= end && keep_going(); c++) {
    set_variable(TabArg[0], std::to_string(c).c_str());
    ExecBloc(body);
  }
}

void While(int NbArg, int64_t *TabArg)
{
  Bloc *body = code_block(TabArg[NbArg - 1]);
  for (;;) {
    if (!keep_going())
      return;
    int i = 0;
    char *a = CalcArg(TabArg, &i);
    i++;
    char *op = CalcArg(TabArg, &i);
    i++;
    char *b = CalcArg(TabArg, &i);
    int k = ScriptNumber(op);
    int result = TabComp[k](a, b);
    if (result)
      ExecBloc(body);
    free(a);
    free(op);
    free(b);
    if (!result)
      return;
  }
}

// --- Comparisons.

int Inf(const char *a, const char *b) { return ScriptNumber(a) < ScriptNumber(b); }
int InfEq(const char *a, const char *b) { return ScriptNumber(a) <= ScriptNumber(b); }
int Equal(const char *a, const char *b) { return strcmp(a, b) == 0; }
int SupEq(const char *a, const char *b) { return ScriptNumber(a) >= ScriptNumber(b); }
int Sup(const char *a, const char *b) { return ScriptNumber(a) > ScriptNumber(b); }
int Diff(const char *a, const char *b) { return strcmp(a, b) != 0; }

// --- Functions.

char *widget_missing(const char *function, int id)
{
  fprintf(stderr, "[%s][%s]: <<WARNING>> Widget %d doesn't exist\n", ScriptName, function, id);
  return safestrdup("");
}

char *widget_value(int *Ix, int64_t *TabArg, int which, const char *function)
{
  int id = next_number(Ix, TabArg);
  int v;
  if (!script_host || !script_host->widget_value || !script_host->widget_value(id, which, &v))
    return widget_missing(function, id);
  return ScriptNumberText(v);
}

char *FuncGetValue(int *Ix, int64_t *TabArg) { return widget_value(Ix, TabArg, 0, "GetValue"); }
char *FuncGetMinValue(int *Ix, int64_t *TabArg) { return widget_value(Ix, TabArg, 1, "GetMinValue"); }
char *FuncGetMaxValue(int *Ix, int64_t *TabArg) { return widget_value(Ix, TabArg, 2, "GetMaxValue"); }

char *FuncGetTitle(int *Ix, int64_t *TabArg)
{
  int id = next_number(Ix, TabArg);
  const char *title = nullptr;
  if (!script_host || !script_host->widget_title || !script_host->widget_title(id, &title))
    return widget_missing("GetTitle", id);
  return safestrdup(title ? title : "");
}

char *widget_colour(int *Ix, int64_t *TabArg, int entry, const char *function)
{
  int id = next_number(Ix, TabArg);
  unsigned char rgb[3];
  if (!script_host || !script_host->widget_colour || !script_host->widget_colour(id, entry, rgb))
    return widget_missing(function, id);
  char buf[8];
  snprintf(buf, sizeof(buf), "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return safestrdup(buf);
}

char *FuncGetFore(int *Ix, int64_t *TabArg) { return widget_colour(Ix, TabArg, 1, "GetFore"); }
char *FuncGetBack(int *Ix, int64_t *TabArg) { return widget_colour(Ix, TabArg, 0, "GetBack"); }
char *FuncGetHili(int *Ix, int64_t *TabArg) { return widget_colour(Ix, TabArg, 3, "GetHilight"); }
char *FuncGetShad(int *Ix, int64_t *TabArg) { return widget_colour(Ix, TabArg, 2, "GetShadow"); }

char *FuncNumToHex(int *Ix, int64_t *TabArg)
{
  int value = next_number(Ix, TabArg);
  int width = next_number(Ix, TabArg);
  char buf[16];
  snprintf(buf, sizeof(buf), "%X", (unsigned)value);
  std::string out = buf;
  if (width > 0 && out.size() < (size_t)width)
    out.insert(0, (size_t)width - out.size(), '0');
  return safestrdup(out.c_str());
}

char *FuncHexToNum(int *Ix, int64_t *TabArg)
{
  char *s = next_arg(Ix, TabArg);
  const char *p = s[0] == '#' ? s + 1 : s;
  unsigned long v = strtoul(p, nullptr, 16);
  free(s);
  return ScriptNumberText((int32_t)(uint32_t)v);
}

char *FuncAdd(int *Ix, int64_t *TabArg)
{
  uint32_t a = (uint32_t)next_number(Ix, TabArg);
  uint32_t b = (uint32_t)next_number(Ix, TabArg);
  return ScriptNumberText((int32_t)(a + b));
}

char *FuncMult(int *Ix, int64_t *TabArg)
{
  uint32_t a = (uint32_t)next_number(Ix, TabArg);
  uint32_t b = (uint32_t)next_number(Ix, TabArg);
  return ScriptNumberText((int32_t)(a * b));
}

// Division by 0 yields 0; the one quotient that does not fit, INT_MIN / -1, wraps to INT_MIN.
char *FuncDiv(int *Ix, int64_t *TabArg)
{
  int a = next_number(Ix, TabArg);
  int b = next_number(Ix, TabArg);
  if (b == 0)
    return ScriptNumberText(0);
  if (a == INT_MIN && b == -1)
    return ScriptNumberText(INT_MIN);
  return ScriptNumberText(a / b);
}

char *RemainderOfDiv(int *Ix, int64_t *TabArg)
{
  int a = next_number(Ix, TabArg);
  int b = next_number(Ix, TabArg);
  if (b == 0 || b == -1)
    return ScriptNumberText(0);
  return ScriptNumberText(a % b);
}

char *FuncStrCopy(int *Ix, int64_t *TabArg)
{
  char *s = next_arg(Ix, TabArg);
  int first = next_number(Ix, TabArg);
  int last = next_number(Ix, TabArg);
  if (first < 1)
    first = 1;
  if (last < 1)
    last = 1;
  size_t len = strlen(s);
  std::string out;
  if (first <= last && (size_t)first <= len) {
    size_t end = (size_t)last > len ? len : (size_t)last;
    out.assign(s + first - 1, end - (size_t)first + 1);
  }
  free(s);
  return safestrdup(out.c_str());
}

char *GetTime(int *, int64_t *) { return ScriptNumberText((long long)time(nullptr)); }

char *GetScriptArg(int *Ix, int64_t *TabArg)
{
  int n = next_number(Ix, TabArg);
  const char *arg = nullptr;
  if (n >= 0 && n <= 19 && script_host && script_host->script_argument)
    arg = script_host->script_argument(n);
  return safestrdup(arg ? arg : "");
}

char *FuncGetPid(int *, int64_t *) { return ScriptNumberText((long long)getpid()); }

// Fields of four length characters and that many data characters. The scan ends at field n, at a negative
// length, or when fewer than four characters are left.
char *FuncParse(int *Ix, int64_t *TabArg)
{
  char *s = next_arg(Ix, TabArg);
  int n = next_number(Ix, TabArg);
  long long len = (long long)strlen(s), p = 0, field_len = 0;
  bool found = false;
  for (int counter = 1; p < len && len - p >= 4; counter++) {
    char digits[5];
    memcpy(digits, s + p, 4);
    digits[4] = 0;
    field_len = ScriptNumber(digits);
    if (field_len < 0)
      break;
    if (counter == n) {
      found = true;
      break;
    }
    p += 4 + field_len;
  }
  char *out;
  if (found && field_len > 0 && p + 4 + field_len <= len) {
    out = (char *)safemalloc((int)field_len + 1);
    memcpy(out, s + p + 4, (size_t)field_len);
    out[field_len] = 0;
  } else {
    out = safestrdup("");
  }
  free(s);
  return out;
}

char *FuncGetLastString(int *, int64_t *)
{
  const char *s = script_host && script_host->last_string ? script_host->last_string() : nullptr;
  return s ? trimmed_copy(s) : safestrdup("");
}

char *FuncGettext(int *Ix, int64_t *TabArg)
{
  char *s = next_arg(Ix, TabArg);
  const char *t = script_host && script_host->gettext ? script_host->gettext(s) : s;
  char *out = trimmed_copy(t ? t : "");
  free(s);
  return out;
}

// A function the host does not provide: its arguments are decoded and released, its value is empty.
char *ignored_function(int *Ix, int64_t *TabArg)
{
  int k = (int)(TabArg[*Ix] - FUNCTION_BASE);
  for (int i = ScriptFuncArity(k); i > 0; i--)
    free(next_arg(Ix, TabArg));
  return safestrdup("");
}

struct ComRow {
  int code;
  ScriptComHandler handler;
};
const ComRow own_commands[] = {{11, SetVar}, {14, IfThen}, {15, Loop}, {16, While}};

struct FuncRow {
  int code;
  ScriptFuncHandler handler;
};
const FuncRow own_functions[] = {
    {1, FuncGetValue},    {2, FuncGetTitle},     {3, ignored_function},  {4, FuncNumToHex},
    {5, FuncHexToNum},    {6, FuncAdd},          {7, FuncMult},          {8, FuncDiv},
    {9, FuncStrCopy},     {10, ignored_function}, {11, ignored_function}, {12, ignored_function},
    {13, RemainderOfDiv}, {14, GetTime},         {15, GetScriptArg},     {16, FuncGetFore},
    {17, FuncGetBack},    {18, FuncGetHili},     {19, FuncGetShad},      {20, FuncGetMinValue},
    {21, FuncGetMaxValue}, {22, FuncGetPid},     {23, ignored_function}, {24, FuncParse},
    {25, FuncGetLastString}, {26, FuncGettext},
};

struct CompRow {
  int code;
  ScriptCompHandler handler;
};
const CompRow comparisons[] = {{1, Inf}, {2, InfEq}, {3, Equal}, {4, SupEq}, {5, Sup}, {6, Diff}};

void no_command(int, int64_t *) {}

} // namespace

int ScriptNumber(const char *text)
{
  const unsigned char *p = (const unsigned char *)text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    p++;
  bool neg = false;
  if (*p == '+' || *p == '-')
    neg = *p++ == '-';
  uint32_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    v = v * 10 + (uint32_t)(*p - '0');
  return (int32_t)(neg ? 0u - v : v);
}

char *ScriptNumberText(long long n) { return safestrdup(std::to_string(n).c_str()); }

void InitCom(void)
{
  for (int i = 0; i < 29; i++)
    TabCom[i] = (i == 0 || i == 20) ? nullptr : no_command;
  for (const ComRow &r : own_commands)
    TabCom[r.code] = r.handler;
  for (const FuncRow &r : own_functions)
    TabFunc[r.code] = r.handler;
  for (const CompRow &r : comparisons)
    TabComp[r.code] = r.handler;
  if (!script_host)
    return;
  for (int i = 0; i < script_host->ncommands; i++) {
    int c = script_host->commands[i].code;
    if (c > 0 && c < 29 && c != 20 && c != 11 && (c < 14 || c > 16))
      TabCom[c] = script_host->commands[i].handler;
  }
  for (int i = 0; i < script_host->nfunctions; i++) {
    int c = script_host->functions[i].code;
    if (c == 3 || c == 10 || c == 11 || c == 12 || c == 23)
      TabFunc[c] = script_host->functions[i].handler;
  }
}

char *CalcArg(int64_t *TabArg, int *Ix)
{
  int64_t c = TabArg[*Ix];
  if (c > 100000)
    return ScriptNumberText((int32_t)((uint32_t)(uint64_t)c - (uint32_t)NUMBER_BASE));
  if (c < -200000)
    return ScriptNumberText(c - COMPARISON_BASE);
  if (c < -100000)
    return TabFunc[c - FUNCTION_BASE](Ix, TabArg);
  return safestrdup(TabVVar[(size_t)c].c_str());
}

void ExecBloc(Bloc *bloc)
{
  if (!bloc)
    return;
  if (exec_depth >= max_block_nesting) {
    if (!depth_warned)
      fprintf(stderr, "[%s][ExecBloc]: <<WARNING>> blocks nested too deep\n", ScriptName);
    depth_warned = true;
    return;
  }
  exec_depth++;
  for (int i = 0; i <= bloc->NbInstr && keep_going(); i++) {
    Instr &in = bloc->TabInstr[i];
    TabCom[in.Type](in.NbArg, in.TabArg);
  }
  if (--exec_depth == 0)
    depth_warned = stopping = false;
}
