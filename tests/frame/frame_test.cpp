// The frame machinery on a private X server: frames a client window of its own, moves and resizes it, and checks what the server holds.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "wm_screen.h"
#include "xserver.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <unistd.h>

#include "XUtil.h"
#include "add_window.h"
#include "cursor.h"
#include "module_delivery.h"
#include "module_list.h"
#include "vpacket.h"
#include "borders.h"
#include "frame.h"
#include "frame_windows.h"
#include "focus.h"
#include "geometry.h"
#include "misc.h"
#include "screen.h"

namespace {

// The client side: a connection of its own that owns the client windows and receives their events.
Display *cdpy;

// Runs before each test through the fixture, but the work is done on the first call alone. Both
// connections, Scr and the windows made here stay for the whole process, so the tests share them.
void wm_setup()
{
	static bool done = false;
	if (done)
	{
		return;
	}
	// Set ahead of the steps that can fail. An ASSERT returns from this function alone, so after a
	// failed first call the later tests return at once above and do not open further connections.
	done = true;
	tarq_test::default_display();
	// A null name makes Xlib read the DISPLAY variable, which is why default_display() is called
	// first. The connection must also exist before init_wm_screen() and the Scr windows used
	// below.
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	XMapWindow(dpy, Scr.NoFocusWin);
	int event_base, error_base, major = 4, minor = 0;
	ASSERT_TRUE(XFixesQueryExtension(dpy, &event_base, &error_base));
	// The server takes cursor names only from clients that told it their version.
	XFixesQueryVersion(dpy, &major, &minor);
	// Gives each cursor from index 1 up a name such as "crs-7" on the server. cursor_name_at()
	// reads it back and name_of() builds the same text, so the two formats have to stay alike.
	for (int i = 1; i < CRS_MAX; i++)
	{
		XFixesSetCursorName(dpy, Scr.TarqCursors[i], ("crs-" + std::to_string(i)).c_str());
	}
	InitVariables();
	// As at the end of start-up, which releases the start-up pointer grab.
	UngrabEm(1);
	TShapeInit(dpy);
	frame_init();
	// The same counts that Framed writes into its windows: two buttons on the left and one on the
	// right. Index 0 and 2 of button_w are then left buttons and index 1 is the right one.
	Scr.nr_left_buttons = 2;
	Scr.nr_right_buttons = 1;
	// With a second connection the client's events get a queue of their own, and event masks are
	// kept apart, because the server stores a mask per connection and window.
	cdpy = XOpenDisplay(nullptr);
	ASSERT_NE(cdpy, nullptr);
}

// Position relative to the parent window and size without the border, as XGetGeometry reports
// them.
struct Geometry
{
	int x, y, w, h;
};

// Asks the server and not the window record. The reply comes after the earlier requests on dpy are
// processed, so no XSync is needed for those; requests made on cdpy need one first.
Geometry geometry_of(Window w)
{
	Window root;
	int x, y;
	unsigned int width, height, bw, depth;
	XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth);
	return {x, y, (int)width, (int)height};
}

::testing::AssertionResult lies_at(Window w, int x, int y, int width, int height)
{
	// One round trip fetches all four numbers, so the failure text shows the same geometry that
	// was compared.
	Geometry g = geometry_of(w);
	if (g.x == x && g.y == y && g.w == width && g.h == height)
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "window 0x" << std::hex << w << std::dec << " at (" << g.x << "," << g.y
		<< "," << g.w << "," << g.h << "), expected (" << x << "," << y << "," << width << "," << height << ")";
}

// your_event_mask in the result is the mask of the dpy connection. What the client selected for
// itself through cdpy does not appear there.
XWindowAttributes attributes_of(Window w)
{
	XWindowAttributes a;
	XGetWindowAttributes(dpy, w, &a);
	return a;
}

Window parent_of(Window w)
{
	Window root, parent, *children;
	unsigned int n;
	// XQueryTree hands over the list of children even when just the parent is wanted. The list has
	// to be freed, and it is null for a window without children.
	XQueryTree(dpy, w, &root, &parent, &children, &n);
	if (children != nullptr)
	{
		XFree(children);
	}
	return parent;
}

// The order is that of the server, from the bottom of the stack to the top: front() is the lowest
// child and back() the topmost. The stacking checks rely on this.
std::vector<Window> children_of(Window w)
{
	Window root, parent, *children;
	unsigned int n;
	std::vector<Window> v;
	XQueryTree(dpy, w, &root, &parent, &children, &n);
	for (unsigned int i = 0; i < n; i++)
	{
		v.push_back(children[i]);
	}
	if (children != nullptr)
	{
		XFree(children);
	}
	return v;
}

// A client window made by the client connection, selecting its own structure events.
Window make_client(int depth = 0)
{
	XSetWindowAttributes attr;
	// Fields not named in the mask are ignored by the server, so the mask has to grow along with
	// the fields that are filled in.
	memset(&attr, 0, sizeof(attr));
	attr.event_mask = StructureNotifyMask;
	attr.bit_gravity = NorthWestGravity;
	unsigned long mask = CWEventMask | CWBitGravity;
	Visual *visual = CopyFromParent;
	int d = CopyFromParent;
	// A window whose depth differs from the root's cannot inherit the colormap or the border
	// pixmap; the server would answer BadMatch. So the 32-bit case brings its own colormap and a
	// border pixel, even though the border is 0 wide.
	if (depth == 32)
	{
		XVisualInfo vi;
		EXPECT_TRUE(XMatchVisualInfo(cdpy, DefaultScreen(cdpy), 32, TrueColor, &vi));
		visual = vi.visual;
		d = 32;
		attr.colormap = XCreateColormap(cdpy, DefaultRootWindow(cdpy), visual, AllocNone);
		attr.border_pixel = 0;
		attr.background_pixel = 0;
		mask |= CWColormap | CWBorderPixel | CWBackPixel;
	}
	// The size is what a 300 by 200 frame leaves for the client: 300 - 2 * 5 = 290 wide and 200 -
	// 2 * 5 - 20 = 170 high.
	Window w = XCreateWindow(cdpy, DefaultRootWindow(cdpy), 0, 0, 290, 170, 0, d, InputOutput, visual, mask, &attr);
	// The server keeps no order between two connections. Without this wait dpy could name the
	// window before it exists.
	XSync(cdpy, False);
	return w;
}

// The client's synthetic ConfigureNotify events since the last call.
std::vector<XConfigureEvent> synthetic_configures()
{
	// The order matters. The first sync gets the events that dpy sent as far as the server, the
	// second brings those meant for the client into its local queue. Swapped, the newest events
	// could be missed.
	XSync(dpy, False);
	XSync(cdpy, False);
	std::vector<XConfigureEvent> v;
	while (XPending(cdpy))
	{
		XEvent e;
		XNextEvent(cdpy, &e);
		// The server's own ConfigureNotify events have send_event unset and are dropped, as are
		// other event types. The loop empties the queue, so a call also serves to discard what
		// earlier steps caused.
		if (e.type == ConfigureNotify && e.xconfigure.send_event)
		{
			v.push_back(e.xconfigure);
		}
	}
	return v;
}

// A framed client: border 5, a north title of 20, buttons 1 and 3 left and 2 right, at (100, 100, 300, 200).
struct Framed
{
	Window client;
	TarqWindow *fw = nullptr;

	// Takes the steps of framing by hand: record, attributes, decoration sizes, decoration
	// windows, reparenting, then a forced set-up that puts the parts in place. Without a title the
	// thickness is 0 as well, so flag and layout agree.
	explicit Framed(int depth = 0, bool has_title = true)
	{
		client = make_client(depth);
		// With a null third argument a new record is made, which the destructor frees. Passing an
		// existing record there reuses it, as the test of the reused record does.
		setup_window_structure(&fw, client, nullptr);
		XWindowAttributes attr;
		EXPECT_TRUE(setup_window_attr(fw, &attr));
		fw->boundary_width = 5;
		fw->unshaped_boundary_width = 5;
		fw->title_thickness = has_title ? 20 : 0;
		fw->corner_width = 25;
		fw->flags.has_title = has_title;
		fw->flags.has_handles = 1;
		fw->nr_left_buttons = 2;
		fw->nr_right_buttons = 1;
		fw->hints.win_gravity = NorthWestGravity;
		fw->hints.width_inc = 1;
		fw->hints.height_inc = 1;
		// The record holds the frame's rectangle before the decoration windows are created, and
		// the forced set-up below is given the same numbers.
		fw->g.frame = {100, 100, 300, 200};
		// The last argument is a bit mask of the enabled buttons, with bit 0 for button 1. 0x7
		// enables buttons 1 to 3, and 0x3 would leave out button 3.
		setup_auxiliary_windows(fw, True, 0x7);
		XReparentWindow(dpy, client, fw->wins.parent, 0, 0);
		XMapWindow(dpy, client);
		frame_force_setup_window(fw, 100, 100, 300, 200, False);
		// Throws away the events of the set-up, so that a test counts just those of its own
		// changes.
		synthetic_configures();
	}

	// The client goes back to the root first, because destroying a window destroys its children
	// too and the client would go with the frame. The sync on dpy lets that finish before the
	// other connection destroys the client, and the record is freed last.
	~Framed()
	{
		XReparentWindow(dpy, client, Scr.Root, 0, 0);
		destroy_auxiliary_windows(fw, True);
		XSync(dpy, False);
		XDestroyWindow(cdpy, client);
		XSync(cdpy, False);
		free(fw);
	}
};

// What a test changes in Scr, the input focus or the hide windows outlives its Framed object and
// is seen by the next test, so such changes are undone or set to a known value at the end of the
// test.
class Frame : public ::testing::Test
{
protected:
	void SetUp() override
	{
		wm_setup();
	}
};

} // namespace

TEST_F(Frame, PartsLieWhereTheLayoutSaysWithTheirGravitiesAndMasks)
{
	Framed f;
	TarqWindow *fw = f.fw;
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 300, 200));
	EXPECT_TRUE(lies_at(fw->wins.parent, 5, 25, 290, 170));
	EXPECT_TRUE(lies_at(f.client, 0, 0, 290, 170));
	// The title takes what the buttons leave: it starts at 5 + 2 * 20 = 45 and is 290 - 3 * 20 =
	// 230 wide. The right button starts at 300 - 5 - 20 = 275.
	EXPECT_TRUE(lies_at(fw->wins.title, 45, 5, 230, 20));
	EXPECT_TRUE(lies_at(fw->wins.button_w[0], 5, 5, 20, 20));
	EXPECT_TRUE(lies_at(fw->wins.button_w[2], 25, 5, 20, 20));
	EXPECT_TRUE(lies_at(fw->wins.button_w[1], 275, 5, 20, 20));
	EXPECT_EQ(fw->wins.button_w[3], None);
	// The corners are squares of 25 and the sides fill the gaps: 300 - 2 * 25 = 250 across and 200
	// - 2 * 25 = 150 down. The gravities make the server carry a part along with the edge it
	// belongs to, so the right side has NorthEastGravity.
	struct
	{
		Window w;
		int x, y, width, height, gravity;
	} parts[] = {
		{fw->wins.corners[0], 0, 0, 25, 25, NorthWestGravity},
		{fw->wins.corners[1], 275, 0, 25, 25, NorthEastGravity},
		{fw->wins.corners[2], 0, 175, 25, 25, SouthWestGravity},
		{fw->wins.corners[3], 275, 175, 25, 25, SouthEastGravity},
		{fw->wins.sides[0], 25, 0, 250, 5, NorthWestGravity},
		{fw->wins.sides[1], 295, 25, 5, 150, NorthEastGravity},
		{fw->wins.sides[2], 25, 195, 250, 5, SouthWestGravity},
		{fw->wins.sides[3], 0, 25, 5, 150, NorthWestGravity},
	};
	// Unlike the title and the buttons, the border parts do not select OwnerGrabButtonMask. The
	// masks are compared for equality, so an extra bit fails as much as a missing one.
	const long border_mask = ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
	for (const auto &p : parts)
	{
		EXPECT_TRUE(lies_at(p.w, p.x, p.y, p.width, p.height));
		XWindowAttributes a = attributes_of(p.w);
		EXPECT_EQ(a.win_gravity, p.gravity);
		EXPECT_EQ(a.your_event_mask, border_mask);
		// A mapped window inside an unmapped one is IsUnviewable, so the check excludes IsUnmapped
		// and does not ask for IsViewable.
		EXPECT_NE(a.map_state, IsUnmapped);
	}
	const long decor_mask = OwnerGrabButtonMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
		LeaveWindowMask;
	EXPECT_EQ(attributes_of(fw->wins.title).your_event_mask, decor_mask);
	EXPECT_EQ(attributes_of(fw->wins.button_w[1]).your_event_mask, decor_mask);
	EXPECT_EQ(attributes_of(fw->wins.frame).your_event_mask,
		SubstructureRedirectMask | StructureNotifyMask | VisibilityChangeMask | EnterWindowMask | LeaveWindowMask);
	EXPECT_EQ(attributes_of(fw->wins.parent).your_event_mask, SubstructureRedirectMask);
	EXPECT_EQ(attributes_of(fw->wins.frame).depth, DefaultDepth(dpy, DefaultScreen(dpy)));

	// After the change: decoration gravities of the title at the top, the client's own gravity, its bit gravity back.
	EXPECT_EQ(attributes_of(fw->wins.title).win_gravity, NorthWestGravity);
	EXPECT_EQ(attributes_of(fw->wins.button_w[0]).win_gravity, NorthWestGravity);
	EXPECT_EQ(attributes_of(fw->wins.button_w[1]).win_gravity, NorthEastGravity);
	EXPECT_EQ(attributes_of(fw->wins.parent).win_gravity, NorthWestGravity);
	EXPECT_EQ(attributes_of(f.client).win_gravity, NorthWestGravity);
	EXPECT_EQ(attributes_of(f.client).bit_gravity, NorthWestGravity);
	// The flag is set while the client's own bit gravity is put aside during a change. Zero here
	// means that the set-up in Framed has handed it back.
	EXPECT_EQ(fw->attr_backup.is_bit_gravity_stored, 0u);

	// Every part finds the record through the context.
	for (Window w : {fw->wins.frame, fw->wins.parent, f.client, fw->wins.title, fw->wins.button_w[0],
			 fw->wins.corners[3], fw->wins.sides[2]})
	{
		XPointer p = nullptr;
		// XFindContext returns 0 when it finds an entry and an error code otherwise.
		EXPECT_EQ(XFindContext(dpy, w, TarqContext, &p), 0);
		EXPECT_EQ((TarqWindow *)p, fw);
	}

	// Stacking from the top: parent, left buttons, right buttons, title, corners, sides.
	std::vector<Window> expected = {fw->wins.parent, fw->wins.button_w[0], fw->wins.button_w[2],
		fw->wins.button_w[1], fw->wins.title, fw->wins.corners[0], fw->wins.corners[1], fw->wins.corners[2],
		fw->wins.corners[3], fw->wins.sides[0], fw->wins.sides[1], fw->wins.sides[2], fw->wins.sides[3]};
	std::vector<Window> top_down = children_of(fw->wins.frame);
	// The server lists the lowest child first, while the expected list starts at the top.
	std::reverse(top_down.begin(), top_down.end());
	EXPECT_EQ(top_down, expected);
}

TEST_F(Frame, MoveResizeSendsOneSyntheticConfigureNotifyInRootCoordinates)
{
	Framed f;
	TarqWindow *fw = f.fw;
	// The notified position is that of the client on the root: 150 + 5 = 155 and 120 + 5 + 20 =
	// 145. Its size is 320 - 10 = 310 by 220 - 30 = 190.
	frame_setup_window(fw, 150, 120, 320, 220, True);
	std::vector<XConfigureEvent> ev = synthetic_configures();
	ASSERT_EQ(ev.size(), 1u);
	EXPECT_EQ(ev[0].window, f.client);
	EXPECT_EQ(ev[0].x, 155);
	EXPECT_EQ(ev[0].y, 145);
	EXPECT_EQ(ev[0].width, 310);
	EXPECT_EQ(ev[0].height, 190);
	EXPECT_EQ(ev[0].border_width, 0);
	EXPECT_EQ(ev[0].above, fw->wins.frame);
	EXPECT_TRUE(lies_at(fw->wins.frame, 150, 120, 320, 220));
	EXPECT_TRUE(lies_at(f.client, 0, 0, 310, 190));
	// The parts on the right and at the bottom follow the new size: the button to 320 - 5 - 20 =
	// 295, the right side to 320 - 5 = 315, and the corner to (320 - 25, 220 - 25) = (295, 195).
	EXPECT_TRUE(lies_at(fw->wins.button_w[1], 295, 5, 20, 20));
	EXPECT_TRUE(lies_at(fw->wins.sides[1], 315, 25, 5, 170));
	EXPECT_TRUE(lies_at(fw->wins.corners[3], 295, 195, 25, 25));
	EXPECT_EQ(fw->g.frame.width, 320);
	// For a window that is not shaded, g.normal follows the frame. The shading tests show the two
	// drifting apart.
	EXPECT_EQ(fw->g.normal.x, 150);

	// A pure move sends one even when the caller did not ask for it.
	frame_setup_window(fw, 10, 20, 320, 220, False);
	// 10 + 5 = 15 and 20 + 25 = 45. The size is the same as before, so the move alone is the cause
	// of the event.
	ev = synthetic_configures();
	ASSERT_EQ(ev.size(), 1u);
	EXPECT_EQ(ev[0].x, 15);
	EXPECT_EQ(ev[0].y, 45);
	EXPECT_TRUE(lies_at(fw->wins.frame, 10, 20, 320, 220));

	// A shaded window gets none.
	fw->flags.is_window_shaded = 1;
	frame_setup_window(fw, 30, 40, 320, 220, True);
	EXPECT_TRUE(synthetic_configures().empty());
	// Cleared by hand, since the window was not really shaded; the set-up below has to run as for
	// an open window.
	fw->flags.is_window_shaded = 0;

	// The record keeps the size the server has: at least 1 by 1.
	frame_setup_window(fw, 30, 40, 0, -5, False);
	EXPECT_EQ(fw->g.frame.width, 1);
	EXPECT_EQ(fw->g.frame.height, 1);
	EXPECT_TRUE(lies_at(fw->wins.frame, 30, 40, 1, 1));
	// The parent has no room: it is 1 by 1 under the decorations and the client keeps its size.
	EXPECT_TRUE(lies_at(fw->wins.parent, 5, 25, 1, 1));
	EXPECT_TRUE(lies_at(f.client, 0, 0, 310, 190));
	EXPECT_EQ(children_of(fw->wins.frame).front(), fw->wins.parent);
	synthetic_configures();
}

// Title buttons without room lie at (-1, -1) 1 by 1 however the frame changes after: a right button's gravity
// would carry it along with the frame's right edge.
TEST_F(Frame, TitleButtonsWithoutRoomStayOutOfTheWay)
{
	Framed f;
	TarqWindow *fw = f.fw;
	for (int width : {20, 14, 11, 16, 20})
	{
		// Between the borders a width of 20 leaves 10 pixels, far less than the 60 that three
		// buttons need. The widths first shrink and then grow, so a button moved by its gravity
		// would show in either direction: from 14 to 11 it would slide from -1 to -4.
		SCOPED_TRACE(width);
		frame_setup_window(fw, 100, 100, width, 200, False);
		for (int i : {0, 1, 2})
		{
			EXPECT_TRUE(lies_at(fw->wins.button_w[i], -1, -1, 1, 1)) << "button index " << i;
		}
	}
	frame_setup_window(fw, 100, 100, 300, 200, False);
	// Once there is room again the button returns to its place, so being put aside leaves no
	// lasting mark.
	EXPECT_TRUE(lies_at(fw->wins.button_w[1], 275, 5, 20, 20));
	synthetic_configures();
}

TEST_F(Frame, AnArgbClientGetsAFrameOfItsOwnDepth)
{
	Framed f(32);
	TarqWindow *fw = f.fw;
	XWindowAttributes client = attributes_of(f.client);
	XWindowAttributes frame = attributes_of(fw->wins.frame);
	XWindowAttributes parent = attributes_of(fw->wins.parent);
	EXPECT_EQ(client.depth, 32);
	EXPECT_EQ(frame.depth, 32);
	// Visual and colormap are compared as well as the depth, since several visuals can share the
	// depth 32.
	EXPECT_EQ(frame.visual->visualid, client.visual->visualid);
	EXPECT_EQ(frame.colormap, client.colormap);
	EXPECT_EQ(parent.depth, 32);
	EXPECT_EQ(parent.visual->visualid, client.visual->visualid);
	EXPECT_EQ(parent_of(f.client), fw->wins.parent);
	// The decorations do not take over the client's depth. The title stays on the default one
	// inside a 32-bit frame.
	EXPECT_EQ(attributes_of(fw->wins.title).depth, DefaultDepth(dpy, DefaultScreen(dpy)));
	frame_setup_window(fw, 120, 110, 280, 180, True);
	EXPECT_EQ(synthetic_configures().size(), 1u);
	EXPECT_TRUE(lies_at(f.client, 0, 0, 270, 150));
}

TEST_F(Frame, HideWindowsLiveInTheFrameDuringAChangeAndAreRecreatedWithIt)
{
	Framed f;
	TarqWindow *fw = f.fw;
	// is_frame_hide_window() answers 0 or 1 for a window id, so the sum is the number of hide
	// windows directly inside w.
	auto hide_windows_in = [](Window w) {
		int n = 0;
		for (Window c : children_of(w))
		{
			n += is_frame_hide_window(c);
		}
		return n;
	};
	// A forced set-up of a frame that shows covers the changing strips with them; a plain resize in one step
	// does without, and so does any set-up of a frame that is not mapped (a new window's first one).
	struct Case
	{
		const char *what;
		int mode;
		bool mapped;
		rectangle end;
		int in_frame;
	} cases[] = {
		{"a forced set-up", FRAME_MR_FORCE_SETUP, true, {100, 100, 250, 150}, 4},
		{"a plain resize", FRAME_MR_SETUP, true, {100, 100, 260, 170}, 0},
		{"a forced set-up of an unmapped frame", FRAME_MR_FORCE_SETUP, false, {100, 100, 240, 160}, 0},
	};
	for (const Case &c : cases)
	{
		// The flag in the record is set without mapping the frame on the server, so the choice
		// under test depends on the flag.
		fw->flags.is_mapped = c.mapped;
		// Between changes the four windows rest in NoFocusWin. Checking this before and after
		// every case shows that a change returns what it borrowed.
		EXPECT_EQ(hide_windows_in(Scr.NoFocusWin), 4) << c.what;
		// A change has three parts: creating the arguments prepares the windows,
		// frame_move_resize() does the work, and freeing the arguments puts the borrowed state
		// back. The checks that follow look at the state in between.
		frame_move_resize_args mr = frame_create_move_resize_args(fw, c.mode, nullptr, &c.end, 0, DIR_NONE);
		EXPECT_EQ(hide_windows_in(fw->wins.frame), c.in_frame) << c.what;
		// During the change the client's bit gravity is the change's.
		EXPECT_EQ(attributes_of(f.client).bit_gravity, NorthWestGravity) << c.what;
		EXPECT_EQ(fw->attr_backup.is_bit_gravity_stored, 1u) << c.what;
		frame_move_resize(fw, mr);
		frame_free_move_resize_args(fw, mr);
		EXPECT_EQ(hide_windows_in(fw->wins.frame), 0) << c.what;
		EXPECT_EQ(hide_windows_in(Scr.NoFocusWin), 4) << c.what;
		EXPECT_TRUE(lies_at(fw->wins.frame, c.end.x, c.end.y, c.end.width, c.end.height)) << c.what;
		// The engine's own finish sent the one ConfigureNotify.
		EXPECT_EQ(synthetic_configures().size(), 1u) << c.what;
	}

	// A frame that dies holding them takes them along; they are made again on the root.
	Window doomed = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
	frame_reparent_hide_windows(doomed);
	std::vector<Window> old = children_of(doomed);
	ASSERT_EQ(old.size(), 4u);
	XDestroyWindow(dpy, doomed);
	// Called after the window is destroyed. The server took the children along with it, so their
	// old ids must be forgotten before new windows are made.
	frame_destroyed_frame(doomed);
	for (Window w : old)
	{
		EXPECT_FALSE(is_frame_hide_window(w));
	}
	EXPECT_EQ(hide_windows_in(Scr.Root), 4);
	for (Window w : children_of(Scr.Root))
	{
		if (is_frame_hide_window(w))
		{
			XWindowAttributes a = attributes_of(w);
			// With UnmapGravity the server unmaps such a window by itself when its parent is
			// resized.
			EXPECT_EQ(a.win_gravity, UnmapGravity);
			EXPECT_TRUE(a.override_redirect);
			EXPECT_EQ(a.width, 1);
		}
	}
	// Destroying any other frame leaves them alone.
	frame_destroyed_frame(fw->wins.frame);
	EXPECT_EQ(hide_windows_in(Scr.Root), 4);
	// The new windows were made on the root. Other code here counts them in NoFocusWin, so they
	// are put back there.
	frame_reparent_hide_windows(Scr.NoFocusWin);
}

TEST_F(Frame, ShadingShrinksInStepsAndHidesTheParent)
{
	Framed f;
	TarqWindow *fw = f.fw;
	fw->flags.common.s.windowshade_laziness = 2;
	rectangle big = fw->g.frame;
	rectangle small;
	// Shaded to the north, the frame keeps its top edge and the height of borders and title: 5 +
	// 20 + 5 = 30.
	get_shaded_geometry_with_dir(fw, &small, &big, DIR_N);
	frame_move_resize_args mr = frame_create_move_resize_args(fw, FRAME_MR_SHRINK, nullptr, &small, 5, DIR_N);
	frame_move_resize(fw, mr);
	// The shaded flag changes after the movement and before the arguments are freed. Unshading
	// below does the same, so that the finishing step sees the new state: no ConfigureNotify when
	// shaded, one when open again.
	fw->flags.is_window_shaded = 1;
	fw->flags.shaded_dir = DIR_N;
	frame_free_move_resize_args(fw, mr);
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 300, 30));
	EXPECT_EQ(fw->g.frame.height, 30);
	// g.normal keeps the unshaded height while g.frame has the visible one.
	EXPECT_EQ(fw->g.normal.height, 200);
	// The parent keeps one line at the bottom of the frame's children; the client keeps its size.
	EXPECT_TRUE(lies_at(fw->wins.parent, 5, 25, 290, 1));
	EXPECT_EQ(children_of(fw->wins.frame).front(), fw->wins.parent);
	EXPECT_TRUE(lies_at(f.client, 0, 0, 290, 170));
	EXPECT_TRUE(synthetic_configures().empty());
	// The pointer grab of the animation is gone.
	XSync(dpy, False);
	// A pointer held by another connection would make this call return AlreadyGrabbed, so asking
	// from the client side tells whether dpy has let go.
	EXPECT_EQ(XGrabPointer(cdpy, DefaultRootWindow(cdpy), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
			  None, None, CurrentTime),
		GrabSuccess);
	XUngrabPointer(cdpy, CurrentTime);

	// Unshading gives the parent its room back, above the decorations.
	mr = frame_create_move_resize_args(fw, FRAME_MR_SHRINK, nullptr, &big, 5, DIR_N);
	frame_move_resize(fw, mr);
	fw->flags.is_window_shaded = 0;
	frame_free_move_resize_args(fw, mr);
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 300, 200));
	EXPECT_TRUE(lies_at(fw->wins.parent, 5, 25, 290, 170));
	EXPECT_TRUE(lies_at(f.client, 0, 0, 290, 170));
	std::vector<Window> top_down = children_of(fw->wins.frame);
	// The last child in the list is the topmost, whereas in the shaded state above the parent was
	// the first.
	EXPECT_EQ(top_down.back(), fw->wins.parent);
	EXPECT_EQ(synthetic_configures().size(), 1u);
}

TEST_F(Frame, StyleChangesAddAndRemoveTitleButtonsAndBorder)
{
	Framed f;
	TarqWindow *fw = f.fw;
	// The ids are saved because the record drops them when the windows go, and the checks below
	// ask about the old ids.
	Window old_title = fw->wins.title;
	Window old_button = fw->wins.button_w[2];
	// Disabling button 3 destroys that button only.
	change_auxiliary_windows(fw, 0x3);
	// 0x3 has bits 0 and 1 set, so buttons 1 and 2 stay. Bit 2, which stands for button 3, is
	// clear.
	EXPECT_EQ(fw->wins.button_w[2], None);
	EXPECT_NE(fw->wins.button_w[0], None);
	XPointer p;
	// A result other than 0 means there is no entry. One left behind would lead from a dead window
	// id to the record.
	EXPECT_NE(XFindContext(dpy, old_button, TarqContext, &p), 0);

	fw->flags.has_title = 0;
	change_auxiliary_windows(fw, 0x7);
	EXPECT_EQ(fw->wins.title, None);
	// The buttons go with the title even though 0x7 enables them.
	for (Window w : fw->wins.button_w)
	{
		EXPECT_EQ(w, None);
	}
	int num;
	// An id that belongs to no part of the frame any more is reported as C_ROOT.
	EXPECT_EQ(frame_window_id_to_context(fw, old_title, &num), C_ROOT);
	EXPECT_NE(XFindContext(dpy, old_title, TarqContext, &p), 0);

	// Losing the handles keeps the border windows; losing the border removes them.
	fw->flags.has_handles = 0;
	change_auxiliary_windows(fw, 0);
	EXPECT_NE(fw->wins.sides[0], None);
	fw->flags.common.has_no_border = 1;
	change_auxiliary_windows(fw, 0);
	EXPECT_EQ(fw->wins.sides[0], None);
	EXPECT_EQ(fw->wins.corners[3], None);
	fw->flags.common.has_no_border = 0;
	fw->flags.has_title = 1;
	change_auxiliary_windows(fw, 0x7);
	EXPECT_NE(fw->wins.title, None);
	EXPECT_NE(fw->wins.sides[0], None);
	EXPECT_NE(fw->wins.button_w[1], None);
}

TEST_F(Frame, ReusedRecordKeepsDeskShadingAndInitialStatesOnly)
{
	Framed f;
	TarqWindow *fw = f.fw;
	fw->Desk = 3;
	fw->flags.is_window_shaded = 1;
	fw->flags.shaded_dir = DIR_SE;
	fw->flags.is_placed_by_tarq = 1;
	fw->flags.has_ewmh_init_fullscreen_state = 2;
	fw->flags.is_iconified = 1;
	fw->flags.common.user_states = 0x5;
	fw->placed_by_button = 3;
	// A copy by value, taken because reusing the record clears its window ids while the windows
	// still exist on the server. The destructor needs the ids again.
	TarqWindow copy = *fw;
	TarqWindow *same = nullptr;
	// The given record is reset in place and handed back through the first argument, so pointers
	// to it stay valid.
	setup_window_structure(&same, f.client, fw);
	EXPECT_EQ(same, fw);
	EXPECT_EQ(fw->Desk, 3);
	EXPECT_EQ(fw->flags.is_window_shaded, 1u);
	EXPECT_EQ(fw->flags.shaded_dir, (unsigned)DIR_SE);
	EXPECT_EQ(fw->flags.is_placed_by_tarq, 1u);
	EXPECT_EQ(fw->flags.has_ewmh_init_fullscreen_state, 2u);
	EXPECT_EQ(fw->flags.common.user_states, 0x5u);
	EXPECT_EQ(fw->placed_by_button, 3);
	// The iconified state, the geometry and the window ids are not among the values that are kept.
	EXPECT_EQ(fw->flags.is_iconified, 0u);
	EXPECT_EQ(fw->g.frame.width, 0);
	EXPECT_EQ(fw->wins.frame, None);
	// Put the windows back so that the frame is taken down.
	fw->wins = copy.wins;
	fw->flags.has_title = 1;
	fw->flags.is_window_shaded = 0;

	// The client's context entry goes only while it still points at this record.
	TarqWindow other{};
	other.wins.client = f.client;
	// Saving under the same window and context replaces the earlier entry, so the client now leads
	// to the other record.
	XSaveContext(dpy, f.client, TarqContext, (XPointer)&other);
	delete_client_context(fw);
	XPointer p;
	ASSERT_EQ(XFindContext(dpy, f.client, TarqContext, &p), 0);
	EXPECT_EQ((TarqWindow *)p, &other);
	// This record owns the entry, so now it is removed. It has to be, since other lives on the
	// stack and the entry would outlast it.
	delete_client_context(&other);
	EXPECT_NE(XFindContext(dpy, f.client, TarqContext, &p), 0);
}

TEST_F(Frame, TitleButtonGeometryIsRootRelative)
{
	Framed f;
	rectangle r;
	ASSERT_EQ(get_title_button_geometry(f.fw, &r, C_R1), 1);
	// The button lies at (275, 5) in the frame and the frame at (100, 100), which gives (375,
	// 105).
	EXPECT_EQ(r.x, 375);
	EXPECT_EQ(r.y, 105);
	EXPECT_EQ(r.width, 20);
	EXPECT_EQ(r.height, 20);
	// The title is the whole bar between the borders.
	ASSERT_EQ(get_title_button_geometry(f.fw, &r, C_TITLE), 1);
	// 100 + 5 = 105 and 300 - 2 * 5 = 290. That is wider than the title window of 230, because the
	// space of the three buttons counts too.
	EXPECT_EQ(r.x, 105);
	EXPECT_EQ(r.y, 105);
	EXPECT_EQ(r.width, 290);
	EXPECT_EQ(r.height, 20);
	// The lowest button bit counts; a button without a window gives nothing.
	ASSERT_EQ(get_title_button_geometry(f.fw, &r, C_L2 | C_R1), 1);
	EXPECT_EQ(r.x, 375);
	// A return value of 0 reports that there is no geometry, here for a button that was not
	// created and below for a context that is neither button nor title.
	EXPECT_EQ(get_title_button_geometry(f.fw, &r, C_L3), 0);
	EXPECT_EQ(get_title_button_geometry(f.fw, &r, C_WINDOW), 0);
}

TEST_F(Frame, ShapedClientShapesTheFrameAndUnshapingRestoresTheBorder)
{
	Framed f;
	TarqWindow *fw = f.fw;
	XRectangle cr = {10, 10, 100, 50};
	XShapeCombineRectangles(cdpy, f.client, ShapeBounding, 0, 0, &cr, 1, ShapeSet, Unsorted);
	// The shape was set on the client's connection, so it has to reach the server before the frame
	// code reads it through dpy.
	XSync(cdpy, False);
	frame_setup_shape(fw, 300, 200, 1);
	EXPECT_EQ(fw->wShaped, 1);
	EXPECT_EQ(fw->boundary_width, 0);
	// The original width is kept apart from the one in use, which is how the border can come back
	// when the shape is gone.
	EXPECT_EQ(fw->unshaped_boundary_width, 5);
	// Around NorthWestGravity the frame's top-left corner stays; only the title is left of the decorations.
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 290, 190));
	int count = 0, ordering;
	XRectangle *rects = XShapeGetRectangles(dpy, fw->wins.frame, ShapeBounding, &count, &ordering);
	std::vector<std::vector<int>> got;
	for (int i = 0; i < count; i++)
	{
		got.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
	}
	XFree(rects);
	// The title strip, then the client's shape below the title.
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0][0], 0);
	EXPECT_EQ(got[0][1], 0);
	// The width is given as a lower bound, since a strip that reaches past the frame's right edge
	// looks the same. Position and height are exact.
	EXPECT_GE(got[0][2], 290);
	EXPECT_EQ(got[0][3], 20);
	// The client's rectangle starts at (10, 10). Without a border it moves down by the title
	// alone: 10 + 20 = 30.
	EXPECT_EQ(got[1], (std::vector<int>{10, 30, 100, 50}));
	synthetic_configures();

	// The last argument decides: the client's own bounding shape is still set, yet 0 makes the
	// frame unshaped. The frame grows again by 5 on every side, from 290 by 190 to 300 by 200.
	frame_setup_shape(fw, 290, 190, 0);
	EXPECT_EQ(fw->wShaped, 0);
	EXPECT_EQ(fw->boundary_width, 5);
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 300, 200));
	Bool bounding, clip;
	int xb, yb, xc, yc;
	unsigned int wb, hb, wc, hc;
	XShapeQueryExtents(dpy, fw->wins.frame, &bounding, &xb, &yb, &wb, &hb, &clip, &xc, &yc, &wc, &hc);
	// False means that the frame has no bounding shape left, which differs from a shape that
	// happens to cover the whole window.
	EXPECT_FALSE(bounding);
	EXPECT_EQ(synthetic_configures().size(), 1u);
}

TEST_F(Frame, IconLocationGoesToModulesAndAForcedOneTellsWhereANewIconGoes)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	tmodule *m = module_alloc();
	// The module gets the writing end of the pipe and the test reads the other, taking the place
	// of the module process.
	m->xwritePipe = fds[1];
	m->xPipeMask.m1 = M_ICON_LOCATION;
	module_list_insert(m, &module_list);
	// Flushes the queue into the pipe and cuts what arrives into packets. Non-blocking mode lets
	// the read return when nothing was sent; n is then -1 and the result is empty.
	auto packets = [&]() {
		FlushMessageQueue(m);
		std::vector<std::vector<unsigned long>> v;
		fcntl(fds[0], F_SETFL, O_NONBLOCK);
		unsigned long buf[64];
		ssize_t n = read(fds[0], buf, sizeof(buf));
		size_t words = n > 0 ? (size_t)n / sizeof(unsigned long) : 0;
		for (size_t i = 0; i + TARQ_PACKET_HEADER_SIZE <= words;)
		{
			// The third word of a packet is its length in words with the header included. The copy
			// leaves out the first word, so it begins at the type and holds size - 1 words.
			size_t size = buf[i + 2];
			v.push_back(std::vector<unsigned long>(buf + i + 1, buf + i + size));
			i += size;
		}
		return v;
	};
	// A zeroed record with made-up window ids is enough, because the ids are just carried through
	// to the packet.
	TarqWindow fw{};
	fw.wins.client = 0x1234;
	fw.wins.frame = 0x5678;
	fw.icon_g.picture_w_g = {0, 0, 64, 64};
	fw.icon_g.title_w_g = {0, 0, 80, 16};
	set_icon_position(&fw, 100, 100);

	// The window is not iconified, so an unforced call sends nothing. The forced one below sends
	// the place all the same.
	broadcast_icon_geometry(&fw, False);
	EXPECT_TRUE(packets().empty());
	broadcast_icon_geometry(&fw, True);
	std::vector<std::vector<unsigned long>> p = packets();
	ASSERT_EQ(p.size(), 1u);
	// type, size, time, then client, frame, record, x, y, width, height.
	ASSERT_EQ(p[0].size(), 10u);
	EXPECT_EQ(p[0][0], M_ICON_LOCATION);
	EXPECT_EQ(p[0][3], 0x1234u);
	EXPECT_EQ(p[0][4], 0x5678u);
	EXPECT_EQ(p[0][5], (unsigned long)&fw);
	// Index 6 is x, after three header words and the three that identify the window.
	std::vector<unsigned long> where(p[0].begin() + 6, p[0].end());
	// The width is that of the picture, 64, though the title is 80 wide. The height is picture and
	// title together: 64 + 16 = 80.
	EXPECT_EQ(where, (std::vector<unsigned long>{100, 100, 64, 80}));

	fw.flags.is_iconified = 1;
	fw.flags.common.s.has_no_icon_title = 1;
	broadcast_icon_geometry(&fw, False);
	p = packets();
	ASSERT_EQ(p.size(), 1u);
	where.assign(p[0].begin() + 6, p[0].end());
	EXPECT_EQ(where, (std::vector<unsigned long>{100, 100, 64, 64}));

	module_list_destroy(&module_list);
	close(fds[0]);
}

TEST_F(Frame, ModesKeepTheClientsBitGravityOrSizeAndTheFocusComesBack)
{
	Framed f;
	TarqWindow *fw = f.fw;
	XSetWindowAttributes xswa;
	// Differs from the NorthWestGravity that a change sets for its duration, so it can be seen
	// whether the client's own value is back. The mask names this single field, so the others may
	// stay unset.
	xswa.bit_gravity = CenterGravity;
	XChangeWindowAttributes(cdpy, f.client, CWBitGravity, &xswa);
	XSync(cdpy, False);

	struct
	{
		int mode;
		int bit_gravity_during;
		unsigned stored;
	} rows[] = {
		{FRAME_MR_SETUP, NorthWestGravity, 1},
		{FRAME_MR_SETUP_BY_APP, CenterGravity, 0},
	};
	for (const auto &r : rows)
	{
		rectangle end = fw->g.frame;
		// The end is taken from the current frame, so the second row is a real resize too: 300 to
		// 310, then 310 to 320.
		end.width += 10;
		frame_move_resize_args mr = frame_create_move_resize_args(fw, r.mode, nullptr, &end, 0, DIR_NONE);
		EXPECT_EQ(attributes_of(f.client).bit_gravity, r.bit_gravity_during) << r.mode;
		EXPECT_EQ(fw->attr_backup.is_bit_gravity_stored, r.stored) << r.mode;
		frame_move_resize(fw, mr);
		frame_free_move_resize_args(fw, mr);
		EXPECT_EQ(attributes_of(f.client).bit_gravity, CenterGravity) << r.mode;
	}
	synthetic_configures();

	// Without resizing the client, only the frame and its parent change size.
	Geometry before = geometry_of(f.client);
	rectangle end = {100, 100, 400, 300};
	frame_move_resize_args mr =
		frame_create_move_resize_args(fw, FRAME_MR_FORCE_SETUP_NO_W | FRAME_MR_DONT_DRAW, nullptr, &end, 0, DIR_NONE);
	frame_move_resize(fw, mr);
	frame_free_move_resize_args(fw, mr);
	// The parent fills the new frame, 400 - 10 = 390 by 300 - 30 = 270, while the client stays at
	// the size from the rows above.
	EXPECT_TRUE(lies_at(fw->wins.parent, 5, 25, 390, 270));
	EXPECT_TRUE(lies_at(f.client, 0, 0, before.w, before.h));

	// The focused window has the input focus again after its change.
	XMapWindow(dpy, fw->wins.frame);
	XSync(dpy, False);
	// The focus is put elsewhere on purpose, so that finding it on the client afterwards shows
	// that the change gave it back. The frame was mapped first because the server refuses the
	// focus to a window that is not viewable.
	XSetInputFocus(dpy, Scr.NoFocusWin, RevertToParent, CurrentTime);
	set_focus_window(fw);
	frame_setup_window(fw, 100, 100, 350, 250, True);
	Window focus;
	int revert;
	XGetInputFocus(dpy, &focus, &revert);
	EXPECT_EQ(focus, f.client);
	// The record is freed when f goes out of scope, so it must not remain the focus window.
	set_focus_window(nullptr);
	XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
	synthetic_configures();
}

TEST_F(Frame, StyleAttributesOfFrameParentAndClient)
{
	Framed f;
	TarqWindow *fw = f.fw;
	Scr.use_backing_store = Always;
	Scr.flags.do_save_under = 1;
	// With the screen option at Always, the row with style value 1 is the one that takes it over;
	// the others end at NotUseful. Backing store is checked on client, parent and frame,
	// save-under on the frame.
	struct
	{
		int use_backing_store;
		Bool do_save_under;
		int backing_store;
		Bool save_under;
	} rows[] = {
		{0, True, NotUseful, True},
		{1, False, Always, False},
		{2, True, NotUseful, True},
		{3, False, NotUseful, False},
	};
	for (const auto &r : rows)
	{
		frame_apply_style_attributes(fw, r.use_backing_store, False, r.do_save_under);
		EXPECT_EQ(attributes_of(f.client).backing_store, r.backing_store) << r.use_backing_store;
		EXPECT_EQ(attributes_of(fw->wins.parent).backing_store, r.backing_store) << r.use_backing_store;
		EXPECT_EQ(attributes_of(fw->wins.frame).backing_store, r.backing_store) << r.use_backing_store;
		EXPECT_EQ(attributes_of(fw->wins.frame).save_under, r.save_under) << r.use_backing_store;
	}
	// Save-under needs the global option too.
	Scr.flags.do_save_under = 0;
	frame_apply_style_attributes(fw, 2, False, True);
	EXPECT_FALSE(attributes_of(fw->wins.frame).save_under);
	Scr.use_backing_store = NotUseful;
}

TEST_F(Frame, IconWindowsMoveToTheirStoredPositions)
{
	// No frame is involved: the record has just two icon windows, created at (0, 0) so that the
	// move is visible.
	TarqWindow fw{};
	fw.wins.icon_pixmap_w = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 64, 64, 0, 0, 0);
	fw.wins.icon_title_w = XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 80, 16, 0, 0, 0);
	fw.cs = -1;
	fw.cs_hi = -1;
	fw.icon_title_cs = -1;
	fw.icon_title_cs_hi = -1;
	fw.icon_background_cs = -1;
	fw.flags.is_icon_shaped = 1;
	fw.icon_g.picture_w_g = {0, 0, 64, 64};
	fw.icon_g.title_w_g = {0, 0, 80, 16};
	set_icon_position(&fw, 200, 300);
	move_icon_to_position(&fw);
	EXPECT_TRUE(lies_at(fw.wins.icon_pixmap_w, 200, 300, 64, 64));
	// The title is centred under the picture: 200 + (64 - 80) / 2 = 192, and 300 + 64 = 364.
	EXPECT_TRUE(lies_at(fw.wins.icon_title_w, 192, 364, 80, 16));
	// Takes offsets and changes the stored position: 200 - 50 = 150 and 300 + 10 = 310. The
	// windows follow with the next move_icon_to_position().
	modify_icon_position(&fw, -50, 10);
	move_icon_to_position(&fw);
	EXPECT_TRUE(lies_at(fw.wins.icon_pixmap_w, 150, 310, 64, 64));
	EXPECT_TRUE(lies_at(fw.wins.icon_title_w, 142, 374, 80, 16));
	XDestroyWindow(dpy, fw.wins.icon_pixmap_w);
	XDestroyWindow(dpy, fw.wins.icon_title_w);
}

TEST_F(Frame, ShadeAndUnshadeInEachModeAndDirection)
{
	// The expected frame and client place after shading. The edge named by the direction stays
	// put: south gives y = 100 + 200 - 30 = 270, east gives x = 100 + 300 - 10 = 390. Sideways
	// there is no title to keep, so two borders of 5 remain.
	struct
	{
		int mode;
		direction_t dir;
		int x, y, w, h;
		int client_x, client_y;
	} rows[] = {
		// Shaded south or east, the client's far edge lies at the far edge of the one-pixel parent.
		{FRAME_MR_SHRINK, DIR_N, 100, 100, 300, 30, 0, 0},
		{FRAME_MR_SHRINK, DIR_S, 100, 270, 300, 30, 0, 1 - 170},
		{FRAME_MR_SHRINK, DIR_E, 390, 100, 10, 200, 1 - 290, 0},
		{FRAME_MR_SCROLL, DIR_N, 100, 100, 300, 30, 0, 0},
		{FRAME_MR_SCROLL, DIR_S, 100, 270, 300, 30, 0, 1 - 170},
		{FRAME_MR_SCROLL, DIR_W, 100, 100, 10, 200, 0, 0},
	};
	for (const auto &r : rows)
	{
		// Made inside the loop, so each row starts from a fresh open frame and takes it down at
		// the end of the pass.
		Framed f;
		TarqWindow *fw = f.fw;
		rectangle big = fw->g.frame;
		rectangle small;
		get_shaded_geometry_with_dir(fw, &small, &big, r.dir);
		frame_move_resize_args mr = frame_create_move_resize_args(fw, r.mode, nullptr, &small, -20, r.dir);
		frame_move_resize(fw, mr);
		fw->flags.is_window_shaded = 1;
		fw->flags.shaded_dir = r.dir;
		frame_free_move_resize_args(fw, mr);
		EXPECT_TRUE(lies_at(fw->wins.frame, r.x, r.y, r.w, r.h)) << r.mode << " " << r.dir;
		// The client keeps its size and only its position in the parent differs. For south, 1 -
		// 170 = -169 puts its last line into the one visible line of the parent.
		EXPECT_TRUE(lies_at(f.client, r.client_x, r.client_y, 290, 170)) << r.mode << " " << r.dir;
		EXPECT_EQ(fw->g.normal.width, 300);
		EXPECT_EQ(fw->g.normal.height, 200);

		// The same direction serves to open the window again, with the rectangle saved before
		// shading as the end.
		mr = frame_create_move_resize_args(fw, r.mode, nullptr, &big, -20, r.dir);
		frame_move_resize(fw, mr);
		fw->flags.is_window_shaded = 0;
		frame_free_move_resize_args(fw, mr);
		EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 300, 200)) << r.mode << " " << r.dir;
		EXPECT_TRUE(lies_at(fw->wins.parent, 5, 25, 290, 170)) << r.mode << " " << r.dir;
		EXPECT_TRUE(lies_at(f.client, 0, 0, 290, 170)) << r.mode << " " << r.dir;
		EXPECT_EQ(children_of(fw->wins.frame).back(), fw->wins.parent);
		synthetic_configures();
	}
}

TEST_F(Frame, ShadingAShapedClientAnimatesTheFrameShape)
{
	Framed f;
	TarqWindow *fw = f.fw;
	XRectangle cr = {0, 0, 200, 100};
	XShapeCombineRectangles(cdpy, f.client, ShapeBounding, 0, 0, &cr, 1, ShapeSet, Unsorted);
	XSync(cdpy, False);
	frame_setup_shape(fw, 300, 200, 1);
	// Read after the shape set-up, which has taken the border away, so this is the 290 by 190
	// rectangle and not the one Framed asked for.
	rectangle big = fw->g.frame;
	rectangle small;
	get_shaded_geometry_with_dir(fw, &small, &big, DIR_N);
	frame_move_resize_args mr = frame_create_move_resize_args(fw, FRAME_MR_SCROLL, nullptr, &small, 4, DIR_N);
	frame_move_resize(fw, mr);
	fw->flags.is_window_shaded = 1;
	fw->flags.shaded_dir = DIR_N;
	frame_free_move_resize_args(fw, mr);
	// Without borders the title's 20 lines are all that remains of the height.
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 290, 20));
	// At the end the frame has the client's shape again, with the title.
	int count = 0, ordering;
	XRectangle *rects = XShapeGetRectangles(dpy, fw->wins.frame, ShapeBounding, &count, &ordering);
	EXPECT_GE(count, 1);
	XFree(rects);
	synthetic_configures();
}

namespace {

// The name of the cursor shown with the pointer at (x, y) of the root window.
std::string cursor_name_at(int x, int y)
{
	// The cursor image is that of the screen, so the pointer has to be moved there. The sync makes
	// sure the move is done before the image is fetched.
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, x, y);
	XSync(dpy, False);
	XFixesCursorImage *img = XFixesGetCursorImage(dpy);
	std::string name;
	if (img != nullptr)
	{
		// A cursor without a name and a missing image both give an empty string, which matches no
		// result of name_of().
		name = img->name != nullptr ? img->name : "";
		XFree(img);
	}
	return name;
}

std::string name_of(int crs)
{
	return "crs-" + std::to_string(crs);
}

} // namespace

TEST_F(Frame, PartsShowTheirCursors)
{
	Framed f;
	TarqWindow *fw = f.fw;
	// A window that is not viewable shows no cursor, and one lying above the frame would show its
	// own.
	XMapRaised(dpy, fw->wins.frame);
	XSync(dpy, False);
	// Points on the root, chosen inside the parts. For example (385, 115) is (285, 15) in the
	// frame, within the right button that spans 275 to 295, and (102, 102) is (2, 2), inside the
	// top-left corner.
	struct
	{
		const char *part;
		int x, y, cursor;
	} rows[] = {
		{"title", 250, 115, CRS_TITLE},
		{"button 1", 115, 115, CRS_SYS},
		{"button 2", 385, 115, CRS_SYS},
		{"top-left corner", 102, 102, CRS_TOP_LEFT},
		{"top-right corner", 397, 102, CRS_TOP_RIGHT},
		{"bottom-left corner", 102, 297, CRS_BOTTOM_LEFT},
		{"bottom-right corner", 397, 297, CRS_BOTTOM_RIGHT},
		{"top side", 250, 102, CRS_TOP},
		{"right side", 397, 200, CRS_RIGHT},
		{"bottom side", 250, 297, CRS_BOTTOM},
		{"left side", 102, 200, CRS_LEFT},
	};
	for (const auto &r : rows)
	{
		EXPECT_EQ(cursor_name_at(r.x, r.y), name_of(r.cursor)) << r.part;
	}
	// Without handles the border keeps its windows with the default cursor.
	fw->flags.has_handles = 0;
	change_auxiliary_windows(fw, 0x7);
	EXPECT_EQ(cursor_name_at(102, 102), name_of(CRS_DEFAULT));
	EXPECT_EQ(cursor_name_at(250, 297), name_of(CRS_DEFAULT));
	// Takes the pointer off the place where the frames of other tests appear.
	XWarpPointer(dpy, None, Scr.Root, 0, 0, 0, 0, 1000, 10);
}

TEST_F(Frame, OpaqueResizeBracketEndsOnTheUpdatedOrTheStartingRectangle)
{
	Framed f;
	TarqWindow *fw = f.fw;
	rectangle start = fw->g.frame;
	// Start and end are equal because the end is not yet known. The set-ups that follow run inside
	// the bracket, as they do while a resize is in progress.
	frame_move_resize_args mr = frame_create_move_resize_args(fw, FRAME_MR_OPAQUE, &start, &start, 0, DIR_NONE);
	frame_setup_window(fw, 100, 100, 340, 230, False);
	frame_setup_window(fw, 100, 100, 360, 250, False);
	rectangle end = {100, 100, 360, 250};
	// Tells the bracket where the resize ended. The record must come out with this rectangle and
	// not with the one given at the start.
	frame_update_move_resize_args(mr, &end);
	frame_free_move_resize_args(fw, mr);
	EXPECT_EQ(fw->g.frame.width, 360);
	EXPECT_EQ(fw->g.normal.height, 250);
	// 360 - 10 = 350 and 250 - 30 = 220.
	EXPECT_TRUE(lies_at(f.client, 0, 0, 350, 220));
	synthetic_configures();

	// A cancelled resize puts the frame back and leaves the record at the start.
	start = fw->g.frame;
	mr = frame_create_move_resize_args(fw, FRAME_MR_OPAQUE, &start, &start, 0, DIR_NONE);
	frame_setup_window(fw, 100, 100, 200, 150, False);
	frame_setup_window(fw, start.x, start.y, start.width, start.height, False);
	// There was no update this time, so the rectangle in the arguments is still the start, which
	// is also where the last set-up put the frame.
	frame_free_move_resize_args(fw, mr);
	EXPECT_EQ(fw->g.frame.width, 360);
	EXPECT_TRUE(lies_at(fw->wins.frame, 100, 100, 360, 250));
	EXPECT_TRUE(lies_at(f.client, 0, 0, 350, 220));
	synthetic_configures();
}
