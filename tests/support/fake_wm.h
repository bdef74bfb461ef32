// Test helper: a module run on a pipe pair of the test's own, the test acting as its window manager (frames read, packets written).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "vpacket.h"

namespace fakewm {

// One command frame of a module.
struct Frame
{
	unsigned long window = 0;
	std::string text;
	unsigned long cont = 0;
};

// Reads exactly n bytes within timeout_ms; false on timeout or end of file.
inline bool read_exact(int fd, char *p, size_t n, int timeout_ms)
{
	while (n > 0)
	{
		struct pollfd pfd = {fd, POLLIN, 0};
		if (poll(&pfd, 1, timeout_ms) <= 0)
		{
			return false;
		}
		ssize_t got = read(fd, p, n);
		if (got <= 0)
		{
			return false;
		}
		p += got;
		n -= (size_t)got;
	}
	return true;
}

// The words of a text packet's body: the window words, then the text with its NUL, padded to whole words.
inline std::vector<unsigned long> text_body(const std::string &text, unsigned long w0 = 0)
{
	std::vector<unsigned long> w = {w0, 0, 0};
	std::string t = text + std::string(1, '\0');
	t.resize((t.size() + 7) / 8 * 8, '\0');
	for (size_t i = 0; i < t.size(); i += 8)
	{
		unsigned long word;
		memcpy(&word, t.data() + i, 8);
		w.push_back(word);
	}
	return w;
}

// A module started with the six protocol arguments and user_args, its output in err_file; "(unset)" in env
// removes a variable; context is the window the module is started for.
struct Module
{
	int to_module = -1;
	int from_module = -1;
	pid_t pid = -1;
	std::string err_path;
	int status = -2;

	static const std::string &err_dir()
	{
		static const std::string dir = tarq_test::make_temp_dir("module-err");
		return dir;
	}

	Module(const std::string &path, const std::vector<std::string> &user_args, const std::string &err_file,
		const std::map<std::string, std::string> &env = {}, const std::string &argv0 = "",
		unsigned long context = 0)
	{
		int a[2], b[2];
		EXPECT_EQ(pipe2(a, O_CLOEXEC), 0);
		EXPECT_EQ(pipe2(b, O_CLOEXEC), 0);
		// A bare file name goes into a directory of this test process: the working directory is shared by every
		// run of the test binary, and one run's module would write into another's file.
		err_path = err_file.empty() || err_file[0] == '/' ? err_file : err_dir() + "/" + err_file;
		pid = fork();
		if (pid == 0)
		{
			int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(e, 1);
			dup2(e, 2);
			fcntl(a[0], F_SETFD, 0);
			fcntl(b[1], F_SETFD, 0);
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
			char context_hex[32];
			snprintf(context_hex, sizeof(context_hex), "%lx", context);
			std::vector<std::string> args = {argv0.empty() ? path : argv0, std::to_string(b[1]),
				std::to_string(a[0]), "none", context_hex, "0"};
			args.insert(args.end(), user_args.begin(), user_args.end());
			std::vector<char *> argv;
			for (std::string &s : args)
			{
				argv.push_back(&s[0]);
			}
			argv.push_back(nullptr);
			execv(path.c_str(), argv.data());
			_exit(127);
		}
		close(a[0]);
		close(b[1]);
		to_module = a[1];
		from_module = b[0];
		signal(SIGPIPE, SIG_IGN);
	}
	~Module()
	{
		end();
	}
	Module(const Module &) = delete;
	Module &operator=(const Module &) = delete;

	bool next(Frame *f, int timeout_ms = 5000)
	{
		unsigned long head[2];
		if (!read_exact(from_module, (char *)head, sizeof(head), timeout_ms))
		{
			return false;
		}
		f->window = head[0];
		f->text.assign(head[1], '\0');
		return read_exact(from_module, &f->text[0], head[1], timeout_ms) &&
			read_exact(from_module, (char *)&f->cont, sizeof(f->cont), timeout_ms);
	}
	// The next frame's text, "(none)" after timeout_ms or at the end.
	std::string next_text(int timeout_ms = 5000)
	{
		Frame f;
		return next(&f, timeout_ms) ? f.text : "(none)";
	}
	// True when no frame arrives within ms (the module may still be running or have ended).
	bool quiet_for(int ms)
	{
		struct pollfd pfd = {from_module, POLLIN, 0};
		if (poll(&pfd, 1, ms) == 0)
		{
			return true;
		}
		char c;
		return (pfd.revents & POLLHUP) && read(from_module, &c, 1) == 0;
	}
	void raw(const std::vector<unsigned long> &words)
	{
		ASSERT_EQ(write(to_module, words.data(), words.size() * 8), (ssize_t)(words.size() * 8));
	}
	void packet(unsigned long type, const std::vector<unsigned long> &body)
	{
		std::vector<unsigned long> w = {START_FLAG, type, 4 + body.size(), 0};
		w.insert(w.end(), body.begin(), body.end());
		raw(w);
	}
	// Answers a configuration request with these lines and the end packet.
	void config(const std::vector<std::string> &lines)
	{
		for (const std::string &l : lines)
		{
			packet(M_CONFIG_INFO, text_body(l));
		}
		packet(M_END_CONFIG_INFO, {});
	}
	// Waits for the module's end (without closing the pipes); its exit status, -1 for a signal or timeout.
	int wait_exit(int timeout_ms = 5000)
	{
		if (pid < 0)
		{
			return status;
		}
		auto end_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
		int st = 0;
		while (waitpid(pid, &st, WNOHANG) == 0)
		{
			if (std::chrono::steady_clock::now() > end_at)
			{
				return -1;
			}
			// The module is a child of this process: poll its exit on the frame pipe's hang-up first.
			struct pollfd pfd = {from_module, 0, 0};
			poll(&pfd, 1, 10);
		}
		pid = -1;
		status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
		return status;
	}
	// Closes the pipes as a window manager dropping the module does; the exit status.
	int end()
	{
		if (to_module >= 0)
		{
			close(to_module);
			to_module = -1;
		}
		int st = wait_exit(10000);
		if (from_module >= 0)
		{
			close(from_module);
			from_module = -1;
		}
		return st;
	}
	std::string err() const
	{
		std::ifstream f(err_path);
		std::stringstream ss;
		ss << f.rdbuf();
		return ss.str();
	}
};

} // namespace fakewm
