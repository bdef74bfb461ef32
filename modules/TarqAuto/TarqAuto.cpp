// Auto-raise module: runs a command on the window that has held the focus (or the pointer) for a delay, and optionally one on the window before it.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

#include <string>

#include "Module.h"
#include "Parse.h"
#include "Strings.h"
#include "tarqsys.h"
#include "vpacket.h"
#include "wild.h"

namespace {

// take_packet writes these fields as packets arrive, and act reads them when the delay runs out.
// focus_win is the candidate, raised_win the last window seen or made raised, and last_win the one
// the previous act handled, 0 for none.
struct AutoState
{
	bool have_enter = true;
	std::string enter_fn = "Silent Raise";
	bool have_leave = false;
	std::string leave_fn;
	bool do_pass_id = false;
	bool use_enter_mode = false;
	bool use_leave_mode = false;
	unsigned long focus_win = 0;
	unsigned long raised_win = 0;
	unsigned long last_win = 0;
	// While true, main waits with the delay as time limit; while false, it waits for packets
	// without one.
	bool have_new_window = false;
};

void TerminateHandler(int sig)
{
	tarqSetTerminate(sig);
}

// A command as given, "Silent " in front unless its first word is Silent; false for "Nop".
bool read_command(const char *word, std::string *out)
{
	// "Nop" leaves *out untouched, so callers must go by the returned flag and not by the text.
	if (StrEquals(word, "Nop"))
	{
		return false;
	}
	char *first = PeekToken(word, nullptr);
	*out = (first && StrEquals(first, "Silent")) ? word : std::string("Silent ") + word;
	return true;
}

void send_for(int *fd, const AutoState &s, const std::string &cmd, unsigned long win)
{
	char id[32];
	snprintf(id, sizeof(id), " 0x%x", (unsigned)win);
	SendText(fd, (cmd + (s.do_pass_id ? id : "") + "\n").c_str(), win);
}

// Updates the state by one packet.
void take_packet(AutoState &s, const TarqPacket *p)
{
	unsigned long w = p->body[0];
	switch (p->type)
	{
	// Focus coming back to the window already raised cancels a pending wait.
	case M_FOCUS_CHANGE:
		s.focus_win = w;
		s.have_new_window = s.focus_win != s.raised_win;
		break;
	case MX_ENTER_WINDOW:
		s.focus_win = w;
		if (s.focus_win != s.raised_win)
		{
			s.have_new_window = true;
		}
		else if (s.focus_win == s.last_win)
		{
			s.have_new_window = false;
		}
		break;
	case MX_LEAVE_WINDOW:
		// Only -menterleave reacts here. Leaving the raised window clears focus_win, so the next
		// act has a window to leave but none to enter.
		if (s.use_leave_mode)
		{
			if (s.focus_win == s.raised_win)
			{
				s.focus_win = 0;
			}
			s.have_new_window = true;
		}
		break;
	case M_RAISE_WINDOW:
		s.raised_win = w;
		// The awaited window was raised by other means, so nothing is left to wait for.
		if (s.have_new_window && s.focus_win == w)
		{
			s.have_new_window = false;
		}
		break;
	case M_LOWER_WINDOW:
		if (s.have_new_window && w == s.focus_win)
		{
			s.have_new_window = false;
		}
		break;
	default:
		break;
	}
}

void act(int *fd, AutoState &s)
{
	// The leave command needs a previous window. In the pointer modes a raised window also counts,
	// and with -menterleave it is the only thing that counts.
	if (s.have_leave && ((s.last_win && !s.use_leave_mode) || (s.raised_win && s.use_enter_mode)))
	{
		send_for(fd, s, s.leave_fn, s.last_win);
		// Clearing raised_win stops a second timeout without a window from sending the leave
		// command again.
		if (s.use_enter_mode)
		{
			s.raised_win = 0;
		}
	}
	if (s.focus_win)
	{
		if (s.have_enter)
		{
			send_for(fd, s, s.enter_fn, s.focus_win);
		}
		s.raised_win = s.focus_win;
	}
	SendText(fd, "XSync", s.focus_win);
	s.last_win = s.focus_win;
	s.have_new_window = false;
}

} // namespace

int main(int argc, char **argv)
{
	ModuleArgs *args = ParseModuleArgs(argc, argv, 0);
	if (!args)
	{
		fprintf(stderr, "TarqAuto Version %s should only be executed by tarq!\n", TARQ_VERSION);
		return 1;
	}
	if (args->user_argc < 1 || args->user_argc > 5)
	{
		fprintf(stderr, "TarqAuto can use one to five arguments.\n");
		return 1;
	}

	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = TerminateHandler;
	sa.sa_flags = SA_RESTART;
	sigemptyset(&sa.sa_mask);
	const int signals[] = {SIGPIPE, SIGINT, SIGHUP, SIGQUIT, SIGTERM};
	// The mask must be full before the second loop installs it, so that each handler runs with all
	// five signals blocked.
	for (int sig : signals)
	{
		sigaddset(&sa.sa_mask, sig);
	}
	for (int sig : signals)
	{
		sigaction(sig, &sa, nullptr);
	}

	int fd[2] = {args->to_tarq, args->from_tarq};
	char **uv = args->user_argv;
	int n = args->user_argc;
	int delay_ms = atoi(uv[0]);
	if (delay_ms < 0)
	{
		// A negative time would make the first timed wait fail and end the module later, unexplained.
		fprintf(stderr, "TarqAuto: the delay %d is negative.\n", delay_ms);
		return 1;
	}
	if (delay_ms == 0)
	{
		delay_ms = 1;
	}
	AutoState s;
	// The order is fixed: delay, -passid, mode, enter command, leave command. In "500 -menter
	// Raise Nop", Raise becomes "Silent Raise" and the leave command stays off.
	int i = 1;
	if (i < n && StrEquals(uv[i], "-passid"))
	{
		s.do_pass_id = true;
		i++;
	}
	if (i < n)
	{
		if (StrEquals(uv[i], "-menterleave"))
		{
			s.use_enter_mode = s.use_leave_mode = true;
			i++;
		}
		else if (StrEquals(uv[i], "-menter"))
		{
			s.use_enter_mode = true;
			i++;
		}
		else if (StrEquals(uv[i], "-mfocus"))
		{
			// Focus mode is the default, so the word is only skipped to keep it from being read as
			// the enter command.
			i++;
		}
	}
	if (i < n)
	{
		s.have_enter = read_command(uv[i++], &s.enter_fn);
	}
	if (i < n)
	{
		s.have_leave = read_command(uv[i++], &s.leave_fn);
	}
	if (!s.have_enter && !s.have_leave)
	{
		return 255;
	}

	unsigned long mask = s.use_enter_mode ? 0 : M_FOCUS_CHANGE;
	unsigned long mx_mask = s.use_enter_mode ? (MX_ENTER_WINDOW | MX_LEAVE_WINDOW) : M_EXTENDED_MSG;
	std::string both = (s.have_enter ? s.enter_fn : "") + (s.have_leave ? s.leave_fn : "");
	// Raise and lower packets are requested only if a command may cause them; take_packet uses
	// them to drop a pending wait.
	if (matchWildcards("*Raise*", both.c_str()) || matchWildcards("*Lower*", both.c_str()))
	{
		mask |= M_RAISE_WINDOW | M_LOWER_WINDOW;
	}
	SetMessageMask(fd, mask);
	SetMessageMask(fd, mx_mask);
	SendFinishedStartupNotification(fd);
	SetSyncMask(fd, mask);
	SetSyncMask(fd, mx_mask);

	while (!isTerminated)
	{
		fd_set in;
		FD_ZERO(&in);
		FD_SET(fd[1], &in);
		// Rebuilt on each pass, so any packet restarts the full delay. 1500 ms becomes 1 s and
		// 500000 µs.
		struct timeval delay = {delay_ms / 1000, (delay_ms % 1000) * 1000};
		int ready = tarqSelect(fd[1] + 1, &in, nullptr, nullptr, s.have_new_window ? &delay : nullptr);
		if (ready < 0)
		{
			break;
		}
		if (ready > 0 && FD_ISSET(fd[1], &in))
		{
			TarqPacket *p = ReadTarqPacket(fd[1]);
			if (!p)
			{
				break;
			}
			take_packet(s, p);
			SendUnlockNotification(fd);
		}
		else if (ready == 0 && s.have_new_window)
		{
			act(fd, s);
		}
	}
	return 0;
}
