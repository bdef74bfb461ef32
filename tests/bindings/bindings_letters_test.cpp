// Tests of binding records without a display: context and modifier letters, lookup rules, replacement and removal.
#include <gtest/gtest.h>

#include "owned_string.h"

#include "Bindings.h"

#include <stdlib.h>
#include <string>

using tarq_test::take;

namespace {

TEST(BindingLetters, EveryContextLetterHasItsValue)
{
  struct {
    char letter;
    int value;
  } rows[] = {{'r', C_ROOT},       {'t', C_TITLE},        {'w', C_WINDOW},          {'f', C_FRAME},
              {'i', C_ICON},       {'a', C_ALL},          {'1', C_L1},              {'2', C_R1},
              {'3', C_L2},         {'4', C_R2},           {'5', C_L3},              {'6', C_R3},
              {'7', C_L4},         {'8', C_R4},           {'9', C_L5},              {'0', C_R5},
              {'d', C_EWMH_DESKTOP}, {'<', C_F_TOPLEFT},  {'^', C_F_TOPRIGHT},      {'>', C_F_BOTTOMRIGHT},
              {'v', C_F_BOTTOMLEFT}, {'s', C_SIDEBAR},    {'[', C_SB_LEFT},         {']', C_SB_RIGHT},
              {'-', C_SB_TOP},     {'_', C_SB_BOTTOM},    {'m', C_MENU},            {'p', C_PLACEMENT}};
  int n = 0;
  for (charmap_t *row = win_contexts; row->key; row++, n++) {
    ASSERT_LT(n, 28);
    EXPECT_EQ(row->key, rows[n].letter) << n;
    EXPECT_EQ(row->value, rows[n].value) << row->key;
  }
  EXPECT_EQ(n, 28);
  EXPECT_EQ(C_ALL, C_DECOR | C_WINDOW | C_ICON | C_ROOT | C_EWMH_DESKTOP);
  EXPECT_EQ(C_DECOR, C_FRAME | C_SIDEBAR | C_RALL | C_LALL | C_TITLE);
}

TEST(BindingLetters, EveryModifierLetterHasItsValue)
{
  const char *letters = "sclm12345an";
  int values[] = {ShiftMask, ControlMask, LockMask, Mod1Mask, Mod1Mask, Mod2Mask,
                  Mod3Mask,  Mod4Mask,    Mod5Mask, AnyModifier, 0};
  int n = 0;
  for (charmap_t *row = key_modifiers; row->key; row++, n++) {
    ASSERT_LT(n, 11);
    EXPECT_EQ(row->key, letters[n]);
    EXPECT_EQ(row->value, values[n]) << row->key;
  }
  EXPECT_EQ(n, 11);
}

TEST(BindingLetters, StringsToMasks)
{
  struct {
    const char *text;
    bool contexts;
    int mask;
    int error;
    const char *message;
  } cases[] = {
    {"TF", true, C_TITLE | C_FRAME, 0, ""},
    {"tx", true, C_TITLE, 1, "charmap_string_to_mask: bad context x\n"},
    {"A", true, C_ALL, 0, ""},
    {"<^v>", true, C_FRAME, 0, ""},
    {"", true, 0, 0, ""},
    {"SC", false, ShiftMask | ControlMask, 0, ""},
    {"M4", false, Mod1Mask | Mod4Mask, 0, ""},
    {"N", false, 0, 0, ""},
    {"cQz", false, ControlMask, 1, "charmap_string_to_mask: bad modifier q\ncharmap_string_to_mask: bad modifier z\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    int mask = -1;
    testing::internal::CaptureStderr();
    int error = c.contexts ? wcontext_string_to_wcontext(c.text, &mask) : modifiers_string_to_modmask(c.text, &mask);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(error, c.error);
  }
}

TEST(BindingLetters, MasksToLetters)
{
  EXPECT_EQ(take(charmap_table_to_string(C_TITLE | C_WINDOW, win_contexts)), "TW");
  EXPECT_EQ(take(charmap_table_to_string(C_ALL, win_contexts)), "A");
  EXPECT_EQ(take(charmap_table_to_string(C_FRAME | C_ROOT, win_contexts)), "RF");
  EXPECT_EQ(take(charmap_table_to_string(C_SB_LEFT | C_L1, win_contexts)), "1S");
  EXPECT_EQ(take(charmap_table_to_string(ControlMask | Mod1Mask, key_modifiers)), "CM");
  EXPECT_EQ(take(charmap_table_to_string(0, key_modifiers)), "N");
  EXPECT_EQ(take(charmap_table_to_string(Mod1Mask, key_modifiers)), "1");
  EXPECT_EQ(take(charmap_table_to_string(AnyModifier, key_modifiers)), "A");

  EXPECT_EQ(charmap_mask_to_char(Mod1Mask, key_modifiers), 'm');
  EXPECT_EQ(wcontext_wcontext_to_char(C_FRAME), 'f');
  EXPECT_EQ(wcontext_wcontext_to_char(C_F_TOPLEFT), '<');
  EXPECT_EQ(wcontext_wcontext_to_char((win_context_t)(C_TITLE | C_WINDOW)), 0);

  EXPECT_EQ(wcontext_merge_border_wcontext(C_F_TOPRIGHT), C_FRAME);
  EXPECT_EQ(wcontext_merge_border_wcontext((win_context_t)(C_SB_TOP | C_TITLE)), C_SIDEBAR | C_TITLE);
  EXPECT_EQ(wcontext_merge_border_wcontext(C_WINDOW), C_WINDOW);
}

// Mouse and stroke bindings need no display: their range is the single button.
class BindingLookup : public ::testing::Test {
protected:
  void TearDown() override { FreeBindingList(list); }
  void mouse(int button, int mods, int contexts, const char *action, const char *window = nullptr,
             binding_t type = BIND_BUTTONPRESS)
  {
    ASSERT_EQ(AddBinding(nullptr, &list, type, nullptr, button, 0, "ignored", mods, contexts, action, nullptr,
                         window),
              1);
  }
  const char *check(int button, unsigned int state, unsigned int dead, int context, const XClassHint *cls = nullptr,
                    const char *name = nullptr, binding_t type = BIND_BUTTONPRESS)
  {
    return CheckBinding(list, nullptr, button, state, dead, context, type, cls, name);
  }
  Binding *list = nullptr;
};

TEST_F(BindingLookup, RecordsKeepTrimmedCopies)
{
  mouse(1, ControlMask, C_TITLE, "  Raise  ", "  xterm ");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->Action, "Raise");
  EXPECT_STREQ(list->windowName, "xterm");
  EXPECT_EQ(list->key_name, nullptr); // key names belong to key bindings only
  EXPECT_EQ(list->Action2, nullptr);
  EXPECT_EQ(list->Button_Key, 1);
  EXPECT_EQ(list->Modifier, ControlMask);
  EXPECT_EQ(list->Context, C_TITLE);
}

TEST_F(BindingLookup, NewerWinsButAWindowBindingWinsOverAll)
{
  XClassHint cls = {(char *)"xterm", (char *)"XTerm"};
  mouse(1, 0, C_WINDOW, "Move", "XTe*");
  mouse(1, 0, C_WINDOW, "Older");
  mouse(1, 0, C_WINDOW, "Newer");
  // Without a window name and class the window binding does not apply.
  EXPECT_STREQ(check(1, 0, 0, C_WINDOW), "Newer");
  EXPECT_STREQ(check(1, 0, 0, C_WINDOW, &cls, "some name"), "Move");
  XClassHint other = {(char *)"emacs", (char *)"Emacs"};
  EXPECT_STREQ(check(1, 0, 0, C_WINDOW, &other, "XTerm lookalike"), "Move"); // the name matches too
  EXPECT_STREQ(check(1, 0, 0, C_WINDOW, &other, "editor"), "Newer");
  mouse(1, 0, C_WINDOW, "--pass", "xterm");
  EXPECT_EQ(check(1, 0, 0, C_WINDOW, &cls, "shell"), nullptr);
  EXPECT_TRUE(is_pass_through_action("--x"));
  EXPECT_FALSE(is_pass_through_action("-x"));
  EXPECT_FALSE(is_pass_through_action(nullptr));
}

TEST_F(BindingLookup, ModifiersContextsAndButtons)
{
  mouse(1, ControlMask, C_TITLE | C_WINDOW, "ctrl-1");
  mouse(0, ShiftMask, C_ROOT, "shift-any");
  mouse(3, AnyModifier, C_ICON, "any-3");
  struct {
    int button;
    unsigned int state;
    unsigned int dead;
    int context;
    const char *want;
  } cases[] = {
    {1, ControlMask, 0, C_TITLE, "ctrl-1"},
    {1, ControlMask, 0, C_ROOT, nullptr},
    {1, ControlMask | LockMask, 0, C_WINDOW, nullptr},
    {1, ControlMask | LockMask, LockMask, C_WINDOW, "ctrl-1"},
    {1, ControlMask | Mod2Mask | LockMask, LockMask | Mod2Mask, C_WINDOW, "ctrl-1"},
    {1, ControlMask | Button1Mask, 0, C_WINDOW, "ctrl-1"}, // button bits are above 0xFF
    {1, 0, 0, C_WINDOW, nullptr},
    {2, ControlMask, 0, C_WINDOW, nullptr},
    {7, ShiftMask, 0, C_ROOT, "shift-any"},
    {1, ShiftMask, 0, C_ROOT, "shift-any"},
    {3, ShiftMask | ControlMask | Mod4Mask, 0, C_ICON, "any-3"},
    {3, 0, 0, C_ICON, "any-3"},
    {2, 0, 0, C_ICON, nullptr},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " state " << c.state << " dead " << c.dead);
    const char *got = check(c.button, c.state, c.dead, c.context);
    if (c.want)
      EXPECT_STREQ(got, c.want);
    else
      EXPECT_EQ(got, nullptr);
  }
  // A press binding does not answer a release.
  EXPECT_EQ(check(1, ControlMask, 0, C_TITLE, nullptr, nullptr, BIND_BUTTONRELEASE), nullptr);
}

TEST_F(BindingLookup, TwoSetsTellWhichOneMatched)
{
  mouse(1, 0, C_ICON, "icon");
  mouse(2, 0, C_TITLE, "title", nullptr, BIND_BUTTONRELEASE);
  Bool second = 7;
  EXPECT_EQ(CheckTwoBindings(&second, list, nullptr, 2, 0, 0, C_WINDOW, BIND_BUTTONPRESS, nullptr, nullptr, C_TITLE,
                             BIND_BUTTONRELEASE, nullptr, nullptr),
            std::string("title"));
  EXPECT_EQ(second, True);
  EXPECT_EQ(CheckTwoBindings(&second, list, nullptr, 1, 0, 0, C_ICON, BIND_BUTTONPRESS, nullptr, nullptr, C_TITLE,
                             BIND_BUTTONRELEASE, nullptr, nullptr),
            std::string("icon"));
  EXPECT_EQ(second, False);
  second = 7;
  EXPECT_EQ(CheckTwoBindings(&second, list, nullptr, 3, 0, 0, C_ICON, BIND_BUTTONPRESS, nullptr, nullptr, C_TITLE,
                             BIND_BUTTONRELEASE, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(second, 7); // unchanged when nothing matched
}

TEST_F(BindingLookup, StrokesMatchSequenceAndButton)
{
  ASSERT_EQ(AddBinding(nullptr, &list, BIND_STROKE, "456", 0, 0, nullptr, 0, C_ROOT, "stroke-any", nullptr, nullptr), 1);
  ASSERT_EQ(AddBinding(nullptr, &list, BIND_STROKE, "2", 3, 0, nullptr, 0, C_ROOT, "stroke-3", nullptr, nullptr), 1);
  EXPECT_STREQ(CheckBinding(list, "456", 0, 0, 0, C_ROOT, BIND_STROKE, nullptr, nullptr), "stroke-any");
  EXPECT_EQ(CheckBinding(list, "456", 1, 0, 0, C_ROOT, BIND_STROKE, nullptr, nullptr), nullptr);
  EXPECT_STREQ(CheckBinding(list, "2", 3, 0, 0, C_ROOT, BIND_STROKE, nullptr, nullptr), "stroke-3");
  EXPECT_EQ(CheckBinding(list, "25", 3, 0, 0, C_ROOT, BIND_STROKE, nullptr, nullptr), nullptr);
}

TEST_F(BindingLookup, CollectMovesExactlyTheReplacedRecords)
{
  mouse(1, 0, C_WINDOW, "a");
  mouse(1, 0, C_WINDOW, "named", "xterm");
  mouse(1, 0, C_TITLE, "b");
  mouse(1, ShiftMask, C_WINDOW, "c");
  mouse(1, 0, C_WINDOW, "d");
  Binding *dest = nullptr;
  // Replaces one plain record (1, none, window) per temporary record: the first found, the newest.
  CollectBindingList(nullptr, &list, &dest, BIND_BUTTONPRESS, nullptr, 1, 0, 0, C_WINDOW, nullptr);
  ASSERT_NE(dest, nullptr);
  EXPECT_STREQ(dest->Action, "d");
  EXPECT_EQ(dest->NextBinding, nullptr);
  std::string left;
  for (Binding *b = list; b; b = b->NextBinding)
    left += b->Action;
  EXPECT_EQ(left, "cbnameda");
  FreeBindingList(dest);
  dest = nullptr;
  CollectBindingList(nullptr, &list, &dest, BIND_BUTTONPRESS, nullptr, 1, 0, 0, C_WINDOW, "xterm");
  ASSERT_NE(dest, nullptr);
  EXPECT_STREQ(dest->Action, "named");
  FreeBindingList(dest);
}

TEST_F(BindingLookup, ReplacementNeedsEveryFieldEqual)
{
  Binding a = {}, b = {};
  a.type = b.type = BIND_BUTTONPRESS;
  a.Context = b.Context = C_WINDOW;
  a.Button_Key = b.Button_Key = 1;
  EXPECT_TRUE(replacesBinding(&a, &b));
  b.windowName = (char *)"x";
  EXPECT_FALSE(replacesBinding(&a, &b));
  a.windowName = (char *)"X";
  EXPECT_FALSE(replacesBinding(&a, &b)); // case matters
  a.windowName = (char *)"x";
  EXPECT_TRUE(replacesBinding(&a, &b));
  a.Modifier = ShiftMask;
  EXPECT_FALSE(replacesBinding(&a, &b));
  a.Modifier = 0;
  a.type = b.type = BIND_STROKE;
  a.Stroke_Seq = (char *)"12";
  b.Stroke_Seq = (char *)"123";
  EXPECT_FALSE(replacesBinding(&a, &b));
  b.Stroke_Seq = (char *)"12";
  EXPECT_TRUE(replacesBinding(&a, &b));
}

TEST_F(BindingLookup, UnlinkAndRemove)
{
  mouse(1, 0, C_WINDOW, "first");
  mouse(2, 0, C_WINDOW, "second");
  mouse(3, 0, C_WINDOW, "third");
  Binding *third = list, *second = list->NextBinding, *first = second->NextBinding;
  Binding stranger = {};
  UnlinkBinding(&list, &stranger, nullptr); // not in the list: unchanged
  EXPECT_EQ(list, third);
  EXPECT_EQ(third->NextBinding, second);
  RemoveBinding(&list, second);
  EXPECT_EQ(third->NextBinding, first);
  UnlinkBinding(&list, third, nullptr);
  EXPECT_EQ(list, first);
  FreeBindingStruct(third);
}

} // namespace
