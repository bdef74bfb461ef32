// Module records and lists, and starting a module: path search, pipes, argument vector, alias, environment, fork and exec.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "paths_env.h"
#include "read.h"
#include "safemalloc.h"
#include "Parse.h"
#include "Strings.h"
#include "tarqsys.h"
#include "envvar.h"
#include "PictureBase.h"
#include "misc.h"
#include "module_list.h"
#include "module_delivery.h"
#include "signals.h"

tmodule_list module_list = nullptr;
tmodule_list death_row = nullptr;
int DoingCommandLine = 0;

namespace {

// Nodes unlinked from a list; freed by module_list_destroy of death_row, so
// that an iterator standing on one of them can still follow its next link.
std::vector<tmodule_store *> stale_nodes;

// Longest alias token.
const int MAX_ALIAS_LEN = 250;

bool is_alias_start(char c)
{
	return isalpha((unsigned char)c) || c == '/';
}

bool is_alias_char(char c)
{
	return isalnum((unsigned char)c) || c == '-' || c == '.' || c == '/';
}

// Closes the descriptors that are open (not -1).
void close_fds(std::initializer_list<int> fds)
{
	for (int fd : fds)
	{
		if (fd >= 0)
		{
			close(fd);
		}
	}
}

bool is_regular_file(const char *path)
{
	struct stat st;
	return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Waits until the child has exec'd (the close-on-exec pipe closes: true) or has failed to
// (it writes its errno first: false).
bool has_exec_succeeded(int status_fd)
{
	int err;
	ssize_t n;
	do
	{
		n = read(status_fd, &err, sizeof(err));
	} while (n < 0 && errno == EINTR);
	return n <= 0;
}

} // namespace

tmodule *module_alloc(void)
{
	tmodule *module = (tmodule *)safemalloc(sizeof(tmodule));
	memset(module, 0, sizeof(*module));
	module->xflags.is_cmdline_module = 0;
	module->xreadPipe = -1;
	module->xwritePipe = -1;
	tqueue_init(&module->xpipeQueue);
	module->xPipeMask.m1 = DEFAULT_MSG_MASK;
	module->xPipeMask.m2 = DEFAULT_MSG_MASK;
	module->xNoGrabMask.m1 = 0;
	module->xNoGrabMask.m2 = 0;
	module->xSyncMask.m1 = 0;
	module->xSyncMask.m2 = 0;
	module->xname = nullptr;
	module->xalias = nullptr;
	return module;
}

void module_free(tmodule *module)
{
	if (module == nullptr)
	{
		return;
	}
	close(module->xwritePipe);
	close(module->xreadPipe);
	free(module->xname);
	free(module->xalias);
	void *entry;
	// each step looks at the head only, so that freeing a long queue costs its length
	while (tqueue_get_first(&module->xpipeQueue, &entry))
	{
		DeleteMessageQueueBuff(module);
	}
	module_packet_index_free(module);
	free(module);
}

void module_list_insert(tmodule *module, tmodule_list *list)
{
	if (module == nullptr)
	{
		return;
	}
	tmodule_store *node = (tmodule_store *)safemalloc(sizeof(tmodule_store));
	node->module = module;
	node->next = *list;
	*list = node;
}

tmodule *module_list_remove(tmodule *module, tmodule_list *list)
{
	if (module == nullptr)
	{
		return nullptr;
	}
	for (tmodule_store **p = list; *p != nullptr; p = &(*p)->next)
	{
		if ((*p)->module == module)
		{
			tmodule_store *node = *p;
			*p = node->next;
			node->module = nullptr;
			stale_nodes.push_back(node);
			return module;
		}
	}
	return nullptr;
}

void module_list_destroy(tmodule_list *list)
{
	tmodule_store *node = *list;
	*list = nullptr;
	while (node != nullptr)
	{
		tmodule_store *next = node->next;
		module_free(node->module);
		free(node);
		node = next;
	}
	for (tmodule_store *stale : stale_nodes)
	{
		free(stale);
	}
	stale_nodes.clear();
}

void module_list_itr_init(tmodule_list_itr *itr)
{
	*itr = module_list;
}

tmodule *module_list_itr_next(tmodule_list_itr *itr)
{
	// Nodes of modules dropped during the iteration are skipped.
	while (*itr != nullptr && (*itr)->module == nullptr)
	{
		*itr = (*itr)->next;
	}
	if (*itr == nullptr)
	{
		return nullptr;
	}
	tmodule *module = (*itr)->module;
	*itr = (*itr)->next;
	return module;
}

int module_list_len(tmodule_list *list)
{
	int n = 0;
	for (tmodule_store *node = *list; node != nullptr; node = node->next)
	{
		n++;
	}
	return n;
}

char *skipModuleAliasToken(const char *string)
{
	if (string == nullptr || !is_alias_start(string[0]))
	{
		return nullptr;
	}
	int len = 1;
	while (is_alias_char(string[len]))
	{
		len++;
		if (len > MAX_ALIAS_LEN)
		{
			return nullptr;
		}
	}
	return (char *)string + len;
}

char *get_pipe_name(tmodule *module)
{
	if (module->xname == nullptr)
	{
		return (char *)"(null)";
	}
	if (module->xalias != nullptr)
	{
		return CatString3(module->xname, " ", module->xalias);
	}
	return CatString3(module->xname, nullptr, nullptr);
}

tmodule *do_execute_module(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, Bool desperate,
	Bool do_listen_only)
{
	(void)cond_rc;
	char *cptr = nullptr;
	action = GetNextToken(action, &cptr);
	if (cptr == nullptr)
	{
		return nullptr;
	}
	char *arg1 = searchPath(ModulePath, cptr, nullptr, X_OK);
	if (arg1 != nullptr && !is_regular_file(arg1))
	{
		// a directory (or device) passes the access test but is no program
		free(arg1);
		arg1 = nullptr;
	}
	if (arg1 == nullptr)
	{
		if (!desperate)
		{
			tarq_msg(ERR, "executeModule", "No such module '%s' in ModulePath '%s'", cptr, ModulePath);
		}
		free(cptr);
		return nullptr;
	}

	int tarq_to_app[2] = {-1, -1};
	int app_to_tarq[2] = {-1, -1};
	tmodule *module = nullptr;
	std::vector<char *> args;
	const char *failure = nullptr;
	auto free_args = [&args]() {
		for (char *a : args)
		{
			free(a);
		}
		args.clear();
	};

	if (!do_listen_only && pipe(tarq_to_app) != 0)
	{
		tarq_to_app[0] = tarq_to_app[1] = -1;
		failure = "Failed to open pipe";
	}
	else if (pipe(app_to_tarq) != 0)
	{
		app_to_tarq[0] = app_to_tarq[1] = -1;
		failure = "Failed to open pipe2";
	}
	else if (tarq_to_app[0] >= tarqlib_max_fd || tarq_to_app[1] >= tarqlib_max_fd ||
		 app_to_tarq[0] >= tarqlib_max_fd || app_to_tarq[1] >= tarqlib_max_fd)
	{
		failure = "too many open fds";
	}
	if (failure != nullptr)
	{
		tarq_msg(ERR, "executeModule", "%s", failure);
		close_fds({tarq_to_app[0], tarq_to_app[1], app_to_tarq[0], app_to_tarq[1]});
		free(arg1);
		free(cptr);
		return nullptr;
	}

	module = module_alloc();
	module->xname = stripcpy(cptr);
	free(cptr);

	char buf[64];
	args.push_back(safestrdup(arg1));
	snprintf(buf, sizeof(buf), "%d", app_to_tarq[1]);
	args.push_back(safestrdup(buf));
	snprintf(buf, sizeof(buf), "%d", tarq_to_app[0]);
	args.push_back(safestrdup(buf));
	const char *read_file = get_current_read_file();
	args.push_back(safestrdup(read_file ? read_file : "none"));
	unsigned long win = (exc && exc->w.fw) ? exc->w.fw->wins.client : 0;
	snprintf(buf, sizeof(buf), "%lx", win);
	args.push_back(safestrdup(buf));
	snprintf(buf, sizeof(buf), "%lx", exc ? exc->w.wcontext : 0UL);
	args.push_back(safestrdup(buf));
	for (;;)
	{
		char *token = nullptr;
		action = GetNextToken(action, &token);
		if (token == nullptr)
		{
			break;
		}
		if (module->xalias == nullptr)
		{
			char *end = skipModuleAliasToken(token);
			if (end != nullptr && *end == '\0')
			{
				module->xalias = stripcpy(token);
			}
		}
		args.push_back(token);
	}
	args.push_back(nullptr);

	// The child reports a failed exec here, so that a failed start leaves no record behind.
	int exec_status[2] = {-1, -1};
	if (pipe2(exec_status, O_CLOEXEC) != 0)
	{
		exec_status[0] = exec_status[1] = -1;
	}
	fflush(stderr);
	pid_t pid = fork();
	if (pid < 0)
	{
		tarq_msg(ERR, "executeModule", "Fork failed");
		close_fds({tarq_to_app[0], tarq_to_app[1], app_to_tarq[0], app_to_tarq[1], exec_status[0], exec_status[1]});
		args.pop_back();
		free_args();
		free(arg1);
		module_free(module);
		return nullptr;
	}
	if (pid == 0)
	{
		// The child shares the X connection and the other modules' pipes with
		// the window manager: on failure it must leave without exit handlers
		// and without the message log, which writes to module pipes.
		close_fds({tarq_to_app[1], app_to_tarq[0], exec_status[0]});
		tarq_deinstall_signals();
		if (Pdefault)
		{
			tlib_unsetenv("TARQ_VISUALID");
			tlib_unsetenv("TARQ_COLORMAP");
		}
		else
		{
			char env[64];
			snprintf(env, sizeof(env), "TARQ_VISUALID=%lx", XVisualIDFromVisual(Pvisual));
			tlib_putenv("TARQ_VISUALID", env);
			snprintf(env, sizeof(env), "TARQ_COLORMAP=%lx", Pcmap);
			tlib_putenv("TARQ_COLORMAP", env);
		}
		// Exec the program itself: never hand a file that is no program to a shell.
		execv(arg1, args.data());
		int err = errno;
		std::string line = "Execution of module failed: ";
		line += arg1;
		line += ": ";
		line += strerror(err);
		line += "\n";
		ssize_t rc = write(2, line.data(), line.size());
		if (exec_status[1] >= 0)
		{
			rc = write(exec_status[1], &err, sizeof(err));
		}
		(void)rc;
		close_fds({tarq_to_app[0], app_to_tarq[1], exec_status[1]});
		_exit(1);
	}

	close_fds({tarq_to_app[0], app_to_tarq[1], exec_status[1]});
	args.pop_back();
	free_args();
	free(arg1);
	if (exec_status[0] >= 0)
	{
		bool is_started = has_exec_succeeded(exec_status[0]);
		close(exec_status[0]);
		if (!is_started)
		{
			close_fds({tarq_to_app[1], app_to_tarq[0]});
			module_free(module);
			return nullptr;
		}
	}
	module->xreadPipe = app_to_tarq[0];
	module->xwritePipe = tarq_to_app[1];
	module->xPipeMask.m1 = DEFAULT_MSG_MASK;
	module->xPipeMask.m2 = DEFAULT_MSG_MASK;
	if (DoingCommandLine)
	{
		module->xflags.is_cmdline_module = 1;
	}
	if (module->xwritePipe >= 0)
	{
		fcntl(module->xwritePipe, F_SETFL, fcntl(module->xwritePipe, F_GETFL) | O_NONBLOCK);
		if (fcntl(module->xwritePipe, F_SETFD, FD_CLOEXEC) == -1)
		{
			tarq_msg(ERR, "executeModule", "module close-on-exec failed");
		}
	}
	// Never block on a module: a frame cut short reads short instead of hanging.
	fcntl(module->xreadPipe, F_SETFL, fcntl(module->xreadPipe, F_GETFL) | O_NONBLOCK);
	if (fcntl(module->xreadPipe, F_SETFD, FD_CLOEXEC) == -1)
	{
		tarq_msg(ERR, "executeModule", "module close-on-exec failed");
	}
	module_list_insert(module, &module_list);
	return module;
}

tmodule *executeModuleDesperate(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	return do_execute_module(cond_rc, exc, action, True, False);
}

void CMD_Module(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	do_execute_module(cond_rc, exc, action, False, False);
}

void CMD_ModuleListenOnly(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	do_execute_module(cond_rc, exc, action, False, True);
}
