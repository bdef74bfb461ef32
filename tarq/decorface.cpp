// Decoration faces: reading a face from its text (ReadDecorFace, MultiPixmap parts, vector points) and releasing it.
#include "decorface.h"

#include <ctype.h>
#include <initializer_list>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "ColorUtils.h"
#include "Gradient.h"
#include "Parse.h"
#include "Picture.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "colorset.h"
#include "decor.h"
#include "misc.h"
#include "screen.h"
#include "safemalloc.h"

namespace {

// The position of a name is its TbmpParts value, because the index found here is used directly as
// array subscript and as bit number in the flag words: "Buttons" at index 10 is TBMP_BUTTONS. A
// new part has to be added at the same place in both lists.
const char *const multipixmap_parts[] = {"Main", "LeftMain", "RightMain", "LeftButtons", "RightButtons", "UnderText",
	"LeftOfText", "RightOfText", "LeftEnd", "RightEnd", "Buttons", nullptr};

int clamp(int v, int lo, int hi)
{
	return v < lo ? lo : (v > hi ? hi : v);
}

// NULL is accepted and handed back, so the result of a token reader that ran out of text can be
// passed in unchecked.
char *skip_ws(char *s)
{
	while (s != nullptr && isspace((unsigned char)*s))
	{
		s++;
	}
	return s;
}

// Copies the next white-space delimited word (at most 255 characters) into word; the text after it, or NULL.
char *read_word(char *s, char word[256])
{
	s = skip_ws(s);
	if (s == nullptr || *s == 0)
	{
		return nullptr;
	}
	int n = 0;
	while (*s != 0 && !isspace((unsigned char)*s))
	{
		// A longer word is still consumed to its end, only the stored copy is cut at 255
		// characters, so the caller goes on at the next word and not in the middle of this one.
		if (n < 255)
		{
			word[n++] = *s;
		}
		s++;
	}
	word[n] = 0;
	return s;
}

// Reads a decimal integer after optional white space; 1 and *end past it on success.
int read_int(char *s, int *val, char **end, int allow_space)
{
	// s must not be NULL. Without allow_space a leading blank makes the digit test below fail,
	// although strtol itself would skip it.
	if (allow_space)
	{
		s = skip_ws(s);
	}
	char *p = s;
	if (*p == '+' || *p == '-')
	{
		p++;
	}
	// strtol returns 0 for text without a number as well as for "0", so a digit is demanded first;
	// a lone sign such as "+x" is refused here, with *val and *end untouched.
	if (!isdigit((unsigned char)*p))
	{
		return 0;
	}
	// The value is limited while it is still a long, so narrowing to int cannot wrap: 5000000 is
	// stored as 1000000.
	long v = strtol(s, end, 10);
	*val = (int)clamp((int)(v > 1000000 ? 1000000 : (v < -1000000 ? -1000000 : v)), -1000000, 1000000);
	return 1;
}

// Dithering is asked for only on displays of at most 8 bits per pixel; all other attributes stay
// zero.
TarqPictureAttributes face_picture_attributes(void)
{
	TarqPictureAttributes fpa;
	memset(&fpa, 0, sizeof(fpa));
	fpa.mask = (Pdepth <= 8) ? PICT_LOAD_DITHER : 0;
	return fpa;
}

TarqPicture *load_face_picture(char *file)
{
	return PCacheTarqPicture(dpy, Scr.NoFocusWin, nullptr, file, face_picture_attributes());
}

// Clearing the record after the frees leaves NULL pointers and a count of 0, so releasing it a
// second time does nothing.
void free_vector(vector_coords *v)
{
	free(v->x);
	free(v->y);
	free(v->xoff);
	free(v->yoff);
	free(v->c);
	memset(v, 0, sizeof(*v));
}

void free_multipixmap(DecorFace *df)
{
	if (df->u.mp.pixmaps != nullptr)
	{
		for (int i = 0; i < TBMP_NUM_PIXMAPS; i++)
		{
			// A part is released either as a picture or as an allocated solid colour; the solid
			// flag is needed because a pixel value of 0 can be a real colour.
			if (df->u.mp.pixmaps[i] != nullptr)
			{
				PDestroyTarqPicture(dpy, df->u.mp.pixmaps[i]);
			}
			else if ((df->u.mp.solid_flags & (1 << i)) && df->u.mp.pixels != nullptr && dpy != nullptr)
			{
				PictureFreeColors(dpy, Pcmap, &df->u.mp.pixels[i], 1, 0, False);
			}
		}
	}
	free(df->u.mp.pixmaps);
	free(df->u.mp.acs);
	free(df->u.mp.pixels);
	memset(&df->u.mp, 0, sizeof(df->u.mp));
}

// Reads the vector figure of count n from s into df; 1 on success.
int read_vector(char **ps, DecorFace *df, int n, const char *text, int verbose)
{
	char *s = *ps;
	// A figure needs two points to have one line, and the upper bound limits the five arrays
	// allocated below. Nothing has been allocated yet when this test fails.
	if (n < 2 || n > 10000)
	{
		if (verbose)
		{
			tarq_msg(ERR, "ReadDecorFace", "Bad button style (2) in line: %s", text);
		}
		return 0;
	}
	vector_coords *v = &df->u.vector;
	v->num = n;
	v->x = (signed char *)safemalloc(n);
	v->y = (signed char *)safemalloc(n);
	v->xoff = (signed char *)safemalloc(n);
	v->yoff = (signed char *)safemalloc(n);
	v->c = (signed char *)safemalloc(n);
	v->use_fgbg = 0;
	int i;
	for (i = 0; i < n; i++)
	{
		int x, y, xoff, yoff, c;
		if (!__parse_vector_line(&s, &x, &y, &xoff, &yoff, &c, s))
		{
			break;
		}
		// The casts lose nothing: __parse_vector_line has already limited the coordinates to
		// 0..100, the offsets to -128..127 and the colour to 0..4.
		v->x[i] = (signed char)x;
		v->y[i] = (signed char)y;
		v->xoff[i] = (signed char)xoff;
		v->yoff[i] = (signed char)yoff;
		v->c[i] = (signed char)c;
		// One point with colour 2 or 3 is enough to set the mark for the whole figure.
		if (c == 2 || c == 3)
		{
			v->use_fgbg = 1;
		}
	}
	// With fewer valid points than announced the whole figure is dropped, and *ps keeps its old
	// position because it is moved only on success.
	if (i < n)
	{
		if (verbose)
		{
			tarq_msg(ERR, "ReadDecorFace", "Bad button style (3) in line %s", text);
		}
		free_vector(v);
		return 0;
	}
	df->style.face_type = VectorButton;
	*ps = s;
	return 1;
}

// Reads the gradient after its type word (letter first) into df; 1 on success.
int read_gradient(char **ps, char letter, DecorFace *df)
{
	if (!IsGradientTypeSupported(letter))
	{
		return 0;
	}
	char **names = nullptr;
	int *perc = nullptr;
	int nsegs = 0;
	char *rest = *ps;
	int npixels = ParseGradient(*ps, &rest, &names, &perc, &nsegs);
	if (npixels <= 0)
	{
		return 0;
	}
	int do_dither = (Pdepth <= 16) ? 1 : 0;
	XColor *xcs = AllocAllGradientColors(names, perc, nsegs, npixels, do_dither);
	if (xcs == nullptr)
	{
		return 0;
	}
	// The record is filled in only once the colours exist, so every earlier return leaves df as
	// the caller prepared it.
	df->u.grad.npixels = npixels;
	df->u.grad.xcs = xcs;
	df->u.grad.do_dither = do_dither;
	df->u.grad.d_pixels = nullptr;
	df->u.grad.d_npixels = 0;
	// The type letter is stored in upper case whatever the user wrote: "hGradient" gives 'H'.
	df->u.grad.gradient_type = (char)toupper((unsigned char)letter);
	df->style.face_type = GradientButton;
	*ps = skip_ws(rest);
	return 1;
}

// Plain "Clear" zeroes all options, which means centred and raised. Negated, it sets all bits of
// each field: 3 in the two-bit fields and 1 in the single-bit ones.
void opt_clear(DecorFaceStyle *st, int negate)
{
	unsigned v = negate ? 3 : 0;
	unsigned b = negate ? 1 : 0;
	st->flags.h_justification = v;
	st->flags.v_justification = v;
	st->flags.button_relief = v;
	st->flags.use_title_style = b;
	st->flags.use_border_style = b;
	st->flags.has_hidden_handles = b;
	st->flags.has_no_inset = b;
}

// Negating a side selects the opposite side, not the centre: "!Left" stores JUST_RIGHT. Right, Top
// and Bottom work the same way.
void opt_left(DecorFaceStyle *st, int negate)
{
	st->flags.h_justification = negate ? JUST_RIGHT : JUST_LEFT;
}

void opt_right(DecorFaceStyle *st, int negate)
{
	st->flags.h_justification = negate ? JUST_LEFT : JUST_RIGHT;
}

// Both directions are set, so the order of options counts: "Left Centered" ends centred, while
// "Centered Left" ends left and vertically centred. A "!" makes no difference here.
void opt_centered(DecorFaceStyle *st, int negate)
{
	(void)negate;
	st->flags.h_justification = JUST_CENTER;
	st->flags.v_justification = JUST_CENTER;
}

void opt_top(DecorFaceStyle *st, int negate)
{
	st->flags.v_justification = negate ? JUST_BOTTOM : JUST_TOP;
}

void opt_bottom(DecorFaceStyle *st, int negate)
{
	st->flags.v_justification = negate ? JUST_TOP : JUST_BOTTOM;
}

// Flat and Sunk negated fall back to raised only when that relief was set.
void set_or_unset_relief(DecorFaceStyle *st, int negate, unsigned relief)
{
	if (!negate)
	{
		st->flags.button_relief = relief;
	}
	else if (st->flags.button_relief == relief)
	{
		// For example, "!Flat" turns a flat face into a raised one but leaves a sunk face sunk.
		st->flags.button_relief = BUTTON_RELIEF_RAISED;
	}
}

void opt_flat(DecorFaceStyle *st, int negate)
{
	set_or_unset_relief(st, negate, BUTTON_RELIEF_FLAT);
}

void opt_sunk(DecorFaceStyle *st, int negate)
{
	set_or_unset_relief(st, negate, BUTTON_RELIEF_SUNK);
}

// Unlike the other two reliefs, the negated form does not look at the current value: "!Raised"
// makes even a flat face sunk.
void opt_raised(DecorFaceStyle *st, int negate)
{
	st->flags.button_relief = negate ? BUTTON_RELIEF_SUNK : BUTTON_RELIEF_RAISED;
}

// Title style and border style exclude each other: switching one on switches the other off, so the
// last one given wins. Switching one off leaves the other as it is.
void opt_use_title_style(DecorFaceStyle *st, int negate)
{
	st->flags.use_title_style = negate ? 0 : 1;
	if (!negate)
	{
		st->flags.use_border_style = 0;
	}
}

void opt_use_border_style(DecorFaceStyle *st, int negate)
{
	st->flags.use_border_style = negate ? 0 : 1;
	if (!negate)
	{
		st->flags.use_title_style = 0;
	}
}

void opt_hidden_handles(DecorFaceStyle *st, int negate)
{
	st->flags.has_hidden_handles = negate ? 0 : 1;
}

void opt_no_inset(DecorFaceStyle *st, int negate)
{
	st->flags.has_no_inset = negate ? 0 : 1;
}

// The face options by name (compared without regard to case).
const struct
{
	const char *name;
	// negate is non-zero when the option was written with a leading "!", which the caller has
	// already stripped from the name.
	void (*apply)(DecorFaceStyle *st, int negate);
} face_options[] = {
	{"Clear", opt_clear},
	{"Left", opt_left},
	{"Right", opt_right},
	{"Centered", opt_centered},
	{"Top", opt_top},
	{"Bottom", opt_bottom},
	{"Flat", opt_flat},
	{"Sunk", opt_sunk},
	{"Raised", opt_raised},
	{"UseTitleStyle", opt_use_title_style},
	{"UseBorderStyle", opt_use_border_style},
	{"HiddenHandles", opt_hidden_handles},
	{"NoInset", opt_no_inset},
};

// Applies one face option (without its "!") to the style; 0 when the name is unknown.
int apply_face_option(DecorFaceStyle *st, const char *name, int negate)
{
	// Option names must match in full, unlike the face kinds, which are tested with has_prefix.
	for (const auto &o : face_options)
	{
		if (strcasecmp(name, o.name) == 0)
		{
			o.apply(st, negate);
			return 1;
		}
	}
	return 0;
}

// The word may be longer than the keyword but not shorter, and case is ignored. The match starts
// at the first letter, so "TiledPixmap" does not count as "Pixmap".
int has_prefix(const char *word, const char *keyword)
{
	return strncasecmp(word, keyword, strlen(keyword)) == 0;
}

// Loads a MultiPixmap part picture; reports a failure.
void load_part(DecorFace *df, int part, char *file)
{
	TarqPicture *p = load_face_picture(file);
	if (p == nullptr)
	{
		// The slot stays NULL after a failure, so the part still counts as not given and a later
		// entry for it is accepted.
		tarq_msg(ERR, "ReadMultiPixmapDecor", "Pixmap '%s' could not be loaded", file);
		return;
	}
	df->u.mp.pixmaps[part] = p;
}

// Skips one part specification (optional stretched or tiled, the kind word and its arguments).
char *skip_part_spec(char *s)
{
	char *tok = nullptr;
	char *rest = DoGetNextToken(s, &tok, nullptr, ",", nullptr);
	// This word only modifies the part; the kind word or file name comes after it.
	if (tok != nullptr && (strcasecmp(tok, "stretched") == 0 || strcasecmp(tok, "tiled") == 0))
	{
		free(tok);
		rest = DoGetNextToken(rest, &tok, nullptr, ",", nullptr);
	}
	if (tok == nullptr)
	{
		return rest;
	}
	if (has_prefix(tok, "Colorset"))
	{
		int val;
		char *r = rest;
		// One number or two may follow; the second is the alpha percent. The values are read only
		// to find where they end.
		if (face_read_int(rest, &val, &r, 1))
		{
			rest = r;
			if (face_read_int(rest, &val, &r, 1))
			{
				rest = r;
			}
		}
	}
	else if (has_prefix(tok, "TiledPixmap") || has_prefix(tok, "AdjustedPixmap") || has_prefix(tok, "Solid"))
	{
		char *arg = nullptr;
		rest = DoGetNextToken(rest, &arg, nullptr, ",", nullptr);
		free(arg);
	}
	// Any other word was itself the picture file name, so no argument is left to skip.
	free(tok);
	return rest;
}

} // namespace

// The character after the number decides: "12 " is accepted, "12," only with comma_ends, and
// "12abc" not at all. In the refused cases *val may already hold the number, so callers must go by
// the return value.
int face_read_int(char *s, int *val, char **rest, int comma_ends)
{
	char *end;
	if (s == nullptr || !read_int(s, val, &end, 1))
	{
		return 0;
	}
	if (*end != 0 && !isspace((unsigned char)*end) && !(comma_ends && *end == ','))
	{
		return 0;
	}
	*rest = end;
	return 1;
}

int __parse_vector_line_one_coord(char **ret_action, int *pcoord, int *poff, char *action)
{
	char *end;
	*poff = 0;
	if (!read_int(action, pcoord, &end, 1))
	{
		return 0;
	}
	// A sign right after the coordinate starts a pixel offset, which must end in "p". "50+2px"
	// gives coordinate 50 and offset 2 and stops at the "x"; "50x" gives offset 0.
	if ((*end == '+' || *end == '-') && isdigit((unsigned char)end[1]))
	{
		char *oend;
		long off = strtol(end, &oend, 10);
		if (*oend != 'p')
		{
			return 0;
		}
		*poff = (int)(off > 1000000 ? 1000000 : (off < -1000000 ? -1000000 : off));
		end = oend + 1;
	}
	*ret_action = end;
	return 1;
}

// The text "50+2px30@1" yields x 50 with offset 2, y 30 with offset 0 and colour 1. Blanks may
// stand before a number but not before "x" or "@". The output values may be changed even on
// failure; *ret_action is not.
int __parse_vector_line(char **ret_action, int *px, int *py, int *pxoff, int *pyoff, int *pc, char *action)
{
	char *s;
	if (!__parse_vector_line_one_coord(&s, px, pxoff, action) || *s != 'x')
	{
		return 0;
	}
	if (!__parse_vector_line_one_coord(&s, py, pyoff, s + 1) || *s != '@')
	{
		return 0;
	}
	if (!read_int(s + 1, pc, &s, 1))
	{
		return 0;
	}
	*px = clamp(*px, 0, 100);
	*py = clamp(*py, 0, 100);
	*pxoff = clamp(*pxoff, -128, 127);
	*pyoff = clamp(*pyoff, -128, 127);
	// A colour number out of range is not an error but becomes 4, just as coordinates are limited
	// above: an x of 120 is taken as 100.
	if (*pc < 0 || *pc > 4)
	{
		*pc = 4;
	}
	// The point must end at a blank or at the end of the text, so "50x30@1," is refused.
	if (*s != 0 && !isspace((unsigned char)*s))
	{
		return 0;
	}
	*ret_action = s;
	return 1;
}

// The face kind alone decides which members of u are released, so it must match what df really
// holds. Code that fills a face has to keep the kind and the data in step.
void FreeDecorFace(Display *dpy_, DecorFace *df)
{
	switch (df->style.face_type)
	{
	// DefaultVectorButton is 0, so a face record that is all zero bytes arrives here with NULL
	// arrays and is released without harm.
	case DefaultVectorButton:
	case VectorButton:
		free_vector(&df->u.vector);
		break;
	case GradientButton:
		if (df->u.grad.d_pixels != nullptr && df->u.grad.d_npixels != 0)
		{
			if (dpy_ != nullptr)
			{
				PictureFreeColors(dpy_, Pcmap, df->u.grad.d_pixels, df->u.grad.d_npixels, 0, False);
			}
			free(df->u.grad.d_pixels);
		}
		else if (Pdepth <= 8 && !df->u.grad.do_dither && df->u.grad.xcs != nullptr && dpy_ != nullptr)
		{
			// PictureFreeColors takes a plain array of pixel values, while the gradient keeps
			// XColor records, so the pixels are gathered in a temporary array first.
			Pixel *p = (Pixel *)safemalloc((int)sizeof(Pixel) * df->u.grad.npixels);
			for (int i = 0; i < df->u.grad.npixels; i++)
			{
				p[i] = df->u.grad.xcs[i].pixel;
			}
			PictureFreeColors(dpy_, Pcmap, p, df->u.grad.npixels, 0, False);
			free(p);
		}
		free(df->u.grad.xcs);
		break;
	case MultiPixmap:
		free_multipixmap(df);
		break;
	case PixmapButton:
	case TiledPixmapButton:
	case StretchedPixmapButton:
	case AdjustedPixmapButton:
	case ShrunkPixmapButton:
		if (df->u.p != nullptr)
		{
			PDestroyTarqPicture(dpy_, df->u.p);
		}
		break;
	default:
		break;
	}
	DecorFace *next = df->next;
	while (next != nullptr)
	{
		// Each chained face is unlinked before it is released, so the recursion goes one level
		// deep however long the chain is. The chained records are freed as well and must come from
		// the heap; the head record belongs to the caller.
		DecorFace *after = next->next;
		next->next = nullptr;
		FreeDecorFace(dpy_, next);
		free(next);
		next = after;
	}
	// The change mark has to survive the clearing, since it concerns the update pass and not the
	// contents of the face.
	auto flags = df->flags;
	memset(df, 0, sizeof(*df));
	df->flags = flags;
	df->style.face_type = SimpleButton;
}

// The pointers in df->u.mp are overwritten without being released, so df must be empty on entry;
// ReadDecorFace sees to that with FreeDecorFace. The kind is set first so that a later failure can
// be undone by the same function.
char *ReadMultiPixmapDecor(char *s, DecorFace *df)
{
	df->style.face_type = MultiPixmap;
	df->u.mp.pixmaps = (TarqPicture **)safecalloc(TBMP_NUM_PIXMAPS, (int)sizeof(TarqPicture *));
	df->u.mp.acs = (TarqAcs *)safemalloc(TBMP_NUM_PIXMAPS * (int)sizeof(TarqAcs));
	df->u.mp.pixels = (Pixel *)safecalloc(TBMP_NUM_PIXMAPS, (int)sizeof(Pixel));
	for (int i = 0; i < TBMP_NUM_PIXMAPS; i++)
	{
		// Colorset 0 is a valid number, so -1 marks a part without one. The loop is needed because
		// this array, unlike the other two, is not allocated zeroed.
		df->u.mp.acs[i].cs = -1;
		df->u.mp.acs[i].alpha_percent = 100;
	}
	df->u.mp.stretch_flags = 0;
	df->u.mp.solid_flags = 0;

	TarqPicture **pm = df->u.mp.pixmaps;
	TarqAcs *acs = df->u.mp.acs;
	int part;
	s = GetNextTokenIndex(s, multipixmap_parts, 0, &part);
	while (part >= 0)
	{
		// A part counts as given once it has a picture, a colorset or a solid colour; the first
		// entry wins and later ones are skipped. As "Buttons" fills both side parts, a
		// "LeftButtons" after it is ignored too.
		if (pm[part] != nullptr || acs[part].cs >= 0 || (df->u.mp.solid_flags & (1 << part)))
		{
			tarq_msg(WARN, "ReadMultiPixmapDecor", "Ignoring: already-specified %s", multipixmap_parts[part]);
			s = skip_part_spec(s);
		}
		else
		{
			char *tok = nullptr;
			int stretched = 0;
			s = DoGetNextToken(s, &tok, nullptr, ",()", nullptr);
			if (tok != nullptr && (strcasecmp(tok, "stretched") == 0 || strcasecmp(tok, "tiled") == 0))
			{
				stretched = strcasecmp(tok, "stretched") == 0;
				free(tok);
				tok = nullptr;
				s = DoGetNextToken(s, &tok, nullptr, ",", nullptr);
			}
			// A part name with nothing after it ends the list; the parts read so far are kept and
			// still go through the check for a main part.
			if (tok == nullptr)
			{
				break;
			}
			if (stretched)
			{
				df->u.mp.stretch_flags |= (unsigned short)(1 << part);
			}
			if (has_prefix(tok, "Colorset"))
			{
				int val;
				char *r;
				if (!face_read_int(s, &val, &r, 1) || val < 0)
				{
					tarq_msg(ERR, "ReadMultiPixmapDecor",
						"Colorset shoule take one or two positive integers as argument");
					free(tok);
					break;
				}
				s = r;
				acs[part].cs = UseColorset(val);
				// The alpha percent is optional. "Colorset 5 70" gives alpha 70, and 150 would be
				// limited to 100; in "Colorset 5, LeftMain" the comma ends the first number, no
				// second one is found and alpha stays 100.
				if (face_read_int(s, &val, &r, 1))
				{
					s = r;
					acs[part].alpha_percent = clamp(val, 0, 100);
				}
			}
			else if (has_prefix(tok, "TiledPixmap") || has_prefix(tok, "AdjustedPixmap"))
			{
				char *file = nullptr;
				s = DoGetNextToken(s, &file, nullptr, ",", nullptr);
				if (file != nullptr)
				{
					load_part(df, part, file);
					if (has_prefix(tok, "AdjustedPixmap"))
					{
						// The kind word alone implies stretching here, without "stretched" in
						// front.
						df->u.mp.stretch_flags |= (unsigned short)(1 << part);
					}
					free(file);
				}
			}
			else if (has_prefix(tok, "Solid"))
			{
				char *colour = nullptr;
				s = DoGetNextToken(s, &colour, nullptr, ",", nullptr);
				if (colour != nullptr)
				{
					df->u.mp.pixels[part] = GetColor(colour);
					df->u.mp.solid_flags |= (unsigned short)(1 << part);
					free(colour);
				}
			}
			else
			{
				// A word that is none of the known kinds is taken as the picture file name itself.
				load_part(df, part, tok);
			}
			free(tok);
			// "Buttons" is shorthand for the two side parts: its contents are copied to both,
			// replacing what they had, and its own slot is emptied. With "Buttons stretched" and a
			// file, stretch bit 10 is replaced by bits 3 and 4.
			if (part == TBMP_BUTTONS)
			{
				for (int b : {TBMP_LEFT_BUTTONS, TBMP_RIGHT_BUTTONS})
				{
					if (pm[b] != nullptr)
					{
						PDestroyTarqPicture(dpy, pm[b]);
						pm[b] = nullptr;
					}
					df->u.mp.stretch_flags &= (unsigned short)~(1 << b);
					df->u.mp.solid_flags &= (unsigned short)~(1 << b);
					if (pm[TBMP_BUTTONS] != nullptr)
					{
						// Each side gets its own clone, because free_multipixmap later destroys
						// the picture of every part separately; the one loaded for "Buttons" is
						// destroyed after the loop.
						pm[b] = PCloneTarqPicture(pm[TBMP_BUTTONS]);
						acs[b].cs = -1;
					}
					else
					{
						acs[b] = acs[TBMP_BUTTONS];
						df->u.mp.pixels[b] = df->u.mp.pixels[TBMP_BUTTONS];
					}
					if (df->u.mp.stretch_flags & (1 << TBMP_BUTTONS))
					{
						df->u.mp.stretch_flags |= (unsigned short)(1 << b);
					}
					if (df->u.mp.solid_flags & (1 << TBMP_BUTTONS))
					{
						df->u.mp.solid_flags |= (unsigned short)(1 << b);
					}
				}
				if (pm[TBMP_BUTTONS] != nullptr)
				{
					PDestroyTarqPicture(dpy, pm[TBMP_BUTTONS]);
					pm[TBMP_BUTTONS] = nullptr;
				}
				// The slot returns to its initial unset state, so a further "Buttons" entry is
				// accepted and replaces both sides again.
				acs[TBMP_BUTTONS].cs = -1;
				acs[TBMP_BUTTONS].alpha_percent = 100;
				df->u.mp.solid_flags &= (unsigned short)~(1 << TBMP_BUTTONS);
				df->u.mp.stretch_flags &= (unsigned short)~(1 << TBMP_BUTTONS);
			}
		}
		s = skip_ws(s);
		// Blanks and any number of commas may separate two parts.
		while (s != nullptr && *s == ',')
		{
			s = skip_ws(s + 1);
		}
		s = GetNextTokenIndex(s, multipixmap_parts, 0, &part);
	}

	auto has = [&](int p) { return pm[p] != nullptr || acs[p].cs >= 0; };
	auto solid = [&](int p) { return (df->u.mp.solid_flags & (1 << p)) != 0; };
	if (!has(TBMP_MAIN) && !has(TBMP_LEFT_MAIN) && !has(TBMP_RIGHT_MAIN) && !solid(TBMP_MAIN) &&
		!solid(TBMP_LEFT_MAIN))
	{
		tarq_msg(ERR, "ReadMultiPixmapDecor",
			"No Main pixmap/colorset/solid found for TitleStyle MultiPixmap  (you must specify either Main, or both "
			"LeftMain and RightMain)");
		// Other parts, such as LeftEnd, may have been read by now; they are released with the
		// arrays, and df is left as an empty Simple face.
		FreeDecorFace(dpy, df);
		return nullptr;
	}
	return s;
}

// The first word chooses the kind and replaces the old face; options may follow after a separate
// "--". A text that starts with "--" keeps the face and changes only its options: "Simple -- Flat"
// makes a new flat face, "-- Flat" flattens the present one.
int ReadDecorFace(char *s, DecorFace *df, int button, int verbose)
{
	// s moves on while reading, so the start is kept to quote the whole text in messages.
	char *const text = s;
	char word[256];

	char *rest = read_word(s, word);
	if (rest == nullptr)
	{
		if (verbose)
		{
			tarq_msg(ERR, "ReadDecorFace", "error in face `%s'", s ? s : "");
		}
		return 0;
	}
	s = rest;
	if (strncmp(word, "--", 2) != 0)
	{
		// The old face and its chain are released before the new text is understood, so a text
		// that fails later leaves a Simple face and not the previous one.
		FreeDecorFace(dpy, df);
		memset(&df->style, 0, sizeof(df->style));
		df->style.face_type = SimpleButton;
		if (has_prefix(word, "Simple"))
		{
			df->style.face_type = SimpleButton;
		}
		else if (has_prefix(word, "Default"))
		{
			int n;
			char *r;
			int b;
			if (face_read_int(s, &n, &r, 0))
			{
				s = r;
				// Buttons are numbered 1 to 9 and then 0 in the text but 0 to 9 inside: "Default
				// 1" loads index 0, "Default 0" loads index 9, and "Default 12" becomes 11 and is
				// refused below.
				b = (n == 0) ? 9 : n - 1;
			}
			else
			{
				b = button;
				// The title bar and the border have no button index of their own, so for them
				// "Default" needs an explicit number.
				if (button == -1)
				{
					if (verbose)
					{
						tarq_msg(ERR, "ReadDecorFace", "need default button number to load");
					}
					return 0;
				}
			}
			if (b < 0 || b >= NUMBER_OF_TITLE_BUTTONS)
			{
				if (verbose)
				{
					tarq_msg(ERR, "ReadDecorFace", "button number out of range: %d", b);
				}
				return 0;
			}
			LoadDefaultButton(df, b);
		}
		else if (has_prefix(word, "Vector") || (strlen(word) <= 2 && isdigit((unsigned char)word[0])))
		{
			int n = 0;
			// A leading number of at most two characters is short for Vector with that many
			// points: "12" followed by points reads like "Vector 12". Larger figures need the
			// word.
			if (isdigit((unsigned char)word[0]))
			{
				n = atoi(word);
			}
			else
			{
				char *r;
				if (face_read_int(s, &n, &r, 0))
				{
					s = r;
				}
				else
				{
					// A refused number such as "12abc" may already have been stored in n; with 0
					// read_vector rejects the face.
					n = 0;
				}
			}
			if (!read_vector(&s, df, n, text, verbose))
			{
				df->style.face_type = SimpleButton;
				return 0;
			}
		}
		else if (has_prefix(word, "Solid"))
		{
			char *colour = nullptr;
			s = GetNextToken(s, &colour);
			if (colour == nullptr)
			{
				if (verbose)
				{
					tarq_msg(ERR, "ReadDecorFace", "no color given for Solid face type: %s", text);
				}
				return 0;
			}
			df->u.back = GetColor(colour);
			free(colour);
			df->style.face_type = SolidButton;
		}
		else if (strlen(word) >= 9 && strncasecmp(word + 1, "Gradient", 8) == 0)
		{
			// The letter in front of "Gradient" selects the gradient type, which is why the test
			// above compares from the second character on.
			if (!read_gradient(&s, word[0], df))
			{
				return 0;
			}
		}
		else if (has_prefix(word, "Pixmap") || has_prefix(word, "TiledPixmap") ||
			has_prefix(word, "StretchedPixmap") || has_prefix(word, "AdjustedPixmap") ||
			has_prefix(word, "ShrunkPixmap"))
		{
			char *file = nullptr;
			s = GetNextToken(s, &file);
			TarqPicture *p = (file != nullptr) ? load_face_picture(file) : nullptr;
			// A missing file name and a picture that cannot be loaded both fail, but only the
			// second is reported.
			if (p == nullptr)
			{
				if (file != nullptr && verbose)
				{
					tarq_msg(ERR, "ReadDecorFace", "couldn't load pixmap %s", file);
				}
				free(file);
				return 0;
			}
			free(file);
			df->u.p = p;
			if (has_prefix(word, "Tiled"))
			{
				df->style.face_type = TiledPixmapButton;
			}
			else if (has_prefix(word, "Stretched"))
			{
				df->style.face_type = StretchedPixmapButton;
			}
			else if (has_prefix(word, "Adjusted"))
			{
				df->style.face_type = AdjustedPixmapButton;
			}
			else if (has_prefix(word, "Shrunk"))
			{
				df->style.face_type = ShrunkPixmapButton;
			}
			else
			{
				df->style.face_type = PixmapButton;
			}
		}
		else if (has_prefix(word, "MultiPixmap"))
		{
			// Only the title bar is divided into parts, so a real button index is refused.
			if (button != -1)
			{
				if (verbose)
				{
					tarq_msg(ERR, "ReadDecorFace", "MultiPixmap is only valid for TitleStyle");
				}
				return 0;
			}
			s = ReadMultiPixmapDecor(s, df);
			if (s == nullptr)
			{
				return 0;
			}
		}
		else if (has_prefix(word, "MiniIcon"))
		{
			df->style.face_type = MiniIconButton;
			df->u.p = nullptr;
		}
		else if (has_prefix(word, "Colorset"))
		{
			int vals[2];
			char *r = s;
			int n = 0;
			while (n < 2 && face_read_int(s, &vals[n], &r, 0))
			{
				s = r;
				n++;
			}
			// A bad second number only costs the alpha, which then is 100: "Colorset 3 40" gives
			// alpha 40 and "Colorset 3 140" gives 100. Here a comma does not end a number, so
			// "Colorset 3," has no usable one.
			if (n >= 1 && UseColorset(vals[0]) >= 0)
			{
				df->u.acs.cs = vals[0];
				df->style.face_type = ColorsetButton;
			}
			else
			{
				// no usable colorset: a face of kind 0 without points draws nothing
				df->style.face_type = DefaultVectorButton;
			}
			df->u.acs.alpha_percent = (n >= 2) ? clamp(vals[1], 0, 100) : 100;
		}
		else
		{
			if (verbose)
			{
				tarq_msg(ERR, "ReadDecorFace", "unknown style %s: %s", word, text);
			}
			return 0;
		}
		// PeekToken moves s, so the position is saved first in order to quote the text that is
		// dropped.
		char *const after = SkipSpaces(s, nullptr, 0);
		char *tok = PeekToken(s, &s);
		if (tok == nullptr || strcmp(tok, "--") != 0)
		{
			// the face is complete: what follows it is not read, and is said to be dropped (a line that
			// meant its last words as button flags or another face would otherwise lose them in silence)
			if (tok != nullptr && verbose)
			{
				tarq_msg(ERR, "ReadDecorFace", "text after the face ignored: %s", after);
			}
			return 1;
		}
	}
	// options
	for (char *tok = PeekToken(s, &s); tok != nullptr; tok = PeekToken(s, &s))
	{
		int negate = 0;
		// The "!" applies to this one option only.
		if (*tok == '!')
		{
			negate = 1;
			tok++;
		}
		// An unknown option is reported and skipped; the remaining ones are still applied and the
		// face counts as read.
		if (!apply_face_option(&df->style, tok, negate) && verbose)
		{
			tarq_msg(ERR, "ReadDecorFace", "unknown button face flag '%s' -- line: %s", tok, text);
		}
	}
	return 1;
}
