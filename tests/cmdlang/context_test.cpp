// Execution contexts and return records: creation, clones and their trigger copies.
#include <gtest/gtest.h>

#include <string.h>

#include <X11/Xlib.h>

#include "Bindings.h"
#include "TEvent.h"
#include "condrc.h"
#include "execcontext.h"

namespace {

// Checks how execution contexts are created, cloned and destroyed, and how a return record is
// reset. Events built by key_event either become the current event through tev_fake_event or
// travel in an exec_context_changes_t, whose fields count only when their ECC_ bit is in the mask.
// The checks compare addresses as well as values, to tell a trigger held in a context's own
// private_data.te from one borrowed from its source.
XEvent key_event(unsigned int keycode)
{
	XEvent e;

	memset(&e, 0, sizeof(e));
	e.type = KeyPress;
	e.xkey.keycode = keycode;
	e.xkey.serial = 4711;
	return e;
}

} // namespace

TEST(ExecContext, NullContextHasATriggerOfTypeZeroAndNoWindow)
{
	XEvent current = key_event(10);

	tev_fake_event(&current);
	const exec_context_t *exc = exc_create_null_context();
	EXPECT_EQ(exc->type, EXCT_NULL);
	EXPECT_EQ(exc->x.etrigger, &exc->private_data.te);
	EXPECT_EQ(exc->x.etrigger->type, 0);
	// the null event takes the serial number of the current event
	EXPECT_EQ(exc->x.etrigger->xany.serial, 4711u);
	EXPECT_EQ(exc->x.elast, tev_get_last_event_address());
	EXPECT_EQ(exc->w.fw, nullptr);
	EXPECT_EQ(exc->w.w, (Window)None);
	EXPECT_EQ(exc->w.wcontext, (unsigned long)C_NO_CONTEXT);
	EXPECT_EQ(exc->m.module, nullptr);
	exc_destroy_context(exc);
}

TEST(ExecContext, CreateAppliesOnlyTheMaskedChanges)
{
	exec_context_changes_t ecc = {};

	ecc.type = EXCT_MODULE;
	ecc.w.w = 0x1234;
	ecc.w.wcontext = C_TITLE;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_TYPE);
	EXPECT_EQ(exc->type, EXCT_MODULE);
	// ecc carries a window and a wcontext, but the mask held only ECC_TYPE, so both keep their
	// null defaults.
	EXPECT_EQ(exc->w.w, (Window)None);
	EXPECT_EQ(exc->w.wcontext, (unsigned long)C_NO_CONTEXT);
	EXPECT_EQ(exc->x.etrigger->type, 0);

	// The type now comes from the source context, since ECC_TYPE is not in this mask.
	const exec_context_t *exc2 = exc_clone_context(exc, &ecc, ECC_W | ECC_WCONTEXT);
	EXPECT_EQ(exc2->type, EXCT_MODULE);
	EXPECT_EQ(exc2->w.w, (Window)0x1234);
	EXPECT_EQ(exc2->w.wcontext, (unsigned long)C_TITLE);
	exc_destroy_context(exc2);
	exc_destroy_context(exc);
}

TEST(ExecContext, CloneWithoutTriggerChangeSharesTheSourcesTrigger)
{
	XEvent trigger = key_event(38);
	exec_context_changes_t ecc = {};

	ecc.x.etrigger = &trigger;
	const exec_context_t *exc = exc_create_context(&ecc, ECC_ETRIGGER);
	ASSERT_EQ(exc->x.etrigger, &exc->private_data.te);
	EXPECT_EQ(exc->x.etrigger->xkey.keycode, 38u);

	// With mask 0 the trigger still set in ecc is ignored. The clone points into exc's storage, so
	// exc has to outlive it.
	const exec_context_t *plain = exc_clone_context(exc, &ecc, 0);
	EXPECT_EQ(plain->x.etrigger, &exc->private_data.te);
	exc_destroy_context(plain);
	exc_destroy_context(exc);
}

TEST(ExecContext, TriggerCopyOfTheCurrentEventSurvivesLaterEvents)
{
	XEvent first = key_event(24);
	XEvent second = key_event(25);
	exec_context_changes_t ecc = {};
	const exec_context_t *base = exc_create_null_context();

	tev_fake_event(&first);
	// A null trigger with ECC_ETRIGGER set means a copy of the current event, here keycode 24.
	ecc.x.etrigger = nullptr;
	const exec_context_t *exc = exc_clone_context(base, &ecc, ECC_ETRIGGER);
	tev_fake_event(&second);
	EXPECT_EQ(exc->x.etrigger, &exc->private_data.te);
	EXPECT_EQ(exc->x.etrigger->xkey.keycode, 24u);
	// the last event is read at the moment of use
	EXPECT_EQ(exc->x.elast->xkey.keycode, 25u);
	exc_destroy_context(exc);
	exc_destroy_context(base);
}

TEST(CondRc, InitClearsAPendingBreak)
{
	// Both fields start non-zero, so a reset that missed one would show.
	cond_rc_t rc = {COND_RC_BREAK, 3};

	condrc_init(&rc);
	EXPECT_EQ(rc.rc, COND_RC_OK);
	EXPECT_EQ(rc.break_levels, 0);
}
