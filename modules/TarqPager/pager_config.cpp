// Pager configuration: general lines, the pager's own option lines, per-desk settings and the desktop size.
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Colorset.h"
#include "Module.h"
#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "Strings.h"
#include "TScreen.h"
#include "pager.h"
#include "safemalloc.h"

// Holds the pager's option values and fills them from the window manager's configuration lines.
// ParseOptions sets the defaults, then reads line after line: general lines are handled on the
// spot, the rest go to module_line, which finds the keyword in option_table and calls its handler.
// Most handlers write the globals below; the per-desk ones go through desk_target to a record in
// Desks and, in follow mode, to an item of string_list. The desktop size is computed last, from
// whatever the lines gave. The display, the connection fd, the desk range and the Desks array must
// exist before ParseOptions runs.
char *PagerFore, *PagerBack, *HilightC;
TarqPicture *PixmapBack, *HilightPixmap;
int HilightDesks = 1;
char *font_string, *smallFont, *BalloonFont;
int uselabel = 1;
char *WindowFore, *WindowBack, *WindowHiFore, *WindowHiBack;
int windowcolorset = -1, activecolorset = -1;
char *WindowLabelFormat;
// The two defaults belong together: MinSize is twice the border plus one, and the
// WindowBorderWidth option sets both.
unsigned WindowBorderWidth = 1, MinSize = 3;
int WindowBorders3d, UseSkipList, do_focus_on_enter, MiniIcons, StartIconic, LabelsBelow, ShapeLabels;
int use_no_separators, use_dashed_separators = 1;
// Stay -1 unless a Rows or Columns line gives a readable number.
int Rows = -1, Columns = -1;
int window_x, window_y, window_w, window_h, xneg, yneg, usposition;
// -10000 marks an icon position that was not given; set_icon_geometry puts it back before it reads
// a new one.
int icon_x = -10000, icon_y = -10000, icon_w, icon_h, icon_xneg, icon_yneg;
char *ImagePath;
int MoveThreshold = 3;
int ShowBalloons, ShowPagerBalloons, ShowIconBalloons;
char *BalloonTypeString, *BalloonBack, *BalloonFore, *BalloonBorderColor, *BalloonFormatString;
int BalloonBorderWidth = 1, BalloonYOffset = 3;
// Written by ParseColorset only for a "*" line in follow mode, where Desks has no separate record
// for each desk.
int globalcolorset = -1, globalballooncolorset = -1, globalhighcolorset = -1;

namespace {

// ParseOptions fills this before it reads the first line, because load_picture passes it on for
// each pixmap option.
TarqPictureAttributes picture_attributes;
int own_move_threshold; // the pager's MoveThreshold option was read: the general line no longer counts

// Replaces an owned string. The old one is freed before value is read, so value must not point
// into *s.
void set_string(char **s, const char *value)
{
	free(*s);
	*s = NULL;
	CopyString(s, value);
}

// Searches the ImagePath known at this moment, so an ImagePath line affects only the pixmap
// options that follow it.
TarqPicture *load_picture(const char *file)
{
	return PCacheTarqPicture(dpy, Scr.Pager_w, ImagePath, (char *)file, picture_attributes);
}

// Clearing the pointer lets an option be repeated, or a picture be absent, without a second
// release.
void release_picture(TarqPicture **p)
{
	if (*p != NULL)
	{
		PDestroyTarqPicture(dpy, *p);
		*p = NULL;
	}
}

// The desk a desk argument names: "*" the current desk, a number that desk, any other text desk1.
int desk_argument(const char *text)
{
	if (strcmp(text, "*") == 0)
	{
		return Scr.CurrentDesk;
	}
	int desk;
	// A leading number is enough: "2nd" names desk 2.
	if (sscanf(text, "%d", &desk) != 1)
	{
		return desk1;
	}
	return desk;
}

// The desk record a per-desk setting of desk goes to, or NULL; in follow mode *item is the desk's string item.
DeskInfo *desk_target(int desk, PagerStringList **item)
{
	*item = NULL;
	// In follow mode Desks[0] stands for whichever desk is current. The setting is therefore kept
	// in the desk's list item, and the record is returned only when that desk is the current one.
	if (fAlwaysCurrentDesk)
	{
		// FindDeskStrings returns the item before the wanted one; when nothing follows it, it is
		// the end of the list and the new item can be appended there.
		PagerStringList *prev = FindDeskStrings(desk);
		*item = prev->next != NULL ? prev->next : NewPagerStringItem(prev, desk);
		return desk == Scr.CurrentDesk ? &Desks[0] : NULL;
	}
	// Desks is indexed from desk1: with desks 2 to 5, desk 4 is Desks[2], and desk 6 has no record
	// and its setting is dropped.
	if (desk >= desk1 && desk <= desk2)
	{
		return &Desks[desk - desk1];
	}
	return NULL;
}

// Which colorset of a desk an option sets.
enum colorset_kind
{
	CS_DESK,
	CS_BALLOON,
	CS_HILIGHT
};

// Returns the address of the field, so ParseColorset can store all three kinds with the same code.
int *desk_colorset(DeskInfo *d, colorset_kind k)
{
	return k == CS_DESK ? &d->colorset : k == CS_BALLOON ? &d->ballooncolorset : &d->highcolorset;
}

int *item_colorset(PagerStringList *s, colorset_kind k)
{
	return k == CS_DESK ? &s->colorset : k == CS_BALLOON ? &s->ballooncolorset : &s->highcolorset;
}

// Text that is no number counts as colorset 0. The number stored is the one UseColorset returns.
void ParseColorset(const char *desk_text, const char *cs_text, colorset_kind kind, int *global)
{
	int cs = 0;
	if (sscanf(cs_text, "%d", &cs) != 1)
	{
		cs = 0;
	}
	cs = UseColorset(cs);
	// Tested before desk_argument, which would narrow "*" to the current desk; for colorsets it
	// means all desks.
	if (strcmp(desk_text, "*") == 0)
	{
		if (fAlwaysCurrentDesk)
		{
			*global = cs;
			*desk_colorset(&Desks[0], kind) = cs;
		}
		else
		{
			for (int i = 0; i < ndesks; i++)
			{
				*desk_colorset(&Desks[i], kind) = cs;
			}
		}
		return;
	}
	int desk = desk_argument(desk_text);
	PagerStringList *item;
	DeskInfo *d = desk_target(desk, &item);
	if (item != NULL)
	{
		*item_colorset(item, kind) = cs;
	}
	if (d != NULL)
	{
		*desk_colorset(d, kind) = cs;
	}
}

// The list item and the desk record are set separately, since set_string frees the string each of
// them held.
void set_desk_color(int desk, const char *colour)
{
	PagerStringList *item;
	DeskInfo *d = desk_target(desk, &item);
	if (item != NULL)
	{
		set_string(&item->Dcolor, colour);
	}
	if (d != NULL)
	{
		set_string(&d->Dcolor, colour);
	}
}

void set_desk_pixmap(int desk, const char *file)
{
	PagerStringList *item;
	DeskInfo *d = desk_target(desk, &item);
	if (item != NULL)
	{
		// Item and record each load the picture for themselves, so releasing the one does not take
		// away the picture the other still holds.
		release_picture(&item->bgPixmap);
		item->bgPixmap = load_picture(file);
	}
	if (d != NULL)
	{
		release_picture(&d->bgPixmap);
		d->bgPixmap = load_picture(file);
	}
}

// Reads "%d" into *v; the old value stays when the text is no number.
void read_int(const char *text, int *v)
{
	int n;
	if (sscanf(text, "%d", &n) == 1)
	{
		*v = n;
	}
}

// A font option: the rest with enclosing quotes removed; "none" (when honoured) clears it.
int set_font(char **s, const char *rest, int none_clears)
{
	free(*s);
	*s = NULL;
	// Works on the whole rest of the line and not on the first token, so a font name may contain
	// blanks.
	CopyStringWithQuotes(s, rest);
	// Only four letters are compared, ignoring case. The return value 1 tells the Font option to
	// switch the labels off.
	if (none_clears && *s != NULL && strncasecmp(*s, "none", 4) == 0)
	{
		free(*s);
		*s = NULL;
		return 1;
	}
	return 0;
}

// One pager option line: keyword, first and second arguments and the text after the first token.
struct option_line
{
	// Never NULL: module_line puts "" for a missing argument, so handlers can compare and scan
	// without a test. The text lives only until the handler returns.
	const char *first;
	const char *second;
	// Starts at the first argument, not behind it; first and second are tokens taken from its
	// beginning.
	char *rest;
};

// A plain function pointer, so the lambdas in option_table must not capture anything.
typedef void (*option_handler)(const option_line &o);

struct option_row
{
	const char *keyword;
	option_handler handler;
	int needs_colour; // ignored on a depth-1 display
};

void set_geometry(const option_line &o)
{
	// Cleared first, so that a second Geometry line replaces the earlier one and does not mix with
	// it.
	window_w = window_h = window_x = window_y = xneg = yneg = usposition = 0;
	int x, y;
	unsigned w, h;
	// x, y, w and h hold a value only where the matching flag is set, hence the test before each
	// use.
	int flags = TScreenParseGeometry(o.first, &x, &y, &w, &h);
	if (flags & WidthValue)
	{
		window_w = (int)w;
	}
	if (flags & HeightValue)
	{
		window_h = (int)h;
	}
	if (flags & XValue)
	{
		window_x = x;
		usposition = 1;
		// The sign needs its own flag: "-0+5" gives x 0 with xneg 1, the right edge, where "+0"
		// gives x 0 with xneg 0.
		xneg = (flags & XNegative) ? 1 : 0;
	}
	if (flags & YValue)
	{
		window_y = y;
		usposition = 1;
		yneg = (flags & YNegative) ? 1 : 0;
	}
}

void set_icon_geometry(const option_line &o)
{
	// As for Geometry, parts missing from the new line fall back to their unset values.
	icon_w = icon_h = icon_xneg = icon_yneg = 0;
	icon_x = icon_y = -10000;
	int x, y;
	unsigned w, h;
	int flags = TScreenParseGeometry(o.first, &x, &y, &w, &h);
	if (flags & WidthValue)
	{
		icon_w = (int)w;
	}
	if (flags & HeightValue)
	{
		icon_h = (int)h;
	}
	if (flags & XValue)
	{
		icon_x = x;
		icon_xneg = (flags & XNegative) ? 1 : 0;
	}
	if (flags & YValue)
	{
		icon_y = y;
		icon_yneg = (flags & YNegative) ? 1 : 0;
	}
}

void set_window_colors(const option_line &o)
{
	set_string(&WindowFore, o.first);
	set_string(&WindowBack, o.second);
	// The third and fourth colours follow the two arguments already taken.
	char *rest = o.rest;
	char *tok = NULL;
	// rest still begins with the two colours taken above, so two tokens are read and thrown away
	// first.
	rest = GetNextToken(rest, &tok);
	free(tok);
	rest = GetNextToken(rest, &tok);
	free(tok);
	// Starting from NULL, a colour missing from this line clears the earlier highlight colour. The
	// globals take over the tokens, so these are not freed here.
	char *hi_fore = NULL, *hi_back = NULL;
	rest = GetNextToken(rest, &hi_fore);
	GetNextToken(rest, &hi_back);
	free(WindowHiFore);
	free(WindowHiBack);
	WindowHiFore = hi_fore;
	WindowHiBack = hi_back;
}

void set_balloons(const option_line &o)
{
	set_string(&BalloonTypeString, o.first);
	// Only the beginning of the word counts, ignoring case; any other text, also an empty
	// argument, turns on both kinds of balloons.
	if (strncasecmp(o.first, "Pager", 5) == 0)
	{
		ShowPagerBalloons = 1;
		ShowIconBalloons = 0;
	}
	else if (strncasecmp(o.first, "Icon", 4) == 0)
	{
		ShowPagerBalloons = 0;
		ShowIconBalloons = 1;
	}
	else
	{
		ShowPagerBalloons = 1;
		ShowIconBalloons = 1;
	}
	ShowBalloons = 1;
}

void set_move_threshold(const option_line &o)
{
	int v;
	// A missing or negative number changes nothing and leaves own_move_threshold clear, so the
	// general MoveThreshold line still applies.
	if (GetIntegerArguments(o.rest, NULL, &v, 1) == 1 && v >= 0)
	{
		MoveThreshold = v;
		own_move_threshold = 1;
	}
}

// Searched from the top by module_line, which stops at the first matching keyword. A new option
// needs only a row here; its handler must copy any argument it wants to keep.
const option_row option_table[] = {
	{"Colorset", [](const option_line &o) { ParseColorset(o.first, o.second, CS_DESK, &globalcolorset); }, 0},
	{"BalloonColorset",
		[](const option_line &o) { ParseColorset(o.first, o.second, CS_BALLOON, &globalballooncolorset); }, 0},
	{"HilightColorset",
		[](const option_line &o) { ParseColorset(o.first, o.second, CS_HILIGHT, &globalhighcolorset); }, 0},
	{"Geometry", set_geometry, 0},
	{"IconGeometry", set_icon_geometry, 0},
	{"Label", [](const option_line &o) { SetDeskLabel(desk_argument(o.first), o.second); }, 0},
	{"Font",
		[](const option_line &o) {
			if (set_font(&font_string, o.rest, 1))
			{
				uselabel = 0;
			}
		},
		0},
	{"Fore", [](const option_line &o) { set_string(&PagerFore, o.first); }, 1},
	{"Back", [](const option_line &o) { set_string(&PagerBack, o.first); }, 1},
	{"DeskColor", [](const option_line &o) { set_desk_color(desk_argument(o.first), o.second); }, 0},
	{"DeskPixmap", [](const option_line &o) { set_desk_pixmap(desk_argument(o.first), o.second); }, 0},
	{"Pixmap",
		[](const option_line &o) {
			// The old picture is released first, so a repeated Pixmap line does not leave it
			// behind.
			release_picture(&PixmapBack);
			PixmapBack = load_picture(o.first);
		},
		1},
	{"HilightPixmap",
		[](const option_line &o) {
			release_picture(&HilightPixmap);
			HilightPixmap = load_picture(o.first);
		},
		1},
	{"DeskHilight", [](const option_line &) { HilightDesks = 1; }, 0},
	{"NoDeskHilight", [](const option_line &) { HilightDesks = 0; }, 0},
	{"Hilight", [](const option_line &o) { set_string(&HilightC, o.first); }, 1},
	{"SmallFont", [](const option_line &o) { set_font(&smallFont, o.rest, 1); }, 0},
	{"MiniIcons", [](const option_line &) { MiniIcons = 1; }, 0},
	{"StartIconic", [](const option_line &) { StartIconic = 1; }, 0},
	{"NoStartIconic", [](const option_line &) { StartIconic = 0; }, 0},
	{"LabelsBelow", [](const option_line &) { LabelsBelow = 1; }, 0},
	{"LabelsAbove", [](const option_line &) { LabelsBelow = 0; }, 0},
	{"ShapeLabels", [](const option_line &) { ShapeLabels = 1; }, 0},
	{"NoShapeLabels", [](const option_line &) { ShapeLabels = 0; }, 0},
	{"Rows", [](const option_line &o) { read_int(o.first, &Rows); }, 0},
	{"Columns", [](const option_line &o) { read_int(o.first, &Columns); }, 0},
	{"DeskTopScale",
		[](const option_line &o) {
			// A scale below 1 would divide by zero or mirror the desks: it is ignored like an unreadable number.
			int v;
			if (sscanf(o.first, "%d", &v) == 1 && v >= 1)
			{
				Scr.VScale = (unsigned)v;
			}
		},
		0},
	{"WindowColors", set_window_colors, 1},
	{"WindowBorderWidth",
		[](const option_line &o) {
			int v;
			if (sscanf(o.first, "%d", &v) == 1)
			{
				WindowBorderWidth = (unsigned)v;
				// Room for two borders and one pixel between them: a border of 2 gives 5.
				MinSize = 2 * WindowBorderWidth + 1;
			}
		},
		0},
	{"Window3dBorders", [](const option_line &) { WindowBorders3d = 1; }, 0},
	{"WindowColorsets",
		[](const option_line &o) {
			read_int(o.first, &windowcolorset);
			read_int(o.second, &activecolorset);
			windowcolorset = UseColorset(windowcolorset);
			activecolorset = UseColorset(activecolorset);
		},
		0},
	{"WindowLabelFormat", [](const option_line &o) { set_string(&WindowLabelFormat, o.first); }, 0},
	{"UseSkipList", [](const option_line &) { UseSkipList = 1; }, 0},
	{"MoveThreshold", set_move_threshold, 0},
	{"SloppyFocus", [](const option_line &) { do_focus_on_enter = 1; }, 0},
	{"SolidSeparators",
		[](const option_line &) {
			// Also takes back an earlier NoSeparators, so the later of the two lines wins.
			use_dashed_separators = 0;
			use_no_separators = 0;
		},
		0},
	{"NoSeparators", [](const option_line &) { use_no_separators = 1; }, 0},
	{"Balloons", set_balloons, 0},
	{"BalloonBack", [](const option_line &o) { set_string(&BalloonBack, o.first); }, 1},
	{"BalloonFore", [](const option_line &o) { set_string(&BalloonFore, o.first); }, 1},
	{"BalloonFont", [](const option_line &o) { set_font(&BalloonFont, o.rest, 0); }, 0},
	{"BalloonBorderColor", [](const option_line &o) { set_string(&BalloonBorderColor, o.first); }, 0},
	{"BalloonBorderWidth", [](const option_line &o) { read_int(o.first, &BalloonBorderWidth); }, 0},
	{"BalloonYOffset",
		[](const option_line &o) {
			// Unreadable text keeps the offset already set, so only a zero leads to the warning.
			read_int(o.first, &BalloonYOffset);
			if (BalloonYOffset == 0)
			{
				fprintf(stderr, "%s: Warning: you're not allowed BalloonYOffset 0; defaulting to +3\n", MyName);
				BalloonYOffset = 3;
			}
		},
		0},
	{"BalloonStringFormat", [](const option_line &o) { set_string(&BalloonFormatString, o.first); }, 0},
};

// Splits one option line and owns the pieces: keyword and arguments are freed after the handler
// has run. An unknown keyword is passed over without a message.
void module_line(char *line)
{
	char *resource = NULL;
	char *rest = GetModuleResource(line, &resource, MyName);
	// Without a resource name the line is no option of this module.
	if (resource == NULL)
	{
		return;
	}
	char *first = NULL, *second = NULL;
	char *next = GetNextToken(rest, &first);
	GetNextToken(next, &second);
	option_line o = {first ? first : "", second ? second : "", rest};
	for (const option_row &row : option_table)
	{
		if (strcasecmp(resource, row.keyword) == 0)
		{
			// A colour option on a depth-1 display is still recognised, and the search ends; only
			// its handler is not called.
			if (!row.needs_colour || Pdepth > 1)
			{
				row.handler(o);
			}
			break;
		}
	}
	free(resource);
	free(first);
	free(second);
}

} // namespace

// Returns the item before the desk's own, or the last item when the desk has none. Callers look at
// next to tell the two apart. string_list itself is just the head: its own desk number is never
// compared.
PagerStringList *FindDeskStrings(int desk)
{
	PagerStringList *item = &string_list;
	while (item->next != NULL)
	{
		if (item->next->desk == desk)
		{
			return item;
		}
		item = item->next;
	}
	return item;
}

// last must be the end of the list, as FindDeskStrings gives it for an unknown desk; its next
// pointer is overwritten, and items behind it would be lost.
PagerStringList *NewPagerStringItem(PagerStringList *last, int desk)
{
	PagerStringList *item = (PagerStringList *)safemalloc(sizeof(PagerStringList));
	memset(item, 0, sizeof(*item));
	item->desk = desk;
	// Zero is a valid colorset number, so "none" has to be written as -1 after the memset.
	item->colorset = -1;
	item->highcolorset = -1;
	item->ballooncolorset = -1;
	last->next = item;
	return item;
}

// Follows the same rule as desk_target: in follow mode the list item always gets the label and
// Desks[0] only when desk is current; otherwise a desk outside desk1 to desk2 is ignored.
void SetDeskLabel(int desk, const char *label)
{
	if (fAlwaysCurrentDesk)
	{
		PagerStringList *prev = FindDeskStrings(desk);
		PagerStringList *item = prev->next != NULL ? prev->next : NewPagerStringItem(prev, desk);
		set_string(&item->label, label);
		if (desk == Scr.CurrentDesk)
		{
			set_string(&Desks[0].label, label);
		}
	}
	else if (desk >= desk1 && desk <= desk2)
	{
		set_string(&Desks[desk - desk1].label, label);
	}
}

void pager_desktop_size(ScreenInfo *scr, int across, int down)
{
	// As the window manager holds the desk: at least one page, and at most as many as the X coordinates reach
	// (32768 pixels), so that no page count times a page size passes the int range.
	auto pages = [](int count, int size) {
		// With pages 1920 wide at most 17 fit, so a request for 40 gives 17.
		int most = size > 0 ? 32768 / size : 1;
		// A page larger than 32768 pixels divides to 0 and must still count as one.
		most = most < 1 ? 1 : most;
		return count < 1 ? 1 : (count > most ? most : count);
	};
	// VxMax is the left edge of the last page: three pages of 1920 give VxMax 3840, VWidth 5760
	// and VxPages 3.
	scr->VxMax = (pages(across, scr->MyDisplayWidth) - 1) * scr->MyDisplayWidth;
	scr->VyMax = (pages(down, scr->MyDisplayHeight) - 1) * scr->MyDisplayHeight;
	scr->VWidth = scr->VxMax + scr->MyDisplayWidth;
	scr->VHeight = scr->VyMax + scr->MyDisplayHeight;
	scr->VxPages = scr->VWidth / scr->MyDisplayWidth;
	scr->VyPages = scr->VHeight / scr->MyDisplayHeight;
	scr->Vx = 0;
	scr->Vy = 0;
}

void ParseOptions(void)
{
	int across = 3, down = 3;
	// Set before the loop, so that a DeskTopScale line can override it.
	Scr.VScale = 32;
	Scr.MyDisplayWidth = DisplayWidth(dpy, (int)Scr.screen);
	Scr.MyDisplayHeight = DisplayHeight(dpy, (int)Scr.screen);
	memset(&picture_attributes, 0, sizeof(picture_attributes));
	if (Pdepth <= 8)
	{
		picture_attributes.mask = PICT_LOAD_DITHER;
	}

	char match[256];
	snprintf(match, sizeof(match), "*%s", MyName);
	// Must come before the first GetConfigLine; match names the module whose option lines are
	// wanted.
	InitGetConfigLine(fd, match);
	char *line;
	for (GetConfigLine(fd, &line); line != NULL; GetConfigLine(fd, &line))
	{
		char *rest;
		char *token = PeekToken(line, &rest);
		if (token == NULL)
		{
			continue;
		}
		// General lines are told by their first token. The pager's own Colorset or MoveThreshold
		// line starts with the module name instead and so reaches module_line.
		if (strcasecmp(token, "Colorset") == 0)
		{
			LoadColorset(rest);
		}
		else if (strcasecmp(token, "XineramaConfig") == 0)
		{
			TScreenConfigureModule(rest);
		}
		else if (strcasecmp(token, "DesktopSize") == 0)
		{
			int n[2];
			// One number alone changes only the width in pages; the height keeps its value.
			int got = GetIntegerArguments(rest, NULL, n, 2);
			if (got >= 1)
			{
				across = n[0];
			}
			if (got >= 2)
			{
				down = n[1];
			}
		}
		else if (strcasecmp(token, "ImagePath") == 0)
		{
			free(ImagePath);
			ImagePath = NULL;
			GetNextToken(rest, &ImagePath);
		}
		else if (strcasecmp(token, "MoveThreshold") == 0)
		{
			int v;
			// Makes the order of the two lines irrelevant: a general line after the pager's own is
			// skipped, one before it gets overwritten. A negative value means the default 3.
			if (!own_move_threshold && GetIntegerArguments(rest, NULL, &v, 1) == 1)
			{
				MoveThreshold = v < 0 ? 3 : v;
			}
		}
		else if (strcasecmp(token, "DesktopName") == 0)
		{
			int desk;
			char *name;
			if (GetIntegerArguments(rest, &name, &desk, 1) == 1)
			{
				SetDeskLabel(desk, name);
			}
		}
		else
		{
			module_line(line);
		}
	}
	// Done after the loop, because a DesktopSize line can stand anywhere among the others.
	pager_desktop_size(&Scr, across, down);
}
