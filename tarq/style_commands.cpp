// Style commands: Style, WindowStyle, FocusStyle, DestroyStyle and DestroyWindowStyle, the option loop and the style listing.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Parse.h"
#include "safemalloc.h"

#include "focus_policy.h"
#include "functable.h"
#include "misc.h"
#include "screen.h"
#include "style.h"

namespace {

// Runs the style commands: each builds a window_style from the command line or an id to destroy.
// __style_command creates a zeroed entry, fills its id from a name pattern or the window in the
// context, and lets parse_and_set_window_style feed the options one at a time to
// style_parse_one_style_option. The finished entry is then merged into the last one in the list or
// appended, and Scr.flags.do_need_window_update asks for the windows to be updated.
const char loop_name[] = "style_parse_and_set_window_style";

bool is_blank(char c)
{
	return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

void parse_and_set_window_style(char *action, char *prefix, window_style *ps)
{
	// Kept across the options of one command, so that IconGrid and IconFill apply to the box of
	// the preceding IconBox.
	icon_boxes *cur_ib = nullptr;

	while (action != nullptr && is_blank(*action))
	{
		action++;
	}
	while (action != nullptr && *action != 0 && *action != '\n')
	{
		char *option = nullptr;
		char *rest = nullptr;

		while (is_blank(*action))
		{
			action++;
		}
		action = GetNextFullOption(action, &option);
		char *peeked = PeekToken(option, &rest);

		if (peeked == nullptr)
		{
			// An empty option ends the list.
			free(option);
			break;
		}
		// The tokeniser's buffer is reused by the option's own argument parsing.
		char *token = safestrdup(peeked);

		// A bad option is reported and the loop goes on, so the remaining options still take
		// effect.
		if (!style_parse_one_style_option(token, rest, &rest, prefix, ps, &cur_ib))
		{
			tarq_msg(ERR, loop_name, "Bad style option: %s", option);
		}
		else if (rest != nullptr)
		{
			// Blanks and a newline left behind by an option do not count as an unconsumed
			// argument.
			while (is_blank(*rest) || *rest == '\n')
			{
				rest++;
			}
			if (*rest != 0)
			{
				tarq_msg(WARN, loop_name, "Unconsumed argument in %s: %s", option, rest);
			}
		}
		free(token);
		// rest starts out pointing into option, so option has to live until the messages above are
		// done.
		free(option);
	}
}

void __style_command(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, char *prefix, int is_window_style)
{
	window_style *ps = (window_style *)safecalloc(1, sizeof(window_style));
	char *line = action;

	(void)cond_rc;
	fpol_init_default_fp(&ps->flags.common.s.focus_policy);
	ps->has_style_changed = 1;
	Scr.flags.do_need_window_update = 1;
	ps->flags.capture_honors_starts_on_page = 1;
	if (is_window_style)
	{
		if (exc == nullptr || exc->w.fw == nullptr)
		{
			// Nothing hangs on ps yet, so freeing the struct is enough. Further down, once id.name
			// is set, free_style has to run first.
			free(ps);
			return;
		}
		ps->id.window_id = exc->w.fw->wins.client;
		ps->id.flags.has_window_id = 1;
		ps->id.name = safestrdup("");
	}
	else
	{
		char *name = nullptr;

		line = GetNextToken(action, &name);
		if (name == nullptr)
		{
			const char *command = (prefix != nullptr) ? "FocusStyle" : "Style";
			tarq_msg(ERR, command, "%s: no window name pattern given", command);
			free(ps);
			return;
		}
		// ps takes over the string that GetNextToken returned, so it is not freed here.
		ps->id.name = name;
		ps->id.flags.has_name = 1;
	}
	if (line == nullptr)
	{
		free_style(ps);
		free(ps);
		return;
	}
	parse_and_set_window_style(line, prefix, ps);

	if (ps->id.flags.has_name && strcmp(ps->id.name, "*") == 0 && ps->flags.has_icon)
	{
		// The icon for every window is the default icon, not a style option.
		free(Scr.DefaultIcon);
		// Ownership of the string moves to Scr. Without clearing icon_name, freeing ps after a
		// merge would leave Scr.DefaultIcon pointing at freed memory.
		Scr.DefaultIcon = ps->icon_name;
		ps->icon_name = nullptr;
		ps->flags.has_icon = 0;
		ps->flag_mask.has_icon = 0;
		// The change mark stays although the option is withdrawn, so that windows still get their
		// icon requests.
		ps->change_mask.has_icon = 1;
	}

	window_style *last = style_list_last();

	// Just the last entry is a candidate for merging, which keeps options in the order in which
	// the commands came.
	if (last != nullptr && styles_have_same_id(last, ps))
	{
		merge_styles(last, ps, 1);
		free_style(ps);
		free(ps);
	}
	else
	{
		// The list now holds ps, so unlike in the merge branch it must not be freed.
		add_style_to_list(ps);
		cleanup_style_defaults(ps);
	}
}

void CMD_Style(F_CMD_ARGS)
{
	__style_command(cond_rc, exc, action, nullptr, 0);
}

void CMD_WindowStyle(F_CMD_ARGS)
{
	__style_command(cond_rc, exc, action, nullptr, 1);
}

void CMD_FocusStyle(F_CMD_ARGS)
{
	// Makes the option parser put FP before each option that does not already start with it, so
	// Lenient is read as FPLenient.
	char prefix[] = "FP";

	__style_command(cond_rc, exc, action, prefix, 0);
}

void CMD_DestroyStyle(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	// Points at the tokeniser's own buffer, so it is used at once and not freed.
	char *name = PeekToken(action, nullptr);

	if (name == nullptr)
	{
		return;
	}
	style_id_t s_id;

	memset(&s_id, 0, sizeof(s_id));
	s_id.name = name;
	s_id.flags.has_name = 1;
	style_destroy_style(s_id);
}

void CMD_DestroyWindowStyle(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)action;
	if (exc == nullptr || exc->w.fw == nullptr)
	{
		return;
	}
	style_id_t s_id;

	memset(&s_id, 0, sizeof(s_id));
	s_id.window_id = exc->w.fw->wins.client;
	s_id.flags.has_window_id = 1;
	style_destroy_style(s_id);
}

// With verbose 0 just the totals are printed, 1 adds names or window ids, and 2 or more adds the
// texts. The sums are the same at each level.
void print_styles(int verbose)
{
	int count = 0;
	int mem = 0;

	fprintf(stderr, "Info on tarq Styles:\n");
	if (verbose)
	{
		fprintf(stderr, "  List of Styles Names:\n");
	}
	for (window_style *s = style_list_first(); s != nullptr; s = s->next)
	{
		count++;
		if (s->id.flags.has_name)
		{
			mem += (int)strlen(s->id.name);
			if (verbose)
			{
				fprintf(stderr, "    * %s\n", s->id.name);
			}
		}
		else
		{
			mem++;
			if (verbose)
			{
				fprintf(stderr, "    * 0x%lx\n", (unsigned long)s->id.window_id);
			}
		}
		const struct
		{
			const char *label;
			const char *text;
		} texts[] = {
			{"Back Color", s->back_color_name},
			{"Fore Color", s->fore_color_name},
			{"Back Color hi", s->back_color_name_hi},
			{"Fore Color hi", s->fore_color_name_hi},
			{"Decor", s->decor_name},
			{"Window Font", s->window_font},
			{"Icon Font", s->icon_font},
			{"Icon Name", s->icon_name},
			{"MiniIcon Name", s->mini_icon_name},
		};
		for (const auto &t : texts)
		{
			if (t.text == nullptr)
			{
				continue;
			}
			mem += (int)strlen(t.text);
			if (verbose > 1)
			{
				fprintf(stderr, "        %s: %s\n", t.label, t.text);
			}
		}
		if (s->icon_boxes != nullptr)
		{
			mem += (int)sizeof(icon_boxes);
		}
	}
	fprintf(stderr, "  Number of styles: %d, Memory Used: %d bits\n", count,
		mem + count * (int)sizeof(window_style));
}
