// The program's one assertion: SERIES_CHECK(condition) states a precondition or an invariant that
// the code relies on, beside the comment that makes it the contract.
//
// Invariant: in the checking builds (every build type but Release and MinSizeRel, so every build
// of the test suite) a false condition writes "check failed: CONDITION at FILE:LINE" to standard
// error and aborts, so that a test, a sanitizer or a fuzzer stops where the contract broke; in
// Release the condition is not evaluated and costs nothing. Checks stand at entry points and
// after whole steps, never inside a loop over cells.
#pragma once

#if defined(SERIES_CHECKS) && SERIES_CHECKS

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void SeriesCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "check failed: %s at %s:%d\n", condition, file, line);
  std::abort();
}

#define SERIES_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : SeriesCheckFailed(#condition, __FILE__, __LINE__))

#else

// Not evaluated, but still compiled, so that a check cannot rot and its names count as used.
#define SERIES_CHECK(condition) static_cast<void>(sizeof((condition) ? 1 : 0))

#endif
