// The SIMD grid kernel on every instruction set of its build that the processor can run, not only
// the widest one it picks: each copy is held to the portable kernel bit for bit (which the
// equality tests hold to the straightforward form).
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "fixture.h"
#include "series/grid_geometry.h"
#include "series/horner.h"
#include "series/polynomial.h"

#if SERIES_HAVE_SIMD
#include <hwy/targets.h>
#endif

namespace {

struct KernelCase {
  const char* name;
  Settings settings;
  int N;  // not a multiple of any vector's lanes, so that every copy ends on a partial tile
  Part part;
};

class SimdTargetsTest : public CoreTest {
 protected:
  void TearDown() override {
#if SERIES_HAVE_SIMD
    hwy::SetSupportedTargetsForTest(0);  // the processor's own choice again
#endif
  }
};

TEST_F(SimdTargetsTest, EveryCopyIsThePortableKernel) {
#if SERIES_HAVE_SIMD
  const KernelCase cases[] = {
      {"start settings", {}, 61, Part::kRe},
      {"off the axis, reflected", {.x = {-0.5, 0.5}, .M = 120, .half_size = 1.5}, 53, Part::kIm},
      {"no reflection, many terms", {.x = {0.2, -0.7}, .M = 400, .reflect = false}, 37, Part::kAbs},
      {"overflow to infinity and NaN",
       {.x = {-3.0, 0.0}, .M = 3000, .reflect = false},
       29,
       Part::kArg},
  };
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (const KernelCase& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedStderr([&c] { CalcPolynomial(c.settings.x, c.settings.M); });
    const Square square = SquareOf(c.settings);
    const std::size_t cells = static_cast<std::size_t>(c.N) * static_cast<std::size_t>(c.N);
    std::vector<double> column(static_cast<std::size_t>(c.N)), row(column.size()), modulus(cells);
    FillAxis(square.column, c.N, column.data());
    FillAxis(square.row, c.N, row.data());
    const GridGeometry geometry = {c.N, c.N, column.data(), row.data(), modulus.data()};
    FillModuli(geometry, 0, c.N, modulus.data());
    const HornerJob job = {&geometry,          p_values,  c.settings.M,
                           c.settings.reflect, POLYNOM_R, c.part};
    std::vector<double> expected(cells), values(cells);
    EvaluateColumnsPortable(job, 0, c.N, expected.data());
    for (const int64_t target : targets) {
      hwy::SetSupportedTargetsForTest(target);
      std::fill(values.begin(), values.end(), 0.0);
      EvaluateColumnsSimd(job, 0, c.N, values.data());
      int differing = 0;
      for (std::size_t k = 0; k < cells; ++k) {
        differing += std::memcmp(&values[k], &expected[k], sizeof(double)) != 0;
      }
      EXPECT_EQ(differing, 0) << hwy::TargetName(target);
    }
  }
#else
  GTEST_SKIP() << "this build has the portable kernel only";
#endif
}

}  // namespace
