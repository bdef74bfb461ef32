// Saving how to start a session's programs again: a window's geometry in size increments, its command words quoted, files replaced whole.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// What the savers keep of one window's configure packet.
struct SavedWindow
{
	unsigned long id = 0;
	long frame_width = 0, frame_height = 0, base_width = 0, base_height = 0, width_inc = 1, height_inc = 1;
	long frame_x = 0, frame_y = 0, title_height = 0, boundary_width = 0;
	unsigned long gravity = 1;
	long desk = 0;
	bool sticky_across_pages = false;
	bool iconified = false;
	bool has_name = false;
	std::string name;
};

// The record of a configure packet's body; increments below 1 count as 1.
SavedWindow saved_window_from_packet(const unsigned long *body);

// "WxH+X+Y" in size increments, with the viewport offset unless the window is sticky across pages, counted from
// the right or bottom edge for the east and south gravities.
std::string saved_geometry(const SavedWindow &w, long vx, long vy, int screen_width, int screen_height);

// One word as the shell reads it back: plain words bare, others in single quotes. For a line of the window
// manager's command language (for_commands) each '$' is written so that it survives the expansion when the file is
// read and again when the function runs.
std::string saved_quote_word(const std::string &word, bool for_commands);

// The command words of a window with its geometry options, each word followed by a blank, ending in "&\n".
// False when the window is to be left out: no words, or a word holding a control character.
bool saved_command_line(const std::vector<std::string> &words, const std::string &geometry, bool iconified,
	bool for_commands, std::string *out);

// A window name as a Wait pattern: control characters, quotes, backslashes and '$' become '?'.
std::string saved_wait_pattern(const std::string &name);

// Writes text into a new file beside path and renames it over path when complete; false (with a message naming
// the file, prefixed by module) on failure.
bool saved_write_file(const std::string &path, const std::string &text, const char *module);

// The words of a window's WM_COMMAND (none when it has no such property).
std::vector<std::string> saved_command_words(Display *dpy, Window w);

// Writes text whole into the named file of the home directory; false (with a message) when HOME is not set or the
// file cannot be written.
bool saved_write_home_file(const char *file, const std::string &text, const char *module);
