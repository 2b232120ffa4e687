/*
 * Steps the program's globals through frames without drawing, each drift coming before that
 * frame's input. ReplayKeys and FilmXs carry on from whatever the globals hold. ReplayJournal
 * overwrites the settings first, through ApplyStartView, which calls back into ReplayKeys.
 */
#include "app/replay.h"

#include "app/frame.h"
#include "app/input.h"
#include "app/keys.h"
#include "app/start_view.h"
#include "app/state.h"

void ReplayKeys(const std::vector<int>& keys) {
  for (const int key : keys) {
    LoopFlags flags = {true, false};
    DriftParameter();
    HandleKey(key, flags);
  }
}

std::vector<std::complex<double>> FilmXs(int count) {
  std::vector<std::complex<double>> xs;
  xs.reserve(static_cast<std::size_t>(count));
  xs.push_back(POLYNOM_K);
  for (int f = 1; f < count; ++f) {
    DriftParameter();
    xs.push_back(POLYNOM_K);
  }
  return xs;
}

std::vector<ShownFrame> ReplayJournal(const Journal& journal, int first, int count) {
  StartView view;
  view.settings = journal.settings;
  view.keys = journal.keys;
  view.drift_given = journal.drift_given;
  view.drift = journal.drift;
  view.explore = journal.explore;
  ApplyStartView(view);
  Settings computed = CurrentSettings();
  Explorer explorer;
  explorer.on = journal.explore;
  std::vector<ShownFrame> shown;
  std::size_t next_line = 0;
  const long end = static_cast<long>(first) + count;
  // Starts at 0 even for a later `first`, since each frame builds on the state before it: first 5,
  // count 3 runs frames 0 to 7 and returns 5 to 7.
  for (long f = 0; f <= journal.last && f < end; ++f) {
    LoopFlags flags = {true, false};
    DriftParameter();
    flags.recompute = IsDrifting();
    PressStartKey(view, flags);
    // Entries must ascend by frame without repeats: a second one for the same frame would never
    // match and would block the rest.
    if (next_line < journal.frames.size() && journal.frames[next_line].frame == f) {
      for (const Input& input : journal.frames[next_line].inputs) {
        ApplyInput(input, explorer, flags);
      }
      ++next_line;
    }
    PanToPointer(explorer.drag, flags);
    if (flags.recompute) computed = CurrentSettings();
    explorer.save = false;
    if (f >= first) shown.push_back({computed, POLYNOM_K});
  }
  return shown;
}
