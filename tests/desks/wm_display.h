// The window manager's own display for the tests that drive it in-process: screen state, pan frames, windows captured.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "wm_screen.h"
#include "xserver.h"

#include "ewmh.h"
#include "screen.h"
#include "virtual.h"

namespace desks_test {

inline void open_wm_display()
{
	static bool done = false;
	if (done)
	{
		return;
	}
	done = true;
	tarq_test::default_display();
	dpy = XOpenDisplay(nullptr);
	ASSERT_NE(dpy, nullptr);
	tarq_test::init_wm_screen(0);
	InitVariables();
	Scr.MyDisplayWidth = DisplayWidth(dpy, 0);
	Scr.MyDisplayHeight = DisplayHeight(dpy, 0);
	Scr.EdgeScrollX = Scr.MyDisplayWidth;
	Scr.EdgeScrollY = Scr.MyDisplayHeight;
	EWMH_Init();
	initPanFrames();
	Scr.flags.are_windows_captured = 1;
}

} // namespace desks_test
