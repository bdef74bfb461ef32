// Module side of the module protocol over real pipes: packet reading and resynchronisation, command frames, masks, configuration lines, arguments.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "in_child.h"
#include "Module.h"

namespace {

// Plays the window manager's end of the module protocol through pipes held by the test itself. For
// input, packet and text_body build word streams that Pipe writes and the library's readers
// consume; for output, the library writes commands into a Pipe and frames_of or texts_of decode
// the bytes. Most tests write everything first and then read in the same thread, so the data must
// fit into the pipe's buffer. Counting the bytes left in the pipe shows how far a reader went.
typedef std::vector<unsigned long> Words;

// A pipe whose ends close with the object.
struct Pipe
{
	// -1 marks an end that is not open, which keeps the destructor from closing it.
	int rd = -1;
	int wr = -1;
	Pipe()
	{
		int fds[2];
		EXPECT_EQ(pipe(fds), 0);
		rd = fds[0];
		wr = fds[1];
	}
	~Pipe()
	{
		close_write();
		if (rd >= 0)
			close(rd);
	}
	// Lets a test produce end of file early; resetting wr stops the destructor from closing the
	// descriptor a second time.
	void close_write()
	{
		if (wr >= 0)
			close(wr);
		wr = -1;
	}
	void put(const Words &w) const
	{
		ASSERT_EQ(write(wr, w.data(), w.size() * sizeof(unsigned long)), (ssize_t)(w.size() * sizeof(unsigned long)));
	}
	void put_bytes(const std::string &s) const
	{
		ASSERT_EQ(write(wr, s.data(), s.size()), (ssize_t)s.size());
	}
	// Bytes waiting to be read.
	int pending() const
	{
		int n = 0;
		// FIONREAD reports the byte count without consuming anything, so a test can check it
		// between steps.
		ioctl(rd, FIONREAD, &n);
		return n;
	}
	// Everything written so far.
	std::string take() const
	{
		std::string out(pending(), '\0');
		// With the write end still open, reading an empty pipe would block, so nothing is read
		// then.
		if (!out.empty())
		{
			EXPECT_EQ(read(rd, &out[0], out.size()), (ssize_t)out.size());
		}
		return out;
	}
};

// The words of a text packet body: three window words, then the text padded with NULs to whole words.
Words text_body(const std::string &text, unsigned long w0 = 0)
{
	Words body = {w0, 0, 0};
	// The extra word guarantees at least one NUL: 11 characters take 2 words, and 8 characters
	// also take 2, the second all zero.
	size_t words = text.size() / 8 + 1;
	std::string padded = text;
	padded.resize(words * 8, '\0');
	for (size_t i = 0; i < words; i++)
	{
		unsigned long v;
		memcpy(&v, padded.data() + 8 * i, 8);
		body.push_back(v);
	}
	return body;
}

// The size word counts the four header words as well as the body, so a one-word body gives size 5
// and an empty one size 4.
Words packet(unsigned long type, const Words &body)
{
	Words w = {START_FLAG, type, 4 + body.size(), 1234};
	w.insert(w.end(), body.begin(), body.end());
	return w;
}

// One decoded command frame.
struct Frame
{
	// On the wire a frame is the window (8 bytes), the text length (8), the text without a NUL,
	// and the continue word (8): 24 bytes plus the text.
	unsigned long window;
	std::string text;
	unsigned long cont;
};

std::vector<Frame> frames_of(const std::string &bytes)
{
	std::vector<Frame> out;
	size_t off = 0;
	// Window and length take 16 bytes; with fewer left, the length cannot be read.
	while (off + 16 <= bytes.size())
	{
		Frame f;
		unsigned long len;
		memcpy(&f.window, bytes.data() + off, 8);
		memcpy(&len, bytes.data() + off + 8, 8);
		EXPECT_LE(off + 24 + len, bytes.size()) << "truncated frame";
		// EXPECT_LE records a failure but goes on, so this break is what prevents copying beyond
		// the end of the bytes.
		if (off + 24 + len > bytes.size())
			break;
		f.text.assign(bytes.data() + off + 16, len);
		memcpy(&f.cont, bytes.data() + off + 16 + len, 8);
		out.push_back(f);
		off += 24 + len;
	}
	EXPECT_EQ(off, bytes.size()) << "bytes behind the last frame";
	return out;
}

std::vector<std::string> texts_of(const std::string &bytes)
{
	std::vector<std::string> out;
	for (const Frame &f : frames_of(bytes))
		out.push_back(f.text);
	return out;
}

TEST(ReadTarqPacket, ResynchronisesOnWholeWordsAndChecksTheSize)
{
	struct Case
	{
		const char *name;
		Words stream;
		bool gives_packet;
		unsigned long type;
		unsigned long size;
		int left_in_pipe; // bytes not consumed when the read gave up or finished
	};
	const unsigned long all_ones = ~0UL;
	Words good = packet(M_NEW_DESK, {7});
	// Four words that start no packet, followed by a good one: the reader must drop them one word
	// at a time and still consume the stream exactly.
	Words garbage = {1, 2, all_ones, 0x00000000fffffffeUL};
	garbage.insert(garbage.end(), good.begin(), good.end());
	const Case cases[] = {
		{"garbage then a packet", garbage, true, M_NEW_DESK, 5, 0},
		{"all ones is no marker", {all_ones, START_FLAG, M_MAP, 4, 0}, true, M_MAP, 4, 0},
		{"size 4: empty body", {START_FLAG, M_END_WINDOWLIST, 4, 9, 0x55}, true, M_END_WINDOWLIST, 4, 8},
		{"size 3: NULL, body unread", {START_FLAG, M_MAP, 3, 0, 1, 2}, false, 0, 0, 16},
		{"size 257: NULL, body unread", {START_FLAG, M_MAP, 257, 0, 1, 2}, false, 0, 0, 16},
		{"size 0: NULL", {START_FLAG, M_MAP, 0, 0, 1}, false, 0, 0, 8},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Pipe p;
		p.put(c.stream);
		TarqPacket *pk = ReadTarqPacket(p.rd);
		EXPECT_EQ(pk != nullptr, c.gives_packet);
		if (pk)
		{
			EXPECT_EQ(pk->start_pattern, START_FLAG);
			EXPECT_EQ(pk->type, c.type);
			EXPECT_EQ(pk->size, c.size);
		}
		// For a rejected size only the four header words are gone: the size 3 row has two words
		// behind them, so 16 bytes stay.
		EXPECT_EQ(p.pending(), c.left_in_pipe);
	}

	// The longest body, 252 words, is read whole.
	Pipe p;
	// 252 body words and 4 header words make size 256, the largest accepted; the table above shows
	// 257 refused.
	Words body(252, 0x0101010101010101UL);
	p.put(packet(M_ERROR, body));
	TarqPacket *pk = ReadTarqPacket(p.rd);
	ASSERT_NE(pk, nullptr);
	EXPECT_EQ(pk->size, 256u);
	EXPECT_EQ(pk->body[251], 0x0101010101010101UL);
	EXPECT_EQ(p.pending(), 0);
}

TEST(ReadTarqPacket, EndOfFileAnywhereGivesNull)
{
	Words full = packet(M_STRING, text_body("hello world"));
	// The packet has 9 words, 72 bytes. The cuts fall inside the first word, right after it,
	// inside the header, after one body word, and one byte before the end.
	for (size_t cut : {(size_t)3, (size_t)8, (size_t)20, (size_t)40, full.size() * 8 - 1})
	{
		SCOPED_TRACE(cut);
		Pipe p;
		p.put_bytes(std::string((const char *)full.data(), cut));
		// Without closing the write end the reader would wait for the missing bytes instead of
		// seeing end of file.
		p.close_write();
		EXPECT_EQ(ReadTarqPacket(p.rd), nullptr);
	}
}

TEST(ReadTarqPacket, TextFillingTheLongestBodyEndsInsideThePacket)
{
	// 249 words of text without a NUL behind three window words.
	Pipe p;
	Words body = {0, 0, 0};
	// resize keeps the three zero words and fills only the 249 new ones, so no NUL follows the
	// text in the data sent.
	body.resize(252, 0x4141414141414141UL);
	p.put(packet(M_STRING, body));
	TarqPacket *pk = ReadTarqPacket(p.rd);
	ASSERT_NE(pk, nullptr);
	EXPECT_EQ(strlen((const char *)&pk->body[3]), 249u * 8);

	// A shorter packet read into the same buffer ends at its own end too.
	Words tail = {0, 0, 0, 0x4242424242424242UL};
	p.put(packet(M_STRING, tail));
	pk = ReadTarqPacket(p.rd);
	ASSERT_NE(pk, nullptr);
	EXPECT_EQ(std::string((const char *)&pk->body[3]), "BBBBBBBB");
}

// Atomic because the signal handler raises it in one thread while another thread polls it.
std::atomic<int> alarms{0};
// A burst read takes every packet that is there, in order, stops at the first that is not, and serves what else
// waits between two packets; a packet cut by the end of the pipe ends the burst with false after what came
// before it was taken.
TEST(ReadTarqPacketBurst, TakesWhatIsThereInOrder)
{
	// Static, so that the lambda can reach it without a capture.
	static std::vector<unsigned long> seen;
	auto take = [](TarqPacket *pk) { seen.push_back(pk->body[0]); };
	Pipe p;
	for (unsigned long desk = 1; desk <= 5; desk++)
		p.put(packet(M_NEW_DESK, {desk}));
	seen.clear();
	// True although the pipe is now empty: its write end is still open, so this is a pause and not
	// the end.
	EXPECT_TRUE(ReadTarqPacketBurst(p.rd, 1000, take, nullptr));
	EXPECT_EQ(seen, (std::vector<unsigned long>{1, 2, 3, 4, 5}));
	EXPECT_EQ(p.pending(), 0);

	p.put(packet(M_NEW_DESK, {6}));
	Words cut = packet(M_NEW_DESK, {7});
	// 12 bytes are the start word and half of the type word, so the second packet can never be
	// completed.
	p.put_bytes(std::string((const char *)cut.data(), 12));
	p.close_write();
	seen.clear();
	EXPECT_FALSE(ReadTarqPacketBurst(p.rd, 1000, take, nullptr));
	EXPECT_EQ(seen, (std::vector<unsigned long>{6}));

	// what else waits is served between two packets, never after the last
	static int served;
	Pipe q;
	for (unsigned long desk = 1; desk <= 3; desk++)
		q.put(packet(M_NEW_DESK, {desk}));
	seen.clear();
	served = 0;
	// Adds ten times the number of packets taken so far: 10 after the first and 20 after the
	// second. A call after the third would add 30 and make the sum 60.
	EXPECT_TRUE(ReadTarqPacketBurst(q.rd, 1000, take, [] { served += (int)seen.size() * 10; }));
	EXPECT_EQ(served, 10 + 20);
}

void on_alarm(int)
{
	alarms++;
}

// 'S' when the thread sleeps in the kernel (blocked in read).
char thread_state(pid_t tid)
{
	std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
	std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	// The command name in parentheses may itself contain spaces or a ')', so the search runs from
	// the back; the state letter stands two characters after the last one.
	size_t paren = s.rfind(')');
	return paren != std::string::npos && paren + 2 < s.size() ? s[paren + 2] : '?';
}

// Lives on the test's stack, which is why the test joins the thread before it returns.
struct Interrupter
{
	pthread_t target;
	pid_t target_tid;
	int wr;
	Words rest;
};

// Interrupts the target's blocked read with SIGALRM, then writes the rest of the packet.
void *interrupt_then_write(void *arg)
{
	Interrupter *in = (Interrupter *)arg;
	// A signal sent before the target sleeps in read would interrupt nothing, and the test would
	// pass without trying EINTR.
	while (thread_state(in->target_tid) != 'S')
		sched_yield();
	int before = alarms;
	pthread_kill(in->target, SIGALRM);
	// Waits for the handler to run before writing; otherwise the data could complete the read
	// before the signal has interrupted it.
	while (alarms == before)
		sched_yield();
	ssize_t rc = write(in->wr, in->rest.data(), in->rest.size() * 8);
	(void)rc;
	return nullptr;
}

TEST(ReadTarqPacket, SignalDuringAReadIsNotTheEnd)
{
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = on_alarm; // no SA_RESTART: the read returns EINTR
	struct sigaction old;
	sigaction(SIGALRM, &sa, &old);

	Pipe p;
	Words full = packet(M_NEW_DESK, {3});
	// Only the header is there at first, so the reader blocks waiting for the body word that the
	// other thread holds back.
	p.put(Words(full.begin(), full.begin() + 4));
	Interrupter in{pthread_self(), gettid(), p.wr, Words(full.begin() + 4, full.end())};
	pthread_t th;
	ASSERT_EQ(pthread_create(&th, nullptr, interrupt_then_write, &in), 0);
	TarqPacket *pk = ReadTarqPacket(p.rd);
	pthread_join(th, nullptr);
	sigaction(SIGALRM, &old, nullptr);
	ASSERT_NE(pk, nullptr);
	EXPECT_GE(alarms.load(), 1);
	EXPECT_EQ(pk->body[0], 3u);
}

TEST(SendText, OneFramePerCommandWithinTheLimit)
{
	Pipe p;
	// The library writes commands to fd[0]; fd[1] is the packet side, which these calls do not
	// need.
	int fd[2] = {p.wr, -1};
	SendText(fd, "", 0);
	// An empty command is still sent, as 24 bytes of window, length and continue word; a null one
	// below adds nothing.
	EXPECT_EQ(p.pending(), 24);
	SendText(fd, nullptr, 0);
	EXPECT_EQ(p.pending(), 24);
	SendText(fd, "abc", 0x1234);
	EXPECT_EQ(p.pending(), 24 + 27);
	std::string limit(1000, 'x');
	SendText(fd, limit.c_str(), 0);
	std::string over(1001, 'y');
	// The command of 1001 characters must be reported with its length and leave no frame, hence
	// three frames below, the last with exactly 1000 characters.
	testing::internal::CaptureStderr();
	SendText(fd, over.c_str(), 0);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("1001"), std::string::npos) << err;

	std::vector<Frame> f = frames_of(p.take());
	ASSERT_EQ(f.size(), 3u);
	EXPECT_EQ(f[0].text, "");
	EXPECT_EQ(f[1].window, 0x1234u);
	EXPECT_EQ(f[1].text, "abc");
	EXPECT_EQ(f[1].cont, 1u);
	EXPECT_EQ(f[2].text, limit);
}

TEST(SendText, ContinueIsZeroFromTheQuitNotificationOn)
{
	// The quit state outlasts the call that sets it, as the third frame shows, so it must not
	// reach the other tests, which expect a continue word of 1.
	tarq_test::in_child([] {
		Pipe p;
		int fd[2] = {p.wr, -1};
		SendText(fd, "before", 0);
		SendQuitNotification(fd);
		SendText(fd, "after", 0);
		std::vector<Frame> f = frames_of(p.take());
		ASSERT_EQ(f.size(), 3u);
		EXPECT_EQ(f[0].cont, 1u);
		EXPECT_EQ(f[1].text, "NOP UNLOCK");
		EXPECT_EQ(f[1].cont, 0u);
		EXPECT_EQ(f[2].cont, 0u);
	});
}

TEST(SendText, PipeSplitsAtEveryCommaAndFixedTexts)
{
	Pipe p;
	int fd[2] = {p.wr, -1};
	// The trailing comma yields a third, empty command, and the blank after the first comma stays
	// part of " b".
	SendTarqPipe(fd, "a, b,", 7);
	// Quotes are not parsed: the title is cut.
	SendTarqPipe(fd, "Title \"x,y\"", 0);
	std::vector<Frame> f = frames_of(p.take());
	ASSERT_EQ(f.size(), 5u);
	EXPECT_EQ(f[0].text, "a");
	EXPECT_EQ(f[1].text, " b");
	EXPECT_EQ(f[2].text, "");
	EXPECT_EQ(f[2].window, 7u);
	EXPECT_EQ(f[3].text, "Title \"x");
	EXPECT_EQ(f[4].text, "y\"");

	SetMessageMask(fd, MX_REPLY);
	// The mask bits are sent as one decimal number: 4456448 is 4194304 for M_STRING plus 262144
	// for M_CONFIG_INFO.
	SetMessageMask(fd, M_STRING | M_CONFIG_INFO);
	SetSyncMask(fd, M_STRING);
	SetNoGrabMask(fd, 0);
	SendFinishedStartupNotification(fd);
	SendUnlockNotification(fd);
	std::vector<std::string> expected = {"SET_MASK 18446744071562067984", "SET_MASK 4456448",
		"SET_SYNC_MASK 4194304", "SET_NOGRAB_MASK 0", "NOP FINISHED STARTUP", "NOP UNLOCK"};
	EXPECT_EQ(texts_of(p.take()), expected);
}

TEST(GetConfigLine, AsksOnceSkipsOtherPacketsAndLeadingBlanks)
{
	tarq_test::in_child([] {
		Pipe to_wm;
		Pipe from_wm;
		// Two pipes, one per direction, so that the request the library sends cannot mix with the
		// packets it reads.
		int fd[2] = {to_wm.wr, from_wm.rd};
		from_wm.put(packet(M_NEW_DESK, {1}));
		from_wm.put(packet(M_CONFIG_INFO, text_body(" \t DesktopSize 3 3")));
		from_wm.put(packet(M_STRING, text_body("not a line")));
		from_wm.put(packet(M_CONFIG_INFO, text_body("   ")));
		from_wm.put(packet(M_CONFIG_INFO, text_body("*Probe: x")));
		from_wm.put(packet(M_END_CONFIG_INFO, {}));
		char *line = nullptr;
		std::vector<std::string> got;
		// A null line ends the loop. A line of blanks arrives as an empty string, not as null, and
		// must not end it.
		for (GetConfigLine(fd, &line); line; GetConfigLine(fd, &line))
			got.push_back(line);
		EXPECT_EQ(got, (std::vector<std::string>{"DesktopSize 3 3", "", "*Probe: x"}));
		// Four calls were made, three lines and the end, but only the first sent the request.
		EXPECT_EQ(texts_of(to_wm.take()), std::vector<std::string>{"Send_ConfigInfo"});

		// End of input is the end too.
		from_wm.close_write();
		// A stale pointer shows that end of input really sets the line to null. take() has emptied
		// to_wm, so nothing pending means no second request.
		line = (char *)"stale";
		GetConfigLine(fd, &line);
		EXPECT_EQ(line, nullptr);
		EXPECT_EQ(to_wm.pending(), 0);
	});
	// Separate from the block above, because the library remembers that it has already asked.
	tarq_test::in_child([] {
		Pipe to_wm;
		Pipe from_wm;
		int fd[2] = {to_wm.wr, from_wm.rd};
		char match[] = "*Probe";
		InitGetConfigLine(fd, match);
		from_wm.put(packet(M_END_CONFIG_INFO, {}));
		char *line = nullptr;
		GetConfigLine(fd, &line);
		EXPECT_EQ(line, nullptr);
		EXPECT_EQ(texts_of(to_wm.take()), std::vector<std::string>{"Send_ConfigInfo *Probe"});
	});
}

TEST(ParseModuleArgs, NameAliasAndUserArguments)
{
	struct Case
	{
		const char *name;
		std::vector<std::string> argv;
		// Nonzero lets the seventh argument replace the name taken from argv[0]; zero leaves it as
		// the first user argument.
		int alias;
		bool parsed;
		const char *module_name;
		int user_argc;
		const char *first_user;
	};
	const Case cases[] = {
		{"five arguments", {"/m/Probe", "5", "6", "none", "0"}, 0, false, "", 0, nullptr},
		{"six: no user arguments", {"/usr/lib/tarq/Probe", "5", "6", "none", "1a2b", "c"}, 0, true, "Probe", 0,
			nullptr},
		{"six with alias allowed: name from argv[0]", {"Probe", "5", "6", "none", "0", "0"}, 1, true, "Probe", 0,
			nullptr},
		{"alias", {"/x/Probe", "5", "6", "cfg", "0", "0", "MyAlias", "u1"}, 1, true, "MyAlias", 1, "u1"},
		{"alias not allowed", {"/x/Probe", "5", "6", "cfg", "0", "0", "MyAlias", "u1"}, 0, true, "Probe", 2,
			"MyAlias"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::string> storage = c.argv;
		// Holds pointers into the strings of storage, so storage must stay unchanged while the
		// parsed arguments are in use.
		std::vector<char *> argv;
		for (std::string &s : storage)
			argv.push_back(&s[0]);
		argv.push_back(nullptr);
		// The count leaves out the closing nullptr, as argc does in main.
		ModuleArgs *a = ParseModuleArgs((int)storage.size(), argv.data(), c.alias);
		ASSERT_EQ(a != nullptr, c.parsed);
		if (!a)
			continue;
		EXPECT_STREQ(a->name, c.module_name);
		EXPECT_EQ(a->namelen, (int)strlen(c.module_name));
		EXPECT_EQ(a->to_tarq, 5);
		EXPECT_EQ(a->from_tarq, 6);
		EXPECT_EQ(a->user_argc, c.user_argc);
		if (c.first_user)
			EXPECT_STREQ(a->user_argv[0], c.first_user);
		else
			EXPECT_EQ(a->user_argv, nullptr);
	}
	// Window and decoration are read as hexadecimal without a prefix: "1a2b" becomes 0x1a2b and
	// "c" becomes 12. A descriptor of -1 is passed through and does not make parsing fail.
	std::vector<std::string> storage = {"P", "3", "-1", "none", "1a2b", "c"};
	std::vector<char *> argv;
	for (std::string &s : storage)
		argv.push_back(&s[0]);
	ModuleArgs *a = ParseModuleArgs(6, argv.data(), 0);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->from_tarq, -1);
	EXPECT_EQ(a->window, 0x1a2bu);
	EXPECT_EQ(a->decoration, 0xcu);
}

} // namespace
