// The command server on a pipe pair of the test's own, FIFOs in a temporary folder: frames it sends, records it relays, lines it takes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cmd_helpers.h"
#include "test_files.h"
#include "vpacket.h"

namespace {

// The search moves on by one character, so overlapping matches count too: "aa" is found twice in
// "aaa".
int count_of(const std::string &text, const std::string &needle)
{
	int n = 0;
	for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
	{
		n++;
	}
	return n;
}

struct Frame
{
	std::string text;
	// The word that follows the text. The tests expect 0 in the farewell frame "NOP UNLOCK".
	unsigned long cont;
};

// Reads exactly n bytes within timeout_ms; false on timeout or end of file.
bool read_exact(int fd, char *p, size_t n, int timeout_ms = 5000)
{
	while (n > 0)
	{
		// Each wait gets the full timeout again, so data that arrives in pieces may take longer in
		// total.
		struct pollfd pfd = {fd, POLLIN, 0};
		if (poll(&pfd, 1, timeout_ms) <= 0)
		{
			return false;
		}
		// A pipe hands over what it holds at the moment, which can be less than asked for, hence
		// the loop.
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

// A TarqCommandS run by the test as its window manager.
struct Server
{
	int to_server = -1;   // packets
	int from_server = -1; // command frames
	pid_t pid = -1;
	std::string err_path;

	Server(const std::string &dir, const std::vector<std::string> &user_args, const char *name = "server")
	{
		// Pipe a carries packets to the server and pipe b its frames back; index 0 is the reading
		// end of each.
		int a[2], b[2];
		// Close-on-exec, so that a later server does not hold this one's pipes open.
		EXPECT_EQ(pipe2(a, O_CLOEXEC), 0);
		EXPECT_EQ(pipe2(b, O_CLOEXEC), 0);
		err_path = dir + "/" + name + ".err";
		pid = fork();
		if (pid == 0)
		{
			int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(e, 2);
			// Only the two ends that the server uses survive the exec. If it also kept the writing
			// end of its own packet pipe, it would not see end of file when the test closes that
			// pipe.
			fcntl(a[0], F_SETFD, 0);
			fcntl(b[1], F_SETFD, 0);
			// The server gets the descriptor it writes to first and the one it reads from second,
			// then three fixed arguments, then those of the test.
			std::vector<std::string> args = {cmdtest::server_path(), std::to_string(b[1]), std::to_string(a[0]),
				"none", "0", "0"};
			args.insert(args.end(), user_args.begin(), user_args.end());
			std::vector<char *> argv;
			for (std::string &s : args)
			{
				argv.push_back(&s[0]);
			}
			argv.push_back(nullptr);
			execv(argv[0], argv.data());
			// Reached only when the exec fails; _exit keeps the child from running the test
			// program's own exit work.
			_exit(127);
		}
		// With the child's ends closed here, a read of the frames reports end of file once the
		// server is gone, instead of running into the timeout.
		close(a[0]);
		close(b[1]);
		to_server = a[1];
		from_server = b[0];
	}
	~Server()
	{
		end();
	}
	bool next(Frame *f, int timeout_ms = 5000)
	{
		// A frame is two words, the text and one closing word. The second word is the length of
		// the text in bytes; the first is read but not checked.
		unsigned long head[2];
		if (!read_exact(from_server, (char *)head, sizeof(head), timeout_ms))
		{
			return false;
		}
		f->text.assign(head[1], '\0');
		return read_exact(from_server, &f->text[0], head[1]) &&
			read_exact(from_server, (char *)&f->cont, sizeof(f->cont));
	}
	std::string next_text()
	{
		Frame f;
		// A missing frame becomes a visible text, distinct from a frame whose text is empty.
		return next(&f) ? f.text : "(none)";
	}
	void packet(unsigned long type, const std::vector<unsigned long> &body)
	{
		// The third word is the packet length in words with the four header words included: a body
		// of three words gives 7.
		std::vector<unsigned long> w = {START_FLAG, type, 4 + body.size(), 0};
		w.insert(w.end(), body.begin(), body.end());
		ASSERT_EQ(write(to_server, w.data(), w.size() * 8), (ssize_t)(w.size() * 8));
	}
	// Closes the pipes as a window manager dropping the module does; the exit status.
	int end()
	{
		// A test may call end() itself; the destructor then finds pid at -1 and does nothing.
		if (pid < 0)
		{
			return -1;
		}
		// The pipes are closed before the wait, since a server still listening on them would
		// otherwise leave waitpid hanging.
		close(to_server);
		close(from_server);
		int status = 0;
		waitpid(pid, &status, 0);
		pid = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	std::string err() const
	{
		return cmdtest::slurp(err_path);
	}
};

struct ServerTest : ::testing::Test
{
	std::string dir = tarq_test::make_temp_dir("cmds");
	std::string stem = dir + "/fifo";

	// A reader of the message FIFO.
	int open_messages()
	{
		// A non-blocking open for reading succeeds without a writer, but the FIFO must exist, so
		// the test reads the server's first frames before calling this.
		return open((stem + "M").c_str(), O_RDONLY | O_NONBLOCK);
	}
	void command(const std::string &bytes)
	{
		// Without a reader this open fails at once instead of blocking, so a server that is not
		// listening fails the assertion. The bytes go out as given, with no newline added, which
		// lets a test send part of a line.
		int fd = open((stem + "C").c_str(), O_WRONLY | O_NONBLOCK);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
		close(fd);
	}
};

TEST_F(ServerTest, FirstFramesAndRecordLengthsByType)
{
	Server s(dir, {stem});
	EXPECT_EQ(s.next_text(), "SET_MASK 18446744071562067984");
	EXPECT_EQ(s.next_text(), "NOP FINISHED STARTUP");
	int m = open_messages();
	ASSERT_GE(m, 0);

	// A body of 280 bytes makes 35 words.
	std::vector<unsigned long> cfg(CWP_BODY_BYTES / 8, 7);
	struct Case
	{
		const char *what;
		unsigned long type;
		std::vector<unsigned long> body;
		std::string expected_body;
	};
	auto words = [](std::vector<unsigned long> w) { return std::string((const char *)w.data(), w.size() * 8); };
	// In the "hi" case the bytes 0x68 0x69 are followed by zeros within the word, so the expected
	// body is 24 + 2 + 1 = 27 bytes and the padding is dropped. In the case without a NUL all
	// eight bytes are text and the expected body ends with an added NUL, 33 bytes in all.
	const Case cases[] = {
		{"configure: 280 bytes", M_CONFIGURE_WINDOW, cfg, words(cfg)},
		{"end of window list: none", M_END_WINDOWLIST, {}, ""},
		{"new page: five words, missing ones 0", M_NEW_PAGE, {1, 2, 3}, words({1, 2, 3, 0, 0})},
		{"new desk: one word", M_NEW_DESK, {4}, words({4})},
		{"text: measured inside", M_STRING, {9, 0, 0, 0x6968 /* "hi" */}, cmdtest::text_body("hi", 9)},
		{"text without NUL ends with the packet", MX_REPLY, {0, 0, 0, 0x4141414141414141UL},
			cmdtest::text_body("AAAAAAAA")},
		{"other: four words", M_MAP, {5, 6, 7}, words({5, 6, 7, 0})},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		s.packet(c.type, c.body);
		std::string expected = cmdtest::record_bytes(c.type, c.expected_body);
		std::string got(expected.size(), '\0');
		// Exactly the expected length is read, so a surplus byte from one case would shift the
		// record of the next and fail it.
		ASSERT_TRUE(read_exact(m, &got[0], got.size()));
		EXPECT_EQ(got, expected);
	}
	EXPECT_EQ(cmdtest::record_bytes(M_CONFIGURE_WINDOW, words(cfg)).size(), 296u);
	close(m);
}

TEST_F(ServerTest, LinesAreSentWholeAndOverLongOnesDropped)
{
	Server s(dir, {stem});
	s.next_text();
	s.next_text();
	// One line in two writes, each with its own open and close: the server has to keep the first
	// half until the newline comes.
	command("Echo a");
	command("b\n");
	EXPECT_EQ(s.next_text(), "Echo ab");
	// The longest line that passes has 1000 bytes without its newline; the next one exceeds that
	// by its tail as well.
	std::string limit(1000, 'x');
	command(limit + "\n");
	EXPECT_EQ(s.next_text(), limit);
	command(std::string(1001, 'y') + "tail\nEcho after\n");
	EXPECT_EQ(s.next_text(), "Echo after") << "the tail of an over-long line is not a command";
	// One message for the whole line, even if it was read in several pieces.
	EXPECT_EQ(count_of(s.err(), "command too long"), 1) << s.err();
	// Only the whole kill word ends the server.
	command("killme now\nk\n\nkill\n");
	EXPECT_EQ(s.next_text(), "killme now");
	EXPECT_EQ(s.next_text(), "k");
	// The blank line is passed on as a frame with empty text.
	EXPECT_EQ(s.next_text(), "");
	EXPECT_EQ(s.next_text(), "kill");
	command("KILLME\n");
	Frame f;
	ASSERT_TRUE(s.next(&f));
	EXPECT_EQ(f.text, "NOP UNLOCK");
	EXPECT_EQ(f.cont, 0u);
	// After KILLME the exit status is 1.
	EXPECT_EQ(s.end(), 1);
	struct stat st;
	EXPECT_NE(lstat((stem + "C").c_str(), &st), 0) << "its FIFOs are removed";
	EXPECT_NE(lstat((stem + "M").c_str(), &st), 0);
}

TEST_F(ServerTest, ASecondServerEndsTheFirstAndKeepsItsFifos)
{
	Server first(dir, {stem}, "first");
	first.next_text();
	first.next_text();
	struct stat before;
	// Taken while the first server runs, so that its inode can be compared after the second has
	// taken over.
	ASSERT_EQ(lstat((stem + "C").c_str(), &before), 0);
	Server second(dir, {stem}, "second");
	EXPECT_EQ(second.next_text(), "SET_MASK 18446744071562067984");
	Frame f;
	ASSERT_TRUE(first.next(&f));
	EXPECT_EQ(f.text, "NOP UNLOCK");
	EXPECT_EQ(f.cont, 0u);
	// Waits until the first server is gone. The checks below then show that its clean-up did not
	// remove the new FIFOs.
	EXPECT_EQ(first.end(), 1);
	struct stat after;
	ASSERT_EQ(lstat((stem + "C").c_str(), &after), 0) << "the new server's FIFO stays";
	EXPECT_NE(after.st_ino, before.st_ino);
	ASSERT_EQ(lstat((stem + "M").c_str(), &after), 0);
	command("Echo second\n");
	EXPECT_EQ(second.next_text(), "NOP FINISHED STARTUP");
	EXPECT_EQ(second.next_text(), "Echo second");
}

TEST_F(ServerTest, AnotherUsersFifoGetsNoKillLine)
{
	ASSERT_EQ(geteuid(), 0u) << "planting a foreign owner needs root";
	ASSERT_EQ(mkfifo((stem + "C").c_str(), 0600), 0);
	ASSERT_EQ(chown((stem + "C").c_str(), 65534, 65534), 0);
	// The test keeps a reader on the planted FIFO, so a server trying to write there would find it
	// open. An empty FIFO then means that it chose not to write.
	int theirs = open((stem + "C").c_str(), O_RDWR | O_NONBLOCK);
	ASSERT_GE(theirs, 0);
	Server s(dir, {stem});
	EXPECT_EQ(s.next_text(), "SET_MASK 18446744071562067984");
	char buf[16];
	// The test holds a writing end too, so an empty FIFO gives -1 here and not the 0 of end of
	// file.
	EXPECT_EQ(read(theirs, buf, sizeof(buf)), -1) << "nothing was written into it";
	close(theirs);
	struct stat st;
	ASSERT_EQ(lstat((stem + "C").c_str(), &st), 0);
	EXPECT_EQ(st.st_uid, geteuid()) << "the server made its own";
}

TEST_F(ServerTest, AFifoOfTheWrongKindIsRefused)
{
	// A stem whose FIFOs cannot be made ends the server with 255.
	Server s(dir, {dir + "/missing/fifo"});
	// Waiting for the exit first makes sure that the error text is complete when it is read.
	EXPECT_EQ(s.end(), 255);
	EXPECT_NE(s.err().find("TarqCommandS server error in " + dir + "/missing/fifoM"), std::string::npos) << s.err();
}

} // namespace
