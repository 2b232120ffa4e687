// The grid kernel on WebAssembly's 128-bit vectors: two cells a vector, several vectors in
// flight. Takes the place of the x86 kernel in the browser build (SERIES_HAVE_SIMD); the same
// double operations per cell as the portable kernel, in the same order.
#include <wasm_simd128.h>

#include "series/horner.h"
#include "series/reflection.h"

namespace {

// Vectors in flight per tile: enough independent chains to cover the latency of one Horner
// step. 2 * kChains divides the 400 rows of a column.
constexpr int kChains = 8;
constexpr int kTile = 2 * kChains;
static_assert(GRID_SIZE % kTile == 0);

bool AllNaN(const v128_t ar[kChains], const v128_t ai[kChains]) {
  v128_t nan = wasm_v128_and(wasm_f64x2_ne(ar[0], ar[0]), wasm_f64x2_ne(ai[0], ai[0]));
  for (int c = 1; c < kChains; ++c) {
    nan =
        wasm_v128_and(nan, wasm_v128_and(wasm_f64x2_ne(ar[c], ar[c]), wasm_f64x2_ne(ai[c], ai[c])));
  }
  return wasm_i64x2_all_true(nan);
}

}  // namespace

void EvaluateGridSimd(const HornerJob& job, double values[GRID_SIZE][GRID_SIZE]) {
  const GridGeometry& g = *job.geometry;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j0 = 0; j0 < GRID_SIZE; j0 += kTile) {
      v128_t zr[kChains], zi[kChains], ar[kChains], ai[kChains];
      for (int c = 0; c < kChains; ++c) {
        double re[2], im[2];
        for (int l = 0; l < 2; ++l) {
          const int j = j0 + 2 * c + l;
          std::complex<double> z(g.coordinate[i], g.coordinate[j]);
          if (job.reflect) z = ReflectWithModulus(z, g.modulus[i][j], job.R);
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
      for (int c = 0; c < kChains; ++c) wasm_v128_store(&values[i][j0 + 2 * c], ar[c]);
    }
  }
}
