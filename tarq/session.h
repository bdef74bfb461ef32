// Session management client and the window state file.
#pragma once

#include <X11/Xlib.h>

// Descriptor of the session-manager connection, -1 when none.
extern int sm_fd;

void SessionInit(void);
void ProcessICEMsgs(void);
void SetClientID(char *client_id);
void LoadWindowStates(char *filename);
void LoadGlobalState(char *filename);
void DisableRestoringState(void);
void RestartInSession(char *filename, Bool is_native, Bool _do_preserve_state);
