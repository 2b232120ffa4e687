// The grid's inner loop: a part of P at every cell, several cells at a time.
//
// Invariant: every kernel performs, for every cell, exactly the double operations of the
// cell-by-cell form and in its order (reflection, then Horner's scheme from p_{M-1} down to p_0,
// each step (acc.re * z.re - acc.im * z.im) + p.re and (acc.re * z.im + acc.im * z.re) + p.im,
// then PartOf), so that every value is bitwise the same. Only the grouping of cells differs.
#pragma once

#include <complex>

#include "base/check.h"
#include "series/grid_geometry.h"
#include "series/part.h"

struct HornerJob {
  const GridGeometry* geometry;
  const std::complex<double>* p;  // p_0 .. p_{M-1}
  int M;                          // >= 1
  bool reflect;                   // reflect cells beyond R into the disc
  double R;                       // radius for the reflection
  Part part = Part::kRe;          // what is stored of each cell's P
  // The rows to evaluate, ascending and distinct, or null for all H; row_count of them.
  const int* rows = nullptr;
  int row_count = 0;
};

// Both kernels fill the job's rows of columns [first, last) of `values` (W * H doubles for the
// geometry's W by H, column i at values + i * H) and nothing outside those columns, so that ranges
// of columns may be given to different threads. 0 <= first <= last <= W. A kernel may also fill
// other rows of those columns (with their values).

// The contract above, as each kernel checks it on entry.
inline void CheckHornerJob(const HornerJob& job, int first, int last) {
  const int W = job.geometry->width;
  const int H = job.geometry->height;
  SERIES_CHECK(1 <= W && W <= MAX_GRID_SIZE && 1 <= H && H <= MAX_GRID_SIZE);
  SERIES_CHECK(job.M >= 1);
  SERIES_CHECK(0 <= first && first <= last && last <= W);
  SERIES_CHECK(job.rows == nullptr || (0 <= job.row_count && job.row_count <= H));
}

// Plain C++, for any CPU: tiles of cells that the compiler may vectorise at the baseline ISA.
void EvaluateColumnsPortable(const HornerJob& job, int first, int last, double* values);

// The widest vectors the running CPU has, chosen at run time by Highway. Only where Highway was
// found at build time (SERIES_HAVE_SIMD is 1); otherwise the portable kernel serves.
void EvaluateColumnsSimd(const HornerJob& job, int first, int last, double* values);

// How often (in terms) a tile checks whether all its accumulators are NaN in both parts; from
// there every further step gives NaN again, so the rest of the terms can't change the result.
// The test build with SERIES_SMALL_LIMITS checks every third term, so that short polynomials stop
// early too, and at terms the usual period never stops at.
#ifdef SERIES_SMALL_LIMITS
constexpr int NAN_CHECK_PERIOD = 3;
#else
constexpr int NAN_CHECK_PERIOD = 32;
#endif
