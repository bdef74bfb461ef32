// Process commands: starting programs through the shell, quitting and restarting, waiting for a window.
#pragma once

// The shell that Exec runs: "/bin/sh" until ExecUseShell names another.
extern char *exec_shell_name;
