// Ranking the cells by value in linear time: a full ranking, and the few cells that stand at
// chosen rank positions.
//
// Invariant: the order is total and the same as a comparison sort on (value, column, row) gives:
// cells are collected in column-then-row order and every step keeps that order among equals.
// Cell ids are column * H + row for a grid of W by H, below 2^26 (MAX_GRID_SIZE squared), so
// 32 bits hold them and an int counts them.
#pragma once

#include <cstdint>

#include "base/spread.h"

// A cell's key in the order of the values: the double's bits made into an unsigned integer whose
// order is the double's. Negative values have all bits flipped, the others only the sign bit.
// Only a NaN can give 0, so 0 marks a cell that is not ranked.
inline uint64_t OrderedKey(double v) {
  uint64_t bits;
  __builtin_memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// Whether a value is ranked: |value| > 1e-8, which NaN never is and the infinities are.
inline bool IsRanked(double v) {
  return __builtin_fabs(v) > 1e-8;
}

// The selection's groups (16 bits), and the top key bits (sign and exponent: one binade) from
// which a plan of groups starts.
constexpr int RANK_GROUPS = 1 << 16;
constexpr int RANK_TOP_BITS = 12;
constexpr int RANK_TOP_SHIFT = 64 - RANK_TOP_BITS;
constexpr int RANK_BINADES = 1 << RANK_TOP_BITS;

// How one picture's keys fall into groups: groups 1..RANK_GROUPS - 1 in key order, 0 for the
// unranked cells. The binade of a key picks an entry (a table of 32 KB, which stays in the first
// level cache); a binade crowded in a sample of the picture is cut further by the key's next
// `bits` bits, its mantissa's top ones, so that values lying close together, as most pictures'
// do, still spread over many groups. The stages keep only the groups (a quarter of the keys'
// bytes), and a cell's key is made again from its value only where its group does not decide.
struct RankGroupPlan {
  // Per binade: its first group (high 32 bits) and 2^bits (low 32 bits), bits from 0 to 31.
  uint64_t entry[RANK_BINADES];
  // 1 + the greatest group, 2..RANK_GROUPS: the loops over groups stop there.
  int groups;
};

// The top `bits` of the mantissa's top 32 are (m32 * 2^bits) >> 32: a multiplication in place of
// a shift by a varying count.
inline uint16_t GroupOfKey(uint64_t key, const RankGroupPlan& plan) {
  const uint64_t entry = plan.entry[key >> RANK_TOP_SHIFT];
  const uint64_t mantissa_top = (key << RANK_TOP_BITS) >> 32;
  const uint64_t below = (mantissa_top * (entry & 0xffffffff)) >> 32;
  return static_cast<uint16_t>((entry >> 32) + below);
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

// The radix sort's digits.
constexpr int RANK_DIGIT_BITS = 11;
constexpr int RANK_BUCKETS = 1 << RANK_DIGIT_BITS;
constexpr int RANK_PASSES = (64 + RANK_DIGIT_BITS - 1) / RANK_DIGIT_BITS;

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

// The ranking's working tables whose size does not depend on the grid's (about 0.7 MB). All zero
// before their first use (static storage, or calloc); every use leaves the splits' slice_of and
// the sample counts zero again.
struct RankingTables {
  RankGroupPlan plan;
  uint32_t sample_count[RANK_BINADES];  // per binade, while a plan is made
  uint16_t sampled[RANK_BINADES];       // the binades met in the sample, while a plan is made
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

// Makes tables.plan for values[0..cells) from a sample of at most about 16384 evenly spaced
// cells, the same for any spread: each binade met gets 2^b groups for the least b that leaves each
// of them with about as few cells as the group count allows, every run of binades never met shares
// one group. Any plan ranks the same; only the work differs.
void PlanRankGroups(const double* values, int cells, RankingTables& tables);

// The groups of cells [first, last) of `values` into groups[first..last): GroupOfKey for a ranked
// cell, 0 for the others. Returns how many of them are ranked.
int RankingGroups(const double* values, int first, int last, const RankGroupPlan& plan,
                  uint16_t* groups);

// The ranked cells among values[0..cells) (those whose group is not 0; `groups` as
// RankingGroups wrote it), smallest key first, equal keys in cell order: a stable
// least-significant-digit radix sort with 11-bit digits, skipping passes whose digit all keys
// share. The result lies in the store's entries or spare, until the store's next use.
const RankedCell* RankCells(const double* values, const uint16_t* groups, int cells,
                            RankingStore& store);

// For `count` (at most MAX_RANK_QUERIES) ascending rank positions, each below the number of
// ranked cells among values[0..cells) (`groups` as RankingGroups wrote it), the cell that stands
// at each in the total order. Only the cells that share their group with one of those cells are
// ranked fully: linear work, and little in practice. The two passes over all the groups go block
// by block, spread as `spread` decides.
void CellsAtRanks(const double* values, const uint16_t* groups, int cells, const int* positions,
                  int count, RankingStore& store, const Spread& spread, RankedCell* out);
