// One frame of the window's loop, from its drift to its journal line: the one order of a frame's
// steps, which the window, the replay of a journal and the tests all take through RunFrame.
//
// Invariant: the steps run in the window's order, once each a frame: the drift, the rest test, the
// last start key, the frame's inputs, the drag's pan, at most one recomputation, then the frame's
// end (saving, drawing, the journal's line); in explorer mode the history looks at the view after
// the start key and after the pan. What differs between the window and a replay is only
// where the inputs come from and what the recomputation and the end do.
#pragma once

#include "app/keys.h"
#include "session/apply_input.h"
#include "session/start_view.h"

// What a run of frames keeps from one frame to the next, besides the program's globals. Made by
// the run's owner before its first frame; RunFrame writes the flags and the explorer.
struct FrameRun {
  LoopFlags flags = {true, false};  // running: cleared by Escape or the close; recompute: per frame
  Explorer explorer;                // explorer mode, its drag, its keys' asks, its history and the
                                    // pointer
  StartView* view = nullptr;        // its last key is pressed in the first frame; not null
};

// The parts of a frame that are the caller's, each called with `context`:
//   inputs     applies the frame's inputs in order, each by ApplyInput on the run's explorer and
//              flags (the window: its pending events; a replay: the journal's line of the frame);
//   recompute  runs when the frame asks for a recomputation, at most once (the window: CalcGrid);
//   finish     ends the frame after the recomputation (the window: the saved view, DrawScreen and
//              the journal's line; a replay: what the frame showed).
struct FrameSteps {
  void (*inputs)(void* context, FrameRun& run);
  void (*recompute)(void* context);
  void (*finish)(void* context, FrameRun& run);
  void* context;
};

// One frame up to its pacing: DriftParameter, flags.recompute = IsDrifting(), PressStartKey,
// BeginHistoryFrame in explorer mode, the inputs, PanToPointer of the explorer's drag,
// EndHistoryFrame in explorer mode, the recomputation when flags.recompute is set, then finish.
// flags.running is left as the frame's inputs made it.
void RunFrame(FrameRun& run, const FrameSteps& steps);
