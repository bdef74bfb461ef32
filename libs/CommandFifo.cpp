// The default path stem of the command server's FIFOs and the client's lock, with the check that nobody else owns the place.
#include "CommandFifo.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "safemalloc.h"

namespace {

// The host name as the system reports it, at most 31 characters.
std::string host_name()
{
	char buf[32] = "";
	gethostname(buf, sizeof(buf));
	buf[31] = '\0';
	return buf;
}

// A file of the stem that another user could have planted or redirected.
bool is_unsafe(const std::string &path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
	{
		return errno != ENOENT;
	}
	return st.st_uid != geteuid() || st.st_nlink > 1 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode);
}

} // namespace

char *fifos_get_default_name(void)
{
	const char *env = getenv("DISPLAY");
	std::string display = env && *env ? env : ":0.0";
	if (display.rfind("unix:", 0) == 0)
	{
		display.erase(0, 4);
	}
	bool add_screen = true;
	size_t dot = display.rfind('.');
	if (dot != std::string::npos)
	{
		if (dot + 1 == display.size())
		{
			display.erase(dot);
		}
		else if (isdigit((unsigned char)display[dot + 1]))
		{
			add_screen = false;
		}
	}
	struct stat st;
	std::string dir = stat("/var/tmp", &st) == 0 && S_ISDIR(st.st_mode) ? "/var/tmp" : "/tmp";
	std::string file = "/TarqCommand-";
	if (display.empty() || display[0] == ':')
	{
		file += host_name();
	}
	file += display;
	if (add_screen)
	{
		file += ".0";
	}
	std::string stem = dir + file;
	// Every one of the three names is looked at: a safe lock does not vouch for the FIFOs.
	bool usable = true;
	for (const char *suffix : {"R", "C", "M"})
	{
		if (is_unsafe(stem + suffix))
		{
			usable = false;
		}
	}
	if (!usable)
	{
		const char *userdir = getenv("TARQ_USERDIR");
		if (userdir == nullptr)
		{
			return nullptr;
		}
		stem = userdir + file;
	}
	return safestrdup(stem.c_str());
}
