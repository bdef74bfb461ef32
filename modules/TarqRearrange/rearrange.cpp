// Tile and cascade: argument table, lengths, the window filter, the tile grid and the cascade steps, command texts.
#include "rearrange.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "vpacket.h"

WindowList::~WindowList()
{
	for (window_item *w = wins; w;)
	{
		window_item *n = w->next;
		delete w;
		w = n;
	}
}

void WindowList::insert(unsigned long frame, int th, int bw, unsigned long width, unsigned long height)
{
	window_item *w = new window_item{frame, th, bw, width, height, nullptr, wins};
	if (wins)
	{
		wins->prev = w;
	}
	else
	{
		wins_tail = w;
	}
	wins = w;
	wins_count++;
}

std::vector<window_item *> WindowList::ordered(bool reversed) const
{
	std::vector<window_item *> v;
	for (window_item *w = reversed ? wins_tail : wins; w; w = reversed ? w->prev : w->next)
	{
		v.push_back(w);
	}
	return v;
}

int atopixel(const char *s, unsigned long f)
{
	size_t l = strlen(s);
	if (l < 1)
	{
		return 0;
	}
	if (isalpha((unsigned char)s[l - 1]))
	{
		// the number before the unit letter, read from a copy of its own
		std::string n(s, l - 1);
		return atoi(n.c_str());
	}
	return (int)((long long)atoi(s) * (long long)f / 100);
}

bool choose_tile_mode(const char *name, int argc, char **argv)
{
	if (strcmp(name, "TarqCascade") == 0)
	{
		return false;
	}
	if (strcmp(name, "TarqTile") == 0)
	{
		return true;
	}
	return argc >= 1 && strcmp(argv[0], "-tile") == 0;
}

namespace {

// The switches: each sets the fields it names to the value given.
struct Switch
{
	const char *word;
	int RearrangeSettings::*field[5];
	int value;
};

const Switch switches[] = {
	{"-u", {&RearrangeSettings::untitled}, 1},
	{"-t", {&RearrangeSettings::transients}, 1},
	{"-r", {&RearrangeSettings::reversed}, 1},
	{"-noraise", {&RearrangeSettings::raise_window}, 0},
	{"-noresize", {&RearrangeSettings::resize}, 0},
	{"-nostretch", {&RearrangeSettings::nostretch}, 1},
	{"-desk", {&RearrangeSettings::desk}, 1},
	{"-flatx", {&RearrangeSettings::flatx}, 1},
	{"-flaty", {&RearrangeSettings::flaty}, 1},
	{"-h", {&RearrangeSettings::horizontal}, 1},
	{"-m", {&RearrangeSettings::maximized}, 1},
	{"-s", {&RearrangeSettings::sticky_page, &RearrangeSettings::sticky_desk}, 1},
	{"-sp", {&RearrangeSettings::sticky_page}, 1},
	{"-sd", {&RearrangeSettings::sticky_desk}, 1},
	{"-resize", {&RearrangeSettings::resize}, 1},
	{"-maximize", {&RearrangeSettings::do_maximize}, 1},
	{"-nomaximize", {&RearrangeSettings::do_maximize}, 0},
	{"-animate", {&RearrangeSettings::do_animate}, 1},
	{"-noanimate", {&RearrangeSettings::do_animate}, 0},
};

} // namespace

void parse_arguments(RearrangeSettings *s, int argc, char **argv, const char *name, FILE *console)
{
	int nsargs = 0;
	for (int i = 0; i < argc; i++)
	{
		const char *a = argv[i];
		bool has_next = i + 1 < argc;
		if (strcmp(a, "-tile") == 0 || strcmp(a, "-cascade") == 0)
		{
			continue;
		}
		if (strcmp(a, "-a") == 0)
		{
			s->all = s->untitled = s->transients = s->maximized = s->sticky_desk = 1;
			if (!s->tile)
			{
				s->sticky_page = 1;
			}
			continue;
		}
		if (strcmp(a, "-mn") == 0 && has_next)
		{
			s->maxnum = atoi(argv[++i]);
			continue;
		}
		if (strcmp(a, "-incx") == 0 && has_next)
		{
			s->incx = atopixel(argv[++i], (unsigned long)s->dwidth);
			continue;
		}
		if (strcmp(a, "-incy") == 0 && has_next)
		{
			s->incy = atopixel(argv[++i], (unsigned long)s->dheight);
			continue;
		}
		const Switch *sw = nullptr;
		for (const Switch &c : switches)
		{
			if (strcmp(a, c.word) == 0)
			{
				sw = &c;
				break;
			}
		}
		if (sw)
		{
			for (auto f : sw->field)
			{
				if (f)
				{
					s->*f = sw->value;
				}
			}
			continue;
		}
		switch (nsargs++)
		{
		case 0:
			s->ofsx = atopixel(a, (unsigned long)s->dwidth);
			break;
		case 1:
			s->ofsy = atopixel(a, (unsigned long)s->dheight);
			break;
		case 2:
			(s->tile ? s->maxx : s->maxw) = atopixel(a, (unsigned long)s->dwidth);
			break;
		case 3:
			(s->tile ? s->maxy : s->maxh) = atopixel(a, (unsigned long)s->dheight);
			break;
		default:
			fprintf(console, "%s: %s: ignoring unknown arg %s\n", name, "module args", a);
			break;
		}
	}
	s->ofsx += s->dx;
	s->ofsy += s->dy;
	s->maxx += s->dx;
	s->maxy += s->dy;
}

bool is_suitable_window(const RearrangeSettings &s, const unsigned long *body, bool client_viewable)
{
	const uint32_t *flags = (const uint32_t *)((const char *)body + CWP_FLAGS);
	if (cwf_get(flags, CWF_DO_WINDOW_LIST_SKIP) && !s.all)
	{
		return false;
	}
	if (cwf_get(flags, CWF_IS_MAXIMIZED) && !s.maximized)
	{
		return false;
	}
	if (cwf_get(flags, CWF_IS_STICKY_ACROSS_PAGES) && !s.sticky_page)
	{
		return false;
	}
	if (cwf_get(flags, CWF_IS_STICKY_ACROSS_DESKS) && !s.sticky_desk)
	{
		return false;
	}
	if (!client_viewable)
	{
		return false;
	}
	if (!cwf_get(flags, CWF_IS_MAPPED) || cwf_get(flags, CWF_IS_ICONIFIED))
	{
		return false;
	}
	if (!s.desk)
	{
		long x = (long)body[CWP_FRAME_X / 8], y = (long)body[CWP_FRAME_Y / 8];
		long w = (long)body[CWP_FRAME_WIDTH / 8], h = (long)body[CWP_FRAME_HEIGHT / 8];
		if (!(x < s.dx + s.dwidth && y < s.dy + s.dheight && x + w > s.dx && y + h > s.dy))
		{
			return false;
		}
	}
	if (!cwf_get(flags, CWF_HAS_TITLE) && !s.untitled)
	{
		return false;
	}
	if (cwf_get(flags, CWF_IS_TRANSIENT) && !s.transients)
	{
		return false;
	}
	return true;
}

std::vector<Placement> tile_windows(const RearrangeSettings &s, const std::vector<window_item *> &order)
{
	std::vector<Placement> out;
	int n = (int)order.size();
	int maxnum = s.maxnum, count;
	if (maxnum > 0 && maxnum < n)
	{
		count = n / maxnum + (n % maxnum ? 1 : 0);
	}
	else
	{
		maxnum = n;
		count = 1;
	}
	if (maxnum < 1)
	{
		return out;
	}
	int cell_w, cell_h;
	if (s.horizontal)
	{
		cell_h = (s.maxy - s.ofsy + 1) / maxnum;
		cell_w = (s.maxx - s.ofsx + 1) / count;
	}
	else
	{
		cell_w = (s.maxx - s.ofsx + 1) / maxnum;
		cell_h = (s.maxy - s.ofsy + 1) / count;
	}
	int cur_x = s.ofsx, cur_y = s.ofsy;
	size_t k = 0;
	for (int line = 0; line < count && k < order.size(); line++)
	{
		for (int j = 0; j < maxnum && k < order.size(); j++, k++)
		{
			window_item *w = order[k];
			int nw = cell_w - 2 * w->bw;
			int nh = cell_h - 2 * w->bw - w->th;
			if (s.nostretch)
			{
				nw = nw > (int)w->width ? (int)w->width : nw;
				nh = nh > (int)w->height ? (int)w->height : nh;
			}
			if (nw <= 0)
			{
				nw = (int)w->width;
			}
			if (nh <= 0)
			{
				nh = (int)w->height;
			}
			out.push_back({w, cur_x, cur_y, nw, nh});
			if (s.horizontal)
			{
				cur_y += cell_h;
			}
			else
			{
				cur_x += cell_w;
			}
		}
		if (s.horizontal)
		{
			cur_y = s.ofsy;
			cur_x += cell_w;
		}
		else
		{
			cur_x = s.ofsx;
			cur_y += cell_h;
		}
	}
	return out;
}

std::vector<Placement> cascade_windows(const RearrangeSettings &s, const std::vector<window_item *> &order)
{
	std::vector<Placement> out;
	int cur_x = s.ofsx, cur_y = s.ofsy;
	for (window_item *w : order)
	{
		int nw, nh;
		if (s.nostretch)
		{
			nw = (s.maxw && (int)w->width > s.maxw) ? s.maxw : (int)w->width;
			nh = (s.maxh && (int)w->height > s.maxh) ? s.maxh : (int)w->height;
		}
		else
		{
			nw = s.maxw ? s.maxw : (int)w->width;
			nh = s.maxh ? s.maxh : (int)w->height;
		}
		out.push_back({w, cur_x, cur_y, nw, nh});
		cur_x += (s.flatx ? 0 : w->bw) + s.incx;
		cur_y += (s.flaty ? 0 : w->bw + w->th) + s.incy;
	}
	return out;
}

std::string move_command(const RearrangeSettings &s, const Placement &p)
{
	char buf[160];
	if (s.resize)
	{
		snprintf(buf, sizeof(buf), "%s %dp %dp %up %up", s.do_maximize ? "ResizeMoveMaximize" : "ResizeMove", p.w,
			p.h, (unsigned)p.x, (unsigned)p.y);
	}
	else if (s.do_maximize)
	{
		snprintf(buf, sizeof(buf), "%s keep keep %up %up", "ResizeMoveMaximize", (unsigned)p.x, (unsigned)p.y);
	}
	else
	{
		snprintf(buf, sizeof(buf), "%s %up %up", s.do_animate ? "AnimatedMove" : "Move", (unsigned)p.x,
			(unsigned)p.y);
	}
	return buf;
}
