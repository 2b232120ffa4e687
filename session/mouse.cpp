#include "session/mouse.h"

#include "app/state.h"
#include "base/check.h"
#include "picture/marker.h"

namespace {

bool SquareFinite(std::complex<double> centre, double half_size) {
  Settings s = CurrentSettings();
  s.centre = centre;
  s.half_size = half_size;
  return IsFiniteSquare(SquareOf(s));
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

// Where in its cell's width the centre of cell i lies along the square: (i + 0.5) / GRID_SIZE.
double CellFraction(int i) {
  return (static_cast<double>(i) + 0.5) / static_cast<double>(GRID_SIZE);
}

}  // namespace

bool OnPlot(int column, int row) {
  return column >= 0 && column < GRID_SIZE && row >= 0 && row < GRID_SIZE;
}

void WheelZoom(int column, int row, bool in, LoopFlags& flags) {
  if (!OnPlot(column, row)) return;
  const double half_size = in ? MAX * 0.5 : MAX * 2.0;
  if (!HalfSizeInBounds(half_size)) return;
  const Square square = WindowSquare();
  const double re = CellCentre(square.column, GRID_SIZE, column);
  const double im = CellCentre(square.row, GRID_SIZE, row);
  // The new square's low edge lies the cell's fraction of its width before the point.
  const double width = 2.0 * half_size;
  const std::complex<double> centre(re + (0.5 - CellFraction(column)) * width,
                                    im + (0.5 - CellFraction(row)) * width);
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
  const double cell = (MAX - MIN) / static_cast<double>(GRID_SIZE);
  const std::complex<double> centre(
      drag.anchor_centre.real() - static_cast<double>(drag.column - drag.anchor_column) * cell,
      drag.anchor_centre.imag() - static_cast<double>(drag.row - drag.anchor_row) * cell);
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
  POLYNOM_K = ParameterAtCell(WindowSquare(), GridSize{}, column, row);
  flags.recompute = true;
}
