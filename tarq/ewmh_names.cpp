// Window names of the extended hints: _NET_WM_NAME and _NET_WM_ICON_NAME in UTF-8, and the visible names tarq
// publishes back.
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

#include "Tlocale.h"
#include "TlocaleCharset.h"
#include "TlocaleIconv.h"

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
	int size = 0;
	char *utf8 = (char *)ewmh_AtomGetByName(FW_W(fw), atom_name, EWMH_ATOM_LIST_PROPERTY_NOTIFY, &size);
	if (utf8 == nullptr)
	{
		return nullptr;
	}
	TlocaleCharset *fc = name_charset(fw, is_icon_name);
	char *text = TiconvUtf8ToCharset(dpy, fc, utf8, (unsigned)size);
	free(utf8);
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
