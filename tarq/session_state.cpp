// The window state file: writing the desktop's and every window's state, reading it back and matching new windows to it.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "session.h"

#include "Parse.h"
#include "Strings.h"
#include "PropertyBatch.h"
#include "safemalloc.h"
#include "tarqsys.h"

#include "add_window.h"
#include "geometry.h"
#include "misc.h"
#include "screen.h"
#include "stack.h"
#include "startup.h"
#include "virtual.h"
#include "window_setup.h"
#include "placement_memory.h"

#ifndef TARQ_VERSION
// Writes the desktop and window states to a text file and gives them back to windows when a new
// instance manages them. Saving goes through save_state_to_fd, which writes the version line, one
// [CLIENT] record per window in stack order and the global block. Loading starts with
// LoadWindowStates, which checks the version and fills the matches array; LoadGlobalState relies
// on that check, and MatchWinToSM then hands each record to at most one window. Texts are escaped
// and numbers held to ranges, so a damaged line costs only that line, or its record when the flags
// are bad. free_window_states ends the use of the records.
#define TARQ_VERSION "0"
#endif

// The block is written as its raw memory image, so this check catches a change of size but not a
// reordering of fields. Files of another layout are told apart only by the version text.
static_assert(sizeof(window_flags) == 48, "the [FLAGS] line holds the 48 bytes of the flag block");

Match *matches = nullptr;
int num_match = 0;
int does_file_version_match = 0;
// Holds for one save: save_state_to_fd sets it back to 1 after each file.
int do_preserve_state = 1;
int going_to_restart = 0;
int do_save_every_window = 0;
char *real_state_filename = nullptr;

namespace {

// Capacity of matches in records; it grows 0, 16, 32, 64 and so on, while num_match counts the
// records in use.
int num_allocated = 0;
// Records read but hidden by DisableRestoringState; freed with the others.
int num_read = 0;

// Every line is read into a buffer of this size; longer lines are skipped whole.
const int LINE_MAX_BYTES = 4096;

// Client texts go into the file with backslash escapes for backslash and control characters, so
// that no text can end its line early or start a record of its own.
std::string escape_text(const char *s)
{
	std::string out;
	for (; *s != '\0'; s++)
	{
		// Taken as unsigned so that bytes from 0x80 up, as in UTF-8 names, do not compare as
		// negative and get escaped; they are written unchanged. An escape byte 0x1b becomes the
		// four characters \x1b.
		unsigned char c = (unsigned char)*s;
		switch (c)
		{
		case '\\':
			out += "\\\\";
			break;
		case '\n':
			out += "\\n";
			break;
		case '\t':
			out += "\\t";
			break;
		case '\r':
			out += "\\r";
			break;
		default:
			if (c < 0x20 || c == 0x7f)
			{
				char buf[8];
				snprintf(buf, sizeof(buf), "\\x%02x", c);
				out += buf;
			}
			else
			{
				out += (char)c;
			}
			break;
		}
	}
	return out;
}

int hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The decoded copy of len bytes of escaped text; an escape it does not know stays as it is.
char *unescape_text(const char *s, size_t len)
{
	std::string out;
	for (size_t i = 0; i < len; i++)
	{
		// A lone backslash at the very end has nothing to decode and is copied as it is.
		if (s[i] != '\\' || i + 1 >= len)
		{
			out += s[i];
			continue;
		}
		char e = s[i + 1];
		if (e == '\\' || e == 'n' || e == 't' || e == 'r')
		{
			out += (e == 'n') ? '\n' : (e == 't') ? '\t' : (e == 'r') ? '\r' : '\\';
			// Skips the letter of the escape here, and the loop's own step skips the backslash.
			i++;
		}
		else if (e == 'x' && i + 3 < len && hex_value(s[i + 2]) >= 0 && hex_value(s[i + 3]) >= 0)
		{
			out += (char)(hex_value(s[i + 2]) * 16 + hex_value(s[i + 3]));
			i += 3;
		}
		else
		{
			// Only the backslash is copied; the character after it is handled by the next round,
			// so \q comes out as \q.
			out += '\\';
		}
	}
	// The copy ends at the first zero byte, so a decoded \x00 would cut the text there;
	// escape_text never writes one.
	return safestrdup(out.c_str());
}

// Reads one whole line into buf (without its newline); a line too long for the buffer is read to its end and
// reported as skipped. 0 at the end of the file, -1 for a skipped line, 1 for a line.
int read_line(FILE *f, char *buf)
{
	if (fgets(buf, LINE_MAX_BYTES, f) == nullptr)
	{
		return 0;
	}
	size_t len = strlen(buf);
	if (len > 0 && buf[len - 1] == '\n')
	{
		buf[len - 1] = '\0';
		return 1;
	}
	// fgets stores at most 4095 characters, so a shorter text without a newline can only be the
	// end of the file. A line counts as whole with up to 4094 characters plus its newline.
	if (len < (size_t)LINE_MAX_BYTES - 1)
	{
		// the last line of a file without a final newline
		return 1;
	}
	int c;
	while ((c = getc(f)) != EOF && c != '\n')
	{
	}
	return -1;
}

// The line's first blank-separated word.
std::string keyword_of(const char *line)
{
	// One byte more than the width in the format, for the terminator. Leading blanks are skipped
	// by %s, which is why the indented lines of a record match their keywords; a blank line gives
	// an empty word that matches none.
	char word[4001];
	if (sscanf(line, "%4000s", word) != 1)
	{
		return "";
	}
	return word;
}

void free_match(Match *m)
{
	free(m->client_id);
	free(m->res_name);
	free(m->res_class);
	free(m->window_role);
	free(m->wm_name);
	for (int i = 0; i < m->wm_command_count; i++)
	{
		free(m->wm_command[i]);
	}
	free(m->wm_command);
	// Clearing the record leaves null pointers and a zero count, so freeing the same slot again
	// does nothing.
	memset(m, 0, sizeof(*m));
}

// Adds a record with usable defaults for lines that are absent or invalid: a size of 100 by 100
// and a maximized size of the whole display. The returned pointer holds only until the next call,
// since growing the array may move it.
Match *new_match(unsigned long win)
{
	if (num_match == num_allocated)
	{
		num_allocated = num_allocated ? num_allocated * 2 : 16;
		matches = (Match *)saferealloc((char *)matches, num_allocated * sizeof(Match));
	}
	Match *m = &matches[num_match++];
	memset(m, 0, sizeof(*m));
	m->win = win;
	m->w = 100;
	m->h = 100;
	m->w_max = Scr.MyDisplayWidth;
	m->h_max = Scr.MyDisplayHeight;
	return m;
}

// The flags a record may give back to a window, taken one by one from the file's flag block: every other bit
// of the block (the state of the window manager's own bookkeeping) stays clear, and a field holding a value no
// window has counts as clear.
void take_restorable_flags(window_flags *to, const window_flags &from)
{
	*to = window_flags();
	auto &ts = to->common.s;
	const auto &fs = from.common.s;
	ts.do_window_list_skip = fs.do_window_list_skip;
	ts.is_icon_suppressed = fs.is_icon_suppressed;
	ts.has_no_icon_title = fs.has_no_icon_title;
	ts.is_icon_sticky_across_pages = fs.is_icon_sticky_across_pages;
	ts.is_icon_sticky_across_desks = fs.is_icon_sticky_across_desks;
	ts.do_circulate_skip_icon = fs.do_circulate_skip_icon;
	ts.do_circulate_skip_shaded = fs.do_circulate_skip_shaded;
	ts.do_circulate_skip = fs.do_circulate_skip;
	focus_policy_t &tp = ts.focus_policy;
	const focus_policy_t &fp = fs.focus_policy;
	for (auto click : {&focus_policy_t::do_raise_focused_click, &focus_policy_t::do_raise_unfocused_click,
			 &focus_policy_t::do_focus_click})
	{
		(tp.*click).client = (fp.*click).client;
		(tp.*click).decor = (fp.*click).decor;
		(tp.*click).icon = (fp.*click).icon;
	}
	tp.do_focus_enter = fp.do_focus_enter;
	tp.do_unfocus_leave = fp.do_unfocus_leave;
	tp.do_focus_by_program = fp.do_focus_by_program;
	tp.do_focus_by_function = fp.do_focus_by_function;
	tp.do_warp_pointer_on_focus_func = fp.do_warp_pointer_on_focus_func;
	tp.is_lenient = fp.is_lenient;
	tp.use_mouse_buttons = fp.use_mouse_buttons;
	tp.use_modifiers = fp.use_modifiers;
	tp.do_pass_focus_click = fp.do_pass_focus_click;
	tp.do_pass_raise_click = fp.do_pass_raise_click;
	tp.do_ignore_focus_click_motion = fp.do_ignore_focus_click_motion;
	tp.do_ignore_raise_click_motion = fp.do_ignore_raise_click_motion;
	tp.do_allow_func_focus_click = fp.do_allow_func_focus_click;
	tp.do_allow_func_raise_click = fp.do_allow_func_raise_click;
	tp.do_open_grabs_focus = fp.do_open_grabs_focus;
	tp.do_open_grabs_focus_transient = fp.do_open_grabs_focus_transient;
	tp.do_override_grab_focus = fp.do_override_grab_focus;
	tp.do_close_releases_focus = fp.do_close_releases_focus;
	tp.do_close_releases_focus_transient = fp.do_close_releases_focus_transient;
	tp.do_override_release_focus = fp.do_override_release_focus;
	tp.do_sort_windowlist_by = fp.do_sort_windowlist_by;
	// Taken over as a whole; MatchWinToSM adds these bits to the window's own and does not replace
	// them.
	to->common.user_states = from.common.user_states;
	to->common.is_sticky_across_pages = from.common.is_sticky_across_pages;
	to->common.is_sticky_across_desks = from.common.is_sticky_across_desks;
	to->is_name_changed = from.is_name_changed;
	to->is_placed_by_tarq = from.is_placed_by_tarq;
	to->is_icon_moved = from.is_icon_moved;
	to->is_iconified = from.is_iconified;
	to->is_window_shaded = from.is_window_shaded;
	to->used_title_dir_for_shading = from.used_title_dir_for_shading;
	// three bits: every value is one of the eight directions
	to->shaded_dir = from.shaded_dir;
	to->is_maximized = from.is_maximized;
	to->is_maximized_horiz = from.is_maximized_horiz;
	to->is_maximized_vert = from.is_maximized_vert;
	// the initial states of the extended hints: 0 none, 1 off, 2 asked for
	auto state = [](unsigned v) { return v <= 2 ? v : 0u; };
	to->has_ewmh_init_wm_desktop = state(from.has_ewmh_init_wm_desktop);
	to->has_ewmh_init_hidden_state = state(from.has_ewmh_init_hidden_state);
	to->has_ewmh_init_maxhoriz_state = state(from.has_ewmh_init_maxhoriz_state);
	to->has_ewmh_init_maxvert_state = state(from.has_ewmh_init_maxvert_state);
	to->has_ewmh_init_shaded_state = state(from.has_ewmh_init_shaded_state);
	to->has_ewmh_init_sticky_state = state(from.has_ewmh_init_sticky_state);
}

// The 48 "%02x " pairs after the first ']' of a [FLAGS] line: the flags a window may get back from them go into
// the record. 0 unless all pairs are well formed.
int read_flags(const char *line, window_flags *flags)
{
	// The pairs are found by position after the bracket: each takes three characters, a blank and
	// two hex digits. A short line stops at its terminator, because that is neither a blank nor a
	// digit and the test reads no further.
	const char *p = strchr(line, ']');
	if (p == nullptr)
	{
		return 0;
	}
	p++;
	unsigned char bytes[sizeof(window_flags)];
	for (size_t i = 0; i < sizeof(bytes); i++, p += 3)
	{
		int hi, lo;
		if (*p != ' ' || (hi = hex_value(p[1])) < 0 || (lo = hex_value(p[2])) < 0)
		{
			return 0;
		}
		bytes[i] = (unsigned char)(hi * 16 + lo);
	}
	// The writer leaves a blank after the last pair, so a blank is accepted here as well as the
	// end. Anything else means that the line does not have the expected shape.
	if (*p != '\0' && *p != ' ')
	{
		return 0;
	}
	window_flags image;
	// Copied through a byte array so that the image is properly aligned; it never reaches the
	// record directly, only through the selection of restorable flags.
	memcpy(&image, bytes, sizeof(bytes));
	take_restorable_flags(flags, image);
	return 1;
}

// What a number of the file may hold: a window's position, size or size step in the X protocol's ranges,
// desks as the desk commands take them, layers as the layer commands leave them.
struct number_range
{
	long long lo;
	long long hi;
};
const number_range COORDINATE = {X_COORD_MIN, X_COORD_MAX};
// The lowest size is 1, as X allows no window of width or height 0.
const number_range SIZE = {1, X_SIZE_MAX};
const number_range SIZE_STEP = {0, X_SIZE_MAX};
const number_range GRAVITY = {ForgetGravity, StaticGravity};
// Leaves out the two extreme int values, so adding or subtracting 1 from a restored desk cannot
// overflow.
const number_range DESK = {INT_MIN + 1LL, INT_MAX - 1LL};
const number_range LAYER = {0, INT_MAX};
const number_range BUTTON = {0, 255};
const number_range CARDINAL = {0, 0xffffffffLL};
// The upper end also marks overflow: a larger number is clamped to it, and LoadWindowStates
// refuses a record with that id.
const number_range WINDOW_ID = {0, 0xffffffffLL};

// Reads exactly n numbers after the line's keyword, as %i reads them (decimal, 0x hexadecimal or 0 octal; base
// 16 for window ids), without wrapping, each held to its range. False when the line holds fewer numbers or
// anything but blanks after them; nothing is stored then.
bool read_numbers(const char *line, int n, const number_range *ranges, long long *out, int base = 0)
{
	const char *p = line;
	// Skips the indentation and the keyword without looking at it, since the caller has already
	// chosen the reader by that word.
	while (*p == ' ' || *p == '\t')
	{
		p++;
	}
	while (*p != '\0' && *p != ' ' && *p != '\t')
	{
		p++;
	}
	long long values[16];
	if (n > 16)
	{
		return false;
	}
	for (int i = 0; i < n; i++)
	{
		// Every number needs a blank before it. This also refuses trailing letters: in "12ab 5"
		// the scan stops after 12 and the next number finds 'a' where the blank should be.
		if (*p != ' ' && *p != '\t')
		{
			return false;
		}
		while (*p == ' ' || *p == '\t')
		{
			p++;
		}
		// strtoll takes a sign and blanks of its own, which no number of the file has
		auto is_digit = [base](char c) { return base == 16 ? isxdigit((unsigned char)c) != 0 : c >= '0' && c <= '9'; };
		// "-5" is accepted, while "+5" and a lone "-" are refused.
		if (!is_digit(*p) && !(*p == '-' && is_digit(p[1])))
		{
			return false;
		}
		long long v;
		int used = ScanLongInteger(p, base, &v);
		if (used == 0)
		{
			return false;
		}
		p += used;
		// A number out of range is moved to the nearest end and does not fail the line: with SIZE
		// a width of 0 becomes 1, with LAYER a -2 becomes 0.
		values[i] = std::clamp(v, ranges[i].lo, ranges[i].hi);
	}
	while (*p == ' ' || *p == '\t')
	{
		p++;
	}
	if (*p != '\0')
	{
		return false;
	}
	// Copied only after the whole line has passed, so on failure the caller's values are
	// untouched.
	for (int i = 0; i < n; i++)
	{
		out[i] = values[i];
	}
	return true;
}

// The text after the keyword and the one character after it, decoded.
char *read_text(const char *line, const std::string &keyword)
{
	// The keyword must occur in the line, as it does when keyword_of found it there. Just one
	// separator is skipped, so that blanks at the start of the text itself survive: "[WM_NAME]  x"
	// gives " x".
	const char *p = strstr(line, keyword.c_str()) + keyword.size();
	if (*p != '\0')
	{
		p++;
	}
	return unescape_text(p, strlen(p));
}

// "[WM_COMMAND] n w1 w2 ...": at most n words, and never more than the line holds.
void read_command(const char *line, Match *m)
{
	const char *p = line;
	while (*p == ' ' || *p == '\t')
	{
		p++;
	}
	while (*p != '\0' && *p != ' ' && *p != '\t')
	{
		p++;
	}
	int count = 0;
	// Base 0 reads the count as the other numbers are read; p stands on the blank after the
	// keyword.
	int used = ScanInteger(p, 0, &count);
	if (used == 0 || count <= 0)
	{
		return;
	}
	p += used;
	// The count in the file is only an upper limit, so no more than 64 slots are reserved before
	// words are seen. A claimed 1000000 with three words on the line costs 64 slots.
	char **list = (char **)safemalloc((int)(sizeof(char *) * (count < 64 ? count : 64)));
	int allocated = count < 64 ? count : 64;
	int n = 0;
	while (n < count)
	{
		while (*p == ' ' || *p == '\t')
			p++;
		if (*p == '\0')
			break;
		const char *end = p;
		while (*end != '\0' && *end != ' ' && *end != '\t')
			end++;
		// Reached only when count is above 64; a smaller count sizes the list exactly and the loop
		// ends first.
		if (n == allocated)
		{
			allocated *= 2;
			list = (char **)saferealloc((char *)list, sizeof(char *) * allocated);
		}
		list[n++] = unescape_text(p, end - p);
		p = end;
	}
	m->wm_command = list;
	// Stores the number of words found, which may be below the count on the line; the loops over
	// the list depend on it.
	m->wm_command_count = n;
}

// One line of a window record: its keyword, its reader and, for a text line, the member it fills.
struct record_row
{
	// Compared with the whole first word of the line, so the brackets are part of it.
	const char *keyword;
	int (*read)(const char *line, const record_row &row, Match *m);
	// Null for rows whose reader does not use it; read_text_line dereferences it without a test.
	char *Match::*text;
	// Marks the line that decides whether the record is kept at all.
	bool is_flags;
};

// A line of the state file that holds no valid values for its keyword: the record keeps what it had.
void skipped_line_message(const char *fn, const char *filename, int line_number, const std::string &keyword)
{
	tarq_msg(ERR, fn, "State file %s, line %d: invalid %s line skipped", filename, line_number,
		keyword.c_str());
}

int read_geometry(const char *line, const record_row &, Match *m)
{
	// The order of ranges and members is the order in which SaveWindowStates prints: normal
	// rectangle, maximized rectangle, size defects, icon position, gravity, offsets. All three
	// lists must change together, with the count 15.
	static const number_range ranges[15] = {COORDINATE, COORDINATE, SIZE, SIZE, COORDINATE, COORDINATE, SIZE, SIZE,
		SIZE_STEP, SIZE_STEP, COORDINATE, COORDINATE, GRAVITY, COORDINATE, COORDINATE};
	int Match::*const members[15] = {&Match::x, &Match::y, &Match::w, &Match::h, &Match::x_max, &Match::y_max,
		&Match::w_max, &Match::h_max, &Match::width_defect_max, &Match::height_defect_max, &Match::icon_x,
		&Match::icon_y, &Match::gravity, &Match::max_x_offset, &Match::max_y_offset};
	long long v[15];
	// Read into a local array first, so that a bad line leaves all fifteen members at their
	// earlier values.
	if (!read_numbers(line, 15, ranges, v))
	{
		return 0;
	}
	for (int i = 0; i < 15; i++)
	{
		m->*members[i] = (int)v[i];
	}
	return 1;
}

int read_desk(const char *line, const record_row &, Match *m)
{
	long long v;
	if (!read_numbers(line, 1, &DESK, &v))
	{
		return 0;
	}
	m->desktop = (int)v;
	return 1;
}

int read_layer(const char *line, const record_row &, Match *m)
{
	static const number_range ranges[2] = {LAYER, LAYER};
	long long v[2];
	if (!read_numbers(line, 2, ranges, v))
	{
		return 0;
	}
	m->layer = (int)v[0];
	m->default_layer = (int)v[1];
	return 1;
}

int read_placed_by_button(const char *line, const record_row &, Match *m)
{
	long long v;
	if (!read_numbers(line, 1, &BUTTON, &v))
	{
		return 0;
	}
	m->placed_by_button = (int)v;
	return 1;
}

int read_ewmh_desktop(const char *line, const record_row &, Match *m)
{
	long long v;
	if (!read_numbers(line, 1, &CARDINAL, &v))
	{
		return 0;
	}
	m->ewmh_hint_desktop = (unsigned long)v;
	return 1;
}

int read_flags_line(const char *line, const record_row &, Match *m)
{
	return read_flags(line, &m->flags);
}

int read_text_line(const char *line, const record_row &row, Match *m)
{
	char *&slot = m->*row.text;
	// Frees the text of an earlier line with the same keyword, so the last one counts; in a new
	// record the pointer is null.
	free(slot);
	slot = read_text(line, row.keyword);
	return 1;
}

int read_command_line(const char *line, const record_row &, Match *m)
{
	// A repeated line replaces the earlier list. The count must be reset as well, because
	// read_command may return without storing anything and free_match would then walk a list that
	// is gone.
	for (int i = 0; i < m->wm_command_count; i++)
	{
		free(m->wm_command[i]);
	}
	free(m->wm_command);
	m->wm_command = nullptr;
	m->wm_command_count = 0;
	read_command(line, m);
	return 1;
}

// The lines a record may have; a keyword without a row here is passed over without a message. A
// new line in SaveWindowStates needs a row here to be read back.
const record_row record_rows[] = {
	{"[CLIENT_ID]", read_text_line, &Match::client_id, false},
	{"[WINDOW_ROLE]", read_text_line, &Match::window_role, false},
	{"[RES_NAME]", read_text_line, &Match::res_name, false},
	{"[RES_CLASS]", read_text_line, &Match::res_class, false},
	{"[WM_NAME]", read_text_line, &Match::wm_name, false},
	{"[WM_COMMAND]", read_command_line, nullptr, false},
	{"[GEOMETRY]", read_geometry, nullptr, false},
	{"[DESK]", read_desk, nullptr, false},
	{"[LAYER]", read_layer, nullptr, false},
	{"[PLACED_BY_BUTTON]", read_placed_by_button, nullptr, false},
	{"[EWMH_DESKTOP]", read_ewmh_desktop, nullptr, false},
	{"[FLAGS]", read_flags_line, nullptr, true},
};

// Drops the last record when it has no well-formed flag block.
void drop_record_without_flags(bool has_flags)
{
	// Called when the next [CLIENT] line or the end of the file shows that the record is complete,
	// since the flags may stand anywhere in it.
	if (num_match > 0 && !has_flags)
	{
		free_match(&matches[num_match - 1]);
		num_match--;
	}
}

// Both absent, or both present and equal.
bool texts_agree(const char *a, const char *b)
{
	// An absent text and an empty one do not agree; the comparison of pointers is true only when
	// both are null.
	if (a == nullptr || b == nullptr)
	{
		return a == b;
	}
	return strcmp(a, b) == 0;
}

// A text property of type STRING, format 8, not empty; NULL otherwise (freed with XFree).
char *get_string_property(Window w, Atom atom)
{
	XTextProperty tp;
	if (TGetTextProperty(dpy, w, &tp, atom) == 0)
	{
		return nullptr;
	}
	// Texts in another encoding, such as UTF8_STRING or COMPOUND_TEXT, count as absent and are
	// released below.
	if (tp.encoding == XA_STRING && tp.format == 8 && tp.nitems != 0 && tp.value != nullptr)
	{
		return (char *)tp.value;
	}
	if (tp.value != nullptr)
	{
		XFree(tp.value);
	}
	return nullptr;
}

const char *opt_escape(const char *s, std::string &buf)
{
	// The result points into buf and is valid until the next call with the same buffer, so each
	// fprintf may use only one such text per buffer.
	buf = escape_text(s);
	return buf.c_str();
}

} // namespace

char *duplicate(const char *s)
{
	return s ? safestrdup(s) : nullptr;
}

char *get_version_string(void)
{
	// Contains the date this file was compiled, so a state file written by a build from another
	// day is refused.
	static char version[] = TARQ_VERSION ", " __DATE__;
	return version;
}

// Turns blanks into underscores so that a command word stays one word on the blank-separated
// [WM_COMMAND] line. matchWin applies the same change to the live command before comparing.
char *unspace_string(const char *str)
{
	char *copy = CatString3(str, nullptr, nullptr);
	for (char *p = copy; *p != '\0'; p++)
	{
		if (*p == ' ' || *p == '\t' || *p == '\n')
		{
			*p = '_';
		}
	}
	return copy;
}

// Tries the standard property first and the older name after it. The caller releases the result
// with XFree.
char *GetWindowRole(Window window)
{
	char *role = get_string_property(window, XInternAtom(dpy, "WM_WINDOW_ROLE", False));
	if (role == nullptr)
	{
		role = get_string_property(window, XInternAtom(dpy, "WINDOW_ROLE", False));
	}
	return role;
}

// The session id is kept on the client's leader window, not on each of its windows. The leader
// comes from WM_CLIENT_LEADER or, without that, from the window group hint. The result is null
// without a session id and is otherwise released with XFree.
char *GetClientID(TarqWindow *fw)
{
	Window leader = None;
	unsigned long nitems = 0;
	unsigned char *prop = TGetCheckedProperty(
		dpy, FW_W(fw), XInternAtom(dpy, "WM_CLIENT_LEADER", False), XA_WINDOW, 32, 1, 1, true, &nitems);
	if (prop != nullptr)
	{
		// Xlib delivers 32-bit property items as an array of long, even where a long has 64 bits.
		leader = (Window) * (long *)prop;
		XFree(prop);
	}
	if (leader == None && fw->wmhints != nullptr && (fw->wmhints->flags & WindowGroupHint) != 0)
	{
		leader = fw->wmhints->window_group;
	}
	if (leader == None)
	{
		return nullptr;
	}
	return get_string_property(leader, XInternAtom(dpy, "SM_CLIENT_ID", False));
}

char *get_unique_state_file(int *ret_fd)
{
	const char *dir = getenv("SM_SAVE_DIR");
	if (dir == nullptr)
	{
		dir = getenv("HOME");
	}
	if (dir == nullptr)
	{
		struct passwd *pw = getpwuid(getuid());
		if (pw != nullptr)
		{
			dir = pw->pw_dir;
		}
	}
	if (dir == nullptr)
	{
		return nullptr;
	}
	char *filename = safestrdup(CatString3(dir, "/.ts-XXXXXX", nullptr));
	int fd = tarq_mkstemp(filename);
	if (fd < 0)
	{
		free(filename);
		return nullptr;
	}
	*ret_fd = fd;
	return filename;
}

// Leaves an empty file behind, which keeps the name taken until the caller writes to it.
char *get_unique_state_filename(void)
{
	int fd;
	char *filename = get_unique_state_file(&fd);
	if (filename != nullptr)
	{
		close(fd);
	}
	return filename;
}

void set_real_state_filename(char *filename)
{
	// Copied before the old name is freed, so passing real_state_filename itself works.
	char *copy = duplicate(filename);
	free(real_state_filename);
	real_state_filename = copy;
}

int SaveVersionInfo(FILE *f)
{
	fprintf(f, "[TARQ_VERSION] %s\n", get_version_string());
	return 1;
}

int SaveWindowStates(FILE *f)
{
	std::string esc;
	// TarqRoot is the fixed entry of the stack ring and ends the walk when it comes round again;
	// an empty ring ends at once.
	for (TarqWindow *ewin = get_next_window_in_stack_ring(&Scr.TarqRoot); ewin != &Scr.TarqRoot;
		 ewin = get_next_window_in_stack_ring(ewin))
	{
		Window root;
		int gx, gy;
		unsigned int gw, gh, gbw, gdepth;
		// Only asks whether the window still exists; the values are not used, and a window that
		// has gone is left out.
		if (!XGetGeometry(dpy, FW_W(ewin), &root, &gx, &gy, &gw, &gh, &gbw, &gdepth))
		{
			continue;
		}
		char *client_id = GetClientID(ewin);
		char **wm_command = nullptr;
		int wm_command_count = 0;
		if (client_id == nullptr)
		{
			if (!XGetCommand(dpy, FW_W(ewin), &wm_command, &wm_command_count))
			{
				wm_command = nullptr;
				wm_command_count = 0;
			}
		}
		// A window with neither a session id nor a command is left out of a session save. A
		// restart records it all the same, because there matchWin compares nothing but the window
		// id.
		if (client_id == nullptr && wm_command_count <= 0 && !Restarting && !do_save_every_window)
		{
			if (wm_command != nullptr)
			{
				XFreeStringList(wm_command);
			}
			continue;
		}
		fprintf(f, "[CLIENT] %lx\n", FW_W(ewin));
		char *window_role = GetWindowRole(FW_W(ewin));
		if (client_id != nullptr)
		{
			fprintf(f, "  [CLIENT_ID] %s\n", opt_escape(client_id, esc));
			XFree(client_id);
		}
		if (window_role != nullptr)
		{
			fprintf(f, "  [WINDOW_ROLE] %s\n", opt_escape(window_role, esc));
		}
		// With both an id and a role, matchWin looks at nothing else. In the other cases it may
		// need class, name and command, so they are written too.
		if (client_id == nullptr || window_role == nullptr)
		{
			if (ewin->class_.res_name != nullptr && ewin->class_.res_name != NoResource)
			{
				fprintf(f, "  [RES_NAME] %s\n", opt_escape(ewin->class_.res_name, esc));
			}
			if (ewin->class_.res_class != nullptr && ewin->class_.res_class != NoClass)
			{
				fprintf(f, "  [RES_CLASS] %s\n", opt_escape(ewin->class_.res_class, esc));
			}
			if (ewin->name.name != nullptr)
			{
				fprintf(f, "  [WM_NAME] %s\n", opt_escape(ewin->name.name, esc));
			}
			if (wm_command != nullptr && wm_command_count > 0)
			{
				fprintf(f, "  [WM_COMMAND] %i", wm_command_count);
				for (int i = 0; i < wm_command_count; i++)
				{
					// Blanks are replaced first and escapes added afterwards, so the words stay
					// separate and decode to what unspace_string gives.
					fprintf(f, " %s", opt_escape(unspace_string(wm_command[i]), esc));
				}
				fprintf(f, "\n");
			}
		}
		if (window_role != nullptr)
		{
			XFree(window_role);
		}
		if (wm_command != nullptr)
		{
			XFreeStringList(wm_command);
		}

		rectangle save_g;
		gravity_get_naked_geometry(ewin->hints.win_gravity, ewin, &save_g, &ewin->g.normal);
		// A window sticky across pages is where it is on the screen whatever the viewport: its rectangles
		// are written relative to the viewport, the maximized one as the normal one, so that it comes back
		// on the screen at any viewport the new instance starts with.
		rectangle max_g = ewin->g.max;
		// With the viewport at x 1000, a sticky window whose stored x is 1300 stands at 300 on the
		// screen, and 300 is written.
		if (ewin->flags.common.is_sticky_across_pages)
		{
			save_g.x -= Scr.Vx;
			save_g.y -= Scr.Vy;
			max_g.x -= Scr.Vx;
			max_g.y -= Scr.Vy;
		}
		rectangle ig;
		get_visible_icon_geometry(ewin, &ig);
		// Icons go the other way: the visible position of an icon that does not stick is made
		// absolute. At viewport x 1000 an icon seen at 50 is stored as 1050, and MatchWinToSM
		// subtracts the viewport of the new instance.
		if (!is_window_sticky_across_pages(ewin))
		{
			ig.x += Scr.Vx;
			ig.y += Scr.Vy;
		}
		fprintf(f, "  [GEOMETRY] %i %i %i %i %i %i %i %i %i %i %i %i %i %i %i\n", save_g.x, save_g.y, save_g.width,
			save_g.height, max_g.x, max_g.y, max_g.width, max_g.height,
			ewin->g.max_defect.width, ewin->g.max_defect.height, ig.x, ig.y, ewin->hints.win_gravity,
			ewin->g.max_offset.x, ewin->g.max_offset.y);
		fprintf(f, "  [DESK] %i\n", ewin->Desk);
		int layer = get_layer(ewin);
		// A positive layer equal to the one from the window's own hint is replaced by the default
		// layer, so the file does not fix the hint's layer as the window's own.
		if (layer == ewin->ewmh_hint_layer && layer > 0)
		{
			layer = Scr.DefaultLayer;
		}
		fprintf(f, "  [LAYER] %i %i\n", layer, ewin->default_layer);
		fprintf(f, "  [PLACED_BY_BUTTON] %i\n", ewin->placed_by_button);
		fprintf(f, "  [EWMH_DESKTOP] %lu\n", ewin->ewmh_hint_desktop);
		fprintf(f, "  [FLAGS] ");
		// Writes all bits, including bookkeeping ones; the selection of what may come back is made
		// on reading.
		const unsigned char *bytes = (const unsigned char *)&ewin->flags;
		for (size_t i = 0; i < sizeof(window_flags); i++)
		{
			fprintf(f, "%02x ", bytes[i]);
		}
		fprintf(f, "\n");
	}
	return 1;
}

int SaveGlobalState(FILE *f)
{
	fprintf(f, "[GLOBAL]\n");
	fprintf(f, "  [DESKTOP] %i\n", Scr.CurrentDesk);
	fprintf(f, "  [VIEWPORT] %i %i %i %i\n", Scr.Vx, Scr.Vy, Scr.VxMax, Scr.VyMax);
	fprintf(f, "  [SCROLL] %i %i %i %i %i\n", Scr.EdgeScrollX, Scr.EdgeScrollY, Scr.ScrollDelay,
		Scr.flags.do_edge_wrap_x ? 1 : 0, Scr.flags.do_edge_wrap_y ? 1 : 0);
	fprintf(f, "  [MISC] %i %i %i\n", Scr.ClickTime, Scr.ColormapFocus, Scr.ColorLimit);
	fprintf(f, "  [STYLE] %i %i\n", Scr.gs.do_emulate_mwm ? 1 : 0, Scr.gs.do_emulate_win ? 1 : 0);
	return 1;
}

// Takes over the descriptor: it is closed on every path, also when fdopen fails, so the caller
// must not close it.
int save_state_to_fd(int fd)
{
	FILE *f = fdopen(fd, "w");
	if (f == nullptr)
	{
		close(fd);
		return 0;
	}
	fprintf(f, "# This file is generated by tarq. It stores global and window states.\n");
	fprintf(f, "# Normally, you must never delete this file, it will be auto-deleted.\n\n");
	if (going_to_restart && real_state_filename != nullptr)
	{
		std::string esc;
		fprintf(f, "[REAL_STATE_FILENAME] %s\n", opt_escape(real_state_filename, esc));
	}
	// Both this flag and do_preserve_state count for one file only and are reset here whether or
	// not the writing succeeds.
	going_to_restart = 0;
	// When the state is not to be kept, the file has no version line, and a new process that loads
	// it restores nothing.
	if (do_preserve_state)
	{
		if (SaveVersionInfo(f))
		{
			if (SaveWindowStates(f))
			{
				SaveGlobalState(f);
			}
		}
	}
	do_preserve_state = 1;
	// Tested before fclose, which frees the stream. fclose writes out the last buffer and can fail
	// itself, on a full disk for instance, so both results are needed.
	bool is_written = !ferror(f);
	bool is_closed = fclose(f) == 0;
	return is_written && is_closed;
}

int save_state_file(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return 0;
	}
	// The file is in the user's own directory: a link planted there is not followed, and only the user reads it.
	int fd = open(filename, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
	{
		return 0;
	}
	// The mode given to open applies only to a file it creates; this narrows the rights of one
	// that already existed.
	fchmod(fd, 0600);
	return save_state_to_fd(fd);
}

int VerifyVersionInfo(char *filename)
{
	if (filename == nullptr || *filename == '\0')
	{
		return 0;
	}
	FILE *f = fopen(filename, "r");
	if (f == nullptr)
	{
		return 0;
	}
	char line[LINE_MAX_BYTES];
	int rc;
	while ((rc = read_line(f, line)) != 0)
	{
		if (rc < 0 || keyword_of(line) != "[TARQ_VERSION]")
		{
			continue;
		}
		char version[LINE_MAX_BYTES];
		// Skips the keyword and takes the rest of the line, since the version text contains blanks
		// that a plain %s would stop at.
		if (sscanf(line, "%*s %4095[^\n]", version) != 1)
		{
			version[0] = '\0';
		}
		if (strcmp(version, get_version_string()) == 0)
		{
			does_file_version_match = 1;
		}
		else
		{
			tarq_msg(ERR, "VerifyVersionInfo",
				"State file version (%s) does not match the current version (%s), state file is ignored.", version,
				get_version_string());
			break;
		}
	}
	fclose(f);
	return does_file_version_match;
}

// Reads all window records into matches. Call it before LoadGlobalState and before any window is
// matched, as both depend on the version check made here.
void LoadWindowStates(char *filename)
{
	if (filename == nullptr || *filename == '\0' || !VerifyVersionInfo(filename))
	{
		return;
	}
	set_real_state_filename(filename);
	FILE *f = fopen(filename, "r");
	if (f == nullptr)
	{
		return;
	}
	char line[LINE_MAX_BYTES];
	int rc;
	// Starts as true so that the first [CLIENT] line, which has no record of this file before it,
	// drops nothing.
	bool has_flags = true;
	// a record whose [CLIENT] line does not parse is skipped up to the next one
	bool is_in_record = false;
	int line_number = 0;
	while ((rc = read_line(f, line)) != 0)
	{
		line_number++;
		if (rc < 0)
		{
			continue;
		}
		std::string keyword = keyword_of(line);
		if (keyword == "[CLIENT]")
		{
			drop_record_without_flags(has_flags);
			// The record before has now been judged. If this [CLIENT] line turns out bad, no new
			// record begins, and a false left here would make the next one drop an older, good
			// record.
			has_flags = true;
			long long win;
			if (!read_numbers(line, 1, &WINDOW_ID, &win, 16) || win == WINDOW_ID.hi)
			{
				skipped_line_message("LoadWindowStates", filename, line_number, keyword);
				is_in_record = false;
				continue;
			}
			new_match((unsigned long)win);
			// From here the record lives only if a well-formed [FLAGS] line follows.
			has_flags = false;
			is_in_record = true;
			continue;
		}
		if (!is_in_record)
		{
			continue;
		}
		for (const record_row &row : record_rows)
		{
			if (keyword == row.keyword)
			{
				// The last record is looked up anew for each line because new_match may have moved
				// the array. The index is valid since is_in_record is set only after a record was
				// added.
				int is_read = row.read(line, row, &matches[num_match - 1]);
				if (!is_read)
				{
					skipped_line_message("LoadWindowStates", filename, line_number, keyword);
				}
				if (row.is_flags)
				{
					// With several [FLAGS] lines the last one decides, so a bad one after a good
					// one drops the record.
					has_flags = is_read;
				}
				break;
			}
		}
	}
	drop_record_without_flags(has_flags);
	num_read = num_match;
	fclose(f);
}

void LoadGlobalState(char *filename)
{
	// does_file_version_match is set by the version check inside LoadWindowStates, so without that
	// earlier call nothing is read here.
	if (!does_file_version_match || filename == nullptr || *filename == '\0')
	{
		return;
	}
	FILE *f = fopen(filename, "r");
	if (f == nullptr)
	{
		return;
	}
	char line[LINE_MAX_BYTES];
	int rc;
	int line_number = 0;
	while ((rc = read_line(f, line)) != 0)
	{
		line_number++;
		if (rc < 0)
		{
			continue;
		}
		std::string keyword = keyword_of(line);
		if (keyword == "[DESKTOP]")
		{
			long long desk;
			if (read_numbers(line, 1, &DESK, &desk))
			{
				goto_desk((int)desk);
			}
			else
			{
				skipped_line_message("LoadGlobalState", filename, line_number, keyword);
			}
		}
		else if (keyword == "[VIEWPORT]")
		{
			// the desktop's size is the configuration's, not the file's
			static const number_range ranges[4] = {COORDINATE, COORDINATE, COORDINATE, COORDINATE};
			long long v[4];
			// All four numbers must be well formed although only the first two move the viewport.
			if (read_numbers(line, 4, ranges, v))
			{
				MoveViewport((int)v[0], (int)v[1], True);
			}
			else
			{
				skipped_line_message("LoadGlobalState", filename, line_number, keyword);
			}
		}
	}
	fclose(f);
}

void DisableRestoringState(void)
{
	// With a count of 0, MatchWinToSM finds no record for any window. The records stay allocated,
	// and num_read still tells free_window_states how many there are.
	num_match = 0;
}

void free_window_states(void)
{
	int n = num_read > num_match ? num_read : num_match;
	for (int i = 0; i < n; i++)
	{
		free_match(&matches[i]);
	}
	free(matches);
	matches = nullptr;
	num_match = 0;
	num_read = 0;
	num_allocated = 0;
	// Makes later calls of MatchWinToSM return at once and not look at freed records.
	does_file_version_match = 0;
}

// Decides whether a record describes this window. Session ids must agree first, where two absent
// ids count as agreeing; then roles decide if either side has one, otherwise class and name, and
// without a session id also the command.
int matchWin(TarqWindow *w, Match *m)
{
	// Client windows outlive the window manager, so across a restart the id alone identifies them.
	// In a new session the ids are new and the properties must do.
	if (Restarting)
	{
		return w->wins.client == m->win;
	}
	int found = 0;
	char *client_id = GetClientID(w);
	if (texts_agree(client_id, m->client_id))
	{
		char *role = (client_id != nullptr) ? GetWindowRole(FW_W(w)) : nullptr;
		// As soon as one side has a role, both must have it and be equal; class and name are then
		// not consulted.
		if (client_id != nullptr && (role != nullptr || m->window_role != nullptr))
		{
			found = role != nullptr && m->window_role != nullptr && strcmp(role, m->window_role) == 0;
		}
		else
		{
			// The placeholder for a missing class is recognised by its address and treated as
			// absent, since SaveWindowStates does not write it either.
			const char *res_name = (w->class_.res_name != NoResource) ? w->class_.res_name : nullptr;
			const char *res_class = (w->class_.res_class != NoClass) ? w->class_.res_class : nullptr;
			bool is_same = texts_agree(res_name, m->res_name) && texts_agree(res_class, m->res_class);
			// The title is compared only if neither side is marked as changed; a changed title
			// says nothing about which window it was.
			if (is_same && !w->flags.is_name_changed && !m->flags.is_name_changed)
			{
				const char *name = (w->name.name != NoName) ? w->name.name : nullptr;
				is_same = texts_agree(name, m->wm_name);
			}
			// The id already names the client, and no command was written for such a window, so
			// none is compared.
			if (is_same && client_id != nullptr)
			{
				found = 1;
			}
			else if (is_same)
			{
				char **wm_command = nullptr;
				int wm_command_count = 0;
				if (!TGetCommand(dpy, FW_W(w), &wm_command, &wm_command_count))
				{
					wm_command = nullptr;
					wm_command_count = 0;
				}
				// Two commands without words agree as well. Equal counts also keep the index below
				// within the record's list.
				if (wm_command_count == m->wm_command_count)
				{
					found = 1;
					for (int i = 0; i < wm_command_count && found; i++)
					{
						found = strcmp(unspace_string(wm_command[i]), m->wm_command[i]) == 0;
					}
				}
				if (wm_command != nullptr)
				{
					XFreeStringList(wm_command);
				}
			}
		}
		if (role != nullptr)
		{
			XFree(role);
		}
	}
	if (client_id != nullptr)
	{
		XFree(client_id);
	}
	return found;
}

// Finds the record of a new window and copies its state. Fields of the window are set directly,
// while shading, maximizing and the iconic start are passed back in ret_state_args and win_opts
// for window creation to carry out.
int MatchWinToSM(TarqWindow *ewin, mwtsm_state_args *ret_state_args, initial_window_options_t *win_opts)
{
	if (!does_file_version_match)
	{
		return 0;
	}
	Match *m = nullptr;
	for (int i = 0; i < num_match; i++)
	{
		// A used record is not offered again: two identical terminals take the first and the
		// second matching record in file order.
		if (!matches[i].used && matchWin(ewin, &matches[i]))
		{
			m = &matches[i];
			break;
		}
	}
	if (m == nullptr)
	{
		return 0;
	}
	m->used = 1;

	// Style flags and the saved name are taken from the file only for a new session; a restart
	// leaves those the window already has.
	if (!Restarting)
	{
		auto &ws = ewin->flags.common.s;
		const auto &ms = m->flags.common.s;
		ws.do_window_list_skip = ms.do_window_list_skip;
		ws.is_icon_suppressed = ms.is_icon_suppressed;
		ws.has_no_icon_title = ms.has_no_icon_title;
		ws.is_icon_sticky_across_pages = ms.is_icon_sticky_across_pages;
		ws.is_icon_sticky_across_desks = ms.is_icon_sticky_across_desks;
		ws.do_circulate_skip_icon = ms.do_circulate_skip_icon;
		ws.do_circulate_skip_shaded = ms.do_circulate_skip_shaded;
		ws.do_circulate_skip = ms.do_circulate_skip;
		ws.focus_policy = ms.focus_policy;
		if (m->wm_name != nullptr)
		{
			free_window_names(ewin, True, False);
			ewin->name.name = safestrdup(m->wm_name);
			ewin->name.name_list = nullptr;
			setup_visible_name(ewin, False);
		}
	}
	ewin->flags.is_name_changed = m->flags.is_name_changed;
	ewin->flags.is_placed_by_tarq = m->flags.is_placed_by_tarq;
	ewin->flags.is_icon_moved = m->flags.is_icon_moved;
	ewin->flags.common.user_states |= m->flags.common.user_states;
	ret_state_args->do_shade = m->flags.is_window_shaded;
	ret_state_args->used_title_dir_for_shading = m->flags.used_title_dir_for_shading;
	ret_state_args->shade_dir = m->flags.shaded_dir;
	ret_state_args->do_max = m->flags.is_maximized;
	ewin->flags.is_maximized_horiz = m->flags.is_maximized_horiz;
	ewin->flags.is_maximized_vert = m->flags.is_maximized_vert;

	if (m->flags.is_iconified)
	{
		win_opts->initial_state = IconicState;
		win_opts->flags.use_initial_icon_xy = 1;
		win_opts->initial_icon_x = m->icon_x;
		win_opts->initial_icon_y = m->icon_y;
		// Turns the absolute icon position back into one on the screen: a stored x of 1050 gives
		// 50 at viewport x 1000. Sticky icons were stored relative to the screen and stay as they
		// are.
		if (!m->flags.common.is_sticky_across_pages && !m->flags.common.s.is_icon_sticky_across_pages)
		{
			win_opts->initial_icon_x -= Scr.Vx;
			win_opts->initial_icon_y -= Scr.Vy;
		}
	}
	ewin->g.normal.x = m->x;
	ewin->g.normal.y = m->y;
	ewin->g.normal.width = m->w;
	ewin->g.normal.height = m->h;
	ewin->g.max.x = m->x_max;
	ewin->g.max.y = m->y_max;
	ewin->g.max.width = m->w_max;
	ewin->g.max.height = m->h_max;
	ewin->g.max_defect.width = m->width_defect_max;
	ewin->g.max_defect.height = m->height_defect_max;
	ewin->g.max_offset.x = m->max_x_offset;
	ewin->g.max_offset.y = m->max_y_offset;
	ewin->flags.common.is_sticky_across_pages = m->flags.common.is_sticky_across_pages;
	ewin->flags.common.is_sticky_across_desks = m->flags.common.is_sticky_across_desks;
	// A window on all desks belongs to the current one, whatever desk it was saved on.
	ewin->Desk = ewin->flags.common.is_sticky_across_desks ? Scr.CurrentDesk : m->desktop;
	// Called after rectangles, stickiness and desk are set, because they were written directly
	// into the window.
	placement_window_changed(ewin);
	set_layer(ewin, m->layer);
	set_default_layer(ewin, m->default_layer);
	// The cast loses nothing, since the reader held the value to 0 through 255.
	ewin->placed_by_button = (unsigned char)m->placed_by_button;
	ewin->ewmh_hint_desktop = m->ewmh_hint_desktop;
	ewin->flags.has_ewmh_init_wm_desktop = m->flags.has_ewmh_init_wm_desktop;
	ewin->flags.has_ewmh_init_hidden_state = m->flags.has_ewmh_init_hidden_state;
	// A maximize the client asked for counts only while the window still had it: one that was unmaximized since
	// comes back as it was, not maximized again by the replay of its first request.
	auto asked_and_kept = [m](unsigned field, bool is_maximized_along) {
		// A stored 2, asked for, turns into 1, off, if the window was no longer maximized in that
		// direction; 0 and 1 pass unchanged.
		return (field == 2 && !(m->flags.is_maximized && is_maximized_along)) ? 1u : field;
	};
	ewin->flags.has_ewmh_init_maxhoriz_state =
		asked_and_kept(m->flags.has_ewmh_init_maxhoriz_state, m->flags.is_maximized_horiz);
	ewin->flags.has_ewmh_init_maxvert_state =
		asked_and_kept(m->flags.has_ewmh_init_maxvert_state, m->flags.is_maximized_vert);
	ewin->flags.has_ewmh_init_shaded_state = m->flags.has_ewmh_init_shaded_state;
	ewin->flags.has_ewmh_init_sticky_state = m->flags.has_ewmh_init_sticky_state;
	return 1;
}
