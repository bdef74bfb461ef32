// Tests of environment-reference expansion and of putenv with owned strings.
#include <gtest/gtest.h>

#include "cpu_time.h"
#include "envvar.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets HOME (and a few helper variables) for one test and puts the old values back.
class EnvTest : public testing::Test {
protected:
  void SetUp() override
  {
    const char *h = getenv("HOME");
    had_home_ = h != nullptr;
    if (h)
      home_ = h;
    setenv("HOME", "/h", 1);
    unsetenv("HOMEx");
    unsetenv("TARQ_T_UNSET");
  }
  void TearDown() override
  {
    if (had_home_)
      setenv("HOME", home_.c_str(), 1);
    else
      unsetenv("HOME");
    unsetenv("TARQ_T_VALUE");
  }

private:
  bool had_home_ = false;
  std::string home_;
};

std::string expand(const char *in, int *count = nullptr)
{
  char buf[256];
  strcpy(buf, in);
  int n = envExpand(buf, sizeof buf);
  if (count)
    *count = n;
  return buf;
}

} // namespace

TEST_F(EnvTest, ExpandTable)
{
  setenv("TARQ_T_VALUE", "$HOME", 1);
  struct Row {
    const char *in;
    const char *out;
    int count;
  } rows[] = {
    {"$HOME/x", "/h/x", 1},
    {"${HOME}x", "/hx", 1},
    {"$HOMEx", "", 1},
    {"$1 $ $", "$1 $ $", 0},
    {"$$HOME", "$/h", 1},
    {"${HOME", "${HOME", 0},
    {"${HOME and $HOME", "${HOME and /h", 1},
    {"${HOME$HOME", "${HOME/h", 1},
    {"${HO-ME}", "${HO-ME}", 0},
    {"$TARQ_T_VALUE", "$HOME", 1}, // an inserted value is not expanded again
    {"a$_b c", "a c", 1},
    {"$TARQ_T_UNSET${TARQ_T_UNSET}.", ".", 2},
    {"no refs", "no refs", 0},
    {"$HOME$HOME", "/h/h", 2},
  };
  for (const Row &r : rows) {
    int count = -1;
    EXPECT_EQ(expand(r.in, &count), r.out) << r.in;
    EXPECT_EQ(count, r.count) << r.in;
  }
}

TEST_F(EnvTest, ExpandCutsAtBufferSize)
{
  setenv("HOME", "/abcdefghijklmnopqrs", 1); // 20 characters
  char buf[8] = "$HOME";
  EXPECT_EQ(envExpand(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "/abcdef");

  // A later reference past the cut is not looked at, the text stays in bounds.
  char small[10] = "$HOME$HOM";
  envExpand(small, sizeof small);
  EXPECT_STREQ(small, "/abcdefgh");
}

TEST_F(EnvTest, DupExpandLeavesRoomAfterTheText)
{
  char *s = envDupExpand("x${HOME}y$HOME", 10);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "x/hy/h");
  // At least 10 writable bytes after the NUL (ASan checks the writes).
  size_t len = strlen(s);
  memset(s + len + 1, 'z', 10);
  free(s);

  // A value longer than its reference still fits.
  setenv("TARQ_T_VALUE", "a-rather-long-value-for-a-short-name", 1);
  s = envDupExpand("$TARQ_T_VALUE$TARQ_T_VALUE", 0);
  EXPECT_STREQ(s, "a-rather-long-value-for-a-short-namea-rather-long-value-for-a-short-name");
  free(s);
}

TEST_F(EnvTest, FirstReferenceOffsets)
{
  int beg = -1, end = -1;
  const char *v = getFirstEnv("a/${HOME}/b", &beg, &end);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "/h");
  EXPECT_EQ(beg, 2);
  EXPECT_EQ(end, 9);

  beg = end = -1;
  EXPECT_EQ(getFirstEnv("plain ${text", &beg, &end), nullptr);
  EXPECT_EQ(beg, 0);
  EXPECT_EQ(end, 0);

  v = getFirstEnv("$TARQ_T_UNSET", &beg, &end);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "");
  EXPECT_EQ(end, 13);
}

// Setting a name twice, or setting and unsetting it, frees the old strings:
// LeakSanitizer reports any that is lost.
TEST(OwnedEnvironment, SetTwiceAndUnset)
{
  tlib_putenv("TARQ_T_OWNED", "TARQ_T_OWNED=first");
  EXPECT_STREQ(getenv("TARQ_T_OWNED"), "first");
  tlib_putenv("TARQ_T_OWNED", "TARQ_T_OWNED=second");
  EXPECT_STREQ(getenv("TARQ_T_OWNED"), "second");

  // Many names grow the list past its first blocks.
  for (int i = 0; i < 25; i++) {
    std::string name = "TARQ_T_MANY" + std::to_string(i);
    tlib_putenv(name.c_str(), (name + "=" + std::to_string(i)).c_str());
  }
  EXPECT_STREQ(getenv("TARQ_T_MANY24"), "24");
  for (int i = 0; i < 25; i++)
    tlib_unsetenv(("TARQ_T_MANY" + std::to_string(i)).c_str());
  EXPECT_EQ(getenv("TARQ_T_MANY3"), nullptr);
  EXPECT_STREQ(getenv("TARQ_T_OWNED"), "second");

  tlib_unsetenv("TARQ_T_OWNED");
  EXPECT_EQ(getenv("TARQ_T_OWNED"), nullptr);

  // A name set outside the list is only unset.
  setenv("TARQ_T_FOREIGN", "x", 1);
  tlib_unsetenv("TARQ_T_FOREIGN");
  EXPECT_EQ(getenv("TARQ_T_FOREIGN"), nullptr);
  // And may then be set through the list.
  tlib_putenv("TARQ_T_FOREIGN", "TARQ_T_FOREIGN=y");
  EXPECT_STREQ(getenv("TARQ_T_FOREIGN"), "y");
  tlib_unsetenv("TARQ_T_FOREIGN");
}

namespace {

// The least of five timings of run(n), in seconds of the thread's processor time: one slow run does not count,
// nor the waits for a core on a busy machine.
template <class Run> double least_time(int n, Run run)
{
  double best = 1e9;
  for (int i = 0; i < 5; i++) {
    double t0 = tarq_test::thread_cpu_seconds();
    run(n);
    double s = tarq_test::thread_cpu_seconds() - t0;
    best = s < best ? s : best;
  }
  return best;
}

} // namespace

// A text of many references and an environment of many variables cost in proportion to their
// size: ten times as many may cost far less than thirty times as much (and 50 ms for the caches a larger
// table misses; the square of the size costs seconds).
TEST(EnvironmentCosts, GrowLinearly)
{
  setenv("TARQ_T_REF", "value", 1);
  auto expand_refs = [](int n) {
    std::string text;
    for (int i = 0; i < n; i++)
      text += "$TARQ_T_REF ";
    std::vector<char> buf(text.size() * 2 + 1);
    memcpy(buf.data(), text.c_str(), text.size() + 1);
    EXPECT_EQ(envExpand(buf.data(), (int)buf.size()), n);
    EXPECT_EQ(strlen(buf.data()), (size_t)n * 6);
  };
  double small = least_time(3000, expand_refs);
  double large = least_time(30000, expand_refs);
  EXPECT_LT(large, 30 * small + 0.05) << small << " s for 3,000 references, " << large << " s for 30,000";

  auto set_and_unset = [](int n) {
    for (int i = 0; i < n; i++) {
      std::string name = "TARQ_T_N" + std::to_string(i);
      tlib_putenv(name.c_str(), (name + "=" + std::to_string(i)).c_str());
    }
    EXPECT_STREQ(getenv(("TARQ_T_N" + std::to_string(n - 1)).c_str()), std::to_string(n - 1).c_str());
    for (int i = 0; i < n; i++)
      tlib_unsetenv(("TARQ_T_N" + std::to_string(i)).c_str());
    EXPECT_EQ(getenv("TARQ_T_N0"), nullptr);
  };
  small = least_time(3000, set_and_unset);
  large = least_time(30000, set_and_unset);
  EXPECT_LT(large, 30 * small + 0.05) << small << " s for 3,000 variables, " << large << " s for 30,000";
  unsetenv("TARQ_T_REF");
}

// The environment tarq keeps follows changes made around it with setenv, putenv and unsetenv.
TEST(OwnedEnvironment, FollowsChangesMadeAroundIt)
{
  tlib_putenv("TARQ_T_A", "TARQ_T_A=1");
  setenv("TARQ_T_B", "2", 1);
  tlib_putenv("TARQ_T_C", "TARQ_T_C=3");
  unsetenv("TARQ_T_A");
  EXPECT_EQ(getenv("TARQ_T_A"), nullptr);
  char buf[64] = "$TARQ_T_A/$TARQ_T_B/${TARQ_T_C}";
  EXPECT_EQ(envExpand(buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "/2/3");
  setenv("TARQ_T_C", "4", 1);
  tlib_unsetenv("TARQ_T_B");
  EXPECT_EQ(getenv("TARQ_T_B"), nullptr);
  EXPECT_STREQ(getenv("TARQ_T_C"), "4");
  tlib_putenv("TARQ_T_C", "TARQ_T_C=5");
  EXPECT_STREQ(getenv("TARQ_T_C"), "5");
  tlib_unsetenv("TARQ_T_C");
  EXPECT_EQ(getenv("TARQ_T_C"), nullptr);
}
