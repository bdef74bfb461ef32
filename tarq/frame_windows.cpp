// Frame sub-windows: the frame, the parent that holds the client, title, buttons, sides and corners, with their attributes and stacking.
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include "PictureBase.h"
#include "stack.h"
#include "add_window.h"
#include "cursor.h"
#include "frame.h"
#include "frame_windows.h"
#include "geometry.h"
#include "screen.h"

namespace {

// Builds, updates and tears down the X windows that make up one client's frame. The frame window
// comes first because the parts are created inside it, and the parent that holds the client comes
// last, so that it ends on top. Windows are tied to their TarqWindow through TarqContext, and a
// save or delete of that context is paired with note_context_change. The change functions compare
// the window ids in fw->wins with the flags, None meaning no such window, and create or destroy
// what differs. Stacking is set either by the order of creation or explicitly by
// setup_frame_stacking, and the two orders must agree.
const long frame_event_mask =
	SubstructureRedirectMask | StructureNotifyMask | VisibilityChangeMask | EnterWindowMask | LeaveWindowMask;
const long decor_event_mask =
	OwnerGrabButtonMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
const long border_event_mask = ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;

// Before the cursor table is loaded this gives None, which X takes as "use the parent window's
// cursor", so windows can be created that early.
Cursor cursor_of(int crs)
{
	return Scr.TarqCursors != nullptr ? Scr.TarqCursors[crs] : None;
}

// A client with an alpha channel in its visual gets a frame of its own depth, visual and colormap.
bool has_alpha_visual(const TarqWindow *fw)
{
	// Reads the visual saved by keep_window_attr, so the client's attributes must be stored before
	// the frame is made. With no visual stored, the frame copies the root's.
	if (fw->attr_backup.visual == nullptr)
	{
		return false;
	}
	XRenderPictFormat *fmt = XRenderFindVisualFormat(dpy, fw->attr_backup.visual);
	// Only direct formats carry channel masks; an indexed format has no alpha mask to test.
	return fmt != nullptr && fmt->type == PictTypeDirect && fmt->direct.alphaMask > 0;
}

// Makes a 1x1 child of the frame in the manager's own visual and registers it; the layout code
// gives it its real place. The frame may have another depth, so valuemask must contain
// CWBorderPixel and CWColormap: X would otherwise copy the border and colormap from the parent and
// fail with BadMatch when they do not fit.
Window create_decor_window(TarqWindow *fw, int x, int y, unsigned long valuemask, XSetWindowAttributes *attr)
{
	Window w = XCreateWindow(dpy, fw->wins.frame, x, y, 1, 1, 0, (int)Pdepth, InputOutput, Pvisual, valuemask, attr);
	XSaveContext(dpy, w, TarqContext, (XPointer)fw);
	note_context_change(w);
	// A new window under a reused id has the gravity it was created with, not the one the engine gave the old.
	for (Window &known : fw->part_gravity.w)
	{
		if (known == w)
		{
			// Must happen before the caller notes the new part with frame_note_new_part, or that
			// fresh entry would be erased here. Border windows are not noted at all, since they
			// are created with a win gravity of their own.
			known = None;
		}
	}
	return w;
}

void setup_frame_window(TarqWindow *fw)
{
	XSetWindowAttributes attr;
	memset(&attr, 0, sizeof(attr));
	unsigned long mask = CWCursor | CWEventMask | CWSaveUnder | CWBackingStore | CWBackPixmap;
	attr.cursor = cursor_of(CRS_DEFAULT);
	attr.save_under = False;
	attr.backing_store = NotUseful;
	attr.background_pixmap = None;
	attr.event_mask = frame_event_mask;
	// These defaults take depth and visual from the root and hold unless the client has an alpha
	// visual.
	int depth = CopyFromParent;
	Visual *visual = CopyFromParent;
	if (has_alpha_visual(fw))
	{
		// X refuses a window whose depth differs from its parent's unless a border pixel and a
		// matching colormap are given. The background pixel is given too and takes precedence over
		// the None pixmap set above.
		mask |= CWColormap | CWBorderPixel | CWBackPixel;
		attr.colormap = fw->attr_backup.colormap;
		attr.border_pixel = ~0UL;
		attr.background_pixel = ~0UL;
		depth = fw->attr_backup.depth;
		visual = fw->attr_backup.visual;
	}
	const rectangle &g = fw->g.frame;
	// Zero width or height is a BadValue error in X, and a negative one would turn into a huge
	// unsigned number, so both are raised to 1.
	fw->wins.frame = XCreateWindow(dpy, Scr.Root, g.x, g.y, (unsigned)(g.width < 1 ? 1 : g.width),
		(unsigned)(g.height < 1 ? 1 : g.height), 0, depth, InputOutput, visual, mask, &attr);
	XSaveContext(dpy, fw->wins.frame, TarqContext, (XPointer)fw);
	note_context_change(fw->wins.frame);
	// The client shares the frame's context entry, so an event on either window leads to the same
	// TarqWindow.
	XSaveContext(dpy, fw->wins.client, TarqContext, (XPointer)fw);
	note_context_change(fw->wins.client);
}

void setup_parent_window(TarqWindow *fw)
{
	XSetWindowAttributes attr;
	memset(&attr, 0, sizeof(attr));
	attr.cursor = cursor_of(CRS_DEFAULT);
	attr.save_under = False;
	attr.backing_store = NotUseful;
	attr.background_pixmap = None;
	// Map, configure and restack requests for the client inside the parent come to the manager as
	// events instead of taking effect directly.
	attr.event_mask = SubstructureRedirectMask;
	size_borders b;
	get_window_borders(fw, &b);
	// The parent fills what the borders leave. A frame 200 wide with borders totalling 10 gives
	// 190; a frame 20 high with borders totalling 26 gives -6, which is raised to 1 at creation.
	int w = fw->g.frame.width - b.total_size.width;
	int h = fw->g.frame.height - b.total_size.height;
	// Depth and visual are copied from the frame, so an alpha client also gets an alpha parent.
	fw->wins.parent = XCreateWindow(dpy, fw->wins.frame, b.top_left.width, b.top_left.height,
		(unsigned)(w < 1 ? 1 : w), (unsigned)(h < 1 ? 1 : h), 0, CopyFromParent, InputOutput, CopyFromParent,
		CWCursor | CWEventMask | CWSaveUnder | CWBackingStore | CWBackPixmap, &attr);
	XSaveContext(dpy, fw->wins.parent, TarqContext, (XPointer)fw);
	note_context_change(fw->wins.parent);
	frame_note_new_part(fw, GRAVITY_SLOT_PARENT, fw->wins.parent);
}

} // namespace

// Adds its bits with |=, so the caller must start valuemask at 0 or at bits whose attributes it
// has filled in. Border pixel and colormap are included because create_decor_window needs them in
// a frame of another depth.
void get_default_window_attributes(TarqWindow *fw, unsigned long *valuemask, XSetWindowAttributes *attributes)
{
	(void)fw;
	*valuemask |= CWCursor | CWColormap | CWSaveUnder | CWBackingStore | CWBorderPixel | CWBackPixmap;
	attributes->background_pixmap = None;
	attributes->background_pixel = 0;
	attributes->backing_store = NotUseful;
	attributes->cursor = cursor_of(CRS_DEFAULT);
	attributes->save_under = False;
	attributes->border_pixel = 0;
	attributes->colormap = Pcmap;
}

// Asks the server for the client's attributes and stores them. On False the query failed, for
// instance because the client is gone, and attr_backup is unchanged.
Bool setup_window_attr(TarqWindow *fw, XWindowAttributes *ret_attr)
{
	if (!XGetWindowAttributes(dpy, fw->wins.client, ret_attr))
	{
		return False;
	}
	keep_window_attr(fw, ret_attr);
	return True;
}

// Serves callers that already hold the attributes, sparing a round trip. The stored visual, depth
// and colormap later decide the kind of frame, and the backing store value is what style 0 goes
// back to.
void keep_window_attr(TarqWindow *fw, const XWindowAttributes *attr)
{
	fw->attr_backup.backing_store = attr->backing_store;
	fw->attr_backup.border_width = attr->border_width;
	fw->attr_backup.depth = attr->depth;
	fw->attr_backup.bit_gravity = attr->bit_gravity;
	// The bit gravity just read is the client's own: it is in force now and nothing has been put
	// aside for restoring.
	fw->attr_backup.is_bit_gravity_stored = 0;
	fw->attr_backup.is_bit_gravity_current = 1;
	fw->attr_backup.visual = attr->visual;
	fw->attr_backup.colormap = attr->colormap;
}

// ---------------------------------------------------------------------------
// Title and buttons.

void setup_title_window(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes)
{
	// Works on a copy, because the caller passes the same attributes on to the button windows,
	// which want another cursor.
	XSetWindowAttributes attr = *pattributes;
	attr.event_mask = decor_event_mask;
	attr.cursor = cursor_of(CRS_TITLE);
	fw->wins.title = create_decor_window(fw, 0, 0, valuemask | CWEventMask | CWCursor, &attr);
	frame_note_new_part(fw, GRAVITY_SLOT_TITLE, fw->wins.title);
}

// With do_only_delete_context the window itself is left to X, which destroys it along with the
// frame. A second call does nothing, since the id is None by then.
void destroy_title_window(TarqWindow *fw, Bool do_only_delete_context)
{
	if (fw->wins.title == None)
	{
		return;
	}
	// The context is looked up by window id, so it has to go before the id is cleared.
	XDeleteContext(dpy, fw->wins.title, TarqContext);
	note_context_change(fw->wins.title);
	if (!do_only_delete_context)
	{
		XDestroyWindow(dpy, fw->wins.title);
	}
	fw->wins.title = None;
	XFlush(dpy);
}

// Only a mismatch between has_title and the window leads to action; an existing title that is
// still wanted is kept as it is.
void change_title_window(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes)
{
	if (fw->flags.has_title && fw->wins.title == None)
	{
		setup_title_window(fw, valuemask, pattributes);
	}
	else if (!fw->flags.has_title && fw->wins.title != None)
	{
		destroy_title_window(fw, False);
	}
}

// Brings the button windows in line with the bit mask buttons: missing ones are made, unwanted
// ones destroyed and the rest left alone, so it serves both first creation and later changes.
void setup_button_windows(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes, short buttons)
{
	XSetWindowAttributes attr = *pattributes;
	attr.event_mask = decor_event_mask;
	attr.cursor = cursor_of(CRS_SYS);
	bool was_destroyed = false;
	// Made bottom to top in the order the stacking of the frame's parts wants (see setup_frame_stacking):
	// the right buttons from the outermost in, then the left ones from the innermost out.
	static const int creation_order[10] = {1, 3, 5, 7, 9, 8, 6, 4, 2, 0};
	for (int i : creation_order)
	{
		// Even numbers are left buttons, odd ones right, and i / 2 is the place on that side.
		// Button 5 is a right button at place 2, so it needs bit 32 in buttons and at least 3
		// right buttons on the screen.
		int nr = (i % 2 == 0) ? Scr.nr_left_buttons : Scr.nr_right_buttons;
		bool is_wanted = (buttons & (1 << i)) && i / 2 < nr;
		// A reference, so creating or clearing w below updates fw->wins directly.
		Window &w = fw->wins.button_w[i];
		if (is_wanted && w == None)
		{
			w = create_decor_window(fw, 0, 0, valuemask | CWEventMask | CWCursor, &attr);
			frame_note_new_part(fw, GRAVITY_SLOT_BUTTONS + i, w);
		}
		else if (!is_wanted && w != None)
		{
			XDeleteContext(dpy, w, TarqContext);
			note_context_change(w);
			XDestroyWindow(dpy, w);
			w = None;
			was_destroyed = true;
		}
	}
	if (was_destroyed)
	{
		XFlush(dpy);
	}
}

// Clears the ids in both modes; do_only_delete_context merely skips the destroy request for
// windows that go with the frame.
void destroy_button_windows(TarqWindow *fw, Bool do_only_delete_context)
{
	bool had_any = false;
	for (Window &w : fw->wins.button_w)
	{
		if (w == None)
		{
			continue;
		}
		had_any = true;
		XDeleteContext(dpy, w, TarqContext);
		note_context_change(w);
		if (!do_only_delete_context)
		{
			XDestroyWindow(dpy, w);
		}
		w = None;
	}
	if (had_any)
	{
		XFlush(dpy);
	}
}

// Without a title the buttons are removed whatever the mask says, as they belong to the title bar.
void change_button_windows(TarqWindow *fw, unsigned long valuemask, XSetWindowAttributes *pattributes,
	short buttons)
{
	if (fw->flags.has_title)
	{
		setup_button_windows(fw, valuemask, pattributes, buttons);
	}
	else
	{
		destroy_button_windows(fw, False);
	}
}

// ---------------------------------------------------------------------------
// Border.

namespace {

// The cursors of corner and side i: the resize cursors when the border has handles.
Cursor corner_cursor(const TarqWindow *fw, int i)
{
	// The corner cursors must be numbered consecutively in the order of wins.corners, which
	// corner_gravity gives as top left, top right, bottom left, bottom right.
	return cursor_of(fw->flags.has_handles ? CRS_TOP_LEFT + i : CRS_DEFAULT);
}

Cursor side_cursor(const TarqWindow *fw, int i)
{
	return cursor_of(fw->flags.has_handles ? CRS_TOP + i : CRS_DEFAULT);
}

} // namespace

void setup_resize_handle_cursors(TarqWindow *fw)
{
	// Without a border there are no side or corner windows whose cursor could be set.
	if (fw->flags.common.has_no_border)
	{
		return;
	}
	XSetWindowAttributes attr;
	for (int i = 0; i < 4; i++)
	{
		attr.cursor = corner_cursor(fw, i);
		XChangeWindowAttributes(dpy, fw->wins.corners[i], CWCursor, &attr);
		attr.cursor = side_cursor(fw, i);
		XChangeWindowAttributes(dpy, fw->wins.sides[i], CWCursor, &attr);
	}
}

void setup_resize_handle_windows(TarqWindow *fw)
{
	if (fw->flags.common.has_no_border)
	{
		return;
	}
	static const int corner_gravity[4] = {NorthWestGravity, NorthEastGravity, SouthWestGravity, SouthEastGravity};
	// A side keeps its place at the frame edge while the frame is resized: one with NorthEast
	// follows the right edge, one with SouthWest the bottom, and the two with NorthWest stay put.
	static const int side_gravity[4] = {NorthWestGravity, NorthEastGravity, SouthWestGravity, NorthWestGravity};
	XSetWindowAttributes attr;
	memset(&attr, 0, sizeof(attr));
	unsigned long mask = CWColormap | CWEventMask | CWSaveUnder | CWBackingStore | CWWinGravity | CWBorderPixel;
	attr.colormap = Pcmap;
	attr.event_mask = border_event_mask;
	attr.save_under = False;
	attr.backing_store = NotUseful;
	attr.border_pixel = 0;
	// each window is made with its cursor; bottom to top as the frame's parts are stacked: the sides, last
	// first, below the corners, last first
	mask |= CWCursor;
	for (int i = 3; i >= 0; i--)
	{
		attr.win_gravity = side_gravity[i];
		attr.cursor = side_cursor(fw, i);
		// At (-1, -1) with size 1x1 the window lies just outside the frame's visible area until
		// the border layout places it.
		fw->wins.sides[i] = create_decor_window(fw, -1, -1, mask, &attr);
	}
	for (int i = 3; i >= 0; i--)
	{
		attr.win_gravity = corner_gravity[i];
		attr.cursor = corner_cursor(fw, i);
		fw->wins.corners[i] = create_decor_window(fw, -1, -1, mask, &attr);
	}
}

// Does not test for None, so the sides and corners must exist; callers check the border flag or
// sides[0] first.
void destroy_resize_handle_windows(TarqWindow *fw, Bool do_only_delete_context)
{
	for (int i = 0; i < 4; i++)
	{
		XDeleteContext(dpy, fw->wins.sides[i], TarqContext);
		note_context_change(fw->wins.sides[i]);
		XDeleteContext(dpy, fw->wins.corners[i], TarqContext);
		note_context_change(fw->wins.corners[i]);
		if (!do_only_delete_context)
		{
			XDestroyWindow(dpy, fw->wins.sides[i]);
			XDestroyWindow(dpy, fw->wins.corners[i]);
			// Clearing the ids lets change_resize_handle_windows see that the border windows are
			// gone and make new ones later.
			fw->wins.sides[i] = None;
			fw->wins.corners[i] = None;
		}
	}
	XFlush(dpy);
}

void change_resize_handle_windows(TarqWindow *fw)
{
	bool has_border = !fw->flags.common.has_no_border;
	// Sides and corners are made and destroyed together, so sides[0] stands for all of them.
	bool has_windows = fw->wins.sides[0] != None;
	if (has_border && !has_windows)
	{
		setup_resize_handle_windows(fw);
	}
	else if (has_border)
	{
		// The windows stay, but has_handles may have changed, and with it the choice between
		// resize and default cursors.
		setup_resize_handle_cursors(fw);
	}
	else if (has_windows)
	{
		destroy_resize_handle_windows(fw, False);
	}
}

// ---------------------------------------------------------------------------
// The whole tree.

void setup_frame_stacking(TarqWindow *fw)
{
	// Room for the fullest case: parent, 10 buttons, title, 4 corners and 4 sides make exactly 20.
	// A further kind of part needs a larger array.
	Window w[20];
	int n = 0;
	// Skips parts that do not exist, since None in the list would make XRestackWindows fail with
	// BadWindow.
	auto add = [&](Window win) {
		if (win != None)
		{
			w[n++] = win;
		}
	};
	// An unshaded parent lies on top of the other parts; a shaded one is added at the end instead,
	// putting it below them.
	if (!fw->flags.is_window_shaded)
	{
		add(fw->wins.parent);
	}
	if (fw->flags.has_title)
	{
		// Left buttons go from the outermost in and right ones from the innermost out, giving 0 2
		// 4 6 8 9 7 5 3 1, the reverse of creation_order. All lie above the title, which would
		// otherwise cover them.
		for (int i = 0; i < 10; i += 2)
		{
			add(fw->wins.button_w[i]);
		}
		for (int i = 9; i >= 1; i -= 2)
		{
			add(fw->wins.button_w[i]);
		}
		add(fw->wins.title);
	}
	for (Window c : fw->wins.corners)
	{
		add(c);
	}
	for (Window s : fw->wins.sides)
	{
		add(s);
	}
	if (fw->flags.is_window_shaded)
	{
		add(fw->wins.parent);
	}
	if (n > 0)
	{
		// The list runs from top to bottom. The first window keeps its position relative to
		// siblings outside the list, and the others are placed beneath it in turn.
		XRestackWindows(dpy, w, n);
	}
}

// With setup_frame_and_parent false, the frame and parent must already exist and only the
// decorations are made.
void setup_auxiliary_windows(TarqWindow *fw, Bool setup_frame_and_parent, short buttons)
{
	unsigned long valuemask = 0;
	XSetWindowAttributes attributes;
	memset(&attributes, 0, sizeof(attributes));
	get_default_window_attributes(fw, &valuemask, &attributes);
	if (setup_frame_and_parent)
	{
		// Has to run before any decoration is made, since create_decor_window uses wins.frame as
		// the parent.
		setup_frame_window(fw);
	}
	// A new window goes on top of its siblings: the parts are made bottom to top in the order of
	// setup_frame_stacking, the parent last, so that a new unshaded frame needs no restacking.
	setup_resize_handle_windows(fw);
	if (fw->flags.has_title)
	{
		setup_title_window(fw, valuemask, &attributes);
		setup_button_windows(fw, valuemask, &attributes, buttons);
	}
	if (setup_frame_and_parent)
	{
		setup_parent_window(fw);
	}
	// Decorations added to an existing frame land above the old parent, and a shaded parent
	// belongs at the bottom though it was made last; both cases need the explicit order.
	if (!setup_frame_and_parent || fw->flags.is_window_shaded)
	{
		setup_frame_stacking(fw);
	}
	// Maps the direct children only, so neither the frame itself nor the client inside the parent
	// is mapped here.
	XMapSubwindows(dpy, fw->wins.frame);
}

// Adapts an existing frame after its flags or button mask changed, leaving the frame and parent
// windows in place.
void change_auxiliary_windows(TarqWindow *fw, short buttons)
{
	unsigned long valuemask = 0;
	XSetWindowAttributes attributes;
	memset(&attributes, 0, sizeof(attributes));
	get_default_window_attributes(fw, &valuemask, &attributes);
	change_title_window(fw, valuemask, &attributes);
	change_button_windows(fw, valuemask, &attributes, buttons);
	change_resize_handle_windows(fw);
	// Parts just created sit on top of the parent and of older parts, so the order is set before
	// they are mapped and become visible.
	setup_frame_stacking(fw);
	XMapSubwindows(dpy, fw->wins.frame);
}

void destroy_auxiliary_windows(TarqWindow *fw, Bool destroy_frame_and_parent)
{
	if (destroy_frame_and_parent)
	{
		XDeleteContext(dpy, fw->wins.frame, TarqContext);
		note_context_change(fw->wins.frame);
		XDeleteContext(dpy, fw->wins.parent, TarqContext);
		note_context_change(fw->wins.parent);
		delete_client_context(fw);
		// Destroying the frame makes X destroy its subwindows too, so the calls below need only
		// delete contexts. A client still inside the parent would be destroyed with them.
		XDestroyWindow(dpy, fw->wins.frame);
	}
	if (fw->flags.has_title)
	{
		destroy_title_window(fw, True);
		destroy_button_windows(fw, True);
	}
	if (!fw->flags.common.has_no_border)
	{
		destroy_resize_handle_windows(fw, True);
	}
}

void setup_frame_attributes(TarqWindow *fw, window_style *pstyle)
{
	frame_apply_style_attributes(fw, pstyle->flags.use_backing_store, pstyle->flags.use_parent_relative,
		pstyle->flags.do_save_under);
}

void frame_apply_style_attributes(TarqWindow *fw, int use_backing_store, Bool use_parent_relative, Bool do_save_under)
{
	XSetWindowAttributes attr;
	memset(&attr, 0, sizeof(attr));
	// 0 gives the client's own setting as saved by keep_window_attr, 1 the screen's setting, and
	// other values turn backing store off. The saved value makes it possible to return to 0 after
	// another style was applied.
	switch (use_backing_store)
	{
	case 0:
		attr.backing_store = fw->attr_backup.backing_store;
		break;
	case 1:
		attr.backing_store = Scr.use_backing_store;
		break;
	default:
		attr.backing_store = NotUseful;
		break;
	}
	attr.background_pixmap = use_parent_relative ? ParentRelative : None;
	// Both the style and the screen setting must allow save-under.
	attr.save_under = (do_save_under && Scr.flags.do_save_under) ? True : False;
	// The client gets the backing store setting only; its background is its own affair, so
	// CWBackPixmap is left out of the mask.
	XChangeWindowAttributes(dpy, fw->wins.client, CWBackingStore, &attr);
	XChangeWindowAttributes(dpy, fw->wins.parent, CWBackPixmap | CWBackingStore, &attr);
	// Save-under goes to the frame alone, because the frame is the window on the root that covers
	// other windows.
	XChangeWindowAttributes(dpy, fw->wins.frame, CWBackPixmap | CWBackingStore | CWSaveUnder, &attr);
}
