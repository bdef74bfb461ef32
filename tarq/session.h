// Session management client and the window state file.
#pragma once

#include <stdio.h>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <X11/Xlib.h>

#include "tarq.h"

// Descriptor of the session-manager connection, -1 when none.
extern int sm_fd;

// ---- The session-manager client. ----

void SessionInit(void);
void ProcessICEMsgs(void);
void SetClientID(char *client_id);
void RestartInSession(char *filename, Bool is_native, Bool _do_preserve_state);
// Ask the session manager for a save (and the end of the session); 1 when asked, 0 when not connected.
int quit_session(void);
int save_session(void);
int save_quit_session(void);
// The session manager's process id from SESSION_MANAGER (digits before the first ','), 0 when none.
int get_sm_pid(void);
// Sends the session properties: five without a state file name, seven with one.
void set_sm_properties(SmcConn sm_conn, char *filename, char hint);
void InstallIOErrorHandler(void);
void MyIoErrorHandler(IceConn ice_conn);

// ---- The window state file. ----

// What a restored window record hands back to window creation.
typedef struct
{
	int shade_dir;
	unsigned do_shade : 1;
	unsigned used_title_dir_for_shading : 1;
	unsigned do_max : 1;
} mwtsm_state_args;

// One saved window record, in file order.
typedef struct _match
{
	unsigned long win;
	char *client_id;
	char *res_name;
	char *res_class;
	char *window_role;
	char *wm_name;
	int wm_command_count;
	char **wm_command;
	int x, y, w, h;
	int icon_x, icon_y;
	int x_max, y_max, w_max, h_max;
	int width_defect_max, height_defect_max;
	int max_x_offset, max_y_offset;
	int desktop;
	int layer;
	int default_layer;
	int placed_by_button;
	int used;
	int gravity;
	unsigned long ewmh_hint_desktop;
	window_flags flags;
} Match;

extern Match *matches;
extern int num_match;
extern int does_file_version_match;
extern int do_preserve_state;
extern int going_to_restart;
extern char *real_state_filename;

// A new empty file "<dir>/.ts-XXXXXX" for a session save (dir from SM_SAVE_DIR, HOME or the password
// entry); its name, to be freed, or NULL. The second form keeps the file open: its descriptor in *ret_fd.
char *get_unique_state_filename(void);
char *get_unique_state_file(int *ret_fd);
// Writes the whole state file; 1 on success. The second form writes into an open descriptor and closes it.
int save_state_file(char *filename);
int save_state_to_fd(int fd);
int SaveVersionInfo(FILE *f);
int SaveWindowStates(FILE *f);
int SaveGlobalState(FILE *f);
void set_real_state_filename(char *filename);
int VerifyVersionInfo(char *filename);
void LoadWindowStates(char *filename);
void LoadGlobalState(char *filename);
void DisableRestoringState(void);
int MatchWinToSM(TarqWindow *ewin, mwtsm_state_args *ret_state_args, initial_window_options_t *win_opts);
int matchWin(TarqWindow *w, Match *m);
char *GetClientID(TarqWindow *fw);
char *GetWindowRole(Window window);
char *unspace_string(const char *str);
char *duplicate(const char *s);
char *get_version_string(void);
// Frees every record read.
void free_window_states(void);
// Set while the restart state file is written: every managed window is recorded (they are matched by id).
extern int do_save_every_window;
