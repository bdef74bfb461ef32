// Command server module: passes lines from a command FIFO to the window manager and relays its packets into a message FIFO.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CommandFifo.h"
#include "Module.h"
#include "safemalloc.h"
#include "tarqsys.h"

namespace {

const char *const MYNAME = "TarqCommandS";
// Longest command line, without its newline.
const int MAX_COMMAND = 1000;
// Seconds after which records nobody reads are dropped.
const int QUEUE_PATIENCE = 10;

int Fd[2] = {-1, -1};
int FfdC = -1;
int FfdM = -1;
std::string FfdC_name;
std::string FfdM_name;
std::string lock_name;
ino_t FfdC_ino = 0;
ino_t FfdM_ino = 0;

// One relay record waiting to be written to the message FIFO.
struct Q
{
	unsigned long length;
	unsigned long sent;
	char *body;
	Q *next;
};
Q *Qstart = nullptr;
Q *Qlast = nullptr;
int queueing = 0;

char buf[MAX_COMMAND + 1];
char cmd[MAX_COMMAND + 1];
int cix = 0;
// Set while the rest of an over-long line is thrown away up to its newline.
bool dropping_line = false;

void err_msg(const char *text)
{
	fprintf(stderr, "%s server error in %s, %s\n", MYNAME, text, strerror(errno));
}

void close_fifos()
{
	struct stat st;
	if (!FfdC_name.empty() && lstat(FfdC_name.c_str(), &st) == 0 && st.st_ino == FfdC_ino)
	{
		unlink(FfdC_name.c_str());
	}
	if (!FfdM_name.empty() && lstat(FfdM_name.c_str(), &st) == 0 && st.st_ino == FfdM_ino)
	{
		unlink(FfdM_name.c_str());
	}
	if (!lock_name.empty())
	{
		unlink(lock_name.c_str());
	}
	if (FfdC >= 0)
	{
		close(FfdC);
	}
	if (FfdM >= 0)
	{
		close(FfdM);
	}
	FfdC = FfdM = -1;
}

void close_pipes()
{
	static bool is_closed = false;
	if (is_closed)
	{
		return;
	}
	is_closed = true;
	close(Fd[0]);
	close(Fd[1]);
	close_fifos();
}

[[noreturn]] void err_quit(const char *text)
{
	err_msg(text);
	close_pipes();
	exit(1);
}

void sig_handler(int sig)
{
	tarqSetTerminate(sig);
}

// Checks an opened FIFO: a FIFO of this user without group or other permissions.
bool check_fifo(int fd, const char *what, ino_t *ino)
{
	struct stat st;
	std::string w = what;
	if (fstat(fd, &st) != 0)
	{
		err_msg(("stat()ing " + w + " fifo").c_str());
		return false;
	}
	*ino = st.st_ino;
	if (!S_ISFIFO(st.st_mode))
	{
		err_msg((w + " fifo is not a fifo").c_str());
		return false;
	}
	if (st.st_mode & (S_IRWXG | S_IRWXO))
	{
		err_msg((w + " fifo is too permissive").c_str());
		return false;
	}
	if (st.st_uid != geteuid())
	{
		err_msg((w + " fifo is not owned by this user").c_str());
		return false;
	}
	return true;
}

int open_fifos(const char *stem)
{
	FfdC_name = std::string(stem) + "C";
	FfdM_name = std::string(stem) + "M";
	lock_name = std::string(stem) + "R";

	// A server still running on this stem ends when it reads the kill line;
	// only a FIFO of our own user gets it.
	int old = open(FfdC_name.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW);
	unlink(FfdM_name.c_str());
	unlink(FfdC_name.c_str());
	if (old >= 0)
	{
		struct stat st;
		if (fstat(old, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid())
		{
			ssize_t rc = write(old, "killme\n", 7);
			(void)rc;
		}
		close(old);
	}

	if (mkfifo(FfdM_name.c_str(), 0600) != 0)
	{
		err_msg(FfdM_name.c_str());
		return -1;
	}
	if (mkfifo(FfdC_name.c_str(), 0600) != 0)
	{
		err_msg(FfdC_name.c_str());
		return -1;
	}
	if ((FfdM = open(FfdM_name.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW)) < 0)
	{
		err_msg("opening message fifo");
		return -1;
	}
	if ((FfdC = open(FfdC_name.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW)) < 0)
	{
		err_msg("opening command fifo");
		return -1;
	}
	if (!check_fifo(FfdC, "command", &FfdC_ino) || !check_fifo(FfdM, "message", &FfdM_ino))
	{
		return -1;
	}
	return 0;
}

void relay_packet(unsigned long type, unsigned long length, const char *body)
{
	Q *q = (Q *)safemalloc(sizeof(Q));
	q->length = 2 * sizeof(unsigned long) + length;
	q->sent = 0;
	q->body = (char *)safemalloc((int)q->length);
	memcpy(q->body, &type, sizeof(type));
	memcpy(q->body + sizeof(type), &length, sizeof(length));
	memcpy(q->body + 2 * sizeof(unsigned long), body, length);
	q->next = nullptr;
	if (Qlast)
	{
		Qlast->next = q;
	}
	else
	{
		Qstart = q;
	}
	Qlast = q;
	queueing = 1;
}

bool is_text_packet(unsigned long type)
{
	switch (type)
	{
	case M_WINDOW_NAME:
	case M_ICON_NAME:
	case M_RES_CLASS:
	case M_RES_NAME:
	case M_ERROR:
	case M_CONFIG_INFO:
	case M_ICON_FILE:
	case M_DEFAULT_ICON:
	case M_STRING:
	case MX_REPLY:
		return true;
	default:
		return false;
	}
}

// Relays a packet with the record length of its type. A packet shorter than
// that record is relayed with zeros for the words it lacks; a text is
// measured inside the packet.
void process_message(unsigned long type, const unsigned long *body, unsigned long size)
{
	const size_t have = (size - TARQ_PACKET_HEADER_SIZE) * sizeof(unsigned long);
	const size_t text_at = TARQ_TEXT_PACKET_FIXED_WORDS * sizeof(unsigned long);
	size_t length;
	switch (type)
	{
	case M_NEW_PAGE: length = 40; break;
	case M_NEW_DESK: length = 8; break;
	case M_ICONIFY:
	case M_ICON_LOCATION: length = 56; break;
	case M_MINI_ICON: length = 48; break;
	case M_ADD_WINDOW:
	case M_CONFIGURE_WINDOW: length = CWP_BODY_BYTES; break;
	case M_END_WINDOWLIST:
	case M_END_CONFIG_INFO: length = 0; break;
	default:
		if (is_text_packet(type))
		{
			size_t text = have > text_at ? strnlen((const char *)body + text_at, have - text_at) : 0;
			length = text_at + text + 1;
		}
		else
		{
			length = 32;
		}
		break;
	}
	std::string record(length, '\0');
	memcpy(&record[0], body, length < have ? length : have);
	relay_packet(type, length, record.data());
}

void handle_line(const char *line)
{
	if (strcasecmp(line, "killme") == 0)
	{
		SendQuitNotification(Fd);
		return;
	}
	SendText(Fd, line, 0);
}

// Gathers command bytes into lines; a line over the limit is dropped up to its newline.
void take_bytes(const char *bytes, ssize_t n)
{
	for (ssize_t i = 0; i < n; i++)
	{
		char c = bytes[i];
		if (dropping_line)
		{
			dropping_line = c != '\n';
			continue;
		}
		if (c == '\n')
		{
			cmd[cix] = '\0';
			cix = 0;
			handle_line(cmd);
		}
		else if (cix < MAX_COMMAND)
		{
			cmd[cix++] = c;
		}
		else
		{
			err_msg("command too long");
			cix = 0;
			dropping_line = true;
		}
	}
}

void discard_queue()
{
	Q *q = Qstart;
	if (q && q->sent > 0)
	{
		fprintf(stderr, "%s: leaving a partially sent message in the queue\n", MYNAME);
		q = q->next;
		Qstart->next = nullptr;
		Qlast = Qstart;
	}
	else
	{
		Qstart = Qlast = nullptr;
	}
	while (q)
	{
		Q *next = q->next;
		free(q->body);
		free(q);
		q = next;
	}
	queueing = 0;
}

void write_head()
{
	Q *q = Qstart;
	ssize_t n = write(FfdM, q->body + q->sent, q->length - q->sent);
	if (n <= 0)
	{
		return;
	}
	q->sent += (unsigned long)n;
	if (q->sent < q->length)
	{
		return;
	}
	Qstart = q->next;
	free(q->body);
	free(q);
	if (Qstart == nullptr)
	{
		Qlast = nullptr;
		queueing = 0;
	}
}

void server(const char *name)
{
	char *stem = name ? safestrdup(name) : fifos_get_default_name();
	if (stem == nullptr || open_fifos(stem) < 0)
	{
		exit(255);
	}
	free(stem);
	SetMessageMask(Fd, MX_REPLY);
	SendFinishedStartupNotification(Fd);
	while (!isTerminated)
	{
		fd_set in;
		fd_set out;
		FD_ZERO(&in);
		FD_ZERO(&out);
		FD_SET(FfdC, &in);
		FD_SET(Fd[1], &in);
		int width = FfdC > Fd[1] ? FfdC : Fd[1];
		struct timeval tv = {QUEUE_PATIENCE, 0};
		if (queueing)
		{
			FD_SET(FfdM, &out);
			width = width > FfdM ? width : FfdM;
		}
		int rc = tarqSelect(width + 1, &in, &out, nullptr, queueing ? &tv : nullptr);
		if (rc < 0)
		{
			continue;
		}
		if (rc == 0)
		{
			if (queueing)
			{
				discard_queue();
			}
			continue;
		}
		if (FD_ISSET(Fd[1], &in))
		{
			TarqPacket *p = ReadTarqPacket(Fd[1]);
			if (p == nullptr)
			{
				break;
			}
			process_message(p->type, p->body, p->size);
		}
		if (FD_ISSET(FfdC, &in))
		{
			ssize_t n = read(FfdC, buf, MAX_COMMAND);
			if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
			{
				continue;
			}
			if (n <= 0)
			{
				err_quit("reading fifo");
			}
			take_bytes(buf, n);
		}
		if (queueing && FD_ISSET(FfdM, &out))
		{
			write_head();
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 6)
	{
		fprintf(stderr, "%s version %s should only be executed by tarq!\n", MYNAME, TARQ_VERSION);
		exit(1);
	}
	const char *stem = argc == 7 ? argv[6] : nullptr;

	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = sig_handler;
	sa.sa_flags = SA_RESTART;
	sigemptyset(&sa.sa_mask);
	const int sigs[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGPIPE};
	for (int s : sigs)
	{
		sigaddset(&sa.sa_mask, s);
	}
	for (int s : sigs)
	{
		sigaction(s, &sa, nullptr);
	}

	Fd[0] = atoi(argv[1]);
	Fd[1] = atoi(argv[2]);
	server(stem);
	close_pipes();
	exit(1);
}
