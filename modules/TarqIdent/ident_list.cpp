// Window identification rows: names, ids, geometry in increments with its gravity sides, flags, focus policy, aspect, extended-hints type and state.
#include "ident_list.h"

#include <stdio.h>
#include <string.h>

// Decodes a window's configure packet into a target_struct and formats that record, together with
// the client's focus and aspect facts, as label and value rows. target_from_packet fills the
// numbers and flags only, so the name, class and resource texts have to be set separately before
// MakeList reads them. MakeList works out the client size from the frame size, hands it to
// geometry_text and adds the text of init_state_text when there is one. Nothing is shared between
// calls, and each result depends on the arguments alone.
void target_from_packet(target_struct *t, const unsigned long *body)
{
	// The CWP_ constants are byte offsets: word fields are reached by dividing by 8, which relies
	// on an 8-byte unsigned long, while narrower fields and the flags are copied from b by byte.
	const char *b = (const char *)body;
	t->id = body[CWP_W / 8];
	t->frame = body[CWP_FRAME / 8];
	t->frame_x = (long)body[CWP_FRAME_X / 8];
	t->frame_y = (long)body[CWP_FRAME_Y / 8];
	t->frame_w = (long)body[CWP_FRAME_WIDTH / 8];
	t->frame_h = (long)body[CWP_FRAME_HEIGHT / 8];
	t->base_w = (long)body[CWP_HINTS_BASE_WIDTH / 8];
	t->base_h = (long)body[CWP_HINTS_BASE_HEIGHT / 8];
	t->width_inc = (long)body[CWP_ORIG_HINTS_WIDTH_INC / 8];
	t->height_inc = (long)body[CWP_ORIG_HINTS_HEIGHT_INC / 8];
	// geometry_text divides by both increments, so zero or a negative value must not get past this
	// point.
	if (t->width_inc < 1)
	{
		t->width_inc = 1;
	}
	if (t->height_inc < 1)
	{
		t->height_inc = 1;
	}
	t->desktop = (long)body[CWP_DESK / 8];
	t->layer = (long)body[CWP_LAYER / 8];
	t->gravity = body[CWP_HINTS_WIN_GRAVITY / 8];
	memcpy(t->flags, b + CWP_FLAGS, sizeof(t->flags));
	// These two fields are 16 bits wide; memcpy reads them without depending on alignment, and
	// int16_t keeps their sign.
	int16_t th, bw;
	memcpy(&th, b + CWP_TITLE_HEIGHT, 2);
	memcpy(&bw, b + CWP_BORDER_WIDTH, 2);
	t->title_h = th;
	t->border_w = bw;
	t->title_dir = cwf_get(t->flags, CWF_TITLE_DIR);
	t->ewmh_hint_layer = (long)body[CWP_EWMH_HINT_LAYER / 8];
	t->ewmh_hint_desktop = body[CWP_EWMH_HINT_DESKTOP / 8];
	t->ewmh_window_type = (long)body[CWP_EWMH_WINDOW_TYPE / 8];
}

std::string ident_text(const char *s)
{
	// Null becomes an empty string, since building a std::string from a null pointer is undefined.
	std::string r = s ? s : "";
	if (r.size() > 255)
	{
		r.resize(255);
	}
	return r;
}

namespace {

// fmt must contain exactly one conversion for a long-sized argument.
std::string num(const char *fmt, long v)
{
	char buf[64];
	snprintf(buf, sizeof(buf), fmt, v);
	return buf;
}

const char *yes_no(uint32_t v)
{
	return v ? "Yes" : "No";
}

std::string geometry_text(const target_struct &t, long inner_w, long inner_h, int sw, int sh)
{
	// The size is counted in increments above the base size, rounded toward zero: inner_w 644 with
	// base 4 and increment 8 gives 80.
	long wu = (inner_w - t.base_w) / t.width_inc, hu = (inner_h - t.base_h) / t.height_inc;
	// A negative position counts as 0, and the far distances are measured from that clamped value.
	// On a 1920 wide screen, left 1500 and frame_w 400 leave right at 20.
	long left = t.frame_x < 0 ? 0 : t.frame_x;
	long top = t.frame_y < 0 ? 0 : t.frame_y;
	long right = sw - left - t.frame_w, bottom = sh - top - t.frame_h;
	right = right < 0 ? 0 : right;
	bottom = bottom < 0 ? 0 : bottom;
	char buf[128];
	int n = snprintf(buf, sizeof(buf), "%ldx%ld", wu, hu);
	// In X numbering 3, 6 and 9 are the east gravities and 7, 8 and 9 the south ones; these sides
	// are written as "-distance" from the right or bottom edge.
	bool east = t.gravity == 3 || t.gravity == 6 || t.gravity == 9;
	bool south = t.gravity == 7 || t.gravity == 8 || t.gravity == 9;
	n += snprintf(buf + n, sizeof(buf) - (size_t)n, east ? "-%ld" : "+%ld", east ? right : left);
	snprintf(buf + n, sizeof(buf) - (size_t)n, south ? "-%ld" : "+%ld", south ? bottom : top);
	return buf;
}

std::string init_state_text(const target_struct &t)
{
	const uint32_t *f = t.flags;
	std::string s;
	// Only the value 2 adds a word here and in the tests below; another nonzero value does not
	// count.
	if (cwf_get(f, CWF_HAS_EWMH_INIT_FULLSCREEN_STATE) == 2)
		s += "FullScreen ";
	if (cwf_get(f, CWF_HAS_EWMH_INIT_HIDDEN_STATE) == 2)
		s += "Iconic ";
	if (cwf_get(f, CWF_HAS_EWMH_INIT_MAXHORIZ_STATE) == 2)
		s += "MaxHoriz ";
	if (cwf_get(f, CWF_HAS_EWMH_INIT_MAXVERT_STATE) == 2)
		s += "MaxVert ";
	if (cwf_get(f, CWF_HAS_EWMH_INIT_MODAL_STATE) == 2)
		s += "Modal ";
	if (cwf_get(f, CWF_HAS_EWMH_INIT_SHADED_STATE) == 2)
		s += "Shaded ";
	if (cwf_get(f, CWF_HAS_EWMH_INIT_SKIP_PAGER_STATE) == 2 || cwf_get(f, CWF_HAS_EWMH_INIT_SKIP_TASKBAR_STATE) == 2)
		s += "SkipList ";
	bool wm_desktop = cwf_get(f, CWF_HAS_EWMH_INIT_WM_DESKTOP) == 2;
	// Read as signed, an all-ones desktop hint becomes -1, which together with -2 is shown as
	// Sticky.
	long d = (long)t.ewmh_hint_desktop;
	if (cwf_get(f, CWF_HAS_EWMH_INIT_STICKY_STATE) == 2 || (wm_desktop && (d == -1 || d == -2)))
		s += "Sticky ";
	if (t.ewmh_hint_layer == 6)
		s += "StaysOnTop ";
	else if (t.ewmh_hint_layer == 2)
		s += "StaysOnBottom ";
	// The comparison is unsigned, so the -1 and -2 hints are huge here and do not also yield a
	// desk number.
	if (wm_desktop && t.ewmh_hint_desktop < 256)
		s += "StartOnDesk" + num(" %lu ", (long)t.ewmh_hint_desktop);
	// Each word brings its own trailing space, so the last one is dropped. An empty result makes
	// MakeList leave the row out.
	if (!s.empty() && s.back() == ' ')
		s.pop_back();
	return s;
}

} // namespace

IdentRows MakeList(const target_struct &t, const ClientFacts &c, int screen_width, int screen_height)
{
	IdentRows r;
	// A frame of 800 by 600 with border 5 and a title of 20 across the top gives 790 by 570.
	long inner_w = t.frame_w - 2 * t.border_w, inner_h = t.frame_h - 2 * t.border_w;
	// the title lies across the height, or across the width when it is on the left or right
	if (t.title_dir == 1 || t.title_dir == 3)
	{
		inner_w -= t.title_h;
	}
	else
	{
		inner_h -= t.title_h;
	}
	const uint32_t *f = t.flags;
	r.push_back({"Name:", t.name});
	r.push_back({"Icon Name:", t.icon_name});
	r.push_back({"Class:", t.class_name});
	r.push_back({"Resource:", t.res});
	r.push_back({"Window ID:", num("0x%lx", (long)t.id)});
	r.push_back({"Desk:", num("%ld", t.desktop)});
	r.push_back({"Layer:", num("%ld", t.layer)});
	r.push_back({"Width:", num("%ld", inner_w)});
	r.push_back({"Height:", num("%ld", inner_h)});
	r.push_back({"X (current page):", num("%ld", t.frame_x)});
	r.push_back({"Y (current page):", num("%ld", t.frame_y)});
	r.push_back({"Boundary Width:", num("%ld", t.border_w)});
	r.push_back({"StickyPage:", yes_no(cwf_get(f, CWF_IS_STICKY_ACROSS_PAGES))});
	r.push_back({"StickyDesk:", yes_no(cwf_get(f, CWF_IS_STICKY_ACROSS_DESKS))});
	r.push_back({"StickyPageIcon:", yes_no(cwf_get(f, CWF_IS_ICON_STICKY_ACROSS_PAGES))});
	r.push_back({"StickyDeskIcon:", yes_no(cwf_get(f, CWF_IS_ICON_STICKY_ACROSS_DESKS))});
	r.push_back({"NoTitle:", cwf_get(f, CWF_HAS_TITLE) ? "No" : "Yes"});
	r.push_back({"Iconified:", yes_no(cwf_get(f, CWF_IS_ICONIFIED))});
	r.push_back({"Transient:", yes_no(cwf_get(f, CWF_IS_TRANSIENT))});
	r.push_back({"WindowListSkip:", yes_no(cwf_get(f, CWF_DO_WINDOW_LIST_SKIP))});
	static const char *const gravities[] = {"Forget", "NorthWest", "North", "NorthEast", "West", "Center", "East",
		"SouthWest", "South", "SouthEast", "Static"};
	// gravity is unsigned, so the upper bound alone keeps the index inside the eleven names.
	r.push_back({"Gravity:", t.gravity <= 10 ? gravities[t.gravity] : "Unknown"});
	r.push_back({"Geometry:", geometry_text(t, inner_w, inner_h, screen_width, screen_height)});
	// The policy follows from the input field and WM_TAKE_FOCUS together. It uses c.input even
	// when the hints are missing, where the row below says so instead of showing the value.
	const char *policy = c.take_focus ? (c.input ? "Locally Active" : "Globally Active")
		: (c.input ? "Passive" : "No Input");
	r.push_back({"Focus Policy:", policy});
	r.push_back({"  - Input Field:", !c.have_wm_hints ? "XWMHints missing" : (c.input ? "True" : "False")});
	r.push_back({"  - WM_TAKE_FOCUS:",
		!c.protocols_read ? "XGetWMProtocols failed" : (c.take_focus ? "Present" : "Absent")});
	if (c.have_aspect)
	{
		char buf[64];
		snprintf(buf, sizeof(buf), "%d/%d", c.min_aspect_x, c.min_aspect_y);
		r.push_back({"Minimum aspect ratio:", buf});
		snprintf(buf, sizeof(buf), "%d/%d", c.max_aspect_x, c.max_aspect_y);
		r.push_back({"Maximum aspect ratio:", buf});
	}
	static const char *const types[] = {nullptr, "Desktop", "Dialog", "Dock", "Menu", "Normal", "ToolBar"};
	// Entry 0 is null and must not reach the row's std::string, so a type outside 1 to 6 adds no
	// row.
	if (t.ewmh_window_type >= 1 && t.ewmh_window_type <= 6)
	{
		r.push_back({"EWMH Window Type:", types[t.ewmh_window_type]});
	}
	std::string state = init_state_text(t);
	if (!state.empty())
	{
		r.push_back({"EWMH Init State:", state});
	}
	return r;
}
