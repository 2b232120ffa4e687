#include "colouring/gradient.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/timing.h"
#include "colouring/border.h"
#include "colouring/ranking.h"

namespace {

uint8_t RampChannel(double t, int start, int end) {
  const int sum = static_cast<int>((1.0 - t) * start) + static_cast<int>(t * end);
  return static_cast<uint8_t>(std::min(255, sum));
}

// The band of rank position k of n, exactly as BandT computes it: round((k / n) * (L - 1)).
inline double BandIndex(int k, int n, double steps) {
  return std::round((static_cast<double>(k) / static_cast<double>(n)) * steps);
}

// Positions of one band form a run, since the band index never falls as k grows; each run is
// found from an estimate of its end, corrected by the exact band test, so the work is per band,
// not per cell.
void ColourBandRuns(const uint32_t* cells, int n, int L, Color* image) {
  const double steps = static_cast<double>(L - 1);
  int k = 0;
  while (k < n) {
    const double band = BandIndex(k, n, steps);
    // The band ends where (k / n) * steps reaches band + 0.5.
    const double estimate = std::ceil((band + 0.5) * static_cast<double>(n) / steps);
    int end =
        static_cast<int>(std::clamp(estimate, static_cast<double>(k + 1), static_cast<double>(n)));
    while (end > k + 1 && BandIndex(end - 1, n, steps) != band) --end;
    while (end < n && BandIndex(end, n, steps) == band) ++end;
    const Color colour = RampColor(band / steps);
    for (; k < end; ++k) image[cells[k]] = colour;
  }
}

// First rank position whose band is at least b (n when there is none), by the exact band test.
int BandStart(int b, int n, double steps) {
  const double estimate = std::ceil((b - 0.5) * static_cast<double>(n) / steps);
  int k = static_cast<int>(std::clamp(estimate, 0.0, static_cast<double>(n)));
  while (k > 0 && BandIndex(k - 1, n, steps) >= b) --k;
  while (k < n && BandIndex(k, n, steps) < b) ++k;
  return k;
}

// With few bands no full ranking is needed: a cell's band is the number of band starts at or
// before its rank, that is, the number of cells standing at band starts that it does not precede.
// A table over the top 16 key bits gives that number outright for every cell outside the few
// groups that hold such a cell; only cells in those groups are compared, with those cells only.
void ColourBandsByThresholds(const uint64_t* keys, int n, int L, Color* image) {
  // Marks a group that holds a band-start cell; the rest of the entry is the bands below it.
  constexpr uint8_t kHasStart = 0x80;
  static_assert(MAX_RANK_QUERIES + 1 < kHasStart);
  static uint8_t group_band[1 << 16];
  const double steps = static_cast<double>(L - 1);
  int starts[MAX_RANK_QUERIES];
  int count = 0;
  for (int b = 1; b < L; ++b) {
    const int start = BandStart(b, n, steps);
    if (start < n) starts[count++] = start;
  }
  RankedCell at[MAX_RANK_QUERIES];
  CellsAtRanks(keys, starts, count, at);
  Color colours[MAX_RANK_QUERIES + 2];
  // Starts are in band order and only trailing bands can lack one, so the count is the band.
  for (int b = 0; b < L; ++b) colours[b] = RampColor(static_cast<double>(b) / steps);
  colours[L].a = 0;  // black, for the unranked cells, which alone have group 0
  // Band starts lie in ascending groups, so one walk over the groups counts those below each.
  for (int g = 0, q = 0; g < (1 << 16); ++g) {
    const int below = q;
    while (q < count && static_cast<int>(at[q].key >> 48) == g) ++q;
    group_band[g] = static_cast<uint8_t>(below | (q > below ? kHasStart : 0));
  }
  group_band[0] = static_cast<uint8_t>(L);
  for (int c = 0; c < CELL_COUNT; ++c) {
    const uint64_t key = keys[c];
    const uint8_t entry = group_band[key >> 48];
    int band = entry & ~kHasStart;
    if ((entry & kHasStart) != 0) {
      for (int q = band; q < count && (at[q].key >> 48) == (key >> 48); ++q) {
        band += NotBefore(key, static_cast<uint32_t>(c), at[q]);
      }
    }
    image[c] = colours[band];
  }
}

// Without bands every position has its own t.
void ColourRamp(const uint32_t* cells, int n, Color* image) {
  for (int k = 0; k < n; ++k) {
    image[cells[k]] = RampColor(static_cast<double>(k) / static_cast<double>(n));
  }
}

// Writes every cell: the n ranked ones by band starts when there are few bands (which writes the
// unranked ones black too), otherwise from the full ranking over a black image.
void ColourCells(const uint64_t* keys, int n, bool banded, int L, Color* cells) {
  if (n > 0 && banded && L - 1 <= MAX_RANK_QUERIES) {
    ColourBandsByThresholds(keys, n, L, cells);
    return;
  }
  Color black;
  black.a = 0;
  std::fill(cells, cells + CELL_COUNT, black);
  if (n == 0) return;
  const uint32_t* ranked = RankCells(keys);
  if (banded) {
    ColourBandRuns(ranked, n, L, cells);
  } else {
    ColourRamp(ranked, n, cells);
  }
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
  // The cells' ranking keys; static so that a recomputation allocates nothing.
  static uint64_t keys[CELL_COUNT];
  const std::clock_t start = std::clock();
  const int n = RankingKeys(values, keys);
  ColourCells(keys, n, LEVELS_IS_ON, LEVELS, &image[0][0]);
  if (border_on) DarkenBorders(image);
  WriteStageTime("Calc gradient: %lf\n", start);
}
