#include "colouring/gradient.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/timing.h"
#include "colouring/border.h"

namespace {

struct RankEntry {
  double value;
  int column;
  int row;
};

// Values never include NaN, so this order is total and any correct sort gives the same list.
bool RankBefore(const RankEntry& x, const RankEntry& y) {
  if (x.value != y.value) return x.value < y.value;
  if (x.column != y.column) return x.column < y.column;
  return x.row < y.row;
}

uint8_t RampChannel(double t, int start, int end) {
  const int sum = static_cast<int>((1.0 - t) * start) + static_cast<int>(t * end);
  return static_cast<uint8_t>(std::min(255, sum));
}

}  // namespace

Color RampColor(double t) {
  Color c(RampChannel(t, 230, 110), RampChannel(t, 190, 25), RampChannel(t, 0, 22));
  c.a = 0;
  return c;
}

double BandT(double t, int L) {
  const double steps = static_cast<double>(L - 1);
  return std::round(t * steps) / steps;
}

void MakeGradient(const double values[GRID_SIZE][GRID_SIZE], Color image[GRID_SIZE][GRID_SIZE],
                  bool border_on) {
  // One entry per cell at most; static so that a recomputation allocates nothing.
  static RankEntry ranking[GRID_SIZE * GRID_SIZE];
  const std::clock_t start = std::clock();
  Color black;
  black.a = 0;
  std::fill(&image[0][0], &image[0][0] + GRID_SIZE * GRID_SIZE, black);
  int n = 0;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      if (std::fabs(values[i][j]) > 1e-8) ranking[n++] = {values[i][j], i, j};
    }
  }
  std::sort(ranking, ranking + n, RankBefore);
  if (n > 0) {
    const bool banded = LEVELS_IS_ON;
    const int L = LEVELS;
    for (int k = 0; k < n; ++k) {
      double t = static_cast<double>(k) / static_cast<double>(n);
      if (banded) t = BandT(t, L);
      image[ranking[k].column][ranking[k].row] = RampColor(t);
    }
  }
  if (border_on) DarkenBorders(image);
  WriteStageTime("Calc gradient: %lf\n", start);
}
