#include "picture/stores.h"

#include <cstddef>
#include <cstdint>

#include "base/check.h"

namespace {

// Every table starts on a cache line of its own, so that threads writing neighbouring tables
// never share one and the kernels' loads stay aligned.
constexpr uint64_t kAlignment = 64;

uint64_t Aligned(uint64_t bytes) {
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

// Lays the stores of a W by H picture with `blocks` ranking blocks out from `base` and returns
// the bytes they take; with a null base only counts them. One layout for the count and the claim,
// so the count is exactly what is claimed.
uint64_t Layout(GridSize size, int blocks, std::byte* base, PictureStores& s) {
  const uint64_t w = static_cast<uint64_t>(size.width);
  const uint64_t h = static_cast<uint64_t>(size.height);
  const uint64_t cells = w * h;
  uint64_t used = 0;
  auto take = [base, &used](uint64_t bytes) {
    std::byte* at = base == nullptr ? nullptr : base + used;
    used += Aligned(bytes);
    return at;
  };
  s.size = size;
  s.geometry.size = size;
  s.geometry.keep = false;
  s.geometry.tables.column = reinterpret_cast<double*>(take(w * sizeof(double)));
  s.geometry.tables.row = reinterpret_cast<double*>(take(h * sizeof(double)));
  s.geometry.tables.modulus = reinterpret_cast<double*>(take(cells * sizeof(double)));
  s.geometry.tables.row_source = reinterpret_cast<int*>(take(h * sizeof(int)));
  s.geometry.tables.mirror_rows = reinterpret_cast<int*>(take(h * sizeof(int)));
  s.values = reinterpret_cast<double*>(take(cells * sizeof(double)));
  GradientStore& g = s.gradient;
  g.size = size;
  static_assert(sizeof(uint16_t) <= sizeof(double));
  g.groups = reinterpret_cast<uint16_t*>(s.geometry.tables.modulus);
  g.ranking.entries = reinterpret_cast<RankedCell*>(take(cells * sizeof(RankedCell)));
  g.ranking.spare = reinterpret_cast<RankedCell*>(take(cells * sizeof(RankedCell)));
  g.ranking.tables = reinterpret_cast<RankingTables*>(take(sizeof(RankingTables)));
  g.ranking.blocks = blocks;
  g.ranking.block_counts = reinterpret_cast<uint32_t*>(
      take(static_cast<uint64_t>(blocks) * RANK_GROUPS * sizeof(uint32_t)));
  g.group_band = reinterpret_cast<uint8_t*>(take(RANK_GROUPS));
  g.marks = reinterpret_cast<bool*>(take(cells * sizeof(bool)));
  s.image = reinterpret_cast<Color*>(take(cells * sizeof(Color)));
  s.rgb = reinterpret_cast<uint8_t*>(take(3 * cells));
  return used;
}

}  // namespace

int RankingBlocks(int threads) {
  return threads < 1 ? 1 : (threads > MAX_RANK_BLOCKS ? MAX_RANK_BLOCKS : threads);
}

uint64_t PictureStoreBytes(GridSize size, int threads) {
  PictureStores counted;
  // The block's start is aligned by hand, which may take up to one alignment more.
  return Layout(size, RankingBlocks(threads), nullptr, counted) + kAlignment;
}

bool ClaimPictureStores(GridSize size, int threads, PictureStores& stores) {
  SERIES_CHECK(GridSizeInBounds(size));
  stores = PictureStores{};
  const uint64_t bytes = PictureStoreBytes(size, threads);
  // calloc, for the ranking tables' zeros; the rest comes as fresh pages, zero too, at no cost.
  void* block = std::calloc(1, static_cast<std::size_t>(bytes));
  if (block == nullptr) return false;
  stores.block.reset(block);
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  std::byte* base = static_cast<std::byte*>(block) + (Aligned(start) - start);
  Layout(size, RankingBlocks(threads), base, stores);
  return true;
}
