#include <cmath>

#include "series/horner.h"
#include "series/reflection.h"

namespace {

// Cells evaluated side by side: enough independent chains to hide the latency of one step, and a
// divisor of the 400 rows of a column.
constexpr int kTile = 8;
static_assert(GRID_SIZE % kTile == 0);

}  // namespace

void EvaluateGridPortable(const HornerJob& job, double values[GRID_SIZE][GRID_SIZE]) {
  const GridGeometry& g = *job.geometry;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j0 = 0; j0 < GRID_SIZE; j0 += kTile) {
      double zr[kTile], zi[kTile], ar[kTile], ai[kTile];
      for (int l = 0; l < kTile; ++l) {
        std::complex<double> z(g.coordinate[i], g.coordinate[j0 + l]);
        if (job.reflect) z = ReflectWithModulus(z, g.modulus[i][j0 + l], job.R);
        zr[l] = z.real();
        zi[l] = z.imag();
        ar[l] = 0.0;
        ai[l] = 0.0;
      }
      for (int k = job.M - 1; k >= 0; --k) {
        const double pr = job.p[k].real();
        const double pi = job.p[k].imag();
        for (int l = 0; l < kTile; ++l) {
          const double re = ar[l] * zr[l] - ai[l] * zi[l];
          const double im = ar[l] * zi[l] + ai[l] * zr[l];
          ar[l] = re + pr;
          ai[l] = im + pi;
        }
        if (k % NAN_CHECK_PERIOD == 0) {
          bool all_nan = true;
          for (int l = 0; l < kTile; ++l) all_nan &= std::isnan(ar[l]) && std::isnan(ai[l]);
          if (all_nan) break;
        }
      }
      for (int l = 0; l < kTile; ++l) values[i][j0 + l] = ar[l];
    }
  }
}
