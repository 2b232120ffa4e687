#include "session/mouse.h"

#include <algorithm>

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

// The box's cells on one axis of N cells, a and b clamped to it: the box's edges on `axis`, and
// its share of the axis' cells.
struct BoxSide {
  AxisRange edges;
  double share;
};
BoxSide SideOf(AxisRange axis, int N, int a, int b) {
  const int first = std::clamp(std::min(a, b), 0, N - 1);
  const int end = std::clamp(std::max(a, b), 0, N - 1) + 1;
  return {{AxisCoordinate(axis, N, first), AxisCoordinate(axis, N, end)},
          static_cast<double>(end - first) / static_cast<double>(N)};
}

}  // namespace

bool OnPlot(int column, int row) {
  return column >= 0 && column < PLOT_SIZE.width && row >= 0 && row < PLOT_SIZE.height;
}

void WheelZoom(int column, int row, bool in, LoopFlags& flags) {
  if (!OnPlot(column, row)) return;
  // At the precision limit no step goes in, wherever the pointer is: the panel's line and the
  // refusal are one test.
  if (in && !ZoomInAllowed(CurrentSettings(), PLOT_SIZE)) return;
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
  // About a point far from the centre the new view may reach coordinates of a larger binade.
  if (in) {
    Settings s = CurrentSettings();
    s.centre = centre;
    s.half_size = half_size;
    if (!CellsResolved(ViewSquare(s, PLOT_SIZE), PLOT_SIZE)) return;
  }
  if (SetView(centre, half_size)) flags.recompute = true;
}

void PressLeft(Drag& drag, int column, int row) {
  if (!OnPlot(column, row)) return;
  drag.held = true;
  drag.pending = false;
  drag.box = false;
  drag.relative = false;
  drag.anchor_column = column;
  drag.anchor_row = row;
  drag.anchor_centre = CENTRE;
  drag.column = column;
  drag.row = row;
}

void PressBox(Drag& drag, int column, int row) {
  PressLeft(drag, column, row);
  drag.box = drag.held;
}

void MovePointer(Drag& drag, int column, int row) {
  if (!drag.held) return;
  drag.column = column;
  drag.row = row;
  drag.pending = true;
}

void MovePointerBy(Drag& drag, int dx, int dy) {
  if (!drag.held || drag.box) return;
  constexpr long kFarthest = 1L << 30;
  drag.column =
      static_cast<int>(std::clamp(drag.column + static_cast<long>(dx), -kFarthest, kFarthest));
  drag.row = static_cast<int>(std::clamp(drag.row + static_cast<long>(dy), -kFarthest, kFarthest));
  drag.relative = true;
  drag.pending = true;
}

void ReleaseLeft(Drag& drag, int column, int row, LoopFlags& flags) {
  if (!drag.relative) MovePointer(drag, column, row);
  const bool box = drag.held && drag.box;
  drag.held = false;
  drag.box = false;
  if (!box) return;
  drag.pending = false;
  const Settings view = BoxView(CurrentSettings(), PLOT_SIZE, BoxCellsOf(drag));
  if (HalfSizeInBounds(view.half_size) && SetView(view.centre, view.half_size)) {
    flags.recompute = true;
  }
}

BoxCells BoxCellsOf(const Drag& drag) {
  const auto clamp = [](int v, int n) { return std::clamp(v, 0, n - 1); };
  return {clamp(drag.anchor_column, PLOT_SIZE.width), clamp(drag.anchor_row, PLOT_SIZE.height),
          clamp(drag.column, PLOT_SIZE.width), clamp(drag.row, PLOT_SIZE.height)};
}

Settings BoxView(const Settings& s, GridSize size, const BoxCells& cells) {
  const Square q = ViewSquare(s, size);
  const BoxSide column = SideOf(q.column, size.width, cells.column0, cells.column1);
  const BoxSide row = SideOf(q.row, size.height, cells.row0, cells.row1);
  const AxisRange& columns = column.edges;
  const AxisRange& rows = row.edges;
  Settings view = s;
  // Low plus half the span, which stays finite where low plus high might not.
  view.centre = {columns.low + 0.5 * (columns.high - columns.low),
                 rows.low + 0.5 * (rows.high - rows.low)};
  // The new view's cells are the old ones times the box's larger share, on either axis, so that
  // the box fills the view along that axis; on a square plot its longer side fills it.
  view.half_size = s.half_size * std::max(column.share, row.share);
  const auto holds = [&] {
    const Square v = ViewSquare(view, size);
    return v.column.low <= columns.low && v.column.high >= columns.high && v.row.low <= rows.low &&
           v.row.high >= rows.high;
  };
  // The centre and the edges each round once, so the box may stick out by an ulp or so; where the
  // cells are finer than the doubles about the centre it may stick out by up to a half-size. The
  // step doubles from the half-size's own rounding, so a few steps mend the first and at most
  // about 53 (the half-size then twice as large) the second.
  double step = view.half_size * 0x1p-53;
  for (int k = 0; k < 64 && !holds(); ++k) {
    view.half_size += step;
    step *= 2.0;
  }
  return view;
}

void PanToPointer(Drag& drag, LoopFlags& flags) {
  if (!drag.pending) return;
  drag.pending = false;
  if (drag.box) return;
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
  if (!drag.held || drag.box) return;
  drag.anchor_column = drag.column;
  drag.anchor_row = drag.row;
  drag.anchor_centre = CENTRE;
}

void PickParameter(int column, int row, LoopFlags& flags) {
  if (!OnPlot(column, row)) return;
  POLYNOM_K = ParameterAtCell(WindowSquare(), PLOT_SIZE, column, row);
  flags.recompute = true;
}
