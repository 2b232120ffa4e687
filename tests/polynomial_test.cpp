#include "series/polynomial.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "fixture.h"
#include "series/complex_math.h"

namespace {

using std::complex;

// Every test starts from a parameter the cache cannot hold, so each first call recomputes.
class PolynomialTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    CalcPolynomial({std::numeric_limits<double>::quiet_NaN(), 0.0}, 1);
  }
};

std::string CapturedPolynomialCall(complex<double> x, int M) {
  return CapturedStderr([x, M] { CalcPolynomial(x, M); });
}

void ExpectNear(complex<double> actual, complex<double> expected, const char* what) {
  const double tolerance = 1e-13 * (1.0 + std::abs(expected));
  EXPECT_NEAR(actual.real(), expected.real(), tolerance) << what;
  EXPECT_NEAR(actual.imag(), expected.imag(), tolerance) << what;
}

TEST_F(PolynomialTest, FirstCoefficientsMatchTheirClosedForms) {
  const complex<double> xs[] = {{-1.0, 0.0}, {0.3, -0.7}, {-0.5, 0.5}, {2.0, 1.5}};
  for (const complex<double> x : xs) {
    CalcPolynomial(x, 6);
    const complex<double> x2 = x * x;
    ExpectNear(p_values[0], 1.0, "p0");
    ExpectNear(p_values[1], (x + 1.0) / 2.0, "p1");
    ExpectNear(p_values[2], (x2 + 4.0 * x + 1.0) / 6.0, "p2");
    ExpectNear(p_values[3], x * (x + 1.0) / 2.0, "p3");
    ExpectNear(p_values[4], x * (2.0 * x + 1.0) * (x + 2.0) / 9.0, "p4");
    ExpectNear(p_values[5], x * (x + 1.0) * (x2 + 7.0 * x + 1.0) / 18.0, "p5");
  }
}

TEST_F(PolynomialTest, SatisfiesTheFunctionalEquation) {
  // 3x z^2 P(z) = (1 + z + x z^2)(1 + x z + x z^2) P(x z^3) - 1 - (x + 1) z, compared through the
  // coefficient of z^n on both sides for every n the table holds exactly.
  const complex<double> x(0.4, 0.3);
  const int M = 300;
  CalcPolynomial(x, M);
  auto p = [](int k) { return k >= 0 ? p_values[k] : complex<double>(0.0); };
  // Coefficient of z^n in P(x z^3): x^k p_k where n = 3k.
  auto composed = [&](int n) {
    return n >= 0 && n % 3 == 0 ? std::pow(x, n / 3) * p(n / 3) : complex<double>(0.0);
  };
  // (1 + z + x z^2)(1 + x z + x z^2) = 1 + (1 + x) z + 3x z^2 + (x + x^2) z^3 + x^2 z^4.
  const complex<double> a[] = {1.0, 1.0 + x, 3.0 * x, x + x * x, x * x};
  for (int n = 2; n < 120; ++n) {
    complex<double> right = 0.0;
    for (int d = 0; d < 5; ++d) right += a[d] * composed(n - d);
    if (n == 0) right -= 1.0;
    if (n == 1) right -= x + 1.0;
    ExpectNear(3.0 * x * p(n - 2), right, "functional equation");
  }
}

TEST_F(PolynomialTest, DefaultParameterHasOnlyEvenCoefficients) {
  CalcPolynomial({-1.0, 0.0}, 12);
  const double expected[] = {1, 0, -1.0 / 3, 0, 1.0 / 9, 0, -1.0 / 3, 0, 1.0 / 9, 0, -1.0 / 27, 0};
  for (int k = 0; k < 12; ++k) ExpectNear(p_values[k], expected[k], "coefficient");
  for (int k = 1; k < 12; k += 2) EXPECT_EQ(p_values[k], complex<double>(0.0)) << k;
}

TEST_F(PolynomialTest, RadiusByRootTestOverUpperHalf) {
  const struct {
    double x;
    int M;
    double radius;
  } cases[] = {
      {-1.0, 1, 1.0},
      {-1.0, 2, std::cbrt(3.0)},
      {-1.0, 3, std::cbrt(3.0)},
      {-1.0, 6, std::pow(3.0, 1.0 / 7.0)},
      {-1.0, 50, std::pow(9.0, 1.0 / 49.0)},
      {0.0, 1, 1.0},
      {0.0, 2, std::sqrt(2.0)},
      {0.0, 3, std::sqrt(2.0)},
      {0.0, 4, std::cbrt(6.0)},
      {0.0, 5, std::cbrt(6.0)},
      {0.0, 6, 1e100},
      {0.0, 50, 1e100},
  };
  for (const auto& c : cases) {
    CalcPolynomial({c.x, 0.0}, c.M);
    EXPECT_NEAR(POLYNOM_R, c.radius, 1e-12 * c.radius) << "x " << c.x << " M " << c.M;
  }
}

TEST_F(PolynomialTest, WritesUpToThreeTimesFloorOfMOverThreePlusTwo) {
  const struct {
    int M, highest;
  } cases[] = {{1, 2}, {2, 2}, {3, 5}, {50, 50}, {51, 53}, {29999, 29999}};
  const complex<double> untouched(12345.0, -6789.0);
  for (const auto& c : cases) {
    for (auto& p : p_values) p = untouched;
    CalcPolynomial({0.3, 0.2}, c.M);
    for (int k = 0; k <= c.highest; ++k) ASSERT_NE(p_values[k], untouched) << c.M << " " << k;
    if (c.highest + 1 < P_VALUES_SIZE) {
      EXPECT_EQ(p_values[c.highest + 1], untouched) << c.M;
    }
  }
}

TEST_F(PolynomialTest, CacheSkipsRepeatedCallsOnly) {
  const complex<double> x(0.25, -0.5);
  EXPECT_EQ(CapturedPolynomialCall(x, 40).rfind("Calc polynom: ", 0), 0u);
  const double radius = POLYNOM_R;
  // A repeated call neither prints nor rewrites: the planted value survives it.
  p_values[0] = {7.0, 7.0};
  EXPECT_EQ(CapturedPolynomialCall(x, 40), "");
  EXPECT_EQ(p_values[0], complex<double>(7.0, 7.0));
  EXPECT_EQ(POLYNOM_R, radius);
  // Changing only M rewrites everything from p_0.
  EXPECT_NE(CapturedPolynomialCall(x, 41), "");
  EXPECT_EQ(p_values[0], complex<double>(1.0, 0.0));
  // -0 equals +0, so a sign change of a zero part is not a new parameter.
  CalcPolynomial({-1.0, 0.0}, 40);
  EXPECT_EQ(CapturedPolynomialCall({-1.0, -0.0}, 40), "");
}

TEST_F(PolynomialTest, ParameterWithNaNPartAlwaysRecomputes) {
  const complex<double> x(0.5, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NE(CapturedPolynomialCall(x, 20), "");
  EXPECT_NE(CapturedPolynomialCall(x, 20), "");
}

TEST_F(PolynomialTest, TimingLineFormat) {
  const std::string line = CapturedPolynomialCall({0.1, 0.1}, 30);
  EXPECT_TRUE(std::regex_match(line, std::regex("Calc polynom: [0-9]+\\.[0-9]{6}\n"))) << line;
}

TEST_F(PolynomialTest, RadiusThresholdAndNonFiniteCoefficients) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    complex<double> p3;
    double radius;
  } cases[] = {
      {{1e-100, 0.0}, 1e100},                                         // exactly 1e-100: skipped
      {{std::nextafter(1e-100, 1.0), 0.0}, std::pow(1e-100, -0.25)},  // just above: counted
      {{inf, 0.0}, 0.0},
      {{-inf, 1.0}, 0.0},
      {{nan, 0.0}, 1e100},
      {{0.0, nan}, 1e100},
  };
  for (const auto& c : cases) {
    for (int k = 0; k <= 6; ++k) p_values[k] = 0.0;
    p_values[3] = c.p3;
    EXPECT_NEAR(EstimateRadius(6), c.radius, 1e-9 * c.radius) << c.p3;
  }
}

TEST_F(PolynomialTest, RadiusScansIndexMButNotBelowHalf) {
  for (int k = 0; k <= 10; ++k) p_values[k] = 0.0;
  p_values[10] = 2.0;
  EXPECT_NEAR(EstimateRadius(10), std::pow(2.0, -1.0 / 11.0), 1e-15);
  p_values[10] = 0.0;
  p_values[4] = 1e6;  // below floor(10 / 2): not scanned
  EXPECT_EQ(EstimateRadius(10), 1e100);
  p_values[5] = 1e6;
  EXPECT_NEAR(EstimateRadius(10), std::pow(1e6, -1.0 / 6.0), 1e-15);
}

TEST_F(PolynomialTest, OverflowFlowsThroughWithoutFailing) {
  CalcPolynomial({1e200, 0.0}, 50);
  EXPECT_TRUE(std::isinf(p_values[2].real()));
  EXPECT_FALSE(std::isnan(POLYNOM_R));
  CalcPolynomial({1.5, 1.5}, 29999);
  bool some_non_finite = false;
  for (int k = 0; k < 29999; ++k) some_non_finite |= !std::isfinite(std::abs(p_values[k]));
  EXPECT_TRUE(some_non_finite);
  EXPECT_GE(POLYNOM_R, 0.0);
}

// Bitwise equality of doubles, with every NaN equal to every other.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bases for the radius step's power: the special values, moduli near 1 (where a careful complex
// logarithm takes other roads than log(hypot)), the whole range of magnitudes in every quadrant,
// and the positive reals of the real branch.
std::vector<complex<double>> PowerBases() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<complex<double>> bases = {
      {1.0, 0.0},  {2.0, -0.0},   {-2.0, 0.0},       {-2.0, -0.0},   {0.0, 3.0},      {0.0, -3.0},
      {1.0, 1e-9}, {-1.0, 1e-9},  {1.0, -0.5},       {0.6, 0.8},     {0.6, -0.8},     {1.5, 0.25},
      {0.75, 0.5}, {0.9, 1e-17},  {inf, 0.0},        {-inf, 1.0},    {inf, inf},      {nan, 0.0},
      {0.0, nan},  {1e-300, 0.0}, {-1e-300, 1e-300}, {1e300, 1e300}, {-1e308, 1e308}, {0.0, 0.0},
  };
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> exponent(-300.0, 300.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> angle(-3.2, 3.2);
  for (int n = 0; n < 4000; ++n) {
    const double scale = std::pow(10.0, exponent(random));
    bases.push_back({scale * unit(random), scale * unit(random)});
    const double a = angle(random);
    const double near_one = 1.0 + 1e-3 * unit(random);
    bases.push_back({near_one * std::cos(a), near_one * std::sin(a)});
    bases.push_back({scale * std::fabs(unit(random)), 0.0});
  }
  return bases;
}

// The written-out power is the C++ library's own std::pow where that library is the one the
// desktop program is built with; under another library std::pow may take another formula.
TEST(PowRealTest, BitwiseTheDesktopLibrarysPower) {
#if !defined(__GLIBCXX__)
  GTEST_SKIP() << "std::pow of this C++ library is not the reference formula";
#endif
  const std::vector<complex<double>> bases = PowerBases();
  const double exponents[] = {-1.0, -0.5, -1.0 / 3.0, -1.0 / 49.0, -1.0 / 30000.0, 0.5, 2.0, 0.0};
  int compared = 0;
  for (const complex<double> z : bases) {
    for (const double y : exponents) {
      const complex<double> mine = PowReal(z, y);
      const complex<double> library = std::pow(z, y);
      ASSERT_TRUE(SameDouble(mine.real(), library.real()) &&
                  SameDouble(mine.imag(), library.imag()))
          << "z = " << z << ", y = " << y << ": " << mine << " against " << library;
      ++compared;
    }
  }
  for (int i = 0; i < 30000; ++i) {
    const double y = -1.0 / static_cast<double>(i + 1);
    const complex<double> z = bases[static_cast<size_t>(i) % bases.size()];
    ASSERT_TRUE(SameDouble(std::abs(PowReal(z, y)), std::abs(std::pow(z, y))))
        << "z = " << z << ", y = " << y;
  }
  EXPECT_EQ(compared, static_cast<int>(bases.size()) * 8);
}

TEST(PowRealTest, RealBranchAndPolarForm) {
  // A positive real base takes the real power, the imaginary part's sign included: -0 is 0.
  const complex<double> real_power = PowReal({8.0, -0.0}, -1.0 / 3.0);
  EXPECT_EQ(real_power.real(), std::pow(8.0, -1.0 / 3.0));
  EXPECT_EQ(real_power.imag(), 0.0);
  // A negative real base goes round by y times pi.
  const complex<double> negative = PowReal({-4.0, 0.0}, 0.5);
  EXPECT_NEAR(negative.real(), 0.0, 1e-15);
  EXPECT_NEAR(negative.imag(), 2.0, 1e-15);
  // Off the axis the modulus is |z|^y.
  const complex<double> z(0.3, -0.4);
  EXPECT_NEAR(std::abs(PowReal(z, -0.25)), std::pow(0.5, -0.25), 1e-15);
  EXPECT_NEAR(std::arg(PowReal(z, -0.25)), -0.25 * std::atan2(-0.4, 0.3), 1e-15);
}

}  // namespace
