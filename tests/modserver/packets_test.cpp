// Packets as a module reads them: headers, text packets and their limits, extended types, name and picture packets, the window configuration packet.
#include "wm_harness.h"

#include <stdint.h>

using namespace wm_test;

namespace {

// A window record of the test's own, enough for the packet senders.
struct FakeWindow
{
	TarqWindow w;
	FakeWindow()
	{
		// The packets are compared with exact values, so a field that a test leaves alone must be
		// zero and not leftover stack contents. The layout and flag tests rely on this when they
		// expect 0.
		memset(&w, 0, sizeof(w));
		w.wins.client = 0x400001;
		w.wins.frame = 0x600002;
	}
};

// Word k of the flag block (bytes 224 + 4k of the configuration body).
uint32_t flag_word(const Packet &p, int k)
{
	// The 27 long words fill bytes 0 to 215 and four 16-bit values fill bytes 216 to 223, so word
	// 0 starts at 224 and word 11 ends at byte 271.
	const unsigned char *bytes = (const unsigned char *)p.body.data();
	uint32_t v;
	memcpy(&v, bytes + 224 + 4 * k, 4);
	return v;
}

// The offset counts bytes from the start of the body, which excludes the four header words.
uint16_t short_at(const Packet &p, int offset)
{
	const unsigned char *bytes = (const unsigned char *)p.body.data();
	uint16_t v;
	memcpy(&v, bytes + offset, 2);
	return v;
}

uint32_t u32_at(const Packet &p, int offset)
{
	const unsigned char *bytes = (const unsigned char *)p.body.data();
	uint32_t v;
	memcpy(&v, bytes + offset, 4);
	return v;
}

// Sends from the test and waits until the module logged n packets of that type.
std::vector<Packet> wait_packets(Wm &wm, const std::string &who, unsigned long type, size_t n)
{
	// An ASSERT cannot be used in a function that returns a value, so a timeout is only recorded
	// and the caller gets whatever arrived. More than n packets also end the wait, hence the exact
	// size checks in the callers.
	EXPECT_TRUE(wm.wait_until([&] { return wm.packets_of(who, type).size() >= n; })) << who;
	return wm.packets_of(who, type);
}

} // namespace

TEST_F(ModServer, TextPacketSizesAndCutting)
{
	tmodule *m = wm.start("T");
	std::string long_text(3000, 'q');
	for (size_t i = 0; i < long_text.size(); i++)
	{
		// A repeating alphabet shows a shifted or misplaced cut, which a run of one letter would
		// hide.
		long_text[i] = (char)('a' + i % 26);
	}
	struct Case
	{
		std::string text;
		// Sizes count long words: 4 of header, 3 numbers, then the text with its terminating zero,
		// rounded up. "1234567" needs 8 bytes, so 4 + 3 + 1 = 8; one more character needs a second
		// word, so 9. At 256 words, 249 are left for text, which is 1992 bytes or 1991 characters
		// and the zero.
		unsigned long size;
		std::string received;
	} cases[] = {
		{"", 8, ""},
		{"1234567", 8, "1234567"},
		{"12345678", 9, "12345678"},
		{long_text, 256, long_text.substr(0, 1991)},
	};
	// each written before the next: a name still queued gives way to a later one of the same window
	for (const Case &c : cases)
	{
		SendName(m, M_WINDOW_NAME, 1, 2, 3, c.text.c_str());
		FlushMessageQueue(m);
	}
	FlushMessageQueue(m);
	auto got = wait_packets(wm, "T", M_WINDOW_NAME, 4);
	ASSERT_EQ(got.size(), 4u);
	for (size_t i = 0; i < 4; i++)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(got[i].size, cases[i].size);
		EXPECT_EQ(got[i].body.size() + 4, cases[i].size);
		EXPECT_EQ(got[i].body[0], 1UL);
		EXPECT_EQ(got[i].body[1], 2UL);
		EXPECT_EQ(got[i].body[2], 3UL);
		EXPECT_EQ(got[i].text(), cases[i].received);
		// Every byte after the text is zero.
		const unsigned char *bytes = (const unsigned char *)&got[i].body[3];
		size_t nbytes = (got[i].body.size() - 3) * sizeof(unsigned long);
		// Starting at the text length covers the terminator as well as the padding: byte 7 alone
		// for "1234567", bytes 8 to 15 for "12345678".
		for (size_t b = cases[i].received.size(); b < nbytes; b++)
		{
			ASSERT_EQ(bytes[b], 0) << "byte " << b;
		}
	}
	// A NULL text sends nothing.
	SendName(m, M_WINDOW_NAME, 0, 0, 0, nullptr);
	// All four packets have been received by now, so anything in the queue could only come from
	// the call above.
	EXPECT_EQ(tqueue_get_length(&m->xpipeQueue), 0u);
}

TEST_F(ModServer, ExtendedTypesAreSignExtendedAndHeaderOnlyPacketsHaveSize4)
{
	tmodule *m = wm.start("X");
	SendName(m, MX_VISIBLE_ICON_NAME, 0, 0, 0, "v");
	BroadcastPropertyChange(PROPERTY_KIND_BACKGROUND, 0, 0, "");
	// With a count of 0 no numbers follow the header, so the packet is just its four header words.
	SendPacket(m, M_END_WINDOWLIST, 0);
	SendPacket(m, M_END_CONFIG_INFO, 0);
	FlushMessageQueue(m);
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("X").size() >= 4; }));
	auto got = wm.packets_of("X");
	// The module reads the type as a 64-bit word. An extended type has bit 31 set, and that bit is
	// repeated through the upper half; 0x4000 and 0x80000 below have it clear and arrive
	// unchanged.
	EXPECT_EQ(got[0].type, 0xFFFFFFFF80000001UL);
	EXPECT_EQ(got[1].type, 0xFFFFFFFF80000008UL);
	// An empty text still takes one word for its terminator: 4 + 3 + 1.
	EXPECT_EQ(got[1].size, 8UL);
	EXPECT_EQ(got[1].body[0], (unsigned long)PROPERTY_KIND_BACKGROUND);
	EXPECT_EQ(got[2].type, 0x4000UL);
	EXPECT_EQ(got[2].size, 4UL);
	EXPECT_EQ(got[3].type, 0x80000UL);
	EXPECT_EQ(got[3].size, 4UL);
}

TEST_F(ModServer, WindowNamesGoInOrderAndUnsetTextsAreSkipped)
{
	tmodule *m = wm.start("N");
	FakeWindow fw;
	fw.w.name.name = (char *)"title";
	// This is the unset text: it must yield no packet at all, not an empty one, so three packets
	// are expected.
	fw.w.visible_name = nullptr;
	fw.w.icon_name.name = (char *)"icon";
	fw.w.visible_icon_name = (char *)"icon (2)";
	BroadcastWindowIconNames(&fw.w, True, True);
	FlushMessageQueue(m);
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("N").size() >= 3; }));
	auto got = wm.packets_of("N");
	ASSERT_EQ(got.size(), 3u);
	EXPECT_EQ(got[0].type, M_WINDOW_NAME);
	EXPECT_EQ(got[0].text(), "title");
	EXPECT_EQ(got[1].type, M_ICON_NAME);
	EXPECT_EQ(got[2].type, MX_VISIBLE_ICON_NAME);
	EXPECT_EQ(got[2].text(), "icon (2)");
	EXPECT_EQ(got[2].body[0], 0x400001UL);
	EXPECT_EQ(got[2].body[1], 0x600002UL);
	// The third number is the address of the window record itself, which is why the test compares
	// it with a pointer.
	EXPECT_EQ(got[2].body[2], (unsigned long)&fw.w);
}

TEST_F(ModServer, MiniIconPacketHasNineFixedWords)
{
	tmodule *m = wm.start("P");
	TarqPicture pic;
	memset(&pic, 0, sizeof(pic));
	pic.width = 16;
	pic.height = 12;
	pic.depth = 24;
	pic.picture = 0x1001;
	pic.mask = 0x1002;
	pic.alpha = 0x1003;
	SendTarqPicture(m, M_ICON_FILE, 1, 2, 3, &pic, "wrong type");
	SendTarqPicture(m, M_MINI_ICON, 1, 2, 3, &pic, nullptr);
	// Neither a wrong packet type nor a null name may queue anything. This is checked before the
	// valid calls, while the queue is still otherwise empty.
	EXPECT_EQ(tqueue_get_length(&m->xpipeQueue), 0u);
	SendTarqPicture(m, M_MINI_ICON, 1, 2, 3, &pic, "mini.png");
	// A null picture is still sent, unlike a null name: its six picture words are zero.
	SendTarqPicture(m, M_MINI_ICON, 1, 2, 3, nullptr, "");
	FlushMessageQueue(m);
	auto got = wait_packets(wm, "P", M_MINI_ICON, 2);
	ASSERT_EQ(got.size(), 2u);
	std::vector<unsigned long> head(got[0].body.begin(), got[0].body.begin() + 9);
	EXPECT_EQ(head, (std::vector<unsigned long>{1, 2, 3, 16, 12, 24, 0x1001, 0x1002, 0x1003}));
	// The name follows nine numbers here, not three as in the text packets.
	EXPECT_EQ(got[0].text(9), "mini.png");
	EXPECT_EQ(got[1].size, 4UL + 9 + 1);
	for (int i = 3; i < 9; i++)
	{
		EXPECT_EQ(got[1].body[i], 0UL);
	}
}

TEST_F(ModServer, ConfigurationPacketLayout)
{
	tmodule *m = wm.start("C");
	FakeWindow fw;
	TarqWindow &w = fw.w;
	// The negative x must arrive sign-extended to a full long word, as must the desk and the layer
	// hint below.
	w.g.frame = {-20, 30, 640, 480};
	w.Desk = -1;
	w.layer = 4;
	w.hints.base_width = 2;
	w.hints.base_height = 3;
	w.hints.width_inc = 6;
	w.hints.height_inc = 13;
	// These differ from the increments in hints, so mixing up the two sets would show.
	w.orig_hints.width_inc = 7;
	w.orig_hints.height_inc = 14;
	w.hints.min_width = 10;
	w.hints.min_height = 11;
	w.hints.max_width = 32767;
	w.hints.max_height = 32766;
	w.wins.icon_title_w = 0x700003;
	w.wins.icon_pixmap_w = 0x700004;
	w.hints.win_gravity = 7;
	w.colors.fore = 0xabcdef;
	w.colors.back = 0x123456;
	w.ewmh_hint_layer = -2;
	// This one is unsigned and must keep its upper half clear, in contrast to the -2 just above.
	w.ewmh_hint_desktop = 0xfffffffeUL;
	w.ewmh_window_type = 5;
	w.title_thickness = 21;
	w.boundary_width = 4;
	SendConfig(m, M_CONFIGURE_WINDOW, &w);
	FlushMessageQueue(m);
	auto got = wait_packets(wm, "C", M_CONFIGURE_WINDOW, 1);
	const Packet &p = got[0];
	// The body is 35 words or 280 bytes: 216 of long words, 8 of 16-bit values, 48 of flags, then
	// two 32-bit values at 272 and 276. The header adds 4 words.
	EXPECT_EQ(p.size, 39UL);
	ASSERT_EQ(p.body.size(), 35u);
	std::vector<unsigned long> words(p.body.begin(), p.body.begin() + 27);
	std::vector<unsigned long> expected = {
		0x400001, 0x600002, (unsigned long)&w, (unsigned long)-20L, 30, 640, 480, ~0UL, 4, 2, 3, 6, 13, 7, 14,
		10, 11, 32767, 32766, 0x700003, 0x700004, 7, 0xabcdef, 0x123456, (unsigned long)-2L, 0xfffffffeUL, 5,
	};
	EXPECT_EQ(words, expected);
	EXPECT_EQ(short_at(p, 216), 21);
	EXPECT_EQ(short_at(p, 218), 4);
	EXPECT_EQ(short_at(p, 220), 0);
	EXPECT_EQ(short_at(p, 222), 0);
	for (int k = 0; k < 12; k++)
	{
		EXPECT_EQ(flag_word(p, k), 0u) << "word " << k;
	}
	EXPECT_EQ(u32_at(p, 276), 0u);
}

TEST_F(ModServer, FlagBlockIsPackedByTheMasks)
{
	tmodule *m = wm.start("F");
	struct Case
	{
		const char *what;
		std::function<void(window_flags &)> set;
		int word;
		// The whole expected value of that word, with the field's number shifted into place:
		// shaded_dir 5 is binary 101, and 5 << 14 gives 0x00014000.
		uint32_t mask;
	} cases[] = {
		{"sticky across pages", [](window_flags &f) { f.common.is_sticky_across_pages = 1; }, 0, 0x80000000u},
		{"title dir 2", [](window_flags &f) { f.common.title_dir = 2; }, 0, 0x04000000u},
		{"user state 0", [](window_flags &f) { f.common.user_states = 1; }, 1, 0x00000001u},
		{"window list skip", [](window_flags &f) { f.common.s.do_window_list_skip = 1; }, 2, 0x00000400u},
		{"icon suppressed", [](window_flags &f) { f.common.s.is_icon_suppressed = 1; }, 3, 0x00040000u},
		{"focus click icon", [](window_flags &f) { f.common.s.focus_policy.do_focus_click.icon = 1; }, 6,
			0x20000000u},
		{"mouse buttons 9", [](window_flags &f) { f.common.s.focus_policy.use_mouse_buttons = 0x100; }, 7,
			0x02000000u},
		{"sort window list", [](window_flags &f) { f.common.s.focus_policy.do_sort_windowlist_by = 1; }, 8,
			0x10000000u},
		{"iconified", [](window_flags &f) { f.is_iconified = 1; }, 9, 0x00001000u},
		{"icon unmapped", [](window_flags &f) { f.is_icon_unmapped = 1; }, 9, 0x00000020u},
		{"transient", [](window_flags &f) { f.is_transient = 1; }, 10, 0x00800000u},
		{"shaded dir 5", [](window_flags &f) { f.shaded_dir = 5; }, 10, 0x00014000u},
		{"init wm desktop 3", [](window_flags &f) { f.has_ewmh_init_wm_desktop = 3; }, 11, 0x00001800u},
	};
	for (const Case &c : cases)
	{
		// A fresh record for each case keeps the flag of one case out of the next packet.
		FakeWindow fw;
		c.set(fw.w.flags);
		SendConfig(m, M_CONFIGURE_WINDOW, &fw.w);
		// written before the next, which a window record at the same place would otherwise replace
		FlushMessageQueue(m);
	}
	// Every field at its widest value sets exactly the bits of the listed masks.
	FakeWindow all;
	memset(&all.w.flags, 0xff, sizeof(all.w.flags));
	SendConfig(m, M_CONFIGURE_WINDOW, &all.w);
	FlushMessageQueue(m);
	size_t n = sizeof(cases) / sizeof(cases[0]);
	auto got = wait_packets(wm, "F", M_CONFIGURE_WINDOW, n + 1);
	ASSERT_EQ(got.size(), n + 1);
	for (size_t i = 0; i < n; i++)
	{
		SCOPED_TRACE(cases[i].what);
		for (int k = 0; k < 12; k++)
		{
			// Checking all twelve words also catches a flag that lands in a second place.
			EXPECT_EQ(flag_word(got[i], k), k == cases[i].word ? cases[i].mask : 0u) << "word " << k;
		}
	}
	// Clear bits here must stay zero even though every bit of the source was set: word 0 uses only
	// its top seven bits.
	const uint32_t full[12] = {0xFE000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFC0u, 0xE0000000u, 0xE0000000u,
		0xE0000000u, 0xFFFFFFFFu, 0xF0000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFF800u};
	for (int k = 0; k < 12; k++)
	{
		EXPECT_EQ(flag_word(got[n], k), full[k]) << "word " << k;
	}
}

TEST_F(ModServer, AllowedActionsAreDecidedOneByOne)
{
	tmodule *m = wm.start("A");
	FakeWindow closable;
	closable.w.flags.does_wm_delete_window = 0;
	FakeWindow fixed;
	fixed.w.flags.does_wm_delete_window = 1;
	fixed.w.flags.common.s.is_fixed = 1;
	// These two take away only move and iconify; the other operations stay allowed.
	fixed.w.flags.common.s.is_uniconifiable = 1;
	// As a managed window without Motif hints: every operation allowed, sizes free.
	for (FakeWindow *f : {&closable, &fixed})
	{
		f->w.functions = 0x3e;
		f->w.hints.max_width = 32767;
		f->w.hints.max_height = 32767;
	}
	SendConfig(m, M_ADD_WINDOW, &closable.w);
	SendConfig(m, M_ADD_WINDOW, &fixed.w);
	FlushMessageQueue(m);
	// The answers fill the word after the flag block from bit 31 down, in the order listed below.
	// Delete is bit 30, so it is the gap in 0xBE000000.
	auto got = wait_packets(wm, "A", M_ADD_WINDOW, 2);
	// move, (no delete), destroy, close, maximize, resize, iconify
	EXPECT_EQ(u32_at(got[0], 272), 0xBE000000u);
	// no move, delete, destroy, close, maximize, resize, no iconify
	EXPECT_EQ(u32_at(got[1], 272), 0x7C000000u);
}

TEST_F(ModServer, ErrorLinesReachModulesCutTo999Characters)
{
	wm.start("E");
	std::string head = "[tarq][T]: <<ERROR>> ";
	struct Case
	{
		size_t line_length;
		bool is_cut;
	} cases[] = {{999, false}, {1000, true}, {2000, true}};
	testing::internal::CaptureStderr();
	for (const Case &c : cases)
	{
		// The length counts the prefix and the newline that ends the line, so both are taken off:
		// 999 leaves 977 letters after the 21-character prefix.
		std::string text(c.line_length - head.size() - 1, 'm');
		tarq_msg(ERR, "T", "%s", text.c_str());
	}
	testing::internal::GetCapturedStderr();
	FlushAllMessageQueues();
	auto got = wait_packets(wm, "E", M_ERROR, 3);
	ASSERT_EQ(got.size(), 3u);
	for (size_t i = 0; i < 3; i++)
	{
		std::string line = head + std::string(cases[i].line_length - head.size() - 1, 'm') + "\n";
		// A cut line keeps 995 characters and gains "...\n", which makes 999 again. So 999 is the
		// longest line that arrives whole, and 1000 is the first to lose its end.
		std::string expected = cases[i].is_cut ? line.substr(0, 995) + "...\n" : line;
		EXPECT_EQ(got[i].text(), expected) << cases[i].line_length;
		EXPECT_EQ(got[i].text().size(), 999u);
	}
}
