// The rows that take their values from their mirror rows, and the kernels on a list of rows.
#include "series/mirror.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "fixture.h"
#include "series/grid.h"
#include "series/grid_geometry.h"
#include "series/horner.h"
#include "series/polynomial.h"

namespace {

using MirrorTest = CoreTest;

std::vector<double> Axis(AxisRange axis, int N) {
  std::vector<double> row(static_cast<std::size_t>(N));
  FillAxis(axis, N, row.data());
  return row;
}

// Every row that copies takes an earlier row whose coordinate is its exact negation; returns the
// number that copy.
int CheckedPairs(const std::vector<double>& coordinates) {
  const int N = static_cast<int>(coordinates.size());
  std::vector<int> sources(coordinates.size());
  const double* row = coordinates.data();
  int* source = sources.data();
  const int pairs = PairMirroredRows(row, N, source);
  int copying = 0;
  for (int r = 0; r < N; ++r) {
    if (source[r] == r) continue;
    ++copying;
    EXPECT_LT(source[r], r);
    EXPECT_EQ(row[source[r]], -row[r]) << r;
    EXPECT_EQ(source[source[r]], source[r]) << "a source copies " << r;
  }
  EXPECT_EQ(copying, pairs);
  return pairs;
}

TEST_F(MirrorTest, WindowRowsPairWhereTheirCoordinatesAreExactNegatives) {
  // pixel2x(1) = -1.99 but pixel2x(399) = 1.9900000000000002: of the 199 pairs j, 400 - j, 118
  // are exact at every zoom the keys reach from the start, 169 at the smallest square.
  const struct {
    double half_size;
    int pairs;
  } cases[] = {{2.0, 118}, {0.5, 118}, {0x1p-20, 118}, {0x1p1014, 118}, {DBL_MIN, 169}};
  for (const auto& c : cases) {
    EXPECT_EQ(CheckedPairs(Axis({-c.half_size, c.half_size}, GRID_SIZE)), c.pairs) << c.half_size;
  }
}

// A square off the real axis still has rows on both sides of it, some of them exact negatives.
TEST_F(MirrorTest, RowsPairOnlyAcrossZero) {
  EXPECT_GT(CheckedPairs(Axis({-2.0 + 0.1, 2.0 + 0.1}, GRID_SIZE)), 0);
  EXPECT_EQ(CheckedPairs(Axis({0.5, 1.5}, 64)), 0);
  EXPECT_GT(CheckedPairs(Axis({-1.0, 1.0}, 333)), 0);
  EXPECT_EQ(CheckedPairs({-1.0, -0.0, 0.0, 1.0}), 2);  // -0 pairs with 0
  EXPECT_EQ(CheckedPairs({-3.0, -1.0, 2.0, 3.0}), 1);
}

TEST_F(MirrorTest, RowsOutOfOrderOrNaNPairWithNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(CheckedPairs({1.0, -1.0}), 0);
  EXPECT_EQ(CheckedPairs({-1.0, nan, 1.0}), 0);
  EXPECT_EQ(CheckedPairs({nan, nan}), 0);
  EXPECT_EQ(CheckedPairs({-inf, inf}), 1);
  EXPECT_EQ(CheckedPairs(Axis({-inf, inf}, 16)), 0);  // the infinite square's NaN coordinates
}

TEST_F(MirrorTest, RealCoefficientsHaveZeroImaginaryParts) {
  const std::complex<double> p[] = {{1.0, 0.0}, {-2.0, -0.0}, {0.5, 0.0}, {3.0, 1e-300}};
  EXPECT_TRUE(RealCoefficients(p, 3));
  EXPECT_FALSE(RealCoefficients(p, 4));
  const std::complex<double> nan[] = {{1.0, 0.0}, {0.0, std::nan("")}};
  EXPECT_FALSE(RealCoefficients(nan, 2));
  EXPECT_TRUE(RealCoefficients(nan, 1));
}

TEST_F(MirrorTest, EvaluatedRowsComeFirstThenTheCopies) {
  const int source[] = {0, 1, 2, 1, 0, 5};
  int rows[6];
  EXPECT_EQ(EvaluatedRows(source, 6, rows), 4);
  const int expected[] = {0, 1, 2, 5, 3, 4};
  EXPECT_EQ(std::memcmp(rows, expected, sizeof rows), 0);
}

// A kernel given a list of rows writes exactly those rows, with the values of the whole grid, at
// the window's size and at a size whose rows fill no whole vectors.
TEST_F(MirrorTest, KernelsFillTheListedRowsOnly) {
  CapturedStderr([] { CalcPolynomial({-0.5, 0.5}, 60); });
  for (int N : {GRID_SIZE, 37}) {
    const std::vector<double> axis = Axis({-1.5, 1.5}, N);
    const std::size_t cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
    std::vector<double> modulus(cells), whole(cells), part(cells);
    const GridGeometry geometry = {N, N, axis.data(), axis.data(), modulus.data()};
    FillModuli(geometry, 0, N, modulus.data());
    std::vector<int> rows;
    for (int r = 0; r < N; ++r)
      if (r % 3 == 0 || r % 7 == 1) rows.push_back(r);
    HornerJob job = {&geometry, p_values, 60, true, 1.2};
    EvaluateColumnsPortable(job, 0, N, whole.data());
    job.rows = rows.data();
    job.row_count = static_cast<int>(rows.size());
    using Kernel = void (*)(const HornerJob&, int, int, double*);
    std::vector<Kernel> kernels = {&EvaluateColumnsPortable};
#if SERIES_HAVE_SIMD
    kernels.push_back(&EvaluateColumnsSimd);
#endif
    for (Kernel kernel : kernels) {
      const double sentinel = -12345.0;
      std::fill(part.begin(), part.end(), sentinel);
      // Columns 1..N-2 only: the columns beside stay untouched too.
      kernel(job, 1, N - 1, part.data());
      int wrong = 0;
      for (int i = 0; i < N; ++i) {
        for (int r = 0; r < N; ++r) {
          const std::size_t k = static_cast<std::size_t>(i) * static_cast<std::size_t>(N) +
                                static_cast<std::size_t>(r);
          const bool listed = i >= 1 && i < N - 1 && (r % 3 == 0 || r % 7 == 1);
          wrong +=
              listed ? std::memcmp(&part[k], &whole[k], sizeof(double)) != 0 : part[k] != sentinel;
        }
      }
      EXPECT_EQ(wrong, 0) << "N = " << N << (kernel == &EvaluateColumnsPortable ? " portable" : "");
    }
  }
}

}  // namespace
