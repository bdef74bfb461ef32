// Form module: running button and timeout commands, and the substitution of item values into them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xutil.h>

#include "TarqForm.h"

namespace {

// The longest command frame the window manager accepts.
const size_t MAX_COMMAND_LENGTH = 1000;

Item *item_named(const std::string &name)
{
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if (it->name == name)
		{
			return it;
		}
	}
	return nullptr;
}

const char *expand(std::string &out, const char *sp, char end);

// Expands a conditional text into out when keep is set; the position after it either way.
const char *conditional(std::string &out, const char *sp, bool keep)
{
	size_t mark = out.size();
	sp = expand(out, sp, ')');
	if (!keep)
	{
		out.resize(mark);
	}
	return sp;
}

void selection_values(std::string &out, Item *sel)
{
	bool first = true;
	for (Item *ch : sel->choices)
	{
		if (ch->on)
		{
			if (!first)
			{
				out += ' ';
			}
			out += ch->value;
			first = false;
		}
	}
}

// Expands sp into out up to the character end (or the end of the text, as if end stood there);
// returns the position after the end character.
const char *expand(std::string &out, const char *sp, char end)
{
	while (*sp && *sp != end)
	{
		if (sp[0] == '$' && sp[1] == '(')
		{
			sp += 2;
			std::string name;
			while (*sp && *sp != ')' && *sp != '?' && *sp != '!')
			{
				if (isspace((unsigned char)*sp))
				{
					sp++;
					continue;
				}
				if (*sp == '\\' && sp[1])
				{
					name += *sp++;
				}
				name += *sp++;
			}
			char term = *sp;
			if (term)
			{
				sp++;
			}
			bool cond = term == '?' || term == '!';
			Item *it = item_named(name);
			int kind = it ? it->type : 0;
			if (kind == I_INPUT)
			{
				if (cond)
				{
					sp = conditional(out, sp, (term == '?') == !it->value.empty());
				}
				else
				{
					out += it->value;
				}
			}
			else if (kind == I_CHOICE)
			{
				if (cond)
				{
					sp = conditional(out, sp, (term == '?') == (it->on != 0));
				}
				else
				{
					out += it->value;
				}
			}
			else if (kind == I_SELECT)
			{
				if (cond)
				{
					sp = conditional(out, sp, false);
				}
				selection_values(out, it);
			}
			continue;
		}
		if (sp[0] == '\\' && sp[1] == ')')
		{
			out += ')';
			sp += 2;
			continue;
		}
		out += *sp++;
	}
	return *sp ? sp + 1 : sp;
}

void end_form()
{
	StopTimer();
	if (cur_form.grab_server && dpy != nullptr)
	{
		XUngrabServer(dpy);
	}
	SendQuitNotification(Channel);
}

void withdraw_form()
{
	if (dpy != nullptr && cur_form.frame)
	{
		XWithdrawWindow(dpy, cur_form.frame, screen);
		XFlush(dpy);
	}
}

} // namespace

std::string ParseCommand(const char *text)
{
	std::string out;
	expand(out, text, '\0');
	return out;
}

void RunCommandLine(const std::string &line)
{
	if (!line.empty() && line[0] == '!')
	{
		fflush(stdout);
		fflush(stderr);
		int rc = system(line.c_str() + 1);
		(void)rc;
		return;
	}
	if (line.size() > MAX_COMMAND_LENGTH)
	{
		// The window manager drops a module for a longer frame: refuse it whole.
		char msg[120];
		snprintf(msg, sizeof(msg), "command of %zu bytes not sent, the limit is %zu", line.size(),
			MAX_COMMAND_LENGTH);
		fprintf(stderr, "%s: %s\n", MyName, msg);
		ShowMessage(msg);
		return;
	}
	SendText(Channel, line.c_str(), ref);
}

void DoCommand(Item *button)
{
	if (button->key == IB_QUIT)
	{
		withdraw_form();
	}
	bool refused = false;
	for (const std::string &cmd : button->commands)
	{
		std::string line = ParseCommand(cmd.c_str());
		refused = refused || (line.size() > MAX_COMMAND_LENGTH && line[0] != '!');
		RunCommandLine(line);
	}
	// A refused command leaves its report in the Message item.
	if (!refused)
	{
		BlankMessage();
	}
	if (button->key == IB_QUIT)
	{
		end_form();
		return;
	}
	if (button->key == IB_RESTART)
	{
		Restart();
		for (Item *it = root_item_ptr; it; it = it->next)
		{
			if (it->type == I_INPUT && it->win && dpy != nullptr)
			{
				XClearWindow(dpy, it->win);
				RedrawItem(it, 0, nullptr);
			}
			else if (it->type == I_CHOICE)
			{
				RedrawItem(it, 0, nullptr);
			}
		}
	}
}

void TimeoutExpired()
{
	withdraw_form();
	if (timer != nullptr)
	{
		RunCommandLine(ParseCommand(timer->command.c_str()));
	}
	BlankMessage();
	end_form();
}
