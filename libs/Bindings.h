// Key, mouse and stroke bindings: the records, their lookup and grabs, and the context and modifier letters.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Kind of a binding.
typedef enum
{
  BIND_BUTTONPRESS = 0,
  BIND_BUTTONRELEASE = 1,
  BIND_KEYPRESS = 2,
  BIND_PKEYPRESS = 4,
  BIND_STROKE = 6
} binding_t;

#define BIND_IS_MOUSE_BINDING(t) ((t) == BIND_BUTTONPRESS || (t) == BIND_BUTTONRELEASE)
#define BIND_IS_KEY_BINDING(t) ((t) == BIND_KEYPRESS || (t) == BIND_PKEYPRESS)
#define BIND_IS_STROKE_BINDING(t) ((t) == BIND_STROKE)

// One binding; lists are linked through NextBinding, the newest record first. All
// strings are owned copies with leading and trailing white space removed.
typedef struct Binding
{
  unsigned char type;  // a binding_t
  char *Stroke_Seq;    // stroke sequence of a stroke binding
  int Button_Key;      // button (0: any) of mouse and stroke bindings; keycode of key bindings
  char *key_name;      // the key name as written; key bindings only
  int Context;         // win_context_t bits where the binding applies
  int Modifier;        // required modifier mask, or AnyModifier
  char *Action;        // command text
  char *Action2;       // second command text of some callers
  char *windowName;    // wildcard pattern limiting the binding to matching windows
  struct Binding *NextBinding;
} Binding;

// Window parts (bit values shared by bindings, styles and the window manager).
typedef enum
{
  C_NO_CONTEXT = 0,
  C_WINDOW = 0x1,
  C_TITLE = 0x2,
  C_ICON = 0x4,
  C_ROOT = 0x8,
  C_MENU = 0x10,
  C_PLACEMENT = 0x20,
  C_L1 = 0x40,
  C_R1 = 0x80,
  C_L2 = 0x100,
  C_R2 = 0x200,
  C_L3 = 0x400,
  C_R3 = 0x800,
  C_L4 = 0x1000,
  C_R4 = 0x2000,
  C_L5 = 0x4000,
  C_R5 = 0x8000,
  C_UNMANAGED = 0x10000,
  C_EWMH_DESKTOP = 0x20000,
  C_F_TOPLEFT = 0x100000,
  C_F_TOPRIGHT = 0x200000,
  C_F_BOTTOMLEFT = 0x400000,
  C_F_BOTTOMRIGHT = 0x800000,
  C_SB_LEFT = 0x1000000,
  C_SB_RIGHT = 0x2000000,
  C_SB_TOP = 0x4000000,
  C_SB_BOTTOM = 0x8000000,
  C_IGNORE_ALL = 0x80000000u,
  C_FRAME = 0xF00000,   // the four corners
  C_SIDEBAR = 0xF000000, // the four sides
  C_RALL = 0xAA80,      // all right buttons
  C_LALL = 0x5540,      // all left buttons
  C_DECOR = 0xFF0FFC2,  // frame, sides, all buttons, title
  C_ALL = 0xFF2FFCF,    // decor plus window, icon, root, desktop
  C_MENU_ITEM = 0x14
} win_context_t;

// One letter of a letter table; tables end with a row whose key is 0.
typedef struct
{
  char key;
  int value;
} charmap_t;

// The context letters, the modifier letters, and the modifiers assumed for keysym
// column m (entry m - 1, m = 1 to 8).
extern charmap_t win_contexts[];
extern charmap_t key_modifiers[];
extern unsigned int modifier_mapindex_to_mask[];

// Records and lists.

// Creates the records of one binding at the head of *pblist (one per keycode and
// modifier combination that produces keysym, or one for the button) and returns how
// many were made; 0 means the keyboard cannot produce the key.
int AddBinding(Display *dpy, Binding **pblist, binding_t type, const char *stroke, int button, KeySym keysym,
               const char *key_name, int modifiers, int contexts, const char *action, const char *action2,
               const char *windowName);
// Moves every record of *pblist_src that this binding would replace to the head of *pblist_dest.
void CollectBindingList(Display *dpy, Binding **pblist_src, Binding **pblist_dest, binding_t type,
                        const char *stroke, int button, KeySym keysym, int modifiers, int contexts,
                        const char *windowName);
// 1 when b1 would replace b2.
int replacesBinding(Binding *b1, Binding *b2);
// Removes b from the list; prev is its predecessor, or null to search for it.
void UnlinkBinding(Binding **pblist, Binding *b, Binding *prev);
// Unlinks b and frees it.
void RemoveBinding(Binding **pblist, Binding *b);
void FreeBindingStruct(Binding *b);
void FreeBindingList(Binding *b);

// Lookup.

// The action of the binding that an event triggers, or null. modifier is the event
// state, dead_modifiers the ignored modifiers; win_class and win_name may be null.
char *CheckBinding(Binding *blist, const char *stroke, int button_keycode, unsigned int modifier,
                   unsigned int dead_modifiers, int Context, binding_t type, const XClassHint *win_class,
                   const char *win_name);
// The same lookup for two (context, type, window) sets; *ret_is_second_binding tells
// which set gave the action (unchanged when nothing matched).
char *CheckTwoBindings(Bool *ret_is_second_binding, Binding *blist, const char *stroke, int button_keycode,
                       unsigned int modifier, unsigned int dead_modifiers, int Context, binding_t type,
                       const XClassHint *win_class, const char *win_name, int Context2, binding_t type2,
                       const XClassHint *win_class2, const char *win_name2);
// 1 when the action begins with "--" (the event is left to the application).
int is_pass_through_action(const char *action);
// 1 when the binding has no window name, or the pattern matches the window's name,
// resource name or resource class (both class hint and name needed).
int does_binding_apply_to_window(Binding *binding, const XClassHint *win_class, const char *win_name);
// 1 when record b matches the event; modifier is already masked, used_modifiers the
// modifiers that count.
int __compare_binding(Binding *b, const char *stroke, int button_keycode, unsigned int modifier,
                      unsigned int used_modifiers, int Context, binding_t type, const XClassHint *win_class,
                      const char *win_name);

// Grabs (fGrab non-zero grabs, zero ungrabs; contexts: the window parts w stands for).

void GrabWindowKey(Display *dpy, Window w, Binding *binding, unsigned int contexts, unsigned int dead_modifiers,
                   Bool fGrab);
void GrabWindowButton(Display *dpy, Window w, Binding *binding, unsigned int contexts,
                      unsigned int dead_modifiers, Cursor cursor, Bool fGrab);
void GrabWindowKeyOrButton(Display *dpy, Window w, Binding *binding, unsigned int contexts,
                           unsigned int dead_modifiers, Cursor cursor, Bool fGrab);
// Every record of a list, as one batch under a server grab.
void GrabAllWindowKeys(Display *dpy, Window w, Binding *blist, unsigned int contexts, unsigned int dead_modifiers,
                       Bool fGrab);
void GrabAllWindowButtons(Display *dpy, Window w, Binding *blist, unsigned int contexts,
                          unsigned int dead_modifiers, Cursor cursor, Bool fGrab);
void GrabAllWindowKeysAndButtons(Display *dpy, Window w, Binding *blist, unsigned int contexts,
                                 unsigned int dead_modifiers, Cursor cursor, Bool fGrab);

// Key names.

// The key symbol of a key name that this keyboard can produce, or 0 (NoSymbol).
KeySym TarqStringToKeysym(Display *dpy, const char *key);

// Letters.

// ORs the values of the letters of string into *ret (cleared first); unknown letters are
// reported with errstring and skipped. Returns 1 when some letter was unknown, else 0.
int charmap_string_to_mask(int *ret, const char *string, charmap_t *table, const char *errstring);
// The letter whose value equals mask exactly (first in table order), or 0.
char charmap_mask_to_char(int mask, charmap_t *table);
// New string of at most 32 upper-case letters that spell mask.
char *charmap_table_to_string(int mask, charmap_t *table);
int wcontext_string_to_wcontext(const char *in_context, int *out_context_mask);
int modifiers_string_to_modmask(const char *in_modifiers, int *out_modifier_mask);
char wcontext_wcontext_to_char(win_context_t wcontext);
// All four corner bits when any is set, all four side bits when any is set.
win_context_t wcontext_merge_border_wcontext(win_context_t wcontext);
