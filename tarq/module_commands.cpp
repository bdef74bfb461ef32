// Commands from modules: command frames read from module pipes, the queue of received commands and their execution, SendToModule, Send_Reply and Send_WindowList.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "safemalloc.h"
#include "ColorUtils.h"
#include "Parse.h"
#include "wild.h"
#include "TEvent.h"
#include "misc.h"
#include "events.h"
#include "module_commands.h"
#include "module_delivery.h"
#include "module_packets.h"
#include "window_setup.h"
#include "geometry.h"

namespace {

// Commands received from modules, in arrival order.
tqueue cqueue;
// Turned true by the first command_queue() call. Code that needs cqueue goes through that
// function, so no separate start-up call has to come first.
bool is_cqueue_initialised = false;

tqueue *command_queue()
{
	if (!is_cqueue_initialised)
	{
		tqueue_init(&cqueue);
		is_cqueue_initialised = true;
	}
	return &cqueue;
}

// Pixels of the named colours used when no managed window has the focus.
void get_no_focus_pixels(Pixel *fore, Pixel *back)
{
	// The colours are looked up on the first call only; later calls hand out the stored pixels.
	static bool is_set = false;
	static Pixel black;
	static Pixel gray;
	if (!is_set)
	{
		black = GetColor("black");
		gray = GetColor("gray");
		is_set = true;
	}
	*fore = black;
	*back = gray;
}

// Describes Scr.Hilite to one module, or to all of them when module is null. Without a hilited
// window both window words are 0 and the colours come from get_no_focus_pixels().
void send_focus_change(tmodule *module)
{
	TarqWindow *fw = Scr.Hilite;
	Pixel fore;
	Pixel back;
	unsigned long client = 0;
	unsigned long frame = 0;
	if (fw != nullptr)
	{
		client = fw->wins.client;
		frame = fw->wins.frame;
		fore = fw->hicolors.fore;
		back = fw->hicolors.back;
	}
	else
	{
		get_no_focus_pixels(&fore, &back);
	}
	if (module != nullptr)
	{
		// 5 is the number of words that follow. They are variadic arguments, so each is passed at
		// full long size; a plain int would not be widened.
		SendPacket(module, M_FOCUS_CHANGE, 5, client, frame, 1UL, (unsigned long)fore, (unsigned long)back);
	}
	else
	{
		BroadcastPacket(M_FOCUS_CHANGE, 5, client, frame, 1UL, (unsigned long)fore, (unsigned long)back);
	}
}

} // namespace

// One free releases the record and its text together, so input->command must never be freed by
// itself or used after this call.
void module_input_discard(tmodule_input *input)
{
	free(input);
}

// The queue takes over the input, which ExecuteCommandQueue later runs or discards; the caller
// must not free it.
void module_input_enqueue(tmodule_input *input)
{
	if (input == nullptr)
	{
		return;
	}
	tqueue_add_at_end(command_queue(), input);
}

void ExecuteCommandQueue(void)
{
	void *obj;
	// The front is read anew on each pass, so commands queued by a running command are handled
	// too. With A, B and C queued, if A re-enters this function, the inner call runs B and C and
	// the outer loop then finds the queue empty.
	while (tqueue_get_first(command_queue(), &obj))
	{
		// Off the queue before it runs: the command may re-enter the event
		// loop and so this function.
		tqueue_remove_or_operate_from_front(command_queue(), nullptr, nullptr, nullptr, nullptr);
		// The removal was given no destroy function, so the input is still alive and belongs to
		// this loop; both branches below free it.
		tmodule_input *input = (tmodule_input *)obj;
		if (input->command != nullptr)
		{
			module_input_execute(input);
		}
		else
		{
			module_input_discard(input);
		}
	}
}

// Runs the command as if a button event at the pointer's position had triggered it. Besides the
// queue, PositiveWrite and CMD_ModuleSynchronous call this directly for commands that arrive while
// they wait for a module's answer.
void module_input_execute(tmodule_input *input)
{
	TarqWindow *fw = nullptr;
	XPointer data = nullptr;
	// XFindContext returns 0 on success. A window without a TarqContext entry, such as one no
	// longer managed when its command runs, becomes None and the command runs without a window
	// record.
	if (input->window != None && XFindContext(dpy, input->window, TarqContext, &data) == 0)
	{
		fw = (TarqWindow *)data;
	}
	else
	{
		input->window = None;
	}

	XEvent e;
	memset(&e, 0, sizeof(e));
	Window root_ret;
	Window child_ret;
	int x_root = 0;
	int y_root = 0;
	int wx;
	int wy;
	unsigned int state = 0;
	e.xbutton.display = dpy;
	if (TQueryPointer(dpy, Scr.Root, &root_ret, &child_ret, &x_root, &y_root, &wx, &wy, &state))
	{
		e.xbutton.window = input->window;
	}
	else
	{
		e.xbutton.window = Scr.Root;
		fw = nullptr;
	}
	e.xbutton.root = Scr.Root;
	e.xbutton.subwindow = None;
	e.xbutton.x_root = x_root;
	e.xbutton.y_root = y_root;
	e.xbutton.button = 1;
	// Popup poses as a press with button 1 held, other commands as its release. With only Shift
	// down (state 0x1), popup gets 0x101 and the others keep 0x1.
	if (strcasecmp(input->command, "popup") == 0)
	{
		e.type = ButtonPress;
		e.xbutton.state = state | Button1Mask;
	}
	else
	{
		e.type = ButtonRelease;
		e.xbutton.state = state & ~Button1Mask;
	}
	tev_fake_event(&e);

	exec_context_changes_t ecc;
	memset(&ecc, 0, sizeof(ecc));
	ecc.type = EXCT_MODULE;
	ecc.x.etrigger = &e;
	ecc.w.fw = fw;
	ecc.w.w = input->window;
	// GetContext receives a pointer to this copy, so input->window stays as it is.
	Window w = input->window;
	ecc.w.wcontext = (unsigned long)GetContext(nullptr, fw, &e, &w);
	ecc.m.module = input->module;
	const exec_context_t *exc = exc_create_context(
		&ecc, (exec_context_change_mask_t)(ECC_TYPE | ECC_ETRIGGER | ECC_FW | ECC_W | ECC_WCONTEXT | ECC_MODULE));
	{
		// the sending module's record outlives the command, even when it is dropped meanwhile
		module_hold hold;
		execute_function(nullptr, exc, input->command, 0);
	}
	exc_destroy_context(exc);
	// Comes last because the executed text lies inside input.
	module_input_discard(input);
}

void CMD_SendToModule(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	char *pattern = nullptr;
	char *text = GetNextToken(action, &pattern);
	if (pattern == nullptr)
	{
		tarq_msg(ERR, "SendToModule", "SendToModule: no module name given");
		return;
	}
	if (text == nullptr)
	{
		// A missing text becomes an empty string, so matching modules still get their packet.
		text = (char *)"";
	}
	unsigned long data0 = 0;
	unsigned long data1 = 0;
	unsigned long data2 = 0;
	if (exc != nullptr && exc->w.fw != nullptr)
	{
		data0 = exc->w.fw->wins.client;
		data1 = exc->w.fw->wins.frame;
		data2 = (unsigned long)exc->w.fw;
	}
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		// Name and alias are tested in one condition, so a module that matches by both gets the
		// text once.
		bool is_addressed = (module->xname != nullptr && matchWildcards(pattern, module->xname)) ||
			(module->xalias != nullptr && matchWildcards(pattern, module->xalias));
		if (is_addressed)
		{
			SendName(module, M_STRING, data0, data1, data2, text);
			// Writes what the pipe takes now without waiting; the rest stays queued for the event
			// loop.
			FlushMessageQueue(module);
		}
	}
	free(pattern);
}

void CMD_Send_Reply(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	// The reply goes to the module recorded in the context, which module_input_execute sets to the
	// command's sender. Without a module there is nobody to answer.
	tmodule *module = exc ? exc->m.module : nullptr;
	if (module == nullptr || action == nullptr)
	{
		return;
	}
	unsigned long data0 = 0;
	unsigned long data1 = 0;
	unsigned long data2 = 0;
	if (exc->w.fw != nullptr)
	{
		data0 = exc->w.fw->wins.client;
		data1 = exc->w.fw->wins.frame;
		data2 = (unsigned long)exc->w.fw;
	}
	SendName(module, MX_REPLY, data0, data1, data2, action);
	FlushMessageQueue(module);
}

void CMD_Send_WindowList(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	(void)action;
	tmodule *mod = exc ? exc->m.module : nullptr;
	if (mod == nullptr)
	{
		return;
	}
	SendPacket(mod, M_NEW_DESK, 1, (long)Scr.CurrentDesk);
	// The last two words count pages across and down. A VxMax of 3840 on a screen 1920 wide gives
	// 3840 / 1920 + 1 = 3, for the offsets 0, 1920 and 3840.
	SendPacket(mod, M_NEW_PAGE, 7, (long)Scr.Vx, (long)Scr.Vy, (long)Scr.CurrentDesk, (long)Scr.MyDisplayWidth,
		(long)Scr.MyDisplayHeight, (long)(Scr.VxMax / Scr.MyDisplayWidth + 1),
		(long)(Scr.VyMax / Scr.MyDisplayHeight + 1));
	send_focus_change(mod);
	if (Scr.DefaultIcon != nullptr)
	{
		SendName(mod, M_DEFAULT_ICON, 0, 0, 0, Scr.DefaultIcon);
	}
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		unsigned long client = t->wins.client;
		unsigned long frame = t->wins.frame;
		// The record's address serves as the window's identity. It can be reused after the record
		// is freed, which is why is_same_window also compares client and frame.
		unsigned long id = (unsigned long)t;
		SendConfig(mod, M_CONFIGURE_WINDOW, t);
		SendName(mod, M_WINDOW_NAME, client, frame, id, t->name.name);
		SendName(mod, M_ICON_NAME, client, frame, id, t->icon_name.name);
		SendName(mod, M_VISIBLE_NAME, client, frame, id, t->visible_name);
		SendName(mod, MX_VISIBLE_ICON_NAME, client, frame, id, t->visible_icon_name);
		if (t->icon_bitmap_file != nullptr && !is_default_icon_file(t->icon_bitmap_file))
		{
			SendName(mod, M_ICON_FILE, client, frame, id, t->icon_bitmap_file);
		}
		SendName(mod, M_RES_CLASS, client, frame, id, t->class_.res_class);
		SendName(mod, M_RES_NAME, client, frame, id, t->class_.res_name);
		// A visible icon is sent with its rectangle and an unmapped one with four zeros; if a
		// mapped icon has no geometry, no M_ICONIFY goes out.
		if (t->flags.is_iconified)
		{
			rectangle r;
			if (!t->flags.is_icon_unmapped && get_visible_icon_geometry(t, &r))
			{
				SendPacket(mod, M_ICONIFY, 7, client, frame, id, (long)r.x, (long)r.y, (long)r.width,
					(long)r.height);
			}
			else if (t->flags.is_icon_unmapped)
			{
				SendPacket(mod, M_ICONIFY, 7, client, frame, id, 0L, 0L, 0L, 0L);
			}
		}
		if (t->mini_icon != nullptr)
		{
			SendTarqPicture(mod, M_MINI_ICON, client, frame, id, t->mini_icon, t->mini_pixmap_file);
		}
	}
	// Null makes this a broadcast, so the focus is announced to the other modules as well, ahead
	// of the packet that closes the list.
	send_focus_change(nullptr);
	SendPacket(mod, M_END_WINDOWLIST, 0);
}
