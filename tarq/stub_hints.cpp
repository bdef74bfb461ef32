// Stand-in for the session services not built yet: no session manager and no window state file.
#include "screen.h"
#include "stub_common.h"
#include "session.h"

int sm_fd = -1;

void SessionInit(void)
{
	sm_fd = -1;
	STUB_NOT_AVAILABLE_ONCE("SessionInit");
}

void ProcessICEMsgs(void)
{
}

void SetClientID(char *client_id)
{
	(void)client_id;
	STUB_NOT_AVAILABLE_ONCE("SetClientID");
}

void LoadWindowStates(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return;
	}
	STUB_NOT_AVAILABLE_ONCE("LoadWindowStates");
}

void LoadGlobalState(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return;
	}
	STUB_NOT_AVAILABLE_ONCE("LoadGlobalState");
}

void DisableRestoringState(void)
{
}

void RestartInSession(char *filename, Bool is_native, Bool _do_preserve_state)
{
	(void)filename;
	(void)is_native;
	(void)_do_preserve_state;
	STUB_NOT_AVAILABLE_ONCE("RestartInSession");
}

