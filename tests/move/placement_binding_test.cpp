// The placement-context bindings: which buttons end a dragged or a clicked move.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "move_resize.h"

namespace {

// Button n is bit n-1 of each mask, and the rows run in order on the masks the previous row left:
// button 2 turns 0x1fc into 0x1fe, then "-" for button 3 clears bit 2, giving 0x1fa.
TEST(PlacementBinding, ChangesFinishMasks)
{
	struct
	{
		int button;
		const char *action;
		int want_drag, want_click;
	} rows[] = {
		{2, "PlaceWindow", 0x1fe, 0x1ff},
		{3, "-", 0x1fa, 0x1fb},
		{1, "CancelPlacementInteractive", 0x1fa, 0x1fa},
		{1, "placewindowdrag", 0x1fb, 0x1fa},
		{4, "CancelPlacementDrag", 0x1f3, 0x1fa},
		{5, "PlaceWindowInteractive", 0x1f3, 0x1fa},
		{10, "CancelPlacement", 0x1f3, 0x1fa},
		{9, "Nonsense", 0x1f3, 0x1fa},
		{0, "CancelPlacement", 0, 0},
		{0, "PlaceWindowDrag", 511, 0},
	};
	for (const auto &r : rows)
	{
		std::string action = r.action;
		// The return is 0 even for button 10 and an unknown action, so only the masks show that
		// nothing changed.
		EXPECT_EQ(placement_binding(r.button, 0, 0, action.data()), 0) << r.action;
		EXPECT_EQ(move_drag_finish_button_mask, r.want_drag) << r.button << " " << r.action;
		EXPECT_EQ(move_interactive_finish_button_mask, r.want_click) << r.button << " " << r.action;
	}
	// keys and modifiers are refused and change nothing
	std::string action = "CancelPlacement";
	EXPECT_EQ(placement_binding(0, XK_a, 0, action.data()), 1);
	EXPECT_EQ(placement_binding(1, 0, 4, action.data()), 1);
	EXPECT_EQ(move_drag_finish_button_mask, 511);
	// The masks are globals that outlive the test; these are the values the first row starts from.
	move_drag_finish_button_mask = 0x1fc;
	move_interactive_finish_button_mask = 0x1fd;
}

} // namespace
