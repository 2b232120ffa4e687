// The contracts the core checks in the test builds: a broken one stops the program at the call
// that broke it, naming the condition, before anything is written out of bounds.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "colouring/border.h"
#include "colouring/ranking.h"
#include "fixture.h"
#include "picture/info_text.h"
#include "picture/picture.h"
#include "picture/stores.h"
#include "series/grid_geometry.h"
#include "series/polynomial.h"

namespace {

class CheckTest : public CoreTest {};

// Sixteen distinct ranked values and the ranking's stores for them; `blocks` and `block_counts`
// as a test sets them.
struct SmallRanking {
  static constexpr int kCells = 16;
  double values[kCells];
  uint16_t groups[kCells];
  std::vector<RankedCell> entries = std::vector<RankedCell>(kCells);
  std::vector<RankedCell> spare = std::vector<RankedCell>(kCells);
  std::vector<uint32_t> block_counts;
  RankingStore store;

  explicit SmallRanking(int blocks, bool with_counts) {
    static RankingTables tables;
    for (int c = 0; c < kCells; ++c) values[c] = 1.0 + 0.25 * ((c * 7) % kCells);
    PlanRankGroups(values, kCells, tables);
    RankingGroups(values, 0, kCells, tables.plan, groups);
    if (with_counts) block_counts.resize(static_cast<std::size_t>(blocks) * RANK_GROUPS);
    store = {entries.data(), spare.data(), &tables, blocks,
             with_counts ? block_counts.data() : nullptr};
  }
  RankedCell At(int position) {
    RankedCell out[1];
    CellsAtRanks(values, groups, kCells, &position, 1, store, ONE_THREAD, out);
    return out[0];
  }
};

#if SERIES_CHECKS

// `text` as a regular expression that matches it literally.
std::string Literally(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

TEST_F(CheckTest, ValidCallsPass) {
  SmallRanking two_blocks(2, true);
  // Value 1 + 0.25 * 3 is the fourth smallest; cell c holds it where 7c = 3 (mod 16), c = 5.
  EXPECT_EQ(two_blocks.At(3).cell, 5u);
  // Both ends of the terms' bounds are within them.
  EXPECT_NE(CapturedStderr([] { CalcPolynomial({-1.0, 0.0}, MAX_TERMS); }), "");
  EXPECT_NE(CapturedStderr([] { CalcPolynomial({-1.0, 0.0}, 1); }), "");
  EXPECT_GT(EstimateRadius(0), 0.0);
}

struct BrokenContract {
  const char* name;
  std::function<void()> call;
  const char* condition;  // what the check's message names
};

TEST_F(CheckTest, BrokenContractsStopAtTheCall) {
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  static Color image[4 * 4];
  static bool marks[4 * 4];
  const BrokenContract cases[] = {
      {"no terms",
       [] {
         CalcPolynomial({0.5, 0.0}, 0);
       },
       "1 <= M && M <= MAX_TERMS"},
      {"more terms than the table holds",
       [] {
         CalcPolynomial({0.5, 0.0}, MAX_TERMS + 1);
       },
       "1 <= M && M <= MAX_TERMS"},
      {"a radius over more terms than the table holds", [] { EstimateRadius(P_VALUES_SIZE); },
       "0 <= M && M <= MAX_TERMS"},
      // Several blocks count into block_counts: without it the counts would go through null.
      {"several ranking blocks without their counts", [] { SmallRanking(3, false).At(0); },
       "blocks == 1 || store.block_counts != nullptr"},
      {"more blocks than the most", [] { SmallRanking(MAX_RANK_BLOCKS + 1, true).At(0); },
       "blocks <= MAX_RANK_BLOCKS"},
      {"a rank position past the ranked cells",
       [] { SmallRanking(1, true).At(SmallRanking::kCells); }, "< total"},
      {"border marks past the image's columns", [] { MarkBorders(image, 4, 0, 5, marks); },
       "last <= W"},
      {"settings without a term", [] { ApplySettings({.M = 0}); }, "1 <= s.M && s.M <= MAX_TERMS"},
      // Stores of another size hold a colouring of their own size, which is not the picture's.
      {"a picture in stores of another size",
       [] {
         PictureStores stores;
         ClaimPictureStores(MIN_GRID_SIZE, 1, stores);
         MakePicture({START_SETTINGS, MIN_GRID_SIZE + 1}, stores, {});
       },
       "s.size == size"},
      {"a picture of one band",
       [] {
         PictureStores stores;
         ClaimPictureStores(MIN_GRID_SIZE, 1, stores);
         MakePicture({{.levels = 1}, MIN_GRID_SIZE}, stores, {});
       },
       "c.levels >= 2"},
      {"moduli past the geometry's columns",
       [] {
         static double axis[4];
         static double modulus[4 * 4];
         FillModuli({4, 4, axis, axis, modulus}, 2, 5, modulus);
       },
       "last <= g.width"},
      {"a panel line below the panel",
       [] {
         char buf[INFO_LINE_SIZE];
         FormatInfoLine(INFO_LINE_COUNT, buf);
       },
       "line < INFO_LINE_COUNT"},
      {"a view line at the start settings, which have none",
       [] {
         char buf[INFO_LINE_SIZE];
         FormatViewLine(0, buf);
       },
       "line < ViewLineCount()"},
  };
  for (const BrokenContract& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.call(), "check failed: .*" + Literally(c.condition));
  }
}

#else

TEST_F(CheckTest, ValidCallsPass) {
  GTEST_SKIP() << "checks are compiled out of this build type";
}

#endif

}  // namespace
