/*
 * Computes a picture's values, colours and borders the plain way, as a reference for faster
 * stages. Values and images are flat arrays with cell (i, j) at i * N + j, column first.
 * OracleEvaluate fills the values; OracleColour ranks and paints them, then hands the finished
 * colours to OracleDarken when borders are wanted. The last three functions run the same code on
 * the window's global settings and fixed-size arrays.
 */
#include "oracle/oracle.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "colouring/border.h"
#include "series/complex_math.h"
#include "series/reflection.h"

std::complex<double> ReflectIntoDisc(std::complex<double> z, double R) {
  return ReflectWithModulus(z, std::abs(z), R);
}

void OracleEvaluate(const OracleJob& job, double* values) {
  const int N = job.N;
  for (int i = 0; i < N; ++i) {
    const double re = AxisCoordinate(job.square.column, N, i);
    for (int j = 0; j < N; ++j) {
      const double im = AxisCoordinate(job.square.row, N, j);
      std::complex<double> z(re, im);
      if (job.reflect) z = ReflectIntoDisc(z, job.R);
      std::complex<double> acc(0.0, 0.0);
      // Horner's rule from the highest coefficient down: M = 3 gives (p[2] * z + p[1]) * z + p[0].
      for (int k = job.M - 1; k >= 0; --k) acc = MulAdd(acc, z, job.p[k]);
      double v = acc.real();
      switch (job.part) {
        case Part::kRe: v = acc.real(); break;
        case Part::kIm: v = acc.imag(); break;
        case Part::kAbs: v = std::abs(acc); break;
        case Part::kArg: v = std::atan2(acc.imag(), acc.real()); break;
      }
      values[static_cast<std::size_t>(i) * static_cast<std::size_t>(N) +
             static_cast<std::size_t>(j)] = v;
    }
  }
}

namespace {

struct RankEntry {
  double value;
  int column;
  int row;
};

// Column and row break ties, so equal values have one fixed order even though std::sort is not
// stable.
bool RankBefore(const RankEntry& x, const RankEntry& y) {
  if (x.value != y.value) return x.value < y.value;
  if (x.column != y.column) return x.column < y.column;
  return x.row < y.row;
}

std::size_t At(int N, int i, int j) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(N) + static_cast<std::size_t>(j);
}

}  // namespace

void OracleColour(const double* values, int N, const Colouring& c, Color* image) {
  std::vector<RankEntry> ranking;
  // At(N, N, 0) is N * N, one past the last cell. Cells left out of the ranking keep this black.
  std::fill(image, image + At(N, N, 0), Black());
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      // NaN fails this comparison and stays out with the near-zero values; in the ranking it would
      // break the strict ordering std::sort needs. Infinities do get in and rank at the ends.
      if (std::fabs(values[At(N, i, j)]) > 1e-8) ranking.push_back({values[At(N, i, j)], i, j});
    }
  }
  std::sort(ranking.begin(), ranking.end(), RankBefore);
  const std::size_t n = ranking.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The position runs from 0 up to (n - 1) / n and does not reach 1: four ranked cells get 0,
    // 0.25, 0.5 and 0.75.
    double t = static_cast<double>(k) / static_cast<double>(n);
    if (c.bands) t = BandT(t, c.levels);
    image[At(N, ranking[k].column, ranking[k].row)] = PaletteColor(c.palette, t);
  }
  if (c.border) OracleDarken(image, N);
}

void OracleDarken(Color* image, int N) {
  // All marks are gathered before anything is darkened, since darkening on the way would change
  // the colours that later cells are compared with.
  std::vector<bool> border(At(N, N, 0), false);
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      for (int p = i - 1; p <= i + 1; ++p) {
        for (int q = j - 1; q <= j + 1; ++q) {
          if (p < 0 || q < 0 || p >= N || q >= N) continue;
          if (ColorGreater(image[At(N, p, q)], image[At(N, i, j)])) border[At(N, i, j)] = true;
        }
      }
    }
  }
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      if (!border[At(N, i, j)]) continue;
      Color& c = image[At(N, i, j)];
      c.r = DarkenByte(c.r);
      c.g = DarkenByte(c.g);
      c.b = DarkenByte(c.b);
    }
  }
}

void OracleEvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  const OracleJob job = {WindowSquare(), GRID_SIZE, p_values, POLYNOM_M, IS_ANALYTICAL_CONTINUATION,
                         POLYNOM_R,      PART};
  OracleEvaluate(job, &values[0][0]);
}

void OracleMakeGradient(const double values[GRID_SIZE][GRID_SIZE],
                        Color image[GRID_SIZE][GRID_SIZE], bool border_on) {
  OracleColour(&values[0][0], GRID_SIZE, {LEVELS_IS_ON, LEVELS, border_on, Palette::kWindow},
               &image[0][0]);
}

void OracleDarkenBorders(Color image[GRID_SIZE][GRID_SIZE]) {
  OracleDarken(&image[0][0], GRID_SIZE);
}
