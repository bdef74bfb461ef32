// Compiled script: window header, widget declarations, case tables, instruction blocks, variables; the compiler.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// One instruction: a command code and its argument codes (nested blocks of If, For, While in the last entries).
struct Instr {
  int Type;
  int64_t *TabArg;
  int NbArg;
};

// A block of instructions, run from 0 to NbInstr (-1 for an empty block).
struct Bloc {
  Instr *TabInstr;
  int NbInstr;
};

// The window header.
struct ScriptProp {
  int x, y, height, width;
  char *titlewin;
  char *forecolor, *backcolor, *shadcolor, *hilicolor;
  int colorset;
  char *font;
  char *icon;
  int usegettext;
  char *localepath;
  Bloc *periodictasks;
  Bloc *initbloc;
  Bloc *quitfunc;
};

// One widget declaration.
struct TabObj {
  int id;
  char *type;
  int x, y;
  int height, width;
  char *title;
  char *swallow;
  char *icon;
  char *forecolor, *backcolor, *shadcolor, *hilicolor;
  int colorset;
  char *font;
  int flags[5];
  int value, value2, value3;
};

// The message cases of one widget.
struct CaseObj {
  int NbCase;
  int *LstCase;
};

// Argument code ranges.
const int64_t NUMBER_BASE = 200000;     // number n is n + 200000
const int64_t FUNCTION_BASE = -150000;  // function k is k - 150000
const int64_t COMPARISON_BASE = -250000; // comparison k is k - 250000
inline int64_t block_code(Bloc *b) { return (int64_t)(intptr_t)b; }
inline Bloc *code_block(int64_t c) { return (Bloc *)(intptr_t)c; }

// What the compiler and the interpreter need from the program that runs them. Every member may be null:
// a missing service does nothing (colorsets are accepted, texts are their own translation).
struct ScriptHost;
typedef void (*ScriptComHandler)(int NbArg, int64_t *TabArg);
typedef char *(*ScriptFuncHandler)(int *Ix, int64_t *TabArg);
struct HostComRow {
  int code;
  ScriptComHandler handler;
};
struct HostFuncRow {
  int code;
  ScriptFuncHandler handler;
};
struct ScriptHost {
  // Compile time.
  int (*alloc_colorset)(int n); // makes colorset n exist; 0 when the library refuses the number
  void (*gettext_init)(void);
  void (*gettext_set_locale_path)(const char *path);
  const char *(*gettext)(const char *text); // the translation, not to be released
  // Run time: the commands other than Set, If, For and While, and the five functions that reach outside the
  // module (GetOutput, LaunchScript, GetScriptFather, ReceivFromScript, SendMsgAndGet); codes without a row
  // do nothing (a function then decodes its arguments and yields the empty text).
  const HostComRow *commands;
  int ncommands;
  const HostFuncRow *functions;
  int nfunctions;
  // Widget fields by script id; each returns 0 when no widget has that id.
  int (*widget_value)(int id, int which, int *value); // which: 0 value, 1 minimum, 2 maximum
  int (*widget_title)(int id, const char **title);
  int (*widget_colour)(int id, int entry, unsigned char rgb[3]); // entry 0 back, 1 fore, 2 shadow, 3 hilight
  const char *(*script_argument)(int n); // argument n (0 to 19), null when empty
  const char *(*last_string)(void);     // the text of the last SendString or CheckBinding, or null
  // Optional: called before each instruction and loop pass; 0 ends the running blocks at once.
  int (*step)(void);
};
extern ScriptHost *script_host;

// Script name used in every message.
extern const char *ScriptName;

// The compiled script (valid after CompileScript until FreeScript).
extern ScriptProp *scriptprop;
extern TabObj *tabobj;       // 1000 records
extern int nbobj;            // index of the last declared widget, -1 for none
extern int TabIdObj[1001];   // widget id -> index, -1 for none
extern CaseObj *TabCObj;     // case tables, NbCaseTables entries
extern Bloc **TabIObj;       // per widget an array of NbCase + 1 blocks, or null
extern int NbCaseTables;     // widgets whose declaration reached Main or End
extern std::vector<std::string> TabNVar; // variable names; empty for text constants
extern std::vector<std::string> TabVVar; // values
extern int NbVar;            // index of the last variable entry, -1 for none

// Compile results.
enum {
  COMPILE_OK = 0,
  COMPILE_SYNTAX_ERROR = 1,
  COMPILE_EXHAUSTED = 2,
  COMPILE_EXIT = 3, // an action found a fatal error (its message printed): the module ends with status 1
};

// Compiles a script held in a byte buffer (NUL bytes included); name is the script name of the messages.
// Frees any script compiled before. Returns one of the results above.
int CompileScript(const char *name, const unsigned char *data, size_t len);
// The parser itself: 0 compiled, 1 syntax error, 2 nesting too deep for the parser; reads yylex.
int yyparse(void);
// Set by an action that ends the compile with a fatal error.
extern int compile_exit;
// Releases every record of the compiled script.
void FreeScript(void);

// Number of arguments function k takes (0 for a code without a function).
int ScriptFuncArity(int k);
// Checks that the argument codes of every instruction decode in exactly NbArg minus its block entries and
// that every variable index lies within the table; returns 0 when all do, else prints the fault.
int CheckCompiledScript(void);

// Compile operations called by the parser.
void InitVarGlob(void);
void InitObjTabCase(int HasMainLoop);
void InitCase(int cond);
void AddLevelBufArg(void);
void AddBufArg(const int64_t *TabLong, int NbLong);
int64_t *Depile(int NbLevelArg, int *s);
void RmLevelBufArg(void);
void AddCom(int Type, int NbLevelArg);
void AddComBloc(int TypeCond, int NbLevelArg, int NbBloc);
void AddVar(const std::string &Name);
void AddConstStr(const std::string &Name);
void AddConstNum(int num, const std::string &text);
void AddFunct(int code, int NbLevelArg);
void EmpilerBloc(void);
void DepilerBloc(int IdBloc);
int yyerror(const char *errmsg);
