// Test helper: waits for the final state that proves a window manager's behaviour (a property's value, a managed window, the last packet about a window, everything sent served).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "wm_process.h"

namespace wmtest {

// A property as read: its type, format and items (32-bit items as unsigned values, 8-bit ones in text).
struct PropertyValue
{
	bool present = false;
	Atom type = None;
	int format = 0;
	std::vector<long> items;
	std::string text;
};

// The named property of w.
PropertyValue property_of(Display *d, Window w, const char *name);

// The waits below give up after a time that is only a guard against a hang, long enough for a busy machine.
// They take from the connection's queue only the events they wait for (the changes of the property, the
// window's reparenting, the window manager's answers) and leave every other event there for the test.

// Waits until ok holds for the named property of w, reading it again at each change of it (the window's property
// changes are selected besides what this connection already selects on it); false when it does not within the
// time, a guard against a hang.
bool wait_property(Display *d, Window w, const char *name, const std::function<bool(const PropertyValue &)> &ok,
	int timeout_ms = 30000);
// The same for a text property whose bytes are want.
bool wait_property_text(Display *d, Window w, const char *name, const std::string &want, int timeout_ms = 30000);
// The same for a property of 32-bit items equal to want.
bool wait_property_items(Display *d, Window w, const char *name, const std::vector<long> &want,
	int timeout_ms = 30000);

// Waits until w is reparented away from the root and its WM_STATE is Normal (its structure and property
// changes are selected besides what this connection already selects on it).
bool wait_managed(Display *d, Window w, int timeout_ms = 30000);

// Waits until the window manager of d's default screen has served everything this connection sent so far, and
// what its own requests made the server send it back (exposures, notifications): it answers a conversion of its
// manager selection after the events queued before it, and the answer comes after its earlier requests; done
// twice, the second answer also comes after the events its earlier requests caused.
bool wait_wm_served(Display *d, int timeout_ms = 30000);

// Waits until the window manager that has announced itself on d's default screen has completed its start-up
// and released the pointer it holds until then (input before that is swallowed by its grab). It announces
// itself just before it takes that grab: it is first seen serving its loop, which it reaches after the grab,
// and then the pointer is waited for.
bool wait_startup_complete(Display *d, int timeout_ms = 30000);

// One packet as a packet-logging module logged it ("<name>: pkt type=... size=... body=... text=...").
struct LoggedPacket
{
	// the low 32 bits of the type word (extended types are logged sign-extended)
	unsigned long type = 0;
	std::vector<unsigned long> body;
	std::string text;
};

// The packets that the module logging under name has logged in text, in order.
std::vector<LoggedPacket> logged_packets(const std::string &text, const std::string &name = "Log");

// Waits until the last packet of the type about window w (its first body word) that the module has logged
// satisfies ok: the final state of a sequence whose intermediate packets may be merged or skipped. Returns it,
// or a packet of type 0 when none did within the time.
LoggedPacket wait_last_packet(WmProcess &wm, unsigned long type, unsigned long w,
	const std::function<bool(const LoggedPacket &)> &ok, const std::string &name = "Log", int timeout_ms = 30000);
// The same, with the text of the last packet equal to text.
bool wait_last_packet_text(WmProcess &wm, unsigned long type, unsigned long w, const std::string &text,
	const std::string &name = "Log", int timeout_ms = 30000);

} // namespace wmtest
