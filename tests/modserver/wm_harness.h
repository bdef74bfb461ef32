// Test harness of the module-server tests: a window manager core on a private X server, the module loop, and the pktlog log read back as decoded packets.
#pragma once

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "wm_screen.h"
#include "xserver.h"

#include <X11/Xlib.h>

#include "PictureBase.h"
#include "TScreen.h"
#include "Grab.h"
#include "tarqsys.h"
#include "screen.h"
#include "misc.h"
#include "bindings.h"
#include "paths_env.h"
#include "module_list.h"
#include "module_delivery.h"
#include "module_commands.h"
#include "module_packets.h"
#include "moduleconfig.h"
#include "startup.h"

namespace wm_test {

// A packet as pktlog logged it.
struct Packet
{
	unsigned long type = 0;
	unsigned long size = 0;
	std::vector<unsigned long> body;

	// The NUL-terminated text after the fixed words, decoded from the body words.
	std::string text(size_t fixed = 3) const
	{
		std::string out;
		for (size_t i = fixed; i < body.size(); i++)
		{
			for (size_t b = 0; b < sizeof(unsigned long); b++)
			{
				char c = (char)((body[i] >> (8 * b)) & 0xff);
				if (c == '\0')
				{
					return out;
				}
				out += c;
			}
		}
		return out;
	}
};

inline std::string pktlog_path()
{
	return PKTLOG_PATH;
}

inline std::string pktlog_dir()
{
	std::string p = pktlog_path();
	return p.substr(0, p.rfind('/'));
}

class Wm
{
public:
	// Sets up the core once per test binary.
	static Wm &get()
	{
		static Wm wm;
		return wm;
	}

	int log_rd = -1;
	int log_wr = -1;
	std::string tmpdir;

	// The module scripts' folder goes with the test binary.
	~Wm()
	{
		std::error_code ec;
		if (!tmpdir.empty())
			std::filesystem::remove_all(tmpdir, ec);
	}

	// Log lines "<name>: <text>" in arrival order.
	std::vector<std::string> lines;
	std::string partial;

	// Reads whatever log text is there.
	void drain_log()
	{
		char buf[65536];
		for (;;)
		{
			ssize_t n = read(log_rd, buf, sizeof(buf));
			if (n <= 0)
			{
				break;
			}
			partial.append(buf, (size_t)n);
		}
		size_t pos;
		while ((pos = partial.find('\n')) != std::string::npos)
		{
			lines.push_back(partial.substr(0, pos));
			partial.erase(0, pos + 1);
		}
	}

	// One pass of the module loop: wait up to ms for input, read one command
	// per readable module, write pending queues, run the queued commands and
	// free dropped modules.
	void serve(int ms)
	{
		fd_set in;
		fd_set out;
		FD_ZERO(&in);
		FD_ZERO(&out);
		FD_SET(log_rd, &in);
		int maxfd = log_rd;
		tmodule_list_itr itr;
		module_list_itr_init(&itr);
		while (tmodule *m = module_list_itr_next(&itr))
		{
			FD_SET(m->xreadPipe, &in);
			maxfd = std::max(maxfd, m->xreadPipe);
			if (m->xwritePipe >= 0 && tqueue_get_length(&m->xpipeQueue) > 0)
			{
				FD_SET(m->xwritePipe, &out);
				maxfd = std::max(maxfd, m->xwritePipe);
			}
		}
		struct timeval tv;
		tv.tv_sec = ms / 1000;
		tv.tv_usec = (ms % 1000) * 1000;
		int rc = select(maxfd + 1, &in, &out, nullptr, &tv);
		if (rc <= 0)
		{
			module_drop_stalled();
			module_cleanup();
			return;
		}
		if (FD_ISSET(log_rd, &in))
		{
			drain_log();
		}
		module_list_itr_init(&itr);
		while (tmodule *m = module_list_itr_next(&itr))
		{
			if (FD_ISSET(m->xreadPipe, &in))
			{
				module_input_enqueue(module_receive(m));
			}
			if (m->xwritePipe >= 0 && FD_ISSET(m->xwritePipe, &out))
			{
				FlushMessageQueue(m);
			}
		}
		ExecuteCommandQueue();
		module_drop_stalled();
		module_cleanup();
	}

	// Serves the modules until pred holds; false after timeout_ms.
	bool wait_until(const std::function<bool()> &pred, int timeout_ms = 10000)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
		while (!pred())
		{
			if (std::chrono::steady_clock::now() > end)
			{
				return false;
			}
			serve(50);
		}
		return true;
	}

	// The log lines of one module (without the name prefix).
	std::vector<std::string> log_of(const std::string &who) const
	{
		std::vector<std::string> out;
		std::string prefix = who + ": ";
		for (const std::string &l : lines)
		{
			if (l.rfind(prefix, 0) == 0)
			{
				out.push_back(l.substr(prefix.size()));
			}
		}
		return out;
	}

	bool has_line(const std::string &who, const std::string &text) const
	{
		for (const std::string &l : log_of(who))
		{
			if (l == text)
			{
				return true;
			}
		}
		return false;
	}

	std::vector<Packet> packets_of(const std::string &who) const
	{
		std::vector<Packet> out;
		for (const std::string &l : log_of(who))
		{
			if (l.rfind("pkt ", 0) != 0)
			{
				continue;
			}
			Packet p;
			const char *s = l.c_str();
			const char *t = strstr(s, "type=");
			const char *z = strstr(s, "size=");
			const char *b = strstr(s, "body=");
			p.type = strtoul(t + 5, nullptr, 16);
			p.size = strtoul(z + 5, nullptr, 10);
			const char *end = strstr(b, " text=");
			std::string words(b + 5, end ? (size_t)(end - b - 5) : strlen(b + 5));
			char *q = words.data();
			while (*q)
			{
				char *next;
				unsigned long v = strtoul(q, &next, 16);
				if (next == q)
				{
					break;
				}
				p.body.push_back(v);
				q = next;
			}
			out.push_back(p);
		}
		return out;
	}

	// Packets of one type that a module got.
	std::vector<Packet> packets_of(const std::string &who, unsigned long type) const
	{
		std::vector<Packet> out;
		for (const Packet &p : packets_of(who))
		{
			if (p.type == type)
			{
				out.push_back(p);
			}
		}
		return out;
	}

	// Writes a pktlog script and returns its path.
	std::string script(const std::string &name, const std::string &text)
	{
		std::string path = tmpdir + "/" + name + ".script";
		FILE *f = fopen(path.c_str(), "w");
		fputs(text.c_str(), f);
		fclose(f);
		return path;
	}

	// Runs a command line as the configuration would (no module, root context).
	void run(const std::string &line)
	{
		exec_context_changes_t ecc;
		memset(&ecc, 0, sizeof(ecc));
		ecc.type = EXCT_INIT;
		ecc.w.wcontext = C_ROOT;
		const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_WCONTEXT);
		execute_function(nullptr, exc, line.c_str(), 0);
		exc_destroy_context(exc);
	}

	// Runs a command line on behalf of a module.
	void run_as(tmodule *module, const std::string &line)
	{
		exec_context_changes_t ecc;
		memset(&ecc, 0, sizeof(ecc));
		ecc.type = EXCT_MODULE;
		ecc.m.module = module;
		const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_MODULE);
		execute_function(nullptr, exc, line.c_str(), 0);
		exc_destroy_context(exc);
	}

	// Starts pktlog under the given name (its first argument, so its alias) with an optional script.
	tmodule *start(const std::string &name, const std::string &script_text = "", const std::string &command = "Module")
	{
		std::string line = command + " " + pktlog_path() + " " + name;
		if (!script_text.empty())
		{
			line += " " + script(name, script_text);
		}
		run(line);
		tmodule *m = module_list ? module_list->module : nullptr;
		EXPECT_TRUE(wait_until([&] { return has_line(name, "started"); })) << name << " did not start";
		return m;
	}

	// Drops every module, waits until each pktlog has seen the end of its pipe, and clears the logs.
	void reset()
	{
		module_kill_all();
		drain_log();
		// Every pktlog ends once its pipes are closed; other children that
		// have ended are reaped too (the X server is a child and lives on).
		std::vector<pid_t> pids;
		for (const std::string &l : lines)
		{
			size_t pos = l.find(": pid ");
			if (pos != std::string::npos)
			{
				pids.push_back((pid_t)atol(l.c_str() + pos + 6));
			}
		}
		reap(pids);
		while (waitpid(-1, nullptr, WNOHANG) > 0)
		{
		}
		drain_log();
		lines.clear();
		partial.clear();
		char all[] = "*";
		CMD_DestroyModuleConfig(nullptr, nullptr, all);
		moduleTimeout = 2;
		// a test that drove the event loop leaves it waiting again
		module_loop_busy(false);
	}

private:
	// Waits for the pktlogs to end, reading their log meanwhile: one that still has log lines to write
	// blocks on the full log pipe until they are read. One that has not ended after the guard is killed
	// and the test fails, so that the binary goes on.
	void reap(std::vector<pid_t> pids)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (!pids.empty())
		{
			for (size_t i = 0; i < pids.size();)
			{
				pid_t rc = waitpid(pids[i], nullptr, WNOHANG);
				if (rc == pids[i] || (rc < 0 && errno == ECHILD))
				{
					pids.erase(pids.begin() + (long)i);
				}
				else
				{
					i++;
				}
			}
			if (pids.empty())
			{
				break;
			}
			if (std::chrono::steady_clock::now() > end)
			{
				for (pid_t pid : pids)
				{
					ADD_FAILURE() << "pktlog " << pid << " did not end after its pipes were closed";
					kill(pid, SIGKILL);
					waitpid(pid, nullptr, 0);
				}
				break;
			}
			fd_set in;
			FD_ZERO(&in);
			FD_SET(log_rd, &in);
			struct timeval tv = {0, 20000};
			if (select(log_rd + 1, &in, nullptr, nullptr, &tv) > 0)
			{
				drain_log();
			}
		}
	}

	Wm()
	{
		tarq_test::default_display();
		dpy = XOpenDisplay(nullptr);
		if (dpy == nullptr)
		{
			abort();
		}
		tarq_test::init_wm_screen(KeyPressMask | KeyReleaseMask | FocusChangeMask);
		// the loop that nested waits (Wait, window choice) run selects on the connection
		x_fd = ConnectionNumber(dpy);
		InitVariables();

		struct sigaction sa;
		memset(&sa, 0, sizeof(sa));
		sa.sa_handler = DeadPipe;
		sa.sa_flags = SA_RESTART;
		sigaction(SIGPIPE, &sa, nullptr);

		int fds[2];
		if (pipe(fds) != 0)
		{
			abort();
		}
		log_rd = fds[0];
		log_wr = fds[1];
		fcntl(log_rd, F_SETFD, FD_CLOEXEC);
		fcntl(log_rd, F_SETFL, O_NONBLOCK);
		setenv("PKTLOG_FD", std::to_string(log_wr).c_str(), 1);

		char templ[] = "/tmp/tarq-modserver-XXXXXX";
		tmpdir = mkdtemp(templ);
		setenv("TARQ_USERDIR", tmpdir.c_str(), 1);
		setenv("TARQ_MODULEDIR", pktlog_dir().c_str(), 1);
		ModulePath = strdup(pktlog_dir().c_str());
		moduleTimeout = 2;
	}
};

// Fixture of every module-server test: a clean module list and log before and after.
class ModServer : public ::testing::Test
{
protected:
	Wm &wm = Wm::get();

	void SetUp() override
	{
		wm.reset();
	}

	void TearDown() override
	{
		wm.reset();
	}
};

// Seconds gone since t.
inline double seconds_since(std::chrono::steady_clock::time_point t)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// How often what stands in text.
inline size_t count_of(const std::string &text, const std::string &what)
{
	size_t n = 0;
	for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
	{
		n++;
	}
	return n;
}

// Whether the module who got a Send_Reply answer of exactly text.
inline bool replied(Wm &wm, const std::string &who, const std::string &text)
{
	for (const Packet &p : wm.packets_of(who, MX_REPLY))
	{
		if (p.text() == text)
		{
			return true;
		}
	}
	return false;
}

} // namespace wm_test
