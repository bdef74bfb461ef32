// Task bar goodies: the clock, the mail check with its envelope, and the module's one shaped tip window.
#include <dirent.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <string>

#include "ColorsetBackground.h"
#include "PictureBase.h"
#include "ColorUtils.h"
#include "Strings.h"
#include "TGettext.h"
#include "TarqTaskBar.h"
#include "XUtil.h"
#include "safemalloc.h"

// Width of the strip the clock and mail box take at the right end of the bar. InitGoodies sets it;
// while it is 0, RefreshGoodies and DrawGoodies return before they check mail or draw.
int stwin_width = 0;
int goodies_fontheight = 0;
TipStruct Tip = {};

namespace {

// What the last whole draw of the clock and mail box put on the bar; none after a part was drawn alone or the
// colours changed.
struct goodies_look
{
	std::string text;
	// x0 depends on the bar's width, so a resized bar counts as a changed look even when text and
	// mail stay the same.
	int x0, height, mail;
	bool operator==(const goodies_look &) const = default;
};
bool goodies_drawn = false;
goodies_look drawn_goodies;

int BellVolume = 20;
char *mailpath;
bool mailpath_none;      // Mailbox None
bool do_check_mail;
int mailcheck_interval = 10;
char *clockfmt, *datefmt;
bool show_clock = true;
char *statusfont_string;
char *TipsFore, *TipsBack;
int tipscolorset = -1;
char *MailCmd;
bool IgnoreOldMail, ShowTips, maildir;

// newmail holds only from one mailbox check to the next. mailcleared is set by a click on the mail
// box and reset when a check finds new mail.
int anymail, unreadmail, newmail, mailcleared;
long last_mailbox_size, last_maildir_size;
// Negative until the first check, which makes check_mail read the mailbox at once instead of
// waiting for an interval.
time_t last_check = -1;
Time last_mail_click;
int tip_day = -1;

TlocaleFont *StatusFont;
GC statusgc, tipsgc;
Pixmap mailpix, wmailpix, tip_bounding, tip_clip;
int clock_width;

const unsigned char mail_bits[] = {0xff, 0x1f, 0x01, 0x10, 0x03, 0x18, 0x05, 0x14, 0x09, 0x12, 0x19, 0x13, 0xe5, 0x14,
	0x03, 0x18, 0xff, 0x1f};
// Must fit mail_bits: bitmap rows are padded to whole bytes, so 13 pixels take 2 bytes and 9 rows
// take 18.
const int MAIL_W = 13, MAIL_H = 9;

const char *skip_blanks(const char *s)
{
	while (*s == ' ' || *s == '\t')
		s++;
	return s;
}

void recompute_mail_flag(void)
{
	// A null path counts as on because InitGoodies puts the default mailbox there later; an empty
	// path, None, or an interval of 0 or less turns the check off. Run this after a change to any
	// of these.
	do_check_mail = !mailpath_none && mailcheck_interval > 0 && (mailpath == nullptr || *mailpath);
}

void set_trimmed(char **place, const char *value)
{
	free(*place);
	*place = nullptr;
	CopyString(place, value);
}

// The value as written, without the line end of the configuration line.
void set_raw(char **place, const char *value)
{
	std::string v(value);
	while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
		v.pop_back();
	free(*place);
	*place = safestrdup(v.c_str());
}

void clock_shown_after_format(void)
{
	// The clock is hidden only when both formats were given and both are empty; one empty format
	// alone leaves show_clock true.
	show_clock = !(clockfmt && datefmt && *clockfmt == '\0' && *datefmt == '\0');
}

colorset_t *bar_colorset(void)
{
	return colorset >= 0 ? colorset_get(colorset) : nullptr;
}

void bar_colours(Pixel *fg, Pixel *bg)
{
	colorset_t *cs = bar_colorset();
	*fg = cs ? cs->fg : fore;
	*bg = cs ? cs->bg : back;
}

void CreateOrUpdateGoodyGC(void)
{
	// New colours make the pixels on the bar stale though text and mail are the same, so the next
	// RefreshGoodies must draw in full.
	goodies_drawn = false;
	Pixel fg, bg;
	bar_colours(&fg, &bg);
	XGCValues gcv;
	unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures;
	gcv.foreground = fg;
	gcv.background = bg;
	gcv.graphics_exposures = False;
	if (StatusFont && StatusFont->font)
	{
		gcv.font = StatusFont->font->fid;
		mask |= GCFont;
	}
	if (statusgc)
		XChangeGC(dpy, statusgc, mask, &gcv);
	else
		statusgc = XCreateGC(dpy, win, mask, &gcv);
	// Without the mail check the pictures are not needed: mail_shown then returns 0 and
	// DrawGoodies copies neither.
	if (!do_check_mail)
		return;
	// The colours are fixed into a pixmap when it is made, so a colour change needs new ones.
	// mailpix, for old mail, takes the bar's colours; wmailpix, for unread mail, is black on
	// white.
	if (mailpix)
		XFreePixmap(dpy, mailpix);
	if (wmailpix)
		XFreePixmap(dpy, wmailpix);
	mailpix = XCreatePixmapFromBitmapData(dpy, win, (char *)mail_bits, MAIL_W, MAIL_H, fg, bg, Pdepth);
	wmailpix = XCreatePixmapFromBitmapData(dpy, win, (char *)mail_bits, MAIL_W, MAIL_H, PictureBlackPixel(),
		PictureWhitePixel(), Pdepth);
}

// Formats the local time; at most max bytes of text.
std::string format_time(const char *fmt, size_t max)
{
	time_t now = time(nullptr);
	struct tm *tm = localtime(&now);
	// One byte more than max, for the terminating null strftime writes. When the text does not
	// fit, strftime returns 0 and the result is an empty string, not a shortened one.
	std::string buf(max + 1, '\0');
	size_t n = strftime(buf.data(), max + 1, fmt, tm);
	buf.resize(n);
	return buf;
}

// The mailbox file is only looked at, never opened: something that is not a readable regular file is no mail.
void check_mailbox(void)
{
	struct stat st;
	if (stat(mailpath, &st) != 0 || !S_ISREG(st.st_mode) || access(mailpath, R_OK) != 0)
	{
		anymail = unreadmail = newmail = 0;
		last_mailbox_size = 0;
		return;
	}
	long size = (long)st.st_size;
	anymail = size > 0;
	// Unread means written to no earlier than last read; equal times count as unread.
	unreadmail = size > 0 && st.st_mtime >= st.st_atime;
	// New mail also needs growth since the last check: from 1000 to 1500 bytes is new, but at the
	// next check, still 1500, newmail falls to 0 while unreadmail may stay. The remembered size
	// starts at 0, so unread mail present at the first check counts as new.
	newmail = size > last_mailbox_size && unreadmail;
	if (newmail)
		mailcleared = 0;
	last_mailbox_size = size;
}

long count_entries(const std::string &dir)
{
	DIR *d = opendir(dir.c_str());
	// A directory that cannot be opened counts as empty, so a wrong path shows as no mail.
	if (d == nullptr)
		return 0;
	long n = 0;
	while (struct dirent *e = readdir(d))
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			n++;
	closedir(d);
	return n;
}

void check_maildir(void)
{
	long fresh = count_entries(std::string(mailpath) + "/new");
	long seen = count_entries(std::string(mailpath) + "/cur");
	// Growth is judged on the sum, so reading mail is not taken for an arrival: with 2 in new and
	// 5 in cur, moving one over leaves 7.
	long size = fresh + seen;
	anymail = size > 0;
	unreadmail = fresh > 0;
	newmail = size > last_maildir_size && unreadmail;
	if (newmail)
		mailcleared = 0;
	last_maildir_size = size;
}

void cool_get_inboxstatus(void)
{
	if (maildir)
		check_maildir();
	else
		check_mailbox();
}

void Draw3dBox(Window w, int x, int y, int wd, int h, XRectangle *bounding)
{
	if (bounding)
		XClearArea(dpy, w, bounding->x, bounding->y, bounding->width, bounding->height, False);
	else
		XClearArea(dpy, w, x, y, wd, h, False);
	// Dark lines at the top and left and light ones at the bottom and right make the box look
	// sunken. bounding limits the clearing alone; the edges are drawn at full length.
	XDrawLine(dpy, w, shadow, x, y, x + wd - 2, y);
	XDrawLine(dpy, w, shadow, x, y, x, y + h - 2);
	XDrawLine(dpy, w, hilite, x, y + h - 1, x + wd - 1, y + h - 1);
	XDrawLine(dpy, w, hilite, x + wd - 1, y + h - 1, x + wd - 1, y);
}

void tip_colours(Pixel *fg, Pixel *bg)
{
	// A colorset takes precedence over TipsFore and TipsBack.
	colorset_t *cs = tipscolorset >= 0 ? colorset_get(tipscolorset) : nullptr;
	if (cs)
	{
		*fg = cs->fg;
		*bg = cs->bg;
		return;
	}
	*fg = GetColor(TipsFore ? TipsFore : "black");
	*bg = GetColor(TipsBack ? TipsBack : "LightYellow");
}

// Drops the window, its shape masks and its text, but keeps Tip.open and tipsgc: PopupTipWindow
// needs the first to know whether to map the new window, and CreateTipWindow reuses the second.
void DestroyTipWindow(void)
{
	if (tip_bounding)
		XFreePixmap(dpy, tip_bounding);
	if (tip_clip)
		XFreePixmap(dpy, tip_clip);
	tip_bounding = tip_clip = None;
	if (Tip.win != None)
		XDestroyWindow(dpy, Tip.win);
	Tip.win = None;
	free(Tip.text);
	Tip.text = nullptr;
}

void CreateTipWindow(int x, int y, int w, int h)
{
	Pixel fg, bg;
	tip_colours(&fg, &bg);
	XSetWindowAttributes attr;
	// Keeps the window manager from placing or framing the tip.
	attr.override_redirect = True;
	attr.save_under = True;
	attr.event_mask = ExposureMask;
	// Colormap and border pixel are given explicitly because X refuses a window whose visual or
	// depth differs from its parent's when they are left to be inherited.
	attr.colormap = Pcmap;
	attr.background_pixel = bg;
	attr.border_pixel = PictureBlackPixel();
	Tip.win = XCreateWindow(dpy, Root, x, y, w + 4, h + 4, 0, Pdepth, InputOutput, Pvisual,
		CWOverrideRedirect | CWSaveUnder | CWEventMask | CWColormap | CWBackPixel | CWBorderPixel, &attr);

	XGCValues gcv;
	unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures;
	gcv.foreground = fg;
	gcv.background = bg;
	gcv.graphics_exposures = False;
	if (StatusFont && StatusFont->font)
	{
		gcv.font = StatusFont->font->fid;
		mask |= GCFont;
	}
	if (tipsgc)
		XChangeGC(dpy, tipsgc, mask, &gcv);
	else
		tipsgc = XCreateGC(dpy, Tip.win, mask, &gcv);

	// The window is 4 pixels larger than the tip each way, to leave room for a shadow. For w 60
	// and h 17 it is 64 by 21: the solid box covers 61 by 18 from 0,0, and the dotted shadow the
	// same size from 3,3. The clip mask is 59 by 16 from 1,1; what lies inside the bounding shape
	// but outside the clip shows the black border pixel.
	if (TShapesSupported)
	{
		static const char stipple_bits[] = {(char)0xaa, 0x55, (char)0xaa, 0x55, (char)0xaa, 0x55, (char)0xaa, 0x55};
		tip_bounding = XCreatePixmap(dpy, Tip.win, w + 4, h + 4, 1);
		tip_clip = XCreatePixmap(dpy, Tip.win, w + 4, h + 4, 1);
		Pixmap stipple = XCreateBitmapFromData(dpy, Tip.win, stipple_bits, 8, 8);
		GC gc0 = XCreateGC(dpy, tip_bounding, 0, nullptr);
		XSetForeground(dpy, gc0, 0);
		XFillRectangle(dpy, tip_bounding, gc0, 0, 0, w + 4, h + 4);
		XFillRectangle(dpy, tip_clip, gc0, 0, 0, w + 4, h + 4);
		GC gc1 = XCreateGC(dpy, tip_bounding, 0, nullptr);
		XSetForeground(dpy, gc1, 1);
		XSetFillStyle(dpy, gc1, FillStippled);
		XSetStipple(dpy, gc1, stipple);
		XFillRectangle(dpy, tip_bounding, gc1, 3, 3, w + 1, h + 1);
		XSetFillStyle(dpy, gc1, FillSolid);
		// Drawn after the stippled shadow, so that the box is solid where the two overlap.
		XFillRectangle(dpy, tip_bounding, gc1, 0, 0, w + 1, h + 1);
		XFillRectangle(dpy, tip_clip, gc1, 1, 1, w - 1, h - 1);
		XShapeCombineMask(dpy, Tip.win, ShapeBounding, 0, 0, tip_bounding, ShapeSet);
		XShapeCombineMask(dpy, Tip.win, ShapeClip, 0, 0, tip_clip, ShapeSet);
		XFreeGC(dpy, gc0);
		XFreeGC(dpy, gc1);
		XFreePixmap(dpy, stipple);
	}
	colorset_t *cs = tipscolorset >= 0 ? colorset_get(tipscolorset) : nullptr;
	if (cs && (cs->pixmap || cs->shape_mask))
		SetWindowBackground(dpy, Tip.win, w + 4, h + 4, cs, Pdepth, tipsgc, True);
}

void CreateDateWindow(void)
{
	std::string text = format_time(datefmt ? datefmt : "%A, %B %d, %Y", 39);
	time_t now = time(nullptr);
	// Remembered so that redraw_tip_for_goodies can replace an open date tip when the day changes.
	tip_day = localtime(&now)->tm_mday;
	// The bar's right edge is only the wanted place; PopupTipWindow moves the tip left until it
	// fits on the screen.
	PopupTipWindow(win_width, 0, text.c_str());
}

} // namespace

void CreateMailTipWindow(void)
{
	// The text comes from the flags of the last mailbox check; the mailbox is not read again here.
	const char *text;
	if (!anymail)
		text = "No new mail";
	else if (newmail || unreadmail)
		text = "You have new mail";
	else
		text = "You have mail";
	PopupTipWindow(win_width, 0, TGettext((char *)text));
}

void CreateDateTipWindow(void)
{
	CreateDateWindow();
}

// Returns 1 when the line began with one of the keywords and was taken, else 0. The case numbers
// are positions in the table, so a keyword put in the middle shifts the cases after it.
int GoodiesParseConfig(char *tline)
{
	static const char *const keywords[] = {"BellVolume", "Mailbox", "Mailcheck", "ClockFormat", "StatusFont",
		"TipsFore", "TipsBack", "TipsColorset", "MailCommand", "IgnoreOldMail", "ShowTips", "DateFormat", "MailDir"};
	for (int k = 0; k < (int)(sizeof(keywords) / sizeof(keywords[0])); k++)
	{
		size_t n = strlen(keywords[k]);
		// Only the start of the line is compared, and the first match wins, so a keyword must not
		// be the beginning of a later one.
		if (strncasecmp(tline, keywords[k], n) != 0)
			continue;
		const char *value = skip_blanks(tline + n);
		switch (k)
		{
		case 0:
			BellVolume = atoi(value);
			break;
		case 1:
		{
			set_raw(&mailpath, value);
			mailpath_none = strcasecmp(mailpath, "None") == 0;
			recompute_mail_flag();
			break;
		}
		case 2:
		{
			char *end;
			long v = strtol(value, &end, 10);
			// Text that is not a number gives the default of 10, while a written 0 is kept and
			// turns the check off.
			mailcheck_interval = end == value ? 10 : (int)v;
			recompute_mail_flag();
			break;
		}
		case 3:
			set_raw(&clockfmt, value);
			clock_shown_after_format();
			break;
		case 4:
			free(statusfont_string);
			statusfont_string = nullptr;
			CopyStringWithQuotes(&statusfont_string, value);
			break;
		case 5:
			set_trimmed(&TipsFore, value);
			// A plain colour cancels a colorset set earlier, so the later configuration line wins.
			tipscolorset = -1;
			break;
		case 6:
			set_trimmed(&TipsBack, value);
			tipscolorset = -1;
			break;
		case 7:
			tipscolorset = UseColorset(atoi(value));
			break;
		case 8:
			set_trimmed(&MailCmd, value);
			break;
		case 9:
			IgnoreOldMail = true;
			break;
		case 10:
			ShowTips = true;
			break;
		case 11:
			set_raw(&datefmt, value);
			clock_shown_after_format();
			break;
		case 12:
			maildir = true;
			break;
		}
		return 1;
	}
	return 0;
}

void LoadGoodiesFont(void)
{
	// Must run before InitGoodies, which measures the clock text with this font. Drawing uses
	// StatusFont without a null test, hence the exit on failure.
	StatusFont = TlocaleLoadFont(dpy, statusfont_string, module->name);
	if (StatusFont == nullptr)
	{
		fprintf(stderr, "%s: Couldn't load font. Exiting!\n", module->name);
		exit(1);
	}
	goodies_fontheight = StatusFont->height;
}

void InitGoodies(void)
{
	if (mailpath == nullptr)
	{
		// Without a login name for the real user there is no default mailbox: the check is off.
		struct passwd *pw = getpwuid(getuid());
		if (pw && pw->pw_name && *pw->pw_name)
			mailpath = safestrdup((std::string("/var/spool/mail/") + pw->pw_name).c_str());
		else
			mailpath_none = true;
		recompute_mail_flag();
	}
	// Comes after the mail flag is settled, since the mail pictures are made only when the check
	// is on.
	CreateOrUpdateGoodyGC();
	// Measured once: a format whose text grows later is clipped to this width.
	if (clockfmt == nullptr)
		clock_width = TlocaleTextWidth(StatusFont, (char *)"XX:XX", 5) + 4;
	else if (show_clock)
	{
		std::string text = format_time(clockfmt, 23);
		clock_width = TlocaleTextWidth(StatusFont, text.data(), (int)text.size()) + 4;
	}
	else
		clock_width = 0;
	// The mail box gets 20 pixels: the picture starts 3 past the clock and is 13 wide, leaving 4.
	// A clock of 40 thus gives 60 with mail and 43 without.
	stwin_width = (do_check_mail ? 20 : show_clock ? 3 : 0) + clock_width;
}

namespace {

std::string clock_text(void)
{
	if (!clockfmt)
		return format_time("%R", 14);
	std::string text = format_time(clockfmt, 23);
	// Applies to a configured format only: "09:05" becomes " 9:05", while the default %R keeps its
	// zero.
	if (!text.empty() && text[0] == '0')
		text[0] = ' ';
	return text;
}

// Reads the mailbox again once its interval has passed, and rings for new mail.
void check_mail(void)
{
	if (!do_check_mail)
		return;
	time_t now = time(nullptr);
	if (last_check < 0 || now - last_check >= mailcheck_interval)
	{
		cool_get_inboxstatus();
		last_check = now;
		// Rings inside the interval test, as newmail stays set until the next check and would
		// otherwise ring at each call.
		if (newmail)
			XBell(dpy, BellVolume);
	}
}

// The mail picture shown: 0 none, 1 unread mail, 2 old mail.
int mail_shown(void)
{
	if (!do_check_mail)
		return 0;
	// After a click the unread picture gives way to the old mail one, or to none with
	// IgnoreOldMail, until new mail arrives.
	if ((unreadmail || newmail) && !mailcleared)
		return 1;
	return anymail && !IgnoreOldMail ? 2 : 0;
}

void redraw_tip_for_goodies(void)
{
	if (Tip.open)
	{
		time_t now = time(nullptr);
		int day = localtime(&now)->tm_mday;
		if (Tip.type == -2 && day != tip_day)
			CreateDateWindow();
		tip_day = day;
		RedrawTipWindow();
	}
}

} // namespace

// Draws the clock and mail box when what they show changed since they were last drawn whole. The bar's loop
// asks for them after every event and packet: drawn each time, the box and its text cost the server a dozen
// requests for each of them while the clock showed the same minute.
void RefreshGoodies(void)
{
	if (stwin_width == 0)
		return;
	// Must precede mail_shown, or the comparison would use the flags from before this check.
	check_mail();
	goodies_look now = {clock_text(), win_width - stwin_width, RowHeight, mail_shown()};
	if (goodies_drawn && now == drawn_goodies)
	{
		redraw_tip_for_goodies();
		return;
	}
	DrawGoodies(nullptr);
}

// With a null event the whole strip is drawn, otherwise only its overlap with the exposed area.
// For a strip from 940 to 1000 and an exposure from 900 to 950, the clip runs from 940 to 950.
void DrawGoodies(XEvent *evp)
{
	if (stwin_width == 0)
		return;
	int x0 = win_width - stwin_width;
	XRectangle area = {(short)x0, 0, (unsigned short)stwin_width, (unsigned short)RowHeight};
	XRectangle clip = area;
	if (evp)
	{
		int ex1 = evp->xexpose.x, ey1 = evp->xexpose.y;
		int ex2 = ex1 + evp->xexpose.width, ey2 = ey1 + evp->xexpose.height;
		int x1 = std::max<int>(ex1, area.x), y1 = std::max<int>(ey1, 0);
		int x2 = std::min<int>(ex2, area.x + area.width), y2 = std::min<int>(ey2, RowHeight);
		if (x1 >= x2 || y1 >= y2)
			return;
		clip = {(short)x1, (short)y1, (unsigned short)(x2 - x1), (unsigned short)(y2 - y1)};
	}
	std::string text = clock_text();
	check_mail();
	int mail = mail_shown();
	goodies_look look = {text, x0, RowHeight, mail};
	// A partial draw keeps the mark only if the rest of the strip already shows this same look.
	// Otherwise old and new would stand side by side, and the next RefreshGoodies must draw it
	// whole.
	goodies_drawn = evp == nullptr || (goodies_drawn && look == drawn_goodies);
	drawn_goodies = look;

	Draw3dBox(win, x0, 0, stwin_width, RowHeight, &clip);
	if (!text.empty())
	{
		// An anti-aliased font is clipped by the region alone; the others draw through the GC.
		bool gc_clip = StatusFont->tftf.tftfont == nullptr;
		if (gc_clip)
			XSetClipRectangles(dpy, statusgc, 0, 0, &clip, 1, Unsorted);
		colorset_t *cs = bar_colorset();
		TwinString->win = win;
		TwinString->gc = statusgc;
		TwinString->str = text.data();
		TwinString->x = x0 + 4;
		TwinString->y = (RowHeight - StatusFont->height) / 2 + StatusFont->ascent;
		TwinString->flags.has_colorset = cs ? 1 : 0;
		TwinString->colorset = cs;
		Region region = XCreateRegion();
		XUnionRectWithRegion(&clip, region, region);
		TwinString->clip_region = region;
		TwinString->flags.has_clip_region = 1;
		TlocaleDrawString(dpy, StatusFont, TwinString, 0);
		// TwinString is shared with the button and tip drawing, so it must not keep pointing at a
		// region that is about to be destroyed.
		TwinString->flags.has_clip_region = 0;
		TwinString->clip_region = nullptr;
		XDestroyRegion(region);
		// statusgc also copies the mail picture below, which a clip left in place would cut.
		if (gc_clip)
			XSetClipMask(dpy, statusgc, None);
	}
	if (do_check_mail)
	{
		int mx = x0 + clock_width + 3, my = (RowHeight - MAIL_H) / 2;
		if (mail == 1)
			XCopyArea(dpy, wmailpix, win, statusgc, 0, 0, MAIL_W, MAIL_H, mx, my);
		else if (mail == 2)
			XCopyArea(dpy, mailpix, win, statusgc, 0, 0, MAIL_W, MAIL_H, mx, my);
	}
	redraw_tip_for_goodies();
}

int change_goody_colorset(int cset, int force)
{
	// -1 stands for no colorset in both tipscolorset and colorset, so a negative number must not
	// get as far as the comparisons.
	if (cset < 0)
		return 0;
	if (cset == tipscolorset && Tip.win != None)
	{
		std::string text = Tip.text ? Tip.text : "";
		PopupTipWindow(Tip.px, Tip.py, text.c_str());
	}
	if (force || cset == colorset)
	{
		CreateOrUpdateGoodyGC();
		return 1;
	}
	return 0;
}

int MouseInClock(int x, int y)
{
	int x0 = win_width - stwin_width;
	// The clock's right limit is where MouseInMail begins, so no point is in both. With x0 940, a
	// clock of 40 and mail on, the clock takes 941 to 981 and the mail box 982 up to the bar's
	// edge.
	return x0 < x && x < x0 + clock_width + (do_check_mail ? 2 : 3) && 1 < y && y < RowHeight - 2;
}

int MouseInMail(int x, int y)
{
	if (!do_check_mail)
		return 0;
	int x0 = win_width - stwin_width;
	return x0 + clock_width + 2 <= x && x < win_width && 1 < y && y < RowHeight - 2;
}

void HandleMailClick(XEvent *evp)
{
	Time t = evp->xbutton.time;
	// Two clicks less than 250 milliseconds apart, by the event times, run the mail command; a
	// single click only clears the unread mark.
	if (last_mail_click != 0 && t - last_mail_click < 250)
		SendText(Tarq_fd, MailCmd ? MailCmd : "Exec xterm -e mail", 0);
	last_mail_click = t;
	mailcleared = 1;
}

void PopupTipWindow(int px, int py, const char *text)
{
	Tip.px = px;
	Tip.py = py;
	if (!ShowTips)
		return;
	// Copied before DestroyTipWindow frees Tip.text, in case the caller passed that very string.
	std::string copy(text ? text : "");
	DestroyTipWindow();
	Tip.tw = TlocaleTextWidth(StatusFont, copy.data(), (int)copy.size()) + 6;
	Tip.th = StatusFont->height + 4;
	int rx, ry;
	Window child;
	XTranslateCoordinates(dpy, win, Root, px, py, &rx, &ry, &child);
	int x = rx;
	// A bar in the upper part of the screen gets its tip below, another one above it: with ry 1000
	// and a height of 17 the tip starts at 981.
	int y = win_y < Midline ? ry + RowHeight : ry - Tip.th - 2;
	Tip.w = Tip.tw;
	Tip.h = Tip.th;
	// Keeps 5 pixels free at the right: with the screen's edge at 1920 and a text width of 100, x
	// becomes 1811 and the window, 104 wide, ends at 1915. The left limit is applied afterwards,
	// so a tip too wide for the screen still shows its beginning.
	if (x + Tip.tw + 4 > screen_g.x + screen_g.width - 5)
		x = screen_g.x + screen_g.width - Tip.tw - 9;
	if (x < screen_g.x + 5)
		x = screen_g.x + 5;
	Tip.x = x;
	Tip.y = y;
	Tip.text = safestrdup(copy.c_str());
	CreateTipWindow(x, y, Tip.w, Tip.h);
	// A new tip is mapped here only when one was already open; otherwise it waits for
	// ShowTipWindow.
	if (Tip.open)
	{
		XMapRaised(dpy, Tip.win);
		RedrawTipWindow();
	}
}

// Without ShowTips no window is shown, but the open state is kept so that a tip opens (and acts) once.
void ShowTipWindow(int open)
{
	if (!ShowTips)
	{
		Tip.open = open;
		return;
	}
	if (open)
	{
		if (Tip.win != None)
		{
			XMapRaised(dpy, Tip.win);
			RedrawTipWindow();
		}
	}
	else if (Tip.win != None)
		XUnmapWindow(dpy, Tip.win);
	// Set even when there is no window yet, so that a later PopupTipWindow maps its tip at once.
	Tip.open = open;
}

void RedrawTipWindow(void)
{
	if (Tip.text == nullptr || Tip.win == None)
		return;
	colorset_t *cs = tipscolorset >= 0 ? colorset_get(tipscolorset) : nullptr;
	// Anti-aliased glyphs blend with the pixels beneath, so drawing them again without clearing
	// would thicken the text.
	if (StatusFont->tftf.tftfont)
		XClearWindow(dpy, Tip.win);
	TwinString->win = Tip.win;
	TwinString->gc = tipsgc;
	TwinString->str = Tip.text;
	TwinString->x = 3;
	TwinString->y = StatusFont->ascent + 2;
	TwinString->flags.has_colorset = cs ? 1 : 0;
	TwinString->colorset = cs;
	TwinString->flags.has_clip_region = 0;
	TlocaleDrawString(dpy, StatusFont, TwinString, 0);
	XRaiseWindow(dpy, Tip.win);
}
