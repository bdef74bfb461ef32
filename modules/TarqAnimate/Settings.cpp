// Settings of the animation module: configuration lines, the save file and the play-state texts.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include "Animate.h"
#include "Parse.h"
#include "PictureBase.h"

// Holds the settings and flags shared by the whole module and changes them from text.
// ParseConfigLine handles option lines from start-up, menus and the dialog, and tells its caller
// by the result when the drawing context must be rebuilt. Stop and Custom only raise flags, which
// the packet loop acts on later. PlayStateCommands keeps a separate state that decides whether
// animations run, with a small stack for nested pauses.
ASAnimate Animate = {nullptr, nullptr, 12, 1, 0.5f, 0, AnimateResizeTwist, 0};
AnimateScreen Scr;
std::string MyName = "TarqAnimate";
int running;
int stop_recvd;
int custom_recvd;
int animate_none;
int play_state = 1;
int saved_play_states[25];
// Counts pushes, not stored entries, so it can go above 25.
unsigned num_saved_play_states;

namespace {

// bsearch needs this table in alphabetical order, and the OPT_ values below are its indexes; a new
// option goes into the same place in both.
const char *table[] = {"Color", "Custom", "Delay", "Effect", "Iterations", "Pixmap", "Resize", "Save", "Stop",
	"Time", "Twist", "Width"};

enum
{
	OPT_COLOR,
	OPT_CUSTOM,
	OPT_DELAY,
	OPT_EFFECT,
	OPT_ITERATIONS,
	OPT_PIXMAP,
	OPT_RESIZE,
	OPT_SAVE,
	OPT_STOP,
	OPT_TIME,
	OPT_TWIST,
	OPT_WIDTH
};

// The key is the option text itself, while the row is a pointer to a table entry; hence the
// different casts.
int compare_option(const void *key, const void *row)
{
	return XCmpToken((const char *)key, (const char **)row);
}

void set_name(char **field, const char *value)
{
	// The old string is freed before the copy is made, so value must not point into the same
	// field.
	free(*field);
	*field = value ? strdup(value) : nullptr;
}

void choose_effect(const char *value)
{
	// Either name is accepted in any case: zoom finds the row of Frame. An unknown name keeps the
	// current effect.
	int found = -1;
	for (int i = 0; i < EFFECT_COUNT && found < 0; i++)
	{
		if (strcasecmp(value, effects[i].name) == 0 || (effects[i].alias && strcasecmp(value, effects[i].alias) == 0))
		{
			found = i;
		}
	}
	if (found >= 0)
	{
		Animate.resize = effects[found].function;
	}
	else
	{
		fprintf(stderr, "%s: Unknown Effect '%s'\n", MyName.c_str(), value);
	}
	// Forgets animations counted under None earlier, so that choosing None again does not stop the
	// module at once.
	animate_none = 0;
	srand((unsigned)(time(nullptr) % 2147483647));
}

std::string save_path()
{
	// Falls back from TARQ_USERDIR to HOME and then to the current directory. The file name is the
	// one main asks the window manager to read at start-up.
	const char *dir = getenv("TARQ_USERDIR");
	if (!dir)
	{
		dir = getenv("HOME");
	}
	return std::string(dir ? dir : ".") + "/." + MyName;
}

void write_save_file()
{
	std::string path = save_path();
	FILE *f = fopen(path.c_str(), "w");
	if (!f)
	{
		std::string text =
			MyName + ": Open config file <" + path + "> for write failed. Save not done! Error\n";
		perror(text.c_str());
		return;
	}
	std::string text = SaveFileText();
	fwrite(text.data(), 1, text.size(), f);
	fclose(f);
}

} // namespace

int CurrentEffectRow()
{
	for (int i = 0; i < EFFECT_COUNT; i++)
	{
		if (effects[i].function == Animate.resize)
		{
			return i;
		}
	}
	return -1;
}

// The colour line is left out when no colour is set.
std::string SaveFileText()
{
	const std::string &n = MyName;
	int row = CurrentEffectRow();
	char buf[128];
	std::string t = "# This file was created by " + n + "\n\n";
	t += "*" + n + ": Effect " + (row >= 0 ? effects[row].name : "Twist") + "\n";
	t += "*" + n + ": Iterations " + std::to_string(Animate.iterations) + "\n";
	t += "*" + n + ": Width " + std::to_string(Animate.width) + "\n";
	snprintf(buf, sizeof(buf), "%f", (double)Animate.twist);
	t += "*" + n + ": Twist " + buf + "\n";
	t += "*" + n + ": Delay " + std::to_string(Animate.delay) + "\n";
	if (Animate.color)
	{
		t += "*" + n + ": Color " + Animate.color + "\n";
	}
	return t;
}

// Cuts a trailing newline off in the caller's buffer, which must therefore be writable. Lines that
// lack this module's prefix are ignored without a message.
int ParseConfigLine(char *line)
{
	size_t len = strlen(line);
	if (len > 0 && line[len - 1] == '\n')
	{
		line[--len] = '\0';
	}
	if (len == 0)
	{
		return 0;
	}
	// This line carries no module prefix, so it is tested before the prefix check.
	if (strncasecmp(line, "ImagePath", 9) == 0)
	{
		const char *p = line + 9;
		while (isspace((unsigned char)*p))
		{
			p++;
		}
		PictureSetImagePath(p);
		return 0;
	}
	std::string prefix = "*" + MyName;
	if (len < prefix.size() || strncasecmp(line, prefix.c_str(), prefix.size()) != 0)
	{
		return 0;
	}
	const char *text = line + prefix.size();
	const char **hit = (const char **)bsearch(text, table, sizeof(table) / sizeof(table[0]), sizeof(table[0]),
		compare_option);
	if (!hit)
	{
		fprintf(stderr, "%s: unknown command: %s\n", MyName.c_str(), line);
		return 0;
	}
	int opt = (int)(hit - table);
	switch (opt)
	{
	case OPT_STOP:
		// Ignored until main has finished start-up, so such a line among the initial configuration
		// neither stops the module nor opens the dialog.
		if (running)
		{
			stop_recvd = 1;
		}
		return 0;
	case OPT_CUSTOM:
		if (running)
		{
			custom_recvd = 1;
		}
		return 0;
	case OPT_SAVE:
		write_save_file();
		return 0;
	default:
		break;
	}
	char *value = nullptr;
	// The value starts after the option name: for "Delay 10" the text passed on is " 10". The
	// string received is freed at the end, so the settings keep copies.
	GetNextSimpleOption(text + strlen(*hit), &value);
	if (!value)
	{
		fprintf(stderr, "%s: %s%s needs a parameter\n", MyName.c_str(), MyName.c_str(), *hit);
		return 0;
	}
	int result = 0;
	switch (opt)
	{
	case OPT_COLOR:
		if (strcasecmp(value, "None") == 0 || strcasecmp(value, "Black^White") == 0 ||
			strcasecmp(value, "White^Black") == 0)
		{
			set_name(&Animate.color, nullptr);
		}
		else
		{
			set_name(&Animate.color, value);
		}
		// CreateDrawGC prefers a pixmap to a colour, so one left here would hide the new colour.
		set_name(&Animate.pixmap, nullptr);
		result = LINE_REBUILD_GC;
		break;
	case OPT_DELAY:
		Animate.delay = atoi(value);
		break;
	case OPT_EFFECT:
	case OPT_RESIZE:
		choose_effect(value);
		break;
	case OPT_ITERATIONS:
		Animate.iterations = atoi(value);
		// atoi gives 0 for text that is not a number, which also ends up as 1.
		if (Animate.iterations <= 0)
		{
			Animate.iterations = 1;
		}
		break;
	case OPT_PIXMAP:
		set_name(&Animate.pixmap, strcasecmp(value, "None") == 0 ? nullptr : value);
		result = LINE_REBUILD_GC;
		break;
	case OPT_TIME:
		Animate.time = atol(value);
		break;
	case OPT_TWIST:
		Animate.twist = (float)atof(value);
		break;
	case OPT_WIDTH:
		Animate.width = atoi(value);
		if (Animate.width < 0)
		{
			Animate.width = 0;
		}
		result = LINE_REBUILD_GC;
		break;
	default:
		break;
	}
	free(value);
	return result;
}

int ReadAnimateNumbers(const char *rest, int v[8])
{
	// Each number takes at most five characters, sign included, which keeps values between -9999
	// and 99999. After a result of 0 some elements of v may be unset.
	return sscanf(rest, "%5d %5d %5d %5d %5d %5d %5d %5d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
			   &v[7]) == 8;
}

void PlayStateCommands(const char *text)
{
	char *token = nullptr;
	for (const char *p = GetNextToken(text, &token); token; p = GetNextToken(p, &token))
	{
		if (strcasecmp(token, "reset") == 0)
		{
			play_state = 1;
			num_saved_play_states = 0;
		}
		else if (strcasecmp(token, "play") == 0)
		{
			play_state = 1;
		}
		else if (strcasecmp(token, "pause") == 0)
		{
			play_state = 0;
		}
		else if (strcasecmp(token, "push") == 0)
		{
			if (num_saved_play_states < 25)
			{
				saved_play_states[num_saved_play_states] = play_state;
			}
			else
			{
				fprintf(stderr, "TarqAnimate: Too many nested push commands;\n\tthe current state can not be "
								"restored later using pop\n");
			}
			// Counted even when the state was not stored, so that pushes and pops stay paired:
			// after 26 pushes the first pop changes nothing and the second restores entry 24.
			num_saved_play_states++;
		}
		else if (strcasecmp(token, "pop") == 0)
		{
			if (num_saved_play_states == 0)
			{
				fprintf(stderr, "TarqAnimate: Got pop without push, ignored\n");
			}
			else
			{
				num_saved_play_states--;
				if (num_saved_play_states < 25)
				{
					play_state = saved_play_states[num_saved_play_states];
				}
			}
		}
		free(token);
		token = nullptr;
		// A null rest means that the last token has been handled.
		if (!p)
		{
			break;
		}
	}
}
