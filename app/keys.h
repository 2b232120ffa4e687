// The keyboard commands: one key symbol changes at most one setting.
//
// Invariant: the settings stay within their bounds (state.h) whatever keys arrive.
#pragma once

// The two flags of the frame loop that a key can touch.
struct LoopFlags {
  bool running;    // another frame follows this one; only Escape clears it
  bool recompute;  // CalcGrid runs before this frame is drawn; every key sets it
};

// Applies the command of SDL 1.2 key symbol `key` (modifiers are not looked at) and sets
// flags.recompute, whatever the key. Refused steps leave the setting as it was:
// - 0 doubles POLYNOM_M unless the result would pass MAX_TERMS (the table's capacity less one);
// - Minus doubles MIN and MAX unless GRID_SIZE * (MAX - MIN) would overflow (past MAX = 2^1014);
// - Equals halves them unless MAX would fall below the smallest normal double.
// Keys without a command change nothing.
void HandleKey(int key, LoopFlags& flags);

// The keys explorer mode adds, after HandleKey has taken the same key: Tab cycles the part of P
// (Re, Im, |P|, arg, Re again), c brings the centre back to 0, k cycles the colour map (window,
// cyclic, viridis, grey, window again), and p sets `save` for the frame loop to save the view once
// it is drawn. Other keys change nothing here.
void HandleExplorerKey(int key, bool& save);

// A key of --keys or of a journal's keys line, as explorer mode's window presses it: HandleKey,
// then HandleExplorerKey. The plain window's --keys holds none of explorer mode's keys (the
// options refuse them), so there it is HandleKey alone; no named key saves a view.
void PressNamedKey(int key, LoopFlags& flags);

// What explorer mode's keys ask of the frame loop besides the settings.
struct ExplorerAsks {
  bool save = false;  // p: the view is saved once this frame's picture is computed
  bool help = false;  // h: the overlay of the keys and gestures is drawn over the plot
};

// A key in explorer mode: h toggles asks.help and nothing else (the picture stays as it is, so it
// asks for no recomputation); Equals halves the square as HandleKey does unless ZoomInAllowed
// refuses it on PLOT_SIZE, the precision limit (a refused step still sets flags.recompute, as
// HandleKey's refused steps do); every other key is HandleKey's, then HandleExplorerKey's.
void HandleExplorerModeKey(int key, LoopFlags& flags, ExplorerAsks& asks);
