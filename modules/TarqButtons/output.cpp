// Button bar diagnostics: the button tree printed as records (DumpButtons) and as settings (SaveButtons) on standard error.
#include "output.h"

#include <stdio.h>

#include "button_tree.h"

namespace {

// An absent text prints as an empty one.
const char *text(const char *s)
{
	// Printing a null pointer with %s is undefined, so optional texts pass through here first.
	return s ? s : "";
}

unsigned long identity(const void *p)
{
	// The same button gives the same number everywhere, so an entry in a container's list can be
	// matched to its record.
	return (unsigned long)p;
}

void dump_spawn(button_info *b)
{
	if (b->swallow & SWALLOW_RESPAWN)
	{
		// Both words print the same spawn text, and both can appear for one button.
		fprintf(stderr, "\n  Respawn(%s) ", text(b->spawn));
	}
	if (b->newflags.do_swallow_new)
	{
		fprintf(stderr, "\n  SwallowNew(%s) ", text(b->spawn));
	}
}

const char *horizontal_word(unsigned char justify)
{
	// The masked value is used directly as index, so it must stay within 0 to 3; 3 prints nothing.
	static const char *const words[] = {"Left", "Center", "Right", ""};
	return words[justify & JUSTIFY_HORIZONTAL];
}

void save_justify(unsigned char justify)
{
	// Writes the closing parenthesis itself while the caller writes the opening one: "(" and then
	// "Center, Side) ".
	fprintf(stderr, "%s%s) ", horizontal_word(justify), (justify & JUSTIFY_SIDE) ? ", Side" : "");
}

struct swallow_words
{
	unsigned bit;
	const char *set, *clear;
};

// The saved swallow options, in this order, for each bit of the mask.
const swallow_words saved_swallow_words[] = {
	{SWALLOW_NO_HINTS, "NoHints ", "Hints "},
	{SWALLOW_KILL, "Kill ", "NoKill "},
	{SWALLOW_NO_CLOSE, "NoClose ", "Close "},
	{SWALLOW_RESPAWN, "Respawn ", "NoRespawn "},
	{SWALLOW_USE_OLD, "UseOld ", "NoOld "},
	{SWALLOW_USE_TITLE, "UseTitle ", "NoTitle "},
};

// The mask selects which options appear and swallow selects the word: with Kill and Respawn in the
// mask but only Kill set, the result is "Kill NoRespawn ".
void save_swallow_words(unsigned swallow, unsigned mask)
{
	for (const swallow_words &w : saved_swallow_words)
	{
		if (mask & w.bit)
		{
			fputs((swallow & w.bit) ? w.set : w.clear, stderr);
		}
	}
}

// Font, Fore, Back, Frame and Padding words of a button or a container.
void save_common(const flags_type &f, const char *font, const char *fore, const char *back, int framew, int xpad,
	int ypad)
{
	// The flags decide, not the values, so a setting that was not given is left out even if its
	// field holds something.
	if (f.b_Font)
	{
		fprintf(stderr, "Font %s ", text(font));
	}
	if (f.b_Fore)
	{
		fprintf(stderr, "Fore %s ", text(fore));
	}
	if (f.b_Back)
	{
		fprintf(stderr, "Back %s ", text(back));
	}
	if (f.b_Frame)
	{
		fprintf(stderr, "Frame %i ", framew);
	}
	if (f.b_Padding)
	{
		fprintf(stderr, "Padding %i %i ", xpad, ypad);
	}
}

} // namespace

// Prints one record for b and, for a container, the addresses of all its cells followed by the
// record of each. Cells emptied by ShrinkButton show as 0x0 in the list and as NULL below it.
void DumpButtons(button_info *b)
{
	if (!b)
	{
		fprintf(stderr, "NULL\n");
		return;
	}
	// The root lies in no other container, so it has no cell position to print.
	if (b == UberButton)
	{
		fprintf(stderr, "0x%lx(%ix%i@): ", identity(b), (int)b->BWidth, (int)b->BHeight);
	}
	else
	{
		fprintf(stderr, "0x%lx(%ix%i@(%i,%i)): ", identity(b), (int)b->BWidth, (int)b->BHeight, buttonXPos(b, b->n),
			buttonYPos(b, b->n));
	}
	const flags_type &f = b->flags;
	if (f.b_Font)
	{
		fprintf(stderr, "Font(%s,0x%lx) ", text(b->font_string), identity(b->Tfont));
	}
	if (f.b_Padding)
	{
		fprintf(stderr, "Padding(%i,%i) ", b->xpad, b->ypad);
	}
	if (f.b_Frame)
	{
		fprintf(stderr, "Framew(%i) ", b->framew);
	}
	if (f.b_Title)
	{
		fprintf(stderr, "Title(%s) ", text(b->title));
	}
	if (f.b_Icon)
	{
		fprintf(stderr, "Icon(%s,%i) ", text(b->icon_file), (int)b->IconWin);
		fprintf(stderr, "Panelw(%i) ", (int)b->PanelWin);
	}
	if (f.b_Action)
	{
		fprintf(stderr, "\n  Action(%s,%s,%s,%s) ", text(b->action[0]), text(b->action[1]), text(b->action[2]),
			text(b->action[3]));
	}
	if (f.b_Swallow)
	{
		fprintf(stderr, "Swallow(0x%02x) ", b->swallow);
		dump_spawn(b);
	}
	// Panels keep their options and command in the same fields as swallowed windows.
	if (f.b_Panel)
	{
		fprintf(stderr, "Panel(0x%02x) ", b->swallow);
		dump_spawn(b);
	}
	if (f.b_Hangon)
	{
		fprintf(stderr, "Hangon(%s) ", text(b->hangon));
	}
	fprintf(stderr, "\n");
	if (!f.b_Container || !b->c)
	{
		return;
	}
	container_info *c = b->c;
	fprintf(stderr, "  Container(%ix%i=%i buttons (alloc %i), size %ix%i, pos %i,%i)\n{ ", c->num_columns, c->num_rows,
		c->num_buttons, c->allocated_buttons, c->width, c->height, c->xpos, c->ypos);
	for (int i = 0; i < c->num_buttons; i++)
	{
		fprintf(stderr, "0x%lx ", identity(c->buttons[i]));
	}
	fprintf(stderr, "}\n");
	// A second pass, so that the list in braces stays in one piece before the nested records
	// begin.
	for (int i = 0; i < c->num_buttons; i++)
	{
		DumpButtons(c->buttons[i]);
	}
}

// Writes one line of settings per button. A container's line is followed by the lines of its
// buttons and a closing End, so nesting can be read back from the order. Empty cells write
// nothing.
void SaveButtons(button_info *b)
{
	if (!b)
	{
		return;
	}
	const flags_type &f = b->flags;
	// A single cell is the usual size and is left out.
	if (b->BWidth > 1 || b->BHeight > 1)
	{
		fprintf(stderr, "%ix%i ", (int)b->BWidth, (int)b->BHeight);
	}
	save_common(f, b->font_string, b->fore, b->back, b->framew, b->xpad, b->ypad);
	if (f.b_Title)
	{
		fprintf(stderr, "Title ");
		if (f.b_Justify)
		{
			fprintf(stderr, "(");
			save_justify(b->justify);
		}
		fprintf(stderr, "\"%s\" ", text(b->title));
	}
	if (f.b_Icon)
	{
		fprintf(stderr, "Icon \"%s\" ", text(b->icon_file));
	}
	if (f.b_Swallow || f.b_Panel)
	{
		// If both flags are set, the word is Swallow.
		fprintf(stderr, f.b_Swallow ? "Swallow " : "Panel ");
		if (b->swallow_mask)
		{
			fprintf(stderr, "(");
			save_swallow_words(b->swallow, b->swallow_mask);
			fprintf(stderr, ") ");
		}
		fprintf(stderr, "\"%s\" \"%s\" ", text(b->hangon), text(b->spawn));
	}
	if (f.b_Action && b->action)
	{
		// Slot 0 is written without a mouse number; slots 1 to 3 name theirs.
		if (b->action[0])
		{
			fprintf(stderr, "Action `%s` ", b->action[0]);
		}
		for (int i = 1; i <= 3; i++)
		{
			if (b->action[i])
			{
				fprintf(stderr, "Action (Mouse %i) `%s` ", i, b->action[i]);
			}
		}
	}
	if (f.b_Container && b->c)
	{
		container_info *c = b->c;
		fprintf(stderr, "Container (Columns %i Rows %i ", c->num_columns, c->num_rows);
		save_common(c->flags, c->font_string, c->fore, c->back, c->framew, c->xpad, c->ypad);
		if (c->flags.b_Justify)
		{
			// A container has no title text of its own here, only the justification.
			fprintf(stderr, "Title (");
			save_justify(c->justify);
		}
		if (c->swallow_mask)
		{
			fprintf(stderr, "Swallow (");
			save_swallow_words(c->swallow, c->swallow_mask);
			fprintf(stderr, ") ");
		}
		fprintf(stderr, ")");
	}
	fprintf(stderr, "\n");
	// Tested a second time because the container's own line must end before its buttons are
	// written.
	if (f.b_Container && b->c)
	{
		for (int i = 0; i < b->c->num_buttons; i++)
		{
			SaveButtons(b->c->buttons[i]);
		}
		fprintf(stderr, "End\n");
	}
}
