// Scheduled commands: the queue of command lines due at an X server time, read by the event loop.
#pragma once

// Milliseconds until the first scheduled command is due; -1 when none is scheduled, 0 when one is due.
int squeue_get_next_ms(void);
// Runs every scheduled command whose time has come.
void squeue_execute(void);
// The id the next command scheduled without an id gets, and the id of the last scheduled command.
int squeue_get_next_id(void);
int squeue_get_last_id(void);
