// The window's frames without a window: its keys replayed and its drift carried on, on the
// program's own globals, with the window's own command handler and drift.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "app/state.h"
#include "settings/journal.h"

// Replays SDL 1.2 key symbols as the window's frame loop handles them, one key a frame: each
// frame first drifts x by the velocity (DriftParameter, the real part and then the imaginary
// part) and then handles its key as explorer mode does (PressNamedKey). The flags of the loop are
// not kept: the picture is computed once, afterwards, by the caller.
void ReplayKeys(const std::vector<int>& keys);

// The x of each of the `count` frames that follow (count >= 1), as the window would show them
// with no key pressed: frame 0 is POLYNOM_K as it stands, and each further frame adds the velocity
// once more by DriftParameter, so that frame f carries exactly the rounding of f drifts. Leaves
// POLYNOM_K at the last frame's x.
std::vector<std::complex<double>> FilmXs(int count);

// The x of the frames numbered `numbers` (increasing, from 0), as FilmXs gives them: frame f
// carries exactly the rounding of f drifts, whichever frames are asked for. Leaves POLYNOM_K at
// the last one's x.
std::vector<std::complex<double>> FilmXsAt(const std::vector<int64_t>& numbers);

// What the window showed in one frame: the picture of the settings its last recomputation had,
// and the marker at x as it stood when the frame was drawn (a drift too slow to recompute still
// moves x).
struct ShownFrame {
  Settings picture;
  std::complex<double> marker_x;
  GridSize size{};                     // the plot's cells at the recomputation: PLOT_SIZE then
  Palette palette = Palette::kWindow;  // and its colour map, PALETTE then
};

// Replays `journal` through the window's own frame (RunFrame), on the program's globals: the
// start view (ApplyStartView), then frame by frame the drift, the last start key, the journal's
// line of the frame as its inputs (ApplyInput, as the window's events), the drag's pan, and a
// recomputation whenever the window's loop would make one. Returns what
// frames `first` .. `first + count - 1` showed, stopping after the journal's last frame (so
// nothing when `first` lies past it). The views saved by p are not saved again.
std::vector<ShownFrame> ReplayJournal(const Journal& journal, int first, int count);
