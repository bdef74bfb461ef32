// Helpers of the command server and client tests: running a program with captured output, waiting for a file, relay records.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cmdtest {

inline std::string server_path()
{
	return std::string(TARQ_BUILD_DIR) + "/modules/TarqCommandS";
}

inline std::string client_path()
{
	return std::string(TARQ_BUILD_DIR) + "/bin/TarqCommand";
}

inline std::string slurp(const std::string &path)
{
	std::ifstream f(path);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

struct Result
{
	int status = -1; // exit status, -1 when it did not exit normally
	std::string out;
	std::string err;
};

// Runs a program with the arguments, standard input from stdin_path, and extra environment; waits for its end.
inline Result run(const std::string &dir, const std::vector<std::string> &args,
	const std::map<std::string, std::string> &env = {}, const std::string &stdin_path = "/dev/null")
{
	std::string out = dir + "/run.out";
	std::string err = dir + "/run.err";
	pid_t pid = fork();
	if (pid == 0)
	{
		int in = open(stdin_path.c_str(), O_RDONLY);
		int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(in, 0);
		dup2(o, 1);
		dup2(e, 2);
		for (const auto &kv : env)
		{
			if (kv.second == "(unset)")
			{
				unsetenv(kv.first.c_str());
			}
			else
			{
				setenv(kv.first.c_str(), kv.second.c_str(), 1);
			}
		}
		std::vector<char *> argv;
		for (const std::string &a : args)
		{
			argv.push_back(const_cast<char *>(a.c_str()));
		}
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	Result r;
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.out = slurp(out);
	r.err = slurp(err);
	return r;
}

// Waits until path exists and, when text is given, holds it (inotify on its directory); false after timeout_ms.
inline bool wait_for_file(const std::string &path, int timeout_ms = 10000, const std::string &text = "")
{
	std::string dir = path.substr(0, path.rfind('/'));
	int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY);
	auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	auto there = [&] {
		struct stat st;
		return lstat(path.c_str(), &st) == 0 && (text.empty() || slurp(path).find(text) != std::string::npos);
	};
	bool found;
	while (!(found = there()) && std::chrono::steady_clock::now() < end)
	{
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, 100);
		char buf[4096];
		while (read(fd, buf, sizeof(buf)) > 0)
		{
		}
	}
	close(fd);
	return found;
}

// One relay record: type word, length word, body bytes.
struct Record
{
	unsigned long type;
	std::string body;
};

inline std::string record_bytes(unsigned long type, const std::string &body)
{
	std::string out(16, '\0');
	unsigned long len = body.size();
	memcpy(&out[0], &type, 8);
	memcpy(&out[8], &len, 8);
	return out + body;
}

// Body of a text record: three window words and the text with its NUL.
inline std::string text_body(const std::string &text, unsigned long w0 = 0)
{
	std::string out(24, '\0');
	memcpy(&out[0], &w0, 8);
	return out + text + std::string(1, '\0');
}

} // namespace cmdtest
