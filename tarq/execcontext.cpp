// Execution contexts: creating, cloning and freeing the immutable records handed to every command.
#include "execcontext.h"

#include <stdlib.h>
#include <string.h>

#include "TEvent.h"
#include "safemalloc.h"

// Each context is one heap block holding its own event storage. Creation starts from a null
// context, cloning from a byte copy, and both then apply the masked changes through one helper
// before handing the result out as const.
extern Display *dpy;

// A clear bit leaves its field as it was: mask 0xc (ECC_FW | ECC_W) replaces fw and w but keeps
// wcontext.
static void __exc_change_context(exec_context_t *exc, exec_context_changes_t *ecc, exec_context_change_mask_t mask)
{
	if (mask & ECC_TYPE)
	{
		exc->type = ecc->type;
	}
	if (mask & ECC_ETRIGGER)
	{
		if (ecc->x.etrigger == NULL)
		{
			tev_copy_last_event(&exc->private_data.te);
		}
		else
		{
			exc->private_data.te = *ecc->x.etrigger;
		}
		// Set in both cases, since after a clone this pointer still holds the source's address.
		exc->x.etrigger = &exc->private_data.te;
	}
	if (mask & ECC_FW)
	{
		exc->w.fw = ecc->w.fw;
	}
	if (mask & ECC_W)
	{
		exc->w.w = ecc->w.w;
	}
	if (mask & ECC_WCONTEXT)
	{
		exc->w.wcontext = ecc->w.wcontext;
	}
	if (mask & ECC_MODULE)
	{
		exc->m.module = ecc->m.module;
	}
}

static exec_context_t *__exc_new_null_context(void)
{
	exec_context_t *exc = tarq_new(exec_context_t);

	exc->type = EXCT_NULL;
	tev_make_null_event(&exc->private_data.te, dpy);
	exc->x.etrigger = &exc->private_data.te;
	// No ECC_* bit covers elast, so a value in ecc is ignored.
	exc->x.elast = tev_get_last_event_address();

	return exc;
}

const exec_context_t *exc_create_null_context(void)
{
	return __exc_new_null_context();
}

const exec_context_t *exc_create_context(exec_context_changes_t *ecc, exec_context_change_mask_t mask)
{
	exec_context_t *exc = __exc_new_null_context();

	__exc_change_context(exc, ecc, mask);

	return exc;
}

const exec_context_t *exc_clone_context(
	const exec_context_t *excin, exec_context_changes_t *ecc, exec_context_change_mask_t mask)
{
	exec_context_t *exc = tarq_new(exec_context_t);

	memcpy(exc, excin, sizeof(*exc));
	__exc_change_context(exc, ecc, mask);

	return exc;
}

void exc_destroy_context(const exec_context_t *exc)
{
	// The window and module pointed to are left alone.
	free((void *)exc);
}
