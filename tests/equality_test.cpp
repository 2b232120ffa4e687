// The fast grid kernels, ranking and border pass against the straightforward forms: bitwise the
// same values and the same image for a table of settings, overflow and a zero radius included.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "colouring/gradient.h"
#include "fixture.h"
#include "oracle/equality_cases.h"
#include "oracle/oracle.h"
#include "picture/picture.h"
#include "picture/rgb_image.h"
#include "series/grid.h"
#include "series/grid_geometry.h"
#include "series/horner.h"
#include "series/polynomial.h"
#include "tests/support/window_border.h"

// Found by GoogleTest through the case's own namespace, the global one.
void PrintTo(const EqualityCase& c, std::ostream* os) {
  *os << c.name;
}

namespace {

using Case = EqualityCase;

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

  // The window's job: its settings over a geometry of its square, built here as the window
  // builds its own.
  static HornerJob Job() {
    static double column[GRID_SIZE];
    static double row[GRID_SIZE];
    static double modulus[GRID_SIZE * GRID_SIZE];
    static int source[GRID_SIZE];
    static int rows[GRID_SIZE];
    static GridGeometry geometry;
    geometry =
        BuildGeometry(WindowSquare(), GRID_SIZE, {column, row, modulus, source, rows}, ONE_THREAD);
    return PictureJob(CurrentSettings(), geometry);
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

INSTANTIATE_TEST_SUITE_P(Settings, EqualityTest, testing::ValuesIn(EQUALITY_CASES),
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
    // 0: five ranked cells, 1: four distinct values, 2: random, 3: narrow range, 4: most cells
    // where the ranking's sample of every ninth cell sees none: one group across ten binades
    int kind;
    int levels;
  } cases[] = {{"five ranked cells", 0, 10},
               {"four values", 1, 10},
               {"random", 2, 65},
               {"random, full ranking", 2, 66},
               {"narrow range", 3, 10},
               {"narrow range", 3, 40},
               {"unsampled binades", 4, 10},
               {"unsampled binades, full ranking", 4, 66}};
  for (const auto& c : cases) {
    for (int i = 0; i < GRID_SIZE; ++i)
      for (int j = 0; j < GRID_SIZE; ++j) {
        const double r = next();
        switch (c.kind) {
          case 0: grid[i][j] = (i * GRID_SIZE + j) % 32000 == 5 ? r - 0.5 : 0.0; break;
          case 1: grid[i][j] = static_cast<double>(static_cast<int>(r * 4)) - 1.5; break;
          case 2: grid[i][j] = (r - 0.5) * std::pow(10.0, 10 * r); break;
          case 3: grid[i][j] = 1.0 + r * 1e-9; break;
          case 4:
            grid[i][j] =
                (i * GRID_SIZE + j) % 9 == 0 ? 1.0 + r : std::ldexp(1.0 + r, -20 + (j % 10));
            break;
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

namespace {

// Pictures of other sizes, centres and parts: the stages as the renderer runs them, with their
// loops cut into uneven ranges taken in reverse order, against the straightforward forms.
struct SizedCase {
  const char* name;
  GridSize N;
  Settings settings;  // what differs from the start settings
  Part part;
};

void PrintTo(const SizedCase& c, std::ostream* os) {
  *os << c.name;
}

const SizedCase kSizedCases[] = {
    {"smallest size", 16, {}, Part::kRe},
    // Views wider than high and higher than wide, at odd sides: the longer side reaches as far
    // as its cells do, and the mirror plan, the ranking, the borders and the rows all follow.
    {"wide, odd sides", GridSize{333, 121}, {.x = {-0.5, 0.5}}, Part::kRe},
    {"tall, odd sides, phase off centre",
     GridSize{97, 301},
     {.half_size = 0.25, .centre = {-0.3, 0.6}},
     Part::kArg},
    {"wide, real x: mirrored rows", GridSize{301, 160}, {.x = {-0.9, 0.0}}, Part::kRe},
    {"tall, real x: mirrored rows",
     GridSize{17, 333},
     {.x = {-0.9, 0.0}, .bands = false},
     Part::kRe},
    {"smallest side against the largest", GridSize{16, 2048}, {.half_size = 0.1}, Part::kIm},
    {"odd size, phase portrait off centre",
     333,
     {.half_size = 0.25, .centre = {-0.3, 0.6}},
     Part::kArg},
    {"odd size, imaginary part, smooth ramp", 333, {.x = {-0.5, 0.5}, .bands = false}, Part::kIm},
    {"modulus, many bands: the full ranking in bands",
     1000,
     {.levels = 70, .half_size = 0.3, .centre = {0.62, -0.78}},
     Part::kAbs},
    {"modulus of overflowed cells: infinities and NaN",
     250,
     {.x = {-0.5, 0.5}, .M = 3200, .reflect = false},
     Part::kAbs},
    {"phase of overflowed cells", 250, {.x = {-0.5, 0.5}, .M = 3200, .reflect = false}, Part::kArg},
    {"imaginary part on the real axis: zeros stay black", 120, {.x = {-0.9, 0.0}}, Part::kIm},
    {"centre far from the origin", 64, {.half_size = 1e-3, .centre = {1e6, -1e6}}, Part::kRe},
    // Real coefficients: rows pair up wherever the rows' coordinates are exact negatives.
    {"real x, odd size", 333, {.x = {-0.9, 0.0}}, Part::kRe},
    {"real x, centre on the real axis", 200, {.x = {-0.9, 0.0}, .centre = {-0.3, 0.0}}, Part::kRe},
    {"real x, centre off the axis", 200, {.x = {-0.9, 0.0}, .centre = {0.0, 0.1}}, Part::kRe},
    {"real x, modulus: no mirror but for Re P", 200, {.x = {-0.9, 0.0}}, Part::kAbs},
    {"real x overflowing to infinity and NaN",
     250,
     {.x = {-0.9, 0.0}, .M = 800, .reflect = false},
     Part::kRe},
};

// Ranges of 7 columns (and of 7 positions), last range first: every loop body must write its
// range alone, and no result may depend on the ranges.
void RunChopped(const Spread&, const char*, int count, RangeWork work, void* context) {
  for (int last = count; last > 0; last -= 7) work(context, last - 7 > 0 ? last - 7 : 0, last);
}
constexpr Spread kChopped = {&RunChopped, nullptr};

// The page's workers' way to a grid: bands of whole columns of uneven widths (1, 7 and 13), each
// made by EvaluateBand over tables of its own and copied into place.
bool FillByBands(void*, const CellJob& job, double* values) {
  const int W = job.size.width;
  const int H = job.size.height;
  const std::size_t h = static_cast<std::size_t>(H);
  std::vector<double> column(static_cast<std::size_t>(W)), row(h), modulus, band;
  std::vector<int> source(h), rows(h);
  for (int first = 0, k = 0; first < W; ++k) {
    const int last = std::min(W, first + 1 + 6 * (k % 3));
    const std::size_t cells = static_cast<std::size_t>(last - first) * h;
    modulus.assign(cells, 0.0);
    band.assign(cells, 0.0);
    EvaluateBand(job, first, last,
                 {column.data(), row.data(), source.data(), rows.data(), modulus.data()},
                 band.data());
    std::copy(band.begin(), band.end(), values + static_cast<std::size_t>(first) * h);
    first = last;
  }
  return true;
}
constexpr GridOffload kBands = {&FillByBands, nullptr};

// The stores of the fast stages, and the straightforward forms' results beside them.
struct SizedStores {
  explicit SizedStores(GridSize size)
      : cells(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)),
        expected(cells),
        expected_image(cells) {
    EXPECT_TRUE(ClaimPictureStores(size, 1, stores));
  }
  std::size_t cells;
  PictureStores stores;
  std::vector<double> expected;
  std::vector<Color> expected_image;
};

class SizedEqualityTest : public CoreTest, public testing::WithParamInterface<SizedCase> {};

TEST_P(SizedEqualityTest, ValuesAndImageAreBitwiseTheSame) {
  const SizedCase& c = GetParam();
  const GridSize N = c.N;
  SizedStores s(N);
  PictureStores& stores = s.stores;
  Settings settings = c.settings;
  settings.part = c.part;
  CapturedStderr([&] { CalcPolynomial(settings.x, settings.M); });
  const Square square = ViewSquare(settings, N);
  OracleEvaluate({square, N, p_values, settings.M, settings.reflect, POLYNOM_R, c.part},
                 s.expected.data());

  const GridGeometry geometry = BuildGeometry(square, N, stores.geometry.tables, kChopped);
  const HornerJob job = PictureJob(settings, geometry);
  const auto differing = [&s, &stores] {
    int n = 0;
    for (std::size_t k = 0; k < s.cells; ++k)
      n += std::memcmp(&stores.values[k], &s.expected[k], sizeof(double)) != 0;
    return n;
  };
  EvaluateAllColumns(job, stores.values, kChopped);
  EXPECT_EQ(differing(), 0) << "the build's kernel";
  std::fill(stores.values, stores.values + s.cells, 0.0);
  EvaluateColumnsPortable(job, 0, N.width, stores.values);
  EXPECT_EQ(differing(), 0) << "portable kernel";
#if SERIES_HAVE_SIMD
  std::fill(stores.values, stores.values + s.cells, 0.0);
  EvaluateColumnsSimd(job, 0, N.width, stores.values);
  EXPECT_EQ(differing(), 0) << "SIMD kernel";
#endif

  // Every colour map paints the same ranks; the window's last, for what follows.
  for (const Palette palette :
       {Palette::kCyclic, Palette::kViridis, Palette::kGrey, Palette::kWindow}) {
    const Colouring colouring = {settings.bands, settings.levels, settings.border, palette};
    ColourPicture(s.expected.data(), colouring, stores.gradient, kChopped, stores.image);
    OracleColour(s.expected.data(), N, colouring, s.expected_image.data());
    EXPECT_EQ(std::memcmp(stores.image, s.expected_image.data(), s.cells * sizeof(Color)), 0)
        << PaletteText(palette);
  }
  int ranked = 0;
  for (const Color& colour : s.expected_image) ranked += colour.r != 0 || colour.g != 0;
  EXPECT_GT(ranked, 0) << "a picture with nothing ranked would test little";

  // The whole picture, as the renderer makes it, is the straightforward one.
  std::vector<uint8_t> expected_rgb(3 * s.cells);
  ImageRowsToRgb(s.expected_image.data(), N, 0, N.height, expected_rgb.data());
  std::fill(stores.values, stores.values + s.cells, 0.0);
  CapturedStderr([&] { MakePicture({settings, N, false, Palette::kWindow}, stores, {kChopped}); });
  EXPECT_EQ(differing(), 0) << "the picture's values";
  EXPECT_EQ(std::memcmp(stores.rgb, expected_rgb.data(), expected_rgb.size()), 0);
  std::fill(stores.values, stores.values + s.cells, 0.0);
  CapturedStderr([&] {
    MakePicture({settings, N, false, Palette::kWindow}, stores,
                {kChopped, &WriteStageTime, &kBands});
  });
  EXPECT_EQ(differing(), 0) << "the picture's values made by bands of columns";
  EXPECT_EQ(std::memcmp(stores.rgb, expected_rgb.data(), expected_rgb.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizedEqualityTest, testing::ValuesIn(kSizedCases),
                         [](const testing::TestParamInfo<SizedCase>& test) {
                           std::string name = test.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// At the window's size the picture as the renderer makes it is the window's, whatever its centre
// and part: the same values, the same image.
TEST(SizedEqualityTest, WindowSizeIsTheWindowsPicture) {
  RestoreStartSettings();
  SizedStores s(GRID_SIZE);
  static uint8_t window_rgb[PLOT_RGB_SIZE];
  for (const Settings& settings :
       {Settings{}, Settings{.x = {-0.5, 0.5}, .bands = false}, Settings{.half_size = 0.5},
        Settings{.x = {-0.9, 0.0}, .half_size = 0.3, .centre = {0.62, -0.78}, .part = Part::kArg},
        Settings{.x = {-0.9, 0.0}, .centre = {-0.3, 0.0}}}) {
    ApplySettings(settings);
    CapturedStderr(CalcGrid);
    EvaluateGrid(fast);
    CapturedStderr([&] {
      MakePicture({settings, GRID_SIZE, true, Palette::kWindow}, s.stores, {kChopped});
    });
    EXPECT_EQ(std::memcmp(s.stores.values, fast, sizeof fast), 0);
    EXPECT_EQ(std::memcmp(s.stores.image, data, sizeof data), 0);
    PlotToRgb(true, window_rgb);
    EXPECT_EQ(std::memcmp(s.stores.rgb, window_rgb, sizeof window_rgb), 0);
  }
  RestoreStartSettings();
}

}  // namespace
