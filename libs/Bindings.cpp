// Key, mouse and stroke bindings: the records, their lookup and grabs, and the context and modifier letters.
#include "Bindings.h"

#include "Grab.h"
#include "Strings.h"
#include "safemalloc.h"
#include "wild.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <unordered_set>

// Keys are in lower case because the lookup lowers each input letter first. Order matters when a
// mask is spelled back: f stands before the four corners, so a mask with all four corner bits
// becomes a single F, and the row clears those bits before the corner rows are reached. The row
// with key 0 ends every walk.
charmap_t win_contexts[] = {
  {'r', C_ROOT},
  {'t', C_TITLE},
  {'w', C_WINDOW},
  {'f', C_FRAME},
  {'i', C_ICON},
  {'a', C_ALL},
  {'1', C_L1},
  {'2', C_R1},
  {'3', C_L2},
  {'4', C_R2},
  {'5', C_L3},
  {'6', C_R3},
  {'7', C_L4},
  {'8', C_R4},
  {'9', C_L5},
  {'0', C_R5},
  {'d', C_EWMH_DESKTOP},
  {'<', C_F_TOPLEFT},
  {'^', C_F_TOPRIGHT},
  {'>', C_F_BOTTOMRIGHT},
  {'v', C_F_BOTTOMLEFT},
  {'s', C_SIDEBAR},
  {'[', C_SB_LEFT},
  {']', C_SB_RIGHT},
  {'-', C_SB_TOP},
  {'_', C_SB_BOTTOM},
  {'m', C_MENU},
  {'p', C_PLACEMENT},
  {0, 0},
};

// The letters m and 1 both set Mod1Mask. The letter n adds no bits, but its row makes "n" a known
// letter, so a binding without modifiers can be written without an error.
charmap_t key_modifiers[] = {
  {'s', ShiftMask},
  {'c', ControlMask},
  {'l', LockMask},
  {'m', Mod1Mask},
  {'1', Mod1Mask},
  {'2', Mod2Mask},
  {'3', Mod3Mask},
  {'4', Mod4Mask},
  {'5', Mod5Mask},
  {'a', AnyModifier},
  {'n', 0},
  {0, 0},
};

// Column 1 is Shift, column 2 Mod3 (mode switch), column 3 both, then one modifier each.
unsigned int modifier_mapindex_to_mask[] = {0x1, 0x20, 0x21, 0x4, 0x8, 0x10, 0x40, 0x80};

namespace {

// The display's keycode range, read on the first key binding.
bool have_keycode_range = false;
int min_keycode = 0;
int max_keycode = 0;

// Set while a whole list is grabbed, so that single grabs leave the sync to the batch.
bool is_grabbing_everything = false;

// The highest keysym column examined per keycode.
constexpr int max_keysym_column = 8;

// Gives NoSymbol for a column the key does not have, which ends the column loop in AddBinding.
KeySym keysym_of_column(Display *dpy, int keycode, int column)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The core mapping with its case rule for the first two columns is what a binding
  // must agree with; the XKB lookup numbers groups and levels differently.
  return XKeycodeToKeysym(dpy, (KeyCode)keycode, column);
#pragma GCC diagnostic pop
}

// Two nulls are equal, while null and a string differ. A binding without a window name therefore
// never counts as the same as one limited to a window.
int strings_equal(const char *a, const char *b)
{
  if (a == NULL || b == NULL)
    return a == b;
  return strcmp(a, b) == 0;
}

// Fills every field of a new record and puts it at the head of the list. The strings are copied,
// so the caller keeps its own, and several records made for one key share no memory.
void push_binding(Binding **pblist, binding_t type, const char *stroke, int button_key, const char *key_name,
                  int modifiers, int contexts, const char *action, const char *action2, const char *windowName)
{
  Binding *b = tarq_new(Binding);
  b->type = (unsigned char)type;
  b->Stroke_Seq = stripcpy(stroke);
  b->Button_Key = button_key;
  b->key_name = BIND_IS_KEY_BINDING(type) ? stripcpy(key_name) : NULL;
  b->Context = contexts;
  b->Modifier = modifiers;
  b->Action = stripcpy(action);
  b->Action2 = stripcpy(action2);
  b->windowName = stripcpy(windowName);
  b->NextBinding = *pblist;
  *pblist = b;
}

// Calls f with modifiers, then with modifiers plus each non-empty subset of the
// ignored modifiers it lacks, so that the binding works with any of them held.
template <typename F> void for_each_modifier_combination(int modifiers, unsigned int dead_modifiers, F f)
{
  f((unsigned int)modifiers);
  // AnyModifier already covers every modifier state, so further combinations would add nothing.
  if (modifiers == AnyModifier)
    return;
  // Limited to the eight real modifier bits, and to those the binding does not already require.
  unsigned int extra = dead_modifiers & ~(unsigned int)modifiers & 0xFF;
  // Subtracting 1 and masking steps down through all non-empty subsets of extra. With modifiers
  // 0x4 and ignored modifiers 0x12, f gets 0x4, then 0x16, 0x14 and 0x6. Each further ignored
  // modifier doubles the number of calls.
  for (unsigned int s = extra; s != 0; s = (s - 1) & extra)
    f((unsigned int)modifiers | s);
}

} // namespace

// For a key, tries every keycode and keysym column and makes a record wherever the column yields
// keysym, adding the modifiers that select that column. One key name can thus give several
// records, on different keycodes or with different modifiers.
int AddBinding(Display *dpy, Binding **pblist, binding_t type, const char *stroke, int button, KeySym keysym,
               const char *key_name, int modifiers, int contexts, const char *action, const char *action2,
               const char *windowName)
{
  int is_key = BIND_IS_KEY_BINDING(type);
  int first, last, max_column;

  if (is_key) {
    if (!have_keycode_range) {
      XDisplayKeycodes(dpy, &min_keycode, &max_keycode);
      have_keycode_range = true;
    }
    first = min_keycode;
    last = max_keycode;
    max_column = max_keysym_column;
  } else {
    // One pass with one column: counts stays true for a button, so exactly one record is made.
    first = last = button;
    max_column = 0;
  }

  int count = 0;
  for (int i = first; i <= last; i++) {
    // Records made for this keycode: bit 0 stands for one with the modifiers as given, bit m for
    // one with the modifiers of column m added.
    unsigned int bound_mask = 0;
    for (int m = 0; m <= max_column; m++) {
      KeySym tkeysym = NoSymbol;
      bool counts = true;
      if (is_key) {
        tkeysym = keysym_of_column(dpy, i, m);
        counts = (tkeysym == keysym);
      }
      if (counts) {
        int add_modifiers = 0;
        unsigned int bind_mask = 1;
        bool plain_blocks = false;
        // Column 1 needs Shift. If keysym A is only in this column and the binding asks for no
        // modifiers, the record gets ShiftMask. If Shift or AnyModifier is already asked for,
        // nothing is added and the record counts as a plain one.
        if (m == 1) {
          if (modifiers != AnyModifier && !(modifiers & ShiftMask)) {
            add_modifiers = ShiftMask;
            bind_mask = 1u << 1;
            plain_blocks = true;
          }
        } else if (m >= 2) {
          // The whole mask must be present: column 3 has 0x21, so a binding with Shift alone still
          // gets Mod3 added.
          unsigned int mask = modifier_mapindex_to_mask[m - 1];
          if (modifiers != AnyModifier && ((unsigned int)modifiers & mask) != mask) {
            add_modifiers = (int)mask;
            bind_mask = 1u << m;
            plain_blocks = true;
          }
        }
        // Stops at a combination already bound, and at a column needing extra modifiers once a
        // plain record exists. A key with the same keysym in columns 0 and 1 therefore gets one
        // plain record and no second one with Shift.
        if ((bound_mask & bind_mask) || (plain_blocks && (bound_mask & 1)))
          break;
        push_binding(pblist, type, stroke, i, key_name, modifiers | add_modifiers, contexts, action, action2,
                     windowName);
        bound_mask |= bind_mask;
        count++;
      }
      // The first empty column ends the scan of this keycode; later columns are not looked at.
      if (is_key && tkeysym == NoSymbol)
        break;
    }
  }
  return count;
}

// Compares what triggers a binding, not what it does: the actions and the key name play no part.
// Modifiers must be equal as written, so AnyModifier matches only AnyModifier here.
int replacesBinding(Binding *b1, Binding *b2)
{
  if (b1->type != b2->type || b1->Context != b2->Context || b1->Modifier != b2->Modifier ||
      b1->Button_Key != b2->Button_Key)
    return 0;
  if (!strings_equal(b1->windowName, b2->windowName))
    return 0;
  if (BIND_IS_STROKE_BINDING(b1->type) && !strings_equal(b1->Stroke_Seq, b2->Stroke_Seq))
    return 0;
  return 1;
}

// A prev that is given must be the direct predecessor of b, as it is not checked. When b is not in
// the list and prev is null, nothing changes.
void UnlinkBinding(Binding **pblist, Binding *b, Binding *prev)
{
  if (prev == NULL) {
    if (*pblist == b) {
      *pblist = b->NextBinding;
      // The link is cleared, so a caller walking the list must read NextBinding before unlinking.
      b->NextBinding = NULL;
      return;
    }
    for (prev = *pblist; prev != NULL && prev->NextBinding != b; prev = prev->NextBinding)
      ;
    if (prev == NULL)
      return;
  }
  prev->NextBinding = b->NextBinding;
  b->NextBinding = NULL;
}

// Passing no predecessor costs a search, except for the head, which is found at once. The record
// is freed in either case.
void RemoveBinding(Binding **pblist, Binding *b)
{
  UnlinkBinding(pblist, b, NULL);
  FreeBindingStruct(b);
}

// The record must already be out of its list, since no link is mended here. Strings may be null,
// which free accepts.
void FreeBindingStruct(Binding *b)
{
  free(b->Stroke_Seq);
  free(b->key_name);
  free(b->Action);
  free(b->Action2);
  free(b->windowName);
  free(b);
}

void FreeBindingList(Binding *b)
{
  while (b != NULL) {
    // Read before the record that holds it is freed.
    Binding *next = b->NextBinding;
    FreeBindingStruct(b);
    b = next;
  }
}

void CollectBindingList(Display *dpy, Binding **pblist_src, Binding **pblist_dest, binding_t type,
                        const char *stroke, int button, KeySym keysym, int modifiers, int contexts,
                        const char *windowName)
{
  Binding *tmplist = NULL;

  // Lets AddBinding work out the keycodes and modifiers, so that the templates have the same
  // triggers as the records a real binding would get. Their actions are null because
  // replacesBinding ignores them.
  AddBinding(dpy, &tmplist, type, stroke, button, keysym, NULL, modifiers, contexts, NULL, NULL, windowName);
  Binding *prev = NULL;
  for (Binding *b = *pblist_src; b != NULL;) {
    Binding *next = b->NextBinding;
    bool moved = false;
    Binding *tprev = NULL;
    // Each template is used up by the first source record it fits, so the inner list shrinks as
    // records are moved. Moved records end up in reverse order at the head of the destination.
    for (Binding *t = tmplist; t != NULL; tprev = t, t = t->NextBinding) {
      if (replacesBinding(t, b)) {
        UnlinkBinding(pblist_src, b, prev);
        b->NextBinding = *pblist_dest;
        *pblist_dest = b;
        UnlinkBinding(&tmplist, t, tprev);
        FreeBindingStruct(t);
        moved = true;
        break;
      }
    }
    // Only a record that stays becomes the predecessor; after a move, prev is still directly
    // before next.
    if (!moved)
      prev = b;
    b = next;
  }
  // What remains are templates that fitted no source record.
  FreeBindingList(tmplist);
}

int is_pass_through_action(const char *action)
{
  return action != NULL && strncmp(action, "--", 2) == 0;
}

int does_binding_apply_to_window(Binding *binding, const XClassHint *win_class, const char *win_name)
{
  if (binding->windowName == NULL)
    return 1;
  if (win_class == NULL || win_name == NULL)
    return 0;
  // A class hint may lack a resource name or class; a null string is matched only by the pattern
  // "*".
  return matchWildcards(binding->windowName, win_name) || matchWildcards(binding->windowName, win_class->res_name) ||
         matchWildcards(binding->windowName, win_class->res_class);
}

int __compare_binding(Binding *b, const char *stroke, int button_keycode, unsigned int modifier,
                      unsigned int used_modifiers, int Context, binding_t type, const XClassHint *win_class,
                      const char *win_name)
{
  // One shared context bit is enough, while the type must be equal: a press binding does not
  // answer a release.
  if (b->type != type || !(b->Context & Context))
    return 0;
  // Compares exactly, but only among the modifiers that count. With Lock (0x2) ignored, a Control
  // binding (0x4) accepts state 0x6, which arrives here as 0x4, and refuses 0x5 because Shift is
  // also held.
  if (b->Modifier != AnyModifier && ((unsigned int)b->Modifier & used_modifiers) != modifier)
    return 0;
  if (BIND_IS_MOUSE_BINDING(type)) {
    if (button_keycode != b->Button_Key && b->Button_Key != 0)
      return 0;
  } else if (BIND_IS_KEY_BINDING(type)) {
    if (button_keycode != b->Button_Key)
      return 0;
  } else if (BIND_IS_STROKE_BINDING(type)) {
    if (!strings_equal(stroke, b->Stroke_Seq) || button_keycode != b->Button_Key)
      return 0;
  }
  return does_binding_apply_to_window(b, win_class, win_name);
}

namespace {

// One candidate (context, type, window) set of a lookup.
struct lookup_set
{
  int Context;
  binding_t type;
  // Null for either win_class or win_name leaves only bindings without a window name able to
  // match.
  const XClassHint *win_class;
  const char *win_name;
};

// The walk shared by CheckBinding and CheckTwoBindings; *ret_set receives the index of
// the set that gave the result.
char *check_bindings(Binding *blist, const char *stroke, int button_keycode, unsigned int modifier,
                     unsigned int dead_modifiers, const lookup_set *sets, int nsets, int *ret_set)
{
  unsigned int used_modifiers = ~dead_modifiers;
  char *action = NULL;
  bool found = false;

  // Drops the ignored modifiers and all bits above the eight modifiers, such as held pointer
  // buttons. State 0x112 with ignored modifiers 0x12 becomes 0.
  modifier &= ~dead_modifiers & 0xFF;
  // The walk goes on after a general match, because a binding naming this window may stand further
  // down and takes precedence. Among general matches the first in the list, the newest, is kept.
  for (Binding *b = blist; b != NULL; b = b->NextBinding) {
    // List order comes before set order: the sets decide only when the same record fits both.
    for (int i = 0; i < nsets; i++) {
      const lookup_set &s = sets[i];
      if (!__compare_binding(b, stroke, button_keycode, modifier, used_modifiers, s.Context, s.type, s.win_class,
                             s.win_name))
        continue;
      if (b->windowName != NULL) {
        // A binding for this window wins at once; "--" hands the event to the application.
        *ret_set = i;
        return is_pass_through_action(b->Action) ? NULL : b->Action;
      }
      if (!found) {
        action = b->Action;
        *ret_set = i;
        // Kept apart from action, which may be null: a matching record without an action still
        // hides the older general ones.
        found = true;
      }
    }
  }
  return action;
}

} // namespace

char *CheckBinding(Binding *blist, const char *stroke, int button_keycode, unsigned int modifier,
                   unsigned int dead_modifiers, int Context, binding_t type, const XClassHint *win_class,
                   const char *win_name)
{
  lookup_set set = {Context, type, win_class, win_name};
  int which = -1;
  return check_bindings(blist, stroke, button_keycode, modifier, dead_modifiers, &set, 1, &which);
}

char *CheckTwoBindings(Bool *ret_is_second_binding, Binding *blist, const char *stroke, int button_keycode,
                       unsigned int modifier, unsigned int dead_modifiers, int Context, binding_t type,
                       const XClassHint *win_class, const char *win_name, int Context2, binding_t type2,
                       const XClassHint *win_class2, const char *win_name2)
{
  lookup_set sets[2] = {{Context, type, win_class, win_name}, {Context2, type2, win_class2, win_name2}};
  int which = -1;
  char *action = check_bindings(blist, stroke, button_keycode, modifier, dead_modifiers, sets, 2, &which);
  // An index of -1 means no match. A null action alone does not tell, since a pass-through binding
  // also returns null but does set the index.
  if (which >= 0)
    *ret_is_second_binding = (which == 1) ? True : False;
  return action;
}

void GrabWindowKey(Display *dpy, Window w, Binding *binding, unsigned int contexts, unsigned int dead_modifiers,
                   Bool fGrab)
{
  if (!BIND_IS_KEY_BINDING(binding->type) || !(contexts & (unsigned int)binding->Context))
    return;
  // An X grab applies only to its exact modifier state, so a press with an ignored modifier held
  // needs a grab of its own.
  for_each_modifier_combination(binding->Modifier, dead_modifiers, [&](unsigned int mods) {
    if (fGrab)
      XGrabKey(dpy, binding->Button_Key, mods, w, True, GrabModeAsync, GrabModeAsync);
    else
      XUngrabKey(dpy, binding->Button_Key, mods, w);
  });
  // A round trip for each binding would make long lists slow, so batches leave this out.
  if (!is_grabbing_everything)
    XSync(dpy, False);
}

void GrabWindowButton(Display *dpy, Window w, Binding *binding, unsigned int contexts,
                      unsigned int dead_modifiers, Cursor cursor, Bool fGrab)
{
  // A binding without an action takes no button away from the application.
  if (binding->Action == NULL || !(contexts & (unsigned int)binding->Context))
    return;
  // A stroke binding is grabbed only when it names a button; button 0 makes no grab for it.
  if (!BIND_IS_MOUSE_BINDING(binding->type) && !(BIND_IS_STROKE_BINDING(binding->type) && binding->Button_Key > 0))
    return;
  int first = binding->Button_Key, last = binding->Button_Key;
  // Button 0 means any button, grabbed as 1 to 9 one by one. With two ignored modifiers that is 9
  // * 4 = 36 requests.
  if (binding->Button_Key == 0) {
    first = 1;
    last = 9;
  }
  for (int button = first; button <= last; button++) {
    for_each_modifier_combination(binding->Modifier, dead_modifiers, [&](unsigned int mods) {
      // GrabModeSync freezes the pointer at the press until XAllowEvents is called, so the press
      // can still be replayed to the application.
      if (fGrab)
        XGrabButton(dpy, (unsigned int)button, mods, w, True, ButtonPressMask | ButtonReleaseMask, GrabModeSync,
                    GrabModeAsync, None, cursor);
      else
        XUngrabButton(dpy, (unsigned int)button, mods, w);
    });
    if (!is_grabbing_everything)
      XSync(dpy, False);
  }
}

void GrabWindowKeyOrButton(Display *dpy, Window w, Binding *binding, unsigned int contexts,
                           unsigned int dead_modifiers, Cursor cursor, Bool fGrab)
{
  if (BIND_IS_KEY_BINDING(binding->type))
    GrabWindowKey(dpy, w, binding, contexts, dead_modifiers, fGrab);
  else
    GrabWindowButton(dpy, w, binding, contexts, dead_modifiers, cursor, fGrab);
}

namespace {

// Runs grab for every record of the list as one batch under a server grab; nothing waits for the grab itself.
template <typename F> void grab_list_as_batch(Display *dpy, Binding *blist, F grab)
{
  MyXGrabServerUnsynced(dpy);
  is_grabbing_everything = true;
  for (Binding *b = blist; b != NULL; b = b->NextBinding)
    grab(b);
  // Cleared, not restored, so one such batch must not run inside another.
  is_grabbing_everything = false;
  MyXUngrabServer(dpy);
}

} // namespace

void GrabAllWindowKeys(Display *dpy, Window w, Binding *blist, unsigned int contexts, unsigned int dead_modifiers,
                       Bool fGrab)
{
  // Each key and modifier pair is grabbed once, whatever number of bindings name it (for other contexts of the
  // window, other window names, other keysyms of the key), and without a server grab: the grabs of a new
  // window under 10,000 bindings held every other client for almost half a second.
  std::unordered_set<unsigned long long> done;
  // The earlier value is put back at the end, so a call from within a batch does not turn its
  // syncs back on.
  bool was_grabbing_everything = is_grabbing_everything;
  is_grabbing_everything = true;
  for (Binding *b = blist; b != NULL; b = b->NextBinding) {
    if (!BIND_IS_KEY_BINDING(b->type) || !(contexts & (unsigned int)b->Context))
      continue;
    // Keycode in the upper half, modifiers in the lower: keycode 38 with Control (0x4) gives
    // 0x2600000004.
    unsigned long long pair = ((unsigned long long)(unsigned int)b->Button_Key << 32) | (unsigned int)b->Modifier;
    // insert reports false in second for a pair already seen, and the grab is skipped.
    if (done.insert(pair).second)
      GrabWindowKey(dpy, w, b, contexts, dead_modifiers, fGrab);
  }
  is_grabbing_everything = was_grabbing_everything;
  // Sends the requests without waiting for the server to answer, unlike XSync.
  XFlush(dpy);
}

void GrabAllWindowButtons(Display *dpy, Window w, Binding *blist, unsigned int contexts,
                          unsigned int dead_modifiers, Cursor cursor, Bool fGrab)
{
  grab_list_as_batch(dpy, blist,
                     [&](Binding *b) { GrabWindowButton(dpy, w, b, contexts, dead_modifiers, cursor, fGrab); });
}

void GrabAllWindowKeysAndButtons(Display *dpy, Window w, Binding *blist, unsigned int contexts,
                                 unsigned int dead_modifiers, Cursor cursor, Bool fGrab)
{
  // the keys as a new frame's are grabbed: each pair once, without a server grab (an icon made under 10,000
  // bindings held every other client for seconds); the buttons, never many, as one batch
  GrabAllWindowKeys(dpy, w, blist, contexts, dead_modifiers, fGrab);
  grab_list_as_batch(dpy, blist, [&](Binding *b) {
    // Key bindings were dealt with above, so only mouse and stroke bindings go on.
    if ((contexts & (unsigned int)b->Context) && !BIND_IS_KEY_BINDING(b->type))
      GrabWindowButton(dpy, w, b, contexts, dead_modifiers, cursor, fGrab);
  });
}

KeySym TarqStringToKeysym(Display *dpy, const char *key)
{
  KeySym keysym;

  if (key == NULL)
    return 0;
  // Tries the name with a lower-case first letter, then with an upper-case one. Both "a" and "A"
  // give the keysym of a, while "return" fails at first and is found as "Return". The other
  // letters must be written correctly.
  if (isalpha((unsigned char)key[0])) {
    std::string s = key;
    s[0] = (char)tolower((unsigned char)s[0]);
    keysym = XStringToKeysym(s.c_str());
    if (keysym == NoSymbol) {
      s[0] = (char)toupper((unsigned char)s[0]);
      keysym = XStringToKeysym(s.c_str());
    }
  } else {
    keysym = XStringToKeysym(key);
  }
  // A valid name is still refused when no key of this keyboard produces it.
  if (keysym == NoSymbol || XKeysymToKeycode(dpy, keysym) == 0)
    return 0;
  return keysym;
}

int charmap_string_to_mask(int *ret, const char *string, charmap_t *table, const char *errstring)
{
  int error = 0;

  *ret = 0;
  // A null string gives mask 0 and is no error.
  if (string == NULL)
    return 0;
  for (const char *p = string; *p; p++) {
    // The cast keeps characters above 127 from reaching tolower as negative values, which it does
    // not allow.
    char c = (char)tolower((unsigned char)*p);
    charmap_t *row;
    for (row = table; row->key != 0 && row->key != c; row++)
      ;
    // Letters add up: "TS1" in the context table gives 0x2 | 0xF000000 | 0x40 = 0xF000042. After
    // an unknown letter the loop goes on, so the known ones still count.
    if (row->key != 0) {
      *ret |= row->value;
    } else {
      fprintf(stderr, "charmap_string_to_mask: %s %c\n", errstring, c);
      error = 1;
    }
  }
  return error;
}

char charmap_mask_to_char(int mask, charmap_t *table)
{
  for (charmap_t *row = table; row->key != 0; row++) {
    // Tests for equality, not for shared bits, so a mask of several parts has a letter only if one
    // row holds that very combination, as f does for the four corners.
    if (row->value == mask)
      return row->key;
  }
  return 0;
}

char *charmap_table_to_string(int mask, charmap_t *table)
{
  char letters[33];
  int len = 0;
  int remainder = mask;

  for (charmap_t *row = table; row->key != 0; row++) {
    // Each row that shares a bit with the remainder adds its letter and takes its bits away. With
    // the modifier table, mask 0x5 gives "SC". C_ALL is left to the other branch, since it
    // overlaps nearly every row.
    if ((remainder & row->value) && row->value != C_ALL) {
      if (len < 32)
        letters[len++] = (char)toupper((unsigned char)row->key);
      // Done even when the buffer is full, so later rows see the right remainder.
      remainder &= ~row->value;
    } else if (mask == row->value) {
      // An exact match replaces the letters gathered so far: C_ALL collects letters from the rows
      // before it, then becomes just "A". Mask 0 with the modifier table becomes "N" in this way.
      letters[0] = (char)toupper((unsigned char)row->key);
      len = 1;
      break;
    }
  }
  letters[len] = 0;
  // The buffer is local, so the caller gets a copy of its own.
  return safestrdup(letters);
}

int wcontext_string_to_wcontext(const char *in_context, int *out_context_mask)
{
  return charmap_string_to_mask(out_context_mask, in_context, win_contexts, "bad context");
}

int modifiers_string_to_modmask(const char *in_modifiers, int *out_modifier_mask)
{
  return charmap_string_to_mask(out_modifier_mask, in_modifiers, key_modifiers, "bad modifier");
}

char wcontext_wcontext_to_char(win_context_t wcontext)
{
  return charmap_mask_to_char((int)wcontext, win_contexts);
}

win_context_t wcontext_merge_border_wcontext(win_context_t wcontext)
{
  // Unsigned, because the highest context bit does not fit a positive int. As an example, a title
  // and one corner, 0x100002, become 0xF00002.
  unsigned int c = (unsigned int)wcontext;
  if (c & C_FRAME)
    c |= C_FRAME;
  if (c & C_SIDEBAR)
    c |= C_SIDEBAR;
  return (win_context_t)c;
}
