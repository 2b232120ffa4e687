#include <climits>
#include <cstddef>
#include <limits>

#include "app/frame.h"
#include "fixture.h"
#include "picture/marker.h"

namespace {

using StateTest = CoreTest;

// The settings as they stand before main, read by this file's own static initialisation (the
// state's start values are constants, so they are set before any dynamic initialiser runs).
struct StartSnapshot {
  Settings settings = CurrentSettings();
  double low = MIN, radius = POLYNOM_R;
  int32_t frames = fpscounter.frames;
};
const StartSnapshot kAtStart;

TEST_F(StateTest, StartValues) {
  const Settings& s = kAtStart.settings;
  EXPECT_EQ(s.x, std::complex<double>(-1.0, 0.0));
  EXPECT_EQ(s.velocity, std::complex<double>(0.0, 0.0));
  EXPECT_EQ(s.M, 50);
  EXPECT_EQ(s.levels, 10);
  EXPECT_TRUE(s.bands && s.border && s.reflect);
  EXPECT_EQ(kAtStart.low, -2.0);
  EXPECT_EQ(s.half_size, 2.0);
  EXPECT_EQ(kAtStart.radius, 0.0);
  EXPECT_EQ(kAtStart.frames, 0);
  EXPECT_TRUE(s == START_SETTINGS);
  // RestoreStartSettings (run by the fixture) brings back the same values.
  EXPECT_TRUE(CurrentSettings() == START_SETTINGS);
  EXPECT_EQ(MIN, kAtStart.low);
  EXPECT_EQ(MAX_TERMS, 29999);
  EXPECT_TRUE(ColorIs(bg_color, 0, 43, 54));
  EXPECT_TRUE(ColorIs(fg_color, 253, 246, 227));
  // A Color made without arguments is black; in static storage, as all of the program's, a is 0.
  static const Color black;
  EXPECT_TRUE(ColorIs(black, 0, 0, 0));
  EXPECT_EQ(sizeof(Color), 4u);
  EXPECT_EQ(offsetof(Color, a), 3u);
}

TEST_F(StateTest, SettingsGoIntoTheGlobalsAndComeBack) {
  // Every field differs from its start value, so a field left out on either way shows.
  const Settings changed = {.x = {0.25, -0.5},
                            .velocity = {0.01, 0.02},
                            .M = 7,
                            .levels = 3,
                            .bands = false,
                            .border = false,
                            .reflect = false,
                            .half_size = 0.5,
                            .centre = {-0.3, 0.6},
                            .part = Part::kArg};
  ApplySettings(changed);
  EXPECT_EQ(POLYNOM_K, changed.x);
  EXPECT_EQ(POLYNOM_K_SPEED, changed.velocity);
  EXPECT_EQ(POLYNOM_M, 7);
  EXPECT_EQ(LEVELS, 3);
  EXPECT_FALSE(LEVELS_IS_ON || BORDER_IS_ON || IS_ANALYTICAL_CONTINUATION);
  EXPECT_EQ(MIN, -0.5);
  EXPECT_EQ(MAX, 0.5);
  EXPECT_EQ(CENTRE, changed.centre);
  EXPECT_EQ(PART, Part::kArg);
  EXPECT_TRUE(CurrentSettings() == changed);
  StampFrame(33);
  RestoreStartSettings();
  EXPECT_TRUE(CurrentSettings() == START_SETTINGS);
  EXPECT_EQ(MIN, -2.0);
  EXPECT_EQ(CENTRE, std::complex<double>(0.0, 0.0));
  EXPECT_EQ(PART, Part::kRe);
  EXPECT_EQ(fpscounter.frames, 0);
  EXPECT_EQ(fpscounter.stamps[0], 0u);
}

TEST_F(StateTest, Pixel2xMapsIndexToLowEdgeOfCell) {
  const struct {
    int index;
    double coordinate;
  } cases[] = {{0, -2.0}, {1, -1.99}, {200, 0.0}, {399, 1.99}, {400, 2.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(pixel2x(c.index), c.coordinate) << c.index;
}

TEST_F(StateTest, X2pixelTruncatesTowardZero) {
  const struct {
    double coordinate;
    int index;
  } cases[] = {{-1.0, 100},  {0.0, 200},  {2.0, 400},   {-2.004, 0},
               {-2.011, -1}, {-0.9, 110}, {1.9975, 399}};
  for (const auto& c : cases) EXPECT_EQ(x2pixel(c.coordinate), c.index) << c.coordinate;
  // One press of d from the default, rounded to double at each step.
  EXPECT_EQ(x2pixel(-1.0 + 0.1), 110);
}

TEST_F(StateTest, X2pixelFollowsTheSquare) {
  MIN = -1.0;
  MAX = 1.0;
  EXPECT_EQ(x2pixel(-1.0), 0);
  EXPECT_EQ(x2pixel(0.0), 200);
}

TEST_F(StateTest, X2pixelGivesMostNegativeIntForUnrepresentableQuotients) {
  const double cases[] = {1e300,
                          -1e300,
                          3e7,
                          -3e7,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (double x : cases) EXPECT_EQ(x2pixel(x), INT32_MIN) << x;
  // The largest quotient that still fits.
  EXPECT_EQ(x2pixel(-2.0 + 2147483647.5 / 100.0), 2147483647);
}

TEST_F(StateTest, FrameStampsFillTheRing) {
  for (uint32_t t = 1; t <= 12; ++t) StampFrame(t * 33);
  EXPECT_EQ(fpscounter.frames, 12);
  EXPECT_EQ(fpscounter.stamps[1], 12u * 33);
  EXPECT_EQ(fpscounter.stamps[2], 3u * 33);
}

TEST_F(StateTest, FrameCountFoldsBackPastLargestInt) {
  fpscounter.frames = INT_MAX - 1;
  int expected_slot = (INT_MAX - 1) % 10;
  for (uint32_t t = 0; t < 25; ++t) {
    StampFrame(1000 + t);
    EXPECT_EQ(fpscounter.stamps[expected_slot], 1000 + t);
    expected_slot = (expected_slot + 1) % 10;
    EXPECT_GE(fpscounter.frames, 10);
    EXPECT_EQ(fpscounter.frames % 10, expected_slot);
  }
}

TEST_F(StateTest, PacingUsesSignedDifferenceAcrossTheWrap) {
  const struct {
    uint32_t deadline, now, delay;
  } cases[] = {{133, 100, 33},        {100, 100, 0},        {100, 133, 0},
               {20, 0xFFFFFFF0u, 36}, {0xFFFFFFF0u, 20, 0}, {0x80000010u, 0x10u, 0}};
  for (const auto& c : cases) EXPECT_EQ(PacingDelay(c.deadline, c.now), c.delay) << c.deadline;
}

TEST_F(StateTest, DriftMovesEveryFrameButRecomputesOnlyAboveTheRestThreshold) {
  POLYNOM_K_SPEED = {1e-8, 0.0};
  EXPECT_FALSE(IsDrifting());
  DriftParameter();
  EXPECT_EQ(POLYNOM_K.real(), -1.0 + 1e-8);
  POLYNOM_K_SPEED = {6e-9, 8.1e-9};
  EXPECT_TRUE(IsDrifting());
  DriftParameter();
  EXPECT_EQ(POLYNOM_K.imag(), 8.1e-9);
}

TEST_F(StateTest, MarkerCoversSevenBySevenCellsClippedToThePlot) {
  const struct {
    std::complex<double> x;
    CellRect cells;
  } cases[] = {
      {{-1.0, 0.0}, {97, 197, 103, 203}},  // default
      {{-1.0, 0.5}, {97, 147, 103, 153}},  // above the real axis: the mirrored row
      {{2.0, 0.0}, {397, 197, 399, 203}},  // Re x = MAX: centre one past the last column
      {{-2.001, 0.0}, {0, 197, 3, 203}},   // less than a pixel below MIN truncates to 0
      {{-2.011, 2.011}, {0, 0, 2, 2}},     // a pixel beyond the corner
  };
  for (const auto& c : cases) {
    const CellRect r = MarkerCells(c.x, WindowSquare(), GRID_SIZE);
    EXPECT_EQ(r.x0, c.cells.x0) << c.x;
    EXPECT_EQ(r.y0, c.cells.y0) << c.x;
    EXPECT_EQ(r.x1, c.cells.x1) << c.x;
    EXPECT_EQ(r.y1, c.cells.y1) << c.x;
  }
}

TEST_F(StateTest, MarkerOfFarParameterIsEmpty) {
  for (int halvings = 0; halvings < 25; ++halvings) {
    MIN *= 0.5;
    MAX *= 0.5;
  }
  const CellRect far = MarkerCells(POLYNOM_K, WindowSquare(), GRID_SIZE);
  EXPECT_EQ(x2pixel(POLYNOM_K.real()), INT32_MIN);
  EXPECT_TRUE(far.x0 > far.x1 || far.y0 > far.y1);
  RestoreStartSettings();
  const CellRect off = MarkerCells({5.0, 0.0}, WindowSquare(), GRID_SIZE);
  EXPECT_GT(off.x0, off.x1);
}

TEST_F(StateTest, PictureMarkerScalesWithTheSizeAndFollowsTheCentre) {
  const Square window = {WindowAxis(), WindowAxis()};
  const Square off_centre = SquareOf({.half_size = 0.5, .centre = {-1.0, 0.25}});
  const struct {
    std::complex<double> x;
    Square square;
    GridSize N;
    CellRect cells;
  } cases[] = {
      // The window's square at 400 is the window's marker.
      {{-1.0, 0.5}, window, 400, {97, 147, 103, 153}},
      // Half-width round(3 N / 400): 6 at 800, 2 at 200 (1.5 rounds up), 0 at 16, 61 at 8192.
      {{-1.0, 0.0}, window, 800, {194, 394, 206, 406}},
      {{-1.0, 0.0}, window, 200, {48, 98, 52, 102}},
      {{-1.0, 0.0}, window, 16, {4, 8, 4, 8}},
      {{0.0, 0.0}, window, 8192, {4035, 4035, 4157, 4157}},
      // Centre (-1, 0.25), half-size 0.5: columns from -1.5, rows from -0.25; x = -1 - 0.5i
      // stands where the row coordinate is 0.5, three quarters down.
      {{-1.0, -0.5}, off_centre, 400, {197, 297, 203, 303}},
      // x = -1 + 0.25i is mirrored to the row coordinate -0.25: the top row, clipped.
      {{-1.0, 0.25}, off_centre, 400, {197, 0, 203, 3}},
      // On 800 by 400 cells of [-4, 4] x [-2, 2] the half-width is the shorter side's, 3, and
      // x = -1 + 1i stands at column 300 and row 100; on 200 by 800 of [-2, 2] x [-8, 8], 2.
      {{-1.0, 1.0},
       ViewSquare(START_SETTINGS, {800, 400}),
       GridSize{800, 400},
       {297, 97, 303, 103}},
      {{-1.0, 1.0}, ViewSquare(START_SETTINGS, {200, 800}), GridSize{200, 800}, {48, 348, 52, 352}},
  };
  for (const auto& c : cases) {
    const CellRect r = MarkerCells(c.x, c.square, c.N);
    EXPECT_EQ(r.x0, c.cells.x0) << c.x << " " << c.N.width << "x" << c.N.height;
    EXPECT_EQ(r.y0, c.cells.y0) << c.x << " " << c.N.width << "x" << c.N.height;
    EXPECT_EQ(r.x1, c.cells.x1) << c.x << " " << c.N.width << "x" << c.N.height;
    EXPECT_EQ(r.y1, c.cells.y1) << c.x << " " << c.N.width << "x" << c.N.height;
  }
}

TEST_F(StateTest, ViewOfAnySizeReachesAsFarAsItsCells) {
  const Settings s = {.half_size = 0.3, .centre = {-0.5, 0.25}};
  const Square square = SquareOf(s);
  const struct {
    GridSize size;
    Square view;
  } cases[] = {
      // A square size is the square, bit for bit.
      {GridSize{400, 400}, square},
      {GridSize{16, 16}, square},
      // The shorter side keeps c +- h; the longer reaches c +- (h * L) / S, rounded once.
      {GridSize{1000, 700},
       {{-0.5 - (0.3 * 1000.0) / 700.0, -0.5 + (0.3 * 1000.0) / 700.0}, square.row}},
      {GridSize{97, 301},
       {square.column, {0.25 - (0.3 * 301.0) / 97.0, 0.25 + (0.3 * 301.0) / 97.0}}},
  };
  for (const auto& c : cases) {
    const Square v = ViewSquare(s, c.size);
    EXPECT_EQ(v.column.low, c.view.column.low) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(v.column.high, c.view.column.high) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(v.row.low, c.view.row.low) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(v.row.high, c.view.row.high) << c.size.width << "x" << c.size.height;
  }
  // Past the doubles the view is refused, though its square is not.
  const Settings huge = {.half_size = 0x1p1014};
  EXPECT_TRUE(IsFiniteSquare(ViewSquare(huge, GridSize{400, 400})));
  EXPECT_FALSE(IsFiniteSquare(ViewSquare(huge, GridSize{8192, 16})));
  // Finite edges whose span is not: [-2^1023, 2^1023] is 2^1024 wide.
  EXPECT_FALSE(IsFiniteSquare({{-0x1p1023, 0x1p1023}, {-1.0, 1.0}}));
}

TEST_F(StateTest, SquareOfTheCentreAndHalfSize) {
  // The default centre gives the window's own [MIN, MAX] on both axes, bit for bit.
  const Square start = SquareOf(START_SETTINGS);
  EXPECT_EQ(start.column.low, MIN);
  EXPECT_EQ(start.column.high, MAX);
  EXPECT_EQ(start.row.low, MIN);
  EXPECT_EQ(start.row.high, MAX);
  const Square moved = SquareOf({.half_size = 0.25, .centre = {-0.3, 0.6}});
  EXPECT_EQ(moved.column.low, -0.3 - 0.25);
  EXPECT_EQ(moved.column.high, -0.3 + 0.25);
  EXPECT_EQ(moved.row.low, 0.6 - 0.25);
  EXPECT_EQ(moved.row.high, 0.6 + 0.25);
  // Coordinates of the window's axis are pixel2x's, index for index.
  for (int i = 0; i <= GRID_SIZE; ++i)
    ASSERT_EQ(AxisCoordinate(WindowAxis(), GRID_SIZE, i), pixel2x(i));
  EXPECT_EQ(AxisCoordinate(moved.row, 1000, 500), 0.6 - 0.25 + 0.5 * ((0.6 + 0.25) - (0.6 - 0.25)));
  EXPECT_EQ(AxisIndex(moved.column, 1000, -0.3 + 0.0002), 500);
  EXPECT_EQ(AxisIndex(moved.column, 1000, -0.5512), -2);
  EXPECT_EQ(AxisIndex(moved.column, 1000, 1e300), INT32_MIN);
}

}  // namespace
