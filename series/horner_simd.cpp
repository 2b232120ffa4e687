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
// chains keep both kinds of unit busy. 5 * lanes divides the window's 400 rows for 1, 2, 4, 8
// lanes; other sizes end a column one cell at a time.
constexpr int kChains = 5;

template <class D, class V>
HWY_INLINE void Reflect(D d, V modulus, double R, V& zr, V& zi) {
  const V r = hn::Set(d, R);
  const auto beyond = hn::Gt(modulus, r);
  const V modulus2 = hn::Mul(modulus, modulus);
  const V plain = hn::Div(hn::Mul(r, r), modulus2);
  const V ratio = hn::Div(r, modulus);
  const V careful = hn::Mul(ratio, ratio);
  const auto extreme = hn::Or(hn::Eq(modulus2, hn::Zero(d)), hn::Eq(modulus2, hn::Inf(d)));
  const V factor = hn::IfThenElse(extreme, careful, plain);
  zr = hn::IfThenElse(beyond, hn::Mul(zr, factor), zr);
  zi = hn::IfThenElse(beyond, hn::Mul(zi, factor), zi);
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
  HWY_ALIGN double re[HWY_MAX_BYTES / sizeof(double)];
  HWY_ALIGN double im[HWY_MAX_BYTES / sizeof(double)];
  hn::Store(ar, d, re);
  hn::Store(ai, d, im);
  const size_t lanes = hn::Lanes(d);
  for (size_t l = 0; l < lanes; ++l) out[l] = PartOf(part, re[l], im[l]);
}

void EvaluateTiles(const HornerJob& job, int first, int last, double* HWY_RESTRICT values) {
  const hn::ScalableTag<double> d;
  using V = hn::Vec<decltype(d)>;
  const int lanes = static_cast<int>(hn::Lanes(d));
  const int tile = kChains * lanes;
  const GridGeometry& g = *job.geometry;
  const int N = g.size;
  for (int i = first; i < last; ++i) {
    const double* modulus = g.modulus + static_cast<std::ptrdiff_t>(i) * N;
    double* column = values + static_cast<std::ptrdiff_t>(i) * N;
    int j0 = 0;
    for (; j0 + tile <= N; j0 += tile) {
      V zr[kChains], zi[kChains], ar[kChains], ai[kChains];
#pragma GCC unroll 8
      for (int c = 0; c < kChains; ++c) {
        zr[c] = hn::Set(d, g.column[i]);
        zi[c] = hn::LoadU(d, g.row + j0 + c * lanes);
        if (job.reflect) Reflect(d, hn::LoadU(d, modulus + j0 + c * lanes), job.R, zr[c], zi[c]);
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
      for (int c = 0; c < kChains; ++c)
        StorePart(d, job.part, ar[c], ai[c], column + j0 + c * lanes);
    }
    // Sizes that a tile does not divide (and scalable vectors): the rest one cell at a time.
    for (; j0 < N; ++j0) {
      const hn::CappedTag<double, 1> d1;
      auto zr = hn::Set(d1, g.column[i]);
      auto zi = hn::Set(d1, g.row[j0]);
      if (job.reflect) Reflect(d1, hn::Set(d1, modulus[j0]), job.R, zr, zi);
      auto ar = hn::Zero(d1);
      auto ai = hn::Zero(d1);
      for (int k = job.M - 1; k >= 0; --k) {
        const auto re = hn::Sub(hn::Mul(ar, zr), hn::Mul(ai, zi));
        const auto im = hn::Add(hn::Mul(ar, zi), hn::Mul(ai, zr));
        ar = hn::Add(re, hn::Set(d1, job.p[k].real()));
        ai = hn::Add(im, hn::Set(d1, job.p[k].imag()));
      }
      column[j0] = PartOf(job.part, hn::GetLane(ar), hn::GetLane(ai));
    }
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
  HWY_DYNAMIC_DISPATCH(series_simd::EvaluateTiles)(job, first, last, values);
}
#endif
