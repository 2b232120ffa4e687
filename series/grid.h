// Evaluation of the truncated series over a grid, and the window's recomputation of the picture.
//
// Invariant: cell [i][j] of a value grid is the job's part of P at re = column[i], im = row[j] of
// its geometry, after the optional reflection into the disc of radius R;
// P = p_0 + p_1 z + ... + p_{M-1} z^{M-1}. The window's grid is its PART of P over WindowSquare():
// with the start's centre and part, Re P at pixel2x(i), pixel2x(j).
#pragma once

#include "app/state.h"
#include "base/spread.h"
#include "base/timing.h"
#include "series/grid_geometry.h"
#include "series/horner.h"

// Columns [first, last) of `values` (N * N for the job's geometry) by the build's kernel: the
// SIMD one where there is one, else the portable one. Overflow is stored as it comes, as
// infinities or NaN. Requires 1 <= job.M <= MAX_TERMS and the job's p_0 .. p_{M-1}.
void EvaluateColumns(const HornerJob& job, int first, int last, double* values);

// Every column of `values`, spread over columns as `spread` decides.
void EvaluateAllColumns(const HornerJob& job, double* values, const Spread& spread);

// The job of a picture of `s` over `geometry`: p_values, s.M, s.reflect, POLYNOM_R, s.part.
HornerJob PictureJob(const Settings& s, const GridGeometry& geometry);

// What a grid's cells need, for a grid made elsewhere than in this program's memory (the page's
// workers): the view's square and size, and the HornerJob's coefficients and switches.
struct CellJob {
  Square square;                  // ViewSquare of the settings at `size`
  GridSize size;                  // W by H, each 1..MAX_GRID_SIZE
  const std::complex<double>* p;  // p_0 .. p_{M-1}
  int M;                          // 1..MAX_TERMS
  bool reflect;
  double R;
  Part part;
};

// A grid handed to other workers: `fill` writes the job's W * H values ([column][row]) and
// returns true, or returns false having written nothing, and the grid is then made here.
struct GridOffload {
  bool (*fill)(void* context, const CellJob& job, double* values);
  void* context;
};

// The tables of a band of a grid's columns, owned by the caller: both axes whole, the rows'
// mirror plan, and the band's own moduli.
struct BandStores {
  double* column;    // W
  double* row;       // H
  int* row_source;   // H
  int* mirror_rows;  // H
  double* modulus;   // (last - first) * H
};

// Columns [first, last) of the job's grid into `values` ((last - first) * H, the band's column
// i - first at (i - first) * H): the geometry of those columns alone (FillAxis, PlanMirror,
// FillModuli) and EvaluateColumns over it, the same code as GridStage's, so that each value is
// that of GridStage's grid of the same settings, bit for bit. 0 <= first < last <= W.
void EvaluateBand(const CellJob& job, int first, int last, const BandStores& stores,
                  double* values);

// The grid stage of a picture of `s` at geometry.size: CalcPolynomial for s.x and s.M (its timing
// line only when it recomputes), the geometry of ViewSquare(s, geometry.size) (StoredGeometry),
// s.part of P over it into `values` (W * H, EvaluateAllColumns), then "Calc grid: %lf\n" through
// `stage_time`, the coefficients' time included. With an `offload` that takes the grid, the
// geometry is not built here and the values are its. The values are the same for any spread or
// offload. Requires s within the bounds of app/state.h.
void GridStage(const Settings& s, KeptGeometry& geometry, double* values, const Spread& spread,
               StageTimeWriter stage_time, const GridOffload* offload = nullptr);

// Fills `values` with the window's part of P over its grid for the current settings (POLYNOM_M,
// the square, POLYNOM_R, IS_ANALYTICAL_CONTINUATION, PART), reading p_values[0..M-1] as they
// stand, on the calling thread, over the window's kept geometry. Requires
// 1 <= POLYNOM_M <= MAX_TERMS.
void EvaluateGrid(double values[GRID_SIZE][GRID_SIZE]);

// The one recomputation of the window's picture: GridStage of the current settings over the
// window's stores (its own static value grid and its geometry kept while its square stays) on the
// calling thread, which writes "Calc grid: %lf\n" (the coefficients' time included), then
// MakeGradient into `data` with BORDER_IS_ON. Requires 1 <= POLYNOM_M <= MAX_TERMS.
void CalcGrid();
