// Window sliding and window-tree queries: animating a window between two rectangles, its top-level ancestor, the children that exactly cover it.
#include "SlideWindow.h"

#include <unistd.h>

#include <X11/Xutil.h>

namespace {

// Children are mapped while win is still unmapped, so they appear together with it instead of one
// by one.
void show(Display *dpy, Window win)
{
	XMapSubwindows(dpy, win);
	XMapWindow(dpy, win);
}

// A hint value is used when it is at least 1 and at most the larger of the two sizes.
int hint_or_one(int value, int a, int b)
{
	// The lower bound also keeps 0 out of the increments, which SlideWindow uses as divisors.
	return value >= 1 && value <= (a > b ? a : b) ? value : 1;
}

} // namespace

void SlideWindow(Display *dpy, Window win, int s_x, int s_y, int s_w, int s_h, int e_x, int e_y, int e_w, int e_h,
	int steps, int delay_ms, float *ppctMovement, int do_sync, int use_hints)
{
	// The delay is clamped before it is multiplied, so a huge delay_ms cannot overflow the
	// product.
	long delay_us = delay_ms > 10000 ? 10000000L : delay_ms < 0 ? 0L : (long)delay_ms * 1000L;
	if (steps > 10000)
	{
		// The cap also bounds the products of size difference and step number below, which are
		// computed in int.
		steps = 10000;
	}
	if (steps <= 0)
	{
		if (e_w <= 0 || e_h <= 0)
		{
			XUnmapWindow(dpy, win);
		}
		else
		{
			XMoveResizeWindow(dpy, win, e_x, e_y, (unsigned)e_w, (unsigned)e_h);
			show(dpy, win);
		}
		if (do_sync)
		{
			XSync(dpy, False);
		}
		return;
	}

	int min_w = 1, min_h = 1, inc_w = 1, inc_h = 1;
	XSizeHints hints;
	long supplied;
	if (use_hints && XGetWMNormalHints(dpy, win, &hints, &supplied))
	{
		if (hints.flags & PMinSize)
		{
			min_w = hint_or_one(hints.min_width, s_w, e_w);
			min_h = hint_or_one(hints.min_height, s_h, e_h);
		}
		if (hints.flags & PResizeInc)
		{
			inc_w = hint_or_one(hints.width_inc, s_w, e_w);
			inc_h = hint_or_one(hints.height_inc, s_h, e_h);
		}
	}
	// An edge with the same coordinate in both rectangles is pinned during the slide. From x 0,
	// width 100 to x 50, width 50 the right edge stays at 100.
	bool keep_left = s_x == e_x, keep_top = s_y == e_y;
	bool keep_right = s_x + s_w == e_x + e_w, keep_bottom = s_y + s_h == e_y + e_h;

	// Tracks what this loop has done, not the server's state: the first step that is large enough
	// calls show, after the window has been placed.
	bool mapped = false;
	int x = s_x, y = s_y, w = s_w, h = s_h, g_w = s_w, g_h = s_h;
	for (int i = 0; i <= steps; i++)
	{
		// The last position is assigned directly, so float rounding cannot miss the end point.
		if (i == steps)
		{
			x = e_x;
			y = e_y;
		}
		else
		{
			// Entries of ppctMovement are in units of steps: with 4 steps, an entry of 2 means
			// halfway. Only the position follows them; the size below goes by i.
			float f = (ppctMovement ? ppctMovement[i] : (float)i) / (float)steps;
			x = (int)((float)s_x + (float)(e_x - s_x) * f);
			y = (int)((float)s_y + (float)(e_y - s_y) * f);
		}
		w = s_w + (e_w - s_w) * i / steps;
		h = s_h + (e_h - s_h) * i / steps;
		// The size drawn is a whole number of increments above the minimum; the rest comes off the
		// left and top side.
		g_w = w - (w - min_w) % inc_w;
		g_h = h - (h - min_h) % inc_h;
		// With w 88, min_w 10 and inc_w 8 the remainder is 6, so g_w is 82 and x moves 6 to the
		// right.
		x += w - g_w;
		y += h - g_h;
		if (keep_left)
		{
			x = s_x;
		}
		if (keep_top)
		{
			y = s_y;
		}
		// The width is derived again from the final x, so rounding cannot make the pinned right
		// edge jitter. This must come after the keep_left correction of x.
		if (keep_right)
		{
			g_w = s_x + s_w - x;
		}
		if (keep_bottom)
		{
			g_h = s_y + s_h - y;
		}
		if (g_w < min_w || g_h < min_h)
		{
			if (mapped)
			{
				XUnmapWindow(dpy, win);
			}
			mapped = false;
		}
		else
		{
			XMoveResizeWindow(dpy, win, x, y, (unsigned)g_w, (unsigned)g_h);
			if (!mapped)
			{
				show(dpy, win);
				mapped = true;
			}
		}
		if (do_sync)
		{
			// XSync flushes the requests and waits for the server, so the delay starts once the
			// placement has been processed.
			XSync(dpy, False);
		}
		// Steps in which the window cannot be seen take no time.
		if (delay_us > 0 && i < steps && mapped)
		{
			usleep((useconds_t)delay_us);
		}
	}
	if (e_w > 0 && e_h > 0 && (!mapped || g_w != w || g_h != h))
	{
		XMoveResizeWindow(dpy, win, x, y, (unsigned)w, (unsigned)h);
		if (!mapped)
		{
			show(dpy, win);
		}
		if (do_sync)
		{
			XSync(dpy, False);
		}
	}
}

Window GetTopAncestorWindow(Display *dpy, Window child)
{
	if (child == None)
	{
		return None;
	}
	Window current = child;
	for (;;)
	{
		Window root, parent, *children = nullptr;
		unsigned n;
		if (!XQueryTree(dpy, current, &root, &parent, &children, &n))
		{
			return None;
		}
		// The child list is not needed, but Xlib allocates it; freeing it before the tests covers
		// both exits below.
		if (children)
		{
			XFree(children);
		}
		// The parent is None only when current is the root window itself, so passing the root also
		// gives None.
		if (parent == root || parent == None)
		{
			return current == child ? None : current;
		}
		current = parent;
	}
}

int GetEqualSizeChildren(Display *dpy, Window parent, int depth, VisualID visualid, Colormap colormap,
	Window **ret_children)
{
	*ret_children = nullptr;
	XWindowAttributes pa;
	if (!XGetWindowAttributes(dpy, parent, &pa))
	{
		return -1;
	}
	Window root, grandparent, *children = nullptr;
	unsigned n = 0;
	if (!XQueryTree(dpy, parent, &root, &grandparent, &children, &n))
	{
		return -1;
	}
	// Zero arguments act as wildcards. The same test serves the parent and each child.
	auto matches = [&](const XWindowAttributes &a) {
		return (depth == 0 || a.depth == depth) && (visualid == 0 || XVisualIDFromVisual(a.visual) == visualid) &&
			(colormap == None || a.colormap == colormap);
	};
	if (!matches(pa))
	{
		if (children)
		{
			XFree(children);
		}
		return -1;
	}
	int kept = 0;
	for (unsigned i = 0; i < n; i++)
	{
		XWindowAttributes ca;
		if (XGetWindowAttributes(dpy, children[i], &ca) && ca.x == 0 && ca.y == 0 && ca.width == pa.width &&
			ca.height == pa.height && ca.c_class == InputOutput && matches(ca))
		{
			// Matches are compacted into Xlib's own array. kept never exceeds i, so no unread
			// entry is overwritten and the stacking order survives.
			children[kept++] = children[i];
		}
	}
	if (kept == 0)
	{
		if (children)
		{
			XFree(children);
		}
		return 0;
	}
	*ret_children = children;
	return kept;
}
