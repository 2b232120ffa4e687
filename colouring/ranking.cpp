// Linear-time ranking: a radix sort for the full order, and a two-level radix selection for the
// cells at a few rank positions.
//
// Invariant: every step keeps equal keys in the order in which they arrive, and cells arrive in
// cell order, so ties always fall in column-then-row order, as the comparison sort would put them.
#include "colouring/ranking.h"

#include <cmath>
#include <cstring>

#include "colouring/vector_clones.h"

namespace {

constexpr int kDigitBits = 11;
constexpr int kBuckets = 1 << kDigitBits;
constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;

inline uint32_t Digit(uint64_t key, int pass) {
  return static_cast<uint32_t>(key >> (pass * kDigitBits)) & (kBuckets - 1);
}

// The selection splits the ranked cells by their top 16 key bits (sign, exponent and 4 bits of
// mantissa), then splits groups larger than kSmallGroup once more by the next 11 bits: few enough
// groups to count cheaply, and parts small enough (a few hundred cells at most in the pictures
// measured) to sort outright. What a split leaves is sorted, so the selection is linear.
constexpr int kTopShift = 48;
constexpr int kTopBits = 16;
constexpr int kSubShift = kTopShift - kDigitBits;
constexpr int kSmallGroup = 2048;

// The groups of one split that hold wanted places, each given a slice of an output buffer, in
// group order; a query's place is turned into its place within its group.
struct Split {
  uint32_t start[(1 << kTopBits) + 1];  // where each group starts among the split entries
  uint8_t slice_of[1 << kTopBits];      // 1 + a group's slice during a split, 0 otherwise
  int slices;
  int group[MAX_RANK_QUERIES];
  uint32_t begin[MAX_RANK_QUERIES];
  uint32_t size[MAX_RANK_QUERIES];
  int query_slice[MAX_RANK_QUERIES];
};

// Working store, static so that ranking allocates nothing.
RankedCell buffers[2][CELL_COUNT];
uint32_t ranked[CELL_COUNT];
uint32_t counts[kPasses][kBuckets];
Split top_split;
Split sub_split;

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

// The cells to split: a run of ranked cells, or every cell's key with the unranked ones (key 0)
// left out, so that the first split reads the keys themselves.
struct EntrySource {
  const RankedCell* entries;
  int m;
  uint64_t Key(int k) const { return entries[k].key; }
  RankedCell Entry(int k) const { return entries[k]; }
  static constexpr bool kHasUnranked = false;
};

struct KeySource {
  const uint64_t* keys;
  int m = CELL_COUNT;
  uint64_t Key(int k) const { return keys[k]; }
  RankedCell Entry(int k) const { return {keys[k], static_cast<uint32_t>(k)}; }
  // Key 0 has digit 0 at the top split, a group no ranked key belongs to.
  static constexpr bool kHasUnranked = true;
};

// Splits the source's cells by the `bits`-bit digit at `shift`: the groups holding the ascending
// places [first, last) are copied, each to its slice of `out` and in the source's order, and each
// place becomes its place within its group.
template <class Source>
void SplitByDigit(const Source& source, int shift, int bits, int* places, int first, int last,
                  Split& split, RankedCell* out) {
  const int groups = 1 << bits;
  const uint64_t mask = static_cast<uint64_t>(groups - 1);
  std::memset(split.start, 0, sizeof(uint32_t) * static_cast<std::size_t>(groups + 1));
  for (int k = 0; k < source.m; ++k) ++split.start[(source.Key(k) >> shift) & mask];
  if (Source::kHasUnranked) split.start[0] = 0;
  uint32_t total = 0;
  for (int g = 0; g <= groups; ++g) {
    const uint32_t size = g < groups ? split.start[g] : 0;
    split.start[g] = total;
    total += size;
  }
  uint32_t fill[MAX_RANK_QUERIES];
  split.slices = 0;
  for (int w = first; w < last; ++w) {
    const int g = GroupAt(split.start, static_cast<uint32_t>(places[w]), groups);
    int& n = split.slices;
    if (n == 0 || split.group[n - 1] != g) {
      split.group[n] = g;
      split.begin[n] = n == 0 ? 0 : split.begin[n - 1] + split.size[n - 1];
      split.size[n] = split.start[g + 1] - split.start[g];
      fill[n] = split.begin[n];
      split.slice_of[g] = static_cast<uint8_t>(n + 1);
      ++n;
    }
    places[w] -= static_cast<int>(split.start[g]);
    split.query_slice[w] = n - 1;
  }
  for (int k = 0; k < source.m; ++k) {
    const uint64_t key = source.Key(k);
    const int slice = split.slice_of[(key >> shift) & mask];
    if (slice != 0 && (!Source::kHasUnranked || key != 0)) out[fill[slice - 1]++] = source.Entry(k);
  }
  for (int s = 0; s < split.slices; ++s) split.slice_of[split.group[s]] = 0;
}

// Answers the places [first, last) within one group of m entries held in `group`, using `spare`
// (room for m) as working space; both buffers' contents are used up.
void AnswerInGroup(RankedCell* group, RankedCell* spare, int m, int* places, int first, int last,
                   RankedCell* out) {
  if (m <= kSmallGroup) {
    const RankedCell* sorted = RadixSort(group, spare, m);
    for (int w = first; w < last; ++w) out[w] = sorted[places[w]];
    return;
  }
  SplitByDigit(EntrySource{group, m}, kSubShift, kDigitBits, places, first, last, sub_split, spare);
  // The parts now lie in `spare`; `group` is free to sort them in.
  int w = first;
  for (int s = 0; s < sub_split.slices; ++s) {
    const uint32_t begin = sub_split.begin[s];
    const int size = static_cast<int>(sub_split.size[s]);
    const RankedCell* sorted = RadixSort(spare + begin, group + begin, size);
    for (; w < last && sub_split.query_slice[w] == s; ++w) out[w] = sorted[places[w]];
  }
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
}

SERIES_VECTOR_CLONES int RankingKeys(const double values[GRID_SIZE][GRID_SIZE],
                                     uint64_t keys[CELL_COUNT]) {
  ClaimWorkingStore();
  int n = 0;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      const double v = values[i][j];
      const bool is_ranked = std::fabs(v) > 1e-8;
      keys[i * GRID_SIZE + j] = is_ranked ? OrderedKey(v) : 0;
      n += is_ranked;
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

void CellsAtRanks(const uint64_t keys[CELL_COUNT], const int* positions, int count,
                  RankedCell* out) {
  int places[MAX_RANK_QUERIES];
  std::memcpy(places, positions, sizeof(int) * static_cast<std::size_t>(count));
  SplitByDigit(KeySource{keys}, kTopShift, kTopBits, places, 0, count, top_split, buffers[1]);
  // The wanted groups now lie in buffers[1]; the same stretch of buffers[0] is free beside each.
  int w = 0;
  for (int s = 0; s < top_split.slices; ++s) {
    int last = w;
    while (last < count && top_split.query_slice[last] == s) ++last;
    const uint32_t begin = top_split.begin[s];
    AnswerInGroup(buffers[1] + begin, buffers[0] + begin, static_cast<int>(top_split.size[s]),
                  places, w, last, out);
    w = last;
  }
}
