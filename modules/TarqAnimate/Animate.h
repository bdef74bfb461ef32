// Iconify animation module: settings, effect table, frame shapes and the helpers shared by its parts.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The settings of the module.
struct ASAnimate
{
	char *color = nullptr;  // colour name for drawing, or null
	char *pixmap = nullptr; // tile image file name, or null
	int iterations = 12;
	int delay = 1;          // milliseconds after each frame
	float twist = 0.5f;     // full turns of the turning effects
	int width = 0;          // line width
	void (*resize)(int, int, int, int, int, int, int, int) = nullptr;
	long time = 0;
};

struct AnimateScreen
{
	int screen = 0;
	Window root = None;
	int MyDisplayWidth = 0;
	int MyDisplayHeight = 0;
};

// One row of the effect table.
struct AnimateEffects
{
	const char *name;
	const char *alias;
	void (*function)(int, int, int, int, int, int, int, int);
	const char *button;
};

enum
{
	EFFECT_NONE,
	EFFECT_RANDOM,
	EFFECT_FLIP,
	EFFECT_FRAME,
	EFFECT_FRAME3D,
	EFFECT_LINES,
	EFFECT_TURN,
	EFFECT_TWIST,
	EFFECT_COUNT
};

extern ASAnimate Animate;
extern AnimateScreen Scr;
extern AnimateEffects effects[EFFECT_COUNT];
extern std::string MyName; // the module name (the alias when one is given)
extern int running;
extern int stop_recvd;
extern int custom_recvd;
extern int animate_none;
extern int play_state;
extern int saved_play_states[25];
extern unsigned num_saved_play_states;

// Shape kinds of a frame: a closed 5-point polyline, a rectangle (x, y, w, h in one point pair),
// a line, or a set of segments (point pairs).
enum ShapeKind
{
	SHAPE_POLYLINE,
	SHAPE_RECTANGLE,
	SHAPE_LINE,
	SHAPE_SEGMENTS
};

struct Shape
{
	ShapeKind kind;
	std::vector<XPoint> points; // rectangles: (x, y) then (w, h)
};

typedef std::vector<Shape> AnimFrame;

// How a computed animation is shown: every frame drawn, paused after and erased again; or (two
// passes) all frames drawn with pauses, then all drawn again without pauses.
struct Animation
{
	std::vector<AnimFrame> frames;
	bool two_passes = false;
};

// 1 when one of the two rectangles can be seen on the display.
int is_animation_visible(int x, int y, int w, int h, int fx, int fy, int fw, int fh);

// The frames of each drawing effect for the current settings (no visibility test).
Animation FramesTwist(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
Animation FramesFlip(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
Animation FramesTurn(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
Animation FramesZoom(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
Animation FramesZoom3D(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
Animation FramesLines(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
// The table row Random runs for these arguments with this value of rand().
int RandomRow(int r, int x, int y, int w, int h, int fx);

void AnimateResizeNone(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeRandom(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeFlip(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeZoom(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeZoom3D(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeLines(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeTurn(int x, int y, int w, int h, int fx, int fy, int fw, int fh);
void AnimateResizeTwist(int x, int y, int w, int h, int fx, int fy, int fw, int fh);

// The pause of each frame in microseconds, bounded: a negative delay pauses 0, and the pauses of
// one animation add up to at most 5 seconds (later frames are shortened to fit).
std::vector<long> FramePauses(int delay, size_t frames);

// Draws an animation on the root (set by the X part of the module; null draws nothing).
extern void (*PlayAnimation)(const Animation &a);

// Result bits of ParseConfigLine.
enum
{
	LINE_REBUILD_GC = 1,
	LINE_SAVE = 2
};
// Applies one configuration line to the settings; messages go to standard error.
int ParseConfigLine(char *line);
// The save file's contents for the current settings.
std::string SaveFileText();
// The table row of the current effect, -1 when none matches.
int CurrentEffectRow();

// The text after "animate": 1 and the eight numbers when all are read.
int ReadAnimateNumbers(const char *rest, int v[8]);
// Play-state texts (every token of text); messages go to standard error.
void PlayStateCommands(const char *text);

// The menu commands and the dialog lines, in the order they are sent.
std::vector<std::string> MenuCommands();
std::vector<std::string> FormLines();
// The commands that replace the menu when the module stops.
std::vector<std::string> StopMenuCommands();
