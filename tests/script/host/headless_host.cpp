// Test host of the script interpreter: widgets without windows, Do texts written as lines, fixed outside answers.
#include "headless_host.h"

#include "Instructions.h"

#include "safemalloc.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Set by HeadlessHostSetup. The argument slots hold the caller's pointers, not copies, so the
// strings must stay valid while a script runs.
FILE *do_out;
const char *args[20];

// Finds a widget by its script id. The range test comes first because the id indexes TabIdObj,
// where a negative entry means that no widget has this id.
TabObj *widget(int id)
{
  if (id < 1 || id > 1000 || TabIdObj[id] < 0)
    return nullptr;
  return &tabobj[TabIdObj[id]];
}

int widget_value(int id, int which, int *value)
{
  TabObj *o = widget(id);
  if (!o)
    return 0;
  *value = which == 0 ? o->value : which == 1 ? o->value2 : o->value3;
  return 1;
}

int widget_title(int id, const char **title)
{
  TabObj *o = widget(id);
  if (!o)
    return 0;
  *title = o->title;
  return 1;
}

int widget_colour(int id, int, unsigned char rgb[3])
{
  if (!widget(id))
    return 0;
  rgb[0] = rgb[1] = rgb[2] = 0;
  return 1;
}

const char *script_argument(int n) { return args[n]; }

void exec_do(int NbArg, int64_t *TabArg)
{
  std::string text;
  for (int i = 0; i < NbArg; i++) {
    // CalcArg moves i to the last element of the operand it evaluated and the loop steps past it,
    // so "sig (GetValue 2)" joins to "sig42". The returned string is the caller's to free.
    char *s = CalcArg(TabArg, &i);
    text += s;
    free(s);
  }
  if (do_out)
    fprintf(do_out, "%s\n", text.c_str());
}

void send_signal(int NbArg, int64_t *TabArg)
{
  (void)NbArg;
  int i = 0;
  char *a = CalcArg(TabArg, &i);
  // CalcArg stops on the last element of the first operand, so one step reaches the second.
  i++;
  char *b = CalcArg(TabArg, &i);
  int id = ScriptNumber(a), msg = ScriptNumber(b);
  free(a);
  free(b);
  if (id < 1 || id > 1000 || TabIdObj[id] < 0 || TabIdObj[id] >= NbCaseTables)
    return;
  int w = TabIdObj[id];
  if (!TabIObj[w])
    return;
  // There is no break: every case with this label runs. The blocks run inside the sending
  // instruction, so a signal sent from a case block nests.
  for (int c = 0; c <= TabCObj[w].NbCase; c++)
    if (TabCObj[w].LstCase[c] == msg)
      ExecBloc(&TabIObj[w][c]);
}

// Decodes the function's arguments, then yields a fixed answer.
char *answer(int *Ix, int64_t *TabArg, const char *text)
{
  int k = (int)(TabArg[*Ix] - FUNCTION_BASE);
  // Evaluating the arguments leaves Ix on the call's last element; without it the caller would
  // take them for further operands.
  for (int n = ScriptFuncArity(k); n > 0; n--) {
    ++*Ix;
    free(CalcArg(TabArg, Ix));
  }
  return safestrdup(text);
}

char *get_output(int *Ix, int64_t *TabArg) { return answer(Ix, TabArg, ""); }
char *launch_script(int *Ix, int64_t *TabArg) { return answer(Ix, TabArg, "-1"); }
char *script_father(int *Ix, int64_t *TabArg) { return answer(Ix, TabArg, "0"); }
char *receive(int *Ix, int64_t *TabArg) { return answer(Ix, TabArg, "No message"); }
char *send_and_get(int *Ix, int64_t *TabArg) { return answer(Ix, TabArg, "0"); }

const HostComRow commands[] = {{1, exec_do}, {12, send_signal}};
const HostFuncRow functions[] = {
    {3, get_output}, {10, launch_script}, {11, script_father}, {12, receive}, {23, send_and_get},
};

} // namespace

ScriptHost headless_host = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    commands,
    (int)(sizeof(commands) / sizeof(commands[0])),
    functions,
    (int)(sizeof(functions) / sizeof(functions[0])),
    widget_value,
    widget_title,
    widget_colour,
    script_argument,
    nullptr,
    nullptr,
};

void HeadlessHostSetup(FILE *out, int nargs, char **argv)
{
  do_out = out;
  // Clearing the slots first drops arguments of an earlier setup. Arguments beyond the nineteenth
  // are ignored.
  for (int i = 0; i < 20; i++)
    args[i] = nullptr;
  args[0] = "TarqScript";
  for (int i = 0; i < nargs && i < 19; i++)
    args[i + 1] = argv[i];
}

void HeadlessRun(void)
{
  InitCom();
  ExecBloc(scriptprop->initbloc);
  ExecBloc(scriptprop->periodictasks);
  ExecBloc(scriptprop->quitfunc);
}
