// The inputs a frame handles, as one record whether they come from the video library's events in
// the window or from a journal's lines in series-render, and the one function that applies them,
// so that a replayed session runs the window's own handlers in the window's own order.
//
// Invariant: ApplyInput is the only way an input reaches the commands and the gestures; the
// mouse's inputs change nothing unless explorer mode is on, as in the window, which then ignores
// the mouse.
#pragma once

#include "app/keys.h"
#include "app/mouse.h"

enum class InputKind {
  kKey,          // a key-down: HandleKey, then in explorer mode HandleExplorerKey
  kClose,        // the window's close: the loop ends after this frame
  kWheelIn,      // a wheel step away from the user, at (column, row)
  kWheelOut,     // a wheel step towards the user
  kPressLeft,    // the left button pressed at (column, row)
  kMove,         // the pointer moved to (column, row)
  kReleaseLeft,  // the left button released at (column, row)
  kPick,         // the right button pressed at (column, row)
};

struct Input {
  InputKind kind = InputKind::kKey;
  int key = 0;     // kKey: the SDL 1.2 key symbol, 0..MAX_INPUT_KEY
  int column = 0;  // the mouse's: the window's pixel from the left, 0..MAX_INPUT_COORDINATE
  int row = 0;     // from the top, 0..MAX_INPUT_COORDINATE

  bool operator==(const Input&) const = default;
};

// The video library reports keys and pointer positions in 16 bits.
constexpr int MAX_INPUT_KEY = 65535;
constexpr int MAX_INPUT_COORDINATE = 65535;

// Whether the key and the pixel of `input` lie within the bounds above.
inline bool InputInBounds(const Input& input) {
  return input.key >= 0 && input.key <= MAX_INPUT_KEY && input.column >= 0 &&
         input.column <= MAX_INPUT_COORDINATE && input.row >= 0 &&
         input.row <= MAX_INPUT_COORDINATE;
}

// What explorer mode keeps from one event to the next; off, the mouse is ignored.
struct Explorer {
  bool on = false;
  Drag drag;
  bool save = false;  // p was pressed: the view is saved once this frame's picture is computed
};

// Whether `input` can change anything: every input can, but a pointer's move or a left button's
// release without a drag held, and the mouse's inputs outside explorer mode. The journal keeps only
// those that can.
bool InputMatters(const Input& input, const Explorer& explorer);

// Applies one input as the window's event loop does: a key to the commands (and in explorer mode
// to the explorer's keys), the close to flags.running, and in explorer mode the wheel (TurnWheel),
// the left button's drag (PressLeft, MovePointer, ReleaseLeft) and the right button
// (PickParameter).
void ApplyInput(const Input& input, Explorer& explorer, LoopFlags& flags);
