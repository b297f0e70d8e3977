// What a fuzz target insists on: a condition that does not hold is a
// finding, reported with the condition and its place, and ends the run.
#pragma once
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                     \
  do {                                                                                            \
    if (!(condition)) {                                                                           \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);         \
      std::abort();                                                                               \
    }                                                                                             \
  } while (0)
