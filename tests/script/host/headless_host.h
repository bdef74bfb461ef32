// Test host of the script interpreter: widgets without windows, Do texts written as lines, fixed outside answers.
#pragma once

#include "script.h"

#include <stdio.h>

// Widgets keep their declared title and values; Do writes each joined text as one line on do_out (none when
// null); SendSignal runs the widget's matching case blocks; other commands do nothing; GetOutput,
// ReceivFromScript, SendMsgAndGet and LaunchScript yield "", "No message", "0" and "-1", GetScriptFather "0".
// Argument 0 is "TarqScript", then args.
extern ScriptHost headless_host;
void HeadlessHostSetup(FILE *do_out, int nargs, char **args);
// Runs the Init block, the PeriodicTasks block once and the QuitFunc block of the compiled script.
void HeadlessRun(void);
