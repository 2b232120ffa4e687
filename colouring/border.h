// The band borders: cells next to a cell of greater colour are darkened.
//
// Invariant: marks are decided on the colours as they were before the pass, then applied, so the
// order of the cells never matters.
#pragma once

#include "app/state.h"

// Colour order: by r, then g, then b, as unsigned bytes; `a` takes no part.
bool ColorGreater(const Color& x, const Color& y);

// A darkened byte: the whole part of v / 1.1, the quotient rounded to double first
// (22 gives 20, 110 gives 99, 1 gives 0).
uint8_t DarkenByte(uint8_t v);

// Marks every cell that has a neighbour (of its up to 8) of greater colour, then darkens r, g and b
// of every marked cell; `a` is not changed. Cells off the grid are not neighbours.
void DarkenBorders(Color image[GRID_SIZE][GRID_SIZE]);
