#include "oracle/oracle.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "colouring/border.h"
#include "colouring/gradient.h"
#include "series/complex_math.h"
#include "series/reflection.h"

std::complex<double> ReflectIntoDisc(std::complex<double> z, double R) {
  return ReflectWithModulus(z, std::abs(z), R);
}

void OracleEvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  const bool reflect = IS_ANALYTICAL_CONTINUATION;
  const int M = POLYNOM_M;
  const double R = POLYNOM_R;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double re = pixel2x(i);
    for (int j = 0; j < GRID_SIZE; ++j) {
      const double im = pixel2x(j);
      std::complex<double> z(re, im);
      if (reflect) z = ReflectIntoDisc(z, R);
      std::complex<double> acc(0.0, 0.0);
      for (int k = M - 1; k >= 0; --k) acc = MulAdd(acc, z, p_values[k]);
      values[i][j] = acc.real();
    }
  }
}

namespace {

struct RankEntry {
  double value;
  int column;
  int row;
};

bool RankBefore(const RankEntry& x, const RankEntry& y) {
  if (x.value != y.value) return x.value < y.value;
  if (x.column != y.column) return x.column < y.column;
  return x.row < y.row;
}

}  // namespace

void OracleMakeGradient(const double values[GRID_SIZE][GRID_SIZE],
                        Color image[GRID_SIZE][GRID_SIZE], bool border_on) {
  static RankEntry ranking[GRID_SIZE * GRID_SIZE];
  Color black;
  black.a = 0;
  std::fill(&image[0][0], &image[0][0] + GRID_SIZE * GRID_SIZE, black);
  int n = 0;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      if (std::fabs(values[i][j]) > 1e-8) ranking[n++] = {values[i][j], i, j};
    }
  }
  std::sort(ranking, ranking + n, RankBefore);
  for (int k = 0; k < n; ++k) {
    double t = static_cast<double>(k) / static_cast<double>(n);
    if (LEVELS_IS_ON) t = BandT(t, LEVELS);
    image[ranking[k].column][ranking[k].row] = RampColor(t);
  }
  if (border_on) OracleDarkenBorders(image);
}

void OracleDarkenBorders(Color image[GRID_SIZE][GRID_SIZE]) {
  static bool border[GRID_SIZE][GRID_SIZE];
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) border[i][j] = false;
  }
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      for (int p = i - 1; p <= i + 1; ++p) {
        for (int q = j - 1; q <= j + 1; ++q) {
          if (p < 0 || q < 0 || p >= GRID_SIZE || q >= GRID_SIZE) continue;
          if (ColorGreater(image[p][q], image[i][j])) border[i][j] = true;
        }
      }
    }
  }
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      if (!border[i][j]) continue;
      Color& c = image[i][j];
      c.r = DarkenByte(c.r);
      c.g = DarkenByte(c.g);
      c.b = DarkenByte(c.b);
    }
  }
}
