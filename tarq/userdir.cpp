// The user directory: TARQ_USERDIR or $HOME/.tarq, created private to the user when missing, exported to modules.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "safemalloc.h"
#include "envvar.h"
#include "misc.h"
#include "userdir.h"

char *tarq_userdir = nullptr;

const char *init_user_dir(const char *home_dir)
{
	const char *env = getenv("TARQ_USERDIR");
	// The string belongs to this module and is replaced on each call, so a pointer returned by an
	// earlier call must not be used afterwards.
	free(tarq_userdir);
	if (env != nullptr)
	{
		tarq_userdir = safestrdup(env);
	}
	else
	{
		std::string dir = std::string(home_dir ? home_dir : "/") + "/.tarq";
		tarq_userdir = safestrdup(dir.c_str());
		std::string assignment = "TARQ_USERDIR=" + dir;
		tlib_putenv("TARQ_USERDIR", assignment.c_str());
	}
	struct stat st;
	if (stat(tarq_userdir, &st) != 0)
	{
		// mkdir creates only the last part of the path. If it fails, the access check below
		// reports the directory.
		mkdir(tarq_userdir, 0700);
	}
	if (access(tarq_userdir, W_OK) != 0)
	{
		tarq_msg(ERR, "main", "No write permissions in `%s/'.\n", tarq_userdir);
	}
	return tarq_userdir;
}
