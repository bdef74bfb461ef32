// Packets to modules: fixed-word, record and text packet builders, the window configuration packet and the Send*/Broadcast* senders.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bindings.h"
#include "safemalloc.h"
#include "TEvent.h"
#include "TScreen.h"
#include "misc.h"
#include "module_packets.h"
#include "module_delivery.h"
#include "decorations.h"
#include "Colorset.h"

namespace {

// Packets are arrays of unsigned long, and this is the factor between their word counts and byte
// sizes. It is a signed int, so the length arithmetic in make_new_vpacket, where negative lengths
// are codes, stays signed; a bare sizeof would turn it unsigned.
const int WORD = (int)sizeof(unsigned long);

// Room for the header and num words, num being at most 256.
const int FIXED_PACKET_WORDS = TARQ_PACKET_HEADER_SIZE + 256;
// Room for the header and a record body that may just exceed its limit.
const int RECORD_PACKET_BYTES = TARQ_PACKET_HEADER_SIZE * WORD + TARQ_MAX_RECORD_BODY_BYTES + 2 * WORD;

// Hands the same bytes to the running modules one after another; size is in bytes.
void broadcast_bytes(unsigned long *packet, int size)
{
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	// module_list_itr_next has moved past a module's node before it returns the module, and it
	// skips nodes whose module was removed, so a module dropped while this loop runs does not
	// break the walk. A module started meanwhile goes in at the head of the list and is not
	// reached.
	while (tmodule *module = module_list_itr_next(&itr))
	{
		PositiveWrite(module, packet, size);
	}
}

// Fills the four leading words shared by the packet builders. size counts words, not bytes, and
// includes the header itself, so a reader can tell where the packet ends.
void write_header(unsigned long *packet, unsigned long event_type, unsigned long size)
{
	packet[0] = START_FLAG;
	packet[1] = event_type;
	packet[2] = size;
	packet[3] = tev_get_evtime();
}

} // namespace

// Builds a packet of plain words in the caller's array, which needs room for the header and up to
// 256 words. Each datum is pulled as an unsigned long, so callers must pass arguments of that
// width; an int passed through the variadic list would be read wrongly.
unsigned long *make_vpacket(unsigned long *body, unsigned long event_type, unsigned long num, va_list ap)
{
	// Clamped before the header is written, so the size word agrees with what is copied and the
	// callers' fixed arrays cannot overrun. With num 300, the first 256 values go out and the rest
	// are ignored.
	if (num > 256)
	{
		num = 256;
	}
	write_header(body, event_type, num + TARQ_PACKET_HEADER_SIZE);
	for (unsigned long i = 0; i < num; i++)
	{
		body[TARQ_PACKET_HEADER_SIZE + i] = va_arg(ap, unsigned long);
	}
	return body;
}

// Builds a packet from num pairs of a long length and a pointer. A positive length copies that
// many raw bytes; zero or a negative length is a code for an integer that is widened to one full
// word. The body must be aligned for unsigned long and hold RECORD_PACKET_BYTES. The result is the
// packet size in bytes, while the size word in the header counts words.
int make_new_vpacket(unsigned char *body, unsigned long event_type, unsigned long num, va_list ap)
{
	unsigned long *header = (unsigned long *)body;
	unsigned char *out = body + TARQ_PACKET_HEADER_SIZE * WORD;
	long body_len = 0;
	// The size is not known until the records are laid out, so 0 stands in here and header[2] is
	// set at the end.
	write_header(header, event_type, 0);
	for (unsigned long i = 0; i < num; i++)
	{
		long arglen = va_arg(ap, long);
		void *arg = va_arg(ap, void *);
		// A coded integer takes a full word whatever its source width: with 8-byte words, a -4
		// record adds 8 bytes to the body, while a raw record of length 2 adds just 2.
		long next_len = body_len + (arglen > 0 ? arglen : WORD);
		// Checked before anything is copied, so the body never grows beyond
		// TARQ_MAX_RECORD_BODY_BYTES.
		if (next_len > TARQ_MAX_RECORD_BODY_BYTES)
		{
			tarq_msg(ERR, "make_new_vpacket", "packet too long %ld %ld", next_len,
				(long)TARQ_MAX_RECORD_BODY_BYTES + 1);
			// Only the loop ends: the records already copied are kept, the one that did not fit
			// and those after it are left out, and the header is still completed to match the
			// shorter body.
			break;
		}
		if (arglen > 0)
		{
			memcpy(out + body_len, arg, (size_t)arglen);
		}
		else
		{
			unsigned long word;
			switch (arglen)
			{
			case 0:
			case -4:
				// The cast through long extends the sign, so an int32_t of -1 arrives as a word
				// with every bit set and reads back as -1 from a long. Length 0 is handled like
				// -4.
				word = (unsigned long)(long)*(int32_t *)arg;
				break;
			case -8:
				word = *(unsigned long *)arg;
				break;
			case -2:
				word = (unsigned long)(long)*(int16_t *)arg;
				break;
			default:
				tarq_msg(ERR, "make_new_vpacket", "can not handle arglen %ld", arglen);
				// An unknown code such as -3 gives no way to tell how many bytes arg points to, so
				// the process stops here. A new code needs its own case above.
				abort();
			}
			// Copied with memcpy because a preceding raw record of, say, 2 bytes can leave the
			// output position unaligned for a word.
			memcpy(out + body_len, &word, (size_t)WORD);
		}
		body_len = next_len;
	}
	// Rounds the body up to whole words. With 8-byte words, a body of 10 bytes gives (10 + 7) / 8
	// = 2 words, and the memset below clears the 6 bytes left over, so no stale stack contents
	// reach a module. The padding is always less than one word, which the spare room in
	// RECORD_PACKET_BYTES covers.
	long words = (body_len + WORD - 1) / WORD;
	memset(out + body_len, 0, (size_t)(words * WORD - body_len));
	header[2] = (unsigned long)(TARQ_PACKET_HEADER_SIZE + words);
	return (int)((TARQ_PACKET_HEADER_SIZE + words) * WORD);
}

// Builds a packet of num words followed by text, in memory that the caller must free. len receives
// the size in words, so senders multiply it by WORD. The variadic arguments must be unsigned long,
// and name must not be NULL because its length is taken at once.
unsigned long *make_named_packet(int *len, unsigned long event_type, const char *name, int num, ...)
{
	size_t text_len = strlen(name);
	// The extra word guarantees room for the terminating NUL even when the text fills its words
	// exactly. With 8-byte words, 7 characters need 7 / 8 + 1 = 1 word, and 8 characters need 8 /
	// 8 + 1 = 2 words.
	long total = TARQ_PACKET_HEADER_SIZE + num + (long)(text_len / WORD) + 1;
	if (total > TARQ_MAX_PACKET_SIZE)
	{
		// An overlong text is cut rather than refused: the packet gets the maximum size, and the
		// text keeps what is left after the header and the num words, less one byte for the NUL.
		// num must therefore leave at least one word free.
		total = TARQ_MAX_PACKET_SIZE;
		text_len = (size_t)((TARQ_MAX_PACKET_SIZE - TARQ_PACKET_HEADER_SIZE - num) * WORD - 1);
	}
	unsigned long *body = (unsigned long *)safemalloc((int)(total * WORD));
	write_header(body, event_type, (unsigned long)total);
	va_list ap;
	va_start(ap, num);
	for (int i = 0; i < num; i++)
	{
		body[TARQ_PACKET_HEADER_SIZE + i] = va_arg(ap, unsigned long);
	}
	va_end(ap);
	// Every byte after the text is zero, so the text is NUL-terminated.
	char *text = (char *)&body[TARQ_PACKET_HEADER_SIZE + num];
	// Clearing the whole text area before the copy supplies both the NUL and the padding, so
	// memcpy needs to copy only the characters themselves.
	size_t room = (size_t)((total - TARQ_PACKET_HEADER_SIZE - num) * WORD);
	memset(text, 0, room);
	memcpy(text, name, text_len);
	*len = (int)total;
	return body;
}

// Sends num_datum words to one module. The packet is built on the stack and is gone once this
// returns, so the bytes have to be written or copied during PositiveWrite.
void SendPacket(tmodule *module, unsigned long event_type, unsigned long num_datum, ...)
{
	unsigned long body[FIXED_PACKET_WORDS];
	va_list ap;
	va_start(ap, num_datum);
	make_vpacket(body, event_type, num_datum, ap);
	va_end(ap);
	// The byte size comes from the header word and not from num_datum, because make_vpacket may
	// have clamped the count.
	PositiveWrite(module, body, (int)(body[2] * WORD));
}

void BroadcastPacket(unsigned long event_type, unsigned long num_datum, ...)
{
	unsigned long body[FIXED_PACKET_WORDS];
	va_list ap;
	va_start(ap, num_datum);
	make_vpacket(body, event_type, num_datum, ap);
	va_end(ap);
	// As in SendPacket, the size is taken from the header, which holds the clamped count. The
	// packet is built once, so every module receives the same timestamp.
	broadcast_bytes(body, (int)(body[2] * WORD));
}

// Sends a packet of length and pointer pairs to one module. The pointers are read while the packet
// is being built, so they need to stay valid only for the duration of this call.
void SendNewPacket(tmodule *module, unsigned long event_type, unsigned long num_datum, ...)
{
	// A byte array has no alignment of its own beyond one byte; alignas is needed because the
	// header is written, and the packet handed on, through an unsigned long pointer.
	alignas(unsigned long) unsigned char body[RECORD_PACKET_BYTES];
	va_list ap;
	va_start(ap, num_datum);
	int size = make_new_vpacket(body, event_type, num_datum, ap);
	va_end(ap);
	PositiveWrite(module, (unsigned long *)body, size);
}

void BroadcastNewPacket(unsigned long event_type, unsigned long num_datum, ...)
{
	alignas(unsigned long) unsigned char body[RECORD_PACKET_BYTES];
	va_list ap;
	va_start(ap, num_datum);
	int size = make_new_vpacket(body, event_type, num_datum, ap);
	va_end(ap);
	// size is already in bytes here, unlike the word count that make_named_packet reports, so it
	// is not multiplied by WORD.
	broadcast_bytes((unsigned long *)body, size);
}

// Sends three words and a text to one module. A NULL name means that nothing is sent, so callers
// can pass an optional string straight through; an empty string still produces a packet, with one
// zero word as its text.
void SendName(tmodule *module, unsigned long event_type, unsigned long data1, unsigned long data2,
	unsigned long data3, const char *name)
{
	if (name == nullptr)
	{
		return;
	}
	int len;
	unsigned long *body = make_named_packet(&len, event_type, name, 3, data1, data2, data3);
	PositiveWrite(module, body, len * WORD);
	// The buffer belongs to this function and is released right after the write, so PositiveWrite
	// must not hold on to the pointer.
	free(body);
}

// Builds the packet once and shares it among the modules, unlike send_name_to_all, which builds
// one for each. A NULL name sends nothing.
void BroadcastName(unsigned long event_type, unsigned long data1, unsigned long data2, unsigned long data3,
	const char *name)
{
	if (name == nullptr)
	{
		return;
	}
	int len;
	unsigned long *body = make_named_packet(&len, event_type, name, 3, data1, data2, data3);
	broadcast_bytes(body, len * WORD);
	free(body);
}

// Sends the names of a window, of its icon, or both. Each group has two packets, the plain name
// first and then the visible one. A name that is NULL is skipped by BroadcastName without holding
// back the others.
void BroadcastWindowIconNames(TarqWindow *fw, Bool window, Bool icon)
{
	unsigned long client = fw->wins.client;
	unsigned long frame = fw->wins.frame;
	// The address of the window record serves as its identifier in packets; fill_config_items
	// sends the same value, so a module can match names with configurations.
	unsigned long id = (unsigned long)fw;
	if (window)
	{
		BroadcastName(M_WINDOW_NAME, client, frame, id, fw->name.name);
		BroadcastName(M_VISIBLE_NAME, client, frame, id, fw->visible_name);
	}
	if (icon)
	{
		BroadcastName(M_ICON_NAME, client, frame, id, fw->icon_name.name);
		BroadcastName(MX_VISIBLE_ICON_NAME, client, frame, id, fw->visible_icon_name);
	}
}

namespace {

// Puts nine words before the text: the three data words, then width, height, depth, pixmap, mask
// and alpha. The caller frees the result.
unsigned long *make_picture_packet(int *len, unsigned long event_type, unsigned long data1, unsigned long data2,
	unsigned long data3, TarqPicture *picture, const char *name)
{
	// Held as unsigned long because make_named_packet pulls its variadic arguments at that width;
	// passing the picture's members directly could hand over a narrower type. The zeros are what
	// modules receive when there is no picture, so the text starts at the same place either way.
	unsigned long width = 0;
	unsigned long height = 0;
	unsigned long depth = 0;
	unsigned long pixmap = 0;
	unsigned long mask = 0;
	unsigned long alpha = 0;
	if (picture != nullptr)
	{
		width = picture->width;
		height = picture->height;
		depth = picture->depth;
		pixmap = picture->picture;
		mask = picture->mask;
		alpha = picture->alpha;
	}
	return make_named_packet(
		len, event_type, name, 9, data1, data2, data3, width, height, depth, pixmap, mask, alpha);
}

} // namespace

void SendTarqPicture(tmodule *module, unsigned long event_type, unsigned long data1, unsigned long data2,
	unsigned long data3, TarqPicture *picture, const char *name)
{
	// Only mini icon packets go out through this function; another event type, or a missing name,
	// returns without sending.
	if (event_type != M_MINI_ICON || name == nullptr)
	{
		return;
	}
	int len;
	unsigned long *body = make_picture_packet(&len, event_type, data1, data2, data3, picture, name);
	PositiveWrite(module, body, len * WORD);
	free(body);
}

// Sends one picture packet to all running modules, whatever the event type. picture may be NULL
// and then travels as six zero words, but name must be a valid string.
void BroadcastTarqPicture(unsigned long event_type, unsigned long data1, unsigned long data2, unsigned long data3,
	TarqPicture *picture, const char *name)
{
	int len;
	unsigned long *body = make_picture_packet(&len, event_type, data1, data2, data3, picture, name);
	broadcast_bytes(body, len * WORD);
	free(body);
}

namespace {

// SendName to every module in turn.
void send_name_to_all(unsigned long event_type, unsigned long data1, unsigned long data2, unsigned long data3,
	const char *name)
{
	// Each module gets a packet built afresh by SendName, so the event time is read again for each
	// one. A NULL name makes every SendName return early, and nothing is sent.
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		SendName(module, event_type, data1, data2, data3, name);
	}
}

} // namespace

void BroadcastColorset(int n)
{
	// DumpColorset runs once, before the loop over the modules, so its text must stay valid until
	// the last module has been served.
	send_name_to_all(M_CONFIG_INFO, 0, 0, 0, DumpColorset(n, colorset_get(n)));
}

void BroadcastPropertyChange(long argument, long data1, long data2, const char *string)
{
	// The casts keep the bit patterns: a data value of -1 arrives as a word with all bits set,
	// which a module can read back as a signed long.
	send_name_to_all(MX_PROPERTY_CHANGE, (unsigned long)argument, (unsigned long)data1, (unsigned long)data2,
		string);
}

void BroadcastConfigInfoString(const char *string)
{
	// Configuration lines carry no window data, so the three words before the text are zero.
	send_name_to_all(M_CONFIG_INFO, 0, 0, 0, string);
}

void broadcast_xinerama_state(void)
{
	BroadcastConfigInfoString(TScreenGetConfiguration());
}

void broadcast_ignore_modifiers(void)
{
	char msg[64];
	// The fixed part is 16 characters and a 32-bit int prints in at most 11, so the line and its
	// NUL fit in 64 bytes.
	snprintf(msg, sizeof(msg), "IgnoreModifiers %d", GetUnusedModifiers());
	BroadcastConfigInfoString(msg);
}

// ---------------------------------------------------------------------------
// The window configuration packet.

namespace {

// Reads one flag. A bit-field has no address and no pointer to member, so a function is the way to
// refer to one from a table.
typedef uint32_t (*flag_getter_t)(const window_flags *f);

// Pairs a flag's place in the packet with the function that reads it from the window's flags.
struct flag_row
{
	cwf_field field;
	flag_getter_t get;
};

// Makes a row from a packet field and a member path, which may be nested, as in common.s.is_fixed.
// The lambda captures nothing, so it converts to a plain function pointer. The cast keeps the
// member's whole value, which matters for fields wider than one bit.
#define FLAG_ROW(field, member) {field, [](const window_flags *f) -> uint32_t { return (uint32_t)(f->member); }}

// Every field of the flag block with the word and mask it travels in.
const flag_row window_flag_rows[] = {
	FLAG_ROW(CWF_IS_STICKY_ACROSS_PAGES, common.is_sticky_across_pages),
	FLAG_ROW(CWF_IS_STICKY_ACROSS_DESKS, common.is_sticky_across_desks),
	FLAG_ROW(CWF_HAS_ICON_FONT, common.has_icon_font),
	FLAG_ROW(CWF_HAS_NO_BORDER, common.has_no_border),
	FLAG_ROW(CWF_HAS_WINDOW_FONT, common.has_window_font),
	FLAG_ROW(CWF_TITLE_DIR, common.title_dir),
	FLAG_ROW(CWF_USER_STATES, common.user_states),
	FLAG_ROW(CWF_DO_CIRCULATE_SKIP, common.s.do_circulate_skip),
	FLAG_ROW(CWF_DO_CIRCULATE_SKIP_ICON, common.s.do_circulate_skip_icon),
	FLAG_ROW(CWF_DO_CIRCULATE_SKIP_SHADED, common.s.do_circulate_skip_shaded),
	FLAG_ROW(CWF_DO_EWMH_DONATE_ICON, common.s.do_ewmh_donate_icon),
	FLAG_ROW(CWF_DO_EWMH_DONATE_MINI_ICON, common.s.do_ewmh_donate_mini_icon),
	FLAG_ROW(CWF_DO_EWMH_IGNORE_STATE_HINTS, common.s.do_ewmh_ignore_state_hints),
	FLAG_ROW(CWF_DO_EWMH_IGNORE_STRUT_HINTS, common.s.do_ewmh_ignore_strut_hints),
	FLAG_ROW(CWF_DO_EWMH_MINI_ICON_OVERRIDE, common.s.do_ewmh_mini_icon_override),
	FLAG_ROW(CWF_DO_EWMH_USE_STACKING_HINTS, common.s.do_ewmh_use_stacking_hints),
	FLAG_ROW(CWF_DO_EWMH_IGNORE_WINDOW_TYPE, common.s.do_ewmh_ignore_window_type),
	FLAG_ROW(CWF_DO_ICONIFY_WINDOW_GROUPS, common.s.do_iconify_window_groups),
	FLAG_ROW(CWF_DO_IGNORE_GNOME_HINTS, common.s.do_ignore_gnome_hints),
	FLAG_ROW(CWF_DO_IGNORE_ICON_BOXES, common.s.do_ignore_icon_boxes),
	FLAG_ROW(CWF_DO_IGNORE_RESTACK, common.s.do_ignore_restack),
	FLAG_ROW(CWF_DO_USE_WINDOW_GROUP_HINT, common.s.do_use_window_group_hint),
	FLAG_ROW(CWF_DO_LOWER_TRANSIENT, common.s.do_lower_transient),
	FLAG_ROW(CWF_DO_NOT_SHOW_ON_MAP, common.s.do_not_show_on_map),
	FLAG_ROW(CWF_DO_RAISE_TRANSIENT, common.s.do_raise_transient),
	FLAG_ROW(CWF_DO_RESIZE_OPAQUE, common.s.do_resize_opaque),
	FLAG_ROW(CWF_DO_SHRINK_WINDOWSHADE, common.s.do_shrink_windowshade),
	FLAG_ROW(CWF_DO_STACK_TRANSIENT_PARENT, common.s.do_stack_transient_parent),
	FLAG_ROW(CWF_DO_WINDOW_LIST_SKIP, common.s.do_window_list_skip),
	FLAG_ROW(CWF_EWMH_MAXIMIZE_MODE, common.s.ewmh_maximize_mode),
	FLAG_ROW(CWF_HAS_DEPRESSABLE_BORDER, common.s.has_depressable_border),
	FLAG_ROW(CWF_HAS_MWM_BORDER, common.s.has_mwm_border),
	FLAG_ROW(CWF_HAS_MWM_BUTTONS, common.s.has_mwm_buttons),
	FLAG_ROW(CWF_HAS_MWM_OVERRIDE, common.s.has_mwm_override),
	FLAG_ROW(CWF_HAS_NO_ICON_TITLE, common.s.has_no_icon_title),
	FLAG_ROW(CWF_HAS_OVERRIDE_SIZE, common.s.has_override_size),
	FLAG_ROW(CWF_HAS_STIPPLED_TITLE, common.s.has_stippled_title),
	FLAG_ROW(CWF_HAS_STIPPLED_ICON_TITLE, common.s.has_stippled_icon_title),
	FLAG_ROW(CWF_HAS_NO_STICKY_STIPPLED_TITLE, common.s.has_no_sticky_stippled_title),
	FLAG_ROW(CWF_HAS_NO_STICKY_STIPPLED_ICON_TITLE, common.s.has_no_sticky_stippled_icon_title),
	FLAG_ROW(CWF_ICON_OVERRIDE, common.s.icon_override),
	FLAG_ROW(CWF_IS_BOTTOM_TITLE_ROTATED, common.s.is_bottom_title_rotated),
	FLAG_ROW(CWF_IS_FIXED, common.s.is_fixed),
	FLAG_ROW(CWF_IS_FIXED_PPOS, common.s.is_fixed_ppos),
	FLAG_ROW(CWF_IS_UNICONIFIABLE, common.s.is_uniconifiable),
	FLAG_ROW(CWF_IS_UNMAXIMIZABLE, common.s.is_unmaximizable),
	FLAG_ROW(CWF_IS_UNCLOSABLE, common.s.is_unclosable),
	FLAG_ROW(CWF_IS_MAXIMIZE_FIXED_SIZE_DISALLOWED, common.s.is_maximize_fixed_size_disallowed),
	FLAG_ROW(CWF_IS_ICON_STICKY_ACROSS_PAGES, common.s.is_icon_sticky_across_pages),
	FLAG_ROW(CWF_IS_ICON_STICKY_ACROSS_DESKS, common.s.is_icon_sticky_across_desks),
	FLAG_ROW(CWF_IS_ICON_SUPPRESSED, common.s.is_icon_suppressed),
	FLAG_ROW(CWF_IS_LEFT_TITLE_ROTATED_CW, common.s.is_left_title_rotated_cw),
	FLAG_ROW(CWF_IS_LENIENT, common.s.is_lenient),
	FLAG_ROW(CWF_IS_SIZE_FIXED, common.s.is_size_fixed),
	FLAG_ROW(CWF_IS_PSIZE_FIXED, common.s.is_psize_fixed),
	FLAG_ROW(CWF_IS_RIGHT_TITLE_ROTATED_CW, common.s.is_right_title_rotated_cw),
	FLAG_ROW(CWF_IS_TOP_TITLE_ROTATED, common.s.is_top_title_rotated),
	FLAG_ROW(CWF_USE_ICON_POSITION_HINT, common.s.use_icon_position_hint),
	FLAG_ROW(CWF_USE_INDEXED_WINDOW_NAME, common.s.use_indexed_window_name),
	FLAG_ROW(CWF_USE_INDEXED_ICON_NAME, common.s.use_indexed_icon_name),
	FLAG_ROW(CWF_WINDOWSHADE_LAZINESS, common.s.windowshade_laziness),
	FLAG_ROW(CWF_USE_TITLE_DECOR_ROTATION, common.s.use_title_decor_rotation),
	FLAG_ROW(CWF_FP_DO_RAISE_FOCUSED_CLICK_CLIENT, common.s.focus_policy.do_raise_focused_click.client),
	FLAG_ROW(CWF_FP_DO_RAISE_FOCUSED_CLICK_DECOR, common.s.focus_policy.do_raise_focused_click.decor),
	FLAG_ROW(CWF_FP_DO_RAISE_FOCUSED_CLICK_ICON, common.s.focus_policy.do_raise_focused_click.icon),
	FLAG_ROW(CWF_FP_DO_RAISE_UNFOCUSED_CLICK_CLIENT, common.s.focus_policy.do_raise_unfocused_click.client),
	FLAG_ROW(CWF_FP_DO_RAISE_UNFOCUSED_CLICK_DECOR, common.s.focus_policy.do_raise_unfocused_click.decor),
	FLAG_ROW(CWF_FP_DO_RAISE_UNFOCUSED_CLICK_ICON, common.s.focus_policy.do_raise_unfocused_click.icon),
	FLAG_ROW(CWF_FP_DO_FOCUS_CLICK_CLIENT, common.s.focus_policy.do_focus_click.client),
	FLAG_ROW(CWF_FP_DO_FOCUS_CLICK_DECOR, common.s.focus_policy.do_focus_click.decor),
	FLAG_ROW(CWF_FP_DO_FOCUS_CLICK_ICON, common.s.focus_policy.do_focus_click.icon),
	FLAG_ROW(CWF_FP_DO_FOCUS_ENTER, common.s.focus_policy.do_focus_enter),
	FLAG_ROW(CWF_FP_DO_UNFOCUS_LEAVE, common.s.focus_policy.do_unfocus_leave),
	FLAG_ROW(CWF_FP_DO_FOCUS_BY_PROGRAM, common.s.focus_policy.do_focus_by_program),
	FLAG_ROW(CWF_FP_DO_FOCUS_BY_FUNCTION, common.s.focus_policy.do_focus_by_function),
	FLAG_ROW(CWF_FP_DO_WARP_POINTER_ON_FOCUS_FUNC, common.s.focus_policy.do_warp_pointer_on_focus_func),
	FLAG_ROW(CWF_FP_IS_LENIENT, common.s.focus_policy.is_lenient),
	FLAG_ROW(CWF_FP_USE_MOUSE_BUTTONS, common.s.focus_policy.use_mouse_buttons),
	FLAG_ROW(CWF_FP_USE_MODIFIERS, common.s.focus_policy.use_modifiers),
	FLAG_ROW(CWF_FP_DO_PASS_FOCUS_CLICK, common.s.focus_policy.do_pass_focus_click),
	FLAG_ROW(CWF_FP_DO_PASS_RAISE_CLICK, common.s.focus_policy.do_pass_raise_click),
	FLAG_ROW(CWF_FP_DO_IGNORE_FOCUS_CLICK_MOTION, common.s.focus_policy.do_ignore_focus_click_motion),
	FLAG_ROW(CWF_FP_DO_IGNORE_RAISE_CLICK_MOTION, common.s.focus_policy.do_ignore_raise_click_motion),
	FLAG_ROW(CWF_FP_DO_ALLOW_FUNC_FOCUS_CLICK, common.s.focus_policy.do_allow_func_focus_click),
	FLAG_ROW(CWF_FP_DO_ALLOW_FUNC_RAISE_CLICK, common.s.focus_policy.do_allow_func_raise_click),
	FLAG_ROW(CWF_FP_DO_OPEN_GRABS_FOCUS, common.s.focus_policy.do_open_grabs_focus),
	FLAG_ROW(CWF_FP_DO_OPEN_GRABS_FOCUS_TRANSIENT, common.s.focus_policy.do_open_grabs_focus_transient),
	FLAG_ROW(CWF_FP_DO_OVERRIDE_GRAB_FOCUS, common.s.focus_policy.do_override_grab_focus),
	FLAG_ROW(CWF_FP_DO_CLOSE_RELEASES_FOCUS, common.s.focus_policy.do_close_releases_focus),
	FLAG_ROW(CWF_FP_DO_CLOSE_RELEASES_FOCUS_TRANSIENT, common.s.focus_policy.do_close_releases_focus_transient),
	FLAG_ROW(CWF_FP_DO_OVERRIDE_RELEASE_FOCUS, common.s.focus_policy.do_override_release_focus),
	FLAG_ROW(CWF_FP_DO_SORT_WINDOWLIST_BY, common.s.focus_policy.do_sort_windowlist_by),
	FLAG_ROW(CWF_CR_MOTION_METHOD, cr_motion_method),
	FLAG_ROW(CWF_WAS_CR_MOTION_METHOD_DETECTED, was_cr_motion_method_detected),
	FLAG_ROW(CWF_DOES_WM_DELETE_WINDOW, does_wm_delete_window),
	FLAG_ROW(CWF_DOES_WM_TAKE_FOCUS, does_wm_take_focus),
	FLAG_ROW(CWF_DO_FORCE_NEXT_CR, do_force_next_cr),
	FLAG_ROW(CWF_DO_FORCE_NEXT_PN, do_force_next_pn),
	FLAG_ROW(CWF_DO_ICONIFY_AFTER_MAP, do_iconify_after_map),
	FLAG_ROW(CWF_DO_DISABLE_CONSTRAIN_SIZE_FULLSCREEN, do_disable_constrain_size_fullscreen),
	FLAG_ROW(CWF_DO_REUSE_DESTROYED, do_reuse_destroyed),
	FLAG_ROW(CWF_HAS_HANDLES, has_handles),
	FLAG_ROW(CWF_HAS_ICON_CHANGED, has_icon_changed),
	FLAG_ROW(CWF_HAS_TITLE, has_title),
	FLAG_ROW(CWF_HAS_NEW_WM_NORMAL_HINTS, has_new_wm_normal_hints),
	FLAG_ROW(CWF_IS_DECOR_CHANGED, is_decor_changed),
	FLAG_ROW(CWF_IS_ICONIFY_PENDING, is_iconify_pending),
	FLAG_ROW(CWF_IS_FOCUSED_ON_OTHER_DESK, is_focused_on_other_desk),
	FLAG_ROW(CWF_IS_FOCUS_CHANGE_BROADCAST_PENDING, is_focus_change_broadcast_pending),
	FLAG_ROW(CWF_IS_FULLY_VISIBLE, is_fully_visible),
	FLAG_ROW(CWF_IS_ICONIFIED, is_iconified),
	FLAG_ROW(CWF_IS_ICONIFIED_BY_PARENT, is_iconified_by_parent),
	FLAG_ROW(CWF_IS_ICON_ENTERED, is_icon_entered),
	FLAG_ROW(CWF_IS_ICON_FONT_LOADED, is_icon_font_loaded),
	FLAG_ROW(CWF_IS_ICON_MOVED, is_icon_moved),
	FLAG_ROW(CWF_IS_ICON_OURS, is_icon_ours),
	FLAG_ROW(CWF_IS_ICON_SHAPED, is_icon_shaped),
	FLAG_ROW(CWF_IS_ICON_UNMAPPED, is_icon_unmapped),
	FLAG_ROW(CWF_IS_IN_TRANSIENT_SUBTREE, is_in_transient_subtree),
	FLAG_ROW(CWF_IS_MAPPED, is_mapped),
	FLAG_ROW(CWF_IS_MAP_PENDING, is_map_pending),
	FLAG_ROW(CWF_IS_MAXIMIZED, is_maximized),
	FLAG_ROW(CWF_IS_NAME_CHANGED, is_name_changed),
	FLAG_ROW(CWF_IS_PARTIALLY_VISIBLE, is_partially_visible),
	FLAG_ROW(CWF_IS_PIXMAP_OURS, is_pixmap_ours),
	FLAG_ROW(CWF_IS_PLACED_BY_TARQ, is_placed_by_tarq),
	FLAG_ROW(CWF_IS_SCHEDULED_FOR_DESTROY, is_scheduled_for_destroy),
	FLAG_ROW(CWF_IS_SCHEDULED_FOR_RAISE, is_scheduled_for_raise),
	FLAG_ROW(CWF_IS_SIZE_INC_SET, is_size_inc_set),
	FLAG_ROW(CWF_IS_STYLE_DELETED, is_style_deleted),
	FLAG_ROW(CWF_IS_TEAR_OFF_MENU, is_tear_off_menu),
	FLAG_ROW(CWF_IS_TRANSIENT, is_transient),
	FLAG_ROW(CWF_IS_WINDOW_DRAWN_ONCE, is_window_drawn_once),
	FLAG_ROW(CWF_IS_VIEWPORT_MOVED, is_viewport_moved),
	FLAG_ROW(CWF_IS_WINDOW_BEING_MOVED_OPAQUE, is_window_being_moved_opaque),
	FLAG_ROW(CWF_IS_WINDOW_FONT_LOADED, is_window_font_loaded),
	FLAG_ROW(CWF_IS_WINDOW_SHADED, is_window_shaded),
	FLAG_ROW(CWF_USED_TITLE_DIR_FOR_SHADING, used_title_dir_for_shading),
	FLAG_ROW(CWF_SHADED_DIR, shaded_dir),
	FLAG_ROW(CWF_USING_DEFAULT_ICON_FONT, using_default_icon_font),
	FLAG_ROW(CWF_USING_DEFAULT_WINDOW_FONT, using_default_window_font),
	FLAG_ROW(CWF_WAS_ICON_HINT_PROVIDED, was_icon_hint_provided),
	FLAG_ROW(CWF_WAS_ICON_NAME_PROVIDED, was_icon_name_provided),
	FLAG_ROW(CWF_WAS_NEVER_DRAWN, was_never_drawn),
	FLAG_ROW(CWF_HAS_EWMH_WM_NAME, has_ewmh_wm_name),
	FLAG_ROW(CWF_HAS_EWMH_WM_ICON_NAME, has_ewmh_wm_icon_name),
	FLAG_ROW(CWF_HAS_EWMH_WM_ICON_HINT, has_ewmh_wm_icon_hint),
	FLAG_ROW(CWF_HAS_EWMH_MINI_ICON, has_ewmh_mini_icon),
	FLAG_ROW(CWF_HAS_EWMH_WM_PID, has_ewmh_wm_pid),
	FLAG_ROW(CWF_USE_EWMH_ICON, use_ewmh_icon),
	FLAG_ROW(CWF_IS_EWMH_MODAL, is_ewmh_modal),
	FLAG_ROW(CWF_IS_EWMH_FULLSCREEN, is_ewmh_fullscreen),
	FLAG_ROW(CWF_HAS_EWMH_INIT_FULLSCREEN_STATE, has_ewmh_init_fullscreen_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_HIDDEN_STATE, has_ewmh_init_hidden_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_MAXHORIZ_STATE, has_ewmh_init_maxhoriz_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_MAXVERT_STATE, has_ewmh_init_maxvert_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_MODAL_STATE, has_ewmh_init_modal_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_SHADED_STATE, has_ewmh_init_shaded_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_SKIP_PAGER_STATE, has_ewmh_init_skip_pager_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_SKIP_TASKBAR_STATE, has_ewmh_init_skip_taskbar_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_STICKY_STATE, has_ewmh_init_sticky_state),
	FLAG_ROW(CWF_HAS_EWMH_INIT_WM_DESKTOP, has_ewmh_init_wm_desktop),
};

#undef FLAG_ROW

// The flag block as twelve 32-bit words packed by the masks (never the
// compiler's bit-field layout, which differs between compilers).
void pack_window_flags(uint32_t *words, const window_flags *flags)
{
	// The words come from an uninitialised local in SendConfig and BroadcastConfig; clearing them
	// makes bits that no row covers go out as zero.
	memset(words, 0, CWF_WORDS * sizeof(uint32_t));
	for (const flag_row &row : window_flag_rows)
	{
		cwf_set(words, row.field, row.get(flags));
	}
}

// Translates the action flags into the bits of one packet word. A new action needs a line here as
// well as one in __get_allowed_actions, otherwise modules never see it.
uint32_t pack_allowed_actions(const action_flags *a)
{
	uint32_t w = 0;
	w |= a->is_movable ? CWA_IS_MOVABLE : 0;
	w |= a->is_deletable ? CWA_IS_DELETABLE : 0;
	w |= a->is_destroyable ? CWA_IS_DESTROYABLE : 0;
	w |= a->is_closable ? CWA_IS_CLOSABLE : 0;
	w |= a->is_maximizable ? CWA_IS_MAXIMIZABLE : 0;
	w |= a->is_resizable ? CWA_IS_RESIZABLE : 0;
	w |= a->is_iconifiable ? CWA_IS_ICONIFIABLE : 0;
	return w;
}

// The record items of the configuration packet; the pointers point into
// the window record or into the caller's locals.
struct config_items
{
	unsigned long id;
	uint32_t flags[CWF_WORDS];
	uint32_t actions;
	int16_t title_height;
	int16_t border_width;
	int16_t zero;
};

// Gathers the values that have no ready-made field in the window record, so that the packet
// records can point at them. The structure must outlive the send that uses it.
void fill_config_items(config_items *ci, const TarqWindow *t)
{
	ci->id = (unsigned long)t;
	pack_window_flags(ci->flags, &t->flags);
	// __get_allowed_actions returns a pointer to static storage, so the result is packed at once
	// instead of being kept.
	ci->actions = pack_allowed_actions(__get_allowed_actions(t));
	ci->title_height = t->title_thickness;
	ci->border_width = t->boundary_width;
	ci->zero = 0;
}

// The argument list for the record senders. 33 must equal the number of pairs below, since
// make_new_vpacket pulls exactly that many, and 48 is the twelve 32-bit flag words. Lengths are
// written as long because they are read as long. With 8-byte words, 26 widened values take 208
// bytes, the desktop 8, the four 16-bit items 8, the flags 48 and the actions 4: 276 bytes, padded
// to 280, or 35 words. Order and widths are the layout modules see; the two zero items fill a
// word, so the flags start on a word boundary.
#define CONFIG_ITEMS(t, ci) \
	33, \
	-8L, &(t)->wins.client, \
	-8L, &(t)->wins.frame, \
	-8L, &(ci).id, \
	-4L, &(t)->g.frame.x, \
	-4L, &(t)->g.frame.y, \
	-4L, &(t)->g.frame.width, \
	-4L, &(t)->g.frame.height, \
	-4L, &(t)->Desk, \
	-4L, &(t)->layer, \
	-4L, &(t)->hints.base_width, \
	-4L, &(t)->hints.base_height, \
	-4L, &(t)->hints.width_inc, \
	-4L, &(t)->hints.height_inc, \
	-4L, &(t)->orig_hints.width_inc, \
	-4L, &(t)->orig_hints.height_inc, \
	-4L, &(t)->hints.min_width, \
	-4L, &(t)->hints.min_height, \
	-4L, &(t)->hints.max_width, \
	-4L, &(t)->hints.max_height, \
	-8L, &(t)->wins.icon_title_w, \
	-8L, &(t)->wins.icon_pixmap_w, \
	-4L, &(t)->hints.win_gravity, \
	-8L, &(t)->colors.fore, \
	-8L, &(t)->colors.back, \
	-4L, &(t)->ewmh_hint_layer, \
	8L, &(t)->ewmh_hint_desktop, \
	-4L, &(t)->ewmh_window_type, \
	2L, &(ci).title_height, \
	2L, &(ci).border_width, \
	2L, &(ci).zero, \
	2L, &(ci).zero, \
	48L, (ci).flags, \
	4L, &(ci).actions

} // namespace

void SendConfig(tmodule *module, unsigned long event_type, const TarqWindow *t)
{
	config_items ci;
	fill_config_items(&ci, t);
	// The records point into both t and ci; that is enough because the packet is assembled from
	// them before SendNewPacket returns.
	SendNewPacket(module, event_type, CONFIG_ITEMS(t, ci));
}

void BroadcastConfig(unsigned long event_type, const TarqWindow *t)
{
	config_items ci;
	fill_config_items(&ci, t);
	// The flags and allowed actions are worked out once, and all modules get the same packet.
	BroadcastNewPacket(event_type, CONFIG_ITEMS(t, ci));
}

// Asks is_function_allowed about each of the seven operations and collects the answers. The result
// lives in a single static structure, so the next call, for any window, overwrites it; callers
// must use or copy it before then.
action_flags *__get_allowed_actions(const TarqWindow *fw)
{
	static action_flags act;
	// Drops the const because is_function_allowed is given a non-const window.
	TarqWindow *w = (TarqWindow *)fw;
	// Reducing the answer to 1 or 0 keeps it intact in a narrow field: a true result of 2 stored
	// in one bit would otherwise become 0.
	act.is_movable = is_function_allowed(F_MOVE, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	act.is_deletable = is_function_allowed(F_DELETE, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	act.is_destroyable = is_function_allowed(F_DESTROY, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	act.is_closable = is_function_allowed(F_CLOSE, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	act.is_maximizable = is_function_allowed(F_MAXIMIZE, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	act.is_resizable = is_function_allowed(F_RESIZE, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	act.is_iconifiable = is_function_allowed(F_ICONIFY, nullptr, w, RQORIG_PROGRAM_US, False) ? 1 : 0;
	return &act;
}
