// Icon manager window database: one record per client window in a table hashed by window id, and the handlers of the window manager's packets.
#include "iconman.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Colorset.h"
#include "Parse.h"
#include "TEvent.h"
#include "TScreen.h"
#include "safemalloc.h"

static WinList hash_tab[HASH_BUCKETS];
static WinData *tarq_focus_win = nullptr;
static WinManager *the_manager = nullptr;
int mods_unused = 0;

// ---------------------------------------------------------------------------
// The table.

void init_winlists(void)
{
	for (WinList &l : hash_tab)
	{
		l.n = 0;
		l.head = l.tail = nullptr;
	}
	// An empty table has no focused record either.
	tarq_focus_win = nullptr;
}

const WinList *hash_bucket(int i)
{
	return &hash_tab[i];
}

WinData *find_win_hashtab(unsigned long id)
{
	for (WinData *w = hash_tab[id & 0xff].head; w != nullptr; w = w->win_next)
	{
		if (w->app_id == id)
			return w;
	}
	return nullptr;
}

void insert_win_hashtab(WinData *win)
{
	WinList *l = &hash_tab[win->app_id & 0xff];
	WinData *at = l->head;

	while (at != nullptr && at->app_id < win->app_id)
		at = at->win_next;
	if (at == nullptr)
	{
		win->win_prev = l->tail;
		win->win_next = nullptr;
		if (l->tail)
			l->tail->win_next = win;
		else
			l->head = win;
		l->tail = win;
	}
	else
	{
		win->win_next = at;
		win->win_prev = at->win_prev;
		if (at->win_prev)
			at->win_prev->win_next = win;
		else
			l->head = win;
		at->win_prev = win;
	}
	l->n++;
}

void delete_win_hashtab(WinData *win)
{
	WinList *l = &hash_tab[win->app_id & 0xff];

	if (win->win_prev)
		win->win_prev->win_next = win->win_next;
	else
		l->head = win->win_next;
	if (win->win_next)
		win->win_next->win_prev = win->win_prev;
	else
		l->tail = win->win_prev;
	win->win_prev = win->win_next = nullptr;
	l->n--;
}

void walk_hashtab(void (*func)(WinData *))
{
	for (WinList &l : hash_tab)
	{
		for (WinData *w = l.head, *next; w != nullptr; w = next)
		{
			next = w->win_next;
			func(w);
		}
	}
}

int accumulate_walk_hashtab(int (*func)(WinData *))
{
	int sum = 0;
	for (WinList &l : hash_tab)
	{
		for (WinData *w = l.head; w != nullptr; w = w->win_next)
			sum += func(w);
	}
	return sum;
}

WinData *new_windata(void)
{
	WinData *w = tarq_new(WinData);
	w->desknum = (unsigned long)-1;
	w->x = -1;
	w->y = -1;
	w->app_id = (unsigned long)-1;
	return w;
}

void free_windata(WinData *win)
{
	if (win == globals.select_win)
	{
		ConsoleMessage("Internal error in free_windata\n");
		globals.select_win = nullptr;
		abort();
	}
	Free(win->resname);
	Free(win->classname);
	Free(win->titlename);
	Free(win->iconname);
	Free(win->visible_name);
	Free(win->visible_icon_name);
	Free(win->display_string);
	free(win);
}

WinData *id_to_win(unsigned long id)
{
	WinData *w = find_win_hashtab(id);
	if (w == nullptr)
	{
		w = new_windata();
		w->app_id = id;
		w->app_id_set = 1;
		insert_win_hashtab(w);
	}
	return w;
}

int win_flag(const WinData *win, cwf_field f)
{
	return (int)cwf_get(win->flags.words, f);
}

// ---------------------------------------------------------------------------
// Redraw suspension during a page change.

int drawing(WinManager *man)
{
	return man == nullptr ? 1 : man->we_are_drawing;
}

int count_nonsticky_in_hashtab(WinData *win)
{
	if (win->manager != the_manager || !win->complete)
		return 0;
	if (win_flag(win, CWF_IS_STICKY_ACROSS_DESKS) || win_flag(win, CWF_IS_STICKY_ACROSS_PAGES))
		return 0;
	if (win_flag(win, CWF_IS_ICONIFIED) &&
		(win_flag(win, CWF_IS_ICON_STICKY_ACROSS_PAGES) || win_flag(win, CWF_IS_ICON_STICKY_ACROSS_DESKS)))
		return 0;
	return 1;
}

void set_draw_mode(WinManager *man, int flag)
{
	if (man == nullptr)
		return;
	if (flag == 1 && man->we_are_drawing == 0)
	{
		man->we_are_drawing = 1;
		draw_manager(man);
	}
	else if (flag == 0 && man->we_are_drawing)
	{
		the_manager = man;
		int n = accumulate_walk_hashtab(count_nonsticky_in_hashtab);
		if (n == 0)
			return;
		man->configures_expected = n;
		man->we_are_drawing = 0;
	}
	else
	{
		man->we_are_drawing = flag;
	}
}

void got_configure(WinManager *man)
{
	if (man != nullptr && !man->we_are_drawing)
	{
		man->configures_expected--;
		if (man->configures_expected < 1)
			set_draw_mode(man, 1);
	}
}

int win_in_viewport(WinData *win)
{
	return check_resolution(win->manager, win);
}

void remanage_winlist(void)
{
	walk_hashtab(check_in_window);
	draw_managers();
}

// ---------------------------------------------------------------------------
// Packet handlers.

static unsigned long body_word(const unsigned long *body, int byte_offset)
{
	unsigned long v;
	memcpy(&v, (const char *)body + byte_offset, sizeof(v));
	return v;
}

void set_win_configuration(WinData *win, const unsigned long *body)
{
	uint16_t th, bw;

	win->desknum = body_word(body, CWP_DESK);
	win->x = (long)body_word(body, CWP_FRAME_X);
	win->y = (long)body_word(body, CWP_FRAME_Y);
	win->width = (long)body_word(body, CWP_FRAME_WIDTH);
	win->height = (long)body_word(body, CWP_FRAME_HEIGHT);
	memcpy(win->flags.words, (const char *)body + CWP_FLAGS, sizeof(win->flags.words));
	win->iconified = (unsigned char)win_flag(win, CWF_IS_ICONIFIED);
	win->state = win == tarq_focus_win ? FOCUS_CONTEXT : PLAIN_CONTEXT;
	win->geometry_set = 1;
	memcpy(&th, (const char *)body + CWP_TITLE_HEIGHT, sizeof(th));
	memcpy(&bw, (const char *)body + CWP_BORDER_WIDTH, sizeof(bw));
	win->real_g.x = (int)win->x + bw;
	win->real_g.y = (int)win->y + bw;
	win->real_g.width = (int)win->width - 2 * bw;
	win->real_g.height = (int)win->height - 2 * bw;
	switch (win_flag(win, CWF_TITLE_DIR))
	{
	case 0: // north
		win->real_g.y += th;
		win->real_g.height -= th;
		break;
	case 1: // east
		win->real_g.width -= th;
		break;
	case 2: // south
		win->real_g.height -= th;
		break;
	case 3: // west
		win->real_g.x += th;
		win->real_g.width -= th;
		break;
	}
}

static void store_icon_location(WinData *win, const unsigned long *body)
{
	win->icon_g.x = (int)(long)body[3];
	win->icon_g.y = (int)(long)body[4];
	win->icon_g.width = (int)(long)body[5] < 1 ? 1 : (int)(long)body[5];
	win->icon_g.height = (int)(long)body[6] < 1 ? 1 : (int)(long)body[6];
}

static void iconify(unsigned long *body, int body_words, int flag)
{
	WinData *win = id_to_win(body[0]);

	set_win_iconified(win, flag);
	// A de-iconify sent when a client maps itself has no icon rectangle: the old one stays.
	if (body_words >= 7)
		store_icon_location(win, body);
	check_win_complete(win);
	check_in_window(win);
	// The unlock ends tarq's wait on this packet and says that what the module drew before it is shown: the
	// server has to have taken those requests first, not only to have them in its queue behind other clients'.
	if (theDisplay != nullptr)
		XSync(theDisplay, False);
	SendUnlockNotification(tarq_fd);
}

// Replaces a name when it is new or differs; 1 when it changed.
static int replace_name(char **name, const char *text)
{
	if (*name != nullptr && strcmp(*name, text) == 0)
		return 0;
	copy_string(name, text);
	return 1;
}

static void visible_name_changed(WinData *win, char **field, const char *text, int depend)
{
	if (!replace_name(field, text))
		return;
	WinManager *old = win->manager;
	change_windows_manager(win);
	if (win->manager == old && win->manager && win->button && (win->manager->format_depend & depend) &&
		win->manager->sort != SortNone)
		resort_windows_button(win);
}

static void focus_change(unsigned long *body)
{
	WinData *win = id_to_win(body[0]);
	WinData *prev = tarq_focus_win;

	if (prev && prev->button && prev->manager && prev->manager->showonlyfocused)
		delete_windows_button(prev);
	if (prev && prev != win)
	{
		del_win_state(prev, FOCUS_CONTEXT);
		if (prev->manager)
			prev->manager->focus_button = nullptr;
		tarq_focus_win = nullptr;
	}
	if (win->complete && win->button && win->manager && win->manager->window_up && win->manager->followFocus)
		win->manager->focus_button = win->button;
	add_win_state(win, FOCUS_CONTEXT);
	check_in_window(win);
	globals.focus_win = tarq_focus_win = win;
}

static void destroy_window(unsigned long *body)
{
	WinData *win = id_to_win(body[0]);

	if (win->manager)
		tips_cancel(win->manager);
	if (globals.focus_win == win)
		globals.focus_win = nullptr;
	delete_win_hashtab(win);
	if (win->button)
		delete_windows_button(win);
	if (tarq_focus_win == win)
		tarq_focus_win = nullptr;
	free_windata(win);
}

static void handle_config_info(unsigned long *body)
{
	char *line = (char *)&body[3];
	char *rest = nullptr;
	char *token = PeekToken(line, &rest);

	if (token == nullptr)
		return;
	if (strcasecmp(token, "Colorset") == 0)
	{
		int n = LoadColorset(rest);
		if (n >= 0)
			change_colorset(n);
	}
	else if (strcasecmp(token, "XineramaConfig") == 0)
	{
		TScreenConfigureModule(rest);
	}
	else if (strcasecmp(token, "IgnoreModifiers") == 0)
	{
		sscanf(rest ? rest : "", "%d", &mods_unused);
	}
	else if (strncasecmp(line, Module, ModuleLen) == 0)
	{
		process_dynamic_config_line(line);
	}
}

static void property_change(unsigned long *body)
{
	unsigned long kind = body[0], toggle = body[1], id = body[2];
	WinManager *man = nullptr;

	if (id != 0)
	{
		man = find_windows_manager(id);
		if (man == nullptr)
			return;
	}
	if (kind == PROPERTY_KIND_BACKGROUND)
	{
		for (int i = 0; i < globals.num_managers; i++)
		{
			WinManager *m = &globals.managers[i];
			if (man && m != man)
				continue;
			int cs = m->colorsets[DEFAULT];
			if (cs >= 0 && colorset_get(cs)->pixmap == ParentRelative)
			{
				recreate_background(m, DEFAULT);
				force_manager_redraw(m);
			}
		}
	}
	else if (kind == PROPERTY_KIND_SWALLOWED && man)
	{
		man->swallowed = (int)toggle;
		if (man->swallowed)
		{
			unsigned long w;
			man->swallower_win = sscanf((char *)&body[3], "%lu", &w) == 1 ? w : 0;
		}
	}
}

static void window_shade(unsigned long *body, int shade)
{
	WinManager *man = find_windows_manager(body[0]);
	if (man == nullptr)
		return;
	if (shade)
	{
		man->flags.is_shaded = 1;
		man->flags.needs_resize_after_unshade = 0;
	}
	else
	{
		man->flags.is_shaded = 0;
		if (man->flags.needs_resize_after_unshade)
		{
			draw_manager(man);
			man->flags.needs_resize_after_unshade = 0;
		}
	}
}

draw_pacer manager_draws = {20, -1, false};

namespace {

// Takes in what a packet says; the managers are drawn after it (draw_changed_managers).
void take_packet(unsigned long type, unsigned long *body, int body_words)
{
	WinData *win;
	char *text = (char *)&body[3];

	switch (type)
	{
	case M_NEW_PAGE:
		if (globals.x == body[0] && globals.y == body[1] && globals.desknum == body[2])
			break;
		globals.x = body[0];
		globals.y = body[1];
		globals.desknum = body[2];
		if (tarq_focus_win && tarq_focus_win->manager && tarq_focus_win->manager->followFocus)
			add_win_state(tarq_focus_win, FOCUS_CONTEXT);
		for (int i = 0; i < globals.num_managers; i++)
			set_draw_mode(&globals.managers[i], 0);
		break;
	case M_NEW_DESK:
		globals.desknum = body[0];
		remanage_winlist();
		break;
	case M_FOCUS_CHANGE:
		focus_change(body);
		break;
	case M_DESTROY_WINDOW:
		destroy_window(body);
		break;
	case M_ICONIFY:
		iconify(body, body_words, 1);
		break;
	case M_DEICONIFY:
		iconify(body, body_words, 0);
		break;
	case M_WINDOW_NAME:
		win = id_to_win(body[0]);
		replace_name(&win->titlename, text);
		break;
	case M_ICON_NAME:
		win = id_to_win(body[0]);
		replace_name(&win->iconname, text);
		break;
	case M_RES_CLASS:
		win = id_to_win(body[0]);
		copy_string(&win->classname, text);
		change_windows_manager(win);
		break;
	case M_RES_NAME:
		win = id_to_win(body[0]);
		copy_string(&win->resname, text);
		change_windows_manager(win);
		break;
	case M_VISIBLE_NAME:
		win = id_to_win(body[0]);
		visible_name_changed(win, &win->visible_name, text, TITLE_NAME);
		break;
	case MX_VISIBLE_ICON_NAME:
		win = id_to_win(body[0]);
		visible_name_changed(win, &win->visible_icon_name, text, ICON_NAME);
		break;
	case M_END_WINDOWLIST:
		if (globals.focus_win && globals.focus_win->button)
			globals.focus_win->manager->focus_button = globals.focus_win->button;
		globals.got_window_list = 1;
		for (int i = 0; i < globals.num_managers; i++)
			create_manager_window(i);
		break;
	case M_ICON_LOCATION:
		win = id_to_win(body[0]);
		store_icon_location(win, body);
		check_in_window(win);
		break;
	case M_CONFIG_INFO:
		handle_config_info(body);
		break;
	case M_STRING:
		execute_function(text);
		break;
	case M_MINI_ICON:
		win = id_to_win(body[0]);
		set_win_picture(win, body[6], body[7], body[8], (unsigned)body[5], (unsigned)body[3], (unsigned)body[4]);
		break;
	case M_WINDOWSHADE:
		window_shade(body, 1);
		break;
	case M_DEWINDOWSHADE:
		window_shade(body, 0);
		break;
	case M_ADD_WINDOW:
		win = id_to_win(body[0]);
		set_win_configuration(win, body);
		got_configure(win->manager);
		check_win_complete(win);
		check_in_window(win);
		if (win->manager)
			tips_cancel(win->manager);
		break;
	case M_CONFIGURE_WINDOW:
		win = id_to_win(body[0]);
		set_win_configuration(win, body);
		check_win_complete(win);
		check_in_window(win);
		got_configure(win->manager);
		break;
	case MX_PROPERTY_CHANGE:
		property_change(body);
		break;
	default:
		break;
	}
}

void draw_changed_managers(void)
{
	check_managers_consistency();
	for (int i = 0; i < globals.num_managers; i++)
	{
		// an exposure put off until this draw is drawn even while the manager holds its redraws
		WinManager *man = &globals.managers[i];
		if (drawing(man) || man->exposed.width > 0)
			draw_manager(man);
	}
	check_managers_consistency();
}

// Packets of a burst are being taken in: the draw of what they change comes after them.
bool taking_packets;

} // namespace

void ProcessMessage(unsigned long type, unsigned long *body, int body_words)
{
	take_packet(type, body, body_words);
	draw_changed_managers();
}

void ReadTarqPipe(void)
{
	// The packets of a burst (a thousand windows mapped at once) are taken in before the managers are drawn:
	// drawn after each one, every button of a growing manager is drawn again for every new window. X events are
	// served between the packets as before.
	taking_packets = true;
	bool ok = ReadTarqPacketBurst(tarq_fd[1], 50, [](TarqPacket *packet) {
		// the unlock a waited-for packet answers with says that what came before it is shown
		if (packet->type == M_ICONIFY || packet->type == M_DEICONIFY)
		{
			draw_changed_managers();
			pacer_drew(&manager_draws);
		}
		take_packet(packet->type, packet->body, (int)packet->size - TARQ_PACKET_HEADER_SIZE);
	}, xevent_loop);
	taking_packets = false;
	if (!ok)
		ShutMeDown(0);
	// While tarq keeps sending, the managers are drawn at most every 20 ms (draw_put_off_managers), every 250 ms
	// when one runs past the screen: a draw that changes the count resizes the window, and for each resize the
	// server makes the saved contents of the window, of its frame and of the frame's inner window anew at their
	// whole size (the window keeps its contents while mapped), which for thousands of windows is megabytes.
	manager_draws.min_ms = 20;
	for (int i = 0; i < globals.num_managers; i++)
	{
		const ManGeometry &g = globals.managers[i].geometry;
		if (g.width > DisplayWidth(theDisplay, theScreen) || g.height > DisplayHeight(theDisplay, theScreen))
			manager_draws.min_ms = 250;
	}
	if (pacer_ask(&manager_draws))
		draw_changed_managers();
}

bool manager_draw_coming(void)
{
	return taking_packets || pacer_wait_ms(&manager_draws) >= 0;
}

void draw_put_off_managers(void)
{
	if (pacer_take_due(&manager_draws))
		draw_changed_managers();
}
