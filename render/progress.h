// A one-line progress bar on the standard error stream, for the runs long enough to want one.
//
// Invariant: the bar is drawn only when standard error is a terminal, the run is not quiet, and
// only once the run has gone on for its quiet period (a second unless PROGRESS_AFTER_VARIABLE
// says otherwise); whatever is drawn is erased by ProgressClear
// before any other text goes to standard error. Within a stage the bar only grows: a stage's
// loops that share its name are told apart ("rank", "rank 2", "rank 3"), each a bar of its own.
// Called from one thread (the one that waits on the workers).
#pragma once

#include <cstdint>
#include <string>

// The environment variable that sets the quiet period, in seconds: "0" draws the bar from the
// first update, for scripts and tests that want it whatever the machine's speed.
constexpr const char* PROGRESS_AFTER_VARIABLE = "SERIES_RENDER_PROGRESS_AFTER";
// The quiet period when the variable is unset: below it a run ends before a bar would be read.
constexpr double DEFAULT_QUIET_SECONDS = 1.0;
// The longest quiet period the variable takes, a day: longer is the same as never.
constexpr double MOST_QUIET_SECONDS = 86400.0;

// Sets the quiet period from the variable's value (`variable`, null when unset: the default).
// Returns "" or, leaving the period as it was, why the value cannot be used. Call it before the
// first ProgressBegin.
std::string ProgressReadQuietPeriod(const char* variable);

// Starts a stage of `total` steps called `stage`, each step `per_step` of `unit` ("cells",
// "frames"), in which the rate is given; the elapsed time counts from the first ProgressBegin of
// the run. total >= 1, per_step >= 1.
void ProgressBegin(const char* stage, int64_t total, const char* unit, int64_t per_step = 1);

// `done` (0..total) steps of the current stage are finished; a count below one already shown is
// taken as that one. Redraws at most ten times a second: the stage, a bar, the percentage, the
// elapsed time and, once something is done, the rate with its unit ("2.4 M cells/s",
// "31.5 frames/s") and the time left.
void ProgressUpdate(int64_t done);

// Erases the bar if one is drawn, leaving the cursor at the start of an empty line; does nothing
// otherwise. Call it before writing anything else to standard error.
void ProgressClear();

// No bar is drawn for the rest of the run (-q).
void ProgressSilence();
