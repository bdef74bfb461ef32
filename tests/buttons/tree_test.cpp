// Button tree: inherited settings, cell tiling and the walks, on trees built in memory.
#include <gtest/gtest.h>

#include "buttons_fixture.h"

TEST_F(ButtonsTest, placeholder)
{
}
