// Tile and cascade: settings, argument reading, the window filter and the arrangement arithmetic, apart from any display.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

// One window to arrange, from its configure packet.
struct window_item
{
	unsigned long frame;
	int th; // title height
	int bw; // border width
	unsigned long width, height; // frame size
	window_item *prev, *next;
};

struct RearrangeSettings
{
	// the working area: the screen under the pointer
	int dx = 0, dy = 0, dwidth = 0, dheight = 0;
	// filters
	int untitled = 0, transients = 0, maximized = 0, all = 0, desk = 0, sticky_page = 0, sticky_desk = 0;
	// layout
	int ofsx = 0, ofsy = 0, maxx = 0, maxy = 0, maxw = 0, maxh = 0, incx = 0, incy = 0, maxnum = 0;
	int reversed = 0, horizontal = 0, resize = 0, nostretch = 0, flatx = 0, flaty = 0, raise_window = 1;
	int do_maximize = 0, do_animate = 0;
	bool tile = false;
};

// The window list: new windows go in front of the head; the tail is the first one received.
struct WindowList
{
	window_item *wins = nullptr, *wins_tail = nullptr;
	int wins_count = 0;
	~WindowList();
	void insert(unsigned long frame, int th, int bw, unsigned long width, unsigned long height);
	// the windows in arrangement order: from the head, or reversed from the tail
	std::vector<window_item *> ordered(bool reversed) const;
};

// A length: "<n><letter>" is n pixels, any other value n per cent of f (truncated); empty is 0.
int atopixel(const char *s, unsigned long f);

// True for tile mode: by the program name, else by a first user argument "-tile".
bool choose_tile_mode(const char *name, int argc, char **argv);
// Reads the user arguments into s (whose mode and working area are set); unknown words past the fourth
// positional value are reported on console with the module name. Then moves the corners onto the working area.
void parse_arguments(RearrangeSettings *s, int argc, char **argv, const char *name, FILE *console);

// The filter on a configure packet's body; client_viewable tells whether the client window is viewable.
bool is_suitable_window(const RearrangeSettings &s, const unsigned long *body, bool client_viewable);

// One window's move: where the frame goes and, with resizing, its new size.
struct Placement
{
	window_item *win;
	int x, y, w, h;
};
std::vector<Placement> tile_windows(const RearrangeSettings &s, const std::vector<window_item *> &order);
std::vector<Placement> cascade_windows(const RearrangeSettings &s, const std::vector<window_item *> &order);

// The window-manager command for one placement ("Raise" is sent apart).
std::string move_command(const RearrangeSettings &s, const Placement &p);
