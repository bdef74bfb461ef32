// Test helpers of the console tests: file waits on inotify, file reading, a raw console socket client.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace contest {

inline std::string module_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqConsole";
}

inline std::string slurp(const std::string &path)
{
	std::ifstream f(path);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

inline bool exists(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

// Waits until the file at path exists (present) or is gone (!present), watching its directory.
inline bool wait_file(const std::string &path, bool present = true, int timeout_ms = 10000)
{
	std::string dir = path.substr(0, path.rfind('/'));
	int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE);
	auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	bool ok;
	while (!(ok = exists(path) == present) && std::chrono::steady_clock::now() < end)
	{
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, 100);
		char buf[4096];
		while (read(fd, buf, sizeof(buf)) > 0)
		{
		}
	}
	close(fd);
	return ok;
}

// A connection to the console socket at path; -1 when connecting fails.
inline int connect_console(const std::string &path)
{
	int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	struct sockaddr_un a = {};
	a.sun_family = AF_UNIX;
	snprintf(a.sun_path, sizeof(a.sun_path), "%s", path.c_str());
	if (connect(s, (struct sockaddr *)&a, sizeof(a)) != 0)
	{
		close(s);
		return -1;
	}
	return s;
}

// Reads from s until the text read so far ends with tail (or n bytes came when n > 0); what came.
inline std::string read_until(int s, const std::string &tail, size_t n = 0, int timeout_ms = 5000)
{
	std::string got;
	for (;;)
	{
		if ((n > 0 && got.size() >= n) ||
			(n == 0 && got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0))
		{
			return got;
		}
		struct pollfd p = {s, POLLIN, 0};
		if (poll(&p, 1, timeout_ms) <= 0)
		{
			return got;
		}
		char buf[4096];
		ssize_t r = read(s, buf, n > 0 ? std::min(sizeof(buf), n - got.size()) : 1);
		if (r <= 0)
		{
			return got;
		}
		got.append(buf, (size_t)r);
	}
}

} // namespace contest
