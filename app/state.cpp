// Definitions of the program state and its start values; see state.h for the bounds.
#include "app/state.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "base/check.h"

// constinit: the start values are constants, set before any code runs, so that readers during
// static initialisation (and before main) see them too.
constinit std::complex<double> POLYNOM_K = START_SETTINGS.x;
constinit std::complex<double> POLYNOM_K_SPEED = START_SETTINGS.velocity;
constinit int POLYNOM_M = START_SETTINGS.M;
constinit double POLYNOM_R = 0.0;
constinit int LEVELS = START_SETTINGS.levels;
constinit bool LEVELS_IS_ON = START_SETTINGS.bands;
constinit bool BORDER_IS_ON = START_SETTINGS.border;
constinit bool IS_ANALYTICAL_CONTINUATION = START_SETTINGS.reflect;
constinit double MIN = -START_SETTINGS.half_size;
constinit double MAX = START_SETTINGS.half_size;
constinit std::complex<double> CENTRE = START_SETTINGS.centre;
constinit Part PART = START_SETTINGS.part;
constinit GridSize PLOT_SIZE{};
constinit Palette PALETTE = Palette::kWindow;

const Color bg_color(0, 43, 54);
const Color fg_color(253, 246, 227);

TTF_Font* font = nullptr;

std::complex<double> p_values[P_VALUES_SIZE];
Color data[GRID_SIZE][GRID_SIZE];
FpsCounter fpscounter;

void ApplySettings(const Settings& s) {
  // The bounds that the coefficient table and the bands rely on; the half-size may be infinite
  // (the differential fuzzer's window pictures), never below the least normal double or NaN.
  SERIES_CHECK(1 <= s.M && s.M <= MAX_TERMS);
  SERIES_CHECK(s.levels >= 2);
  SERIES_CHECK(s.half_size >= DBL_MIN);
  POLYNOM_K = s.x;
  POLYNOM_K_SPEED = s.velocity;
  POLYNOM_M = s.M;
  LEVELS = s.levels;
  LEVELS_IS_ON = s.bands;
  BORDER_IS_ON = s.border;
  IS_ANALYTICAL_CONTINUATION = s.reflect;
  MIN = -s.half_size;
  MAX = s.half_size;
  CENTRE = s.centre;
  PART = s.part;
}

Settings CurrentSettings() {
  return {.x = POLYNOM_K,
          .velocity = POLYNOM_K_SPEED,
          .M = POLYNOM_M,
          .levels = LEVELS,
          .bands = LEVELS_IS_ON,
          .border = BORDER_IS_ON,
          .reflect = IS_ANALYTICAL_CONTINUATION,
          .half_size = MAX,
          .centre = CENTRE,
          .part = PART};
}

void RestoreStartSettings() {
  ApplySettings(START_SETTINGS);
  PLOT_SIZE = GridSize{};
  PALETTE = Palette::kWindow;
  fpscounter = FpsCounter{};
}

int AxisIndex(AxisRange axis, int N, double x) {
  const double q = (x - axis.low) * static_cast<double>(N) / (axis.high - axis.low);
  // Converting a double outside the int range is undefined, so the range is tested first; the
  // bounds are exact doubles and every q strictly between them truncates into the range.
  if (!(q > -2147483649.0 && q < 2147483648.0)) return INT32_MIN;
  return static_cast<int>(q);
}

AxisRange WindowAxis() {
  return {MIN, MAX};
}

namespace {

// The spacing of the doubles in the binade of |v| (v finite, not 0): 2^(exponent - 52). Every
// coordinate of an axis whose largest |edge| is v lies at most that far from its neighbours.
double UlpOf(double v) {
  return std::ldexp(1.0, std::ilogb(v) - 52);
}

bool AxisResolved(AxisRange axis, int N) {
  const double largest = std::fmax(std::fabs(axis.low), std::fabs(axis.high));
  // N * 1024 is at most 2^23, a power of two times a whole number: the product is exact, also
  // where the ulp is subnormal.
  return axis.high - axis.low >= static_cast<double>(N) * PRECISION_ULPS * UlpOf(largest);
}

}  // namespace

bool CellsResolved(const Square& view, GridSize size) {
  return IsFiniteSquare(view) && AxisResolved(view.column, size.width) &&
         AxisResolved(view.row, size.height);
}

bool ZoomInAllowed(const Settings& s, GridSize size) {
  Settings halved = s;
  halved.half_size = s.half_size * 0.5;
  return HalfSizeInBounds(halved.half_size) && CellsResolved(ViewSquare(halved, size), size);
}

Square WindowSquare() {
  return ViewSquare(CurrentSettings(), PLOT_SIZE);
}

double pixel2x(int i) {
  return AxisCoordinate(WindowAxis(), GRID_SIZE, i);
}

int x2pixel(double x) {
  return AxisIndex(WindowAxis(), GRID_SIZE, x);
}
