// The work-area arithmetic without a display: strut penalties of the overlap placement and clipping to the work areas.
#include <gtest/gtest.h>

#include "ewmh.h"
#include "ewmh_atoms.h"
#include "screen.h"

namespace {

class WorkArea : public testing::Test
{
protected:
	void SetUp() override
	{
		saved_w = Scr.MyDisplayWidth;
		saved_h = Scr.MyDisplayHeight;
		saved_desktops = Scr.Desktops;
		saved_base = ewmhc.BaseStrut;
		Scr.MyDisplayWidth = 1280;
		Scr.MyDisplayHeight = 1024;
		head.ewmh_working_area = {0, 0, 1280, 974};
		head.ewmh_dyn_working_area = {10, 20, 1200, 900};
		Scr.Desktops = &head;
	}
	void TearDown() override
	{
		Scr.MyDisplayWidth = saved_w;
		Scr.MyDisplayHeight = saved_h;
		Scr.Desktops = saved_desktops;
		ewmhc.BaseStrut = saved_base;
	}
	DesktopsInfo head = {};
	int saved_w = 0, saved_h = 0;
	DesktopsInfo *saved_desktops = nullptr;
	ewmh_strut saved_base = {};
};

// The bands are left, right, top and bottom of a 1280x1024 screen; the score adds each band's overlap, or
// with use_percent 100 times the larger covered fraction of band and rectangle.
TEST_F(WorkArea, StrutPenaltiesAddTheBandsOverlaps)
{
	struct
	{
		const char *name;
		int x11, y11, x12, y12;
		int left, right, top, bottom;
		bool use_percent;
		float want;
	} cases[] = {
		{"no struts", 0, 0, 100, 100, 0, 0, 0, 0, false, 0.0f},
		{"left band", 0, 0, 100, 100, 10, 0, 0, 0, false, 1000.0f},
		{"rectangle beside the band", 10, 0, 100, 100, 10, 0, 0, 0, false, 0.0f},
		{"corner in two bands", 1270, 1000, 1280, 1024, 0, 20, 0, 30, false, 480.0f},
		{"top and left both", 0, 0, 50, 50, 20, 0, 10, 0, false, 1000.0f + 500.0f},
		{"inside a band is 100 percent", 0, 0, 100, 100, 200, 0, 0, 0, true, 100.0f},
		{"band inside the rectangle is 100 percent", 0, 0, 1280, 1024, 0, 0, 0, 1024, true, 100.0f},
		{"half the rectangle", 0, 0, 100, 100, 50, 0, 0, 0, true, 50.0f},
		{"empty rectangle scores nothing", 5, 5, 5, 5, 10, 0, 0, 0, true, 0.0f},
	};
	for (const auto &c : cases)
	{
		EXPECT_FLOAT_EQ(
			ewmh_GetStrutIntersection(c.x11, c.y11, c.x12, c.y12, c.left, c.right, c.top, c.bottom, c.use_percent),
			c.want)
			<< c.name;
	}
}

// The base struts and the static work area give the bands of the two public penalties.
TEST_F(WorkArea, PenaltiesUseBaseStrutsAndTheStaticArea)
{
	ewmhc.BaseStrut = {0, 0, 30, 0};
	EXPECT_FLOAT_EQ(EWMH_GetBaseStrutIntersection(0, 0, 100, 100, False), 3000.0f);
	// the static area (0, 0, 1280, 974) leaves a 50 pixel band at the bottom
	EXPECT_FLOAT_EQ(EWMH_GetStrutIntersection(0, 1000, 100, 1024, False), 2400.0f);
	EXPECT_FLOAT_EQ(EWMH_GetStrutIntersection(0, 0, 100, 100, False), 0.0f);
}

TEST_F(WorkArea, ClippingByMode)
{
	struct
	{
		const char *name;
		int type;
		rectangle in, want;
	} cases[] = {
		{"mode 0 leaves the rectangle", 0, {-5, -5, 2000, 2000}, {-5, -5, 2000, 2000}},
		{"static area", 1, {-5, -5, 2000, 2000}, {0, 0, 1280, 974}},
		{"any other mode is the static area", 3, {100, 900, 200, 200}, {100, 900, 200, 74}},
		{"dynamic area", 2, {0, 0, 2000, 2000}, {10, 20, 1200, 900}},
		{"wholly outside gives a negative height", 1, {0, 1000, 100, 10}, {0, 1000, 100, -26}},
	};
	for (const auto &c : cases)
	{
		rectangle r = c.in;
		EWMH_GetWorkAreaIntersection(nullptr, &r.x, &r.y, &r.width, &r.height, c.type);
		EXPECT_EQ(r.x, c.want.x) << c.name;
		EXPECT_EQ(r.y, c.want.y) << c.name;
		EXPECT_EQ(r.width, c.want.width) << c.name;
		EXPECT_EQ(r.height, c.want.height) << c.name;
	}
}

} // namespace
