// Console server module: starts a terminal running the console client and relays its command lines to tarq.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ConsoleSocket.h"
#include "Module.h"
#include "TerminalArgs.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// Longest error text passed to the client.
const size_t MAX_ERROR_TEXT = 258;
// Seconds the module waits for its client before giving up.
const unsigned CLIENT_PATIENCE = 60;

std::string Name = "TarqConsole";
int Fd[2] = {-1, -1};
// The socket file while it exists; empty once removed.
std::string S_name;
volatile int Ns = -1;
int listener = -1;

void clean_up()
{
	if (Ns != -1)
	{
		close(Ns);
		Ns = -1;
	}
	if (!S_name.empty())
	{
		unlink(S_name.c_str());
		S_name.clear();
	}
}

[[noreturn]] void ErrMsg(const char *what)
{
	int e = errno;
	fprintf(stderr, "%s server error in %s, errno %d: %s\n", Name.c_str(), what, e, strerror(e));
	clean_up();
	exit(1);
}

void ReapChildren(int sig)
{
	tarqReapChildren(sig);
}

void DeadPipe(int)
{
	clean_up();
	exit(0);
}

void SigHandler(int)
{
	clean_up();
	exit(0);
}

void install(int sig, void (*handler)(int))
{
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = handler;
	sigemptyset(&sa.sa_mask);
	// A reaped terminal must not break the wait for the client.
	sa.sa_flags = sig == SIGCHLD ? SA_RESTART | SA_NOCLDSTOP : 0;
	sigaction(sig, &sa, nullptr);
}

// Binds and listens before the terminal starts, so that a client is never early; the terminal does not
// inherit the listening socket.
void open_socket()
{
	struct sockaddr_un addr;
	socklen_t len;
	std::string path;
	if (console_socket_address(Name.c_str(), &path, &addr, &len) != 0)
	{
		exit(1);
	}
	listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (listener < 0)
	{
		ErrMsg("socket");
	}
	unlink(path.c_str());
	mode_t old = umask(077);
	int r = bind(listener, (struct sockaddr *)&addr, len);
	umask(old);
	if (r < 0)
	{
		ErrMsg("bind");
	}
	S_name = path;
	if (listen(listener, 5) < 0)
	{
		ErrMsg("listen");
	}
}

void send_client(const char *text, size_t n)
{
	tarq_send(Ns, text, n, 0);
}

void send_client(const std::string &s)
{
	send_client(s.data(), s.size());
}

// Splits the client's byte stream into NUL-ended messages, however receives cut or join them.
struct Assembler
{
	std::string pending;
	// Set while the rest of an over-long message is thrown away up to its NUL.
	bool dropping = false;

	void take(const char *bytes, size_t n)
	{
		pending.append(bytes, n);
		for (;;)
		{
			size_t nul = pending.find('\0');
			if (nul == std::string::npos)
			{
				if (!dropping && pending.size() >= (size_t)CONSOLE_MAX_MESSAGE)
				{
					too_long();
				}
				if (dropping)
				{
					pending.clear();
				}
				return;
			}
			if (dropping)
			{
				dropping = false;
			}
			else if (nul >= (size_t)CONSOLE_MAX_MESSAGE)
			{
				too_long();
				dropping = false;
			}
			else
			{
				std::string cmd = pending.substr(0, nul);
				if (!cmd.empty() && cmd.back() == '\n')
				{
					cmd.pop_back();
				}
				SendText(Fd, cmd.c_str(), 0);
			}
			pending.erase(0, nul + 1);
		}
	}

	void too_long()
	{
		fprintf(stderr, "%s: a command longer than %d bytes was dropped\n", Name.c_str(),
			CONSOLE_MAX_MESSAGE - 2);
		dropping = true;
	}
};

[[noreturn]] void server()
{
	// The alarm bounds the wait for the client: a terminal that never runs it must not leave the module.
	alarm(CLIENT_PATIENCE);
	int s;
	do
	{
		s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
	} while (s < 0 && errno == EINTR);
	if (s < 0)
	{
		ErrMsg("accept");
	}
	alarm(0);
	Ns = s;

	send_client(std::string("_C_Config_Line_Begin_\n"));
	char *tline = nullptr;
	for (GetConfigLine(Fd, &tline); tline != nullptr; GetConfigLine(Fd, &tline))
	{
		size_t n = strlen(tline);
		if (n >= 2)
		{
			send_client(std::string(tline, n) + "\n");
		}
	}
	send_client(std::string("_C_Config_Line_End_\n"));
	send_client("*" + Name + " version " TARQ_VERSION "\n");

	Assembler in;
	char buf[CONSOLE_MAX_MESSAGE];
	for (;;)
	{
		fd_set set;
		FD_ZERO(&set);
		FD_SET(Ns, &set);
		FD_SET(Fd[1], &set);
		int top = Ns > Fd[1] ? Ns : Fd[1];
		if (tarqSelect(top + 1, &set, nullptr, nullptr, nullptr) < 0)
		{
			continue;
		}
		if (FD_ISSET(Fd[1], &set))
		{
			TarqPacket *p = ReadTarqPacket(Fd[1]);
			if (p == nullptr)
			{
				clean_up();
				exit(0);
			}
			if (p->type == M_ERROR)
			{
				const char *text = (const char *)&p->body[3];
				send_client(text, strnlen(text, MAX_ERROR_TEXT));
			}
		}
		if (FD_ISSET(Ns, &set))
		{
			int n = tarq_recv(Ns, buf, sizeof(buf), 0);
			if (n <= 0)
			{
				// The client has gone, or its connection broke.
				clean_up();
				exit(0);
			}
			in.take(buf, (size_t)n);
		}
	}
}

} // namespace

int main(int argc, char *argv[])
{
	ModuleArgs *margs = ParseModuleArgs(argc, argv, 0);
	if (margs == nullptr)
	{
		fprintf(stderr, "TarqConsole version " TARQ_VERSION " should only be executed by tarq!\n");
		exit(1);
	}
	Name.assign(margs->name, (size_t)margs->namelen);
	std::string client = std::string(argv[0]) + "C";
	std::vector<std::string> user;
	for (int i = 0; i < margs->user_argc; i++)
	{
		user.push_back(margs->user_argv[i]);
	}
	std::vector<std::string> args = console_terminal_args(Name, client, user);

	install(SIGCHLD, ReapChildren);
	install(SIGPIPE, DeadPipe);
	install(SIGINT, SigHandler);
	install(SIGQUIT, SigHandler);
	install(SIGALRM, SigHandler);
	Fd[0] = margs->to_tarq;
	Fd[1] = margs->from_tarq;

	open_socket();
	pid_t pid = fork();
	if (pid < 0)
	{
		ErrMsg("client forking");
	}
	if (pid == 0)
	{
		// The socket file belongs to the parent: the child must not remove it on its way out.
		S_name.clear();
		std::vector<char *> argvec;
		for (std::string &a : args)
		{
			argvec.push_back(&a[0]);
		}
		argvec.push_back(nullptr);
		execvp(argvec[0], argvec.data());
		ErrMsg("exec");
	}
	SendFinishedStartupNotification(Fd);
	server();
}
