// Placement driver: desk, page and screen of a new window, the client's or the algorithms' position, the explanation, PlaceAgain.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include "placement.h"
#include "builtins.h"
#include "client_resources.h"
#include "ewmh.h"
#include "functable.h"
#include "geometry.h"
#include "icons.h"
#include "misc.h"
#include "move_resize.h"
#include "screen.h"
#include "startup.h"
#include "style.h"
#include "stack.h"
#include "virtual.h"
#include "window_setup.h"

#include "Parse.h"
#include "PropertyBatch.h"
#include "Strings.h"
#include "TScreen.h"
#include "XResource.h"
#include "gravity.h"
#include "placement_memory.h"

namespace {

// Stores a desk or page number one above its value when it is 0 or more, so that 0 means "none".
std::string resource_value(const XrmValue &v)
{
	// strnlen stops at a terminating zero inside the value or at v.size, whichever comes first, so
	// a value without a terminator is not read past its end.
	return std::string(v.addr, strnlen(v.addr, v.size));
}

// The resource's leading number as a start desk (0 when it holds none), read as the commands read numbers.
int resource_number(const XrmValue &v)
{
	int n = 0;
	GetIntegerArguments(resource_value(v).c_str(), nullptr, &n, 1);
	return style_start_number(n);
}

// These are the modes whose row in mode_chains holds manual_placement_algo. Mode 1 counts too,
// because it falls back to manual placement when the smart search finds nothing.
bool is_interactive_mode(int mode)
{
	return mode == 0 || mode == 1 || mode == 2;
}

// Ignores the style's start desk, page and screen for this placement.
void ignore_starts_on_page(pl_flags_t *flags, pl_reason_t *reason)
{
	// Without the page flag, __place_window neither takes the start desk nor computes a page
	// offset for a captured window. Without the screen flag, a start screen gives way to the
	// global area.
	flags->do_honor_starts_on_page = 0;
	flags->do_honor_starts_on_screen = 0;
	reason->page.reason = PR_PAGE_IGNORE_CAPTURE;
	reason->page.do_ignore_starts_on_page = 1;
	reason->screen.reason = PR_SCREEN_IGNORE_CAPTURE;
}

// The desk of the window group, as the leader or another member gives it.
void desk_from_window_group(TarqWindow *fw, pl_reason_t *reason)
{
	if (!fw->flags.common.s.do_use_window_group_hint || fw->wmhints == nullptr ||
		!(fw->wmhints->flags & WindowGroupHint))
	{
		return;
	}
	Window group = fw->wmhints->window_group;
	// None and the root window identify no particular client. Without this test, unrelated windows
	// that name the same value would count as members of one group.
	if (group == None || group == Scr.Root)
	{
		return;
	}
	// The leader ends the search, while a member is only noted and the loop goes on. The leader
	// therefore wins wherever it stands in the list, and without a leader the last matching member
	// decides.
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (t->wins.client == group)
		{
			fw->Desk = t->Desk;
			reason->desk.reason = PR_DESK_WINDOW_GROUP_LEADER;
			break;
		}
		if (t->wmhints != nullptr && (t->wmhints->flags & WindowGroupHint) && t->wmhints->window_group == group)
		{
			fw->Desk = t->Desk;
			reason->desk.reason = PR_DESK_WINDOW_GROUP_MEMBER;
		}
	}
}

void desk_from_transient_parent(TarqWindow *fw, pl_reason_t *reason)
{
	TarqWindow *t = get_transientfor_tarqwindow(fw);
	if (t != nullptr)
	{
		fw->Desk = t->Desk;
		reason->desk.reason = PR_DESK_TRANSIENT;
	}
}

// Reads and deletes the client's WM_DESKTOP in one request.
void desk_from_wm_desktop(TarqWindow *fw, pl_reason_t *reason)
{
	Atom type;
	int format;
	unsigned long nitems, bytes_after;
	unsigned char *data = nullptr;
	// Xlib hands over format 32 data as an array of long, even where long has 64 bits, so the
	// value is read through a long pointer and then narrowed to int. The type and format checks
	// reject a property that some client stored in another form.
	if (TGetWindowProperty(dpy, FW_W(fw), _XA_WM_DESKTOP, 0L, 1L, True, _XA_WM_DESKTOP, &type, &format, &nitems,
			&bytes_after, &data) == Success &&
		data != nullptr && nitems > 0 && format == 32)
	{
		fw->Desk = (int)*(long *)data;
		reason->desk.reason = PR_DESK_XPROP_XA_WM_DESKTOP;
	}
	// Data can be set even when the test above failed, for instance for a property with no items,
	// so it is freed apart from that test.
	if (data != nullptr)
	{
		XFree(data);
	}
}

// The position the client asked for, turned into the frame position for its gravity.
int __place_get_nowm_pos(const exec_context_t *exc, window_style *pstyle, rectangle *attr_g, pl_flags_t flags,
	rectangle screen_g, pl_start_style_t start_style, int mode, initial_window_options_t *win_opts,
	pl_reason_t *reason, int pdeltax, int pdeltay)
{
	TarqWindow *fw = exc->w.fw;
	if (!win_opts->flags.do_override_ppos)
	{
		// The position comes from the client. A captured window keeps whatever the flag held
		// before.
		fw->flags.is_placed_by_tarq = 0;
	}
	if (pstyle->flags.use_start_on_screen && flags.do_honor_starts_on_screen)
	{
		// A screen found in the client's own position hint beats the style's start screen, and the
		// coordinates are then not translated below. flags is passed by value, so clearing the bit
		// here does not reach the caller.
		if (TScreenFetchMangledScreenFromUSPosHints(&fw->hints) != -1)
		{
			flags.do_honor_starts_on_screen = 0;
			reason->pos.reason = PR_POS_USPOS_OVERRIDE_SOS;
		}
		else if (attr_g->x + attr_g->width < screen_g.x || attr_g->x >= screen_g.x + screen_g.width ||
			attr_g->y + attr_g->height < screen_g.y || attr_g->y >= screen_g.y + screen_g.height)
		{
			// The window lies outside the chosen screen area, so its coordinates are taken as
			// relative to the start screen and turned into global ones. With a screen at x 1920, a
			// window at x 100 that is 300 wide ends at 400, left of the screen, and is translated.
			tscreen_scr_arg src;
			tscreen_scr_arg dst;
			src.mouse_ev = nullptr;
			dst.mouse_ev = nullptr;
			TScreenTranslateCoordinates(&src, start_style.screen, &dst, TSCREEN_GLOBAL, &attr_g->x, &attr_g->y);
			reason->pos.do_adjust_off_screen = 1;
		}
	}
	if (fw->flags.common.s.do_not_show_on_map && flags.do_honor_starts_on_page &&
		(!fw->flags.is_transient || pstyle->flags.use_start_on_page_for_transient) && Scr.MyDisplayWidth > 0 &&
		Scr.MyDisplayHeight > 0)
	{
		// The position is reduced to one page and then shifted to the start page. With a display
		// width of 1920, x -100 becomes 1820; with pdeltax -1920 (start page one to the right of
		// the view) it ends as 3740. The size tests in the condition keep the modulo from dividing
		// by zero.
		int old_x = attr_g->x;
		int old_y = attr_g->y;
		if (attr_g->x < 0)
		{
			attr_g->x += Scr.MyDisplayWidth;
		}
		attr_g->x = attr_g->x % Scr.MyDisplayWidth - pdeltax;
		if (attr_g->y < 0)
		{
			attr_g->y += Scr.MyDisplayHeight;
		}
		attr_g->y = attr_g->y % Scr.MyDisplayHeight - pdeltay;
		if (attr_g->x != old_x || attr_g->y != old_y)
		{
			reason->pos.do_adjust_off_page = 1;
		}
	}
	int xoff, yoff;
	int bw = fw->attr_backup.border_width;
	gravity_get_offsets(fw->hints.win_gravity, &xoff, &yoff);
	// An offset factor of -1 leaves the coordinate as it is, 0 adds one border width and 1 adds
	// two: with bw 2, x 10 becomes 10, 12 or 14. The size is left at zero because only x and y are
	// copied back.
	rectangle r = {attr_g->x + xoff * bw + bw, attr_g->y + yoff * bw + bw, 0, 0};
	if (mode == PLACE_INITIAL)
	{
		gravity_add_decoration(fw->hints.win_gravity, fw, &r, &r);
	}
	attr_g->x = r.x;
	attr_g->y = r.y;
	// A position from the client never asks for an interactive resize.
	return 0;
}

// The order of the steps matters: the screen area, desk and page must be settled, and the view
// switched if need be, before a position is computed from them. The result is nonzero when the
// placement asks for an interactive resize to follow. Besides attr_g and reason, fw->Desk is
// changed, and possibly the current desk and viewport.
int __place_window(const exec_context_t *exc, window_style *pstyle, rectangle *attr_g, pl_start_style_t start_style,
	int mode, initial_window_options_t *win_opts, pl_reason_t *reason)
{
	TarqWindow *fw = exc->w.fw;
	pl_flags_t flags;
	memset(&flags, 0, sizeof(flags));
	// PlaceAgain passes zeroed options, so its window counts as not captured here and goes through
	// the same desk and page choice as a new one.
	bool is_captured = win_opts->flags.do_override_ppos;
	bool skips_mapping = fw->flags.common.s.do_not_show_on_map;
	int placement_mode = pstyle->flags.placement_mode;

	// 1. Whether the start desk, page and screen count this time.
	if (pstyle->flags.use_start_on_desk || pstyle->flags.use_start_on_screen)
	{
		flags.do_honor_starts_on_page = 1;
		flags.do_honor_starts_on_screen = 1;
		// Separates windows captured again, or captured after a restart, from those of the first
		// capture. Each case has its own style flag, and at most one of the two tests below can
		// hold.
		bool is_recapture = Scr.flags.are_windows_captured || Restarting;
		if (is_captured && is_recapture && !pstyle->flags.recapture_honors_starts_on_page)
		{
			ignore_starts_on_page(&flags, reason);
		}
		if (is_captured && !is_recapture && !pstyle->flags.capture_honors_starts_on_page)
		{
			ignore_starts_on_page(&flags, reason);
		}
		if (is_interactive_mode(placement_mode) && !pstyle->flags.manual_placement_honors_starts_on_page &&
			!is_captured && skips_mapping)
		{
			// Only the page flag is cleared, so a start screen still counts.
			flags.do_honor_starts_on_page = 0;
			reason->page.reason = PR_PAGE_IGNORE_INVALID;
			reason->page.do_ignore_starts_on_page = 1;
			tarq_msg(WARN, "__place_window",
				"invalid style combination used: StartsOnPage/StartsOnDesk and SkipMapping don't work with "
				"ManualPlacement and TileManualPlacement. Putting window on current page, please use another "
				"placement style or ActivePlacementHonorsStartsOnPage.");
		}
	}

	// 2. and 3. The screen area.
	tscreen_scr_t scr;
	// A start screen that is set but ignored widens the area to the global screen. Without a start
	// screen, the current one is used.
	if (pstyle->flags.use_start_on_screen)
	{
		scr = flags.do_honor_starts_on_screen ? start_style.screen : TSCREEN_GLOBAL;
	}
	else
	{
		scr = TSCREEN_CURRENT;
	}
	reason->screen.screen = scr;
	rectangle screen_g;
	{
		tscreen_scr_arg arg;
		arg.mouse_ev = nullptr;
		TScreenGetScrRect(&arg, scr, &screen_g.x, &screen_g.y, &screen_g.width, &screen_g.height);
	}
	// Modes 3 and 7 are the rows of mode_chains that run the overlap search. They receive the full
	// screen area, while the other modes have it cut down to the working area beforehand.
	if (placement_mode != 3 && placement_mode != 7)
	{
		EWMH_GetWorkAreaIntersection(fw, &screen_g.x, &screen_g.y, &screen_g.width, &screen_g.height,
			pstyle->flags.ewmh_placement_mode);
		reason->screen.was_modified_by_ewmh_workingarea = 1;
	}
	reason->screen.g = screen_g;

	// 4. The desk.
	if (!is_captured)
	{
		// A captured window skips this and keeps the desk it already has unless a rule below
		// replaces it.
		fw->Desk = Scr.CurrentDesk;
		reason->desk.reason = PR_DESK_CURRENT;
	}
	else
	{
		reason->desk.reason = PR_DESK_CAPTURE;
	}
	if (pstyle->flags.common.is_sticky_across_desks)
	{
		fw->Desk = Scr.CurrentDesk;
		reason->desk.reason = PR_DESK_STICKY;
	}
	else if (pstyle->flags.use_start_on_desk && start_style.desk != 0 && flags.do_honor_starts_on_page)
	{
		// Undoes the stored form: 1 means desk 0 and 4 means desk 3, while negative values are
		// stored unchanged. The value 0 means none and was excluded by the condition.
		fw->Desk = (start_style.desk > -1) ? start_style.desk - 1 : start_style.desk;
		// sod_reason was set beforehand, by setup_window_placement or by the X resources, and
		// tells which of them supplied the start desk.
		reason->desk.reason = reason->desk.sod_reason;
	}
	else
	{
		// Each of these overwrites fw->Desk only if it finds something, so the last one that does
		// wins: WM_DESKTOP over the transient parent, and the parent over the window group. When
		// stickiness or a start desk has decided, WM_DESKTOP is neither read nor deleted.
		desk_from_window_group(fw, reason);
		desk_from_transient_parent(fw, reason);
		desk_from_wm_desktop(fw, reason);
	}
	reason->desk.desk = fw->Desk;
	if (!is_captured && !skips_mapping)
	{
		// The switch is noted only when the desk really differs, although goto_desk is called
		// either way.
		if (Scr.CurrentDesk != fw->Desk)
		{
			reason->desk.do_switch_desk = 1;
		}
		goto_desk(fw->Desk);
	}

	// 5. The page.
	int pdeltax = 0;
	// Both deltas stay 0 unless the window goes to a page that is not brought into view. The
	// position code subtracts them.
	int pdeltay = 0;
	if (pstyle->flags.common.is_sticky_across_pages)
	{
		reason->page.reason = PR_PAGE_STICKY;
	}
	else if (pstyle->flags.use_start_on_desk && start_style.page_x != 0 && start_style.page_y != 0)
	{
		// a page far past the desk lies past its end, not wrapped around the int range
		int px = SaturateInt((long long)(start_style.page_x - 1) * Scr.MyDisplayWidth);
		// The stored page number is one too high, so page_y 3 at a display height of 1080 gives 2
		// * 1080 = 2160. The product is formed in long long, because int could overflow before
		// SaturateInt limits it.
		int py = SaturateInt((long long)(start_style.page_y - 1) * Scr.MyDisplayHeight);
		reason->page.reason = PR_PAGE_STYLE;
		if (!is_captured && !skips_mapping)
		{
			// The view itself moves to the start page, so the deltas remain 0 and positions
			// relative to the view already fall on that page.
			MoveViewport(px, py, True);
			reason->page.do_switch_page = 1;
		}
		else if (flags.do_honor_starts_on_page)
		{
			// The view stays, so the distance from the target page to the view is kept instead.
			// With Vx 1920 and px 3840 the delta is -1920, and subtracting it turns x 100 into
			// 2020, which is x 100 on the target page as seen from the view.
			pdeltax = Scr.Vx - px;
			pdeltay = Scr.Vy - py;
			reason->page.do_honor_starts_on_page = 1;
		}
	}

	// 6. The position.
	__place_get_placement_flags(&flags, fw, pstyle, win_opts, mode, reason);
	int rc;
	if (flags.do_not_use_wm_placement)
	{
		rc = __place_get_nowm_pos(exc, pstyle, attr_g, flags, screen_g, start_style, mode, win_opts, reason,
			pdeltax, pdeltay);
	}
	else
	{
		rc = __place_get_wm_pos(exc, pstyle, attr_g, flags, screen_g, start_style, mode, win_opts, reason,
			pdeltax, pdeltay);
	}
	reason->pos.x = attr_g->x;
	reason->pos.y = attr_g->y;
	return rc;
}

// The algorithms each placement mode runs, in order, by mode value.
struct mode_chain_row
{
	// Unused slots are null. The second algorithm runs only if the first ends with a negative
	// penalty.
	const pl_algo_t *algos[2];
	bool use_percent;
};
// The row number is the style's placement_mode. The mode numbers tested in is_interactive_mode,
// __place_window, __place_get_wm_pos and the explanation, as well as the rows of algo_names,
// depend on this order.
const mode_chain_row mode_chains[] = {
	{{&manual_placement_algo, nullptr}, false},              // 0 Manual
	{{&smart_placement_algo, &manual_placement_algo}, false}, // 1 TileManual
	{{&manual_placement_algo, nullptr}, false},              // 2 Manual
	{{&minoverlap_placement_algo, nullptr}, true},           // 3 MinOverlapPercent
	{{&cascade_placement_algo, nullptr}, false},             // 4 Cascade
	{{&smart_placement_algo, &cascade_placement_algo}, false}, // 5 TileCascade
	{{&cascade_placement_algo, nullptr}, false},             // 6 Cascade
	{{&minoverlap_placement_algo, nullptr}, false},          // 7 MinOverlap
	{{&position_placement_algo, nullptr}, false},            // 8 Position
};

// One row per code: the texts of the explanation.
const char *const desk_reason_texts[] = {"current desk", "specified by style", "specified by 'desk' X resource",
	"specified by 'page' X resource", "window was (re)captured", "window is sticky",
	"same desk as window group leader", "same desk as window group member",
	"transient window placed on same desk as parent", "specified by _XA_WM_DESKTOP property"};
// This table and its neighbours are indexed by the preason enums in placement.h, so a new enum
// value needs a text at the same place.
const char *const page_reason_texts[] = {"current page", "specified by style", "specified by 'page' X resource",
	"window was (re)captured", "requested page ignored because of invalid style combination",
	"current page (window is sticky)"};
const char *const screen_reason_texts[] = {
	"current screen", "specified by style", "specified by 'tarqscreen' X resource", "window was (re)captured"};
const char *const pos_reason_texts[] = {"normal placement", "ignored program specified position",
	"used program specified position", "ignored user specified position", "used user specified position",
	"by PlaceAgain command", "window was (re)captured", "StartsOnPage style overridden by application via USPos"};
// Rows follow mode_chains. The last one ends in a colon because the position string is printed
// right after it.
const char *const algo_names[] = {"Manual", "TileManual", "Manual", "MinOverlapPercent", "Cascade", "TileCascade",
	"Cascade", "MinOverlap", "Position args: "};

// The array size is deduced from the argument, so a code outside the table yields "bug" instead of
// a read past its end.
template <size_t N> const char *text_of(const char *const (&texts)[N], int code)
{
	return (code >= 0 && (size_t)code < N) ? texts[code] : "bug";
}

// Appends formatted text; the explanation is cut at the buffer's size.
void append(std::string *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void append(std::string *s, const char *fmt, ...)
{
	char line[2048];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(line, sizeof(line), fmt, ap);
	va_end(ap);
	*s += line;
}

} // namespace

// The results go into pstyle, where they replace the style's start values, and into reason. It
// must therefore run before setup_window_placement copies those values into start_style.
void __place_handle_x_resources(TarqWindow *fw, window_style *pstyle, pl_reason_t *reason)
{
	// The -workspace option takes its value from the next argument, so "-workspace 3" gives the
	// desk resource the value 3.
	static XrmOptionDescRec table[] = {
		{(char *)"-workspacf", (char *)"*junk", XrmoptionSepArg, nullptr},
		{(char *)"-workspace", (char *)"*desk", XrmoptionSepArg, nullptr},
		{(char *)"-xrn", nullptr, XrmoptionResArg, nullptr},
		{(char *)"-xrm", nullptr, XrmoptionResArg, nullptr},
	};
	char **argv = nullptr;
	int argc = 0;
	// A command with no arguments is treated like none at all, which also keeps argv[0] below from
	// being read in an empty list. The list may still have been allocated, hence the separate test
	// before freeing it.
	if (!TGetCommand(dpy, FW_W(fw), &argv, &argc) || argc <= 0 || argv == nullptr)
	{
		if (argv != nullptr)
		{
			XFreeStringList(argv);
		}
		return;
	}
	// The resources are looked up under the program's name: one with separators, wildcards or blanks (or of
	// absurd length) names none, and the resource manager cannot take it (it splits a name at its separators
	// into a list of fixed length on its stack, and keeps every part for good).
	if (!IsPlainResourceName(argv[0]))
	{
		XFreeStringList(argv);
		return;
	}
	std::string program = argv[0];
	XrmDatabase db = client_resources_database(program.c_str());
	MergeClientCmdLineResources(&db, table, 4, program.c_str(), argc, argv, client_resource_names,
		n_client_resource_names);
	XrmValue v;
	if (GetResourceString(db, "desk", program.c_str(), &v))
	{
		pstyle->start_desk = resource_number(v);
		reason->desk.sod_reason = PR_DESK_X_RESOURCE_DESK;
		pstyle->flags.use_start_on_desk = 1;
	}
	if (GetResourceString(db, "tarqscreen", program.c_str(), &v))
	{
		pstyle->start_screen = TScreenGetScreenArgument(resource_value(v).c_str(), 'c');
		reason->screen.reason = PR_SCREEN_X_RESOURCE_TARQSCREEN;
		reason->screen.screen = pstyle->start_screen;
		pstyle->flags.use_start_on_screen = 1;
	}
	// Looked up after "desk", so a desk number given here replaces the one from that resource.
	if (GetResourceString(db, "page", program.c_str(), &v))
	{
		int n[3];
		// read as the commands read numbers: one past the int range is its nearest end
		int count = GetIntegerArguments(resource_value(v).c_str(), nullptr, n, 3);
		// The count decides what the numbers mean: "3" is a desk, "1 2" is a page, and "3 1 2" is
		// desk 3 with page 1 2. For two numbers the start desk is left as it was.
		if (count == 1 || count == 3)
		{
			pstyle->start_desk = style_start_number(n[0]);
			reason->desk.sod_reason = PR_DESK_X_RESOURCE_PAGE;
		}
		if (count == 2 || count == 3)
		{
			int *page = (count == 2) ? &n[0] : &n[1];
			pstyle->start_page_x = style_start_number(page[0]);
			pstyle->start_page_y = style_start_number(page[1]);
			reason->page.reason = PR_PAGE_X_RESOURCE_PAGE;
			reason->page.px = pstyle->start_page_x;
			reason->page.py = pstyle->start_page_y;
		}
		if (count >= 1)
		{
			// __place_window looks at the start page only when this flag is set, so it is needed
			// even if the resource names a page without a desk.
			pstyle->flags.use_start_on_desk = 1;
		}
	}
	// The value v refers to memory owned by the database, which may be destroyed only now that the
	// numbers have been taken out.
	XFreeStringList(argv);
	if (db != nullptr)
	{
		XrmDestroyDatabase(db);
	}
}

// The first case that applies decides: PlaceAgain, an accepted position hint, a dock, a captured
// window, and last a window that starts as an icon. Reasons noted while the hints are read may be
// replaced by a later case.
void __place_get_placement_flags(pl_flags_t *ret_flags, TarqWindow *fw, window_style *pstyle,
	initial_window_options_t *win_opts, int mode, pl_reason_t *reason)
{
	bool is_transient = fw->flags.is_transient;
	// Transient windows have their own pair of style flags for ignoring the client's position.
	bool override_ppos = is_transient ? pstyle->flags.use_no_transient_pposition : pstyle->flags.use_no_pposition;
	bool override_uspos = is_transient ? pstyle->flags.use_no_transient_usposition : pstyle->flags.use_no_usposition;
	bool use_pos = false;
	if (fw->hints.flags & PPosition)
	{
		if (!override_ppos)
		{
			use_pos = true;
			reason->pos.reason = PR_POS_USE_PPOS;
		}
		else
		{
			reason->pos.reason = PR_POS_IGNORE_PPOS;
		}
	}
	// Tested after PPosition so that an accepted user position names the reason when both hints
	// are set. An ignored one must not hide that the program's position is in use.
	if (fw->hints.flags & USPosition)
	{
		if (!override_uspos)
		{
			use_pos = true;
			reason->pos.reason = PR_POS_USE_USPOS;
		}
		else if (reason->pos.reason != PR_POS_USE_PPOS)
		{
			reason->pos.reason = PR_POS_IGNORE_USPOS;
		}
	}
	if (mode == PLACE_AGAIN)
	{
		ret_flags->do_not_use_wm_placement = 0;
		reason->pos.reason = PR_POS_PLACE_AGAIN;
	}
	else if (use_pos)
	{
		ret_flags->do_not_use_wm_placement = 1;
	}
	else if (fw->ewmh_window_type == 3)
	{
		// a dock (panel, tray) stays where it put itself, with or without a position hint
		ret_flags->do_not_use_wm_placement = 1;
		reason->pos.reason = PR_POS_USE_PPOS;
	}
	else if (win_opts->flags.do_override_ppos)
	{
		ret_flags->do_not_use_wm_placement = 1;
		reason->pos.reason = PR_POS_CAPTURE;
	}
	else if (!ret_flags->do_honor_starts_on_page && fw->wmhints != nullptr && (fw->wmhints->flags & StateHint) &&
		fw->wmhints->initial_state == IconicState)
	{
		// __place_get_wm_pos replaces the manual algorithm by cascade when this is set, so a
		// window that starts as an icon does not wait for the user to place it.
		ret_flags->do_forbid_manual_placement = 1;
		reason->pos.do_not_manual_icon_placement = 1;
	}
}

int __place_get_wm_pos(const exec_context_t *exc, window_style *pstyle, rectangle *attr_g, pl_flags_t flags,
	rectangle screen_g, pl_start_style_t start_style, int mode, initial_window_options_t *win_opts,
	pl_reason_t *reason, int pdeltax, int pdeltay)
{
	(void)start_style;
	(void)mode;
	(void)win_opts;
	TarqWindow *fw = exc->w.fw;
	pl_arg_t arg;
	memset(&arg, 0, sizeof(arg));
	arg.exc = exc;
	arg.style = pstyle;
	arg.reason = reason;
	arg.place_fw = fw;
	arg.place_g = fw->g.frame;
	arg.screen_g = screen_g;
	// The page corners are relative to the current view. For a target page one display to the
	// right, pdeltax is -1920 and a screen at x 0 gives a left edge of 1920.
	arg.page_p1.x = screen_g.x - pdeltax;
	arg.page_p1.y = screen_g.y - pdeltay;
	arg.page_p2.x = arg.page_p1.x + screen_g.width;
	arg.page_p2.y = arg.page_p1.y + screen_g.height;
	arg.pdelta_p.x = pdeltax;
	arg.pdelta_p.y = pdeltay;
	arg.flags.do_honor_starts_on_page = flags.do_honor_starts_on_page;
	arg.flags.use_ewmh_dynamic_working_areapercent = (pstyle->flags.ewmh_placement_mode == 1);
	pl_ret_t ret;
	memset(&ret, 0, sizeof(ret));
	// Negative means that no position has been found yet. The loop below relies on it to start,
	// since a zeroed penalty would count as a perfect result.
	ret.best_penalty = -1;
	fw->flags.is_placed_by_tarq = 1;

	int placement_mode = pstyle->flags.placement_mode;
	if (flags.do_forbid_manual_placement)
	{
		// Modes 0 and 2 become plain cascade, and mode 1 keeps its smart search but falls back to
		// cascade in place of manual placement.
		if (placement_mode == 0 || placement_mode == 2)
		{
			placement_mode = 4;
		}
		else if (placement_mode == 1)
		{
			placement_mode = 5;
		}
	}
	// Stored after the replacement, so the explanation names the method that is really used.
	reason->pos.algo = placement_mode;

	// The chain of the mode; a mode beyond the table runs nothing and the placement fails.
	const pl_algo_t *chain[31];
	int n = 0;
	if (placement_mode >= 0 && (size_t)placement_mode < sizeof(mode_chains) / sizeof(mode_chains[0]))
	{
		const mode_chain_row &row = mode_chains[placement_mode];
		arg.flags.use_percent = row.use_percent;
		for (const pl_algo_t *algo : row.algos)
		{
			if (algo != nullptr)
			{
				chain[n++] = algo;
			}
		}
	}
	// Stops at the first algorithm that delivers a penalty of 0 or more. For mode 5, cascade runs
	// only when the smart search found no place.
	for (int i = 0; i < n && ret.best_penalty < 0; i++)
	{
		arg.algo = chain[i];
		placement_loop(&ret, &arg);
	}
	if (ret.best_penalty >= 0)
	{
		attr_g->x = ret.best_p.x;
		attr_g->y = ret.best_p.y;
	}
	else
	{
		// The window still gets a defined position when the whole chain fails, and the explanation
		// reports it as the default.
		attr_g->x = 0;
		attr_g->y = 0;
		reason->pos.has_placement_failed = 1;
	}
	return ret.flags.do_resize_too;
}

void __explain_placement_text(char *buf, size_t size, TarqWindow *fw, const pl_reason_t *reason)
{
	std::string s;
	append(&s, "placed new window 0x%x '%s':\n", (unsigned int)FW_W(fw),
		fw->name.name != nullptr ? fw->name.name : "");
	append(&s, "  initial size %dx%d\n", fw->g.frame.width, fw->g.frame.height);
	append(&s, "  desk %d (%s)\n", reason->desk.desk, text_of(desk_reason_texts, reason->desk.reason));
	if (reason->desk.do_switch_desk)
	{
		s += "    (switched to desk)\n";
	}
	// These two reasons carry no page numbers of their own. In the other cases the stored numbers
	// are one too high, so a px of 3 is printed as page 2.
	if (reason->page.reason == PR_PAGE_CURRENT || reason->page.reason == PR_PAGE_STICKY)
	{
		append(&s, "  %s\n", text_of(page_reason_texts, reason->page.reason));
	}
	else
	{
		append(&s, "  page %d %d (%s)\n", reason->page.px - 1, reason->page.py - 1,
			text_of(page_reason_texts, reason->page.reason));
	}
	if (reason->page.do_switch_page)
	{
		s += "    (switched to page)\n";
	}
	if (reason->page.do_ignore_starts_on_page)
	{
		s += "    (possibly ignored StartsOnPage)\n";
	}
	if (TScreenIsEnabled() || TScreenIsSLSEnabled())
	{
		char screen_name[32];
		TScreenSpecToString(screen_name, sizeof(screen_name), reason->screen.screen);
		append(&s, "  screen: %s: %d %d %dx%d (%s)\n", screen_name, reason->screen.g.x, reason->screen.g.y,
			reason->screen.g.width, reason->screen.g.height, text_of(screen_reason_texts, reason->screen.reason));
		if (reason->screen.was_modified_by_ewmh_workingarea)
		{
			s += "    (screen area modified by EWMH working area)\n";
		}
	}
	append(&s, "  position %d %d", reason->pos.x, reason->pos.y);
	const char *pos_text = text_of(pos_reason_texts, reason->pos.reason);
	// The listed reasons are those where an algorithm chose the position, so its method and
	// failures are printed. With the others the client's or existing position was used and
	// pos.algo was not set.
	switch (reason->pos.reason)
	{
	case PR_POS_NORMAL:
	case PR_POS_IGNORE_PPOS:
	case PR_POS_IGNORE_USPOS:
	case PR_POS_PLACE_AGAIN:
		append(&s, ", placed by tarq (%s)\n", pos_text);
		append(&s, "    placement method: %s%s\n", text_of(algo_names, reason->pos.algo),
			(reason->pos.algo == 8 && reason->pos.pl_position_string != nullptr) ? reason->pos.pl_position_string
																				   : "");
		if (reason->pos.do_not_manual_icon_placement)
		{
			s += "    (icon not placed manually)\n";
		}
		if (reason->pos.is_pl_position_string_invalid)
		{
			s += "    (invalid position string)\n";
		}
		if (reason->pos.has_manual_failed)
		{
			s += "    (manual placement failed)\n";
		}
		if (reason->pos.has_placement_failed)
		{
			s += "    (placement failed default pos 0 0)\n";
		}
		break;
	default:
		append(&s, "  (%s)\n", pos_text);
		break;
	}
	if (reason->pos.do_adjust_off_screen)
	{
		s += "    (adjusted to force window on screen)\n";
	}
	if (reason->pos.do_adjust_off_page)
	{
		s += "    (adjusted to force window on page)\n";
	}
	// With no room at all, not even the terminating zero may be written, and size - 1 below would
	// wrap to a huge value.
	if (size == 0)
	{
		return;
	}
	size_t n = std::min(s.size(), size - 1);
	memcpy(buf, s.data(), n);
	buf[n] = 0;
}

void __explain_placement(TarqWindow *fw, const pl_reason_t *reason)
{
	char buf[2048];
	__explain_placement_text(buf, sizeof(buf), fw, reason);
	// Names and position strings are client and user text: the finished buffer is never a format.
	tarq_msg(INFO, "__explain_placement", "%s", buf);
}

// The style copy and win_opts are changed along the way: resources may overwrite the start values,
// and a style that starts iconic sets initial_state. A result of 1 means that an interactive
// resize should follow.
int setup_window_placement(TarqWindow *fw, window_style *pstyle, rectangle *attr_g,
	initial_window_options_t *win_opts, int mode)
{
	pl_reason_t reason;
	memset(&reason, 0, sizeof(reason));
	if (pstyle->flags.use_start_on_desk)
	{
		// Kept apart from desk.reason because it is not yet known whether the start desk will be
		// honored. __place_window copies it over once it is.
		reason.desk.sod_reason = PR_DESK_STYLE;
		reason.page.px = pstyle->start_page_x;
		reason.page.py = pstyle->start_page_y;
	}
	if (pstyle->flags.use_start_on_screen)
	{
		reason.screen.reason = PR_SCREEN_STYLE;
		reason.screen.screen = pstyle->start_screen;
	}
	// Must come after the style's reasons, which it may overwrite, and before start_style is
	// filled from pstyle.
	__place_handle_x_resources(fw, pstyle, &reason);
	if (pstyle->flags.do_start_iconic)
	{
		win_opts->initial_state = IconicState;
	}
	exec_context_changes_t ecc;
	memset(&ecc, 0, sizeof(ecc));
	ecc.type = EXCT_NULL;
	ecc.w.fw = fw;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE | ECC_FW);
	pl_start_style_t start_style;
	start_style.desk = pstyle->start_desk;
	start_style.page_x = pstyle->start_page_x;
	start_style.page_y = pstyle->start_page_y;
	start_style.screen = pstyle->start_screen;
	int rc = __place_window(exc, pstyle, attr_g, start_style, mode, win_opts, &reason);
	exc_destroy_context(exc);
	if (Scr.bo.do_explain_window_placement)
	{
		__explain_placement(fw, &reason);
	}
	return rc != 0;
}

void CMD_PlaceAgain(F_CMD_ARGS)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return;
	}
	XWindowAttributes attr;
	// A result of zero means that the server could not report on the window, for instance because
	// it is already gone, so nothing is placed.
	if (!XGetWindowAttributes(dpy, FW_W(fw), &attr))
	{
		return;
	}
	bool do_animate = false;
	bool do_place_icon = false;
	// PeekToken moves action past the token it returns, which drives the loop. Unknown words are
	// skipped without a message.
	for (char *token = PeekToken(action, &action); token != nullptr; token = PeekToken(action, &action))
	{
		if (StrEquals(token, "Anim"))
		{
			do_animate = true;
		}
		else if (StrEquals(token, "icon"))
		{
			do_place_icon = true;
		}
	}
	int old_desk = fw->Desk;
	if (fw->flags.is_iconified)
	{
		// An iconified window is touched only if the icon option was given and its icon is not
		// suppressed. For a window that is not iconified the option has no effect.
		if (!do_place_icon || fw->flags.common.s.is_icon_suppressed)
		{
			return;
		}
		fw->Desk = Scr.CurrentDesk;
		placement_window_changed(fw);
		// The old geometry has to be read before AutoPlaceIcon changes it, since __move_icon needs
		// both ends of the move.
		rectangle old_g;
		get_icon_geometry(fw, &old_g);
		fw->flags.is_icon_moved = 0;
		AutoPlaceIcon(fw, nullptr, False);
		rectangle new_g;
		get_icon_geometry(fw, &new_g);
		__move_icon(fw, new_g.x, new_g.y, old_g.x, old_g.y, do_animate, False);
	}
	else
	{
		window_style style;
		memset(&style, 0, sizeof(style));
		lookup_style(fw, &style);
		initial_window_options_t win_opts;
		// The zeroed options mark the window as not captured, so fw->Desk starts from the current
		// desk and may differ from old_desk afterwards.
		memset(&win_opts, 0, sizeof(win_opts));
		rectangle attr_g = {attr.x, attr.y, attr.width, attr.height};
		setup_window_placement(fw, &style, &attr_g, &win_opts, PLACE_AGAIN);
		free_looked_up_style(&style);
		// A single step of 1.0 covers the whole distance at once, so the window jumps to its place
		// unless Anim was given.
		float one_step[] = {1.0f};
		AnimatedMoveTarqWindow(
			fw, FW_W_FRAME(fw), -1, -1, attr_g.x, attr_g.y, False, -1, do_animate ? nullptr : one_step);
	}
	if (fw->Desk != old_desk)
	{
		int new_desk = fw->Desk;
		// Placement has already written the new desk into fw->Desk. The old one is put back first
		// so that do_move_window_to_desk sees a real change and carries out the move itself.
		fw->Desk = old_desk;
		placement_window_changed(fw);
		do_move_window_to_desk(fw, new_desk);
	}
}
