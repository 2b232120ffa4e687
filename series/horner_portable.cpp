#include <cmath>
#include <cstddef>

#include "series/horner.h"
#include "series/reflection.h"

namespace {

// Cells evaluated side by side: enough independent chains to hide the latency of one step.
constexpr int kTile = 8;

}  // namespace

// A column's rows to evaluate in tiles of kTile, the last tile filled up by repeating the last
// row; a repeated cell is evaluated twice to the same value.
void EvaluateColumnsPortable(const HornerJob& job, int first, int last, double* values) {
  CheckHornerJob(job, first, last);
  const GridGeometry& g = *job.geometry;
  const int H = g.height;
  const int count = job.rows == nullptr ? H : job.row_count;
  for (int i = first; i < last; ++i) {
    const double* modulus = g.modulus + static_cast<std::ptrdiff_t>(i) * H;
    double* column = values + static_cast<std::ptrdiff_t>(i) * H;
    for (int k0 = 0; k0 < count; k0 += kTile) {
      int row[kTile];
      double zr[kTile], zi[kTile], ar[kTile], ai[kTile];
      for (int l = 0; l < kTile; ++l) {
        const int k = k0 + l < count ? k0 + l : count - 1;
        row[l] = job.rows == nullptr ? k : job.rows[k];
        std::complex<double> z(g.column[i], g.row[row[l]]);
        if (job.reflect) z = ReflectWithModulus(z, modulus[row[l]], job.R);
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
      for (int l = 0; l < kTile; ++l) column[row[l]] = PartOf(job.part, ar[l], ai[l]);
    }
  }
}
