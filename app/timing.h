// The timing lines of a recomputation, one per stage, on the standard error stream.
#pragma once

#include <cstdio>
#include <ctime>

// Writes the processor time since `start` in milliseconds with `format`, which takes one double
// ("Calc grid: %lf\n" and its kin). The clock ticks a million times a second.
inline void WriteStageTime(const char* format, std::clock_t start) {
  const std::clock_t end = std::clock();
  std::fprintf(stderr, format, static_cast<double>(end - start) * 1000.0 / 1000000.0);
}

// What writes a stage's timing line for a caller that shares the stream with a display of its
// own (the renderer's progress bar): called as WriteStageTime is.
using StageTimeWriter = void (*)(const char* format, std::clock_t start);
