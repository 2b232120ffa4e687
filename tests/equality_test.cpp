// The fast grid kernels, ranking and border pass against the straightforward forms: bitwise the
// same values and the same image for a table of settings, overflow and a zero radius included.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "colouring/border.h"
#include "colouring/gradient.h"
#include "fixture.h"
#include "oracle/oracle.h"
#include "series/grid.h"
#include "series/horner.h"
#include "series/polynomial.h"

namespace {

struct Case {
  const char* name;
  Settings settings;  // what differs from the start settings
  bool zero_radius;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    {"defaults", {}, false},
    {"bands off", {.bands = false}, false},
    {"borders off", {.border = false}, false},
    {"reflection off", {.reflect = false}, false},
    {"off axis", {.x = {-0.5, 0.5}}, false},
    {"one term", {.x = {0.3, 0.1}, .M = 1}, false},
    {"two terms", {.x = {0.3, 0.1}, .M = 2, .bands = false}, false},
    {"three terms", {.x = {0.3, 0.1}, .M = 3, .levels = 3, .reflect = false}, false},
    {"overflow to infinity and NaN", {.x = {-0.5, 0.5}, .M = 3200, .reflect = false}, false},
    {"3200 terms reflected", {.x = {-0.5, 0.5}, .M = 3200, .bands = false}, false},
    {"huge coefficients", {.x = {1e200, 0.0}}, false},
    {"zero radius", {}, true},
    {"two levels", {.x = {0.2, -0.7}, .M = 60, .levels = 2}, false},
    {"eleven levels", {.x = {0.2, -0.7}, .M = 60, .levels = 11}, false},
    {"more levels than cells", {.x = {0.2, -0.7}, .M = 60, .levels = 1000000}, false},
    {"largest square", {.half_size = 0x1p1014}, false},
    {"largest square unreflected", {.reflect = false, .half_size = 0x1p1014}, false},
    {"smallest square", {.half_size = DBL_MIN}, false},
    {"infinite square", {.half_size = std::numeric_limits<double>::infinity()}, false},
};

double fast[GRID_SIZE][GRID_SIZE];
double slow[GRID_SIZE][GRID_SIZE];
Color fast_image[GRID_SIZE][GRID_SIZE];
Color slow_image[GRID_SIZE][GRID_SIZE];

class EqualityTest : public CoreTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    const Case& c = GetParam();
    ApplySettings(c.settings);
    CapturedStderr([] { CalcPolynomial(POLYNOM_K, POLYNOM_M); });
    if (c.zero_radius) POLYNOM_R = 0.0;
    OracleEvaluateGrid(slow);
  }

  static HornerJob Job() {
    return {&CurrentGeometry(), p_values, POLYNOM_M, IS_ANALYTICAL_CONTINUATION, POLYNOM_R};
  }

  static int DifferingCells() {
    int n = 0;
    for (int i = 0; i < GRID_SIZE; ++i)
      for (int j = 0; j < GRID_SIZE; ++j) n += std::memcmp(&fast[i][j], &slow[i][j], 8) != 0;
    return n;
  }
};

TEST_P(EqualityTest, GridValuesAreBitwiseTheSame) {
  EvaluateGrid(fast);
  EXPECT_EQ(DifferingCells(), 0);
  std::memset(fast, 0, sizeof fast);
  EvaluateColumnsPortable(Job(), 0, GRID_SIZE, &fast[0][0]);
  EXPECT_EQ(DifferingCells(), 0) << "portable kernel";
#if SERIES_HAVE_SIMD
  std::memset(fast, 0, sizeof fast);
  EvaluateColumnsSimd(Job(), 0, GRID_SIZE, &fast[0][0]);
  EXPECT_EQ(DifferingCells(), 0) << "SIMD kernel";
#endif
}

TEST_P(EqualityTest, ImageIsTheSame) {
  CapturedStderr([] { MakeGradient(slow, fast_image, BORDER_IS_ON); });
  OracleMakeGradient(slow, slow_image, BORDER_IS_ON);
  EXPECT_EQ(std::memcmp(fast_image, slow_image, sizeof fast_image), 0);
}

TEST_P(EqualityTest, BorderPassIsTheSame) {
  CapturedStderr([] { MakeGradient(slow, fast_image, false); });
  std::memcpy(slow_image, fast_image, sizeof slow_image);
  DarkenBorders(fast_image);
  OracleDarkenBorders(slow_image);
  EXPECT_EQ(std::memcmp(fast_image, slow_image, sizeof fast_image), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, EqualityTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& test) {
                           std::string name = test.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace

namespace {

// Synthetic grids for the colouring alone: few ranked cells, heavy ties, and band counts on both
// sides of the switch between the band-start and the full ranking.
TEST(ColouringEqualityTest, SyntheticGrids) {
  static double grid[GRID_SIZE][GRID_SIZE];
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  const struct {
    const char* name;
    int kind;  // 0: five ranked cells, 1: four distinct values, 2: random, 3: narrow range
    int levels;
  } cases[] = {{"five ranked cells", 0, 10},    {"four values", 1, 10},  {"random", 2, 65},
               {"random, full ranking", 2, 66}, {"narrow range", 3, 10}, {"narrow range", 3, 40}};
  for (const auto& c : cases) {
    for (int i = 0; i < GRID_SIZE; ++i)
      for (int j = 0; j < GRID_SIZE; ++j) {
        const double r = next();
        switch (c.kind) {
          case 0: grid[i][j] = (i * GRID_SIZE + j) % 32000 == 5 ? r - 0.5 : 0.0; break;
          case 1: grid[i][j] = static_cast<double>(static_cast<int>(r * 4)) - 1.5; break;
          case 2: grid[i][j] = (r - 0.5) * std::pow(10.0, 10 * r); break;
          case 3: grid[i][j] = 1.0 + r * 1e-9; break;
        }
      }
    LEVELS = c.levels;
    LEVELS_IS_ON = true;
    CapturedStderr([] { MakeGradient(grid, fast_image, true); });
    OracleMakeGradient(grid, slow_image, true);
    EXPECT_EQ(std::memcmp(fast_image, slow_image, sizeof fast_image), 0)
        << c.name << " " << c.levels;
  }
  LEVELS = 10;
}

}  // namespace
