// The interactive move: following the pointer with the frame, the icon or an outline until a button ends it,
// and the buttons that finish a move or hand placement, chosen by the bindings of the placement context.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "borders.h"
#include "colormaps.h"
#include "cursor.h"
#include "decorations.h"
#include "eventqueue.h"
#include "events.h"
#include "focus.h"
#include "frame.h"
#include "geometry.h"
#include "menus.h"
#include "misc.h"
#include "module_delivery.h"
#include "module_packets.h"
#include "move_feedback.h"
#include "move_resize.h"
#include "move_snap.h"
#include "screen.h"
#include "signals.h"
#include "virtual.h"
#include "window_setup.h"
#include "Grab.h"
#include "TEvent.h"
#include "tarqsys.h"
#include "vpacket.h"

namespace {

// The window manager's ordinary root-window pointer grab.
constexpr int grab_normal = 2;
// The events the loop reads; everything else waits in the queue for the main loop.
constexpr long move_mask =
	KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | ExposureMask;
constexpr unsigned int core_button_mask = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// Holding Alt suspends snapping, but only once an event without Alt has been seen: a move started with Alt
// held snaps normally.
void snap_switch(const XEvent *e, bool *nosnap_enabled, bool *do_snap)
{
	unsigned int state = (e->type == KeyPress) ? e->xkey.state : e->xmotion.state;
	bool alt = (state & Mod1Mask) != 0;
	if (!alt)
	{
		*nosnap_enabled = true;
	}
	if (*nosnap_enabled)
	{
		*do_snap = !alt;
	}
}

bool in_mask(int mask, unsigned int button)
{
	return button >= 1 && button <= 9 && (mask & (1 << (button - 1))) != 0;
}

// The state of one run of the move loop.
struct move_run
{
	TarqWindow *fw;
	int XOffset, YOffset, Width, Height;
	bool opaque;
	int xl, yt;
	int x_virtual_offset = 0, y_virtual_offset = 0;
	bool do_snap = true, nosnap_enabled = false, was_snapped = false;
	int hor_step, ver_step;

	void snap()
	{
		if (do_snap)
		{
			DoSnapAttract(fw, Width, Height, &xl, &yt);
		}
	}
	// One edge paging step for the pointer at px, py; the position follows the pointer when the viewport
	// moved. Returns what HandlePaging returned and whether anything paged.
	int page(XEvent *ev, int px, int py, bool do_continue, bool *paged)
	{
		int dx, dy;
		int rc = HandlePaging(ev, hor_step, ver_step, &px, &py, &dx, &dy, False, False, do_continue ? True : False,
			fw->edge_delay_ms_move);
		if (dx != 0)
		{
			x_virtual_offset = 0;
		}
		if (dy != 0)
		{
			y_virtual_offset = 0;
		}
		xl = px + XOffset;
		yt = py + YOffset;
		*paged = (dx != 0 || dy != 0);
		return rc;
	}
	// Shows the move at the current position: the outline, the icon or the frame, and the position text.
	void draw(const XEvent *ev)
	{
		if (!opaque)
		{
			draw_move_resize_grid(xl, yt, Width - 1, Height - 1);
		}
		else if (fw->flags.is_iconified)
		{
			set_icon_position(fw, xl, yt);
			move_icon_to_position(fw);
			broadcast_icon_geometry(fw, False);
		}
		else
		{
			XMoveWindow(dpy, FW_W_FRAME(fw), xl, yt);
			if (border_is_drawn_in_part(fw->g.frame.width, fw->g.frame.height))
			{
				// only the part inside the screen is drawn, and the move brings other parts in
				rectangle g = {xl, yt, fw->g.frame.width, fw->g.frame.height};
				border_draw_decorations(fw, PART_ALL, focus_is_focused(fw), 1, CLEAR_ALL, nullptr, &g);
			}
		}
		DisplayPosition(fw, ev, xl, yt, False);
	}
};

} // namespace

int is_opaque_move_size(int width, int height)
{
	if (Scr.OpaqueSize < 0)
	{
		return 1;
	}
	// single precision, as the setting has always been compared
	float area = 100.0f * ((float)width / (float)Scr.MyDisplayWidth) * ((float)height / (float)Scr.MyDisplayHeight);
	return (area + 0.1f <= (float)Scr.OpaqueSize) ? 1 : 0;
}

bool move_resize_needs_button = false;

bool take_move_resize_needs_button(void)
{
	bool needs = move_resize_needs_button;
	move_resize_needs_button = false;
	return needs;
}

bool move_resize_is_client_request = false;

bool take_move_resize_is_client_request(void)
{
	bool is_client = move_resize_is_client_request;
	move_resize_is_client_request = false;
	return is_client;
}

void client_operation_watch::start(bool watched)
{
	is_watched = watched;
	last_ms = module_clock_ms();
}

void client_operation_watch::note(const XEvent *e)
{
	if (!is_watched || e->xany.send_event)
	{
		return;
	}
	bool is_moved = e->type == KeyPress || e->type == KeyRelease || e->type == ButtonPress ||
		e->type == ButtonRelease || (e->type == MotionNotify && (e->xmotion.state & core_button_mask) != 0);
	if (is_moved)
	{
		last_ms = module_clock_ms();
	}
}

bool client_operation_watch::is_idle() const
{
	return is_watched && module_clock_ms() - last_ms >= client_operation_idle_ms;
}

long long client_operation_watch::deadline_ms() const
{
	return is_watched ? last_ms + client_operation_idle_ms : -1;
}

int __move_loop(const exec_context_t *exc, int XOffset, int YOffset, int Width, int Height, int *FinalX, int *FinalY,
	Bool do_move_opaque, int cursor)
{
	TarqWindow *fw = exc->w.fw;
	const bool needs_button = take_move_resize_needs_button();
	client_operation_watch watch;
	watch.start(take_move_resize_is_client_request());
	move_run m;
	m.fw = fw;
	m.XOffset = XOffset;
	m.YOffset = YOffset;
	m.Width = Width;
	m.Height = Height;
	m.hor_step = Scr.EdgeScrollX != 0 ? Scr.EdgeScrollX : Scr.MyDisplayWidth;
	m.ver_step = Scr.EdgeScrollY != 0 ? Scr.EdgeScrollY : Scr.MyDisplayHeight;
	int vx = Scr.Vx;
	int vy = Scr.Vy;
	bool is_finished = false;
	bool is_aborted = false;
	int do_resize_too = 0;

	if (!GrabEm(cursor, grab_normal))
	{
		XBell(dpy, 0);
		return 0;
	}
	bool is_placing = !fw->flags.is_mapped && !fw->flags.is_iconified;
	if (is_placing)
	{
		do_move_opaque = False;
	}
	m.opaque = do_move_opaque != False;
	bad_window = None;

	Window move_w = FW_W_FRAME(fw);
	int orig_icon_x = 0;
	int orig_icon_y = 0;
	if (fw->flags.is_iconified)
	{
		move_w = (fw->wins.icon_pixmap_w != None) ? fw->wins.icon_pixmap_w : fw->wins.icon_title_w;
		rectangle g;
		get_visible_icon_geometry(fw, &g);
		orig_icon_x = g.x;
		orig_icon_y = g.y;
	}
	int x_bak = 0, y_bak = 0, dummy_w, dummy_h;
	window_geometry(move_w, &x_bak, &y_bak, &dummy_w, &dummy_h);
	// the modules see the frame follow the move while the record keeps its place until the caller moves it
	rectangle copy_frame = fw->g.frame;
	fw->flags.is_window_being_moved_opaque = m.opaque;

	{
		Window root, child;
		int px = 0, py = 0, wx, wy;
		unsigned int state = 0;
		if (!TQueryPointer(dpy, Scr.Root, &root, &child, &px, &py, &wx, &wy, &state))
		{
			px = 0;
			py = 0;
		}
		m.xl = px + XOffset;
		m.yt = py + YOffset;
		// a button held at the start makes a drag, none a click-mode move
		unsigned int button_mask = state & core_button_mask;
		const int xl_start = m.xl;
		const int yt_start = m.yt;

		if (!fw->flags.is_iconified && (is_placing || (!m.opaque && !Scr.gs.do_emulate_mwm)))
		{
			draw_move_resize_grid(m.xl, m.yt, Width - 1, Height - 1);
		}
		unsigned int draw_parts = 0;
		if (m.opaque && !fw->flags.is_iconified)
		{
			draw_parts = border_get_transparent_decorations_part(fw);
		}
		DisplayPosition(fw, exc->x.elast, m.xl, m.yt, True);
		fw->placed_by_button = 0;

		// the window stays (or goes back) where it was: a press of another button, or the program's end
		auto abort_in_place = [&]()
		{
			if (!m.opaque)
			{
				draw_move_resize_grid(0, 0, 0, 0);
			}
			if (fw->flags.is_iconified)
			{
				*FinalX = orig_icon_x;
				*FinalY = orig_icon_y;
			}
			else
			{
				*FinalX = fw->g.frame.x;
				*FinalY = fw->g.frame.y;
			}
			is_aborted = true;
			is_finished = true;
		};
		// Escape: the window stays where it was, an outline move leaves the position the caller gave
		auto escape = [&]()
		{
			if (!m.opaque)
			{
				draw_move_resize_grid(0, 0, 0, 0);
			}
			if (fw->flags.is_iconified)
			{
				*FinalX = orig_icon_x;
				*FinalY = orig_icon_y;
			}
			else if (m.opaque)
			{
				*FinalX = fw->g.frame.x;
				*FinalY = fw->g.frame.y;
			}
			is_aborted = true;
			is_finished = true;
		};
		if (needs_button && button_mask == 0)
		{
			abort_in_place();
		}
		bool sent_cn = false;
		int cnx = 0, cny = 0;
		while (!is_finished && (bad_window == None || bad_window != FW_W(fw)))
		{
			if (watch.is_idle())
			{
				// a client's operation that no one drives
				escape();
				break;
			}
			int xl_pass = m.xl;
			int yt_pass = m.yt;
			XEvent e;
			bool have_event = !isTerminated && TCheckMaskEvent(dpy, move_mask, &e) != 0;
			if (!have_event)
			{
				if (isTerminated)
				{
					abort_in_place();
					break;
				}
				// nothing queued: give edge paging its chance, then wait
				XEvent last;
				tev_copy_last_event(&last);
				bool paged;
				int rc = m.page(&last, m.xl - XOffset, m.yt - YOffset, true, &paged);
				if (m.do_snap)
				{
					m.snap();
					m.was_snapped = true;
				}
				if (rc == -1)
				{
					// a client destroyed while the pointer rests shows as an error of the last step's
					// requests: collect it before waiting
					XSync(dpy, False);
					if (bad_window != None && bad_window == FW_W(fw))
					{
						break;
					}
					if (!modal_mask_event(move_mask | EnterWindowMask | LeaveWindowMask, &e, FW_W(fw),
						    watch.deadline_ms()))
					{
						// the window gone, the program's end, or a client's operation that no one drives
						if (bad_window != FW_W(fw) && watch.is_idle())
						{
							escape();
						}
						else if (bad_window != FW_W(fw))
						{
							abort_in_place();
						}
						break;
					}
				}
				else
				{
					tev_make_null_event(&e, dpy);
					e.type = MotionNotify;
					e.xmotion.time = tev_get_evtime();
					e.xmotion.window = Scr.Root;
					e.xmotion.root = Scr.Root;
					e.xmotion.x_root = m.xl - XOffset;
					e.xmotion.y_root = m.yt - YOffset;
					e.xmotion.same_screen = True;
				}
			}
			if (e.type == MotionNotify || e.type == EnterNotify || e.type == LeaveNotify)
			{
				// only the newest position counts; a press or a key is handled at once
				XEvent next;
				while (TCheckMaskEvent(dpy,
					ButtonMotionMask | PointerMotionMask | LeaveWindowMask | EnterWindowMask |
						ButtonPressMask | KeyPressMask,
					&next))
				{
					e = next;
					if (e.type == ButtonPress || e.type == ButtonRelease || e.type == KeyPress)
					{
						break;
					}
				}
			}
			if (e.type == EnterNotify || e.type == LeaveNotify)
			{
				Window root, child;
				int px, py, wx, wy;
				unsigned int state;
				if (TQueryPointer(dpy, Scr.Root, &root, &child, &px, &py, &wx, &wy, &state))
				{
					Time t = e.xcrossing.time;
					tev_make_null_event(&e, dpy);
					e.type = MotionNotify;
					e.xmotion.time = t;
					e.xmotion.window = Scr.Root;
					e.xmotion.root = Scr.Root;
					e.xmotion.x_root = px;
					e.xmotion.y_root = py;
					e.xmotion.state = state;
					e.xmotion.same_screen = True;
					tev_fake_event(&e);
				}
			}
			watch.note(&e);
			bool is_fake_event = false;
			if (e.type == KeyPress)
			{
				Keyboard_shortcuts(&e, fw, &m.x_virtual_offset, &m.y_virtual_offset, ButtonRelease);
				is_fake_event = (e.type != KeyPress);
			}
			bool is_ignored = false;
			bool do_release = false;
			switch (e.type)
			{
			case KeyPress:
				snap_switch(&e, &m.nosnap_enabled, &m.do_snap);
				if (XLookupKeysym(&e.xkey, 0) == XK_Escape)
				{
					escape();
				}
				break;
			case ButtonPress:
			{
				unsigned int b = e.xbutton.button;
				if (b >= 1 && b <= 5 && (button_mask & (Button1Mask << (b - 1))) != 0)
				{
					// the button that started the drag
					break;
				}
				bool resize_button = Scr.gs.do_emulate_mwm ? (b == 1 && (e.xbutton.state & ShiftMask) != 0)
									  : b == 2;
				if (is_placing && resize_button)
				{
					do_resize_too = 1;
					do_release = true;
				}
				else if (button_mask == 0 && in_mask(move_interactive_finish_button_mask, b))
				{
					// click mode: the release of this button ends the move
				}
				else if (button_mask != 0 && in_mask(move_drag_finish_button_mask, b))
				{
					do_release = true;
				}
				else
				{
					abort_in_place();
				}
				break;
			}
			case ButtonRelease:
				do_release = true;
				break;
			case MotionNotify:
			{
				if (!e.xmotion.same_screen)
				{
					is_ignored = true;
					break;
				}
				snap_switch(&e, &m.nosnap_enabled, &m.do_snap);
				m.xl = e.xmotion.x_root;
				m.yt = e.xmotion.y_root;
				if (m.xl > 0 && m.xl < Scr.MyDisplayWidth - 1)
				{
					m.x_virtual_offset = 0;
				}
				if (m.yt > 0 && m.yt < Scr.MyDisplayHeight - 1)
				{
					m.y_virtual_offset = 0;
				}
				m.xl += XOffset + m.x_virtual_offset;
				m.yt += YOffset + m.y_virtual_offset;
				m.snap();
				m.draw(&e);
				bool paged;
				m.page(&e, e.xmotion.x_root, e.xmotion.y_root, false, &paged);
				m.snap();
				if (paged)
				{
					m.draw(&e);
				}
				break;
			}
			case Expose:
				if (!m.opaque)
				{
					switch_move_resize_grid(False);
				}
				dispatch_event(&e);
				if (!m.opaque)
				{
					switch_move_resize_grid(True);
				}
				break;
			default:
				break;
			}
			if (do_release)
			{
				if (!is_fake_event)
				{
					fw->placed_by_button = (unsigned char)e.xbutton.button;
				}
				if (!m.opaque)
				{
					draw_move_resize_grid(0, 0, 0, 0);
				}
				int x = e.xbutton.x_root + XOffset + m.x_virtual_offset;
				int y = e.xbutton.y_root + YOffset + m.y_virtual_offset;
				// a position on the far side of the origin is taken only when it is near: a release beyond
				// the display edge does not throw the window across the desk
				if (((x < 0) == (m.xl < 0) && (y < 0) == (m.yt < 0)) ||
					(abs(x - m.xl) <= Scr.MyDisplayWidth / 2 && abs(y - m.yt) <= Scr.MyDisplayHeight / 2))
				{
					m.xl = x;
					m.yt = y;
				}
				if ((m.xl != xl_start || m.yt != yt_start || Scr.Vx != vx || Scr.Vy != vy || m.was_snapped) &&
					m.do_snap)
				{
					m.snap();
				}
				*FinalX = m.xl;
				*FinalY = m.yt;
				is_finished = true;
			}
			if (is_ignored)
			{
				continue;
			}
			m.xl += m.x_virtual_offset;
			m.yt += m.y_virtual_offset;
			if (m.opaque && !fw->flags.is_iconified && !fw->flags.is_window_shaded &&
				!Scr.bo.do_disable_configure_notify && (!sent_cn || cnx != m.xl || cny != m.yt))
			{
				SendConfigureNotify(fw, m.xl, m.yt, Width, Height, 0, False);
				sent_cn = true;
				cnx = m.xl;
				cny = m.yt;
			}
			if (m.opaque)
			{
				if (!fw->flags.is_iconified)
				{
					copy_frame.x = m.xl;
					copy_frame.y = m.yt;
				}
				if (m.xl != xl_pass || m.yt != yt_pass)
				{
					if (draw_parts != 0)
					{
						border_draw_decorations(fw, (window_parts)draw_parts, focus_is_focused(fw), True,
							CLEAR_ALL, nullptr, nullptr);
					}
					if (fw->flags.is_tear_off_menu)
					{
						menu_redraw_transparent_tear_off_menu(fw, False);
					}
					rectangle kept = fw->g.frame;
					fw->g.frame.x = copy_frame.x;
					fw->g.frame.y = copy_frame.y;
					BroadcastConfig(M_CONFIGURE_WINDOW, fw);
					fw->g.frame = kept;
					FlushAllMessageQueues();
				}
			}
		}

		if (!Scr.gs.do_hide_position_window && Scr.SizeWindow != None)
		{
			XUnmapWindow(dpy, Scr.SizeWindow);
		}
		// destroyed, or withdrawn by its client: the frame goes with the window as the unmap handler gives it back
		bool is_destroyed = bad_window != None && bad_window == FW_W(fw);
		if (is_aborted || is_destroyed)
		{
			if (vx != Scr.Vx || vy != Scr.Vy)
			{
				MoveViewport(vx, vy, False);
			}
			if (is_aborted && m.opaque)
			{
				XMoveWindow(dpy, move_w, x_bak, y_bak);
				if (!fw->flags.is_iconified && border_is_drawn_in_part(fw->g.frame.width, fw->g.frame.height))
				{
					// only the part inside the screen was drawn, at the place the move had come to
					border_draw_decorations(fw, PART_ALL, focus_is_focused(fw), True, CLEAR_ALL, nullptr, nullptr);
				}
				else if (draw_parts != 0)
				{
					border_draw_decorations(fw, (window_parts)draw_parts, focus_is_focused(fw), True,
						CLEAR_ALL, nullptr, nullptr);
				}
				if (fw->flags.is_tear_off_menu)
				{
					menu_redraw_transparent_tear_off_menu(fw, False);
				}
			}
			if (is_destroyed)
			{
				XUnmapWindow(dpy, move_w);
				border_undraw_decorations(fw);
				XBell(dpy, 0);
			}
		}
		if (fw->flags.is_iconified && !is_aborted && !is_destroyed)
		{
			fw->flags.is_icon_moved = 1;
		}
	}
	UngrabEm(grab_normal);
	if (!do_resize_too)
	{
		WaitForButtonsUp(True);
	}
	fw->flags.is_window_being_moved_opaque = 0;
	bad_window = None;
	return do_resize_too;
}

void root_pointer_position(int *x, int *y)
{
	Window root, child;
	int wx, wy;
	unsigned int state;
	if (!TQueryPointer(dpy, Scr.Root, &root, &child, x, y, &wx, &wy, &state))
	{
		*x = 0;
		*y = 0;
	}
}

void InteractiveMove(Window *win, const exec_context_t *exc, int *FinalX, int *FinalY, int do_start_at_pointer)
{
	TarqWindow *fw = exc->w.fw;
	bool is_root_cmap = Scr.bo.do_install_root_cmap != 0;
	if (is_root_cmap)
	{
		InstallRootColormap();
	}
	else
	{
		InstallTarqColormap();
	}
	XFlush(dpy);
	auto uninstall_cmap = [is_root_cmap]() {
		if (is_root_cmap)
		{
			UninstallRootColormap();
		}
		else
		{
			UninstallTarqColormap();
		}
	};
	int px = 0, py = 0;
	if (do_start_at_pointer)
	{
		root_pointer_position(&px, &py);
	}
	else
	{
		tev_get_evpos_or_query(dpy, Scr.Root, exc->x.elast, &px, &py);
	}
	MyXGrabServer(dpy);
	int x, y, width, height;
	if (fw == nullptr || win == nullptr || !window_geometry(*win, &x, &y, &width, &height))
	{
		// undone in the reverse order of what was taken
		MyXUngrabServer(dpy);
		uninstall_cmap();
		return;
	}
	MyXGrabKeyboard(dpy);
	if (do_start_at_pointer)
	{
		x = px;
		y = py;
	}
	bool opaque = fw->flags.is_iconified || (fw->flags.is_mapped && is_opaque_move_size(width, height));
	if (opaque)
	{
		MyXUngrabServer(dpy);
	}
	else
	{
		Scr.flags.is_wire_frame_displayed = 1;
	}
	int XOffset = x - px;
	int YOffset = y - py;
	if (!Scr.gs.do_hide_position_window)
	{
		position_geometry_window(nullptr);
		XMapRaised(dpy, Scr.SizeWindow);
	}
	__move_loop(exc, XOffset, YOffset, width, height, FinalX, FinalY, opaque ? True : False, CRS_MOVE);
	if (!Scr.gs.do_hide_position_window)
	{
		XUnmapWindow(dpy, Scr.SizeWindow);
	}
	uninstall_cmap();
	if (!opaque)
	{
		discard_events(EnterWindowMask | LeaveWindowMask);
		Scr.flags.is_wire_frame_displayed = 0;
		MyXUngrabServer(dpy);
	}
	MyXUngrabKeyboard(dpy);
}

int move_drag_finish_button_mask = 0x1fc;
int move_interactive_finish_button_mask = 0x1fd;

int placement_binding(int button, KeySym keysym, int modifier, char *action)
{
	if (keysym != 0)
	{
		tarq_msg(ERR, "placement_binding", "sorry, placement keybindings not allowed. yet.");
		return 1;
	}
	if (modifier != 0)
	{
		tarq_msg(ERR, "placement_binding", "sorry, placement binding modifiers not allowed. yet.");
		return 1;
	}
	int bit;
	if (button == 0)
	{
		bit = 511;
	}
	else if (button >= 1 && button <= 9)
	{
		bit = 1 << (button - 1);
	}
	else
	{
		bit = 0;
	}
	const char *a = (action != nullptr) ? action : "";
	if (strcasecmp(a, "PlaceWindow") == 0)
	{
		move_drag_finish_button_mask |= bit;
		move_interactive_finish_button_mask |= bit;
	}
	else if (strcasecmp(a, "PlaceWindowDrag") == 0)
	{
		move_drag_finish_button_mask |= bit;
	}
	else if (strcasecmp(a, "PlaceWindowInteractive") == 0)
	{
		move_interactive_finish_button_mask |= bit;
	}
	else if (strcmp(a, "-") == 0 || strcasecmp(a, "CancelPlacement") == 0)
	{
		move_drag_finish_button_mask &= ~bit;
		move_interactive_finish_button_mask &= ~bit;
	}
	else if (strcasecmp(a, "CancelPlacementDrag") == 0)
	{
		move_drag_finish_button_mask &= ~bit;
	}
	else if (strcasecmp(a, "CancelPlacementInteractive") == 0)
	{
		move_interactive_finish_button_mask &= ~bit;
	}
	else
	{
		tarq_msg(ERR, "placement_binding", "invalid action %s", a);
	}
	return 0;
}
