// Black-box runs of the built tarq with an xlogo: the title font's shadow, bounded, and a plain font that gives the frames their size back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "../cmdserver/cmd_helpers.h"
#include "client_window.h"
#include "wm_session.h"

namespace {

class WmTitleFont : public wmtest::WmSession
{
protected:
	WmTitleFont() : WmSession(PKTLOG_PATH) {}
};

bool same(const wmtest::Geo &a, const wmtest::Geo &b)
{
	return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string text(const wmtest::Geo &g)
{
	return std::to_string(g.w) + "x" + std::to_string(g.h) + "+" + std::to_string(g.x) + "+" + std::to_string(g.y);
}

// A shadow past the largest is refused with its warning and changes nothing; the largest one grows the title by
// its size and offset; a plain font afterwards gives the frame its first size back, the client keeping its own
// throughout.
TEST_F(WmTitleFont, ShadowsAreBoundedAndAPlainFontGivesTheFrameBack)
{
	// the title follows the font
	start("TitleStyle Height\nStyle * Font fixed\n");
	wmtest::Client &c = xlogo(100, 100, "A");
	Window frame = wmtest::top_of(display, c.client);
	const wmtest::Geo frame0 = wmtest::geometry_of(display, frame);
	const wmtest::Geo client0 = wmtest::geometry_of(display, c.client);
	struct Step
	{
		const char *font;
		int title_growth;
		const char *warning;
	} steps[] = {
		{"Shadow=2000000000:fixed", 0,
			"[tarq][TlocaleParseShadow]: WARNING -- bad shadow size in font name:\n\t'Shadow=2000000000:fixed'\n"},
		{"Shadow=4 2000000000 S:fixed", 4,
			"[tarq][TlocaleParseShadow]: WARNING -- bad shadow offset in font name:\n\t'Shadow=4 2000000000 S:fixed'\n"},
		{"Shadow=32 32 S:fixed", 64, ""},
		{"fixed", 0, ""},
	};
	for (const Step &s : steps)
	{
		SCOPED_TRACE(s.font);
		run({std::string("Style * Font \"") + s.font + "\"", "UpdateStyles"});
		if (*s.warning)
		{
			EXPECT_NE(wm->err().find(s.warning), std::string::npos) << wm->err();
		}
		wmtest::Geo got = wmtest::geometry_of(display, frame);
		EXPECT_EQ(got.w, frame0.w) << text(got);
		EXPECT_EQ(got.h, frame0.h + s.title_growth) << text(got);
		wmtest::Geo client = wmtest::geometry_of(display, c.client);
		EXPECT_EQ(client.w, client0.w);
		EXPECT_EQ(client.h, client0.h);
	}
	wmtest::Geo last = wmtest::geometry_of(display, frame);
	EXPECT_TRUE(same(last, frame0)) << text(last) << " after " << text(frame0);
	EXPECT_TRUE(same(wmtest::geometry_of(display, c.client), client0));
}

} // namespace
