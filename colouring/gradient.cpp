#include "colouring/gradient.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/check.h"
#include "base/timing.h"
#include "colouring/border.h"

namespace {

uint8_t RampChannel(double t, int start, int end) {
  const int sum = static_cast<int>((1.0 - t) * start) + static_cast<int>(t * end);
  return static_cast<uint8_t>(std::min(255, sum));
}

// The band of rank position k of n, exactly as BandT computes it: round((k / n) * (L - 1)).
inline double BandIndex(int k, int n, double steps) {
  return std::round((static_cast<double>(k) / static_cast<double>(n)) * steps);
}

// Positions [first, last) of the n sorted cells in their bands' colours. Positions of one band
// form a run, since the band index never falls as k grows; each run is found from an estimate of
// its end, corrected by the exact band test, so the work is per band, not per cell, and a range
// may begin anywhere inside a run.
void ColourBandRuns(const RankedCell* sorted, int n, int L, Palette palette, int first, int last,
                    Color* image) {
  const double steps = static_cast<double>(L - 1);
  int k = first;
  while (k < last) {
    const double band = BandIndex(k, n, steps);
    // The band ends where (k / n) * steps reaches band + 0.5.
    const double estimate = std::ceil((band + 0.5) * static_cast<double>(n) / steps);
    int end =
        static_cast<int>(std::clamp(estimate, static_cast<double>(k + 1), static_cast<double>(n)));
    while (end > k + 1 && BandIndex(end - 1, n, steps) != band) --end;
    while (end < last && BandIndex(end, n, steps) == band) ++end;
    end = std::min(end, last);
    const Color colour = PaletteColor(palette, band / steps);
    for (; k < end; ++k) image[sorted[k].cell] = colour;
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

// Marks a group that holds a band-start cell; the rest of its entry is the bands below it.
constexpr uint8_t kHasStart = 0x80;
static_assert(MAX_RANK_QUERIES + 1 < kHasStart);

// With few bands no full ranking is needed: a cell's band is the number of band starts at or
// before its rank, that is, the number of cells standing at band starts that it does not precede.
// A table over the groups gives that number outright for every cell outside the few
// groups that hold such a cell; only cells in those groups are compared, with those cells only.
struct BandStarts {
  int count;
  RankedCell at[MAX_RANK_QUERIES];
  uint16_t at_group[MAX_RANK_QUERIES];
  Color colours[MAX_RANK_QUERIES + 2];
};

void FindBandStarts(const double* values, int cells, int n, int L, Palette palette,
                    GradientStore& store, const Spread& spread, BandStarts& s) {
  // One band start a band after the first, and a colour for each band and the unranked cells.
  SERIES_CHECK(2 <= L && L - 1 <= MAX_RANK_QUERIES);
  SERIES_CHECK(0 < n && n <= cells);
  const double steps = static_cast<double>(L - 1);
  int starts[MAX_RANK_QUERIES] = {};
  s.count = 0;
  for (int b = 1; b < L; ++b) {
    const int start = BandStart(b, n, steps);
    if (start < n) starts[s.count++] = start;
  }
  CellsAtRanks(values, store.groups, cells, starts, s.count, store.ranking, spread, s.at);
  const RankGroupPlan& plan = store.ranking.tables->plan;
  for (int q = 0; q < s.count; ++q) s.at_group[q] = GroupOfKey(s.at[q].key, plan);
  // Starts are in band order and only trailing bands can lack one, so the count is the band.
  for (int b = 0; b < L; ++b) s.colours[b] = PaletteColor(palette, static_cast<double>(b) / steps);
  s.colours[L] = Black();  // for the unranked cells, which alone have group 0
  // Band starts lie in ascending groups, so one walk over the groups counts those below each.
  int q = 0;
  for (int g = 0; g < plan.groups; ++g) {
    const int below = q;
    while (q < s.count && s.at_group[q] == g) ++q;
    store.group_band[g] = static_cast<uint8_t>(below | (q > below ? kHasStart : 0));
  }
  // Otherwise a band start stood in no group of the plan, or out of order, and the cells after it
  // would take the bands below.
  SERIES_CHECK(q == s.count);
  store.group_band[0] = static_cast<uint8_t>(L);
}

// Cells [first, last) by the band starts; writes the unranked ones black too. Only a cell in a
// group with a band start needs its key.
void ColourByBandStarts(const double* values, const uint16_t* groups, const BandStarts& s,
                        const uint8_t* group_band, int first, int last, Color* image) {
  for (int c = first; c < last; ++c) {
    const uint16_t group = groups[c];
    const uint8_t entry = group_band[group];
    int band = entry & ~kHasStart;
    if ((entry & kHasStart) != 0) {
      const uint64_t key = OrderedKey(values[c]);
      for (int q = band; q < s.count && s.at_group[q] == group; ++q) {
        band += NotBefore(key, static_cast<uint32_t>(c), s.at[q]);
      }
    }
    image[c] = s.colours[band];
  }
}

// Without bands every position has its own t.
void ColourRamp(const RankedCell* sorted, int n, Palette palette, int first, int last,
                Color* image) {
  for (int k = first; k < last; ++k) {
    image[sorted[k].cell] = PaletteColor(palette, static_cast<double>(k) / static_cast<double>(n));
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

void ColourPicture(const double* values, const Colouring& c, GradientStore& store,
                   const Spread& spread, Color* image) {
  const int W = store.size.width;
  const int H = store.size.height;
  SERIES_CHECK(1 <= W && W <= MAX_GRID_SIZE && 1 <= H && H <= MAX_GRID_SIZE);
  SERIES_CHECK(c.levels >= 2);
  SERIES_CHECK(!c.border || store.marks != nullptr);
  const int cells = W * H;
  const int L = c.levels;
  PlanRankGroups(values, cells, *store.ranking.tables);
  std::atomic<int> ranked{0};
  auto groups = [values, H, &store, &ranked](int first, int last) {
    ranked += RankingGroups(values, first * H, last * H, store.ranking.tables->plan, store.groups);
  };
  SpreadLoop(spread, "rank", W, groups);
  const int n = ranked.load();
  // The ranking's buffers have room for every cell, and no more: a spread whose ranges of columns
  // overlapped could count past them.
  SERIES_CHECK(0 <= n && n <= cells);
  if (n > 0 && c.bands && L - 1 <= MAX_RANK_QUERIES) {
    BandStarts starts;
    FindBandStarts(values, cells, n, L, c.palette, store, spread, starts);
    auto colour = [values, H, &store, &starts, image](int first, int last) {
      ColourByBandStarts(values, store.groups, starts, store.group_band, first * H, last * H,
                         image);
    };
    SpreadLoop(spread, "colour", W, colour);
  } else {
    auto black = [H, image](int first, int last) {
      std::fill(image + first * H, image + last * H, Black());
    };
    SpreadLoop(spread, "colour", W, black);
    if (n > 0) {
      // Otherwise the image stays black.
      const RankedCell* sorted = RankCells(values, store.groups, cells, store.ranking);
      auto colour = [&c, sorted, n, L, image](int first, int last) {
        if (c.bands) {
          ColourBandRuns(sorted, n, L, c.palette, first, last, image);
        } else {
          ColourRamp(sorted, n, c.palette, first, last, image);
        }
      };
      SpreadLoop(spread, "colour", n, colour);
    }
  }
  if (c.border) DarkenAllBorders(image, store.size, store.marks, spread);
}

void ColourStage(const double* values, const Colouring& c, GradientStore& store,
                 const Spread& spread, Color* image, StageTimeWriter stage_time) {
  const std::clock_t start = std::clock();
  ColourPicture(values, c, store, spread, image);
  stage_time("Calc gradient: %lf\n", start);
}

void MakeGradient(const double values[GRID_SIZE][GRID_SIZE], Color image[GRID_SIZE][GRID_SIZE],
                  bool border_on) {
  constexpr int kCells = GRID_SIZE * GRID_SIZE;
  static uint16_t groups[kCells];
  static RankedCell entries[kCells];
  static RankedCell spare[kCells];
  static RankingTables tables;
  static uint8_t group_band[RANK_GROUPS];
  static bool marks[kCells];
  static GradientStore store = {
      {GRID_SIZE, GRID_SIZE}, groups, {entries, spare, &tables}, group_band, marks};
  // The sorting buffers are written in full once, at the first colouring: which of them a
  // picture needs varies, and the program's memory use should not grow later when one is first
  // needed.
  static bool claimed = false;
  if (!claimed) {
    std::memset(entries, 0, sizeof entries);
    std::memset(spare, 0, sizeof spare);
    claimed = true;
  }
  ColourStage(&values[0][0], {LEVELS_IS_ON, LEVELS, border_on, Palette::kWindow}, store, ONE_THREAD,
              &image[0][0], &WriteStageTime);
}
