// Stand-in for the parts of the command language not built yet: ignored modifiers and the module timeout.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "safemalloc.h"
#include "Parse.h"
#include "TEvent.h"
#include "misc.h"
#include "stub_cmdlang.h"
#include "module_list.h"
#include "module_delivery.h"
#include "module_commands.h"
#include "moduleconfig.h"

int moduleTimeout = 30;

int GetUnusedModifiers(void)
{
	return LockMask;
}

int MaskUsedModifiers(int in_modifiers)
{
	return in_modifiers & ~GetUnusedModifiers();
}
