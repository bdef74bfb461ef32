// Saving how to start a session's programs again: geometry, the command-word filter and quoting, whole-file replacement.
#include "SavedCommand.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include "vpacket.h"

// Turns a running window into a command line that starts it again, and replaces files whole with
// the result. A packet's words are unpacked into a SavedWindow, from which saved_geometry builds a
// size-and-position string. saved_command_words fetches the window's own command, and
// saved_command_line filters and quotes it and adds that string. The file writers take finished
// text and report failure on stderr under the module name they are given.
SavedWindow saved_window_from_packet(const unsigned long *body)
{
	SavedWindow w;
	const char *b = (const char *)body;
	w.id = body[CWP_W / 8];
	w.frame_width = (long)body[CWP_FRAME_WIDTH / 8];
	w.frame_height = (long)body[CWP_FRAME_HEIGHT / 8];
	w.base_width = (long)body[CWP_HINTS_BASE_WIDTH / 8];
	w.base_height = (long)body[CWP_HINTS_BASE_HEIGHT / 8];
	w.width_inc = (long)body[CWP_HINTS_WIDTH_INC / 8];
	w.height_inc = (long)body[CWP_HINTS_HEIGHT_INC / 8];
	// saved_geometry divides by both increments, so a zero here would crash it.
	if (w.width_inc < 1)
	{
		w.width_inc = 1;
	}
	if (w.height_inc < 1)
	{
		w.height_inc = 1;
	}
	w.frame_x = (long)body[CWP_FRAME_X / 8];
	w.frame_y = (long)body[CWP_FRAME_Y / 8];
	int16_t th, bw;
	// These two fields are 16 bits wide, so they are copied by byte offset instead of being
	// indexed as 8-byte words.
	memcpy(&th, b + CWP_TITLE_HEIGHT, 2);
	memcpy(&bw, b + CWP_BORDER_WIDTH, 2);
	w.title_height = th;
	w.boundary_width = bw;
	w.gravity = body[CWP_HINTS_WIN_GRAVITY / 8];
	w.desk = (long)body[CWP_DESK / 8];
	const uint32_t *flags = (const uint32_t *)(b + CWP_FLAGS);
	w.sticky_across_pages = cwf_get(flags, CWF_IS_STICKY_ACROSS_PAGES) != 0;
	w.iconified = cwf_get(flags, CWF_IS_ICONIFIED) != 0;
	return w;
}

std::string saved_geometry(const SavedWindow &w, long vx, long vy, int screen_width, int screen_height)
{
	// Size in increments, not pixels: a 500 wide frame with 5 pixel borders, base 10 and increment
	// 8 gives (500 - 10 - 10) / 8 = 60.
	long width = (w.frame_width - 2 * w.boundary_width - w.base_width) / w.width_inc;
	long height = (w.frame_height - w.title_height - 2 * w.boundary_width - w.base_height) / w.height_inc;
	long x_off = w.sticky_across_pages ? 0 : vx, y_off = w.sticky_across_pages ? 0 : vy;
	char buf[128];
	int n = snprintf(buf, sizeof(buf), "%ldx%ld", width, height);
	// 3, 6 and 9 are the X gravities of the east side, so x is measured from the right screen
	// edge; 7, 8 and 9 below do the same for the south.
	if (w.gravity == 3 || w.gravity == 6 || w.gravity == 9)
	{
		long r = screen_width - w.frame_x - w.frame_width - 2;
		n += snprintf(buf + n, sizeof(buf) - (size_t)n, "-%ld", r > 0 ? r : 0);
	}
	else
	{
		n += snprintf(buf + n, sizeof(buf) - (size_t)n, "+%ld", w.frame_x + x_off);
	}
	if (w.gravity == 7 || w.gravity == 8 || w.gravity == 9)
	{
		long b = screen_height - w.frame_y - w.frame_height - 2;
		snprintf(buf + n, sizeof(buf) - (size_t)n, "-%ld", b > 0 ? b : 0);
	}
	else
	{
		snprintf(buf + n, sizeof(buf) - (size_t)n, "+%ld", w.frame_y + y_off);
	}
	return buf;
}

namespace {

bool plain_char(unsigned char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("_@%+=:,./-", c);
}

bool has_control_char(const std::string &s)
{
	for (unsigned char c : s)
	{
		if (c < 0x20 || c == 0x7f)
		{
			return true;
		}
	}
	return false;
}

} // namespace

std::string saved_quote_word(const std::string &word, bool for_commands)
{
	bool plain = !word.empty();
	for (unsigned char c : word)
	{
		// The zero test must come first: strchr also matches the terminating null of its list, so
		// plain_char would accept a zero byte.
		plain = plain && c != 0 && plain_char(c);
	}
	if (plain)
	{
		return word;
	}
	std::string out = "'";
	for (char c : word)
	{
		if (c == '\'')
		{
			// A single quote cannot appear inside single quotes, so it closes them, adds an
			// escaped quote and reopens: it's becomes 'it'\''s'.
			out += "'\\''";
		}
		else if (c == '$' && for_commands)
		{
			// read once as the file is read and once as the function runs: "$$" twice over
			out += "$$$$";
		}
		else
		{
			out += c;
		}
	}
	return out + "'";
}

// On false, *out is left untouched. Old geometry, icon and display options are dropped by prefix,
// so xterm -geometry 80x24 -e vi with 100x30+0+0 gives "xterm -geometry 100x30+0+0 -e vi &".
bool saved_command_line(const std::vector<std::string> &words, const std::string &geometry, bool iconified,
	bool for_commands, std::string *out)
{
	if (words.empty())
	{
		return false;
	}
	for (const std::string &w : words)
	{
		if (has_control_char(w))
		{
			return false;
		}
	}
	std::string line;
	bool terminal = false;
	for (size_t i = 0; i < words.size(); i++)
	{
		const std::string &w = words[i];
		if (w.compare(0, 4, "-geo") == 0)
		{
			i++;
			continue;
		}
		if (w.compare(0, 3, "-ic") == 0)
		{
			continue;
		}
		if (w.compare(0, 8, "-display") == 0)
		{
			i++;
			continue;
		}
		line += saved_quote_word(w, for_commands) + " ";
		if (w.find("xterm") != std::string::npos)
		{
			// Placed directly after the xterm word because everything after -e belongs to the
			// command xterm runs.
			line += "-geometry " + geometry + " ";
			if (iconified)
			{
				line += "-ic ";
			}
			terminal = true;
		}
	}
	if (terminal)
	{
		line += "&\n";
	}
	else
	{
		if (iconified)
		{
			line += "-ic ";
		}
		line += "-geometry " + geometry + " &\n";
	}
	*out = line;
	return true;
}

std::string saved_wait_pattern(const std::string &name)
{
	std::string p = name;
	for (char &c : p)
	{
		unsigned char u = (unsigned char)c;
		if (u < 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '$')
		{
			c = '?';
		}
	}
	return p;
}

bool saved_write_file(const std::string &path, const std::string &text, const char *module)
{
	// The temporary file sits beside the target, so rename stays on one file system and readers
	// see either the old file or the complete new one.
	std::string tmp = path + ".XXXXXX";
	int fd = mkstemp(&tmp[0]);
	bool ok = fd >= 0;
	if (ok)
	{
		// the mode a plainly created file would have
		mode_t mask = umask(0);
		// The mask can only be read by setting it, so it is put back at once; mkstemp itself
		// creates the file with mode 0600.
		umask(mask);
		fchmod(fd, 0666 & ~mask);
		const char *p = text.data();
		size_t left = text.size();
		while (ok && left > 0)
		{
			ssize_t n = write(fd, p, left);
			if (n < 0 && errno == EINTR)
			{
				continue;
			}
			ok = n > 0;
			if (ok)
			{
				p += n;
				left -= (size_t)n;
			}
		}
		// Close runs even after a failed write, and its own error also stops the rename.
		ok = (close(fd) == 0) && ok;
	}
	if (ok)
	{
		ok = rename(tmp.c_str(), path.c_str()) == 0;
	}
	if (!ok)
	{
		fprintf(stderr, "%s: cannot write %s: %s\n", module, path.c_str(), strerror(errno));
		if (fd >= 0)
		{
			unlink(tmp.c_str());
		}
	}
	return ok;
}

std::vector<std::string> saved_command_words(Display *dpy, Window w)
{
	std::vector<std::string> words;
	char **argv = nullptr;
	int argc = 0;
	if (XGetCommand(dpy, w, &argv, &argc))
	{
		for (int i = 0; i < argc; i++)
		{
			words.push_back(argv[i] ? argv[i] : "");
		}
		XFreeStringList(argv);
	}
	return words;
}

bool saved_write_home_file(const char *file, const std::string &text, const char *module)
{
	const char *home = getenv("HOME");
	if (!home)
	{
		fprintf(stderr, "%s: HOME is not set, nothing saved\n", module);
		return false;
	}
	return saved_write_file(std::string(home) + "/" + file, text, module);
}
