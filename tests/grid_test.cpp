#include "series/grid.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <string>

#include "fixture.h"
#include "oracle/oracle.h"
#include "series/polynomial.h"

namespace {

using std::complex;

double grid[GRID_SIZE][GRID_SIZE];
double other[GRID_SIZE][GRID_SIZE];

class GridTest : public CoreTest {
 protected:
  void Evaluate(double (&out)[GRID_SIZE][GRID_SIZE]) {
    CalcPolynomial(POLYNOM_K, POLYNOM_M);
    EvaluateGrid(out);
  }
};

bool SameBits(const double (&x)[GRID_SIZE][GRID_SIZE], const double (&y)[GRID_SIZE][GRID_SIZE]) {
  return std::memcmp(x, y, sizeof x) == 0;
}

TEST_F(GridTest, OriginHoldsTheFirstCoefficient) {
  for (bool reflect : {true, false}) {
    IS_ANALYTICAL_CONTINUATION = reflect;
    Evaluate(grid);
    EXPECT_EQ(grid[200][200], 1.0) << reflect;
  }
}

TEST_F(GridTest, OneTermIsConstant) {
  POLYNOM_K = {0.7, -0.3};
  POLYNOM_M = 1;
  Evaluate(grid);
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j) ASSERT_EQ(grid[i][j], 1.0) << i << " " << j;
}

TEST_F(GridTest, ColumnsRunAlongRealAxisAndRowsAlongImaginaryAxis) {
  // x = 1 gives p_1 = p_2 = 1, so with three terms Re P = 1 + re + re^2 - im^2.
  POLYNOM_K = {1.0, 0.0};
  POLYNOM_M = 3;
  IS_ANALYTICAL_CONTINUATION = false;
  MIN = -1.0;
  MAX = 1.0;
  Evaluate(grid);
  const int cells[][2] = {{0, 0}, {399, 0}, {0, 399}, {123, 321}, {200, 200}, {399, 399}};
  for (const auto& c : cells) {
    const double re = -1.0 + c[0] / 200.0;
    const double im = -1.0 + c[1] / 200.0;
    EXPECT_DOUBLE_EQ(grid[c[0]][c[1]], 1.0 + re + re * re - im * im) << c[0] << " " << c[1];
  }
  // The last column is one step short of MAX.
  EXPECT_DOUBLE_EQ(grid[399][200], 1.0 + 0.995 + 0.995 * 0.995);
}

TEST_F(GridTest, ReflectionKeepsPointsAtOrInsideTheRadius) {
  const complex<double> z(3.0, 4.0);
  EXPECT_EQ(ReflectIntoDisc(z, 5.0), z);
  EXPECT_EQ(ReflectIntoDisc(z, 6.0), z);
  const complex<double> mirrored = ReflectIntoDisc(z, 4.5);
  EXPECT_NEAR(std::abs(mirrored), 4.5 * 4.5 / 5.0, 1e-15);
  EXPECT_NEAR(std::arg(mirrored), std::arg(z), 1e-15);
  EXPECT_EQ(mirrored, complex<double>(3.0 * (4.5 * 4.5) / 25.0, 4.0 * (4.5 * 4.5) / 25.0));
}

TEST_F(GridTest, ReflectionAtTheExtremesKeepsTheMirrorPoint) {
  // |z|^2 overflows: the plain factor would put the point on the origin. The mirror point has
  // modulus R^2 / |z| = 0.2 in the direction (0.6, 0.8).
  const complex<double> far = ReflectIntoDisc({3e200, 4e200}, 1e100);
  EXPECT_NEAR(far.real(), 0.12, 1e-15);
  EXPECT_NEAR(far.imag(), 0.16, 1e-15);
  // |z|^2 underflows to 0 with R = 0: the plain factor would be 0/0.
  EXPECT_EQ(ReflectIntoDisc({1e-170, 1e-170}, 0.0), complex<double>(0.0, 0.0));
  // ... and with a tiny positive R.
  const complex<double> tiny = ReflectIntoDisc({1e-170, 0.0}, 1e-171);
  EXPECT_NEAR(tiny.real(), 1e-172, 1e-185);
  EXPECT_EQ(tiny.imag(), 0.0);
}

TEST_F(GridTest, HugeRadiusEqualsNoReflection) {
  POLYNOM_K = {0.0, 0.0};  // no coefficient passes the threshold: the radius is 1e100
  Evaluate(grid);
  ASSERT_EQ(POLYNOM_R, 1e100);
  IS_ANALYTICAL_CONTINUATION = false;
  Evaluate(other);
  EXPECT_TRUE(SameBits(grid, other));
}

TEST_F(GridTest, ReflectionMovesFarCellsInside) {
  POLYNOM_K = {-0.5, 0.5};
  Evaluate(grid);
  const double R = POLYNOM_R;
  ASSERT_LT(R, 2.0);
  IS_ANALYTICAL_CONTINUATION = false;
  Evaluate(other);
  // A corner lies outside the radius, the origin inside.
  EXPECT_NE(grid[0][0], other[0][0]);
  EXPECT_EQ(grid[200][200], other[200][200]);
  // The corner's value is the polynomial at its mirror point.
  const complex<double> mirror = ReflectIntoDisc({-2.0, -2.0}, R);
  complex<double> acc = 0.0;
  for (int k = POLYNOM_M - 1; k >= 0; --k) acc = acc * mirror + p_values[k];
  EXPECT_NEAR(grid[0][0], acc.real(), 1e-12);
}

TEST_F(GridTest, ZeroRadiusMovesEveryCellToTheOrigin) {
  Evaluate(grid);
  POLYNOM_R = 0.0;  // the cache keeps it: the parameter does not change
  EvaluateGrid(grid);
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j) ASSERT_EQ(grid[i][j], 1.0) << i << " " << j;
}

TEST_F(GridTest, OverflowIsStoredAsInfinityOrNaN) {
  POLYNOM_K = {-0.5, 0.5};
  POLYNOM_M = 3200;
  IS_ANALYTICAL_CONTINUATION = false;
  Evaluate(grid);
  int non_finite = 0;
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j) non_finite += !std::isfinite(grid[i][j]);
  EXPECT_GT(non_finite, 10000);
  EXPECT_TRUE(std::isfinite(grid[200][200]));
}

TEST_F(GridTest, SquareScaledToInfinityGivesNaN) {
  MIN = -std::numeric_limits<double>::infinity();
  MAX = std::numeric_limits<double>::infinity();
  Evaluate(grid);
  EXPECT_TRUE(std::isnan(grid[0][0]));
}

TEST_F(GridTest, RecomputationWritesItsTimingLinesInOrder) {
  POLYNOM_K = {0.123, 0.456};
  const std::string fresh = CapturedStderr(CalcGrid);
  const std::string number = "[0-9]+\\.[0-9]{6}";
  EXPECT_TRUE(std::regex_match(fresh, std::regex("Calc polynom: " + number + "\nCalc grid: " +
                                                 number + "\nCalc gradient: " + number + "\n")))
      << fresh;
  const std::string cached = CapturedStderr(CalcGrid);
  EXPECT_TRUE(std::regex_match(
      cached, std::regex("Calc grid: " + number + "\nCalc gradient: " + number + "\n")))
      << cached;
}

TEST_F(GridTest, RecomputationColoursTheImage) {
  CapturedStderr(CalcGrid);
  // The origin's value 1 is ranked; p_0 alone can't make every cell black.
  int black = 0;
  for (int i = 0; i < GRID_SIZE; ++i)
    for (int j = 0; j < GRID_SIZE; ++j) {
      black += data[i][j].r == 0 && data[i][j].g == 0 && data[i][j].b == 0;
      ASSERT_EQ(data[i][j].a, 0);
    }
  EXPECT_LT(black, GRID_SIZE * GRID_SIZE / 10);
}

}  // namespace
