// Stand-ins for the services of later subsystems: redecorating a window after ChangeDecor, and colorsets.
#include "screen.h"
#include "decor.h"
#include "stub_common.h"

void apply_decor_change(TarqWindow *fw)
{
	(void)fw;
	stub_not_available("apply_decor_change");
}
