// Search paths, environment and message commands: ImagePath and its obsolete forms, LocalePath, ModulePath, SetEnv, UnsetEnv, PropertyChange and PrintInfo.
#include "paths_env.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "Strings.h"
#include "TGettext.h"
#include "bindings.h"
#include "Tlocale.h"
#include "envvar.h"
#include "expand.h"
#include "functable.h"
#include "misc.h"
#include "module_packets.h"
#include "safemalloc.h"
#include "screen.h"
#include "style.h"
#include "tarqsys.h"

char *ModulePath = (char *)TARQ_MODULEDIR_DEFAULT;

namespace {

// Longest text a PropertyChange notice carries.
constexpr size_t max_property_text = 255;

void print_colors(int verbose)
{
	PicturePrintColorInfo(verbose);
}

void print_locale(int verbose)
{
	TlocalePrintLocaleInfo(dpy, verbose);
}

void print_nls(int verbose)
{
	TGettextPrintLocalePath(verbose);
}

void print_image_cache(int verbose)
{
	PicturePrintImageCache(verbose);
}

void print_binding_list(int verbose)
{
	(void)verbose;
	print_bindings();
}

// The subjects of PrintInfo; every listing goes to standard error.
const struct
{
	const char *subject;
	void (*print)(int verbose);
} print_info_subjects[] = {
	{"Colors", print_colors},
	{"Locale", print_locale},
	{"NLS", print_nls},
	{"style", print_styles},
	{"ImageCache", print_image_cache},
	{"Bindings", print_binding_list},
};

// Reads one unsigned long token; false (and nothing consumed) when the next token is missing or no number.
bool get_ulong(char **paction, unsigned long *value)
{
	char *rest;
	char *token = PeekToken(*paction, &rest);
	int n = 0;

	if (token == NULL || sscanf(token, "%lu%n", value, &n) != 1 || token[n] != 0)
	{
		return false;
	}
	*paction = rest;

	return true;
}

// A path command's refusal of a path that would be too long; the old path stays.
void refuse_long_path(const char *command)
{
	tarq_msg(ERR, command, "%s: the path would be longer than %d bytes; it stays as it was", command,
		MAX_SEARCH_PATH_LENGTH);
}

} // namespace

// The current path follows as it is: expanded again, a '+' that it holds would take in the whole path once more
// at every command.
void obsolete_imagepaths(const char *command, const char *pre_path)
{
	if (!PicturePrependImagePath(pre_path))
	{
		refuse_long_path(command);
	}
}

void CMD_ImagePath(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	if (!PictureSetImagePath(action))
	{
		refuse_long_path("ImagePath");
	}
}

void CMD_IconPath(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	tarq_msg(ERR, "iconPath_function", "IconPath is deprecated since 2.3.0; use ImagePath instead.");
	obsolete_imagepaths("IconPath", action);
}

void CMD_PixmapPath(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	tarq_msg(ERR, "pixmapPath_function", "PixmapPath is deprecated since 2.3.0; use ImagePath instead.");
	obsolete_imagepaths("PixmapPath", action);
}

void CMD_LocalePath(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	TGettextSetLocalePath(action);
}

void CMD_ModulePath(F_CMD_ARGS)
{
	static int need_to_free = 0;

	(void)cond_rc;
	(void)exc;
	if (!setPath(&ModulePath, action, need_to_free))
	{
		refuse_long_path("ModulePath");
		return;
	}
	need_to_free = 1;
}

void CMD_SetEnv(F_CMD_ARGS)
{
	char *name = NULL;
	char *value = NULL;
	std::string env;

	(void)cond_rc;
	(void)exc;
	action = GetNextToken(action, &name);
	if (name == NULL)
	{
		tarq_msg(ERR, "SetEnv", "SetEnv: no variable name given");
		return;
	}
	GetNextToken(action, &value);
	env = std::string(name) + "=" + ((value != NULL) ? value : "");
	// tlib_putenv keeps a copy of its own, valid for the rest of the process
	tlib_putenv(name, env.c_str());
	note_env_origin(name, expansion_had_client_text());
	free(name);
	free(value);
}

void CMD_UnsetEnv(F_CMD_ARGS)
{
	char *name = NULL;

	(void)cond_rc;
	(void)exc;
	GetNextToken(action, &name);
	if (name == NULL)
	{
		tarq_msg(ERR, "UnsetEnv", "UnsetEnv: no variable name given");
		return;
	}
	tlib_unsetenv(name);
	note_env_origin(name, false);
	free(name);
}

void CMD_PropertyChange(F_CMD_ARGS)
{
	unsigned long kind;
	unsigned long value = 0;
	unsigned long window = 0;
	std::string text;

	(void)cond_rc;
	(void)exc;
	if (action == NULL || !get_ulong(&action, &kind))
	{
		return;
	}
	if (get_ulong(&action, &value) && get_ulong(&action, &window))
	{
		text = SkipSpaces(action, NULL, 0);
		if (text.size() > max_property_text)
		{
			text.resize(max_property_text);
		}
	}
	BroadcastPropertyChange((long)kind, (long)value, (long)window, text.c_str());
}

void CMD_PrintInfo(F_CMD_ARGS)
{
	char *subject = NULL;
	char *rest;
	int verbose = 0;

	(void)cond_rc;
	(void)exc;
	rest = GetNextToken(action, &subject);
	if (GetIntegerArguments(rest, NULL, &verbose, 1) != 1)
	{
		verbose = 0;
	}
	if (subject != NULL)
	{
		for (const auto &row : print_info_subjects)
		{
			if (StrEquals(subject, row.subject))
			{
				row.print(verbose);
				free(subject);
				return;
			}
		}
	}
	tarq_msg(ERR, "PrintInfo", "Unknown subject '%s'", (action != NULL) ? action : "");
	free(subject);
}
