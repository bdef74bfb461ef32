// Test fixture for black-box runs of the built tarq: its own Xvfb, tarq with the packet log and the command server, clients, command lines and packets.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "wm_process.h"
#include "wm_waits.h"
#include "xserver.h"

namespace wmtest {

// A number as the packet log writes it: lower-case hexadecimal without prefix.
std::string hex(unsigned long v);
// The parent of w (None when w is gone).
Window parent_of(Display *d, Window w);
// The outermost ancestor of w below the root: the frame of a managed window.
Window top_of(Display *d, Window w);

// The 32-bit items of a property of that type (AnyPropertyType for any), as unsigned values; empty when it is
// absent or of another format.
std::vector<long> cardinals(Display *d, Window w, const char *name, Atom type = XA_CARDINAL);

struct Client
{
	pid_t pid = -1;
	Window client = None;
	Window frame = None;
	// the frame's inner window, where the click grabs are
	Window parent = None;
	std::string title;
};

// One test's display, window manager and clients. The test folder passes the path of its packet-logging
// module; tarq runs with the ring check on, logs every packet to its standard error and serves TarqCommand.
class WmSession : public testing::Test
{
protected:
	explicit WmSession(std::string pktlog) : pktlog_(std::move(pktlog)) {}

	void SetUp() override;
	// Stops the clients and checks that tarq found no fault in its stacking ring and is still alive.
	void TearDown() override;
	void stop_clients();

	// Starts tarq with the base configuration, config, the packet log and the command server.
	void start(const std::string &config);
	// Runs command lines in tarq, each for the client it names ("A: Raise" runs Raise for the client titled A),
	// through a packet-logging module started for them, and waits until they are done and their X requests
	// have reached the server.
	void run(const std::vector<std::string> &lines);
	// Hands the lines to tarq the same way and returns at once: the text tarq echoes when they are done.
	std::string send(const std::vector<std::string> &lines);
	const Client *named(const std::string &title) const;
	// After a hostile request: tarq is alive, runs a command line, frames a new window, and has written no
	// sanitizer report and no X error it did not expect (an "internal error").
	void expect_still_serving(const std::string &why);

	// An xlogo with a 290x160 client at x, y, named title; returns once the module heard it mapped.
	Client &xlogo(int x, int y, const std::string &title);
	// A client window of the test's own connection, named title, set up by hints before it is mapped.
	Client &own_window(const std::string &title, int x, int y, const std::function<void(Window)> &hints);

	// The bodies of the logged packets of one type, in order.
	std::vector<std::string> packets(unsigned long type);
	// The same once n of them have arrived (the log runs behind the commands).
	std::vector<std::string> packets(unsigned long type, int n);
	// Waits until the count-th packet of the type with exactly this body is logged; the module logs in the
	// order tarq sent, so every packet before it is logged too.
	bool logged(unsigned long type, const std::string &body, int count = 1);
	// The client and frame words that open a window's packets.
	static std::string head_of(const Client &c);

	Window focus() const;
	Window root() const { return DefaultRootWindow(display); }
	// The window's map state, or -1 when it is gone.
	int map_state(Window w) const;

	tarq_test::XServer srv;
	Display *display = nullptr;
	TempDir home;
	std::string stem;
	std::unique_ptr<WmProcess> wm;
	std::deque<Client> clients;
	int runs = 0;
	// tarq checks its stacking ring after each change (-debug_stack_ring) unless turned off before start
	bool ring_check = true;
	// more environment for tarq, given before start
	std::map<std::string, std::string> wm_env;
	// where the pointer waits at the start, away from every window unless a test moves it
	int park_x = 1100, park_y = 900;

private:
	std::string pktlog_;
};

} // namespace wmtest
