// The built button bar module: its configuration request and parse-time commands against a fake window manager, and its start-up messages under the built tarq.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vpacket.h"
#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const std::string buttons_path = BUTTONS_PATH;

// The module started by hand, with the two pipes of the protocol and its standard error.
struct FakeWm
{
	int commands = -1; // what the module sends
	int packets = -1;  // what the module reads
	int err = -1;
	pid_t pid = -1;

	explicit FakeWm(const std::string &alias)
	{
		int to_wm[2], from_wm[2], err_pipe[2];
		EXPECT_EQ(pipe(to_wm), 0);
		EXPECT_EQ(pipe(from_wm), 0);
		EXPECT_EQ(pipe(err_pipe), 0);
		pid = fork();
		if (pid == 0)
		{
			dup2(err_pipe[1], 2);
			close(to_wm[0]);
			close(from_wm[1]);
			close(err_pipe[0]);
			std::string w = std::to_string(to_wm[1]), r = std::to_string(from_wm[0]);
			execl(buttons_path.c_str(), buttons_path.c_str(), w.c_str(), r.c_str(), "none", "0", "0", alias.c_str(),
				(char *)nullptr);
			_exit(127);
		}
		close(to_wm[1]);
		close(from_wm[0]);
		close(err_pipe[1]);
		commands = to_wm[0];
		packets = from_wm[1];
		err = err_pipe[0];
	}
	~FakeWm()
	{
		if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
		{
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		close(commands);
		close(packets);
		close(err);
	}

	bool read_all(int fd, void *buf, size_t n)
	{
		char *p = (char *)buf;
		while (n > 0)
		{
			struct pollfd pfd = {fd, POLLIN, 0};
			if (poll(&pfd, 1, 10000) <= 0)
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

	// The next command text, or nothing at the end of the pipe.
	bool next_command(std::string *text)
	{
		unsigned long head[2];
		if (!read_all(commands, head, sizeof(head)))
		{
			return false;
		}
		text->assign(head[1], '\0');
		unsigned long cont;
		return read_all(commands, &(*text)[0], head[1]) && read_all(commands, &cont, sizeof(cont));
	}

	void send_packet(unsigned long type, const std::string &line)
	{
		std::vector<unsigned long> words = {START_FLAG, type, 4, 0};
		if (type == M_CONFIG_INFO)
		{
			words.insert(words.end(), {0, 0, 0});
			std::vector<unsigned long> text(line.size() / sizeof(unsigned long) + 1, 0);
			memcpy(text.data(), line.data(), line.size());
			words.insert(words.end(), text.begin(), text.end());
		}
		words[2] = words.size();
		ASSERT_EQ(write(packets, words.data(), words.size() * sizeof(unsigned long)),
			(ssize_t)(words.size() * sizeof(unsigned long)));
	}

	// The exit status once the module has ended, and its standard error.
	int wait_exit(std::string *error_text)
	{
		char buf[4096];
		for (ssize_t n; (n = read(err, buf, sizeof(buf))) > 0;)
		{
			error_text->append(buf, (size_t)n);
		}
		int status = 0;
		waitpid(pid, &status, 0);
		pid = -1;
		return status;
	}
};

struct ButtonsModule : ::testing::Test
{
	void SetUp() override
	{
		tarq_test::default_display();
	}
};

} // namespace

TEST_F(ButtonsModule, AsksForItsLinesAndStartsSwallowedProgramsWhileParsing)
{
	FakeWm wm("Bar");
	std::string text;
	ASSERT_TRUE(wm.next_command(&text));
	EXPECT_EQ(text, "Send_ConfigInfo *Bar");
	wm.send_packet(M_CONFIG_INFO, "DesktopSize 1 1\n");
	wm.send_packet(M_CONFIG_INFO, "*Bar(Swallow \"x\" 'Exec echo $fg')");
	wm.send_packet(M_CONFIG_INFO, "*Bar(Swallow (UseOld) \"y\" 'Exec echo $bg')");
	wm.send_packet(M_CONFIG_INFO, "*BarFore white");
	wm.send_packet(M_CONFIG_INFO, "*Other(Swallow \"z\" 'Exec not mine')");
	wm.send_packet(M_END_CONFIG_INFO, "");
	std::vector<std::string> sent;
	while (wm.next_command(&text))
	{
		sent.push_back(text);
		if (text == "NOP FINISHED STARTUP")
		{
			break;
		}
	}
	// The subscription: the packet mask, then the extended mask with the property-change broadcast only.
	EXPECT_EQ(sent, (std::vector<std::string>{"Exec echo black", "SET_MASK " + std::to_string(0x684d7402UL),
						"SET_MASK " + std::to_string(MX_PROPERTY_CHANGE), "Send_WindowList", "NOP FINISHED STARTUP"}))
		<< "expanded with the colour at parse time";
	close(wm.packets);
	wm.packets = -1;
	std::string err;
	int status = wm.wait_exit(&err);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << err;
}

TEST_F(ButtonsModule, StartUpMessagesUnderTarq)
{
	struct
	{
		const char *name;
		std::string config;
		std::vector<std::string> messages;
	} cases[] = {
		{"no buttons", "Module TarqButtons Empty\n", {"Empty: No buttons defined. Quitting\n"}},
		{"overlapping fixed buttons",
			"*Ov: (1x1+0+0, Title A)\n*Ov: (1x1+0+0, Title B)\nModule TarqButtons Ov\n",
			{"Ov: Overlapping fixed buttons. Quitting.\nButton=1, x=0, y=0\n"}},
		{"unmatched End", "*Ue: (Title A)\n*Ue: (End)\nModule TarqButtons Ue\n",
			{"Ue: Unmatched END in config file\n"}},
		{"eleven arguments", "Module TarqButtons X1 a b c d\n",
			{std::string("TarqButtons version ") + TARQ_VERSION + " should only be executed by tarq!\n"}},
		{"pointer-over title on a transparent bar without its colorset",
			"*Ac: Pixmap none\n*Ac: (Title a)\n*Ac: (ActiveTitle b)\nModule TarqButtons Ac\n",
			{"Ac: Must specify ActiveColorset when using ActiveIcon or ActiveTitle with \"Pixmap none\".\n"}},
		{"a transparent bar with a container is checked before it is laid out",
			"*Tc: Pixmap none\n*Tc: (Container)\n*Tc: (Title a)\n*Tc: (End)\n*Tc: (Title b)\n"
			"Module TarqButtons Tc\n",
			{}},
		{"one transient word, then alias and file", "Module TarqButtons transient transientpanel /no/file\n",
			{"transientpanel: Couldn't open config file /no/file\n", "transientpanel: No buttons defined. Quitting\n"}},
	};
	for (auto &c : cases)
	{
		TempDir home;
		home.write("cfg", "Style * CascadePlacement\n" + c.config);
		WmProcess tarq({"-f", home.path + "/cfg"}, {{"HOME", home.path}});
		for (const std::string &m : c.messages)
		{
			EXPECT_TRUE(tarq.wait_stderr(m)) << c.name << "\n" << tarq.err();
		}
		EXPECT_TRUE(tarq.alive()) << c.name;
	}
}
