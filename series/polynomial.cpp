/*
 * Fills the shared table p_values by a recurrence that triples the index, then derives POLYNOM_R
 * from the upper half of the entries up to M. CalcPolynomial remembers the last x and M, and skips
 * both steps while they stay the same.
 */
#include "series/polynomial.h"

#include <cmath>
#include <ctime>

#include "app/state.h"
#include "base/check.h"
#include "base/timing.h"
#include "series/complex_math.h"

namespace {

// The double nearest one third; the recurrence multiplies by it rather than dividing by 3.
constexpr double kThird = 1.0 / 3.0;

void ComputeCoefficients(std::complex<double> x, int M) {
  const std::complex<double> s(x.real() + 1.0, x.imag());
  p_values[0] = {1.0, 0.0};
  p_values[1] = Scale(s, 0.5);
  p_values[2] = Scale(x + Mul(s, p_values[1]), kThird);
  std::complex<double> power(1.0, 0.0);
  // Round k reads only entries k and k + 1, both below 3k and so already written: with M = 7,
  // rounds 1 and 2 read entries 1 to 3 and fill 3 to 8.
  for (int k = 1; 3 * k <= M; ++k) {
    power = Mul(x, power);
    const std::complex<double> pk = p_values[k];
    const std::complex<double> pk1 = p_values[k + 1];
    p_values[3 * k] = Mul(power, pk);
    const std::complex<double> t = Scale(power, kThird);
    p_values[3 * k + 1] = Mul(t, Mul(s, pk) + pk1);
    p_values[3 * k + 2] = Mul(t, Mul(x, pk) + Mul(s, pk1));
  }
}

}  // namespace

double EstimateRadius(int M) {
  SERIES_CHECK(0 <= M && M <= MAX_TERMS);
  double radius = 1e100;
  for (int i = M; i >= M / 2; --i) {
    if (!(std::abs(p_values[i]) > 1e-100)) continue;
    const double y = -1.0 / static_cast<double>(i + 1);
    const double r = std::abs(PowReal(p_values[i], y));
    if (radius > r) radius = r;
  }
  return radius;
}

void CalcPolynomial(std::complex<double> x, int M, StageTimeWriter write) {
  static std::complex<double> prev_x(0.0, 0.0);
  // Zero is below the least M allowed, so the first call computes even when x is 0.
  static int prev_m = 0;
  SERIES_CHECK(1 <= M && M <= MAX_TERMS);
  if (!(x.real() == prev_x.real() && x.imag() == prev_x.imag() && M == prev_m)) {
    const std::clock_t start = std::clock();
    ComputeCoefficients(x, M);
    POLYNOM_R = EstimateRadius(M);
    write("Calc polynom: %lf\n", start);
  }
  prev_x = x;
  prev_m = M;
}
