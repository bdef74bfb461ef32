// Repeat: the store of the last top-level command line and the last menu, and the Repeat command that replays the line.
#include "repeat.h"

#include <stdlib.h>

#include "Parse.h"
#include "builtin_defaults.h"
#include "expand.h"
#include "functable.h"
#include "misc.h"

namespace {

struct
{
	char *command_line;
	// the client texts of the stored line, which it keeps when it runs again
	char *client_texts;
	char *menu_name;
} last = {NULL, NULL, NULL};

int repeat_depth = 0;
// whether a Repeat inside the stored line was refused already: said once per stored line
bool is_nested_refusal_said = false;

} // namespace

int set_repeat_data(void *data, repeat_t type, const func_t *builtin)
{
	if (fTarqInStartup)
	{
		return 1;
	}
	switch (type)
	{
	case REPEAT_COMMAND:
		if (last.command_line == (char *)data)
		{
			// the stored line came back (a Repeat runs it): keep it
			return 0;
		}
		if (data == NULL || repeat_depth != 0)
		{
			return 1;
		}
		if (builtin != NULL && (builtin->flags & FUNC_DONT_REPEAT))
		{
			return 1;
		}
		free(last.command_line);
		last.command_line = (char *)data;
		is_nested_refusal_said = false;
		free(last.client_texts);
		last.client_texts = running_client_texts();
		return 0;
	case REPEAT_MENU:
	case REPEAT_POPUP:
		if (last.menu_name != (char *)data)
		{
			free(last.menu_name);
			last.menu_name = (char *)data;
		}
		return 0;
	default:
		return 1;
	}
}

void CMD_Repeat(F_CMD_ARGS)
{
	static const char *const optlist[] = {"command", NULL};
	int index;

	if (repeat_depth != 0)
	{
		// the repeated line runs Repeat again (itself, through All or a function): replayed, each pass would
		// replay the line once more per window, until the depth limit
		if (!is_nested_refusal_said)
		{
			tarq_msg(WARN, "Repeat", "Repeat: a Repeat run by the repeated line does nothing: %s",
				last.command_line != NULL ? last.command_line : "");
			is_nested_refusal_said = true;
		}
		return;
	}
	repeat_depth++;
	// "command" is the only kind that is replayed, with or without the keyword
	GetNextTokenIndex(action, optlist, 0, &index);
	if (last.command_line != NULL)
	{
		size_t mark = begin_client_text_line(last.client_texts);

		execute_function(cond_rc, exc, last.command_line, FUNC_DONT_EXPAND_COMMAND);
		end_client_text_line(mark);
	}
	repeat_depth--;
}
