// Test module: logs its argv, environment and every packet it reads, and sends command frames from a script file.
//
// Started as a module with the user arguments <name> [<script>].  Log lines go
// to the descriptor named by PKTLOG_FD (each line "<name>: ..." in one write):
//   pid <n> / argc <n> / argv[<i>] <text> / env <NAME>=<value> or env <NAME> unset / fds <open|closed> <open|closed>
//   pkt type=<hex> size=<n> body=<hex words...> text=<text of a text packet>
//   eof
// Script lines, run in order after the argument lines are logged:
//   <command>              one frame with window 0
//   @win <hex> <command>   one frame for that window
//   @last <command>        one frame with the continue word 0
//   @frame <len> <text>    a frame whose length word is <len>, the text padded with 'x' to <len> bytes
//   @partial               only the window word of a frame, then wait for the end of the pipe
//   @pieces <ms> <command> one frame written in six pieces, <ms> milliseconds apart
//   @cut <n> <command>     only the first <n> bytes of the frame, then wait for the end of the pipe
//   @wait <hex type>       read and log packets until one of that type arrived
//   @unlock                from now on answer every packet with "NOP UNLOCK"
//   @unlock pieces         the same, each answer written in pieces
//   @sleep <ms>            read nothing for <ms> milliseconds (a module busy with work of its own)
//   @hang                  read nothing more, wait for the end of the pipe, exit
//   @trickle <ms>          read and log packets one by one, <ms> milliseconds apart, until the pipe ends, exit
//   @exit                  exit at once
// After the script, packets are logged until the pipe ends.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const unsigned long START = 0xffffffffUL;

int log_fd = -1;
int to_wm = -1;
int from_wm = -1;
std::string name = "pktlog";
bool do_unlock = false;

void log_line(const std::string &text)
{
	std::string line = name + ": " + text + "\n";
	if (log_fd >= 0)
	{
		ssize_t rc = write(log_fd, line.data(), line.size());
		(void)rc;
	}
}

std::string hex(unsigned long v)
{
	char buf[32];
	snprintf(buf, sizeof(buf), "%lx", v);
	return buf;
}

// Printable form of a text: backslash escapes for newline, backslash and other control bytes.
std::string escape(const char *s, size_t max)
{
	std::string out;
	for (size_t i = 0; i < max && s[i] != '\0'; i++)
	{
		unsigned char c = (unsigned char)s[i];
		if (c == '\n')
		{
			out += "\\n";
		}
		else if (c == '\\')
		{
			out += "\\\\";
		}
		else if (c < 32 || c >= 127)
		{
			char buf[8];
			snprintf(buf, sizeof(buf), "\\x%02x", c);
			out += buf;
		}
		else
		{
			out += (char)c;
		}
	}
	return out;
}

bool do_unlock_in_pieces = false;

std::vector<char> make_frame(unsigned long window, const std::string &text, unsigned long cont)
{
	unsigned long len = text.size();
	std::vector<char> frame(2 * sizeof(unsigned long) + text.size() + sizeof(unsigned long));
	memcpy(frame.data(), &window, sizeof(window));
	memcpy(frame.data() + sizeof(unsigned long), &len, sizeof(len));
	memcpy(frame.data() + 2 * sizeof(unsigned long), text.data(), text.size());
	memcpy(frame.data() + 2 * sizeof(unsigned long) + text.size(), &cont, sizeof(cont));
	return frame;
}

// Writes a frame in six pieces: each word cut in the middle and the text in two halves.
void send_frame_in_pieces(const std::string &text, int pause_ms)
{
	std::vector<char> frame = make_frame(0, text, 1);
	const size_t w = sizeof(unsigned long);
	size_t cuts[] = {w / 2, w + 3, 2 * w + text.size() / 2, 2 * w + text.size() + 1, 2 * w + text.size() + 5,
		frame.size()};
	size_t done = 0;
	for (size_t cut : cuts)
	{
		if (cut > done)
		{
			ssize_t rc = write(to_wm, frame.data() + done, cut - done);
			(void)rc;
			done = cut;
		}
		if (done < frame.size())
		{
			usleep((useconds_t)pause_ms * 1000);
		}
	}
}

void send_frame(unsigned long window, const std::string &text, unsigned long cont, long length_word = -1)
{
	unsigned long len = length_word >= 0 ? (unsigned long)length_word : text.size();
	std::string body = text;
	if (body.size() < len)
	{
		body.append(len - body.size(), 'x');
	}
	std::vector<char> frame(2 * sizeof(unsigned long) + body.size() + sizeof(unsigned long));
	memcpy(frame.data(), &window, sizeof(window));
	memcpy(frame.data() + sizeof(unsigned long), &len, sizeof(len));
	memcpy(frame.data() + 2 * sizeof(unsigned long), body.data(), body.size());
	memcpy(frame.data() + 2 * sizeof(unsigned long) + body.size(), &cont, sizeof(cont));
	ssize_t rc = write(to_wm, frame.data(), frame.size());
	(void)rc;
}

bool read_all(void *buf, size_t count)
{
	char *p = (char *)buf;
	while (count > 0)
	{
		ssize_t n = read(from_wm, p, count);
		if (n < 0 && errno == EINTR)
		{
			continue;
		}
		if (n <= 0)
		{
			return false;
		}
		p += n;
		count -= (size_t)n;
	}
	return true;
}

bool is_text_type(unsigned long type)
{
	const unsigned long text_types = (1UL << 10) | (1UL << 11) | (1UL << 12) | (1UL << 13) | (1UL << 17) |
		(1UL << 18) | (1UL << 20) | (1UL << 21) | (1UL << 22) | (1UL << 23) | (1UL << 26);
	if (type >= 0x80000000UL)
	{
		unsigned long x = type & 0x7fffffffUL;
		return x == 1 || x == 8 || x == 16;
	}
	return (type & text_types) != 0;
}

// Reads and logs one packet; returns its type, or 0 at the end of the pipe.
unsigned long read_packet()
{
	unsigned long word = 0;
	do
	{
		if (!read_all(&word, sizeof(word)))
		{
			return 0;
		}
	} while (word != START);
	unsigned long head[3];
	if (!read_all(head, sizeof(head)))
	{
		return 0;
	}
	unsigned long type = head[0];
	unsigned long size = head[1];
	std::vector<unsigned long> body(size > 4 ? size - 4 : 0);
	if (size < 4 || size > 256 || !read_all(body.data(), body.size() * sizeof(unsigned long)))
	{
		log_line("bad size " + std::to_string(size));
		return 0;
	}
	std::string line = "pkt type=";
	line += hex(type);
	line += " size=";
	line += std::to_string(size);
	line += " body=";
	for (size_t i = 0; i < body.size(); i++)
	{
		line += i ? " " : "";
		line += hex(body[i]);
	}
	if (is_text_type(type))
	{
		size_t fixed = (type == (1UL << 23)) ? 9 : 3;
		if (body.size() > fixed)
		{
			const char *text = (const char *)&body[fixed];
			line += " text=" + escape(text, (body.size() - fixed) * sizeof(unsigned long));
		}
	}
	log_line(line);
	if (do_unlock && do_unlock_in_pieces)
	{
		send_frame_in_pieces("NOP UNLOCK", 20);
	}
	else if (do_unlock)
	{
		send_frame(0, "NOP UNLOCK", 1);
	}
	return type;
}

void wait_for_pipe_end()
{
	struct pollfd pfd;
	pfd.fd = from_wm;
	pfd.events = 0;
	for (;;)
	{
		pfd.revents = 0;
		int rc = poll(&pfd, 1, -1);
		if (rc > 0 && (pfd.revents & (POLLHUP | POLLERR)))
		{
			return;
		}
		if (rc < 0 && errno != EINTR)
		{
			return;
		}
	}
}

void run_script(const char *path)
{
	FILE *f = fopen(path, "r");
	if (f == nullptr)
	{
		log_line(std::string("cannot open script ") + path);
		return;
	}
	char buf[4096];
	while (fgets(buf, sizeof(buf), f) != nullptr)
	{
		std::string line(buf);
		if (!line.empty() && line.back() == '\n')
		{
			line.pop_back();
		}
		if (line.rfind("@win ", 0) == 0)
		{
			char *end;
			unsigned long w = strtoul(line.c_str() + 5, &end, 16);
			send_frame(w, std::string(end + (*end == ' ' ? 1 : 0)), 1);
		}
		else if (line.rfind("@last ", 0) == 0)
		{
			send_frame(0, line.substr(6), 0);
		}
		else if (line.rfind("@frame ", 0) == 0)
		{
			char *end;
			long len = strtol(line.c_str() + 7, &end, 10);
			send_frame(0, std::string(end + (*end == ' ' ? 1 : 0)), 1, len);
		}
		else if (line == "@partial")
		{
			unsigned long w = 0;
			ssize_t rc = write(to_wm, &w, sizeof(w));
			(void)rc;
			wait_for_pipe_end();
		}
		else if (line.rfind("@wait ", 0) == 0)
		{
			unsigned long want = strtoul(line.c_str() + 6, nullptr, 16);
			for (;;)
			{
				unsigned long type = read_packet();
				if (type == 0 || type == want)
				{
					break;
				}
			}
		}
		else if (line == "@unlock" || line == "@unlock pieces")
		{
			do_unlock = true;
			do_unlock_in_pieces = (line == "@unlock pieces");
		}
		else if (line.rfind("@pieces ", 0) == 0)
		{
			char *end;
			long ms = strtol(line.c_str() + 8, &end, 10);
			send_frame_in_pieces(std::string(end + (*end == ' ' ? 1 : 0)), (int)ms);
		}
		else if (line.rfind("@cut ", 0) == 0)
		{
			char *end;
			long n = strtol(line.c_str() + 5, &end, 10);
			std::vector<char> frame = make_frame(0, std::string(end + (*end == ' ' ? 1 : 0)), 1);
			ssize_t rc = write(to_wm, frame.data(), std::min((size_t)n, frame.size()));
			(void)rc;
			wait_for_pipe_end();
		}
		else if (line.rfind("@sleep ", 0) == 0)
		{
			long ms = strtol(line.c_str() + 7, nullptr, 10);
			struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
			while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
			{
			}
		}
		else if (line.rfind("@trickle ", 0) == 0)
		{
			long ms = strtol(line.c_str() + 9, nullptr, 10);
			while (read_packet() != 0)
			{
				struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
				while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
				{
				}
			}
			log_line("eof");
			fclose(f);
			exit(0);
		}
		else if (line == "@hang")
		{
			wait_for_pipe_end();
			log_line("eof");
			fclose(f);
			exit(0);
		}
		else if (line == "@exit")
		{
			fclose(f);
			exit(0);
		}
		else
		{
			send_frame(0, line, 1);
		}
	}
	fclose(f);
}

} // namespace

int main(int argc, char **argv)
{
	const char *fd_text = getenv("PKTLOG_FD");
	log_fd = fd_text ? atoi(fd_text) : -1;
	if (argc < 6)
	{
		fprintf(stderr, "pktlog: should only be executed by the window manager\n");
		return 1;
	}
	if (argc > 6)
	{
		name = argv[6];
	}
	to_wm = atoi(argv[1]);
	from_wm = atoi(argv[2]);
	log_line("pid " + std::to_string((long)getpid()));
	log_line("argc " + std::to_string(argc));
	for (int i = 0; i < argc; i++)
	{
		log_line("argv[" + std::to_string(i) + "] " + argv[i]);
	}
	const char *const vars[] = {
		"TARQ_USERDIR", "TARQ_MODULEDIR", "DISPLAY", "TARQ_COLORTABLE_TYPE", "TARQ_VISUALID", "TARQ_COLORMAP",
	};
	for (const char *v : vars)
	{
		const char *value = getenv(v);
		log_line(std::string("env ") + v + (value ? std::string("=") + value : std::string(" unset")));
	}
	auto state = [](int fd) { return std::string(fd >= 0 && fcntl(fd, F_GETFD) != -1 ? "open" : "closed"); };
	log_line("fds " + state(to_wm) + " " + state(from_wm));
	log_line("started");
	if (argc > 7)
	{
		run_script(argv[7]);
	}
	if (from_wm < 0)
	{
		return 0;
	}
	while (read_packet() != 0)
	{
	}
	log_line("eof");
	return 0;
}
