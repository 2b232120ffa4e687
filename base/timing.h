// The timing lines of a recomputation, one per stage, on the standard error stream.
#pragma once

#include <cstdio>
#include <ctime>

// The processor time from `start` to `end` in milliseconds, as every timing line gives it:
// (end - start) * 1000 / 1000000, the clock ticking a million times a second.
inline double StageMilliseconds(std::clock_t start, std::clock_t end) {
  return static_cast<double>(end - start) * 1000.0 / 1000000.0;
}

// Writes the processor time since `start` in milliseconds (StageMilliseconds) with `format`,
// which takes one double ("Calc grid: %lf\n" and its kin).
inline void WriteStageTime(const char* format, std::clock_t start) {
  const std::clock_t end = std::clock();
  std::fprintf(stderr, format, StageMilliseconds(start, end));
}

// What writes a stage's timing line for a caller that shares the stream with a display of its
// own (the renderer's progress bar): called as WriteStageTime is.
using StageTimeWriter = void (*)(const char* format, std::clock_t start);
