// The extended-hint property routines on a private display: the type and width of what is written and read, the
// bounds that make an oversized client property count as absent, and the process-id check.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xmd.h>

#include "wm_display.h"

#include "ewmh_atoms.h"
#include "screen.h"

namespace {

Window client_window()
{
	// Needs dpy and Scr.Root, so open_wm_display() must have run first. The caller destroys the
	// window.
	return XCreateSimpleWindow(dpy, Scr.Root, 0, 0, 10, 10, 0, 0, 0);
}

void put32(Window w, const char *name, Atom type, const std::vector<long> &items)
{
	// Xlib takes format 32 data as an array of C long, even where long has 64 bits, hence the
	// vector of long.
	XChangeProperty(dpy, w, XInternAtom(dpy, name, False), type, 32, PropModeReplace,
		(const unsigned char *)items.data(), (int)items.size());
	XSync(dpy, False);
}

TEST(HintProperties, ReadsThirtyTwoBitItemsWithinBounds)
{
	desks_test::open_wm_display();
	Window w = client_window();
	struct
	{
		const char *name;
		// The geometry hint is still read at 1024 items and counts as absent at 1025. Icons have a
		// larger bound: two size items plus 300 * 300 pixels, 90002 in all, still pass.
		size_t items;
		bool present;
	} cases[] = {
		{"_NET_WM_ICON_GEOMETRY", 4, true},
		{"_NET_WM_ICON_GEOMETRY", 1024, true},
		{"_NET_WM_ICON_GEOMETRY", 1025, false},
		{"_NET_WM_ICON", 2 + 64 * 64, true},
		{"_NET_WM_ICON", 2 + 300 * 300, true},
	};
	for (const auto &c : cases)
	{
		std::vector<long> items(c.items);
		for (size_t i = 0; i < c.items; i++)
		{
			// Each item differs and has its top bit set, so the checks of the first and last items
			// notice a shifted, shortened or wrongly widened array.
			items[i] = (long)(0xff000000UL + i);
		}
		put32(w, c.name, XA_CARDINAL, items);
		int size = -1;
		CARD32 *got = (CARD32 *)ewmh_AtomGetByName(w, c.name, EWMH_ATOM_LIST_PROPERTY_NOTIFY, &size);
		EXPECT_EQ(got != nullptr, c.present) << c.name << " " << c.items;
		if (got != nullptr)
		{
			// The size is in bytes of packed 32-bit items, not of longs: 4 items give 16.
			EXPECT_EQ(size, (int)(4 * c.items)) << c.name;
			EXPECT_EQ(got[0], 0xff000000U);
			EXPECT_EQ(got[c.items - 1], (CARD32)(0xff000000UL + c.items - 1));
			// The returned buffer belongs to the caller and is released with free, not XFree.
			free(got);
		}
	}
	// a name longer than its bound counts as absent too
	std::string huge(70 * 1024, 'n');
	XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
		PropModeReplace, (const unsigned char *)huge.data(), (int)huge.size());
	XSync(dpy, False);
	int size = -1;
	EXPECT_EQ(ewmh_AtomGetByName(w, "_NET_WM_NAME", EWMH_ATOM_LIST_PROPERTY_NOTIFY, &size), nullptr);
	EXPECT_EQ(ewmh_AtomGetByName(w, "_NET_NOT_A_HINT", EWMH_ATOM_LIST_ALL, &size), nullptr);
	XDestroyWindow(dpy, w);
}

TEST(HintProperties, WritesEmptyListsAndWidensIcons)
{
	desks_test::open_wm_display();
	Window w = client_window();
	// A null pointer with zero length must still create the property, so that an empty list
	// differs from a missing one.
	ewmh_ChangeProperty(w, "_KDE_NET_SYSTEM_TRAY_WINDOWS", EWMH_ATOM_LIST_TARQ_ROOT, nullptr, 0);
	// A one by one icon: width, height and a single pixel. The items are packed 32-bit values,
	// which have to be widened to long before Xlib can store them correctly.
	CARD32 icon[] = {1, 1, 0xff00ff00U};
	ewmh_ChangeProperty(w, "_NET_WM_ICON", EWMH_ATOM_LIST_PROPERTY_NOTIFY, (unsigned char *)icon, 3);
	XSync(dpy, False);

	Atom type;
	int format;
	unsigned long n, after;
	unsigned char *data = nullptr;
	ASSERT_EQ(XGetWindowProperty(dpy, w, XInternAtom(dpy, "_KDE_NET_SYSTEM_TRAY_WINDOWS", False), 0, 10, False,
			  AnyPropertyType, &type, &format, &n, &after, &data),
		Success);
	// For a missing property the call also succeeds but reports type None, so this check proves
	// that the empty property exists.
	EXPECT_EQ(type, XA_WINDOW);
	EXPECT_EQ(n, 0u);
	XFree(data);
	ASSERT_EQ(XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 10, False, AnyPropertyType,
			  &type, &format, &n, &after, &data),
		Success);
	ASSERT_EQ(n, 3u);
	// The cast drops the upper half of a 64-bit long, which may be filled with sign bits because
	// the pixel has its top bit set.
	EXPECT_EQ((CARD32)((long *)data)[2], 0xff00ff00U);
	EXPECT_EQ(((long *)data)[0], 1);
	EXPECT_EQ(((long *)data)[1], 1);
	XFree(data);
	XDestroyWindow(dpy, w);
}

TEST(HintProperties, ProcessIdOfAnyTypeSelectsTheClientMotionMethod)
{
	desks_test::open_wm_display();
	struct
	{
		const char *name;
		Atom type;
		bool has_pid;
	} cases[] = {{"cardinal", XA_CARDINAL, true}, {"atom", XA_ATOM, true}, {"absent", None, false}};
	for (const auto &c : cases)
	{
		Window w = client_window();
		// None marks the row that leaves the window without a process id.
		if (c.type != None)
		{
			put32(w, "_NET_WM_PID", c.type, {4242});
		}
		// Zeroed, so any flag found set afterwards was set by the call.
		TarqWindow fw = {};
		fw.wins.client = w;
		// A non-zero start makes the reset to 0 visible, which is expected even when there is no
		// process id.
		fw.ewmh_window_type = 5;
		ewmh_check_wm_pid(&fw);
		EXPECT_EQ(fw.ewmh_window_type, 0) << c.name;
		EXPECT_EQ(fw.flags.has_ewmh_wm_pid, c.has_pid ? 1u : 0u) << c.name;
		EXPECT_EQ(fw.flags.cr_motion_method, c.has_pid ? 1u : 0u) << c.name;
		EXPECT_EQ(fw.flags.was_cr_motion_method_detected, c.has_pid ? 1u : 0u) << c.name;
		XDestroyWindow(dpy, w);
	}
}

} // namespace
