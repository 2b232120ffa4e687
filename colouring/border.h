// The band borders: cells next to a cell of greater colour are darkened.
//
// Invariant: marks are decided on the colours as they were before the pass, then applied, so the
// order of the cells never matters.
#pragma once

#include "app/state.h"
#include "base/spread.h"

// Colour order: by r, then g, then b, as unsigned bytes; `a` takes no part.
bool ColorGreater(const Color& x, const Color& y);

// A darkened byte: the whole part of v / 1.1, the quotient rounded to double first
// (22 gives 20, 110 gives 99, 1 gives 0).
constexpr uint8_t DarkenByte(uint8_t v) {
  return static_cast<uint8_t>(static_cast<double>(v) / 1.1);
}

// Marks of columns [first, last) of a W by H image (column i at image + i * H): marks[i * H + j]
// is whether cell (i, j) has a neighbour (of its up to 8) of greater colour. Cells off the grid
// are not neighbours. Reads columns first - 1 .. last of the image, writes only those marks.
// W and H <= MAX_GRID_SIZE.
void MarkBorders(const Color* image, GridSize size, int first, int last, bool* marks);

// Darkens r, g and b of every marked cell of columns [first, last); `a` is not changed.
void DarkenMarked(const bool* marks, GridSize size, int first, int last, Color* image);

// The border pass over a whole W by H image: every mark, then every darkening, each spread over
// columns; `marks` has room for W * H.
void DarkenAllBorders(Color* image, GridSize size, bool* marks, const Spread& spread);
