// Ranking the cells by value in linear time: a full ranking, and the few cells that stand at
// chosen rank positions.
//
// Invariant: the order is total and the same as a comparison sort on (value, column, row) gives:
// cells are collected in column-then-row order and every step keeps that order among equals.
#pragma once

#include <cstdint>

#include "app/state.h"

constexpr int CELL_COUNT = GRID_SIZE * GRID_SIZE;

// A cell's key in the order of the values: the double's bits made into an unsigned integer whose
// order is the double's. Negative values have all bits flipped, the others only the sign bit.
// Only a NaN can give 0, so 0 marks a cell that is not ranked.
inline uint64_t OrderedKey(double v) {
  uint64_t bits;
  __builtin_memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// The ranking key of every cell (cell = i * GRID_SIZE + j): OrderedKey(value) when |value| > 1e-8
// (NaN never, infinities do), otherwise 0. Returns the number of ranked cells.
int RankingKeys(const double values[GRID_SIZE][GRID_SIZE], uint64_t keys[CELL_COUNT]);

// The ranked cells (those with a key), smallest key first, equal keys in cell order: a stable
// least-significant-digit radix sort with 11-bit digits, skipping passes whose digit all keys
// share. The result lives in the ranking's own storage until the next call.
const uint32_t* RankCells(const uint64_t keys[CELL_COUNT]);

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

// For `count` (at most MAX_RANK_QUERIES) ascending rank positions, each below the number of
// ranked cells, the cell that stands at each in the total order. Only the cells that share their
// top 16 key bits with one of those cells are ranked fully: linear work, and little in practice.
void CellsAtRanks(const uint64_t keys[CELL_COUNT], const int* positions, int count,
                  RankedCell* out);
