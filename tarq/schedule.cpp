// Scheduled commands: one queue ordered by X server due time, the Schedule and Deschedule commands, and the pass the event loop runs.
#include "schedule.h"

#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Bindings.h"
#include "Parse.h"
#include "TEvent.h"
#include "execcontext.h"
#include "expand.h"
#include "functable.h"
#include "functions.h"
#include "misc.h"
#include "queue.h"
#include "safemalloc.h"
#include "screen.h"
#include "tarq.h"

namespace {

// One scheduled command.
typedef struct
{
	int id;
	Time time_to_execute;
	Window window;
	char *command;
	// the client texts of the line that queued it (NULL when none), which the command keeps
	char *client_texts;
	int period;
	// descheduled while the pass that queued it still runs; removed when the pass ends
	bool is_cancelled;
} sq_object_type;

tqueue sq = {nullptr, nullptr, 0, {0}};
int next_schedule_id = -1;
int last_schedule_id = 0;
// Periodic commands queued again during the running pass: the locked queue holds them apart from the
// walk, so a Deschedule later in the same pass must find them here.
bool is_pass_running = false;
std::vector<sq_object_type *> requeued_in_pass;

// X server times are compared by their signed difference, so that the order survives large values.
int cmp_times(Time t1, Time t2)
{
	int64_t delta = (int64_t)t1 - (int64_t)t2;

	if (delta > 0)
	{
		return 1;
	}
	if (delta < 0)
	{
		return -1;
	}

	return 0;
}

// Queue order: by due time; a new record goes after those due at the same moment.
int cmp_object_time(void *object1, void *object2, void *args)
{
	(void)args;

	return cmp_times(((sq_object_type *)object1)->time_to_execute, ((sq_object_type *)object2)->time_to_execute);
}

void destroy_object(void *object)
{
	sq_object_type *obj = (sq_object_type *)object;

	free(obj->command);
	free(obj->client_texts);
	free(obj);
}

int check_id(void *object, void *args)
{
	return ((sq_object_type *)object)->id == *(int *)args;
}

int check_is_due(void *object, void *args)
{
	return cmp_times(((sq_object_type *)object)->time_to_execute, *(Time *)args) <= 0;
}

// True while obj's own queue record has been removed, which a command that deschedules itself does
// while it runs; such a periodic command must not come back.
bool is_descheduled(const sq_object_type *obj)
{
	for (tqueue_record *rec = sq.first; rec != nullptr; rec = rec->next)
	{
		if (rec->object == obj)
		{
			return rec->is_scheduled_for_deletion != 0;
		}
	}

	return true;
}

void execute_obj(void *object, void *args)
{
	sq_object_type *obj = (sq_object_type *)object;
	exec_context_changes_t ecc = {};
	exec_context_change_mask_t mask = ECC_TYPE | ECC_WCONTEXT;
	XPointer data;
	const exec_context_t *exc;

	(void)args;
	ecc.type = EXCT_SCHEDULE;
	ecc.w.wcontext = C_ROOT;
	// the window may have gone meanwhile: then the command runs without one
	if (obj->window != None && XFindContext(dpy, obj->window, TarqContext, &data) == 0)
	{
		ecc.w.fw = (TarqWindow *)data;
		ecc.w.wcontext = C_WINDOW;
		mask |= ECC_FW;
	}
	exc = exc_create_context(&ecc, mask);
	size_t mark = begin_client_text_line(obj->client_texts);
	execute_function(NULL, exc, obj->command, 0);
	end_client_text_line(mark);
	exc_destroy_context(exc);
	if (obj->period > 0 && !is_descheduled(obj))
	{
		sq_object_type *new_obj = tarq_new(sq_object_type);

		new_obj->id = obj->id;
		new_obj->time_to_execute = tev_get_evtime() + (Time)obj->period;
		new_obj->window = obj->window;
		new_obj->command = obj->command;
		new_obj->client_texts = obj->client_texts;
		new_obj->period = obj->period;
		// the command moved to the new record, which the locked queue keeps for a later pass
		obj->command = NULL;
		obj->client_texts = NULL;
		tqueue_add_inside(&sq, new_obj, cmp_object_time, NULL);
		requeued_in_pass.push_back(new_obj);
	}
}

int check_is_cancelled(void *object, void *args)
{
	(void)args;
	return ((sq_object_type *)object)->is_cancelled;
}

} // namespace

void schedule(Window window, char *command, Time time_to_execute, int *pid, int period)
{
	sq_object_type *new_obj;

	if (command == NULL || *command == 0)
	{
		return;
	}
	new_obj = tarq_new(sq_object_type);
	new_obj->window = window;
	new_obj->command = safestrdup(command);
	new_obj->client_texts = running_client_texts();
	new_obj->time_to_execute = time_to_execute;
	new_obj->period = period;
	if (pid != NULL)
	{
		new_obj->id = *pid;
	}
	else
	{
		new_obj->id = next_schedule_id;
		next_schedule_id--;
		if (next_schedule_id >= 0)
		{
			// automatic ids stay negative, even after wrapping around
			next_schedule_id = -1;
		}
	}
	last_schedule_id = new_obj->id;
	tqueue_add_inside(&sq, new_obj, cmp_object_time, NULL);
}

void deschedule(int *pid)
{
	int id;

	if (tqueue_get_length(&sq) == 0)
	{
		return;
	}
	id = (pid != NULL) ? *pid : last_schedule_id;
	tqueue_remove_or_operate_all(&sq, check_id, NULL, destroy_object, &id);
	if (is_pass_running)
	{
		for (sq_object_type *obj : requeued_in_pass)
		{
			if (obj->id == id)
			{
				obj->is_cancelled = true;
			}
		}
	}
}

int squeue_get_next_ms(void)
{
	void *object;
	Time now;
	Time due;

	if (tqueue_get_first(&sq, &object) == 0)
	{
		return -1;
	}
	due = ((sq_object_type *)object)->time_to_execute;
	now = tev_get_evtime();
	if (cmp_times(now, due) >= 0)
	{
		return 0;
	}

	return (int)(due - now);
}

void squeue_execute(void)
{
	Time current_time;

	if (tqueue_get_length(&sq) == 0)
	{
		return;
	}
	current_time = get_server_time();
	is_pass_running = true;
	tqueue_remove_or_operate_all(&sq, check_is_due, execute_obj, destroy_object, &current_time);
	is_pass_running = false;
	bool has_cancelled = false;
	for (sq_object_type *obj : requeued_in_pass)
	{
		has_cancelled = has_cancelled || obj->is_cancelled;
	}
	requeued_in_pass.clear();
	if (has_cancelled)
	{
		tqueue_remove_or_operate_all(&sq, check_is_cancelled, NULL, destroy_object, NULL);
	}
	XFlush(dpy);
}

int squeue_get_next_id(void)
{
	return next_schedule_id;
}

int squeue_get_last_id(void)
{
	return last_schedule_id;
}

void CMD_Schedule(F_CMD_ARGS)
{
	char *next;
	char *token;
	char *taction;
	int ms;
	int id;
	int *pid = NULL;
	bool is_periodic = false;
	Window xw;
	Time time;

	(void)cond_rc;
	token = PeekToken(action, &next);
	if (token != NULL && StrEquals(token, "periodic"))
	{
		is_periodic = true;
		action = next;
	}
	if (GetIntegerArguments(action, &action, &ms, 1) <= 0)
	{
		tarq_msg(ERR, "CMD_Schedule", "Requires time to schedule as argument");
		return;
	}
	if (ms < 0)
	{
		ms = 0;
	}
	time = tev_get_evtime() + (Time)ms;
	if (GetIntegerArgumentsAnyBase(action, &taction, &id, 1) > 0)
	{
		pid = &id;
		action = taction;
	}
	xw = (exc->w.fw != NULL) ? exc->w.fw->wins.client : None;
	schedule(xw, SkipSpaces(action, NULL, 0), time, pid, is_periodic ? ms : 0);
}

void CMD_Deschedule(F_CMD_ARGS)
{
	int id;

	(void)cond_rc;
	(void)exc;
	int got = GetOptionalNumberArgument("Deschedule", action, &id, true);
	if (got > 0)
	{
		deschedule(&id);
	}
	else if (got == 0)
	{
		deschedule(NULL);
	}
}
