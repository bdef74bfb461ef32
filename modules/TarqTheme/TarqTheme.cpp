// Colorset shim module: turns the old colorset configuration lines and texts sent to it into Colorset commands for the window manager.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

#include <string>

#include "Module.h"
#include "Parse.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// Pipe ends to the window manager: fd[0] for writing, fd[1] for reading. main fills them before
// anything is sent.
int fd[2];
std::string name;
// Built in main from the module's name, so they must be set before the first call of
// parse_config_line.
std::string colorset_keyword, rwcolors_keyword;

void signal_handler(int sig)
{
	fprintf(stderr, "%s quiting on signal %d\n", name.c_str(), sig);
	exit(sig);
}

void parse_colorset(const char *rest)
{
	SendText(fd, (std::string("Colorset ") + rest).c_str(), 0);
}

void parse_config_line(const char *line)
{
	// The case numbers below depend on this order, because GetTokenIndex gives the position of the
	// matching keyword. The list is rebuilt on each call since two of its keywords are known only
	// at run time.
	const char *config_options[] = {"ImagePath", "ColorLimit", colorset_keyword.c_str(), rwcolors_keyword.c_str(),
		nullptr};
	char *rest = nullptr;
	switch (GetTokenIndex(line, config_options, -1, &rest))
	{
	case 2:
		parse_colorset(rest);
		break;
	case 3:
		SendText(fd, "ReadWriteColors", 0);
		break;
	default:
		// ImagePath, ColorLimit and anything else: nothing to do any more
		break;
	}
}

void parse_message_line(const char *line)
{
	const char *message_options[] = {"Colorset", nullptr};
	char *rest = nullptr;
	if (GetTokenIndex(line, message_options, -1, &rest) == 0)
	{
		parse_colorset(rest);
	}
}

[[noreturn]] void main_loop(void)
{
	int width = GetFdWidth();
	for (;;)
	{
		fd_set in;
		FD_ZERO(&in);
		FD_SET(fd[1], &in);
		if (tarqSelect(width, &in, nullptr, nullptr, nullptr) < 0)
		{
			fprintf(stderr, "%s: select error!\n", name.c_str());
			exit(255);
		}
		TarqPacket *p = ReadTarqPacket(fd[1]);
		// Without a packet there is nothing left to serve, and the module ends with status 0.
		if (!p)
		{
			exit(0);
		}
		// The two handled types are the ones in the sync mask. Each is answered with an unlock
		// after its text has been parsed; other packets are read and dropped unanswered.
		if (p->type == M_CONFIG_INFO)
		{
			parse_config_line((const char *)&p->body[3]);
			SendUnlockNotification(fd);
		}
		else if (p->type == M_STRING)
		{
			parse_message_line((const char *)&p->body[3]);
			SendUnlockNotification(fd);
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	ModuleArgs *module = ParseModuleArgs(argc, argv, 0);
	if (!module)
	{
		fprintf(stderr, "TarqTheme %s should only be executed by tarq!\n", TARQ_VERSION);
		exit(1);
	}
	name.assign(module->name, module->namelen);
	fd[0] = module->to_tarq;
	fd[1] = module->from_tarq;
	fprintf(stderr, "%s is obsolete, see the Colorset section of the tarq(1) man page\n", name.c_str());

	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = signal_handler;
	sigemptyset(&sa.sa_mask);
	const int sigs[] = {SIGPIPE, SIGINT, SIGHUP, SIGTERM};
	for (int s : sigs)
	{
		sigaddset(&sa.sa_mask, s);
	}
	// A separate loop, so that the mask holds all four signals before the first handler is
	// installed.
	for (int s : sigs)
	{
		sigaction(s, &sa, nullptr);
	}

	colorset_keyword = "*" + name + "Colorset";
	rwcolors_keyword = "*" + name + "ReadWriteColors";
	std::string match = "*" + name;
	InitGetConfigLine(fd, &match[0]);
	SetMessageMask(fd, M_SENDCONFIG | M_STRING | M_CONFIG_INFO | M_END_CONFIG_INFO);
	char *line = nullptr;
	// Lines present at startup take the same parser as later M_CONFIG_INFO packets, before the
	// sync mask is set.
	for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
	{
		parse_config_line(line);
	}
	SetSyncMask(fd, M_STRING | M_CONFIG_INFO);
	SendFinishedStartupNotification(fd);
	main_loop();
}
