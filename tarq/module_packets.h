// Packets to modules: builders of fixed-word, record and text packets and the Send*/Broadcast* senders.
#pragma once

#include <stdarg.h>
#include <X11/Xlib.h>

#include "vpacket.h"
#include "tarq.h"

struct tmodule;

// Fixed-word packet: header and num words from ap; num above 256 counts as 256.
unsigned long *make_vpacket(unsigned long *body, unsigned long event_type, unsigned long num, va_list ap);
// Record packet from num (length, pointer) pairs; returns the packet length in bytes.
int make_new_vpacket(unsigned char *body, unsigned long event_type, unsigned long num, va_list ap);
// Allocated text packet with num fixed words and the text name (not NULL), cut to 256 words; *len gets its size in words.
unsigned long *make_named_packet(int *len, unsigned long event_type, const char *name, int num, ...);

void SendPacket(struct tmodule *module, unsigned long event_type, unsigned long num_datum, ...);
void BroadcastPacket(unsigned long event_type, unsigned long num_datum, ...);
void SendNewPacket(struct tmodule *module, unsigned long event_type, unsigned long num_datum, ...);
void BroadcastNewPacket(unsigned long event_type, unsigned long num_datum, ...);
void SendName(struct tmodule *module, unsigned long event_type, unsigned long data1, unsigned long data2,
	unsigned long data3, const char *name);
void BroadcastName(unsigned long event_type, unsigned long data1, unsigned long data2, unsigned long data3,
	const char *name);
void BroadcastWindowIconNames(TarqWindow *fw, Bool window, Bool icon);
void SendTarqPicture(struct tmodule *module, unsigned long event_type, unsigned long data1, unsigned long data2,
	unsigned long data3, TarqPicture *picture, const char *name);
void BroadcastTarqPicture(unsigned long event_type, unsigned long data1, unsigned long data2, unsigned long data3,
	TarqPicture *picture, const char *name);
void BroadcastColorset(int n);
void BroadcastPropertyChange(long argument, long data1, long data2, const char *string);
void BroadcastConfigInfoString(const char *string);
void broadcast_xinerama_state(void);
void broadcast_ignore_modifiers(void);

// The window configuration packet of window t, to one module or to all.
void SendConfig(struct tmodule *module, unsigned long event_type, const TarqWindow *t);
void BroadcastConfig(unsigned long event_type, const TarqWindow *t);
// The actions a program may ask for on fw; the result is overwritten by the next call.
action_flags *__get_allowed_actions(const TarqWindow *fw);
