// Definitions of the program state and its start values; see state.h for the bounds.
#include "app/state.h"

#include <cstdint>

std::complex<double> POLYNOM_K(-1.0, 0.0);
std::complex<double> POLYNOM_K_SPEED(0.0, 0.0);
int POLYNOM_M = 50;
double POLYNOM_R = 0.0;
int LEVELS = 10;
bool LEVELS_IS_ON = true;
bool BORDER_IS_ON = true;
bool IS_ANALYTICAL_CONTINUATION = true;
double MIN = -2.0;
double MAX = 2.0;

const Color bg_color(0, 43, 54);
const Color fg_color(253, 246, 227);

TTF_Font* font = nullptr;

std::complex<double> p_values[P_VALUES_SIZE];
Color data[GRID_SIZE][GRID_SIZE];
FpsCounter fpscounter;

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
