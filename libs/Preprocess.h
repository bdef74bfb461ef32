// Configuration preprocessor modules: arguments, macro definitions of the display and host, the preprocessor run and the Read and removal commands.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <utility>
#include <vector>

// One run's settings, filled from the module arguments.
struct PreprocRun
{
	std::string prog;          // the preprocessor program, a shell word
	std::string options;       // shell words handed to it, each followed by a blank
	std::string outfile;       // -outfile, empty for a temporary file
	std::string file;          // the file to preprocess
	bool debug = false;        // keep the output file
	bool lock = false;         // "NOP FINISHED STARTUP" after the Read
	bool noread = false;       // send no Read
	bool prefix = false;       // m4: builtins with "m4_"
	bool prefix_defines = false; // m4: macro names with "m4_"
	std::string squote = "`";  // m4 quotes
	std::string equote = "'";
	bool default_quotes = true;
};

// One module argument with its own meaning: the name (case ignored), whether it takes the next argument, and
// what it does with that value (or null).
struct PreprocOption
{
	const char *name;
	bool takes_value;
	void (*apply)(PreprocRun &run, const char *value);
};

// What differs between the preprocessors.
struct PreprocDialect
{
	const char *module;         // "TarqM4": the display message and the bracketed tags
	const char *defs_tag;       // "[TarqM4][m4_defs]"
	const char *mkstemp_tag;    // "[TarqM4][m4_def]"
	const char *chdir_where;    // "m4_defs": named in the chdir warning
	const char *pipe_to;        // "m4": named in the pipe message
	const char *options_value;  // the value of OPTIONS
	bool display_message_has_name; // "%s: can't open display %s" with MyName instead of "<module>: can't ..."
	bool sets_m4path;
	bool checks_empty_prog;     // "no C preprocessor program specified"
	const PreprocOption *options; // ended by a row without a name
	const char *default_prog;
	std::string (*default_options)(); // the options before the arguments' own
	std::string (*def_line)(const PreprocRun &run, const std::string &name, const std::string &value);
	std::string (*head)(const PreprocRun &run);    // written before the definitions
	std::string (*include)(const PreprocRun &run); // the include line
	std::string (*command)(const PreprocRun &run, const std::string &quoted_out); // shell line, ends with "\n"
};

// text in single quotes for the shell and tarq's tokeniser: every ' becomes '\''.
std::string preproc_quote(const std::string &text);
// false for a name that tarq would expand ('$') or cut (a control character).
bool preproc_name_is_safe(const std::string &name);

// The macro names and values in their order; numbers already written in decimal. Values that cannot be had
// (no HOME, no password entry) are empty; TARQ_USERDIR and SESSION_MANAGER only when set.
std::vector<std::pair<std::string, std::string>> preproc_definitions(Display *dpy, const char *options_value);

// The module's whole run: arguments (from argv[6] on), display, preprocessing, commands; returns the exit status.
int preproc_main(const PreprocDialect &dialect, int argc, char **argv);
