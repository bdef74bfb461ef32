// Black-box runs of the built tarq on Xvfb: Iconify and its packets, WM_STATE and the icon windows, families of
// transients and their desks, refused client icon windows, and the drawing of icon titles and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "pixels.h"
#include "wm_session.h"

using wmtest::Client;
using wmtest::count_of;
using wmtest::hex;

namespace {

// WM_STATE of a client: {state, icon window}, or {-1, None} when it has none.
std::pair<long, Window> wm_state(Display *d, Window w)
{
	Atom wm_state_atom = XInternAtom(d, "WM_STATE", False);
	Atom type;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	std::pair<long, Window> out = {-1, None};
	if (XGetWindowProperty(d, w, wm_state_atom, 0, 2, False, wm_state_atom, &type, &format, &n, &after, &data) ==
			Success &&
		type == wm_state_atom && format == 32 && n == 2)
	{
		const long *v = (const long *)data;
		out = {v[0], (Window)v[1]};
	}
	if (data)
	{
		XFree(data);
	}
	return out;
}

// The words of a logged packet body.
std::vector<unsigned long> words(const std::string &body)
{
	std::vector<unsigned long> out;
	const char *p = body.c_str();
	char *end;
	for (unsigned long v = strtoul(p, &end, 16); end != p; v = strtoul(p, &end, 16))
	{
		out.push_back(v);
		p = end;
	}
	return out;
}

class WmIcons : public wmtest::WmSession
{
protected:
	WmIcons() : WmSession(PKTLOG_PATH) {}
	// Runs commands until cond holds (tarq draws an icon when it handles its exposure, after the commands that
	// made it); false when it never does.
	bool until_drawn(const std::function<bool()> &cond)
	{
		for (int rounds = 0; rounds < 50; rounds++)
		{
			if (cond())
			{
				return true;
			}
			run({"Nop"});
		}
		return cond();
	}
};

const unsigned long m_iconify = 0x100;
const unsigned long m_deiconify = 0x200;
const unsigned long m_configure_window = 0x40000000;
const unsigned long hidden_position = (unsigned long)(long)-32768;

// Two windows iconified one after the other get icons in the default box's first column, one grid step apart;
// the packets carry the icon and frame rectangles and each iconify is followed by a configure packet; WM_STATE
// names the icon title window, which is on show while the window is iconified and keeps its id afterwards.
TEST_F(WmIcons, IconifyAndDeiconify)
{
	start("");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	EXPECT_EQ(wm_state(display, a.client).first, NormalState);

	run({"All (A) Iconify"});
	ASSERT_EQ(packets(m_iconify, 1).size(), 1u) << wm->err();
	std::vector<unsigned long> pa = words(packets(m_iconify)[0]);
	ASSERT_EQ(pa.size(), 11u);
	EXPECT_EQ(pa[0], a.client);
	EXPECT_EQ(pa[1], a.frame);
	EXPECT_EQ(std::vector<unsigned long>(pa.begin() + 3, pa.begin() + 5), (std::vector<unsigned long>{0, 0}));
	EXPECT_GT(pa[5], 0u);
	EXPECT_GT(pa[6], 0u);
	EXPECT_EQ(std::vector<unsigned long>(pa.begin() + 7, pa.end()), (std::vector<unsigned long>{100, 100, 300, 190}));
	{
		// the log may still be writing the configure packet that follows: wait for more output until it shows
		std::string err = wm->err();
		size_t at = err.find("Log: pkt type=100 ");
		size_t conf = err.find("Log: pkt type=" + hex(m_configure_window) + " size=", at);
		for (int i = 0; i < 50 && conf == std::string::npos; i++)
		{
			wm->wait_stderr("\n", 200, count_of(err, "\n") + 1);
			err = wm->err();
			conf = err.find("Log: pkt type=" + hex(m_configure_window) + " size=", at);
		}
		ASSERT_NE(conf, std::string::npos) << err;
		EXPECT_EQ(err.find(hex(a.client) + " " + hex(a.frame), conf), err.find("body=", conf) + 5)
			<< "the configure packet that follows is A's";
	}
	EXPECT_NE(map_state(a.frame), IsViewable);
	EXPECT_NE(map_state(a.client), IsViewable);
	std::pair<long, Window> st = wm_state(display, a.client);
	EXPECT_EQ(st.first, IconicState);
	ASSERT_NE(st.second, (Window)None);
	Window icon = st.second;
	EXPECT_EQ(map_state(icon), IsViewable);
	{
		// the title lies at the bottom of the icon rectangle at 0, 0
		XWindowAttributes at;
		ASSERT_TRUE(XGetWindowAttributes(display, icon, &at));
		EXPECT_GE(at.x, 0);
		EXPECT_EQ((unsigned long)(at.y + at.height), pa[6]);
	}

	run({"All (B) Iconify"});
	ASSERT_EQ(packets(m_iconify, 2).size(), 2u);
	std::vector<unsigned long> pb = words(packets(m_iconify)[1]);
	ASSERT_EQ(pb.size(), 11u);
	EXPECT_EQ(pb[0], b.client);
	EXPECT_EQ(std::vector<unsigned long>(pb.begin() + 3, pb.begin() + 5), (std::vector<unsigned long>{0, 80}));
	EXPECT_EQ(std::vector<unsigned long>(pb.begin() + 7, pb.end()), (std::vector<unsigned long>{150, 150, 300, 190}));

	run({"All (A) Iconify"});
	ASSERT_EQ(packets(m_deiconify, 1).size(), 1u) << wm->err();
	std::vector<unsigned long> da = words(packets(m_deiconify)[0]);
	ASSERT_EQ(da.size(), 11u);
	EXPECT_EQ(da[0], a.client);
	EXPECT_EQ(std::vector<unsigned long>(da.begin() + 3, da.end()),
		(std::vector<unsigned long>{0, 0, pa[5], pa[6], 100, 100, 300, 190}));
	EXPECT_EQ(wm_state(display, a.client), std::make_pair((long)NormalState, icon));
	EXPECT_EQ(map_state(a.client), IsViewable);
	EXPECT_NE(map_state(icon), IsViewable);
	XSync(display, False);
	EXPECT_TRUE(wm->alive());
}

// Icon boxes given by geometries past X's ranges: the numbers are held to what a window may have, not wrapped
// into boxes that end before they start, and the icons go into the held boxes.
TEST_F(WmIcons, IconBoxGeometriesPastTheXRangesAreHeldToThem)
{
	start("Style A IconBox 2147483648\nStyle B IconBox 100x2147483647-2147483648+0\n");
	Client &a = xlogo(100, 100, "A");
	Client &b = xlogo(150, 150, "B");
	run({"All (A) Iconify", "All (B) Iconify"});
	ASSERT_EQ(packets(m_iconify, 2).size(), 2u) << wm->err();
	std::vector<unsigned long> pa = words(packets(m_iconify)[0]);
	std::vector<unsigned long> pb = words(packets(m_iconify)[1]);
	ASSERT_EQ(pa.size(), 11u);
	ASSERT_EQ(pb.size(), 11u);
	EXPECT_EQ(pa[0], a.client);
	EXPECT_EQ(pb[0], b.client);
	// A's box runs from 0, 0 to 32767, 0 (a geometry of a width only): its icon at the box's top left
	EXPECT_EQ(std::vector<unsigned long>(pa.begin() + 3, pa.begin() + 5), (std::vector<unsigned long>{0, 0}));
	// B's box, 100 wide and 32767 high, lies far off the display's right edge: its icon has a place all the same
	EXPECT_GT(pb[5], 0u);
	EXPECT_GT(pb[6], 0u);
	EXPECT_EQ(count_of(wm->err(), "runtime error"), 0) << wm->err();
	EXPECT_TRUE(wm->alive());
}

// The command's arguments: on only iconifies, off and negative numbers only de-iconify, 0 and no argument toggle;
// a window whose style forbids iconifying stays as it is.
TEST_F(WmIcons, CommandArguments)
{
	start("Style Fixed !Iconifiable\n");
	Client &a = xlogo(100, 100, "A");
	struct
	{
		const char *args;
		long want;
	} steps[] = {{"off", NormalState}, {"-1", NormalState}, {"on", IconicState}, {"1", IconicState},
		{"on", IconicState}, {"0", NormalState}, {"", IconicState}, {"off", NormalState}};
	for (const auto &c : steps)
	{
		run({std::string("All (A) Iconify ") + c.args});
		EXPECT_EQ(wm_state(display, a.client).first, c.want) << c.args;
	}
	EXPECT_EQ(packets(m_iconify, 2).size(), 2u);
	EXPECT_EQ(packets(m_deiconify, 2).size(), 2u);

	Client &fixed = own_window("Fixed", 300, 100, [](Window) {});
	run({"All (Fixed) Iconify", "All (A) Iconify on"});
	ASSERT_EQ(packets(m_iconify, 3).size(), 3u);
	EXPECT_EQ(words(packets(m_iconify)[2])[0], a.client) << "nothing for the window that may not be iconified";
	EXPECT_EQ(wm_state(display, fixed.client).first, NormalState);
	EXPECT_EQ(map_state(fixed.frame), IsViewable);
}

// A transient goes with its parent: both are unmapped, the transient's packet has no position, only the parent
// gets an icon; de-iconifying the transient brings the whole family back from the top.
TEST_F(WmIcons, TransientFamily)
{
	start("");
	Client &p = own_window("P", 100, 100, [](Window) {});
	Window pw = p.client;
	Client &t = own_window("T", 200, 200, [this, pw](Window w) { XSetTransientForHint(display, w, pw); });

	run({"All (P) Iconify"});
	for (const Client *c : {&p, &t})
	{
		EXPECT_NE(map_state(c->frame), IsViewable) << c->title;
		EXPECT_NE(map_state(c->client), IsViewable) << c->title;
		EXPECT_EQ(wm_state(display, c->client).first, IconicState) << c->title;
	}
	std::vector<std::string> ic = packets(m_iconify, 2);
	ASSERT_EQ(ic.size(), 2u) << wm->err();
	std::vector<unsigned long> it = words(ic[0]);
	std::vector<unsigned long> ip = words(ic[1]);
	ASSERT_EQ(it.size(), 7u);
	EXPECT_EQ(it[0], t.client);
	EXPECT_EQ(it[3], hidden_position);
	EXPECT_EQ(it[4], hidden_position);
	ASSERT_EQ(ip.size(), 11u);
	EXPECT_EQ(ip[0], p.client);
	EXPECT_EQ(wm_state(display, t.client).second, (Window)None) << "the transient shows no icon";
	Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
	auto is_hidden = [&](const Client &c) {
		std::vector<long> states = wmtest::cardinals(display, c.client, "_NET_WM_STATE", XA_ATOM);
		return std::find(states.begin(), states.end(), (long)hidden) != states.end();
	};
	EXPECT_TRUE(is_hidden(p));
	EXPECT_TRUE(is_hidden(t)) << "iconified with its parent";

	// window conditions pass over transients iconified with their parent: the command names T directly
	run({"T: Iconify"});
	std::vector<std::string> de = packets(m_deiconify, 2);
	ASSERT_EQ(de.size(), 2u) << wm->err();
	std::vector<unsigned long> dp = words(de[0]);
	std::vector<unsigned long> dt = words(de[1]);
	ASSERT_EQ(dp.size(), 11u);
	EXPECT_EQ(dp[0], p.client);
	ASSERT_EQ(dt.size(), 7u);
	EXPECT_EQ(dt[0], t.client);
	for (const Client *c : {&p, &t})
	{
		EXPECT_EQ(wm_state(display, c->client).first, NormalState) << c->title;
		EXPECT_EQ(map_state(c->client), IsViewable) << c->title;
		EXPECT_FALSE(is_hidden(*c)) << c->title;
	}
}

// A transient iconified with its parent stays on the family's desk while another desk is shown: the family
// de-iconified from there keeps both frames hidden until their own desk comes back.
TEST_F(WmIcons, TransientKeepsItsDeskWhileIconifiedWithItsParent)
{
	start("");
	Client &p = own_window("P", 100, 100, [](Window) {});
	Window pw = p.client;
	Client &t = own_window("T", 200, 200, [this, pw](Window w) { XSetTransientForHint(display, w, pw); });
	run({"All (P) Iconify", "GotoDesk 0 1", "All (P) Iconify"});
	for (const Client *c : {&p, &t})
	{
		EXPECT_EQ(wm_state(display, c->client).first, NormalState) << c->title;
		EXPECT_NE(map_state(c->frame), IsViewable) << c->title << " shows on desk 1";
	}
	run({"T: Echo T desk=$[w.desk]"});
	EXPECT_TRUE(wm->wait_stderr("[tarq][Echo]: T desk=0\n")) << wm->err();
	run({"GotoDesk 0 0"});
	for (const Client *c : {&p, &t})
	{
		EXPECT_EQ(map_state(c->frame), IsViewable) << c->title;
		EXPECT_EQ(map_state(c->client), IsViewable) << c->title;
	}
}

// A client's own icon window is the picture: it is moved to the root, shown at the icon's place while the
// window is iconified, counted with its border in the icon size, and hidden again at de-iconify.
TEST_F(WmIcons, ClientIconWindowIsThePicture)
{
	start("");
	Window icon = XCreateSimpleWindow(display, DefaultRootWindow(display), 500, 500, 40, 30, 2, 0, 0);
	Client &c = own_window("Own", 100, 100, [this, icon](Window w) {
		XWMHints h = {};
		h.flags = IconWindowHint;
		h.icon_window = icon;
		XSetWMHints(display, w, &h);
	});
	run({"All (Own) Iconify"});
	std::vector<unsigned long> ic = words(packets(m_iconify, 1)[0]);
	ASSERT_EQ(ic.size(), 11u);
	EXPECT_EQ(ic[5], 44u) << "40 pixels and twice the border";
	EXPECT_EQ(map_state(icon), IsViewable);
	EXPECT_EQ(wmtest::parent_of(display, icon), root());
	XWindowAttributes at;
	ASSERT_TRUE(XGetWindowAttributes(display, icon, &at));
	EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair((int)ic[3], (int)ic[4]));
	EXPECT_EQ(count_of(wm->err(), "bad icon window"), 0) << wm->err();

	run({"All (Own) Iconify"});
	EXPECT_EQ(wm_state(display, c.client).first, NormalState);
	EXPECT_NE(map_state(icon), IsViewable);
}

// The texts of the packets of one type that the module named `who` logged, in order.
std::vector<std::string> texts_logged(const std::string &err, const std::string &who, unsigned long type)
{
	std::vector<std::string> out;
	std::string prefix = who + ": pkt type=" + hex(type) + " ";
	for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at + 1))
	{
		size_t text = err.find(" text=", at);
		size_t nl = err.find('\n', at);
		if (text != std::string::npos && text < nl)
		{
			out.push_back(err.substr(text + 6, nl - text - 6));
		}
	}
	return out;
}

// A window without an icon of its own keeps the default icon's name it took: a later DefaultIcon frees the old
// name, and a module that asks for the window list hears of the window's own icon file and of the new default.
TEST_F(WmIcons, TheDefaultIconNameStaysWithTheWindowsThatTookIt)
{
	const unsigned long m_icon_file = 1UL << 20;
	const unsigned long m_default_icon = 1UL << 21;
	start("DefaultIcon first.xpm\n");
	Client &plain = own_window("Plain", 100, 100, [](Window) {});
	run({"DefaultIcon second.xpm", "Send_WindowList"});
	ASSERT_TRUE(wm->wait_stderr("Run1: pkt type=4000 ")) << "the end of the window list\n" << wm->err();
	EXPECT_EQ(texts_logged(wm->err(), "Run1", m_default_icon), std::vector<std::string>{"second.xpm"});
	EXPECT_EQ(texts_logged(wm->err(), "Run1", m_icon_file), std::vector<std::string>{"first.xpm"});
	EXPECT_NE(wm->err().find("Run1: pkt type=" + hex(m_icon_file) + " size=9 body=" + head_of(plain)),
		std::string::npos)
		<< wm->err();
	// a window mapped now takes the new default, which the window list names already
	own_window("Later", 150, 150, [](Window) {});
	run({"Send_WindowList"});
	ASSERT_TRUE(wm->wait_stderr("Run2: pkt type=4000 ")) << wm->err();
	EXPECT_EQ(texts_logged(wm->err(), "Run2", m_icon_file), std::vector<std::string>{"first.xpm"});
	expect_still_serving("after DefaultIcon replaced a name windows took");
}

// A window keeps the mini icon name it took from its style: a new MiniIcon for the style frees the old name
// before the window is updated, and a window list sent in between names the picture the window still shows;
// once updated, the window shows the new one.
TEST_F(WmIcons, TheMiniIconNameStaysWithTheWindowsThatTookIt)
{
	const unsigned long m_mini_icon = 1UL << 23;
	const std::string xpm = "/* XPM */\nstatic char *p[] = {\n\"2 2 1 1\",\n\"x c #ff0000\",\n\"xx\",\n\"xx\"\n};\n";
	home.write("first.xpm", xpm);
	home.write("second.xpm", xpm);
	start("ImagePath " + home.path + "\nStyle Mini MiniIcon first.xpm\n"
		  "AddToFunc NewMiniIcon I Style Mini MiniIcon second.xpm\n+ I Send_WindowList\n");
	Client &mini = own_window("Mini", 100, 100, [](Window) {});
	run({"NewMiniIcon"});
	ASSERT_TRUE(wm->wait_stderr("Run1: pkt type=4000 ")) << "the end of the window list\n" << wm->err();
	{
		// the list only: the update after the command line tells the module of the new picture
		std::string err = wm->err();
		std::string list = err.substr(0, err.find("Run1: pkt type=4000 "));
		EXPECT_EQ(texts_logged(list, "Run1", m_mini_icon), std::vector<std::string>{"first.xpm"}) << err;
		size_t at = list.find("Run1: pkt type=" + hex(m_mini_icon) + " ");
		ASSERT_NE(at, std::string::npos) << err;
		EXPECT_EQ(list.find(" body=" + head_of(mini), at), list.find(" body=", at)) << "the packet is Mini's\n" << err;
	}
	run({"Send_WindowList"});
	ASSERT_TRUE(wm->wait_stderr("Run2: pkt type=4000 ")) << wm->err();
	EXPECT_EQ(texts_logged(wm->err(), "Run2", m_mini_icon), std::vector<std::string>{"second.xpm"});
	expect_still_serving("after a style replaced the mini icon name a window took");
}

// Without an icon title the picture is the whole icon and WM_STATE names no icon window.
TEST_F(WmIcons, NoIconTitle)
{
	start("Style Bare NoIconTitle\n");
	Pixmap pm = XCreatePixmap(display, DefaultRootWindow(display), 32, 16, 1);
	Client &c = own_window("Bare", 100, 100, [this, pm](Window w) {
		XWMHints h = {};
		h.flags = IconPixmapHint;
		h.icon_pixmap = pm;
		XSetWMHints(display, w, &h);
	});
	run({"All (Bare) Iconify"});
	EXPECT_EQ(wm_state(display, c.client), std::make_pair((long)IconicState, (Window)None));
	std::vector<unsigned long> ic = words(packets(m_iconify, 1)[0]);
	ASSERT_EQ(ic.size(), 11u);
	Window picture = None;
	int px, py;
	XTranslateCoordinates(display, root(), root(), (int)ic[3] + 1, (int)ic[4] + 1, &px, &py, &picture);
	ASSERT_NE(picture, (Window)None);
	XWindowAttributes at;
	ASSERT_TRUE(XGetWindowAttributes(display, picture, &at));
	EXPECT_EQ((unsigned long)at.height, ic[6]) << "the icon is as high as its picture";
	XFreePixmap(display, pm);
}

// A shaped picture replaced by an unshaped one while the window is iconified leaves the kept picture window
// with a plain outline, not the old one.
TEST_F(WmIcons, ReplacedShapedPictureLosesItsOutline)
{
	start("");
	Pixmap first = XCreatePixmap(display, DefaultRootWindow(display), 32, 16, 1);
	Pixmap mask = XCreatePixmap(display, DefaultRootWindow(display), 32, 16, 1);
	Pixmap second = XCreatePixmap(display, DefaultRootWindow(display), 32, 16, 1);
	GC gc = XCreateGC(display, mask, 0, nullptr);
	for (Pixmap p : {first, mask, second})
	{
		XFillRectangle(display, p, gc, 0, 0, 32, 16);
	}
	XSetForeground(display, gc, 1);
	XFillRectangle(display, mask, gc, 0, 0, 8, 8);
	XFreeGC(display, gc);
	Client &c = own_window("Shaped", 100, 100, [this, first, mask](Window w) {
		XWMHints h = {};
		h.flags = IconPixmapHint | IconMaskHint;
		h.icon_pixmap = first;
		h.icon_mask = mask;
		XSetWMHints(display, w, &h);
	});
	run({"All (Shaped) Iconify"});
	std::vector<unsigned long> ic = words(packets(m_iconify, 1)[0]);
	ASSERT_EQ(ic.size(), 11u);
	Window picture = None;
	int px, py;
	XTranslateCoordinates(display, root(), root(), (int)ic[3] + 3, (int)ic[4] + 3, &px, &py, &picture);
	ASSERT_NE(picture, (Window)None);
	XWindowAttributes at;
	ASSERT_TRUE(XGetWindowAttributes(display, picture, &at));
	// the width of the bounding outline, the whole window when it has none
	auto outline_width = [&]() {
		Bool bounding, clip;
		int bx, by, cx, cy;
		unsigned int bw, bh, cw, ch;
		XShapeQueryExtents(display, picture, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
		return bounding ? (int)bw : at.width;
	};
	EXPECT_LT(outline_width(), at.width) << "the mask shapes the picture";

	XWMHints h = {};
	h.flags = IconPixmapHint;
	h.icon_pixmap = second;
	XSetWMHints(display, c.client, &h);
	XSync(display, False);
	EXPECT_TRUE(until_drawn([&] { return outline_width() == at.width; })) << outline_width();
	EXPECT_NE(map_state(picture), -1) << "the picture window is kept";
	for (Pixmap p : {first, mask, second})
	{
		XFreePixmap(display, p);
	}
}

// Client icon windows that are not the client's own (the root, a window of this window manager, another
// managed client) are refused with a message; the window still gets an icon title and tarq lives on.
TEST_F(WmIcons, RefusedIconWindows)
{
	start("");
	Client &other = xlogo(400, 100, "Other");
	Window other_frame = other.frame;
	Window other_client = other.client;
	struct
	{
		const char *title;
		Window icon;
	} cases[] = {{"RootIcon", DefaultRootWindow(display)}, {"FrameIcon", other_frame}, {"ClientIcon", other_client}};
	int n = 0;
	for (const auto &c : cases)
	{
		Window icon = c.icon;
		own_window(c.title, 100, 100, [this, icon](Window w) {
			XWMHints h = {};
			h.flags = IconWindowHint;
			h.icon_window = icon;
			XSetWMHints(display, w, &h);
		});
		run({std::string("All (") + c.title + ") Iconify"});
		EXPECT_EQ(count_of(wm->err(), std::string("[tarq][GetIconWindow]: <<ERROR>> Window '") + c.title +
				"' has a bad icon window! Ignoring icon window.\n"),
			1)
			<< wm->err();
		const Client *me = named(c.title);
		std::pair<long, Window> st = wm_state(display, me->client);
		EXPECT_EQ(st.first, IconicState) << c.title;
		EXPECT_NE(st.second, (Window)None) << c.title;
		EXPECT_NE(st.second, icon) << c.title;
		n++;
	}
	EXPECT_EQ(map_state(other_frame), IsViewable) << "the other client's frame stays where it was";
	EXPECT_EQ(n, 3);
}

// An icon mask that names no bitmap (here a window, and a pixmap of another depth) is ignored: the icon is made
// unshaped and no X error ends the test build.
TEST_F(WmIcons, BogusIconMasksAreIgnored)
{
	start("");
	Pixmap deep = XCreatePixmap(display, DefaultRootWindow(display), 16, 16, DefaultDepth(display, 0));
	Pixmap picture = XCreatePixmap(display, DefaultRootWindow(display), 16, 16, 1);
	XSync(display, False);
	struct
	{
		const char *title;
		Pixmap mask;
	} cases[] = {{"MaskIsRoot", (Pixmap)DefaultRootWindow(display)}, {"MaskIsDeep", deep}};
	for (const auto &c : cases)
	{
		Pixmap mask = c.mask;
		own_window(c.title, 100, 100, [this, mask, picture](Window w) {
			XWMHints h = {};
			h.flags = IconPixmapHint | IconMaskHint;
			h.icon_pixmap = picture;
			h.icon_mask = mask;
			XSetWMHints(display, w, &h);
		});
		run({std::string("All (") + c.title + ") Iconify"});
		const Client *me = named(c.title);
		EXPECT_EQ(wm_state(display, me->client).first, IconicState) << c.title;
	}
	XFreePixmap(display, deep);
	XFreePixmap(display, picture);
}

// A client icon pixmap freed while the window is iconified causes no X error when the icon is drawn again.
TEST_F(WmIcons, VanishedIconPixmap)
{
	start("");
	Pixmap pm = XCreatePixmap(display, DefaultRootWindow(display), 16, 16, 1);
	Client &c = own_window("Pix", 100, 100, [this, pm](Window w) {
		XWMHints h = {};
		h.flags = IconPixmapHint;
		h.icon_pixmap = pm;
		XSetWMHints(display, w, &h);
	});
	run({"All (Pix) Iconify"});
	Window icon = wm_state(display, c.client).second;
	ASSERT_NE(icon, (Window)None);
	XFreePixmap(display, pm);
	XSync(display, False);
	// an exposure of the whole screen redraws every icon window
	Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 400, 0, 0, 0);
	XSetWindowAttributes sa;
	sa.override_redirect = True;
	XChangeWindowAttributes(display, cover, CWOverrideRedirect, &sa);
	XMapWindow(display, cover);
	XSync(display, False);
	XDestroyWindow(display, cover);
	XSync(display, False);
	run({"All (Pix) Iconify", "All (Pix) Iconify"});
	EXPECT_EQ(wm_state(display, c.client).first, IconicState);
	EXPECT_TRUE(wm->alive()) << wm->err();
}

// A square XPM picture of one colour.
std::string square_xpm(int size)
{
	std::string n = std::to_string(size);
	std::string out = "/* XPM */\nstatic char *sq[] = {\n\"";
	out += n;
	out += ' ';
	out += n;
	out += " 1 1\",\n\"x c #3050a0\",\n";
	for (int i = 0; i < size; i++)
	{
		out += '"';
		out.append((size_t)size, 'x');
		out += i + 1 < size ? "\",\n" : "\"\n";
	}
	out += "};\n";
	return out;
}

// Pictures named by the style are fitted into the icon size (a small one padded to the minimum, a large one
// shrunk to the maximum); a missing file is passed over silently, one that does not load is reported.
TEST_F(WmIcons, StylePictures)
{
	home.write("sq16.xpm", square_xpm(16));
	home.write("sq64.xpm", square_xpm(64));
	home.write("bad.xpm", "/* XPM */ this is no picture\n");
	start("Style Small Icon " + home.path + "/sq16.xpm, IconSize 32 32 48 48\n" + "Style Large Icon " + home.path +
		"/sq64.xpm, IconSize 32 32 48 48 Shrunk\n" + "Style Missing Icon " + home.path + "/none.xpm\n" +
		"Style Bad Icon " + home.path + "/bad.xpm\n");
	std::map<std::string, unsigned long> width;
	int n = 0;
	for (const char *title : {"Small", "Large", "Missing", "Bad"})
	{
		own_window(title, 100, 100, [](Window) {});
		run({std::string("All (") + title + ") Iconify"});
		std::vector<std::string> ic = packets(m_iconify, ++n);
		ASSERT_EQ(ic.size(), (size_t)n);
		width[title] = words(ic.back())[5];
		if (std::string(title) == "Small")
		{
			// the picture is drawn in the middle of its window once its exposure is handled
			std::vector<unsigned long> w = words(ic.back());
			auto middle = [&]() {
				return tarq_test::pixel_at(display, DefaultRootWindow(display), (int)(w[3] + w[5] / 2),
					       (int)(w[4] + w[5] / 2)) &
					0xffffffu;
			};
			for (int rounds = 0; middle() != 0x3050a0u && rounds < 50; rounds++)
			{
				run({"Nop"});
			}
			EXPECT_EQ(middle(), 0x3050a0u) << "on the 24-bit true-colour test screen";
		}
	}
	EXPECT_EQ(width["Large"] - width["Small"], 16u) << "48 against 32";
	EXPECT_EQ(count_of(wm->err(), "[tarq][GetIconFromFile]: <<ERROR>> Failed to load " + home.path + "/bad.xpm\n"), 1)
		<< wm->err();
	EXPECT_EQ(count_of(wm->err(), "\n[tarq][GetIconFromFile]"), 1) << "a missing file is not reported";
}

// With the pointer on an icon whose name is wider than its picture, the title widens to the name, stays on the
// screen and is raised; leaving shrinks it back to the picture's width.
TEST_F(WmIcons, ExpandedTitle)
{
	start("");
	Pixmap pm = XCreatePixmap(display, DefaultRootWindow(display), 16, 16, 1);
	Client &c = own_window("A rather long name for a small picture", 100, 100, [this, pm](Window w) {
		XWMHints h = {};
		h.flags = IconPixmapHint;
		h.icon_pixmap = pm;
		XSetWMHints(display, w, &h);
	});
	run({"All (A*) Iconify"});
	std::vector<unsigned long> ic = words(packets(m_iconify, 1)[0]);
	ASSERT_EQ(ic.size(), 11u);
	const int picture_width = (int)ic[5];
	Window title = wm_state(display, c.client).second;
	ASSERT_NE(title, (Window)None);
	auto title_width = [&]() {
		XWindowAttributes at;
		EXPECT_TRUE(XGetWindowAttributes(display, title, &at));
		return std::make_pair(at.width, at.x);
	};
	EXPECT_EQ(title_width().first, picture_width);

	// onto the picture, above the title
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, picture_width / 2, 4);
	XSync(display, False);
	int rounds = 0;
	while (title_width().first == picture_width && rounds++ < 50)
	{
		run({"Nop"});
	}
	std::pair<int, int> wide = title_width();
	EXPECT_GT(wide.first, picture_width);
	EXPECT_EQ(wide.second, 0) << "kept on the screen";
	{
		Window root, parent, *children = nullptr;
		unsigned int n = 0;
		ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n));
		ASSERT_GT(n, 0u);
		// the edge frames for paging stay above everything; they are input-only
		Window top = None;
		for (unsigned int i = n; i-- > 0 && top == None;)
		{
			XWindowAttributes wa;
			if (XGetWindowAttributes(display, children[i], &wa) && wa.c_class == InputOutput)
				top = children[i];
		}
		EXPECT_EQ(top, title) << "raised above every window";
		XFree(children);
	}
	// leaving
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 1100, 900);
	XSync(display, False);
	rounds = 0;
	while (title_width().first != picture_width && rounds++ < 50)
	{
		run({"Nop"});
	}
	EXPECT_EQ(title_width().first, picture_width);
	XFreePixmap(display, pm);
}

// Titles of sticky windows and of the StippledIconTitle style carry stipples left and right of the name, unless
// the style turns the sticky ones off; other titles are plain there.
TEST_F(WmIcons, StippledTitles)
{
	// one-letter names, so that the name stays in the middle of the 64-pixel title
	struct
	{
		const char *title;
		const char *style;
		bool stippled;
	} cases[] = {{"P", "", false}, {"S", "StippledIconTitle", true}, {"K", "Sticky", true},
		{"N", "Sticky, !StickyStippledIconTitle", false}};
	std::string config;
	for (const auto &c : cases)
	{
		if (*c.style != '\0')
		{
			config += std::string("Style ") + c.title + " " + c.style + "\n";
		}
	}
	start(config);
	Pixmap pm = XCreatePixmap(display, DefaultRootWindow(display), 64, 16, 1);
	for (const auto &c : cases)
	{
		Client &w = own_window(c.title, 100, 100, [this, pm](Window win) {
			XWMHints h = {};
			h.flags = IconPixmapHint;
			h.icon_pixmap = pm;
			XSetWMHints(display, win, &h);
		});
		run({std::string("All (") + c.title + ") Iconify"});
		Window title = wm_state(display, w.client).second;
		ASSERT_NE(title, (Window)None) << c.title;
		XWindowAttributes at;
		ASSERT_TRUE(XGetWindowAttributes(display, title, &at));
		ASSERT_GT(at.width, 60) << c.title << ": as wide as the picture";
		// rows inside the relief, in a column near either end, far from the short name in the middle
		auto marks_at = [&](int x) {
			unsigned long first = tarq_test::pixel_at(display, title, x, 3);
			int marks = 0;
			for (int y = 3; y < at.height - 3; y++)
			{
				marks += tarq_test::pixel_at(display, title, x, y) != first ? 1 : 0;
			}
			return marks;
		};
		const int left = 4, right = at.width - 5;
		EXPECT_TRUE(until_drawn([&] {
			bool has_relief = tarq_test::pixel_at(display, title, 0, 0) != tarq_test::pixel_at(display, title, 3, 3);
			return has_relief && (!c.stippled || (marks_at(left) > 0 && marks_at(right) > 0));
		})) << c.title;
		EXPECT_EQ(marks_at(left) > 0, c.stippled) << c.title << " on the left";
		EXPECT_EQ(marks_at(right) > 0, c.stippled) << c.title << " on the right";
		run({std::string("All (") + c.title + ") Iconify"});
	}
	XFreePixmap(display, pm);
}

// An exposure of part of the title or of the picture redraws that part and the relief, and leaves the rest of
// the window as it is.
TEST_F(WmIcons, ExposedIconPartsAreDrawnClipped)
{
	start("");
	Pixmap pm = XCreatePixmap(display, DefaultRootWindow(display), 64, 16, 1);
	GC zero = XCreateGC(display, pm, 0, nullptr);
	XFillRectangle(display, pm, zero, 0, 0, 64, 16);
	XFreeGC(display, zero);
	Client &w = own_window("S", 100, 100, [this, pm](Window win) {
		XWMHints h = {};
		h.flags = IconPixmapHint;
		h.icon_pixmap = pm;
		XSetWMHints(display, win, &h);
	});
	run({"All (S) Iconify"});
	Window title = wm_state(display, w.client).second;
	ASSERT_NE(title, (Window)None);
	std::vector<unsigned long> icon = words(packets(m_iconify, 1)[0]);
	ASSERT_EQ(icon.size(), 11u);
	Window picture = None;
	int px, py;
	XTranslateCoordinates(display, root(), root(), (int)icon[3] + 1, (int)icon[4] + 1, &px, &py, &picture);
	ASSERT_NE(picture, (Window)None);
	ASSERT_NE(picture, title);

	for (Window part : {title, picture})
	{
		const char *name = part == title ? "title" : "picture";
		XWindowAttributes at;
		ASSERT_TRUE(XGetWindowAttributes(display, part, &at));
		int mid = at.height / 2;
		ASSERT_TRUE(until_drawn([&] {
			return tarq_test::pixel_at(display, part, 0, mid) != tarq_test::pixel_at(display, part, at.width - 4, mid);
		})) << name;
		unsigned long relief = tarq_test::pixel_at(display, part, 0, mid);
		unsigned long back = tarq_test::pixel_at(display, part, at.width - 4, mid);

		// paint over the whole window from here, then uncover its left end
		const unsigned long paint = 0xff00ff;
		ASSERT_NE(paint, relief);
		ASSERT_NE(paint, back);
		GC gc = XCreateGC(display, part, 0, nullptr);
		XSetForeground(display, gc, paint);
		XFillRectangle(display, part, gc, 0, 0, at.width, at.height);
		XFreeGC(display, gc);
		Window root_child;
		int tx, ty;
		XTranslateCoordinates(display, part, root(), 0, 0, &tx, &ty, &root_child);
		XSetWindowAttributes sa;
		sa.override_redirect = True;
		Window cover = XCreateWindow(display, root(), tx, ty, 10, at.height, 0, CopyFromParent, InputOutput,
			CopyFromParent, CWOverrideRedirect, &sa);
		XMapWindow(display, cover);
		XSync(display, False);
		XDestroyWindow(display, cover);
		XSync(display, False);
		EXPECT_TRUE(until_drawn([&] { return tarq_test::pixel_at(display, part, 0, mid) == relief; }))
			<< name << ": the relief is drawn again";
		EXPECT_EQ(tarq_test::pixel_at(display, part, 5, mid), back) << name << ": the uncovered part";
		EXPECT_EQ(tarq_test::pixel_at(display, part, at.width - 4, mid), paint)
			<< name << ": the part still covered by paint";
	}
	XFreePixmap(display, pm);
}

// An icon moved by command on a see-through background shows the root background of its new place in its padding,
// as a drag would; it showed the old place's until it was dragged.
TEST_F(WmIcons, AnIconMovedByCommandShowsTheBackgroundOfItsNewPlace)
{
	// the root background: red left of x 550, blue from there on
	const int sw = DisplayWidth(display, 0), sh = DisplayHeight(display, 0);
	Pixmap bg = XCreatePixmap(display, root(), sw, sh, DefaultDepth(display, 0));
	GC gc = XCreateGC(display, bg, 0, nullptr);
	XSetForeground(display, gc, 0xff0000);
	XFillRectangle(display, bg, gc, 0, 0, 550, sh);
	XSetForeground(display, gc, 0x0000ff);
	XFillRectangle(display, bg, gc, 550, 0, sw - 550, sh);
	XFreeGC(display, gc);
	XChangeProperty(display, root(), XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
		(unsigned char *)&bg, 1);
	XSync(display, False);
	home.write("sq16.xpm", square_xpm(16));
	start("Colorset 9 RootTransparent\nStyle * Icon " + home.path + "/sq16.xpm, NoIconTitle, "
		"IconBackgroundColorset 9, IconBackgroundPadding 6, IconBackgroundRelief 0\n");
	own_window("S", 100, 100, [](Window) {});
	run({"All (S) Iconify"});
	std::vector<unsigned long> icon = words(packets(m_iconify, 1)[0]);
	ASSERT_EQ(icon.size(), 11u);
	ASSERT_LT(icon[3] + icon[5], 550u) << "the icon starts on the red part";
	auto ring = [&](int x, int y) { return tarq_test::pixel_at(display, root(), x + 2, y + 2) & 0xffffff; };
	ASSERT_TRUE(until_drawn([&] { return ring((int)icon[3], (int)icon[4]) == 0xff0000; }))
		<< std::hex << ring((int)icon[3], (int)icon[4]);
	run({"All (S) Move 600p 500p"});
	EXPECT_TRUE(until_drawn([&] { return ring(600, 500) == 0x0000ff; })) << std::hex << ring(600, 500);
	XDeleteProperty(display, root(), XInternAtom(display, "_XROOTPMAP_ID", False));
	XFreePixmap(display, bg);
}

} // namespace
