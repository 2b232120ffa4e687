/*
 * Evaluates a polynomial over a grid of cells and colours the cells by the rank of their values.
 * The arrays are flat, with cell (i, j) at i * height + j. Evaluation fills the values, colouring
 * sorts them and paints the image, and darkening works on that painted image. The last three
 * functions run the same code on the window's fixed-size arrays.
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
  const int W = job.size.width;
  const int H = job.size.height;
  for (int i = 0; i < W; ++i) {
    const double re = AxisCoordinate(job.square.column, W, i);
    for (int j = 0; j < H; ++j) {
      const double im = AxisCoordinate(job.square.row, H, j);
      std::complex<double> z(re, im);
      if (job.reflect) z = ReflectIntoDisc(z, job.R);
      std::complex<double> acc(0.0, 0.0);
      // Horner's scheme from the highest term down: with M = 3, acc becomes p[2], then p[2]*z +
      // p[1], then that times z plus p[0]. With M = 0 it stays 0.
      for (int k = job.M - 1; k >= 0; --k) acc = MulAdd(acc, z, job.p[k]);
      double v = acc.real();
      switch (job.part) {
        case Part::kRe: v = acc.real(); break;
        case Part::kIm: v = acc.imag(); break;
        case Part::kAbs: v = std::abs(acc); break;
        case Part::kArg: v = std::atan2(acc.imag(), acc.real()); break;
      }
      values[static_cast<std::size_t>(i) * static_cast<std::size_t>(H) +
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

// Column and row break ties, so the order is total and the unstable std::sort can give only one
// result.
bool RankBefore(const RankEntry& x, const RankEntry& y) {
  if (x.value != y.value) return x.value < y.value;
  if (x.column != y.column) return x.column < y.column;
  return x.row < y.row;
}

std::size_t At(GridSize size, int i, int j) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(size.height) +
         static_cast<std::size_t>(j);
}

}  // namespace

void OracleColour(const double* values, GridSize size, const Colouring& c, Color* image) {
  std::vector<RankEntry> ranking;
  // At(size, size.width, 0) is width * height, one past the last cell.
  std::fill(image, image + At(size, size.width, 0), Black());
  for (int i = 0; i < size.width; ++i) {
    for (int j = 0; j < size.height; ++j) {
      // Cells left out stay black. NaN fails this test too, which keeps it from breaking the
      // ordering std::sort relies on.
      if (std::fabs(values[At(size, i, j)]) > 1e-8)
        ranking.push_back({values[At(size, i, j)], i, j});
    }
  }
  std::sort(ranking.begin(), ranking.end(), RankBefore);
  const std::size_t n = ranking.size();
  for (std::size_t k = 0; k < n; ++k) {
    // t runs from 0 to just below 1: four ranked cells get 0, 0.25, 0.5 and 0.75.
    double t = static_cast<double>(k) / static_cast<double>(n);
    if (c.bands) t = BandT(t, c.levels);
    image[At(size, ranking[k].column, ranking[k].row)] = PaletteColor(c.palette, t);
  }
  if (c.border) OracleDarken(image, size);
}

void OracleDarken(Color* image, GridSize size) {
  // Marks are gathered before anything is darkened, since a darkened cell would change its
  // neighbours' comparisons.
  std::vector<bool> border(At(size, size.width, 0), false);
  for (int i = 0; i < size.width; ++i) {
    for (int j = 0; j < size.height; ++j) {
      for (int p = i - 1; p <= i + 1; ++p) {
        for (int q = j - 1; q <= j + 1; ++q) {
          if (p < 0 || q < 0 || p >= size.width || q >= size.height) continue;
          if (ColorGreater(image[At(size, p, q)], image[At(size, i, j)]))
            border[At(size, i, j)] = true;
        }
      }
    }
  }
  for (int i = 0; i < size.width; ++i) {
    for (int j = 0; j < size.height; ++j) {
      if (!border[At(size, i, j)]) continue;
      Color& c = image[At(size, i, j)];
      c.r = DarkenByte(c.r);
      c.g = DarkenByte(c.g);
      c.b = DarkenByte(c.b);
    }
  }
}

void OracleEvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  // The default GridSize has to match GRID_SIZE, as the flat pointer carries no bounds.
  const OracleJob job = {
      WindowSquare(), GridSize{}, p_values, POLYNOM_M, IS_ANALYTICAL_CONTINUATION, POLYNOM_R, PART};
  OracleEvaluate(job, &values[0][0]);
}

void OracleMakeGradient(const double values[GRID_SIZE][GRID_SIZE],
                        Color image[GRID_SIZE][GRID_SIZE], bool border_on) {
  OracleColour(&values[0][0], GridSize{}, {LEVELS_IS_ON, LEVELS, border_on, Palette::kWindow},
               &image[0][0]);
}

void OracleDarkenBorders(Color image[GRID_SIZE][GRID_SIZE]) {
  OracleDarken(&image[0][0], GridSize{});
}
