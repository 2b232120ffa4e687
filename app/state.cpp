// Definitions of the program state and its start values; see state.h for the bounds.
#include "app/state.h"

#include <cstdint>

namespace {

// The settings at start, which RestoreStartSettings brings back.
constexpr double kStartK[2] = {-1.0, 0.0};
constexpr int kStartM = 50;
constexpr int kStartLevels = 10;
constexpr double kStartHalfSize = 2.0;

}  // namespace

std::complex<double> POLYNOM_K(kStartK[0], kStartK[1]);
std::complex<double> POLYNOM_K_SPEED(0.0, 0.0);
int POLYNOM_M = kStartM;
double POLYNOM_R = 0.0;
int LEVELS = kStartLevels;
bool LEVELS_IS_ON = true;
bool BORDER_IS_ON = true;
bool IS_ANALYTICAL_CONTINUATION = true;
double MIN = -kStartHalfSize;
double MAX = kStartHalfSize;

const Color bg_color(0, 43, 54);
const Color fg_color(253, 246, 227);

TTF_Font* font = nullptr;

std::complex<double> p_values[P_VALUES_SIZE];
Color data[GRID_SIZE][GRID_SIZE];
FpsCounter fpscounter;

void RestoreStartSettings() {
  POLYNOM_K = {kStartK[0], kStartK[1]};
  POLYNOM_K_SPEED = {0.0, 0.0};
  POLYNOM_M = kStartM;
  LEVELS = kStartLevels;
  LEVELS_IS_ON = true;
  BORDER_IS_ON = true;
  IS_ANALYTICAL_CONTINUATION = true;
  MIN = -kStartHalfSize;
  MAX = kStartHalfSize;
  fpscounter = FpsCounter{};
}

double pixel2x(int i) {
  return MIN + (static_cast<double>(i) / 400.0) * (MAX - MIN);
}

int x2pixel(double x) {
  const double q = (x - MIN) * 400.0 / (MAX - MIN);
  // Converting a double outside the int range is undefined, so the range is tested first; the
  // bounds are exact doubles and every q strictly between them truncates into the range.
  if (!(q > -2147483649.0 && q < 2147483648.0)) return INT32_MIN;
  return static_cast<int>(q);
}
