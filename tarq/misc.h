// Small services of the window manager: the message log tarq_msg, counted pointer grabs and helpers on windows, rectangles and the server time.
#pragma once

#include <X11/Xlib.h>

#include "screen.h"

// Message levels of tarq_msg.
typedef enum
{
	DBG = 0,
	ECHO = 1,
	INFO = 2,
	WARN = 3,
	OLD = 4,
	ERR = 5
} tarq_msg_t;

// Texts of level ERR sent to modules are cut to this length (with "...\n").
#define TARQ_MSG_MODULE_LIMIT 999

// Prints "[<program>][<id>]: <level prefix><message>\n" to standard error; for
// ECHO the message is printed as it is, not used as a format.  Messages of
// level ERR are also sent to every module as an M_ERROR packet.
void tarq_msg(tarq_msg_t type, const char *id, const char *msg, ...)
	__attribute__((format(printf, 3, 4)));
// The number of tarq_msg calls so far: a caller tells whether a command has reported anything itself.
extern unsigned long tarq_msg_count;
// Hint after a message about a broken client: report it to the application's owner.
void tarq_msg_report_app(void);
// The same hint, asking to tell the window manager's makers too.
void tarq_msg_report_app_and_makers(void);

// Grabs the pointer for grab context 2 to 7 (nested grabs are counted);
// cursor is a cursor_t index, 0 leaves the cursor alone.  1 when held.
int GrabEm(int cursor, int grab_context);
// Releases one grab of the context (1 to 7); 1 when one was released.
int UngrabEm(int ungrab_context);
// Changes the cursor of the active pointer grab (0 does nothing).
void change_grab_cursor(int cursor);

// Two sizes in percent of the screen (or pixels with a 'p' suffix).
int GetTwoArguments(char *action, int *val1, int *val2, int *val1_unit, int *val2_unit);
// The one optional number of a command (decimal, or any base with any_base): 1 with *value set when the first
// word is a number, 0 when there is no word, -1 after a message naming the command when the word is no number.
int GetOptionalNumberArgument(const char *command, const char *action, int *value, bool any_base = false);
// Records what the next "+" line continues.
void set_last_added_item(last_added_item_t type, void *item);
// Sets colours (and the core font of flf, when it has one) on Scr.TitleGC.
void NewFontAndColor(TlocaleFont *flf, Pixel color, Pixel backcolor);
// Turns a key press of an interactive operation into pointer motion.
void Keyboard_shortcuts(XEvent *ev, TarqWindow *fw, int *x_defect, int *y_defect, int ReturnEvent);
// 1 when fw is a record in the window list.
int check_if_tarq_window_exists(TarqWindow *fw);
// The largest multiple of m not above x.
int truncate_to_multiple(int x, int m);
// 1 when desk is the current desk and the rectangle overlaps the screen.
int IsRectangleOnThisPage(const rectangle *rec, int desk);
// The managed window under the pointer, or NULL.
TarqWindow *get_pointer_tarq_window(void);
// The current X server time, by a round trip on Scr.NoFocusWin.
Time get_server_time(void);
// Debugging aid: prints a rectangle to standard error.
void print_g(const char *text, const rectangle *g);

// Scratch GC values shared by the code that changes a GC for one drawing operation.
extern XGCValues Globalgcv;
extern unsigned long Globalgcm;
