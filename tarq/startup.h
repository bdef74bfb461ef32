// Start-up of the window manager: the process-wide variables of the start, the command line, usage and version texts.
#pragma once

#include <stdio.h>
#include <sys/types.h>

#include <X11/Xlib.h>

#include "userdir.h"

// The command line, with room for four more entries (a restart appends "-s"); NULL-terminated.
extern char **g_argv;
extern int g_argc;
// The -d value, NULL for the default display.
extern char *display_name;
// Session state file to load at start-up (-restore, or the restart state file).
extern char *state_filename;
// <userdir>/.ts-restart-<HOSTDISPLAY>.
extern char *restart_state_filename;
// $HOME, else the password entry's home directory, else "/".
extern char *home_dir;
// The -f and -c commands in command-line order.
#define MAX_CFG_CMDS 10
extern char *config_commands[MAX_CFG_CMDS];
extern int num_config_commands;
extern int debugging;
extern int debugging_stack_ring;
// 1 while a -f/-c command runs; modules started meanwhile are command-line modules.
extern int DoingCommandLine;
// 1 when this start follows a Restart, until start-up completes.
extern int Restarting;
// The first process, before the per-screen forks.
extern pid_t master_pid;
// The X connection's descriptor.
extern int x_fd;
extern char *Tarq_VersionInfo;
extern char *Tarq_SupportInfo;
extern char *Tarq_LicenseInfo;

// The choices of the command line that main uses itself.
typedef struct
{
	int do_force_single_screen;
	int single_screen_num;
	int replace_wm;
	int visualClass;
	int visualId;
	// colour-limit options, -1 when not given
	int color_limit;
	int strict;
	int allocate;
	int not_dynamic;
	int use_named_table;
} startup_options;

// Makes sure descriptor fd is open (else /dev/null); exits 77 or 88 when it cannot.
void reopen_fd(int fd, const char *mode, FILE *of);
// New string: display_name with the screen part replaced by ".<screen_num>".
char *get_display_name(const char *display_name, int screen_num);
// The short (is_verbose 0) or long usage text, on standard error.
void usage(int is_verbose);
// Builds Tarq_VersionInfo, Tarq_SupportInfo and Tarq_LicenseInfo.
void setVersionInfo(void);
// Exports TARQ_MODULEDIR, finds home_dir, finds or creates the user directory.
void setup_environment(void);
// Parses the options of g_argv into the globals above and *opts. Returns -1 to go
// on, or the exit status after a text was printed (help, version, bad option).
int parse_command_line(int argc, char **argv, startup_options *opts);
