// Simple built-in commands and the global options.
#pragma once

#include <string>

#include "functions.h"

struct TarqDecor;

// Runs a command line while decor is the decor being defined.
// Rebuilds the shared graphics contexts from the default font and colours (or the default colorset).
void ApplyDefaultFontAndColors(void);
void AddToDecor(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, struct TarqDecor *decor);

// Entries of the default animation curve.
#define ANIMATION_CURVE_SIZE 32
// The default pause between the steps of an animated move (ms) and its curve: the fractions of the way
// for each step, up to and including the first 1.0. Set by SetAnimation.
extern int cmsDelayDefault;
extern float rgpctMovementDefault[ANIMATION_CURVE_SIZE];

// The command ("Style" or "BugOpts") and its argument text that replace a GlobalOpts option (matched
// without regard to case); false for an unknown option.
bool global_option_replacement(const char *option, std::string *command, std::string *text);
