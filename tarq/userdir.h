// The user directory of the window manager: found from TARQ_USERDIR or $HOME/.tarq, created when missing, exported to modules.
#pragma once

// The user directory; NULL until init_user_dir ran.
extern char *tarq_userdir;

// Takes TARQ_USERDIR from the environment, or else home_dir + "/.tarq" (exported as
// TARQ_USERDIR); creates the directory when it does not exist (mode 0700: it holds
// state files and the console socket) and reports one that is not writable.
// Returns tarq_userdir.
const char *init_user_dir(const char *home_dir);
