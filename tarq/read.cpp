// Command files: Read and PipeRead, the search for a file, line continuation and the stack of files being read.
#include "read.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "Parse.h"
#include "cursor.h"
#include "eventqueue.h"
#include "userdir.h"
#include "functable.h"
#include "functions.h"
#include "misc.h"
#include "module_list.h"
#include "safemalloc.h"
#include "screen.h"
#include "tarq.h"

// Deepest nesting of Read.
#define MAX_READ_DEPTH 40
// grab context of busy operations
#define GRAB_BUSY 4
// The "read" bit of BusyCursor.
#define BUSY_READ 1

static char *curr_read_file = NULL;
static char *curr_read_dir = NULL;
static int curr_read_depth = 0;
static char *prev_read_files[MAX_READ_DEPTH];
// set when the last run_command_file failed because reads were nested too deeply
static bool was_read_limit_reached = false;

// busy cursor while reading: reads that hold the grab, and whether it must be released
static int busy_read_count = 0;
static bool is_busy_grab_held = false;

static void __drop_read_dir(void)
{
	free(curr_read_dir);
	curr_read_dir = NULL;
}

int push_read_file(const char *file)
{
	if (curr_read_depth >= MAX_READ_DEPTH)
	{
		tarq_msg(ERR, "Read", "Nested Read limit %d is reached", MAX_READ_DEPTH);
		return 0;
	}
	prev_read_files[curr_read_depth++] = curr_read_file;
	curr_read_file = safestrdup(file);
	__drop_read_dir();

	return 1;
}

void pop_read_file(void)
{
	if (curr_read_depth == 0)
	{
		return;
	}
	free(curr_read_file);
	curr_read_file = prev_read_files[--curr_read_depth];
	__drop_read_dir();
}

const char *get_current_read_file(void)
{
	return curr_read_file;
}

const char *get_current_read_dir(void)
{
	if (curr_read_dir == NULL)
	{
		if (curr_read_file == NULL)
		{
			curr_read_dir = safestrdup(".");
		}
		else
		{
			const char *slash = strrchr(curr_read_file, '/');
			size_t len = (slash != NULL) ? (size_t)(slash - curr_read_file) : 0;

			curr_read_dir = (char *)safemalloc((int)len + 1);
			memcpy(curr_read_dir, curr_read_file, len);
			curr_read_dir[len] = 0;
		}
	}

	return curr_read_dir;
}

// Reads one physical line of any length (with its newline, if any); false at the end of the stream.
// What one file or command output may hold. No configuration comes near it; a source without end (a
// program that writes for ever, a device) must not keep the window manager reading while every window
// waits for it.
enum
{
	MAX_STREAM_LINES = 100000,
	MAX_STREAM_BYTES = 16 << 20,
	// a longer line is cut there, its rest read as the next line
	MAX_LINE_BYTES = 1 << 20
};

struct stream_budget
{
	long lines = 0;
	long bytes = 0;
	bool is_spent() const { return lines >= MAX_STREAM_LINES || bytes >= MAX_STREAM_BYTES; }
};

// Appends the next physical line (its newline kept) to line; false at the end of the stream or of the
// budget. Nul bytes count but are no text.
static bool __read_physical_line(FILE *f, std::string &line, stream_budget &budget)
{
	const size_t first = line.size();
	bool got_any = false;
	int c;

	while (!budget.is_spent() && (c = getc_unlocked(f)) != EOF)
	{
		got_any = true;
		budget.bytes++;
		if (c == 0)
		{
			continue;
		}
		line.push_back((char)c);
		if (c == '\n' || line.size() - first >= MAX_LINE_BYTES)
		{
			break;
		}
	}
	if (got_any)
	{
		budget.lines++;
	}

	return got_any;
}

// Runs every line of f; what names the file or command in the message when the stream is longer than a
// stream may be.
static void __run_stream(cond_rc_t *cond_rc, FILE *f, const exec_context_t *exc, const char *func, const char *what)
{
	std::string line;
	stream_budget budget;

	fcntl(fileno(f), F_SETFD, FD_CLOEXEC);
	handle_all_expose();
	for (;;)
	{
		size_t start;

		line.clear();
		if (!__read_physical_line(f, line, budget))
		{
			break;
		}
		// a backslash before the newline joins the next line, without a blank
		while (line.size() > 1 && line[line.size() - 2] == '\\' && line[line.size() - 1] == '\n')
		{
			line.resize(line.size() - 2);
			if (!__read_physical_line(f, line, budget))
			{
				break;
			}
		}
		if (!line.empty() && line[line.size() - 1] == '\n')
		{
			line.resize(line.size() - 1);
		}
		start = 0;
		while (start < line.size() && isspace((unsigned char)line[start]))
		{
			start++;
		}
		execute_function(cond_rc, exc, line.c_str() + start, 0);
	}
	if (budget.is_spent() && getc_unlocked(f) != EOF)
	{
		tarq_msg(ERR, func, "'%s' holds more than %d lines or %d bytes: the rest is not read",
			what != NULL ? what : "", (int)MAX_STREAM_LINES, (int)MAX_STREAM_BYTES);
	}
}

void run_command_stream(cond_rc_t *cond_rc, FILE *f, const exec_context_t *exc)
{
	__run_stream(cond_rc, f, exc, "Read", curr_read_file);
}

int run_command_file(const char *filename, const exec_context_t *exc)
{
	std::string path;
	FILE *f = NULL;

	was_read_limit_reached = false;
	if (filename == NULL || *filename == 0)
	{
		return 0;
	}
	if (filename[0] == '/')
	{
		path = filename;
		f = fopen(path.c_str(), "r");
	}
	else
	{
		if (tarq_userdir != NULL)
		{
			path = std::string(tarq_userdir) + "/" + filename;
			f = fopen(path.c_str(), "r");
		}
		if (f == NULL)
		{
			path = std::string(TARQ_DATADIR) + "/" + filename;
			f = fopen(path.c_str(), "r");
		}
		if (f == NULL)
		{
			path = filename;
			f = fopen(path.c_str(), "r");
		}
	}
	if (f == NULL)
	{
		return 0;
	}
	if (!push_read_file(path.c_str()))
	{
		was_read_limit_reached = true;
		fclose(f);
		return 0;
	}
	run_command_stream(NULL, f, exc);
	fclose(f);
	pop_read_file();

	return 1;
}

// Shows the wait cursor while files are read, when BusyCursor asks for it.
static void cursor_control(bool grab)
{
	if (!(Scr.BusyCursor & BUSY_READ) && !is_busy_grab_held)
	{
		return;
	}
	if (grab)
	{
		if (busy_read_count == 0 && GrabEm(CRS_WAIT, GRAB_BUSY))
		{
			is_busy_grab_held = true;
		}
		if (is_busy_grab_held)
		{
			busy_read_count++;
		}
	}
	else if (is_busy_grab_held)
	{
		busy_read_count--;
		if (busy_read_count <= 0 || !(Scr.BusyCursor & BUSY_READ))
		{
			UngrabEm(GRAB_BUSY);
			busy_read_count = 0;
			is_busy_grab_held = false;
		}
	}
}

// The arguments common to Read and PipeRead: the file or command, and whether "Quiet" follows it.
// Returns false (after the error message) when the first argument is missing.
static bool __parse_read_args(cond_rc_t *cond_rc, char *action, const char *fn, char **name, bool *is_quiet)
{
	char *rest;
	char *quiet;

	DoingCommandLine = 0;
	if (cond_rc != NULL)
	{
		cond_rc->rc = COND_RC_OK;
	}
	rest = GetNextToken(action, name);
	if (*name == NULL)
	{
		tarq_msg(ERR, fn, "missing filename parameter");
		if (cond_rc != NULL)
		{
			cond_rc->rc = COND_RC_ERROR;
		}
		return false;
	}
	quiet = PeekToken(rest, NULL);
	*is_quiet = (quiet != NULL && strncasecmp(quiet, "Quiet", 5) == 0);

	return true;
}

void CMD_Read(F_CMD_ARGS)
{
	char *filename;
	bool is_quiet;
	int is_read;

	if (!__parse_read_args(cond_rc, action, "Read", &filename, &is_quiet))
	{
		return;
	}
	cursor_control(true);
	is_read = run_command_file(filename, exc);
	cursor_control(false);
	if (!is_read)
	{
		// the nesting limit has been reported already
		if (!is_quiet && !was_read_limit_reached)
		{
			if (filename[0] == '/')
			{
				tarq_msg(ERR, "Read", "file '%s' not found", filename);
			}
			else
			{
				tarq_msg(ERR, "Read", "file '%s' not found in %s or " TARQ_DATADIR, filename,
					(tarq_userdir != NULL) ? tarq_userdir : "");
			}
		}
		if (cond_rc != NULL)
		{
			cond_rc->rc = COND_RC_ERROR;
		}
	}
	free(filename);
}

void CMD_PipeRead(F_CMD_ARGS)
{
	char *command;
	bool is_quiet;
	FILE *f;

	if (!__parse_read_args(cond_rc, action, "PipeRead", &command, &is_quiet))
	{
		return;
	}
	cursor_control(true);
	f = popen(command, "r");
	if (f == NULL)
	{
		cursor_control(false);
		if (!is_quiet)
		{
			tarq_msg(ERR, "PipeRead", "command '%s' not run", command);
		}
		if (cond_rc != NULL)
		{
			cond_rc->rc = COND_RC_ERROR;
		}
		free(command);
		return;
	}
	__run_stream(cond_rc, f, exc, "PipeRead", command);
	// closing the pipe first ends a program that would write on: pclose then waits for the shell
	pclose(f);
	cursor_control(false);
	free(command);
}
