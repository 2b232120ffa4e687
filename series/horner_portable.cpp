#include <cmath>
#include <cstddef>

#include "series/horner.h"
#include "series/reflection.h"

namespace {

// Cells evaluated side by side: enough independent chains to hide the latency of one step.
constexpr int kTile = 8;

}  // namespace

void EvaluateColumnsPortable(const HornerJob& job, int first, int last, double* values) {
  const GridGeometry& g = *job.geometry;
  const int N = g.size;
  for (int i = first; i < last; ++i) {
    const double* modulus = g.modulus + static_cast<std::ptrdiff_t>(i) * N;
    double* column = values + static_cast<std::ptrdiff_t>(i) * N;
    int j0 = 0;
    for (; j0 + kTile <= N; j0 += kTile) {
      double zr[kTile], zi[kTile], ar[kTile], ai[kTile];
      for (int l = 0; l < kTile; ++l) {
        std::complex<double> z(g.column[i], g.row[j0 + l]);
        if (job.reflect) z = ReflectWithModulus(z, modulus[j0 + l], job.R);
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
      for (int l = 0; l < kTile; ++l) column[j0 + l] = PartOf(job.part, ar[l], ai[l]);
    }
    // Sizes that kTile does not divide: the rest one cell at a time.
    for (; j0 < N; ++j0) {
      std::complex<double> z(g.column[i], g.row[j0]);
      if (job.reflect) z = ReflectWithModulus(z, modulus[j0], job.R);
      double ar = 0.0;
      double ai = 0.0;
      for (int k = job.M - 1; k >= 0; --k) {
        const double re = ar * z.real() - ai * z.imag();
        const double im = ar * z.imag() + ai * z.real();
        ar = re + job.p[k].real();
        ai = im + job.p[k].imag();
      }
      column[j0] = PartOf(job.part, ar, ai);
    }
  }
}
