// Snapping a moved window: the grid, attraction to the edges of other windows, icons and the display, and the
// resistance of the display and screen edges; with the two old commands that now forward to style options.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "builtins.h"
#include "functable.h"
#include "functions.h"
#include "geometry.h"
#include "misc.h"
#include "move_snap.h"
#include "screen.h"
#include "tarq.h"
#include "TScreen.h"

namespace {

const int SNAP_SCREEN_BITS = SNAP_SCREEN | SNAP_SCREEN_WINDOWS | SNAP_SCREEN_ICONS | SNAP_SCREEN_ALL;
const int SNAP_NONE = -99999;

int grid_snap(int p, int g)
{
	if (g <= 1 || p % g == 0)
	{
		return p;
	}
	return (p >= 0) ? (p + g / 2) / g * g : (p - g / 2) / g * g;
}

// One axis of the attraction to another window's sides: the moving span pos..pos+len is drawn to end at the
// other's start or to begin at its end when the nearer of each is within prox; the closest distances so far
// are kept in *closest_end and *closest_start, the new start in *npos.
void snap_to_sides(int other, int other_len, int pos, int len, int prox, int *closest_end, int *closest_start,
	int *npos)
{
	int d = abs(other - (pos + len));
	if (d < *closest_end)
	{
		*closest_end = d;
		if (other - prox <= pos + len && pos + len < other + prox)
		{
			*npos = other - len;
		}
	}
	d = abs(other + other_len - pos);
	if (d < *closest_start)
	{
		*closest_start = d;
		if (other + other_len - prox < pos && pos <= other + other_len + prox)
		{
			*npos = other + other_len;
		}
	}
}

// Runs the old command's style line after saying it is obsolete.
void forward_to_style(cond_rc_t *cond_rc, const exec_context_t *exc, const char *option, char *action)
{
	std::string line = std::string("Style * ") + option + " " + (action != nullptr ? action : "");
	std::string func = std::string("CMD_") + option;
	tarq_msg(OLD, func.c_str(), "The command %s is obsolete. Please use the following command instead:", option);
	tarq_msg(OLD, "", "%s", line.c_str());
	execute_function(cond_rc, exc, line.c_str(), FUNC_DONT_REPEAT | FUNC_DONT_EXPAND_COMMAND);
}

} // namespace

void DoSnapAttract(TarqWindow *fw, int Width, int Height, int *px, int *py)
{
	const int prox = fw->snap_attraction.proximity;
	const int mode = fw->snap_attraction.mode;
	const int dw = Scr.MyDisplayWidth;
	const int dh = Scr.MyDisplayHeight;
	int closestLeft = prox;
	int closestRight = prox;
	int closestTop = prox;
	int closestBottom = prox;
	int nxl = SNAP_NONE;
	int nyt = SNAP_NONE;
	int P = *px;
	int Q = *py;
	int W = Width;
	int H = Height;
	rectangle title_g;
	if (get_visible_icon_title_geometry(fw, &title_g))
	{
		H += title_g.height;
	}
	P = grid_snap(P, fw->snap_grid_x);
	Q = grid_snap(Q, fw->snap_grid_y);
	const bool is_icon = fw->flags.is_iconified;
	if (prox > 0 && (mode & (SNAP_WINDOWS | SNAP_ICONS | SNAP_SAME)) != 0)
	{
		const int t = mode & ~SNAP_SCREEN_BITS;
		for (TarqWindow *o = Scr.TarqRoot.next; o != nullptr; o = o->next)
		{
			if (o == fw || o->Desk != fw->Desk)
			{
				continue;
			}
			const bool o_icon = o->flags.is_iconified;
			if ((t == SNAP_WINDOWS && (is_icon || o_icon)) || (t == SNAP_ICONS && !(is_icon && o_icon)) ||
				(t == SNAP_SAME && is_icon != o_icon))
			{
				continue;
			}
			rectangle g;
			if (!get_visible_window_or_icon_geometry(o, &g))
			{
				continue;
			}
			// edges on the display border do not attract: the rectangle reaches far beyond it
			const int far = prox + 10000;
			if (g.x <= 0)
			{
				g.x -= far;
				g.width += far;
			}
			if (g.y <= 0)
			{
				g.y -= far;
				g.height += far;
			}
			if (g.x + g.width >= dw)
			{
				g.width += far;
			}
			if (g.y + g.height >= dh)
			{
				g.height += far;
			}
			// the other window's sides attract where the two overlap along the other axis
			if (g.y + g.height > Q && g.y < Q + H)
			{
				snap_to_sides(g.x, g.width, P, W, prox, &closestRight, &closestLeft, &nxl);
			}
			if (g.x + g.width > P && g.x < P + W)
			{
				snap_to_sides(g.y, g.height, Q, H, prox, &closestBottom, &closestTop, &nyt);
			}
		}
	}
	bool screen_snaps = (mode & SNAP_SCREEN) != 0 &&
		((mode & SNAP_SAME) != 0 || (is_icon && (mode & SNAP_ICONS) != 0) ||
			(!is_icon && (mode & SNAP_WINDOWS) != 0));
	screen_snaps = screen_snaps || (!is_icon && (mode & SNAP_SCREEN_WINDOWS) != 0) ||
		(is_icon && (mode & SNAP_SCREEN_ICONS) != 0) || (mode & SNAP_SCREEN_ALL) != 0;
	if (prox > 0 && screen_snaps)
	{
		if (P <= dw && P + W >= 0)
		{
			int d = abs(dh - (Q + H));
			if (d < closestBottom)
			{
				closestBottom = d;
				if (dh - prox <= Q + H && Q + H < dh + prox)
				{
					nyt = dh - H;
				}
			}
			d = abs(Q);
			if (d < closestTop)
			{
				closestTop = d;
				if (-prox < Q && Q <= prox)
				{
					nyt = 0;
				}
			}
		}
		if (Q <= dh && Q + H >= 0)
		{
			int d = abs(dw - (P + W));
			if (d < closestRight)
			{
				closestRight = d;
				if (dw - prox <= P + W && P + W < dw + prox)
				{
					nxl = dw - W;
				}
			}
			d = abs(P);
			if (d < closestLeft)
			{
				closestLeft = d;
				if (-prox < P && P <= prox)
				{
					nxl = 0;
				}
			}
		}
	}
	if (nxl != SNAP_NONE)
	{
		P = nxl;
	}
	if (nyt != SNAP_NONE)
	{
		Q = nyt;
	}
	const int r = fw->edge_resistance_move;
	if (r > 0)
	{
		if (dw <= P + Width && P + Width < dw + r)
		{
			P = dw - Width;
		}
		else if (-r < P && P <= 0)
		{
			P = 0;
		}
		if (dh <= Q + Height && Q + Height < dh + r)
		{
			Q = dh - Height;
		}
		else if (-r < Q && Q <= 0)
		{
			Q = 0;
		}
	}
	const int rx = fw->edge_resistance_xinerama_move;
	if (rx > 0 && TScreenIsEnabled())
	{
		int x0, y0, x1, y1;
		TScreenGetResistanceRect(P, Q, (unsigned)Width, (unsigned)Height, &x0, &y0, &x1, &y1);
		int old_p = P;
		if (x1 < dw && x1 <= P + Width && P + Width < x1 + rx)
		{
			P = x1 - Width;
		}
		else if (x0 > 0 && P <= x0 && x0 - P < rx)
		{
			P = x0;
		}
		if (P != old_p)
		{
			TScreenGetResistanceRect(P, Q, (unsigned)Width, (unsigned)Height, &x0, &y0, &x1, &y1);
		}
		if (y1 < dh && y1 <= Q + Height && Q + Height < y1 + rx)
		{
			Q = y1 - Height;
		}
		else if (y0 > 0 && Q <= y0 && y0 - Q < rx)
		{
			Q = y0;
		}
	}
	*px = P;
	*py = Q;
}

void CMD_SnapAttraction(F_CMD_ARGS)
{
	forward_to_style(cond_rc, exc, "SnapAttraction", action);
}

void CMD_SnapGrid(F_CMD_ARGS)
{
	forward_to_style(cond_rc, exc, "SnapGrid", action);
}
