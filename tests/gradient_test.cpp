#include "colouring/gradient.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <string>

#include "fixture.h"

namespace {

double grid[GRID_SIZE][GRID_SIZE];
Color image[GRID_SIZE][GRID_SIZE];
Color other[GRID_SIZE][GRID_SIZE];

class GradientTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Fill(0.0);
    // Stale bytes everywhere, `a` included, so that every cell must be rewritten.
    std::memset(image, 0x77, sizeof image);
  }
  static void Fill(double v) {
    for (auto& column : grid)
      for (double& cell : column) cell = v;
  }
  // Values ascending in the order of collection: cell (i, j) takes position i * 400 + j.
  static void FillAscending() {
    for (int i = 0; i < GRID_SIZE; ++i)
      for (int j = 0; j < GRID_SIZE; ++j) grid[i][j] = 1.0 + i * GRID_SIZE + j;
  }
  static void Colour(Color (&out)[GRID_SIZE][GRID_SIZE], bool border = false) {
    CapturedStderr([&] { MakeGradient(grid, out, border); });
  }
  static int CountColour(int r, int g, int b) {
    int n = 0;
    for (auto& column : image)
      for (const Color& c : column) n += c.r == r && c.g == g && c.b == b;
    return n;
  }
};

TEST_F(GradientTest, BandColoursForTenLevels) {
  const int expected[10][3] = {{230, 190, 0}, {216, 170, 2}, {202, 152, 4}, {189, 134, 7},
                               {175, 116, 9}, {163, 97, 12}, {149, 79, 14}, {136, 61, 17},
                               {122, 43, 19}, {110, 25, 22}};
  for (int band = 0; band < 10; ++band) {
    const Color c = RampColor(BandT(band / 9.0, 10));
    EXPECT_TRUE(ColorIs(c, expected[band][0], expected[band][1], expected[band][2])) << band;
  }
}

TEST_F(GradientTest, RampAtChosenPoints) {
  const struct {
    double t;
    int L;  // 0: bands off
    int r, g, b;
  } cases[] = {
      {0.0, 0, 230, 190, 0},  {0.5, 0, 170, 107, 11},  {1.0, 0, 110, 25, 22},
      {0.49, 2, 230, 190, 0}, {0.5, 2, 110, 25, 22},   {0.5, 3, 170, 107, 11},
      {0.24, 3, 230, 190, 0}, {0.25, 3, 170, 107, 11}, {0.6, 11, 158, 91, 13},
      {0.8, 11, 133, 57, 17}, {0.05, 10, 230, 190, 0}, {0.95, 10, 110, 25, 22},
  };
  for (const auto& c : cases) {
    const double t = c.L ? BandT(c.t, c.L) : c.t;
    EXPECT_TRUE(ColorIs(RampColor(t), c.r, c.g, c.b)) << "t " << c.t << " L " << c.L;
  }
}

TEST_F(GradientTest, AllCellsRankedWithoutBands) {
  LEVELS_IS_ON = false;
  FillAscending();
  Colour(image);
  EXPECT_TRUE(ColorIs(image[0][0], 230, 190, 0));
  EXPECT_TRUE(ColorIs(image[200][0], 170, 107, 11));   // position 80,000: t = 0.5
  EXPECT_TRUE(ColorIs(image[399][399], 109, 24, 21));  // t stays below 1
}

TEST_F(GradientTest, RankNotValueDecidesTheColour) {
  LEVELS_IS_ON = false;
  FillAscending();
  Colour(other);
  // Any increasing transform of the values leaves the ranks and so the image.
  for (auto& column : grid)
    for (double& v : column) v = std::exp(v / 20000.0) * 1e6 - 1e6 + 1.0;
  Colour(image);
  EXPECT_EQ(std::memcmp(image, other, sizeof image), 0);
}

TEST_F(GradientTest, EqualValuesTakeColumnThenRowOrder) {
  LEVELS_IS_ON = false;
  FillAscending();
  Colour(other);
  Fill(5.0);
  Colour(image);
  EXPECT_EQ(std::memcmp(image, other, sizeof image), 0);
  EXPECT_FALSE(SameColor(image[0][0], image[399][399]));
}

TEST_F(GradientTest, BandsOfTenLevelsCoverEqualRanksButHalfAtTheEnds) {
  FillAscending();
  Colour(image);
  // n = 160000, 9 steps: band b holds positions k with round(9k / n) = b.
  const int interior = GRID_SIZE * GRID_SIZE / 9;
  EXPECT_NEAR(CountColour(230, 190, 0), interior / 2, 1);
  EXPECT_NEAR(CountColour(175, 116, 9), interior, 1);
  EXPECT_NEAR(CountColour(110, 25, 22), interior / 2, 1);
}

TEST_F(GradientTest, OnlyValuesBeyondTheThresholdAreRanked) {
  const double inf = std::numeric_limits<double>::infinity();
  LEVELS_IS_ON = false;
  grid[0][0] = 1e-8;
  grid[0][1] = -1e-8;
  grid[0][2] = std::numeric_limits<double>::quiet_NaN();
  grid[5][5] = inf;                        // ranks last: position 3 of 4
  grid[6][6] = -inf;                       // ranks first
  grid[7][7] = std::nextafter(1e-8, 1.0);  // position 1
  grid[8][8] = 2.0;                        // position 2
  Colour(image);
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(ColorIs(image[0][j], 0, 0, 0)) << j;
  EXPECT_TRUE(ColorIs(image[6][6], 230, 190, 0));
  EXPECT_TRUE(ColorIs(image[7][7], RampColor(0.25).r, RampColor(0.25).g, RampColor(0.25).b));
  EXPECT_TRUE(ColorIs(image[8][8], RampColor(0.5).r, RampColor(0.5).g, RampColor(0.5).b));
  EXPECT_TRUE(ColorIs(image[5][5], RampColor(0.75).r, RampColor(0.75).g, RampColor(0.75).b));
  EXPECT_EQ(CountColour(0, 0, 0), GRID_SIZE * GRID_SIZE - 4);
}

TEST_F(GradientTest, SingleRankedCellTakesTheStartColour) {
  grid[17][300] = -3.5;
  Colour(image, true);
  EXPECT_TRUE(ColorIs(image[17][300], 230, 190, 0));
  EXPECT_EQ(CountColour(0, 0, 0), GRID_SIZE * GRID_SIZE - 1);
}

TEST_F(GradientTest, NothingRankedLeavesBlackAndStillReportsTime) {
  grid[3][3] = std::numeric_limits<double>::quiet_NaN();
  const std::string line = CapturedStderr([] { MakeGradient(grid, image, true); });
  EXPECT_TRUE(std::regex_match(line, std::regex("Calc gradient: [0-9]+\\.[0-9]{6}\n"))) << line;
  for (auto& column : image)
    for (const Color& c : column) ASSERT_TRUE(ColorIs(c, 0, 0, 0));
}

}  // namespace

namespace {

// The colour maps: the window's is the ramp exactly, the cyclic one's ends meet, and every map
// moves through its colours without a jump larger than its table's step.
TEST(PaletteTest, EachMapsColours) {
  for (int k = 0; k <= 1000; ++k) {
    const double t = k / 1000.0;
    const Color ramp = RampColor(t);
    const Color window = PaletteColor(Palette::kWindow, t);
    EXPECT_TRUE(window.r == ramp.r && window.g == ramp.g && window.b == ramp.b && window.a == 0)
        << t;
  }
  const auto distance = [](const Color& p, const Color& q) {
    return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
  };
  const Color low = PaletteColor(Palette::kCyclic, 0.0);
  const Color high = PaletteColor(Palette::kCyclic, 1.0);
  const Color near_high = PaletteColor(Palette::kCyclic, 0.999);
  EXPECT_LE(distance(low, high), 3);
  EXPECT_LE(distance(low, near_high), 6);
  // Half way round is as far from the ends as the map goes.
  EXPECT_GT(distance(low, PaletteColor(Palette::kCyclic, 0.5)), 300);
  // The window's ramp is not cyclic: that is why the cyclic map exists.
  EXPECT_GT(distance(RampColor(0.0), RampColor(0.999)), 300);
  // Viridis from its published table: its first and last entries, and its middle one.
  const struct {
    double t;
    int r, g, b;
  } viridis[] = {{0.0, 68, 1, 84}, {1.0, 253, 231, 37}, {0.5, 33, 145, 140}};
  for (const auto& v : viridis) {
    EXPECT_TRUE(ColorIs(PaletteColor(Palette::kViridis, v.t), v.r, v.g, v.b)) << v.t;
  }
  EXPECT_TRUE(ColorIs(PaletteColor(Palette::kGrey, 0.0), 255, 255, 255));
  EXPECT_TRUE(ColorIs(PaletteColor(Palette::kGrey, 1.0), 48, 48, 48));
  for (const Palette palette : {Palette::kCyclic, Palette::kViridis, Palette::kGrey}) {
    SCOPED_TRACE(PaletteText(palette));
    Color last = PaletteColor(palette, 0.0);
    for (int k = 1; k <= 1000; ++k) {
      const Color c = PaletteColor(palette, k / 1000.0);
      EXPECT_EQ(c.a, 0);
      EXPECT_LE(distance(c, last), 24) << k;
      last = c;
    }
    Palette read = Palette::kWindow;
    EXPECT_TRUE(ReadPaletteName(PaletteText(palette), read));
    EXPECT_EQ(read, palette);
  }
  Palette unchanged = Palette::kGrey;
  EXPECT_FALSE(ReadPaletteName("Window", unchanged));
  EXPECT_FALSE(ReadPaletteName("", unchanged));
  EXPECT_EQ(unchanged, Palette::kGrey);
  EXPECT_EQ(std::string(PALETTE_NAMES), "window, cyclic, viridis or grey");
}

}  // namespace
