// Delivery of packets to modules: queues and their writing, message masks, synchronous waits, dropping and freeing modules.
#pragma once

#include "module_list.h"

// Seconds of the longest single wait on a module's pipe (30 at start; set by ModuleTimeout).
extern int moduleTimeout;

// Bytes of packets that may wait for one module (4 MiB at start). A module that falls that far behind has
// stopped reading while it keeps tarq busy (commands whose replies and error messages pile up); it is
// dropped before the queue can take all memory.
extern long long moduleQueueLimit;

// One queued packet; the packet bytes follow the record in the same allocation.
typedef struct
{
	unsigned long *data;
	int size;
	int done;
} mqueue_object_type;

// Hands one packet of size bytes to one module.
void PositiveWrite(tmodule *module, unsigned long *ptr, int size);
// Writes the module's queued packets now, as far as the pipe takes them.
void FlushMessageQueue(tmodule *module);
void FlushAllMessageQueues(void);
// Removes and frees the first queued packet of the module.
void DeleteMessageQueueBuff(tmodule *module);
// Frees the module's record of the replaceable packets in its queue.
void module_packet_index_free(tmodule *module);

// Drops the modules that have made no progress for moduleTimeout seconds: packets waiting that
// the pipe still does not take ("Failed to write descriptor"; time the event loop spent busy with
// X events does not count), or a command frame still incomplete (the message of its missing part).
void module_drop_stalled(void);
// Milliseconds until module_drop_stalled may drop a module, -1 when none could be dropped.
int module_stall_ms(void);
// The event loop tells when it begins handling X events (true) and when it goes back to waiting (false):
// time spent busy does not count as a module's time without progress.
void module_loop_busy(bool is_busy);
// Monotonic clock in milliseconds.
long long module_clock_ms(void);

// While one of these exists (a module's command runs, a wait on a module), dropped records stay
// valid: module_cleanup frees them only from the outermost pass of the loop.
struct module_hold
{
	module_hold();
	~module_hold();
	module_hold(const module_hold &) = delete;
	module_hold &operator=(const module_hold &) = delete;
};

// Moves a running module to death_row; it stays valid until module_cleanup.
void module_kill(tmodule *module);
// Frees every dropped module, unless a module_hold exists.
void module_cleanup(void);
// Frees every running module (quit, restart, fatal errors).
void module_kill_all(void);
// SIGPIPE handler: does nothing, so a write to a vanished module fails instead.
void DeadPipe(int sig);

void msg_mask_set(msg_masks_t *msg_mask, unsigned long m1, unsigned long m2);
void set_message_mask(msg_masks_t *mask, unsigned long msg);

void CMD_set_mask(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_set_sync_mask(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_set_nograb_mask(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_ModuleSynchronous(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_KillModule(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void KillModuleByName(const char *name, const char *alias);

struct tmodule_input;
// 1 when the received command's text begins with expect (case ignored).
int module_input_expect(struct tmodule_input *input, const char *expect);
