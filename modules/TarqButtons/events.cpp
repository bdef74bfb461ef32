// Button bar X events: pointer, key and button presses turned into looks and actions, exposures, resizes and shape changes.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/shape.h>

#include "Module.h"
#include "TEvent.h"
#include "XUtil.h"
#include "bar.h"
#include "button_tree.h"
#include "output.h"
#include "safemalloc.h"

// Turns X events on the bar into button looks, actions and redraws. Pointer movement updates
// last_button and ActiveButton, the pointer-over button. A press sets CurrentButton, and its
// release fetches the action and gives it to ButtonPressProcess, which works a panel, handles the
// command itself or sends it to the window manager. RedrawButton reads these globals, so they are
// changed before the redraw that shows the change. The first exposure also fits held windows and
// sets ready, and a resize lays out the whole tree again.
int Width = 0, Height = 0;
int ready = 0;

namespace {

// The button most recently found under the pointer.
button_info *last_button = nullptr;

bool inside_bar(int x, int y)
{
	return x >= 0 && x < Width && y >= 0 && y < Height;
}

void redraw(button_info *b)
{
	if (b)
	{
		RedrawButton(b, 3, nullptr);
	}
}

void bar_position(XEvent *ev, int *x, int *y)
{
	if (ev->xbutton.window == MyWindow)
	{
		*x = ev->xbutton.x;
		*y = ev->xbutton.y;
		return;
	}
	Window child;
	// Events reported for another window carry that window's coordinates. Key events can come
	// through here too, because their window, x and y lie at the same place in the structure.
	XTranslateCoordinates(Dpy, ev->xbutton.window, MyWindow, ev->xbutton.x, ev->xbutton.y, x, y, &child);
}

void run_release(XEvent *ev)
{
	// Releasing away from the pressed button drops the press without running its action.
	if (!CurrentButton || !is_pointer_in_current_button)
	{
		if (CurrentButton)
		{
			button_info *old = CurrentButton;
			CurrentButton = nullptr;
			redraw(old);
		}
		ActiveButton = last_button;
		redraw(ActiveButton);
		return;
	}
	int x, y;
	bar_position(ev, &x, &y);
	last_button = select_button(UberButton, x, y);
	int number = (ev->type == KeyPress || ev->type == KeyRelease) ? (int)ev->xkey.keycode : (int)ev->xbutton.button;
	char *act = GetButtonAction(last_button, number);
	ButtonPressProcess(last_button, &act);
	// Also frees an action that ButtonPressProcess filled in itself through &act.
	free(act);
	last_button = CurrentButton;
	// Cleared only now, because ButtonPressProcess runs a command only for the button that is
	// still CurrentButton.
	CurrentButton = nullptr;
	ActiveButton = last_button;
	// A button with b_Hangon set keeps its pressed look.
	if (last_button && !last_button->flags.b_Hangon)
	{
		redraw(last_button);
	}
}

void handle_press(XEvent *ev)
{
	int x, y;
	bar_position(ev, &x, &y);
	// A second press while one is pending cancels the first, and no action runs.
	if (CurrentButton)
	{
		button_info *cancelled = CurrentButton;
		last_button = cancelled;
		CurrentButton = nullptr;
		ActiveButton = select_button(UberButton, x, y);
		redraw(cancelled);
		if (ActiveButton != cancelled)
		{
			redraw(ActiveButton);
			last_button = ActiveButton;
		}
		return;
	}
	// The state field describes the moment before this event, so it shows only other buttons that
	// were already down.
	if (ev->xbutton.state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask))
	{
		return;
	}
	CurrentButton = last_button = select_button(UberButton, x, y);
	is_pointer_in_current_button = 1;
	char *act = nullptr;
	if (!CurrentButton)
	{
		return;
	}
	if (!CurrentButton->flags.b_Panel)
	{
		int number = ev->type == KeyPress ? (int)ev->xkey.keycode : (int)ev->xbutton.button;
		if (CurrentButton->flags.b_Action)
		{
			act = GetButtonAction(CurrentButton, number);
			if (!act)
			{
				act = GetButtonAction(CurrentButton, 0);
			}
		}
		// A button that is no panel and has no action for this number or for 0 does not go down.
		if (!act)
		{
			CurrentButton = nullptr;
			return;
		}
	}
	if (ActiveButton)
	{
		button_info *old = ActiveButton;
		ActiveButton = nullptr;
		redraw(old);
	}
	else
	{
		redraw(CurrentButton);
	}
	if (!act)
	{
		return;
	}
	// Decided before act is freed; run_release looks the action up again. It also clears
	// CurrentButton, so the real release that follows does not run the action twice.
	bool on_press = CurrentButton->flags.b_ActionOnPress || strncasecmp(act, "popup", 5) == 0;
	free(act);
	if (!on_press)
	{
		return;
	}
	// Ends the grab that came with the press, so that a menu can take the pointer.
	XUngrabPointer(Dpy, CurrentTime);
	run_release(ev);
}

void send_action(const char *command)
{
	// A transient bar removes its window, and waits until the server has done so, before the
	// command goes out; afterwards the process ends. A transient panel is only hidden and keeps
	// running.
	if (is_transient)
	{
		XDestroyWindow(Dpy, MyWindow);
		XSync(Dpy, False);
	}
	SendText(fd, command, 0);
	if (is_transient)
	{
		exit(0);
	}
	if (is_transient_panel)
	{
		XWithdrawWindow(Dpy, MyWindow, screen);
	}
}

// Whether r meets the merged exposure ex, ey to ex2, ey2 (touching edges count).
bool meets(int ex, int ey, int ex2, int ey2, int x, int y, int w, int h)
{
	return ex <= x + w && ex2 >= x && ey <= y + h && ey2 >= y;
}

} // namespace

char *GetButtonAction(button_info *b, int n)
{
	// Key codes and other numbers outside the table give null like an empty slot, so callers need
	// no range check. A result that is not null is freed by the caller.
	if (!b || !b->flags.b_Action || !b->action || n < 0 || n >= NUMBER_OF_ACTIONS || !b->action[n])
	{
		return nullptr;
	}
	rectangle r;
	get_button_root_geometry(&r, b);
	return module_expand_action(Dpy, screen, b->action[n], &r, UberButton->c->fore, UberButton->c->back);
}

button_info *handle_new_position(button_info *b, int x, int y)
{
	if (!inside_bar(x, y))
	{
		return b;
	}
	button_info *nb = select_button(UberButton, x, y);
	int was_in = is_pointer_in_current_button;
	// While a button is pressed, movement only records whether the pointer is on it, and a redraw
	// is due when that changes.
	is_pointer_in_current_button = CurrentButton && nb == CurrentButton;
	bool due = CurrentButton && was_in != is_pointer_in_current_button;
	if (nb != ActiveButton && !CurrentButton)
	{
		if (ActiveButton)
		{
			button_info *old = ActiveButton;
			ActiveButton = nb;
			redraw(old);
		}
		// The new button needs a redraw only if it has a pointer-over look of its own or the root
		// has a colorset for that state.
		if (nb && (nb->flags.b_ActiveIcon || nb->flags.b_ActiveTitle || nb->flags.b_ActiveColorset ||
					  UberButton->c->flags.b_ActiveColorset))
		{
			ActiveButton = nb;
			due = true;
		}
	}
	if (due)
	{
		redraw(nb);
	}
	return nb;
}

void ButtonPressProcess(button_info *b, char **act)
{
	if (b && !*act && b->flags.b_Panel)
	{
		ActiveButton = b;
		HandlePanelPress(b);
		// The panel has just been closed, so a bar that exists only for one choice ends or hides.
		if (!b->newflags.panel_mapped)
		{
			if (is_transient)
			{
				exit(0);
			}
			if (is_transient_panel)
			{
				XWithdrawWindow(Dpy, MyWindow, screen);
			}
		}
		return;
	}
	if (!*act)
	{
		*act = GetButtonAction(b, 0);
	}
	if (!b || b != CurrentButton || !*act)
	{
		return;
	}
	char *a = *act;
	// A quoted word after Exec is a name to wait for. Exec "term" xterm -e top stores "term" in
	// hangon, holds the button down and sends Exec xterm -e top. Empty quotes hold nothing but are
	// still removed.
	if (strncasecmp(a, "Exec", 4) == 0 && isspace((unsigned char)a[4]))
	{
		char *p = a + 4;
		while (isspace((unsigned char)*p))
		{
			p++;
		}
		if (*p == '"')
		{
			char *start = ++p;
			while (*p && *p != '"')
			{
				p++;
			}
			if (p > start)
			{
				b->flags.b_Hangon = 1;
				free(b->hangon);
				b->hangon = (char *)safemalloc((int)(p - start) + 1);
				memcpy(b->hangon, start, (size_t)(p - start));
				b->hangon[p - start] = 0;
			}
			if (*p)
			{
				p++;
			}
		}
		while (isspace((unsigned char)*p))
		{
			p++;
		}
		std::string command = std::string("Exec ") + p;
		send_action(command.c_str());
		return;
	}
	// These two commands are carried out by the bar itself and are not sent on.
	if (strncasecmp(a, "DumpButtons", 11) == 0)
	{
		DumpButtons(UberButton);
		return;
	}
	if (strncasecmp(a, "SaveButtons", 11) == 0)
	{
		SaveButtons(UberButton);
		return;
	}
	send_action(a);
}

void handle_pointer_event(XEvent *ev)
{
	switch (ev->type)
	{
	case EnterNotify:
	case MotionNotify:
		// Enter events are read through xmotion as well, since both structures hold x and y at the
		// same place.
		last_button = handle_new_position(last_button, ev->xmotion.x, ev->xmotion.y);
		break;
	case LeaveNotify: {
		int x = ev->xcrossing.x, y = ev->xcrossing.y;
		if (inside_bar(x, y) && ev->xcrossing.subwindow == None)
		{
			button_info *b = select_button(UberButton, x, y);
			// Still inside the bar on a button that swallows a window, the pointer may just have
			// passed onto that window, so the pointer-over look is kept.
			if (b && b->flags.b_Swallow)
			{
				break;
			}
		}
		if (ActiveButton)
		{
			last_button = ActiveButton;
			ActiveButton = nullptr;
			redraw(last_button);
		}
		if (CurrentButton)
		{
			redraw(last_button);
		}
		break;
	}
	case KeyPress: {
		char buf[10];
		KeySym ks;
		XLookupString(&ev->xkey, buf, sizeof(buf), &ks, nullptr);
		if (ks == XK_Return || ks == XK_KP_Enter || ks == XK_Linefeed)
		{
			handle_press(ev);
		}
		break;
	}
	case ButtonPress:
		handle_press(ev);
		break;
	case KeyRelease:
	case ButtonRelease:
		run_release(ev);
		break;
	default:
		break;
	}
}

void handle_expose(XEvent *ev)
{
	if (ev->xexpose.window != MyWindow)
	{
		return;
	}
	int ex = ev->xexpose.x, ey = ev->xexpose.y;
	int ex2 = ex + ev->xexpose.width, ey2 = ey + ev->xexpose.height;
	XEvent more;
	while (TCheckTypedWindowEvent(Dpy, MyWindow, Expose, &more))
	{
		// Waiting exposures are merged into one enclosing rectangle: columns 0 to 10 and 30 to 50
		// become 0 to 50.
		ex = ex < more.xexpose.x ? ex : more.xexpose.x;
		ey = ey < more.xexpose.y ? ey : more.xexpose.y;
		int r = more.xexpose.x + more.xexpose.width, bt = more.xexpose.y + more.xexpose.height;
		ex2 = ex2 > r ? ex2 : r;
		ey2 = ey2 > bt ? ey2 : bt;
	}
	ev->xexpose.x = ex;
	ev->xexpose.y = ey;
	ev->xexpose.width = ex2 - ex;
	ev->xexpose.height = ey2 - ey;
	button_info *u = UberButton, *b;
	int i = -1;
	while (NextButton(&u, &b, &i, 1))
	{
		bool touched = false;
		// A button is also redrawn when a container around it, below the root, meets the exposure,
		// because redrawing that container can paint over it.
		for (button_info *c = b; c && c->parent; c = c->parent)
		{
			if (meets(ex, ey, ex2, ey2, buttonXPos(c, c->n), buttonYPos(c, c->n), buttonWidth(c), buttonHeight(c)))
			{
				touched = true;
				break;
			}
		}
		if (!touched)
		{
			continue;
		}
		if (!ready && !b->flags.b_Container)
		{
			// Up to the first exposure the held windows have not been fitted here, so this is done
			// before drawing.
			MakeButton(b);
		}
		RedrawButton(b, 2, ev);
	}
	ready = 1;
}

void handle_configure(XEvent *ev)
{
	XEvent more;
	while (TCheckTypedWindowEvent(Dpy, MyWindow, ConfigureNotify, &more))
	{
		if (more.xconfigure.send_event || ev->xconfigure.window == MyWindow)
		{
			ev->xconfigure.x = more.xconfigure.x;
			ev->xconfigure.y = more.xconfigure.y;
			ev->xconfigure.send_event = True;
		}
	}
	Window root;
	int gx, gy;
	unsigned gw, gh, bw, depth;
	// The size is asked from the server, as the queued events may be out of date.
	if (!XGetGeometry(Dpy, MyWindow, &root, &gx, &gy, &gw, &gh, &bw, &depth))
	{
		return;
	}
	if ((int)gw != Width || (int)gh != Height)
	{
		Width = (int)gw;
		Height = (int)gh;
		// The cells need their new sizes first, since MakeButton reads them to place the held
		// windows.
		SetButtonSize(UberButton, Width, Height);
		button_info *u = UberButton, *b;
		int i = -1;
		while (NextButton(&u, &b, &i, 0))
		{
			MakeButton(b);
		}
		if (TShapesSupported && UberButton->c->flags.b_TransBack)
		{
			SetTransparentBackground(UberButton, Width, Height);
		}
		for (int cs = 0; cs < nColorsets; cs++)
		{
			change_colorset(cs, ev);
		}
		if (!UberButton->c->flags.b_Colorset)
		{
			XClearWindow(Dpy, MyWindow);
			RedrawWindow();
		}
	}
	else if (ev->xconfigure.window == MyWindow && ev->xconfigure.send_event)
	{
		// With the size unchanged, a move still matters to backgrounds that show the root window,
		// as they depend on the position.
		update_root_transparency(ev);
	}
}

void handle_shape(XEvent *ev)
{
	XShapeEvent *sev = (XShapeEvent *)ev;
	if (sev->kind == ShapeBounding && UberButton->c->flags.b_TransBack)
	{
		SetTransparentBackground(UberButton, Width, Height);
	}
}
