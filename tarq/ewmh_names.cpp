// Window names of the extended hints: _NET_WM_NAME and _NET_WM_ICON_NAME in UTF-8, and the visible names tarq
// publishes back.
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "Tlocale.h"
#include "TlocaleCharset.h"
#include "TlocaleIconv.h"
#include "PropertyBatch.h"

#include "add_window.h"
#include "borders.h"
#include "ewmh.h"
#include "ewmh_atoms.h"
#include "icons.h"
#include "module_packets.h"
#include "screen.h"
#include "window_setup.h"

namespace {

// Names are kept to this many bytes.
const size_t MAX_NAME_BYTES = 200;

// The charset names of a window are kept in: that of its title (or icon) font when loaded, else the default.
TlocaleCharset *name_charset(const TarqWindow *fw, bool is_icon_name)
{
	const TlocaleFont *f = is_icon_name ? fw->icon_font : fw->title_font;
	bool is_loaded = is_icon_name ? fw->flags.is_icon_font_loaded : fw->flags.is_window_font_loaded;
	if (is_loaded && f != nullptr)
	{
		return f->str_fc;
	}
	return nullptr;
}

// Cuts text to at most MAX_NAME_BYTES bytes, at the end of the last character that fits whole.
void cut_name(char *text, TlocaleCharset *fc)
{
	size_t len = strlen(text);
	if (len <= MAX_NAME_BYTES)
	{
		return;
	}
	TlocaleCharset *c = TiconvSetupConversion(dpy, fc);
	size_t cut = MAX_NAME_BYTES;
	if (c != nullptr && c->encoding_type == TLC_ENCODING_TYPE_UTF_8)
	{
		// the byte at the cut must start a character
		while (cut > 0 && ((unsigned char)text[cut] & 0xc0) == 0x80)
		{
			cut--;
		}
	}
	else if (MB_CUR_MAX > 1)
	{
		size_t pos = 0;
		mblen(nullptr, 0);
		while (pos < len)
		{
			int n = mblen(text + pos, len - pos);
			size_t step = (n > 0) ? (size_t)n : 1;
			if (pos + step > MAX_NAME_BYTES)
			{
				break;
			}
			pos += step;
		}
		cut = pos;
	}
	text[cut] = '\0';
}

// The 32-bit units of a UTF-8 name's start read: UTF-8 is copied up to a zero byte and cut to whole characters
// of at most MAX_NAME_BYTES bytes, which looks at the byte after them; a character cut by the read is dropped,
// at most 3 bytes.
constexpr long START_UNITS = 64;
static_assert(4 * START_UNITS >= (long)MAX_NAME_BYTES + 4, "the start read holds the cut name and the byte after it");

// Whether a name converted into the charset fc is read only as far as its cut keeps: into another charset than
// UTF-8 a bad sequence anywhere fails the whole conversion.
bool is_start_read(TlocaleCharset *fc)
{
	TlocaleCharset *to = TiconvSetupConversion(dpy, fc);
	return to != nullptr && to->encoding_type == TLC_ENCODING_TYPE_UTF_8;
}

// The start of a UTF-8 name property, enough for converting it to UTF-8 and cutting it, with *size its bytes;
// NULL when it is absent. What counts as absent is what atom_get reads as such: another type or format, an
// empty value or one longer than its bound, whose length the reply tells without the value.
char *read_utf8_start(TarqWindow *fw, const ewmh_atom *a, int *size)
{
	const long units = START_UNITS;
	Atom type = None;
	int format = 0;
	unsigned long n = 0, after = 0;
	unsigned char *value = nullptr;
	if (TGetWindowProperty(dpy, FW_W(fw), a->atom, 0, units, False, a->atom_type, &type, &format, &n, &after,
			&value) != Success)
	{
		return nullptr;
	}
	bool ok = value != nullptr && type == a->atom_type && format == 8 && n >= 1 &&
		n + after <= 4 * (unsigned long)atom_get_limit(a->atom);
	if (!ok)
	{
		if (value != nullptr)
		{
			XFree(value);
		}
		return nullptr;
	}
	*size = (int)n;
	return (char *)value;
}

// The property's text converted into the window's name charset and cut, or NULL when it is absent or cannot be
// converted.
char *read_name(TarqWindow *fw, const char *atom_name, bool is_icon_name)
{
	ewmh_atom *a = get_ewmh_atom_by_name(atom_name, EWMH_ATOM_LIST_PROPERTY_NOTIFY);
	if (a == nullptr || a->atom == None)
	{
		// before the extended hints are set up there is nothing to read
		return nullptr;
	}
	TlocaleCharset *fc = name_charset(fw, is_icon_name);
	int size = 0;
	bool is_start = is_start_read(fc);
	char *utf8 = is_start ? read_utf8_start(fw, a, &size)
						  : (char *)ewmh_AtomGetByName(FW_W(fw), atom_name, EWMH_ATOM_LIST_PROPERTY_NOTIFY, &size);
	if (utf8 == nullptr)
	{
		return nullptr;
	}
	char *text = TiconvUtf8ToCharset(dpy, fc, utf8, (unsigned)size);
	if (is_start)
	{
		XFree(utf8);
	}
	else
	{
		free(utf8);
	}
	if (text != nullptr)
	{
		cut_name(text, fc);
	}
	return text;
}

void publish_visible_name(TarqWindow *fw, const char *text, bool is_icon_name)
{
	if (text == nullptr)
	{
		return;
	}
	char *converted = TiconvCharsetToUtf8(dpy, name_charset(fw, is_icon_name), text, (unsigned)strlen(text));
	if (converted == nullptr)
	{
		return;
	}
	// a UTF-8 name is kept as the client gave it, bad sequences too: what is published is valid UTF-8 only
	char *utf8 = TiconvRepairUtf8(converted, (unsigned)strlen(converted));
	free(converted);
	ewmh_ChangeProperty(FW_W(fw), is_icon_name ? "_NET_WM_ICON_VISIBLE_NAME" : "_NET_WM_VISIBLE_NAME",
		EWMH_ATOM_LIST_TARQ_WIN, (unsigned char *)utf8, (int)strlen(utf8));
	free(utf8);
}

// Reads the window's (or icon's) name property and notes whether the client gives one; true when its text
// differs from the current name and has replaced it (the old one is freed unless this is the window's set-up,
// ev null).
bool take_name(TarqWindow *fw, XEvent *ev, bool is_icon_name)
{
	char *text = read_name(fw, is_icon_name ? "_NET_WM_ICON_NAME" : "_NET_WM_NAME", is_icon_name);
	if (is_icon_name)
	{
		fw->flags.has_ewmh_wm_icon_name = (text != nullptr);
	}
	else
	{
		fw->flags.has_ewmh_wm_name = (text != nullptr);
	}
	if (text == nullptr)
	{
		return false;
	}
	TlocaleNameString *name = is_icon_name ? &fw->icon_name : &fw->name;
	if (name->name != nullptr && strcmp(text, name->name) == 0)
	{
		free(text);
		return false;
	}
	if (ev != nullptr)
	{
		free_window_names(fw, is_icon_name ? False : True, is_icon_name ? True : False);
	}
	name->name = text;
	name->name_list = nullptr;
	return true;
}

} // namespace

long EWMH_NameReadUnits(const TarqWindow *fw, Atom property, bool is_icon_name)
{
	return is_start_read(name_charset(fw, is_icon_name)) ? START_UNITS : atom_get_limit(property);
}

int EWMH_WMName(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)style;
	(void)any;
	if (!take_name(fw, ev, false))
	{
		return 0;
	}
	if (ev == nullptr)
	{
		// the set-up builds the visible name and tells the modules itself
		return 1;
	}
	setup_visible_name(fw, False);
	fw->flags.is_name_changed = 1;
	EWMH_SetVisibleName(fw, False);
	BroadcastWindowIconNames(fw, True, False);
	if (!fw->flags.is_iconified)
	{
		border_draw_decorations(fw, PART_TITLE, fw == Scr.Hilite, True, CLEAR_ALL, nullptr, nullptr);
	}
	if (!fw->flags.was_icon_name_provided)
	{
		// the icon name follows the window name until the client gives one
		fw->icon_name.name = fw->name.name;
		fw->icon_name.name_list = nullptr;
		setup_visible_name(fw, True);
		BroadcastWindowIconNames(fw, False, True);
		EWMH_SetVisibleName(fw, True);
		RedoIconName(fw);
	}
	return 0;
}

int EWMH_WMIconName(TarqWindow *fw, XEvent *ev, window_style *style, unsigned long any)
{
	(void)style;
	(void)any;
	if (!take_name(fw, ev, true))
	{
		return 0;
	}
	fw->flags.was_icon_name_provided = 1;
	if (ev != nullptr)
	{
		setup_visible_name(fw, True);
		EWMH_SetVisibleName(fw, True);
		BroadcastWindowIconNames(fw, False, True);
		RedoIconName(fw);
	}
	return 1;
}

void EWMH_SetVisibleName(TarqWindow *fw, Bool is_icon_name)
{
	const bool uses_ewmh_names = fw->flags.has_ewmh_wm_name || fw->flags.has_ewmh_wm_icon_name;
	if (is_icon_name)
	{
		if (!((fw->icon_name_count != 0 && fw->flags.common.s.use_indexed_icon_name) || uses_ewmh_names))
		{
			ewmh_DeleteProperty(FW_W(fw), "_NET_WM_ICON_VISIBLE_NAME", EWMH_ATOM_LIST_TARQ_WIN);
			return;
		}
		publish_visible_name(fw, fw->visible_icon_name, true);
		return;
	}
	if (!((fw->name_count != 0 && fw->flags.common.s.use_indexed_window_name) || uses_ewmh_names))
	{
		ewmh_DeleteProperty(FW_W(fw), "_NET_WM_VISIBLE_NAME", EWMH_ATOM_LIST_TARQ_WIN);
		return;
	}
	publish_visible_name(fw, fw->visible_name, false);
}
