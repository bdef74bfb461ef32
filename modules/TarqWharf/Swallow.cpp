// Dock swallowing and packets: hang-on names, taking in application windows, lock modifiers, live colorsets, size hints.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/XKBlib.h>

#include <algorithm>
#include <string>

#include "Colorset.h"
#include "Parse.h"
#include "TScreen.h"
#include "Wharf.h"

namespace {

// The buttons of the main grid, visited with their cell (cells past the last button hold none).
template <typename F> void for_each_cell(F f)
{
	for (int r = 0; r < num_rows; r++)
	{
		for (int c = 0; c < num_columns; c++)
		{
			// With 4 columns, row 1 and column 2 give button 6.
			int b = r * num_columns + c;
			if (b < num_buttons)
			{
				f(b, r, c);
			}
		}
	}
}

} // namespace

// Routes packets by type. Body[0] is read as the window, and text starts at body[3]. Taking in a
// window needs two packets: a name or class that matches in CheckForHangon, then the M_MAP that
// lets swallow finish.
void process_message(unsigned long type, unsigned long *body)
{
	switch (type)
	{
	case M_NEW_DESK:
	case M_END_WINDOWLIST:
		RedrawWindow(main_win, 0, -1, num_rows, num_columns);
		break;
	case M_MAP:
		swallow(body[0]);
		break;
	case M_WINDOW_NAME:
	case M_RES_CLASS:
	case M_RES_NAME:
		CheckForHangon(body[0], (const char *)&body[3]);
		break;
	case M_CONFIG_INFO:
		handle_config_info_packet((char *)&body[3]);
		break;
	default:
		break;
	}
}

void CheckForHangon(Window window, const char *text)
{
	for_each_cell([&](int i, int, int) {
		button_info *b = &Buttons[i];
		// The whole name must match, including case.
		if (!b->hangon || strcmp(b->hangon, text) != 0)
		{
			return;
		}
		if (b->swallow == SW_WAITING)
		{
			b->swallow = SW_FOUND;
			if (b->IconWin)
			{
				// The button's own window is destroyed before its handle is replaced by the
				// application's; after that its id would be lost.
				XDestroyWindow(dpy, b->IconWin);
			}
			b->IconWin = window;
		}
		else
		{
			// Not a window to take in: the command started by a click has shown its window, so the
			// waiting ends and the button is redrawn.
			if (b->swallow == SW_HANGON)
			{
				b->swallow = SW_DONE;
			}
			RedrawWindow(main_win, 0, i, num_rows, num_columns);
		}
		// Each name is used once; later windows with the same name no longer match this button.
		free(b->hangon);
		b->hangon = nullptr;
	});
}

void swallow(Window window)
{
	for_each_cell([&](int i, int r, int c) {
		button_info *b = &Buttons[i];
		// Needs the SW_FOUND state and the window id stored by CheckForHangon; other mapped
		// windows are ignored.
		if (b->IconWin != window || b->swallow != SW_FOUND)
		{
			return;
		}
		b->swallow = SW_DONE;
		XReparentWindow(dpy, window, main_win, c * BUTTONWIDTH + 4, r * BUTTONHEIGHT + 4);
		XMapWindow(dpy, window);
		XSelectInput(dpy, window, PropertyChangeMask);
		if (b->action)
		{
			// Grabs the buttons for each lock combination, so clicks reach the dock even with Num
			// Lock on. The closing 0 entry is grabbed too, as the case without modifiers, which is
			// why the test follows the grab. FindLockMods must have filled the list.
			for (int k = 0;; k++)
			{
				XGrabButton(dpy, AnyButton, lock_mods[k], window, False, ButtonPressMask | ButtonReleaseMask,
					GrabModeAsync, GrabModeAsync, None, None);
				if (lock_mods[k] == 0)
				{
					break;
				}
			}
		}
		// The window gets 48 x 48, or with maxsize its own size cut to the button.
		int w = 48, h = 48;
		if (b->maxsize)
		{
			Window root;
			int gx, gy;
			unsigned int gw, gh, bw, depth;
			if (XGetGeometry(dpy, window, &root, &gx, &gy, &gw, &gh, &bw, &depth))
			{
				w = std::min((int)gw, BUTTONWIDTH);
				h = std::min((int)gh, BUTTONHEIGHT);
			}
			else
			{
				w = BUTTONWIDTH;
				h = BUTTONHEIGHT;
			}
		}
		// For a swallowed window the first icon record holds the window's size.
		b->icons[0].w = w;
		b->icons[0].h = h;
		long supplied;
		if (!XGetWMNormalHints(dpy, window, &b->hints, &supplied))
		{
			// Cleared flags make ConstrainSize apply its defaults.
			b->hints.flags = 0;
		}
		XResizeWindow(dpy, window, (unsigned)w, (unsigned)h);
		// Centred in its cell: 48 pixels wide in column 2 of 64-pixel buttons gives x = 128 + 8 =
		// 136.
		XMoveWindow(dpy, window, c * BUTTONWIDTH + (BUTTONWIDTH - w) / 2, r * BUTTONHEIGHT + (BUTTONHEIGHT - h) / 2);
		XClearArea(dpy, main_win, c * BUTTONWIDTH, r * BUTTONHEIGHT, (unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT,
			False);
		RedrawWindow(main_win, 0, -1, num_rows, num_columns);
	});
}

void FindLockMods(void)
{
	unsigned int mask = LockMask;
	XModifierKeymap *mm = XGetModifierMapping(dpy);
	for (int m = 0; m < 8; m++)
	{
		for (int k = 0; k < mm->max_keypermod; k++)
		{
			// The map has eight rows of max_keypermod codes, one row per modifier; 0 marks an
			// unused place.
			KeyCode code = mm->modifiermap[m * mm->max_keypermod + k];
			if (code == 0)
			{
				continue;
			}
			KeySym sym = XkbKeycodeToKeysym(dpy, code, 0, 0);
			if (sym == NoSymbol)
			{
				continue;
			}
			const char *name = XKeysymToString(sym);
			size_t len = name ? strlen(name) : 0;
			// Matches key names such as Num_Lock, Caps_Lock and Scroll_Lock.
			if (len > 6 && strcasecmp(name + len - 4, "lock") == 0)
			{
				mask |= 1u << m;
			}
		}
	}
	XFreeModifiermap(mm);
	// Shift and Control stay meaningful even if a lock key is bound to them.
	mask &= ~(ShiftMask | ControlMask);
	int n = 0;
	unsigned int max = 0;
	// Lists each non-empty combination of the mask bits once, in rising order: for mask 0x12 these
	// are 0x02, 0x10 and 0x12. Six possible bits give up to 63 entries, plus the closing 0.
	for (unsigned int v = 1; v < 256; v++)
	{
		unsigned int s = v & mask;
		if (s > max)
		{
			max = s;
			lock_mods[n++] = s;
		}
	}
	lock_mods[n] = 0;
}

void change_colorset(int n)
{
	// Changes to colorsets the dock doesn't use are ignored, as are negative numbers.
	if (n < 0 || n != global_colorset)
	{
		return;
	}
	BgColor = Colorset[n].bg;
	// The order matters: the new GCs draw the outline into the background, the background is
	// copied into the button images, and the windows are cleared and redrawn last.
	FreeShadowGC();
	CreateShadowGC();
	GetXPMColorset(BACK_BUTTON, n);
	configure_all_icon_windows();
	for (int i = 0; i < num_folders; i++)
	{
		XClearWindow(dpy, Folders[i].win);
		RedrawFolder(i);
	}
	XClearWindow(dpy, main_win);
	RedrawWindow(main_win, 0, -1, num_rows, num_columns);
	XSync(dpy, False);
}

void handle_config_info_packet(char *text)
{
	char *rest = nullptr;
	char *word = PeekToken(text, &rest);
	if (!word)
	{
		return;
	}
	if (strcasecmp(word, "Colorset") == 0)
	{
		change_colorset(LoadColorset(rest));
	}
	else if (strcasecmp(word, "XineramaConfig") == 0)
	{
		TScreenConfigureModule(rest);
	}
}

// Fits a size to the window's hints. A missing minimum is taken from the base size and the other
// way round; without either, both are 1.
void ConstrainSize(XSizeHints *hints, int *widthp, int *heightp)
{
	int minw = 1, minh = 1, basew = 1, baseh = 1;
	if (hints->flags & PMinSize)
	{
		minw = hints->min_width;
		minh = hints->min_height;
	}
	else if (hints->flags & PBaseSize)
	{
		minw = hints->base_width;
		minh = hints->base_height;
	}
	if (hints->flags & PBaseSize)
	{
		basew = hints->base_width;
		baseh = hints->base_height;
	}
	else if (hints->flags & PMinSize)
	{
		basew = hints->min_width;
		baseh = hints->min_height;
	}
	int maxw = 10000, maxh = 10000, xinc = 1, yinc = 1;
	if (hints->flags & PMaxSize)
	{
		maxw = hints->max_width;
		maxh = hints->max_height;
	}
	if (hints->flags & PResizeInc)
	{
		xinc = hints->width_inc;
		yinc = hints->height_inc;
	}
	// A zero increment would divide by zero: it counts as one pixel.
	xinc = std::max(xinc, 1);
	yinc = std::max(yinc, 1);
	int w = *widthp, h = *heightp;
	w = std::max(w, minw);
	h = std::max(h, minh);
	w = std::min(w, maxw);
	h = std::min(h, maxh);
	// Rounds down to the base plus whole increments: base 10, increment 7 and width 60 give 10 + 7
	// * 7 = 59.
	w = basew + ((w - basew) / xinc) * xinc;
	h = baseh + ((h - baseh) / yinc) * yinc;
	if (hints->flags & PAspect)
	{
		auto m = [](int v, int inc) { return (v / inc) * inc; };
		int minax = hints->min_aspect.x, minay = hints->min_aspect.y;
		int maxax = hints->max_aspect.x, maxay = hints->max_aspect.y;
		// Compares ratios by cross-multiplying, which avoids fractions. Too narrow a window is
		// widened first, and made lower if the maximum width forbids that: 30 x 50 with a minimum
		// of 1:1 becomes 50 x 50.
		if (minax > 0 && minay > 0 && w * minay < h * minax)
		{
			int delta = m(minax * h / minay - w, xinc);
			if (w + delta <= maxw)
			{
				w += delta;
			}
			else
			{
				delta = m(h - w * minay / minax, yinc);
				if (h - delta >= minh)
				{
					h -= delta;
				}
			}
		}
		// Too wide a window is made taller first, else narrower: 100 x 30 with a maximum of 2:1
		// becomes 100 x 50.
		if (maxax > 0 && maxay > 0 && h * maxax < w * maxay)
		{
			int delta = m(w * maxay / maxax - h, yinc);
			if (h + delta <= maxh)
			{
				h += delta;
			}
			else
			{
				delta = m(w - maxax * h / maxay, xinc);
				if (w - delta >= minw)
				{
					w -= delta;
				}
			}
		}
	}
	*widthp = w;
	*heightp = h;
}
