// The one function that applies a frame's inputs (settings/input.h), whether they come from the
// video library's events in the window or from a journal's lines in series-render, so that a
// replayed session runs the window's own handlers in the window's own order.
//
// Invariant: ApplyInput is the only way an input reaches the commands and the gestures; the
// mouse's inputs change nothing unless explorer mode is on, as in the window, which then ignores
// the mouse.
#pragma once

#include "app/keys.h"
#include "app/state.h"
#include "session/history.h"
#include "session/mouse.h"
#include "settings/input.h"

// Where the pointer was last seen, in the window's pixels, for the panel's readout alone: no
// command or gesture reads it, so a replay, whose journal keeps no move without a drag, needs it
// not.
struct Pointer {
  bool seen = false;  // a mouse input gave a place, and the pointer has not left the window since
  int column = 0;
  int row = 0;
};

// What explorer mode keeps from one event to the next; off, the mouse is ignored.
struct Explorer {
  bool on = false;
  Drag drag;
  ExplorerAsks asks;  // p's save, once this frame's picture is computed, and h's overlay
  History history;    // the views that Backspace, Shift+Backspace and Home go through
  Pointer pointer;
};

// Whether `input` can change anything: every input can, but a pointer's move (or motion) or a left
// button's release without a drag held, and the mouse's inputs and the history's outside explorer
// mode. The journal keeps only those that can (the pointer's place, which the others still give,
// only the panel shows).
bool InputMatters(const Input& input, const Explorer& explorer);

// Applies one input as the window's event loop does: a key to the commands (HandleKey, or in
// explorer mode HandleExplorerModeKey), the close to flags.running, and in explorer mode the wheel
// (TurnWheel), the left button's drag (PressLeft, MovePointer or MovePointerBy, ReleaseLeft), its
// box (PressBox) and the right button (PickParameter), the window's resize (ResizePlot), and back,
// forward and home through the history (StepBack, StepForward, GoHome), each after a drag's
// pending pan, a drag held on going on from the view they show. Every input with a place on the
// window becomes the explorer's pointer, whether it changes anything or not.
void ApplyInput(const Input& input, Explorer& explorer, LoopFlags& flags);

// The page's Back or Forward to entry k of the history (ShowHistoryView), as a step of the
// history's keys goes: after a drag's pending pan, a drag held on going on from the view shown.
// Nothing outside explorer mode or before the first frame.
void ShowPageEntry(int k, const Settings* outside, Explorer& explorer, LoopFlags& flags);

// Explorer mode's window took `window` pixels (within the bounds of app/state.h): PLOT_SIZE
// becomes all of it but the panel's columns, and flags.recompute is set, about the same centre
// and half-size. A plot over which the view's edges would not be finite is not taken. One whose
// cells the half-size would make narrower than the precision limit allows is taken all the same,
// the half-size kept: the panel then says the view is at the limit, and the wheel and = stop.
void ResizePlot(GridSize window, LoopFlags& flags);

// Whether ResizePlot takes a plot of `plot` cells for the current view: its edges finite.
bool PlotTakes(GridSize plot);

// The pointer left the window (the video library's loss of the mouse's focus): the readout has no
// cell to show until the next mouse input.
void PointerLeft(Explorer& explorer);
