// A module's own small X session manager on libSM/libICE: listening, cookies through iceauth, connections, XSMP callbacks, window marking.
#include "tsm.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>

#include "Module.h"
#include "PropertyBatch.h"
#include "safemalloc.h"
#include "tarqsys.h"
#include "tlist.h"

namespace {

// One registered XSMP client.
struct tsm_client_t
{
	SmsConn smsConn;
	IceConn ice_conn;
	// Null from new_client until register_client has given the client its id.
	char *clientId;
};

// One open ICE connection that is watched.
struct tsm_ice_conn_t
{
	IceConn ice_conn;
	int fd;
};

// Set as the last step of tsm_init; the other entry points do nothing while it is 0.
int tsm_init_succeed = 0;
std::string module_name;
int numTransports = 0;
IceListenObj *listenObjs = nullptr;
// ice_fd[i] is the descriptor of listenObjs[i]; both have numTransports elements.
int *ice_fd = nullptr;
char *networkIds = nullptr;
// Two entries for each transport: index 2 * i for ICE and 2 * i + 1 for XSMP.
IceAuthDataEntry *authDataEntries = nullptr;
char *addAuthFile = nullptr;
char *remAuthFile = nullptr;
// Holds the tsm_ice_conn_t records that connection_watch adds and removes; tsm_fdset and
// tsm_process walk it.
tlist *tsm_ice_conn_list = nullptr;
// Holds accepted connections whose set-up has not finished. They are in tsm_ice_conn_list too, so
// their messages are read meanwhile.
tlist *pending_ice_conn_list = nullptr;
tlist *running_list = nullptr;
IceIOErrorHandler prev_handler = nullptr;

const char *const AUTH_NAME = "MIT-MAGIC-COOKIE-1";
const int COOKIE_BYTES = 16;

void error_message(const char *where, const std::string &text)
{
	fprintf(stderr, "[%s][%s] %s", module_name.c_str(), where, text.c_str());
}

void init_error(const std::string &text)
{
	error_message("tsm_init", "<<ERROR>> -- " + text + "\n");
}

void io_error_handler(IceConn conn)
{
	// Returning from here lets IceProcessMessages report the I/O error to process_messages, which
	// then drops just that connection.
	if (prev_handler)
	{
		prev_handler(conn);
	}
}

void free_listen_objs()
{
	if (listenObjs)
	{
		IceFreeListenObjs(numTransports, listenObjs);
		listenObjs = nullptr;
	}
}

Bool host_based_auth(char *)
{
	// No host is let in by its address alone, so a client has to present a cookie.
	return False;
}

// Runs "iceauth source <file>" without a shell; true when it ran and succeeded.
bool run_iceauth_source(const char *file)
{
	fflush(stderr);
	pid_t pid = fork();
	if (pid < 0)
	{
		return false;
	}
	if (pid == 0)
	{
		// Standard input comes from /dev/null, so iceauth cannot read the module's own input.
		int devnull = open("/dev/null", O_RDONLY);
		if (devnull >= 0)
		{
			dup2(devnull, 0);
			close(devnull);
		}
		const char *argv[] = {"iceauth", "source", file, nullptr};
		execvp(argv[0], (char **)argv);
		// Reached only when execvp fails. _exit skips the atexit handlers inherited from the
		// parent, such as free_listen_objs, and 127 makes the caller see a failure.
		_exit(127);
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0)
	{
		// An interrupted wait is repeated; any other error, such as the child having been reaped
		// elsewhere, counts as a failed run.
		if (errno != EINTR)
		{
			return false;
		}
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string auth_directory()
{
	const char *dir = getenv("SM_SAVE_DIR");
	if (dir == nullptr)
	{
		dir = getenv("HOME");
	}
	// The password entry is consulted only when neither variable is set, and the current directory
	// is the last resort.
	if (dir == nullptr)
	{
		struct passwd *pw = getpwuid(getuid());
		if (pw && pw->pw_dir)
		{
			dir = pw->pw_dir;
		}
	}
	return dir ? dir : ".";
}

// A new temporary file "<dir>/.tsm-XXXXXX" opened for writing; its name in *name.
FILE *make_auth_file(const std::string &dir, char **name)
{
	std::string templ = dir + "/.tsm-XXXXXX";
	char *path = safestrdup(templ.c_str());
	int fd = tarq_mkstemp(path);
	if (fd < 0)
	{
		free(path);
		return nullptr;
	}
	// From here the stream owns fd, so fclose closes both. *name is set only on success, and its
	// string is later released by forget_auth_file or set_up_auth.
	FILE *f = fdopen(fd, "wb");
	if (f == nullptr)
	{
		close(fd);
		unlink(path);
		free(path);
		return nullptr;
	}
	*name = path;
	return f;
}

void forget_auth_file(char **name)
{
	// Does nothing for a null name, so it may be called for a file that was never made or is
	// already gone.
	if (*name)
	{
		unlink(*name);
		free(*name);
		*name = nullptr;
	}
}

void free_auth_entries()
{
	if (authDataEntries == nullptr)
	{
		return;
	}
	for (int i = 0; i < 2 * numTransports; i++)
	{
		// Only these two members are allocated for each entry; protocol_name and auth_name point
		// to fixed strings and must not be freed.
		free(authDataEntries[i].network_id);
		free(authDataEntries[i].auth_data);
	}
	free(authDataEntries);
	authDataEntries = nullptr;
}

void write_entry_lines(FILE *add, FILE *rem, const IceAuthDataEntry &e)
{
	fprintf(add, "add %s \"\" %s %s ", e.protocol_name, e.network_id, e.auth_name);
	for (int i = 0; i < e.auth_data_length; i++)
	{
		// The cast stops sign extension: the byte 0xff prints as "ff" and not "ffffffff". The 16
		// bytes of a cookie make 32 digits.
		fprintf(add, "%02x", (unsigned char)e.auth_data[i]);
	}
	fprintf(add, "\n");
	// The entry is named without its cookie, so the file kept until tsm_close does not contain
	// one.
	fprintf(rem, "remove protoname=%s protodata=\"\" netid=%s authname=%s\n", e.protocol_name, e.network_id,
		e.auth_name);
}

bool set_up_auth()
{
	// The files hold session cookies, so they are created for the owner only. The previous mask is
	// put back on both ways out.
	mode_t saved = umask(077);
	std::string dir = auth_directory();
	FILE *add = make_auth_file(dir, &addAuthFile);
	FILE *rem = add ? make_auth_file(dir, &remAuthFile) : nullptr;
	if (add == nullptr || rem == nullptr)
	{
		if (add)
		{
			fclose(add);
		}
		forget_auth_file(&addAuthFile);
		forget_auth_file(&remAuthFile);
		umask(saved);
		return false;
	}
	authDataEntries = (IceAuthDataEntry *)safemalloc((int)(2 * numTransports * sizeof(IceAuthDataEntry)));
	static char ice_name[] = "ICE";
	static char xsmp_name[] = "XSMP";
	for (int i = 0; i < numTransports; i++)
	{
		for (int k = 0; k < 2; k++)
		{
			// Transport 1 fills entries 2 and 3, the pair that IceSetPaAuthData gets below.
			IceAuthDataEntry &e = authDataEntries[2 * i + k];
			e.protocol_name = k == 0 ? ice_name : xsmp_name;
			e.network_id = IceGetListenConnectionString(listenObjs[i]);
			e.auth_name = (char *)AUTH_NAME;
			e.auth_data = IceGenerateMagicCookie(COOKIE_BYTES);
			e.auth_data_length = COOKIE_BYTES;
			write_entry_lines(add, rem, e);
		}
		// This gives libICE the cookies to check against, while iceauth stores the same ones where
		// client programs look them up.
		IceSetPaAuthData(2, &authDataEntries[2 * i]);
		IceSetHostBasedAuthProc(listenObjs[i], host_based_auth);
	}
	// Closing flushes the buffered lines, so a full disk shows up here, and iceauth must not read
	// the files earlier. The second fclose stands first in its expression so that it runs even
	// after the first has failed.
	bool written = fclose(add) == 0;
	written = fclose(rem) == 0 && written;
	umask(saved);
	// iceauth runs without a shell, so a home with blanks or ';' is just a name.
	bool ok = written && run_iceauth_source(addAuthFile);
	// The file with the cookies has served its purpose whether or not iceauth succeeded.
	unlink(addAuthFile);
	free(addAuthFile);
	addAuthFile = nullptr;
	if (!ok)
	{
		forget_auth_file(&remAuthFile);
		return false;
	}
	return true;
}

void connection_watch(IceConn conn, IcePointer, Bool opening, IcePointer *watch_data)
{
	// libICE calls this for each connection it opens or closes. The record stored in *watch_data
	// on opening comes back on closing, where it is unlinked and freed.
	if (opening)
	{
		tsm_ice_conn_t *c = (tsm_ice_conn_t *)safemalloc(sizeof(tsm_ice_conn_t));
		c->ice_conn = conn;
		c->fd = IceConnectionNumber(conn);
		*watch_data = (IcePointer)c;
		tsm_ice_conn_list = tlist_append_obj(tsm_ice_conn_list, c);
		// Programs started later must not inherit the connection.
		fcntl(c->fd, F_SETFD, FD_CLOEXEC);
	}
	else
	{
		tsm_ice_conn_t *c = (tsm_ice_conn_t *)*watch_data;
		tsm_ice_conn_list = tlist_remove_obj(tsm_ice_conn_list, c);
		free(c);
	}
}

void close_down_client(tsm_client_t *client)
{
	// The XSMP part is released before the connection beneath it. With shutdown negotiation off,
	// IceCloseConnection does not ask the client first. The client record is freed at the end, so
	// no caller may use it afterwards.
	SmsCleanUp(client->smsConn);
	IceSetShutdownNegotiation(client->ice_conn, False);
	IceCloseConnection(client->ice_conn);
	running_list = tlist_remove_obj(running_list, client);
	free(client->clientId);
	free(client);
}

Status register_client(SmsConn smsConn, SmPointer data, char *previousId)
{
	tsm_client_t *client = (tsm_client_t *)data;
	// A previous id is never honoured: every registration gets a fresh one.
	free(previousId);
	char *id = SmsGenerateClientID(smsConn);
	// The reply sends the id to the client; our copy is freed on failure and otherwise kept for
	// tsm_proxy to compare.
	if (id == nullptr || !SmsRegisterClientReply(smsConn, id))
	{
		free(id);
		error_message("RegisterClientProc", "ERR -- fail to register client\n");
		return 0;
	}
	client->clientId = id;
	return 1;
}

void interact_request(SmsConn, SmPointer, int)
{
}

void interact_done(SmsConn, SmPointer, Bool)
{
}

void save_yourself_request(SmsConn, SmPointer, int, Bool, int, Bool, Bool)
{
}

void save_yourself_phase2_request(SmsConn smsConn, SmPointer)
{
	// Phase 2 is granted at once, without waiting for other clients.
	SmsSaveYourselfPhase2(smsConn);
}

void save_yourself_done(SmsConn smsConn, SmPointer, Bool)
{
	// Tells the client that the save is over, so that it can go on.
	SmsSaveComplete(smsConn);
}

void close_connection(SmsConn, SmPointer data, int count, char **reasons)
{
	// The library hands the reasons over to this callback, so they are freed here.
	SmFreeReasons(count, reasons);
	close_down_client((tsm_client_t *)data);
}

void set_properties(SmsConn, SmPointer, int count, SmProp **props)
{
	for (int i = 0; i < count; i++)
	{
		// The properties and their array belong to the callback; nothing is stored, so both are
		// released.
		SmFreeProperty(props[i]);
	}
	free(props);
}

void delete_properties(SmsConn, SmPointer, int count, char **names)
{
	for (int i = 0; i < count; i++)
	{
		free(names[i]);
	}
	free(names);
}

void get_properties(SmsConn smsConn, SmPointer)
{
	// Nothing is kept, so the list is empty; a client waiting for it is answered.
	SmsReturnProperties(smsConn, 0, nullptr);
}

Status new_client(SmsConn smsConn, SmPointer, unsigned long *mask, SmsCallbacks *cb, char **)
{
	tsm_client_t *client = (tsm_client_t *)safemalloc(sizeof(tsm_client_t));
	client->smsConn = smsConn;
	client->ice_conn = SmsGetIceConnection(smsConn);
	client->clientId = nullptr;
	// Listed before it registers, so client_of can find the client if the connection breaks early.
	running_list = tlist_append_obj(running_list, client);
	// The ten callbacks set below correspond to the ten low bits of 0x3ff in *mask; adding or
	// dropping one means changing the mask too.
	memset(cb, 0, sizeof(*cb));
	cb->register_client.callback = register_client;
	cb->register_client.manager_data = client;
	cb->interact_request.callback = interact_request;
	cb->interact_request.manager_data = client;
	cb->interact_done.callback = interact_done;
	cb->interact_done.manager_data = client;
	cb->save_yourself_request.callback = save_yourself_request;
	cb->save_yourself_request.manager_data = client;
	cb->save_yourself_phase2_request.callback = save_yourself_phase2_request;
	cb->save_yourself_phase2_request.manager_data = client;
	cb->save_yourself_done.callback = save_yourself_done;
	cb->save_yourself_done.manager_data = client;
	cb->close_connection.callback = close_connection;
	cb->close_connection.manager_data = client;
	cb->set_properties.callback = set_properties;
	cb->set_properties.manager_data = client;
	cb->delete_properties.callback = delete_properties;
	cb->delete_properties.manager_data = client;
	cb->get_properties.callback = get_properties;
	cb->get_properties.manager_data = client;
	*mask = 0x3ff;
	return 1;
}

void complete_pending()
{
	for (tlist *t = pending_ice_conn_list; t;)
	{
		// Taken first, because the node may be freed below.
		tlist *next = t->next;
		IceConn conn = (IceConn)t->object;
		switch (IceConnectionStatus(conn))
		{
		case IceConnectPending:
			break;
		// The connection is ready: it leaves the pending list but stays open and watched.
		case IceConnectAccepted:
			pending_ice_conn_list = tlist_remove_obj(pending_ice_conn_list, conn);
			break;
		// Rejected or broken set-ups are closed here.
		default:
			IceCloseConnection(conn);
			pending_ice_conn_list = tlist_remove_obj(pending_ice_conn_list, conn);
			break;
		}
		t = next;
	}
}

tsm_client_t *client_of(IceConn conn)
{
	for (tlist *t = running_list; t; t = t->next)
	{
		tsm_client_t *c = (tsm_client_t *)t->object;
		if (c->ice_conn == conn)
		{
			return c;
		}
	}
	return nullptr;
}

void process_messages(IceConn conn)
{
	// When the result says that the connection was closed, libICE has already disposed of conn, so
	// it is not touched again.
	if (IceProcessMessages(conn, nullptr, nullptr) != IceProcessMessagesIOError)
	{
		return;
	}
	tsm_client_t *client = client_of(conn);
	if (client)
	{
		close_down_client(client);
	}
	else
	{
		// No XSMP client belongs to this connection, so only the ICE side has to be closed.
		IceSetShutdownNegotiation(conn, False);
		IceCloseConnection(conn);
	}
}

Atom atom_of(Display *dpy, const char *name)
{
	return XInternAtom(dpy, name, False);
}

// The window named by win's WM_CLIENT_LEADER when it is one of the same X
// client's windows, else win itself: a leader pointing at another client's
// window must not make us write there.
Window client_leader(Display *dpy, Window win)
{
	static Atom leader_atom = None;
	if (leader_atom == None)
	{
		leader_atom = atom_of(dpy, "WM_CLIENT_LEADER");
	}
	unsigned long nitems = 0;
	unsigned char *data = TGetCheckedProperty(dpy, win, leader_atom, XA_WINDOW, 32, 1, 1, true, &nitems);
	Window leader = win;
	if (data)
	{
		// Xlib delivers 32-bit property items as unsigned long, even where a long has 64 bits.
		Window w = (Window)*(unsigned long *)data;
		// The resource-id mask of the connection set-up, the same for every
		// client of the server; Xlib keeps it in private4 of the display.
		unsigned long base_mask = ~(unsigned long)((_XPrivDisplay)dpy)->private4;
		// With a resource mask of 0x1fffff, windows 0x2200003 and 0x2200001 share the base
		// 0x2200000 and belong to one client; 0x2400001 belongs to another.
		if (w != None && (w & base_mask) == (win & base_mask))
		{
			leader = w;
		}
	}
	if (data)
	{
		XFree(data);
	}
	return leader;
}

std::string quoted_for_command(const std::string &text)
{
	std::string out = "\"";
	for (char c : text)
	{
		// The text a"b comes out as "a\"b", with the outer quotes included.
		if (c == '"' || c == '\\')
		{
			out += '\\';
		}
		out += c;
	}
	return out + "\"";
}

} // namespace

int tsm_init(const char *module)
{
	if (tsm_init_succeed)
	{
		init_error("Session already Initialized!");
		return 1;
	}
	module_name = module ? module : "";
	// Setting null installs the library's default handler and returns the previous one; the next
	// call returns that default. If the two are equal, there was no custom handler, and
	// prev_handler is cleared because the default one would end the process on a broken
	// connection.
	prev_handler = IceSetIOErrorHandler(nullptr);
	IceIOErrorHandler default_handler = IceSetIOErrorHandler(io_error_handler);
	if (default_handler == prev_handler)
	{
		prev_handler = nullptr;
	}
	char error[256] = "";
	if (!SmsInitialize(module_name.c_str(), "1.0", new_client, nullptr, host_based_auth, sizeof(error), error))
	{
		init_error(std::string("TSmsInitialize failed: ") + error);
		return 0;
	}
	if (!IceListenForConnections(&numTransports, &listenObjs, sizeof(error), error))
	{
		init_error(std::string("TIceListenForConnections failed:\n") + error);
		return 0;
	}
	// Registered only once the listeners exist; it uses numTransports as set by the call above.
	atexit(free_listen_objs);
	if (!set_up_auth())
	{
		init_error("Could not set authorization");
		return 0;
	}
	// Has to be in place before the first connection is accepted, or that connection would not get
	// into tsm_ice_conn_list.
	if (!IceAddConnectionWatch(connection_watch, nullptr))
	{
		init_error("TIceAddConnectionWatch failed");
		return 0;
	}
	ice_fd = (int *)safemalloc((int)(numTransports * sizeof(int)));
	for (int i = 0; i < numTransports; i++)
	{
		ice_fd[i] = IceGetListenConnectionNumber(listenObjs[i]);
	}
	networkIds = IceComposeNetworkIdList(numTransports, listenObjs);
	std::string env = std::string("SESSION_MANAGER=") + networkIds;
	// putenv keeps the pointer itself, so this copy must stay allocated. Coming after the cookies
	// are stored, it lets programs started from now on find both.
	putenv(safestrdup(env.c_str()));
	tsm_init_succeed = 1;
	return 1;
}

void tsm_fdset(fd_set *in_fdset)
{
	if (!tsm_init_succeed)
	{
		return;
	}
	for (int i = 0; i < numTransports; i++)
	{
		FD_SET(ice_fd[i], in_fdset);
	}
	for (tlist *t = tsm_ice_conn_list; t; t = t->next)
	{
		FD_SET(((tsm_ice_conn_t *)t->object)->fd, in_fdset);
	}
}

int tsm_process(fd_set *in_fdset)
{
	if (!tsm_init_succeed)
	{
		return 0;
	}
	// in_fdset must be the set as select left it. Pending connections are settled first, then open
	// ones are served, and new ones are accepted last, so that a fresh descriptor is not tested
	// against a set made before it existed.
	if (pending_ice_conn_list)
	{
		complete_pending();
	}
	for (tlist *t = tsm_ice_conn_list; t;)
	{
		// Processing may close the connection and unlink its node.
		tlist *next = t->next;
		tsm_ice_conn_t *c = (tsm_ice_conn_t *)t->object;
		if (FD_ISSET(c->fd, in_fdset))
		{
			process_messages(c->ice_conn);
		}
		t = next;
	}
	for (int i = 0; i < numTransports; i++)
	{
		if (!FD_ISSET(ice_fd[i], in_fdset))
		{
			continue;
		}
		IceAcceptStatus status;
		IceConn conn = IceAcceptConnection(listenObjs[i], &status);
		if (conn == nullptr)
		{
			continue;
		}
		pending_ice_conn_list = tlist_append_obj(pending_ice_conn_list, conn);
		// The new connection may already be settled, in which case it does not count in the return
		// value.
		complete_pending();
	}
	return pending_ice_conn_list != nullptr;
}

void tsm_close(void)
{
	if (!tsm_init_succeed)
	{
		return;
	}
	// The entries and the file name are both cleared, so a second call finds nothing left to do.
	free_auth_entries();
	if (remAuthFile)
	{
		run_iceauth_source(remAuthFile);
	}
	forget_auth_file(&remAuthFile);
}

char *GetClientID(Display *dpy, Window window)
{
	static Atom id_atom = None;
	if (id_atom == None)
	{
		id_atom = atom_of(dpy, "SM_CLIENT_ID");
	}
	Window leader = client_leader(dpy, window);
	XTextProperty tp;
	char *id = nullptr;
	if (XGetTextProperty(dpy, leader, &tp, id_atom))
	{
		// Anything but non-empty 8-bit STRING text counts as no id.
		if (tp.value && tp.encoding == XA_STRING && tp.format == 8 && tp.nitems > 0)
		{
			// The copy gets its own terminator and comes from safemalloc, so the caller releases
			// it with free and not XFree.
			id = (char *)safemalloc((int)tp.nitems + 1);
			memcpy(id, tp.value, tp.nitems);
			id[tp.nitems] = '\0';
		}
		if (tp.value)
		{
			XFree(tp.value);
		}
	}
	return id;
}

void set_session_manager(Display *dpy, Window window, char *sm)
{
	static Atom sm_atom = None;
	static Atom id_atom = None;
	// Testing one atom is enough, as the two are looked up together.
	if (sm_atom == None)
	{
		sm_atom = atom_of(dpy, "SESSION_MANAGER");
		id_atom = atom_of(dpy, "SM_CLIENT_ID");
	}
	Window leader = client_leader(dpy, window);
	if (sm == nullptr)
	{
		XDeleteProperty(dpy, leader, sm_atom);
		XDeleteProperty(dpy, leader, id_atom);
		return;
	}
	XChangeProperty(dpy, leader, sm_atom, XA_STRING, 8, PropModeReplace, (unsigned char *)sm, (int)strlen(sm));
	// The "0" marks a window as set by us; tsm_proxy does not take it for a registered id.
	XChangeProperty(dpy, leader, id_atom, XA_STRING, 8, PropModeReplace, (unsigned char *)"0", 1);
}

void tsm_proxy(Display *dpy, Window win, char *sm)
{
	if (!tsm_init_succeed)
	{
		return;
	}
	char *id = GetClientID(dpy, win);
	// A window with no id, or with the "0" from an earlier call, skips the search and is marked
	// again with the current sm.
	if (id && strcmp(id, "0") != 0)
	{
		for (tlist *t = running_list; t; t = t->next)
		{
			tsm_client_t *c = (tsm_client_t *)t->object;
			if (c->clientId && strcmp(c->clientId, id) == 0)
			{
				// Registered with us: its properties stay as it set them.
				free(id);
				return;
			}
		}
	}
	free(id);
	set_session_manager(dpy, win, sm);
}

void tsm_send_start_command(int *fd, const char *module, const char *command)
{
	static bool decided = false;
	static bool use_proxy = false;
	static std::string inherited;
	static std::string own;
	if (!decided)
	{
		decided = true;
		const char *sm = getenv("SESSION_MANAGER");
		if (sm && *sm)
		{
			// Copied before tsm_init, which replaces SESSION_MANAGER with our own address.
			inherited = sm;
			use_proxy = tsm_init(module) != 0;
		}
	}
	if (!use_proxy)
	{
		SendText(fd, command, 0);
		return;
	}
	// Read after tsm_init has run, so this is our own address and not the inherited one.
	if (own.empty())
	{
		const char *sm = getenv("SESSION_MANAGER");
		own = sm ? sm : "";
	}
	// For the command Exec "xterm" the middle argument becomes "Exec \"xterm\"", so the receiver
	// can tell the three arguments apart.
	std::string line = "TSMExecFuncWithSessionManagment " + quoted_for_command(own) + " " +
		quoted_for_command(command ? command : "") + " " + quoted_for_command(inherited);
	SendText(fd, line.c_str(), 0);
}
