#include "session/mouse.h"

#include "app/state.h"
#include "base/check.h"
#include "picture/marker.h"

namespace {

bool SquareFinite(std::complex<double> centre, double half_size) {
  Settings s = CurrentSettings();
  s.centre = centre;
  s.half_size = half_size;
  return IsFiniteSquare(ViewSquare(s, PLOT_SIZE));
}

// Sets the view when its square is finite; whether it was set.
bool SetView(std::complex<double> centre, double half_size) {
  // Every gesture keeps the keys' bounds of the half-size; only the centre may be refused here.
  SERIES_CHECK(HalfSizeInBounds(half_size));
  if (!SquareFinite(centre, half_size)) return false;
  CENTRE = centre;
  MAX = half_size;
  MIN = -half_size;
  return true;
}

// Where in its cell's width the centre of cell i lies along an axis of N cells: (i + 0.5) / N.
double CellFraction(int i, int N) {
  return (static_cast<double>(i) + 0.5) / static_cast<double>(N);
}

}  // namespace

bool OnPlot(int column, int row) {
  return column >= 0 && column < PLOT_SIZE.width && row >= 0 && row < PLOT_SIZE.height;
}

void WheelZoom(int column, int row, bool in, LoopFlags& flags) {
  if (!OnPlot(column, row)) return;
  const double half_size = in ? MAX * 0.5 : MAX * 2.0;
  if (!HalfSizeInBounds(half_size)) return;
  const Square square = WindowSquare();
  const double re = CellCentre(square.column, PLOT_SIZE.width, column);
  const double im = CellCentre(square.row, PLOT_SIZE.height, row);
  // The new view's low edge lies the cell's fraction of its width before the point.
  const ViewHalves half = ViewHalvesOf(half_size, PLOT_SIZE);
  const std::complex<double> centre(
      re + (0.5 - CellFraction(column, PLOT_SIZE.width)) * (2.0 * half.column),
      im + (0.5 - CellFraction(row, PLOT_SIZE.height)) * (2.0 * half.row));
  if (SetView(centre, half_size)) flags.recompute = true;
}

void PressLeft(Drag& drag, int column, int row) {
  if (!OnPlot(column, row)) return;
  drag.held = true;
  drag.pending = false;
  drag.anchor_column = column;
  drag.anchor_row = row;
  drag.anchor_centre = CENTRE;
  drag.column = column;
  drag.row = row;
}

void MovePointer(Drag& drag, int column, int row) {
  if (!drag.held) return;
  drag.column = column;
  drag.row = row;
  drag.pending = true;
}

void ReleaseLeft(Drag& drag, int column, int row) {
  MovePointer(drag, column, row);
  drag.held = false;
}

void PanToPointer(Drag& drag, LoopFlags& flags) {
  if (!drag.pending) return;
  drag.pending = false;
  // 2 * half is MAX - MIN exactly on the square's sides, as MIN is -MAX.
  const ViewHalves half = ViewHalvesOf(MAX, PLOT_SIZE);
  const double column_cell = (2.0 * half.column) / static_cast<double>(PLOT_SIZE.width);
  const double row_cell = (2.0 * half.row) / static_cast<double>(PLOT_SIZE.height);
  const std::complex<double> centre(
      drag.anchor_centre.real() -
          static_cast<double>(drag.column - drag.anchor_column) * column_cell,
      drag.anchor_centre.imag() - static_cast<double>(drag.row - drag.anchor_row) * row_cell);
  if (centre == CENTRE) return;
  if (SetView(centre, MAX)) flags.recompute = true;
}

void TurnWheel(Drag& drag, int column, int row, bool in, LoopFlags& flags) {
  PanToPointer(drag, flags);
  WheelZoom(column, row, in, flags);
  if (!drag.held) return;
  drag.anchor_column = drag.column;
  drag.anchor_row = drag.row;
  drag.anchor_centre = CENTRE;
}

void PickParameter(int column, int row, LoopFlags& flags) {
  if (!OnPlot(column, row)) return;
  POLYNOM_K = ParameterAtCell(WindowSquare(), PLOT_SIZE, column, row);
  flags.recompute = true;
}
