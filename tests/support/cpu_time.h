// Test helper: the processor time of the calling thread, for tests that compare what two sizes of work cost.
#pragma once

#include <ctime>

namespace tarq_test {

// Seconds of processor time the calling thread has used. Unlike the wall clock it does not count the time the
// thread waits for a core, which on a busy machine falls on a long run and not on a short one.
inline double thread_cpu_seconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

} // namespace tarq_test
