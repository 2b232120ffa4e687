// Explorer mode's history of views: Backspace steps back through them, Shift+Backspace forward
// again, Home goes back to the start view. A view is a whole Settings record (x and its velocity
// included); a change by a key or a gesture becomes an entry once the view is left alone for
// HISTORY_QUIET_FRAMES frames, so a burst of wheel steps or key presses is one step back.
//
// Invariant: the entries are numbered from 0, the start view, in the order they were made; those
// from `oldest` to `end - 1` are kept, at most HISTORY_CAPACITY of them, in a ring that is part of
// the record, so nothing is allocated once the record exists. A new entry follows the one the view
// is at and drops those after it, as a browser's new page drops its forward pages. The drift's
// moves of x are never a change.
#pragma once

#include <array>

#include "app/keys.h"
#include "app/state.h"

// Frames a changed view must be left alone before it becomes an entry: 15, half a second at the
// window's 33 ms a frame. Counted in frames, not milliseconds, so that a journal's replay groups
// the steps exactly as the window did however fast either ran; half a second joins the steps of a
// turn of the wheel, a few quick presses of = or a drag's pauses into one entry, while a person
// who looks at a view before going on makes an entry of it.
constexpr int HISTORY_QUIET_FRAMES = 15;

// The entries kept: the oldest are dropped beyond it. More than a browser keeps of a tab's pages
// (50), so that the page's Back never reaches further than the program's own.
constexpr int HISTORY_CAPACITY = 256;

struct HistoryEntry {
  Settings view;
  int serial = 0;  // which entry made it: 0 for the start, then 1, 2, ... in the order made
};

struct History {
  bool begun = false;                               // the start entry was made (in the first frame)
  std::array<HistoryEntry, HISTORY_CAPACITY> ring;  // entry k at k % HISTORY_CAPACITY
  int oldest = 0;                                   // the oldest entry kept
  int end = 0;  // one past the newest; oldest <= end, end - oldest <= HISTORY_CAPACITY
  // The entry the view is at, or was at before a change not yet made an entry. Within
  // [oldest, end) but after the page showed a view from its address that the ring no longer
  // keeps (ShowHistoryView).
  int at = 0;
  int made = 0;          // entries made since the start; the next one's serial less one
  Settings start;        // the start view, for Home, which the ring may have dropped
  Settings seen;         // the view as the history last looked at it
  bool changed = false;  // the view changed since entry `at` and is not an entry yet
  Settings change;       // the view as the last change left it: the entry to be
  int quiet = 0;         // frames the changed view has been left alone
};

// Whether entry k is kept.
inline bool HistoryHolds(const History& h, int k) {
  return h.oldest <= k && k < h.end;
}

// Whether two views are the same to the bit (a -0 is not a 0; a NaN is itself).
bool SameView(const Settings& a, const Settings& b);

// At the start of each of explorer mode's frames, after its drift and its start key: the first
// time, the start entry is the view as it stands; then the view is taken as it stands, the drift's
// move of x being no change.
void BeginHistoryFrame(History& h);

// At the end of a frame's inputs and pan: a view the frame changed starts the count again; one
// left alone counts the frame, and becomes an entry at HISTORY_QUIET_FRAMES, but not while a drag
// is `held` (a drag from press to release is one change).
void EndHistoryFrame(History& h, bool held);

// Backspace: a change not yet an entry becomes one, then the view goes to the entry before the one
// it is at. Sets flags.recompute when the view changed. Nothing before the oldest entry kept, nor
// to a view whose edges would not be finite on PLOT_SIZE.
void StepBack(History& h, LoopFlags& flags);

// Shift+Backspace: as StepBack, to the entry after (none after a change just made an entry).
void StepForward(History& h, LoopFlags& flags);

// Home: the start view, a change like any key's, that becomes an entry in its turn. Sets
// flags.recompute when the view changed; nothing when its edges would not be finite on PLOT_SIZE.
void GoHome(History& h, LoopFlags& flags);

// The entries the page may ask for: 0 to MAX_HISTORY_ENTRY, so that the numbers after them stay
// within an int; a session makes an entry at most every HISTORY_QUIET_FRAMES frames, far fewer.
constexpr int MAX_HISTORY_ENTRY = 1 << 30;

// The page's Back and Forward, the browser having gone to its entry for entry k (0 to
// MAX_HISTORY_ENTRY): entry k's view
// when it is kept, and otherwise `outside` (the view the browser's entry holds, when given), the
// history then at k with nothing kept before it. A change not yet an entry is dropped (the browser
// holds no entry of it). Nothing when neither view can be shown on PLOT_SIZE.
void ShowHistoryView(History& h, int k, const Settings* outside, LoopFlags& flags);
