// Ranking the cells by value in linear time: a full ranking, and the few cells that stand at
// chosen rank positions.
//
// Invariant: the order is total and the same as a comparison sort on (value, column, row) gives:
// cells are collected in column-then-row order and every step keeps that order among equals.
// Cell ids are column * N + row for a grid of N by N, below 2^26 (MAX_GRID_SIZE squared), so
// 32 bits hold them and an int counts them.
#pragma once

#include <cstdint>

#include "app/spread.h"

// A cell's key in the order of the values: the double's bits made into an unsigned integer whose
// order is the double's. Negative values have all bits flipped, the others only the sign bit.
// Only a NaN can give 0, so 0 marks a cell that is not ranked.
inline uint64_t OrderedKey(double v) {
  uint64_t bits;
  __builtin_memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// A cell's place in the total order, for comparing with the cell at a rank position.
struct RankedCell {
  uint64_t key;
  uint32_t cell;
};

inline bool NotBefore(uint64_t key, uint32_t cell, const RankedCell& at) {
  return key > at.key || (key == at.key && cell >= at.cell);
}

// Most rank positions one call of CellsAtRanks answers.
constexpr int MAX_RANK_QUERIES = 64;

// The radix sort's digits, and the groups of the selection's first split: the top 16 key bits
// (sign, exponent and 4 bits of mantissa).
constexpr int RANK_DIGIT_BITS = 11;
constexpr int RANK_BUCKETS = 1 << RANK_DIGIT_BITS;
constexpr int RANK_PASSES = (64 + RANK_DIGIT_BITS - 1) / RANK_DIGIT_BITS;
constexpr int RANK_TOP_SHIFT = 48;
constexpr int RANK_GROUPS = 1 << 16;

// The groups of one split that hold wanted places, each given a slice of an output buffer, in
// group order; a query's place is turned into its place within its group.
struct RankSplit {
  uint32_t start[RANK_GROUPS + 1];  // where each group starts among the split entries
  uint8_t slice_of[RANK_GROUPS];    // 1 + a group's slice during a split, 0 otherwise
  int slices;
  int group[MAX_RANK_QUERIES];
  uint32_t begin[MAX_RANK_QUERIES];
  uint32_t size[MAX_RANK_QUERIES];
  int query_slice[MAX_RANK_QUERIES];
};

// The ranking's working tables whose size does not depend on the grid's (about 0.6 MB). All zero
// before their first use (static storage, or calloc); every use leaves the splits' slice_of zero
// again.
struct RankingTables {
  uint32_t counts[RANK_PASSES][RANK_BUCKETS];
  RankSplit top_split;
  RankSplit sub_split;
};

// Most blocks the selection's first split may cut the cells into.
constexpr int MAX_RANK_BLOCKS = 32;

// Everything a ranking of `cells` cells writes besides its result, owned by the caller: static
// for the window, claimed once per run for the renderer. A ranking reads and writes nothing else,
// so rankings with stores of their own may run side by side.
struct RankingStore {
  RankedCell* entries;    // room for `cells` entries
  RankedCell* spare;      // room for `cells` entries
  RankingTables* tables;  // one
  // The selection's passes over every key are cut into this many blocks of cells (1 to
  // MAX_RANK_BLOCKS), which a spread may give to different threads; the result is the same for
  // any number. More than one needs `block_counts`, room for blocks * RANK_GROUPS counts.
  int blocks = 1;
  uint32_t* block_counts = nullptr;
};

// The ranking keys of cells [first, last) of `values` into keys[first..last): OrderedKey(value)
// when |value| > 1e-8 (NaN never, infinities do), otherwise 0. Returns how many of them are
// ranked.
int RankingKeys(const double* values, int first, int last, uint64_t* keys);

// The ranked cells among keys[0..cells) (those with a key), smallest key first, equal keys in
// cell order: a stable least-significant-digit radix sort with 11-bit digits, skipping passes
// whose digit all keys share. The result lies in the store's entries or spare, until the store's
// next use.
const RankedCell* RankCells(const uint64_t* keys, int cells, RankingStore& store);

// For `count` (at most MAX_RANK_QUERIES) ascending rank positions, each below the number of
// ranked cells among keys[0..cells), the cell that stands at each in the total order. Only the
// cells that share their top 16 key bits with one of those cells are ranked fully: linear work,
// and little in practice. The two passes over all the keys go block by block, spread as `spread`
// decides.
void CellsAtRanks(const uint64_t* keys, int cells, const int* positions, int count,
                  RankingStore& store, const Spread& spread, RankedCell* out);
