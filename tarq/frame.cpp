// The frame engine: moves and resizes a frame with its sub-windows step by step, lays out title and border, maps window ids to parts, shapes frames.
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "Bindings.h"
#include "Colorset.h"
#include "Grab.h"
#include "PropertyBatch.h"
#include "TEvent.h"
#include "XUtil.h"
#include "borders.h"
#include "cursor.h"
#include "focus.h"
#include "frame.h"
#include "geometry.h"
#include "misc.h"
#include "module_packets.h"
#include "screen.h"
#include "placement_memory.h"

namespace {

// The pointer grab held during a change of more than one step.
const int GRAB_FREEZE_CURSOR = 7;

// The four windows that cover the strips of a frame about to change: top, left, bottom, right.
struct
{
	// The window the four are children of right now: the root after frame_init, a frame during a
	// change that needs covering, and the scratch window Scr.NoFocusWin after it.
	// frame_destroyed_frame compares against it, so each reparenting must update it.
	Window parent;
	// Kept in stacking order, w[0] on top and w[3] lowest. frame_move_resize_step depends on that
	// when it puts the client's parent window right below w[3].
	Window w[4];
} hide_wins;

} // namespace

// The state of one frame change, made by frame_create_move_resize_args, used by frame_move_resize
// and deleted by frame_free_move_resize_args. start_g, end_g and delta_g describe the whole
// change. The current_ and curr_ fields hold what the last step left, and the next_ fields what
// the running step aims at; the loop in frame_move_resize copies the second set to the first after
// each step.
struct mr_args_internal
{
	int mode;
	frame_decor_gravities_type grav;
	size_borders b_g;
	size_borders b_no_title_g;
	rectangle curr_sidebar_g;
	rectangle start_g;
	rectangle end_g;
	rectangle delta_g;
	rectangle current_g;
	rectangle client_g;
	// Number of steps, at least 1 as frame_count_anim_steps returns it. It is the divisor in
	// frame_mrs_prepare_vars, so it must not become 0.
	int anim_steps;
	// The client window if it had the focus when the change was created, else None. It decides how
	// decorations are drawn during the change and where the focus goes at the end.
	Window w_with_focus;
	int current_step;
	int curr_titlebar_compression;
	direction_t shade_dir;
	unsigned trans_parts;
	struct
	{
		unsigned do_force : 1;
		unsigned do_not_configure_client : 1;
		unsigned do_not_draw : 1;
		unsigned do_restore_gravity : 1;
		unsigned do_set_bit_gravity : 1;
		unsigned do_update_shape : 1;
		// The window's has_handles flag from before the change. Lazy shading clears that flag for
		// the length of the animation, and the flag is put back from here.
		unsigned had_handles : 1;
		unsigned is_lazy_shading : 1;
		unsigned is_setup : 1;
		unsigned is_shading : 1;
		unsigned was_moved : 1;
		unsigned uses_hide_windows : 1;
		unsigned places_every_part : 1;
	} flags;
	int next_titlebar_compression;
	rectangle next_sidebar_g;
	rectangle next_g;
	rectangle dstep_g;
	size_rect parent_s;
	// Pixels added to bring the parent's width up to 1, the least X accepts. With a frame 10 wide
	// and borders of 12 in total the room is -2, so the offset is 3 and the parent is 1 wide. It
	// is 0 while there is room.
	int minimal_w_offset;
	int minimal_h_offset;
	struct
	{
		unsigned do_hide_parent : 1;
		unsigned do_unhide_parent : 1;
		unsigned is_hidden : 1;
		unsigned was_hidden : 1;
	} step_flags;
};

// ---------------------------------------------------------------------------
// Hide windows.

void frame_reparent_hide_windows(Window w)
{
	hide_wins.parent = w;
	for (Window hw : hide_wins.w)
	{
		XReparentWindow(dpy, hw, w, -1, -1);
	}
	// XRestackWindows leaves the first window where it is and puts the others below it in turn.
	// Raising w[0] first therefore brings all four above the other children of w.
	XRaiseWindow(dpy, hide_wins.w[0]);
	XRestackWindows(dpy, hide_wins.w, 4);
}

// Creates the four hide windows as unmapped children of the root. It runs again when a destroyed
// frame took them along, so the ids in hide_wins can change while the program runs.
void frame_init(void)
{
	XSetWindowAttributes xswa;
	memset(&xswa, 0, sizeof(xswa));
	// With no background the server paints nothing when a strip is mapped, so the old picture
	// stays visible on it while the parts beneath are rearranged.
	xswa.background_pixmap = None;
	// UnmapGravity makes the server unmap the strips when their parent changes size. Resizing the
	// frame at the end of a step so uncovers the new arrangement without a separate unmap request,
	// and the next step must map them again.
	xswa.win_gravity = UnmapGravity;
	xswa.backing_store = NotUseful;
	xswa.override_redirect = True;
	xswa.save_under = False;
	hide_wins.parent = Scr.Root;
	for (Window &w : hide_wins.w)
	{
		w = XCreateWindow(dpy, Scr.Root, -1, -1, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
			CWBackPixmap | CWWinGravity | CWBackingStore | CWOverrideRedirect | CWSaveUnder, &xswa);
		if (w == None)
		{
			tarq_msg(ERR, "frame_init", "Could not create internal windows. Exiting");
			MyXUngrabServer(dpy);
			exit(1);
		}
	}
}

// To be told of each frame that is destroyed: X destroys children with their parent, and later
// changes would otherwise use ids that no longer exist.
void frame_destroyed_frame(Window frame_w)
{
	if (hide_wins.parent == frame_w)
	{
		// The hide windows died with the frame that held them.
		frame_init();
	}
}

int is_frame_hide_window(Window w)
{
	// Without this test None would match the array while it is still zero, before frame_init has
	// filled it.
	if (w == None)
	{
		return 0;
	}
	for (Window h : hide_wins.w)
	{
		if (w == h)
		{
			return 1;
		}
	}
	return 0;
}

// ---------------------------------------------------------------------------
// Layout.

namespace {

bool is_title_vertical(const TarqWindow *fw)
{
	return fw->flags.common.title_dir == DIR_E || fw->flags.common.title_dir == DIR_W;
}

// For these rotations the two button groups change ends: the odd-numbered buttons come first along
// the bar and the even-numbered ones last. The layout and the gravities must both ask here, or
// buttons would be carried to the wrong end on a resize.
bool is_title_reverted(const TarqWindow *fw)
{
	return fw->title_text_rotation == ROTATION_180 || fw->title_text_rotation == ROTATION_270;
}

// The place for a part that has no room. X refuses a width or height of 0, so such a part becomes
// a single pixel just outside the top left corner of the frame, where it is clipped away.
const rectangle no_room = {-1, -1, 1, 1};

} // namespace

// Computes the rectangles of title and buttons for a frame of size frame_g. With diff_g, the size
// change about to happen, parts held by the right or bottom edge are given where they must be
// before the frame is resized, so that their gravity carries them to the final place. Without a
// title nothing is written to title_layout. The call also stores the new title length in the
// window.
void frame_get_titlebar_dimensions(TarqWindow *fw, const rectangle *frame_g, const rectangle *diff_g,
	frame_title_layout_t *title_layout)
{
	if (!fw->flags.has_title)
	{
		return;
	}
	size_borders b;
	get_window_borders_no_title(fw, &b);
	bool vertical = is_title_vertical(fw);
	int tb_length = vertical ? frame_g->height - b.total_size.height : frame_g->width - b.total_size.width;
	int tb_thick = fw->title_thickness;
	int n = fw->nr_left_buttons + fw->nr_right_buttons;
	int n_big = 0;
	int bl = tb_thick;
	int tl = tb_length - n * bl;
	if (n > 0 && tl < 10)
	{
		// Shrink all buttons evenly so that they and a 10-pixel title fill the bar exactly.
		int p = (10 - tl) / n;
		// Example: 5 buttons 20 thick in a bar of 88 leave tl at -12. p is 22 / 5 = 4, so bl
		// becomes 16 and tl 8. The title still lacks 2 pixels, which two buttons give up: n_big is
		// 3, and 3 * 16 + 2 * 15 + 10 = 88.
		bl -= p;
		tl += n * p;
		n_big = n - (10 - tl);
		tl = 10;
	}
	if (bl < 2)
	{
		// Buttons of 1 pixel or less are dropped altogether and the title gets the whole bar. A
		// zero n_big is needed as well: it goes negative with the first button placed and so does
		// not trigger the decrement of bl.
		n = n_big = bl = 0;
		tl = tb_length;
	}
	if (tl < 0)
	{
		tl = 0;
	}
	// A side effect that depends on the order of calls: the length of the layout computed last is
	// the one that stays in the window.
	fw->title_length = (short)tl;

	int x = b.top_left.width;
	int y = b.top_left.height;
	switch (fw->flags.common.title_dir)
	{
	case DIR_S:
		// Example: a frame growing from 100 to 120 high, with a bottom border of 5 and a title of
		// 18, gives 120 - 5 - 18 - 20 = 77. That is the right place in the frame still 100 high,
		// and the south gravity then moves the title by 20 to 97.
		y = frame_g->height - b.bottom_right.height - tb_thick - (diff_g != nullptr ? diff_g->height : 0);
		break;
	case DIR_E:
		x = frame_g->width - b.bottom_right.width - tb_thick - (diff_g != nullptr ? diff_g->width : 0);
		break;
	default:
		break;
	}
	// The size change along the bar only. It concerns the button group at the far end, since the
	// group at the near end and the title start from an edge that keeps its place in the frame.
	int sub = diff_g == nullptr ? 0 : vertical ? diff_g->height : diff_g->width;
	// Points to the coordinate that advances along the bar, y for a vertical title and x
	// otherwise. place_buttons moves it on, so the first group, the title and the second group
	// have to be laid out in that order.
	int *run = vertical ? &y : &x;
	title_layout->title_g = no_room;
	for (rectangle &r : title_layout->button_g)
	{
		r = no_room;
	}
	auto place_buttons = [&](const int *order, int shift) {
		for (int k = 0; k < 5; k++)
		{
			int i = order[k];
			if (fw->wins.button_w[i] == None)
			{
				continue;
			}
			if (bl > 0)
			{
				title_layout->button_g[i] = vertical ? rectangle{x, y, tb_thick, bl} : rectangle{x, y, bl, tb_thick};
			}
			else
			{
				// placed before the frame's change like the buttons with room: the gravity that carries
				// them to the new edge takes it to (-1, -1)
				(vertical ? title_layout->button_g[i].y : title_layout->button_g[i].x) -= shift;
			}
			*run += bl;
			n_big--;
			// The first n_big buttons placed keep the larger size and the ones after them are one
			// pixel smaller. When no shrinking took place n_big starts at 0, becomes negative at
			// once, and all buttons keep the same size.
			if (n_big == 0)
			{
				bl--;
			}
		}
	};
	// Even indexes form one group and odd ones the other, with 0 and 1 at the outer ends of the
	// bar. The group at the far end is therefore placed from its highest index down, so that its
	// outermost button comes last.
	static const int left_order[5] = {0, 2, 4, 6, 8};
	static const int right_up_order[5] = {1, 3, 5, 7, 9};
	static const int right_order[5] = {9, 7, 5, 3, 1};
	static const int left_down_order[5] = {8, 6, 4, 2, 0};
	bool reverted = is_title_reverted(fw);
	place_buttons(reverted ? right_up_order : left_order, 0);
	if (tl > 0)
	{
		title_layout->title_g = vertical ? rectangle{x, y, tb_thick, tl} : rectangle{x, y, tl, tb_thick};
	}
	*run += tl;
	*run -= sub;
	// The far group starts sub pixels before its final place, because the change of the frame's
	// size will carry it by that amount.
	place_buttons(reverted ? left_down_order : right_order, sub);
}

// The bar as one rectangle, without splitting it into parts. Unlike frame_get_titlebar_dimensions
// it leaves the window's title length alone, and the caller passes borders that do not include the
// title. Without a title ret_titlebar_g is not written.
void frame_get_titlebar_dimensions_only(TarqWindow *fw, const rectangle *frame_g, const size_borders *bs,
	rectangle *ret_titlebar_g)
{
	if (!fw->flags.has_title)
	{
		return;
	}
	int t = fw->title_thickness;
	const size_borders &b = *bs;
	switch (fw->flags.common.title_dir)
	{
	case DIR_S:
		*ret_titlebar_g = {b.top_left.width, frame_g->height - b.bottom_right.height - t,
			frame_g->width - b.total_size.width, t};
		break;
	case DIR_W:
		*ret_titlebar_g = {b.top_left.width, b.top_left.height, t, frame_g->height - b.total_size.height};
		break;
	case DIR_E:
		*ret_titlebar_g = {frame_g->width - t - b.bottom_right.width, b.top_left.height, t,
			frame_g->height - b.total_size.height};
		break;
	default:
		*ret_titlebar_g = {b.top_left.width, b.top_left.height, frame_g->width - b.total_size.width, t};
		break;
	}
}

// How many pixels the bar lacks for full-size buttons and a 10-pixel title, 0 when they fit. With
// 5 buttons of 20 the need is 110, so 88 pixels of space give 22. Steps compare this value with
// the previous one to see whether the button sizes change.
int frame_get_titlebar_compression(TarqWindow *fw, const rectangle *frame_g)
{
	if (!fw->flags.has_title)
	{
		return 0;
	}
	size_borders b;
	get_window_borders(fw, &b);
	int space = is_title_vertical(fw) ? frame_g->height - b.total_size.height : frame_g->width - b.total_size.width;
	int need = (fw->nr_left_buttons + fw->nr_right_buttons) * fw->title_thickness + 10;
	return space < need ? need - space : 0;
}

void frame_get_sidebar_geometry(TarqWindow *fw, const struct DecorFaceStyle *borderstyle, const rectangle *frame_g,
	rectangle *ret_g, int *ret_has_x_marks, int *ret_has_y_marks)
{
	*ret_g = {0, 0, 0, 0};
	*ret_has_x_marks = 0;
	*ret_has_y_marks = 0;
	if (fw->flags.common.has_no_border)
	{
		return;
	}
	if (fw->flags.has_handles)
	{
		// Without a style the marks follow what was last drawn, as recorded in parts_drawn; with
		// one they follow the style.
		if (borderstyle == nullptr)
		{
			*ret_has_x_marks = (fw->decor_state.parts_drawn & PART_X_HANDLES) != 0;
			*ret_has_y_marks = (fw->decor_state.parts_drawn & PART_Y_HANDLES) != 0;
		}
		else if (!borderstyle->flags.has_hidden_handles)
		{
			*ret_has_x_marks = 1;
			*ret_has_y_marks = 1;
		}
	}
	ret_g->x = fw->corner_width;
	ret_g->y = fw->corner_width;
	// Below two corners plus 4 pixels each corner takes a third of the frame instead. With corners
	// of 16 the limit is 36, and a frame 30 wide gets corners of 10 with 10 between them.
	int min_len = 2 * fw->corner_width + 4;
	if (frame_g->width < min_len)
	{
		ret_g->x = frame_g->width / 3;
		*ret_has_y_marks = 0;
	}
	if (frame_g->height < min_len)
	{
		ret_g->y = frame_g->height / 3;
		*ret_has_x_marks = 0;
	}
	size_borders b;
	get_window_borders_no_title(fw, &b);
	// A corner is at least as large as the border is thick. On a tiny frame this can make the side
	// between the corners negative: 12 wide with a border of 7 gives 12 - 14 = -2. Callers must
	// expect that, and border_part_rectangle turns such a part into no_room.
	if (ret_g->x < b.top_left.width)
	{
		ret_g->x = b.top_left.width;
	}
	if (ret_g->y < b.top_left.height)
	{
		ret_g->y = b.top_left.height;
	}
	ret_g->width = frame_g->width - 2 * ret_g->x;
	ret_g->height = frame_g->height - 2 * ret_g->y;
}

// True as soon as either direction has no pixel left for the client. With borders of 10 in total,
// a frame 10 wide hides the parent and one 11 wide does not.
int frame_is_parent_hidden(TarqWindow *fw, const rectangle *frame_g)
{
	size_borders b;
	get_window_borders(fw, &b);
	return !(b.total_size.width < frame_g->width && b.total_size.height < frame_g->height);
}

// Places the title and, if asked for, the buttons. diff_g has the meaning it has for the layout.
// old_g, when given, is the frame before the change and lets parts that gravity alone brings to
// the right place be skipped; with a null old_g every requested part is configured.
void frame_setup_titlebar(TarqWindow *fw, const rectangle *frame_g, int setup_parts, const rectangle *diff_g,
	const rectangle *old_g)
{
	if (!fw->flags.has_title)
	{
		return;
	}
	// Where the parts are now (before the new layout, which also sets the title length).
	frame_title_layout_t old_layout;
	if (old_g != nullptr)
	{
		frame_get_titlebar_dimensions(fw, old_g, nullptr, &old_layout);
	}
	frame_title_layout_t layout;
	frame_get_titlebar_dimensions(fw, frame_g, diff_g, &layout);
	// A part without room keeps its place only while the frame keeps its size: a right or bottom button's
	// gravity carries it along with the frame's edge otherwise.
	const bool is_size_kept = old_g != nullptr && old_g->width == frame_g->width && old_g->height == frame_g->height;
	// Both rectangles are in the coordinates of the frame before its resize: the new one had
	// diff_g taken off, the old one was computed without it. Equal rectangles so mean that the
	// part needs no request at all. old_layout is filled only with an old_g, hence that test comes
	// first.
	auto is_in_place = [&](const rectangle &r, const rectangle &old_r) {
		return old_g != nullptr && tarqrect_rectangles_equal(&r, &old_r) &&
			(is_size_kept || !tarqrect_rectangles_equal(&r, &no_room));
	};
	if (setup_parts & PART_BUTTONS)
	{
		for (int i = 0; i < 10; i++)
		{
			Window w = fw->wins.button_w[i];
			const rectangle &r = layout.button_g[i];
			if (w != None && !is_in_place(r, old_layout.button_g[i]))
			{
				XMoveResizeWindow(dpy, w, r.x, r.y, (unsigned)r.width, (unsigned)r.height);
			}
		}
	}
	const rectangle &r = layout.title_g;
	if ((setup_parts & PART_TITLE) && fw->wins.title != None && !is_in_place(r, old_layout.title_g))
	{
		XMoveResizeWindow(dpy, fw->wins.title, r.x, r.y, (unsigned)r.width, (unsigned)r.height);
	}
}

namespace {

// The rectangle of a border part for frame_g, (-1, -1, 1, 1) when it has no room.
void border_part_rectangle(TarqWindow *fw, window_parts part, const rectangle *sidebar_g, rectangle *ret_g,
	Window *ret_w)
{
	border_get_part_geometry(fw, part, sidebar_g, ret_g, ret_w);
	// The geometry can come out empty or negative on small frames, and such a size must not reach
	// XMoveResizeWindow.
	if (ret_g->width < 1 || ret_g->height < 1)
	{
		*ret_g = no_room;
	}
}

} // namespace

void frame_setup_border(TarqWindow *fw, const rectangle *frame_g, int setup_parts, const rectangle *diff_g,
	const rectangle *old_g)
{
	if (fw->flags.common.has_no_border)
	{
		return;
	}
	rectangle sidebar_g;
	rectangle old_sidebar_g;
	int dummy_x, dummy_y;
	frame_get_sidebar_geometry(fw, nullptr, frame_g, &sidebar_g, &dummy_x, &dummy_y);
	if (old_g != nullptr)
	{
		frame_get_sidebar_geometry(fw, nullptr, old_g, &old_sidebar_g, &dummy_x, &dummy_y);
	}
	// Walks through the border parts one bit at a time, so it relies on N having the lowest bit of
	// them and SE the highest.
	for (int part = PART_BORDER_N; part <= PART_BORDER_SE; part <<= 1)
	{
		if (!(setup_parts & part))
		{
			continue;
		}
		rectangle r;
		Window w;
		border_part_rectangle(fw, (window_parts)part, &sidebar_g, &r, &w);
		if (diff_g != nullptr)
		{
			// Parts at the right edge are set back by the growth in width and those at the bottom
			// by the growth in height; the south-east corner gets both. Parts at the top left need
			// no correction.
			if (part & (PART_BORDER_NE | PART_BORDER_E | PART_BORDER_SE))
			{
				r.x -= diff_g->width;
			}
			if (part & (PART_BORDER_SW | PART_BORDER_S | PART_BORDER_SE))
			{
				r.y -= diff_g->height;
			}
		}
		if (old_g != nullptr)
		{
			// The frame's change of size moves the part by its gravity just as far as diff_g was taken off.
			rectangle old_r;
			Window dummy_w;
			border_part_rectangle(fw, (window_parts)part, &old_sidebar_g, &old_r, &dummy_w);
			if (tarqrect_rectangles_equal(&r, &old_r))
			{
				continue;
			}
		}
		if (w != None)
		{
			XMoveResizeWindow(dpy, w, r.x, r.y, (unsigned)r.width, (unsigned)r.height);
		}
	}
}

// ---------------------------------------------------------------------------
// Gravities.

void frame_get_resize_decor_gravities(frame_decor_gravities_type *ret_grav, int title_dir, int mode,
	const rectangle *delta_g)
{
	// The two axes are worked out separately and combined at the end. Along the bar the title and
	// left buttons keep to the near edge and the right buttons to the far one; across the bar all
	// of them keep to the side the title is on. A title at the bottom thus gives its right buttons
	// south-east.
	int dir_x, dir_y;
	gravity_split_xy_dir(&dir_x, &dir_y, title_dir);
	struct Axis
	{
		int neg, pos, title_side;
		bool moves;
		int decor, title, lbutton, rbutton, client;
	} ax[2] = {
		{WestGravity, EastGravity, dir_x == DIR_E ? EastGravity : dir_x == DIR_W ? WestGravity : 0,
			delta_g->x != 0, 0, 0, 0, 0, 0},
		{NorthGravity, SouthGravity, dir_y == DIR_S ? SouthGravity : dir_y == DIR_N ? NorthGravity : 0,
			delta_g->y != 0, 0, 0, 0, 0, 0},
	};
	for (Axis &a : ax)
	{
		if (a.title_side != 0)
		{
			a.decor = a.title = a.lbutton = a.rbutton = a.title_side;
		}
		else
		{
			a.decor = a.title = a.lbutton = a.neg;
			a.rbutton = a.pos;
		}
		switch (mode)
		{
		// When shrinking, the client is tied to the edge that does not move, so its content stands
		// still on the screen while the frame closes over it.
		case FRAME_MR_SHRINK:
			a.client = a.moves ? a.pos : a.neg;
			break;
		// When scrolling, the client is tied to the edge that moves and travels with it. If the
		// top stays and the height falls, the client keeps to the bottom edge and slides out under
		// the title.
		case FRAME_MR_SCROLL:
			a.client = a.moves ? a.neg : a.pos;
			break;
		default:
			a.client = a.neg;
			break;
		}
	}
	ret_grav->decor_grav = gravity_combine_xy_grav(ax[0].decor, ax[1].decor);
	ret_grav->title_grav = gravity_combine_xy_grav(ax[0].title, ax[1].title);
	ret_grav->lbutton_grav = gravity_combine_xy_grav(ax[0].lbutton, ax[1].lbutton);
	ret_grav->rbutton_grav = gravity_combine_xy_grav(ax[0].rbutton, ax[1].rbutton);
	ret_grav->parent_grav = gravity_combine_xy_grav(ax[0].client, ax[1].client);
	ret_grav->client_grav = ret_grav->parent_grav;
}

namespace {

void set_win_gravity(Window w, int grav)
{
	XSetWindowAttributes xswa;
	xswa.win_gravity = grav;
	XChangeWindowAttributes(dpy, w, CWWinGravity, &xswa);
}

// Sets the win gravity of one of tarq's own sub-windows of the frame, unless it has that one already: no one
// else changes it, and most frame changes want the gravities of the last one.
void set_part_gravity(TarqWindow *fw, int slot, Window w, int grav)
{
	// The window id is compared as well as the gravity, because a slot may meanwhile belong to
	// another window, about which the recorded gravity says nothing.
	if (fw->part_gravity.w[slot] == w && fw->part_gravity.grav[slot] == grav)
	{
		return;
	}
	set_win_gravity(w, grav);
	fw->part_gravity.w[slot] = w;
	fw->part_gravity.grav[slot] = grav;
}

} // namespace

// To be called for a newly created sub-window. NorthWestGravity is what X gives a window created
// without a win gravity, so the record then agrees with the server and set_part_gravity can skip
// requests correctly.
void frame_note_new_part(TarqWindow *fw, int slot, Window w)
{
	fw->part_gravity.w[slot] = w;
	fw->part_gravity.grav[slot] = NorthWestGravity;
}

// Applies a set of gravities to the client, its parent, the title and the buttons. The last
// argument concerns the client's bit gravity: 1 saves it and sets tarq's, 2 puts the saved one
// back, and any other value leaves it alone. The client's gravity is sent each time, since the
// client may change its own attributes; the other windows go through set_part_gravity.
void frame_set_decor_gravities(TarqWindow *fw, const frame_decor_gravities_type *grav,
	int do_set1_restore2_bit_gravity)
{
	XSetWindowAttributes xswa;
	unsigned long mask = CWWinGravity;
	xswa.win_gravity = grav->client_grav;
	if (do_set1_restore2_bit_gravity == 1)
	{
		// The client is asked only when no value is held. While is_bit_gravity_stored is set the
		// client carries tarq's value, and reading it again would overwrite the saved one.
		if (!fw->attr_backup.is_bit_gravity_stored && !fw->attr_backup.is_bit_gravity_current)
		{
			XWindowAttributes xwa;
			if (TGetWindowAttributes(dpy, fw->wins.client, &xwa))
			{
				fw->attr_backup.bit_gravity = xwa.bit_gravity;
			}
		}
		fw->attr_backup.is_bit_gravity_stored = 1;
		fw->attr_backup.is_bit_gravity_current = 0;
		mask |= CWBitGravity;
		xswa.bit_gravity = grav->client_grav;
	}
	else if (do_set1_restore2_bit_gravity == 2 && fw->attr_backup.is_bit_gravity_stored)
	{
		fw->attr_backup.is_bit_gravity_stored = 0;
		mask |= CWBitGravity;
		xswa.bit_gravity = fw->attr_backup.bit_gravity;
	}
	XChangeWindowAttributes(dpy, fw->wins.client, mask, &xswa);
	set_part_gravity(fw, GRAVITY_SLOT_PARENT, fw->wins.parent, grav->parent_grav);
	if (!fw->flags.has_title)
	{
		return;
	}
	if (fw->wins.title != None)
	{
		set_part_gravity(fw, GRAVITY_SLOT_TITLE, fw->wins.title, grav->title_grav);
	}
	bool reverted = is_title_reverted(fw);
	for (int i = 0; i < 10; i++)
	{
		if (fw->wins.button_w[i] == None)
		{
			continue;
		}
		// Must agree with the order used for the layout. On a reverted title button 0 lies at the
		// far end, so it needs the right-hand gravity to follow that edge.
		bool is_left = (i % 2 == 0) != reverted;
		set_part_gravity(fw, GRAVITY_SLOT_BUTTONS + i, fw->wins.button_w[i],
			is_left ? grav->lbutton_grav : grav->rbutton_grav);
	}
}

// Puts back the window gravity from the hints and, if one was saved, the bit gravity. Clearing the
// stored mark makes a second call harmless and lets the next change save a fresh value.
void frame_restore_client_gravities(TarqWindow *fw)
{
	XSetWindowAttributes xswa;
	unsigned long mask = CWWinGravity;
	xswa.win_gravity = fw->hints.win_gravity;
	if (fw->attr_backup.is_bit_gravity_stored)
	{
		fw->attr_backup.is_bit_gravity_stored = 0;
		mask |= CWBitGravity;
		xswa.bit_gravity = fw->attr_backup.bit_gravity;
	}
	XChangeWindowAttributes(dpy, fw->wins.client, mask, &xswa);
}

// ---------------------------------------------------------------------------
// The engine.

namespace {

rectangle rect_diff(const rectangle &a, const rectangle &b)
{
	return {a.x - b.x, a.y - b.y, a.width - b.width, a.height - b.height};
}

// Whether decorations are drawn once for a whole shading animation.
bool is_lazy_shading(TarqWindow *fw, const mr_args_internal *mra)
{
	// With one or two steps the decorations are drawn at each step in any case. The caller must
	// have set is_shading and anim_steps before asking.
	if (!mra->flags.is_shading || mra->anim_steps <= 2)
	{
		return false;
	}
	const DecorFace *df = border_get_border_style(fw, fw == Scr.Hilite ? 1 : 0);
	bool has_handles = fw->flags.has_handles && !df->style.flags.has_hidden_handles;
	// The number counts only for a colorset face. The range test has to come before the array
	// access.
	int cs = df->u.acs.cs;
	bool has_tiled_border = df->style.face_type == TiledPixmapButton ||
		(df->style.face_type == ColorsetButton && cs >= 0 && cs < nColorsets && Colorset[cs].pixmap != None &&
			Colorset[cs].pixmap != ParentRelative);
	bool using_border_style = fw->flags.has_title && has_tiled_border &&
		border_is_using_border_style(fw, fw == Scr.Hilite ? 1 : 0);
	// Setting 1 draws once whatever the border looks like. Setting 2 does so only without visible
	// handles, and both it and the remaining settings are still subject to the tests for a tiled
	// border below.
	switch (fw->flags.common.s.windowshade_laziness)
	{
	case 1:
		return true;
	case 2:
		if (has_handles)
		{
			return false;
		}
		break;
	default:
		break;
	}
	if (has_tiled_border && !fw->flags.common.has_no_border)
	{
		return false;
	}
	// A tiled face gets this far only on a window without a border, where it matters just for a
	// title drawn in the border's style.
	if (has_tiled_border && fw->flags.has_title && using_border_style)
	{
		return false;
	}
	return true;
}

// Parent and client where the parent has no room (hiding) or gets room again (unhiding).
void frame_mrs_hide_unhide_parent(TarqWindow *fw, mr_args_internal *mra, bool do_unhide)
{
	// Hiding aligns the client by the direction of the shading in progress, unhiding by the one
	// recorded in the window together with the mode. Aligning to the right or bottom gives a
	// negative offset: a client 200 high in a parent of 1 goes to y = -199, so that its last row
	// is the one in view.
	int dir_x, dir_y;
	int x = 0;
	int y = 0;
	if (!do_unhide)
	{
		gravity_split_xy_dir(&dir_x, &dir_y, mra->shade_dir);
		if (dir_x == DIR_E)
		{
			x = mra->parent_s.width - mra->client_g.width;
		}
		if (dir_y == DIR_S)
		{
			y = mra->parent_s.height - mra->client_g.height;
		}
	}
	else
	{
		gravity_split_xy_dir(&dir_x, &dir_y, fw->flags.shaded_dir);
		int want_x = mra->mode == FRAME_MR_SCROLL ? DIR_W : DIR_E;
		int want_y = mra->mode == FRAME_MR_SCROLL ? DIR_N : DIR_S;
		if (dir_x == want_x)
		{
			x = mra->parent_s.width - mra->client_g.width;
		}
		if (dir_y == want_y)
		{
			y = mra->parent_s.height - mra->client_g.height;
		}
	}
	int pw = mra->next_g.width - mra->b_g.total_size.width;
	int ph = mra->next_g.height - mra->b_g.total_size.height;
	XMoveResizeWindow(dpy, fw->wins.parent, mra->b_g.top_left.width, mra->b_g.top_left.height,
		(unsigned)(pw < 1 ? 1 : pw), (unsigned)(ph < 1 ? 1 : ph));
	XMoveResizeWindow(dpy, fw->wins.client, x, y, (unsigned)mra->client_g.width, (unsigned)mra->client_g.height);
	mra->flags.was_moved = 1;
}

void frame_mrs_prepare_vars(TarqWindow *fw, mr_args_internal *mra)
{
	int i = mra->current_step;
	int n = mra->anim_steps;
	// Each step is computed from the start and not from the step before, so rounding does not add
	// up, and the last step lands exactly on the end. A height change of -100 in 3 steps gives
	// -33, -66 and -100. Multiplying before dividing is what keeps these fractions.
	mra->next_g.x = mra->start_g.x + (mra->delta_g.x * i) / n;
	mra->next_g.y = mra->start_g.y + (mra->delta_g.y * i) / n;
	mra->next_g.width = mra->start_g.width + (mra->delta_g.width * i) / n;
	mra->next_g.height = mra->start_g.height + (mra->delta_g.height * i) / n;
	int dummy_x, dummy_y;
	frame_get_sidebar_geometry(fw, nullptr, &mra->next_g, &mra->next_sidebar_g, &dummy_x, &dummy_y);
	mra->dstep_g = rect_diff(mra->next_g, mra->current_g);
	mra->next_titlebar_compression = frame_get_titlebar_compression(fw, &mra->next_g);
	mra->step_flags.is_hidden = frame_is_parent_hidden(fw, &mra->next_g);
	// is_hidden decides between hiding and unhiding, so at most one of the two is set. A forced
	// change counts as a transition even if the state stays the same, which gets the parent
	// configured again.
	mra->step_flags.do_hide_parent =
		(!mra->step_flags.was_hidden || mra->flags.do_force) && mra->step_flags.is_hidden;
	mra->step_flags.do_unhide_parent =
		(mra->step_flags.was_hidden || mra->flags.do_force) && !mra->step_flags.is_hidden;
	mra->parent_s.width = mra->next_g.width - mra->b_g.total_size.width;
	mra->minimal_w_offset = 0;
	if (mra->parent_s.width < 1)
	{
		mra->minimal_w_offset = 1 - mra->parent_s.width;
		mra->parent_s.width = 1;
	}
	mra->parent_s.height = mra->next_g.height - mra->b_g.total_size.height;
	mra->minimal_h_offset = 0;
	if (mra->parent_s.height < 1)
	{
		mra->minimal_h_offset = 1 - mra->parent_s.height;
		mra->parent_s.height = 1;
	}
}

void frame_mrs_hide_changing_parts(mr_args_internal *mra)
{
	// Covers the four borders, title included, plus the area the client loses in this step.
	// Growing adds nothing to a strip, because only negative size changes or a moving left or top
	// edge are counted.
	const rectangle &d = mra->dstep_g;
	int l_add = 0, t_add = 0, r_add = 0, b_add = 0;
	if (mra->mode == FRAME_MR_SHRINK)
	{
		l_add = d.x > 0 ? d.x : 0;
		t_add = d.y > 0 ? d.y : 0;
	}
	else if (mra->mode == FRAME_MR_SCROLL)
	{
		// In scroll mode the client moves with the edge that moves, so it loses its pixels at the
		// opposite side. If y stays and the height falls by 20, the top strip grows by 20 and the
		// bottom one stays as thick as the border.
		if (d.x == 0 && d.width < 0)
		{
			l_add = -d.width;
		}
		if (d.y == 0 && d.height < 0)
		{
			t_add = -d.height;
		}
	}
	if (l_add > 0)
	{
		// The parent stops at 1 pixel, so the area lost is smaller than the frame's change by the
		// pixels added to reach that size.
		l_add -= mra->minimal_w_offset;
	}
	else
	{
		r_add = (d.width < 0 ? -d.width : 0) - mra->minimal_w_offset;
	}
	if (t_add > 0)
	{
		t_add -= mra->minimal_h_offset;
	}
	else
	{
		b_add = (d.height < 0 ? -d.height : 0) - mra->minimal_h_offset;
	}
	int cw = mra->current_g.width;
	int ch = mra->current_g.height;
	const size_borders &b = mra->b_g;
	rectangle strips[4] = {
		{0, 0, cw, b.top_left.height + t_add},
		{0, 0, b.top_left.width + l_add, ch},
		{0, ch - b.bottom_right.height - b_add, cw, b.bottom_right.height + b_add},
		{cw - b.bottom_right.width - r_add, 0, b.bottom_right.width + r_add, ch},
	};
	for (int i = 0; i < 4; i++)
	{
		const rectangle &r = strips[i];
		// A side without a border gives an empty strip, which X would refuse as a window size.
		if (r.width > 0 && r.height > 0)
		{
			XMoveResizeWindow(dpy, hide_wins.w[i], r.x, r.y, (unsigned)r.width, (unsigned)r.height);
			XMapWindow(dpy, hide_wins.w[i]);
		}
	}
}

// The client's bounding shape at the parent's position of this step, with the title bar, in the scratch shape.
void frame_mrs_prepare_anim_shape(TarqWindow *fw, mr_args_internal *mra, int x, int y)
{
	rectangle pr = {x, y, mra->parent_s.width, mra->parent_s.height};
	// x and y are the parent's place before the frame is resized. Applying the step to them as the
	// server's gravity will gives the place after it, which is where the shape has to fit.
	gravity_move_resize_parent_child(mra->grav.parent_grav, &mra->dstep_g, &pr);
	int dir_x, dir_y;
	gravity_split_xy_dir(&dir_x, &dir_y, fw->flags.shaded_dir);
	int want_x = mra->mode == FRAME_MR_SCROLL ? DIR_W : DIR_E;
	int want_y = mra->mode == FRAME_MR_SCROLL ? DIR_N : DIR_S;
	int cx = dir_x == want_x ? mra->parent_s.width - mra->client_g.width : 0;
	int cy = dir_y == want_y ? mra->parent_s.height - mra->client_g.height : 0;
	// The shape is put together on the scratch window and copied to the frame in one request
	// afterwards, so the frame does not show a shape that lacks its title bar.
	XShapeCombineShape(dpy, Scr.NoFocusWin, ShapeBounding, pr.x + cx, pr.y + cy, fw->wins.client, ShapeBounding,
		ShapeSet);
	if (fw->flags.has_title)
	{
		rectangle tb;
		frame_get_titlebar_dimensions_only(fw, &mra->next_g, &mra->b_no_title_g, &tb);
		XRectangle xr = {(short)tb.x, (short)tb.y, (unsigned short)tb.width, (unsigned short)tb.height};
		XShapeCombineRectangles(dpy, Scr.NoFocusWin, ShapeBounding, 0, 0, &xr, 1, ShapeUnion, Unsorted);
	}
}

void frame_mrs_resize_move_windows(TarqWindow *fw, mr_args_internal *mra)
{
	const size_borders &b = mra->b_g;
	const rectangle &d = mra->dstep_g;
	if (!mra->flags.is_shading)
	{
		if (!mra->step_flags.is_hidden && !mra->flags.do_not_configure_client)
		{
			XMoveResizeWindow(dpy, fw->wins.client, 0, 0, (unsigned)mra->parent_s.width,
				(unsigned)mra->parent_s.height);
			mra->client_g.width = mra->parent_s.width;
			mra->client_g.height = mra->parent_s.height;
		}
		else
		{
			// Reached when the client must keep its size, either because its parent has no room or
			// because the caller asked for it. Only the position is reset.
			XMoveWindow(dpy, fw->wins.client, 0, 0);
		}
		mra->flags.was_moved = 1;
		// The client is configured before its parent, so that it never shows at its old size in the new parent
		// (the server carries out one connection's requests in order).
		XMoveResizeWindow(dpy, fw->wins.parent, b.top_left.width, b.top_left.height,
			(unsigned)mra->parent_s.width, (unsigned)mra->parent_s.height);
	}
	else
	{
		int x = b.top_left.width;
		int y = b.top_left.height;
		if (mra->mode == FRAME_MR_SCROLL)
		{
			// The parent is placed in the coordinates of the frame before its resize. With a top
			// border of 25 and a height change of -20, y becomes 45, and the south gravity of
			// scroll mode brings it back to 25 when the frame shrinks by 20.
			if (d.x == 0)
			{
				x -= d.width - mra->minimal_w_offset;
			}
			if (d.y == 0)
			{
				y -= d.height - mra->minimal_h_offset;
			}
		}
		else if (mra->mode == FRAME_MR_SHRINK)
		{
			x += d.x;
			y += d.y;
		}
		if (x > 0)
		{
			x -= mra->minimal_w_offset;
		}
		else if (x < 0)
		{
			x += mra->minimal_w_offset;
		}
		if (y > 0)
		{
			y -= mra->minimal_h_offset;
		}
		else if (y < 0)
		{
			y += mra->minimal_h_offset;
		}
		XMoveResizeWindow(dpy, fw->wins.parent, x, y, (unsigned)mra->parent_s.width,
			(unsigned)mra->parent_s.height);
		if (mra->flags.do_update_shape)
		{
			frame_mrs_prepare_anim_shape(fw, mra, x, y);
		}
	}
	// The frame comes after its sub-windows, because this resize is what makes the gravities act:
	// parts set back by the step reach their places, mapped hide windows disappear, and a parent
	// given UnmapGravity is unmapped.
	XMoveResizeWindow(dpy, fw->wins.frame, mra->next_g.x, mra->next_g.y, (unsigned)mra->next_g.width,
		(unsigned)mra->next_g.height);
	if (mra->flags.do_update_shape)
	{
		XShapeCombineShape(dpy, fw->wins.frame, ShapeBounding, 0, 0, Scr.NoFocusWin, ShapeBounding, ShapeSet);
	}
}

// One step in a fixed order: compute the targets, cover the changing strips, prepare the parent,
// place and draw the decorations, and then resize the frame. Most of what comes before the resize
// is given in old coordinates, so moving a call across it would put parts in the wrong place.
void frame_move_resize_step(TarqWindow *fw, mr_args_internal *mra)
{
	frame_mrs_prepare_vars(fw, mra);
	if (mra->flags.uses_hide_windows)
	{
		frame_mrs_hide_changing_parts(mra);
	}
	if (mra->step_flags.do_unhide_parent)
	{
		// Unless the frame shades or the client keeps its size, the step's last configuration gives the parent
		// and the client the same places again: moving them here too would only send each twice.
		if (mra->flags.is_shading || mra->flags.do_not_configure_client)
		{
			frame_mrs_hide_unhide_parent(fw, mra, true);
		}
		// the parent goes over the other parts: right below the hide windows when they are in the frame
		XWindowChanges xwc;
		xwc.stack_mode = Above;
		unsigned int mask = CWStackMode;
		if (mra->flags.uses_hide_windows)
		{
			// w[3] is the lowest of the strips, so below it means above all decorations but still
			// covered.
			xwc.sibling = hide_wins.w[3];
			xwc.stack_mode = Below;
			mask |= CWSibling;
		}
		XConfigureWindow(dpy, fw->wins.parent, mask, &xwc);
	}
	else if (mra->step_flags.do_hide_parent)
	{
		// Lets the frame's resize unmap the parent at the same moment as the rest changes. The
		// proper gravity is set again right after that resize.
		set_part_gravity(fw, GRAVITY_SLOT_PARENT, fw->wins.parent, UnmapGravity);
	}
	int tb_parts = PART_TITLE;
	// The buttons are requested only when their size changes or the set-up is forced. Otherwise
	// their gravity alone keeps them at their end of the bar.
	if (mra->next_titlebar_compression != mra->curr_titlebar_compression || mra->mode == FRAME_MR_FORCE_SETUP)
	{
		tb_parts |= PART_BUTTONS;
	}
	// A plain move or resize leaves alone the parts that the frame's change of size carries to their places;
	// the other changes (forced, animated, from a given start) place every part.
	const rectangle *placed_g = mra->flags.places_every_part ? nullptr : &mra->current_g;
	frame_setup_titlebar(fw, &mra->next_g, tb_parts, &mra->dstep_g, placed_g);
	frame_setup_border(fw, &mra->next_g, PART_ALL, &mra->dstep_g, placed_g);
	if (!mra->flags.do_not_draw)
	{
		int has_focus = mra->w_with_focus != None;
		if (!mra->flags.is_shading || !mra->flags.is_lazy_shading)
		{
			// A frame larger than the screen has only its part inside the screen drawn: a change of size brings
			// other parts of the ones whose size stays onto the screen, and they are drawn too.
			const bool is_in_part = border_is_drawn_in_part(mra->current_g.width, mra->current_g.height) ||
				border_is_drawn_in_part(mra->next_g.width, mra->next_g.height);
			border_draw_decorations(fw, PART_ALL, has_focus, mra->flags.do_force || is_in_part, CLEAR_ALL,
				&mra->current_g, &mra->next_g);
		}
		else if (mra->current_step == 1)
		{
			// The single drawing of a lazy animation uses the larger of the current and the final
			// size in each direction, so it covers what any step can show, whether the window is
			// being shaded or unshaded.
			rectangle big = mra->current_g;
			big.width = mra->current_g.width > mra->end_g.width ? mra->current_g.width : mra->end_g.width;
			big.height = mra->current_g.height > mra->end_g.height ? mra->current_g.height : mra->end_g.height;
			border_draw_decorations(fw, PART_ALL, has_focus, 1, CLEAR_ALL, &mra->current_g, &big);
		}
	}
	frame_mrs_resize_move_windows(fw, mra);
	if (mra->step_flags.do_hide_parent)
	{
		set_part_gravity(fw, GRAVITY_SLOT_PARENT, fw->wins.parent, mra->grav.parent_grav);
		frame_mrs_hide_unhide_parent(fw, mra, false);
		// The parent is still 1 pixel large or more here. At the bottom of the stack it lies under
		// the title and border instead of showing on top of them.
		XLowerWindow(dpy, fw->wins.parent);
		XMapWindow(dpy, fw->wins.parent);
	}
	fw->g.frame = mra->next_g;
	placement_window_changed(fw);
}

} // namespace

// Only shrinking and scrolling are animated. The largest change in any direction counts: for 100
// pixels, -30 gives 99 / 30 + 1 = 4 steps of 25 pixels, 5 gives 6 steps, and 200 is cut to 100
// steps so that none is shorter than a pixel.
int frame_count_anim_steps(int mode, const rectangle *delta_g, int anim_steps)
{
	if (mode != FRAME_MR_SHRINK && mode != FRAME_MR_SCROLL)
	{
		return 1;
	}
	int diff = abs(delta_g->width);
	diff = abs(delta_g->height) > diff ? abs(delta_g->height) : diff;
	diff = abs(delta_g->x) > diff ? abs(delta_g->x) : diff;
	diff = abs(delta_g->y) > diff ? abs(delta_g->y) : diff;
	int steps;
	if (diff == 0)
	{
		steps = 0;
	}
	else if (anim_steps < 0)
	{
		// A negative count is a number of pixels per step.
		steps = (diff - 1) / -anim_steps;
	}
	else if (anim_steps > 0 && anim_steps >= diff)
	{
		steps = diff - 1;
	}
	else
	{
		steps = anim_steps;
	}
	return steps + 1;
}

// Begins a change and alters the window at once: gravities are set, the handles flag may be
// cleared and the hide windows may move into the frame. Each record therefore has to go to
// frame_free_move_resize_args, which undoes this and deletes it. A null start_g means the recorded
// frame.
frame_move_resize_args frame_create_move_resize_args(TarqWindow *fw, int mr_mode, const rectangle *start_g,
	const rectangle *end_g, int anim_steps, int shade_dir, const rectangle *known_client_g)
{
	mr_args_internal *mra = new mr_args_internal();
	memset(mra, 0, sizeof(*mra));
	if (mr_mode & FRAME_MR_DONT_DRAW)
	{
		// The flag is added on top of a mode, so it has to be taken off before the comparisons
		// with single modes below.
		mr_mode &= ~FRAME_MR_DONT_DRAW;
		mra->flags.do_not_draw = 1;
	}
	if (mr_mode == FRAME_MR_SETUP_BY_APP)
	{
		mr_mode = FRAME_MR_SETUP;
		// For a request by the application its bit gravity is left untouched, both here and at the
		// end of the change.
		mra->flags.do_set_bit_gravity = 0;
	}
	else
	{
		mra->flags.do_set_bit_gravity = 1;
	}
	if (mr_mode == FRAME_MR_FORCE_SETUP_NO_W)
	{
		mr_mode = FRAME_MR_FORCE_SETUP;
		mra->flags.do_not_configure_client = 1;
	}
	mra->mode = mr_mode;
	mra->shade_dir = (direction_t)shade_dir;
	mra->w_with_focus = focus_is_focused(fw) ? fw->wins.client : None;

	// The client's own size is read only where a step uses it before setting it: shading, a parent hidden
	// or shown again, a set-up that forces every part or leaves the client alone. An ordinary set-up resizes
	// the client to its new room first, so what tarq knows serves.
	rectangle first_g = start_g != nullptr ? *start_g : fw->g.frame;
	rectangle moved = rect_diff(*end_g, first_g);
	bool uses_client_size = mr_mode != FRAME_MR_SETUP || mra->flags.do_not_configure_client ||
		(moved.x == 0 && moved.y == 0 && moved.width == 0 && moved.height == 0) ||
		frame_is_parent_hidden(fw, &first_g) || frame_is_parent_hidden(fw, end_g);
	bool have_client_g = false;
	if (uses_client_size && !fw->flags.is_window_shaded && known_client_g != nullptr)
	{
		mra->client_g = *known_client_g;
		have_client_g = true;
	}
	else if (uses_client_size && !fw->flags.is_window_shaded)
	{
		Window root, child;
		int x, y;
		unsigned int w, h, bw, depth;
		// If either query fails, have_client_g stays false and the geometry comes from tarq's own
		// records instead. A shaded window takes that way too, because its client does not have
		// its normal place then.
		if (XGetGeometry(dpy, fw->wins.client, &root, &x, &y, &w, &h, &bw, &depth) &&
			XTranslateCoordinates(dpy, fw->wins.parent, Scr.Root, x, y, &x, &y, &child))
		{
			mra->client_g = {x, y, (int)w, (int)h};
			have_client_g = true;
		}
	}
	if (!have_client_g)
	{
		get_client_geometry(fw, &mra->client_g);
	}
	get_window_borders(fw, &mra->b_g);
	get_window_borders_no_title(fw, &mra->b_no_title_g);

	mra->start_g = start_g != nullptr ? *start_g : fw->g.frame;
	int dummy_x, dummy_y;
	frame_get_sidebar_geometry(fw, nullptr, &mra->start_g, &mra->curr_sidebar_g, &dummy_x, &dummy_y);
	mra->end_g = *end_g;
	mra->current_g = mra->start_g;
	mra->next_g = mra->end_g;
	mra->curr_titlebar_compression = frame_get_titlebar_compression(fw, &mra->start_g);
	mra->delta_g = rect_diff(mra->end_g, mra->start_g);

	mra->anim_steps = frame_count_anim_steps(mr_mode, &mra->delta_g, anim_steps);

	mra->flags.was_moved = 0;
	mra->step_flags.was_hidden = frame_is_parent_hidden(fw, &mra->start_g);
	mra->flags.is_setup = (mr_mode == FRAME_MR_SETUP || mr_mode == FRAME_MR_FORCE_SETUP);
	mra->flags.do_force = (mr_mode == FRAME_MR_FORCE_SETUP);
	mra->flags.is_shading = !mra->flags.is_setup && mr_mode != FRAME_MR_OPAQUE;
	mra->flags.do_update_shape = TShapesSupported && mra->flags.is_shading && fw->wShaped;
	mra->flags.had_handles = fw->flags.has_handles;
	// The order matters here: the test reads the shading flag, the number of steps and the
	// window's handles flag, so it follows the first two and precedes the clearing of the third,
	// whose old value was saved just above.
	mra->flags.is_lazy_shading = is_lazy_shading(fw, mra);
	mra->trans_parts = border_get_transparent_decorations_part(fw);
	if (mra->flags.is_lazy_shading)
	{
		fw->flags.has_handles = 0;
	}

	frame_get_resize_decor_gravities(&mra->grav, fw->flags.common.title_dir, mr_mode, &mra->delta_g);
	int bit_mode = mra->flags.do_set_bit_gravity ? 1 : 0;
	const rectangle &d = mra->delta_g;
	if (mra->flags.is_setup && d.x == 0 && d.y == 0 && d.width == 0 && d.height == 0)
	{
		// Nothing moves: every part stays where it is while it is configured again. The frame keeps its size, so
		// the gravity of its own sub-windows does not act and they keep theirs; the client stays put in a
		// parent whose size changes (a title added or taken away) by a static one.
		frame_decor_gravities_type static_grav = mra->grav;
		static_grav.client_grav = StaticGravity;
		frame_set_decor_gravities(fw, &static_grav, bit_mode);
		mra->flags.do_restore_gravity = 1;
		// Set before places_every_part is worked out, which makes that flag true for a set-up that
		// moves nothing. The mode itself stays as it was.
		mra->flags.do_force = 1;
	}
	else
	{
		frame_set_decor_gravities(fw, &mra->grav, bit_mode);
	}
	// An animation, a forced set-up or a parent hidden or shown again places every part, and the hide windows
	// cover the strips that change meanwhile; a plain move or resize in one step configures the parts directly.
	// A frame that is neither mapped nor about to be (a new window's first set-up, an icon's frame) shows
	// nothing to cover, unless a hidden parent comes back, which the hide windows take part in.
	bool parent_hidden = mra->step_flags.was_hidden || frame_is_parent_hidden(fw, &mra->end_g);
	mra->flags.places_every_part =
		!(mra->flags.is_setup && !mra->flags.do_force && mra->anim_steps == 1 && !parent_hidden);
	bool may_be_seen = fw->flags.is_mapped || fw->flags.is_map_pending;
	mra->flags.uses_hide_windows =
		mra->flags.places_every_part && (may_be_seen || parent_hidden || mra->anim_steps > 1);
	if (mra->flags.uses_hide_windows)
	{
		frame_reparent_hide_windows(fw->wins.frame);
	}
	return mra;
}

// Gives a running change a new target, still measured from start_g, after which frame_move_resize
// can be called again with the same record. The number of steps and the gravities stay as chosen
// at creation.
void frame_update_move_resize_args(frame_move_resize_args mr_args, const rectangle *end_g)
{
	mr_args->end_g = *end_g;
	mr_args->delta_g = rect_diff(mr_args->end_g, mr_args->start_g);
}

void frame_move_resize(TarqWindow *fw, frame_move_resize_args mr_args)
{
	mr_args_internal *mra = mr_args;
	bool is_grabbed = false;
	// The pointer is grabbed only for an animation. A failed grab does not stop the change; it
	// only means there is nothing to release afterwards.
	if (mra->anim_steps > 1)
	{
		is_grabbed = GrabEm(CRS_NONE, GRAB_FREEZE_CURSOR) != 0;
	}
	for (mra->current_step = 1; mra->current_step <= mra->anim_steps; mra->current_step++)
	{
		frame_move_resize_step(fw, mra);
		// Hands the result of this step to the next one. The size difference, the hide and unhide
		// decisions and the button check all compare against these values.
		mra->curr_sidebar_g = mra->next_sidebar_g;
		mra->current_g = mra->next_g;
		mra->step_flags.was_hidden = mra->step_flags.is_hidden;
		mra->curr_titlebar_compression = mra->next_titlebar_compression;
	}
	if (is_grabbed)
	{
		UngrabEm(GRAB_FREEZE_CURSOR);
	}
}

void frame_free_move_resize_args(TarqWindow *fw, frame_move_resize_args mr_args)
{
	mr_args_internal *mra = mr_args;
	// Must come before the drawing below, or the final decorations of a lazily shaded window would
	// lack their handles.
	fw->flags.has_handles = mra->flags.had_handles;
	fw->g.frame = mra->end_g;
	placement_window_changed(fw);
	int has_focus = mra->w_with_focus != None;
	if (mra->flags.is_lazy_shading)
	{
		border_draw_decorations(fw, PART_ALL, has_focus, 1, CLEAR_ALL, &mra->current_g, &mra->end_g);
	}
	else if (mra->trans_parts != PART_NONE)
	{
		// Transparent parts show what lies behind the frame, so they are drawn again once it has
		// reached its final place.
		border_draw_decorations(fw, (window_parts)mra->trans_parts, has_focus, 1, CLEAR_ALL, &mra->current_g,
			&mra->end_g);
	}
	update_absolute_geometry(fw);
	if (mra->flags.uses_hide_windows)
	{
		// Takes the strips out of the frame, so that destroying the frame later does not destroy
		// them as well.
		frame_reparent_hide_windows(Scr.NoFocusWin);
	}
	if (mra->w_with_focus != None)
	{
		// Hiding the parent unmaps it for a moment, and X takes the focus away from a window that
		// is no longer viewable. The client that had it at the start gets it back here.
		XSetInputFocus(dpy, mra->w_with_focus, RevertToParent, CurrentTime);
	}
	if (mra->flags.do_update_shape)
	{
		XShapeCombineMask(dpy, fw->wins.frame, ShapeBounding, 0, 0, None, ShapeSet);
	}
	// Passing the window's own shape mode means the mode does not differ, so this call does not
	// lead to frame_reshape_border and another change from inside this one.
	frame_setup_shape(fw, mra->end_g.width, mra->end_g.height, fw->wShaped);
	if (mra->flags.do_restore_gravity)
	{
		mra->grav.client_grav = fw->hints.win_gravity;
		frame_set_decor_gravities(fw, &mra->grav, mra->flags.do_set_bit_gravity ? 2 : 0);
	}
	else if (fw->attr_backup.is_bit_gravity_stored || mra->grav.client_grav != fw->hints.win_gravity)
	{
		// (the client has its own gravity already when the change used that one)
		frame_restore_client_gravities(fw);
	}
	// Tells the client its final place if a step configured it. A caller that sends the event
	// itself clears was_moved before calling this function.
	if (!fw->flags.is_window_shaded && mra->flags.was_moved)
	{
		SendConfigureNotify(fw, fw->g.frame.x, fw->g.frame.y, fw->g.frame.width, fw->g.frame.height, 0, True);
		mra->flags.was_moved = 0;
	}
	focus_grab_buttons_after_frame_change(fw);
	delete mra;
}

// ---------------------------------------------------------------------------
// Setting a frame to a rectangle.

namespace {

// Does the least that reaches the rectangle: a full change for a new size or a forced call, a
// plain move for a new position, and nothing but the event and the broadcast when the rectangle is
// the same.
void frame_setup_window_internal(TarqWindow *fw, const rectangle *frame_g, bool do_send_configure_notify,
	bool do_force, bool is_application_request)
{
	rectangle new_g = *frame_g;
	// The server needs at least 1 by 1; the record keeps what the server has.
	new_g.width = new_g.width < 1 ? 1 : new_g.width;
	new_g.height = new_g.height < 1 ? 1 : new_g.height;
	bool is_resized = new_g.width != fw->g.frame.width || new_g.height != fw->g.frame.height;
	bool is_moved = new_g.x != fw->g.frame.x || new_g.y != fw->g.frame.y;
	if (is_resized || do_force)
	{
		int mode = is_application_request ? FRAME_MR_SETUP_BY_APP : do_force ? FRAME_MR_FORCE_SETUP : FRAME_MR_SETUP;
		frame_move_resize_args mr_args = frame_create_move_resize_args(fw, mode, nullptr, &new_g, 0, DIR_NONE);
		frame_move_resize(fw, mr_args);
		// Keeps the clean-up from sending a ConfigureNotify, because the caller's wish decides
		// about it further down and the client would otherwise be told twice.
		mr_args->flags.was_moved = 0;
		frame_free_move_resize_args(fw, mr_args);
		fw->g.frame = new_g;
		placement_window_changed(fw);
	}
	else if (is_moved)
	{
		XMoveWindow(dpy, fw->wins.frame, new_g.x, new_g.y);
		fw->g.frame = new_g;
		placement_window_changed(fw);
		// a frame larger than the screen has only its part inside the screen drawn, which a move changes
		unsigned parts = border_is_drawn_in_part(new_g.width, new_g.height)
			? (unsigned)PART_ALL
			: border_get_transparent_decorations_part(fw);
		border_draw_decorations(fw, (window_parts)parts, focus_is_focused(fw), 1, CLEAR_ALL, nullptr, nullptr);
		// Moving the frame does not change the client's place inside its parent, so the server
		// sends the client no event of its own. It learns its new position on the screen only from
		// the synthetic one.
		do_send_configure_notify = true;
	}
	if (do_send_configure_notify && !fw->flags.is_window_shaded)
	{
		SendConfigureNotify(fw, new_g.x, new_g.y, new_g.width, new_g.height, 0, True);
	}
	XFlush(dpy);
	BroadcastConfig(M_CONFIGURE_WINDOW, fw);
}

} // namespace

void frame_setup_window(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify)
{
	rectangle g = {x, y, w, h};
	frame_setup_window_internal(fw, &g, do_send_configure_notify, false, false);
}

void frame_setup_window_app_request(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify)
{
	rectangle g = {x, y, w, h};
	frame_setup_window_internal(fw, &g, do_send_configure_notify, false, true);
}

void frame_force_setup_window(TarqWindow *fw, int x, int y, int w, int h, Bool do_send_configure_notify)
{
	rectangle g = {x, y, w, h};
	frame_setup_window_internal(fw, &g, do_send_configure_notify, true, false);
}

// ---------------------------------------------------------------------------
// Window ids to parts.

int frame_window_id_to_context(TarqWindow *fw, Window w, int *ret_num)
{
	int dummy;
	if (ret_num == nullptr)
	{
		ret_num = &dummy;
	}
	*ret_num = -1;
	// Parts a window does not have are None, so ruling out None here keeps it from matching the
	// first missing part in the tests below.
	if (fw == nullptr || w == None)
	{
		return C_ROOT;
	}
	if (w == fw->wins.title)
	{
		return C_TITLE;
	}
	const TarqWindow *desk = Scr.EwmhDesktop;
	// Tested before the window's own client, parent and frame, so that a desktop window yields the
	// desktop context and not the ordinary window one.
	if (desk != nullptr && (w == desk->wins.client || w == desk->wins.parent || w == desk->wins.frame))
	{
		return C_EWMH_DESKTOP;
	}
	if (w == fw->wins.client || w == fw->wins.parent || w == fw->wins.frame)
	{
		return C_WINDOW;
	}
	if (w == fw->wins.icon_title_w || w == fw->wins.icon_pixmap_w)
	{
		return C_ICON;
	}
	// The entries follow the index order of the corners and sides arrays, and the same index is
	// returned through ret_num. Without handles all eight parts count as plain sidebar, but the
	// index is still reported.
	static const int corner_contexts[4] = {C_F_TOPLEFT, C_F_TOPRIGHT, C_F_BOTTOMLEFT, C_F_BOTTOMRIGHT};
	static const int side_contexts[4] = {C_SB_TOP, C_SB_RIGHT, C_SB_BOTTOM, C_SB_LEFT};
	for (int i = 0; i < 4; i++)
	{
		if (w == fw->wins.corners[i])
		{
			*ret_num = i;
			return fw->flags.has_handles ? corner_contexts[i] : (int)C_SIDEBAR;
		}
	}
	for (int i = 0; i < 4; i++)
	{
		if (w == fw->wins.sides[i])
		{
			*ret_num = i;
			return fw->flags.has_handles ? side_contexts[i] : (int)C_SIDEBAR;
		}
	}
	for (int i = 0; i < 10; i++)
	{
		if (w != fw->wins.button_w[i])
		{
			continue;
		}
		// Even indexes are left buttons and odd ones right. Index 5 is the third right button,
		// since 5 / 2 = 2, and counts only if the screen has at least three there; its context is
		// then 1 << 11. A button beyond the count falls through to C_ROOT.
		int nr = (i % 2 == 0) ? Scr.nr_left_buttons : Scr.nr_right_buttons;
		if (i / 2 < nr)
		{
			*ret_num = i;
			return 1 << (i + 6);
		}
	}
	return C_ROOT;
}

// ---------------------------------------------------------------------------
// Shaping.

void frame_setup_shape(TarqWindow *fw, int w, int h, int shape_mode)
{
	if (!TShapesSupported)
	{
		return;
	}
	if (shape_mode != fw->wShaped)
	{
		// Recorded before the border is reshaped: that runs a forced set-up which ends in this
		// function again, and the inner call must find the mode equal or it would recurse without
		// end.
		fw->wShaped = shape_mode;
		frame_reshape_border(fw);
	}
	if (shape_mode == 0)
	{
		// Setting a None mask removes the shape, which makes the frame a full rectangle again.
		XShapeCombineMask(dpy, fw->wins.frame, ShapeBounding, 0, 0, None, ShapeSet);
		return;
	}
	size_borders b;
	get_window_borders(fw, &b);
	// Replaces the frame's shape with the client's, shifted to where the client lies. Border areas
	// outside it are no longer part of the frame, and the title is added back below as a rectangle
	// of its own.
	XShapeCombineShape(dpy, fw->wins.frame, ShapeBounding, b.top_left.width, b.top_left.height, fw->wins.client,
		ShapeBounding, ShapeSet);
	if (fw->wins.title != None)
	{
		rectangle r = {0, 0, w, h};
		get_title_geometry(fw, &r);
		XRectangle xr = {(short)r.x, (short)r.y, (unsigned short)r.width, (unsigned short)r.height};
		XShapeCombineRectangles(dpy, fw->wins.frame, ShapeBounding, 0, 0, &xr, 1, ShapeUnion, Unsorted);
	}
}

void frame_reshape_border(TarqWindow *fw)
{
	int grav;
	rectangle r;
	position off = {0, 0};
	if (!fw->flags.is_maximized)
	{
		grav = fw->hints.win_gravity;
		r = fw->g.normal;
	}
	else
	{
		grav = NorthWestGravity;
		r = fw->g.max;
		off.x = fw->g.normal.x - fw->g.max.x;
		off.y = fw->g.normal.y - fw->g.max.y;
	}
	rectangle naked;
	// Takes the old borders off the rectangle, and this must happen before the border size
	// changes. The new borders are then added around the same client rectangle, so the client
	// keeps its size and the frame changes.
	gravity_get_naked_geometry(grav, fw, &naked, &r);
	gravity_translate_to_northwest_geometry_no_bw(grav, fw, &naked, &naked);
	set_window_border_size(fw, fw->unshaped_boundary_width);
	gravity_add_decoration(grav, fw, &r, &naked);
	if (fw->flags.is_maximized)
	{
		// Corrects the stored offset by how far the maximized frame shifted. With normal.x 100 and
		// max.x 0, off.x is 100; if the new r.x is 3, the offset changes by (100 - 3) - 100 = -3.
		fw->g.max_offset.x += (fw->g.normal.x - r.x) - off.x;
		fw->g.max_offset.y += (fw->g.normal.y - r.y) - off.y;
	}
	if (fw->flags.is_window_shaded)
	{
		rectangle big;
		get_relative_geometry(&big, &r);
		if (fw->flags.used_title_dir_for_shading)
		{
			fw->flags.shaded_dir = fw->flags.common.title_dir;
		}
		// The record is overwritten before the set-up, which then sees no difference in size or
		// position. Only the forced variant does any work in that case.
		get_shaded_geometry(fw, &fw->g.frame, &big);
		frame_force_setup_window(fw, fw->g.frame.x, fw->g.frame.y, fw->g.frame.width, fw->g.frame.height, False);
	}
	else
	{
		get_relative_geometry(&r, &r);
		frame_force_setup_window(fw, r.x, r.y, r.width, r.height, True);
	}
}

// ---------------------------------------------------------------------------
// Synthetic ConfigureNotify.

void SendConfigureNotify(TarqWindow *fw, int x, int y, int w, int h, int bw, Bool send_for_frame_too)
{
	if (fw == nullptr || fw->flags.is_window_shaded)
	{
		return;
	}
	size_borders b;
	get_window_borders(fw, &b);
	XEvent ev;
	// Clears the fields that are not set below, so that no leftover stack contents are sent to
	// another client.
	memset(&ev, 0, sizeof(ev));
	ev.type = ConfigureNotify;
	ev.xconfigure.display = dpy;
	ev.xconfigure.event = fw->wins.client;
	ev.xconfigure.window = fw->wins.client;
	// The event describes the client and not the frame. For a frame at 100, 50 with a left border
	// of 5 and 25 above the client, it reports 105, 75, and the size is reduced by the borders on
	// both sides.
	ev.xconfigure.x = x + b.top_left.width;
	ev.xconfigure.y = y + b.top_left.height;
	ev.xconfigure.width = w - b.total_size.width;
	ev.xconfigure.height = h - b.total_size.height;
	ev.xconfigure.border_width = bw;
	ev.xconfigure.above = fw->wins.frame;
	ev.xconfigure.override_redirect = False;
	TSendEvent(dpy, fw->wins.client, False, StructureNotifyMask, &ev);
	if (send_for_frame_too)
	{
		// The second event names the frame in its window fields but still carries the client's
		// position and size.
		ev.xconfigure.event = fw->wins.frame;
		ev.xconfigure.window = fw->wins.frame;
		TSendEvent(dpy, fw->wins.frame, False, StructureNotifyMask, &ev);
	}
}
