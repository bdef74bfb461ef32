// Menu position and options: the context word, the two position arguments and the option keywords of Menu and Popup, and the position they give a menu.
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "Parse.h"
#include "Strings.h"
#include "TEvent.h"
#include "TScreen.h"

#include "menuroot.h"
#include "misc.h"
#include "screen.h"

// Turns the text after a menu command into a MenuOptions record, then turns that record into root
// coordinates once the menu's size is known. get_menu_options finds a context rectangle, has
// get_one_menu_position_argument resolve x and then y against it, and reads the trailing keywords;
// get_popup_options feeds it the text of a menu item. Parsing stores factors of the menu's own
// size rather than a final position, so get_xy_from_position_hints must run afterwards with the
// real width and height. last_saved_pos_hints carries a position into the next get_menu_options
// call, which uses it up whether or not it applies.
saved_pos_hints last_saved_pos_hints;

namespace {

// The kind only selects how the context rectangle is computed. Rectangle and the two root kinds
// have their own paths and an item narrows its menu's rectangle; the other kinds share the window
// path and differ only in the window chosen.
enum context_kind
{
	CTX_NONE,
	CTX_WINDOW,
	CTX_ICON,
	CTX_MENU,
	CTX_ITEM,
	CTX_ROOT,
	CTX_XINERAMAROOT,
	CTX_MOUSE,
	CTX_RECTANGLE
};

// The title button number of a "buttonN" word, or -1 when the word is no such context word.
int button_context_number(const char *word)
{
	if (strncasecmp(word, "button", 6) != 0)
		return -1;
	const char *p = word + 6;
	// strtol would accept a sign, so "button+1" has to be turned away here, as does a bare
	// "button".
	if (*p == '\0' || *p == '+' || *p == '-')
		return -1;
	char *end;
	long n = strtol(p, &end, 10);
	if (*end != '\0' || n < 0 || n > 9)
		return -1;
	return (int)n;
}

Window icon_window(TarqWindow *fw)
{
	// The picture window is preferred; an icon without one is represented by its title window.
	return (fw->wins.icon_pixmap_w != None) ? fw->wins.icon_pixmap_w : fw->wins.icon_title_w;
}

// Root rectangle of w; 0 when the server cannot tell.
int root_rect_of(Window w, int *x, int *y, int *width, int *height)
{
	Window root;
	Window child;
	unsigned uw, uh, ubw, ud;
	int wx, wy;

	if (w == None || !XGetGeometry(dpy, w, &root, &wx, &wy, &uw, &uh, &ubw, &ud))
		return 0;
	// XGetGeometry reports a position relative to the parent, which for a framed window is not the
	// root, so the window's own origin is translated instead.
	if (!XTranslateCoordinates(dpy, w, Scr.Root, 0, 0, x, y, &child))
		return 0;
	*width = (int)uw;
	*height = (int)uh;
	return 1;
}

// Largest magnitude of a number in a position term: far past any screen, and small enough that
// sums of many terms times a screen size stay finite.
constexpr double max_position_number = 1e9;

// Reads a signed decimal number (sign, digits, optional fraction; no exponent, no base prefix) at s;
// the text after it, or nullptr when s does not start with one. The value saturates.
const char *read_decimal(const char *s, float *value)
{
	const char *p = s;
	double sign = 1;
	double v = 0;
	bool digits = false;

	if (*p == '+' || *p == '-')
	{
		sign = (*p == '-') ? -1 : 1;
		p++;
	}
	for (; isdigit((unsigned char)*p); p++)
	{
		digits = true;
		// Digits past the limit are still consumed, so the returned pointer lands after the whole
		// number even when the value saturates.
		if (v < max_position_number)
			v = v * 10 + (*p - '0');
	}
	if (*p == '.')
	{
		double scale = 0.1;
		for (p++; isdigit((unsigned char)*p); p++, scale /= 10)
		{
			digits = true;
			v += (*p - '0') * scale;
		}
	}
	// One digit on either side of the point is enough: "5." and ".5" are numbers, while "+" and
	// "." are not.
	if (!digits)
		return nullptr;
	*value = (float)(sign * (v < max_position_number ? v : max_position_number));
	return p;
}

} // namespace

int float_to_int_with_tolerance(float f)
{
	// The cast truncates toward zero, so a small push away from zero absorbs rounding error:
	// 99.996 becomes 100 and -2.997 becomes -3, while 99.9 stays 99.
	const double tolerance = (f >= 0) ? 0.005 : -0.005;
	const double v = (double)f + tolerance;

	// Saturated: a position term far past the screen must not wrap, and NaN has no side.
	if (v != v)
		return 0;
	// The range is tested before the cast because converting an out-of-range double to int is
	// undefined.
	if (v >= (double)INT_MAX)
		return INT_MAX;
	if (v <= (double)INT_MIN)
		return INT_MIN;
	return (int)v;
}

// Resolves one argument against a context starting at x with size w. Success returns the text
// after the argument; failure returns action itself and leaves the outputs untouched, so callers
// detect an error by comparing pointers. The menu's own size is unknown here, so its share goes
// into width_factor.
char *get_one_menu_position_argument(char *action, int x, int w, int *pFinalX, int *x_offset, float *width_factor,
	float *context_width_factor, int *is_menu_relative)
{
	char *token = nullptr;
	char *rest = GetNextToken(action, &token);
	float fx = 0;
	float fw = 0;
	float fcw = 0;
	int off = 0;
	int menu_rel = 0;

	if (token == nullptr)
		return action;
	const char *s = token;
	if (*s == 'o')
	{
		float n = 0;
		const char *end = read_decimal(s + 1, &n);

		if (end == nullptr)
		{
			free(token);
			return action;
		}
		// "oN" aligns the point N percent along the menu with the same point of the context. With
		// x 100, w 200 and "o50", the final x is 200 and the width factor -0.5, so a menu 80 wide
		// starts at 160, centred.
		fx += n / 100.0f * (float)w;
		fw -= n / 100.0f;
		fcw += n / 100.0f;
		s = end;
	}
	else if (*s == 'c')
	{
		fx += (float)w / 2;
		fw -= 0.5f;
		fcw += 0.5f;
		s++;
	}
	// Terms follow one another without separators, each with its own unit: m is percent of the
	// menu, p is pixels, and no suffix is percent of the context. "100-10p" with w 200 adds 200
	// and then -10.
	while (*s != '\0')
	{
		float n = 0;
		const char *end = read_decimal(s, &n);

		if (end == nullptr)
		{
			free(token);
			return action;
		}
		s = end;
		if (*s == 'm')
		{
			fw += n / 100.0f;
			menu_rel = 1;
			s++;
		}
		else if (*s == 'p')
		{
			fx += n;
			// Pixels are also summed separately, since a reversed menu has to negate them without
			// touching the percentages.
			off = SaturateInt((long long)off + (long long)n);
			s++;
		}
		else
		{
			fx += n / 100.0f * (float)w;
			fcw += n / 100.0f;
		}
	}
	*pFinalX = SaturateInt((long long)x + float_to_int_with_tolerance(fx));
	*x_offset = off;
	*width_factor = fw;
	*context_width_factor = fcw;
	*is_menu_relative = menu_rel;
	free(token);
	return rest;
}

// Returns the first text not consumed. Only pops->flags is cleared, so the caller must have set
// pos_hints.has_screen_origin: nonzero keeps the caller's origin in most cases, zero lets this
// function choose one.
char *get_menu_options(char *action, Window w, TarqWindow *fw, XEvent *e, MenuRoot *mr, MenuItem *mi,
	MenuOptions *pops)
{
	const int was_saved_valid = last_saved_pos_hints.flags.is_last_menu_pos_hints_valid;
	char *naction = action;
	int x = 0, y = 0, width = 0, height = 0;
	bool has_context = false;
	bool fail = false;

	// The saved position is good for one call, so its validity is copied first and cleared before
	// any return.
	last_saved_pos_hints.flags.is_last_menu_pos_hints_valid = 0;
	if (pops == nullptr)
	{
		tarq_msg(ERR, "get_menu_options", "no MenuOptions pointer passed");
		return action;
	}
	memset(&pops->flags, 0, sizeof(pops->flags));
	if (action != nullptr && *action != '\0')
	{
		char *tok = nullptr;
		char *after = GetNextToken(action, &tok);
		context_kind kind = CTX_NONE;
		Window cw = None;
		int button = -1;

		pops->pos_hints.is_relative = 1;
		pops->pos_hints.menu_width = 0;
		pops->pos_hints.is_menu_relative = 0;
		if (tok == nullptr)
			after = action;
		else if (strcasecmp(tok, "context") == 0)
		{
			kind = CTX_WINDOW;
			if (mr != nullptr && mi != nullptr)
				cw = mr->d->window;
			else if (fw != nullptr)
				cw = fw->flags.is_iconified ? icon_window(fw) : fw->wins.frame;
			else
				cw = w;
		}
		else if (strcasecmp(tok, "menu") == 0)
		{
			kind = CTX_MENU;
			if (mr != nullptr)
			{
				cw = mr->d->window;
				pops->pos_hints.is_menu_relative = 1;
				pops->pos_hints.menu_width = mr->s->dim.width;
			}
		}
		else if (strcasecmp(tok, "item") == 0)
		{
			kind = CTX_ITEM;
			if (mr != nullptr && mi != nullptr)
			{
				cw = mr->d->window;
				pops->pos_hints.is_menu_relative = 1;
				pops->pos_hints.menu_width = mr->s->dim.width;
			}
		}
		else if (strcasecmp(tok, "icon") == 0)
		{
			kind = CTX_WINDOW;
			if (fw != nullptr && fw->flags.is_iconified)
				cw = icon_window(fw);
		}
		else if (strcasecmp(tok, "window") == 0)
		{
			kind = CTX_WINDOW;
			if (fw != nullptr && !fw->flags.is_iconified)
				cw = fw->wins.frame;
		}
		else if (strcasecmp(tok, "interior") == 0)
		{
			kind = CTX_WINDOW;
			if (fw != nullptr && !fw->flags.is_iconified)
				cw = fw->wins.client;
		}
		else if (strcasecmp(tok, "title") == 0)
		{
			kind = CTX_WINDOW;
			if (fw != nullptr)
				cw = fw->flags.is_iconified ? fw->wins.icon_title_w : fw->wins.title;
		}
		else if ((button = button_context_number(tok)) >= 0)
		{
			kind = CTX_WINDOW;
			// Button 0 stands for the tenth button and uses index 9; buttons 1 to 9 use indexes 0
			// to 8.
			if (fw != nullptr && !fw->flags.is_iconified)
				cw = fw->wins.button_w[(button == 0) ? 9 : button - 1];
		}
		else if (strcasecmp(tok, "root") == 0)
		{
			kind = CTX_ROOT;
			pops->pos_hints.is_relative = 0;
		}
		else if (strcasecmp(tok, "xineramaroot") == 0)
		{
			kind = CTX_XINERAMAROOT;
			pops->pos_hints.is_relative = 0;
			// This origin replaces even one supplied by the caller, and setting the flag stops the
			// root path below from recording the pointer position instead.
			pops->pos_hints.screen_origin_x = -1;
			pops->pos_hints.screen_origin_y = -1;
			pops->pos_hints.has_screen_origin = 1;
		}
		else if (strcasecmp(tok, "mouse") == 0)
			kind = CTX_MOUSE;
		else if (strcasecmp(tok, "rectangle") == 0)
		{
			char *g = nullptr;
			int gx, gy;
			unsigned gw, gh;
			tscreen_scr_t scr = TSCREEN_CURRENT;

			kind = CTX_RECTANGLE;
			pops->pos_hints.is_relative = 0;
			after = GetNextToken(after, &g);
			if (g == nullptr)
			{
				tarq_msg(ERR, "get_menu_options", "missing rectangle geometry");
				fail = true;
			}
			else
			{
				int flags = TScreenParseGeometryWithScreen(g, &gx, &gy, &gw, &gh, &scr);

				if (!(flags & XValue) || !(flags & YValue))
				{
					tarq_msg(ERR, "get_menu_options", "invalid rectangle geometry");
					fail = true;
				}
				else
				{
					tscreen_scr_arg arg = {};
					int sx, sy, sw, sh;

					arg.mouse_ev = nullptr;
					TScreenGetScrRect(&arg, scr, &sx, &sy, &sw, &sh);
					if (!pops->pos_hints.has_screen_origin)
					{
						pops->pos_hints.screen_origin_x = sx;
						pops->pos_hints.screen_origin_y = sy;
						pops->pos_hints.has_screen_origin = 1;
					}
					width = (flags & WidthValue) ? (int)gw : 1;
					height = (flags & HeightValue) ? (int)gh : 1;
					// A negative offset counts from the far edge. On a screen at 0 and 1920 wide,
					// width 100 with gx -10 gives 1920 - 10 - 100 = 1810.
					x = (flags & XNegative) ? sx + sw + gx - width : sx + gx;
					y = (flags & YNegative) ? sy + sh + gy - height : sy + gy;
				}
				free(g);
			}
			if (fail)
			{
				if (!pops->pos_hints.has_screen_origin)
				{
					pops->pos_hints.screen_origin_x = 0;
					pops->pos_hints.screen_origin_y = 0;
					pops->pos_hints.has_screen_origin = 1;
				}
				free(tok);
				return action;
			}
		}
		else if (strcasecmp(tok, "this") == 0)
		{
			kind = CTX_WINDOW;
			cw = w;
			MenuRoot *wmr = nullptr;
			// The window counts as a menu only if it is registered under MenuContext; the
			// looked-up pointer itself is not needed.
			if (w != None && mr != nullptr && XFindContext(dpy, w, MenuContext, (XPointer *)&wmr) != XCNOENT)
			{
				pops->pos_hints.is_menu_relative = 1;
				pops->pos_hints.menu_width = mr->s->dim.width;
			}
		}
		else
			after = action;
		// An unrecognised word leaves after at action, so the same word is read again as the x
		// argument.
		has_context = (after != action);
		free(tok);

		// the context rectangle in root coordinates
		if (kind == CTX_RECTANGLE)
		{
		}
		else if (kind == CTX_ROOT || kind == CTX_XINERAMAROOT)
		{
			int px = 0, py = 0;

			if (!tev_get_evpos_or_query(dpy, Scr.Root, e, &px, &py))
				px = py = 0;
			if (!pops->pos_hints.has_screen_origin)
			{
				pops->pos_hints.screen_origin_x = px;
				pops->pos_hints.screen_origin_y = py;
				pops->pos_hints.has_screen_origin = 1;
			}
			tscreen_scr_arg arg = {};
			arg.xypos.x = px;
			arg.xypos.y = py;
			TScreenGetScrRect(&arg, (kind == CTX_ROOT) ? TSCREEN_XYPOS : TSCREEN_GLOBAL, &x, &y, &width, &height);
		}
		else
		{
			// Mouse, and any word whose window does not exist, such as "icon" for a window that is
			// not iconified, falls back to a 1x1 rectangle at the pointer.
			if (cw == None || !root_rect_of(cw, &x, &y, &width, &height))
			{
				Window dw;
				int di;
				unsigned du;

				if (!TQueryPointer(dpy, Scr.Root, &dw, &dw, &x, &y, &di, &di, &du))
					x = y = 0;
				width = height = 1;
				if (!pops->pos_hints.has_screen_origin)
				{
					pops->pos_hints.screen_origin_x = x;
					pops->pos_hints.screen_origin_y = y;
					pops->pos_hints.has_screen_origin = 1;
				}
				// Clearing cw keeps the item adjustment below from shifting the pointer position.
				cw = None;
			}
			if (kind == CTX_ITEM && cw != None && mi != nullptr)
			{
				y += mi->y_offset;
				height = mi->height;
			}
			if (!pops->pos_hints.has_screen_origin)
			{
				pops->pos_hints.screen_origin_x = x + width / 2;
				pops->pos_hints.screen_origin_y = y + height / 2;
				pops->pos_hints.has_screen_origin = 1;
			}
		}

		// the two position arguments
		char *xrest = get_one_menu_position_argument(after, x, width, &pops->pos_hints.x, &pops->pos_hints.x_offset,
			&pops->pos_hints.x_factor, &pops->pos_hints.context_x_factor, &pops->pos_hints.is_menu_relative);
		char *yrest = nullptr;
		if (xrest != after)
		{
			int dummy_off;
			float dummy_f;
			int dummy_rel;

			// The x call has overwritten is_menu_relative, so it now tells whether an "m" term was
			// used. In that case x goes back to the context's left edge, because
			// get_xy_from_position_hints adds the offset and context share itself and would
			// otherwise count them twice.
			if (pops->pos_hints.is_menu_relative)
			{
				pops->pos_hints.x = x;
				if (pops->pos_hints.menu_width == 0 && mr != nullptr)
					pops->pos_hints.menu_width = mr->s->dim.width;
			}
			yrest = get_one_menu_position_argument(xrest, y, height, &pops->pos_hints.y, &dummy_off,
				&pops->pos_hints.y_factor, &dummy_f, &dummy_rel);
		}
		if (xrest == after || yrest == xrest)
		{
			// Without a context word the text may simply be option keywords, so failing to read a
			// position is no error.
			if (has_context)
				tarq_msg(ERR, "get_menu_options", "invalid position arguments");
			naction = action;
		}
		else
		{
			naction = yrest;
			pops->flags.has_poshints = 1;
			// The arguments are parsed even when a saved position replaces them, since naction
			// must move past them. Root and rectangle contexts keep the position just given.
			if (was_saved_valid && pops->pos_hints.is_relative)
				pops->pos_hints = last_saved_pos_hints.pos_hints;
		}
	}
	else if (!pops->pos_hints.has_screen_origin)
	{
		int px = 0, py = 0;

		if (!tev_get_evpos_or_query(dpy, Scr.Root, e, &px, &py))
			px = py = 0;
		pops->pos_hints.screen_origin_x = px;
		pops->pos_hints.screen_origin_y = py;
		pops->pos_hints.has_screen_origin = 1;
	}
	if (!pops->flags.has_poshints && was_saved_valid)
	{
		pops->pos_hints = last_saved_pos_hints.pos_hints;
		pops->pos_hints.is_relative = 0;
		pops->flags.has_poshints = 1;
	}
	// the option keywords
	for (;;)
	{
		// The first unknown word ends the loop unconsumed, leaving it for the caller.
		char *tok = nullptr;
		char *after = GetNextToken(naction, &tok);

		if (tok == nullptr)
			break;
		bool known = true;
		if (strcasecmp(tok, "WarpTitle") == 0)
		{
			pops->flags.do_warp_title = 1;
			pops->flags.do_not_warp = 0;
		}
		else if (strcasecmp(tok, "NoWarp") == 0)
		{
			pops->flags.do_not_warp = 1;
			pops->flags.do_warp_title = 0;
		}
		else if (strcasecmp(tok, "Fixed") == 0)
			pops->flags.is_fixed = 1;
		else if (strcasecmp(tok, "SelectInPlace") == 0)
			pops->flags.do_select_in_place = 1;
		else if (strcasecmp(tok, "SelectWarp") == 0)
			pops->flags.do_warp_on_select = 1;
		else if (strcasecmp(tok, "TearOffImmediately") == 0)
			pops->flags.do_tear_off_immediately = 1;
		else
			known = false;
		free(tok);
		if (!known)
			break;
		naction = after;
	}
	// Checked after the loop so that SelectWarp may come before SelectInPlace; alone it has no
	// effect.
	if (!pops->flags.do_select_in_place)
		pops->flags.do_warp_on_select = 0;
	return naction;
}

void get_popup_options(MenuParameters *pmp, MenuItem *mi, MenuOptions *pops)
{
	if (mi == nullptr)
		return;
	pops->flags.has_poshints = 0;
	// Presetting the origin makes the submenu inherit its parent's screen instead of deriving one
	// from the context.
	pops->pos_hints.screen_origin_x = pmp->screen_origin_x;
	pops->pos_hints.screen_origin_y = pmp->screen_origin_y;
	pops->pos_hints.has_screen_origin = 1;
	get_menu_options(SkipNTokens(mi->action, 2), pmp->menu->d->window, nullptr, nullptr, pmp->menu, mi, pops);
}

// Reversing mirrors the placement to the context's other side. With x 100, menu_width 200, offset
// -10, context factor 1 and x_factor 0, a menu 80 wide starts at 290 normally; reversed it starts
// at 100 + 10 - 80 = 30, overlapping the left edge by the same 10 pixels. The vertical position is
// never mirrored.
void get_xy_from_position_hints(MenuPosHints *ph, int width, int height, int do_reverse_x, int *ret_x, int *ret_y)
{
	if (!ph->is_menu_relative)
		*ret_x = SaturateInt((long long)ph->x + float_to_int_with_tolerance((float)width * ph->x_factor));
	else if (!do_reverse_x)
		*ret_x = SaturateInt((long long)ph->x + ph->x_offset +
			float_to_int_with_tolerance((float)width * ph->x_factor + (float)ph->menu_width * ph->context_x_factor));
	else
		*ret_x = SaturateInt((long long)ph->x - ph->x_offset +
			float_to_int_with_tolerance(
				(float)width * (-1.0f - ph->x_factor) + (float)ph->menu_width * (1.0f - ph->context_x_factor)));
	*ret_y = SaturateInt((long long)ph->y + float_to_int_with_tolerance((float)height * ph->y_factor));
}
