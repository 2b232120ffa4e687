// A one-line progress bar on the standard error stream, for the runs long enough to want one.
//
// Invariant: the bar is drawn only when standard error is a terminal, and only once the run has
// gone on for about a second; whatever is drawn is erased by ProgressClear before any other text
// goes to standard error. Called from one thread (the one that waits on the workers).
#pragma once

#include <cstdint>

// Starts a stage of `total` units (rows, frames) called `stage`; the elapsed time counts from the
// first ProgressBegin of the run. total >= 1.
void ProgressBegin(const char* stage, int64_t total);

// `done` (0..total) units of the current stage are finished. Redraws at most ten times a second:
// the stage, a bar, the percentage, the elapsed time and, once something is done, the rate and the
// time left.
void ProgressUpdate(int64_t done);

// Erases the bar if one is drawn, leaving the cursor at the start of an empty line; does nothing
// otherwise. Call it before writing anything else to standard error.
void ProgressClear();
