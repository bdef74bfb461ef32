// The style list: identities, merging entries under their masks, lookup of a window's style and simplification.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "safemalloc.h"
#include "wild.h"

#include "ewmh.h"
#include "gnome.h"
#include "screen.h"
#include "style.h"

namespace {

// Both ends are null while the list is empty. Otherwise the first entry has a null prev and the
// last a null next, and add_style_to_list and remove_style_from_list keep it so.
window_style *all_styles = nullptr;
window_style *last_style_in_list = nullptr;

constexpr int flags_len = (int)sizeof(style_flags);

char *bytes(style_flags *f)
{
	return reinterpret_cast<char *>(f);
}

// The bits of start_shaded_dir: only the StartShaded rule of merging changes them.
const style_flags &start_shaded_dir_bits()
{
	// Built on the first call and shared from then on. The block is zeroed first, so the three low
	// bits of this one field are the only ones set, wherever the field lies in the block.
	static style_flags bits = [] {
		style_flags b;
		memset(&b, 0, sizeof(b));
		b.start_shaded_dir = 7;
		return b;
	}();

	return bits;
}

char *copy_or_null(const char *s)
{
	return (s != nullptr) ? safestrdup(s) : nullptr;
}

// Takes A's text into M: shared, or in copy mode freeing M's old text and copying A's.
void take_text(char **m, char *a, int do_copy)
{
	// In copy mode the old text is freed before the new one is read, so M must own its text and
	// must not share it with A. In sharing mode the old pointer is just overwritten and A stays
	// the owner.
	if (do_copy)
	{
		free(*m);
		*m = copy_or_null(a);
	}
	else
	{
		*m = a;
	}
}

// The third merge rule applies to bits that no entry marked: the unmarked defaults of new entries.
void merge_flag_blocks(window_style *m, window_style *a)
{
	unsigned char *mf = reinterpret_cast<unsigned char *>(&m->flags);
	const unsigned char *af = reinterpret_cast<const unsigned char *>(&a->flags);
	const unsigned char *am = reinterpret_cast<const unsigned char *>(&a->flag_mask);
	const unsigned char *ad = reinterpret_cast<const unsigned char *>(&a->flag_default);
	unsigned char *mm = reinterpret_cast<unsigned char *>(&m->flag_mask);
	unsigned char *md = reinterpret_cast<unsigned char *>(&m->flag_default);
	unsigned char *mc = reinterpret_cast<unsigned char *>(&m->change_mask);
	const unsigned char *ac = reinterpret_cast<const unsigned char *>(&a->change_mask);
	const unsigned char *ssd = reinterpret_cast<const unsigned char *>(&start_shaded_dir_bits());

	// Works on eight options at a time. With M's mask 0001, A's mask 0010, A's defaults 0101 and
	// M's defaults 0, the first two steps give take = 0110: bit 0 keeps M's value because M set it
	// explicitly. M's mask then becomes 0011 and its defaults 0100.
	for (int i = 0; i < flags_len; i++)
	{
		unsigned char take = am[i];

		take |= ad[i] & ~mm[i];
		// Bits marked by neither side come from A, even when they are 0. The shade direction is
		// left out, so an entry that says nothing about it does not wipe the direction M already
		// has.
		take |= ~(am[i] | ad[i] | mm[i] | md[i]) & ~ssd[i];
		// A taken bit copies A's value whether it is 1 or 0, which is how a later entry turns an
		// option off.
		mf[i] = (unsigned char)((mf[i] & ~take) | (af[i] & take));
		// For options A sets explicitly, A's change bits replace M's; for the rest the two are
		// joined.
		mc[i] = (unsigned char)((mc[i] & ~am[i]) | ac[i]);
		mm[i] |= am[i];
		// Runs after the mask update, so an option that is now explicit drops out of the defaults
		// and the two blocks never overlap in M.
		md[i] = (unsigned char)((md[i] | ad[i]) & ~mm[i]);
	}
}

} // namespace

int blockor(char *dest, char *blk1, char *blk2, int length)
{
	int result = 0;

	for (int i = 0; i < length; i++)
	{
		// Each byte is read before it is written, so dest may be one of the sources; the
		// simplification pass relies on this to add to its sums in place.
		dest[i] = (char)(blk1[i] | blk2[i]);
		result |= (dest[i] != 0);
	}

	return result;
}

int blockand(char *dest, char *blk1, char *blk2, int length)
{
	int result = 0;

	for (int i = 0; i < length; i++)
	{
		dest[i] = (char)(blk1[i] & blk2[i]);
		result |= (dest[i] != 0);
	}

	return result;
}

int blockunmask(char *dest, char *blk1, char *blk2, int length)
{
	int result = 0;

	for (int i = 0; i < length; i++)
	{
		dest[i] = (char)(blk1[i] & ~blk2[i]);
		result |= (dest[i] != 0);
	}

	return result;
}

int blockissubset(char *sub, char *super, int length)
{
	// A block without bits is a subset of any other, so an entry that has no marks left counts as
	// fully covered in the simplification pass.
	for (int i = 0; i < length; i++)
	{
		if ((sub[i] & ~super[i]) != 0)
		{
			return 0;
		}
	}

	return 1;
}

int blocksintersect(char *blk1, char *blk2, int length)
{
	for (int i = 0; i < length; i++)
	{
		if ((blk1[i] & blk2[i]) != 0)
		{
			return 1;
		}
	}

	return 0;
}

int blockcmpmask(char *blk1, char *blk2, char *mask, int length)
{
	// Bits outside the mask are ignored: 0101 and 0111 compare equal under mask 0101, but differ
	// under 0010.
	for (int i = 0; i < length; i++)
	{
		if ((blk1[i] & mask[i]) != (blk2[i] & mask[i]))
		{
			return 0;
		}
	}

	return 1;
}

int style_ids_are_equal(style_id_t *a, style_id_t *b)
{
	// When both have a name, the name alone decides, even if the window ids agree. The relation is
	// not transitive: an identity with name and id can equal a name-only one and an id-only one,
	// which do not equal each other.
	if (a->flags.has_name && b->flags.has_name)
	{
		return (a->name != nullptr && b->name != nullptr && strcmp(a->name, b->name) == 0) ? 1 : 0;
	}
	if (a->flags.has_window_id && b->flags.has_window_id)
	{
		return (a->window_id == b->window_id) ? 1 : 0;
	}

	return 0;
}

int style_id_equals_id(window_style *s, style_id_t *id)
{
	return style_ids_are_equal(&s->id, id);
}

int styles_have_same_id(window_style *s, window_style *t)
{
	return style_ids_are_equal(&s->id, &t->id);
}

int fw_match_style_id(TarqWindow *fw, style_id_t s_id)
{
	if (s_id.flags.has_name && s_id.name != nullptr)
	{
		// The name is a wildcard pattern and one matching text is enough; texts the window lacks
		// are skipped. If none matches, the window id below can still select the window.
		const char *candidates[] = {fw->class_.res_class, fw->class_.res_name, fw->visible_name, fw->name.name,
			fw->style_name};

		for (const char *c : candidates)
		{
			if (c != nullptr && matchWildcards(s_id.name, c))
			{
				return 1;
			}
		}
	}
	if (s_id.flags.has_window_id && s_id.window_id == fw->wins.client)
	{
		return 1;
	}

	return 0;
}

int one_fw_can_match_both_ids(window_style *s, window_style *t)
{
	// Two different names do not rule a common window out, since both are patterns and may match
	// different texts of the same window.
	if (s->id.flags.has_window_id && t->id.flags.has_window_id && s->id.window_id != t->id.window_id)
	{
		return 0;
	}

	return 1;
}

void copy_icon_boxes(icon_boxes **pdest, icon_boxes *src)
{
	// link points at the pointer to fill next, so the copy keeps the order of the source and an
	// empty source leaves a null head. The chain *pdest held before is not freed here; the caller
	// does that first.
	icon_boxes **link = pdest;

	*pdest = nullptr;
	for (; src != nullptr; src = src->next)
	{
		icon_boxes *ib = (icon_boxes *)safemalloc(sizeof(icon_boxes));

		*ib = *src;
		ib->next = nullptr;
		*link = ib;
		link = &ib->next;
	}
}

void free_icon_boxes(icon_boxes *ib)
{
	while (ib != nullptr)
	{
		// Read before the record may be freed. A record with a nonzero use_count stays allocated,
		// while the walk goes on to the rest of the chain.
		icon_boxes *next = ib->next;

		if (ib->use_count != 0)
		{
			ib->is_orphan = 1;
		}
		else
		{
			free(ib);
		}
		ib = next;
	}
}

void remove_icon_boxes_from_style(window_style *pstyle)
{
	// Goes by the flag, not the pointer. Flag and pointer are cleared together, so a second call
	// does nothing.
	if (pstyle->flags.has_icon_boxes)
	{
		free_icon_boxes(pstyle->icon_boxes);
		pstyle->flags.has_icon_boxes = 0;
		pstyle->icon_boxes = nullptr;
	}
}

void merge_styles(window_style *merged_style, window_style *add_style, int do_free_src_and_alloc_copy)
{
	// A is only read, in both modes: copy mode frees M's old texts, not A's. After a sharing merge
	// M points into A's texts and boxes, so M must not go to free_style and must not outlive A.
	window_style *m = merged_style;
	window_style *a = add_style;
	const int cp = do_free_src_and_alloc_copy;

	// These texts go by the mask, not the flag: an entry that explicitly turns the option off also
	// hands over its own text pointer, which may be null. The two fonts further down go by the
	// flag instead.
	if (a->flag_mask.has_icon)
	{
		take_text(&m->icon_name, a->icon_name, cp);
	}
	if (a->flag_mask.has_mini_icon)
	{
		take_text(&m->mini_icon_name, a->mini_icon_name, cp);
	}
	if (a->flag_mask.has_decor)
	{
		take_text(&m->decor_name, a->decor_name, cp);
	}
	if (a->flag_mask.has_color_fore)
	{
		take_text(&m->fore_color_name, a->fore_color_name, cp);
	}
	if (a->flag_mask.has_color_back)
	{
		take_text(&m->back_color_name, a->back_color_name, cp);
	}
	if (a->flag_mask.has_color_fore_hi)
	{
		take_text(&m->fore_color_name_hi, a->fore_color_name_hi, cp);
	}
	if (a->flag_mask.has_color_back_hi)
	{
		take_text(&m->back_color_name_hi, a->back_color_name_hi, cp);
	}
	if (a->flags.common.has_icon_font)
	{
		take_text(&m->icon_font, a->icon_font, cp);
	}
	if (a->flags.common.has_window_font)
	{
		take_text(&m->window_font, a->window_font, cp);
	}

	// The plain values go by A's flags. An entry that turns such an option off leaves M's old
	// number in place, and only the flag changes in merge_flag_blocks.
	if (a->flags.use_start_on_desk)
	{
		m->start_desk = a->start_desk;
		m->start_page_x = a->start_page_x;
		m->start_page_y = a->start_page_y;
	}
	if (a->flags.use_start_on_screen)
	{
		m->start_screen = a->start_screen;
	}
	if (a->flags.has_border_width)
	{
		m->border_width = a->border_width;
	}
	if (a->flags.has_handle_width)
	{
		m->handle_width = a->handle_width;
	}
	if (a->flags.has_icon_size_limits)
	{
		m->min_icon_width = a->min_icon_width;
		m->max_icon_width = a->max_icon_width;
		m->min_icon_height = a->min_icon_height;
		m->max_icon_height = a->max_icon_height;
		m->icon_resize_type = a->icon_resize_type;
	}
	if (a->flags.has_min_window_size)
	{
		m->min_window_width = a->min_window_width;
		m->min_window_height = a->min_window_height;
	}
	if (a->flags.has_max_window_size)
	{
		m->max_window_width = a->max_window_width;
		m->max_window_height = a->max_window_height;
	}
	if (a->flags.has_icon_background_relief)
	{
		m->icon_background_relief = a->icon_background_relief;
	}
	if (a->flags.has_icon_background_padding)
	{
		m->icon_background_padding = a->icon_background_padding;
	}
	if (a->flags.has_icon_title_relief)
	{
		m->icon_title_relief = a->icon_title_relief;
	}
	if (a->flags.has_window_shade_steps)
	{
		m->shade_anim_steps = a->shade_anim_steps;
	}
	if (a->flags.has_snap_attraction)
	{
		m->snap_attraction.proximity = a->snap_attraction.proximity;
		m->snap_attraction.mode = a->snap_attraction.mode;
	}
	if (a->flags.has_snap_grid)
	{
		m->snap_grid_x = a->snap_grid_x;
		m->snap_grid_y = a->snap_grid_y;
	}
	if (a->flags.has_edge_delay_ms_move)
	{
		m->edge_delay_ms_move = a->edge_delay_ms_move;
	}
	if (a->flags.has_edge_delay_ms_resize)
	{
		m->edge_delay_ms_resize = a->edge_delay_ms_resize;
	}
	if (a->flags.has_edge_resistance_move)
	{
		m->edge_resistance_move = a->edge_resistance_move;
	}
	if (a->flags.has_edge_resistance_xinerama_move)
	{
		m->edge_resistance_xinerama_move = a->edge_resistance_xinerama_move;
	}
	if (a->flags.use_layer)
	{
		m->layer = a->layer;
	}
	if (a->flags.use_colorset)
	{
		m->colorset = a->colorset;
	}
	if (a->flags.use_colorset_hi)
	{
		m->colorset_hi = a->colorset_hi;
	}
	if (a->flags.use_border_colorset)
	{
		m->border_colorset = a->border_colorset;
	}
	if (a->flags.use_border_colorset_hi)
	{
		m->border_colorset_hi = a->border_colorset_hi;
	}
	if (a->flags.use_icon_title_colorset)
	{
		m->icon_title_colorset = a->icon_title_colorset;
	}
	if (a->flags.use_icon_title_colorset_hi)
	{
		m->icon_title_colorset_hi = a->icon_title_colorset_hi;
	}
	if (a->flags.use_icon_background_colorset)
	{
		m->icon_background_colorset = a->icon_background_colorset;
	}
	if (a->flags.has_placement_penalty)
	{
		m->pl_penalty = a->pl_penalty;
	}
	if (a->flags.has_placement_percentage_penalty)
	{
		m->pl_percent_penalty = a->pl_percent_penalty;
	}

	if (a->flag_mask.has_icon_boxes)
	{
		if (cp)
		{
			// Must come before the copy, which overwrites the head pointer, and before
			// merge_flag_blocks, because it looks at M's old has_icon_boxes flag to decide whether
			// there is a chain to free.
			remove_icon_boxes_from_style(m);
			copy_icon_boxes(&m->icon_boxes, a->icon_boxes);
		}
		else
		{
			m->icon_boxes = a->icon_boxes;
		}
	}

	// The direction comes along whenever A turns shading on, even if A did not mark the direction
	// bits: with A's direction 3, M gets 3 whatever it held.
	if (a->flags.do_start_shaded)
	{
		m->flags.start_shaded_dir = a->flags.start_shaded_dir;
	}

	// The merged record always owns these two texts, in both modes.
	if (a->flags.has_placement_position_string)
	{
		// Since M's old pointer is freed even in sharing mode, a fresh merge target has to start
		// zeroed, as lookup_style does.
		free(m->pl_position_string);
		m->pl_position_string = copy_or_null(a->pl_position_string);
	}
	if (a->flags.has_initial_map_command_string)
	{
		free(m->initial_map_command_string);
		m->initial_map_command_string = copy_or_null(a->initial_map_command_string);
	}

	// Comes last because the icon box step above still needs M's flags as they were before A.
	merge_flag_blocks(m, a);
	m->has_style_changed |= a->has_style_changed;
}

void free_style(window_style *style)
{
	// These include the identity's name, so the entry can no longer be matched by name afterwards.
	// Use it only on entries that own their texts; a lookup result shares most of them with the
	// list.
	char **texts[] = {&style->id.name, &style->back_color_name, &style->fore_color_name,
		&style->back_color_name_hi, &style->fore_color_name_hi, &style->decor_name, &style->icon_font,
		&style->window_font, &style->icon_name, &style->mini_icon_name, &style->pl_position_string,
		&style->initial_map_command_string};

	for (char **t : texts)
	{
		free(*t);
		*t = nullptr;
	}
	free_icon_boxes(style->icon_boxes);
	style->icon_boxes = nullptr;
}

void free_style_mask(window_style *style, style_flags *mask)
{
	style_flags t;

	// Only options that the entry itself sets explicitly are taken back: entry mask 0110 with mask
	// 0011 gives t = 0010 and leaves 0100. The matching texts are freed as well, since nothing
	// marks them any more.
	blockand(bytes(&t), bytes(&style->flag_mask), bytes(mask), flags_len);
	const struct
	{
		bool is_set;
		char **text;
	} texts[] = {
		{t.has_color_back != 0, &style->back_color_name},
		{t.has_color_fore != 0, &style->fore_color_name},
		{t.has_color_back_hi != 0, &style->back_color_name_hi},
		{t.has_color_fore_hi != 0, &style->fore_color_name_hi},
		{t.has_decor != 0, &style->decor_name},
		{t.common.has_icon_font != 0, &style->icon_font},
		{t.common.has_window_font != 0, &style->window_font},
		{t.has_icon != 0, &style->icon_name},
		{t.has_mini_icon != 0, &style->mini_icon_name},
	};
	for (const auto &row : texts)
	{
		if (row.is_set)
		{
			free(*row.text);
			*row.text = nullptr;
		}
	}
	if (t.has_icon_boxes)
	{
		remove_icon_boxes_from_style(style);
	}
	// t is a separate copy, so flag_mask can be changed first without affecting the two lines
	// after it. The values in flags stay, apart from has_icon_boxes; just their marks go.
	blockunmask(bytes(&style->flag_mask), bytes(&style->flag_mask), bytes(&t), flags_len);
	blockunmask(bytes(&style->flag_default), bytes(&style->flag_default), bytes(&t), flags_len);
	blockunmask(bytes(&style->change_mask), bytes(&style->change_mask), bytes(&t), flags_len);
}

void cleanup_style_defaults(window_style *style)
{
	blockunmask(bytes(&style->flag_default), bytes(&style->flag_default), bytes(&style->flag_mask), flags_len);
}

window_style *style_list_first(void)
{
	return all_styles;
}

window_style *style_list_last(void)
{
	return last_style_in_list;
}

void add_style_to_list(window_style *new_style)
{
	// The entry's links are overwritten, so it must not be in the list already. Adding at the end
	// gives it precedence, because lookup_style merges from first to last.
	new_style->next = nullptr;
	new_style->prev = last_style_in_list;
	if (last_style_in_list != nullptr)
	{
		last_style_in_list->next = new_style;
	}
	else
	{
		all_styles = new_style;
	}
	last_style_in_list = new_style;
	Scr.flags.do_need_style_list_update = 1;
}

void remove_style_from_list(window_style *style, int do_free_style)
{
	// A missing neighbour means the entry is at that end, so the list's own end pointer moves
	// instead. The update flag is not touched here; callers that need it set it themselves.
	if (style->prev != nullptr)
	{
		style->prev->next = style->next;
	}
	else
	{
		all_styles = style->next;
	}
	if (style->next != nullptr)
	{
		style->next->prev = style->prev;
	}
	else
	{
		last_style_in_list = style->prev;
	}
	style->next = nullptr;
	style->prev = nullptr;
	// With do_free_style the record itself must come from the heap. Without it the caller keeps an
	// unlinked entry and stays responsible for its texts.
	if (do_free_style)
	{
		free_style(style);
		free(style);
	}
}

int remove_all_of_style_from_list(style_id_t style_id)
{
	int is_removed = 0;
	window_style *next;

	for (window_style *s = all_styles; s != nullptr; s = next)
	{
		// Saved first, because a match frees s. The name in style_id must not be the text of a
		// listed entry, since it is still compared after entries have been freed.
		next = s->next;
		if (style_id_equals_id(s, &style_id))
		{
			remove_style_from_list(s, 1);
			is_removed = 1;
		}
	}

	return is_removed;
}

void style_destroy_style(style_id_t s_id)
{
	// Entries go by exact name, windows by pattern: for the name \"X*\" only entries named \"X*\"
	// are removed, but every window matching X* is marked. If no entry goes, no window is marked.
	if (!remove_all_of_style_from_list(s_id))
	{
		return;
	}
	Scr.flags.do_need_style_list_update = 1;
	for (TarqWindow *t = Scr.TarqRoot.next; t != nullptr; t = t->next)
	{
		if (fw_match_style_id(t, s_id))
		{
			t->flags.is_style_deleted = 1;
			Scr.flags.do_need_window_update = 1;
		}
	}
}

namespace {

// How many entries of the list have each name and each window id that style_ids_are_equal compares. An entry
// whose id no earlier entry shares is left as it is by a pass, so the pass skips it without walking what is
// before it, and the walk for one that shares its id ends at the last such entry: a list of thousands of
// styles for as many names took the square of their number.
struct style_id_counts
{
	// The keys are copies of the names, so they stay valid when an entry's text is freed.
	std::unordered_map<std::string, int> names;
	std::unordered_map<Window, int> windows;

	void add(const window_style *s, int delta)
	{
		// An entry with both a name and a window id is counted in both maps. Call this while the
		// name still exists, so before the entry is freed.
		if (s->id.flags.has_name && s->id.name != nullptr)
		{
			names[s->id.name] += delta;
		}
		if (s->id.flags.has_window_id)
		{
			windows[s->id.window_id] += delta;
		}
	}
	// How many entries counted besides s have its id; -1 when that is not known from the counts (an id with
	// both a name and a window id compares by either).
	int others(const window_style *s)
	{
		// Adding the two counts would not do: an entry sharing both would count twice, and one
		// sharing the id under another name is not equal at all.
		if (s->id.flags.has_name && s->id.flags.has_window_id)
		{
			return -1;
		}
		// s must still be counted itself, hence the minus one: three entries named \"XTerm\" give
		// 2. A null name equals nothing, so it gives 0.
		if (s->id.flags.has_name)
		{
			return s->id.name != nullptr ? names[s->id.name] - 1 : 0;
		}
		if (s->id.flags.has_window_id)
		{
			return windows[s->id.window_id] - 1;
		}
		return 0;
	}
};

// One pass; 1 when it changed the list.
int __simplify_style_list(void)
{
	int has_modified = 0;
	// the entries from the first to cur
	style_id_counts counts;

	for (window_style *s = all_styles; s != nullptr; s = s->next)
	{
		counts.add(s, 1);
	}
	// Goes from the last entry to the first, comparing each with the ones before it. The step
	// drops cur from the counts before moving on, so that they cover what lies ahead of the walk.
	for (window_style *cur = last_style_in_list; cur != nullptr; counts.add(cur, -1), cur = cur->prev)
	{
		// interflags gathers the options marked by entries between cmp and cur; nothing that marks
		// one of them may move across. sumflags and sumdflags hold what cur and the entries merged
		// with it mark.
		style_flags interflags;
		style_flags sumflags = cur->flag_mask;
		style_flags sumdflags = cur->flag_default;
		// entries before cur with its id not yet met (-1: unknown, walk them all)
		int same_left = counts.others(cur);
		window_style *cmp = same_left != 0 ? cur->prev : nullptr;

		memset(&interflags, 0, sizeof(interflags));
		while (cmp != nullptr)
		{
			if (styles_have_same_id(cur, cmp))
			{
				window_style *before = cmp->prev;
				// The count goes down only while it is positive, so -1 stays unknown. With two
				// others, the first match leaves 1 and the second leaves 0, which ends the walk.
				bool is_last_same = same_left > 0 && --same_left == 0;
				// Where the walk goes on: nowhere once nothing before cmp shares the id, unless cur took the id
				// of an entry it merged with that the counts do not tell (then it walks to the first entry).
				auto walk_on = [&]() -> window_style * {
					if (same_left >= 0 && counts.others(cur) < 0)
					{
						same_left = -1;
						return before;
					}
					return is_last_same ? nullptr : before;
				};
				// Everything cmp marks is marked again by the later cur, so cmp has no effect left
				// and can go.
				if (blockissubset(bytes(&cmp->flag_mask), bytes(&sumflags), flags_len) &&
					blockissubset(bytes(&cmp->flag_default), bytes(&sumdflags), flags_len))
				{
					// Must precede the removal, which frees the name the count is looked up by.
					counts.add(cmp, -1);
					remove_style_from_list(cmp, 1);
					has_modified = 1;
					cmp = walk_on();
					continue;
				}
				// Take back from cmp what cur sets explicitly.  cur's defaults are left out: a default
				// never overrides an explicit bit of an earlier entry, so taking such a bit back would
				// let the later default win.
				free_style_mask(cmp, &sumflags);
				// cmp can move if nothing in between marks its remaining options. With \"A\"
				// setting 0001, \"B*\" setting 0010 and a later \"A\" setting 0100, the first
				// \"A\" passes \"B*\" and one entry with 0101 remains after it.
				if (!blocksintersect(bytes(&cmp->flag_mask), bytes(&interflags), flags_len) &&
					!blocksintersect(bytes(&cmp->flag_default), bytes(&interflags), flags_len))
				{
					// cmp moves forward into cur's place.
					blockor(bytes(&sumflags), bytes(&sumflags), bytes(&cmp->flag_mask), flags_len);
					blockor(bytes(&sumdflags), bytes(&sumdflags), bytes(&cmp->flag_default), flags_len);
					// cur is merged over cmp because the later entry wins. Copy mode gives cmp its
					// own texts, so freeing cur next does no harm.
					merge_styles(cmp, cur, 1);
					free_style(cur);
					// The record copy overwrites cur's links, so they are saved and put back. prev
					// may be cmp itself; unlinking cmp afterwards corrects that.
					window_style *next = cur->next;
					window_style *prev = cur->prev;
					*cur = *cmp;
					cur->next = next;
					cur->prev = prev;
					counts.add(cmp, -1);
					remove_style_from_list(cmp, 0);
					// Only the record is freed: its texts and boxes now belong to cur.
					free(cmp);
					has_modified = 1;
					cmp = walk_on();
					continue;
				}
				// The other direction: if \"B*\" in the example above set 0001, the first \"A\"
				// could not pass it, but the later one with 0100 can move back.
				if (!blocksintersect(bytes(&cur->flag_mask), bytes(&interflags), flags_len) &&
					!blocksintersect(bytes(&cur->flag_default), bytes(&interflags), flags_len))
				{
					// cur moves back into cmp.
					blockor(bytes(&sumflags), bytes(&sumflags), bytes(&cur->flag_mask), flags_len);
					blockor(bytes(&sumdflags), bytes(&sumdflags), bytes(&cur->flag_default), flags_len);
					merge_styles(cmp, cur, 1);
					counts.add(cur, -1);
					remove_style_from_list(cur, 1);
					cur = cmp;
					// cur now stands where cmp stood, so nothing lies between it and the next
					// entry to compare. The entries it jumped over are not visited as cur in this
					// pass.
					memset(&interflags, 0, sizeof(interflags));
					has_modified = 1;
					cmp = walk_on();
					continue;
				}
				// Neither can move, so cmp stays and its options become a barrier for the entries
				// before it.
				blockor(bytes(&interflags), bytes(&interflags), bytes(&cmp->flag_mask), flags_len);
				blockor(bytes(&interflags), bytes(&interflags), bytes(&cmp->flag_default), flags_len);
				cmp = walk_on();
				continue;
			}
			else if (!one_fw_can_match_both_ids(cur, cmp))
			{
				// No window can match both entries, so their order does not matter and cmp is no
				// barrier.
				cmp = cmp->prev;
				continue;
			}
			// Another identity that may select the same window: its order relative to cur counts
			// for each option it marks.
			blockor(bytes(&interflags), bytes(&interflags), bytes(&cmp->flag_mask), flags_len);
			blockor(bytes(&interflags), bytes(&interflags), bytes(&cmp->flag_default), flags_len);
			cmp = cmp->prev;
		}
	}

	return has_modified;
}

} // namespace

void simplify_style_list(void)
{
	// A changed list leaves the flag at 1, since one merge can make another possible; it drops to
	// 0 after a pass that finds nothing to do.
	Scr.flags.do_need_style_list_update = __simplify_style_list() ? 1 : 0;
}

void lookup_style(TarqWindow *fw, window_style *styles)
{
	// The merges free the two owned texts before replacing them, so their pointers have to start
	// null.
	memset(styles, 0, sizeof(*styles));
	for (window_style *s = all_styles; s != nullptr; s = s->next)
	{
		if (fw_match_style_id(fw, s->id))
		{
			merge_styles(styles, s, 0);
		}
	}
	// A window being set up has no flags of its own yet: its matched styles say whether it ignores the hints.
	if (!fw->flags.common.s.do_ignore_gnome_hints && !styles->flags.common.s.do_ignore_gnome_hints)
	{
		// The hints form the bottom layer and the matched styles are merged over them, so an
		// explicit style option wins over a hint.
		window_style base;

		memset(&base, 0, sizeof(base));
		GNOME_GetStyle(fw, &base);
		merge_styles(&base, styles, 0);
		// base now holds its own copies of the two texts; drop the first ones before replacing.
		free_looked_up_style(styles);
		*styles = base;
	}
	// Runs on the final result, because it reads the merged layer to record the window's normal
	// layer.
	EWMH_GetStyle(fw, styles);
}

void free_looked_up_style(window_style *styles)
{
	// Only these two are freed; the other texts and the icon boxes still belong to the list
	// entries. With the pointers cleared, a second call is harmless.
	free(styles->pl_position_string);
	styles->pl_position_string = nullptr;
	free(styles->initial_map_command_string);
	styles->initial_map_command_string = nullptr;
}

void reset_style_changes(void)
{
	for (window_style *s = all_styles; s != nullptr; s = s->next)
	{
		// Only the change marks go; the options and their masks stay in force.
		s->has_style_changed = 0;
		memset(&s->change_mask, 0, sizeof(s->change_mask));
	}
}
