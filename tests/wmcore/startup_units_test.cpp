// Unit tests of the window manager's start and end helpers that need no X server: display names, Restart arguments, event groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "builtin_defaults.h"
#include "events.h"
#include "quit.h"
#include "startup.h"

namespace {

// One row of the parser table. A result of zero or more is the word count; a negative one is an
// error code, and then words is not compared. On success error is an empty string, not null.
struct ArgsCase {
  const char *name;
  const char *command;
  int result;
  std::vector<std::string> words;
  const char *error;
};

} // namespace

TEST(GetDisplayName, ScreenPartReplaced)
{
  // Only a dot after the colon counts as the screen separator: "a.b:1.2" with screen 5 keeps the
  // dot in the host part and gives "a.b:1.5". Without a screen part, or even without a colon, the
  // number is appended.
  const struct {
    const char *in;
    int screen;
    const char *out;
  } cases[] = {
    {"host:0.1", 2, "host:0.2"}, {"host:0", 1, "host:0.1"}, {":0", 1, ":0.1"},
    {":0.0", 0, ":0.0"},         {"unix:3.1", 0, "unix:3.0"}, {"nocolon", 3, "nocolon.3"},
    {"a.b:1.2", 5, "a.b:1.5"},
  };
  for (const auto &c : cases) {
    char *s = get_display_name(c.in, c.screen);
    EXPECT_STREQ(s, c.out) << c.in;
    // The returned name is heap memory that the caller has to release with free.
    free(s);
  }
}

TEST(ParseCommandArgs, WordsQuotesAndErrors)
{
  setenv("TARQ_TEST_VAR", "value", 1);
  unsetenv("TARQ_TEST_UNSET");
  static char home[] = "/home/u";
  // Tilde expansion reads this global, so it must be set before the table is run.
  home_dir = home;
  const std::string long_word(300, 'x');
  // A blank command is the odd row: it returns 0, not a negative code, yet still sets an error
  // text.
  const ArgsCase cases[] = {
    {"plain words", "prog -a  b", 3, {"prog", "-a", "b"}, ""},
    {"double quotes join", "prog \"a b\" c", 3, {"prog", "a b", "c"}, ""},
    {"single quotes keep dollar", "prog '$TARQ_TEST_VAR'", 2, {"prog", "$TARQ_TEST_VAR"}, ""},
    {"tilde is home", "prog ~/x", 2, {"prog", "/home/u/x"}, ""},
    {"quoted tilde stays", "prog \"~/x\"", 2, {"prog", "~/x"}, ""},
    {"variable expands", "prog $TARQ_TEST_VAR/x ${TARQ_TEST_VAR}y", 3, {"prog", "value/x", "valuey"}, ""},
    {"unset variable is empty", "prog a$TARQ_TEST_UNSET.b", 2, {"prog", "a.b"}, ""},
    {"lone dollar stays", "prog $ 5$", 3, {"prog", "$", "5$"}, ""},
    {"backslash escapes", "prog a\\ b \\\"", 3, {"prog", "a b", "\""}, ""},
    {"backslash in single quotes", "prog 'a\\'b'", 2, {"prog", "a'b"}, ""},
    {"empty quoted word", "prog \"\" x", 3, {"prog", "", "x"}, ""},
    {"empty command", "   ", 0, {}, "Void command"},
    {"last backslash", "prog a\\", -2, {}, "Unexpected last backslash"},
    {"open single quote", "prog 'abc", -3, {}, "No closing single quote"},
    {"open double quote", "prog \"abc", -4, {}, "No closing double quote"},
    {"first word too long", long_word.c_str(), -100, {}, "The command is too long"},
  };
  for (const auto &c : cases) {
    char *argv[26];
    const char *error = nullptr;
    int n = parse_command_args(c.command, argv, 25, &error);
    EXPECT_EQ(n, c.result) << c.name;
    EXPECT_STREQ(error, c.error) << c.name;
    if (n >= 0) {
      // This has to stop the test on a mismatch, because the loop below indexes c.words up to n.
      ASSERT_EQ(n, (int)c.words.size()) << c.name;
      for (int i = 0; i < n; i++)
        EXPECT_EQ(argv[i], c.words[i]) << c.name << " word " << i;
      EXPECT_EQ(argv[n], nullptr) << c.name;
    }
  }
  const char *error = nullptr;
  char *argv[4];
  // A null command gives -1, unlike a blank one, which gives 0.
  EXPECT_EQ(parse_command_args(nullptr, argv, 4, &error), -1);
  EXPECT_STREQ(error, "No command");
  // Words beyond max_argc - 1 are dropped.
  EXPECT_EQ(parse_command_args("a b c d e", argv, 4, &error), 3);
  EXPECT_STREQ(argv[2], "c");
  EXPECT_EQ(argv[3], nullptr);
  // The second word overflows the shared buffer.
  std::string second = "a " + std::string(260, 'y');
  // The code tells which word did not fit: -100 for the first word, as in the table, and -101
  // here, where "a" still fits.
  EXPECT_EQ(parse_command_args(second.c_str(), argv, 4, &error), -101);
  // The global outlives this test, so it is cleared for the tests that run after it in the same
  // process.
  home_dir = nullptr;
}

TEST(EventGroups, RangesMayNotTouch)
{
  // Registrations add up, so the order of the calls matters: 0 means accepted, 1 refused because
  // of a group accepted earlier.
  static PFEH core[36], shape[1], other[4];
  ASSERT_EQ(register_event_group(0, 36, core), 0);
  // A group that begins where the core group ends is refused too.
  EXPECT_EQ(register_event_group(36, 1, other), 1);
  EXPECT_EQ(register_event_group(10, 2, other), 1);
  EXPECT_EQ(register_event_group(64, 1, shape), 0);
  EXPECT_EQ(register_event_group(64, 1, shape), 1);
  // This takes events 40 to 43. So 43 overlaps it, 44 merely touches its end and is refused as
  // well, while 50 leaves a gap and is accepted.
  EXPECT_EQ(register_event_group(40, 4, other), 0);
  EXPECT_EQ(register_event_group(43, 1, other), 1);
  EXPECT_EQ(register_event_group(44, 1, other), 1);
  EXPECT_EQ(register_event_group(50, 4, other), 0);
}

TEST(InitFunctionNames, SlotsAndSpare)
{
  EXPECT_STREQ(get_init_function_name(0), "InitFunction");
  EXPECT_STREQ(get_init_function_name(1), "RestartFunction");
  EXPECT_STREQ(get_init_function_name(2), "ExitFunction");
  EXPECT_STREQ(get_init_function_name(-1), "Nop");
  EXPECT_STREQ(get_init_function_name(7), "Nop");
  // An index outside the table writes the spare slot, so the name set with 9 is read back at 3.
  set_init_function_name(9, "Spare");
  EXPECT_STREQ(get_init_function_name(3), "Spare");
  set_init_function_name(1, "SessionRestartFunction");
  EXPECT_STREQ(get_init_function_name(1), "SessionRestartFunction");
  // The names are shared by the whole process; put back the values other tests may expect.
  set_init_function_name(1, "RestartFunction");
  set_init_function_name(3, "Nop");
}
