// The window manager's colorsets: growing the array of its colorset records.
#pragma once

// Makes colorset n exist (numbers below nColorsets are left alone); colorset 0 exists from start-up.
void alloc_colorset(int n);
