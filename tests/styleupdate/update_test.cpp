// Black-box runs of the built tarq on Xvfb: run-time style changes re-frame only the windows they touch, decors survive them, and the default font and decor-font commands.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "wm_process.h"
#include "xserver.h"

using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

// The add-window packet type, which the module script waits for.
const char *const add_window = "20000000";

Window parent_of(Display *d, Window w)
{
	Window root, parent, *children = nullptr;
	unsigned int n;
	if (!XQueryTree(d, w, &root, &parent, &children, &n))
		return None;
	if (children)
		XFree(children);
	return parent;
}

Window frame_of(Display *d, Window w)
{
	Window root = DefaultRootWindow(d);
	for (Window p = parent_of(d, w); p != None && p != root; p = parent_of(d, w))
		w = p;
	return w;
}

struct Geo
{
	int x, y, w, h;
	bool operator==(const Geo &o) const
	{
		return x == o.x && y == o.y && w == o.w && h == o.h;
	}
};

Geo geometry_of(Display *d, Window w)
{
	Window root;
	int x, y;
	unsigned int wd, ht, bw, depth;
	XGetGeometry(d, w, &root, &x, &y, &wd, &ht, &bw, &depth);
	return {x, y, (int)wd, (int)ht};
}

Window make_client(Display *d, int x, int y, int w, int h, const char *cls)
{
	Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, w, h, 0, 0, 0);
	XSizeHints sh;
	memset(&sh, 0, sizeof(sh));
	sh.flags = USPosition | USSize;
	sh.x = x;
	sh.y = y;
	XSetWMNormalHints(d, win, &sh);
	XStoreName(d, win, cls);
	XClassHint ch = {(char *)cls, (char *)cls};
	XSetClassHint(d, win, &ch);
	XMapWindow(d, win);
	XSync(d, False);
	return win;
}

int configure_notifies(Display *d, Window w)
{
	int n = 0;
	XEvent ev;
	XSync(d, False);
	while (XCheckTypedWindowEvent(d, w, ConfigureNotify, &ev))
		n++;
	return n;
}

TEST(WmStyleUpdate, StyleChangesReachOnlyTheirWindowsAndKeepDecors)
{
	tarq_test::XServer srv{{"-screen", "0", "1024x768x24"}};
	Display *d = XOpenDisplay(srv.display().c_str());
	ASSERT_NE(d, nullptr);
	TempDir home;
	Window xlogo = make_client(d, 100, 100, 200, 100, "xlogo");
	Window xterm = make_client(d, 400, 100, 200, 100, "xterm");
	char win[32];
	snprintf(win, sizeof(win), "%lx", xlogo);
	home.write("script", std::string("@wait ") + add_window + "\n@wait " + add_window + "\nEcho framed\n@wait " +
			add_window + "\nStyle xlogo BorderWidth 9, HandleWidth 9\nDefaultFont nosuchfont\nColorset 3 bg red\n"
			"Style xterm BorderColorset 3\nUpdateStyles\nUpdateStyles\n"
			"Echo restyled\n@wait " + add_window + "\n@win " + win +
			" ChangeDecor Tall\nStyle xlogo BorderWidth 7\nUpdateStyles\nEcho redecorated\n@wait " + add_window +
			"\nStyle xlogo TitleAtLeft\nUpdateStyles\nEcho turned\n@wait " + add_window + "\nDestroyStyle *\nUpdateStyles\nEcho destroyed\n");
	home.write("config", "DefaultFont 9x15\nStyle * BorderWidth 5, HandleWidth 5, NoTitle\nStyle * CascadePlacement\n"
						 "Style xlogo Title\n"
						 "AddToDecor Tall\n+ TitleStyle Height 40\n+ IconFont x\n"
						 "Module " PKTLOG_PATH " Log " + home.path + "/script\n");
	WmProcess wm({"-d", srv.display(), "-f", home.path + "/config"}, {{"HOME", home.path}, {"PKTLOG_FD", "2"}});
	ASSERT_TRUE(wm.wait_stderr("text=xterm")) << wm.err();
	EXPECT_NE(wm.err().find("[tarq][LoadIconFont]: <<ERROR>> Decors do not support the IconFont command anymore. "
							"Please use 'Style <stylename> IconFont <fontname>' instead.  Sorry for the "
							"inconvenience.\n"),
		std::string::npos)
		<< wm.err();

	// Both are framed; watch the xterm frame for any reconfiguration.
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: framed")) << wm.err();
	Window xterm_frame = frame_of(d, xterm);
	Window xlogo_frame = frame_of(d, xlogo);
	ASSERT_NE(xterm_frame, xterm);
	ASSERT_NE(xlogo_frame, xlogo);
	Geo term = geometry_of(d, xterm_frame);
	EXPECT_EQ(term.w, 200 + 2 * 5);
	EXPECT_EQ(term.h, 100 + 2 * 5);
	Geo logo = geometry_of(d, xlogo_frame);
	int title = logo.h - logo.w + 200 - 100;
	XSelectInput(d, xterm_frame, StructureNotifyMask);
	XSync(d, False);

	// A border for xlogo alone; the default font that does not exist leaves the title as it was.
	make_client(d, 700, 300, 50, 50, "trigger");
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: restyled")) << wm.err();
	logo = geometry_of(d, xlogo_frame);
	EXPECT_EQ(logo.w, 200 + 2 * 9);
	EXPECT_EQ(logo.h - logo.w + 200 - 100, title);
	EXPECT_EQ(configure_notifies(d, xterm_frame), 0);
	// Only its colours changed: the border is drawn again in the colorset's background.
	{
		XImage *im = XGetImage(d, xterm_frame, 0, 0, term.w, term.h, AllPlanes, ZPixmap);
		ASSERT_NE(im, nullptr);
		EXPECT_EQ(XGetPixel(im, 3, term.h / 2) & 0xffffff, 0xff0000ul);
		XDestroyImage(im);
	}

	// A decor given by ChangeDecor stays when a later style change redecorates the window.
	Window trigger = make_client(d, 700, 400, 50, 50, "trigger");
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: redecorated")) << wm.err();
	logo = geometry_of(d, xlogo_frame);
	EXPECT_EQ(logo.h - logo.w, (100 + 40) - 200) << "the Tall decor's title of 40 pixels";
	EXPECT_EQ(configure_notifies(d, xterm_frame), 0);
	EXPECT_EQ(geometry_of(d, xterm_frame), term);

	// The title moves to the left: the frame trades its height for width, the client keeps its size.
	Geo client_before = geometry_of(d, xlogo);
	make_client(d, 700, 450, 50, 50, "turn");
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: turned")) << wm.err();
	Geo turned = geometry_of(d, xlogo_frame);
	EXPECT_EQ(turned.w, logo.w + 40);
	EXPECT_EQ(turned.h, logo.h - 40);
	Geo client_after = geometry_of(d, xlogo);
	EXPECT_EQ(client_after.w, client_before.w);
	EXPECT_EQ(client_after.h, client_before.h);
	EXPECT_EQ(configure_notifies(d, xterm_frame), 0);

	// Every window is redone after DestroyStyle *, and a window managed afterwards is framed.
	make_client(d, 700, 500, 50, 50, "late");
	ASSERT_TRUE(wm.wait_stderr("[tarq][Echo]: destroyed")) << wm.err();
	Window late = make_client(d, 600, 600, 60, 60, "later");
	ASSERT_TRUE(wm.wait_stderr("text=later")) << wm.err();
	EXPECT_NE(frame_of(d, late), late);
	EXPECT_TRUE(wm.alive()) << wm.err();
	EXPECT_EQ(wm.err().find("Sanitizer"), std::string::npos) << wm.err();
	EXPECT_EQ(wm.err().find("runtime error"), std::string::npos) << wm.err();
	(void)trigger;
	XCloseDisplay(d);
}

} // namespace
