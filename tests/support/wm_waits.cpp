// Test helper: waits for the final state that proves a window manager's behaviour (a property's value, a managed window, the last packet about a window, everything sent served).
#include "wm_waits.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace wmtest {

namespace {

long now_ms()
{
	return std::chrono::duration_cast<std::chrono::milliseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

// Selects the property changes of w on d besides what d already selects there.
void select_property_changes(Display *d, Window w)
{
	XWindowAttributes wa;
	long mask = XGetWindowAttributes(d, w, &wa) ? wa.your_event_mask : 0;
	XSelectInput(d, w, mask | PropertyChangeMask);
	XSync(d, False);
}

// Waits for an event for which pred holds and takes it from the queue, leaving every other event there for the
// test; false on timeout.
bool take_event(Display *d, XEvent *ev, bool (*pred)(const XEvent &, void *), void *arg, int timeout_ms)
{
	struct Match
	{
		bool (*pred)(const XEvent &, void *);
		void *arg;
	} match = {pred, arg};
	auto check = [](Display *, XEvent *e, XPointer m) -> Bool {
		const Match *x = (const Match *)m;
		return x->pred(*e, x->arg) ? True : False;
	};
	long end = now_ms() + timeout_ms;
	for (;;)
	{
		if (XCheckIfEvent(d, ev, check, (XPointer)&match))
		{
			return true;
		}
		long left = end - now_ms();
		if (left <= 0)
		{
			return false;
		}
		struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
		if (poll(&p, 1, (int)left) > 0)
		{
			XEventsQueued(d, QueuedAfterReading);
		}
	}
}

struct PropertyOf
{
	Window w;
	Atom a;
};

bool is_change_of(const XEvent &e, void *arg)
{
	const PropertyOf *p = (const PropertyOf *)arg;
	return e.type == PropertyNotify && e.xproperty.window == p->w && e.xproperty.atom == p->a;
}

} // namespace

PropertyValue property_of(Display *d, Window w, const char *name)
{
	PropertyValue v;
	unsigned long n = 0, after = 0;
	unsigned char *data = nullptr;
	if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, AnyPropertyType, &v.type,
		    &v.format, &n, &after, &data) == Success &&
		v.type != None)
	{
		v.present = true;
		if (v.format == 32)
		{
			// Xlib hands 32-bit items out sign-extended in longs; the wire value is the low 32 bits
			for (unsigned long i = 0; i < n; i++)
			{
				v.items.push_back(((const long *)data)[i] & 0xffffffffL);
			}
		}
		else if (v.format == 8)
		{
			v.text.assign((const char *)data, n);
		}
	}
	if (data)
	{
		XFree(data);
	}
	return v;
}

bool wait_property(Display *d, Window w, const char *name, const std::function<bool(const PropertyValue &)> &ok,
	int timeout_ms)
{
	long end = now_ms() + timeout_ms;
	select_property_changes(d, w);
	PropertyOf p = {w, XInternAtom(d, name, False)};
	for (;;)
	{
		// read after the selection is made, so that a change after the read is an event
		if (ok(property_of(d, w, name)))
		{
			return true;
		}
		XEvent ev;
		long left = end - now_ms();
		if (left <= 0 || !take_event(d, &ev, is_change_of, &p, (int)left))
		{
			return false;
		}
	}
}

bool wait_property_text(Display *d, Window w, const char *name, const std::string &want, int timeout_ms)
{
	return wait_property(
		d, w, name, [&](const PropertyValue &v) { return v.present && v.format == 8 && v.text == want; },
		timeout_ms);
}

bool wait_property_items(Display *d, Window w, const char *name, const std::vector<long> &want, int timeout_ms)
{
	return wait_property(
		d, w, name, [&](const PropertyValue &v) { return v.present && v.format == 32 && v.items == want; },
		timeout_ms);
}

bool wait_managed(Display *d, Window w, int timeout_ms)
{
	long end = now_ms() + timeout_ms;
	XWindowAttributes wa;
	long mask = XGetWindowAttributes(d, w, &wa) ? wa.your_event_mask : 0;
	XSelectInput(d, w, mask | PropertyChangeMask | StructureNotifyMask);
	XSync(d, False);
	// the events that change the answer: its WM_STATE and its reparenting, taken from the queue; the rest stay
	PropertyOf p = {w, XInternAtom(d, "WM_STATE", False)};
	auto about_w = [](const XEvent &e, void *arg) {
		return is_change_of(e, arg) || (e.type == ReparentNotify && e.xreparent.window == ((PropertyOf *)arg)->w);
	};
	for (;;)
	{
		Window root, parent = None, *children = nullptr;
		unsigned int n = 0;
		if (XQueryTree(d, w, &root, &parent, &children, &n) && children)
		{
			XFree(children);
		}
		if (parent != None && parent != DefaultRootWindow(d) && wm_state_of(d, w) == NormalState)
		{
			return true;
		}
		XEvent ev;
		long left = end - now_ms();
		if (left <= 0 || !take_event(d, &ev, about_w, &p, (int)left))
		{
			return false;
		}
	}
}

bool wait_wm_served(Display *d, int timeout_ms)
{
	long end = now_ms() + timeout_ms;
	std::string selection = "WM_S" + std::to_string(DefaultScreen(d));
	Atom wm_s = XInternAtom(d, selection.c_str(), False);
	// a target no window manager converts: the answer is a refusal and nothing changes
	Atom target = XInternAtom(d, "_TARQ_TEST_SERVED", False);
	// a window of no interest to a window manager: unmapped, input only and override-redirect
	XSetWindowAttributes a = {};
	a.override_redirect = True;
	Window requestor = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
		CWOverrideRedirect, &a);
	auto answer = [](const XEvent &e, void *arg) {
		return e.type == SelectionNotify && e.xselection.requestor == *(Window *)arg;
	};
	bool served = true;
	for (int round = 0; served && round < 2; round++)
	{
		XConvertSelection(d, wm_s, target, target, requestor, CurrentTime);
		XFlush(d);
		XEvent ev;
		long left = end - now_ms();
		served = left > 0 && take_event(d, &ev, answer, &requestor, (int)left);
	}
	XDestroyWindow(d, requestor);
	XSync(d, False);
	return served;
}

bool wait_startup_complete(Display *d, int timeout_ms)
{
	long end = now_ms() + timeout_ms;
	return wait_wm_served(d, timeout_ms) && wait_pointer_free(d, (int)std::max(0L, end - now_ms()));
}

std::vector<LoggedPacket> logged_packets(const std::string &text, const std::string &name)
{
	std::vector<LoggedPacket> out;
	std::istringstream in(text);
	std::string line;
	const std::string head = name + ": pkt type=";
	while (std::getline(in, line))
	{
		if (line.rfind(head, 0) != 0)
		{
			continue;
		}
		LoggedPacket p;
		p.type = strtoul(line.c_str() + head.size(), nullptr, 16) & 0xffffffffUL;
		size_t b = line.find(" body=");
		size_t t = line.find(" text=");
		if (b != std::string::npos)
		{
			std::istringstream words(line.substr(b + 6, t == std::string::npos ? std::string::npos : t - b - 6));
			std::string word;
			while (words >> word)
			{
				p.body.push_back(strtoul(word.c_str(), nullptr, 16));
			}
		}
		if (t != std::string::npos)
		{
			p.text = line.substr(t + 6);
		}
		out.push_back(p);
	}
	return out;
}

LoggedPacket wait_last_packet(WmProcess &wm, unsigned long type, unsigned long w,
	const std::function<bool(const LoggedPacket &)> &ok, const std::string &name, int timeout_ms)
{
	long end = now_ms() + timeout_ms;
	const std::string head = name + ": pkt type=";
	for (;;)
	{
		const std::string &err = wm.err();
		int logged = count_of(err, head);
		const LoggedPacket *last = nullptr;
		std::vector<LoggedPacket> all = logged_packets(err, name);
		for (const LoggedPacket &p : all)
		{
			if (p.type == (type & 0xffffffffUL) && !p.body.empty() && p.body[0] == w)
			{
				last = &p;
			}
		}
		if (last != nullptr && ok(*last))
		{
			return *last;
		}
		long left = end - now_ms();
		if (left <= 0 || !wm.wait_stderr(head, (int)left, logged + 1))
		{
			return LoggedPacket{};
		}
	}
}

bool wait_last_packet_text(WmProcess &wm, unsigned long type, unsigned long w, const std::string &text,
	const std::string &name, int timeout_ms)
{
	return wait_last_packet(
		       wm, type, w, [&](const LoggedPacket &p) { return p.text == text; }, name, timeout_ms)
		       .type != 0;
}

} // namespace wmtest
