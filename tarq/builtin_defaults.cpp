// Built-in default configuration run through the interpreter, and the completion of start-up inside the event loop.
#include <string>
#include <unistd.h>

#include <X11/Xlib.h>

#include "builtin_defaults.h"

#include "Bindings.h"
#include "TGettext.h"

#include "add_window.h"
#include "execcontext.h"
#include "functions.h"
#include "menus.h"
#include "misc.h"
#include "move_resize.h"
#include "screen.h"
#include "session.h"
#include "startup.h"
#include "virtual.h"

#ifndef TARQ_BINDIR
#define TARQ_BINDIR "/usr/local/bin"
#endif

int fTarqInStartup = 1;

// The grab context of the start-up grab that main takes (GrabEm counts it from the start).
static const int GRAB_STARTUP = 1;

static const char *init_function_names[4] = {"InitFunction", "RestartFunction", "ExitFunction", "Nop"};

const char *get_init_function_name(int n)
{
	return init_function_names[(n >= 0 && n < 3) ? n : 3];
}

void set_init_function_name(int n, const char *name)
{
	init_function_names[(n >= 0 && n < 3) ? n : 3] = name;
}

// A row is joined as prefix, translated text and suffix. The marker row ends the
// built-in menu bindings; the row with a NULL prefix ends the table.
typedef struct
{
	const char *prefix;
	const char *text;
	const char *suffix;
} default_row_t;

#define DEFAULTS_MARKER ((const char *)-1)

static const default_row_t default_rows[] = {
	{"XORValue 0", "", ""},
	{"DefaultFont", "", ""},
	{"DefaultColors black grey", "", ""},
	{"MenuStyle * tarq, Foreground black, Background grey, Greyed slategrey, MenuColorset, ActiveColorset, "
	 "GreyedColorset",
	 "", ""},
	{"TitleStyle Centered -- Raised", "", ""},
	{"Style * Color lightgrey/dimgrey", "", ""},
	{"Style * HilightFore black, HilightBack grey", "", ""},
	{"AddToMenu MenuTarqRoot \"", "Builtin Menu", "\" Title"},
	{"+ \"&1. XTerm\" Exec xterm", "", ""},
	{"+ \"&2. ", "Setup Form", "\" Module TarqForm TarqForm-Setup"},
	{"+ \"&3. ", "Setup 95 Script", "\" Module TarqScript TarqScript-Setup95"},
	{"+ \"&4. ", "Issue tarq commands", "\" Module TarqConsole"},
	{"+ \"&D. ", "Desktop Menu", "\" Popup TarqMenu"},
	{"+ \"&R. ", "Restart tarq", "\" Restart"},
	{"+ \"&X. ", "Exit tarq", "\" Quit"},
	{"Mouse 1 R A Menu MenuTarqRoot", "", ""},
	{"Key Escape M A MenuClose", "", ""},
	{"Key Return M A MenuSelectItem", "", ""},
	{"Key Left M A MenuCursorLeft", "", ""},
	{"Key Right M A MenuCursorRight", "", ""},
	{"Key Up M A MenuMoveCursor -1", "", ""},
	{"Key Down M A MenuMoveCursor 1", "", ""},
	{"Mouse 1 MI A MenuSelectItem", "", ""},
	// The generator prints the menu TarqMenu with every name and command quoted.
	{"PipeRead '" TARQ_BINDIR "/tarq-menu-desktop TarqMenu'", "", ""},
	{DEFAULTS_MARKER, "", ""},
	{"Read " TARQ_DATADIR "/ConfigTarqDefaults", "", ""},
	{NULL, NULL, NULL},
};

static const exec_context_t *startup_context(void)
{
	exec_context_changes_t ecc;

	ecc.type = Restarting ? EXCT_RESTART : EXCT_INIT;
	ecc.w.wcontext = C_ROOT;
	return exc_create_context(&ecc, ECC_TYPE | ECC_WCONTEXT);
}

void SetRCDefaults(void)
{
	for (const default_row_t *row = default_rows; row->prefix != NULL; row++)
	{
		if (row->prefix == DEFAULTS_MARKER)
		{
			menu_bindings_startup_complete();
			continue;
		}
		std::string cmd = row->prefix;
		if (*row->text != '\0')
			cmd += TGettext((char *)row->text);
		cmd += row->suffix;
		const exec_context_t *exc = startup_context();
		execute_function(NULL, exc, cmd.c_str(), 0);
		exc_destroy_context(exc);
	}
}

static void run_function_if_defined(const exec_context_t *exc, const char *name)
{
	if (functions_is_complex_function(name))
	{
		std::string cmd = std::string("Function ") + name;
		execute_function(NULL, exc, cmd.c_str(), 0);
	}
}

void StartupStuff(void)
{
	const exec_context_t *exc = startup_context();

	CaptureAllWindows(exc, 0);
	if (Restarting)
		DisableRestoringState();
	checkPanFrames();
	fTarqInStartup = 0;
	resize_geometry_window();
	if (Scr.ClickTime < 0)
		Scr.ClickTime = -Scr.ClickTime;
	run_function_if_defined(exc, "StartFunction");
	run_function_if_defined(exc, get_init_function_name(Restarting == 1 ? 1 : 0));
	// Release the start-up grab of main, and with it the watch cursor.
	UngrabEm(GRAB_STARTUP);
	XUngrabPointer(dpy, CurrentTime);
	LoadGlobalState(state_filename);
	if (Restarting && state_filename != NULL)
		unlink(state_filename);
	exc_destroy_context(exc);
	Restarting = 0;
}
