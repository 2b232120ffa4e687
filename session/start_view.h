// The view the window starts at: the settings its command line gave, and the keys its first frames
// press, so that the first frame shown is the picture series-render makes of the same options.
//
// Invariant: the keys are pressed one a frame, each after that frame's drift, exactly as
// ReplayKeys presses them; all but the last before the window opens, the last in the first frame
// shown. The velocity of --drift replaces the one the keys leave, once the last is pressed.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "app/keys.h"
#include "app/state.h"

// The view as the window's command line gives it (session/command_line.h), with the journal it
// writes.
struct WindowStart {
  StartView view;
  std::string journal;  // --journal: the file the session is written to, or ""
  int threads = 0;      // --threads with --explore: 1..MAX_THREADS, or 0 for one per processor
};

// Before the first recomputation: ApplySettings(view.settings), PALETTE and PLOT_SIZE (explorer
// mode's window less the panel, else GRID_SIZE by GRID_SIZE), then every key but the last as the
// frames before the first one shown (ReplayKeys); with no key, the drift. A view made without
// arguments leaves the start settings as they are.
void ApplyStartView(const StartView& view);

// In the first frame, after its drift and before its events: the last key (PressNamedKey, which
// sets flags.recompute), then the drift; nothing when no key is left to press.
void PressStartKey(StartView& view, LoopFlags& flags);

// The whole view at once, as the picture of the window's first frame shows it: ApplyStartView,
// then, with a key left, that frame's drift and PressStartKey. For the renderer, which makes that
// picture without a frame loop.
void ApplyWholeStartView(StartView view);
