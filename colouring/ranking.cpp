// Linear-time ranking: a radix sort for the full order, and a two-level radix selection for the
// cells at a few rank positions.
//
// Invariant: every step keeps equal keys in the order in which they arrive, and cells arrive in
// cell order, so ties always fall in column-then-row order, as the comparison sort would put them.
#include "colouring/ranking.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/check.h"
#include "colouring/vector_clones.h"

namespace {

inline uint32_t Digit(uint64_t key, int pass) {
  return static_cast<uint32_t>(key >> (pass * RANK_DIGIT_BITS)) & (RANK_BUCKETS - 1);
}

// The selection splits the ranked cells by their groups, then splits groups larger than
// kSmallGroup once more by the top 11 bits in which their keys differ: few enough groups to count
// cheaply, and parts small enough (a few cells in the pictures measured) to sort outright. What a
// split leaves is sorted, so the selection is linear.
//
// The cells a plan's sample looks at, at most (about), the fewest cells a group is planned for,
// and the most groups a plan may make: the fewer groups, the shorter the passes over them, while
// the selection's work grows with the cells of a group.
//
// The test build with SERIES_SMALL_LIMITS shrinks them, so that the test pictures take the
// paths of big and crowded ones: a second split in most groups, a sample that skips cells, and
// plans that must double their cells per group to fit. 2 * RANK_BINADES + 2 groups is the fewest
// with which every sample has a plan (group 0, and for each binade its own group and one for the
// run of binades before it).
#ifdef SERIES_SMALL_LIMITS
constexpr int kSmallGroup = 3;
constexpr int kSampleCells = 97;
constexpr uint64_t kLeastPerGroup = 8;
constexpr uint64_t kMostGroups = 2 * RANK_BINADES + 2;
#else
constexpr int kSmallGroup = 2048;
constexpr int kSampleCells = 16384;
constexpr uint64_t kLeastPerGroup = 8;
constexpr uint64_t kMostGroups = RANK_GROUPS;
#endif
static_assert(kMostGroups >= 2 * RANK_BINADES + 2 && kMostGroups <= RANK_GROUPS);

// Sorts entries[0..n) by key, stably; the result is in the returned buffer (`entries` or `spare`).
RankedCell* RadixSort(RankedCell* entries, RankedCell* spare, int n, RankingTables& tables) {
  std::memset(tables.counts, 0, sizeof tables.counts);
  for (int k = 0; k < n; ++k) {
    for (int pass = 0; pass < RANK_PASSES; ++pass)
      ++tables.counts[pass][Digit(entries[k].key, pass)];
  }
  RankedCell* from = entries;
  RankedCell* to = spare;
  for (int pass = 0; pass < RANK_PASSES; ++pass) {
    uint32_t* count = tables.counts[pass];
    if (n == 0 || count[Digit(from[0].key, pass)] == static_cast<uint32_t>(n)) continue;
    uint32_t offset = 0;
    for (int b = 0; b < RANK_BUCKETS; ++b) {
      const uint32_t c = count[b];
      count[b] = offset;
      offset += c;
    }
    for (int k = 0; k < n; ++k) to[count[Digit(from[k].key, pass)]++] = from[k];
    RankedCell* swap = from;
    from = to;
    to = swap;
  }
  return from;
}

// Adds to counts[g] the number of k in [first, last) whose group(k) is g. Neighbouring cells
// mostly share a group, and incrementing one counter over and over waits on its own last store
// each time; runs of one group are counted in a register instead.
template <class Group>
inline void CountGroups(int first, int last, Group group, uint32_t* counts) {
  if (first >= last) return;
  uint32_t current = group(first);
  uint32_t run = 0;
  for (int k = first; k < last; ++k) {
    const uint32_t g = group(k);
    if (g != current) {
      counts[current] += run;
      current = g;
      run = 0;
    }
    ++run;
  }
  counts[current] += run;
}

// The last of `groups` groups starting at or before place p (start <= p < the next one's start).
int GroupAt(const uint32_t* start, uint32_t p, int groups) {
  int low = 0;
  int high = groups;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (start[mid] <= p ? low : high) = mid;
  }
  return low;
}

// The cells of a second split: a run of ranked cells.
struct EntrySource {
  const RankedCell* entries;
  int m;
  uint64_t Key(int k) const { return entries[k].key; }
  RankedCell Entry(int k) const { return entries[k]; }
};

// With the groups' starts in split.start: gives each group that holds one of the ascending places
// [first, last) the next slice (its begin and size among the slices, in group order), marks it in
// slice_of, notes each place's slice, and makes each place its place within its group.
void AssignSlices(int* places, int first, int last, int groups, RankSplit& split) {
  split.slices = 0;
  for (int w = first; w < last; ++w) {
    const int g = GroupAt(split.start, static_cast<uint32_t>(places[w]), groups);
    int& n = split.slices;
    if (n == 0 || split.group[n - 1] != g) {
      split.group[n] = g;
      split.begin[n] = n == 0 ? 0 : split.begin[n - 1] + split.size[n - 1];
      split.size[n] = split.start[g + 1] - split.start[g];
      split.slice_of[g] = static_cast<uint8_t>(n + 1);
      ++n;
    }
    places[w] -= static_cast<int>(split.start[g]);
    split.query_slice[w] = n - 1;
  }
}

// Splits the source's cells by the `bits`-bit digit at `shift`, above which all their keys agree:
// the groups holding the ascending places [first, last) are copied, each to its slice of `out`
// and in the source's order, and each place becomes its place within its group.
template <class Source>
void SplitByDigit(const Source& source, int shift, int bits, int* places, int first, int last,
                  RankSplit& split, RankedCell* out) {
  const int groups = 1 << bits;
  const uint64_t mask = static_cast<uint64_t>(groups - 1);
  std::memset(split.start, 0, sizeof(uint32_t) * static_cast<std::size_t>(groups + 1));
  CountGroups(
      0, source.m,
      [&source, shift, mask](int k) {
        return static_cast<uint32_t>((source.Key(k) >> shift) & mask);
      },
      split.start);
  uint32_t total = 0;
  for (int g = 0; g <= groups; ++g) {
    const uint32_t size = g < groups ? split.start[g] : 0;
    split.start[g] = total;
    total += size;
  }
  AssignSlices(places, first, last, groups, split);
  uint32_t fill[MAX_RANK_QUERIES];
  for (int n = 0; n < split.slices; ++n) fill[n] = split.begin[n];
  for (int k = 0; k < source.m; ++k) {
    const uint64_t key = source.Key(k);
    const int slice = split.slice_of[(key >> shift) & mask];
    if (slice != 0) out[fill[slice - 1]++] = source.Entry(k);
  }
  // The copy met every cell the count did, so each slice is full and none ran into the next.
  for (int n = 0; n < split.slices; ++n) SERIES_CHECK(fill[n] == split.begin[n] + split.size[n]);
  for (int s = 0; s < split.slices; ++s) split.slice_of[split.group[s]] = 0;
}

// The first split, over every cell's group with the unranked ones (alone in group 0) left out:
// the groups that hold the ascending places [0, count) are copied, each to its slice of `out` in
// cell order with the keys made from the values, and each place becomes its place within its
// group. Both passes over the groups go block by block; a block's entries of a slice follow those
// of the blocks before it, so the order is the same for any number of blocks.
void SplitGroups(const double* values, const uint16_t* groups, int cells, int* places, int count,
                 RankingStore& store, const Spread& spread, RankedCell* out) {
  RankSplit& split = store.tables->top_split;
  const int blocks = store.blocks;
  SERIES_CHECK(1 <= blocks && blocks <= MAX_RANK_BLOCKS);
  SERIES_CHECK(blocks == 1 || store.block_counts != nullptr);
  const auto block_start = [cells, blocks](int b) {
    return static_cast<int>(static_cast<int64_t>(cells) * b / blocks);
  };
  // One block counts straight into the starts, which it then turns into starts in place.
  uint32_t* counts = blocks == 1 ? split.start : store.block_counts;
  const int used = store.tables->plan.groups;
  auto histogram = [groups, counts, used, &block_start](int first, int last) {
    for (int b = first; b < last; ++b) {
      uint32_t* count_of = counts + static_cast<std::size_t>(b) * RANK_GROUPS;
      std::memset(count_of, 0, sizeof(uint32_t) * static_cast<std::size_t>(used));
      const int end = block_start(b + 1);
      CountGroups(
          block_start(b), end, [groups](int k) { return static_cast<uint32_t>(groups[k]); },
          count_of);
    }
  };
  SpreadLoop(spread, "rank", blocks, histogram);
  uint32_t total = 0;
  for (int g = 0; g <= used; ++g) {
    uint32_t size = 0;
    if (g > 0 && g < used) {
      for (int b = 0; b < blocks; ++b)
        size += counts[static_cast<std::size_t>(b * RANK_GROUPS + g)];
    }
    split.start[g] = total;
    total += size;
  }
  // Every place is one of the ranked cells, which the groups other than 0 hold.
  SERIES_CHECK(count == 0 || static_cast<uint32_t>(places[count - 1]) < total);
  AssignSlices(places, 0, count, used, split);
  uint32_t fill[MAX_RANK_BLOCKS][MAX_RANK_QUERIES];
  for (int s = 0; s < split.slices; ++s) {
    uint32_t at = split.begin[s];
    for (int b = 0; b < blocks; ++b) {
      fill[b][s] = at;
      if (blocks > 1) at += counts[static_cast<std::size_t>(b * RANK_GROUPS + split.group[s])];
    }
  }
  auto copy = [values, groups, out, &split, &fill, &block_start](int first, int last) {
    for (int b = first; b < last; ++b) {
      uint32_t* next = fill[b];
      const int end = block_start(b + 1);
      for (int k = block_start(b); k < end; ++k) {
        const uint16_t group = groups[k];
        const int slice = split.slice_of[group];
        if (slice != 0 && group != 0) {
          out[next[slice - 1]++] = {OrderedKey(values[k]), static_cast<uint32_t>(k)};
        }
      }
    }
  };
  SpreadLoop(spread, "rank", blocks, copy);
  // Both passes saw the same groups: each block filled its share of each slice exactly.
  for (int s = 0; s < split.slices; ++s) {
    SERIES_CHECK(fill[blocks - 1][s] == split.begin[s] + split.size[s]);
  }
  for (int s = 0; s < split.slices; ++s) split.slice_of[split.group[s]] = 0;
}

// Answers the places [first, last) within one group of m entries held in `group`, using `spare`
// (room for m) as working space; both buffers' contents are used up.
void AnswerInGroup(RankedCell* group, RankedCell* spare, int m, int* places, int first, int last,
                   RankingTables& tables, RankedCell* out) {
  uint64_t differ = 0;
  if (m > kSmallGroup) {
    for (int k = 1; k < m; ++k) differ |= group[k].key ^ group[0].key;
  }
  if (differ == 0) {
    const RankedCell* sorted = RadixSort(group, spare, m, tables);
    for (int w = first; w < last; ++w) out[w] = sorted[places[w]];
    return;
  }
  RankSplit& sub = tables.sub_split;
  const int width = 64 - __builtin_clzll(differ);
  const int bits = width < RANK_DIGIT_BITS ? width : RANK_DIGIT_BITS;
  SplitByDigit(EntrySource{group, m}, width - bits, bits, places, first, last, sub, spare);
  // The parts now lie in `spare`; `group` is free to sort them in.
  int w = first;
  for (int s = 0; s < sub.slices; ++s) {
    const uint32_t begin = sub.begin[s];
    const int size = static_cast<int>(sub.size[s]);
    const RankedCell* sorted = RadixSort(spare + begin, group + begin, size, tables);
    for (; w < last && sub.query_slice[w] == s; ++w) out[w] = sorted[places[w]];
  }
}

// A plan's entry: the binade's first group and its 2^bits groups, as GroupOfKey reads them.
inline uint64_t PlanEntry(uint32_t first_group, int bits) {
  return uint64_t{first_group} << 32 | uint64_t{1} << bits;
}

}  // namespace

void PlanRankGroups(const double* values, int cells, RankingTables& tables) {
  SERIES_CHECK(cells >= 0);
  const int stride = cells > kSampleCells ? cells / kSampleCells : 1;
  int met = 0;
  for (int c = 0; c < cells; c += stride) {
    const double v = values[c];
    if (!IsRanked(v)) continue;
    const uint16_t top = static_cast<uint16_t>(OrderedKey(v) >> RANK_TOP_SHIFT);
    if (tables.sample_count[top]++ == 0) tables.sampled[met++] = top;
  }
  // The cut of an entry for at most `per_group` cells a group, from its count in the sample.
  // (c >> b <= p exactly when c / (p + 1) < 2^b.)
  const auto bits_for = [stride](uint32_t sampled, uint64_t per_group) {
    const uint64_t cells_met = static_cast<uint64_t>(sampled) * static_cast<uint64_t>(stride);
    const int bits = static_cast<int>(std::bit_width(cells_met / (per_group + 1)));
    return bits < 31 ? bits : 31;
  };
  // Group 0, one group per run of entries never met (at most met + 1 runs), and the entries met.
  uint64_t per_group = kLeastPerGroup;
  for (;; per_group *= 2) {
    uint64_t groups = 1 + static_cast<uint64_t>(met) + 1;
    for (int k = 0; k < met && groups <= kMostGroups; ++k)
      groups += uint64_t{1} << bits_for(tables.sample_count[tables.sampled[k]], per_group);
    if (groups <= kMostGroups) break;
  }
  uint32_t next = 1;
  bool in_run = false;
  for (int top = 0; top < RANK_BINADES; ++top) {
    const uint32_t sampled = tables.sample_count[top];
    if (sampled == 0) {
      if (!in_run) ++next;
      in_run = true;
      tables.plan.entry[top] = PlanEntry(next - 1, 0);
      continue;
    }
    in_run = false;
    const int bits = bits_for(sampled, per_group);
    tables.plan.entry[top] = PlanEntry(next, bits);
    next += uint32_t{1} << bits;
  }
  // Group numbers fit the 16 bits the stages keep of them, and group 0 stays the unranked cells'.
  SERIES_CHECK(2 <= next && next <= RANK_GROUPS);
  tables.plan.groups = static_cast<int>(next);
  for (int k = 0; k < met; ++k) tables.sample_count[tables.sampled[k]] = 0;
}

SERIES_VECTOR_CLONES int RankingGroups(const double* values, int first, int last,
                                       const RankGroupPlan& plan, uint16_t* groups) {
  SERIES_CHECK(0 <= first && first <= last);
  int ranked = 0;
  for (int c = first; c < last; ++c) {
    const double v = values[c];
    const bool is_ranked = IsRanked(v);
    // Looked up for every cell, the unranked ones too, so that the loop has no branch.
    const uint16_t group = GroupOfKey(OrderedKey(v), plan);
    groups[c] = is_ranked ? group : 0;
    ranked += is_ranked;
  }
  return ranked;
}

const RankedCell* RankCells(const double* values, const uint16_t* groups, int cells,
                            RankingStore& store) {
  SERIES_CHECK(cells >= 0);
  int n = 0;
  for (int c = 0; c < cells; ++c) {
    store.entries[n] = {OrderedKey(values[c]), static_cast<uint32_t>(c)};
    n += groups[c] != 0;
  }
  return RadixSort(store.entries, store.spare, n, *store.tables);
}

void CellsAtRanks(const double* values, const uint16_t* groups, int cells, const int* positions,
                  int count, RankingStore& store, const Spread& spread, RankedCell* out) {
  SERIES_CHECK(0 <= count && count <= MAX_RANK_QUERIES);
  SERIES_CHECK(count == 0 || positions[0] >= 0);
  SERIES_CHECK(std::is_sorted(positions, positions + count));
  int places[MAX_RANK_QUERIES];
  std::memcpy(places, positions, sizeof(int) * static_cast<std::size_t>(count));
  RankSplit& top = store.tables->top_split;
  SplitGroups(values, groups, cells, places, count, store, spread, store.spare);
  // The wanted groups now lie in the spare buffer; the same stretch of the entries is free
  // beside each.
  int w = 0;
  for (int s = 0; s < top.slices; ++s) {
    int last = w;
    while (last < count && top.query_slice[last] == s) ++last;
    const uint32_t begin = top.begin[s];
    AnswerInGroup(store.spare + begin, store.entries + begin, static_cast<int>(top.size[s]), places,
                  w, last, *store.tables, out);
    w = last;
  }
}
