// Commands from modules: command frames and their limits, the context a command runs in, SendToModule, Send_Reply and Send_WindowList.
#include "wm_harness.h"

#include <X11/Xutil.h>

#include "TEvent.h"

using namespace wm_test;

namespace {

// Allocates in the default colormap of the screen, and a read-only colour allocated there twice
// has the same pixel. The result can therefore be compared with the pixels in the packets.
Pixel named_pixel(const char *name)
{
	XColor c;
	XColor exact;
	XAllocNamedColor(dpy, DefaultColormap(dpy, Scr.screen), name, &c, &exact);
	return c.pixel;
}

} // namespace

TEST_F(ModServer, FrameLengthLimit)
{
	// The frame is filled up with x to 1000 bytes in all. "Send_Reply " takes 11 of them, so 989
	// come back in the reply.
	wm.start("Ok", "@frame 1000 Send_Reply \n");
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("Ok", MX_REPLY).empty(); }));
	EXPECT_EQ(wm.packets_of("Ok", MX_REPLY)[0].text(), std::string(1000 - 11, 'x'));

	testing::internal::CaptureStderr();
	tmodule *m = wm.start("Big", "@frame 1001 Send_Reply \n");
	// The module Ok is still running, so a length of 1 means that Big has been dropped.
	ASSERT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 1; }));
	std::string err = testing::internal::GetCapturedStderr();
	char expected[128];
	// The message contains the address of the module, so the expected text can be built only after
	// the start.
	snprintf(expected, sizeof(expected),
		"[tarq][module_receive]: <<ERROR>> Module(%p) command is too big (1001), limit is 1000\n", (void *)m);
	EXPECT_EQ(err, expected);
	EXPECT_TRUE(wm.packets_of("Big", MX_REPLY).empty());
	// The dropped module sees its pipe closed, which ends it.
	EXPECT_TRUE(wm.wait_until([&] { return wm.has_line("Big", "eof"); }));
}

TEST_F(ModServer, LastCommandRunsAndTheModuleGoes)
{
	wm.start("L", "@last Send_Reply bye\n");
	// The list is empty before the reply is looked for: the command was run although its module
	// was leaving, and the answer still has to reach it.
	ASSERT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 0; }));
	EXPECT_TRUE(wm.wait_until([&] { return replied(wm, "L", "bye"); }));
}

TEST_F(ModServer, ModuleStuckInTheMiddleOfAFrameIsDroppedWithoutBlocking)
{
	wm.start("Other");
	testing::internal::CaptureStderr();
	tmodule *m = wm.start("Stuck", "@partial\n");
	ASSERT_TRUE(wm.wait_until([&] { return module_list_len(&module_list) == 1; }, 5000));
	std::string err = testing::internal::GetCapturedStderr();
	char expected[128];
	// The size word is missing when the read gives up: 0 of its 8 bytes, the size of an unsigned
	// long on a 64-bit system.
	snprintf(expected, sizeof(expected),
		"[tarq][module_receive]: <<ERROR>> Fail to read command size (Module: %p, read: 0, size: 8)\n",
		(void *)m);
	EXPECT_EQ(err, expected);
	// A second module must still be served, which shows that the half frame did not hold up the
	// window manager.
	wm.run("SendToModule Other still here");
	EXPECT_TRUE(wm.wait_until([&] { return !wm.packets_of("Other", M_STRING).empty(); }));
}

TEST_F(ModServer, CommandsRunInTheContextOfTheirWindow)
{
	TarqWindow fw;
	memset(&fw, 0, sizeof(fw));
	fw.wins.client = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
	// A made-up number: no such window exists, it is only reported back in the reply.
	fw.wins.frame = 0x600009;
	// Ties the client window to the structure. A command's window id is looked up through this
	// context, so this alone makes the window a managed one.
	XSaveContext(dpy, fw.wins.client, TarqContext, (XPointer)&fw);
	char script[256];
	// Three cases: a managed window, the id 0x1234 that nothing is registered for, and no window
	// at all.
	snprintf(script, sizeof(script), "@win %lx Send_Reply managed\n@win 1234 Send_Reply unmanaged\nSend_Reply none\n",
		fw.wins.client);
	wm.start("W", script);
	ASSERT_TRUE(wm.wait_until([&] { return wm.packets_of("W", MX_REPLY).size() == 3; }));
	auto got = wm.packets_of("W", MX_REPLY);
	EXPECT_EQ(got[0].text(), "managed");
	// The reply's first three words describe the context the command ran in: client window, frame
	// and the address of the structure.
	EXPECT_EQ(got[0].body[0], fw.wins.client);
	EXPECT_EQ(got[0].body[1], 0x600009UL);
	EXPECT_EQ(got[0].body[2], (unsigned long)&fw);
	for (int i = 1; i < 3; i++)
	{
		// Joined by OR, the three words give 0 only if each of them is 0.
		EXPECT_EQ(got[i].body[0] | got[i].body[1] | got[i].body[2], 0UL) << got[i].text();
	}
	// The structure lives on this function's stack, so its entry must be gone before the function
	// returns.
	XDeleteContext(dpy, fw.wins.client, TarqContext);
	XDestroyWindow(dpy, fw.wins.client);
}

TEST_F(ModServer, PopupAloneRunsWithAFakePress)
{
	// Only the bare word, in upper or lower case, gets a press; with a menu name after it, it is
	// treated like any other command.
	struct Case
	{
		const char *command;
		int type;
	} cases[] = {
		{"popup", ButtonPress},
		{"PoPuP", ButtonPress},
		{"Popup RootMenu", ButtonRelease},
		{"Nop", ButtonRelease},
	};
	// No process stands behind this module; it only gives the inputs below an owner.
	tmodule *m = module_alloc();
	module_list_insert(m, &module_list);
	for (const Case &c : cases)
	{
		size_t len = strlen(c.command);
		// One block holds the structure and, directly behind it, the text with its closing zero,
		// so both are released together.
		tmodule_input *input = (tmodule_input *)malloc(sizeof(tmodule_input) + len + 1);
		input->window = 0;
		input->module = m;
		input->command = (char *)(input + 1);
		memcpy(input->command, c.command, len + 1);
		testing::internal::CaptureStderr();
		module_input_execute(input);
		testing::internal::GetCapturedStderr();
		const XEvent *e = tev_get_last_event_address();
		EXPECT_EQ(e->type, c.type) << c.command;
		EXPECT_EQ(e->xbutton.button, 1u);
		// The button state has to agree with the event type: button 1 is held during the fake
		// press and not during the release.
		EXPECT_EQ((e->xbutton.state & Button1Mask) != 0, c.type == ButtonPress) << c.command;
	}
}

TEST_F(ModServer, SendToModuleAddressesNamesAndAliases)
{
	wm.start("A");
	wm.start("B");
	wm.run("SendToModule B hello world");
	wm.run("SendToModule B");
	wm.run("SendToModule A marker");
	ASSERT_TRUE(wm.wait_until([&] {
		return wm.packets_of("B", M_STRING).size() == 2 && !wm.packets_of("A", M_STRING).empty();
	}));
	auto b = wm.packets_of("B", M_STRING);
	EXPECT_EQ(b[0].text(), "hello world");
	EXPECT_EQ(b[0].body[0] | b[0].body[1] | b[0].body[2], 0UL);
	EXPECT_EQ(b[1].text(), "");
	// The size counts words: 4 of header, 3 of window context and 1 for the empty text, which
	// still takes a whole word.
	EXPECT_EQ(b[1].size, 8UL);
	auto a = wm.packets_of("A", M_STRING);
	// Exactly one packet: neither of the two strings sent to B came here as well.
	ASSERT_EQ(a.size(), 1u);
	EXPECT_EQ(a[0].text(), "marker");

	// A pattern that matches the program name reaches both.
	wm.run("SendToModule */pktlog both");
	EXPECT_TRUE(wm.wait_until([&] {
		return wm.packets_of("A", M_STRING).size() == 2 && wm.packets_of("B", M_STRING).size() == 3;
	}));
}

TEST_F(ModServer, SendReplyAnswersTheAskingModule)
{
	wm.start("R", "Send_Reply ping pong\n");
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("R", MX_REPLY).empty(); }));
	Packet p = wm.packets_of("R", MX_REPLY)[0];
	// Written out in full to fix the value on the wire: 0x80000010 with its sign extended to 64
	// bits.
	EXPECT_EQ(p.type, 0xFFFFFFFF80000010UL);
	EXPECT_EQ(p.text(), "ping pong");
	EXPECT_EQ(p.body[0] | p.body[1] | p.body[2], 0UL);
	// From the configuration nobody is asking.
	wm.run("Send_Reply nobody");
	wm.run("Send_WindowList");
	// Without an asking module nothing may be queued, not even for R, the only module there is.
	EXPECT_EQ(tqueue_get_length(&module_list->module->xpipeQueue), 0u);
}

TEST_F(ModServer, WindowListOfAnEmptyDesktop)
{
	wm.start("Other");
	wm.start("WL", "Send_WindowList\n");
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("WL", M_END_WINDOWLIST).empty(); }));
	Pixel black = named_pixel("black");
	Pixel gray = named_pixel("gray");
	auto got = wm.packets_of("WL");
	ASSERT_EQ(got.size(), 5u);
	EXPECT_EQ(got[0].type, M_NEW_DESK);
	EXPECT_EQ(got[0].body, (std::vector<unsigned long>{0}));
	EXPECT_EQ(got[1].type, M_NEW_PAGE);
	// Position and desk are 0, followed by the screen's 1280 by 1024 pixels and the 3 by 3 pages.
	EXPECT_EQ(got[1].body, (std::vector<unsigned long>{0, 0, 0, 1280, 1024, 3, 3}));
	// No window has the focus, so the first two words are 0; the last two are the black and gray
	// pixels. The same body opens and closes the list.
	std::vector<unsigned long> focus = {0, 0, 1, black, gray};
	EXPECT_EQ(got[2].type, M_FOCUS_CHANGE);
	EXPECT_EQ(got[2].body, focus);
	EXPECT_EQ(got[3].type, M_FOCUS_CHANGE);
	EXPECT_EQ(got[3].body, focus);
	EXPECT_EQ(got[4].type, M_END_WINDOWLIST);
	// Four words are the header alone: the end notice has no body.
	EXPECT_EQ(got[4].size, 4UL);
	// Only the closing focus change goes to every module.
	ASSERT_TRUE(wm.wait_until([&] { return !wm.packets_of("Other", M_FOCUS_CHANGE).empty(); }));
	// One packet in all: the rest of the list went to the asking module only.
	EXPECT_EQ(wm.packets_of("Other").size(), 1u);
}

TEST_F(ModServer, WindowListWithOneIconifiedWindow)
{
	static char def_icon[] = "default.xpm";
	Scr.DefaultIcon = def_icon;
	TarqWindow fw;
	memset(&fw, 0, sizeof(fw));
	fw.wins.client = 0x400011;
	fw.wins.frame = 0x600011;
	fw.name.name = (char *)"xterm";
	fw.icon_name.name = (char *)"xt";
	fw.visible_name = (char *)"xterm (1)";
	fw.class_.res_class = (char *)"XTerm";
	fw.class_.res_name = (char *)"xterm";
	// The same pointer as the default icon, so the window has no icon file of its own, and the
	// sequence below names just the default.
	fw.icon_bitmap_file = Scr.DefaultIcon;
	fw.flags.is_iconified = 1;
	fw.icon_g.picture_w_g = {10, 20, 48, 48};
	fw.icon_g.title_w_g = {5, 68, 60, 14};
	// Hangs the window into the list by hand, as its only entry.
	Scr.TarqRoot.next = &fw;
	wm.start("WL", "Send_WindowList\n");
	bool done = wm.wait_until([&] { return !wm.packets_of("WL", M_END_WINDOWLIST).empty(); });
	// Taken out before any assertion can leave the function, since the list would otherwise point
	// into a stack frame that is gone.
	Scr.TarqRoot.next = nullptr;
	Scr.DefaultIcon = nullptr;
	ASSERT_TRUE(done);
	std::vector<unsigned long> types;
	for (const Packet &p : wm.packets_of("WL"))
	{
		types.push_back(p.type);
	}
	std::vector<unsigned long> expected = {M_NEW_DESK, M_NEW_PAGE, M_FOCUS_CHANGE, M_DEFAULT_ICON,
		M_CONFIGURE_WINDOW, M_WINDOW_NAME, M_ICON_NAME, M_VISIBLE_NAME, M_RES_CLASS, M_RES_NAME, M_ICONIFY,
		M_FOCUS_CHANGE, M_END_WINDOWLIST};
	EXPECT_EQ(types, expected);
	// The icon packet joins picture and title: position and width come from the picture, the
	// height is 48 + 14 = 62.
	Packet icon = wm.packets_of("WL", M_ICONIFY)[0];
	EXPECT_EQ(icon.body,
		(std::vector<unsigned long>{0x400011, 0x600011, (unsigned long)&fw, 10, 20, 48, 62}));
	EXPECT_EQ(wm.packets_of("WL", M_DEFAULT_ICON)[0].text(), "default.xpm");
	EXPECT_EQ(wm.packets_of("WL", M_RES_CLASS)[0].text(), "XTerm");
}
