// Decors: initialisation, the built-in buttons, the decor commands and the change marks read by the update pass.
#include "decor.h"

#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Bindings.h"
#include "Parse.h"
#include "borders.h"
#include "builtins.h"
#include "functable.h"
#include "functions.h"
#include "misc.h"
#include "safemalloc.h"
#include "menuroot.h"
#include "style_change.h"
#include "placement_memory.h"

namespace {

// One built-in five-point figure.
struct default_vector
{
	// Points of a closed outline, the last repeating the first: (22,39), (78,39), (78,61), (22,61)
	// and back to (22,39) in the first row below.
	signed char x[5];
	signed char y[5];
	signed char c[5];
};

// Indexed by half the button number, for the even-numbered buttons. Rows 1 and 3 share their
// points and differ only in c.
const default_vector left_defaults[5] = {
	{{22, 78, 78, 22, 22}, {39, 39, 61, 61, 39}, {1, 1, 0, 0, 1}},
	{{32, 68, 68, 32, 32}, {45, 45, 55, 55, 45}, {0, 0, 1, 1, 0}},
	{{49, 51, 51, 49, 49}, {49, 49, 51, 51, 49}, {1, 1, 0, 0, 1}},
	{{32, 68, 68, 32, 32}, {45, 45, 55, 55, 45}, {1, 1, 0, 0, 1}},
	{{22, 78, 78, 22, 22}, {39, 39, 61, 61, 39}, {1, 1, 0, 0, 1}},
};

const default_vector right_defaults[5] = {
	{{25, 75, 75, 25, 25}, {25, 25, 75, 75, 25}, {1, 1, 0, 0, 1}},
	{{39, 61, 61, 39, 39}, {39, 39, 61, 61, 39}, {1, 1, 0, 0, 1}},
	{{49, 51, 51, 49, 49}, {49, 49, 51, 51, 49}, {1, 1, 0, 0, 1}},
	{{25, 75, 75, 25, 25}, {25, 25, 75, 75, 25}, {1, 1, 0, 0, 1}},
	{{36, 64, 64, 36, 36}, {36, 36, 64, 64, 36}, {1, 1, 0, 0, 1}},
};

// Compares tags without regard to case and returns the first match. The search includes from
// itself, and a decor without a tag never matches.
TarqDecor *find_decor(TarqDecor *from, const char *name)
{
	for (TarqDecor *d = from; d != nullptr; d = d->next)
	{
		if (d->tag != nullptr && strcasecmp(d->tag, name) == 0)
		{
			return d;
		}
	}
	return nullptr;
}

void set_simple(DecorFace *df)
{
	// Overwrites without freeing, so it suits only a face that owns nothing yet.
	memset(df, 0, sizeof(*df));
	df->style.face_type = SimpleButton;
}

} // namespace

void LoadDefaultButton(DecorFace *df, int i)
{
	// The low bit picks the table and the rest the row: button 3 gets right_defaults[1], button 4
	// gets left_defaults[2]. With five rows each, i must lie in 0 to 9.
	const default_vector &d = (i & 1) ? right_defaults[i / 2] : left_defaults[i / 2];
	// The old contents must go first, as the vector written below takes their place in the face.
	FreeDecorFace(dpy, df);
	memset(&df->style, 0, sizeof(df->style));
	df->style.face_type = DefaultVectorButton;
	vector_coords *v = &df->u.vector;
	v->num = 5;
	v->x = (signed char *)safemalloc(5);
	v->y = (signed char *)safemalloc(5);
	// Zeroed offsets leave the points at their table coordinates; the arrays are heap copies owned
	// by the face, so the tables stay untouched.
	v->xoff = (signed char *)safecalloc(5, 1);
	v->yoff = (signed char *)safecalloc(5, 1);
	v->c = (signed char *)safemalloc(5);
	memcpy(v->x, d.x, 5);
	memcpy(v->y, d.y, 5);
	memcpy(v->c, d.c, 5);
	v->use_fgbg = 0;
}

void DestroyAllButtons(TarqDecor *decor)
{
	for (auto &tb : decor->buttons)
	{
		for (auto &df : tb.state)
		{
			FreeDecorFace(dpy, &df);
		}
	}
}

void ResetAllButtons(TarqDecor *decor)
{
	DestroyAllButtons(decor);
	for (int i = 0; i < NUMBER_OF_TITLE_BUTTONS; i++)
	{
		TitleButton &tb = decor->buttons[i];
		tb.flags.has_changed = 0;
		tb.flags.mwm_decor_flags = 0;
		tb.flags.has_layer = 0;
		tb.just = JUST_CENTER;
		for (auto &df : tb.state)
		{
			LoadDefaultButton(&df, i);
		}
	}
	// The loop has cleared these flags, so exactly three buttons carry an mwm function: the first
	// on the left (0) and the first two on the right (1 and 3).
	decor->buttons[0].flags.mwm_decor_flags |= MWM_DECOR_MENU;
	decor->buttons[1].flags.mwm_decor_flags |= MWM_DECOR_MAXIMIZE;
	decor->buttons[3].flags.mwm_decor_flags |= MWM_DECOR_MINIMIZE;
}

// Expects raw memory or a decor already passed through DestroyTarqDecor, since the memset drops
// every pointer, next and tag included.
void InitTarqDecor(TarqDecor *decor)
{
	memset(decor, 0, sizeof(*decor));
	for (auto &tb : decor->buttons)
	{
		for (auto &df : tb.state)
		{
			// Must precede ResetAllButtons, which frees each face before loading its default and
			// so needs faces in a valid state.
			set_simple(&df);
		}
	}
	ResetAllButtons(decor);
	for (auto &df : decor->titlebar.state)
	{
		set_simple(&df);
	}
	set_simple(&decor->BorderStyle.active);
	set_simple(&decor->BorderStyle.inactive);
}

void DestroyTarqDecor(TarqDecor *decor)
{
	DestroyAllButtons(decor);
	for (auto &df : decor->titlebar.state)
	{
		FreeDecorFace(dpy, &df);
	}
	FreeDecorFace(dpy, &decor->BorderStyle.active);
	FreeDecorFace(dpy, &decor->BorderStyle.inactive);
	// Other decors own their tag, a token string handed over by CMD_AddToDecor or
	// CMD_DestroyDecor; the default decor's tag is not freed here.
	if (decor != &Scr.DefaultDecor)
	{
		free(decor->tag);
	}
	decor->tag = nullptr;
}

// Runs action as a command with Scr.cur_decor pointing at decor for just that time. Blank text
// does nothing; action must not be null, which the caller checks.
void AddToDecor(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, TarqDecor *decor)
{
	while (*action == ' ' || *action == '\t' || *action == '\n')
	{
		action++;
	}
	if (*action == 0)
	{
		return;
	}
	Scr.cur_decor = decor;
	execute_function(cond_rc, exc, action, 0);
	Scr.cur_decor = NULL;
}

void reset_decor_changes(void)
{
	for (TarqDecor *d = &Scr.DefaultDecor; d != nullptr; d = d->next)
	{
		d->flags.has_changed = 0;
		d->flags.has_title_height_changed = 0;
	}
}

// Walks the whole chain rather than stopping at a match, so every face that uses the colorset gets
// its mark. Returns 1 if there was one.
int update_decorface_colorset(DecorFace *df, int cset)
{
	int used = 0;
	for (DecorFace *f = df; f != nullptr; f = f->next)
	{
		if (f->style.face_type == ColorsetButton && f->u.acs.cs == cset)
		{
			f->flags.has_changed = 1;
			used = 1;
		}
		else if (f->style.face_type == MultiPixmap && f->u.mp.acs != nullptr)
		{
			for (int i = 0; i < TBMP_NUM_PIXMAPS; i++)
			{
				if (f->u.mp.acs[i].cs == cset)
				{
					f->flags.has_changed = 1;
					used = 1;
				}
			}
		}
	}
	return used;
}

int update_titlebutton_colorset(TitleButton *tb, int cset)
{
	int used = 0;
	for (auto &df : tb->state)
	{
		int u = update_decorface_colorset(&df, cset);
		// The head face stands for its chain: if only the third face uses cset, the head is marked
		// as well.
		df.flags.has_changed = u ? 1 : 0;
		used |= u;
	}
	return used;
}

void update_decors_colorset(int cset)
{
	for (TarqDecor *d = &Scr.DefaultDecor; d != nullptr; d = d->next)
	{
		int used = 0;
		for (auto &tb : d->buttons)
		{
			// The |= evaluates the call even when used is already set, so later buttons are still
			// marked.
			used |= update_titlebutton_colorset(&tb, cset);
		}
		used |= update_titlebutton_colorset(&d->titlebar, cset);
		used |= update_decorface_colorset(&d->BorderStyle.active, cset);
		used |= update_decorface_colorset(&d->BorderStyle.inactive, cset);
		if (used)
		{
			d->flags.has_changed = 1;
		}
		// Tests the mark, not used, so a decor marked earlier also requests the update pass.
		if (d->flags.has_changed)
		{
			Scr.flags.do_need_window_update = 1;
		}
	}
}

void update_tarq_colorset(int cset)
{
	if (cset == Scr.DefaultColorset)
	{
		Scr.flags.do_need_window_update = 1;
		Scr.flags.has_default_color_changed = 1;
	}
	UpdateMenuColorset(cset);
	update_style_colorset(cset);
	update_decors_colorset(cset);
}

void CMD_AddToDecor(F_CMD_ARGS)
{
	char *name = nullptr;
	action = GetNextToken(action, &name);
	if (name == nullptr)
	{
		return;
	}
	TarqDecor *decor = find_decor(&Scr.DefaultDecor, name);
	if (decor == nullptr)
	{
		decor = tarq_new(TarqDecor);
		InitTarqDecor(decor);
		decor->tag = name;
		// The decor now owns the string, and the free below must not release it.
		name = nullptr;
		TarqDecor *last = &Scr.DefaultDecor;
		while (last->next != nullptr)
		{
			last = last->next;
		}
		last->next = decor;
	}
	free(name);
	// A name alone still creates the decor and makes it the last added item.
	if (action != nullptr)
	{
		AddToDecor(cond_rc, exc, action, decor);
	}
	set_last_added_item(ADDED_DECOR, decor);
}

void CMD_ChangeDecor(F_CMD_ARGS)
{
	(void)cond_rc;
	TarqWindow *fw = exc->w.fw;
	if (fw == nullptr)
	{
		return;
	}
	char *name = PeekToken(action, nullptr);
	TarqDecor *decor = (name != nullptr) ? find_decor(&Scr.DefaultDecor, name) : nullptr;
	if (decor == nullptr)
	{
		XBell(dpy, 0);
		return;
	}
	// Flag and decor are set before the call, which is handed nothing but the window.
	fw->flags.is_decor_changed = 1;
	fw->decor = decor;
	apply_decor_change(fw);
}

void CMD_DestroyDecor(F_CMD_ARGS)
{
	(void)cond_rc;
	char *item = nullptr;
	int recreate = 0;
	action = GetNextToken(action, &item);
	if (item != nullptr && strcasecmp(item, "recreate") == 0)
	{
		recreate = 1;
		free(item);
		item = nullptr;
		action = GetNextToken(action, &item);
	}
	if (item == nullptr)
	{
		return;
	}
	TarqDecor *prev = &Scr.DefaultDecor;
	TarqDecor *found = nullptr;
	// Starts after the default decor, which therefore cannot be destroyed; prev trails one step
	// behind for the unlinking.
	for (TarqDecor *d = Scr.DefaultDecor.next; d != nullptr; prev = d, d = d->next)
	{
		if (d->tag != nullptr && strcasecmp(d->tag, item) == 0)
		{
			found = d;
			break;
		}
	}
	if (found == nullptr)
	{
		free(item);
		return;
	}
	if (recreate)
	{
		// Recreating works in place, so windows pointing at the decor keep a valid pointer. The
		// link is saved because InitTarqDecor zeroes it, and item becomes the new tag instead of
		// being freed.
		TarqDecor *next = found->next;
		DestroyTarqDecor(found);
		InitTarqDecor(found);
		found->next = next;
		found->tag = item;
		Scr.flags.do_need_window_update = 1;
		found->flags.has_changed = 1;
		found->flags.has_title_height_changed = 0;
		found->titlebar.flags.has_changed = 1;
		for (auto &tb : found->buttons)
		{
			tb.flags.has_changed = 1;
		}
		return;
	}
	free(item);
	// Every window using the decor is moved off it before its memory is freed.
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (t->decor != found)
		{
			continue;
		}
		// the decor's title height leaves the frame with it
		t->g.frame.height -= found->title_height;
		placement_window_changed(t);
		t->decor = nullptr;
		exec_context_changes_t ecc;
		memset(&ecc, 0, sizeof(ecc));
		ecc.w.fw = t;
		ecc.w.wcontext = C_WINDOW;
		// ChangeDecor takes its window from the context, so each window needs a clone naming it.
		const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_FW | ECC_WCONTEXT);
		execute_function(nullptr, exc2, "ChangeDecor Default", 0);
		exc_destroy_context(exc2);
	}
	DestroyTarqDecor(found);
	prev->next = found->next;
	// Otherwise the record would keep pointing at freed memory.
	if (Scr.last_added_item.type == ADDED_DECOR && Scr.last_added_item.item == found)
	{
		set_last_added_item(ADDED_NONE, nullptr);
	}
	free(found);
}

void CMD_UpdateDecor(F_CMD_ARGS)
{
	(void)cond_rc;
	(void)exc;
	TarqWindow *hilite = Scr.Hilite;
	char *name = PeekToken(action, nullptr);
	// A missing or unknown name gives null, which makes the loop redraw all windows.
	TarqDecor *decor = (name != nullptr) ? find_decor(&Scr.DefaultDecor, name) : nullptr;
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (decor != nullptr && t->decor != decor)
		{
			continue;
		}
		border_draw_decorations(t, PART_ALL, 1, 1, CLEAR_ALL, nullptr, nullptr);
		border_draw_decorations(t, PART_ALL, 0, 1, CLEAR_ALL, nullptr, nullptr);
	}
	// The loop ends on the state 0 drawing for each window, so the highlighted one is drawn once
	// more in state 1, whatever its decor.
	if (hilite != nullptr)
	{
		border_draw_decorations(hilite, PART_ALL, 1, 1, CLEAR_ALL, nullptr, nullptr);
	}
}
