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

void GridStage(const Settings& s, KeptGeometry& geometry, double* values, const Spread& spread,
               StageTimeWriter stage_time) {
  const std::clock_t start = std::clock();
  CalcPolynomial(s.x, s.M, stage_time);
  const GridGeometry& g = StoredGeometry(ViewSquare(s, geometry.size), geometry, spread);
  EvaluateAllColumns(PictureJob(s, g), values, spread);
  stage_time("Calc grid: %lf\n", start);
}
