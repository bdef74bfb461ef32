// The built tarq on Xvfb tearing menus off: the copy is a managed client window of class "tarq_menu" with fixed
// size hints, runs its menu when the pointer enters it, keeps a private style and closes on request.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "client_window.h"
#include "pixels.h"
#include "test_files.h"
#include "wm_process.h"
#include "xserver.h"

using tarq_test::XServer;
using wmtest::count_of;
using wmtest::ManagerWatch;
using wmtest::TempDir;
using wmtest::WmProcess;

namespace {

const char *const config = "Style * BorderWidth 5, HandleWidth 5, NoPPosition, CascadePlacement\n"
			   "TitleStyle Height 20\n"
			   "EdgeThickness 0\n"
			   "AddToFunc StartFunction I Echo started\n"
			   // a click soon after the pointer entered a copy would otherwise count as a double click
			   "MenuStyle * DoubleClickTime 0\n"
			   "AddToMenu TM \"\" TearMenuOff\n"
			   "+ \"Tools\" Title\n"
			   "+ \"X\" Echo item-x\n"
			   "Key F11 A N Menu TM\n"
			   "AddToMenu \"Tab\tName\" \"\" TearMenuOff\n"
			   "+ \"Y\" Echo item-y\n"
			   "Key F12 A N Menu \"Tab\tName\"\n"
			   "Key F6 A N Menu \"Tab\tName\" TearOffImmediately\n"
			   "AddToFunc CloseTools I All (Tools) Close\n"
			   "+ I XSync\n"
			   "+ I Echo closed\n"
			   "Key F10 A N CloseTools\n"
			   "AddToFunc Red I MenuStyle * Background red\n"
			   "+ I Echo red\n"
			   "Key F7 A N Red\n"
			   "Key F8 A N Quit\n"
			   "Key F9 A N Echo marker\n";

const unsigned long red = 0xff0000;

// A grab held by another client shows as AlreadyGrabbed; the probe window is never mapped, so a probe of a
// free device fails with GrabNotViewable and never takes it.
bool is_grabbed(Display *d, Window probe, bool keyboard)
{
	int rc = keyboard ? XGrabKeyboard(d, probe, False, GrabModeAsync, GrabModeAsync, CurrentTime)
			  : XGrabPointer(d, probe, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);

	return rc == AlreadyGrabbed;
}

class WmTearOff : public testing::Test
{
protected:
	void SetUp() override
	{
		display = XOpenDisplay(srv.display().c_str());
		ASSERT_NE(display, nullptr);
		probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
		pointer_to(1100, 900);
		ManagerWatch watch{display, 0};

		home.write("config", config);
		wm = std::make_unique<WmProcess>(std::vector<std::string>{"-d", srv.display(), "-f", home.path + "/config"},
			std::map<std::string, std::string>{{"HOME", home.path}, {"TARQ_USERDIR", home.path}});
		ASSERT_NE(watch.wait_manager(), (Window)None) << wm->err();
		ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: started\n")) << wm->err();
	}
	void TearDown() override
	{
		EXPECT_TRUE(wm->alive()) << wm->err();
		// off every copy, so that no menu holds the keyboard
		pointer_to(600, 600);
		wait_grab(true, false);
		press("F8");
		EXPECT_EQ(wm->wait_exit(), 0) << wm->err();
		EXPECT_EQ(count_of(wm->err(), "Sanitizer"), 0) << wm->err();
		XCloseDisplay(display);
	}
	void xdo(const std::string &args)
	{
		int status = 0;

		tarq_test::run_capture("xdotool " + args, &status);
		ASSERT_EQ(status, 0) << args;
	}
	void press(const std::string &keys)
	{
		xdo("key " + keys);
	}
	void pointer_to(int x, int y)
	{
		XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
		XSync(display, False);
	}
	// Waits until the keyboard (or the pointer) is grabbed by another client, or until it is free.
	void wait_grab(bool keyboard, bool grabbed)
	{
		bool done = false;
		for (int i = 0; i < 500 && !done; i++)
		{
			done = is_grabbed(display, probe, keyboard) == grabbed;
			if (!done)
			{
				usleep(10000);
			}
		}
		ASSERT_TRUE(done) << (keyboard ? "keyboard" : "pointer") << (grabbed ? " grab" : " release") << "\n"
				  << wm->err();
	}
	std::vector<Window> torn_off()
	{
		std::string out = tarq_test::run_capture("xdotool search --class '^tarq_menu$'");
		std::vector<Window> ws;
		for (size_t at = 0; at < out.size();)
		{
			size_t nl = out.find('\n', at);
			ws.push_back(strtoul(out.substr(at, nl - at).c_str(), nullptr, 10));
			at = (nl == std::string::npos) ? out.size() : nl + 1;
		}
		return ws;
	}
	// Opens TM by key and chooses its tear-off bar; returns the new torn-off window once it is mapped in a frame,
	// with the pointer moved off it so that no menu loop runs on it.
	Window tear_off(const std::vector<Window> &before, const std::string &key = "F11", bool choose = true)
	{
		press(key);
		if (choose)
		{
			wait_grab(true, true);
			press("Up Return");
		}
		Window w = None;
		for (int i = 0; i < 500 && w == None; i++)
		{
			for (Window c : torn_off())
			{
				if (std::find(before.begin(), before.end(), c) == before.end())
				{
					w = c;
				}
			}
			if (w == None)
			{
				usleep(10000);
			}
		}
		EXPECT_NE(w, (Window)None) << wm->err();
		if (w == None)
		{
			return None;
		}
		XSelectInput(display, w, StructureNotifyMask);
		XWindowAttributes wa;
		XGetWindowAttributes(display, w, &wa);
		if (wa.map_state != IsViewable)
		{
			XEvent ev;
			auto mapped = [](const XEvent &e, void *arg) {
				return e.type == MapNotify && e.xmap.window == *(Window *)arg;
			};
			EXPECT_TRUE(wmtest::wait_event(display, &ev, mapped, &w, 10000)) << wm->err();
		}
		pointer_to(600, 600);
		wait_grab(true, false);
		wait_grab(false, false);
		return w;
	}
	std::string text_property(Window w, Atom a)
	{
		XTextProperty tp;
		std::string out;
		if (XGetTextProperty(display, w, &tp, a) && tp.value != nullptr)
		{
			out.assign((char *)tp.value, tp.nitems);
			XFree(tp.value);
		}
		return out;
	}
	std::vector<long> longs(Window w, const char *name)
	{
		Atom type;
		int format;
		unsigned long n, after;
		unsigned char *data = nullptr;
		std::vector<long> out;
		if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1000, False, AnyPropertyType, &type,
			    &format, &n, &after, &data) == Success &&
			data != nullptr)
		{
			if (format == 32)
			{
				out.assign((long *)data, (long *)data + n);
			}
			XFree(data);
		}
		return out;
	}
	// Sends a 32-bit client message with the WM_DELETE_WINDOW atom, of the given type, to w, as any client may.
	void send_delete(Window w, const char *type)
	{
		XEvent ev;

		memset(&ev, 0, sizeof(ev));
		ev.xclient.type = ClientMessage;
		ev.xclient.window = w;
		ev.xclient.message_type = XInternAtom(display, type, False);
		ev.xclient.format = 32;
		ev.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
		ev.xclient.data.l[1] = CurrentTime;
		XSendEvent(display, w, False, 0, &ev);
		XSync(display, False);
	}
	void pointer_into(Window w)
	{
		int x, y;
		Window child;
		wmtest::Geo g = wmtest::geometry_of(display, w);

		XTranslateCoordinates(display, w, DefaultRootWindow(display), g.w / 2, g.h - 6, &x, &y, &child);
		pointer_to(x, y);
	}
	int count_pixels(Window w, unsigned long value)
	{
		wmtest::Geo g = wmtest::geometry_of(display, w);
		std::vector<unsigned long> px = tarq_test::pixels24(display, w, g.w, g.h);
		return (int)std::count(px.begin(), px.end(), value);
	}

	XServer srv{{"-screen", "0", "1280x1024x24"}};
	Display *display = nullptr;
	Window probe = None;
	TempDir home;
	std::unique_ptr<WmProcess> wm;
};

// The copy's window as the window manager reads it: named after the stripped title, a class of its own, a size
// that cannot change, no wish for the focus, only WM_DELETE_WINDOW; managed in a frame and listed. Close asks it
// to close through the frame: it is destroyed without running an item.
TEST_F(WmTearOff, TornOffMenuIsAManagedClientAndCloses)
{
	Window m = tear_off({});
	ASSERT_NE(m, (Window)None);
	ASSERT_EQ(torn_off().size(), 1u);

	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(display, m, &ch));
	EXPECT_STREQ(ch.res_name, "Tools");
	EXPECT_STREQ(ch.res_class, "tarq_menu");
	XFree(ch.res_name);
	XFree(ch.res_class);
	EXPECT_EQ(text_property(m, XA_WM_NAME), "Tools");
	EXPECT_EQ(text_property(m, XA_WM_ICON_NAME), "Tools");

	wmtest::Geo g = wmtest::geometry_of(display, m);
	XSizeHints sh;
	long supplied = 0;
	ASSERT_TRUE(XGetWMNormalHints(display, m, &sh, &supplied));
	EXPECT_EQ(sh.flags & (PMinSize | PMaxSize | PBaseSize), PMinSize | PMaxSize | PBaseSize);
	EXPECT_EQ(sh.min_width, g.w);
	EXPECT_EQ(sh.max_width, g.w);
	EXPECT_EQ(sh.min_height, g.h);
	EXPECT_EQ(sh.max_height, g.h);
	EXPECT_EQ(sh.base_width, 0);
	EXPECT_EQ(sh.base_height, 0);
	// the source menu was on screen, so its place is the program position
	EXPECT_TRUE(sh.flags & PPosition);

	XWMHints *wh = XGetWMHints(display, m);
	ASSERT_NE(wh, nullptr);
	EXPECT_TRUE(wh->flags & InputHint);
	EXPECT_FALSE(wh->input);
	XFree(wh);
	Atom *protocols = nullptr;
	int n = 0;
	ASSERT_TRUE(XGetWMProtocols(display, m, &protocols, &n));
	ASSERT_EQ(n, 1);
	EXPECT_EQ(protocols[0], XInternAtom(display, "WM_DELETE_WINDOW", False));
	XFree(protocols);

	std::vector<long> clients = longs(DefaultRootWindow(display), "_NET_CLIENT_LIST");
	EXPECT_NE(std::find(clients.begin(), clients.end(), (long)m), clients.end());
	EXPECT_NE(wmtest::top_of(display, m), m) << "not framed";

	press("F10");
	XEvent ev;
	auto destroyed = [](const XEvent &e, void *arg) {
		return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)arg;
	};
	EXPECT_TRUE(wmtest::wait_event(display, &ev, destroyed, &m, 1000)) << wm->err();
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: closed\n")) << wm->err();
	EXPECT_TRUE(torn_off().empty());
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: item-x\n"), 0) << wm->err();
}

// Each copy has a style of its own: a later change of the source style shows in a new copy, not in the old one.
// The pointer in a copy runs its menu: choosing an item runs it and leaves the copy open.
TEST_F(WmTearOff, CopiesKeepTheirStyleAndRunTheirItems)
{
	Window first = tear_off({});
	ASSERT_NE(first, (Window)None);
	press("F7");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: red\n")) << wm->err();
	pointer_to(300, 300);
	Window second = tear_off({first});
	ASSERT_NE(second, (Window)None);
	EXPECT_GT(count_pixels(second, red), 0);
	EXPECT_EQ(count_pixels(first, red), 0);

	// the item X is the copy's last: low in the window, below the tear-off bar
	pointer_into(first);
	wait_grab(false, true);
	xdo("click 1");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: item-x\n")) << wm->err();
	pointer_to(600, 600);
	wait_grab(false, false);
	EXPECT_EQ(torn_off().size(), 2u);
}

// Without a leading title the copy is named after the menu, with its TAB as a blank; TearOffImmediately tears the
// menu off as it opens.
TEST_F(WmTearOff, NamedAfterTheMenuWithoutTitle)
{
	Window m = tear_off({}, "F12");
	ASSERT_NE(m, (Window)None);
	EXPECT_EQ(text_property(m, XA_WM_NAME), "Tab Name");
	XClassHint ch;
	ASSERT_TRUE(XGetClassHint(display, m, &ch));
	EXPECT_STREQ(ch.res_name, "Tab Name");
	XFree(ch.res_name);
	XFree(ch.res_class);

	pointer_to(300, 300);
	Window second = tear_off({m}, "F6", false);
	ASSERT_NE(second, (Window)None);
	EXPECT_EQ(text_property(second, XA_WM_NAME), "Tab Name");
	EXPECT_EQ(torn_off().size(), 2u);
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: item-y\n"), 0) << wm->err();
}

// A close request is a WM_PROTOCOLS message with WM_DELETE_WINDOW, sent to the frame's window that holds the copy,
// by any client; other message types carrying that atom close nothing, whether or not the copy's menu is running.
TEST_F(WmTearOff, OnlyProtocolMessagesClose)
{
	Window m = tear_off({});
	ASSERT_NE(m, (Window)None);
	const Window parent = wmtest::parent_of(display, m);

	send_delete(parent, "NOT_WM_PROTOCOLS");
	press("F9");
	ASSERT_TRUE(wm->wait_stderr("[tarq][Echo]: marker\n")) << wm->err();
	EXPECT_EQ(torn_off().size(), 1u);

	pointer_into(m);
	wait_grab(false, true);
	send_delete(parent, "NOT_WM_PROTOCOLS");
	pointer_to(600, 600);
	wait_grab(false, false);
	EXPECT_EQ(torn_off().size(), 1u);

	pointer_into(m);
	wait_grab(false, true);
	// read before the request: the copy may be gone as soon as it is sent
	int x, y;
	Window child;
	XTranslateCoordinates(display, m, DefaultRootWindow(display), 1, 1, &x, &y, &child);
	send_delete(parent, "WM_PROTOCOLS");
	// the running menu waits for pointer and key events; the next one lets it see the request
	pointer_to(x, y);
	XEvent ev;
	auto destroyed = [](const XEvent &e, void *arg) {
		return e.type == DestroyNotify && e.xdestroywindow.window == *(Window *)arg;
	};
	EXPECT_TRUE(wmtest::wait_event(display, &ev, destroyed, &m, 1000)) << wm->err();
	wait_grab(false, false);
	EXPECT_TRUE(torn_off().empty());
	EXPECT_EQ(count_of(wm->err(), "[tarq][Echo]: item-x\n"), 0) << wm->err();
}

} // namespace
