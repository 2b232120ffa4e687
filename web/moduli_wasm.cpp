// The moduli on WebAssembly's 128-bit vectors, two rows a vector. The toolchain's C library
// computes std::abs of a complex double by its hypot: the larger magnitude squared exactly as
// two parts (Dekker's split), the smaller likewise, and the square root of their sum. Where both
// lanes take that plain path, the vector does the same double operations in the same order, so
// every modulus is bitwise the library's; a pair where either lane needs the library's special
// cases (an infinity or NaN, a zero, magnitudes more than 2^64 apart) or its scaling (very large
// or very small magnitudes) is computed by CellModulus, the library itself. A square change
// rebuilds all 160,000 moduli of the window, which cost a drag's frame several milliseconds one
// by one.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

#include "series/grid_geometry.h"

namespace {

// The library's split factor where double_t is double (WebAssembly evaluates in double).
constexpr double kSplit = 0x1p27 + 1;

// hi = x * x and lo, with hi + lo = x^2 exactly, as the library's sq() computes them.
inline void SquareParts(v128_t x, v128_t& hi, v128_t& lo) {
  const v128_t xc = wasm_f64x2_mul(x, wasm_f64x2_splat(kSplit));
  const v128_t xh = wasm_f64x2_add(wasm_f64x2_sub(x, xc), xc);
  const v128_t xl = wasm_f64x2_sub(x, xh);
  hi = wasm_f64x2_mul(x, x);
  const v128_t cross = wasm_f64x2_mul(wasm_f64x2_mul(wasm_f64x2_splat(2.0), xh), xl);
  lo = wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_sub(wasm_f64x2_mul(xh, xh), hi), cross),
                      wasm_f64x2_mul(xl, xl));
}

// The moduli of rows j and j + 1 of a column at real part x, or false where either lane leaves
// the library's plain path.
inline bool PlainPair(v128_t ax, const double* row, int j, v128_t& modulus) {
  // Magnitudes by their bits, as the library orders them: with the signs cleared, the integer
  // order of the bits is the order of the magnitudes.
  const v128_t ay = wasm_f64x2_abs(wasm_v128_load(row + j));
  const v128_t swap = wasm_i64x2_lt(ax, ay);
  const v128_t big = wasm_v128_bitselect(ay, ax, swap);
  const v128_t small = wasm_v128_bitselect(ax, ay, swap);
  const v128_t ex = wasm_u64x2_shr(big, 52);
  const v128_t ey = wasm_u64x2_shr(small, 52);
  // ex within 0x3ff + 510 and ey from 0x3ff - 450 leave out the infinities, NaNs, zeros and the
  // scaled magnitudes; ex - ey within 64 the sums the library returns as they are.
  const v128_t plain =
      wasm_v128_and(wasm_v128_and(wasm_i64x2_le(ex, wasm_i64x2_splat(0x3ff + 510)),
                                  wasm_i64x2_ge(ey, wasm_i64x2_splat(0x3ff - 450))),
                    wasm_i64x2_le(wasm_i64x2_sub(ex, ey), wasm_i64x2_splat(64)));
  if (!wasm_i64x2_all_true(plain)) return false;
  v128_t hx, lx, hy, ly;
  SquareParts(big, hx, lx);
  SquareParts(small, hy, ly);
  modulus = wasm_f64x2_sqrt(wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_add(ly, lx), hy), hx));
  return true;
}

}  // namespace

void FillModuliSimd(const GridGeometry& g, int first, int last, double* modulus) {
  const int N = g.height;
  for (int i = first; i < last; ++i) {
    double* column = modulus + static_cast<std::ptrdiff_t>(i) * N;
    const v128_t ax = wasm_f64x2_abs(wasm_f64x2_splat(g.column[i]));
    int j = 0;
    for (; j + 2 <= N; j += 2) {
      v128_t pair;
      if (PlainPair(ax, g.row, j, pair)) {
        wasm_v128_store(column + j, pair);
      } else {
        column[j] = CellModulus(g.column[i], g.row[j]);
        column[j + 1] = CellModulus(g.column[i], g.row[j + 1]);
      }
    }
    for (; j < N; ++j) column[j] = CellModulus(g.column[i], g.row[j]);
  }
}
