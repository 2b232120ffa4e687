#include "colouring/ranking.h"

#include <cmath>
#include <cstring>

#include "app/vector_clones.h"

namespace {

constexpr int kDigitBits = 11;
constexpr int kBuckets = 1 << kDigitBits;
constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;

inline uint32_t Digit(uint64_t key, int pass) {
  return static_cast<uint32_t>(key >> (pass * kDigitBits)) & (kBuckets - 1);
}

// Working store, static so that ranking allocates nothing.
RankedCell buffers[2][CELL_COUNT];
uint32_t ranked[CELL_COUNT];
uint32_t counts[kPasses][kBuckets];
constexpr int kGroups = 1 << 16;
// Groups at most this large are ranked outright rather than split further.
constexpr int kSmallGroup = 2048;
uint32_t group_start[kGroups + 1];
// The second split takes the next 11 bits: few enough groups to count cheaply, and parts small
// enough (a few hundred cells at most, in the pictures measured) to rank outright.
constexpr int kSubBits = 11;
constexpr int kSubGroups = 1 << kSubBits;
uint32_t sub_start[kSubGroups + 1];
int places[MAX_RANK_QUERIES];
int slot_of_query[MAX_RANK_QUERIES];
int slot_group[MAX_RANK_QUERIES];
uint32_t slot_begin[MAX_RANK_QUERIES];
uint32_t slot_end[MAX_RANK_QUERIES];
uint32_t slot_fill[MAX_RANK_QUERIES];
uint8_t slot_of[kGroups];
int sub_of_query[MAX_RANK_QUERIES];
int sub_group[MAX_RANK_QUERIES];
uint32_t sub_begin[MAX_RANK_QUERIES];
uint32_t sub_size[MAX_RANK_QUERIES];
uint32_t sub_fill[MAX_RANK_QUERIES];
uint8_t sub_slot[kSubGroups];  // 1 + the slice of a part during AnswerInGroup, 0 otherwise  // 1 +
                               // the slot of a group during a query, 0 otherwise
RankedCell part[CELL_COUNT];
RankedCell part_spare[CELL_COUNT];

// Sorts entries[0..n) by key, stably; the result is in the returned buffer (`entries` or `spare`).
RankedCell* RadixSort(RankedCell* entries, RankedCell* spare, int n) {
  std::memset(counts, 0, sizeof counts);
  for (int k = 0; k < n; ++k) {
    for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][Digit(entries[k].key, pass)];
  }
  RankedCell* from = entries;
  RankedCell* to = spare;
  for (int pass = 0; pass < kPasses; ++pass) {
    uint32_t* count = counts[pass];
    if (n == 0 || count[Digit(from[0].key, pass)] == static_cast<uint32_t>(n)) continue;
    uint32_t offset = 0;
    for (int b = 0; b < kBuckets; ++b) {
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

}  // namespace

// The sorting buffers are written in full once, at the first ranking: which of them a picture
// needs varies, and the program's memory use should not grow later when one is first needed.
static void ClaimWorkingStore() {
  static bool claimed = false;
  if (claimed) return;
  claimed = true;
  std::memset(buffers, 0, sizeof buffers);
  std::memset(ranked, 0, sizeof ranked);
  std::memset(part, 0, sizeof part);
  std::memset(part_spare, 0, sizeof part_spare);
}

SERIES_VECTOR_CLONES int RankingKeys(const double values[GRID_SIZE][GRID_SIZE],
                                     uint64_t keys[CELL_COUNT]) {
  ClaimWorkingStore();
  int n = 0;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      const double v = values[i][j];
      const bool ranked = std::fabs(v) > 1e-8;
      keys[i * GRID_SIZE + j] = ranked ? OrderedKey(v) : 0;
      n += ranked;
    }
  }
  return n;
}

const uint32_t* RankCells(const uint64_t keys[CELL_COUNT]) {
  int n = 0;
  for (int c = 0; c < CELL_COUNT; ++c) {
    buffers[0][n] = {keys[c], static_cast<uint32_t>(c)};
    n += keys[c] != 0;
  }
  const RankedCell* sorted = RadixSort(buffers[0], buffers[1], n);
  for (int k = 0; k < n; ++k) ranked[k] = sorted[k].cell;
  return ranked;
}

namespace {

// Exclusive starts of the groups of a kSubBits-bit digit among `entries`, digit = key >> shift.
void DigitStarts(const RankedCell* entries, int m, int shift, uint32_t* start) {
  std::memset(start, 0, sizeof(uint32_t) * (kSubGroups + 1));
  for (int k = 0; k < m; ++k) ++start[(entries[k].key >> shift) & (kSubGroups - 1)];
  uint32_t total = 0;
  for (int t = 0; t <= kSubGroups; ++t) {
    const uint32_t size = t < kSubGroups ? start[t] : 0;
    start[t] = total;
    total += size;
  }
}

// The last of `groups` groups starting at or before place p (start <= p < the next one's start).
int GroupAt(const uint32_t* start, uint32_t p, int groups = kGroups) {
  int low = 0;
  int high = groups;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (start[mid] <= p ? low : high) = mid;
  }
  return low;
}

// Answers the places [first, last) of `places` (ascending, within the group) among the m entries
// of one group, entries in cell order: small groups are ranked outright, larger ones are split
// once more by the next 11 key bits below `shift`, and only the parts holding a wanted place are
// ranked.
void AnswerInGroup(const RankedCell* entries, int m, int shift, const int* places, int first,
                   int last, RankedCell* out) {
  if (m <= kSmallGroup || shift < kSubBits) {
    std::memcpy(part, entries, sizeof(RankedCell) * m);
    const RankedCell* sorted = RadixSort(part, part_spare, m);
    for (int w = first; w < last; ++w) out[w] = sorted[places[w]];
    return;
  }
  DigitStarts(entries, m, shift - kSubBits, sub_start);
  // The parts holding a wanted place, each given a slice of `part`, filled in one pass.
  int slices = 0;
  for (int w = first; w < last; ++w) {
    const int u = GroupAt(sub_start, static_cast<uint32_t>(places[w]), kSubGroups);
    if (slices == 0 || sub_group[slices - 1] != u) {
      sub_group[slices] = u;
      sub_begin[slices] = slices == 0 ? 0 : sub_begin[slices - 1] + sub_size[slices - 1];
      sub_size[slices] = sub_start[u + 1] - sub_start[u];
      sub_fill[slices] = sub_begin[slices];
      sub_slot[u] = static_cast<uint8_t>(slices + 1);
      ++slices;
    }
    sub_of_query[w] = slices - 1;
  }
  for (int k = 0; k < m; ++k) {
    const int slot = sub_slot[(entries[k].key >> (shift - kSubBits)) & (kSubGroups - 1)];
    if (slot != 0) part[sub_fill[slot - 1]++] = entries[k];
  }
  int w = first;
  for (int slice = 0; slice < slices; ++slice) {
    const RankedCell* sorted =
        RadixSort(part + sub_begin[slice], part_spare + sub_begin[slice], sub_size[slice]);
    const int offset = static_cast<int>(sub_start[sub_group[slice]]);
    for (; w < last && sub_of_query[w] == slice; ++w) out[w] = sorted[places[w] - offset];
    sub_slot[sub_group[slice]] = 0;
  }
}

}  // namespace

void CellsAtRanks(const uint64_t keys[CELL_COUNT], const int* positions, int count,
                  RankedCell* out) {
  // Groups of equal top 16 key bits, with their starts in the order. Group 0 holds only the
  // unranked cells (key 0), which take no place in it.
  std::memset(group_start, 0, sizeof group_start);
  for (int c = 0; c < CELL_COUNT; ++c) ++group_start[keys[c] >> 48];
  group_start[0] = 0;
  uint32_t total = 0;
  for (int t = 0; t <= kGroups; ++t) {
    const uint32_t size = t < kGroups ? group_start[t] : 0;
    group_start[t] = total;
    total += size;
  }
  // Each group that holds a wanted position gets a slot; their cells are gathered by slot in
  // one pass, each slot's cells in cell order.
  int slots = 0;
  for (int w = 0; w < count; ++w) {
    const int t = GroupAt(group_start, static_cast<uint32_t>(positions[w]));
    if (slots == 0 || slot_group[slots - 1] != t) {
      slot_group[slots] = t;
      slot_begin[slots] = slots == 0 ? 0 : slot_end[slots - 1];
      slot_end[slots] = slot_begin[slots] + group_start[t + 1] - group_start[t];
      slot_fill[slots] = slot_begin[slots];
      slot_of[t] = static_cast<uint8_t>(slots + 1);
      ++slots;
    }
    places[w] = positions[w] - static_cast<int>(group_start[t]);
    slot_of_query[w] = slots - 1;
  }
  for (int c = 0; c < CELL_COUNT; ++c) {
    const int slot = slot_of[keys[c] >> 48];
    if (slot != 0 && keys[c] != 0)
      buffers[1][slot_fill[slot - 1]++] = {keys[c], static_cast<uint32_t>(c)};
  }
  int w = 0;
  for (int slot = 0; slot < slots; ++slot) {
    int last = w;
    while (last < count && slot_of_query[last] == slot) ++last;
    AnswerInGroup(buffers[1] + slot_begin[slot],
                  static_cast<int>(slot_end[slot] - slot_begin[slot]), 48, places, w, last, out);
    w = last;
    slot_of[slot_group[slot]] = 0;
  }
}
