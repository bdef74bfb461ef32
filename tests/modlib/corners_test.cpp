// Corners of the base and picture libraries that modules rely on: prefix keyword lookup, module resources, colorset growth, the module's visual.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Colorset.h"
#include "Parse.h"
#include "PictureBase.h"
#include "in_child.h"
#include "owned_string.h"
#include "xserver.h"

namespace {

// Feeds edge-case input to the keyword lookup, the resource line splitter, the colorset array and
// the choice of visual, and checks results as well as pointers. Table rows carry input and
// expected output, and a trace names the failing row. Code that changes library globals or the
// environment runs inside tarq_test::in_child. The visual test creates its colormap on an outer
// connection that stays open until its cases are done.
TEST(ModuleCorners, GetTokenIndexLengthRules)
{
	// The order matters: "left" stands before "leftmost", so a prefix search for "LEFTMOST" stops
	// at index 2 with rest offset 4. The nullptr ends the list.
	const char *const list[] = {"$", "fg", "left", "-left", "leftmost", nullptr};
	struct Case
	{
		const char *text;
		// -1 matches an entry as a prefix, 0 wants the whole text to match, and a positive value
		// compares that many characters.
		int len;
		int index;
		int rest_offset; // where *next points, from the start of the text
	};
	const Case cases[] = {
		{"leftx", -1, 2, 4},     // prefix: the first entry that begins the text wins
		{"LEFTMOST", -1, 2, 4},  // even before a longer entry that matches more
		{"-left", -1, 3, 5},
		{" left", -1, -1, 0},    // no blanks skipped
		{"left", 0, 2, 4},       // whole word
		{"leftx", 0, -1, 0},
		{"leftmosT", 0, 4, 8},
		{"lefty", 4, 2, 4},      // first len characters
		{"le", 4, -1, 0},
		{"", -1, -1, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.text) + " len " + std::to_string(c.len));
		char *next = nullptr;
		EXPECT_EQ(GetTokenIndex(c.text, list, c.len, &next), c.index);
		// Compares addresses, not characters: the rest must point into the caller's text, and at
		// its start when nothing matched.
		EXPECT_EQ(next, c.text + c.rest_offset);
	}
	// Starts non-null so that the check below proves a null text resets it.
	char *next = (char *)"x";
	EXPECT_EQ(GetTokenIndex(nullptr, list, -1, &next), -1);
	EXPECT_EQ(next, nullptr);
}

TEST(ModuleCorners, GetModuleResourceTakesOnlyTheModulesLines)
{
	struct Case
	{
		const char *line;
		// An empty string is still a match: "*Probe" alone belongs to the module but names no
		// resource.
		const char *resource; // nullptr: not the module's
		const char *rest;
	};
	const Case cases[] = {
		{"*ProbeFont fixed", "Font", "fixed"},
		{"*probeGeometry 10x10+0+0", "Geometry", "10x10+0+0"},
		{"*Probe", "", ""},
		{"*Other Font x", nullptr, "*Other Font x"},
		{"Probe Font x", nullptr, "Probe Font x"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.line);
		char *resource = (char *)"stale";
		char *rest = GetModuleResource(c.line, &resource, "Probe");
		if (c.resource)
		{
			EXPECT_EQ(tarq_test::take(resource), c.resource);
		}
		else
		{
			EXPECT_EQ(resource, nullptr);
			EXPECT_EQ(rest, c.line) << "the line is given back unchanged";
		}
		EXPECT_STREQ(rest, c.rest);
	}
}

TEST(ModuleCorners, AllocColorsetGrowsWithCopiesOfColorsetZero)
{
	tarq_test::in_child([] {
		// The argument is the highest index wanted, not a count: -1 allocates none, 0 gives one
		// set and 3 gives four.
		AllocColorset(-1);
		EXPECT_EQ(nColorsets, 0);
		AllocColorset(0);
		ASSERT_EQ(nColorsets, 1);
		// Set before the array grows, so that the new sets 1 and 3 can be recognised as copies.
		Colorset[0].fg = 5;
		Colorset[0].bg = 6;
		AllocColorset(3);
		ASSERT_EQ(nColorsets, 4);
		EXPECT_EQ(Colorset[3].fg, 5u);
		EXPECT_EQ(Colorset[1].bg, 6u);
		Colorset[2].fg = 9;
		// Requests below the current size must neither shrink the array nor reset a set: set 2
		// keeps its 9.
		AllocColorset(2);
		AllocColorset(-4);
		EXPECT_EQ(nColorsets, 4);
		EXPECT_EQ(Colorset[2].fg, 9u);
	});
}

TEST(ModuleCorners, PictureInitCMapTakesTheWindowManagersVisualOnlyWhenItExists)
{
	tarq_test::default_display();
	Display *d = XOpenDisplay(nullptr);
	ASSERT_NE(d, nullptr);
	XVisualInfo tmpl;
	tmpl.c_class = DirectColor;
	tmpl.screen = DefaultScreen(d);
	int n = 0;
	XVisualInfo *vi = XGetVisualInfo(d, VisualClassMask | VisualScreenMask, &tmpl, &n);
	ASSERT_GT(n, 0);
	// The id is copied out because XFree releases the list that holds it.
	VisualID direct = vi[0].visualid;
	Colormap cmap = XCreateColormap(d, DefaultRootWindow(d), vi[0].visual, AllocNone);
	XFree(vi);
	// XCreateColormap only queues a request; the sync makes the colormap exist before other
	// connections use its id.
	XSync(d, False);
	struct Case
	{
		const char *what;
		unsigned long visualid; // 0: unset
		bool with_cmap;
		bool takes_it;
	};
	const Case cases[] = {
		{"both set", direct, true, true},
		{"neither set", 0, false, false},
		{"no such visual", 0x7fffff, true, false},
		{"no colormap", direct, false, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		tarq_test::in_child([&] {
			char buf[32];
			if (c.visualid)
			{
				snprintf(buf, sizeof(buf), "%lx", c.visualid);
				setenv("TARQ_VISUALID", buf, 1);
			}
			else
			{
				unsetenv("TARQ_VISUALID");
			}
			// Reusing buf is fine, as setenv has already copied the visual id.
			snprintf(buf, sizeof(buf), "%lx", (unsigned long)cmap);
			if (c.with_cmap)
			{
				setenv("TARQ_COLORMAP", buf, 1);
			}
			else
			{
				unsetenv("TARQ_COLORMAP");
			}
			Display *own = XOpenDisplay(nullptr);
			ASSERT_NE(own, nullptr);
			PictureInitCMap(own);
			if (c.takes_it)
			{
				// Compared by id, because Visual pointers belong to one connection and this one
				// differs from d.
				EXPECT_EQ(XVisualIDFromVisual(Pvisual), direct);
				EXPECT_EQ(Pcmap, cmap);
				EXPECT_EQ(Pdefault, 0);
			}
			else
			{
				// The fallback is complete: one unusable value also discards the other, so visual,
				// colormap and depth all come from the screen's defaults.
				EXPECT_EQ(Pvisual, DefaultVisual(own, DefaultScreen(own)));
				EXPECT_EQ(Pcmap, DefaultColormap(own, DefaultScreen(own)));
				EXPECT_EQ(Pdepth, (unsigned)DefaultDepth(own, DefaultScreen(own)));
				EXPECT_EQ(Pdefault, 1);
			}
			XCloseDisplay(own);
		});
	}
	XFreeColormap(d, cmap);
	XCloseDisplay(d);
}

} // namespace
