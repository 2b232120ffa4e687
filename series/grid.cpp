#include "series/grid.h"

#include <cmath>
#include <ctime>

#include "app/timing.h"
#include "colouring/gradient.h"
#include "series/complex_math.h"
#include "series/polynomial.h"

std::complex<double> ReflectIntoDisc(std::complex<double> z, double R) {
  const double modulus = std::abs(z);
  if (!(modulus > R)) return z;
  const double modulus2 = modulus * modulus;
  double factor;
  if (modulus2 == 0.0 || std::isinf(modulus2)) {
    const double ratio = R / modulus;
    factor = ratio * ratio;
  } else {
    factor = (R * R) / modulus2;
  }
  return {z.real() * factor, z.imag() * factor};
}

void EvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  const bool reflect = IS_ANALYTICAL_CONTINUATION;
  const int M = POLYNOM_M;
  const double low = MIN;
  const double span = MAX - MIN;
  const double R = POLYNOM_R;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double re = low + (static_cast<double>(i) / 400.0) * span;
    for (int j = 0; j < GRID_SIZE; ++j) {
      const double im = low + (static_cast<double>(j) / 400.0) * span;
      std::complex<double> z(re, im);
      if (reflect) z = ReflectIntoDisc(z, R);
      std::complex<double> acc(0.0, 0.0);
      for (int k = M - 1; k >= 0; --k) acc = MulAdd(acc, z, p_values[k]);
      values[i][j] = acc.real();
    }
  }
}

void CalcGrid() {
  static double values[GRID_SIZE][GRID_SIZE];
  const std::clock_t start = std::clock();
  CalcPolynomial(POLYNOM_K, POLYNOM_M);
  EvaluateGrid(values);
  WriteStageTime("Calc grid: %lf\n", start);
  MakeGradient(values, data, BORDER_IS_ON);
}
