// Interpreter of compiled scripts: dispatch tables, argument decoding, Set, If, For, While, comparisons, functions.
#pragma once

#include "script.h"

typedef int (*ScriptCompHandler)(const char *a, const char *b);

extern ScriptComHandler TabCom[29];
extern ScriptFuncHandler TabFunc[27];
extern ScriptCompHandler TabComp[7];

// Fills the three tables: the interpreter's own commands and functions, then the host's rows.
void InitCom(void);
// Decodes the argument code at *Ix into a new text the caller releases; a function call moves *Ix onto the
// last code it consumed.
char *CalcArg(int64_t *TabArg, int *Ix);
// Runs the instructions of a block in order (none for a null block). Blocks nested more than 1000 deep are
// skipped with a warning, once for each outermost block.
void ExecBloc(Bloc *bloc);
// Reads a text as a number: white space, an optional sign, decimal digits; 0 without digits.
int ScriptNumber(const char *text);
// A new text with the decimal form of n.
char *ScriptNumberText(long long n);
