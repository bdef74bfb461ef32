// The window manager's record of a running module, the lists of running and dropped modules, and starting modules.
#pragma once

#include "queue.h"
#include "vpacket.h"
#include "functions.h"

// Two mask words: m1 for the basic message types, m2 for the extended ones (without bit 31).
typedef struct
{
	unsigned long m1;
	unsigned long m2;
} msg_masks_t;

// One running module.
typedef struct tmodule
{
	struct
	{
		unsigned is_cmdline_module : 1;
	} xflags;
	int xreadPipe;
	int xwritePipe;
	tqueue xpipeQueue;
	msg_masks_t xPipeMask;
	msg_masks_t xNoGrabMask;
	msg_masks_t xSyncMask;
	char *xname;
	char *xalias;
	// When the last write progress was while packets wait in xpipeQueue, in milliseconds of the module server's
	// stall clock (monotonic, standing still while the event loop is busy with X events).
	long long xqueueProgressMs;
	// The same on the plain monotonic clock: when the module last read (a write went into its pipe) while
	// packets waited, or when they began to wait. The queue limit drops only a module that has read nothing for
	// the module timeout.
	long long xqueueReadMs;
	// Bytes of the packets in xpipeQueue (written parts included; a record whose packet was made void by a later
	// one counts its own size).
	long long xqueueBytes;
	// A command frame read in part (xframeLen bytes so far), completed as more arrives;
	// xframeStartMs is when its first byte came.
	unsigned char xframe[3 * sizeof(unsigned long) + MAX_MODULE_INPUT_TEXT_LEN];
	int xframeLen;
	long long xframeStartMs;
	// The queued packets of window state that a later packet of the same window may replace (NULL: none yet).
	struct module_packet_index *xpacketIndex;
} tmodule;

typedef struct tmodule_store
{
	tmodule *module;
	struct tmodule_store *next;
} tmodule_store;

typedef tmodule_store *tmodule_list;
typedef tmodule_store *tmodule_list_itr;

// The running modules, most recently started first.
extern tmodule_list module_list;
// Dropped modules waiting to be freed at the end of the event-loop pass.
extern tmodule_list death_row;

// 1 while a command given on the command line runs (modules started then are command-line modules).
extern int DoingCommandLine;

tmodule *module_alloc(void);
void module_free(tmodule *module);
void module_list_insert(tmodule *module, tmodule_list *list);
tmodule *module_list_remove(tmodule *module, tmodule_list *list);
void module_list_destroy(tmodule_list *list);
void module_list_itr_init(tmodule_list_itr *itr);
tmodule *module_list_itr_next(tmodule_list_itr *itr);
int module_list_len(tmodule_list *list);

// Starts the module that action names in the context exc; the new record or NULL.
tmodule *do_execute_module(cond_rc_t *cond_rc, const exec_context_t *exc, char *action, Bool desperate,
	Bool do_listen_only);
// Starts a module without the "No such module" message (the interpreter's fallback).
tmodule *executeModuleDesperate(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_Module(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_ModuleListenOnly(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);

// Pointer past the alias token at the start of string, or NULL when it does not begin with one.
char *skipModuleAliasToken(const char *string);
// The name messages use for a module: "(null)", "<name>" or "<name> <alias>".
char *get_pipe_name(tmodule *module);
