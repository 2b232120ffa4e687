// The inputs a frame handles, as one record whether they come from the video library's events in
// the window or from a journal's lines: the record the journal's format writes and reads, below
// the code that applies it (session/apply_input.h).
#pragma once

enum class InputKind {
  kKey,          // a key-down: HandleKey, in explorer mode HandleExplorerModeKey
  kClose,        // the window's close: the loop ends after this frame
  kWheelIn,      // a wheel step away from the user, at (column, row)
  kWheelOut,     // a wheel step towards the user
  kPressLeft,    // the left button pressed at (column, row)
  kMove,         // the pointer moved to (column, row)
  kReleaseLeft,  // the left button released at (column, row)
  kPick,         // the right button pressed at (column, row)
  kResize,       // explorer mode's window took (column, row) = (W, H) pixels, within the bounds of
                 // app/state.h: the plot is W - PANEL_WIDTH by H cells from then on
  kPressBox,     // the left button pressed at (column, row) with Shift held: a box drag
  kPan,          // during a drag, the pointer held by the window moved by (column, row) pixels,
                 // signed: relative motion, which goes on past the window's edge
  kBack,         // explorer mode's Backspace: the view before (session/history.h)
  kForward,      // explorer mode's Shift+Backspace: the view after
  kHome,         // explorer mode's Home: the start view
};

struct Input {
  InputKind kind = InputKind::kKey;
  int key = 0;     // kKey: the SDL 1.2 key symbol, 0..MAX_INPUT_KEY
  int column = 0;  // the mouse's: the window's pixel from the left, 0..MAX_INPUT_COORDINATE;
                   // kResize: the window's width; kPan: the motion's, -MAX_INPUT_COORDINATE..
                   // MAX_INPUT_COORDINATE, positive to the right
  int row = 0;     // from the top, 0..MAX_INPUT_COORDINATE; kResize: the window's height; kPan:
                   // as the column's, positive downwards

  bool operator==(const Input&) const = default;
};

// The video library reports keys and pointer positions in 16 bits.
constexpr int MAX_INPUT_KEY = 65535;
constexpr int MAX_INPUT_COORDINATE = 65535;

// Whether the key and the pixel (or the motion) of `input` lie within the bounds above.
inline bool InputInBounds(const Input& input) {
  const int least = input.kind == InputKind::kPan ? -MAX_INPUT_COORDINATE : 0;
  return input.key >= 0 && input.key <= MAX_INPUT_KEY && input.column >= least &&
         input.column <= MAX_INPUT_COORDINATE && input.row >= least &&
         input.row <= MAX_INPUT_COORDINATE;
}
