// Console client: reads window-manager commands with line editing and history and sends them to the console server.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <readline/history.h>
#include <readline/readline.h>

#include <string>

#include "ConsoleSocket.h"
#include "tarqsys.h"

namespace {

// Longest command text: the message also holds its newline and NUL.
const int MAX_COMMAND = CONSOLE_MAX_MESSAGE - 2;
// Entries kept in the history and its file.
const int HISTORY_SIZE = 100;
// Lines the receiver reads at once; longer lines are printed in pieces.
const int RECV_LINE = 260;

const char *name = "TarqConsoleC";
int s = -1;
FILE *sp = nullptr;

void sclose(int)
{
	if (sp != nullptr)
	{
		fclose(sp);
		sp = nullptr;
	}
	exit(0);
}

void ReapChildren(int sig)
{
	tarqReapChildren(sig);
	sclose(sig);
}

[[noreturn]] void ErrMsg(const char *what)
{
	int e = errno;
	fprintf(stderr, "%s error in %s: %s\n", name, what, strerror(e));
	if (sp != nullptr)
	{
		fclose(sp);
		sp = nullptr;
	}
	exit(1);
}

// One command from the user, with its newline; nullptr at end of input.
const char *get_line()
{
	static bool done_init = false;
	static std::string h_file;
	static char *line = nullptr;
	static std::string cmd;

	if (!done_init)
	{
		rl_bind_key('\t', rl_insert);
		const char *dir = getenv("TARQ_USERDIR");
		h_file = std::string(dir != nullptr ? dir : ".") + "/.TarqConsole-History";
		stifle_history(HISTORY_SIZE);
		int fd = open(h_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd >= 0)
		{
			close(fd);
		}
		else
		{
			read_history(h_file.c_str());
		}
		done_init = true;
	}
	cmd.clear();
	const char *prompt = "";
	for (;;)
	{
		free(line);
		line = readline(prompt);
		if (line == nullptr)
		{
			return nullptr;
		}
		size_t len = strlen(line);
		if (cmd.size() + len > (size_t)MAX_COMMAND)
		{
			fprintf(stderr, "line too long %d chars max %d \a\n", (int)(cmd.size() + len), MAX_COMMAND);
			cmd.append(line, (size_t)MAX_COMMAND - cmd.size());
			break;
		}
		cmd += line;
		if (cmd.empty() || cmd.back() != '\\')
		{
			break;
		}
		if (cmd.size() == 1)
		{
			// A lone backslash continues nothing: an empty line.
			cmd.clear();
			break;
		}
		prompt = ">";
		char before = cmd[cmd.size() - 2];
		if (before == ' ' || before == '\t')
		{
			cmd.pop_back();
		}
		else
		{
			cmd.back() = ' ';
		}
	}
	if (!cmd.empty())
	{
		add_history(cmd.c_str());
		if (append_history(1, h_file.c_str()) != 0)
		{
			write_history(h_file.c_str());
		}
		else
		{
			history_truncate_file(h_file.c_str(), HISTORY_SIZE);
		}
	}
	cmd += '\n';
	return cmd.c_str();
}

[[noreturn]] void sender()
{
	const char *c;
	while ((c = get_line()) != nullptr)
	{
		if (strcmp(c, "\n") == 0)
		{
			continue;
		}
		usleep(1);
		tarq_send(s, c, strlen(c) + 1, 0);
	}
	kill(getppid(), SIGKILL);
	sclose(0);
	exit(0);
}

[[noreturn]] void receiver()
{
	char buf[RECV_LINE];
	while (fgets(buf, sizeof(buf), sp) != nullptr)
	{
		if (strcmp(buf, "_C_Config_Line_Begin_\n") == 0)
		{
			while (fgets(buf, sizeof(buf), sp) != nullptr && buf[0] != '\0' &&
				strcmp(buf, "_C_Config_Line_End_\n") != 0)
			{
			}
			continue;
		}
		if (buf[0] == '\0')
		{
			break;
		}
		fputs(buf, stdout);
		fflush(stdout);
	}
	if (sp != nullptr)
	{
		fclose(sp);
		sp = nullptr;
	}
	exit(0);
}

} // namespace

int main(int, char *argv[])
{
	signal(SIGCHLD, ReapChildren);
	signal(SIGPIPE, sclose);
	signal(SIGINT, sclose);
	signal(SIGQUIT, sclose);

	const char *slash = strrchr(argv[0], '/');
	name = slash != nullptr ? slash + 1 : argv[0];
	struct sockaddr_un addr;
	socklen_t len;
	std::string path;
	if (console_socket_address(name, &path, &addr, &len) != 0)
	{
		exit(1);
	}
	s = socket(AF_UNIX, SOCK_STREAM, 0);
	if (s < 0)
	{
		ErrMsg("socket");
	}
	if (connect(s, (struct sockaddr *)&addr, len) < 0)
	{
		ErrMsg("connect");
	}
	sp = fdopen(s, "r");
	if (sp == nullptr)
	{
		ErrMsg("fdopen");
	}
	pid_t pid = fork();
	if (pid < 0)
	{
		ErrMsg("fork");
	}
	if (pid == 0)
	{
		sender();
	}
	receiver();
}
