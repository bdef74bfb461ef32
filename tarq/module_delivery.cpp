// Module server delivery: per-module packet queues, masks, synchronous waits, ModuleSynchronous, KillModule, dropping and freeing modules.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "safemalloc.h"
#include "Bindings.h"
#include "Grab.h"
#include "Parse.h"
#include "Strings.h"
#include "wild.h"
#include "tarqsys.h"
#include "TEvent.h"
#include "misc.h"
#include "events.h"
#include "module_list.h"
#include "client_lists.h"
#include "module_delivery.h"
#include "module_commands.h"
#include "bindings.h"

int moduleTimeout = 30;
long long moduleQueueLimit = 4LL << 20;

namespace {

// The event loop's time spent handling X events, not waiting: milliseconds of the stretches that have ended,
// and the start of the current one (-1 while the loop waits or serves only its descriptors).
long long busy_ms_ended = 0;
long long busy_since_ms = -1;

// A clock that stands still while the event loop is busy with X events. A module's write stall is measured on
// it: while tarq works through a backlog, the module's lag is tarq's doing (its packets pile up, the server it
// asks is busy with tarq's requests), so only the queue limit may drop it then.
long long stall_clock_ms(void)
{
	long long now = module_clock_ms();
	long long busy = busy_ms_ended + (busy_since_ms >= 0 ? now - busy_since_ms : 0);
	return now - busy;
}

// Packets that only tell a window's state: one that still waits unwritten says nothing once a later one of the
// same type about the same window is queued, so the later one takes its place. A client that moves or renames
// a window without pause then costs a slow module one packet of each kind per window, not one per change.
const unsigned long state_packet_types[] = {
	M_CONFIGURE_WINDOW, M_WINDOW_NAME, M_VISIBLE_NAME, M_ICON_NAME, MX_VISIBLE_ICON_NAME};
const int STATE_PACKET_TYPES = (int)(sizeof(state_packet_types) / sizeof(state_packet_types[0]));
// Words 4 to 6 of a window packet: the client window, the frame and the window record's identity.
const int WINDOW_PACKET_WORDS = TARQ_PACKET_HEADER_SIZE + 3;

int state_packet_slot(unsigned long type)
{
	for (int i = 0; i < STATE_PACKET_TYPES; i++)
	{
		if (state_packet_types[i] == type)
		{
			return i;
		}
	}
	return -1;
}

} // namespace

// By window identity: the queue records of its state packets that wait unreplaced (any other packet about the
// window, iconified, raised, focused ..., ends the replacing: nothing moves across it), and, while its
// M_ADD_WINDOW still waits unwritten, every record about it since then. A window destroyed before the module
// has read a word about it is never told: its packets all go.
struct window_packets
{
	std::array<tqueue_record *, STATE_PACKET_TYPES> state{};
	std::vector<tqueue_record *> since_add;
};

struct module_packet_index
{
	std::unordered_map<unsigned long, window_packets> windows;
};

void module_packet_index_free(tmodule *module)
{
	delete module->xpacketIndex;
	module->xpacketIndex = nullptr;
}

namespace {

bool is_in_mask(const msg_masks_t *mask, unsigned long type)
{
	if (type < 0x80000000UL)
	{
		return (type & mask->m1) != 0;
	}
	return (type & MAX_MSG_MASK & mask->m2) != 0;
}

bool module_is_running(tmodule *module)
{
	for (tmodule_store *node = module_list; node != nullptr; node = node->next)
	{
		if (node->module == module)
		{
			return true;
		}
	}
	return false;
}

void destroy_queue_object(void *object)
{
	free(object);
}

// Number of module_hold objects alive.
int hold_count = 0;

bool is_queue_empty(tmodule *module)
{
	void *obj;
	return !tqueue_get_first(&module->xpipeQueue, &obj);
}

// Waits until fd is ready for reading (or writing) for at most moduleTimeout
// seconds, repeating the wait after interruptions unless the program is to end.
int wait_for_fd(int fd, bool for_write, bool *is_ready)
{
	int rc;
	fd_set set;
	do
	{
		struct timeval tv;
		tv.tv_sec = moduleTimeout;
		tv.tv_usec = 0;
		FD_ZERO(&set);
		FD_SET(fd, &set);
		rc = tarqSelect(fd + 1, for_write ? nullptr : &set, for_write ? &set : nullptr, nullptr, &tv);
	} while (rc < 0 && errno == EINTR && !isTerminated);
	*is_ready = (rc > 0 && FD_ISSET(fd, &set));
	return rc;
}

} // namespace

void msg_mask_set(msg_masks_t *msg_mask, unsigned long m1, unsigned long m2)
{
	msg_mask->m1 = m1;
	msg_mask->m2 = m2;
}

void set_message_mask(msg_masks_t *mask, unsigned long msg)
{
	if (msg < 0x80000000UL)
	{
		mask->m1 = msg;
	}
	else
	{
		mask->m2 = msg & MAX_MSG_MASK;
	}
}

namespace {

// The window identity of a window packet and the index slot of its type (-1: not a state packet).
bool window_packet_key(const unsigned long *packet, int size, unsigned long *id, int *slot)
{
	if (size < WINDOW_PACKET_WORDS * (int)sizeof(unsigned long))
	{
		return false;
	}
	*id = packet[TARQ_PACKET_HEADER_SIZE + 2];
	*slot = state_packet_slot(packet[1]);
	return true;
}

// Whether two window packets name the same client and frame (an identity may be recycled).
bool is_same_window(const unsigned long *a, const unsigned long *b)
{
	const int client = TARQ_PACKET_HEADER_SIZE;
	return a[client] == b[client] && a[client + 1] == b[client + 1];
}

bool is_unused(const window_packets &w)
{
	for (tqueue_record *rec : w.state)
	{
		if (rec != nullptr)
		{
			return false;
		}
	}
	return w.since_add.empty();
}

// What a record that no longer carries a packet counts for against the queue limit.
const int DEAD_RECORD_BYTES = (int)(sizeof(tqueue_record) + sizeof(mqueue_object_type));

mqueue_object_type *new_queue_entry(const unsigned long *packet, int size)
{
	mqueue_object_type *entry = (mqueue_object_type *)malloc(sizeof(mqueue_object_type) + (size_t)size);
	if (entry == nullptr)
	{
		tarq_msg(ERR, "PositiveWrite", "malloc failed\n");
		exit(1);
	}
	entry->data = (unsigned long *)(entry + 1);
	entry->size = size;
	entry->done = 0;
	if (size > 0)
	{
		memcpy(entry->data, packet, (size_t)size);
	}
	return entry;
}

// Bytes a queued entry counts for.
long long queued_bytes(const mqueue_object_type *entry)
{
	return entry->size > 0 ? entry->size : DEAD_RECORD_BYTES;
}

// The packet leaves the queue, written: what is queued later about its window is no longer replaced by it.
void forget_queued_packet(tmodule *module, mqueue_object_type *entry)
{
	unsigned long id;
	int slot;
	if (module->xpacketIndex == nullptr || !window_packet_key(entry->data, entry->size, &id, &slot))
	{
		return;
	}
	auto it = module->xpacketIndex->windows.find(id);
	if (it == module->xpacketIndex->windows.end())
	{
		return;
	}
	window_packets &w = it->second;
	if (slot >= 0 && w.state[slot] != nullptr && w.state[slot]->object == entry)
	{
		w.state[slot] = nullptr;
	}
	if (!w.since_add.empty() && w.since_add.front()->object == entry)
	{
		// the module knows the window now
		w.since_add.clear();
	}
	if (is_unused(w))
	{
		module->xpacketIndex->windows.erase(it);
	}
}

// Takes the packet in place of what it makes void: an unwritten packet of the same state of the same window,
// or, for its M_DESTROY_WINDOW, all the window's packets since its unwritten M_ADD_WINDOW. True when nothing is
// left to queue.
bool replace_queued(tmodule *module, const unsigned long *packet, int size)
{
	unsigned long id;
	int slot;
	if (module->xpacketIndex == nullptr || !window_packet_key(packet, size, &id, &slot))
	{
		return false;
	}
	auto it = module->xpacketIndex->windows.find(id);
	if (it == module->xpacketIndex->windows.end())
	{
		return false;
	}
	window_packets &w = it->second;
	if (packet[1] == M_DESTROY_WINDOW && !w.since_add.empty())
	{
		mqueue_object_type *add = (mqueue_object_type *)w.since_add.front()->object;
		if (add->done == 0 && is_same_window(add->data, packet))
		{
			for (tqueue_record *rec : w.since_add)
			{
				mqueue_object_type *old = (mqueue_object_type *)rec->object;
				module->xqueueBytes += DEAD_RECORD_BYTES - queued_bytes(old);
				rec->object = new_queue_entry(nullptr, 0);
				free(old);
			}
			module->xpacketIndex->windows.erase(it);
			return true;
		}
	}
	tqueue_record *rec = slot >= 0 ? w.state[slot] : nullptr;
	if (rec == nullptr)
	{
		if (slot < 0)
		{
			w.state.fill(nullptr);
			if (is_unused(w))
			{
				module->xpacketIndex->windows.erase(it);
			}
		}
		return false;
	}
	mqueue_object_type *old = (mqueue_object_type *)rec->object;
	if (old->done != 0 || !is_same_window(old->data, packet))
	{
		// written in part, or another window with a recycled identity
		w.state[slot] = nullptr;
		return false;
	}
	module->xqueueBytes += size - queued_bytes(old);
	rec->object = new_queue_entry(packet, size);
	free(old);
	return true;
}

// Notes the record just queued at the end for the packets that may make it void.
void note_queued_packet(tmodule *module, const unsigned long *packet, int size)
{
	unsigned long id;
	int slot;
	if (!window_packet_key(packet, size, &id, &slot))
	{
		return;
	}
	if (module->xpacketIndex == nullptr)
	{
		module->xpacketIndex = new module_packet_index;
	}
	tqueue_record *rec = module->xpipeQueue.last;
	auto it = module->xpacketIndex->windows.find(id);
	if (packet[1] == M_ADD_WINDOW)
	{
		window_packets &w = module->xpacketIndex->windows[id];
		w = window_packets();
		w.since_add.push_back(rec);
		return;
	}
	if (it == module->xpacketIndex->windows.end())
	{
		if (slot < 0)
		{
			return;
		}
		it = module->xpacketIndex->windows.emplace(id, window_packets()).first;
	}
	window_packets &w = it->second;
	if (!w.since_add.empty())
	{
		if (is_same_window(((mqueue_object_type *)w.since_add.front()->object)->data, packet))
		{
			w.since_add.push_back(rec);
		}
		else
		{
			w.since_add.clear();
		}
	}
	if (slot >= 0)
	{
		w.state[slot] = rec;
	}
	if (is_unused(w))
	{
		module->xpacketIndex->windows.erase(it);
	}
}

} // namespace

void DeleteMessageQueueBuff(tmodule *module)
{
	void *obj;
	if (tqueue_get_first(&module->xpipeQueue, &obj))
	{
		module->xqueueBytes -= queued_bytes((mqueue_object_type *)obj);
		forget_queued_packet(module, (mqueue_object_type *)obj);
	}
	tqueue_remove_or_operate_from_front(&module->xpipeQueue, nullptr, nullptr, destroy_queue_object, nullptr);
}

namespace {

// The most packets one write hands to the pipe (a pipe holds 64 kB, a window's packets are a few hundred bytes).
const int WRITE_PARTS = 256;

// n bytes of the queue's front went into the pipe: the packets written whole leave the queue, a packet written in
// part keeps how far it went.
void take_written(tmodule *module, ssize_t n)
{
	void *obj;
	while (tqueue_get_first(&module->xpipeQueue, &obj))
	{
		mqueue_object_type *entry = (mqueue_object_type *)obj;
		if (entry->done < entry->size)
		{
			if (n == 0)
			{
				return;
			}
			ssize_t take = std::min<ssize_t>(n, entry->size - entry->done);
			entry->done += (int)take;
			n -= take;
			if (entry->done < entry->size)
			{
				return;
			}
		}
		DeleteMessageQueueBuff(module);
	}
}

// Writes the module's queued packets as far as the pipe takes them.  Only a synchronous
// exchange may wait for the pipe (at most moduleTimeout seconds); everything else leaves the
// rest queued for the event loop, which writes it when the pipe drains.
void flush_queue(tmodule *module, bool may_wait)
{
	if (module == nullptr || module->xwritePipe < 0)
	{
		return;
	}
	void *obj;
	// What tarq asked of the server before these packets goes out before them: a module that asks the server
	// about a packet's window finds the change the packet reports.
	if (dpy != nullptr && tqueue_get_first(&module->xpipeQueue, &obj))
	{
		flush_client_lists();
		TFlushHeldRequests(dpy);
	}
	while (tqueue_get_first(&module->xpipeQueue, &obj))
	{
		// The packets waiting go out in one system call as far as the pipe takes them: a burst of windows queues
		// dozens for every module between two writes, and one write each cost tarq a system call per packet.
		iovec parts[WRITE_PARTS];
		int count = 0;
		for (tqueue_record *rec = module->xpipeQueue.first; rec != nullptr && count < WRITE_PARTS; rec = rec->next)
		{
			mqueue_object_type *entry = (mqueue_object_type *)rec->object;
			if (rec->is_scheduled_for_deletion || entry->done >= entry->size)
			{
				continue;
			}
			parts[count].iov_base = (char *)entry->data + entry->done;
			parts[count].iov_len = (size_t)(entry->size - entry->done);
			count++;
		}
		while (count > 0)
		{
			ssize_t n = writev(module->xwritePipe, parts, count);
			if (n >= 0)
			{
				module->xqueueProgressMs = stall_clock_ms();
				module->xqueueReadMs = module_clock_ms();
				take_written(module, n);
				break;
			}
			if (errno == EINTR)
			{
				continue;
			}
			if (errno == EAGAIN || errno == EWOULDBLOCK)
			{
				if (!may_wait)
				{
					return;
				}
				bool is_ready;
				int rc = wait_for_fd(module->xwritePipe, true, &is_ready);
				if (isTerminated)
				{
					return;
				}
				if (rc > 0)
				{
					continue;
				}
				// Dropped before logging: the error broadcast must not queue
				// to (and wait for) this same module again.
				module_kill(module);
				tarq_msg(ERR, "FlushMessageQueue",
					"Failed to write descriptor to '%s':\n- select rc=%d\n- terminate signal=%c\n",
					get_pipe_name(module), rc, isTerminated ? 'Y' : 'N');
				return;
			}
			// Any other error (EPIPE: the module has ended or closed its end) stops only the writing. What the
			// module sent before it went is still in its read pipe: the preprocessors send their Read and the
			// removal of their file just before they exit, and these must run. Its end of file drops it.
			close(module->xwritePipe);
			module->xwritePipe = -1;
			while (tqueue_get_first(&module->xpipeQueue, &obj))
			{
				DeleteMessageQueueBuff(module);
			}
			if (module->xreadPipe < 0)
			{
				module_kill(module);
			}
			return;
		}
		if (count == 0)
		{
			// only packets written whole or replaced are left
			DeleteMessageQueueBuff(module);
		}
	}
}

} // namespace

long long module_clock_ms(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void module_loop_busy(bool is_busy)
{
	if (is_busy && busy_since_ms < 0)
	{
		busy_since_ms = module_clock_ms();
	}
	else if (!is_busy && busy_since_ms >= 0)
	{
		busy_ms_ended += module_clock_ms() - busy_since_ms;
		busy_since_ms = -1;
	}
}

module_hold::module_hold()
{
	hold_count++;
}

module_hold::~module_hold()
{
	hold_count--;
}

void FlushMessageQueue(tmodule *module)
{
	flush_queue(module, false);
}

namespace {

// Whether the module has read within the module timeout (the pipe is tried first: it may have drained while
// the event loop was busy). A module that reads, however slowly, keeps its place past the queue limit: what
// waits for it shrinks as later packets replace earlier ones, and one that lags is no fault of its own.
bool has_read_lately(tmodule *module)
{
	long long limit = (long long)moduleTimeout * 1000;
	if (is_queue_empty(module) || module_clock_ms() - module->xqueueReadMs < limit)
	{
		return true;
	}
	flush_queue(module, false);
	return module->xwritePipe >= 0 && module_is_running(module) &&
		(is_queue_empty(module) || module_clock_ms() - module->xqueueReadMs < limit);
}

// Drops a module past the queue limit that has read nothing for the module timeout, with the limit's message.
void drop_at_queue_limit(tmodule *module)
{
	if (!module_is_running(module) || module->xwritePipe < 0)
	{
		return;
	}
	// Dropped before logging: the error broadcast must not queue to this same module again.
	long long waiting = module->xqueueBytes;
	module_kill(module);
	tarq_msg(ERR, "PositiveWrite", "Module '%s' reads no packets: %lld bytes wait for it, the limit is %lld",
		get_pipe_name(module), waiting, moduleQueueLimit);
}

} // namespace

void module_drop_stalled(void)
{
	long long limit = (long long)moduleTimeout * 1000;
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		if (module->xframeLen > 0 && module_clock_ms() - module->xframeStartMs >= limit)
		{
			module_frame_fail(module);
			continue;
		}
		if (module->xwritePipe >= 0 && module->xqueueBytes > moduleQueueLimit && !has_read_lately(module))
		{
			// past the limit with no more packets coming, the limit drops it all the same
			drop_at_queue_limit(module);
			continue;
		}
		if (module->xwritePipe < 0 || is_queue_empty(module) ||
			stall_clock_ms() - module->xqueueProgressMs < limit)
		{
			continue;
		}
		// the pipe may have drained while nobody wrote (a modal loop ran)
		flush_queue(module, false);
		if (!module_is_running(module) || is_queue_empty(module) ||
			stall_clock_ms() - module->xqueueProgressMs < limit)
		{
			continue;
		}
		module_kill(module);
		tarq_msg(ERR, "FlushMessageQueue",
			"Failed to write descriptor to '%s':\n- select rc=%d\n- terminate signal=%c\n",
			get_pipe_name(module), 0, isTerminated ? 'Y' : 'N');
	}
}

int module_stall_ms(void)
{
	long long limit = (long long)moduleTimeout * 1000;
	long long now = module_clock_ms();
	long long stall_now = stall_clock_ms();
	long long next = -1;
	auto consider = [&](long long since, long long now) {
		long long left = since + limit - now;
		if (left < 0)
		{
			left = 0;
		}
		if (next < 0 || left < next)
		{
			next = left;
		}
	};
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		if (module->xframeLen > 0)
		{
			consider(module->xframeStartMs, now);
		}
		if (module->xwritePipe >= 0 && !is_queue_empty(module))
		{
			consider(module->xqueueProgressMs, stall_now);
			if (module->xqueueBytes > moduleQueueLimit)
			{
				consider(module->xqueueReadMs, now);
			}
		}
	}
	return next > INT_MAX ? INT_MAX : (int)next;
}

void FlushAllMessageQueues(void)
{
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		FlushMessageQueue(module);
	}
}


void PositiveWrite(tmodule *module, unsigned long *ptr, int size)
{
	if (ptr == nullptr || module == nullptr || module->xwritePipe < 0)
	{
		return;
	}
	unsigned long type = ptr[1];
	if (!is_in_mask(&module->xPipeMask, type))
	{
		if (type == M_DESTROY_WINDOW)
		{
			// what waits about the window goes all the same when the module knows nothing of it yet
			replace_queued(module, ptr, size);
		}
		return;
	}
	bool is_sync = is_in_mask(&module->xSyncMask, type);
	if (myxgrabcount != 0 && is_sync && is_in_mask(&module->xNoGrabMask, type))
	{
		return;
	}
	if (module->xqueueBytes + size > moduleQueueLimit && !has_read_lately(module))
	{
		drop_at_queue_limit(module);
		return;
	}
	// a packet the module is waited for is written at once and replaces nothing
	if (!is_sync && replace_queued(module, ptr, size))
	{
		return;
	}
	mqueue_object_type *entry = new_queue_entry(ptr, size);
	if (is_queue_empty(module))
	{
		// the time without progress counts from when packets begin to wait
		module->xqueueProgressMs = stall_clock_ms();
		module->xqueueReadMs = module_clock_ms();
	}
	tqueue_add_at_end(&module->xpipeQueue, entry);
	module->xqueueBytes += size;
	if (is_sync)
	{
		module_packet_index_free(module);
	}
	else
	{
		note_queued_packet(module, ptr, size);
	}

	if (!is_sync || myxgrabcount != 0)
	{
		return;
	}
	module_hold hold;
	flush_queue(module, true);
	// a module that no longer reads never got the packet, so no answer is waited for
	while (module_is_running(module) && module->xwritePipe >= 0)
	{
		bool is_ready;
		int rc = wait_for_fd(module->xreadPipe, false, &is_ready);
		if (isTerminated)
		{
			break;
		}
		if (rc <= 0)
		{
			// Dropped before logging, so that the error broadcast does not
			// wait on this same module again.
			module_kill(module);
			tarq_msg(ERR, "PositiveWrite",
				"Failed to read descriptor from '%s':\n- data available=%c\n- terminate signal=%c\n",
				get_pipe_name(module), is_ready ? 'Y' : 'N', isTerminated ? 'Y' : 'N');
			break;
		}
		tmodule_input *input = module_receive(module);
		if (input == nullptr && module_is_running(module))
		{
			// only part of a frame so far
			continue;
		}
		if (input == nullptr || module_input_expect(input, "NOP UNLOCK"))
		{
			module_input_discard(input);
			break;
		}
		module_input_execute(input);
	}
}

void module_kill(tmodule *module)
{
	if (module_list_remove(module, &module_list) != nullptr)
	{
		module_list_insert(module, &death_row);
	}
}

void module_cleanup(void)
{
	if (hold_count > 0)
	{
		return;
	}
	module_list_destroy(&death_row);
}

void module_kill_all(void)
{
	module_list_destroy(&module_list);
	module_list_destroy(&death_row);
}

void DeadPipe(int sig)
{
	(void)sig;
}

int module_input_expect(tmodule_input *input, const char *expect)
{
	if (input == nullptr || input->command == nullptr || expect == nullptr)
	{
		return 0;
	}
	return strncasecmp(input->command, expect, strlen(expect)) == 0 ? 1 : 0;
}

namespace {

void set_mask_of_module(const exec_context_t *exc, char *action, msg_masks_t tmodule::*which)
{
	tmodule *module = exc ? exc->m.module : nullptr;
	if (module == nullptr)
	{
		return;
	}
	unsigned long val = 0;
	if (action == nullptr || sscanf(action, "%lu", &val) != 1)
	{
		val = 0;
	}
	set_message_mask(&(module->*which), val);
}

} // namespace

void CMD_set_mask(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	set_mask_of_module(exc, action, &tmodule::xPipeMask);
}

void CMD_set_sync_mask(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	set_mask_of_module(exc, action, &tmodule::xSyncMask);
}

void CMD_set_nograb_mask(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	set_mask_of_module(exc, action, &tmodule::xNoGrabMask);
}

void KillModuleByName(const char *name, const char *alias)
{
	if (name == nullptr)
	{
		return;
	}
	tmodule_list_itr itr;
	module_list_itr_init(&itr);
	while (tmodule *module = module_list_itr_next(&itr))
	{
		if (module->xname == nullptr || !matchWildcards(name, module->xname))
		{
			continue;
		}
		if (alias != nullptr && (module->xalias == nullptr || !matchWildcards(alias, module->xalias)))
		{
			continue;
		}
		module_kill(module);
	}
}

void CMD_KillModule(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	(void)cond_rc;
	(void)exc;
	char *name = nullptr;
	char *alias = nullptr;
	action = GetNextToken(action, &name);
	if (name == nullptr)
	{
		tarq_msg(ERR, "KillModule", "KillModule: no module name given");
		return;
	}
	GetNextToken(action, &alias);
	KillModuleByName(name, alias);
	free(name);
	free(alias);
}

void CMD_ModuleSynchronous(cond_rc_t *cond_rc, const exec_context_t *exc, char *action)
{
	char *expect = nullptr;
	int timeout_secs = 0;
	char *next = nullptr;

	if (action == nullptr)
	{
		return;
	}
	char *token = PeekToken(action, &next);
	if (StrEquals(token, "expect"))
	{
		action = GetNextToken(next, &expect);
	}
	token = PeekToken(action, &next);
	if (StrEquals(token, "timeout"))
	{
		if (GetIntegerArguments(next, &action, &timeout_secs, 1) != 1 || timeout_secs < 1)
		{
			tarq_msg(ERR, "executeModuleSync", "illegal timeout");
			free(expect);
			return;
		}
	}
	if (action == nullptr || PeekToken(action, nullptr) == nullptr)
	{
		free(expect);
		return;
	}
	tmodule *module = do_execute_module(cond_rc, exc, action, False, False);
	if (module == nullptr)
	{
		free(expect);
		return;
	}
	const char *expected = expect ? expect : "NOP FINISHED STARTUP";

	bool is_grabbed = false;
	if (Scr.BusyCursor & 4)
	{
		is_grabbed = GrabEm(CRS_WAIT, 4) != 0;
	}
	module_hold hold;
	struct timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	while (!isTerminated && module_is_running(module))
	{
		fd_set in_fdset;
		fd_set out_fdset;
		int rc;
		do
		{
			struct timeval tv;
			tv.tv_sec = 0;
			tv.tv_usec = 1;
			FD_ZERO(&in_fdset);
			FD_ZERO(&out_fdset);
			FD_SET(module->xreadPipe, &in_fdset);
			if (module->xwritePipe >= 0 && !is_queue_empty(module))
			{
				FD_SET(module->xwritePipe, &out_fdset);
			}
			rc = tarqSelect(tarqlib_max_fd, &in_fdset, &out_fdset, nullptr, &tv);
		} while (rc < 0 && !isTerminated);
		if (isTerminated)
		{
			break;
		}
		if (rc > 0 && FD_ISSET(module->xreadPipe, &in_fdset))
		{
			tmodule_input *input = module_receive(module);
			if (input == nullptr && !module_is_running(module))
			{
				break;
			}
			if (input != nullptr)
			{
				if (module_input_expect(input, expected))
				{
					module_input_discard(input);
					break;
				}
				module_input_execute(input);
			}
		}
		if (rc > 0 && module->xwritePipe >= 0 && FD_ISSET(module->xwritePipe, &out_fdset))
		{
			FlushMessageQueue(module);
		}
		usleep(1000);
		if (timeout_secs > 0)
		{
			struct timespec now;
			clock_gettime(CLOCK_MONOTONIC, &now);
			double elapsed = (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9;
			if (elapsed >= timeout_secs)
			{
				break;
			}
		}
		XEvent ev;
		if (dpy != nullptr && TPending(dpy) && TCheckMaskEvent(dpy, KeyPressMask, &ev))
		{
			Window w = None;
			TarqWindow *fw = exc ? exc->w.fw : nullptr;
			int context = GetContext(nullptr, fw, &ev, &w);
			char *escape = CheckBinding(Scr.AllBindings, nullptr, ev.xkey.keycode, ev.xkey.state,
				GetUnusedModifiers(), context, BIND_KEYPRESS, fw ? &fw->class_ : nullptr,
				fw ? fw->name.name : nullptr);
			if (escape != nullptr && strcasecmp(escape, "escapefunc") == 0)
			{
				break;
			}
		}
	}
	if (is_grabbed)
	{
		UngrabEm(4);
	}
	free(expect);
}
