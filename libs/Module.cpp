// Module side of the module protocol: argument parsing, packet reading with resynchronisation, command frames, masks and configuration lines.
#include "Module.h"

#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "ColorUtils.h"
#include "Colorset.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "TRender.h"
#include "TScreen.h"
#include "XUtil.h"
#include "tarqsys.h"

unsigned long ModuleContinue = 1;
int first_pass = 1;

namespace {

ModuleArgs module_args;

// The packet buffer with one word more than the longest packet: that word
// stays 0, so a text that fills the longest body still ends in the buffer.
unsigned long packet_words[TARQ_MAX_PACKET_SIZE + 1];

const char *message_name()
{
	return module_args.name ? module_args.name : "module";
}

void send_mask(int *fd, const char *command, unsigned long mask)
{
	char text[64];
	snprintf(text, sizeof(text), "%s %lu", command, mask);
	SendText(fd, text, 0);
}

} // namespace

ModuleArgs *ParseModuleArgs(int argc, char *argv[], int use_arg6_as_alias)
{
	if (argc < 6)
	{
		return nullptr;
	}
	int first_user;
	if (use_arg6_as_alias && argc >= 7)
	{
		module_args.name = argv[6];
		first_user = 7;
	}
	else
	{
		char *slash = strrchr(argv[0], '/');
		module_args.name = slash ? slash + 1 : argv[0];
		first_user = 6;
	}
	module_args.namelen = (int)strlen(module_args.name);
	module_args.user_argc = argc - first_user;
	module_args.user_argv = module_args.user_argc > 0 ? &argv[first_user] : nullptr;
	module_args.to_tarq = atoi(argv[1]);
	module_args.from_tarq = atoi(argv[2]);
	module_args.window = (Window)strtoul(argv[4], nullptr, 16);
	module_args.decoration = strtoul(argv[5], nullptr, 16);
	return &module_args;
}

int positive_read(int fd, char *buf, int count)
{
	while (count > 0)
	{
		ssize_t n = read(fd, buf, (size_t)count);
		if (n < 0 && errno == EINTR && !isTerminated)
		{
			// A timer or child signal is not the end of the window manager.
			continue;
		}
		if (n <= 0)
		{
			return -1;
		}
		buf += n;
		count -= (int)n;
	}
	return 0;
}

TarqPacket *ReadTarqPacket(int fd)
{
	TarqPacket *packet = (TarqPacket *)packet_words;
	do
	{
		if (positive_read(fd, (char *)&packet->start_pattern, sizeof(unsigned long)) < 0)
		{
			return nullptr;
		}
	} while (packet->start_pattern != START_FLAG);
	if (positive_read(fd, (char *)&packet->type, 3 * sizeof(unsigned long)) < 0)
	{
		return nullptr;
	}
	// Unsigned on purpose: a size below 4 wraps round to a huge length.
	unsigned long body_bytes = (packet->size - TARQ_PACKET_HEADER_SIZE) * sizeof(unsigned long);
	if (body_bytes > (unsigned long)TARQ_MAX_BODY_BYTES)
	{
		return nullptr;
	}
	if (body_bytes > 0 && positive_read(fd, (char *)packet->body, (int)body_bytes) < 0)
	{
		return nullptr;
	}
	packet_words[TARQ_PACKET_HEADER_SIZE + body_bytes / sizeof(unsigned long)] = 0;
	return packet;
}

namespace {

long long monotonic_ms(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool is_readable_now(int fd)
{
	struct pollfd p = {fd, POLLIN, 0};
	return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace

bool ReadTarqPacketBurst(int fd, int max_ms, void (*process)(TarqPacket *packet), void (*serve_between)(void))
{
	long long end = monotonic_ms() + max_ms;
	for (;;)
	{
		TarqPacket *packet = ReadTarqPacket(fd);
		if (packet == nullptr)
		{
			return false;
		}
		process(packet);
		if (!is_readable_now(fd) || monotonic_ms() >= end)
		{
			return true;
		}
		if (serve_between != nullptr)
		{
			serve_between();
		}
	}
}

bool pacer_ask(draw_pacer *pacer)
{
	long long now = monotonic_ms();
	if (pacer->last_ms >= 0 && now - pacer->last_ms < pacer->min_ms)
	{
		pacer->is_waiting = true;
		return false;
	}
	pacer->last_ms = now;
	pacer->is_waiting = false;
	return true;
}

int pacer_wait_ms(const draw_pacer *pacer)
{
	if (!pacer->is_waiting)
	{
		return -1;
	}
	long long left = pacer->last_ms + pacer->min_ms - monotonic_ms();
	return left > 0 ? (int)left : 0;
}

bool pacer_take_due(draw_pacer *pacer)
{
	if (pacer_wait_ms(pacer) != 0)
	{
		return false;
	}
	pacer_drew(pacer);
	return true;
}

void pacer_clamp(const draw_pacer *pacer, struct timeval *wait)
{
	int put_off = pacer_wait_ms(pacer);
	if (put_off >= 0 && (long long)put_off * 1000 < (long long)wait->tv_sec * 1000000 + wait->tv_usec)
	{
		wait->tv_sec = put_off / 1000;
		wait->tv_usec = (put_off % 1000) * 1000;
	}
}

void pacer_drew(draw_pacer *pacer)
{
	pacer->last_ms = monotonic_ms();
	pacer->is_waiting = false;
}

void SendText(int *fd, const char *message, unsigned long window)
{
	if (message == nullptr)
	{
		return;
	}
	size_t len = strlen(message);
	if (len > MAX_MODULE_INPUT_TEXT_LEN)
	{
		fprintf(stderr, "%s: command of %zu bytes not sent, the limit is %d\n", message_name(), len,
			MAX_MODULE_INPUT_TEXT_LEN);
		return;
	}
	const size_t w = sizeof(unsigned long);
	unsigned long length_word = (unsigned long)(unsigned int)len;
	std::string frame(2 * w + len + w, '\0');
	memcpy(&frame[0], &window, w);
	memcpy(&frame[w], &length_word, w);
	memcpy(&frame[2 * w], message, len);
	memcpy(&frame[2 * w + len], &ModuleContinue, w);
	ssize_t rc = write(fd[0], frame.data(), frame.size());
	(void)rc;
}

void SendTarqPipe(int *fd, const char *message, unsigned long window)
{
	if (message == nullptr)
	{
		return;
	}
	const char *rest = message;
	const char *comma;
	while ((comma = strchr(rest, ',')) != nullptr)
	{
		std::string piece(rest, (size_t)(comma - rest));
		SendText(fd, piece.c_str(), window);
		rest = comma + 1;
	}
	SendText(fd, rest, window);
}

void SetMessageMask(int *fd, unsigned long mask)
{
	send_mask(fd, "SET_MASK", mask);
}

void SetSyncMask(int *fd, unsigned long mask)
{
	send_mask(fd, "SET_SYNC_MASK", mask);
}

void SetNoGrabMask(int *fd, unsigned long mask)
{
	send_mask(fd, "SET_NOGRAB_MASK", mask);
}

void SendFinishedStartupNotification(int *fd)
{
	SendText(fd, "NOP FINISHED STARTUP", 0);
}

void SendUnlockNotification(int *fd)
{
	SendText(fd, "NOP UNLOCK", 0);
}

void SendQuitNotification(int *fd)
{
	ModuleContinue = 0;
	SendText(fd, "NOP UNLOCK", 0);
}

void InitGetConfigLine(int *fd, char *match)
{
	std::string text = std::string("Send_ConfigInfo ") + (match ? match : "");
	first_pass = 0;
	SendText(fd, text.c_str(), 0);
}

void GetConfigLine(int *fd, char **tline)
{
	if (first_pass)
	{
		SendText(fd, "Send_ConfigInfo", 0);
		first_pass = 0;
	}
	for (;;)
	{
		TarqPacket *packet = ReadTarqPacket(fd[1]);
		if (packet == nullptr || packet->type == M_END_CONFIG_INFO)
		{
			*tline = nullptr;
			return;
		}
		if (packet->type != M_CONFIG_INFO)
		{
			continue;
		}
		char *line;
		long text_bytes;
		if (packet->size >= TARQ_PACKET_HEADER_SIZE + TARQ_TEXT_PACKET_FIXED_WORDS)
		{
			line = (char *)&packet_words[TARQ_PACKET_HEADER_SIZE + TARQ_TEXT_PACKET_FIXED_WORDS];
			text_bytes = (long)(packet->size - TARQ_PACKET_HEADER_SIZE - TARQ_TEXT_PACKET_FIXED_WORDS) *
				(long)sizeof(unsigned long);
		}
		else
		{
			// Too short for the three leading words: the zero word behind the body is the line.
			line = (char *)&packet_words[packet->size];
			text_bytes = 0;
		}
		for (long i = 0; i < text_bytes && isspace((unsigned char)*line); i++)
		{
			line++;
		}
		*tline = line;
		return;
	}
}

namespace {

// The colours the window manager gives a colorset no one defined: black on grey with reliefs from the grey
// (black on white on a black and white screen), the text opaque.
void set_undefined_colorset(colorset_t *cs)
{
	memset(cs, 0, sizeof(*cs));
	bool bw = PictureUseBWOnly();
	cs->fg = GetColor("black");
	cs->bg = GetColor(bw ? "white" : "gray");
	cs->hilite = bw ? GetColor("white") : GetHilite(cs->bg);
	cs->shadow = bw ? GetColor("black") : GetShadow(cs->bg);
	cs->fgsh = bw ? GetColor("white") : GetForeShadow(cs->fg, cs->bg);
	cs->tint = GetColor("black");
	cs->icon_tint = GetColor("black");
	cs->fg_alpha_percent = 100;
	cs->icon_alpha_percent = 100;
}

} // namespace

void tlib_init_graphics(Display *dpy)
{
	PictureInitCMap(dpy);
	TScreenInit(dpy);
	// Colorset 0 is the pattern of every colorset made before the window manager's lines define them; made
	// here, with the display's colours at hand, it has readable colours rather than zeros (black on black).
	bool was_empty = nColorsets == 0;
	AllocColorset(0);
	if (was_empty && nColorsets > 0)
	{
		set_undefined_colorset(&Colorset[0]);
	}
	TShapeInit(dpy);
	TRenderInit(dpy);
	// librsvg needs no set-up call of its own any more (its init is a no-op).
}
