// The grid kernel on WebAssembly's 128-bit vectors: two cells a vector, several vectors in
// flight. Takes the place of the x86 kernel in the browser build (SERIES_HAVE_SIMD); the same
// double operations per cell as the portable kernel, in the same order. It walks the job's rows
// (all of them, or its list) in tiles; cells are loaded lane by lane anyway, and a tile of listed
// rows is stored lane by lane too.
#include <wasm_simd128.h>

#include <cstddef>

#include "series/horner.h"
#include "series/reflection.h"

namespace {

// Vectors in flight per tile: three chains' accumulators, points and the two coefficients fill
// the sixteen vector registers of an x86 processor, which both engines' compilers then keep out
// of memory; eight chains, which hide more latency on paper, were slower in both engines (the
// start view's grid 15.5-16.1 against 12.8-13.9 ms). A column's last tile that its rows do not
// fill repeats its last row (400 rows fill 4 of the last tile's 6).
constexpr int kChains = 3;
constexpr int kTile = 2 * kChains;

bool AllNaN(const v128_t ar[kChains], const v128_t ai[kChains]) {
  v128_t nan = wasm_v128_and(wasm_f64x2_ne(ar[0], ar[0]), wasm_f64x2_ne(ai[0], ai[0]));
  for (int c = 1; c < kChains; ++c) {
    nan =
        wasm_v128_and(nan, wasm_v128_and(wasm_f64x2_ne(ar[c], ar[c]), wasm_f64x2_ne(ai[c], ai[c])));
  }
  return wasm_i64x2_all_true(nan);
}

}  // namespace

void EvaluateColumnsSimd(const HornerJob& job, int first, int last, double* values) {
  const GridGeometry& g = *job.geometry;
  const int N = g.height;
  const int* rows = job.rows;
  const int count = rows == nullptr ? N : job.row_count;
  const auto row_at = [rows, count](int k) {
    const int kept = k < count ? k : count - 1;
    return rows == nullptr ? kept : rows[kept];
  };
  for (int i = first; i < last; ++i) {
    const double* modulus = g.modulus + static_cast<std::ptrdiff_t>(i) * N;
    double* column = values + static_cast<std::ptrdiff_t>(i) * N;
    for (int k0 = 0; k0 < count; k0 += kTile) {
      const bool straight = rows == nullptr && k0 + kTile <= count;
      v128_t zr[kChains], zi[kChains], ar[kChains], ai[kChains];
      for (int c = 0; c < kChains; ++c) {
        double re[2], im[2];
        for (int l = 0; l < 2; ++l) {
          const int j = row_at(k0 + 2 * c + l);
          std::complex<double> z(g.column[i], g.row[j]);
          if (job.reflect) z = ReflectWithModulus(z, modulus[j], job.R);
          re[l] = z.real();
          im[l] = z.imag();
        }
        zr[c] = wasm_f64x2_make(re[0], re[1]);
        zi[c] = wasm_f64x2_make(im[0], im[1]);
        ar[c] = wasm_f64x2_splat(0.0);
        ai[c] = wasm_f64x2_splat(0.0);
      }
      for (int k = job.M - 1; k >= 0; --k) {
        const v128_t pr = wasm_f64x2_splat(job.p[k].real());
        const v128_t pi = wasm_f64x2_splat(job.p[k].imag());
        for (int c = 0; c < kChains; ++c) {
          const v128_t re =
              wasm_f64x2_sub(wasm_f64x2_mul(ar[c], zr[c]), wasm_f64x2_mul(ai[c], zi[c]));
          const v128_t im =
              wasm_f64x2_add(wasm_f64x2_mul(ar[c], zi[c]), wasm_f64x2_mul(ai[c], zr[c]));
          ar[c] = wasm_f64x2_add(re, pr);
          ai[c] = wasm_f64x2_add(im, pi);
        }
        if (k % NAN_CHECK_PERIOD == 0 && AllNaN(ar, ai)) break;
      }
      for (int c = 0; c < kChains; ++c) {
        const int k = k0 + 2 * c;
        if (straight && job.part == Part::kRe) {
          wasm_v128_store(column + k, ar[c]);
        } else if (straight && job.part == Part::kIm) {
          wasm_v128_store(column + k, ai[c]);
        } else {
          double re[2], im[2];
          wasm_v128_store(re, ar[c]);
          wasm_v128_store(im, ai[c]);
          for (int l = 0; l < 2; ++l) column[row_at(k + l)] = PartOf(job.part, re[l], im[l]);
        }
      }
    }
  }
}
