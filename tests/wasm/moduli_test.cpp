// The square's moduli on the vectors against the C library's std::abs cell by cell, bit for bit:
// every path of the library's hypot (the plain one the vectors take, and the special cases and
// scalings they hand back), at the edges between them, and in pairs that mix them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "series/grid_geometry.h"

namespace {

// The number of cells of the axes' square whose modulus differs, in its bits, from std::abs's.
int DifferingModuli(const std::vector<double>& column, const std::vector<double>& row) {
  const int N = static_cast<int>(column.size());
  std::vector<double> modulus(static_cast<std::size_t>(N) * N);
  const GridGeometry g = {N, N, column.data(), row.data(), modulus.data()};
  FillModuli(g, 0, N, modulus.data());
  int differing = 0;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      const double expected = std::abs(std::complex<double>(column[i], row[j]));
      const double got = modulus[static_cast<std::size_t>(i) * N + j];
      differing += std::memcmp(&expected, &got, sizeof got) != 0;
    }
  }
  return differing;
}

double WithExponent(int biased, double mantissa = 1.375) {
  return std::ldexp(mantissa, biased - 0x3ff);
}

TEST(ModuliTest, EveryPathOfTheLibrarysHypotGivesItsBits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Special values, the edges of the scalings (ex above 0x3ff + 510, ey below 0x3ff - 450) and of
  // the exponent gap of 64, each with either sign, and an odd count so that a row is left over.
  std::vector<double> values = {0.0,
                                -0.0,
                                inf,
                                -inf,
                                nan,
                                tiny,
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                WithExponent(0x3ff + 510),
                                WithExponent(0x3ff + 511),
                                WithExponent(0x3ff - 450),
                                WithExponent(0x3ff - 451),
                                WithExponent(0x3ff + 64),
                                WithExponent(0x3ff + 65),
                                WithExponent(0x3ff - 64),
                                WithExponent(0x3ff - 65),
                                1.0,
                                0.5,
                                3.0,
                                1.0 + 0x1p-52,
                                0x1p27 + 1};
  const std::size_t plain = values.size();
  for (std::size_t k = 0; k < plain; ++k) values.push_back(-values[k]);
  values.push_back(0.7);
  EXPECT_EQ(DifferingModuli(values, values), 0);
  std::vector<double> reversed(values.rbegin(), values.rend());
  EXPECT_EQ(DifferingModuli(values, reversed), 0);
}

TEST(ModuliTest, SquaresOfEveryScaleGiveTheLibrarysBits) {
  // Random magnitudes over the whole exponent range and over the window's usual range, in
  // squares that pair plain cells with special ones.
  std::mt19937_64 random(20261219);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_real_distribution<double> window(-4.0, 4.0);
  for (int square = 0; square < 8; ++square) {
    std::vector<double> column(97), row(97);
    for (std::size_t k = 0; k < column.size(); ++k) {
      const bool wide = square % 2 == 0;
      column[k] = wide ? std::ldexp(mantissa(random), exponent(random)) : window(random);
      row[k] = wide ? -std::ldexp(mantissa(random), exponent(random)) : window(random);
    }
    EXPECT_EQ(DifferingModuli(column, row), 0) << "square " << square;
  }
}

}  // namespace
