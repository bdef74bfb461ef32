// Icon box mouse and key actions: the click test, bindings, the box's own commands and the highlight moves.
#include <ctype.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IconBox.h"
#include "TEvent.h"
#include <X11/XKBlib.h>

namespace {

// Packets read while a click test waits, handled after it; the flag tells an unlock was already sent.
struct DeferredPacket
{
	std::vector<unsigned long> words;
	bool unlocked;
};
std::vector<DeferredPacket> deferred;

// Reads the packets waiting on the window manager's pipe into the deferred queue, answering the
// synchronous ones at once so that the window manager does not wait for the click to end.
void drain_pipe(void)
{
	struct pollfd p = {fd[1], POLLIN, 0};
	while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
	{
		TarqPacket *packet = ReadTarqPacket(fd[1]);
		if (!packet)
		{
			exit(0);
		}
		DeferredPacket d;
		d.words.assign((unsigned long *)packet, (unsigned long *)packet + packet->size);
		d.unlocked = packet->type == M_ICONIFY || packet->type == M_DEICONIFY;
		if (d.unlocked)
		{
			SendUnlockNotification(fd);
		}
		deferred.push_back(std::move(d));
	}
}

void scroll_into_view(icon_info *item)
{
	if (item->x < icon_win_x)
	{
		int c = 1;
		while (item->x + c * UWidth < icon_win_x)
		{
			c++;
		}
		HScroll(icon_win_x - c * UWidth);
	}
	else if (item->x > icon_win_x + Width)
	{
		int c = 1;
		while (item->x - c * UWidth > icon_win_x + Width)
		{
			c++;
		}
		HScroll(icon_win_x + c * UWidth);
	}
	if (item->y < icon_win_y)
	{
		int c = 1;
		while (item->y + c * UHeight < icon_win_y)
		{
			c++;
		}
		VScroll(icon_win_y - c * UHeight);
	}
	else if (item->y > icon_win_y + Height)
	{
		int c = 1;
		while (item->y - c * UHeight > icon_win_y + Height)
		{
			c++;
		}
		VScroll(icon_win_y + c * UHeight);
	}
}

void move_hilite(icon_info *to)
{
	if (!to)
	{
		return;
	}
	icon_info *old = Hilite;
	Hilite = to;
	if (old)
	{
		RedrawIcon(old, redraw_flag, nullptr);
	}
	RedrawIcon(to, redraw_flag, nullptr);
	scroll_into_view(to);
}

} // namespace

// Handles the packets deferred during a click test (defined with the packet dispatch).
void process_deferred(const std::vector<unsigned long> &words, bool unlocked);

int ExecIconBoxFunction(const char *text)
{
	// Only a piece that is exactly one of the six words (blanks aside) is the box's own.
	while (*text && isspace((unsigned char)*text))
	{
		text++;
	}
	size_t n = strlen(text);
	while (n > 0 && isspace((unsigned char)text[n - 1]))
	{
		n--;
	}
	auto is = [&](const char *w) { return n == strlen(w) && strncasecmp(text, w, n) == 0; };
	if (is("Next"))
	{
		Next();
	}
	else if (is("Prev"))
	{
		Prev();
	}
	else if (is("Left"))
	{
		HScroll(icon_win_x - UWidth);
	}
	else if (is("Right"))
	{
		HScroll(icon_win_x + UWidth);
	}
	else if (is("Up"))
	{
		VScroll(icon_win_y - UHeight);
	}
	else if (is("Down"))
	{
		VScroll(icon_win_y + UHeight);
	}
	else
	{
		return 0;
	}
	return 1;
}

void MySendTarqPipe(int *fds, const char *message, unsigned long window)
{
	const char *start = message;
	for (;;)
	{
		const char *comma = strchr(start, ',');
		std::string piece(start, comma ? (size_t)(comma - start) : strlen(start));
		if (!ExecIconBoxFunction(piece.c_str()))
		{
			// SendText reports and refuses a piece over the frame limit.
			SendText(fds, piece.c_str(), window);
		}
		if (!comma)
		{
			break;
		}
		start = comma + 1;
	}
}

static unsigned int pressed_button;

int CheckActionType(int x, int y, XEvent *event, int may_time_out, int is_button_pressed)
{
	int cx = x, cy = y, waited = 0, slept = 0;
	if (may_time_out && ClickTime <= 0)
	{
		return 3;
	}
	while (!may_time_out || waited < ClickTime)
	{
		if (abs(cx - x) > 3 || abs(cy - y) > 3)
		{
			return 3;
		}
		XFlush(dpy);
		usleep(slept ? 20000 : 1);
		slept = !slept ? 1 : slept;
		waited += 20;
		drain_pipe();
		if (TCheckMaskEvent(dpy, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, event))
		{
			slept = 0;
			switch (event->type)
			{
			case ButtonPress:
				if (may_time_out)
				{
					is_button_pressed = 1;
				}
				pressed_button = event->xbutton.button;
				break;
			case ButtonRelease:
				return 1;
			case MotionNotify:
				if (!(event->xmotion.state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) &&
					is_button_pressed)
				{
					return 1;
				}
				cx = event->xmotion.x_root;
				cy = event->xmotion.y_root;
				break;
			}
		}
	}
	return 3;
}

// The button of the event that ended a click test; a motion event carries none, so the pressed one.
static unsigned int event_button(const XEvent *ev)
{
	if (ev->type == ButtonPress || ev->type == ButtonRelease)
	{
		return ev->xbutton.button;
	}
	return pressed_button;
}

void ExecuteAction(int x, int y, icon_info *item)
{
	XEvent ev;
	memset(&ev, 0, sizeof(ev));
	Window id = item->id;
	int kind = CheckActionType(x, y, &ev, 0, 1);
	if (kind == 1 && have_double_click)
	{
		XEvent ev2 = ev;
		if (CheckActionType(x, y, &ev2, 1, 0) == 1)
		{
			kind = 2;
			ev = ev2;
		}
	}
	unsigned int button = event_button(&ev);
	for (mouse_action *m = MouseActions; m && kind != 3; m = m->next)
	{
		if ((m->mouse == 0 || m->mouse == (int)button) && m->type == kind)
		{
			MySendTarqPipe(fd, m->action, id);
			break;
		}
	}
	std::vector<DeferredPacket> later;
	later.swap(deferred);
	for (const DeferredPacket &d : later)
	{
		process_deferred(d.words, d.unlocked);
	}
}

void ExecuteKey(XEvent *event)
{
	icon_info *item = Hilite ? Hilite : Head;
	if (!item)
	{
		return;
	}
	KeySym ks = XkbKeycodeToKeysym(dpy, (KeyCode)event->xkey.keycode, 0, 0);
	KeyCode kc = XKeysymToKeycode(dpy, ks);
	for (key_action *k = KeyActions; k; k = k->next)
	{
		if (k->keycode == kc)
		{
			MySendTarqPipe(fd, k->action, item->id);
			return;
		}
	}
}

void Next(void)
{
	move_hilite(Hilite && Hilite->next ? Hilite->next : Head);
}

void Prev(void)
{
	move_hilite(Hilite && Hilite->prev ? Hilite->prev : Tail);
}

void pressed_button_set(unsigned int b)
{
	pressed_button = b;
}
