// The page's side of explorer mode's history (session/history.h): the browser's Back and Forward
// show the view of their entry in place, and the page learns of each entry the program makes, to
// give it an entry of the browser's own (web/view_history.js).
#pragma once

struct FrameRun;

// Before the first frame: the run whose history the page's calls read, alive until main returns.
void SharePageHistory(FrameRun& run);

// First among a frame's inputs: the entry the browser went to since the last frame, if any
// (ShowPageEntry), so that the frame recomputes the view and the history takes it as no change.
void ShowAskedPageEntry(FrameRun& run);
