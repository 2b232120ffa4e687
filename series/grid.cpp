/*
 * Fills grids with one part of a truncated power series, for a whole picture or a band of its
 * columns. A picture first gets its coefficients, then is offered to an offload, and only if that
 * declines is its geometry fetched and the columns spread out. A band builds tables for its own
 * columns instead. Both paths meet in EvaluateColumns, which saves work where rows mirror each
 * other.
 */
#include "series/grid.h"

#include <ctime>

#include "base/check.h"
#include "base/timing.h"
#include "series/grid_geometry.h"
#include "series/mirror.h"
#include "series/polynomial.h"

namespace {

void EvaluateByKernel(const HornerJob& job, int first, int last, double* values) {
#if SERIES_HAVE_SIMD
  EvaluateColumnsSimd(job, first, last, values);
#else
  EvaluateColumnsPortable(job, first, last, values);
#endif
}

// Whether some rows can take their values from their mirror rows: Re P of real coefficients over
// a geometry whose rows pair up.
bool Mirrors(const HornerJob& job) {
  // With real coefficients P(conj z) is the conjugate of P(z), so mirrored rows share Re P, while
  // Im P changes sign. A job that already lists rows is excluded, because the mirrored path
  // replaces that list.
  const GridGeometry& g = *job.geometry;
  return job.rows == nullptr && g.row_source != nullptr && g.mirror_row_count < g.height &&
         job.part == Part::kRe && RealCoefficients(job.p, job.M);
}

}  // namespace

void EvaluateColumns(const HornerJob& job, int first, int last, double* values) {
  // The kernels check the rest of the job; the coefficients they read must lie in the table.
  SERIES_CHECK(1 <= job.M && job.M <= MAX_TERMS);
  if (!Mirrors(job)) {
    EvaluateByKernel(job, first, last, values);
    return;
  }
  const GridGeometry& g = *job.geometry;
  HornerJob half = job;
  half.rows = g.mirror_rows;
  half.row_count = g.mirror_row_count;
  EvaluateByKernel(half, first, last, values);
  // Copies what the kernel has just written, so it must come second. With 5 rows of which 3 take
  // no other's values, the kernel evaluates 3 and 2 are copied.
  CopyMirroredRows(g.row_source, g.mirror_rows + g.mirror_row_count, g.height - g.mirror_row_count,
                   {g.width, g.height}, first, last, values);
}

void EvaluateAllColumns(const HornerJob& job, double* values, const Spread& spread) {
  auto body = [&job, values](int first, int last) { EvaluateColumns(job, first, last, values); };
  SpreadLoop(spread, "grid", job.geometry->width, body);
}

HornerJob PictureJob(const Settings& s, const GridGeometry& geometry) {
  return {&geometry, p_values, s.M, s.reflect, POLYNOM_R, s.part};
}

void EvaluateBand(const CellJob& job, int first, int last, const BandStores& stores,
                  double* values) {
  const int W = job.size.width;
  const int H = job.size.height;
  SERIES_CHECK(1 <= W && W <= MAX_GRID_SIZE && 1 <= H && H <= MAX_GRID_SIZE);
  SERIES_CHECK(0 <= first && first < last && last <= W);
  // The whole axes, so that each coordinate is AxisCoordinate over W or H, as the whole grid's.
  FillAxis(job.square.column, W, stores.column);
  FillAxis(job.square.row, H, stores.row);
  // The shifted pointer makes the grid's column `first` the band's column 0: for columns 100 to
  // 149 the width is 50 and column 0 reads coordinate 100.
  GridGeometry band = {
      last - first,       H, stores.column + first, stores.row, stores.modulus, stores.row_source,
      stores.mirror_rows, 0};
  band.mirror_row_count = PlanMirror(band, stores.row_source, stores.mirror_rows);
  FillModuli(band, 0, last - first, stores.modulus);
  EvaluateColumns({&band, job.p, job.M, job.reflect, job.R, job.part}, 0, last - first, values);
}

void GridStage(const Settings& s, KeptGeometry& geometry, double* values, const Spread& spread,
               StageTimeWriter stage_time, const GridOffload* offload) {
  const std::clock_t start = std::clock();
  CalcPolynomial(s.x, s.M, stage_time);
  const Square square = ViewSquare(s, geometry.size);
  const CellJob job = {square, geometry.size, p_values, s.M, s.reflect, POLYNOM_R, s.part};
  if (offload == nullptr || !offload->fill(offload->context, job, values)) {
    const GridGeometry& g = StoredGeometry(square, geometry, spread);
    EvaluateAllColumns(PictureJob(s, g), values, spread);
  }
  stage_time("Calc grid: %lf\n", start);
}
