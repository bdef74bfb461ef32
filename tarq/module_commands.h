// Commands from modules: reading command frames, the queue of received commands and their execution, and SendToModule, Send_Reply and Send_WindowList.
#pragma once

#include <X11/Xlib.h>

#include "module_list.h"

// One received command; the text follows the record in the same allocation.
typedef struct tmodule_input
{
	Window window;
	tmodule *module;
	char *command;
} tmodule_input;

// Reads what has arrived of the module's current command frame; returns the command once the
// frame is complete, else NULL: the frame waits for more bytes, or the module was dropped (end of
// file, broken pipe, a frame that is too big).
tmodule_input *module_receive(tmodule *module);
// Drops the module for the frame it could not complete, with the message of the part that is
// missing (none while the window word is incomplete).
void module_frame_fail(tmodule *module);
// Appends a received command to the command queue (NULL does nothing).
void module_input_enqueue(tmodule_input *input);
// Runs the queued commands in arrival order.
void ExecuteCommandQueue(void);
// Runs one received command now and frees it.
void module_input_execute(tmodule_input *input);
// Frees a received command (NULL does nothing).
void module_input_discard(tmodule_input *input);

void CMD_SendToModule(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_Send_Reply(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
void CMD_Send_WindowList(cond_rc_t *cond_rc, const exec_context_t *exc, char *action);
