// Tests of the script compiler through the driver's dump: argument codes, blocks, variables and constants.
#include <gtest/gtest.h>

#include "run_helper.h"

TEST(ScriptCompile, EmptyFileCompiles)
{
  TqsResult r = run_tqs("--dump", "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "header x=-1 y=-1 width=0 height=0 colorset=-1 title=none font=none icon=none fore=none "
                   "back=none shadow=none hilight=none\n");
}
