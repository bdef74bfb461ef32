// Module side of the module protocol: arguments, packet reading, command frames, masks, configuration lines, graphics set-up, action expansion.
#pragma once

#include <sys/time.h>
#include <X11/Xlib.h>

#include "gravity.h"
#include "vpacket.h"

// The start-up arguments of a module, filled by ParseModuleArgs.
typedef struct
{
	char *name;            // the module's name or alias, pointing into argv
	int namelen;           // its length
	int to_tarq;           // descriptor the module writes commands to
	int from_tarq;         // descriptor the module reads packets from
	Window window;         // the context window
	unsigned long decoration; // the window-part context bits
	int user_argc;         // the user's arguments
	char **user_argv;      // NULL when there are none
} ModuleArgs;

// Continue word of every command frame: 1, and 0 for good once SendQuitNotification ran.
extern unsigned long ModuleContinue;
// 1 until InitGetConfigLine or the first GetConfigLine.
extern int first_pass;

// The process's ModuleArgs parsed from the command line; NULL when argc < 6.
// With use_arg6_as_alias and a seventh argument, that argument is the name.
ModuleArgs *ParseModuleArgs(int argc, char *argv[], int use_arg6_as_alias);

// Reads exactly count bytes; retries after partial reads and after signals
// (unless isTerminated is set). 0 when all came, -1 at end of file or on an
// error, the bytes read so far left in buf.
int positive_read(int fd, char *buf, int count);

// One packet from fd in a static buffer that the next read overwrites:
// garbage words before the start marker are skipped, a size outside 4..256
// words gives NULL without reading the body, as do end of file and errors.
// The word behind the body is always 0, so a text of a packet ends inside it.
TarqPacket *ReadTarqPacket(int fd);

// A packet reader for a module that draws what packets change: reads the packets that are there at once, for at
// most max_ms, handing each to process, so that the module draws once for a burst of packets instead of once
// per packet. Between two packets serve_between (if given) serves what else waits, say X events, which the
// module then serves between packets as it did. At least one packet is read (waiting for it). False at end of
// file or on an error.
bool ReadTarqPacketBurst(int fd, int max_ms, void (*process)(TarqPacket *packet), void (*serve_between)(void));

// Paces the drawing of a module that draws what packets change: a draw asked for less than min_ms after the
// last one is put off until min_ms have passed, so that while tarq keeps sending (a thousand windows mapped at
// once) the module draws at most 1000 / min_ms times a second, and at once when packets come now and then.
struct draw_pacer
{
	int min_ms;
	long long last_ms;
	// a put-off draw waits
	bool is_waiting;
};
// Asks for a draw: true when it may happen now (it is noted as made), false when it is put off.
bool pacer_ask(draw_pacer *pacer);
// The milliseconds before the put-off draw is due (0: now), for the module's wait; -1 when none waits.
int pacer_wait_ms(const draw_pacer *pacer);
// True when a put-off draw is due now; it is noted as made.
bool pacer_take_due(draw_pacer *pacer);
// The module drew at once (before a packet that tarq waits for): no draw waits any more.
void pacer_drew(draw_pacer *pacer);
// Shortens a main loop's wait to the time before the put-off draw is due; a longer wait or none is left as is.
void pacer_clamp(const draw_pacer *pacer, struct timeval *wait);

// One command frame (window, length, text without NUL, ModuleContinue) in one
// write to fd[0]. NULL sends nothing; a text over 1000 bytes is refused with
// a message (the window manager would drop the module for it).
void SendText(int *fd, const char *message, unsigned long window);
// Sends each ','-separated piece of message with SendText, the last one even
// when empty. Commas inside quotes split too: the pieces are not parsed.
void SendTarqPipe(int *fd, const char *message, unsigned long window);

// "SET_MASK %lu", "SET_SYNC_MASK %lu", "SET_NOGRAB_MASK %lu": one mask word per
// call; a mask with bit 31 set addresses the extended types.
void SetMessageMask(int *fd, unsigned long mask);
void SetSyncMask(int *fd, unsigned long mask);
void SetNoGrabMask(int *fd, unsigned long mask);

// "NOP FINISHED STARTUP" and "NOP UNLOCK" with window 0.
void SendFinishedStartupNotification(int *fd);
void SendUnlockNotification(int *fd);
// Clears ModuleContinue, then sends "NOP UNLOCK": the window manager runs it and drops the module.
void SendQuitNotification(int *fd);

// Sends "Send_ConfigInfo <match>" and clears first_pass.
void InitGetConfigLine(int *fd, char *match);
// *tline = the next configuration line from fd[1] (leading white space
// skipped, inside the packet buffer), NULL after M_END_CONFIG_INFO or at end
// of input. The first call sends plain "Send_ConfigInfo" unless
// InitGetConfigLine ran.
void GetConfigLine(int *fd, char **tline);

// Graphics set-up of a module: visual and colormap, screen layer, colorset 0,
// Shape and Render.
void tlib_init_graphics(Display *dpy);

// A new 1000-byte text (the caller frees it): in_action with $$ and the
// keywords $fg, $bg, $left, $-left, $right, $-right, $top, $-top, $bottom,
// $-bottom, $width, $height replaced (case ignored; a keyword whose value is
// not given stays as written). NULL when in_action is NULL or the result
// does not fit.
char *module_expand_action(Display *dpy, int screen, char *in_action, rectangle *r, char *forecolor,
	char *backcolor);
