// Module configuration store: '*' lines stored in definition order, live lines to modules that ask for them, the Send_ConfigInfo answer and DestroyModuleConfig.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "bindings.h"
#include "safemalloc.h"
#include "Parse.h"
#include "Strings.h"
#include "wild.h"
#include "TScreen.h"
#include "PictureBase.h"
#include "misc.h"
#include "moduleconfig.h"
#include "module_packets.h"
#include "module_delivery.h"
#include "Colorset.h"

// Keeps module configuration lines in a singly linked list and sends them to modules as
// M_CONFIG_INFO text packets. A new line goes through ModuleConfig, which appends it and at once
// offers it to the running modules that want live lines. A module that sends a request gets the
// built-in settings first, then the stored lines that pass its filter, then an end packet. Live
// sending and the answer share one filter, SendConfigToModule, and removal edits the same list,
// whose order is the order of definition.
moduleInfoList *modlistroot = nullptr;

namespace {

void remove_trailing_newline(char *s)
{
	size_t len = strlen(s);
	if (len > 0 && s[len - 1] == '\n')
	{
		s[len - 1] = '\0';
	}
}

bool is_blank(char c)
{
	return c == ' ' || c == '\t';
}

void send_config_line(tmodule *module, const char *line)
{
	SendName(module, M_CONFIG_INFO, 0, 0, 0, line);
}

} // namespace

// The list owns the entry and its text, both heap blocks that CMD_DestroyModuleConfig releases
// with free. For example, "*Foo: Bar 1" is stored as "*FooBar 1" with alias_len 4, which counts
// the '*'. A line without the colon form keeps alias_len 0, meaning that the end of its alias is
// not known.
moduleInfoList *AddToModList(char *tline)
{
	moduleInfoList *entry = (moduleInfoList *)safemalloc(sizeof(moduleInfoList));
	entry->next = nullptr;
	entry->alias_len = 0;
	char *alias_end = (tline[0] == '*') ? skipModuleAliasToken(tline + 1) : nullptr;
	if (alias_end != nullptr && *alias_end == ':')
	{
		// "*alias: rest" is stored as "*aliasrest".
		const char *rest = alias_end + 1;
		while (is_blank(*rest))
		{
			rest++;
		}
		std::string line(tline, (size_t)(alias_end - tline));
		line += rest;
		entry->alias_len = (unsigned char)(alias_end - tline);
		entry->data = safestrdup(line.c_str());
	}
	else
	{
		entry->data = safestrdup(tline);
	}
	remove_trailing_newline(entry->data);

	// Walking the links rather than the entries lets an empty list and a filled one be handled
	// alike.
	moduleInfoList **tail = &modlistroot;
	while (*tail != nullptr)
	{
		tail = &(*tail)->next;
	}
	*tail = entry;
	return entry;
}

// A match_len of 0 means the whole of match. The comparison ignores case and covers a prefix only,
// so "*Foo" also lets through a plain "*FooBar 1". A colon line must have exactly that alias
// length: "*FooBar: 1" has alias_len 7, not 4, and is held back.
void SendConfigToModule(tmodule *module, const moduleInfoList *entry, const char *match, int match_len)
{
	if (match != nullptr)
	{
		int len = match_len ? match_len : (int)strlen(match);
		if (entry->alias_len > 0 && entry->alias_len != len)
		{
			return;
		}
		if (strncasecmp(entry->data, match, (size_t)len) != 0)
		{
			return;
		}
	}
	send_config_line(module, entry->data);
}

void ModuleConfig(char *action)
{
	remove_trailing_newline(action);
	moduleInfoList *entry = AddToModList(action);
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		if ((module->xPipeMask.m1 & M_SENDCONFIG) == 0)
		{
			continue;
		}
		// The alias takes precedence, so a module started under one is sent the lines written for
		// the alias, not those for its name.
		const char *name = module->xalias ? module->xalias : module->xname;
		std::string prefix = std::string("*") + (name ? name : "");
		SendConfigToModule(module, entry, prefix.c_str(), 0);
	}
}

void send_desktop_geometry(tmodule *module)
{
	char msg[100];
	// The size counts pages, not pixels: with VxMax 3840 and a display width of 1920 the first
	// number is 3.
	snprintf(msg, sizeof(msg), "DesktopSize %d %d\n", Scr.VxMax / Scr.MyDisplayWidth + 1,
		Scr.VyMax / Scr.MyDisplayHeight + 1);
	send_config_line(module, msg);
}

void send_image_path(tmodule *module)
{
	const char *path = PictureGetImagePath();
	if (path != nullptr && *path != '\0')
	{
		std::string msg = std::string("ImagePath ") + path + "\n";
		send_config_line(module, msg.c_str());
	}
}

void send_color_limit(tmodule *module)
{
	// Modules read the colour limit from the environment.
	(void)module;
}

void send_xinerama_state(tmodule *module)
{
	send_config_line(module, TScreenGetConfiguration());
}

void send_colorsets(tmodule *module)
{
	for (int n = 0; n < nColorsets; n++)
	{
		send_config_line(module, DumpColorset(n, colorset_get(n)));
	}
}

void send_click_time(tmodule *module)
{
	char msg[64];
	// The stored click time may be negative; modules get its magnitude.
	snprintf(msg, sizeof(msg), "ClickTime %d\n", abs(Scr.ClickTime));
	send_config_line(module, msg);
}

void send_move_threshold(tmodule *module)
{
	char msg[64];
	snprintf(msg, sizeof(msg), "MoveThreshold %d\n", Scr.MoveThreshold);
	send_config_line(module, msg);
}

void send_desktop_names(tmodule *module)
{
	// The first node of the list is skipped and its name is never sent.
	for (DesktopsInfo *d = Scr.Desktops ? Scr.Desktops->next : nullptr; d != nullptr; d = d->next)
	{
		if (d->name == nullptr)
		{
			continue;
		}
		std::string msg = "DesktopName " + std::to_string(d->desk) + " " + d->name;
		send_config_line(module, msg.c_str());
	}
}

void send_ignore_modifiers(tmodule *module)
{
	char msg[64];
	snprintf(msg, sizeof(msg), "IgnoreModifiers %d\n", GetUnusedModifiers());
	send_config_line(module, msg);
}

void CMD_Send_ConfigInfo(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	tmodule *mod = exc ? exc->m.module : nullptr;
	if (mod == nullptr)
	{
		return;
	}
	send_desktop_geometry(mod);
	send_image_path(mod);
	send_color_limit(mod);
	send_xinerama_state(mod);
	send_colorsets(mod);
	send_click_time(mod);
	send_move_threshold(mod);
	// Without a token match stays null, and every stored line is sent.
	char *token = PeekToken(action, nullptr);
	char *match = token ? safestrdup(token) : nullptr;
	int match_len = match ? (int)strlen(match) : 0;
	for (moduleInfoList *entry = modlistroot; entry != nullptr; entry = entry->next)
	{
		SendConfigToModule(mod, entry, match, match_len);
	}
	free(match);
	send_desktop_names(mod);
	send_ignore_modifiers(mod);
	// Must stay last, as it marks the end of the answer.
	SendPacket(mod, M_END_CONFIG_INFO, 0);
}

void CMD_DestroyModuleConfig(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	(void)exc;
	if (action == nullptr)
	{
		return;
	}
	while (isspace((unsigned char)*action))
	{
		action++;
	}
	char *pattern = nullptr;
	int pattern_alias_len = 0;
	char *alias_end = skipModuleAliasToken(action);
	if (alias_end != nullptr && *alias_end == ':')
	{
		char *rest = alias_end + 1;
		while (is_blank(*rest))
		{
			rest++;
		}
		char *token = nullptr;
		GetNextToken(rest, &token);
		if (token == nullptr)
		{
			return;
		}
		std::string joined(action, (size_t)(alias_end - action));
		joined += token;
		free(token);
		pattern = stripcpy(joined.c_str());
		// The extra one stands for the '*' that alias_len counts but the pattern lacks: "Foo: Ba*"
		// gives the pattern "FooBa*" and length 4.
		pattern_alias_len = (int)(alias_end - action) + 1;
	}
	else
	{
		GetNextToken(action, &pattern);
		if (pattern == nullptr)
		{
			return;
		}
	}

	moduleInfoList **link = &modlistroot;
	while (*link != nullptr)
	{
		moduleInfoList *entry = *link;
		bool is_removed = false;
		// Alias lengths are compared only when both sides used the colon form; otherwise the
		// wildcard match alone decides.
		if (!(pattern_alias_len != 0 && entry->alias_len != 0 && entry->alias_len != pattern_alias_len))
		{
			char *token = nullptr;
			// Only the first word of the line, less its '*', is matched, so values play no part.
			GetNextToken(entry->data, &token);
			if (token != nullptr)
			{
				const char *name = (token[0] == '*') ? token + 1 : token;
				is_removed = matchWildcards(pattern, name) != 0;
				free(token);
			}
		}
		if (is_removed)
		{
			*link = entry->next;
			free(entry->data);
			free(entry);
		}
		else
		{
			// The link moves on only when the entry stays; after a removal it already points to
			// the next one.
			link = &entry->next;
		}
	}
	free(pattern);
}
