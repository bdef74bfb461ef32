// Placement driver without a display: which position is trusted, when manual placement is forbidden, and the explanation text.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstring>
#include <string>

#include "placement.h"
#include "placement_memory.h"
#include "screen.h"
#include "window_setup.h"

// The order of precedence shows in the rows. PLACE_AGAIN beats a user position, a capture and an
// iconic start, all set in that row. A transient consults its own option instead of
// use_no_pposition. When the user position is ignored but a program position is present too, the
// latter still decides and is the reason recorded.
TEST(PlacementFlags, PositionsHintsAndIconicStart)
{
	struct row
	{
		const char *what;
		long hint_flags;
		bool transient, no_ppos, no_uspos, no_transient_ppos, captured, iconic, honor_page;
		int mode;
		bool want_nowm, want_forbid;
		preason_pos_t want_reason;
	} rows[] = {
		{"no hints: the algorithms place", 0, false, false, false, false, false, false, false, PLACE_INITIAL, false,
			false, PR_POS_NORMAL},
		{"program position used", PPosition, false, false, false, false, false, false, false, PLACE_INITIAL, true,
			false, PR_POS_USE_PPOS},
		{"program position ignored", PPosition, false, true, false, false, false, false, false, PLACE_INITIAL,
			false, false, PR_POS_IGNORE_PPOS},
		{"user position used", USPosition, false, true, false, false, false, false, false, PLACE_INITIAL, true,
			false, PR_POS_USE_USPOS},
		{"user position ignored", USPosition, false, false, true, false, false, false, false, PLACE_INITIAL, false,
			false, PR_POS_IGNORE_USPOS},
		{"both, only the user one ignored: the program one stays", PPosition | USPosition, false, false, true,
			false, false, false, false, PLACE_INITIAL, true, false, PR_POS_USE_PPOS},
		{"transients follow their own option", PPosition, true, true, false, false, false, false, false,
			PLACE_INITIAL, true, false, PR_POS_USE_PPOS},
		{"transient program position ignored", PPosition, true, false, false, true, false, false, false,
			PLACE_INITIAL, false, false, PR_POS_IGNORE_PPOS},
		{"captured windows keep their place", 0, false, false, false, false, true, false, false, PLACE_INITIAL, true,
			false, PR_POS_CAPTURE},
		{"PlaceAgain always runs the algorithms", USPosition, false, false, false, false, true, true, false,
			PLACE_AGAIN, false, false, PR_POS_PLACE_AGAIN},
		{"iconic start forbids manual placement", 0, false, false, false, false, false, true, false, PLACE_INITIAL,
			false, true, PR_POS_NORMAL},
		{"not with a start page", 0, false, false, false, false, false, true, true, PLACE_INITIAL, false, false,
			PR_POS_NORMAL},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		// Fresh records for each row, since the call writes into flags and reason and a bit left
		// set would leak into the next row.
		TarqWindow fw{};
		window_style style{};
		initial_window_options_t opts{};
		pl_reason_t reason{};
		pl_flags_t flags{};
		// Declared beside fw because fw.wmhints merely points at it, so it has to live until the
		// call is done.
		XWMHints wmh{};
		fw.hints.flags = r.hint_flags;
		fw.flags.is_transient = r.transient;
		style.flags.use_no_pposition = r.no_ppos;
		style.flags.use_no_usposition = r.no_uspos;
		style.flags.use_no_transient_pposition = r.no_transient_ppos;
		opts.flags.do_override_ppos = r.captured;
		// Rows without an iconic start leave wmhints null, so the call is also exercised for a
		// window that has no WM hints. StateHint has to be set along with the state, as Xlib's
		// initial_state counts only when that flag marks it as valid.
		if (r.iconic)
		{
			wmh.flags = StateHint;
			wmh.initial_state = IconicState;
			fw.wmhints = &wmh;
		}
		// An input, unlike the other two flags checked below: the caller has to set it before the
		// call, and it lifts the ban on manual placement for an iconic start.
		flags.do_honor_starts_on_page = r.honor_page;
		__place_get_placement_flags(&flags, &fw, &style, &opts, r.mode, &reason);
		EXPECT_EQ(flags.do_not_use_wm_placement, r.want_nowm);
		EXPECT_EQ(flags.do_forbid_manual_placement, r.want_forbid);
		EXPECT_EQ(reason.pos.do_not_manual_icon_placement, r.want_forbid);
		EXPECT_EQ(reason.pos.reason, r.want_reason);
	}
}

namespace
{
// Prefills the buffer with 'x' so that a missing terminator would show up as trailing letters in
// the comparison. Converting through c_str() cuts the result at the first null byte; a size of 20
// therefore yields at most 19 characters of text.
std::string explain(TarqWindow *fw, const pl_reason_t &reason, size_t size = 2048)
{
	std::string buf(size, 'x');
	__explain_placement_text(buf.data(), size, fw, &reason);
	return buf.c_str();
}
} // namespace

TEST(Explanation, LinesForEachKindOfPlacement)
{
	TarqWindow fw{};
	// Holds printf conversions on purpose: the expected text repeats them unchanged, so the name
	// has to be printed as data and not used as a format.
	char name[] = "xlogo %s %n";
	fw.wins.client = 0x400007;
	fw.name.name = name;
	fw.g.frame = {0, 0, 110, 130};
	const std::string head = "placed new window 0x400007 'xlogo %s %n':\n  initial size 110x130\n";

	pl_reason_t r{};
	// The number indexes the table of method names: 4 reads Cascade here, 8 below reads Position
	// args and appends the string, and 9 lies past the end.
	r.pos.algo = 4;
	r.pos.x = 25;
	r.pos.y = 45;
	r.pos.do_not_manual_icon_placement = 1;
	EXPECT_EQ(explain(&fw, r), head + "  desk 0 (current desk)\n  current page\n"
									  "  position 25 45, placed by tarq (normal placement)\n"
									  "    placement method: Cascade\n    (icon not placed manually)\n");

	r = pl_reason_t{};
	r.desk.desk = 2;
	r.desk.reason = PR_DESK_XPROP_XA_WM_DESKTOP;
	r.desk.do_switch_desk = 1;
	r.page.reason = PR_PAGE_STYLE;
	// Page numbers are stored one higher than they are printed, so 2 and 3 come out as "page 1 2",
	// and the 1 and 1 of the captured window further down as "page 0 0".
	r.page.px = 2;
	r.page.py = 3;
	r.page.do_switch_page = 1;
	r.pos.algo = 8;
	r.pos.pl_position_string = "0 0 %s";
	r.pos.is_pl_position_string_invalid = 1;
	r.pos.has_placement_failed = 1;
	EXPECT_EQ(explain(&fw, r), head + "  desk 2 (specified by _XA_WM_DESKTOP property)\n    (switched to desk)\n"
									  "  page 1 2 (specified by style)\n    (switched to page)\n"
									  "  position 0 0, placed by tarq (normal placement)\n"
									  "    placement method: Position args: 0 0 %s\n"
									  "    (invalid position string)\n    (placement failed default pos 0 0)\n");

	r = pl_reason_t{};
	r.desk.reason = PR_DESK_CAPTURE;
	r.page.reason = PR_PAGE_IGNORE_CAPTURE;
	r.page.px = 1;
	r.page.py = 1;
	r.page.do_ignore_starts_on_page = 1;
	// A position that the algorithms did not choose gets no "placed by tarq" and no method line;
	// the reason follows the coordinates directly.
	r.pos.reason = PR_POS_CAPTURE;
	r.pos.do_adjust_off_page = 1;
	EXPECT_EQ(explain(&fw, r), head + "  desk 0 (window was (re)captured)\n"
									  "  page 0 0 (window was (re)captured)\n    (possibly ignored StartsOnPage)\n"
									  "  position 0 0  (window was (re)captured)\n"
									  "    (adjusted to force window on page)\n");

	// A mode beyond the table of methods reads "bug".
	r = pl_reason_t{};
	// For a sticky window the page line gives the reason but no page numbers.
	r.page.reason = PR_PAGE_STICKY;
	r.pos.algo = 9;
	r.pos.has_placement_failed = 1;
	EXPECT_EQ(explain(&fw, r), head + "  desk 0 (current desk)\n  current page (window is sticky)\n"
									  "  position 0 0, placed by tarq (normal placement)\n"
									  "    placement method: bug\n    (placement failed default pos 0 0)\n");

	// The text is cut at the buffer's end.
	EXPECT_EQ(explain(&fw, r, 20), "placed new window 0");
}

// The chain each placement mode runs, the change of interactive modes for iconic windows, and failure.
TEST(PlacementChain, ModesOnAnEmptyDesk)
{
	// An interactive mode is changed before the search when manual placement is forbidden: 0 and 2
	// become 4, and 1 becomes 5. Mode 5 first looks for a free place and falls back to the
	// cascade, so it gives 0,0 on an empty desk and 30,50 on a covered one, with 5 recorded both
	// times. Modes 9 and 15 have no method; they end at 0,0 with the failure mark.
	struct row
	{
		const char *what;
		int mode;
		bool forbid_manual;
		// The offset of the current page from the target page. It is subtracted from the screen's
		// corner, so -1280 and -2048 move the searched page to 1280,2048.
		int pdeltax, pdeltay;
		int want_algo, want_x, want_y;
		bool want_failed;
		bool full_desk = false;
	} rows[] = {
		{"tile cascade on a full desk cascades", 5, false, 0, 0, 5, 30, 50, false, true},
		{"minoverlap on a full desk still finds the least overlap", 7, false, 0, 0, 7, 0, 0, false, true},
		{"cascade", 4, false, 0, 0, 4, 30, 50, false},
		{"the second cascade value", 6, false, 0, 0, 6, 30, 50, false},
		{"manual becomes cascade for an iconic start", 0, true, 0, 0, 4, 30, 50, false},
		{"so does the second manual value", 2, true, 0, 0, 4, 30, 50, false},
		{"tile manual becomes tile cascade, whose free search wins", 1, true, 0, 0, 5, 0, 0, false},
		{"minoverlap takes the empty page's corner", 7, false, 0, 0, 7, 0, 0, false},
		{"the percent variant too", 3, false, 0, 0, 3, 0, 0, false},
		{"a far page is searched where it lies", 7, false, -1280, -2048, 7, 1280, 2048, false},
		{"a value beyond the table places nowhere", 9, false, 0, 0, 9, 0, 0, true},
		{"the largest value too", 15, false, 0, 0, 15, 0, 0, true},
	};
	DesktopsInfo head{};
	head.ewmh_working_area = {0, 0, 1280, 1024};
	Scr.Desktops = &head;
	Scr.TarqRoot.next = nullptr;
	Scr.EwmhDesktop = nullptr;
	// Lives outside the loop because the window list and the placement memory refer to it across
	// rows; both are emptied at the end before it goes out of scope.
	TarqWindow cover{};
	cover.g.frame = {0, 0, 1280, 1024};
	cover.pl_penalty = default_pl_penalty;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		// List first, then reset, then the notice: the memory has to describe exactly the list
		// that this row searches.
		Scr.TarqRoot.next = r.full_desk ? &cover : nullptr;
		placement_windows_reset();
		if (r.full_desk)
			placement_window_listed(&cover, false);
		TarqWindow fw{};
		// Neither this 5,5 nor the 7,7 of attr_g is an expected result, so a position that was
		// never written back would fail the checks.
		fw.g.frame = {5, 5, 110, 130};
		window_style style{};
		style.flags.placement_mode = r.mode;
		exec_context_t exc{};
		exc.type = EXCT_NULL;
		exc.w.fw = &fw;
		pl_flags_t flags{};
		flags.do_forbid_manual_placement = r.forbid_manual;
		pl_reason_t reason{};
		initial_window_options_t opts{};
		// These globals outlive a row, so each row sets them anew. With no previous cascade window
		// the offsets are used without a step, which is why the cascade rows expect exactly 30,50.
		Scr.cascade_window = nullptr;
		Scr.cascade_x = 30;
		Scr.cascade_y = 50;
		rectangle attr_g = {7, 7, 100, 100};
		EXPECT_EQ(__place_get_wm_pos(&exc, &style, &attr_g, flags, {0, 0, 1280, 1024}, pl_start_style_t{},
					  PLACE_INITIAL, &opts, &reason, r.pdeltax, r.pdeltay),
			0);
		EXPECT_EQ(reason.pos.algo, r.want_algo);
		EXPECT_EQ(attr_g.x, r.want_x);
		EXPECT_EQ(attr_g.y, r.want_y);
		EXPECT_EQ(reason.pos.has_placement_failed, r.want_failed);
		// Set for a failed placement as well: the window then stands at the default position that
		// tarq gave it.
		EXPECT_EQ(fw.flags.is_placed_by_tarq, 1u);
	}
	Scr.cascade_window = nullptr;
	Scr.TarqRoot.next = nullptr;
	placement_windows_reset();
	// head is a local variable, so the global pointer to it must not survive this test.
	Scr.Desktops = nullptr;
}
