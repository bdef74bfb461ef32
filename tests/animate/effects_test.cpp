// Animation effects, option values and play-state stack, computed without an X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Animate.h"

namespace {

struct Seg
{
	int x1, y1, x2, y2;
	// Lets EXPECT_EQ compare whole lists of segments; direction counts, so a side drawn backwards
	// is a different one.
	bool operator==(const Seg &o) const
	{
		return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
	}
};

// GoogleTest prints segments through this when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Seg &s)
{
	return os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

// The line segments a frame draws (rectangles as their four sides).
std::vector<Seg> segments(const AnimFrame &f)
{
	std::vector<Seg> out;
	for (const Shape &s : f)
	{
		const auto &p = s.points;
		switch (s.kind)
		{
		case SHAPE_POLYLINE:
			// Writing i + 1 < size keeps an empty list from wrapping the unsigned size; five
			// points give four segments.
			for (size_t i = 0; i + 1 < p.size(); i++)
			{
				out.push_back({p[i].x, p[i].y, p[i + 1].x, p[i + 1].y});
			}
			break;
		case SHAPE_RECTANGLE:
		{
			// The first point of a rectangle is its position and the second its width and height,
			// so the far corner is their sum.
			int x = p[0].x, y = p[0].y, w = p[1].x, h = p[1].y;
			out.push_back({x, y, x + w, y});
			out.push_back({x + w, y, x + w, y + h});
			out.push_back({x + w, y + h, x, y + h});
			out.push_back({x, y + h, x, y});
			break;
		}
		case SHAPE_LINE:
		case SHAPE_SEGMENTS:
			// Points are taken in pairs that share no end, unlike a polyline; an odd last point is
			// dropped.
			for (size_t i = 0; i + 1 < p.size(); i += 2)
			{
				out.push_back({p[i].x, p[i].y, p[i + 1].x, p[i + 1].y});
			}
			break;
		}
	}
	return out;
}

// The effects read global settings that the tests overwrite, so these are set again before each
// test.
struct Effects : ::testing::Test
{
	void SetUp() override
	{
		Animate.iterations = 12;
		Animate.twist = 0.5f;
		Animate.delay = 1;
		Scr.MyDisplayWidth = 1024;
		Scr.MyDisplayHeight = 768;
	}
};

TEST_F(Effects, TurningEffectsDrawOneFrameAtAngleZeroWithoutTwistAndItPlusOneOtherwise)
{
	// The three effects share one signature: x, y, width and height of the start, then of the end
	// rectangle.
	Animation (*turning[])(int, int, int, int, int, int, int, int) = {FramesTwist, FramesFlip, FramesTurn};
	for (auto f : turning)
	{
		Animate.twist = 0;
		Animation a = f(100, 100, 400, 300, 900, 700, 64, 64);
		ASSERT_EQ(a.frames.size(), 1u);
		EXPECT_FALSE(a.two_passes);
		ASSERT_EQ(a.frames[0].size(), 1u);
		const auto &p = a.frames[0][0].points;
		// Four corners plus the first one repeated, which closes the outline.
		ASSERT_EQ(p.size(), 5u);
		EXPECT_EQ(p[0].x, p[4].x);
		EXPECT_EQ(p[0].y, p[4].y);
		Animate.twist = 0.5f;
		EXPECT_GE(f(100, 100, 400, 300, 900, 700, 64, 64).frames.size(), 13u);
		EXPECT_LE(f(100, 100, 400, 300, 900, 700, 64, 64).frames.size(), 14u);
	}
	// At angle 0 each outline is the start rectangle: Twist's about its centre (single-precision corners
	// truncated toward zero), Flip and Turn with their tilt.
	Animate.twist = 0;
	EXPECT_EQ(segments(FramesTwist(100, 100, 400, 300, 900, 700, 64, 64).frames[0]),
		(std::vector<Seg>{{500, 100, 500, 399}, {500, 399, 99, 399}, {99, 399, 99, 100}, {99, 100, 500, 100}}));
	// The top edge is 40 shorter at both ends (140 to 460) and the bottom 40 longer (60 to 540), a
	// tenth of the width of 400.
	EXPECT_EQ(segments(FramesFlip(100, 100, 400, 300, 900, 700, 64, 64).frames[0]),
		(std::vector<Seg>{{140, 100, 460, 100}, {460, 100, 540, 400}, {540, 400, 60, 400}, {60, 400, 140, 100}}));
	// The same tilt sideways: the left edge is 30 shorter at both ends (130 to 370) and the right
	// 30 longer (70 to 430), a tenth of the height of 300.
	EXPECT_EQ(segments(FramesTurn(100, 100, 400, 300, 900, 700, 64, 64).frames[0]),
		(std::vector<Seg>{{100, 130, 500, 70}, {500, 70, 500, 430}, {500, 430, 100, 370}, {100, 370, 100, 130}}));
	// The last frame of a full twist is the end rectangle turned by whole turns.
	Animate.twist = 1;
	Animate.iterations = 4;
	Animation t = FramesTwist(0, 0, 100, 100, 400, 400, 20, 20);
	auto last = segments(t.frames.back());
	// The outline starts at the top right corner, hence 400 + 20 = 420; one pixel is allowed for
	// rounding.
	EXPECT_NEAR(last[0].x1, 420, 1);
	EXPECT_NEAR(last[0].y1, 400, 1);
}

// With four iterations x grows by 400 / 4 = 100 a frame, while the width shrinks by 100 and the
// height by 50. The last frame is therefore 300,300 with 100 x 50, and the end rectangle itself is
// not drawn.
TEST_F(Effects, FrameStepsTowardTheEndAndStopsOneStepShort)
{
	Animate.iterations = 4;
	Animation a = FramesZoom(0, 0, 400, 200, 400, 400, 0, 0);
	ASSERT_EQ(a.frames.size(), 4u);
	const int want[4][4] = {{0, 0, 400, 200}, {100, 100, 300, 150}, {200, 200, 200, 100}, {300, 300, 100, 50}};
	for (int i = 0; i < 4; i++)
	{
		const auto &p = a.frames[i][0].points;
		EXPECT_EQ(a.frames[i][0].kind, SHAPE_RECTANGLE);
		EXPECT_EQ((std::vector<int>{p[0].x, p[0].y, p[1].x, p[1].y}),
			(std::vector<int>{want[i][0], want[i][1], want[i][2], want[i][3]}))
			<< "frame " << i;
	}
	// A single iteration draws just the start rectangle, whose top side runs from x 10 to 10 + 30
	// = 40.
	Animate.iterations = 1;
	a = FramesZoom(10, 20, 30, 40, 500, 500, 64, 64);
	ASSERT_EQ(a.frames.size(), 1u);
	EXPECT_EQ(segments(a.frames[0])[0], (Seg{10, 20, 40, 20}));
}

// A frame holds six shapes: the moving rectangle, the fixed one, and four lines joining their
// matching corners. The smaller rectangle stays fixed whether it is the start or the end.
TEST_F(Effects, Frame3DKeepsTheSmallerRectangleFixedBothWays)
{
	Animate.iterations = 3;
	struct Case
	{
		int from[4], to[4], fixed[4];
	} cases[] = {
		{{100, 100, 400, 300}, {900, 700, 64, 64}, {900, 700, 64, 64}}, // iconify: the end rectangle
		{{900, 700, 64, 64}, {100, 100, 400, 300}, {900, 700, 64, 64}}, // de-iconify: the start rectangle
		{{0, 0, 50, 50}, {300, 300, 50, 50}, {300, 300, 50, 50}},       // a tie: the end rectangle
	};
	for (const Case &c : cases)
	{
		Animation a =
			FramesZoom3D(c.from[0], c.from[1], c.from[2], c.from[3], c.to[0], c.to[1], c.to[2], c.to[3]);
		ASSERT_EQ(a.frames.size(), 3u);
		for (const AnimFrame &f : a.frames)
		{
			ASSERT_EQ(f.size(), 6u);
			const auto &m = f[0].points;
			const auto &k = f[1].points;
			EXPECT_EQ((std::vector<int>{k[0].x, k[0].y, k[1].x, k[1].y}),
				(std::vector<int>{c.fixed[0], c.fixed[1], c.fixed[2], c.fixed[3]}));
			int X = m[0].x, Y = m[0].y, W = m[1].x, H = m[1].y;
			int fx = c.fixed[0], fy = c.fixed[1], fw = c.fixed[2], fh = c.fixed[3];
			std::vector<Seg> all = segments(f);
			// Skips the eight sides of the two rectangles, leaving the four joining lines.
			std::vector<Seg> lines(all.begin() + 8, all.end());
			EXPECT_EQ(lines, (std::vector<Seg>{{X, Y, fx, fy}, {X + W, Y, fx + fw, fy},
								 {X + W, Y + H, fx + fw, fy + fh}, {X, Y + H, fx, fy + fh}}));
		}
		// The moving rectangle begins at the start position, also when the start rectangle is the
		// fixed one.
		EXPECT_EQ(a.frames[0][0].points[0].x, c.from[0]);
	}
}

TEST_F(Effects, LinesGrowFromCornersInsetAbove40PixelsInTwoPasses)
{
	Animate.iterations = 2;
	// 40 x 40 keeps its exact corners; 100 x 60 loses 8 pixels on each side.
	Animation a = FramesLines(0, 0, 40, 40, 100, 100, 100, 60);
	EXPECT_TRUE(a.two_passes);
	ASSERT_EQ(a.frames.size(), 2u);
	// ends 108,108 / 192,108 / 108,152 / 192,152; increments halve the paths
	EXPECT_EQ(segments(a.frames[0]), (std::vector<Seg>{{0, 0, 54, 54}, {40, 0, 116, 54}, {0, 40, 54, 96},
										 {40, 40, 116, 96}}));
	// Segments continue where those of the first frame ended.
	EXPECT_EQ(segments(a.frames[1]), (std::vector<Seg>{{54, 54, 108, 108}, {116, 54, 192, 108},
										 {54, 96, 108, 152}, {116, 96, 192, 152}}));
	// One iteration: each corner's whole path in one frame; a path not divisible by it stops short.
	Animate.iterations = 1;
	a = FramesLines(0, 0, 10, 10, 20, 30, 10, 10);
	ASSERT_EQ(a.frames.size(), 1u);
	EXPECT_EQ(segments(a.frames[0])[0], (Seg{0, 0, 20, 30}));
	Animate.iterations = 3;
	a = FramesLines(0, 0, 10, 10, 10, 0, 10, 10);
	// The path of 10 in three steps advances 10 / 3 = 3 a frame, so the last segment runs from 6
	// to 9, one pixel short.
	EXPECT_EQ(segments(a.frames.back())[0], (Seg{6, 0, 9, 0}));
}

// One rectangle touching the 1024 x 768 display is enough. An edge at exactly 0 still touches: -50
// + 50 = 0 is visible, -51 + 50 = -1 is not.
TEST_F(Effects, VisibilityOfTwoRectangles)
{
	struct Case
	{
		// Two rectangles in a row, x, y, width and height of the start and then of the end.
		int r[8];
		int visible;
	} cases[] = {
		{{1024, 0, 50, 50, 2000, 10, 64, 64}, 0},  // both right of the display
		{{0, 768, 50, 50, 10, 900, 64, 64}, 0},    // both below it
		{{-50, 0, 50, 50, 2000, 0, 10, 10}, 1},    // x + w = 0 still counts
		{{-51, 0, 50, 50, 2000, 0, 10, 10}, 0},
		{{0, -60, 10, 59, 0, -20, 10, 20}, 1},     // the second one ends at 0
		{{2000, 0, 1, 1, 1023, 767, 1, 1}, 1},
	};
	for (const Case &c : cases)
	{
		const int *r = c.r;
		EXPECT_EQ(is_animation_visible(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]), c.visible) << r[0] << "," << r[1];
	}
	// The counter moves only for a visible animation, so the first call leaves it at 0 and the
	// second makes it 1.
	animate_none = 0;
	AnimateResizeNone(1024, 0, 50, 50, 2000, 10, 64, 64);
	EXPECT_EQ(animate_none, 0);
	AnimateResizeNone(-50, 0, 50, 50, 2000, 0, 10, 10);
	EXPECT_EQ(animate_none, 1);
}

TEST_F(Effects, RandomChoosesOnlyTheSixDrawingRows)
{
	std::vector<int> seen(EFFECT_COUNT, 0);
	// 7919 leaves 5 modulo 6, which shares no factor with 6, so successive sums walk through all
	// six remainders and the 60 rounds reach every row.
	for (int r = 0; r < 60; r++)
	{
		int row = RandomRow(r * 7919, 100, 100, 400, 300, 900);
		ASSERT_GE(row, EFFECT_FLIP);
		ASSERT_LE(row, EFFECT_TWIST);
		seen[row]++;
	}
	for (int row = EFFECT_FLIP; row <= EFFECT_TWIST; row++)
	{
		EXPECT_GT(seen[row], 0) << effects[row].name;
	}
	// the sum wraps at 32 bits and is taken with its sign: -1 is 2^64 - 1, which is 3 modulo 6
	EXPECT_EQ(RandomRow(0, 0, 0, 0, 0, -1), 3 + EFFECT_FLIP);
	// 2147483647 + 1 wraps to -2^31, which as an unsigned 64-bit value is 2^64 - 2^31. That leaves
	// 4 - 2 = 2 modulo 6, two rows after EFFECT_FLIP.
	EXPECT_EQ(RandomRow(2147483647, 0, 0, 0, 0, 1), (int)((uint64_t)(int64_t)INT32_MIN % 6) + EFFECT_FLIP);
}

// Delays are in milliseconds and pauses in microseconds, with 5000000 shared by the whole
// animation. A delay of 3000 gets 3000000, then the remaining 2000000, then 0. The largest int
// checks that the conversion does not overflow.
TEST(Pauses, NegativeDelayPausesNothingAndOneAnimationStaysWithinFiveSeconds)
{
	struct Case
	{
		int delay;
		size_t frames;
		std::vector<long> want;
	} cases[] = {
		{1, 3, {1000, 1000, 1000}},
		{-5, 3, {0, 0, 0}},
		{3000, 3, {3000000, 2000000, 0}},
		{2147483647, 2, {5000000, 0}},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(FramePauses(c.delay, c.frames), c.want) << c.delay;
	}
}

// Resets the module name, which prefixes the options, and the run flags. The Animate values are
// not reset, so a test has to set what it checks.
struct Options : ::testing::Test
{
	void SetUp() override
	{
		MyName = "TarqAnimate";
		running = 0;
		stop_recvd = custom_recvd = 0;
	}
	int line(const std::string &l)
	{
		// The parser takes a writable buffer, so it gets a copy and not the caller's constant
		// string.
		std::string copy = l;
		return ParseConfigLine(&copy[0]);
	}
};

// The steps build on each other: the 7 set early must survive the later bad lines, and an unknown
// effect must leave the previous one in place.
TEST_F(Options, ValuesAreBoundedAndEffectsFoundByNameOrAlias)
{
	testing::internal::CaptureStderr();
	line("*TarqAnimateIterations 0");
	EXPECT_EQ(Animate.iterations, 1);
	line("*TarqAnimateIterations 7\n");
	EXPECT_EQ(Animate.iterations, 7);
	// A negative width is raised to 0, and the return value tells the caller that the drawing
	// context has to be rebuilt.
	EXPECT_EQ(line("*TarqAnimateWidth -3"), LINE_REBUILD_GC);
	EXPECT_EQ(Animate.width, 0);
	line("*TarqAnimateEffect zoom");
	EXPECT_EQ(Animate.resize, AnimateResizeZoom);
	line("*TarqAnimateResize FRAME3D");
	EXPECT_EQ(Animate.resize, AnimateResizeZoom3D);
	line("*TarqAnimateEffect Spin");
	EXPECT_EQ(Animate.resize, AnimateResizeZoom3D);
	line("*tarqanimatecolor red");
	ASSERT_NE(Animate.color, nullptr);
	EXPECT_STREQ(Animate.color, "red");
	line("*TarqAnimateColor Black^White");
	// This colour value clears the stored name, leaving a null pointer instead of "red".
	EXPECT_EQ(Animate.color, nullptr);
	line("*TarqAnimateTwist 1.25");
	EXPECT_FLOAT_EQ(Animate.twist, 1.25f);
	line("*TarqAnimateDelay -5");
	// The delay is stored unbounded; FramePauses is what turns a negative one into no pause.
	EXPECT_EQ(Animate.delay, -5);
	line("*TarqAnimateIterations");
	line("*TarqAnimateBogus 3");
	// A line with another module's prefix is skipped silently, which is why the expected messages
	// do not mention it.
	line("*OtherIterations 99");
	EXPECT_EQ(Animate.iterations, 7);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"TarqAnimate: Unknown Effect 'Spin'\n"
		"TarqAnimate: TarqAnimateIterations needs a parameter\n"
		"TarqAnimate: unknown command: *TarqAnimateBogus 3\n");
}

TEST_F(Options, StopAndCustomOnlyOnceRunning)
{
	line("*TarqAnimateStop");
	line("*TarqAnimateCustom");
	// Before running is set, both commands are ignored and not remembered for later.
	EXPECT_EQ(stop_recvd + custom_recvd, 0);
	running = 1;
	line("*TarqAnimateStop");
	line("*TarqAnimateCustom");
	EXPECT_EQ(stop_recvd, 1);
	EXPECT_EQ(custom_recvd, 1);
}

// Only 25 states are stored, but further pushes are still counted. Pushes 25 to 29 each print the
// message, and the first five pops use up those counts without changing the state; the sixth
// restores push 24, which saved play (1).
TEST(PlayState, PushesBeyondTwentyFiveStayPairedWithPops)
{
	play_state = 1;
	num_saved_play_states = 0;
	testing::internal::CaptureStderr();
	// pushes alternate the saved state: push i saves i % 2 == 0 ? play : pause
	for (int i = 0; i < 30; i++)
	{
		PlayStateCommands(i % 2 == 0 ? "play push" : "pause push");
	}
	std::string err = testing::internal::GetCapturedStderr();
	std::string msg = "TarqAnimate: Too many nested push commands;\n\tthe current state can not be restored later "
					  "using pop\n";
	std::string five;
	for (int i = 0; i < 5; i++)
	{
		five += msg;
	}
	EXPECT_EQ(err, five);
	play_state = 7; // a value no push saved: the first five pops leave it alone
	for (int i = 29; i >= 0; i--)
	{
		// Upper case also checks that command words match without regard to case.
		PlayStateCommands("POP");
		EXPECT_EQ(play_state, i >= 25 ? 7 : (i % 2 == 0 ? 1 : 0)) << "pop pairing push " << i;
	}
	testing::internal::CaptureStderr();
	// The stack is empty here, so this pop prints a message and keeps the state at 1.
	PlayStateCommands("pop");
	EXPECT_EQ(play_state, 1);
	// One string runs several commands in order: pause sets 0, push saves it, and reset still ends
	// at 1 with an empty stack.
	PlayStateCommands("pause push reset");
	EXPECT_EQ(play_state, 1);
	EXPECT_EQ(num_saved_play_states, 0u);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarqAnimate: Got pop without push, ignored\n");
}

TEST(AnimateText, EightNumbersOfAtMostFiveCharacters)
{
	int v[8];
	EXPECT_EQ(ReadAnimateNumbers(" 1 2 3 4 5 6 7 8", v), 1);
	EXPECT_EQ(v[7], 8);
	EXPECT_EQ(ReadAnimateNumbers(" 1 2 3 4 5 6 7", v), 0);
	// a number is cut after five characters: 123456 reads as 12345 and 6
	EXPECT_EQ(ReadAnimateNumbers("123456 2 3 4 5 6 7", v), 1);
	EXPECT_EQ(v[0], 12345);
	EXPECT_EQ(v[1], 6);
}

} // namespace
