// Black-box runs of the built tarq on Xvfb: client icons and UTF-8 names of the extended hints and their packets,
// the _WIN_ root and client properties, _WIN_ requests and the GnomeShowDesks command.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../cmdserver/cmd_helpers.h"
#include "test_files.h"
#include "wm_session.h"

using wmtest::count_of;
using wmtest::cardinals;
using wmtest::Client;
using wmtest::hex;

namespace {

const unsigned long m_window_name = 0x400;
const unsigned long m_icon_name = 0x800;
const unsigned long m_mini_icon = 0x800000;

// The words of a logged packet body (up to its text).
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

std::string text_of(const std::string &body)
{
	size_t at = body.find(" text=");
	return at == std::string::npos ? std::string() : body.substr(at + 6);
}

bool has_property(Display *d, Window w, const char *name)
{
	Atom actual = None;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1, False, AnyPropertyType, &actual, &format, &n, &after,
		&data);
	if (data)
	{
		XFree(data);
	}
	return actual != None;
}

// An icon list of square entries of the given sizes.
std::vector<long> icon_list(const std::vector<int> &sizes)
{
	std::vector<long> list;
	for (int s : sizes)
	{
		list.push_back(s);
		list.push_back(s);
		list.insert(list.end(), (size_t)s * s, 0xff0000ffL);
	}
	return list;
}

// An XPM picture of size x size: a red square with its left column transparent.
std::string red_xpm(int size)
{
	std::string n = std::to_string(size);
	std::string out = "/* XPM */\nstatic char *sq[] = {\n\"" + n + " " + n + " 2 1\",\n\"x c #ff0000\",\n\". c None\",\n";
	for (int i = 0; i < size; i++)
	{
		out += "\"." + std::string((size_t)size - 1, 'x') + (i + 1 < size ? "\",\n" : "\"\n");
	}
	return out + "};\n";
}

// The entries of an icon list as width x height, in order; "bad" when the list does not divide into entries.
std::vector<std::string> entry_sizes(const std::vector<long> &list)
{
	std::vector<std::string> out;
	for (size_t i = 0; i + 1 < list.size();)
	{
		size_t n = (size_t)list[i] * (size_t)list[i + 1];
		if (i + 2 + n > list.size())
		{
			return {"bad"};
		}
		out.push_back(std::to_string(list[i]) + "x" + std::to_string(list[i + 1]));
		i += 2 + n;
	}
	return out;
}

bool is_icon_change(const XEvent &ev, void *arg)
{
	Display *d = (Display *)arg;
	return ev.type == PropertyNotify && ev.xproperty.atom == XInternAtom(d, "_NET_WM_ICON", False);
}

class WmHints : public wmtest::WmSession
{
protected:
	// tarq runs in a UTF-8 locale
	WmHints() : WmSession(PKTLOG_PATH)
	{
		wm_env["LC_ALL"] = "C.UTF-8";
	}
	// The hint client named title with its options; returns once the module heard it mapped.
	Client &hint_client(const std::string &title, const std::vector<std::string> &options = {})
	{
		int out[2];
		EXPECT_EQ(pipe(out), 0);
		Client c;
		c.title = title;
		c.pid = fork();
		if (c.pid == 0)
		{
			dup2(out[1], 1);
			close(out[0]);
			setenv("DISPLAY", srv.display().c_str(), 1);
			std::vector<char *> argv = {(char *)HINT_CLIENT_PATH, (char *)title.c_str()};
			for (const std::string &o : options)
			{
				argv.push_back((char *)o.c_str());
			}
			argv.push_back(nullptr);
			execv(HINT_CLIENT_PATH, argv.data());
			_exit(127);
		}
		close(out[1]);
		FILE *f = fdopen(out[0], "r");
		char line[128] = "";
		EXPECT_NE(fgets(line, sizeof(line), f), nullptr) << title;
		fclose(f);
		c.client = strtoul(line + strlen("ready "), nullptr, 16);
		clients.push_back(c);
		EXPECT_TRUE(wm->wait_stderr("Log: pkt type=10000 size=7 body=" + hex(c.client) + " ")) << wm->err();
		return clients.back();
	}
	// The packets of one type about the client once n of them have arrived.
	std::vector<std::string> packets_of(unsigned long type, const Client &c, int n)
	{
		std::string head = "Log: pkt type=" + hex(type) + " ";
		for (int tries = 0; tries < 100; tries++)
		{
			std::vector<std::string> out;
			for (const std::string &p : packets(type))
			{
				if (p.rfind(hex(c.client) + " ", 0) == 0)
				{
					out.push_back(p);
				}
			}
			if ((int)out.size() >= n)
			{
				return out;
			}
			wm->wait_stderr(head, 100, count_of(wm->err(), head) + 1);
		}
		ADD_FAILURE() << "fewer than " << n << " packets of type " << hex(type) << "\n" << wm->err();
		return {};
	}
	void set_icon(const Client &c, const std::vector<long> &list)
	{
		XChangeProperty(display, c.client, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
			PropModeReplace, (const unsigned char *)list.data(), (int)list.size());
		XSync(display, False);
	}
	void set_utf8(const Client &c, const char *name, const std::string &text)
	{
		XChangeProperty(display, c.client, XInternAtom(display, name, False),
			XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, (const unsigned char *)text.data(),
			(int)text.size());
		XSync(display, False);
	}
	// Changes the icon name to text and waits for its packet: every property change made before has been handled.
	void barrier(const Client &c, const std::string &text)
	{
		int before = (int)packets_of(m_icon_name, c, 0).size();
		set_utf8(c, "_NET_WM_ICON_NAME", text);
		std::vector<std::string> p = packets_of(m_icon_name, c, before + 1);
		ASSERT_FALSE(p.empty());
		EXPECT_EQ(text_of(p.back()), text);
	}
	void send_to_root(Window w, const char *type, long l0, long l1)
	{
		XEvent ev = {};
		ev.xclient.type = ClientMessage;
		ev.xclient.window = w;
		ev.xclient.message_type = XInternAtom(display, type, False);
		ev.xclient.format = 32;
		ev.xclient.data.l[0] = l0;
		ev.xclient.data.l[1] = l1;
		XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
			&ev);
		XSync(display, False);
	}
	std::vector<long> root_cardinals(const char *name)
	{
		return cardinals(display, DefaultRootWindow(display), name);
	}

};

// A client icon list of 16x16 and 48x48 becomes a 16x16 mini icon named "ewmh_mini_icon"; a list whose only entry
// claims 65536x65536 pixels is refused without harm and the next good list is taken; EWMHMiniIconOverride keeps
// the client's list from replacing the mini icon.
TEST_F(WmHints, ClientIconBecomesMiniIcon)
{
	start("Style O EWMHMiniIconOverride\n");
	Client &o = hint_client("O");
	set_icon(o, icon_list({16}));
	barrier(o, "after the list");
	EXPECT_TRUE(packets_of(m_mini_icon, o, 0).empty()) << wm->err();
	Client &a = hint_client("A");
	set_icon(a, icon_list({16, 48}));
	std::vector<std::string> p = packets_of(m_mini_icon, a, 1);
	ASSERT_EQ(p.size(), 1u);
	std::vector<unsigned long> w = words(p[0]);
	ASSERT_GE(w.size(), 9u);
	EXPECT_EQ(w[3], 16u) << p[0];
	EXPECT_EQ(w[4], 16u) << p[0];
	EXPECT_NE(w[6], 0u) << "a pixmap" << p[0];
	EXPECT_EQ(text_of(p[0]), "ewmh_mini_icon");

	set_icon(a, {65536, 65536, 0xff00ff00L, 0xff00ff00L, 0xff00ff00L});
	set_icon(a, {65537, 65535, 1, 2, 3, 4, 16, 16});
	barrier(a, "after bad lists");
	EXPECT_EQ(packets_of(m_mini_icon, a, 1).size(), 1u) << wm->err();

	set_icon(a, icon_list({48, 22}));
	p = packets_of(m_mini_icon, a, 2);
	ASSERT_EQ(p.size(), 2u);
	w = words(p[1]);
	EXPECT_EQ(w[3], 22u) << "the nearest of the two, not scaled: it is within 22 wide" << p[1];
	EXPECT_EQ(w[4], 22u) << p[1];

	// an entry beyond the largest accepted size is scaled to the wanted one
	set_icon(a, icon_list({128}));
	p = packets_of(m_mini_icon, a, 3);
	ASSERT_EQ(p.size(), 3u);
	w = words(p[2]);
	EXPECT_EQ(w[3], 16u) << p[2];
	EXPECT_EQ(w[4], 16u) << p[2];
	EXPECT_TRUE(wm->alive());
}

// Names: a name longer than 200 bytes is cut at the last whole character within them, the same name again sends
// nothing, a WM_NAME change cannot replace a UTF-8 name, and the visible names are published in UTF-8.
TEST_F(WmHints, NetWmNames)
{
	start("");
	Client &a = hint_client("A", {"--net-name-len", "300"});
	std::vector<std::string> p = packets_of(m_window_name, a, 1);
	ASSERT_FALSE(p.empty());
	std::string expected;
	for (int k = 0; k < 200; k++)
	{
		expected += (char)('a' + k % 26);
	}
	EXPECT_EQ(text_of(p.back()), expected);
	EXPECT_EQ(text_of(packets_of(m_icon_name, a, 1).back()), expected) << "the icon name follows";
	const size_t names = packets_of(m_window_name, a, 1).size();

	std::string same;
	for (int k = 0; k < 300; k++)
	{
		same += (char)('a' + k % 26);
	}
	set_utf8(a, "_NET_WM_NAME", same);
	XStoreName(display, a.client, "icccm name");
	barrier(a, "icon");
	EXPECT_EQ(packets_of(m_window_name, a, 1).size(), names) << "no packet for the same name, none for WM_NAME";

	// multi-byte characters that straddle byte 200 are dropped whole
	const struct
	{
		std::string name;
		std::string logged;
	} cases[] = {
		{std::string(199, 'b') + "\xc3\xa9", std::string(199, 'b')},
		{std::string(198, 'c') + "\xe2\x82\xac" + "d", std::string(198, 'c')},
		{std::string(197, 'e') + "\xe2\x82\xac" + "f", std::string(197, 'e') + "\\xe2\\x82\\xac"},
		{"short \xc3\xa9", "short \\xc3\\xa9"},
	};
	for (const auto &c : cases)
	{
		size_t before = packets_of(m_window_name, a, 1).size();
		set_utf8(a, "_NET_WM_NAME", c.name);
		p = packets_of(m_window_name, a, (int)before + 1);
		ASSERT_GT(p.size(), before);
		EXPECT_EQ(text_of(p.back()), c.logged) << c.name.size() << " bytes";
	}
	Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	Atom actual;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	ASSERT_EQ(XGetWindowProperty(display, a.client, XInternAtom(display, "_NET_WM_VISIBLE_NAME", False), 0, 1024,
			  False, utf8, &actual, &format, &n, &after, &data),
		Success);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string((const char *)data, n), "short \xc3\xa9");
	XFree(data);

	// without its UTF-8 name the window follows WM_NAME again
	XDeleteProperty(display, a.client, XInternAtom(display, "_NET_WM_NAME", False));
	barrier(a, "deleted");
	size_t before = packets_of(m_window_name, a, 1).size();
	XStoreName(display, a.client, "icccm again");
	XSync(display, False);
	p = packets_of(m_window_name, a, (int)before + 1);
	ASSERT_GT(p.size(), before);
	EXPECT_EQ(text_of(p.back()), "icccm again");
}

// Names in every encoding reach the titles, the modules and the expansion in the locale's UTF-8: a WM_NAME or
// WM_ICON_NAME of type STRING is ISO 8859-1, at the window's set-up and when it changes; a _NET_WM_NAME with bad
// sequences is published as valid UTF-8, each bad part replaced.
TEST_F(WmHints, NamesInEveryEncoding)
{
	start("");
	Client &l = own_window("L", 100, 100, [this](Window w) {
		XStoreName(display, w, "caf\xe9 na\xefve");
		XSetIconName(display, w, "ic\xf4ne");
	});
	EXPECT_EQ(text_of(packets_of(m_window_name, l, 1).back()), "caf\\xc3\\xa9 na\\xc3\\xafve");
	EXPECT_EQ(text_of(packets_of(m_icon_name, l, 1).back()), "ic\\xc3\\xb4ne");
	run({"L: Echo name=$[w.name] icon=$[w.iconname] visible=$[w.visiblename]"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: name='caf\xc3\xa9 na\xc3\xafve' icon='ic\xc3\xb4ne' visible='caf\xc3\xa9 na\xc3\xafve'\n"), 1)
		<< wm->err();

	XStoreName(display, l.client, "d\xe9j\xe0");
	XSetIconName(display, l.client, "\xa9 1999");
	XSync(display, False);
	EXPECT_EQ(text_of(packets_of(m_window_name, l, 2).back()), "d\\xc3\\xa9j\\xc3\\xa0");
	EXPECT_EQ(text_of(packets_of(m_icon_name, l, 2).back()), "\\xc2\\xa9 1999");

	const struct
	{
		std::string name;
		std::string visible;
	} cases[] = {
		{"bad \xff na\xe2\x82me", "bad \xef\xbf\xbd na\xef\xbf\xbdme"},
		{"\xc0\xafsl\xed\xa0\x80sh", "\xef\xbf\xbd\xef\xbf\xbdsl\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdsh"},
		{"good \xc3\xa9", "good \xc3\xa9"},
	};
	Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	for (const auto &c : cases)
	{
		size_t before = packets_of(m_window_name, l, 2).size();
		set_utf8(l, "_NET_WM_NAME", c.name);
		packets_of(m_window_name, l, (int)before + 1);
		// the packet can be read before the server has taken the property change tarq sent with it
		EXPECT_TRUE(wmtest::wait_property_text(display, l.client, "_NET_WM_VISIBLE_NAME", c.visible))
			<< c.name << ": " << wmtest::property_of(display, l.client, "_NET_WM_VISIBLE_NAME").text;
		Atom actual;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		ASSERT_EQ(XGetWindowProperty(display, l.client, XInternAtom(display, "_NET_WM_VISIBLE_NAME", False), 0, 1024,
				  False, utf8, &actual, &format, &n, &after, &data),
			Success);
		ASSERT_NE(data, nullptr) << c.name;
		EXPECT_EQ(std::string((const char *)data, n), c.visible) << c.name;
		XFree(data);
	}
}

// The _WIN_ root properties follow desk and page changes; GnomeShowDesks sets the desk count at once and wants one
// number; bad requests are refused with their warning.
TEST_F(WmHints, WinRootProperties)
{
	start("DesktopSize 2x2\n");
	Window root = DefaultRootWindow(display);
	run({"GotoDesk 0 0"});
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE_COUNT"), (std::vector<long>{1}));
	EXPECT_EQ(root_cardinals("_WIN_AREA_COUNT"), (std::vector<long>{2, 2}));
	EXPECT_EQ(cardinals(display, root, "_WIN_PROTOCOLS", XA_ATOM).size(), 8u);
	std::vector<long> proxy = root_cardinals("_WIN_DESKTOP_BUTTON_PROXY");
	ASSERT_EQ(proxy.size(), 1u);
	EXPECT_EQ(cardinals(display, (Window)proxy[0], "_WIN_SUPPORTING_WM_CHECK"), proxy);

	run({"GotoDesk 0 3"});
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE"), (std::vector<long>{3}));
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE_COUNT"), (std::vector<long>{4}));
	run({"GnomeShowDesks 8"});
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE_COUNT"), (std::vector<long>{8}));
	run({"GnomeShowDesks", "GnomeShowDesks 1 2"});
	EXPECT_EQ(count_of(wm->err(), "[tarq][GnomeShowDesks]: <<ERROR>> requires one argument\n"), 2) << wm->err();
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE_COUNT"), (std::vector<long>{8}));

	send_to_root(root, "_WIN_AREA", 1, 1);
	send_to_root(root, "_WIN_WORKSPACE", 1, 0);
	run({});
	EXPECT_EQ(root_cardinals("_WIN_AREA"), (std::vector<long>{1, 1}));
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE"), (std::vector<long>{1}));

	// refused: a negative page, a page whose position passes 32 bits, a negative desk
	send_to_root(root, "_WIN_AREA", -1, 0);
	send_to_root(root, "_WIN_AREA", 0x40000000L, 0);
	send_to_root(root, "_WIN_WORKSPACE", -2, 0);
	ASSERT_TRUE(wm->wait_stderr("has requested an invalid desk", 10000)) << wm->err();
	const std::string &err = wm->err();
	EXPECT_NE(err.find("[tarq][GNOME_ProcessClientMessage]: <<WARNING>> The application window (id 0)\n"
			   "  \"(none)\" has requested an invalid page (-1280, 0)\n"
			   "  using a _WIN_AREA client message.\n    tarq is ignoring this request.\n"),
		std::string::npos)
		<< err;
	EXPECT_NE(err.find("has requested an invalid page (1374389534720, 0)"), std::string::npos) << err;
	EXPECT_NE(err.find("has requested an invalid desk (-2, 0)\n  using a _WIN_WORKSPACE client message."),
		std::string::npos)
		<< err;
	EXPECT_EQ(root_cardinals("_WIN_AREA"), (std::vector<long>{1, 1}));
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE"), (std::vector<long>{1}));
}

// Clients: _WIN_ properties set before mapping fold into the style, each window's desk, layer, state and page are
// published, WindowListSkip windows stay out of the client list, and _WIN_STATE requests run the commands.
TEST_F(WmHints, WinClientProperties)
{
	start("Style skipped WindowListSkip\nStyle deaf GNOMEIgnoreHints\n");
	Client &a = hint_client("A");
	// a new window's own style decides whether its hints count (mapped first: B's desk becomes the current one)
	Client &deaf = hint_client("deaf", {"--win", "_WIN_WORKSPACE", "2", "--win", "_WIN_LAYER", "6"});
	Client &b = hint_client("B", {"--win", "_WIN_WORKSPACE", "2", "--win", "_WIN_LAYER", "6"});
	Client &s = hint_client("skipped");
	run({});
	EXPECT_EQ(cardinals(display, deaf.client, "_WIN_WORKSPACE"), (std::vector<long>{0}));
	EXPECT_EQ(cardinals(display, deaf.client, "_WIN_LAYER"), (std::vector<long>{4}));
	EXPECT_EQ(cardinals(display, a.client, "_WIN_WORKSPACE"), (std::vector<long>{0}));
	EXPECT_EQ(cardinals(display, a.client, "_WIN_LAYER"), (std::vector<long>{4}));
	EXPECT_EQ(cardinals(display, a.client, "_WIN_STATE"), (std::vector<long>{0}));
	EXPECT_EQ(cardinals(display, a.client, "_WIN_AREA"), (std::vector<long>{0, 0}));
	EXPECT_EQ(cardinals(display, b.client, "_WIN_WORKSPACE"), (std::vector<long>{2})) << "starts on desk 2";
	EXPECT_EQ(cardinals(display, b.client, "_WIN_LAYER"), (std::vector<long>{6}));
	EXPECT_FALSE(has_property(display, s.client, "_WIN_AREA"));
	EXPECT_EQ(root_cardinals("_WIN_CLIENT_LIST"), (std::vector<long>{(long)a.client, (long)deaf.client, (long)b.client}));
	EXPECT_EQ(root_cardinals("_WIN_WORKSPACE_COUNT"), (std::vector<long>{3}));

	// a shade request runs WindowShade and the state is rewritten with the bit
	send_to_root(a.client, "_WIN_STATE", 0x20, 0x20);
	send_to_root(a.client, "_WIN_LAYER", 2, 0);
	run({});
	EXPECT_EQ(cardinals(display, a.client, "_WIN_STATE"), (std::vector<long>{0x20}));
	EXPECT_EQ(cardinals(display, a.client, "_WIN_LAYER"), (std::vector<long>{2}));

	send_to_root(a.client, "_WIN_STATE", 0x1, 0x1);
	run({});
	EXPECT_EQ(cardinals(display, a.client, "_NET_WM_DESKTOP"), (std::vector<long>{0xffffffffL}));
	EXPECT_EQ(cardinals(display, a.client, "_WIN_STATE"), (std::vector<long>{0x21}));
}

// With the donation styles tarq writes its own mini icon and icon into the client's _NET_WM_ICON (transparent
// pixels as 0, the others with their colour) and does not read them back as client icons; giving up one kind of
// donation leaves the entry of the other.
TEST_F(WmHints, DonatedIcons)
{
	home.write("mini.xpm", red_xpm(8));
	home.write("icon.xpm", red_xpm(12));
	start("");
	Client &b = hint_client("B");
	XSelectInput(display, b.client, PropertyChangeMask);
	XSync(display, False);
	auto icon_after = [&](const std::string &style) {
		XEvent ev;
		while (XCheckTypedWindowEvent(display, b.client, PropertyNotify, &ev))
		{
		}
		run({"Style B " + style});
		EXPECT_TRUE(wmtest::wait_event(display, &ev, is_icon_change, display, 5000)) << style;
		return cardinals(display, b.client, "_NET_WM_ICON");
	};

	std::vector<long> list = icon_after("MiniIcon " + home.path + "/mini.xpm, EWMHDonateMiniIcon");
	ASSERT_EQ(entry_sizes(list), (std::vector<std::string>{"8x8"}));
	EXPECT_EQ(list[2], 0) << "the transparent left column";
	EXPECT_EQ(list[3] & 0xffffffffL, 0xffff0000L);

	list = icon_after("Icon " + home.path + "/icon.xpm, EWMHDonateIcon");
	EXPECT_EQ(entry_sizes(list), (std::vector<std::string>{"8x8", "12x12"}));

	list = icon_after("EWMHDontDonateMiniIcon");
	EXPECT_EQ(entry_sizes(list), (std::vector<std::string>{"12x12"}));

	barrier(b, "after the donations");
	for (const std::string &p : packets_of(m_mini_icon, b, 0))
	{
		EXPECT_NE(text_of(p), "ewmh_mini_icon") << "tarq read its own donation back";
	}
}

// GnomeButton hands the root click that ran it to the desktop button proxy, after releasing the pointer grab.
TEST_F(WmHints, ButtonProxy)
{
	start("Mouse 1 R A GnomeButton\n");
	run({});
	std::vector<long> proxy = root_cardinals("_WIN_DESKTOP_BUTTON_PROXY");
	ASSERT_EQ(proxy.size(), 1u);
	XSelectInput(display, (Window)proxy[0], SubstructureNotifyMask);
	XSync(display, False);
	tarq_test::run_capture("xdotool mousemove 1200 1000 click 1");
	XEvent ev;
	auto is_press = [](const XEvent &e, void *) { return e.type == ButtonPress; };
	ASSERT_TRUE(wmtest::wait_event(display, &ev, is_press, nullptr, 5000)) << wm->err();
	EXPECT_TRUE(ev.xbutton.send_event);
	EXPECT_EQ(ev.xbutton.button, 1u);
	EXPECT_TRUE(wmtest::wait_pointer_free(display)) << "the grab of the click is released";
}

} // namespace
