// The explorer's mouse gestures on the plot, in the plot's pixels (column from the left, row from
// the top): the wheel's zoom about the pointer, the left button's drag, with Shift its box, the
// right button's choice of x. Plain arithmetic on the program state; the frame loop hands it SDL's
// events.
//
// Invariant: the square keeps the bounds of the keys Minus and Equals and finite edges, and the
// wheel's steps in keep the precision limit (app/state.h); a gesture that would break them
// changes nothing.
#pragma once

#include <complex>

#include "app/keys.h"
#include "app/state.h"

// Whether (column, row) lies on the plot, columns 0..PLOT_SIZE.width-1 and rows
// 0..PLOT_SIZE.height-1; gestures begin only there.
bool OnPlot(int column, int row);

// One wheel step at (column, row): the half-size halves (`in`) or doubles within the bounds of
// Equals and Minus, and the centre moves so that the centre of the cell under the pointer is the
// centre of that cell again. A step in stops at the precision limit: where ZoomInAllowed refuses
// the view on PLOT_SIZE, or where the new view's cells would not be CellsResolved. Refused steps
// change nothing. Sets flags.recompute when the view changed. Nothing happens off the plot.
void WheelZoom(int column, int row, bool in, LoopFlags& flags);

// A drag of the left button: the centre and the pointer where it began (or where the last wheel
// step within it left them), and where the pointer is now.
struct Drag {
  bool held = false;      // the button is down, the drag having begun on the plot
  bool pending = false;   // the pointer moved since the last PanToPointer
  bool box = false;       // begun with Shift held: the drag draws a box and pans nothing
  bool relative = false;  // its pointer moved by relative motion (MovePointerBy) since the press
  int anchor_column = 0;
  int anchor_row = 0;
  std::complex<double> anchor_centre{0.0, 0.0};
  // The pointer, which may leave the plot while the button is held, and with relative motion the
  // window too: -2^30..2^30 then.
  int column = 0;
  int row = 0;
};

// The left button pressed at (column, row): a drag begins there when it is on the plot.
void PressLeft(Drag& drag, int column, int row);

// The pointer at (column, row), with the left button held or just released: recorded for the next
// PanToPointer. Nothing without a drag.
void MovePointer(Drag& drag, int column, int row);

// The left button pressed with Shift held at (column, row): a box drag begins there when it is on
// the plot, from the anchor's cell to the pointer's.
void PressBox(Drag& drag, int column, int row);

// The pointer, held by the window during a drag, moved by (dx, dy) pixels: the drag's pointer
// moves as far, past the window's edge too (each coordinate kept within -2^30..2^30, so that no
// sum overflows), recorded for the next PanToPointer. Nothing without a drag, or for a box.
void MovePointerBy(Drag& drag, int dx, int dy);

// The left button released at (column, row): the last move (none after relative motion, whose
// pointer the window held where it was, not where the drag is), and the drag ends. A box drag's
// release takes the view BoxView gives for its box (setting flags.recompute), unless its
// half-size would leave the keys' bounds (HalfSizeInBounds) or its edges the doubles.
void ReleaseLeft(Drag& drag, int column, int row, LoopFlags& flags);

// The cells a box drag covers, corners included: from the anchor's cell to the pointer's, each
// clamped to the plot (the pointer may leave it), in any order.
struct BoxCells {
  int column0;
  int row0;
  int column1;
  int row1;
};
BoxCells BoxCellsOf(const Drag& drag);

// The view of `s` that the box `cells` of a plot of `size` zooms to: centred on the box (its
// cells clamped to the plot, from the low edge of the first to the high edge of the last), at the
// least half-size h whose view on the same plot (ViewSquare) holds the whole box. That is the old
// half-size times the larger of the box's shares of the plot's columns and of its rows, raised by
// the few roundings that would leave an edge of the box outside. h may lie outside
// HalfSizeInBounds; the other settings are those of `s`.
Settings BoxView(const Settings& s, GridSize size, const BoxCells& cells);

// Once a frame, so that a drag recomputes at most once a frame (a box drag pans nothing): the
// centre becomes the anchor's less the pointer's travel in cells times the cell's width (the
// axis' span over its cells), on both axes, so the picture follows the pointer and where it ends
// depends only on where the pointer is, not on how its motion was cut into events. Sets
// flags.recompute when the centre moved; a centre whose square would not be finite is refused.
void PanToPointer(Drag& drag, LoopFlags& flags);

// A wheel step as the window takes it: a drag's pending pan first, then WheelZoom, and a drag
// held on goes on from the new view under the pointer (a box keeps its cells).
void TurnWheel(Drag& drag, int column, int row, bool in, LoopFlags& flags);

// The right button at (column, row): x becomes the parameter whose marker stands on that cell
// (ParameterAtCell on the window's square), so the marker lands under the pointer. Sets
// flags.recompute. Nothing happens off the plot.
void PickParameter(int column, int row, LoopFlags& flags);
