// Icon box on Xvfb: the module run with the test as its window manager, checked through its frames and X windows.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fake_wm.h"
#include "vpacket.h"
#include "xserver.h"

namespace {

// A packet body is handled as 64-bit words, so the byte offsets CWP_W and CWP_DESK are divided by
// 8 to index it. The flags are 32-bit words and are therefore written through a byte pointer at
// CWP_FLAGS. Fields that are not set here, the geometry among them, stay zero.
std::vector<unsigned long> window_body(Window w, bool suppressed = true, long desk = 0)
{
	std::vector<unsigned long> b(CWP_BODY_BYTES / 8, 0);
	b[CWP_W / 8] = w;
	b[CWP_DESK / 8] = (unsigned long)desk;
	cwf_set((uint32_t *)((char *)b.data() + CWP_FLAGS), CWF_IS_ICON_SUPPRESSED, suppressed);
	return b;
}

// The test's own connection with two client windows standing for managed windows.
struct Desk
{
	Display *d;
	Window w1, w2, w3;
	Desk()
	{
		tarq_test::default_display();
		d = XOpenDisplay(nullptr);
		w1 = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
		w2 = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
		w3 = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
		// Xlib only queues the create requests. The module is a separate client, so the server
		// must know the three windows before their ids go out in packets.
		XSync(d, False);
	}
	~Desk()
	{
		// Closing the connection makes the server destroy the windows created on it, which is why
		// there are no XDestroyWindow calls.
		XCloseDisplay(d);
	}
	// The box's top-level window, found by its class.
	Window box()
	{
		Window r, p, *kids = nullptr, found = None;
		unsigned int n = 0;
		// XQueryTree lists direct children of the root and nothing deeper, so the box is found as
		// long as it has not been reparented into a frame. None is 0, which lets the loop
		// condition stop at the first match.
		XQueryTree(d, DefaultRootWindow(d), &r, &p, &kids, &n);
		for (unsigned int i = 0; i < n && !found; i++)
		{
			XClassHint ch;
			// XGetClassHint returns zero for a window without a WM_CLASS property, such as w1 to
			// w3, and then there are no strings to free.
			if (XGetClassHint(d, kids[i], &ch))
			{
				if (std::string(ch.res_class) == "TarqIconBox")
				{
					found = kids[i];
				}
				XFree(ch.res_name);
				XFree(ch.res_class);
			}
		}
		XFree(kids);
		return found;
	}
	// Mapped children of the icon area (main window > holder > icon area).
	int mapped_titles(Window box)
	{
		// Gives the lowest child in stacking order, which is the order XQueryTree uses, or None
		// for a window without children. Applied twice to the box it passes the holder and arrives
		// at the icon area.
		auto first_child = [&](Window w) {
			Window r, p, *kids = nullptr, c = None;
			unsigned int n = 0;
			if (XQueryTree(d, w, &r, &p, &kids, &n) && n > 0)
			{
				c = kids[0];
			}
			XFree(kids);
			return c;
		};
		Window area = first_child(first_child(box));
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		int mapped = 0;
		XQueryTree(d, area, &r, &p, &kids, &n);
		for (unsigned int i = 0; i < n; i++)
		{
			XWindowAttributes a;
			// A mapped window below an unmapped ancestor has the state IsUnviewable. Comparing
			// with IsUnmapped counts it as well, so the result does not depend on the box itself
			// being visible.
			if (XGetWindowAttributes(d, kids[i], &a) && a.map_state != IsUnmapped)
			{
				mapped++;
			}
		}
		XFree(kids);
		return mapped;
	}
	// Waits, by round trips, until cond holds (at most two seconds).
	bool until(const std::function<bool()> &cond)
	{
		// The deadline uses the steady clock, so a change of the wall clock cannot stretch or
		// shorten the wait. Conditions run many times and may store results: several tests assign
		// the box's window inside theirs and use it afterwards.
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (std::chrono::steady_clock::now() < end)
		{
			XSync(d, False);
			if (cond())
			{
				return true;
			}
		}
		return false;
	}
};

void text_packet(fakewm::Module &m, unsigned long type, Window w, const std::string &t)
{
	m.packet(type, fakewm::text_body(t, w));
}

// Follows one run from the first frame to the exit: settings, masks, the window list, live
// packets, and the removal of the root property at the end. The order of the packets matters,
// because configure packets add items before M_END_WINDOWLIST and only change known ones after it.
TEST(IconBoxRun, StartUpListIconsUnlocksAndIconSize)
{
	Desk desk;
	// The C locale: the plain font needs no font set of other charsets.
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_run.err", {{"LC_ALL", "C"}});
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqIconBox");
	m.config({"*TarqIconBoxSetWMIconSize", "*TarqIconBoxMouse 1 Click Iconify"});
	for (const char *want : {"SET_MASK 1681683328", "SET_MASK 18446744071562067977", "Send_WindowList",
			 "NOP FINISHED STARTUP", "SET_SYNC_MASK 768", "SET_NOGRAB_MASK 768"})
	{
		EXPECT_EQ(m.next_text(), want);
	}
	std::string size = tarq_test::run_capture("xprop -root WM_ICON_SIZE");
	// 52 is the start-up icon size of 48 plus the relief of 4. Equal minimum and maximum with an
	// increment of 0 leave clients a single size.
	EXPECT_NE(size.find("minimum icon size: 52 by 52"), std::string::npos) << size;
	EXPECT_NE(size.find("maximum icon size: 52 by 52"), std::string::npos) << size;
	EXPECT_NE(size.find("incremental size change: 0 by 0"), std::string::npos) << size;

	// Before the end of the list: configure packets add items, iconify packets are only unlocked.
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w1));
	m.packet(M_ICONIFY, {desk.w1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w2));
	// The third window is sent without the icon-suppressed flag: the box knows it but does not
	// show it. That is why two titles are expected below for three windows, and three once the
	// flag arrives.
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w3, false));
	text_packet(m, MX_VISIBLE_ICON_NAME, desk.w1, "one");
	m.packet(M_END_WINDOWLIST, {});
	m.packet(M_DEICONIFY, {desk.w1, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	Window box = None;
	ASSERT_TRUE(desk.until([&] { return (box = desk.box()) != None && desk.mapped_titles(box) == 2; }));
	XWindowAttributes a;
	ASSERT_TRUE(XGetWindowAttributes(desk.d, box, &a));
	// The outer width is six cells of 60 (52 plus the interval of 8) and 7 more, 367 for the view,
	// with 39 around it: 367 + 39 = 406.
	EXPECT_EQ(a.width, 406);
	EXPECT_EQ(a.height, 125);

	// After it: a configure packet of an unknown window is ignored, one that shows a known window maps it.
	Window w4 = XCreateSimpleWindow(desk.d, DefaultRootWindow(desk.d), 0, 0, 5, 5, 0, 0, 0);
	m.packet(M_CONFIGURE_WINDOW, window_body(w4));
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w3, true));
	// The unlock also works as a marker. Packets are read in order, so once it arrives the two
	// configure packets before it have been read too.
	m.packet(M_ICONIFY, {w4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_TRUE(desk.until([&] { return desk.mapped_titles(box) == 3; }));
	m.packet(M_DESTROY_WINDOW, {desk.w2, 0, 0});
	EXPECT_TRUE(desk.until([&] { return desk.mapped_titles(box) == 2; }));

	EXPECT_EQ(m.end(), 0);
	EXPECT_NE(tarq_test::run_capture("xprop -root WM_ICON_SIZE").find("WM_ICON_SIZE:  not found."),
		std::string::npos);
	EXPECT_EQ(m.err(), "");
}

// A box with the given configuration lines, through its start-up frames, and the windows' list sent.
void start_box(fakewm::Module &m, const std::vector<std::string> &lines, const std::vector<Window> &windows)
{
	// The order follows the module's start-up: it asks for its configuration, gets the lines,
	// writes six frames, and then waits for the window list. A window's name follows its configure
	// packet, because that packet creates the item the name belongs to.
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqIconBox");
	m.config(lines);
	// The six frames are the two masks, the list request, the end of start-up, and the sync and
	// no-grab masks. They are read and dropped here so that the next frame a test reads answers
	// its own packet.
	for (int i = 0; i < 6; i++)
	{
		m.next_text();
	}
	for (Window w : windows)
	{
		m.packet(M_CONFIGURE_WINDOW, window_body(w));
		text_packet(m, MX_VISIBLE_ICON_NAME, w, "icon");
	}
	m.packet(M_END_WINDOWLIST, {});
}

// The children of the box's icon area.
std::vector<Window> area_children(Display *d, Window box)
{
	Window r, p, *kids = nullptr, holder = None, area = None;
	unsigned int n = 0;
	XQueryTree(d, box, &r, &p, &kids, &n);
	holder = n ? kids[0] : None;
	XFree(kids);
	XQueryTree(d, holder, &r, &p, &kids, &n);
	area = n ? kids[0] : None;
	XFree(kids);
	std::vector<Window> out;
	// The ids are copied before Xlib's array is freed. When the query of the area fails, the
	// result is an empty vector.
	if (XQueryTree(d, area, &r, &p, &kids, &n))
	{
		out.assign(kids, kids + n);
		XFree(kids);
	}
	return out;
}

// Returns None when the query fails, since p is preset. The list of children is not wanted here
// but is allocated by Xlib and has to be freed.
Window parent_of(Display *d, Window w)
{
	Window r, p = None, *kids = nullptr;
	unsigned int n = 0;
	XQueryTree(d, w, &r, &p, &kids, &n);
	XFree(kids);
	return p;
}

// Colorset numbers the library refuses count as none: each is reported, and the box opens with its icons.
TEST(IconBoxRun, RefusedColorsetsAreNone)
{
	Desk desk;
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_refused.err", {{"LC_ALL", "C"}});
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqIconBox");
	// 10000 is one above the largest number in the expected message, 9999. Three options carry it,
	// so the same report is expected three times.
	m.config({"*TarqIconBoxColorset 10000", "*TarqIconBoxIconColorset 10000", "*TarqIconBoxIconHiColorset 10000"});
	for (int i = 0; i < 6; i++)
		m.next_text();
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w1));
	text_packet(m, MX_VISIBLE_ICON_NAME, desk.w1, "one");
	m.packet(M_END_WINDOWLIST, {});
	Window box = None;
	EXPECT_TRUE(desk.until([&] { return (box = desk.box()) != None && desk.mapped_titles(box) == 1; })) << m.err();
	std::string report = "[tarqlibs][AllocColorset]: ERROR -- colorset number 10000 is too big (the largest is 9999)\n";
	EXPECT_EQ(m.err(), report + report + report);
	EXPECT_EQ(m.end(), 0);
}

// A client may supply its own icon window, which the box reparents into its icon area while it
// runs. On exit that window must be back on the root, unmapped and at 0,0, and must not have been
// mapped there on the way.
TEST(IconBoxRun, BorrowedIconWindowGoesBackToTheRoot)
{
	Desk desk;
	Window iw = XCreateSimpleWindow(desk.d, DefaultRootWindow(desk.d), 30, 30, 20, 20, 0, 0, 0);
	XWMHints h = {};
	h.flags = IconWindowHint;
	h.icon_window = iw;
	XSetWMHints(desk.d, desk.w1, &h);
	// A second client whose icon window already takes its button presses keeps it.
	Window held = XCreateSimpleWindow(desk.d, DefaultRootWindow(desk.d), 30, 30, 20, 20, 0, 0, 0);
	// The X server lets one client at a time select ButtonPress on a window. With the test holding
	// it, the box's own selection is refused, and the window is expected to stay a child of the
	// root.
	XSelectInput(desk.d, held, ButtonPressMask);
	h.icon_window = held;
	XSetWMHints(desk.d, desk.w2, &h);
	XSync(desk.d, False);
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_borrow.err", {{"LC_ALL", "C"}});
	start_box(m, {}, {desk.w1, desk.w2});
	m.packet(M_ICONIFY, {desk.w3, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	Window box = None;
	ASSERT_TRUE(desk.until([&] { return (box = desk.box()) != None && parent_of(desk.d, iw) != DefaultRootWindow(desk.d); }));
	std::vector<Window> kids = area_children(desk.d, box);
	EXPECT_NE(std::find(kids.begin(), kids.end(), iw), kids.end());
	EXPECT_EQ(parent_of(desk.d, held), DefaultRootWindow(desk.d));
	// The test stands for a window manager now: a map of the icon window on the root would reach it as a
	// MapRequest, and it would frame the icon window as a new client.
	XSelectInput(desk.d, DefaultRootWindow(desk.d), SubstructureRedirectMask);
	// The redirect has to be in force before the module is told to end. Otherwise a map request
	// made during its shutdown would map the window directly and leave no event to find.
	XSync(desk.d, False);
	EXPECT_EQ(m.end(), 0);
	// After this round trip the events caused by the shutdown are in the local queue, so the
	// non-blocking check below cannot miss one that is still on its way.
	XSync(desk.d, False);
	XEvent ev;
	EXPECT_FALSE(XCheckTypedEvent(desk.d, MapRequest, &ev)) << "a map request for " << ev.xmaprequest.window;
	XSelectInput(desk.d, DefaultRootWindow(desk.d), NoEventMask);
	EXPECT_EQ(parent_of(desk.d, iw), DefaultRootWindow(desk.d));
	XWindowAttributes a;
	ASSERT_TRUE(XGetWindowAttributes(desk.d, iw, &a));
	EXPECT_EQ(a.x, 0);
	EXPECT_EQ(a.y, 0);
	EXPECT_EQ(a.map_state, IsUnmapped);
}

// Reads one pixel of a window; 0xffffffff when it cannot be read.
unsigned long pixel_at(Display *d, Window w, int x, int y)
{
	XImage *img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
	if (!img)
	{
		// Pixels are masked to 24 bits below, so no colour that was read can equal this value.
		return 0xffffffffUL;
	}
	unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
	XDestroyImage(img);
	return p;
}

TEST(IconBoxRun, CopiedIconPixmapIsDrawnInsideARaisedRelief)
{
	Desk desk;
	Pixmap pm = XCreatePixmap(desk.d, DefaultRootWindow(desk.d), 8, 8, DefaultDepth(desk.d, 0));
	GC gc = XCreateGC(desk.d, pm, 0, nullptr);
	XSetForeground(desk.d, gc, 0xff0000);
	XFillRectangle(desk.d, pm, gc, 0, 0, 8, 8);
	XFreeGC(desk.d, gc);
	XWMHints h = {};
	h.flags = IconPixmapHint;
	h.icon_pixmap = pm;
	XSetWMHints(desk.d, desk.w1, &h);
	XSync(desk.d, False);
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_pixmap.err", {{"LC_ALL", "C"}});
	start_box(m, {}, {desk.w1});
	// the picture window of an 8x8 picture is 12x12: the picture at (2,2) inside a two-pixel relief
	Window pic = None;
	// The state is tested before the pixel is read, because XGetImage fails on a window that is
	// not viewable. The red pixel at (5,5) is part of the condition since a window can be mapped
	// before its picture is painted.
	ASSERT_TRUE(desk.until([&] {
		Window box = desk.box();
		if (!box)
		{
			return false;
		}
		for (Window c : area_children(desk.d, box))
		{
			XWindowAttributes a;
			if (XGetWindowAttributes(desk.d, c, &a) && a.width == 12 && a.height == 12 && a.map_state == IsViewable)
			{
				pic = c;
			}
		}
		return pic != None && pixel_at(desk.d, pic, 5, 5) == 0xff0000;
	}));
	// Opposite corners sample the two colours of the relief. The checks at (1,1) and (10,10) show
	// that it is two pixels thick, and those at (2,2) and (9,9) that the 8x8 picture begins right
	// inside it: 2 + 8 - 1 = 9.
	unsigned long lit = pixel_at(desk.d, pic, 0, 0), shade = pixel_at(desk.d, pic, 11, 11);
	EXPECT_EQ(pixel_at(desk.d, pic, 1, 1), lit);
	EXPECT_EQ(pixel_at(desk.d, pic, 10, 10), shade);
	EXPECT_EQ(pixel_at(desk.d, pic, 11, 0), shade) << "the right edge is shaded from its second row";
	EXPECT_NE(lit, shade);
	EXPECT_NE(lit, 0xff0000UL);
	EXPECT_NE(shade, 0xff0000UL);
	EXPECT_EQ(pixel_at(desk.d, pic, 2, 2), 0xff0000UL);
	EXPECT_EQ(pixel_at(desk.d, pic, 9, 9), 0xff0000UL);
	EXPECT_EQ(m.end(), 0);
	XFreePixmap(desk.d, pm);
}

TEST(IconBoxRun, ClickRunsTheBindingAndIconifyIsUnlockedMeanwhile)
{
	Desk desk;
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_click.err", {{"LC_ALL", "C"}});
	// Of the three actions Up is carried out by the box itself and writes no frame, so Iconify is
	// followed directly by Raise. The height of 0 in the icon size leaves the title as the
	// window's only part in the area.
	start_box(m, {"*TarqIconBoxMouse 1 Click Iconify, Up,Raise", "*TarqIconBoxMaxIconSize 48x0"}, {desk.w1});
	m.packet(M_ICONIFY, {desk.w3, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	Window box = None;
	ASSERT_TRUE(desk.until([&] { return (box = desk.box()) != None && desk.mapped_titles(box) == 1; }));
	Window title = area_children(desk.d, box).at(0);
	int x, y;
	Window child;
	// xdotool moves the pointer in root coordinates, so a point inside the title is translated
	// first.
	XTranslateCoordinates(desk.d, title, DefaultRootWindow(desk.d), 5, 5, &x, &y, &child);
	tarq_test::run_capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
	// While the button is held the box still answers the window manager's iconify packets.
	m.packet(M_ICONIFY, {desk.w1, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(2000), "NOP UNLOCK");
	tarq_test::run_capture("xdotool mouseup 1");
	fakewm::Frame f;
	ASSERT_TRUE(m.next(&f));
	EXPECT_EQ(f.text, "Iconify");
	EXPECT_EQ(f.window, desk.w1);
	ASSERT_TRUE(m.next(&f));
	EXPECT_EQ(f.text, "Raise");
	// The packet read during the click is handled afterwards, without a second unlock.
	m.packet(M_DEICONIFY, {desk.w3, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_TRUE(m.quiet_for(50));
	EXPECT_EQ(m.end(), 0);
}

TEST(IconBoxRun, AnimationOnlyFromPacketsWithBothRectangles)
{
	Desk desk;
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_anim.err", {{"LC_ALL", "C"}});
	start_box(m, {"*TarqIconBoxNoIconAction SendToModule Anim animate"}, {desk.w1});
	m.packet(M_ICONIFY, {desk.w1, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	m.packet(M_ICONIFY, {desk.w1, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	// Of the three packets this is the one long enough to carry the window's rectangle after the
	// icon's. Its last four words, 10 20 300 200, reappear in the command, which is written before
	// the unlock.
	m.packet(M_ICONIFY, {desk.w1, 0, 0, 0, 0, 0, 0, 10, 20, 300, 200});
	std::string anim = m.next_text();
	// rfind with position 0 tests for a prefix. The rest of the command depends on where the box
	// lies on the screen and is left unchecked.
	EXPECT_EQ(anim.rfind("SendToModule Anim animate 10 20 300 200 ", 0), 0u) << anim;
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	EXPECT_EQ(m.end(), 0);
}

TEST(IconBoxRun, DoubleClickBindingAndResizeKeepsTheCellSize)
{
	Desk desk;
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_double.err", {{"LC_ALL", "C"}});
	start_box(m, {"*TarqIconBoxMouse 1 DoubleClick Iconify", "*TarqIconBoxMouse 1 Click Raise"}, {desk.w1});
	m.packet(M_ICONIFY, {desk.w3, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	Window box = None;
	ASSERT_TRUE(desk.until([&] { return (box = desk.box()) != None && desk.mapped_titles(box) == 1; }));
	Window title = area_children(desk.d, box).at(0);
	int x, y;
	Window child;
	XTranslateCoordinates(desk.d, title, DefaultRootWindow(desk.d), 5, 5, &x, &y, &child);
	// Two clicks 20 ms apart must count as one double click. Iconify has to be the first frame, so
	// the binding for a single click may not run ahead of it.
	tarq_test::run_capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
		" click --repeat 2 --delay 20 1");
	fakewm::Frame f;
	ASSERT_TRUE(m.next(&f));
	EXPECT_EQ(f.text, "Iconify");
	EXPECT_EQ(f.window, desk.w1);

	// Resizing changes the number of columns, never the cells.
	XResizeWindow(desk.d, box, 406 + 2 * 60, 125);
	Window holder = None;
	ASSERT_TRUE(desk.until([&] {
		Window r, p, *kids = nullptr;
		unsigned int n = 0;
		XQueryTree(desk.d, box, &r, &p, &kids, &n);
		holder = n ? kids[0] : None;
		XFree(kids);
		XWindowAttributes a;
		// The holder is 39 narrower than the box: 406 + 120 - 39 = 487, which is eight cells of 60
		// and 7 more. The title keeps its width of 52, the cell without the interval of 8.
		return holder && XGetWindowAttributes(desk.d, holder, &a) && a.width == 406 + 120 - 39;
	}));
	XWindowAttributes t;
	ASSERT_TRUE(XGetWindowAttributes(desk.d, title, &t));
	EXPECT_EQ(t.width, 52);
	EXPECT_EQ(m.end(), 0);
}

TEST(IconBoxRun, DeskResolutionFollowsTheCurrentDesk)
{
	Desk desk;
	fakewm::Module m(ICONBOX_PATH, {}, "iconbox_desk.err", {{"LC_ALL", "C"}});
	EXPECT_EQ(m.next_text(), "Send_ConfigInfo *TarqIconBox");
	m.config({"*TarqIconBoxResolution desk"});
	// 0x643c7380 is 1681683328, the mask of a box without this option. Resolution by desk adds the
	// desk change packets to it.
	EXPECT_EQ(m.next_text(), "SET_MASK " + std::to_string(0x643c7380UL | M_NEW_DESK));
	for (int i = 0; i < 5; i++)
	{
		m.next_text();
	}
	// One window is on desk 0 and two are on desk 1. The box starts with desk 0 as the current
	// one, so one title is mapped first and two after the change.
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w1, true, 0));
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w2, true, 1));
	m.packet(M_CONFIGURE_WINDOW, window_body(desk.w3, true, 1));
	m.packet(M_END_WINDOWLIST, {});
	Window box = None;
	ASSERT_TRUE(desk.until([&] { return (box = desk.box()) != None && desk.mapped_titles(box) == 1; }));
	m.packet(M_NEW_DESK, {1});
	EXPECT_TRUE(desk.until([&] { return desk.mapped_titles(box) == 2; }));
	// Desk 10000 is noted but lays nothing out again: the icons of desk 1 stay.
	m.packet(M_NEW_DESK, {10000});
	m.packet(M_ICONIFY, {desk.w1, 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(m.next_text(), "NOP UNLOCK");
	XSync(desk.d, False);
	EXPECT_EQ(desk.mapped_titles(box), 2);
	EXPECT_EQ(m.end(), 0);
}

TEST(IconBoxRun, AliasArgumentAndArgumentCount)
{
	tarq_test::default_display();
	{
		// The inner block ends the first module before the second one starts. The alias takes the
		// place of the module's name in the prefix of the configuration lines, while a second
		// argument makes the program exit with 1.
		fakewm::Module m(ICONBOX_PATH, {"Box2"}, "iconbox_alias.err");
		EXPECT_EQ(m.next_text(), "Send_ConfigInfo *Box2");
		m.config({});
		EXPECT_EQ(m.next_text(), "SET_MASK 1681683328");
	}
	fakewm::Module m(ICONBOX_PATH, {"Box2", "extra"}, "iconbox_args.err");
	EXPECT_EQ(m.wait_exit(), 1);
	EXPECT_NE(m.err().find("should only be executed by tarq!"), std::string::npos) << m.err();
}

} // namespace
