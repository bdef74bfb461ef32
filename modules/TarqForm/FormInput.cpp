// Form module: X events, key translation and field editing, focus moves, histories, the cut-buffer paste, choices and Restart.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "TEvent.h"

#include "TarqForm.h"

bool FormColorsetTransparent(int cs);

namespace {

// process_key and paste_bytes change their behaviour on this count: no input leaves just hotkeys,
// and a single one turns up and down into history keys.
int input_count()
{
	int n = 0;
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		n += it->type == I_INPUT;
	}
	return n;
}

Item *button_with_hotkey(int c)
{
	// With the same key on several buttons, the first in item order wins.
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if (it->type == I_BUTTON && it->keypress == c)
		{
			return it;
		}
	}
	return nullptr;
}

// The input after the focused one in item order (after none: the first of all).
Item *next_input_in_order()
{
	Item *it = cur_form.cur_input ? cur_form.cur_input->next : root_item_ptr;
	for (; it; it = it->next)
	{
		if (it->type == I_INPUT)
		{
			return it;
		}
	}
	return nullptr;
}

// Keeps the cursor column inside 0..size and in step with rel_cursor and left.
void normalize_cursor(Item *in)
{
	int n = (int)in->value.size();
	if (cur_form.rel_cursor < 0)
	{
		cur_form.rel_cursor = 0;
	}
	if (cur_form.rel_cursor > n)
	{
		cur_form.rel_cursor = n;
	}
	if (cur_form.abs_cursor < 0)
	{
		cur_form.abs_cursor = 0;
	}
	if (cur_form.abs_cursor > in->size)
	{
		cur_form.abs_cursor = in->size;
	}
	// The rule for the whole editor is rel_cursor = left + abs_cursor: index in the text, first
	// character shown, and column. With rel 12 and abs 5, left is 7.
	in->left = cur_form.rel_cursor - cur_form.abs_cursor;
	if (in->left < 0)
	{
		in->left = 0;
		// A column beyond the text position would need a negative left: rel 2 with abs 5 gives -3,
		// so the text goes back to its start and the cursor to column 2.
		cur_form.abs_cursor = cur_form.rel_cursor;
	}
}

void redraw_input(Item *in)
{
	if (in == nullptr || !in->win || dpy == nullptr)
	{
		return;
	}
	RedrawItem(in, 0, nullptr);
}

Item *item_of_window(Window w)
{
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		// Items without a window hold 0 here, so a search for 0 must not match them.
		if (it->win == w && w != 0)
		{
			return it;
		}
	}
	return nullptr;
}

void grab_form_pointer()
{
	// Owner events are on, so the form's own windows still get their clicks. The flag is set on
	// success alone, which lets the next Expose try again after a failed grab.
	if (XGrabPointer(dpy, cur_form.frame, True, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
	    GrabSuccess)
	{
		cur_form.server_grabbed = 1;
	}
}

// Merges the queued Expose events of w into ev's rectangle.
void merge_exposes(XEvent *ev, Window w)
{
	XEvent next;
	int x1 = ev->xexpose.x, y1 = ev->xexpose.y;
	int x2 = x1 + ev->xexpose.width, y2 = y1 + ev->xexpose.height;
	// Taking these events off the queue saves repeated drawing. The result is the bounding box: 10
	// by 10 at (0,0) and at (20,5) give 30 by 15 at (0,0).
	while (XCheckTypedWindowEvent(dpy, w, Expose, &next))
	{
		x1 = std::min(x1, next.xexpose.x);
		y1 = std::min(y1, next.xexpose.y);
		x2 = std::max(x2, next.xexpose.x + next.xexpose.width);
		y2 = std::max(y2, next.xexpose.y + next.xexpose.height);
	}
	ev->xexpose.x = x1;
	ev->xexpose.y = y1;
	ev->xexpose.width = x2 - x1;
	ev->xexpose.height = y2 - y1;
}

void click_input(Item *it, XEvent *ev)
{
	Item *old = cur_form.cur_input;
	cur_form.cur_input = it;
	if (old != nullptr && old != it)
	{
		// cur_input has already changed, so the old field is drawn as one without the focus.
		RedrawItem(old, 1, nullptr);
	}
	int x = ev->xbutton.x;
	int n = (int)it->value.size();
	int vis = n - it->left;
	int col = it->size;
	for (int k = 0; k <= it->size; k++)
	{
		// Columns past the end of the text add no width, so a click to the right of it finds no
		// match and col stays at size; rel is then cut back to the text's end.
		int chars = k < vis ? k : (vis > 0 ? vis : 0);
		// The text starts 6 pixels in. With characters 8 wide, a click at x = 26 looks for a width
		// of 20, stops at k = 3 (24) and gives column 2.
		if (ItemTextWidth(it, it->value.data() + it->left, chars) >= x - 6)
		{
			col = k - 1;
			break;
		}
	}
	if (col < 0)
	{
		col = 0;
	}
	if (col > it->size)
	{
		col = it->size;
	}
	int rel = col + it->left;
	rel = rel < 0 ? 0 : (rel > n ? n : rel);
	// A click on the first column of scrolled text moves the text by one, so the character before
	// the cursor can be seen: rel 7 with left 7 becomes left 6, column 1.
	if (rel > 0 && rel == it->left)
	{
		it->left--;
	}
	else if (rel < n && rel == it->left + it->size)
	{
		it->left++;
	}
	cur_form.rel_cursor = rel;
	cur_form.abs_cursor = rel - it->left;
	normalize_cursor(it);
	if (ev->xbutton.button == Button2)
	{
		// Runs after the cursor has been placed, because the paste inserts at rel_cursor.
		process_paste_request(ev, it);
	}
	// A pasted Tab may have moved the focus on: that field shows the cursor now.
	if (cur_form.cur_input != it)
	{
		RedrawItem(it, 1, nullptr);
		redraw_input(cur_form.cur_input);
		return;
	}
	RedrawItem(it, 0, nullptr);
}

void handle_key(XEvent *ev)
{
	char buf[11] = {};
	KeySym ks = NoSymbol;
	int count = XLookupString(&ev->xkey, buf, 10, &ks, nullptr);
	int c = (unsigned char)buf[0];
	bool shift_tab = (ks == XK_Tab || ks == XK_ISO_Left_Tab) && (ev->xkey.state & ShiftMask);
	// Keys that yield no text are mapped to the control codes edit_key knows, such as Home to 1
	// (^A). Shift with Tab skips this, as process_key replaces its code anyway.
	if (count == 0 && !shift_tab)
	{
		switch (ks)
		{
		case XK_Home:
		case XK_Begin:
			c = 1;
			break;
		case XK_Left:
			c = 2;
			break;
		case XK_Up:
			c = 16;
			break;
		case XK_Right:
			c = 6;
			break;
		case XK_Down:
			c = 14;
			break;
		case XK_End:
			c = 5;
			break;
		default:
			if (ks >= XK_F1 && ks <= XK_F35)
			{
				// F1 (0xFFBE) becomes 257 and F35 becomes 291, above any byte value, so function
				// keys cannot be mistaken for characters when hotkeys are compared.
				c = (int)(ks - 0xFEBD);
				break;
			}
			return;
		}
	}
	bool meta = (ev->xkey.state & Mod1Mask) != 0;
	int r = process_key(c, shift_tab, meta);
	if (r == EK_REDRAW || r == EK_FOCUS)
	{
		redraw_input(cur_form.cur_input);
	}
}

} // namespace

// Moves the focus and redraws the field that lost it. The caller still has to set the cursor and
// left and to draw the new field.
void FocusInput(Item *it)
{
	Item *old = cur_form.cur_input;
	cur_form.cur_input = it;
	if (old != nullptr && old != it)
	{
		RedrawItem(old, 1, nullptr);
	}
}

void PressButton(Item *it)
{
	RedrawItem(it, 1, nullptr);
	if (dpy != nullptr && it->win)
	{
		// Without the flush the pressed look could stay in Xlib's buffer during the pause and
		// never be seen.
		XFlush(dpy);
		usleep(10000);
	}
	RedrawItem(it, 0, nullptr);
	DoCommand(it);
}

void process_regular_char_input(int c)
{
	Item *in = cur_form.cur_input;
	if (in == nullptr)
	{
		return;
	}
	// Needs rel_cursor within 0 to the text's length, which normalize_cursor ensures after each
	// edit.
	in->value.insert(in->value.begin() + cur_form.rel_cursor, (char)c);
	cur_form.rel_cursor++;
	cur_form.abs_cursor++;
	if (cur_form.abs_cursor >= in->size)
	{
		// At the end of the text the cursor may stand behind the last column, otherwise it must
		// stay on a visible character. With size 10, rel 11 at the end gives column 10 and left 1;
		// rel 10 inside longer text gives column 9 and left 1.
		cur_form.abs_cursor = cur_form.rel_cursor < (int)in->value.size() ? in->size - 1 : in->size;
		in->left = cur_form.rel_cursor - cur_form.abs_cursor;
	}
	normalize_cursor(in);
}

int process_tabtypes(int c)
{
	// The order matters: a following input comes first, then a button with this hotkey, and last
	// the wrap to the first input. Return thus presses its button just from the last field.
	if (Item *next = next_input_in_order())
	{
		FocusInput(next);
		cur_form.abs_cursor = cur_form.rel_cursor = 0;
		next->left = 0;
		return EK_FOCUS;
	}
	if (Item *b = button_with_hotkey(c))
	{
		PressButton(b);
		return EK_BUTTON;
	}
	Item *first = nullptr;
	for (Item *it = root_item_ptr; it && !first; it = it->next)
	{
		if (it->type == I_INPUT)
		{
			first = it;
		}
	}
	if (first == nullptr)
	{
		return EK_REDRAW;
	}
	if (first != cur_form.cur_input)
	{
		FocusInput(first);
		cur_form.abs_cursor = cur_form.rel_cursor = 0;
		first->left = 0;
	}
	return EK_FOCUS;
}

void process_history(int direction)
{
	Item *in = cur_form.cur_input;
	if (in == nullptr || in->value_history_ptr.empty())
	{
		return;
	}
	int slot = in->value_history_yankat + direction;
	if (slot < 0 || slot >= VH_SIZE || !in->value_history_set[(size_t)slot])
	{
		// Running off the stored slots wraps: forward to slot 0, backward to the highest one set.
		// With slots 0 to 2 set, going back from 0 leads to 2.
		if (direction > 0)
		{
			slot = 0;
		}
		else
		{
			slot = 0;
			for (int i = VH_SIZE - 1; i >= 0; i--)
			{
				if (in->value_history_set[(size_t)i])
				{
					slot = i;
					break;
				}
			}
		}
	}
	// Replaces what is in the field; text typed but not yet saved is not kept.
	in->value = in->value_history_ptr[(size_t)slot];
	in->value_history_yankat = slot;
	cur_form.rel_cursor = cur_form.abs_cursor = in->left = 0;
}

int edit_key(int c)
{
	Item *in = cur_form.cur_input;
	if (in == nullptr)
	{
		return EK_NONE;
	}
	int n = (int)in->value.size();
	int &rel = cur_form.rel_cursor;
	int &abs = cur_form.abs_cursor;
	switch (c)
	{
	case 1: // ^A
		abs = rel = in->left = 0;
		break;
	case 2: // ^B
		if (rel > 0)
		{
			rel--;
			abs--;
			// Scrolls when the cursor reaches the left edge with text still before it: left 5,
			// column 1 becomes left 4, column 1, while rel goes from 6 to 5.
			if (abs <= 0 && rel > 0)
			{
				abs++;
				in->left--;
			}
		}
		break;
	case 4: // ^D
	case 127:
		if (rel < n)
		{
			in->value.erase((size_t)rel, 1);
		}
		break;
	case 5: // ^E
		rel = n;
		// Shows the tail of a long text: 25 characters in a field of 10 give left 15 and column
		// 10.
		in->left = n - in->size > 0 ? n - in->size : 0;
		abs = rel - in->left;
		break;
	case 6: // ^F
		if (rel < n)
		{
			rel++;
			abs++;
			// Keeps the character under the cursor visible: with size 10, moving from rel 9 to 10
			// in a longer text leaves column 9 and raises left to 1.
			if (abs >= in->size && rel < n)
			{
				abs--;
				in->left++;
			}
		}
		break;
	case 8: // ^H
		if (rel > 0)
		{
			in->value.erase((size_t)rel - 1, 1);
			rel--;
			if (rel < abs)
			{
				abs--;
				if (abs == 0 && rel > 0)
				{
					abs++;
					in->left--;
				}
			}
			else
			{
				// In scrolled text the cursor keeps its column and the text moves right: rel 8,
				// left 5 becomes rel 7, left 4, both at column 3.
				in->left--;
			}
		}
		break;
	case 9:
	case 10:
	case 13:
	case 14: {
		int r = process_tabtypes(c);
		if (r == EK_BUTTON)
		{
			return EK_BUTTON;
		}
		return r;
	}
	case 11: // ^K
		in->value.resize((size_t)rel);
		break;
	case 16: // ^P
		FocusInput(in->prev_input ? in->prev_input : in);
		abs = rel = 0;
		cur_form.cur_input->left = 0;
		return EK_FOCUS;
	case 21: // ^U
		in->value.clear();
		in->left = abs = rel = 0;
		break;
	default:
		// Printable ASCII and the upper Latin-1 range are text. Other codes, including function
		// keys from 257 up, can be button hotkeys.
		if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
		{
			process_regular_char_input(c);
		}
		else if (Item *b = button_with_hotkey(c))
		{
			PressButton(b);
			return EK_BUTTON;
		}
		break;
	}
	if (cur_form.cur_input)
	{
		normalize_cursor(cur_form.cur_input);
	}
	return EK_REDRAW;
}

int process_key(int c, bool shift_tab, bool meta)
{
	int inputs = input_count();
	if (shift_tab)
	{
		// Treated as ^P: it goes to the previous input, or through the history when there is just
		// one.
		c = 16;
	}
	if (meta && inputs > 0 && (c == '>' || c == '<'))
	{
		process_history(c == '>' ? 1 : -1);
		return EK_REDRAW;
	}
	if (inputs == 0)
	{
		if (Item *b = button_with_hotkey(c))
		{
			PressButton(b);
			return EK_BUTTON;
		}
		return EK_NONE;
	}
	if (inputs == 1 && (c == 16 || c == 14))
	{
		process_history(c == 16 ? -1 : 1);
		return EK_REDRAW;
	}
	return edit_key(c);
}

bool paste_bytes(const char *s, int len)
{
	int inputs = input_count();
	for (int i = 0; i < len; i++)
	{
		int c = (unsigned char)s[i];
		if (c == '\t' && inputs == 1)
		{
			// With a single input there is no field to move on to, so a Tab becomes a space.
			c = ' ';
		}
		else if (c == '\n')
		{
			// Makes a line end look like the Return key, so the test below compares it with the
			// same hotkey code.
			c = '\r';
		}
		if (c == '\t' || c == '\r' || c == 14)
		{
			// Pasted text never presses a button: the paste stops where the key would.
			if (next_input_in_order() == nullptr && button_with_hotkey(c) != nullptr)
			{
				return false;
			}
			process_tabtypes(c);
			continue;
		}
		if (cur_form.cur_input != nullptr && ((c >= 0x20 && c <= 0x7e) || c >= 0xa0))
		{
			process_regular_char_input(c);
		}
	}
	return true;
}

void process_paste_request(XEvent *, Item *)
{
	long offset = 0;
	for (;;)
	{
		Atom type;
		int format;
		unsigned long nitems, bytes_after;
		unsigned char *data = nullptr;
		// The offset is counted in units of 4 bytes, and 1024 units are 4096 bytes. A buffer of
		// 5000 bytes comes as 4096 and then 904.
		if (XGetWindowProperty(dpy, RootWindow(dpy, DefaultScreen(dpy)), XA_CUT_BUFFER0, offset / 4, 1024, False,
			AnyPropertyType, &type, &format, &nitems, &bytes_after, &data) != Success)
		{
			return;
		}
		// a text of bytes only: another format's items are no characters
		if (type != XA_STRING || format != 8 || data == nullptr)
		{
			if (data)
			{
				XFree(data);
			}
			return;
		}
		bool go_on = paste_bytes(reinterpret_cast<char *>(data), (int)nitems);
		XFree(data);
		offset += (long)nitems;
		// An empty piece also ends the loop, since the offset would no longer advance.
		if (!go_on || bytes_after == 0 || nitems == 0)
		{
			return;
		}
	}
}

void ToggleChoice(Item *it)
{
	Item *sel = it->sel;
	if (sel != nullptr && sel->key == IS_SINGLE)
	{
		// Pressing the chosen entry of a single selection leaves it on, so a click cannot leave
		// the selection without a choice.
		if (!it->on)
		{
			for (Item *ch : sel->choices)
			{
				if (ch != it && ch->on)
				{
					ch->on = 0;
					RedrawItem(ch, 0, nullptr);
				}
			}
			it->on = 1;
		}
	}
	else
	{
		it->on = !it->on;
	}
	RedrawItem(it, 0, nullptr);
}

void SaveToHistory(Item *it)
{
	if (it->value.empty())
	{
		return;
	}
	// The slots are created at the first save, and process_history takes an empty vector to mean
	// that nothing has been stored.
	if (it->value_history_ptr.empty())
	{
		it->value_history_ptr.assign(VH_SIZE, std::string());
		it->value_history_set.assign(VH_SIZE, false);
		it->value_history_ptr[0] = it->value;
		it->value_history_set[0] = true;
		it->value_history_count = 1;
		return;
	}
	// value_history_count is the next slot to write, not a total, so the newest entry lies just
	// before it. At 0 that is the highest slot in use.
	int prev = it->value_history_count - 1;
	if (prev < 0)
	{
		prev = 0;
		for (int i = VH_SIZE - 1; i >= 0; i--)
		{
			if (it->value_history_set[(size_t)i])
			{
				prev = i;
				break;
			}
		}
	}
	// The same text entered twice in a row takes one slot.
	if (it->value_history_set[(size_t)prev] && it->value_history_ptr[(size_t)prev] == it->value)
	{
		return;
	}
	it->value_history_ptr[(size_t)it->value_history_count] = it->value;
	it->value_history_set[(size_t)it->value_history_count] = true;
	// Wraps at VH_SIZE, after which the oldest entries are overwritten.
	it->value_history_count = (it->value_history_count + 1) % VH_SIZE;
}

void Restart()
{
	cur_form.cur_input = nullptr;
	cur_form.abs_cursor = cur_form.rel_cursor = 0;
	for (Item *it = root_item_ptr; it; it = it->next)
	{
		if (it->type == I_INPUT)
		{
			if (cur_form.cur_input == nullptr)
			{
				cur_form.cur_input = it;
			}
			// Must come before the value is reset, or the history would get the initial text
			// instead of what was entered.
			SaveToHistory(it);
			// Set one past the newest entry, so the first step back recalls the text just saved.
			it->value_history_yankat = it->value_history_count;
			it->value = it->init_value;
			it->left = 0;
		}
		else if (it->type == I_CHOICE)
		{
			it->on = it->init_on;
		}
	}
}

void ReadXServer()
{
	while (XPending(dpy))
	{
		XEvent ev;
		XNextEvent(dpy, &ev);
		if (ev.xany.window == cur_form.frame)
		{
			switch (ev.type)
			{
			case ClientMessage:
				if (ev.xclient.format == 32 && (Atom)ev.xclient.data.l[0] == wm_del_win)
				{
					exit(0);
				}
				break;
			case ConfigureNotify: {
				XEvent next;
				while (XCheckTypedWindowEvent(dpy, cur_form.frame, ConfigureNotify, &next))
				{
					// Positions are taken from synthetic events because those are given in root
					// coordinates; the real ones are relative to the parent window.
					if (next.xconfigure.send_event)
					{
						ev.xconfigure.x = next.xconfigure.x;
						ev.xconfigure.y = next.xconfigure.y;
						ev.xconfigure.send_event = True;
					}
				}
				if (ev.xconfigure.width != cur_form.max_width || ev.xconfigure.height != cur_form.total_height)
				{
					ResizeFrame();
					cur_form.max_width = ev.xconfigure.width;
					cur_form.total_height = ev.xconfigure.height;
					UpdateRootTransapency(0, 1);
					if (!(colorset >= 0 && FormColorsetTransparent(colorset)))
					{
						RedrawFrame(nullptr);
					}
				}
				else if (ev.xconfigure.send_event)
				{
					UpdateRootTransapency(0, 1);
				}
				break;
			}
			case Expose:
				merge_exposes(&ev, cur_form.frame);
				RedrawFrame(&ev);
				// Tried on Expose because X refuses to grab the pointer for a window that is not
				// yet viewable.
				if (cur_form.grab_server && !cur_form.server_grabbed)
				{
					grab_form_pointer();
				}
				break;
			case VisibilityNotify:
				// While the pointer is held, the form is raised again whenever something covers
				// it.
				if (cur_form.server_grabbed && ev.xvisibility.state != VisibilityUnobscured)
				{
					XRaiseWindow(dpy, cur_form.frame);
					XSync(dpy, False);
				}
				break;
			case KeyPress:
				handle_key(&ev);
				break;
			default:
				break;
			}
			continue;
		}
		Item *it = item_of_window(ev.xany.window);
		if (it == nullptr)
		{
			continue;
		}
		switch (ev.type)
		{
		case Expose:
			merge_exposes(&ev, it->win);
			RedrawItem(it, 0, &ev);
			break;
		case ButtonPress:
			if (it->type == I_INPUT)
			{
				click_input(it, &ev);
			}
			else if (it->type == I_CHOICE)
			{
				ToggleChoice(it);
			}
			else if (it->type == I_BUTTON)
			{
				RedrawItem(it, 1, nullptr);
				if (cur_form.activate_on_press)
				{
					usleep(10000);
					RedrawItem(it, 0, nullptr);
					DoCommand(it);
				}
				else
				{
					// The grab brings the release to this button even when the pointer has left
					// it, so the pressed look is undone in any case.
					XGrabPointer(dpy, it->win, False, ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None,
						cur_form.pointer[2], CurrentTime);
				}
			}
			break;
		case ButtonRelease:
			if (it->type == I_BUTTON && !cur_form.activate_on_press)
			{
				RedrawItem(it, 0, nullptr);
				if (cur_form.grab_server && cur_form.server_grabbed)
				{
					// The button's grab replaced the form's, so a form that holds the pointer
					// takes it back here instead of letting go.
					grab_form_pointer();
				}
				else
				{
					XUngrabPointer(dpy, CurrentTime);
				}
				// The pointer change has to reach the server before DoCommand, which may wait a
				// long time for a shell command.
				XFlush(dpy);
				// Letting go outside the button cancels it: for a width of 80, x must be 0 to 79.
				if (ev.xbutton.x >= 0 && ev.xbutton.x < it->size_x && ev.xbutton.y >= 0 &&
				    ev.xbutton.y < it->size_y)
				{
					DoCommand(it);
				}
			}
			break;
		default:
			break;
		}
	}
}
