// $-variable expansion of command lines: function arguments, ranges, named variables, environment, old forms.
#include "expand.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Bindings.h"
#include "ColorUtils.h"
#include "Parse.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TEvent.h"
#include "TGettext.h"
#include "colorset.h"
#include "functions.h"
#include "geometry.h"
#include "misc.h"
#include "read.h"
#include "safemalloc.h"
#include "schedule.h"
#include "screen.h"
#include "startup.h"
#include "tarq.h"
#include "virtual.h"

#ifndef TARQ_VERSIONINFO
#define TARQ_VERSIONINFO ""
#endif

static const char *const function_vars[] = {
	"cond.rc",
	"cw.height",
	"cw.width",
	"cw.x",
	"cw.y",
	"desk.height",
	"desk.n",
	"desk.pagesx",
	"desk.pagesy",
	"desk.width",
	"func.context",
	"i.height",
	"i.width",
	"i.x",
	"i.y",
	"ip.height",
	"ip.width",
	"ip.x",
	"ip.y",
	"it.height",
	"it.width",
	"it.x",
	"it.y",
	"page.nx",
	"page.ny",
	"pointer.cx",
	"pointer.cy",
	"pointer.wx",
	"pointer.wy",
	"pointer.x",
	"pointer.y",
	"schedule.last",
	"schedule.next",
	"screen",
	"version.info",
	"version.line",
	"version.num",
	"vp.height",
	"vp.width",
	"vp.x",
	"vp.y",
	"w.class",
	"w.height",
	"w.iconname",
	"w.iconfile",
	"w.miniiconfile",
	"w.iconfile.svgopts",
	"w.miniiconfile.svgopts",
	"w.id",
	"w.name",
	"w.resource",
	"w.visiblename",
	"w.width",
	"w.x",
	"w.y",
	"w.desk",
	"w.layer",
	NULL};

// Indexes into function_vars.
enum
{
	VAR_COND_RC,
	VAR_CW_HEIGHT,
	VAR_CW_WIDTH,
	VAR_CW_X,
	VAR_CW_Y,
	VAR_DESK_HEIGHT,
	VAR_DESK_N,
	VAR_DESK_PAGESX,
	VAR_DESK_PAGESY,
	VAR_DESK_WIDTH,
	VAR_FUNC_CONTEXT,
	VAR_I_HEIGHT,
	VAR_I_WIDTH,
	VAR_I_X,
	VAR_I_Y,
	VAR_IP_HEIGHT,
	VAR_IP_WIDTH,
	VAR_IP_X,
	VAR_IP_Y,
	VAR_IT_HEIGHT,
	VAR_IT_WIDTH,
	VAR_IT_X,
	VAR_IT_Y,
	VAR_PAGE_NX,
	VAR_PAGE_NY,
	VAR_POINTER_CX,
	VAR_POINTER_CY,
	VAR_POINTER_WX,
	VAR_POINTER_WY,
	VAR_POINTER_X,
	VAR_POINTER_Y,
	VAR_SCHEDULE_LAST,
	VAR_SCHEDULE_NEXT,
	VAR_SCREEN,
	VAR_VERSION_INFO,
	VAR_VERSION_LINE,
	VAR_VERSION_NUM,
	VAR_VP_HEIGHT,
	VAR_VP_WIDTH,
	VAR_VP_X,
	VAR_VP_Y,
	VAR_W_CLASS,
	VAR_W_HEIGHT,
	VAR_W_ICONNAME,
	VAR_W_ICONFILE,
	VAR_W_MINIICONFILE,
	VAR_W_ICONFILE_SVGOPTS,
	VAR_W_MINIICONFILE_SVGOPTS,
	VAR_W_ID,
	VAR_W_NAME,
	VAR_W_RESOURCE,
	VAR_W_VISIBLENAME,
	VAR_W_WIDTH,
	VAR_W_X,
	VAR_W_Y,
	VAR_W_DESK,
	VAR_W_LAYER
};

static const char *const partial_function_vars[] = {
	"bg.cs", "desk.name", "fg.cs", "fgsh.cs", "gt.", "hilight.cs", "shadow.cs", NULL};

enum
{
	PVAR_BG_CS,
	PVAR_DESK_NAME,
	PVAR_FG_CS,
	PVAR_FGSH_CS,
	PVAR_GT,
	PVAR_HILIGHT_CS,
	PVAR_SHADOW_CS
};

// The environment variables whose values SetEnv took from a line holding client text: they expand
// quoted like the client text itself.
static std::set<std::string> client_env_names;
// The client texts expanded into the lines now running (the one expanded last and those that run it),
// each ended by a newline, which no client text holds once blanked; a line's mark is the length
// before it.  Expansions outside any running line keep none.
static std::string running_texts;
static int running_lines;

// Whether text holds one of the client texts of the running lines.
static bool holds_client_text(const char *text)
{
	for (size_t at = 0, end; (end = running_texts.find('\n', at)) != std::string::npos; at = end + 1)
	{
		if (end > at && strstr(text, running_texts.substr(at, end - at).c_str()) != NULL)
		{
			return true;
		}
	}

	return false;
}

// Text that comes from an X client (names, classes, resources), with every control character (a
// newline above all) turned into a blank, as it never belongs on a command line.
static std::string __client_literal(const char *s)
{
	std::string literal(s);

	for (char &c : literal)
	{
		if ((unsigned char)c < 0x20 || c == 0x7f)
		{
			c = ' ';
		}
	}

	return literal;
}

// A literal as one word in single quotes.  A quote or a backslash inside closes the quote, is
// written escaped, and reopens it ('a'\''b'): the tokeniser and a POSIX shell both read this as the
// literal when it stands outside any quotes.  Exec runs a line with client text through /bin/sh when
// ExecUseShell named another kind of shell, whose quotes may differ; PipeRead always uses /bin/sh.
static void append_client_text_quoted(std::string &out, const std::string &literal)
{
	out += '\'';
	for (char c : literal)
	{
		if (c == '\'' || c == '\\')
		{
			out += '\'';
			out += '\\';
			out += c;
			out += '\'';
		}
		else
		{
			out += c;
		}
	}
	out += '\'';
}

namespace {

// How far a shell has read a command line: one frame per command substitution it is inside ("$("
// or a back quote), each with the quote open in it.
struct shell_frame
{
	char kind; // 0 for the line itself, '(' or '`'
	char quote; // 0, '\'' or '"'
	int parens;
};

void shell_scan(const std::string &text, std::vector<shell_frame> &frames)
{
	frames.assign(1, shell_frame{0, 0, 0});
	for (size_t i = 0; i < text.size(); i++)
	{
		shell_frame &f = frames.back();
		char c = text[i];

		// a back-quoted command ends at the first back quote not escaped, quotes or not
		if (c == '\\' && f.kind == '`')
		{
			i++;
		}
		else if (c == '`' && f.kind == '`')
		{
			frames.pop_back();
		}
		else if (f.quote == '\'')
		{
			if (c == '\'')
			{
				f.quote = 0;
			}
		}
		else if (c == '\\')
		{
			i++;
		}
		else if (c == '`')
		{
			frames.push_back(shell_frame{'`', 0, 0});
		}
		else if (c == '$' && i + 1 < text.size() && text[i + 1] == '(')
		{
			frames.push_back(shell_frame{'(', 0, 0});
			i++;
		}
		else if (f.quote == '"')
		{
			if (c == '"')
			{
				f.quote = 0;
			}
		}
		else if (c == '\'' || c == '"')
		{
			f.quote = c;
		}
		else if (c == '(')
		{
			f.parens++;
		}
		else if (c == ')' && f.parens > 0)
		{
			f.parens--;
		}
		else if (c == ')' && f.kind == '(')
		{
			frames.pop_back();
		}
	}
}

// A literal that a shell reading text (and then the literal) takes as one word of exactly that text:
// the open quote is closed before the quoted word and reopened after it, and inside back quotes the
// characters the substitution unescapes are escaped once per level.
std::string shell_word(const std::string &text, const std::string &literal)
{
	std::vector<shell_frame> frames;
	std::string word;

	shell_scan(text, frames);
	if (frames.back().quote != 0)
	{
		word += frames.back().quote;
	}
	append_client_text_quoted(word, literal);
	if (frames.back().quote != 0)
	{
		word += frames.back().quote;
	}
	for (size_t k = frames.size(); k-- > 1;)
	{
		std::string escaped;

		if (frames[k].kind != '`')
		{
			continue;
		}
		for (char c : word)
		{
			if (c == '\\' || c == '`' || c == '$')
			{
				escaped += '\\';
			}
			escaped += c;
		}
		word.swap(escaped);
	}

	return word;
}

bool is_blank_char(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The commands whose command line is expanded again when they run it: the conditionals, Schedule, the
// bindings, and those that keep a command to run later (the edge commands, the default action of a
// menu or the window list, a function's items).  Gives the number of words (not counting conditions in
// parentheses) before the command it runs, or WORDS_UNKNOWN when they vary; -1 for any other word.
#define WORDS_UNKNOWN 100
int rerunning_command_words(const char *word)
{
	static const struct
	{
		const char *name;
		int words;
	} rerunning[] = {{"addtofunc", 2}, {"all", 0}, {"any", 0}, {"current", 0}, {"direction", WORDS_UNKNOWN},
		{"edgecommand", 1}, {"edgeleavecommand", 1}, {"key", 3}, {"menu", WORDS_UNKNOWN}, {"mouse", 3},
		{"next", 0}, {"none", 0}, {"nowindow", 0}, {"pick", 0}, {"pointerkey", 3}, {"pointerwindow", 0},
		{"popup", WORDS_UNKNOWN}, {"prev", 0}, {"scanforwindow", WORDS_UNKNOWN}, {"schedule", WORDS_UNKNOWN},
		{"stroke", 4}, {"test", 0}, {"testrc", 0}, {"thiswindow", 0}, {"windowid", WORDS_UNKNOWN},
		{"windowlist", WORDS_UNKNOWN}};

	for (const auto &r : rerunning)
	{
		if (StrEquals(word, r.name))
		{
			return r.words;
		}
	}
	if (StrEquals(word, "+") && Scr.last_added_item.type == ADDED_FUNCTION)
	{
		// a further item of the function
		return 1;
	}

	return -1;
}

// The number of words before the command line that a command keeps to run later without expanding it
// again: a menu item's action, after the menu's name and the item's label; -1 for any other word.
int menu_item_words(const char *word)
{
	if (StrEquals(word, "addtomenu"))
	{
		return 2;
	}
	if (StrEquals(word, "+") && Scr.last_added_item.type == ADDED_MENU)
	{
		return 1;
	}

	return -1;
}

// The most a client text may grow to with its dollars doubled for the commands that expand it again:
// it doubles with each of them, and a line of a few dozen would take all memory and time.
const size_t MAX_DOUBLED_LITERAL = 4096;

// The text with every "$" written twice, which one expansion reads back as the text.
std::string dollars_doubled(const std::string &text)
{
	std::string out;

	for (char c : text)
	{
		if (c == '$')
		{
			out += '$';
		}
		out += c;
	}

	return out;
}

} // namespace

// Appends a client literal to out, the top-level expansion of a command line so far, so that it
// reaches its reader as one word of exactly that text wherever it stands.  The reader is the
// tokeniser, unless the line holds an Exec (the rest goes to a shell as it stands) or a PipeRead (its
// first word goes to a shell once the tokeniser has taken off its quotes).  The text before the word
// shows which quotes are open for each of them; the word closes them, stands quoted, and reopens them.
static void append_client_word(std::string &out, std::string literal)
{
	enum
	{
		READ_COMMANDS,
		READ_SHELL,
		READ_SHELL_WORD,
		READ_REST
	} reader = READ_COMMANDS;
	char quote = 0;
	int parens = 0;
	size_t token_start = 0;
	bool is_token_plain = true;
	bool has_shell_word = false;
	int runners = 0;
	// where a command word may stand: at the start of a line (the line itself, or the command a
	// re-running command or a menu item runs), after words of a re-running command whose number varies
	// (until a command of its own shows up), or not any more; the words still to come before it
	enum
	{
		AT_LINE,
		AFTER_WORDS,
		NO_COMMAND
	} command_at = AT_LINE;
	int words_before = 0;
	bool has_parens = false;
	bool is_style = false;
	bool is_window_list = false;
	size_t shell_start = 0;
	std::string shell_text;
	// the word the literal lands in as the tokeniser gives it, on a line of commands
	std::string word_text;
	size_t i;

	for (i = 0; i < out.size() && reader != READ_SHELL; i++)
	{
		char c = out[i];

		if (quote != 0)
		{
			if (c == '\\' && i + 1 < out.size())
			{
				c = out[++i];
			}
			else if (c == quote)
			{
				quote = 0;
				continue;
			}
			if (reader == READ_SHELL_WORD)
			{
				shell_text += c;
			}
			word_text += c;
			continue;
		}
		if (is_blank_char(c))
		{
			std::string token = out.substr(token_start, i - token_start);

			if (reader == READ_SHELL_WORD && has_shell_word)
			{
				reader = READ_REST;
			}
			else if (reader != READ_COMMANDS || parens != 0 || has_parens || token.empty())
			{
				// a condition, or no word of commands
			}
			else if (is_token_plain && StrEquals(token.c_str(), "exec"))
			{
				reader = READ_SHELL;
				shell_start = i;
			}
			else if (is_token_plain && StrEquals(token.c_str(), "piperead"))
			{
				reader = READ_SHELL_WORD;
			}
			else if (words_before > 0 && words_before != WORDS_UNKNOWN)
			{
				// a word of the command before the line it runs
				if (--words_before == 0)
				{
					command_at = AT_LINE;
				}
			}
			else if (command_at != NO_COMMAND && is_token_plain)
			{
				int words = rerunning_command_words(token.c_str());

				if (words >= 0)
				{
					runners++;
					is_window_list = is_window_list || StrEquals(token.c_str(), "windowlist");
					words_before = words;
					command_at = (words == WORDS_UNKNOWN) ? AFTER_WORDS : AT_LINE;
				}
				else if ((words = menu_item_words(token.c_str())) >= 0)
				{
					words_before = words;
				}
				else if (StrEquals(token.c_str(), "style") || StrEquals(token.c_str(), "windowstyle"))
				{
					is_style = true;
					command_at = NO_COMMAND;
				}
				else if (StrEquals(token.c_str(), "silent") || StrEquals(token.c_str(), "keeprc"))
				{
					// the words that may stand before a line's command
				}
				else if (command_at == AT_LINE || find_builtin_function(token.c_str()) != NULL)
				{
					// a command that does not run a line of its own: the rest are its arguments
					command_at = NO_COMMAND;
				}
			}
			else if (command_at == AT_LINE)
			{
				// a command word in quotes
				command_at = NO_COMMAND;
			}
			else if (is_style && is_token_plain && StrEquals(token.c_str(), "initialmapcommand"))
			{
				// the style keeps the rest of the line, to run when a window is mapped
				runners++;
			}
			token_start = i + 1;
			is_token_plain = true;
			has_parens = false;
			word_text.clear();
			continue;
		}
		if (reader == READ_SHELL_WORD)
		{
			has_shell_word = true;
		}
		if (c == '\\' && i + 1 < out.size())
		{
			c = out[++i];
			is_token_plain = false;
		}
		else if (c == '"' || c == '\'' || c == '`')
		{
			quote = c;
			is_token_plain = false;
			continue;
		}
		else if (c == '(' && reader == READ_COMMANDS)
		{
			parens++;
			has_parens = true;
		}
		else if (c == ')' && parens > 0)
		{
			parens--;
			has_parens = true;
		}
		if (reader == READ_SHELL_WORD)
		{
			shell_text += c;
		}
		word_text += c;
	}
	// the command a conditional (or Schedule) runs is expanded once more when it runs, and a "$"
	// of the literal must come through each expansion as itself; conditions in parentheses are not
	if (parens > 0 && runners > 0)
	{
		runners--;
	}
	for (int levels = runners; runners > 0; runners--)
	{
		std::string doubled = dollars_doubled(literal);

		if (doubled.size() > MAX_DOUBLED_LITERAL)
		{
			// each command doubles the text again: past the bound its dollars go, so that no later
			// expansion reads them and the line keeps its size
			literal.erase(std::remove(literal.begin(), literal.end(), '$'), literal.end());
			tarq_msg(WARN, "expand_vars", "A window's text stands in %d commands that expand it again: its $ are left out",
				levels);
			break;
		}
		literal.swap(doubled);
	}
	if (reader == READ_SHELL)
	{
		out += shell_word(out.substr(shell_start), literal);
		return;
	}
	std::string word;
	if (reader == READ_SHELL_WORD)
	{
		word = shell_word(shell_text, literal);
	}
	else if (reader == READ_COMMANDS && is_window_list && quote != 0 && parens == 0)
	{
		// a quoted word of the window list is its default action: a command line of its own once
		// the tokeniser has taken off the quotes
		std::string line = word_text;

		append_client_word(line, literal);
		word = line.substr(word_text.size());
	}
	if (!word.empty())
	{
		// the word of the shell or of the command line, escaped for the tokeniser: inside its quote
		// the quote and the backslash, outside any quote every character that could end or change it
		for (char c : word)
		{
			if ((quote != 0) ? (c == quote || c == '\\') : !isalnum((unsigned char)c))
			{
				out += '\\';
			}
			out += c;
		}
		return;
	}
	if (quote != 0)
	{
		out += quote;
	}
	append_client_text_quoted(out, literal);
	if (quote != 0)
	{
		out += quote;
	}
}

static void append_int(std::string &out, long n)
{
	char buf[32];

	snprintf(buf, sizeof(buf), "%ld", n);
	out += buf;
}

static void append_hex(std::string &out, unsigned long n)
{
	char buf[32];

	snprintf(buf, sizeof(buf), "0x%lx", n);
	out += buf;
}

// The window that window variables describe, or NULL (none, or the extended-hints desktop).
static TarqWindow *__var_window(const exec_context_t *exc)
{
	TarqWindow *fw;

	if (exc == NULL || exc->w.fw == NULL)
	{
		return NULL;
	}
	fw = exc->w.fw;
	if (Scr.EwmhDesktop != NULL && Scr.EwmhDesktop->wins.client == fw->wins.client)
	{
		return NULL;
	}

	return fw;
}

int __eae_parse_range(const char *input, int *lower, int *upper)
{
	int n;

	*lower = 0;
	*upper = INT_MAX;
	if (*input == '*')
	{
		return (input[1] == 0) ? 0 : -1;
	}
	if (!isdigit((unsigned char)*input))
	{
		return -1;
	}
	n = sscanf(input, "%d-%d", lower, upper);
	if (n == 0)
	{
		return -1;
	}
	if (n == 1)
	{
		// "n" alone or "n-"
		const char *p = input;

		while (isdigit((unsigned char)*p))
		{
			p++;
		}
		if (*p == 0)
		{
			*upper = *lower;
		}
		else if (p[0] != '-' || p[1] != 0)
		{
			return -1;
		}
	}
	else
	{
		// "n-m": nothing may follow the second number
		const char *p = input;

		while (isdigit((unsigned char)*p))
		{
			p++;
		}
		p++;
		if (!isdigit((unsigned char)*p))
		{
			// a sign after the dash
			return -1;
		}
		while (isdigit((unsigned char)*p))
		{
			p++;
		}
		if (*p != 0)
		{
			return -1;
		}
	}
	if (*upper < *lower || *lower < 0)
	{
		return -1;
	}

	return 0;
}

// Tokens lower to upper of argument_string; -1 when input is no range.
static int __expand_range(const char *input, const char *argument_string, std::vector<std::string> &words)
{
	int lower;
	int upper;
	int i;
	const char *rest;

	if (__eae_parse_range(input, &lower, &upper) != 0)
	{
		return -1;
	}
	if (argument_string == NULL)
	{
		return 0;
	}
	// Skipping stops at the last argument: "$[2147483647-]" must not walk 2^31 empty tokens.
	rest = argument_string;
	for (i = 0; i < lower && rest != NULL; i++)
	{
		char *next;

		if (PeekToken(rest, &next) == NULL)
		{
			rest = NULL;
			break;
		}
		rest = next;
	}
	for (i = lower; rest != NULL && *rest != 0 && i <= upper; i++)
	{
		char *token;

		rest = GetNextToken(rest, &token);
		if (token == NULL)
		{
			break;
		}
		words.push_back(token);
		free(token);
	}

	return 0;
}

int expand_args_extended(const char *input, const char *argument_string, char *output)
{
	std::vector<std::string> words;
	std::string value;

	if (__expand_range(input, argument_string, words) < 0)
	{
		return -1;
	}
	for (const std::string &word : words)
	{
		if (&word != &words[0])
		{
			value += ' ';
		}
		value += word;
	}
	if (output != NULL)
	{
		memcpy(output, value.c_str(), value.size() + 1);
	}

	return (int)value.size();
}

// A colorset number for the colour variables: decimal, no sign, no leading zero, nothing after it.
static int __parse_cs_number(const char *s)
{
	long n;
	char *end;

	if (!isdigit((unsigned char)*s) || (s[0] == '0' && s[1] != 0))
	{
		return -1;
	}
	n = strtol(s, &end, 10);
	if (*end != 0 || n > INT_MAX)
	{
		return -1;
	}

	return (int)n;
}

// Splits an icon path found with SVG options (":options:path") into its two parts.
static void __split_svg_path(const char *path, std::string *file, std::string *svgopts)
{
	const char *second;

	if (path[0] == ':' && (second = strchr(path + 1, ':')) != NULL)
	{
		if (file)
		{
			*file = second + 1;
		}
		if (svgopts)
		{
			svgopts->assign(path, second - path);
		}
		return;
	}
	if (file)
	{
		*file = path;
	}
	if (svgopts)
	{
		svgopts->clear();
	}
}

// Value of an icon file variable; -1 when the window has no such file.
static int __icon_file_value(const char *name, bool want_opts, std::string &out)
{
	char *path;
	std::string file;
	std::string opts;

	if (name == NULL)
	{
		return -1;
	}
	path = PictureFindImageFile(name, NULL, R_OK);
	if (path == NULL)
	{
		if (!want_opts)
		{
			out += name;
		}
		return 0;
	}
	__split_svg_path(path, &file, &opts);
	out += want_opts ? opts : file;
	free(path);

	return 0;
}

static int __partial_var_value(int index, const char *param, std::string &out, bool *is_client_text)
{
	int cs;
	Pixel pixel = 0;
	char buf[64];

	switch (index)
	{
	case PVAR_FG_CS:
	case PVAR_BG_CS:
	case PVAR_HILIGHT_CS:
	case PVAR_SHADOW_CS:
	case PVAR_FGSH_CS:
		cs = __parse_cs_number(param);
		if (cs < 0 || cs >= MAX_COLORSETS)
		{
			return -1;
		}
		if (UseColorset(cs) < 0)
		{
			// not made (no memory, or a number the colorset store refuses)
			return -1;
		}
		switch (index)
		{
		case PVAR_FG_CS:
			pixel = Colorset[cs].fg;
			break;
		case PVAR_BG_CS:
			pixel = Colorset[cs].bg;
			break;
		case PVAR_HILIGHT_CS:
			pixel = Colorset[cs].hilite;
			break;
		case PVAR_SHADOW_CS:
			pixel = Colorset[cs].shadow;
			break;
		default:
			pixel = Colorset[cs].fgsh;
			break;
		}
		pixel_to_color_string(dpy, Pcmap, pixel, buf, False);
		out += buf;
		return 0;
	case PVAR_DESK_NAME: {
		const char *desk_name;
		int desk;
		char *end;

		if (*param == 0)
		{
			return -1;
		}
		// a desk number past the range of int names no desk: the variable stays as written
		long long wide = strtoll(param, &end, 10);
		if (*end != 0 || end == param || wide < INT_MIN || wide > INT_MAX)
		{
			return -1;
		}
		desk = (int)wide;
		// any client may name the desks (_NET_DESKTOP_NAMES)
		desk_name = GetDesktopName(desk);
		if (desk_name != NULL)
		{
			*is_client_text = true;
			out += __client_literal(desk_name);
		}
		else
		{
			out += TGettext((char *)"Desk");
			out += ' ';
			append_int(out, desk);
		}
		return 0;
	}
	case PVAR_GT:
		out += TGettext((char *)param);
		return 0;
	default:
		return -1;
	}
}

// An icon is visible when its window is iconified and the icon is not unmapped.
static bool __is_icon_visible(const TarqWindow *fw)
{
	return fw->flags.is_iconified && !fw->flags.is_icon_unmapped;
}

// Pointer position relative to w; 0 when the pointer is on another screen.
static int __query_pointer(Window w, int *x, int *y, int want_window_coords)
{
	Window jroot;
	Window jchild;
	int rx;
	int ry;
	int wx;
	int wy;
	unsigned int jmask;

	if (!TQueryPointer(dpy, w, &jroot, &jchild, &rx, &ry, &wx, &wy, &jmask))
	{
		return 0;
	}
	*x = want_window_coords ? wx : rx;
	*y = want_window_coords ? wy : ry;

	return 1;
}

// The value of one named variable appended to out; -1 when it cannot be expanded.
// Client texts (and environment values taken from them) are appended as plain literals, with
// *is_client_text set: the caller quotes them for where they stand.
static int __var_value(const char *var_name, std::string &out, bool *is_client_text, cond_rc_t *cond_rc,
	const exec_context_t *exc)
{
	int i;
	char *rest;
	TarqWindow *fw;
	rectangle r;
	int x;
	int y;

	i = GetTokenIndex(var_name, partial_function_vars, -1, &rest);
	if (i >= 0)
	{
		return __partial_var_value(i, rest, out, is_client_text);
	}
	i = GetTokenIndex(var_name, function_vars, 0, NULL);
	if (i < 0)
	{
		const char *env = getenv(var_name);

		if (env == NULL)
		{
			return -1;
		}
		if (client_env_names.count(var_name) != 0)
		{
			*is_client_text = true;
			out += __client_literal(env);
			return 0;
		}
		out += env;
		return 0;
	}
	fw = __var_window(exc);
	switch (i)
	{
	case VAR_COND_RC:
		if (cond_rc == NULL)
		{
			return -1;
		}
		append_int(out, cond_rc->rc);
		return 0;
	case VAR_DESK_N:
		append_int(out, Scr.CurrentDesk);
		return 0;
	case VAR_DESK_WIDTH:
		append_int(out, Scr.VxMax + Scr.MyDisplayWidth);
		return 0;
	case VAR_DESK_HEIGHT:
		append_int(out, Scr.VyMax + Scr.MyDisplayHeight);
		return 0;
	case VAR_DESK_PAGESX:
		append_int(out, Scr.VxMax / Scr.MyDisplayWidth + 1);
		return 0;
	case VAR_DESK_PAGESY:
		append_int(out, Scr.VyMax / Scr.MyDisplayHeight + 1);
		return 0;
	case VAR_PAGE_NX:
		append_int(out, Scr.Vx / Scr.MyDisplayWidth);
		return 0;
	case VAR_PAGE_NY:
		append_int(out, Scr.Vy / Scr.MyDisplayHeight);
		return 0;
	case VAR_VP_X:
		append_int(out, Scr.Vx);
		return 0;
	case VAR_VP_Y:
		append_int(out, Scr.Vy);
		return 0;
	case VAR_VP_WIDTH:
		append_int(out, Scr.MyDisplayWidth);
		return 0;
	case VAR_VP_HEIGHT:
		append_int(out, Scr.MyDisplayHeight);
		return 0;
	case VAR_SCREEN:
		append_int(out, (long)Scr.screen);
		return 0;
	case VAR_SCHEDULE_LAST:
		append_int(out, squeue_get_last_id());
		return 0;
	case VAR_SCHEDULE_NEXT:
		append_int(out, squeue_get_next_id());
		return 0;
	case VAR_VERSION_NUM:
		out += TARQ_VERSION;
		return 0;
	case VAR_VERSION_INFO:
		out += TARQ_VERSIONINFO;
		return 0;
	case VAR_VERSION_LINE:
		if (Tarq_VersionInfo != NULL)
		{
			out += Tarq_VersionInfo;
		}
		return 0;
	case VAR_FUNC_CONTEXT: {
		char c;

		if (exc == NULL)
		{
			return -1;
		}
		c = wcontext_wcontext_to_char((win_context_t)exc->w.wcontext);
		if (c != 0)
		{
			out += c;
		}
		return 0;
	}
	case VAR_POINTER_X:
	case VAR_POINTER_Y:
		if (!__query_pointer(Scr.Root, &x, &y, 0))
		{
			return -1;
		}
		append_int(out, (i == VAR_POINTER_X) ? x : y);
		return 0;
	default:
		break;
	}

	// every remaining variable describes the context's window
	if (fw == NULL)
	{
		return -1;
	}
	switch (i)
	{
	case VAR_CW_X:
	case VAR_CW_Y:
	case VAR_CW_WIDTH:
	case VAR_CW_HEIGHT:
		if (fw->flags.is_iconified)
		{
			return -1;
		}
		{
			size_borders b;

			// the client's rectangle inside the unshaded frame
			get_unshaded_geometry(fw, &r);
			get_window_borders(fw, &b);
			r.x += b.top_left.width;
			r.y += b.top_left.height;
			r.width -= b.total_size.width;
			r.height -= b.total_size.height;
		}
		break;
	case VAR_W_X:
	case VAR_W_Y:
	case VAR_W_WIDTH:
	case VAR_W_HEIGHT:
		if (fw->flags.is_iconified)
		{
			return -1;
		}
		get_unshaded_geometry(fw, &r);
		break;
	case VAR_I_X:
	case VAR_I_Y:
	case VAR_I_WIDTH:
	case VAR_I_HEIGHT:
		if (!get_visible_icon_geometry(fw, &r))
		{
			return -1;
		}
		break;
	case VAR_IP_X:
	case VAR_IP_Y:
	case VAR_IP_WIDTH:
	case VAR_IP_HEIGHT:
		if (!__is_icon_visible(fw) || !get_icon_picture_geometry(fw, &r))
		{
			return -1;
		}
		break;
	case VAR_IT_X:
	case VAR_IT_Y:
	case VAR_IT_WIDTH:
	case VAR_IT_HEIGHT:
		if (!__is_icon_visible(fw) || !get_icon_title_geometry(fw, &r))
		{
			return -1;
		}
		break;
	case VAR_POINTER_WX:
	case VAR_POINTER_WY:
		if (fw->flags.is_iconified || !__query_pointer(fw->wins.frame, &x, &y, 1))
		{
			return -1;
		}
		append_int(out, (i == VAR_POINTER_WX) ? x : y);
		return 0;
	case VAR_POINTER_CX:
	case VAR_POINTER_CY:
		if (fw->flags.is_iconified || fw->flags.is_window_shaded || !__query_pointer(fw->wins.client, &x, &y, 1))
		{
			return -1;
		}
		append_int(out, (i == VAR_POINTER_CX) ? x : y);
		return 0;
	case VAR_W_ID:
		append_hex(out, fw->wins.client);
		return 0;
	case VAR_W_NAME:
		*is_client_text = true;
		out += __client_literal(fw->name.name ? fw->name.name : "");
		return 0;
	case VAR_W_ICONNAME:
		*is_client_text = true;
		out += __client_literal(fw->icon_name.name ? fw->icon_name.name : "");
		return 0;
	case VAR_W_VISIBLENAME:
		*is_client_text = true;
		out += __client_literal(fw->visible_name ? fw->visible_name : "");
		return 0;
	case VAR_W_CLASS:
		*is_client_text = true;
		out += __client_literal(fw->class_.res_class ? fw->class_.res_class : "");
		return 0;
	case VAR_W_RESOURCE:
		*is_client_text = true;
		out += __client_literal(fw->class_.res_name ? fw->class_.res_name : "");
		return 0;
	case VAR_W_ICONFILE:
	case VAR_W_ICONFILE_SVGOPTS:
		return __icon_file_value(fw->icon_bitmap_file, i == VAR_W_ICONFILE_SVGOPTS, out);
	case VAR_W_MINIICONFILE:
	case VAR_W_MINIICONFILE_SVGOPTS:
		return __icon_file_value(fw->mini_pixmap_file, i == VAR_W_MINIICONFILE_SVGOPTS, out);
	case VAR_W_DESK:
		append_int(out, fw->flags.common.is_sticky_across_desks ? Scr.CurrentDesk : fw->Desk);
		return 0;
	case VAR_W_LAYER:
		append_int(out, fw->layer);
		return 0;
	default:
		return -1;
	}

	// a rectangle variable
	switch (i)
	{
	case VAR_CW_X:
	case VAR_W_X:
	case VAR_I_X:
	case VAR_IP_X:
	case VAR_IT_X:
		append_int(out, r.x);
		break;
	case VAR_CW_Y:
	case VAR_W_Y:
	case VAR_I_Y:
	case VAR_IP_Y:
	case VAR_IT_Y:
		append_int(out, r.y);
		break;
	case VAR_CW_WIDTH:
	case VAR_W_WIDTH:
	case VAR_I_WIDTH:
	case VAR_IP_WIDTH:
	case VAR_IT_WIDTH:
		append_int(out, r.width);
		break;
	default:
		append_int(out, r.height);
		break;
	}

	return 0;
}

int expand_vars_extended(const char *var_name, char *output, cond_rc_t *cond_rc, const exec_context_t *exc)
{
	std::string value;
	bool is_client_text = false;

	if (__var_value(var_name, value, &is_client_text, cond_rc, exc) < 0)
	{
		return -1;
	}
	if (is_client_text)
	{
		std::string literal;

		literal.swap(value);
		append_client_text_quoted(value, literal);
	}
	if (output != NULL)
	{
		memcpy(output, value.c_str(), value.size() + 1);
	}

	return (int)value.size();
}

// The old one-letter variables $c $n $r $d $v $w $x $y; false when the letter is none of them.  A
// client text is appended as a plain literal, with *is_client_text set.
static bool __expand_old_var(char letter, std::string &out, bool *is_client_text, const exec_context_t *exc)
{
	TarqWindow *fw = __var_window(exc);
	const char *value = NULL;

	switch (letter)
	{
	case 'c':
	case 'n':
	case 'r':
		if (fw == NULL)
		{
			out += '$';
			out += letter;
			return true;
		}
		if (letter == 'c')
		{
			tarq_msg(OLD, "expand_vars", "Use $[w.class] instead of $c");
			value = fw->class_.res_class;
		}
		else if (letter == 'n')
		{
			tarq_msg(OLD, "expand_vars", "Use $[w.name] instead of $n");
			value = fw->name.name;
		}
		else
		{
			tarq_msg(OLD, "expand_vars", "Use $[w.resource] instead of $r");
			value = fw->class_.res_name;
		}
		if (value == NULL)
		{
			out += '$';
			out += letter;
		}
		else
		{
			*is_client_text = true;
			out += __client_literal(value);
		}
		return true;
	case 'd':
		tarq_msg(OLD, "expand_vars", "Use $[desk.n] instead of $d");
		append_int(out, Scr.CurrentDesk);
		return true;
	case 'v':
		tarq_msg(OLD, "expand_vars", "Use $[version.line] instead of $v");
		if (Tarq_VersionInfo != NULL)
		{
			out += Tarq_VersionInfo;
		}
		return true;
	case 'w':
		if (fw == NULL)
		{
			out += "$w";
			return true;
		}
		tarq_msg(OLD, "expand_vars", "Use $[w.id] instead of $w");
		append_hex(out, fw->wins.client);
		return true;
	case 'x':
		tarq_msg(OLD, "expand_vars", "Use $[vp.x] instead of $x");
		append_int(out, Scr.Vx);
		return true;
	case 'y':
		tarq_msg(OLD, "expand_vars", "Use $[vp.y] instead of $y");
		append_int(out, Scr.Vy);
		return true;
	default:
		return false;
	}
}

// Variable names nest at most this deep; deeper ones stay as written.
#define MAX_EXPAND_DEPTH 100

namespace {

// One expansion: the whole input with the offset of the "]" that closes each "[" (-1 when none),
// found once, so that nested names cost no rescans.
struct expansion
{
	const char *input;
	std::vector<long> closing;
	char **arguments;
	int ismod;
	cond_rc_t *cond_rc;
	const exec_context_t *exc;
	bool is_depth_reported;
};

// A literal where the expansion stands: quoted for the line's reader at the top level, as a plain
// quoted word inside a variable name.
void append_literal_value(int depth, const std::string &literal, std::string &out)
{
	if (depth == 0)
	{
		append_client_word(out, literal);
	}
	else
	{
		append_client_text_quoted(out, literal);
	}
}

// A client literal where the expansion stands, kept among the client texts of the running lines.
void append_client_value(int depth, const std::string &literal, std::string &out)
{
	if (running_lines > 0)
	{
		running_texts += literal;
		running_texts += '\n';
	}
	append_literal_value(depth, literal, out);
}

// A word of a function's arguments where the expansion stands: as it is, or as a client literal when
// it holds client text of the running lines (a caller passed a window's name, say).
void append_argument_word(int depth, const std::string &word, std::string &out)
{
	if (holds_client_text(word.c_str()))
	{
		append_client_value(depth, word, out);
	}
	else
	{
		out += word;
	}
}

// All the arguments ($*) where the expansion stands: as written, but for each word that holds client
// text, which is a client literal (the text as written holds it quoted: only its words show it).
void append_all_arguments(int depth, const char *arguments, std::string &out)
{
	const char *p = arguments;

	if (running_texts.empty())
	{
		out += arguments;
		return;
	}
	while (*p != 0)
	{
		const char *start = SkipSpaces(p, NULL, 0);
		const char *end;
		char *token;

		out.append(p, start - p);
		if (*start == 0)
		{
			break;
		}
		p = GetNextToken(start, &token);
		// the rest begins one past the blank that ended the word
		end = (p > start && is_blank_char(p[-1])) ? p - 1 : p;
		if (token == NULL || !holds_client_text(token))
		{
			out.append(start, end - start);
		}
		else
		{
			append_client_value(depth, token, out);
		}
		free(token);
		p = end;
	}
}

void find_closing_brackets(expansion &ex, long len)
{
	std::vector<long> open;

	ex.closing.assign(len, -1);
	for (long i = 0; i < len; i++)
	{
		if (ex.input[i] == '[')
		{
			open.push_back(i);
		}
		else if (ex.input[i] == ']' && !open.empty())
		{
			ex.closing[open.back()] = i;
			open.pop_back();
		}
	}
}

// Expands input[lo, hi) into out; the range is read as if it ended in a NUL.
void expand_range_into(expansion &ex, long lo, long hi, int addto, int depth, std::string &out)
{
	const char *input = ex.input;
	auto at = [input, hi](long k) -> char { return (k < hi) ? input[k] : 0; };
	long i;

	if (at(lo) == '+' && Scr.last_added_item.type == ADDED_FUNCTION)
	{
		addto = 1;
	}
	for (i = lo; i < hi;)
	{
		char c = input[i];
		char n;
		bool is_client_text = false;

		if (c != '$')
		{
			out += c;
			i++;
			continue;
		}
		n = at(i + 1);
		if (ex.ismod && isalpha((unsigned char)n))
		{
			out += '$';
			out += n;
			i += 2;
			continue;
		}
		if (n == '$')
		{
			out += '$';
			i += 2;
			continue;
		}
		if (isdigit((unsigned char)n) || n == '*')
		{
			int index = (n == '*') ? 0 : n - '0' + 1;

			if (ex.arguments != NULL && ex.arguments[index] != NULL)
			{
				if (index == 0)
				{
					append_all_arguments(depth, ex.arguments[0], out);
				}
				else
				{
					append_argument_word(depth, ex.arguments[index], out);
				}
			}
			else if (addto)
			{
				out += '$';
				out += n;
			}
			i += 2;
			continue;
		}
		if (n == '.')
		{
			// the directory name is data: a quote, a ";" or a "$(" in it must not reach a shell as code
			append_literal_value(depth, __client_literal(get_current_read_dir()), out);
			i += 2;
			continue;
		}
		if (n == '[')
		{
			// a "]" that closes the "[" inside the whole input closes it inside this range too,
			// because the range is itself a balanced name
			long end = addto ? -1 : ex.closing[i + 1];
			std::string name;
			std::string value;
			std::vector<std::string> words;
			int rc;

			if (end < 0 || end >= hi)
			{
				out += '$';
				i++;
				continue;
			}
			if (memchr(input + i + 2, '$', end - (i + 2)) == NULL)
			{
				name.assign(input + i + 2, end - (i + 2));
			}
			else if (depth + 1 >= MAX_EXPAND_DEPTH)
			{
				if (!ex.is_depth_reported)
				{
					tarq_msg(ERR, "expand_vars", "Variables nested deeper than %d levels are not expanded",
						MAX_EXPAND_DEPTH);
					ex.is_depth_reported = true;
				}
				name.assign(input + i + 2, end - (i + 2));
			}
			else
			{
				expand_range_into(ex, i + 2, end, 0, depth + 1, name);
			}
			if (__expand_range(name.c_str(), (ex.arguments != NULL) ? ex.arguments[0] : NULL, words) == 0)
			{
				for (const std::string &word : words)
				{
					if (&word != &words[0])
					{
						out += ' ';
					}
					append_argument_word(depth, word, out);
				}
				i = end + 1;
				continue;
			}
			rc = __var_value(name.c_str(), value, &is_client_text, ex.cond_rc, ex.exc);
			if (rc < 0)
			{
				out.append(input + i, end + 1 - i);
			}
			else if (is_client_text)
			{
				append_client_value(depth, value, out);
			}
			else
			{
				out += value;
			}
			i = end + 1;
			continue;
		}
		if (n != 0)
		{
			std::string value;

			if (__expand_old_var(n, value, &is_client_text, ex.exc))
			{
				if (is_client_text)
				{
					append_client_value(depth, value, out);
				}
				else
				{
					out += value;
				}
				i += 2;
				continue;
			}
		}
		out += '$';
		i++;
	}
}

} // namespace

char *expand_vars(const char *input, char **arguments, int addto, int ismod, cond_rc_t *cond_rc,
	const exec_context_t *exc)
{
	std::string out;
	expansion ex;
	long len;

	if (input == NULL)
	{
		return NULL;
	}
	len = (long)strlen(input);
	ex.input = input;
	ex.arguments = arguments;
	ex.ismod = ismod;
	ex.cond_rc = cond_rc;
	ex.exc = exc;
	ex.is_depth_reported = false;
	find_closing_brackets(ex, len);
	out.reserve(len);
	expand_range_into(ex, 0, len, addto, 0, out);

	return safestrdup(out.c_str());
}

bool expansion_had_client_text()
{
	return !running_texts.empty();
}

size_t begin_client_text_line(const char *kept_texts)
{
	size_t mark = running_texts.size();

	running_lines++;
	if (kept_texts != NULL)
	{
		running_texts += kept_texts;
	}

	return mark;
}

void end_client_text_line(size_t mark)
{
	running_lines--;
	if (mark < running_texts.size())
	{
		running_texts.resize(mark);
	}
}

char *running_client_texts()
{
	return running_texts.empty() ? NULL : safestrdup(running_texts.c_str());
}

void note_env_origin(const char *name, bool is_client_text)
{
	if (is_client_text)
	{
		client_env_names.insert(name);
	}
	else
	{
		client_env_names.erase(name);
	}
}
