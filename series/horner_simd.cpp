// The SIMD kernel, written with Highway and compiled once for each instruction set Highway
// targets; the widest one the CPU has is picked at the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "series/horner_simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "series/horner.h"

HWY_BEFORE_NAMESPACE();
namespace series_simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Vectors in flight per tile: one Horner step is a multiply, a subtraction and an addition deep,
// about nine cycles, while the four multiplies and four additions of a vector take two; five
// chains keep both kinds of unit busy.
constexpr int kChains = 5;

// The divisions are the costly part of a tile's start at small M: a vector whose cells all lie
// within the radius needs none, and the careful factor is only formed where some square overflows
// or underflows. Each cell's factor is still the one the cell-by-cell form takes.
template <class D, class V>
HWY_INLINE void Reflect(D d, V modulus, double R, V& zr, V& zi) {
  const V r = hn::Set(d, R);
  const auto beyond = hn::Gt(modulus, r);
  if (hn::AllFalse(d, beyond)) return;
  const V modulus2 = hn::Mul(modulus, modulus);
  const auto extreme = hn::Or(hn::Eq(modulus2, hn::Zero(d)), hn::Eq(modulus2, hn::Inf(d)));
  V factor = hn::Div(hn::Mul(r, r), modulus2);
  if (!hn::AllFalse(d, extreme)) {
    const V ratio = hn::Div(r, modulus);
    factor = hn::IfThenElse(extreme, hn::Mul(ratio, ratio), factor);
  }
  zr = hn::IfThenElse(beyond, hn::Mul(zr, factor), zr);
  zi = hn::IfThenElse(beyond, hn::Mul(zi, factor), zi);
}

// Each lane's part of P, lane by lane, to put(lane, value).
template <class D, class V, class Put>
HWY_INLINE void PutLanes(D d, Part part, V ar, V ai, Put put) {
  HWY_ALIGN double re[HWY_MAX_BYTES / sizeof(double)];
  HWY_ALIGN double im[HWY_MAX_BYTES / sizeof(double)];
  hn::Store(ar, d, re);
  hn::Store(ai, d, im);
  const size_t lanes = hn::Lanes(d);
  for (size_t l = 0; l < lanes; ++l) put(l, PartOf(part, re[l], im[l]));
}

// Stores a tile's part of P: Re and Im straight from the vectors, |P| and arg P cell by cell
// from both, through the same PartOf as every other form.
template <class D, class V>
HWY_INLINE void StorePart(D d, Part part, V ar, V ai, double* HWY_RESTRICT out) {
  if (part == Part::kRe) {
    hn::StoreU(ar, d, out);
    return;
  }
  if (part == Part::kIm) {
    hn::StoreU(ai, d, out);
    return;
  }
  PutLanes(d, part, ar, ai, [out](size_t l, double v) { out[l] = v; });
}

// Where the cells of one vector lie: `lanes` consecutive rows of a column from `start` on, or,
// where the rows to evaluate are not consecutive there or run out before the vector is full,
// rows one by one (the last one repeated), gathered and stored cell by cell.
struct VectorCells {
  const double* modulus;  // the column's moduli
  double* out;            // the column's values
  int start;              // first row, or -1 when the rows are given in `index`
  int64_t index[HWY_MAX_BYTES / sizeof(double)];
};

// The cells of vector v (counting vectors of `lanes` over the job's rows) of column i.
inline void LocateVector(const HornerJob& job, int count, int lanes, int i, int v, double* values,
                         VectorCells& cells) {
  const GridGeometry& g = *job.geometry;
  const std::ptrdiff_t column = static_cast<std::ptrdiff_t>(i) * g.height;
  cells.modulus = g.modulus + column;
  cells.out = values + column;
  const int k0 = v * lanes;
  const int* rows = job.rows;
  if (k0 + lanes <= count && (rows == nullptr || rows[k0 + lanes - 1] - rows[k0] == lanes - 1)) {
    cells.start = rows == nullptr ? k0 : rows[k0];
    return;
  }
  cells.start = -1;
  for (int l = 0; l < lanes; ++l) {
    const int k = k0 + l < count ? k0 + l : count - 1;
    cells.index[l] = rows == nullptr ? k : rows[k];
  }
}

template <class D, class V>
HWY_INLINE void StoreCells(D d, Part part, V ar, V ai, const VectorCells& cells) {
  if (cells.start >= 0) {
    StorePart(d, part, ar, ai, cells.out + cells.start);
    return;
  }
  PutLanes(d, part, ar, ai, [&cells](size_t l, double v) { cells.out[cells.index[l]] = v; });
}

// The job's cells of columns [first, last) as one sequence of vectors, column after column, taken
// kChains at a time, so that a column whose rows do not fill whole tiles leaves no tile short; a
// last tile that the sequence does not fill repeats its last vector.
void EvaluateTiles(const HornerJob& job, int first, int last, double* HWY_RESTRICT values) {
  const hn::ScalableTag<double> d;
  const hn::RebindToSigned<decltype(d)> di;
  using V = hn::Vec<decltype(d)>;
  const int lanes = static_cast<int>(hn::Lanes(d));
  const GridGeometry& g = *job.geometry;
  const int count = job.rows == nullptr ? g.height : job.row_count;
  if (count <= 0 || first >= last) return;
  const int per_column = (count + lanes - 1) / lanes;
  const long total = static_cast<long>(last - first) * per_column;
  for (long t = 0; t < total; t += kChains) {
    VectorCells cells[kChains] = {};
    V zr[kChains], zi[kChains], ar[kChains], ai[kChains];
#pragma GCC unroll 8
    for (int c = 0; c < kChains; ++c) {
      const long slot = t + c < total ? t + c : total - 1;
      const int i = first + static_cast<int>(slot / per_column);
      LocateVector(job, count, lanes, i, static_cast<int>(slot % per_column), values, cells[c]);
      zr[c] = hn::Set(d, g.column[i]);
      V modulus;
      if (cells[c].start >= 0) {
        zi[c] = hn::LoadU(d, g.row + cells[c].start);
        modulus = hn::LoadU(d, cells[c].modulus + cells[c].start);
      } else {
        const auto index = hn::LoadU(di, cells[c].index);
        zi[c] = hn::GatherIndex(d, g.row, index);
        modulus = hn::GatherIndex(d, cells[c].modulus, index);
      }
      if (job.reflect) Reflect(d, modulus, job.R, zr[c], zi[c]);
      ar[c] = hn::Zero(d);
      ai[c] = hn::Zero(d);
    }
    for (int k = job.M - 1; k >= 0; --k) {
      const V pr = hn::Set(d, job.p[k].real());
      const V pi = hn::Set(d, job.p[k].imag());
#pragma GCC unroll 8
      for (int c = 0; c < kChains; ++c) {
        const V re = hn::Sub(hn::Mul(ar[c], zr[c]), hn::Mul(ai[c], zi[c]));
        const V im = hn::Add(hn::Mul(ar[c], zi[c]), hn::Mul(ai[c], zr[c]));
        ar[c] = hn::Add(re, pr);
        ai[c] = hn::Add(im, pi);
      }
      if (k % NAN_CHECK_PERIOD == 0) {
        auto all_nan = hn::And(hn::IsNaN(ar[0]), hn::IsNaN(ai[0]));
#pragma GCC unroll 8
        for (int c = 1; c < kChains; ++c) {
          all_nan = hn::And(all_nan, hn::And(hn::IsNaN(ar[c]), hn::IsNaN(ai[c])));
        }
        if (hn::AllTrue(d, all_nan)) break;
      }
    }
#pragma GCC unroll 8
    for (int c = 0; c < kChains; ++c) StoreCells(d, job.part, ar[c], ai[c], cells[c]);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace series_simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace series_simd {
HWY_EXPORT(EvaluateTiles);
}  // namespace series_simd

void EvaluateColumnsSimd(const HornerJob& job, int first, int last, double* values) {
  CheckHornerJob(job, first, last);
  HWY_DYNAMIC_DISPATCH(series_simd::EvaluateTiles)(job, first, last, values);
}
#endif
