// The X session-management client: connection, session properties, save and die requests, restarts and the session commands.
#include <ctype.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <X11/Xlib.h>

#include "session.h"

#include "add_window.h"
#include "builtin_defaults.h"
#include "builtins.h"
#include "functable.h"
#include "icccm2.h"
#include "misc.h"
#include "module_delivery.h"
#include "quit.h"
#include "screen.h"
#include "startup.h"
#include "virtual.h"

// Keeps the window manager registered with the X session manager as an XSMP client. SessionInit
// opens the connection and sends the first properties; from then on ProcessICEMsgs reads the link,
// and libSM runs the callbacks from inside that call. A local save takes two phases: the first
// callback asks for phase 2, the second writes the state file, sends a restart command that names
// it and answers. sm_conn and sm_fd change together, null and -1 meaning no session, and
// sent_save_done tells whether an answer is still owed.
int sm_fd = -1;

namespace {

SmcConn sm_conn = nullptr;
char *sm_client_id = nullptr;
char *previous_sm_client_id = nullptr;
int sent_save_done = 0;
IceIOErrorHandler prev_handler = nullptr;

// The window manager's own command line without the session and display options, for one screen.
std::vector<std::string> base_command_line()
{
	// On screen 2, "prog -d :1 -s 0 -x" becomes "prog -x -s 2": options that belong to one run are
	// dropped with their values, and the current screen is added at the end. Word 0 is the program
	// and is kept whatever it looks like.
	std::vector<std::string> words;
	for (int i = 0; i < g_argc && g_argv[i] != nullptr; i++)
	{
		const char *w = g_argv[i];
		if (i > 0 && (strcmp(w, "-clientId") == 0 || strcmp(w, "-restore") == 0 || strcmp(w, "-d") == 0))
		{
			if (i + 1 < g_argc && g_argv[i + 1] != nullptr)
			{
				i++;
			}
			continue;
		}
		if (i > 0 && strcmp(w, "-s") == 0)
		{
			// The number after -s is optional, so a next word that starts with '-' is kept as an
			// option of its own.
			if (i + 1 < g_argc && g_argv[i + 1] != nullptr && g_argv[i + 1][0] != '-')
			{
				i++;
			}
			continue;
		}
		words.push_back(w);
	}
	words.push_back("-s");
	words.push_back(std::to_string((int)Scr.screen));
	return words;
}

// The file name as one word for the shell: inside single quotes, each ' written as '\''.
std::string shell_quoted(const char *s)
{
	std::string out = "'";
	for (; *s != '\0'; s++)
	{
		if (*s == '\'')
		{
			out += "'\\''";
		}
		else
		{
			out += *s;
		}
	}
	return out + "'";
}

// One property with its values; the values point into texts that live until the call is made.
struct prop_builder
{
	std::vector<SmProp> props;
	std::vector<std::vector<SmPropValue>> values;

	void add(const char *name, const char *type, const std::vector<const std::string *> &texts)
	{
		std::vector<SmPropValue> v;
		for (const std::string *t : texts)
		{
			v.push_back({(int)t->size(), (SmPointer)t->data()});
		}
		values.push_back(v);
		props.push_back({(char *)name, (char *)type, 0, nullptr});
	}
};

void callback_save_yourself2(SmcConn conn, SmPointer client_data)
{
	(void)client_data;
	// The save was already answered (a cancelled shutdown answers it): one save gets one answer.
	if (sent_save_done)
	{
		return;
	}
	int fd = -1;
	// The file is written through the descriptor that made it, never opened again by name.
	char *filename = get_unique_state_file(&fd);
	int success = (filename != nullptr) ? save_state_to_fd(fd) : 0;
	if (success)
	{
		// The properties go out before the done message, so that the manager already has the new
		// restart command when it counts this save as finished.
		set_sm_properties(conn, filename, SmRestartIfRunning);
		set_real_state_filename(filename);
	}
	free(filename);
	SmcSaveYourselfDone(conn, success ? True : False);
	sent_save_done = 1;
}

void callback_save_yourself(SmcConn conn, SmPointer client_data, int save_style, Bool shutdown,
	int interact_style, Bool fast)
{
	(void)client_data;
	(void)shutdown;
	(void)interact_style;
	(void)fast;
	// A global save concerns data shared with other users of the system; there is none here, so it
	// is answered at once without a file.
	if (save_style == SmSaveGlobal)
	{
		SmcSaveYourselfDone(conn, True);
		sent_save_done = 1;
		return;
	}
	// Phase 2 starts after the other clients have finished their first phase, so the window
	// properties they change while saving are in place when the states are written.
	if (!SmcRequestSaveYourselfPhase2(conn, callback_save_yourself2, nullptr))
	{
		SmcSaveYourselfDone(conn, False);
		sent_save_done = 1;
		return;
	}
	sent_save_done = 0;
}

void callback_die(SmcConn conn, SmPointer client_data)
{
	(void)client_data;
	// The link is closed and its variables cleared before Done runs, so nothing called from there
	// can write to a closed connection.
	SmcCloseConnection(conn, 0, nullptr);
	sm_conn = nullptr;
	sm_fd = -1;
	if (master_pid != getpid())
	{
		kill(master_pid, SIGTERM);
	}
	Done(0, nullptr);
}

void callback_save_complete(SmcConn conn, SmPointer client_data)
{
	(void)conn;
	(void)client_data;
}

void callback_shutdown_cancelled(SmcConn conn, SmPointer client_data)
{
	(void)client_data;
	if (!sent_save_done)
	{
		// The manager waits for an answer to the save even when the shutdown is off; False says
		// that no state was saved. Setting the flag makes a phase 2 callback that still arrives do
		// nothing.
		SmcSaveYourselfDone(conn, False);
		sent_save_done = 1;
	}
}

} // namespace

// The ICE error handler: hands the error to the handler installed before, never to libICE's default,
// which would end the process; the broken link is then noticed by ProcessICEMsgs.
void MyIoErrorHandler(IceConn ice_conn)
{
	if (prev_handler != nullptr)
	{
		prev_handler(ice_conn);
	}
}

void InstallIOErrorHandler(void)
{
	IceIOErrorHandler default_handler;

	// Setting a null handler installs libICE's default, and the next call returns that default as
	// the one it replaces. If both results are equal, nobody had installed a handler before, and
	// prev_handler becomes null. Call this once: a second call would record MyIoErrorHandler as
	// its own predecessor.
	prev_handler = IceSetIOErrorHandler(nullptr);
	default_handler = IceSetIOErrorHandler(MyIoErrorHandler);
	if (prev_handler == default_handler)
	{
		prev_handler = nullptr;
	}
}

void set_sm_properties(SmcConn conn, char *filename, char hint)
{
	if (conn == nullptr)
	{
		return;
	}
	struct passwd *pw = getpwuid(getuid());
	const std::string program = g_argv[0];
	const std::string user = (pw != nullptr && pw->pw_name != nullptr) ? pw->pw_name : "";
	// SmCARD8 values are sent as one raw byte, so the hint and the priority are held as strings of
	// length one, not as digits.
	const std::string hint_byte(1, hint);
	const std::string priority(1, (char)30);
	std::vector<std::string> clone = base_command_line();
	std::vector<std::string> restart = clone;
	std::vector<std::string> discard;
	if (filename != nullptr)
	{
		restart.push_back("-clientId");
		restart.push_back(sm_client_id != nullptr ? sm_client_id : "");
		restart.push_back("-restore");
		restart.push_back(filename);
		const char *manager = getenv("SESSION_MANAGER_NAME");
		// xsm takes the discard command as one shell line, hence the quoting; other managers get a
		// word list that needs none. The count of words in discard later picks the property type.
		if (manager != nullptr && strcasecmp(manager, "xsm") == 0)
		{
			discard.push_back("rm -f " + shell_quoted(filename));
		}
		else
		{
			discard = {"rm", "-f", filename};
		}
	}
	auto pointers = [](const std::vector<std::string> &v) {
		std::vector<const std::string *> out;
		for (const std::string &s : v)
		{
			out.push_back(&s);
		}
		return out;
	};

	prop_builder b;
	b.add(SmProgram, SmARRAY8, {&program});
	b.add(SmUserID, SmARRAY8, {&user});
	b.add(SmRestartStyleHint, SmCARD8, {&hint_byte});
	b.add("_GSM_Priority", SmCARD8, {&priority});
	b.add(SmCloneCommand, SmLISTofARRAY8, pointers(clone));
	if (filename != nullptr)
	{
		b.add(SmRestartCommand, SmLISTofARRAY8, pointers(restart));
		b.add(SmDiscardCommand, discard.size() == 1 ? SmARRAY8 : SmLISTofARRAY8, pointers(discard));
	}
	std::vector<SmProp *> list;
	// Counts and addresses are filled in only after the last add, because a growing props vector
	// moves its elements and would leave earlier pointers in list dangling.
	for (size_t i = 0; i < b.props.size(); i++)
	{
		b.props[i].num_vals = (int)b.values[i].size();
		b.props[i].vals = b.values[i].data();
		list.push_back(&b.props[i]);
	}
	SmcSetProperties(conn, (int)list.size(), list.data());
}

void SetClientID(char *client_id)
{
	// Keeps the pointer, not a copy: call it before SessionInit and leave the text alive until the
	// connection has been opened.
	previous_sm_client_id = client_id;
}

void SessionInit(void)
{
	char error_string[4096] = "";
	SmcCallbacks callbacks;

	InstallIOErrorHandler();
	callbacks.save_yourself.callback = callback_save_yourself;
	callbacks.save_yourself.client_data = nullptr;
	callbacks.die.callback = callback_die;
	callbacks.die.client_data = nullptr;
	callbacks.save_complete.callback = callback_save_complete;
	callbacks.save_complete.client_data = nullptr;
	callbacks.shutdown_cancelled.callback = callback_shutdown_cancelled;
	callbacks.shutdown_cancelled.client_data = nullptr;
	sm_conn = SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor,
		SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
		&callbacks, previous_sm_client_id, &sm_client_id, sizeof(error_string), error_string);
	if (sm_conn == nullptr)
	{
		sm_fd = -1;
		// Running without a session manager is normal and stays silent; only a start that was
		// given an earlier client id expected to find one.
		if (previous_sm_client_id != nullptr)
		{
			tarq_msg(ERR, "SessionInit", "While connecting to session manager:\n%s.", error_string);
		}
		return;
	}
	sm_fd = IceConnectionNumber(SmcGetIceConnection(sm_conn));
	// Modules and restarted programs must not inherit the link.
	fcntl(sm_fd, F_SETFD, FD_CLOEXEC);
	set_init_function_name(0, "SessionInitFunction");
	set_init_function_name(1, "SessionRestartFunction");
	set_init_function_name(2, "SessionExitFunction");
	// No state file exists yet, so only the five basic properties are sent and no restart command.
	set_sm_properties(sm_conn, nullptr, SmRestartIfRunning);
}

void ProcessICEMsgs(void)
{
	if (sm_fd < 0 || sm_conn == nullptr)
	{
		return;
	}
	IceConn ice = SmcGetIceConnection(sm_conn);
	if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
	{
		tarq_msg(ERR, "ProcessICEMSGS", "Connection to session manager lost\n");
		// The link is broken: nothing more is written on it, only its records are released.
		SmcCloseConnection(sm_conn, 0, nullptr);
		sm_conn = nullptr;
		sm_fd = -1;
	}
}

void RestartInSession(char *filename, Bool is_native, Bool _do_preserve_state)
{
	do_preserve_state = _do_preserve_state;
	// The restart file is matched by window id: every window is recorded.
	do_save_every_window = 1;
	if (sm_conn != nullptr && is_native)
	{
		// Must be set before the save, which reads the flag to decide whether to record the real
		// state file name and then clears it.
		going_to_restart = 1;
		save_state_file(filename);
		do_save_every_window = 0;
		set_sm_properties(sm_conn, filename, SmRestartImmediately);
		// Done after the save, so that the file holds the viewport and window positions the user
		// had, not those of this clean-up. X is let go before the session link closes, since the
		// manager may start the new instance as soon as it sees this client leave.
		MoveViewport(0, 0, False);
		Reborder();
		CloseICCCM2();
		XCloseDisplay(dpy);
		dpy = nullptr;
		SmcCloseConnection(sm_conn, 0, nullptr);
		sm_conn = nullptr;
		sm_fd = -1;
		module_kill_all();
		exit(0);
	}
	// Without a native restart the function returns and the caller carries on; the flag is cleared
	// so that later session saves filter windows again.
	save_state_file(filename);
	do_save_every_window = 0;
}

static int request_save(int save_type, Bool shutdown)
{
	if (sm_conn == nullptr)
	{
		return 0;
	}
	// The last argument asks for a save of all clients, not just this one. The result 1 means only
	// that the request was sent; the save itself arrives later through callback_save_yourself.
	SmcRequestSaveYourself(sm_conn, save_type, shutdown, SmInteractStyleAny, False, True);
	return 1;
}

int quit_session(void)
{
	return request_save(SmSaveLocal, True);
}

int save_session(void)
{
	return request_save(SmSaveBoth, False);
}

int save_quit_session(void)
{
	return request_save(SmSaveBoth, True);
}

int get_sm_pid(void)
{
	const char *value = getenv("SESSION_MANAGER");
	if (value == nullptr)
	{
		return 0;
	}
	const char *comma = strchr(value, ',');
	if (comma == nullptr)
	{
		return 0;
	}
	// Walks back over the digits before the comma: "local/host:/tmp/.ICE-unix/1234,unix/..." gives
	// 1234. With no digit there the text is empty and atoi returns 0.
	const char *start = comma;
	while (start > value && isdigit((unsigned char)start[-1]))
	{
		start--;
	}
	return atoi(std::string(start, comma).c_str());
}

void CMD_QuitSession(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	quit_session();
}

void CMD_SaveSession(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	save_session();
}

void CMD_SaveQuitSession(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	(void)action;
	save_quit_session();
}
