// Managing windows: making and reusing the window record and its client context, and AddWindow.
#include <stdio.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "add_window.h"
#include "builtins.h"
#include "client_lists.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "functable.h"
#include "gnome.h"
#include "safemalloc.h"
#include "screen.h"
#include "bindings.h"
#include "colormaps.h"
#include "decorations.h"
#include "focus.h"
#include "frame.h"
#include "frame_windows.h"
#include "eventqueue.h"
#include "geometry.h"
#include "misc.h"
#include "session.h"
#include "module_packets.h"
#include "stack.h"
#include "style_change.h"
#include "style.h"
#include "window_setup.h"
#include "builtin_defaults.h"
#include "startup.h"

#include "Grab.h"
#include "PropertyBatch.h"
#include "XUtil.h"
#include "gravity.h"

void setup_window_structure(TarqWindow **pfw, Window w, TarqWindow *ReuseWin)
{
	TarqWindow *fw;
	if (ReuseWin == nullptr)
	{
		fw = tarq_new(TarqWindow);
		fw->flags.used_title_dir_for_shading = 1;
	}
	else
	{
		// A recapture: the record is emptied in place and keeps only what the client cannot tell again.
		fw = ReuseWin;
		TarqWindow save = *fw;
		memset(fw, 0, sizeof(*fw));
		fw->Desk = save.Desk;
		fw->flags.is_window_shaded = save.flags.is_window_shaded;
		fw->flags.used_title_dir_for_shading = save.flags.used_title_dir_for_shading;
		fw->flags.shaded_dir = save.flags.shaded_dir;
		fw->flags.is_name_changed = save.flags.is_name_changed;
		fw->placed_by_button = save.placed_by_button;
		fw->flags.is_placed_by_tarq = save.flags.is_placed_by_tarq;
		fw->flags.has_ewmh_wm_icon_hint = save.flags.has_ewmh_wm_icon_hint;
		fw->ewmh_mini_icon_width = save.ewmh_mini_icon_width;
		fw->ewmh_mini_icon_height = save.ewmh_mini_icon_height;
		fw->ewmh_icon_width = save.ewmh_icon_width;
		fw->ewmh_icon_height = save.ewmh_icon_height;
		fw->ewmh_hint_desktop = save.ewmh_hint_desktop;
		EWMH_SetWMState(&save, True);
		fw->flags.has_ewmh_init_fullscreen_state = save.flags.has_ewmh_init_fullscreen_state;
		fw->flags.has_ewmh_init_hidden_state = save.flags.has_ewmh_init_hidden_state;
		fw->flags.has_ewmh_init_maxhoriz_state = save.flags.has_ewmh_init_maxhoriz_state;
		fw->flags.has_ewmh_init_maxvert_state = save.flags.has_ewmh_init_maxvert_state;
		fw->flags.has_ewmh_init_modal_state = save.flags.has_ewmh_init_modal_state;
		// the initial state is folded only once: a dialog taken in again stays modal
		fw->flags.is_ewmh_modal = save.flags.is_ewmh_modal;
		fw->flags.has_ewmh_init_shaded_state = save.flags.has_ewmh_init_shaded_state;
		fw->flags.has_ewmh_init_skip_pager_state = save.flags.has_ewmh_init_skip_pager_state;
		fw->flags.has_ewmh_init_skip_taskbar_state = save.flags.has_ewmh_init_skip_taskbar_state;
		fw->flags.has_ewmh_init_sticky_state = save.flags.has_ewmh_init_sticky_state;
		fw->flags.has_ewmh_init_wm_desktop = save.flags.has_ewmh_init_wm_desktop;
		fw->flags.common.user_states = save.flags.common.user_states;
	}
	fw->wins.client = w;
	fw->cmap_windows = nullptr;
	fw->mini_pixmap_file = nullptr;
	fw->mini_icon = nullptr;
	*pfw = fw;
}

void delete_client_context(TarqWindow *fw)
{
	XPointer p;
	if (XFindContext(dpy, fw->wins.client, TarqContext, &p) == 0 && (TarqWindow *)p == fw)
	{
		XDeleteContext(dpy, fw->wins.client, TarqContext);
		note_context_change(fw->wins.client);
	}
}


namespace {

bool say_new_window_names()
{
	return Scr.bo.do_display_new_window_names;
}

// Every property of a new window that managing it reads, and the most 32-bit units its reader asks of it
// (0: the extended hints' bound of atom_get; the extended names: what their reader asks, EWMH_NameReadUnits),
// and whether it is the root's. The screen's resources are not among them: they are read when they change.
struct new_window_property
{
	const char *name;
	long length;
	bool on_root;
};
constexpr long TEXT_LENGTH = 1000000;
constexpr long EXTENDED_NAME = -1;
constexpr long EXTENDED_ICON_NAME = -2;
const new_window_property new_window_properties[] = {
	{"_NET_WM_NAME", EXTENDED_NAME, false},
	{"WM_NAME", TEXT_LENGTH, false},
	{"WM_CLASS", 8192, false},
	{"WM_PROTOCOLS", TEXT_LENGTH, false},
	{"WM_COLORMAP_WINDOWS", TEXT_LENGTH, false},
	{"WM_COMMAND", TEXT_LENGTH, false},
	{"_WIN_WORKSPACE", 0, false},
	{"_WIN_LAYER", 0, false},
	{"_WIN_STATE", 0, false},
	{"_WIN_HINTS", 0, false},
	{"_NET_WM_STATE", 0, false},
	{"_NET_WM_DESKTOP", 0, false},
	{"_NET_WM_WINDOW_TYPE", 0, false},
	{"WM_HINTS", 9, false},
	{"WM_TRANSIENT_FOR", 1, false},
	{"_MOTIF_WM_HINTS", 32, false},
	{"_OL_WIN_ATTR", 32, false},
	{"_OL_DECOR_ADD", 32, false},
	{"_OL_DECOR_DEL", 32, false},
	{"WM_NORMAL_HINTS", 18, false},
	{"WM_DESKTOP", 1, false},
	{"WM_CLIENT_LEADER", 1, false},
	{"WM_WINDOW_ROLE", TEXT_LENGTH, false},
	{"_NET_WM_ICON_NAME", EXTENDED_ICON_NAME, false},
	{"WM_ICON_NAME", TEXT_LENGTH, false},
	{"_NET_WM_STRUT", 0, false},
	{"_NET_WM_ICON_GEOMETRY", 0, false},
	{"_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR", 0, false},
	{"_NET_WM_ICON", 0, false},
	{"_NET_WM_PID", 0, false},
};
constexpr int N_NEW_WINDOW_PROPERTIES = (int)(sizeof(new_window_properties) / sizeof(new_window_properties[0]));

// The units of a property that the batch of a new window asks for.
long batch_length(const TarqWindow *fw, const new_window_property &p, Atom property)
{
	switch (p.length)
	{
	case 0:
		return atom_get_limit(property);
	case EXTENDED_NAME:
	case EXTENDED_ICON_NAME:
		// an extended name may hold 64 KB, of which a reader that converts it into UTF-8 keeps the start
		return EWMH_NameReadUnits(fw, property, p.length == EXTENDED_ICON_NAME);
	default:
		return p.length;
	}
}

// Asks for all the properties of the client of fw and its shape at once: their readers find the answers of one
// round trip instead of making one each. The atoms are interned once; Xlib knows them afterwards.
void send_new_window_properties(const TarqWindow *fw)
{
	Window w = FW_W(fw);
	static Atom atoms[N_NEW_WINDOW_PROPERTIES];
	static bool interned = false;
	if (!interned)
	{
		const char *names[N_NEW_WINDOW_PROPERTIES];
		for (int i = 0; i < N_NEW_WINDOW_PROPERTIES; i++)
		{
			names[i] = new_window_properties[i].name;
		}
		interned = XInternAtoms(dpy, (char **)names, N_NEW_WINDOW_PROPERTIES, False, atoms) != 0;
	}
	property_batch_row rows[N_NEW_WINDOW_PROPERTIES];
	for (int i = 0; i < N_NEW_WINDOW_PROPERTIES; i++)
	{
		const new_window_property &p = new_window_properties[i];
		rows[i] = {p.on_root ? Scr.Root : w, atoms[i], batch_length(fw, p, atoms[i])};
	}
	PropertyBatchSend(dpy, rows, interned ? N_NEW_WINDOW_PROPERTIES : 0);
	// whether the client is shaped is asked with them
	if (TShapesSupported)
	{
		PropertyBatchSendShapeQuery(dpy, w);
	}
}

// Holds the batch of a new window's properties while it is managed: it is dropped at every way out.
struct new_window_batch
{
	explicit new_window_batch(const TarqWindow *fw)
	{
		send_new_window_properties(fw);
	}
	~new_window_batch()
	{
		PropertyBatchDrop();
	}
	new_window_batch(const new_window_batch &) = delete;
	new_window_batch &operator=(const new_window_batch &) = delete;
};

// Frees a record whose frame was never made, with what reading the client's hints and its style gave it.
void free_unframed_record(TarqWindow *fw, window_style *style)
{
	free_window_names(fw, True, True);
	forget_window_names(fw);
	if (fw->class_.res_name != NoResource)
	{
		XFree(fw->class_.res_name);
	}
	if (fw->class_.res_class != NoClass)
	{
		XFree(fw->class_.res_class);
	}
	free(fw->style_name);
	free_looked_up_style(style);
	if (fw->cmap_windows != nullptr)
	{
		XFree(fw->cmap_windows);
	}
	if (fw->mwm_hints != nullptr)
	{
		XFree(fw->mwm_hints);
	}
	destroy_window_font(fw);
	forget_transient(fw);
	colormap_forget_window(fw);
	focus_forget_window(fw);
	free(fw);
}

} // namespace

bool predict_window_borders(Window w, size_borders *b)
{
	memset(b, 0, sizeof(*b));
	XWindowAttributes wattr;
	if (TGetWindowAttributes(dpy, w, &wattr) == 0)
	{
		return false;
	}
	if (wattr.override_redirect)
	{
		return true;
	}
	TarqWindow *fw;
	setup_window_structure(&fw, w, nullptr);
	// reading the window type may take the window for the desktop's own: that one stays what it was
	TarqWindow *desktop = Scr.EwmhDesktop;
	setup_window_name(fw);
	setup_class_and_resource(fw);
	__add_window_handle_x_resources(fw);
	setup_transientfor(fw);
	window_style style;
	lookup_style(fw, &style);
	Scr.EwmhDesktop = desktop;
	if (!style.flags.is_unmanaged)
	{
		short buttons = 0;
		fw->decor = nullptr;
		setup_style_and_decor(fw, &style, &buttons);
		setup_window_font(fw, &style, False);
		get_window_borders(fw, b);
	}
	free_unframed_record(fw, &style);
	return true;
}

int ewmh_RequestFrameExtents(TarqWindow *fw, XEvent *ev, window_style *, unsigned long)
{
	Window w = ev->xclient.window;
	if (fw != nullptr)
	{
		// a managed window is told its frame's extents again
		if (w == FW_W(fw))
		{
			EWMH_SetFrameStrut(fw);
		}
		return 0;
	}
	size_borders b;
	// a window that is no child of the root is never framed, and a made-up one costs no question to the server
	if (w == None || w == Scr.Root || !may_be_top_level(w) || EWMH_IsKdeSysTrayWindow(w) ||
		!predict_window_borders(w, &b))
	{
		return 0;
	}
	long v[4] = {b.top_left.width, b.bottom_right.width, b.top_left.height, b.bottom_right.height};
	ewmh_ChangeProperty(w, "_NET_FRAME_EXTENTS", EWMH_ATOM_LIST_TARQ_WIN, (unsigned char *)v, 4);
	return 0;
}

long client_event_mask(const TarqWindow *fw)
{
	if (fw->flags.is_tear_off_menu)
	{
		return StructureNotifyMask | ExposureMask | KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask;
	}
	return ColormapChangeMask | PropertyChangeMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask |
		LeaveWindowMask;
}

client_mask_without::client_mask_without(const TarqWindow *fw, long without)
	: w(fw->wins.client), mask(client_event_mask(fw))
{
	XSelectInput(dpy, w, mask & ~without);
}

client_mask_without::~client_mask_without()
{
	XSelectInput(dpy, w, mask);
}

TarqWindow *AddWindow(const char **ret_initial_map_command, const exec_context_t *exc, TarqWindow *ReuseWin,
	initial_window_options_t *win_opts)
{
	TarqWindow *fw;
	Window w = exc->w.w;
	window_style style;
	short buttons = 0;
	size_borders b;
	XWindowAttributes wattr;

	// Record, names and style, all under a grab so the client cannot change between reading and reparenting.
	setup_window_structure(&fw, w, ReuseWin);
	// Read once, under the grab: the client cannot change its window until it is reparented. Its properties are
	// asked for right after the grab request and its attributes after them: that one round trip answers all of
	// them and synchronises the grab.
	MyXGrabServerUnsynced(dpy);
	new_window_batch batch(fw);
	if (TGetWindowAttributes(dpy, w, &wattr) == 0)
	{
		if (say_new_window_names())
		{
			tarq_msg(INFO, "AddWindow", "new window disappeared");
		}
		free(fw);
		MyXUngrabServer(dpy);
		return nullptr;
	}
	setup_window_name(fw);
	setup_class_and_resource(fw);
	__add_window_handle_x_resources(fw);
	// the extended state folds into the style know whether the window is a transient (a modal dialog is one)
	setup_transientfor(fw);
	memset(&style, 0, sizeof(style));
	lookup_style(fw, &style);
	if (style.flags.is_unmanaged)
	{
		if (say_new_window_names())
		{
			tarq_msg(INFO, "AddWindow",
				"new window is unmanaged:\n  name:      %s\n  icon name: (unknown)\n  resource:  %s\n  class:     %s",
				fw->name.name, fw->class_.res_name, fw->class_.res_class);
		}
		free_unframed_record(fw, &style);
		MyXUngrabServer(dpy);
		return AW_UNMANAGED;
	}

	// Hints and style-derived settings.
	keep_window_attr(fw, &wattr);
	setup_wm_hints(fw);
	if (win_opts->flags.is_menu)
	{
		fw->flags.is_tear_off_menu = 1;
	}
	fw->decor = nullptr;
	setup_style_and_decor(fw, &style, &buttons);
	update_window_color_style(fw, &style);
	update_window_color_hi_style(fw, &style);
	update_icon_title_cs_style(fw, &style);
	update_icon_title_cs_hi_style(fw, &style);
	update_icon_background_cs_style(fw, &style);
	setup_window_font(fw, &style, False);
	setup_icon_font(fw, &style, False);
	setup_visible_name(fw, False);
	EWMH_SetVisibleName(fw, False);
	if (say_new_window_names())
	{
		tarq_msg(INFO, "AddWindow", "new window:\n  name:      %s\n  icon name: %s\n  resource:  %s\n  class:     %s",
			fw->name.name, fw->icon_name.name != nullptr ? fw->icon_name.name : "(unknown)", fw->class_.res_name,
			fw->class_.res_class);
	}
	// The style copy is freed below, so the caller gets its own copy of the command.
	if (ret_initial_map_command != nullptr)
	{
		*ret_initial_map_command = (style.flags.has_initial_map_command_string &&
									   style.initial_map_command_string != nullptr)
			? safestrdup(style.initial_map_command_string)
			: nullptr;
	}
	setup_icon_boxes(fw, &style);
	fw->flags.is_iconified = 0;
	fw->flags.is_icon_unmapped = 0;
	fw->flags.is_maximized = 0;
	fw->flags.is_mapped = 0;

	// Lists and size hints.
	window_list_append(fw);
	add_window_to_stack_ring_after(fw, &Scr.TarqRoot);
	fw->hints.win_gravity = NorthWestGravity;
	GetWindowSizeHints(fw);
	XSetWindowBorderWidth(dpy, w, 0);
	setup_icon_size_limits(fw, &style);
	setup_placement_penalty(fw, &style);
	get_window_borders(fw, &b);

	// Geometry: a window of a saved session or restart gets its saved place, every other one is placed.
	mwtsm_state_args state_args;
	memset(&state_args, 0, sizeof(state_args));
	bool was_shaded = fw->flags.is_window_shaded;
	fw->flags.is_window_shaded = 0;
	if (MatchWinToSM(fw, &state_args, win_opts))
	{
		// the saved state may hold another WindowListSkip
		window_list_skip_changed(fw);
		// The saved rectangle is the gravity's reference point and the client size.
		gravity_translate_to_northwest_geometry_no_bw(fw->hints.win_gravity, fw, &fw->g.normal, &fw->g.normal);
		gravity_add_decoration(fw->hints.win_gravity, fw, &fw->g.normal, &fw->g.normal);
		fw->g.frame = fw->g.normal;
		fw->g.frame.x -= Scr.Vx;
		fw->g.frame.y -= Scr.Vy;
		setup_frame_size_limits(fw, &style);
		constrain_size(fw, nullptr, &fw->g.frame.width, &fw->g.frame.height, 0, 0, 0);
		if (state_args.do_max)
		{
			fw->flags.is_maximized = 1;
			// a record that names no axis was maximized on both
			if (!fw->flags.is_maximized_horiz && !fw->flags.is_maximized_vert)
			{
				fw->flags.is_maximized_horiz = 1;
				fw->flags.is_maximized_vert = 1;
			}
			constrain_size(fw, nullptr, &fw->g.max.width, &fw->g.max.height, 0, 0, CSF_MAX_DEFECT);
			get_relative_geometry(&fw->g.frame, &fw->g.max);
		}
		else
		{
			get_relative_geometry(&fw->g.frame, &fw->g.normal);
		}
	}
	else
	{
		// A reused record that was shaded is laid out unshaded first and shrunk again below.
		if (was_shaded)
		{
			state_args.do_shade = 1;
			state_args.used_title_dir_for_shading = fw->flags.used_title_dir_for_shading;
			state_args.shade_dir = fw->flags.shaded_dir;
		}
		fw->g.frame.width = wattr.width + b.total_size.width;
		fw->g.frame.height = wattr.height + b.total_size.height;
		setup_frame_size_limits(fw, &style);
		setup_layer(fw, &style);
		rectangle attr_g = {wattr.x, wattr.y, wattr.width, wattr.height};
		setup_window_placement(fw, &style, &attr_g, win_opts, PLACE_INITIAL);
		fw->g.frame.x = attr_g.x;
		fw->g.frame.y = attr_g.y;
		gravity_constrain_size(fw->hints.win_gravity, fw, &fw->g.frame, 0);
		update_absolute_geometry(fw);
	}

	// Frame creation and reparenting.
	setup_auxiliary_windows(fw, True, buttons);
	setup_frame_attributes(fw, &style);
	XReparentWindow(dpy, w, fw->wins.parent, 0, 0);
	{
		XSetWindowAttributes attr;
		attr.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask;
		attr.event_mask = client_event_mask(fw);
		XChangeWindowAttributes(dpy, w, CWEventMask | CWDontPropagate, &attr);
	}
	if (!fw->flags.is_tear_off_menu)
	{
		XAddToSaveSet(dpy, w);
	}
	MyXUngrabServer(dpy);

	setup_mini_icon(fw, &style);
	{
		int mode;
		if (is_resizing_event_pending(fw))
		{
			fw->flags.do_force_next_cr = 1;
			fw->flags.do_force_next_pn = 1;
			mode = FRAME_MR_FORCE_SETUP_NO_W | FRAME_MR_DONT_DRAW;
		}
		else
		{
			mode = FRAME_MR_FORCE_SETUP | FRAME_MR_DONT_DRAW;
		}
		// The client sits where it was reparented: at the parent's corner, which is the frame's corner inside
		// the borders, with the size it was read with and no border of its own.
		get_window_borders(fw, &b);
		rectangle client_g = {fw->g.frame.x + b.top_left.width, fw->g.frame.y + b.top_left.height, wattr.width,
			wattr.height};
		frame_move_resize_args mr_args =
			frame_create_move_resize_args(fw, mode, nullptr, &fw->g.frame, 0, -1, &client_g);
		frame_move_resize(fw, mr_args);
		frame_free_move_resize_args(fw, mr_args);
	}

	// Announcement and stacking.
	fw->flags.was_never_drawn = 1;
	setup_key_and_button_grabs(fw);
	BroadcastConfig(M_ADD_WINDOW, fw);
	BroadcastWindowIconNames(fw, True, False);
	if (!position_new_window_in_stack_ring(fw, style.flags.do_start_lowered))
	{
		XWindowChanges xwc;
		TarqWindow *next = get_next_window_in_stack_ring(fw);
		if (next != nullptr && next != &Scr.TarqRoot)
		{
			xwc.sibling = FW_W_FRAME(next);
			xwc.stack_mode = Above;
			XConfigureWindow(dpy, FW_W_FRAME(fw), CWSibling | CWStackMode, &xwc);
		}
	}
	fw->flags.was_icon_name_provided = 1;
	setup_icon(fw, &style);
	broadcast_mini_icon(fw);
	BroadcastName(M_RES_CLASS, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw, fw->class_.res_class);
	BroadcastName(M_RES_NAME, FW_W(fw), FW_W_FRAME(fw), (unsigned long)fw, fw->class_.res_name);

	// Initial states.
	ReInstallActiveColormap();
	EWMH_WindowInit(fw);
	if (state_args.do_shade || style.flags.do_start_shaded)
	{
		int dir = state_args.shade_dir;
		if (state_args.used_title_dir_for_shading)
		{
			dir = fw->flags.common.title_dir;
		}
		if (style.flags.do_start_shaded && !state_args.do_shade)
		{
			dir = style.flags.start_shaded_dir;
		}
		rectangle start_g = fw->flags.is_maximized ? fw->g.max : fw->g.normal;
		rectangle big_g = start_g;
		rectangle end_g;
		get_relative_geometry(&big_g, &start_g);
		get_shaded_geometry_with_dir(fw, &end_g, &big_g, (direction_t)dir);
		frame_move_resize_args mr_args =
			frame_create_move_resize_args(fw, FRAME_MR_SHRINK | FRAME_MR_DONT_DRAW, &big_g, &end_g, 0, dir);
		frame_move_resize(fw, mr_args);
		// Shaded before the record is finished: its finish tells an unshaded client its new size, and the
		// shaded size (no client area) kills clients that take it for their own.
		fw->flags.is_window_shaded = 1;
		fw->flags.shaded_dir = dir;
		frame_free_move_resize_args(fw, mr_args);
		// the state published above was the unshaded one
		EWMH_SetWMState(fw, 0);
	}
	GNOME_SetHints(fw);
	GNOME_SetDesk(fw);
	GNOME_SetLayer(fw);
	GNOME_SetWinArea(fw);
	if (!fw->flags.is_window_shaded && !fw->flags.is_iconified)
	{
		SendConfigureNotify(fw, fw->g.frame.x, fw->g.frame.y, fw->g.frame.width, fw->g.frame.height, 0, False);
	}
	free_looked_up_style(&style);
	// States the client asked for through the extended hints before it was mapped.
	if ((fw->flags.has_ewmh_init_maxvert_state == 2 || fw->flags.has_ewmh_init_maxhoriz_state == 2) &&
		is_function_allowed(F_MAXIMIZE, nullptr, fw, RQORIG_PROGRAM_US, False))
	{
		char cmd[256];
		snprintf(cmd, sizeof(cmd), "Maximize on %i %i", fw->flags.has_ewmh_init_maxhoriz_state == 2 ? 100 : 0,
			fw->flags.has_ewmh_init_maxvert_state == 2 ? 100 : 0);
		execute_function_override_window(nullptr, nullptr, cmd, 0, fw);
	}
	if (fw->flags.has_ewmh_init_fullscreen_state == 2)
	{
		EWMH_fullscreen(fw);
	}
	{
		Window root;
		int x, y;
		unsigned int width, height, bw, depth;
		if (XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &bw, &depth) == 0)
		{
			if (ret_initial_map_command != nullptr && *ret_initial_map_command != nullptr)
			{
				free((char *)*ret_initial_map_command);
				*ret_initial_map_command = nullptr;
			}
			destroy_window(fw);
			return nullptr;
		}
	}
	return fw;
}
