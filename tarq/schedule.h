// Scheduled commands: the queue of command lines due at an X server time, read by the event loop.
#pragma once

#include <X11/Xlib.h>

// Queues a copy of command to run at time_to_execute (X server time) in the context of window (or None);
// the id is *pid when pid is given, else the next automatic (negative) id; period > 0 makes it periodic.
// A NULL or empty command is not queued.
void schedule(Window window, char *command, Time time_to_execute, int *pid, int period);
// Removes every queued command with the id *pid, or with the last scheduled id when pid is NULL.
void deschedule(int *pid);
// Milliseconds until the first scheduled command is due; -1 when none is scheduled, 0 when one is due.
int squeue_get_next_ms(void);
// Runs every scheduled command whose time has come.
void squeue_execute(void);
// The id the next command scheduled without an id gets, and the id of the last scheduled command.
int squeue_get_next_id(void);
int squeue_get_last_id(void);
