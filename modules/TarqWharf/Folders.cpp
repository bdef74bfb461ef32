// Dock pointer actions: clicks on buttons, the pressed look, withdrawing the dock, opening and closing folders.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "TScreen.h"
#include "Wharf.h"

// Index of the folder now showing, or -1. MapFolder sets it and close_open_folder clears it. It
// goes together with folder_info::mapped, which reads backwards: 0 means shown and 1 means hidden,
// so both must change together or the next click toggles the wrong way.
int LastMapped = -1;
// Set while the pointer is outside after a LeaveNotify; release_first then drops the click. A new
// press or an EnterNotify clears it.
int CancelPush;

namespace {

int press_row, press_col; // 1-based cell of the last first-button press
// Root position of the dock before it was withdrawn; press_second puts the dock back there.
int LastX, LastY;

bool is_folder_action(const char *action)
{
	// Prefix test without regard to case; a null action yields false.
	return action && strncasecmp(action, "Folder", 6) == 0;
}

bool waits_or_idle(const button_info *b)
{
	// Such buttons ignore clicks. Both click handlers return early on this test, so the code after
	// it may use b->action without a null check.
	return b->swallow == SW_WAITING || b->swallow == SW_FOUND || !b->action;
}

bool swallowed(const button_info *b)
{
	return b->swallow == SW_DONE || b->swallow == SW_HANGON;
}

// The button under an event and its 0-based cell; -1 when the window is none of the dock's.
int find_button(Window window, int ex, int ey, int *row, int *col)
{
	*row = ey / BUTTONHEIGHT;
	*col = ex / BUTTONWIDTH;
	if (window == main_win)
	{
		// With 64-pixel cells and 4 columns, a click at (130, 70) is row 1, column 2, so button 6.
		// The result can lie past the last button; press_first checks for that.
		return *col + *row * num_columns;
	}
	for (int i = 0; i < num_buttons; i++)
	{
		// Coordinates in a swallowed window are relative to that window, so the cell is worked out
		// from the button's index instead.
		if (swallowed(&Buttons[i]) && Buttons[i].IconWin == window)
		{
			*row = i / num_columns;
			*col = i % num_columns;
			return i;
		}
	}
	for (int f = 0; f < num_folders; f++)
	{
		if (Folders[f].win == window)
		{
			// A folder is a single strip: only the position along its long side picks the button,
			// counted from firstbutton.
			int pos = FoldersHorizontal() ? *col : *row;
			if (pos < 0 || pos >= Folders[f].count)
			{
				return -1;
			}
			return Folders[f].firstbutton + pos;
		}
	}
	return -1;
}

void close_open_folder(void)
{
	if (LastMapped != -1)
	{
		CloseFolder(LastMapped);
		// CloseFolder changes neither mapped nor LastMapped, so both are brought up to date here.
		Folders[LastMapped].mapped = 1;
		LastMapped = -1;
	}
}

void press_first(XButtonEvent *ev)
{
	CancelPush = 0;
	int row, col;
	int b = find_button(ev->window, ev->x, ev->y, &row, &col);
	if ((ev->window == main_win && b >= num_buttons) || b < 0)
	{
		// With -1 here the matching release does nothing.
		CurrentButton = -1;
		return;
	}
	CurrentButton = b;
	press_row = row + 1;
	press_col = col + 1;
	button_info *bi = &Buttons[b];
	if (waits_or_idle(bi))
	{
		return;
	}
	if (Pushable && !swallowed(bi))
	{
		Pushed = 1;
		RedrawPushed(ev->window, press_row, press_col);
	}
	// Folders react to the press, not the release; release_first returns early for them. Pressing
	// the same button again closes the folder through MapFolder.
	if (is_folder_action(bi->action) && bi->folder != -1)
	{
		// The main window's own origin in root coordinates. Its position inside its parent is not
		// added again: that would count the offset twice (off the screen without a frame).
		Window child;
		int bx = 0, by = 0;
		XTranslateCoordinates(dpy, main_win, Root, 0, 0, &bx, &by, &child);
		MapFolder(bi->folder, bx, by, row, col);
	}
}

void release_first(XButtonEvent *ev)
{
	if (CurrentButton == -1)
	{
		return;
	}
	button_info *bi = &Buttons[CurrentButton];
	if (waits_or_idle(bi))
	{
		return;
	}
	// The raised look comes back before the cancel tests below; otherwise a click abandoned by
	// moving away would leave the button drawn pressed.
	if (Pushable && !swallowed(bi))
	{
		Pushed = 0;
		RedrawUnpushed(ev->window, press_row, press_col);
	}
	if (CancelPush)
	{
		return;
	}
	int row, col;
	// The click counts when press and release fall on the same button.
	if (find_button(ev->window, ev->x, ev->y, &row, &col) != CurrentButton)
	{
		return;
	}
	if (is_folder_action(bi->action))
	{
		return;
	}
	// Choosing an item inside a folder also closes that folder before its command is sent.
	close_open_folder();
	SendText(fd, bi->action, 0);
	if (strncasecmp(bi->action, "exec", 4) == 0 && strlen(bi->action) >= 4)
	{
		// The first quoted word after Exec becomes the window name to wait for: Exec "xterm" xterm
		// gives n = 5 and hangon = xterm. Without a closing quote the rest of the text is taken;
		// an empty pair of quotes is ignored.
		const char *q1 = strchr(bi->action + 4, '"');
		if (q1 && q1[1] && q1[1] != '"')
		{
			const char *q2 = strchr(q1 + 1, '"');
			size_t n = q2 ? (size_t)(q2 - q1 - 1) : strlen(q1 + 1);
			free(bi->hangon);
			bi->hangon = strndup(q1 + 1, n);
			// A swallowed button is marked SW_HANGON until CheckForHangon sees a window of that
			// name and sets it back to SW_DONE.
			bi->swallow = swallowed(bi) ? SW_HANGON : SW_NONE;
		}
	}
}

// Toggles between the full dock and a single button in a screen corner. Withdrawn tells which half
// to run; LastX, LastY and AnimationDir are stored when withdrawing and read when restoring.
void press_second(XButtonEvent *ev)
{
	close_open_folder();
	if (Withdrawn)
	{
		if (AnimationStyle > 0 && AnimateMain)
		{
			OpenFolder(-1, LastX, LastY, Width, Height, AnimationDir);
		}
		else
		{
			XMoveResizeWindow(dpy, main_win, LastX, LastY, (unsigned)Width, (unsigned)Height);
		}
		Withdrawn = 0;
		return;
	}
	Window root, child;
	int gx, gy;
	unsigned int gw, gh, bw, depth;
	if (XGetGeometry(dpy, main_win, &root, &gx, &gy, &gw, &gh, &bw, &depth))
	{
		// Point (0, 0) of the window, translated below, gives its origin on the root.
		LastX = LastY = 0;
	}
	int rx, ry;
	XTranslateCoordinates(dpy, main_win, Root, LastX, LastY, &rx, &ry, &child);
	LastX = rx;
	LastY = ry;
	tscreen_scr_arg arg;
	arg.xypos.x = LastX;
	arg.xypos.y = LastY;
	int sx, sy, sw, sh;
	TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
	int cx, cy;
	// A dock wider than tall keeps to the nearer of the top and bottom edges, and the clicked half
	// picks the left or right corner. On a screen 1080 high with 64-pixel buttons, LastY = 900
	// gives cy = 1016. Tall and square docks swap the two axes.
	if (num_rows < num_columns)
	{
		cy = LastY > sy + sh / 2 ? sy + sh - BUTTONHEIGHT : sy;
		if (ev->x > num_columns * BUTTONWIDTH / 2)
		{
			cx = sx + sw - BUTTONWIDTH;
			// The direction is the way the dock grows when restored: from the right corner it
			// unrolls to the left.
			AnimationDir = DIR_LEFT;
		}
		else
		{
			cx = sx;
			AnimationDir = DIR_RIGHT;
		}
	}
	else
	{
		cx = LastX > sx + sw / 2 ? sx + sw - BUTTONWIDTH : sx;
		if (ev->y > num_rows * BUTTONHEIGHT / 2)
		{
			cy = sy + sh - BUTTONHEIGHT;
			AnimationDir = DIR_UP;
		}
		else
		{
			cy = sy;
			AnimationDir = DIR_DOWN;
		}
	}
	if (AnimationStyle > 0 && AnimateMain)
	{
		// Must come before the move: it shrinks the window in place to one button, so a plain move
		// is enough afterwards.
		CloseFolder(-1);
		XMoveWindow(dpy, main_win, cx, cy);
	}
	else
	{
		XMoveResizeWindow(dpy, main_win, cx, cy, (unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT);
	}
	Withdrawn = 1;
}

[[noreturn]] void internal_bug(const char *where)
{
	XBell(dpy, 100);
	fprintf(stderr, "WHARF INTERNAL BUG in %s()\n", where);
	exit(-1);
}

// Pause is in microseconds. XSync waits until the server has handled the step; without it, steps
// could pile up in the output buffer and show as one jump.
void step_to(Window w, int x, int y, int width, int height, useconds_t pause)
{
	usleep(pause);
	XMoveResizeWindow(dpy, w, x, y, (unsigned)width, (unsigned)height);
	XSync(dpy, False);
}

} // namespace

// Forgets the open folder without closing its window or touching its mapped flag.
void ResetPointerState(void)
{
	LastMapped = -1;
	CancelPush = 0;
}

void HandlePointerEvent(XEvent *ev)
{
	switch (ev->type)
	{
	case ButtonPress:
		if (ev->xbutton.button == Button1)
		{
			press_first(&ev->xbutton);
		}
		else if (ev->xbutton.button == Button2)
		{
			press_second(&ev->xbutton);
		}
		break;
	case ButtonRelease:
		if (ev->xbutton.button == Button1)
		{
			release_first(&ev->xbutton);
		}
		break;
	case EnterNotify:
		CancelPush = 0;
		break;
	case LeaveNotify:
		CancelPush = 1;
		break;
	default:
		break;
	}
}

void MapFolder(int folder, int base_x, int base_y, int row, int col)
{
	folder_info &f = Folders[folder];
	// Already shown: this call closes it, which makes the folder button a toggle.
	if (f.mapped == 0)
	{
		CloseFolder(folder);
		f.mapped = 1;
		LastMapped = -1;
		return;
	}
	tscreen_scr_arg arg;
	arg.xypos.x = base_x;
	arg.xypos.y = base_y;
	int sx, sy, sw, sh;
	TScreenGetScrRect(&arg, TSCREEN_XYPOS, &sx, &sy, &sw, &sh);
	close_open_folder();
	f.mapped = 0;
	int count = f.count;
	// The reduced position serves just to pick the side to open on; the coordinates below use the
	// full base_x and base_y.
	int bx = base_x % display_width, by = base_y % display_height;
	int x, y, w, h, dir;
	if (num_columns < num_rows)
	{
		// A tall dock opens folders sideways, away from the nearer screen edge. With base_x =
		// 1800, column 0 and three 64-pixel buttons, x = 1800 - 192 - 2 = 1606, so the folder ends
		// at 1798, just left of the dock.
		if (bx > sx + sw / 2)
		{
			x = base_x + (col - count) * BUTTONWIDTH - 2;
			dir = DIR_LEFT;
		}
		else
		{
			x = base_x + (col + 1) * BUTTONWIDTH + 1;
			dir = DIR_RIGHT;
		}
		y = base_y + row * BUTTONHEIGHT;
		w = count * BUTTONWIDTH;
		h = BUTTONHEIGHT;
	}
	else if (num_columns == num_rows && ROWS)
	{
		if (by > sy + sh / 2)
		{
			y = base_y - count * BUTTONHEIGHT - 2;
			dir = DIR_UP;
		}
		else
		{
			y = base_y + BUTTONHEIGHT + 2;
			dir = DIR_DOWN;
		}
		x = base_x;
		w = BUTTONWIDTH;
		h = count * BUTTONHEIGHT;
	}
	else if (num_columns == num_rows)
	{
		if (bx > sx + sw / 2)
		{
			x = base_x - count * BUTTONWIDTH - 2;
			dir = DIR_LEFT;
		}
		else
		{
			x = base_x + BUTTONWIDTH + 1;
			dir = DIR_RIGHT;
		}
		y = base_y - 1;
		w = count * BUTTONWIDTH;
		h = BUTTONHEIGHT;
	}
	else
	{
		// A wide dock opens folders upwards or downwards. With base_y = 1016, row 0 and three
		// 64-pixel buttons, y = 824 and the folder's bottom meets the dock's top.
		if (by >= sy + sh / 2)
		{
			y = base_y + (row - count) * BUTTONHEIGHT;
			dir = DIR_UP;
		}
		else
		{
			y = base_y + (row + 1) * BUTTONHEIGHT;
			dir = DIR_DOWN;
		}
		x = base_x + col * BUTTONWIDTH;
		w = BUTTONWIDTH;
		h = count * BUTTONHEIGHT;
	}
	// Without animation OpenFolder maps the window before setting its final geometry, so it is
	// moved first to keep it from appearing at its old place.
	XMoveWindow(dpy, f.win, x, y);
	OpenFolder(folder, x, y, w, h, dir);
	LastMapped = folder;
}

// Folder -1 stands for the main window, which grows by whole buttons where folders grow by halves.
void OpenFolder(int folder, int x, int y, int w, int h, int direction)
{
	Window win = folder == -1 ? main_win : Folders[folder].win;
	int xstep = folder == -1 ? BUTTONWIDTH : BUTTONWIDTH / 2;
	int ystep = folder == -1 ? BUTTONHEIGHT : BUTTONHEIGHT / 2;
	// A step of zero would keep the loops below from ever ending.
	if (xstep < 1)
	{
		xstep = 1;
	}
	if (ystep < 1)
	{
		ystep = 1;
	}
	if (folder != -1)
	{
		// Kept so that CloseFolder can roll the folder up the same way; the main window uses
		// AnimationDir.
		Folders[folder].direction = direction;
	}
	if (!AnimationStyle)
	{
		XMapWindow(dpy, win);
	}
	else
	{
		switch (direction)
		{
		case DIR_LEFT:
		{
			XMoveResizeWindow(dpy, win, x + w, y, 1, (unsigned)h);
			XMapWindow(dpy, win);
			int left = x + w;
			// The right edge stays put while the left one moves. For x = 1606, w = 192 and a step
			// of 32, left goes from 1798 to 1766 and reaches 1606 at full width.
			for (int width = xstep; width <= w; width += xstep)
			{
				left -= xstep;
				step_to(win, left, y, width, h, 5);
			}
			break;
		}
		case DIR_RIGHT:
			XMoveResizeWindow(dpy, win, x, y, 1, (unsigned)h);
			XMapWindow(dpy, win);
			for (int width = xstep; width <= w; width += xstep)
			{
				step_to(win, x, y, width, h, 5);
			}
			break;
		case DIR_UP:
		{
			XMoveResizeWindow(dpy, win, x, y + h, (unsigned)w, 1);
			XMapWindow(dpy, win);
			int top = y + h;
			for (int height = ystep; height <= h; height += ystep)
			{
				top -= ystep;
				step_to(win, x, top, w, height, 5);
			}
			break;
		}
		case DIR_DOWN:
			XMoveResizeWindow(dpy, win, x, y, (unsigned)w, 1);
			XMapWindow(dpy, win);
			for (int height = ystep; height <= h; height += ystep)
			{
				step_to(win, x, y, w, height, 5);
			}
			break;
		default:
			internal_bug("OpenFolder");
		}
	}
	// Corrects sizes that are no multiple of the step: a width of 100 in steps of 32 stops at 96.
	XMoveResizeWindow(dpy, win, x, y, (unsigned)w, (unsigned)h);
}

void CloseFolder(int folder)
{
	Window win = folder == -1 ? main_win : Folders[folder].win;
	int direction = folder == -1 ? AnimationDir : Folders[folder].direction;
	int xstep = folder == -1 ? BUTTONWIDTH : BUTTONWIDTH / 2;
	int ystep = folder == -1 ? BUTTONHEIGHT : BUTTONHEIGHT / 2;
	if (xstep < 1)
	{
		xstep = 1;
	}
	if (ystep < 1)
	{
		ystep = 1;
	}
	Window root, child;
	int x, y;
	unsigned int w, h, bw, depth;
	// If the geometry can't be read, the animation is skipped and the window is still shrunk or
	// unmapped below.
	if (AnimationStyle && XGetGeometry(dpy, win, &root, &x, &y, &w, &h, &bw, &depth))
	{
		// The window's own origin on the root (its position in its parent is not added twice).
		XTranslateCoordinates(dpy, win, Root, 0, 0, &x, &y, &child);
		switch (direction)
		{
		case DIR_LEFT:
		case DIR_RIGHT:
		{
			int left = x;
			for (int width = (int)w; width >= xstep; width -= xstep)
			{
				step_to(win, left, y, width, (int)h, 10);
				if (direction == DIR_LEFT)
				{
					// Moving left by what the width loses keeps the right edge still, the reverse
					// of OpenFolder.
					left += xstep;
				}
			}
			break;
		}
		case DIR_UP:
		case DIR_DOWN:
		{
			int top = y;
			for (int height = (int)h; height >= ystep; height -= ystep)
			{
				step_to(win, x, top, (int)w, height, 10);
				if (direction == DIR_UP)
				{
					top += ystep;
				}
			}
			break;
		}
		default:
			internal_bug("CloseFolder");
		}
		if (folder != -1)
		{
			Folders[folder].direction = 0;
		}
	}
	// The main window stays mapped as one button, so it can still be clicked to restore the dock.
	if (folder == -1)
	{
		XResizeWindow(dpy, win, (unsigned)BUTTONWIDTH, (unsigned)BUTTONHEIGHT);
	}
	else
	{
		XUnmapWindow(dpy, win);
	}
}
